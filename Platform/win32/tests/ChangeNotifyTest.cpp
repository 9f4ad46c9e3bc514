/*
 * Checks folder change notifications by making real changes in a scratch folder and watching the
 * handles react. The fixture lays out a small tree with old files in it, and the tests open a
 * handle with Watch, change something, wait for the signal, read the handle's event count and then
 * re-arm or close it. The watch has to be open before the change is made, since a handle reports
 * what happens after its creation. Waits that expect a signal get a long limit, while waits of 0
 * ms check the present state without giving late events time to arrive.
 */
#include "FileTestSupport.h"

#include "Platform/win32/ChangeNotify.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace change_notify_test {

namespace
{
// Only guards against a hang: a change is seen as soon as the kernel reports it.
constexpr DWORD kHangGuardMs = 20000;

// The inotify instances this process holds open.
int InotifyInstances()
{
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (dirent* e = ::readdir(dir))
    {
        char target[64] = {};
        // The entries of this folder are links named after descriptor numbers, and the link text
        // tells what kind of object the descriptor refers to.
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink adds no terminating NUL, so the text is taken by its returned length. A longer
        // target is cut to 63 bytes, which cannot turn it into the 18-character name compared
        // below.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)) == "anon_inode:inotify")
            ++count;
    }
    ::closedir(dir);
    return count;
}

// Fixture for the tests below: it publishes the scratch folder's Path and Put so that the case
// table's lambdas can call them from outside the class, and adds writes whose moment of closing
// the test controls.
class FolderChanges : public filetest::ScratchFolder
{
public:
    using ScratchFolder::Path;
    using ScratchFolder::Put;
    // One write at the end of a file.
    void Append(const std::string& name, const std::string& bytes)
    {
        // Without O_CREAT or O_TRUNC the file must already exist, and the write changes its bytes
        // without touching any name or emptying it first.
        int fd = ::open(Path(name).c_str(), O_WRONLY | O_APPEND);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // waits.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    // A write left open (WriteOpen) and its end (EndWrite).
    void WriteOpen(const std::string& name, const std::string& bytes)
    {
        // The descriptor stays open in heldFd so that the write and the close become two separate
        // changes. One held write at a time is supported, and EndWrite must follow.
        heldFd = ::open(Path(name).c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(heldFd, 0);
        ASSERT_EQ(::write(heldFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closing a descriptor that was opened for writing is what the kernel reports as the end of a
    // write.
    void EndWrite() { ::close(heldFd); }
    int heldFd = -1;

protected:
    void SetUp() override
    {
        // The base comes first because the folders and files below are made inside its scratch
        // folder, and a parent folder must exist before its child.
        ScratchFolder::SetUp();
        ::mkdir(Path("sub").c_str(), 0755);
        ::mkdir(Path("sub/deeper").c_str(), 0755);
        // These files exist before a watch begins, so tests can append to, rename or remove them
        // without a creation being reported as well.
        Put("old.jpg", "x");
        Put("sub/old.jpg", "x");
    }
    // Opens a handle on the scratch folder itself when folder is empty, otherwise on the named
    // folder inside it. The caller closes the handle.
    HANDLE Watch(BOOL subtree, DWORD filter, const std::string& folder = "")
    {
        // The converted path is a temporary that lives until the end of this full expression, so
        // its pointer stays valid throughout the call.
        HANDLE h = FindFirstChangeNotificationW(folder.empty() ? filetest::W(root).c_str() : WPath(folder).c_str(),
                                                subtree, filter);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        return h;
    }
};
} // namespace

TEST_F(FolderChanges, signalExactlyForTheChangesTheFilterAsksFor)
{
    const DWORD names = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
    struct Case
    {
        const char* what;
        BOOL subtree;
        DWORD filter;
        // Run after the watch has begun and before the counted change. If the filter let it
        // through, the count would come out too high, for example 2 instead of 1.
        std::function<void(FolderChanges&)> before; // changes that must not count
        std::function<void(FolderChanges&)> change; // the change that counts
        // Compared exactly, so an event reported twice fails a case just as a missing one does.
        ULONGLONG count = 1;                        // kernel events it makes
    } cases[] = {
        {"a new file", TRUE, names, nullptr, [](FolderChanges& f) { f.Put("new.jpg", "1"); }},
        {"a new file in a sub-folder", TRUE, names, nullptr, [](FolderChanges& f) { f.Put("sub/new.jpg", "1"); }},
        {"two levels down", TRUE, names, nullptr, [](FolderChanges& f) { f.Put("sub/deeper/a.jpg", "1"); }},
        {"a sub-folder without the subtree", FALSE, names,
         [](FolderChanges& f) { f.Put("sub/new.jpg", "1"); }, [](FolderChanges& f) { f.Put("new.jpg", "1"); }},
        {"a removed file", TRUE, names, nullptr,
         [](FolderChanges& f) { std::remove(f.Path("old.jpg").c_str()); }},
        {"a renamed file", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
         [](FolderChanges& f) { std::rename(f.Path("sub/old.jpg").c_str(), f.Path("sub/renamed.jpg").c_str()); },
         2}, // the old name and the new one
        {"written bytes, asked for names", TRUE, names,
         [](FolderChanges& f) { f.Put("old.jpg", "rewritten"); }, [](FolderChanges& f) { f.Put("new.jpg", "1"); }},
        {"written bytes", TRUE, FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE, nullptr,
         [](FolderChanges& f) { f.Append("sub/old.jpg", "longer now"); }},
        {"attributes, asked for names", TRUE, names,
         [](FolderChanges& f) { ::chmod(f.Path("old.jpg").c_str(), 0600); },
         [](FolderChanges& f) { ::mkdir(f.Path("made").c_str(), 0755); }},
        {"attributes", TRUE, FILE_NOTIFY_CHANGE_ATTRIBUTES, nullptr,
         [](FolderChanges& f) { ::chmod(f.Path("sub/old.jpg").c_str(), 0600); }},
        {"a write ending, not its bytes", TRUE, FILE_NOTIFY_CHANGE_CLOSE_WRITE,
         [](FolderChanges& f) { f.WriteOpen("sub/old.jpg", "longer now"); }, [](FolderChanges& f) { f.EndWrite(); }},
        {"a file only read, asked for a write ending", FALSE, FILE_NOTIFY_CHANGE_CLOSE_WRITE | FILE_NOTIFY_CHANGE_DIR_NAME,
         [](FolderChanges& f) { ::close(::open(f.Path("old.jpg").c_str(), O_RDONLY)); },
         [](FolderChanges& f) { ::mkdir(f.Path("made").c_str(), 0755); }},
        {"a file, asked for folder names", TRUE, FILE_NOTIFY_CHANGE_DIR_NAME,
         [](FolderChanges& f) { f.Put("sub/new.jpg", "1"); },
         [](FolderChanges& f) { ::mkdir(f.Path("sub/made").c_str(), 0755); }},
    };
    for (const auto& c : cases)
    {
        // Every case gets a new tree, because the cases reuse names such as new.jpg and alter
        // old.jpg. The framework's own SetUp and TearDown still pair up around this loop.
        TearDown();
        SetUp();
        HANDLE h = Watch(c.subtree, c.filter);
        // A new handle starts unsignalled, so the files SetUp has just made are not reported.
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;
        if (c.before)
            c.before(*this);
        c.change(*this);
        EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what;
        // Read before re-arming, while the count belongs to the changes of this case alone. The
        // rename expects 2 here, one for each name.
        EXPECT_EQ(win32::ChangeNotificationCount(h), c.count) << c.what;
        EXPECT_TRUE(FindNextChangeNotification(h)) << c.what;
        // Re-arming clears the signal when nothing more is pending. For the rename this also shows
        // that its second event was consumed together with the first.
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;
        EXPECT_TRUE(FindCloseChangeNotification(h));
    }
}

TEST_F(FolderChanges, staySignalledUntilRearmedAndKeepWhatCameMeanwhile)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    Put("a.jpg", "1");
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    // The first wait did not use up the signal, unlike a wait on an auto-reset event. Only
    // re-arming can clear it.
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // still signalled
    Put("b.jpg", "1"); // after the wait, before re-arming
    ASSERT_TRUE(FindNextChangeNotification(h));
    // The change made between the wait and the re-arming is kept, so a caller that scans the
    // folder in that gap loses nothing.
    EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, followFoldersThatAppearAfterTheWatchBegan)
{
    // Folder names are in the filter so that the mkdir below signals by itself, before anything is
    // put into the new folder.
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    ::mkdir(Path("later").c_str(), 0755);
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(FindNextChangeNotification(h));
    // Written after the new folder's own event was seen and re-armed, so the next signal has to
    // come from inside a folder that was absent when the watch began.
    Put("later/inside.jpg", "1");
    EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, endWhenTheWatchedFolderGoes)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub/deeper");
    ::rmdir(Path("sub/deeper").c_str());
    // The loss of the watched folder signals the handle although the filter asks for file names
    // only, so a waiting thread is not left hanging.
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    // With the folder gone there is nothing to re-arm, and the error code tells the caller to
    // stop. The handle itself must still be closed.
    EXPECT_FALSE(FindNextChangeNotification(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, wakeAWaitForSeveralObjects)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    // Manual-reset and initially unsignalled, so the first wait below can be ended by the folder
    // handle alone.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[2] = {h, stop};
    Put("sub/c.jpg", "1");
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    SetEvent(stop);
    // Needed before the second wait: when several objects are signalled the lowest index is
    // returned, so a folder handle left signalled at index 0 would hide the event at index 1.
    FindNextChangeNotification(h);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    CloseHandle(stop);
    FindCloseChangeNotification(h);
}

// Two hundred folders watched at once (beyond the user's default limit of
// 128 inotify instances) take one instance of the process, and each handle
// wakes for a change in its own folder.
TEST_F(FolderChanges, shareOneKernelInstanceAmongTwoHundredHandlesThatEachWake)
{
    constexpr int kFolders = 200;
    const int before = InotifyInstances();
    ASSERT_GE(before, 0);
    std::vector<HANDLE> handles;
    for (int i = 0; i < kFolders; ++i)
    {
        const std::string folder = "many" + std::to_string(i);
        ::mkdir(Path(folder).c_str(), 0755);
        handles.push_back(Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, folder));
    }
    // The shared instance may or may not exist already: starting from 0 one may be added, while
    // starting from 1 the number must stay at 1.
    EXPECT_LE(InotifyInstances(), std::max(before, 1));
    for (int i = 0; i < kFolders; ++i)
        Put("many" + std::to_string(i) + "/new.jpg", "1");
    int woken = 0;
    // All the files were written before the first wait, so a handle's signal has to last while the
    // ones ahead of it are being checked.
    for (HANDLE h : handles)
        woken += WaitForSingleObject(h, kHangGuardMs) == WAIT_OBJECT_0 ? 1 : 0;
    EXPECT_EQ(woken, kFolders);
    // Each counted its own folder's one change only.
    for (HANDLE h : handles)
    {
        EXPECT_EQ(win32::ChangeNotificationCount(h), 1u);
        FindCloseChangeNotification(h);
    }
}

// Handles that share a folder each count what their own filter asks for, and
// closing one (or a subtree's handle over it) leaves the others watching.
TEST_F(FolderChanges, shareAFolderYetCountEachByItsOwnFilter)
{
    // Two handles on the same folder with different filters, and a third that reaches that folder
    // through the subtree of its parent.
    HANDLE names = Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub");
    HANDLE writes = Watch(FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE, "sub");
    HANDLE tree = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    // Appending changes bytes but no name, so it concerns the second handle and neither of the
    // other two.
    Append("sub/old.jpg", "more");
    ASSERT_EQ(WaitForSingleObject(writes, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    // The same read of the kernel's queue served all three.
    EXPECT_EQ(WaitForSingleObject(names, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(tree, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    FindCloseChangeNotification(writes);
    FindCloseChangeNotification(tree);
    // The remaining handle must still hear this, although two handles covering the same folder
    // have just been closed.
    Put("sub/new.jpg", "1");
    EXPECT_EQ(WaitForSingleObject(names, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(win32::ChangeNotificationCount(names), 1u);
    FindCloseChangeNotification(names);
    // A new handle on the folder nobody watches now starts afresh.
    HANDLE again = Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub");
    // The files put into the folder earlier are not replayed to the new handle.
    EXPECT_EQ(WaitForSingleObject(again, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    Put("sub/newer.jpg", "1");
    EXPECT_EQ(WaitForSingleObject(again, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    FindCloseChangeNotification(again);
}

// A handle made on a folder another handle already watches hears only the
// changes after it was made, even those the reading thread had not read yet.
TEST_F(FolderChanges, joinAFolderAnotherWatchesWithoutHearingWhatCameBefore)
{
    // Whether the first file's event has been read by the time the second handle joins depends on
    // thread timing, so the sequence is repeated to meet both orders.
    for (int round = 0; round < 20; ++round)
    {
        // The round number keeps file names unique, so that each Put creates a new name instead of
        // rewriting a file from an earlier round.
        const std::string n = std::to_string(round);
        HANDLE first = Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub");
        // Watches a different folder, so its signal can serve as a fence without adding to the
        // counts of the two handles under test.
        HANDLE marker = Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub/deeper");
        Put("sub/before" + n + ".jpg", "1");
        HANDLE joined = Watch(FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub");
        Put("sub/after" + n + ".jpg", "1");
        Put("sub/deeper/marker" + n + ".jpg", "1");
        // One thread hands the events on in the kernel's order: once the
        // marker's is counted, the two before it have been handed on too.
        ASSERT_EQ(WaitForSingleObject(marker, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
        // The first handle counts the files before and after the join, which makes 2. The joined
        // one counts just the later file, which makes 1.
        EXPECT_EQ(win32::ChangeNotificationCount(first), 2u) << round;
        EXPECT_EQ(win32::ChangeNotificationCount(joined), 1u) << round;
        for (HANDLE h : {joined, marker, first})
            FindCloseChangeNotification(h);
    }
}

TEST_F(FolderChanges, refuseWhatCannotBeWatched)
{
    // Compared again after the refusals, to show that a failed open leaves no handle behind.
    const size_t before = win32::OpenHandleCount();
    struct Case
    {
        std::u16string path;
        DWORD filter;
        DWORD error;
    } cases[] = {
        {WPath("missing"), FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_PATH_NOT_FOUND},
        {WPath("old.jpg"), FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_DIRECTORY},
        {WPath("sub"), 0, ERROR_INVALID_PARAMETER},
        {u"", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FindFirstChangeNotificationW(c.path.c_str(), TRUE, c.filter), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error) << win32::Utf16ToUtf8(c.path);
    }
    EXPECT_EQ(win32::OpenHandleCount(), before);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // An event is a valid handle of the wrong kind, and it is refused with the same error as an
    // invalid handle.
    EXPECT_FALSE(FindNextChangeNotification(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
}

} // namespace change_notify_test
