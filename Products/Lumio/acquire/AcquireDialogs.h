// The acquire side's small dialogs: the name-conflict question (166), the
// name-template editor (165), the folder-settings dialog (247) and the card
// rules dialogs (10329 and its delete settings, 190), which edit the
// caller's AcquireSyncRules record in place.
//
// All modal, user-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/acquire/AcquireFolderBox.h"
#include "Products/Lumio/acquire/AcquireSyncRules.h"
#include "Products/Lumio/acquire/TwainClient.h"

#include <functional>
#include <string>

class CDataManager;
class COptions;

// The question asked when a scanned page would land on an existing name.
class CAcquireDuplicateNameDlg : public CDialog
{
public:
    static constexpr UINT IDD = 166;
    static constexpr UINT kReplaceQuestion = 680;
    enum Control : int
    {
        kKeepBoth = 3410, // the first of the radio group: 0 keep both, 1 skip, 2 replace
        kSkip = 3411,
        kReplace = 3412,
        kName = 3413,
    };
    CAcquireDuplicateNameDlg(CWnd* parent, const std::u16string& target);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int answer = kDuplicateKeepBoth;

private:
    std::u16string target;
};

// The question as the scanner client asks it.
int AskAcquireDuplicate(HWND parent, const std::u16string& target);

class CAcquireEditTemplateDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT IDD = 165;
    enum Control : int
    {
        kTemplate = 3409,
        kExample = 3408,
        kExampleLabel = 10564,
        kInsertCounter = 3407,
        kInsertField = 3136,
        kHelp = 3,
    };
    CAcquireEditTemplateDlg(CDataManager* dataManager, COptions* options, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    std::u16string templateText;
    DirEntryRefCountPtr sampleFile;

private:
    void Refresh();
    void OnTemplateChanged();
    void OnInsertCounter();
    void OnInsertField();
    void OnHelp();
    CDataManager* dataManager;
    COptions* options;
};

// The folder-settings dialog of a card's rules.
class CAcquireName : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT IDD = 247;
    static constexpr UINT kBrowseTitle = 618;
    static constexpr UINT kNotWritableText = 622;
    static constexpr UINT kSubfolderByDate = 843;
    static constexpr UINT kNoSubfolder = 844;
    enum Control : int
    {
        kKeepNames = 3400, // radio group: 0 keep the names, 1 rename by template
        kRename = 3401,
        kTemplate = 3099,
        kExample = 3404,
        kSubfolder = 3402,
        kFolder = 3403,
        kRotate = 3427,
        kDeleteAfter = 3436,
        kBrowse = 3093,
        kEditTemplate = 3135,
        kHelpCommand = 3735,
    };
    CAcquireName(COptions* options, CDataManager* dataManager, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy();

    int rename = 0;
    std::u16string templateText;
    int rotate = 0;
    int deleteAfter = 0;
    std::u16string presetFolder; // put first when not empty
    std::u16string folder;       // the chosen folder after OK
    int subfolderChoice = 0;     // the subfolder box's index (-1 when a text was typed)
    std::u16string presetTemplate;
    CAcquireFolderBox& Folders() { return folders; }

private:
    void OnBrowse();
    void OnEditTemplate();
    void OnHelp();
    std::u16string KeyPath() const;
    COptions* options;
    CDataManager* dataManager;
    CAcquireFolderBox folders;
};

// The delete settings of a card's rules.
class CAcquireSyncDeleteSettings : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT IDD = 190;
    enum Control : int
    {
        kKeep = 3559, // choice group: 0 keep, 1 the user chooses, 2 delete all, 3 by the rules
        kUserChooses = 3642,
        kDeleteAll = 3530,
        kByRules = 3567,
        kKeepFree = 3632, // rule group: 0 keep free, 1 room for, 2 older than
        kKeepRoom = 3635,
        kOlderThan = 3637,
        kRoomCount = 3538,
        kAgeCount = 3640,
        kFreePercent = 3641,
        kAgeUnit = 3434,
        kLabelOne = 10339,
        kLabelTwo = 10340,
        kHelpCommand = 3735,
    };
    explicit CAcquireSyncDeleteSettings(CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    AcquireSyncRules* record = nullptr;

private:
    void UpdateStates();
    void OnHelp();
};

// The rules dialog of a card: how pictures are chosen, where they go, what
// happens to them on the card afterwards.
class CACQUIRE_SYNC_SETTINGSDIAG : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT IDD = 10329;
    static constexpr UINT kOptionsPage = 171;
    enum Control : int
    {
        kSelectNone = 3558, // first of the select group: 0 when checked, else 1
        kSelectChoose = 3560,
        kFolderAsk = 3529,
        kFolderPictures = 3566,
        kFolderStored = 3622,
        kDeleteAsk = 3623,
        kDeleteAll = 3624,
        kDeleteByRules = 3626,
        kFolderSettings = 3628,
        kDeleteSettings = 3629,
        kOptions = 3630,
        kOk = 10088,
        kCancel = 10089,
        kHelpCommand = 3735,
    };
    explicit CACQUIRE_SYNC_SETTINGSDIAG(UINT templateId = IDD, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    AcquireSyncRules* record = nullptr;
    COptions* options = nullptr;          // the browser's options store
    CDataManager* dataManager = nullptr;  // the browser's data manager
    std::function<void(int page)> showOptions; // the browser's Options dialog at a page (3630)

private:
    void UpdateStates();
    void OnRadio();
    void OnFolderSettings();
    void OnDeleteSettings();
    void OnOptionsCommand();
    void OnOkCommand();
    void OnCancelCommand();
    void OnHelp();
};
