// The entry-key map: the rows that show each entry of a file list.
#include "Products/Lumio/browse/EntryKeyMap.h"

#include <gtest/gtest.h>

namespace entry_key_map_test {

TEST(EntryKeyMap, keepsEachEntrysRowsAscendingWithoutDuplicates)
{
    CAFLDirEntryMap map;
    // One entry shown in three groups, added out of order and twice.
    for (int row : {12, 3, 40, 12, 7, 3})
        map.Add(5, row);
    CSortedIntArray rows;
    ASSERT_EQ(map.Lookup(5, rows), 1);
    EXPECT_EQ(rows, (CSortedIntArray{3, 7, 12, 40}));

    // A key never added: 0, the caller's set untouched.
    CSortedIntArray untouched{99};
    EXPECT_EQ(map.Lookup(6, untouched), 0);
    EXPECT_EQ(untouched, CSortedIntArray{99});

    map.RemoveAll();
    EXPECT_EQ(map.Lookup(5, rows), 0);
}

TEST(EntryKeyMap, insertionSearchFindsThePlaceOrReportsThePresentValue)
{
    const CSortedIntArray set{2, 4, 6, 8, 10, 12, 14};
    struct Case
    {
        int value, expected;
    };
    const Case cases[] = {{1, 0}, {2, -1}, {3, 1}, {9, 4}, {10, -1}, {13, 6}, {14, -1}, {15, 7}, {6, -1}, {11, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CAFLDirEntryMap::InsertionIndex(set, 0, int(set.size()) - 1, c.value), c.expected) << c.value;
    // Every value from 0 to 16 lands where the set stays ascending.
    for (int v = 0; v <= 16; ++v)
    {
        CAFLDirEntryMap map;
        for (int row : set)
            map.Add(1, row);
        map.Add(1, v);
        CSortedIntArray rows;
        map.Lookup(1, rows);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << v;
        EXPECT_EQ(rows.size(), set.size() + (v % 2 == 1 || v == 0 || v == 16 ? 1u : 0u)) << v;
    }
}

} // namespace entry_key_map_test
