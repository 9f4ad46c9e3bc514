// Dates written and read in the calendar's tests.
#pragma once

#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <cstdio>
#include <string>

namespace calendartest
{
inline CalendarTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CalendarTime(y, mo, d, h, mi, s); }

// "YYYY-MM-DD hh:mm:ss".
inline std::string Text(const CalendarTime& t)
{
    char buffer[48];
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}
inline std::string Text(const CalendarRange& r) { return Text(r.start) + " - " + Text(r.end); }
} // namespace calendartest
