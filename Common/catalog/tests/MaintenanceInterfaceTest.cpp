// The maintenance interface's catalog-wide operations: access modes,
// optimisation steps, version upgrade, conversion dispatch, orphan batches
// and removal, rebinding a moved folder, and the clean-up of unused words
// racing a writer that joins an asset to one of them.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/UpdateNotif.h"
#include "Platform/win32/Volumes.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

#include <thread>

namespace maintenance_interface_test {

using namespace cattest;

namespace
{
struct Report
{
    std::string text;
    int status = 0;
    int percent = 0;
    int records = -1; // a batch payload's record count
};

// Runs work on a worker thread (the connection's thread while it runs) and
// takes its reports until the final one.
std::vector<Report> Drain(CQueryResultQueue& queue, const std::function<void()>& work, bool batches = false)
{
    std::thread worker(work);
    std::vector<Report> reports;
    for (int status = 0; status == 0;)
    {
        void* payload = nullptr;
        Report r;
        if (!queue.GetNext(&payload, &r.status, &r.percent))
            break;
        if (batches)
        {
            auto* batch = static_cast<CDBOrphanCheckBatch*>(static_cast<CQueryPayload*>(payload));
            r.records = batch ? int(batch->GetCount()) : -1;
            delete batch;
        }
        else
        {
            auto* text = static_cast<CString*>(payload);
            r.text = text ? Utf8(*text) : std::string();
            delete text;
        }
        status = r.status;
        reports.push_back(r);
    }
    worker.join();
    return reports;
}

bool AnyLineStartsWith(const std::vector<Report>& reports, const std::string& prefix)
{
    for (const Report& r : reports)
        if (r.text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The texts of the reports that begin with prefix, each once where reports
// repeat it.
std::vector<std::string> LinesStartingWith(const std::vector<Report>& reports, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const Report& r : reports)
        if (r.text.rfind(prefix, 0) == 0 && (lines.empty() || lines.back() != r.text))
            lines.push_back(r.text);
    return lines;
}

void SetPatch(const std::string& folder, int patch)
{
    CODE4 code;
    code4init(&code);
    DATA4* config = d4open(&code, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(d4top(config), r4success);
    f4assignInt(d4field(config, "PATCH_VER"), patch);
    ASSERT_EQ(d4write(config, -1), r4success);
    code4initUndo(&code);
}

// Records what it was given and answers a set status.
struct ConverterCall
{
    int runs = 0, listings = 0;
    CDBConverterBase::Options options;
    int answer = DB_OK;
};
ConverterCall lastCall;

class RecordingConverter : public CDBConverterBase
{
public:
    using CDBConverterBase::CDBConverterBase;
    int Run() override
    {
        ++lastCall.runs;
        lastCall.options = options;
        return lastCall.answer;
    }
    int GetFolderRoots(RecordVector<CDBFolderRootRec>* roots) override
    {
        ++lastCall.listings;
        lastCall.options = options;
        auto* root = new CDBFolderRootRec;
        root->NAME = u"old";
        roots->Add(root);
        return DB_OK;
    }
};

// The converter of ShelfDisc catalogs: adds the disc's root to the catalog
// and to the caller's map.
struct DiscCall
{
    int runs = 0;
    CDBConverterBase::Options options;
    std::string disc, target;
    int answer = DB_OK;
};
DiscCall lastDisc;

class DiscConverter : public RecordingConverter
{
public:
    using RecordingConverter::RecordingConverter;
    int ConvertDisc(const CString& discPath, const CString& target, TextIDMap* rootMap) override
    {
        ++lastDisc.runs;
        lastDisc.options = options;
        lastDisc.disc = Utf8(discPath);
        lastDisc.target = Utf8(target);
        if (lastDisc.answer != DB_OK)
            return lastDisc.answer;
        CDBFolderRootRec root = RootRecord(u"Holiday disc", u"ShelfDisc", u"0000BEEF");
        const INT64 id = AddRoot(options.core->GetTableManager(), root);
        rootMap->Set(u"ShelfDisc\\0000BEEF", id);
        return id > 0 ? int(DB_OK) : int(DB_SYSTEM_ERROR);
    }
};
} // namespace

class MaintenanceInterfaceTest : public PhotosCatalogTest
{
protected:
    CDBMaintenanceInterface* Maintenance() { return core->GetMaintenanceInterface(); }
    // Reconnects: the connection's tables (and their manager) are new.
    void Exclusive()
    {
        ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
        manager = core->GetTableManager();
    }
};

TEST_F(MaintenanceInterfaceTest, optimisesInTheChosenStepsOnlyWhenExclusive)
{
    ASSERT_NE(Maintenance(), nullptr);
    EXPECT_EQ(Maintenance()->OptimizeDB(CDBMaintenanceInterface::OPTIMIZE_REINDEX, nullptr), DB_NEEDS_EXCLUSIVE);
    Exclusive();
    EXPECT_EQ(Maintenance()->OptimizeDB(CDBMaintenanceInterface::OPTIMIZE_COMPRESS, nullptr), DB_BAD_ARGUMENT);

    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    int status = 0;
    auto reindexed = Drain(queue, [&] { status = Maintenance()->OptimizeDB(1, &queue); });
    EXPECT_EQ(status, DB_OK);
    ASSERT_FALSE(reindexed.empty());
    EXPECT_EQ(reindexed.back().status, QUERY_SUCCEEDED);
    EXPECT_TRUE(AnyLineStartsWith(reindexed, "4,Reindexing table Asset"));
    EXPECT_EQ(LinesStartingWith(reindexed, "4,").back(), "4,The catalog has been optimized.");
    EXPECT_FALSE(AnyLineStartsWith(reindexed, "1,"));

    auto packed = Drain(queue, [&] { status = Maintenance()->OptimizeDB(3, &queue); });
    EXPECT_EQ(status, DB_OK);
    EXPECT_TRUE(AnyLineStartsWith(packed, "1,"));
    // No reindexing of its own: the last step only gives the final text.
    EXPECT_EQ(LinesStartingWith(packed, "4,"), std::vector<std::string>{"4,The catalog has been optimized."});
    EXPECT_FALSE(AnyLineStartsWith(packed, "2,"));

    auto everything = Drain(queue, [&] { status = Maintenance()->OptimizeDB(7, &queue); });
    EXPECT_EQ(status, DB_OK);
    EXPECT_TRUE(AnyLineStartsWith(everything, "2,"));
    EXPECT_TRUE(AnyLineStartsWith(everything, "3,"));
    // The catalog still holds its rows.
    INT64 id = 0;
    EXPECT_EQ(Add(u"after.jpg", &id), DB_OK);
}

TEST_F(MaintenanceInterfaceTest, upgradesOnlyWithoutTablesAndNoCatalogNewerThanItself)
{
    EXPECT_EQ(Maintenance()->UpgradeDatabase(), DB_NEEDS_NO_TABLES);
    const std::string folder = Folder("cat");
    core.reset();
    const std::string version = ReadFile(folder + "ver.bin");
    ASSERT_FALSE(version.empty());
    std::filesystem::remove(folder + "ver.bin");
    for (int patch : {0, 1})
    {
        SetPatch(folder, patch);
        CDBConnectionCore bare;
        ASSERT_EQ(bare.Connect(Widen(folder).GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES), DB_OK);
        ASSERT_NE(bare.GetMaintenanceInterface(), nullptr);
        EXPECT_EQ(bare.GetMaintenanceInterface()->UpgradeDatabase(), patch == 0 ? DB_OK : DB_CATALOG_NEWER);
        bare.Disconnect();
        EXPECT_EQ(std::filesystem::exists(folder + "ver.bin"), patch == 0) << patch;
        if (patch == 0)
        {
            EXPECT_EQ(ReadFile(folder + "ver.bin"), version);
            std::filesystem::remove(folder + "ver.bin");
        }
    }
}

TEST_F(MaintenanceInterfaceTest, convertsThroughTheConverterRegisteredForTheKind)
{
    CDBMaintenanceInterface::ConvertRequest request;
    request.kind = 3;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_BAD_ARGUMENT); // no flags
    request.kind = 1;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_BAD_ARGUMENT); // no source
    request.kind = 2;
    request.sourcePath = Widen(CatalogTest::root + "/old");
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_BAD_ARGUMENT); // no second path
    request.kind = 15;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_NEEDS_EXCLUSIVE);
    Exclusive();
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_NO_CATALOG);
    request.kind = 0;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_NO_CATALOG);
    request.kind = 5;
    request.flags = 1;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_NOT_SUPPORTED);

    // The converter of kinds 6 and 7 runs kind 7 as its variant.
    RegisterCatalogConverter(6, [](const CDBConverterBase::Options& o) { return std::make_unique<RecordingConverter>(o); });
    lastCall = {};
    request.kind = 7;
    request.flags = 0x30;
    CDBConverterIDs ids;
    request.ids = &ids;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_OK);
    EXPECT_EQ(lastCall.runs, 1);
    EXPECT_TRUE(lastCall.options.variant);
    EXPECT_EQ(lastCall.options.flags, 0x30u);
    EXPECT_EQ(lastCall.options.ids, &ids);
    EXPECT_EQ(lastCall.options.core, core.get());
    EXPECT_EQ(lastCall.options.sourcePath, CatalogTest::root + "/old");
    lastCall.answer = DB_SYSTEM_ERROR;
    request.kind = 6;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_SYSTEM_ERROR);
    EXPECT_FALSE(lastCall.options.variant);
    // Listing the roots of a kind 7 source uses the same converter, plainly.
    RecordVector<CDBFolderRootRec> roots;
    EXPECT_EQ(Maintenance()->RunCatalogConverter(7, Widen(CatalogTest::root + "/old"), &roots), DB_OK);
    EXPECT_EQ(lastCall.listings, 1);
    EXPECT_FALSE(lastCall.options.variant);
    ASSERT_EQ(roots.GetCount(), 1u);
    EXPECT_EQ(Maintenance()->RunCatalogConverter(8, Widen(CatalogTest::root + "/old"), &roots), DB_NOT_SUPPORTED);
    EXPECT_EQ(Maintenance()->RunCatalogConverter(15, Widen(CatalogTest::root + "/old"), &roots), DB_BAD_ARGUMENT);
    UnregisterCatalogConverter(6);
    request.kind = 7;
    EXPECT_EQ(Maintenance()->ConvertDatabase(request), DB_NOT_SUPPORTED);
}

TEST_F(MaintenanceInterfaceTest, collectsOrphanChecksInBatchesOfFifty)
{
    CollectionClass<CDBOrphanAssetCheckRec> before;
    const INT64 roots[] = {root};
    ASSERT_EQ(Maintenance()->GetOrphanAssetCheckRecMap(roots, 1, &before, nullptr), DB_OK);
    const int existing = int(before.GetCount()); // the folder entry of "Photos"
    for (int n = existing; n < 120; ++n)
        ASSERT_EQ(Add(Widen("pic" + std::to_string(n) + ".jpg")), DB_OK);

    CollectionClass<CDBOrphanAssetCheckRec> all;
    ASSERT_EQ(Maintenance()->GetOrphanAssetCheckRecMap(roots, 1, &all, nullptr), DB_OK);
    ASSERT_EQ(all.GetCount(), 120u);
    std::set<std::string> paths;
    int entries = 0;
    for (CDBOrphanAssetCheckRec* r : all.Items())
    {
        paths.insert(Utf8(r->fullPath));
        EXPECT_EQ(r->rootID, root);
        entries += r->isFolder;
    }
    EXPECT_TRUE(paths.count("Photos/pic119.jpg"));
    EXPECT_EQ(entries, existing);

    CQueryResultQueue queue(QRQ_PAYLOAD_OBJECT);
    int status = 0;
    auto batches = Drain(queue, [&] { status = Maintenance()->GetOrphanAssetCheckRecMap(roots, 1, nullptr, &queue); }, true);
    EXPECT_EQ(status, DB_OK);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].records, 50);
    EXPECT_EQ(batches[1].records, 50);
    EXPECT_EQ(batches[2].records, 20);
    EXPECT_EQ(batches[0].status, 0);
    EXPECT_EQ(batches[1].status, 0);
    EXPECT_EQ(batches[2].status, QUERY_SUCCEEDED);
    EXPECT_LT(batches[0].percent, batches[1].percent);
    EXPECT_EQ(batches[2].percent, 100);

    EXPECT_EQ(Maintenance()->GetOrphanAssetCheckRecMap(nullptr, 0, &all, nullptr), DB_BAD_ARGUMENT);
    EXPECT_EQ(Maintenance()->GetOrphanAssetCheckRecMap(roots, 1, nullptr, nullptr), DB_BAD_ARGUMENT);
}

TEST_F(MaintenanceInterfaceTest, removesOrphansPastMissingOnesAndFoldersWithTheirEntries)
{
    INT64 a = 0, b = 0, kept = 0;
    ASSERT_EQ(Add(u"a.jpg", &a), DB_OK);
    ASSERT_EQ(Add(u"b.jpg", &b), DB_OK);
    ASSERT_EQ(Add(u"kept.jpg", &kept), DB_OK);
    int created = 0;
    INT64 sub = 0;
    ASSERT_EQ(core->GetFolderInterface()->GetFolderID(root, u"Photos/Sub", 1, 0, created, sub), DB_OK);
    INT64 inSub = 0;
    ASSERT_EQ(Add(u"inside.jpg", &inSub, sub), DB_OK);
    INT64 entry = 0;
    ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, u"Sub", entry), DB_OK);
    ASSERT_GT(entry, 0);

    const INT64 assets[] = {a, 999999, b};
    const INT64 entries[] = {888888, entry};
    EXPECT_EQ(Maintenance()->RemoveOrphans(entries, 2, assets, 3), DB_NEEDS_EXCLUSIVE);
    Exclusive();
    ASSERT_EQ(Maintenance()->RemoveOrphans(entries, 2, assets, 3), DB_OK);
    for (INT64 gone : {a, b, inSub, entry})
        EXPECT_EQ(Table()->AssetExists(gone), DB_NOT_FOUND) << gone;
    EXPECT_EQ(Table()->AssetExists(kept), DB_OK);
    INT64 found = 0;
    EXPECT_EQ(manager->GetFolderTable()->FindChildByName(folder, u"Sub", found), DB_OK);
    EXPECT_EQ(found, 0);

    // Folder contents: the assets go, the folder and its entry stay.
    ASSERT_EQ(core->GetFolderInterface()->GetFolderID(root, u"Photos/Again/Deeper", 1, 0, created, sub), DB_OK);
    ASSERT_EQ(Add(u"deep.jpg", &inSub, sub), DB_OK);
    ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, u"Again", entry), DB_OK);
    const INT64 again[] = {entry};
    ASSERT_EQ(Maintenance()->RemoveFolderContents(again, 1), DB_OK);
    EXPECT_EQ(Table()->AssetExists(inSub), DB_NOT_FOUND);
    EXPECT_EQ(Table()->AssetExists(entry), DB_OK);
    INT64 deeperEntry = 0;
    EXPECT_EQ(manager->GetFolderTable()->FindChildByName(folder, u"Again", found), DB_OK);
    EXPECT_GT(found, 0);
    EXPECT_EQ(Table()->FindAssetByFolderAndName(found, u"Deeper", deeperEntry), DB_OK);
    EXPECT_GT(deeperEntry, 0);
}

TEST_F(MaintenanceInterfaceTest, rebindsAMovedFolderAndLeavesAnUnknownOneAlone)
{
    // A volume of its own, mounted in the scratch folder.
    const std::string here = CatalogTest::root + "/vol";
    std::filesystem::create_directories(here + "/docs");
    WriteFile(CatalogTest::root + "/mountinfo",
              "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 21 8:17 / " + here + " rw - ext4 /dev/sdb1 rw\n");
    win32::SetMountTableFileForTests(CatalogTest::root + "/mountinfo");
    struct Restore
    {
        ~Restore() { win32::SetMountTableFileForTests(""); }
    } restore;
    CString rootText, rest;
    ASSERT_TRUE(CDBMaintenanceInterface::SplitRootPath(Widen(here + "/docs/"), rootText, rest));
    EXPECT_EQ(Utf8(rootText), here);
    EXPECT_EQ(Utf8(rest), "docs");
    INT64 rootFolder = 0;
    ASSERT_EQ(Maintenance()->AddFolderRoot(Widen(here + "/docs"), &rootFolder), DB_OK);
    INT64 volumeRoot = 0;
    ASSERT_EQ(manager->GetFolderRootTable()->FindByName(rootText, volumeRoot), DB_OK);
    ASSERT_GT(volumeRoot, 0);
    int created = 0;
    INT64 docs = 0;
    ASSERT_EQ(core->GetFolderInterface()->GetFolderID(volumeRoot, rest, 1, 0, created, docs), DB_OK);
    INT64 found = 0;
    EXPECT_TRUE(Maintenance()->FindFolderIDByPath(Widen(here + "/docs"), &found));
    EXPECT_EQ(found, docs);
    EXPECT_FALSE(Maintenance()->FindFolderIDByPath(Widen(here + "/elsewhere"), &found));

    CDBFolderTree before;
    ASSERT_EQ(core->GetFolderInterface()->GetFolderTree(volumeRoot, 0, 0, &before), DB_OK);
    EXPECT_EQ(Maintenance()->RebindSpecialFolder(Widen(here + "/new"), Widen(here + "/unknown")), DB_OK);
    CDBFolderTree after;
    ASSERT_EQ(core->GetFolderInterface()->GetFolderTree(volumeRoot, 0, 0, &after), DB_OK);
    EXPECT_EQ(after.GetCount(), before.GetCount());

    ASSERT_EQ(Maintenance()->RebindSpecialFolder(Widen(here + "/moved/docs"), Widen(here + "/docs")), DB_OK);
    EXPECT_FALSE(Maintenance()->FindFolderIDByPath(Widen(here + "/docs"), &found));
    ASSERT_TRUE(Maintenance()->FindFolderIDByPath(Widen(here + "/moved/docs"), &found));
    EXPECT_EQ(found, docs);
}

TEST_F(MaintenanceInterfaceTest, keepsAWordThatAWriterJoinsWhileTheCleanUpRuns)
{
    CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
    CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
    INT64 asset = 0;
    ASSERT_EQ(Add(u"a.jpg", &asset), DB_OK);
    CDBFTSSearchWordRec unused, raced, used;
    unused.FTSWORD = u"unused";
    raced.FTSWORD = u"raced";
    used.FTSWORD = u"used";
    for (CDBFTSSearchWordRec* w : {&unused, &raced, &used})
        ASSERT_EQ(words->AddRecord(*w), DB_OK);
    CDBJoinAssetFTSSearchWordRec join;
    join.ASSET_ID = asset;
    join.FTSWORD_ID = used.FTSWORD_ID;
    ASSERT_EQ(joins->AddRecord(&join), DB_OK);

    // The clean-up on its own connection blocks on its first report (the
    // queue is full) after it found "raced" unused; the writer joins it
    // then, and only then lets the clean-up go on.
    auto cleaner = Connect("cat");
    ASSERT_NE(cleaner, nullptr);
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    ASSERT_EQ(queue.Push(nullptr, 0, 0), 1);
    ASSERT_EQ(queue.Push(nullptr, 0, 0), 1);
    int status = 0;
    std::thread run([&] { status = cleaner->GetMaintenanceInterface()->OptimizeWordTable(&queue); });
    while (queue.GetWaitingProducers() == 0)
        std::this_thread::yield();
    CStringList list;
    list.AddTail(CString(u"raced"));
    ASSERT_EQ(joins->AddJoinRecsByAssetID(asset, list, 0), DB_OK);
    for (int final = 0; final == 0;)
    {
        void* payload = nullptr;
        int percent = 0;
        ASSERT_EQ(queue.GetNext(&payload, &final, &percent), 1);
        delete static_cast<CString*>(payload);
    }
    run.join();
    EXPECT_EQ(status, DB_OK);
    INT64 id = 0;
    EXPECT_EQ(words->GetSearchWordID(u"raced", id), DB_OK);
    EXPECT_EQ(id, raced.FTSWORD_ID);
    EXPECT_EQ(words->GetSearchWordID(u"used", id), DB_OK);
    EXPECT_EQ(words->GetSearchWordID(u"unused", id), DB_NOT_FOUND);
}

TEST_F(MaintenanceInterfaceTest, convertsAShelfDiscCatalogThroughItsOwnConverter)
{
    const CString disc = Widen(CatalogTest::root + "/disc"), target = u"/Pictures/Disc";
    const CString source = Widen(CatalogTest::root + "/disc/catalog");
    TextIDMap roots;
    CDBConverterIDs ids;
    const auto convert = [&](TextIDMap* map, CDBConverterIDs* data) {
        return Maintenance()->ConvertShelfDisc(disc, target, map, source, data, 42);
    };
    EXPECT_EQ(convert(nullptr, &ids), DB_BAD_ARGUMENT);
    EXPECT_EQ(convert(&roots, nullptr), DB_BAD_ARGUMENT);
    EXPECT_EQ(Maintenance()->ConvertShelfDisc(u"", target, &roots, source, &ids, 42), DB_BAD_ARGUMENT);
    EXPECT_EQ(convert(&roots, &ids), DB_NEEDS_EXCLUSIVE);
    Exclusive();
    EXPECT_EQ(convert(&roots, &ids), DB_NOT_SUPPORTED) << "no converter registered";
    // The converters of the numbered kinds do not convert discs.
    RegisterCatalogConverter(1, [](const CDBConverterBase::Options& o) { return std::make_unique<RecordingConverter>(o); });
    EXPECT_EQ(convert(&roots, &ids), DB_NOT_SUPPORTED);
    UnregisterCatalogConverter(1);

    RegisterCatalogConverter(CONVERT_SHELF_DISC,
                             [](const CDBConverterBase::Options& o) { return std::make_unique<DiscConverter>(o); });
    lastDisc = {};
    CDBUpdateNotifQueue::Instance().Reset();
    ASSERT_EQ(convert(&roots, &ids), DB_OK);
    EXPECT_EQ(lastDisc.runs, 1);
    EXPECT_EQ(lastDisc.options.core, core.get());
    EXPECT_EQ(lastDisc.options.sourcePath, CatalogTest::root + "/disc/catalog");
    EXPECT_EQ(lastDisc.options.ids, &ids);
    EXPECT_EQ(lastDisc.options.value, 42);
    EXPECT_EQ(lastDisc.disc, CatalogTest::root + "/disc");
    EXPECT_EQ(lastDisc.target, "/Pictures/Disc");
    const INT64 made = roots.Find(u"ShelfDisc\\0000BEEF");
    EXPECT_GT(made, 0);
    CDBFolderRootRec found;
    EXPECT_EQ(core->GetFolderInterface()->GetShelfDiscRootRec(u"Holiday disc", &found), DB_OK);
    EXPECT_EQ(found.FOLD_RT_ID, made);
    EXPECT_EQ(CDBUpdateNotifQueue::Instance().GetCount(), 1) << "the catalog changed";

    // A failed conversion answers its status and tells nobody.
    lastDisc.answer = DB_SYSTEM_ERROR;
    CDBUpdateNotifQueue::Instance().Reset();
    EXPECT_EQ(convert(&roots, &ids), DB_SYSTEM_ERROR);
    EXPECT_EQ(CDBUpdateNotifQueue::Instance().GetCount(), 0);
    UnregisterCatalogConverter(CONVERT_SHELF_DISC);
    EXPECT_EQ(convert(&roots, &ids), DB_NOT_SUPPORTED);
}

} // namespace maintenance_interface_test
