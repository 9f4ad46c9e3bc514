// The user's regional settings as the formatting routines use them.
#pragma once

#include "Platform/win32/Types.h"

#include <string>

struct RegionalSettings
{
    std::u16string decimal = u".";
    std::u16string thousands = u",";
    int grouping = 3;      // digits per group, 0 for none
    int negativeOrder = 1; // 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -"
    int leadingZero = 1;
    std::u16string negativeSign = u"-";
    // Money: the symbol, where it stands (0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"),
    // decimals, separators and digits per group.
    std::u16string currency = u"$";
    int currencyPosition = 0;
    int currencyDigits = 2;
    std::u16string monetaryDecimal = u".";
    std::u16string monetaryThousands = u",";
    int monetaryGrouping = 3;
    std::u16string shortDate = u"M/d/yyyy";
    std::u16string longDate = u"dddd, MMMM d, yyyy";
    std::u16string time = u"h:mm:ss tt";
    std::u16string am = u"AM";
    std::u16string pm = u"PM";
    std::u16string months[12];
    std::u16string shortMonths[12];
    std::u16string days[7]; // Sunday first
    std::u16string shortDays[7];
    // The heading of a month ("MMMM yyyy": glibc's locales have no picture
    // of their own for it).
    std::u16string yearMonth = u"MMMM yyyy";
    // The first day of the week as the regional settings number it: 0
    // Monday to 6 Sunday.
    int firstWeekday = 6;
    // The language and territory of the locale (0x0409 English (United
    // States) for C, POSIX and unknown languages).
    LANGID languageId = 0x0409;
    // The measurement system (LC_MEASUREMENT): true for the metric one
    // (glibc's C locale too), false for the US one.
    bool metric = false;
};

// Read from the user's locale once per process (or the settings a test set).
const RegionalSettings& UserRegionalSettings();
// Reads the settings of a named locale ("" for the user's); false when the
// locale is not installed.
bool ReadRegionalSettings(const char* localeName, RegionalSettings& out);
// Makes UserRegionalSettings answer with a copy of these (null: read again).
void SetRegionalSettingsForTests(const RegionalSettings* settings);

// A picture from a strftime format: "%d.%m.%Y" gives "dd.MM.yyyy".
std::u16string PictureFromStrftime(const std::string& format, const std::string& dateFormat = "",
                                   const std::string& timeFormat = "");
// The long-date picture of a locale's date-and-time format: its date fields
// with the day and month names written out, its time and zone fields left
// out ("%a %d %b %Y %r %Z" gives "dddd dd MMMM yyyy").
std::u16string LongDateFromStrftime(const std::string& dateTimeFormat);
// The time shown by a picture.
std::u16string FormatPicture(const std::u16string& picture, const SYSTEMTIME& time, const RegionalSettings& s);
// Digits grouped and signed by the settings.
std::u16string GroupDigits(LONGLONG value, const RegionalSettings& s);
