// Thumbnails and days: the default definitions, one thumbnail per asset and
// table, the size tests, batches, backups, compaction, and the day records
// with their pictures and merges.
#include "CatalogTestSupport.h"

#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/Progress.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

#include <thread>

namespace thumb_date_test {

using namespace cattest;

class Thumbnails : public PhotosCatalogTest
{
protected:
    CDBThumbTable* T(INT64 definition) { return manager->GetThumbTable(definition); }
    // Adds a thumbnail whose bytes name the asset, so a wrong row shows.
    int AddThumb(INT64 definition, INT64 asset, int width, int height, int transform = 0, BYTE embedded = 0)
    {
        CDBThumbnailRec record;
        record.ASSET_ID = asset;
        record.WIDTH = width;
        record.HEIGHT = height;
        record.QUALITY = 70;
        record.CLR_TRFM = transform;
        record.IS_EMBED = embedded;
        const std::string bytes = "thumb of " + std::to_string(asset) + " in " + std::to_string(definition);
        record.SetData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
        return T(definition)->AddRecord(record);
    }
    std::string Bytes(const CDBThumbnailRec& record)
    {
        return std::string(reinterpret_cast<const char*>(record.GetData()), record.GetLength());
    }
    int LiveRows(CDBTableBase* table)
    {
        int n = 0;
        EXPECT_EQ(table->ForEachLiveRow([&] { return ++n, true; }), DB_OK);
        return n;
    }
};

TEST_F(Thumbnails, ofANewCatalogHaveTwoDefaultDefinitionsAndTheirTables)
{
    CollectionClass<CDBThumbDefnRec> definitions;
    ASSERT_EQ(manager->GetThumbDefnTable()->GetRecordList(definitions), DB_OK);
    ASSERT_EQ(definitions.GetCount(), 2);
    struct Case
    {
        INT64 id;
        int size;
    } cases[] = {{1, 240}, {2, 120}};
    for (const auto& c : cases)
    {
        CDBThumbDefnRec* d = definitions.Find(c.id);
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(d->WIDTH, c.size);
        EXPECT_EQ(d->HEIGHT, c.size);
        EXPECT_EQ(d->QUALITY, 70);
        EXPECT_EQ(d->DIB_TYPE, 0);
        ASSERT_NE(T(c.id), nullptr);
        EXPECT_EQ(T(c.id)->GetDefinitionID(), c.id);
        EXPECT_TRUE(std::filesystem::exists(Folder("cat") + "Thumb" + std::to_string(c.id) + ".dbf"));
        EXPECT_EQ(T(c.id)->IsEmpty(), DB_OK);
    }
}

TEST_F(Thumbnails, areOnePerAssetAndTable)
{
    const INT64 asset = MustAdd(u"a.jpg");
    ASSERT_EQ(AddThumb(1, asset, 240, 180), DB_OK);
    EXPECT_EQ(AddThumb(1, asset, 200, 150), DB_EXISTS);
    EXPECT_EQ(AddThumb(2, asset, 120, 90), DB_OK);
    EXPECT_EQ(LiveRows(T(1)), 1);
    EXPECT_EQ(T(1)->IsEmpty(), DB_IN_USE);
    CDBThumbnailRec stored;
    ASSERT_EQ(T(1)->GetRecordByAssetID(asset, stored), DB_OK);
    EXPECT_EQ(stored.WIDTH, 240);
    EXPECT_EQ(Bytes(stored), "thumb of " + std::to_string(asset) + " in 1");
}

TEST_F(Thumbnails, addedForOneAssetByTwoConnectionsAtOnceGetOneRow)
{
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    std::vector<INT64> assets;
    for (int i = 0; i < 30; ++i)
        assets.push_back(MustAdd(CString(u"p") + Widen(std::to_string(i)).GetString()));
    auto add = [&](CDBTableManager* m, std::vector<int>& results) {
        for (INT64 a : assets)
        {
            CDBThumbnailRec r;
            r.ASSET_ID = a;
            r.WIDTH = r.HEIGHT = 10;
            results.push_back(m->GetThumbTable(1)->AddRecord(r));
        }
    };
    std::vector<int> mine, theirs;
    std::thread t([&] { add(other->GetTableManager(), theirs); });
    add(manager, mine);
    t.join();
    for (std::size_t i = 0; i < assets.size(); ++i)
    {
        EXPECT_EQ(std::min(mine[i], theirs[i]), DB_OK) << i;
        EXPECT_EQ(std::max(mine[i], theirs[i]), DB_EXISTS) << i;
    }
    EXPECT_EQ(LiveRows(T(1)), int(assets.size()));
}

TEST_F(Thumbnails, answerLargeEnoughAndExactFitAsTheSizesSay)
{
    const INT64 big = MustAdd(u"big.jpg"), tiny = MustAdd(u"tiny.jpg"), whole = MustAdd(u"whole.jpg");
    ASSERT_EQ(AddThumb(1, big, 200, 150, 0, 1), DB_OK);
    ASSERT_EQ(AddThumb(1, tiny, 200, 150), DB_OK);
    ASSERT_EQ(AddThumb(2, big, 120, 90, 5), DB_OK);
    ASSERT_EQ(AddThumb(2, whole, 100, 80, 5), DB_OK);
    struct Large
    {
        INT64 asset;
        UINT wantW, wantH, imageW, imageH;
        int exists, large;
    } large[] = {
        {big, 0, 0, 1600, 1200, 1, 1},       // no request
        {big, 300, 300, 1600, 1200, 1, 0},   // the picture holds more than the thumbnail
        {tiny, 300, 300, 4, 3, 1, 1},        // the picture is smaller than the request
        {big, 300, 100, 1600, 1200, 1, 1},   // the thumbnail is tall enough
        {big, 200, 150, 1600, 1200, 1, 1},   // the same size
        {whole, 300, 300, 1600, 1200, 0, 0}, // none in this table
    };
    for (const auto& c : large)
    {
        int exists = -1, isLarge = -1, embedded = -1;
        ASSERT_EQ(T(1)->IsThumbnailLargeEnough(c.asset, c.wantW, c.wantH, c.imageW, c.imageH, exists, isLarge, embedded),
                  DB_OK);
        EXPECT_EQ(exists, c.exists) << c.asset << " " << c.wantW;
        if (c.exists)
        {
            EXPECT_EQ(isLarge, c.large) << c.asset << " " << c.wantW << "x" << c.wantH;
            EXPECT_EQ(embedded, c.asset == big ? 1 : 0);
        }
    }
    struct Fit
    {
        INT64 asset;
        UINT wantW, wantH, imageW, imageH;
        int transform, fits;
    } fits[] = {
        {big, 160, 160, 1600, 1200, 5, 0},  // 120 x 90 touches neither side of 160 x 160
        {big, 120, 120, 1600, 1200, 5, 1},  // touches the width
        {big, 120, 120, 1600, 1200, 4, 0},  // another colour transform
        {big, 0, 0, 1600, 1200, 5, 1},      // no request
        {whole, 160, 160, 100, 80, 5, 1},   // the whole picture inside the box
        {whole, 90, 90, 100, 80, 5, 0},     // the whole picture, but larger than the box
    };
    for (const auto& c : fits)
    {
        int exists = -1, fit = -1, embedded = -1;
        ASSERT_EQ(T(2)->IsThumbnailExactFit(c.asset, c.wantW, c.wantH, c.imageW, c.imageH, c.transform, exists, fit,
                                            embedded),
                  DB_OK);
        EXPECT_EQ(exists, 1);
        EXPECT_EQ(fit, c.fits) << c.asset << " " << c.wantW << "x" << c.wantH << " transform " << c.transform;
    }
}

TEST_F(Thumbnails, editedFromAStaleReadOrForARemovedAssetAreRefused)
{
    const INT64 asset = MustAdd(u"a.jpg");
    ASSERT_EQ(AddThumb(1, asset, 240, 180), DB_OK);
    CDBThumbnailRec first, second;
    ASSERT_EQ(T(1)->GetRecordByAssetID(asset, first), DB_OK);
    ASSERT_EQ(T(1)->GetRecordByAssetID(asset, second), DB_OK);
    first.WIDTH = 239;
    EXPECT_EQ(T(1)->EditRecord(first), DB_OK);
    second.WIDTH = 238;
    EXPECT_EQ(T(1)->EditRecord(second), DB_CHANGED);
    // The same caller edits twice in a row.
    first.WIDTH = 237;
    EXPECT_EQ(T(1)->EditRecord(first), DB_OK);
    // UpdateRecord by asset, without the stamp.
    second.THUMB_ID = 0;
    second.WIDTH = 236;
    EXPECT_EQ(T(1)->UpdateRecord(second), DB_OK);
    CDBThumbnailRec now;
    ASSERT_EQ(T(1)->GetRecordByAssetID(asset, now), DB_OK);
    EXPECT_EQ(now.WIDTH, 236);
    ASSERT_EQ(Table()->DeleteRecord(asset), DB_OK);
    now.WIDTH = 1;
    EXPECT_EQ(T(1)->EditRecord(now), DB_REFERENCE_MISSING);
}

TEST_F(Thumbnails, comeInBatchesWithoutPictureDataForAssetsThatHaveNone)
{
    const INT64 with = MustAdd(u"with.jpg"), without = MustAdd(u"without.jpg");
    ASSERT_EQ(AddThumb(1, with, 240, 180), DB_OK);
    CDBThumbnailRec batch[2];
    batch[0].ASSET_ID = with;
    batch[1].ASSET_ID = without;
    const BYTE stale[] = {1, 2, 3};
    batch[1].SetData(stale, 3);
    batch[1].WIDTH = 77;
    ASSERT_EQ(T(1)->GetRecordBatch(batch, 2), DB_OK);
    EXPECT_EQ(batch[0].WIDTH, 240);
    EXPECT_GT(batch[0].GetLength(), 0u);
    EXPECT_EQ(batch[1].GetLength(), 0u);
    EXPECT_EQ(batch[1].WIDTH, 77);
}

TEST_F(Thumbnails, backUpEveryOrTheChosenAssetsThumbnailsKeepingTheirIDs)
{
    std::vector<INT64> assets;
    for (int i = 0; i < 4; ++i)
    {
        assets.push_back(MustAdd(CString(u"b") + Widen(std::to_string(i)).GetString()));
        ASSERT_EQ(AddThumb(1, assets.back(), 240, 180), DB_OK);
    }
    struct Case
    {
        const char* folder;
        std::vector<INT64> chosen;
        std::size_t rows;
    } cases[] = {{"all", {}, 4}, {"two", {assets[1], assets[3]}, 2}};
    for (const auto& c : cases)
    {
        const std::string folder = Folder(c.folder);
        std::filesystem::create_directories(folder);
        CDBIDVector ids;
        for (INT64 a : c.chosen)
            ids.Add(a);
        CDBProgress progress(nullptr); // reports to nobody and never stops
        ASSERT_EQ(T(1)->BackupForAssets(folder.c_str(), ids, &progress), DB_OK) << c.folder;
        CDBThumbTable copy(core.get());
        ASSERT_EQ(copy.OpenByName((folder + "Thumb1").c_str(), 0), DB_OK) << c.folder;
        std::vector<std::pair<INT64, INT64>> rows;
        ASSERT_EQ(copy.ForEachLiveRow([&] {
            rows.emplace_back(copy.GetInt64("THUMB_ID"), copy.GetInt64("ASSET_ID"));
            return true;
        }),
                  DB_OK);
        ASSERT_EQ(rows.size(), c.rows) << c.folder;
        for (auto [thumb, asset] : rows)
        {
            CDBThumbnailRec original;
            ASSERT_EQ(T(1)->GetRecordByAssetID(asset, original), DB_OK);
            EXPECT_EQ(thumb, original.THUMB_ID);
            if (!c.chosen.empty())
            {
                EXPECT_TRUE(asset == assets[1] || asset == assets[3]) << asset;
            }
        }
        copy.Close();
    }
}

TEST_F(Thumbnails, compactToTheListedAssetsInFolderOrderNumberedAfresh)
{
    // Assets in two folders, added so that ID order and folder order differ.
    int created = 0;
    INT64 second = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Second", 1, 0, created, second, Table()), DB_OK);
    const INT64 late = MustAdd(u"late.jpg", {}, second);
    const INT64 a = MustAdd(u"a.jpg"), gone = MustAdd(u"gone.jpg"), b = MustAdd(u"b.jpg");
    for (INT64 asset : {late, a, gone, b})
        ASSERT_EQ(AddThumb(1, asset, 240, 180), DB_OK);
    ASSERT_EQ(Table()->DeleteRecord(gone), DB_OK); // its thumbnail stays behind
    ASSERT_EQ(T(1)->DeleteByAssetID(b), DB_OK);
    ASSERT_EQ(AddThumb(1, b, 200, 150), DB_OK); // a deleted row and a new one
    // The Asset table's folder order.
    std::vector<INT64> order;
    DATA4* assets = Table()->GetData();
    ASSERT_TRUE(Table()->SelectTag("F_ID_TAG"));
    for (int rc = d4top(assets); rc == r4success; rc = d4skip(assets, 1))
        if (!d4deleted(assets))
            order.push_back(Table()->GetInt64("ASSET_ID"));
    // Folders have asset rows too, without thumbnails.
    std::vector<INT64> expected;
    for (INT64 asset : order)
        if (asset == late || asset == a || asset == b)
            expected.push_back(asset);
    ASSERT_EQ(expected.size(), 3u);

    CDBProgress progress(nullptr); // reports to nobody and never stops
    ASSERT_EQ(T(1)->Compact(&progress), DB_OK);
    ASSERT_TRUE(T(1)->IsOpen());
    EXPECT_EQ(T(1)->GetDefinitionID(), 1);
    std::vector<std::pair<INT64, INT64>> rows;
    ASSERT_EQ(T(1)->ForEachLiveRow([&] {
        rows.emplace_back(T(1)->GetInt64("THUMB_ID"), T(1)->GetInt64("ASSET_ID"));
        return true;
    }),
              DB_OK);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].first, INT64(i + 1));
        EXPECT_EQ(rows[i].second, expected[i]);
        CDBThumbnailRec kept;
        ASSERT_EQ(T(1)->GetRecordByAssetID(rows[i].second, kept), DB_OK);
        EXPECT_EQ(Bytes(kept), "thumb of " + std::to_string(rows[i].second) + " in 1");
    }
    CDBThumbnailRec newB;
    ASSERT_EQ(T(1)->GetRecordByAssetID(b, newB), DB_OK);
    EXPECT_EQ(newB.WIDTH, 200);
    // No temporary files are left, and a second connection reads the new table.
    EXPECT_FALSE(std::filesystem::exists(Folder("cat") + "TempThumb1.dbf"));
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    int exists = 0;
    ASSERT_EQ(other->GetTableManager()->GetThumbTable(1)->DoesThumbnailExist(gone, exists), DB_OK);
    EXPECT_EQ(exists, 0);
}

// ---- days -----------------------------------------------------------------------------

class Days : public Thumbnails
{
protected:
    CDBDateInfoTable* D() { return manager->GetDateInfoTable(); }
    INT64 Dated(const CString& name, const FILETIME& when)
    {
        return MustAdd(name, [&](CDBAssetRec& r) {
            r.FTMODIFIED = when;
            r.writeMask[0] |= ASSET_FTMODIFIED;
        });
    }
    CDBDateInfoRec Day(const FILETIME& when, INT64 asset, const char16_t* desc = u"")
    {
        CDBDateInfoRec record;
        record.DATEINFDTE = CDBDate(when);
        record.ASSET_ID = asset;
        record.DESC = desc;
        return record;
    }
};

TEST_F(Days, takeTheirPictureFromTheFirstDefinitionThatHasOne)
{
    const INT64 both = Dated(u"both.jpg", Noon(2010, 5, 1)), small = Dated(u"small.jpg", Noon(2010, 5, 2)),
                none = Dated(u"none.jpg", Noon(2010, 5, 3));
    ASSERT_EQ(AddThumb(1, both, 240, 180), DB_OK);
    ASSERT_EQ(AddThumb(2, both, 120, 90), DB_OK);
    ASSERT_EQ(AddThumb(2, small, 120, 90), DB_OK);
    struct Case
    {
        INT64 asset;
        int day;
        DWORD noThumbnail, fromDefn1, width;
        const char* bytesOf;
    } cases[] = {{both, 1, 0, 1, 240, " in 1"}, {small, 2, 0, 0, 120, " in 2"}, {none, 3, 1, 0, 0, ""}};
    DateInfoFillOptions options;
    options.wantImage = 1;
    for (const auto& c : cases)
    {
        CDBDateInfoRec added = Day(Noon(2010, 5, c.day), c.asset);
        ASSERT_EQ(D()->AddRecord(added), DB_OK);
        CDBDateInfoRec read;
        ASSERT_EQ(D()->GetRecordByDate(CDBDate(Noon(2010, 5, c.day)), read, options), DB_OK) << c.day;
        EXPECT_EQ(read.ASSET_ID, c.asset);
        EXPECT_EQ(read.NoThumbnail, c.noThumbnail) << c.day;
        EXPECT_EQ(read.FromThumbDefn1, c.fromDefn1) << c.day;
        EXPECT_EQ(read.ThumbWidth, c.width) << c.day;
        const std::string bytes(reinterpret_cast<const char*>(read.GetThumbnail()), read.GetThumbnailSize());
        EXPECT_EQ(bytes, *c.bytesOf ? "thumb of " + std::to_string(c.asset) + c.bytesOf : "") << c.day;
    }
}

TEST_F(Days, withoutAPictureSearchTheirAssetsWhenAsked)
{
    const INT64 first = Dated(u"first.jpg", Noon(2011, 7, 9));
    const INT64 second = Dated(u"second.jpg", Noon(2011, 7, 9));
    ASSERT_EQ(AddThumb(2, second, 120, 90), DB_OK);
    CDBDateInfoRec day = Day(Noon(2011, 7, 9), first, u"Lake");
    ASSERT_EQ(D()->AddRecord(day), DB_OK);
    struct Case
    {
        int wantImage, searchAssets;
        DWORD noThumbnail;
        INT64 source;
        DWORD size;
    } cases[] = {{1, 0, 1, 0, 0}, {1, 1, 0, second, 120}, {0, 1, 0, second, 0}};
    for (const auto& c : cases)
    {
        DateInfoFillOptions options;
        options.wantImage = c.wantImage;
        options.searchAssets = c.searchAssets;
        CDBDateInfoRec read;
        ASSERT_EQ(D()->GetRecordByID(day.DATEINFOID, read, options), DB_OK);
        if (!c.wantImage)
        {
            ASSERT_EQ(D()->FillThumbnail(read, options), DB_OK);
        }
        EXPECT_EQ(read.NoThumbnail, c.noThumbnail) << c.wantImage << c.searchAssets;
        EXPECT_EQ(read.ThumbAssetID, c.source) << c.wantImage << c.searchAssets;
        EXPECT_EQ(read.ThumbWidth, c.size) << c.wantImage << c.searchAssets;
        EXPECT_EQ(Utf8(read.DESC), "Lake");
    }
}

TEST_F(Days, areOnePerDayEditedUnderTheirStampAndClearedOfRemovedAssets)
{
    const INT64 asset = Dated(u"a.jpg", Noon(2012, 1, 1));
    for (int d = 1; d <= 3; ++d)
    {
        CDBDateInfoRec day = Day(Noon(2012, 1, d), asset);
        ASSERT_EQ(D()->AddRecord(day), DB_OK);
    }
    CDBDateInfoRec again = Day(Noon(2012, 1, 2), 0);
    EXPECT_NE(D()->AddRecord(again), DB_OK);
    CDBDateInfoRec first, second;
    ASSERT_EQ(D()->GetRecordByDate(CDBDate(Noon(2012, 1, 1)), first, {}), DB_OK);
    ASSERT_EQ(D()->GetRecordByDate(CDBDate(Noon(2012, 1, 1)), second, {}), DB_OK);
    first.DESC = u"New year";
    EXPECT_EQ(D()->EditRecord(first), DB_OK);
    second.DESC = u"Lost";
    EXPECT_EQ(D()->EditRecord(second), DB_CHANGED);
    first.DESC = u"New year's day";
    EXPECT_EQ(D()->EditRecord(first), DB_OK);

    CDBDateInfoRec missing = Day(Noon(2012, 2, 1), 0, u"Feb");
    EXPECT_EQ(D()->UpdateRecordByDate(missing, 0), DB_NOT_FOUND);
    EXPECT_EQ(D()->UpdateRecordByDate(missing, 1), DB_OK);
    EXPECT_GT(missing.DATEINFOID, 0);

    ASSERT_EQ(D()->ClearAssetReferences(asset), DB_OK);
    CDBDateInfoRecMapByDate byDate;
    ASSERT_EQ(D()->GetRecordListByDate(byDate, {}), DB_OK);
    ASSERT_EQ(byDate.GetCount(), 4);
    CollectionClass<CDBDateInfoRec> all;
    ASSERT_EQ(D()->GetRecordList(all, {}), DB_OK);
    int cleared = 0;
    for (const CDBDateInfoRec* record : all.Items())
        cleared += record->ASSET_ID == 0;
    EXPECT_EQ(cleared, 4);
    EXPECT_EQ(D()->DeleteRecordByDate(CDBDate(Noon(2012, 1, 3))), DB_OK);
    EXPECT_EQ(D()->DeleteRecordByDate(CDBDate(Noon(2012, 1, 3))), DB_NOT_FOUND);
}

TEST_F(Thumbnails, finishACompactionSwapThatAKillCutShortAtTheNextOpening)
{
    const INT64 kept = MustAdd(u"kept.jpg"), dropped = MustAdd(u"dropped.jpg");
    ASSERT_EQ(AddThumb(1, kept, 240, 180), DB_OK);
    ASSERT_EQ(AddThumb(1, dropped, 240, 180), DB_OK);
    // Complete new files holding one thumbnail, the marker written, and the
    // index already moved when the process died.
    const std::string aside = Folder("aside");
    std::filesystem::create_directories(aside);
    CDBIDVector one;
    one.Add(kept);
    CDBProgress progress(nullptr);
    ASSERT_EQ(T(1)->BackupForAssets(aside.c_str(), one, &progress), DB_OK);
    const std::string cat = Folder("cat");
    for (const char* e : {"dbf", "cdx", "fpt"})
        std::filesystem::copy_file(aside + "Thumb1." + e, cat + "TempThumb1." + e);
    WriteFile(cat + "Thumb1.swap", "");
    std::filesystem::rename(cat + "TempThumb1.cdx", cat + "Thumb1.cdx");

    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBThumbTable* swapped = other->GetTableManager()->GetThumbTable(1);
    int exists = -1;
    ASSERT_EQ(swapped->DoesThumbnailExist(kept, exists), DB_OK);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(swapped->DoesThumbnailExist(dropped, exists), DB_OK);
    EXPECT_EQ(exists, 0);
    EXPECT_FALSE(std::filesystem::exists(cat + "Thumb1.swap"));
    EXPECT_FALSE(std::filesystem::exists(cat + "TempThumb1.dbf"));
    EXPECT_FALSE(std::filesystem::exists(cat + "TempThumb1.fpt"));
}

} // namespace thumb_date_test
