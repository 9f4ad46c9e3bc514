// The month and weekday names the calendar draws, in the user's language:
// process-wide tables that BuildNameTables fills from the user's regional
// settings (every calendar window at its creation and on a settings
// change; the first use fills them when none did). Abbreviated month names
// end before their first period ("janv." is "janv"), French weekday names
// have two letters, a Chinese calendar's names are shortened. The heading
// of a year and month is written in the locale's year-month picture, read
// once per process ("MMMM yyyy" where the locale has none, "yyyy年M月" on
// a Chinese calendar).
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

void BuildNameTables();
// month 1-12.
const std::u16string& CalendarMonthName(int month, bool abbreviated);
// The abbreviated name of weekday 0 (Sunday) to 6.
const std::u16string& CalendarWeekdayName(int weekday);
// The locale's morning and afternoon designators (empty where it has none:
// a 24-hour locale).
const std::u16string& CalendarHalfDayName(bool afternoon);
// The locale's short date of the day.
std::u16string CalendarShortDate(int year, int month, int day);
// The year and month of the time as a heading or tip (empty when the date
// cannot be written).
std::u16string FormatYearMonth(const SYSTEMTIME& time);
// The next heading reads the locale's year-month picture again (the
// picture otherwise stays the one first read).
void ForgetYearMonthFormat();
