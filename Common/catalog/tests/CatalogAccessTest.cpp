// The catalog access object over a real catalog: stored thumbnails of both
// definitions, the composites that read and write again, and the answers it
// gives without asking the catalog.
#include "Common/catalog/CatalogAccess.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/ThumbnailBlob.h"
#include "Common/catalog/UpdateNotif.h"

#include "CatalogTestSupport.h"
#include "ThumbnailTestSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

namespace catalog_access_test {

using namespace cattest;
using namespace thumbtest;

namespace
{
// The local operations with a count of the calls that reach a catalog and
// answers a test can force.
class CountingOperations : public CLocalProtocols
{
public:
    using CLocalProtocols::CLocalProtocols;

    int EditAsset(CAssetDatabase* database, CDBAssetRec* record) override
    {
        ++calls;
        return editAnswer ? editAnswer : CLocalProtocols::EditAsset(database, record);
    }
    int GetAssetID(CAssetDatabase* database, INT64 folderID, const CString& name, INT64* assetID) override
    {
        ++calls;
        return lookupAnswer ? lookupAnswer : CLocalProtocols::GetAssetID(database, folderID, name, assetID);
    }
    int GetFolderInfo(CAssetDatabase* database, INT64 folderID, CDBFolderRec* record) override
    {
        ++calls;
        return CLocalProtocols::GetFolderInfo(database, folderID, record);
    }
    int GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records,
                              int* recordCount) override
    {
        ++calls;
        return CLocalProtocols::GetLookupListItemList(database, listID, records, recordCount);
    }
    int DoesThumbnailExist(CAssetDatabase* database, INT64 definitionID, INT64 assetID, int& exists) override
    {
        ++calls;
        return CLocalProtocols::DoesThumbnailExist(database, definitionID, assetID, exists);
    }
    int GetThumbnailInfo(CAssetDatabase* database, INT64 definitionID, INT64 assetID, CDBThumbnailRec* record) override
    {
        ++calls;
        const int status = CLocalProtocols::GetThumbnailInfo(database, definitionID, assetID, record);
        // Once: a read made while this one's record is filled.
        if (std::function<void()> run = std::exchange(inside, nullptr))
            run();
        return status;
    }

    std::atomic<int> calls{0};
    std::function<void()> inside; // run inside the next thumbnail read
    int editAnswer = 0;   // 0: the catalog's own answer
    int lookupAnswer = 0; // 0: the catalog's own answer
};

class ACatalogAccess : public PhotosCatalogTest
{
protected:
    void SetUp() override
    {
        PhotosCatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadPlugIns();
        // Asset rows are added through the fixture's connection first; the
        // access object works through connections of its own.
        asset = MustAdd(u"tulip.jpg");
        core.reset();
        manager = nullptr;
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.shutdownPauses = 0});
        operations = std::make_unique<CountingOperations>(pool.get());
        access = std::make_unique<CCatalogAccess>(CatalogAccessOptions{
            .owner = nullptr, .catalogPath = Widen(Folder("cat")), .operationSet = operations.get()});
    }
    void TearDown() override
    {
        access.reset();
        operations.reset();
        pool.reset();
        CDBUpdateNotifQueue::Instance().Reset();
        PhotosCatalogTest::TearDown();
    }

    Watchdog watchdog;
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CountingOperations> operations;
    std::unique_ptr<CCatalogAccess> access;
    INT64 asset = 0;
};

TEST_F(ACatalogAccess, storesBothThumbnailsOfAnAssetAndReadsEachBackAtItsOwnSize)
{
    const CDIBPtr preview = Decode(kFlower, 240);
    ASSERT_FALSE(preview.IsNull());
    const CDIBPtr list = ShrinkThumbnailToFit(preview, 120, 120, 2);
    ASSERT_FALSE(list.IsNull());
    ASSERT_TRUE(access->StoreAssetThumbnails(asset, preview, /*flag=*/1, list));

    struct Case
    {
        int definition;
        CDIBPtr stored;
    };
    for (const Case& c : {Case{THUMB_DEFN_PREVIEW, preview}, Case{THUMB_DEFN_LIST, list}})
    {
        CDIBPtr byID, byName;
        ASSERT_TRUE(access->GetThumbnailData(asset, byID, c.definition)) << c.definition;
        ASSERT_TRUE(access->GetThumbnailDataByName(folder, u"tulip.jpg", byName, c.definition)) << c.definition;
        for (const CDIBPtr& read : {byID, byName})
        {
            ASSERT_FALSE(read.IsNull());
            EXPECT_EQ(read->GetWidth(), c.stored->GetWidth()) << c.definition;
            EXPECT_EQ(read->GetHeight(), c.stored->GetHeight()) << c.definition;
        }
        // The row holds a lossy copy close to the stored picture.
        Ppm back;
        back.width = byID->GetWidth();
        back.height = byID->GetHeight();
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x)
            {
                BYTE bgr[3];
                byID->GetPixelColor(x, y, bgr);
                back.rgb.insert(back.rgb.end(), {bgr[2], bgr[1], bgr[0]});
            }
        EXPECT_GE(Psnr(c.stored, back), 30.0) << c.definition;
    }
    int exists = 0;
    EXPECT_EQ(access->DoesThumbnailExist(asset, exists), PROTOCOL_DONE);
    EXPECT_EQ(exists, 1);
}

// Reads one after another, of blobs large and small, by ID and by name, a
// missing row between them, and a read made inside another: each gives the
// picture of its own row, the same bytes as its first read.
TEST_F(ACatalogAccess, readsEachStoredThumbnailIntoItsOwnPictureReadAfterReadAndInsideAnother)
{
    const CDIBPtr preview = Decode(kFlower, 240);
    ASSERT_FALSE(preview.IsNull());
    const CDIBPtr list = ShrinkThumbnailToFit(preview, 60, 60, 2);
    ASSERT_TRUE(access->StoreAssetThumbnails(asset, preview, 0, list));
    const auto same = [](const CDIBPtr& a, const CDIBPtr& b) {
        return !a.IsNull() && !b.IsNull() && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
               a->GetImageSize() == b->GetImageSize() &&
               std::memcmp(a->GetBits(), b->GetBits(), a->GetImageSize()) == 0;
    };
    CDIBPtr firstPreview, firstList;
    ASSERT_TRUE(access->GetThumbnailData(asset, firstPreview, THUMB_DEFN_PREVIEW));
    ASSERT_TRUE(access->GetThumbnailData(asset, firstList, THUMB_DEFN_LIST));
    EXPECT_EQ(firstPreview->GetWidth(), preview->GetWidth());
    EXPECT_EQ(firstList->GetWidth(), list->GetWidth());
    ASSERT_FALSE(same(firstPreview, firstList));
    for (int round = 0; round < 2; ++round)
    {
        CDIBPtr large, small, byName, none;
        EXPECT_TRUE(access->GetThumbnailData(asset, large, THUMB_DEFN_PREVIEW));
        EXPECT_FALSE(access->GetThumbnailData(asset + 1000, none, THUMB_DEFN_PREVIEW)) << "no such row";
        EXPECT_TRUE(none.IsNull());
        EXPECT_TRUE(access->GetThumbnailData(asset, small, THUMB_DEFN_LIST));
        EXPECT_TRUE(access->GetThumbnailDataByName(folder, u"tulip.jpg", byName, THUMB_DEFN_PREVIEW));
        EXPECT_TRUE(same(large, firstPreview)) << round;
        EXPECT_TRUE(same(small, firstList)) << round;
        EXPECT_TRUE(same(byName, firstPreview)) << round;
    }
    // The preview read while the list thumbnail's read has its row in hand.
    CDIBPtr outer, inner;
    operations->inside = [&] { EXPECT_TRUE(access->GetThumbnailData(asset, inner, THUMB_DEFN_PREVIEW)); };
    EXPECT_TRUE(access->GetThumbnailData(asset, outer, THUMB_DEFN_LIST));
    EXPECT_FALSE(operations->inside) << "the inner read ran";
    EXPECT_TRUE(same(outer, firstList));
    EXPECT_TRUE(same(inner, firstPreview));
}

TEST_F(ACatalogAccess, fitsAStoredPreviewDownButNeverUp)
{
    const CDIBPtr preview = Pattern(200, 100);
    ASSERT_TRUE(access->StoreAssetThumbnails(asset, preview, 0, Pattern(120, 60)));
    struct Case
    {
        int width, height, wantWidth, wantHeight;
    };
    for (const Case& c : {Case{50, 50, 50, 25}, Case{400, 400, 200, 100}, Case{4, 300, 4, 2}})
    {
        CDIBPtr fitted;
        ASSERT_TRUE(access->GetFittedThumbnail(asset, c.width, c.height, fitted)) << c.width << "x" << c.height;
        EXPECT_EQ(fitted->GetWidth(), c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted->GetHeight(), c.wantHeight) << c.width << "x" << c.height;
    }
}

TEST_F(ACatalogAccess, storesOnlyTheListThumbnailWhenAskedForTheLargeOne)
{
    ASSERT_TRUE(access->StoreLargeThumbnail(asset, Pattern(120, 90), 0));
    CDIBPtr list, preview;
    EXPECT_TRUE(access->GetThumbnailData(asset, list, THUMB_DEFN_LIST));
    EXPECT_FALSE(access->GetThumbnailData(asset, preview, THUMB_DEFN_PREVIEW));
    EXPECT_TRUE(preview.IsNull());
}

TEST_F(ACatalogAccess, storesNothingForAssetZeroOrAnEmptyPicture)
{
    EXPECT_FALSE(access->StoreAssetThumbnails(0, Pattern(10, 10), 0, Pattern(5, 5)));
    EXPECT_FALSE(access->StoreAssetThumbnails(asset, CDIBPtr(), 0, Pattern(5, 5)));
    EXPECT_FALSE(access->StoreLargeThumbnail(asset, CDIBPtr(), 0));
    int count = -1;
    ASSERT_TRUE(access->GetThumbnailCount(count, 1));
    EXPECT_EQ(count, 0);
}

TEST_F(ACatalogAccess, deletesAnAssetsThumbnailsAndCountsNoneAsDone)
{
    EXPECT_TRUE(access->DeleteAssetThumbnails(asset)) << "an asset without thumbnails";
    ASSERT_TRUE(access->StoreAssetThumbnails(asset, Pattern(40, 30), 0, Pattern(20, 15)));
    EXPECT_TRUE(access->DeleteAssetThumbnails(asset));
    for (int definition : {THUMB_DEFN_PREVIEW, THUMB_DEFN_LIST})
    {
        CDIBPtr picture;
        EXPECT_FALSE(access->GetThumbnailData(asset, picture, definition)) << definition;
    }
    EXPECT_FALSE(access->DeleteAssetThumbnails(0));
}

TEST_F(ACatalogAccess, answersWithoutAskingTheCatalogForIDZero)
{
    const int before = operations->calls.load();
    CDBFolderRec folderRecord;
    EXPECT_FALSE(access->GetFolderInfo(0, &folderRecord));
    int exists = 7;
    EXPECT_EQ(access->DoesThumbnailExist(0, exists), 0);
    EXPECT_EQ(exists, 7);
    CDBLookupListItemRec* items = reinterpret_cast<CDBLookupListItemRec*>(0x1);
    int count = 5;
    EXPECT_TRUE(access->GetLookupListItemList(0, &items, &count));
    EXPECT_EQ(items, reinterpret_cast<CDBLookupListItemRec*>(0x1));
    EXPECT_EQ(count, 5);
    CDIBPtr picture;
    EXPECT_FALSE(access->GetThumbnailData(0, picture, THUMB_DEFN_LIST));
    EXPECT_EQ(operations->calls.load(), before);
}

TEST_F(ACatalogAccess, renamesAnAssetAndSaysSoOnlyWhenTheEditWasWritten)
{
    EXPECT_TRUE(access->RenameAsset(asset, u"rose.jpg"));
    INT64 found = 0;
    int isThere = 0;
    access->GetAssetID(folder, u"rose.jpg", found, isThere);
    EXPECT_EQ(isThere, 1);
    EXPECT_EQ(found, asset);

    operations->editAnswer = DB_READ_ONLY;
    EXPECT_FALSE(access->RenameAsset(asset, u"lily.jpg")) << "a refused edit";
    operations->editAnswer = 0;
    access->GetAssetID(folder, u"lily.jpg", found, isThere);
    EXPECT_EQ(isThere, 0);
    EXPECT_FALSE(access->RenameAsset(asset + 1000, u"lily.jpg")) << "no such asset";
}

TEST_F(ACatalogAccess, findsNoAssetForAFileThatIsNotCataloguedAndLogsACatalogFailureInsteadOfShowingIt)
{
    INT64 id = 42;
    int found = 1;
    access->GetAssetID(folder, u"not-there.jpg", id, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(ErrorLog().find("Database crash"), std::string::npos);

    operations->lookupAnswer = CATALOG_ASSET_LOOKUP_FAILED;
    found = 1;
    access->GetAssetID(folder, u"tulip.jpg", id, found);
    EXPECT_EQ(found, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Database crash"), std::string::npos) << log;
    EXPECT_NE(log.find("Filename: tulip.jpg"), std::string::npos) << log;
}

TEST_F(ACatalogAccess, addsAndCopiesAssetsAndRenamesFolders)
{
    INT64 added = -1;
    access->AddAsset(u"new.png", kOtherFile, added, folder);
    EXPECT_GT(added, 0);
    INT64 copy = added;
    ASSERT_TRUE(access->CopyAsset(copy, folder, u"copy.png"));
    EXPECT_NE(copy, added);
    ASSERT_TRUE(access->RenameFolder(folder, u"Pictures"));
    CString path;
    ASSERT_TRUE(access->GetFolderPath(folder, path));
    EXPECT_NE(Utf8(path).find("Pictures"), std::string::npos) << Utf8(path);
    int type = -1;
    EXPECT_TRUE(access->GetFolderType(folder, type));
    EXPECT_FALSE(access->RenameFolder(folder + 1000, u"x")) << "no such folder";
}

TEST_F(ACatalogAccess, addsACategoryUnderItsParentAndZeroesTheIDOfAFailedOne)
{
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    ASSERT_TRUE(access->AddCategoryRoot(&root, &top, /*createTop=*/1));
    ASSERT_GT(top, 0);
    INT64 made = -1;
    ASSERT_TRUE(access->AddCategory(top, root.CAT_ROOTID, u"Tulips", made));
    EXPECT_GT(made, 0);
    CDBCategoryRec record;
    ASSERT_TRUE(access->GetCategoryInfo(made, &record));
    EXPECT_EQ(Utf8(record.NAME), "Tulips");
    EXPECT_EQ(record.PRNT_ID, top);

    INT64 failed = -1;
    EXPECT_FALSE(access->AddCategory(top + 1000, root.CAT_ROOTID, u"Orphan", failed)) << "no such parent";
    EXPECT_EQ(failed, 0);
}

TEST(ACatalogTimestamp, isReadPieceByPieceAndNeverPastTwoThousandCharacters)
{
    struct Case
    {
        std::u16string text;
        WORD year, month, day, hour, minute, second, milliseconds;
    };
    const Case cases[] = {
        {u"2024031514:07:09.250", 2024, 3, 15, 14, 7, 9, 250},
        {u"19991231", 1999, 12, 31, 0, 0, 0, 0},
        {u"20xx0101", 20, 1, 1, 0, 0, 0, 0},
        {u"", 0, 0, 0, 0, 0, 0, 0},
        {u"2024031514:07:09.250" + std::u16string(5000, u'9'), 2024, 3, 15, 14, 7, 9, 250},
    };
    for (const Case& c : cases)
    {
        SYSTEMTIME t{};
        t.wDayOfWeek = 3;
        ParseCatalogTimestamp(c.text.c_str(), t);
        EXPECT_EQ(t.wYear, c.year);
        EXPECT_EQ(t.wMonth, c.month);
        EXPECT_EQ(t.wDay, c.day);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        EXPECT_EQ(t.wSecond, c.second);
        EXPECT_EQ(t.wMilliseconds, c.milliseconds);
        EXPECT_EQ(t.wDayOfWeek, 0);
    }
}

TEST(ACatalogTime, goesFromLocalToUtcAndBack)
{
    SYSTEMTIME local{};
    local.wYear = 2024;
    local.wMonth = 6;
    local.wDay = 1;
    local.wHour = 12;
    SYSTEMTIME utc{}, back{};
    ASSERT_TRUE(LocalToUtcSystemTime(local, utc));
    ASSERT_TRUE(UtcToLocalSystemTime(utc, back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 6);
    EXPECT_EQ(back.wDay, 1);
    EXPECT_EQ(back.wHour, 12);
    SYSTEMTIME bad{};
    bad.wMonth = 13;
    SYSTEMTIME untouched{};
    untouched.wYear = 1;
    EXPECT_FALSE(LocalToUtcSystemTime(bad, untouched));
    EXPECT_EQ(untouched.wYear, 1);
}
} // namespace

} // namespace catalog_access_test
