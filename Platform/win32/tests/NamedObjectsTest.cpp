#include "Platform/win32/NamedObjects.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace named_objects_test {

namespace
{
// Every test gets its own runtime folder, so names never meet another test's.
class NamedObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = lumiotest::MakeTempFolder("named");
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old)
            oldRuntime = old;
        hadRuntime = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        const std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
    }

    // Runs `body` in a child process; its result is the child's exit code.
    template <class F> pid_t Child(F body)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(body());
        return pid;
    }
    static int ExitCode(pid_t pid)
    {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string root;
    std::string oldRuntime;
    bool hadRuntime = false;
};

// A pipe a child uses to say it has reached a point.
struct Signal
{
    int fds[2];
    Signal() { EXPECT_EQ(::pipe(fds), 0); }
    ~Signal()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Raise() { (void)!::write(fds[1], "x", 1); }
    bool Await()
    {
        char c;
        return ::read(fds[0], &c, 1) == 1;
    }
};

struct Handle
{
    HANDLE h;
    Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
    operator HANDLE() const { return h; }
};
} // namespace

TEST_F(NamedObjects, keepEveryNameInsideTheirFolder)
{
    const std::string folder = win32::NamedObjectFolder();
    const std::u16string longName(300, u'x');
    const std::u16string longName2 = longName + u"y";
    const std::u16string names[] = {u"Lumio.SingleInstance",
                                    u"a/b",
                                    u"../../etc/passwd",
                                    u"..",
                                    u".",
                                    u"a\\b",
                                    u"a b",
                                    u"\u00e9t\u00e9",
                                    u"a%2Fb",
                                    longName,
                                    longName2};
    std::set<std::string> paths;
    for (const auto& name : names)
    {
        const std::string path = win32::NamedObjectPath("mutex", name);
        SCOPED_TRACE(path);
        ASSERT_EQ(path.compare(0, folder.size() + 1, folder + "/"), 0);
        const std::string file = path.substr(folder.size() + 1);
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_LE(file.size(), 255u);
        EXPECT_EQ(file.compare(0, 6, "mutex-"), 0);
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), std::size(names)); // distinct names, distinct files
}

TEST_F(NamedObjects, aMutexNameReportsThatItExistsInThisAndAnotherProcess)
{
    Handle first = CreateMutexW(nullptr, FALSE, u"Lumio-test-instance");
    ASSERT_NE(first.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    Handle second = CreateMutexW(nullptr, FALSE, u"Lumio-test-instance");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // Another process sees the name taken as long as this one has it open.
    const pid_t child = Child(
        []
        {
            HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-instance");
            return h && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
        });
    EXPECT_EQ(ExitCode(child), 0);
    CloseHandle(first.h);
    first.h = nullptr;
    CloseHandle(second.h);
    second.h = nullptr;
    const pid_t after = Child(
        []
        {
            HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-instance");
            return h && GetLastError() == ERROR_SUCCESS ? 0 : 1;
        });
    EXPECT_EQ(ExitCode(after), 0);
}

TEST_F(NamedObjects, aMutexHeldByAKilledProcessIsAbandonedToTheNextOwner)
{
    Signal locked;
    const pid_t holder = Child(
        [&]
        {
            HANDLE h = CreateMutexW(nullptr, TRUE, u"Lumio-test-crash");
            if (!h)
                return 1;
            locked.Raise();
            for (;;)
                ::pause();
        });
    ASSERT_TRUE(locked.Await());
    Handle mine = CreateMutexW(nullptr, FALSE, u"Lumio-test-crash");
    ASSERT_NE(mine.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT); // held over there
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mine));
    // Released properly now: the next owner hears of no abandonment.
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mine));
}

// A killed owner with threads and memory of its own: the system may free
// its memory after its parent has reaped it, and the mutex must not wait
// for that. Once the killed owner is reaped, a test without waiting takes
// the mutex, as a new instance asks at start whether another one runs.
TEST_F(NamedObjects, aMutexOfAKilledOwnerWithThreadsIsFreeAsSoonAsItIsReaped)
{
    constexpr int kRounds = 20;
    constexpr int kThreads = 8;
    constexpr std::size_t kTouchedBytes = 8u << 20;
    Handle mine = CreateMutexW(nullptr, FALSE, u"Lumio-test-reaped");
    ASSERT_NE(mine.h, nullptr);
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        Signal ready;
        const pid_t holder = Child(
            [&]
            {
                HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-reaped");
                const DWORD taken = h ? WaitForSingleObject(h, 0) : WAIT_FAILED;
                if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED)
                    return 1;
                auto* memory = static_cast<volatile char*>(std::malloc(kTouchedBytes));
                for (std::size_t at = 0; memory && at < kTouchedBytes; at += 4096)
                    memory[at] = 1;
                for (int i = 0; i < kThreads; ++i)
                    std::thread([] {
                        for (;;)
                            ::pause();
                    }).detach();
                ready.Raise();
                for (;;)
                    ::pause();
            });
        ASSERT_TRUE(ready.Await());
        ASSERT_EQ(::kill(holder, SIGKILL), 0);
        ASSERT_EQ(ExitCode(holder), 128 + SIGKILL);
        ASSERT_EQ(WaitForSingleObject(mine, 0), WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(mine));
    }
}

// Owners come and go in other processes: each one killed while it holds
// the mutex abandons it, each one that released it first does not, whatever
// the owners before it left in the mutex's file.
TEST_F(NamedObjects, aMutexIsAbandonedOnlyByAProcessKilledWhileHoldingIt)
{
    struct Case
    {
        bool releasesFirst;
        DWORD expected;
    };
    const Case cases[] = {{false, WAIT_ABANDONED}, {true, WAIT_OBJECT_0}, {true, WAIT_OBJECT_0},
                          {false, WAIT_ABANDONED}, {false, WAIT_ABANDONED}, {true, WAIT_OBJECT_0}};
    Handle mine = CreateMutexW(nullptr, FALSE, u"Lumio-test-owners");
    ASSERT_NE(mine.h, nullptr);
    int step = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(step++);
        Signal ready;
        const bool release = c.releasesFirst;
        const pid_t holder = Child(
            [&]
            {
                // The name exists already: the child takes it by waiting.
                HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-owners");
                const DWORD taken = h ? WaitForSingleObject(h, 0) : WAIT_FAILED;
                bool ok = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
                if (ok && release)
                    ok = ReleaseMutex(h) != FALSE;
                ready.Raise();
                if (!ok)
                    return 1;
                for (;;)
                    ::pause();
            });
        ASSERT_TRUE(ready.Await());
        ASSERT_EQ(::kill(holder, SIGKILL), 0);
        EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
        EXPECT_EQ(WaitForSingleObject(mine, 10000), c.expected);
        // Taken and released here, in this process, between the others.
        EXPECT_TRUE(ReleaseMutex(mine));
        EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mine));
    }
}

TEST_F(NamedObjects, aMutexPassesBetweenProcessesAsItsOwnerReleasesIt)
{
    Handle mine = CreateMutexW(nullptr, TRUE, u"Lumio-test-pass");
    ASSERT_NE(mine.h, nullptr);
    Signal waiting;
    const pid_t waiter = Child(
        [&]
        {
            HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-pass");
            if (!h || WaitForSingleObject(h, 0) != WAIT_TIMEOUT)
                return 1;
            waiting.Raise();
            const DWORD r = WaitForSingleObject(h, 20000);
            if (r != WAIT_OBJECT_0)
                return 2;
            return ReleaseMutex(h) ? 0 : 3;
        });
    ASSERT_TRUE(waiting.Await());
    ASSERT_TRUE(ReleaseMutex(mine));
    EXPECT_EQ(ExitCode(waiter), 0);
    // It came back cleanly released.
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mine));
}

TEST_F(NamedObjects, aMutexWhoseOwningThreadEndedIsAbandoned)
{
    Handle m = CreateMutexW(nullptr, FALSE, u"Lumio-test-thread-end");
    std::thread owner([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); });
    owner.join();
    EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    std::thread other(
        [&]
        {
            EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
            EXPECT_TRUE(ReleaseMutex(m));
        });
    other.join();
}

TEST_F(NamedObjects, openFailsForNamesNoProcessHasOpen)
{
    SetLastError(0);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Lumio-test-nobody"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenSemaphoreW(SYNCHRONIZE, FALSE, u"Lumio-test-nobody"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    Signal ready, done;
    const pid_t owner = Child(
        [&]
        {
            HANDLE m = CreateMutexW(nullptr, FALSE, u"Lumio-test-opened");
            HANDLE s = CreateSemaphoreW(nullptr, 1, 3, u"Lumio-test-opened-s");
            if (!m || !s)
                return 1;
            ready.Raise();
            done.Await();
            return 0;
        });
    ASSERT_TRUE(ready.Await());
    Handle m = OpenMutexW(SYNCHRONIZE, FALSE, u"Lumio-test-opened");
    EXPECT_NE(m.h, nullptr);
    Handle s = OpenSemaphoreW(SYNCHRONIZE, FALSE, u"Lumio-test-opened-s");
    ASSERT_NE(s.h, nullptr);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr)); // the creator's maximum of 3 holds here
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    done.Raise();
    EXPECT_EQ(ExitCode(owner), 0);
}

TEST_F(NamedObjects, aSemaphoreCountIsSharedByTwoProcesses)
{
    Handle mine = CreateSemaphoreW(nullptr, 2, 2, u"Lumio-test-count");
    ASSERT_NE(mine.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    const pid_t taker = Child(
        []
        {
            HANDLE h = CreateSemaphoreW(nullptr, 2, 2, u"Lumio-test-count");
            if (!h || GetLastError() != ERROR_ALREADY_EXISTS)
                return 1;
            if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0 || WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
                return 2;
            return WaitForSingleObject(h, 0) == WAIT_TIMEOUT ? 0 : 3;
        });
    EXPECT_EQ(ExitCode(taker), 0);
    // The other process took both units.
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(mine, 2, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(mine, 1, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
}

TEST_F(NamedObjects, aSemaphoreLetsNoMoreProcessesInThanItsCount)
{
    Handle sem = CreateSemaphoreW(nullptr, 2, 2, u"Lumio-test-gate");
    ASSERT_NE(sem.h, nullptr);
    struct Shared
    {
        std::atomic<int> inside;
        std::atomic<int> most;
        std::atomic<int> entries;
    };
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* shared = new (mem) Shared{};
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(Child(
            [&]
            {
                HANDLE h = CreateSemaphoreW(nullptr, 2, 2, u"Lumio-test-gate");
                if (!h)
                    return 1;
                for (int k = 0; k < 15; ++k)
                {
                    if (WaitForSingleObject(h, 30000) != WAIT_OBJECT_0)
                        return 2;
                    const int now = ++shared->inside;
                    int m = shared->most.load();
                    while (now > m && !shared->most.compare_exchange_weak(m, now))
                    {
                    }
                    ++shared->entries;
                    ::usleep(500);
                    --shared->inside;
                    if (!ReleaseSemaphore(h, 1, nullptr))
                        return 3;
                }
                return 0;
            }));
    for (pid_t pid : children)
        EXPECT_EQ(ExitCode(pid), 0);
    EXPECT_EQ(shared->entries.load(), 60);
    EXPECT_LE(shared->most.load(), 2);
    EXPECT_GE(shared->most.load(), 1);
    // Every unit came back.
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
    ::munmap(mem, sizeof(Shared));
}

TEST_F(NamedObjects, aSemaphoreNobodyHasOpenStartsAfresh)
{
    const pid_t first = Child(
        []
        {
            HANDLE h = CreateSemaphoreW(nullptr, 0, 5, u"Lumio-test-fresh");
            return h && ReleaseSemaphore(h, 3, nullptr) ? 0 : 1;
        });
    EXPECT_EQ(ExitCode(first), 0);
    Handle again = CreateSemaphoreW(nullptr, 1, 1, u"Lumio-test-fresh");
    ASSERT_NE(again.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
}

TEST_F(NamedObjects, waitingForAllTakesANamedMutexOnlyWithTheRest)
{
    Handle m = CreateMutexW(nullptr, FALSE, u"Lumio-test-all");
    Handle e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[] = {m, e};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
    // The mutex was not kept by the failed wait: another process can take it.
    const pid_t child = Child(
        []
        {
            HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-all");
            if (!h || WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
                return 1;
            return ReleaseMutex(h) ? 0 : 2;
        });
    EXPECT_EQ(ExitCode(child), 0);
    SetEvent(e);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
}

// A process made by fork() that only waits to be let go: it shares the
// openings of its parent's named objects without using them.
class IdleChild
{
public:
    explicit IdleChild(bool wanted)
    {
        if (!wanted)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            (void)release.Await();
            ::_exit(0);
        }
    }
    ~IdleChild()
    {
        if (pid <= 0)
            return;
        release.Raise();
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

private:
    Signal release;
    pid_t pid = -1;
};

// A mutex created owned and closed without a release goes with its last
// handle: the name is free for a new, unowned mutex, in this process (on
// another thread, and on the thread that owned it) and in another one,
// also while a child made by fork() shares the old mutex's openings.
TEST_F(NamedObjects, aMutexCreatedOwnedGoesWithItsLastHandle)
{
    for (const bool withIdleChild : {false, true})
    {
        SCOPED_TRACE(withIdleChild ? "with an idle child" : "alone");
        const std::u16string name = withIdleChild ? u"Lumio-test-last-child" : u"Lumio-test-last";
        HANDLE owned = CreateMutexW(nullptr, TRUE, name.c_str());
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        IdleChild idle(withIdleChild);
        ASSERT_TRUE(CloseHandle(owned));

        const pid_t other = Child(
            [&]
            {
                HANDLE h = CreateMutexW(nullptr, FALSE, name.c_str());
                if (!h || GetLastError() != ERROR_SUCCESS)
                    return 1;
                if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
                    return 2;
                return ReleaseMutex(h) && CloseHandle(h) ? 0 : 3;
            });
        EXPECT_EQ(ExitCode(other), 0);
        std::thread thread(
            [&]
            {
                Handle h = CreateMutexW(nullptr, FALSE, name.c_str());
                ASSERT_NE(h.h, nullptr);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
                EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
                EXPECT_TRUE(ReleaseMutex(h));
            });
        thread.join();
        // The thread that owned the old mutex owns nothing of the new one.
        Handle again = CreateMutexW(nullptr, FALSE, name.c_str());
        ASSERT_NE(again.h, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        SetLastError(0);
        EXPECT_FALSE(ReleaseMutex(again));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
        EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(again));
        EXPECT_FALSE(ReleaseMutex(again)); // taken once, released once
    }
}

// While another process has the mutex open, closing the owner's last handle
// leaves the mutex as it was: held by its owner, abandoned when the owner
// ends.
TEST_F(NamedObjects, aMutexAnotherProcessHasOpenStaysWithItsOwnerPastItsHandle)
{
    Signal created, opened, closed, checked, ownerEnded;
    std::thread owner(
        [&]
        {
            HANDLE h = CreateMutexW(nullptr, TRUE, u"Lumio-test-held");
            EXPECT_NE(h, nullptr);
            created.Raise();
            EXPECT_TRUE(opened.Await());
            EXPECT_TRUE(CloseHandle(h));
            closed.Raise();
            EXPECT_TRUE(checked.Await()); // the owner lives until the other process looked
        });
    ASSERT_TRUE(created.Await());
    const pid_t other = Child(
        [&]
        {
            HANDLE h = CreateMutexW(nullptr, FALSE, u"Lumio-test-held");
            if (!h || GetLastError() != ERROR_ALREADY_EXISTS)
                return 1;
            opened.Raise();
            const bool held = closed.Await() && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
            checked.Raise();
            if (!held)
                return 2;
            if (!ownerEnded.Await())
                return 3;
            if (WaitForSingleObject(h, 10000) != WAIT_ABANDONED)
                return 4;
            return ReleaseMutex(h) ? 0 : 5;
        });
    owner.join();
    ownerEnded.Raise();
    EXPECT_EQ(ExitCode(other), 0);
}

// A name whose last holder was killed holding it, with no other process
// having it open, is a new mutex to the next creator: nothing is abandoned.
TEST_F(NamedObjects, aMutexNobodyHasOpenAnyMoreIsNewToTheNextCreator)
{
    Signal locked;
    const pid_t holder = Child(
        [&]
        {
            if (!CreateMutexW(nullptr, TRUE, u"Lumio-test-gone"))
                return 1;
            locked.Raise();
            for (;;)
                ::pause();
        });
    ASSERT_TRUE(locked.Await());
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
    Handle mine = CreateMutexW(nullptr, FALSE, u"Lumio-test-gone");
    ASSERT_NE(mine.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mine));
}

// A semaphore's count goes with its last handle: the next creator's counts
// hold, in this process and in another one, also while a child made by
// fork() shares the old semaphore's openings.
TEST_F(NamedObjects, aSemaphoreCountGoesWithItsLastHandle)
{
    for (const bool withIdleChild : {false, true})
    {
        SCOPED_TRACE(withIdleChild ? "with an idle child" : "alone");
        const std::u16string name = withIdleChild ? u"Lumio-test-count-child" : u"Lumio-test-count-last";
        HANDLE first = CreateSemaphoreW(nullptr, 0, 5, name.c_str());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(ReleaseSemaphore(first, 3, nullptr));
        IdleChild idle(withIdleChild);
        ASSERT_TRUE(CloseHandle(first));

        Handle again = CreateSemaphoreW(nullptr, 1, 2, name.c_str());
        ASSERT_NE(again.h, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        // Another process shares the new counts: one unit, at most two.
        const pid_t other = Child(
            [&]
            {
                HANDLE h = OpenSemaphoreW(SYNCHRONIZE, FALSE, name.c_str());
                if (!h)
                    return 1;
                if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0 || WaitForSingleObject(h, 0) != WAIT_TIMEOUT)
                    return 2;
                return ReleaseSemaphore(h, 2, nullptr) && !ReleaseSemaphore(h, 1, nullptr) ? 0 : 3;
            });
        EXPECT_EQ(ExitCode(other), 0);
        LONG previous = -1;
        EXPECT_FALSE(ReleaseSemaphore(again, 1, &previous));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
        EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
    }
}

} // namespace named_objects_test
