/*
 * Answers calendar count requests in the background and keeps the answers, so a span asked again
 * at the same level needs no new catalog query. RequestDateCounts stores the level's keep window
 * and queues the span; one worker thread takes it, finds or counts its set, sends a notice, then
 * drops that level's sets outside the window. Reload empties the queue and the sets and starts a
 * thread that looks up the catalog's date range. The source at the end turns such questions into
 * calls on the catalog access, after Select has chosen the date field and filter.
 */
#include "Products/Lumio/browse/calendar/CalendarCache.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/Records.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace calendar_cache
{
// The catalog's granularity and the answer's notice per level.
constexpr int kGranularityOfLevel[CCalendarCache::kLevels] = {1, 2, 3};
constexpr int kNoticeOfLevel[CCalendarCache::kLevels] = {kCalendarMonthCounts, kCalendarDayCounts,
                                                         kCalendarHourCounts};
constexpr int kHiddenTag = 14;            // the hidden flag's metadata tag
constexpr int kAssetChangeFlagsMask = 0xF; // the changes that move counts

int YearsOf(const CalendarTime& start, const CalendarTime& end) { return end.year - start.year + 1; }
// Adds each month's own length, which keeps the day of the month: 1 January plus 31 days is 1
// February. Both ends count, so 1 May to 31 July gives 3. The cap ends the loop when end lies
// before start and the two months never meet.
int MonthsOf(const CalendarTime& start, const CalendarTime& end)
{
    int count = 1;
    CalendarTime date = start;
    while ((date.year != end.year || date.month != end.month) && count < 100000)
    {
        date = CalendarPlusDays(date, DaysInMonth(date.year, date.month));
        ++count;
    }
    return count;
}
// Both dates are set to noon, so only the days matter: 3 May 23:00 to 4 May 01:00 gives 2. An end
// before the start gives 1.
int DaysOf(const CalendarTime& start, const CalendarTime& end)
{
    CalendarTime a(start.year, start.month, start.day, 12, 0, 0);
    const CalendarTime b(end.year, end.month, end.day, 12, 0, 0);
    int count = 1;
    while (CalendarBefore(a, b) && count < 10000000)
    {
        a = CalendarPlusDays(a, 1);
        ++count;
    }
    return count;
}
// 5 March 2024 09:07 gives 202403050907. Without the padding, 11 January and 1 November would both
// begin with 2024111. Seconds are left out, so times within one minute share a key.
std::string DateKey(const CalendarTime& t)
{
    const auto pad = [](int v) { return v < 10 ? "0" : ""; };
    char text[64];
    snprintf(text, sizeof text, "%d%s%d%s%d%s%d%s%d", t.year, pad(t.month), t.month, pad(t.day), t.day, pad(t.hour),
             t.hour, pad(t.minute), t.minute);
    return text;
}
} // namespace calendar_cache

using namespace calendar_cache;

// ---- the state -------------------------------------------------------------------------------

struct CCalendarCache::State
{
    // Carries the tag and filter setting as they were when the span was asked; a later
    // SetCountOptions does not alter a waiting request.
    struct Request
    {
        CalendarTime start, end;
        int level = 0;
        int dateTag = 76;
        int useFileListFilters = 1;
    };
    struct Set
    {
        // Kept with the set so that pruning can find the set's entry in the map.
        std::string key;
        CalendarTime start, end;
        std::vector<CDBDateCountRec> records;
    };

    CalendarCacheOptions options;
    // Atomic because the range threads read these two while a caller may be setting them.
    std::atomic<int> dateTag{76};
    std::atomic<int> useFileListFilters{1};

    mutable std::mutex queueLock; // the queue, the worker's idleness, quitting
    std::condition_variable workSignal;
    mutable std::condition_variable idleSignal;
    std::deque<Request> queue;
    bool working = false;
    bool quit = false;

    mutable std::mutex cacheLock; // the answers, the catalog range
    // Points to sets owned by the level tables. An entry must go whenever its set goes, or a later
    // request would find a dangling pointer.
    std::map<std::string, Set*> map;
    std::vector<std::unique_ptr<Set>> levels[kLevels]; // by start date
    CalendarTime first, last;
    // The keep windows, written by the caller and read by the worker: a
    // lock of their own, so that a request never waits for a question.
    mutable std::mutex windowLock;
    CalendarRange keep[kLevels];

    std::thread worker;
    std::mutex rangeLock;
    std::vector<std::thread> rangeThreads;
};

CCalendarCache::CCalendarCache(const CalendarCacheOptions& options) : state(std::make_unique<State>())
{
    // Work reads the options without a lock, so they are in place before the thread starts.
    state->options = options;
    state->worker = std::thread([this] { Work(); });
}

CCalendarCache::~CCalendarCache()
{
    {
        std::lock_guard hold(state->queueLock);
        // Waiting requests are dropped, because Work returns only when it finds the queue empty; a
        // question already in progress is still finished and told.
        state->queue.clear();
        state->quit = true;
    }
    state->workSignal.notify_all();
    // The worker and the range threads use this object and its state, so both are joined before
    // either is destroyed.
    state->worker.join();
    std::vector<std::thread> ranges;
    {
        std::lock_guard hold(state->rangeLock);
        ranges.swap(state->rangeThreads);
    }
    for (std::thread& t : ranges)
        t.join();
}

// Applies to requests made from now on. The key holds neither value, so sets already kept go on
// answering with their former counts until they are pruned or Reload empties them.
void CCalendarCache::SetCountOptions(int tag, int useFilters)
{
    state->dateTag = tag;
    state->useFileListFilters = useFilters;
}

CalendarRange CCalendarCache::KeepWindow(const CalendarTime& start, const CalendarTime& end, int level)
{
    CalendarRange window(start, end);
    switch (level)
    {
    case 0: {
        // Four times the asked span is kept on each side: 2020 to 2022 is 3 years, so the window
        // runs from 2008 to 2034.
        const int c = YearsOf(start, end);
        window.start.year -= 4 * c;
        window.end.year += 4 * c;
        break;
    }
    case 1: {
        // Eight times the span on each side, moved month by month since lengths differ. From a
        // first of the month, one day back and then the length less one gives the previous first:
        // 1 March 2024, 29 February, 1 February. The end moves likewise from last day to last day,
        // so June 2024 keeps October 2023 to February 2025.
        const int c = MonthsOf(start, end);
        for (int i = 0; i < 8 * c; ++i)
        {
            window.start = CalendarPlusDays(window.start, -1);
            window.start = CalendarPlusDays(window.start, -(DaysInMonth(window.start.year, window.start.month) - 1));
            window.end = CalendarPlusDays(window.end, 1);
            window.end = CalendarPlusDays(window.end, DaysInMonth(window.end.year, window.end.month) - 1);
        }
        break;
    }
    default: {
        // One day asked keeps 32 days on each side, three days keep 96.
        const int c = DaysOf(start, end);
        window.start = CalendarPlusDays(start, -32 * c);
        window.end = CalendarPlusDays(end, 32 * c);
        break;
    }
    }
    return window;
}

CalendarRange CCalendarCache::RequestRange(const CalendarTime& start, const CalendarTime& end, int level)
{
    if (level == 0)
        return {start, end};
    if (level == 1)
    {
        // Steps past the last month and takes one second off: 1 May 00:00:00 with two months
        // reaches 1 July, so the range ends on 30 June at 23:59:59.
        const int c = MonthsOf(start, end);
        CalendarTime to = start;
        for (int i = 0; i < c; ++i)
            to = CalendarPlusDays(to, DaysInMonth(to.year, to.month));
        return {start, MinusSecond(to)};
    }
    // The end is rebuilt from the start day with the end's time of day. For 3 May to 5 May
    // 23:59:59 the count is 3, so two days are added to 3 May 23:59:59.
    const int c = DaysOf(start, end);
    const CalendarTime to(start.year, start.month, start.day, end.hour, end.minute, end.second);
    return {start, CalendarPlusDays(to, c - 1)};
}

std::string CCalendarCache::RequestKey(const CalendarTime& start, const CalendarTime& end, int level)
{
    // The level is part of the key: one span asked at two levels has two answers.
    return std::to_string(level) + ":" + DateKey(start) + DateKey(end);
}

// True means the span was queued, not answered; the counts come with the notice. A request pushed
// out of a full queue gets no notice.
bool CCalendarCache::RequestDateCounts(const CalendarTime& start, const CalendarTime& end, int level)
{
    if (level < 0 || level >= kLevels || CalendarBefore(end, start))
        return false;
    {
        // The window is stored before the request is queued. In the other order the worker could
        // answer first and prune the new set by the previous window.
        std::lock_guard hold(state->windowLock);
        state->keep[level] = KeepWindow(start, end, level);
    }
    const CalendarRange asked = RequestRange(start, end, level);
    State::Request request{asked.start, asked.end, level, state->dateTag.load(), state->useFileListFilters.load()};
    {
        std::lock_guard hold(state->queueLock);
        state->queue.push_back(request);
        if (int(state->queue.size()) > kMaxWaiting)
            state->queue.pop_front(); // the oldest no longer matches what is shown
    }
    state->workSignal.notify_one();
    return true;
}

CalendarRange CCalendarCache::GetKeepWindow(int level) const
{
    std::lock_guard hold(state->windowLock);
    return level >= 0 && level < kLevels ? state->keep[level] : CalendarRange();
}

int CCalendarCache::CountKept() const
{
    std::lock_guard hold(state->cacheLock);
    return int(state->map.size());
}

// The request the worker is busy with has left the queue and is not counted.
int CCalendarCache::CountWaiting() const
{
    std::lock_guard hold(state->queueLock);
    return int(state->queue.size());
}

// Covers the request queue only; a range lookup started by Reload may still be running when this
// returns.
void CCalendarCache::WaitUntilIdle() const
{
    std::unique_lock hold(state->queueLock);
    state->idleSignal.wait(hold, [&] { return state->queue.empty() && !state->working; });
}

void CCalendarCache::Work()
{
    for (;;)
    {
        State::Request request;
        {
            std::unique_lock hold(state->queueLock);
            // Idleness is declared under the same lock that guards the queue, and working is set
            // again in the same hold that takes a request. A waiter therefore cannot see an empty
            // queue while a taken request looks finished.
            state->working = false;
            state->idleSignal.notify_all();
            state->workSignal.wait(hold, [&] { return state->quit || !state->queue.empty(); });
            if (state->queue.empty())
                return; // asked to quit with nothing waiting
            request = state->queue.front();
            state->queue.pop_front();
            state->working = true;
        }
        // Held from the lookup to the end of pruning, so Reload cannot free the set while it is
        // being filled or told.
        std::lock_guard hold(state->cacheLock);
        const std::string key = RequestKey(request.start, request.end, request.level);
        State::Set* set = nullptr;
        if (auto found = state->map.find(key); found != state->map.end())
            set = found->second;
        else
        {
            auto made = std::make_unique<State::Set>();
            made->key = key;
            made->start = request.start;
            made->end = request.end;
            // Without a source the records stay empty too. The empty set is kept like any other,
            // so the same span is not counted again while it stays in the cache.
            if (state->options.source &&
                !state->options.source->CountDates({request.start, request.end, kGranularityOfLevel[request.level],
                                                    request.dateTag, request.useFileListFilters},
                                                   made->records))
                made->records.clear(); // a failed question is an empty answer
            set = made.get();
            auto& table = state->levels[request.level];
            size_t at = 0;
            // Sets with an equal start go behind those already there, which keeps the table sorted
            // by start.
            while (at < table.size() && !CalendarBefore(set->start, table[at]->start))
                ++at;
            state->map[key] = set;
            table.insert(table.begin() + std::ptrdiff_t(at), std::move(made));
        }
        CalendarDateCountSetUT notice;
        notice.kind = kNoticeOfLevel[request.level];
        notice.count = int(set->records.size());
        // Points into the set's own records, which is why the lock stays held through Notify. An
        // observer that calls CountKept or Reload from within that call would wait for a lock this
        // thread already holds.
        notice.records = set->records.empty() ? nullptr : set->records.data();
        notice.start = set->start;
        notice.end = set->end;
        Notify(&notice);
        // Sets outside the level's window go, the new one too when the
        // window has moved on since it was asked.
        auto& table = state->levels[request.level];
        CalendarRange window;
        {
            // Taken inside cacheLock. Code that needs both locks must keep this order, or two
            // threads could block each other.
            std::lock_guard held(state->windowLock);
            window = state->keep[request.level];
        }
        // A set stays only when it lies wholly inside the window. Going backwards means an erase
        // shifts only entries already visited.
        for (size_t i = table.size(); i-- > 0;)
            if (CalendarBefore(table[i]->start, window.start) || CalendarBefore(window.end, table[i]->end))
            {
                // The map entry goes first, since the key passed here belongs to the set that the
                // next line destroys.
                state->map.erase(table[i]->key);
                table.erase(table.begin() + std::ptrdiff_t(i));
            }
    }
}

// Dropped requests are not asked again; a caller that still wants counts must request them anew.
void CCalendarCache::Reload()
{
    {
        std::lock_guard hold(state->queueLock);
        state->queue.clear();
    }
    {
        // Waits for a question in progress: its answer is told, kept, then emptied here.
        std::lock_guard hold(state->cacheLock);
        state->map.clear();
        for (auto& table : state->levels)
            table.clear();
    }
    std::lock_guard hold(state->rangeLock);
    state->rangeThreads.emplace_back([this] { FindRange(); });
}

void CCalendarCache::FindRange()
{
    CalendarTime first, last;
    // A failed lookup leaves the previous range in place, and the notice then repeats it.
    const bool found = state->options.source &&
                       state->options.source->GetDateRange(state->dateTag, state->useFileListFilters, first, last);
    CalendarDateRangeUT notice;
    notice.kind = kCalendarCatalogRange;
    {
        std::lock_guard hold(state->cacheLock);
        if (found)
        {
            // Day 0 marks a missing date: the catalog has no dated items, so the kept range is
            // emptied. Otherwise it is widened to whole years: 3 May 2019 to 10 February 2023
            // becomes 1 January 2019 to 31 December 2023.
            if (first.day == 0 || last.day == 0)
                state->first = state->last = CalendarTime();
            else
            {
                state->first.Set(first.year, 1, 1, 0, 0, 0);
                state->last.Set(last.year, 12, 31, 23, 59, 59);
            }
        }
        notice.start = state->first;
        notice.end = state->last;
    }
    // Sent after the lock is released, which is possible because the notice holds its own copies
    // of the dates.
    Notify(&notice);
}

// Asks the source directly on the caller's thread, past the queue and the cache. A result with day
// 0 counts as nothing found.
bool CCalendarCache::FindNextDateWithItems(const CalendarTime& after, CalendarTime& found)
{
    return state->options.source &&
           state->options.source->FindDate(true, state->dateTag, state->useFileListFilters, after, found) &&
           found.day != 0;
}

bool CCalendarCache::FindPrevDateWithItems(const CalendarTime& before, CalendarTime& found)
{
    return state->options.source &&
           state->options.source->FindDate(false, state->dateTag, state->useFileListFilters, before, found) &&
           found.day != 0;
}

// Bypasses the cache and sends no notice. It takes the catalog's granularity rather than a level,
// so day counts are 2 here and level 1 in RequestDateCounts.
bool CCalendarCache::CountDates(const CalendarTime& start, const CalendarTime& end, int granularity,
                                std::vector<CDBDateCountRec>& out)
{
    if (start.day == 0 || end.day == 0 || !state->options.source)
        return false;
    return state->options.source->CountDates({start, end, granularity, state->dateTag, state->useFileListFilters},
                                             out);
}

// Returns 1 for the kinds it handles, even when no message is posted, and 0 for others. The kept
// sets are not touched here.
int CCalendarCache::Update(Observable*, UpdateType* what)
{
    if (!what)
        return 0;
    const HWND view = static_cast<HWND>(state->options.view);
    if (what->kind == kUpdateAssetUpdated)
    {
        const int flags = static_cast<DatabaseAssetUpdatedUT*>(what)->value;
        // Posted rather than sent, so the notifying thread does not wait for the view. Flags
        // outside the mask alone, such as 0x10, post nothing.
        if ((flags & kAssetChangeFlagsMask) && view)
            PostMessageW(view, kMessageCatalogChanged, WPARAM(flags), 0);
        return 1;
    }
    if (what->kind == kUpdateKind39)
    {
        if (view)
            PostMessageW(view, kMessageClearSelection, 0, 0);
        return 1;
    }
    return 0;
}

// ---- the catalog's counts --------------------------------------------------------------------

namespace calendar_cache
{
class CatalogCountSource : public CalendarCountSource
{
public:
    explicit CatalogCountSource(const CatalogCountSourceOptions& options)
        : data(options.data), host(options.host), withoutHost(options.withoutHost)
    {
    }

    bool CountDates(const CalendarCountQuestion& q, std::vector<CDBDateCountRec>& out) override
    {
        Selection s;
        // Select comes before every query because the date field is set on the access object and
        // not passed with the call.
        if (!Select(q.dateTag, q.useFileListFilters, s))
            return false;
        FILETIME from{}, to{};
        if (!CalendarTimeToFileTime(q.start, from) || !CalendarTimeToFileTime(q.end, to))
            return false;
        CDBDateCountMap counts;
        if (!s.access->GetDateCount(s.hiddenField, s.hiddenField ? 1 : 0, CDBTimestamp(from), CDBTimestamp(to),
                                    q.granularity, s.filter, &counts))
            return false;
        // Reached only on success, so a failed query leaves the caller's vector as it was. The
        // records are copied because the map ends with this method.
        out.clear();
        for (const CDBDateCountRec* record : counts.Items())
            out.push_back(*record);
        return true;
    }
    bool GetDateRange(int tag, int useFilters, CalendarTime& first, CalendarTime& last) override
    {
        Selection s;
        if (!Select(tag, useFilters, s))
            return false;
        CDBTimestamp a, b;
        if (!s.access->GetDateRange(s.hiddenField, s.hiddenField ? 1 : 0, CDBTimestamp{}, CDBTimestamp{}, s.filter, &a,
                                    &b))
            return false;
        first = CalendarTime(), last = CalendarTime();
        // No dates is a success with empty times, which lets FindRange clear its range; a false
        // return would make it keep the old one.
        if (a.value == 0 || b.value == 0)
            return true;
        return CalendarTimeFromFileTime(a, first) && CalendarTimeFromFileTime(b, last);
    }
    bool FindDate(bool next, int tag, int useFilters, const CalendarTime& from, CalendarTime& found) override
    {
        Selection s;
        FILETIME at{};
        if (!Select(tag, useFilters, s) || !CalendarTimeToFileTime(from, at))
            return false;
        CDBTimestamp result;
        const bool ok = next ? s.access->GetNextDate(s.hiddenField, s.hiddenField ? 1 : 0, at, s.filter, &result)
                             : s.access->GetPreviousDate(s.hiddenField, s.hiddenField ? 1 : 0, at, s.filter, &result);
        // A zero timestamp means that no item lies in that direction.
        return ok && result.value != 0 && CalendarTimeFromFileTime(result, found);
    }

private:
    struct Selection
    {
        CCatalogAccess* access = nullptr;
        INT64 hiddenField = 0;
        CatalogAssetTypeFilter filter;
    };
    // The catalog access with the date field of the tag, the asset types
    // the file list shows (pictures and media when its filters are not
    // used) and the hidden flag's field while hidden files are not shown.
    bool Select(int tag, int useFilters, Selection& s)
    {
        // A null or different data manager gives no access, and Select then fails.
        auto* catalog = dynamic_cast<CCatalogDataManager*>(data);
        s.access = catalog ? catalog->GetCatalogAccess() : nullptr;
        const INT64 dateField = CatalogFieldQueryId(data, tag);
        if (!s.access || dateField == 0)
            return false;
        std::lock_guard hold(accessLock);
        s.access->SetCalendarDateFieldID(dateField);
        // These settings serve when there is no host or it has no options; otherwise the file
        // list's current ones replace them, read under their lock.
        CalendarShownFiles shown = withoutHost;
        if (COptions* store = host ? host->GetOptions() : nullptr)
        {
            auto held = store->GetFileListOptions().Lock();
            shown = {held->showAllFiles,     held->showImageFiles, held->showMediaFiles,
                     held->showArchiveFiles, held->showFolders,    held->showHiddenFiles};
        }
        if (!useFilters)
            s.filter.images = s.filter.media = 1;
        else
        {
            s.filter.allTypes = shown.all;
            s.filter.images = shown.images;
            s.filter.media = shown.media;
            s.filter.archives = shown.archives;
            s.filter.folders = shown.folders;
        }
        // Applied even when the file list filters are not used. Zero means no restriction on the
        // hidden flag, and the queries then pass 0 as the paired value too.
        s.hiddenField = shown.hidden ? 0 : CatalogFieldQueryId(data, kHiddenTag);
        return true;
    }

    CDataManager* data;
    IBrowser* host;
    CalendarShownFiles withoutHost;
    std::mutex accessLock;
};
} // namespace calendar_cache

std::unique_ptr<CalendarCountSource> MakeCatalogCountSource(const CatalogCountSourceOptions& options)
{
    return std::make_unique<CatalogCountSource>(options);
}
