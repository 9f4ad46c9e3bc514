// The metadata handler: its table of fields and groups, source look-ups, the
// binding to the catalog, names and the supported-kinds table.
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/StandardFieldCatalog.h"
#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace metadata_handler_test {

namespace
{
// Google Test builds a new fixture object for each test, so the texts are set up before a test
// body starts and released after the handler it declares locally is gone. Tests written with plain
// TEST do without the fixture, either because names play no part in them or because they check
// what happens without texts.
class AMetadataHandler : public ::testing::Test
{
protected:
    MetadataTexts texts;
};

// Returns a copy of the group's tag list, in table order. The group indexes the array unchecked,
// so callers must pass a number from 0 up to MetadataGroupCount - 1.
std::vector<int> Tags(const CMetadataHandler& h, int group)
{
    const CMetadataHandler::TagGroup* groups = nullptr;
    int count = 0;
    h.GetGroups(&groups, &count);
    return groups[group].tags;
}
} // namespace

// Checks the table from both sides: first from each group to its tags, gathering them in one set,
// then from each tag number back to that set. A tag listed twice fails in the first loop, one left
// out of its group in the second.
TEST_F(AMetadataHandler, givesEveryTagAFieldAndLeavesTagsZeroToThreeOutOfEveryGroup)
{
    CMetadataHandler h;
    h.Load(nullptr);
    EXPECT_TRUE(h.IsNamesLoaded());
    std::set<int> grouped;
    for (int group = 0; group < MetadataGroupCount; ++group)
        for (int tag : Tags(h, group))
        {
            // The second part of insert's result is false when the tag is already in the set,
            // which here means an earlier group, or the same one, listed it.
            EXPECT_TRUE(grouped.insert(tag).second) << "tag " << tag << " in two groups";
            EXPECT_EQ(h.GetTagGroup(tag), group);
        }
    for (int tag = 0; tag < MetadataTagCount; ++tag)
    {
        // An ASSERT, because the next line goes through the pointer.
        ASSERT_NE(h.GetTagField(tag), nullptr) << tag;
        EXPECT_EQ(h.GetTagField(tag)->GetTag(), tag);
        // A set's count is 0 or 1, so tag 3 must give 0 and tag 4 must give 1.
        EXPECT_EQ(grouped.count(tag), tag < 4 ? 0u : 1u) << tag;
    }
    // The four ungrouped tags are missing from the display list too, so its first entry is tag 4
    // and its length is four short of the tag count.
    h.BuildDisplayNameList();
    EXPECT_EQ(h.GetDisplayNameList().GetCount(), MetadataTagCount - 4);
    EXPECT_EQ(h.GetDisplayNameList().GetAt(0)->tag, 4);
}

// Tags and groups outside the table (a list sorted by no field asks for
// tag -1) answer as empty rows instead of reading past the table.
TEST_F(AMetadataHandler, answersTagsAndGroupsOutsideItsTableAsEmptyRows)
{
    CMetadataHandler h;
    h.Load(nullptr);
    // -1 and MetadataTagCount are the nearest invalid numbers at either end; the other two lie
    // further out.
    for (const int tag : {-1, -2, MetadataTagCount, MetadataTagCount + 100})
    {
        // Adds the tag to the message of any failure below, since the checks themselves do not
        // print it.
        SCOPED_TRACE(tag);
        EXPECT_EQ(h.GetTagField(tag), nullptr);
        EXPECT_EQ(h.GetTagGroup(tag), -1);
        EXPECT_EQ(h.GetTagDescriptor(tag).field, nullptr);
        EXPECT_EQ(h.GetTagDataType(tag), MetadataString);
        EXPECT_EQ(h.GetTagAlignment(tag), 0);
        // Starting from 99 shows that the call writes 0 itself, even though it returns false.
        INT64 id = 99;
        EXPECT_FALSE(h.GetTagCustomFieldId(tag, &id));
        EXPECT_EQ(id, 0);
        id = 99;
        // Unlike the custom field look-up above, this one returns true for an unknown tag. Callers
        // have to test the id for 0 and cannot go by the result alone.
        EXPECT_TRUE(h.GetTagLookupListId(tag, &id));
        EXPECT_EQ(id, 0);
        // The old text must be cleared, not left in place, so a caller that reuses one string does
        // not show the previous tag's name.
        CWideString name(u"old");
        h.GetTagDisplayName(tag, name);
        EXPECT_EQ(name.GetLength(), 0);
        CMetaLookupItemRec record;
        EXPECT_FALSE(h.AddTagLookupValue(tag, u"a", &record));
    }
    for (const int group : {-1, MetadataGroupCount})
    {
        INT64 id = 99;
        EXPECT_FALSE(h.GetGroupId(group, &id));
        EXPECT_EQ(id, 0);
        CWideString name(u"old");
        h.GetGroupName(group, name);
        EXPECT_EQ(name.GetLength(), 0);
    }
}

// Orders 0 to 6 are fixed places given to a few fields. From 7 on, fields and groups draw on one
// running sequence: group 1 holds 7 and tag 5 holds 8.
TEST_F(AMetadataHandler, numbersFieldsAndGroupsFromOneSequence)
{
    CMetadataHandler h;
    h.Load(nullptr);
    struct Case
    {
        int tag, order;
    } cases[] = {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {9, 1},
                 {43, 2}, {10, 3}, {46, 4}, {19, 5}, {21, 6}, {5, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(h.GetTagField(c.tag)->GetOrder(), c.order) << c.tag;
    const CMetadataHandler::TagGroup* groups = nullptr;
    int count = 0;
    h.GetGroups(&groups, &count);
    EXPECT_EQ(groups[1].id, 7);
    // Every running number is used once.
    std::set<int> used;
    for (int tag = 0; tag < MetadataTagCount; ++tag)
    {
        const int order = h.GetTagField(tag)->GetOrder();
        // Orders below 7 are skipped because they may repeat: tags 0 to 4 all have 0. From 7 up,
        // each number must be new to the set.
        if (order >= 7)
        {
            EXPECT_TRUE(used.insert(order).second) << tag;
        }
    }
    // The group ids go into the set that already holds the field orders, so a group sharing a
    // number with a field fails as well. Group 0, the root, is left out.
    for (int g = 1; g < count; ++g)
        EXPECT_TRUE(used.insert(groups[g].id).second) << "group " << g;
}

// Pins the table's layout by literal numbers. Vector comparison covers order as well as content,
// so moving a tag within its group, as in group 3 where 44 comes before 41, breaks this test.
TEST_F(AMetadataHandler, arrangesTheGroupsAsTheirTableSays)
{
    CMetadataHandler h;
    h.Load(nullptr);
    const CMetadataHandler::TagGroup* groups = nullptr;
    int count = 0;
    h.GetGroups(&groups, &count);
    ASSERT_EQ(count, 22);
    EXPECT_EQ(groups[0].children, (std::vector<int>{1, 2, 3, 4, 5, 21}));
    EXPECT_EQ(groups[0].parent, -1);
    EXPECT_EQ(groups[4].children.size(), 15u);
    EXPECT_EQ(Tags(h, 3), (std::vector<int>{44, 41, 39, 42, 40, 43, 45, 46, 47, 48}));
    EXPECT_EQ(Tags(h, 6), (std::vector<int>{49, 50, 51, 52}));
    EXPECT_EQ(Tags(h, 12), (std::vector<int>{75, 90, 95, 109, 126, 350, 351}));
    EXPECT_EQ(Tags(h, 9).size(), 30u);
    EXPECT_EQ(Tags(h, 5).front(), 157);
    EXPECT_EQ(Tags(h, 21).size(), 26u);
    // Groups 10 and 11 hold no tags but still have a name and hang below group 4. Code that walks
    // the groups must cope with an empty tag list.
    for (int g : {10, 11})
    {
        EXPECT_TRUE(groups[g].tags.empty()) << g;
        EXPECT_EQ(groups[g].parent, 4);
        EXPECT_FALSE(groups[g].name.GetLength() == 0) << "group " << g << " has a name";
    }
    EXPECT_EQ(N(groups[21].name), "IPTC");
    EXPECT_TRUE(CMetadataHandler::IsExifGroup(13));
    EXPECT_FALSE(CMetadataHandler::IsExifGroup(5));
    // Usage, editors and flags of a few fields.
    EXPECT_EQ(h.GetTagField(56)->GetUsageFlags(), 0x02u) << "Orientation has enumerated values";
    // 0x06 is 0x02 | 0x04, while tag 56 has 0x02 only. The 0x04 bit is the one the search tree
    // filters by, so 54 appears there and 56 does not.
    EXPECT_EQ(h.GetTagField(54)->GetUsageFlags(), 0x06u);
    // Each mask is a single bit in a 64-bit value. The ull suffix matters in the rows below, where
    // bits 32 and 63 would not fit a 32-bit int.
    EXPECT_EQ(h.GetTagField(76)->GetColumnMask(), 1ull << 14);
    EXPECT_EQ(h.GetTagField(24)->GetColumnMask(), 1ull << 32);
    EXPECT_EQ(h.GetTagField(38)->GetColumnMask(), 1ull << 63);
    EXPECT_TRUE(h.GetTagField(76)->IsShownWhenEmpty());
    EXPECT_FALSE(h.GetTagField(76)->IsReadOnly());
    EXPECT_TRUE(h.GetTagField(75)->IsReadOnly());
    EXPECT_EQ(h.GetTagField(54)->GetSourceCode(), 0x010Fu);
    // Two numbers share one code: 90 in the upper sixteen bits and 2 in the lower, giving
    // 0x005A0002. Tag 19 has the plain code 2, so the upper half must not be dropped when codes
    // are compared.
    EXPECT_EQ(h.GetTagField(366)->GetSourceCode(), (90u << 16) | 2u);
    EXPECT_EQ(h.GetTagField(19)->GetSourceCode(), 2u);
    // No catalog was given to Load, so the data types stay at String.
    EXPECT_EQ(h.GetTagDataType(6), MetadataString);
    EXPECT_EQ(h.GetTagDataType(350), MetadataString);
}

// A code means something only together with its source kind: 0xF000 is tag 157 for SourceMedia but
// unknown to SourceIptc, and (25 << 16) | 2 is tag 358 for SourceMedia but unknown to SourceOwn.
// Kind 4 stands for a number that has no rows.
TEST_F(AMetadataHandler, findsSourceRowsWithTheirFallBacks)
{
    CMetadataHandler h;
    h.Load(nullptr);
    struct Case
    {
        int kind;
        DWORD code;
        int tag;
    } cases[] = {
        {SourceExif, 0x829A, 69},
        {SourceExif, 0xB002, 128},
        {SourceExif, 0x9214, 112},
        {SourceExif, 0x0002, -1},
        {SourceExif, 4, -1},
        {SourceMedia, 0xF000, 157},
        {SourceMedia, 0xF111, 180},
        {SourceMedia, (25u << 16) | 2, 358},
        {SourceMedia, 4, 17},
        {SourceIptc, (90u << 16) | 2, 366},
        {SourceIptc, 9, 23},
        {SourceIptc, 0, -1},
        {SourceIptc, 0xF000, -1},
        {SourceOwn, 11, 30},
        {SourceOwn, 1, 25},
        {SourceOwn, (25u << 16) | 2, -1},
        {4, 1, -1},
    };
    for (const Case& c : cases)
    {
        // The 99 shows that a miss writes -1 and does not leave the caller's value alone.
        int tag = 99;
        // The result must be true exactly when a tag was expected, so the return value and the
        // written tag cannot disagree.
        EXPECT_EQ(h.TagFromSourceCode(c.kind, c.code, &tag), c.tag >= 0) << c.kind << " " << c.code;
        EXPECT_EQ(tag, c.tag) << c.kind << " " << c.code;
    }
}

// Needs neither texts nor a loaded handler, since GetSourceTags is static. The order of the
// sources is part of what is checked: tag 46 gives 41, 44, 39, 42.
TEST(AMetadataHandlerComposite, namesTheTagsACompositeFieldIsMadeOf)
{
    struct Case
    {
        int tag;
        std::vector<int> sources;
        bool composite;
    } cases[] = {
        {9, {8}, true},
        {46, {41, 44, 39, 42}, true},
        {45, {41, 44, 39}, true},
        {47, {41, 44}, true},
        {48, {41, 44}, true},
        {350, {195, 208, 224, 247, 262, 318}, true},
        {351, {196, 237, 291}, true},
        {4, {}, false},
        {44, {}, false},
    };
    for (const Case& c : cases)
    {
        // The list starts with a marker. For tag 9 it must end as {-1, 8}, and for tag 4, which is
        // not composite, it must stay {-1}.
        std::vector<int> out{-1};
        EXPECT_EQ(CMetadataHandler::GetSourceTags(c.tag, out), c.composite) << c.tag;
        std::vector<int> expected{-1};
        expected.insert(expected.end(), c.sources.begin(), c.sources.end());
        EXPECT_EQ(out, expected) << "appended after what the list held, for " << c.tag;
    }
}

// Fields and lookups in the fake catalog are keyed by tag number, lists by the list id that
// lookups names. Tag 22 thus leads to list 7022 and its two items, and tag 8 to catalog field
// 900008 of type Double.
TEST_F(AMetadataHandler, bindsFieldsToTheCatalog)
{
    FakeCatalog catalog;
    catalog.groupIds = {{1, 501}, {21, 521}};
    catalog.fields = {{8, {900008, MetadataDouble}},
                      {22, {900022, MetadataMultiStringList}},
                      {43, {900043, MetadataSingleLookupList}},
                      {76, {900076, MetadataDateTime}},
                      {69, {900069, MetadataRational}}};
    catalog.lookups = {{22, 7022}, {43, 7043}, {400, 7400}};
    catalog.lists[7022] = {Item(1, 7022, "sea", u"sea"), Item(2, 7022, "sun", u"sun")};
    catalog.lists[7043] = {Item(3, 7043, "1", u"1")};
    CMetadataHandler h;
    h.Load(&catalog);

    INT64 id = 0;
    h.GetGroupId(1, &id);
    EXPECT_EQ(id, 501);
    // The variable still holds 501 from the call before, so the 0 shows that a missing group
    // clears it. The check on tag 19 further down works the same way, with 900008 left over.
    h.GetGroupId(2, &id);
    EXPECT_EQ(id, 0) << "a group the catalog lacks";
    h.GetTagCustomFieldId(8, &id);
    EXPECT_EQ(id, 900008);
    EXPECT_EQ(h.GetTagField(8)->GetQueryId(), 900008);
    EXPECT_EQ(h.GetTagDataType(8), MetadataDouble);
    EXPECT_EQ(h.GetTagDataType(76), MetadataDateTime);
    EXPECT_EQ(h.GetTagField(76)->GetEditorKind(), EditorDateTime);
    EXPECT_EQ(h.GetTagDataType(19), MetadataString) << "a field the catalog does not know";
    EXPECT_EQ(h.GetTagField(19)->GetTextLimit(), 0) << "String only after the type is set";
    h.GetTagCustomFieldId(19, &id);
    EXPECT_EQ(id, 0);
    ASSERT_NE(h.GetTagField(22)->GetLookupList(), nullptr);
    EXPECT_EQ(h.GetTagField(22)->GetLookupList()->GetCount(), 2);
    // One Load must ask the catalog to update its image types once.
    EXPECT_EQ(catalog.imageTypeUpdates, 1);
    CMetaLookupItemRec entry;
    // The first look-up goes by format number and finds the item "1" of tag 43's list; the second
    // goes by item id and finds that same item through its id 3. Format 0 has no item.
    EXPECT_TRUE(h.FindFormatEntry(1, &entry));
    EXPECT_EQ(entry.itemId, 3);
    EXPECT_TRUE(h.FindFormatEntryById(3, &entry));
    EXPECT_FALSE(h.FindFormatEntry(0, &entry));

    // New keywords go to the catalog and into the field's list.
    CMetaLookupItemRec added;
    // The new item takes its list id from the field's binding, 7022 for tag 22, and the non-ASCII
    // letter must survive in the key.
    ASSERT_TRUE(h.AddTagLookupValue(22, u"Möwe", &added));
    EXPECT_EQ(added.listId, 7022);
    EXPECT_EQ(added.key, "Möwe");
    const CMetaLookupItemRec* found = nullptr;
    // Looks in the field's own list, not in the catalog. An equal item id shows that both now hold
    // the same entry without another Load.
    EXPECT_TRUE(h.GetTagField(22)->FindLookupValue(&found, u"Möwe"));
    EXPECT_EQ(found->itemId, added.itemId);
    EXPECT_FALSE(h.AddTagLookupValue(19, u"x", &added)) << "not a list field";
}

// Tag 26 can be bound in two ways. A catalog field carrying its number is taken directly;
// otherwise the column name decides, regardless of case, and the catalog is told which tag the
// field now belongs to.
TEST_F(AMetadataHandler, bindsTheCatalogNewerFlagByColumnNameWhenNoFieldCarriesItsNumber)
{
    FakeCatalog catalog;
    // Entries 71 and 73 differ in the case of their name and in their type. Binding to 73 must
    // bring its Integer along, not the Boolean of 71.
    catalog.fieldSetZero = {{71, "vordbupoff", MetadataBoolean, 0},
                            {72, "CAPTION", MetadataMemo, 19},
                            {73, "VORDBUPOFF", MetadataInteger, 0}};
    {
        CMetadataHandler h;
        h.Load(&catalog);
        EXPECT_EQ(h.GetTagField(26)->GetQueryId(), 73) << "the last one in the list wins";
        EXPECT_EQ(h.GetTagDataType(26), MetadataInteger);
        // Field 73 is reported with tag 26 exactly once; 71, which matched but was replaced, must
        // not be reported.
        EXPECT_EQ(catalog.clientIdUpdates, (std::vector<std::pair<INT64, int>>{{73, 26}}));
    }
    // Forgets the first Load's update, so that the empty list at the end speaks for the second
    // Load alone. The named fields are still in the catalog at that point.
    catalog.clientIdUpdates.clear();
    catalog.fields = {{26, {44, MetadataBoolean}}};
    CMetadataHandler h;
    h.Load(&catalog);
    EXPECT_EQ(h.GetTagField(26)->GetQueryId(), 44) << "a field with the number wins over names";
    EXPECT_TRUE(catalog.clientIdUpdates.empty());
}

TEST_F(AMetadataHandler, keepsStringAndNoIdsWhenTheCatalogFails)
{
    FakeCatalog catalog;
    // The catalog does know tag 8 as a Double, so String and id 0 below can only come from the
    // failure.
    catalog.fail = true;
    catalog.fields = {{8, {900008, MetadataDouble}}};
    CMetadataHandler h;
    h.Load(&catalog);
    for (int tag = 0; tag < MetadataTagCount; ++tag)
    {
        EXPECT_EQ(h.GetTagDataType(tag), MetadataString) << tag;
        EXPECT_EQ(h.GetTagField(tag)->GetQueryId(), 0) << tag;
    }
    INT64 id = 1;
    h.GetGroupId(3, &id);
    EXPECT_EQ(id, 0);
}

TEST_F(AMetadataHandler, findsTagsByTheirEnglishNames)
{
    // Without texts the names are empty, and the look-ups below would fail for a reason that has
    // nothing to do with matching.
    ASSERT_TRUE(texts.Loaded());
    CMetadataHandler h;
    h.Load(nullptr);
    struct Case
    {
        const char16_t* group;
        const char16_t* field;
        int tag;
    } cases[] = {
        {u"EXIF Image Info", u"Exposure Time", 69},
        {u"EXIF Image Info", u"F Number", 70},
        {u"EXIF Camera Info", u"Make", 54},
        {u"EXIF GPS Info", u"GPS Latitude", 128},
        {u"IPTC", u"City", 366},
        {u"IPTC", u"Caption/Abstract", 376},
        {u"File Properties", u"Size", 8},
        {u"Catalog Info", u"Reserved", 32},
        {u"Canon Maker Notes", u"Macro Mode", 181},
        {u"Nikon Maker Notes", u"Lens", 244},
        {u"EXIF Image Info", u"exposure time", -1},
        {u"IPTC", u"Exposure Time", -1},
    };
    // Both names must match, case included. The group is needed because a field name can occur
    // more than once: "Exposure Time" is tag 69 here and tag 313 among the maker-note rows below.
    for (const Case& c : cases)
        EXPECT_EQ(h.FindTagByNames(c.group, c.field), c.tag) << N(CWideString(c.field));

    // Maker-note rows by name, as the maker-note reader matches them.
    const MetadataSourceRow* rows = nullptr;
    int count = 0;
    // An ASSERT, since rows and count are used in the look-ups that follow.
    ASSERT_TRUE(CMetadataHandler::GetMakerNoteRows(19, &rows, &count));
    EXPECT_EQ(count, 17);
    int tag = 0;
    ASSERT_TRUE(CMetadataHandler::FindRowTagByName(rows, count, u"Exposure Time", &tag));
    EXPECT_EQ(tag, 313);
    // "Lens" exists as tag 244 in another maker-note group, so the search has to stay within the
    // rows it was given.
    EXPECT_FALSE(CMetadataHandler::FindRowTagByName(rows, count, u"Lens", &tag));
    EXPECT_FALSE(CMetadataHandler::GetMakerNoteRows(12, &rows, &count));
}

// With no fixture no texts are loaded and names are empty. An empty group and field name then
// match the first entry of the display list, tag 4, so an empty search is not the same as no
// match.
TEST(AMetadataHandlerWithoutTexts, hasEmptyNamesThatOnlyTheEmptyTextFinds)
{
    CMetadataHandler h;
    h.Load(nullptr);
    EXPECT_EQ(h.GetTagField(69)->GetDisplayName().GetLength(), 0);
    EXPECT_EQ(h.FindTagByNames(u"", u""), 4);
    EXPECT_EQ(h.FindTagByNames(u"x", u"Exposure Time"), -1);
}

// The order of the plug-in array is the order of precedence, and it is applied format by format.
// For format 10 the disabled plug-in is passed over, the second has no rows, the third supplies
// exif and the fourth's iptc is ignored. Format 11 is still taken from the fourth, as nobody
// before it lists it.
TEST(AMetadataHandlerSupportedKinds, letsTheFirstEnabledPlugInDecideAFormatsKinds)
{
    const MetadataKindId exif{{1, 2, 3, 4}}, iptc{{5, 6, 7, 8}};
    const MetadataKindId firstKinds[] = {exif};
    const MetadataKindId secondKinds[] = {iptc};
    const PlugInMetadataFormat disabledRows[] = {{10, secondKinds, 1}};
    // 10 + 199 = 209 leaves the same remainder as 10 when divided by 199, which puts both formats
    // in one bucket. The look-up has to compare the format itself as well.
    const PlugInMetadataFormat firstRows[] = {{10, firstKinds, 1}, {10 + 199, secondKinds, 1}};
    const PlugInMetadataFormat secondRows[] = {{10, secondKinds, 1}, {11, nullptr, 0}};
    const PlugInMetadataInfo plugIns[] = {
        {false, disabledRows, 1}, {true, nullptr, 0}, {true, firstRows, 2}, {true, secondRows, 2}};
    CMetadataHandler handler;
    handler.Load(nullptr, plugIns, 4);

    EXPECT_TRUE(handler.SupportsMetadataKind(10, 1, 2, 3, 4));
    EXPECT_FALSE(handler.SupportsMetadataKind(10, 5, 6, 7, 8)); // the second plug-in's kinds
    EXPECT_FALSE(handler.SupportsMetadataKind(10, 1, 2, 3, 5)); // one byte differs
    EXPECT_TRUE(handler.SupportsMetadataKind(209, 5, 6, 7, 8)); // same bucket, other format
    EXPECT_FALSE(handler.SupportsMetadataKind(12, 1, 2, 3, 4)); // listed by no one
    // Format 11 is listed without kinds, so the call succeeds with null and 0. The count starts at
    // -1 to show that it was written. Callers must check the count before using the pointer.
    const MetadataKindId* kinds = nullptr;
    int count = -1;
    EXPECT_TRUE(handler.GetSupportedMetadataKinds(11, &kinds, &count));
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(handler.SupportsMetadataKind(11, 1, 2, 3, 4));
    // The formats come out in ascending order and without repeats, although two enabled plug-ins
    // list 10.
    EXPECT_EQ(handler.GetSupportedFormats(), (std::vector<DWORD>{10, 11, 209}));
}

// Runs the handler against the real standard catalog where the other binding tests use a fake one.
// The plug-in rows go in through Load, and the catalog's image-type list must gain an item for
// their format.
TEST(AStandardFieldCatalog, givesTheFieldsTheTypesOfANewCatalogAndKeepsNewListItems)
{
    const MetadataKindId jpegKinds[] = {{{1, 2, 3, 4}}};
    const PlugInMetadataFormat rows[] = {{0x4A504547, jpegKinds, 1}};
    const PlugInMetadataInfo plugIn{true, rows, 1};
    CStandardFieldCatalog catalog;
    CMetadataHandler h;
    h.Load(&catalog, &plugIn, 1);
    struct Case
    {
        int tag, type;
    } cases[] = {{8, MetadataDouble},
                 {10, MetadataDateTime},
                 {13, MetadataBoolean},
                 {19, MetadataMemo},
                 {22, MetadataMultiStringList},
                 {54, MetadataMemo},
                 {56, MetadataSingleLookupList},
                 {69, MetadataRational},
                 {73, MetadataInteger},
                 {76, MetadataDateTime},
                 {4, MetadataString},
                 {9, MetadataString},
                 {359, MetadataDateTime},
                 {377, MetadataMultiStringList},
                 {200, MetadataMemo}};
    for (const Case& c : cases)
        EXPECT_EQ(h.GetTagDataType(c.tag), c.type) << c.tag;
    CMetaLookupItemRec entry;
    EXPECT_TRUE(h.FindFormatEntry(0x4A504547, &entry)) << "an image-type item per plug-in format";
    CMetaLookupItemRec added;
    // Tag 22 accepts new values because its type in this catalog is a string list, as the table
    // above checks.
    ASSERT_TRUE(h.AddTagLookupValue(22, u"sea", &added));
    std::vector<CMetaLookupItemRec> items;
    // Reads the list back from the catalog through the id in the new record. The size of 1 also
    // shows that the list was empty before.
    ASSERT_EQ(catalog.GetLookupListItemList(added.listId, items), CatalogRequestDone);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(N(items[0].value), "sea");
}

// The handler is declared before the trees and so outlives them, which matters because they hand
// out its own field objects.
TEST_F(AMetadataHandler, buildsFieldTreesOfItsGroups)
{
    CMetadataHandler h;
    h.Load(nullptr);
    MetadataFieldTree all;
    h.AddFieldTree(all, 0, 0, nullptr);
    auto* root = all.GetRoot()->GetFirstChild();
    ASSERT_NE(root, nullptr);
    // static_cast makes no check at run time; it relies on the tree's nodes being of this derived
    // type.
    EXPECT_EQ(static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(root)->GetTable(), nullptr)
        << "the root group has no table";
    MetadataFieldTable* exifImage = all.FindGroup(8);
    ASSERT_NE(exifImage, nullptr);
    // With 0 for both filter arguments nothing is held back, so the table has as many fields as
    // the group has tags.
    EXPECT_EQ(exifImage->GetCount(), static_cast<int>(Tags(h, 8).size()));
    EXPECT_EQ(all.FindGroup(10), nullptr) << "a group without tags has no table";
    // Comparing pointers shows that the tree refers to the handler's field and not to a copy. The
    // look-up stays within the given group, so 69, which exists elsewhere, is not found in 21.
    EXPECT_EQ(all.FindField(21, 366), h.GetTagField(366));
    EXPECT_EQ(all.FindField(21, 69), nullptr);

    // Mask 4: every field with the search bit; EXIF fields with usage 6 have it.
    MetadataFieldTree search;
    h.AddFieldTree(search, UsageAdvancedSearch, 4, nullptr);
    MetadataFieldTable* camera = search.FindGroup(7);
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < camera->GetCount(); ++i)
        EXPECT_TRUE(camera->GetAt(i)->GetUsageFlags() & UsageAdvancedSearch);
    // Tag 56 has usage 0x02, and 0x02 & 4 is 0, so it is dropped. Tag 54 has 0x06, and 0x06 & 4 is
    // 4, so it stays.
    EXPECT_EQ(camera->FindField(56), nullptr) << "Orientation is offered on the EXIF page only";
    EXPECT_NE(camera->FindField(54), nullptr);
}

// Nobody calls BuildDisplayNameList here, so the first name look-up has to fill the list while
// other threads may be asking for it too.
TEST_F(AMetadataHandler, fillsItsDisplayNameTableOnceWhenThreadsAskAtOnce)
{
    CMetadataHandler h;
    h.Load(nullptr);
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&]
            {
                if (h.FindTagByNames(u"IPTC", u"City") == 366)
                    ++found;
            });
    // The threads hold references to h and found, so they must be joined before either is read
    // below or goes out of scope.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found.load(), 8);
    // Finding the tag would not reveal a list filled twice; the exact count does.
    EXPECT_EQ(h.GetDisplayNameList().GetCount(), MetadataTagCount - 4);
}

// A program loads its own language library as the default texts; numbers are
// unique only within one file (the program's 17194 is "Under Each Picture",
// the metadata's "EXIF Image Info"). The fields and groups take their names
// from the metadata library's own file, whatever the default module holds.
TEST(MetadataNames, comeFromTheMetadataLibraryNotFromTheProgramsLanguageLibrary)
{
    // Names recorded with the metadata texts as the default serve as the reference for a second
    // pass, made with the program's library in their place.
    std::map<int, std::string> expected, expectedGroups;
    {
        MetadataTexts texts;
        ASSERT_TRUE(texts.Loaded());
        CMetadataHandler h;
        h.Load(nullptr);
        for (int tag = 0; tag < MetadataTagCount; ++tag)
            expected[tag] = N(h.GetTagField(tag)->GetDisplayName());
        for (int group = 0; group < MetadataGroupCount; ++group)
        {
            CWideString name;
            expectedGroups[group] = N(CWideString(h.GetGroupName(group, name)));
        }
    }
    // Guards the reference. If no names had been loaded, the second pass could compare empty with
    // empty and pass.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const auto& e) { return e.second == "Exposure Time"; }));
    ASSERT_TRUE(std::any_of(expectedGroups.begin(), expectedGroups.end(),
                            [](const auto& e) { return e.second == "EXIF Image Info"; }));

    HINSTANCE program = win::LoadResourceModule(LUMIO_PROGRAM_RESOURCES);
    ASSERT_NE(program, nullptr);
    // The default module is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    HINSTANCE previous = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(program);
    SetStringResourceLoader(&LoadStringW);
    {
        WCHAR clash[64] = {};
        // A null module makes the look-up use the default one, now the program's. Together with
        // the next check this proves that the number really has another text there; without the
        // clash the comparison below would show nothing.
        ASSERT_GT(LoadStringW(nullptr, 17194, clash, 64), 0) << "the program's library must hold a clashing 17194";
        ASSERT_NE(N(CWideString(clash)), "EXIF Image Info");
        // Lives in the inner block, so the handler is gone before the program's library is
        // released.
        CMetadataHandler h;
        h.Load(nullptr);
        for (int tag = 0; tag < MetadataTagCount; ++tag)
            EXPECT_EQ(N(h.GetTagField(tag)->GetDisplayName()), expected[tag]) << "tag " << tag;
        for (int group = 0; group < MetadataGroupCount; ++group)
        {
            CWideString name;
            EXPECT_EQ(N(CWideString(h.GetGroupName(group, name))), expectedGroups[group]) << "group " << group;
        }
    }
    // The order matters: the loader and the default module are reset first, and only then is the
    // library freed, so that the default does not refer to a released module.
    SetStringResourceLoader(nullptr);
    win::SetDefaultResourceModule(previous);
    win::FreeResourceModule(program);
}

} // namespace metadata_handler_test
