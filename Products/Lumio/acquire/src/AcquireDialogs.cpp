// The acquire side's small dialogs (see AcquireDialogs.h).

#include "Products/Lumio/acquire/AcquireDialogs.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/PropertySheet.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/AcquireNaming.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <filesystem>

namespace
{
// The one help topic behind every help command here, reached through RulesHelp by the template
// editor, the folder settings, the delete settings and the rules dialog.
constexpr DWORD kRulesHelpTopic = 13260;

// Reads a control's text straight from its window, so the dialogs see what the user has typed
// before any OK. A control that does not exist gives an empty text.
std::u16string RulesControlText(HWND dialog, int id)
{
    HWND control = ::GetDlgItem(dialog, id);
    const int length = ::GetWindowTextLengthW(control);
    // One place more than the reported length, for the terminating zero: "abc" reports 3 and gets
    // 4 places. A negative length counts as 0, leaving room for the zero alone.
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    // The reported length may be larger than the text really copied, so the string is cut at the
    // first zero. Without this the terminator would stay inside the text and spoil comparisons and
    // empty().
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

void RulesHelp(HWND owner) { ::HtmlHelpW(owner, HelpFilePath.c_str(), HH_HELP_CONTEXT, kRulesHelpTopic); }

// The checked button of a group given first to last; its position, or -1.
int RulesCheckedOf(HWND dialog, std::initializer_list<int> group)
{
    // Positions follow the order of the list, not the control ids. With {kKeepBoth, kSkip,
    // kReplace} and kSkip checked, the first id fails, position becomes 1, and 1 is returned.
    int position = 0;
    for (int id : group)
    {
        if (::IsDlgButtonChecked(dialog, id) == BST_CHECKED)
            return position;
        ++position;
    }
    return -1;
}

// Sets the state of the whole group, so the button checked before is cleared as well. A position
// outside the list, such as -1, leaves the group with nothing checked.
void RulesCheckOne(HWND dialog, std::initializer_list<int> group, int position)
{
    int at = 0;
    for (int id : group)
        ::CheckDlgButton(dialog, id, at++ == position ? BST_CHECKED : BST_UNCHECKED);
}
} // namespace

// ---- the name-conflict question ----

CAcquireDuplicateNameDlg::CAcquireDuplicateNameDlg(CWnd* parent, const std::u16string& path)
    : CDialog(IDD, parent), target(path)
{
}

BOOL CAcquireDuplicateNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kName, target.c_str());
    // The order of the three buttons must match AcquireDuplicateAnswer (0 keep both, 1 skip, 2
    // replace), because `answer` is used directly as a position here and taken back from one in
    // OnOK.
    RulesCheckOne(m_hWnd, {kKeepBoth, kSkip, kReplace}, answer);
    return TRUE;
}

void CAcquireDuplicateNameDlg::OnOK()
{
    const int chosen = RulesCheckedOf(m_hWnd, {kKeepBoth, kSkip, kReplace});
    // Replacing needs a second confirmation. Any reply but Yes returns before `answer` is changed
    // and before the base class closes the dialog, so another choice can still be made.
    if (chosen == kDuplicateReplace &&
        ::MessageBoxW(m_hWnd, LoadAppString(kReplaceQuestion).GetString(), nullptr, MB_YESNO | MB_ICONWARNING) != IDYES)
        return; // the question stays open
    // With no button checked the position is -1, which would read as "not asked"; keeping both
    // files is taken instead, the choice that loses neither.
    answer = chosen < 0 ? kDuplicateKeepBoth : chosen;
    CDialog::OnOK();
}

// Has the signature AcquireDuplicateQuestion expects, so it can serve as the `ask` of
// ResolveNameConflict. A cancelled dialog gives -1, which is none of the three answers and so
// counts as cancelled there.
int AskAcquireDuplicate(HWND parent, const std::u16string& target)
{
    CAcquireDuplicateNameDlg question(CWnd::FromHandle(parent), target);
    return question.DoModal() == IDOK ? question.answer : kDuplicateNotAsked;
}

// ---- the template editor ----

BEGIN_MESSAGE_MAP(CAcquireEditTemplateDlg, CDialog)
ON_CONTROL(EN_CHANGE, kTemplate, OnTemplateChanged)
ON_BN_CLICKED(kInsertCounter, OnInsertCounter)
ON_BN_CLICKED(kInsertField, OnInsertField)
ON_COMMAND(kHelp, OnHelp)
END_MESSAGE_MAP()

CAcquireEditTemplateDlg::CAcquireEditTemplateDlg(CDataManager* manager, COptions* browserOptions, CWnd* parent)
    : CDialog(IDD, parent), dataManager(manager), options(browserOptions)
{
}

BOOL CAcquireEditTemplateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The text goes into the control before Refresh, which expands what the control holds and not
    // `templateText`.
    SetDlgItemText(kTemplate, templateText.c_str());
    Refresh();
    return TRUE;
}

// Shows the name the sample file would get from the template as typed so far. Without a sample
// there is nothing to expand, so the label is hidden and any earlier example is cleared.
void CAcquireEditTemplateDlg::Refresh()
{
    if (sampleFile.IsNull())
    {
        ::ShowWindow(::GetDlgItem(m_hWnd, kExampleLabel), SW_HIDE);
        SetDlgItemText(kExample, u"");
        return;
    }
    ::ShowWindow(::GetDlgItem(m_hWnd, kExampleLabel), SW_SHOW);
    std::u16string example;
    // The counter is fixed at 1, so the example shows the first number of a run, whatever the real
    // counter has reached.
    ExpandAcquireName(RulesControlText(m_hWnd, kTemplate), example, sampleFile, /*counter=*/1, options);
    SetDlgItemText(kExample, example.c_str());
}

void CAcquireEditTemplateDlg::OnTemplateChanged() { Refresh(); }

// Puts the counter sign "#" at the caret or over the selected text; TRUE lets the user undo it.
// The edit control's EN_CHANGE then leads to OnTemplateChanged, which renews the example.
void CAcquireEditTemplateDlg::OnInsertCounter()
{
    ::SendMessageW(::GetDlgItem(m_hWnd, kTemplate), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"#"));
}

void CAcquireEditTemplateDlg::OnInsertField()
{
    CMultiplePropertyPickerDialog picker(dataManager, this);
    if (picker.DoModal() != IDOK)
        return;
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    std::u16string inserted;
    // `tags` and `groups` are parallel lists: entry i of both names one picked field. Without a
    // metadata handler no placeholder can be formed, so the loop does not run.
    for (size_t i = 0; i < picker.tags.size() && handler; ++i)
    {
        CWideString placeholder;
        CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, picker.groups[i], picker.tags[i]);
        // A placeholder without text gives a null pointer, which must not be appended to a string;
        // an empty text stands in for it.
        inserted += placeholder.GetText() ? placeholder.GetText() : u"";
    }
    ::SendMessageW(::GetDlgItem(m_hWnd, kTemplate), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted.c_str()));
    Refresh();
}

void CAcquireEditTemplateDlg::OnHelp() { RulesHelp(m_hWnd); }

void CAcquireEditTemplateDlg::OnOK()
{
    // `templateText` changes only here, so after a cancel the caller still finds the text it
    // passed in.
    templateText = RulesControlText(m_hWnd, kTemplate);
    CDialog::OnOK();
}

// ---- the folder-settings dialog ----

BEGIN_MESSAGE_MAP(CAcquireName, CDialog)
ON_BN_CLICKED(kBrowse, OnBrowse)
ON_BN_CLICKED(kEditTemplate, OnEditTemplate)
ON_COMMAND(kHelpCommand, OnHelp)
ON_COMMAND(ID_HELP, OnHelp)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAcquireName::CAcquireName(COptions* store, CDataManager* manager, CWnd* parent)
    : CDialog(IDD, parent), options(store), dataManager(manager)
{
}

// The settings key under which the folder list "AcquireWithinFolder" is read in OnInitDialog and
// written in OnDestroy; both must use the same path. Empty when the dialog was given no options.
std::u16string CAcquireName::KeyPath() const
{
    if (!options)
        return {};
    auto acquire = options->GetAcquireOptions();
    return acquire.Lock()->GetKeyPath().GetString();
}

BOOL CAcquireName::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template comes from the first source that has one: the caller's preset, then the acquire
    // options, then the default built from the metadata handler. An empty stored template
    // therefore also leads to the default.
    std::u16string templ = presetTemplate;
    if (templ.empty() && options)
    {
        auto acquire = options->GetAcquireOptions();
        templ = acquire.Lock()->nameTemplate.GetString();
    }
    if (templ.empty())
        templ = DefaultAcquireTemplate(dataManager ? dataManager->GetMetadataHandler() : nullptr,
                                       kAcquireTemplateGroup, kAcquireTemplateField);
    templateText = templ;
    SetDlgItemText(kTemplate, templ.c_str());
    std::u16string example;
    // No file is known here, so the example is expanded with an empty entry and the counter 1.
    ExpandAcquireName(templ, example, DirEntryRefCountPtr(), /*counter=*/1, options);
    SetDlgItemText(kExample, example.c_str());
    RulesCheckOne(m_hWnd, {kKeepNames, kRename}, rename ? 1 : 0);
    CheckDlgButton(kRotate, rotate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDeleteAfter, deleteAfter ? BST_CHECKED : BST_UNCHECKED);
    HWND sub = ::GetDlgItem(m_hWnd, kSubfolder);
    // The order of adding gives `subfolderChoice` its meaning, as it is the list position: 0 a
    // subfolder by date, 1 none. A sorted box or a new text in front would change what stored
    // numbers mean.
    for (UINT text : {kSubfolderByDate, kNoSubfolder})
        ::SendMessageW(sub, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadAppString(text).GetString()));
    ::SendMessageW(sub, CB_SETCURSEL, static_cast<WPARAM>(subfolderChoice), 0);
    folders.Attach(::GetDlgItem(m_hWnd, kFolder));
    folders.Load(ReadBinaryValue(KeyPath(), u"AcquireWithinFolder"), u"");
    // Added after the stored list is loaded, so that the caller's folder ends up above the
    // remembered ones.
    if (!presetFolder.empty())
        folders.Add(presetFolder, /*atTop=*/true);
    return TRUE;
}

void CAcquireName::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    // At most MAX_PATH - 1 characters are copied, so the last place of the zeroed buffer stays the
    // terminator: with MAX_PATH 260, a path of 300 characters is cut to 259.
    const std::u16string start = folders.SelectedPath().substr(0, MAX_PATH - 1);
    std::copy(start.begin(), start.end(), path);
    if (!win::BrowseForFolderPathW(m_hWnd, LoadAppString(kBrowseTitle).GetString(),
                                   BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, path))
        return;
    std::error_code error;
    const std::filesystem::path chosen(win32::Utf16ToUtf8(path));
    // Only when the chosen folder is itself a link is the path replaced by its canonical form; a
    // folder below a link keeps the path as picked. The error argument keeps both calls from
    // throwing.
    const std::filesystem::path target =
        std::filesystem::is_symlink(chosen, error) ? std::filesystem::canonical(chosen, error) : chosen;
    folders.Add(win32::Utf8ToUtf16(target.string()), /*atTop=*/true);
}

void CAcquireName::OnEditTemplate()
{
    CAcquireEditTemplateDlg editor(dataManager, options, this);
    // The editor starts from the text in the control, not from `templateText`, so a change
    // accepted in an earlier round is not lost when the editor is opened again.
    editor.templateText = RulesControlText(m_hWnd, kTemplate);
    if (editor.DoModal() != IDOK)
        return;
    SetDlgItemText(kTemplate, editor.templateText.c_str());
    std::u16string example;
    ExpandAcquireName(editor.templateText, example, DirEntryRefCountPtr(), /*counter=*/1, options);
    SetDlgItemText(kExample, example.c_str());
}

void CAcquireName::OnHelp() { RulesHelp(m_hWnd); }

void CAcquireName::OnOK()
{
    // The folder is checked before any member is set. A refusal thus leaves the caller's values
    // untouched and the dialog open, with the focus on the browse button.
    const std::u16string chosen = folders.SelectedPath();
    if (chosen.empty() || !IsFolderWritable(chosen.c_str()))
    {
        ::MessageBoxW(m_hWnd, LoadAppString(kNotWritableText).GetString(), nullptr, MB_OK | MB_ICONERROR);
        ::SetFocus(::GetDlgItem(m_hWnd, kBrowse));
        return;
    }
    rename = RulesCheckedOf(m_hWnd, {kKeepNames, kRename}) == 1 ? 1 : 0;
    templateText = RulesControlText(m_hWnd, kTemplate);
    rotate = IsDlgButtonChecked(kRotate) == BST_CHECKED ? 1 : 0;
    deleteAfter = IsDlgButtonChecked(kDeleteAfter) == BST_CHECKED ? 1 : 0;
    folder = chosen;
    subfolderChoice = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSubfolder, CB_GETCURSEL, 0, 0));
    CDialog::OnOK();
}

// Runs however the dialog ends, so the folder list is saved after a cancel too, unlike the other
// settings, which only OnOK takes over. The list is saved before Clear and while the child
// controls still exist.
void CAcquireName::OnDestroy()
{
    WriteBinaryValue(KeyPath(), u"AcquireWithinFolder", folders.Save());
    folders.Clear();
    CDialog::OnDestroy();
}

// ---- the delete settings ----

namespace
{
// The order is the meaning of `deleteChoice`: 0 keep, 1 the user chooses, 2 delete all, 3 by
// rules. `deleteRule` depends on the next list in the same way, so reordering either changes what
// existing records say.
constexpr std::initializer_list<int> kRulesChoiceGroup = {CAcquireSyncDeleteSettings::kKeep,
                                                     CAcquireSyncDeleteSettings::kUserChooses,
                                                     CAcquireSyncDeleteSettings::kDeleteAll,
                                                     CAcquireSyncDeleteSettings::kByRules};
constexpr std::initializer_list<int> kRulesRuleGroup = {CAcquireSyncDeleteSettings::kKeepFree,
                                                   CAcquireSyncDeleteSettings::kKeepRoom,
                                                   CAcquireSyncDeleteSettings::kOlderThan};
// The unit texts have consecutive ids, and a unit's offset is its list position and the value of
// `ageUnit`: unit 2 is text 847, months.
constexpr UINT kRulesFirstAgeUnitText = 845; // days, weeks, months, years
constexpr int kRulesAgeUnits = 4;
} // namespace

BEGIN_MESSAGE_MAP(CAcquireSyncDeleteSettings, CDialog)
ON_BN_CLICKED(kKeep, UpdateStates)
ON_BN_CLICKED(kUserChooses, UpdateStates)
ON_BN_CLICKED(kDeleteAll, UpdateStates)
ON_BN_CLICKED(kByRules, UpdateStates)
ON_COMMAND(kHelpCommand, OnHelp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CAcquireSyncDeleteSettings::CAcquireSyncDeleteSettings(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CAcquireSyncDeleteSettings::OnInitDialog()
{
    // The units must be in the box before the base class runs the data exchange, which selects one
    // by position; in an empty box that selection would fail.
    HWND units = ::GetDlgItem(m_hWnd, kAgeUnit);
    for (int i = 0; i < kRulesAgeUnits; ++i)
        ::SendMessageW(units, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(LoadAppString(kRulesFirstAgeUnitText + static_cast<UINT>(i)).GetString()));
    CDialog::OnInitDialog(); // the data exchange shows the record
    UpdateStates();
    return TRUE;
}

// Runs in both directions: to the controls when the dialog opens, and back into the record when
// the base class handles OK. A cancel saves nothing, and without a record neither direction does
// anything.
void CAcquireSyncDeleteSettings::DoDataExchange(CDataExchange* pDX)
{
    if (!record)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        // A group with nothing checked gives -1, which is stored as 0, the first choice; the unit
        // box below is treated alike.
        record->deleteChoice = std::max(RulesCheckedOf(m_hWnd, kRulesChoiceGroup), 0);
        record->deleteRule = std::max(RulesCheckedOf(m_hWnd, kRulesRuleGroup), 0);
        // Text that is no number reads as 0, since the success flag is not asked for. The numbers
        // are signed and stored without a range check.
        record->freePercent = static_cast<int>(GetDlgItemInt(kFreePercent, nullptr, TRUE));
        record->roomCount = static_cast<int>(GetDlgItemInt(kRoomCount, nullptr, TRUE));
        record->ageCount = static_cast<int>(GetDlgItemInt(kAgeCount, nullptr, TRUE));
        record->ageUnit = std::max(static_cast<int>(::SendDlgItemMessageW(m_hWnd, kAgeUnit, CB_GETCURSEL, 0, 0)), 0);
        return;
    }
    RulesCheckOne(m_hWnd, kRulesChoiceGroup, record->deleteChoice);
    RulesCheckOne(m_hWnd, kRulesRuleGroup, record->deleteRule);
    // TRUE makes the control show the value as signed, so the cast does no harm: -1 becomes
    // 4294967295 as UINT and is still shown as "-1".
    SetDlgItemInt(kFreePercent, static_cast<UINT>(record->freePercent), TRUE);
    SetDlgItemInt(kRoomCount, static_cast<UINT>(record->roomCount), TRUE);
    SetDlgItemInt(kAgeCount, static_cast<UINT>(record->ageCount), TRUE);
    ::SendDlgItemMessageW(m_hWnd, kAgeUnit, CB_SETCURSEL, static_cast<WPARAM>(record->ageUnit), 0);
}

// The rule controls can be used only while "by rules" is checked. Greyed out they keep their
// values, and the data exchange still stores them.
void CAcquireSyncDeleteSettings::UpdateStates()
{
    const BOOL rules = IsDlgButtonChecked(kByRules) == BST_CHECKED;
    for (int id : {kKeepFree, kKeepRoom, kOlderThan, kRoomCount, kAgeCount, kFreePercent, kAgeUnit, kLabelOne,
                   kLabelTwo})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), rules);
}

void CAcquireSyncDeleteSettings::OnHelp() { RulesHelp(m_hWnd); }

// ---- the rules dialog ----

namespace
{
// Positions are the stored values: `folderMode` 0 ask, 1 pictures, 2 stored folder; `deleteMode` 0
// ask, 1 delete all, 2 by rules. The literal 2 in OnFolderSettings and OnDeleteSettings relies on
// this order.
constexpr std::initializer_list<int> kRulesFolderGroup = {CACQUIRE_SYNC_SETTINGSDIAG::kFolderAsk,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kFolderPictures,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kFolderStored};
constexpr std::initializer_list<int> kRulesDeleteGroup = {CACQUIRE_SYNC_SETTINGSDIAG::kDeleteAsk,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kDeleteAll,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kDeleteByRules};
} // namespace

BEGIN_MESSAGE_MAP(CACQUIRE_SYNC_SETTINGSDIAG, CDialog)
ON_BN_CLICKED(kFolderAsk, OnRadio)
ON_BN_CLICKED(kFolderPictures, OnRadio)
ON_BN_CLICKED(kFolderStored, OnRadio)
ON_BN_CLICKED(kDeleteAsk, OnRadio)
ON_BN_CLICKED(kDeleteAll, OnRadio)
ON_BN_CLICKED(kDeleteByRules, OnRadio)
ON_BN_CLICKED(kFolderSettings, OnFolderSettings)
ON_BN_CLICKED(kDeleteSettings, OnDeleteSettings)
ON_BN_CLICKED(kOptions, OnOptionsCommand)
ON_BN_CLICKED(kOk, OnOkCommand)
ON_BN_CLICKED(kCancel, OnCancelCommand)
ON_COMMAND(kHelpCommand, OnHelp)
END_MESSAGE_MAP()

CACQUIRE_SYNC_SETTINGSDIAG::CACQUIRE_SYNC_SETTINGSDIAG(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CACQUIRE_SYNC_SETTINGSDIAG::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (record)
    {
        RulesCheckOne(m_hWnd, {kSelectNone, kSelectChoose}, record->selectImages ? 1 : 0);
        RulesCheckOne(m_hWnd, kRulesFolderGroup, record->folderMode);
        RulesCheckOne(m_hWnd, kRulesDeleteGroup, record->deleteMode);
    }
    // Comes after the radio buttons are set, as it reads them to decide which of the two settings
    // buttons can be used.
    UpdateStates();
    return TRUE;
}

void CACQUIRE_SYNC_SETTINGSDIAG::UpdateStates()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kFolderSettings), IsDlgButtonChecked(kFolderStored) == BST_CHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSettings), IsDlgButtonChecked(kDeleteByRules) == BST_CHECKED);
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnRadio() { UpdateStates(); }

// Hands the record's folder fields to CAcquireName and takes them back only on its OK. They are
// then in the record at once, while the radio choices wait for OnOkCommand; cancelling this dialog
// later does not bring the old fields back.
void CACQUIRE_SYNC_SETTINGSDIAG::OnFolderSettings()
{
    if (!record)
        return;
    CAcquireName settings(options, dataManager, this);
    settings.rename = record->renameFiles;
    settings.rotate = record->autoRotate;
    settings.deleteAfter = record->deleteAfterCopy;
    settings.subfolderChoice = record->subfolderMode;
    // An empty template or folder in the record counts as no preset: CAcquireName then falls back
    // to the options' template and adds no folder to its list.
    settings.presetTemplate = SyncRulesText(record->nameTemplate);
    settings.presetFolder = SyncRulesText(record->folder);
    if (settings.DoModal() != IDOK)
        return;
    record->renameFiles = settings.rename;
    record->autoRotate = settings.rotate;
    record->deleteAfterCopy = settings.deleteAfter;
    record->subfolderMode = settings.subfolderChoice;
    SetSyncRulesText(record->nameTemplate, settings.templateText);
    SetSyncRulesText(record->folder, settings.folder);
    // Position 2 is the stored folder, the choice these settings belong to. Checking a button from
    // code sends no click, so UpdateStates has to be called by hand.
    RulesCheckOne(m_hWnd, kRulesFolderGroup, 2);
    UpdateStates();
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnDeleteSettings()
{
    if (!record)
        return;
    CAcquireSyncDeleteSettings settings(this);
    // The nested dialog works on the same record, not a copy, and writes its fields there on its
    // own OK, so nothing has to be copied back.
    settings.record = record;
    if (settings.DoModal() != IDOK)
        return;
    RulesCheckOne(m_hWnd, kRulesDeleteGroup, 2);
    UpdateStates();
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnOptionsCommand()
{
    // The callback is optional; without one the command only makes this dialog the active window
    // again.
    if (showOptions)
        showOptions(static_cast<int>(kOptionsPage));
    ::SetActiveWindow(m_hWnd);
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnOkCommand()
{
    if (record)
    {
        // Anything but a checked kSelectNone is stored as 1, so a group with nothing checked means
        // choosing the images.
        record->selectImages = IsDlgButtonChecked(kSelectNone) == BST_CHECKED ? 0 : 1;
        record->folderMode = std::max(RulesCheckedOf(m_hWnd, kRulesFolderGroup), 0);
        record->deleteMode = std::max(RulesCheckedOf(m_hWnd, kRulesDeleteGroup), 0);
    }
    // The dialog ends with kOk, the button's own id, so a caller must compare the result of
    // DoModal with kOk; a cancel gives IDCANCEL.
    EndDialog(kOk);
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnCancelCommand() { EndDialog(IDCANCEL); }

void CACQUIRE_SYNC_SETTINGSDIAG::OnHelp() { RulesHelp(m_hWnd); }
