// Whether another program has a file open: the write lease the kernel
// refuses while any other descriptor of the file is open, and, for a file
// whose lease cannot be taken (another owner's), the write watch's names
// created or written and not yet closed.
#include "FileTestSupport.h"

#include "Platform/win32/FileLease.h"

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace file_lease_test {

using namespace filetest;

namespace
{
class AFileOpenElsewhere : public ScratchFolder
{
};

// What a user who owns nothing here learns of the file: the answer of the
// lease and of the whole test with the watch, in a child of its own
// (a lease never depends on the caller's thread, only on its owner).
std::pair<int, int> AskAsAnotherUser(const std::u16string& path, win32::WriteWatch& watch)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        constexpr uid_t kNobody = 65534;
        if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(99);
        const int lease = int(win32::TryWriteLease(path));
        const int open = win32::IsFileOpenElsewhere(path, &watch) ? 1 : 0;
        ::_exit(lease * 10 + open);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code / 10, code % 10};
}
} // namespace

// Another program holding the file open (opened for `mode`) until the returned
// function lets it end; it is holding it when this returns.
std::function<void()> HoldInAnotherProgram(const std::string& path, int mode)
{
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int held = ::open(path.c_str(), mode);
        char c = held >= 0 ? 'r' : 'x';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    return [=] {
        char g = 'g';
        (void)!::write(go[1], &g, 1);
        ::waitpid(child, nullptr, 0);
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
    };
}

TEST_F(AFileOpenElsewhere, isOpenWhileAnotherProgramHoldsItAndClosedAfter)
{
    Put("a.jpg", "picture");
    const std::u16string path = WPath("a.jpg");
    EXPECT_EQ(win32::TryWriteLease(path), win32::LeaseAnswer::Closed);
    EXPECT_FALSE(win32::IsFileOpenElsewhere(path, nullptr));

    // Held for reading, then for writing, by another program: open either way.
    for (const int mode : {O_RDONLY, O_WRONLY})
    {
        const auto release = HoldInAnotherProgram(Path("a.jpg"), mode);
        ASSERT_TRUE(release);
        EXPECT_EQ(win32::TryWriteLease(path), win32::LeaseAnswer::Open) << mode;
        EXPECT_TRUE(win32::IsFileOpenElsewhere(path, nullptr)) << mode;
        release();
        EXPECT_EQ(win32::TryWriteLease(path), win32::LeaseAnswer::Closed) << "the lease taken before was dropped";
        EXPECT_FALSE(win32::IsFileOpenElsewhere(path, nullptr));
    }
    EXPECT_EQ(win32::TryWriteLease(WPath("gone.jpg")), win32::LeaseAnswer::Missing);
    EXPECT_FALSE(win32::IsFileOpenElsewhere(WPath("gone.jpg"), nullptr));
}

TEST_F(AFileOpenElsewhere, heldByThisProcessIsOpenOnlyWhileTheWatchSawItWrittenAndNotClosed)
{
    win32::WriteWatch watch(W(root));
    ASSERT_TRUE(watch.IsWatching());
    Put("read.jpg", "picture"); // written and closed
    const int reader = ::open(Path("read.jpg").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(win32::TryWriteLease(WPath("read.jpg")), win32::LeaseAnswer::Open) << "the lease cannot tell";
    EXPECT_TRUE(win32::IsOpenInThisProcess(WPath("read.jpg"), -1));
    EXPECT_FALSE(win32::IsOpenInThisProcess(WPath("read.jpg"), reader));
    EXPECT_FALSE(win32::IsFileOpenElsewhere(WPath("read.jpg"), &watch)) << "only read here";
    const int writer = ::open(Path("written.jpg").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "pic", 3), 3);
    EXPECT_TRUE(win32::IsFileOpenElsewhere(WPath("written.jpg"), &watch)) << "still being written";
    ::close(writer);
    EXPECT_FALSE(win32::IsFileOpenElsewhere(WPath("written.jpg"), &watch));
    ::close(reader);
}

TEST_F(AFileOpenElsewhere, ofAnotherOwnerIsOpenFromItsFirstWriteUntilItIsClosedAfterWriting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to become another user to be refused the lease";
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    win32::WriteWatch watch(W(root));
    ASSERT_TRUE(watch.IsWatching());
    const std::u16string path = WPath("b.jpg");

    const int writer = ::open(Path("b.jpg").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "pic", 3), 3);
    ASSERT_EQ(::chmod(Path("b.jpg").c_str(), 0644), 0);
    EXPECT_EQ(AskAsAnotherUser(path, watch), std::make_pair(int(win32::LeaseAnswer::NotOwner), 1));
    ::close(writer);
    EXPECT_EQ(AskAsAnotherUser(path, watch), std::make_pair(int(win32::LeaseAnswer::NotOwner), 0));
    // Moved in whole: written and closed elsewhere.
    Put("c.tmp", "pic");
    ASSERT_EQ(::rename(Path("c.tmp").c_str(), Path("c.jpg").c_str()), 0);
    EXPECT_EQ(AskAsAnotherUser(WPath("c.jpg"), watch), std::make_pair(int(win32::LeaseAnswer::NotOwner), 0));
}
} // namespace file_lease_test
