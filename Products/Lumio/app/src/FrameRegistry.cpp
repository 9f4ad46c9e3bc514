/*
 * Owns the application's frames in groups and answers which browser, viewer and online frame
 * belong together. Each Add call hands a frame to a group's owned list and stores a plain pointer
 * to it in a slot by role, which the lookups compare. OnFrameClosed undoes both once a frame's
 * window is destroyed. Callers get borrowed pointers, good only until that frame closes.
 */
#include "Products/Lumio/app/FrameRegistry.h"

#include <algorithm>

namespace
{
CrossModeViewStateMaker viewStateMaker = nullptr;
} // namespace

// Has to be set before the first group is made: a group asks for its record once, in its
// constructor, and one made earlier stays without.
void SetCrossModeViewStateMaker(CrossModeViewStateMaker maker) { viewStateMaker = maker; }

CBrowserViewerTreo::CBrowserViewerTreo() : viewState(viewStateMaker ? viewStateMaker() : nullptr) {}

// The record goes before the frames it may still name.
CBrowserViewerTreo::~CBrowserViewerTreo() { viewState.reset(); }

ICrossModeViewState* CFrameRegistry::GetViewState(const CLumioFrame* frame) const
{
    // The test for a null frame matters because an unfilled slot is null too and would match.
    for (const auto& g : groups)
        if (frame && (g->browser == frame || g->onlineView == frame || g->viewer == frame))
            return g->viewState.get();
    return nullptr;
}

// Groups are held by pointer, so the returned address stays good when the vector grows.
CBrowserViewerTreo* CFrameRegistry::NewGroup()
{
    groups.push_back(std::make_unique<CBrowserViewerTreo>());
    return groups.back().get();
}

CBrowser* CFrameRegistry::AddBrowserGroup(std::unique_ptr<CBrowser> browser)
{
    CBrowserViewerTreo* group = NewGroup();
    // The slot is filled before the move, which empties the unique_ptr.
    group->browser = browser.get();
    group->owned.push_back(std::move(browser));
    return group->browser;
}

Viewer* CFrameRegistry::AddViewerGroup(std::unique_ptr<Viewer> viewer)
{
    CBrowserViewerTreo* group = NewGroup();
    group->viewer = viewer.get();
    group->owned.push_back(std::move(viewer));
    return group->viewer;
}

// Fills only a group whose viewer slot is free. With no such group it returns null, and the viewer
// passed in is destroyed with the parameter.
Viewer* CFrameRegistry::AddViewerToGroup(const CBrowser* browser, std::unique_ptr<Viewer> viewer)
{
    for (const auto& g : groups)
        if (browser && g->browser == browser && !g->viewer)
        {
            g->viewer = viewer.get();
            g->owned.push_back(std::move(viewer));
            return g->viewer;
        }
    return nullptr;
}

COnlineFrameWnd* CFrameRegistry::AddOnlineGroup(std::unique_ptr<COnlineFrameWnd> frame)
{
    CBrowserViewerTreo* group = NewGroup();
    group->onlineFrame = frame.get();
    group->owned.push_back(std::move(frame));
    return group->onlineFrame;
}

void CFrameRegistry::OnFrameClosed(CLumioFrame* frame)
{
    for (auto g = groups.begin(); g != groups.end(); ++g)
    {
        CBrowserViewerTreo& group = **g;
        auto it = std::find_if(group.owned.begin(), group.owned.end(),
                               [frame](const auto& owned) { return owned.get() == frame; });
        if (it == group.owned.end())
            continue;
        if (group.browser == frame)
            group.browser = nullptr;
        if (group.viewer == frame)
            group.viewer = nullptr;
        if (group.onlineFrame == frame)
        {
            group.onlineFrame = nullptr;
            group.onlineView = nullptr;
        }
        // Taken out before it is deleted, so that nothing finds it meanwhile.
        std::unique_ptr<CLumioFrame> gone = std::move(*it);
        group.owned.erase(it);
        // An emptied group and its view state go before the frame, which gone deletes on return.
        // The erase invalidates g, so the loop must not go on.
        if (group.IsEmpty())
            groups.erase(g);
        return;
    }
}

// The first matching group decides, even when it has no viewer. A null browser matches the first
// group without one, such as a group from AddViewerGroup.
Viewer* CFrameRegistry::GetViewerForBrowser(const CBrowser* browser) const
{
    for (const auto& g : groups)
        if (g->browser == browser || (browser && g->onlineView == browser))
            return g->viewer;
    return nullptr;
}

CBrowser* CFrameRegistry::GetBrowserForViewer(const Viewer* viewer) const
{
    for (const auto& g : groups)
        if (viewer && g->viewer == viewer)
            return g->browser;
    return nullptr;
}

std::vector<CBrowser*> CFrameRegistry::CollectBrowsers(bool withOnlineViews) const
{
    std::vector<CBrowser*> out;
    for (const auto& g : groups)
    {
        if (g->browser)
            out.push_back(g->browser);
        if (withOnlineViews && g->onlineView)
            out.push_back(g->onlineView);
    }
    return out;
}

std::vector<Viewer*> CFrameRegistry::CollectViewers() const
{
    std::vector<Viewer*> out;
    for (const auto& g : groups)
        if (g->viewer)
            out.push_back(g->viewer);
    return out;
}

std::vector<COnlineFrameWnd*> CFrameRegistry::CollectOnlineFrames() const
{
    std::vector<COnlineFrameWnd*> out;
    for (const auto& g : groups)
        if (g->onlineFrame)
            out.push_back(g->onlineFrame);
    return out;
}

std::vector<CLumioFrame*> CFrameRegistry::CollectAll() const
{
    std::vector<CLumioFrame*> out;
    for (const auto& g : groups)
        for (const auto& f : g->owned)
            out.push_back(f.get());
    return out;
}

// Posts rather than sends, so the windows close later from the message loop. Viewers and online
// frames are not asked.
void CFrameRegistry::CloseAll()
{
    for (CBrowser* browser : CollectBrowsers(false))
        PostMessageW(browser->GetSafeHwnd(), WM_CLOSE, 0, 0);
}
