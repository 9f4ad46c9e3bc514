// CEditMgr: the edit engine behind the viewer's edit and develop modes, one
// per viewer frame. It holds the picture being edited and its selection
// mask, opens one filter group at a time by name, renders the open group on
// a scaled preview 10 ms after the last change and then at high quality,
// applies the group through the selection mask (feather, blend mode,
// opacity) and hands the result to the viewer as an undo step, routes undo
// and redo between the painting groups' own stroke history and the viewer's,
// and defers commands that must not run during a render.
//
//     CEditMgr engine;
//     engine.Init({.pane = &pane, .host = &viewerHost, .viewHost = &viewerHost});
//     engine.SetSource(picture, CDIBPtr());
//     engine.ShowFilterGroup(u"EXPOSURE", -1, 0, FALSE);   // renders on its timers
//     engine.RequestApply();                               // applied on timer 2
//
// Every delayed action is a window timer (ids below) on the engine's timer
// window: re-arming an armed id restarts it, so bursts coalesce. Renders pump
// messages, so the viewer's commands and the timers re-enter the engine
// during a render; the render-state members tell them what is going on.
// The engine writes no file: the viewer saves.
//
// User-interface thread only.
#pragma once

#include "Common/foundation/Timing.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/Levels.h"
#include "Products/Lumio/edit/engine/EditUndoHistory.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/engine/PanelHost.h"
#include "Products/Lumio/edit/engine/RenderKey.h"
#include "Products/Lumio/edit/engine/ScaledImageCache.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/LayerStack.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEditDIBView;
class CFilterCatalog;
class CLayerView;
class CViewTabManager;
class CWnd;
class IHostAppCB;
class IViewHost;
class IDevelopPage;
class CDevelopParams;

// The engine's timers and their periods (ms).
enum EditTimer : UINT
{
    kTimerRender = 1,          // a render pass sequence
    kTimerApply = 2,           // apply the open group
    kTimerClose = 4,           // close a group whose visit ended during a render
    kTimerBlend = 5,           // only the blend changed: blend the kept output again
    kTimerShowNext = 6,
    kTimerShowPrevious = 7,
    kTimerShowImageAt = 8,
    kTimerSaveDeveloped = 9,
    kTimerSendDevelopSettings = 10,
    kTimerOpenImage = 12,
    kTimerNotify4 = 13,        // 13-16: notifications 4-7
    kTimerNotify7 = 16,
    kTimerGeometry = 17,       // the develop geometry job finished
    kTimerDeferredCommand = 18,
    kTimerOutline = 19,        // the selection outline shown again
    kTimerNotify8 = 20,
    kTimerOpenSelections = 21,
    kTimerNotify10 = 22,       // 22-24: notifications 10-12
    kTimerNotify12 = 24,
    kTimerOpenGroup = 25,      // a group a page asked for (the effects browser's choice)
};
inline constexpr UINT kRenderTimerPeriodMs = 10, kDeferredPeriodMs = 25, kDevelopDeferredPeriodMs = 50,
                      kOutlineAfterRefreshMs = 100, kOutlineAfterPassMs = 300, kCloseDelayMs = 100;
// A basic pass is not interrupted during its first 150 ms; then the queue is
// pumped at most every 5 ms.
inline constexpr int kProgressGraceMs = 150, kPumpIntervalMs = 5;

// The geometry worker's end, posted to the engine's timer window.
inline constexpr UINT kGeometryEndedMessage = WM_APP + 0x117;

// What a transparent picture is edited over, as the viewer shows it.
inline constexpr COLORREF kTransparentMatte = 0x000000;

// SetSourceImage's flags.
enum SourceFlag : UINT
{
    kSourceProxy = 0x2,
    kSourceReduced = 0x8,
    kSourceMaskOnly = 0x10,
    kSourceKeepMask = 0x20,
    kSourceRaw = 0x40,
    kSourceKeepAlpha = 0x80, // a 24-bit picture made from the source keeps its alpha (same size only)
};

// The group names, in the order CreateFilterGroup compares them.
inline constexpr const char16_t* kFilterGroupNames[] = {
    u"COLOR",   u"SELECTIONS",   u"EXPOSURE",   u"SHARPNESS",     u"NOISE",         u"EFFECTS",  u"ROTATE",
    u"RESIZE",  u"BORDERS",      u"REDEYE",     u"CROP",          u"BUBBLETEXT",    u"WATERMARK", u"DISTORT",
    u"NATURE",  u"PAINTING",     u"EDGES",      u"ARTISTIC",      u"USER_DEFINED",  u"EFFECTS_COLOR",
    u"LIGHT",   u"HEALING_BRUSH", u"DISTORTCORRECT", u"DEVELOP",  u"LCE",
};
inline constexpr int kFilterGroupCount = 25;
// The drawing tool the "HEALING_BRUSH" group opens with (the repair brush).
inline constexpr int kHealingBrushTool = 24;
// "Not implemented yet!", shown for a name no group answers to.
inline constexpr const char16_t* kTextNoSuchGroup = u"Not implemented yet!";

// What a group dialog is made from.
struct FilterGroupArguments
{
    int pixelFormat = 0;
    int page = -1;
    int imageType = 0;
    IFilterCB* engine = nullptr;
};
using FilterGroupMaker = std::function<IFilterBase*(const FilterGroupArguments&)>;
// How the develop geometry of a picture is rendered into its two tab
// pictures (RenderDevelopTabs, or a test's); it stops, FALSE, when the
// progress callback answers 0.
using GeometryRenderer = std::function<BOOL(const CDevelopParams& params, const CDIBPtr& source, CDIBPtr* processed,
                                            CDIBPtr* unprocessed, IP_ProgressCallback progress, void* context)>;
// Where the engine's on-image messages go (the message window of the panels
// registers itself): a text over `parent` for `seconds` (0: until the next
// one), or (empty text) the shown one dismissed.
using EngineMessageSink = std::function<void(HWND parent, const std::u16string& text, double seconds)>;
class CFullScreenPreview;
// How the full-screen preview runs (its modal loop, or a test's).
using FullScreenPresenter = std::function<void(CFullScreenPreview& preview, const CDIBPtr& picture)>;

class CEditMgr : public IFilterCB
{
public:
    struct Options
    {
        CViewTabManager* pane = nullptr; // the viewer's central pane; its preview view is the edit view
        IHostAppCB* host = nullptr;      // the viewer
        IViewHost* viewHost = nullptr;   // the viewer, as the views' host
        CEditDIBView* view = nullptr;    // the edit view when there is no pane (tests, batch dialogs)
        CLayerView* barView = nullptr;   // the before/after bar's after view, when there is one
        bool combinedLayout = false;
    };
    // SetSourceImage's record.
    struct SourceRecord
    {
        CDIBPtr image;
        CDIBPtr mask;
        int maskFollowsGeometry = 0;
        BOOL keepView = FALSE;
        BOOL skipBar = FALSE;
        UINT flags = 0;
    };
    // A panel group the viewer asked for (kept for the viewer's tests and status).
    struct PanelRequest
    {
        std::u16string group;
        int page = -1;
        int effects = 0;
        int immediate = 0;
    };
    static constexpr int kRequestDevelopable = 4, kRequestAlwaysGenerate = 8;
    // The thumbnail's longer side.
    static constexpr int kThumbnailSide = 250;

    CEditMgr();
    ~CEditMgr() override;
    CEditMgr(const CEditMgr&) = delete;
    CEditMgr& operator=(const CEditMgr&) = delete;

    // ---- lifecycle ----
    // Binds the pane (or view), the host and the views; the views call the
    // engine from then on. False without a window to show the picture in.
    bool Init(const Options& options);
    bool IsInitialized() const { return view != nullptr; }
    // Ends the panel visit and lets the source and the views go: 1.
    int Close(bool keepMode);
    void SetSourceImage(const SourceRecord& record);
    // The viewer's hand-over: the picture becomes the source and the pane's
    // main image, fitted.
    void SetSource(CDIBPtr picture, CDIBPtr mask);
    CDIBPtr GetSource() const { return sourceImage; }
    // The source's transparency (8-bit grey), empty for an opaque picture. A
    // 32-bit picture handed over is edited as it shows, over black; its
    // alpha and its colour samples as stored follow the groups that move
    // pixels, and on apply they are joined again into the 32-bit result.
    CDIBPtr GetSourceAlpha() const { return sourceAlpha; }
    CDIBPtr GetSelectionMask() const { return selectionMask; }
    BOOL ClearSource();
    void Refresh();
    void ReleaseFilterState();
    HWND GetViewWindow() const;
    void ShowView(bool show);
    void Fit();
    // The window the engine's timers run on.
    HWND GetTimerWindow();
    void SetImageType(int type) { imageType = type; }

    // The edit panel beside the picture (its frame hosts the open group, its
    // edit-mode page lists the groups); not owned, null detaches.
    void SetPanelHost(IEditPanelHost* panel);
    IEditPanelHost* GetPanelHost() const { return panelHost; }
    IFilterFrame* GetFilterFrame() const { return panelHost ? panelHost->GetFilterFrame() : nullptr; }

    // ---- groups (CreateFilterGroup's table) ----
    // Makes `name`'s group dialog from now on (the panels register theirs);
    // a name outside the table is refused.
    static bool SetGroupMaker(const WCHAR* name, FilterGroupMaker maker);
    static int GroupIndexInTable(const WCHAR* name);
    // Whether a group dialog is registered for `name`.
    static bool HasGroupMaker(const WCHAR* name);
    IFilterBase* CreateFilterGroup(const WCHAR* name, int page);
    BOOL GroupHasEffect(const WCHAR* name, int effect);
    IFilterBase* GetActiveFilter() const { return activeFilter; }
    const FilterInfo& GetFilterInfo() const { return filterInfo; }
    // The viewer's panel commands.
    void OpenPanelGroup(const WCHAR* group, int page, int effects, int immediate);
    const std::vector<PanelRequest>& GetPanelRequests() const { return requests; }
    void SetDisplayFlags(int first, int second);
    int GetDisplayFlag(int index) const { return displayFlags[index & 1]; }
    bool IsBusy() const { return rendering != FALSE; }

    // ---- panel visits ----
    void ShowFilterGroup(const WCHAR* name, int page, int pageFlag, BOOL hideFrame) override;
    void ApplyFilter(BOOL stayOpen);
    // Combines a full-size result with the source through the selection; FALSE
    // (and `result` untouched) when a needed feather blur failed or was cancelled.
    BOOL ApplyMaskToResult(CDIBPtr& result);
    // The alpha and stored colour brought to the group's `result`; both
    // emptied (the result opaque) when they cannot follow it.
    void TransparencyAfter(IFilterBase* filter, const CDIBPtr& result, const RECT& whole,
                           const RenderOptions& options);
    // The source as the host keeps it: joined with its alpha when it has one.
    CDIBPtr SourceWithAlpha() const;
    void CancelFilter(BOOL cancelPanel);
    void CancelDevelop();
    BOOL LeaveFilter();
    void CloseFilterAndRestoreViews(BOOL showOutline);
    void CloseFilter();
    BOOL ClearViews();
    void DoneDevelopMode(BOOL confirm, int value);
    int CloseWithoutResult();
    void RequestApply();

    // ---- undo ----
    void OnUndo();
    void OnRedo();
    void Undo();
    void Redo();
    int CanUndo();
    int CanRedo();
    std::u16string GetUndoText();
    std::u16string GetRedoText();
    // The rectangle of `image` about to change (painting and selection groups only).
    void PushStrokeUndo(const CDIBPtr& image, const RECT& rect);
    CDIBPtr GetLastResult() const { return lastResult; }
    const EditUndoHistory& GetUndoHistory() const { return undoHistory; }
    void InvertSelection();
    void SetCloseReason(int reason) { closeReason = reason; }
    // The frame's undo and redo buttons (and the panel) brought up to date.
    void UpdateUndoButtons() { TellPanelUndoChanged(); }
    // A hint of the open painting group, on the viewer's tool status line.
    void SetGroupStatusText(const WCHAR* text);
    const std::u16string& GetGroupStatusText() const { return groupStatusText; }

    // ---- rendering ----
    BOOL RefreshPreview(BOOL resetCancel) override;
    BOOL RequestRenderPass(BOOL main, BOOL bar, BOOL clearViews, BOOL resetCancel);
    void FilterImage(UINT timerId);
    BOOL RenderPreview(CLayerView* target, BOOL clipToView, BOOL finalQuality, UINT options);
    BOOL OnRenderProgress(int done, int total);
    void PumpMessages();
    void SetBlendMode(int mode) { maskSettings.current.blendMode = mode; }
    void SetOpacity(int percent) { maskSettings.current.opacity = percent; }
    const MaskSettings& GetMaskSettings() const { return maskSettings; }
    const DraftLevelStats& GetDraftStats() const { return draftStats; }
    const RenderKey& GetMainRenderKey() const { return mainRenderKey; }
    // The host's four render-settings words (its SetRenderSetting0-3): the
    // word stored, then the open group rendered again, the main view too
    // when `mainView`; word 3 at 0 first drops the kept result.
    void SetRenderSetting(int index, int value, BOOL mainView);
    int GetRenderSetting(int index) const { return index >= 0 && index < 4 ? renderSettings[index] : 0; }
    BOOL IsCancelRequested() const { return cancelRequested; }
    void SetPreviewDisabled(BOOL on) { previewDisabled = on; }

    // ---- image services ----
    void GetThumbnail(CDIBPtr* out);
    BOOL ResizeSelectionToImage(const CDIBPtr& image);
    CEditDIBView* GetEditView() const { return view; }
    // The before/after bar's after view; null without the bar.
    CLayerView* GetBarView() const { return barView; }
    // The view the tools, their layers and the grid are put on: the pane's
    // main view (the one shown in edit mode), else the edit view.
    CEditDIBView* GetToolView() const;
    // The view a preview pass is shown in: the edit view, or the pane's main
    // view while a group's tool sits on it and it is the view shown (the
    // render then appears under the tool the user works with).
    CLayerView* GetPreviewTarget() const;

    // ---- timer requests (IFilterCB and the viewer) ----
    void RequestShowNext() override { ArmDeferred(kTimerShowNext, kDeferredPeriodMs, true); }
    // Opens the group at its tab once the caller's handler has returned (the
    // open group, which may be the caller's, is closed first).
    void RequestOpenGroup(const std::u16string& section, int tab)
    {
        requestedGroup = GroupState{section, tab, 1};
        ArmDeferred(kTimerOpenGroup, kDeferredPeriodMs, true);
    }
    void RequestShowPrevious() override { ArmDeferred(kTimerShowPrevious, kDeferredPeriodMs, true); }
    void RequestShowImageAt(int index) override
    {
        pendingImageIndex = index;
        ArmDeferred(kTimerShowImageAt, kDeferredPeriodMs, true);
    }
    void RequestSaveDeveloped() override { ArmDeferred(kTimerSaveDeveloped, kDevelopDeferredPeriodMs, true); }
    void RequestSendDevelopSettings() override
    {
        ArmDeferred(kTimerSendDevelopSettings, kDevelopDeferredPeriodMs, true);
    }
    void RequestOpenImage(int argument) override
    {
        pendingOpenArg = argument;
        ArmDeferred(kTimerOpenImage, kDeferredPeriodMs, true);
    }
    void RequestNotify4() override { ArmDeferred(kTimerNotify4, kDeferredPeriodMs, false); }
    void RequestNotify5() override { ArmDeferred(kTimerNotify4 + 1, kDeferredPeriodMs, false); }
    void RequestNotify6() override { ArmDeferred(kTimerNotify4 + 2, kDeferredPeriodMs, false); }
    void RequestNotify7() override { ArmDeferred(kTimerNotify7, kDeferredPeriodMs, false); }
    int ArmTimer18()
    {
        ArmDeferred(kTimerDeferredCommand, kDeferredPeriodMs, true);
        return 1;
    }
    void RequestNotify8() { ArmDeferred(kTimerNotify8, kDeferredPeriodMs, false); }
    void RequestOpenSelections() { ArmDeferred(kTimerOpenSelections, kDeferredPeriodMs, false); }
    void RequestNotify10() { ArmDeferred(kTimerNotify10, kDeferredPeriodMs, false); }
    void RequestNotify11() { ArmDeferred(kTimerNotify10 + 1, kDeferredPeriodMs, false); }
    void RequestNotify12() { ArmDeferred(kTimerNotify12, kDeferredPeriodMs, false); }
    void OpenSelections();

    // ---- develop mode: the viewer's feed and the geometry worker ----
    // Develop mode's page (until the DEVELOP group hands it over: a test's).
    void SetDevelopPage(IDevelopPage* page) { developPage = page; }
    // The display's colour management handed to develop mode's page (for
    // its views); nothing without the page.
    void SetDevelopViewProfile(int on, HCOLORSPACE cs, const WCHAR* monitorProfile, const WCHAR* targetProfile,
                               int intent, BOOL applyNow);
    void DevelopModePrepareForNewImage(bool raw, const WCHAR* settings, int width, int height);
    void DevelopModeSetSourceDIB(CDIBPtr picture, BOOL reduced = FALSE);
    bool HasDevelopSource() const { return !sourceImage.IsNull(); }
    const std::u16string& GetDevelopSettingsText() const { return developSettingsXml; }
    void SetDevelopSettingsText(const std::u16string& text) { developSettingsXml = text; }
    bool DevelopSettingsChanged() const { return developSettingsXml != startSettings; }
    CDIBPtr GetDevelopedImage(int limit, int secondLimit, int* outputFlag, int requestFlags);
    // The developed picture (without its output profile; the source when
    // there is none) on the clipboard as a device-independent bitmap; FALSE
    // when there is no picture or the clipboard could not be set.
    BOOL CopyDevelopedImage();
    // The developed picture (at full size, in its output profile) handed to
    // the viewer to save with the page's settings; FALSE when it could not
    // be made (the user is told) or the viewer saved nothing. Only while
    // develop mode's page is open.
    BOOL SaveDevelopedImage();
    // The develop page's settings handed to the viewer's batch developing
    // (its RAW-processing options, which develop files with them); only
    // while develop mode's page is open. Timer 10 runs it.
    void SendDevelopSettingsToHost();
    // The page's Store: the viewer stores the develop settings with the
    // picture now (the handler it set); nothing outside develop mode.
    using DevelopStoreHandler = std::function<void()>;
    void SetDevelopStoreHandler(DevelopStoreHandler handler) { storeHandler = std::move(handler); }
    void StoreDevelopSettings();
    // The viewer saves under a name the user gives, asking where: in develop
    // mode the developed picture as SaveDevelopedImage makes it (the file
    // itself left alone unless chosen), otherwise the edited picture.
    BOOL SaveImageAs();
    // The developed picture (or the open group's result, or what the view
    // shows) alone over the whole monitor of the view, drawn in the develop
    // page's colour space or the view's colour management; the preview
    // renders nothing meanwhile. FALSE when there is no picture.
    BOOL ShowFullScreenPreview() override;
    static void SetMessageSink(EngineMessageSink sink);
    static void SetFullScreenPresenter(FullScreenPresenter presenter);
    void FinishDevelopMode(bool leave, bool save);
    void EndDevelopSession();
    bool IsDevelopSession() const { return developing; }
    BOOL DevelopModeApplyGeometry();
    // The page's geometry applied again to what the views show (its
    // settings taken first): on the Geometry tab the picture without its
    // geometry, on the other tabs the picture with it.
    BOOL ApplyDevelopGeometry() override;
    void SetTransformedSourceImage(const CDIBPtr& processed, const CDIBPtr& unprocessed, BOOL keepView);
    void StartGeometryJob(const CDIBPtr& source, BOOL fullSize);
    void StopGeometryJob();
    void WaitForGeometryJob();
    BOOL TakeGeometryResult();
    bool IsGeometryJobRunning() const { return geometryJob != nullptr; }
    void SetGeometryRenderer(GeometryRenderer renderer);
    CDIBPtr GetDevelopSourceBeforeTransform() const { return developSourceBeforeTransform; }
    int IsReducedResult() const { return reducedResult; }
    // The geometry of the settings on `source` into the processed (after)
    // and unprocessed (before) pictures; FALSE when it failed or was stopped.
    static BOOL RenderDevelopTabs(const CDevelopParams& params, const CDIBPtr& source, CDIBPtr* processed,
                                  CDIBPtr* unprocessed, IP_ProgressCallback progress, void* context);
    // The worker's progress callback: go on while the job's cancel word is 0.
    static int GeometryContinue(void* cancelWord, int done, int total);
    // Applies a one-step effect (a group made by the caller) to the picture
    // through the selection at once, as an undo step of the viewer.
    bool ApplyOneStep(std::unique_ptr<IFilterBase> group);

    // ---- IFilterCB ----
    BOOL SuspendPreview(BOOL suspend) override;
    BOOL IsAvailable(int) override { return TRUE; }
    void IgnoreNotice(int, int) override {}
    void GetWorkingImage(CDIBPtr* out, BOOL convert16) override;
    void GetDisplaySource(CDIBPtr* out) override;
    void GetSourceImage(CDIBPtr* out) override { *out = sourceImage; }
    void CreateTool(const GUID& kind, const ToolInfoRecord* info) override;
    CEditViewTool* GetTool() override;
    void DestroyTool() override;
    void CreateFilterGrid() override;
    CFilterGrid* GetFilterGrid() override;
    void DestroyFilterGrid() override;
    void ApplyFilterInfo(FilterInfo info, BOOL reload) override;
    void NotifyGroupClosing() override;
    void ClearView() override;
    void SetAcceleratorId(int id) override { acceleratorId = id; }
    int GetAcceleratorId() override { return acceleratorId; }
    int GetHostValue() override { return hostValue; }
    int GetMode() override { return mode; }
    IP_Histogram* GetHistogram(CDIBPtr image) override;
    void SetSelectionOwner(CWnd* owner) override { selectionOwner = owner; }
    CWnd* GetSelectionOwner() override { return selectionOwner; }
    void SetInitialAction(int action, int keep) override
    {
        initialAction = action;
        initialActionKeep = keep;
    }
    IHostAppCB* GetHost() override { return host; }
    CFilterCatalog* GetGroupCatalog() override { return groupCatalog.get(); }
    int GetStoredWordB() override { return storedWordB; }
    void ShowViewTab(BOOL on) override;
    void SetRenderOption(int option) override { renderOption = option; }
    void ClearGeometryResult() override;
    BOOL IsGeometryIdle() override { return !reducedResult; }
    double GetDisplayScale() override;
    void ClearSelectionMask() override { selectionMask = CDIBPtr(); }
    void SetUseSelection(BOOL on) override;
    void SetFeatherRadius(int radius) override { maskSettings.current.featherRadius = radius; }
    void RunHostDeferredCommand() override;
    BOOL IsRendering() override { return rendering; }
    BOOL IsInFilterImage() override { return inFilterImage; }
    BOOL IsRerenderPending() override { return rerenderPending; }
    void FreeSelection(CSelectionMask* selection) override;
    void GetPreviewSize(SIZE* out) override;
    void GetSourceSize(SIZE* out) override { *out = SIZE{sourceWidth, sourceHeight}; }
    void GetDevelopedSize(SIZE* out) override { *out = SIZE{developedWidth, developedHeight}; }
    int GetHostUndoCount() override;
    void GetCaption(std::u16string& out) override { out = caption; }
    BOOL IsSelectionsGroup() override;

    // ---- what the views ask (through GetViewsLink, their IEditEngine) ----
    IEditEngine* GetViewsLink() { return &viewsLink; }
    IViewHost* GetViewHost() { return viewHost; }
    void RequestRenderIfNotMainView(BOOL mainView, BOOL barView);
    BOOL IsPreviewDisabled() const { return previewDisabled; }
    BOOL IsDevelopGroupOpen();
    BOOL IsEffectsBrowser();
    BOOL HasSelectionInfoFlag();
    CDIBPtr GetWorkingImage(BOOL convert16);
    void DropLayerStack();
    void BuildLayerStack();
    bool IsPreviewSuspended() const { return suspendRender != FALSE; }

private:
    // The develop save: over the file, or under the name the save dialog asks.
    BOOL SaveDeveloped(bool askName);
    // The views' IEditEngine: each call goes to the engine.
    class CViewsLink : public IEditEngine
    {
    public:
        explicit CViewsLink(CEditMgr& owner) : engine(owner) {}
        IViewHost* GetHost() override { return engine.viewHost; }
        void RequestRender(BOOL mainView, BOOL checkCache, BOOL now, BOOL force) override
        {
            engine.RequestRenderPass(mainView, checkCache, now, force);
        }
        void RequestRenderIfNotMainView(BOOL mainView, BOOL barView) override
        {
            engine.RequestRenderIfNotMainView(mainView, barView);
        }
        BOOL IsPreviewDisabled() override { return engine.previewDisabled; }
        BOOL IsDevelopGroupOpen() override { return engine.IsDevelopGroupOpen(); }
        BOOL IsEffectsBrowser() override { return engine.IsEffectsBrowser(); }
        void RefreshPreview(BOOL now) override { engine.RefreshPreview(now); }
        void SuspendPreview(BOOL on) override { engine.SuspendPreview(on); }
        BOOL HasSelectionInfoFlag() override { return engine.HasSelectionInfoFlag(); }
        CDIBPtr GetWorkingImage(BOOL convert16) override { return engine.GetWorkingImage(convert16); }
        void DropLayerStack() override { engine.DropLayerStack(); }
        void BuildLayerStack() override { engine.BuildLayerStack(); }
        void ApplyFilter(BOOL stayOpen) override { engine.ApplyFilter(stayOpen); }

    private:
        CEditMgr& engine;
    };
    friend class CEngineTimerWindow;
    struct GeometryJob;
    static unsigned ApplyGeometryThread(void* job);
    void OnGeometryEnded();
    void ArmTimer(UINT id, UINT periodMs);
    void KillTimer(UINT id);
    void ArmDeferred(UINT id, UINT periodMs, bool alwaysAbort);
    void RunPassSequence();
    void RunDeferred(UINT id);
    std::u16string ParameterString(BOOL mainView);
    bool VisibleRect(CLayerView* target, RECT* rect) const;
    void CheckFeatherCache(CLayerView* target);
    BOOL BuildFeatheredMask(const CDIBPtr& mask, double zoom);
    void CreateAndDisplayFilter(const WCHAR* name, int page, int pageFlag, BOOL hideFrame);
    void CommitEditResult(const std::u16string& description);
    CLayerView* MainViewOfPane() const;
    void ShowOutline(BOOL on);
    bool IsGroupKind(int kind) const { return activeFilter && activeFilter->GetGroupKind() == kind; }
    static int ProgressThunk(void* engine, int done, int total);
    // The open group run on the whole source at the apply's quality and
    // combined through the selection (no progress window); empty on failure.
    CDIBPtr RenderGroupOnSource();
    // The panel's side of a visit: the group into the frame, the frame's
    // buttons from the current flags, back to the edit-mode page.
    void AttachToFrame(IFilterBase* dialog);
    void ApplyFrameFlags();
    void DetachFromFrame();
    void TellPanelUndoChanged();

    // Members in the order of the design (those the views and tests read are above).
    MaskSettings maskSettings;
    int hostValue = 0;
    CEditDIBView* view = nullptr;
    CLayerView* barView = nullptr;
    CViewTabManager* pane = nullptr;
    IFilterBase* activeFilter = nullptr;
    std::unique_ptr<IFilterBase> activeFilterOwned;
    std::unique_ptr<IFilterBase> cachedDevelopFilter;
    FilterInfo filterInfo;
    IHostAppCB* host = nullptr;
    IViewHost* viewHost = nullptr;
    BOOL previewBarDirty = TRUE, mainViewDirty = TRUE;
    std::unique_ptr<CCachedScaledImageFactory> scaledImageFactory;
    CDIBPtr sourceImage, workingCopy, selectionMask, thumbnail;
    CDIBPtr sourceAlpha, sourceStraight; // a transparent source's alpha and stored colour samples
    CDIBPtr developSourceBeforeTransform, geometryCompanion;
    BOOL cancelRequested = FALSE, rendering = FALSE, inFilterImage = FALSE, hqPass = FALSE, suspendRender = FALSE,
         pumping = FALSE, rerenderPending = FALSE;
    UINT timerPeriod = kRenderTimerPeriodMs;
    DeltaTimer stopwatch;
    int lastPumpMs = 0;
    BOOL reportProgress = TRUE;
    BOOL previewDisabled = FALSE;
    int initialAction = 0, initialActionKeep = 1;
    int frameButtonShow[4] = {1, 1, 1, 1};
    int previewBarShown = 0;
    int pixelFormat = 0;
    int maskFollowsGeometry = 0;
    RenderKey mainRenderKey, barRenderKey;
    DevelopStoreHandler storeHandler;
    CViewLayerStack layers;
    int acceleratorId = 0;
    int mode = 0;
    std::u16string caption;
    std::u16string groupStatusText;
    IP_Histogram sourceHistogram, histogramA, histogramB;
    int histogramToggle = 0;
    CWnd* selectionOwner = nullptr;
    std::unique_ptr<CFilterCatalog> groupCatalog;
    int imageType = 0;
    int storedWordB = 1;
    int renderOption = 0;
    BOOL abortRender = FALSE;
    int closeReason = 0;
    EditUndoHistory undoHistory;
    int hostUndoDepth = 0;
    CDIBPtr lastResult;
    BOOL reopenEffects = FALSE;
    BOOL renderEnabled = TRUE;
    DraftLevelStats draftStats;
    int demosaicPass = 0;
    std::u16string developSettingsXml, startSettings;
    int isRaw = 0, rawSource = 0, proxyShown = 0, imageValueC = 0, reducedResult = 0;
    int sourceWidth = 0, sourceHeight = 0, developedWidth = 0, developedHeight = 0;
    CDIBPtr cachedLevelOneOutput;
    std::unique_ptr<FeatherCache> featherCache;
    int pendingImageIndex = 0, pendingOpenArg = 0;
    GroupState pendingGroup{u"", -1, 0};
    GroupState requestedGroup{u"", -1, 0};
    std::unique_ptr<CEditViewTool> tool;
    // A preview was shown in the pane's main view (cleared with the tool).
    bool previewOnMainView = false;
    std::unique_ptr<CFilterGrid> grid;
    std::unique_ptr<GeometryJob> geometryJob;
    GeometryRenderer geometryRenderer;
    IDevelopPage* developPage = nullptr;
    int memoryWarned = 0, memoryMessageShown = 0;
    int proofAllowed = 1;
    int applyingSettings = 0;
    HWND timerWindow = nullptr;
    std::vector<PanelRequest> requests;
    int displayFlags[2] = {0, 1};
    bool developing = false;
    IEditPanelHost* panelHost = nullptr;
    CViewsLink viewsLink{*this};
    int renderSettings[4] = {0, 0, 0, 0};
};
