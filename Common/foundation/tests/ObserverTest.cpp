#include "Common/foundation/Observer.h"
#include "Common/foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace observer_test {

TEST(ACSemaphore, startsTakenWhenMadeWithoutCounts)
{
    CSemaphore lock;
    EXPECT_EQ(lock.GetInitialCount(), 0);
    EXPECT_EQ(lock.GetMaximumCount(), 1);
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_TRUE(lock.Close());
}

TEST(ACSemaphore, refusesAReleasePastItsMaximumAndStaysFree)
{
    CSemaphore lock;
    ASSERT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.Unlock());
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(0)) << "one count only";
    lock.Close();
}

TEST(ACSemaphore, countsUpToItsMaximum)
{
    CSemaphore counter(2, 3);
    EXPECT_TRUE(counter.Lock(0));
    EXPECT_TRUE(counter.Lock(0));
    EXPECT_FALSE(counter.Lock(0));
    EXPECT_TRUE(counter.Unlock());
    EXPECT_TRUE(counter.Unlock());
    EXPECT_TRUE(counter.Unlock());
    EXPECT_FALSE(counter.Unlock());
    counter.Close();
}

TEST(ACSemaphore, isReleasedByAnotherThreadThanTheOneWaiting)
{
    CSemaphore lock;
    std::thread releaser([&] { lock.Unlock(); });
    EXPECT_TRUE(lock.Lock());
    releaser.join();
    lock.Close();
}

TEST(ACSemaphore, failsEverythingOnceClosed)
{
    CSemaphore lock(1, 1);
    EXPECT_TRUE(lock.Close());
    EXPECT_FALSE(lock.Close());
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_FALSE(lock.Unlock());
}

TEST(ACSemaphore, refusesImpossibleCounts)
{
    CSemaphore bad(2, 1);
    EXPECT_EQ(bad.GetHandle(), nullptr);
    EXPECT_FALSE(bad.Lock(0));
    EXPECT_FALSE(bad.Unlock());
}

namespace
{
class Recorder : public Observer
{
public:
    explicit Recorder(std::vector<std::pair<int, int>>* log, int id) : log_(log), id_(id) {}
    int Update(Observable*, UpdateType* what) override
    {
        log_->push_back({id_, what ? what->kind : -1});
        return 0;
    }

private:
    std::vector<std::pair<int, int>>* log_;
    int id_;
};
} // namespace

TEST(AnObservable, notifiesItsObserversInOrderOfAttachment)
{
    std::vector<std::pair<int, int>> log;
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    Observable subject;
    EXPECT_EQ(subject.Notify(nullptr), 1) << "no observers";
    subject.Attach(&b);
    subject.Attach(&a);
    subject.Attach(&c);
    UpdateType what;
    what.kind = 17;
    EXPECT_EQ(subject.Notify(&what), 1);
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{2, 17}, {1, 17}, {3, 17}}));
    EXPECT_EQ(subject.CountObservers(), 3);
    EXPECT_EQ(subject.DetachAll(), 1);
    EXPECT_EQ(subject.CountObservers(), 0);
}

TEST(AnObservable, notifiesAnObserverAttachedTwiceTwiceUntilOneDetach)
{
    std::vector<std::pair<int, int>> log;
    Recorder a(&log, 1);
    Observable subject;
    subject.Attach(&a);
    subject.Attach(&a);
    subject.Notify(nullptr);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(subject.Detach(&a), 1);
    log.clear();
    subject.Notify(nullptr);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(subject.CountObservers(), 1);
}

TEST(AnObservable, answersZeroWhenDetachingAStranger)
{
    std::vector<std::pair<int, int>> log;
    Recorder a(&log, 1), stranger(&log, 2);
    Observable subject;
    subject.Attach(&a);
    EXPECT_EQ(subject.Detach(&stranger), 0);
    EXPECT_EQ(subject.CountObservers(), 1);
}

TEST(AnObservable, notifiesIfChangedOnlyOncePerChange)
{
    std::vector<std::pair<int, int>> log;
    Recorder a(&log, 1), b(&log, 2);
    Observable subject;
    subject.Attach(&a);
    subject.Attach(&b);
    EXPECT_EQ(subject.NotifyIfChanged(nullptr), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(subject.SetChanged(), 0);
    EXPECT_EQ(subject.SetChanged(), 1);
    EXPECT_EQ(subject.HasChanged(), 1);
    subject.NotifyIfChanged(nullptr);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(subject.HasChanged(), 0);
    subject.NotifyIfChanged(nullptr);
    EXPECT_EQ(log.size(), 2u);
    subject.SetChanged();
    EXPECT_EQ(subject.ClearChanged(), 1);
    EXPECT_EQ(subject.ClearChanged(), 0);
}

TEST(AnObservable, deliversNotificationsFromSeveralThreadsOneAtATime)
{
    class Counter : public Observer
    {
    public:
        int Update(Observable*, UpdateType*) override
        {
            if (++inside > 1)
                overlapped = true;
            ++calls;
            std::this_thread::yield();
            --inside;
            return 1;
        }
        std::atomic<int> inside{0};
        std::atomic<int> calls{0};
        std::atomic<bool> overlapped{false};
    } counter;
    Observable subject;
    subject.Attach(&counter);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                subject.Notify(nullptr);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter.calls.load(), 2000);
    EXPECT_FALSE(counter.overlapped.load());
}

} // namespace observer_test
