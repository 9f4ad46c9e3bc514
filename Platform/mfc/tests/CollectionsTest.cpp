#include "Platform/mfc/Collections.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

namespace collections_test {

namespace
{
template <class F>
bool ThrowsInvalidArg(F f)
{
    try
    {
        f();
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}
} // namespace

TEST(ACArray, addsInsertsAndRemovesLikeTheFramework)
{
    CDWordArray a;
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(20), 1);
    a.InsertAt(1, 15);
    a.InsertAt(0, 5, 2);
    ASSERT_EQ(a.GetSize(), 5);
    const DWORD expected[] = {5, 5, 10, 15, 20};
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        EXPECT_EQ(a[i], expected[i]);
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetAt(0), 10u);
    a.SetAt(0, 11);
    a.ElementAt(1) = 16;
    EXPECT_EQ(a.GetData()[0], 11u);
    EXPECT_EQ(a.GetData()[1], 16u);
    EXPECT_EQ(a.GetUpperBound(), 2);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ACArray, growsWithSetAtGrowAndSetSize)
{
    CUIntArray a;
    a.SetAtGrow(3, 7);
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[3], 7u);
    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
    a.InsertAt(5, 9); // past the end: grows first
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[5], 9u);
}

TEST(ACArray, appendsAndCopiesEvenItself)
{
    CStringArray a, b;
    a.Add(u"x");
    a.Add(u"y");
    b.Add(u"z");
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[2], u"y");
    EXPECT_EQ(a.Append(a), 2);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[3], u"y");
    a.Copy(b);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], u"z");
    a.Add(a[0]); // an element of its own
    EXPECT_EQ(a[3], u"z");
    a.InsertAt(0, &b);
    EXPECT_EQ(a.GetSize(), 7);
}

TEST(ACArray, refusesBadIndexes)
{
    CPtrArray a;
    a.Add(nullptr);
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(1); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(-1); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAt(5, nullptr); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(0, 2); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAtGrow(-1, nullptr); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetSize(-1); }));
    EXPECT_FALSE(ThrowsInvalidArg([&] { a.GetAt(0); }));
}

TEST(ATypedPtrArray, handsBackTheElementType)
{
    int values[3] = {1, 2, 3};
    CTypedPtrArray<CPtrArray, int*> a;
    for (int& v : values)
        a.Add(&v);
    EXPECT_EQ(*a[2], 3);
    EXPECT_EQ(a.GetAt(0), &values[0]);
    a[1] = &values[0];
    EXPECT_EQ(a.GetAt(1), &values[0]);
}

TEST(ACList, walksBothWaysAndEditsAtPositions)
{
    CStringList list;
    list.AddTail(u"b");
    list.AddTail(u"c");
    POSITION a = list.AddHead(u"a");
    list.InsertAfter(a, u"a2");
    POSITION c = list.Find(u"c");
    ASSERT_NE(c, nullptr);
    list.InsertBefore(c, u"b2");
    EXPECT_EQ(list.GetCount(), 5);

    CString forward;
    for (POSITION p = list.GetHeadPosition(); p != nullptr;)
        forward += list.GetNext(p) + u",";
    EXPECT_EQ(forward, u"a,a2,b,b2,c,");
    CString backward;
    for (POSITION p = list.GetTailPosition(); p != nullptr;)
        backward += list.GetPrev(p) + u",";
    EXPECT_EQ(backward, u"c,b2,b,a2,a,");

    list.RemoveAt(list.Find(u"b"));
    EXPECT_EQ(list.Find(u"b"), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), u"b2");
    EXPECT_EQ(list.FindIndex(9), nullptr);
    list.SetAt(list.FindIndex(0), u"A");
    EXPECT_EQ(list.RemoveHead(), u"A");
    EXPECT_EQ(list.RemoveTail(), u"c");
    EXPECT_EQ(list.GetHead(), u"a2");
    EXPECT_EQ(list.GetTail(), u"b2");
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetHead(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveTail(); }));
}

TEST(ACList, findsAfterAGivenPositionAndAppendsLists)
{
    CList<int, int> list;
    for (int v : {1, 2, 1, 3, 1})
        list.AddTail(v);
    POSITION first = list.Find(1);
    POSITION second = list.Find(1, first);
    POSITION third = list.Find(1, second);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(list.Find(1, third), nullptr);
    CList<int, int> other;
    other.AddTail(8);
    other.AddTail(9);
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetHead(), 8);
    EXPECT_EQ(list.GetTail(), 9);
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), 9);
}

TEST(ACMap, looksUpSetsAndRemoves)
{
    CMapStringToPtr map;
    int a = 1, b = 2;
    map.SetAt(u"alpha", &a);
    map[u"beta"] = &b;
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup(u"alpha", found));
    EXPECT_EQ(found, &a);
    EXPECT_FALSE(map.Lookup(u"ALPHA", found)); // keys are exact
    map.SetAt(u"alpha", &b);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.Lookup(u"alpha", found));
    EXPECT_EQ(found, &b);
    EXPECT_TRUE(map.RemoveKey(u"alpha"));
    EXPECT_FALSE(map.RemoveKey(u"alpha"));
    EXPECT_FALSE(map.Lookup(u"alpha", found));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(ACMap, bucketsIntegerKeysByTheirValueShiftedRightByFour)
{
    // Keys 0..15 share bucket 0 and 16..31 bucket 1 of 17: a walk meets all
    // of bucket 0 (newest first) before any of bucket 1.
    CMap<int, int, int, int> map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    for (int key : {16, 1, 17, 2})
        map[key] = key * 10;
    std::vector<int> order;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr)
    {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(value, key * 10);
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 17, 16}));
    EXPECT_EQ(HashKey<int>(-16), 0x0FFFFFFFu);
}

TEST(ACMap, agreesWithAStandardMapOverManyRandomOperations)
{
    CMap<int, int, int, int> map;
    map.InitHashTable(5003);
    std::map<int, int> reference;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        const int key = static_cast<int>(random() % 3000) - 1000;
        switch (random() % 3)
        {
        case 0:
            map.SetAt(key, i);
            reference[key] = i;
            break;
        case 1:
            EXPECT_EQ(map.RemoveKey(key) != FALSE, reference.erase(key) == 1);
            break;
        default: {
            int value = 0;
            const bool found = map.Lookup(key, value) != FALSE;
            const auto it = reference.find(key);
            ASSERT_EQ(found, it != reference.end());
            if (found)
            {
                EXPECT_EQ(value, it->second);
            }
        }
        }
    }
    EXPECT_EQ(map.GetCount(), static_cast<INT_PTR>(reference.size()));
    std::map<int, int> walked;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;)
    {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(walked.emplace(key, value).second);
    }
    EXPECT_EQ(walked, reference);
}

TEST(ACMap, letsTheEntryJustWalkedBeRemoved)
{
    CMapStringToString map;
    for (const char16_t* k : {u"a", u"b", u"c", u"d", u"e"})
        map[k] = CString(k) + u"!";
    std::set<std::u16string> seen;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;)
    {
        CString key, value;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(value, key + u"!");
        seen.insert(key.str());
        map.RemoveKey(key);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    POSITION none = nullptr;
    CString k, v;
    EXPECT_TRUE(ThrowsInvalidArg([&] { map.GetNextAssoc(none, k, v); }));
}

TEST(ACMap, refusesANewTableSizeOnceFilled)
{
    CMapPtrToPtr map;
    map.InitHashTable(101);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    int x = 0;
    map[&x] = &x;
    EXPECT_TRUE(ThrowsInvalidArg([&] { map.InitHashTable(7); }));
    void* v = nullptr;
    EXPECT_TRUE(map.Lookup(&x, v));
}

TEST(ATypedPtrMap, storesTypedValuesUnderStringKeys)
{
    struct Item
    {
        int n;
    };
    Item one{1}, two{2};
    CTypedPtrMap<CMapStringToPtr, CString, Item*> map;
    map.SetAt(u"one", &one);
    map[u"two"] = &two;
    Item* found = nullptr;
    EXPECT_TRUE(map.Lookup(u"two", found));
    EXPECT_EQ(found->n, 2);
    int sum = 0;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;)
    {
        CString key;
        Item* item = nullptr;
        map.GetNextAssoc(pos, key, item);
        sum += item->n;
    }
    EXPECT_EQ(sum, 3);
    CMapWordToPtr words;
    words[7] = &one;
    void* p = nullptr;
    EXPECT_TRUE(words.Lookup(7, p));
    EXPECT_EQ(p, &one);
}

} // namespace collections_test
