// The query interface: the full-text operators, batches through the result
// queue, date checks, asset IDs of files created once, category membership,
// browsing a read-only catalog.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/QueryInterface.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/Search.h"
#include "Common/catalog/TempTables.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace query_interface_test {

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

// The hits are read from the rows their IDs' one look-up found: each record
// is the one a read by its ID gives, for hits in and out of ID order, among
// deleted assets and rewritten rows.
TEST_F(QueryInterface, fillsEachFullTextHitAsAReadByItsIDDoes)
{
    std::vector<INT64> sea, sky;
    for (int i = 0; i < 60; ++i)
    {
        const INT64 id = Captioned((u"w" + Digits16(i) + u".jpg").c_str(), i % 3 ? u"sea shore" : u"blue sky");
        (i % 3 ? sea : sky).push_back(id);
    }
    for (int i : {4, 5, 31})
        ASSERT_EQ(core->GetAssetInterface()->DeleteAsset(sea[std::size_t(i)], 0), DB_OK);
    for (int i : {4, 5, 31})
        sea[std::size_t(i)] = 0;
    // A rewritten row of a hit, and a new asset after the deleted ones.
    CDBAssetRec rewritten;
    const DWORD all[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_EQ(Table()->GetRecordByID(sky[2], all, CDBIDVector(), rewritten, 1), DB_OK);
    rewritten.SORT_ORDER = 77;
    rewritten.writeMask[0] = ASSET_SORT_ORDER;
    ASSERT_EQ(Table()->UpdateRecord(rewritten, 0), DB_OK);
    sky.push_back(Captioned(u"late.jpg", u"sky"));
    // An early asset gains the word after later ones: its join comes out of
    // ID order, and the word lists it once.
    CDBAssetRec gains;
    ASSERT_EQ(Table()->GetRecordByID(sea[0], all, CDBIDVector(), gains, 1), DB_OK);
    gains.CAPTION = u"sea sky sky";
    gains.writeMask[0] = ASSET_CAPTION;
    ASSERT_EQ(Table()->UpdateRecord(gains, 0), DB_OK);
    sky.push_back(sea[0]);
    CDBIDVector skyIDs;
    ASSERT_EQ(manager->GetJoinAssetFTSWordTable()->GetAssetIDsByWord(u"sky", skyIDs), DB_OK);
    EXPECT_EQ(skyIDs.Ids(), sky) << "in the order of their first joins, each once";
    const INT64 mask = CDBSearch::DEFAULT_FILL_MASK | ASSET_CAPTION;
    const DWORD readMask[2] = {DWORD(mask & 0xFFFFFFFF), DWORD(UINT64(mask) >> 32)};
    const auto row = [](const CDBAssetRec& r) {
        return Narrow(r.NAME.GetString()) + "|" + std::to_string(r.ASSET_ID) + "|" + std::to_string(r.FOLDER_ID) + "|" +
               std::to_string(r.FILE_TP_ID) + "|" + std::to_string(r.SORT_ORDER) + "|" +
               Narrow(r.CAPTION.GetString()) + "|" + std::to_string(r.TS.value) + "|" +
               std::to_string(r.loadedMask[0]) + "|" + std::to_string(r.loadedMask[1]);
    };
    for (const char16_t* text : {u"sea", u"sky |sea", u"shore |sky"})
    {
        SCOPED_TRACE(Narrow(text));
        CollectionClass<CDBAssetRec> results;
        ASSERT_EQ(Query()->FullTextSearch(text, 0, CDBIDVector(), &mask, &results, nullptr), DB_OK);
        std::vector<std::string> filled, read;
        std::vector<INT64> ids;
        for (CDBAssetRec* r : results.Items())
        {
            filled.push_back(row(*r));
            ids.push_back(r->ASSET_ID);
            CDBAssetRec byID;
            ASSERT_EQ(Table()->GetRecordByID(r->ASSET_ID, readMask, CDBIDVector(), byID, 1), DB_OK);
            read.push_back(row(byID));
        }
        EXPECT_EQ(filled, read);
        std::vector<INT64> want;
        for (INT64 id : sea)
            if (id)
                want.push_back(id);
        if (text[1] != u'e')
            want.insert(want.end(), sky.begin(), sky.end());
        std::sort(want.begin(), want.end());
        want.erase(std::unique(want.begin(), want.end()), want.end());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, want);
    }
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

// Results kept in the caller's collection are read during the search's walk,
// those streamed through the queue afterwards, one batch at a time: both give
// the same records, for the default columns and for more.
TEST_F(QueryInterface, fillsTheSameRecordsIntoACollectionAsThroughTheQueue)
{
    INT64 other = 0;
    int created = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Other", 1, 0, created, other, Table()), DB_OK);
    CDBTimestamp day;
    day.FromSystemTime(SYSTEMTIME{2004, 5, 0, 6, 7, 8, 9, 10});
    for (int i = 0; i < 130; ++i)
        MustAdd(u"pic " + CString(Digits16(i).c_str()) + u".jpg", [&](CDBAssetRec& r) {
            r.CAPTION = i % 3 ? u"a caption" : u"";
            r.SORT_ORDER = 130 - i;
            r.EXIFDATE = day;
            r.writeMask[0] |= ASSET_CAPTION | ASSET_SORT_ORDER | ASSET_EXIFDATE;
        }, i % 4 ? folder : other);
    const auto row = [](const CDBAssetRec& r) {
        return Narrow(r.NAME.GetString()) + "|" + std::to_string(r.ASSET_ID) + "|" + std::to_string(r.FOLDER_ID) + "|" +
               std::to_string(r.FILE_TP_ID) + "|" + std::to_string(r.SORT_ORDER) + "|" +
               Narrow(r.CAPTION.GetString()) + "|" + std::to_string(r.EXIFDATE.value) + "|" +
               std::to_string(r.TS.value) + "|" + std::to_string(r.loadedMask[0]) + "|" +
               std::to_string(r.loadedMask[1]) + "|" + std::to_string(r.hasCategories);
    };
    const INT64 defaultMask = CDBSearch::DEFAULT_FILL_MASK;
    const INT64 moreMask = defaultMask | ASSET_CAPTION | ASSET_EXIFDATE;
    for (const INT64 mask : {defaultMask, moreMask, moreMask | ASSET_HAS_CATEGORIES})
    {
        CollectionClass<CDBAssetRec> kept;
        ASSERT_EQ(Query()->GetAssetList(nullptr, &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                        nullptr, 0, 0, 0, nullptr, 0, &mask, &kept, nullptr),
                  DB_OK);
        std::vector<std::string> direct;
        for (CDBAssetRec* r : kept.Items())
            direct.push_back(row(*r));
        CQueryResultQueue queue(QRQ_PAYLOAD_OBJECT);
        std::vector<std::string> streamed;
        std::thread consumer([&] {
            void* payload = nullptr;
            int status = 0, percent = 0;
            while (queue.GetNext(&payload, &status, &percent))
            {
                std::unique_ptr<CDBAssetBatch> batch(dynamic_cast<CDBAssetBatch*>(static_cast<CQueryPayload*>(payload)));
                if (batch)
                    for (CDBAssetRec* r : batch->Items())
                        streamed.push_back(row(*r));
                if (status != CDBSearch::BATCH_MORE)
                    break;
            }
        });
        EXPECT_EQ(Query()->GetAssetList(nullptr, &folder, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                        nullptr, 0, 0, 0, nullptr, 0, &mask, nullptr, &queue),
                  DB_OK);
        consumer.join();
        EXPECT_EQ(direct.size(), 97u) << "the assets of the one folder";
        EXPECT_EQ(direct, streamed) << "mask " << mask;
    }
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

// ---- relations over the Asset table ------------------------------------------------------

namespace
{
// A relation over a table, freed with the object.
struct OwnRelation
{
    explicit OwnRelation(DATA4* master) : top(relate4init(master)) {}
    ~OwnRelation()
    {
        if (top)
            relate4free(top, 0);
    }
    OwnRelation(const OwnRelation&) = delete;
    OwnRelation& operator=(const OwnRelation&) = delete;
    RELATE4* top;
};

// The assets a relation over the Asset table visits, in its order.
std::vector<INT64> Walk(RELATE4* relation, CDBAssetTable* assets)
{
    std::vector<INT64> ids;
    int rc = relate4top(relation);
    for (; rc == r4success; rc = relate4skip(relation, 1))
        ids.push_back(assets->GetInt64("ASSET_ID"));
    EXPECT_EQ(rc, r4eof);
    return ids;
}

std::vector<INT64> Sorted(std::vector<INT64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

TEST_F(QueryInterface, setsADateRangeQueryOnARelationWalkedInTheDateColumnsOrder)
{
    ASSERT_NE(Table()->GetTag("EXIFDATE"), nullptr) << "the date column is indexed";
    const auto dated = [&](const char16_t* name, FILETIME when) {
        return MustAdd(name, [when](CDBAssetRec& r) {
            r.EXIFDATE = when;
            r.writeMask[0] |= ASSET_EXIFDATE;
        });
    };
    const INT64 march = dated(u"march.jpg", Noon(2020, 3, 1));
    const INT64 january = dated(u"january.jpg", Noon(2020, 1, 1));
    const INT64 undated = MustAdd(u"undated.jpg");
    const INT64 may = dated(u"may.jpg", Noon(2020, 5, 1));
    INT64 entry = 0; // the folder entry of "Photos", undated too
    ASSERT_EQ(Table()->FindAssetByFolderAndName(rootFolder, u"Photos", entry), DB_OK);
    const CDBTimestamp none, february(Noon(2020, 2, 1)), april(Noon(2020, 4, 1)), may1(Noon(2020, 5, 1));
    struct Case
    {
        CDBTimestamp start, end;
        std::vector<INT64> ids;
    };
    const Case cases[] = {
        {none, none, {entry, undated, january, march, may}}, // no query: the whole table in date order
        {february, april, {march}},
        {april, none, {may}},
        {none, april, {january, march}}, // an open start leaves undated rows out
        {may1, may1, {may}},             // both ends inclusive
        {april, february, {}},
    };
    for (const Case& c : cases)
    {
        OwnRelation relation(Table()->GetData());
        ASSERT_NE(relation.top, nullptr);
        ASSERT_EQ(Query()->SetDateQuery(relation.top, "EXIFDATE", c.start, c.end), DB_OK);
        EXPECT_EQ(Walk(relation.top, Table()), c.ids) << c.start.ToText() << " " << c.end.ToText();
    }
    OwnRelation relation(Table()->GetData());
    EXPECT_EQ(Query()->SetDateQuery(relation.top, "NO_SUCH", february, april), DB_NO_TAG);
    EXPECT_EQ(Query()->SetDateQuery(nullptr, "EXIFDATE", february, april), DB_BAD_ARGUMENT);
}

TEST_F(QueryInterface, restrictsARelationToAssetTypesAndToFolderRoots)
{
    CDBFileTypeTable* fileTypes = manager->GetFileTypeTable();
    const auto fileType = [&](const char16_t* name, const char16_t* extensions) {
        CDBFileTypeRec record;
        record.NAME = name;
        record.EXT_LIST = extensions;
        EXPECT_EQ(fileTypes->AddRecord(record), DB_OK);
        return record.FILE_TP_ID;
    };
    const auto assetType = [&](const char16_t* name, INT64 member) {
        CDBAssetTypeRec record;
        record.NAME = name;
        EXPECT_EQ(manager->GetAssetTypeTable()->AddRecord(record), DB_OK);
        INT64 join = 0;
        EXPECT_EQ(manager->GetJoinAssetTypeFileTypeTable()->AddRecord(member, record.ASST_TP_ID, join), DB_OK);
        return record.ASST_TP_ID;
    };
    const INT64 jpeg = fileType(u"JPEG", u"jpg;jpeg"), movie = fileType(u"Movie", u"mov");
    const INT64 images = assetType(u"Image", jpeg), media = assetType(u"Media", movie);
    const INT64 unused = assetType(u"Archive", fileType(u"Zip", u"zip"));
    const CDBFolderRootRec cardRecord = RootRecord(u"/media/card", u"Removable", u"B");
    const INT64 card = AddRoot(manager, cardRecord);
    int created = 0;
    INT64 dcim = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(card, u"DCIM/100", 1, 0, created, dcim, nullptr), DB_OK);
    INT64 entry = 0; // the folder entry of "Photos" (a file type of no asset type)
    ASSERT_EQ(Table()->FindAssetByFolderAndName(rootFolder, u"Photos", entry), DB_OK);
    INT64 picture = 0, clip = 0, other = 0, onCard = 0, atRoot = 0;
    ASSERT_EQ(Add(u"picture.jpg", &picture, folder, jpeg), DB_OK);
    ASSERT_EQ(Add(u"clip.mov", &clip, folder, movie), DB_OK);
    ASSERT_EQ(Add(u"notes.txt", &other, folder, kOtherFile), DB_OK);
    ASSERT_EQ(Add(u"card.jpg", &onCard, dcim, jpeg), DB_OK);
    ASSERT_EQ(Add(u"top.mov", &atRoot, rootFolder, movie), DB_OK);

    const auto restricted = [&](bool byType, std::vector<INT64> ids) {
        CDBTempIDTable chosen(core.get());
        EXPECT_EQ(chosen.Create(), DB_OK);
        EXPECT_EQ(chosen.AddIDArray(ids.data(), int(ids.size())), DB_OK);
        OwnRelation relation(Table()->GetData());
        const int status = byType ? Query()->CreateAssetTypeToAssetCompositeRelation(&chosen, relation.top)
                                  : Query()->CreateFolderRootToAssetCompositeRelation(&chosen, relation.top);
        EXPECT_EQ(status, DB_OK);
        std::vector<INT64> found = status == DB_OK ? Sorted(Walk(relation.top, Table())) : std::vector<INT64>{-1};
        chosen.Close();
        return found;
    };
    EXPECT_EQ(restricted(true, {images}), Sorted({picture, onCard}));
    EXPECT_EQ(restricted(true, {media}), Sorted({clip, atRoot}));
    EXPECT_EQ(restricted(true, {images, media}), Sorted({picture, clip, onCard, atRoot}));
    EXPECT_EQ(restricted(true, {unused}), std::vector<INT64>{});
    EXPECT_EQ(restricted(true, {}), std::vector<INT64>{});
    EXPECT_EQ(restricted(false, {card}), std::vector<INT64>{onCard});
    EXPECT_EQ(restricted(false, {root}), Sorted({entry, picture, clip, other, atRoot}));
    EXPECT_EQ(restricted(false, {root, card}), Sorted({entry, picture, clip, other, onCard, atRoot}));

    OwnRelation relation(Table()->GetData());
    EXPECT_EQ(Query()->CreateAssetTypeToAssetCompositeRelation(nullptr, relation.top), DB_TABLE_MISSING);
    CDBTempIDTable closed(core.get());
    EXPECT_EQ(Query()->CreateFolderRootToAssetCompositeRelation(&closed, relation.top), DB_TABLE_MISSING);
}

TEST_F(QueryInterface, handsOverTheAssetsAMergeMarkedForANewScanOnce)
{
    // Ours already holds one of the pictures.
    const INT64 both = MustAdd(u"both.jpg");
    CreateCatalog("other");
    auto other = Connect("other");
    ASSERT_NE(other, nullptr);
    CDBTableManager* theirs = other->GetTableManager();
    const INT64 theirRoot = AddRoot(theirs, RootRecord(u"/", u"Local", u"A"));
    const INT64 theirCard = AddRoot(theirs, RootRecord(u"/media/card", u"Removable", u"B"));
    int created = 0;
    INT64 photos = 0, dcim = 0;
    ASSERT_EQ(theirs->GetFolderTable()->GetFolderByPath(theirRoot, u"Photos", 1, 0, created, photos, nullptr), DB_OK);
    ASSERT_EQ(theirs->GetFolderTable()->GetFolderByPath(theirCard, u"DCIM", 1, 0, created, dcim, nullptr), DB_OK);
    const auto theirAsset = [&](const char16_t* name, INT64 in, INT64 imageType) {
        CDBAssetRec record;
        record.FOLDER_ID = in;
        record.FILE_TP_ID = kOtherFile;
        record.NAME = name;
        record.IMAGE_TYPE = imageType;
        record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_IMAGE_TYPE;
        EXPECT_EQ(theirs->GetAssetTable()->AddRecord(record), DB_OK) << Narrow(name);
    };
    theirAsset(u"shot.jpg", photos, 1);
    theirAsset(u"both.jpg", photos, 2);
    theirAsset(u"notes.txt", photos, 0); // no image type
    theirAsset(u"card.jpg", dcim, 1);   // not on a local root

    // shot.jpg is added, both.jpg updated.
    ASSERT_EQ(manager->MergeCatalog(other.get(), CDBAssetTable::MERGE_RESCAN, nullptr, 0, nullptr, nullptr, nullptr,
                                    nullptr),
              DB_OK);
    INT64 shot = 0;
    ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, u"shot.jpg", shot), DB_OK);
    CDBIDVector* rescan = reinterpret_cast<CDBIDVector*>(1);
    ASSERT_EQ(Query()->GetReScanVector(&rescan), DB_OK);
    ASSERT_NE(rescan, nullptr);
    const std::unique_ptr<CDBIDVector> owned(rescan);
    EXPECT_EQ(Sorted(owned->Ids()), Sorted({shot, both}));
    CDBIDVector* again = reinterpret_cast<CDBIDVector*>(1);
    ASSERT_EQ(Query()->GetReScanVector(&again), DB_OK);
    EXPECT_EQ(again, nullptr) << "handed over once";

    // A merge without the flag marks nothing.
    ASSERT_EQ(manager->MergeCatalog(other.get(), 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), DB_OK);
    again = reinterpret_cast<CDBIDVector*>(1);
    ASSERT_EQ(Query()->GetReScanVector(&again), DB_OK);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Query()->GetReScanVector(nullptr), DB_BAD_ARGUMENT);
}

} // namespace query_interface_test
