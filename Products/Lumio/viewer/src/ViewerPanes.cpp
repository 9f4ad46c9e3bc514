// The viewer's side panes: made with the frame, shown and hidden by their
// commands, their visibility kept in the viewer options, a column at the
// frame's right, fed the picture on show.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/HistogramBar.h"
#include "Products/Lumio/viewer/MagnifyBar.h"
#include "Products/Lumio/viewer/PageView.h"
#include "Products/Lumio/browse/PlugInView.h"
#include "Products/Lumio/viewer/SurveyBar.h"

#include <algorithm>
#include <vector>

namespace viewer_panes
{
// Creates the side panes hidden, shows those the options name, and from then on places, feeds and
// hides them. The commands change a pane's visibility and its stored option, then lay out again;
// LayOutPanes takes the panes' space from the room it is given and returns the rest. A plug-in
// view or full screen hides panes for a time and remembers them in its own list, leaving the
// options alone. A pane that could not be created stays a null pointer, which the other methods
// check for.
constexpr UINT kTextHistogramPane = 21971; // "Histogram"
constexpr UINT kTextMagnifierPane = 21972; // "Magnifier"
constexpr UINT kTextSurveyPane = 21973;    // "Navigator"
// Only the height at creation; LayOutPanes sets the real one.
constexpr int kPaneHeight = 200;
} // namespace viewer_panes

using namespace viewer_panes;

void CViewerFrame::CreatePanes()
{
    CWnd* frame = CWnd::FromHandle(parent);
    COptions* options = viewer.GetOptions();
    // WS_VISIBLE is left out, so no pane appears before the stored options have been read.
    const DWORD hidden = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    const RECT start{0, 0, kPaneColumnWidth, kPaneHeight};
    // Without the feature the pointer stays null, PaneOf returns null and TogglePane ignores the
    // command.
    if (IsFeatureAvailable(CViewerOptions::kHistogramFeature))
    {
        histogramBar = std::make_unique<CHistogramBar>(/*initialiseAtCreation=*/0);
        histogramBar->SetViewerOptions(options);
        histogramBar->SetOwner(parent);
        if (!histogramBar->Create(LoadAppString(kTextHistogramPane).GetString(), frame, start, CHistogramBar::kPaneId,
                                  hidden))
            histogramBar.reset();
    }
    if (IsFeatureAvailable(CViewerOptions::kMagnifierFeature))
    {
        magnifyBar = std::make_unique<CMagnifyBar>();
        magnifyBar->SetImageView(picture);
        magnifyBar->SetViewerOptions(options);
        magnifyBar->SetOwner(parent);
        if (!magnifyBar->Create(LoadAppString(kTextMagnifierPane).GetString(), frame, start, CMagnifyBar::kPaneId,
                                hidden))
            magnifyBar.reset();
    }
    surveyBar = std::make_unique<CSurveyBar>();
    // The callback holds this frame's pointer, so the bar must not call it once the frame is gone.
    surveyBar->SetImageView(picture, [this](double zoom) { SetZoomFromSurvey(zoom); });
    surveyBar->SetOwner(parent);
    if (!surveyBar->Create(LoadAppString(kTextSurveyPane).GetString(), frame, start, CSurveyBar::kPaneId, hidden))
        surveyBar.reset();
    pageView = std::make_unique<CPageView>();
    pageView->SetViewer(viewer.GetSafeHwnd(), options);
    if (!pageView->Create(LoadAppString(CPageView::kTextPaneTitle).GetString(), frame, start, CPageView::kPaneId,
                          hidden))
        pageView.reset();
    plugInView.reset(new CPlugInView({.options = options, .ownerOffersKeys = true}));
    if (!plugInView->Create(parent, kPlugInViewId))
        plugInView.reset();
    // The panes the last viewer left shown.
    if (!options)
        return;
    bool show[3] = {};
    {
        // The lock is held only while the flags are copied and is released before ShowWindow sends
        // its messages.
        auto v = options->GetViewerOptions().Lock();
        show[0] = v->showHistogram != 0;
        show[1] = v->showMagnify != 0;
        show[2] = v->showSurvey != 0;
    }
    // Same order as show[]. The page strip is not among them: RefreshPageView decides on it for
    // each picture.
    const UINT commands[3] = {kViewHistogram, kViewMagnifier, kViewSurvey};
    for (int i = 0; i < 3; ++i)
        if (CLumioDockingControlBar* pane = PaneOf(commands[i]); pane && show[i])
            pane->ShowWindow(SW_SHOW);
}

// Null means either an unknown command or a pane that was not created. The plug-in view is no
// docking pane and has no entry here.
CLumioDockingControlBar* CViewerFrame::PaneOf(UINT command) const
{
    switch (command)
    {
    case kViewHistogram: return histogramBar.get();
    case kViewMagnifier: return magnifyBar.get();
    case kViewSurvey: return surveyBar.get();
    case kViewPageView: return pageView.get();
    default: return nullptr;
    }
}

bool CViewerFrame::IsPaneShown(UINT command) const
{
    CLumioDockingControlBar* pane = PaneOf(command);
    // Reads the pane's own style bit, where IsWindowVisible would also ask for visible parents. A
    // pane therefore counts as shown even while the frame itself is hidden.
    return pane && pane->m_hWnd && (GetWindowLongW(pane->m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

// Returns true when the plug-in view has taken the entry. Otherwise it brings the picture and its
// panes back, if a plug-in was on show, and returns false so the caller can show the entry as a
// picture.
bool CViewerFrame::ShowPlugInView(const DirEntryRefCountPtr& entry)
{
    if (plugInView && plugInView->CanShowEntry(entry) && plugInView->ShowEntry(entry) == CPlugInView::kShown)
    {
        // Only the change from picture to plug-in hides the panes. From one plug-in entry to the
        // next they are already hidden and listed.
        if (!plugInShown)
        {
            pictureHost->ShowWindow(SW_HIDE);
            for (const UINT command : {kViewMagnifier, kViewHistogram, kViewSurvey})
                if (IsPaneShown(command))
                {
                    PaneOf(command)->ShowWindow(SW_HIDE);
                    panesHiddenForPlugIn.push_back(command);
                }
        }
        plugInShown = true;
        plugInView->ShowWindow(SW_SHOW);
        LayOut();
        return true;
    }
    if (plugInShown)
    {
        if (plugInView)
        {
            plugInView->Close();
            plugInView->ShowWindow(SW_HIDE);
        }
        plugInShown = false;
        pictureHost->ShowWindow(SW_SHOW);
        // The panes it hid, and only those.
        for (const UINT command : panesHiddenForPlugIn)
            if (CLumioDockingControlBar* pane = PaneOf(command))
                pane->ShowWindow(SW_SHOW);
        // Emptied so that the next plug-in entry starts a new list and an old pane is not shown
        // again by mistake.
        panesHiddenForPlugIn.clear();
        LayOut();
    }
    return false;
}

// Does nothing while editing or while a plug-in is on show, when the panes are hidden for another
// reason than the user's choice.
void CViewerFrame::TogglePane(UINT command)
{
    CLumioDockingControlBar* pane = PaneOf(command);
    if (!pane || !pane->m_hWnd || viewer.GetEditState() != Viewer::NotEditing || plugInShown)
        return;
    // The magnifier needs a picture to enlarge.
    if (command == kViewMagnifier && !cache.GetCurrent())
        return;
    const bool show = !IsPaneShown(command);
    pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (COptions* options = viewer.GetOptions())
    {
        // Any command but the histogram's and magnifier's writes showSurvey, so the page strip has
        // to use TogglePageView. The block ends the lock before LayOut runs.
        auto v = options->GetViewerOptions().Lock();
        (command == kViewHistogram ? v->showHistogram : command == kViewMagnifier ? v->showMagnify : v->showSurvey) =
            show ? 1 : 0;
    }
    LayOut();
    // UpdatePanes passes over hidden panes, so one just shown may have missed the current picture.
    if (show)
        UpdatePanes();
}

void CViewerFrame::TogglePageView()
{
    if (!pageView || !pageView->m_hWnd || viewer.GetEditState() != Viewer::NotEditing || slideShowRunning)
        return;
    const bool show = !IsPaneShown(kViewPageView);
    // Stored before RefreshPageView is called, because that reads this option to decide whether
    // the strip is wanted.
    if (COptions* options = viewer.GetOptions())
        options->GetViewerOptions().Lock()->showPageView = show ? 1 : 0;
    if (show)
        RefreshPageView();
    else
    {
        pageView->ShowWindow(SW_HIDE);
        LayOut();
    }
}

void CViewerFrame::RefreshPageView()
{
    if (!pageView || !pageView->m_hWnd)
        return;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    Image* image = cache.GetCurrent();
    // The strip already holds this entry's pages, so only the selection moves and nothing is
    // loaded again.
    if (!entry.IsNull() && pageView->IsShowingEntry(entry))
    {
        pageView->SelectPage(GetShownPage());
        return;
    }
    pageView->Clear();
    // Without options the strip counts as wanted.
    bool wanted = true;
    if (COptions* options = viewer.GetOptions())
        wanted = options->GetViewerOptions().Lock()->showPageView != 0;
    const bool visible = IsPaneShown(kViewPageView);
    // The strip needs a picture with document pages, and gives way to a slide show, full screen
    // and editing. If one condition fails, it is hidden below.
    if (!entry.IsNull() && image && HasDocumentPages(image) && !slideShowRunning && !IsFullScreen() &&
        viewer.GetEditState() == Viewer::NotEditing && wanted)
    {
        if (!visible)
        {
            pageView->ShowWindow(SW_SHOW);
            LayOut();
        }
        if (pageView->LoadPages(entry))
            pageView->SelectPage(GetShownPage());
        return;
    }
    if (visible)
    {
        pageView->ShowWindow(SW_HIDE);
        LayOut();
    }
}

// Returns the part of room left for the picture. The page strip is cut off at the left, then the
// column at the right.
RECT CViewerFrame::LayOutPanes(RECT room)
{
    const UINT order[] = {kViewSurvey, kViewHistogram, kViewMagnifier};
    if (IsFullScreen())
    {
        // Full screen hides them; leaving it shows them again.
        if (IsPaneShown(kViewPageView))
        {
            pageView->ShowWindow(SW_HIDE);
            panesHiddenForFullScreen.push_back(kViewPageView);
        }
        for (UINT command : order)
            if (IsPaneShown(command))
            {
                PaneOf(command)->ShowWindow(SW_HIDE);
                panesHiddenForFullScreen.push_back(command);
            }
        return room;
    }
    // Shown again before the measuring below, so they get their places in this same pass.
    for (UINT command : panesHiddenForFullScreen)
        if (CLumioDockingControlBar* pane = PaneOf(command))
            pane->ShowWindow(SW_SHOW);
    panesHiddenForFullScreen.clear();
    // The page strip at the left, as wide as its cells.
    if (IsPaneShown(kViewPageView))
    {
        // At most half the room, so a narrow frame still has space for the picture.
        const int stripWidth = std::min(pageView->GetPaneWidth(), (room.right - room.left) / 2);
        pageView->SetWindowPos(nullptr, room.left, room.top, stripWidth, room.bottom - room.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        room.left += stripWidth;
    }
    std::vector<CLumioDockingControlBar*> shown;
    for (UINT command : order)
        if (IsPaneShown(command))
            shown.push_back(PaneOf(command));
    // Half of what the strip has left: with 300 remaining, the column is at most 150 wide.
    const int width = std::min<int>(kPaneColumnWidth, (room.right - room.left) / 2);
    if (shown.empty() || width <= 0)
        return room;
    const int height = room.bottom - room.top;
    int top = room.top;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        // Each bottom is computed from the full height, so rounding leaves no gap at the end.
        // Three panes in 500 end at 166, 333 and 500.
        const int bottom = room.top + int(height * int(i + 1) / int(shown.size()));
        shown[i]->SetWindowPos(nullptr, room.right - width, top, width, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
        top = bottom;
    }
    room.right -= width;
    return room;
}

// Feeds only the panes on show, which spares the work for hidden ones; TogglePane calls it after
// showing one.
void CViewerFrame::UpdatePanes()
{
    Image* image = cache.GetCurrent();
    // The histogram waits until the page is decoded and keeps its former contents until then.
    if (histogramBar && IsPaneShown(kViewHistogram) && image && PageDecoded(image))
        histogramBar->SetImage(image->GetPageDIB(-1));
    if (surveyBar && IsPaneShown(kViewSurvey) && picture && picture->GetImage())
    {
        surveyBar->UpdateSurvey();
        // Whole percent, rounded by adding one half: a zoom of 0.666 gives 67.
        surveyBar->SetZoom(int(picture->GetZoom() * 100.0 + 0.5));
    }
    if (magnifyBar && IsPaneShown(kViewMagnifier))
        magnifyBar->RedrawMagnifier();
}

// The survey pane's zoom callback. It marks the zoom as the user's own and keeps the picture's
// centre in place; zero and negative values are ignored.
void CViewerFrame::SetZoomFromSurvey(double zoom)
{
    if (!picture || zoom <= 0)
        return;
    NeedFullResolution(zoom);
    userZoomed = true;
    SetZoomKeepingCentre(zoom);
    UpdateStatusText();
}
