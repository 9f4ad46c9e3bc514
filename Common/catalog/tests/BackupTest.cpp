// The backup tables: sets and their runs, the assets each run saved, the
// assets a restore takes from the newest run, and the work table of a
// backup being prepared.
#include "CatalogTestSupport.h"

#include "Common/catalog/BackupTables.h"
#include "Platform/win32/Time.h"

namespace backup_test {

using namespace cattest;

class Backups : public OpenCatalogTest
{
protected:
    CDBBackupRootTable* Roots() { return manager->GetBackupRootTable(); }
    CDBBackupUnitTable* Units() { return manager->GetBackupUnitTable(); }
    CDBJoinBackupAssetTable* Saved() { return manager->GetJoinBackupAssetTable(); }

    CBackupInfo Info(const char16_t* location)
    {
        CBackupInfo info;
        info.sourcePath = u"Weekly";
        info.options = 3;
        info.rootFolder = u"Pictures/";
        info.backupPath = location;
        info.label = u"Disc 1";
        info.serial = 0x1234ABCD;
        info.spanID = 9;
        return info;
    }
    static CBackupAsset Saving(INT64 asset, const char16_t* location)
    {
        CBackupAsset element;
        element.ID = asset;
        element.firstPath = location;
        return element;
    }
};

TEST_F(Backups, startANewSetWithTheFirstRunAndKeepItsWholeLocation)
{
    CBackupInfo info = Info(u"/media/backup/Lumio/Run01");
    ASSERT_EQ(Units()->AddUnit(0, info), DB_OK);
    EXPECT_GT(info.rootID, 0);
    EXPECT_GT(info.unitID, 0);
    EXPECT_FALSE(CDBTimestamp(info.time).IsNull());

    CBackupInfo root;
    root.rootID = info.rootID;
    ASSERT_EQ(Roots()->GetRootInfo(root), DB_OK);
    EXPECT_EQ(Utf8(root.backupPath), "/media/backup/Lumio/");
    EXPECT_EQ(Utf8(root.sourcePath), "Weekly");
    EXPECT_EQ(root.options, 3u);
    EXPECT_EQ(Utf8(root.rootFolder), "Pictures/");

    CBackupInfo unit;
    ASSERT_EQ(Units()->GetUnitInfoByID(info.unitID, unit), DB_OK);
    EXPECT_EQ(Utf8(unit.backupPath), "/media/backup/Lumio/Run01");
    EXPECT_EQ(unit.rootID, info.rootID);
    EXPECT_EQ(Utf8(unit.label), "Disc 1");
    EXPECT_EQ(unit.serial, 0x1234ABCDu);
    EXPECT_EQ(unit.spanID, 9);
    EXPECT_EQ(CDBTimestamp(unit.time).Compare(CDBTimestamp(info.time)), 0);

    // A second run of the set joins its root; no root is added.
    CBackupInfo second = Info(u"/media/backup/Lumio/Run02");
    ASSERT_EQ(Units()->AddUnit(info.unitID, second), DB_OK);
    EXPECT_EQ(second.rootID, info.rootID);
    EXPECT_EQ(d4recCount(Roots()->GetData()), 1);
    CDBIDVector ids;
    ASSERT_EQ(Units()->GetUnitIDs(info.rootID, &ids), DB_OK);
    EXPECT_EQ(ids.Ids(), (std::vector<INT64>{info.unitID, second.unitID}));

    EXPECT_EQ(Units()->GetUnitIDs(0, &ids), DB_SYSTEM_ERROR);
    EXPECT_EQ(Units()->GetUnitIDs(info.rootID, nullptr), DB_SYSTEM_ERROR);
    CBackupInfo none;
    EXPECT_EQ(Units()->AddUnit(999, none), DB_NOT_FOUND);
    none.rootID = 999;
    EXPECT_EQ(Roots()->GetRootInfo(none), DB_NOT_FOUND);
}

TEST_F(Backups, refuseARunWhoseLastComponentIsShorterThanTwoCharacters)
{
    for (const char16_t* location : {u"/media/backup/R", u"/media/backup/", u"R"})
    {
        CBackupInfo info = Info(location);
        EXPECT_EQ(Units()->AddUnit(0, info), DB_BAD_LOCATION) << Narrow(location);
    }
    EXPECT_EQ(d4recCount(Units()->GetData()), 0);
    // A location without any "/" is its own last component.
    CBackupInfo whole = Info(u"Run");
    ASSERT_EQ(Units()->AddUnit(0, whole), DB_OK);
    CBackupInfo read;
    ASSERT_EQ(Units()->GetUnitInfoByID(whole.unitID, read), DB_OK);
    EXPECT_EQ(Utf8(read.backupPath), "Run");
}

TEST_F(Backups, dateTheLatestRunOfASetOtherThanTheOneAsking)
{
    FILETIME date{};
    ASSERT_EQ(Units()->GetLastBackupDate(date, nullptr), DB_OK);
    EXPECT_TRUE(CDBTimestamp(date).IsNull());

    CBackupInfo first = Info(u"/b/set1/Run1");
    ASSERT_EQ(Units()->AddUnit(0, first), DB_OK);
    CBackupInfo other = Info(u"/b/set2/Run1");
    ASSERT_EQ(Units()->AddUnit(0, other), DB_OK);
    CBackupInfo second = Info(u"/b/set1/Run2");
    ASSERT_EQ(Units()->AddUnit(first.unitID, second), DB_OK);
    CBackupInfo third = Info(u"/b/set1/Run3");
    ASSERT_EQ(Units()->AddUnit(first.unitID, third), DB_OK);
    // Dates of our choosing, so that the order does not rest on the clock.
    const auto setDate = [&](INT64 unit, int day) {
        ASSERT_EQ(Units()->SeekLiveID(unit), DB_OK);
        SYSTEMTIME st{};
        st.wYear = 2020, st.wMonth = 5, st.wDay = WORD(day), st.wHour = 10;
        FILETIME ft{};
        SystemTimeToFileTime(&st, &ft);
        ASSERT_EQ(Units()->LockRecord(d4recNo(Units()->GetData())), DB_OK);
        Units()->SetDateTimeByName("BKU_DATE", ft);
        ASSERT_EQ(Units()->UnlockTable(Units()->WriteCurrentRecord()), DB_OK);
    };
    setDate(first.unitID, 1);
    setDate(second.unitID, 2);
    setDate(third.unitID, 3);
    setDate(other.unitID, 9);
    const auto day = [](const FILETIME& ft) {
        SYSTEMTIME st{};
        FileTimeToSystemTime(&ft, &st);
        return int(st.wDay);
    };

    ASSERT_EQ(Units()->GetLastBackupDate(date, nullptr), DB_OK);
    EXPECT_EQ(day(date), 9);
    ASSERT_EQ(Units()->GetLastBackupDate(date, &third), DB_OK);
    EXPECT_EQ(day(date), 2);
    ASSERT_EQ(Units()->GetLastBackupDate(date, &first), DB_OK);
    EXPECT_EQ(day(date), 3);
    ASSERT_EQ(Units()->GetLastBackupDate(date, &other), DB_OK);
    EXPECT_TRUE(CDBTimestamp(date).IsNull());
    CBackupInfo rootless;
    EXPECT_EQ(Units()->GetLastBackupDate(date, &rootless), DB_NOT_FOUND);
}

TEST_F(Backups, restoreEachAssetFromTheNewestRunThatMentionsIt)
{
    CBackupInfo one = Info(u"/b/set/Run1");
    ASSERT_EQ(Units()->AddUnit(0, one), DB_OK);
    CBackupInfo two = Info(u"/b/set/Run2");
    ASSERT_EQ(Units()->AddUnit(one.unitID, two), DB_OK);
    CBackupInfo elsewhere = Info(u"/b/other/Run1");
    ASSERT_EQ(Units()->AddUnit(0, elsewhere), DB_OK);

    ASSERT_EQ(Saved()->AddAssets(one.unitID, {Saving(7, u"Run1/a/7.jpg"), Saving(8, u"Run1/a/8.jpg"),
                                              Saving(0, u"never"), Saving(9, u"Run1/a/9.jpg")}),
              DB_OK);
    // Run 2 lists 7 without a copy and 8 with a newer one.
    ASSERT_EQ(Saved()->AddAssets(two.unitID, {Saving(7, u""), Saving(8, u"Run2/a/8.jpg")}), DB_OK);
    ASSERT_EQ(Saved()->AddAssets(elsewhere.unitID, {Saving(10, u"x/10.jpg")}), DB_OK);
    EXPECT_EQ(d4recCount(Saved()->GetData()), 6);

    CDBIDVector units;
    units.Add(one.unitID);
    units.Add(two.unitID);
    CollectionClass<CBackupAsset> assets;
    std::map<INT64, INT64> assetUnits;
    ASSERT_EQ(Saved()->GetRestoreAssets(units, assets, assetUnits), DB_OK);
    EXPECT_EQ(assetUnits, (std::map<INT64, INT64>{{7, two.unitID}, {8, two.unitID}, {9, one.unitID}}));
    ASSERT_EQ(assets.GetCount(), 2u);
    EXPECT_EQ(assets.Find(7), nullptr);
    ASSERT_NE(assets.Find(8), nullptr);
    EXPECT_EQ(Utf8(assets.Find(8)->firstPath), "Run2/a/8.jpg");
    ASSERT_NE(assets.Find(9), nullptr);
    EXPECT_EQ(Utf8(assets.Find(9)->firstPath), "Run1/a/9.jpg");

    std::map<INT64, INT64> ids;
    ASSERT_EQ(Saved()->GetBackupAssetIDs(units, ids), DB_OK);
    EXPECT_EQ(ids, (std::map<INT64, INT64>{{8, 8}, {9, 9}}));

    // Only run 1: asset 7 has its copy there.
    CDBIDVector first;
    first.Add(one.unitID);
    ids.clear();
    ASSERT_EQ(Saved()->GetBackupAssetIDs(first, ids), DB_OK);
    EXPECT_EQ(ids, (std::map<INT64, INT64>{{7, 7}, {8, 8}, {9, 9}}));
}

TEST_F(Backups, prepareEachAssetOnceInTheWorkTable)
{
    CDBBackupAssetTable* work = manager->GetBackupAssetTable();
    EXPECT_EQ(work->Open(0), DB_NOT_SUPPORTED);
    ASSERT_EQ(work->Create(), DB_OK);
    CDBBackupAssetRec records[3];
    records[0].ASSET_ID = 5;
    records[0].TARGET_LOC = u"Local\\A:/Photos/5.jpg";
    records[0].SOURCE_LOC = u"/home/me/Photos/5.jpg";
    records[0].FOLDER_ID = 3;
    records[1] = records[0];
    records[1].TARGET_LOC = u"second";
    records[2].ASSET_ID = 6;
    records[2].NWASSET_ID = 60;
    ASSERT_EQ(work->AddRecords(records, 3), DB_OK);
    EXPECT_EQ(d4recCount(work->GetData()), 2);
    CDBBackupAssetRec read;
    ASSERT_EQ(work->GetRecord(5, read), DB_OK);
    EXPECT_EQ(Utf8(read.TARGET_LOC), "Local\\A:/Photos/5.jpg");
    EXPECT_EQ(Utf8(read.SOURCE_LOC), "/home/me/Photos/5.jpg");
    EXPECT_EQ(read.FOLDER_ID, 3);
    ASSERT_EQ(work->GetRecord(6, read), DB_OK);
    EXPECT_EQ(read.NWASSET_ID, 60);
    int found = 1;
    ASSERT_EQ(work->Contains(7, found), DB_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(work->GetRecord(7, read), DB_NOT_FOUND);
    // A new preparation starts empty.
    ASSERT_EQ(work->Create(), DB_OK);
    EXPECT_EQ(d4recCount(work->GetData()), 0);
}

TEST_F(Backups, ofAnotherCatalogAreNeverMergedIn)
{
    CBackupInfo mine = Info(u"/b/mine/Run1");
    ASSERT_EQ(Units()->AddUnit(0, mine), DB_OK);
    ASSERT_EQ(Saved()->AddAssets(mine.unitID, {Saving(1, u"Run1/1.jpg")}), DB_OK);

    CreateCatalog("other");
    auto other = Connect("other");
    ASSERT_NE(other, nullptr);
    CDBTableManager* theirs = other->GetTableManager();
    CBackupInfo info = Info(u"/b/theirs/Run1");
    ASSERT_EQ(theirs->GetBackupUnitTable()->AddUnit(0, info), DB_OK);
    ASSERT_EQ(theirs->GetJoinBackupAssetTable()->AddAssets(info.unitID, {Saving(1, u"T/1.jpg")}), DB_OK);

    const auto files = [&] {
        std::string all;
        for (const char* stem : {"BackupRoot", "BackupUnit", "JoinBackupAsset"})
            for (const char* ext : {".dbf", ".cdx", ".fpt"})
                all += ReadFile(Folder("cat") + stem + ext);
        return all;
    };
    ASSERT_EQ(manager->GetBackupRootTable()->Flush(), DB_OK);
    ASSERT_EQ(Units()->Flush(), DB_OK);
    ASSERT_EQ(Saved()->Flush(), DB_OK);
    const std::string before = files();
    EXPECT_EQ(Roots()->MergeFrom(theirs->GetBackupRootTable(), 0, nullptr), DB_OK);
    EXPECT_EQ(Units()->MergeFrom(theirs->GetBackupUnitTable(), 0, nullptr), DB_OK);
    EXPECT_EQ(Saved()->MergeFrom(theirs->GetJoinBackupAssetTable(), 0, nullptr), DB_OK);
    EXPECT_EQ(files(), before);
}

} // namespace backup_test
