/*
 * Runs a modal pop-up list of years, months or days and returns the date on which a mouse button
 * is released. PickDate stores the request, StartOf works out the top row and the limits, and
 * DoModal then blocks until a release or Escape ends the dialog. Painting, picking and scrolling
 * share firstRow: a row's date is firstRow advanced by the row number, and the timer scrolls by
 * moving firstRow. On a pick firstRow is overwritten with the result. The mouse is captured when
 * the menu opens, so moves and releases outside it arrive here too.
 */
#include "Products/Lumio/browse/calendar/CalendarMenu.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"

#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstring>

namespace calendar_menu
{
constexpr LONG kAsianFontHeight = 12;
constexpr WCHAR kJapaneseFace[] = u"MS Gothic";

// wDayOfWeek stays 0, since GetDateFormatW works out the weekday from the date. If the call fails
// the text is empty and the row is drawn blank.
std::u16string FormatDate(DWORD flags, int year, int month, int day)
{
    SYSTEMTIME when{};
    when.wYear = WORD(year);
    when.wMonth = WORD(month);
    when.wDay = WORD(day);
    when.wHour = 12;
    WCHAR text[128] = {};
    return GetDateFormatW(LOCALE_USER_DEFAULT, flags, &when, nullptr, text, 128) > 0 ? std::u16string(text)
                                                                                      : std::u16string();
}

SIZE Extent(HDC dc, const std::u16string& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size;
}

bool Before(const CalendarTime& a, const CalendarTime& b) { return CalendarBefore(a, b); }
} // namespace calendar_menu

using namespace calendar_menu;

CCalendarMenu::CCalendarMenu(CWnd* owner) : CDialog(kTemplate, owner) { MakeFont(); }

CCalendarMenu::~CCalendarMenu() { font.DeleteObject(); }

void CCalendarMenu::MakeFont()
{
    LOGFONTW description{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfWeight = FW_NORMAL;
    description.lfQuality = PROOF_QUALITY;
    description.lfCharSet = DEFAULT_CHARSET;
    const std::u16string language = CalendarLocaleText(LOCALE_IDEFAULTLANGUAGE);
    if (!IsEnglishStyleCalendar(CalendarLocaleText(LOCALE_ICALENDARTYPE)))
    {
        if (language == u"0411")
        {
            description.lfHeight = kAsianFontHeight;
            description.lfCharSet = kCalendarShiftJisCharset;
            std::memcpy(description.lfFaceName, kJapaneseFace, sizeof kJapaneseFace);
        }
        else if (language == u"0404" || language == u"0c04" || language == u"1004" || language == u"1404")
        {
            description.lfHeight = kAsianFontHeight;
            description.lfCharSet = kCalendarChineseBig5Charset;
        }
        else if (language == u"0804")
        {
            description.lfHeight = kAsianFontHeight;
            description.lfCharSet = kCalendarGb2312Charset;
        }
    }
    font.CreateFontIndirect(&description);
}

// ---- the rows ---------------------------------------------------------------------------------

CCalendarMenu::Start CCalendarMenu::StartOf(const CalendarTime& current, int mode, const CalendarTime& lowest,
                                            const CalendarTime& highest)
{
    Start start;
    CalendarTime date = current;
    // Both tests use the unchanged current. A date out of range is first moved to the limit it
    // passed, so the list opens next to dates that can be picked.
    const bool early = Before(current, lowest), late = Before(highest, current);
    switch (mode)
    {
    case kYears:
        date.year = early ? lowest.year : late ? highest.year : current.year;
        date.year -= kMiddleRow;
        // Limits are widened to whole units, because a year row keeps the month, day and time of
        // current. With lowest at 10 June 2015 the lower limit is 1 January 2015, so a 2015 row
        // dated 3 March still counts.
        start.lower = CalendarTime(lowest.year, 1, 1, 0, 0, 0);
        start.upper = CalendarTime(highest.year, 12, 31, 23, 59, 59);
        break;
    case kMonths: {
        if (early || late)
        {
            date.year = (early ? lowest : highest).year;
            date.month = (early ? lowest : highest).month;
        }
        // Counting months from zero lets the subtraction cross a year end. If kMiddleRow were 3,
        // January 2024 gives 2024 * 12 + 0 - 3 = 24285, which is year 2023 and remainder 9, so
        // October 2023.
        const int months = date.year * 12 + (date.month - 1) - kMiddleRow;
        date.year = months / 12;
        date.month = months % 12 + 1;
        // 31 May moved back to February has no day 31; the cut to the month's last day keeps
        // firstRow a real date for the day arithmetic in Advance.
        date.day = std::min(date.day, DaysInMonth(date.year, date.month));
        start.lower = CalendarTime(lowest.year, lowest.month, 1, 0, 0, 0);
        start.upper = CalendarTime(highest.year, highest.month, DaysInMonth(highest.year, highest.month), 23, 59, 59);
        break;
    }
    default: {
        if (early || late)
        {
            const CalendarTime& limit = early ? lowest : highest;
            date.year = limit.year;
            date.month = limit.month;
            date.day = limit.day;
        }
        date = CalendarPlusDays(date, -kMiddleRow);
        start.lower = CalendarTime(lowest.year, lowest.month, lowest.day, 0, 0, 0);
        start.upper = CalendarTime(highest.year, highest.month, highest.day, 23, 59, 59);
        break;
    }
    }
    start.firstRow = date;
    return start;
}

// In month mode the date moves by days, yet a day up to 28 keeps its number: 15 January plus
// January's 31 days is 15 February. Going back subtracts the length of the month before, so 15
// March minus February's length is 15 February.
CalendarTime CCalendarMenu::Advance(const CalendarTime& first, int mode, int units)
{
    CalendarTime date = first;
    switch (mode)
    {
    case kYears: date.year += units; return date;
    case kMonths:
        // A month on is the length of the month the date is in, in days.
        for (; units > 0; --units)
            date = CalendarPlusDays(date, DaysInMonth(date.year, date.month));
        for (; units < 0; ++units)
        {
            const int previous = date.month == 1 ? 12 : date.month - 1;
            date = CalendarPlusDays(date, -DaysInMonth(date.month == 1 ? date.year - 1 : date.year, previous));
        }
        return date;
    default: return CalendarPlusDays(date, units);
    }
}

// Scrolling up in month mode goes to the first of the previous month instead of stepping by days,
// so 15 March becomes 1 February, and January becomes December of the year before.
CalendarTime CCalendarMenu::Back(const CalendarTime& first, int mode)
{
    if (mode != kMonths)
        return Advance(first, mode, -1);
    CalendarTime date = first;
    date.day = 1;
    if (--date.month < 1)
        date.month = 12, --date.year;
    return date;
}

// Each pixel beyond the edge takes a millisecond off the timer period until kFastestScrollMs is
// reached, so the list runs faster the further out the cursor is.
UINT CCalendarMenu::ScrollPeriod(int distance) { return UINT(std::max(kScrollMs - distance, kFastestScrollMs)); }

std::u16string CCalendarMenu::RowText(const CalendarTime& date, int mode)
{
    switch (mode)
    {
    case kYears: return win32::Format(u"%d", date.year);
    case kMonths: return FormatDate(DATE_YEARMONTH, date.year, date.month, 1);
    default: return FormatDate(DATE_LONGDATE, date.year, date.month, date.day);
    }
}

bool CCalendarMenu::WithinLimits(const CalendarTime& date) const
{
    return !Before(date, lowerLimit) && !Before(upperLimit, date);
}

int CCalendarMenu::RowAt(int clientY) const
{
    // The negative test has to come before the division, which rounds towards zero: -3 / 20 would
    // give row 0.
    if (rowHeight <= 0 || clientY < 0)
        return -1;
    const int row = clientY / rowHeight;
    return row < kRows ? row : -1;
}

CalendarTime CCalendarMenu::PickDate(int px, int py, const CalendarTime& current, int pickMode, int buttons,
                                     const CalendarTime& lowest, const CalendarTime& highest)
{
    const Start start = StartOf(current, pickMode, lowest, highest);
    firstRow = start.firstRow;
    lowerLimit = start.lower;
    upperLimit = start.upper;
    buttonMask = buttons;
    x = px;
    y = py;
    mode = pickMode;
    return DoModal() == kPicked ? firstRow : current;
}

// ---- the window -------------------------------------------------------------------------------

void CCalendarMenu::Measure()
{
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.GetSafeHandle());
    SIZE widest{};
    const auto take = [&](const std::u16string& text) {
        const SIZE size = Extent(dc, text);
        widest.cx = std::max(widest.cx, size.cx);
        widest.cy = std::max(widest.cy, size.cy);
    };
    switch (mode)
    {
    case kYears:
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            take(std::u16string(1, digit));
        // Four times the widest digit fits any four-digit year: with a 7 pixel digit the rows are
        // 28 pixels plus kMargin.
        width = 4 * widest.cx + kMargin;
        break;
    case kMonths:
        for (int month = 1; month <= 12; ++month)
            take(FormatDate(DATE_YEARMONTH, 2000, month, 1));
        width = widest.cx + kMargin;
        break;
    default:
        for (int month = 1; month <= 12; ++month)
            take(FormatDate(DATE_LONGDATE, 2000, month, 25));
        width = widest.cx + kMargin;
        break;
    }
    rowHeight = std::max<int>(widest.cy, 1);
    SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
}

BOOL CCalendarMenu::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Measure reads mode, set by PickDate, and must run before the window is placed, since the
    // size it finds is used to centre the menu on x and y: width 100 at x 500 gives a left edge of
    // 450.
    Measure();
    ::SetWindowPos(m_hWnd, nullptr, x - width / 2, y - (kRows * rowHeight) / 2, width, kRows * rowHeight,
                   SWP_NOZORDER);
    ::SetCapture(m_hWnd);
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The keys come here: Escape is the dialog's cancel.
    ::SetFocus(m_hWnd);
    // FALSE tells the dialog manager that the focus has been set here, so it does not move it to a
    // control.
    return FALSE;
}

void CCalendarMenu::Paint()
{
    PAINTSTRUCT ps{};
    HDC target = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font.GetSafeHandle());
    SetBkMode(dc, TRANSPARENT);
    // The cursor is asked for directly because scrolling repaints without a mouse message. RowAt
    // checks y alone, so x is tested here.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    const bool inside = cursor.x >= 0 && cursor.x < client.right && cursor.y >= 0 && cursor.y < client.bottom;
    const int hover = inside ? RowAt(cursor.y) : -1;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0)), white = CreateSolidBrush(RGB(255, 255, 255));
    for (int row = 0; row < kRows; ++row)
    {
        RECT r{0, row * rowHeight, width, (row + 1) * rowHeight};
        FillRect(dc, &r, row == hover ? black : white);
        SetTextColor(dc, row == hover ? RGB(255, 255, 255) : RGB(0, 0, 0));
        const CalendarTime date = Advance(firstRow, mode, row);
        if (!WithinLimits(date))
            continue;
        const std::u16string text = RowText(date, mode);
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    FrameRect(dc, &client, black);
    DeleteObject(black);
    DeleteObject(white);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ::EndPaint(m_hWnd, &ps);
}

void CCalendarMenu::OnMouseMove(POINT client)
{
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    // Leaving sideways does not scroll; the top and bottom edges decide. timerRunning keeps
    // further moves outside from restarting the timer, which would put off its next tick.
    const bool outside = client.y < r.top || client.y >= r.bottom;
    if (outside && !timerRunning)
    {
        ::SetTimer(m_hWnd, kScrollTimer, kScrollMs, nullptr);
        timerRunning = 1;
    }
    else if (!outside && timerRunning)
    {
        ::KillTimer(m_hWnd, kScrollTimer);
        timerRunning = 0;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CCalendarMenu::OnRelease(POINT client, int button)
{
    if (!(buttonMask & button))
        return false;
    ::ReleaseCapture();
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    if (!::PtInRect(&r, client))
    {
        EndDialog(kNotPicked);
        return true;
    }
    if (timerRunning)
    {
        ::KillTimer(m_hWnd, kScrollTimer);
        timerRunning = 0;
    }
    // With 20 pixel rows a release at y 65 gives 65 / 20 = 3, so firstRow moves on three units and
    // becomes the result. A blank row outside the limits ends as not picked.
    firstRow = Advance(firstRow, mode, (client.y - r.top) / std::max(rowHeight, 1));
    EndDialog(WithinLimits(firstRow) ? kPicked : kNotPicked);
    return true;
}

// Moves the list by one unit per tick and sets the same timer id again, which replaces the period
// with one for the cursor's present distance. Stopping the timer is left to OnMouseMove and
// OnRelease.
void CCalendarMenu::OnScrollTimer()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    if (cursor.y < window.top)
    {
        if (Before(lowerLimit, firstRow))
        {
            firstRow = Back(firstRow, mode);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        ::SetTimer(m_hWnd, kScrollTimer, ScrollPeriod(window.top - cursor.y), nullptr);
    }
    else if (cursor.y >= window.bottom)
    {
        // Advance by kRows is the first row below the visible ones, so the list moves down while
        // that row still lies before the upper limit.
        if (Before(Advance(firstRow, mode, kRows), upperLimit))
        {
            firstRow = Advance(firstRow, mode, 1);
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        ::SetTimer(m_hWnd, kScrollTimer, ScrollPeriod(cursor.y - window.bottom), nullptr);
    }
}

LRESULT CCalendarMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep captured coordinates signed: a low word of 0xFFF6 is -10, left of
    // the window, not 65526.
    const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (message)
    {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(at); return 0;
    case WM_LBUTTONUP:
        if (OnRelease(at, kLeftButton))
            return 0;
        break;
    case WM_RBUTTONUP:
        if (OnRelease(at, kRightButton))
            return 0;
        break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
        {
            ::ReleaseCapture();
            OnCancel();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kScrollTimer)
        {
            OnScrollTimer();
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
