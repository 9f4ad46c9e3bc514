// The catalog's background machinery as one group: each case runs in a child
// process of its own, since the group is the process's and a stop is final.
#include "Common/catalog/CatalogServices.h"

#include "CatalogTestSupport.h"
#include "Watchdog.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/NotificationHandlers.h"
#include "Common/foundation/ThreadLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace catalog_services_test {

namespace
{
// The ids of this process's threads now.
std::set<std::string> ThreadIds()
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// Starts and joins one thread before anything is counted: a runtime that
// keeps helper threads of its own (a sanitizer's background thread) starts
// them with the process's first new thread, and they are not the services'.
void StartTheRuntimesOwnThreads()
{
    std::thread([] {}).join();
}

// Whether every thread of the process is one of `before` again: the threads
// the services started have ended (a thread told to end may still be
// unwinding when the stop returns). Gives up after a hang guard.
bool ThreadsBackTo(const std::set<std::string>& before)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;)
    {
        const std::set<std::string> now = ThreadIds();
        if (std::includes(before.begin(), before.end(), now.begin(), now.end()))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// How many threads of the process are not among `before`.
int NewThreads(const std::set<std::string>& before)
{
    int count = 0;
    for (const std::string& id : ThreadIds())
        count += before.count(id) == 0 ? 1 : 0;
    return count;
}

// Ends the child with 0 when `ok`, else with a message and 1.
[[noreturn]] void EndChild(bool ok, const char* what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// A refusal of a stopped pool: 619 for any folder.
bool PoolRefuses()
{
    CString folder = u"/nonexistent/catalog";
    CDBConnection* connection = nullptr;
    return CDBConnectionPool::Instance().ObtainConnection(folder, &connection, nullptr) ==
               CDBConnectionPool::POOL_STOPPING &&
           connection == nullptr;
}

class CatalogServices : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CatalogServices, stopWithoutAStartAnswersOneAndLeavesNoThread)
{
    EXPECT_EXIT(
        {
            ThreadLib::Init(0);
            StartTheRuntimesOwnThreads();
            const std::set<std::string> before = ThreadIds();
            const bool answered = PauseCatalogServices() == 1 && StopCatalogServices() == 1;
            EndChild(answered && ThreadsBackTo(before) && PoolRefuses(), "stop without a start");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CatalogServices, startRunsTheServiceThreadsAndStopEndsThemAll)
{
    EXPECT_EXIT(
        {
            ThreadLib::Init(0);
            CNotificationHandlers handlers;
            StartTheRuntimesOwnThreads();
            const std::set<std::string> before = ThreadIds();
            if (StartCatalogServices(&handlers) != 1)
                EndChild(false, "start");
            // The request service's front desk and workers, the pool's and the
            // query service's timeout threads.
            if (NewThreads(before) < 4)
                EndChild(false, "service threads");
            if (CDatabaseRequestManager::Instance().GetAsyncRequests()->IsRunning() == 0)
                EndChild(false, "request service");
            const bool answered = PauseCatalogServices() == 1 && StopCatalogServices() == 1;
            EndChild(answered && ThreadsBackTo(before) && PoolRefuses(), "stop after a start");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CatalogServices, aStartWhoseRequestServiceFailsStartsNothingElse)
{
    EXPECT_EXIT(
        {
            ThreadLib::Init(0);
            CNotificationHandlers handlers;
            // Running already: its start answers 0.
            if (CDatabaseRequestManager::Instance().GetAsyncRequests()->StartRequests() != 1)
                EndChild(false, "first start of the request service");
            const bool refused = StartCatalogServices(&handlers) == 0;
            // The query service was not started: its own start still succeeds.
            CAsyncQueryManager* queries = CDatabaseRequestManager::Instance().GetQueryManager();
            const bool nothingElse = queries->Start([](CDBConnection*, CDBConnection*, int) {}) == 1;
            queries->Shutdown();
            StopCatalogServices();
            EndChild(refused && nothingElse, "a failed start");
        },
        ::testing::ExitedWithCode(0), "");
}

// The query service's callback on the process's pool, over a catalog of the
// test's own: the query ran on the handle's held connection.
class AQueryConnectionRelease : public cattest::CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateCatalog("a");
        folder = Widen(Folder("a"));
    }
    void TearDown() override
    {
        pool.RemoveCatalogConnections(folder);
        CatalogTest::TearDown();
    }
    // The held connection lent for one query, as the query service gets it.
    CDBConnection* LendForQuery(CDBConnection* held)
    {
        CDBConnection* lent = nullptr;
        EXPECT_EQ(pool.ObtainConnection(folder, &lent, held), CDBConnectionPool::POOL_OK);
        EXPECT_EQ(lent, held);
        return lent;
    }

    Watchdog watchdog; // a connection never given back blocks its next lending
    CDBConnectionPool& pool = CDBConnectionPool::Instance();
    CString folder;
};

TEST_F(AQueryConnectionRelease, withoutEndingTheHoldOnlyGivesTheConnectionBack)
{
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.OpenExclusive(folder, &held, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    CDBConnection* lent = LendForQuery(held);
    const int connections = pool.GetConnectionCount();
    EXPECT_EQ(ReleaseQueryConnection(lent, held, /*endHold=*/0), 1);
    EXPECT_EQ(pool.GetLending(folder), CDBConnectionPool::LENT_EXCLUSIVE) << "still held";
    EXPECT_EQ(pool.GetConnectionCount(), connections);
    // Free again for the handle's next operation.
    CDBConnection* next = LendForQuery(held);
    pool.ReleaseConnection(next);
    EXPECT_EQ(pool.CloseExclusive(folder, held), CDBConnectionPool::POOL_OK);
}

TEST_F(AQueryConnectionRelease, endingTheHoldOfAnOptimisingConnectionEndsItsOptimisationAndKeepsItPooled)
{
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.OpenOptimized(folder, /*flags=*/1, &held), CDBConnectionPool::POOL_OK);
    ASSERT_NE(held->IsOptimizing(), 0);
    CDBConnection* lent = LendForQuery(held);
    const int connections = pool.GetConnectionCount();
    EXPECT_EQ(ReleaseQueryConnection(lent, held, /*endHold=*/1), 1);
    EXPECT_EQ(pool.GetLending(folder), 0);
    EXPECT_EQ(held->IsOptimizing(), 0);
    EXPECT_EQ(pool.GetConnectionCount(), connections) << "kept";
    // The next pooled operation of the catalog gets the same connection.
    CDBConnection* again = nullptr;
    ASSERT_EQ(pool.ObtainConnection(folder, &again, nullptr), CDBConnectionPool::POOL_OK);
    EXPECT_EQ(again, held);
    pool.ReleaseConnection(again);
}

TEST_F(AQueryConnectionRelease, endingTheHoldOfAnyOtherConnectionClosesIt)
{
    CDBConnection* held = nullptr;
    ASSERT_EQ(pool.OpenExclusive(folder, &held, CDBConnectionPool::ACCESS_EXCLUSIVE), CDBConnectionPool::POOL_OK);
    ASSERT_EQ(held->IsOptimizing(), 0);
    CDBConnection* lent = LendForQuery(held);
    const int connections = pool.GetConnectionCount();
    EXPECT_EQ(ReleaseQueryConnection(lent, held, /*endHold=*/1), 1);
    EXPECT_EQ(pool.GetLending(folder), 0);
    EXPECT_EQ(pool.GetConnectionCount(), connections - 1) << "one connection fewer";
}
} // namespace

} // namespace catalog_services_test
