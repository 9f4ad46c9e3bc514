#include "Common/foundation/IntHashMap.h"
#include "Common/foundation/IntRingQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace int_hash_map_test {

namespace
{
using Value = IntHashMap::Value;

struct ProbeMap : IntHashMap
{
    int BucketCount() const { return bucketCount; }
    // The bucket whose chain holds the key, or -1.
    int BucketHolding(int key) const
    {
        for (int b = 0; b < bucketCount; ++b)
            for (Node* n = buckets[b]; n; n = n->next)
                if (n->key == key)
                    return b;
        return -1;
    }
};

bool HoldsValues(const IntHashMap& map, int key, Value v1, Value v4)
{
    int found = -1;
    const Value* values = map.Lookup(key, &found);
    return found == 1 && values && values[0] == v1 && values[3] == v4;
}
} // namespace

TEST(AnIntHashMap, startsWithTwentySevenTwentyNineBucketsAndNothingIn)
{
    ProbeMap map;
    EXPECT_EQ(map.BucketCount(), 2729);
    EXPECT_EQ(map.GetCount(), 0);
    int found = -1;
    EXPECT_EQ(map.Lookup(0, &found), nullptr);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(map.Remove(0));
    Value values[4] = {9, 9, 9, 9};
    map.GetFirst(values, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[3], 0);
}

TEST(AnIntHashMap, refusesADuplicateKeyAndKeepsTheOldValues)
{
    IntHashMap map;
    EXPECT_TRUE(map.Insert(42, 1, 2, 3, 4));
    EXPECT_FALSE(map.Insert(42, 5, 6, 7, 8));
    EXPECT_EQ(map.GetCount(), 1);
    int found = 0;
    Value* values = map.Lookup(42, &found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ((std::vector<Value>(values, values + 4)), (std::vector<Value>{1, 2, 3, 4}));
}

TEST(AnIntHashMap, putsNegativeKeysInTheBucketOfTheirMagnitude)
{
    struct Case
    {
        int key;
        int bucket;
    };
    const Case cases[] = {{-5, 5}, {5, 5}, {0, 0}, {2729, 0}, {-2729, 0}, {-2730, 1}, {2147483647, 2147483647 % 2729},
                          {-2147483647 - 1, -((-2147483647 - 1) % 2729)}};
    ProbeMap map;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(map.Insert(c.key, c.key, 0, 0, 0)) << c.key;
        EXPECT_EQ(map.BucketHolding(c.key), c.bucket) << c.key;
        EXPECT_TRUE(HoldsValues(map, c.key, c.key, 0)) << c.key;
    }
}

TEST(AnIntHashMap, holdsValuesWideEnoughForAnAddress)
{
    IntHashMap map;
    int block = 0;
    Value address = reinterpret_cast<Value>(&block);
    map.Insert(1, address, 4096, Value{1} << 40, -1);
    int found = 0;
    Value* values = map.Lookup(1, &found);
    EXPECT_EQ(reinterpret_cast<int*>(values[0]), &block);
    EXPECT_EQ(values[2], Value{1} << 40);
    EXPECT_EQ(values[3], -1);
}

TEST(AnIntHashMap, growsThroughThePrimesAboveNineTenthsLoad)
{
    ProbeMap map;
    std::vector<int> counts = {map.BucketCount()};
    std::vector<int> growthInserts;
    const int inserts = 150000;
    for (int i = 1; i <= inserts; ++i)
    {
        int before = map.BucketCount();
        ASSERT_TRUE(map.Insert(i * 7, i, 0, 0, -i));
        if (map.BucketCount() != before)
        {
            counts.push_back(map.BucketCount());
            growthInserts.push_back(i);
            // The insert that finds more than 0.9 per bucket grows first.
            EXPECT_EQ(i - 1, static_cast<int>(std::floor(before * 0.9)) + 1) << "growth from " << before;
            for (int k = 1; k <= i; k += 97)
                ASSERT_TRUE(HoldsValues(map, k * 7, k, -k)) << k << " after growth to " << map.BucketCount();
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{2729, 5471, 10949, 21911, 43853, 87719, 175447}));
    ASSERT_FALSE(growthInserts.empty());
    EXPECT_EQ(growthInserts.front(), 2458);
    EXPECT_EQ(map.GetCount(), inserts);
    for (int i = 1; i <= inserts; ++i)
        ASSERT_TRUE(HoldsValues(map, i * 7, i, -i)) << i;
}

TEST(AnIntHashMap, walksEveryEntryOnce)
{
    IntHashMap map;
    std::map<int, Value> expected;
    std::mt19937 random(7);
    while (expected.size() < 5000)
    {
        int key = static_cast<int>(random());
        if (map.Insert(key, key / 3, 0, 0, 0))
            expected[key] = key / 3;
    }
    std::map<int, int> visits;
    Value values[4];
    int found = 0;
    int walked = 0;
    for (map.GetFirst(values, &found); found; map.GetNext(values, &found))
    {
        ++walked;
        // Values identify the entry: find the key whose value this is.
        ASSERT_LE(walked, 5000);
        visits[static_cast<int>(values[0])]++;
    }
    EXPECT_EQ(walked, 5000);
    std::map<int, int> expectedVisits;
    for (auto& [key, value] : expected)
        expectedVisits[static_cast<int>(value)]++;
    EXPECT_EQ(visits, expectedVisits);
    EXPECT_EQ(values[0], 0); // the ended iteration hands back zeros
}

TEST(AnIntHashMap, endsAnIterationWhenChanged)
{
    struct Case
    {
        const char* change;
        bool ends;
    };
    const Case cases[] = {{"insert", true}, {"remove present", true}, {"remove from a used bucket", true},
                          {"remove from an empty bucket", false}, {"clear", true}};
    for (const Case& c : cases)
    {
        IntHashMap map;
        for (int key = 1; key <= 10; ++key)
            map.Insert(key, key, 0, 0, 0);
        Value values[4];
        int found = 0;
        map.GetFirst(values, &found);
        ASSERT_EQ(found, 1);
        std::string change = c.change;
        if (change == "insert")
            map.Insert(100, 0, 0, 0, 0);
        else if (change == "remove present")
            EXPECT_TRUE(map.Remove(5));
        else if (change == "remove from a used bucket")
            EXPECT_FALSE(map.Remove(5 + 2729));
        else if (change == "remove from an empty bucket")
            EXPECT_FALSE(map.Remove(500));
        else
            map.Clear();
        map.GetNext(values, &found);
        EXPECT_EQ(found, c.ends ? 0 : 1) << c.change;
    }
}

TEST(AnIntHashMap, clearKeepsItsBucketsAndTakesNewEntries)
{
    ProbeMap map;
    for (int key = 0; key < 3000; ++key)
        map.Insert(key, key, 0, 0, 0);
    EXPECT_EQ(map.BucketCount(), 5471);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.BucketCount(), 5471);
    int found = 1;
    EXPECT_EQ(map.Lookup(10, &found), nullptr);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(map.Insert(10, 3, 0, 0, 0));
    EXPECT_TRUE(HoldsValues(map, 10, 3, 0));
}

TEST(AnIntHashMap, removesOnlyTheKeyAsked)
{
    IntHashMap map;
    for (int key : {5, 5 + 2729, 5 - 2729, 6})
        map.Insert(key, key, 0, 0, 0);
    EXPECT_TRUE(map.Remove(5 + 2729));
    EXPECT_FALSE(map.Remove(5 + 2729));
    EXPECT_EQ(map.GetCount(), 3);
    for (int key : {5, 5 - 2729, 6})
        EXPECT_TRUE(HoldsValues(map, key, key, 0)) << key;
    int found = 1;
    EXPECT_EQ(map.Lookup(5 + 2729, &found), nullptr);
    EXPECT_EQ(found, 0);
}

// ---- ring queue -----------------------------------------------------------

namespace
{
struct ProbeQueue : IntRingQueue
{
    int Capacity() const { return capacity; }
};
} // namespace

TEST(AnIntRingQueue, doublesWhenFullAndKeepsTheOrder)
{
    ProbeQueue queue;
    EXPECT_EQ(queue.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.Capacity(), 100);
    EXPECT_EQ(queue.Pop(), 0);
    queue.Push(100);
    EXPECT_EQ(queue.Capacity(), 100);
    queue.Push(101);
    EXPECT_EQ(queue.Capacity(), 200);
    EXPECT_EQ(queue.GetSize(), 101);
    for (int i = 1; i <= 101; ++i)
        ASSERT_EQ(queue.Pop(), i);
    EXPECT_EQ(queue.GetSize(), 0);
}

TEST(AnIntRingQueue, behavesAsAQueueUnderMixedPushesAndPops)
{
    std::mt19937 random(99);
    ProbeQueue queue;
    std::deque<int> model;
    for (int step = 0; step < 200000; ++step)
    {
        bool push = model.empty() || random() % 100 < 55;
        if (push)
        {
            int v = static_cast<int>(random());
            queue.Push(v);
            model.push_back(v);
        }
        else
        {
            ASSERT_EQ(queue.Pop(), model.front()) << "step " << step;
            model.pop_front();
        }
        ASSERT_EQ(queue.GetSize(), static_cast<int>(model.size()));
    }
    EXPECT_GE(queue.Capacity(), static_cast<int>(model.size()));
    while (!model.empty())
    {
        ASSERT_EQ(queue.Pop(), model.front());
        model.pop_front();
    }
}

TEST(AnIntRingQueue, clearKeepsTheCapacityReached)
{
    ProbeQueue queue;
    for (int i = 0; i < 250; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.Capacity(), 400);
    queue.Clear();
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_EQ(queue.Capacity(), 400);
    queue.Push(7);
    EXPECT_EQ(queue.Pop(), 7);
    queue.Init();
    EXPECT_EQ(queue.Capacity(), 100);
    EXPECT_EQ(queue.GetSize(), 0);
}

TEST(AnIntRingQueue, popOfAnEmptyQueueAnswersZeroAndChangesNothing)
{
    ProbeQueue queue;
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.GetSize(), 0);
    queue.Push(3);
    queue.Push(4);
    EXPECT_EQ(queue.Pop(), 3);
    EXPECT_EQ(queue.Pop(), 4);
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.GetSize(), 0);
    queue.Push(5);
    EXPECT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(queue.Pop(), 5);
}

} // namespace int_hash_map_test
