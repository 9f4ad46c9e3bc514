#include "Common/foundation/IntArray.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace int_array_test {

namespace
{
struct ProbeArray : IntArray
{
    using IntArray::IntArray;
    int Capacity() const { return capacity; }
};
} // namespace

TEST(AnIntArray, growsByHalfOrToTheIndexReached)
{
    struct Case
    {
        std::vector<int> touched;
        int capacity;
        int count;
    };
    const std::vector<Case> cases = {
        {{}, 16, 0},          {{0}, 16, 1},          {{15}, 16, 16},     {{16}, 24, 17},
        {{20}, 24, 21},       {{24}, 25, 25},        {{100}, 101, 101},  {{10, 3}, 16, 11},
        {{16, 24}, 36, 25},   {{16, 24, 36}, 54, 37}, {{100, 101}, 151, 102},
    };
    for (const Case& c : cases)
    {
        ProbeArray array;
        for (int index : c.touched)
            ASSERT_NE(array.ElementAt(index), nullptr);
        EXPECT_EQ(array.Capacity(), c.capacity) << c.touched.size();
        EXPECT_EQ(array.GetCount(), c.count) << c.touched.size();
    }
}

TEST(AnIntArray, keepsItsValuesAcrossGrowth)
{
    IntArray array;
    for (int i = 0; i < 1000; ++i)
        *array.ElementAt(i) = i * 3;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(*array.ElementAt(i), i * 3);
    EXPECT_EQ(array.GetCount(), 1000);
}

TEST(AnIntArray, copiesIntoItsOwnBlock)
{
    ProbeArray array;
    for (int i = 0; i < 20; ++i)
        *array.ElementAt(i) = i;
    ProbeArray copy(array);
    EXPECT_EQ(copy.GetCount(), 20);
    EXPECT_EQ(copy.Capacity(), array.Capacity());
    *array.ElementAt(5) = -1;
    EXPECT_EQ(*copy.ElementAt(5), 5);

    ProbeArray assigned;
    assigned = array;
    EXPECT_EQ(assigned.GetCount(), 20);
    EXPECT_EQ(*assigned.ElementAt(5), -1);
    EXPECT_NE(assigned.ElementAt(0), array.ElementAt(0));
}

TEST(AnIntArray, setCapacityKeepsTheFirstElementsAndTheCount)
{
    ProbeArray array;
    for (int i = 0; i < 10; ++i)
        *array.ElementAt(i) = i + 1;
    array.SetCapacity(40);
    EXPECT_EQ(array.Capacity(), 40);
    EXPECT_EQ(array.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*array.ElementAt(i), i + 1);
    array.SetCapacity(4);
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_EQ(array.GetCount(), 10);
    EXPECT_EQ(*array.ElementAt(3), 4);
    // Reaching an index past the smaller block grows it again.
    *array.ElementAt(9) = 99;
    EXPECT_EQ(array.Capacity(), 10);
}

TEST(AnIntArray, resetStartsAgainWithSixteen)
{
    ProbeArray array;
    array.ElementAt(200);
    array.Reset();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.Capacity(), 16);
}

TEST(AnIntArray, refusesANegativeIndexAndAnImpossibleSize)
{
    ProbeArray array;
    EXPECT_EQ(array.ElementAt(-1), nullptr);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_THROW(array.ElementAt(0x7fffffff), std::bad_alloc);
    EXPECT_EQ(array.Capacity(), 16);
    EXPECT_EQ(array.GetCount(), 0);
}

} // namespace int_array_test
