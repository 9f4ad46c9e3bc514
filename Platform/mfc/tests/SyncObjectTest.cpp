#include "Platform/mfc/SyncObject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sync_object_test {

namespace
{
// Runs f on another thread and returns its answer.
template <class F>
BOOL OnOtherThread(F f)
{
    BOOL result = FALSE;
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

std::u16string UniqueName(const char16_t* base)
{
    std::u16string name(base);
    for (char c : std::to_string(getpid()))
        name.push_back(static_cast<char16_t>(c));
    return name;
}
} // namespace

TEST(ACCriticalSection, keepsThreadsOutOfEachOthersWay)
{
    CCriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                CSingleLock lock(&section, TRUE);
                counter = counter + 1;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(ACCriticalSection, isReentrantAndCanBeTried)
{
    CCriticalSection section;
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Lock()); // the same thread again
    EXPECT_FALSE(OnOtherThread([&] { return section.Lock(0); }));
    section.Unlock();
    EXPECT_FALSE(OnOtherThread([&] { return section.Lock(0); }));
    section.Unlock();
    EXPECT_TRUE(OnOtherThread([&] {
        const BOOL got = section.Lock(0);
        if (got)
            section.Unlock();
        return got;
    }));
}

TEST(ACMutex, isOwnedByOneThreadAndSharedByName)
{
    const std::u16string name = UniqueName(u"LumioMfcTestMutex-");
    CMutex first(TRUE, name.c_str());
    CMutex second(FALSE, name.c_str()); // the same mutex
    EXPECT_FALSE(OnOtherThread([&] { return second.Lock(0); }));
    EXPECT_TRUE(first.Unlock());
    EXPECT_TRUE(OnOtherThread([&] {
        CSingleLock lock(&second);
        return lock.Lock(0);
    })); // the lock's end released it again
    EXPECT_TRUE(first.Lock(0));
    first.Unlock();
}

TEST(ACEvent, resetsItselfOrStaysSetAsCreated)
{
    CEvent automatic;
    EXPECT_FALSE(automatic.Lock(0));
    automatic.SetEvent();
    EXPECT_TRUE(automatic.Lock(0));
    EXPECT_FALSE(automatic.Lock(0));

    CEvent manual(FALSE, TRUE);
    manual.SetEvent();
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));
}

TEST(ACSemaphore, countsItsHolders)
{
    mfc::CSemaphore semaphore(2, 2);
    EXPECT_TRUE(semaphore.Lock(0));
    EXPECT_TRUE(semaphore.Lock(0));
    EXPECT_FALSE(semaphore.Lock(0));
    LONG previous = -1;
    EXPECT_TRUE(semaphore.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(semaphore.Lock(0));
    semaphore.Unlock(2);
    EXPECT_FALSE(semaphore.Unlock(1)); // past its maximum
}

TEST(ACSemaphore, refusesImpossibleCountsWithAResourceException)
{
    bool refused = false;
    try
    {
        mfc::CSemaphore bad(3, 2);
    }
    catch (CResourceException* e)
    {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(ACMultiLock, waitsForAnyOrAll)
{
    CEvent a(FALSE, TRUE), b(FALSE, TRUE);
    CSyncObject* objects[] = {&a, &b};
    CMultiLock lock(objects, 2);
    EXPECT_EQ(lock.Lock(0, FALSE), static_cast<DWORD>(WAIT_TIMEOUT));
    b.SetEvent();
    EXPECT_EQ(lock.Lock(0, FALSE), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(lock.IsLocked(1));
    EXPECT_FALSE(lock.IsLocked(0));
    EXPECT_EQ(lock.Lock(0, TRUE), static_cast<DWORD>(WAIT_TIMEOUT));
    a.SetEvent();
    EXPECT_EQ(lock.Lock(0, TRUE), WAIT_OBJECT_0);
    EXPECT_TRUE(lock.IsLocked(0));

    CCriticalSection section;
    CSyncObject* withSection[] = {&a, &section};
    bool refused = false;
    try
    {
        CMultiLock bad(withSection, 2);
    }
    catch (CInvalidArgException* e)
    {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

} // namespace sync_object_test
