// Timer queues: one-shot and periodic timers on the queue's thread, a
// delete that waits for a running callback (also when that callback ends
// the timer meanwhile), on the test clock every callback due run in order
// with the counters standing at its due time, and multimedia timers.
#include "Platform/win32/Time.h"
#include "Platform/win32/TimerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace timer_queue_test
{
namespace
{
struct Counter
{
    std::mutex lock;
    std::condition_variable changed;
    int calls = 0;
    static void Tick(PVOID self, BOOLEAN)
    {
        auto* c = static_cast<Counter*>(self);
        std::lock_guard guard(c->lock);
        ++c->calls;
        c->changed.notify_all();
    }
    bool WaitFor(int n)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return calls >= n; });
    }
};
} // namespace

TEST(ATimerQueue, firesAOneShotTimerOnceAndAPeriodicOneAgainAndAgain)
{
    HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    Counter once, often;
    HANDLE a = nullptr, b = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&a, queue, &Counter::Tick, &once, 5, 0, WT_EXECUTEONLYONCE));
    ASSERT_TRUE(CreateTimerQueueTimer(&b, queue, &Counter::Tick, &often, 1, 2, WT_EXECUTEDEFAULT));
    EXPECT_TRUE(once.WaitFor(1));
    EXPECT_TRUE(often.WaitFor(5));
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, b, INVALID_HANDLE_VALUE));
    EXPECT_TRUE(DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE));
    EXPECT_EQ(once.calls, 1);
    EXPECT_FALSE(DeleteTimerQueueEx(queue, nullptr)) << "a queue already deleted";
}

TEST(ATimerQueue, deletesATimerOnlyOnceItsRunningCallbackReturned)
{
    struct Blocking
    {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, release = false;
        std::atomic<bool> left{false};
        static void Run(PVOID self, BOOLEAN)
        {
            auto* b = static_cast<Blocking*>(self);
            std::unique_lock guard(b->lock);
            b->entered = true;
            b->changed.notify_all();
            b->changed.wait(guard, [&] { return b->release; });
            b->left = true;
        }
    } blocking;
    HANDLE queue = CreateTimerQueue();
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, &Blocking::Run, &blocking, 1, 0, WT_EXECUTEONLYONCE));
    {
        std::unique_lock guard(blocking.lock);
        ASSERT_TRUE(blocking.changed.wait_for(guard, std::chrono::seconds(20), [&] { return blocking.entered; }));
    }
    bool leftWhenDeleted = false;
    std::thread deleter([&] {
        DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE);
        leftWhenDeleted = blocking.left;
    });
    {
        std::lock_guard guard(blocking.lock);
        blocking.release = true;
        blocking.changed.notify_all();
    }
    deleter.join();
    EXPECT_TRUE(leftWhenDeleted) << "the delete returned while the callback still ran";
    DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
}

TEST(ATimerQueue, runsEveryCallbackDueInOrderOnTheTestClockAtItsDueTime)
{
    win32::SetTestTime(true, 1000);
    struct Seen
    {
        char which;
        DWORD time;
        LONGLONG counter;
    };
    static std::vector<Seen> seen;
    seen.clear();
    struct Tag
    {
        char which;
    } periodic{'P'}, once{'O'};
    auto record = [](PVOID self, BOOLEAN) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        seen.push_back({static_cast<Tag*>(self)->which, timeGetTime(), now.QuadPart});
    };
    HANDLE queue = CreateTimerQueue();
    HANDLE p = nullptr, o = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&p, queue, record, &periodic, 20, 20, 0));
    ASSERT_TRUE(CreateTimerQueueTimer(&o, queue, record, &once, 30, 0, WT_EXECUTEONLYONCE));
    EXPECT_TRUE(seen.empty()) << "nothing fires while the test clock stands";
    win32::AdvanceTestTime(1100);
    const std::vector<std::pair<char, DWORD>> expected = {{'P', 1020}, {'O', 1030}, {'P', 1040},
                                                           {'P', 1060}, {'P', 1080}, {'P', 1100}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].which, expected[i].first) << i;
        EXPECT_EQ(seen[i].time, expected[i].second) << i;
        EXPECT_EQ(seen[i].counter, static_cast<LONGLONG>(expected[i].second) * 10000) << i;
    }
    EXPECT_EQ(timeGetTime(), 1100u);
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_GE(caps.wPeriodMin, 1u);
    DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
    win32::SetTestTime(false, 0);
}
TEST(ATimerQueue, waitsForAOneShotTimerWhoseCallbackEndsWhileTheDeleteWaits)
{
    // The callback is running when the delete begins; the timer is gone
    // once it returns, and the waiting delete must not read it afterwards.
    for (int round = 0; round < 20; ++round)
    {
        struct Gate
        {
            std::mutex lock;
            std::condition_variable changed;
            bool inside = false, release = false;
        } gate;
        auto hold = [](PVOID self, BOOLEAN) {
            auto* g = static_cast<Gate*>(self);
            std::unique_lock guard(g->lock);
            g->inside = true;
            g->changed.notify_all();
            g->changed.wait(guard, [&] { return g->release; });
        };
        HANDLE queue = CreateTimerQueue();
        HANDLE timer = nullptr;
        ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, hold, &gate, 1, 0, WT_EXECUTEONLYONCE));
        {
            std::unique_lock guard(gate.lock);
            ASSERT_TRUE(gate.changed.wait_for(guard, std::chrono::seconds(20), [&] { return gate.inside; }));
        }
        std::thread releaser([&] {
            std::this_thread::yield();
            std::lock_guard guard(gate.lock);
            gate.release = true;
            gate.changed.notify_all();
        });
        EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE));
        releaser.join();
        DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
    }
}

TEST(ATimerQueue, firesMultimediaTimersOnceOrPeriodicallyUntilKilled)
{
    win32::SetTestTime(true, 5000);
    static std::vector<std::pair<UINT, DWORD>> calls;
    calls.clear();
    auto record = [](UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        calls.push_back({id, timeGetTime()});
        EXPECT_EQ(user, 77u);
    };
    const MMRESULT once = timeSetEvent(30, 1, record, 77, TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
    const MMRESULT every = timeSetEvent(20, 1, record, 77, TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    ASSERT_NE(once, 0u);
    ASSERT_NE(every, 0u);
    EXPECT_NE(once, every);
    win32::AdvanceTestTime(5070);
    const std::vector<std::pair<UINT, DWORD>> expected = {
        {every, 5020}, {once, 5030}, {every, 5040}, {every, 5060}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM) << "a one-shot id ends with its call";
    EXPECT_EQ(timeKillEvent(every), TIMERR_NOERROR);
    win32::AdvanceTestTime(5200);
    EXPECT_EQ(calls.size(), expected.size()) << "killed: no more calls";
    EXPECT_EQ(timeKillEvent(every), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeSetEvent(0, 1, record, 0, TIME_ONESHOT), 0u);
    win32::SetTestTime(false, 0);
}

} // namespace timer_queue_test
