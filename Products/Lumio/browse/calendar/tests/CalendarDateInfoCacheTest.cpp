// The day-picture cache over a real catalog made by the test: three dated
// pictures, two with stored thumbnails, and date-information records (one
// day with an assigned picture and a description, one with a description
// alone). A day with an assigned picture resolves at once on the caller's
// thread; the others go to the worker, which asks the catalog for the
// day's picture and tells the observers on its own thread (kind 29); a day
// waits in the queue once; records written and deleted are what a second
// connection to the catalog reads.
#include "Products/Lumio/browse/calendar/CalendarDateInfoCache.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/Protocols.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/catalog/tests/ThumbnailTestSupport.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/browse/calendar/CalendarCache.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace calendar_date_info_cache_test
{
namespace fs = std::filesystem;

// Midnight of the day, the form in which days are asked for, queued and recorded here.
CDBDate Day(int y, int m, int d)
{
    CDBDate date;
    date.FromSystemTime(SYSTEMTIME{WORD(y), WORD(m), 0, WORD(d), 0, 0, 0, 0});
    return date;
}

// The caches are locals of the tests and borrow the manager and the data cache from here, so they
// are gone before TearDown frees those.
class CalendarDateInfoCache : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the thumbnails stored further down need the plug-ins.
        thumbtest::LoadPlugIns();
        root = fs::temp_directory_path() / ("calendar-dateinfo-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "photos");
        catalogPath = win32::Utf8ToUtf16((root / "catalog").string());
        {
            // The records are written through a connection of their own, whose life ends before
            // the manager opens the catalog.
            CDBConnectionCore core;
            const INT64 folder =
                cattest::MakeVolumeCatalog(catalogPath, {{win32::Utf8ToUtf16((root / "photos").string())}}, core);
            ASSERT_GT(folder, 0);
            const INT64 jpeg = calendartest::AddPictureFileType(core.GetTableManager());
            ASSERT_GT(jpeg, 0);
            // harbour (5 March, assigned to its day), fair (6 March, the
            // catalog's pick for its day), night (7 March, no thumbnail).
            const struct
            {
                const char* name;
                int day, hour;
            } files[] = {{"harbour.jpg", 5, 10}, {"fair.jpg", 6, 14}, {"night.jpg", 7, 22}};
            for (const auto& f : files)
            {
                std::ofstream(root / "photos" / f.name) << "x";
                CDBAssetRec record;
                record.FOLDER_ID = folder;
                record.FILE_TP_ID = jpeg;
                record.NAME = CString(win32::Utf8ToUtf16(f.name).c_str());
                // The pictures are taken at 10, 14 and 22 o'clock while days are asked for at
                // midnight, so finding a day's picture means searching the whole day.
                record.EXIFDATE.FromSystemTime(SYSTEMTIME{2011, 3, 0, WORD(f.day), WORD(f.hour), 0, 0, 0});
                record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_EXIFDATE;
                ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK) << f.name;
                // The ids are kept by name for the records below and for NameOf.
                ids[f.name] = record.ASSET_ID;
            }
            CDBDateInfoRec assigned;
            assigned.DATEINFDTE = Day(2011, 3, 5);
            assigned.ASSET_ID = ids["harbour.jpg"];
            assigned.DESC = u"Harbour day";
            ASSERT_EQ(core.GetTableManager()->GetDateInfoTable()->AddRecord(assigned), DB_OK);
            // ASSET_ID is left unset, so this day has a record but no assigned picture and still
            // needs the worker.
            CDBDateInfoRec described;
            described.DATEINFDTE = Day(2011, 3, 6);
            described.DESC = u"Fair";
            ASSERT_EQ(core.GetTableManager()->GetDateInfoTable()->AddRecord(described), DB_OK);
        }
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        manager = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = catalogPath.c_str(), .operationSet = operations.get()});
        manager->Initialize();
        ASSERT_EQ(manager->OpenCatalog(), 1);
        CCatalogAccess* access = manager->GetCatalogAccess();
        ASSERT_NE(access, nullptr);
        // Thumbnails go through the manager's access, so the catalog must be open by now. One is
        // wide and one is tall; night.jpg gets none, which makes 7 March a day without a picture.
        ASSERT_TRUE(access->StoreLargeThumbnail(ids["harbour.jpg"], thumbtest::Pattern(120, 90), 0));
        ASSERT_TRUE(access->StoreLargeThumbnail(ids["fair.jpg"], thumbtest::Pattern(90, 120), 0));
        pictures = std::make_unique<CDataCache>(DataCacheOptions{.dataManager = manager.get()});
    }
    void TearDown() override
    {
        // The data cache reads through the manager and goes first; the rest follows in the reverse
        // order of making.
        pictures.reset();
        manager.reset();
        operations.reset();
        pool.reset();
        SetDataManagerHostCallbacks(nullptr);
        CDBUpdateNotifQueue::Instance().Reset();
        fs::remove_all(root);
    }
    // The pointers are borrowed, so a cache made with these options must not outlive the fixture's
    // objects.
    CalendarDateInfoCacheOptions Options()
    {
        return {.data = manager.get(), .pictures = pictures.get(), .thumbnailSide = 96, .dateTag = 76};
    }
    // The record a second connection to the catalog reads for the day.
    bool ReadBack(const CDBDate& day, CDBDateInfoRec& out)
    {
        // A new connection reads what is stored in the catalog, not what the cache under test
        // remembers. False means that the connection failed or the day has no record.
        CDBConnectionCore core;
        if (core.Connect(catalogPath.c_str(), /*accessMode=*/0) != DB_OK)
            return false;
        return core.GetTableManager()->GetDateInfoTable()->GetRecordByDate(day, out, DateInfoFillOptions{}) == DB_OK;
    }
    // Gives "" for no entry and "?" for an asset the test did not add, so a failed comparison
    // tells the two apart.
    std::string NameOf(const DirEntryRefCountPtr& entry)
    {
        if (entry.IsNull())
            return "";
        for (const auto& [name, id] : ids)
            if (entry->GetAssetID(/*mode=*/1) == id)
                return name;
        return "?";
    }

    fs::path root;
    std::u16string catalogPath;
    std::map<std::string, INT64> ids;
    DataManagerHostCallbacks host{};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CCatalogDataManager> manager;
    std::unique_ptr<CDataCache> pictures;
};

// The kind-29 notices heard: the day and whether the worker told them.
struct Heard : Observer
{
    // CalendarDateRangeUT also carries the catalog's whole range, so the type alone is not enough
    // and the kind is checked as well.
    int Update(Observable*, UpdateType* what) override
    {
        auto* day = dynamic_cast<CalendarDateRangeUT*>(what);
        if (!day || what->kind != kCalendarDayChanged)
            return 0;
        std::unique_lock hold(lock);
        // A day's notice should have equal start and end. If not, the added words make the
        // comparison of the list fail.
        days.push_back(calendartest::Text(day->start) + (calendartest::Text(day->end) == calendartest::Text(day->start) ? "" : " (end differs)"));
        // Once false it stays false, so a single notice on the test's own thread is enough to
        // fail.
        onOtherThread = onOtherThread && std::this_thread::get_id() != caller;
        // Keeps the worker inside its first notice, so a test can fill the queue without it being
        // emptied. Later notices pass.
        if (holdFirst && days.size() == 1)
        {
            held = true;
            changed.notify_all();
            // The wait gives up the lock, which WaitHeld and Release need to get in.
            changed.wait(hold, [&] { return released; });
        }
        return 1;
    }
    // Returns at once if the notice has already come, so it does not matter which thread is first.
    void WaitHeld()
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return held; });
    }
    void Release()
    {
        std::lock_guard hold(lock);
        released = true;
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> days;
    // Taken when the object is made, so Heard has to be created on the thread that runs the test.
    std::thread::id caller = std::this_thread::get_id();
    bool onOtherThread = true;
    bool holdFirst = false, held = false, released = false;
};

// Follows three days through the cache: one with an assigned picture, one whose picture the
// catalog picks, and one that ends without a picture.
TEST_F(CalendarDateInfoCache, resolvesAnAssignedPictureAtOnceAndTheOthersOnTheWorker)
{
    CCalendarDateInfoCache cache(Options());
    Heard heard;
    cache.Attach(&heard);
    ASSERT_TRUE(cache.LoadDateInfoRecords());
    EXPECT_FALSE(cache.LoadDateInfoRecords()) << "the records are read once";

    // 5 March: its record names harbour.jpg, resolved on this thread.
    CCalendarDateInfo day;
    // The first call returns false even for a day it can resolve at once: it tells whether the day
    // was known before the call. The lookup then finds the entry, and the same call below returns
    // true.
    EXPECT_FALSE(cache.GetDayInfo(Day(2011, 3, 5), day));
    ASSERT_TRUE(cache.LookupDayInfo(Day(2011, 3, 5), day));
    EXPECT_EQ(NameOf(day.picture), "harbour.jpg");
    EXPECT_EQ(std::u16string(day.description.GetString()), u"Harbour day");
    EXPECT_EQ(cache.CountQueued() + cache.CountWorkerPasses(), 0) << "no worker pass for an assigned picture";
    EXPECT_TRUE(cache.GetDayInfo(Day(2011, 3, 5), day));

    // 6 March (a description alone) and 7 March (no record) go to the worker.
    EXPECT_FALSE(cache.GetDayInfo(Day(2011, 3, 6), day));
    EXPECT_FALSE(cache.GetDayInfo(Day(2011, 3, 7), day));
    // The worker resolves the two days in its own time; before this wait the lookups could miss
    // them.
    cache.WaitUntilIdle();
    ASSERT_TRUE(cache.LookupDayInfo(Day(2011, 3, 6), day));
    EXPECT_EQ(NameOf(day.picture), "fair.jpg") << "the catalog's pick for the day";
    EXPECT_EQ(std::u16string(day.description.GetString()), u"Fair");
    ASSERT_TRUE(cache.LookupDayInfo(Day(2011, 3, 7), day));
    // The lookup succeeds with a null picture: that a day has no picture is kept as a result, so
    // it need not be searched again.
    EXPECT_TRUE(day.picture.IsNull()) << "night.jpg has no stored thumbnail";
    {
        // The worker writes these fields under the same lock.
        std::lock_guard hold(heard.lock);
        // The days are told in the order in which they were asked for.
        EXPECT_EQ(heard.days, (std::vector<std::string>{"2011-03-06 00:00:00", "2011-03-07 00:00:00"}));
        EXPECT_TRUE(heard.onOtherThread) << "told on the worker";
    }

    // The picked picture's thumbnail is in the data cache now: the paint gets it.
    CDIBPtr picture;
    ASSERT_TRUE(cache.GetDayPicture(Day(2011, 3, 6), picture, 36, 36));
    EXPECT_FALSE(picture.IsNull());
    EXPECT_FALSE(cache.GetDayPicture(Day(2011, 3, 7), picture, 36, 36)) << "a day without a picture";

    // After Clear a day is resolved again.
    cache.Clear();
    EXPECT_EQ(cache.CountResolved(), 0);
    // False again shows that the kept answer went with Clear; the call queues the day anew.
    EXPECT_FALSE(cache.GetDayInfo(Day(2011, 3, 7), day));
    cache.WaitUntilIdle();
    EXPECT_TRUE(cache.LookupDayInfo(Day(2011, 3, 7), day));
    cache.Detach(&heard);
}

// The worker takes 7 March and is held in its notice. 6 March is queued three times but waits
// once, 5 March makes two waiting, and after the release there have been 1 + 2 = 3 passes.
TEST_F(CalendarDateInfoCache, queuesADayOnceWhileItWaits)
{
    CCalendarDateInfoCache cache(Options());
    Heard heard;
    heard.holdFirst = true; // the worker stays in its first notice
    cache.Attach(&heard);
    cache.QueueDate(Day(2011, 3, 7));
    // Without this wait 7 March might still be in the queue and be counted with the days that
    // follow.
    heard.WaitHeld();
    for (int i = 0; i < 3; ++i)
        cache.QueueDate(Day(2011, 3, 6));
    EXPECT_EQ(cache.CountQueued(), 1);
    cache.QueueDate(Day(2011, 3, 5));
    EXPECT_EQ(cache.CountQueued(), 2);
    heard.Release();
    cache.WaitUntilIdle();
    EXPECT_EQ(cache.CountWorkerPasses(), 3);
    std::lock_guard hold(heard.lock);
    EXPECT_EQ(heard.days.size(), 3u);
    cache.Detach(&heard);
}

// This thread, a second one and the worker all resolve 5 March at about the same time. Twenty
// rounds give their steps a chance to fall in different orders.
TEST_F(CalendarDateInfoCache, keepsOneEntryWhenTwoThreadsResolveOneDay)
{
    CCalendarDateInfoCache cache(Options());
    // The records must be loaded first, so that both callers find the assigned picture and resolve
    // the day on their own threads.
    ASSERT_TRUE(cache.LoadDateInfoRecords());
    for (int round = 0; round < 20; ++round)
    {
        // Each round starts with nothing resolved, or only the first would have a race.
        cache.Clear();
        std::thread other([&] {
            CCalendarDateInfo day;
            cache.GetDayInfo(Day(2011, 3, 5), day);
        });
        cache.QueueDate(Day(2011, 3, 5)); // the worker resolves it too
        CCalendarDateInfo day;
        // The result is ignored here and in the other thread, as it depends on who came first.
        cache.GetDayInfo(Day(2011, 3, 5), day);
        // Both the join and the wait are needed before counting, since either the thread or the
        // worker could still be adding its entry.
        other.join();
        cache.WaitUntilIdle();
        ASSERT_EQ(cache.CountResolved(), 1) << "round " << round;
        ASSERT_TRUE(cache.LookupDayInfo(Day(2011, 3, 5), day));
        EXPECT_EQ(NameOf(day.picture), "harbour.jpg");
    }
}

// One day's record goes through three states: picture and description, description alone, then
// neither, which deletes it. The catalog is read back after each write.
TEST_F(CalendarDateInfoCache, writesAndDeletesTheRecordsASecondConnectionReads)
{
    CCalendarDateInfoCache cache(Options());
    ASSERT_TRUE(cache.LoadDateInfoRecords());
    CCalendarDateInfo night;
    night.date = Day(2011, 3, 7);
    night.description = u"Fireworks";
    night.picture = manager->GetDirEntryForAssetID(ids["night.jpg"]);
    ASSERT_FALSE(night.picture.IsNull());
    ASSERT_TRUE(cache.WriteDateInfo(night));
    CDBDateInfoRec stored;
    ASSERT_TRUE(ReadBack(Day(2011, 3, 7), stored));
    EXPECT_EQ(std::u16string(stored.DESC.GetString()), u"Fireworks");
    EXPECT_EQ(stored.ASSET_ID, ids["night.jpg"]);
    CDBDateInfoRec kept;
    // The cache's own copy must follow the write too, or a later lookup would show the old record.
    ASSERT_TRUE(cache.LookupDateInfoRecord(Day(2011, 3, 7), kept));
    EXPECT_EQ(kept.ASSET_ID, ids["night.jpg"]);

    // The picture removed, the description kept.
    night.picture = DirEntryRefCountPtr();
    // The null picture is written as asset id 0 over the old one, so the assignment is really
    // removed and not just left out of the write.
    ASSERT_TRUE(cache.WriteDateInfo(night));
    ASSERT_TRUE(ReadBack(Day(2011, 3, 7), stored));
    EXPECT_EQ(stored.ASSET_ID, 0);
    EXPECT_EQ(std::u16string(stored.DESC.GetString()), u"Fireworks");

    // Neither: the record goes; a second time there is nothing to delete.
    night.description = u"";
    // With both fields empty the write becomes a deletion and returns true because there was a
    // record to delete.
    ASSERT_TRUE(cache.WriteDateInfo(night));
    EXPECT_FALSE(ReadBack(Day(2011, 3, 7), stored));
    EXPECT_FALSE(cache.LookupDateInfoRecord(Day(2011, 3, 7), kept));
    EXPECT_FALSE(cache.WriteDateInfo(night));

    // A picture the catalog does not know is not written.
    CCalendarDateInfo stranger;
    stranger.date = Day(2011, 3, 8);
    // The file exists on disk but lies outside the photos folder and was never added, so its entry
    // has no asset to assign.
    std::ofstream(root / "stranger.jpg") << "x";
    stranger.picture = manager->GetDirEntry(win32::Utf8ToUtf16((root / "stranger.jpg").string()).c_str());
    // Makes sure the refusal below is due to the unknown asset and not to a null picture, which
    // would ask for a deletion.
    ASSERT_FALSE(stranger.picture.IsNull());
    EXPECT_FALSE(cache.WriteDateInfo(stranger));
    // The refused write must not leave a record for the day.
    EXPECT_FALSE(ReadBack(Day(2011, 3, 8), stored));
}
} // namespace calendar_date_info_cache_test
