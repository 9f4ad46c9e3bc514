#include "Common/foundation/RefCountPtr.h"
#include "Common/foundation/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace table_test {

namespace
{
struct Item
{
    int key;
    int tag;
};

// Every element a table hands to freeItem, in order.
std::vector<Item*> g_freed;

void RecordFree(Item* item)
{
    g_freed.push_back(item);
}

// Reads the protected fields of a table.
template <class T, class P> struct Probe : Table<T, P>
{
    using Table<T, P>::Table;
    using Table<T, P>::operator=;
    int LastIndex() const { return this->lastIndex; }
    int GrowBy() const { return this->growBy; }
    int OwnsItems() const { return this->ownsItems; }
    const P* Slots() const { return this->items; }
};

using ItemTable = Probe<Item, Item*>;

// Owns a fixed set of items and lists a table's contents by tag.
struct Items
{
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i)
            store.push_back(std::make_unique<Item>(Item{i, i}));
    }
    Item* operator[](int i) { return store[i].get(); }
    std::vector<std::unique_ptr<Item>> store;
};

template <class Tbl> std::vector<int> Tags(Tbl& table)
{
    std::vector<int> tags;
    for (int i = 0; i < table.GetCount(); ++i)
        tags.push_back(table.GetAt(i)->tag);
    return tags;
}

class TableTest : public ::testing::Test
{
protected:
    void SetUp() override { g_freed.clear(); }
};
} // namespace

TEST_F(TableTest, growsLinearlyBySixtyFourSlotsFromThirtyTwo)
{
    struct Case
    {
        int adds;
        int lastIndex;
    };
    const Case cases[] = {{1, 31}, {32, 31}, {33, 95}, {96, 95}, {97, 159}, {160, 159}, {161, 223}, {300, 351}};
    for (const Case& c : cases)
    {
        Items items(c.adds);
        ItemTable table(&RecordFree);
        for (int i = 0; i < c.adds; ++i)
            table.Add(items[i]);
        EXPECT_EQ(table.GetCount(), c.adds) << c.adds;
        EXPECT_EQ(table.LastIndex(), c.lastIndex) << c.adds;
        EXPECT_EQ(table.GrowBy(), 64);
        for (int i = 0; i < c.adds; ++i)
            ASSERT_EQ(table.GetAt(i), items[i]) << "element " << i << " after " << c.adds << " adds";
    }
}

TEST_F(TableTest, takesThirtyTwoElementsWithoutReallocating)
{
    Items items(33);
    ItemTable table(&RecordFree);
    const Item* const* before = table.Slots();
    for (int i = 0; i < 32; ++i)
        table.Add(items[i]);
    EXPECT_EQ(table.Slots(), before);
    table.Add(items[32]);
    EXPECT_NE(table.Slots(), before);
    EXPECT_EQ(table.LastIndex(), 95);
}

TEST_F(TableTest, honoursTheCapacityItIsMadeWith)
{
    Items items(6);
    ItemTable table(5, &RecordFree);
    EXPECT_EQ(table.LastIndex(), 4);
    for (int i = 0; i < 5; ++i)
        table.Add(items[i]);
    EXPECT_EQ(table.LastIndex(), 4);
    table.Add(items[5]);
    EXPECT_EQ(table.LastIndex(), 68);
    EXPECT_EQ(Tags(table), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(TableTest, refusesASlotArrayOfTwoToTheThirtySlots)
{
    EXPECT_THROW(ItemTable(1 << 30, &RecordFree), std::bad_alloc);
}

TEST_F(TableTest, ignoresNullAndAnswersNullOutOfRange)
{
    Items items(1);
    ItemTable table(&RecordFree);
    table.Add(nullptr);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetLast(), nullptr);
    table.Add(items[0]);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetAt(-1), nullptr);
    EXPECT_EQ(table.GetAt(1), nullptr);
    EXPECT_EQ(table.GetLast(), items[0]);
}

TEST_F(TableTest, insertsOnlyWithinZeroToCount)
{
    struct Case
    {
        int index;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {0, {9, 0, 1, 2}}, {1, {0, 9, 1, 2}}, {3, {0, 1, 2, 9}}, {4, {0, 1, 2}}, {-1, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        Items items(3);
        Item extra{9, 9};
        ItemTable table(&RecordFree);
        for (int i = 0; i < 3; ++i)
            table.Add(items[i]);
        table.InsertAt(c.index, &extra);
        EXPECT_EQ(Tags(table), c.expected) << "insert at " << c.index;
        table.InsertAt(1, nullptr);
        EXPECT_EQ(Tags(table), c.expected) << "null insert after " << c.index;
    }
}

TEST_F(TableTest, insertsAcrossAGrowthStep)
{
    Items items(33);
    ItemTable table(&RecordFree);
    for (int i = 0; i < 32; ++i)
        table.Add(items[i]);
    table.InsertAt(0, items[32]);
    EXPECT_EQ(table.LastIndex(), 95);
    ASSERT_EQ(table.GetCount(), 33);
    EXPECT_EQ(table.GetAt(0), items[32]);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(table.GetAt(i + 1), items[i]);
}

TEST_F(TableTest, removeAllOnAnOwningTableFreesInIndexOrderAndStartsAgain)
{
    auto* table = new ItemTable(&RecordFree);
    table->SetOwnsItems(1);
    std::vector<Item*> added;
    for (int i = 0; i < 100; ++i)
    {
        added.push_back(new Item{i, i});
        table->Add(added.back());
    }
    table->RemoveAll();
    EXPECT_EQ(g_freed, added);
    EXPECT_EQ(table->GetCount(), 0);
    EXPECT_EQ(table->LastIndex(), 31);
    EXPECT_EQ(table->GrowBy(), 64);
    EXPECT_EQ(table->OwnsItems(), 1);
    for (Item* item : added)
        delete item;

    // Still owning: what is added now is freed at destruction.
    Item* later = new Item{7, 7};
    table->Add(later);
    g_freed.clear();
    delete table;
    EXPECT_EQ(g_freed, std::vector<Item*>{later});
    delete later;
}

TEST_F(TableTest, nonOwningTableFreesNothing)
{
    Items items(3);
    {
        ItemTable table(&RecordFree);
        for (int i = 0; i < 3; ++i)
            table.Add(items[i]);
        table.RemoveAt(0);
        table.Remove(items[1]);
        table.RemoveAll();
        table.Add(items[2]);
    }
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(TableTest, owningTableFreesWhatItDropsButNotWhatIsDetachedOrMoved)
{
    Items items(6);
    {
        ItemTable table(&RecordFree);
        table.SetOwnsItems(1);
        for (int i = 0; i < 5; ++i)
            table.Add(items[i]);
        table.Detach(0);
        table.Move(0, 3);
        EXPECT_TRUE(g_freed.empty());
        EXPECT_EQ(Tags(table), (std::vector<int>{2, 3, 4, 1}));
        table.RemoveAt(1);
        EXPECT_EQ(g_freed, std::vector<Item*>{items[3]});
        table.SetAt(0, items[5]);
        EXPECT_EQ(g_freed, (std::vector<Item*>{items[3], items[2]}));
        g_freed.clear();
    }
    // Destruction frees what is left, in index order.
    EXPECT_EQ(g_freed, (std::vector<Item*>{items[5], items[4], items[1]}));
}

TEST_F(TableTest, setAtOfTheElementAlreadyThereDoesNotFreeIt)
{
    Items items(2);
    ItemTable table(&RecordFree);
    table.SetOwnsItems(1);
    table.Add(items[0]);
    table.Add(items[1]);
    table.SetAt(1, items[1]);
    table.SetAt(0, nullptr);
    table.SetAt(2, items[0]);
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(Tags(table), (std::vector<int>{0, 1}));
    table.SetOwnsItems(0);
}

TEST_F(TableTest, detachAndRemoveAtIgnoreIndexesOutOfRange)
{
    Items items(2);
    ItemTable table(&RecordFree);
    table.SetOwnsItems(1);
    table.Add(items[0]);
    table.Add(items[1]);
    for (int index : {-1, 2, 100})
    {
        table.Detach(index);
        table.RemoveAt(index);
        table.SetAt(index, items[0]);
    }
    EXPECT_EQ(Tags(table), (std::vector<int>{0, 1}));
    EXPECT_TRUE(g_freed.empty());
    table.SetOwnsItems(0);
}

TEST_F(TableTest, movesAnElementToItsNewIndex)
{
    struct Case
    {
        int from;
        int to;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {0, 2, {1, 2, 0, 3}},  {3, 0, {3, 0, 1, 2}},  {1, 3, {0, 2, 3, 1}}, {2, 1, {0, 2, 1, 3}},
        {0, 3, {1, 2, 3, 0}},  {3, 2, {0, 1, 3, 2}},  {2, 2, {0, 1, 2, 3}}, {-1, 2, {0, 1, 2, 3}},
        {0, 4, {0, 1, 2, 3}},  {4, 0, {0, 1, 2, 3}},  {1, -1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Items items(4);
        ItemTable table(&RecordFree);
        table.SetOwnsItems(1);
        for (int i = 0; i < 4; ++i)
            table.Add(items[i]);
        table.Move(c.from, c.to);
        EXPECT_EQ(Tags(table), c.expected) << "Move(" << c.from << ", " << c.to << ")";
        EXPECT_EQ(table.LastIndex(), 31);
        table.SetOwnsItems(0);
    }
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(TableTest, movesInAFullTableWithoutGrowing)
{
    Items items(32);
    ItemTable table(&RecordFree);
    for (int i = 0; i < 32; ++i)
        table.Add(items[i]);
    table.Move(31, 0);
    EXPECT_EQ(table.LastIndex(), 31);
    EXPECT_EQ(table.GetAt(0), items[31]);
    EXPECT_EQ(table.GetAt(31), items[30]);
}

TEST_F(TableTest, iteratesOnceInIndexOrder)
{
    Items items(2);
    ItemTable table(&RecordFree);
    EXPECT_EQ(table.GetFirst(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);
    table.Add(items[0]);
    table.Add(items[1]);
    EXPECT_EQ(table.GetFirst(), items[0]);
    EXPECT_EQ(table.GetNext(), items[1]);
    EXPECT_EQ(table.GetNext(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);

    std::vector<Item*> seen;
    for (Item* item = table.GetFirst(); item; item = table.GetNext())
        seen.push_back(item);
    EXPECT_EQ(seen, (std::vector<Item*>{items[0], items[1]}));
}

TEST_F(TableTest, findsAndRemovesOnlyTheFirstOfADuplicate)
{
    Items items(2);
    ItemTable table(&RecordFree);
    table.SetOwnsItems(1);
    table.Add(items[0]);
    table.Add(items[1]);
    table.Add(items[0]);
    EXPECT_EQ(table.IndexOf(items[0]), 0);
    EXPECT_EQ(table.IndexOf(items[1]), 1);
    Item absent{5, 5};
    EXPECT_EQ(table.IndexOf(&absent), -1);
    table.Remove(&absent);
    EXPECT_EQ(table.GetCount(), 3);
    table.Remove(items[0]);
    EXPECT_EQ(g_freed, std::vector<Item*>{items[0]});
    EXPECT_EQ(Tags(table), (std::vector<int>{1, 0}));
    table.SetOwnsItems(0);
}

TEST_F(TableTest, assignmentFreesTheTargetsElementsAndLeavesItNonOwning)
{
    Items items(4);
    ItemTable source(&RecordFree);
    source.SetOwnsItems(1);
    for (int i = 0; i < 33; ++i)
        source.Add(items[i % 2]);
    ItemTable target(&RecordFree);
    target.SetOwnsItems(1);
    target.Add(items[2]);
    target.Add(items[3]);

    target = source;
    EXPECT_EQ(g_freed, (std::vector<Item*>{items[2], items[3]}));
    EXPECT_EQ(target.OwnsItems(), 0);
    EXPECT_EQ(target.GrowBy(), 64);
    EXPECT_EQ(target.GetCount(), 33);
    EXPECT_EQ(target.LastIndex(), source.LastIndex());
    EXPECT_NE(target.Slots(), source.Slots());
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(target.GetAt(i), source.GetAt(i));

    g_freed.clear();
    target = target;
    EXPECT_EQ(target.GetCount(), 33);
    EXPECT_TRUE(g_freed.empty());
    source.SetOwnsItems(0);
}

// ---- handle tables --------------------------------------------------------

namespace
{
struct Counted
{
    explicit Counted(int tag) : tag(tag) { ++alive; }
    ~Counted() { --alive; }
    int tag;
    static int alive;
};
int Counted::alive = 0;

using Handle = RefCountPtr<Counted>;
using HandleTable = Probe<Counted, Handle>;

std::vector<int> g_freedTags;
void RecordHandle(Handle h)
{
    g_freedTags.push_back(h->tag);
}

LONG Refs(const Handle& h)
{
    return h.GetRep()->count;
}
} // namespace

TEST(AHandleTable, holdsAReferenceForEverySlotAndReleasesItWhenDropped)
{
    Counted::alive = 0;
    g_freedTags.clear();
    Handle a(new Counted(1)), b(new Counted(2));
    {
        HandleTable table(&RecordHandle);
        table.Add(a);
        table.Add(b);
        table.Add(a);
        table.Add(Handle());
        EXPECT_EQ(table.GetCount(), 3);
        EXPECT_EQ(Refs(a), 3);
        EXPECT_EQ(Refs(b), 2);
        EXPECT_EQ(table.IndexOf(a), 0);
        EXPECT_EQ(table.IndexOf(Handle(new Counted(3))), -1);
        EXPECT_TRUE(table.GetAt(3).IsNull());

        table.Detach(0);
        EXPECT_EQ(Refs(a), 2);
        table.Move(1, 0);
        EXPECT_EQ(table.GetAt(0), a);
        EXPECT_EQ(Refs(a), 2);

        HandleTable copy(table);
        EXPECT_EQ(Refs(a), 3);
        EXPECT_EQ(Refs(b), 3);
        EXPECT_EQ(copy.OwnsItems(), 0);
        EXPECT_EQ(copy.LastIndex(), table.LastIndex());

        table.SetOwnsItems(1);
        table.RemoveAll();
        EXPECT_EQ(g_freedTags, (std::vector<int>{1, 2}));
        EXPECT_EQ(Refs(a), 2);
        EXPECT_EQ(Refs(b), 2);
    }
    EXPECT_EQ(Refs(a), 1);
    EXPECT_EQ(Refs(b), 1);
    EXPECT_EQ(Counted::alive, 2);
    a.Reset(nullptr);
    b.Reset(nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

TEST(AHandleTable, isTheLastHolderAfterItsElementsWereHandedIn)
{
    Counted::alive = 0;
    {
        HandleTable table(nullptr);
        for (int i = 0; i < 40; ++i)
            table.Add(Handle(new Counted(i)));
        EXPECT_EQ(Counted::alive, 40);
        table.SetAt(0, Handle(new Counted(99)));
        EXPECT_EQ(Counted::alive, 40);
        table.RemoveAt(1);
        EXPECT_EQ(Counted::alive, 39);
        EXPECT_EQ(table.GetAt(0)->tag, 99);
        EXPECT_EQ(table.GetAt(1)->tag, 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// ---- sorted tables ----------------------------------------------------------

namespace
{
// An element type with its own less-than test.
struct Ranked
{
    int rank;
    int serial;
    bool operator<(const Ranked& other) const { return rank < other.rank; }
};

// An element type with a counted comparison.
struct Keyed
{
    int key;
    int serial;
};
int g_comparisons = 0;

// Keys in descending order, ignoring ASCII case.
struct NamePair
{
    std::string key;
};

int LowerCompare(const std::string& a, const std::string& b)
{
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(a).compare(lower(b));
}
} // namespace
} // namespace table_test

// The table's comparisons are specialised where the template lives.
template <> struct STableCompare<table_test::Keyed, table_test::Keyed*>
{
    static int Compare(const table_test::Keyed* a, const table_test::Keyed* b)
    {
        ++table_test::g_comparisons;
        return a->key < b->key ? -1 : (a->key > b->key ? 1 : 0);
    }
};

template <> struct STableCompare<table_test::NamePair, table_test::NamePair*>
{
    static int Compare(const table_test::NamePair* a, const table_test::NamePair* b)
    {
        int c = table_test::LowerCompare(a->key, b->key);
        return c > 0 ? -1 : (c < 0 ? 1 : 0);
    }
};

namespace table_test {

namespace
{
// A faulty comparison that calls every pair "before", equal ones included.
struct Unordered
{
    int serial;
};
} // namespace
} // namespace table_test

template <> struct STableCompare<table_test::Unordered, table_test::Unordered*>
{
    static int Compare(const table_test::Unordered*, const table_test::Unordered*) { return -1; }
};

namespace table_test {

TEST(ASortedTable, staysWithinItsSlotsEvenWithAComparisonThatNeverAnswersEqual)
{
    for (int size : {2, 3, 16, 17, 100, 1000})
    {
        std::vector<Unordered> elements(static_cast<size_t>(size));
        STable<Unordered> table;
        for (int i = 0; i < size; ++i)
        {
            elements[i].serial = i;
            table.Add(&elements[i]);
        }
        table.Sort();
        ASSERT_EQ(table.GetCount(), size);
        std::vector<int> serials;
        for (int i = 0; i < size; ++i)
            serials.push_back(table.GetAt(i)->serial);
        std::sort(serials.begin(), serials.end());
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(serials[i], i) << "an element was lost or doubled at size " << size;
        Unordered extra{size};
        EXPECT_EQ(table.InsertSorted(&extra), 0);
        EXPECT_EQ(table.GetCount(), size + 1);
    }
}

TEST(ASortedTable, comparesEqualElementsOfALessThanTypeAsZero)
{
    Ranked low{1, 0}, high{2, 0}, same{1, 1};
    EXPECT_LT((STable<Ranked>::Compare(&low, &high)), 0);
    EXPECT_GT((STable<Ranked>::Compare(&high, &low)), 0);
    EXPECT_EQ((STable<Ranked>::Compare(&low, &same)), 0);
    EXPECT_EQ((STable<Ranked>::Compare(&low, &low)), 0);
}

TEST(ASortedTable, insertsAnEqualElementAfterTheOnesAlreadyThere)
{
    Ranked r[] = {{1, 0}, {2, 1}, {2, 2}, {3, 3}, {2, 4}, {0, 5}};
    STable<Ranked> table;
    for (int i = 0; i < 4; ++i)
        table.InsertSorted(&r[i]);
    EXPECT_EQ(table.InsertSorted(&r[4]), 3);
    EXPECT_EQ(table.InsertSorted(&r[5]), 0);
    std::vector<int> serials;
    for (int i = 0; i < table.GetCount(); ++i)
        serials.push_back(table.GetAt(i)->serial);
    EXPECT_EQ(serials, (std::vector<int>{5, 0, 1, 2, 4, 3}));
    EXPECT_EQ(table.InsertSorted(nullptr), -1);
    EXPECT_EQ(table.GetCount(), 6);
}

TEST(ASortedTable, sortsManyEqualKeysInOrderKeepingTheirOrder)
{
    std::mt19937 random(20261216);
    for (int size : {2, 3, 17, 64, 1000})
    {
        for (int distinct : {1, 2, 5})
        {
            std::vector<Ranked> elements;
            for (int i = 0; i < size; ++i)
                elements.push_back({static_cast<int>(random() % distinct), i});
            STable<Ranked> table;
            for (Ranked& e : elements)
                table.Add(&e);
            table.Sort();

            std::vector<Ranked> expected = elements;
            std::stable_sort(expected.begin(), expected.end());
            ASSERT_EQ(table.GetCount(), size);
            for (int i = 0; i < size; ++i)
            {
                ASSERT_EQ(table.GetAt(i)->rank, expected[i].rank) << size << "/" << distinct << " at " << i;
                ASSERT_EQ(table.GetAt(i)->serial, expected[i].serial) << size << "/" << distinct << " at " << i;
            }
        }
    }
}

TEST(ASortedTable, ordersHandlesByTheirObjects)
{
    using RankedHandle = RefCountPtr<Ranked>;
    STable<Ranked, RankedHandle> table;
    const int ranks[] = {3, 1, 2, 1, 0};
    for (int i = 0; i < 5; ++i)
        table.Add(RankedHandle(new Ranked{ranks[i], i}));
    table.Sort();
    EXPECT_EQ(table.InsertSorted(RankedHandle(new Ranked{1, 5})), 3);
    std::vector<int> serials;
    for (int i = 0; i < table.GetCount(); ++i)
        serials.push_back(table.GetAt(i)->serial);
    EXPECT_EQ(serials, (std::vector<int>{4, 1, 3, 5, 2, 0}));
    RankedHandle probe(new Ranked{2, -1});
    EXPECT_EQ(table.FindIndex(probe), 4);
    EXPECT_EQ(table.FindIndex(RankedHandle()), -1);
    EXPECT_EQ(table.Find(probe)->serial, 2);
}

TEST(ASortedTable, sortsWithoutComparingWhenThereIsNothingToOrder)
{
    Keyed one{1, 0};
    STable<Keyed> table;
    g_comparisons = 0;
    table.Sort();
    table.Add(&one);
    table.Sort();
    EXPECT_EQ(g_comparisons, 0);
    Keyed two{0, 1};
    table.Add(&two);
    table.Sort();
    EXPECT_GT(g_comparisons, 0);
    EXPECT_EQ(table.GetAt(0), &two);
}

TEST(ASortedTable, findsTheLowestEqualElementByBinarySearch)
{
    std::vector<Keyed> elements;
    for (int i = 0; i < 200; ++i)
        elements.push_back({(i * 7919) % 50, i}); // each key 0..49 four times
    STable<Keyed> table;
    for (Keyed& e : elements)
        table.Add(&e);
    table.Sort();
    for (int key = -1; key <= 50; ++key)
    {
        Keyed probe{key, -1};
        int index = table.FindIndex(&probe);
        if (key < 0 || key >= 50)
        {
            EXPECT_EQ(index, -1) << key;
            EXPECT_EQ(table.Find(&probe), nullptr) << key;
            continue;
        }
        ASSERT_EQ(index, key * 4) << key;
        EXPECT_EQ(table.Find(&probe)->key, key);
    }
    EXPECT_EQ(table.FindIndex(nullptr), -1);
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

TEST(ASortedTable, keepsDescendingCaseInsensitiveKeysWithEqualsAfterwards)
{
    NamePair b{"b.jpg"}, a{"A.jpg"}, bUpper{"B.JPG"};
    STable<NamePair> table;
    table.InsertSorted(&b);
    table.InsertSorted(&a);
    EXPECT_EQ(table.GetAt(0), &b);
    EXPECT_EQ(table.InsertSorted(&bUpper), 1);
    EXPECT_EQ(table.GetAt(0), &b);
    EXPECT_EQ(table.GetAt(1), &bUpper);
    EXPECT_EQ(table.GetAt(2), &a);
    NamePair probe{"a.JPG"};
    EXPECT_EQ(table.FindIndex(&probe), 2);
}

TEST(ASortedTable, ordersWideStringsByCodeUnit)
{
    WCHAR s1[] = u"b", s2[] = u"B", s3[] = u"\u00e9", s4[] = u"ba", s5[] = u"";
    STable<WCHAR> table;
    for (WCHAR* s : {s1, s2, s3, s4, s5})
        table.Add(s);
    table.Sort();
    std::vector<std::u16string> order;
    for (int i = 0; i < table.GetCount(); ++i)
        order.emplace_back(table.GetAt(i));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"", u"B", u"b", u"ba", u"\u00e9"}));
    WCHAR key[] = u"ba";
    EXPECT_EQ(table.Find(key), s4);
}

// ---- stacks ---------------------------------------------------------------

TEST(AStack, popsFromTheEndAndFreesOnlyWhenOwning)
{
    Counted::alive = 0;
    Stack<Counted> stack;
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.Top(), nullptr);
    Counted* first = new Counted(1);
    Counted* second = new Counted(2);
    stack.Push(first);
    stack.Push(second);
    EXPECT_EQ(stack.Top(), second);
    stack.Pop();
    EXPECT_EQ(stack.Top(), first);
    EXPECT_EQ(Counted::alive, 2); // not owning: the popped element lives
    delete second;
    stack.SetOwnsItems(1);
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(Counted::alive, 0); // owning: freed with the element deleter
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 0);
}

// ---- string tables --------------------------------------------------------

namespace
{
WCHAR* NewString(const std::u16string& text)
{
    WCHAR* s = new WCHAR[text.size() + 1];
    std::copy(text.begin(), text.end(), s);
    s[text.size()] = 0;
    return s;
}

std::vector<std::u16string> Contents(StringTable& table)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < table.GetCount(); ++i)
        out.emplace_back(table.GetAt(i));
    return out;
}
} // namespace

TEST(AStringTable, sortsOrdinallyOrIgnoringCase)
{
    struct Case
    {
        int ignoreCase;
        std::vector<std::u16string> expected;
    };
    const std::vector<std::u16string> input = {u"beta", u"Alpha", u"_x", u"alpha2", u"Beta", u"a"};
    const Case cases[] = {
        {0, {u"Alpha", u"Beta", u"_x", u"a", u"alpha2", u"beta"}},
        // Case-insensitive comparison lowers letters, so "_" (0x5F) sorts
        // before every letter.
        {1, {u"_x", u"a", u"Alpha", u"alpha2", u"beta", u"Beta"}},
    };
    for (const Case& c : cases)
    {
        StringTable table(4);
        table.SetOwnsItems(1);
        for (const auto& s : input)
            table.Add(NewString(s));
        table.Sort(c.ignoreCase);
        EXPECT_EQ(Contents(table), c.expected) << c.ignoreCase;
    }
}

TEST(AStringTable, insertsIgnoringCaseAndFindsOrdinally)
{
    StringTable table;
    table.SetOwnsItems(1);
    EXPECT_EQ(table.InsertSorted(NewString(u"delta")), 0);
    EXPECT_EQ(table.InsertSorted(NewString(u"Bravo")), 0);
    EXPECT_EQ(table.InsertSorted(NewString(u"charlie")), 1);
    EXPECT_EQ(table.InsertSorted(NewString(u"BRAVO")), 1);
    EXPECT_EQ(table.InsertSorted(nullptr), -1);
    EXPECT_EQ(Contents(table), (std::vector<std::u16string>{u"Bravo", u"BRAVO", u"charlie", u"delta"}));

    table.Sort(0);
    WCHAR** slot = table.Find(u"charlie");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(std::u16string(*slot), u"charlie");
    EXPECT_EQ(slot - table.Find(u"BRAVO"), 2);
    EXPECT_EQ(table.Find(u"CHARLIE"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

} // namespace table_test
