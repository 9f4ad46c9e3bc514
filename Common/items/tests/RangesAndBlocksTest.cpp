// The visible-range walk and the block status list.
#include "Common/items/BlockStatusList.h"
#include "Common/items/VisibleRanges.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ranges_and_blocks_test {

TEST(AVisibleRangeWalk, visitsEveryIndexOfEveryRangeInOrder)
{
    struct Case
    {
        std::vector<Range_Tag> ranges;
        int startItem;
        std::vector<int> visited; // item indexes after each step, while inside a range
        int endItem;
    };
    const Case cases[] = {
        {{{3, 5}, {10, 11}}, 3, {4, 5, 10, 11}, 12},
        {{{0, 0}, {2, 2}, {7, 8}}, 0, {2, 7, 8}, 9},
        {{{4, 4}}, 4, {}, 5},
    };
    for (const Case& c : cases)
    {
        CVisibleRangeArray ranges;
        for (const Range_Tag& r : c.ranges)
            ranges.Add(r);
        int item = c.startItem, range = 0;
        std::vector<int> visited;
        for (int guard = 0; guard < 100; ++guard)
        {
            ranges.Advance(item, range);
            if (range >= ranges.GetSize())
                break;
            visited.push_back(item);
        }
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(range, ranges.GetSize());
        EXPECT_EQ(item, c.endItem);
    }
}

TEST(AVisibleRangeWalk, onlyCountsOnWithoutRangesAndRefusesANegativeRange)
{
    CVisibleRangeArray empty;
    int item = 7, range = 0;
    empty.Advance(item, range);
    EXPECT_EQ(item, 8);
    EXPECT_EQ(range, 0);
    range = -1;
    EXPECT_THROW(empty.Advance(item, range), std::invalid_argument);
}

TEST(AnAssetNameQuery, startsEmptyAndHoldsANameOfItsOwn)
{
    auto records = std::make_unique<CDBQueryAssetNameRec[]>(3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i].assetId, 0);
        EXPECT_EQ(records[i].name.GetLength(), 0);
        records[i].name = CWideString(u"a name long enough to live on the heap, not inline");
    }
    EXPECT_EQ(records[2].fileTypeId, 0);
}

TEST(ABlockStatusList, countsFinishedBlocksAndCopiesThroughBytes)
{
    CBlockStatusList list(5);
    ASSERT_EQ(list.GetCount(), 5);
    for (int i : {0, 1, 3})
        *list.GetItem(i) = CBlockStatusList::BlockFinished;
    EXPECT_EQ(list.CountFinished(), 3);
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    int bytes = 0;
    std::unique_ptr<LONG[]> copy = list.CopyOut(&bytes);
    ASSERT_EQ(bytes, 20);
    CBlockStatusList restored;
    ASSERT_TRUE(restored.SetFromBytes(copy.get(), bytes));
    ASSERT_EQ(restored.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*restored.GetItem(i), *list.GetItem(i)) << i;

    // A trailing partial word is ignored; fewer than 4 bytes empty the list.
    const unsigned char ten[10] = {1, 0, 0, 0, 0, 0, 0, 0, 9, 9};
    ASSERT_TRUE(restored.SetFromBytes(ten, 10));
    EXPECT_EQ(restored.GetCount(), 2);
    EXPECT_EQ(*restored.GetItem(0), 1);
    EXPECT_EQ(*restored.GetItem(1), 0);
    EXPECT_FALSE(restored.SetFromBytes(ten, 3));
    EXPECT_EQ(restored.GetCount(), 0);
    EXPECT_EQ(restored.CopyOut(&bytes), nullptr);
    EXPECT_EQ(bytes, 0);
}

TEST(ABlockStatusList, copiesItsIdentifierAndWordsAndKeepsTheIdentifierOnClear)
{
    CBlockStatusList list;
    EXPECT_EQ(list.GetID(), -1);
    EXPECT_FALSE(list.Resize(0));
    list.SetID(12);
    ASSERT_TRUE(list.Resize(2));
    *list.GetItem(1) = CBlockStatusList::BlockFinished;
    CBlockStatusList copy(list);
    *list.GetItem(1) = CBlockStatusList::BlockPending; // the copy has words of its own
    EXPECT_EQ(copy.GetID(), 12);
    EXPECT_EQ(copy.CountFinished(), 1);
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetID(), 12);
}

} // namespace ranges_and_blocks_test
