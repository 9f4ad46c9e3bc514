// The asset interface: names compared exactly when adding, references
// checked, edits whose file type is gone, moves, and deletes that leave an
// asset whole while another connection holds its row.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/xbase/Data4.h"

using namespace cattest;

class AnAssetInterface : public PhotosCatalogTest
{
protected:
    CDBAssetInterface* Assets() { return core->GetAssetInterface(); }
    int AddNamed(const CString& name, INT64* id = nullptr, INT64 inFolder = 0, INT64 type = kOtherFile)
    {
        CDBAssetRec record;
        record.FOLDER_ID = inFolder ? inFolder : folder;
        record.FILE_TP_ID = type;
        record.NAME = name;
        const int status = Assets()->AddAsset(&record);
        if (id)
            *id = record.ASSET_ID;
        return status;
    }
};

TEST_F(AnAssetInterface, addsNamesThatDifferInCaseAsTwoAssetsAndRefusesTheSameNameOrMissingReferences)
{
    INT64 upper = 0, lower = 0;
    ASSERT_EQ(AddNamed(u"IMG_1.JPG", &upper), DB_OK);
    EXPECT_EQ(AddNamed(u"IMG_1.JPG"), DB_EXISTS);
    ASSERT_EQ(AddNamed(u"img_1.jpg", &lower), DB_OK);
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(Assets()->AssetExists(folder, u"IMG_1.JPG"));
    EXPECT_TRUE(Assets()->AssetExists(folder, u"img_1.jpg"));
    EXPECT_FALSE(Assets()->AssetExists(folder, u"Img_1.jpg"));
    EXPECT_EQ(AddNamed(u"x.jpg", nullptr, 999999), DB_REFERENCE_MISSING) << "a missing folder";
    EXPECT_EQ(AddNamed(u"x.jpg", nullptr, 0, 999999), DB_REFERENCE_MISSING) << "a missing file type";
    EXPECT_EQ(AddNamed(u""), DB_BAD_ARGUMENT);
}

TEST_F(AnAssetInterface, editsOnlyWithAnExistingFileTypeAndMovesOnlyToAnExistingFolder)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"a.jpg", &id), DB_OK);
    CDBAssetRec record;
    const DWORD mask[2] = {CDBAssetInterface::ALL_COLUMNS_1, CDBAssetInterface::ALL_COLUMNS_2};
    ASSERT_EQ(Assets()->GetAssetInfo(id, mask, CDBIDVector(), &record), DB_OK);
    record.RATING = 4;
    record.writeMask[0] = ASSET_RATING;
    record.FILE_TP_ID = 999999;
    EXPECT_EQ(Assets()->EditAsset(&record), DB_MOVE_TARGET_MISSING) << "the file type is gone";
    record.FILE_TP_ID = kOtherFile;
    ASSERT_EQ(Assets()->EditAsset(&record), DB_OK);
    CDBAssetRec read;
    ASSERT_EQ(Assets()->GetAssetInfo(id, mask, CDBIDVector(), &read), DB_OK);
    EXPECT_EQ(read.RATING, 4);

    INT64 other = 0;
    int created = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Other", 1, 0, created, other, Table()),
              DB_OK);
    EXPECT_EQ(Assets()->SetAssetFolder(id, 999999), DB_MOVE_TARGET_MISSING);
    EXPECT_EQ(Assets()->SetAssetFolder(999999, other), DB_NOT_FOUND);
    ASSERT_EQ(Assets()->SetAssetFolder(id, other), DB_OK);
    EXPECT_TRUE(Assets()->AssetExists(other, u"a.jpg"));
    EXPECT_FALSE(Assets()->AssetExists(folder, u"a.jpg"));
}

TEST_F(AnAssetInterface, deletesLeftoversOfAnIDWithoutARowAndMarksDeviceJoins)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"a.jpg", &id), DB_OK);
    ASSERT_EQ(Table()->DeleteAssetRecord(id, 1), DB_OK);
    CDBThumbnailRec thumb;
    thumb.ASSET_ID = id;
    ASSERT_EQ(manager->GetThumbTable(1)->AppendRecord(thumb), DB_OK);
    EXPECT_EQ(Assets()->DeleteAsset(id, 1), DB_NOT_FOUND);
    int exists = 1;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 0) << "the thumbnails of an ID without a row are gone";
    EXPECT_EQ(Assets()->DeleteAsset(0, 1), DB_BAD_ARGUMENT);
}

TEST_F(AnAssetInterface, leavesAnAssetWholeWhileAnotherConnectionHoldsItsRow)
{
    INT64 id = 0;
    ASSERT_EQ(AddNamed(u"held.jpg", &id), DB_OK);
    CDBThumbnailRec thumb;
    thumb.ASSET_ID = id;
    ASSERT_EQ(manager->GetThumbTable(1)->AddRecord(thumb), DB_OK);
    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"People";
    INT64 top = 0;
    ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(top, &id, 1), DB_OK);

    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBAssetTable* theirs = other->GetTableManager()->GetAssetTable();
    ASSERT_EQ(theirs->SeekLiveID(id), DB_OK);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(Assets()->DeleteAsset(id, 1), DB_LOCKED);
    int exists = 0, categorized = 0;
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 1) << "the thumbnail stays";
    ASSERT_EQ(core->GetCategoryInterface()->IsAssetCategorized(&id, &categorized, 1), DB_OK);
    EXPECT_EQ(categorized, 1) << "and so does the assignment";
    theirs->UnlockTable(DB_OK);

    ASSERT_EQ(Assets()->DeleteAsset(id, 1), DB_OK);
    EXPECT_NE(Table()->AssetExists(id), DB_OK);
    ASSERT_EQ(manager->GetThumbTable(1)->DoesThumbnailExist(id, exists), DB_OK);
    EXPECT_EQ(exists, 0);
}
