#include "Common/items/MetadataHandler.h"

#include <gtest/gtest.h>

TEST(AMetadataHandler, alwaysReportsEveryTagAndGroup)
{
    CMetadataHandler handler;
    const CMetadataHandler::TagDescriptor* tags = nullptr;
    const CMetadataHandler::TagGroup* groups = nullptr;
    int tagCount = 0, groupCount = 0;
    EXPECT_TRUE(handler.GetTags(&tags, &tagCount));
    EXPECT_TRUE(handler.GetGroups(&groups, &groupCount));
    EXPECT_EQ(tagCount, 378);
    EXPECT_EQ(groupCount, 22);
    EXPECT_EQ(tags[377].group, -1);
    EXPECT_EQ(handler.GetTagField(377), nullptr);
}

TEST(AMetadataHandler, classifiesTagsByNumber)
{
    struct Case
    {
        bool (*test)(int);
        std::vector<int> yes, no;
    } cases[] = {
        {&CMetadataHandler::IsBasicFieldTag, {4, 6, 20}, {5, 21, 3}},
        {&CMetadataHandler::IsEntryAttributeTag, {4, 8, 10, 14}, {9, 15, 5}},
        {&CMetadataHandler::IsEntryTextTag, {7, 9}, {8, 4}},
        {&CMetadataHandler::IsCompositeTag, {4, 7, 9, 45, 48, 350, 351}, {8, 44, 49, 352}},
        {&CMetadataHandler::IsMetadataRangeTag, {49, 156, 181, 351}, {48, 157, 180, 352}},
        {&CMetadataHandler::IsExtendedRangeTag, {352, 377}, {351}},
        {&CMetadataHandler::IsCatalogFieldTag, {17, 38}, {16, 39}},
    };
    for (const Case& c : cases)
    {
        for (int tag : c.yes)
            EXPECT_TRUE(c.test(tag)) << tag;
        for (int tag : c.no)
            EXPECT_FALSE(c.test(tag)) << tag;
    }
}

TEST(AMetadataHandler, letsTheFirstEnabledPlugInDecideAFormatsKinds)
{
    const MetadataKindId exif{{1, 2, 3, 4}}, iptc{{5, 6, 7, 8}};
    const MetadataKindId firstKinds[] = {exif};
    const MetadataKindId secondKinds[] = {iptc};
    const PlugInMetadataFormat disabledRows[] = {{10, secondKinds, 1}};
    const PlugInMetadataFormat firstRows[] = {{10, firstKinds, 1}, {10 + 199, secondKinds, 1}};
    const PlugInMetadataFormat secondRows[] = {{10, secondKinds, 1}, {11, nullptr, 0}};
    const PlugInMetadataInfo plugIns[] = {
        {false, disabledRows, 1}, {true, nullptr, 0}, {true, firstRows, 2}, {true, secondRows, 2}};
    CMetadataHandler handler;
    handler.BuildSupportedKinds(plugIns, 4);

    EXPECT_TRUE(handler.SupportsMetadataKind(10, 1, 2, 3, 4));
    EXPECT_FALSE(handler.SupportsMetadataKind(10, 5, 6, 7, 8));   // the second plug-in's kinds
    EXPECT_FALSE(handler.SupportsMetadataKind(10, 1, 2, 3, 5));   // one byte differs
    EXPECT_TRUE(handler.SupportsMetadataKind(209, 5, 6, 7, 8));   // same bucket, other format
    EXPECT_FALSE(handler.SupportsMetadataKind(12, 1, 2, 3, 4));   // listed by no one
    const MetadataKindId* kinds = nullptr;
    int count = -1;
    EXPECT_TRUE(handler.GetSupportedMetadataKinds(11, &kinds, &count));
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(handler.SupportsMetadataKind(11, 1, 2, 3, 4));
}

TEST(AMetadataHandler, buildsTheDisplayNameListOnceAndFindsTagsByName)
{
    CMetadataHandler handler;
    handler.DefineGroup(3, -1, 0);
    handler.DefineTag(300, 3, new MetadataField(6, 0x1, 1, u"Lens Name"));
    handler.BuildDisplayNameList();
    int first = handler.GetDisplayNameList().GetCount();
    EXPECT_GT(first, 0);
    handler.BuildDisplayNameList();
    EXPECT_EQ(handler.GetDisplayNameList().GetCount(), first);
    for (int i = 0; i < first; ++i)
        EXPECT_GE(handler.GetDisplayNameList().GetAt(i)->tag, 4);
    EXPECT_EQ(handler.GetTagDataType(300), 6);
    EXPECT_EQ(handler.GetTagDataType(301), 1);
}

TEST(AMetadataHandler, findsImageTypeEntriesByTheirDecimalText)
{
    CMetadataHandler handler;
    auto* field = new MetadataField(8, 0, 43, u"Image Type");
    field->AddLookupEntry(77, u"0");
    field->AddLookupEntry(78, u"-1");
    handler.DefineTag(43, 2, field);
    MetadataLookupEntry entry;
    ASSERT_TRUE(handler.FindFormatEntry(0, &entry));
    EXPECT_EQ(entry.itemId, 77);
    ASSERT_TRUE(handler.FindFormatEntry(0xFFFFFFFFu, &entry));
    EXPECT_EQ(entry.itemId, 78);
    EXPECT_FALSE(handler.FindFormatEntry(5, &entry));
    ASSERT_TRUE(handler.FindFormatEntryById(78, &entry));
    EXPECT_FALSE(handler.FindFormatEntryById(79, &entry));
}
