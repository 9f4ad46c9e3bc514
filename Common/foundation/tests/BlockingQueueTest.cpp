#include "Common/foundation/BlockingQueue.h"
#include "Platform/win32/tests/WaitTestSupport.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace blocking_queue_test {

namespace
{
BlobRow* RowOf(std::uint32_t value)
{
    auto* row = new BlobRow(1);
    row->SetField(0, Blob(&value, sizeof value));
    return row;
}

std::uint32_t ValueOf(const BlobRow* row)
{
    std::uint32_t value = 0;
    const Blob* field = row->FieldAt(0);
    if (field && field->GetLength() == sizeof value)
        std::memcpy(&value, field->GetData(), sizeof value);
    return value;
}

// Waits (generously) until the condition holds.
template <class F> bool WaitFor(F condition)
{
    for (int i = 0; i < 20000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// A queue that tells how many consumers have found it empty and gone to
// wait for a row, and can wake one of them as a push would.
class CWatchedQueue : public BlockingQueue
{
public:
    int Waiting()
    {
        lock.Lock();
        const int n = waiters;
        lock.Unlock();
        return n;
    }
    void WakeOne() { signal.Unlock(); }
};

// Every consumer has gone to wait for a row and is asleep there (the wait
// after it counts itself waiting is the one for a row), or one came back.
bool AllAsleepWaitingForARow(CWatchedQueue& queue, std::vector<std::atomic<DWORD>>& ids,
                             const std::atomic<int>& returned)
{
    return lumiotest::PollUntil([&] {
        if (returned > 0)
            return true;
        if (queue.Waiting() != static_cast<int>(ids.size()))
            return false;
        for (auto& id : ids)
            if (!lumiotest::AsleepInWait(id))
                return false;
        return true;
    });
}
} // namespace

TEST(ABlockingQueue, refusesRowsUntilItIsOpened)
{
    BlockingQueue queue;
    auto row = std::make_unique<BlobRow>(1);
    EXPECT_EQ(queue.Push(row.get()), 0);
    EXPECT_EQ(queue.IsOpen(), 0);
    EXPECT_EQ(queue.TryPop(), nullptr);
    EXPECT_EQ(queue.Open(), 1);
    EXPECT_EQ(queue.Open(), 0);
    EXPECT_EQ(queue.Push(row.release()), 1);
    EXPECT_EQ(queue.GetCount(), 1);
    delete queue.TryPop();
    EXPECT_EQ(queue.IsEmpty(), 1);
}

TEST(ABlockingQueue, handsRowsOutInPushOrder)
{
    BlockingQueue queue;
    queue.Open();
    for (std::uint32_t i = 1; i <= 3; ++i)
        ASSERT_EQ(queue.Push(RowOf(i)), 1);
    for (std::uint32_t i = 1; i <= 3; ++i)
    {
        std::unique_ptr<BlobRow> row(queue.Pop());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ValueOf(row.get()), i);
    }
    EXPECT_EQ(queue.TryPop(), nullptr);
}

TEST(ABlockingQueue, wakesAWaitingConsumerWithTheNextRow)
{
    CWatchedQueue queue;
    queue.Open();
    std::atomic<std::uint32_t> got{0};
    std::atomic<int> returned{0};
    std::vector<std::atomic<DWORD>> ids(1);
    std::thread consumer([&] {
        ids[0] = GetCurrentThreadId();
        std::unique_ptr<BlobRow> row(queue.Pop());
        got = row ? ValueOf(row.get()) : 999;
        ++returned;
    });
    EXPECT_TRUE(AllAsleepWaitingForARow(queue, ids, returned));
    EXPECT_EQ(returned.load(), 0);
    EXPECT_EQ(queue.Push(RowOf(42)), 1);
    if (!WaitFor([&] { return returned.load() == 1; }))
    {
        ADD_FAILURE() << "the push left the consumer asleep";
        queue.WakeOne(); // so that the test ends
    }
    consumer.join();
    EXPECT_EQ(got.load(), 42u);
}

TEST(ABlockingQueue, closeDestroysQueuedRowsAndReleasesEveryWaitingConsumer)
{
    CWatchedQueue queue;
    queue.Open();
    constexpr int kConsumers = 4;
    std::atomic<int> returned{0};
    std::atomic<int> gotNone{0};
    std::vector<std::atomic<DWORD>> ids(kConsumers);
    std::vector<std::thread> consumers;
    for (int i = 0; i < kConsumers; ++i)
        consumers.emplace_back([&, i] {
            ids[i] = GetCurrentThreadId();
            BlobRow* row = queue.Pop();
            if (!row)
                ++gotNone;
            delete row;
            ++returned;
        });
    EXPECT_TRUE(AllAsleepWaitingForARow(queue, ids, returned));
    EXPECT_EQ(returned.load(), 0) << "a consumer came back before the close";
    EXPECT_EQ(queue.Close(), 1);
    if (!WaitFor([&] { return returned.load() == kConsumers; }))
    {
        ADD_FAILURE() << "the close left a consumer asleep";
        for (int i = 0; i < kConsumers; ++i) // so that the test ends
            queue.WakeOne();
    }
    for (auto& t : consumers)
        t.join();
    EXPECT_EQ(gotNone.load(), kConsumers);
    EXPECT_EQ(queue.Close(), 0);
}

TEST(ABlockingQueue, closeWithRowsQueuedLeavesNoneBehind)
{
    BlockingQueue queue;
    queue.Open();
    queue.Push(RowOf(1));
    queue.Push(RowOf(2));
    EXPECT_EQ(queue.Close(), 1);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Pop(), nullptr);
    std::unique_ptr<BlobRow> refused(RowOf(3));
    EXPECT_EQ(queue.Push(refused.get()), 0) << "a closed queue takes nothing: the row stays ours";
}

TEST(ABlockingQueue, passesAMillionRowsFromEightProducersToEightConsumersExactlyOnce)
{
    constexpr std::uint32_t kItems = 1000000;
    constexpr int kProducers = 8;
    constexpr int kConsumers = 8;
    BlockingQueue queue;
    queue.Open();
    std::vector<std::atomic<std::uint8_t>> seen(kItems);
    std::atomic<std::uint32_t> consumed{0};
    std::atomic<int> duplicates{0};
    std::atomic<int> refused{0};

    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&] {
            while (BlobRow* row = queue.Pop())
            {
                const std::uint32_t v = ValueOf(row);
                delete row;
                if (v >= kItems || seen[v].fetch_add(1) != 0)
                    ++duplicates;
                ++consumed;
            }
        });
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (std::uint32_t v = p; v < kItems; v += kProducers)
            {
                BlobRow* row = RowOf(v);
                if (!queue.Push(row))
                {
                    delete row;
                    ++refused;
                }
            }
        });
    for (int i = 0; i < 120000 && consumed.load() < kItems; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(queue.Close(), 1);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(duplicates.load(), 0);
    EXPECT_EQ(consumed.load(), kItems);
    std::uint32_t missing = 0;
    for (auto& s : seen)
        missing += s.load() == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u);
}

} // namespace blocking_queue_test
