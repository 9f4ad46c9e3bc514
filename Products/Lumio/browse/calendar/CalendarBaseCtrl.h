// The window the calendar's date views share: a grid of equal cells (one
// year, one month) laid out in the pane with a scroll bar (id 100) along
// the right edge, the catalog's first and last dates, the first shown date
// and the focus date, the counts per unit the date-count cache delivers,
// and the press, drag and release that turn the mouse into the selection's
// ranges, handed to the browser 70 ms after the last change (timer 6, or 7
// for a Ctrl change). Each view supplies its cells' geometry, hit testing,
// drawing and the span it asks counts for.
//
// The cache's answers arrive on its worker: the control copies them and
// posts them to itself (1095, 1096), so everything else runs on the
// user-interface thread.
#pragma once

#include "Common/foundation/Observer.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CThumbnailInfoTips;
class IInfoTipPictures;
class CCalendarView;
class CCalendarCache;
class CCalendarFontSet;

class CCalendarBaseCtrl : public CWnd, public Observer
{
public:
    enum ViewKind : int
    {
        kYearView = 0,
        kMonthView = 1,
        kDayView = 2,
        kExpandedMonthView = 3, // one month filling the pane: the month view's units
    };
    enum HitKind : int
    {
        kHitNothing = 0,
        kHitTitle = 1,   // a cell's title: its whole unit
        kHitWeekday = 2, // a weekday name (month view)
        kHitMorning = 3,   // the morning label (day view): the day's first half
        kHitAfternoon = 4, // the afternoon label: its second half
        kHitUnit = 5,    // a month, day or hour
        kHitStrip = 6,   // the scroll bar's strip
    };
    enum : UINT
    {
        kMessageRecalcLayout = 1090,
        kMessageRepaint = 1091,
        kMessageGoToLast = 1092,
        kMessageOptionsChanged = 1093, // the calendar options changed: read them again
        kMessageCountsStale = 1094,    // the catalog's contents changed: refresh
        kMessageCountsArrived = 1095, // wParam the kind, lParam a CountsArrived the control deletes
        kMessageRangeArrived = 1096,  // lParam a CalendarRange the control deletes
    };
    enum : UINT
    {
        // The buttons beside the scroll bar, and the view commands.
        kButtonYear = 1084,
        kButtonMonth = 1085,
        kButtonDay = 1086,
        kButtonPrevious = 1087, // "P": the previous date with items
        kButtonNext = 1088,     // "N": the next date with items
        kButtonEvents = 1089,
        kButtonExpanded = 1097,
        kCommandYearView = 2146,
        kCommandMonthView = 2147,
        kCommandDayView = 2148,
        kCommandExpandedView = 1112,
        kCommandPrevious = 2378, // the browser's previous and next date with items
        kCommandNext = 2379,
        // The arrow keys' commands (accelerator table 555).
        kCommandLeft = 2476,
        kCommandRight = 2477,
        kCommandUp = 2478,
        kCommandDown = 2479,
    };
    static constexpr UINT kAcceleratorTable = 555;
    static constexpr UINT kScrollBarId = 100;
    static constexpr UINT_PTR kHandOverTimer = 6;          // a plain change
    static constexpr UINT_PTR kModifyingHandOverTimer = 7; // a Ctrl change
    static constexpr UINT kHandOverMs = 70;
    // The cell tooltip shows this long after the pointer came to rest on a
    // part (timer 8), named afresh for each part, a click before or not.
    static constexpr UINT_PTR kTipTimer = 8;
    static constexpr UINT kTipMs = 400;
    // The hover pop-up over a unit with items: its date, the count ("- %d
    // %s" with text 1107 for one item, 1108 for more) and up to four of
    // its pictures.
    static constexpr int kHoverPictures = 4;
    static constexpr UINT kTextItem = 1107;
    static constexpr UINT kTextItems = 1108;
    // A cell's frame ends this far in from its right and bottom edges.
    static constexpr int kFrameRightInset = 5;
    static constexpr int kFrameBottomInset = 7;

    CCalendarBaseCtrl(CCalendarView& host, CCalendarCache& cache, int kind);
    ~CCalendarBaseCtrl() override;
    BOOL Create(CWnd* parent, UINT id);

    int GetViewKind() const { return viewKind; }
    // The kind whose units, steps and counts the view uses (the expanded
    // month view's are the month view's).
    int UnitKind() const { return viewKind == kExpandedMonthView ? int(kMonthView) : viewKind; }
    int GetRows() const { return rows; }
    int GetColumns() const { return columns; }
    int GetCellWidth() const { return cellWidth; }
    int GetCellHeight() const { return cellHeight; }
    const CalendarTime& GetFirstShownDate() const { return firstShown; }
    const CalendarTime& GetFirstCatalogDate() const { return firstCatalog; }
    const CalendarTime& GetLastCatalogDate() const { return lastCatalog; }
    bool HasCatalogRange() const { return firstCatalog.day != 0 && lastCatalog.day != 0; }
    void SetFocusDate(const CalendarTime& date) { focusDate = date; }

    // The date's unit cell becomes the first shown one.
    void ShowUnitAt(const CalendarTime& date);
    // The date's unit becomes the first shown cell, or with atEnd the last.
    void GoToDate(const CalendarTime& date, bool atEnd);
    void ClearSelection();
    // The unit a selection picks at the date (a month in the year view, a
    // day in the month views, an hour in the day view) becomes the only
    // range and the focus, scrolled into view the least way and handed
    // over 70 ms later.
    void SelectUnit(const CalendarTime& date);
    // The picked unit's first and last second at the date.
    CalendarTime PickStart(const CalendarTime& date) const;
    CalendarTime PickEnd(const CalendarTime& date) const;
    // An arrow command's step from the date: months, days or hours.
    CalendarTime StepPick(const CalendarTime& date, UINT command) const;
    // The arrow commands (2476-2479), "P" and "N": false for other commands.
    bool RunCommand(UINT command);
    // The cell tooltip's text for a hit: the month (year view), the day
    // (month views) or the day and hour (day view), as the user's locale
    // writes them; empty where nothing is hit.
    virtual std::u16string TipText(const CalendarTime& date, int kind) const;
    // Items counted at the unit that starts at the date (0 when none).
    int GetCount(const CalendarTime& unit) const;
    // At most `maximum` of the unit's counted assets, spread over them: of
    // n, the (n / maximum × i)-th for i from 0 (all when n is no more).
    std::vector<INT64> SampleCountedAssets(const CalendarTime& unit, int maximum) const;
    // The hover pop-up (made on the first hover over a unit with items;
    // null before), and the title and count line it showed last.
    CThumbnailInfoTips* GetHoverTip() const { return hoverTip.get(); }
    const std::u16string& GetHoverTitle() const { return hoverTitle; }
    const std::u16string& GetHoverLine() const { return hoverLine; }
    // The catalog's asset ids counted at the unit.
    std::vector<INT64> GetCountedAssets(const CalendarTime& unit) const;
    void GetCellRect(int column, int row, RECT& out) const;
    void GetDrawArea(RECT& out) const;
    // The range list handed to the browser now (timer 6 or 7 runs it).
    void NotifySelection(bool modifying);
    void RestartHandOver();

    int Update(Observable* from, UpdateType* what) override;

    // The units of the view's kind from a to b, counted inclusive.
    int UnitsBetween(const CalendarTime& a, const CalendarTime& b) const;
    // The start of the unit `count` units after (before, when negative) the date's.
    CalendarTime StepUnits(const CalendarTime& date, int count) const;
    // The date's unit start, and the last second of the unit.
    CalendarTime UnitStart(const CalendarTime& date) const;
    CalendarTime UnitEnd(const CalendarTime& date) const;

protected:
    virtual void ScrollTo(int position);
    virtual void RequestCounts() {}
    virtual CalendarTime HitTest(int x, int y, int& kind, RECT* rect);
    virtual void ClampShownRange();
    virtual void EnsureSelectionVisible() {}
    // Paints one shown cell: the unit (year, month or day) it stands for.
    virtual void DrawCell(HDC dc, const RECT& cell, const CalendarTime& unit) = 0;
    // A double click chose this pick unit alone: the view that shows it
    // finer opens on it (the year view's month, the month view's day).
    virtual void OpenUnit(const CalendarTime& date) { (void)date; }
    // The date picker's mode for the view's units: years, months or days.
    int PickerMode() const;
    // The date picker at the client point, opened on `current` within the
    // catalog's dates; its answer (`current` when nothing was picked).
    CalendarTime PickOnTitle(int x, int y, const CalendarTime& current);
    // The shown units move a unit at a time with the clicked one until it
    // is the chosen one, as far as the catalog's dates allow.
    void MoveShownToPick(const CalendarTime& hit, const CalendarTime& chosen);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Press kinds that make a range: a title, a weekday, a half day, a unit.
    static bool MakesRange(int kind)
    {
        return kind == kHitTitle || kind == kHitWeekday || kind == kHitMorning || kind == kHitAfternoon ||
               kind == kHitUnit;
    }
    // The ranges the drag from the anchor to the drag date covers: one from
    // the earlier to the end of the later one's unit (a view with other
    // drags, the month view's weekday columns, gives its own).
    virtual std::vector<CalendarRange> DraggedRanges() const;
    // Kinds a drag goes on over: the same, the two half days as one.
    static bool DragsOver(int pressed, int kind)
    {
        const auto half = [](int k) { return k == kHitMorning || k == kHitAfternoon; };
        return kind == pressed || (half(kind) && half(pressed));
    }
    // Whether a unit [start, end] shows selected: in one selected range, or
    // inside the range being dragged.
    bool ShowsSelected(const CalendarTime& start, const CalendarTime& end) const;
    // The end of the range a press of `kind` drags to from the later date.
    CalendarTime PressEnd(int kind, const CalendarTime& later) const;
    // Asks the cache for the counts of [start, end] at the view's level.
    void AskCounts(const CalendarTime& start, const CalendarTime& end);
    // The grid cell under a client point (x and y become draw-area
    // coordinates): its index from the first shown cell and its rectangle,
    // a pixel in from the cell's and short of the frame's right edge. False
    // over no cell, with `kind` kHitStrip over the scroll bar's strip.
    bool CellAt(int& x, int& y, int& index, RECT& cell, int& kind) const;
    void DrawEmptyMessage(HDC dc, const RECT& area);
    static void FillCell(HDC dc, const RECT& r, COLORREF colour);
    static void DrawCellText(HDC dc, const std::u16string& text, RECT r, UINT format, HFONT font, COLORREF colour);
    // A cell's title text at the left of the band, with the unit's item
    // count at the right when it has items (the text then in heavy type).
    void DrawTitle(HDC dc, const RECT& band, const std::u16string& text, int total);
    void LoadColors();
    void SyncScrollPos();
    void UpdateScrollBar();
    void RecalcLayout(int width, int height);
    // The first shown date changed: the host keeps it in the options, and a
    // watched program writes "calendar layout <kind> <rows> <columns> <cell
    // width> <cell height> <first shown>" to its journal file.
    void NoteLayout();
    bool InCatalogYears(int year) const
    {
        return HasCatalogRange() && year >= firstCatalog.year && year <= lastCatalog.year;
    }

    struct Colours
    {
        COLORREF titleBackground, hotLight, hotDark, gridLine, background, unitBackground, cellFrame, normalText,
            selectedFocused, selectedUnfocused, selectedText, emptyUnitText, unitText, titleText, halfDayText,
            countText;
    } colours{};
    // The host's fonts (CalendarFonts.h).
    const CCalendarFontSet& Fonts() const;

    CCalendarView& host;
    CCalendarCache& cache;
    int viewKind;
    int rows = 0, columns = 0;
    int cellWidth = 0, cellHeight = 0;
    int pressKind = 0, previousPressKind = 5;
    bool pressed = false, doubleClicked = false, adding = false;
    UINT dragKeys = 0;
    bool shownRangeSet = false;
    CalendarTime firstShown, firstCatalog, lastCatalog;
    CalendarTime anchorDate{0, 0, 0, 12, 0, 0}, dragDate{0, 0, 0, 12, 0, 0}, focusDate{0, 0, 0, 12, 0, 0};
    HWND scrollBar = nullptr;
    HWND previousButton = nullptr, nextButton = nullptr;
    // The cell tooltip (text by callback) and the part it last named.
    HWND cellTip = nullptr;
    WCHAR tipText[64] = {};
    CalendarTime tipDate;
    int tipKind = -1;

private:
    struct CountsArrived;
    void OnPaint();
    void OnSize(int cx, int cy);
    void OnPress(int x, int y, UINT keys);
    void OnMove(int x, int y, UINT keys);
    void OnRelease(int x, int y, UINT keys);
    void OnDoubleClick(int x, int y);
    // A right press on a title opens the date picker (elsewhere it only
    // takes the focus).
    void OnRightPress(int x, int y);
    void OnScroll(int code, int thumb);
    void OnWheel(int delta, UINT keys);
    void OnKey(UINT message, WPARAM key, LPARAM flags);
    void OnPreviousNext(bool next);
    void OnTipText(NMHDR* header);
    void TrackTip(int x, int y);
    // The pointer rested at the client point: the pop-up of the unit there
    // (the month page's arrows and count square: their text), or none.
    void OnHover(int x, int y);
    void HideHover();
    // The pop-up's title for a unit of the view's kind.
    std::u16string HoverTitle(const CalendarTime& unit) const;
    void OnCountsArrived(CountsArrived* counts);
    void OnRangeArrived(const CalendarRange& range);
    void ComputeCellSize();
    static long long KeyOf(const CalendarTime& t);

    // The counts by unit start (user-interface thread only).
    std::map<long long, std::vector<INT64>> counts;
    int scrollTotal = 0;
    bool trackingMouse = false;
    std::unique_ptr<IInfoTipPictures> tipPictures;
    std::unique_ptr<CThumbnailInfoTips> hoverTip;
    std::u16string hoverTitle, hoverLine;
};
