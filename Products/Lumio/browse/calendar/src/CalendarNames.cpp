/*
 * Supplies month, weekday and half-day names and formatted dates in the user's Windows locale. The
 * names come from formatting known dates of the year 2000 and sit in one static table, built on
 * first use and built afresh when BuildNameTables is called. The year-and-month picture has a
 * separate static cache that lasts until ForgetYearMonthFormat empties it, so picking up a changed
 * locale takes both calls.
 */
#include "Products/Lumio/browse/calendar/CalendarNames.h"

#include "Common/foundation/LocaleFormat.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"

#include <algorithm>
#include <array>

namespace calendar_names
{
constexpr size_t kShortMonthLength = 20 - 1;
constexpr size_t kMonthLength = 64 - 1;
constexpr size_t kShortDayLength = 20 - 1;
constexpr size_t kYearMonthLength = 80 - 1;
constexpr char16_t kDefaultYearMonth[] = u"MMMM yyyy";
// GetDateFormatW copies text between single quotes literally, and a single M prints the month
// without a leading zero.
constexpr char16_t kChineseYearMonth[] = u"yyyy'\u5E74'M'\u6708'";

struct Names
{
    bool built = false;
    std::array<std::u16string, 12> months, shortMonths;
    std::array<std::u16string, 7> shortDays; // by weekday, 0 Sunday
    std::u16string am, pm;
};
Names& NameTable()
{
    static Names names;
    return names;
}
const Names& BuiltNames()
{
    // BuildNameTables fills NameTable directly; if it came through here, the first call would
    // recurse without end.
    if (!NameTable().built)
        BuildNameTables();
    return NameTable();
}
std::u16string& YearMonthPicture()
{
    static std::u16string format;
    return format;
}

std::u16string DateText(const SYSTEMTIME& when, const char16_t* picture, DWORD flags = 0)
{
    // A failed call, such as one for an impossible date, returns 0 and yields an empty string.
    WCHAR text[128] = {};
    return GetDateFormatW(LOCALE_USER_DEFAULT, flags, &when, picture, text, 128) > 0 ? std::u16string(text)
                                                                                      : std::u16string();
}
std::u16string TimeText(const SYSTEMTIME& when, const char16_t* picture)
{
    WCHAR text[64] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, picture, text, 64) > 0 ? std::u16string(text)
                                                                                 : std::u16string();
}
SYSTEMTIME Day2000(int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    SYSTEMTIME t{};
    t.wYear = 2000;
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    return t;
}
// The name without its first `count` characters when more than that is left.
std::u16string DropLeading(const std::u16string& name, size_t count, size_t longerThan)
{
    // Both sizes must be exceeded. With count 4 and longerThan 2, a name of five characters keeps
    // its last one, while one of three or four stays whole.
    return name.size() > longerThan && name.size() > count ? name.substr(count) : name;
}
// 1 January 2000 was a Saturday.
constexpr int kWeekdayOf1January2000 = 6;
} // namespace calendar_names

using namespace calendar_names;

void BuildNameTables()
{
    Names& n = NameTable();
    const CalendarLanguage language = ReadCalendarLanguage();
    const bool chinese = language.ChineseCalendar();
    for (int m = 1; m <= 12; ++m)
    {
        const SYSTEMTIME first = Day2000(m, 1);
        std::u16string shortName = DateText(first, u"MMM");
        // Cuts at the first full stop, so "janv." becomes "janv". Without one, find returns npos
        // and the length limit applies.
        shortName = shortName.substr(0, std::min(shortName.find(u'.'), kShortMonthLength));
        std::u16string name = DateText(first, u"MMMM");
        if (chinese)
            name = m <= 10 ? DropLeading(name, 2, 1) : DropLeading(name, 4, 2);
        n.shortMonths[size_t(m - 1)] = shortName;
        n.months[size_t(m - 1)] = name.substr(0, kMonthLength);
    }
    for (int d = 1; d <= 7; ++d)
    {
        std::u16string name = DateText(Day2000(1, d), u"ddd");
        if (language.french)
            name = name.substr(0, 2);
        else if (chinese)
            name = DropLeading(name, 4, 2);
        // The 1st gives (6 + 0) % 7 = 6, Saturday, the 2nd gives 0, Sunday, and the 7th gives 5,
        // Friday, so seven days fill the seven slots.
        n.shortDays[size_t((kWeekdayOf1January2000 + d - 1) % 7)] = name.substr(0, kShortDayLength);
    }
    n.am = TimeText(Day2000(1, 1, 0, 0, 0), u"tt");
    n.pm = TimeText(Day2000(1, 1, 23, 59, 59), u"tt");
    n.built = true;
}

const std::u16string& CalendarMonthName(int month, bool abbreviated)
{
    const Names& n = BuiltNames();
    // Months out of range are clamped: 0 gives January and 13 gives December.
    const size_t i = size_t(std::clamp(month, 1, 12) - 1);
    return abbreviated ? n.shortMonths[i] : n.months[i];
}

// Adding 7 before the second remainder copes with negatives: -1 gives 6, Saturday, and 7 gives 0,
// Sunday. The reference points into the shared table, so a rebuild changes its text.
const std::u16string& CalendarWeekdayName(int weekday) { return BuiltNames().shortDays[size_t(((weekday % 7) + 7) % 7)]; }

const std::u16string& CalendarHalfDayName(bool afternoon)
{
    const Names& n = BuiltNames();
    return afternoon ? n.pm : n.am;
}

std::u16string CalendarShortDate(int year, int month, int day)
{
    SYSTEMTIME when{};
    when.wYear = WORD(year);
    when.wMonth = WORD(month);
    when.wDay = WORD(day);
    // DATE_SHORTDATE is valid only with a null picture, which is why DateText takes both.
    return DateText(when, nullptr, DATE_SHORTDATE);
}

std::u16string FormatYearMonth(const SYSTEMTIME& time)
{
    std::u16string& format = YearMonthPicture();
    // Empty means not read yet. If the locale gives no picture, the default one is stored, so the
    // string is filled after the first call.
    if (format.empty())
    {
        if (ReadCalendarLanguage().ChineseCalendar())
            format = kChineseYearMonth;
        else
        {
            WCHAR picture[kYearMonthLength + 1] = {};
            format = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SYEARMONTH, picture, int(std::size(picture))) > 0 &&
                             picture[0]
                         ? std::u16string(picture)
                         : std::u16string(kDefaultYearMonth);
        }
    }
    return DateText(time, format.c_str());
}

void ForgetYearMonthFormat() { YearMonthPicture().clear(); }
