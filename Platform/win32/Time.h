// Clocks, calendar times and time zones.
//
// FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00 UTC;
// SYSTEMTIME is a broken-down calendar time (UTC or local, as the call says).
// Local time follows the zone of the time-zone database that TZ selects
// (localtime_r); a zone given as TIME_ZONE_INFORMATION is applied by its own
// bias and yearly transition rules.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>

struct TIME_ZONE_INFORMATION
{
    LONG Bias; // minutes: UTC = local time + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate; // when daylight time ends (in local daylight time)
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate; // when daylight time starts (in local standard time)
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
using PTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

// Milliseconds since an arbitrary start (the monotonic clock); the 32-bit
// form wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// The monotonic clock in ticks of QueryPerformanceFrequency (10 MHz, so
// that count * 1000 stays far from overflow).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

void GetSystemTime(LPSYSTEMTIME utc);
void GetLocalTime(LPSYSTEMTIME local);
void GetSystemTimeAsFileTime(LPFILETIME utc);

// FALSE (ERROR_INVALID_PARAMETER) for a FILETIME past 0x7FFFFFFFFFFFFFFF or a
// SYSTEMTIME with a field out of range (month, day of that month, hour ...;
// years 1601 to 30827). wDayOfWeek is computed, never read.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

// UTC <-> local time of the current zone. The offset used is the one in force
// at the instant converted (daylight time in summer, standard in winter).
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);

// UTC <-> local time of the given zone, or of the current zone when null.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                     LPSYSTEMTIME utc);

// -1, 0 or 1 as the first time is earlier, equal or later.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

// The current zone: biases in minutes, names, and this year's transitions in
// the "n-th weekday of a month" form (wDay 5 = the last one; wMonth 0 when the
// zone keeps no daylight time). Answers TIME_ZONE_ID_DAYLIGHT or _STANDARD
// for the present moment, TIME_ZONE_ID_UNKNOWN without daylight time.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone);

namespace win32
{
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;

constexpr ULONGLONG FileTimeToUInt64(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME FileTimeFromUInt64(ULONGLONG v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}
// Unix time (seconds and nanoseconds since 1970, UTC) to FILETIME and back.
// Times before 1601 clamp to zero.
FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds = 0);
void UnixFromFileTime(const FILETIME& ft, std::int64_t& seconds, long& nanoseconds);
std::int64_t UnixFromFileTime(const FILETIME& ft);
} // namespace win32
