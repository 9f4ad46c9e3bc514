// The workspace chooser and its name dialog.
#include "Products/Lumio/edit/developmode/WorkspaceProfiles.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"

#include <algorithm>
#include <vector>

namespace
{
// The parent key of a key path ("a\b\c": "a\b").
std::u16string ParentKey(const std::u16string& path)
{
    // The cut falls at the last backslash, and a path without one has no parent and gives an empty
    // string.
    const size_t cut = path.find_last_of(u'\\');
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// Workspace names become registry key names, which Windows compares without regard to case, so
// "Print" and "print" count as one workspace here too.
bool SameName(const CString& a, const CString& b) { return a.CompareNoCase(b.GetString()) == 0; }

// Every value and sub-key of `from`, recursively, into `to`.
void CopyTree(HKEY from, HKEY to)
{
    // Each value is read twice: the first call, with no data buffer, only learns its size, and the
    // second fetches the bytes. The loop ends at the first index the first call cannot read,
    // normally the one past the last value.
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        DWORD nameLength = 256, type = 0, size = 0;
        if (RegEnumValueW(from, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // The two extra zero bytes keep the buffer non-empty even for a value without data. They
        // are not counted in size, so the copy has exactly the length of the source.
        std::vector<BYTE> data(size + 2, 0);
        // The first call replaced nameLength with the length of the name it found, without the
        // terminator, so the full capacity has to be set again or the second call would find the
        // buffer too small.
        nameLength = 256;
        if (RegEnumValueW(from, i, name, &nameLength, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            RegSetValueExW(to, name, 0, type, data.data(), size);
    }
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(from, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Both handles start as null, because a failed open skips the create. Each is then closed
        // only if its own call succeeded.
        HKEY child = nullptr, made = nullptr;
        if (RegOpenKeyExW(from, name, 0, KEY_READ, &child) == ERROR_SUCCESS &&
            RegCreateKeyExW(to, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) == ERROR_SUCCESS)
            CopyTree(child, made);
        if (child)
            RegCloseKey(child);
        if (made)
            RegCloseKey(made);
    }
}

// The asker AskName uses when no other function is set. The name goes in as the proposal and is
// replaced only on IDOK, so a cancelled dialog leaves the caller's text as it was.
INT_PTR AskWithDialog(CWnd* parent, const std::vector<CString>& existing, CString& name, void*)
{
    CAddProfileDlg dialog(parent);
    dialog.SetExistingNames(existing);
    dialog.SetName(name);
    const INT_PTR answer = dialog.DoModal();
    if (answer == IDOK)
        name = dialog.GetName();
    return answer;
}
} // namespace

// ---- the list ----

void CSelectProfileListCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    // Windows sends itemID as -1 when an empty owner-drawn list needs its focus drawn; the cast to
    // int turns that into a negative index, which is refused here.
    if (!item || int(item->itemID) < 0 || int(item->itemID) >= GetCount())
        return;
    CString text;
    GetText(int(item->itemID), text);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // The highlight colours win over the red of the default workspace, so the default is red only
    // while it is not selected.
    COLORREF back = GetSysColor(COLOR_WINDOW), fore = GetSysColor(COLOR_WINDOWTEXT);
    if (selected)
        back = GetSysColor(COLOR_HIGHLIGHT), fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    else if (SameName(text, defaultName))
        fore = RGB(255, 0, 0);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, fore);
    RECT r = item->rcItem;
    InflateRect(&r, -2, -1);
    // DT_NOPREFIX draws an ampersand in a workspace name as it is, instead of underlining the
    // character after it.
    DrawTextW(item->hDC, text.GetString(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- the chooser ----

CSelectProfileDlg::CSelectProfileDlg(CWnd* parent, const std::u16string& workspaceRoot)
    : CDialog(IDD, parent), m_root(workspaceRoot)
{
}

// The question can be answered by a replacement function with its own context. Either way the
// asker receives the names now in the list, so that it can refuse duplicates.
INT_PTR CSelectProfileDlg::AskName(CString& name)
{
    return (askName ? askName : &AskWithDialog)(this, ListTexts(), name, askContext);
}

// These are the texts as shown: the default appears under its display name and the live key not at
// all, which is why CheckName tests both key names separately.
std::vector<CString> CSelectProfileDlg::ListTexts() const
{
    std::vector<CString> texts;
    for (int i = 0; i < m_list.GetCount(); ++i)
    {
        CString text;
        m_list.GetText(i, text);
        texts.push_back(text);
    }
    return texts;
}

CString CSelectProfileDlg::SelectedText() const
{
    const int selected = m_list.GetCurSel();
    CString text;
    if (selected >= 0)
        m_list.GetText(selected, text);
    return text;
}

// Looks up the key name that OnOK stored. The default counts as existing even if it has no key
// yet. Add puts its name into the list but not into m_names, so a workspace just added gives
// FALSE.
BOOL CSelectProfileDlg::IsExistingWorkspace() const
{
    if (m_strName.IsEmpty())
        return FALSE;
    if (SameName(m_strName, DevelopText(kTextDefaultKey)))
        return TRUE;
    for (const CString& n : m_names)
        if (SameName(n, m_strName))
            return TRUE;
    return FALSE;
}

BOOL CSelectProfileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnRename.SubclassDlgItem(kRename, this);
    m_btnDelete.SubclassDlgItem(kDelete, this);
    m_list.SubclassDlgItem(kList, this);
    const CString defaultKey = DevelopText(kTextDefaultKey), liveKey = DevelopText(kTextLiveKey),
                  defaultShown = DevelopText(kTextDefaultShown);
    m_list.SetDefaultName(defaultShown);
    // The last workspace: the default's key name preselects its display name.
    CSettingsKey application(HKEY_CURRENT_USER, ParentKey(m_root).c_str());
    WCHAR last[261] = {};
    // One character is held back from the size offered, so the zeroed buffer still ends in a null
    // if the stored text has no terminator: 261 characters are 522 bytes, of which 520 are
    // offered.
    DWORD size = sizeof last - sizeof(WCHAR);
    if (application.QueryValue(kLastWorkspaceValue, last, &size) != ERROR_SUCCESS)
        last[0] = 0;
    CString preselect = SameName(CString(last), defaultKey) ? defaultShown : CString(last);
    CSettingsKey root(HKEY_CURRENT_USER, m_root.c_str());
    StringTable keys;
    root.EnumSubKeys(keys);
    // The default is only noted during the enumeration and inserted afterwards, so it stands first
    // wherever the registry lists it.
    bool hasDefault = false;
    for (int i = 0; i < keys.GetCount(); ++i)
    {
        const CString name(keys.GetAt(i));
        if (SameName(name, liveKey))
            continue;
        if (SameName(name, defaultKey))
        {
            hasDefault = true;
            continue;
        }
        m_list.AddString(name.GetString());
        m_names.push_back(name);
    }
    if (hasDefault)
    {
        m_list.InsertString(0, defaultShown.GetString());
        m_names.push_back(defaultShown);
    }
    // The search compares whole strings without case, and -1 makes it cover the list from the top.
    // A workspace that has since disappeared gives a negative result, and the first row is
    // selected instead.
    int select = preselect.IsEmpty()
                     ? -1
                     : int(m_list.SendMessage(LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(preselect.GetString())));
    m_list.SetCurSel(select >= 0 ? select : 0);
    // The OK button says "Load/Save" (text 11008), widened leftwards when it needs room.
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    const CString okText = DevelopText(kTextOk);
    if (ok && !okText.IsEmpty())
    {
        ::SetWindowTextW(ok, okText.GetString());
        // MoveWindow places a child in its parent's client coordinates, so the screen rectangle is
        // converted corner by corner, each pair of RECT fields being read as a POINT.
        RECT box{};
        ::GetWindowRect(ok, &box);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&box.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&box.right));
        HDC dc = ::GetDC(ok);
        SIZE extent{};
        GetTextExtentPoint32W(dc, okText.GetString(), okText.GetLength(), &extent);
        ::ReleaseDC(ok, dc);
        // The right edge stays put. With a text 90 wide in a button 75 wide, the new width is 98
        // and the left edge moves to the right edge less 98.
        if (extent.cx + 8 > box.right - box.left)
            ::MoveWindow(ok, box.right - (extent.cx + 8), box.top, extent.cx + 8, box.bottom - box.top, TRUE);
    }
    UpdateButtons();
    return TRUE;
}

// Selecting a row from code sends no LBN_SELCHANGE, so the methods that change the selection
// themselves have to call this. Rename and Delete stay disabled for the default workspace.
void CSelectProfileDlg::UpdateButtons()
{
    const CString selected = SelectedText();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), m_list.GetCurSel() >= 0);
    const BOOL editable = !selected.IsEmpty() && !SameName(selected, DevelopText(kTextDefaultShown));
    m_btnRename.EnableWindow(editable);
    m_btnDelete.EnableWindow(editable);
}

// Turns the shown default name back into its key name before storing it, the reverse of what
// OnInitDialog does. It records the choice and creates no workspace key.
void CSelectProfileDlg::OnOK()
{
    if (m_list.GetCurSel() < 0)
        return;
    CString name = SelectedText();
    if (SameName(name, DevelopText(kTextDefaultShown)))
        name = DevelopText(kTextDefaultKey);
    m_strName = name;
    CSettingsKey application(HKEY_CURRENT_USER, ParentKey(m_root).c_str());
    application.SetString(kLastWorkspaceValue, name.GetString());
    CDialog::OnOK();
}

void CSelectProfileDlg::Add()
{
    CString name;
    if (AskName(name) != IDOK)
    {
        UpdateButtons();
        return;
    }
    const int added = m_list.AddString(name.GetString());
    if (added >= 0)
        m_list.SetCurSel(added);
    // A new workspace is chosen at once. OnOK takes its name from the selected row, so the
    // selection has to be set first.
    OnOK();
}

void CSelectProfileDlg::Rename()
{
    const int selected = m_list.GetCurSel();
    const CString old = SelectedText();
    if (selected < 0 || old.IsEmpty() || SameName(old, DevelopText(kTextDefaultShown)))
        return;
    CString name = old;
    // A change of case alone is dropped too: both spellings reach the same registry key, and
    // deleting the old name below would remove the workspace itself.
    if (AskName(name) != IDOK || name.IsEmpty() || SameName(name, old))
        return;
    for (CString& n : m_names)
        if (n == old)
        {
            n = name;
            break;
        }
    // The row is deleted and inserted again at the same index, so the renamed workspace keeps its
    // place, and the selection lost with the old row is set again.
    m_list.DeleteString(UINT(selected));
    m_list.InsertString(selected, name.GetString());
    m_list.SetCurSel(selected);
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr) !=
        ERROR_SUCCESS)
        return;
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyExW(root, old.GetString(), 0, KEY_READ, &from) == ERROR_SUCCESS &&
        RegCreateKeyExW(root, name.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) == ERROR_SUCCESS)
        CopyTree(from, to);
    if (from)
        RegCloseKey(from);
    if (to)
        RegCloseKey(to);
    RegDeleteTreeW(root, old.GetString());
    RegCloseKey(root);
    UpdateButtons();
}

// The Delete key also leads here, whatever the state of the button, so the method itself refuses
// an empty selection and the default workspace. The row goes only after the registry deletion has
// succeeded.
void CSelectProfileDlg::Delete()
{
    const int selected = m_list.GetCurSel();
    const CString name = SelectedText();
    if (selected < 0 || name.IsEmpty() || SameName(name, DevelopText(kTextDefaultShown)))
        return;
    m_names.erase(std::remove_if(m_names.begin(), m_names.end(), [&](const CString& n) { return n == name; }),
                  m_names.end());
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_root.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr) !=
        ERROR_SUCCESS)
        return;
    const LSTATUS deleted = RegDeleteTreeW(root, name.GetString());
    RegCloseKey(root);
    if (deleted != ERROR_SUCCESS)
        return;
    m_list.DeleteString(UINT(selected));
    const int count = m_list.GetCount();
    // The row that moved up is selected, or the new last one: deleting index 4 of five rows leaves
    // four, and the smaller of 4 and 3 is 3.
    if (count > 0)
        m_list.SetCurSel(std::min(selected, count - 1));
    UpdateButtons();
}

BOOL CSelectProfileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED)
        switch (id)
        {
        case kAdd: Add(); return TRUE;
        case kRename: Rename(); return TRUE;
        case kDelete: Delete(); return TRUE;
        case kHelp: HtmlHelpW(m_hWnd, nullptr, HH_HELP_CONTEXT, kHelpContext); return TRUE;
        default: break;
        }
    if (id == kList && HIWORD(wParam) == LBN_SELCHANGE)
    {
        UpdateButtons();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// A key press goes to the control with the focus, not to the dialog, so the Delete key is caught
// here before it is dispatched. The message is still passed on to the base class.
BOOL CSelectProfileDlg::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE)
        Delete();
    return CDialog::PreTranslateMessage(msg);
}

// Windows sends the drawing requests of an owner-drawn control to its parent, with the control's
// id in wParam, so the dialog hands them to the list.
LRESULT CSelectProfileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM && wParam == kList)
    {
        m_list.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the name ----

BOOL CAddProfileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The proposed name is selected whole, so typing replaces it. EM_LIMITTEXT restrains what the
    // user types, not the text set from code.
    HWND edit = ::GetDlgItem(m_hWnd, kEdit);
    ::SetWindowTextW(edit, m_strName.GetString());
    ::SendMessageW(edit, EM_LIMITTEXT, kMaxNameLength, 0);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    return TRUE;
}

// Returns 0 for a usable name, otherwise the id of the text that tells why not. On a rename the
// list still holds the old name, so confirming it unchanged is refused as used.
UINT CAddProfileDlg::CheckName(const CString& name, const std::vector<CString>& existing)
{
    if (name.IsEmpty())
        return kTextEmpty;
    if (SameName(name, DevelopText(CSelectProfileDlg::kTextDefaultKey)) ||
        SameName(name, DevelopText(CSelectProfileDlg::kTextLiveKey)))
        return kTextUsed;
    for (const CString& n : existing)
        if (SameName(n, name))
            return kTextUsed;
    if (!ValidateFileNameDefault(nullptr, nullptr, name.GetString()))
        return kTextBadName;
    return 0;
}

// A refusal returns without calling the base class, which keeps the dialog open for another try;
// m_strName changes only for an accepted name.
void CAddProfileDlg::OnOK()
{
    WCHAR text[64] = {};
    HWND edit = ::GetDlgItem(m_hWnd, kEdit);
    ::GetWindowTextW(edit, text, 64);
    const CString name(text);
    const UINT refusal = CheckName(name, m_existing);
    if (refusal == kTextEmpty)
    {
        MessageBoxW(m_hWnd, DevelopText(kTextEmpty).GetString(), nullptr, MB_OK);
        return;
    }
    if (refusal)
    {
        MessageBoxW(m_hWnd, DevelopText(refusal).GetString(), DevelopText(kCaptionWarning).GetString(),
                    MB_OK | MB_ICONWARNING);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    m_strName = name;
    CDialog::OnOK();
}
