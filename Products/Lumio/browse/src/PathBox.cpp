/*
 * Runs the path combo box of the browser: it shows the current folder, keeps a most-recent-first
 * history, and sends the host to a folder that was typed or picked. A new path comes in through
 * SetPath, which records it when one folder is shown; Return or a picked row goes through
 * Navigate, which checks the entry before the host browses to it. Each history row may own a shell
 * id list, separate from the copy in currentList, so a row's list is freed before the row is
 * deleted. The history is loaded in OnCreate and saved in OnDestroy.
 */
#include "Products/Lumio/browse/PathBox.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/PathHistory.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/AutoComplete.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemParameters.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <string>
#include <vector>

namespace
{
// The size passed to GetFileSize: whatever the entry can tell at once.
constexpr int kAnySizeSource = 3;

// CB_GETLBTEXTLEN leaves out the terminator, hence the extra place. A bad index gives an empty
// string.
std::u16string ComboText(HWND combo, int index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT copied =
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

// CB_ERR must not be taken for a pointer. Null also stands for a row without an id list.
LPITEMIDLIST ComboList(HWND combo, int index)
{
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<LPITEMIDLIST>(data);
}

// An empty prefix matches nothing; otherwise RemoveItemsStartingWith would clear the whole history
// when a path is empty.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() &&
           _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

// ---- the base ------------------------------------------------------------------------------------

CBasePathBox::CBasePathBox(const PathBoxOptions& options)
    : host(options.host), shownFolderCount(options.shownFolderCount), dataManager(options.dataManager)
{
}

// The host's database goes first; the one from the options serves when there is no host or it has
// none.
CDataManager* CBasePathBox::Database() const
{
    CDataManager* dm = host ? host->GetDatabase() : nullptr;
    return dm ? dm : dataManager;
}

CBasePathBox::~CBasePathBox() = default;

// Without a callback one folder is assumed, so ViewShowsFolders is true and SetPath records
// history.
int CBasePathBox::ShownFolderCount() const { return shownFolderCount ? shownFolderCount() : 1; }

bool CBasePathBox::ViewShowsFolders() const { return ShownFolderCount() > 0; }

void CBasePathBox::ShowDropDown(BOOL show)
{
    if (CComboBox* box = GetComboBox())
    {
        box->SetFocus();
        box->ShowDropDown(show);
    }
}

BOOL CBasePathBox::IsDroppedDown()
{
    CComboBox* box = GetComboBox();
    return box && box->GetSafeHwnd() ? box->GetDroppedState() : FALSE;
}

int CBasePathBox::GetItemHeight(int index)
{
    CComboBox* box = GetComboBox();
    return box && box->GetSafeHwnd() ? box->GetItemHeight(index) : 0;
}

void CBasePathBox::SetText(const CString& text)
{
    if (CComboBox* box = GetComboBox())
        box->SetWindowText(text.GetString());
}

// The flag is set before the list closes, so that a CBN_SELENDOK sent on the way does not
// navigate. It holds until the next CBN_DROPDOWN clears it.
void CBasePathBox::RestoreText()
{
    cancelled = true;
    if (IsDroppedDown())
    {
        GetComboBox()->ShowDropDown(FALSE);
        SetFocus();
    }
    SetText(pathText);
}

void CBasePathBox::GetState(PathBoxState& state)
{
    state = PathBoxState{};
    if (ViewShowsFolders())
        state = PathBoxState{pathText, -1, kFolderStateType};
}

// States of another type are ignored. The image of -1 makes AddToHistory look up the icon itself.
void CBasePathBox::ApplyState(const PathBoxState& state)
{
    if (!state.IsEmpty() && state.type == kFolderStateType)
        SetPath(state.text, kPathKind, -1, nullptr);
}

int CBasePathBox::RemoveItemsStartingWith(HWND combo, const CString& prefix)
{
    int removed = 0;
    const std::u16string start = prefix.GetString();
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Backwards, so that a deletion does not shift the rows still to be tested.
    for (int i = count - 1; i >= 0; --i)
        if (StartsWithNoCase(ComboText(combo, i), start))
        {
            ShellFree(ComboList(combo, i));
            SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
            ++removed;
        }
    return removed;
}

// Drops the history rows under the OfflineMedia root. OnDestroy calls it before saving, so they
// are not stored.
void CBasePathBox::RemoveFolderHistory()
{
    CComboBox* box = GetComboBox();
    CDataManager* dm = Database();
    if (!box || !box->GetSafeHwnd() || !dm || !dm->GetFolderFactory())
        return;
    DirEntryRefCountPtr root = dm->GetFolderFactory()->GetFixedRoot(CFolderFactory::OfflineMedia);
    if (root.IsNull())
        return;
    RemoveItemsStartingWith(box->GetSafeHwnd(), CString(EntryPathText(root).c_str()));
}

// -1 stands for no icon: the view shows no folders, or the path is empty or unknown.
int CBasePathBox::GetPathIconIndex(CDataManager* dataManager, bool viewShowsFolders, const CString& path, BOOL open)
{
    if (!viewShowsFolders || !dataManager || path.IsEmpty())
        return -1;
    DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.GetString());
    return entry.IsNull() ? -1 : entry->GetIconIndex(open, FALSE);
}

// ---- the path box --------------------------------------------------------------------------------

CPathBox::CPathBox(const PathBoxOptions& options) : CBasePathBox(options) {}

// The window is destroyed while this object is still whole, so WM_DESTROY reaches
// CPathBox::WindowProc and the history is saved.
CPathBox::~CPathBox()
{
    if (m_hWnd)
        DestroyWindow();
    ShellFree(currentList);
}

BOOL CPathBox::Create(CWnd* parent, UINT id) { return CreateBox(parent, id, kWidth, kHeight); }

int CPathBox::OnCreate()
{
    if (!combo.CreateDropDown(this, kComboId, kWidth, kDropHeight))
        return -1;
    // Completion has to be attached to the edit field inside the combo.
    if (HWND edit = ::GetDlgItem(combo.GetSafeHwnd(), IDC_COMBOEDIT))
        SHAutoComplete(edit, SHACF_FILESYS_ONLY | SHACF_USETAB | SHACF_FILESYSTEM);
    CDataManager* dm = Database();
    LoadPathHistory(combo.GetSafeHwnd(), kProductKeyPath, kHistoryValue, dm);
    // Folders gone since, and items that are no folders, are not offered again.
    for (int i = combo.GetCount() - 1; i >= 0 && dm; --i)
    {
        // Rows go from last to first, so a deletion leaves the remaining indexes right. Without a
        // database nothing can be checked and all rows stay.
        DirEntryRefCountPtr entry = dm->GetDirEntry(ComboText(combo.GetSafeHwnd(), i).c_str());
        if (entry.IsNull() || !entry->Exists(TRUE, FALSE) ||
            !(entry->IsFolder(TRUE, FALSE, FALSE) || entry->IsRootPath()))
        {
            ShellFree(ComboList(combo.GetSafeHwnd(), i));
            combo.DeleteString(static_cast<UINT>(i));
        }
    }
    combo.UseMessageFont(font, this);
    return 0;
}

// The order matters: an optional clearing and the removal of offline folders come before the save
// so that they reach the stored history, and the id lists are freed only after it, since the rows
// hold them until then.
void CPathBox::OnDestroy()
{
    bool clear = false;
    if (host)
        if (COptions* store = host->GetOptions())
            clear = store->GetBrowserOptions().Lock()->clearHistoryOnExit != 0;
    if (clear)
    {
        FreePathHistoryLists(combo.GetSafeHwnd());
        combo.ResetContent();
    }
    RemoveFolderHistory();
    font.DeleteObject();
    SavePathHistory(combo.GetSafeHwnd(), /*putCurrent=*/false, kHistoryLimit, /*maxBytes=*/0, kProductKeyPath,
                    kHistoryValue);
    FreePathHistoryLists(combo.GetSafeHwnd());
}

int CPathBox::GetDropDownItemHeight()
{
    RECT client{};
    if (combo.GetSafeHwnd())
        combo.GetClientRect(&client);
    return client.bottom - client.top;
}

CString CPathBox::EditText() const
{
    CString text;
    combo.GetWindowText(text);
    return text;
}

// Keeps its own copy, so the caller's list may go away. The same pointer returns early, because
// freeing it first would leave nothing to copy.
void CPathBox::SetCurrentList(LPCITEMIDLIST list)
{
    if (list == currentList)
        return;
    ShellFree(currentList);
    currentList = list ? CopyPidl(list) : nullptr;
}

// Only a path shown as the single folder enters the history. With several folders shown, or
// another kind of text, just the edit field changes.
void CPathBox::SetPath(const CString& text, int kind, int image, LPCITEMIDLIST list)
{
    pathText = text;
    SetCurrentList(list);
    if (kind == kPathKind && ShownFolderCount() == 1)
        AddToHistory(image);
    else
        SetText(text);
}

// Puts pathText at the top and removes its earlier row, so each place appears once, newest first.
// A negative image is looked up; if there is still none, the icon is cleared.
void CPathBox::AddToHistory(int image)
{
    if (image < 0)
        image = GetPathIconIndex(Database(), ViewShowsFolders(), pathText, FALSE);
    combo.SetIcon(image >= 0 ? win::SystemImageList(/*small=*/true) : nullptr, image);
    const HWND box = combo.GetSafeHwnd();
    combo.SetWindowText(pathText.GetString());
    const std::u16string text = pathText.GetString();
    for (int i = combo.GetCount() - 1; i >= 0; --i)
    {
        LPITEMIDLIST list = ComboList(box, i);
        // Text alone is not enough: two rows with the same text but different id lists are
        // different places and both stay.
        const bool sameFolder = (list == nullptr && currentList == nullptr) ||
                                (list && currentList && IsSamePIDL(list, currentList));
        if (ComboText(box, i) == text && sameFolder)
        {
            ShellFree(list);
            combo.DeleteString(static_cast<UINT>(i));
        }
    }
    combo.SetRedraw(FALSE);
    combo.InsertString(0, pathText.GetString());
    // The row gets a copy of its own, because rows and currentList are freed independently.
    combo.SetItemDataPtr(0, currentList ? CopyPidl(currentList) : nullptr);
    combo.SetCurSel(0);
    combo.SetRedraw(TRUE);
}

// Returns TRUE once the host was told to browse. A picked row is checked through its id list,
// typed text through its trimmed path; with neither, or without a database, it is refused.
BOOL CPathBox::Navigate(const CString& typed, LPCITEMIDLIST list)
{
    CString text = typed;
    text.Trim();
    CDataManager* dm = Database();
    DirEntryRefCountPtr entry;
    bool accepted = false;
    if (dm && list)
    {
        // The list may belong to a history row, so it is used only here: AddToHistory can later
        // free that row and its list. If it has no file-system path, the entry stays null and is
        // refused.
        WCHAR path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(list, path))
            entry = dm->GetDirEntry(path);
        accepted = !entry.IsNull() && entry->Exists(TRUE, FALSE) &&
                   (entry->IsFolder(TRUE, FALSE, FALSE) || entry->IsRootPath());
    }
    else if (dm && !text.IsEmpty())
    {
        entry = dm->GetDirEntry(text.GetString());
        if (!entry.IsNull() && entry->Exists(TRUE, FALSE))
        {
            double size = 0;
            // Typed text may also name a file, provided its size can be read and is not zero.
            accepted = entry->IsFolder(TRUE, TRUE, FALSE) || entry->IsRootPath() ||
                       (entry->GetFileSize(&size, kAnySizeSource) && size != 0);
        }
    }
    if (accepted)
    {
        CDirRefTable table;
        table.Add(entry);
        host->BrowseFolders(table, 0, 0);
        if (HWND hostWindow = host->GetHostWindow())
            ::SetTimer(hostWindow, kHostTimer, kHostTimerMs, nullptr);
        return TRUE;
    }
    // Refused: say so and go back to the current folder.
    WCHAR format[512] = {};
    // Without the resource text the message is just the path.
    if (LoadStringW(AfxGetResourceHandle(), kRefusedText, format, 512) <= 0)
        wcscpy_s(format, 512, u"%s");
    CString message;
    message.Format(format, text.GetString());
    CWinApp* app = AfxGetApp();
    MessageBoxW(combo.GetSafeHwnd(), message.GetString(), app && app->m_pszAppName ? app->m_pszAppName : u"Lumio",
                MB_OK | MB_ICONWARNING);
    int image = -1;
    if (dm && !pathText.IsEmpty())
    {
        DirEntryRefCountPtr current = dm->GetDirEntry(pathText.GetString());
        if (!current.IsNull())
            image = current->GetIconIndex(FALSE, FALSE);
    }
    // pathText was not changed by the attempt, so this puts the current folder back into the edit
    // field and at the top of the list.
    AddToHistory(image);
    combo.SetFocus();
    return FALSE;
}

// The two flags last from one opening of the list to the next. cancelled stops a selection after
// RestoreText; selectionEnded stops a later cancel from undoing a choice already made.
void CPathBox::OnComboNotify(UINT code)
{
    switch (code)
    {
    case CBN_DROPDOWN:
        cancelled = false;
        selectionEnded = false;
        break;
    case CBN_SELENDOK:
        if (!cancelled)
        {
            selectionEnded = true;
            const int chosen = combo.GetCurSel();
            if (chosen >= 0)
            {
                CString text;
                combo.GetLBText(chosen, text);
                Navigate(text, ComboList(combo.GetSafeHwnd(), chosen));
            }
            if (host)
                if (HWND hostWindow = host->GetHostWindow())
                    ::SetTimer(hostWindow, kHostTimer, kHostTimerMs, nullptr);
        }
        break;
    case CBN_SELENDCANCEL:
        if (!selectionEnded)
            RestoreText();
        break;
    default: break;
    }
}

LRESULT CPathBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETFOCUS:
        if (combo.GetSafeHwnd())
            combo.SetFocus();
        return 0;
    // Done before the base class sees the message, while the combo still exists and its rows can
    // be saved.
    case WM_DESTROY: OnDestroy(); break;
    default: break;
    }
    return CBasePathBox::WindowProc(message, wParam, lParam);
}

BOOL CPathBox::PreTranslateMessage(MSG* msg)
{
    const HWND focus = ::GetFocus();
    // The edit field is a child of the combo, not of this window; IsChild covers such deeper
    // descendants.
    const bool inside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    if (msg->message != WM_KEYDOWN || !inside)
        return CBasePathBox::PreTranslateMessage(msg);
    switch (msg->wParam)
    {
    case VK_TAB:
        if (host)
            host->FocusNextPane((GetKeyState(VK_SHIFT) & 0x8000) ? 0 : 1);
        return TRUE;
    case VK_RETURN:
        Navigate(EditText(), nullptr);
        // Start 0 and end -1 select the whole text, so the next typing replaces it.
        combo.SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        return TRUE;
    case VK_ESCAPE: RestoreText(); return TRUE;
    case VK_F4:
        if (IsDroppedDown())
            RestoreText();
        else
            ShowDropDown(TRUE);
        return TRUE;
    default:
        if (CBasePathBox::PreTranslateMessage(msg))
            return TRUE;
        // Other keys are delivered to the focused window right here and reported as handled, so no
        // outer window can take them as shortcuts while the user types a path.
        TranslateMessage(msg);
        DispatchMessageW(msg);
        return TRUE;
    }
}
