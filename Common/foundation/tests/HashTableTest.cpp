#include "Common/foundation/HashTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace hash_table_test {

namespace
{
struct Entry
{
    Entry(int code, int tag = 0) : code(code), tag(tag) { ++alive; }
    ~Entry() { --alive; }
    Entry* next = nullptr;
    int code;
    int tag;
    int Bucket(int bucketCount) const { return static_cast<int>(static_cast<unsigned>(code) % bucketCount); }
    bool Equals(const Entry& probe) const { return code == probe.code; }
    static int alive;
};
int Entry::alive = 0;

// An element whose bucket function answers outside the bucket range.
struct Wild
{
    Wild* next = nullptr;
    int code;
    int Bucket(int bucketCount) const { return code * 1000 - 7; }
    bool Equals(const Wild& probe) const { return code == probe.code; }
};

struct ProbeTable : HashTable<Entry>
{
    using HashTable<Entry>::HashTable;
    int BucketCount() const { return bucketCount; }
};
} // namespace

TEST(AHashTable, madeWithNoBucketsHasOne)
{
    for (int requested : {0, -5})
    {
        ProbeTable table(requested);
        EXPECT_EQ(table.BucketCount(), 1);
        Entry a(3), b(4);
        table.Add(&a);
        table.Add(&b);
        Entry probe(4);
        EXPECT_EQ(table.Find(&probe), &b);
    }
}

TEST(AHashTable, findsTheLaterOfTwoEqualKeysAndRemovesOnlyIt)
{
    ProbeTable table(0);
    Entry earlier(7, 1), later(7, 2);
    table.Add(&earlier);
    table.Add(&later);
    EXPECT_EQ(table.GetCount(), 2);
    Entry probe(7);
    EXPECT_EQ(table.Find(&probe), &later);
    table.Remove(&probe);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.Find(&probe), &earlier);
    table.Remove(&probe);
    EXPECT_EQ(table.Find(&probe), nullptr);
    EXPECT_EQ(table.GetCount(), 0);
    table.Remove(&probe);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(AHashTable, ignoresNullElementsAndProbes)
{
    HashTable<Entry> table(5);
    table.Add(nullptr);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    table.Remove(nullptr);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(AHashTable, iteratesBucketByBucketEachChainFromItsHead)
{
    HashTable<Entry> table(4);
    EXPECT_EQ(table.GetFirst(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);
    // Buckets: 1 <- 1, 5 ; 3 <- 3 ; 0 <- 8
    Entry e1(1), e5(5), e3(3), e8(8);
    for (Entry* e : {&e1, &e5, &e3, &e8})
        table.Add(e);
    std::vector<int> seen;
    for (Entry* e = table.GetFirst(); e; e = table.GetNext())
        seen.push_back(e->code);
    EXPECT_EQ(seen, (std::vector<int>{8, 5, 1, 3}));
    EXPECT_EQ(table.GetNext(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);
}

TEST(AHashTable, visitsEveryElementOnceInALargerTable)
{
    HashTable<Entry> table(13);
    std::vector<Entry> entries;
    entries.reserve(200);
    for (int i = 0; i < 200; ++i)
        entries.emplace_back(i * 31 + 5);
    for (Entry& e : entries)
        table.Add(&e);
    std::multiset<int> seen;
    for (Entry* e = table.GetFirst(); e; e = table.GetNext())
        seen.insert(e->code);
    ASSERT_EQ(seen.size(), 200u);
    for (const Entry& e : entries)
        EXPECT_EQ(seen.count(e.code), 1u);
}

TEST(AHashTable, deletesWhatItDropsOnlyWhenOwning)
{
    Entry::alive = 0;
    {
        HashTable<Entry> table(3);
        table.SetOwnsItems(1);
        for (int i = 0; i < 10; ++i)
            table.Add(new Entry(i));
        Entry probe(4);
        table.Remove(&probe);
        EXPECT_EQ(Entry::alive, 10); // nine held plus the probe
    }
    EXPECT_EQ(Entry::alive, 0);

    Entry kept(1);
    {
        HashTable<Entry> table(3);
        table.Add(&kept);
        Entry probe(1);
        table.Remove(&probe);
        table.Add(&kept);
    }
    EXPECT_EQ(Entry::alive, 1);
}

TEST(AHashTable, keepsAnOutOfRangeBucketWithinTheArray)
{
    HashTable<Wild> table(7);
    std::vector<Wild> wild(20);
    for (int i = 0; i < 20; ++i)
        wild[i].code = i - 10;
    for (Wild& w : wild)
        table.Add(&w);
    for (Wild& w : wild)
    {
        Wild probe;
        probe.code = w.code;
        EXPECT_EQ(table.Find(&probe), &w) << w.code;
    }
}

} // namespace hash_table_test
