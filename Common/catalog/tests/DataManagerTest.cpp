// The catalog's data manager: one opening of the catalog whatever the number
// of threads asking, the host asked first, a catalog that cannot be opened
// told to the user without ending the program, entries of catalogued assets,
// and the icon caches emptied once.
#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"

#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace cattest;

namespace
{
// The local operations with a count of catalog connections.
class ConnectCounting : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;
    int ConnectCatalog(CAssetDatabase* database) override
    {
        ++connects;
        return CLocalProtocols::ConnectCatalog(database);
    }
    std::atomic<int> connects{0};
};

// What the host callbacks saw.
struct HostRecord
{
    std::atomic<int> asked{0};
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> answer{1};
    std::mutex lock;
    std::vector<std::u16string> failures;
};
HostRecord* g_host = nullptr;

void RegisterRecordingHost(HostRecord* record)
{
    g_host = record;
    DataManagerHostCallbacks table{};
    table.connectNotifications = [] { return ++g_host->asked, g_host->answer.load(); };
    table.applyExcludedFolders = [](CDataManager*) { ++g_host->opened; };
    table.closeMainWindow = [] { ++g_host->closed; };
    SetDataManagerHostCallbacks(record ? &table : nullptr);
    CCatalogDataManager::SetCatalogFailureReporter(record ? +[](const WCHAR* message) {
        std::lock_guard<std::mutex> hold(g_host->lock);
        g_host->failures.emplace_back(message);
    }
                                                          : nullptr);
}

class ACatalogDataManager : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        RegisterRecordingHost(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<ConnectCounting>(pool.get());
    }
    void TearDown() override
    {
        RegisterRecordingHost(nullptr);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    std::unique_ptr<CCatalogDataManager> Make(const std::string& folder)
    {
        path = Widen(folder);
        return std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = path.GetString(), .mode = 0, .operationSet = operations.get()});
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    HostRecord host;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<ConnectCounting> operations;
    CString path;
};

TEST_F(ACatalogDataManager, givesTwoThreadsAskingAtOnceOneAccessObjectAndConnectsOnce)
{
    for (int round = 0; round < 8; ++round)
    {
        const int connectsBefore = operations->connects.load();
        auto manager = Make(Folder("cat" + std::to_string(round)));
        std::latch start(2);
        CCatalogAccess* got[2] = {nullptr, nullptr};
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                start.arrive_and_wait();
                got[i] = manager->GetCatalogAccess();
            });
        for (auto& t : threads)
            t.join();
        ASSERT_NE(got[0], nullptr) << round;
        EXPECT_EQ(got[0], got[1]) << round;
        EXPECT_EQ(operations->connects.load() - connectsBefore, 1) << round;
        EXPECT_TRUE(manager->IsCatalogOpen()) << round;
    }
    EXPECT_EQ(host.opened.load(), 8) << "each new catalog was announced once";
}

TEST_F(ACatalogDataManager, countsACatalogConnectedAlreadyAsOpenWithoutAnnouncingIt)
{
    CreateCatalog("cat");
    auto manager = Make(Folder("cat"));
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_TRUE(manager->IsCatalogOpen());
    EXPECT_EQ(host.opened.load(), 0) << "622: nothing announced";
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_EQ(operations->connects.load(), 1) << "opened once";
    EXPECT_NE(manager->GetCatalogAccess(), nullptr) << "made by its getter";
}

TEST_F(ACatalogDataManager, tellsTheUserOfACatalogThatCannotBeOpenedAndGoesOn)
{
    // A folder path below a plain file can never hold a catalog.
    std::ofstream(root + "/plain") << "x";
    auto manager = Make(root + "/plain/cat/");
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_FALSE(manager->IsCatalogOpen());
    std::lock_guard<std::mutex> hold(host.lock);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(Narrow(host.failures[0].c_str()).find("plain/cat"), std::string::npos) << Narrow(host.failures[0].c_str());
    EXPECT_EQ(host.opened.load(), 0);
}

TEST_F(ACatalogDataManager, asksTheHostFirstAndAgainAfterARefusal)
{
    host.answer = 0;
    auto manager = Make(Folder("cat"));
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_EQ(manager->OpenCatalog(), 0);
    EXPECT_EQ(host.asked.load(), 2);
    EXPECT_EQ(host.closed.load(), 2);
    EXPECT_EQ(operations->connects.load(), 0);
    host.answer = 1;
    EXPECT_EQ(manager->OpenCatalog(), 1);
    EXPECT_EQ(operations->connects.load(), 1);
}

TEST_F(ACatalogDataManager, makesTheEntryOfACataloguedAssetFromItsRootFolderAndName)
{
    CreateCatalog("cat");
    INT64 asset = 0;
    {
        auto core = std::make_unique<CDBConnectionCore>();
        ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        CDBTableManager* manager = core->GetTableManager();
        const INT64 rootID = AddRoot(manager, RootRecord(u"/", u"Local", u"A"));
        INT64 folder = 0;
        int created = 0;
        ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(rootID, u"Photos/2024", 1, 0, created, folder,
                                                             manager->GetAssetTable()),
                  DB_OK);
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = 2;
        record.NAME = u"tulip.jpg";
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        ASSERT_EQ(manager->GetAssetTable()->AddRecord(record), DB_OK);
        asset = record.ASSET_ID;
    }
    auto manager = Make(Folder("cat"));
    const DirEntryRefCountPtr entry = manager->GetDirEntryForAssetID(asset);
    ASSERT_FALSE(entry.IsNull());
    EXPECT_EQ(Narrow(entry->GetPath(FALSE).GetText()), "/Photos/2024/tulip.jpg");
    EXPECT_TRUE(manager->GetDirEntryForAssetID(asset + 1000).IsNull()) << "no such asset";
}

// Icons handed out by the test's icon maker, and how often each was destroyed.
std::mutex g_iconLock;
std::map<HICON, int>* g_destroyed = nullptr;

TEST_F(ACatalogDataManager, destroysEveryCachedIconOnceWithTheManager)
{
    std::map<HICON, int> destroyed;
    g_destroyed = &destroyed;
    CDataManager::SetIconMaker(nullptr, [](HICON icon) {
        std::lock_guard<std::mutex> hold(g_iconLock);
        ++(*g_destroyed)[icon];
    });
    static int marks[4];
    const HICON icons[4] = {HICON(&marks[0]), HICON(&marks[1]), HICON(&marks[2]), HICON(&marks[3])};
    {
        auto manager = Make(Folder("cat"));
        EXPECT_EQ(manager->StoreIcon(u".jpg", true, icons[0]), icons[0]);
        EXPECT_EQ(manager->StoreIcon(u".jpg", false, icons[1]), icons[1]);
        EXPECT_EQ(manager->StoreIcon(u".png", true, icons[2]), icons[2]);
        // A second icon for a cached extension loses and goes at once.
        EXPECT_EQ(manager->StoreIcon(u".jpg", true, icons[3]), icons[0]);
        std::lock_guard<std::mutex> hold(g_iconLock);
        EXPECT_EQ(destroyed.size(), 1u);
        EXPECT_EQ(destroyed[icons[3]], 1);
    }
    CDataManager::SetIconMaker(nullptr, nullptr);
    std::lock_guard<std::mutex> hold(g_iconLock);
    ASSERT_EQ(destroyed.size(), 4u);
    for (const auto& [icon, times] : destroyed)
        EXPECT_EQ(times, 1);
    g_destroyed = nullptr;
}
} // namespace

namespace
{
TEST_F(ACatalogDataManager, findsAFileTypeByAnyFormOfItsExtensionAndAddsOneWithTheFieldSetsOfOtherFiles)
{
    auto manager = Make(Folder("cat"));
    ASSERT_EQ(manager->OpenCatalog(), 1);
    CCatalogAccess* access = manager->GetCatalogAccess();
    // "Other file" gets a field set, as file-type registration gives it.
    CDBFieldSetDefnRec* definitions = nullptr;
    int definitionCount = 0;
    ASSERT_EQ(CDatabaseRequestManager::Instance().GetFieldSetDefnList(access->GetHandle(), &definitions,
                                                                      &definitionCount),
              PROTOCOL_DONE);
    std::unique_ptr<CDBFieldSetDefnRec[]> ownedDefinitions(definitions);
    ASSERT_GT(definitionCount, 0);
    ASSERT_EQ(access->AddFieldSetDefnToFileType(definitions[0].FSD_ID, 2), PROTOCOL_DONE);
    EXPECT_EQ(manager->FindFileTypeID(u"jpg"), 0);
    const INT64 made = manager->AddFileType(u"jpg Files", u".JPG");
    ASSERT_GT(made, 0);
    for (const char16_t* form : {u"jpg", u".jpg", u"JPG"})
        EXPECT_EQ(manager->FindFileTypeID(form), made) << Narrow(form);
    EXPECT_EQ(manager->FindFileTypeID(u"jp"), 0) << "a whole extension only";
    INT64* ours = nullptr;
    INT64* others = nullptr;
    int ourCount = 0, otherCount = 0;
    ASSERT_EQ(access->GetFieldSetDefnListForFileType(made, &ours, &ourCount), PROTOCOL_DONE);
    ASSERT_EQ(access->GetFieldSetDefnListForFileType(2, &others, &otherCount), PROTOCOL_DONE);
    std::unique_ptr<INT64[]> a(ours), b(others);
    ASSERT_EQ(otherCount, 1);
    ASSERT_EQ(ourCount, 1);
    EXPECT_EQ(ours[0], definitions[0].FSD_ID);
}
} // namespace
