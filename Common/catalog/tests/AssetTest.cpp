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
