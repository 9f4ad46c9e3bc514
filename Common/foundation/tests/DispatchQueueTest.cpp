#include "Common/foundation/DispatchQueue.h"
#include "Common/foundation/LockedList.h"
#include "Platform/win32/tests/WaitTestSupport.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace dispatch_queue_test {

namespace
{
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

int g_released = 0;
void CountRelease(void* item)
{
    ++g_released;
    delete static_cast<int*>(item);
}
} // namespace

TEST(ALockedList, findsItemsByIndexFromEitherEnd)
{
    int items[5] = {};
    LockedList list;
    for (int& i : items)
        EXPECT_EQ(list.Add(&i), 1);
    EXPECT_EQ(list.GetCount(), 5);
    list.Lock();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetAt(i), &items[i]) << i;
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    list.Unlock();
}

TEST(ALockedList, removesTheFirstOccurrenceAndPopsFromBothEnds)
{
    int a = 0, b = 0, c = 0;
    LockedList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    list.Add(&c);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.PopBack(), &c);
    EXPECT_EQ(list.PopFront(), &b);
    EXPECT_EQ(list.PopFront(), nullptr);
    EXPECT_EQ(list.PopBack(), nullptr);
}

TEST(ALockedList, clearsThroughTheOwnersReleaseUpToANullItem)
{
    g_released = 0;
    {
        LockedList list(CountRelease);
        list.Add(new int(1));
        list.Add(new int(2));
        list.Add(nullptr);
        list.Add(new int(3));
        list.Clear();
        EXPECT_EQ(g_released, 2);
        EXPECT_EQ(list.GetCount(), 2) << "the null item and what follows stay";
        list.PopFront();
        list.Clear();
        EXPECT_EQ(g_released, 3);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(ADispatchingQueue, refusesAPushBeyondItsCapacity)
{
    int items[3] = {};
    CDispatchingQueue queue;
    EXPECT_EQ(queue.Open(2), 1);
    EXPECT_EQ(queue.Push(&items[0]), 1);
    EXPECT_EQ(queue.Push(&items[1]), 1);
    EXPECT_EQ(queue.IsFull(), 1);
    EXPECT_EQ(queue.Push(&items[2]), 0);
    EXPECT_EQ(queue.GetCount(), 2);
    queue.SetCapacity(3);
    EXPECT_EQ(queue.IsFull(), 0);
    EXPECT_EQ(queue.Push(&items[2]), 1);
    EXPECT_EQ(queue.TryPop(), &items[0]);
}

TEST(ADispatchingQueue, opensOnceAndTakesPushesEvenWhileClosed)
{
    int item = 0;
    CDispatchingQueue queue;
    EXPECT_EQ(queue.IsOpen(), 0);
    EXPECT_EQ(queue.Push(&item), 1);
    EXPECT_EQ(queue.Open(10), 1);
    EXPECT_EQ(queue.Open(20), 0);
    queue.Push(&item);
    queue.Push(&item);
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.Remove(&item), 1) << "the first occurrence only";
    EXPECT_EQ(queue.GetCount(), 2);
    for (int i = 0; i < 8; ++i)
        queue.Push(&item);
    EXPECT_EQ(queue.IsFull(), 1) << "a second open changed nothing: the capacity stays 10";
    EXPECT_EQ(queue.Remove(nullptr), 0);
}

TEST(ADispatchingQueue, blocksAConsumerUntilAPush)
{
    int item = 0;
    CDispatchingQueue queue;
    queue.Open(1000);
    std::atomic<void*> got{nullptr};
    std::atomic<DWORD> consumerId{0};
    std::atomic<bool> returned{false};
    std::thread consumer([&] {
        consumerId = GetCurrentThreadId();
        got = queue.Pop();
        returned = true;
    });
    // Asleep in its wait, or back (wrongly) without an item.
    EXPECT_TRUE(lumiotest::PollUntil([&] { return returned || lumiotest::AsleepInWait(consumerId); }));
    EXPECT_FALSE(returned.load());
    queue.Push(&item);
    if (!lumiotest::PollUntil([&] { return returned.load(); }))
    {
        ADD_FAILURE() << "the push left the consumer asleep";
        queue.Close(); // lets it go, so that the test ends
    }
    consumer.join();
    EXPECT_EQ(got.load(), &item);
}

TEST(ADispatchingQueue, closeWakesEveryWaitingConsumerAndDiscardsItsItems)
{
    constexpr int kConsumers = 4;
    CDispatchingQueue queue;
    queue.Open(1000);
    std::atomic<int> returned{0}, gotNull{0};
    std::vector<std::atomic<DWORD>> ids(kConsumers);
    std::vector<std::thread> consumers;
    for (int i = 0; i < kConsumers; ++i)
        consumers.emplace_back([&, i] {
            ids[i] = GetCurrentThreadId();
            if (queue.Pop() == nullptr)
                ++gotNull;
            ++returned;
        });
    // Every consumer asleep in its wait (the queue's only wait), or back.
    EXPECT_TRUE(lumiotest::PollUntil([&] {
        int asleep = 0;
        for (auto& id : ids)
            asleep += lumiotest::AsleepInWait(id) ? 1 : 0;
        return returned > 0 || asleep == kConsumers;
    }));
    EXPECT_EQ(returned.load(), 0) << "a consumer came back before the close";
    queue.Close();
    if (!lumiotest::PollUntil([&] { return returned.load() == kConsumers; }))
    {
        ADD_FAILURE() << "the close left a consumer asleep";
        static int wake = 0;
        for (int i = 0; i < kConsumers; ++i) // items wake them, so that the test ends
            queue.Push(&wake);
    }
    for (auto& t : consumers)
        t.join();
    EXPECT_EQ(gotNull.load(), kConsumers);
    EXPECT_EQ(queue.IsOpen(), 0);
    EXPECT_EQ(queue.IsClosing(), 1);
    EXPECT_EQ(queue.Pop(), nullptr) << "after a close Pop returns at once";
}

TEST(ADispatchingQueue, closeDiscardsQueuedItemsWithoutFreeingThem)
{
    int items[2] = {};
    CDispatchingQueue queue;
    queue.Open(1000);
    queue.Push(&items[0]);
    queue.Push(&items[1]);
    queue.Close();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Open(5), 1);
    EXPECT_EQ(queue.IsClosing(), 0);
}

TEST(ADispatchingQueue, deliversEveryItemToTwoDispatchersExactlyOnce)
{
    constexpr int kItems = 20000;
    std::vector<int> items(kItems);
    std::vector<std::atomic<int>> seen(kItems);
    CDispatchingQueue queue;
    queue.Open(kItems);
    std::atomic<int> taken{0};
    std::vector<std::thread> dispatchers;
    for (int d = 0; d < 2; ++d)
        dispatchers.emplace_back([&] {
            while (void* item = queue.Pop())
            {
                ++seen[static_cast<int*>(item) - items.data()];
                ++taken;
            }
        });
    for (int& i : items)
        ASSERT_EQ(queue.Push(&i), 1);
    ASSERT_TRUE(WaitFor([&] { return taken.load() == kItems; }));
    queue.Close();
    for (auto& t : dispatchers)
        t.join();
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(seen[i].load(), 1) << i;
}

} // namespace dispatch_queue_test
