/*
 * Fills the import error dialog's list box when the dialog opens and sets its horizontal extent
 * from the widest line, so that long texts can be scrolled into view. The texts are read from
 * errors at that moment, so they must be in place before the dialog is shown.
 */
#include "Products/Lumio/acquire/ImportErrorDlg.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"

#include <algorithm>

BOOL CImportErrorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(GetSafeHwnd(), kList);
    if (!list)
        return TRUE;
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : errors)
        ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(text.c_str()));
    // The widest line in the list's own font.
    HDC dc = ::GetDC(list);
    // Text is measured with the font selected into the device context, which does not start out
    // with the list's font.
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageW(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const std::u16string& text : errors)
    {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        widest = std::max(widest, int(size.cx));
    }
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + metrics.tmAveCharWidth), 0);
    return TRUE;
}
