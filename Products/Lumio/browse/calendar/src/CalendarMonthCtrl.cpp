/*
 * Draws months as small calendars and turns mouse positions into a title, a weekday column or a
 * day. DayAt gives the day number behind a grid position and serves both DrawCell and HitTest, so
 * painting and hit testing share one layout of dates. A drag over weekday headings becomes a list
 * of single-day ranges through CalendarWeekdayColumns. Selecting a month writes to the selection
 * held by the host, scrolls the month into view and asks for its counts.
 */
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"

#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include <algorithm>

namespace calendar_month_ctrl
{
// A month cell: eight rows (title, weekdays, six weeks) of seven columns.
constexpr int kRows = 8;
constexpr int kColumns = 7;

std::u16string Number(int value) { return win32::Format(u"%d", value); }
} // namespace calendar_month_ctrl

using namespace calendar_month_ctrl;

int CalendarColumnOf(const CalendarTime& date, int startOfWeek)
{
    // If the first falls on weekday 3, day 10 is (3 + 10 - 1) % 7 = 5, and with weeks starting on
    // 1 that is column 4. Adding 7 keeps the result from going negative: weekday 0 gives column 6.
    const int weekday = (DayOfWeekOfFirst(date.year, date.month) + date.day - 1) % 7;
    return (weekday - startOfWeek + 7) % 7;
}

// Collects the whole days under the weekday headings from one end of a drag to the other, in
// either direction and across months. Both dates should lie in the first seven days of their
// month, as HitTest gives them for headings; a start on day 10 would miss day 3.
std::vector<CalendarRange> CalendarWeekdayColumns(const CalendarTime& from, const CalendarTime& to, int startOfWeek)
{
    const auto ColumnOf = [startOfWeek](const CalendarTime& t) { return CalendarColumnOf(t, startOfWeek); };
    // Ordered by month, then column.
    const auto order = [&](const CalendarTime& t) { return (t.year * 12 + t.month) * 7 + ColumnOf(t); };
    // Seven columns to a month make the keys run on without gaps: column 6 of one month is
    // followed by column 0 of the next, so a difference of keys is a number of columns.
    const CalendarTime start = order(from) <= order(to) ? from : to, end = order(from) <= order(to) ? to : from;
    std::vector<CalendarRange> days;
    CalendarTime p(start.year, start.month, start.day, 0, 0, 0);
    // A month has seven columns: the walk ends at the end's column.
    for (int step = 0, steps = (order(end) - order(start)) + 1; step < steps; ++step)
    {
        for (int d = p.day; d <= DaysInMonth(p.year, p.month); d += 7)
            days.emplace_back(CalendarTime(p.year, p.month, d, 0, 0, 0), CalendarTime(p.year, p.month, d, 23, 59, 59));
        if (p.year == end.year && p.month == end.month && ColumnOf(p) == ColumnOf(end))
            break;
        if (ColumnOf(p) == 6)
        {
            // The next month's first day in column 0.
            const int months = p.year * 12 + p.month; // the next month, counted from 1
            // December 2023 gives 2023 * 12 + 12 = 24288, so year 2024 and month 0 + 1 = 1.
            p = CalendarTime(months / 12, months % 12 + 1, 1, 0, 0, 0);
            if (const int column = ColumnOf(p); column != 0)
                p.day = 1 + 7 - column;
        }
        else
        {
            // The next column's first day may lie a week earlier: after day 7 comes 8, which wraps
            // to 1.
            p.day += 1;
            while (p.day > 7)
                p.day -= 7;
        }
    }
    // The walk went column by column, so the days are not yet in date order here.
    std::sort(days.begin(), days.end(),
              [](const CalendarRange& a, const CalendarRange& b) { return CalendarBefore(a.start, b.start); });
    return days;
}


CCalendarMonthCtrl::CCalendarMonthCtrl(CCalendarView& host, CCalendarCache& cache)
    : CCalendarBaseCtrl(host, cache, kMonthView)
{
}

CCalendarMonthCtrl::CCalendarMonthCtrl(CCalendarView& host, CCalendarCache& cache, int kind)
    : CCalendarBaseCtrl(host, cache, kind)
{
}

int CCalendarMonthCtrl::WeekdayOfColumn(int column) const { return (column + host.GetStartOfWeek()) % 7; }

std::vector<CalendarRange> CCalendarMonthCtrl::DraggedRanges() const
{
    if (pressKind != kHitWeekday)
        return CCalendarBaseCtrl::DraggedRanges();
    return CalendarWeekdayColumns(anchorDate, dragDate, host.GetStartOfWeek());
}

int CCalendarMonthCtrl::DayAt(int year, int month, int row, int column) const
{
    // d0 is the day in row 0, column 0, between -5 and 1. With weeks starting on 1 and the first
    // on weekday 3 it is -1, so day 1 sits in column 2. Results below 1 or past the month's end
    // are left for the callers to test.
    int d0 = host.GetStartOfWeek() - DayOfWeekOfFirst(year, month) + 1;
    if (d0 > 1)
        d0 -= 7;
    return d0 + 7 * row + column;
}

void CCalendarMonthCtrl::RequestCounts()
{
    if (!HasCatalogRange() || rows * columns == 0)
        return;
    const CalendarTime start(firstShown.year, firstShown.month, 1, 0, 0, 0);
    AskCounts(start, MinusSecond(StepUnits(start, rows * columns)));
}

CalendarTime CCalendarMonthCtrl::HitTest(int x, int y, int& kind, RECT* rect)
{
    int index = 0;
    RECT cell{};
    if (!CellAt(x, y, index, cell, kind))
        return CalendarTime();
    const CalendarTime month = StepUnits(firstShown, index);
    const int cw = (cell.right - cell.left) / kColumns, rh = (cell.bottom - cell.top) / kRows;
    if (cw <= 0 || rh <= 0 || !InCatalogYears(month.year))
        return CalendarTime();
    // Division leaves spare pixels at the right: in a cell 100 wide cw is 14 and offset 99 gives
    // 7, which is cut to column 6.
    const int row = (y - cell.top) / rh, column = std::min((x - cell.left) / cw, kColumns - 1);
    if (row == 0)
    {
        kind = kHitTitle;
        if (rect)
            *rect = RECT{cell.left, cell.top, cell.left + kColumns * cw, cell.top + rh};
        return month;
    }
    if (row == 1)
    {
        // Row 0 may hold blanks before the first, so a week is added: -1 becomes 6. The result is
        // the weekday's first date in the month, which CalendarWeekdayColumns needs. rect is left
        // untouched for a heading.
        int day = DayAt(month.year, month.month, 0, column);
        if (day < 1)
            day += 7;
        kind = kHitWeekday;
        return CalendarTime(month.year, month.month, day, 0, 0, 0);
    }
    // Spare pixels at the bottom can give row 8, but the day is then at least -5 + 42 = 37 and is
    // turned down by the range test.
    const int day = DayAt(month.year, month.month, row - 2, column);
    if (day < 1 || day > DaysInMonth(month.year, month.month))
        return CalendarTime();
    kind = kHitUnit;
    if (rect)
        *rect = RECT{cell.left + column * cw, cell.top + row * rh, cell.left + (column + 1) * cw,
                     cell.top + (row + 1) * rh};
    return CalendarTime(month.year, month.month, day, 0, 0, 0);
}

void CCalendarMonthCtrl::DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit)
{
    const int year = unit.year, month = unit.month;
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    const int cw = (width - 2) / kColumns, rh = (height - 2) / kRows;
    const int left = cell.left + 1, top = cell.top + 1;
    const bool focused = ::GetFocus() == m_hWnd;
    // Title band: the month's name and year, its count at the right.
    const RECT title{left, top, left + kColumns * cw, top + rh};
    FillCell(dc, title, colours.titleBackground);
    int total = 0;
    for (int day = 1; day <= DaysInMonth(year, month); ++day)
        total += GetCount(CalendarTime(year, month, day, 0, 0, 0));
    DrawTitle(dc, RECT{title.left + 2, title.top, title.right - 2, title.bottom},
              CalendarMonthName(month, /*abbreviated=*/true) + u" " + Number(year), total);
    // Weekday band.
    for (int c = 0; c < kColumns; ++c)
    {
        const RECT r{left + c * cw, top + rh, left + (c + 1) * cw, top + 2 * rh};
        FillCell(dc, r, colours.titleBackground);
        const std::u16string& day = CalendarWeekdayName(WeekdayOfColumn(c));
        DrawCellText(dc, day.substr(0, 1), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Fonts().SmallNormal(), colours.emptyUnitText);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, colours.gridLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, left, top + 2 * rh - 1, nullptr);
    LineTo(dc, left + kColumns * cw, top + 2 * rh - 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // Six weeks of days.
    for (int row = 0; row < 6; ++row)
        for (int c = 0; c < kColumns; ++c)
        {
            const RECT r{left + c * cw, top + (row + 2) * rh, left + (c + 1) * cw, top + (row + 3) * rh};
            const int day = DayAt(year, month, row, c);
            if (day < 1 || day > DaysInMonth(year, month))
            {
                FillCell(dc, r, colours.unitBackground);
                continue;
            }
            const CalendarTime start(year, month, day, 0, 0, 0), end(year, month, day, 23, 59, 59);
            const bool selected = ShowsSelected(start, end);
            const bool items = GetCount(start) > 0;
            FillCell(dc, r, selected ? (focused ? colours.selectedFocused : colours.selectedUnfocused)
                                 : colours.unitBackground);
            DrawCellText(dc, Number(day), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, items ? Fonts().NormalHeavy() : Fonts().Normal(),
                 selected || items ? colours.unitText : colours.emptyUnitText);
        }
    HBRUSH frame = CreateSolidBrush(colours.cellFrame);
    const RECT outline{cell.left, cell.top, cell.left + width - kFrameRightInset, cell.top + height - kFrameBottomInset};
    FrameRect(dc, &outline, frame);
    DeleteObject(frame);
}

void CCalendarMonthCtrl::SelectMonth(const CalendarTime& date)
{
    CalendarRangeList& selection = host.GetSelection();
    // Saved before the list is cleared, because selection refers to the host's own list and the
    // comparison below needs the old contents.
    host.GetPreviousSelection() = selection;
    selection.RemoveAll();
    const CalendarTime first(date.year, date.month, 1, 0, 0, 0);
    // Scrolls no further than needed: an earlier month becomes the first cell, a later one the
    // last. With twelve cells the later month is placed by stepping back 11.
    if (CalendarBefore(first, firstShown))
        firstShown = first;
    else if (rows * columns > 0 && CalendarBefore(MinusSecond(StepUnits(firstShown, rows * columns)), first))
        firstShown = StepUnits(first, -(rows * columns - 1));
    shownRangeSet = true;
    selection.Add(CalendarRange(first, CalendarTime(date.year, date.month, DaysInMonth(date.year, date.month), 23, 59, 59)));
    host.SetFocusDateAll(first);
    Invalidate(FALSE);
    SyncScrollPos();
    RequestCounts();
    NoteLayout();
    // Selecting the same month again stops here, so the hand-over is not restarted.
    if (selection == host.GetPreviousSelection())
        return;
    host.GetPreviousSelection() = selection;
    RestartHandOver();
}

void CCalendarMonthCtrl::OpenUnit(const CalendarTime& date) { host.SelectDayInDayView(date); }
