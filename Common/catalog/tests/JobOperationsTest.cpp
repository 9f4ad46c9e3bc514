// The maintenance jobs: long maintenance methods run on the query service
// under the catalog's exclusive hold, their reports handed to a callback
// pass by pass.
#include "AsyncTestSupport.h"

#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/Protocols.h"
#include "Watchdog.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace job_operations_test {

using namespace cattest;

namespace
{
constexpr DWORD kEventLimit = kAsyncEventLimit;

// What a callback saw, pass by pass; answers 1 on pass stopAfter (1-based).
struct JobPasses
{
    struct Pass
    {
        int status;
        int percent;
        int records;
        int done;
        std::u16string text;
    };
    std::mutex lock;
    std::vector<Pass> seen;
    std::set<INT64> assets;
    int stopAfter = 0;

    static int Text(void* user, const CDBAsyncReport* report, void* payload, int done)
    {
        auto* self = static_cast<JobPasses*>(user);
        const auto* text = static_cast<const CString*>(payload);
        return self->Add({report->status, report->progress, -1, done, text ? text->GetString() : u"<none>"});
    }
    static int Orphans(void* user, const CDBAsyncReport* report, void* payload, int done)
    {
        auto* self = static_cast<JobPasses*>(user);
        auto* records = static_cast<CDBAsyncRecords<CDBOrphanAssetCheckRec>*>(payload);
        std::unique_ptr<CDBOrphanAssetCheckRec[]> owned(records ? records->records : nullptr);
        {
            std::lock_guard hold(self->lock);
            for (int i = 0; records && i < records->count; ++i)
                self->assets.insert(owned[i].assetID);
        }
        return self->Add({report->status, report->progress, records ? records->count : -1, done, u""});
    }
    static int Conversion(void* user, const CDBAsyncReport* report, void* payload, int done)
    {
        auto* self = static_cast<JobPasses*>(user);
        auto* conversion = static_cast<CDBAsyncConversion*>(payload);
        std::unique_ptr<CString[]> messages(conversion ? conversion->messages : nullptr);
        return self->Add({report->status, report->progress, conversion ? conversion->count : -1, done,
                          conversion && conversion->text ? conversion->text->GetString() : u"<none>"});
    }
    static int Map(void* user, const CDBAsyncReport* report, void* payload, int done)
    {
        auto* self = static_cast<JobPasses*>(user);
        std::unique_ptr<CDBRootMapPayload> roots(static_cast<CDBRootMapPayload*>(payload));
        return self->Add({report->status, report->progress, roots ? int(roots->map.GetCount()) : -1, done, u""});
    }
    int Add(Pass pass)
    {
        std::lock_guard hold(lock);
        seen.push_back(std::move(pass));
        return stopAfter == int(seen.size()) ? 1 : 0;
    }
    std::vector<Pass> Seen()
    {
        std::lock_guard hold(lock);
        return seen;
    }
};

class AMaintenanceJob : public AsyncLayerTest
{
protected:
    static constexpr int kOrphanAssets = 120;

    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        // As many assets as make the orphan check find 120 records.
        CollectionClass<CDBOrphanAssetCheckRec> before;
        ASSERT_EQ(core->GetMaintenanceInterface()->GetOrphanAssetCheckRecMap(&root, 1, &before, nullptr), DB_OK);
        for (int i = int(before.GetCount()); i < kOrphanAssets; ++i)
            added.push_back(MustAdd(CString(u"o") + CString(Digits16(i).c_str()) + CString(u".jpg")));
        StartLayer();
    }

    std::vector<INT64> added;
};

TEST_F(AMaintenanceJob, deliversTheOrphanCheckInPassesOfFiftyFiftyAndTwenty)
{
    CDBOrphanCheckArgs args;
    args.rootIDs = {root};
    JobPasses passes;
    operations->AsyncGetOrphanAssetCheckRecMap(catalog.get(), &JobPasses::Orphans, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].records, 50);
    EXPECT_EQ(seen[1].records, 50);
    EXPECT_EQ(seen[2].records, 20);
    EXPECT_EQ(seen[0].done, 0);
    EXPECT_EQ(seen[1].done, 0);
    EXPECT_EQ(seen[2].done, 1);
    for (const auto& pass : seen)
        EXPECT_EQ(pass.status, PROTOCOL_DONE);
    EXPECT_EQ(seen[0].percent, 100 * 50 / kOrphanAssets);
    EXPECT_EQ(seen[2].percent, 100);
    for (INT64 id : added)
        EXPECT_EQ(passes.assets.count(id), 1u) << id;
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, freesEveryDeliveredArrayWithoutACallback)
{
    CDBOrphanCheckArgs args;
    args.rootIDs = {root};
    operations->AsyncGetOrphanAssetCheckRecMap(catalog.get(), nullptr, nullptr, &args);
    ExpectEverythingBack();
    CDBAssetListQueryArgs unused;
    (void)unused;
    CDBOptimizeArgs optimise;
    optimise.flags = CDBMaintenanceInterface::OPTIMIZE_PACK;
    operations->AsyncOptimizeDB(catalog.get(), nullptr, nullptr, &optimise);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, optimisesUnderAHoldItTakesAndEndsWithTheLastPass)
{
    CDBOptimizeArgs args;
    args.flags = CDBMaintenanceInterface::OPTIMIZE_PACK | CDBMaintenanceInterface::OPTIMIZE_REINDEX;
    JobPasses passes;
    operations->AsyncOptimizeDB(catalog.get(), &JobPasses::Text, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().status, PROTOCOL_DONE);
    EXPECT_EQ(seen.back().done, 1);
    EXPECT_EQ(seen.back().percent, 100);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i].done, 0) << i;
    ExpectEverythingBack();
    CString path;
    EXPECT_EQ(operations->GetFolderPath(other.get(), folder, path), PROTOCOL_DONE);
}

TEST_F(AMaintenanceJob, stopsACancelledOptimisationAndLetsAnotherHandleIn)
{
    CDBOptimizeArgs args;
    args.flags = CDBMaintenanceInterface::OPTIMIZE_PACK | CDBMaintenanceInterface::OPTIMIZE_REINDEX;
    JobPasses passes;
    passes.stopAfter = 1;
    operations->AsyncOptimizeDB(catalog.get(), &JobPasses::Text, &passes, &args);
    EXPECT_EQ(passes.Seen().size(), 1u) << "no call after the cancel";
    // Another handle's operation waits in the pool while the hold lasts and
    // runs once the cancelled job has ended.
    CString path;
    EXPECT_EQ(operations->GetFolderPath(other.get(), folder, path), PROTOCOL_DONE);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, stopsACancelledExportAndLeavesTheCatalogFree)
{
    CDBExportArgs args;
    args.kind = CDBMaintenanceInterface::EXPORT_TABLE_COPY;
    args.target = Widen(Folder("copy"));
    std::filesystem::create_directories(Folder("copy"));
    JobPasses passes;
    passes.stopAfter = 1;
    operations->AsyncExportCatalog(catalog.get(), &JobPasses::Text, &passes, &args);
    EXPECT_EQ(passes.Seen().size(), 1u);
    CString path;
    EXPECT_EQ(operations->GetFolderPath(other.get(), folder, path), PROTOCOL_DONE);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, exportsACopyOfTheTablesThatOpensAsACatalog)
{
    CDBExportArgs args;
    args.kind = CDBMaintenanceInterface::EXPORT_TABLE_COPY;
    args.target = Widen(Folder("copy"));
    std::filesystem::create_directories(Folder("copy"));
    JobPasses passes;
    operations->AsyncExportCatalog(catalog.get(), &JobPasses::Text, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().status, PROTOCOL_DONE);
    EXPECT_EQ(seen.back().done, 1);
    ExpectEverythingBack();
    auto copy = Connect("copy");
    ASSERT_NE(copy, nullptr);
    CollectionClass<CDBOrphanAssetCheckRec> records;
    ASSERT_EQ(copy->GetMaintenanceInterface()->GetOrphanAssetCheckRecMap(&root, 1, &records, nullptr), DB_OK);
    EXPECT_EQ(int(records.GetCount()), kOrphanAssets);
}

TEST_F(AMaintenanceJob, refusesAConversionWithoutIdentifiersInOnePass)
{
    CDBConvertArgs args;
    args.kind = 1;
    args.source = Widen(Folder("old"));
    JobPasses passes;
    operations->AsyncConvertDatabase(catalog.get(), &JobPasses::Conversion, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, PROTOCOL_BAD_CONVERSION);
    EXPECT_EQ(seen[0].percent, 100);
    EXPECT_EQ(seen[0].records, 0);
    EXPECT_EQ(seen[0].done, 1);
    EXPECT_EQ(pool->GetConnectionCount(), 0) << "no job started";

    CDBConvertShelfDiscArgs disc;
    JobPasses discPasses;
    operations->AsyncConvertShelfDisc(catalog.get(), &JobPasses::Map, &discPasses, &disc);
    ASSERT_EQ(discPasses.Seen().size(), 1u);
    EXPECT_EQ(discPasses.Seen()[0].status, PROTOCOL_BAD_CONVERSION);
    EXPECT_EQ(discPasses.Seen()[0].records, -1) << "no map";
}

TEST_F(AMaintenanceJob, reportsAConversionsFailureWithTheLastPass)
{
    CDBConvertArgs args;
    args.kind = 99; // outside the kinds
    args.source = Widen(Folder("old"));
    args.hasIDs = true;
    JobPasses passes;
    operations->AsyncConvertDatabase(catalog.get(), &JobPasses::Conversion, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().status, DB_NO_CATALOG);
    EXPECT_EQ(seen.back().done, 1);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, endsTheStubsAfterOnePassWithTheirStatus)
{
    CDBPathArgs args;
    args.path = Widen(Folder("restore"));
    JobPasses passes;
    operations->AsyncRestoreGenerateRestoreRecs(catalog.get(), &JobPasses::Orphans, &passes, &args);
    auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, DB_NOT_SUPPORTED);
    EXPECT_EQ(seen[0].done, 1);
    EXPECT_EQ(seen[0].records, 0);
    JobPasses more;
    operations->AsyncBackupGenerateBackupRecs(catalog.get(), &JobPasses::Orphans, &more, &args);
    ASSERT_EQ(more.Seen().size(), 1u);
    EXPECT_EQ(more.Seen()[0].status, DB_NOT_SUPPORTED);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, isRefusedWhileAnotherHandleHoldsTheCatalogAndRunsAfterwards)
{
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(other.get(), &exclusive), PROTOCOL_DONE);
    other->SetConnection(exclusive);
    CDBOrphanCheckArgs args;
    args.rootIDs = {root};
    JobPasses refused;
    operations->AsyncGetOrphanAssetCheckRecMap(catalog.get(), &JobPasses::Orphans, &refused, &args);
    ASSERT_EQ(refused.Seen().size(), 1u);
    EXPECT_EQ(refused.Seen()[0].status, CDBConnectionPool::POOL_BUSY) << "the two holds conflict";
    EXPECT_EQ(refused.Seen()[0].done, 1);
    ASSERT_EQ(operations->CloseCatalog(other.get()), PROTOCOL_DONE);
    other->ClearConnection();
    JobPasses passes;
    operations->AsyncGetOrphanAssetCheckRecMap(catalog.get(), &JobPasses::Orphans, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back().done, 1);
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, keepsAnotherHandlesOperationsWaitingUntilItEnds)
{
    // Four passes or more: while the first pass's callback runs, the job
    // can have written at most two more and still holds the catalog.
    for (int i = 0; i < 40; ++i)
    {
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = kOtherFile;
        record.NAME = CString(u"extra") + CString(Digits16(i).c_str());
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        ASSERT_EQ(operations->AddAsset(other.get(), &record), PROTOCOL_DONE);
    }
    // The first pass starts another handle's operation and waits until it
    // is seen waiting in the pool.
    struct Gate
    {
        CDBConnectionPool* pool;
        CLocalProtocols* operations;
        CLocalDatabase* other;
        INT64 folder;
        std::thread reader;
        std::atomic<int> readerStatus{0};
        std::atomic<int> waited{0};
        int passes = 0;
        static int Pass(void* user, const CDBAsyncReport*, void* payload, int)
        {
            auto* self = static_cast<Gate*>(user);
            std::unique_ptr<CDBOrphanAssetCheckRec[]> owned(
                static_cast<CDBAsyncRecords<CDBOrphanAssetCheckRec>*>(payload)->records);
            if (++self->passes == 1)
            {
                self->reader = std::thread([self] {
                    CString path;
                    self->readerStatus = self->operations->GetFolderPath(self->other, self->folder, path);
                });
                self->waited = self->pool->WaitForExclusiveWaiters(1, kEventLimit) ? 1 : 0;
            }
            return 0;
        }
    } gate{pool.get(), operations.get(), other.get(), folder};
    CDBOrphanCheckArgs args;
    args.rootIDs = {root};
    operations->AsyncGetOrphanAssetCheckRecMap(catalog.get(), &Gate::Pass, &gate, &args);
    ASSERT_TRUE(gate.reader.joinable());
    gate.reader.join();
    EXPECT_EQ(gate.passes, 4);
    EXPECT_EQ(gate.waited.load(), 1) << "the other operation waited while the job held the catalog";
    EXPECT_EQ(gate.readerStatus.load(), PROTOCOL_DONE) << "and ran once it ended";
    ExpectEverythingBack();
}

TEST_F(AMaintenanceJob, runsOnTheHandlesOwnHoldAndLeavesItHeld)
{
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    JobPasses passes;
    operations->AsyncOptimizeWordTable(catalog.get(), &JobPasses::Text, &passes, nullptr);
    const auto seen = passes.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().status, PROTOCOL_DONE);
    ASSERT_TRUE(queries->WaitUntilIdle(kEventLimit));
    CString folderText = Widen(Folder("cat"));
    EXPECT_NE(pool->GetLending(folderText), 0) << "the handle's hold stays";
    CString path;
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    ASSERT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(AMaintenanceJob, refusesAReadOnlyHoldWithoutCallingTheMethod)
{
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalogEx(catalog.get(), 1, &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    CDBOptimizeArgs args;
    JobPasses passes;
    operations->AsyncOptimizeDB(catalog.get(), &JobPasses::Text, &passes, &args);
    const auto seen = passes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, DB_NEEDS_EXCLUSIVE);
    EXPECT_EQ(seen[0].done, 1);
    EXPECT_EQ(queries->GetQueryCount(), 0);
    operations->CloseCatalog(catalog.get());
    catalog->ClearConnection();
}
} // namespace

namespace
{
// ---- the same methods called synchronously ---------------------------------------------------

using ASynchronousMaintenanceOperation = AMaintenanceJob;

TEST_F(ASynchronousMaintenanceOperation, exportsACopyUnderAHoldItEnds)
{
    std::filesystem::create_directories(Folder("copy"));
    CDBMaintenanceInterface::ExportRequest request;
    request.kind = CDBMaintenanceInterface::EXPORT_TABLE_COPY;
    request.target = Widen(Folder("copy"));
    EXPECT_EQ(operations->ExportCatalog(catalog.get(), request), PROTOCOL_DONE);
    CString folderText = Widen(Folder("cat"));
    EXPECT_EQ(pool->GetLending(folderText), 0) << "the hold it took is over";
    auto copy = Connect("copy");
    ASSERT_NE(copy, nullptr);
    CollectionClass<CDBOrphanAssetCheckRec> records;
    ASSERT_EQ(copy->GetMaintenanceInterface()->GetOrphanAssetCheckRecMap(&root, 1, &records, nullptr), DB_OK);
    EXPECT_EQ(int(records.GetCount()), kOrphanAssets);
}

TEST_F(ASynchronousMaintenanceOperation, passesTheMethodsFailuresOnAndEndsItsHold)
{
    CString folderText = Widen(Folder("cat"));
    CDBMaintenanceInterface::ImportRequest import;
    import.kind = CDBMaintenanceInterface::IMPORT_XML;
    import.source = Widen(Folder("missing") + "none.xml");
    EXPECT_EQ(operations->ImportCatalog(catalog.get(), import), DB_XML_MISMATCH);
    EXPECT_EQ(pool->GetLending(folderText), 0);

    CString* messages = nullptr;
    int messageCount = 7;
    EXPECT_EQ(operations->ConvertDatabase(catalog.get(), 99, Widen(Folder("old")), CString(), CDBConverterIDs(),
                                          &messages, &messageCount),
              DB_NO_CATALOG);
    EXPECT_EQ(messageCount, 0);
    EXPECT_EQ(messages, nullptr);
    EXPECT_EQ(pool->GetLending(folderText), 0);

    EXPECT_EQ(operations->RestoreCatalog(catalog.get(), Widen(Folder("restored")), 0), DB_NOT_SUPPORTED);
    EXPECT_EQ(pool->GetLending(folderText), 0);
}

// A converter that tells what it met and answers as told.
class TellingConverter : public CDBConverterBase
{
public:
    static inline int answer = DB_OK;
    using CDBConverterBase::CDBConverterBase;
    int Run() override
    {
        if (options.messages)
        {
            options.messages->push_back(CString(u"Album \"Summer\" has no pictures"));
            options.messages->push_back(CString(u"Keyword list could not be read"));
        }
        return answer;
    }
    int GetFolderRoots(RecordVector<CDBFolderRootRec>*) override { return DB_OK; }
};

TEST_F(ASynchronousMaintenanceOperation, returnsTheConvertersMessagesWithItsFailureOrSuccess)
{
    constexpr int kKind = 9;
    RegisterCatalogConverter(kKind, [](const CDBConverterBase::Options& o) { return std::make_unique<TellingConverter>(o); });
    struct Case
    {
        int converterAnswer;
        int expected;
    };
    CString folderText = Widen(Folder("cat"));
    for (const Case c : {Case{DB_SYSTEM_ERROR, DB_SYSTEM_ERROR}, Case{DB_OK, PROTOCOL_DONE}})
    {
        TellingConverter::answer = c.converterAnswer;
        CString* messages = reinterpret_cast<CString*>(this);
        int messageCount = 7;
        EXPECT_EQ(operations->ConvertDatabase(catalog.get(), kKind, Widen(Folder("old")), CString(), CDBConverterIDs(),
                                              &messages, &messageCount),
                  c.expected);
        ASSERT_EQ(messageCount, 2);
        ASSERT_NE(messages, nullptr);
        EXPECT_EQ(Utf8(messages[0]), "Album \"Summer\" has no pictures");
        EXPECT_EQ(Utf8(messages[1]), "Keyword list could not be read");
        delete[] messages;
        EXPECT_EQ(pool->GetLending(folderText), 0) << "the exclusive connection went back";
    }
    UnregisterCatalogConverter(kKind);
}

TEST_F(ASynchronousMaintenanceOperation, generatesBackupRecordsOnlyOnAHeldConnection)
{
    CDBBackupAssetRec* records = reinterpret_cast<CDBBackupAssetRec*>(this);
    int count = 5;
    EXPECT_EQ(operations->BackupGenerateBackupRecs(catalog.get(), CString(), 0, 0, 0, &records, &count),
              CDBConnectionPool::POOL_STALE);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(operations->OpenCatalog(catalog.get(), &exclusive), PROTOCOL_DONE);
    catalog->SetConnection(exclusive);
    EXPECT_EQ(operations->BackupGenerateBackupRecs(catalog.get(), CString(), 0, 0, 0, &records, &count),
              DB_NOT_SUPPORTED);
    EXPECT_EQ(operations->CloseCatalog(catalog.get()), PROTOCOL_DONE);
    catalog->ClearConnection();
}

TEST_F(ASynchronousMaintenanceOperation, rebindsNothingForAnUnknownFolder)
{
    EXPECT_EQ(operations->RebindSpecialFolder(catalog.get(), Widen(Folder("nowhere")), Widen(Folder("elsewhere"))),
              PROTOCOL_DONE);
    CString path;
    EXPECT_EQ(operations->GetFolderPath(catalog.get(), folder, path), PROTOCOL_DONE);
    EXPECT_EQ(Utf8(path), "Photos/") << "the catalog's folders are as they were";
}
} // namespace

} // namespace job_operations_test
