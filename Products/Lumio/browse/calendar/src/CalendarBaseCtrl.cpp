/*
 * Base window of the calendar's views, which shows a grid of units (years, months or days), each
 * divided into finer picks (months, days or hours). The cache's notices enter through Update, are
 * copied and posted to the window, and WindowProc then sets the catalog range or fills the counts
 * that painting and hovering read. Layout turns the pane's size and that range into rows and
 * columns, clamps the first shown unit and asks for counts again. Presses, drags and keys edit the
 * selection held by the host view, and a timer hands it to the browser. Nothing can be laid out
 * until a catalog range has arrived.
 */
#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Records.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/DIB.h"
#include "Common/items/DataCache.h"
#include "Common/items/DirRefTable.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/WheelRedirection.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarMenu.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include <algorithm>

namespace calendar_base_ctrl
{
// The options notice's bits: the calendar's options, a repaint.
constexpr DWORD kOptionsChangedCalendar = 0x2;
constexpr DWORD kOptionsChangedRepaint = 0x40;
constexpr int kMinimumWidth = 20;
constexpr int kMinimumHeight = 20;
// The text of a catalog without dated pictures.
constexpr UINT kTextEmpty = 1162;

CalendarTime Later(const CalendarTime& a, const CalendarTime& b) { return CalendarBefore(a, b) ? b : a; }
CalendarTime Earlier(const CalendarTime& a, const CalendarTime& b) { return CalendarBefore(a, b) ? a : b; }
// The hover pop-up's pictures: the frame's thumbnails where it has them.
class CalendarTipPictures : public IInfoTipPictures
{
public:
    explicit CalendarTipPictures(IBrowser* browser) : browser(browser) {}
    // Gives nullptr when there is no browser, data cache or entry, or when the memory source
    // yields no thumbnail, so a pop-up has to cope with missing pictures.
    HBITMAP GetPicture(const DirEntryRefCountPtr& entry, SIZE cell) override
    {
        CDataCache* pictures = browser ? browser->GetDataCache() : nullptr;
        CDIBPtr picture;
        if (!pictures || !entry ||
            !pictures->GetThumbnail(entry, cell, picture, CACHE_SOURCE_MEMORY, /*allowFolders=*/FALSE,
                                    /*resolve=*/TRUE) ||
            picture.IsNull())
            return nullptr;
        return picture->CreateHBITMAP();
    }

private:
    IBrowser* browser;
};

std::u16string DatePictureText(const CalendarTime& t, const char16_t* picture)
{
    // The day of the week stays 0 because GetDateFormatW ignores it and works it out from the
    // date. A date it cannot write, such as one before 1601, gives an empty string.
    const SYSTEMTIME when{WORD(t.year), WORD(t.month), 0, WORD(t.day), WORD(t.hour), WORD(t.minute), 0, 0};
    WCHAR text[128] = {};
    return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &when, picture, text, 128) > 0 ? std::u16string(text)
                                                                                  : std::u16string();
}
std::u16string TimePictureText(const CalendarTime& t, const char16_t* picture)
{
    const SYSTEMTIME when{WORD(t.year), WORD(t.month), 0, WORD(t.day), WORD(t.hour), WORD(t.minute), 0, 0};
    WCHAR text[64] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, picture, text, 64) > 0 ? std::u16string(text)
                                                                                 : std::u16string();
}
} // namespace calendar_base_ctrl

using namespace calendar_base_ctrl;

// The counts of one notice on their way from Update to OnCountsArrived. It is made on the heap,
// posted as the message's lParam and deleted by WindowProc after use, or by Update when the post
// fails.
struct CCalendarBaseCtrl::CountsArrived
{
    int kind = 0;
    CalendarTime start, end;
    std::vector<std::pair<CalendarTime, std::vector<INT64>>> units;
};

CCalendarBaseCtrl::CCalendarBaseCtrl(CCalendarView& host, CCalendarCache& cache, int kind)
    : host(host), cache(cache), viewKind(kind)
{
    BuildNameTables();
}

CCalendarBaseCtrl::~CCalendarBaseCtrl() = default;

const CCalendarFontSet& CCalendarBaseCtrl::Fonts() const { return host.GetFonts(); }

// The window starts hidden and empty, and gets its size from a later WM_SIZE. The cell size is
// measured once the window exists, since it needs the window's device context. Attaching to the
// cache comes last, so that the window and its controls are there when notices start.
BOOL CCalendarBaseCtrl::Create(CWnd* parent, UINT id)
{
    if (!CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW)), u"Calendar",
                      WS_CHILD | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, parent, id))
        return FALSE;
    ComputeCellSize();
    scrollBar = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kScrollBarId)), nullptr, nullptr);
    // "P" and "N" below the scroll bar.
    previousButton = CreateWindowExW(0, u"Button", u"P", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonPrevious)), nullptr, nullptr);
    nextButton = CreateWindowExW(0, u"Button", u"N", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonNext)), nullptr, nullptr);
    for (HWND button : {previousButton, nextButton})
        if (button)
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    // The cell tooltip names the part under the pointer.
    cellTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                              0, m_hWnd, nullptr, nullptr, nullptr);
    if (cellTip)
    {
        ::SetWindowPos(cellTip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // One tool, known by this window and id 0, covers the cells, and OnSize has to name the
        // same pair to resize it. TTF_SUBCLASS lets the tooltip see the window's mouse messages.
        // The text callback makes it ask by TTN_NEEDTEXTW, which OnTipText answers for the part
        // under the pointer.
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        tool.uId = 0;
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(cellTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The wheel over the view turns it, wherever the focus is.
    RegisterWheelWindow(m_hWnd);
    cache.Attach(this);
    return TRUE;
}

// Cells scale with the height of the system's GUI font, taken as at least 8. A height of 13 gives
// cells 13 * 7 + 37 = 128 wide and 13 * 8 + 17 = 121 high. The old font is selected back before
// the device context is released.
void CCalendarBaseCtrl::ComputeCellSize()
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int text = std::max<int>(metrics.tmHeight, 8);
    cellHeight = text * 8 + 17;
    cellWidth = text * 7 + 37;
}

void CCalendarBaseCtrl::LoadColors()
{
    // The values go into the fields by position, so their order must follow the order in which the
    // colour structure declares its fields.
    colours = {GetSchemeColor<41>(), GetSchemeColor<44>(), GetSchemeColor<45>(), GetSchemeColor<42>(),
               GetSchemeColor<22>(), GetSchemeColor<43>(), GetSchemeColor<42>(), GetSchemeColor<38>(),
               GetSchemeColor<44>(), GetSchemeColor<46>(), GetSchemeColor<38>(), GetSchemeColor<39>(),
               GetSchemeColor<38>(), GetSchemeColor<38>(), GetSchemeColor<39>(), GetSchemeColor<40>()};
}

// ---- units -----------------------------------------------------------------------------------

CalendarTime CCalendarBaseCtrl::UnitStart(const CalendarTime& d) const
{
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(d.year, 1, 1, 0, 0, 0);
    case kMonthView: return CalendarTime(d.year, d.month, 1, 0, 0, 0);
    default: return CalendarTime(d.year, d.month, d.day, 0, 0, 0);
    }
}

// The last second of the unit, because ranges are inclusive: any time in February 2009 gives 28
// February 2009 23:59:59 where the units are months.
CalendarTime CCalendarBaseCtrl::UnitEnd(const CalendarTime& d) const
{
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(d.year, 12, 31, 23, 59, 59);
    case kMonthView: return CalendarTime(d.year, d.month, DaysInMonth(d.year, d.month), 23, 59, 59);
    default: return CalendarTime(d.year, d.month, d.day, 23, 59, 59);
    }
}

// Counts both ends, so a date with itself gives 1 and November 2008 to February 2009 gives 12 * 1
// + 2 - 11 + 1 = 4 months. Callers that want a distance or a scroll position subtract 1.
int CCalendarBaseCtrl::UnitsBetween(const CalendarTime& a, const CalendarTime& b) const
{
    switch (UnitKind())
    {
    case kYearView: return b.year - a.year + 1;
    case kMonthView: return 12 * (b.year - a.year) + b.month - a.month + 1;
    default: return int(JulianDay(b) - JulianDay(a)) + 1;
    }
}

CalendarTime CCalendarBaseCtrl::StepUnits(const CalendarTime& date, int count) const
{
    const CalendarTime start = UnitStart(date);
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(start.year + count, 1, 1, 0, 0, 0);
    case kMonthView: {
        // Months are numbered from zero across years so that a step carries over the year's end:
        // January 2009 is 24108, one back is 24107, and that splits into year 2008 and remainder
        // 11, December.
        const int months = start.year * 12 + (start.month - 1) + count;
        return CalendarTime(months / 12, months % 12 + 1, 1, 0, 0, 0);
    }
    default: {
        CalendarTime out;
        // The date comes back from the day number at 12:00:00. The hour is set to 0 so that the
        // result is again a unit's start and compares equal to what UnitStart gives.
        DateFromJulianDay(JulianDay(start) + count, out);
        out.hour = 0;
        return out;
    }
    }
}

// Packs year, month, day and hour into decimal digits, so 1 March 2009 at 9 becomes 2009030109.
// Minutes and seconds are dropped. Looking up and storing counts must both use the start of a
// pick, as PickStart returns it, or the keys do not meet.
long long CCalendarBaseCtrl::KeyOf(const CalendarTime& t)
{
    return ((static_cast<long long>(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour;
}

// The number of items in one pick, such as a day in a month. A pick without a record counts as 0,
// which is also the answer while requested counts are still on their way.
int CCalendarBaseCtrl::GetCount(const CalendarTime& unit) const
{
    const auto found = counts.find(KeyOf(unit));
    return found == counts.end() ? 0 : static_cast<int>(found->second.size());
}

// Picks at most `maximum` assets spread over the list instead of its first ones. With 10 assets
// and a maximum of 4 the step is 10 / 4 = 2, giving indexes 0, 2, 4 and 6. A maximum of zero or
// less gives an empty list, and the division is then not reached.
std::vector<INT64> CCalendarBaseCtrl::SampleCountedAssets(const CalendarTime& unit, int maximum) const
{
    const std::vector<INT64> all = GetCountedAssets(unit);
    const size_t total = all.size(), most = size_t(std::max(maximum, 0));
    std::vector<INT64> out;
    for (size_t i = 0; i < std::min(total, most); ++i)
        out.push_back(all[total > most ? total / most * i : i]);
    return out;
}

std::vector<INT64> CCalendarBaseCtrl::GetCountedAssets(const CalendarTime& unit) const
{
    const auto found = counts.find(KeyOf(unit));
    return found == counts.end() ? std::vector<INT64>() : found->second;
}

// ---- the date picker ----------------------------------------------------------------------

int CCalendarBaseCtrl::PickerMode() const
{
    switch (UnitKind())
    {
    case kYearView: return CCalendarMenu::kYears;
    case kMonthView: return CCalendarMenu::kMonths;
    default: return CCalendarMenu::kDays;
    }
}

// Opens the picker at the point, given in client coordinates, and limits it to the catalog's first
// and last dates. It only returns the date; MoveShownToPick does the moving.
CalendarTime CCalendarBaseCtrl::PickOnTitle(int x, int y, const CalendarTime& current)
{
    POINT screen{x, y};
    ::ClientToScreen(m_hWnd, &screen);
    // The frame the view lies in is disabled while the picker runs and
    // active again after it.
    CCalendarMenu picker(CWnd::FromHandle(::GetAncestor(m_hWnd, GA_ROOT)));
    const CalendarTime chosen = picker.PickDate(screen.x, screen.y, current, PickerMode(),
                                                CCalendarMenu::kRightButton, firstCatalog, lastCatalog);
    NoteFrameJournalFile(u"calendar picked " + win32::Utf8ToUtf16(std::to_string(PickerMode()) + " ") +
                         std::u16string(chosen.ToDigits()));
    return chosen;
}

void CCalendarBaseCtrl::OnRightPress(int x, int y)
{
    ::SetFocus(m_hWnd);
    int kind = kHitNothing;
    const CalendarTime hit = HitTest(x, y, kind, nullptr);
    // Only a title opens the picker, and only when the catalog has dates, since the picker is
    // given the catalog's range as its limits.
    if (kind != kHitTitle || !HasCatalogRange())
        return;
    MoveShownToPick(hit, PickOnTitle(x, y, hit));
}

// Shifts the grid by the distance between the clicked and the chosen unit, so the chosen one lands
// in the clicked cell. Choosing January 2009 on the title of March 2009 moves the shown months two
// back, or fewer if the catalog starts earlier than that allows. The same unit chosen again
// changes nothing.
void CCalendarBaseCtrl::MoveShownToPick(const CalendarTime& hit, const CalendarTime& chosen)
{
    CalendarTime at = UnitStart(hit);
    const CalendarTime target = UnitStart(chosen);
    if (!CalendarBefore(at, target) && !CalendarBefore(target, at))
        return;
    // The shown units move with the clicked one, a unit at a time, as far
    // as the catalog's dates go.
    while (CalendarBefore(target, at) && CalendarBefore(UnitStart(firstCatalog), firstShown))
    {
        at = StepUnits(at, -1);
        firstShown = StepUnits(firstShown, -1);
    }
    // Going forward ends when the unit that would follow the last cell starts after the catalog's
    // last date, so no unit beyond it is brought into view by this move.
    while (CalendarBefore(at, target) && !CalendarBefore(lastCatalog, StepUnits(firstShown, rows * columns)))
    {
        at = StepUnits(at, 1);
        firstShown = StepUnits(firstShown, 1);
    }
    shownRangeSet = true;
    Invalidate(FALSE);
    SyncScrollPos();
    RequestCounts();
    NoteLayout();
}

// ---- geometry --------------------------------------------------------------------------------

void CCalendarBaseCtrl::GetDrawArea(RECT& out) const
{
    ::GetClientRect(m_hWnd, &out);
    // Leaves out the strip of the scroll bar and the two buttons, with the same width OnSize gives
    // them. The area is kept at least one cell large, even in a smaller pane, so a cell can still
    // be drawn and is merely cut off.
    out.right -= GetSystemMetrics(SM_CXVSCROLL) + 3;
    out.right = std::max(out.right, out.left + cellWidth);
    out.bottom = std::max(out.bottom, out.top + cellHeight);
}

// The rectangle is relative to the draw area, with the grid centred in it. For a width of 400 and
// three columns of 128 the margin is (400 - 384) / 2 = 8, so column 0 spans 9 to 135 and column 1
// spans 137 to 263. CellAt, OnPaint and the drawing rely on the same geometry.
void CCalendarBaseCtrl::GetCellRect(int column, int row, RECT& out) const
{
    RECT area{};
    GetDrawArea(area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    out.left = column * cellWidth + (width - cellWidth * columns) / 2;
    out.top = row * cellHeight + (height - rows * cellHeight) / 2;
    out.right = out.left + cellWidth - 1;
    out.bottom = out.top + cellHeight;
    out.left += 1;
}

void CCalendarBaseCtrl::RecalcLayout(int width, int height)
{
    if (!HasCatalogRange())
    {
        // Zero rows and columns mean that there are no dated items; OnPaint then draws the empty
        // message and the hit test finds no cell.
        rows = columns = 0;
        UpdateScrollBar();
        return;
    }
    const int units = std::max(1, UnitsBetween(firstCatalog, lastCatalog));
    if (viewKind == kExpandedMonthView)
        columns = rows = 1; // one month fills the pane
    else
    {
        // No more cells are made than the catalog has units, and at least one. For 30 units and
        // room for four columns, (30 + 4 - 1) / 4 = 8 rows would hold them, and the height may
        // allow fewer.
        columns = std::max(1, std::min(width / std::max(cellWidth, 1), units));
        rows = std::max(1, std::min((units + columns - 1) / columns, height / std::max(cellHeight, 1)));
    }
    // The clamp uses the new rows and columns, and the counts are asked for the range it leaves,
    // so these steps must stay in this order.
    ClampShownRange();
    Invalidate(FALSE);
    RequestCounts();
    UpdateScrollBar();
    NoteLayout();
}

void CCalendarBaseCtrl::NoteLayout()
{
    // RecalcLayout reaches this before OnSize has placed the first range. Without the check, the
    // options would be given a first shown date that no one has chosen or seen.
    if (shownRangeSet)
        host.KeepShownDates();
    NoteFrameJournalFile(u"calendar layout " + win32::Utf8ToUtf16(std::to_string(viewKind) + " " + std::to_string(rows) +
                                                                  " " + std::to_string(columns) + " " +
                                                                  std::to_string(cellWidth) + " " +
                                                                  std::to_string(cellHeight) + " ") +
                         std::u16string(firstShown.ToDigits()));
}

void CCalendarBaseCtrl::OnSize(int cx, int cy)
{
    // The strip is one scroll bar width plus 3 pixels. The two square buttons take its lowest 2 *
    // s pixels and the scroll bar gets what is left above them, never less than zero.
    const int s = GetSystemMetrics(SM_CXVSCROLL) + 3;
    if (scrollBar)
        ::MoveWindow(scrollBar, cx - s, 0, s, std::max(0, cy - 2 * s), TRUE);
    if (previousButton)
        ::MoveWindow(previousButton, cx - s, cy - 2 * s, s, s, TRUE);
    if (nextButton)
        ::MoveWindow(nextButton, cx - s, cy - s, s, s, TRUE);
    if (cellTip)
    {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = 0;
        tool.rect = RECT{0, 0, std::max(0, cx - s), cy};
        SendMessageW(cellTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    RecalcLayout(std::max(cx, kMinimumWidth) - s, std::max(cy, kMinimumHeight));
    // The first time a range is known and nothing has been shown yet, the view opens on the newest
    // units, with the last date in the last cell. Later size changes keep the shown place.
    if (!shownRangeSet && HasCatalogRange())
        GoToDate(lastCatalog, /*atEnd=*/true);
}

// The scroll bar counts units, and its page is the number of cells. With 30 units and 12 cells the
// range is 0 to 29 and the page 12, so the thumb stops at 18, the same maximum that OnScroll works
// out.
void CCalendarBaseCtrl::UpdateScrollBar()
{
    scrollTotal = HasCatalogRange() ? UnitsBetween(firstCatalog, lastCatalog) : 0;
    if (!scrollBar)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = std::max(0, scrollTotal - 1);
    info.nPage = UINT(std::min(std::max(scrollTotal, 1), std::max(columns * rows, 1)));
    SetScrollInfo(scrollBar, SB_CTL, &info, TRUE);
    SyncScrollPos();
    // Enabled only while there is more than the cells show.
    ::EnableWindow(scrollBar, scrollTotal > int(info.nPage));
}

void CCalendarBaseCtrl::SyncScrollPos()
{
    // UnitsBetween counts both ends, so the position is one less: the catalog's first unit is at
    // 0. A first shown unit before the catalog also gives 0.
    if (scrollBar && HasCatalogRange())
        SetScrollPos(scrollBar, SB_CTL, std::max(0, UnitsBetween(firstCatalog, firstShown) - 1), TRUE);
}

// ---- the shown range -------------------------------------------------------------------------

void CCalendarBaseCtrl::ShowUnitAt(const CalendarTime& date)
{
    firstShown = UnitStart(date);
    shownRangeSet = true;
    Invalidate(FALSE);
    RequestCounts();
    NoteLayout();
}

void CCalendarBaseCtrl::ScrollTo(int position)
{
    if (!HasCatalogRange())
        return;
    ShowUnitAt(StepUnits(firstCatalog, position));
}

// Steps the grid back while its last cell lies after the catalog's end and its first cell after
// the catalog's start. With months to June 2009 and 12 cells, a first cell of January 2009 moves
// back six months to July 2008. A shorter catalog leaves empty cells at the end, and the grid
// never starts before the catalog's first unit.
void CCalendarBaseCtrl::ClampShownRange()
{
    if (!HasCatalogRange() || rows * columns == 0)
        return;
    CalendarTime last = StepUnits(firstShown, rows * columns - 1);
    while (CalendarBefore(UnitEnd(lastCatalog), last) && CalendarBefore(UnitStart(firstCatalog), firstShown))
    {
        last = StepUnits(last, -1);
        firstShown = StepUnits(firstShown, -1);
    }
    if (CalendarBefore(firstShown, UnitStart(firstCatalog)))
        firstShown = UnitStart(firstCatalog);
}

// A day of 0 marks a date that is not set and is ignored. With atEnd the date's unit goes into the
// last cell, otherwise into the first, and the clamp may then move the grid to keep it within the
// catalog.
void CCalendarBaseCtrl::GoToDate(const CalendarTime& date, bool atEnd)
{
    if (date.day == 0)
        return;
    firstShown = atEnd && rows * columns > 0 ? StepUnits(date, -(rows * columns - 1)) : UnitStart(date);
    shownRangeSet = true;
    ClampShownRange();
    if (IsWindowVisible())
        Invalidate(FALSE);
    SyncScrollPos();
    RequestCounts();
    NoteLayout();
}

void CCalendarBaseCtrl::AskCounts(const CalendarTime& start, const CalendarTime& end)
{
    // The old counts go at once, so cells show no items until the answer is posted back. The end
    // of the request is cut to the catalog's last date, as nothing later can have counts.
    counts.clear();
    const CalendarTime to = HasCatalogRange() && CalendarBefore(lastCatalog, end) ? lastCatalog : end;
    cache.RequestDateCounts(start, to, UnitKind());
}

// ---- the cache's notices -----------------------------------------------------------------------

int CCalendarBaseCtrl::Update(Observable*, UpdateType* what)
{
    if (!what || !m_hWnd)
        return 0;
    // The browser's notices, on the user-interface thread.
    switch (what->kind)
    {
    case kUpdateOptions: {
        const DWORD flags = static_cast<OptionsUpdatedUT*>(what)->changeFlags;
        // The calendar's options are applied through a posted message instead of inside the
        // notice, while a repaint needs no more than invalidating the window.
        if (flags & kOptionsChangedCalendar)
            ::PostMessageW(m_hWnd, kMessageOptionsChanged, 0, 0);
        if (flags & kOptionsChangedRepaint)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 1;
    }
    case kUpdateFiltersChanged: ::PostMessageW(m_hWnd, kMessageCountsStale, 0, 0); return 1;
    case kUpdateHistoryInvoked:
        // Back or Forward to a step of the view filter: its dates are chosen.
        if (const CHistoryItem* item = static_cast<HistoryInvokedUT*>(what)->item)
        {
            host.ChooseDateRanges(item->mode & CViewFilter::kModeCalendar ? item->dateRanges
                                                                          : std::vector<CCalendarDateRange>());
            Invalidate(FALSE);
        }
        return 1;
    default: break;
    }
    if (what->kind == kCalendarCatalogRange)
    {
        auto* notice = static_cast<CalendarDateRangeUT*>(what);
        // The range is copied because the post returns before the message is handled. WindowProc
        // owns and deletes the copy once it is posted; if posting fails it is deleted here.
        auto* range = new CalendarRange(notice->start, notice->end);
        if (!::PostMessageW(m_hWnd, kMessageRangeArrived, 0, reinterpret_cast<LPARAM>(range)))
            delete range;
        return 1;
    }
    // Each unit kind has its own notice number, so a view passes over counts that were made for
    // another kind.
    if (what->kind != kCalendarMonthCounts + UnitKind())
        return 0;
    auto* notice = static_cast<CalendarDateCountSetUT*>(what);
    auto* copy = new CountsArrived;
    copy->kind = notice->kind;
    copy->start = notice->start;
    copy->end = notice->end;
    for (int i = 0; i < notice->count; ++i)
    {
        CalendarTime unit;
        CalendarTimeFromFileTime(notice->records[i].Day, unit);
        copy->units.emplace_back(unit, notice->records[i].AssetIDs.Ids());
    }
    if (!::PostMessageW(m_hWnd, kMessageCountsArrived, WPARAM(copy->kind), reinterpret_cast<LPARAM>(copy)))
        delete copy;
    return 1;
}

// Runs in the window procedure, so the counts are only changed on the window's own thread. Records
// are merged into the map by key: one with the same key replaces the earlier, and other entries
// stay until AskCounts empties the map.
void CCalendarBaseCtrl::OnCountsArrived(CountsArrived* arrived)
{
    for (const auto& [unit, ids] : arrived->units)
    {
        // The record's date is its first item's: keyed by the unit it falls in.
        CalendarTime key = unit;
        if (UnitKind() == kYearView)
            key = CalendarTime(unit.year, unit.month, 1, 0, 0, 0);
        else if (UnitKind() == kMonthView)
            key = CalendarTime(unit.year, unit.month, unit.day, 0, 0, 0);
        else
            key = CalendarTime(unit.year, unit.month, unit.day, unit.hour, 0, 0);
        counts[KeyOf(key)] = ids;
    }
    size_t total = 0;
    for (const auto& unit : arrived->units)
        total += unit.second.size();
    // Watchers of the program (its tests) read what arrived.
    NoteFrameJournalFile(u"calendar counts " + win32::Utf8ToUtf16(std::to_string(arrived->kind) + " " +
                                                                   std::to_string(arrived->units.size()) + " " +
                                                                   std::to_string(total)));
    Invalidate(FALSE);
}

void CCalendarBaseCtrl::OnRangeArrived(const CalendarRange& range)
{
    // Compared before the members are overwritten; afterwards the difference could no longer be
    // seen.
    const bool changed = !(CalendarRange(firstCatalog, lastCatalog) == range);
    firstCatalog = range.start;
    lastCatalog = range.end;
    if (UnitKind() == kMonthView)
        NoteFrameJournalFile(u"calendar range " + std::u16string(firstCatalog.ToDigits()) + u" " +
                             std::u16string(lastCatalog.ToDigits()));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A new range can change the number of cells and the scroll bar, so the layout is done again
    // for the present size. This also places the grid when nothing had been shown before.
    OnSize(client.right, client.bottom);
    if (changed && HasCatalogRange())
        RequestCounts();
    Invalidate(FALSE);
}

// ---- selection ---------------------------------------------------------------------------------

CalendarTime CCalendarBaseCtrl::HitTest(int, int, int& kind, RECT*)
{
    kind = kHitNothing;
    return firstShown;
}

// Turns x and y into draw-area coordinates in place, so after the call they match the cell's
// rectangle. On success, index and cell are set and kind stays kHitNothing, leaving the part of
// the cell to be decided by the caller. Outside the cells the result is false, with kind set to
// kHitStrip over the scroll bar's strip.
bool CCalendarBaseCtrl::CellAt(int& x, int& y, int& index, RECT& cell, int& kind) const
{
    kind = kHitNothing;
    RECT area{};
    GetDrawArea(area);
    x -= area.left;
    y -= area.top;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            GetCellRect(c, r, cell);
            // The cell is taken one pixel smaller on each side, and narrower still at the right,
            // so a point on the frame or in the gap between cells belongs to no cell.
            InflateRect(&cell, -1, -1);
            if (x >= cell.left && x < cell.right - kFrameRightInset && y >= cell.top && y < cell.bottom)
            {
                index = r * columns + c;
                return true;
            }
        }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (x + area.left >= client.right - GetSystemMetrics(SM_CXVSCROLL) - 3)
        kind = kHitStrip;
    return false;
}

// The inclusive end of a range whose later part starts at the given date. A title ends with its
// whole unit, any other part with its pick, and a half day at 11:59:59 or 23:59:59. In the month
// unit, a day pressed ends at 23:59:59 of that day.
CalendarTime CCalendarBaseCtrl::PressEnd(int kind, const CalendarTime& later) const
{
    if (kind == kHitMorning || kind == kHitAfternoon)
    {
        // The later half day's last second.
        return CalendarTime(later.year, later.month, later.day, later.hour < 12 ? 11 : 23, 59, 59);
    }
    if (kind == kHitTitle)
    {
        switch (UnitKind())
        {
        case kYearView: return CalendarTime(later.year, 12, 31, 23, 59, 59);
        case kMonthView: return CalendarTime(later.year, later.month, DaysInMonth(later.year, later.month), 23, 59, 59);
        default: return CalendarTime(later.year, later.month, later.day, 23, 59, 59);
        }
    }
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(later.year, later.month, DaysInMonth(later.year, later.month), 23, 59, 59);
    case kMonthView: return CalendarTime(later.year, later.month, later.day, 23, 59, 59);
    default: return CalendarTime(later.year, later.month, later.day, later.hour, 59, 59);
    }
}

// Tells how a part is to be drawn, including the outcome of a drag still going on. Start and end
// must lie in the same range, so a part that is only partly selected does not count. While
// dragging with Ctrl from a selected date, the covered parts show as unselected, because releasing
// would subtract them.
bool CCalendarBaseCtrl::ShowsSelected(const CalendarTime& start, const CalendarTime& end) const
{
    bool selected = false;
    for (const CalendarRange& r : host.GetSelection().Ranges())
        if (r.Contains(start) && r.Contains(end))
            selected = true;
    if (pressed && MakesRange(pressKind))
        for (const CalendarRange& dragged : DraggedRanges())
            if (dragged.Contains(start) && dragged.Contains(end))
                selected = adding || !(dragKeys & MK_CONTROL);
    return selected;
}

std::vector<CalendarRange> CCalendarBaseCtrl::DraggedRanges() const
{
    // The drag may go either way. From 10 March back to 7 March, in a month, it becomes 7 March to
    // 10 March 23:59:59: the earlier date starts the range and PressEnd extends the later one.
    return {CalendarRange(Earlier(anchorDate, dragDate), PressEnd(pressKind, Later(anchorDate, dragDate)))};
}

void CCalendarBaseCtrl::OnPress(int x, int y, UINT keys)
{
    ::SetFocus(m_hWnd);
    pressed = true;
    int kind = kHitNothing;
    const CalendarTime date = HitTest(x, y, kind, nullptr);
    if (MakesRange(kind))
    {
        CalendarRangeList& selection = host.GetSelection();
        // A plain press starts a new selection. The old one is kept as the previous selection, so
        // OnRelease can tell whether the press has changed anything.
        if (!(keys & MK_CONTROL))
        {
            host.GetPreviousSelection() = selection;
            selection.RemoveAll();
        }
        // Shift keeps the focus date, which becomes the anchor below, so the range runs from there
        // to the press. Without Shift the focus is set to day 0, meaning none, and the pressed
        // date is the anchor.
        if (!(keys & MK_SHIFT))
            focusDate = CalendarTime(0, 0, 0, 12, 0, 0);
        ::SetCapture(m_hWnd);
        pressKind = kind;
        // Decided after the selection may have been emptied: a plain press thus always adds, while
        // Ctrl on a selected date makes the whole drag remove. It holds until the release,
        // whatever the pointer passes over.
        adding = !selection.ContainsDate(date);
        anchorDate = focusDate.day != 0 ? focusDate : date;
        dragDate = date;
        focusDate = anchorDate;
        dragKeys = keys;
        Invalidate(FALSE);
        host.SetFocusDateAll(focusDate);
    }
    else if (kind == kHitStrip)
        pressKind = kHitStrip;
}

void CCalendarBaseCtrl::OnMove(int x, int y, UINT keys)
{
    if (!pressed || !MakesRange(pressKind))
        return;
    int kind = kHitNothing;
    const CalendarTime date = HitTest(x, y, kind, nullptr);
    // Only parts that DragsOver accepts for the pressed kind extend the drag; elsewhere the last
    // good date stays. Repainting is limited to moves that reach another date.
    if (DragsOver(pressKind, kind) && !date.Equals(dragDate.year, dragDate.month, dragDate.day, dragDate.hour, dragDate.minute,
                                          dragDate.second))
    {
        dragDate = date;
        Invalidate(FALSE);
    }
    dragKeys = keys;
}

void CCalendarBaseCtrl::OnRelease(int x, int y, UINT keys)
{
    // The second press of a double click arrives as WM_LBUTTONDBLCLK and not as a press, so its
    // release is let through by its own flag.
    if (!pressed && !doubleClicked)
        return;
    CalendarRangeList& selection = host.GetSelection();
    if (pressKind == kHitNothing)
    {
        host.GetPreviousSelection() = selection;
        selection.RemoveAll();
        focusDate = CalendarTime(0, 0, 0, 12, 0, 0);
        host.SetFocusDateAll(focusDate);
        Invalidate(FALSE);
        ::ReleaseCapture();
    }
    else if (MakesRange(pressKind))
    {
        // Takes in the final position and keys before the ranges are made. Merging afterwards
        // joins a range that was added twice or that touches its neighbours, as the two releases
        // of a double click can add the same one.
        OnMove(x, y, keys);
        for (const CalendarRange& made : DraggedRanges())
            if (!(keys & MK_CONTROL) || adding)
                selection.AddInStartOrder(made);
            else
                selection.Subtract(made);
        selection.Merge();
        Invalidate(FALSE);
        ::ReleaseCapture();
    }
    // The strip hands nothing over, and neither does a second press in a row on an empty place,
    // since the first has already cleared the selection.
    if (pressKind != kHitStrip && !(pressKind == kHitNothing && previousPressKind == kHitNothing))
    {
        host.SetPreviousHitKindAll(pressKind);
        // Pressing the same dates again while the browser already lists by dates needs no
        // hand-over. This compares with the copy OnPress put aside, so the previous selection must
        // not be updated before this point.
        const bool unchanged = pressed && host.BrowserFiltersByDates() && selection == host.GetPreviousSelection();
        if (!unchanged)
        {
            host.GetPreviousSelection() = selection;
            const bool modifying = (keys & MK_CONTROL) != 0;
            // The two timers stand for a hand-over with and without Ctrl. The other one is stopped
            // first so that only the latest kind fires, and setting the same timer again restarts
            // its delay.
            KillTimer(modifying ? kHandOverTimer : kModifyingHandOverTimer);
            SetTimer(modifying ? kModifyingHandOverTimer : kHandOverTimer, kHandOverMs, nullptr);
            host.SetLastHandOverKind(modifying ? 1 : 0);
        }
    }
    previousPressKind = pressKind;
    pressed = doubleClicked = false;
    pressKind = kHitNothing;
}

void CCalendarBaseCtrl::OnDoubleClick(int x, int y)
{
    doubleClicked = true;
    int kind = kHitNothing;
    const CalendarTime date = HitTest(x, y, kind, nullptr);
    if (MakesRange(kind) || kind == kHitStrip)
        pressKind = kind;
    if (kind != kHitUnit)
        return;
    // The unit chosen alone opens in the finer view, without a hand-over here.
    KillTimer(kHandOverTimer);
    KillTimer(kModifyingHandOverTimer);
    const CalendarRangeList& selection = host.GetSelection();
    if (selection.GetCount() != 1)
        return;
    // The selection has to be exactly one pick: its start and end must fall into the same month,
    // day or hour. In a year, 1 March to 31 March both give 1 March and the month opens, while
    // March to April does not.
    const CalendarTime first = PickStart(selection.GetAt(0).start), last = PickStart(selection.GetAt(0).end);
    if (!CalendarBefore(first, last) && !CalendarBefore(last, first))
        OpenUnit(date);
}

// Empties the selection the views share without starting a hand-over, and leaves timers that are
// already running alone.
void CCalendarBaseCtrl::ClearSelection()
{
    host.GetSelection().RemoveAll();
    pressKind = kHitNothing;
    host.SetPreviousHitKindAll(kHitNothing);
    if (m_hWnd && IsWindowVisible())
        Invalidate(FALSE);
}

// A pick is one step finer than the view's unit: a month of a year, a day of a month, an hour of a
// day. Its start is the form that the counts are keyed by and that keyboard steps are taken from.
CalendarTime CCalendarBaseCtrl::PickStart(const CalendarTime& d) const
{
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(d.year, d.month, 1, 0, 0, 0);
    case kMonthView: return CalendarTime(d.year, d.month, d.day, 0, 0, 0);
    default: return CalendarTime(d.year, d.month, d.day, d.hour, 0, 0);
    }
}

CalendarTime CCalendarBaseCtrl::PickEnd(const CalendarTime& d) const
{
    switch (UnitKind())
    {
    case kYearView: return CalendarTime(d.year, d.month, DaysInMonth(d.year, d.month), 23, 59, 59);
    case kMonthView: return CalendarTime(d.year, d.month, d.day, 23, 59, 59);
    default: return CalendarTime(d.year, d.month, d.day, d.hour, 59, 59);
    }
}

CalendarTime CCalendarBaseCtrl::StepPick(const CalendarTime& date, UINT command) const
{
    // Year view: a month left and right, four (a row) up and down; month
    // views: a day and a week; day view: six hours (a column) and an hour.
    const bool sideways = command == kCommandLeft || command == kCommandRight;
    const int sign = command == kCommandLeft || command == kCommandUp ? -1 : 1;
    const CalendarTime start = PickStart(date);
    switch (UnitKind())
    {
    case kYearView: {
        // Four months are one row of the year's grid. Down from November 2009 gives month index 10
        // + 4 = 14 within 2009, which carries over to March 2010.
        const int months = start.year * 12 + (start.month - 1) + sign * (sideways ? 1 : 4);
        return CalendarTime(months / 12, months % 12 + 1, 1, 0, 0, 0);
    }
    case kMonthView: return CalendarPlusDays(start, sign * (sideways ? 1 : 7));
    default: {
        // Hours are counted through the day number so that they carry over midnight: 22:00 on 1
        // March plus six hours becomes 04:00 on 2 March. Only the date is taken from
        // DateFromJulianDay, because the time it sets is noon.
        const long hours = JulianDay(start) * 24 + start.hour + sign * (sideways ? 6 : 1);
        CalendarTime out;
        DateFromJulianDay(hours / 24, out);
        return CalendarTime(out.year, out.month, out.day, int(hours % 24), 0, 0);
    }
    }
}

// Makes the pick holding this date the whole selection, as keys and the previous and next buttons
// do. The grid moves only as far as needed: a cell before it becomes the first, one after it the
// last. Focus, previous selection and hit kind are brought into line before the delayed hand-over
// starts.
void CCalendarBaseCtrl::SelectUnit(const CalendarTime& date)
{
    CalendarRangeList& selection = host.GetSelection();
    selection.RemoveAll();
    const CalendarTime cell = UnitStart(date);
    if (CalendarBefore(cell, firstShown))
        firstShown = cell;
    else if (rows * columns > 0 && CalendarBefore(StepUnits(firstShown, rows * columns - 1), cell))
        firstShown = StepUnits(cell, -(rows * columns - 1));
    shownRangeSet = true;
    ClampShownRange();
    selection.Add(CalendarRange(PickStart(date), PickEnd(date)));
    focusDate = PickStart(date);
    host.SetFocusDateAll(focusDate);
    host.SetPreviousHitKindAll(kHitUnit);
    host.GetPreviousSelection() = selection;
    Invalidate(FALSE);
    SyncScrollPos();
    RequestCounts();
    NoteLayout();
    RestartHandOver();
}

// Takes commands from the accelerators and from the two buttons, whose WM_COMMAND messages meet
// here. True means that the command is handled, even if nothing moved; false passes it on to the
// base class.
bool CCalendarBaseCtrl::RunCommand(UINT command)
{
    switch (command)
    {
    case kCommandLeft:
    case kCommandRight:
    case kCommandUp:
    case kCommandDown: {
        if (!HasCatalogRange())
            return true;
        // From the focus while something is selected, else the first shown
        // unit, selected where it is.
        const bool fromFocus = host.GetSelection().GetCount() > 0 && focusDate.day != 0;
        const CalendarTime target = fromFocus ? StepPick(focusDate, command) : PickStart(firstShown);
        // A step that would leave the catalog's dates is swallowed, and the selection stays as it
        // was.
        if (CalendarBefore(target, firstCatalog) || CalendarBefore(lastCatalog, target))
            return true;
        SelectUnit(target);
        return true;
    }
    case kButtonPrevious:
    case kCommandPrevious: OnPreviousNext(/*next=*/false); return true;
    case kButtonNext:
    case kCommandNext: OnPreviousNext(/*next=*/true); return true;
    case kButtonYear:
    case kCommandYearView: host.SetMode(CCalendarView::kModeYear); return true;
    case kButtonMonth:
    case kCommandMonthView: host.SetMode(CCalendarView::kModeMonth); return true;
    case kButtonDay:
    case kCommandDayView: host.SetMode(CCalendarView::kModeDay); return true;
    default: return false;
    }
}

void CCalendarBaseCtrl::OnPreviousNext(bool next)
{
    ::SetFocus(m_hWnd);
    const bool selected = host.GetSelection().GetCount() > 0 && focusDate.day != 0;
    CalendarTime found;
    // With a selection the search goes on from the focused pick: from its last second forward,
    // from its start backward. Without one it begins at the first shown unit, a second earlier
    // when going forward. If no date is found, nothing changes.
    const bool ok = next ? cache.FindNextDateWithItems(selected ? PickEnd(focusDate) : MinusSecond(firstShown), found)
                         : cache.FindPrevDateWithItems(selected ? focusDate : firstShown, found);
    if (ok)
        SelectUnit(found);
}

std::u16string CCalendarBaseCtrl::TipText(const CalendarTime& date, int kind) const
{
    // Parts that make no range, and dates with day 0, have no tip. TrackTip uses the empty text to
    // leave its timer unset.
    if (!MakesRange(kind) || date.day == 0)
        return {};
    switch (UnitKind())
    {
    case kYearView:
        if (kind == kHitTitle)
            return win32::Format(u"%d", date.year);
        return FormatYearMonth(SYSTEMTIME{WORD(date.year), WORD(date.month), 0, 1, 12, 0, 0, 0});
    case kMonthView:
        if (kind == kHitTitle)
            return CalendarMonthName(date.month, /*abbreviated=*/false) + win32::Format(u" %d", date.year);
        return CalendarShortDate(date.year, date.month, date.day);
    default: {
        const std::u16string day = CalendarShortDate(date.year, date.month, date.day);
        if (kind != kHitUnit)
            return day;
        if (host.GetUse24HourClock() || CalendarHalfDayName(false).empty())
            return day + win32::Format(u" %02d:00", date.hour);
        // In the 12-hour form both 0 and 12 are written as 12, and 13 as 1. The half-day name then
        // tells them apart, with 12 itself counted as afternoon.
        const int hour = date.hour % 12 == 0 ? 12 : date.hour % 12;
        return day + win32::Format(u" %d:00 ", hour) + CalendarHalfDayName(date.hour >= 12);
    }
    }
}

void CCalendarBaseCtrl::TrackTip(int x, int y)
{
    if (!cellTip)
        return;
    int kind = kHitNothing;
    const CalendarTime date = HitTest(x, y, kind, nullptr);
    // Moves within the same part end here. Otherwise each mouse message would take the tip down
    // and start the delay again, and the tip would not appear while the pointer trembles.
    if (kind == tipKind && date.Equals(tipDate.year, tipDate.month, tipDate.day, tipDate.hour, tipDate.minute,
                                       tipDate.second))
        return;
    tipKind = kind;
    tipDate = date;
    // The tip of the part left goes; the new part's shows once the pointer rests.
    SendMessageW(cellTip, TTM_POP, 0, 0);
    KillTimer(kTipTimer);
    if (!TipText(date, kind).empty())
        SetTimer(kTipTimer, kTipMs, nullptr);
}

// Commas are quoted in the pictures so that they are written as they stand. With English names, 1
// March 2009 reads "Sun,  March 1,  2009" in a month; day and month names follow the user's
// locale.
std::u16string CCalendarBaseCtrl::HoverTitle(const CalendarTime& unit) const
{
    switch (UnitKind())
    {
    case kYearView: return DatePictureText(unit, u"MMMM yyyy");
    case kMonthView: return DatePictureText(unit, u"ddd','  MMMM d','  yyyy");
    default: {
        const bool clock24 = host.GetUse24HourClock() || CalendarHalfDayName(false).empty();
        return DatePictureText(unit, u"ddd','  MMM d','  yyyy  ") +
               TimePictureText(unit, clock24 ? u"HH:mm" : u"h:mm tt");
    }
    }
}

void CCalendarBaseCtrl::HideHover()
{
    if (hoverTip && hoverTip->GetSafeHwnd() && hoverTip->IsWindowVisible())
        hoverTip->HideTip();
}

void CCalendarBaseCtrl::OnHover(int x, int y)
{
    int kind = kHitNothing;
    const CalendarTime date = HitTest(x, y, kind, nullptr);
    IBrowser* browser = host.GetHost();
    POINT at{x, y + 2};
    ::ClientToScreen(m_hWnd, &at);
    // This relies on the order of the hit kinds: those numbered after kHitStrip are a view's own
    // parts. They get a text-only tip and need no items, while a unit needs a count above zero.
    const bool ownPart = kind > kHitStrip; // the month page's arrows and count square
    const CalendarTime unit = PickStart(date);
    const int count = kind == kHitUnit ? GetCount(unit) : 0;
    if ((!ownPart && count <= 0) || !browser)
    {
        HideHover();
        return;
    }
    // Made at the first hover that needs it. The picture provider is created first because the tip
    // is given a plain pointer to it, and this window owns both.
    if (!hoverTip)
    {
        tipPictures = std::make_unique<CalendarTipPictures>(browser);
        hoverTip = std::make_unique<CThumbnailInfoTips>(AfxGetResourceHandle(), tipPictures.get());
    }
    if (ownPart)
    {
        hoverTitle = TipText(date, kind);
        hoverLine.clear();
        hoverTip->ShowTip(CString(hoverTitle.c_str()), DirEntryRefCountPtr(), at, /*autoHide=*/TRUE,
                          /*withPreview=*/FALSE, /*showText=*/TRUE, /*animate=*/FALSE, m_hWnd, nullptr);
        return;
    }
    CDirRefTable entries;
    // The pop-up gets only a sample of the assets, spread over the unit, but its line states the
    // full count. Assets for which the catalog has no entry are left out of the pictures and still
    // counted in the line.
    if (auto* catalog = dynamic_cast<CCatalogDataManager*>(browser->GetDatabase()))
        for (INT64 asset : SampleCountedAssets(unit, kHoverPictures))
            if (DirEntryRefCountPtr entry = catalog->GetDirEntryForAssetID(asset); !entry.IsNull())
                entries.Add(entry);
    hoverTitle = HoverTitle(unit);
    hoverLine = win32::Format(u"- %d %s", count, LoadAppString(count == 1 ? kTextItem : kTextItems).GetString());
    hoverTip->ShowGroupTip(CString(hoverTitle.c_str()), CString(hoverLine.c_str()), entries, at, /*autoHide=*/TRUE,
                           /*animate=*/FALSE, m_hWnd);
    NoteFrameJournalFile(u"calendar hover " + hoverTitle + u" " + hoverLine);
}

void CCalendarBaseCtrl::OnTipText(NMHDR* header)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    // The notice brings no position, so the pointer's present place is looked up and hit-tested
    // again.
    POINT at{};
    ::GetCursorPos(&at);
    ::ScreenToClient(m_hWnd, &at);
    int kind = kHitNothing;
    const CalendarTime date = HitTest(at.x, at.y, kind, nullptr);
    // Cut to leave room for the closing zero. The text is kept in a member buffer, since the
    // tooltip reads it through the pointer after this method has returned.
    const std::u16string text = TipText(date, kind).substr(0, std::size(tipText) - 1);
    std::copy(text.begin(), text.end(), tipText);
    tipText[text.size()] = 0;
    info->lpszText = tipText;
    if (!text.empty())
        NoteFrameJournalFile(u"calendar tip " + text);
}

// Rebuilds the key message and lets the accelerator table translate it. A match sends WM_COMMAND
// to this same window, which ends up in RunCommand. The table is loaded once and shared by the
// views.
void CCalendarBaseCtrl::OnKey(UINT message, WPARAM key, LPARAM flags)
{
    static HACCEL keys = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAcceleratorTable));
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = key;
    msg.lParam = flags;
    if (keys)
        TranslateAcceleratorW(m_hWnd, keys, &msg);
}

// For selections made without the mouse. Setting the running timer again restarts its delay, so
// stepping quickly through several dates hands over only the last of them.
void CCalendarBaseCtrl::RestartHandOver()
{
    KillTimer(kModifyingHandOverTimer);
    SetTimer(kHandOverTimer, kHandOverMs, nullptr);
    host.SetLastHandOverKind(0);
}

void CCalendarBaseCtrl::NotifySelection(bool modifying) { host.HandOverSelection(modifying); }

// ---- scrolling ---------------------------------------------------------------------------------

void CCalendarBaseCtrl::OnScroll(int code, int thumb)
{
    if (!HasCatalogRange())
        return;
    int position = std::max(0, UnitsBetween(firstCatalog, firstShown) - 1);
    // The first position whose grid ends with the catalog's last unit: 30 units in 12 cells give
    // 18. It is 0 when the cells hold everything, so scrolling then stays at the start.
    const int maximum = std::max(0, scrollTotal - rows * columns);
    switch (code)
    {
    case SB_LINEUP: --position; break;
    case SB_LINEDOWN: ++position; break;
    // A page is the whole grid, so three rows of four columns move by 12 units. The clamp below
    // stops it at either end.
    case SB_PAGEUP: position -= std::max(1, rows) * std::max(1, columns); break;
    case SB_PAGEDOWN: position += std::max(1, rows) * std::max(1, columns); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = maximum; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = thumb; break;
    default: return;
    }
    position = std::clamp(position, 0, maximum);
    ScrollTo(position);
    SyncScrollPos();
}

void CCalendarBaseCtrl::OnWheel(int delta, UINT keys)
{
    // With Ctrl the wheel changes the calendar's mode. Otherwise one message moves by one unit, in
    // the direction of its sign and whatever its size.
    if (keys & MK_CONTROL)
    {
        host.CycleMode(delta > 0 ? 1 : -1);
        return;
    }
    OnScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

// ---- painting ----------------------------------------------------------------------------------

void CCalendarBaseCtrl::FillCell(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void CCalendarBaseCtrl::DrawCellText(HDC dc, const std::u16string& text, RECT r, UINT format, HFONT font,
                                     COLORREF colour)
{
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
    SelectObject(dc, old);
}

// The count is measured first and the text gets what remains, shortened with an ellipsis if
// needed. In a band from 0 to 100 with a count 14 wide, the count takes 85 to 99 and the text 0 to
// 84. A unit without items shows its text alone, in normal type.
void CCalendarBaseCtrl::DrawTitle(HDC dc, const RECT& band, const std::u16string& text, int total)
{
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;
    if (total <= 0)
    {
        DrawCellText(dc, text, band, format, Fonts().SmallNormal(), colours.titleText);
        return;
    }
    const std::u16string count = win32::Format(u"%d", total);
    RECT measure = band;
    HGDIOBJ old = SelectObject(dc, Fonts().NormalHeavy());
    DrawTextW(dc, count.c_str(), int(count.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
    const int countWidth = measure.right - measure.left;
    DrawCellText(dc, count, RECT{band.right - 1 - countWidth, band.top, band.right - 1, band.bottom},
                 DT_SINGLELINE | DT_VCENTER, Fonts().NormalHeavy(), colours.countText);
    DrawCellText(dc, text, RECT{band.left, band.top, band.right - countWidth - 2, band.bottom}, format, Fonts().SmallHeavy(),
                 colours.titleText);
}

void CCalendarBaseCtrl::DrawEmptyMessage(HDC dc, const RECT& area)
{
    RECT text = area;
    SetTextColor(dc, colours.titleText);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, Fonts().SmallNormal());
    const CString empty = LoadAppString(kTextEmpty);
    DrawTextW(dc, empty.GetString(), empty.GetLength(), &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

void CCalendarBaseCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC target = BeginPaint(m_hWnd, &ps);
    LoadColors();
    RECT area{};
    GetDrawArea(area);
    const int width = std::max<int>(1, area.right - area.left), height = std::max<int>(1, area.bottom - area.top);
    // The grid is drawn into a bitmap and copied over in one go, which avoids flicker, as
    // WM_ERASEBKGND paints nothing. The bitmap's origin is the draw area's corner, so cell
    // rectangles can be used unchanged.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, canvas);
    HBRUSH back = CreateSolidBrush(colours.background);
    const RECT whole{0, 0, width, height};
    FillRect(dc, &whole, back);
    DeleteObject(back);
    if (rows == 0 || columns == 0)
        DrawEmptyMessage(dc, whole);
    else
    {
        SetBkMode(dc, TRANSPARENT);
        // The cells of the catalog's years; the others stay background.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const CalendarTime unit = StepUnits(firstShown, r * columns + c);
                if (!InCatalogYears(unit.year))
                    continue;
                RECT cell{};
                GetCellRect(c, r, cell);
                DrawCell(dc, cell, unit);
            }
    }
    BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
    // The bitmap has to be out of the device context before it can be deleted, so the old one is
    // selected back first.
    SelectObject(dc, oldBitmap);
    DeleteObject(canvas);
    DeleteDC(dc);
    EndPaint(m_hWnd, &ps);
}

LRESULT CCalendarBaseCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are signed, since a captured drag can go left of or above the window. They
    // mean something only for messages that carry a client position; the others ignore them.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message)
    {
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_LBUTTONDOWN: OnPress(x, y, UINT(wParam)); return 0;
    case WM_MOUSEMOVE:
        OnMove(x, y, UINT(wParam));
        if (!pressed)
            TrackTip(x, y);
        // Windows ends the tracking after it has reported a rest or a leave, so both messages
        // reset the flag and the next move asks again. The flag also keeps moves in between from
        // restarting the rest time.
        if (!trackingMouse)
        {
            // Told once the pointer rests (the pop-up) and when it leaves.
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_HOVER | TME_LEAVE;
            track.hwndTrack = m_hWnd;
            track.dwHoverTime = HOVER_DEFAULT;
            trackingMouse = TrackMouseEvent(&track) != FALSE;
        }
        return 0;
    case WM_MOUSEHOVER:
        trackingMouse = false;
        OnHover(x, y);
        return 0;
    case WM_MOUSELEAVE:
        trackingMouse = false;
        HideHover();
        return 0;
    case WM_NOTIFY:
        if (auto* header = reinterpret_cast<NMHDR*>(lParam);
            header && header->hwndFrom == cellTip && header->code == TTN_NEEDTEXTW)
        {
            OnTipText(header);
            return 0;
        }
        break;
    case WM_LBUTTONUP: OnRelease(x, y, UINT(wParam)); return 0;
    case WM_RBUTTONDOWN: OnRightPress(x, y); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(x, y); return 0;
    case WM_VSCROLL: OnScroll(LOWORD(wParam), short(HIWORD(wParam))); return 0;
    case WM_MOUSEWHEEL: OnWheel(short(HIWORD(wParam)), LOWORD(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (IsWindowVisible())
            Invalidate(FALSE);
        break;
    case WM_SETTINGCHANGE:
        // The user's regional settings may have changed: fonts and names anew.
        host.GetFonts().Refresh();
        BuildNameTables();
        Invalidate(FALSE);
        break;
    // Keeps a dialog-style message loop from using the arrow keys itself, so that they reach
    // OnKey.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: OnKey(message, wParam, lParam); return 0;
    case WM_COMMAND:
        if (RunCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_TIMER:
        // Windows timers repeat, so each is stopped when it fires and acts once per start. The tip
        // timer only shows the tooltip; its text is asked for through WM_NOTIFY.
        if (wParam == kTipTimer)
        {
            KillTimer(kTipTimer);
            if (cellTip && IsWindowVisible())
                SendMessageW(cellTip, TTM_POPUP, 0, 0);
            return 0;
        }
        if (wParam == kHandOverTimer || wParam == kModifyingHandOverTimer)
        {
            KillTimer(wParam);
            NotifySelection(wParam == kModifyingHandOverTimer);
            return 0;
        }
        break;
    case WM_DESTROY:
        // The pop-up and the tooltip are closed while this window still exists. Leaving the wheel
        // list and the cache then ends what Create registered, so neither keeps a reference to a
        // window that is gone. The message still goes on to the base class.
        if (hoverTip && hoverTip->GetSafeHwnd())
            hoverTip->DestroyWindow();
        hoverTip.reset();
        if (cellTip)
            ::DestroyWindow(cellTip);
        cellTip = nullptr;
        UnregisterWheelWindow(m_hWnd);
        cache.Detach(this);
        break;
    case kMessageRepaint: Invalidate(FALSE); return 0;
    case kMessageOptionsChanged: host.ApplyOptions(); return 0;
    case kMessageCountsStale: host.StartRefreshTimer(); return 0;
    // The last date goes into the last cell only when nothing has been shown yet; otherwise its
    // unit is put first and the clamp adjusts the grid.
    case kMessageGoToLast: GoToDate(lastCatalog, !shownRangeSet); return 0;
    case kMessageCountsArrived: {
        // The message carries ownership of the object Update allocated, so it is deleted here
        // after use. The range message below follows the same rule.
        auto* arrived = reinterpret_cast<CountsArrived*>(lParam);
        OnCountsArrived(arrived);
        delete arrived;
        return 0;
    }
    case kMessageRangeArrived: {
        auto* range = reinterpret_cast<CalendarRange*>(lParam);
        OnRangeArrived(*range);
        delete range;
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
