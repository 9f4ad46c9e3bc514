// The batch wizard's first page (CBatchProcessMainPage, template 10007): the
// list of the thirteen operations between the source-picture and the
// final-result rows (a check box per operation: whether it takes part), the
// page of the chosen operation in the operation area, the stored profiles
// (load, save, save as, delete), the reset of every operation, the live
// preview of the chosen file before and after the current operation, and on
// its second tab the file list. Next copies the listed files into the
// wizard's entry table.
//
// The preview: the chosen file is decoded once (at most 2048 x 2048) into
// the source picture; a worker thread named "RenderThread" renders the
// activated operations through the engine's batch filters: those before the
// current one into the input picture (rendered again only when they change),
// the current one into the result picture, or in final-result mode the rest
// of the chain after the geometric steps. At most one render thread runs; a
// newer request cancels the running render through its progress callback
// and a timer (1001, every 10 ms) starts the next one for the newest state.
// Each render works on a copy of the profile taken when its thread is made;
// it reads nothing else the page writes. Its pictures come back to the page
// (a posted message): the page owns them and changes the views, which live
// on the user-interface thread. A render longer than 750 ms (timer 1002)
// shows the progress window at the wizard's bottom-left.
//
// Threads: everything here runs on the user-interface thread except the
// render routine, which touches only its job, the stop and pending flags,
// the thread count, the two semaphores and the result mailbox (under its
// lock). Cancel and Next wait for a running render to end; the destructor
// raises the stop flags and waits for the thread's end before anything goes.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/foundation/Semaphore.h"
#include "Common/imaging/DIB.h"
#include "Common/items/DirRefTable.h"
#include "Common/ui/DlgLayout.h"
#include "Common/ui/XListCtrl.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CBatchContext;
class CBatchProcessFileListDlg;
class CBatchProcessPopupProgress;
class CBatchProfile;
class CBatchViewTabManager;
class CEditViewTool;
class CLayerManager;
class CTabFilterPageEx;
class IBrowser;
class IP_Histogram;

// The operation page of a type, made by the maker installed for it (null:
// none installed, or a type outside 0 to 12).
std::unique_ptr<CTabFilterPageEx> CreateBatchOperationPage(int type);
// Who makes an operation's page. The program installs the pages at start
// (InstallBatchOperationPages, Products/Lumio/batch/pages); a null maker
// removes a type's page. User-interface thread.
using BatchOperationPageMaker = std::unique_ptr<CTabFilterPageEx> (*)();
void SetBatchOperationPageMaker(int type, BatchOperationPageMaker maker);

// The settings object of an operation type in a profile (the type order of
// the operation list and the filter table), null outside 0 to 12.
CBatchPlusOperation* BatchOperationSettings(CBatchProfile* profile, int type);

// The size a decoded picture W x H takes in a view's client area w x h: W x H
// when it fits; otherwise, with x = (w / h) / (W / H), (w / x + 0.5, h) for
// x > 1, (w, h x + 0.5) for x < 1, the area for x = 1.
SIZE BatchPreviewFittedSize(int w, int h, int W, int H);

// The preview's first picture of a file: decoded to at most 2048 x 2048 in
// 24 bits (with the develop settings of a raw file), the decoder's full
// size, and the copy fitted into an area (BatchPreviewFittedSize); empty
// pictures when the file cannot be decoded or the progress callback
// cancelled. Any thread.
struct BatchPreviewPicture
{
    CDIBPtr decoded, fitted;
    int fullWidth = 0, fullHeight = 0;
};
BatchPreviewPicture LoadBatchPreviewPicture(const WCHAR* path, const WCHAR* developSettings, SIZE area,
                                            IP_ProgressCallback progress, void* context);

class CBatchProcessMainPage : public CPropertyPage,
                              public IFilterCB,
                              public Observer,
                              public IBatchProcessLayering,
                              public IBatchProcessHostCB,
                              public IBatchProcessingCB
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 10007;
    // Controls of the template.
    enum Control : int
    {
        kOperationList = 10589,
        kProfileCombo = 10430,
        kDeleteProfile = 10404,
        kProfileMenu = 10403,
        kTabs = 10730,
        kStaticA = 10748,
        kStaticB = 10749,
        kOperationCaption = 10580,
        kPageArea = 10581,
        kPreviewArea = 10582,
        kPreviewFrame = 12023,
        kReset = 3730,
    };
    // Pixels left free between an operation page and the tab's bottom edge.
    static constexpr int kRoomMargin = 2;
    // Texts, icons, menus and dialogs of the resource module.
    enum Resource : UINT
    {
        kTextOperationsTab = 10959,
        kTextFilesTab = 10960,
        kTextSourceRow = 12006,
        kTextFinalRow = 12007,
        kTextNoFiles = 12009,
        kTextAskDelete = 12010,
        kTextDeleteFailed = 12011,
        kTextSaveFailed = 12012,
        kTextNameTaken = 12014,
        kTextWaitForPreview = 3541,
        kTextProfileKey = 21253,
        kIconDelete = 2031,
        kIconMenu = 10420,
        kProfileMenuResource = 10706,
        kCommandSave = 10665,
        kCommandSaveAs = 10666,
        kHelpTopic = 1500,
    };
    // Timers of the page.
    enum Timer : UINT_PTR
    {
        kTimerRender = 1001,     // 10 ms: start a render thread when none runs
        kTimerPopup = 1002,      // 750 ms: show the progress window
        kTimerToolRefresh = 1003 // 200 ms: the page's RefreshTool
    };
    static constexpr UINT kRenderPeriodMs = 10;
    static constexpr UINT kPopupDelayMs = 750;
    static constexpr UINT kToolRefreshMs = 200;
    static constexpr int kRowCount = 15;
    static constexpr int kDecodeLimit = 2048;
    static constexpr UINT kPreviewDoneMessage = WM_APP + 0x137; // a render's pictures are in the mailbox
    static constexpr UINT kChannelMixerInputMessage = WM_USER + 55;

    CBatchProcessMainPage(IBrowser* host, CBatchContext* context, CDirRefTable* entries);
    ~CBatchProcessMainPage() override;

    int IsOperationActivated(int type);
    CBatchPlusOperation* GetOperationSettings(int type) override;
    void SetOperationActivated(int type, int activated);
    void ShowOperation(int type);

    // The preview (see the top of this file).
    // Each nonzero argument sets its flag to (argument > 0).
    void RequestPreview(int reload, int input, int current, int final);
    void ShowPicture(const DirEntryRefCountPtr& entry);
    void ClearPreview();
    void StopPreview();
    // Cancel's wait: the progress window says so, and the page waits until
    // the running render ended. Next's too, without the text.
    void WaitForRender(bool showWaitText);
    // The page of a type made so far, or null.
    CTabFilterPageEx* GetPage(int type) const;
    int GetCurrentType() const { return currentType; }
    int GetLastType() const { return lastType; }
    bool IsShowingSource() const { return showSource != 0; }
    bool IsShowingFinal() const { return showFinal != 0; }
    CXListCtrl& GetOperationList() { return operationList; }
    CComboBox& GetProfileCombo() { return profileCombo; }
    CBatchViewTabManager* GetPreviewTabs() const { return previewTabs.get(); }
    CBatchProcessFileListDlg* GetFileList() const { return fileList.get(); }
    CBatchProcessPopupProgress* GetPopupProgress() const { return popupProgress.get(); }
    CDIBPtr GetSourcePicture() const { return sourcePicture; }
    CDIBPtr GetInputPicture() const { return inputPicture; }
    CDIBPtr GetResultPicture() const { return resultPicture; }
    CDIBPtr GetFinalPicture() const { return finalPicture; }
    int GetFullWidth() const { return fullWidth; }
    int GetFullHeight() const { return fullHeight; }
    // How many render threads ran to their end, how many were made.
    int GetRendersEnded() const { return rendersEnded.load(); }
    int GetRendersStarted() const { return rendersStarted.load(); }
    bool IsRenderRunning() const { return renderThreadCount.load() > 0; }
    // Set while the Z key holds the preview on its other view.
    int IsZKeyDown() const { return zKeyDown; }
    // No render asked for, none running and no render's pictures waiting to
    // be shown: the views show the newest state.
    bool IsPreviewSettled() const
    {
        return renderPending.load() == 0 && renderThreadCount.load() == 0 && resultsWaiting.load() == 0;
    }

    // The page factory (tests give their own); by default CreateBatchOperationPage.
    std::function<std::unique_ptr<CTabFilterPageEx>(int type)> makePage;
    // The save-as name dialog (tests answer it): OK and the name.
    std::function<bool(CString& name)> askProfileName;

    // IFilterCB, as the batch host answers it.
    BOOL RefreshPreview(BOOL resetCancel) override;
    BOOL IsAvailable(int feature) override { return (void)feature, TRUE; }
    void IgnoreNotice(int a, int b) override { (void)a, (void)b; }
    void GetWorkingImage(CDIBPtr* out, BOOL convert16) override;
    void CreateTool(const GUID& kind, const ToolInfoRecord* info) override;
    CEditViewTool* GetTool() override;
    void DestroyTool() override;
    void ApplyFilterInfo(FilterInfo info, BOOL reload) override { (void)info, (void)reload; }
    IP_Histogram* GetHistogram(CDIBPtr image) override;
    void SetSelectionOwner(CWnd* owner) override { (void)owner; }
    CWnd* GetSelectionOwner() override { return this; }

    // IBatchProcessHostCB.
    void GetStageInputSize(int* width, int* height) override;
    DirEntryRefCountPtr GetChosenEntry() override { return chosenEntry; }
    LockedRefCountPtr<CBrowserOptions> GetBrowserOptions() override;
    // IBatchProcessLayering.
    void BeginToolLayer() override;
    void EndToolLayer() override;
    // IBatchProcessingCB.
    void OnViewChanged() override;
    // Observer: the file list's current item.
    int Update(Observable* from, UpdateType* what) override;

    // The profile commands (the combo, the two buttons, the menu's items).
    void OnProfileChosen();
    void OnDeleteProfile();
    void OnSaveProfile();
    void OnSaveProfileAs();
    void OnResetAll();
    void OnCheckBoxClicked(int row);
    void SelectTab(int tab);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnCheckBoxMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviousFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnNextFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviewDone(WPARAM wParam, LPARAM lParam);
    void OnProfileMenu();
    void OnHelpCommand();

public:
    // One render's work and outcome (the render routine's own).
    struct RenderJob;
    struct RenderResult;

private:
    friend struct RenderJob;
    void CreatePreview();
    void PlaceFileList();
    void FillOperationList();
    void LoadProfileNames();
    void LoadProfileAt(int index);
    void SetRowChecks();
    void SelectRow(int row);
    int SelectedRow();
    int RowOfType(int type) const;
    bool ActivatePage(int type);
    CTabFilterPageEx* MakePage(int type);
    // A page taller than the room below the operation caption gets the
    // room's height and scrolls (the room grows with the sheet).
    void FitPageToRoom(CTabFilterPageEx& page);
    void SetViewControls(bool enabled);
    std::unique_ptr<RenderJob> MakeJob();
    void StartRenderThread();
    static unsigned RenderThreadProc(void* param);
    static int ProgressCallback(void* page, int position, int total);
    void ApplyResult(RenderResult& result);
    void SetViewsPicture(const CDIBPtr& input, const CDIBPtr& result);
    CString ProfileKeyPath();
    void StoreLastRowType();

    // Controls.
    CXListCtrl operationList;
    CComboBox profileCombo;
    CButton deleteProfileButton;
    CButton profileMenuButton;
    CTabCtrl tabs;
    CStatic staticA, staticB, operationCaption, pageAreaStatic;
    CButton resetButton;
    std::map<int, std::unique_ptr<CTabFilterPageEx>> pages;
    int currentType = -1;
    bool makingPage = false; // while MakePage runs: its preview requests are ignored
    int lastType = -2;
    CRect pageArea;
    CBatchContext* context;
    CDlgItemResizer resizer;
    int channelMixerNeedsInput = 0;
    std::unique_ptr<CBatchViewTabManager> previewTabs;
    std::unique_ptr<CLayerManager> layerManager;
    int endingToolLayer = 0;
    int restoreZoom = 0;
    int savedZoomNum = 100, savedZoomDen = 100;
    CDirRefTable* entries;
    std::unique_ptr<CBatchProcessFileListDlg> fileList;
    IBrowser* host;
    std::unique_ptr<CBatchProcessPopupProgress> popupProgress;
    HICON deleteIcon = nullptr, menuIcon = nullptr;
    int initialised = 0;
    int showSource = 0, showFinal = 0;
    int zKeyDown = 0;

    // The preview's state (user-interface thread unless atomic).
    int previewZoomNum = -1, previewZoomDen = -1;
    POINT previewScroll{-1, -1};
    std::atomic<int> previewStopped{0};
    std::atomic<int> renderPending{0};
    std::atomic<int> cancelWaiting{0};
    std::atomic<int> renderThreadCount{0};
    std::atomic<int> popupShown{0};
    std::atomic<HWND> popupBar{nullptr};
    std::atomic<int> rendersEnded{0}, rendersStarted{0};
    std::atomic<int> resultsWaiting{0}; // pictures posted by a render and not yet taken
    int reloadSource = 0, renderInput = 0, renderCurrent = 0, renderFinal = 0;
    int pageRefreshDue = 0;
    CDIBPtr sourcePicture, inputPicture, resultPicture, finalPicture, sizeReference;
    DirEntryRefCountPtr chosenEntry;
    int decodedWidth = 0, decodedHeight = 0, fullWidth = 0, fullHeight = 0;
    std::unique_ptr<IP_Histogram> histogram;
    DWORD renderThread = 0;
    CSemaphore completionSemaphore{0, 1};
    CSemaphore cancelSemaphore{0, 1};
    // The render thread's end and its pictures.
    std::mutex renderLock;
    std::condition_variable renderEnded;
    std::unique_ptr<RenderResult> mailbox;
    int threadsAlive = 0; // under renderLock: made and not yet at their very end
};

// The save-as dialog of the profile menu (template 10707): one name.
class CDialogBatchProcessProfileSaveAs : public CDialog
{
public:
    static constexpr UINT kTemplate = 10707;
    static constexpr int kNameEdit = 3441;
    static constexpr UINT kTextNoName = 10961;
    explicit CDialogBatchProcessProfileSaveAs(CWnd* parent) : CDialog(kTemplate, parent) {}
    CString name;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
