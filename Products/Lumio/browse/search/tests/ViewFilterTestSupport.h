// Small helpers the view filter's tests share.
#pragma once

#include "Common/items/BrowseParams.h"
#include "Platform/win32/Time.h"

namespace viewfiltertest
{
// A moment as a FILETIME (the fields as SYSTEMTIME takes them).
inline FILETIME FileTimeAt(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    SYSTEMTIME t{};
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    FILETIME out{};
    SystemTimeToFileTime(&t, &out);
    return out;
}

// A date range from its two ends.
inline CCalendarDateRange Range(const FILETIME& start, const FILETIME& end)
{
    CCalendarDateRange range;
    range.SetStart(start);
    range.SetEnd(end);
    return range;
}
} // namespace viewfiltertest
