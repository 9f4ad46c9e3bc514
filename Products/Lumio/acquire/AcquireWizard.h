// The acquire wizard: a Wizard97 sheet that scans pages from a scanner into
// a folder. The source page lists and opens a scanner; the mode page chooses
// one scan or several, separate files or one multi-page file and the output
// format; the file-name page chooses the parent folder, the subfolder, the
// name template and the start number; the organise page opens the scanner's
// own window, lists what came and (several scans) lets the pages be
// reordered, removed and combined; the finish page asks whether to browse
// the pictures. The sheet keeps its own page history for Back, and answers
// where the pictures went and which files were written.
//
// User-interface thread only: the scanner's events arrive as messages
// through the sheet's PreTranslateMessage, and every page is written inside
// that call.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/acquire/AcquireFolderBox.h"
#include "Products/Lumio/acquire/TwainClient.h"

#include <memory>
#include <string>
#include <vector>

class CDataManager;
class COptions;
class CAcquireWizard;
class CTwainSourceWindow;

// The scan pages' shared settings under the product key; loaded when made,
// saved when destroyed.
class CTwainWizardSettings
{
public:
    static constexpr uint32_t kDefaultSingleFormat = 0x0047504A; // "JPG"
    static constexpr uint32_t kDefaultMultiFormat = 0x46464954;  // "TIFF"

    explicit CTwainWizardSettings(const std::u16string& keyPath);
    ~CTwainWizardSettings();
    CTwainWizardSettings(const CTwainWizardSettings&) = delete;
    CTwainWizardSettings& operator=(const CTwainWizardSettings&) = delete;
    void Load();
    void Save() const;
    const std::u16string& GetKeyPath() const { return keyPath; }

    int showFirstPage = 1;
    int browseToFiles = 1;
    int multiScan = 0;
    int multiPage = 0;
    uint32_t singleFormat = kDefaultSingleFormat;
    uint32_t multiFormat = kDefaultMultiFormat;
    std::u16string scannerName;
    int sequence = 1;
    std::u16string fileName;

private:
    std::u16string keyPath;
};

// The stem the encoder-parameters store keeps the scan formats' options under.
inline constexpr char16_t kTwainEncodeParamsName[] = u"TwainEncodeParams";

// A subfolder name of the form yyyy-MM-dd (never remembered).
bool IsDateLikeFolderName(const std::u16string& name);

// The device list of the opened scanner: its item count is the client's
// pending transfers; it is a TWAIN list.
class CAcquireFLControllerTwain
{
public:
    explicit CAcquireFLControllerTwain(CTwainClient* client) : client(client) {}
    int GetItemCount() const { return client ? client->GetPendingCount() : 0; }
    bool IsTwainSource() const { return true; }
    bool IsScanner() const { return false; }

private:
    CTwainClient* client; // the sheet's
};

// A page of the wizard: its sheet, help and page history.
class CAcquireWizardPage : public CPropertyPage
{
public:
    using CPropertyPage::CPropertyPage;
    virtual LRESULT OnIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnWizardBack() override;

protected:
    CAcquireWizard* Sheet() const;
    void OnHelp();
    void Buttons(DWORD flags);
};

class CAcquireSource : public CAcquireWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 117;
    static constexpr UINT kHeaderTitle = 607;
    static constexpr UINT kHeaderSubtitle = 610;
    static constexpr UINT kColumnText = 677;
    static constexpr UINT kOpenFailedText = 679;
    static constexpr UINT kSourceIcon = 2859;
    enum Control : int
    {
        kList = 3132,
        kCameraSettings = 3349,
    };
    explicit CAcquireSource(int startValue);
    ~CAcquireSource() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    CAcquireFLControllerTwain* GetTwainList() const { return twainList.get(); }
    int GetOpenedSource() const { return openedSource; }

private:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnCameraSettings();
    void UpdateButtons();
    int SelectedIndex() const;
    HWND list = nullptr;
    HIMAGELIST images = nullptr;
    std::unique_ptr<CAcquireFLControllerTwain> twainList;
    int startValue;
    int openedSource = -1;
    bool empty = true;
};

class CTwainModePage : public CAcquireWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 202;
    static constexpr UINT kHeaderTitle = 883;
    static constexpr UINT kHeaderSubtitle = 884;
    enum Control : int
    {
        kMultiScan = 3465,
        kMultiPageFile = 3678,
        kSeparateFiles = 3561,
        kFormat = 3437,
        kFormatOptions = 3679,
    };
    // The description flags of a format.
    static constexpr uint32_t kFormatHasOptions = 1;
    static constexpr uint32_t kFormatMultiPage = 2;

    CTwainModePage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    struct Format
    {
        uint32_t flags = 0;
        uint32_t code = 0;
        std::u16string text; // "short name (name)"
    };
    const std::vector<Format>& ListedFormats() const { return listed; }

private:
    bool MultiPageCase() const;
    void FillFormats();
    void StoreSelected();
    void OnFormatChanged();
    void OnModeClicked();
    void OnFormatOptions();
    std::vector<Format> allFormats, multiPageFormats, listed;
};

class CTwainFilenamePage : public CAcquireWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 203;
    static constexpr UINT kHeaderTitle = 885;
    static constexpr UINT kHeaderSubtitle = 886;
    static constexpr UINT kNotWritableText = 63;
    static constexpr UINT kBrowseTitle = 618;
    static constexpr int kMaxRememberedNames = 15;
    static constexpr int kMaxStartNumber = 999;
    enum Control : int
    {
        kParentFolder = 3403,
        kBrowse = 3093,
        kSubfolder = 3402,
        kTemplateEdit = 3099,
        kDefaultTemplate = 3004,
        kEditTemplate = 3135,
        kStartNumber = 3694,
        kStartSpin = 3693,
    };
    CTwainFilenamePage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnDestroy();

    const std::u16string& GetDestination() const { return destination; }
    CAcquireFolderBox& Folders() { return folders; }
    std::u16string DefaultTemplate() const;

private:
    void OnBrowse();
    void OnDefaultTemplate();
    void OnEditTemplate();
    std::u16string destination;
    CAcquireFolderBox folders;
};

// The scanned pages as the organise page lists them, in display order.
class CTwainFileList
{
public:
    static constexpr int kListId = 100;
    static constexpr UINT kNumberedCaption = 47; // "Page %d"

    CTwainFileList(HWND parent, const RECT& area);
    ~CTwainFileList();
    void AddEntries(const CDirRefTable& entries);
    void GetEntries(CDirRefTable& out) const;
    void RemoveSelected();
    void MoveSelectedTo(int position);
    void MoveSelectedUp();
    void MoveSelectedDown();
    void SetNumberedCaptions(bool on);
    int GetCount() const { return static_cast<int>(entries.size()); }
    std::vector<int> Selected() const;
    void Select(const std::vector<int>& indexes, int focus);
    std::u16string CaptionAt(int index) const;
    HWND GetSafeHwnd() const { return window; }
    void RemoveAll();

private:
    void Refresh();
    HWND window = nullptr;
    std::vector<DirEntryRefCountPtr> entries;
    bool numbered = false;
};

class CTwainOrganizePage : public CAcquireWizardPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 205;
    static constexpr UINT kHeaderTitle = 887;
    static constexpr UINT kHeaderSubtitle = 888;
    static constexpr char16_t kPageTemplate[] = u"Scan ###";
    enum Control : int
    {
        kMoveUp = 3114,
        kMoveDown = 3101,
        kRemove = 3674,
        kScanAgain = 3676,
        kListPlace = 3577,
    };
    static constexpr UINT kThumbnailReady = 0x8003;

    CTwainOrganizePage();
    ~CTwainOrganizePage() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnIdle(WPARAM wParam, LPARAM lParam) override;
    void OnSourceClosed();

    CTwainFileList* GetPageList() const { return pages.get(); }
    const CDirRefTable& GetAcquiredEntries() const { return acquired; }
    const std::u16string& GetTemporaryFolder() const { return temporaryFolder; }
    bool MultiPageMode() const;

private:
    void OnScanAgain();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void UpdateNext();
    void Combine();
    void KeepPages(const CDirRefTable& entries);
    const std::u16string& TemporaryFolder();
    std::unique_ptr<CTwainFileList> pages;
    int counter = 1;
    std::u16string temporaryFolder;
    CDirRefTable acquired;
};

class CAcquireFinish : public CAcquireWizardPage
{
public:
    static constexpr UINT kTemplate = 121;
    enum Control : int
    {
        kTitle = 3118,
        kBrowse = 3126,
    };
    CAcquireFinish() : CAcquireWizardPage(kTemplate) { m_psp.dwFlags |= PSP_HIDEHEADER; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

private:
    CFont titleFont;
};

struct CAcquireWizardOptions
{
    CWnd* parent = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr; // the browser's options store
    int startValue = 1;
    std::u16string keyPath;     // the product key; empty: Lumio's
    TwainEntryPoint entry = nullptr; // null: the platform's scanners
    // Whether the scanner's own window is shown (a source without it scans
    // at once and asks to be closed after its batch).
    bool sourceWindow = true;
    // The name-conflict question; null: the dialog (166).
    AcquireDuplicateQuestion askDuplicate;
};

class CAcquireWizard : public CPropertySheet, public CTwainCallback
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kCaption = 608;
    static constexpr UINT kWatermarkBitmap = 21682;
    static constexpr UINT kHeaderBitmap = 502;
    static constexpr DWORD kHelpContext = 13200;
    static constexpr DWORD kDialogHelpContext = 13260;
    static constexpr int kHistorySize = 8;

    explicit CAcquireWizard(const CAcquireWizardOptions& options);
    ~CAcquireWizard() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSourceClosed(int transferred) override;

    std::u16string GetDestinationFolder() const;
    const CDirRefTable& GetAcquiredEntries() const { return organise.GetAcquiredEntries(); }
    void ShowFinishPage();

    // The page history: every Next pushes its page's template, Back pops.
    void PushPage(UINT templateId);
    UINT PopPage();
    int GetHistoryDepth() const { return historyTop + 1; }

    CTwainClient& Client() { return client; }
    CTwainWizardSettings& Settings() { return settings; }
    const CAcquireWizardOptions& Options() const { return options; }

    CAcquireSource source;
    CAcquireFinish finish;
    CTwainModePage mode;
    CTwainFilenamePage filename;
    CTwainOrganizePage organise;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CAcquireWizardOptions options;
    std::unique_ptr<CTwainSourceWindow> sourceWindow;
    CTwainClient client;
    CTwainWizardSettings settings;
    int historyTop = -1;
    UINT history[kHistorySize] = {};
};

// Texts of the wizard.
enum AcquireWizardText : UINT
{
    IDS_ACQUIRE_WIZARD = 608,
    IDS_ACQUIRE_CHOOSE_FOLDER = 618,
    IDS_ACQUIRE_FOLDER_NOT_WRITABLE = 63, // "%s"
};
