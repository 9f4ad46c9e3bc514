/*
 * Shows a calendar's days as cards grouped under month headers, newest data coming from worker
 * threads. A notice reaches Update, which posts a message; WindowProc then starts a fetch, the
 * worker merges the counts into the month table, and a posted rebuild turns that table into rows.
 * The table and the applied fetch number are shared with the workers and guarded by tableLock,
 * while rows, selection and editor are handled through window messages. Selected cards become date
 * ranges for the host, and the host's ranges can be turned back into selected cards. Descriptions
 * are edited in place, cached, written and passed on to the browser.
 */
#include "Products/Lumio/browse/calendar/CalendarEventsList.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/Draw.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/LabelEdit.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarDateInfoCache.h"
#include "Products/Lumio/browse/calendar/CalendarNames.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browse/search/ViewFilter.h"

#include <algorithm>

namespace calendar_events_list
{
constexpr WCHAR kEventsClassName[] = u"VorCalendarEvents";
constexpr int kItemGap = 3;
constexpr int kCardLeft = 20, kCardRight = 10;
constexpr BYTE kHotAlpha = 50;
// The options notice's bit of the calendar's options.
constexpr DWORD kEventsCalendarOptionsBit = 0x2;

// Integer division drops the last four decimal digits, so 123456789 gives 12345 and dates that
// differ only in those digits share a key. ApplyFetch multiplies a key by 10000 to get a date
// back, with those digits zero.
ULONGLONG EventKeyOf(const CDBDate& date) { return date.value / 10000; }

// Midnight at the start of the date's day; whatever time of day the date carries is dropped, so
// results can serve as range starts.
CalendarTime EventDayOf(const CDBDate& date)
{
    CalendarTime t;
    CalendarTimeFromFileTime(date, t);
    return CalendarTime(t.year, t.month, t.day, 0, 0, 0);
}

// Each line break or tab becomes one space, with a CR LF pair counting as one break: "a\r\nb\tc"
// gives "a b c". Two separate line feeds still give two spaces.
std::u16string OneLine(const CString& text)
{
    std::u16string out;
    const std::u16string in(text.GetString());
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
            continue; // the line feed that follows becomes the space
        out += in[i] == u'\n' || in[i] == u'\t' || in[i] == u'\r' ? u' ' : in[i];
    }
    return out;
}

// Exactly 1 takes the singular text; 0 takes the plural one. Both resource strings must hold one
// integer placeholder for the count.
std::u16string CountText(UINT one, UINT many, int count)
{
    const CString format = LoadAppString(count == 1 ? one : many);
    return win32::Format(format.GetString(), count);
}

// FillRect takes the brush as an argument and never selects it into the device context, so it can
// be deleted straight away.
void FillEvents(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Lays white over the rectangle at 50/255, about a fifth: a channel at 100 ends near 130. It
// lightens whatever is already there, so callers fill first, wash next and draw text last, or the
// text would fade too.
void WashEvents(HDC dc, const RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP white = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, white);
    FillEvents(memory, RECT{0, 0, w, h}, RGB(255, 255, 255));
    BLENDFUNCTION blend{AC_SRC_OVER, 0, kHotAlpha, 0};
    AlphaBlend(dc, r.left, r.top, w, h, memory, 0, 0, w, h, blend);
    // The bitmap has to leave the memory context before it is deleted, because GDI does not delete
    // a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteObject(white);
    DeleteDC(memory);
}

// Two texts on one line: the first shortened with an ellipsis so that the
// second, 10 pixels after it, ends at the right edge.
void DrawPair(HDC dc, RECT r, const std::u16string& first, HFONT firstFont, const std::u16string& second,
              HFONT secondFont, COLORREF colour)
{
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(dc, firstFont);
    // DT_CALCRECT measures without drawing. Each text is measured under its own font, since the
    // bold and the normal widths differ.
    DrawTextW(dc, first.c_str(), int(first.size()), &a, flags | DT_CALCRECT);
    SelectObject(dc, secondFont);
    DrawTextW(dc, second.c_str(), int(second.size()), &b, flags | DT_CALCRECT);
    const int secondWidth = b.right - b.left;
    int firstWidth = a.right - a.left;
    bool shortened = false;
    if (r.left + firstWidth + 10 + secondWidth > r.right)
    {
        // The floor of 0 keeps the first rectangle from turning inside out when the second text
        // alone fills the line.
        firstWidth = std::max(0, int(r.right - r.left) - 10 - secondWidth);
        shortened = true;
    }
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, firstFont);
    RECT firstRect{r.left, r.top, r.left + firstWidth, r.bottom};
    DrawTextW(dc, first.c_str(), int(first.size()), &firstRect, flags | (shortened ? DT_END_ELLIPSIS : 0));
    SelectObject(dc, secondFont);
    RECT secondRect{firstRect.right + 10, r.top, r.right, r.bottom};
    DrawTextW(dc, second.c_str(), int(second.size()), &secondRect, flags);
    SelectObject(dc, old);
}
} // namespace calendar_events_list

using namespace calendar_events_list;

// The payload of kMessageDescription. Update allocates it and gives it up once the post succeeds;
// WindowProc then owns and frees it.
struct CEventsListCtrl::ReceivedDescription
{
    CDBDate date;
    CString text;
};

// The parts of one card, in the same coordinates as the row rectangle they are computed from.
// Drawing, hit testing and placing the editor all take their parts from CardGeometry, so they
// agree.
struct CEventsListCtrl::Geometry
{
    RECT card, inner, picture, title, description;
};

CEventsListCtrl::CEventsListCtrl(CCalendarView& host) : host(host)
{
    SetViewMode(kViewModeCards);
}

CEventsListCtrl::~CEventsListCtrl()
{
    // The workers hold a plain pointer to this object and use its table, lock and caches, so they
    // must have ended before the members go away.
    WaitForFetches();
    if (boldFont)
        DeleteObject(boldFont);
}

BOOL CEventsListCtrl::PreCreateWindow(CREATESTRUCTW& cs)
{
    // The grouping list's class under a name of its own: the file list's
    // class names only file lists.
    if (!CGroupingListCtrl::PreCreateWindow(cs))
        return FALSE;
    WNDCLASSW wc{};
    const HINSTANCE instance = AfxGetInstanceHandle();
    // Copies the class that the base call put into cs, window procedure included, so the renamed
    // class behaves the same. That is why the base call has to come first.
    if (!GetClassInfoW(instance, cs.lpszClass, &wc))
        return FALSE;
    wc.lpszClassName = kEventsClassName;
    // The result is not checked: for a second list the name is already registered, the call fails,
    // and window creation uses the earlier registration.
    RegisterClassW(&wc);
    cs.lpszClass = kEventsClassName;
    return TRUE;
}

// The window starts with no size and no rows. Fonts are measured here because the card and header
// heights, and later CardGeometry, depend on them.
BOOL CEventsListCtrl::Create(CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, u"", WS_CHILD | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, parent, id))
        return FALSE;
    SetAnimate(FALSE);
    SetColors(GetSchemeColor<74>(), GetSchemeColor<75>(), GetSchemeColor<76>(), GetSchemeColor<77>());
    LOGFONTW font{};
    // The bold font is the list's own font with only its weight changed, so titles and counts
    // match in face and size. This object owns it and the destructor deletes it.
    GetObjectW(GetListFont() ? GetListFont() : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&font);
    HDC dc = ::GetDC(m_hWnd);
    TEXTMETRICW metrics{};
    HGDIOBJ old = SelectObject(dc, GetListFont() ? GetListFont() : GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsW(dc, &metrics);
    normalHeight = metrics.tmHeight;
    SelectObject(dc, boldFont);
    GetTextMetricsW(dc, &metrics);
    boldHeight = metrics.tmHeight;
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    SetItemGap(kItemGap);
    const int g = GetItemGap();
    // The text needs 2 + 3 above the title, 4 extra in each of the two lines, 2 below, and 3 spare
    // pixels: 18 in all, plus the gap on both sides. With a gap of 3 and font heights of 16 and 16
    // that is 56, which beats 53; with 13 and 13 it is 50, so the minimum of 53 holds.
    SetCardHeight(std::max(2 * g + 47, normalHeight + 2 * g + boldHeight + 18));
    SetHeaderHeight(std::max(boldHeight + 10, 26));
    days = host.GetDayPictureCache();
    // From here on the caches send their notices to Update. WM_DESTROY detaches from both again.
    if (CCalendarCache* cache = host.GetCountCache())
        cache->Attach(this);
    if (days)
        days->Attach(this);
    // Remembered so that kMessageCountOptions can tell a change that affects the counts from one
    // that does not.
    countTag = host.GetDateTag();
    countFilters = host.GetUseFileListFilters();
    return TRUE;
}

// ---- the fetches ------------------------------------------------------------------------------

void CEventsListCtrl::StartFetch(const CalendarRange& range)
{
    // The first fetch is the full one: its rebuild may set the focus, and it also loads the day
    // records. Later fetches are incremental and keep the scroll position.
    const bool incremental = firstFetchDone;
    firstFetchDone = true;
    // Numbers are given in starting order, which lets ApplyFetch recognise an answer that has been
    // overtaken.
    const int sequence = ++startedFetches;
    std::lock_guard hold(workersLock);
    // The range is captured by value because the caller's copy is freed as soon as the message is
    // handled. A finished thread stays in the list until WaitForFetches joins it.
    workers.emplace_back([this, range, sequence, incremental] { Fetch(range, sequence, incremental); });
}

// The threads are swapped out under the lock but joined without it, so workersLock is not held for
// as long as a slow query takes.
void CEventsListCtrl::WaitForFetches()
{
    std::vector<std::thread> running;
    {
        std::lock_guard hold(workersLock);
        running.swap(workers);
    }
    for (std::thread& t : running)
        if (t.joinable())
            t.join();
}

// Runs on a worker thread, so it touches the shared table through ApplyFetch and leaves rows and
// drawing to posted messages.
void CEventsListCtrl::Fetch(const CalendarRange& range, int sequence, bool incremental)
{
    CCalendarCache* cache = host.GetCountCache();
    std::vector<CDBDateCountRec> records;
    // A start day of 0 marks an undated catalog. No question is asked then, and the empty record
    // list counts as a valid answer that clears the table.
    const bool counted = cache && range.start.day != 0 &&
                         cache->CountDates(range.start, range.end, /*granularity=*/2, records);
    // An undated catalog has no days; a failed question changes nothing.
    const bool applied = ApplyFetch(sequence, records, counted || range.start.day == 0);
    // A failed question still posts the rebuild, which then shows the old table again. The
    // message's wParam carries the incremental flag to Rebuild.
    if (applied && m_hWnd)
        ::PostMessageW(m_hWnd, kMessageRebuild, incremental ? 1 : 0, 0);
    // Done after the rebuild is posted, so the cards can appear before the day records have
    // loaded; the redraw then brings those in.
    if (applied && !incremental && days && days->LoadDateInfoRecords() && m_hWnd)
        ::PostMessageW(m_hWnd, GLCM_REDRAW, 0, 0);
}

// Merges one answer into the month table and returns false if a newer fetch got there first. If
// fetch 2 applies before fetch 1 ends, 1 is not above 2 and is dropped; in the usual order both
// apply.
bool CEventsListCtrl::ApplyFetch(int sequence, const std::vector<CDBDateCountRec>& records, bool answered)
{
    std::lock_guard hold(tableLock);
    // A fetch that ends after a newer one has applied is dropped.
    if (sequence <= appliedFetch)
        return false;
    appliedFetch = sequence;
    // The number has already been taken, so even a failed fetch shuts out older ones while the
    // table keeps its contents.
    if (!answered)
        return true;
    std::map<ULONGLONG, std::pair<CDBDate, int>> fresh;
    for (const CDBDateCountRec& r : records)
    {
        const CDBDate day(r.Day);
        // emplace keeps the first record for a key, so a second record for the same day is
        // ignored, not added up.
        fresh.emplace(EventKeyOf(day), std::make_pair(day, int(r.AssetIDs.Ids().size())));
    }
    // Touches just the differences. With old counts A=3, B=5 and fresh counts A=3, C=2, this loop
    // adds C, the next removes B, and A is left alone. An empty fresh map removes every day.
    for (const auto& [key, day] : fresh)
        if (auto it = counts.find(key); it == counts.end() || it->second != day.second)
            months.AddDate(day.first, day.second);
    for (const auto& [key, count] : counts)
        if (!fresh.count(key))
        {
            // The old counts keep keys, not dates, so the date is rebuilt from its key.
            CDBDate gone;
            gone.value = key * 10000;
            months.RemoveDate(gone);
        }
    counts.clear();
    for (const auto& [key, day] : fresh)
        counts[key] = day.second;
    // Rows address months and days by index, so the order has to be settled before the lock is
    // released and a rebuild can read the table.
    months.SortAll();
    return true;
}

// One line per month, from the highest index down, in the form "2024-03 12: 15=7 2=5": the month,
// its total, then day of month and count. The lock is held throughout because GetMonth hands out
// pointers into the table.
std::vector<std::string> CEventsListCtrl::DescribeTable() const
{
    std::vector<std::string> out;
    std::lock_guard hold(tableLock);
    for (int m = months.GetMonthCount() - 1; m >= 0; --m)
    {
        const CYearMonthItem* month = months.GetMonth(m);
        int y = 0, n = 0;
        CYearMonthTable::YearMonthOf(month->month, y, n);
        std::string line = std::to_string(y) + "-" + (n < 10 ? "0" : "") + std::to_string(n) + " " +
                           std::to_string(month->total) + ":";
        for (int d = months.GetMonthDayCount(m) - 1; d >= 0; --d)
        {
            SYSTEMTIME st{};
            months.GetDay(m, d)->date.ToSystemTime(st);
            line += " " + std::to_string(st.wDay) + "=" + std::to_string(months.GetDayCount(m, d));
        }
        out.push_back(line);
    }
    return out;
}

// The number of the newest fetch that ApplyFetch accepted, including one whose question failed.
int CEventsListCtrl::GetAppliedFetch() const
{
    std::lock_guard hold(tableLock);
    return appliedFetch;
}

// Replaces the rows with a fresh image of the month table. Row numbers from before are meaningless
// afterwards, so the selection is made again from the host's ranges, not carried over.
void CEventsListCtrl::Rebuild(bool incremental)
{
    // Has to be read before DeleteAllItems clears the rows; -1 means there is no position to
    // restore.
    const int firstVisible = incremental && m_rowCount > 0 ? GetFirstVisibleRow() : -1;
    DeleteAllItems();
    m_grouping = TRUE;
    m_itemCount = 0;
    int monthCount = 0, dayCount = 0;
    {
        // Counting and filling happen under one lock, so a worker cannot change the table in
        // between and the row total matches the rows written.
        std::lock_guard hold(tableLock);
        monthCount = months.GetMonthCount();
        for (int m = 0; m < monthCount; ++m)
            dayCount += months.GetMonthDayCount(m);
        m_groupCount = monthCount;
        m_itemCount = dayCount;
        m_rowCount = monthCount + dayCount;
        m_rows.SetSize(m_rowCount);
        int row = 0;
        // Goes from the last month to the first, and likewise through the days. With 2 days in
        // month 0 and 3 in month 1, row 0 is the header of month 1, rows 1 to 3 its days, row 4
        // the header of month 0 and rows 5 and 6 its days.
        for (int m = monthCount - 1; m >= 0; --m)
        {
            CDBDate month;
            months.GetMonthDate(m, month);
            int year = 0, number = 0;
            CYearMonthTable::YearMonthOf(month, year, number);
            // Compares year and month alone, so a remembered month matches whatever day its date
            // carries.
            const bool closed = std::any_of(collapsed.begin(), collapsed.end(), [&](const CDBDate& c) {
                int y = 0, n = 0;
                CYearMonthTable::YearMonthOf(c, y, n);
                return y == year && n == number;
            });
            const int header = row;
            Item_Tag& h = m_rows[row++];
            h = Item_Tag{};
            h.kind = kRowGroup;
            // In a header row groupLink is the month's index in the table; in a day row it is the
            // row number of the header. DayOfRow and CountOfRow depend on this difference.
            h.groupLink = m;
            h.itemIndex = -1;
            h.itemCount = months.GetMonthDayCount(m);
            h.groupOrdinal = monthCount - 1 - m;
            h.expanded = closed ? 0 : 1;
            h.shown = 1;
            for (int d = months.GetMonthDayCount(m) - 1; d >= 0; --d)
            {
                Item_Tag& t = m_rows[row++];
                t = Item_Tag{};
                t.kind = kRowItem;
                t.groupLink = header;
                t.itemIndex = d;
                // Days of a closed month keep their rows and are merely not shown, so opening or
                // closing a month does not renumber the rows.
                t.shown = closed ? 0 : 1;
            }
        }
    }
    CRect client;
    GetClientRect(&client);
    if (m_rowCount > 0 && RecalcLayout(client.Width(), client.Height(), TRUE))
    {
        UpdateScrollBars();
        UpdateVisibleRange(0, TRUE);
    }
    RedrawClient();
    NoteFrameJournalFile(win32::Format(u"calendar events rows %d %d", monthCount, dayCount));
    // Comes after the layout, since the noted positions are read from the row rectangles.
    NoteCards();
    if (incremental)
    {
        // A refresh restores the selection without moving the focus, then scrolls back to the row
        // that was on top. If the list has become shorter than that, the last row is used.
        SelectRangesInList(false);
        if (m_rowCount > 0)
            EnsureVisible(firstVisible >= 0 && firstVisible < m_rowCount ? firstVisible : m_rowCount - 1, FALSE);
    }
    else if (host.GetSelection().GetCount() > 0)
        SelectRangesInList(true);
    else if (m_rowCount > 1)
    {
        // Row 0 is a month header, so row 1 is the first day.
        SetFocusItem(1);
        EnsureVisible(1, FALSE);
    }
}

void CEventsListCtrl::NoteCards() const
{
    // Watchers (the program's tests) learn where each card and its
    // description line are, in client coordinates.
    for (int row = 0; row < m_rowCount; ++row)
    {
        CDBDate day;
        CRect bounds;
        // Headers, days of closed months and rows without a rectangle have no card to note.
        if (!DayOfRow(row, day) || !Row(row).shown || !GetRowRect(row, bounds, /*toClient=*/TRUE))
            continue;
        const Geometry g = CardGeometry(bounds);
        const CalendarTime d = EventDayOf(day);
        // The first point is level with the title, so a click there misses the description line;
        // the second is the middle of the description.
        NoteFrameJournalFile(win32::Format(u"calendar events day %04d%02d%02d %d %d %d %d", d.year, d.month, d.day,
                                           int((g.card.left + g.card.right) / 2), int((g.title.top + g.title.bottom) / 2),
                                           int((g.description.left + g.description.right) / 2),
                                           int((g.description.top + g.description.bottom) / 2)));
    }
}

// ---- rows -------------------------------------------------------------------------------------

bool CEventsListCtrl::DayOfRow(int row, CDBDate& out) const
{
    // Finds the date in two steps: the day row leads to its header row, which holds the month
    // index, and the row's own itemIndex picks the day in that month. The lock is taken here, and
    // the callers do not hold it.
    if (!RowInRange(row) || Row(row).kind != kRowItem)
        return false;
    const int header = Row(row).groupLink;
    if (!RowInRange(header))
        return false;
    std::lock_guard hold(tableLock);
    return months.GetDayDate(Row(header).groupLink, Row(row).itemIndex, out);
}

// Same path as DayOfRow. A header or a row number out of range gives 0.
int CEventsListCtrl::CountOfRow(int row) const
{
    if (!RowInRange(row) || Row(row).kind != kRowItem || !RowInRange(Row(row).groupLink))
        return 0;
    std::lock_guard hold(tableLock);
    return months.GetDayCount(Row(Row(row).groupLink).groupLink, Row(row).itemIndex);
}

// A linear search that compares keys, not full values. It also finds days in closed months and
// returns -1 when the day has no row.
int CEventsListCtrl::RowOfDay(const CDBDate& date) const
{
    for (int row = 0; row < m_rowCount; ++row)
    {
        CDBDate day;
        if (DayOfRow(row, day) && EventKeyOf(day) == EventKeyOf(date))
            return row;
    }
    return -1;
}

// Rows as text, such as "M 2024-03 5 collapsed" for a header with its number of days and "D
// 2024-03-15 7 selected" for a day with its item count.
std::vector<std::string> CEventsListCtrl::DescribeRows() const
{
    std::vector<std::string> out;
    for (int row = 0; row < m_rowCount; ++row)
    {
        const Item_Tag& t = Row(row);
        char line[80];
        if (t.kind == kRowGroup)
        {
            CDBDate month;
            {
                std::lock_guard hold(tableLock);
                months.GetMonthDate(t.groupLink, month);
            }
            int y = 0, m = 0;
            CYearMonthTable::YearMonthOf(month, y, m);
            snprintf(line, sizeof line, "M %04d-%02d %d%s", y, m, t.itemCount, t.expanded ? "" : " collapsed");
        }
        else
        {
            CDBDate day;
            DayOfRow(row, day);
            const CalendarTime d = EventDayOf(day);
            snprintf(line, sizeof line, "D %04d-%02d-%02d %d%s", d.year, d.month, d.day, CountOfRow(row),
                     (t.state & GLIS_SELECTED) ? " selected" : "");
        }
        out.push_back(line);
    }
    return out;
}

// A null date removes the focus and counts as success; a day that has no row returns false and
// leaves the focus as it was.
bool CEventsListCtrl::SelectDay(const CDBDate& date)
{
    if (date.IsNull())
    {
        SetFocusItem(-1);
        return true;
    }
    const int row = RowOfDay(date);
    if (row < 0)
        return false;
    SetFocusItem(row);
    return true;
}

bool CEventsListCtrl::GetFocusedDayDate(CDBDate& out) const { return DayOfRow(GetFocusRow(), out); }

std::vector<CDBDate> CEventsListCtrl::GetCollapsedMonths() const { return collapsed; }

// With no rows yet there is nothing to rebuild; the next Rebuild reads the stored months anyway.
void CEventsListCtrl::SetCollapsedMonths(const std::vector<CDBDate>& given)
{
    collapsed = given;
    if (m_rowCount > 0)
        Rebuild(/*incremental=*/true);
}

// ---- the selection ----------------------------------------------------------------------------

void CEventsListCtrl::SelectRangesInList(bool focusFirst)
{
    // The host's ranges are the source here, so whatever the list had selected is dropped first.
    ClearSelection();
    const CalendarRangeList& ranges = host.GetSelection();
    int first = -1;
    if (ranges.GetCount() > 0)
        for (int row = 0; row < m_rowCount; ++row)
        {
            CDBDate day;
            if (!DayOfRow(row, day))
                continue;
            // A day is selected if one range covers it from 00:00:00 to 23:59:59. A range from 10
            // March 00:00:00 to 12 March 23:59:59 selects the 10th, 11th and 12th; if it ended at
            // noon on the 12th, that day would be left out.
            const CalendarTime s = EventDayOf(day), e(s.year, s.month, s.day, 23, 59, 59);
            for (const CalendarRange& r : ranges.Ranges())
                if (!CalendarBefore(s, r.start) && !CalendarBefore(r.end, e))
                {
                    SelectItem(row, /*makeAnchor=*/first < 0, /*makeCaret=*/first < 0);
                    if (first < 0)
                        first = row;
                    // One covering range is enough; without the break, a day in two overlapping
                    // ranges would be selected twice.
                    break;
                }
        }
    if (focusFirst && first >= 0)
    {
        SetFocusItem(first);
        // The header is scrolled to first and the day last, so the day has the final say when both
        // do not fit.
        EnsureVisible(Row(first).groupLink, FALSE);
        EnsureVisible(first, FALSE);
    }
    InvalidateChangedRows();
    Invalidate(FALSE);
}

// With the ranges gone, the reselect amounts to clearing the list's selection. A hidden list is
// left untouched.
void CEventsListCtrl::ClearRangesAndReselect()
{
    host.GetSelection().RemoveAll();
    if (IsWindowVisible())
        SelectRangesInList(true);
}

void CEventsListCtrl::OnSelectionChanged()
{
    InvalidateChangedRows();
    CDBDate focused;
    if (GetFocusedDayDate(focused))
        host.SetFocusDateAll(EventDayOf(focused));
    // The other direction from SelectRangesInList: the selected rows are rewritten as date ranges.
    // The old ranges are copied before they are emptied, because the comparison below needs them.
    CalendarRangeList& selection = host.GetSelection();
    host.GetPreviousSelection() = selection;
    selection.RemoveAll();
    for (int row : m_selected)
    {
        CDBDate day;
        if (!DayOfRow(row, day))
            continue;
        const CalendarTime s = EventDayOf(day);
        // Once a whole month has been added, its remaining selected days are already covered and
        // are skipped here.
        if (selection.ContainsDate(s))
            continue;
        const Item_Tag& header = Row(Row(row).groupLink);
        // With all the listed days of a month selected, the range becomes the whole month. If
        // March lists 4 days and all 4 are selected, the range runs from 1 March 00:00:00 to 31
        // March 23:59:59, days without a card included.
        if (header.selectedCount == header.itemCount && header.itemCount > 0)
            selection.AddInStartOrder(CalendarRange(CalendarTime(s.year, s.month, 1, 0, 0, 0),
                                                    CalendarTime(s.year, s.month, DaysInMonth(s.year, s.month), 23, 59, 59)));
        else
            selection.AddInStartOrder(CalendarRange(s, CalendarTime(s.year, s.month, s.day, 23, 59, 59)));
    }
    // Merging comes before the comparison so that ranges are compared in their final form.
    selection.Merge();
    // Nothing is handed over when the ranges are unchanged and the browser already filters by
    // them. If it does not filter by dates, the same ranges are handed over again.
    if (selection == host.GetPreviousSelection() && host.BrowserFiltersByDates())
        return;
    host.HandOverSelection(/*modifying=*/false);
}

// ---- descriptions -----------------------------------------------------------------------------

void CEventsListCtrl::StartEdit()
{
    // An edit needs exactly one selected row, since a description belongs to one day.
    if (GetSelectedCount() != 1)
        return;
    editRow = *m_selected.begin();
    // Posted, not called, because OnPress asks for the edit before the base list has handled the
    // same press; the editor opens once that is finished.
    PostMessage(kMessageOpenEditor, 0, 0);
}

void CEventsListCtrl::OpenEditor()
{
    CDBDate day;
    // The selection or the rows may have changed while the message was waiting, so the row is
    // checked again and the edit is dropped if it no longer fits.
    if (!RowInRange(editRow) || !(Row(editRow).state & GLIS_SELECTED) || !DayOfRow(editRow, day))
    {
        editRow = -1;
        return;
    }
    EnsureVisible(editRow, FALSE);
    CCalendarDateInfo info;
    const bool known = days && days->LookupDayInfo(day, info);
    // A day without a description starts with the prompt text, which the editor selects so that
    // typing replaces it.
    const CString text = known && !info.description.IsEmpty() ? info.description : LoadAppString(kTextNoDescription);
    RECT rect{};
    CRect bounds;
    GetRowRect(editRow, bounds, /*toClient=*/TRUE);
    const Geometry g = CardGeometry(bounds);
    rect = g.description;
    rect.right += 1;
    rect.bottom += 1;
    editor = std::make_unique<CLabelEdit>(/*selectAll=*/TRUE);
    editor->m_item = editRow;
    editor->SetMultiLine(TRUE);
    if (!editor->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, rect, this,
                        1))
    {
        editor.reset();
        editRow = -1;
        return;
    }
    editor->SetTextAndSelect(text);
    editor->SetUnchanged(TRUE);
    editor->SetFocus();
    NoteFrameJournalFile(u"calendar events editing");
}

void CEventsListCtrl::CloseEditor(int row, bool cancelled)
{
    // A second end message, or one that arrives with no editor open, does nothing.
    if (!editor)
        return;
    const CString text = editor->GetEditedText();
    // The member is emptied before the window is destroyed. Destroying a window can send further
    // messages, and a nested call then finds no editor and returns.
    std::unique_ptr<CLabelEdit> closing = std::move(editor);
    if (!cancelled && row == editRow)
    {
        CDBDate day;
        if (DayOfRow(row, day))
            SetDescription(day, text);
    }
    closing->DestroyWindow();
    editRow = -1;
    Invalidate(FALSE);
}

// Stores the text in the cache, writes it, then tells the browser. It returns false at the first
// step that fails, so the browser hears of written text and nothing else.
bool CEventsListCtrl::SetDescription(const CDBDate& date, const CString& text)
{
    CCalendarDateInfo info;
    // The existing entry is the starting point, so its other fields survive the change of text. A
    // day the cache does not know is refused.
    if (!days || !days->LookupDayInfo(date, info))
        return false;
    info.date = date;
    info.description = text;
    if (!days->StoreDayInfo(info))
        return false;
    // Without a record that names an asset, the picture is taken out of the copy that gets
    // written. This follows StoreDayInfo, so the cached entry was stored with its picture.
    CDBDateInfoRec record;
    if (!days->LookupDateInfoRecord(date, record) || record.ASSET_ID <= 0)
        info.picture = DirEntryRefCountPtr();
    if (!days->WriteDateInfo(info))
        return false;
    const CalendarTime d = EventDayOf(date);
    NoteFrameJournalFile(win32::Format(u"calendar description %04d%02d%02d ", d.year, d.month, d.day) +
                         std::u16string(text.GetString()));
    SYSTEMTIME st{};
    date.ToSystemTime(st);
    // The date goes out as the raw bytes of a SYSTEMTIME, the form that Update copies back when it
    // receives a description.
    if (IBrowser* browser = host.GetHost())
        browser->SyncCalendarDescription(reinterpret_cast<const BYTE*>(&st), text);
    Invalidate(FALSE);
    return true;
}

// ---- notices ------------------------------------------------------------------------------------

int CEventsListCtrl::Update(Observable* from, UpdateType* what)
{
    // Without a window there is nowhere to post. The cases below do nothing but filter and post,
    // so the real work runs in WindowProc on the window's own thread.
    if (!what || !m_hWnd)
        return -1;
    switch (what->kind)
    {
    case kUpdateHistoryInvoked: ::PostMessageW(m_hWnd, kMessageSelectRanges, 0, 1); break;
    case kCalendarCatalogRange: {
        if (from != host.GetCountCache())
            break;
        auto* notice = static_cast<CalendarDateRangeUT*>(what);
        // The notice may be gone by the time the message is handled, so the range is copied to the
        // heap. The message owns the copy, and a failed post frees it here.
        auto* range = new CalendarRange(notice->start, notice->end);
        if (!::PostMessageW(m_hWnd, kMessageFetch, 0, reinterpret_cast<LPARAM>(range)))
            delete range;
        break;
    }
    case kCalendarDayChanged:
        if (from == days)
            ::PostMessageW(m_hWnd, kMessageRepaint, 0, 0);
        break;
    case kUpdateFiltersChanged: ::PostMessageW(m_hWnd, kMessageCountsStale, 0, 0); break;
    case kUpdateOptions:
        if (static_cast<OptionsUpdatedUT*>(what)->changeFlags & kEventsCalendarOptionsBit)
            ::PostMessageW(m_hWnd, kMessageCountOptions, 0, 0);
        break;
    case kUpdateCalendarDescriptionSync: {
        auto* sync = dynamic_cast<CalendarDescriptionSyncUT*>(what);
        // A description sent by this list's own browser is already in the cache through
        // SetDescription.
        if (!sync || sync->sender == host.GetHost())
            break;
        SYSTEMTIME st{};
        std::memcpy(&st, sync->date.data(), sizeof st);
        auto* received = new ReceivedDescription;
        received->date.FromSystemTime(st);
        received->text = sync->description;
        if (!::PostMessageW(m_hWnd, kMessageDescription, 0, reinterpret_cast<LPARAM>(received)))
            delete received;
        break;
    }
    default: break;
    }
    return -1;
}

// ---- geometry, hits and drawing -------------------------------------------------------------------

CEventsListCtrl::Geometry CEventsListCtrl::CardGeometry(const RECT& r) const
{
    // For a row from (0,0) to (300,56) with a gap of 3 and both fonts 16 high, the card is (23,3)
    // to (287,53), the inner area (24,5) to (286,51), the title (85,8) to (284,28) and the
    // description (85,28) to (284,48). Changes here must stay in step with the card height set in
    // Create.
    const int g = GetItemGap();
    Geometry out{};
    out.card = RECT{r.left + g + kCardLeft, r.top + g, r.right - g - kCardRight, r.bottom - g};
    out.inner = RECT{out.card.left + 1, out.card.top + 2, out.card.right - 1, out.card.bottom - 2};
    out.picture = RECT{out.inner.left + 8, out.inner.top + 3, out.inner.left + 8 + kPictureSide,
                       out.inner.top + 3 + kPictureSide};
    out.title = RECT{out.inner.left + 61, out.inner.top + 3, out.inner.right - 2, out.inner.top + 7 + boldHeight};
    out.description = RECT{out.title.left, out.title.bottom, out.title.right, out.title.bottom + normalHeight + 4};
    return out;
}

int CEventsListCtrl::HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset)
{
    return CGroupingListCtrl::HitTest(point, row, kind, part, noInset);
}

int CEventsListCtrl::HitTestItemPart(CPoint point, int row)
{
    if (!RowInRange(row))
        return kPartCard;
    // The point has to be in the same coordinates as the row's stored bounds; the result of
    // GetRowRect with toClient set would not do here.
    const Geometry g = CardGeometry(Row(row).bounds);
    if (PtInRect(&g.description, point))
        return kPartDescription;
    if (PtInRect(&g.picture, point))
        return kPartPicture;
    return kPartCard;
}

int CEventsListCtrl::HitTestHeaderPart(CPoint point, int row)
{
    if (!RowInRange(row))
        return 0;
    return point.x < Row(row).bounds.left + kGlyphStrip ? kPartGlyph : 0;
}

COLORREF CEventsListCtrl::GetBkColor() { return GetSchemeColor<22>(); }

// The group is the month's index in the table, as a header's groupLink holds it, not a row number.
// FALSE means there is no such month.
BOOL CEventsListCtrl::GetGroupCaption(int group, CString& text)
{
    CDBDate month;
    {
        std::lock_guard hold(tableLock);
        if (!months.GetMonthDate(group, month))
            return FALSE;
    }
    int y = 0, m = 0;
    CYearMonthTable::YearMonthOf(month, y, m);
    text = (CalendarMonthName(m, /*abbreviated=*/false) + win32::Format(u" %d", y)).c_str();
    return TRUE;
}

void CEventsListCtrl::DrawItem(CDC* dc, const CRect& rect, int row)
{
    if (!dc || !RowInRange(row))
        return;
    HGDIOBJ old = SelectObject(*dc, GetListFont() ? GetListFont() : GetStockObject(DEFAULT_GUI_FONT));
    if (Row(row).kind == kRowItem)
        DrawCard(*dc, rect, row);
    else
        DrawHeader(*dc, rect, row);
    SelectObject(*dc, old);
}

void CEventsListCtrl::DrawHeader(HDC dc, const RECT& r, int row)
{
    const Item_Tag& t = Row(row);
    FillEvents(dc, r, GetSchemeColor<87>());
    // The glyph: open or closed.
    const int cx = r.left + 13, cy = (r.top + r.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(GetSchemeColor<89>());
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    POINT points[3];
    // An open month gets a triangle pointing down, 10 wide and 6 high; a closed one points right,
    // 6 wide and 10 high.
    if (t.expanded)
        points[0] = {cx - 5, cy - 3}, points[1] = {cx + 5, cy - 3}, points[2] = {cx, cy + 3};
    else
        points[0] = {cx - 3, cy - 5}, points[1] = {cx - 3, cy + 5}, points[2] = {cx + 3, cy};
    Polygon(dc, points, 3);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    CString month;
    if (!GetGroupCaption(t.groupLink, month))
        return;
    // With a selection, the format receives the number of days first and the number selected
    // second, so the texts must take them in that order. Singular or plural follows the number of
    // days.
    const std::u16string count =
        t.selectedCount == 0
            ? CountText(kTextDay, kTextDays, t.itemCount)
            : win32::Format(LoadAppString(t.itemCount == 1 ? kTextSelectedDay : kTextSelectedDays).GetString(),
                            t.itemCount, t.selectedCount);
    const bool hot = row == hoverRow;
    const RECT text{r.left + kGlyphStrip + 3, r.top, r.right - 4, r.bottom};
    if (hot)
        WashEvents(dc, RECT{r.left + kGlyphStrip, r.top, r.right, r.bottom});
    DrawPair(dc, text, std::u16string(month.GetString()), boldFont, count, GetListFont(),
             hot ? GetSchemeColor<26>() : GetSchemeColor<89>());
}

void CEventsListCtrl::DrawCard(HDC dc, const RECT& r, int row)
{
    const Item_Tag& t = Row(row);
    const Geometry g = CardGeometry(r);
    const bool selected = (t.state & GLIS_SELECTED) != 0, focused = ::GetFocus() == m_hWnd;
    // A selected card has one pair of colours while the list has the focus and another while it
    // does not; hovering changes neither pair.
    const COLORREF border = selected ? (focused ? GetSchemeColor<45>() : GetSchemeColor<47>()) : GetSchemeColor<42>();
    const COLORREF fill = selected ? (focused ? GetSchemeColor<44>() : GetSchemeColor<46>()) : GetSchemeColor<43>();
    HBRUSH outer = CreateSolidBrush(border), inner = CreateSolidBrush(fill);
    // With a null pen RoundRect comes out one pixel smaller at the right and bottom, which the + 1
    // below makes up for. The border is the outer shape showing around the inner one: 1 pixel at
    // the sides, 2 at top and bottom.
    HPEN none = CreatePen(PS_NULL, 0, 0);
    HGDIOBJ oldPen = SelectObject(dc, none);
    HGDIOBJ oldBrush = SelectObject(dc, outer);
    RoundRect(dc, g.card.left, g.card.top, g.card.right + 1, g.card.bottom + 1, 6, 6);
    SelectObject(dc, inner);
    RoundRect(dc, g.inner.left, g.inner.top, g.inner.right + 1, g.inner.bottom + 1, 6, 6);
    // The old pen and brush go back first, because GDI objects must not be deleted while selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(outer);
    DeleteObject(inner);
    DeleteObject(none);
    const bool hot = row == hoverRow;
    if (hot)
        WashEvents(dc, RECT{g.picture.right + 8, g.inner.top, g.inner.right, g.inner.bottom});
    CDBDate day;
    if (!DayOfRow(row, day))
        return;
    const int count = CountOfRow(row);
    // The picture, or a placeholder card.
    CDIBPtr picture;
    const RECT box{g.picture.left + 1, g.picture.top + 1, g.picture.right - 1, g.picture.bottom - 1};
    if (days && days->GetDayPicture(day, picture, kPictureSide - 1, kPictureSide - 1) && !picture.IsNull())
    {
        // Fits the picture into the box with its proportions kept. In a box 40 on a side, an 80 by
        // 60 picture has ratio 1.33, so it becomes 40 by 30 and starts (40 - 30 + 1) / 2 = 5 below
        // the top. A tall picture is centred across in the same way.
        const double ratio = double(picture->GetWidth()) / std::max(1, picture->GetHeight());
        RECT fitted = box;
        const int bw = box.right - box.left, bh = box.bottom - box.top;
        if (ratio >= 1)
        {
            const int h = int(bw / ratio + 0.5);
            fitted.top = box.top + (bh - h + 1) / 2;
            fitted.bottom = fitted.top + h;
        }
        else
        {
            const int w = int(bh * ratio + 0.5);
            fitted.left = box.left + (bw - w + 1) / 2;
            fitted.right = fitted.left + w;
        }
        const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        IP_DrawDIB(picture, dc, fitted);
        SetStretchBltMode(dc, oldMode);
    }
    else
    {
        FillEvents(dc, box, GetSchemeColor<41>());
        HBRUSH frame = CreateSolidBrush(GetSchemeColor<42>());
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
    }
    // The long date and the count.
    SYSTEMTIME st{};
    day.ToSystemTime(st);
    WCHAR date[128] = {};
    // If the date cannot be formatted, the title keeps its count and leaves the date empty.
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, date, 128) <= 0)
        date[0] = 0;
    const COLORREF text = selected ? GetSchemeColor<24>() : hot ? GetSchemeColor<49>() : GetSchemeColor<38>();
    const RECT title{g.title.left + 3, g.title.top + 2, g.title.right - 3, g.title.bottom - 2};
    DrawPair(dc, title, date, boldFont, CountText(kTextItem, kTextItems, count), GetListFont(), text);
    // The description on one line.
    CCalendarDateInfo info;
    std::u16string description;
    if (days && days->GetDayInfo(day, info))
        description = OneLine(info.description);
    // The prompt for a missing description appears while the pointer is over the card; otherwise
    // the line stays blank.
    if (description.empty() && hot)
        description = LoadAppString(kTextNoDescription).GetString();
    RECT line{g.description.left + 3, g.description.top + 2, g.description.right - 3, g.description.bottom - 2};
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, description.c_str(), int(description.size()), &line,
              DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void CEventsListCtrl::Paint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint clear the update region. WindowProc returns without calling the base
    // list for an empty list, so without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillEvents(dc, client, GetSchemeColor<74>());
    const CString text = LoadAppString(kTextEmpty);
    SetTextColor(dc, GetSchemeColor<75>());
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r = client;
    InflateRect(&r, -10, -10);
    DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
    emptyShown = true;
}

// ---- messages -----------------------------------------------------------------------------------

void CEventsListCtrl::OnPress(UINT flags, CPoint point)
{
    if (editor)
        SetFocus();
    // HitTest takes the point by reference and may change it, so it gets a copy and the base list
    // still receives the original.
    CPoint content = point;
    int row = -1, kind = 0, part = 0;
    HitTest(content, row, kind, part, FALSE);
    // Tested before the base list sees the press, while the selection is still the old one. So a
    // press on the description of a card that was already the single selection starts an edit, and
    // the press that selects a card does not.
    if (row >= 0 && kind == kRowItem && part == kPartDescription && GetSelectedCount() == 1 &&
        m_selected.count(row) && host.BrowserFiltersByDates())
        StartEdit();
    const bool wasExpanded = row >= 0 && kind == kRowGroup && Row(row).expanded;
    CGroupingListCtrl::WindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    // The base list does the opening and closing; a changed expanded flag shows that it happened,
    // and the month is then recorded so that the next Rebuild keeps it.
    if (row >= 0 && kind == kRowGroup && RowInRange(row) && bool(Row(row).expanded) != wasExpanded)
    {
        CDBDate month;
        {
            std::lock_guard hold(tableLock);
            months.GetMonthDate(Row(row).groupLink, month);
        }
        int y = 0, m = 0;
        CYearMonthTable::YearMonthOf(month, y, m);
        const auto same = [&](const CDBDate& c) {
            int cy = 0, cm = 0;
            CYearMonthTable::YearMonthOf(c, cy, cm);
            return cy == y && cm == m;
        };
        // Earlier entries for the month go first, so it is listed at most once, and not at all
        // when it has just been opened.
        collapsed.erase(std::remove_if(collapsed.begin(), collapsed.end(), same), collapsed.end());
        if (!Row(row).expanded)
            collapsed.push_back(month);
    }
}

LRESULT CEventsListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        if (m_rowCount == 0)
        {
            Paint();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (CCalendarCache* cache = host.GetCountCache())
            cache->Detach(this);
        if (days)
            days->Detach(this);
        break;
    case WM_SIZE: {
        // The base list handles the new size first, so that the noted card positions are the new
        // ones. A window of no width or height has none worth noting.
        const LRESULT r = CGroupingListCtrl::WindowProc(message, wParam, lParam);
        if (LOWORD(lParam) > 0 && HIWORD(lParam) > 0)
            NoteCards();
        return r;
    }
    case WM_LBUTTONDOWN: OnPress(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            StartEdit();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (LOWORD(wParam) & MK_CONTROL)
        {
            // The high word is signed: 120 goes one mode forward and -120 one back, whatever the
            // size of the turn.
            host.CycleMode(short(HIWORD(wParam)) > 0 ? 1 : -1);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // While the editor is open, a scroll request just takes the focus back and goes no
        // further, as the cards would otherwise move away from under the editor.
        if (editor)
        {
            SetFocus();
            return 0;
        }
        break;
    case GLCM_HOVERROW: {
        const int row = int(wParam);
        if (hoverRow != row)
        {
            // Both the row being left and the row being entered are repainted, since the wash is
            // drawn from hoverRow. A row out of range is stored as -1, meaning none.
            if (RowInRange(hoverRow))
                PostMessage(GLCM_INVALIDATEROW, WPARAM(hoverRow), 0);
            hoverRow = RowInRange(row) ? row : -1;
            if (hoverRow >= 0)
                PostMessage(GLCM_INVALIDATEROW, WPARAM(hoverRow), 0);
        }
        break;
    }
    case GLCM_SELCHANGED: {
        // The base list goes first, and OnSelectionChanged then reads the selection it leaves
        // behind.
        const LRESULT r = CGroupingListCtrl::WindowProc(message, wParam, lParam);
        OnSelectionChanged();
        return r;
    }
    case kMessageEditEnded: CloseEditor(int(wParam), lParam != 0); return 0;
    case kMessageRebuild: Rebuild(wParam != 0); return 0;
    case kMessageFetch: {
        // Takes over the range that Update allocated, so it is freed on return; StartFetch has
        // made its own copy by then.
        std::unique_ptr<CalendarRange> range(reinterpret_cast<CalendarRange*>(lParam));
        if (range)
            StartFetch(*range);
        return 0;
    }
    case kMessageCountOptions:
        // The options notice also arrives for changes that do not matter here; if the date tag and
        // the filter setting are as remembered, the counts still hold.
        if (host.GetDateTag() == countTag && host.GetUseFileListFilters() == countFilters)
            return 0;
        countTag = host.GetDateTag();
        countFilters = host.GetUseFileListFilters();
        // The selected ranges were chosen under the old date tag or filters, so they are dropped
        // before the refresh that the next case asks for.
        host.GetSelection().RemoveAll();
        if (days)
            days->SetDateTag(countTag);
        [[fallthrough]];
    case kMessageCountsStale:
        // A hidden list does not ask for a refresh.
        if (IsWindowVisible())
            host.StartRefreshTimer();
        return 0;
    case kMessageSelectRanges:
        if (IsWindowVisible())
            SelectRangesInList(lParam != 0);
        return 0;
    case kMessageOpenEditor: OpenEditor(); return 0;
    case kMessageRepaint: Invalidate(FALSE); return 0;
    case kMessageDescription: {
        std::unique_ptr<ReceivedDescription> received(reinterpret_cast<ReceivedDescription*>(lParam));
        CCalendarDateInfo info;
        if (received && days)
        {
            // Unlike SetDescription, a day the cache does not know is accepted here and starts
            // from an empty entry.
            if (!days->LookupDayInfo(received->date, info))
                info = CCalendarDateInfo{};
            info.date = received->date;
            info.description = received->text;
            days->StoreDayInfo(info);
            // Shown, not written: the frame that took it stored it.
            const CalendarTime d = EventDayOf(received->date);
            NoteFrameJournalFile(
                win32::Format(u"calendar description received %04d%02d%02d ", d.year, d.month, d.day) +
                std::u16string(received->text.GetString()));
            Invalidate(FALSE);
        }
        return 1;
    }
    default: break;
    }
    return CGroupingListCtrl::WindowProc(message, wParam, lParam);
}
