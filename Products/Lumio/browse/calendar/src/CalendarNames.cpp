#include "Products/Lumio/browse/calendar/CalendarNames.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace calendar_names
{
struct Names
{
    std::array<std::u16string, 12> months, shortMonths;
    std::array<std::u16string, 7> days, shortDays;
    std::u16string am, pm;
    locale_t locale = nullptr; // kept for the dates' pictures
};

const Names& Table()
{
    static const Names names = [] {
        Names n;
        const char* name = nullptr;
        for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
            if (const char* value = std::getenv(variable); value && *value && !name)
                name = value;
        locale_t locale = newlocale(LC_TIME_MASK, name ? name : "C", static_cast<locale_t>(nullptr));
        if (!locale)
            locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
        const auto text = [&](nl_item item) {
            const char* utf8 = locale ? nl_langinfo_l(item, locale) : "";
            return win32::Utf8ToUtf16(utf8 ? utf8 : "");
        };
        for (int i = 0; i < 12; ++i)
        {
            n.months[size_t(i)] = text(MON_1 + i);
            n.shortMonths[size_t(i)] = text(ABMON_1 + i);
        }
        for (int i = 0; i < 7; ++i)
        {
            n.days[size_t(i)] = text(DAY_1 + i);
            n.shortDays[size_t(i)] = text(ABDAY_1 + i);
        }
        n.am = text(AM_STR);
        n.pm = text(PM_STR);
        n.locale = locale;
        return n;
    }();
    return names;
}
} // namespace calendar_names

const std::u16string& CalendarMonthName(int month, bool abbreviated)
{
    const auto& table = calendar_names::Table();
    const size_t i = size_t(std::clamp(month, 1, 12) - 1);
    return abbreviated ? table.shortMonths[i] : table.months[i];
}

const std::u16string& CalendarWeekdayName(int weekday, bool abbreviated)
{
    const auto& table = calendar_names::Table();
    const size_t i = size_t(((weekday % 7) + 7) % 7);
    return abbreviated ? table.shortDays[i] : table.days[i];
}

const std::u16string& CalendarHalfDayName(bool afternoon)
{
    const auto& table = calendar_names::Table();
    return afternoon ? table.pm : table.am;
}

std::u16string CalendarShortDate(int year, int month, int day)
{
    const auto& table = calendar_names::Table();
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    char text[64] = {};
    const size_t length = table.locale ? strftime_l(text, sizeof text, "%x", &when, table.locale)
                                       : strftime(text, sizeof text, "%x", &when);
    return win32::Utf8ToUtf16(std::string(text, length));
}
