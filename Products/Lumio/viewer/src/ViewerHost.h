// viewer::CViewerHost: the viewer frame's answers to the edit engine, its
// panels (IHostAppCB), the drawing tools (IDrawingToolHostApp) and the
// central pane with its views (IViewHost), one object per frame.
#pragma once

#include "Products/Lumio/edit/view/ViewHost.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"

#include <array>
#include <memory>

class CDrawingTool;
class CViewerFrame;
class CProgressWindow;
class CWindowFader2;
class CEditDIBView;

namespace viewer
{
class CViewerHost : public IHostAppCB, public IDrawingToolHostApp, public IViewHost
{
public:
    // The status bar's progress pane and its scale.
    static constexpr int kProgressPane = 7;
    static constexpr int kProgressTotal = 10000;
    // Texts of the progress window: its title (10943 developing, else 661),
    // "Processing" before the file's name.
    static constexpr UINT kTextDevelopProgress = 10943, kTextProgress = 661, kTextProcessing = 62;
    // The preview bar's scale steps; its fit.
    static constexpr int kMostPreviewStep = 34, kActualSizeStep = 17, kPreviewFit = 999999;
    // The tool kinds the viewer makes tools for.
    enum ToolKind
    {
        kToolDrawing = 0,
        kToolRectSelect = 2,
        kToolFreeSelect = 3,
        kToolMagicWand = 13,
        kToolClone = 19,
        kToolRepair = 24,
    };
    // The selection style the tools give the main view (its toolKind
    // option): the brushes 3, the rectangle 5, freehand 6, the magic wand 7.
    static constexpr int kStyleBrush = 3, kStyleRectangle = 5, kStyleFreehand = 6, kStyleWand = 7;
    // The edit view's cursors: the brushes', then each selection shape
    // plain, adding (Shift) and taking away (Ctrl); the two hands.
    enum ViewCursor : UINT
    {
        kCursorBrush = 10466,
        kCursorWand = 21289,
        kCursorWandAdd = 21322,
        kCursorWandSubtract = 21334,
        kCursorFreehand = 10803,
        kCursorFreehandAdd = 21291,
        kCursorFreehandSubtract = 21293,
        kCursorRectangle = 21294,
        kCursorRectangleAdd = 21295,
        kCursorRectangleSubtract = 21299,
        kCursorEllipse = 21300,
        kCursorEllipseAdd = 21301,
        kCursorEllipseSubtract = 21303,
        kCursorOpenHand = 26162,
        kCursorClosedHand = 26163,
    };
    // The cursor of a selection shape (the view's mouse mode) and style for
    // the mouse-key flags; 0 where the tools have none.
    static UINT EditViewCursorId(int shape, int style, UINT flags);
    // The brushes' paste opacity in percent, set when one is made.
    static constexpr int kCloneOpacity = 100, kRepairOpacity = 80;
    // A brush outline is drawn from this many screen pixels.
    static constexpr int kLeastOutline = 9;

    explicit CViewerHost(CViewerFrame& frame);
    ~CViewerHost() override;

    // ---- IHostAppCB ----
    int ReportProgress(int done, int total) override;
    void BeginProgress(int useWindow, const WCHAR* fileName) override;
    void EndProgress(int resize) override;
    void OnPanelApplied(CDIBPtr result, CDIBPtr mask, const WCHAR* description, int keepPanel) override;
    void OnPanelCancelled() override;
    void OnDoneDevelopMode(CDIBPtr result, CDIBPtr source, int reserved, int leave, CDIBPtr proxy,
                           int cancelled) override;
    int AlwaysOne() override { return 1; }
    void OnPanelClosed() override;
    void Undo() override;
    void Redo() override;
    int GetViewUndoCount() override;
    int CanViewRedo() override;
    std::u16string GetViewUndoDescription() override;
    std::u16string GetViewRedoDescription() override;
    void UndoToLevel(int level, int dropRedo) override;
    int OpenRawProcessingOptions(const WCHAR* settings) override;
    int HasCurrentEntry() override;
    void ShowPreviewBar(int show) override;
    void BeginToolStatus(const WCHAR* text, int mode) override;
    void SyncEditView() override;
    void SelectToolTab() override;
    void SelectEditTab() override;
    int HandlePanelRequest(int kind, const void* data) override;
    void SetToolStatus(const WCHAR* text, int mode) override;
    int ToolMouseMove(UINT flags, int x, int y) override;
    int ToolButtonDown(UINT flags, int x, int y) override;
    void SetViewCursor(UINT flags, int x, int y) override;
    void NoEffect(int a, int b) override { (void)a, (void)b; }
    int SetToolActive(int active) override;
    int IsToolActive() override { return toolActive; }
    void SetToolCursorEnabled(int enabled) override { toolCursorEnabled = enabled; }
    int GetPreviewScale() override;
    void SetPreviewScale(int step) override;
    void FitWholePicture() override;
    void RefitIfFitting() override;
    void SetZoomOverride(int on) override { zoomOverride = on; }
    int IsUserZoomed() override;
    void SelectTool(int kind, int ignored, UINT flags) override;
    DrawingToolSettings* GetToolSettings() override { return &toolSettings; }
    void UpdateToolCursor() override;
    CViewTabManager* GetTabManager() override;
    void RestoreHistogram() override;
    void HideHistogram() override;
    void SetHistogramMode(int mode) override;
    void AllowHistogram(int allow) override;
    int ToggleHistogram() override;
    int IsHistogramShown() override;
    void SetHistogramPicture(CDIBPtr picture, int channel) override;
    void SetHistogramRange(int a, int b) override;
    void* GetHistogramData() override;
    void RepaintHistogram() override;
    void EditorApply() override;
    int GetCameraDefaults(CameraDefaults* out) override;
    int SavePicture(int silent, const WCHAR* settings, int ignoredFlag, CDIBPtr picture, int passThrough1,
                    int passThrough2, int insertAsCurrent) override;
    void RefreshStatusBarLayout() override;
    void GetPictureSize(int* width, int* height, int developed) override;
    int BuildMetadataText(int pick, std::u16string& text, int expand) override;
    int ReturnsZero57() override { return 0; }
    void SetViewAnimation(int on) override { viewAnimation = on; }
    void SetRenderSetting3(int value) override;
    void EditorRefresh() override;
    void ScheduleRender() override;
    int ResetSelection(int test) override;
    void SetRenderSetting2(int value) override;
    void SetRenderSetting0(int value) override;
    void SetRenderSetting1(int value) override;
    int ReturnsZero66() override { return 0; }
    int ReturnsZero67() override { return 0; }
    void ShowNextPicture() override;
    void ShowPreviousPicture() override;
    int GoToPosition(int index) override;
    int ShowPicture(int index) override;
    void EditorFullScreenPreview() override;
    void SwitchToDevelop() override;
    void DeliverDevelopSource(CDIBPtr picture) override;
    // 4-7: the filter pages' zoom keys (in, out, fit, actual size) as the frame's commands.
    void EditorNotify(int a, int b) override;
    int GetCurrentEntryNeedsSidecar(int* value) override;
    int IsForeground() override;
    void SetBusy(int on, int fadeArgument) override;

    // ---- IDrawingToolHostApp ----
    CEditMgr* GetEditEngine() override;
    void NothingWithFour(int a, int b, int c, int d) override { (void)a, (void)b, (void)c, (void)d; }
    void ApplyPanelResult(CDIBPtr picture, CDIBPtr mask, const WCHAR* description) override;
    void ApplySelectionMask(CSelectionMask* selection, const WCHAR* label) override;
    void Nothing6() override {}
    void Nothing7() override {}
    IDrawingToolMessageSink* GetMessageSink() override { return nullptr; }
    COLORREF GetFirstToolColour() override { return RGB(255, 0, 0); }
    COLORREF GetSecondToolColour() override { return RGB(0, 255, 0); }
    void Nothing11() override {}
    void Nothing12() override {}
    int Zero13() override { return 0; }
    HWND GetFrameWindow() override;

    // ---- IViewHost (the pane's and its views' calls; GetTabManager,
    // ToggleHistogram, RepaintHistogram and IsUserZoomed are the ones above) ----
    BOOL IsSpacePanMode() override { return spacePan; }
    void SetSpacePanMode(BOOL on) override { spacePan = on; }
    int OnViewMouseDown(UINT flags, int x, int y) override;
    int OnViewMouseUp(UINT flags, int x, int y) override;
    void OnViewMouseMove(UINT flags, int x, int y) override;
    BOOL OnViewSetCursor(UINT flags, int x, int y) override;
    int DrawingToolTakesMouse() override;
    void OnTabChanging(int oldTab, int newTab) override { (void)oldTab, (void)newTab; }
    void OnTabShown(int kind) override;
    void EnterEditMode(const WCHAR* label, BOOL keepsStrokeHistory) override;
    void SelectCompareTab() override;
    void SelectViewTab() override;
    void SetHistogramImage(CDIBPtr picture, int kind) override { SetHistogramPicture(picture, kind); }
    void SetUserZoomed(BOOL on) override;
    void RefitAfterResize() override;
    void ShowSelectionOutline(BOOL on) override;
    void SetUseSelection(BOOL on) override { useSelection = on != FALSE; }
    void InvertSelection() override;
    void OpenSelections() override {}
    void ShowFullScreenPreview() override { EditorFullScreenPreview(); }
    void SetBlendMode(int mode) override { blendMode = mode; }
    void SetOpacity(int percent) override { opacity = percent; }
    void SetFeatherRadius(int radius) override { feather = radius; }
    void ShowNextImage() override { ShowNextPicture(); }
    void ShowPreviousImage() override { ShowPreviousPicture(); }
    // The pane's tab where the engine's work shows: the preview tab while
    // the pane holds one, else the main tab.
    void SelectWorkTab();

    // Edit mode ended: the pane's view-mode title back, its pictures let go.
    void LeaveHistogramMode();
    // The histogram pane's titles: the main view's (10944 developing, 10945
    // editing), the engine's preview (987), the others (10946).
    static constexpr UINT kTextDevelopedHistogram = 10944, kTextMainHistogram = 10945, kTextPreviewHistogram = 987,
                          kTextOtherHistogram = 10946, kTextViewHistogram = 21971;

    // ---- the frame's fade (nested: the first begin covers, the last end uncovers) ----
    void BeginFade(bool noCaption);
    void EndFade();

    // ---- what the tests read ----
    int GetShownProgress() const { return shownProgress; }
    bool IsProgressWindowOpen() const { return progressWindow != nullptr; }
    int GetBusyCount() const { return busyCount; }
    bool HasFader() const { return fader != nullptr; }
    int GetFadeCount() const { return fadeCount; }
    int GetToolKind() const { return toolKind; }
    CDrawingTool* GetDrawingTool() const { return drawingTool.get(); }
    bool IsOutlineShown() const { return outline; }
    bool IsStripHiddenForTool() const { return stripHiddenForTool; }
    bool IsPreviewBarShown() const { return previewShown; }
    void SetPreviewBarEnabled(bool on) { previewEnabled = on; }
    int GetPreviewStep() const { return previewStep; }
    bool IsPreviewFit() const { return previewFit; }
    bool IsPreviewActualSize() const { return previewActualSize; }
    bool IsFilterPageOpen() const { return filterPageOpen; }
    // A tool put a new selection on the main view: the engine applies
    // through it, and the one it replaced goes to the engine (the selections
    // page keeps it as the one to go back to; else it is freed).
    void TakeReplacedSelection(CSelectionMask* replaced);
    bool HasSelectionMask() const { return !selectionMask.IsNull(); }
    CDIBPtr GetSelectionMask() const { return selectionMask; }
    // The cursor the edit view was last given (a resource id, IDC_ARROW's
    // number, or 0 hidden for the brush outline).
    UINT GetViewCursorId() const { return viewCursorId; }
    int GetToolHit() const { return toolHit; }
    int GetHistogramMode() const { return histogramMode; }
    // The levels range the pane's statistics cover (SetHistogramRange).
    int GetHistogramRangeLow() const { return histogramLow; }
    int GetHistogramRangeHigh() const { return histogramHigh; }
    int GetShownViewKind() const { return shownKind; }
    bool IsUsingSelection() const { return useSelection; }
    int GetBlendMode() const { return blendMode; }
    int GetOpacity() const { return opacity; }
    int GetFeatherRadius() const { return feather; }
    // The zoom the outline test takes instead of the main view's.
    void SetZoomRatioForTests(int numerator, int denominator)
    {
        zoomNumerator = numerator;
        zoomDenominator = denominator;
        zoomGivenForTests = true;
    }

private:
    CViewerFrame& frame;
    // Progress.
    int useWindow = 0;
    std::unique_ptr<CProgressWindow> progressWindow;
    int shownProgress = 0;
    bool progressShownWithPanel = false;
    // Busy and fade.
    int busyCount = 0;
    int fadeCount = 0;
    std::unique_ptr<CWindowFader2> fader;
    // Tools.
    int toolKind = -1;
    BOOL spacePan = FALSE;
    DrawingToolSettings toolSettings;
    std::unique_ptr<CDrawingTool> drawingTool;
    int toolActive = 0, toolCursorEnabled = 0, normalMode = 0;
    int toolHit = 0;
    UINT viewCursorId = 0;
    void SetEditViewCursor(CEditDIBView& view, UINT flags, int x, int y);
    void ShowViewCursor(UINT id);
    bool outline = false, stripHiddenForTool = false;
    int zoomNumerator = 1, zoomDenominator = 1;
    bool zoomGivenForTests = false;
    int zoomOverride = 0;
    // The preview bar.
    bool previewEnabled = true, previewShown = false, previewFit = true, previewActualSize = false;
    int previewStep = kActualSizeStep;
    // The panels.
    bool filterPageOpen = false;
    int histogramAllowed = 0, histogramWasShown = 0, histogramMode = 1;
    int histogramLow = 0, histogramHigh = 255;
    // The last picture of each kind of view (compare, main, preview): the
    // pane counts the one of the kind on show.
    CDIBPtr histogramPictures[3];
    // The pane's selection options and the kind of view it shows.
    int shownKind = -1;
    bool useSelection = true;
    int blendMode = 0, opacity = 100, feather = 0;
    int viewAnimation = 0;
    CDIBPtr selectionMask;
};
} // namespace viewer
