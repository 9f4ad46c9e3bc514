/*
 * Compares, cuts, joins and shifts dates and the ranges built from them, to the second, with both
 * ends of a range counted as inside. The list methods order dates through CalendarBefore and step
 * over a range's edge with PlusSecond and MinusSecond, so two ranges touch when one starts a
 * second after the other ends. Merge repeats MergePass until nothing more joins, while Subtract
 * can leave the list out of start order. The Julian day functions turn a date into a day number
 * and back.
 */
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <utility>

namespace calendar_range
{
bool Before(const CalendarTime& a, const CalendarTime& b) { return CalendarBefore(a, b); }
bool Same(const CalendarTime& a, const CalendarTime& b)
{
    return a.Equals(b.year, b.month, b.day, b.hour, b.minute, b.second);
}
} // namespace calendar_range

using calendar_range::Before;
using calendar_range::Same;

bool CalendarBefore(const CalendarTime& a, const CalendarTime& b)
{
    return a.IsBefore(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

bool CalendarRange::Contains(const CalendarTime& date) const
{
    // The ends may be stored in either order, so they are sorted here first; both ends count as
    // inside.
    const CalendarTime& low = Before(end, start) ? end : start;
    const CalendarTime& high = Before(end, start) ? start : end;
    return !Before(date, low) && !Before(high, date);
}

bool CalendarRange::ContainsYear(int year) const
{
    const int low = std::min(start.year, end.year), high = std::max(start.year, end.year);
    return year >= low && year <= high;
}

bool CalendarRange::operator==(const CalendarRange& other) const
{
    return Same(start, other.start) && Same(end, other.end);
}

bool CalendarRangeList::ContainsDate(const CalendarTime& date) const
{
    for (const CalendarRange& r : ranges)
        if (r.Contains(date))
            return true;
    return false;
}

bool CalendarRangeList::ContainsYear(int year) const
{
    for (const CalendarRange& r : ranges)
        if (r.ContainsYear(year))
            return true;
    return false;
}

// Finds a range with exactly the same two ends. One that merely lies within a stored range, or has
// its ends swapped, does not match.
bool CalendarRangeList::ContainsRange(const CalendarRange& range) const
{
    for (const CalendarRange& r : ranges)
        if (r == range)
            return true;
    return false;
}

// Expects ranges and cut with start not after end. The cut is read by reference while the list
// changes, so it must not be an element of this list.
void CalendarRangeList::Subtract(const CalendarRange& cut)
{
    const CalendarTime& rs = cut.start;
    const CalendarTime& re = cut.end;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        CalendarRange& r = ranges[i];
        const CalendarTime s = r.start, e = r.end;
        if (Before(s, rs))
        {
            if (!Before(rs, e))
                continue; // ends before the cut starts
            if (!Before(re, e))
                r.end = MinusSecond(rs); // the tail is cut
            else
            {
                // The cut lies inside: the head goes after the tail's rest.
                r.start = PlusSecond(re);
                // With days 1-10 and a cut of 4-6, this entry becomes 7-10 and 1-3 follows it. The
                // insert may move the storage, so r must not be used after it; the extra step of i
                // skips the new head.
                ranges.insert(ranges.begin() + std::ptrdiff_t(i) + 1, CalendarRange(s, MinusSecond(rs)));
                ++i;
            }
        }
        else if (!Before(re, s))
        {
            if (!Before(re, e))
            {
                ranges.erase(ranges.begin() + std::ptrdiff_t(i));
                // At index 0 this wraps the unsigned i round, and the loop's ++i brings it back to
                // 0.
                --i; // the next range moved into this place
            }
            else
                r.start = PlusSecond(re); // the head is cut
        }
    }
}

// Grows entry i over each later entry that overlaps or touches it. An entry passed over before the
// growth is not looked at again: with days 1-2, 5-6, 3-4 the first becomes 1-4 and 5-6 stays apart
// until the next pass.
void CalendarRangeList::MergePass()
{
    const auto joins = [](const CalendarRange& a, const CalendarRange& b) {
        return a.Contains(b.start) || a.Contains(b.end) || b.Contains(a.start) || b.Contains(a.end) ||
               Same(PlusSecond(a.end), b.start) || Same(PlusSecond(b.end), a.start);
    };
    for (size_t i = 0; i < ranges.size(); ++i)
        for (size_t j = i + 1; j < ranges.size();)
        {
            if (!joins(ranges[i], ranges[j]))
            {
                ++j;
                continue;
            }
            CalendarRange& a = ranges[i];
            const CalendarRange& b = ranges[j];
            if (Before(b.start, a.start))
                a.start = b.start;
            if (Before(a.end, b.end))
                a.end = b.end;
            ranges.erase(ranges.begin() + std::ptrdiff_t(j));
        }
}

void CalendarRangeList::Merge()
{
    // Starting one above the size makes the first pass run; the loop ends once a pass removes
    // nothing.
    for (size_t count = ranges.size() + 1; count != ranges.size();)
    {
        count = ranges.size();
        MergePass();
    }
}

// Needs a list already in start order. Among equal starts the new range goes first, and nothing is
// merged.
void CalendarRangeList::AddInStartOrder(const CalendarRange& range)
{
    size_t at = 0;
    while (at < ranges.size() && Before(ranges[at].start, range.start))
        ++at;
    ranges.insert(ranges.begin() + std::ptrdiff_t(at), range);
}

CalendarTime CalendarPlusDays(const CalendarTime& date, int days)
{
    CalendarTime copy = date, out = date;
    if (days > 0)
        copy.Add(out, days, 0, 0, 0);
    else if (days < 0)
        copy.Subtract(out, -days, 0, 0, 0);
    return out;
}

CalendarTime PlusSecond(const CalendarTime& date)
{
    CalendarTime copy = date, out;
    copy.Add(out, 0, 0, 0, 1);
    return out;
}

CalendarTime MinusSecond(const CalendarTime& date)
{
    CalendarTime copy = date, out;
    copy.Subtract(out, 0, 0, 0, 1);
    return out;
}

long JulianDay(const CalendarTime& date)
{
    // Fliegel and Van Flandern's integer form.
    const long y = date.year, m = date.month, d = date.day;
    // a is 1 for January and February, which then count as months 10 and 11 of the year before, so
    // the leap day falls at a year's end. 2000-01-01 gives yy 6799, mm 10 and the number 2451545.
    const long a = (14 - m) / 12;
    const long yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void DateFromJulianDay(long number, CalendarTime& out)
{
    // Undoes JulianDay by taking off centuries, then years, then months from March. For 2451545, b
    // is 67, d 99, e 306 and m 10, which is 2000-01-01. The time is set to noon.
    const long a = number + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    const int day = int(e - (153 * m + 2) / 5 + 1);
    const int month = int(m + 3 - 12 * (m / 10));
    const int year = int(100 * b + d - 4800 + m / 10);
    out.Set(year, month, day, 12, 0, 0);
}

bool CalendarTimeToFileTime(const CalendarTime& date, FILETIME& out) { return date.ToFileTime(out) != FALSE; }

bool CalendarTimeFromFileTime(const FILETIME& time, CalendarTime& out) { return out.FromFileTime(time) != FALSE; }
