/*
 * Edits a set of named rename templates in a working copy. The dialog loads the stored templates
 * into a map keyed by name, and the combo box selection decides which record the controls show and
 * change. WindowProc sends control notifications to the handlers, which update the map and the
 * example but not the options. OnOK writes the whole map back at the end, after asking for a new
 * name for each stored template whose text was changed.
 */
#include "Products/Lumio/acquire/RenameTemplatesEditorDlg.h"

#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/SettingNameDlg.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <tuple>

namespace
{
constexpr int kButtonIconSize = 16;
std::u16string TextOf(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    // GetWindowTextW writes a terminating zero, so the buffer is one longer than the text and is
    // cut back afterwards.
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

// Builds a fresh map on each call, so callers can compare their working copy with what the options
// hold now. Without options the map is empty.
std::map<std::u16string, TRenameTemplate> StoredTemplates(COptions* options)
{
    std::map<std::u16string, TRenameTemplate> out;
    if (!options)
        return out;
    CRenameTemplateMap stored;
    options->GetAcquireOptions().Lock()->GetRenameTemplates(stored);
    for (POSITION at = stored.GetStartPosition(); at;)
    {
        CString name;
        TRenameTemplate t;
        stored.GetNextAssoc(at, name, t);
        out[name.GetString()] = t;
    }
    return out;
}
} // namespace

CRenameTemplatesEditorDlg::CRenameTemplatesEditorDlg(RenameTemplatesEditorOptions o)
    : CDialog(kTemplate, o.parent), settings(o)
{
}

CRenameTemplatesEditorDlg::~CRenameTemplatesEditorDlg() = default;

std::vector<std::u16string> CRenameTemplatesEditorDlg::ListedNames() const
{
    std::vector<std::u16string> names;
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        WCHAR text[512] = {};
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        if (text[0])
            names.emplace_back(text);
    }
    return names;
}

// Gives an empty string when nothing is selected, because CB_GETCURSEL then returns -1.
std::u16string CRenameTemplatesEditorDlg::SelectedName() const
{
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return {};
    WCHAR text[512] = {};
    ::SendMessageW(list, CB_GETLBTEXT, WPARAM(selected), LPARAM(text));
    return text;
}

BOOL CRenameTemplatesEditorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    const bool deviceMode = settings.import && settings.import->GetSourceKind() == kImportSourceCamera;
    // The example needs a sample item and is hidden when importing from a camera.
    const int showExample = !sample.IsNull() && !deviceMode ? SW_SHOW : SW_HIDE;
    ::ShowWindow(::GetDlgItem(self, kExample), showExample);
    ::ShowWindow(::GetDlgItem(self, kExampleLabel), showExample);
    ::SendMessageW(::GetDlgItem(self, kText), EM_LIMITTEXT, kTextLimit, 0);
    // The new and delete buttons show their pictures in the system's colours, their words as tooltips.
    for (auto [button, id, tip] : {std::tuple{&newButton, int(kNew), UINT(IDS_TEMPLATE_NAME_TITLE)},
                                   std::tuple{&deleteButton, int(kDelete), UINT(IDS_TEMPLATE_DELETE_TIP)}})
    {
        *button = std::make_unique<CVorButtonST>();
        CVorButtonST& b = **button;
        // A control that can't be subclassed is passed over, and the other button is still set up.
        if (!b.SubclassDlgItem(id, this))
            continue;
        // The icon has the same resource id as the button's control.
        b.SetIconById(static_cast<UINT>(id), kButtonIconSize, kButtonIconSize, 0, 0, 0);
        b.SetWindowText(u"");
        for (int state : {kFaceRest, kFaceFocus, kFaceHover})
            b.SetStateColor(state, ::GetSysColor(COLOR_BTNFACE), FALSE);
        for (int state : {kTextRest, kTextFocus})
            b.SetStateColor(state, ::GetSysColor(COLOR_BTNTEXT), FALSE);
        b.SetStateColor(kTextHover, ::GetSysColor(COLOR_HIGHLIGHT), FALSE);
        b.SetTooltipTextById(tip, TRUE);
    }
    // From here on the handlers change this copy, and the options stay as they were until OnOK.
    templates = StoredTemplates(settings.options);
    HWND list = ::GetDlgItem(self, kList);
    for (const auto& [name, record] : templates)
        ::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    // The result name (exact), else the first.
    int selected = 0;
    // The index is found by reading the texts back from the box, so it is right whichever order
    // the box keeps its items in. With no match the first item, index 0, is selected.
    const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        WCHAR text[512] = {};
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        if (resultName == text)
            selected = i;
    }
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(count ? selected : -1), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the controls have to be filled by a direct call.
    ShowSelected();
    return TRUE;
}

// Fills the controls from the record of the selected name. When no record matches, the text is
// emptied, the box unchecked and the edit disabled. Call it after each change of selection made in
// code.
void CRenameTemplatesEditorDlg::ShowSelected()
{
    const HWND self = GetSafeHwnd();
    const std::u16string name = SelectedName();
    const auto found = templates.find(name);
    const bool any = !name.empty() && found != templates.end();
    ::SetWindowTextW(::GetDlgItem(self, kText), any ? found->second.templateText.GetString() : u"");
    CheckDlgButton(kSkipVideo, any && found->second.skipVideo ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(self, kText), any);
    ::InvalidateRect(::GetDlgItem(self, kList), nullptr, TRUE);
    RefreshExample();
}

// Copies the text and the check box into the record of the selected name, then redraws the example
// from it. With no matching record nothing is stored.
void CRenameTemplatesEditorDlg::StoreEdit()
{
    const auto found = templates.find(SelectedName());
    if (found == templates.end())
        return;
    found->second.templateText = TextOf(::GetDlgItem(GetSafeHwnd(), kText)).c_str();
    found->second.skipVideo = IsDlgButtonChecked(kSkipVideo) == BST_CHECKED ? 1 : 0;
    RefreshExample();
}

// Shows what the selected template would make of the sample file, with the counter at 1. For a
// path ending in "/IMG_1.jpg" the file name is "IMG_1.jpg" and the extension ".jpg", so a template
// that expands to "Trip" shows "Trip.jpg".
void CRenameTemplatesEditorDlg::RefreshExample()
{
    const auto found = templates.find(SelectedName());
    if (sample.IsNull() || found == templates.end())
        return;
    const CWideString full = sample->GetPath(TRUE);
    const std::u16string path = full.GetText() ? full.GetText() : u"";
    // Without a slash the whole path is taken as the file name.
    const size_t slash = path.find_last_of(u'/');
    const std::u16string fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = fileName.find_last_of(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : fileName.substr(dot);
    std::u16string example;
    // With skipVideo set, a movie or sound file keeps its own name: "clip.mov" gives "clip", and
    // the extension is added back below.
    if (found->second.skipVideo && IsMovieOrSoundName(fileName))
        example = dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
    else if (!ExpandRenameTemplate(sample, settings.options, found->second.templateText.GetString(), /*counter=*/1,
                                   example))
        return; // the example stays as it was
    SetDlgItemText(kExample, (example + extension).c_str());
}

void CRenameTemplatesEditorDlg::InsertPlaceholders()
{
    CMultiplePropertyPickerDialog picker(settings.catalog, this);
    if (picker.DoModal() != IDOK)
        return;
    CMetadataHandler* handler = settings.catalog ? settings.catalog->GetMetadataHandler() : nullptr;
    std::u16string inserted;
    // tags and groups are parallel lists, where the same index describes one picked property.
    // Without a metadata handler no placeholder is formed.
    for (size_t i = 0; i < picker.tags.size() && handler; ++i)
    {
        CWideString placeholder;
        CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, picker.groups[i], picker.tags[i]);
        inserted += placeholder.GetText() ? placeholder.GetText() : u"";
    }
    // One undoable replacement at the caret.
    ::SendMessageW(::GetDlgItem(GetSafeHwnd(), kText), EM_REPLACESEL, TRUE, LPARAM(inserted.c_str()));
    // Brings the record and the example up to date with the inserted text.
    StoreEdit();
}

// The callback that CSettingNameDlg runs when OK is pressed. It is static, so the editor comes in
// through self, which AskName sets as userData. It returns 1 to accept the name, or 0 after
// telling the user why, which keeps the name dialog open.
int CRenameTemplatesEditorDlg::CheckName(const std::u16string& name, CSettingNameDlg* dialog, void* self)
{
    auto* editor = static_cast<CRenameTemplatesEditorDlg*>(self);
    const HWND owner = dialog ? dialog->GetSafeHwnd() : nullptr;
    if (name.empty())
    {
        MessageBoxW(owner, LoadAppString(IDS_TEMPLATE_NAME_EMPTY).GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Compares with the names in the box, so templates made in this session but not yet saved
    // count as taken too. The match is exact, so "Trip" and "trip" are two names.
    for (const std::u16string& listed : editor->ListedNames())
        if (listed == name)
        {
            MessageBoxW(owner, LoadAppString(IDS_TEMPLATE_NAME_TAKEN).GetString(), nullptr,
                        MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    return 1;
}

// Runs the name dialog with CheckName as its test. *name is written only when the user accepts,
// and a false result means the user backed out. described adds the text saying that a template was
// changed.
bool CRenameTemplatesEditorDlg::AskName(const std::u16string& proposed, bool described, std::u16string* name)
{
    CSettingNameDlg ask({.title = LoadAppString(IDS_TEMPLATE_NAME_TITLE).GetString(),
                         .check = &CRenameTemplatesEditorDlg::CheckName,
                         .userData = this,
                         .parent = this});
    ask.SetName(proposed);
    if (described)
    {
        ask.SetDescription(LoadAppString(IDS_TEMPLATE_CHANGED).GetString());
        ask.SetShowDescription(1);
    }
    if (ask.DoModal() != IDOK)
        return false;
    *name = TrimSpaces(ask.GetName());
    return true;
}

void CRenameTemplatesEditorDlg::NewTemplate()
{
    std::u16string name;
    if (!AskName(u"", /*described=*/false, &name))
        return;
    TRenameTemplate made;
    made.name = name.c_str();
    // CheckName has refused names already in the list, so this adds a record with an empty text
    // and doesn't overwrite a listed one.
    templates[name] = made;
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    // The returned index is where the box really put the item, which in a sorted box need not be
    // the end.
    const LRESULT item = ::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
    SetDlgItemText(kExample, u"");
    ShowSelected();
}

// Removes the selected template from the box and the working copy after a question. The options
// change only when OnOK writes the map.
void CRenameTemplatesEditorDlg::DeleteTemplate()
{
    const std::u16string name = SelectedName();
    if (name.empty())
        return;
    const auto stored = StoredTemplates(settings.options);
    // The test looks at the stored text, not the edited one, so clearing the edit field doesn't
    // make a stored template deletable. Templates that are new or were stored with an empty text
    // may go.
    if (const auto kept = stored.find(name); kept != stored.end() && !kept->second.templateText.IsEmpty())
    {
        MessageBoxW(GetSafeHwnd(), LoadAppString(IDS_TEMPLATE_KEPT).GetString(), nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    CString question;
    question.Format(LoadAppString(IDS_TEMPLATE_ASK_DELETE).GetString(), name.c_str());
    if (MessageBoxW(GetSafeHwnd(), question.GetString(), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    const int position = int(::SendMessageW(list, CB_GETCURSEL, 0, 0));
    ::SendMessageW(list, CB_DELETESTRING, WPARAM(position), 0);
    // The selection stays at the same position, or moves to the new last item. Deleting index 2 of
    // 3 leaves 2 items and selects min(2, 1) = 1, and an emptied box gets -1.
    const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(count == 0 ? -1 : std::min(position, count - 1)), 0);
    // The record must go before ShowSelected runs, and name is a copy taken before the item left
    // the box.
    templates.erase(name);
    ShowSelected();
}

void CRenameTemplatesEditorDlg::OnOK()
{
    // Takes over what the controls hold now, so the comparison below sees the latest text.
    StoreEdit();
    const auto stored = StoredTemplates(settings.options);
    resultName = SelectedName();
    // A stored template keeps its text: a changed text needs a new name.
    for (const auto& [name, record] : stored)
    {
        const auto working = templates.find(name);
        if (working == templates.end() || working->second.templateText == record.templateText ||
            working->second.templateText.IsEmpty())
            continue;
        std::u16string newName;
        if (!AskName(name, /*described=*/true, &newName))
            return; // the editor stays open
        // The new text goes under the new name and the old name gets its stored record back. If
        // "Trip" was stored as A and edited to B, naming it "Trip 2" leaves "Trip" with A and
        // "Trip 2" with B. The loop runs over stored, so adding to templates doesn't disturb it.
        TRenameTemplate changed = working->second;
        changed.name = newName.c_str();
        templates[newName] = changed;
        templates[name] = record;
        resultName = newName;
    }
    // Reached only when each changed template has its name, so backing out of a name question
    // writes nothing to the options.
    CRenameTemplateMap written;
    for (const auto& [name, record] : templates)
        written.SetAt(name.c_str(), record);
    if (settings.options)
    {
        auto acquire = settings.options->GetAcquireOptions();
        // The new set and the save go through the same lock result, which lives to the end of this
        // block.
        auto locked = acquire.Lock();
        locked->SetRenameTemplates(written);
        locked->Save();
    }
    EndDialog(IDOK);
}

// Dispatches the notifications of the dialog's own controls. Each message then goes on to CDialog
// as well, whether or not it was handled here.
LRESULT CRenameTemplatesEditorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kList && code == CBN_SELCHANGE)
            ShowSelected();
        else if (id == kText && (code == EN_CHANGE || code == EN_KILLFOCUS))
            StoreEdit();
        else if (id == kSkipVideo && code == BN_CLICKED)
            StoreEdit();
        else if (id == kInsert && code == BN_CLICKED)
            InsertPlaceholders();
        else if (id == kNew && code == BN_CLICKED)
            NewTemplate();
        else if (id == kDelete && code == BN_CLICKED)
            DeleteTemplate();
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
