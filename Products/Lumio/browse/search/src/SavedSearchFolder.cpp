// The saved-search folder and the name dialog.
#include "Products/Lumio/browse/search/SavedSearchFolder.h"

#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"

#include <algorithm>
#include <cwctype>

namespace
{
// Keeps saved searches as one file per name in a single folder, and asks the user for names. The
// constructor settles the folder's path and makes it if missing; the other methods then work
// inside it by name. The contents are left to WriteSavedSearchFile and ReadSavedSearchFile.
// CSavedSearchNameDlg trims and checks what is typed, and RenameWithDialog lends it the folder so
// that it can ask before an existing name is taken.
constexpr UINT kCaption = 1034;

bool IsSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

std::u16string DefaultFolder()
{
    CString path;
    if (CLumioApp* app = GetLumioApp())
        app->GetGlobalOptions().GetSavedSearchesFolder(path);
    if (path.IsEmpty()) // without the program: where its options would put it
        return win32::Utf8ToUtf16(win32::UserDataDir()) + u"/Vor Systems/SavedSearches";
    return path.GetString();
}

// Every missing folder of the path, from the top down.
void MakeFolders(const std::u16string& path)
{
    // Each "/" after the first character ends one folder to make, so the path must end in "/" for
    // its last part to be made: "/a/b/" gives "/a", then "/a/b".
    for (size_t at = path.find(u'/', 1); at != std::u16string::npos; at = path.find(u'/', at + 1))
    {
        const std::u16string part = path.substr(0, at);
        if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryW(part.c_str(), nullptr);
    }
}
} // namespace

// The two ends never cross, so text of blanks only gives an empty name, which both UpdateOk and
// OnOK turn down.
std::u16string TrimSavedSearchName(const std::u16string& typed)
{
    size_t first = 0, last = typed.size();
    while (first < last && IsSpace(typed[first]))
        ++first;
    while (last > first && IsSpace(typed[last - 1]))
        --last;
    return typed.substr(first, last - first);
}

// ---- the folder ---------------------------------------------------------------------------

CSavedSearchFolder::CSavedSearchFolder(const SavedSearchFolderOptions& options)
{
    std::u16string path = options.folder.empty() ? DefaultFolder() : options.folder;
    std::replace(path.begin(), path.end(), u'\\', u'/');
    // Blanks off both ends; trailing separators off, the root's "/" kept.
    size_t first = 0;
    while (first < path.size() && path[first] == u' ')
        ++first;
    path.erase(0, first);
    while (path.size() > 1 && (path.back() == u'/' || path.back() == u' '))
        path.pop_back();
    if (path.empty())
        path = u".";
    // From here on folder ends in "/": List appends its pattern directly, and MakeFolders needs it
    // to reach the last part.
    folder = path == u"/" ? path : path + u"/";
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        MakeFolders(folder);
}

std::vector<std::u16string> CSavedSearchFolder::List() const
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u"*" + kExtension;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    const std::u16string extension = kExtension;
    do
    {
        const std::u16string file = found.cFileName;
        // Only what ends in ".search" as written (names are case-sensitive here).
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file.size() <= extension.size() ||
            file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        // Only the last dot is cut at, so "my.trip.search" is listed as "my.trip".
        const size_t dot = file.find_last_of(u'.');
        names.push_back(dot == std::u16string::npos ? file : file.substr(0, dot));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool CSavedSearchFolder::Exists(const std::u16string& name) const
{
    const DWORD attributes = GetFileAttributesW(PathOf(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CSavedSearchFolder::Delete(const std::u16string& name) const { DeleteFileW(PathOf(name).c_str()); }

// True says that the user agreed and Delete was called; Delete itself reports nothing.
bool CSavedSearchFolder::ConfirmDelete(const std::u16string& name, HWND parent) const
{
    if (name.empty())
        return false;
    if (ResourceMessageBox(AfxGetResourceHandle(), parent, kTextConfirmDelete, kCaption, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return false;
    Delete(name);
    return true;
}

// Equal names must return first: otherwise the search would be deleted as its own target before
// the move. An existing target is removed because MoveFileW does not replace files; asking the
// user about it is the dialog's part, not done here.
void CSavedSearchFolder::Rename(const std::u16string& oldName, const std::u16string& newName) const
{
    if (oldName == newName)
        return;
    if (Exists(newName))
        Delete(newName);
    MoveFileW(PathOf(oldName).c_str(), PathOf(newName).c_str());
}

// Empty when the user cancels; otherwise the name settled on, also when it is the old one and
// Rename did nothing.
std::u16string CSavedSearchFolder::RenameWithDialog(const std::u16string& oldName, CWnd* parent) const
{
    CSavedSearchNameDlg dialog(parent);
    dialog.name = oldName;
    dialog.folder = this;
    if (dialog.DoModal() != IDOK)
        return {};
    Rename(oldName, dialog.name);
    return dialog.name;
}

bool CSavedSearchFolder::Save(const std::u16string& name, const SavedSearch& search) const
{
    return WriteSavedSearchFile(PathOf(name), search);
}

bool CSavedSearchFolder::Load(const std::u16string& name, SavedSearch& search) const
{
    return ReadSavedSearchFile(PathOf(name), search);
}

// ---- the name dialog ----------------------------------------------------------------------

CSavedSearchNameDlg::CSavedSearchNameDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

std::u16string CSavedSearchNameDlg::EditText() const
{
    HWND edit = ::GetDlgItem(m_hWnd, kNameEdit);
    // One unit more than the length leaves room for the closing 0 that GetWindowTextW writes; the
    // resize then cuts the text to what was copied.
    std::u16string text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(edit))) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
    return text;
}

void CSavedSearchNameDlg::UpdateOk()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !TrimSavedSearchName(EditText()).empty());
}

BOOL CSavedSearchNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND edit = ::GetDlgItem(m_hWnd, kNameEdit);
    ::SendMessageW(edit, EM_LIMITTEXT, kNameLimit, 0);
    ::SetWindowTextW(edit, name.c_str());
    // Kept so that OnOK can tell the unchanged name, whose own file may exist, from the name of
    // another search.
    initialName = name;
    UpdateOk();
    ::SetFocus(edit);
    return FALSE; // the focus is set
}

// A check that fails returns without CDialog::OnOK, so the dialog stays open; name changes only
// once all have passed. The trimmed text is put back in the box, so the user sees the name that is
// checked.
void CSavedSearchNameDlg::OnOK()
{
    HWND edit = ::GetDlgItem(m_hWnd, kNameEdit);
    const std::u16string typed = TrimSavedSearchName(EditText());
    ::SetWindowTextW(edit, typed.c_str());
    if (typed.empty())
        return;
    if (typed.find_first_of(kNotInNames) != std::u16string::npos)
    {
        ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextBadName, kCaption, MB_OK | MB_ICONINFORMATION);
        ::SetFocus(edit);
        return;
    }
    // Another saved search of that name is replaced only when the user says so.
    if (folder && typed != initialName && folder->Exists(typed) &&
        ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextNameExists, kCaption, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
    {
        ::SetFocus(edit);
        return;
    }
    name = typed;
    CDialog::OnOK();
}

// Leaves name empty, so a caller that looks at it after a cancel does not find the name it started
// with.
void CSavedSearchNameDlg::OnCancel()
{
    name.clear();
    CDialog::OnCancel();
}

BOOL CSavedSearchNameDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_CHANGE)
    {
        UpdateOk();
        ::SetFocus(::GetDlgItem(m_hWnd, kNameEdit));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
