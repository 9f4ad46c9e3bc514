// The folder factory and the file-system folder: entry identity, listing,
// the sub-folder test and the creation probes.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileFolder.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/Asset.h"
#include "Platform/win32/Time.h"
#include "TestPlugIns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_test {

namespace
{
struct FactoryManager
{
    FactoryManager() : dm(u"", 0) { dm.Initialize(); }
    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }
    CFolderFactory& Factory() { return *dm.GetFolderFactory(); }
    CDataManager dm;
};

// Stops the listing once the table holds a number of entries.
class CancelAfter : public IListingCancel
{
public:
    CancelAfter(const CDirRefTable& table, int n) : table(table), n(n) {}
    BOOL IsCancelled() override { return table.GetCount() >= n; }
    const CDirRefTable& table;
    int n;
};

BOOL List(const DirEntryRefCountPtr& folder, CDirRefTable& table, IListingCancel* cancel = nullptr,
          BOOL firstFour = FALSE)
{
    CVirtualFolderPtr f = folder->GetFolder();
    if (f.IsNull())
        return FALSE;
    return f->GetEntries(folder, &table, 0, TRUE, 0, cancel, firstFour);
}

void MakeEmptyFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}
} // namespace

TEST(AFolderFactory, givesTheSameEntryForTheSamePathAndThroughItsFolderListing)
{
    ScratchFolder scratch;
    scratch.Folder("sub");
    std::string file = scratch.File("sub/a.jpg");
    FactoryManager m;
    DirEntryRefCountPtr first = m.Entry(file);
    DirEntryRefCountPtr second = m.Entry(file);
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(first == second);
    EXPECT_EQ(N(first->GetPath(FALSE)), file);

    DirEntryRefCountPtr folder = m.Entry(scratch.Path("sub"));
    DirEntryRefCountPtr parent;
    first->GetParent(parent, FALSE);
    EXPECT_TRUE(parent == folder) << "the file hangs below its folder's own entry";

    CDirRefTable listed;
    ASSERT_TRUE(List(folder, listed));
    ASSERT_EQ(listed.GetCount(), 1);
    EXPECT_TRUE(listed.GetAt(0) == first) << "listing finds the cached entry";
    // A trailing separator names the same folder.
    EXPECT_TRUE(m.Entry(scratch.Path("sub") + "/") == folder);
}

TEST(AFolderFactory, hangsTheSystemVolumeBelowComputerAndKeepsTheChainUpToTheRoot)
{
    ScratchFolder scratch;
    FactoryManager m;
    DirEntryRefCountPtr root = m.Entry("/");
    ASSERT_FALSE(root.IsNull());
    DirEntryRefCountPtr parent;
    root->GetParent(parent, FALSE);
    EXPECT_TRUE(parent == m.Factory().GetFixedRoot(CFolderFactory::Computer));
    DirEntryRefCountPtr computerParent;
    parent->GetParent(computerParent, FALSE);
    EXPECT_TRUE(computerParent == m.Factory().GetFixedRoot(CFolderFactory::Desktop));
    EXPECT_EQ(m.Factory().GetFixedRoot(CFolderFactory::RootOfAll)->GetKind(), 4);

    // Every ancestor of a deep path is made and cached on the way.
    std::string deep = scratch.Folder("x") + "/y";
    std::filesystem::create_directory(deep);
    DirEntryRefCountPtr y = m.Entry(deep);
    DirEntryRefCountPtr x;
    y->GetParent(x, FALSE);
    EXPECT_TRUE(x == m.Entry(scratch.Path("x")));
}

TEST(AFolderFactory, refusesEmptyAndOverlongPaths)
{
    FactoryManager m;
    struct Case
    {
        std::string path;
        bool made;
    } cases[] = {
        {"", false},
        {"/" + std::string(258, 'a'), true},  // 259 characters
        {"/" + std::string(259, 'a'), false}, // 260 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(!m.Entry(c.path).IsNull(), c.made) << c.path.size();
    std::u16string online = u"//lumio-online-root/" + std::u16string(2047 - 20, u'o');
    EXPECT_FALSE(m.Factory().GetOnlineEntry(online.c_str()).IsNull()) << online.size();
    online += u'o';
    EXPECT_TRUE(m.Factory().GetOnlineEntry(online.c_str()).IsNull()) << online.size();
}

TEST(AFolderFactory, dropsAnEntryFromItsCacheWhenTheLastOutsideHandleGoes)
{
    ScratchFolder scratch;
    std::string file = scratch.File("gone.jpg");
    FactoryManager m;
    LONG id;
    {
        DirEntryRefCountPtr e = m.Entry(file);
        id = e->GetUniqueID();
        EXPECT_EQ(e.GetRefCount(), 2) << "the caller's handle and the cache's";
    }
    DirEntryRefCountPtr again = m.Entry(file);
    EXPECT_NE(again->GetUniqueID(), id) << "the first entry was deleted with its last handle";
}

TEST(AFileFolder, listsTenThousandFilesCompletelyWithHiddenFilesMarked)
{
    ScratchFolder scratch;
    const std::string dir = scratch.Folder("many");
    std::set<std::string> expected;
    for (int i = 0; i < 10000; ++i)
    {
        std::string name = (i % 1000 == 7 ? "." : "") + std::string("f") + std::to_string(i) + ".jpg";
        MakeEmptyFile(dir + "/" + name);
        expected.insert(name);
    }
    std::filesystem::create_directory(dir + "/.cache");
    expected.insert(".cache");
    FactoryManager m;
    DirEntryRefCountPtr folder = m.Entry(dir);
    CDirRefTable table;
    ASSERT_TRUE(List(folder, table));
    ASSERT_EQ(table.GetCount(), static_cast<int>(expected.size()));
    std::set<std::string> seen;
    int hidden = 0;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = table.GetAt(i);
        std::string name = N(e->GetFileName());
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        seen.insert(name);
        bool dot = name[0] == '.';
        EXPECT_EQ(e->IsHidden(3) != FALSE, dot) << name;
        hidden += e->IsHidden(3) ? 1 : 0;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(hidden, 11);
}

// A folder larger than the blocks the caller reads itself (its later blocks
// are read and stat'ed ahead of the listing): every file once, in the
// folder's own order, each with its size and write time.
TEST(AFileFolder, listsALargeFolderInItsOwnOrderWithEachFilesSizeAndTime)
{
    ScratchFolder scratch;
    const std::string dir = scratch.Folder("large");
    constexpr int kFiles = 3000;
    const time_t base = 1700000000;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string path = dir + "/g" + std::to_string(i) + ".jpg";
        std::ofstream(path, std::ios::binary) << std::string(size_t(i % 97), 'x');
        const struct timespec times[2] = {{base, 0}, {base + 61 * i, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    std::vector<std::string> order;
    for (const auto& item : std::filesystem::directory_iterator(dir))
        order.push_back(item.path().filename().string());
    FactoryManager m;
    CDirRefTable table;
    ASSERT_TRUE(List(m.Entry(dir), table));
    ASSERT_EQ(table.GetCount(), kFiles);
    for (int i = 0; i < kFiles; ++i)
    {
        DirEntryRefCountPtr e = table.GetAt(i);
        const std::string name = N(e->GetFileName());
        ASSERT_EQ(name, order[size_t(i)]) << "item " << i;
        const int n = std::stoi(name.substr(1));
        double size = -1;
        FILETIME modified{}, local{};
        ASSERT_TRUE(e->GetAsset()->GetFileSize(size, AccessCached)) << name;
        ASSERT_TRUE(e->GetAsset()->GetModified(modified, AccessCached)) << name;
        const FILETIME written = win32::FileTimeFromUnix(base + 61 * n);
        ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
        EXPECT_EQ(size, double(n % 97)) << name;
        EXPECT_TRUE(SameDate(modified, local)) << name;
    }
}

// Stopped in the middle of a large folder, while blocks after the one it
// visits are being read: what it found stays, and nothing is added after.
TEST(AFileFolder, stopsACancelledListingOfALargeFolderKeepingWhatItFound)
{
    ScratchFolder scratch;
    const std::string dir = scratch.Folder("large");
    for (int i = 0; i < 6000; ++i)
        MakeEmptyFile(dir + "/h" + std::to_string(i) + ".png");
    FactoryManager m;
    for (int stopAt : {1, 600, 2500})
    {
        CDirRefTable table;
        CancelAfter cancel(table, stopAt);
        EXPECT_FALSE(List(m.Entry(dir), table, &cancel)) << stopAt;
        EXPECT_EQ(table.GetCount(), stopAt);
    }
}

TEST(AFileFolder, stopsAtACancelledRequestKeepingWhatItFound)
{
    ScratchFolder scratch;
    for (int i = 0; i < 10; ++i)
        scratch.File("p" + std::to_string(i) + ".png");
    FactoryManager m;
    CDirRefTable table;
    CancelAfter cancel(table, 3);
    EXPECT_FALSE(List(m.Entry(scratch.path), table, &cancel));
    EXPECT_EQ(table.GetCount(), 3);
}

TEST(AFileFolder, returnsExactlyFourPicturesInFirstFourPicturesMode)
{
    ScratchFolder scratch;
    for (int i = 0; i < 10; ++i)
        scratch.File("p" + std::to_string(i) + ".jpg");
    scratch.Folder("a.jpg.d");
    scratch.Folder("albums");
    scratch.File("notes.txt");
    // A picture is what a decoder reads.
    LoadInstalledPlugInsIntoProcessManager();
    FactoryManager m;
    CDirRefTable table;
    EXPECT_TRUE(List(m.Entry(scratch.path), table, nullptr, TRUE));
    ASSERT_EQ(table.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(N(table.GetAt(i)->GetFileName()).substr(0, 1), "p");
}

TEST(AFileFolder, listsAMissingFolderAsEmptyAndSuccessful)
{
    ScratchFolder scratch;
    std::string dir = scratch.Folder("was");
    FactoryManager m;
    DirEntryRefCountPtr folder = m.Entry(dir);
    ASSERT_FALSE(folder->GetFolder().IsNull());
    std::filesystem::remove(dir);
    CDirRefTable table;
    EXPECT_TRUE(folder->GetFolder()->GetEntries(folder, &table, 0, TRUE, 0, nullptr, FALSE));
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(AFileFolder, countsOnlyFoldersAsSubFoldersAndHiddenOnesOnlyWhenAsked)
{
    ScratchFolder scratch;
    struct Case
    {
        std::vector<std::string> folders, files;
        bool plain, withHidden;
        std::string hiddenList;                 // the folder's ".hidden" file, when not empty
        std::vector<std::string> linksToFolder; // links to a folder elsewhere
        std::vector<std::string> linksToFile;   // links to a file elsewhere
    } cases[] = {
        {{}, {"a.jpg", "b.zip"}, false, false},
        {{".thumbs"}, {"a.jpg"}, false, true},
        {{"2024"}, {}, true, true},
        {{"Private"}, {"a.jpg"}, false, true, "a.jpg\nPrivate\n"},
        {{"Private", "2024"}, {}, true, true, "Private\r\n"},
        {{}, {"a.jpg"}, true, true, "", {"Elsewhere"}},
        {{}, {"a.jpg"}, false, false, "", {}, {"b.jpg"}},
        {{}, {}, false, false},
    };
    const std::string elsewhere = scratch.Folder("elsewhere");
    MakeEmptyFile(elsewhere + "/target.jpg");
    int n = 0;
    for (const auto& c : cases)
    {
        std::string dir = scratch.Folder("case" + std::to_string(n++));
        for (auto& f : c.folders)
            std::filesystem::create_directory(dir + "/" + f);
        for (auto& f : c.files)
            MakeEmptyFile(dir + "/" + f);
        if (!c.hiddenList.empty())
            std::ofstream(dir + "/.hidden") << c.hiddenList;
        for (auto& l : c.linksToFolder)
            std::filesystem::create_directory_symlink(elsewhere, dir + "/" + l);
        for (auto& l : c.linksToFile)
            std::filesystem::create_symlink(elsewhere + "/target.jpg", dir + "/" + l);
        FactoryManager m;
        DirEntryRefCountPtr e = m.Entry(dir);
        CVirtualFolderPtr folder = e->GetFolder();
        ASSERT_FALSE(folder.IsNull());
        EXPECT_EQ(folder->HasSubfolders(e, FALSE, FALSE, FALSE) != FALSE, c.plain) << dir;
        EXPECT_EQ(folder->HasSubfolders(e, FALSE, TRUE, FALSE) != FALSE, c.withHidden) << dir;
    }
}

// /proc refuses new files and folders even to root, so this holds for every
// user; a folder without write permission refuses only other users (root
// ignores the permission), so that half runs only when not root.
TEST(AFileFolder, reportsARefusedFolderWithTheSystemMessageAndKeepsTheAnswer)
{
    ScratchFolder scratch;
    FactoryManager m;
    std::vector<std::string> refusing{"/proc"};
    std::string locked;
    if (::geteuid() != 0)
    {
        locked = scratch.Folder("locked");
        ::chmod(locked.c_str(), 0555);
        refusing.push_back(locked);
    }
    for (const auto& dir : refusing)
    {
        CFileFolder folder(0, &m.dm);
        WCHAR message[128] = {};
        EXPECT_FALSE(folder.CanCreateFiles(W(dir).c_str(), message, 128)) << dir;
        std::string first = N(CWideString(message));
        EXPECT_FALSE(first.empty()) << dir;
        WCHAR folderMessage[128] = {};
        EXPECT_FALSE(folder.CanCreateFolders(W(dir).c_str(), folderMessage, 128)) << dir;
        EXPECT_FALSE(N(CWideString(folderMessage)).empty()) << dir;
        if (dir == locked)
            ::chmod(locked.c_str(), 0755); // the answer is kept, not asked again
        WCHAR again[128] = {};
        EXPECT_FALSE(folder.CanCreateFiles(W(dir).c_str(), again, 128));
        EXPECT_EQ(N(CWideString(again)), first);
        // A short buffer gets the start of the message.
        WCHAR tiny[4] = {u'x', u'x', u'x', u'x'};
        folder.CanCreateFiles(W(dir).c_str(), tiny, 4);
        EXPECT_EQ(N(CWideString(tiny)), first.substr(0, 3));
    }
    if (::geteuid() == 0)
        GTEST_LOG_(INFO) << "running as root: only /proc can refuse; the permission case was skipped";
}

TEST(AFileFolder, probesAWritableFolderOnceAndLeavesNothingBehind)
{
    ScratchFolder scratch;
    FactoryManager m;
    CFileFolder folder(0, &m.dm);
    WCHAR message[64] = {u'u', 0};
    EXPECT_TRUE(folder.CanCreateFiles(W(scratch.path).c_str(), message, 64));
    EXPECT_TRUE(folder.CanCreateFolders(W(scratch.path).c_str(), message, 64));
    EXPECT_EQ(message[0], u'u') << "a success leaves the buffer alone";
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
}

TEST(AVirtualFolder, answersTheNeutralResultsOfAKindWithoutSupport)
{
    CNullFolder folder(nullptr);
    EXPECT_EQ(folder.PerformFileOperation(nullptr, u"/", nullptr, {}, nullptr), -5);
    EXPECT_EQ(folder.RenameItem({}, u"a", u"/a", 0), -5);
    EXPECT_EQ(folder.GetIconIndex(FALSE, FALSE, nullptr, u"/", {}), -1);
    EXPECT_FALSE(folder.IsRealFolder());
    // Without a catalog id the outputs stay as the caller preset them.
    int key = 7, reverse = 1;
    EXPECT_FALSE(folder.GetSortOrder(&key, &reverse));
    EXPECT_EQ(key, 7);
    EXPECT_EQ(reverse, 1);
    EXPECT_FALSE(folder.SetSortOrder(5, 0)) << "no catalog id";
    EXPECT_EQ(folder.SetExcludedState(TRUE), 1);
    EXPECT_EQ(folder.SetExcludedState(FALSE), 255);
}

TEST(AVirtualFolder, reportsAnExistingFolderThroughItsOutFlag)
{
    ScratchFolder scratch;
    CNullFolder folder(nullptr);
    int exists = 9;
    EXPECT_TRUE(folder.CreateFolder(W(scratch.Path("new")).c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 0);
    EXPECT_FALSE(folder.CreateFolder(W(scratch.Path("new")).c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 1);
    EXPECT_FALSE(folder.CreateFolder(W(scratch.Path("no/such")).c_str(), nullptr, &exists));
    EXPECT_EQ(exists, 0);
}

TEST(AFolderFactory, movesARenamedItemToItsNewPathInTheCache)
{
    ScratchFolder scratch;
    std::string before = scratch.File("before.jpg"), after = scratch.Path("after.jpg");
    FactoryManager m;
    DirEntryRefCountPtr e = m.Entry(before);
    std::filesystem::rename(before, after);
    m.Factory().OnItemRenamed(e, W(before).c_str(), W(after).c_str(), 0);
    e->Rename(u"after.jpg", W(after).c_str(), nullptr);
    EXPECT_TRUE(m.Entry(after) == e);
    EXPECT_FALSE(m.Entry(before) == e) << "the old path is free for a new entry";
}

TEST(AFolderFactory, handsTheEntriesOfADeletedFolderToTheCaller)
{
    ScratchFolder scratch;
    std::string dir = scratch.Folder("gone");
    std::string file = scratch.File("gone/a.jpg");
    scratch.File("kept.jpg");
    FactoryManager m;
    DirEntryRefCountPtr folder = m.Entry(dir), inside = m.Entry(file), kept = m.Entry(scratch.Path("kept.jpg"));
    CDirRefTable dropped;
    m.Factory().OnItemDeleted(W(dir).c_str(), &dropped, TRUE);
    EXPECT_EQ(dropped.GetCount(), 2) << "the folder and the file below it";
    EXPECT_FALSE(m.Entry(file) == inside) << "a later request makes a new entry";
    EXPECT_TRUE(m.Entry(scratch.Path("kept.jpg")) == kept);
}

TEST(AFolderFactory, hangsServersBelowNetworkAndGivesTheOnlineRootItsFixedDiscId)
{
    FactoryManager m;
    DirEntryRefCountPtr file = m.Entry("//server/share/a.jpg");
    ASSERT_FALSE(file.IsNull());
    DirEntryRefCountPtr share, server, network;
    file->GetParent(share, FALSE);
    share->GetParent(server, FALSE);
    server->GetParent(network, FALSE);
    EXPECT_EQ(N(share->GetPath(FALSE)), "//server/share");
    EXPECT_EQ(N(server->GetPath(FALSE)), "//server");
    EXPECT_TRUE(network == m.Factory().GetFixedRoot(CFolderFactory::Network));
    EXPECT_EQ(N(file->GetAssetFolderPath()), "//server");
    EXPECT_EQ(N(file->GetAssetName()), "share/a.jpg");

    CEntryFolderRootRec online;
    ASSERT_TRUE(m.Factory().FillRootRecord(u"//lumio-online-root", online));
    EXPECT_EQ(N(online.discId), "10231971");
    EXPECT_EQ(N(online.rootType), "Remote");
    EXPECT_EQ(m.Factory().GetFixedRoot(CFolderFactory::OnlineRoot)->GetKind(), 13);
}

} // namespace folder_test
