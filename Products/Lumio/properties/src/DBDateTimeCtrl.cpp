/*
 * Two date controls that put their date on the clipboard with Ctrl+C; the picker, CDBDateTimeCtrl,
 * also takes one back with Ctrl+V. Both hand over a SYSTEMTIME rather than the displayed text, so
 * CDBDateEdit keeps the date beside whatever text it shows.
 */
#include "Products/Lumio/properties/DBDateTimeCtrl.h"

#include "Common/foundation/DateClipboard.h"
#include "Common/foundation/LocaleFormat.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"

namespace
{
CString LoadDateText(UINT id)
{
    WCHAR text[256] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 256);
    return CString(text);
}
} // namespace

CDBDateTimeCtrl::CDBDateTimeCtrl() : mixedText(LoadDateText(kTextMixed)), noDateText(LoadDateText(kTextNoDate)) {}

int CDBDateTimeCtrl::SetFormat(const WCHAR* format)
{
    if (SendMessage(DTM_SETFORMATW, 0, LPARAM(format)))
    {
        const std::u16string picture = format ? format : u"";
        const std::u16string mixed = mixedText.GetString();
        // The comparison starts at index 1, behind an opening quote: with a mixed text of abc, the
        // picture 'abc' sets the flag to 1 and a bare abc does not. The size test keeps that index
        // within the string.
        showsMixedText = !mixed.empty() && picture.size() > 1 && picture.compare(1, mixed.size(), mixed) == 0 ? 1 : 0;
    }
    return 0;
}

bool CDBDateTimeCtrl::CopyDate()
{
    SYSTEMTIME date{};
    // A picker whose check box is cleared answers GDT_NONE, and nothing is copied.
    if (SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(&date)) != GDT_VALID)
        return false;
    return CopyDateToClipboard(GetSafeHwnd(), date);
}

bool CDBDateTimeCtrl::PasteDate()
{
    SYSTEMTIME date{};
    // An implausible date is turned down before the control is touched.
    if (!PasteDateFromClipboard(GetSafeHwnd(), &date) || !IsPlausibleDate(date))
        return false;
    SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&date));
    // The focus there and back: the page counts the date as touched.
    HWND had = ::GetFocus();
    ::SetFocus(GetSafeHwnd());
    // The focus messages may have destroyed the earlier window, hence the IsWindow test.
    if (had && had != GetSafeHwnd() && IsWindow(had))
        ::SetFocus(had);
    return true;
}

LRESULT CDBDateTimeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0)
    {
        if (wParam == 'C')
        {
            // The key is used up even if nothing could be copied.
            CopyDate();
            return 0;
        }
        if (wParam == 'V')
        {
            PasteDate();
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDBDateEdit::SetDate(const SYSTEMTIME* shown, const CString& text)
{
    if (!shown)
    {
        date = SYSTEMTIME{};
        SetWindowText(kNoDate);
        return;
    }
    // The date is kept even when the given text is shown, since CopyDate copies the date.
    date = *shown;
    if (!text.IsEmpty())
    {
        SetWindowText(text.GetString());
        return;
    }
    WCHAR formatted[128] = {};
    FormatDateTimeLocal(date, formatted, 128, /*withDate=*/TRUE, /*withTime=*/TRUE);
    SetWindowText(formatted);
}

bool CDBDateEdit::CopyDate()
{
    return HasDate() && CopyDateToClipboard(GetSafeHwnd(), date);
}

LRESULT CDBDateEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == 'C' && GetKeyState(VK_CONTROL) < 0)
    {
        CopyDate();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
