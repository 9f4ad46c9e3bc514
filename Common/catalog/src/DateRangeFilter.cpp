/*
 * Builds the xBase expression that limits a date column to a range with inclusive ends; a time
 * whose year comes out as zero leaves its end open, and two open ends give an empty filter.
 */
#include "Common/catalog/DateRangeFilter.h"

#include "Common/catalog/Records.h"

#include <cstdio>

namespace
{
std::string DateTimeCall(const SYSTEMTIME& st)
{
    char text[96];
    std::snprintf(text, sizeof text, "DATETIME( %d, %d, %d, %d, %d, %d, %d)", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}
} // namespace

void MakeDateRangeFilter(const char* column, const FILETIME& from, const FILETIME& to, std::string& filter)
{
    SYSTEMTIME a{}, b{};
    FileTimeToSystemTimeOrZero(from, a);
    FileTimeToSystemTimeOrZero(to, b);
    const std::string c = column ? column : "";
    if (a.wYear && b.wYear)
        filter = "(" + c + " >= " + DateTimeCall(a) + " .AND. " + c + " <= " + DateTimeCall(b) + ")";
    else if (a.wYear)
        filter = c + " >= " + DateTimeCall(a);
    else if (b.wYear)
    {
        // With only an end given, the column must still lie after 1 January 1000, so that earlier
        // values don't pass merely for being before the end.
        SYSTEMTIME lower = a;
        lower.wYear = 1000, lower.wMonth = 1, lower.wDay = 1;
        filter = "(" + c + " > " + DateTimeCall(lower) + " .AND. " + c + " <= " + DateTimeCall(b) + ")";
    }
    else
        filter.clear();
}
