// The events list (mode 0): every day on which the catalog holds items as
// a card (the day's picture, its long date, its count and its
// description) under a header for its month, newest month and day first.
// Days and whole months chosen become the calendar's date ranges, handed
// to the browser as the file list's dates; Back and Forward choose the
// rows of their steps' dates again. A day's description is typed in place
// (Enter, or a click on the description line of the only chosen card while
// the file list shows the calendar's dates), kept in the catalog through
// the day-picture cache and shown by the other browser frames' lists
// (the browser's kind 67).
//
// The days come from the date-count cache on fetch workers: the first
// fetch after the catalog's range arrives is full, the later ones change
// only the days that changed. Fetches apply in the order they started: a
// fetch that ends after a newer one has applied is dropped, so the newer
// counts stay. Months the user closed stay closed across rebuilds.
//
// A watched program writes "calendar events rows <months> <days>" after
// each rebuild and "calendar description <yyyymmdd> <text>" when a day's
// description is stored or taken from another frame.
//
// Threads and locks: the window's thread does all row work; the fetch
// workers write the month table and the counts under the table lock and
// post the rebuild; the destructor joins them.
#pragma once

#include "Common/catalog/Records.h"
#include "Common/foundation/Observer.h"
#include "Common/ui/GroupingListCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarCountTables.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <map>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCalendarView;
class CCalendarDateInfoCache;
class CLabelEdit;

class CEventsListCtrl : public CGroupingListCtrl, public Observer
{
public:
    enum : UINT
    {
        kMessageEditEnded = WM_USER + 51,    // 1075, from the in-place editor
        kMessageRebuild = WM_USER + 52,      // 1076: wParam 1 after an incremental fetch
        kMessageFetch = WM_USER + 53,        // 1077: lParam a CalendarRange the list deletes
        kMessageCountOptions = WM_USER + 54, // 1078
        kMessageCountsStale = WM_USER + 55,  // 1079
        kMessageSelectRanges = WM_USER + 56, // 1080: lParam the focus flag
        kMessageOpenEditor = WM_USER + 57,   // 1081
        kMessageRepaint = WM_USER + 58,      // 1082
        kMessageDescription = WM_USER + 59,  // 1083: lParam a ReceivedDescription the list deletes
    };
    enum : UINT
    {
        kTextItems = 189, // "%d pictures"
        kTextItem = 190,
        kTextDay = 197, // a month's count of days
        kTextDays = 198,
        kTextSelectedDay = 199, // with the count chosen
        kTextSelectedDays = 200,
        kTextNoDescription = 201,
        kTextEmpty = 1162,
    };
    // Parts of a card's hit.
    enum : int
    {
        kPartCard = 0,
        kPartPicture = 2,
        kPartDescription = 4,
        kPartGlyph = 1, // a header's glyph strip
    };
    static constexpr int kViewModeCards = 6;
    static constexpr int kGlyphStrip = 26;
    static constexpr int kPictureSide = 36;

    explicit CEventsListCtrl(CCalendarView& host);
    ~CEventsListCtrl() override;
    BOOL Create(CWnd* parent, UINT id);

    // The rows covered by the calendar's ranges chosen (the first one
    // focused and shown with focusFirst).
    void SelectRangesInList(bool focusFirst);
    void ClearRangesAndReselect();
    // The day's card focused (an empty date: no focus); false without one.
    bool SelectDay(const CDBDate& date);
    bool GetFocusedDayDate(CDBDate& out) const;
    // Opens the editor on the only chosen card.
    void StartEdit();
    // The day's description into the day-picture cache and the catalog,
    // then to the other frames; false when nothing was stored.
    bool SetDescription(const CDBDate& date, const CString& text);
    // The months the user closed (their first days).
    std::vector<CDBDate> GetCollapsedMonths() const;
    void SetCollapsedMonths(const std::vector<CDBDate>& months);

    int Update(Observable* from, UpdateType* what) override;

    // For the tests: each row as "M yyyy-mm <days> [collapsed]" or
    // "D yyyy-mm-dd <count> [selected]", and the last fetch applied.
    std::vector<std::string> DescribeRows() const;
    int GetAppliedFetch() const;
    int GetStartedFetches() const { return startedFetches; }
    // The row of the day's card, -1 without one.
    int RowOfDay(const CDBDate& date) const;
    // A fetch of [start, end] as the list starts them (for the tests of
    // their order); the list posts its rebuild when it is applied.
    void StartFetch(const CalendarRange& range);
    // Waits for every fetch started so far to end.
    void WaitForFetches();
    // A fetch's answer applied to the tables unless a newer fetch applied
    // first (answered false: the question failed, nothing changes but the
    // order); false when dropped.
    bool ApplyFetch(int sequence, const std::vector<CDBDateCountRec>& records, bool answered);
    // The tables as the list shows them: "yyyy-mm <total>: <day>=<count> ...",
    // newest month and day first.
    std::vector<std::string> DescribeTable() const;

protected:
    int HitTest(CPoint& point, int& row, int& kind, int& part, BOOL noInset) override;
    COLORREF GetBkColor() override;
    BOOL GetGroupCaption(int group, CString& text) override;
    void DrawItem(CDC* dc, const CRect& rect, int row) override;
    int HitTestItemPart(CPoint point, int row) override;
    int HitTestHeaderPart(CPoint point, int row) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ReceivedDescription;
    struct Geometry;
    Geometry CardGeometry(const RECT& row) const;
    void Fetch(const CalendarRange& range, int sequence, bool incremental);
    void Rebuild(bool incremental);
    void OnSelectionChanged();
    void OnPress(UINT flags, CPoint point);
    void OpenEditor();
    void CloseEditor(int row, bool cancelled);
    bool DayOfRow(int row, CDBDate& out) const;
    int CountOfRow(int row) const;
    void DrawCard(HDC dc, const RECT& rect, int row);
    void DrawHeader(HDC dc, const RECT& rect, int row);
    void Paint();
    void NoteCards() const;

    CCalendarView& host;
    CCalendarDateInfoCache* days = nullptr;
    // Guards the month table, the counts and the fetches' order.
    mutable std::mutex tableLock;
    CYearMonthTable months;
    std::map<ULONGLONG, int> counts; // the last applied fetch's days (ms keys) and counts
    int appliedFetch = 0;
    int startedFetches = 0;
    bool firstFetchDone = false;
    std::mutex workersLock;
    std::vector<std::thread> workers;
    std::vector<CDBDate> collapsed;
    int hoverRow = -1;
    int editRow = -1;
    std::unique_ptr<CLabelEdit> editor;
    HFONT boldFont = nullptr;
    int normalHeight = 13, boldHeight = 13;
    bool emptyShown = false;
    int countTag = 0, countFilters = -1;
};
