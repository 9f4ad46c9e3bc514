// The tag table's services over the catalog's lists and the file lists'
// layouts: group rows set up by SetInfo, the field formatter, the keyword
// list, lookup values, the default columns and tile lines, and the map of
// field-set records by client ID.
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"
#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace TagListsTest_test
{
constexpr INT64 kKeywordList = 7022;
constexpr INT64 kCityList = 7056;

// A handler bound to a catalog whose keyword (22) and city (56) fields have
// lists.
class ATagTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalog.fields = {{22, {900022, MetadataMultiStringList}}, {56, {900056, MetadataSingleLookupList}}};
        catalog.lookups = {{22, kKeywordList}, {56, kCityList}};
        catalog.lists[kKeywordList] = {Item(1, kKeywordList, "sea", u"sea"), Item(2, kKeywordList, "Sun", u"Sun")};
        catalog.lists[kCityList] = {Item(3, kCityList, "Oslo", u"Oslo")};
        handler.Load(&catalog);
    }

    std::vector<std::string> Values(INT64 list)
    {
        std::vector<std::string> out;
        for (const CMetaLookupItemRec& item : catalog.lists[list])
            out.push_back(N(item.value));
        return out;
    }

    MetadataTexts texts;
    FakeCatalog catalog;
    CMetadataHandler handler;
};

TEST_F(ATagTable, setsAGroupRowsNumberNameAndIconAsItsBuildersGiveThem)
{
    ASSERT_TRUE(texts.Loaded());
    MetadataTagGroup row;
    row.SetInfo(40, /*name=*/17052, /*icon=*/17120);
    EXPECT_EQ(row.id, 40);
    EXPECT_EQ(row.nameId, 17052u);
    EXPECT_EQ(N(row.name), N(LoadMetadataString(nullptr, 17052)));
    EXPECT_FALSE(row.name.GetLength() == 0);
    EXPECT_NE(row.icon, nullptr) << "the file group's icon";

    // Name number 0 keeps the name; icon number 0 clears the icon; only the
    // icon number's low 16 bits count.
    row.SetInfo(41, 0, 0);
    EXPECT_EQ(row.id, 41);
    EXPECT_EQ(N(row.name), N(LoadMetadataString(nullptr, 17052)));
    EXPECT_EQ(row.icon, nullptr);
    row.SetInfo(42, 0, 0x10000 | 17120);
    EXPECT_NE(row.icon, nullptr);
    // A number the texts lack keeps the name and gives no icon.
    row.SetInfo(43, 64999, 64999);
    EXPECT_EQ(N(row.name), N(LoadMetadataString(nullptr, 17052)));
    EXPECT_EQ(row.icon, nullptr);

    // The built table's groups carry their icons: file, image and catalog.
    const MetadataTagGroup* groups = nullptr;
    int count = 0;
    handler.GetGroups(&groups, &count);
    for (int g : {1, 2, 3, 4})
        EXPECT_NE(groups[g].icon, nullptr) << g;
    EXPECT_EQ(groups[5].icon, nullptr) << "media has none";
}

TEST_F(ATagTable, answersTheBasicFieldTestThroughItsOwnFormatter)
{
    const CFieldFormatter* formatter = handler.GetFieldFormatter();
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter, handler.GetFieldFormatter()) << "one object, owned by the handler";
    std::set<int> basic;
    for (int tag = 0; tag < MetadataTagCount; ++tag)
    {
        EXPECT_EQ(CMetadataHandler::IsBasicFieldTag(tag), formatter->IsBasicFieldTag(tag)) << tag;
        if (formatter->IsBasicFieldTag(tag))
            basic.insert(tag);
    }
    EXPECT_EQ(basic, (std::set<int>{4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(ATagTable, listsAddsRenamesAndDeletesKeywordsInTheCatalog)
{
    std::vector<CMetaLookupItemRec> listed;
    ASSERT_TRUE(handler.GetKeywordList(listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(N(listed[1].value), "Sun");

    INT64 id = 0;
    ASSERT_TRUE(handler.AddKeyword(u"Möwe", &id));
    EXPECT_NE(id, 0);
    EXPECT_EQ(Values(kKeywordList), (std::vector<std::string>{"sea", "Sun", "Möwe"}));
    EXPECT_TRUE(handler.RenameKeyword(id, u"Gull"));
    EXPECT_EQ(Values(kKeywordList), (std::vector<std::string>{"sea", "Sun", "Gull"}));
    EXPECT_TRUE(handler.DeleteKeyword(1));
    EXPECT_EQ(Values(kKeywordList), (std::vector<std::string>{"Sun", "Gull"}));
    EXPECT_FALSE(handler.DeleteKeyword(1)) << "gone already";

    // A failing catalog: false, but a rename answers true whatever happens.
    catalog.fail = true;
    listed.clear();
    EXPECT_FALSE(handler.GetKeywordList(listed));
    EXPECT_FALSE(handler.AddKeyword(u"x", &id));
    EXPECT_FALSE(handler.DeleteKeyword(2));
    EXPECT_TRUE(handler.RenameKeyword(2, u"y"));
    catalog.fail = false;
    EXPECT_EQ(Values(kKeywordList), (std::vector<std::string>{"Sun", "Gull"}));
}

TEST(AKeywordList, isEmptyWithoutAskingTheCatalogWhileTheFieldHasNoList)
{
    FakeCatalog catalog; // binds no list to the keywords
    CMetadataHandler handler;
    handler.Load(&catalog);
    catalog.fail = true;
    std::vector<CMetaLookupItemRec> listed = {Item(9, 1, "kept", u"kept")};
    EXPECT_TRUE(handler.GetKeywordList(listed));
    ASSERT_EQ(listed.size(), 1u) << "the outputs untouched";
    EXPECT_EQ(listed[0].itemId, 9);
}

TEST_F(ATagTable, addsAndFindsLookupValuesOfListFields)
{
    EXPECT_FALSE(handler.AddTagLookupValue(22, u"x", nullptr)) << "no record";
    // A multi list takes the new item into the field's own list too.
    CMetaLookupItemRec record;
    ASSERT_TRUE(handler.AddTagLookupValue(22, u"Fjord", &record));
    EXPECT_EQ(record.listId, kKeywordList);
    EXPECT_EQ(record.key, "Fjord");
    const CMetaLookupItemRec* kept = nullptr;
    EXPECT_TRUE(handler.GetTagField(22)->FindLookupValue(&kept, u"Fjord"));
    // A single list registers the item with the catalog; the field keeps
    // what it listed at load, so the answer is the field's no.
    CMetaLookupItemRec city;
    EXPECT_FALSE(handler.AddTagLookupValue(56, u"Bergen", &city));
    EXPECT_NE(city.itemId, 0);
    EXPECT_EQ(Values(kCityList), (std::vector<std::string>{"Oslo", "Bergen"}));

    struct Case
    {
        int tag;
        const char16_t* text;
        bool found;
        INT64 itemId;
    };
    const Case cases[] = {
        {22, u"Sun", true, 2},
        {22, u"sun", false, 0}, // with case
        {22, u"Su", false, 0},
        {56, u"Oslo", true, 3},
        {56, u"Sun", false, 0}, // another list's value
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(CWideString(c.text)));
        CMetaLookupItemRec found;
        EXPECT_EQ(handler.FindTagLookupItem(c.tag, c.text, &found), c.found);
        EXPECT_EQ(found.listId, c.tag == 22 ? kKeywordList : kCityList);
        if (c.found)
        {
            EXPECT_EQ(found.itemId, c.itemId);
            EXPECT_EQ(N(found.value), N(CWideString(c.text)));
        }
    }
    catalog.fail = true;
    CMetaLookupItemRec none;
    EXPECT_FALSE(handler.FindTagLookupItem(22, u"Sun", &none));
}

TEST_F(ATagTable, fillsTheDefaultColumnsAndTileLinesFromTheFieldsUsage)
{
    ColumnInfoTable columns(/*owning=*/true);
    handler.FillDefaultColumns(columns);
    CTilesInfoTable lines[3] = {CTilesInfoTable(true), CTilesInfoTable(true), CTilesInfoTable(true)};
    handler.FillDefaultTileLines1(lines[0]);
    handler.FillDefaultTileLines2(lines[1]);
    handler.FillDefaultTileLines3(lines[2]);

    // What each table must hold, read from the descriptors one by one.
    const CMetadataHandler::TagDescriptor* tags = nullptr;
    int count = 0;
    handler.GetTags(&tags, &count);
    ASSERT_EQ(count, MetadataTagCount);
    std::vector<int> wantColumns, wantLines[3];
    const DWORD lineBits[3] = {0x8, 0x10, 0x20};
    for (int tag = 4; tag < count; ++tag)
    {
        if (!tags[tag].field)
            continue;
        if (tags[tag].field->GetUsageFlags() & 0x1)
            wantColumns.push_back(tag);
        for (int t = 0; t < 3; ++t)
            if (tags[tag].field->GetUsageFlags() & lineBits[t])
                wantLines[t].push_back(tag);
    }
    ASSERT_FALSE(wantColumns.empty());
    ASSERT_FALSE(wantLines[2].empty()) << "the tags offered for the third tile table";
    ASSERT_EQ(columns.GetCount(), static_cast<int>(wantColumns.size()));
    for (int i = 0; i < columns.GetCount(); ++i)
    {
        int32_t tag = -1, group = -1;
        columns.GetAt(i)->GetTag(tag);
        columns.GetAt(i)->GetGroup(group);
        EXPECT_EQ(tag, wantColumns[size_t(i)]) << "ascending tag order whatever the group";
        EXPECT_EQ(group, handler.GetTagGroup(tag));
        EXPECT_EQ(columns.GetAt(i)->GetFieldOrder(), handler.GetTagField(tag)->GetOrder());
    }
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(t);
        ASSERT_EQ(lines[t].GetCount(), static_cast<int>(wantLines[t].size()));
        for (int i = 0; i < lines[t].GetCount(); ++i)
        {
            int32_t tag = -1, group = -1;
            lines[t].GetAt(i)->GetTag(tag);
            lines[t].GetAt(i)->GetGroup(group);
            EXPECT_EQ(tag, wantLines[t][size_t(i)]);
            EXPECT_EQ(group, handler.GetTagGroup(tag));
            EXPECT_EQ(lines[t].GetAt(i)->GetCount(), 1);
        }
    }
}

TEST(AFieldSetRecordMap, ownsItsRecordsAndReplacesOneMappedBefore)
{
    ClientID2DBFSFMap map;
    auto record = std::make_unique<CatalogFieldRecord>();
    record->fieldId = 900019;
    record->name = "CAPTION";
    map.Set(19, std::move(record));
    auto second = std::make_unique<CatalogFieldRecord>();
    second->fieldId = 900020;
    map.Set(20, std::move(second));
    ASSERT_NE(map.Find(19), nullptr);
    EXPECT_EQ(map.Find(19)->name, "CAPTION");
    EXPECT_EQ(map.Find(21), nullptr);
    auto again = std::make_unique<CatalogFieldRecord>();
    again->fieldId = 900119;
    map.Set(19, std::move(again));
    EXPECT_EQ(map.Find(19)->fieldId, 900119);
    EXPECT_EQ(map.GetCount(), 2);
}
} // namespace TagListsTest_test
