// The calendar's date-count cache: how many catalogued items fall on each
// month, day or hour of a span, and where the catalog's dated items begin
// and end. The views ask without waiting (RequestDateCounts); one worker
// runs the questions one at a time through a count source, keeps recent
// answers per level and span, and tells its observers each answer
// (CalendarDateCountSetUT, kinds 23-25) on the worker, under the cache
// lock: an observer copies what it keeps and never calls back into the
// cache from the notice. Reload empties queue and cache and finds the
// catalog's range on a short-lived thread (CalendarDateRangeUT, kind 26).
//
// Levels: 0 the year view (a count per month), 1 the month views (per
// day), 2 the day view (per hour). At most five requests wait; a sixth
// drops the oldest. Each level keeps only the answers inside a window
// around its last request (4 × its years, 8 × its months, 32 × its days on
// each side). An answer is keyed by its level and span, so the year view's
// month counts and a month view's day counts of one span stay apart.
//
// Locks: the queue lock (the waiting requests), the cache lock (the
// answers, held by the worker through a question, its notice and its
// keeping) and the window lock (the keep windows; taken alone, so a
// request never waits for a question). The count options are copied into
// each request when it is made.
//
//     CCalendarCache cache({.source = source.get()});
//     cache.Attach(view);
//     cache.Reload();
//     cache.RequestDateCounts(CalendarTime(2009, 1, 1, 0, 0, 0), CalendarTime(2009, 12, 31, 23, 59, 59), 1);
#pragma once

#include "Common/foundation/Observer.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <memory>
#include <string>
#include <vector>

struct CDBDateCountRec;
class CDataManager;
class IBrowser;

// Notice kinds: the answers of levels 0-2 and the catalog's range.
enum CalendarNoticeKind : int
{
    kCalendarMonthCounts = 23, // level 0
    kCalendarDayCounts = 24,   // level 1
    kCalendarHourCounts = 25,  // level 2
    kCalendarCatalogRange = 26,
    kCalendarDayChanged = 29,
};

// One answer: the records belong to the cache; the notice lives for the call.
struct CalendarDateCountSetUT : UpdateType
{
    int count = 0;
    const CDBDateCountRec* records = nullptr;
    CalendarTime start, end; // the span asked
};

// The catalog's range: 1 January 00:00:00 of the earliest year to
// 31 December 23:59:59 of the latest (all zero for a catalog without dates).
struct CalendarDateRangeUT : UpdateType
{
    CalendarTime start, end;
};

// What the cache asks for a question: the span (the catalog's date form),
// the catalog's granularity (1 month, 2 day, 3 hour), the metadata tag
// whose date counts and whether the file list's filters apply.
struct CalendarCountQuestion
{
    CalendarTime start, end;
    int granularity = 2;
    int dateTag = 76;
    int useFileListFilters = 1;
};

// Where the counts come from; called on the cache's threads.
class CalendarCountSource
{
public:
    virtual ~CalendarCountSource() = default;
    // One record per unit with items, in date order; false when the
    // question fails (the answer is then empty).
    virtual bool CountDates(const CalendarCountQuestion& question, std::vector<CDBDateCountRec>& out) = 0;
    // The earliest and latest dated items (both zero days when none).
    virtual bool GetDateRange(int dateTag, int useFileListFilters, CalendarTime& first, CalendarTime& last) = 0;
    // The next (or previous) date after (before) `from` that has items.
    virtual bool FindDate(bool next, int dateTag, int useFileListFilters, const CalendarTime& from,
                          CalendarTime& found) = 0;
};

// The file list's six show options the counts follow.
struct CalendarShownFiles
{
    int all = 0, images = 0, media = 0, archives = 0, folders = 0, hidden = 0;
};

struct CatalogCountSourceOptions
{
    CDataManager* data = nullptr; // not owned
    IBrowser* host = nullptr;     // its file-list options, read for each question
    CalendarShownFiles withoutHost; // what counts when there is no host
};

// The catalog of the data manager, through its catalog access: the date
// field of the question's tag; with the file list's filters, the asset
// types it shows (all, or those chosen; nothing when neither pictures,
// media nor archives are), else pictures and media; hidden items left out
// unless shown.
std::unique_ptr<CalendarCountSource> MakeCatalogCountSource(const CatalogCountSourceOptions& options);

struct CalendarCacheOptions
{
    CalendarCountSource* source = nullptr; // not owned; outlives the cache
    void* view = nullptr;                  // the calendar view's window (HWND): 1025 and 1026 go there
};

class CCalendarCache : public Observer, public Observable
{
public:
    enum : unsigned
    {
        kMessageClearSelection = 0x401, // WM_USER + 1: the browser's Clear All (39)
        kMessageCatalogChanged = 0x402, // WM_USER + 2: wParam the asset change flags
    };
    static constexpr int kMaxWaiting = 5;
    static constexpr int kLevels = 3;

    explicit CCalendarCache(const CalendarCacheOptions& options);
    // Empties the queue, lets the worker finish its question and waits for
    // every thread of the cache.
    ~CCalendarCache();
    CCalendarCache(const CCalendarCache&) = delete;
    CCalendarCache& operator=(const CCalendarCache&) = delete;

    void SetCountOptions(int dateTag, int useFileListFilters);
    // Moves the level's keep window and queues the question; false (and
    // nothing moved) when end is before start.
    bool RequestDateCounts(const CalendarTime& start, const CalendarTime& end, int level);
    void Reload();
    bool FindNextDateWithItems(const CalendarTime& after, CalendarTime& found);
    bool FindPrevDateWithItems(const CalendarTime& before, CalendarTime& found);
    // The catalog's question without the cache, on the caller's thread.
    bool CountDates(const CalendarTime& start, const CalendarTime& end, int granularity,
                    std::vector<CDBDateCountRec>& out);
    // The browser's notices: asset changes (36) with any of the low four
    // flags post 1026, Clear All (39) posts 1025.
    int Update(Observable* from, UpdateType* what) override;

    // What a level keeps, and the span and key of a request as queued.
    CalendarRange GetKeepWindow(int level) const;
    static CalendarRange RequestRange(const CalendarTime& start, const CalendarTime& end, int level);
    static CalendarRange KeepWindow(const CalendarTime& start, const CalendarTime& end, int level);
    static std::string RequestKey(const CalendarTime& start, const CalendarTime& end, int level);
    // Answers kept, and questions waiting (for the views' tests).
    int CountKept() const;
    int CountWaiting() const;
    // Blocks until the queue is empty and the worker idle.
    void WaitUntilIdle() const;

private:
    struct State;
    void Work();
    void FindRange();
    std::unique_ptr<State> state;
};
