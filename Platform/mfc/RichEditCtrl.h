// CRichEditCtrl: the rich edit control ("RichEdit20W", Platform/windows/
// RichEdit.h) as a window object: RTF in with SetTextEx, plain UTF-16 out
// with GetTextEx, the event mask, the selection and the colours.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/RichEdit.h"

class CRichEditCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(RICHEDIT_CLASSW, u"", style, rect, parent, id, nullptr);
    }
    // The document (RTF or plain) in the ANSI code page or, with 1200, UTF-16.
    int SetTextEx(LPCWSTR document, DWORD flags = ST_DEFAULT)
    {
        SETTEXTEX how{flags, CP_UNICODE_1200};
        return int(SendMessage(EM_SETTEXTEX, WPARAM(&how), LPARAM(document)));
    }
    int SetTextEx(const char* document, DWORD flags = ST_DEFAULT)
    {
        SETTEXTEX how{flags, 0};
        return int(SendMessage(EM_SETTEXTEX, WPARAM(&how), LPARAM(document)));
    }
    long GetTextLengthEx(DWORD flags = GTL_DEFAULT, UINT codepage = CP_UNICODE_1200) const
    {
        GETTEXTLENGTHEX how{flags, codepage};
        return long(SendMessage(EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
    }
    CString GetTextEx() const
    {
        const long length = GetTextLengthEx();
        std::u16string text(size_t(length) + 1, u'\0');
        GETTEXTEX how{DWORD((length + 1) * sizeof(WCHAR)), GT_DEFAULT, CP_UNICODE_1200, nullptr, nullptr};
        const long got = long(SendMessage(EM_GETTEXTEX, WPARAM(&how), LPARAM(text.data())));
        text.resize(size_t(got));
        return CString(text.c_str());
    }
    DWORD SetEventMask(DWORD mask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask))); }
    DWORD GetEventMask() const { return DWORD(SendMessage(EM_GETEVENTMASK)); }
    void GetSel(long& start, long& end) const
    {
        CHARRANGE range{};
        SendMessage(EM_EXGETSEL, 0, LPARAM(&range));
        start = range.cpMin, end = range.cpMax;
    }
    void SetSel(long start, long end)
    {
        CHARRANGE range{LONG(start), LONG(end)};
        SendMessage(EM_EXSETSEL, 0, LPARAM(&range));
    }
    COLORREF SetBackgroundColor(BOOL system, COLORREF colour)
    {
        return COLORREF(SendMessage(EM_SETBKGNDCOLOR, WPARAM(system), LPARAM(colour)));
    }
    BOOL SetDefaultCharFormat(CHARFORMAT2W& format) { return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format))); }
};
