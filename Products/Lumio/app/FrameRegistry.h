// The frame registry: every top-level frame belongs to one group of at most
// one browser, one viewer and one online frame, all on one catalog. Groups
// stay in creation order; a group whose last frame closed is dropped.
//
// The registry owns the frame objects; a frame's window going away removes
// it (CLumioApp::OnFrameClosed). User-interface thread only.
#pragma once

#include "Products/Lumio/app/Frames.h"

#include <memory>
#include <vector>

// The record that carries what a group's browser showed across a switch of
// mode (the browser giving way to the viewer and getting the window back):
// browse/CrossModeViewState.h holds it; the program installs its maker
// (InstallCrossModeViewState) and each group made afterwards has one.
class ICrossModeViewState
{
public:
    virtual ~ICrossModeViewState() = default;
    // The folder the browser is to show when it comes back (empty: none),
    // and whether to go there.
    virtual void SetTarget(BOOL selectTarget, const DirEntryRefCountPtr& folder) = 0;
    // The browser giving way captures what it shows (captureMode 3 for the
    // online frame's browser, else 0).
    virtual void CaptureBrowser(CBrowser* browser, int captureMode) = 0;
    // The viewer giving way records the picture it showed last.
    virtual void RecordViewerEntry(Viewer* viewer, int mode, BOOL rebase) = 0;
    // The browser coming back takes what was recorded; the record is empty afterwards.
    virtual void ApplyToBrowser(CBrowser* browser, int mode) = 0;
    virtual void Reset() = 0;
};
using CrossModeViewStateMaker = std::unique_ptr<ICrossModeViewState> (*)();
void SetCrossModeViewStateMaker(CrossModeViewStateMaker maker);

class CBrowserViewerTreo
{
public:
    CBrowserViewerTreo();
    ~CBrowserViewerTreo();
    CBrowser* browser = nullptr;
    COnlineFrameWnd* onlineFrame = nullptr;
    Viewer* viewer = nullptr;
    CBrowser* onlineView = nullptr;
    // Made with the group when a maker is installed, gone with it.
    std::unique_ptr<ICrossModeViewState> viewState;

    bool IsEmpty() const { return !browser && !onlineFrame && !viewer; }

private:
    friend class CFrameRegistry;
    std::vector<std::unique_ptr<CLumioFrame>> owned;
};

class CFrameRegistry
{
public:
    // A new group holding the frame (whose window must exist); returns it.
    CBrowser* AddBrowserGroup(std::unique_ptr<CBrowser> browser);
    Viewer* AddViewerGroup(std::unique_ptr<Viewer> viewer);
    COnlineFrameWnd* AddOnlineGroup(std::unique_ptr<COnlineFrameWnd> frame);
    // The viewer of the browser's group (the group must have none); null
    // when the browser is in no group.
    Viewer* AddViewerToGroup(const CBrowser* browser, std::unique_ptr<Viewer> viewer);

    // Removes and deletes the frame; drops its group when it was the last.
    void OnFrameClosed(CLumioFrame* frame);

    // The sibling of a frame's group; null when none.
    Viewer* GetViewerForBrowser(const CBrowser* browser) const;
    CBrowser* GetBrowserForViewer(const Viewer* viewer) const;
    // The view record of the group holding the frame (its browser, its
    // online frame's browser or its viewer); null outside any group or
    // without a maker.
    ICrossModeViewState* GetViewState(const CLumioFrame* frame) const;

    int GetGroupCount() const { return static_cast<int>(groups.size()); }
    const CBrowserViewerTreo* GetGroup(int index) const { return groups.at(index).get(); }
    // The frames of each kind, in group order.
    std::vector<CBrowser*> CollectBrowsers(bool withOnlineViews) const;
    std::vector<Viewer*> CollectViewers() const;
    std::vector<COnlineFrameWnd*> CollectOnlineFrames() const;
    // Every frame, in group order.
    std::vector<CLumioFrame*> CollectAll() const;
    // Asks every group's browser to close.
    void CloseAll();

private:
    CBrowserViewerTreo* NewGroup();
    std::vector<std::unique_ptr<CBrowserViewerTreo>> groups;
};
