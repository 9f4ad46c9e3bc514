// The batch filter tool: one of edit mode's filter groups (the exposure
// group, filter name "EXPOSURE") set up once, or picture by picture, on a
// before/after preview and run over the chosen pictures, written as the
// shared output settings say.
//
//     CDirRefTable changed, added, removed;
//     CBatchFilter tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.Run(productKey, picturesFolder, &chosen, u"EXPOSURE");
//
// The wizard: the filter page (the group, the before and after views, the
// same-for-all and skip boxes, the options dialog), the progress page and
// the finish page. Settings are values under HKCU and the settings key, six
// of them named after the filter ("EXPOSUREBatchFilterFileOutput"), the
// catalog and metadata ones not.
//
// Threads: the previews' pictures are decoded on quittable worker threads
// of the filter page; a worker posts its picture to the page, which takes
// it on the window thread (the newest job's only) and renders the small
// preview there, where the group's pages live. Everything else runs on the
// window thread.
#pragma once

#include "Common/ui/ThreadStore.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/BatchToolOutput.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CEditDIBView;
class CEditViewTool;
class CFilterDialog;
class Image;

class CBatchFilter : public CBatchOperation
{
public:
    // The filter the commands start the tool with.
    static constexpr const char16_t* kExposure = u"EXPOSURE";

    CBatchFilter(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                 LPCWSTR helpFile);
    ~CBatchFilter() override;

    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder, CDirRefTable* files,
                const std::u16string& filterName);
    // The filter name first (SetFilterName), then the settings.
    void SetFilterName(const std::u16string& name);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                      CDirRefTable* files);
    void SaveSettings();
    CFilterDialog* GetFilterPage() const { return m_filterPage; }
    // Whether the wizard shows its watermark: the work area of the default
    // monitor is at least 617 pixels high at the screen's DPI.
    static bool ShowsWatermark();
    // One picture filtered and written; 1 when it was written.
    int ProcessFile(int index, CBatchProgressPage* page);
    // A page's picture (of `pageBits` bits a pixel in its file) filtered
    // with picture `index`'s parameters (empty, with its line for a depth
    // the filter does not take, on failure).
    CDIBPtr FilterPicture(const CDIBPtr& picture, int pageBits, int index, const std::u16string& source,
                          CBatchProgressPage* page);

    // Per picture: its parameters once it was shown, and its skip box.
    struct PictureParameters
    {
        std::u16string xml;
        bool hasXml = false;
        int skip = 0;
    };
    std::vector<PictureParameters> m_parameters;
    std::u16string m_sharedXml;
    std::u16string m_filterName;
    std::u16string m_settingsKey;
    int m_saveSettings = 1;
    int m_severalFiles = 0;
    int m_sameForAll = 0;
    bool m_watermarkShown = true;
    CDIBPtr m_source;            // the picture the page shows (window thread)
    IFilterBase* m_group = nullptr; // the filter page's group, while the page lives
    CBatchToolOutput m_output;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;

private:
    friend class CFilterDialog;
    CFilterDialog* m_filterPage = nullptr;
    std::u16string m_names[6];
};

// The filter page (template 4596): the hosted group, the before and after
// views, the labels of the picture, same-for-all, skip, options.
class CFilterDialog : public CPropertyPage, public IFilterCB
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CFilterDialog(CBatchFilter* operation);
    ~CFilterDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL PreTranslateMessage(MSG* message) override;

    int CurrentIndex() const { return m_current; }
    int LoadedIndex() const { return m_loaded; }
    CEditDIBView* BeforeView() const { return m_before.get(); }
    CEditDIBView* AfterView() const { return m_after.get(); }
    // Preview jobs started, and the pictures they handed in that the page
    // dropped (asked to quit, or older than the newest).
    int JobsStarted() const { return m_jobsStarted; }
    int ResultsDropped() const { return m_dropped; }
    int RendersDone() const { return m_renders; }
    // The picture the views show is that of file `index` (its decode done).
    bool Shows(int index) const { return m_loaded == index; }
    // Set while the page loads parameters into the group and once it is
    // left for the progress page: the group's changes are not renders.
    static std::atomic<bool>& IgnoreChanges();

    // ---- IFilterCB ----
    BOOL RefreshPreview(BOOL resetCancel) override;
    BOOL IsAvailable(int feature) override { return (void)feature, TRUE; }
    void IgnoreNotice(int, int) override {}
    void GetWorkingImage(CDIBPtr* out, BOOL convert16) override;
    void GetSourceImage(CDIBPtr* out) override;
    void CreateTool(const GUID& kind, const ToolInfoRecord* info) override;
    CEditViewTool* GetTool() override;
    void DestroyTool() override;
    void ApplyFilterInfo(FilterInfo info, BOOL reload) override { (void)info, (void)reload; }
    IP_Histogram* GetHistogram(CDIBPtr) override { return nullptr; }
    void SetSelectionOwner(CWnd* owner) override { m_selectionOwner = owner; }
    CWnd* GetSelectionOwner() override { return m_selectionOwner; }

    // The page is left for processing: the group ends its editing.
    void ClosePage();

protected:
    void ShowPicture(int index);
    void UpdateButtons();
    void StoreControls();
    void StoreParameters(bool withSkip);
    void StartRender(bool refreshBefore);
    void RenderAfter();
    void OnSameForAll();
    void OnOptions();
    void OnHelp();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnPreviewReady(WPARAM job, LPARAM picture);
    struct Job;
    static unsigned RunJob(void* job);

    CBatchFilter* m_operation;
    std::unique_ptr<CEditDIBView> m_before, m_after;
    CWnd* m_groupWindow = nullptr;
    RECT m_panel{};
    SIZE m_previewBox{};
    int m_current = 0;
    int m_loaded = -1;
    int m_renderDelay = 10;
    int m_skipNextChange = 1;
    int m_sourceChanged = 0;
    CThreadStore m_threads;
    std::atomic<int> m_busy{0};
    std::atomic<int> m_newestJob{0};
    int m_jobsStarted = 0;
    int m_dropped = 0;
    int m_renders = 0;
    CDIBPtr m_working;
    std::unique_ptr<IFilterBase> m_group; // the hosted group, the operation's m_group
    std::unique_ptr<CEditViewTool> m_tool;
    CWnd* m_selectionOwner = nullptr;
};

class CFilterProgressDialog : public CBatchProgressPage
{
public:
    explicit CFilterProgressDialog(CBatchFilter* operation);

protected:
    bool BeforeRun() override;
    void ProcessFile(int index) override { m_tool->ProcessFile(index, this); }
    bool CloseWhenDone() const override { return m_tool->m_output.closeWhenDone != 0; }
    CBatchFilter* m_tool;
};
