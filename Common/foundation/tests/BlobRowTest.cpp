#include "Common/foundation/BlobRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace blob_row_test {

namespace
{
Blob IntBlob(LONG v) { return Blob(&v, sizeof v); }
Blob Text(const char* s) { return Blob(s, static_cast<DWORD>(std::strlen(s))); }

BlobRow Row(std::initializer_list<Blob> fields)
{
    BlobRow row(static_cast<DWORD>(fields.size()));
    DWORD i = 0;
    for (const Blob& f : fields)
        row.SetField(i++, f);
    return row;
}
} // namespace

TEST(ABlob, resizesToTheSameLengthWithoutLosingItsBytes)
{
    Blob blob = Text("abcd");
    EXPECT_TRUE(blob.Resize(4));
    EXPECT_EQ(std::memcmp(blob.GetData(), "abcd", 4), 0);
    EXPECT_TRUE(blob.Resize(6));
    EXPECT_EQ(blob.GetLength(), 6u);
    for (DWORD i = 0; i < 6; ++i)
        EXPECT_EQ(blob.GetData()[i], 0) << i;
    EXPECT_TRUE(blob.Resize(0));
    EXPECT_EQ(blob.GetData(), nullptr);
}

TEST(ABlob, comparesAsBytes)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        {"", "", true, false}, {"abc", "abc", true, false}, {"abc", "abd", false, true},
        {"abd", "abc", false, false}, {"ab", "abc", false, false}, {"\x80", "\x7f", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(c.a) == Text(c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(Text(c.a) < Text(c.b), c.less) << c.a << " / " << c.b;
    }
}

TEST(ABlob, isMadeFromPartsTextAndConcatenation)
{
    const char source[] = "0123456789";
    Blob part(source, 3, 4);
    EXPECT_EQ(part, Text("3456"));
    Blob joined = Text("ab") + Text("cd");
    EXPECT_EQ(joined, Text("abcd"));
    Blob wide(CWideString(u"hi"));
    ASSERT_EQ(wide.GetLength(), 4u);
    EXPECT_EQ(wide.GetData()[0], 'h');
    EXPECT_EQ(wide.GetData()[2], 'i');
    EXPECT_EQ(*wide.GetDataAt(2), 'i');
    Blob zeroed(3);
    EXPECT_EQ(zeroed, Blob("\0\0\0", 3));
}

TEST(ABlobRow, setsAndGetsFieldsWithinItsCount)
{
    BlobRow row(2);
    EXPECT_EQ(row.SetField(0, Text("x")), 1);
    EXPECT_EQ(row.SetField(2, Text("y")), 0);
    EXPECT_EQ(row.GetField(0), Text("x"));
    EXPECT_EQ(row.GetField(5).GetLength(), 0u);
    BlobRow copy(row);
    EXPECT_TRUE(copy == row);
    copy.SetField(1, Text("z"));
    EXPECT_TRUE(copy != row);
    row = copy;
    EXPECT_TRUE(copy == row);
}

TEST(AWorkerRow, readsBackTheIntegersWrittenAndZeroForEmptyFields)
{
    WorkerRow row;
    EXPECT_EQ(row.SetInt(0, 7), 1);
    EXPECT_EQ(row.SetInt(3, -5), 1);
    EXPECT_EQ(row.GetInt(0), 7);
    EXPECT_EQ(row.GetInt(1), 0);
    EXPECT_EQ(row.GetInt(3), -5);
    EXPECT_EQ(row.GetInt(4), 0);
    RequestRow request;
    int payload[2] = {100, 5};
    request.SetInt(0, 2);
    request.SetPointer(1, payload);
    request.SetInt(2, 4242);
    EXPECT_EQ(request.GetInt(0), 2);
    EXPECT_EQ(request.GetPointer(1), payload);
    EXPECT_EQ(request.GetInt(2), 4242);
}

TEST(ABlobTable, hashesValuesByWeightedBytes)
{
    // (1 x 'a' + 2 x 'b') mod 7; an empty value lands in bucket 0.
    EXPECT_EQ(BlobTable::BucketOf(Text("ab"), 7), (1u * 'a' + 2u * 'b') % 7);
    EXPECT_NE(BlobTable::BucketOf(Text("ab"), 1999), BlobTable::BucketOf(Text("ba"), 1999));
    EXPECT_EQ(BlobTable::BucketOf(Blob(), 7), 0u);
}

TEST(ABlobTable, findsRowsByAnyColumn)
{
    BlobTable table(3, 7);
    ASSERT_EQ(table.Insert(Row({IntBlob(1), Text("alpha"), Text("x")})), 1);
    ASSERT_EQ(table.Insert(Row({IntBlob(2), Text("beta"), Text("x")})), 1);
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.FindFirst(1, Text("beta")).GetField(0), IntBlob(2));
    EXPECT_EQ(table.FindFirst(0, IntBlob(1)).GetField(1), Text("alpha"));
    EXPECT_EQ(table.FindFirst(0, IntBlob(3)).GetCount(), 0u);
    EXPECT_EQ(table.FindFirst(3, IntBlob(1)).GetCount(), 0u) << "a column equal to the column count";

    BlobRow* found = nullptr;
    EXPECT_EQ(table.FindAll(2, Text("x"), &found), 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found[0].GetField(0), IntBlob(1));
    EXPECT_EQ(found[1].GetField(0), IntBlob(2));
    delete[] found;
}

TEST(ABlobTable, removesTheFirstInsertedOfTwoRowsWithOneKey)
{
    BlobTable table(2, 7);
    table.Insert(Row({Text("k"), Text("first")}));
    table.Insert(Row({Text("k"), Text("second")}));
    BlobRow removed = table.RemoveFirst(0, Text("k"));
    EXPECT_EQ(removed.GetField(1), Text("first"));
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.FindFirst(1, Text("first")).GetCount(), 0u);
    EXPECT_EQ(table.RemoveFirst(0, Text("none")).GetCount(), 0u);
    BlobRow* gone = nullptr;
    EXPECT_EQ(table.RemoveAll(0, Text("k"), &gone), 1);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone[0].GetField(1), Text("second"));
    delete[] gone;
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST(ABlobTable, insertsIfAbsentOnly)
{
    BlobTable table(2, 7);
    int found = -1;
    EXPECT_EQ(table.InsertIfAbsent(0, Text("k"), Row({Text("k"), Text("one")}), &found), 1);
    EXPECT_EQ(found, 0);
    BlobRow existing;
    EXPECT_EQ(table.InsertIfAbsent(0, Text("k"), &existing, Row({Text("k"), Text("two")}), &found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(existing.GetField(1), Text("one"));
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.InsertIfAbsent(5, Text("k"), Row({Text("k")}), &found), 0);
}

TEST(ABlobTable, movesAnUpdatedRowToTheBucketOfItsNewValue)
{
    BlobTable table(2, 7);
    table.Insert(Row({Text("old"), Text("v")}));
    BlobRow updated = table.UpdateField(1, Text("v"), 0, Text("new"));
    EXPECT_EQ(updated.GetField(0), Text("new"));
    EXPECT_EQ(table.FindFirst(0, Text("old")).GetCount(), 0u);
    EXPECT_EQ(table.FindFirst(0, Text("new")).GetField(1), Text("v"));
    EXPECT_EQ(table.UpdateField(0, Text("missing"), 1, Text("w")).GetCount(), 0u);

    const int mask[2] = {0, 1};
    BlobRow values = Row({Text("ignored"), Text("w")});
    updated = table.UpdateFields(0, Text("new"), values, mask);
    EXPECT_EQ(updated.GetField(0), Text("new"));
    EXPECT_EQ(updated.GetField(1), Text("w"));
    EXPECT_EQ(table.FindFirst(1, Text("w")).GetField(0), Text("new"));
    EXPECT_EQ(table.UpdateFields(0, Text("new"), values, nullptr).GetCount(), 0u) << "a mask must be given";
}

TEST(ABlobTable, handsOutAndEmptiesItsRowsInInsertionOrder)
{
    BlobTable table(1, 3);
    for (LONG v : {5, 3, 9})
        table.Insert(Row({IntBlob(v)}));
    BlobRow* all = nullptr;
    ASSERT_EQ(table.GetAllRows(&all), 3);
    EXPECT_EQ(all[0].GetField(0), IntBlob(5));
    EXPECT_EQ(all[2].GetField(0), IntBlob(9));
    delete[] all;

    LinkedList<BlobRow*> copies;
    EXPECT_EQ(table.CopyAllRowsTo(copies), 3);
    while (BlobRow* r = copies.RemoveHead())
        delete r;
    EXPECT_EQ(table.GetRowCount(), 3);

    LinkedList<BlobRow*> moved;
    EXPECT_EQ(table.MoveAllRowsTo(moved), 3);
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.FindFirst(0, IntBlob(3)).GetCount(), 0u);
    EXPECT_EQ(moved.GetHead()->GetElement()->GetField(0), IntBlob(5));
    while (BlobRow* r = moved.RemoveHead())
        delete r;

    table.Insert(Row({IntBlob(1)}));
    BlobRow* removed = nullptr;
    EXPECT_EQ(table.RemoveAllRows(&removed), 1);
    delete[] removed;
    EXPECT_EQ(table.GetAllRows(&all), 0);
    EXPECT_EQ(all, nullptr);
}

} // namespace blob_row_test
