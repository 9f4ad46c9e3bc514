// The warning that a file name holds characters the operation cannot pass
// on (template 21577). The plug-in host and the disc code name the file;
// the data manager's service 15 shows it without a name. With a name the
// template's line 21677 becomes text 21679 and the path shows in 21678,
// shortened in its middle when it is long; without one both lines keep the
// template's texts. The warning icon shows and the warning sound plays; the
// help button (21580) opens help topic 115000.
//
// Names are UTF-8 on the way out here, so only a name with a lone
// surrogate is one that cannot be passed on.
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
        kHelp = 21580,     // the help button
        kIcon = 21581,     // the warning icon
        kText = 21677,     // the message line
        kPath = 21678,     // the file's path
        kTextNamed = 21679, // the message line when a file is named
    };
    static constexpr DWORD kHelpTopic = 115000;

    CUnicodeErrDlg(CWnd* parent, LPCWSTR path) : CDialog(IDD, parent), path(path ? path : u"") {}
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CString path;
};

// The data manager's service: the dialog over `window` with no path, when the window exists.
void ShowUnicodeError(HWND window);
