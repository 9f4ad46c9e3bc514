#include "Common/foundation/Observer.h"
#include "Common/foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

namespace
{
// What an observer does from inside its Update on the notifying thread.
enum class Reaction
{
    kAttachOther,
    kDetachSelf,
    kDetachOther,
    kNotifyAgain,
    kCountAndFlag,
};

class Reactor : public Observer
{
public:
    Reactor(Reaction reaction, Observer* other, std::vector<std::pair<int, int>>* log)
        : reaction(reaction), other(other), log(log)
    {
    }
    int Update(Observable* from, UpdateType* what) override
    {
        log->push_back({0, what ? what->kind : -1});
        if (done++)
            return 0;
        switch (reaction)
        {
        case Reaction::kAttachOther: from->Attach(other); break;
        case Reaction::kDetachSelf: from->Detach(this); break;
        case Reaction::kDetachOther: from->Detach(other); break;
        case Reaction::kNotifyAgain: {
            UpdateType inner;
            inner.kind = 99;
            from->Notify(&inner);
            break;
        }
        case Reaction::kCountAndFlag:
            counted = from->CountObservers();
            from->SetChanged();
            break;
        }
        return 0;
    }
    Reaction reaction;
    Observer* other;
    std::vector<std::pair<int, int>>* log;
    int done = 0;
    int counted = -1;
};
} // namespace

// An observer that attaches, detaches or notifies on the observable that is
// notifying it does so at once, on that thread; the notice goes on.
TEST(AnObservable, letsAnUpdateAttachDetachAndNotifyOnItWithoutWaiting)
{
    struct Case
    {
        Reaction reaction;
        std::vector<std::pair<int, int>> firstNotice;  // (0 reactor, 2 other; kind)
        std::vector<std::pair<int, int>> secondNotice; // a later notice
        int observersAfter;
    };
    const Case cases[] = {
        // Attached during a notice: from the next notice on.
        {Reaction::kAttachOther, {{0, 7}}, {{0, 7}, {2, 7}}, 2},
        // The reactor goes; the one after it still hears this notice.
        {Reaction::kDetachSelf, {{0, 7}, {2, 7}}, {{2, 7}}, 1},
        // The other goes before its turn: it hears nothing more.
        {Reaction::kDetachOther, {{0, 7}}, {{0, 7}}, 1},
        // A notice sent from inside a notice reaches everyone, then the first goes on.
        {Reaction::kNotifyAgain, {{0, 7}, {0, 99}, {2, 99}, {2, 7}}, {{0, 7}, {2, 7}}, 2},
        {Reaction::kCountAndFlag, {{0, 7}, {2, 7}}, {{0, 7}, {2, 7}}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.reaction));
        // On the heap: a notice that waits for ever keeps its objects.
        struct Scene
        {
            std::vector<std::pair<int, int>> log;
            Recorder other{&log, 2};
            Reactor reactor;
            Observable subject;
            UpdateType what;
            CSemaphore ended;
            explicit Scene(Reaction r) : reactor(r, &other, &log) {}
        };
        auto scene = std::make_unique<Scene>(c.reaction);
        scene->subject.Attach(&scene->reactor);
        if (c.reaction != Reaction::kAttachOther)
            scene->subject.Attach(&scene->other);
        scene->what.kind = 7;
        // On a thread of its own, so that a notice that waits for ever shows
        // as a failure instead of stopping the test program.
        Scene* s = scene.get();
        std::thread notifier([s] {
            s->subject.Notify(&s->what);
            s->ended.Unlock();
        });
        if (!scene->ended.Lock(30000))
        {
            ADD_FAILURE() << "the notice never returned";
            notifier.detach();
            scene.release(); // the waiting thread still uses it
            continue;
        }
        notifier.join();
        Reactor& reactor = scene->reactor;
        Observable& subject = scene->subject;
        std::vector<std::pair<int, int>>& log = scene->log;
        EXPECT_EQ(log, c.firstNotice);
        log.clear();
        subject.Notify(&scene->what);
        EXPECT_EQ(log, c.secondNotice);
        EXPECT_EQ(subject.CountObservers(), c.observersAfter);
        if (c.reaction == Reaction::kCountAndFlag)
        {
            EXPECT_EQ(reactor.counted, 2);
            EXPECT_EQ(subject.HasChanged(), 1);
        }
    }
}

// Another thread's attach still waits until the notice has ended.
TEST(AnObservable, makesAnotherThreadsAttachWaitForTheNoticeInProgress)
{
    std::vector<std::pair<int, int>> log;
    Recorder late(&log, 2);
    CSemaphore inside, release;
    class Holder : public Observer
    {
    public:
        Holder(CSemaphore& inside, CSemaphore& release) : inside(inside), release(release) {}
        int Update(Observable*, UpdateType*) override
        {
            inside.Unlock();
            release.Lock();
            return 0;
        }
        CSemaphore& inside;
        CSemaphore& release;
    } holder(inside, release);
    Observable subject;
    subject.Attach(&holder);
    std::thread notifier([&] { subject.Notify(nullptr); });
    ASSERT_TRUE(inside.Lock(30000));
    // The attacher says it is about to attach; the notice is let go only
    // after that, so an attach that does not wait ends before the release.
    std::atomic<bool> released{false}, releasedFirst{false};
    CSemaphore starting;
    std::thread attacher([&] {
        starting.Unlock();
        subject.Attach(&late);
        releasedFirst = released.load();
    });
    ASSERT_TRUE(starting.Lock(30000));
    released = true;
    release.Unlock();
    notifier.join();
    attacher.join();
    EXPECT_TRUE(releasedFirst.load()) << "attached while the notice held the list";
    EXPECT_TRUE(log.empty()) << "attached after the notice";
    subject.Detach(&holder);
    subject.Notify(nullptr);
    EXPECT_EQ(log.size(), 1u);
}

} // namespace observer_test
