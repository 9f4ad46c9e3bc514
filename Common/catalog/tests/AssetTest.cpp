// The Asset table: its writers (names, stale records, updates that fail),
// the words of its texts, side values, deletion, and two processes or
// connections adding the same things at once.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/Data4.h"

#include <latch>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace asset_test {

using namespace cattest;

namespace
{
constexpr INT64 kNotesSource = 18;
} // namespace

class Assets : public PhotosCatalogTest
{
protected:
    int Read(INT64 id, CDBAssetRec& record, DWORD first = ASSET_NAME | ASSET_NOTES, DWORD second = 0)
    {
        const DWORD mask[2] = {first, second};
        return Table()->GetRecordByID(id, mask, CDBIDVector(), record, 1);
    }
    // A catalog field of a side table with the given kind.
    CDBFieldSetFieldRec SideField(int kind)
    {
        CollectionClass<CDBFieldSetFieldRec> fields;
        EXPECT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        for (auto* f : fields.Items())
            if (f->FS_TABL_ID != 0 && f->DATA_TYPE == kind)
                return *f;
        ADD_FAILURE() << "no side field of kind " << kind;
        return {};
    }
    bool Joined(INT64 asset, const CString& word, INT64 source)
    {
        INT64 wordID = 0;
        if (manager->GetFTSWordTable()->GetSearchWordID(word, wordID) != DB_OK)
            return false;
        int exists = 0;
        EXPECT_EQ(manager->GetJoinAssetFTSWordTable()->DoesJoinExist(asset, wordID, source, exists), DB_OK);
        return exists != 0;
    }
};

TEST_F(Assets, refuseOnlyTheSameExactNameInOneFolderAndMissingReferences)
{
    INT64 upper = 0, lower = 0, elsewhere = 0;
    ASSERT_EQ(Add(u"IMG_1.JPG", &upper), DB_OK);
    ASSERT_EQ(Add(u"img_1.jpg", &lower), DB_OK);
    EXPECT_NE(upper, lower);
    ASSERT_EQ(Add(u"IMG_1.JPG", &elsewhere, rootFolder), DB_OK);
    struct Case
    {
        const char16_t* name;
        INT64 inFolder, type;
        int status;
    } cases[] = {
        {u"IMG_1.JPG", 0, kOtherFile, DB_EXISTS},
        {u"img_1.jpg", 0, kOtherFile, DB_EXISTS},
        {u"x.jpg", 99999, kOtherFile, DB_REFERENCE_MISSING},
        {u"x.jpg", 0, 99999, DB_REFERENCE_MISSING},
    };
    const long rows = d4recCount(Table()->GetData());
    for (const Case& c : cases)
        EXPECT_EQ(Add(c.name, nullptr, c.inFolder, c.type), c.status) << Narrow(c.name);
    EXPECT_EQ(d4recCount(Table()->GetData()), rows);
    for (auto [name, id] : {std::pair{u"IMG_1.JPG", upper}, std::pair{u"img_1.jpg", lower}})
    {
        INT64 found = 0;
        ASSERT_EQ(Table()->FindAssetByFolderAndName(folder, name, found), DB_OK);
        EXPECT_EQ(found, id);
    }
    INT64 found = 0;
    EXPECT_EQ(Table()->FindAssetByFolderAndName(folder, u"Img_1.jpg", found), DB_NOT_FOUND);
    // The name key stays without case for the lookup by name.
    CDBIDVector byName;
    ASSERT_EQ(Table()->GetAssetIDsByName(u"img_1", byName), DB_OK);
    EXPECT_EQ(byName.GetCount(), 3);
}

TEST_F(Assets, refuseAStaleRecordAndTakeTwoEditsInARowUnderOptimization)
{
    const INT64 id = MustAdd(u"a.jpg");
    CDBAssetRec first, second;
    ASSERT_EQ(Read(id, first), DB_OK);
    ASSERT_EQ(Read(id, second), DB_OK);
    first.NOTES = u"one";
    first.writeMask[0] = ASSET_NOTES;
    ASSERT_EQ(Table()->EditRecord(first), DB_OK);
    second.NOTES = u"two";
    second.writeMask[0] = ASSET_NOTES;
    EXPECT_EQ(Table()->EditRecord(second), DB_CHANGED);

    ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
    for (const char16_t* notes : {u"three", u"four"})
    {
        first.NOTES = notes;
        first.writeMask[0] = ASSET_NOTES;
        EXPECT_EQ(Table()->EditRecord(first), DB_OK) << Narrow(notes);
    }
    ASSERT_EQ(core->EndOptimization(), DB_OK);
    CDBAssetRec now;
    ASSERT_EQ(Read(id, now), DB_OK);
    EXPECT_EQ(Utf8(now.NOTES), "four");
    EXPECT_EQ(now.TS, first.TS);
}

TEST_F(Assets, findEditedNotesByTheirNewWordsOnly)
{
    const INT64 id = MustAdd(u"a.jpg", [](CDBAssetRec& r) {
        r.NOTES = u"Red apple";
        r.writeMask[0] |= ASSET_NOTES;
    });
    EXPECT_TRUE(Joined(id, u"apple", kNotesSource));
    EXPECT_TRUE(Joined(id, u"red", kNotesSource));
    CDBAssetRec record;
    ASSERT_EQ(Read(id, record), DB_OK);
    record.NOTES = u"Green pear";
    record.writeMask[0] = ASSET_NOTES;
    ASSERT_EQ(Table()->EditRecord(record), DB_OK);
    EXPECT_TRUE(Joined(id, u"pear", kNotesSource));
    EXPECT_FALSE(Joined(id, u"apple", kNotesSource));
    CDBIDVector found;
    ASSERT_EQ(manager->GetJoinAssetFTSWordTable()->GetAssetIDsByWord(u"GREEN", found), DB_OK);
    EXPECT_EQ(found.Ids(), std::vector<INT64>{id});
}

// A word joined to an asset through its caption, its notes and a field of
// its own lists the asset once, each asset in the order of its first join.
TEST_F(Assets, listEachAssetOfAWordOnceWhateverFieldsJoinIt)
{
    std::vector<INT64> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(MustAdd(Widen("w" + std::to_string(i) + ".jpg")));
    CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
    struct Join
    {
        int asset;
        INT64 field;
    };
    // Joins in this order: the asset list follows the first join of each.
    const Join order[] = {{3, kNotesSource}, {1, 16}, {3, 15}, {5, kNotesSource}, {1, kNotesSource},
                          {3, 16},           {0, 15}, {5, 16}};
    for (const Join& j : order)
    {
        CStringList words(10);
        words.AddTail(u"Lantern");
        ASSERT_EQ(joins->AddJoinRecsByAssetID(ids[std::size_t(j.asset)], words, j.field), DB_OK);
    }
    CDBIDVector found;
    ASSERT_EQ(joins->GetAssetIDsByWord(u"lantern", found), DB_OK);
    std::vector<INT64> expected;
    for (const Join& j : order)
        if (std::find(expected.begin(), expected.end(), ids[std::size_t(j.asset)]) == expected.end())
            expected.push_back(ids[std::size_t(j.asset)]);
    EXPECT_EQ(found.Ids(), expected);
    EXPECT_EQ(found.GetCount(), 4);
    CDBIDVector none;
    ASSERT_EQ(joins->GetAssetIDsByWord(u"lanterns", none), DB_OK);
    EXPECT_EQ(none.GetCount(), 0);
}

// The joins of a new asset's lists, read from what its writer made while
// both tables are held whole, are the ones the tag gives: each (word, field)
// once, a word met again joined by the ID it had, a join made before the
// first list kept single, another asset's record or a lock not held whole
// sent to the tag.
TEST_F(Assets, joinEachWordOfANewAssetOnceWhetherTheJoinsAreReadFromItsWriterOrTheTag)
{
    using Joins = CDBJoinAssetFTSSearchWordTable::NewAssetJoins;
    CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
    CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
    struct Step
    {
        std::vector<const char16_t*> words;
        INT64 field;
    };
    const std::vector<Step> steps = {
        {{u"Sea", u"boat", u"SEA", u"sea"}, 15},
        {{u"boat", u"harbour"}, 15},
        {{u"boat", u"sea"}, 16},
        {{u"harbour", u"Boat"}, 15},
    };
    // (asset's index, word, field) of every live join, sorted.
    const auto rows = [&](const std::vector<INT64>& ids) {
        CollectionClass<CDBJoinAssetFTSSearchWordRec> all;
        EXPECT_EQ(joins->GetRecordList(all), DB_OK);
        std::vector<std::tuple<int, std::string, INT64>> out;
        for (auto* j : all.Items())
        {
            CDBFTSSearchWordRec word;
            word.FTSWORD_ID = j->FTSWORD_ID;
            EXPECT_EQ(words->GetRecord(&word), DB_OK);
            const int at = int(std::find(ids.begin(), ids.end(), j->ASSET_ID) - ids.begin());
            std::string text = Utf8(word.FTSWORD);
            text.erase(text.find_last_not_of(' ') + 1);
            out.emplace_back(at, text, j->FLD_SET_ID);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    enum Case { byTheTag, byTheWriter, otherAsset, notHeld };
    std::vector<std::tuple<int, std::string, INT64>> expected;
    for (int c : {byTheTag, byTheWriter, otherAsset, notHeld})
    {
        std::vector<INT64> ids;
        for (int i = 0; i < 2; ++i)
            ids.push_back(MustAdd(Widen("c" + std::to_string(c) + "-" + std::to_string(i) + ".jpg")));
        // The second asset has a join of the first step before its lists come.
        CStringList early(10);
        early.AddTail(u"sea");
        ASSERT_EQ(joins->AddJoinRecsByAssetID(ids[1], early, 15), DB_OK);
        if (c != notHeld)
        {
            ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
        }
        EXPECT_EQ(joins->HeldWhole() && words->HeldWhole(), c != notHeld) << c;
        for (int a = 0; a < 2; ++a)
        {
            Joins known(c == otherAsset ? ids[a] + 1000 : ids[a]);
            for (const Step& step : steps)
            {
                CStringList each(10);
                for (const char16_t* w : step.words)
                    each.AddTail(w);
                ASSERT_EQ(joins->AddJoinRecsByAssetID(ids[std::size_t(a)], each, step.field,
                                                      c == byTheTag ? nullptr : &known),
                          DB_OK);
            }
            // Read from the writer only for a new asset of its own, held whole.
            const bool read = c != byTheTag && c != otherAsset && c != notHeld && a == 0;
            EXPECT_EQ(known.state == Joins::fresh, read) << c << " " << a;
        }
        if (c != notHeld)
        {
            ASSERT_EQ(core->EndOptimization(), DB_OK);
        }
        const auto made = rows(ids);
        ASSERT_EQ(made.size(), 10u) << c; // sea, boat, harbour under 15 and boat, sea under 16, each asset
        if (c == byTheTag)
            expected = made;
        else
            EXPECT_EQ(made, expected) << c;
        ASSERT_EQ(joins->RemoveJoinRecsByAssetID(ids[0], CDBIDVector()), DB_OK);
        ASSERT_EQ(joins->RemoveJoinRecsByAssetID(ids[1], CDBIDVector()), DB_OK);
    }
}

// Assets with keywords and captions sharing words get the same value rows
// and word joins inside a bracket (the new row's joins read from its writer,
// its value rows' asset known) as outside; a value row's asset given as just
// written is still looked for when its table is not held whole.
TEST_F(Assets, getTheSameValueRowsAndJoinsInsideABracketAsOutside)
{
    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    std::vector<INT64> items;
    for (const char16_t* v : {u"Sea boat", u"harbour sea", u"Boat"})
    {
        CDBLookupListItemRec item;
        item.LUL_ID = 3;
        item.VALUE = v;
        ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, item), DB_OK);
        items.push_back(item.LLITEM_ID);
    }
    const auto add = [&](const std::string& name, const char16_t* caption, std::vector<INT64> chosen) {
        return MustAdd(Widen(name), [&](CDBAssetRec& r) {
            r.CAPTION = caption;
            r.writeMask[0] |= ASSET_CAPTION;
            r.fieldValues = std::make_unique<CDBFieldValueRecMap>();
            auto* value = new CDBFieldValueMultiStringList(keywordField);
            CDBIDVector ids;
            for (INT64 id : chosen)
                ids.Add(id);
            value->SetIDs(ids);
            r.fieldValues->Add(keywordField, value);
        });
    };
    // (word, field) of each join of the asset and its items, sorted.
    const auto of = [&](INT64 asset) {
        CollectionClass<CDBJoinAssetFTSSearchWordRec> all;
        EXPECT_EQ(manager->GetJoinAssetFTSWordTable()->GetRecordList(all), DB_OK);
        std::vector<std::pair<std::string, INT64>> out;
        for (auto* j : all.Items())
            if (j->ASSET_ID == asset)
            {
                CDBFTSSearchWordRec word;
                word.FTSWORD_ID = j->FTSWORD_ID;
                EXPECT_EQ(manager->GetFTSWordTable()->GetRecord(&word), DB_OK);
                std::string text = Utf8(word.FTSWORD);
                text.erase(text.find_last_not_of(' ') + 1);
                out.emplace_back(text, j->FLD_SET_ID);
            }
        std::sort(out.begin(), out.end());
        CDBIDVector chosen;
        EXPECT_EQ(manager->GetLookupValueItemTable()->GetItemIDsOfAssetField(asset, keywordField, chosen), DB_OK);
        std::vector<INT64> values = chosen.Ids();
        std::sort(values.begin(), values.end());
        return std::make_pair(out, values);
    };
    struct Case
    {
        const char16_t* caption;
        std::vector<int> items;
    } cases[] = {{u"Boat at sea, sea", {0, 1, 2}}, {u"harbour", {2}}, {u"", {0}}, {u"Sea", {}}};
    int n = 0;
    for (const Case& c : cases)
    {
        std::vector<INT64> chosen;
        for (int i : c.items)
            chosen.push_back(items[std::size_t(i)]);
        const INT64 outside = add("out" + std::to_string(n), c.caption, chosen);
        ASSERT_EQ(core->StartOptimization(CDBConnectionCore::OPTIMIZE_ASSETS), DB_OK);
        const INT64 inside = add("in" + std::to_string(n), c.caption, chosen);
        ASSERT_EQ(core->EndOptimization(), DB_OK);
        const auto a = of(outside), b = of(inside);
        EXPECT_FALSE(a.first.empty() && a.second.empty() && c.items.size()) << n;
        EXPECT_EQ(b, a) << n;
        ++n;
    }
    // A missing asset said to be just written, its table not held whole.
    ASSERT_FALSE(Table()->HeldWhole());
    CDBLookupValueItemRec row;
    row.ASSET_ID = 987654;
    row.FLD_SET_ID = keywordField;
    row.LLITEM_ID = items[0];
    EXPECT_EQ(manager->GetLookupValueItemTable()->AddRecord(row, true), DB_REFERENCE_MISSING);
    EXPECT_EQ(manager->GetLookupValueItemTable()->AddRecord(row), DB_REFERENCE_MISSING);
}

TEST_F(Assets, keepSideRowsAndListValuesWhenAnUpdateIsRefused)
{
    const CDBFieldSetFieldRec text = SideField(FV_STRING);
    INT64 keywordField = 0;
    ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
    CDBLookupListItemRec sea;
    sea.LUL_ID = 3;
    sea.VALUE = u"Sea";
    ASSERT_EQ(manager->GetLookupListItemTable()->AddRecord(1, sea), DB_OK);
    const INT64 id = MustAdd(u"a.jpg", [&](CDBAssetRec& r) {
        r.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* value = new CDBFieldValueString(text.FLD_SET_ID);
        value->SetValue(u"Canon");
        r.fieldValues->Add(text.FLD_SET_ID, value);
        auto* keywords = new CDBFieldValueMultiLookupList(keywordField);
        CDBIDVector ids;
        ids.Add(sea.LLITEM_ID);
        keywords->SetIDs(ids);
        r.fieldValues->Add(keywordField, keywords);
    });
    ASSERT_TRUE(Table()->HasSubTableRecord(id, text.FS_TABL_ID));

    CDBAssetRec update;
    update.ASSET_ID = id;
    update.FILE_TP_ID = 99999;
    update.writeMask[0] = ASSET_FILE_TP_ID;
    EXPECT_EQ(Table()->UpdateRecord(update, 1), DB_REFERENCE_MISSING);
    EXPECT_TRUE(Table()->HasSubTableRecord(id, text.FS_TABL_ID));
    CDBIDVector held;
    ASSERT_EQ(manager->GetLookupValueItemTable()->GetItemIDsOfAssetField(id, keywordField, held), DB_OK);
    EXPECT_EQ(held.Ids(), std::vector<INT64>{sea.LLITEM_ID});
    // An unregistered side table holds nothing.
    EXPECT_EQ(Table()->HasSubTableRecord(id, 99999), 0);

    // The value reads back from its side row.
    CDBAssetRec record;
    CDBIDVector wanted;
    wanted.Add(text.FLD_SET_ID);
    const DWORD mask[2] = {ASSET_NAME, 0};
    ASSERT_EQ(Table()->GetRecordByID(id, mask, wanted, record, 1), DB_OK);
    auto* value = dynamic_cast<CDBFieldValueString*>(record.fieldValues->Find(text.FLD_SET_ID));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Narrow(value->GetValue().c_str()), "Canon");
}

TEST_F(Assets, areDeletedWithWhateverSideRowsTheyHaveButNotThroughARefusedLock)
{
    const CDBFieldSetFieldRec text = SideField(FV_STRING);
    auto withSide = [&](CDBAssetRec& r) {
        r.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        auto* value = new CDBFieldValueString(text.FLD_SET_ID);
        value->SetValue(u"Canon");
        r.fieldValues->Add(text.FLD_SET_ID, value);
    };
    const INT64 plain = MustAdd(u"plain.jpg");
    const INT64 rich = MustAdd(u"rich.jpg", withSide);
    EXPECT_EQ(Table()->DeleteAssetRecord(plain, 1), DB_OK);
    EXPECT_EQ(Table()->AssetExists(plain), DB_NOT_FOUND);

    // Another connection holds the Asset row: nothing of it goes.
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBAssetTable* theirs = other->GetTableManager()->GetAssetTable();
    ASSERT_EQ(theirs->SeekLiveID(rich), DB_OK);
    ASSERT_EQ(theirs->LockRecord(d4recNo(theirs->GetData())), DB_OK);
    EXPECT_EQ(Table()->DeleteAssetRecord(rich, 1), DB_LOCKED);
    EXPECT_EQ(Table()->AssetExists(rich), DB_OK);
    EXPECT_TRUE(Table()->HasSubTableRecord(rich, text.FS_TABL_ID));
    ASSERT_EQ(theirs->UnlockTable(DB_OK), DB_OK);
    EXPECT_EQ(Table()->DeleteAssetRecord(rich, 1), DB_OK);
    EXPECT_FALSE(Table()->HasSubTableRecord(rich, text.FS_TABL_ID));
}

TEST_F(Assets, ofAFolderAreRemovedKeepingItsSubFolderEntriesWhenAsked)
{
    int created = 0;
    INT64 sub = 0;
    ASSERT_EQ(manager->GetFolderTable()->GetFolderByPath(root, u"Photos/Trip", 1, 0, created, sub, Table()), DB_OK);
    const INT64 a = MustAdd(u"a.jpg");
    const INT64 b = MustAdd(u"b.jpg");
    CollectionClass<CDBAssetRec> before;
    ASSERT_EQ(Table()->GetAssetsByFolder(folder, 1, before), DB_OK);
    ASSERT_EQ(before.GetCount(), 3);
    CollectionClass<CDBAssetRec> files;
    ASSERT_EQ(Table()->GetAssetsByFolder(folder, 0, files), DB_OK);
    EXPECT_EQ(files.GetCount(), 2);

    ASSERT_EQ(Table()->RemoveFolderContents(folder, 1, 1), DB_OK);
    CollectionClass<CDBAssetRec> after;
    ASSERT_EQ(Table()->GetAssetsByFolder(folder, 1, after), DB_OK);
    ASSERT_EQ(after.GetCount(), 1);
    EXPECT_EQ(after.Items()[0]->FILE_TP_ID, 1);
    EXPECT_EQ(Utf8(after.Items()[0]->NAME), "Trip");
    for (INT64 id : {a, b})
        EXPECT_EQ(Table()->AssetExists(id), DB_NOT_FOUND);
    long count = -1;
    ASSERT_EQ(Table()->CountAssetsInFolder(folder, count), DB_OK);
    EXPECT_EQ(count, 1);
}

// Records are made and freed by the hundred; each new one starts blank in
// a block no live record holds, whichever thread freed the one before.
TEST(AnAssetRecord, startsBlankInABlockOfItsOwnWhicheverThreadFreedTheOneBefore)
{
    constexpr int kRecords = 1500; // more than a thread keeps
    const auto fill = [](std::vector<std::unique_ptr<CDBAssetRec>>& records) {
        for (int i = 0; i < kRecords; ++i)
        {
            auto record = std::make_unique<CDBAssetRec>();
            record->NAME = u"a name too long to be kept in its string " + Digits16(i);
            record->SORT_ORDER = i;
            record->TAGGED = 1;
            record->loadedMask[0] = ASSET_NAME;
            record->fieldValues = std::make_unique<CDBFieldValueRecMap>();
            records.push_back(std::move(record));
        }
    };
    const auto expectBlankAndApart = [](const std::vector<std::unique_ptr<CDBAssetRec>>& records, std::size_t live) {
        std::set<const CDBAssetRec*> blocks;
        for (const auto& record : records)
        {
            blocks.insert(record.get());
            EXPECT_TRUE(record->NAME.IsEmpty());
            EXPECT_EQ(record->SORT_ORDER, -1);
            EXPECT_EQ(record->TAGGED, 255);
            EXPECT_EQ(record->loadedMask[0], 0u);
            EXPECT_EQ(record->fieldValues, nullptr);
        }
        EXPECT_EQ(blocks.size(), live);
    };
    std::vector<std::unique_ptr<CDBAssetRec>> made;
    fill(made);
    made.clear();
    std::vector<std::unique_ptr<CDBAssetRec>> again, held;
    for (int i = 0; i < kRecords; ++i)
        again.push_back(std::make_unique<CDBAssetRec>());
    expectBlankAndApart(again, std::size_t(kRecords));
    // Freed on a thread that ends, made on another while these live.
    fill(held);
    std::thread([&] { held.clear(); }).join();
    std::thread([&] {
        std::vector<std::unique_ptr<CDBAssetRec>> there;
        for (int i = 0; i < kRecords; ++i)
            there.push_back(std::make_unique<CDBAssetRec>());
        std::set<const CDBAssetRec*> blocks;
        for (const auto& record : there)
            blocks.insert(record.get());
        for (const auto& record : again)
            EXPECT_EQ(blocks.count(record.get()), 0u);
        expectBlankAndApart(there, std::size_t(kRecords));
    }).join();
    // A derived record goes through its base.
    std::unique_ptr<CDBAssetRec> basic = std::make_unique<CDBAssetBasicRec>();
    static_cast<CDBAssetBasicRec*>(basic.get())->text = u"a text of the basic row, longer than a short string";
    basic.reset();
    auto plain = std::make_unique<CDBAssetRec>();
    EXPECT_TRUE(plain->NAME.IsEmpty());
}

TEST(FullTextWords, splitAtBlanksPlusAndBarAndTrimPunctuation)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::string> words;
    } cases[] = {
        {u"Sunset+Beach|(2009) ---", {"Sunset", "Beach", "2009", ""}},
        {u"  a  b ", {"a", "b"}},
        {u"", {}},
        {u"++||", {}},
        {u"Ägypten, 2009!", {"Ägypten", "2009"}},
        {u"--x--  (a-b) 'c'|\"d\"", {"x", "a-b", "c", "d"}},
        {u"~`!@#^&*(){}[] end", {"", "end"}},
        {u"ü.", {"ü"}},
    };
    for (const Case& c : cases)
    {
        CStringList words(10);
        CreateFTSWordList(c.text, words);
        std::vector<std::string> got;
        for (POSITION at = words.GetHeadPosition(); at;)
            got.push_back(Utf8(words.GetNext(at)));
        EXPECT_EQ(got, c.words) << Narrow(c.text);
    }
}

// A word's key is its lower case in UTF-8, cut to 40 bytes at a character
// boundary and filled with blanks, for ASCII words as for the others.
TEST(AWordKey, isTheLowerCaseCutAtACharacterBoundaryAndFilled)
{
    const std::u16string long45(45, u'Q');
    const std::u16string mixed = std::u16string(39, u'a') + u"É";
    const struct
    {
        std::u16string word;
        std::string key;
    } cases[] = {
        {u"Beach", "beach"},
        {u"SUNSET-2009_X", "sunset-2009_x"},
        {u"", ""},
        {u"@[`{Z", "@[`{z"},
        {long45, std::string(40, 'q')},
        {std::u16string(40, u'A'), std::string(40, 'a')},
        {u"Ärger", "\xc3\xa4rger"},
        {mixed, std::string(39, 'a')}, // the two bytes of é do not fit
        {u"İstanbul", win32::Utf8Lower("İstanbul")},
    };
    for (const auto& c : cases)
    {
        std::string expected = c.key;
        expected.resize(40, ' ');
        EXPECT_EQ(CDBFTSSearchWordTable::WordKey(CString(c.word.c_str())), expected) << Narrow(c.word.c_str());
    }
}

TEST_F(Assets, keepEachWordOnceLowerCasedAndCutAtACharacterBoundary)
{
    const INT64 id = MustAdd(u"a.jpg");
    CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
    CDBFTSSearchWordTable* words = manager->GetFTSWordTable();
    const std::u16string long30(30, u'Ä'); // 60 bytes of UTF-8
    CStringList list(10);
    for (const char16_t* w : {u"Beach", u"BEACH", u"", long30.c_str()})
        list.AddTail(w);
    ASSERT_EQ(joins->AddJoinRecsByAssetID(id, list, 15), DB_OK);
    CollectionClass<CDBFTSSearchWordRec> all;
    ASSERT_EQ(words->GetRecordList(all), DB_OK);
    std::vector<std::string> stored;
    for (auto* w : all.Items())
        stored.push_back(Utf8(w->FTSWORD));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"", "beach", Narrow(std::u16string(20, u'ä').c_str())}));
    CDBIDVector assets;
    ASSERT_EQ(joins->GetAssetIDsByWord(std::u16string(25, u'ä').c_str(), assets), DB_OK);
    EXPECT_EQ(assets.Ids(), std::vector<INT64>{id});
    // A word a join uses stays.
    INT64 beach = 0;
    ASSERT_EQ(words->GetSearchWordID(u"beach", beach), DB_OK);
    EXPECT_EQ(words->DeleteRecord(beach), DB_IN_USE);
    ASSERT_EQ(joins->RemoveJoinRecsByAssetID(id, CDBIDVector()), DB_OK);
    EXPECT_EQ(words->DeleteRecord(beach), DB_OK);
}

// Two processes add the same thousand names to one folder at once.
TEST_F(Assets, addedByTwoProcessesAtOnceAreStoredOnce)
{
    constexpr int kNames = 1000;
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    const std::string catalog = Folder("cat");
    const INT64 target = folder;
    auto addAll = [&](CDBAssetTable* table, int& added) {
        added = 0;
        for (int i = 0; i < kNames; ++i)
        {
            CDBAssetRec record;
            record.FOLDER_ID = target;
            record.FILE_TP_ID = kOtherFile;
            record.NAME = Widen("IMG_" + std::to_string(i) + ".JPG");
            const int status = table->AddRecord(record);
            if (status == DB_OK)
                ++added;
            else if (status != DB_EXISTS)
                return status;
        }
        return int(DB_OK);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int added = 0, status = 0;
        {
            CDBConnectionCore theirs;
            if (theirs.Connect(Widen(catalog).GetString(), 0) != DB_OK)
                ::_exit(100);
            char c = 0;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(101);
            status = addAll(theirs.GetTableManager()->GetAssetTable(), added);
        }
        const int report[2] = {status, added};
        if (::write(done[1], report, sizeof report) != sizeof report)
            ::_exit(102);
        ::_exit(0);
    }
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int mine = 0;
    EXPECT_EQ(addAll(Table(), mine), DB_OK);
    int report[2] = {-1, -1};
    ASSERT_EQ(::read(done[0], report, sizeof report), ssize_t(sizeof report));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report[0], DB_OK);
    EXPECT_EQ(mine + report[1], kNames);
    CollectionClass<CDBAssetRec> rows;
    ASSERT_EQ(Table()->GetAssetsByFolder(folder, 0, rows), DB_OK);
    EXPECT_EQ(rows.GetCount(), kNames);
    std::set<std::string> names;
    for (auto* r : rows.Items())
        names.insert(Utf8(r->NAME));
    EXPECT_EQ(names.size(), std::size_t(kNames));
}

// Two connections write side values and words for the same assets at once.
TEST_F(Assets, sharedByTwoConnectionsGetOneSideRowAndOneRowPerWord)
{
    const CDBFieldSetFieldRec text = SideField(FV_STRING);
    std::vector<INT64> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(MustAdd(Widen("a" + std::to_string(i) + ".jpg")));
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    std::latch start(2);
    auto write = [&](CDBTableManager* m, const char16_t* value, int& failures) {
        start.arrive_and_wait();
        for (INT64 id : ids)
        {
            CDBSubTableBase* side = m->GetAssetTable()->GetSideTable(text.FS_TABL_ID);
            CDBFieldValueString v(text.FLD_SET_ID);
            v.SetValue(value);
            CDBIDVector lists;
            if (side->WriteFieldValue(id, v, lists, text) != DB_OK)
                ++failures;
            CStringList words(10);
            CreateFTSWordList(Widen("word" + std::to_string(id) + " shared"), words);
            if (m->GetJoinAssetFTSWordTable()->AddJoinRecsByAssetID(id, words, 15) != DB_OK)
                ++failures;
        }
    };
    int mineFailed = 0, theirsFailed = 0;
    std::thread a([&] { write(manager, u"mine", mineFailed); });
    std::thread b([&] { write(other->GetTableManager(), u"theirs", theirsFailed); });
    a.join();
    b.join();
    EXPECT_EQ(mineFailed, 0);
    EXPECT_EQ(theirsFailed, 0);
    // One side row per asset.
    CDBSubTableBase* side = Table()->GetSideTable(text.FS_TABL_ID);
    std::map<INT64, int> perAsset;
    DATA4* data = side->GetData();
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        if (!d4deleted(data))
            ++perAsset[side->GetInt64("ASSET_ID")];
    EXPECT_EQ(perAsset.size(), ids.size());
    for (const auto& [asset, count] : perAsset)
        EXPECT_EQ(count, 1) << asset;
    // One row per word, one join per asset and word.
    CollectionClass<CDBFTSSearchWordRec> all;
    ASSERT_EQ(manager->GetFTSWordTable()->GetRecordList(all), DB_OK);
    std::map<std::string, int> perWord;
    for (auto* w : all.Items())
        ++perWord[Utf8(w->FTSWORD)];
    EXPECT_EQ(perWord.size(), ids.size() + 1);
    for (const auto& [word, count] : perWord)
        EXPECT_EQ(count, 1) << word;
    CDBIDVector shared;
    ASSERT_EQ(manager->GetJoinAssetFTSWordTable()->GetAssetIDsByWord(u"shared", shared), DB_OK);
    EXPECT_EQ(shared.GetCount(), int(ids.size()));
}

} // namespace asset_test
