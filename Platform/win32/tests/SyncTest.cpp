/*
 * Checks the Win32 waiting and locking calls against real threads: events, semaphores, mutexes,
 * waits on several objects, critical sections and the interlocked operations, then a custom
 * waitable, the wait probe and waits in a forked child. Small helpers carry the tests: one polls a
 * condition up to a deadline, one owns a handle for a scope, one looks at an object without
 * blocking. Looking is itself a wait and takes what it finds, so the order of the checks in a test
 * is part of its meaning. Threads are joined before the handles and plain variables they use leave
 * scope.
 */
#include "Platform/win32/Sync.h"
#include "Platform/win32/tests/WaitTestSupport.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace sync_test {

namespace
{
// Waits (with a generous bound) until a condition holds.
bool Eventually(const std::function<bool()>& condition)
{
    // The steady clock keeps the bound right if the system time is changed during a test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the clock, so one that holds at once costs no sleep. It runs
    // again on each turn, which lets callers pass conditions that act as well as look, such as a
    // pulse or a waitpid.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Closes a handle at the end of a scope.
struct Handle
{
    // Open to the tests, which compare it with null after a creation and pass its address where an
    // array of handles is wanted.
    HANDLE h;
    Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        // A refused creation leaves null here, and there is then nothing to close.
        if (h)
            CloseHandle(h);
    }
    // Lets the wrapper stand wherever a HANDLE is expected, also in HANDLE arrays. Those hold
    // plain copies; the wrapper still does the closing.
    operator HANDLE() const { return h; }
};

// A wait with no time to wait. Success has the effects of a real wait: it resets an auto-reset
// event, takes a semaphore unit or adds a level to a mutex. Two polls in a row can therefore
// answer differently.
DWORD Poll(HANDLE h)
{
    return WaitForSingleObject(h, 0);
}
} // namespace

TEST(AnEvent, startsAndResetsAsItsKindSays)
{
    struct Case
    {
        BOOL manual, initial;
        // The answers of two polls made straight after creation; the second shows whether the
        // first used the signal up.
        DWORD first, second;
    } cases[] = {
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT}, // auto-reset: one wait takes it
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0}, // manual: stays set
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
        Handle e = CreateEventW(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(e.h, nullptr);
        EXPECT_EQ(Poll(e), c.first);
        EXPECT_EQ(Poll(e), c.second);
        ASSERT_TRUE(SetEvent(e));
        EXPECT_EQ(Poll(e), WAIT_OBJECT_0);
        // After one SetEvent the first poll succeeds for both kinds. It has taken the signal of an
        // auto-reset event, so this second one times out there and succeeds only for manual reset.
        EXPECT_EQ(Poll(e), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        ASSERT_TRUE(SetEvent(e));
        ASSERT_TRUE(ResetEvent(e));
        EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
    }
}

TEST(AnAutoResetEvent, releasesOneWaiterPerSet)
{
    Handle e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0)
                    ++released;
            });
    for (int set = 1; set <= 3; ++set)
    {
        // The sets are spaced out by waiting for the count, because an event holds one signal at
        // most. Two sets before a waiter has run could release a single thread, and the last join
        // would then hang.
        ASSERT_TRUE(SetEvent(e));
        // Accepts more than expected, so that a set which released two threads ends the wait here
        // and is caught by the exact comparison below.
        ASSERT_TRUE(Eventually([&] { return released.load() >= set; }));
        EXPECT_EQ(released.load(), set);
        // The released waiter used the signal up; nothing is left over for a later wait.
        EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(AManualResetEvent, releasesEveryWaiterAndStaysSet)
{
    Handle e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0)
                    ++released;
            });
    EXPECT_EQ(released.load(), 0);
    // One set is enough for the four threads, including any that begin waiting only after it,
    // since the event stays set.
    ASSERT_TRUE(SetEvent(e));
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 4);
    EXPECT_EQ(Poll(e), WAIT_OBJECT_0);
}

TEST(PulseEvent, releasesAWaitingThreadAndLeavesTheEventReset)
{
    // Created set, so that the first pulse has a state to clear.
    Handle e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // With nobody waiting a pulse only resets.
    ASSERT_TRUE(PulseEvent(e));
    EXPECT_EQ(Poll(e), WAIT_TIMEOUT);

    std::atomic<bool> done{false};
    std::thread waiter(
        [&]
        {
            EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
            done = true;
        });
    // The waiter is released by the first pulse after it started waiting.
    EXPECT_TRUE(Eventually(
        [&]
        {
            // A pulse made before the thread waits is lost, so the condition pulses anew on each
            // turn, about once a millisecond, until the thread reports its release.
            PulseEvent(e);
            return done.load();
        }));
    waiter.join();
    EXPECT_EQ(Poll(e), WAIT_TIMEOUT);
}

TEST(ASemaphore, refusesToPassItsMaximumAndKeepsItsCount)
{
    // One unit free out of at most two: the first release below fills it and the next one must be
    // refused.
    Handle s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    ASSERT_NE(s.h, nullptr);
    LONG previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 1);
    // A marker value: it must still be there after the refused release, which shows that a failure
    // does not write the previous count.
    previous = -1;
    // Clears what an earlier call may have left, so the code read below comes from the refused
    // release.
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(previous, -1);
    // A release of zero units is an error of its own, told apart from a full semaphore by its
    // code.
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Still two units: two waits succeed, the third times out.
    EXPECT_EQ(Poll(s), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(s), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(s), WAIT_TIMEOUT);
    // The polls brought the count to 0, so a release of two reaches the maximum exactly and is
    // allowed.
    ASSERT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
}

TEST(CreateSemaphore, refusesCountsOutOfRange)
{
    struct Case
    {
        // The maximum must be at least 1 and the initial count between 0 and the maximum. The
        // pairs break this one way at a time: maximum zero, initial negative, initial above
        // maximum (4 of 3), maximum negative.
        LONG initial, maximum;
    } cases[] = {{0, 0}, {-1, 3}, {4, 3}, {0, -5}};
    for (const auto& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(ASemaphore, letsAsManyThreadsInAsItHasUnits)
{
    Handle s = CreateSemaphoreW(nullptr, 2, 2, nullptr);
    // Threads inside now, the highest number seen inside at once, and the threads that got through
    // their rounds.
    std::atomic<int> inside{0}, most{0}, finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 50; ++k)
                {
                    // A failed ASSERT returns from this lambda only, ending the one thread. It
                    // then skips the increment of finished, so the final count shows it too.
                    ASSERT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
                    // Counted up after the wait and down before the release. The other way round,
                    // a thread let in by the release could be counted together with the one
                    // leaving, and three would show for two units.
                    const int now = ++inside;
                    int m = most.load();
                    // Raises the maximum without a lock. A failed exchange reloads m: with now 2
                    // and m 1, if another thread has stored 2 meanwhile, m becomes 2 and the loop
                    // ends.
                    while (now > m && !most.compare_exchange_weak(m, now))
                    {
                    }
                    // Gives up the processor while holding a unit, to make it likelier that
                    // threads overlap inside.
                    std::this_thread::yield();
                    --inside;
                    ASSERT_TRUE(ReleaseSemaphore(s, 1, nullptr));
                }
                ++finished;
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(finished.load(), 6);
    EXPECT_LE(most.load(), 2);
    // Only one is demanded, since whether two threads really overlap is up to the scheduler.
    EXPECT_GE(most.load(), 1);
}

TEST(AMutex, isOwnedRecursivelyAndOnlyItsOwnerReleasesIt)
{
    // Created owned by this thread, which is the first level.
    Handle m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m.h, nullptr);
    EXPECT_EQ(Poll(m), WAIT_OBJECT_0); // second level
    std::thread other(
        [&]
        {
            // Has to be asked from another thread: a poll by the owner would succeed and add a
            // level.
            EXPECT_EQ(Poll(m), WAIT_TIMEOUT);
            SetLastError(0);
            EXPECT_FALSE(ReleaseMutex(m));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
        });
    other.join();
    // Goes from two levels to one, so the mutex must still be closed to the next thread.
    ASSERT_TRUE(ReleaseMutex(m));
    std::thread stillOwned([&] { EXPECT_EQ(Poll(m), WAIT_TIMEOUT); });
    stillOwned.join();
    ASSERT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m)); // released as often as taken
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    std::thread nowFree(
        [&]
        {
            // The thread takes it and gives it back before ending, so the mutex is not left
            // abandoned.
            EXPECT_EQ(Poll(m), WAIT_OBJECT_0);
            EXPECT_TRUE(ReleaseMutex(m));
        });
    nowFree.join();
}

TEST(AMutex, whoseOwnerEndedIsAbandonedOnce)
{
    Handle m = CreateMutexW(nullptr, FALSE, nullptr);
    std::thread owner([&] { ASSERT_EQ(Poll(m), WAIT_OBJECT_0); }); // ends holding it
    owner.join();
    // This answer also hands over ownership, which is why the release below must succeed. The time
    // limit keeps a lost abandonment from hanging the test.
    EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_ABANDONED);
    // The abandonment is told once; the mutex is owned normally now.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(Poll(m), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
}

TEST(AMutex, passesFromAnEndedOwnerToAThreadAlreadyWaiting)
{
    Handle m = CreateMutexW(nullptr, FALSE, nullptr);
    // The two events fix the order: the first says the owner holds the mutex, the second tells it
    // to end.
    Handle taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner(
        [&]
        {
            ASSERT_EQ(Poll(m), WAIT_OBJECT_0);
            SetEvent(taken);
            WaitForSingleObject(end, INFINITE);
        });
    // The waiter is started only after this. Had it come first, it could have taken a free mutex
    // and seen a normal answer.
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    std::atomic<DWORD> result{0};
    std::thread waiter(
        [&]
        {
            result = WaitForSingleObject(m, INFINITE);
            ReleaseMutex(m);
        });
    // The owner returns from its wait and ends without a release, which is what passes the mutex
    // on as abandoned.
    SetEvent(end);
    owner.join();
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_ABANDONED);
}

TEST(WaitForMultipleObjects, waitingForAllTakesAllOrNone)
{
    Handle sem = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    // Auto-reset, so that a wait that takes it leaves a trace.
    Handle ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {sem, ev};
    // Tried with no time and with a short time, so that both a single look and a wait that has to
    // run out are shown to take nothing.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
    // The semaphore's unit was not taken by the failed waits.
    std::thread check(
        [&]
        {
            EXPECT_EQ(Poll(sem), WAIT_OBJECT_0);
            ReleaseSemaphore(sem, 1, nullptr);
        });
    check.join();
    ASSERT_TRUE(SetEvent(ev));
    // Success in a wait for all is the base value; it names no single object.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // Both were taken.
    EXPECT_EQ(Poll(sem), WAIT_TIMEOUT);
    EXPECT_EQ(Poll(ev), WAIT_TIMEOUT);
}

TEST(WaitForMultipleObjects, waitingForAllLeavesAMutexFreeWhileAnotherObjectIsOwnedElsewhere)
{
    // Free throughout the set-up, while the holder keeps the other mutex.
    Handle mine = CreateMutexW(nullptr, FALSE, nullptr);
    Handle theirs = CreateMutexW(nullptr, FALSE, nullptr);
    Handle taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder(
        [&]
        {
            ASSERT_EQ(Poll(theirs), WAIT_OBJECT_0);
            SetEvent(taken);
            WaitForSingleObject(end, INFINITE);
            ReleaseMutex(theirs);
        });
    ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    std::atomic<DWORD> result{0};
    std::atomic<DWORD> waiterId{0};
    std::thread waiter(
        [&]
        {
            // Published for the main thread, which needs the id to follow this thread's sleeps.
            waiterId = GetCurrentThreadId();
            HANDLE pair[] = {mine, theirs};
            result = WaitForMultipleObjects(2, pair, TRUE, INFINITE);
            ReleaseMutex(mine);
            ReleaseMutex(theirs);
        });
    // While the waiter waits for both, the free one stays free: each release
    // of it wakes the waiter, which looks at both and sleeps again.
    EXPECT_TRUE(lumiotest::PollUntil([&] { return lumiotest::AsleepInWait(waiterId); }));
    for (int i = 0; i < 20; ++i)
    {
        // Succeeds only if the waiter has not kept this mutex while it lacks the other one.
        ASSERT_EQ(Poll(mine), WAIT_OBJECT_0) << i;
        // Read while this thread still owns the mutex, before the release that wakes the waiter.
        // Read afterwards, the number could already include the new sleep, and the poll below
        // would wait for one more that does not come.
        const unsigned long sleeps = win32::ProbeWaits(waiterId).sleeps;
        ASSERT_TRUE(ReleaseMutex(mine));
        EXPECT_TRUE(lumiotest::PollUntil([&] { return lumiotest::AsleepInWait(waiterId, sleeps); })) << i;
    }
    // The holder now releases its mutex properly, so the waiter gets both with a normal answer and
    // not as abandoned.
    SetEvent(end);
    holder.join();
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(WaitForMultipleObjects, waitingForAnyAnswersTheLowestSignalledIndex)
{
    struct Case
    {
        // Which of the three events start set. With the second and third set, index 1 is expected,
        // and the third must still be set afterwards.
        bool set[3];
        DWORD expected;
    } cases[] = {
        {{false, false, false}, WAIT_TIMEOUT},     {{true, false, false}, WAIT_OBJECT_0},
        {{false, false, true}, WAIT_OBJECT_0 + 2}, {{false, true, true}, WAIT_OBJECT_0 + 1},
        {{true, true, true}, WAIT_OBJECT_0},
    };
    for (const auto& c : cases)
    {
        // Auto-reset events, so that a poll can tell a taken one from one left alone.
        Handle a = CreateEventW(nullptr, FALSE, c.set[0], nullptr);
        Handle b = CreateEventW(nullptr, FALSE, c.set[1], nullptr);
        Handle d = CreateEventW(nullptr, FALSE, c.set[2], nullptr);
        HANDLE all[] = {a, b, d};
        EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), c.expected);
        // Only the reported one was taken.
        for (int i = 0; i < 3; ++i)
        {
            // Polls the events that were set but not reported. For a timeout no event was set, so
            // nothing is polled.
            if (c.set[i] && c.expected != WAIT_OBJECT_0 + static_cast<DWORD>(i))
            {
                EXPECT_EQ(Poll(all[i]), WAIT_OBJECT_0) << i;
            }
        }
    }
}

TEST(WaitForMultipleObjects, wakesWhenAnotherThreadCompletesTheSet)
{
    Handle a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts as a failure: WAIT_OBJECT_0 is zero, and a zero start would look like success had the
    // thread stored nothing.
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter(
        [&]
        {
            HANDLE pair[] = {a, b};
            result = WaitForMultipleObjects(2, pair, TRUE, INFINITE);
        });
    // Manual-reset events keep their state, so the set is complete whether the waiter sleeps
    // before, between or after these two calls.
    SetEvent(a);
    SetEvent(b);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(WaitForMultipleObjects, reportsTheIndexOfAnAbandonedMutex)
{
    Handle e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Handle m = CreateMutexW(nullptr, FALSE, nullptr);
    std::thread owner([&] { ASSERT_EQ(Poll(m), WAIT_OBJECT_0); });
    owner.join();
    HANDLE pair[] = {e, m};
    // The event at index 0 is not set, so the mutex at index 1 answers, and its index is added to
    // the abandoned base instead of the normal one.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_ABANDONED_0 + 1);
    ReleaseMutex(m);
}

TEST(AWait, timesOutAfterItsTime)
{
    Handle e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Taken before the wait starts, so the measured time cannot come out shorter than the wait
    // itself.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The same handle twice is allowed when waiting for any; only a wait for all refuses it.
    HANDLE pair[] = {e, e};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 30), WAIT_TIMEOUT);
}

TEST(AWait, failsOnHandlesThatAreNotWaitable)
{
    Handle e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // A plain HANDLE, since it is closed by hand here and the wrapper would close it a second
    // time.
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    struct Case
    {
        const char* what;
        HANDLE h;
    } cases[] = {
        {"null", nullptr},
        {"never issued", reinterpret_cast<HANDLE>(0x7777770)},
        {"closed", closed},
        {"invalid value", INVALID_HANDLE_VALUE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(c.h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The first handle is set and could satisfy the wait alone. The failure expected below
        // means that a bad handle later in the array counts even so.
        HANDLE pair[] = {e, c.h};
        EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(SetEvent(c.h));
    }
    // An event handle is no semaphore or mutex.
    EXPECT_FALSE(ReleaseSemaphore(e, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WaitForMultipleObjects, refusesBadCountsAndDuplicatesInAWaitForAll)
{
    Handle e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // One entry more than a single wait accepts, each the same set event.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e.h);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(0, many.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Exactly the maximum is still accepted, and with equal entries the lowest index answers.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0), WAIT_OBJECT_0);
    // The same event twice is refused here even though it is set.
    EXPECT_EQ(WaitForMultipleObjects(2, many.data(), TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ANamedEvent, isSharedByEveryHandleOnItsName)
{
    // The Local and Global prefixes and the bare name must lead to one object, as the three
    // handles of this test show.
    Handle first = CreateEventW(nullptr, TRUE, FALSE, u"Local\\lumio-test-event");
    ASSERT_NE(first.h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    Handle second = CreateEventW(nullptr, FALSE, TRUE, u"lumio-test-event");
    ASSERT_NE(second.h, nullptr);
    // Creating on a taken name still gives a valid handle; the last error is what tells an
    // existing object from a new one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first.h, second.h);
    // The second creation asked for an auto-reset event that starts set. Both wishes are ignored,
    // so the event is still unset.
    EXPECT_EQ(Poll(second), WAIT_TIMEOUT); // the first creation's state and kind hold
    Handle opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Global\\lumio-test-event");
    ASSERT_NE(opened.h, nullptr);
    ASSERT_TRUE(SetEvent(opened));
    EXPECT_EQ(Poll(first), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(second), WAIT_OBJECT_0); // manual reset: still set
}

TEST(ANamedEvent, endsWithItsLastHandle)
{
    // Created set, so that an object surviving its last handle would show itself below.
    HANDLE h = CreateEventW(nullptr, TRUE, TRUE, u"lumio-test-short-lived");
    ASSERT_NE(h, nullptr);
    CloseHandle(h);
    SetLastError(0);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"lumio-test-short-lived"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Must be a new object: no error for an existing name, and the unset state asked for now, not
    // the old set one.
    Handle again = CreateEventW(nullptr, TRUE, FALSE, u"lumio-test-short-lived");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Poll(again), WAIT_TIMEOUT);
}

TEST(ANamedObject, cannotBeOpenedAsAnotherKind)
{
    Handle e = CreateEventW(nullptr, TRUE, FALSE, u"lumio-test-kind");
    SetLastError(0);
    // Event, semaphore and mutex names share one space; a name held by an event makes the other
    // creations fail.
    EXPECT_EQ(CreateSemaphoreW(nullptr, 1, 1, u"lumio-test-kind"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"lumio-test-kind"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(SignalObjectAndWait, signalsOneObjectThenWaitsOnTheOther)
{
    Handle ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Handle pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread partner(
        [&]
        {
            ASSERT_EQ(WaitForSingleObject(ping, INFINITE), WAIT_OBJECT_0);
            SetEvent(pong);
        });
    // The signal has to go out before the wait begins. The partner answers only after ping, so in
    // the other order both sides would block for good.
    EXPECT_EQ(SignalObjectAndWait(ping, pong, INFINITE, FALSE), WAIT_OBJECT_0);
    partner.join();
    // Already at its maximum, so signalling it must fail. The event pong is unset by now, and a
    // wait on it would have answered a timeout instead of this failure.
    Handle sem = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    SetLastError(0);
    EXPECT_EQ(SignalObjectAndWait(sem, pong, 0, FALSE), WAIT_FAILED); // the semaphore is full
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
}

namespace
{
// Whether another thread can enter the section now (it leaves at once).
bool OtherThreadCanEnter(CRITICAL_SECTION& cs)
{
    // Needs no atomic: the thread writes it and it is read only after the join.
    bool entered = false;
    std::thread t(
        [&]
        {
            // Asked from a fresh thread because the caller may own the section, and an owner is
            // let in again.
            entered = TryEnterCriticalSection(&cs) != FALSE;
            if (entered)
                LeaveCriticalSection(&cs);
        });
    t.join();
    return entered;
}
} // namespace

TEST(ACriticalSection, isRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The third entry by this thread. After the two leaves below one remains, so others must still
    // be kept out.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    auto otherCanEnter = [&] { return OtherThreadCanEnter(cs); };
    EXPECT_FALSE(otherCanEnter());
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(otherCanEnter());
    // A thread that does not own it cannot leave it for the owner.
    std::thread intruder([&] { LeaveCriticalSection(&cs); });
    intruder.join();
    EXPECT_FALSE(otherCanEnter());
    // The last of three leaves, made by the owner; the section opens only now.
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherCanEnter());
    DeleteCriticalSection(&cs);
}

TEST(ACriticalSection, serialisesUpdatesFromManyThreads)
{
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    long long total = 0; // plain: only the section protects it
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 20000; ++k)
                {
                    // Two entries and two leaves a round, so a count kept wrongly on re-entry
                    // would either open the section early or leave it shut.
                    EnterCriticalSection(&cs);
                    EnterCriticalSection(&cs); // nested, as callers re-enter
                    ++total;
                    LeaveCriticalSection(&cs);
                    LeaveCriticalSection(&cs);
                }
            });
    for (auto& t : threads)
        t.join();
    // Four threads with 20000 rounds each; a lost update would make it less.
    EXPECT_EQ(total, 80000);
    DeleteCriticalSection(&cs);
}

TEST(ACriticalSection, thatWasOnlyZeroFilledStillWorks)
{
    // Static and value-initialised, so its bytes are zero and the first Enter is the first call to
    // see it.
    static CRITICAL_SECTION cs{}; // a static never passed to Initialize...
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Another thread gets in only if both entries above were really undone.
    std::thread t(
        [&]
        {
            EXPECT_TRUE(TryEnterCriticalSection(&cs));
            LeaveCriticalSection(&cs);
        });
    t.join();
    DeleteCriticalSection(&cs);
}

TEST(ASectionLock, holdsItsSectionUntilItLeavesOrEndsItsScope)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    auto otherCanEnter = [&] { return OtherThreadCanEnter(cs); };
    {
        // The guard takes a section by reference here and by pointer below; both forms enter it at
        // once.
        win32::SectionLock outer(cs);
        EXPECT_TRUE(outer.Holds());
        {
            win32::SectionLock inner(&cs); // re-entered by its owner
            EXPECT_FALSE(otherCanEnter());
        }
        EXPECT_FALSE(otherCanEnter()); // the outer hold is still there
    }
    EXPECT_TRUE(otherCanEnter());
    {
        win32::SectionLock early(cs);
        EXPECT_FALSE(otherCanEnter());
        early.Leave();
        // After an early leave the guard counts as empty, which is what keeps its destructor from
        // leaving again.
        EXPECT_FALSE(early.Holds());
        EXPECT_TRUE(otherCanEnter());
        early.Leave(); // a second Leave (and the destructor) leave nothing more
    }
    // Had the guard left the section more often than it entered, the owner's
    // remaining entry below would be lost and the other thread could enter.
    EnterCriticalSection(&cs);
    {
        win32::SectionLock once(cs);
        // The owner's entries go from two to one here, and the destructor must not take the last
        // one.
        once.Leave();
    }
    EXPECT_FALSE(otherCanEnter());
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherCanEnter());
    DeleteCriticalSection(&cs);
}

TEST(InterlockedOperations, answerAsDocumented)
{
    LONG v = 5;
    // Increment and decrement answer the new value, while the exchange forms below answer the old
    // one.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    // The new value comes before the one compared with: 12 is not 7, so 1 is not stored and the
    // answer is the current 12.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    LONG top = 0x7FFFFFFF;
    EXPECT_EQ(InterlockedIncrement(&top), static_cast<LONG>(0x80000000u)); // wraps as on the real machine
    EXPECT_EQ(InterlockedDecrement(&top), 0x7FFFFFFF);
    LONGLONG top64 = 0x7FFFFFFFFFFFFFFFLL;
    EXPECT_EQ(InterlockedIncrement64(&top64), static_cast<LONGLONG>(0x8000000000000000ULL));
    DWORD unsignedCount = 0;
    // On a DWORD the answer is signed, so 0 less 1 reads as -1 while the variable holds the same
    // bits as 0xFFFFFFFF.
    EXPECT_EQ(InterlockedDecrement(&unsignedCount), -1);
    EXPECT_EQ(unsignedCount, 0xFFFFFFFFu);

    // Lies beyond 32 bits, so an operation that cut its value to a LONG would be noticed.
    LONGLONG w = 1LL << 40;
    EXPECT_EQ(InterlockedIncrement64(&w), (1LL << 40) + 1);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, -1), (1LL << 40) + 1);
    // Matches because adding -1 above brought the value back to exactly 1 << 40.
    EXPECT_EQ(InterlockedCompareExchange64(&w, 3, 1LL << 40), 1LL << 40);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(InterlockedExchange64(&w, -2), 3);
    EXPECT_EQ(InterlockedDecrement64(&w), -3);

    int a = 0, b = 0;
    PVOID p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), &b);
    EXPECT_EQ(p, &b);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), &b);
    EXPECT_EQ(p, &a);
}

TEST(InterlockedOperations, loseNoUpdateUnderContention)
{
    LONG counter = 0;
    LONGLONG big = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 50000; ++k)
                {
                    InterlockedIncrement(&counter);
                    InterlockedExchangeAdd64(&big, 3);
                    LONG seen;
                    // Retries until no other thread changed the counter between the read and the
                    // exchange. The read swaps 0 for 0, so it changes nothing whatever the counter
                    // holds.
                    do
                        seen = InterlockedCompareExchange(&counter, 0, 0); // an atomic read
                    while (InterlockedCompareExchange(&counter, seen + 1, seen) != seen);
                }
            });
    for (auto& t : threads)
        t.join();
    // Each round adds one by the increment and one by the exchange loop: 4 threads times 50000
    // rounds times 2.
    EXPECT_EQ(counter, 400000);
    // 4 threads times 50000 rounds times 3.
    EXPECT_EQ(big, 600000);
}

namespace
{
// A waitable of another layer's making: pending input of a queue, as a
// message loop would wait for it beside handles.
class QueueInput : public win32::Waitable
{
public:
    const char* KindName() const override { return "QueueInput"; }
    bool IsSignalled(win32::WaitContext&) override { return pending_ > 0; }
    // Takes one piece of input. The count stays at zero or above as long as this follows a true
    // IsSignalled with no other taker in between.
    bool Acquire(win32::WaitContext&) override
    {
        --pending_;
        return false;
    }
    void Post()
    {
        // Held over both the count and the wake, so the two are one step to others using this
        // mutex.
        std::lock_guard guard(win32::WaitMutex());
        ++pending_;
        WakeWaiters();
    }

private:
    // A plain int: Post changes it under the wait mutex, not by atomic steps.
    int pending_ = 0;
};
} // namespace

TEST(AWaitableOfAnotherLayer, wakesAWaitBesideHandles)
{
    Handle e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto queue = std::make_shared<QueueInput>();
    std::vector<std::shared_ptr<win32::Waitable>> objects;
    // Turns the handle into its waitable first; the queue is added behind it and so answers with
    // index 1.
    ASSERT_TRUE(win32::WaitablesFromHandles(&e.h, 1, objects));
    objects.push_back(queue);
    EXPECT_EQ(win32::WaitForWaitables(objects, false, 0), WAIT_TIMEOUT);

    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread loop([&] { result = win32::WaitForWaitables(objects, false, INFINITE); });
    // Input that arrives before the thread waits stays pending, so the answer is the same either
    // way.
    queue->Post();
    loop.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(win32::WaitForWaitables(objects, false, 0), WAIT_TIMEOUT); // the input was taken

    // Waiting for all: the handle and the input together.
    queue->Post();
    // The event is unset, so the wait for all fails and must leave the input pending; the success
    // after SetEvent depends on it.
    EXPECT_EQ(win32::WaitForWaitables(objects, true, 0), WAIT_TIMEOUT);
    SetEvent(e);
    EXPECT_EQ(win32::WaitForWaitables(objects, true, 0), WAIT_OBJECT_0);
    EXPECT_EQ(win32::WaitForWaitables(objects, false, 0), WAIT_OBJECT_0); // the event is manual-reset
    // Without the event, which is still set and would answer first, this shows that the wait for
    // all took the input.
    std::vector<std::shared_ptr<win32::Waitable>> queueOnly{queue};
    EXPECT_EQ(win32::WaitForWaitables(queueOnly, false, 0), WAIT_TIMEOUT);
}

TEST(AWaitProbe, tellsAThreadAsleepInAWaitAndCountsEachTimeItSleepsAgain)
{
    Handle first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Lives on this stack and is used by the thread, so the test waits for the thread to end
    // before it leaves.
    struct State
    {
        HANDLE pair[2];
        std::atomic<DWORD> result{0};
    } state{{first.h, second.h}};
    DWORD id = 0;
    // The start function captures nothing, as a plain function pointer is wanted, and gets its
    // state through the parameter. Starting suspended gives the id while the thread cannot have
    // waited yet.
    Handle h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD
        {
            auto* s = static_cast<State*>(p);
            s->result = WaitForMultipleObjects(2, s->pair, TRUE, INFINITE);
            return 0;
        },
        &state, CREATE_SUSPENDED, &id);
    ASSERT_NE(h.h, nullptr);
    win32::WaitProbe before = win32::ProbeWaits(id);
    EXPECT_FALSE(before.asleep) << "not started yet";
    EXPECT_EQ(before.sleeps, 0u);
    ResumeThread(h);
    ASSERT_TRUE(lumiotest::PollUntil([&] { return lumiotest::AsleepInWait(id); }));
    // Noted before the first event is set, so that the sleep following that wake can be told from
    // this one.
    const unsigned long sleeps = win32::ProbeWaits(id).sleeps;
    EXPECT_GE(sleeps, 1u);
    // One of the two wakes it; it finds the other unset and sleeps again.
    ASSERT_TRUE(SetEvent(first));
    ASSERT_TRUE(lumiotest::PollUntil([&] { return lumiotest::AsleepInWait(id, sleeps); }));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT) << "still waiting for the second";
    ASSERT_TRUE(SetEvent(second));
    // A thread's handle is signalled when the thread ends, so its result is stored by now.
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(state.result.load(), WAIT_OBJECT_0);
    // Its probe goes with it.
    ASSERT_TRUE(lumiotest::PollUntil([&] { return lumiotest::ThreadGone(id); }));
    const win32::WaitProbe after = win32::ProbeWaits(id);
    EXPECT_FALSE(after.asleep);
    EXPECT_EQ(after.sleeps, 0u);
}

TEST(AForkedChild, waitsWhileOtherThreadsOfItsParentKeepWaiting)
{
    // Four threads wait with short timeouts, taking the wait lock all the time.
    Handle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The child waits on both events: this one answers at once, while the unset one makes it go
    // through a timed wait.
    Handle set(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    std::atomic<bool> stop{false};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            while (!stop)
                WaitForSingleObject(never, 1);
        });
    constexpr int kForks = 100;
    int finished = 0;
    for (int n = 0; n < kForks; ++n)
    {
        // Only the calling thread goes on in the child, but memory is copied as it stands,
        // including a lock that one of the waiters holds at that moment. Many forks make it likely
        // to hit such a moment.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(WaitForSingleObject(set, 0) == WAIT_OBJECT_0 && WaitForSingleObject(never, 1) == WAIT_TIMEOUT ? 0 : 1);
        // With WNOHANG waitpid answers 0 while the child runs, so the condition holds only once
        // the child has ended and been collected.
        int status = -1;
        // A child that hangs on a lock its parent's thread held is ended after the guard.
        if (!Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }))
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // Leaves the loop, not the test: the waiters still have to be stopped and joined, and
            // the count left short reports the failure.
            break;
        }
        // The exit code means something only after a normal exit, so a child ended by a signal is
        // not counted.
        finished += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    // Must come before the joins, since the waiters loop until they see it.
    stop = true;
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(finished, kForks);
}

} // namespace sync_test
