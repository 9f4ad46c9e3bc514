// Entry groups: distribution by one field, group order, counts and removal.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kSize = 8;
constexpr int kKeywords = 22;
constexpr int kTitle = 5;

struct Fixture
{
    Fixture() : dm(u"", 0) { dm.Initialize(); }
    DirEntryRefCountPtr File(const std::string& name, size_t bytes)
    {
        return dm.GetDirEntry(W(scratch.File(name, std::string(bytes, 'x'))).c_str());
    }
    ScratchFolder scratch;
    CDataManager dm;
};

std::vector<std::string> Names(CGroupTable& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetGroupCount(); ++i)
    {
        CWideString name;
        EXPECT_TRUE(table.GetGroupName(i, name));
        names.push_back(N(name));
    }
    return names;
}
} // namespace

TEST(AGroupTable, splitsEntriesByOneFieldInValueOrderWithFoldersFirst)
{
    Fixture f;
    CGroupTable table(kSize, -1, 0);
    for (auto [name, bytes] : {std::pair{"c.jpg", 3}, {"a.jpg", 1}, {"b.jpg", 2}, {"d.jpg", 1}})
        table.AddEntry(f.File(name, static_cast<size_t>(bytes)));
    table.AddEntry(f.dm.GetDirEntry(W(f.scratch.Folder("sub")).c_str()));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Other", "1", "2", "3"}));
    EXPECT_EQ(table.GetGroupEntryCount(1, TRUE), 2);
    EXPECT_EQ(table.GetGroupEntryCount(0, TRUE), 1);
    EXPECT_EQ(table.GetGroupEntryCount(0, FALSE), 0) << "folders are not counted without all";
    EXPECT_EQ(table.GetTotalEntryCount(FALSE), 4);
    EXPECT_EQ(table.GetTotalSize(), 7u);

    // Descending reverses the value groups; the order classes keep theirs.
    table.SetDescendingAndResort(1);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Other", "3", "2", "1"}));
}

TEST(AGroupTable, holdsOneNullGroupWithoutGrouping)
{
    Fixture f;
    CGroupTable table;
    EXPECT_FALSE(table.IsGrouped());
    EXPECT_EQ(table.GetGroupCount(), 0);
    table.AddEntry(f.File("a.jpg", 1));
    table.AddEntry(f.File("b.jpg", 5));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"NULL GROUP"}));
    EXPECT_EQ(table.GetGroupEntryCount(0, TRUE), 2);
}

TEST(AGroupTable, countsAnEntryOncePerValueOfAMultiValueField)
{
    Fixture f;
    CGroupTable table(kKeywords, -1, 0);
    DirEntryRefCountPtr e = f.File("k.jpg", 10);
    MetadataValue keywords;
    keywords.SetText(u"sea; Beach;sun");
    e->GetAsset()->SetRecordValue(kKeywords, keywords);
    DirEntryRefCountPtr none = f.File("n.jpg", 1);
    none->GetAsset()->SetRecordValue(kKeywords, MetadataValue{});
    table.AddEntry(e);
    table.AddEntry(none);
    // Field 22 compares with case: "Beach" sorts before "sea" and "sun".
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Beach", "sea", "sun", "(empty)"}));
    EXPECT_EQ(table.GetTotalEntryCount(TRUE), 4);
    EXPECT_EQ(table.GetTotalSize(), 31u);
    CDirRefTable distinct;
    table.GetDistinctEntries(distinct);
    EXPECT_EQ(distinct.GetCount(), 2);
    CDirRefTable all;
    table.AppendAllEntries(all);
    EXPECT_EQ(all.GetCount(), 4);
    EXPECT_TRUE(table.ContainsEntry(e));
}

TEST(AGroupTable, removesAGroupWithItsLastEntryAndIgnoresBadIndexes)
{
    Fixture f;
    CGroupTable table(kSize, -1, 0);
    DirEntryRefCountPtr one = f.File("one.jpg", 1), two = f.File("two.jpg", 2);
    table.AddEntry(one);
    table.AddEntry(two);
    table.RemoveEntryAt(0, 0);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"2"}));
    struct Bad
    {
        int index, position;
    } bad[] = {{-1, 0}, {1, 0}, {0, 5}, {0, -1}};
    for (auto b : bad)
    {
        table.RemoveEntryAt(b.index, b.position);
        EXPECT_TRUE(table.GetEntry(b.index, b.position).IsNull() || b.index == 0);
    }
    EXPECT_EQ(table.GetGroupCount(), 1);
    CWideString name;
    EXPECT_FALSE(table.GetGroupName(3, name));
    EXPECT_EQ(table.GetGroupEntryCount(-2, TRUE), 0);
    CDirRefTable removed;
    removed.Add(two);
    table.RemoveEntries(removed);
    EXPECT_EQ(table.GetGroupCount(), 0);
}

TEST(AGroupTable, previewsAtMostFourEntriesOfAGroup)
{
    Fixture f;
    CGroupTable table(kSize, -1, 0);
    for (int i = 0; i < 10; ++i)
        table.AddEntry(f.File("ten" + std::to_string(i) + ".jpg", 10));
    for (int i = 0; i < 2; ++i)
        table.AddEntry(f.File("two" + std::to_string(i) + ".jpg", 2));
    CDirRefTable small, large;
    table.GetPreviewEntries(0, small);
    table.GetPreviewEntries(1, large);
    EXPECT_EQ(small.GetCount(), 2);
    EXPECT_EQ(large.GetCount(), 4);
}

TEST(AGroupTable, copiesAnotherTablesGroupsAndSettings)
{
    Fixture f;
    CGroupTable source(kSize, 3, 1), copy;
    source.AddEntry(f.File("a.jpg", 1));
    source.AddEntry(f.File("b.jpg", 2));
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.IsGrouped());
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(copy.GetTotalEntryCount(TRUE), 2);
}

TEST(AGroup, comparesNamesWithCaseOnlyForTheMultiValueField)
{
    struct Case
    {
        int column;
        bool same;
    } cases[] = {{kTitle, true}, {kKeywords, false}, {-1, true}};
    for (const auto& c : cases)
    {
        CGroup apple(u"Apple", c.column, 2, 0, 0), lower(u"apple", c.column, 2, 0, 0);
        EXPECT_EQ(apple.IsSameGroup(lower), c.same) << c.column;
    }
}

TEST(AGroup, putsALowerOrderClassFirstInEitherDirection)
{
    for (int descending : {0, 1})
    {
        CGroup none(u"zzz", kTitle, 1, descending, 0), value(u"aaa", kTitle, 2, descending, 0);
        EXPECT_TRUE(none.Precedes(value)) << descending;
        EXPECT_FALSE(value.Precedes(none)) << descending;
        EXPECT_FALSE(none.Precedes(none)) << "a group does not precede itself";
    }
    // By key, as unsigned numbers: the larger key first when descending.
    CGroup big(u"", kSize, 2, 1, 0x100000000ull), small(u"", kSize, 2, 1, 0xFFFFFFFFull);
    EXPECT_TRUE(big.Precedes(small));
    EXPECT_FALSE(small.Precedes(big));
    CGroup bigUp(u"", kSize, 2, 0, 0x100000000ull), smallUp(u"", kSize, 2, 0, 0xFFFFFFFFull);
    EXPECT_TRUE(smallUp.Precedes(bigUp));
}

TEST(AGroup, countsEntriesWithoutFoldersUnlessAsked)
{
    Fixture f;
    CGroup g(u"g", kSize, 2, 0, 0);
    g.Add(f.File("a.jpg", 1));
    g.Add(f.dm.GetDirEntry(W(f.scratch.Folder("d")).c_str()));
    EXPECT_EQ(g.CountEntries(TRUE), 2);
    EXPECT_EQ(g.CountEntries(FALSE), 1);
    CGroup copy(g);
    EXPECT_EQ(copy.GetCount(), 2);
    g.SetAt(5, f.File("b.jpg", 1));
    EXPECT_EQ(g.GetCount(), 2) << "SetAt outside the entries changes nothing";
}
