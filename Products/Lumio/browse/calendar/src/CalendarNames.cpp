#include "Products/Lumio/browse/calendar/CalendarNames.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace calendar_names
{
struct Names
{
    std::array<std::u16string, 12> months, shortMonths;
    std::array<std::u16string, 7> days, shortDays;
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
        if (locale)
            freelocale(locale);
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
