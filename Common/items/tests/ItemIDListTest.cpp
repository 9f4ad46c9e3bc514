// Item-ID lists over paths and the entries' capability answers.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemIDList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace item_id_list_test {

namespace
{
std::string PathOf(LPCITEMIDLIST list)
{
    WCHAR path[MAX_PATH];
    return SHGetPathFromIDListW(list, path) ? N(CWideString(path)) : std::string("<none>");
}
} // namespace

TEST(AnItemIDList, measuresCopiesAndJoinsItsItems)
{
    const BYTE terminator[2] = {0, 0};
    auto empty = reinterpret_cast<LPCITEMIDLIST>(terminator);
    EXPECT_EQ(GetPIDLSize(empty), 2u);
    EXPECT_EQ(GetPIDLSize(nullptr), 0u);
    LPITEMIDLIST one = PathToPidl(u"/", nullptr);
    ASSERT_NE(one, nullptr);
    LPITEMIDLIST joined = ConcatPidls(empty, one);
    EXPECT_EQ(IsSamePIDL(joined, one), 1) << "joining the empty list copies the other";
    EXPECT_EQ(ConcatPidls(nullptr, nullptr), nullptr);
    LPITEMIDLIST abc = PathToPidl(u"/a/b", nullptr);
    EXPECT_EQ(PathOf(abc), "/a/b");
    EXPECT_EQ(GetPIDLSize(abc), 2u + 4 + 4 + 4) << "three items of one character each";
    LPITEMIDLIST last = nullptr;
    LPITEMIDLIST parent = SplitPidl(abc, &last);
    EXPECT_EQ(PathOf(parent), "/a");
    EXPECT_EQ(GetPIDLSize(last), 2u + 4);
    EXPECT_EQ(GetNextPidlItem(last), nullptr) << "a one-item list has no next item";
    LPITEMIDLIST again = ConcatPidls(parent, last);
    EXPECT_EQ(IsSamePIDL(again, abc), 1);
    EXPECT_EQ(IsSamePIDL(abc, nullptr), 0);
    LPCITEMIDLIST rest = SkipCommonPidlPrefix(parent, abc);
    EXPECT_EQ(GetPIDLSize(rest), 2u + 4);
    EXPECT_EQ(SkipCommonPidlPrefix(parent, nullptr), nullptr);
    LPITEMIDLIST first = CopyFirstPidlItem(abc);
    EXPECT_EQ(PathOf(first), "/");
    for (void* p : {static_cast<void*>(one), static_cast<void*>(joined), static_cast<void*>(abc),
                    static_cast<void*>(last), static_cast<void*>(parent), static_cast<void*>(again),
                    static_cast<void*>(first)})
        ShellFree(p);
}

TEST(AnItemIDList, refusesRelativeAndOverlongPaths)
{
    EXPECT_EQ(PathToPidl(u"relative/x", nullptr), nullptr);
    EXPECT_EQ(PathToPidl(nullptr, nullptr), nullptr);
    std::u16string longPath = u"/" + std::u16string(260, u'a');
    EXPECT_EQ(PathToPidl(longPath.c_str(), nullptr), nullptr);
    WCHAR out[MAX_PATH];
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, out));
    LPITEMIDLIST server = PathToPidl(u"//server/share/x", nullptr);
    EXPECT_EQ(PathOf(server), "//server/share/x");
    ShellFree(server);
}

TEST(AnEntry, asksItsParentsFolderWhetherItMayBeRenamedDeletedCopiedOrMoved)
{
    ScratchFolder scratch;
    std::string file = scratch.File("a.jpg");
    CDataManager dm(u"", 0);
    dm.Initialize();
    DirEntryRefCountPtr e = dm.GetDirEntry(W(file).c_str());
    EXPECT_TRUE(e->CanRename());
    EXPECT_TRUE(e->CanDelete());
    EXPECT_TRUE(e->CanCopy());
    EXPECT_TRUE(e->CanMove());
    EXPECT_EQ(N(ItemIDListToPath(e->GetItemIDList(FALSE))), file);
    ItemIDListHolder copy;
    EXPECT_TRUE(e->CopyItemIDList(copy));
    EXPECT_EQ(N(ItemIDListToPath(&copy)), file);
    copy.Clear();
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(scratch.path).c_str());
    EXPECT_TRUE(folder->SupportsFileOperations());
    EXPECT_TRUE(folder->FileExists(W(file).c_str()));
    EXPECT_FALSE(folder->FileExists(W(scratch.Path("none")).c_str()));
    DirEntryRefCountPtr desktop = dm.GetFolderFactory()->GetFixedRoot(CFolderFactory::Desktop);
    ASSERT_FALSE(desktop.IsNull());
    EXPECT_FALSE(desktop->CanRename()) << "the desktop is the shell's";
    EXPECT_FALSE(dm.GetFolderFactory()->GetFixedRoot(CFolderFactory::Computer)->SupportsFileOperations());
    if (::geteuid() != 0)
    {
        ::chmod(scratch.path.c_str(), 0555);
        EXPECT_FALSE(e->CanRename());
        EXPECT_TRUE(e->CanCopy());
        ::chmod(scratch.path.c_str(), 0755);
    }
}

} // namespace item_id_list_test
