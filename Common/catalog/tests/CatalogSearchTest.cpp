// The criteria and full-text searches of catalog browsing run through the
// catalog data manager on the catalog's request service, against a catalog
// in a temporary folder: batches of rows with their folders' full paths,
// the columns asked for, the asset ids a search keeps, and a search the
// callback ends.
#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AsyncDatabaseRequestManager.h"
#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/DataManagerHost.h"

#include "AsyncTestSupport.h"
#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace catalog_search_test {

using namespace cattest;

namespace
{
// What a search handed its callback, and the wake-up at its end.
struct Batches
{
    std::mutex lock;
    std::condition_variable ended;
    std::vector<int> statuses;
    std::vector<int> sizes;
    std::vector<BOOL> lasts;
    std::vector<std::string> paths; // folder path "/" name
    std::vector<INT64> assets;
    std::vector<int> ratings; // -1 when the rating was not carried
    int endAfter = 0;         // answer 1 at this call (1-based); 0 never
    bool over = false;

    static int Take(void* context, int status, int, CatalogAssetRows& rows, BOOL last)
    {
        auto* self = static_cast<Batches*>(context);
        std::lock_guard hold(self->lock);
        self->statuses.push_back(status);
        self->sizes.push_back(int(rows.size()));
        self->lasts.push_back(last);
        for (const auto& row : rows)
        {
            self->paths.push_back(Narrow(row->folderPath.GetText()) + "/" + Narrow(row->name.GetText()));
            self->assets.push_back(row->assetId);
            self->ratings.push_back(row->IsKnown(AssetColumn::Rating) ? row->rating : -1);
        }
        const bool ending = self->endAfter != 0 && int(self->statuses.size()) == self->endAfter;
        if (last || ending)
        {
            self->over = true;
            self->ended.notify_all();
        }
        return ending ? 1 : 0;
    }
    bool WaitForEnd()
    {
        std::unique_lock hold(lock);
        return ended.wait_for(hold, std::chrono::milliseconds(kAsyncEventLimit), [this] { return over; });
    }
};

class ACatalogSearch : public CatalogTest
{
protected:
    static constexpr int kPictures = 120; // a batch of 100 and a last one of 20
    static void SetUpTestSuite() { ThreadLib::Init(0); }

    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        registered = ThreadLib::RegisterCurrentThread() != FALSE;
        CreateCatalog("cat");
        if (HasFatalFailure())
            return;
        {
            auto core = std::make_unique<CDBConnectionCore>();
            ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
            CDBTableManager* tables = core->GetTableManager();
            const INT64 rootID = AddRoot(tables, RootRecord(u"/", u"Local", u"A"));
            for (const char16_t* name : {u"Photos", u"Harbour"})
            {
                INT64 folder = 0;
                int created = 0;
                ASSERT_EQ(tables->GetFolderTable()->GetFolderByPath(rootID, name, 1, 0, created, folder,
                                                                    tables->GetAssetTable()),
                          DB_OK);
                const bool photos = name[0] == u'P';
                for (int i = 0; i < (photos ? kPictures : 2); ++i)
                {
                    CDBAssetRec record;
                    record.FOLDER_ID = folder;
                    record.FILE_TP_ID = 2;
                    const std::string file =
                        (photos ? "p" + std::to_string(1000 + i) : "boats" + std::to_string(i)) + ".jpg";
                    record.NAME = Widen(file);
                    record.RATING = i % 5;
                    record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_RATING;
                    if (!photos)
                    {
                        // The boats' captions are what the full-text search finds.
                        record.CAPTION = i == 1 ? u"fishing boats at dawn" : u"boats at noon";
                        record.writeMask[0] |= ASSET_CAPTION;
                    }
                    ASSERT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
                    ids[file] = record.ASSET_ID;
                    ratings[file] = record.RATING;
                }
            }
        }
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(
            CDBConnectionPoolOptions{.passMilliseconds = 20, .shutdownPauses = 0});
        queries = std::make_unique<CAsyncQueryManager>();
        ASSERT_EQ(queries->Start(CLocalProtocols::QueryCompletion(pool.get())), 1);
        operations = std::make_unique<CLocalProtocols>(pool.get());
        operations->SetQueryManager(queries.get());
        path = Widen(Folder("cat"));
        manager = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = path.GetString(), .mode = 0, .operationSet = operations.get()});
        ASSERT_EQ(manager->OpenCatalog(), 1);
        // The process's request service runs the posted searches.
        ASSERT_EQ(Requests().StartRequests(), 1);
        serviceStarted = true;
    }
    void TearDown() override
    {
        // Waits until no search runs: nothing touches the catalog after.
        if (serviceStarted)
            Requests().StopRequests();
        manager.reset();
        SetDataManagerHostCallbacks(nullptr);
        if (queries)
            queries->Shutdown();
        operations.reset();
        queries.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        if (registered)
            ThreadLib::UnregisterCurrentThread();
        CatalogTest::TearDown();
    }
    static CAsyncDatabaseRequestManager& Requests()
    {
        return *CDatabaseRequestManager::Instance().GetAsyncRequests();
    }
    // A criteria search for a name mask with the rating column.
    static CatalogSearch NameSearch(const char16_t* mask)
    {
        CatalogSearch search;
        search.streamed = true;
        search.mask[0] = AssetColumn::Rating;
        search.criteria.nameMask = CWideString(mask);
        return search;
    }

    Watchdog watchdog;
    bool registered = false;
    bool serviceStarted = false;
    std::map<std::string, INT64> ids;
    std::map<std::string, int> ratings;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CAsyncQueryManager> queries;
    std::unique_ptr<CLocalProtocols> operations;
    CString path;
    std::unique_ptr<CCatalogDataManager> manager;
};
} // namespace

TEST_F(ACatalogSearch, streamsItsRowsInBatchesWithTheirFoldersFullPathsAndTheColumnsAskedFor)
{
    Batches batches;
    // "p1*": the folder "Photos" is an asset too.
    ASSERT_TRUE(manager->StartCatalogSearch(NameSearch(u"p1*"), &Batches::Take, &batches));
    ASSERT_TRUE(batches.WaitForEnd());
    Requests().StopRequests(); // no pass comes after the last
    serviceStarted = false;
    ASSERT_EQ(batches.sizes.size(), 2u);
    EXPECT_EQ(batches.sizes[0], 100);
    EXPECT_EQ(batches.sizes[1], kPictures - 100);
    EXPECT_EQ(batches.lasts, (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_EQ(batches.statuses, (std::vector<int>{CATALOG_QUERY_DONE, CATALOG_QUERY_DONE}));
    const std::set<std::string> unique(batches.paths.begin(), batches.paths.end());
    EXPECT_EQ(unique.size(), size_t(kPictures)) << "each file once";
    for (int i = 0; i < kPictures; ++i)
    {
        const std::string file = "p" + std::to_string(1000 + i) + ".jpg";
        EXPECT_EQ(unique.count("/Photos/" + file), 1u) << file;
    }
    for (size_t i = 0; i < batches.paths.size(); ++i)
    {
        const std::string file = batches.paths[i].substr(batches.paths[i].rfind('/') + 1);
        EXPECT_EQ(batches.assets[i], ids[file]) << file;
        EXPECT_EQ(batches.ratings[i], ratings[file]) << file;
    }
}

TEST_F(ACatalogSearch, keepsOnlyTheAssetIdsItIsGiven)
{
    CatalogSearch search = NameSearch(u"*");
    search.criteria.assetIds = {ids["p1007.jpg"], ids["boats1.jpg"]};
    Batches batches;
    ASSERT_TRUE(manager->StartCatalogSearch(search, &Batches::Take, &batches));
    ASSERT_TRUE(batches.WaitForEnd());
    const std::set<std::string> found(batches.paths.begin(), batches.paths.end());
    EXPECT_EQ(found, (std::set<std::string>{"/Photos/p1007.jpg", "/Harbour/boats1.jpg"}));
    EXPECT_EQ(batches.lasts.back(), TRUE);
}

TEST_F(ACatalogSearch, findsByFullTextAndTellsAFailedSearchAsTheLastBatch)
{
    CatalogSearch search;
    search.mode = 1;
    search.streamed = true;
    search.criteria.fullText = CWideString(u"dawn");
    Batches batches;
    ASSERT_TRUE(manager->StartCatalogSearch(search, &Batches::Take, &batches));
    ASSERT_TRUE(batches.WaitForEnd());
    EXPECT_EQ(batches.statuses.back(), CATALOG_QUERY_DONE);
    const std::set<std::string> found(batches.paths.begin(), batches.paths.end());
    EXPECT_EQ(found, std::set<std::string>{"/Harbour/boats1.jpg"});
    // The query service gone, a search ends at once with its failure.
    queries->Shutdown();
    Batches refused;
    ASSERT_TRUE(manager->StartCatalogSearch(NameSearch(u"p*"), &Batches::Take, &refused));
    ASSERT_TRUE(refused.WaitForEnd());
    ASSERT_EQ(refused.statuses.size(), 1u);
    EXPECT_NE(refused.statuses[0], CATALOG_QUERY_DONE);
    EXPECT_EQ(refused.sizes[0], 0);
    EXPECT_EQ(refused.lasts[0], TRUE);
}

TEST_F(ACatalogSearch, endsWhenItsCallbackAnswersOne)
{
    Batches batches;
    batches.endAfter = 1;
    ASSERT_TRUE(manager->StartCatalogSearch(NameSearch(u"p*"), &Batches::Take, &batches));
    ASSERT_TRUE(batches.WaitForEnd());
    Requests().StopRequests(); // waits for the search's worker
    serviceStarted = false;
    EXPECT_EQ(batches.statuses.size(), 1u) << "no batch after the callback ended the search";
    EXPECT_EQ(batches.lasts[0], FALSE);
    ASSERT_TRUE(queries->WaitUntilIdle(kAsyncEventLimit));
    EXPECT_EQ(pool->GetIdleCount(), pool->GetConnectionCount()) << "the search gave its connection back";
}

TEST_F(ACatalogSearch, startsNothingWithoutACallbackOrAService)
{
    Batches batches;
    EXPECT_FALSE(manager->StartCatalogSearch(NameSearch(u"p*"), nullptr, &batches));
    Requests().StopRequests();
    serviceStarted = false;
    EXPECT_FALSE(manager->StartCatalogSearch(NameSearch(u"p*"), &Batches::Take, &batches));
    EXPECT_TRUE(batches.statuses.empty());
}

} // namespace catalog_search_test
