// What the edit and develop engine, its panels and the drawing tools call on
// the viewer that hosts them: IHostAppCB (79 operations) and
// IDrawingToolHostApp (15), in the order of their slots. Only the viewer
// frame implements them (CViewerFrame's host, src/ViewerHost.cpp).
//
// The numbers in the comments are the slots, from 0.
//
// User-interface thread only; a decoding thread reports its progress by
// sending the frame message 0x4BD, which becomes ReportProgress.
#pragma once

#include "Common/imaging/DIB.h"
#include "Products/Lumio/edit/engine/DrawingToolSettings.h"
#include "Platform/win32/Types.h"

#include <string>

struct CameraDefaults;
class CEditMgr;
class CHistogramData;
class CSelectionMask;
class IDrawingToolMessageSink;
class CViewTabManager;

class IHostAppCB
{
public:
    virtual ~IHostAppCB() = default;

    // ---- progress (0-2) ----
    // 0: false stops the caller's work (a cancel in the progress window).
    virtual int ReportProgress(int done, int total) = 0;
    // 1: into the status bar's pane 7, or (useWindow) a progress window.
    virtual void BeginProgress(int useWindow, const WCHAR* fileName) = 0;
    // 2
    virtual void EndProgress(int resize) = 0;

    // ---- panels and the edit history (3-15) ----
    // 3: a panel's result (picture, mask) pushed on the view's history.
    virtual void OnPanelApplied(CDIBPtr result, CDIBPtr mask, const WCHAR* description, int keepPanel) = 0;
    // 4
    virtual void OnPanelCancelled() = 0;
    // 5: the engine finished develop mode.
    virtual void OnDoneDevelopMode(CDIBPtr result, CDIBPtr source, int reserved, int leave, CDIBPtr proxy,
                                   int cancelled) = 0;
    // 6: always 1.
    virtual int AlwaysOne() = 0;
    // 7: as 4, also dismissing on-picture message 282.
    virtual void OnPanelClosed() = 0;
    // 8
    virtual void Undo() = 0;
    // 9: the frame's redo (2312).
    virtual void Redo() = 0;
    // 10-13: the view history's depth, whether a redo exists, the texts of
    // the undo and of the redo step.
    virtual int GetViewUndoCount() = 0;
    virtual int CanViewRedo() = 0;
    virtual std::u16string GetViewUndoDescription() = 0;
    virtual std::u16string GetViewRedoDescription() = 0;
    // 14
    virtual void UndoToLevel(int level, int dropRedo) = 0;

    // ---- develop services (15, 16) ----
    virtual int OpenRawProcessingOptions(const WCHAR* settings) = 0;
    virtual int HasCurrentEntry() = 0;

    // ---- the preview bar, tool status and tabs (17-23) ----
    virtual void ShowPreviewBar(int show) = 0;
    virtual void BeginToolStatus(const WCHAR* text, int mode) = 0;
    virtual void SyncEditView() = 0;
    virtual void SelectToolTab() = 0;
    virtual void SelectEditTab() = 0;
    // 22: a request of an edit panel (kind 1-12); other kinds answer kind - 1.
    virtual int HandlePanelRequest(int kind, const void* data) = 0;
    virtual void SetToolStatus(const WCHAR* text, int mode) = 0;

    // ---- the drawing tool over the edit view (24-39) ----
    virtual int ToolMouseMove(UINT flags, int x, int y) = 0;
    virtual int ToolButtonDown(UINT flags, int x, int y) = 0;
    virtual void SetViewCursor(UINT flags, int x, int y) = 0;
    // 27: no effect.
    virtual void NoEffect(int a, int b) = 0;
    virtual int SetToolActive(int active) = 0;
    virtual int IsToolActive() = 0;
    virtual void SetToolCursorEnabled(int enabled) = 0;
    virtual int GetPreviewScale() = 0;
    virtual void SetPreviewScale(int step) = 0;
    virtual void FitWholePicture() = 0;
    virtual void RefitIfFitting() = 0;
    virtual void SetZoomOverride(int on) = 0;
    virtual int IsUserZoomed() = 0;
    // 37: deletes the drawing tool and makes the one of the kind (0 none, 2
    // rectangle or, flags bit 0, ellipse selection, 3 freehand, 13 magic
    // wand, 19 clone, 24 repair).
    virtual void SelectTool(int kind, int ignored, UINT flags) = 0;
    // 38: the drawing tools' settings record, which the panels fill.
    virtual DrawingToolSettings* GetToolSettings() = 0;
    // 39: the view takes the settings' brush width for its brush cursor.
    virtual void UpdateToolCursor() = 0;

    // ---- the central pane and the edit-mode histogram (40-50) ----
    virtual CViewTabManager* GetTabManager() = 0;
    virtual void RestoreHistogram() = 0;
    virtual void HideHistogram() = 0;
    virtual void SetHistogramMode(int mode) = 0;
    virtual void AllowHistogram(int allow) = 0;
    virtual int ToggleHistogram() = 0;
    virtual int IsHistogramShown() = 0;
    virtual void SetHistogramPicture(CDIBPtr picture, int channel) = 0;
    virtual void SetHistogramRange(int a, int b) = 0;
    virtual void* GetHistogramData() = 0;
    virtual void RepaintHistogram() = 0;

    // ---- the engine, the camera and saving (51-57) ----
    virtual void EditorApply() = 0;
    virtual int GetCameraDefaults(CameraDefaults* out) = 0;
    virtual int SavePicture(int silent, const WCHAR* settings, int ignoredFlag, CDIBPtr picture, int passThrough1,
                            int passThrough2, int insertAsCurrent) = 0;
    virtual void RefreshStatusBarLayout() = 0;
    virtual void GetPictureSize(int* width, int* height, int developed) = 0;
    virtual int BuildMetadataText(int pick, std::u16string& text, int expand) = 0;
    // 57: 0.
    virtual int ReturnsZero57() = 0;

    // ---- the engine's render settings and views (58-67) ----
    virtual void SetViewAnimation(int on) = 0;
    virtual void SetRenderSetting3(int value) = 0;
    virtual void EditorRefresh() = 0;
    virtual void ScheduleRender() = 0;
    virtual int ResetSelection(int test) = 0;
    virtual void SetRenderSetting2(int value) = 0;
    virtual void SetRenderSetting0(int value) = 0;
    virtual void SetRenderSetting1(int value) = 0;
    // 66 and 67: 0.
    virtual int ReturnsZero66() = 0;
    virtual int ReturnsZero67() = 0;

    // ---- moving through the list (68-71) ----
    virtual void ShowNextPicture() = 0;
    virtual void ShowPreviousPicture() = 0;
    virtual int GoToPosition(int index) = 0;
    virtual int ShowPicture(int index) = 0;

    // ---- the rest (72-78) ----
    virtual void EditorFullScreenPreview() = 0;
    // 73, 74: the develop-mode entry steps: from edit mode into develop
    // mode, and a decoded picture handed over as the full source.
    virtual void SwitchToDevelop() = 0;
    virtual void DeliverDevelopSource(CDIBPtr picture) = 0;
    virtual void EditorNotify(int a, int b) = 0;
    virtual int GetCurrentEntryNeedsSidecar(int* value) = 0;
    virtual int IsForeground() = 0;
    virtual void SetBusy(int on, int fadeArgument) = 0;
};
inline constexpr int kHostAppOperationCount = 79;

class IDrawingToolHostApp
{
public:
    virtual ~IDrawingToolHostApp() = default;
    // 0
    virtual CEditMgr* GetEditEngine() = 0;
    // 1
    virtual CViewTabManager* GetTabManager() = 0;
    // 2: nothing.
    virtual void NothingWithFour(int a, int b, int c, int d) = 0;
    // 3: to IHostAppCB::OnPanelApplied with keepPanel 1.
    virtual void ApplyPanelResult(CDIBPtr picture, CDIBPtr mask, const WCHAR* description) = 0;
    // 4: the selection (owned by the host from then on) becomes the edit
    // view's, the engine is told and the edit tab selected; the label is not used.
    virtual void ApplySelectionMask(CSelectionMask* selection, const WCHAR* label) = 0;
    // 5: the drawing tools' settings.
    virtual DrawingToolSettings* GetToolSettings() = 0;
    // 6, 7: nothing; 8: where the tools' hints go instead of the engine (the viewer: none).
    virtual void Nothing6() = 0;
    virtual void Nothing7() = 0;
    virtual IDrawingToolMessageSink* GetMessageSink() = 0;
    // 9, 10: the tools' two colours (red and green).
    virtual COLORREF GetFirstToolColour() = 0;
    virtual COLORREF GetSecondToolColour() = 0;
    // 11, 12: nothing; 13: 0.
    virtual void Nothing11() = 0;
    virtual void Nothing12() = 0;
    virtual int Zero13() = 0;
    // 14
    virtual HWND GetFrameWindow() = 0;
};
inline constexpr int kDrawingToolHostOperationCount = 15;
