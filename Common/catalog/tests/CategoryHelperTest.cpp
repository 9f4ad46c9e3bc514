// The category helper over a real catalog: a table of entries assigned with
// one asset look-up, each entry on its own asset, the default roots, root
// icons and moves of categories.
#include "Common/catalog/CatalogAssetHelper.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/Category.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/Search.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"

#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <set>

namespace category_helper_test {

using namespace cattest;

namespace
{
class LookUpCounting : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;
    int GetAssetIDList(CAssetDatabase* database, CDBAssetKeyItem* items, int count, int create) override
    {
        ++lookUps;
        const int status = CLocalProtocols::GetAssetIDList(database, items, count, create);
        // The catalog could not make the asset of this one.
        if (failing >= 0 && failing < count)
            items[failing].assetID = 0;
        return status;
    }
    std::atomic<int> lookUps{0};
    int failing = -1;
};

// Files of the test live in the catalog folder "Photos".
class PhotosHelper : public CCatalogAssetHelper
{
public:
    PhotosHelper(CCatalogDataManager* owner, INT64 folder) : CCatalogAssetHelper(owner), folder(folder) {}

protected:
    INT64 EntryFolderID(const DirEntryRefCountPtr&) override { return folder; }

private:
    INT64 folder;
};

class ACategoryHelper : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        core.reset();
        manager = nullptr;
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<LookUpCounting>(pool.get());
        catalogPath = Widen(Folder("cat"));
        dataManager = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = catalogPath.GetString(), .operationSet = operations.get()});
        helper = std::make_unique<PhotosHelper>(dataManager.get(), folder);
        access = dataManager->GetCatalogAccess();
        ASSERT_TRUE(dataManager->IsCatalogOpen());
    }
    void TearDown() override
    {
        helper.reset();
        dataManager.reset();
        SetDataManagerHostCallbacks(nullptr);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        PhotosCatalogTest::TearDown();
    }
    CDirRefTable Entries(std::initializer_list<const char16_t*> names)
    {
        CDirRefTable table;
        for (const char16_t* name : names)
            table.Add(dataManager->GetDirEntry((std::u16string(u"/photos/") + name).c_str()));
        return table;
    }
    INT64 Category(const char16_t* name, INT64& rootID)
    {
        EXPECT_TRUE(helper->AddRoot(u"Places", 0, rootID));
        INT64 top = 0;
        EXPECT_TRUE(access->GetCategoryIDByRootID(rootID, top));
        INT64 made = 0;
        EXPECT_TRUE(access->AddCategory(top, rootID, name, made));
        return made;
    }
    // Names of the assets joined to a category.
    std::set<std::string> Joined(INT64 categoryID)
    {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        EXPECT_TRUE(access->GetCategoryAssetJoinList(categoryID, 0, &joins));
        std::set<std::string> names;
        for (const CDBJoinCategoryAssetRec* join : joins.Items())
        {
            CDBAssetRec* records = nullptr;
            int count = 0;
            const INT64 id = join->ASSET_ID;
            EXPECT_TRUE(access->GetAssetInfo(&id, 1, nullptr, 0, &records, &count));
            std::unique_ptr<CDBAssetRec[]> owned(records);
            if (count == 1)
                names.insert(Utf8(records[0].NAME));
        }
        return names;
    }

    Watchdog watchdog;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<LookUpCounting> operations;
    CString catalogPath;
    std::unique_ptr<CCatalogDataManager> dataManager;
    std::unique_ptr<PhotosHelper> helper;
    CCatalogAccess* access = nullptr;
};

TEST_F(ACategoryHelper, assignsATableOfEntriesWithOneAssetLookUp)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    const int before = operations->lookUps.load();
    ASSERT_TRUE(helper->AssignToCategory(tulips, Entries({u"a.jpg", u"b.jpg", u"c.jpg"})));
    EXPECT_EQ(operations->lookUps.load() - before, 1);
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(ACategoryHelper, leavesOutAnEntryWhoseAssetCannotBeMadeAndKeepsTheOthersOnTheirOwnAssets)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    operations->failing = 1;
    ASSERT_TRUE(helper->AssignToCategory(tulips, Entries({u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg"})));
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(ACategoryHelper, assignsNothingOnceCancelled)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(helper->AssignToCategory(tulips, Entries({u"a.jpg"}), &cancel));
    EXPECT_TRUE(Joined(tulips).empty());
}

TEST_F(ACategoryHelper, givesACatalogWithoutRootsTheFourDefaultRoots)
{
    std::vector<CategoryBranch> branches;
    ASSERT_TRUE(helper->GetRootBranches(branches));
    ASSERT_EQ(branches.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(branches[size_t(i)].icon, IDI_DEFAULT_ROOT_FIRST + i);
        ASSERT_GE(branches[size_t(i)].tree->GetCount(), 1u);
        WCHAR name[128] = {};
        ASSERT_GT(::LoadStringW(nullptr, UINT(IDS_DEFAULT_ROOT_FIRST + i), name, 128), 0);
        EXPECT_EQ(Utf8(branches[size_t(i)].tree->Items()[0]->NAME), Narrow(name));
    }
    std::vector<CategoryBranch> again;
    ASSERT_TRUE(helper->GetRootBranches(again));
    EXPECT_EQ(again.size(), 4u) << "made once";
}

TEST_F(ACategoryHelper, readsAStoredRootIconOfZeroAsTheDefault)
{
    INT64 plain = 0, marked = 0;
    ASSERT_TRUE(helper->AddRoot(u"Plain", 0, plain));
    ASSERT_TRUE(helper->AddRoot(u"Marked", 17214, marked));
    EXPECT_EQ(helper->GetRootIcon(plain), 17216);
    EXPECT_EQ(helper->GetRootIcon(marked), 17214);
    EXPECT_EQ(helper->GetRootIcon(marked + 1000), 0) << "no such root";
    ASSERT_TRUE(helper->SetRootIcon(plain, 17213));
    EXPECT_EQ(helper->GetRootIcon(plain), 17213);
}

TEST_F(ACategoryHelper, movesACategoryToTheTopLevelUnderANewRootOfItsName)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 parent = 0;
    ASSERT_TRUE(helper->MoveCategory(tulips, parent, 17215));
    ASSERT_NE(parent, 0);
    EXPECT_NE(parent, rootID);
    CDBCategoryRec moved;
    ASSERT_TRUE(access->GetCategoryInfo(tulips, &moved));
    EXPECT_EQ(moved.CAT_ROOTID, parent);
    EXPECT_EQ(moved.PRNT_ID, 0);
    EXPECT_EQ(helper->GetRootIcon(parent), 17215);
    CDBCategoryRootRec* roots = nullptr;
    int count = 0;
    ASSERT_TRUE(access->GetCategoryRootList(&roots, &count));
    std::unique_ptr<CDBCategoryRootRec[]> owned(roots);
    bool named = false;
    for (int i = 0; i < count; ++i)
        named |= roots[i].CAT_ROOTID == parent && Utf8(roots[i].NAME) == "Tulips";
    EXPECT_TRUE(named);
}

TEST_F(ACategoryHelper, answersFalseForAMoveTheCatalogRefuses)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 child = 0;
    ASSERT_TRUE(access->AddCategory(tulips, rootID, u"Red", child));
    INT64 parent = child; // under its own child: a cycle
    EXPECT_FALSE(helper->MoveCategory(tulips, parent, 0));
    EXPECT_EQ(parent, child);
    INT64 missing = tulips + 1000;
    EXPECT_FALSE(helper->MoveCategory(missing, parent, 0)) << "no such category";
}

// ---- category changes mark their assets; asset queries -----------------------------------

class CategoryChanges : public ACategoryHelper
{
protected:
    // Assets of files in "Photos", made without any category.
    std::vector<INT64> Assets(std::initializer_list<const char16_t*> names)
    {
        std::vector<CDBAssetKeyItem> items(names.size());
        size_t i = 0;
        for (const char16_t* name : names)
        {
            items[i].folderID = folder;
            items[i].name = name;
            items[i].fileTypeID = kOtherFile;
            ++i;
        }
        EXPECT_EQ(access->GetAssetIDList(items.data(), int(items.size()), /*create=*/1), PROTOCOL_DONE);
        std::vector<INT64> ids;
        for (const CDBAssetKeyItem& item : items)
            ids.push_back(item.assetID);
        return ids;
    }
    // The asset's change mark (VORDBUPOFF); -1 when it cannot be read.
    int Mark(INT64 assetID)
    {
        CDBAssetRec record;
        const DWORD mask[2] = {0, ASSET2_VORDBUPOFF};
        if (!access->GetAssetInfo(assetID, nullptr, 0, &record, mask))
            return -1;
        return record.VORDBUPOFF;
    }
};

TEST_F(CategoryChanges, markAssetsThatJoinOrLeaveACategoryUnlessAskedNotTo)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    const std::vector<INT64> ids = Assets({u"a.jpg", u"b.jpg", u"c.jpg"});
    ASSERT_EQ(ids.size(), 3u);
    for (INT64 id : ids)
        ASSERT_EQ(Mark(id), 0) << "a new asset carries no change";

    ASSERT_TRUE(access->AddAssetsToCategory(tulips, &ids[0], 1, /*skipMarking=*/TRUE));
    EXPECT_EQ(Mark(ids[0]), 0);
    ASSERT_TRUE(access->AddAssetsToCategory(tulips, &ids[1], 1));
    EXPECT_EQ(Mark(ids[1]), 1);
    EXPECT_EQ(Mark(ids[2]), 0) << "only the assets named";
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg", "b.jpg"}));

    ASSERT_TRUE(access->RemoveAssetsFromCategory(tulips, &ids[0], 1));
    EXPECT_EQ(Mark(ids[0]), 1) << "a removal always marks";
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"b.jpg"}));
}

TEST_F(CategoryChanges, markTheAssetsOfADeletedCategoryBeforeItGoes)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 roses = 0;
    INT64 top = 0;
    ASSERT_TRUE(access->GetCategoryIDByRootID(rootID, top));
    ASSERT_TRUE(access->AddCategory(top, rootID, u"Roses", roses));
    const std::vector<INT64> ids = Assets({u"a.jpg", u"b.jpg", u"c.jpg"});
    ASSERT_TRUE(access->AddAssetsToCategory(tulips, ids.data(), 2, /*skipMarking=*/TRUE));
    ASSERT_TRUE(access->AddAssetsToCategory(roses, &ids[2], 1, /*skipMarking=*/TRUE));
    ASSERT_TRUE(access->DeleteCategory(tulips, /*withChildren=*/1));
    EXPECT_EQ(Mark(ids[0]), 1);
    EXPECT_EQ(Mark(ids[1]), 1);
    EXPECT_EQ(Mark(ids[2]), 0) << "another category's asset";
    CDBCategoryRec gone;
    EXPECT_FALSE(access->GetCategoryInfo(tulips, &gone));
    // An empty category has nothing to mark.
    INT64 empty = 0;
    ASSERT_TRUE(access->AddCategory(top, rootID, u"Empty", empty));
    EXPECT_TRUE(access->MarkCategoryAssetsChanged(empty));
}

TEST_F(CategoryChanges, countAndListTheAssetsACategoryQueryFinds)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 top = 0, empty = 0;
    ASSERT_TRUE(access->GetCategoryIDByRootID(rootID, top));
    ASSERT_TRUE(access->AddCategory(top, rootID, u"Empty", empty));
    const std::vector<INT64> ids = Assets({u"a.jpg", u"b.jpg", u"c.jpg"});
    ASSERT_TRUE(access->AddAssetsToCategory(tulips, ids.data(), 2));

    CatalogAssetQuery query;
    query.categories.emplace_back(u"Tulips", top, tulips, 0);
    int count = -1;
    ASSERT_TRUE(access->CountAssets(query, count));
    EXPECT_EQ(count, 2);
    CDirRefTable entries;
    ASSERT_TRUE(access->QueryAssetEntries(query, entries));
    std::set<std::string> paths;
    for (int i = 0; i < entries.GetCount(); ++i)
        paths.insert(Narrow(entries.GetAt(i)->GetPath(FALSE).GetText()));
    EXPECT_EQ(paths, (std::set<std::string>{"/Photos/a.jpg", "/Photos/b.jpg"}));

    CatalogAssetQuery nothing;
    nothing.categories.emplace_back(u"Empty", top, empty, 0);
    CDirRefTable none;
    ASSERT_TRUE(access->QueryAssetEntries(nothing, none)) << "nothing found is no failure";
    EXPECT_EQ(none.GetCount(), 0);
    ASSERT_TRUE(access->CountAssets(nothing, count));
    EXPECT_EQ(count, 0);
}

// What the request service hands the callback of an asynchronous query:
// the names of the assets of every batch, and a signal at the last one.
struct AsyncArrivals
{
    std::mutex lock;
    std::condition_variable done;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    int lastStatus = 0;
    bool last = false;

    static int Record(void* user, const CDBAsyncReport* report, void* payload, int last)
    {
        auto* self = static_cast<AsyncArrivals*>(user);
        std::unique_ptr<CDBAssetBatch> batch(static_cast<CDBAssetBatch*>(payload));
        std::lock_guard hold(self->lock);
        self->threads.push_back(std::this_thread::get_id());
        if (batch)
            for (const CDBAssetRec* record : batch->Items())
                self->names.push_back(Utf8(record->NAME));
        if (last)
        {
            self->lastStatus = report->status;
            self->last = true;
            self->done.notify_all();
        }
        return 0;
    }
    // Waits for the last batch; false when it never came.
    bool WaitForLast()
    {
        std::unique_lock hold(lock);
        return done.wait_for(hold, std::chrono::seconds(60), [this] { return last; });
    }
};

// The process's request service running with a query service over the
// fixture's own pool.
class AsyncCategoryQueries : public CategoryChanges
{
protected:
    static void SetUpTestSuite() { ThreadLib::Init(0); }
    void SetUp() override
    {
        CategoryChanges::SetUp();
        if (HasFatalFailure())
            return;
        registered = ThreadLib::RegisterCurrentThread() != FALSE;
        ASSERT_EQ(queries.Start(CLocalProtocols::QueryCompletion(pool.get())), 1);
        operations->SetQueryManager(&queries);
        ASSERT_EQ(Service().StartRequests(), 1);
        serviceStarted = true;
    }
    void TearDown() override
    {
        if (serviceStarted)
            Service().StopRequests();
        queries.Shutdown();
        if (operations)
            operations->SetQueryManager(nullptr);
        if (registered)
            ThreadLib::UnregisterCurrentThread();
        CategoryChanges::TearDown();
    }
    static CAsyncDatabaseRequestManager& Service()
    {
        return *CDatabaseRequestManager::Instance().GetAsyncRequests();
    }

    CAsyncQueryManager queries;
    bool registered = false;
    bool serviceStarted = false;
};

TEST_F(AsyncCategoryQueries, deliverTheSameAssetsAsTheCountedQueryOnAWorkerOfTheService)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    INT64 top = 0;
    ASSERT_TRUE(access->GetCategoryIDByRootID(rootID, top));
    const std::vector<INT64> ids = Assets({u"a.jpg", u"b.jpg", u"c.jpg", u"tulip field.jpg"});
    ASSERT_TRUE(access->AddAssetsToCategory(tulips, &ids[1], 3, /*skipMarking=*/TRUE));

    CatalogAssetQuery query;
    query.categories.emplace_back(u"Tulips", top, tulips, 0);
    int count = -1;
    ASSERT_TRUE(access->CountAssets(query, count));
    ASSERT_EQ(count, 3);
    AsyncArrivals arrivals;
    ASSERT_TRUE(access->QueryAssetsAsync(&AsyncArrivals::Record, &arrivals, query));
    ASSERT_TRUE(arrivals.WaitForLast()) << "the last batch came";
    {
        std::lock_guard hold(arrivals.lock);
        EXPECT_EQ(arrivals.lastStatus, PROTOCOL_DONE);
        std::multiset<std::string> names(arrivals.names.begin(), arrivals.names.end());
        EXPECT_EQ(names, (std::multiset<std::string>{"b.jpg", "c.jpg", "tulip field.jpg"}))
            << "the category's assets, each once";
        for (const std::thread::id& thread : arrivals.threads)
            EXPECT_NE(thread, std::this_thread::get_id()) << "the callback runs on the service's worker";
    }

    AsyncArrivals text;
    // Names beginning with the term.
    ASSERT_TRUE(access->FullTextSearchAsync(&AsyncArrivals::Record, &text, u"tulip", CDBQueryInterface::FTS_NAMES, {}));
    ASSERT_TRUE(text.WaitForLast());
    {
        std::lock_guard hold(text.lock);
        EXPECT_EQ(text.lastStatus, PROTOCOL_DONE);
        EXPECT_EQ(text.names, std::vector<std::string>{"tulip field.jpg"});
    }
    ASSERT_TRUE(queries.WaitUntilIdle(30000)) << "both queries ended";
    EXPECT_EQ(pool->GetIdleCount(), pool->GetConnectionCount()) << "every connection came back";
}

TEST_F(AsyncCategoryQueries, areRefusedOnceTheServiceStopped)
{
    Service().StopRequests();
    serviceStarted = false;
    AsyncArrivals arrivals;
    CatalogAssetQuery query;
    query.text = u"*";
    EXPECT_FALSE(access->QueryAssetsAsync(&AsyncArrivals::Record, &arrivals, query));
    EXPECT_FALSE(access->FullTextSearchAsync(&AsyncArrivals::Record, &arrivals, u"a", 0, {}));
    std::lock_guard hold(arrivals.lock);
    EXPECT_TRUE(arrivals.names.empty());
    EXPECT_FALSE(arrivals.last) << "nothing ran";
}

TEST_F(CategoryChanges, askTheCalendarNothingForAFilterOfFoldersAlone)
{
    access->SetAssetTypeIDs(/*image=*/11, /*media=*/12, /*archive=*/13);
    access->SetFolderAssetTypeID(14);
    access->SetCalendarDateFieldID(77);
    CatalogAssetTypeFilter folders;
    folders.folders = 1;
    INT64 ids[4] = {};
    int count = 0;
    INT64 dateField = 0;
    EXPECT_FALSE(access->BuildAssetTypeFilter(FALSE, ids, count, dateField, folders));
    CDBTimestamp first, last;
    first.value = last.value = 123456789;
    EXPECT_TRUE(access->GetDateRange(0, 0, CDBTimestamp{}, CDBTimestamp{}, folders, &first, &last));
    EXPECT_EQ(first.value, 0u);
    EXPECT_EQ(last.value, 0u);

    struct Case
    {
        CatalogAssetTypeFilter filter;
        BOOL both;
        std::vector<INT64> ids;
        INT64 dateField;
    };
    const Case cases[] = {
        {{.images = 1}, FALSE, {11}, 77},
        {{.archives = 1, .folders = 1, .images = 1, .media = 1}, FALSE, {11, 14, 12, 13}, 77},
        {{.archives = 1, .noDateField = 1}, FALSE, {13}, 0},
        {{.allTypes = 1}, FALSE, {}, 77},
        {{}, TRUE, {11, 12}, 77},
    };
    for (const Case& c : cases)
    {
        INT64 got[4] = {};
        int n = 0;
        INT64 field = 0;
        ASSERT_TRUE(access->BuildAssetTypeFilter(c.both, got, n, field, c.filter));
        EXPECT_EQ(std::vector<INT64>(got, got + n), c.ids);
        EXPECT_EQ(field, c.dateField);
    }
}

TEST(ACategory, copiesItsFieldsButNeverTheTimeStamp)
{
    CDBCategoryRec record;
    record.CAT_ID = 7;
    record.CAT_ROOTID = 3;
    record.PRNT_ID = 5;
    record.NAME = u"Tulips";
    record.ATTRIBS = 9;
    record.TS.value = 1234567890123ULL;
    CCategory first(record);
    EXPECT_EQ(first.GetID(), 7);
    EXPECT_EQ(first.GetRootID(), 3);
    EXPECT_EQ(first.GetParentID(), 5);
    EXPECT_EQ(Utf8(first.GetName()), "Tulips");
    EXPECT_EQ(first.GetAttributes(), 9);
    EXPECT_TRUE(first.GetRecord().TS.IsNull());

    first.SetSortPosition(4);
    CCategory copy(first);
    copy.SetName(u"Roses");
    EXPECT_EQ(Utf8(first.GetName()), "Tulips") << "the copy has a record of its own";
    EXPECT_EQ(Utf8(copy.GetName()), "Roses");
    EXPECT_EQ(copy.GetSortPosition(), 4);
    EXPECT_NE(&copy.GetRecord(), &first.GetRecord());

    CCategory made(u"Red", /*parentID=*/7, /*categoryID=*/8, /*attributes=*/1);
    EXPECT_EQ(made.GetParentID(), 7);
    EXPECT_EQ(made.GetID(), 8);
    EXPECT_EQ(made.GetRootID(), 0);
    EXPECT_EQ(made.GetSortPosition(), 0);
    made = first;
    EXPECT_EQ(made.GetID(), 7);
}
} // namespace

TEST_F(ACategoryHelper, putsOneEntryIntoACategoryAndTakesItOutThroughTheDataManager)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    // The file's row, made as the helper makes rows, held by its entry.
    CDBAssetKeyItem key;
    key.folderID = folder;
    key.name = u"a.jpg";
    key.fileTypeID = 2;
    access->GetAssetIDList(&key, 1, /*create=*/1);
    ASSERT_NE(key.assetID, 0);
    DirEntryRefCountPtr entry = dataManager->GetDirEntry(u"/photos/a.jpg");
    ASSERT_FALSE(entry.IsNull());
    entry->GetAsset()->Lock();
    entry->GetAsset()->GetRecord()->assetId = key.assetID;
    entry->GetAsset()->Unlock();

    ASSERT_TRUE(dataManager->SetEntryCategory(entry, tulips, /*assign=*/TRUE));
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"a.jpg"}));
    std::vector<CDataManager::CategoryStatus> status;
    ASSERT_TRUE(dataManager->GetCategoryStatusList(&key.assetID, 1, status));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].categoryId, tulips);
    ASSERT_TRUE(dataManager->SetEntryCategory(entry, tulips, /*assign=*/FALSE));
    EXPECT_TRUE(Joined(tulips).empty());
    EXPECT_FALSE(dataManager->SetEntryCategory(DirEntryRefCountPtr(), tulips, TRUE));
}

TEST_F(ACategoryHelper, addsTheRowOfAFileWithoutOneWhenItJoinsACategory)
{
    INT64 rootID = 0;
    const INT64 tulips = Category(u"Tulips", rootID);
    // Entries of the data manager's own folders: the file's folder and its
    // volume are asked of the catalog, which knows neither yet.
    ASSERT_TRUE(dataManager->Initialize());
    const std::string folderPath = Folder("pictures");
    std::filesystem::create_directories(folderPath);
    const std::string file = folderPath + "new.jpg";
    std::ofstream(file) << "x";
    DirEntryRefCountPtr entry = dataManager->GetDirEntry(Widen(file).GetString());
    ASSERT_FALSE(entry.IsNull());
    ASSERT_EQ(entry->GetAsset()->GetAssetID(/*mode=*/0), 0);

    ASSERT_TRUE(dataManager->SetEntryCategory(entry, tulips, /*assign=*/TRUE));
    EXPECT_EQ(Joined(tulips), (std::set<std::string>{"new.jpg"}));
    // The row lies in the catalog folder of the file's folder, under a root
    // the catalog now holds.
    INT64 folderID = 0;
    ASSERT_TRUE(entry->GetParentFolderID(&folderID, /*create=*/FALSE, /*followShortcut=*/FALSE));
    ASSERT_GT(folderID, 0);
    CDBFolderRec folderRecord;
    ASSERT_TRUE(access->GetFolderInfo(folderID, &folderRecord));
    EXPECT_EQ(Utf8(folderRecord.NAME), "pictures");
    CDBFolderRootRec volume;
    volume.FOLD_RT_ID = folderRecord.FOLD_RT_ID;
    ASSERT_GT(volume.FOLD_RT_ID, 0);
    EXPECT_TRUE(access->GetFolderRootRec(&volume));
    const INT64 assetID = entry->GetAsset()->GetAssetID(/*mode=*/1);
    ASSERT_GT(assetID, 0);
    std::vector<CDataManager::CategoryStatus> status;
    ASSERT_TRUE(dataManager->GetCategoryStatusList(&assetID, 1, status));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].categoryId, tulips);
}

} // namespace category_helper_test
