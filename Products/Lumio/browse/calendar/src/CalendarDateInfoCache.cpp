// The day-picture cache: the catalog's date-information records, the days
// resolved so far and the worker that resolves the others.
#include "Products/Lumio/browse/calendar/CalendarDateInfoCache.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/DataCache.h"
#include "Common/items/DirEntry.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// A day's key: its date to the millisecond, as the catalog compares dates.
ULONGLONG KeyOf(const CDBDate& date) { return date.value / 10000; }
} // namespace

// Three locks guard separate parts: queueLock the queue, the two flags and the pass count, dayLock
// the resolved days, recordLock the records and their loaded flag. The methods here never hold two
// of them at once, so there is no lock order to keep; a change that nests them would need one.
struct CCalendarDateInfoCache::State
{
    CalendarDateInfoCacheOptions options;
    // Atomic because SetDateTag may write it while the worker reads it in Resolve.
    std::atomic<int> dateTag{10};

    mutable std::mutex queueLock;
    std::condition_variable workSignal; // queueLock
    mutable std::condition_variable idleSignal;
    std::deque<CDBDate> queue;
    bool working = false; // the worker holds a date taken from the queue
    bool quit = false;
    int passes = 0;

    mutable std::mutex dayLock;
    std::map<ULONGLONG, CCalendarDateInfo> days;

    mutable std::mutex recordLock;
    std::map<ULONGLONG, CDBDateInfoRec> records;
    bool recordsLoaded = false;

    std::thread worker;

    // Null when the data manager is not a catalog one, so callers check it before use.
    CCatalogAccess* Access() const
    {
        auto* catalog = dynamic_cast<CCatalogDataManager*>(options.data);
        return catalog ? catalog->GetCatalogAccess() : nullptr;
    }
    DirEntryRefCountPtr EntryOf(INT64 asset) const
    {
        auto* catalog = dynamic_cast<CCatalogDataManager*>(options.data);
        return catalog && asset > 0 ? catalog->GetDirEntryForAssetID(asset) : DirEntryRefCountPtr();
    }
};

// The thread starts last, once the options and the tag are in place, because Work may read them at
// once.
CCalendarDateInfoCache::CCalendarDateInfoCache(const CalendarDateInfoCacheOptions& options)
    : state(std::make_unique<State>())
{
    state->options = options;
    state->dateTag = options.dateTag;
    state->worker = std::thread([this] { Work(); });
}

// The flag is set under queueLock so that the worker cannot miss it between testing its condition
// and going to sleep. Dates still queued are resolved before the worker leaves, so the join can
// take as long as they need. It has to finish before the state is destroyed.
CCalendarDateInfoCache::~CCalendarDateInfoCache()
{
    {
        std::lock_guard hold(state->queueLock);
        state->quit = true;
    }
    state->workSignal.notify_all();
    if (state->worker.joinable())
        state->worker.join();
}

void CCalendarDateInfoCache::SetDateTag(int tag) { state->dateTag = tag; }

// Reads the catalog at most once: the flag is set before the attempt, so a later call returns
// false without asking again. True therefore means that this very call filled the records.
bool CCalendarDateInfoCache::LoadDateInfoRecords()
{
    std::lock_guard hold(state->recordLock);
    if (state->recordsLoaded)
        return false;
    state->recordsLoaded = true;
    CCatalogAccess* access = state->Access();
    if (!access)
        return false;
    CDBDateInfoRecMapByDate list;
    const CDBDateInfoOptions all{};
    if (!access->GetDateInfoListByDate(&list, &all))
        return false;
    for (const CDBDateInfoRec* record : list.Items())
        state->records[KeyOf(record->DATEINFDTE)] = *record;
    return true;
}

bool CCalendarDateInfoCache::LookupDayInfo(const CDBDate& date, CCalendarDateInfo& out) const
{
    std::lock_guard hold(state->dayLock);
    auto it = state->days.find(KeyOf(date));
    if (it == state->days.end())
        return false;
    out = it->second;
    return true;
}

// Fields of the caller's record other than the date, the asset and a non-empty description are
// left alone, so it can be filled in beforehand, as Resolve does with the date.
bool CCalendarDateInfoCache::LookupDateInfoRecord(const CDBDate& date, CDBDateInfoRec& out) const
{
    std::lock_guard hold(state->recordLock);
    auto it = state->records.find(KeyOf(date));
    if (it == state->records.end())
        return false;
    out.DATEINFDTE = it->second.DATEINFDTE;
    out.ASSET_ID = it->second.ASSET_ID;
    if (!it->second.DESC.IsEmpty())
        out.DESC = it->second.DESC;
    return true;
}

bool CCalendarDateInfoCache::StoreDayInfo(const CCalendarDateInfo& day)
{
    std::lock_guard hold(state->dayLock);
    state->days[KeyOf(day.date)] = day;
    return true;
}

bool CCalendarDateInfoCache::RemoveDayInfo(const CDBDate& date)
{
    std::lock_guard hold(state->dayLock);
    return state->days.erase(KeyOf(date)) != 0;
}

// Answers true only for a day already in the resolved map. Otherwise it returns false and prepares
// a later call: an assigned picture found in the records is stored at once, and any other day goes
// to the worker.
bool CCalendarDateInfoCache::GetDayInfo(const CDBDate& date, CCalendarDateInfo& out)
{
    if (LookupDayInfo(date, out))
        return true;
    CCalendarDateInfo found;
    found.date = date;
    bool withPicture = false;
    {
        std::lock_guard hold(state->recordLock);
        auto it = state->records.find(KeyOf(date));
        if (it != state->records.end() && (it->second.ASSET_ID != 0 || !it->second.DESC.IsEmpty()))
        {
            if (!it->second.DESC.IsEmpty())
                found.description = it->second.DESC;
            if (it->second.ASSET_ID > 0)
            {
                found.picture = state->EntryOf(it->second.ASSET_ID);
                withPicture = !found.picture.IsNull();
            }
        }
    }
    // A day with just a description is queued too, since a picture may still be found for it;
    // Resolve reads the description from the records again.
    if (withPicture)
        StoreDayInfo(found);
    else
        QueueDate(date);
    return false;
}

// On a thumbnail miss the day is queued again although it is already resolved. Resolve then skips
// the catalog search, prepares the thumbnail and sends a notice if that worked, after which the
// caller can ask again.
bool CCalendarDateInfoCache::GetDayPicture(const CDBDate& date, CDIBPtr& picture, int width, int height)
{
    CCalendarDateInfo day;
    if (!GetDayInfo(date, day) || day.picture.IsNull())
        return false;
    if (state->options.pictures &&
        state->options.pictures->GetThumbnail(day.picture, SIZE{width, height}, picture, CACHE_SOURCE_MEMORY,
                                              /*allowFolders=*/FALSE, /*resolve=*/TRUE) &&
        !picture.IsNull())
        return true;
    // GetDayInfo stores an assigned entry without testing that it is an image, so the test here
    // keeps other entries from being queued for a thumbnail.
    if (day.picture->IsImage())
        QueueDate(date);
    return false;
}

// A date waits in the queue once at most. The one the worker is busy with has already left the
// queue, so it can be queued again meanwhile.
void CCalendarDateInfoCache::QueueDate(const CDBDate& date)
{
    {
        std::lock_guard hold(state->queueLock);
        const ULONGLONG key = KeyOf(date);
        if (std::any_of(state->queue.begin(), state->queue.end(),
                        [&](const CDBDate& waiting) { return KeyOf(waiting) == key; }))
            return;
        state->queue.push_back(date);
    }
    state->workSignal.notify_one();
}

// The catalog records stay loaded, so days asked for again are resolved from them without another
// LoadDateInfoRecords.
void CCalendarDateInfoCache::Clear()
{
    {
        std::lock_guard hold(state->queueLock);
        state->queue.clear();
    }
    std::lock_guard hold(state->dayLock);
    state->days.clear();
}

// A day with neither picture nor description deletes its record; that succeeds only if one was
// stored here. The resolved days are not touched, so GetDayInfo keeps giving the earlier entry
// until StoreDayInfo, RemoveDayInfo or Clear changes it.
bool CCalendarDateInfoCache::WriteDateInfo(const CCalendarDateInfo& day)
{
    std::lock_guard hold(state->recordLock);
    CCatalogAccess* access = state->Access();
    const ULONGLONG key = KeyOf(day.date);
    if (day.picture.IsNull() && day.description.IsEmpty())
    {
        const bool stored = state->records.erase(key) != 0;
        return stored && access && access->DeleteDateInfoByDate(day.date);
    }
    CDBDateInfoRec record;
    record.DATEINFDTE = day.date;
    if (!day.picture.IsNull())
    {
        // A picture without a positive asset ID cannot be recorded. Leaving here keeps both the
        // records and the catalog as they were.
        record.ASSET_ID = day.picture->GetAssetID(/*mode=*/1);
        if (record.ASSET_ID <= 0)
            return false;
    }
    if (!day.description.IsEmpty())
        record.DESC = day.description;
    state->records[key] = record;
    return access && access->UpdateDateInfoByDate(&record, /*addIfMissing=*/1);
}

void CCalendarDateInfoCache::Work()
{
    for (;;)
    {
        CDBDate date;
        {
            std::unique_lock hold(state->queueLock);
            // Done under the lock at the top of each round, so WaitUntilIdle sees the finished
            // date and the state of the queue together.
            state->working = false;
            state->idleSignal.notify_all();
            state->workSignal.wait(hold, [&] { return state->quit || !state->queue.empty(); });
            if (state->queue.empty())
                return; // asked to quit with nothing left
            date = state->queue.front();
            state->queue.pop_front();
            state->working = true;
        }
        // Runs with queueLock released, so callers can go on queueing dates during the slow
        // catalog and thumbnail work.
        Resolve(date);
    }
}

// Runs on the worker thread. An unknown day gets its description from the records and its picture
// from the catalog, then is stored; a known day goes straight to the thumbnail.
void CCalendarDateInfoCache::Resolve(const CDBDate& date)
{
    CCalendarDateInfo day;
    const bool known = LookupDayInfo(date, day);
    if (!known)
    {
        day = CCalendarDateInfo{};
        day.date = date;
        CDBDateInfoRec record;
        record.DATEINFDTE = date;
        if (LookupDateInfoRecord(date, record) && !record.DESC.IsEmpty())
            day.description = record.DESC;
        CCatalogAccess* access = state->Access();
        // A zero field means there is nothing to search by, and the day is stored without a
        // picture.
        const INT64 field = CatalogFieldQueryId(state->options.data, state->dateTag);
        if (access && field)
        {
            const INT64 types[2] = {access->GetImageAssetTypeID(), access->GetMediaAssetTypeID()};
            CDBDateInfoOptions question;
            question.wantImage = 0;
            question.searchAssets = 1;
            question.dateFieldID = field;
            question.assetTypes = types;
            question.assetTypeFlag = 2;
            // The catalog answers ThumbAssetID 0 when the day's assigned
            // picture has its thumbnail: the assigned one is the picture.
            const bool filled = access->FillCalendarThumbnail(&record, &question) && record.NoThumbnail == 0;
            // With ThumbAssetID 57 the asset is 57; with ThumbAssetID 0 and ASSET_ID 42 it is 42;
            // when the catalog did not fill the record it is 0 and the day gets no picture.
            const INT64 asset = !filled ? 0 : record.ThumbAssetID > 0 ? record.ThumbAssetID : record.ASSET_ID;
            if (asset > 0)
            {
                DirEntryRefCountPtr entry = state->EntryOf(asset);
                if (!entry.IsNull() && entry->IsImage())
                    day.picture = entry;
            }
        }
        // Stored even without a picture, so that GetDayInfo finds the day next time and does not
        // queue it over and over.
        StoreDayInfo(day);
    }
    bool withPicture = !day.picture.IsNull();
    if (withPicture)
    {
        const int side = state->options.thumbnailSide;
        withPicture = state->options.pictures &&
                      state->options.pictures->PrepareThumbnail(day.picture, side, side, side, /*fit=*/TRUE,
                                                                /*decodeWhenMissing=*/TRUE, /*forcePreview=*/FALSE) != 0;
    }
    {
        std::lock_guard hold(state->queueLock);
        ++state->passes;
    }
    // A newly resolved day is announced even without a picture, but a known one only when its
    // thumbnail is ready. Otherwise a listener that asks again on each notice would keep queueing
    // a day whose thumbnail cannot be made.
    if (!known || withPicture)
    {
        CalendarDateRangeUT notice;
        notice.kind = kCalendarDayChanged;
        CalendarTimeFromFileTime(date, notice.start);
        notice.start.hour = notice.start.minute = notice.start.second = 0;
        notice.end = notice.start;
        // Sent from the worker thread with no lock held, so a listener may call back into the
        // lookups. The notice is a local and is gone after the call.
        Notify(&notice);
    }
}

int CCalendarDateInfoCache::CountQueued() const
{
    std::lock_guard hold(state->queueLock);
    return int(state->queue.size());
}

int CCalendarDateInfoCache::CountResolved() const
{
    std::lock_guard hold(state->dayLock);
    return int(state->days.size());
}

int CCalendarDateInfoCache::CountWorkerPasses() const
{
    std::lock_guard hold(state->queueLock);
    return state->passes;
}

// An empty queue is not enough, since the last date may still be in work. Calling this from a
// listener on the worker thread would never return, because working stays set until Resolve ends.
void CCalendarDateInfoCache::WaitUntilIdle() const
{
    std::unique_lock hold(state->queueLock);
    state->idleSignal.wait(hold, [&] { return state->queue.empty() && !state->working; });
}
