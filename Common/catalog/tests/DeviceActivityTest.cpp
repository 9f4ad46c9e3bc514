// Sync devices and activities: the device joins' three states, activity
// joins counted and grouped by month, stale edits, and the merge of another
// catalog's devices and joins.
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Platform/win32/Time.h"

namespace device_activity_test {

using namespace cattest;

namespace
{
FILETIME On(int year, int month, int day)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = 9;
    st.wMilliseconds = 250;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

const FILETIME kOutOfRange{0xFFFFFFFFu, 0xFFFFFFFFu};
} // namespace

class Devices : public PhotosCatalogTest
{
protected:
    CDBSyncDeviceTable* Dev(CDBTableManager* m = nullptr) { return (m ? m : manager)->GetSyncDeviceTable(); }
    CDBJoinSyncDeviceAssetTable* Joins(CDBTableManager* m = nullptr)
    {
        return (m ? m : manager)->GetJoinSyncDeviceAssetTable();
    }
    INT64 AddDevice(const char16_t* ident, CDBTableManager* m = nullptr)
    {
        CDBSyncDeviceRec record;
        record.NAME = u"Phone";
        record.DEV_IDENT = ident;
        record.IS_PUSH = 1;
        record.IS_PULL = 0;
        const BYTE rules[] = {0, 1, 2, 0xFF};
        record.SetSyncRules(rules, sizeof rules);
        EXPECT_EQ(Dev(m)->AddRecord(record), DB_OK);
        return record.SYNCDEV_ID;
    }
    int Join(INT64 device, INT64 asset, const char16_t* path, CDBTableManager* m = nullptr,
             FILETIME when = On(2013, 3, 4))
    {
        CDBJoinSyncDeviceAssetRec record;
        record.SYNCDEV_ID = device;
        record.ASSET_ID = asset;
        record.IS_DELETED = 0;
        record.DEVFILEPTH = path;
        record.DEVFILEDTE = when;
        return Joins(m)->AddRecord(record);
    }
    std::vector<INT64> AssetsOn(INT64 device, int onlyMarked, CDBTableManager* m = nullptr)
    {
        CollectionClass<CDBJoinSyncDeviceAssetRec> list;
        EXPECT_EQ(Joins(m)->GetRecordListByDevice(device, onlyMarked, list), DB_OK);
        std::vector<INT64> assets;
        for (const auto* r : list.Items())
            assets.push_back(r->ASSET_ID);
        std::sort(assets.begin(), assets.end());
        return assets;
    }
};

TEST_F(Devices, keepTheirRulesAndRefuseAStaleEdit)
{
    const INT64 device = AddDevice(u"USB\\VID_1234");
    CollectionClass<CDBSyncDeviceRec> list;
    ASSERT_EQ(Dev()->GetRecordList(list), DB_OK);
    ASSERT_EQ(list.GetCount(), 1u);
    CDBSyncDeviceRec first = *list.Find(device), second = *list.Find(device);
    EXPECT_EQ(Utf8(first.DEV_IDENT), "USB\\VID_1234");
    EXPECT_EQ(first.IS_PUSH, 1);
    EXPECT_EQ(first.IS_PULL, 0);
    ASSERT_EQ(first.GetSyncRulesSize(), 4u);
    EXPECT_EQ(first.GetSyncRules()[3], 0xFF);
    first.LSYNC_INFO = u"yesterday";
    EXPECT_EQ(Dev()->EditRecord(first), DB_OK);
    second.LSYNC_INFO = u"never";
    EXPECT_EQ(Dev()->EditRecord(second), DB_CHANGED);
    first.LSYNC_INFO = u"today";
    EXPECT_EQ(Dev()->EditRecord(first), DB_OK); // twice in a row by one caller
}

TEST_F(Devices, joinAnAssetOnceButFilesWithoutAssetAnyNumberOfTimes)
{
    const INT64 device = AddDevice(u"cam");
    const INT64 asset = MustAdd(u"a.jpg");
    struct Case
    {
        INT64 device, asset;
        FILETIME when;
        int status;
    } cases[] = {
        {device, 0, On(2013, 1, 1), DB_OK},
        {device, 0, On(2013, 1, 1), DB_OK},
        {device, asset, On(2013, 1, 1), DB_OK},
        {device, asset, On(2013, 1, 2), DB_EXISTS},
        {device, 999999, On(2013, 1, 1), DB_REFERENCE_MISSING},
        {999999, 0, On(2013, 1, 1), DB_REFERENCE_MISSING},
        {device, MustAdd(u"b.jpg"), kOutOfRange, DB_DATE_RANGE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Join(c.device, c.asset, u"/DCIM/x.jpg", nullptr, c.when), c.status) << c.device << " " << c.asset;
    EXPECT_EQ(AssetsOn(device, 0).size(), 3u);
    int exists = 0;
    ASSERT_EQ(Joins()->DoesRecordExist(device, asset, exists), DB_OK);
    EXPECT_EQ(exists, 1);
}

TEST_F(Devices, markAnAssetsJoinsThenRemoveTheMarkedOnesOnly)
{
    const INT64 phone = AddDevice(u"phone"), card = AddDevice(u"card");
    const INT64 gone = MustAdd(u"gone.jpg"), stays = MustAdd(u"stays.jpg");
    for (INT64 device : {phone, card})
        for (INT64 asset : {gone, stays})
            ASSERT_EQ(Join(device, asset, u"/p.jpg"), DB_OK);
    ASSERT_EQ(Joins()->MarkDeletedForAsset(gone), DB_OK);
    EXPECT_EQ(Joins()->MarkDeletedForAsset(123456), DB_OK); // none: still success
    EXPECT_EQ(AssetsOn(phone, 1), std::vector<INT64>{gone});
    EXPECT_EQ(AssetsOn(phone, 0), (std::vector<INT64>{gone, stays}));
    for (INT64 device : {phone, card})
        ASSERT_EQ(Joins()->DeleteRecordsMarkedForDeletion(device), DB_OK);
    EXPECT_EQ(AssetsOn(phone, 0), std::vector<INT64>{stays});
    EXPECT_EQ(AssetsOn(card, 0), std::vector<INT64>{stays});
    // An edit marks a join again; a device's removal takes all of its joins.
    CDBJoinSyncDeviceAssetRec join;
    join.SYNCDEV_ID = card;
    join.ASSET_ID = stays;
    join.IS_DELETED = 1;
    join.DEVFILEPTH = u"/moved.jpg";
    join.DEVFILEDTE = On(2014, 1, 1);
    ASSERT_EQ(Joins()->EditRecord(join), DB_OK);
    ASSERT_EQ(Joins()->GetRecordByID(join.ID, join), DB_OK);
    EXPECT_EQ(Utf8(join.DEVFILEPTH), "/moved.jpg");
    EXPECT_EQ(CDBTimestamp(join.DEVFILEDTE), CDBTimestamp(On(2014, 1, 1)));
    EXPECT_EQ(AssetsOn(card, 1), std::vector<INT64>{stays});
    join.DEVFILEDTE = kOutOfRange;
    EXPECT_EQ(Joins()->EditRecord(join), DB_DATE_RANGE);
    ASSERT_EQ(Joins()->GetRecordByID(join.ID, join), DB_OK);
    EXPECT_EQ(CDBTimestamp(join.DEVFILEDTE), CDBTimestamp(On(2014, 1, 1)));
    ASSERT_EQ(Joins()->DeleteRecordsForDevice(card), DB_OK);
    EXPECT_TRUE(AssetsOn(card, 0).empty());
    EXPECT_EQ(Joins()->DeleteRecordsForDevice(card), DB_OK); // rows, all removed already
    EXPECT_EQ(Joins()->DeleteRecordsForDevice(card + 100), DB_NOT_FOUND);
}

TEST_F(Devices, refuseToMarkAnAssetsJoinWhoseRowIsLockedElsewhere)
{
    const INT64 device = AddDevice(u"phone");
    const INT64 asset = MustAdd(u"a.jpg");
    ASSERT_EQ(Join(device, asset, u"/a.jpg"), DB_OK);
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBJoinSyncDeviceAssetTable* theirs = Joins(other->GetTableManager());
    ASSERT_TRUE(theirs->SelectTag("ASS_ID_TAG"));
    ASSERT_EQ(theirs->SeekDouble(asset), r4success);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(Joins()->MarkDeletedForAsset(asset), DB_LOCKED);
    ASSERT_EQ(theirs->UnlockTable(DB_OK), DB_OK);
    EXPECT_EQ(AssetsOn(device, 1), std::vector<INT64>{});
    EXPECT_EQ(Joins()->MarkDeletedForAsset(asset), DB_OK);
    EXPECT_EQ(AssetsOn(device, 1), std::vector<INT64>{asset});
}

TEST_F(Devices, ofAnotherCatalogMergeOnlyWhenNewWithJoinsMatchedByTheirWholePath)
{
    CreateCatalog("theirs");
    auto other = Connect("theirs");
    ASSERT_NE(other, nullptr);
    CDBTableManager* them = other->GetTableManager();
    const INT64 known = AddDevice(u"Camera-1");
    ASSERT_EQ(Join(known, 0, u"/known.jpg"), DB_OK);
    const INT64 theirKnown = AddDevice(u"CAMERA-1", them);  // the same device, in capitals
    const INT64 theirNew = AddDevice(u"Camera", them);      // a prefix of the known identity
    ASSERT_EQ(Join(theirKnown, 0, u"/other.jpg", them), DB_OK);
    ASSERT_EQ(Join(theirNew, 0, u"/DCIM/a.jpg.bak", them), DB_OK);
    ASSERT_EQ(Join(theirNew, 0, u"/DCIM/a.jpg", them), DB_OK); // a prefix of the first
    ASSERT_EQ(Join(theirNew, 0, u"/dcim/A.JPG", them), DB_OK); // the second without case

    ASSERT_EQ(Dev()->MergeFrom(Dev(them), 0, nullptr), DB_OK);
    EXPECT_EQ(Dev()->LookupMergeID(theirKnown), 0);
    const INT64 merged = Dev()->LookupMergeID(theirNew);
    ASSERT_GT(merged, 0);
    EXPECT_NE(merged, known);
    ASSERT_EQ(Joins()->MergeFrom(Joins(them), 0, nullptr), DB_OK);
    CollectionClass<CDBJoinSyncDeviceAssetRec> joins;
    ASSERT_EQ(Joins()->GetRecordListByDevice(merged, 0, joins), DB_OK);
    std::vector<std::string> paths;
    for (const auto* r : joins.Items())
        paths.push_back(Utf8(r->DEVFILEPTH));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/DCIM/a.jpg", "/DCIM/a.jpg.bak"}));
    EXPECT_EQ(AssetsOn(known, 0).size(), 1u); // the known device's joins stay its own
    CollectionClass<CDBSyncDeviceRec> devices;
    ASSERT_EQ(Dev()->GetRecordList(devices), DB_OK);
    EXPECT_EQ(devices.GetCount(), 2u);
}

// ---- activities -------------------------------------------------------------------------

class Activities : public PhotosCatalogTest
{
protected:
    CDBActivityTable* Acts() { return manager->GetActivityTable(); }
    CDBJoinActivityAssetTable* Joins() { return manager->GetJoinActivityAssetTable(); }
    INT64 AddActivity(int type, const char16_t* desc)
    {
        CDBActivityRec record;
        record.ACT_TYPE = type;
        record.DESCR = desc;
        record.ACT_PLUGIN = u"Mailer";
        record.ACT_INFO = u"sent to Anna";
        EXPECT_EQ(Acts()->AddRecord(record), DB_OK);
        return record.ACT_ID;
    }
    int Join(INT64 activity, INT64 asset, FILETIME when)
    {
        CDBJoinActivityAssetRec record;
        record.ACT_ID = activity;
        record.ASSET_ID = asset;
        record.ACT_DATE = when;
        record.ACT_INFO = u"part";
        return Joins()->AddRecord(record);
    }
};

TEST_F(Activities, keepTheirTextsAndRefuseAStaleEdit)
{
    const INT64 id = AddActivity(7, u"Mailed");
    CollectionClass<CDBActivityRec> list;
    ASSERT_EQ(Acts()->GetRecordList(list), DB_OK);
    ASSERT_EQ(list.GetCount(), 1u);
    CDBActivityRec first = *list.Find(id), second = *list.Find(id);
    EXPECT_EQ(first.ACT_TYPE, 7);
    EXPECT_EQ(Utf8(first.ACT_PLUGIN), "Mailer");
    EXPECT_EQ(Utf8(first.ACT_INFO), "sent to Anna");
    first.DESCR = u"Mailed twice";
    EXPECT_EQ(Acts()->EditRecord(first), DB_OK);
    second.DESCR = u"Lost";
    EXPECT_EQ(Acts()->EditRecord(second), DB_CHANGED);
    first.ACT_INFO = u"and to Ben";
    EXPECT_EQ(Acts()->EditRecord(first), DB_OK);
    CollectionClass<CDBActivityRec> again;
    ASSERT_EQ(Acts()->GetRecordList(again), DB_OK);
    EXPECT_EQ(Utf8(again.Find(id)->DESCR), "Mailed twice");
    EXPECT_EQ(Utf8(again.Find(id)->ACT_INFO), "and to Ben");
}

TEST_F(Activities, joinAssetsAnyNumberOfTimesAndCountEachPair)
{
    const INT64 act = AddActivity(1, u"Printed");
    const INT64 asset = MustAdd(u"a.jpg"), never = MustAdd(u"never.jpg");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Join(act, asset, On(2015, 6, 1 + i)), DB_OK);
    struct Case
    {
        INT64 activity, asset;
        FILETIME when;
        int status;
    } refused[] = {
        {act, 999999, On(2015, 1, 1), DB_REFERENCE_MISSING},
        {999999, asset, On(2015, 1, 1), DB_REFERENCE_MISSING},
        {act, asset, kOutOfRange, DB_DATE_RANGE},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Join(c.activity, c.asset, c.when), c.status) << c.activity << " " << c.asset;
    struct Count
    {
        INT64 activity, asset;
        int status, count;
    } counts[] = {{act, asset, DB_OK, 3}, {act, never, DB_OK, 0}, {0, asset, DB_BAD_ARGUMENT, 0}};
    for (const auto& c : counts)
    {
        int count = -1;
        EXPECT_EQ(Joins()->GetRecordCount(c.activity, c.asset, count), c.status);
        EXPECT_EQ(count, c.count);
    }
    CollectionClass<CDBJoinActivityAssetRec> byPair, byAsset;
    ASSERT_EQ(Joins()->GetRecordListByPair(act, asset, byPair), DB_OK);
    EXPECT_EQ(byPair.GetCount(), 3u);
    ASSERT_EQ(Joins()->GetRecordListByAsset(asset, byAsset), DB_OK);
    EXPECT_EQ(byAsset.GetCount(), 3u);
    // Removing the asset's joins leaves none of the pair.
    ASSERT_EQ(Joins()->DeleteRecordsForAsset(asset), DB_OK);
    int count = -1;
    EXPECT_EQ(Joins()->GetRecordCount(act, asset, count), DB_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Joins()->DeleteRecordsForActivity(act + 100), DB_NOT_FOUND);
}

TEST_F(Activities, groupTheirJoinsByCalendarMonth)
{
    const INT64 act = AddActivity(1, u"Shared"), other = AddActivity(2, u"Printed");
    const INT64 a = MustAdd(u"a.jpg"), b = MustAdd(u"b.jpg"), c = MustAdd(u"c.jpg");
    ASSERT_EQ(Join(act, a, On(2016, 5, 3)), DB_OK);
    ASSERT_EQ(Join(act, c, On(2016, 6, 2)), DB_OK);
    ASSERT_EQ(Join(other, b, On(2016, 5, 20)), DB_OK);
    ASSERT_EQ(Join(other, a, On(2016, 5, 21)), DB_OK); // a second time in May
    CDBDateCountMap months;
    ASSERT_EQ(Joins()->GetActivityDateCount(months), DB_OK);
    ASSERT_EQ(months.GetCount(), 2u);
    const auto& groups = months.Items();
    struct Case
    {
        int month;
        std::vector<INT64> assets;
    } cases[] = {{5, {a, b, a}}, {6, {c}}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SYSTEMTIME st{};
        groups[i]->Day.ToSystemTime(st);
        EXPECT_EQ(st.wMonth, cases[i].month);
        std::vector<INT64> assets;
        for (int k = 0; k < groups[i]->AssetIDs.GetCount(); ++k)
            assets.push_back(groups[i]->AssetIDs.GetAt(k));
        EXPECT_EQ(assets, cases[i].assets) << cases[i].month;
    }
    CDBDateCountMap none;
    ASSERT_EQ(Joins()->DeleteRecordsForActivity(act), DB_OK);
    ASSERT_EQ(Joins()->DeleteRecordsForActivity(other), DB_OK);
    ASSERT_EQ(Joins()->GetActivityDateCount(none), DB_OK);
    EXPECT_EQ(none.GetCount(), 0u);
}

} // namespace device_activity_test
