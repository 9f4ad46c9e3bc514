// The message that a file name holds characters the operation cannot use
// (template 21577), with the path when one is known; the data manager's
// service 15 shows it over a window that still exists.
//
//     CUnicodeErrDlg(parent, path).DoModal();
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/String.h"

class CUnicodeErrDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 21577,
        kIcon = 21578,
        kPath = 21579,
    };
    CUnicodeErrDlg(CWnd* parent, LPCWSTR path) : CDialog(IDD, parent), path(path ? path : u"") {}
    BOOL OnInitDialog() override;

private:
    CString path;
};

// The data manager's service: the dialog over `window` with no path, when the window exists.
void ShowUnicodeError(HWND window);
