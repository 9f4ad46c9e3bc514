#include "Common/foundation/SimpleDateTime.h"

#include "Platform/win32/Time.h"

namespace
{
// Moves whole units of a field into the next larger one (carry >= 0 means
// units of base); works for any size without looping per unit.
void CarryUp(int& field, int& next, int base)
{
    if (field >= base)
    {
        next += field / base;
        field %= base;
    }
}

void BorrowDown(int& field, int& next, int base)
{
    if (field < 0)
    {
        const int units = (-field + base - 1) / base;
        next -= units;
        field += units * base;
    }
}
} // namespace

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return -1;
    if (month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)))
        return 29;
    return days[month - 1];
}

int DayOfWeekOfFirst(int year, int month)
{
    if (year < 1 || year > 0xFFFF || month < 1 || month > 12)
        return 0;
    SYSTEMTIME st{static_cast<WORD>(year), static_cast<WORD>(month), 0, 1, 12, 0, 0, 0};
    FILETIME ft;
    SYSTEMTIME back;
    if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToSystemTime(&ft, &back))
        return 0;
    return back.wDayOfWeek;
}

// ---- CSimpleDuration ------------------------------------------------------

CSimpleDuration::CSimpleDuration(int d, int h, int m, int s) : days(d), hours(h), minutes(m), seconds(s) {}

void CSimpleDuration::Set(int d, int h, int m, int s)
{
    days = d;
    hours = h;
    minutes = m;
    seconds = s;
}

void CSimpleDuration::CopyFrom(const CSimpleDuration* other)
{
    if (other)
        *this = *other;
}

bool CSimpleDuration::Equals(int d, int h, int m, int s) const
{
    return days == d && hours == h && minutes == m && seconds == s;
}

void CSimpleDuration::Add(CSimpleDuration& out, int d, int h, int m, int s)
{
    days += d;
    hours += h;
    minutes += m;
    seconds += s;
    CarryUp(seconds, minutes, 60);
    CarryUp(minutes, hours, 60);
    CarryUp(hours, days, 24);
    out = *this;
}

void CSimpleDuration::Subtract(CSimpleDuration& out, int d, int h, int m, int s)
{
    days -= d;
    hours -= h;
    minutes -= m;
    seconds -= s;
    BorrowDown(seconds, minutes, 60);
    BorrowDown(minutes, hours, 60);
    BorrowDown(hours, days, 24);
    if (days < 0)
        days = 0;
    out = *this;
}

CSimpleDuration CSimpleDuration::Plus(const CSimpleDuration& other) const
{
    CSimpleDuration copy = *this, out;
    copy.Add(out, other.days, other.hours, other.minutes, other.seconds);
    return out;
}

CSimpleDuration CSimpleDuration::Minus(const CSimpleDuration& other) const
{
    CSimpleDuration copy = *this, out;
    copy.Subtract(out, other.days, other.hours, other.minutes, other.seconds);
    return out;
}

// ---- CSimpleDateTime ------------------------------------------------------

CSimpleDateTime::CSimpleDateTime(int y, int mo, int d, int h, int mi, int s)
    : year(y), month(mo), day(d), hour(h), minute(mi), second(s)
{
}

void CSimpleDateTime::Set(int y, int mo, int d, int h, int mi, int s)
{
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
}

CSimpleDateTime CSimpleDateTime::Assign(int y, int mo, int d, int h, int mi, int s)
{
    Set(y, mo, d, h, mi, s);
    return *this;
}

void CSimpleDateTime::CopyFrom(const CSimpleDateTime* other)
{
    if (other)
        *this = *other;
}

void CSimpleDateTime::SetToNow()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    FromSystemTime(now);
}

void CSimpleDateTime::FromSystemTime(const SYSTEMTIME& t)
{
    Set(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

BOOL CSimpleDateTime::FromFileTime(const FILETIME& time)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&time, &st))
        return FALSE;
    FromSystemTime(st);
    return TRUE;
}

BOOL CSimpleDateTime::ToSystemTime(SYSTEMTIME& out) const
{
    SYSTEMTIME st{static_cast<WORD>(year), static_cast<WORD>(month), 0,
                  static_cast<WORD>(day),  static_cast<WORD>(hour),  static_cast<WORD>(minute),
                  static_cast<WORD>(second), 0};
    out = st;
    if (year < 0 || year > 0xFFFF)
        return FALSE;
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToSystemTime(&ft, &out))
        return FALSE;
    return TRUE;
}

BOOL CSimpleDateTime::ToFileTime(FILETIME& out) const
{
    if (year < 0 || year > 0xFFFF || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return FALSE;
    SYSTEMTIME st{static_cast<WORD>(year), static_cast<WORD>(month), 0,
                  static_cast<WORD>(day),  static_cast<WORD>(hour),  static_cast<WORD>(minute),
                  static_cast<WORD>(second), 0};
    return SystemTimeToFileTime(&st, &out);
}

const WCHAR* CSimpleDateTime::ToDigits() const
{
    thread_local WCHAR buffer[15];
    auto put = [](WCHAR* at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i)
        {
            int v = value % 10;
            if (v < 0)
                v = -v;
            at[i] = static_cast<WCHAR>(u'0' + v);
            value /= 10;
        }
    };
    put(buffer, year, 4);
    put(buffer + 4, month, 2);
    put(buffer + 6, day, 2);
    put(buffer + 8, hour, 2);
    put(buffer + 10, minute, 2);
    put(buffer + 12, second, 2);
    buffer[14] = 0;
    return buffer;
}

int CSimpleDateTime::FromDigits(const WCHAR* text)
{
    if (!text)
        return 0;
    for (int i = 0; i < 14; ++i)
        if (text[i] == 0)
            return 0;
    auto field = [text](int at, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (static_cast<int>(text[at + i]) - u'0');
        return v;
    };
    Set(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2));
    return 1;
}

void CSimpleDateTime::NormaliseUp()
{
    CarryUp(second, minute, 60);
    CarryUp(minute, hour, 60);
    CarryUp(hour, day, 24);
    for (;;)
    {
        const int days = DaysInMonth(year, month);
        if (days < 0 || day <= days)
            break;
        day -= days;
        if (++month > 12)
        {
            month -= 12;
            ++year;
        }
    }
}

void CSimpleDateTime::NormaliseDown()
{
    BorrowDown(second, minute, 60);
    BorrowDown(minute, hour, 60);
    BorrowDown(hour, day, 24);
    while (day <= 0)
    {
        int m = month - 1, y = year;
        if (m <= 0)
        {
            m += 12;
            --y;
        }
        const int days = DaysInMonth(y, m);
        if (days < 0)
            break;
        month = m;
        year = y;
        day += days;
    }
}

void CSimpleDateTime::Subtract(CSimpleDateTime& out, int days, int hours, int minutes, int seconds)
{
    day -= days;
    hour -= hours;
    minute -= minutes;
    second -= seconds;
    NormaliseDown();
    out = *this;
}

void CSimpleDateTime::Add(CSimpleDateTime& out, int days, int hours, int minutes, int seconds)
{
    day += days;
    hour += hours;
    minute += minutes;
    second += seconds;
    NormaliseUp();
    out = *this;
}

CSimpleDateTime CSimpleDateTime::Minus(const CSimpleDuration& d) const
{
    CSimpleDateTime copy = *this, out;
    copy.Subtract(out, d.days, d.hours, d.minutes, d.seconds);
    return out;
}

CSimpleDateTime CSimpleDateTime::Plus(const CSimpleDuration& d) const
{
    CSimpleDateTime copy = *this, out;
    copy.Add(out, d.days, d.hours, d.minutes, d.seconds);
    return out;
}

int CSimpleDateTime::Compare(int y, int mo, int d, int h, int mi, int s) const
{
    const int mine[] = {year, month, day, hour, minute, second};
    const int theirs[] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    return 0;
}

bool CSimpleDateTime::Equals(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) == 0; }
bool CSimpleDateTime::NotEquals(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) != 0; }
bool CSimpleDateTime::IsAfter(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) > 0; }
bool CSimpleDateTime::IsBefore(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) < 0; }
bool CSimpleDateTime::IsNotBefore(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) >= 0; }
bool CSimpleDateTime::IsNotAfter(int y, int mo, int d, int h, int mi, int s) const { return Compare(y, mo, d, h, mi, s) <= 0; }
