#include "FileTestSupport.h"

#include "Platform/win32/ChangeNotify.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace change_notify_test {

namespace
{
// Only guards against a hang: a change is seen as soon as the kernel reports it.
constexpr DWORD kHangGuardMs = 20000;

class FolderChanges : public filetest::ScratchFolder
{
public:
    using ScratchFolder::Path;
    using ScratchFolder::Put;
    // One write at the end of a file.
    void Append(const std::string& name, const std::string& bytes)
    {
        int fd = ::open(Path(name).c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ::mkdir(Path("sub").c_str(), 0755);
        ::mkdir(Path("sub/deeper").c_str(), 0755);
        Put("old.jpg", "x");
        Put("sub/old.jpg", "x");
    }
    HANDLE Watch(BOOL subtree, DWORD filter, const std::string& folder = "")
    {
        HANDLE h = FindFirstChangeNotificationW(folder.empty() ? filetest::W(root).c_str() : WPath(folder).c_str(),
                                                subtree, filter);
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
        std::function<void(FolderChanges&)> before; // changes that must not count
        std::function<void(FolderChanges&)> change; // the change that counts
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
        {"a file, asked for folder names", TRUE, FILE_NOTIFY_CHANGE_DIR_NAME,
         [](FolderChanges& f) { f.Put("sub/new.jpg", "1"); },
         [](FolderChanges& f) { ::mkdir(f.Path("sub/made").c_str(), 0755); }},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        HANDLE h = Watch(c.subtree, c.filter);
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;
        if (c.before)
            c.before(*this);
        c.change(*this);
        EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what;
        EXPECT_EQ(win32::ChangeNotificationCount(h), c.count) << c.what;
        EXPECT_TRUE(FindNextChangeNotification(h)) << c.what;
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.what;
        EXPECT_TRUE(FindCloseChangeNotification(h));
    }
}

TEST_F(FolderChanges, staySignalledUntilRearmedAndKeepWhatCameMeanwhile)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    Put("a.jpg", "1");
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // still signalled
    Put("b.jpg", "1"); // after the wait, before re-arming
    ASSERT_TRUE(FindNextChangeNotification(h));
    EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, followFoldersThatAppearAfterTheWatchBegan)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    ::mkdir(Path("later").c_str(), 0755);
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(FindNextChangeNotification(h));
    Put("later/inside.jpg", "1");
    EXPECT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, endWhenTheWatchedFolderGoes)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME, "sub/deeper");
    ::rmdir(Path("sub/deeper").c_str());
    ASSERT_EQ(WaitForSingleObject(h, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(FindNextChangeNotification(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, wakeAWaitForSeveralObjects)
{
    HANDLE h = Watch(TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[2] = {h, stop};
    Put("sub/c.jpg", "1");
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0));
    SetEvent(stop);
    FindNextChangeNotification(h);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kHangGuardMs), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    CloseHandle(stop);
    FindCloseChangeNotification(h);
}

TEST_F(FolderChanges, refuseWhatCannotBeWatched)
{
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
    EXPECT_FALSE(FindNextChangeNotification(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
}

} // namespace change_notify_test
