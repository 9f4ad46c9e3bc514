// The file-type, lookup-list, sync-device and activity interfaces: joins
// added once and removed exactly, deletions that bring back what they took
// when a step fails, keys, device joins, activity months, and the write
// rule on read-only connections.
#include "CatalogTestSupport.h"

#include "Common/catalog/ActivityInterface.h"
#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeInterface.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/LookupListInterface.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SyncDeviceInterface.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

namespace type_list_device_interface_test {

using namespace cattest;

namespace
{
FILETIME On(WORD year, WORD month, WORD day)
{
    SYSTEMTIME st{year, month, 0, day, 9, 0, 0, 0};
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
}
} // namespace

class InterfaceTest : public PhotosCatalogTest
{
protected:
    // Holds a row of a table through a second connection until released.
    struct Held
    {
        std::unique_ptr<CDBConnectionCore> connection;
        CDBTableBase* table = nullptr;
        ~Held()
        {
            if (table)
                table->UnlockTable(DB_OK);
        }
    };
    void Hold(Held& held, CDBTableBase* (*pick)(CDBTableManager*), INT64 id)
    {
        held.connection = Connect("cat");
        ASSERT_NE(held.connection, nullptr);
        held.table = pick(held.connection->GetTableManager());
        ASSERT_EQ(held.table->SeekLiveID(id), DB_OK);
        ASSERT_EQ(held.table->LockRecord(d4recNo(held.table->GetData())), DB_OK);
    }
    int LiveRows(CDBTableBase* table)
    {
        int n = 0;
        EXPECT_EQ(table->ForEachLiveRow([&] { return ++n, true; }), DB_OK);
        return n;
    }
};

// ---- file and asset types ---------------------------------------------------------------

class TheFileTypeInterface : public InterfaceTest
{
protected:
    CDBFileTypeInterface* Types() { return core->GetFileTypeInterface(); }
    INT64 NewAssetType(const char16_t* name)
    {
        CDBAssetTypeRec type;
        type.NAME = name;
        EXPECT_EQ(Types()->AddAssetType(&type), DB_OK);
        return type.ASST_TP_ID;
    }
    INT64 NewFileType(const char16_t* name, const char16_t* extensions)
    {
        CDBFileTypeRec type;
        type.NAME = name;
        type.EXT_LIST = extensions;
        EXPECT_EQ(Types()->AddFileType(&type), DB_OK);
        return type.FILE_TP_ID;
    }
    int Joins() { return LiveRows(manager->GetJoinAssetTypeFileTypeTable()); }
};

TEST_F(TheFileTypeInterface, joinsAPairOnceAndRemovesExactlyThatJoin)
{
    const INT64 photos = NewAssetType(u"Photos"), videos = NewAssetType(u"Videos");
    const INT64 jpeg = NewFileType(u"JPEG", u"jpg,jpeg"), mov = NewFileType(u"Movie", u"mov");
    const int before = Joins();
    ASSERT_EQ(Types()->AddFileTypeToAssetType(jpeg, photos), DB_OK);
    EXPECT_EQ(Types()->AddFileTypeToAssetType(jpeg, photos), DB_OK) << "a joined pair is success";
    EXPECT_EQ(Joins(), before + 1) << "and adds nothing";
    ASSERT_EQ(Types()->AddFileTypeToAssetType(mov, photos), DB_OK);
    ASSERT_EQ(Types()->AddFileTypeToAssetType(jpeg, videos), DB_OK);
    EXPECT_EQ(Types()->AddFileTypeToAssetType(999999, photos), DB_NOT_FOUND);
    EXPECT_EQ(Types()->AddFileTypeToAssetType(jpeg, 999999), DB_NOT_FOUND);

    ASSERT_EQ(Types()->RemoveFileTypeFromAssetType(jpeg, photos), DB_OK);
    EXPECT_EQ(Types()->RemoveFileTypeFromAssetType(jpeg, photos), DB_NOT_FOUND);
    CollectionClass<CDBFileTypeRec> ofPhotos, ofVideos;
    ASSERT_EQ(Types()->GetFileTypeListForAssetType(photos, &ofPhotos), DB_OK);
    ASSERT_EQ(Types()->GetFileTypeListForAssetType(videos, &ofVideos), DB_OK);
    EXPECT_EQ(ofPhotos.GetCount(), 1u);
    EXPECT_NE(ofPhotos.Find(mov), nullptr);
    EXPECT_NE(ofVideos.Find(jpeg), nullptr) << "the file type's other join stays";

    CollectionClass<CDBFileTypeRec> matching;
    ASSERT_EQ(Types()->GetFileTypeList(&matching, u"JPE"), DB_OK);
    EXPECT_NE(matching.Find(jpeg), nullptr);
    EXPECT_EQ(matching.Find(mov), nullptr);
}

TEST_F(TheFileTypeInterface, keepsAFileTypeInUseAndDeletesAFreeOneWithItsJoins)
{
    const INT64 photos = NewAssetType(u"Photos");
    const INT64 free = NewFileType(u"Free", u"fre");
    ASSERT_EQ(Types()->AddFileTypeToAssetType(free, photos), DB_OK);
    MustAdd(u"a.jpg");
    EXPECT_EQ(Types()->DeleteFileType(kOtherFile), DB_IN_USE) << "an asset has it";
    EXPECT_EQ(manager->GetFileTypeTable()->RecordExists(kOtherFile), DB_OK);
    CDBFieldSetDefnRec group;
    group.NAME = "Group";
    ASSERT_EQ(manager->GetFieldSetDefnTable()->AddRecord(group), DB_OK);
    INT64 groupJoin = 0;
    ASSERT_EQ(manager->GetJoinFieldSetFileTypeTable()->AddRecord(group.FSD_ID, free, groupJoin), DB_OK);
    EXPECT_EQ(Types()->DeleteFileType(free), DB_IN_USE) << "a field-set definition has it";
    ASSERT_EQ(manager->GetJoinFieldSetFileTypeTable()->DeleteRecord(groupJoin), DB_OK);
    ASSERT_EQ(Types()->DeleteFileType(free), DB_OK);
    EXPECT_NE(manager->GetFileTypeTable()->RecordExists(free), DB_OK);
    CollectionClass<CDBFileTypeRec> ofPhotos;
    ASSERT_EQ(Types()->GetFileTypeListForAssetType(photos, &ofPhotos), DB_OK);
    EXPECT_EQ(ofPhotos.GetCount(), 0u);
}

TEST_F(TheFileTypeInterface, bringsBackTheJoinsOfAnAssetTypeItCouldNotDelete)
{
    const INT64 photos = NewAssetType(u"Photos");
    const INT64 a = NewFileType(u"A", u"aaa"), b = NewFileType(u"B", u"bbb");
    ASSERT_EQ(Types()->AddFileTypeToAssetType(a, photos), DB_OK);
    ASSERT_EQ(Types()->AddFileTypeToAssetType(b, photos), DB_OK);
    {
        Held held;
        Hold(
            held, [](CDBTableManager* m) -> CDBTableBase* { return m->GetAssetTypeTable(); }, photos);
        EXPECT_EQ(Types()->DeleteAssetType(photos), DB_LOCKED);
    }
    CollectionClass<CDBFileTypeRec> joined;
    ASSERT_EQ(Types()->GetFileTypeListForAssetType(photos, &joined), DB_OK);
    EXPECT_EQ(joined.GetCount(), 2u) << "the joins came back";
    ASSERT_EQ(Types()->DeleteAssetType(photos), DB_OK);
    joined.RemoveAll();
    ASSERT_EQ(Types()->GetFileTypeListForAssetType(photos, &joined), DB_OK);
    EXPECT_EQ(joined.GetCount(), 0u);
    EXPECT_EQ(manager->GetFileTypeTable()->RecordExists(a), DB_OK) << "the file types stay";
}

// ---- lookup lists ---------------------------------------------------------------------------

class TheLookupListInterface : public InterfaceTest
{
protected:
    CDBLookupListInterface* Lists() { return core->GetLookupListInterface(); }
    INT64 NewList(const char16_t* name, BYTE automatic)
    {
        CDBLookupListRec list;
        list.NAME = name;
        list.IS_KEY_AT = automatic;
        EXPECT_EQ(Lists()->AddLookupList(&list), DB_OK);
        return list.LUL_ID;
    }
    int AddItem(INT64 list, const char* key, const char16_t* value, INT64* id = nullptr)
    {
        CDBLookupListItemRec item;
        item.LUL_ID = list;
        item.KEY = key;
        item.VALUE = value;
        const int status = Lists()->AddLookupListItem(&item);
        if (id)
            *id = item.LLITEM_ID;
        return status;
    }
};

TEST_F(TheLookupListInterface, trimsKeysRefusesASecondAndKeysAutomaticListsByID)
{
    const INT64 list = NewList(u"Places", 255);
    INT64 beach = 0;
    ASSERT_EQ(AddItem(list, " beach", u"Beach", &beach), DB_OK);
    EXPECT_EQ(AddItem(list, "beach", u"Beach again"), DB_EXISTS);
    INT64 found = 0;
    ASSERT_EQ(Lists()->GetLookupListItemIDByKey(list, u"beach", found), DB_OK);
    EXPECT_EQ(found, beach);
    EXPECT_EQ(Lists()->GetLookupListItemIDByKey(0, u"beach", found), DB_BAD_ARGUMENT);
    EXPECT_EQ(AddItem(999999, "x", u"x"), DB_NOT_FOUND);

    const INT64 automatic = NewList(u"Numbered", 1);
    INT64 id = 0;
    ASSERT_EQ(AddItem(automatic, "ignored", u"First", &id), DB_OK);
    CDBLookupListItemRec read;
    ASSERT_EQ(Lists()->GetLookupListItemInfo(id, &read), DB_OK);
    EXPECT_EQ(read.KEY, std::to_string(id));
    CDBLookupListItemRec direct;
    direct.LUL_ID = automatic;
    direct.KEY = "own";
    ASSERT_EQ(Lists()->AddLookupListItemRec(&direct), DB_OK);
    ASSERT_EQ(Lists()->GetLookupListItemInfo(direct.LLITEM_ID, &read), DB_OK);
    EXPECT_EQ(read.KEY, "own") << "the conversions keep their keys";
}

TEST_F(TheLookupListInterface, keepsAListWithAnItemOrNamedByAField)
{
    const INT64 list = NewList(u"Moods", 255);
    INT64 item = 0;
    ASSERT_EQ(AddItem(list, "1", u"Calm", &item), DB_OK);
    EXPECT_EQ(Lists()->DeleteLookupList(list), DB_IN_USE);
    ASSERT_EQ(Lists()->DeleteLookupListItem(item), DB_OK);
    CDBFieldSetFieldRec field;
    field.DISP_NAME = u"Mood";
    field.DATA_TYPE = 8;
    field.LUL_ID = list;
    ASSERT_EQ(manager->GetFieldSetFieldTable()->AddRecord(field, 1), DB_OK);
    EXPECT_EQ(Lists()->DeleteLookupList(list), DB_IN_USE);
    ASSERT_EQ(manager->GetFieldSetFieldTable()->DeleteRecord(field.FLD_SET_ID), DB_OK);
    ASSERT_EQ(Lists()->DeleteLookupList(list), DB_OK);
    CollectionClass<CDBLookupListRec> lists;
    ASSERT_EQ(Lists()->GetLookupListList(&lists), DB_OK);
    EXPECT_EQ(lists.Find(list), nullptr);
}

TEST_F(TheLookupListInterface, deletesAnItemWithItsValuesAndKeepsThemWhenTheItemStays)
{
    INT64 keywords = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywords), DB_OK);
    CDBFieldSetFieldRec field;
    ASSERT_EQ(manager->GetFieldSetFieldTable()->GetRecordByID(keywords, field), DB_OK);
    INT64 item = 0;
    ASSERT_EQ(AddItem(field.LUL_ID, "sea", u"Sea", &item), DB_OK);
    const INT64 asset = MustAdd(u"a.jpg");
    CDBLookupValueItemRec value;
    value.ASSET_ID = asset;
    value.FLD_SET_ID = keywords;
    value.LLITEM_ID = item;
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    const int rows = LiveRows(values);
    ASSERT_EQ(Lists()->AddLookupValueItemRec(&value), DB_OK);
    ASSERT_EQ(Lists()->AddLookupValueItemRec(&value), DB_OK);
    EXPECT_EQ(LiveRows(values), rows + 1) << "added once";

    int has = 0;
    {
        Held held;
        Hold(
            held, [](CDBTableManager* m) -> CDBTableBase* { return m->GetLookupListItemTable(); }, item);
        EXPECT_EQ(Lists()->DeleteLookupListItem(item), DB_LOCKED);
    }
    ASSERT_EQ(values->AssetHasValue(asset, keywords, item, has), DB_OK);
    EXPECT_EQ(has, 1) << "a failed item delete leaves its values";
    ASSERT_EQ(Lists()->DeleteLookupListItem(item), DB_OK);
    ASSERT_EQ(values->AssetHasValue(asset, keywords, item, has), DB_OK);
    EXPECT_EQ(has, 0);
    CDBLookupListItemRec gone;
    EXPECT_EQ(Lists()->GetLookupListItemInfo(item, &gone), DB_NOT_FOUND);
}

// ---- devices and activities -------------------------------------------------------------

class TheDeviceAndActivityInterfaces : public InterfaceTest
{
protected:
    CDBSyncDeviceInterface* Devices() { return core->GetSyncDeviceInterface(); }
    CDBActivityInterface* Activities() { return core->GetActivityInterface(); }
};

TEST_F(TheDeviceAndActivityInterfaces, keepJoinsOfRemovedAssetsMarkedUntilTheDeviceIsTold)
{
    CDBSyncDeviceRec device;
    device.NAME = u"Phone";
    device.DEV_IDENT = u"usb:1234";
    const BYTE rules[] = {1, 0, 2};
    device.SetSyncRules(rules, sizeof rules);
    ASSERT_EQ(Devices()->AddSyncDevice(&device), DB_OK);
    const INT64 kept = MustAdd(u"kept.jpg"), removed = MustAdd(u"removed.jpg");
    for (INT64 asset : {kept, removed})
    {
        CDBJoinSyncDeviceAssetRec join;
        join.SYNCDEV_ID = device.SYNCDEV_ID;
        join.ASSET_ID = asset;
        join.DEVFILEPTH = u"/DCIM/x.jpg";
        ASSERT_EQ(Devices()->AddJoinSyncDeviceAsset(&join), DB_OK);
        EXPECT_EQ(Devices()->AddJoinSyncDeviceAsset(&join), DB_EXISTS);
    }
    CDBJoinSyncDeviceAssetRec orphan;
    orphan.SYNCDEV_ID = device.SYNCDEV_ID;
    orphan.ASSET_ID = 999999;
    EXPECT_EQ(Devices()->AddJoinSyncDeviceAsset(&orphan), DB_REFERENCE_MISSING);

    ASSERT_EQ(core->GetAssetInterface()->DeleteAsset(removed, 1), DB_OK);
    CollectionClass<CDBJoinSyncDeviceAssetRec> marked, all;
    ASSERT_EQ(Devices()->GetJoinSyncDeviceAssetListBySyncDevice(device.SYNCDEV_ID, 1, &marked), DB_OK);
    ASSERT_EQ(marked.GetCount(), 1u);
    EXPECT_EQ(marked.GetFirst()->ASSET_ID, removed);
    EXPECT_EQ(marked.GetFirst()->IS_DELETED, 1);
    ASSERT_EQ(Devices()->DeleteJoinRecsMarkedForDeletion(device.SYNCDEV_ID), DB_OK);
    ASSERT_EQ(Devices()->GetJoinSyncDeviceAssetListBySyncDevice(device.SYNCDEV_ID, 0, &all), DB_OK);
    ASSERT_EQ(all.GetCount(), 1u);
    EXPECT_EQ(all.GetFirst()->ASSET_ID, kept);

    ASSERT_EQ(Devices()->DeleteSyncDevice(device.SYNCDEV_ID), DB_OK);
    CollectionClass<CDBSyncDeviceRec> devices;
    ASSERT_EQ(Devices()->GetSyncDeviceList(&devices), DB_OK);
    EXPECT_EQ(devices.GetCount(), 0u);
    CDBJoinSyncDeviceAssetRec gone;
    EXPECT_EQ(Devices()->GetJoinSyncDeviceAssetInfo(all.GetFirst()->ID, &gone), DB_NOT_FOUND);
}

TEST_F(TheDeviceAndActivityInterfaces, groupActivityJoinsByMonthLeavingDeletedJoinsOut)
{
    CDBActivityRec share;
    share.ACT_TYPE = 3;
    share.DESCR = u"Shared";
    ASSERT_EQ(Activities()->AddActivity(&share), DB_OK);
    const INT64 a = MustAdd(u"a.jpg"), b = MustAdd(u"b.jpg");
    struct Case
    {
        INT64 asset;
        FILETIME when;
    };
    const Case cases[] = {
        {a, On(2014, 1, 5)}, {b, On(2014, 1, 20)}, {a, On(2014, 3, 2)}, {b, On(2014, 2, 14)}};
    std::vector<INT64> joins;
    for (const Case& c : cases)
    {
        CDBJoinActivityAssetRec join;
        join.ACT_ID = share.ACT_ID;
        join.ASSET_ID = c.asset;
        join.ACT_DATE = c.when;
        ASSERT_EQ(Activities()->AddJoinActivityAsset(&join), DB_OK);
        joins.push_back(join.ID);
    }
    ASSERT_EQ(Activities()->DeleteJoinActivityAsset(joins[3]), DB_OK) << "February's only join";

    CDBDateCountMap months;
    ASSERT_EQ(Activities()->GetActivityDateCount(share.ACT_ID, &months), DB_OK);
    ASSERT_EQ(months.GetCount(), 2u) << "January and March, no February group";
    CDBDateCountRec* january = months.GetFirst();
    CDBDateCountRec* march = months.GetNext();
    EXPECT_EQ(january->AssetIDs.Ids(), (std::vector<INT64>{a, b}));
    EXPECT_EQ(march->AssetIDs.Ids(), (std::vector<INT64>{a}));

    int count = -1;
    ASSERT_EQ(Activities()->GetJoinActivityAssetCount(share.ACT_ID, b, count), DB_OK);
    EXPECT_EQ(count, 1) << "the deleted join is not counted";
    EXPECT_EQ(Activities()->GetJoinActivityAssetCount(0, b, count), DB_BAD_ARGUMENT);
    CollectionClass<CDBJoinActivityAssetRec> ofB, ofActivity, none;
    ASSERT_EQ(Activities()->GetJoinActivityAssetInfo(0, b, &ofB), DB_OK);
    EXPECT_EQ(ofB.GetCount(), 1u) << "nor listed";
    ASSERT_EQ(Activities()->GetJoinActivityAssetInfo(share.ACT_ID, 0, &ofActivity), DB_OK);
    EXPECT_EQ(ofActivity.GetCount(), 3u);
    ASSERT_EQ(Activities()->GetJoinActivityAssetInfo(share.ACT_ID, 999999, &none), DB_OK) << "none found";
    EXPECT_EQ(none.GetCount(), 0u);

    CDBJoinActivityAssetRec missing;
    missing.ACT_ID = 999999;
    missing.ASSET_ID = a;
    EXPECT_EQ(Activities()->AddJoinActivityAsset(&missing), DB_REFERENCE_MISSING);
    ASSERT_EQ(Activities()->DeleteActivity(share.ACT_ID), DB_OK);
    CollectionClass<CDBJoinActivityAssetRec> left;
    ASSERT_EQ(Activities()->GetJoinActivityAssetInfo(0, 0, &left), DB_OK);
    EXPECT_EQ(left.GetCount(), 0u) << "the activity's joins went with it";
}

// ---- the write rule -------------------------------------------------------------------------

TEST_F(InterfaceTest, everyWriterOfTheTypeListDeviceActivityAndAssetInterfacesRefusesAReadOnlyConnection)
{
    const INT64 asset = MustAdd(u"a.jpg");
    core.reset();
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("cat")))
        before[entry.path().filename().string()] = ReadFile(entry.path().string());
    CDBConnection reader;
    ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBFileTypeInterface* types = reader.GetFileTypeInterface();
    CDBLookupListInterface* lists = reader.GetLookupListInterface();
    CDBSyncDeviceInterface* devices = reader.GetSyncDeviceInterface();
    CDBActivityInterface* activities = reader.GetActivityInterface();
    CDBAssetInterface* assets = reader.GetAssetInterface();
    CDBFileTypeRec fileType;
    CDBAssetTypeRec assetType;
    CDBLookupListRec list;
    CDBLookupListItemRec item;
    CDBLookupValueItemRec value;
    CDBSyncDeviceRec device;
    CDBJoinSyncDeviceAssetRec deviceJoin;
    CollectionClass<CDBJoinSyncDeviceAssetRec> deviceJoins;
    CDBActivityRec activity;
    CDBJoinActivityAssetRec activityJoin;
    CDBAssetRec newAsset, existing, copy;
    newAsset.FOLDER_ID = existing.FOLDER_ID = folder;
    newAsset.FILE_TP_ID = existing.FILE_TP_ID = kOtherFile;
    newAsset.NAME = u"new.jpg";
    existing.ASSET_ID = asset;
    existing.NAME = u"a.jpg";
    existing.RATING = 5;
    existing.writeMask[0] = ASSET_RATING;
    CDBAssetRec* batch[] = {&existing};
    int notFound = -1;
    CollectionClass<CDBUpdateFileAndImageTypeRec> retype;
    auto* change = new CDBUpdateFileAndImageTypeRec;
    change->oldFileTypeID = kOtherFile;
    change->newFileTypeID = 1;
    retype.Add(kOtherFile, change);
    const int answers[] = {
        types->AddFileType(&fileType),
        types->EditFileType(&fileType),
        types->DeleteFileType(2),
        types->AddAssetType(&assetType),
        types->EditAssetType(&assetType),
        types->DeleteAssetType(1),
        types->AddFileTypeToAssetType(2, 1),
        types->RemoveFileTypeFromAssetType(2, 1),
        types->AddFileTypeToAssetTypeDirect(2, 1),
        types->DeleteAllFileTypes(),
        types->DeleteAllAssetTypes(),
        types->DeleteAllAssetTypeFileTypeJoins(),
        lists->AddLookupList(&list),
        lists->EditLookupList(&list),
        lists->DeleteLookupList(1),
        lists->AddLookupListItem(&item),
        lists->EditLookupListItem(&item),
        lists->DeleteLookupListItem(1),
        lists->AddLookupListItemRec(&item),
        lists->DeleteAllLookupListItemsItems(),
        lists->AddLookupValueItemRec(&value),
        devices->AddSyncDevice(&device),
        devices->EditSyncDevice(&device),
        devices->DeleteSyncDevice(1),
        devices->GetJoinSyncDeviceAssetListBySyncDevice(1, 0, &deviceJoins),
        devices->AddJoinSyncDeviceAsset(&deviceJoin),
        devices->EditJoinSyncDeviceAsset(&deviceJoin),
        devices->DeleteJoinSyncDeviceAsset(1),
        devices->DeleteJoinRecsMarkedForDeletion(1),
        activities->AddActivity(&activity),
        activities->EditActivity(&activity),
        activities->DeleteActivity(1),
        activities->AddJoinActivityAsset(&activityJoin),
        activities->EditJoinActivityAsset(&activityJoin),
        activities->DeleteJoinActivityAsset(1),
        assets->DeleteAsset(asset, 1),
        assets->DeleteAssetNoFolderCheck(asset, 0, 1),
        assets->DeleteAssetsByFolderID(folder),
        assets->AddAsset(&newAsset),
        assets->AddAssetDirect(&newAsset),
        assets->EditAsset(&existing),
        assets->SetAssetFolder(asset, folder),
        assets->CopyAsset(asset, folder, u"copy.jpg", &copy),
        assets->UpdateAssets(batch, 1, &notFound, 0, 1, 1),
        assets->UpdateFileAndImageTypes(&retype),
    };
    EXPECT_EQ(notFound, 0);
    for (std::size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], DB_READ_ONLY) << "writer " << i;
    reader.Disconnect();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadFile(Folder("cat") + name), bytes) << name;
}

} // namespace type_list_device_interface_test
