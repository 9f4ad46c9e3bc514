// The month view's weekday columns: the days a drag over the weekday names
// covers, across months and within one, for weeks starting on Sunday,
// Monday and Saturday, and the column a date stands in.
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calendar_month_columns_test
{
using calendartest::At;

// The covered days as "MM-DD", in order.
std::vector<std::string> Days(const std::vector<CalendarRange>& ranges)
{
    std::vector<std::string> out;
    for (const CalendarRange& r : ranges)
    {
        char text[16];
        snprintf(text, sizeof text, "%02d-%02d", r.start.month, r.start.day);
        // The text keeps only the month and day of the start, so the end is checked here: the same
        // day number, at its last second, 23 × 3600 + 59 × 60 + 59 = 86399.
        EXPECT_EQ(r.end.day, r.start.day);
        EXPECT_EQ(r.end.hour * 3600 + r.end.minute * 60 + r.end.second, 86399);
        out.push_back(text);
    }
    return out;
}

// Every day of the month, as "MM-DD".
std::vector<std::string> Month(int year, int month)
{
    std::vector<std::string> out;
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
    {
        char text[16];
        snprintf(text, sizeof text, "%02d-%02d", month, d);
        out.push_back(text);
    }
    return out;
}

// The parts follow one another as given, neither sorted nor rid of duplicates. The comparison with
// the covered days minds the order, so a caller has to pass them by date.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(TheMonthViewsWeekdayColumns, coverTheColumnsOfTheEndMonthsAndEveryDayBetween)
{
    // 2009: 1 March a Sunday, 1 May a Friday.
    struct Case
    {
        const char* what;
        // Each date stands for its weekday's column in its month. Either may be the earlier one:
        // the backward drag expects the same days as the forward one.
        CalendarTime from, to;
        int startOfWeek;
        std::vector<std::string> days;
    };
    // In the first case March gives Friday to the week's end, April all its days, and May the
    // week's start to Monday, with Sunday the 31st left alone. With weeks from Monday, Saturday 7
    // March and Sunday 1 March stand in the neighbouring columns 5 and 6, so just those two
    // weekdays are covered; with weeks from Sunday they would be columns 6 and 0, the two ends of
    // the week.
    const Case cases[] = {
        {"March's Friday column to May's Monday column", At(2009, 3, 6), At(2009, 5, 4), 0,
         Join({{"03-06", "03-07", "03-13", "03-14", "03-20", "03-21", "03-27", "03-28"},
               Month(2009, 4),
               {"05-03", "05-04", "05-10", "05-11", "05-17", "05-18", "05-24", "05-25", "05-31"}})},
        {"the same drag backwards", At(2009, 5, 4), At(2009, 3, 6), 0,
         Join({{"03-06", "03-07", "03-13", "03-14", "03-20", "03-21", "03-27", "03-28"},
               Month(2009, 4),
               {"05-03", "05-04", "05-10", "05-11", "05-17", "05-18", "05-24", "05-25", "05-31"}})},
        {"within March from Thursday back to Tuesday", At(2009, 3, 5), At(2009, 3, 3), 0,
         {"03-03", "03-04", "03-05", "03-10", "03-11", "03-12", "03-17", "03-18", "03-19", "03-24", "03-25",
          "03-26", "03-31"}},
        {"weeks from Monday: the sixth to the seventh column", At(2009, 3, 7), At(2009, 3, 1), 1,
         {"03-01", "03-07", "03-08", "03-14", "03-15", "03-21", "03-22", "03-28", "03-29"}},
        {"weeks from Saturday: one column", At(2009, 3, 2), At(2009, 3, 2), 6,
         {"03-02", "03-09", "03-16", "03-23", "03-30"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Days(CalendarWeekdayColumns(c.from, c.to, c.startOfWeek)), c.days);
    }
}

TEST(TheMonthViewsWeekdayColumns, standEachDateInTheColumnOfItsWeekday)
{
    struct Case
    {
        CalendarTime date;
        // The column counts from 0: the weekday (Sunday 0) less the start of the week, wrapped
        // into 0 to 6. Sunday with weeks from Monday gives 0 - 1 + 7 = 6, Friday gives 5 - 1 = 4.
        int startOfWeek, column;
    };
    // 1 March 2009 a Sunday; 29 February 2000 a Tuesday; 1 January 2100 a Friday.
    const Case cases[] = {{At(2009, 3, 1), 0, 0}, {At(2009, 3, 1), 1, 6}, {At(2009, 3, 1), 6, 1},
                          {At(2000, 2, 29), 0, 2}, {At(2100, 1, 1), 0, 5}, {At(2100, 1, 1), 1, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CalendarColumnOf(c.date, c.startOfWeek), c.column)
            << calendartest::Text(c.date) << " from weekday " << c.startOfWeek;
}
} // namespace calendar_month_columns_test
