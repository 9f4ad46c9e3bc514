#include "Platform/win32/Threads.h"
#include "Platform/win32/tests/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace threads_test {

namespace
{
bool Eventually(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

template <class F> HANDLE Start(F* state, DWORD flags = 0, DWORD* id = nullptr)
{
    return CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return (*static_cast<F*>(p))(); }, state, flags, id);
}

DWORD ExitCodeOf(HANDLE h)
{
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    return code;
}

// A thread that counts as long as it runs, until told to stop.
struct Counter
{
    std::atomic<long> count{0};
    std::atomic<bool> stop{false};
    DWORD operator()()
    {
        while (!stop.load())
        {
            ++count;
            SwitchToThread();
        }
        return 3;
    }
};
} // namespace

TEST(AThread, createdSuspendedRunsOnlyWhenResumed)
{
    struct State
    {
        std::atomic<bool> ran{false};
        std::atomic<DWORD> seenId{0};
        DWORD operator()()
        {
            ran = true;
            seenId = GetCurrentThreadId();
            return 42;
        }
    } state;
    DWORD id = 0;
    Handle h = Start(&state, CREATE_SUSPENDED, &id);
    ASSERT_NE(h.h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(h), id);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    // Held asleep before its routine (a thread let through would run it and end).
    EXPECT_TRUE(Eventually([&] { return lumiotest::KernelState(id) == 'S'; }));
    EXPECT_FALSE(state.ran.load());
    EXPECT_EQ(ExitCodeOf(h), STILL_ACTIVE);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(state.ran.load());
    EXPECT_EQ(state.seenId.load(), id);
    EXPECT_EQ(ExitCodeOf(h), 42u);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // stays signalled
}

TEST(AThread, countsSuspensionsAndResumptions)
{
    struct State
    {
        DWORD operator()() { return 0; }
    } state;
    Handle h = Start(&state, CREATE_SUSPENDED);
    // Previous counts, as each call answers them.
    struct Step
    {
        bool suspend;
        DWORD previous;
    } steps[] = {{true, 1}, {true, 2}, {false, 3}, {false, 2}, {true, 1}, {false, 2}, {false, 1}, {false, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(s.suspend ? SuspendThread(h) : ResumeThread(h), s.previous);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    // An ended thread cannot be suspended.
    SetLastError(0);
    EXPECT_EQ(SuspendThread(h), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(SuspendThread, stopsARunningThreadUntilItIsResumed)
{
    Counter counter;
    DWORD id = 0;
    Handle h = Start(&counter, 0, &id);
    ASSERT_TRUE(Eventually([&] { return counter.count.load() > 0; }));
    EXPECT_EQ(SuspendThread(h), 0u);
    EXPECT_EQ(SuspendThread(h), 1u);
    const long stoppedAt = counter.count.load();
    // A counter that runs never sleeps: asleep, it is stopped.
    EXPECT_TRUE(Eventually([&] { return lumiotest::KernelState(id) == 'S'; }));
    EXPECT_EQ(counter.count.load(), stoppedAt);
    EXPECT_EQ(ResumeThread(h), 2u);
    // A resume that let it go would have woken it before returning.
    EXPECT_EQ(lumiotest::KernelState(id), 'S') << "still suspended once";
    EXPECT_EQ(counter.count.load(), stoppedAt);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_TRUE(Eventually([&] { return counter.count.load() > stoppedAt; }));
    counter.stop = true;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(h), 3u);
}

TEST(SuspendThread, ofTheCallingThreadReturnsWhenAnotherResumesIt)
{
    struct State
    {
        std::atomic<bool> woke{false};
        DWORD operator()()
        {
            const DWORD previous = SuspendThread(GetCurrentThread());
            woke = true;
            return previous;
        }
    } state;
    Handle h = Start(&state);
    ASSERT_TRUE(Eventually(
        [&]
        {
            const bool wokeBefore = state.woke.load();
            const DWORD previous = ResumeThread(h);
            if (previous == 1u)
            {
                EXPECT_FALSE(wokeBefore); // it stayed stopped until resumed
            }
            return previous == 1u;
        }));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(state.woke.load());
    EXPECT_EQ(ExitCodeOf(h), 0u);
}

TEST(TerminateThread, wakesItsWaitersAndEndsItsSleepsAndWaits)
{
    Handle blocker = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct State
    {
        HANDLE blocker;
        std::atomic<DWORD> waitResult{0}, waitError{0};
        std::atomic<bool> entered{false}, sleptOut{false}, sawEnd{false};
        DWORD operator()()
        {
            entered = true;
            waitResult = WaitForSingleObject(blocker, INFINITE);
            waitError = GetLastError();
            Sleep(INFINITE);
            sleptOut = true;
            sawEnd = win32::ThreadShouldEnd();
            return 7;
        }
    } state{blocker.h};
    DWORD id = 0;
    Handle h = Start(&state, 0, &id);
    std::atomic<DWORD> joined{0};
    std::thread waiter([&] { joined = WaitForSingleObject(h, INFINITE); });
    ASSERT_TRUE(Eventually([&] { return state.entered.load(); })); // else it would end before its routine
    ASSERT_TRUE(TerminateThread(h, 99));
    waiter.join();
    EXPECT_EQ(joined.load(), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(h), 99u);
    ASSERT_TRUE(Eventually([&] { return state.sawEnd.load(); }));
    EXPECT_EQ(state.waitResult.load(), WAIT_FAILED);
    EXPECT_EQ(state.waitError.load(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_TRUE(state.sleptOut.load());
    ASSERT_TRUE(Eventually([&] { return lumiotest::ThreadGone(id); })); // its routine has returned
    EXPECT_EQ(ExitCodeOf(h), 99u); // the routine's own result does not replace it
}

TEST(TerminateThread, ofAThreadNotYetStartedNeverRunsIt)
{
    struct State
    {
        std::atomic<bool> ran{false};
        DWORD operator()()
        {
            ran = true;
            return 1;
        }
    } state;
    DWORD id = 0;
    Handle h = Start(&state, CREATE_SUSPENDED, &id);
    ASSERT_TRUE(TerminateThread(h, 5));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(h), 5u);
    EXPECT_EQ(ResumeThread(h), 0u);
    ASSERT_TRUE(Eventually([&] { return lumiotest::ThreadGone(id); })); // nothing more can run
    EXPECT_FALSE(state.ran.load());
}

TEST(TerminateThread, ofASuspendedThreadKeepsItStopped)
{
    static Counter counter; // the thread never ends, so its state must outlive the test
    counter.count = 0;      // a repeat counts afresh: the threads of earlier runs stay stopped
    DWORD id = 0;
    Handle h = Start(&counter, 0, &id);
    ASSERT_TRUE(Eventually([&] { return counter.count.load() > 0; }));
    ASSERT_EQ(SuspendThread(h), 0u);
    ASSERT_TRUE(TerminateThread(h, 8));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    const long stoppedAt = counter.count.load();
    ASSERT_TRUE(Eventually([&] { return lumiotest::KernelState(id) == 'S'; })); // stopped
    ResumeThread(h);
    // A resume that let it go would have woken it before returning.
    EXPECT_EQ(lumiotest::KernelState(id), 'S');
    EXPECT_EQ(counter.count.load(), stoppedAt);
    EXPECT_EQ(ExitCodeOf(h), 8u);
}

TEST(TerminateThread, abandonsTheMutexesTheThreadOwns)
{
    Handle m = CreateMutexW(nullptr, FALSE, nullptr);
    Handle owned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct State
    {
        HANDLE m, owned;
        DWORD operator()()
        {
            WaitForSingleObject(m, INFINITE);
            SetEvent(owned);
            while (!win32::ThreadShouldEnd())
                Sleep(1);
            return 0;
        }
    } state{m.h, owned.h};
    Handle h = Start(&state);
    ASSERT_EQ(WaitForSingleObject(owned, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateThread(h, 0));
    EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
}

TEST(ExitThread, endsTheThreadWithItsCodeAndUnwindsItsStack)
{
    struct State
    {
        std::atomic<bool> unwound{false}, passed{false};
        DWORD operator()()
        {
            struct Guard
            {
                std::atomic<bool>& flag;
                ~Guard() { flag = true; }
            } guard{unwound};
            ExitThread(77);
            passed = true; // never reached
            return 1;
        }
    } state;
    Handle h = Start(&state);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(h), 77u);
    EXPECT_TRUE(state.unwound.load());
    EXPECT_FALSE(state.passed.load());
}

TEST(ABeginThreadEx, returnsAWaitableHandleWithTheRoutinesResult)
{
    static std::atomic<int> calls;
    calls = 0;
    unsigned id = 0;
    unsigned argument = 21;
    auto h = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 64 * 1024,
        [](void* p) -> unsigned
        {
            ++calls;
            return *static_cast<unsigned*>(p) * 2;
        },
        &argument, 0, &id));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(h), 42u);
    EXPECT_EQ(calls.load(), 1);
    CloseHandle(h);
}

TEST(TheCurrentThread, isReachedThroughItsPseudoHandle)
{
    HANDLE self = GetCurrentThread();
    EXPECT_EQ(GetThreadId(self), GetCurrentThreadId());
    EXPECT_EQ(ExitCodeOf(self), STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    DWORD otherId = 0;
    std::thread other([&] { otherId = GetCurrentThreadId(); });
    other.join();
    EXPECT_NE(otherId, GetCurrentThreadId());
}

TEST(ThreadPriorities, areKeptAndLowerTheThreadsNiceValue)
{
    struct State
    {
        HANDLE go;
        std::atomic<int> nice{-100};
        DWORD operator()()
        {
            WaitForSingleObject(go, INFINITE);
            errno = 0;
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
            return 0;
        }
    };
    Handle go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    State state{go.h};
    Handle h = Start(&state);
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    for (int p :
         {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
          THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL})
    {
        EXPECT_TRUE(SetThreadPriority(h, p));
        EXPECT_EQ(GetThreadPriority(h), p);
    }
    for (int bad : {3, -3, 100})
    {
        SetLastError(0);
        EXPECT_FALSE(SetThreadPriority(h, bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // Lowering is always allowed; the thread sees the lower priority.
    ASSERT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_LOWEST));
    SetEvent(go);
    WaitForSingleObject(h, INFINITE);
    EXPECT_EQ(state.nice.load(), std::min(base + 10, 19));
}

TEST(ThreadFunctions, refuseHandlesThatAreNoThreads)
{
    Handle e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), e.h, reinterpret_cast<HANDLE>(0x5550)})
    {
        SetLastError(0);
        EXPECT_EQ(SuspendThread(bad), static_cast<DWORD>(-1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
        DWORD code = 0;
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_FALSE(TerminateThread(bad, 0));
        EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
    }
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Sleep, lastsAtLeastItsTime)
{
    const auto start = std::chrono::steady_clock::now();
    Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(SleepEx(1, TRUE), 0u);
    EXPECT_TRUE(SwitchToThread());
}

TEST(TlsSlots, holdOneValuePerThreadAndStartEmpty)
{
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1, theirs = 2;
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(TlsSetValue(slot, &mine));
    std::thread other(
        [&]
        {
            EXPECT_EQ(TlsGetValue(slot), nullptr);
            EXPECT_TRUE(TlsSetValue(slot, &theirs));
            EXPECT_EQ(TlsGetValue(slot), &theirs);
        });
    other.join();
    EXPECT_EQ(TlsGetValue(slot), &mine);
    ASSERT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_FALSE(TlsSetValue(slot, &mine));
    // The slot taken again reads empty, not the old value.
    const DWORD again = TlsAlloc();
    ASSERT_NE(again, TLS_OUT_OF_INDEXES);
    if (again == slot)
    {
        EXPECT_EQ(TlsGetValue(again), nullptr);
    }
    TlsFree(again);
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(100000), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SetThreadDescription, namesTheThreadAsTheSystemShowsIt)
{
    struct State
    {
        HANDLE named;
        std::string comm;
        DWORD operator()()
        {
            WaitForSingleObject(named, INFINITE);
            std::ifstream in("/proc/thread-self/comm");
            std::getline(in, comm);
            return 0;
        }
    };
    Handle named = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    State state{named.h, {}};
    Handle h = Start(&state);
    EXPECT_EQ(SetThreadDescription(h, u"Thumbnail decoder \u00e9"), S_OK);
    SetEvent(named);
    WaitForSingleObject(h, INFINITE);
    EXPECT_EQ(state.comm, "Thumbnail decod"); // 15 bytes
}

} // namespace threads_test
