#include "Common/foundation/SimpleDateTime.h"

#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace simple_date_time_test {

namespace
{
std::string Show(const CSimpleDateTime& d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}
} // namespace

TEST(DaysInAMonth, followTheGregorianLeapYears)
{
    struct Case
    {
        int year, month, days;
    } cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2008, 2, 29}, {2009, 2, 28}, {2009, 13, -1}, {2009, 0, -1},
                 {2009, 1, 31}, {2009, 4, 30}, {2009, 12, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(TheFirstOfAMonth, fallsOnTheWeekdayTheCalendarSays)
{
    using namespace std::chrono;
    for (int y = 1990; y <= 2030; ++y)
        for (unsigned m = 1; m <= 12; ++m)
        {
            const weekday wd{sys_days{year{y} / month{m} / day{1}}};
            ASSERT_EQ(DayOfWeekOfFirst(y, static_cast<int>(m)), static_cast<int>(wd.c_encoding())) << y << "-" << m;
        }
    EXPECT_EQ(DayOfWeekOfFirst(2009, 13), 0);
    EXPECT_EQ(DayOfWeekOfFirst(1200, 1), 0); // before the platform's first year
}

TEST(ADateValue, addsAndSubtractsThroughTheCalendar)
{
    struct Case
    {
        CSimpleDateTime start;
        bool add;
        int days, hours, minutes, seconds;
        const char* expected;
    } cases[] = {
        {{2008, 12, 31, 12, 0, 0}, true, 0, 0, 0, 86400, "2009-01-01 12:00:00"},
        {{2009, 1, 1, 0, 0, 0}, false, 0, 0, 0, 1, "2008-12-31 23:59:59"},
        {{2009, 1, 31, 0, 0, 0}, true, 1, 0, 0, 0, "2009-02-01 00:00:00"},
        {{2009, 3, 1, 0, 0, 0}, false, 1, 0, 0, 0, "2009-02-28 00:00:00"},
        {{2008, 3, 1, 0, 0, 0}, false, 1, 0, 0, 0, "2008-02-29 00:00:00"},
        {{2008, 2, 28, 23, 59, 59}, true, 0, 0, 0, 1, "2008-02-29 00:00:00"},
        {{2009, 1, 1, 0, 0, 0}, true, 365, 0, 0, 0, "2010-01-01 00:00:00"},
        {{2009, 1, 1, 0, 0, 0}, false, 366, 0, 0, 0, "2008-01-01 00:00:00"},
        {{2009, 6, 15, 10, 30, 0}, true, 0, 13, 90, 3600, "2009-06-16 02:00:00"},
        {{2000, 1, 1, 0, 0, 0}, true, 0, 0, 0, 2000000000, "2063-05-18 03:33:20"},
    };
    for (const auto& c : cases)
    {
        CSimpleDateTime value = c.start, out;
        if (c.add)
            value.Add(out, c.days, c.hours, c.minutes, c.seconds);
        else
            value.Subtract(out, c.days, c.hours, c.minutes, c.seconds);
        EXPECT_EQ(Show(out), c.expected) << Show(c.start);
        EXPECT_EQ(Show(value), c.expected);
    }
}

TEST(ADateValue, plusAndMinusLeaveTheValueAlone)
{
    const CSimpleDateTime d(2009, 7, 4, 5, 6, 7);
    EXPECT_EQ(Show(d.Plus(CSimpleDuration(1, 1, 1, 1))), "2009-07-05 06:07:08");
    EXPECT_EQ(Show(d.Minus(CSimpleDuration(4, 6, 7, 8))), "2009-06-29 22:58:59");
    EXPECT_EQ(Show(d), "2009-07-04 05:06:07");
}

TEST(ADateValue, withoutAMonthStillEndsItsArithmetic)
{
    CSimpleDateTime empty, out;
    empty.Add(out, 40, 0, 0, 0);
    EXPECT_EQ(out.day, 40);
    CSimpleDateTime bad(2009, 14, 1, 0, 0, 0);
    bad.Subtract(out, 5, 0, 0, 0);
    EXPECT_EQ(out.month, 14);
}

TEST(ADateValue, comparesFieldByField)
{
    const CSimpleDateTime d(2009, 7, 4, 5, 6, 7);
    EXPECT_TRUE(d.Equals(2009, 7, 4, 5, 6, 7));
    EXPECT_FALSE(d.NotEquals(2009, 7, 4, 5, 6, 7));
    EXPECT_FALSE(d.IsBefore(2009, 7, 4, 5, 6, 7));
    EXPECT_FALSE(d.IsAfter(2009, 7, 4, 5, 6, 7));
    EXPECT_TRUE(d.IsNotBefore(2009, 7, 4, 5, 6, 7));
    EXPECT_TRUE(d.IsNotAfter(2009, 7, 4, 5, 6, 7));
    EXPECT_TRUE(d.IsAfter(2009, 7, 4, 5, 6, 6));
    EXPECT_TRUE(d.IsAfter(2008, 12, 31, 23, 59, 59));
    EXPECT_TRUE(d.IsBefore(2009, 8, 1, 0, 0, 0));
    EXPECT_TRUE(d.NotEquals(2009, 7, 4, 5, 7, 7));
}

TEST(ADateValue, writesAndReadsItsFourteenDigits)
{
    CSimpleDateTime d(2009, 7, 4, 5, 6, 7);
    EXPECT_EQ(win32::Utf16ToUtf8(d.ToDigits()), "20090704050607");
    CSimpleDateTime r;
    ASSERT_EQ(r.FromDigits(u"20091231235958"), 1);
    EXPECT_EQ(Show(r), "2009-12-31 23:59:58");
}

TEST(ADateValue, doesNotReadPastItsText)
{
    CSimpleDateTime d(2001, 2, 3, 4, 5, 6);
    // A short text inside a larger buffer whose rest holds digits: only the
    // text before the terminator counts.
    const WCHAR buffer[] = u"2009123\0" u"1235958";
    EXPECT_EQ(d.FromDigits(buffer), 0);
    EXPECT_EQ(d.FromDigits(u""), 0);
    EXPECT_EQ(d.FromDigits(nullptr), 0);
    EXPECT_EQ(Show(d), "2001-02-03 04:05:06");
}

TEST(ADateValue, keepsItsDigitsPerThread)
{
    const CSimpleDateTime a(2009, 1, 1, 0, 0, 0), b(1999, 12, 31, 23, 59, 59);
    const WCHAR* mine = a.ToDigits();
    std::u16string other;
    std::thread t([&] { other = b.ToDigits(); });
    t.join();
    EXPECT_EQ(win32::Utf16ToUtf8(mine), "20090101000000");
    EXPECT_EQ(win32::Utf16ToUtf8(other), "19991231235959");
}

TEST(ADateValue, convertsToAndFromThePlatformForms)
{
    const CSimpleDateTime d(2009, 7, 4, 5, 6, 7);
    SYSTEMTIME st;
    ASSERT_TRUE(d.ToSystemTime(st));
    EXPECT_EQ(st.wDayOfWeek, 6); // a Saturday
    EXPECT_EQ(st.wMilliseconds, 0);
    FILETIME ft;
    ASSERT_TRUE(d.ToFileTime(ft));
    EXPECT_EQ(win32::UnixFromFileTime(ft), 1246683967);
    CSimpleDateTime back;
    ASSERT_TRUE(back.FromFileTime(ft));
    EXPECT_EQ(Show(back), Show(d));
    CSimpleDateTime bad(2009, 2, 30, 0, 0, 0);
    EXPECT_FALSE(bad.ToFileTime(ft));
    EXPECT_FALSE(bad.ToSystemTime(st));
    const FILETIME tooLate{0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_FALSE(back.FromFileTime(tooLate));
    EXPECT_EQ(Show(back), Show(d));
}

TEST(ADateValue, takesTheCurrentTimeInUtc)
{
    // The year before and after: a run across the new year takes either.
    const auto yearNow = [] {
        const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc;
        gmtime_r(&t, &utc);
        return utc.tm_year + 1900;
    };
    const int before = yearNow();
    CSimpleDateTime now;
    now.SetToNow();
    const int after = yearNow();
    EXPECT_TRUE(now.year == before || now.year == after) << now.year << ", now " << after;
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

TEST(ADuration, carriesAndBorrowsWithoutGoingBelowZeroDays)
{
    struct Case
    {
        CSimpleDuration start;
        bool add;
        int d, h, m, s;
        CSimpleDuration expected;
    } cases[] = {
        {{0, 1, 0, 0}, false, 0, 2, 0, 0, {0, 23, 0, 0}},
        {{0, 23, 59, 59}, true, 0, 0, 0, 1, {1, 0, 0, 0}},
        {{0, 0, 0, 0}, true, 0, 0, 0, 90061, {1, 1, 1, 1}},
        {{1, 0, 0, 0}, false, 0, 0, 0, 1, {0, 23, 59, 59}},
        {{5, 0, 0, 0}, false, 10, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        CSimpleDuration v = c.start, out;
        if (c.add)
            v.Add(out, c.d, c.h, c.m, c.s);
        else
            v.Subtract(out, c.d, c.h, c.m, c.s);
        EXPECT_TRUE(out.Equals(c.expected.days, c.expected.hours, c.expected.minutes, c.expected.seconds))
            << out.days << " " << out.hours << " " << out.minutes << " " << out.seconds;
    }
    const CSimpleDuration a(0, 1, 0, 0);
    EXPECT_TRUE(a.Minus(CSimpleDuration(0, 2, 0, 0)).Equals(0, 23, 0, 0));
    EXPECT_TRUE(a.Plus(CSimpleDuration(0, 23, 0, 0)).Equals(1, 0, 0, 0));
    EXPECT_TRUE(a.Equals(0, 1, 0, 0));
}

} // namespace simple_date_time_test
