// The query interface: the full-text operators, batches through the result
// queue, date checks, asset IDs of files created once, category membership,
// browsing a read-only catalog.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Search.h"

#include <algorithm>
#include <thread>
#include <vector>

using namespace cattest;

class QueryInterface : public PhotosCatalogTest
{
protected:
    CDBQueryInterface* Query() { return core->GetQueryInterface(); }
    INT64 Captioned(const char16_t* name, const char16_t* caption)
    {
        return MustAdd(name, [caption](CDBAssetRec& r) {
            r.CAPTION = caption;
            r.writeMask[0] |= ASSET_CAPTION;
        });
    }
    std::vector<INT64> FullText(const char16_t* text, int flags = 0)
    {
        CollectionClass<CDBAssetRec> results;
        EXPECT_EQ(Query()->FullTextSearch(text, flags, CDBIDVector(), nullptr, &results, nullptr), DB_OK) << Narrow(text);
        std::vector<INT64> ids;
        for (CDBAssetRec* r : results.Items())
            ids.push_back(r->ASSET_ID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(QueryInterface, evaluatesFullTextTermsWithTheirOperators)
{
    const INT64 cat = Captioned(u"a.jpg", u"a cat"), dog = Captioned(u"b.jpg", u"a dog");
    const INT64 both = Captioned(u"c.jpg", u"cat and dog"), bird = Captioned(u"d.jpg", u"bird");
    struct Case
    {
        const char16_t* text;
        std::vector<INT64> ids;
    };
    const Case cases[] = {
        {u"cat dog", {both}},
        {u"cat+dog", {both}},
        {u"cat |dog", {cat, dog, both}},
        {u"cat -dog", {cat}},
        {u"cat |-dog", {cat, both}}, // the operator error ends the reading after cat
        {u"-dog", {}},
        {u"  cat dog", {both}},
        {u"bird |cat -dog", {cat, bird}},
        {u"\"cat\"", {cat, both}},   // trimmed of punctuation
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullText(c.text), c.ids) << Narrow(c.text);
    // Names beginning with the term, with flag 1.
    EXPECT_EQ(FullText(u"c.j", CDBQueryInterface::FTS_NAMES), std::vector<INT64>{both});
    CollectionClass<CDBAssetRec>* none = nullptr;
    EXPECT_EQ(Query()->FullTextSearch(u"cat", 0, CDBIDVector(), nullptr, none, nullptr), DB_BAD_ARGUMENT);
}

TEST_F(QueryInterface, streamsTwoHundredFiftyHitsAsBatchesOfAHundred)
{
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    for (int i = 0; i < 250; ++i)
        Captioned((u"s" + Digits16(i) + u".jpg").c_str(), u"sea");
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    CQueryResultQueue queue(QRQ_PAYLOAD_OBJECT);
    std::vector<std::vector<int>> batches; // count, status, percent
    std::thread consumer([&] {
        void* payload = nullptr;
        int status = 0, percent = 0;
        while (queue.GetNext(&payload, &status, &percent))
        {
            auto* batch = dynamic_cast<CDBAssetBatch*>(static_cast<CQueryPayload*>(payload));
            batches.push_back({batch ? int(batch->GetCount()) : -1, status, percent});
            delete batch;
            if (status == CDBSearch::BATCH_LAST)
                break;
        }
    });
    EXPECT_EQ(Query()->FullTextSearch(u"sea", 0, CDBIDVector(), nullptr, nullptr, &queue), DB_OK);
    consumer.join();
    EXPECT_EQ(batches, (std::vector<std::vector<int>>{{100, 0, 40}, {100, 0, 80}, {50, 513, 100}}));
}

TEST_F(QueryInterface, checksDateFieldsBeforeAskingTheTable)
{
    const CDBFieldSetFieldRec exif = RowField("EXIFDATE");
    const CDBFieldSetFieldRec name = RowField("CAPTION");
    CDBDateCountMap counts;
    const CDBTimestamp none;
    EXPECT_EQ(Query()->GetDateCount(0, 0, 0, 0, 0, none, none, CDBQueryInterface::UNIT_DAY, nullptr, 0, &counts),
              DB_BAD_ARGUMENT);
    EXPECT_EQ(Query()->GetDateCount(name.FLD_SET_ID, 0, 0, 0, 0, none, none, 0, nullptr, 0, &counts), DB_BAD_ARGUMENT);
    EXPECT_EQ(Query()->GetDateCount(exif.FLD_SET_ID, 0, 0, 0, 0, none, none, 0, nullptr, 0, nullptr), DB_BAD_ARGUMENT);
    CDBTimestamp early, late;
    early.FromSystemTime(SYSTEMTIME{2001, 1, 0, 1, 0, 0, 0, 0});
    late.FromSystemTime(SYSTEMTIME{2002, 1, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(Query()->GetDateCount(exif.FLD_SET_ID, 0, 0, 0, 0, late, early, 0, nullptr, 0, &counts), DB_BAD_ARGUMENT)
        << "start after end";
    // A date field without an index is refused rather than scanned.
    CollectionClass<CDBFieldSetFieldRec> fields;
    ASSERT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
    const CDBFieldSetFieldRec* unindexed = nullptr;
    for (auto* f : fields.Items())
        if (f->DATA_TYPE == FV_DATETIME && f->IS_INDEXED != 1)
            unindexed = f;
    ASSERT_NE(unindexed, nullptr);
    EXPECT_EQ(Query()->GetDateCount(unindexed->FLD_SET_ID, 0, 0, 0, 0, none, none, 0, nullptr, 0, &counts), 1043);

    CDBTimestamp first, last;
    ASSERT_EQ(Query()->GetDateRange(exif.FLD_SET_ID, 0, 0, 0, 0, none, none, nullptr, 0, &first, &last), DB_OK);
    SYSTEMTIME a{}, b{};
    first.ToSystemTime(a);
    last.ToSystemTime(b);
    EXPECT_EQ(a.wYear, 1995) << "no dated asset";
    EXPECT_EQ(b.wYear, 2004);
    const INT64 dated = MustAdd(u"dated.jpg", [&](CDBAssetRec& r) {
        r.EXIFDATE = early;
        r.writeMask[0] |= ASSET_EXIFDATE;
    });
    ASSERT_EQ(Query()->GetDateCount(exif.FLD_SET_ID, 0, 0, 0, 0, none, none, CDBQueryInterface::UNIT_YEAR, nullptr, 0,
                                    &counts),
              DB_OK);
    ASSERT_EQ(counts.GetCount(), 1u);
    EXPECT_EQ(counts.GetFirst()->AssetIDs.Ids(), std::vector<INT64>{dated});
    CDBIDVector onDay;
    EXPECT_EQ(Query()->GetAssetsOnDate(exif.FLD_SET_ID, 0, 0, &none, nullptr, 0, &onDay), DB_BAD_ARGUMENT);
    ASSERT_EQ(Query()->GetAssetsOnDate(exif.FLD_SET_ID, 0, 0, &early, nullptr, 0, &onDay), DB_OK);
    EXPECT_EQ(onDay.Ids(), std::vector<INT64>{dated});
    CDBTimestamp next;
    EXPECT_EQ(Query()->GetNextDate(exif.FLD_SET_ID, 0, 0, 0, 0, nullptr, 0, early, &next), DB_NOT_FOUND);
}

TEST_F(QueryInterface, resolvesFilesToAssetsCreatingMissingRowsOnce)
{
    const INT64 known = MustAdd(u"known.jpg");
    CDBAssetKeyItem items[2];
    items[0].folderID = items[1].folderID = folder;
    items[0].name = u"known.jpg";
    items[1].name = u"new.jpg";
    items[1].fileTypeID = kOtherFile;
    ASSERT_EQ(Query()->GetAssetIDList(items, 2, 0), DB_OK);
    EXPECT_EQ(items[0].assetID, known);
    EXPECT_EQ(items[1].assetID, 0);
    ASSERT_EQ(Query()->GetAssetIDList(items, 2, 1), DB_OK);
    const INT64 made = items[1].assetID;
    EXPECT_GT(made, known);
    EXPECT_EQ(items[1].created, 1);
    items[1].created = 7;
    ASSERT_EQ(Query()->GetAssetIDList(items, 2, 1), DB_OK);
    EXPECT_EQ(items[1].assetID, made) << "found, not made again";
    EXPECT_EQ(items[1].created, 7) << "left untouched";
    INT64 id = 0;
    EXPECT_EQ(Query()->GetAssetID(folder, u"new.jpg", &id), DB_OK);
    EXPECT_EQ(id, made);
    EXPECT_EQ(Query()->GetAssetID(folder, u"NEW.jpg", &id), DB_NOT_FOUND);

    CDBIDVector* rescan = reinterpret_cast<CDBIDVector*>(1);
    ASSERT_EQ(Query()->GetReScanVector(&rescan), DB_OK);
    EXPECT_EQ(rescan, nullptr) << "nothing was marked";
    int version = -1;
    EXPECT_EQ(Query()->GetShelfDiscVersion(&version, Widen(root == 0 ? "" : Folder("none")).GetString()), DB_OK);
    EXPECT_EQ(version, 0);
}

TEST_F(QueryInterface, answersCategoryMembershipPerAsset)
{
    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"People";
    INT64 top = 0;
    ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
    const INT64 in = MustAdd(u"in.jpg"), out = MustAdd(u"out.jpg"), other = MustAdd(u"other.jpg");
    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(top, &in, 1), DB_OK);
    CDBIDVector assets;
    for (INT64 id : {in, out, other})
        assets.Add(id);
    CDBIDVector categories;
    categories.Add(top);
    std::vector<int> answers(3, -1);
    ASSERT_EQ(Query()->AreAssetsInCategories(assets, &answers, categories, 0), DB_OK);
    EXPECT_EQ(answers, (std::vector<int>{1, 0, 0}));
    std::vector<int> two(2, 0);
    EXPECT_EQ(Query()->AreAssetsInCategories(assets, &two, categories, 0), DB_BAD_ARGUMENT);
    EXPECT_EQ(Query()->AreAssetsInCategories(assets, &answers, CDBIDVector(), 0), DB_BAD_ARGUMENT) << "nothing to search";
    ASSERT_EQ(Query()->AreAssetsInCategories(assets, &answers, CDBIDVector(), CDBSearch::UNCATEGORIZED), DB_OK);
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 1}));
}

TEST_F(QueryInterface, browsesAReadOnlyCatalogButCreatesNothingThere)
{
    const INT64 known = MustAdd(u"known.jpg", [](CDBAssetRec& r) {
        r.RATING = 3;
        r.writeMask[0] |= ASSET_RATING;
    });
    const INT64 rating = RowField("RATING").FLD_SET_ID;
    core.reset();
    CDBConnection reader;
    ASSERT_EQ(reader.Connect(Widen(Folder("cat")).GetString(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CDBAssetKeyItem items[2];
    items[0].folderID = items[1].folderID = folder;
    items[0].name = u"known.jpg";
    items[1].name = u"missing.jpg";
    items[1].fileTypeID = kOtherFile;
    VectorClassBase<CDBAssetBasicRec> basic;
    ASSERT_EQ(reader.GetQueryInterface()->GetBrowseInfo(items, 2, &rating, 1, 0, &basic), DB_OK);
    ASSERT_EQ(basic.GetCount(), 1u);
    EXPECT_EQ(basic.Items()[0]->ASSET_ID, known);
    EXPECT_EQ(basic.Items()[0]->firstNumber, 3);
    EXPECT_EQ(items[1].assetID, 0);
    EXPECT_EQ(reader.GetQueryInterface()->GetBrowseInfo(items, 2, &rating, 1, CDBQueryInterface::BROWSE_CREATE, &basic),
              DB_READ_ONLY);
    EXPECT_EQ(reader.GetQueryInterface()->GetAssetIDList(items, 2, 1), DB_READ_ONLY);
    ASSERT_EQ(reader.GetQueryInterface()->GetAssetIDList(items, 2, 0), DB_OK);
    EXPECT_EQ(items[0].assetID, known);
}

TEST_F(QueryInterface, listsTheImageWellFolderAndCategoryAssetsAndTheValuesOfAField)
{
    const INT64 a = Captioned(u"a.jpg", u"Harbour"), b = Captioned(u"b.jpg", u"harbour");
    const INT64 c = Captioned(u"c.jpg", u"Lake");
    int created = 0;
    INT64 sub = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Trip", 1, 0, created, sub, Table()), DB_OK);
    auto ids = [](CollectionClass<CDBAssetRec>& list) {
        std::vector<INT64> out;
        for (CDBAssetRec* r : list.Items())
            out.push_back(r->ASSET_ID);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The image well leaves out folder entries (file type 1), such as "Trip".
    CollectionClass<CDBAssetRec> well;
    ASSERT_EQ(Query()->GetImageWell(nullptr, 0, nullptr, &well, nullptr), DB_OK);
    EXPECT_EQ(ids(well), (std::vector<INT64>{a, b, c}));
    CollectionClass<CDBAssetRec> inFolder, withEntries;
    ASSERT_EQ(Query()->GetAssetListByFolder(folder, 0, &inFolder), DB_OK);
    EXPECT_EQ(ids(inFolder), (std::vector<INT64>{a, b, c}));
    ASSERT_EQ(Query()->GetAssetListByFolder(folder, 1, &withEntries), DB_OK);
    EXPECT_EQ(withEntries.GetCount(), 4u) << "with the entry of Trip";

    CDBCategoryRootRec rootRec;
    rootRec.NAME = u"Places";
    INT64 top = 0;
    ASSERT_EQ(core->GetCategoryInterface()->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
    const INT64 two[] = {c, a};
    ASSERT_EQ(core->GetCategoryInterface()->AddAssetsToCategory(top, two, 2), DB_OK);
    CollectionClass<CDBAssetRec> inCategory;
    ASSERT_EQ(Query()->GetAssetListByCategory(top, &inCategory), DB_OK);
    EXPECT_EQ(ids(inCategory), (std::vector<INT64>{a, c}));

    // Distinct values of a text field, without regard to case.
    std::vector<CString> values;
    ASSERT_EQ(Query()->GetAutoCategoryItems(RowField("CAPTION").FLD_SET_ID, &values), DB_OK);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(Utf8(values[0]).size(), 7u) << "one of the two Harbours";
    EXPECT_EQ(Utf8(values[1]), "Lake");
    EXPECT_EQ(Query()->GetAutoCategoryItems(RowField("RATING").FLD_SET_ID, &values), DB_BAD_ARGUMENT);
}
