// The two interfaces between the edit engine and a filter group (the dialog
// of one group of edit mode's panels: "COLOR", "EXPOSURE", ...):
//
// - IFilterBase: what the engine asks of the open group (its description,
//   its render, its result record, its page, ...), in the group dialog's slot
//   order, then the operations only the engine calls. Every operation has a
//   neutral default body, so a group answers only what it needs.
// - IFilterCB: what a group and its pages ask of their host (the engine
//   CEditMgr, or a batch dialog): a render after a change, the working
//   picture, a tool on the edit view, ... Eleven operations have no body;
//   the engine answers them all.
//
// The records they exchange: FilterInfo (what a group reports of itself),
// RenderOptions (handed to every render), FilterRecord (a parameter text
// with its name: the group's result record, whose name is its description),
// GroupState (a group's name and page, to come back to it).
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"
#include "Platform/win32/Guid.h"
#include "Platform/win32/Types.h"

#include <string>

class CEditViewTool;
class CFilterGrid;
class CFilterCatalog;
class CSelectionMask;
class CTabFilterPage;
class CWnd;
class IFilterCB;
class IHostAppCB;
class IP_Histogram;
struct ToolInfoRecord;

// infoFlags of FilterInfo.
enum FilterInfoFlag : UINT
{
    kInfoPreviewBar = 0x1,          // also previews in the before/after bar's after view
    kInfoVisibleOnly = 0x2,         // render only the visible region
    kInfoScaledCopy = 0x4,          // zoomed out, render from a scaled copy
    kInfoFrameControl3 = 0x40,      // the frame's third control is shown
    kInfoFrameOption1 = 0x100,      // copied to the frame's first option word
    kInfoBarProgress = 0x200,       // progress is reported while the bar renders
    kInfoHideModeButton = 0x400,    // the tab bar's mode button is hidden
    kInfoSelectionInfo = 0x800,     // the frame's first control is hidden; renders at once on zoom
    kInfoStatusProgress = 0x1000,   // apply-type progress in the status bar, not a window
    kInfoIgnoresSelection = 0x2000, // the group ignores the selection (tool strip hidden)
    kInfoFrameOption2 = 0x4000,     // copied to the frame's second option word
};

// renderFlags of FilterInfo.
enum FilterRenderFlag : UINT
{
    kRenderClearBar = 0x2,        // (with a request) the bar's after view is cleared; render the visible part
    kRenderScaleToZoom = 0x4,     // below 100 %, render on a copy scaled to the zoom
    kRenderWholeInput = 0x8,      // with 0x2: the group gets the whole input and the visible rectangle
    kRenderNoPreview = 0x10,      // no live preview
    kRenderGeometric = 0x20,      // the group changes geometry: the mask is rendered through it too
    kRenderDeep = 0x40,           // takes 16 bits a sample (no 8-bit working copy)
    kRenderTwoPass = 0x80,        // basic quality, then high quality
    kRenderAdaptive = 0x100,      // the first pass at an adaptive draft resolution
    kRenderDemosaic = 0x200,      // develop: a demosaic pass may follow
    kRenderNeverRecord = 0x400,   // the render parameters are never recorded
};
// The visible-only bit of renderFlags (the same value as kRenderClearBar).
inline constexpr UINT kRenderVisibleOnly = 0x2;

struct FilterInfo
{
    UINT infoFlags = 0;
    UINT renderFlags = 0;
    WCHAR title[256] = {};
};

// The six words every render gets.
struct RenderOptions
{
    int isPreview = 0;
    int renderOption = 0;
    int third = 0, fourth = 0; // 1 and 1 for the histogram's render
    int demosaicPass = 0;
    int quality = 0;           // 0 basic, 1 high, 2 the whole picture applied
};
inline constexpr int kQualityBasic = 0, kQualityHigh = 1, kQualityApply = 2;

// A parameter text and its name (a group's result record: the name is the
// group's description, used as caption, progress text and undo step's name).
struct FilterRecord
{
    std::u16string parameters;
    std::u16string name;
};

// A group's name, page and whether that page is the one now selected.
struct GroupState
{
    std::u16string name;
    int page = 0;
    int flag = 0;
};

// CommitCheck's answer that lets a group be committed or left without asking.
inline constexpr int kCommitFree = 0;
// GetRenderStatus's answers: the develop page produced a picture, produced
// none, and the answer of a group without a develop page.
inline constexpr int kRenderStatusProduced = 1, kRenderStatusNone = 2, kRenderStatusNoPage = 3;

class IFilterBase
{
public:
    virtual ~IFilterBase() = default;

    // ---- the group dialog's slots ----
    // Fills the description (a stock group: flags 6 and 7, its name as title) and keeps the host.
    virtual int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
    {
        host = filterHost;
        info->infoFlags = 6;
        info->renderFlags = 7;
        return 1;
    }
    virtual int CreateFilterWindow(CWnd* parent, CWnd** window, int create) { return (void)parent, (void)window, (void)create, 1; }
    // The picture the render's result is compared with (the engine's source,
    // or the mask for a geometric group's mask render).
    virtual void SetPageImage(CDIBPtr picture) { (void)picture; }
    // Renders `input` (the rectangle of it, at scale numerator / denominator)
    // into `output`; FALSE (and no output) when it failed or the progress
    // callback answered 0.
    virtual BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int scaleNum,
                                     int scaleDen, IP_ProgressCallback progress, void* context,
                                     const RenderOptions& options) = 0;
    virtual void GetFilterName(WCHAR* buffer, int current) { (void)current, buffer[0] = 0; }
    virtual void GetPresetKeyName(WCHAR* buffer) { buffer[0] = 0; }
    virtual void GetName(std::u16string& out) { out = state.name; }
    // The result record back (SetResultRecord) and out (GetResultRecord; with
    // `variant` set, the final one).
    virtual int SetParameters(const FilterRecord* record, int variant) { return (void)record, (void)variant, 1; }
    virtual int GetParameters(FilterRecord* record, int variant) { return (void)record, (void)variant, 1; }
    virtual int GetDefaultPresets(void* list) { return (void)list, 1; }
    virtual void SelectPage(int index) { (void)index; }
    virtual int GetPageCount() { return 1; }
    virtual void KeepOnlyActivePage() {}
    virtual void OnUndoRedo() {}
    virtual BOOL CanApply(int stayOpen) { return (void)stayOpen, TRUE; }
    virtual BOOL LoadPresets(const WCHAR* key) { return (void)key, TRUE; }
    virtual BOOL SavePresets() { return TRUE; }
    virtual BOOL LoadDefaultPresets() { return TRUE; }
    virtual void StoreLastUsedPreset() {}
    virtual void SetHistogramImage(CDIBPtr picture) { (void)picture; }
    virtual void OnSourceImageChanged() {}
    virtual int GetHelpContextId() { return 0; }
    virtual int GetDefaultPreviewZoom() { return 999999; }
    virtual int GetDefaultPreviewBarState() { return 0; }
    virtual void SelectLastUsedPreset() {}
    // TRUE: the group keeps its own stroke history (painting and selection groups).
    virtual BOOL UsesOwnUndo() { return FALSE; }
    virtual void SetOpenOption(int option) { openOption = option; }
    virtual int GetOpenOption() { return openOption; }
    virtual void SetOptionString(std::u16string text) { (void)text; }
    virtual void SetOptionValue(int value) { (void)value; }
    virtual BOOL NeedsHistogram() { return FALSE; }
    virtual BOOL IsApplyPending() { return FALSE; }
    virtual BOOL IsModified() { return TRUE; }
    virtual CTabFilterPage* GetActivePage() { return nullptr; }
    virtual int GetRenderMode() { return kRenderStatusNoPage; }
    virtual void OnHostCommand() {}
    virtual void ShowPopupPreview() {}
    virtual int HandlePopupKey(int key) { return (void)key, 0; }
    virtual void SetDevelopOption(int a, int b) { (void)a, (void)b; }
    // The selections group takes a replaced selection; others leave it.
    virtual void FreeSelectionContext(CSelectionMask* selection) { (void)selection; }
    virtual void GetState(GroupState* out) { *out = state; }
    virtual void HideGroup() {}
    virtual void ShowGroup() {}
    virtual void RedEyeStep() {}
    virtual void SelectionsCommand() {}

    // ---- the operations only the engine calls ----
    virtual void ApplySettings(const FilterRecord* preset, int flag) { (void)preset, (void)flag; }
    virtual int GetParameterString(FilterRecord* out, int mainView) { return (void)out, (void)mainView, 0; }
    virtual void StartInitialAction() {}
    virtual void Reset() {}
    virtual BOOL CheckRecord(const FilterRecord* record) { return (void)record, TRUE; }
    virtual void OnClosing() {}
    virtual void ResetControls() {}
    virtual void SetPixelFormat(int code) { (void)code; }
    virtual void FinishInteraction() {}
    virtual void Reload() {}
    virtual int GetPreferredZoomStep() { return 0; }
    virtual void StartCropTool() {}
    virtual void SetPageFlag(int flag) { (void)flag; }
    virtual BOOL WantsEffectsBrowser() { return FALSE; }
    virtual void SetStatusText(const WCHAR* text) { (void)text; }
    virtual BOOL IsGroupEnabled() { return TRUE; }
    virtual void OnRawHookA() {}
    virtual int CommitCheck() { return kCommitFree; }
    virtual void OnGroupEvent() {}
    virtual void OnRawHookB(int value) { (void)value; }
    virtual void OnHistogramToggled() {}
    virtual void OnBorderHookA() {}
    virtual int QueryBorderHookB(int value) { return (void)value, 0; }
    virtual void CancelChanges() {}
    virtual void OnSelectionToolsHook() {}
    // The group's kind, for the engine's few questions about particular groups.
    virtual int GetGroupKind() { return 0; }

    // The host (set by GetFilterInfo) and the state the engine writes after creating the group.
    IFilterCB* host = nullptr;
    GroupState state;
    int openOption = 0;
};

// GetGroupKind's answers: the group classes the engine tells apart.
enum FilterGroupKind : int
{
    kGroupOther = 0,
    kGroupDevelop = 1,        // CDevelopDlg
    kGroupSelections = 2,     // CSelectionsDlg
    kGroupEffectsBrowser = 3, // CEffectsBrowserDlgParent
    kGroupResize = 4,         // CResizeDlgParent
    kGroupRotate = 5,         // CRotateDlg
    kGroupBubbleText = 6,     // CBubbleTextDlgParent
    kGroupWatermark = 7,      // CWatermarkDlgParent
};

class IFilterCB
{
public:
    virtual ~IFilterCB() = default;

    // A render after a change of the group's parameters.
    virtual BOOL RefreshPreview(BOOL resetCancel) = 0;
    virtual BOOL SuspendPreview(BOOL suspend) { return (void)suspend, FALSE; }
    virtual BOOL IsAvailable(int feature) = 0;
    virtual void IgnoreNotice(int a, int b) = 0;
    virtual void ShowZoomControls(BOOL show) { (void)show; }
    // The picture being edited; with convert16 at 8 bits a sample.
    virtual void GetWorkingImage(CDIBPtr* out, BOOL convert16) = 0;
    virtual void GetDisplaySource(CDIBPtr* out) { (void)out; }
    virtual void GetSourceImage(CDIBPtr* out) { (void)out; }
    virtual void CreateTool(const GUID& kind, const ToolInfoRecord* info) = 0;
    virtual CEditViewTool* GetTool() = 0;
    virtual void DestroyTool() = 0;
    virtual void CreateFilterGrid() {}
    virtual CFilterGrid* GetFilterGrid() { return nullptr; }
    virtual void DestroyFilterGrid() {}
    // The open group reports its description (and with reload takes its record back).
    virtual void ApplyFilterInfo(FilterInfo info, BOOL reload) = 0;
    virtual void NotifyGroupClosing() {}
    virtual void UnusedWithOne(int value) { (void)value; }
    virtual void ClearView() {}
    virtual void SetAcceleratorId(int id) { (void)id; }
    virtual int GetAcceleratorId() { return 0; }
    virtual int GetHostValue() { return 0; }
    virtual int GetMode() { return 0; }
    virtual IP_Histogram* GetHistogram(CDIBPtr image) = 0;
    virtual void SavePreviewBarState() {}
    virtual void RestorePreviewBarState() {}
    virtual void SetSelectionOwner(CWnd* owner) = 0;
    virtual CWnd* GetSelectionOwner() = 0;
    virtual void ShowFilterGroup(const WCHAR* name, int page, int pageFlag, BOOL hideFrame)
    {
        (void)name, (void)page, (void)pageFlag, (void)hideFrame;
    }
    virtual void SetInitialAction(int action, int keep) { (void)action, (void)keep; }
    virtual IHostAppCB* GetHost() { return nullptr; }
    virtual CFilterCatalog* GetGroupCatalog() { return nullptr; }
    virtual int GetStoredWordB() { return 0; }
    virtual void ShowViewTab(BOOL view) { (void)view; }
    virtual int UnusedReturningZero() { return 0; }
    virtual void SetRenderOption(int option) { (void)option; }
    virtual BOOL ApplyDevelopGeometry() { return FALSE; }
    virtual void ClearGeometryResult() {}
    virtual void ForwardHistogramToggled() {}
    virtual int IsRawSource() { return 0; }
    virtual int GetImageValueC() { return 0; }
    virtual int IsRaw() { return 0; }
    virtual int IsProxyShown() { return 0; }
    virtual BOOL IsGeometryIdle() { return TRUE; }
    virtual double GetDisplayScale() { return 1.0; }
    virtual void ClearSelectionMask() {}
    virtual void SetUseSelection(BOOL on) { (void)on; }
    virtual void SetFeatherRadius(int radius) { (void)radius; }
    virtual void RequestShowNext() {}
    virtual void RequestShowPrevious() {}
    virtual void RequestShowImageAt(int index) { (void)index; }
    virtual void RequestSaveDeveloped() {}
    virtual void RequestSendDevelopSettings() {}
    virtual void RequestOpenImage(int argument) { (void)argument; }
    virtual void RequestNotify4() {}
    virtual void RequestNotify5() {}
    virtual void RequestNotify6() {}
    virtual void RequestNotify7() {}
    virtual BOOL ShowFullScreenPreview() { return FALSE; }
    virtual void RunHostDeferredCommand() {}
    virtual BOOL IsRendering() { return FALSE; }
    virtual BOOL IsInFilterImage() { return FALSE; }
    virtual BOOL IsRerenderPending() { return FALSE; }
    virtual void ForwardBorderHookA() {}
    virtual int QueryBorderHookB(int value) { return (void)value, 0; }
    virtual void FreeSelection(CSelectionMask* selection) { (void)selection; }
    virtual void GetPreviewSize(SIZE* out) { *out = SIZE{0, 0}; }
    virtual void GetSourceSize(SIZE* out) { *out = SIZE{0, 0}; }
    virtual void GetDevelopedSize(SIZE* out) { *out = SIZE{0, 0}; }
    virtual int GetHostUndoCount() { return 0; }
    virtual void GoToHostUndoPosition(int position, BOOL refresh) { (void)position, (void)refresh; }
    virtual void NotifyHost9() {}
    virtual void GetCaption(std::u16string& out) { out.clear(); }
    virtual BOOL IsSelectionsGroup() { return FALSE; }
    virtual void ForwardSelectionToolsHook() {}
};
