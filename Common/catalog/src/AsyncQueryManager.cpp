#include "Common/catalog/AsyncQueryManager.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Platform/win32/Threads.h"
#include "CatalogValues.h"

#include <chrono>
#include <new>
#include <vector>

namespace
{
constexpr int kFetching = -1; // the countdown while a fetch runs, and before the first
constexpr int kNoResult = 613; // the last report of a routine that ended without one

void NameThisThread(const WCHAR* name) { ::SetThreadDescription(::GetCurrentThread(), name); }
} // namespace

struct CAsyncQueryManager::Query
{
    std::unique_ptr<CQueryResultQueue> queue;
    std::thread thread;
    bool threadEnded = false; // under the manager's lock
    std::mutex lock;          // the countdown
    int countdown = kFetching;
};

CAsyncQueryManager::CAsyncQueryManager(Options options) : options(options) {}

CAsyncQueryManager::~CAsyncQueryManager() { Shutdown(); }

int CAsyncQueryManager::Start(CompletionRoutine routine)
{
    std::lock_guard hold(lock);
    if (started || state != STATE_RUNNING)
        return 0;
    completion = std::move(routine);
    stopSignal = false;
    try
    {
        timeoutThread = std::thread([this] { TimeoutLoop(); });
    }
    catch (const std::system_error&)
    {
        return 0;
    }
    started = true;
    return 1;
}

int CAsyncQueryManager::StartQuery(CAsyncQueryID* out, CDBConnection* connection, CDBConnection* value,
                                   int resultKind, QueryRoutine routine, void* data, int opened)
{
    if (out)
        *out = 0;
    if (!out || !connection || !connection->IsConnected() || !routine)
        return QUERY_REFUSED;
    std::shared_ptr<Query> query(new (std::nothrow) Query);
    if (!query)
        return QUERY_NO_MEMORY;
    query->queue.reset(new (std::nothrow) CQueryResultQueue(resultKind));
    if (!query->queue)
        return QUERY_NO_MEMORY;
    std::lock_guard hold(lock);
    if (state != STATE_RUNNING)
        return QUERY_REFUSED;
    const CAsyncQueryID id = nextID++;
    try
    {
        queries.emplace(id, query);
    }
    catch (const std::bad_alloc&)
    {
        return QUERY_NO_MEMORY;
    }
    try
    {
        // Started under the lock: the thread's first look at the registry
        // waits until the query is in it and its thread object is set.
        query->thread = std::thread(
            [this, query, connection, value, opened, routine, data] { RunQuery(query, connection, value, opened, routine, data); });
    }
    catch (const std::system_error&)
    {
        queries.erase(id);
        return QUERY_REFUSED;
    }
    *out = id;
    return QUERY_OK;
}

void CAsyncQueryManager::RunQuery(std::shared_ptr<Query> query, CDBConnection* connection, CDBConnection* value,
                                  int opened, QueryRoutine routine, void* data)
{
    NameThisThread(u"CAsyncQueryManager DBThreadFunc");
    CompletionRoutine done;
    {
        std::lock_guard hold(lock);
        done = completion;
    }
    CQueryResultQueue* queue = query->queue.get();
    routine(connection, queue, data);
    // A routine that ended without its last report still ends its consumer.
    if (!queue->HasFinalReport())
        queue->Push(nullptr, kNoResult, kFullPercent);
    if (done)
        done(connection, value, opened);
    {
        std::lock_guard hold(lock);
        query->threadEnded = true;
    }
    changed.notify_all();
}

std::shared_ptr<CAsyncQueryManager::Query> CAsyncQueryManager::Find(CAsyncQueryID id) const
{
    std::lock_guard hold(lock);
    const auto at = queries.find(id);
    return at == queries.end() ? nullptr : at->second;
}

int CAsyncQueryManager::FetchResult(CAsyncQueryID id, int* status, int* percent, void** payload)
{
    {
        std::lock_guard hold(lock);
        if (state != STATE_RUNNING)
            return 0;
    }
    if (status)
        *status = 0;
    if (percent)
        *percent = 0;
    if (payload)
        *payload = nullptr;
    const std::shared_ptr<Query> query = Find(id);
    if (!query || !query->queue)
        return 0;
    {
        std::lock_guard hold(query->lock);
        query->countdown = kFetching;
    }
    // A finished queue answers at once: a late fetch never waits for
    // reports no routine will write.
    auto* result = static_cast<CQueryResult*>(query->queue->PopRecord());
    if (!result)
        return 0;
    const int reportStatus = result->GetStatus();
    if (status)
        *status = reportStatus;
    if (percent)
        *percent = result->GetPercent();
    if (payload)
        *payload = result->GetPayload();
    else
        query->queue->FreePayload(result);
    delete result;
    if (reportStatus != 0)
    {
        query->queue->Close();
        changed.notify_all();
    }
    {
        std::lock_guard hold(query->lock);
        query->countdown = options.idlePasses;
    }
    return 1;
}

int CAsyncQueryManager::CancelQuery(CAsyncQueryID id)
{
    const std::shared_ptr<Query> query = Find(id);
    if (!query || !query->queue)
        return 0;
    query->queue->Close();
    changed.notify_all();
    return 1;
}

void CAsyncQueryManager::WaitForEnd(CAsyncQueryID id)
{
    const std::shared_ptr<Query> query = Find(id);
    if (!query)
        return;
    std::unique_lock hold(lock);
    changed.wait(hold, [&] { return query->threadEnded; });
}

void CAsyncQueryManager::RunTimeoutPass()
{
    std::vector<std::shared_ptr<Query>> running;
    {
        std::lock_guard hold(lock);
        for (const auto& entry : queries)
            running.push_back(entry.second);
    }
    for (const auto& query : running)
    {
        if (!query->queue->IsOpen())
            continue;
        bool expired = false;
        {
            std::lock_guard hold(query->lock);
            if (query->countdown != kFetching && --query->countdown <= 0)
                expired = true;
        }
        if (expired)
            query->queue->Close(); // nobody fetched for the whole idle time
    }
    ForgetEnded();
}

void CAsyncQueryManager::ForgetEnded()
{
    std::vector<std::shared_ptr<Query>> ended;
    {
        std::lock_guard hold(lock);
        for (auto at = queries.begin(); at != queries.end();)
        {
            if (!at->second->queue->IsOpen() && at->second->threadEnded)
            {
                ended.push_back(at->second);
                at = queries.erase(at);
            }
            else
                ++at;
        }
    }
    for (const auto& query : ended)
        if (query->thread.joinable())
            query->thread.join(); // its routine has returned: at once
    if (!ended.empty())
        changed.notify_all();
}

void CAsyncQueryManager::TimeoutLoop()
{
    NameThisThread(u"CAsyncQueryManager TimeoutThreadFunc");
    std::unique_lock hold(lock);
    while (!stopSignal)
    {
        changed.wait_for(hold, std::chrono::milliseconds(options.passMilliseconds), [this] { return stopSignal; });
        if (stopSignal)
            break;
        hold.unlock();
        RunTimeoutPass();
        hold.lock();
    }
}

void CAsyncQueryManager::Shutdown()
{
    std::vector<std::shared_ptr<Query>> all;
    {
        std::lock_guard hold(lock);
        if (state == STATE_STOPPED)
            return;
        state = STATE_STOPPING;
        for (const auto& entry : queries)
            all.push_back(entry.second);
    }
    // Every routine stops at its next write; each thread gives its connection
    // back and ends.
    for (const auto& query : all)
        query->queue->Close();
    for (const auto& query : all)
        if (query->thread.joinable())
            query->thread.join();
    std::thread stopping;
    {
        std::lock_guard hold(lock);
        queries.clear();
        state = STATE_STOPPED;
        stopSignal = true;
        stopping = std::move(timeoutThread);
        started = false;
    }
    changed.notify_all();
    if (stopping.joinable())
        stopping.join();
}

int CAsyncQueryManager::GetState() const
{
    std::lock_guard hold(lock);
    return state;
}

int CAsyncQueryManager::GetQueryCount() const
{
    std::lock_guard hold(lock);
    return static_cast<int>(queries.size());
}

bool CAsyncQueryManager::WaitUntilIdle(DWORD milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock hold(lock);
    while (true)
    {
        // Forgets what has ended without waiting for the next pass.
        hold.unlock();
        ForgetEnded();
        hold.lock();
        if (queries.empty())
            return true;
        bool endedMeanwhile = false;
        for (const auto& entry : queries)
            endedMeanwhile = endedMeanwhile || (entry.second->threadEnded && !entry.second->queue->IsOpen());
        if (endedMeanwhile)
            continue;
        if (changed.wait_until(hold, deadline) == std::cv_status::timeout)
            return queries.empty();
    }
}
