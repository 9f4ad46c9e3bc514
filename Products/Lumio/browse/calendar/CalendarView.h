// The window that fills the calendar pane: the mode combo box (control
// 142) over the view of the mode (0 the events list, 1 the year view, 2
// the month view, 3 the day view, 4 the expanded month view),
// the selection the views share, and the date-count cache they ask. The
// selection goes to the browser's view filter as its date ranges, so the
// file list shows the pictures of the chosen dates. The mode and each
// view's first shown date are kept in the calendar options
// ("CalendarViewMode", "CalendarYearTime", "CalendarMonthTime",
// "CalendarMonthExpandedTime", "CalendarDayTime"). The view owns the
// date-count cache and the day-picture cache; a refresh forgets the days
// the latter resolved.
//
// CCalendarBar is the browser's docking pane (View > Calendar, 2005) that
// holds one; it makes its view when first shown.
//
// User-interface thread; the cache's threads reach the view by posted
// messages only (1025 clear the selection, 1026 the catalog changed).
#pragma once

#include "Common/catalog/Records.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <memory>
#include <vector>

class IBrowser;
class CCalendarDateRange;
class CCalendarBaseCtrl;
class CCalendarCache;
class CCalendarMonthCtrl;
class CCalendarDayCtrl;
class CCalendarYearCtrl;
class CCalendarMonthExpandedCtrl;
class CEventsListCtrl;
class CCalendarDateInfoCache;
class CDataCache;
class CalendarCountSource;
class CCalendarFontSet;

class CCalendarView : public CWnd
{
public:
    enum Mode : int
    {
        kModeEvents = 0,
        kModeYear = 1,
        kModeMonth = 2,
        kModeDay = 3,
        kModeExpandedMonth = 4,
    };
    enum : UINT
    {
        kComboId = 142,
        kEventsId = 143,
        kMessageClearSelection = 1025,
        kMessageCatalogChanged = 1026,
    };
    static constexpr UINT_PTR kRefreshTimer = 7;
    static constexpr UINT kRefreshMs = 700;
    static constexpr int kComboHeight = 22;
    // The day pictures the calendar's own data cache keeps at most.
    static constexpr int kDayPictureCapacity = 256;
    // The combo box's texts: year, month.
    static constexpr UINT kTextYear = 2994;
    static constexpr UINT kTextMonth = 2995;
    static constexpr UINT kTextDay = 2996;
    static constexpr UINT kTextEvents = 2993;
    static constexpr UINT kTextExpandedMonth = 1113;

    explicit CCalendarView(IBrowser* host);
    ~CCalendarView() override;
    BOOL Create(CWnd* parent, UINT id);

    int GetMode() const { return mode; }
    // Shows the view of the mode (a mode without a view: the month view).
    void SetMode(int mode);
    void CycleMode(int step);
    CCalendarBaseCtrl* GetDateView(int mode) const;
    CCalendarYearCtrl* GetYearView() const { return year.get(); }
    CCalendarMonthCtrl* GetMonthView() const { return month.get(); }
    CCalendarDayCtrl* GetDayView() const { return day.get(); }
    CCalendarMonthExpandedCtrl* GetExpandedMonthView() const { return expanded.get(); }
    CEventsListCtrl* GetEventsList() const { return events.get(); }
    CCalendarCache* GetCountCache() const { return cache.get(); }
    CCalendarDateInfoCache* GetDayPictureCache() const { return days.get(); }
    IBrowser* GetHost() const { return host; }
    // The fonts the views and the events list draw with.
    CCalendarFontSet& GetFonts() const { return *fonts; }

    CalendarRangeList& GetSelection() { return selection; }
    CalendarRangeList& GetPreviousSelection() { return previousSelection; }
    void SetFocusDateAll(const CalendarTime& date);
    void SetPreviousHitKindAll(int kind) { previousHitKind = kind; }
    void SetLastHandOverKind(int kind) { lastHandOverKind = kind; }
    int GetStartOfWeek() const { return startOfWeek; }
    int GetDateTag() const { return dateTag; }
    int GetUseFileListFilters() const { return useFileListFilters; }
    bool GetUse24HourClock() const { return use24HourClock; }
    // The month the year view chose, selected and shown in the month view.
    void SelectMonthInMonthView(const CalendarTime& date);
    // The day a month view chose, selected and shown in the day view.
    void SelectDayInDayView(const CalendarTime& date);
    // One catalog date range per selected range, appended in order.
    void GetSelectedDateRanges(std::vector<CCalendarDateRange>& out) const;
    // The selection as the browser's date ranges.
    void HandOverSelection(bool modifying);
    // Each view's first shown date and the mode into the options, kept for
    // the next start.
    void KeepShownDates();
    // The calendar options read again: a new start of week or clock
    // repaints, a new date field or filter switch counts again.
    void ApplyOptions();
    // The selection becomes these ranges (the view filter's, on Back and
    // Forward), without a hand-over.
    void ChooseDateRanges(const std::vector<CCalendarDateRange>& ranges);
    // The refresh 700 ms from now (timer 7).
    void StartRefreshTimer();
    // The browser's view filter lists by calendar dates now.
    bool BrowserFiltersByDates() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int cx, int cy);
    void Refresh();

    IBrowser* host;
    std::unique_ptr<CCalendarFontSet> fonts;
    std::unique_ptr<CalendarCountSource> source;
    std::unique_ptr<CCalendarCache> cache;
    std::unique_ptr<CDataCache> ownPictures; // when the frame has no data cache
    std::unique_ptr<CCalendarDateInfoCache> days;
    std::unique_ptr<CCalendarYearCtrl> year;
    std::unique_ptr<CCalendarMonthCtrl> month;
    std::unique_ptr<CCalendarDayCtrl> day;
    std::unique_ptr<CCalendarMonthExpandedCtrl> expanded;
    std::unique_ptr<CEventsListCtrl> events;
    HWND combo = nullptr;
    CalendarRangeList selection, previousSelection;
    // What the browser was handed last (a second hand-over of the same
    // dates while it lists them would only add a step to its history).
    CalendarRangeList handedOver;
    bool anyHandedOver = false;
    int mode = kModeMonth;
    int startOfWeek = 0;
    bool use24HourClock = false;
    int dateTag = 76, useFileListFilters = 0;
    int previousHitKind = 5;
    int lastHandOverKind = 0;
};

// A copy of the calendar's state, kept by the pane until its view exists
// and by the browser's saved states: the selection with the events list's
// focused day (part 0x1), the months closed in the events list (0x2) and
// the mode (0x4).
class CCalendarViewState
{
public:
    enum Part : int
    {
        kPartSelection = 0x1,
        kPartCollapsedMonths = 0x2,
        kPartMode = 0x4,
        kAllParts = 0x7,
    };
    // Empties the snapshot and takes the parts of the view.
    void Capture(CCalendarView& view, int parts);
    // Gives the view the parts taken: the selection (the previous one
    // emptied, the events list's rows chosen from it and its focused day
    // given back), the closed months, the mode.
    void Apply(CCalendarView& view) const;
    void Reset();
    bool IsValid() const { return valid; }
    int GetParts() const { return parts; }
    int GetMode() const { return mode; }
    const CalendarRangeList& GetSelection() const { return selection; }
    const std::vector<CDBDate>& GetCollapsedMonths() const { return collapsedMonths; }
    const CDBDate& GetFocusedDay() const { return focusedDay; }

private:
    bool valid = false;
    int mode = 0;
    CalendarRangeList selection;
    std::vector<CDBDate> collapsedMonths;
    CDBDate focusedDay;
    int parts = 0;
};

class CCalendarBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2005;
    explicit CCalendarBar(IBrowser* browser);
    ~CCalendarBar() override;
    CCalendarView* GetView() const { return view.get(); }
    // The view's mode; 1 before it exists.
    int GetCalendarMode() const;
    // The whole state of the view (parts 0x7); false, and the snapshot as
    // it was, before the view exists.
    bool SaveState(CCalendarViewState& out) const;
    // Applied to the view, or kept until the view is made.
    void RestoreState(const CCalendarViewState& state);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateContent();
    IBrowser* browser;
    std::unique_ptr<CCalendarView> view;
    CCalendarViewState pending;
};

// Makes the browser frames' calendar pane a CCalendarBar.
void InstallCalendarPane();
