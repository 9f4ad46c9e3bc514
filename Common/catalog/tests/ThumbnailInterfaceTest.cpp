// The thumbnail interface: definitions, adds that refuse where sets
// overwrite, racing setters leaving one row, sizes over both definitions,
// folders searched through their grandchildren, the calendar's fallback
// and the write rule.
#include "CatalogTestSupport.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/win32/Time.h"

#include <thread>

namespace thumbnail_interface_test {

using namespace cattest;

namespace
{
CDBThumbnailRec Thumb(INT64 definition, INT64 asset, const std::string& bytes, int width = 10)
{
    CDBThumbnailRec record;
    record.definitionID = definition;
    record.ASSET_ID = asset;
    record.WIDTH = record.HEIGHT = width;
    record.QUALITY = 70;
    record.SetData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    return record;
}

std::string Bytes(const CDBThumbnailRec& record)
{
    return std::string(reinterpret_cast<const char*>(record.GetData()), record.GetLength());
}

} // namespace

class AThumbnailInterface : public PhotosCatalogTest
{
protected:
    CDBThumbnailInterface* Thumbs() { return core->GetThumbnailInterface(); }
    int LiveRows(INT64 definition)
    {
        int n = 0;
        EXPECT_EQ(manager->GetThumbTable(definition)->ForEachLiveRow([&] { return ++n, true; }), DB_OK);
        return n;
    }
};

TEST_F(AThumbnailInterface, listsTheTwoDefinitionsOfANewCatalogAndChangesNone)
{
    CollectionClass<CDBThumbDefnRec> definitions;
    ASSERT_EQ(Thumbs()->GetThumbDefnList(&definitions), DB_OK);
    ASSERT_EQ(definitions.GetCount(), 2u);
    EXPECT_EQ(definitions.Find(1)->WIDTH, 240);
    EXPECT_EQ(definitions.Find(2)->WIDTH, 120);
    EXPECT_EQ(definitions.GetFirst()->THM_DEF_ID, 1);
    CDBThumbDefnRec more;
    EXPECT_EQ(Thumbs()->AddThumbDefn(&more), DB_NOT_SUPPORTED);
    EXPECT_EQ(Thumbs()->EditThumbDefn(&more), DB_NOT_SUPPORTED);
    EXPECT_EQ(Thumbs()->DeleteThumbDefn(1), DB_NOT_SUPPORTED);
    CDBThumbnailRec none;
    EXPECT_EQ(Thumbs()->GetThumbnailInfo(INT64(5), &none), DB_NOT_SUPPORTED);
    EXPECT_EQ(Thumbs()->GetThumbDefnList(nullptr), DB_BAD_ARGUMENT);
}

TEST_F(AThumbnailInterface, addsOnceWhereSettingOverwrites)
{
    const INT64 asset = MustAdd(u"IMG_1.JPG");
    CDBThumbnailRec first = Thumb(1, asset, "first");
    ASSERT_EQ(Thumbs()->AddThumbnail(&first), DB_OK);
    EXPECT_GT(first.THUMB_ID, 0);
    CDBThumbnailRec second = Thumb(1, asset, "second");
    EXPECT_EQ(Thumbs()->AddThumbnail(&second), DB_EXISTS);
    CDBThumbnailRec read;
    ASSERT_EQ(Thumbs()->GetThumbnailInfo(1, asset, &read), DB_OK);
    EXPECT_EQ(Bytes(read), "first");
    ASSERT_EQ(Thumbs()->SetThumbnailInfo(&second), DB_OK);
    ASSERT_EQ(Thumbs()->GetThumbnailInfo(1, folder, u"IMG_1.JPG", &read), DB_OK);
    EXPECT_EQ(Bytes(read), "second");
    EXPECT_EQ(read.THUMB_ID, first.THUMB_ID) << "the same row, overwritten";
    EXPECT_EQ(Thumbs()->GetThumbnailInfo(1, folder, u"img_1.jpg", &read), DB_NOT_FOUND)
        << "names compare exactly";
    EXPECT_EQ(LiveRows(1), 1);

    CDBThumbnailRec fresh = Thumb(2, asset, "small");
    ASSERT_EQ(Thumbs()->SetThumbnailInfo(&fresh), DB_OK) << "setting adds where there is none";
    EXPECT_GT(fresh.THUMB_ID, 0);
    int exists = 0;
    ASSERT_EQ(Thumbs()->DoesThumbnailExist(2, asset, exists), DB_OK);
    EXPECT_EQ(exists, 1);

    CDBThumbnailRec edited;
    ASSERT_EQ(Thumbs()->GetThumbnailInfo(2, asset, &edited), DB_OK);
    edited.definitionID = 2;
    CDBThumbnailRec stale = edited;
    edited.WIDTH = 99;
    ASSERT_EQ(Thumbs()->EditThumbnail(&edited), DB_OK);
    EXPECT_EQ(Thumbs()->EditThumbnail(&stale), DB_CHANGED);
    ASSERT_EQ(Thumbs()->DeleteThumbnail(2, edited.THUMB_ID), DB_OK);
    EXPECT_EQ(Thumbs()->DeleteThumbnail(2, edited.THUMB_ID), DB_NOT_FOUND);

    CDBThumbnailRec lost = Thumb(7, asset, "x");
    EXPECT_EQ(Thumbs()->AddThumbnail(&lost), DB_TABLE_MISSING) << "a definition without a table";
    EXPECT_EQ(Thumbs()->SetThumbnailInfo(&lost), DB_TABLE_MISSING);
    EXPECT_EQ(Thumbs()->GetThumbnailInfo(7, asset, &read), DB_TABLE_MISSING);
}

TEST_F(AThumbnailInterface, leavesOneRowWhenTwoThreadsSetOneAssetsThumbnail)
{
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    std::vector<INT64> assets;
    for (int i = 0; i < 25; ++i)
        assets.push_back(MustAdd(CString(u"p") + Widen(std::to_string(i)).GetString()));
    auto set = [&](CDBThumbnailInterface* thumbs, const std::string& who, std::vector<int>& results)
    {
        for (INT64 a : assets)
        {
            CDBThumbnailRec r = Thumb(1, a, who);
            results.push_back(thumbs->SetThumbnailInfo(&r));
        }
    };
    std::vector<int> mine, theirs;
    std::thread t([&] { set(other->GetThumbnailInterface(), "theirs", theirs); });
    set(Thumbs(), "mine", mine);
    t.join();
    for (std::size_t i = 0; i < assets.size(); ++i)
    {
        EXPECT_EQ(mine[i], DB_OK) << i;
        EXPECT_EQ(theirs[i], DB_OK) << i;
    }
    EXPECT_EQ(LiveRows(1), int(assets.size()));
}

TEST_F(AThumbnailInterface, sumsSizesOverBothDefinitionsAndCountsRows)
{
    const INT64 both = MustAdd(u"both.jpg"), one = MustAdd(u"one.jpg"), none = MustAdd(u"none.jpg");
    CDBThumbnailRec records[] = {Thumb(1, both, std::string(300, 'a')), Thumb(2, both, std::string(70, 'b')),
                                 Thumb(2, one, std::string(40, 'c'))};
    for (CDBThumbnailRec& r : records)
        ASSERT_EQ(Thumbs()->AddThumbnail(&r), DB_OK);
    CDBAssetThumbSizeRec a{both, 0}, b{one, 0}, c{none, 0};
    CDBAssetThumbSizeRec* sizes[] = {&a, &b, &c, nullptr};
    ASSERT_EQ(Thumbs()->GetThumbnailSizes(sizes), DB_OK);
    EXPECT_EQ(a.size, 370);
    EXPECT_EQ(b.size, 40);
    EXPECT_EQ(c.size, 0);
    const INT64 ids[] = {both, one, both};
    double total = 0;
    ASSERT_EQ(Thumbs()->GetTotalThumbnailSize(ids, 3, total), DB_OK);
    EXPECT_EQ(total, 410) << "each asset once";

    ASSERT_EQ(Thumbs()->DeleteThumbnail(2, records[2].THUMB_ID), DB_OK);
    int count = 0;
    ASSERT_EQ(Thumbs()->GetThumbnailCount(count, 0), DB_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(Thumbs()->GetThumbnailCount(count, 1), DB_OK);
    EXPECT_EQ(count, 3) << "with the row marked deleted";

    CDBThumbnailRec batch[3];
    batch[0].ASSET_ID = both;
    batch[1].ASSET_ID = none;
    batch[1].SetData(reinterpret_cast<const BYTE*>("old"), 3);
    batch[2].ASSET_ID = both;
    ASSERT_EQ(Thumbs()->GetThumbnailBatch(1, batch, 3), DB_OK);
    EXPECT_EQ(batch[0].GetLength(), 300u);
    EXPECT_EQ(batch[1].GetLength(), 0u) << "an asset without one gets an empty blob";
    EXPECT_EQ(batch[2].GetLength(), 300u) << "the records after it are filled";
}

TEST_F(AThumbnailInterface, findsAndDeletesThumbnailsOfAFolderThroughItsGrandchildren)
{
    int created = 0;
    INT64 deep = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/A/B", 1, 0, created, deep, Table()),
              DB_OK);
    const INT64 asset = MustAdd(u"deep.jpg", {}, deep);
    int exists = 1;
    ASSERT_EQ(Thumbs()->DoAnyThumbnailsExistInFolder(folder, exists, 1), DB_OK);
    EXPECT_EQ(exists, 0);
    CDBThumbnailRec thumb = Thumb(2, asset, "deep");
    ASSERT_EQ(Thumbs()->AddThumbnail(&thumb), DB_OK);
    ASSERT_EQ(Thumbs()->DoAnyThumbnailsExistInFolder(folder, exists, 0), DB_OK);
    EXPECT_EQ(exists, 0) << "not in the folder itself";
    ASSERT_EQ(Thumbs()->DoAnyThumbnailsExistInFolder(folder, exists, 1), DB_OK);
    EXPECT_EQ(exists, 1) << "found in a grandchild";
    EXPECT_EQ(Thumbs()->DoAnyThumbnailsExistInFolder(987654, exists, 1), DB_NOT_FOUND);

    ASSERT_EQ(Thumbs()->DeleteThumbnailsInFolder(folder, 0), DB_OK) << "a folder whose assets have none";
    ASSERT_EQ(Thumbs()->DeleteThumbnailsInFolder(folder, 1), DB_OK);
    ASSERT_EQ(Thumbs()->DoesThumbnailExist(2, asset, exists), DB_OK);
    EXPECT_EQ(exists, 0);
}

TEST_F(AThumbnailInterface, keepsDaysAndFallsBackOnTheDaysAssetsForTheirPicture)
{
    const INT64 first = MustAdd(u"first.jpg",
                                [](CDBAssetRec& r)
                                {
                                    r.FTMODIFIED = Noon(2011, 7, 9);
                                    r.writeMask[0] |= ASSET_FTMODIFIED;
                                });
    const INT64 second = MustAdd(u"second.jpg",
                                 [](CDBAssetRec& r)
                                 {
                                     r.FTMODIFIED = Noon(2011, 7, 9);
                                     r.writeMask[0] |= ASSET_FTMODIFIED;
                                 });
    CDBThumbnailRec thumb = Thumb(2, second, "second small", 120);
    ASSERT_EQ(Thumbs()->AddThumbnail(&thumb), DB_OK);

    CDBDateInfoRec day;
    day.DATEINFDTE = CDBDate(Noon(2011, 7, 9));
    day.ASSET_ID = first;
    day.DESC = u"Lake";
    EXPECT_EQ(Thumbs()->UpdateDateInfoByDate(&day, 0), DB_NOT_FOUND);
    ASSERT_EQ(Thumbs()->UpdateDateInfoByDate(&day, 1), DB_OK);
    EXPECT_GT(day.DATEINFOID, 0);

    CDBDateInfoOptions options;
    options.wantImage = 1;
    CDBDateInfoRec read;
    ASSERT_EQ(Thumbs()->GetDateInfoByDate(CDBDate(Noon(2011, 7, 9)), &read, &options), DB_OK);
    EXPECT_EQ(read.NoThumbnail, 1u) << "its own asset has none and no fallback was asked";
    options.searchAssets = 1;
    ASSERT_EQ(Thumbs()->FillCalendarThumbnail(&read, &options), DB_OK);
    EXPECT_EQ(read.NoThumbnail, 0u);
    EXPECT_EQ(read.ThumbAssetID, second);
    EXPECT_EQ(read.ThumbWidth, 120u);
    EXPECT_EQ(read.FromThumbDefn1, 0u);

    CDBDateInfoRec bare;
    EXPECT_EQ(Thumbs()->FillCalendarThumbnail(&bare, nullptr), DB_OK);
    EXPECT_EQ(bare.NoThumbnail, 1u) << "no asset, no fallback";

    CollectionClass<CDBDateInfoRec> list;
    ASSERT_EQ(Thumbs()->GetDateInfoList(&list, nullptr), DB_OK);
    EXPECT_EQ(list.GetCount(), 1u);
    CDBDateInfoRecMapByDate byDate;
    ASSERT_EQ(Thumbs()->GetDateInfoListByDate(&byDate, nullptr), DB_OK);
    EXPECT_NE(byDate.Find(CDBDate(Noon(2011, 7, 9))), nullptr);
    ASSERT_EQ(Thumbs()->DeleteDateInfoByDate(CDBDate(Noon(2011, 7, 9))), DB_OK);
    EXPECT_EQ(Thumbs()->GetDateInfoByID(day.DATEINFOID, &read, nullptr), DB_NOT_FOUND);
}

TEST_F(AThumbnailInterface, refusesEveryWriteOnAReadOnlyConnection)
{
    const INT64 asset = MustAdd(u"a.jpg");
    CDBThumbnailRec stored = Thumb(1, asset, "kept");
    ASSERT_EQ(Thumbs()->AddThumbnail(&stored), DB_OK);
    core.reset();
    const std::string before = ReadFile(Folder("cat") + "Thumb1.dbf") +
                               ReadFile(Folder("cat") + "Thumb1.fpt") +
                               ReadFile(Folder("cat") + "DateInfo.dbf");
    CDBConnection reader;
    ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBThumbnailInterface* t = reader.GetThumbnailInterface();
    CDBThumbnailRec record = Thumb(1, asset, "new");
    record.THUMB_ID = stored.THUMB_ID;
    CDBDateInfoRec day;
    day.DATEINFDTE = CDBDate(Noon(2011, 7, 9));
    CollectionClass<CDBDateInfoRec> days;
    const int answers[] = {
        t->AddThumbnail(&record),
        t->AddThumbnailDirect(&record),
        t->EditThumbnail(&record),
        t->SetThumbnailInfo(&record),
        t->DeleteThumbnail(1, stored.THUMB_ID),
        t->DeleteThumbnailsInFolder(folder, 1),
        t->AddDateInfo(&day),
        t->EditDateInfo(&day),
        t->DeleteDateInfo(1),
        t->UpdateDateInfoByDate(&day, 1),
        t->DeleteDateInfoByDate(day.DATEINFDTE),
        t->UpdateDateInfoRecs(&days, 1),
    };
    for (std::size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], DB_READ_ONLY) << "writer " << i;
    CDBThumbnailRec read;
    EXPECT_EQ(t->GetThumbnailInfo(1, asset, &read), DB_OK);
    reader.Disconnect();
    EXPECT_EQ(ReadFile(Folder("cat") + "Thumb1.dbf") + ReadFile(Folder("cat") + "Thumb1.fpt") +
                  ReadFile(Folder("cat") + "DateInfo.dbf"),
              before);
}

} // namespace thumbnail_interface_test
