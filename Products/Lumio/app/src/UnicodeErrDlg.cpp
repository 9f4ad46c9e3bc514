#include "Products/Lumio/app/UnicodeErrDlg.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

BOOL CUnicodeErrDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (HICON icon = LoadIconW(nullptr, IDI_ERROR))
        SendDlgItemMessage(kIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetDlgItemTextW(m_hWnd, kPath, path.GetString());
    return TRUE;
}

void ShowUnicodeError(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    CUnicodeErrDlg(CWnd::FromHandle(window), u"").DoModal();
}
