// The develop-settings dialogs.
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"

#include "Platform/mfc/DataExchange.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"

#include <algorithm>

namespace
{

// The combo box's chosen name: the selected entry's text, else the edit text.
CString ComboName(HWND combo)
{
    // Both reads go through one zeroed buffer, so the result is an empty string when neither of
    // them writes any text.
    WCHAR text[512] = {};
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when no list entry is selected; the text then comes from
    // the edit field. The list is asked first because during CBN_SELCHANGE the edit field still
    // shows the previous text.
    if (selected >= 0)
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
    else
        GetWindowTextW(combo, text, 512);
    return CString(text);
}

// Cheap test behind the OK buttons: a selected entry or at least one typed character counts as a
// name. Validity and duplicates are left to ConfirmPresetName when OK is pressed.
BOOL ComboHasName(HWND combo)
{
    // Four characters are enough, since the test needs a length above zero and not the name
    // itself.
    WCHAR text[4] = {};
    return SendMessageW(combo, CB_GETCURSEL, 0, 0) >= 0 || GetWindowTextW(combo, text, 4) > 0;
}

// The combo filled with a family's names, limited to 100 characters, the
// proposed name selected (added when it is not stored).
void FillNameCombo(HWND combo, int kind, const WCHAR* owner, const CString& proposed)
{
    for (const std::u16string& name : ListDevelopPresets(kind, owner))
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ShowWindow(combo, SW_SHOW);
    SendMessageW(combo, CB_LIMITTEXT, kMaxPresetNameLength, 0);
    // With nothing proposed the box stays unselected, so OK waits for the user to pick or type a
    // name.
    if (proposed.IsEmpty())
        return;
    // The search starts at the top of the list (-1) and selects what it finds; a negative result
    // means that no entry matched.
    if (SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(proposed.GetString())) < 0)
    {
        // The index CB_ADDSTRING returns is the one to select, because a sorted box may place the
        // new entry anywhere.
        const LRESULT added = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(proposed.GetString()));
        SendMessageW(combo, CB_SETCURSEL, WPARAM(added), 0);
    }
}

// OK of a preset name: FALSE keeps the dialog open (an empty or refused
// name, or the replace question answered with Cancel).
BOOL ConfirmPresetName(HWND dialog, int kind, const WCHAR* owner, const CString& name)
{
    // Refused without a message; the dialogs also keep OK disabled while the box has no name.
    if (name.IsEmpty())
        return FALSE;
    if (!IsValidDevelopPresetName(name.GetString()))
    {
        MessageBoxW(dialog, DevelopText(kTextBadPresetName).GetString(), DevelopText(kCaptionBadPresetName).GetString(),
                    MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // A name not yet stored in this family is accepted at once. For a stored one the answer to the
    // replace question decides, so callers may write after TRUE without asking again.
    if (!DevelopPresetExists(kind, owner, name.GetString()))
        return TRUE;
    return MessageBoxW(dialog, DevelopText(kTextReplacePreset).GetString(), DevelopText(kCaptionReplacePreset).GetString(),
                       MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}
} // namespace

// The boxes must be filled before UpdateOKButton runs, because that call reads them back into
// m_flags; in the other order the unticked boxes would wipe the flags handed to the dialog.
BOOL CDevelopSettingsDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    FlagsToControls();
    UpdateOKButton();
    return TRUE;
}

// Pushes m_flags into the check boxes. Group(i) and kAreaBoxes[i] have to describe the same area,
// since the index alone links them here and in ControlsToFlags.
void CDevelopSettingsDlgBase::FlagsToControls()
{
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        SendMessageW(::GetDlgItem(m_hWnd, int(kAreaBoxes[i])), BM_SETCHECK, m_flags.Group(i) ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Reads each box back into m_flags and returns how many are ticked. With three boxes ticked it
// returns 3 and leaves those three groups at 1 and the others at 0.
int CDevelopSettingsDlgBase::ControlsToFlags()
{
    int ticked = 0;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
    {
        const int on = SendMessageW(::GetDlgItem(m_hWnd, int(kAreaBoxes[i])), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        m_flags.Group(i) = on;
        ticked += on;
    }
    return ticked;
}

// Besides setting the button this refreshes m_flags through ControlsToFlags, so the flags follow
// the boxes after each click. OK needs at least one ticked area.
void CDevelopSettingsDlgBase::UpdateOKButton()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), ControlsToFlags() > 0);
}

BOOL CDevelopSettingsDlgBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
    {
        // BM_SETCHECK sends no click notification, so after setting all the boxes the OK state has
        // to be refreshed by hand. Clearing all of them leaves a count of 0 and disables OK.
        if (id == kSelectAll || id == kClearAll)
        {
            m_flags.SetAll(id == kSelectAll ? 1 : 0);
            FlagsToControls();
            UpdateOKButton();
            return TRUE;
        }
        // The area boxes are recognised by an id range, so a new area box needs an id between
        // kFirstArea and kLastArea as well as an entry in kAreaBoxes.
        if (id >= kFirstArea && id <= kLastArea)
        {
            UpdateOKButton();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Reuses the area boxes of the base dialog without a name: the name box and its label are hidden,
// and the prompt and caption are replaced with texts for copying.
BOOL CDevelopCopySettingsDlg::OnInitDialog()
{
    CDevelopSettingsDlgBase::OnInitDialog();
    ::ShowWindow(::GetDlgItem(m_hWnd, kNameBox), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kNameLabel), SW_HIDE);
    SetWindowTextW(::GetDlgItem(m_hWnd, kPrompt), DevelopText(kTextPrompt).GetString());
    SetWindowTextW(m_hWnd, DevelopText(kTextCaption).GetString());
    return TRUE;
}

// ---- the global preset's name and areas ----

BOOL CDevelopSaveSettingsDlg::OnInitDialog()
{
    CDevelopSettingsDlgBase::OnInitDialog();
    HWND combo = ::GetDlgItem(m_hWnd, kNameBox);
    // Global presets have no owner, hence the null pointer here and in OnOK; both calls must name
    // the same family, or the replace question would look at other presets than the list shows.
    FillNameCombo(combo, kPresetGlobal, nullptr, m_strName);
    if (m_strName.IsEmpty())
        ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    // Runs after the combo is filled, so a proposed name already counts towards enabling OK.
    UpdateOKButton();
    ::SetFocus(combo);
    // FALSE tells the dialog manager that the focus was set here; TRUE would let it move the focus
    // to its default control.
    return FALSE;
}

// Adds the name to the base rule: the base enables OK for a ticked area, and this step can then
// only take that away. Two ticked areas with an empty box therefore leave OK disabled.
void CDevelopSaveSettingsDlg::UpdateOKButton()
{
    CDevelopSettingsDlgBase::UpdateOKButton();
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    if (::IsWindowEnabled(ok) && !ComboHasName(::GetDlgItem(m_hWnd, kNameBox)))
        ::EnableWindow(ok, FALSE);
}

BOOL CDevelopSaveSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Typing and picking from the list arrive as different notifications, and both can change
    // whether there is a name. Clicks on the area boxes go on to the base class.
    if (LOWORD(wParam) == kNameBox && (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == CBN_SELCHANGE))
    {
        UpdateOKButton();
        return TRUE;
    }
    return CDevelopSettingsDlgBase::OnCommand(wParam, lParam);
}

void CDevelopSaveSettingsDlg::OnOK()
{
    const CString name = ComboName(::GetDlgItem(m_hWnd, kNameBox));
    // The name is stored before it is confirmed, so m_strName holds the last attempt even when the
    // dialog stays open.
    m_strName = name;
    if (!ConfirmPresetName(m_hWnd, kPresetGlobal, nullptr, name))
        return;
    // Takes the final state of the boxes into m_flags before the dialog closes and its controls
    // are gone.
    ControlsToFlags();
    CDialog::OnOK();
}

// ---- a tab's or group's preset name ----

BOOL CDevelopSaveSettingsGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND combo = ::GetDlgItem(m_hWnd, kNameBox);
    // The kind and the owner together choose the family whose names are listed. OnOK checks for
    // duplicates in that same family.
    FillNameCombo(combo, m_kind, m_strOwner.GetString(), m_strName);
    UpdateOKButton();
    ::SetFocus(combo);
    return FALSE;
}

// This dialog has no area boxes, so the name alone decides about OK.
void CDevelopSaveSettingsGroupDlg::UpdateOKButton()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), ComboHasName(::GetDlgItem(m_hWnd, kNameBox)));
}

BOOL CDevelopSaveSettingsGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNameBox && (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == CBN_SELCHANGE))
    {
        UpdateOKButton();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Closes only after ConfirmPresetName agrees. The dialog writes no preset itself; the caller
// fetches the name after IDOK and does the saving.
void CDevelopSaveSettingsGroupDlg::OnOK()
{
    const CString name = ComboName(::GetDlgItem(m_hWnd, kNameBox));
    m_strName = name;
    if (!ConfirmPresetName(m_hWnd, m_kind, m_strOwner.GetString(), name))
        return;
    CDialog::OnOK();
}

// ---- managing a family's presets ----

BOOL CDevelopManagePresetsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, kList);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    // The column takes the list's width less 4 pixels: a client width of 300 gives 296. The lower
    // bound of 10 keeps the width positive in a very narrow list.
    column.cx = std::max<int>(10, client.right - 4);
    column.pszText = const_cast<LPWSTR>(u"Preset Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    CSettingsKey key(HKEY_CURRENT_USER, m_keyPath.GetString());
    StringTable names;
    key.EnumSubKeys(names);
    m_entries.clear();
    for (int i = 0; i < names.GetCount(); ++i)
        m_entries.push_back(Entry{CString(names.GetAt(i)), CString(), CString(), FALSE});
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = const_cast<LPWSTR>(m_entries[i].name.GetString());
        // Each item carries its index in m_entries. Item positions shift when one is deleted, but
        // this index stays right because m_entries keeps its size and order until the dialog
        // closes.
        item.lParam = LPARAM(i);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (!m_entries.empty())
        Select(0);
    UpdateButtons();
    return TRUE;
}

int CDevelopManagePresetsDlg::GetItemCount() const
{
    return int(SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_GETITEMCOUNT, 0, 0));
}

// Reads the text as displayed, which includes renames not yet written to the registry.
CString CDevelopManagePresetsDlg::GetItemText(int item) const
{
    WCHAR text[256] = {};
    LVITEMW it{};
    it.iSubItem = 0;
    it.pszText = text;
    it.cchTextMax = 256;
    SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&it));
    return CString(text);
}

// Starting at -1 searches from the top; the result is -1 when nothing is selected, and callers
// test for that.
int CDevelopManagePresetsDlg::GetSelected() const
{
    return int(SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CDevelopManagePresetsDlg::Select(int item)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The mask names the bits to change and the state gives their new values; both need the same
    // two flags to select and focus the item.
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&state));
    UpdateButtons();
}

// Maps a list position to its entry through the stored index. After the first of three items is
// deleted, position 0 yields m_entries[1]. Null is returned when the list has no such item or the
// index is out of range.
CDevelopManagePresetsDlg::Entry* CDevelopManagePresetsDlg::EntryOf(int item) const
{
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    if (!SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)))
        return nullptr;
    const size_t index = size_t(it.lParam);
    return index < m_entries.size() ? const_cast<Entry*>(&m_entries[index]) : nullptr;
}

void CDevelopManagePresetsDlg::UpdateButtons()
{
    const BOOL selected = GetSelected() >= 0 ? TRUE : FALSE;
    ::EnableWindow(::GetDlgItem(m_hWnd, kDelete), selected);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRename), selected);
}

void CDevelopManagePresetsDlg::DeleteSelected()
{
    const int item = GetSelected();
    if (item < 0)
        return;
    // The entry is marked while the item still exists, since its index can only be read from the
    // item. It stays in m_entries so that OnOK knows which key to delete.
    if (Entry* e = EntryOf(item))
        e->deleted = TRUE;
    SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_DELETEITEM, WPARAM(item), 0);
    const int count = GetItemCount();
    // The selection moves to the item that took the deleted one's place, or to the new last one:
    // deleting position 2 of three leaves two items and selects position 1. An empty list selects
    // nothing, and the buttons go grey.
    if (count > 0)
        Select(std::min(item, count - 1));
    UpdateButtons();
}

// Records a new name for the selected item and shows it; returns FALSE with nothing changed when
// there is no selection or the name is refused.
BOOL CDevelopManagePresetsDlg::RenameSelected(const CString& newName)
{
    const int item = GetSelected();
    Entry* e = item >= 0 ? EntryOf(item) : nullptr;
    if (!e)
        return FALSE;
    // An empty name, one another item has, or one that cannot name a key: a beep.
    bool taken = newName.IsEmpty() || !IsValidDevelopPresetName(newName.GetString());
    // Compared without case, as registry key names are, and against the displayed texts, so a
    // deleted or renamed preset's old name is free again. The item itself is skipped, which
    // permits a change of case alone.
    for (int i = 0; i < GetItemCount() && !taken; ++i)
        taken = i != item && GetItemText(i).CompareNoCase(newName.GetString()) == 0;
    if (taken)
    {
        MessageBeep(MB_OK);
        return FALSE;
    }
    e->newName = newName;
    LVITEMW it{};
    it.iSubItem = 0;
    it.pszText = const_cast<LPWSTR>(newName.GetString());
    SendMessageW(::GetDlgItem(m_hWnd, kList), LVM_SETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&it));
    return TRUE;
}

BOOL CDevelopManagePresetsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kDelete)
    {
        DeleteSelected();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kRename)
    {
        // The list needs the focus before LVM_EDITLABELW can open its edit field.
        HWND list = ::GetDlgItem(m_hWnd, kList);
        ::SetFocus(list);
        HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, WPARAM(GetSelected()), 0));
        // The edit field is created anew for each rename, so the length limit has to be set every
        // time.
        if (edit)
            SendMessageW(edit, EM_LIMITTEXT, kMaxPresetNameLength, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDevelopManagePresetsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kList && header->code == LVN_ENDLABELEDITW)
        {
            const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
            if (!info->item.pszText)
                return FALSE; // cancelled
            // The item's text is set by the rename itself.
            RenameSelected(CString(info->item.pszText));
            // FALSE keeps the list from taking the typed text itself, so a refused name leaves the
            // old text in place.
            return FALSE;
        }
        // Selection changes by mouse or keyboard arrive here, which keeps Delete and Rename in
        // step with them.
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED)
            UpdateButtons();
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Applies the pending changes in two passes: first all deletions and the reading and removal of
// renamed keys, then the writing under the new names. This lets names be exchanged: with A renamed
// to B and B to A, both texts are in memory before either new key is written.
void CDevelopManagePresetsDlg::OnOK()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_keyPath.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
    {
        for (Entry& e : m_entries)
        {
            // Deletion wins over a rename of the same entry, and it goes by the stored name, since
            // the new one was not written yet.
            if (e.deleted)
            {
                RegDeleteTreeW(key, e.name.GetString());
                continue;
            }
            if (e.newName.IsEmpty())
                continue;
            // The old text is read first; only then does the old key go.
            CSettingsKey old(HKEY_CURRENT_USER, (m_keyPath + u"\\" + e.name).GetString());
            DWORD size = 0;
            // The first query asks for the size of the key's default value, which holds the preset
            // text. When it cannot be read, clearing newName drops the rename and the old key
            // stays.
            if (old.QueryValue(nullptr, nullptr, &size) != ERROR_SUCCESS || size < sizeof(WCHAR))
            {
                e.newName.Empty();
                continue;
            }
            // One extra zero character guarantees termination even if the stored value lacks it:
            // 10 bytes give room for 6 characters, the last staying 0.
            std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
            if (old.QueryValue(nullptr, text.data(), &size) != ERROR_SUCCESS)
            {
                e.newName.Empty();
                continue;
            }
            e.text = CString(text.data());
            RegDeleteTreeW(key, e.name.GetString());
        }
        for (const Entry& e : m_entries)
            if (!e.deleted && !e.newName.IsEmpty() && !e.text.IsEmpty())
            {
                // Runs after the first pass has removed every old key it is going to remove, so a
                // preset written here cannot be deleted again by a later entry.
                CSettingsKey renamed(HKEY_CURRENT_USER, (m_keyPath + u"\\" + e.newName).GetString());
                renamed.SetString(nullptr, e.text.GetString());
            }
        RegCloseKey(key);
    }
    CDialog::OnOK();
}

// ---- the import and export report ----

BOOL CRPPImportExportSummaryDlg::OnInitDialog()
{
    CDialog::OnInitDialog(); // the summary into its box (UpdateData)
    // The caption comes from the caller, so the one dialog can report on both importing and
    // exporting.
    SetWindowText(m_strCaption);
    return TRUE;
}

void CRPPImportExportSummaryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Text copies in either direction, depending on pDX: from m_strSummary to the box when the
    // dialog opens, and back when the data is saved.
    DDX_Text(pDX, kSummary, m_strSummary);
}
