#include "Platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace time_test {

namespace
{
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::string Show(const SYSTEMTIME& s)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", s.wYear, s.wMonth, s.wDay, s.wHour,
                  s.wMinute, s.wSecond, s.wMilliseconds);
    return buf;
}

// Switches the process's zone for one test and restores it afterwards.
class InZone
{
public:
    explicit InZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        hadOld = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~InZone()
    {
        if (hadOld)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool hadOld = false;
    std::string old_;
};
} // namespace

TEST(AFileTime, convertsKnownCalendarDatesBothWays)
{
    // Unix seconds and weekdays as `date -u -d ... +%s %w` prints them.
    struct Case
    {
        SYSTEMTIME st;
        std::int64_t unixSeconds;
        WORD dayOfWeek;
    } cases[] = {
        {Make(1601, 1, 1), -11644473600LL, 1},
        {Make(1900, 3, 1), -2203891200LL, 4},
        {Make(1970, 1, 1), 0, 4},
        {Make(2000, 2, 29, 23, 59, 59), 951868799LL, 2},
        {Make(2038, 1, 19, 3, 14, 8), 2147483648LL, 2},
        {Make(2100, 3, 1), 4107542400LL, 1},
        {Make(2024, 12, 31, 12, 30, 45), 1735648245LL, 2},
        {Make(30827, 12, 31, 23, 59, 59), 910670515199LL, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Show(c.st));
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(static_cast<std::int64_t>(win32::FileTimeToUInt64(ft)),
                  win32::kUnixEpochAsFileTime + c.unixSeconds * 10000000LL);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_TRUE(SameTime(back, c.st)) << Show(back);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(win32::UnixFromFileTime(ft), c.unixSeconds);
    }
    EXPECT_EQ(win32::kUnixEpochAsFileTime, 116444736000000000LL);
}

TEST(AFileTime, agreesWithTheCLibraryOverFourCenturies)
{
    // Steps of a prime number of seconds from 1601 to 2400 land on every
    // time of day, leap days and century years.
    for (std::int64_t t = -11644473600LL; t < 13569465600LL; t += 7919LL * 3607LL)
    {
        const FILETIME ft = win32::FileTimeFromUnix(t, 123456700);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        time_t tt = static_cast<time_t>(t);
        struct tm tm;
        ASSERT_NE(gmtime_r(&tt, &tm), nullptr);
        SYSTEMTIME expected = Make(static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1),
                                   static_cast<WORD>(tm.tm_mday), static_cast<WORD>(tm.tm_hour),
                                   static_cast<WORD>(tm.tm_min), static_cast<WORD>(tm.tm_sec), 123);
        ASSERT_TRUE(SameTime(st, expected)) << t << ": " << Show(st) << " vs " << Show(expected);
        ASSERT_EQ(st.wDayOfWeek, tm.tm_wday) << t;
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        ASSERT_EQ(win32::FileTimeToUInt64(back), win32::FileTimeToUInt64(ft) / 10000 * 10000);
    }
}

TEST(SystemTimeToFileTime, refusesFieldsOutOfRange)
{
    struct Case
    {
        const char* what;
        SYSTEMTIME st;
        bool valid;
    } cases[] = {
        {"month 0", Make(2024, 0, 1), false},
        {"month 13", Make(2024, 13, 1), false},
        {"day 0", Make(2024, 1, 0), false},
        {"April 31", Make(2024, 4, 31), false},
        {"29 February of a common year", Make(2023, 2, 29), false},
        {"29 February 1900", Make(1900, 2, 29), false},
        {"29 February 2000", Make(2000, 2, 29), true},
        {"29 February 2024", Make(2024, 2, 29), true},
        {"hour 24", Make(2024, 1, 1, 24), false},
        {"minute 60", Make(2024, 1, 1, 0, 60), false},
        {"second 60", Make(2024, 1, 1, 0, 0, 60), false},
        {"millisecond 1000", Make(2024, 1, 1, 0, 0, 0, 1000), false},
        {"year 1600", Make(1600, 12, 31), false},
        {"year 30828", Make(30828, 1, 1), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FILETIME ft{0xAAAA, 0xBBBB};
        SetLastError(0);
        EXPECT_EQ(SystemTimeToFileTime(&c.st, &ft), c.valid ? TRUE : FALSE);
        if (!c.valid)
        {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(ft.dwLowDateTime, 0xAAAAu); // untouched
        }
    }
}

TEST(FileTimeToSystemTime, refusesValuesPastTheLargestTime)
{
    const FILETIME tooLarge{0, 0x80000000u};
    SYSTEMTIME st{};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const FILETIME largest{0xFFFFFFFFu, 0x7FFFFFFFu};
    EXPECT_TRUE(FileTimeToSystemTime(&largest, &st));
    EXPECT_EQ(st.wYear, 30828);
}

TEST(CompareFileTime, ordersByBothHalves)
{
    struct Case
    {
        FILETIME a, b;
        LONG expected;
    } cases[] = {
        {{1, 0}, {2, 0}, -1},           {{2, 0}, {1, 0}, 1},           {{5, 5}, {5, 5}, 0},
        {{0xFFFFFFFFu, 0}, {0, 1}, -1}, {{0, 2}, {0xFFFFFFFFu, 1}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareFileTime(&c.a, &c.b), c.expected);
}

TEST(UnixTime, roundTripsThroughFileTimeToTheTenthMicrosecond)
{
    const FILETIME ft = win32::FileTimeFromUnix(1700000000, 987654321);
    std::int64_t s = 0;
    long ns = 0;
    win32::UnixFromFileTime(ft, s, ns);
    EXPECT_EQ(s, 1700000000);
    EXPECT_EQ(ns, 987654300);
    // Before 1970 the seconds round down and the nanoseconds stay positive.
    win32::UnixFromFileTime(win32::FileTimeFromUnix(-1, 500000000), s, ns);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(ns, 500000000);
    // Before 1601 there is no FILETIME: it clamps to zero.
    EXPECT_EQ(win32::FileTimeToUInt64(win32::FileTimeFromUnix(-11644473601LL)), 0u);
}

TEST(LocalTime, followsBerlinAcrossBothDaylightSavingTransitions)
{
    InZone berlin("Europe/Berlin");
    // Local times as TZ=Europe/Berlin date prints them.
    struct Case
    {
        SYSTEMTIME utc, local;
    } cases[] = {
        {Make(2024, 1, 15, 12), Make(2024, 1, 15, 13)},
        {Make(2024, 7, 15, 12), Make(2024, 7, 15, 14)},
        {Make(2024, 3, 31, 0, 59, 59), Make(2024, 3, 31, 1, 59, 59)},
        {Make(2024, 3, 31, 1, 0, 0), Make(2024, 3, 31, 3, 0, 0)},
        {Make(2024, 10, 27, 0, 59, 59), Make(2024, 10, 27, 2, 59, 59)},
        {Make(2024, 10, 27, 1, 0, 0), Make(2024, 10, 27, 2, 0, 0)},
        {Make(1980, 6, 1, 12), Make(1980, 6, 1, 14)}, // daylight time was back in 1980
        {Make(2040, 8, 1, 22, 30), Make(2040, 8, 2, 0, 30)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Show(c.utc));
        FILETIME utcFt{}, localFt{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utcFt));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utcFt, &localFt));
        SYSTEMTIME local{};
        ASSERT_TRUE(FileTimeToSystemTime(&localFt, &local));
        EXPECT_TRUE(SameTime(local, c.local)) << Show(local);

        SYSTEMTIME viaZone{};
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &viaZone));
        EXPECT_TRUE(SameTime(viaZone, c.local)) << Show(viaZone);

        // Back to UTC; the hour after the autumn change is ambiguous locally,
        // so only times with one meaning must come back unchanged.
        if (!(c.local.wMonth == 10 && c.local.wDay == 27 && c.local.wHour == 2))
        {
            FILETIME again{};
            ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &again));
            EXPECT_EQ(win32::FileTimeToUInt64(again), win32::FileTimeToUInt64(utcFt));
            SYSTEMTIME utcBack{};
            ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.local, &utcBack));
            EXPECT_TRUE(SameTime(utcBack, c.utc)) << Show(utcBack);
        }
    }
}

// The zone is read again by the first conversion after TZ changes, on this
// thread and on another, with nobody calling tzset in between.
TEST(LocalTime, followsANewTzAtTheNextConversion)
{
    InZone utc("UTC");
    const FILETIME noon = win32::FileTimeFromUnix(1768478400); // 2026-01-15 12:00 UTC
    const auto hoursAhead = [&] {
        FILETIME local{};
        EXPECT_TRUE(FileTimeToLocalFileTime(&noon, &local));
        return (static_cast<long long>(win32::FileTimeToUInt64(local)) -
                static_cast<long long>(win32::FileTimeToUInt64(noon))) /
               (3600LL * 10000000LL);
    };
    EXPECT_EQ(hoursAhead(), 0);
    ::setenv("TZ", "Asia/Tokyo", 1);
    EXPECT_EQ(hoursAhead(), 9);
    long long elsewhere = -1;
    std::thread([&] { elsewhere = hoursAhead(); }).join();
    EXPECT_EQ(elsewhere, 9);
    ::setenv("TZ", "America/New_York", 1);
    EXPECT_EQ(hoursAhead(), -5);
    ::setenv("TZ", "UTC", 1);
    EXPECT_EQ(hoursAhead(), 0);
}

TEST(GetTimeZoneInformation, describesBerlinsBiasesAndRules)
{
    InZone berlin("Europe/Berlin");
    TIME_ZONE_INFORMATION tz{};
    const DWORD id = GetTimeZoneInformation(&tz);
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightBias, -60);
    // Last Sunday of March at 02:00 standard time; last Sunday of October at
    // 03:00 daylight time.
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(tz.DaylightDate.wDay, 5);
    EXPECT_EQ(tz.DaylightDate.wHour, 2);
    EXPECT_EQ(tz.StandardDate.wMonth, 10);
    EXPECT_EQ(tz.StandardDate.wDayOfWeek, 0);
    EXPECT_EQ(tz.StandardDate.wDay, 5);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    EXPECT_EQ(std::u16string(tz.StandardName), u"CET");
    EXPECT_EQ(std::u16string(tz.DaylightName), u"CEST");
}

TEST(GetTimeZoneInformation, reportsNoDaylightTimeForUtc)
{
    InZone utc("UTC");
    TIME_ZONE_INFORMATION tz{};
    EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(tz.Bias, 0);
    EXPECT_EQ(tz.DaylightDate.wMonth, 0);
}

TEST(TzSpecificLocalTime, appliesAZonesRulesAsTheZoneDatabaseDoes)
{
    // The rules GetTimeZoneInformation reads out for this year, applied by
    // the explicit-zone path, agree hour by hour with the zone database.
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Kolkata"})
    {
        SCOPED_TRACE(name);
        InZone zone(name);
        TIME_ZONE_INFORMATION tz{};
        ASSERT_NE(GetTimeZoneInformation(&tz), TIME_ZONE_ID_INVALID);
        SYSTEMTIME now{};
        GetSystemTime(&now);
        SYSTEMTIME start = Make(now.wYear, 1, 1);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&start, &ft));
        ULONGLONG t = win32::FileTimeToUInt64(ft);
        const ULONGLONG hour = 3600ULL * 10000000ULL;
        for (int i = 0; i < 365 * 24 - 24; ++i, t += hour)
        {
            FILETIME f = win32::FileTimeFromUInt64(t);
            SYSTEMTIME utc{}, byRules{}, byDatabase{};
            ASSERT_TRUE(FileTimeToSystemTime(&f, &utc));
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tz, &utc, &byRules));
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &byDatabase));
            ASSERT_TRUE(SameTime(byRules, byDatabase))
                << Show(utc) << ": " << Show(byRules) << " vs " << Show(byDatabase);
        }
    }
}

TEST(TzSpecificLocalTime, refusesInvalidTimes)
{
    SYSTEMTIME bad = Make(2024, 2, 30), out{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &bad, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &bad, &out));
}

TEST(Clocks, runForwardAtTheirStatedRates)
{
    LARGE_INTEGER freq{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10000000);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    const ULONGLONG tick0 = GetTickCount64();
    struct timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // At least the 20 ms slept have passed on both clocks.
    EXPECT_GE(b.QuadPart - a.QuadPart, freq.QuadPart / 50);
    EXPECT_GE(GetTickCount64() - tick0, 20u);
    // The 32-bit count is the low 32 bits of the 64-bit one: read between two
    // readings of that, it lies between their low bits (modulo 2^32), however
    // long the reads take.
    const ULONGLONG wideBefore = GetTickCount64();
    const DWORD narrow = GetTickCount();
    const ULONGLONG wideAfter = GetTickCount64();
    EXPECT_LE(static_cast<DWORD>(narrow - static_cast<DWORD>(wideBefore)), static_cast<DWORD>(wideAfter - wideBefore))
        << narrow << " between " << wideBefore << " and " << wideAfter;
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(SystemTime, matchesTheRealTimeClock)
{
    FILETIME ft{};
    struct timespec before, after;
    clock_gettime(CLOCK_REALTIME, &before);
    GetSystemTimeAsFileTime(&ft);
    clock_gettime(CLOCK_REALTIME, &after);
    const std::int64_t s = win32::UnixFromFileTime(ft);
    EXPECT_GE(s, before.tv_sec);
    EXPECT_LE(s, after.tv_sec);
    // Local time in a zone without daylight time is the system time plus
    // its fixed offset.
    InZone kolkata("Asia/Kolkata");
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME u{}, l{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &u));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &l));
    const std::int64_t diff = win32::UnixFromFileTime(l) - win32::UnixFromFileTime(u);
    EXPECT_GE(diff, 5 * 3600 + 30 * 60 - 2);
    EXPECT_LE(diff, 5 * 3600 + 30 * 60 + 2);
}

} // namespace time_test
