// The selection's ranges: subtracting a span from a list (tails and heads
// cut, a range split around it, ranges inside it dropped and the pass
// going on with the one that moved up), joining overlapping and touching
// ranges, start-order insertion, and the Julian day numbers the views step
// days with (leap years 2000 and 2024, not 1900 and 2100).
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calendar_range_test
{
using calendartest::At;
using calendartest::Text;

// Keeps the list's own order, so a comparison with the result checks where each range stands as
// well as its bounds.
std::vector<std::string> Texts(const CalendarRangeList& list)
{
    std::vector<std::string> out;
    for (const CalendarRange& r : list.Ranges())
        out.push_back(Text(r.start) + " - " + Text(r.end));
    return out;
}

// Hours of 1 March 2009: [from:00:00, to:59:59].
CalendarRange Hours(int from, int to) { return {At(2009, 3, 1, from), At(2009, 3, 1, to, 59, 59)}; }

// Both hours are inclusive: H(9, 11) reads "2009-03-01 09:00:00 - 2009-03-01 11:59:59", three full
// hours. It formats through Text just as Texts does, so the expected and actual strings can differ
// only in their dates.
std::string H(int from, int to) { return Text(Hours(from, to).start) + " - " + Text(Hours(from, to).end); }

TEST(ACalendarRangeList, subtractsASpanByEachOfItsSixCases)
{
    struct Case
    {
        const char* what;
        std::vector<CalendarRange> list;
        CalendarRange cut;
        // What is left after the cut, in list order; empty when the cut swallows everything.
        std::vector<std::string> expected;
    };
    // Bounds are whole seconds and inclusive, so a remainder stops one second short of the cut:
    // 9-13 less 12-15 ends at 11:59:59, and 10-14 less 9-11 starts at 12:00:00. A split leaves the
    // later part in the range's place and puts the earlier part right after it, so the result is
    // not in time order.
    const Case cases[] = {
        {"the tail is cut", {Hours(9, 13)}, Hours(12, 15), {H(9, 11)}},
        {"split around the cut: the head's rest after the tail", {Hours(9, 13)}, Hours(11, 11), {H(12, 13), H(9, 10)}},
        {"ends before the cut", {Hours(9, 10)}, Hours(12, 13), {H(9, 10)}},
        {"inside the cut: removed", {Hours(10, 11)}, Hours(9, 13), {}},
        {"the head is cut", {Hours(10, 14)}, Hours(9, 11), {H(12, 14)}},
        {"starts after the cut", {Hours(14, 15)}, Hours(9, 11), {H(14, 15)}},
        {"two inside in a row: the pass goes on at the same place",
         {Hours(9, 9), Hours(10, 10), Hours(11, 11), Hours(15, 16)},
         Hours(9, 11),
         {H(15, 16)}},
        {"a split range's inserted part is skipped",
         {Hours(8, 16), Hours(20, 21)},
         Hours(10, 11),
         {H(12, 16), H(8, 9), H(20, 21)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CalendarRangeList list;
        for (const CalendarRange& r : c.list)
            list.Add(r);
        // Changes the list in place, so every case fills a fresh one.
        list.Subtract(c.cut);
        EXPECT_EQ(Texts(list), c.expected);
    }
}

TEST(ACalendarRangeList, joinsRangesThatOverlapOrTouchUntilNoneDo)
{
    struct Case
    {
        const char* what;
        std::vector<CalendarRange> list;
        // The list after a single MergePass, which may still hold ranges that could be joined.
        std::vector<std::string> onePass;
        std::vector<std::string> merged;
    };
    // Ranges touch when one starts the second after the other ends; 9:59:59 and 11:00:00 leave a
    // gap and stay apart. The joined range keeps the place of the earlier entry in the list, not
    // of the earlier time.
    const Case cases[] = {
        {"touching: 10:59:59 + 1 s is 11:00:00", {Hours(9, 10), Hours(11, 11)}, {H(9, 11)}, {H(9, 11)}},
        {"overlapping", {Hours(9, 12), Hours(11, 14)}, {H(9, 14)}, {H(9, 14)}},
        {"one inside the other", {Hours(11, 11), Hours(9, 14)}, {H(9, 14)}, {H(9, 14)}},
        {"an hour apart stay apart", {Hours(9, 9), Hours(11, 11)}, {H(9, 9), H(11, 11)}, {H(9, 9), H(11, 11)}},
        {"a day's end touches the next day",
         {{At(2009, 2, 28), At(2009, 2, 28, 23, 59, 59)}, {At(2009, 3, 1), At(2009, 3, 1, 23, 59, 59)}},
         {Text(At(2009, 2, 28)) + " - " + Text(At(2009, 3, 1, 23, 59, 59))},
         {Text(At(2009, 2, 28)) + " - " + Text(At(2009, 3, 1, 23, 59, 59))}},
        // 13-14 takes 11-12 in the first pass, after it was compared with
        // 9-10: the joined 11-14 meets 9-10 only in the second.
        {"a bridge found late needs a second pass",
         {Hours(13, 14), Hours(9, 10), Hours(11, 12)},
         {H(11, 14), H(9, 10)},
         {H(9, 14)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both calls alter their list, so each gets its own copy of the same input, added in the
        // same order.
        CalendarRangeList pass, merged;
        for (const CalendarRange& r : c.list)
            pass.Add(r), merged.Add(r);
        pass.MergePass();
        merged.Merge();
        EXPECT_EQ(Texts(pass), c.onePass);
        EXPECT_EQ(Texts(merged), c.merged);
    }
}

TEST(ACalendarRangeList, addsInStartOrderAndTellsWhatItContains)
{
    CalendarRangeList list;
    // The starts come as 12, 9, 10, so ranges have to go in at the front and in the middle, not
    // only at the end.
    list.AddInStartOrder(Hours(12, 12));
    list.AddInStartOrder(Hours(9, 9));
    list.AddInStartOrder(Hours(10, 10));
    list.AddInStartOrder(Hours(12, 13)); // same start: before the one there
    // 12-13 and 12-12 overlap yet remain two entries: insertion orders ranges but does not join
    // them.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{H(9, 9), H(10, 10), H(12, 13), H(12, 12)}));
    EXPECT_TRUE(list.ContainsDate(At(2009, 3, 1, 13, 30)));
    // 11:00:00 lies in the gap between 10:59:59 and 12:00:00.
    EXPECT_FALSE(list.ContainsDate(At(2009, 3, 1, 11, 0)));
    EXPECT_TRUE(list.ContainsRange(Hours(10, 10)));
    // The 10 o'clock hour is in the list, but this range runs on into 11 o'clock, which is not.
    EXPECT_FALSE(list.ContainsRange(Hours(10, 11)));
    EXPECT_TRUE(list.ContainsYear(2009));
    EXPECT_FALSE(list.ContainsYear(2010));
    // Either order of start and end.
    const CalendarRange backwards(At(2009, 3, 5), At(2009, 3, 1));
    EXPECT_TRUE(backwards.Contains(At(2009, 3, 3)));
    EXPECT_FALSE(backwards.Contains(At(2009, 3, 6)));
}

TEST(AJulianDay, countsDaysThroughLeapYearsAndBack)
{
    struct Case
    {
        CalendarTime from;
        CalendarTime to;
        // The expected JulianDay(to) - JulianDay(from): 28 February to 1 March is 2 when a 29th
        // lies between, otherwise 1.
        long days;
    };
    const Case cases[] = {
        {At(2000, 2, 28), At(2000, 3, 1), 2}, // 2000 is a leap year
        {At(1900, 2, 28), At(1900, 3, 1), 1}, // 1900 is not
        {At(2100, 2, 28), At(2100, 3, 1), 1}, // nor 2100
        {At(2024, 2, 28), At(2024, 3, 1), 2},
        {At(2008, 12, 31), At(2009, 1, 1), 1},
        {At(2000, 1, 1), At(2001, 1, 1), 366},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Text(c.from));
        EXPECT_EQ(JulianDay(c.to) - JulianDay(c.from), c.days);
        CalendarTime back;
        DateFromJulianDay(JulianDay(c.to), back);
        // The way back yields noon of the day, whatever time went in, so the expected value is
        // built with 12:00:00 although c.to is at midnight.
        EXPECT_EQ(Text(back), Text(CalendarTime(c.to.year, c.to.month, c.to.day, 12, 0, 0)));
    }
    // Pins the absolute number; the differences and round trips above would still hold if both
    // conversions were shifted by the same amount.
    EXPECT_EQ(JulianDay(At(2000, 1, 1)), 2451545); // the astronomers' J2000 day
    // One second carries through minute, hour, day, month and year; the next check borrows back
    // into a leap day.
    EXPECT_EQ(Text(PlusSecond(At(2008, 12, 31, 23, 59, 59))), Text(At(2009, 1, 1)));
    EXPECT_EQ(Text(MinusSecond(At(2000, 3, 1))), Text(At(2000, 2, 29, 23, 59, 59)));
}
} // namespace calendar_range_test
