// Answers the tables keep instead of asking the engine again (an ID found
// live, a word's ID, an item's text) answer as the engine does after every
// change: by this connection, by another one, inside an optimisation
// bracket and after the table was closed and opened again.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace kept_answers_test {

using namespace cattest;

namespace
{
constexpr INT64 kKeywordList = 3; // the keyword list of a new catalog

// Whether the table's live-ID tag holds the ID, read from the tag itself.
bool LiveInTag(CDBTableBase* table, INT64 id)
{
    int found = -1;
    EXPECT_EQ(table->LookKey("ID_ND_TAG", std::to_string(id), found), DB_OK);
    return found == 1;
}

// A catalog fixture with a second connection to the same catalog.
template <class Base>
class WithSecondConnection : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        second = this->Connect("cat");
        ASSERT_NE(second, nullptr);
        theirs = second->GetTableManager();
    }
    void TearDown() override
    {
        second.reset();
        Base::TearDown();
    }
    std::unique_ptr<CDBConnectionCore> second;
    CDBTableManager* theirs = nullptr;
};
} // namespace

class KeptAnswers : public WithSecondConnection<OpenCatalogTest>
{
protected:
    INT64 AddItem(CDBTableManager* m, const char* value)
    {
        CDBLookupListItemRec item;
        item.LUL_ID = kKeywordList;
        item.VALUE = Widen(value);
        EXPECT_EQ(m->GetLookupListItemTable()->AddRecord(1, item), DB_OK) << value;
        return item.LLITEM_ID;
    }
    INT64 AddWord(CDBTableManager* m, const char* word)
    {
        CDBFTSSearchWordRec record;
        record.FTSWORD = Widen(word);
        EXPECT_EQ(m->GetFTSWordTable()->AddRecord(record), DB_OK) << word;
        return record.FTSWORD_ID;
    }
    // RecordExists of each ID, checked against the tag.
    void ExpectLive(CDBTableBase* table, const std::vector<INT64>& live, const std::vector<INT64>& gone)
    {
        for (INT64 id : live)
        {
            EXPECT_EQ(table->RecordExists(id), DB_OK) << id;
            EXPECT_TRUE(LiveInTag(table, id)) << id;
        }
        for (INT64 id : gone)
        {
            EXPECT_EQ(table->RecordExists(id), DB_REFERENCE_MISSING) << id;
            EXPECT_FALSE(LiveInTag(table, id)) << id;
        }
    }
    // FindWordID of the word, as GetSearchWordID (which seeks) answers it.
    int FindWord(const char* word, INT64& id)
    {
        CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
        INT64 sought = -1;
        const int seekStatus = words->GetSearchWordID(Widen(word), sought);
        const int status = words->FindWordID(CDBFTSSearchWordTable::WordKey(Widen(word)), id);
        EXPECT_EQ(status, seekStatus) << word;
        EXPECT_EQ(id, sought) << word;
        return status;
    }
    // GetItemValue of the item, as GetItemByID (which reads the row) answers it.
    int ItemValue(INT64 itemID, std::string& value)
    {
        CDBLookupListItemTable* items = manager->GetLookupListItemTable();
        CString kept;
        const int status = items->GetItemValue(itemID, kept);
        CDBLookupListItemRec record;
        const int readStatus = items->GetItemByID(itemID, record);
        EXPECT_EQ(status, readStatus) << itemID;
        if (status == DB_OK && readStatus == DB_OK)
        {
            EXPECT_EQ(Narrow(kept), Narrow(record.VALUE)) << itemID;
        }
        value = Narrow(kept);
        return status;
    }
    int EditItem(CDBTableManager* m, INT64 itemID, const char* value)
    {
        CDBLookupListItemRec record;
        EXPECT_EQ(m->GetLookupListItemTable()->GetItemByID(itemID, record), DB_OK);
        record.VALUE = Widen(value);
        return m->GetLookupListItemTable()->EditRecord(record);
    }
};

TEST_F(KeptAnswers, anIDFoundLiveIsMissingOnceEitherConnectionDeletesItsRow)
{
    const INT64 a = AddItem(manager, "alpha"), b = AddItem(manager, "beta"), c = AddItem(manager, "gamma");
    CDBLookupListItemTable* mine = manager->GetLookupListItemTable();
    CDBLookupListItemTable* other = theirs->GetLookupListItemTable();
    ExpectLive(mine, {a, b, c}, {});
    ExpectLive(mine, {a, b, c}, {}); // now kept
    ASSERT_EQ(other->DeleteRecord(b), DB_OK);
    ExpectLive(mine, {a, c}, {b});
    ASSERT_EQ(mine->DeleteRecord(a), DB_OK);
    ExpectLive(mine, {c}, {a, b});
    ASSERT_EQ(other->UndeleteRecord(b), DB_OK);
    ExpectLive(mine, {b, c}, {a});
    // Rows added meanwhile by the other connection.
    const INT64 d = AddItem(theirs, "delta");
    ExpectLive(mine, {b, c, d}, {a});
    ASSERT_EQ(other->DeleteRecord(d), DB_OK);
    ExpectLive(mine, {b, c}, {a, d});
}

TEST_F(KeptAnswers, anIDFoundLiveInsideABracketIsMissingOnceTheBracketDeletesItsRow)
{
    CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
    const INT64 a = AddWord(manager, "alpha"), b = AddWord(manager, "beta");
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    ASSERT_TRUE(words->HeldWhole());
    ExpectLive(words, {a, b}, {});
    const INT64 c = AddWord(manager, "gamma");
    ExpectLive(words, {a, b, c}, {});
    ASSERT_EQ(words->DeleteRecord(b), DB_OK);
    ExpectLive(words, {a, c}, {b});
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    ExpectLive(words, {a, c}, {b});
    ASSERT_EQ(theirs->GetFTSWordTable()->DeleteRecord(c), DB_OK);
    ExpectLive(words, {a}, {b, c});
}

// A rebuilt index file starts its change number again: after this
// connection followed it, the other one's delete and edits bring the number
// (and the count) back to what they were when the ID was found.
TEST_F(KeptAnswers, anIDFoundLiveIsMissingOnceDeletedAfterAnotherConnectionRebuiltTheIndex)
{
    const INT64 a = AddItem(manager, "alpha"), b = AddItem(manager, "beta");
    CDBLookupListItemTable* mine = manager->GetLookupListItemTable();
    DATA4* other = theirs->GetLookupListItemTable()->GetData();
    for (int edit = 0; edit < 6; ++edit)
        ASSERT_EQ(EditItem(theirs, b, ("beta " + std::to_string(edit)).c_str()), DB_OK);
    ExpectLive(mine, {a, b}, {});
    const unsigned long seen = i4changeNumber(mine->GetData());
    ASSERT_EQ(d4reindex(other), r4success);
    ASSERT_LT(i4changeNumber(other), seen);
    CDBLookupListItemRec record;
    ASSERT_EQ(mine->GetItemByID(b, record), DB_OK); // follows the new index file
    ASSERT_EQ(theirs->GetLookupListItemTable()->DeleteRecord(a), DB_OK);
    for (int edit = 0; i4changeNumber(other) < seen; ++edit)
        ASSERT_EQ(EditItem(theirs, b, ("again " + std::to_string(edit)).c_str()), DB_OK);
    ASSERT_EQ(i4changeNumber(mine->GetData()), seen);
    ExpectLive(mine, {b}, {a});
}

TEST_F(KeptAnswers, anIDFoundLiveIsLookedForAgainAfterTheTableIsOpenedAgain)
{
    CDBLookupListItemTable* mine = manager->GetLookupListItemTable();
    const INT64 a = AddItem(manager, "alpha");
    ExpectLive(mine, {a}, {});
    ASSERT_EQ(mine->Close(), DB_OK);
    ASSERT_EQ(theirs->GetLookupListItemTable()->DeleteRecord(a), DB_OK);
    ASSERT_EQ(mine->Open(0), DB_OK);
    ExpectLive(mine, {}, {a});
}

TEST_F(KeptAnswers, aWordsIDFollowsEveryChangeOfTheWords)
{
    INT64 id = 0;
    EXPECT_EQ(FindWord("alpha", id), DB_NOT_FOUND);
    const INT64 alpha = AddWord(manager, "alpha"), beta = AddWord(manager, "beta");
    EXPECT_EQ(FindWord("alpha", id), DB_OK);
    EXPECT_EQ(id, alpha);
    EXPECT_EQ(FindWord("Beta", id), DB_OK); // keys are lower-cased
    EXPECT_EQ(id, beta);
    // Deleted and added again by the other connection: a new ID.
    ASSERT_EQ(theirs->GetFTSWordTable()->DeleteRecord(alpha), DB_OK);
    EXPECT_EQ(FindWord("alpha", id), DB_NOT_FOUND);
    const INT64 again = AddWord(theirs, "alpha");
    EXPECT_NE(again, alpha);
    EXPECT_EQ(FindWord("alpha", id), DB_OK);
    EXPECT_EQ(id, again);
    // Deleted by the other connection before this one adds a word: the
    // words kept from before are not carried over the append.
    ASSERT_EQ(theirs->GetFTSWordTable()->DeleteRecord(again), DB_OK);
    const INT64 delta = AddWord(manager, "delta");
    EXPECT_EQ(FindWord("alpha", id), DB_NOT_FOUND);
    EXPECT_EQ(FindWord("delta", id), DB_OK);
    EXPECT_EQ(id, delta);
    // Inside the bracket, where this connection's own new words are kept as
    // they are added.
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    EXPECT_EQ(FindWord("beta", id), DB_OK);
    const INT64 gamma = AddWord(manager, "gamma");
    EXPECT_EQ(FindWord("gamma", id), DB_OK);
    EXPECT_EQ(id, gamma);
    EXPECT_EQ(FindWord("beta", id), DB_OK);
    EXPECT_EQ(id, beta);
    ASSERT_EQ(manager->GetFTSWordTable()->DeleteRecord(beta), DB_OK);
    EXPECT_EQ(FindWord("beta", id), DB_NOT_FOUND);
    EXPECT_EQ(FindWord("gamma", id), DB_OK);
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    ASSERT_EQ(theirs->GetFTSWordTable()->DeleteRecord(gamma), DB_OK);
    EXPECT_EQ(FindWord("gamma", id), DB_NOT_FOUND);
}

TEST_F(KeptAnswers, anItemsTextFollowsEveryEditAndDelete)
{
    const INT64 item = AddItem(manager, "one");
    std::string value;
    EXPECT_EQ(ItemValue(item, value), DB_OK);
    EXPECT_EQ(value, "one");
    EXPECT_EQ(ItemValue(item, value), DB_OK);
    EXPECT_EQ(value, "one");
    ASSERT_EQ(EditItem(theirs, item, "two"), DB_OK);
    EXPECT_EQ(ItemValue(item, value), DB_OK);
    EXPECT_EQ(value, "two");
    ASSERT_EQ(EditItem(manager, item, "three"), DB_OK);
    EXPECT_EQ(ItemValue(item, value), DB_OK);
    EXPECT_EQ(value, "three");
    ASSERT_EQ(theirs->GetLookupListItemTable()->DeleteRecord(item), DB_OK);
    EXPECT_EQ(ItemValue(item, value), DB_NOT_FOUND);
}

// A new asset's word joins are looked for in the tag only when some live
// join names an asset at or above it: the joins made here answer as the
// look-up in the tag would, whoever made the joins before and whatever was
// deleted meanwhile.
// Word joins made at random by both connections, inside brackets and out,
// for new assets and old ones, some removed meanwhile: the table holds each
// join asked for once, and nothing else, as a plain model of them says.
TEST_F(KeptAnswers, wordJoinsMadeAtRandomInAndOutOfBracketsAreThoseAModelHolds)
{
    using Joins = CDBJoinAssetFTSSearchWordTable;
    using Join = std::tuple<INT64, INT64, INT64>; // asset, word, field
    const char* const pool[] = {"a", "b", "Bee", "bee", "c", "d", "e", "f"};
    std::mt19937 random(11);
    std::set<std::tuple<INT64, std::string, INT64>> model; // asset, word key, field
    std::map<std::string, INT64> wordIDs;
    const auto join = [&](Joins* table, INT64 assetID, INT64 field, bool asNew) {
        CStringList words(10);
        const int count = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i)
        {
            const char* text = pool[random() % std::size(pool)];
            words.AddTail(Widen(text));
            model.emplace(assetID, CDBFTSSearchWordTable::WordKey(Widen(text)), field);
        }
        Joins::NewAssetJoins known(assetID);
        ASSERT_EQ(table->AddJoinRecsByAssetID(assetID, words, field, asNew ? &known : nullptr), DB_OK) << assetID;
    };
    const auto expectModel = [&](int step) {
        for (const auto& [asset, key, field] : model)
            if (!wordIDs.count(key))
            {
                INT64 id = 0;
                ASSERT_EQ(manager->GetFTSWordTable()->FindWordID(key, id), DB_OK) << key;
                wordIDs[key] = id;
            }
        std::vector<Join> expected, held;
        for (const auto& [asset, key, field] : model)
            expected.emplace_back(asset, wordIDs[key], field);
        CollectionClass<CDBJoinAssetFTSSearchWordRec> list;
        ASSERT_EQ(manager->GetJoinAssetFTSWordTable()->GetRecordList(list), DB_OK);
        for (CDBJoinAssetFTSSearchWordRec* r = list.GetFirst(); r; r = list.GetNext())
            held.emplace_back(r->ASSET_ID, r->FTSWORD_ID, r->FLD_SET_ID);
        std::sort(expected.begin(), expected.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, expected) << "step " << step;
    };
    INT64 lastAsset = 0;
    bool inBracket = false;
    for (int step = 0; step < 400 && !HasFatalFailure(); ++step)
    {
        const unsigned pick = unsigned(random() % 20);
        if (pick < 11)
        {
            const bool fresh = lastAsset == 0 || random() % 3 == 0;
            const INT64 asset = fresh ? ++lastAsset : 1 + INT64(random() % std::uint64_t(lastAsset));
            join(manager->GetJoinAssetFTSWordTable(), asset, 1 + INT64(random() % 2), random() % 2 == 0);
        }
        else if (pick < 13 && lastAsset > 0)
        {
            const INT64 asset = 1 + INT64(random() % std::uint64_t(lastAsset));
            const CDBIDVector every;
            ASSERT_EQ(manager->GetJoinAssetFTSWordTable()->RemoveJoinRecsByAssetID(asset, every), DB_OK) << asset;
            for (auto it = model.begin(); it != model.end();)
                it = std::get<0>(*it) == asset ? model.erase(it) : std::next(it);
        }
        else if (pick < 15)
        {
            ASSERT_EQ(inBracket ? core->EndOptimization() : core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS),
                      DB_OK);
            inBracket = !inBracket;
        }
        else if (pick < 17 && !inBracket)
        {
            const INT64 asset = random() % 2 == 0 ? ++lastAsset : 1 + INT64(random() % std::uint64_t(lastAsset + 1));
            lastAsset = std::max(lastAsset, asset);
            join(theirs->GetJoinAssetFTSWordTable(), asset, 1 + INT64(random() % 2), false);
        }
        else
            expectModel(step);
    }
    if (inBracket)
    {
        ASSERT_EQ(core->EndOptimization(), DB_OK);
    }
    expectModel(400);
}

TEST_F(KeptAnswers, aNewAssetsJoinsAreMadeOnceWhereverTheJoinsBeforeThemLie)
{
    using Joins = CDBJoinAssetFTSSearchWordTable;
    constexpr INT64 kField = 1;
    Joins* joins = manager->GetJoinAssetFTSWordTable();
    const auto joinsOf = [&](INT64 assetID) {
        CollectionClass<CDBJoinAssetFTSSearchWordRec> list;
        EXPECT_EQ(joins->GetRecordList(list), DB_OK);
        std::vector<INT64> words;
        for (CDBJoinAssetFTSSearchWordRec* r = list.GetFirst(); r; r = list.GetNext())
            if (r->ASSET_ID == assetID)
                words.push_back(r->FTSWORD_ID);
        std::sort(words.begin(), words.end());
        return words;
    };
    const auto join = [&](Joins* table, INT64 assetID, std::initializer_list<const char*> texts, bool asNew) {
        CStringList words(10);
        for (const char* text : texts)
            words.AddTail(Widen(text));
        Joins::NewAssetJoins known(assetID);
        EXPECT_EQ(table->AddJoinRecsByAssetID(assetID, words, kField, asNew ? &known : nullptr), DB_OK) << assetID;
    };
    const auto idOf = [&](const char* word) {
        INT64 id = 0;
        EXPECT_EQ(manager->GetFTSWordTable()->GetSearchWordID(Widen(word), id), DB_OK) << word;
        return id;
    };
    // Joins of assets 100 and 300 made by the other connection.
    join(theirs->GetJoinAssetFTSWordTable(), 100, {"x"}, false);
    join(theirs->GetJoinAssetFTSWordTable(), 300, {"z"}, false);
    const INT64 x = idOf("x"), z = idOf("z");
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    join(joins, 100, {"x", "y"}, true); // at or below the largest: x is found
    const INT64 y = idOf("y");
    EXPECT_EQ(joinsOf(100), (std::vector<INT64>{std::min(x, y), std::max(x, y)}));
    join(joins, 200, {"x"}, true);
    EXPECT_EQ(joinsOf(200), std::vector<INT64>{x});
    join(joins, 300, {"z"}, true); // the largest itself
    EXPECT_EQ(joinsOf(300), std::vector<INT64>{z});
    join(joins, 400, {"x"}, true); // above every join
    EXPECT_EQ(joinsOf(400), std::vector<INT64>{x});
    join(joins, 400, {"x", "z"}, true); // made here just before
    EXPECT_EQ(joinsOf(400), (std::vector<INT64>{std::min(x, z), std::max(x, z)}));
    // Deleted here, then joined again: once.
    const CDBIDVector every;
    ASSERT_EQ(joins->RemoveJoinRecsByAssetID(400, every), DB_OK);
    EXPECT_TRUE(joinsOf(400).empty());
    join(joins, 500, {"y"}, true);
    join(joins, 400, {"x"}, true);
    join(joins, 400, {"x"}, true);
    EXPECT_EQ(joinsOf(400), std::vector<INT64>{x});
    EXPECT_EQ(joinsOf(500), std::vector<INT64>{y});
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    // Outside the bracket the other connection may add joins at any time.
    join(theirs->GetJoinAssetFTSWordTable(), 600, {"z"}, false);
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    join(joins, 600, {"z"}, true);
    EXPECT_EQ(joinsOf(600), std::vector<INT64>{z});
    ASSERT_EQ(core->EndOptimization(), DB_OK);
}

class KeptAssetAnswers : public WithSecondConnection<PhotosCatalogTest>
{
protected:
    INT64 AddCategory(const char* name)
    {
        CDBCategoryInterface* categories = core->GetCategoryInterface();
        if (!top)
        {
            CDBCategoryRootRec rootRec;
            rootRec.NAME = u"Subjects";
            EXPECT_EQ(categories->AddCategoryRoot(&rootRec, &top, 1), DB_OK);
            rootID = rootRec.CAT_ROOTID;
        }
        CDBCategoryRec category;
        category.NAME = Widen(name);
        category.CAT_ROOTID = rootID;
        EXPECT_EQ(categories->AddCategory(top, 0, &category), DB_OK) << name;
        return category.CAT_ID;
    }
    // The category's assets, one entry per live pair.
    std::vector<INT64> AssetsOf(INT64 categoryID)
    {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        EXPECT_EQ(manager->GetJoinCategoryAssetTable()->GetJoinsByCategory(categoryID, joins), DB_OK);
        std::vector<INT64> assets;
        for (CDBJoinCategoryAssetRec* j = joins.GetFirst(); j; j = joins.GetNext())
            assets.push_back(j->ASSET_ID);
        std::sort(assets.begin(), assets.end());
        return assets;
    }
    void ExpectAssets(const std::vector<INT64>& live, const std::vector<INT64>& gone)
    {
        for (INT64 id : live)
        {
            EXPECT_EQ(Table()->RecordExists(id), DB_OK) << id;
            EXPECT_TRUE(LiveInTag(Table(), id)) << id;
        }
        for (INT64 id : gone)
        {
            EXPECT_EQ(Table()->RecordExists(id), DB_REFERENCE_MISSING) << id;
            EXPECT_FALSE(LiveInTag(Table(), id)) << id;
        }
    }
    INT64 top = 0, rootID = 0;
};

// Assets this connection adds one after the other inside a bracket exist
// (without a look-up) until one is deleted; an ID past a gap is not taken
// for one of the run.
TEST_F(KeptAssetAnswers, assetsAddedInABracketExistUntilDeletedAndOnlyThoseOfTheRun)
{
    const INT64 before = MustAdd(u"before.jpg");
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    const INT64 a = MustAdd(u"a.jpg"), b = MustAdd(u"b.jpg"), c = MustAdd(u"c.jpg");
    ASSERT_EQ(b, a + 1);
    ASSERT_EQ(c, b + 1);
    ExpectAssets({before, a, b, c}, {c + 1});
    ASSERT_EQ(Table()->DeleteAssetRecord(b, 1), DB_OK);
    ExpectAssets({before, a, c}, {b});
    const INT64 d = MustAdd(u"d.jpg");
    ExpectAssets({a, c, d}, {b, d + 1});
    // Numbered by the caller, past a gap.
    Table()->DisableAutoIncrement();
    const INT64 far = d + 5;
    ASSERT_EQ(Add(u"far.jpg", nullptr, 0, kOtherFile, [&](CDBAssetRec& r) { r.ASSET_ID = far; }), DB_OK);
    ExpectAssets({a, c, d, far}, {d + 1, d + 2, far - 1, far + 1});
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    ExpectAssets({before, a, c, d, far}, {b, d + 2});
}

// Pairs of a category and an asset are made once: those above every pair
// the table holds without a look-up, the others as the tag answers, whoever
// made the pairs before and whatever was removed meanwhile.
TEST_F(KeptAssetAnswers, categoryPairsAreMadeOnceWhereverThePairsBeforeThemLie)
{
    const INT64 low = AddCategory("low"), high = AddCategory("high");
    ASSERT_LT(low, high);
    const INT64 a = MustAdd(u"a.jpg"), b = MustAdd(u"b.jpg"), c = MustAdd(u"c.jpg");
    CDBJoinCategoryAssetTable* mine = manager->GetJoinCategoryAssetTable();
    CDBJoinCategoryAssetTable* other = theirs->GetJoinCategoryAssetTable();
    const INT64 ab[] = {a, b}, abc[] = {a, b, c}, bOnly[] = {b};
    ASSERT_EQ(other->AddAssetsToCategory(high, ab, 2), DB_OK);
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES),
              DB_OK);
    ASSERT_EQ(mine->AddAssetsToCategory(high, abc, 3), DB_OK); // a and b held, c above them
    EXPECT_EQ(AssetsOf(high), (std::vector<INT64>{a, b, c}));
    ASSERT_EQ(mine->AddAssetsToCategory(low, abc, 3), DB_OK); // below every pair
    EXPECT_EQ(AssetsOf(low), (std::vector<INT64>{a, b, c}));
    ASSERT_EQ(mine->AddAssetsToCategory(high, abc, 3), DB_OK); // the last made here
    EXPECT_EQ(AssetsOf(high), (std::vector<INT64>{a, b, c}));
    ASSERT_EQ(mine->RemoveAssetsFromCategory(high, bOnly, 1), DB_OK);
    EXPECT_EQ(AssetsOf(high), (std::vector<INT64>{a, c}));
    ASSERT_EQ(mine->AddAssetsToCategory(high, abc, 3), DB_OK);
    ASSERT_EQ(mine->AddAssetsToCategory(high, bOnly, 1), DB_OK);
    EXPECT_EQ(AssetsOf(high), (std::vector<INT64>{a, b, c}));
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    // Outside the bracket the other connection may add pairs at any time.
    const INT64 d = MustAdd(u"d.jpg"), dOnly[] = {d};
    ASSERT_EQ(other->AddAssetsToCategory(high, dOnly, 1), DB_OK);
    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS | CDBConnectionCore::OPTIMIZE_CATEGORIES),
              DB_OK);
    ASSERT_EQ(mine->AddAssetsToCategory(high, dOnly, 1), DB_OK);
    EXPECT_EQ(AssetsOf(high), (std::vector<INT64>{a, b, c, d}));
    ASSERT_EQ(core->EndOptimization(), DB_OK);
}

} // namespace kept_answers_test
