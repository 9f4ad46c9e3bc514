#include "Products/Lumio/browse/calendar/CalendarYearCtrl.h"

#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include <algorithm>

namespace calendar_year_ctrl
{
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
    AskCounts(CalendarTime(firstShown.year, 1, 1, 0, 0, 0),
              CalendarTime(firstShown.year + rows * columns - 1, 12, 31, 23, 59, 59));
}

CalendarTime CCalendarYearCtrl::HitTest(int x, int y, int& kind, RECT* rect)
{
    kind = kHitNothing;
    RECT area{};
    GetDrawArea(area);
    x -= area.left;
    y -= area.top;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            RECT cell{};
            GetCellRect(c, r, cell);
            InflateRect(&cell, -1, -1);
            if (x < cell.left || x >= cell.right - kFrameRightInset || y < cell.top || y >= cell.bottom)
                continue;
            const int year = firstShown.year + r * columns + c;
            const int e = (cell.bottom - cell.top) / 8, f = (cell.right - cell.left) / kMonthColumns;
            if (e <= 0 || f <= 0)
                continue;
            if (!InCatalogYears(year))
                return CalendarTime();
            if (y < cell.top + 2 * e)
            {
                kind = kHitTitle;
                if (rect)
                    *rect = RECT{cell.left, cell.top, std::min<LONG>(cell.left + 4 * f, cell.right - kFrameRightInset),
                                 cell.top + 2 * e};
                return CalendarTime(year, 1, 1, 0, 0, 0);
            }
            const int band = (y - cell.top - 2 * e) / (2 * e);
            if (band < 0 || band > 2)
                continue;
            const int column = std::min((x - cell.left) / f, kMonthColumns - 1);
            kind = kHitUnit;
            if (rect)
                *rect = RECT{cell.left + column * f, cell.top + (2 + 2 * band) * e,
                             std::min<LONG>(cell.left + (column + 1) * f, cell.right - kFrameRightInset),
                             cell.top + (4 + 2 * band) * e};
            return CalendarTime(year, column + 4 * band + 1, 1, 0, 0, 0);
        }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (x + area.left >= client.right - GetSystemMetrics(SM_CXVSCROLL) - 3)
        kind = kHitStrip;
    return CalendarTime();
}

void CCalendarYearCtrl::Draw(HDC dc, const RECT& area)
{
    (void)area;
    SetBkMode(dc, TRANSPARENT);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int year = firstShown.year + r * columns + c;
            if (!InCatalogYears(year))
                continue;
            RECT cell{};
            GetCellRect(c, r, cell);
            DrawYear(dc, cell, year);
        }
}

void CCalendarYearCtrl::DrawYear(HDC dc, const RECT& cell, int year)
{
    const int width = cell.right - cell.left, height = cell.bottom - cell.top;
    const int u = (height - 2) / 8;
    const int innerRight = cell.left + ((width - 2) / 7) * 7 + 1;
    const bool focused = ::GetFocus() == m_hWnd;
    const RECT title{cell.left + 1, cell.top + 1, innerRight, cell.top + 1 + 2 * u};
    FillCell(dc, title, colours.titleBackground);
    int total = 0;
    for (int month = 1; month <= 12; ++month)
        total += GetCount(CalendarTime(year, month, 1, 0, 0, 0));
    RECT band{title.left + 2, title.top, title.right - 2, title.bottom};
    const std::u16string yearText = win32::Format(u"%d", year);
    if (total > 0)
    {
        const std::u16string count = win32::Format(u"%d", total);
        RECT measure = band;
        HGDIOBJ old = SelectObject(dc, heavyFont);
        DrawTextW(dc, count.c_str(), int(count.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, old);
        const int countWidth = measure.right - measure.left;
        DrawCellText(dc, count, RECT{band.right - 1 - countWidth, band.top, band.right - 1, band.bottom},
                 DT_SINGLELINE | DT_VCENTER, heavyFont, colours.countText);
        DrawCellText(dc, yearText, RECT{band.left, band.top, band.right - countWidth + 2, band.bottom},
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT, smallHeavyFont, colours.titleText);
    }
    else
        DrawCellText(dc, yearText, band, DT_SINGLELINE | DT_VCENTER | DT_LEFT, smallFont, colours.titleText);
    HPEN pen = CreatePen(PS_SOLID, 1, colours.gridLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, cell.left + 1, cell.top + 1 + 2 * u, nullptr);
    LineTo(dc, innerRight, cell.top + 1 + 2 * u);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    const int d = (width - 10) / kMonthColumns + 1;
    for (int month = 1; month <= 12; ++month)
    {
        const int row = (month - 1) / kMonthColumns, column = (month - 1) % kMonthColumns;
        const RECT r{cell.left + 1 + column * d, cell.top + 2 + 2 * u + row * 2 * u,
                     std::min<LONG>(cell.left + 1 + (column + 1) * d, cell.right - kFrameRightInset),
                     cell.top + 1 + 4 * u + row * 2 * u};
        const CalendarTime start(year, month, 1, 0, 0, 0);
        const CalendarTime end(year, month, DaysInMonth(year, month), 23, 59, 59);
        const bool selected = ShowsSelected(start, end);
        const bool items = GetCount(start) > 0;
        FillCell(dc, r, selected ? (focused ? colours.selectedFocused : colours.selectedUnfocused)
                                 : colours.unitBackground);
        DrawCellText(dc, CalendarMonthName(month, /*abbreviated=*/true), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                 items ? smallHeavyFont : smallFont,
                 selected ? colours.selectedText : items ? colours.unitText : colours.emptyUnitText);
    }
    HBRUSH frame = CreateSolidBrush(colours.cellFrame);
    const RECT outline{cell.left, cell.top, cell.left + width - kFrameRightInset, cell.top + height - kFrameBottomInset};
    FrameRect(dc, &outline, frame);
    DeleteObject(frame);
}

LRESULT CCalendarYearCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK)
    {
        int kind = kHitNothing;
        const CalendarTime date = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kind, nullptr);
        const LRESULT r = CCalendarBaseCtrl::WindowProc(message, wParam, lParam);
        if (kind == kHitUnit)
        {
            KillTimer(kHandOverTimer);
            KillTimer(kModifyingHandOverTimer);
            const CalendarRangeList& selection = host.GetSelection();
            // The one month chosen: shown in the month view.
            if (selection.GetCount() == 1 && selection.GetAt(0).start.year == selection.GetAt(0).end.year &&
                selection.GetAt(0).start.month == selection.GetAt(0).end.month)
                host.SelectMonthInMonthView(date);
        }
        return r;
    }
    return CCalendarBaseCtrl::WindowProc(message, wParam, lParam);
}
