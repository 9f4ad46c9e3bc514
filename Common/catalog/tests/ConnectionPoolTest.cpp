// The connection pool with real threads: one entry per folder text, the cap
// on open connections and its waiters, lendings and their conflicts, the
// timeout pass, shutdown, and many threads on two catalogs.
#include "CatalogTestSupport.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "PoolWalk.h"
#include "Watchdog.h"

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace connection_pool_test {

using namespace cattest;

namespace
{
constexpr DWORD kPatience = 20000; // ms a waiting step may take before the test fails

CDBConnectionPoolOptions QuickOptions()
{
    return {.shutdownPauses = 0, .shutdownPauseMilliseconds = 0};
}

class AConnectionPool : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("a");
        CreateCatalog("b");
    }
    CString Text(const std::string& name) const { return Widen(Folder(name)); }

    Watchdog watchdog;
};

TEST_F(AConnectionPool, namesOneEntryPerFolderTextAndAnotherForOtherLetterCase)
{
    CDBConnectionPool pool(QuickOptions());
    const std::string bare = root + "/a";
    CString padded = Widen(bare + "   ");
    CDBConnection* connection = nullptr;
    ASSERT_EQ(pool.OpenOptimized(padded, 1, &connection), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(Utf8(padded), bare) << "the caller's text is trimmed in place";

    CString slashed = Widen(bare + "/");
    EXPECT_EQ(pool.GetLending(slashed), CDBConnectionPool::LENT_OPTIMIZED);
    CDBConnection* second = nullptr;
    EXPECT_EQ(pool.OpenOptimized(slashed, 1, &second), CDBConnectionPool::POOL_BUSY);
    CString upper = Widen(root + "/A");
    EXPECT_EQ(pool.GetLending(upper), 0);

    EXPECT_EQ(pool.CloseOptimized(slashed, connection), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.GetLending(slashed), 0);
    EXPECT_EQ(pool.GetIdleCount(), 1) << "an ended optimised lending goes back to the pool";
}

TEST_F(AConnectionPool, deletesTheEngineLogOnTheFirstUseOfAFolderOnly)
{
    const std::string log = Folder("a") + "C4.log";
    std::ofstream(log) << "left over";
    CDBConnectionPool pool(QuickOptions());
    CString folder = Text("a");
    CDBConnection* connection = nullptr;
    ASSERT_EQ(pool.ObtainConnection(folder, &connection, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(connection);
    EXPECT_FALSE(std::filesystem::exists(log));

    std::ofstream(log) << "written now";
    ASSERT_EQ(pool.ObtainConnection(folder, &connection, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(connection);
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST_F(AConnectionPool, reusesAnIdleConnectionOfTheSameCatalog)
{
    CDBConnectionPool pool(QuickOptions());
    CString folder = Text("a");
    CDBConnection* first = nullptr;
    ASSERT_EQ(pool.ObtainConnection(folder, &first, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(first);
    CDBConnection* again = nullptr;
    ASSERT_EQ(pool.ObtainConnection(folder, &again, nullptr), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.GetConnectionCount(), 1);
    pool.ReleaseConnection(again);
}

TEST_F(AConnectionPool, makesTheEleventhCallerWaitAndHandsItAConnectionOfItsFolder)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    std::vector<CDBConnection*> inUse(10, nullptr);
    for (auto& connection : inUse)
        ASSERT_EQ(pool.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_OK);
    ASSERT_EQ(pool.GetConnectionCount(), 10);

    // A caller of catalog b waits; a connection of a comes back and is
    // destroyed; the waiter makes its own.
    auto ofB = std::async(std::launch::async, [&] {
        CString b = Text("b");
        CDBConnection* connection = nullptr;
        const int rc = pool.ObtainConnection(b, &connection, nullptr);
        return std::make_pair(rc, connection);
    });
    ASSERT_TRUE(pool.WaitForWaiters(1, kPatience));
    pool.ReleaseConnection(inUse.back());
    inUse.pop_back();
    auto [rcB, connectionB] = ofB.get();
    ASSERT_EQ(rcB, CDBConnectionPool::POOL_OK);
    EXPECT_EQ(Utf8(connectionB->GetDBPath()), Folder("b"));
    EXPECT_EQ(pool.GetConnectionCount(), 10);

    // A caller of catalog a waits and is handed the very connection that
    // comes back.
    auto ofA = std::async(std::launch::async, [&] {
        CDBConnection* connection = nullptr;
        CString again = Text("a");
        const int rc = pool.ObtainConnection(again, &connection, nullptr);
        return std::make_pair(rc, connection);
    });
    ASSERT_TRUE(pool.WaitForWaiters(1, kPatience));
    CDBConnection* returned = inUse.back();
    inUse.pop_back();
    pool.ReleaseConnection(returned);
    auto [rcA, connectionA] = ofA.get();
    ASSERT_EQ(rcA, CDBConnectionPool::POOL_OK);
    EXPECT_EQ(connectionA, returned);
    EXPECT_EQ(pool.GetConnectionCount(), 10);

    pool.ReleaseConnection(connectionA);
    pool.ReleaseConnection(connectionB);
    for (CDBConnection* connection : inUse)
        pool.ReleaseConnection(connection);
    EXPECT_EQ(pool.GetIdleCount(), 10);
    EXPECT_EQ(pool.GetWaiterCount(), 0);
}

TEST_F(AConnectionPool, refusesTheTwentyFirstWaitingCaller)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    std::vector<CDBConnection*> inUse(10, nullptr);
    for (auto& connection : inUse)
        ASSERT_EQ(pool.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_OK);
    std::vector<std::future<int>> waiting;
    for (int i = 0; i < 20; ++i)
        waiting.push_back(std::async(std::launch::async, [&] {
            CString folder = Text("a");
            CDBConnection* connection = nullptr;
            const int rc = pool.ObtainConnection(folder, &connection, nullptr);
            if (rc == CDBConnectionPool::POOL_OK)
                pool.ReleaseConnection(connection);
            return rc;
        }));
    ASSERT_TRUE(pool.WaitForWaiters(20, kPatience));
    CDBConnection* refused = nullptr;
    EXPECT_EQ(pool.ObtainConnection(a, &refused, nullptr), CDBConnectionPool::POOL_BUSY);
    EXPECT_EQ(refused, nullptr);
    for (CDBConnection* connection : inUse)
        pool.ReleaseConnection(connection);
    for (auto& rc : waiting)
        EXPECT_EQ(rc.get(), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.GetConnectionCount(), pool.GetIdleCount());
}

TEST_F(AConnectionPool, refusesConflictingLendings)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(pool.OpenExclusive(a, &exclusive, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(exclusive->GetAccessMode(), CDBConnectionCore::ACCESS_EXCLUSIVE);
    CDBConnection* other = nullptr;
    EXPECT_EQ(pool.OpenExclusive(a, &other, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_BUSY);
    EXPECT_EQ(pool.OpenOptimized(a, 1, &other), CDBConnectionPool::POOL_BUSY);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(pool.CloseOptimized(a, exclusive), CDBConnectionPool::POOL_OK)
        << "the pool does not check which close ends a lending";
    // The lending is over either way; an exclusive close now finds none.
    EXPECT_EQ(pool.CloseExclusive(a, exclusive), CDBConnectionPool::POOL_NOT_LENT);
}

TEST_F(AConnectionPool, answersTheOpeningsAndClosesThatCannotBeDone)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CString empty = u"   ";
    CDBConnection* connection = nullptr;
    EXPECT_EQ(pool.OpenExclusive(a, &connection, CDBConnectionCore::ACCESS_SHARED), CDBConnectionPool::POOL_NEEDS_MODE);
    EXPECT_EQ(pool.ObtainConnection(empty, &connection, nullptr), CDBConnectionPool::POOL_NO_ENTRY);
    EXPECT_EQ(pool.CloseExclusive(a, nullptr), CDBConnectionPool::POOL_STALE);
    ASSERT_EQ(pool.OpenOptimized(a, 1, &connection), CDBConnectionPool::POOL_OK);
    CDBConnection* other = nullptr;
    CString b = Text("b");
    ASSERT_EQ(pool.ObtainConnection(b, &other, nullptr), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.CloseOptimized(a, other), CDBConnectionPool::POOL_NOT_LENT);
    CDBConnection* lent = nullptr;
    EXPECT_EQ(pool.ObtainConnection(a, &lent, other), CDBConnectionPool::POOL_STALE);
    pool.ReleaseConnection(other);
    EXPECT_EQ(pool.CloseOptimized(a, connection), CDBConnectionPool::POOL_OK);
}

TEST_F(AConnectionPool, letsAnExclusiveOpeningWaitForAnOptimisedLending)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CDBConnection* optimised = nullptr;
    ASSERT_EQ(pool.OpenOptimized(a, 1, &optimised), CDBConnectionPool::POOL_OK);
    EXPECT_TRUE(optimised->IsOptimizing());
    std::atomic<bool> opened{false};
    auto exclusive = std::async(std::launch::async, [&] {
        CString folder = Text("a");
        CDBConnection* connection = nullptr;
        const int rc = pool.OpenExclusive(folder, &connection, CDBConnectionPool::ACCESS_EXCLUSIVE);
        opened = true;
        return std::make_pair(rc, connection);
    });
    ASSERT_TRUE(pool.WaitForExclusiveOpening(a, kPatience));
    EXPECT_FALSE(opened) << "the exclusive opening waits behind the optimised lending";
    EXPECT_EQ(pool.GetLending(a), CDBConnectionPool::LENT_OPTIMIZED | CDBConnectionPool::LENT_EXCLUSIVE);
    ASSERT_EQ(pool.CloseOptimized(a, optimised), CDBConnectionPool::POOL_OK);
    auto [rc, connection] = exclusive.get();
    ASSERT_EQ(rc, CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.GetLending(a), CDBConnectionPool::LENT_EXCLUSIVE);
    EXPECT_EQ(pool.CloseExclusive(a, connection), CDBConnectionPool::POOL_OK);
}

TEST_F(AConnectionPool, keepsPooledOperationsWaitingWhileACatalogIsLentExclusively)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(pool.OpenExclusive(a, &exclusive, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    std::atomic<bool> obtained{false};
    auto pooled = std::async(std::launch::async, [&] {
        CString folder = Text("a");
        CDBConnection* connection = nullptr;
        const int rc = pool.ObtainConnection(folder, &connection, nullptr);
        obtained = true;
        if (rc == CDBConnectionPool::POOL_OK)
            pool.ReleaseConnection(connection);
        return rc;
    });
    ASSERT_TRUE(pool.WaitForExclusiveWaiters(1, kPatience));
    EXPECT_FALSE(obtained);
    // The holder's own operations run on its connection.
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &held, exclusive), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(held, exclusive);
    pool.ReleaseConnection(held);
    ASSERT_EQ(pool.CloseExclusive(a, exclusive), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pooled.get(), CDBConnectionPool::POOL_OK);
}

TEST_F(AConnectionPool, endsAnUnusedLendingAfterItsPassesAndRefusesItsHolder)
{
    CDBConnectionPool pool({.idlePasses = 2, .shutdownPauses = 0});
    CString a = Text("a");
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(pool.OpenExclusive(a, &exclusive, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &held, exclusive), CDBConnectionPool::POOL_OK);
    pool.RunTimeoutPass();
    pool.RunTimeoutPass();
    EXPECT_EQ(pool.GetLending(a), CDBConnectionPool::LENT_EXCLUSIVE) << "no countdown while an operation runs";
    pool.ReleaseConnection(held);
    pool.RunTimeoutPass();
    EXPECT_EQ(pool.GetLending(a), CDBConnectionPool::LENT_EXCLUSIVE);
    pool.RunTimeoutPass();
    EXPECT_EQ(pool.GetLending(a), 0);
    EXPECT_EQ(pool.ObtainConnection(a, &held, exclusive), CDBConnectionPool::POOL_STALE);
    EXPECT_EQ(pool.GetConnectionCount(), 0) << "an ended exclusive lending destroys its connection";
    CDBConnection* pooled = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &pooled, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(pooled);
}

TEST_F(AConnectionPool, endsAnUnusedLendingFromItsTimeoutThread)
{
    std::atomic<int> passes{0}; // outlives the pool's thread
    CDBConnectionPool pool({.idlePasses = 1, .passMilliseconds = 5, .shutdownPauses = 0});
    CString a = Text("a");
    CDBConnection* optimised = nullptr;
    ASSERT_EQ(pool.OpenOptimized(a, 1, &optimised), CDBConnectionPool::POOL_OK);
    pool.SetPassHook([&] { ++passes; });
    ASSERT_EQ(pool.StartTimeoutThread(1, 0, 0), CDBConnectionPool::POOL_OK);
    // The thread's pass is the event; the watchdog bounds the wait.
    while (pool.GetLending(a) != 0)
        std::this_thread::yield();
    // The lending ends before its connection goes back to the pool, both in
    // one pass: a pass ended after this point has done both.
    const int seen = passes.load();
    while (passes.load() == seen)
        std::this_thread::yield();
    CDBConnection* held = nullptr;
    EXPECT_EQ(pool.ObtainConnection(a, &held, optimised), CDBConnectionPool::POOL_STALE);
    EXPECT_EQ(pool.GetIdleCount(), 1) << "an ended optimised lending returns its connection";
    pool.Shutdown();
}

TEST_F(AConnectionPool, answersStoppingToEverythingAfterShutdown)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(pool.OpenExclusive(a, &exclusive, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    ASSERT_EQ(pool.StartTimeoutThread(1, 0, 10), CDBConnectionPool::POOL_OK);
    pool.Shutdown();
    CDBConnection* connection = nullptr;
    EXPECT_EQ(pool.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.ObtainConnection(a, &connection, exclusive), CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.OpenExclusive(a, &connection, CDBConnectionPool::ACCESS_EXCLUSIVE),
              CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.OpenOptimized(a, 1, &connection), CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.CloseExclusive(a, exclusive), CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.RemoveCatalogConnections(a), CDBConnectionPool::POOL_STOPPING);
    EXPECT_EQ(pool.GetConnectionCount(), 0);
}

// Shut down, the pool stays stopped: a later start says so instead of
// reporting a pool that refuses every request as ready.
TEST_F(AConnectionPool, answersStoppingToAStartAfterShutdown)
{
    CDBConnectionPool pool(QuickOptions());
    ASSERT_EQ(pool.StartTimeoutThread(1, 0, 10), CDBConnectionPool::POOL_OK);
    pool.Shutdown();
    EXPECT_EQ(pool.StartTimeoutThread(1, 0, 10), CDBConnectionPool::POOL_STOPPING);
    // Also a pool whose thread never ran.
    CDBConnectionPool never(QuickOptions());
    never.Shutdown();
    EXPECT_EQ(never.StartTimeoutThread(1, 0, 0), CDBConnectionPool::POOL_STOPPING);
    CString a = Text("a");
    CDBConnection* connection = nullptr;
    EXPECT_EQ(never.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_STOPPING);
}

TEST_F(AConnectionPool, wakesItsWaitersWithStoppingAtShutdown)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    std::vector<CDBConnection*> inUse(10, nullptr);
    for (auto& connection : inUse)
        ASSERT_EQ(pool.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_OK);
    auto waiting = std::async(std::launch::async, [&] {
        CString folder = Text("b");
        CDBConnection* connection = nullptr;
        return pool.ObtainConnection(folder, &connection, nullptr);
    });
    ASSERT_TRUE(pool.WaitForWaiters(1, kPatience));
    pool.Shutdown();
    EXPECT_EQ(waiting.get(), CDBConnectionPool::POOL_STOPPING);
    // Operations that were still running give their connections back late:
    // they are destroyed.
    for (CDBConnection* connection : inUse)
        pool.ReleaseConnection(connection);
    EXPECT_EQ(pool.GetConnectionCount(), 0);
    EXPECT_EQ(pool.GetIdleCount(), 0);
}

// Pauses far past the watchdog's limit: a Shutdown that took one of them
// whole fails the test.
CDBConnectionPoolOptions LongPauses()
{
    return {.shutdownPauses = 3, .shutdownPauseMilliseconds = 30 * 60 * 1000};
}

TEST_F(AConnectionPool, endsShutdownAtOnceWhenNoConnectionIsOut)
{
    {
        CDBConnectionPool unused(LongPauses());
        unused.Shutdown();
    }
    CDBConnectionPool pool(LongPauses());
    CString a = Text("a");
    CDBConnection* connection = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &connection, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(connection);
    ASSERT_EQ(pool.GetIdleCount(), 1);
    pool.Shutdown();
    EXPECT_EQ(pool.GetConnectionCount(), 0) << "the idle connection is closed";
}

TEST_F(AConnectionPool, waitsAtShutdownForAConnectionStillOutUntilItComesBack)
{
    CDBConnectionPool pool(LongPauses());
    CString a = Text("a");
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &held, nullptr), CDBConnectionPool::POOL_OK);
    std::atomic<bool> released{false};
    auto stopped = std::async(std::launch::async, [&] {
        pool.Shutdown();
        return released.load();
    });
    // Shutdown has begun once the pool answers "stopping".
    CString b = Text("b");
    CDBConnection* probe = nullptr;
    while (pool.ObtainConnection(b, &probe, nullptr) != CDBConnectionPool::POOL_STOPPING)
    {
        pool.ReleaseConnection(probe);
        std::this_thread::yield();
    }
    released = true;
    pool.ReleaseConnection(held);
    EXPECT_TRUE(stopped.get()) << "Shutdown returned before the running operation gave its connection back";
    EXPECT_EQ(pool.GetConnectionCount(), 0);
}

TEST_F(AConnectionPool, undoesAnExclusiveOpeningOfAFolderWithoutCatalog)
{
    CDBConnectionPool pool(QuickOptions());
    std::filesystem::create_directories(Folder("none"));
    CString none = Text("none");
    CDBConnection* connection = nullptr;
    EXPECT_EQ(pool.OpenExclusive(none, &connection, CDBConnectionPool::ACCESS_EXCLUSIVE), DB_NO_CATALOG);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(pool.GetLending(none), 0);
    EXPECT_EQ(pool.GetConnectionCount(), 0);
    EXPECT_EQ(pool.OpenOptimized(none, 1, &connection), DB_NO_CATALOG);
    EXPECT_EQ(pool.GetLending(none), 0);

    CreateCatalog("none");
    ASSERT_EQ(pool.OpenExclusive(none, &connection, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.CloseExclusive(none, connection), CDBConnectionPool::POOL_OK);
}

TEST_F(AConnectionPool, handsOutAConnectionThatFoundNoCatalog)
{
    CDBConnectionPool pool(QuickOptions());
    std::filesystem::create_directories(Folder("none"));
    CString none = Text("none");
    CDBConnection* connection = nullptr;
    ASSERT_EQ(pool.ObtainConnection(none, &connection, nullptr), DB_NO_CATALOG);
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->IsConnected());
    pool.ReleaseConnection(connection);
    EXPECT_EQ(pool.GetConnectionCount(), 0) << "a connection that is not connected is destroyed on return";
}

TEST_F(AConnectionPool, removesOnlyTheIdleConnectionsOfOneCatalog)
{
    CDBConnectionPool pool(QuickOptions());
    CString a = Text("a");
    CString b = Text("b");
    CDBConnection* first = nullptr;
    CDBConnection* second = nullptr;
    CDBConnection* ofB = nullptr;
    ASSERT_EQ(pool.ObtainConnection(a, &first, nullptr), CDBConnectionPool::POOL_OK);
    ASSERT_EQ(pool.ObtainConnection(a, &second, nullptr), CDBConnectionPool::POOL_OK);
    ASSERT_EQ(pool.ObtainConnection(b, &ofB, nullptr), CDBConnectionPool::POOL_OK);
    pool.ReleaseConnection(first);
    pool.ReleaseConnection(ofB);
    EXPECT_EQ(pool.RemoveCatalogConnections(a), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.GetIdleCount(), 1);
    EXPECT_EQ(pool.GetConnectionCount(), 2);
    pool.ReleaseConnection(second);
    EXPECT_EQ(pool.GetIdleCount(), 2);
}

TEST_F(AConnectionPool, givesEveryConnectionBackAfterManyThreadsOnTwoCatalogs)
{
    CDBConnectionPool pool(QuickOptions());
    // More threads than the pool's ten connections, so that some wait.
    constexpr int kThreads = 12;
    constexpr int kRounds = 30;
    const poolwalk::Outcome walked = poolwalk::Walk(pool, Text("a"), Text("b"), kThreads, kRounds);
    EXPECT_EQ(walked.unexpected, 0);
    EXPECT_GT(walked.reads, kThreads * kRounds / 2);
    EXPECT_EQ(pool.GetWaiterCount(), 0);
    EXPECT_EQ(pool.GetConnectionCount(), pool.GetIdleCount()) << "every connection is back";
    EXPECT_LE(pool.GetConnectionCount(), 10);
    CString a = Text("a");
    CString b = Text("b");
    EXPECT_EQ(pool.GetLending(a), 0);
    EXPECT_EQ(pool.GetLending(b), 0);
    // Nothing holds an access lock: both catalogs open exclusively at once.
    CDBConnection* exclusive = nullptr;
    ASSERT_EQ(pool.OpenExclusive(a, &exclusive, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(pool.CloseExclusive(a, exclusive), CDBConnectionPool::POOL_OK);
}
} // namespace

} // namespace connection_pool_test
