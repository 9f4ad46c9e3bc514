/*
 * Draws the year view, where each cell is one year with a title above twelve months in three rows
 * of four, and finds the year or month under a point. Cells run on from firstShown, one year
 * apiece, and RequestCounts asks the cache for that whole span. DrawCell and HitTest each work out
 * the cell's layout themselves, with slightly different insets, so a change to one needs a
 * matching change in the other.
 */
#include "Products/Lumio/browse/calendar/CalendarYearCtrl.h"

#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include <algorithm>

namespace calendar_year_ctrl
{
// HitTest also writes this 4 out in its title width and month sum, so those must change along with
// it.
constexpr int kMonthColumns = 4;

} // namespace calendar_year_ctrl

using namespace calendar_year_ctrl;

CCalendarYearCtrl::CCalendarYearCtrl(CCalendarView& host, CCalendarCache& cache)
    : CCalendarBaseCtrl(host, cache, kYearView)
{
}

void CCalendarYearCtrl::RequestCounts()
{
    if (!HasCatalogRange() || rows * columns == 0)
        return;
    // Runs from the first second of the first year to the last second of the last: two rows of
    // three cells from 2004 ask for 2004 to 2009.
    AskCounts(CalendarTime(firstShown.year, 1, 1, 0, 0, 0),
              CalendarTime(firstShown.year + rows * columns - 1, 12, 31, 23, 59, 59));
}

CalendarTime CCalendarYearCtrl::HitTest(int x, int y, int& kind, RECT* rect)
{
    int index = 0;
    RECT cell{};
    if (!CellAt(x, y, index, cell, kind))
        return CalendarTime();
    const int year = firstShown.year + index;
    // The height is split into eighths: two for the title and two for each of the three month
    // rows.
    const int e = (cell.bottom - cell.top) / 8, f = (cell.right - cell.left) / kMonthColumns;
    if (e <= 0 || f <= 0 || !InCatalogYears(year))
        return CalendarTime();
    if (y < cell.top + 2 * e)
    {
        kind = kHitTitle;
        if (rect)
            *rect = RECT{cell.left, cell.top, std::min<LONG>(cell.left + 4 * f, cell.right - kFrameRightInset),
                         cell.top + 2 * e};
        return CalendarTime(year, 1, 1, 0, 0, 0);
    }
    // In a cell at 0,0 of 200 by 160, e is 20 and f is 50. The point 120,90 gives band (90 - 40) /
    // 40 = 1 and column 2, so month 2 + 4 + 1 = 7. Pixels left over below the third row give band
    // 3 and no hit.
    const int band = (y - cell.top - 2 * e) / (2 * e);
    if (band < 0 || band > 2)
        return CalendarTime();
    // Pixels left over at the right edge count as the last column.
    const int column = std::min((x - cell.left) / f, kMonthColumns - 1);
    kind = kHitUnit;
    if (rect)
        *rect = RECT{cell.left + column * f, cell.top + (2 + 2 * band) * e,
                     std::min<LONG>(cell.left + (column + 1) * f, cell.right - kFrameRightInset),
                     cell.top + (4 + 2 * band) * e};
    return CalendarTime(year, column + 4 * band + 1, 1, 0, 0, 0);
}

void CCalendarYearCtrl::DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit)
{
    const int year = unit.year;
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    const int u = (height - 2) / 8;
    // Rounds the inner width down to a multiple of 7: a width of 200 gives 28 * 7 + 1 = 197 from
    // the cell's left.
    const int innerRight = cell.left + ((width - 2) / 7) * 7 + 1;
    const bool focused = ::GetFocus() == m_hWnd;
    const RECT title{cell.left + 1, cell.top + 1, innerRight, cell.top + 1 + 2 * u};
    FillCell(dc, title, colours.titleBackground);
    int total = 0;
    // The title's number is the sum of the twelve month counts.
    for (int month = 1; month <= 12; ++month)
        total += GetCount(CalendarTime(year, month, 1, 0, 0, 0));
    DrawTitle(dc, RECT{title.left + 2, title.top, title.right - 2, title.bottom}, win32::Format(u"%d", year), total);
    HPEN pen = CreatePen(PS_SOLID, 1, colours.gridLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, cell.left + 1, cell.top + 1 + 2 * u, nullptr);
    LineTo(dc, innerRight, cell.top + 1 + 2 * u);
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    const int d = (width - 10) / kMonthColumns + 1;
    for (int month = 1; month <= 12; ++month)
    {
        const int row = (month - 1) / kMonthColumns, column = (month - 1) % kMonthColumns;
        // Each row is 2 * u high, but its rectangle ends a pixel early, which leaves a line
        // between the rows.
        const RECT r{cell.left + 1 + column * d, cell.top + 2 + 2 * u + row * 2 * u,
                     std::min<LONG>(cell.left + 1 + (column + 1) * d, cell.right - kFrameRightInset),
                     cell.top + 1 + 4 * u + row * 2 * u};
        const CalendarTime start(year, month, 1, 0, 0, 0);
        // The month's last second, so the selection test covers the whole month.
        const CalendarTime end(year, month, DaysInMonth(year, month), 23, 59, 59);
        const bool selected = ShowsSelected(start, end);
        const bool items = GetCount(start) > 0;
        FillCell(dc, r, selected ? (focused ? colours.selectedFocused : colours.selectedUnfocused)
                                 : colours.unitBackground);
        DrawCellText(dc, CalendarMonthName(month, /*abbreviated=*/true), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                 items ? Fonts().SmallHeavy() : Fonts().SmallNormal(),
                 selected ? colours.selectedText : items ? colours.unitText : colours.emptyUnitText);
    }
    HBRUSH frame = CreateSolidBrush(colours.cellFrame);
    const RECT outline{cell.left, cell.top, cell.left + width - kFrameRightInset, cell.top + height - kFrameBottomInset};
    FrameRect(dc, &outline, frame);
    DeleteObject(frame);
}

// The host selects the month and then changes the mode, which hides this control.
void CCalendarYearCtrl::OpenUnit(const CalendarTime& date) { host.SelectMonthInMonthView(date); }
