// The backup and restore side of the maintenance interface: which assets a
// full and an incremental unit hold, unit records, the sizes and the copy of
// the catalog files, restore paths on volumes mounted elsewhere now, and
// replacing the catalog by a restored one.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/MaintenanceInterface.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/win32/Volumes.h"

#include <set>
#include <thread>

namespace backup_interface_test {

using namespace cattest;

namespace
{
FILETIME Day(int day)
{
    SYSTEMTIME st{};
    st.wYear = 2020, st.wMonth = 3, st.wDay = WORD(day), st.wHour = 12;
    CDBTimestamp t;
    t.FromSystemTime(st);
    return t;
}

std::set<INT64> Ids(const CDBIDVector& ids) { return {ids.Ids().begin(), ids.Ids().end()}; }
} // namespace

class BackupInterfaceTest : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        // "/" is the root volume; the scratch card image is a second one.
        card = CatalogTest::root + "/card.img";
        const CommandResult made = RunCommand("mkfs.fat -C -i 1234ABCD -n LUMIOCARD '" + card + "' 1440");
        ASSERT_EQ(made.status, 0) << made.out;
        Mount("E");
        // The second file type is an image.
        CDBAssetTypeRec image;
        image.NAME = u"Image";
        ASSERT_EQ(manager->GetAssetTypeTable()->AddRecord(image), DB_OK);
        INT64 join = 0;
        ASSERT_EQ(manager->GetJoinAssetTypeFileTypeTable()->AddRecord(kOtherFile, image.ASST_TP_ID, join), DB_OK);
    }
    void TearDown() override
    {
        win32::SetMountTableFileForTests("");
        PhotosCatalogTest::TearDown();
    }
    // The card mounted at root/media/<letter>.
    void Mount(const std::string& letter)
    {
        mount = CatalogTest::root + "/media/" + letter;
        std::filesystem::create_directories(mount);
        WriteFile(CatalogTest::root + "/mountinfo",
                  "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n39 21 7:1 / " + mount + " rw - vfat " + card + " rw\n");
        win32::SetMountTableFileForTests(CatalogTest::root + "/mountinfo");
    }
    CDBMaintenanceInterface* Maintenance() { return core->GetMaintenanceInterface(); }
    INT64 AddAt(const char16_t* name, FILETIME modified, INT64 inFolder = 0)
    {
        INT64 id = 0;
        EXPECT_EQ(Add(name, &id, inFolder, kOtherFile,
                      [&](CDBAssetRec& r) {
                          r.FTMODIFIED = modified;
                          r.writeMask[0] |= ASSET_FTMODIFIED;
                      }),
                  DB_OK);
        return id;
    }
    // A unit of the root of previous (0: a new root) saving the assets.
    INT64 Unit(INT64 previous, const std::vector<INT64>& saved, CBackupInfo* info = nullptr)
    {
        CBackupInfo unit;
        unit.sourcePath = u"/Photos";
        unit.backupPath = Widen(CatalogTest::root + "/backups/Run");
        unit.options = CDBMaintenanceInterface::BACKUP_IMAGES;
        EXPECT_EQ(Maintenance()->AddBackupUnit(previous, unit), DB_OK);
        for (INT64 id : saved)
        {
            CBackupAsset asset;
            asset.ID = id;
            asset.firstPath = u"Run/BKUP_" + Widen(std::to_string(id));
            EXPECT_EQ(Maintenance()->AddBackupAssetInfo(unit.unitID, asset), DB_OK);
        }
        if (info)
            *info = unit;
        return unit.unitID;
    }
    // A copy of the unit's catalog files whose waiting side stops taking
    // reports after the first: 1059, and nothing left in the target.
    void CopyCancelledAfterTheFirstReport(INT64 unit, const std::string& target)
    {
        CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
        int status = 0;
        std::thread run([&] { status = Maintenance()->BackupCatalog(unit, Widen(target), 0, &queue); });
        void* payload = nullptr;
        int reportStatus = -1, percent = -1;
        const int got = queue.GetNext(&payload, &reportStatus, &percent);
        queue.Close();
        run.join();
        ASSERT_EQ(got, 1);
        EXPECT_EQ(reportStatus, 0);
        EXPECT_EQ(status, DB_CANCELLED);
        EXPECT_TRUE(std::filesystem::is_empty(target));
    }
    std::string card, mount;
};

TEST_F(BackupInterfaceTest, selectsEveryAssetForAFullUnitAndTheChangedOrNewOnesForAnIncrementalOne)
{
    const INT64 unchanged = AddAt(u"unchanged.jpg", Day(1));
    const INT64 changed = AddAt(u"changed.jpg", Day(20));
    const INT64 fresh = AddAt(u"fresh.jpg", Day(1));
    int created = 0;
    INT64 elsewhere = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Elsewhere", 1, 0, created, elsewhere, Table()), DB_OK);
    const INT64 left = AddAt(u"left.jpg", Day(1), elsewhere);
    AddAt(u"sub.jpg", Day(1), folder); // in the folder too
    CBackupInfo first;
    Unit(0, {unchanged, changed, left}, &first);

    CBackupInfo next = first;
    next.unitID = 0;
    CDBIDVector ids, removed;
    ASSERT_EQ(Maintenance()->GetBackupAssetIDs(next, FILETIME{}, ids, removed), DB_OK);
    EXPECT_EQ(ids.GetCount(), 4);
    EXPECT_TRUE(Ids(ids).count(unchanged) && Ids(ids).count(changed) && Ids(ids).count(fresh));
    EXPECT_EQ(removed.GetCount(), 0);
    EXPECT_EQ(next.folderID, folder);

    ASSERT_EQ(Maintenance()->GetBackupAssetIDs(next, Day(10), ids, removed), DB_OK);
    EXPECT_FALSE(Ids(ids).count(unchanged)); // saved before and unchanged since
    EXPECT_TRUE(Ids(ids).count(changed));    // saved before, changed since
    EXPECT_TRUE(Ids(ids).count(fresh));      // never saved
    EXPECT_EQ(Ids(removed), std::set<INT64>{left}); // saved before, no longer selected

    // Every local root, whatever the unit's path.
    CBackupInfo all = next;
    all.sourcePath = u"/x";
    all.options |= CDBMaintenanceInterface::BACKUP_ALL_LOCAL;
    ASSERT_EQ(Maintenance()->GetBackupAssetIDs(all, FILETIME{}, ids, removed), DB_OK);
    EXPECT_TRUE(Ids(ids).count(left));

    struct Refusal
    {
        const char16_t* path;
        DWORD options;
        int status;
    } refusals[] = {
        {u"/P", CDBMaintenanceInterface::BACKUP_IMAGES, DB_NOTHING_TO_BACK_UP},
        {u"/Photos", CDBMaintenanceInterface::BACKUP_MEDIA, DB_NOTHING_TO_BACK_UP}, // no "Media" type
        {u"/Nothing/here", CDBMaintenanceInterface::BACKUP_IMAGES, DB_OK},
    };
    for (const Refusal& r : refusals)
    {
        CBackupInfo unit = next;
        unit.sourcePath = r.path;
        unit.options = r.options;
        EXPECT_EQ(Maintenance()->GetBackupAssetIDs(unit, FILETIME{}, ids, removed), r.status) << Narrow(r.path);
        EXPECT_EQ(ids.GetCount(), 0);
    }
    // An incremental selection needs an earlier unit of its root.
    CBackupInfo orphan = next;
    orphan.rootID = 0;
    EXPECT_EQ(Maintenance()->GetBackupAssetIDs(orphan, Day(10), ids, removed), DB_SYSTEM_ERROR);

    // The unit's list: paths on the root, removed assets with none.
    const INT64 second = Unit(first.unitID, {});
    std::vector<CBackupAsset> assets;
    ASSERT_EQ(Maintenance()->GetBackupAssets(second, assets), DB_OK);
    std::set<std::string> paths;
    for (const CBackupAsset& a : assets)
        paths.insert(std::to_string(a.ID) + ":" + Utf8(a.firstPath));
    EXPECT_TRUE(paths.count(std::to_string(fresh) + ":/Photos/fresh.jpg")) << ::testing::PrintToString(paths);
    EXPECT_TRUE(paths.count(std::to_string(left) + ":")) << ::testing::PrintToString(paths);
    EXPECT_EQ(Maintenance()->GetBackupAssets(987654, assets), DB_NOT_FOUND);
}

TEST_F(BackupInterfaceTest, keepsABackupRootUntilItsLastUnitGoes)
{
    const INT64 asset = AddAt(u"a.jpg", Day(1));
    CBackupInfo first;
    Unit(0, {asset}, &first);
    const INT64 second = Unit(first.unitID, {asset});
    std::vector<CBackupInfo> units;
    ASSERT_EQ(Maintenance()->GetBackupList(units), DB_OK);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].unitID, first.unitID);
    EXPECT_EQ(units[1].rootID, first.rootID);

    EXPECT_EQ(Maintenance()->AddBackupSpanDiscID(424242, 7), DB_NOTHING_TO_BACK_UP);
    ASSERT_EQ(Maintenance()->AddBackupSpanDiscID(second, 77), DB_OK);
    CBackupInfo read;
    ASSERT_EQ(manager->GetBackupUnitTable()->GetUnitInfoByID(second, read), DB_OK);
    EXPECT_EQ(read.spanID, 77);

    ASSERT_EQ(Maintenance()->RemoveBackupUnit(first.unitID), DB_OK);
    CBackupInfo root;
    root.rootID = first.rootID;
    EXPECT_EQ(manager->GetBackupRootTable()->GetRootInfo(root), DB_OK);
    CDBIDVector unitIDs;
    unitIDs.Add(first.unitID);
    std::map<INT64, INT64> saved;
    ASSERT_EQ(manager->GetJoinBackupAssetTable()->GetBackupAssetIDs(unitIDs, saved), DB_OK);
    EXPECT_TRUE(saved.empty());
    ASSERT_EQ(Maintenance()->RemoveBackupUnit(second), DB_OK);
    EXPECT_EQ(manager->GetBackupRootTable()->GetRootInfo(root), DB_NOT_FOUND);
    EXPECT_EQ(Maintenance()->RemoveBackupUnit(second), DB_NOT_FOUND);
}

TEST_F(BackupInterfaceTest, measuresTheCatalogFilesAndAnswers1019WithoutThem)
{
    AddAt(u"a.jpg", Day(1));
    CBackupInfo unit;
    unit.sourcePath = u"/Photos";
    unit.options = CDBMaintenanceInterface::BACKUP_IMAGES | CDBMaintenanceInterface::BACKUP_ALL_THUMBNAILS;
    ULONGLONG catalog = 0, thumbnails = 0, assets = 0;
    int count = 0;
    ASSERT_EQ(Maintenance()->GetBackupSize(unit, &catalog, &thumbnails, &assets, &count), DB_OK);
    EXPECT_EQ(count, 1);
    ULONGLONG expectedCatalog = 0, expectedThumbnails = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
    {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".dbf" && ext != ".cdx" && ext != ".fpt" && ext != ".bin")
            continue;
        const bool thumb = name.rfind("Thumb", 0) == 0 && name.rfind("ThumbDefn", 0) != 0;
        (thumb ? expectedThumbnails : expectedCatalog) += entry.file_size();
    }
    EXPECT_EQ(catalog, expectedCatalog);
    EXPECT_EQ(thumbnails, expectedThumbnails);
    unit.options &= ~DWORD(CDBMaintenanceInterface::BACKUP_ALL_THUMBNAILS);
    ASSERT_EQ(Maintenance()->GetBackupSize(unit, &catalog, &thumbnails, &assets, &count), DB_OK);
    EXPECT_EQ(thumbnails, 0u);

    // A catalog folder without thumbnail files.
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Thumb", 0) == 0 && name.rfind("ThumbDefn", 0) != 0)
            std::filesystem::remove(entry.path());
    }
    EXPECT_EQ(Maintenance()->GetBackupSize(unit, &catalog, &thumbnails, &assets, &count), DB_NO_CATALOG);
}

TEST_F(BackupInterfaceTest, copiesTheCatalogFilesWhileHoldingThemAndLeavesNothingWhenCancelled)
{
    AddAt(u"a.jpg", Day(1));
    const INT64 unit = Unit(0, {});
    const std::string target = CatalogTest::root + "/copy";
    EXPECT_EQ(Maintenance()->BackupCatalog(unit, Widen(target), 0, nullptr), DB_NEEDS_EXCLUSIVE);
    ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    manager = core->GetTableManager(); // the reconnection made new tables
    EXPECT_EQ(Maintenance()->BackupCatalog(424242, Widen(target), 0, nullptr), DB_NOTHING_TO_BACK_UP);

    // The waiting side stops taking reports after the first.
    CopyCancelledAfterTheFirstReport(unit, target);

    ASSERT_EQ(Maintenance()->BackupCatalog(unit, Widen(target), 0, nullptr), DB_OK);
    std::set<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(target))
    {
        const std::string name = entry.path().filename().string();
        copied.insert(name);
        EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(Folder("cat") + name)) << name;
    }
    EXPECT_TRUE(copied.count("Asset.dbf"));
    EXPECT_TRUE(copied.count("ver.bin"));
    for (const std::string& name : copied)
        EXPECT_FALSE(name.rfind("Thumb", 0) == 0 && name.rfind("ThumbDefn", 0) != 0) << name;
    // The catalog is still usable.
    EXPECT_EQ(Add(u"after.jpg"), DB_OK);
}

TEST_F(BackupInterfaceTest, findsRestoredAssetsOnTheVolumeWhereverItIsMountedNow)
{
    CDBFolderRootRec volume;
    ASSERT_EQ(CDBFolderRootTable::DescribeVolume(Widen(mount + "/DCIM"), volume), DB_OK);
    EXPECT_EQ(Utf8(volume.DISC_ID), "1234ABCD");
    EXPECT_EQ(Utf8(volume.NAME), mount);
    const INT64 cardRoot = AddRoot(manager, volume);
    int created = 0;
    INT64 dcim = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(cardRoot, u"DCIM", 1, 0, created, dcim, Table()), DB_OK);
    INT64 onCard = 0, onRoot = 0, gone = 0;
    ASSERT_EQ(Add(u"card.jpg", &onCard, dcim, kOtherFile,
                  [](CDBAssetRec& r) {
                      r.ISREADONLY = 1;
                      r.writeMask[0] |= ASSET_ISREADONLY;
                  }),
              DB_OK);
    ASSERT_EQ(Add(u"root.jpg", &onRoot), DB_OK);
    ASSERT_EQ(Add(u"gone.jpg", &gone), DB_OK);
    CBackupInfo first;
    Unit(0, {onCard, onRoot, gone}, &first);
    const INT64 second = Unit(first.unitID, {onCard});
    ASSERT_EQ(core->GetAssetInterface()->DeleteAsset(gone, 1), DB_OK);

    Mount("F");
    CDBIDVector units;
    units.Add(first.unitID);
    units.Add(second);
    std::vector<CBackupAsset> restore;
    ASSERT_EQ(Maintenance()->GetRestoreAssets(units, restore), DB_OK);
    std::map<std::string, CBackupAsset> byLocation;
    for (const CBackupAsset& a : restore)
        byLocation[Utf8(a.firstPath)] = a;
    ASSERT_EQ(byLocation.size(), 3u);
    const CBackupAsset& cardItem = byLocation["Run/BKUP_" + std::to_string(onCard)];
    EXPECT_EQ(cardItem.ID, second); // the newest unit holding it
    EXPECT_EQ(Utf8(cardItem.secondPath), CatalogTest::root + "/media/F/DCIM/card.jpg");
    EXPECT_EQ(cardItem.flags, 1u);
    // "/" was catalogued with the serial "A", which no mounted volume has.
    const CBackupAsset& plain = byLocation["Run/BKUP_" + std::to_string(onRoot)];
    EXPECT_EQ(plain.ID, first.unitID);
    EXPECT_EQ(Utf8(plain.secondPath), "");
    EXPECT_EQ(byLocation["Run/BKUP_" + std::to_string(gone)].ID, 0);
}

TEST_F(BackupInterfaceTest, replacesTheCatalogByARestoredOneAndKeepsItWhenThatFails)
{
    CreateCatalog("restored");
    {
        auto other = Connect("restored");
        ASSERT_NE(other, nullptr);
        const INT64 otherRoot = AddRoot(other->GetTableManager(), RootRecord(u"/", u"Local", u"A"));
        INT64 rootFolder = 0;
        ASSERT_EQ(other->GetTableManager()->GetFolderTable()->FindRootFolder(otherRoot, rootFolder), DB_OK);
        CDBAssetRec r;
        r.FOLDER_ID = rootFolder;
        r.FILE_TP_ID = kOtherFile;
        r.NAME = u"restored.jpg";
        r.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        ASSERT_EQ(other->GetTableManager()->GetAssetTable()->AddRecord(r), DB_OK);
    }
    INT64 mine = 0;
    ASSERT_EQ(Add(u"mine.jpg", &mine), DB_OK);
    std::filesystem::create_directories(CatalogTest::root + "/Temp");
    std::filesystem::create_directories(CatalogTest::root + "/Temp1");
    ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    manager = core->GetTableManager(); // the reconnection made new tables

    // The second rename fails: the catalog stays where it was, whole.
    EXPECT_EQ(Maintenance()->RestoreCatalog(Widen(CatalogTest::root + "/missing")), DB_SYSTEM_ERROR);
    EXPECT_FALSE(std::filesystem::exists(CatalogTest::root + "/Temp2"));
    EXPECT_EQ(Table()->AssetExists(mine), DB_OK);

    ASSERT_EQ(Maintenance()->RestoreCatalog(Widen(Folder("restored"))), DB_OK);
    EXPECT_FALSE(std::filesystem::exists(CatalogTest::root + "/Temp2")); // the old catalog's working folder
    EXPECT_TRUE(std::filesystem::exists(CatalogTest::root + "/Temp1"));
    EXPECT_FALSE(std::filesystem::exists(Folder("restored")));
    CDBIDVector found;
    ASSERT_EQ(Table()->GetAssetIDsByName(u"restored.jpg", found), DB_OK);
    EXPECT_EQ(found.GetCount(), 1);
    ASSERT_EQ(Table()->GetAssetIDsByName(u"mine.jpg", found), DB_OK);
    EXPECT_EQ(found.GetCount(), 0);
}

TEST_F(BackupInterfaceTest, addsBackupRecordsNamedByRunAndCounterAndStreamsThemInBatchesOfFifty)
{
    int created = 0;
    INT64 summer = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Summer", 1, 0, created, summer, Table()), DB_OK);
    std::vector<INT64> ids;
    for (int i = 0; i < 120; ++i)
        ids.push_back(AddAt(Widen("p" + std::to_string(i) + ".jpg").GetString(), Day(1), i % 2 ? summer : folder));

    std::unique_ptr<CDBBackupAssetBatch> batch;
    CDBBackupAssetTable* work = manager->GetBackupAssetTable();
    CDBAssetTable* assets = Table();
    int counter = 7;
    ASSERT_EQ(assets->SeekLiveID(ids[0]), DB_OK);
    EXPECT_EQ(Maintenance()->BackupAddRec(u"/backups/", 3, 120, counter, assets, work, 0, batch, nullptr),
              DB_TABLE_NOT_OPEN)
        << "before BackupInit";
    ASSERT_EQ(Maintenance()->BackupInit(), DB_OK);

    CQueryResultQueue queue(QRQ_PAYLOAD_OBJECT);
    std::vector<std::vector<int>> reports; // records, status, percent
    std::vector<std::string> firstTargets;
    std::thread consumer([&] {
        void* payload = nullptr;
        int status = 0, percent = 0;
        while (queue.GetNext(&payload, &status, &percent))
        {
            auto* got = dynamic_cast<CDBBackupAssetBatch*>(static_cast<CQueryPayload*>(payload));
            reports.push_back({got ? int(got->GetCount()) : -1, status, percent});
            if (got && got->GetCount())
                firstTargets.push_back(Utf8(got->GetFirst()->TARGET_LOC));
            delete got;
            if (status == QUERY_SUCCEEDED)
                break;
        }
    });
    counter = 0;
    int added = DB_OK;
    for (std::size_t i = 0; i < ids.size() && added == DB_OK; ++i)
    {
        added = assets->SeekLiveID(ids[i]);
        if (added == DB_OK)
            added = Maintenance()->BackupAddRec(u"/backups/", 3, 120, counter, assets, work, 1, batch, &queue);
    }
    queue.Push(nullptr, QUERY_SUCCEEDED, 100);
    consumer.join();
    ASSERT_EQ(added, DB_OK);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetCount(), 20u) << "the rest stays with the caller";
    EXPECT_EQ(reports, (std::vector<std::vector<int>>{{50, 0, 41}, {50, 0, 83}, {-1, 513, 100}}));
    EXPECT_EQ(firstTargets, (std::vector<std::string>{"/backups/BKID_000003/BKUP_000000000000",
                                                      "/backups/BKID_000003/BKUP_000000000050"}));
    EXPECT_EQ(counter, 120);

    // The work table holds every asset with its source, target and places.
    for (std::size_t i = 0; i < ids.size(); i += 59)
    {
        CDBBackupAssetRec row;
        ASSERT_EQ(work->GetRecord(ids[i], row), DB_OK);
        const std::string name = "p" + std::to_string(i) + ".jpg";
        EXPECT_EQ(Utf8(row.SOURCE_LOC), (i % 2 ? "Photos/Summer/" : "Photos/") + name);
        char target[64];
        std::snprintf(target, sizeof target, "/backups/BKID_000003/BKUP_%012zu", i);
        EXPECT_EQ(Utf8(row.TARGET_LOC), target);
        EXPECT_EQ(row.FOLDER_ID, i % 2 ? summer : folder);
        EXPECT_EQ(row.FOLD_RT_ID, root);
    }

    // A queue that takes nothing more ends the run with 1059.
    queue.Close();
    ASSERT_EQ(Maintenance()->BackupInit(), DB_OK);
    batch.reset();
    counter = 0;
    int status = DB_OK;
    for (INT64 id : ids)
    {
        ASSERT_EQ(assets->SeekLiveID(id), DB_OK);
        status = Maintenance()->BackupAddRec(u"/backups/", 3, 120, counter, assets, work, 1, batch, &queue);
        if (status != DB_OK)
            break;
    }
    EXPECT_EQ(status, DB_CANCELLED);
    EXPECT_EQ(counter, 50);
    EXPECT_EQ(Maintenance()->BackupUninit(), DB_OK);

    // Read-only connections write nothing.
    ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    EXPECT_EQ(Maintenance()->BackupAddRec(u"/backups/", 3, 120, counter, core->GetTableManager()->GetAssetTable(),
                                          core->GetTableManager()->GetBackupAssetTable(), 0, batch, nullptr),
              DB_READ_ONLY);
}

namespace
{
// The ASSET_ID of every live row of a table file.
std::set<INT64> AssetsOfTableFile(const std::string& stem)
{
    std::set<INT64> ids;
    CODE4 code;
    code4init(&code);
    DATA4* data = d4open(&code, stem.c_str());
    EXPECT_NE(data, nullptr) << stem << ": " << error4code(&code);
    if (data)
    {
        FIELD4* asset = d4field(data, "ASSET_ID");
        for (int rc = d4top(data); asset && rc == r4success; rc = d4skip(data, 1))
            if (!d4deleted(data))
                ids.insert(INT64(f4double(asset)));
        d4close(data);
    }
    code4initUndo(&code);
    return ids;
}
} // namespace

TEST_F(BackupInterfaceTest, copiesOnlyTheShelfDiscAssetsThumbnailsWithThatOption)
{
    const INT64 shelf = AddRoot(manager, RootRecord(u"Holiday disc", u"ShelfDisc", u"0000BEEF"));
    int created = 0;
    INT64 discFolder = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(shelf, u"Greece", 1, 0, created, discFolder, nullptr), DB_OK);
    const INT64 local = AddAt(u"local.jpg", Day(1));
    const INT64 onDisc = AddAt(u"disc.jpg", Day(1), discFolder);
    const INT64 alsoOnDisc = AddAt(u"disc2.jpg", Day(2), discFolder);
    for (INT64 asset : {local, onDisc, alsoOnDisc})
        for (INT64 definition : {INT64(1), INT64(2)})
        {
            CDBThumbnailRec thumb;
            thumb.ASSET_ID = asset;
            thumb.definitionID = definition;
            thumb.WIDTH = 60;
            thumb.HEIGHT = 40;
            const BYTE bytes[] = {1, 2, 3, BYTE(asset)};
            thumb.SetData(bytes, sizeof bytes);
            ASSERT_EQ(core->GetThumbnailInterface()->AddThumbnail(&thumb), DB_OK);
        }
    CDBIDSet onShelf;
    ASSERT_EQ(Maintenance()->GetShelfDiscAssetIDs(onShelf), DB_OK);
    EXPECT_TRUE(onShelf.Contains(onDisc) && onShelf.Contains(alsoOnDisc) && !onShelf.Contains(local));
    CBackupInfo info;
    info.sourcePath = u"/Photos";
    info.backupPath = Widen(CatalogTest::root + "/backups/Run");
    info.options = CDBMaintenanceInterface::BACKUP_IMAGES | CDBMaintenanceInterface::BACKUP_SHELFDISC_THUMBNAILS;
    CBackupInfo plain = info;
    plain.options = CDBMaintenanceInterface::BACKUP_IMAGES;
    INT64 withShelf = 0, without = 0;
    {
        CBackupInfo unit = info;
        ASSERT_EQ(Maintenance()->AddBackupUnit(0, unit), DB_OK);
        withShelf = unit.unitID;
        unit = plain;
        ASSERT_EQ(Maintenance()->AddBackupUnit(0, unit), DB_OK);
        without = unit.unitID;
    }
    ASSERT_EQ(core->SetAccessMode(CDBConnectionCore::ACCESS_EXCLUSIVE), DB_OK);
    manager = core->GetTableManager();

    const std::string target = CatalogTest::root + "/shelf/";
    ASSERT_EQ(Maintenance()->BackupCatalog(withShelf, Widen(target), 0, nullptr), DB_OK);
    for (const char* table : {"Thumb1", "Thumb2"})
    {
        ASSERT_TRUE(std::filesystem::exists(target + table + ".dbf")) << table;
        EXPECT_EQ(AssetsOfTableFile(target + table), (std::set<INT64>{onDisc, alsoOnDisc})) << table;
    }
    EXPECT_TRUE(std::filesystem::exists(target + "Asset.dbf"));
    int exists = 0;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(local, exists), DB_OK);
    EXPECT_EQ(exists, 1) << "the catalog keeps its own";

    // Without the option no thumbnail table is copied; with the skip flag neither.
    for (const auto& [unit, skip] : {std::pair{without, 0}, std::pair{withShelf, 1}})
    {
        const std::string other = CatalogTest::root + "/plain" + std::to_string(skip) + "/";
        ASSERT_EQ(Maintenance()->BackupCatalog(unit, Widen(other), skip, nullptr), DB_OK);
        EXPECT_TRUE(std::filesystem::exists(other + "Asset.dbf"));
        EXPECT_FALSE(std::filesystem::exists(other + "Thumb1.dbf")) << skip;
    }

    // Cancelled: nothing is left in the target, no thumbnail table either.
    CopyCancelledAfterTheFirstReport(withShelf, CatalogTest::root + "/cancelled/");
}

} // namespace backup_interface_test
