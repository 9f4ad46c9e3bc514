// The events list's month and day tables: days added, recounted and
// removed in any order stand sorted under their year-months after
// SortAll, with each month's total and the flags that tell what changed.
#include "Products/Lumio/browse/calendar/CalendarCountTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calendar_count_tables_test
{
// Year 0 gives a default CDBDate, the zero date of the last case. The hour is there to show that
// two times on one day fall into one entry.
CDBDate Day(int y, int m, int d, int h = 0)
{
    CDBDate date;
    if (y)
        date.FromSystemTime(SYSTEMTIME{WORD(y), WORD(m), 0, WORD(d), WORD(h), 0, 0, 0});
    return date;
}

// "YYYY-MM total [changed count-changed]: DD=count[n][c] ..." per month, in table order.
std::vector<std::string> Dump(const CYearMonthTable& table)
{
    // A line such as "2012-06 6 01: 2=5c 3=1" reads: total 6, month not changed, its count
    // changed, day 2 with a new count of 5, day 3 untouched.
    std::vector<std::string> out;
    for (int m = 0; m < table.GetMonthCount(); ++m)
    {
        const CYearMonthItem* month = table.GetMonth(m);
        int year = 0, number = 0;
        CYearMonthTable::YearMonthOf(month->month, year, number);
        char head[64];
        snprintf(head, sizeof head, "%04d-%02d %d %d%d:", year, number, month->total, month->changed,
                 month->countChanged);
        std::string line = head;
        for (int d = 0; d < table.GetMonthDayCount(m); ++d)
        {
            const CDateItem* day = table.GetDay(m, d);
            // Starts zeroed, and a zero date prints as day 0.
            SYSTEMTIME st{};
            day->date.ToSystemTime(st);
            line += " " + std::to_string(st.wDay) + "=" + std::to_string(day->count) + (day->isNew ? "n" : "") +
                    (day->changed ? "c" : "");
        }
        out.push_back(line);
    }
    return out;
}

// Clears every flag, as if the list had shown the tables.
void Settle(CYearMonthTable& table)
{
    // The table hands out const items only, so the flags are cleared through a cast. Counts and
    // totals stay, which lets the next step show just its own changes.
    for (int m = 0; m < table.GetMonthCount(); ++m)
    {
        auto* month = const_cast<CYearMonthItem*>(table.GetMonth(m));
        month->changed = month->countChanged = 0;
        for (auto& day : month->days)
            day->isNew = day->changed = 0;
    }
}

TEST(CalendarCountTables, standSortedUnderTheirMonthsWithTotalsAndChangeFlags)
{
    struct Step
    {
        enum
        {
            // A Settle step gives neither date nor count, and the loop reads neither for it.
            Add,
            Remove,
            // The name belongs to Step, so the call Settle(table) in the loop still finds the
            // function.
            Settle
        } what;
        CDBDate date;
        int count;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> expected; // after SortAll
    };
    // In the new-count case the total is 2 + 1 = 3 and the second count of 5 replaces 2, adding 3
    // to make 6. In the removal case 3 - 2 leaves 1. After a Settle both raise only the month's
    // second flag. Removing 9 June, which is not there, leaves day and total alone but is expected
    // to set that flag too.
    const Case cases[] = {
        {"days of two months added in reverse order",
         {{Step::Add, Day(2012, 6, 20), 1}, {Step::Add, Day(2012, 6, 2), 2}, {Step::Add, Day(2011, 12, 31), 4}},
         {"2011-12 4 11: 31=4n", "2012-06 3 11: 2=2n 20=1n"}},
        {"the same day twice with the same count",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Settle}, {Step::Add, Day(2012, 6, 2, 15), 2}},
         {"2012-06 2 00: 2=2"}},
        {"the same day with a new count: the total follows the difference",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Add, Day(2012, 6, 3), 1}, {Step::Settle}, {Step::Add, Day(2012, 6, 2), 5}},
         {"2012-06 6 01: 2=5c 3=1"}},
        {"a day removed while others remain",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Add, Day(2012, 6, 3), 1}, {Step::Settle}, {Step::Remove, Day(2012, 6, 2)}},
         {"2012-06 1 01: 3=1"}},
        {"the only day of a month removed removes the month",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Add, Day(2014, 4, 26), 1}, {Step::Remove, Day(2012, 6, 2)}},
         {"2014-04 1 11: 26=1n"}},
        {"a date not there changes nothing",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Settle}, {Step::Remove, Day(2012, 6, 9)}, {Step::Remove, Day(2013, 1, 1)}},
         {"2012-06 2 01: 2=2"}},
        {"a zero date is a month of its own, first",
         {{Step::Add, Day(2012, 6, 2), 2}, {Step::Add, Day(0, 0, 0), 3}},
         {"0000-00 3 11: 0=3n", "2012-06 2 11: 2=2n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new table per case, as flags and months would carry over.
        CYearMonthTable table;
        for (const Step& s : c.steps)
            if (s.what == Step::Add)
                table.AddDate(s.date, s.count);
            else if (s.what == Step::Remove)
                table.RemoveDate(s.date);
            else
                Settle(table);
        // Steps add days in any order, and Dump prints in table order, so the expected lines hold
        // only after sorting.
        table.SortAll();
        EXPECT_TRUE(table.IsSorted());
        EXPECT_EQ(Dump(table), c.expected);
    }
}

// Bad indexes are answered with 0 or false, so a caller may ask without checking the range first.
TEST(CalendarCountTables, answerOutsideTheirTablesWithNothing)
{
    CYearMonthTable table;
    table.AddDate(Day(2012, 6, 2), 2);
    CDBDate date;
    // The table has one month with one day, so index 1 is the first past the end in both lists.
    EXPECT_EQ(table.GetMonthDayCount(1), 0);
    EXPECT_EQ(table.GetMonthDayCount(-1), 0);
    EXPECT_FALSE(table.GetMonthDate(1, date));
    EXPECT_FALSE(table.GetDayDate(0, 1, date));
    EXPECT_EQ(table.GetDayCount(0, 1), 0);
    ASSERT_TRUE(table.GetDayDate(0, 0, date));
    EXPECT_EQ(date, Day(2012, 6, 2));
    EXPECT_EQ(table.GetDayCount(0, 0), 2);
    // Appending leaves the table unsorted until SortAll.
    table.AddDate(Day(2011, 1, 1), 1);
    // January 2011 was added after June 2012 and stands behind it until SortAll moves it to index
    // 0.
    EXPECT_FALSE(table.IsSorted());
    table.SortAll();
    ASSERT_TRUE(table.GetMonthDate(0, date));
    EXPECT_EQ(date, Day(2011, 1, 1));
}
} // namespace calendar_count_tables_test
