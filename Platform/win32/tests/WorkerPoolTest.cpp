#include "Platform/win32/WorkerPool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace worker_pool_test {

namespace
{
// A hang guard only: every wait below ends on an event long before it.
constexpr auto kHangGuard = std::chrono::seconds(60);

TEST(APoolCall, runsEveryTaskExactlyOnceForEachSizeAndHelperCount)
{
    struct Case
    {
        int tasks;
        int helpers;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, 0}, {7, 1}, {64, 3}, {1000, 7}, {5, 100}};
    for (const Case& c : cases)
    {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(c.tasks));
        auto body = [&](int task, int) { runs[static_cast<size_t>(task)].fetch_add(1); };
        win32::RunPoolTasks(c.tasks, c.helpers, body);
        for (int t = 0; t < c.tasks; ++t)
            EXPECT_EQ(runs[static_cast<size_t>(t)].load(), 1) << c.tasks << " tasks, " << c.helpers << " helpers, task " << t;
    }
}

TEST(APoolCall, neverRunsTwoTasksInOneSlotAtOnceAndKeepsSlotsWithinItsHelpers)
{
    constexpr int kHelpers = 3;
    std::atomic<int> inSlot[kHelpers + 1] = {};
    std::atomic<int> clashes{0}, outside{0};
    auto body = [&](int, int slot) {
        if (slot < 0 || slot > kHelpers)
        {
            outside.fetch_add(1);
            return;
        }
        if (inSlot[slot].fetch_add(1) != 0)
            clashes.fetch_add(1);
        std::this_thread::yield();
        inSlot[slot].fetch_sub(1);
    };
    for (int round = 0; round < 50; ++round)
        win32::RunPoolTasks(200, kHelpers, body);
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(outside.load(), 0);
}

TEST(APoolCall, finishesFromManyThreadsAtOnceAndWithCallsInsideTasks)
{
    std::atomic<long long> sum{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
            {
                auto inner = [&](int task, int) { sum.fetch_add(task + 1); };
                auto outer = [&](int, int) { win32::RunPoolTasks(10, 2, inner); };
                win32::RunPoolTasks(8, 3, outer);
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    // 4 callers x 20 rounds x 8 outer tasks x (1 + ... + 10).
    EXPECT_EQ(sum.load(), 4LL * 20 * 8 * 55);
}

TEST(APoolCall, isFinishedByItsCallerWhenEveryWorkerIsHeldUp)
{
    // Hold every worker the pool has (and that batch's caller) inside one
    // batch of one task per runner...
    const int helpers = std::max(1, win32::PoolWorkerCount());
    std::mutex lock;
    std::condition_variable changed;
    int held = 0;
    bool release = false;
    auto hold = [&](int, int) {
        std::unique_lock<std::mutex> guard(lock);
        ++held;
        changed.notify_all();
        changed.wait_for(guard, kHangGuard, [&] { return release; });
    };
    std::thread holder([&] { win32::RunPoolTasks(helpers + 1, helpers, hold); });
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, kHangGuard, [&] { return held == helpers + 1; }));
    }
    // ... and another call still finishes, its caller doing every task.
    std::atomic<int> done{0};
    std::atomic<bool> onlyCaller{true};
    const std::thread::id self = std::this_thread::get_id();
    auto count = [&](int, int) {
        if (std::this_thread::get_id() != self)
            onlyCaller = false;
        done.fetch_add(1);
    };
    win32::RunPoolTasks(100, helpers, count);
    EXPECT_EQ(done.load(), 100);
    EXPECT_TRUE(onlyCaller.load());
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    holder.join();
}

TEST(APoolCall, keepsItsWorkersFromCallToCall)
{
    auto nothing = [](int, int) {};
    win32::RunPoolTasks(8, 3, nothing);
    const int before = win32::PoolWorkerCount();
    EXPECT_GE(before, 3);
    for (int round = 0; round < 100; ++round)
        win32::RunPoolTasks(8, 3, nothing);
    EXPECT_EQ(win32::PoolWorkerCount(), before);
}

TEST(APoolCall, worksInAChildMadeByFork)
{
    auto nothing = [](int, int) {};
    win32::RunPoolTasks(8, 3, nothing); // the parent's workers exist
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        std::atomic<int> done{0};
        auto count = [&](int, int) { done.fetch_add(1); };
        win32::RunPoolTasks(500, 3, count);
        _exit(done.load() == 500 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
} // namespace

} // namespace worker_pool_test
