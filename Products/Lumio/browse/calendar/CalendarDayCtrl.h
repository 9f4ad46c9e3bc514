// The day view (mode 3): a cell per day with the day's short date and item
// count in its title, the morning and afternoon labels on a 12-hour clock,
// and its 24 hours in four columns of six (00-05, 06-11, 12-17, 18-23);
// hours with items in heavy type, selected hours filled. A press on a
// title selects the day, on a half-day label the half day, on an hour the
// hour; dragging extends it. Counts are asked per hour.
#pragma once

#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"

class CCalendarDayCtrl : public CCalendarBaseCtrl
{
public:
    CCalendarDayCtrl(CCalendarView& host, CCalendarCache& cache);

    // The day shown and selected as the only range, handed over 70 ms
    // later unless the selection is what it was (the month views send the
    // user here).
    void SelectDay(const CalendarTime& date);
    // Whether the title takes the half-day labels' row too: a 24-hour clock,
    // or a locale without a morning designator.
    bool TitleTakesTwoRows() const;

protected:
    void RequestCounts() override;
    CalendarTime HitTest(int x, int y, int& kind, RECT* rect) override;
    void DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit) override;
};
