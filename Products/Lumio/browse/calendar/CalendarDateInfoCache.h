// The calendar's day-picture cache: each day's description and picture.
// The catalog keeps both in its date-information records, one per day; a
// day without a chosen picture shows one the catalog picks from the day's
// pictures. The expanded month view and the events list ask for the days
// they show; a day not yet known goes to the worker, which asks the
// catalog, makes sure the picture's thumbnail is in the data cache, and
// tells the observers (CalendarDateRangeUT, kind 29, the day at 00:00:00
// as start and end) on the worker thread.
//
//     CCalendarDateInfoCache days({.data = manager, .pictures = dataCache});
//     days.Attach(view);              // hears kind 29
//     days.LoadDateInfoRecords();     // once
//     CCalendarDateInfo day;
//     if (!days.GetDayInfo(date, day)) // resolved later, on the worker
//         ...;
//
// Threads and locks: any thread may ask; the worker is the cache's own and
// is joined by the destructor once the queue is empty. Three locks, never
// nested: the queue lock, the day-map lock and the record-map lock (held
// through a catalog write, so a write and the map agree). The catalog's
// question for a day's picture runs without a lock.
#pragma once

#include "Common/catalog/Records.h"
#include "Common/foundation/Observer.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"

#include <memory>

class CDataManager;
class CDataCache;
class CDIBPtr;

// One resolved day: its date, description and picture (empty when none).
struct CCalendarDateInfo
{
    CDBDate date;
    CString description;
    DirEntryRefCountPtr picture;
};

struct CalendarDateInfoCacheOptions
{
    CDataManager* data = nullptr;  // the catalog's data manager; not owned
    CDataCache* pictures = nullptr; // the thumbnails; not owned, null: no pictures
    int thumbnailSide = 160;       // the thumbnail size the worker makes sure of
    int dateTag = 10;              // the metadata tag whose date places items on days
};

class CCalendarDateInfoCache : public Observable
{
public:
    explicit CCalendarDateInfoCache(const CalendarDateInfoCacheOptions& options);
    // Resolves what is still queued, then ends the worker.
    ~CCalendarDateInfoCache();
    CCalendarDateInfoCache(const CCalendarDateInfoCache&) = delete;
    CCalendarDateInfoCache& operator=(const CCalendarDateInfoCache&) = delete;

    void SetDateTag(int tag);
    // The catalog's date-information records, read once: false when read
    // already or when the read fails.
    bool LoadDateInfoRecords();
    // True with the day when it is resolved already. A stored record with
    // an assigned picture resolves it at once; otherwise the day is queued.
    bool GetDayInfo(const CDBDate& date, CCalendarDateInfo& out);
    // The day's picture when its thumbnail is at hand (never decoded here);
    // otherwise the day is queued and false answered.
    bool GetDayPicture(const CDBDate& date, CDIBPtr& picture, int width, int height);
    bool LookupDayInfo(const CDBDate& date, CCalendarDateInfo& out) const;
    bool LookupDateInfoRecord(const CDBDate& date, CDBDateInfoRec& out) const;
    bool StoreDayInfo(const CCalendarDateInfo& day);
    bool RemoveDayInfo(const CDBDate& date);
    // The day's description and picture into the catalog: with neither the
    // record is deleted. False when the picture is not catalogued or the
    // catalog refuses. The resolved days are not touched.
    bool WriteDateInfo(const CCalendarDateInfo& day);
    void QueueDate(const CDBDate& date);
    // Forgets the queued and resolved days (the records stay).
    void Clear();

    // For the tests: days waiting, days resolved, passes the worker made.
    int CountQueued() const;
    int CountResolved() const;
    int CountWorkerPasses() const;
    // Blocks until the queue is empty and the worker idle.
    void WaitUntilIdle() const;

private:
    struct State;
    void Work();
    void Resolve(const CDBDate& date);
    std::unique_ptr<State> state;
};
