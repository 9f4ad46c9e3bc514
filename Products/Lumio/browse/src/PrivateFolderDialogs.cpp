/*
 * Asks for private folder passwords and for the folder that restored files go to, in modal
 * dialogs. The password dialogs share one path: OnOK moves the typed text out of the edits into
 * CSecretText members, Accept judges those, and a refusal clears them and keeps the dialog open.
 * The dialog for a new password extends both steps with a confirmation.
 * InstallPrivateFolderDialogs hands the password dialogs over as callbacks, so it must run before
 * those prompts are needed. The restore dialog stands apart and works on a plain path.
 */
#include "Products/Lumio/browse/PrivateFolderDialogs.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/PrivateFolders.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/MessageBox.h"
#include "ProgramText.h"

#include <algorithm>

#include <vector>

namespace
{
void Warn(HWND owner, UINT text, UINT caption)
{
    MessageBoxW(owner, browse_text::LoadText(text).GetString(), browse_text::LoadText(caption).GetString(),
                MB_OK | MB_ICONWARNING);
}

// Wipes a buffer the compiler may not leave out.
void Wipe(std::vector<char16_t>& buffer)
{
    volatile char16_t* p = buffer.data();
    for (std::size_t i = 0; i < buffer.size(); ++i)
        p[i] = 0;
}
} // namespace

BOOL CPrivateFolderPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SendMessageW(::GetDlgItem(m_hWnd, kPasswordEdit), EM_LIMITTEXT, kMostCharacters, 0);
    ::SetFocus(::GetDlgItem(m_hWnd, kPasswordEdit));
    return FALSE; // the focus is set
}

// Moves the text rather than copying it: the buffer is wiped and the edit emptied, so after a
// refused OK the user starts with blank edits.
void CPrivateFolderPasswordDlg::TakeEdit(int id, CSecretText& out)
{
    HWND edit = ::GetDlgItem(m_hWnd, id);
    // One more than the length, for the terminating null: "abc" needs 4. An empty edit, or a
    // length of 0 after a failure, still gives a valid buffer holding an empty string.
    std::vector<char16_t> buffer(static_cast<std::size_t>(std::max(0, ::GetWindowTextLengthW(edit))) + 1, u'\0');
    ::GetWindowTextW(edit, buffer.data(), static_cast<int>(buffer.size()));
    out.Assign(buffer.data());
    // Must come before the vector goes out of scope, since freeing memory does not clear it.
    Wipe(buffer);
    ::SetWindowTextW(edit, u"");
}

// Judges the member, not the edit, which ReadEdits has already emptied.
bool CPrivateFolderPasswordDlg::Accept()
{
    if (password.IsEmpty())
    {
        Warn(m_hWnd, kTextNoPassword, kCaptionNoPassword);
        return false;
    }
    return true;
}

void CPrivateFolderPasswordDlg::ReadEdits() { TakeEdit(kPasswordEdit, password); }

void CPrivateFolderPasswordDlg::OnOK()
{
    ReadEdits();
    // On refusal the password is dropped and the focus goes back for another try. On success it
    // stays in the member, where the caller fetches it after DoModal.
    if (!Accept())
    {
        password.Clear();
        ::SetFocus(::GetDlgItem(m_hWnd, kPasswordEdit));
        return;
    }
    CDialog::OnOK();
}

// ---- the new password --------------------------------------------------------------------

BOOL CCreatePrivateFolderDlg::OnInitDialog()
{
    CPrivateFolderPasswordDlg::OnInitDialog();
    ::SendMessageW(::GetDlgItem(m_hWnd, kConfirmEdit), EM_LIMITTEXT, kMostCharacters, 0);
    // The base class has already put the focus in the password edit, and TRUE would let the dialog
    // manager move it.
    return FALSE;
}

void CCreatePrivateFolderDlg::ReadEdits()
{
    // Both edits are read before anything is judged, so both are emptied even when the password
    // turns out to be missing.
    CPrivateFolderPasswordDlg::ReadEdits();
    TakeEdit(kConfirmEdit, confirmation);
}

bool CCreatePrivateFolderDlg::Accept()
{
    // The empty check has to come first, as two empty edits would compare equal. The confirmation
    // is cleared on this way out too.
    if (!CPrivateFolderPasswordDlg::Accept())
    {
        confirmation.Clear();
        return false;
    }
    // The answer is kept in a local so that the confirmation can be cleared before the warning box
    // waits for the user. The password itself is cleared by OnOK after the refusal.
    const bool same = password.Equals(confirmation);
    confirmation.Clear();
    if (!same)
    {
        Warn(m_hWnd, kTextMismatch, kCaptionMismatch);
        return false;
    }
    return true;
}

// ---- the password to open ----------------------------------------------------------------

BOOL CIncorrectPrivateFolderPasswordDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kStartOverButton && HIWORD(wParam) == BN_CLICKED)
    {
        // Whatever was typed is dropped unread.
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kPasswordEdit), u"");
        password.Clear();
        // Closes with IDOK but past OnOK, so the check for an empty password does not run. The
        // caller tells this case from a typed password by GetStartOver.
        startOver = 1;
        EndDialog(IDOK);
        return TRUE;
    }
    return CPrivateFolderPasswordDlg::OnCommand(wParam, lParam);
}

// ---- where restored files go ---------------------------------------------------------------

CRestorePrivateFolderFilesDlg::CRestorePrivateFolderFilesDlg(const std::u16string& destination,
                                                             CDataManager* dataManager, CWnd* parent)
    : CDialog(kTemplate, parent), destination(destination), dataManager(dataManager)
{
}

BOOL CRestorePrivateFolderFilesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    browseIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowseIcon));
    if (HWND button = ::GetDlgItem(m_hWnd, kBrowseButton); button && browseIcon)
        SetButtonIconThemed(button, browseIcon);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kPathEdit), destination.c_str());
    return TRUE;
}

std::u16string CRestorePrivateFolderFilesDlg::EditText() const
{
    HWND edit = ::GetDlgItem(m_hWnd, kPathEdit);
    std::u16string text(static_cast<std::size_t>(std::max(0, ::GetWindowTextLengthW(edit))) + 1, u'\0');
    // Cuts the string to the characters really copied, which also drops the place for the null:
    // "abc" is read into 4 and cut to 3.
    text.resize(static_cast<std::size_t>(std::max(0, ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
    return text;
}

namespace
{
// The entry of the folder the browser answered: the data manager's for a
// path, or the computer's or the network's fixed root for its own text.
DirEntryRefCountPtr PickedEntry(CDataManager* dataManager, const WCHAR* path)
{
    // The data manager is asked first; the fixed roots are tried only when it has no entry for the
    // path. Their text must match exactly, case included, and a null path matches neither.
    if (DirEntryRefCountPtr entry = dataManager->GetDirEntry(path); !entry.IsNull())
        return entry;
    // The computer's and the network's own texts ("computer:///") are no
    // paths of the file system: they are known as the fixed roots they are.
    for (const int root : {int(CFolderFactory::Computer), int(CFolderFactory::Network)})
        if (DirEntryRefCountPtr fixed = dataManager->GetFixedRoot(root); !fixed.IsNull())
            if (const CWideString own = fixed->GetPath(FALSE); own.GetText() && *own.GetText() && path &&
                                                               std::u16string_view(own.GetText()) == std::u16string_view(path))
                return fixed;
    return {};
}
} // namespace

// Puts the chosen folder into the edit only. A cancelled browser, or a choice that is refused,
// leaves the edit as it was.
void CRestorePrivateFolderFilesDlg::Browse()
{
    WCHAR path[MAX_PATH] = {};
    // At most MAX_PATH - 1 characters, 259, are copied, so the last place of the zeroed buffer
    // stays null. The same buffer takes the typed path in and brings the choice back.
    const std::u16string typed = EditText().substr(0, MAX_PATH - 1);
    std::copy(typed.begin(), typed.end(), path);
    if (!win::BrowseForFolderPathW(m_hWnd, browse_text::LoadText(kTextBrowseTitle).GetString(),
                                   BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS, path))
        return;
    // The browser's own text is the fallback when there is no data manager, no entry is found or
    // the entry has no path.
    std::u16string chosen = path;
    if (dataManager)
        if (const DirEntryRefCountPtr entry = PickedEntry(dataManager, path); !entry.IsNull())
        {
            // The computer and the network hold no files of their own.
            if (entry->GetKind() == kComputerRootKind || entry->GetKind() == kNetworkRootKind)
            {
                const CWideString name = entry->GetDisplayName();
                WCHAR text[1024] = {};
                // The loaded text is the format and takes the entry's display name, with an empty
                // string standing in for a null one.
                swprintf_s(text, 1024, browse_text::LoadText(kTextNotAFolder).GetString(),
                           name.GetText() ? name.GetText() : u"");
                // The warning carries the dialog's own title.
                CString caption;
                GetWindowText(caption);
                MessageBoxW(m_hWnd, text, caption.GetString(), MB_OK | MB_ICONWARNING);
                return;
            }
            const CWideString entryPath = entry->GetPath(FALSE);
            if (entryPath.GetText() && *entryPath.GetText())
                chosen = entryPath.GetText();
        }
    if (!chosen.empty())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kPathEdit), chosen.c_str());
}

void CRestorePrivateFolderFilesDlg::OnOK()
{
    // Taken while the edit still exists, and only on OK, so a cancelled dialog keeps the
    // destination it was given.
    destination = EditText();
    CDialog::OnOK();
}

BOOL CRestorePrivateFolderFilesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kBrowseButton && HIWORD(wParam) == BN_CLICKED)
    {
        Browse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CRestorePrivateFolderFilesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // The dialog's children still exist during WM_DESTROY, so the button can be found and let
        // go of its icon.
        if (HWND button = ::GetDlgItem(m_hWnd, kBrowseButton))
            ReleaseButtonIconThemed(button);
        if (browseIcon)
            ::DestroyIcon(browseIcon);
        browseIcon = nullptr;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void InstallPrivateFolderDialogs()
{
    PrivateFolderPrompts prompts;
    prompts.askPassword = [](CSecretText& password, bool& createNew, HWND owner) {
        CIncorrectPrivateFolderPasswordDlg dialog(CWnd::FromHandle(owner));
        // On cancel both arguments keep the values the caller passed in.
        if (dialog.DoModal() != IDOK)
            return;
        // Starting over also ends in IDOK, with createNew true and an empty password; an accepted
        // password comes with createNew false.
        createNew = dialog.GetStartOver() != 0;
        password = dialog.GetPassword();
    };
    prompts.askNewPassword = [](CSecretText& password, HWND owner) {
        CCreatePrivateFolderDlg dialog(CWnd::FromHandle(owner));
        // IDOK here means the password was not empty and matched its confirmation; otherwise the
        // argument is untouched.
        if (dialog.DoModal() == IDOK)
            password = dialog.GetPassword();
    };
    // The callbacks capture nothing, so they stay valid after this function returns. Each call
    // builds its own dialog, and no password is kept between prompts.
    SetPrivateFolderPrompts(std::move(prompts));
}
