#include "Common/foundation/WhenZero.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace whenzerotest
{
// A poll of an event: no waiting.
bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// A scalar that records every call of its hook and the lock depth it ran at.
template <class T> class CRecordingScalar : public CInterlockedScalar<T>
{
public:
    explicit CRecordingScalar(T initial) : CInterlockedScalar<T>(initial) {}
    using CInterlockedScalar<T>::operator=;
    void OnValueChanged(const T& newValue, const T& oldValue) override
    {
        calls.push_back({newValue, oldValue});
        depths.push_back(this->GetLockDepth());
    }
    std::vector<std::pair<T, T>> calls;
    std::vector<LONG> depths;
};

// A counter whose hook also records both events as they stand inside the lock.
class CWatchedCounter : public CWhenZero<unsigned char>
{
public:
    CWatchedCounter() : CWhenZero<unsigned char>(0, TRUE) {}
    using CWhenZero<unsigned char>::operator=;
    void OnValueChanged(const unsigned char& newValue, const unsigned char& oldValue) override
    {
        CWhenZero<unsigned char>::OnValueChanged(newValue, oldValue);
        hooks.push_back({newValue, oldValue});
    }
    std::vector<std::pair<unsigned char, unsigned char>> hooks;
};

TEST(BusyCounter, countingUpAndDownKeepsExactlyTheMatchingEventSignalled)
{
    // 0 -> 1 -> 2 -> 1 -> 0: the zero event goes at the first step and comes
    // back at the last; the non-zero event the reverse.
    struct Step
    {
        int delta;
        unsigned char returned, value;
        bool zero, nonZero;
    };
    const Step steps[] = {{+1, 0, 1, false, true},
                          {+1, 1, 2, false, true},
                          {-1, 2, 1, false, true},
                          {-1, 1, 0, true, false}};
    CWatchedCounter counter;
    EXPECT_TRUE(Signalled(counter.GetZeroEvent()));
    EXPECT_FALSE(Signalled(counter.GetNonZeroEvent()));
    for (const Step& s : steps)
    {
        const unsigned char returned = s.delta > 0 ? counter++ : counter--;
        EXPECT_EQ(returned, s.returned);
        EXPECT_EQ(static_cast<unsigned char>(counter), s.value);
        EXPECT_EQ(Signalled(counter.GetZeroEvent()), s.zero) << "after the step to " << int(s.value);
        EXPECT_EQ(Signalled(counter.GetNonZeroEvent()), s.nonZero) << "after the step to " << int(s.value);
    }
    const std::vector<std::pair<unsigned char, unsigned char>> hooks = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
    EXPECT_EQ(counter.hooks, hooks);
    EXPECT_EQ(counter.GetLockDepth(), 0);
}

TEST(BusyCounter, wrapsAt255InBothDirections)
{
    struct Case
    {
        unsigned char initial;
        int delta;
        unsigned char value;
        bool zero;
    };
    const Case cases[] = {{255, +1, 0, true}, {0, -1, 255, false}, {254, +1, 255, false}, {1, -1, 0, true}};
    for (const Case& c : cases)
    {
        CWhenZero<unsigned char> counter(0, TRUE);
        counter = c.initial;
        EXPECT_EQ(Signalled(counter.GetZeroEvent()), c.initial == 0);
        const unsigned char old = c.delta > 0 ? counter++ : counter--;
        EXPECT_EQ(old, c.initial);
        EXPECT_EQ(static_cast<unsigned char>(counter), c.value);
        EXPECT_EQ(Signalled(counter.GetZeroEvent()), c.zero) << int(c.initial) << " stepped by " << c.delta;
        EXPECT_EQ(Signalled(counter.GetNonZeroEvent()), !c.zero) << int(c.initial) << " stepped by " << c.delta;
    }
}

TEST(BusyCounter, theInitialValueDecidesWhichEventStartsSignalled)
{
    const int initials[] = {0, 1, -1, 1000};
    for (int initial : initials)
    {
        CWhenZero<int> counter(initial, TRUE);
        EXPECT_EQ(static_cast<int>(counter), initial);
        EXPECT_EQ(Signalled(counter.GetZeroEvent()), initial == 0) << initial;
        EXPECT_EQ(Signalled(counter.GetNonZeroEvent()), initial != 0) << initial;
    }
    // Started at 0, a wait without a time-out returns at once.
    CWhenZero<unsigned char> idle(0, TRUE);
    EXPECT_EQ(WaitForSingleObject(idle.GetZeroEvent(), INFINITE), WAIT_OBJECT_0);
}

TEST(InterlockedScalar, assigningTheStoredValueCallsNoHookAndLeavesTheEvents)
{
    CRecordingScalar<int> scalar(5);
    EXPECT_EQ(scalar = 5, 5);
    EXPECT_TRUE(scalar.calls.empty());
    EXPECT_EQ(scalar = 7, 7);
    EXPECT_EQ(scalar = 7, 7);
    const std::vector<std::pair<int, int>> expected = {{7, 5}};
    EXPECT_EQ(scalar.calls, expected);
    // The hook runs inside the lock, entered once.
    EXPECT_EQ(scalar.depths, std::vector<LONG>{1});

    // The increment calls the hook whatever the values; assignments of an
    // equal value never do.
    CRecordingScalar<unsigned char> bytes(0);
    bytes++;
    bytes = 1;
    bytes--;
    bytes = 0;
    const std::vector<std::pair<unsigned char, unsigned char>> steps = {{1, 0}, {0, 1}};
    EXPECT_EQ(bytes.calls, steps);

    CWatchedCounter counter;
    counter = 3;
    ASSERT_FALSE(Signalled(counter.GetZeroEvent()));
    counter = 3;
    EXPECT_EQ(counter.hooks.size(), 1u);
    EXPECT_FALSE(Signalled(counter.GetZeroEvent()));
    EXPECT_TRUE(Signalled(counter.GetNonZeroEvent()));
    counter = 0;
    EXPECT_TRUE(Signalled(counter.GetZeroEvent()));
    EXPECT_FALSE(Signalled(counter.GetNonZeroEvent()));
}

// A hook that steps the same scalar again: the section is recursive.
class CReenteringScalar : public CInterlockedScalar<int>
{
public:
    CReenteringScalar() : CInterlockedScalar<int>(0) {}
    using CInterlockedScalar<int>::operator=;
    void OnValueChanged(const int& newValue, const int&) override
    {
        depths.push_back(GetLockDepth());
        if (newValue == 1)
            (*this)++;
    }
    std::vector<LONG> depths;
};

// A hook that throws once.
class CThrowingScalar : public CInterlockedScalar<int>
{
public:
    CThrowingScalar() : CInterlockedScalar<int>(0) {}
    using CInterlockedScalar<int>::operator=;
    void OnValueChanged(const int& newValue, const int&) override
    {
        if (newValue == 1)
            throw std::runtime_error("hook");
    }
};

TEST(InterlockedScalar, aHookMayStepItsOwnScalarAndAThrowingHookStillLeavesTheLock)
{
    CReenteringScalar reentering;
    reentering++;
    EXPECT_EQ(static_cast<int>(reentering), 2);
    EXPECT_EQ(reentering.depths, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(reentering.GetLockDepth(), 0);

    CThrowingScalar throwing;
    EXPECT_THROW(throwing = 1, std::runtime_error);
    EXPECT_EQ(throwing.GetLockDepth(), 0);
    // Another thread takes the lock: the throw released it.
    std::thread other([&] { throwing = 2; });
    other.join();
    EXPECT_EQ(static_cast<int>(throwing), 2);
}

TEST(BusyCounter, anOwnersWaitReturnsWhenItsLastWorkerHasEnded)
{
    // Each worker is counted before it starts and uncounts itself last; the
    // workers hold on a gate, so the owner's wait begins while all are busy.
    constexpr int kWorkers = 8;
    CWhenZero<unsigned char> workers(0, TRUE);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkers; ++i)
    {
        workers++;
        threads.emplace_back([&] {
            WaitForSingleObject(gate, INFINITE);
            finished.fetch_add(1);
            workers--;
        });
    }
    EXPECT_EQ(static_cast<unsigned char>(workers), kWorkers);
    EXPECT_FALSE(Signalled(workers.GetZeroEvent()));
    EXPECT_TRUE(Signalled(workers.GetNonZeroEvent()));
    // The last worker to finish is the one that sets the zero event.
    std::thread opener([&] { SetEvent(gate); });
    EXPECT_EQ(WaitForSingleObject(workers.GetZeroEvent(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(finished.load(), kWorkers);
    EXPECT_EQ(static_cast<unsigned char>(workers), 0);
    EXPECT_FALSE(Signalled(workers.GetNonZeroEvent()));
    opener.join();
    for (std::thread& t : threads)
        t.join();
    CloseHandle(gate);
}

TEST(BusyCounter, manyThreadsSteppingAtOnceEndWhereTheyStarted)
{
    // Every ++ is matched by a --; the events follow the value throughout,
    // so once all are done the zero event is set and the other reset.
    constexpr int kThreads = 6, kRounds = 2000;
    CWhenZero<int> counter(0, TRUE);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                counter++;
                counter--;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(static_cast<int>(counter), 0);
    EXPECT_TRUE(Signalled(counter.GetZeroEvent()));
    EXPECT_FALSE(Signalled(counter.GetNonZeroEvent()));
}
} // namespace whenzerotest
