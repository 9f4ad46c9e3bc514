// The item-ID list holder: copies own their list, an adopted list is held as
// given, Clear forgets without freeing, a move leaves its source empty, and
// the path and last item of a list.
#include "Common/catalog/PidlHolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pidl_holder_test {

namespace
{
std::string Narrow16(const WCHAR* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(char(*text));
    return out;
}

TEST(APidlHolder, copiesOrAdoptsAListAndOwnsItExactlyWhenItHoldsOne)
{
    LPITEMIDLIST photos = PathToPidl(u"/home/photos", nullptr);
    ASSERT_NE(photos, nullptr);
    const UINT bytes = GetPIDLSize(photos);

    PidlHolder empty;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(empty.IsOwned());
    EXPECT_EQ(empty.GetSize(), 0u);

    PidlHolder copied{static_cast<LPCITEMIDLIST>(photos)};
    ASSERT_NE(copied.Get(), nullptr);
    EXPECT_NE(copied.Get(), photos) << "a copy";
    EXPECT_TRUE(copied.IsOwned());
    EXPECT_EQ(copied.GetSize(), bytes);
    EXPECT_EQ(std::memcmp(copied.Get(), photos, bytes), 0);
    EXPECT_TRUE(copied.IsSame(copied));
    EXPECT_FALSE(copied.IsSame(empty)) << "a missing list is never the same";

    PidlHolder second(copied);
    EXPECT_NE(second.Get(), copied.Get());
    EXPECT_TRUE(second.IsSame(copied));

    PidlHolder adopted(photos, /*copy=*/false);
    EXPECT_EQ(adopted.Get(), photos) << "taken over as given";
    EXPECT_TRUE(adopted.IsOwned());

    PidlHolder moved;
    moved.Assign(adopted, /*copy=*/false);
    EXPECT_EQ(moved.Get(), photos);
    EXPECT_EQ(adopted.Get(), nullptr);
    EXPECT_FALSE(adopted.IsOwned());

    // Clear forgets the list; its memory stays the caller's.
    LPITEMIDLIST kept = moved.Get();
    moved.Clear();
    EXPECT_EQ(moved.Get(), nullptr);
    EXPECT_EQ(moved.GetSize(), 0u);
    ShellFree(kept);
}

TEST(APidlHolder, givesThePathAndTheLastItemOfItsList)
{
    PidlHolder folder(static_cast<LPCITEMIDLIST>(nullptr));
    WCHAR path[MAX_PATH] = {u'x'};
    EXPECT_FALSE(folder.GetPath(path));
    EXPECT_EQ(path[0], 0);

    LPITEMIDLIST whole = PathToPidl(u"/home/photos/tulip.jpg", nullptr);
    LPITEMIDLIST parent = PathToPidl(u"/home/photos", nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(parent, nullptr);
    PidlHolder file(whole, /*copy=*/false);
    ASSERT_TRUE(file.GetPath(path));
    EXPECT_EQ(Narrow16(path), "/home/photos/tulip.jpg");
    PidlHolder last;
    ASSERT_TRUE(file.GetLastItem(last));
    EXPECT_EQ(last.GetSize(), file.GetSize() - GetPIDLSize(parent) + 2) << "one item and the terminator";
    EXPECT_EQ(std::memcmp(last.Get(), reinterpret_cast<const BYTE*>(whole) + GetPIDLSize(parent) - 2,
                          last.GetSize()),
              0);
    ShellFree(parent);
}
} // namespace

} // namespace pidl_holder_test
