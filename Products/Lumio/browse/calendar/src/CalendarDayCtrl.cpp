/*
 * Draws a calendar view in which each cell is one day, finds the part of a cell under a point, and
 * moves the selection to a given day. A cell has a title with the day's count, a row of half-day
 * labels when the clock needs them, and a grid of 24 hours. HitTest and DrawCell work out this
 * layout separately from the same constants, so a change to one must be made in the other.
 * SelectDay changes the first shown day, on which both hit testing and the requested count range
 * depend.
 */
#include "Products/Lumio/browse/calendar/CalendarDayCtrl.h"

#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include <algorithm>

namespace calendar_day_ctrl
{
// A day cell: eight rows (title, half-day labels, six hours a column) and
// four columns of hours.
constexpr int kDayRows = 8;
constexpr int kDayHourColumns = 4;
// Four columns of six give the 24 hours, and the six hour rows plus the two heading rows make up
// the eight rows of a cell.
constexpr int kHoursPerColumn = 6;
} // namespace calendar_day_ctrl

using namespace calendar_day_ctrl;

CCalendarDayCtrl::CCalendarDayCtrl(CCalendarView& host, CCalendarCache& cache)
    : CCalendarBaseCtrl(host, cache, kDayView)
{
}

// Without half-day labels, the title takes over their row, so the hours start at the third row
// either way.
bool CCalendarDayCtrl::TitleTakesTwoRows() const { return host.GetUse24HourClock() || CalendarHalfDayName(false).empty(); }

// The range ends one second before the first day not shown: seven cells from 1 March ask for 1
// March 00:00:00 to 7 March 23:59:59. With no cells laid out there is nothing to ask for.
void CCalendarDayCtrl::RequestCounts()
{
    if (!HasCatalogRange() || rows * columns == 0)
        return;
    const CalendarTime start(firstShown.year, firstShown.month, firstShown.day, 0, 0, 0);
    AskCounts(start, MinusSecond(StepUnits(start, rows * columns)));
}

// A point that hits no part gives firstShown, so the date alone does not tell a hit from a miss.
CalendarTime CCalendarDayCtrl::HitTest(int x, int y, int& kind, RECT* rect)
{
    int index = 0;
    RECT cell{};
    if (!CellAt(x, y, index, cell, kind))
        return firstShown;
    const CalendarTime day = StepUnits(firstShown, index);
    // The part geometry of DrawDay, on the cell a pixel in.
    const int width = cell.right - cell.left + 2, height = cell.bottom - cell.top + 2;
    // For a full cell of 202 by 162 pixels, r is 20 and u is 50. The 2 added above and taken off
    // here cancel out, but keep the formulas the same as in DrawCell.
    const int r = (height - 2) / kDayRows, u = (width - 2) / kDayHourColumns;
    const int x0 = cell.left, y0 = cell.top, right = cell.right + 1 - kFrameRightInset;
    // Very small cells round r or u down to 0, and both are divisors below.
    if (r <= 0 || u <= 0 || !InCatalogYears(day.year))
        return firstShown;
    const int row = (y - y0) / r;
    const bool twoRowTitle = TitleTakesTwoRows();
    if (row == 0 || (row == 1 && twoRowTitle))
    {
        kind = kHitTitle;
        if (rect)
            *rect = RECT{x0, y0, right, y0 + (twoRowTitle ? 2 : 1) * r};
        return day;
    }
    if (row == 1)
    {
        const bool afternoon = x >= x0 + 2 * u;
        kind = afternoon ? kHitAfternoon : kHitMorning;
        if (rect)
            *rect = RECT{afternoon ? x0 + 2 * u : x0, y0 + r, afternoon ? right : x0 + 2 * u, y0 + 2 * r};
        return CalendarTime(day.year, day.month, day.day, afternoon ? 12 : 0, 0, 0);
    }
    // Rounding r down leaves spare pixels under the last row: a height of 165 gives rows of 20,
    // and the 3 pixels left over belong to no hour.
    if (row >= kDayRows)
        return firstShown;
    // Spare pixels at the right count as the last column: with u at 49, an offset of 197 gives 4
    // and is brought back to 3.
    const int column = std::min((x - x0) / u, kDayHourColumns - 1);
    // Column 2 and row 5 give 2 * 6 + 3, which is 15 o'clock.
    const int hour = column * kHoursPerColumn + (row - 2);
    kind = kHitUnit;
    if (rect)
        *rect = RECT{x0 + column * u, y0 + row * r, std::min(x0 + (column + 1) * u, right), y0 + (row + 1) * r};
    return CalendarTime(day.year, day.month, day.day, hour, 0, 0);
}

void CCalendarDayCtrl::DrawCell(HDC dc, const RECT& cell, const CalendarTime& day)
{
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    const int w = width - 2, r = (height - 2) / kDayRows, u = w / kDayHourColumns;
    // The width is rounded down to a multiple of 8: for w of 198 the right edge lies 192 pixels
    // after x0.
    const int x0 = cell.left + 1, y0 = cell.top + 1, x1 = cell.left + (w / 8) * 8 + 1;
    const int right = cell.right - kFrameRightInset;
    const bool focused = ::GetFocus() == m_hWnd;
    const bool twoRowTitle = TitleTakesTwoRows();
    const bool clock24 = host.GetUse24HourClock() || CalendarHalfDayName(false).empty();
    FillCell(dc, RECT{x0, y0, std::min(x1, right), y0 + kDayRows * r}, colours.unitBackground);
    // The title: the short date, the day's count at the right.
    const RECT title{x0, y0, std::min(x1, right), y0 + (twoRowTitle ? 2 : 1) * r};
    FillCell(dc, title, colours.titleBackground);
    int total = 0;
    for (int hour = 0; hour < 24; ++hour)
        total += GetCount(CalendarTime(day.year, day.month, day.day, hour, 0, 0));
    DrawTitle(dc, RECT{title.left + 2, title.top, title.right - 2, title.bottom},
              CalendarShortDate(day.year, day.month, day.day), total);
    // The half-day labels over the two left and the two right hour columns.
    if (!twoRowTitle)
    {
        const RECT labels{x0, y0 + r, std::min(x1, right), y0 + 2 * r};
        FillCell(dc, labels, colours.titleBackground);
        DrawCellText(dc, CalendarHalfDayName(false), RECT{x0, labels.top, x0 + 2 * u, labels.bottom},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, Fonts().SmallNormal(), colours.halfDayText);
        DrawCellText(dc, CalendarHalfDayName(true), RECT{x0 + 2 * u, labels.top, std::min(x0 + 4 * u, right), labels.bottom},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, Fonts().SmallNormal(), colours.halfDayText);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, colours.gridLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The line takes the last pixel row of the headings, just above the first hours.
    MoveToEx(dc, x0, y0 + 2 * r - 1, nullptr);
    LineTo(dc, std::min(x1, right), y0 + 2 * r - 1);
    // The pen has to be out of the device context before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The hours.
    for (int hour = 0; hour < 24; ++hour)
    {
        const int column = hour / kHoursPerColumn, row = 2 + hour % kHoursPerColumn;
        const RECT box{x0 + column * u, y0 + row * r, std::min(x0 + (column + 1) * u, right), y0 + (row + 1) * r};
        const CalendarTime start(day.year, day.month, day.day, hour, 0, 0), end(day.year, day.month, day.day, hour, 59, 59);
        const bool selected = ShowsSelected(start, end);
        const bool items = GetCount(start) > 0;
        // On the 12-hour clock, hours 0 and 12 both read 12, and 13 reads 1; the half-day labels
        // above tell them apart.
        const std::u16string label =
            clock24 ? win32::Format(u"%02d", hour) : win32::Format(u"%d", hour % 12 == 0 ? 12 : hour % 12);
        FillCell(dc, box, selected ? (focused ? colours.selectedFocused : colours.selectedUnfocused)
                                   : colours.unitBackground);
        DrawCellText(dc, label, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, items ? Fonts().NormalHeavy() : Fonts().Normal(),
                     selected ? colours.selectedText : items ? colours.unitText : colours.emptyUnitText);
    }
    HBRUSH frame = CreateSolidBrush(colours.cellFrame);
    const RECT outline{cell.left, cell.top, cell.left + width - kFrameRightInset, cell.top + height - kFrameBottomInset};
    FrameRect(dc, &outline, frame);
    DeleteObject(frame);
}

// Replaces the whole selection with one day, from 00:00:00 to 23:59:59, and scrolls no further
// than needed to show it.
void CCalendarDayCtrl::SelectDay(const CalendarTime& date)
{
    CalendarRangeList& selection = host.GetSelection();
    host.GetPreviousSelection() = selection;
    selection.RemoveAll();
    const CalendarTime first(date.year, date.month, date.day, 0, 0, 0);
    // An earlier day becomes the first cell, a later one the last: with seven cells from 10 March,
    // choosing 20 March makes 14 March the first. A day already in view moves nothing.
    if (CalendarBefore(first, firstShown))
        firstShown = first;
    else if (rows * columns > 0 && CalendarBefore(StepUnits(firstShown, rows * columns - 1), first))
        firstShown = StepUnits(first, -(rows * columns - 1));
    shownRangeSet = true;
    selection.Add(CalendarRange(first, CalendarTime(date.year, date.month, date.day, 23, 59, 59)));
    host.SetFocusDateAll(first);
    Invalidate(FALSE);
    SyncScrollPos();
    RequestCounts();
    NoteLayout();
    // Choosing the same day again still repaints and asks for counts, but does not restart the
    // hand-over. The comparison needs the copy saved before the selection was cleared.
    if (selection == host.GetPreviousSelection())
        return;
    host.GetPreviousSelection() = selection;
    RestartHandOver();
}
