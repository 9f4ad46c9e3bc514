/*
 * Asks for a caption and, when offered is set, whether to apply it to all. The caller's caption
 * and label fill the controls in OnInitDialog, and OnOK copies the answers back into caption and
 * applyToAll before the dialog closes. WindowProc stores the dialog's place in the user's settings
 * whenever it moves, for the next opening to restore.
 */
#include "Products/Lumio/properties/SetCaptionDlg.h"

#include "Common/foundation/SettingsKey.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

CSetCaptionDlg::CSetCaptionDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CSetCaptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND edit = ::GetDlgItem(m_hWnd, kCaptionEdit);
    ::SetWindowTextW(edit, caption.GetString());
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    ::SetDlgItemTextW(m_hWnd, kLabel, label.GetString());
    ::CheckDlgButton(m_hWnd, kApplyToAll, BST_UNCHECKED);
    ::ShowWindow(::GetDlgItem(m_hWnd, kApplyToAll), offered ? SW_SHOW : SW_HIDE);
    // Where the user left it, else over the middle of its parent.
    const CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    // The casts carry negative coordinates through the unsigned setting: -200 is stored as
    // 4294967096 and comes back as -200.
    const int left = int(key.GetDWORD(kLeftValue, DWORD(kNoPosition)));
    const int top = int(key.GetDWORD(kTopValue, DWORD(kNoPosition)));
    if (left == kNoPosition && top == kNoPosition)
        CenterWindow();
    else
        ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Set after the placement above, so moves made while the dialog is being set up are not stored
    // as the user's choice.
    ready = true;
    ::SetFocus(edit);
    return FALSE; // the focus stays in the edit
}

void CSetCaptionDlg::OnOK()
{
    HWND edit = ::GetDlgItem(m_hWnd, kCaptionEdit);
    // One extra character for the terminating null; the resize then cuts the text to the count
    // really copied.
    std::u16string text(size_t(::GetWindowTextLengthW(edit)) + 1, u'\0');
    text.resize(size_t(::GetWindowTextW(edit, text.data(), int(text.size()))));
    caption = CString(text.c_str());
    applyToAll = offered && ::IsDlgButtonChecked(m_hWnd, kApplyToAll) == BST_CHECKED;
    CDialog::OnOK();
}

LRESULT CSetCaptionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOVE && ready && ::IsWindowVisible(m_hWnd))
    {
        // The window's outer corner is stored because SetWindowPos takes that; WM_MOVE's own
        // coordinates give the client area's corner.
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        key.SetDWORD(kLeftValue, DWORD(r.left));
        key.SetDWORD(kTopValue, DWORD(r.top));
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
