/*
 * Implements the Win32 clock, file time and time zone calls on POSIX clocks and the C library's
 * zone data. Conversions pass through one middle form, signed 100 ns ticks since 1970: UnixTicks
 * and JoinTicks lead into it, SplitTicks and FromUnixTicks lead out, and a local offset or zone
 * bias is applied in between. Calls that use the process's own zone run RefreshZone first, because
 * the offset lookups rest on localtime_r, which need not reread the zone. An explicit
 * TIME_ZONE_INFORMATION is worked out from its own transition rules instead.
 */
#include "Platform/win32/Time.h"

#include "Platform/win32/TimerQueue.h"

#include "Platform/win32/Utf.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
constexpr std::int64_t kTicksPerSecond = 10000000LL;
constexpr std::int64_t kTicksPerDay = 86400LL * kTicksPerSecond;
// With the top bit clear, a file time fits a signed 64-bit integer, which the tick arithmetic
// relies on.
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Rounds towards minus infinity, where C++ division rounds towards zero, so that moments before
// 1970 fall in the right day: FloorDiv(-1, 86400) is -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (any year).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so that the leap day is the last day of its year and needs no
    // case of its own. January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    // (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March, 155 / 5
    // = 31 for April, 308 / 5 = 61 for May.
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

// Inverse of DaysFromCivil: day 0 gives 1970-01-01 and day -1 gives 1969-12-31.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    // Leap days are taken out before the division by 365, so that the last day of a leap year does
    // not spill into the next year. Day 1460 of an era, its first 29 February, gives (1460 - 1) /
    // 365 = 3, still year 3.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    d = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; ValidSystemTime tests it before calling
// here.
unsigned DaysInMonth(std::int64_t y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Ticks since 1970 (UTC or local, whatever the caller means) <-> broken-down time.
void SplitTicks(std::int64_t ticks, SYSTEMTIME& st)
{
    const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
    // Because the day was rounded down, this is the time since midnight and not negative, also
    // before 1970.
    std::int64_t rest = ticks - days * kTicksPerDay;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // The added 7 keeps the sum positive for days before 1970: day -1 gives (-1 + 7 + 4) % 7 = 3,
    // a Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    // A millisecond has 10000 ticks; what is left below that is dropped.
    st.wMilliseconds = static_cast<WORD>(rest / 10000);
}

// The lowest year keeps JoinTicks from giving a time before file time zero. wDayOfWeek is not
// tested, as JoinTicks does not use it.
bool ValidSystemTime(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 &&
           st.wSecond < 60 && st.wMilliseconds < 1000;
}

std::int64_t JoinTicks(const SYSTEMTIME& st)
{
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    return days * kTicksPerDay + ((st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond) * kTicksPerSecond) +
           st.wMilliseconds * 10000LL;
}

// File times count from 1601, so the result is negative for anything before 1970.
std::int64_t UnixTicks(const FILETIME& ft)
{
    return static_cast<std::int64_t>(win32::FileTimeToUInt64(ft)) - win32::kUnixEpochAsFileTime;
}

// Ticks from before 1601 would turn into a huge unsigned value in the cast, so callers that shift
// a time by an offset test for that first.
FILETIME FromUnixTicks(std::int64_t ticks)
{
    return win32::FileTimeFromUInt64(static_cast<ULONGLONG>(ticks + win32::kUnixEpochAsFileTime));
}

// Offset of local time from UTC, in seconds, at a UTC instant.
long LocalOffsetAt(std::int64_t unixSeconds, bool* daylight = nullptr)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm tm;
    // On failure the time counts as UTC and *daylight keeps its old value, which is why callers
    // set it to false beforehand.
    if (!localtime_r(&t, &tm))
        return 0;
    if (daylight)
        *daylight = tm.tm_isdst > 0;
    return tm.tm_gmtoff;
}

// Local ticks -> UTC ticks of the current zone: the offset is looked up
// twice so that a time just after a transition gets the offset of its side.
std::int64_t LocalToUtcTicks(std::int64_t local)
{
    const std::int64_t localSeconds = FloorDiv(local, kTicksPerSecond);
    // Example for a zone that goes from UTC-5 to UTC-4 at 07:00 UTC: local 03:30 is first looked
    // up as if it were UTC and gives -5, then as 08:30 UTC and gives -4, so the result is 07:30
    // UTC.
    const long guessOffset = LocalOffsetAt(localSeconds);
    const long offset = LocalOffsetAt(localSeconds - guessOffset);
    return local - offset * kTicksPerSecond;
}

std::int64_t UtcToLocalTicks(std::int64_t utc)
{
    return utc + LocalOffsetAt(FloorDiv(utc, kTicksPerSecond)) * kTicksPerSecond;
}

// How long a thread trusts the zone it last read while TZ stays the same.
constexpr std::int64_t kZoneRecheckNanoseconds = 1000000000LL;

// Reads the time zone again (tzset, which looks at /etc/localtime each
// time it is called) when TZ has changed since this thread last read it,
// and otherwise at most once a second: a folder listing converts three times
// a file, and a stat of the zone file for each was most of its cost. A new
// zone file is seen within a second, a new TZ at once.
void RefreshZone()
{
    // Kept per thread, so these need no lock. A recheckAt of 0 makes the first call in each thread
    // read the zone.
    thread_local std::string seenTz;
    thread_local bool tzWasSet = false;
    thread_local std::int64_t recheckAt = 0;
    const char* tz = std::getenv("TZ");
    struct timespec now;
    // The coarse clock is cheaper to read, and its small error does not matter against a whole
    // second.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    // An unset TZ and an empty one are different states, so tzWasSet is compared beside the
    // string.
    const bool sameTz = tz ? tzWasSet && seenTz == tz : !tzWasSet;
    if (sameTz && recheckAt != 0 && ns < recheckAt)
        return;
    tzset();
    tzWasSet = tz != nullptr;
    seenTz = tz ? tz : "";
    recheckAt = ns + kZoneRecheckNanoseconds;
}

bool CheckedFileTime(const FILETIME* ft)
{
    if (!ft || win32::FileTimeToUInt64(*ft) > kMaxFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Changes to the wall clock do not move this count, and its start is arbitrary, so only
// differences between two readings mean something.
std::int64_t MonotonicNanoseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// ---- explicit zones -----------------------------------------------------------

bool ZoneHasDaylight(const TIME_ZONE_INFORMATION& z)
{
    // Month 0 marks a zone without daylight time. This must be tested before TransitionUtc, which
    // would index the month table with it.
    return z.DaylightDate.wMonth != 0 && z.StandardDate.wMonth != 0;
}

// UTC ticks of a zone's transition in a year; the rule's local time is
// offset by biasMinutes (UTC = local + bias).
std::int64_t TransitionUtc(std::int64_t year, const SYSTEMTIME& rule, LONG biasMinutes)
{
    SYSTEMTIME at = rule;
    // Year 0 marks a yearly rule, where wDay is a week number and wDayOfWeek the weekday. A rule
    // with a year is a fixed date and is used as it stands.
    if (rule.wYear == 0)
    {
        at.wYear = static_cast<WORD>(year);
        const std::int64_t firstDay = DaysFromCivil(year, rule.wMonth, 1);
        const unsigned firstDow = static_cast<unsigned>(((firstDay % 7) + 7 + 4) % 7);
        // Second Sunday of March 2024: the 1st is a Friday (5), so 1 + (0 + 7 - 5) % 7 + 7 = 10.
        unsigned day = 1 + (rule.wDayOfWeek + 7 - firstDow) % 7 + (rule.wDay - 1) * 7u;
        // Week 5 means the last such weekday. For the last Sunday of October 2024 the sum is 34,
        // which steps back to 27.
        while (day > DaysInMonth(year, rule.wMonth))
            day -= 7;
        at.wDay = static_cast<WORD>(day);
    }
    at.wSecond = rule.wSecond;
    return JoinTicks(at) + biasMinutes * 60LL * kTicksPerSecond;
}

bool InDaylight(const TIME_ZONE_INFORMATION& z, std::int64_t utcTicks)
{
    if (!ZoneHasDaylight(z))
        return false;
    SYSTEMTIME st;
    SplitTicks(utcTicks, st);
    // Clocks show standard time just before daylight time starts and daylight time just before it
    // ends, so each rule is read with the bias of the side it leaves.
    const std::int64_t start = TransitionUtc(st.wYear, z.DaylightDate, z.Bias + z.StandardBias);
    const std::int64_t end = TransitionUtc(st.wYear, z.StandardDate, z.Bias + z.DaylightBias);
    // When the start comes later in the year than the end, daylight time runs across the new year
    // and covers both ends of the year instead of its middle.
    if (start < end)
        return utcTicks >= start && utcTicks < end;
    return utcTicks >= start || utcTicks < end; // southern hemisphere
}

LONG TotalBias(const TIME_ZONE_INFORMATION& z, bool daylight)
{
    return z.Bias + (daylight ? z.DaylightBias : z.StandardBias);
}

void CopyName(WCHAR* out, const char* name)
{
    std::u16string wide = win32::Utf8ToUtf16(name ? name : "");
    // The name fields hold 32 units, so 31 leave room for the terminating zero, which the copy of
    // size() + 1 units includes.
    if (wide.size() > 31)
        wide.resize(31);
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
}

// A transition of the current zone as a yearly rule, in the local time on
// the side it leaves.
SYSTEMTIME RuleFromTransition(std::int64_t utcSeconds, long offsetBefore)
{
    SYSTEMTIME st;
    SplitTicks((utcSeconds + offsetBefore) * kTicksPerSecond, st);
    SYSTEMTIME rule{};
    rule.wMonth = st.wMonth;
    rule.wDayOfWeek = st.wDayOfWeek;
    // A day within the last seven of its month becomes week 5, the last one. Otherwise the week is
    // counted: the 10th gives 9 / 7 + 1 = 2.
    rule.wDay =
        static_cast<WORD>(st.wDay + 7u > DaysInMonth(st.wYear, st.wMonth) ? 5 : (st.wDay - 1) / 7 + 1);
    rule.wHour = st.wHour;
    rule.wMinute = st.wMinute;
    rule.wSecond = st.wSecond;
    return rule;
}
} // namespace

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return static_cast<ULONGLONG>(MonotonicNanoseconds() / 1000000);
}

// Both clocks are turned into 100 ns units to match QueryPerformanceFrequency: 5 ms on the test
// clock gives 50000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The test clock's milliseconds while it runs (TimerQueue.h).
    count->QuadPart = win32::TestTimeOn() ? static_cast<LONGLONG>(win32::TestTimeNow()) * 10000
                                          : MonotonicNanoseconds() / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME utc)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *utc = win32::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME utc)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    SplitTicks(UnixTicks(ft), *utc);
}

void GetLocalTime(LPSYSTEMTIME local)
{
    RefreshZone();
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    SplitTicks(UtcToLocalTicks(UnixTicks(ft)), *local);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    if (!CheckedFileTime(fileTime) || !systemTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SplitTicks(UnixTicks(*fileTime), *systemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    // The day is tested against its month, so 30 February is refused rather than rolled over into
    // March.
    if (!systemTime || !fileTime || !ValidSystemTime(*systemTime))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = FromUnixTicks(JoinTicks(*systemTime));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local)
{
    if (!CheckedFileTime(utc) || !local)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RefreshZone();
    const std::int64_t ticks = UtcToLocalTicks(UnixTicks(*utc));
    // West of UTC, a time in the first hours of 1601 would fall below file time zero.
    if (ticks + win32::kUnixEpochAsFileTime < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *local = FromUnixTicks(ticks);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc)
{
    if (!CheckedFileTime(local) || !utc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RefreshZone();
    const std::int64_t ticks = LocalToUtcTicks(UnixTicks(*local));
    // Here it is zones east of UTC that can push the result below zero.
    if (ticks + win32::kUnixEpochAsFileTime < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *utc = FromUnixTicks(ticks);
    return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local)
{
    if (!utc || !local || !ValidSystemTime(*utc))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t ticks = JoinTicks(*utc);
    // Without a zone, the process's current one is used.
    if (!zone)
    {
        RefreshZone();
        SplitTicks(UtcToLocalTicks(ticks), *local);
        return TRUE;
    }
    // Bias is UTC minus local time in minutes, so it is subtracted here: a bias of 300 turns 12:00
    // UTC into 07:00.
    const LONG bias = TotalBias(*zone, InDaylight(*zone, ticks));
    SplitTicks(ticks - bias * 60LL * kTicksPerSecond, *local);
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                     LPSYSTEMTIME utc)
{
    if (!local || !utc || !ValidSystemTime(*local))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t ticks = JoinTicks(*local);
    if (!zone)
    {
        RefreshZone();
        SplitTicks(LocalToUtcTicks(ticks), *utc);
        return TRUE;
    }
    // Standard time first; a local time that lands in daylight time that way
    // is read as daylight time.
    std::int64_t result = ticks + TotalBias(*zone, false) * 60LL * kTicksPerSecond;
    // With Bias 300, DaylightBias -60 and a start at 02:00 local time, 03:30 on that day first
    // gives 08:30 UTC. That is past the start at 07:00 UTC, so it is redone with 240 and gives
    // 07:30 UTC. In the hour that repeats in autumn, the standard reading stands.
    if (InDaylight(*zone, result))
        result = ticks + TotalBias(*zone, true) * 60LL * kTicksPerSecond;
    SplitTicks(result, *utc);
    return TRUE;
}

// Both pointers are read without a test, so they must not be null.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    const ULONGLONG a = win32::FileTimeToUInt64(*first);
    const ULONGLONG b = win32::FileTimeToUInt64(*second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The C library answers only for single instants, so the yearly rules are recovered by probing
// this year. Unless both a start and an end of daylight time are found, the transition dates stay
// zero, which ZoneHasDaylight reads as no daylight time.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone)
{
    if (!zone)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    RefreshZone();
    *zone = TIME_ZONE_INFORMATION{};
    const time_t now = time(nullptr);
    bool daylightNow = false;
    LocalOffsetAt(now, &daylightNow);

    // Find this year's transitions: a day-by-day scan, then bisection to
    // the second.
    SYSTEMTIME today;
    SplitTicks(static_cast<std::int64_t>(now) * kTicksPerSecond, today);
    const std::int64_t yearStart = DaysFromCivil(today.wYear, 1, 1) * 86400LL;
    const std::int64_t yearEnd = DaysFromCivil(today.wYear + 1, 1, 1) * 86400LL;
    bool haveStandard = false, haveDaylight = false, startFound = false, endFound = false;
    long standardOffset = 0, daylightOffset = 0;
    std::int64_t daylightStart = 0, daylightEnd = 0;
    bool prevDst = false;
    long prevOffset = LocalOffsetAt(yearStart, &prevDst);
    // The end is included, so that a change during 31 December is seen as well. Only a change of
    // the daylight flag counts as a transition, not one of the offset alone.
    for (std::int64_t t = yearStart; t <= yearEnd; t += 86400)
    {
        bool dst = false;
        const long offset = LocalOffsetAt(t, &dst);
        (dst ? haveDaylight : haveStandard) = true;
        (dst ? daylightOffset : standardOffset) = offset;
        if (t > yearStart && dst != prevDst)
        {
            std::int64_t lo = t - 86400, hi = t; // dst differs between lo and hi
            // lo keeps the old flag and hi the new one. Halving a day takes about 17 rounds and
            // leaves hi as the first second on the new side.
            while (hi - lo > 1)
            {
                const std::int64_t mid = lo + (hi - lo) / 2;
                bool midDst = false;
                LocalOffsetAt(mid, &midDst);
                (midDst == prevDst ? lo : hi) = mid;
            }
            if (dst && !startFound)
            {
                daylightStart = hi;
                startFound = true;
            }
            else if (!dst && !endFound)
            {
                daylightEnd = hi;
                endFound = true;
            }
        }
        prevDst = dst;
        prevOffset = offset;
    }
    (void)prevOffset;
    // When each probe fell in daylight time, its offset serves as the standard one, so that Bias
    // still matches the clock.
    if (!haveStandard)
        standardOffset = daylightOffset;
    // The C library counts seconds east of UTC and Bias counts minutes west, hence the sign:
    // -18000 gives 300.
    zone->Bias = static_cast<LONG>(-standardOffset / 60);
    zone->StandardBias = 0;
    CopyName(zone->StandardName, tzname[0]);
    CopyName(zone->DaylightName, tzname[1]);
    if (haveDaylight && startFound && endFound)
    {
        zone->DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
        // Each rule is written in the local time before its change, which is how TransitionUtc
        // reads it back.
        zone->DaylightDate = RuleFromTransition(daylightStart, standardOffset);
        zone->StandardDate = RuleFromTransition(daylightEnd, daylightOffset);
        return daylightNow ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
    }
    return TIME_ZONE_ID_UNKNOWN;
}

namespace win32
{
// Gives whole seconds only; the nanoseconds from the three-argument overload are dropped.
std::int64_t UnixFromFileTime(const FILETIME& ft)
{
    std::int64_t s;
    long ns;
    UnixFromFileTime(ft, s, ns);
    return s;
}
} // namespace win32
