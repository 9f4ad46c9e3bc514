// Threads lending connections of two catalogs from one pool at random: plain
// lendings (some disconnected before they go back, as after an engine
// error), and exclusive and optimised openings with one lending on the
// connection they hold. The pool's test walks a little of it, enough to
// wait past the pool's cap; bench/catalogpool.cpp walks the volume.
#pragma once

#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace poolwalk
{
struct Outcome
{
    int unexpected = 0; // answers other than OK and busy
    int reads = 0;      // lendings whose connection gave its folder interface
};

inline Outcome Walk(CDBConnectionPool& pool, const CString& a, const CString& b, int threads, int rounds)
{
    std::atomic<int> unexpected{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> walkers;
    for (int t = 0; t < threads; ++t)
        walkers.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) * 7919u + 1u);
            for (int round = 0; round < rounds; ++round)
            {
                CString folder = random() % 2 ? a : b;
                const unsigned what = random() % 20;
                CDBConnection* connection = nullptr;
                if (what == 0 || what == 1)
                {
                    // An opening, a lending on it, its close.
                    const bool exclusive = what == 0;
                    const int rc = exclusive
                                       ? pool.OpenExclusive(folder, &connection, CDBConnectionPool::ACCESS_EXCLUSIVE)
                                       : pool.OpenOptimized(folder, 1, &connection);
                    if (rc == CDBConnectionPool::POOL_BUSY)
                        continue;
                    if (rc != CDBConnectionPool::POOL_OK)
                    {
                        ++unexpected;
                        continue;
                    }
                    CDBConnection* held = nullptr;
                    if (pool.ObtainConnection(folder, &held, connection) == CDBConnectionPool::POOL_OK)
                    {
                        reads += held->GetFolderInterface() != nullptr;
                        pool.ReleaseConnection(held);
                    }
                    else
                        ++unexpected;
                    if ((exclusive ? pool.CloseExclusive(folder, connection)
                                   : pool.CloseOptimized(folder, connection)) != CDBConnectionPool::POOL_OK)
                        ++unexpected;
                    continue;
                }
                const int rc = pool.ObtainConnection(folder, &connection, nullptr);
                if (rc == CDBConnectionPool::POOL_BUSY)
                    continue;
                if (rc != CDBConnectionPool::POOL_OK)
                {
                    ++unexpected;
                    continue;
                }
                reads += connection->GetFolderInterface() != nullptr;
                if (what == 2)
                    connection->Disconnect(); // as after an engine error
                pool.ReleaseConnection(connection);
            }
        });
    for (auto& walker : walkers)
        walker.join();
    return {unexpected.load(), reads.load()};
}
} // namespace poolwalk
