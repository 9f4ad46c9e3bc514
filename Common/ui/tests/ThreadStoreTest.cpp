#include "Common/ui/ThreadStore.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/foundation/tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace thread_store_test {

namespace
{
// A gate the test opens to let its workers go on.
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Open()
    {
        {
            std::lock_guard g(m);
            open = true;
        }
        cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return open; });
    }
};

struct Worker
{
    ThreadRecord record;
    Gate* gate = nullptr;         // waited for before detaching (null: none)
    bool pollsQuit = true;        // stops when asked
    std::atomic<bool>* done = nullptr;
};

unsigned WorkerMain(void* p)
{
    std::unique_ptr<Worker> w(static_cast<Worker*>(p));
    if (w->pollsQuit)
        while (!w->record->IsQuitRequested())
            Sleep(1);
    if (w->gate)
        w->gate->Wait();
    w->record->Detach();
    if (w->done)
        w->done->store(true);
    return 0;
}

// Starts a worker the way owners do: suspended, below normal, added, resumed.
int Start(CThreadStore& store, Gate* gate, bool pollsQuit, std::atomic<bool>* done = nullptr, ThreadRecord* out = nullptr)
{
    ThreadRecord record(new CThreadStore::CQuitThread);
    auto* w = new Worker{record, gate, pollsQuit, done};
    DWORD id = ThreadLib::CreateThread(WorkerMain, w, FALSE);
    EXPECT_NE(id, 0u);
    ThreadLib::SetThreadPriority(id, 1);
    store.Add(record, static_cast<int>(id));
    if (out)
        *out = record;
    ThreadLib::ResumeThread(id);
    return static_cast<int>(id);
}

class AThreadStore : public ::testing::Test
{
protected:
    void SetUp() override { threadtest::EnsureRegistry(); }
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST_F(AThreadStore, quitsNothingAndWaitsForNothingWhenEmptyOrUnknown)
{
    CThreadStore store;
    store.QuitAll(true);
    EXPECT_EQ(store.GetCount(), 0);
    ThreadRecord record;
    Gate gate;
    std::atomic<bool> done{false};
    Start(store, &gate, /*pollsQuit=*/false, &done, &record);
    store.QuitThread(12345678, /*wait=*/true);
    EXPECT_FALSE(record->IsQuitRequested()) << "an unknown id touches nobody";
    EXPECT_EQ(store.GetCount(), 1);
    gate.Open();
    EXPECT_TRUE(threadtest::WaitFor([&] { return done.load(); }));
    EXPECT_EQ(store.GetCount(), 0) << "the worker took itself out";
    EXPECT_EQ(record->GetThreadId(), 0);
}

TEST_F(AThreadStore, asksOneWorkerToQuitAndWaitsForIt)
{
    CThreadStore store;
    ThreadRecord first, second;
    const int id1 = Start(store, nullptr, true, nullptr, &first);
    Start(store, nullptr, true, nullptr, &second);
    EXPECT_EQ(first->GetThreadId(), id1);
    store.QuitThread(id1, /*wait=*/true);
    EXPECT_EQ(first->GetThreadId(), 0) << "detached within the wait";
    EXPECT_FALSE(second->IsQuitRequested());
    EXPECT_EQ(store.GetCount(), 1);
    store.QuitAll(true);
    EXPECT_EQ(second->GetThreadId(), 0);
    EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(AThreadStore, leavesAStuckWorkerAfterItsBoundedWait)
{
    CThreadStore store;
    Gate gate;
    std::atomic<bool> done{false};
    ThreadRecord record;
    Start(store, &gate, /*pollsQuit=*/false, &done, &record);
    const auto start = std::chrono::steady_clock::now();
    store.QuitAll(true);
    EXPECT_GE(SecondsSince(start), 1.9) << "100 polls of 20 ms";
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_TRUE(record->IsQuitRequested());
    EXPECT_NE(record->GetThreadId(), 0) << "not detached yet";
    // Detaching late only clears the record.
    gate.Open();
    EXPECT_TRUE(threadtest::WaitFor([&] { return done.load(); }));
    EXPECT_EQ(record->GetThreadId(), 0);
}

TEST_F(AThreadStore, letsWorkersDetachSafelyAfterItIsGone)
{
    Gate gate;
    std::atomic<bool> done[8];
    auto store = std::make_unique<CThreadStore>();
    for (auto& d : done)
    {
        d = false;
        Start(*store, &gate, /*pollsQuit=*/true, &d);
    }
    store->QuitAll(false);
    store.reset();
    gate.Open();
    for (auto& d : done)
        EXPECT_TRUE(threadtest::WaitFor([&] { return d.load(); }));
}

TEST_F(AThreadStore, waitsForEachWorkerInItsDestructor)
{
    Gate gate;
    std::atomic<bool> done{false};
    ThreadRecord record;
    {
        CThreadStore store;
        Start(store, &gate, /*pollsQuit=*/false, &done, &record);
        // The destructor asks, waits its bounded time and lets go.
    }
    EXPECT_TRUE(record->IsQuitRequested());
    gate.Open();
    EXPECT_TRUE(threadtest::WaitFor([&] { return done.load(); }));
    EXPECT_EQ(record->GetThreadId(), 0);
}

} // namespace thread_store_test
