/*
 * Implements CTime, COleDateTime and COleDateTimeSpan on top of the C library, ICU and its own
 * calendar arithmetic. CTime holds seconds since 1970 and converts them to local fields on each
 * query. COleDateTime holds a DATE, whose negative values don't run evenly, so arithmetic and
 * comparisons first pass through ToLinear, and sums return through FromLinear. Its field getters
 * and Format go through GetParts, which refuses invalid or out-of-range dates. Text comes from
 * strftime for caller-given patterns and from ICU for the locale's standard forms.
 */
#include "Platform/mfc/DateTime.h"

#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and
// back. Years are shifted to start in March so that the leap day is last.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // January and February belong to the year that began the previous March.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are lowered first to round down: -1 gives
    // -400 / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Days before a month counted from March, without a table: April is month 1, and (153 + 2) / 5
    // = 31, the length of March.
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 the shifted year is 1969, era 4, day 135080 of the era: 584388 + 135080 - 719468
    // = 0.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999, which gives year 399; dividing directly would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Undoes the month formula: day 31 of the shifted year gives 157 / 153 = 1, April, and the
    // next line makes it the 1st.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 were counted with the previous year, so the year is moved on again.
    y = static_cast<int>(yearOfEra + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be known to lie in 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// -25569. It must stay above the two limits, which are computed from it during start-up in the
// order written.
const std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30); // in days since 1970
const double kMinLinear = static_cast<double>(DaysFromCivil(100, 1, 1) - kOleEpoch);
// The first day after year 9999, so this bound is exclusive while the lower one is inclusive.
const double kMaxLinear = static_cast<double>(DaysFromCivil(10000, 1, 1) - kOleEpoch);

// A DATE as continuous days since the epoch, and back.
double ToLinear(DATE d)
{
    if (d >= 0)
        return d;
    // In a negative DATE the whole part is the day, and the fraction still counts forward from
    // midnight. -1.25 is 06:00 on 1899-12-29, so it becomes -1 + 0.25 = -0.75.
    const double whole = std::trunc(d);
    return whole + (whole - d);
}

DATE FromLinear(double lin)
{
    if (lin >= 0)
        return lin;
    // Rounds down, not toward zero, to find the day's midnight: -0.75 lies in day -1, 0.25 after
    // its start, and gives back -1.25.
    const double whole = std::floor(lin);
    return whole - (lin - whole);
}

// Days since the epoch and seconds of that day, rounded to the second.
struct DayAndSecond
{
    std::int64_t day;
    int second;
};

DayAndSecond Split(DATE d)
{
    // Rounds the complete count of seconds before splitting it, so 23:59:59.7 moves on to midnight
    // of the next day and a second of 60 can't arise.
    const auto total = static_cast<std::int64_t>(std::llround(ToLinear(d) * 86400.0));
    std::int64_t day = total / 86400;
    std::int64_t second = total % 86400;
    // The remainder has the sign of the total. -0.75 days is -64800 seconds, split as day 0 and
    // -64800, which is corrected to day -1 and 21600, or 06:00.
    if (second < 0)
    {
        second += 86400;
        --day;
    }
    return {day, static_cast<int>(second)};
}

// A broken-down date with month, day, dayOfWeek and dayOfYear counted from 1; day 1 of the week is
// Sunday.
struct Parts
{
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// The one gate from a DATE to calendar fields. On false, p is left as the caller set it.
bool GetParts(const COleDateTime& t, Parts& p)
{
    if (t.m_status != COleDateTime::valid)
        return false;
    const double lin = ToLinear(t.m_dt);
    // Written as a negated range test so that a NaN is refused too.
    if (!(lin >= kMinLinear && lin < kMaxLinear))
        return false;
    const DayAndSecond ds = Split(t.m_dt);
    const std::int64_t days1970 = ds.day + kOleEpoch;
    CivilFromDays(days1970, p.year, p.month, p.day);
    p.hour = ds.second / 3600;
    p.minute = ds.second / 60 % 60;
    p.second = ds.second % 60;
    // Adding 7 makes the remainder of days before 1970 positive. For 1899-12-30, -25569 % 7 is -5,
    // then (-5 + 7 + 4) % 7 = 6, plus 1 is 7, a Saturday.
    p.dayOfWeek = static_cast<int>(((days1970 % 7) + 7 + 4) % 7) + 1; // 1970-01-01 was a Thursday
    p.dayOfYear = static_cast<int>(days1970 - DaysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

locale_t UserTimeLocale()
{
    // Created on first use and kept for the life of the process. If it can't be made, the C locale
    // takes its place.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        return l != static_cast<locale_t>(nullptr) ? l : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

CString StrFTime(LPCWSTR format, const struct tm& t)
{
    if (format == nullptr || *format == 0)
        return CString();
    const std::string narrowFormat = win32::Utf16ToUtf8(format);
    std::string out(256, '\0');
    // strftime returns 0 both for a buffer that is too small and for a result that is truly empty,
    // so the retries need a limit. The buffer grows from 256 bytes to 4 MiB at the eighth try,
    // after which the result is empty.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const std::size_t n = strftime_l(out.data(), out.size(), narrowFormat.c_str(), &t, UserTimeLocale());
        if (n > 0)
        {
            out.resize(n);
            return CString(out.c_str());
        }
        out.resize(out.size() * 4);
    }
    return CString();
}

std::string IcuLocaleName()
{
    // The usual POSIX precedence: LC_ALL overrides LC_TIME, which overrides LANG; empty variables
    // count as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
    {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
        {
            const std::string loc(v);
            if (loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0)
                return "en_US";
            // Drops the encoding and modifier, which aren't part of the name wanted here:
            // "de_DE.UTF-8" becomes "de_DE". A name without either is kept whole.
            return loc.substr(0, loc.find_first_of(".@"));
        }
    }
    return "en_US";
}

// The locale's short date (with the year in four digits) or medium time of a
// wall-clock moment given as milliseconds since 1970 read as UTC.
std::u16string IcuFormat(UDate wallClock, bool date)
{
    // The formatter is opened for UTC because the moment already holds wall-clock fields; a real
    // time zone would shift them a second time.
    UErrorCode status = U_ZERO_ERROR;
    const std::string locale = IcuLocaleName();
    UDateFormat* fmt = udat_open(date ? UDAT_NONE : UDAT_MEDIUM, date ? UDAT_SHORT : UDAT_NONE, locale.c_str(),
                                 u"UTC", -1, nullptr, 0, &status);
    if (U_FAILURE(status) || fmt == nullptr)
        return {};
    if (date)
    {
        UChar pattern[128];
        const int32_t len = udat_toPattern(fmt, false, pattern, 128, &status);
        if (U_SUCCESS(status) && len < 128)
        {
            std::u16string p(pattern, static_cast<std::size_t>(len)), widened;
            for (std::size_t i = 0; i < p.size();)
            {
                // Each run of y, whatever its length, becomes four: "M/d/yy" turns into
                // "M/d/yyyy".
                if (p[i] == u'y')
                {
                    while (i < p.size() && p[i] == u'y')
                        ++i;
                    widened += u"yyyy";
                    continue;
                }
                widened.push_back(p[i++]);
            }
            udat_applyPattern(fmt, false, widened.data(), static_cast<int32_t>(widened.size()));
        }
        // Proleptic Gregorian dates all the way back, as DATE counts them.
        UCalendar* cal = ucal_clone(udat_getCalendar(fmt), &status);
        if (U_SUCCESS(status) && cal != nullptr)
        {
            // ICU otherwise shows dates before October 1582 in the Julian calendar. The switch is
            // moved 100 million days before 1970, earlier than any DATE.
            ucal_setGregorianChange(cal, -8.64e15, &status);
            udat_setCalendar(fmt, cal);
            // The formatter has taken its own copy, so the clone is released here.
            ucal_close(cal);
        }
        // ICU calls do nothing when handed a failed status. Clearing it lets the date be formatted
        // even if one of the adjustments above didn't work.
        status = U_ZERO_ERROR;
    }
    UChar buffer[128];
    const int32_t n = udat_format(fmt, wallClock, buffer, 128, nullptr, &status);
    // Closed before the result is checked, so the failing exit releases it too.
    udat_close(fmt);
    if (U_FAILURE(status) || n >= 128)
        return {};
    std::u16string out(buffer, static_cast<std::size_t>(n));
    for (auto& c : out)
    {
        if (c == 0x202F || c == 0x00A0) // narrow and plain no-break spaces: a space, as the system shows it
            c = u' ';
    }
    return out;
}
} // namespace

// ---- CTime -------------------------------------------------------------------------------
CTime::CTime(int year, int month, int day, int hour, int minute, int second, int nDST)
{
    // The day is checked against 31 only, not the month's length; mktime carries the excess over,
    // so 31 April becomes 1 May.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        AfxThrowInvalidArgException();
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative nDST lets mktime work out whether daylight saving applies, zero states standard
    // time and a positive value daylight time.
    t.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    const time_t result = mktime(&t);
    // -1 is mktime's error value but also the real second just before 1970, so it is accepted when
    // the date is 31 December 1969.
    if (result == static_cast<time_t>(-1) && !(t.tm_year == 69 && t.tm_mon == 11 && t.tm_mday == 31))
        AfxThrowInvalidArgException();
    m_time = result;
}

CTime::CTime(const SYSTEMTIME& local, int nDST)
    : CTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, nDST)
{
}

// Both sides count in UTC, so no time zone is involved and the daylight-saving argument goes
// unused.
CTime::CTime(const FILETIME& utc, int) : m_time(win32::UnixFromFileTime(utc)) {}

CTime CTime::GetCurrentTime() { return CTime(static_cast<__time64_t>(std::time(nullptr))); }

// Fills the caller's structure and returns it, or null when none is given; no shared buffer is
// involved.
struct tm* CTime::GetLocalTm(struct tm* out) const
{
    const time_t t = static_cast<time_t>(m_time);
    return out != nullptr ? localtime_r(&t, out) : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    const time_t t = static_cast<time_t>(m_time);
    return out != nullptr ? gmtime_r(&t, out) : nullptr;
}

namespace
{
// Backs the getters below, each of which converts the time anew. The zeroed structure gives
// defined fields even if the conversion fails.
struct tm Local(__time64_t time)
{
    struct tm t = {};
    const time_t tt = static_cast<time_t>(time);
    localtime_r(&tt, &t);
    return t;
}
} // namespace

// tm counts years from 1900 and months from 0, hence the additions here and in GetMonth.
int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetMinute() const { return Local(m_time).tm_min; }
int CTime::GetSecond() const { return Local(m_time).tm_sec; }
// Counts from 1 for Sunday, where tm counts from 0.
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& local) const
{
    struct tm t = {};
    // SYSTEMTIME covers the years 1601 to 30827; outside them the caller's structure isn't
    // touched.
    if (GetLocalTm(&t) == nullptr || t.tm_year + 1900 < 1601 || t.tm_year + 1900 > 30827)
        return FALSE;
    local.wYear = static_cast<WORD>(t.tm_year + 1900);
    local.wMonth = static_cast<WORD>(t.tm_mon + 1);
    // Kept counting from 0 for Sunday, as SYSTEMTIME does, unlike GetDayOfWeek.
    local.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    local.wDay = static_cast<WORD>(t.tm_mday);
    local.wHour = static_cast<WORD>(t.tm_hour);
    local.wMinute = static_cast<WORD>(t.tm_min);
    local.wSecond = static_cast<WORD>(t.tm_sec);
    local.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCWSTR format) const { return StrFTime(format, Local(m_time)); }

CString CTime::FormatGmt(LPCWSTR format) const
{
    struct tm t = {};
    GetGmtTm(&t);
    return StrFTime(format, t);
}

// ---- COleDateTimeSpan -------------------------------------------------------------------
COleDateTimeSpan::COleDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    // The parts are simply added and may exceed their usual ranges or be negative: 1 day and 36
    // hours make 2.5.
    m_span = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    m_status = valid;
}

namespace
{
// Rounds to whole seconds, since fractions such as 1 / 86400 aren't exact in binary and truncation
// could lose a second.
std::int64_t SpanSeconds(double span) { return std::llround(span * 86400.0); }
} // namespace

// Division and remainder go toward zero, so all parts of a negative span are negative or zero:
// -1.5 days is -129600 seconds, read as -1 day and -12 hours.
LONG COleDateTimeSpan::GetDays() const { return static_cast<LONG>(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return static_cast<LONG>(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return static_cast<LONG>(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return static_cast<LONG>(SpanSeconds(m_span) % 60); }

// ---- COleDateTime -----------------------------------------------------------------------
COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime::COleDateTime(__time64_t time)
{
    // The stored fields are local wall-clock time; a DATE itself carries no time zone.
    const struct tm t = Local(time);
    SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(static_cast<__time64_t>(std::time(nullptr))); }

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The order matters: the month is checked before DaysInMonth uses it as an index.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const std::int64_t days = DaysFromCivil(year, month, day) - kOleEpoch;
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the time of day is subtracted, since a DATE's fraction grows away from
    // zero: 1899-12-29 06:00 is day -1 and fraction 0.25, stored as -1.25.
    m_dt = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    m_status = valid;
    return 0;
}

// Like the other field getters, gives -1 when the date is invalid or out of range.
int COleDateTime::GetYear() const
{
    Parts p{};
    return GetParts(*this, p) ? p.year : -1;
}
int COleDateTime::GetMonth() const
{
    Parts p{};
    return GetParts(*this, p) ? p.month : -1;
}
int COleDateTime::GetDay() const
{
    Parts p{};
    return GetParts(*this, p) ? p.day : -1;
}
int COleDateTime::GetHour() const
{
    Parts p{};
    return GetParts(*this, p) ? p.hour : -1;
}
int COleDateTime::GetMinute() const
{
    Parts p{};
    return GetParts(*this, p) ? p.minute : -1;
}
int COleDateTime::GetSecond() const
{
    Parts p{};
    return GetParts(*this, p) ? p.second : -1;
}
int COleDateTime::GetDayOfWeek() const
{
    Parts p{};
    return GetParts(*this, p) ? p.dayOfWeek : -1;
}
int COleDateTime::GetDayOfYear() const
{
    Parts p{};
    return GetParts(*this, p) ? p.dayOfYear : -1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const
{
    Parts p{};
    if (!GetParts(*this, p))
        return false;
    time.wYear = static_cast<WORD>(p.year);
    time.wMonth = static_cast<WORD>(p.month);
    // Goes from counting Sunday as 1 to SYSTEMTIME's 0.
    time.wDayOfWeek = static_cast<WORD>(p.dayOfWeek - 1);
    time.wDay = static_cast<WORD>(p.day);
    time.wHour = static_cast<WORD>(p.hour);
    time.wMinute = static_cast<WORD>(p.minute);
    time.wSecond = static_cast<WORD>(p.second);
    time.wMilliseconds = 0;
    return true;
}

// The locale argument is ignored; the environment's locale decides the form.
CString COleDateTime::Format(DWORD flags, LCID) const
{
    Parts p{};
    if (!GetParts(*this, p))
        return CString();
    const DayAndSecond ds = Split(m_dt);
    const UDate wallClock = (static_cast<double>(ds.day + kOleEpoch) * 86400.0 + ds.second) * 1000.0;
    // Day 0 stands for a bare time, so its date is left out unless asked for. 0.5 shows just the
    // time and 1.0 just the date.
    const bool showDate = (flags & VAR_TIMEVALUEONLY) == 0 && (ds.day != 0 || (flags & VAR_DATEVALUEONLY) != 0);
    // Midnight is left out beside a date, but shown when there is no date, so that 0.0 still
    // yields text.
    const bool showTime = (flags & VAR_DATEVALUEONLY) == 0 && (ds.second != 0 || !showDate);
    std::u16string out;
    if (showDate)
        out = IcuFormat(wallClock, true);
    if (showTime)
    {
        if (!out.empty())
            out.push_back(u' ');
        out += IcuFormat(wallClock, false);
    }
    return CString(std::move(out));
}

CString COleDateTime::Format(LPCWSTR format) const
{
    Parts p{};
    if (!GetParts(*this, p))
        return CString();
    struct tm t = {};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_sec = p.second;
    // strftime doesn't derive the weekday or the day of the year from the date, so both are
    // supplied for patterns such as %a and %j.
    t.tm_wday = p.dayOfWeek - 1;
    t.tm_yday = p.dayOfYear - 1;
    t.tm_isdst = -1;
    return StrFTime(format, t);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    // Raw DATE values can't be subtracted across the epoch: from -1.25 to 0.25 is one day, yet the
    // plain difference is 1.5. The linear values give 0.25 + 0.75 = 1.
    COleDateTimeSpan span(ToLinear(m_dt) - ToLinear(other.m_dt));
    if (m_status != valid || other.m_status != valid)
        span.m_status = COleDateTimeSpan::invalid;
    return span;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime r(FromLinear(ToLinear(m_dt) + span.m_span));
    // Set after construction, so that an invalid operand marks the sum invalid. The range isn't
    // checked here; GetParts does that when the fields are read.
    r.m_status = (m_status == valid && span.m_status == COleDateTimeSpan::valid) ? valid : invalid;
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const
{
    return *this + COleDateTimeSpan(-span.m_span);
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Linear values are compared because one moment can have two forms: -0.25 and 0.25 both mean
    // 06:00 on day 0.
    return m_status == other.m_status && ToLinear(m_dt) == ToLinear(other.m_dt);
}

// Raw values would order times within a negative day backwards: -1.75 is 18:00 and -1.25 is 06:00
// of the same day.
bool COleDateTime::operator<(const COleDateTime& other) const { return ToLinear(m_dt) < ToLinear(other.m_dt); }
