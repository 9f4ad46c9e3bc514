// The year view (mode 1): a cell per year with the year and its item count
// in the title band and the twelve months in three rows of four; months
// with items in heavy type, selected months filled. A press on a title
// selects the year, on a month the month; a double click on a month that is
// the whole selection shows it in the month view. Counts are asked per month.
#pragma once

#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"

class CCalendarYearCtrl : public CCalendarBaseCtrl
{
public:
    CCalendarYearCtrl(CCalendarView& host, CCalendarCache& cache);

protected:
    void RequestCounts() override;
    CalendarTime HitTest(int x, int y, int& kind, RECT* rect) override;
    void DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit) override;
    void OpenUnit(const CalendarTime& date) override;
};
