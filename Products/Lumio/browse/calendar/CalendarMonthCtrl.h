// The month view (mode 2): as many small month calendars as fit, each with
// the month's name, year and item count in its title band, a band of
// weekday names and six weeks of days; days with items in heavy type,
// selected days filled. A press on a title selects the month, on a weekday
// name that weekday's days, on a day the day; dragging extends it (over
// weekday names from column to column, through the months between); a double click on a day that is the whole
// selection shows it in the day view. Counts are asked per day.
#pragma once

#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"

// The column (0-6) of a month calendar whose weeks start on `startOfWeek`
// (0 Sunday) that shows the date.
int CalendarColumnOf(const CalendarTime& date, int startOfWeek);
// The days a drag over the weekday names from one column (given by its
// first day in its month) to another covers: the columns from the earlier
// on in its month, every day of the months between, the columns up to the
// later in its month (both in one month: the columns between); a range a
// day, in order.
std::vector<CalendarRange> CalendarWeekdayColumns(const CalendarTime& from, const CalendarTime& to, int startOfWeek);

class CCalendarMonthCtrl : public CCalendarBaseCtrl
{
public:
    CCalendarMonthCtrl(CCalendarView& host, CCalendarCache& cache);

    // The month of the date shown and selected as the only range, handed
    // over 70 ms later unless the selection is what it was.
    void SelectMonth(const CalendarTime& date);
    // The weekday (0 Sunday) shown in column c.
    int WeekdayOfColumn(int column) const;

protected:
    // A view that lays months out as the month view does (the expanded month view).
    CCalendarMonthCtrl(CCalendarView& host, CCalendarCache& cache, int kind);
    void RequestCounts() override;
    CalendarTime HitTest(int x, int y, int& kind, RECT* rect) override;
    void DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit) override;
    void OpenUnit(const CalendarTime& date) override;
    std::vector<CalendarRange> DraggedRanges() const override;

    // The day in week row k (0-5), column c, or a number outside the month.
    int DayAt(int year, int month, int row, int column) const;
};
