/*
 * Draws one month as a seven-column grid with pictures in its days, and turns clicks, drops and
 * menu choices on that grid into month steps and day-picture changes. DrawCell computes `layout`
 * from the draw area and measures the title; HitTest and GetArrowRect then read both, so hits are
 * judged against the last painted page. WindowProc keeps the struck date in lastHit, which the
 * context menu and the remove command use later. Pictures come from the `days` cache, which may be
 * null; it reports changes to Update, which posts a repaint. DropPicture and RemoveDayPicture
 * write through the same cache.
 */
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"

#include "Common/imaging/Draw.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/Thumbnail.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarDateInfoCache.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <algorithm>

namespace calendar_month_expanded_ctrl
{
// Taken off the full width and height, so about 5 pixels stay free on both sides of the tighter
// dimension.
constexpr int kMargin = 10;
constexpr int kArrowHalf = 6; // half the height of a title arrow's triangle
constexpr int kPictureInset = 3;
constexpr int kShadowSize = 3;
// The number starts 1 pixel inside the plate, so 2 of these 3 pixels remain to its right.
constexpr int kPlateWidening = 3;
// Out of 255, so about 53 percent of the blended result is plate colour and the picture still
// shows through.
constexpr BYTE kPlateAlpha = 135;
// The large layout: a drawing area above these.
constexpr int kLargeAbove = 360;
// Both limits are exclusive: an area of exactly 360 by 270 still gets the small layout.
constexpr int kLargeAboveHeight = 270;

std::u16string NumberText(int value) { return win32::Format(u"%d", value); }

// Cuts a time down to midnight of its day. The cache calls below build their date with this, so a
// click and a drawn cell on one day give the same key whatever hour they carry.
CDBDate DayKey(const CalendarTime& day)
{
    FILETIME ft{};
    CalendarTimeToFileTime(CalendarTime(day.year, day.month, day.day, 0, 0, 0), ft);
    return CDBDate(ft);
}

// The rectangle inside `box` of the picture's aspect, centred.
RECT Fitted(const RECT& box, int width, int height)
{
    RECT r = box;
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    // An empty box or a picture without size gives back the box unchanged, which also keeps zero
    // out of the divisions below.
    if (width <= 0 || height <= 0 || bw <= 0 || bh <= 0)
        return r;
    const double ratio = double(width) / height;
    // The box is narrower in proportion than the picture, so the width is kept and the height
    // shrinks. A 400 by 300 picture in a 100 by 100 box at the origin becomes 75 high, from y 13
    // to 88; a 300 by 400 one takes the other branch and becomes 75 wide.
    if (bw / bh < ratio)
    {
        const int h = int(bw / ratio + 0.5);
        r.top = box.top + int((bh - h) / 2 + 0.5);
        r.bottom = r.top + h;
    }
    else
    {
        const int w = int(ratio * bh + 0.5);
        r.left = box.left + int((bw - w) / 2 + 0.5);
        r.right = r.left + w;
    }
    return r;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A rectangle of one colour blended onto the DC with a constant alpha.
void BlendSolid(HDC dc, const RECT& r, COLORREF colour, BYTE alpha)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    // Made compatible with `dc`, not `memory`: a new memory DC holds a monochrome bitmap, and a
    // plate matched to that would lose its colour.
    HBITMAP plate = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, plate);
    FillSolid(memory, RECT{0, 0, w, h}, colour);
    // The final 0 turns per-pixel alpha off, so the constant alpha alone sets the mix.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    AlphaBlend(dc, r.left, r.top, w, h, memory, 0, 0, w, h, blend);
    SelectObject(memory, old);
    DeleteObject(plate);
    DeleteDC(memory);
}

// The arrow of the title: a triangle pointing left or right in the square.
void DrawArrow(HDC dc, const RECT& square, bool next, COLORREF colour)
{
    // In a 24-pixel square at the origin the centre is 12,12. The next arrow then has the points
    // 9,6 and 9,18 and 16,12; the previous arrow mirrors it with x values of 15 and 8.
    const int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2, s = kArrowHalf;
    POINT points[3];
    if (next)
        points[0] = {cx - s / 2, cy - s}, points[1] = {cx - s / 2, cy + s}, points[2] = {cx + s / 2 + 1, cy};
    else
        points[0] = {cx + s / 2, cy - s}, points[1] = {cx + s / 2, cy + s}, points[2] = {cx - s / 2 - 1, cy};
    HBRUSH brush = CreateSolidBrush(colour);
    // The pen matches the fill because Polygon also draws an outline; otherwise the edge would
    // take DrawCell's grid-line pen, which is still selected.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}
} // namespace calendar_month_expanded_ctrl

using namespace calendar_month_expanded_ctrl;

// Places the grid in whole pixels. Both layouts have six week rows; the large one fits the title
// and the weekday names into one extra row, the small one gives them a row each, hence 7 and 8
// rows. DrawCell stores the result and HitTest reads it, so a change here moves drawing and hits
// together.
ExpandedMonthLayout LayOutExpandedMonth(int w, int h, int leastSide)
{
    ExpandedMonthLayout l;
    if (h > kLargeAboveHeight && w > kLargeAbove)
    {
        // Shrinks whichever side is too long for a 4 to 3 grid. For 800 by 500, 790 by 490 is too
        // wide, so gw becomes 651; the grid starts at 74,5 with columns of 93 and rows of 70.
        int gw = w - kMargin, gh = h - kMargin;
        if (gh < 0.75 * gw)
            gw = int(gh * 1.33);
        else
            gh = int(0.75 * gw);
        l.large = true;
        l.left = (w - gw) / 2;
        l.top = (h - gh) / 2;
        l.columnWidth = gw / 7;
        l.rowHeight = gh / 7;
        l.rows = 7;
        // The title takes about two thirds of the header row and the weekday names the rest. With
        // gh at 490 the names start 2 * 23 = 46 pixels below the top and the weeks 70 below it.
        l.weekdayTop = l.top + 2 * (gh / 21);
        l.firstWeekTop = l.top + l.rowHeight;
        l.firstWeekRow = 1;
        l.inset = 2;
        return l;
    }
    // The small grid has a square base that never goes below leastSide, so left and top can turn
    // negative in a tiny area. 200 by 180 with a leastSide of 100 gives 170, with columns of 24
    // and rows of 21.
    const int a = std::max(std::min(w, h) - kMargin, leastSide);
    l.left = (w - a) / 2;
    l.top = (h - a) / 2;
    l.columnWidth = a / 7;
    l.rowHeight = a / 8;
    l.rows = 8;
    l.weekdayTop = l.top + l.rowHeight;
    l.firstWeekTop = l.top + 2 * l.rowHeight;
    l.firstWeekRow = 2;
    l.inset = 1;
    return l;
}

// `days` may be null. Days with a count then show the placeholder card, and WM_CREATE neither
// attaches to a cache nor registers the window for drops.
CCalendarMonthExpandedCtrl::CCalendarMonthExpandedCtrl(CCalendarView& host, CCalendarCache& cache,
                                                       CCalendarDateInfoCache* days)
    : CCalendarMonthCtrl(host, cache, kExpandedMonthView), days(days)
{
}

CCalendarMonthExpandedCtrl::~CCalendarMonthExpandedCtrl()
{
}

// The arrows sit outside the space of the widest title: next begins 10 pixels after its right
// edge, previous 34 before its left. With a grid width of 651 and a widest title of 151, b is 250
// and the arrows start 216 and 411 pixels from the grid's left. Using the widest title rather than
// the current one keeps them still while months change.
RECT CCalendarMonthExpandedCtrl::GetArrowRect(bool next) const
{
    if (!layout.large)
        return RECT{};
    const int bandWidth = layout.GridWidth();
    const int b = (bandWidth - widestTitle) / 2;
    const int middle = (layout.top + layout.weekdayTop) / 2;
    const int x = next ? layout.left + bandWidth - b + 10 : layout.left + b - 34;
    return RECT{x, middle - kArrowSize / 2, x + kArrowSize, middle + kArrowSize / 2};
}

void CCalendarMonthExpandedCtrl::ShowNextMonth()
{
    const CalendarTime next = StepUnits(firstShown, 1);
    if (!HasCatalogRange() || CalendarBefore(lastCatalog, next))
        return;
    ShowUnitAt(next);
    SyncScrollPos();
}

void CCalendarMonthExpandedCtrl::ShowPreviousMonth()
{
    const CalendarTime previous = StepUnits(firstShown, -1);
    // Compares the end of the previous month, not its start, so a catalog that begins on the 20th
    // still lets that month be shown.
    if (!HasCatalogRange() || CalendarBefore(UnitEnd(previous), firstCatalog))
        return;
    ShowUnitAt(previous);
    SyncScrollPos();
}

// Turns a client point into a date and a kind, testing the right-hand strip, the grid bounds, the
// day cells, the weekday row and the title band in that order. A miss leaves `kind` at kHitNothing
// and returns a default time. `rect` may be null, and is filled only for days and parts of the
// title.
CalendarTime CCalendarMonthExpandedCtrl::HitTest(int x, int y, int& kind, RECT* rect)
{
    kind = kHitNothing;
    const ExpandedMonthLayout& l = layout;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int strip = GetSystemMetrics(SM_CXVSCROLL) + 3;
    // Tested before the grid, so the strip wins even where the grid reaches into it.
    if (x >= client.right - strip)
    {
        kind = kHitStrip;
        return CalendarTime();
    }
    if (l.rows == 0 || !HasCatalogRange() || x < l.left || x >= l.left + l.GridWidth() || y < l.top ||
        y >= l.GridBottom())
        return CalendarTime();
    const CalendarTime month(firstShown.year, firstShown.month, 1, 0, 0, 0);
    // The lower limit of 1 avoids dividing by a zero column width, and the cap of 6 keeps the
    // result inside the week.
    const int column = std::min((x - l.left) / std::max(l.columnWidth, 1), 6);
    if (y >= l.firstWeekTop)
    {
        // Rows count from the top of the grid, header included, so firstWeekRow comes off to get
        // the week. With a top of 5 and rows of 70, y 230 gives row 3, which is week 2 counted
        // from 0 in the large layout.
        const int row = (y - l.top) / std::max(l.rowHeight, 1);
        const int day = DayAt(month.year, month.month, row - l.firstWeekRow, column);
        if (day < 1 || day > DaysInMonth(month.year, month.month) || !InCatalogYears(month.year))
            return CalendarTime();
        kind = kHitUnit;
        if (rect)
            *rect = RECT{l.left + column * l.columnWidth, l.top + row * l.rowHeight,
                         l.left + (column + 1) * l.columnWidth, l.top + (row + 1) * l.rowHeight};
        return CalendarTime(month.year, month.month, day, 0, 0, 0);
    }
    if (y >= l.weekdayTop)
    {
        // Finds the first date in the month that falls in this column. A blank cell before the
        // 1st, say -1, moves down one week to 6.
        int day = DayAt(month.year, month.month, 0, column);
        if (day < 1)
            day += 7;
        kind = kHitWeekday;
        return CalendarTime(month.year, month.month, day, 0, 0, 0);
    }
    // The title band.
    const RECT band{l.left, l.top, l.left + l.GridWidth(), l.weekdayTop};
    const POINT at{x, y};
    kind = kHitTitle;
    RECT hit = band;
    if (l.large)
    {
        const int middle = (band.top + band.bottom) / 2;
        int total = 0;
        // The count square can be hit only when the month's total is above zero, matching
        // DrawCell, which leaves the number out otherwise.
        for (int d = 1; d <= DaysInMonth(month.year, month.month); ++d)
            total += GetCount(CalendarTime(month.year, month.month, d, 0, 0, 0));
        const RECT previous = GetArrowRect(false), next = GetArrowRect(true);
        const RECT square{band.right - kArrowSize, middle - kArrowSize / 2, band.right, middle + kArrowSize / 2};
        if (PtInRect(&previous, at))
            kind = kHitPreviousMonth, hit = previous;
        else if (PtInRect(&next, at))
            kind = kHitNextMonth, hit = next;
        else if (PtInRect(&square, at) && total > 0)
            kind = kHitCountSquare, hit = square;
    }
    if (rect)
        *rect = hit;
    return month;
}

std::u16string CCalendarMonthExpandedCtrl::HitTipText(int kind) const
{
    switch (kind)
    {
    case kHitPreviousMonth: return std::u16string(LoadAppString(kTextPreviousMonth).GetString());
    case kHitNextMonth: return std::u16string(LoadAppString(kTextNextMonth).GetString());
    case kHitCountSquare: return std::u16string(LoadAppString(kTextCountSquare).GetString());
    default: return {};
    }
}

std::u16string CCalendarMonthExpandedCtrl::TipText(const CalendarTime& date, int kind) const
{
    if (kind == kHitPreviousMonth || kind == kHitNextMonth || kind == kHitCountSquare)
        return HitTipText(kind);
    return CCalendarMonthCtrl::TipText(date, kind);
}

// Ignores the rectangle passed in and lays the page out from GetDrawArea. The order matters: the
// layout has to be stored before GetArrowRect is called, and the background fill would wipe out
// anything painted earlier.
void CCalendarMonthExpandedCtrl::DrawCell(HDC dc, const RECT&, const CalendarTime& unit)
{
    RECT area{};
    GetDrawArea(area);
    layout = LayOutExpandedMonth(area.right - area.left, area.bottom - area.top, cellWidth);
    const ExpandedMonthLayout& l = layout;
    const int year = unit.year, month = unit.month;
    const int saved = SaveDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, colours.gridLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);
    // One pixel wider than the grid, because FillRect leaves out the right edge, where the last
    // vertical line falls.
    FillSolid(dc, RECT{l.left, l.top, l.left + l.GridWidth() + 1, l.GridBottom()}, colours.unitBackground);
    // The title: the month's count at the right, the name and year centred.
    const RECT band{l.left, l.top, l.left + l.GridWidth(), l.weekdayTop};
    int total = 0;
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
        total += GetCount(CalendarTime(year, month, d, 0, 0, 0));
    if (total > 0)
        DrawCellText(dc, NumberText(total), RECT{band.left, band.top, band.right - 3, band.bottom},
                     DT_RIGHT | DT_VCENTER | DT_SINGLELINE, Fonts().SmallNormal(), colours.countText);
    const std::u16string title = CalendarMonthName(month, /*abbreviated=*/!l.large) + u" " + NumberText(year);
    HFONT titleFont = l.large ? Fonts().LargeNormal() : Fonts().Normal();
    if (l.large)
    {
        // Measured once and kept until WM_SETTINGCHANGE clears it. This has to come before the
        // arrows are drawn, since GetArrowRect reads the width. Length is judged by characters,
        // not pixels.
        if (widestTitle == 0)
        {
            // The longest full month name (the first of equal lengths) with the year.
            std::u16string longest;
            for (int m = 1; m <= 12; ++m)
                if (CalendarMonthName(m, /*abbreviated=*/false).size() > longest.size())
                    longest = CalendarMonthName(m, /*abbreviated=*/false);
            longest += u" " + NumberText(year);
            // DT_CALCRECT measures with the font selected in the DC and paints nothing, so the
            // title font must be in place first.
            HGDIOBJ old = SelectObject(dc, Fonts().LargeNormal());
            RECT measured{0, 0, 0, 0};
            DrawTextW(dc, longest.c_str(), int(longest.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
            widestTitle = measured.right - measured.left;
        }
        DrawArrow(dc, GetArrowRect(false), /*next=*/false, colours.titleText);
        DrawArrow(dc, GetArrowRect(true), /*next=*/true, colours.titleText);
    }
    DrawCellText(dc, title, band, DT_CENTER | DT_VCENTER | DT_SINGLELINE, titleFont, colours.titleText);
    // Weekday names.
    for (int c = 0; c < 7; ++c)
    {
        const RECT r{l.left + c * l.columnWidth, l.weekdayTop, l.left + (c + 1) * l.columnWidth,
                     l.firstWeekTop - l.inset};
        const std::u16string& name = CalendarWeekdayName(WeekdayOfColumn(c));
        DrawCellText(dc, l.large ? name : name.substr(0, 1), r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE, Fonts().SmallNormal(),
                     colours.normalText);
    }
    // Grid lines.
    for (int i = 0; i <= 7; ++i)
    {
        MoveToEx(dc, l.left + i * l.columnWidth, l.firstWeekTop, nullptr);
        LineTo(dc, l.left + i * l.columnWidth, l.GridBottom());
    }
    // Seven lines enclose six weeks, the most a month can touch: 31 days starting in the last
    // column fill 1 + 4 * 7 + 2 cells over six rows.
    for (int j = 0; j <= 6; ++j)
    {
        MoveToEx(dc, l.left, l.firstWeekTop + j * l.rowHeight, nullptr);
        LineTo(dc, l.left + l.GridWidth(), l.firstWeekTop + j * l.rowHeight);
    }
    const bool focused = ::GetFocus() == m_hWnd;
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 7; ++c)
        {
            // Blank cells before the 1st and after the last day give numbers outside the month and
            // are left as background.
            const int day = DayAt(year, month, k, c);
            if (day < 1 || day > DaysInMonth(year, month))
                continue;
            // The inset keeps fills off the lines at the left and top. FillRect stops short of the
            // right and bottom edges, so the next lines stay visible without one.
            const RECT cell{l.left + c * l.columnWidth + l.inset, l.top + (l.firstWeekRow + k) * l.rowHeight + l.inset,
                            l.left + (c + 1) * l.columnWidth, l.top + (l.firstWeekRow + k + 1) * l.rowHeight};
            const CalendarTime start(year, month, day, 0, 0, 0);
            DrawDay(dc, cell, start, ShowsSelected(start, CalendarTime(year, month, day, 23, 59, 59)), focused);
        }
    // The pen must leave the DC before it is deleted. RestoreDC then puts back the background
    // mode.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RestoreDC(dc, saved);
}

// Paints from back to front: selection fill, picture or card, then the number on its plate, so the
// number stays readable over a picture.
void CCalendarMonthExpandedCtrl::DrawDay(HDC dc, const RECT& cell, const CalendarTime& day, bool selected, bool focused)
{
    const int count = GetCount(day);
    const COLORREF selectedFill = focused ? colours.selectedFocused : colours.selectedUnfocused;
    if (selected)
        FillSolid(dc, cell, selectedFill);
    const std::u16string number = NumberText(day.day);
    // A day with a zero count gets its number alone, and the cache is not asked for a picture.
    if (count == 0)
    {
        DrawCellText(dc, number, RECT{cell.left + 1, cell.top, cell.right, cell.bottom},
                     DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, Fonts().Normal(),
                     selected ? colours.normalText : colours.emptyUnitText);
        return;
    }
    RECT box{cell.left + kPictureInset, cell.top + kPictureInset, cell.right - kPictureInset, cell.bottom - kPictureInset};
    CDIBPtr picture;
    // A false result or a null picture leads to the card below. When the cache later reports a
    // changed day, Update has the page painted again and this call gets another chance.
    if (days && days->GetDayPicture(DayKey(day), picture, cell.right - cell.left, cell.bottom - cell.top) &&
        !picture.IsNull())
    {
        const RECT fitted = Fitted(box, picture->GetWidth(), picture->GetHeight());
        CDropShadow shadow;
        shadow.DrawShadow(dc, fitted.left, fitted.top, fitted.right, fitted.bottom, kShadowSize);
        // The old mode is put back afterwards because the following days are painted on the same
        // DC.
        const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        IP_DrawDIB(picture, dc, fitted);
        SetStretchBltMode(dc, oldMode);
        NoteDayShown(day);
    }
    else
    {
        // The placeholder: a framed card in the middle of the day.
        const int side = std::max(0, std::min(box.right - box.left, box.bottom - box.top) * 3 / 5);
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        // The card is `side` wide and three quarters as high: a box of 94 by 80 gives 80 * 3 / 5 =
        // 48, so 48 by 36 around the centre.
        const RECT card{cx - side / 2, cy - side * 3 / 8, cx + side / 2, cy + side * 3 / 8};
        FillSolid(dc, card, colours.titleBackground);
        HBRUSH frame = CreateSolidBrush(colours.gridLine);
        FrameRect(dc, &card, frame);
        DeleteObject(frame);
    }
    // The number on its translucent plate at the top-left corner.
    HGDIOBJ old = SelectObject(dc, Fonts().NormalHeavy());
    // Measured in the heavy font the number is drawn with; another font would give a plate of the
    // wrong width.
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, number.c_str(), int(number.size()), &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    const RECT plate{cell.left, cell.top, cell.left + (text.right - text.left) + kPlateWidening,
                     cell.top + (text.bottom - text.top)};
    BlendSolid(dc, plate, selected ? selectedFill : colours.background, kPlateAlpha);
    DrawCellText(dc, number, RECT{cell.left + 1, cell.top, plate.right, plate.bottom},
                 DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, Fonts().NormalHeavy(), colours.normalText);
}

// DrawDay calls this only after the cache has supplied a picture, so `days` is not null here.
void CCalendarMonthExpandedCtrl::NoteDayShown(const CalendarTime& day)
{
    // A watched program tells each picture a day shows, once.
    CCalendarDateInfo info;
    if (!days->LookupDayInfo(DayKey(day), info) || info.picture.IsNull())
        return;
    const CDirEntry* entry = info.picture.Get();
    // 5 March 2024 becomes 20240305. On a day's first showing the map yields a null pointer, which
    // cannot equal `entry`; a later change of picture differs from the stored pointer and is noted
    // again.
    const long long key = (long long)day.year * 10000 + day.month * 100 + day.day;
    if (shownPictures[key] == entry)
        return;
    shownPictures[key] = entry;
    NoteFrameJournalFile(win32::Format(u"calendar day shown %04d%02d%02d %lld", day.year, day.month, day.day,
                                       static_cast<long long>(info.picture->GetAssetID(/*mode=*/1))));
}

// Handles only day changes sent by the `days` cache itself and leaves other notices to the base.
// Posting the message lets the worker go on without waiting for the paint.
int CCalendarMonthExpandedCtrl::Update(Observable* from, UpdateType* what)
{
    if (what && what->kind == kCalendarDayChanged && from == days)
    {
        // On the day-picture cache's worker: the window repaints on its own thread.
        if (m_hWnd)
            ::PostMessageW(m_hWnd, kMessageRepaint, 0, 0);
        return 1;
    }
    return CCalendarMonthCtrl::Update(from, what);
}

// ---- the drop ---------------------------------------------------------------------------------

bool CCalendarMonthExpandedCtrl::DropTargetOf(const win::DragData& data, POINT client, std::u16string& path,
                                             CalendarTime& day, bool writeVirtualFiles)
{
    CDropDataReader reader;
    reader.ReadDataObject(data);
    // Accepts exactly one file, over a day cell with a count, whose path the database knows as an
    // image. `path` and `day` may be filled even on refusal, so callers use them only when the
    // answer is true.
    if (!reader.HasAcceptableData() ||
        !reader.ResolveFiles(writeVirtualFiles ? TRUE : FALSE, /*acceptCategoryList=*/FALSE) ||
        reader.GetFileNames().size() != 1)
        return false;
    int kind = kHitNothing;
    day = HitTest(client.x, client.y, kind, nullptr);
    if (kind != kHitUnit || GetCount(day) <= 0)
        return false;
    path = reader.GetFileNames().front();
    // Without a host or a database the entry stays null and the drop is refused.
    CDataManager* data_ = host.GetHost() ? host.GetHost()->GetDatabase() : nullptr;
    DirEntryRefCountPtr entry = data_ ? data_->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
    return !entry.IsNull() && entry->IsImage();
}

// Offers only the link effect, since the day merely refers to the picture, and so refuses a source
// that does not allow links. It passes false for writeVirtualFiles because the drag is still under
// way; Drop passes true.
DWORD CCalendarMonthExpandedCtrl::DragOver(const win::DragData& data, DWORD, POINT client, DWORD allowed)
{
    std::u16string path;
    CalendarTime day;
    if (!(allowed & DROPEFFECT_LINK) || !DropTargetOf(data, client, path, day, /*writeVirtualFiles=*/false))
        return DROPEFFECT_NONE;
    return DROPEFFECT_LINK;
}

DWORD CCalendarMonthExpandedCtrl::Drop(const win::DragData& data, DWORD, POINT client, DWORD, DWORD)
{
    std::u16string path;
    CalendarTime day;
    if (!DropTargetOf(data, client, path, day, /*writeVirtualFiles=*/true))
        return DROPEFFECT_NONE;
    return DropPicture(path, day) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

// Makes the file's entry the picture of the day. It tests the count and the image again, so it
// does not depend on DropTargetOf having run.
bool CCalendarMonthExpandedCtrl::DropPicture(const std::u16string& path, const CalendarTime& day)
{
    CDataManager* data = host.GetHost() ? host.GetHost()->GetDatabase() : nullptr;
    if (!days || !data || GetCount(day) <= 0)
        return false;
    DirEntryRefCountPtr entry = data->GetDirEntry(path.c_str());
    if (entry.IsNull() || !entry->IsImage())
        return false;
    const CDBDate key = DayKey(day);
    CCalendarDateInfo info;
    // An existing day info is changed in place, which keeps its other fields; a failed lookup
    // starts from an empty one.
    if (!days->LookupDayInfo(key, info))
        info = CCalendarDateInfo{};
    info.date = key;
    info.picture = entry;
    // The cache gets the new picture before the write, and the page is repainted either way. Only
    // a successful write is journaled and returned as true.
    days->StoreDayInfo(info);
    const bool written = days->WriteDateInfo(info);
    Invalidate(FALSE);
    if (written)
        NoteFrameJournalFile(win32::Format(u"calendar day picture %04d%02d%02d %lld", day.year, day.month, day.day,
                                           static_cast<long long>(entry->GetAssetID(/*mode=*/1))));
    return written;
}

// Asks for the day's record rather than its cached info, and wants a positive ASSET_ID. A time
// with day 0 names no date and is turned down before the lookup.
bool CCalendarMonthExpandedCtrl::CanRemoveDayPicture(const CalendarTime& day) const
{
    CDBDateInfoRec record;
    return days && day.day != 0 && days->LookupDateInfoRecord(DayKey(day), record) && record.ASSET_ID > 0;
}

bool CCalendarMonthExpandedCtrl::RemoveDayPicture(const CalendarTime& day)
{
    CCalendarDateInfo info;
    if (!CanRemoveDayPicture(day) || !days->LookupDayInfo(DayKey(day), info))
        return false;
    // Removal is a write of the same day info with an empty picture. The cached copy is dropped
    // only once that write succeeds; on failure this method leaves the cache entry alone.
    info.picture = DirEntryRefCountPtr();
    if (!days->WriteDateInfo(info))
        return false;
    days->RemoveDayInfo(DayKey(day));
    Invalidate(FALSE);
    NoteFrameJournalFile(win32::Format(u"calendar day picture %04d%02d%02d 0", day.year, day.month, day.day));
    return true;
}

// Opens the menu only over a day cell. The point is hit-tested again, but the item's state and the
// later command rely on lastHit, which WM_RBUTTONDOWN set earlier.
void CCalendarMonthExpandedCtrl::OnContextMenu(POINT screen)
{
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    int kind = kHitNothing;
    HitTest(client.x, client.y, kind, nullptr);
    if (kind != kHitUnit)
        return;
    HMENU menus = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kDayMenu));
    HMENU popup = menus ? GetSubMenu(menus, 0) : nullptr;
    if (popup)
    {
        EnableMenuItem(popup, kCommandRemovePicture,
                       MF_BYCOMMAND | (CanRemoveDayPicture(lastHit) ? MF_ENABLED : MF_GRAYED));
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    }
    // The popup belongs to the loaded menu, so this one call frees both.
    if (menus)
        DestroyMenu(menus);
}

LRESULT CCalendarMonthExpandedCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the mouse and context-menu cases use this point. For WM_CONTEXTMENU it is in screen
    // coordinates, which OnContextMenu converts. The macros keep the sign, needed for monitors
    // left of or above the primary one.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message)
    {
    case WM_CREATE: {
        // The base goes first because a result of -1 refuses the window, and nothing may then be
        // attached to it.
        const LRESULT r = CCalendarMonthCtrl::WindowProc(message, wParam, lParam);
        if (r != -1 && days)
        {
            days->Attach(this);
            win::RegisterDragTarget(m_hWnd, this);
        }
        return r;
    }
    // Detaches before the base handles the message, so the cache no longer notifies a window that
    // is going away.
    case WM_DESTROY:
        if (days)
            days->Detach(this);
        win::RevokeDragTarget(m_hWnd);
        break;
    case WM_SETTINGCHANGE: widestTitle = 0; break; // measured again in the new names
    // A fast second click arrives as a double-click, so treating both alike lets quick clicks on
    // an arrow step one month each. Arrow and count-square hits end here; others go on to the base
    // with lastHit already set.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int kind = kHitNothing;
        lastHit = HitTest(x, y, kind, nullptr);
        if (kind == kHitPreviousMonth || kind == kHitNextMonth)
        {
            ::SetFocus(m_hWnd);
            if (kind == kHitNextMonth)
                ShowNextMonth();
            else
                ShowPreviousMonth();
            return 0;
        }
        if (kind == kHitCountSquare)
        {
            ::SetFocus(m_hWnd);
            host.SetFocusDateAll(lastHit);
            return 0;
        }
        break;
    }
    // Keeps the hit for the context menu that follows. Only the title leads to the month picker;
    // in the large layout the arrows and the count square do not count as title.
    case WM_RBUTTONDOWN: {
        ::SetFocus(m_hWnd);
        int kind = kHitNothing;
        lastHit = HitTest(x, y, kind, nullptr);
        if (kind != kHitTitle || !HasCatalogRange())
            return 0;
        // The picked month, within the catalog's dates, is the page shown.
        CalendarTime chosen = PickOnTitle(x, y, firstShown);
        if (CalendarBefore(lastCatalog, chosen))
            chosen = lastCatalog;
        if (CalendarBefore(chosen, firstCatalog))
            chosen = firstCatalog;
        lastHit = chosen;
        ShowUnitAt(chosen);
        SyncScrollPos();
        return 0;
    }
    case WM_CONTEXTMENU: OnContextMenu(POINT{x, y}); return 0;
    case WM_COMMAND:
        // The command carries no point, so it acts on the day stored in lastHit.
        if (LOWORD(wParam) == kCommandRemovePicture)
        {
            RemoveDayPicture(lastHit);
            return 0;
        }
        break;
    default: break;
    }
    return CCalendarMonthCtrl::WindowProc(message, wParam, lParam);
}
