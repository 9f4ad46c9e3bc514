// The viewer frame's answers to the edit engine, its panels and the drawing tools.
#include "ViewerHost.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/ui/WindowFader.h"
#include "Products/Lumio/edit/tools/DrawingTools.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/SelectionMask.h"
#include "Platform/dock/StatusBar.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/CameraDefaults.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/viewer/EditPanes.h"
#include "Products/Lumio/viewer/HistogramBar.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Products/Lumio/viewer/ViewerZoom.h"
#include "FrameSupport.h"

#include <algorithm>

namespace viewer
{
namespace
{
// The histogram feature.
constexpr int kHistogramFeature = 30;
// A step of the status bar's progress smaller than this is not shown
// (except from 0 and within the last tenth).
constexpr int kProgressStep = 1000;
// HandlePanelRequest's kinds.
enum PanelRequestKind
{
    kRequestStatusValues = 1,
    kRequestStatusFlag = 2,
    kRequestEditTab = 3,
    kRequestZoomIn = 4,
    kRequestZoomOut = 5,
    kRequestFit = 6,
    kRequestActualSize = 7,
    kRequestClose = 8,
    kRequestStatusCommand = 9,
    kRequestManage = 10,
    kRequestView = 11,
    kRequestOnline = 12,
};
// The kRequestStatusCommand case posts this to the frame window as a WM_COMMAND id.
constexpr UINT kStatusCommand = 12210;
} // namespace

// The host works on the frame it is given and does not take ownership, so the frame has to outlive
// it. Tool settings not named in the body keep the values their own declaration gives them.
CViewerHost::CViewerHost(CViewerFrame& owner) : frame(owner)
{
    // The viewer's own starting values of the tools' settings.
    toolSettings.brushSize = kViewerBrushSize;
    toolSettings.blendMode = kViewerBlendMode;
    toolSettings.opacity = kViewerOpacity;
    toolSettings.feather = kViewerFeather;
}

// Defined here, where the included headers give the full types of the progress window and the
// fader that the host's owning pointers destroy.
CViewerHost::~CViewerHost() = default;

// ---- progress ----

int CViewerHost::ReportProgress(int done, int total)
{
    // The answer tells the caller whether to go on: 1 means continue, 0 means the user cancelled.
    // A missing window or a hidden status bar also answers 1, since lack of a display must not
    // stop the work.
    if (useWindow)
    {
        if (!progressWindow)
            return 1;
        // Messages are pumped here because the work runs on the same thread as the window; without
        // it a click on Cancel would not arrive until the work was over.
        if (!progressWindow->PumpMessages() || progressWindow->cancelled_)
        {
            // The window is closed at once, so a later call finds no window and answers 1 again.
            // The caller therefore has to stop at the first 0.
            EndProgress(0);
            return 0;
        }
        // The total is raised to at least 1, so the progress window is not handed an empty range.
        progressWindow->SetPos(done, std::max(total, 1));
        return 1;
    }
    CLumioStatusBar* bar = frame.GetStatusBar();
    if (!bar || !bar->m_hWnd || !IsWindowVisible(bar->m_hWnd))
        return 1;
    // The division is done in double, so done * kProgressTotal cannot overflow an int. A total of
    // zero or less counts as no progress.
    const int d = total <= 0 ? 0 : int(double(done) / double(total) * kProgressTotal);
    // Steps of more than a tenth, except from 0 and in the last tenth; never the end.
    if ((d - shownProgress <= kProgressStep && d != 0 && kProgressTotal - d >= kProgressStep) || d > kProgressTotal - 1)
        return 1;
    bar->SetPaneProgress(kProgressPane, d);
    // Only a value that was drawn is remembered, so small steps add up. Away from both ends, with
    // 2000 shown, 2900 and 3000 are skipped and 3001 is drawn.
    shownProgress = d;
    // UpdateWindow paints the bar now instead of waiting for the message loop, which does not run
    // during the work. While a tool page is open, the bar is left to repaint in its own time.
    if (!filterPageOpen)
        UpdateWindow(bar->m_hWnd);
    return 1;
}

// Chooses where progress appears until the next call: a nonzero window means a progress window,
// zero means a pane of the status bar. ReportProgress and EndProgress follow the choice stored in
// useWindow, so this has to come first.
void CViewerHost::BeginProgress(int window, const WCHAR* fileName)
{
    useWindow = window;
    if (!useWindow)
    {
        if (CLumioStatusBar* bar = frame.GetStatusBar(); bar && bar->m_hWnd && IsWindowVisible(bar->m_hWnd))
            bar->EnablePaneProgressBar(kProgressPane, kProgressTotal);
        // Starting from 0 makes ReportProgress measure its first step from the beginning and not
        // from where the previous run stopped.
        shownProgress = 0;
    }
    else if (!progressWindow)
    {
        // Reached only when no progress window is open. A second BeginProgress during a windowed
        // run keeps the existing window with its title and text.
        progressWindow = CProgressWindow::Create(AfxGetResourceHandle(), GetFrameWindow(), 0, 0, FALSE, FALSE, FALSE);
        if (progressWindow)
        {
            progressWindow->SetTitleId(frame.IsDevelopMode() ? kTextDevelopProgress : kTextProgress);
            // With a file name the text becomes the loaded "processing" string, a space, the name
            // and three dots. A null or empty name falls back to the general progress text.
            if (fileName && *fileName)
                progressWindow->SetText((std::u16string(LoadAppString(kTextProcessing).GetString()) + u" " + fileName +
                                         u"...")
                                            .c_str());
            else
                progressWindow->SetTextId(kTextProgress);
            progressWindow->Show();
        }
    }
    if (filterPageOpen)
        progressShownWithPanel = true;
}

// Undoes what BeginProgress set up, going by the same useWindow choice. It may be called with
// nothing open: the window branch checks the pointer first, and the rest only resets values.
void CViewerHost::EndProgress(int resize)
{
    if (useWindow)
    {
        if (progressWindow)
        {
            (void)resize;
            progressWindow->Close();
            progressWindow.reset();
        }
    }
    else if (CLumioStatusBar* bar = frame.GetStatusBar(); bar && bar->m_hWnd && IsWindowVisible(bar->m_hWnd))
    {
        // The pane is switched with -1 and then given its full range again, the same call
        // BeginProgress makes, so the next run finds it as BeginProgress would leave it.
        bar->EnablePaneProgressBar(kProgressPane, -1);
        bar->EnablePaneProgressBar(kProgressPane, kProgressTotal);
    }
    shownProgress = 0;
    progressShownWithPanel = false;
}

// ---- panels and the history ----

void CViewerHost::OnPanelApplied(CDIBPtr result, CDIBPtr mask, const WCHAR* description, int keepPanel)
{
    // A null result means there is no new picture: history and engine stay as they are, but the
    // panel is still closed unless keepPanel is set.
    if (!result.IsNull())
    {
        // The history entry is made first, then the same picture becomes the engine's source, so
        // the next edit builds on what was just recorded. A null description is passed on as an
        // empty string.
        frame.PushModified(result, description ? description : u"");
        frame.GetEditEngine().SetSource(result, mask);
    }
    if (!keepPanel)
        OnPanelCancelled();
}

// Common way out of a panel, used for cancel, for close and after an apply that does not keep the
// panel. It clears the open-page flags first and then brings back the main tab.
void CViewerHost::OnPanelCancelled()
{
    filterPageOpen = false;
    frame.SetPanelOpen(false);
    ShowPreviewBar(0);
    progressShownWithPanel = false;
    // The main tab is selected before the preview tab is taken away below, so the tab being
    // removed is not the one on show.
    SelectEditTab();
    // Back at the group list the edit-mode pane has its main and compare tabs only.
    if (CViewTabManager* pane = GetTabManager(); pane && pane->m_hWnd && pane->GetTabs().m_hWnd && frame.IsEditMode() &&
                                                 !frame.IsDevelopMode() &&
                                                 pane->GetTabs().GetItemCount() > CViewTabManager::PreviewTabIndex())
        pane->ShowPreviewTab(FALSE);
}

void CViewerHost::OnDoneDevelopMode(CDIBPtr result, CDIBPtr source, int reserved, int leave, CDIBPtr proxy,
                                    int cancelled)
{
    (void)source, (void)reserved, (void)proxy;
    // Of the pictures handed over only the result is used. Whether develop mode is left and
    // whether it was cancelled are decided by the frame from the two flags.
    frame.OnDoneDevelopMode(result, leave, cancelled);
}

void CViewerHost::OnPanelClosed() { OnPanelCancelled(); }

// Undo and Redo go through the frame's command handler and not straight to the history, so they
// take the same path as the frame's own undo and redo commands.
void CViewerHost::Undo() { frame.OnCommand(CViewerFrame::kEditUndo); }

void CViewerHost::Redo() { frame.OnCommand(CViewerFrame::kEditRedo); }

int CViewerHost::GetViewUndoCount() { return frame.GetEditHistory().GetCount(); }

int CViewerHost::CanViewRedo() { return frame.GetEditHistory().CanRedo() ? 1 : 0; }

std::u16string CViewerHost::GetViewUndoDescription()
{
    // The history may have no text to give and then returns null. It is turned into an empty
    // string because building a std::u16string from a null pointer is undefined.
    const WCHAR* text = frame.GetEditHistory().GetUndoDescription();
    return text ? text : u"";
}

std::u16string CViewerHost::GetViewRedoDescription()
{
    const WCHAR* text = frame.GetEditHistory().GetRedoDescription();
    return text ? text : u"";
}

void CViewerHost::UndoToLevel(int level, int dropRedo)
{
    (void)dropRedo;
    // Steps back one entry at a time until the history is no longer than the level: with 5 entries
    // and level 2, Undo runs three times. A negative level counts as 0 and undoes everything. The
    // loop depends on each Undo shortening the history.
    while (frame.GetEditHistory().GetCount() > std::max(level, 0))
        frame.Undo(/*all=*/false);
}

// ---- develop services ----

int CViewerHost::OpenRawProcessingOptions(const WCHAR* settings)
{
    // The answer is 1 only when the frame opened the options. An unavailable feature and a render
    // still to be done both answer 0.
    if (!IsFeatureAvailable(kRawProcessingOptionsFeature))
        return 0;
    // A change of the open group not rendered yet is rendered first; the
    // options open at the next request.
    if (frame.IsEditMode() && frame.GetEditEngine().IsRerenderPending())
    {
        frame.GetEditEngine().RequestRenderPass(TRUE, FALSE, FALSE, FALSE);
        return 0;
    }
    return frame.OpenRawProcessingOptions(settings ? settings : u"") ? 1 : 0;
}

int CViewerHost::HasCurrentEntry() { return frame.GetCurrentEntry().IsNull() ? 0 : 1; }

// ---- the preview bar, tool status and tabs ----

void CViewerHost::ShowPreviewBar(int show)
{
    // The wish is stored even when the pane has no window yet, so previewShown tells what was
    // asked for and not what is visible.
    previewShown = show != 0;
    if (CPreviewWnd* pane = frame.GetPreviewPane(); pane && pane->m_hWnd)
        pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CViewerHost::BeginToolStatus(const WCHAR* text, int mode)
{
    (void)text;
    // Mode 0 and develop mode work on the main tab; any other mode goes to the tab that shows the
    // work. SetToolStatus chooses by the mode alone.
    if (frame.IsDevelopMode() || mode == 0)
        SelectEditTab();
    else
        SelectWorkTab();
    filterPageOpen = true;
    // The focus moves from the panel to the picture so that key presses reach the view while the
    // tool is in use. SetToolStatus leaves the focus where it is.
    if (HWND view = frame.GetEditEngine().GetViewWindow())
        SetFocus(view);
}

void CViewerHost::SetToolStatus(const WCHAR* text, int mode)
{
    (void)text;
    if (mode == 0)
        SelectEditTab();
    else
        SelectWorkTab();
    filterPageOpen = true;
}

void CViewerHost::SyncEditView()
{
    // The layout comes first, so that a refresh draws into views that already have their new size.
    // With a selection mask held, only the layout is done.
    frame.LayOutForHost();
    if (selectionMask.IsNull())
        frame.GetEditEngine().Refresh();
}

void CViewerHost::SelectToolTab()
{
    // A page whose tool works on the picture (a tool that reports a kind)
    // keeps the main view; another page shows its work in the preview.
    if (filterPageOpen && !(drawingTool && drawingTool->GetToolType() != kDrawingToolNone))
        SelectWorkTab();
    else
        SelectEditTab();
}

void CViewerHost::SelectEditTab()
{
    // The main tab: where the picture is edited in place and the tools work.
    if (CViewTabManager* pane = GetTabManager(); pane && pane->m_hWnd)
        pane->SelectTab(CViewTabManager::MainTabIndex(), FALSE);
}

void CViewerHost::SelectWorkTab()
{
    // Picks the preview tab if it can be shown and the main tab otherwise, so callers need not
    // know which tabs exist at the moment.
    CViewTabManager* pane = GetTabManager();
    if (!pane || !pane->m_hWnd)
        return;
    // A tab exists when the item count is greater than its index: with the preview at index 2, the
    // count has to be at least 3.
    bool preview = pane->GetTabs().m_hWnd && pane->GetTabs().GetItemCount() > CViewTabManager::PreviewTabIndex();
    // In edit mode a group's tool (crop frame, red-eye or text box...) sits
    // on the main view: that view stays shown while the tool is there.
    if (preview && !frame.IsDevelopMode() && frame.GetEditEngine().GetTool())
        preview = false;
    // Main is the fallback both when there is no preview tab and when a tool keeps the main view
    // on show.
    pane->SelectTab(preview ? CViewTabManager::PreviewTabIndex() : CViewTabManager::MainTabIndex(), FALSE);
}

void CViewerHost::EnterEditMode(const WCHAR* label, BOOL keepsStrokeHistory)
{
    // Sets up the tabs for a group opened in edit mode. Outside edit mode, in develop mode or
    // before the pane has its windows, nothing is changed.
    CViewTabManager* pane = GetTabManager();
    // Develop mode keeps its preview tab from its start.
    if (!pane || !pane->m_hWnd || !pane->GetTabs().m_hWnd || !frame.IsEditMode() || frame.IsDevelopMode())
        return;
    // Remembered before anything changes, so the preview tab is neither added twice nor removed
    // when it is not there.
    const bool shown = pane->GetTabs().GetItemCount() > CViewTabManager::PreviewTabIndex();
    if (keepsStrokeHistory)
    {
        // A painting or selection group works in the main view.
        pane->SelectTab(CViewTabManager::MainTabIndex(), FALSE);
        if (shown)
            pane->ShowPreviewTab(FALSE);
        return;
    }
    // The group's renders go to the preview view: its tab, with the group's caption.
    if (!shown)
        pane->ShowPreviewTab(TRUE);
    // The label and the selection come after ShowPreviewTab, because the caption needs an existing
    // tab and SelectWorkTab counts the tabs to decide whether it can go there.
    pane->SetPreviewTabLabel(label);
    SelectWorkTab();
}

int CViewerHost::HandlePanelRequest(int kind, const void* data)
{
    // One entry point for the panels' numbered requests. A known kind answers 0; an unknown one
    // answers its number less one, so 20 gives 19. The data pointer is not read for any kind.
    HWND window = GetFrameWindow();
    switch (kind)
    {
    case kRequestStatusValues:
    case kRequestStatusFlag:
        if (CLumioStatusBar* bar = frame.GetStatusBar(); bar && bar->m_hWnd && IsWindowVisible(bar->m_hWnd))
        {
            // Invalidate marks the whole bar and UpdateWindow paints it at once, so the new values
            // appear even if the panel goes on working without returning to the message loop.
            InvalidateRect(bar->m_hWnd, nullptr, TRUE);
            UpdateWindow(bar->m_hWnd);
        }
        return 0;
    case kRequestEditTab:
        // The high bit of GetKeyState means the key is down. While Z is held the tab stays as it
        // is, but the develop session is cleared all the same.
        if (!(GetKeyState('Z') & 0x8000))
            SelectEditTab();
        frame.ClearDevelopSession();
        return 0;
    case kRequestZoomIn: frame.OnCommand(CViewerFrame::kZoomIn); return 0;
    case kRequestZoomOut: frame.OnCommand(CViewerFrame::kZoomOut); return 0;
    // Goes through FitWholePicture and not straight to the frame command, so that zoomOverride is
    // cleared as well.
    case kRequestFit: FitWholePicture(); return 0;
    case kRequestActualSize: frame.OnCommand(CViewerFrame::kZoomActualSize); return 0;
    // Posted and not sent, so the panel that asked can finish its own handler before the frame
    // starts to close. The mode changes and the status command below are posted in the same way.
    case kRequestClose: PostMessageW(window, WM_CLOSE, 0, 0); return 0;
    case kRequestStatusCommand: PostMessageW(window, WM_COMMAND, kStatusCommand, 0); return 0;
    case kRequestManage: PostMessageW(window, WM_MODE_ORGANISE, 0, 0); return 0;
    case kRequestView: PostMessageW(window, WM_MODE_VIEW, 0, 0); return 0;
    case kRequestOnline: PostMessageW(window, 0x6BF, 0, 0); return 0;
    default: (void)data; return kind - 1;
    }
}

// ---- the drawing tool ----

namespace
{
// The point lies in the view's client area.
bool InViewClient(HWND view, int x, int y)
{
    // The right and bottom edges lie outside, as usual for Windows rectangles: in a client area
    // 100 wide, x runs from 0 to 99. A missing window or a failed query counts as outside.
    RECT client{};
    if (!view || !::GetClientRect(view, &client))
        return false;
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}
} // namespace

int CViewerHost::ToolMouseMove(UINT flags, int x, int y)
{
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    // The tool is left alone while toolActive is set, when it reports no kind, or when there is no
    // main view. These ways out answer 0 and leave toolHit at its earlier value.
    if (!drawingTool || drawingTool->GetToolType() == kDrawingToolNone || toolActive || !view)
        return 0;
    if (!InViewClient(view->m_hWnd, x, y))
        return 0;
    // Tools work in picture coordinates, so the client point is converted first; the area test
    // above has to use the unconverted point.
    const POINT p = view->ClientToImage(POINT{x, y});
    drawingTool->OnMouseMove(p.x, p.y, flags);
    toolHit = 1;
    return toolHit;
}

int CViewerHost::ToolButtonDown(UINT flags, int x, int y)
{
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    if (!drawingTool || drawingTool->GetToolType() == kDrawingToolNone || toolActive || !view)
        return 0;
    if (!InViewClient(view->m_hWnd, x, y))
        return 0;
    const POINT p = view->ClientToImage(POINT{x, y});
    // Here the tool decides: its own answer is stored and returned, whereas a move inside the view
    // counts as a hit by itself.
    toolHit = drawingTool->OnLButtonDown(p.x, p.y, flags);
    return toolHit;
}

UINT CViewerHost::EditViewCursorId(int shape, int style, UINT flags)
{
    // Shift is tested before Ctrl in the choices below, so holding both gives the "add" cursor.
    const bool add = (flags & MK_SHIFT) != 0, subtract = (flags & MK_CONTROL) != 0, pressed = (flags & MK_LBUTTON) != 0;
    // While a shape is drawn it keeps its plain cursor.
    const auto pick = [&](UINT plain, UINT added, UINT taken) {
        return pressed ? plain : add ? added : subtract ? taken : plain;
    };
    // The brush style wins over the mouse mode, since SelectTool leaves the view's earlier mode in
    // place for brushes.
    if (style == kStyleBrush)
        return kCursorBrush;
    switch (shape)
    {
    case kMouseModeWand:
        // The wand needs mode and style to agree. A result of 0 means there is no cursor to set,
        // and SetEditViewCursor then leaves the current one alone.
        if (style == kStyleWand)
            return add ? kCursorWandAdd : subtract ? kCursorWandSubtract : kCursorWand;
        return 0;
    case kMouseModeRectangle: return pick(kCursorRectangle, kCursorRectangleAdd, kCursorRectangleSubtract);
    case kMouseModeFreehand: return pick(kCursorFreehand, kCursorFreehandAdd, kCursorFreehandSubtract);
    case kMouseModeEllipse: return pick(kCursorEllipse, kCursorEllipseAdd, kCursorEllipseSubtract);
    default: return 0;
    }
}

void CViewerHost::ShowViewCursor(UINT id)
{
    // The id is recorded before loading, so it holds what was asked for even when the arrow has to
    // stand in.
    viewCursorId = id;
    if (id == 0)
    {
        // A null cursor hides the pointer; SetEditViewCursor uses this when the view draws the
        // brush outline itself.
        SetCursor(nullptr);
        return;
    }
    HCURSOR cursor = nullptr;
    // The arrow is a system cursor and is not looked up in the program's resources. Any other id
    // that fails to load also ends up as the arrow below.
    if (id != UINT(reinterpret_cast<UINT_PTR>(IDC_ARROW)))
        cursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
}

void CViewerHost::SetEditViewCursor(CEditDIBView& view, UINT flags, int x, int y)
{
    if (!InViewClient(view.m_hWnd, x, y))
        return;
    ViewOptions options;
    view.GetViewOptions(&options);
    // A brush whose outline the view draws: the outline instead of a cursor.
    if (options.showBrushCursor && outline)
    {
        ShowViewCursor(0);
        return;
    }
    if (const UINT id = EditViewCursorId(options.mouseMode, options.toolKind, flags))
        ShowViewCursor(id);
}

void CViewerHost::SetViewCursor(UINT flags, int x, int y)
{
    CViewTabManager* pane = GetTabManager();
    // The current view is used here because panning applies to whichever tab is on show; only the
    // main view gets a tool's cursor.
    CEditDIBView* view = pane ? pane->GetCurrentView() : nullptr;
    if (!view)
    {
        ShowViewCursor(UINT(reinterpret_cast<UINT_PTR>(IDC_ARROW)));
        return;
    }
    // A selection or a brush on the main view: the tool's cursor, the
    // open hand while the view is dragged.
    if (drawingTool && toolKind > kToolDrawing && view == pane->GetMainView())
    {
        if (view->IsPanning())
            ShowViewCursor(kCursorOpenHand);
        else
            SetEditViewCursor(*view, flags, x, y);
        return;
    }
    // A picture larger than the view: the hands that pan it.
    if (view->CanScroll())
    {
        ShowViewCursor(view->IsPanning() ? kCursorClosedHand : kCursorOpenHand);
        return;
    }
    ShowViewCursor(UINT(reinterpret_cast<UINT_PTR>(IDC_ARROW)));
}

BOOL CViewerHost::OnViewSetCursor(UINT flags, int x, int y)
{
    // TRUE tells the caller that the cursor has been dealt with here. Outside edit mode FALSE
    // leaves the choice to the caller.
    if (!frame.IsEditMode())
        return FALSE;
    SetViewCursor(flags, x, y);
    return TRUE;
}

int CViewerHost::SetToolActive(int active)
{
    // A tool without a tool cursor answers 0 and its active state is not stored, so the mouse
    // methods that test toolActive are not affected.
    if (!toolCursorEnabled)
        return 0;
    toolActive = active;
    // The brush outline is worked out again when the tool comes to rest, which picks up a size or
    // zoom changed in the meantime.
    if (!active)
        UpdateToolCursor();
    return 1;
}

int CViewerHost::GetPreviewScale()
{
    // A disabled preview reports the same value as a fitted one, so a caller cannot tell the two
    // apart by this answer.
    if (!previewEnabled || previewFit)
        return kPreviewFit;
    return previewStep;
}

void CViewerHost::SetPreviewScale(int step)
{
    if (!previewEnabled)
        return;
    if (step == kPreviewFit)
    {
        // previewStep is left untouched while fitting; only previewFit decides which of the two is
        // reported.
        previewFit = true;
        previewActualSize = false;
        return;
    }
    previewFit = false;
    // Steps outside the range are pulled to its nearest end, so -3 becomes 0. The actual-size flag
    // is then taken from the clamped step, not from the one passed in.
    previewStep = std::clamp(step, 0, kMostPreviewStep);
    previewActualSize = previewStep == kActualSizeStep;
}

void CViewerHost::FitWholePicture()
{
    // Asking for a fit cancels the override; while it stays nonzero, RefitIfFitting does nothing.
    zoomOverride = 0;
    frame.OnCommand(CViewerFrame::kZoomFit);
}

void CViewerHost::RefitIfFitting()
{
    // The zoom is applied again only if nothing has fixed it: no override, no zoom by the user,
    // and a mode other than actual size.
    if (!zoomOverride && !frame.IsUserZoomed() && frame.GetZoomMode() != viewer::ZoomMode::ActualSize)
        frame.ApplyZoomMode();
}

int CViewerHost::IsUserZoomed() { return frame.IsUserZoomed() ? 1 : 0; }

void CViewerHost::SelectTool(int kind, int ignored, UINT flags)
{
    (void)ignored;
    // Starts from a neutral state: the cursor is on in develop mode only, and toolKind -1 stands
    // for a kind not handled below. Such a kind still goes to CreateDrawingTool, but the view's
    // options are not written.
    toolCursorEnabled = frame.IsDevelopMode() ? 1 : 0;
    toolKind = -1;
    stripHiddenForTool = false;
    // The old tool is destroyed before the new one is made. A plain assignment would build the new
    // one first, and for a moment both would be attached to this host.
    drawingTool.reset();
    drawingTool = CreateDrawingTool(kind, this);
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    ViewOptions options;
    // The options are read, changed in part and written back, so settings this method does not
    // touch survive a change of tool.
    if (view)
        view->GetViewOptions(&options);
    switch (kind)
    {
    case kToolDrawing: toolKind = kind; break;
    case kToolRectSelect:
    case kToolFreeSelect:
    case kToolMagicWand:
        toolKind = kind;
        // Bit 0 of the flags matters for the rectangle kind only: set it gives an ellipse, clear a
        // rectangle.
        options.mouseMode = kind == kToolFreeSelect  ? kMouseModeFreehand
                            : kind == kToolMagicWand ? kMouseModeWand
                            : (flags & 1)            ? kMouseModeEllipse
                                                     : kMouseModeRectangle;
        options.toolKind = kind == kToolFreeSelect ? kStyleFreehand : kind == kToolMagicWand ? kStyleWand : kStyleRectangle;
        options.showSelection = 1;
        break;
    case kToolClone:
    case kToolRepair:
        toolKind = kind;
        // The brushes keep the view's mouse mode: they take its mouse whole.
        options.toolKind = kStyleBrush;
        // This overwrites the opacity set by the constructor or by an earlier tool, so each choice
        // of clone or repair starts from its own value.
        toolSettings.opacity = kind == kToolClone ? kCloneOpacity : kRepairOpacity;
        toolCursorEnabled = 1;
        if (kind == kToolRepair)
        {
            stripHiddenForTool = true;
            frame.HideFileStripForTool();
        }
        break;
    default: break;
    }
    // Only a brush draws its outline.
    outline = false;
    // The outline is switched off for every kind here. For clone and repair, UpdateToolCursor
    // below turns it on again if the brush is large enough, so that call has to come after the
    // options are written.
    options.showBrushCursor = 0;
    if (view && toolKind >= 0)
        view->SetViewOptions(&options);
    if (toolKind == kToolClone || toolKind == kToolRepair)
        UpdateToolCursor();
    toolActive = 0;
}

void CViewerHost::UpdateToolCursor()
{
    int size = 0;
    // The kind decides which of three stored sizes is the brush's. A kind not listed returns at
    // once and leaves outline and the view as they were.
    switch (toolKind)
    {
    case 5:
    case 19:
    case 22:
    case 23:
    case 24:
    case 16: size = toolSettings.brushSize; break;
    case 11: size = toolSettings.secondBrushSize; break;
    case 17:
    case 18: size = toolSettings.thirdBrushSize; break;
    default: return;
    }
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    int numerator = zoomNumerator, denominator = zoomDenominator;
    // The view's own zoom replaces the stored one unless a zoom was given for tests or the view
    // has no window.
    if (!zoomGivenForTests && view && view->m_hWnd)
        view->GetZoom(&numerator, &denominator);
    // The outline from kLeastOutline screen pixels on.
    outline = denominator > 0 && size * numerator / denominator >= kLeastOutline;
    if (!view || !view->m_hWnd)
        return;
    // The view draws the brush's outline at the pointer (its size in picture pixels).
    view->SetBrushSize(size);
    ViewOptions options;
    view->GetViewOptions(&options);
    // The view's option is kept equal to the outline flag, because SetEditViewCursor hides the
    // pointer only when both are set.
    options.showBrushCursor = outline ? 1 : 0;
    view->SetViewOptions(&options);
}

// ---- the tab bar and the histogram ----

CViewTabManager* CViewerHost::GetTabManager() { return frame.GetTabBar(); }

// ---- the pane and its views ----

namespace
{
// A view's client point in the main view's image coordinates.
POINT ToImage(CViewTabManager* pane, int x, int y)
{
    // Without a pane the point is returned unconverted. With one, the main view is used even if
    // another tab is on show.
    return pane ? pane->GetMainView()->ClientToImage(POINT{x, y}) : POINT{x, y};
}
} // namespace

int CViewerHost::DrawingToolTakesMouse()
{
    // The brushes and the magic wand; the selections are the view's gestures.
    return drawingTool && (toolKind == kToolClone || toolKind == kToolRepair || toolKind == kToolMagicWand) ? 1 : 0;
}

int CViewerHost::OnViewMouseDown(UINT flags, int x, int y)
{
    // Space-bar panning and kinds up to kToolDrawing leave the mouse to the view: 0 means the
    // press was not taken. Mouse up makes the same test, so press and release follow the same rule
    // unless the state changes in between.
    if (spacePan || !drawingTool || toolKind <= kToolDrawing)
        return 0;
    const POINT p = ToImage(GetTabManager(), x, y);
    return drawingTool->OnLButtonDown(p.x, p.y, flags);
}

int CViewerHost::OnViewMouseUp(UINT flags, int x, int y)
{
    if (spacePan || !drawingTool || toolKind <= kToolDrawing)
        return 0;
    const POINT p = ToImage(GetTabManager(), x, y);
    drawingTool->OnLButtonUp(p.x, p.y, flags);
    // The release counts as taken whatever the tool does with it.
    return 1;
}

void CViewerHost::OnViewMouseMove(UINT flags, int x, int y)
{
    if (!spacePan && drawingTool && toolKind > kToolDrawing)
    {
        const POINT p = ToImage(GetTabManager(), x, y);
        // The tool is given 0 for the flags here, so it cannot tell from a move which buttons or
        // keys are down.
        drawingTool->OnMouseMove(p.x, p.y, 0);
        // The brush's outline follows the pointer.
        if (outline && (toolKind == kToolClone || toolKind == kToolRepair))
            if (CViewTabManager* pane = GetTabManager(); pane && pane->GetMainView()->m_hWnd)
                pane->GetMainView()->DrawBrushCursor(x, y, true);
        return;
    }
    (void)flags;
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetCurrentView() : nullptr;
    // A view that can scroll keeps its hand cursor, which SetViewCursor sets; otherwise the arrow
    // is put back.
    if (!view || !view->CanScroll())
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CViewerHost::SelectCompareTab()
{
    CViewTabManager* pane = GetTabManager();
    if (!pane || !pane->m_hWnd)
        return;
    // In edit mode the original is the main view; outside it the compare tab.
    if (frame.IsEditMode() || CViewTabManager::CompareTabIndex() < 0)
        pane->SelectTab(CViewTabManager::MainTabIndex(), FALSE);
    else
        pane->SelectTab(CViewTabManager::CompareTabIndex(), FALSE);
}

void CViewerHost::SelectViewTab()
{
    // While the engine is busy the tab is not changed, and the request is dropped rather than kept
    // for later.
    if (frame.GetEditEngine().IsBusy())
        return;
    // A drawing tool works in the main view; otherwise the engine's preview.
    if (!frame.IsEditMode() || toolKind > kToolDrawing)
        SelectEditTab();
    else
        SelectWorkTab();
}

void CViewerHost::SetUserZoomed(BOOL on) { frame.SetUserZoomed(on != FALSE); }

void CViewerHost::RefitAfterResize()
{
    CViewTabManager* pane = GetTabManager();
    // Only a picture that is being fitted follows the new size; a zoom set by the user or a fixed
    // zoom mode stays as it is.
    if (!pane || !pane->m_hWnd || frame.IsUserZoomed() || !viewer::IsFitMode(frame.GetZoomMode()))
        return;
    // Enlarging is off, so a small picture is not blown up when the pane grows.
    pane->FitZoom(kFitWhole, /*allowEnlarge=*/FALSE);
}

void CViewerHost::ShowSelectionOutline(BOOL on)
{
    CViewTabManager* pane = GetTabManager();
    if (!pane)
        return;
    // Main and preview view are switched together so that both tabs agree. A view whose window
    // does not exist yet is skipped.
    for (CEditDIBView* view : {pane->GetMainView(), pane->GetPreviewView()})
    {
        if (!view->m_hWnd)
            continue;
        ViewOptions options;
        view->GetViewOptions(&options);
        options.showSelection = on ? 1 : 0;
        view->SetViewOptions(&options);
        view->Invalidate(TRUE);
    }
}

void CViewerHost::InvertSelection()
{
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    // The mask is inverted in place and no new one is created; with no selection there is nothing
    // to turn round.
    if (!view || !view->GetSelection())
        return;
    view->GetSelection()->Invert();
    if (view->m_hWnd)
        view->Invalidate(TRUE);
}

void CViewerHost::RestoreHistogram()
{
    // Brings the pane back only if HideHistogram found it visible, so a pane the user had closed
    // stays closed.
    if (histogramWasShown)
        if (CHistogramBar* pane = frame.GetHistogramBar(); pane && pane->m_hWnd)
            pane->ShowWindow(SW_SHOW);
}

void CViewerHost::HideHistogram()
{
    CHistogramBar* pane = frame.GetHistogramBar();
    // Records the state before hiding. The calls do not nest: a second hide finds the pane already
    // hidden and stores 0, and RestoreHistogram then does nothing.
    histogramWasShown = pane && pane->m_hWnd && IsWindowVisible(pane->m_hWnd) ? 1 : 0;
    if (histogramWasShown)
        pane->ShowWindow(SW_HIDE);
}

// An unavailable feature wins over the caller's wish, and ToggleHistogram then refuses to show the
// pane.
void CViewerHost::AllowHistogram(int allow) { histogramAllowed = IsFeatureAvailable(kHistogramFeature) ? allow : 0; }

int CViewerHost::ToggleHistogram()
{
    CHistogramBar* pane = frame.GetHistogramBar();
    if (!histogramAllowed || !pane || !pane->m_hWnd)
        return 0;
    // The new state comes from what is visible now, not from the stored flag. The flag is then
    // brought into line, so a later RestoreHistogram respects the user's choice.
    const bool show = !IsWindowVisible(pane->m_hWnd);
    pane->ShowWindow(show ? SW_SHOW : SW_HIDE);
    histogramWasShown = show ? 1 : 0;
    return histogramWasShown;
}

int CViewerHost::IsHistogramShown()
{
    CHistogramBar* pane = frame.GetHistogramBar();
    return pane && pane->m_hWnd && IsWindowVisible(pane->m_hWnd) ? 1 : 0;
}

void CViewerHost::SetHistogramMode(int mode)
{
    // Stored before the pane is checked, so the mode is right even while there is no pane window.
    histogramMode = mode;
    CHistogramBar* pane = frame.GetHistogramBar();
    if (!pane || !pane->m_hWnd)
        return;
    const UINT title = mode == kViewKindMain      ? (frame.IsDevelopMode() ? kTextDevelopedHistogram : kTextMainHistogram)
                       : mode == kViewKindPreview ? kTextPreviewHistogram
                                                  : kTextOtherHistogram;
    pane->SetWindowText(LoadAppString(title).GetString());
    // The picture of the kind now on show, counted while the pane is seen.
    if (mode >= kViewKindCompare && mode <= kViewKindPreview && !histogramPictures[mode].IsNull() &&
        IsWindowVisible(pane->m_hWnd))
        pane->SetImage(histogramPictures[mode]);
    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void CViewerHost::OnTabShown(int kind)
{
    // The kind is recorded in any mode, but the histogram follows the tabs only in edit mode.
    shownKind = kind;
    if (frame.IsEditMode())
        SetHistogramMode(kind);
}

void CViewerHost::SetHistogramPicture(CDIBPtr picture, int channel)
{
    // Each kind keeps its last picture; only the kind on show is counted and repainted.
    if (channel >= kViewKindCompare && channel <= kViewKindPreview)
        histogramPictures[channel] = picture;
    CHistogramBar* pane = frame.GetHistogramBar();
    if (!pane || !pane->m_hWnd || !IsWindowVisible(pane->m_hWnd))
        return;
    // A picture of another kind is only stored, so a render for a tab in the background does not
    // replace the histogram on show.
    if (channel == histogramMode)
        pane->SetImage(picture);
}

void CViewerHost::LeaveHistogramMode()
{
    // Drops the host's references to the stored pictures, so that it no longer keeps their memory
    // in use once the mode has ended.
    for (CDIBPtr& held : histogramPictures)
        held = CDIBPtr();
    histogramMode = kViewKindMain;
    if (CHistogramBar* pane = frame.GetHistogramBar(); pane && pane->m_hWnd)
    {
        pane->SetWindowText(LoadAppString(kTextViewHistogram).GetString());
        pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void CViewerHost::SetHistogramRange(int a, int b)
{
    // The levels the pane's statistics are asked about.
    histogramLow = std::min(a, b);
    histogramHigh = std::max(a, b);
    RepaintHistogram();
}

void* CViewerHost::GetHistogramData()
{
    CHistogramBar* pane = frame.GetHistogramBar();
    return pane ? pane->GetHistogram() : nullptr;
}

void CViewerHost::RepaintHistogram()
{
    if (CHistogramBar* pane = frame.GetHistogramBar(); pane && pane->m_hWnd)
        InvalidateRect(pane->m_hWnd, nullptr, TRUE);
}

// ---- the engine, the camera and saving ----

int CViewerHost::GetCameraDefaults(CameraDefaults* out)
{
    // The leading :: picks the free function of the same name; without it the name would resolve
    // to this member.
    return ::GetCameraDefaults(EntryFields(frame.GetCurrentEntry()), out);
}

int CViewerHost::SavePicture(int silent, const WCHAR* settings, int ignoredFlag, CDIBPtr picture, int passThrough1,
                             int passThrough2, int insertAsCurrent)
{
    (void)ignoredFlag, (void)passThrough1, (void)passThrough2, (void)insertAsCurrent;
    // A null settings pointer becomes an empty string. Only silent, settings and picture reach the
    // frame; the other arguments have no effect.
    return frame.SavePicture(silent != 0, settings ? std::u16string(settings) : std::u16string(), picture);
}

void CViewerHost::RefreshStatusBarLayout()
{
    if (CLumioStatusBar* bar = frame.GetStatusBar(); bar && bar->m_hWnd)
        bar->RecalcLayout();
}

void CViewerHost::GetPictureSize(int* width, int* height, int developed)
{
    // On any failure the method returns without touching width and height, so callers have to set
    // them beforehand, as ResetSelection does with zeros.
    const DirEntryRefCountPtr entry = frame.GetCurrentEntry();
    if (entry.IsNull())
        return;
    std::unique_ptr<Image> opened(frame::OpenEntryFile(entry, u"GetPictureSize"));
    if (!opened)
        return;
    if (developed)
        if (const CWideString settings = entry->GetDevelopSettings(); settings.GetLength() > 0)
            opened->SetDevelopSettings(settings.GetText());
    // Settings and size mode are given before ReadInfo so that the size read there can take them
    // into account. The size mode is set even when the entry has no develop settings.
    opened->SetUseDevelopSize(developed != 0);
    if (!opened->ReadInfo())
        return;
    // Either pointer may be null if the caller wants just one of the two values.
    if (width)
        *width = opened->GetOriginalWidth(opened->GetCurrentPage());
    if (height)
        *height = opened->GetOriginalHeight(opened->GetCurrentPage());
}

int CViewerHost::BuildMetadataText(int pick, std::u16string& text, int expand)
{
    const DirEntryRefCountPtr entry = frame.GetCurrentEntry();
    if (entry.IsNull())
        return 0;
    // The text goes both ways: it brings in the form and takes back the result. With pick set, the
    // form passed in is replaced by the one chosen in the frame.
    std::u16string form = text;
    if (pick)
        form = frame.PickMetadataFields();
    text = expand ? frame.ExpandMetadataFields(form) : form;
    // Judged by the form and not by the expanded text, so fields that all expand to nothing still
    // answer 1.
    return form.empty() ? 0 : 1;
}

void CViewerHost::EditorRefresh() { frame.GetEditEngine().Refresh(); }

// A render of the open group on the engine's coalescing timer.
void CViewerHost::ScheduleRender() { frame.GetEditEngine().RequestRenderPass(TRUE, TRUE, FALSE, FALSE); }

// The engine keeps the render settings; words 1 and 3 render the main view again too.
void CViewerHost::SetRenderSetting0(int value) { frame.GetEditEngine().SetRenderSetting(0, value, FALSE); }
void CViewerHost::SetRenderSetting1(int value) { frame.GetEditEngine().SetRenderSetting(1, value, TRUE); }
void CViewerHost::SetRenderSetting2(int value) { frame.GetEditEngine().SetRenderSetting(2, value, FALSE); }
void CViewerHost::SetRenderSetting3(int value) { frame.GetEditEngine().SetRenderSetting(3, value, TRUE); }

// The open group applied, as its panel's Apply does (on the engine's apply timer).
void CViewerHost::EditorApply() { frame.GetEditEngine().RequestApply(); }

// The pane's full-screen button: the engine's picture over the whole monitor.
void CViewerHost::EditorFullScreenPreview() { frame.GetEditEngine().ShowFullScreenPreview(); }

int CViewerHost::ResetSelection(int test)
{
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    // With a picture in the main view, the selection is cleared there. Otherwise only the mask the
    // host itself holds can be renewed, further down.
    if (!test && view && !view->GetImage().IsNull())
    {
        // New empty masks of the picture's size on the main and the preview view.
        const int width = view->GetImage()->GetWidth(), height = view->GetImage()->GetHeight();
        view->ReplaceSelection(new CSelectionMask(width, height));
        // The preview view gets a new mask only if it already had one and is not the main view
        // itself. Each view receives its own object.
        if (CEditDIBView* second = pane->GetPreviewView(); second != view && second->GetSelection())
            second->ReplaceSelection(new CSelectionMask(width, height));
        // Fetched again after the replacement, so the host holds the mask now in the view and not
        // the old one.
        selectionMask = view->GetSelection()->GetMask();
        // The engine is given a null mask, not the new empty one, just as TakeReplacedSelection
        // does for an empty selection.
        frame.GetEditEngine().SetSourceImage({.mask = CDIBPtr(), .flags = kSourceMaskOnly});
        if (view->m_hWnd)
            view->Invalidate(FALSE);
        return 0;
    }
    if (selectionMask.IsNull())
        return 0;
    // Zeros matter here: if the size cannot be read they stay, and the mask is then dropped
    // instead of being made with no area.
    int width = 0, height = 0;
    GetPictureSize(&width, &height, 1);
    if (test)
    {
        if (selectionMask->GetWidth() == width && selectionMask->GetHeight() == height)
            return 0;
        ApplySelectionMask(nullptr, kWandDescription);
        return 1;
    }
    CDIBFactoryLock factory;
    selectionMask = width > 0 && height > 0 ? factory->GetDIB(width, height, 8, 0, nullptr, nullptr, TRUE) : CDIBPtr();
    return 0;
}

// ---- moving through the list ----

void CViewerHost::ShowNextPicture() { frame.OnCommand(CViewerFrame::kNextImage); }

void CViewerHost::ShowPreviousPicture() { frame.OnCommand(CViewerFrame::kPreviousImage); }

int CViewerHost::GoToPosition(int index) { return frame.ShowItem(index) ? 1 : 0; }

int CViewerHost::ShowPicture(int index) { return frame.ShowItem(index, /*reload=*/true) ? 1 : 0; }

// ---- the rest ----

void CViewerHost::SwitchToDevelop()
{
    if (!frame.IsEditMode() || frame.IsDevelopMode())
        return;
    // Edit mode kept (its change not dropped) keeps develop mode out.
    if (frame.LeaveEditMode())
        frame.SwitchToDevelopFromTab();
}

void CViewerHost::DeliverDevelopSource(CDIBPtr picture)
{
    // Outside develop mode the picture is ignored, for instance when it arrives after the mode has
    // been left.
    if (frame.IsDevelopMode())
        frame.GetEditEngine().DevelopModeSetSourceDIB(picture);
}

int CViewerHost::GetCurrentEntryNeedsSidecar(int* value)
{
    const DirEntryRefCountPtr entry = frame.GetCurrentEntry();
    if (entry.IsNull())
        return 0;
    CAsset* asset = entry->GetAsset();
    // An asset in a writable format gives 0; any other, or an entry without an asset, gives 1. The
    // return value says only whether there is a current entry.
    if (value)
        *value = asset && asset->IsWritableFormat() ? 0 : 1;
    return 1;
}

int CViewerHost::IsForeground() { return GetForegroundWindow() == GetFrameWindow() ? 1 : 0; }

void CViewerHost::SetBusy(int on, int fadeArgument)
{
    // The first request creates the fader and the matching last one removes it; nested requests in
    // between only move the count. A hidden frame is counted but not faded.
    if (on == 1 && busyCount == 0)
    {
        busyCount = 1;
        if (IsWindowVisible(GetFrameWindow()))
            fader = std::make_unique<CWindowFader2>(GetFrameWindow(), fadeArgument);
        return;
    }
    if (on == 0 && busyCount == 1)
    {
        busyCount = 0;
        fader.reset();
        return;
    }
    busyCount += on == 1 ? 1 : -1;
}

void CViewerHost::BeginFade(bool noCaption)
{
    // The count goes up even when no fader is made, so each BeginFade needs its EndFade. An
    // existing fader, for instance one made by SetBusy, is kept and used.
    if (fadeCount++ == 0 && !fader && IsWindowVisible(GetFrameWindow()))
        fader = std::make_unique<CWindowFader2>(GetFrameWindow(), noCaption ? TRUE : FALSE);
}

void CViewerHost::EndFade()
{
    // The fader goes with the last EndFade, but not while SetBusy still counts as busy. An EndFade
    // too many is ignored because the count does not drop below zero.
    if (fadeCount > 0 && --fadeCount == 0 && busyCount == 0)
        fader.reset();
}

// ---- IDrawingToolHostApp ----

CEditMgr* CViewerHost::GetEditEngine() { return &frame.GetEditEngine(); }

void CViewerHost::ApplyPanelResult(CDIBPtr picture, CDIBPtr mask, const WCHAR* description)
{
    // The panel is kept because a drawing tool delivers its result while its page is still in use.
    OnPanelApplied(picture, mask, description, /*keepPanel=*/1);
}

void CViewerHost::ApplySelectionMask(CSelectionMask* selection, const WCHAR* label)
{
    (void)label;
    // Takes ownership at once, so the selection is freed on each early return and the caller must
    // not use or delete it afterwards.
    std::unique_ptr<CSelectionMask> owned(selection);
    if (!owned || owned->GetMask().IsNull())
        return;
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    if (!view)
    {
        // Without a main view only the mask is kept and passed to the engine; the selection object
        // around it is destroyed on return.
        selectionMask = owned->GetMask();
        frame.GetEditEngine().SetSourceImage({.mask = selectionMask, .flags = kSourceMaskOnly});
        return;
    }
    // The old selection has to be read before SetSelection, since afterwards the view returns the
    // new one. The view owns the new object from release() on.
    CSelectionMask* replaced = view->GetSelection();
    view->SetSelection(owned.release());
    if (view->m_hWnd)
        view->Invalidate(FALSE);
    TakeReplacedSelection(replaced);
}

void CViewerHost::TakeReplacedSelection(CSelectionMask* replaced)
{
    CViewTabManager* pane = GetTabManager();
    CEditDIBView* view = pane ? pane->GetMainView() : nullptr;
    const CSelectionMask* current = view ? view->GetSelection() : nullptr;
    // The view's current selection is the source here, so SetSelection has to have run before. The
    // argument is only the old object to be disposed of.
    selectionMask = current ? current->GetMask() : CDIBPtr();
    frame.GetEditEngine().SetSourceImage(
        {.mask = current && !current->IsEmpty() ? selectionMask : CDIBPtr(), .flags = kSourceMaskOnly});
    // Done after the host and the engine have been given the current mask, so neither is still
    // being pointed away from the old selection when it is freed.
    frame.GetEditEngine().FreeSelection(replaced);
    SelectEditTab();
}

HWND CViewerHost::GetFrameWindow() { return frame.GetViewerWindow(); }

void CViewerHost::EditorNotify(int code, int)
{
    static constexpr UINT kZoomCommands[4] = {CViewerFrame::kZoomIn, CViewerFrame::kZoomOut, CViewerFrame::kZoomFit,
                                              CViewerFrame::kZoomActualSize};
    // The codes 4 to 7 index the table after taking off 4: code 4 zooms in, 6 fits, 7 shows the
    // actual size. They match the zoom kinds of HandlePanelRequest but are posted, so the zoom
    // happens after the caller has returned. Other codes are ignored.
    if (code >= 4 && code <= 7 && frame.GetViewerWindow())
        ::PostMessageW(frame.GetViewerWindow(), WM_COMMAND, MAKEWPARAM(kZoomCommands[code - 4], 0), 0);
}
} // namespace viewer
