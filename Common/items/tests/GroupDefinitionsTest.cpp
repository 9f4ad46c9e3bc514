#include "Common/items/MetadataGroupDefn.h"

#include <gtest/gtest.h>

namespace group_definitions_test {

namespace
{
class AGroupDefinitionTable : public ::testing::Test
{
protected:
    void SetUp() override { InitGroupDefinitions(); }
    void TearDown() override
    {
        FreeGroupDefinitionTable();
        DeleteGroupDefinitions();
    }
};

// The text number of the group a value falls into; 0 for none.
UINT GroupOf(int field, double value)
{
    CMetadataGroupDefinitions* table = GetGroupDefinitionTable(nullptr);
    const CMetadataGroupDefnList* list = table ? table->GetGroups(field) : nullptr;
    const CMetadataGroupDefn* defn = list ? list->Find(value) : nullptr;
    return defn ? defn->textId : 0;
}
} // namespace

TEST_F(AGroupDefinitionTable, putsEachValueIntoTheRangeThatHoldsIt)
{
    struct Case
    {
        int field;
        double value;
        UINT group;
    } cases[] = {
        {8, 0, 17243},         {8, 307199, 17243},   {8, 307200, 17244},   {8, 8191999, 17245},
        {8, 8192000, 17221},   {8, 5e9, 17221},      {69, 0.000125, 17276}, {69, 0.0001, 0},
        {69, 21.49995, 0},        {69, 30.5, 17257},    {69, 25, 17258},      {73, 6400, 17242},
        {73, 6401, 0},         {73, 0, 0},           {73, 100, 17228},     {70, 1.0, 17277},
        {70, 1.4, 17278},      {70, 48, 17289},      {70, 200, 17289},     {70, 47.95, 0},
        {89, 50, 17239},       {89, 67, 17240},      {89, 0.5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupOf(c.field, c.value), c.group) << "field " << c.field << " value " << c.value;
}

TEST_F(AGroupDefinitionTable, hasNoListForOtherFields)
{
    CMetadataGroupDefinitions* table = GetGroupDefinitionTable(nullptr);
    ASSERT_NE(table, nullptr);
    for (int field : {0, 4, 10, 21, 44, 76})
        EXPECT_EQ(table->GetGroups(field), nullptr) << field;
}

TEST_F(AGroupDefinitionTable, isBuiltOnceAndRebuiltAfterItWasFreed)
{
    CMetadataGroupDefinitions* first = GetGroupDefinitionTable(nullptr);
    EXPECT_EQ(GetGroupDefinitionTable(nullptr), first);
    EXPECT_EQ(first->GetGroups(8)->GetCount(), 7);
    EXPECT_EQ(first->GetGroups(69)->GetCount(), 20);
    EXPECT_EQ(first->GetGroups(70)->GetCount(), 13);
    FreeGroupDefinitionTable();
    CMetadataGroupDefinitions* again = GetGroupDefinitionTable(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetGroups(73)->GetCount(), 7);
}

TEST(AGroupDefinitionTableBeforeInitialisation, isNotThere)
{
    EXPECT_EQ(GetGroupDefinitionTable(nullptr), nullptr);
    InitGroupDefinitions();
    EXPECT_NE(GetGroupDefinitionTable(nullptr), nullptr);
    FreeGroupDefinitionTable();
    DeleteGroupDefinitions();
    EXPECT_EQ(GetGroupDefinitionTable(nullptr), nullptr);
}

TEST(AGroupDefinition, matchesOpenAndClosedFormsByTheirBounds)
{
    CMetadataGroupDefn down(1, 4, 10.0, 3);
    EXPECT_TRUE(down.Contains(10.0));
    EXPECT_TRUE(down.Contains(-3.0));
    EXPECT_FALSE(down.Contains(10.5));
    CMetadataGroupDefn ints(2, 5, 9);
    EXPECT_EQ(ints.valueType, 3);
    EXPECT_TRUE(ints.Contains(5));
    EXPECT_FALSE(ints.Contains(9.5));
}

} // namespace group_definitions_test
