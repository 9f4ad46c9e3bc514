/*
 * Asks for the name of a favorite for one entry, showing the entry's path and icon. OnInitDialog
 * proposes a name taken from the path, each edit runs UpdateOk so that OK stays disabled while the
 * name is blank, and OnOK checks the text and leaves the final form in name before the dialog
 * closes.
 */
#include "Products/Lumio/browse/AddToFavoritesDlg.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "ProgramText.h"

#include <algorithm>
#include <cwctype>

namespace
{
constexpr char16_t kNotInNames[] = u"\\/:*?\"<>|";

bool IsBlank(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)); });
}
} // namespace

CAddToFavoritesDlg::CAddToFavoritesDlg(IBrowser* host, CWnd* parent, const DirEntryRefCountPtr& entry)
    : CDialog(kTemplate, parent), host(host), entry(entry)
{
}

// Gives the path's last part without the characters of kNotInNames: "/docs/a:b/" becomes "ab". The
// loop stops at one character, so "/" yields an empty name, which leaves OK disabled.
std::u16string CAddToFavoritesDlg::ProposedName(const std::u16string& path)
{
    std::u16string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == u'/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of(u'/');
    std::u16string last = slash == std::u16string::npos ? trimmed : trimmed.substr(slash + 1);
    std::erase_if(last, [](char16_t c) { return std::u16string_view(kNotInNames).find(c) != std::u16string_view::npos; });
    return last;
}

// Replaces what follows the last dot, or adds a dot when there is none, so kLinkExtension must
// hold no dot itself: "report.txt" and "report" both become "report." plus the extension.
std::u16string CAddToFavoritesDlg::WithLinkExtension(const std::u16string& typed)
{
    const size_t dot = typed.find_last_of(u'.');
    return (dot == std::u16string::npos ? typed + u"." : typed.substr(0, dot + 1)) + kLinkExtension;
}

std::u16string CAddToFavoritesDlg::EditText() const
{
    HWND edit = ::GetDlgItem(m_hWnd, kNameEdit);
    // One unit more than the length leaves room for the terminator that GetWindowTextW writes; the
    // resize then cuts the text to what was copied.
    std::u16string text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(edit))) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
    return text;
}

BOOL CAddToFavoritesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CWideString shown = entry.IsNull() ? CWideString() : entry->GetPath(FALSE);
    const std::u16string path = shown.GetText() ? shown.GetText() : u"";
    HWND pathText = ::GetDlgItem(m_hWnd, kPathText);
    ::SetWindowLongW(pathText, GWL_STYLE, ::GetWindowLongW(pathText, GWL_STYLE) | SS_PATHELLIPSIS);
    ::SetWindowTextW(pathText, path.c_str());
    if (!entry.IsNull())
        if (HICON icon = entry->GetIcon(/*large=*/TRUE, /*skipShortcut=*/FALSE))
            ::SendMessageW(::GetDlgItem(m_hWnd, kIcon), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kNameEdit), ProposedName(path).c_str());
    UpdateOk();
    return TRUE;
}

void CAddToFavoritesDlg::UpdateOk()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !IsBlank(EditText()));
}

void CAddToFavoritesDlg::OnOK()
{
    const std::u16string typed = EditText();
    if (!ValidateFileName(AfxGetResourceHandle(), /*owner=*/nullptr, typed.c_str(), nullptr))
    {
        CString caption;
        GetWindowText(caption);
        MessageBoxW(m_hWnd, browse_text::LoadText(kTextBadName).GetString(), caption.GetString(),
                    MB_OK | MB_ICONWARNING);
        ::SetFocus(::GetDlgItem(m_hWnd, kNameEdit));
        return;
    }
    // A shortcut to a folder counts as a folder.
    const bool folder = !entry.IsNull() && entry->IsFolder(FALSE, TRUE, TRUE);
    // A folder's name stays as typed, since what follows its last dot need not be an extension.
    name = folder ? typed : WithLinkExtension(typed);
    CDialog::OnOK();
}

BOOL CAddToFavoritesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_CHANGE)
    {
        UpdateOk();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
