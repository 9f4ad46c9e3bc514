#include "Common/foundation/RefCountPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ref_count_ptr_test {

namespace
{
struct Tracked
{
    Tracked() { ++alive; }
    virtual ~Tracked()
    {
        --alive;
        ++destroyed;
    }
    int value = 0;
    static std::atomic<int> alive;
    static std::atomic<int> destroyed;
};
std::atomic<int> Tracked::alive{0};
std::atomic<int> Tracked::destroyed{0};

struct Derived : Tracked
{
    ~Derived() override { ++derivedDestroyed; }
    static int derivedDestroyed;
};
int Derived::derivedDestroyed = 0;

class RefCountPtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tracked::alive = 0;
        Tracked::destroyed = 0;
    }
};

// Whether another thread can enter a record's lock at this moment.
template <class Rep> bool OtherThreadCanEnter(Rep* rep)
{
    bool entered = false;
    std::thread other([&] {
        entered = TryEnterCriticalSection(&rep->lock) != FALSE;
        if (entered)
            LeaveCriticalSection(&rep->lock);
    });
    other.join();
    return entered;
}
} // namespace

TEST_F(RefCountPtrTest, countsEveryCopyAndDeletesWithTheLastReference)
{
    RefCountPtr<Tracked> a(new Tracked);
    EXPECT_EQ(a.GetRep()->count, 1);
    {
        RefCountPtr<Tracked> b(a);
        RefCountPtr<Tracked> c;
        c = b;
        EXPECT_EQ(a.GetRep()->count, 3);
        EXPECT_EQ(c.Get(), a.Get());
        EXPECT_TRUE(c == a);
    }
    EXPECT_EQ(a.GetRep()->count, 1);
    EXPECT_EQ(Tracked::alive, 1);
    a.Release();
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(Tracked::alive, 0);
    a.Release(); // an empty handle releases nothing
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefCountPtrTest, assigningTheSameRecordLeavesTheCountAlone)
{
    RefCountPtr<Tracked> a(new Tracked);
    RefCountPtr<Tracked> b(a);
    RefCountPtr<Tracked>& alias = a;
    a = alias;
    EXPECT_EQ(a.GetRep()->count, 2);
    a = b;
    b = a;
    EXPECT_EQ(a.GetRep()->count, 2);
    RefCountPtr<Tracked> empty1, empty2;
    empty1 = empty2;
    EXPECT_TRUE(empty1.IsNull());
    EXPECT_EQ(Tracked::alive, 1);
}

TEST_F(RefCountPtrTest, assignmentMovesTheReferenceFromTheOldRecordToTheNew)
{
    RefCountPtr<Tracked> a(new Tracked), b(new Tracked);
    RefCountPtr<Tracked> c(a);
    c = b;
    EXPECT_EQ(a.GetRep()->count, 1);
    EXPECT_EQ(b.GetRep()->count, 2);
    a = b; // the last reference of a's record goes
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(b.GetRep()->count, 3);
}

TEST_F(RefCountPtrTest, resetWithNullOnTheLastReferenceDestroysTheObject)
{
    RefCountPtr<Tracked> a(new Tracked);
    a.Reset(nullptr);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.GetRep(), nullptr);
    EXPECT_EQ(Tracked::alive, 0);

    a.Reset(new Tracked);
    RefCountPtr<Tracked> keep(a);
    a.Reset(new Tracked); // the first object still has keep
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(a.GetRep()->count, 1);
    EXPECT_EQ(keep.GetRep()->count, 1);
}

TEST_F(RefCountPtrTest, deletesThroughTheVirtualDestructor)
{
    Derived::derivedDestroyed = 0;
    {
        RefCountPtr<Tracked> a(new Derived);
        a->value = 5;
        EXPECT_EQ(a.Get()->value, 5);
    }
    EXPECT_EQ(Derived::derivedDestroyed, 1);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCountPtrTest, addRefCountsAHandleCopiedByItsRecordPointer)
{
    RefCountPtr<Tracked> a(new Tracked);
    CRefCountRep<Tracked>* raw = a.GetRep();
    a.AddRef();
    EXPECT_EQ(raw->count, 2);
    a.Release(); // leaves the reference AddRef made
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(raw->count, 1);
    // The holder of the raw record pointer drops it the way a handle does.
    if (raw->Release() <= 0)
        delete raw;
    EXPECT_EQ(Tracked::alive, 0);
    RefCountPtr<Tracked> empty;
    empty.AddRef();
    EXPECT_TRUE(empty.IsNull());
}

TEST_F(RefCountPtrTest, survivesCopiesAndReleasesFromEightThreads)
{
    RefCountPtr<Tracked> shared(new Tracked);
    std::vector<RefCountPtr<Tracked>> seeds(8, shared);
    std::atomic<bool> sawEmpty{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            RefCountPtr<Tracked> mine = std::move(seeds[t]);
            for (int i = 0; i < 20000; ++i)
            {
                RefCountPtr<Tracked> copy(mine);
                RefCountPtr<Tracked> other;
                other = copy;
                if (other.Get() == nullptr || Tracked::alive != 1)
                    sawEmpty = true;
            }
        });
    }
    // The original goes while the threads copy their own handles.
    shared.Release();
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(sawEmpty);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefCountPtrTest, returnsToOneReferenceAfterThreadsCopyAHeldHandle)
{
    RefCountPtr<Tracked> shared(new Tracked);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                RefCountPtr<Tracked> copy(shared);
                copy.Release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.GetRep()->count, 1);
    EXPECT_EQ(Tracked::alive, 1);
}

// ---- lock-holding handles -------------------------------------------------

TEST_F(RefCountPtrTest, lockHoldingHandleNeverDeletesItsObject)
{
    Tracked* object = new Tracked;
    {
        LockedRefCountPtr<Tracked> a(object);
        LockedRefCountPtr<Tracked> b(a);
        EXPECT_EQ(a.GetRep()->count, 2);
        EXPECT_EQ(b.Get(), object);
    }
    EXPECT_EQ(Tracked::alive, 1);
    LockedRefCountPtr<Tracked> c(object);
    c.Reset(nullptr);
    EXPECT_EQ(Tracked::alive, 1);
    delete object;
}

TEST_F(RefCountPtrTest, guardThatIsNeverDereferencedLeavesTheLockAlone)
{
    Tracked object;
    LockedRefCountPtr<Tracked> handle(&object);
    {
        LockedRefCountPtr<Tracked>::Guard guard = handle.Lock();
        EXPECT_FALSE(guard.entered);
        EXPECT_EQ(guard.rep, handle.GetRep());
        EXPECT_TRUE(OtherThreadCanEnter(handle.GetRep()));
    }
    EXPECT_TRUE(OtherThreadCanEnter(handle.GetRep()));
}

TEST_F(RefCountPtrTest, guardEntersOnceOnItsFirstDereferenceAndLeavesAtItsEnd)
{
    Tracked object;
    LockedRefCountPtr<Tracked> handle(&object);
    {
        auto guard = handle.Lock();
        guard->value = 1;
        EXPECT_TRUE(guard.entered);
        EXPECT_FALSE(OtherThreadCanEnter(handle.GetRep()));
        guard->value += 1;
        // The same thread may hold a second guard on the same object.
        auto second = handle.GetRep()->MakeGuard();
        second->value += 1;
    }
    EXPECT_EQ(object.value, 3);
    // Two dereferences entered once and left once: the lock is free again.
    EXPECT_TRUE(OtherThreadCanEnter(handle.GetRep()));

    handle.Lock()->value = 7; // a temporary guard holds it for one expression
    EXPECT_TRUE(OtherThreadCanEnter(handle.GetRep()));
    EXPECT_EQ(object.value, 7);
}

TEST_F(RefCountPtrTest, recordLockHeldAcrossStatementsKeepsOtherThreadsOut)
{
    Tracked object;
    LockedRefCountPtr<Tracked> handle(&object);
    handle.GetRep()->Lock();
    EXPECT_FALSE(OtherThreadCanEnter(handle.GetRep()));
    handle.GetRep()->Unlock();
    EXPECT_TRUE(OtherThreadCanEnter(handle.GetRep()));
}

TEST_F(RefCountPtrTest, guardsSerialiseThreadsWorkingOnOneObject)
{
    Tracked object;
    LockedRefCountPtr<Tracked> handle(&object);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([handle] {
            for (int i = 0; i < 5000; ++i)
            {
                auto guard = handle.Lock();
                int seen = guard->value;
                guard->value = seen + 1;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(object.value, 8 * 5000);
    EXPECT_EQ(handle.GetRep()->count, 1);
}

TEST_F(RefCountPtrTest, guardOfAnEmptyHandleGivesNull)
{
    LockedRefCountPtr<Tracked> empty;
    EXPECT_TRUE(empty.IsNull());
    auto guard = empty.Lock();
    EXPECT_EQ(guard.operator->(), nullptr);
    EXPECT_FALSE(guard.entered);
}

} // namespace ref_count_ptr_test
