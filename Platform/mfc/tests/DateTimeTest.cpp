#include "Platform/mfc/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace date_time_test {

namespace
{
// Runs the fixture's body under one time zone (a POSIX rule, so no zone
// database is needed) and puts the old one back.
class InZone
{
public:
    explicit InZone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~InZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

const char* const kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

std::string RunCommand(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    std::size_t n;
    while (pipe && (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    return out;
}

template <class F>
bool ThrowsInvalidArg(F f)
{
    try
    {
        f();
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}
} // namespace

TEST(ACTime, turnsLocalPartsIntoTheInstantTheDateProgramFinds)
{
    struct Case
    {
        const char* zone;
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {"UTC0", 2024, 5, 14, 15, 4, 5},  {kBerlin, 2024, 5, 14, 15, 4, 5}, {kBerlin, 2024, 1, 1, 0, 0, 0},
        {kBerlin, 1969, 7, 20, 21, 17, 0}, {kBerlin, 1900, 1, 1, 0, 0, 0},  {"UTC0", 2038, 1, 19, 3, 14, 8},
    };
    for (const auto& c : cases)
    {
        char when[64];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", c.y, c.mo, c.d, c.h, c.mi, c.s);
        const std::string expected = RunCommand(std::string("TZ='") + c.zone + "' date -d '" + when + "' +%s");
        ASSERT_FALSE(expected.empty()) << when;
        InZone zone(c.zone);
        const CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetTime(), std::stoll(expected)) << when << " " << c.zone;
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
    }
}

TEST(ACTime, refusesPartsItCannotHold)
{
    InZone zone("UTC0");
    const int bad[][6] = {{1899, 12, 31, 0, 0, 0}, {2024, 0, 1, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
                          {2024, 1, 0, 0, 0, 0},   {2024, 1, 32, 0, 0, 0}, {2024, 1, 1, 24, 0, 0},
                          {2024, 1, 1, 0, 60, 0},  {2024, 1, 1, 0, 0, 60}};
    for (const auto& b : bad)
        EXPECT_TRUE(ThrowsInvalidArg([&] { CTime t(b[0], b[1], b[2], b[3], b[4], b[5]); })) << b[0] << "-" << b[1];
    EXPECT_FALSE(ThrowsInvalidArg([] { CTime t(1900, 1, 1, 0, 0, 0); }));
}

TEST(ACTime, readsFileTimesAsTheSameInstantAndFormats)
{
    InZone zone(kBerlin);
    FILETIME ft;
    const ULONGLONG ticks = (1715699045ull + 11644473600ull) * 10000000ull;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    const CTime t(ft);
    EXPECT_EQ(t.GetTime(), 1715699045);
    EXPECT_EQ(t.GetHour(), 17); // summer time in Berlin
    EXPECT_EQ(t.Format(u"%Y-%m-%d %H:%M:%S"), u"2024-05-14 17:04:05");
    EXPECT_EQ(t.FormatGmt(u"%H:%M"), u"15:04");
    EXPECT_EQ(t.GetDayOfWeek(), 3); // a Tuesday
    SYSTEMTIME st{};
    EXPECT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(st.wHour, 17);
    EXPECT_EQ(CTime(st), t);
    const CTimeSpan span = CTime(t.GetTime() + 90061) - t;
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 1);
    EXPECT_EQ(span.GetMinutes(), 1);
    EXPECT_EQ(span.GetSeconds(), 1);
    EXPECT_EQ(t + CTimeSpan(1, 1, 1, 1), CTime(t.GetTime() + 90061));
}

TEST(AnOleDateTime, countsDaysFromTheEndOf1899)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        double date;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},  {1900, 1, 1, 0, 0, 0, 2.0},     {2000, 1, 1, 12, 0, 0, 36526.5},
        {1899, 12, 29, 6, 0, 0, -1.25}, {1899, 12, 29, 18, 0, 0, -1.75}, {1800, 1, 1, 0, 0, 0, -36522.0},
        {100, 1, 1, 0, 0, 0, -657434.0}, {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const auto& c : cases)
    {
        const COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.m_dt, c.date) << c.y << "-" << c.mo << "-" << c.d;
        const COleDateTime back(c.date);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
    }
}

TEST(AnOleDateTime, agreesWithPythonsCalendarOnManyDates)
{
    const std::string out = RunCommand("/usr/bin/python3 -c \""
                                "import datetime, random\n"
                                "random.seed(11)\n"
                                "base = datetime.datetime(1899, 12, 30)\n"
                                "for i in range(400):\n"
                                "    t = base + datetime.timedelta(seconds=random.randint(-657434*86400, 2958465*86400))\n"
                                "    d = t - base\n"
                                "    print(t.year, t.month, t.day, t.hour, t.minute, t.second, t.isoweekday() % 7 + 1, "
                                "t.timetuple().tm_yday, d.days, d.seconds)\n"
                                "\"");
    std::istringstream in(out);
    int y, mo, d, h, mi, s, dow, doy;
    long long days, seconds;
    int count = 0;
    while (in >> y >> mo >> d >> h >> mi >> s >> dow >> doy >> days >> seconds)
    {
        const COleDateTime t(y, mo, d, h, mi, s);
        const double expected = days >= 0 ? days + seconds / 86400.0 : days - seconds / 86400.0;
        EXPECT_NEAR(t.m_dt, expected, 1e-9) << y << "-" << mo << "-" << d;
        EXPECT_EQ(t.GetDayOfWeek(), dow);
        EXPECT_EQ(t.GetDayOfYear(), doy);
        const COleDateTime back(t.m_dt);
        EXPECT_EQ(back.GetSecond(), s);
        EXPECT_EQ(back.GetMinute(), mi);
        ++count;
    }
    EXPECT_EQ(count, 400);
}

TEST(AnOleDateTime, marksImpossiblePartsInvalidAndReadsThemAsMinusOne)
{
    const int bad[][6] = {{99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
                          {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 0, 60}};
    for (const auto& b : bad)
    {
        COleDateTime t;
        EXPECT_EQ(t.SetDateTime(b[0], b[1], b[2], b[3], b[4], b[5]), 1);
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(t.GetYear(), -1);
        EXPECT_EQ(t.GetDay(), -1);
        EXPECT_TRUE(t.Format().IsEmpty());
    }
    COleDateTime leap;
    EXPECT_EQ(leap.SetDate(2024, 2, 29), 0);
    EXPECT_EQ(COleDateTime(1.0e9).GetYear(), -1); // beyond 9999
}

TEST(AnOleDateTime, doesArithmeticOnTheTrueTimeLine)
{
    const COleDateTime before(1899, 12, 29, 18, 0, 0); // -1.75
    const COleDateTime after(1899, 12, 30, 6, 0, 0);   // 0.25
    const COleDateTimeSpan span = after - before;
    EXPECT_DOUBLE_EQ(span.GetTotalHours(), 12.0);
    EXPECT_TRUE(before < after);
    EXPECT_EQ(before + COleDateTimeSpan(0, 12, 0, 0), after);
    EXPECT_EQ(after - COleDateTimeSpan(0, 12, 0, 0), before);
    const COleDateTimeSpan parts(3, 4, 5, 6);
    EXPECT_EQ(parts.GetDays(), 3);
    EXPECT_EQ(parts.GetHours(), 4);
    EXPECT_EQ(parts.GetMinutes(), 5);
    EXPECT_EQ(parts.GetSeconds(), 6);
}

TEST(AnOleDateTime, formatsByPatternAndByTheUsersLocale)
{
    const COleDateTime t(2024, 5, 14, 15, 4, 5);
    EXPECT_EQ(t.Format(u"%Y-%m-%d %H:%M:%S (%j)"), u"2024-05-14 15:04:05 (135)");

    struct Case
    {
        const char* locale;
        COleDateTime value;
        DWORD flags;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", t, 0, u"5/14/2024 3:04:05 PM"},
        {"de_DE.UTF-8", t, 0, u"14.05.2024 15:04:05"},
        {"en_US.UTF-8", COleDateTime(2024, 5, 14, 0, 0, 0), 0, u"5/14/2024"},    // midnight: no time
        {"en_US.UTF-8", COleDateTime(1899, 12, 30, 9, 30, 0), 0, u"9:30:00 AM"}, // day 0: no date
        {"de_DE.UTF-8", t, VAR_DATEVALUEONLY, u"14.05.2024"},
        {"de_DE.UTF-8", t, VAR_TIMEVALUEONLY, u"15:04:05"},
        {"de_DE.UTF-8", COleDateTime(1200, 3, 1, 0, 0, 0), 0, u"01.03.1200"}, // Gregorian all the way back
    };
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old != nullptr ? old : "";
    for (const auto& c : cases)
    {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(c.value.Format(c.flags), c.expected) << c.locale;
    }
    if (old != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

} // namespace date_time_test
