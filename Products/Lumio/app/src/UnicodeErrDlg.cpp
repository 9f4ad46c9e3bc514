/*
 * Shows a modal warning about a Unicode problem, naming the path when one is given, with a help
 * button that opens its topic and leaves the dialog open.
 */
#include "Products/Lumio/app/UnicodeErrDlg.h"

#include "Common/foundation/HelpBridge.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"

BOOL CUnicodeErrDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (!path.IsEmpty())
    {
        SetDlgItemTextW(m_hWnd, kText, LoadAppString(kTextNamed).GetString());
        if (HWND line = ::GetDlgItem(m_hWnd, kPath))
        {
            // The added style shortens a long path with an ellipsis in its middle, so the file
            // name stays readable.
            SetWindowLongW(line, GWL_STYLE, GetWindowLongW(line, GWL_STYLE) | SS_PATHELLIPSIS);
            SetWindowTextW(line, path.GetString());
        }
    }
    // A system icon, loaded with a null module, is shared and must not be destroyed.
    if (HICON icon = LoadIconW(nullptr, IDI_WARNING))
        SendDlgItemMessage(kIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    MessageBeep(MB_ICONWARNING);
    return result;
}

BOOL CUnicodeErrDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHelp && HIWORD(wParam) == BN_CLICKED)
    {
        HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpTopic);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void ShowUnicodeError(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    // The empty path makes OnInitDialog keep the text of the dialog resource.
    CUnicodeErrDlg(CWnd::FromHandle(window), u"").DoModal();
}
