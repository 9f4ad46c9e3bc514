// An asset's row read, written, added and looked up through the catalog's
// data manager, against a catalog in a temporary folder.
#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/DataManagerHost.h"
#include "Common/metadata/LookupList.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"

#include "CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace asset_rows_test {

using namespace cattest;

namespace
{
class AnAssetRowInTheCatalog : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        CreateCatalog("cat");
        {
            auto core = std::make_unique<CDBConnectionCore>();
            ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
            CDBTableManager* tables = core->GetTableManager();
            rootID = AddRoot(tables, RootRecord(u"/", u"Local", u"A"));
            int created = 0;
            ASSERT_EQ(tables->GetFolderTable()->GetFolderByPath(rootID, u"Photos", 1, 0, created, folder,
                                                               tables->GetAssetTable()),
                      DB_OK);
            CDBAssetRec record;
            record.FOLDER_ID = folder;
            record.FILE_TP_ID = 2;
            record.NAME = u"tulip.jpg";
            record.CAPTION = u"in the catalog";
            record.RATING = 3;
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_CAPTION | ASSET_RATING;
            ASSERT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
            asset = record.ASSET_ID;
        }
        // The host lets the catalog open.
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CLocalProtocols>(pool.get());
        path = Widen(Folder("cat"));
        manager = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{
            .catalogPath = path.GetString(), .mode = 0, .operationSet = operations.get()});
        ASSERT_EQ(manager->OpenCatalog(), 1);
    }
    void TearDown() override
    {
        manager.reset();
        SetDataManagerHostCallbacks(nullptr);
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        CatalogTest::TearDown();
    }
    // The asset's columns read straight from the catalog.
    std::unique_ptr<CDBAssetRec> Read(INT64 id)
    {
        auto record = std::make_unique<CDBAssetRec>();
        const DWORD mask[2] = {ASSET_CAPTION | ASSET_RATING | ASSET_NAME | ASSET_FOLDER_ID, ASSET2_TAGGED};
        EXPECT_TRUE(manager->GetCatalogAccess()->GetAssetInfo(id, nullptr, 0, record.get(), mask));
        return record;
    }

    INT64 rootID = 0;
    INT64 folder = 0;
    INT64 asset = 0;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CLocalProtocols> operations;
    CString path;
    std::unique_ptr<CCatalogDataManager> manager;
};
} // namespace

TEST_F(AnAssetRowInTheCatalog, readsTheColumnsAskedForByIdOrByFolderAndName)
{
    for (const bool byName : {false, true})
    {
        CEntryAssetRec row;
        if (byName)
        {
            row.folderId = folder;
            row.name = CWideString(u"tulip.jpg");
        }
        else
            row.assetId = asset;
        const DWORD mask[2] = {AssetColumn::Caption, 0};
        ASSERT_TRUE(manager->FetchAssetRow(row, mask, {})) << byName;
        EXPECT_EQ(row.assetId, asset);
        EXPECT_EQ(Narrow(row.caption.GetText()), "in the catalog");
        EXPECT_TRUE(row.IsKnown(AssetColumn::Caption));
        // Only the columns asked for are taken.
        EXPECT_FALSE(row.IsKnown(AssetColumn::Rating));
        EXPECT_EQ(row.rating, 0);
    }
    CEntryAssetRec missing;
    missing.folderId = folder;
    missing.name = CWideString(u"nothing.jpg");
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    EXPECT_FALSE(manager->FetchAssetRow(missing, mask, {}));
    EXPECT_FALSE(missing.IsKnown(AssetColumn::Caption));
}

TEST_F(AnAssetRowInTheCatalog, writesOnlyTheDirtyColumnsAndAddsAMissingRowWhenAsked)
{
    CEntryAssetRec row;
    row.assetId = asset;
    row.caption = CWideString(u"written");
    row.rating = 5; // known to the item model but not dirty: not written
    row.MarkChanged(AssetColumn::Caption);
    row.tagged = RowYes;
    row.MarkChanged(0, AssetColumn2::Tagged);
    ASSERT_TRUE(manager->UpdateAssetRow(row, FALSE, FALSE));
    const std::unique_ptr<CDBAssetRec> stored = Read(asset);
    EXPECT_EQ(Utf8(stored->CAPTION), "written");
    EXPECT_EQ(stored->RATING, 3);
    EXPECT_EQ(stored->TAGGED, RowYes);

    CEntryAssetRec fresh;
    fresh.folderId = folder;
    fresh.fileTypeId = 2;
    fresh.name = CWideString(u"new.png");
    fresh.rating = 4;
    fresh.MarkChanged(AssetColumn::FolderId | AssetColumn::FileTypeId | AssetColumn::Name | AssetColumn::Rating);
    EXPECT_FALSE(manager->UpdateAssetRow(fresh, FALSE, FALSE)) << "not added unless asked";
    EXPECT_EQ(fresh.assetId, 0);
    ASSERT_TRUE(manager->UpdateAssetRow(fresh, TRUE, FALSE));
    ASSERT_NE(fresh.assetId, 0);
    EXPECT_EQ(Read(fresh.assetId)->RATING, 4);
    INT64 found = 0;
    BOOL isFound = FALSE;
    ASSERT_TRUE(manager->LookUpAssetID(folder, u"new.png", &found, &isFound));
    EXPECT_TRUE(isFound);
    EXPECT_EQ(found, fresh.assetId);
    ASSERT_TRUE(manager->LookUpAssetID(folder, u"other.png", &found, &isFound));
    EXPECT_FALSE(isFound);
    EXPECT_EQ(found, 0);
}

TEST_F(AnAssetRowInTheCatalog, comparesAFileWithItsRowForTheCatalogScan)
{
    const FILETIME scanned{0x12345678, 0x01D90000};
    CEntryAssetRec row;
    row.assetId = asset;
    row.lastScan = scanned;
    row.MarkChanged(AssetColumn::LastScan);
    ASSERT_TRUE(manager->UpdateAssetRow(row, FALSE, FALSE));
    struct Case
    {
        const char16_t* name;
        FILETIME modified;
        WORD bits;
    };
    const Case cases[] = {
        {u"tulip.jpg", scanned, 0},
        {u"tulip.jpg", FILETIME{0x12345678, 0x01DA0000}, CATALOG_SCAN_AGAIN},
        {u"absent.jpg", scanned, CATALOG_SCAN_NOT_CATALOGUED},
    };
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    for (const Case& c : cases)
    {
        CEntryAssetRec file;
        file.folderId = folder;
        file.name = CWideString(c.name);
        file.modified = c.modified;
        WORD bits = 0xFFFF;
        ASSERT_TRUE(manager->GetScanInfo(file, mask, {}, CatalogScanCheck{}, &bits)) << Narrow(c.name);
        EXPECT_EQ(bits, c.bits) << Narrow(c.name);
    }
}

TEST_F(AnAssetRowInTheCatalog, listsTheTaggedFilesAndTheFilesOfACategoryWithTheirFolderPaths)
{
    CEntryAssetRec tagged;
    tagged.assetId = asset;
    tagged.tagged = RowYes;
    tagged.MarkChanged(0, AssetColumn2::Tagged);
    ASSERT_TRUE(manager->UpdateAssetRow(tagged, FALSE, FALSE));
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    CatalogAssetRows rows;
    ASSERT_TRUE(manager->GetTaggedAssetRows(mask, {}, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->assetId, asset);
    EXPECT_EQ(Narrow(rows[0]->name.GetText()), "tulip.jpg");
    EXPECT_EQ(Narrow(rows[0]->folderPath.GetText()), "/Photos");
    EXPECT_EQ(Narrow(rows[0]->caption.GetText()), "in the catalog");

    CCatalogAccess* access = manager->GetCatalogAccess();
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    ASSERT_TRUE(access->AddCategoryRoot(&root, &top, /*createTop=*/1));
    INT64 category = 0;
    ASSERT_TRUE(access->AddCategory(top, root.CAT_ROOTID, u"Flowers", category));
    ASSERT_NE(category, 0);
    ASSERT_TRUE(access->AddAssetsToCategory(category, &asset, 1));
    CatalogAssetRows inCategory;
    std::vector<int> positions;
    ASSERT_TRUE(manager->GetCategoryAssetRows(category, mask, {}, inCategory, positions));
    ASSERT_EQ(inCategory.size(), 1u);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(inCategory[0]->assetId, asset);
    EXPECT_EQ(Narrow(inCategory[0]->folderPath.GetText()), "/Photos");
}

// Files of several folders, nested below one another, in one category:
// each row carries its own folder's full path and its place in the
// category's order.
TEST_F(AnAssetRowInTheCatalog, givesEachFileOfACategoryItsOwnFoldersPathAndItsPlace)
{
    CCatalogAccess* access = manager->GetCatalogAccess();
    struct File
    {
        const char16_t* folder;
        const char16_t* name;
        int position;
        const char* fullFolder;
    };
    const File files[] = {
        {u"Photos/2024/Roll 1", u"a.jpg", 7, "/Photos/2024/Roll 1"},
        {u"Photos", u"b.jpg", 2, "/Photos"},
        {u"Photos/2024/Roll 1", u"c.jpg", 5, "/Photos/2024/Roll 1"},
        {u"Photos/2024", u"d.jpg", 0, "/Photos/2024"},
        {u"Other", u"e.jpg", 9, "/Other"},
    };
    std::map<INT64, const File*> byAsset;
    {
        auto core = std::make_unique<CDBConnectionCore>();
        ASSERT_EQ(core->Connect(Widen(Folder("cat")).GetString(), 0), DB_OK);
        CDBTableManager* tables = core->GetTableManager();
        for (const File& f : files)
        {
            INT64 folderId = 0;
            int created = 0;
            ASSERT_EQ(tables->GetFolderTable()->GetFolderByPath(rootID, f.folder, 1, 0, created, folderId,
                                                               tables->GetAssetTable()),
                      DB_OK);
            CDBAssetRec record;
            record.FOLDER_ID = folderId;
            record.FILE_TP_ID = 2;
            record.NAME = f.name;
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
            ASSERT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
            byAsset[record.ASSET_ID] = &f;
        }
    }
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    ASSERT_TRUE(access->AddCategoryRoot(&root, &top, /*createTop=*/1));
    INT64 category = 0;
    ASSERT_TRUE(access->AddCategory(top, root.CAT_ROOTID, u"Harbours", category));
    std::vector<INT64> ids;
    for (const auto& [id, file] : byAsset)
        ids.push_back(id);
    ASSERT_TRUE(access->AddAssetsToCategory(category, ids.data(), int(ids.size())));
    for (const auto& [id, file] : byAsset)
        ASSERT_TRUE(manager->SetCategorySortOrder(category, id, file->position));
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    CatalogAssetRows rows;
    std::vector<int> positions;
    ASSERT_TRUE(manager->GetCategoryAssetRows(category, mask, {}, rows, positions));
    ASSERT_EQ(rows.size(), std::size(files));
    ASSERT_EQ(positions.size(), rows.size());
    std::set<INT64> seen;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_TRUE(byAsset.count(rows[i]->assetId)) << i;
        const File& f = *byAsset[rows[i]->assetId];
        seen.insert(rows[i]->assetId);
        EXPECT_EQ(Narrow(rows[i]->name.GetText()), Narrow(f.name));
        EXPECT_EQ(Narrow(rows[i]->folderPath.GetText()), f.fullFolder) << Narrow(f.name);
        EXPECT_EQ(positions[i], f.position) << Narrow(f.name);
    }
    EXPECT_EQ(seen.size(), std::size(files));
}

TEST_F(AnAssetRowInTheCatalog, listsTheFilesWhoseCatalogRowIsNewerAsEntriesOfTheirFolders)
{
    // A second file of the folder, and a third whose row is newer too.
    auto add = [&](const char16_t* name, bool newer) {
        CEntryAssetRec row;
        row.folderId = folder;
        row.fileTypeId = 2;
        row.name = CWideString(name);
        row.MarkChanged(AssetColumn::Name | AssetColumn::FolderId | AssetColumn::FileTypeId);
        if (newer)
        {
            row.catalogNewer = RowYes;
            row.MarkChanged(0, AssetColumn2::CatalogNewer);
        }
        EXPECT_TRUE(manager->UpdateAssetRow(row, TRUE, FALSE));
        return row.assetId;
    };
    add(u"daisy.jpg", false);
    const INT64 rose = add(u"rose.jpg", true);
    CEntryAssetRec tulip;
    tulip.assetId = asset;
    tulip.catalogNewer = RowYes;
    tulip.MarkChanged(0, AssetColumn2::CatalogNewer);
    ASSERT_TRUE(manager->UpdateAssetRow(tulip, FALSE, FALSE));

    CDirRefTable listed;
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    ListOfflineEditFilesNow(manager.get(), listed, mask, {});
    std::map<std::string, INT64> found;
    for (int i = 0; i < listed.GetCount(); ++i)
        found[Narrow(listed.GetAt(i)->GetPath(FALSE).GetText())] = listed.GetAt(i)->GetAssetID(0);
    const std::map<std::string, INT64> expected = {{"/Photos/rose.jpg", rose}, {"/Photos/tulip.jpg", asset}};
    EXPECT_EQ(found, expected);
    // The columns asked for came with the rows.
    for (int i = 0; i < listed.GetCount(); ++i)
        if (listed.GetAt(i)->GetAssetID(0) == asset)
        {
            CWideString caption;
            ASSERT_TRUE(listed.GetAt(i)->GetCaption(caption, AccessCached));
            EXPECT_EQ(Narrow(caption.GetText()), "in the catalog");
        }
    // Nothing without a data manager.
    CDirRefTable none;
    ListOfflineEditFilesNow(nullptr, none, mask, {});
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(AnAssetRowInTheCatalog, listsACatalogFoldersFilesAndChildFoldersAtOnce)
{
    CEntryAssetRec daisy;
    daisy.folderId = folder;
    daisy.fileTypeId = 2;
    daisy.name = CWideString(u"daisy.jpg");
    daisy.caption = CWideString(u"by the gate");
    daisy.MarkChanged(AssetColumn::Name | AssetColumn::FolderId | AssetColumn::FileTypeId |
                      AssetColumn::Caption);
    ASSERT_TRUE(manager->UpdateAssetRow(daisy, TRUE, FALSE));
    // Two folders below "Photos" (their own entries stand in "Photos" and
    // are no files of it), and a file in one of them.
    CEntryFolderRec spring, summer;
    ASSERT_TRUE(manager->GetCatalogFolder(rootID, folder, u"Spring", TRUE, 0, spring));
    ASSERT_TRUE(manager->GetCatalogFolder(rootID, folder, u"Summer", TRUE, 0, summer));
    CEntryAssetRec rose;
    rose.folderId = spring.folderId;
    rose.fileTypeId = 2;
    rose.name = CWideString(u"rose.jpg");
    rose.MarkChanged(AssetColumn::Name | AssetColumn::FolderId | AssetColumn::FileTypeId);
    ASSERT_TRUE(manager->UpdateAssetRow(rose, TRUE, FALSE));

    std::vector<CEntryFolderRec> children;
    ASSERT_TRUE(manager->GetCatalogChildFolders(folder, children));
    std::vector<std::string> names;
    for (const CEntryFolderRec& child : children)
        names.push_back(Narrow(child.name.GetText()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Spring", "Summer"}));
    EXPECT_TRUE(manager->GetCatalogChildFolders(summer.folderId, children));
    EXPECT_TRUE(children.empty());

    // The folder's files as entries, with the captions the catalog holds.
    // The rows with the columns asked for and the folder's full path.
    CatalogAssetRows rows;
    const DWORD mask[2] = {AssetColumn::Caption, 0};
    ASSERT_TRUE(manager->GetCatalogFolderAssetRows(folder, mask, {}, rows));
    std::map<std::string, std::string> fromRows;
    for (const std::unique_ptr<CEntryAssetRec>& row : rows)
    {
        EXPECT_TRUE(row->IsKnown(AssetColumn::Caption));
        EXPECT_EQ(row->folderId, folder);
        fromRows[Narrow(row->folderPath.GetText()) + "|" + Narrow(row->name.GetText())] =
            Narrow(row->caption.GetText());
    }
    EXPECT_EQ(fromRows, (std::map<std::string, std::string>{{"/Photos|daisy.jpg", "by the gate"},
                                                            {"/Photos|tulip.jpg", "in the catalog"}}));

    CDirRefTable listed;
    ASSERT_TRUE(manager->ListCatalogFolderFiles(folder, listed));
    std::map<std::string, std::string> found;
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        CWideString caption;
        EXPECT_TRUE(listed.GetAt(i)->GetCaption(caption, AccessCatalog));
        found[Narrow(listed.GetAt(i)->GetPath(FALSE).GetText())] =
            Narrow(caption.GetText() ? caption.GetText() : u"");
    }
    const std::map<std::string, std::string> expected = {{"/Photos/daisy.jpg", "by the gate"},
                                                         {"/Photos/tulip.jpg", "in the catalog"}};
    EXPECT_EQ(found, expected);
    CDirRefTable inSpring;
    ASSERT_TRUE(manager->ListCatalogFolderFiles(spring.folderId, inSpring));
    ASSERT_EQ(inSpring.GetCount(), 1);
    EXPECT_EQ(Narrow(inSpring.GetAt(0)->GetPath(FALSE).GetText()), "/Photos/Spring/rose.jpg");
    EXPECT_EQ(inSpring.GetAt(0)->GetAssetID(0), rose.assetId);

    // The browse-and-scan manager lists it at once.
    CBrowseAndScanManager browser(manager.get());
    ASSERT_TRUE(browser.ListCatalogFolderNow(folder, /*scan=*/nullptr, /*quit=*/nullptr));
    EXPECT_EQ(browser.GetMasterItemCount(), 1);
    // A folder the catalog does not have.
    CDirRefTable none;
    EXPECT_FALSE(manager->ListCatalogFolderFiles(folder + 1000, none));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(manager->GetCatalogChildFolders(0, children));
}

TEST_F(AnAssetRowInTheCatalog, readsTheRowsOfAListInOneRequestLeavingUnknownOnesAlone)
{
    CEntryAssetRec byId, byName, byNameAgain, uncatalogued, absent;
    byId.assetId = asset;
    byName.folderId = folder;
    byName.name = CWideString(u"tulip.jpg");
    // Another row of the same file, found by name too: every row without an
    // id is read, not only the first.
    byNameAgain.folderId = folder;
    byNameAgain.name = CWideString(u"tulip.jpg");
    uncatalogued.name = CWideString(u"loose.jpg"); // no id, no folder: never asked
    absent.folderId = folder;
    absent.name = CWideString(u"absent.jpg");
    // A row listed twice and a null slot, as a list of entries sharing an
    // asset gives them.
    CEntryAssetRec* rows[] = {&byId, nullptr, &byName, &uncatalogued, &absent, &byId, &byNameAgain};
    const ULONGLONG mask = AssetColumn::Caption | AssetColumn::Rating;
    ASSERT_TRUE(manager->GetAssetInfo(rows, 7, mask, {}));
    for (CEntryAssetRec* row : {&byId, &byName, &byNameAgain})
    {
        EXPECT_EQ(row->assetId, asset);
        EXPECT_EQ(Narrow(row->caption.GetText()), "in the catalog");
        EXPECT_EQ(row->rating, 3);
        EXPECT_TRUE(row->IsKnown(AssetColumn::Caption | AssetColumn::Rating));
        EXPECT_FALSE(row->IsKnown(AssetColumn::Notes)) << "only the columns asked for";
    }
    for (CEntryAssetRec* row : {&uncatalogued, &absent})
    {
        EXPECT_EQ(row->assetId, 0);
        EXPECT_FALSE(row->IsKnown(AssetColumn::Caption));
        EXPECT_EQ(row->caption.GetLength(), 0);
    }
    // The sort-order form of the list read.
    CEntryAssetRec sorted;
    sorted.assetId = asset;
    CEntryAssetRec* one[] = {&sorted};
    ASSERT_TRUE(manager->GetAssetInfo(one, 1, DWORD(AssetColumn::SortOrder)));
    EXPECT_TRUE(sorted.IsKnown(AssetColumn::SortOrder));
}

TEST_F(AnAssetRowInTheCatalog, writesAndReadsBackTheFieldValuesOfEveryKindWithTheirLookupItems)
{
    CMetadataHandler* handler = manager->GetMetadataHandler();
    ASSERT_NE(handler, nullptr);
    const auto queryId = [&](int tag) { return handler->GetTagField(tag)->GetQueryId(); };
    constexpr int kMake = 54, kIso = 73, kFNumber = 70, kKeywords = 22, kModel = 55;
    for (int tag : {kMake, kIso, kFNumber, kKeywords, kModel})
    {
        ASSERT_NE(queryId(tag), 0) << tag;
    }
    // A keyword the catalog's list holds.
    CDBLookupListItemRec word;
    word.LUL_ID = handler->GetTagField(kKeywords)->GetLookupId();
    word.KEY = "tulip";
    word.VALUE = u"tulip";
    ASSERT_TRUE(manager->GetCatalogAccess()->AddLookupListItem(&word));
    ASSERT_NE(word.LLITEM_ID, 0);

    // Before anything is written, a value is asked and empty.
    const DWORD mask[2] = {0, 0};
    CEntryAssetRec before;
    before.assetId = asset;
    ASSERT_TRUE(manager->FetchAssetRow(before, mask, {queryId(kModel)}));
    ASSERT_NE(before.fieldValues, nullptr);
    ASSERT_EQ(before.fieldValues->count(queryId(kModel)), 1u);
    EXPECT_NE(before.fieldValues->at(queryId(kModel)).status, CEntryFieldValue::StatusRead);
    EXPECT_FALSE(before.fieldValues->at(queryId(kModel)).hasValue);

    CEntryAssetRec row;
    row.assetId = asset;
    row.fieldValues = std::make_unique<CEntryFieldValueMap>();
    const auto add = [&](int tag, int type) -> CEntryFieldValue& {
        CEntryFieldValue& v = (*row.fieldValues)[queryId(tag)];
        v.typeCode = type;
        v.hasValue = true;
        v.modified = true;
        return v;
    };
    add(kMake, CEntryFieldValue::TypeMemo).text = CWideString(u"Fujifilm");
    add(kIso, CEntryFieldValue::TypeInteger).number = 800;
    CEntryFieldValue& fNumber = add(kFNumber, CEntryFieldValue::TypeRational);
    fNumber.numerator = 56;
    fNumber.denominator = 10;
    add(kKeywords, CEntryFieldValue::TypeMultiText).ids = {word.LLITEM_ID};
    // A value read before and unchanged is not written.
    CEntryFieldValue& model = add(kModel, CEntryFieldValue::TypeMemo);
    model.text = CWideString(u"not written");
    model.modified = false;
    ASSERT_TRUE(manager->UpdateAssetRow(row, FALSE, FALSE));

    CEntryAssetRec read;
    read.assetId = asset;
    ASSERT_TRUE(manager->FetchAssetRow(read, mask, {queryId(kMake), queryId(kIso), queryId(kFNumber),
                                                    queryId(kKeywords), queryId(kModel)}));
    ASSERT_NE(read.fieldValues, nullptr);
    const CEntryFieldValueMap& values = *read.fieldValues;
    ASSERT_EQ(values.count(queryId(kMake)), 1u);
    EXPECT_EQ(values.at(queryId(kMake)).status, CEntryFieldValue::StatusRead);
    EXPECT_EQ(Narrow(values.at(queryId(kMake)).text.GetText()), "Fujifilm");
    EXPECT_EQ(values.at(queryId(kIso)).number, 800);
    EXPECT_EQ(values.at(queryId(kFNumber)).numerator, 56);
    EXPECT_EQ(values.at(queryId(kFNumber)).denominator, 10);
    EXPECT_EQ(values.at(queryId(kKeywords)).ids, std::vector<INT64>{word.LLITEM_ID});
    // The unchanged value was not written.
    EXPECT_NE(Narrow(values.at(queryId(kModel)).text.GetText() ? values.at(queryId(kModel)).text.GetText() : u""),
              "not written");

    CMetaLookupItemRec item;
    ASSERT_TRUE(manager->GetLookupListItemInfo(word.LLITEM_ID, item));
    EXPECT_EQ(Narrow(item.value.GetText()), "tulip");
    EXPECT_EQ(item.listId, word.LUL_ID);
    EXPECT_FALSE(manager->GetLookupListItemInfo(word.LLITEM_ID + 1000, item));
}

TEST_F(AnAssetRowInTheCatalog, listsTheCategoriesOfAssetsWithHowManyOfThemEachHolds)
{
    CEntryAssetRec second;
    second.folderId = folder;
    second.fileTypeId = 2;
    second.name = CWideString(u"rose.jpg");
    second.MarkChanged(AssetColumn::FolderId | AssetColumn::FileTypeId | AssetColumn::Name);
    ASSERT_TRUE(manager->UpdateAssetRow(second, /*addIfMissing=*/TRUE, FALSE));
    ASSERT_NE(second.assetId, 0);

    CCatalogAccess* access = manager->GetCatalogAccess();
    CDBCategoryRootRec root;
    root.NAME = u"Garden";
    INT64 top = 0;
    ASSERT_TRUE(access->AddCategoryRoot(&root, &top, /*createTop=*/1));
    INT64 flowers = 0, red = 0;
    ASSERT_TRUE(access->AddCategory(top, root.CAT_ROOTID, u"Flowers", flowers));
    ASSERT_TRUE(access->AddCategory(top, root.CAT_ROOTID, u"Red", red));
    const INT64 both[2] = {asset, second.assetId};
    ASSERT_TRUE(access->AddAssetsToCategory(flowers, both, 2));
    ASSERT_TRUE(access->AddAssetsToCategory(red, &second.assetId, 1));

    std::vector<CDataManager::CategoryStatus> statuses;
    ASSERT_TRUE(manager->GetCategoryStatusList(both, 2, statuses));
    std::map<INT64, int> seen;
    for (const CDataManager::CategoryStatus& s : statuses)
        seen[s.categoryId] = s.status;
    EXPECT_EQ(seen, (std::map<INT64, int>{{flowers, 2}, {red, 1}}));

    ASSERT_TRUE(manager->GetCategoryStatusList(&asset, 1, statuses));
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].categoryId, flowers);
    EXPECT_EQ(statuses[0].status, 2);

    const INT64 stranger = 999999;
    ASSERT_TRUE(manager->GetCategoryStatusList(&stranger, 1, statuses));
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(manager->GetCategoryStatusList(nullptr, 0, statuses));
}

} // namespace asset_rows_test
