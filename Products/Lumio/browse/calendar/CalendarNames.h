// The month and weekday names the calendar draws, in the user's language:
// the time names of the locale that LC_ALL, LC_TIME or LANG name (glibc's
// nl_langinfo), English where the locale has none. Read once per process.
#pragma once

#include <string>

// month 1-12.
const std::u16string& CalendarMonthName(int month, bool abbreviated);
// weekday 0 (Sunday) to 6.
const std::u16string& CalendarWeekdayName(int weekday, bool abbreviated);
// The locale's morning and afternoon designators (empty where it has none:
// a 24-hour locale).
const std::u16string& CalendarHalfDayName(bool afternoon);
// The locale's short date of the day.
std::u16string CalendarShortDate(int year, int month, int day);
