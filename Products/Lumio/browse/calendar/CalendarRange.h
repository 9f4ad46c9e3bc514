// The calendar's selection: date ranges inclusive to the second (a day
// ends at 23:59:59), the list of them with its set operations, and the
// Julian day numbers the views count and step days with.
//
//     CalendarRangeList selection;
//     selection.Add({{2009, 3, 1, 9, 0, 0}, {2009, 3, 1, 13, 59, 59}});
//     selection.Subtract({{2009, 3, 1, 11, 0, 0}, {2009, 3, 1, 11, 59, 59}});
//     // two ranges: 09:00:00-10:59:59 and 12:00:00-13:59:59
//
// Plain values; no locks (the selection lives on the user-interface thread).
#pragma once

#include "Common/foundation/SimpleDateTime.h"

#include <vector>

using CalendarTime = CSimpleDateTime;

// Start and end inclusive; the operations take either order.
struct CalendarRange
{
    CalendarTime start;
    CalendarTime end;

    CalendarRange() = default;
    CalendarRange(const CalendarTime& s, const CalendarTime& e) : start(s), end(e) {}
    void Set(const CalendarTime& s, const CalendarTime& e) { start = s, end = e; }
    bool Contains(const CalendarTime& date) const;
    bool ContainsYear(int year) const;
    bool operator==(const CalendarRange& other) const;
};

class CalendarRangeList
{
public:
    int GetCount() const { return static_cast<int>(ranges.size()); }
    const CalendarRange& GetAt(int i) const { return ranges[size_t(i)]; }
    void Add(const CalendarRange& range) { ranges.push_back(range); }
    void InsertAt(int i, const CalendarRange& range) { ranges.insert(ranges.begin() + i, range); }
    void RemoveAt(int i) { ranges.erase(ranges.begin() + i); }
    void RemoveAll() { ranges.clear(); }
    const std::vector<CalendarRange>& Ranges() const { return ranges; }

    bool ContainsDate(const CalendarTime& date) const;
    bool ContainsYear(int year) const;
    // Some range with exactly this start and end.
    bool ContainsRange(const CalendarRange& range) const;
    // Removes the span of `range` from every range: tails and heads cut, a
    // range around it split in two, ranges inside it dropped.
    void Subtract(const CalendarRange& range);
    // One pass joining ranges that overlap or touch (one's end plus a second
    // is the other's start); callers repeat until the count stays.
    void MergePass();
    // MergePass until the count no longer changes.
    void Merge();
    // Inserted before the first range that does not start earlier.
    void AddInStartOrder(const CalendarRange& range);
    bool operator==(const CalendarRangeList& other) const { return ranges == other.ranges; }

private:
    std::vector<CalendarRange> ranges;
};

// a strictly before b, field by field.
bool CalendarBefore(const CalendarTime& a, const CalendarTime& b);
// The date `days` days later (earlier when negative), its time kept.
CalendarTime CalendarPlusDays(const CalendarTime& date, int days);
// One second later or earlier, carried through minutes, hours, days,
// months and years.
CalendarTime PlusSecond(const CalendarTime& date);
CalendarTime MinusSecond(const CalendarTime& date);
// The Julian day number of a proleptic Gregorian date, and back (the date
// at 12:00:00).
long JulianDay(const CalendarTime& date);
void DateFromJulianDay(long number, CalendarTime& out);
// The catalog's form of a date: its fields as a FILETIME, no time zone.
bool CalendarTimeToFileTime(const CalendarTime& date, FILETIME& out);
bool CalendarTimeFromFileTime(const FILETIME& time, CalendarTime& out);
