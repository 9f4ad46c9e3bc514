// The asynchronous operation layer over a test catalog: its own pool, a
// started query service and a local operation set, with two handles.
#pragma once

#include "CatalogTestSupport.h"

#include "Common/catalog/AsyncQueryManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/Protocols.h"
#include "Watchdog.h"

namespace cattest
{
inline constexpr DWORD kAsyncEventLimit = 30000; // ms a test waits for an event that must come

class AsyncLayerTest : public PhotosCatalogTest
{
protected:
    // Closes the fixture's own connection and starts the layer; call once
    // the catalog holds what the test needs.
    void StartLayer()
    {
        core.reset();
        manager = nullptr;
        pool = std::make_unique<CDBConnectionPool>(CDBConnectionPoolOptions{.passMilliseconds = 20, .shutdownPauses = 0});
        queries = std::make_unique<CAsyncQueryManager>();
        ASSERT_EQ(queries->Start(CLocalProtocols::QueryCompletion(pool.get())), 1);
        operations = std::make_unique<CLocalProtocols>(pool.get());
        operations->SetQueryManager(queries.get());
        catalog = std::make_unique<CLocalDatabase>(Widen(Folder("cat")), operations.get());
        other = std::make_unique<CLocalDatabase>(Widen(Folder("cat")), operations.get());
    }
    void TearDown() override
    {
        catalog.reset();
        other.reset();
        if (queries)
            queries->Shutdown();
        operations.reset();
        queries.reset();
        pool.reset();
        PhotosCatalogTest::TearDown();
    }
    // Every query has ended and every connection the pool made is back,
    // with no lending left.
    void ExpectEverythingBack()
    {
        ASSERT_TRUE(queries->WaitUntilIdle(kAsyncEventLimit));
        EXPECT_EQ(pool->GetIdleCount(), pool->GetConnectionCount());
        CString folderText = Widen(Folder("cat"));
        EXPECT_EQ(pool->GetLending(folderText), 0) << "no lending is left";
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    std::unique_ptr<CDBConnectionPool> pool;
    std::unique_ptr<CAsyncQueryManager> queries;
    std::unique_ptr<CLocalProtocols> operations;
    std::unique_ptr<CLocalDatabase> catalog;
    std::unique_ptr<CLocalDatabase> other;
};
} // namespace cattest
