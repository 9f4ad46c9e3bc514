// The framework's class of the date and time picker ("SysDateTimePick32",
// Platform/windows/DateTimePick.h): one date and time, or none with
// DTS_SHOWNONE, shown in a picture of its own or the user's short date.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/DateTimePick.h"

class CDateTimeCtrl : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        win::RegisterStandardControls();
        return CWnd::Create(DATETIMEPICK_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The shown time; GDT_VALID, GDT_NONE (nothing shown) or GDT_ERROR.
    DWORD GetTime(LPSYSTEMTIME time) const
    {
        return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
    }
    // The time shown; null shows none (a DTS_SHOWNONE picker only).
    BOOL SetTime(const SYSTEMTIME* time)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE,
                                             reinterpret_cast<LPARAM>(time)));
    }
    BOOL GetTime(FILETIME* time) const
    {
        SYSTEMTIME st{};
        return GetTime(&st) == GDT_VALID && ::SystemTimeToFileTime(&st, time);
    }
    BOOL SetTime(const FILETIME& time)
    {
        SYSTEMTIME st{};
        return ::FileTimeToSystemTime(&time, &st) && SetTime(&st);
    }
    // The picture (letters d, M, y, h, H, m, s, t; quoted text copied);
    // null for the user's short date.
    BOOL SetFormat(LPCWSTR format)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format)));
    }
};
