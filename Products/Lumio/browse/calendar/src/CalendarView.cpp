/*
 * Hosts the calendar pane: a combo box above five views, of which the current mode's is shown. The
 * date views share one count cache, and the selection held here goes to the browser through
 * HandOverSelection and comes back through ChooseDateRanges. Catalog changes arm a timer whose
 * tick reloads the counts. CCalendarBar builds the view when the pane first becomes visible and
 * keeps a restored CCalendarViewState until then. WM_CREATE builds the parts in order of
 * dependence, and the destructor takes them down after detaching them from the browser.
 */
#include "Products/Lumio/browse/calendar/CalendarView.h"

#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/calendar/CalendarDateInfoCache.h"
#include "Products/Lumio/browse/calendar/CalendarMonthExpandedCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarDayCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarEventsList.h"
#include "Products/Lumio/browse/calendar/CalendarFonts.h"
#include "Products/Lumio/browse/calendar/CalendarMonthCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarYearCtrl.h"

#include <algorithm>
#include <vector>

namespace calendar_view
{
constexpr UINT kYearId = 1;
constexpr UINT kMonthId = 2;
constexpr UINT kDayId = 3;
constexpr UINT kExpandedId = 2; // the month and the expanded month view share their id
// May equal kYearId, because this window is a child of the pane while the year view is a child of
// CCalendarView.
constexpr UINT kViewId = 1;
// The modes the combo box offers, in its order, and their texts.
constexpr int kOfferedModes[] = {CCalendarView::kModeEvents, CCalendarView::kModeYear, CCalendarView::kModeMonth,
                                 CCalendarView::kModeDay, CCalendarView::kModeExpandedMonth};
// The modes GetDateView has a control for. The events list is of another class, so the code treats
// it separately wherever it loops over these.
constexpr int kDateModes[] = {CCalendarView::kModeYear, CCalendarView::kModeMonth, CCalendarView::kModeDay,
                              CCalendarView::kModeExpandedMonth};
UINT ModeText(int mode)
{
    switch (mode)
    {
    case CCalendarView::kModeEvents: return CCalendarView::kTextEvents;
    case CCalendarView::kModeYear: return CCalendarView::kTextYear;
    case CCalendarView::kModeMonth: return CCalendarView::kTextMonth;
    case CCalendarView::kModeDay: return CCalendarView::kTextDay;
    default: return CCalendarView::kTextExpandedMonth;
    }
}

CString Digits(const CalendarTime& date) { return CString(date.ToDigits()); }
// Rejects text shorter than 14 characters, such as an option not yet saved, and a date whose day
// is 0, which stands for no date here.
bool FromDigits(const CString& text, CalendarTime& out)
{
    return text.GetLength() >= 14 && out.FromDigits(text.GetString()) == 1 && out.day != 0;
}
} // namespace calendar_view

using namespace calendar_view;

CCalendarView::CCalendarView(IBrowser* host) : host(host), fonts(std::make_unique<CCalendarFontSet>()) {}

// Detaches everything from the host first, so that it keeps no pointer to a deleted object. The
// views then go before the cache they refer to, and days goes before ownPictures, whose pointer it
// may have been given.
CCalendarView::~CCalendarView()
{
    if (cache && host)
        host->Detach(cache.get());
    // The views exist only once WM_CREATE has run, so each may still be null here.
    if (host)
        for (int m : kDateModes)
            if (CCalendarBaseCtrl* view = GetDateView(m))
                host->Detach(view);
    if (host && events)
        host->Detach(events.get());
    events.reset();
    year.reset();
    month.reset();
    day.reset();
    expanded.reset();
    cache.reset();
    days.reset();
    ownPictures.reset();
    fonts->DeleteFonts();
}

BOOL CCalendarView::Create(CWnd* parent, UINT id)
{
    if (!host)
        return FALSE;
    // Starts with an empty rectangle; CCalendarBar::CreateContent sizes the window right
    // afterwards.
    return CWnd::Create(AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW)), u"CalendarView",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, parent, id);
}

CCalendarBaseCtrl* CCalendarView::GetDateView(int which) const
{
    switch (which)
    {
    case kModeYear: return year.get();
    case kModeMonth: return month.get();
    case kModeDay: return day.get();
    case kModeExpandedMonth: return expanded.get();
    default: return nullptr;
    }
}

// Needs a host and a created window. The mode is stored first because Layout and GetDateView(mode)
// below depend on it; the choice also goes into the options.
void CCalendarView::SetMode(int wanted)
{
    // A mode without its view shows as the month view.
    mode = std::find(std::begin(kOfferedModes), std::end(kOfferedModes), wanted) != std::end(kOfferedModes) ? wanted
                                                                                                              : kModeMonth;
    for (int m : kDateModes)
        if (CCalendarBaseCtrl* view = GetDateView(m); view && view->GetSafeHwnd())
            view->ShowWindow(m == mode ? SW_SHOW : SW_HIDE);
    if (events && events->GetSafeHwnd())
        events->ShowWindow(mode == kModeEvents ? SW_SHOW : SW_HIDE);
    // The box's index equals the position in kOfferedModes. CB_SETCURSEL sends no CBN_SELCHANGE,
    // so this does not call SetMode again.
    for (int i = 0; i < int(std::size(kOfferedModes)); ++i)
        if (kOfferedModes[i] == mode && combo)
            SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
    if (COptions* store = host->GetOptions())
        store->GetCalendarViewOptions().Lock()->viewMode = mode;
    NoteFrameJournalFile(u"calendar mode " + std::u16string(1, char16_t(u'0' + mode)));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Layout moves just the current mode's view, so one that was hidden during a resize gets its
    // size here.
    Layout(client.right, client.bottom);
    // Moves the focus only if it was already somewhere inside this window, the combo box included,
    // so a mode change from outside does not steal it.
    if (CCalendarBaseCtrl* view = GetDateView(mode); view && ::GetFocus() && ::IsChild(m_hWnd, ::GetFocus()))
        view->SetFocus();
    // The events list chooses the rows of the calendar's dates.
    if (mode == kModeEvents && events && events->GetSafeHwnd())
        events->SelectRangesInList(/*focusFirst=*/true);
}

void CCalendarView::CycleMode(int step)
{
    // Through the modes offered, in the box's order, round.
    const int count = int(std::size(kOfferedModes));
    int at = 0;
    while (at < count && kOfferedModes[at] != mode)
        ++at;
    // Adding count before the second remainder keeps the index from going negative: with five
    // modes, step -1 from index 0 gives (-1 + 5) % 5 = 4, the last one.
    SetMode(kOfferedModes[((at + step) % count + count) % count]);
}

// Reaches the hidden views too, so a later change of mode finds them at the same focus date.
void CCalendarView::SetFocusDateAll(const CalendarTime& date)
{
    for (int m : kDateModes)
        if (CCalendarBaseCtrl* view = GetDateView(m))
            view->SetFocusDate(date);
}

// The month is selected while its view may still be hidden, then the view is shown. Needs the
// views to exist, as month is not checked.
void CCalendarView::SelectMonthInMonthView(const CalendarTime& date)
{
    month->SelectMonth(date);
    SetMode(kModeMonth);
}

// Compares the stored options with the values in use and does just the work the difference calls
// for. A new tag or filter setting changes the counts and so reloads them; a new week start or
// clock format needs no more than a repaint.
void CCalendarView::ApplyOptions()
{
    COptions* store = host ? host->GetOptions() : nullptr;
    if (!store)
        return;
    int week = 0, clock = 0, tag = 76, filters = 0;
    {
        // The values are copied inside a block so that the options are not kept locked through the
        // reload and the repaint.
        auto options = store->GetCalendarViewOptions().Lock();
        week = options->startOfWeek;
        clock = options->use24HourClock;
        tag = options->tagName;
        filters = options->useFileListFilters;
    }
    const bool recount = tag != dateTag || filters != useFileListFilters;
    const bool repaint = recount || week != startOfWeek || (clock != 0) != use24HourClock;
    startOfWeek = week;
    use24HourClock = clock != 0;
    dateTag = tag;
    useFileListFilters = filters;
    if (recount && cache)
    {
        cache->SetCountOptions(dateTag, useFileListFilters);
        Refresh();
    }
    if (repaint)
        for (int m : kDateModes)
            if (CCalendarBaseCtrl* view = GetDateView(m); view && view->GetSafeHwnd())
                view->Invalidate(FALSE);
    if (repaint)
        NoteFrameJournalFile(win32::Format(u"calendar options %d %d %d %d", startOfWeek, use24HourClock ? 1 : 0,
                                           dateTag, useFileListFilters));
}

// Takes over the browser's date filter as the selection without calling the browser back. A range
// with a zero or unconvertible end is dropped.
void CCalendarView::ChooseDateRanges(const std::vector<CCalendarDateRange>& ranges)
{
    CalendarRangeList chosen;
    for (const CCalendarDateRange& range : ranges)
    {
        FILETIME start{}, end{};
        range.GetStart(start);
        range.GetEnd(end);
        CalendarRange r;
        if ((start.dwLowDateTime | start.dwHighDateTime) == 0 || (end.dwLowDateTime | end.dwHighDateTime) == 0 ||
            !CalendarTimeFromFileTime(start, r.start) || !CalendarTimeFromFileTime(end, r.end))
            continue;
        chosen.Add(r);
    }
    if (chosen == selection)
        return;
    selection = chosen;
    previousSelection = chosen;
    // Marks the ranges as already handed over, so HandOverSelection does not send the browser its
    // own filter again while that filter is active.
    handedOver = chosen;
    anyHandedOver = true;
    std::u16string note = u"calendar selection";
    for (const CalendarRange& r : selection.Ranges())
        note += u" " + std::u16string(r.start.ToDigits()) + u"-" + std::u16string(r.end.ToDigits());
    NoteFrameJournalFile(note);
}

// Setting a running timer again restarts its wait, so a burst of calls ends in one Refresh after
// the last of them.
void CCalendarView::StartRefreshTimer() { SetTimer(kRefreshTimer, kRefreshMs, nullptr); }

void CCalendarView::SelectDayInDayView(const CalendarTime& date)
{
    day->SelectDay(date);
    SetMode(kModeDay);
}

// Appends to out without clearing it, and leaves out any range whose ends have no FILETIME.
void CCalendarView::GetSelectedDateRanges(std::vector<CCalendarDateRange>& out) const
{
    for (const CalendarRange& r : selection.Ranges())
    {
        FILETIME start{}, end{};
        if (!CalendarTimeToFileTime(r.start, start) || !CalendarTimeToFileTime(r.end, end))
            continue;
        CCalendarDateRange range;
        range.SetStart(start);
        range.SetEnd(end);
        out.push_back(range);
    }
}

// Sends the selection to the browser unless it already has it. The same selection is sent again if
// the browser has stopped filtering by dates in the meantime.
void CCalendarView::HandOverSelection(bool modifying)
{
    if (!host)
        return;
    // anyHandedOver covers the first call, when handedOver holds nothing sent yet and could equal
    // an empty selection by chance.
    if (anyHandedOver && selection == handedOver && BrowserFiltersByDates())
        return;
    // Recorded before the host is called, so that a call back into this method compares against
    // the new selection.
    handedOver = selection;
    anyHandedOver = true;
    std::vector<CCalendarDateRange> ranges;
    GetSelectedDateRanges(ranges);
    std::u16string note = u"calendar hand-over";
    for (const CalendarRange& r : selection.Ranges())
        note += u" " + std::u16string(r.start.ToDigits()) + u"-" + std::u16string(r.end.ToDigits());
    NoteFrameJournalFile(note);
    host->ApplyCalendarRanges(ranges, modifying ? 1 : 0);
}

bool CCalendarView::BrowserFiltersByDates() const
{
    int active = 0;
    if (host)
        host->IsCalendarFilterActive(&active);
    return active != 0;
}

// Gives the combo box the top strip and the current view the rest, with a height of at least 0
// when the window is lower than the strip. The other views keep their old size until SetMode shows
// them.
void CCalendarView::Layout(int cx, int cy)
{
    if (combo)
        ::MoveWindow(combo, 0, 0, cx, kComboHeight, FALSE);
    if (CCalendarBaseCtrl* view = GetDateView(mode); view && view->GetSafeHwnd())
        view->MoveWindow(0, kComboHeight, cx, std::max(0, cy - kComboHeight), TRUE);
    if (mode == kModeEvents && events && events->GetSafeHwnd())
        events->MoveWindow(0, kComboHeight, cx, std::max(0, cy - kComboHeight), TRUE);
}

// Saves each view's first shown date for the next WM_CREATE to read back. A view with no date yet,
// day 0, leaves the earlier saved text alone.
void CCalendarView::KeepShownDates()
{
    COptions* store = host ? host->GetOptions() : nullptr;
    if (!store)
        return;
    auto options = store->GetCalendarViewOptions().Lock();
    if (year && year->GetFirstShownDate().day != 0)
        options->yearTime = Digits(year->GetFirstShownDate());
    if (month && month->GetFirstShownDate().day != 0)
        options->monthTime = Digits(month->GetFirstShownDate());
    if (day && day->GetFirstShownDate().day != 0)
        options->dayTime = Digits(day->GetFirstShownDate());
    if (expanded && expanded->GetFirstShownDate().day != 0)
        options->monthExpandedTime = Digits(expanded->GetFirstShownDate());
    options->viewMode = mode;
}

// Stops the timer first, so one arming leads to one reload, and a direct call makes a waiting tick
// needless.
void CCalendarView::Refresh()
{
    KillTimer(kRefreshTimer);
    if (cache)
        cache->Reload();
    if (days)
        days->Clear();
}

LRESULT CCalendarView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (r == -1 || !host)
            return -1;
        // These values stand when the host has no options; 160 by 160 below is the same kind of
        // fallback for the thumbnail size.
        int storedMode = kModeMonth, useFilters = 0, tag = 76;
        CString yearTime, monthTime, dayTime, expandedTime;
        if (COptions* store = host->GetOptions())
        {
            // The lock is confined to this block because SetMode locks the same options again
            // further down.
            auto options = store->GetCalendarViewOptions().Lock();
            storedMode = options->viewMode;
            startOfWeek = options->startOfWeek;
            use24HourClock = options->use24HourClock != 0;
            useFilters = options->useFileListFilters;
            tag = options->tagName;
            dateTag = tag;
            useFileListFilters = useFilters;
            yearTime = options->yearTime;
            monthTime = options->monthTime;
            dayTime = options->dayTime;
            expandedTime = options->monthExpandedTime;
        }
        int32_t thumbnailWidth = 160, thumbnailHeight = 160;
        if (COptions* store = host->GetOptions())
            store->GetThumbnailOptions().Lock()->GetThumbSize(thumbnailWidth, thumbnailHeight, /*small=*/false);
        // The order from here on matters: the cache keeps a pointer to source, the views take the
        // cache by reference, and the expanded month view also takes days.
        source = MakeCatalogCountSource({.data = host->GetDatabase(), .host = host});
        cache = std::make_unique<CCalendarCache>(CalendarCacheOptions{.source = source.get(), .view = m_hWnd});
        cache->SetCountOptions(tag, useFilters);
        host->Attach(cache.get());
        // The days' pictures come from the frame's data cache, else from one
        // of the calendar's own over the catalog.
        CDataCache* pictures = host->GetDataCache();
        if (!pictures)
        {
            ownPictures = std::make_unique<CDataCache>(DataCacheOptions{.dataManager = host->GetDatabase()});
            ownPictures->SetCapacity(kDayPictureCapacity);
            pictures = ownPictures.get();
        }
        days = std::make_unique<CCalendarDateInfoCache>(
            CalendarDateInfoCacheOptions{.data = host->GetDatabase(),
                                         .pictures = pictures,
                                         .thumbnailSide = std::max(thumbnailWidth, thumbnailHeight),
                                         .dateTag = tag});
        // The list must stay unsorted, since SetMode picks entries by their position in
        // kOfferedModes. The height of 185 includes the dropped-down list.
        combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 0, 185, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboId)), nullptr, nullptr);
        SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
        for (int m : kOfferedModes)
        {
            const CString text = LoadAppString(ModeText(m));
            const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
            // The mode travels with the entry, so the selection handler reads it from there and
            // needs no table.
            SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(m));
        }
        year = std::make_unique<CCalendarYearCtrl>(*this, *cache);
        month = std::make_unique<CCalendarMonthCtrl>(*this, *cache);
        day = std::make_unique<CCalendarDayCtrl>(*this, *cache);
        expanded = std::make_unique<CCalendarMonthExpandedCtrl>(*this, *cache, days.get());
        events = std::make_unique<CEventsListCtrl>(*this);
        events->Create(this, kEventsId);
        year->Create(this, kYearId);
        month->Create(this, kMonthId);
        expanded->Create(this, kExpandedId);
        day->Create(this, kDayId);
        // The views hear the browser: options, history steps, catalog changes.
        for (int m : kDateModes)
            host->Attach(GetDateView(m));
        host->Attach(events.get());
        // Comes after the views are created, because it shows, hides and sizes them.
        SetMode(storedMode);
        // Each view at its saved first date, else today's unit last.
        CalendarTime now;
        now.SetToNow();
        CalendarTime saved;
        if (FromDigits(yearTime, saved))
            year->GoToDate(saved, /*atEnd=*/false);
        if (FromDigits(monthTime, saved))
            month->GoToDate(saved, /*atEnd=*/false);
        if (FromDigits(dayTime, saved))
            day->GoToDate(saved, /*atEnd=*/false);
        if (FromDigits(expandedTime, saved))
            expanded->GoToDate(saved, /*atEnd=*/false);
        // Loads the counts last, when the views exist and stand at their restored dates.
        cache->Reload();
        return r;
    }
    case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS:
        if (CCalendarBaseCtrl* view = GetDateView(mode); view && view->GetSafeHwnd())
            view->SetFocus();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE)
        {
            const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (at >= 0)
            {
                // Takes the mode from the item data set in WM_CREATE, not from the index.
                SetMode(int(SendMessageW(combo, CB_GETITEMDATA, WPARAM(at), 0)));
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kRefreshTimer)
        {
            Refresh();
            return 0;
        }
        break;
    // Only arms the timer and does not look at the flags in wParam. Many changes in a row thus
    // cost one reload, kRefreshMs after the last.
    case kMessageCatalogChanged:
        // The date taken's change flag, or any date field's.
        SetTimer(kRefreshTimer, kRefreshMs, nullptr);
        return 0;
    case kMessageClearSelection:
        if (events)
            events->ClearRangesAndReselect();
        for (int m : kDateModes)
            if (CCalendarBaseCtrl* view = GetDateView(m))
                view->ClearSelection();
        // One view is enough to restart the hand-over, because HandOverSelection sends the single
        // selection held here, whichever view asks.
        if (year && year->GetSafeHwnd())
            year->RestartHandOver();
        return 0;
    // Saved here because the child windows still exist while their parent handles WM_DESTROY.
    case WM_DESTROY: KeepShownDates(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the state snapshot ------------------------------------------------------------------------

void CCalendarViewState::Reset()
{
    valid = false;
    mode = 0;
    parts = 0;
    selection.RemoveAll();
    collapsedMonths.clear();
    focusedDay = CDBDate();
}

// Starts from Reset, so a part not asked for holds its default; parts records what was asked, and
// Apply touches nothing else.
void CCalendarViewState::Capture(CCalendarView& view, int wanted)
{
    Reset();
    valid = true;
    parts = wanted;
    CEventsListCtrl* events = view.GetEventsList();
    if ((parts & kPartCollapsedMonths) && events)
        collapsedMonths = events->GetCollapsedMonths();
    if (parts & kPartSelection)
    {
        selection = view.GetSelection();
        // An empty date stands for no focused day, also when there is no events list to ask.
        if (!events || !events->GetFocusedDayDate(focusedDay))
            focusedDay = CDBDate();
    }
    if (parts & kPartMode)
        mode = view.GetMode();
}

// Puts the captured parts back, the mode last: SetMode in the events mode selects the rows of the
// current selection, which must be the restored one by then.
void CCalendarViewState::Apply(CCalendarView& view) const
{
    CEventsListCtrl* events = view.GetEventsList();
    if ((parts & kPartCollapsedMonths) && events)
        events->SetCollapsedMonths(collapsedMonths);
    if (parts & kPartSelection)
    {
        // Old selection, previous selection and focused day are all cleared first, so nothing of
        // them mixes with the restored state.
        view.GetSelection().RemoveAll();
        view.GetPreviousSelection().RemoveAll();
        if (events)
            events->SelectDay(CDBDate());
        view.GetSelection() = selection;
        if (events)
        {
            events->SelectDay(focusedDay);
            events->SelectRangesInList(/*focusFirst=*/true);
        }
    }
    if (parts & kPartMode)
        view.SetMode(mode);
}

// ---- the pane --------------------------------------------------------------------------------

CCalendarBar::CCalendarBar(IBrowser* browser) : browser(browser) {}

CCalendarBar::~CCalendarBar() { view.reset(); }

// Reports the year mode as long as no view has been created.
int CCalendarBar::GetCalendarMode() const { return view ? view->GetMode() : CCalendarView::kModeYear; }

// Returns false and leaves out untouched before the view exists, even if a restored state is still
// waiting.
bool CCalendarBar::SaveState(CCalendarViewState& out) const
{
    if (!view)
        return false;
    out.Capture(*view, CCalendarViewState::kAllParts);
    return true;
}

// Without a view the state is kept for CreateContent; a later call replaces one still waiting.
void CCalendarBar::RestoreState(const CCalendarViewState& state)
{
    if (view)
        state.Apply(*view);
    else
        pending = state;
}

// Does nothing if the view exists or the pane has no window. A failed creation clears view again,
// so a later message can retry.
void CCalendarBar::CreateContent()
{
    if (view || !GetSafeHwnd())
        return;
    view = std::make_unique<CCalendarView>(browser);
    if (!view->Create(this, kViewId))
    {
        view.reset();
        return;
    }
    RECT client{};
    GetClientRect(&client);
    view->MoveWindow(&client);
    if (pending.IsValid())
    {
        // Applied once the view has its size, then reset so that it is not applied a second time.
        pending.Apply(*view);
        pending.Reset();
    }
}

LRESULT CCalendarBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU)
        return 0;
    const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    // Puts off building the view until the pane is really seen. IsWindowVisible is also false
    // while a parent is hidden, in which case a later WM_SIZE or WM_PAINT does the work.
    if (!view && (message == WM_SHOWWINDOW ? wParam != 0 : (message == WM_SIZE || message == WM_PAINT)) &&
        IsWindowVisible())
        CreateContent();
    if (message == WM_SIZE && view && view->GetSafeHwnd())
    {
        RECT client{};
        GetClientRect(&client);
        view->MoveWindow(&client);
    }
    if (message == WM_SETFOCUS && view && view->GetSafeHwnd())
        view->SetFocus();
    return r;
}

namespace calendar_view
{
std::unique_ptr<CLumioDockingControlBar> MakeCalendarPane(CBrowser& browser, UINT)
{
    return std::make_unique<CCalendarBar>(&browser);
}
} // namespace calendar_view

void InstallCalendarPane() { SetBrowserPaneMaker(CCalendarBar::kPaneId, &calendar_view::MakeCalendarPane); }
