// Plain calendar arithmetic on broken-down dates and times, without time
// zones: a date-time of six fields, a duration of four, adding and
// subtracting with carry and borrow through the Gregorian calendar,
// comparisons, the platform's system-time and file-time forms, and a fixed
// 14-digit text form YYYYMMDDhhmmss.
//
//     CSimpleDateTime d(2009, 1, 31, 0, 0, 0), next;
//     d.Add(next, 1, 0, 0, 0);          // 2009-02-01 00:00:00
//
// Values taken from the system clock are UTC. A value whose month lies
// outside 1 to 12 is not normalised by Add and Subtract beyond its time of
// day (its month has no length).
#pragma once

#include "Platform/win32/Types.h"

// 28 to 31; -1 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// 0 (Sunday) to 6 of the first day of the month; 0 when the platform cannot
// convert that date.
int DayOfWeekOfFirst(int year, int month);

class CSimpleDuration
{
public:
    CSimpleDuration() = default;
    CSimpleDuration(int days, int hours, int minutes, int seconds);

    void Set(int days, int hours, int minutes, int seconds);
    void CopyFrom(const CSimpleDuration* other);
    bool Equals(int days, int hours, int minutes, int seconds) const;

    // Adds (carrying upwards) or subtracts (borrowing; a negative day count
    // becomes 0), stores the result and copies it to out.
    void Add(CSimpleDuration& out, int days, int hours, int minutes, int seconds);
    void Subtract(CSimpleDuration& out, int days, int hours, int minutes, int seconds);
    CSimpleDuration Plus(const CSimpleDuration& other) const;
    CSimpleDuration Minus(const CSimpleDuration& other) const;

    int days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

class CSimpleDateTime
{
public:
    CSimpleDateTime() = default;
    CSimpleDateTime(int year, int month, int day, int hour, int minute, int second);

    void Set(int year, int month, int day, int hour, int minute, int second);
    CSimpleDateTime Assign(int year, int month, int day, int hour, int minute, int second);
    // Copies all six fields when other is given.
    void CopyFrom(const CSimpleDateTime* other);

    // The current UTC time, whole seconds.
    void SetToNow();
    // Year to second taken over; false (value unchanged) when the file time
    // cannot be converted.
    void FromSystemTime(const SYSTEMTIME& time);
    BOOL FromFileTime(const FILETIME& time);
    // Milliseconds 0; the day of the week filled by the platform.
    BOOL ToSystemTime(SYSTEMTIME& out) const;
    BOOL ToFileTime(FILETIME& out) const;

    // The 14 digits YYYYMMDDhhmmss in a buffer of the calling thread, valid
    // until that thread's next call.
    const WCHAR* ToDigits() const;
    // Reads the 14-digit form: 1, or 0 (value unchanged) for a null text or
    // one shorter than 14 characters. Each character counts as its code minus
    // that of '0'.
    int FromDigits(const WCHAR* text);

    // Subtract (normalising downwards) or add (upwards) the non-negative
    // amounts; the result is stored and copied to out.
    void Subtract(CSimpleDateTime& out, int days, int hours, int minutes, int seconds);
    void Add(CSimpleDateTime& out, int days, int hours, int minutes, int seconds);
    CSimpleDateTime Minus(const CSimpleDuration& duration) const;
    CSimpleDateTime Plus(const CSimpleDuration& duration) const;

    // Lexicographic comparisons with the six given fields.
    bool Equals(int year, int month, int day, int hour, int minute, int second) const;
    bool NotEquals(int year, int month, int day, int hour, int minute, int second) const;
    bool IsAfter(int year, int month, int day, int hour, int minute, int second) const;
    bool IsBefore(int year, int month, int day, int hour, int minute, int second) const;
    bool IsNotBefore(int year, int month, int day, int hour, int minute, int second) const;
    bool IsNotAfter(int year, int month, int day, int hour, int minute, int second) const;

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

private:
    int Compare(int y, int mo, int d, int h, int mi, int s) const;
    void NormaliseUp();
    void NormaliseDown();
};
