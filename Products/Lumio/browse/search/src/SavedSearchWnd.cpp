// The saved-search bar (SavedSearchWnd.h).
#include "Products/Lumio/browse/search/SavedSearchWnd.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/search/SearchParts.h"

#include <algorithm>

// Runs the bar that picks, loads, saves and deletes saved searches for the search panes. The
// drop-down list is filled from the saved-search folder, and its selection is what tells the bar
// which search is current. Loading reads a SavedSearch and hands it to whichever of the quick,
// basic and advanced parts are present; saving collects from them in the same way. Refill drops
// the selection, so code that wants to keep it reads SelectedName first and calls Select
// afterwards. New and deleted searches are announced through the browser when there is one.
CSavedSearchWnd::CSavedSearchWnd(const SavedSearchParts& given)
    : CResizingDialog(kTemplate), parts(given), folder(given.folder)
{
}

CSavedSearchWnd::~CSavedSearchWnd() = default;

BOOL CSavedSearchWnd::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // The list takes the pane's width; its two buttons keep to the right edge.
    AddAnchor(kNames, kAnchorStretch, kAnchorFixed);
    AddAnchor(kMenuButton, kAnchorMove, kAnchorFixed);
    AddAnchor(kDeleteButton, kAnchorMove, kAnchorFixed);
    HideGrip();
    Refill();
    return TRUE;
}

// Leaves nothing selected, and disables the list when the folder has no searches. Setting the
// selection by message sends no CBN_SELCHANGE, so a refill does not load anything into the panes.
void CSavedSearchWnd::Refill()
{
    HWND names = ::GetDlgItem(m_hWnd, kNames);
    ::SendMessageW(names, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& name : folder.List())
        ::SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::EnableWindow(names, ::SendMessageW(names, CB_GETCOUNT, 0, 0) > 0);
    ::SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

std::u16string CSavedSearchWnd::SelectedName() const
{
    HWND names = ::GetDlgItem(m_hWnd, kNames);
    const LRESULT chosen = ::SendMessageW(names, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected.
    if (chosen < 0)
        return u"";
    // One character more than the text, because CB_GETLBTEXT also writes the terminating null; the
    // resize then cuts the string to the count returned. A five-letter name gets a buffer of 6 and
    // ends at 5. An error of -1 is raised to 0 and gives an empty name.
    std::u16string name(static_cast<size_t>(std::max<LRESULT>(0, ::SendMessageW(names, CB_GETLBTEXTLEN, chosen, 0))) + 1,
                        u'\0');
    name.resize(static_cast<size_t>(
        std::max<LRESULT>(0, ::SendMessageW(names, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(name.data())))));
    return name;
}

void CSavedSearchWnd::Select(const std::u16string& name)
{
    HWND names = ::GetDlgItem(m_hWnd, kNames);
    if (name.empty())
    {
        ::SendMessageW(names, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    ::SendMessageW(names, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
}

// Reads the search before it touches any part, so a failed read shows a message and leaves the
// panes as they were. An empty name returns false without a message, which lets callers pass
// SelectedName unchecked. They pass select as false when the list already shows the name.
bool CSavedSearchWnd::Load(const std::u16string& name, bool select)
{
    if (name.empty())
        return false;
    SavedSearch saved;
    if (!folder.Load(name, saved))
    {
        ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextCannotRead, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (parts.quick)
        parts.quick->ReadFromSavedSearch(saved);
    if (parts.basic)
        parts.basic->ReadFromSavedSearch(saved);
    if (parts.advanced)
    {
        CDataManager* data = parts.browser ? parts.browser->GetDatabase() : nullptr;
        CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
        parts.advanced->ReadCriteria(saved, data, [handler](int tag) -> const MetadataField* {
            // A tag outside the table's range, or a bar without a database, is answered with null
            // and does not reach GetTagField.
            return handler && tag >= 0 && tag < MetadataTagCount ? handler->GetTagField(tag) : nullptr;
        });
    }
    if (select)
        Select(name);
    NoteFrameJournal(u"saved search loaded " + name);
    return true;
}

// Starts from a fresh SavedSearch, so a part that is not present leaves its settings at their
// defaults in what is written; nothing is carried over from an earlier search of that name.
bool CSavedSearchWnd::SaveUnder(const std::u16string& name)
{
    SavedSearch saved;
    if (parts.quick)
        parts.quick->WriteToSavedSearch(saved);
    if (parts.basic)
        parts.basic->WriteToSavedSearch(saved);
    if (parts.advanced)
        parts.advanced->WriteCriteria(saved);
    if (!folder.Save(name, saved))
    {
        ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextCannotWrite, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    NoteFrameJournal(u"saved search saved " + name);
    return true;
}

bool CSavedSearchWnd::SaveAs()
{
    CSavedSearchNameDlg dialog(this);
    dialog.folder = &folder;
    if (dialog.DoModal() != IDOK || !SaveUnder(dialog.name))
        return false;
    // The new name is not in the list until it is refilled, so this has to come before Select.
    Refill();
    Select(dialog.name);
    Tell(SavedSearchUT::kCreated, dialog.name);
    return true;
}

bool CSavedSearchWnd::Save()
{
    const std::u16string name = SelectedName();
    // Saving under the selected name leaves the list as it is and sends no notice, unlike SaveAs.
    return name.empty() ? SaveAs() : SaveUnder(name);
}

// Returns true only when a search was written. No changes, the answer No, a cancelled name dialog
// and a failed write all give false.
bool CSavedSearchWnd::AskToSave()
{
    const bool changes = (parts.quick && parts.quick->HasChanges()) || (parts.basic && parts.basic->HasChanges()) ||
                         (parts.advanced && parts.advanced->HasChanges());
    if (!changes)
        return false;
    const UINT question = SelectedName().empty() ? kTextSaveNew : kTextSaveChanged;
    if (ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return Save();
}

void CSavedSearchWnd::Reset()
{
    if (parts.quick)
        parts.quick->Reset();
    if (parts.basic)
        parts.basic->Clear();
    if (parts.advanced)
        parts.advanced->RemoveAll();
    Select(u"");
}

void CSavedSearchWnd::SelectAndLoad(const std::u16string& name)
{
    Refill();
    Select(name);
    // Loads what the list reports as selected; if nothing could be selected, the empty name makes
    // Load return quietly.
    Load(SelectedName(), /*select=*/false);
}

void CSavedSearchWnd::AfterRename(const std::u16string& oldName, const std::u16string& newName)
{
    // Read before Refill clears it. If the renamed search was the selected one, the selection
    // follows it to the new name.
    const std::u16string kept = SelectedName();
    Refill();
    Select(kept == oldName ? newName : kept);
}

void CSavedSearchWnd::AfterDelete(const std::u16string& name)
{
    const std::u16string kept = SelectedName();
    Refill();
    // When the deleted search was the selected one, the list stays without a selection.
    if (kept != name)
        Select(kept);
}

void CSavedSearchWnd::ShowMenu()
{
    // Owns the submenu shown below, so destroying it at the end frees both.
    HMENU resource = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenu));
    if (!resource)
        return;
    RECT bar{};
    ::GetWindowRect(m_hWnd, &bar);
    // Its entries come back as the bar's commands 21415 and 21416.
    ::TrackPopupMenu(::GetSubMenu(resource, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, bar.left, bar.bottom, 0,
                     m_hWnd, nullptr);
    ::DestroyMenu(resource);
}

void CSavedSearchWnd::DeleteChosen()
{
    const std::u16string name = SelectedName();
    if (!folder.ConfirmDelete(name, m_hWnd))
        return;
    NoteFrameJournal(u"saved search deleted " + name);
    if (parts.browser)
        Tell(SavedSearchUT::kDeleted, name); // the list is refreshed when the notice comes back
    else
        AfterDelete(name);
}

void CSavedSearchWnd::Tell(int action, const std::u16string& name)
{
    if (!parts.browser)
        return;
    // Lives on the stack, so the pointer passed on is valid only until Notify returns.
    SavedSearchUT notice;
    notice.action = action;
    notice.name = CString(name.c_str());
    parts.browser->Notify(&notice);
}

BOOL CSavedSearchWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kNames && code == CBN_SELCHANGE)
    {
        Load(SelectedName(), /*select=*/false);
        return TRUE;
    }
    // Menu entries arrive with a notification code of 0, as button clicks do, so one switch serves
    // both the buttons and the menu's commands.
    if (code == BN_CLICKED || code == 0)
        switch (id)
        {
        case kMenuButton:
            ShowMenu();
            return TRUE;
        case kDeleteButton:
            DeleteChosen();
            return TRUE;
        case kSaveCommand:
            Save();
            return TRUE;
        case kSaveAsCommand:
            SaveAs();
            return TRUE;
        default:
            break;
        }
    return CDialog::OnCommand(wParam, lParam);
}

// Enter loads the selected search. The base OnOK is not called, because it would end the dialog.
void CSavedSearchWnd::OnOK() { Load(SelectedName(), /*select=*/false); }
