// Lookup lists: the lists of a new catalog, items with automatic and given
// keys, lookups by key and value, the multi-value rows of assets, and the
// keyword import and export.
#include "CatalogTestSupport.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/XmlDocument.h"
#include "Platform/xbase/Data4.h"

namespace lookup_list_test {

using namespace cattest;

class LookupLists : public OpenCatalogTest
{
protected:
    CDBLookupListTable* Lists() { return manager->GetLookupListTable(); }
    CDBLookupListItemTable* Items() { return manager->GetLookupListItemTable(); }
    CDBLookupValueItemTable* Values() { return manager->GetLookupValueItemTable(); }
    INT64 ListID(const CString& name)
    {
        CDBLookupListRec list;
        EXPECT_EQ(Lists()->GetListByName(name, list), DB_OK) << Utf8(name);
        return list.LUL_ID;
    }
    int AddItem(INT64 list, const std::string& key, const CString& value, int automatic, INT64* id = nullptr)
    {
        CDBLookupListItemRec item;
        item.LUL_ID = list;
        item.KEY = key;
        item.VALUE = value;
        const int status = Items()->AddRecord(automatic, item);
        if (id)
            *id = item.LLITEM_ID;
        return status;
    }
    std::vector<std::string> Keys(INT64 list)
    {
        CollectionClass<CDBLookupListItemRec> items;
        EXPECT_EQ(Items()->GetItems(list, items), DB_OK);
        std::vector<std::string> keys;
        for (auto* item : items.Items())
            keys.push_back(item->KEY);
        return keys;
    }
    std::vector<std::string> ValuesOf(INT64 list)
    {
        CollectionClass<CDBLookupListItemRec> items;
        EXPECT_EQ(Items()->GetItems(list, items), DB_OK);
        std::vector<std::string> values;
        for (auto* item : items.Items())
            values.push_back(Utf8(item->VALUE));
        return values;
    }
};

TEST_F(LookupLists, ofANewCatalogHoldTheBuiltInListsAndTheMetadataListsWithTheirKeys)
{
    // The built-in lists first, in this order: the keyword list is the third.
    CollectionClass<CDBLookupListRec> lists;
    ASSERT_EQ(Lists()->GetLists(lists), DB_OK);
    ASSERT_GE(lists.GetCount(), 3);
    EXPECT_EQ(Utf8(lists.Items()[0]->NAME), "ImageType");
    EXPECT_EQ(Utf8(lists.Items()[1]->NAME), "Rating");
    EXPECT_EQ(Utf8(lists.Items()[2]->NAME), "Keyword");
    EXPECT_EQ(lists.Items()[2]->LUL_ID, 3);
    EXPECT_EQ(Utf8(lists.Items()[2]->KEY_NAME), "KeywordKey");
    EXPECT_EQ(lists.Items()[2]->IS_KEY_AT, 1);
    EXPECT_EQ(lists.Items()[1]->IS_KEY_AT, 255);
    EXPECT_EQ(ListID(u"MediaType") > 3, true);

    struct Case
    {
        UINT name; // 0: the list "Rating"
        std::vector<std::string> keys;
    } cases[] = {
        {0, {"0", "1", "2", "3", "4", "5"}},
        {22547, {"0", "1", "2", "3", "4", "5", "6", "255"}},
        {22557, {"1", "2", "65535"}},
        {22588, {"N", "S"}},
        {22766, {"ACE", "CLJ", "DIS", "FIN", "EDU", "ENV", "HTH", "HUM", "LAB", "LIF", "POL", "REL", "SCI", "SOI",
                 "SPO", "WAR", "WEA"}},
        {22774, {"a", "p", "b"}},
    };
    for (const Case& c : cases)
    {
        const CString name = c.name ? LoadCatalogString(c.name) : CString(u"Rating");
        SCOPED_TRACE(Utf8(name));
        ASSERT_FALSE(name.IsEmpty());
        const INT64 list = ListID(name);
        EXPECT_EQ(Keys(list), c.keys);
        // Every value is a text of the language resources.
        for (const std::string& v : ValuesOf(list))
            EXPECT_FALSE(v.empty());
    }
    // The irregular value of 22557's key "2" comes from its own resource.
    INT64 two = 0;
    ASSERT_EQ(Items()->FindItemByKey(ListID(LoadCatalogString(22557)), u"2", two), DB_OK);
    CDBLookupListItemRec item;
    ASSERT_EQ(Items()->GetItemByID(two, item), DB_OK);
    EXPECT_EQ(Utf8(item.VALUE), Utf8(LoadCatalogString(24089)));
}

TEST_F(LookupLists, keyItemsAutomaticallyOrCompareTheGivenKeysWhole)
{
    const INT64 keywords = ListID(u"Keyword");
    INT64 sea = 0, again = 0;
    ASSERT_EQ(AddItem(keywords, "ignored", u"Sea", 1, &sea), DB_OK);
    ASSERT_EQ(AddItem(keywords, "", u"Sea", 1, &again), DB_OK);
    EXPECT_NE(again, sea);
    EXPECT_EQ(Keys(keywords), (std::vector<std::string>{std::to_string(sea), std::to_string(again)}));

    INT64 codes = 0;
    ASSERT_EQ(Lists()->AddFieldList(u"Codes", codes, 0), DB_OK);
    struct Case
    {
        std::string key;
        int status;
    } cases[] = {
        {"10", DB_OK},
        {"1", DB_OK}, // not a prefix of "10"
        {" 1 ", DB_EXISTS},
        {"10", DB_EXISTS},
        {"1\"0", DB_OK},
        {"Ä", DB_OK},
        {"ä", DB_OK}, // keys keep their case
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddItem(codes, c.key, Widen("v" + c.key), 0), c.status) << c.key;
    EXPECT_EQ(AddItem(99999, "x", u"x", 0), DB_REFERENCE_MISSING);
    INT64 one = 0;
    ASSERT_EQ(Items()->FindItemByKey(codes, u"1", one), DB_OK);
    CDBLookupListItemRec item;
    ASSERT_EQ(Items()->GetItemByID(one, item), DB_OK);
    EXPECT_EQ(Utf8(item.VALUE), "v1");
    EXPECT_EQ(Items()->FindItemByKey(codes, u"100", one), DB_NOT_FOUND);
    int exists = 0;
    ASSERT_EQ(Items()->KeyExists(codes, "1\"0", exists), DB_OK);
    EXPECT_EQ(exists, 1);
}

TEST_F(LookupLists, findValuesWithoutCaseBeyondAscii)
{
    const INT64 keywords = ListID(u"Keyword");
    INT64 anger = 0, quoted = 0;
    ASSERT_EQ(AddItem(keywords, "", u"Ärger", 1, &anger), DB_OK);
    ASSERT_EQ(AddItem(keywords, "", u"Say \"cheese\"", 1, &quoted), DB_OK);
    ASSERT_EQ(AddItem(keywords, "", u"Ärgernis", 1), DB_OK);
    struct Case
    {
        const char16_t* sought;
        INT64 expected; // 0: 1017
    } cases[] = {
        {u"ärger", anger}, {u"ÄRGER", anger}, {u"Ärger", anger}, {u"ärg", 0}, {u"say \"CHEESE\"", quoted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.sought));
        INT64 id = 0;
        EXPECT_EQ(Items()->FindItemByValue(keywords, c.sought, id), c.expected ? DB_OK : DB_NOT_FOUND);
        if (c.expected)
        {
            EXPECT_EQ(id, c.expected);
        }
        int found = 0;
        INT64 lower = 0;
        EXPECT_EQ(Items()->FindItemByValueLower(keywords, c.sought, found, lower), DB_OK);
        EXPECT_EQ(found, c.expected ? 1 : 0);
        EXPECT_EQ(lower, c.expected);
    }
}

// An item's value read alone is the one its whole record holds; a deleted
// or missing item is refused alike.
TEST_F(LookupLists, giveAnItemsValueAloneAsItsWholeRecordHoldsIt)
{
    const INT64 keywords = ListID(u"Keyword");
    std::vector<INT64> ids;
    const std::u16string wide(120, u'é');
    for (const char16_t* value : {u"Sea boat", u"Ärger", u"", u"  trailing  ", u"x\"y'z", wide.c_str()})
    {
        INT64 id = 0;
        ASSERT_EQ(AddItem(keywords, "", value, 1, &id), DB_OK) << Narrow(value);
        ids.push_back(id);
    }
    INT64 gone = 0;
    ASSERT_EQ(AddItem(keywords, "", u"gone", 1, &gone), DB_OK);
    ASSERT_EQ(Items()->DeleteRecord(gone), DB_OK);
    ids.push_back(gone);
    ids.push_back(gone + 1000);
    int refused = 0;
    for (INT64 id : ids)
    {
        CDBLookupListItemRec record;
        CString value = u"unchanged";
        const int whole = Items()->GetItemByID(id, record);
        EXPECT_EQ(Items()->GetItemValue(id, value), whole) << id;
        if (whole == DB_OK)
        {
            EXPECT_EQ(Utf8(value), Utf8(record.VALUE)) << id;
        }
        else
        {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 2);
}

TEST_F(LookupLists, reportWhetherAListStillHasLiveItems)
{
    INT64 list = 0, item = 0;
    ASSERT_EQ(Lists()->AddFieldList(u"Short", list, 1), DB_OK);
    EXPECT_EQ(Items()->CheckNoItems(list), DB_OK);
    ASSERT_EQ(AddItem(list, "", u"only", 1, &item), DB_OK);
    EXPECT_EQ(Items()->CheckNoItems(list), DB_IN_USE);
    ASSERT_EQ(Items()->DeleteRecord(item), DB_OK);
    EXPECT_EQ(Items()->CheckNoItems(list), DB_OK);
}

TEST_F(LookupLists, importKeywordsWithNewNamesUnlessTheNewNameIsTaken)
{
    const INT64 keywords = ListID(u"Keyword");
    for (const char16_t* v : {u"Beach", u"Sea", u"Forest", u"Lake"})
        ASSERT_EQ(AddItem(keywords, "", v, 1), DB_OK);
    auto keyword = [](const char16_t* name, const char16_t* newName) {
        auto* k = new CXMLKeyword;
        k->Name = name;
        k->NewName = newName;
        return k;
    };
    CXMLVorDatabase document;
    document.AddKeyword(keyword(u"beach", u"SEA"));  // the new name is taken: stays "Beach"
    document.AddKeyword(keyword(u"Forest", u"Wood")); // renamed
    document.AddKeyword(keyword(u"Mountain", u""));   // added with an automatic key
    document.AddKeyword(keyword(u"Hill", u"Dune"));   // added under its own name
    ASSERT_EQ(Items()->ImportKeywords(nullptr, &document, 0, keywords), DB_OK);
    EXPECT_EQ(ValuesOf(keywords), (std::vector<std::string>{"Beach", "Sea", "Wood", "Lake", "Mountain", "Hill"}));
    INT64 mountain = 0;
    ASSERT_EQ(Items()->FindItemByValue(keywords, u"Mountain", mountain), DB_OK);
    EXPECT_EQ(Keys(keywords).back(), std::to_string(mountain + 1));

    // Mode 1 adds what is missing and renames nothing.
    CXMLVorDatabase second;
    second.AddKeyword(keyword(u"Wood", u"Forest"));
    second.AddKeyword(keyword(u"River", u""));
    ASSERT_EQ(Items()->ImportKeywords(nullptr, &second, 1, keywords), DB_OK);
    EXPECT_EQ(ValuesOf(keywords),
              (std::vector<std::string>{"Beach", "Sea", "Wood", "Lake", "Mountain", "Hill", "River"}));

    CXMLVorDatabase exported;
    ASSERT_EQ(Items()->ExportKeywords(&exported, keywords), DB_OK);
    ASSERT_EQ(exported.GetKeywordCount(), 7);
    EXPECT_EQ(Utf8(exported.GetKeyword(2)->Name), "Wood");
}

// The multi-value rows of assets: one row per asset, field and item.
class LookupValues : public LookupLists
{
protected:
    void SetUp() override
    {
        LookupLists::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(manager->GetFolderTable()->FindRootFolder(AddRoot(manager, RootRecord(u"/", u"Local", u"A")), folder),
                  DB_OK);
        ASSERT_EQ(manager->GetKeywordFieldID(keywordField), DB_OK);
        // Another field to file values under.
        CollectionClass<CDBFieldSetFieldRec> fields;
        ASSERT_EQ(manager->GetFieldSetFieldTable()->GetRecordList(fields), DB_OK);
        for (auto* f : fields.Items())
            if (f->FLD_SET_ID != keywordField)
            {
                otherField = f->FLD_SET_ID;
                break;
            }
        ASSERT_GT(otherField, 0);
        const INT64 keywords = ListID(u"Keyword");
        for (int i = 0; i < 6; ++i)
        {
            INT64 id = 0;
            ASSERT_EQ(AddItem(keywords, "", Widen("k" + std::to_string(i)), 1, &id), DB_OK);
            items.push_back(id);
        }
        asset = AddAsset(u"a.jpg");
    }
    INT64 AddAsset(const CString& name)
    {
        CDBAssetRec record;
        record.FOLDER_ID = folder;
        record.FILE_TP_ID = 2;
        record.NAME = name;
        EXPECT_EQ(manager->GetAssetTable()->AddRecord(record), DB_OK);
        return record.ASSET_ID;
    }
    CDBIDVector Vector(std::initializer_list<int> positions)
    {
        CDBIDVector v;
        for (int p : positions)
            v.Add(items[std::size_t(p)]);
        return v;
    }
    std::vector<INT64> Held(INT64 field, INT64 who = 0)
    {
        CDBIDVector ids;
        EXPECT_EQ(Values()->GetItemIDsOfAssetField(who ? who : asset, field, ids), DB_OK);
        return ids.Ids();
    }
    long Rows() { return d4recCount(Values()->GetData()); }
    INT64 folder = 0, asset = 0, keywordField = 0, otherField = 0;
    std::vector<INT64> items;
};

TEST_F(LookupValues, rewriteTheRowsOfAnAssetFieldWithFewerOrMoreItems)
{
    CDBIDVector five = Vector({0, 1, 2, 3, 4});
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, five), DB_OK);
    EXPECT_EQ(Held(keywordField), five.Ids());
    EXPECT_EQ(Rows(), 5);

    // Three over five: three rows rewritten, two deleted, none added.
    CDBIDVector three = Vector({5, 3, 1});
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, three), DB_OK);
    std::vector<INT64> held = Held(keywordField);
    std::sort(held.begin(), held.end());
    std::vector<INT64> want = three.Ids();
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held, want);
    EXPECT_EQ(Rows(), 5);

    // Five over three: three rewritten, two added.
    CDBIDVector other = Vector({0, 2, 4, 1, 3});
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, other), DB_OK);
    held = Held(keywordField);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, Vector({0, 1, 2, 3, 4}).Ids());
    EXPECT_EQ(Rows(), 7);

    // Nothing given: nothing changes.
    CDBIDVector none;
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, none), DB_OK);
    EXPECT_EQ(Held(keywordField).size(), 5u);

    int has = 0;
    ASSERT_EQ(Values()->AssetHasValue(asset, keywordField, items[2], has), DB_OK);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(Values()->AssetHasValue(asset, keywordField, items[5], has), DB_OK);
    EXPECT_EQ(has, 0);
    int exists = 0;
    ASSERT_EQ(Values()->ValueExists(asset, otherField, exists), DB_OK);
    EXPECT_EQ(exists, 0);
    // A missing item or asset adds nothing.
    CDBLookupValueItemRec bad;
    bad.ASSET_ID = asset;
    bad.FLD_SET_ID = keywordField;
    bad.LLITEM_ID = 999999;
    EXPECT_EQ(Values()->AddRecord(bad), DB_REFERENCE_MISSING);
    bad.LLITEM_ID = items[0];
    bad.ASSET_ID = 999999;
    EXPECT_EQ(Values()->AddRecord(bad), DB_REFERENCE_MISSING);
}

TEST_F(LookupValues, deleteEveryValueOfAnAssetOrAllButItsKeywords)
{
    const INT64 second = AddAsset(u"b.jpg");
    CDBIDVector three = Vector({0, 1, 2});
    CDBIDVector two = Vector({3, 4});
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, three), DB_OK);
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, otherField, two), DB_OK);
    ASSERT_EQ(Values()->SetValuesOfAssetField(second, keywordField, two), DB_OK);

    ASSERT_EQ(Values()->DeleteValuesOfAssetExceptField(asset), DB_OK);
    EXPECT_EQ(Held(keywordField).size(), 3u);
    EXPECT_TRUE(Held(otherField).empty());

    ASSERT_EQ(Values()->DeleteValuesOfAsset(asset), DB_OK);
    EXPECT_TRUE(Held(keywordField).empty());
    EXPECT_EQ(Values()->DeleteValuesOfAsset(asset), DB_NOT_FOUND);
    EXPECT_EQ(Held(keywordField, second).size(), 2u);

    ASSERT_EQ(Values()->DeleteValuesOfItem(items[3]), DB_OK);
    EXPECT_EQ(Held(keywordField, second), std::vector<INT64>{items[4]});
    CDBIDVector rows;
    ASSERT_EQ(Values()->GetValueIDsOfField(keywordField, rows), DB_OK);
    EXPECT_EQ(rows.GetCount(), 1);
}

TEST_F(LookupValues, endADeletionOnARefusedLockInsteadOfLoopingOverTheRow)
{
    CDBIDVector three = Vector({0, 1, 2});
    ASSERT_EQ(Values()->SetValuesOfAssetField(asset, keywordField, three), DB_OK);
    // Another connection holds the second row.
    auto other = Connect("cat");
    ASSERT_NE(other, nullptr);
    CDBLookupValueItemTable* theirs = other->GetTableManager()->GetLookupValueItemTable();
    ASSERT_EQ(d4go(theirs->GetData(), 2), r4success);
    ASSERT_EQ(theirs->LockRecord(2), DB_OK);
    EXPECT_EQ(Values()->DeleteValuesOfAssetField(asset, keywordField), DB_LOCKED);
    EXPECT_EQ(Values()->DeleteValuesOfAsset(asset), DB_LOCKED);
    ASSERT_EQ(theirs->UnlockTable(DB_OK), DB_OK);
    ASSERT_EQ(Values()->DeleteValuesOfAssetField(asset, keywordField), DB_OK);
    EXPECT_TRUE(Held(keywordField).empty());
}

} // namespace lookup_list_test
