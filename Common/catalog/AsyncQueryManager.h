// CAsyncQueryManager: runs long catalog work (the streaming searches and the
// maintenance jobs) on a database thread of its own per query, so that the
// thread that asked for it can hand results on while the work goes on.
//
// A query gets a result queue (CQueryResultQueue, at most two reports
// waiting) and an id. Ids are never reused: a fetch or cancel naming a query
// that finished and was forgotten finds nothing and answers 0 at once, and
// never reaches another query's results. The query routine writes its
// reports into the queue; the consumer takes them with FetchResult until a
// report with a non-zero status (the last) arrives, or stops early with
// CancelQuery (the routine's next write is refused and it ends, a catalog
// method with 1059). After the routine the completion routine gives the
// connection back (and ends an exclusive lending the operation opened).
//
// The timeout thread makes a pass about once a second: a query whose
// consumer fetched once and then stayed away for 60 passes is cancelled, and
// a finished query whose database thread has ended is joined and forgotten
// (a fetch still holding it keeps its record alive until it returns).
//
//     CAsyncQueryID query = 0;
//     if (queries.StartQuery(&query, connection, held, kind, &Routine, data, 0) == CAsyncQueryManager::QUERY_OK)
//         while (queries.FetchResult(query, &status, &percent, &payload) && status == 0) ...
//
// Threads and locks: the registry lock guards the table of queries (a leaf:
// nothing is called while it is held); each query's lock guards its fetch
// countdown; the queue guards itself. The completion routine runs on the
// database thread and takes the pool's locks.
#pragma once

#include "Platform/win32/Types.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CDBConnection;
class CQueryResultQueue;

using CAsyncQueryID = std::uint64_t; // 0 names no query

class CAsyncQueryManager
{
public:
    enum : int
    {
        QUERY_OK = 513,
        QUERY_REFUSED = 613,   // no connected connection, no routine, stopped, or no thread
        QUERY_NO_MEMORY = 614, // the queue or the record could not be made
    };
    // The service's states.
    enum : int
    {
        STATE_RUNNING = 0,
        STATE_STOPPING = 1, // no new fetches
        STATE_STOPPED = 2,
    };

    struct Options
    {
        DWORD passMilliseconds = 1000; // between two timeout passes
        int idlePasses = 60;           // passes without a fetch before a fetched query is cancelled
    };

    // (connection, result queue, routine data): writes its reports into the
    // queue and owns the data (frees it before it returns).
    using QueryRoutine = void (*)(CDBConnection* connection, CQueryResultQueue* queue, void* data);
    // (connection, the value given to StartQuery, opened flag): runs on the
    // database thread after each query routine.
    using CompletionRoutine = std::function<void(CDBConnection* connection, CDBConnection* value, int opened)>;

    CAsyncQueryManager() : CAsyncQueryManager(Options{}) {}
    explicit CAsyncQueryManager(Options options);
    CAsyncQueryManager(const CAsyncQueryManager&) = delete;
    CAsyncQueryManager& operator=(const CAsyncQueryManager&) = delete;
    // Shuts down when still running.
    ~CAsyncQueryManager();

    // Stores the routine and starts the timeout thread; 1, or 0 when it is
    // running already or the thread cannot be made.
    int Start(CompletionRoutine completion);
    // 513 with the query's id; 613 or 614, nothing of the query left and the
    // data still the caller's. The routine runs with the connection; the
    // result kind tells the queue how to free reports nobody takes.
    int StartQuery(CAsyncQueryID* query, CDBConnection* connection, CDBConnection* value, int resultKind,
                   QueryRoutine routine, void* data, int opened);
    // The next report (waiting for it): 1, its payload then the caller's.
    // 0 at once, with status 0, percent 0 and no payload, for an unknown or
    // finished query; 0 with the outputs untouched once the service stops.
    int FetchResult(CAsyncQueryID query, int* status, int* percent, void** payload);
    // Finishes the query's queue (its reports not taken are freed); 1, or 0
    // for an unknown query.
    int CancelQuery(CAsyncQueryID query);
    // Waits until the query's routine and completion routine have returned
    // (at once for an unknown query).
    void WaitForEnd(CAsyncQueryID query);
    // Cancels every query, waits for their threads, stops the timeout thread.
    void Shutdown();

    // One timeout pass at once (the thread runs them by itself).
    void RunTimeoutPass();
    int GetState() const;
    // Queries still known (started and not yet forgotten).
    int GetQueryCount() const;
    // Waits (up to milliseconds) until no query is known; true when none is.
    bool WaitUntilIdle(DWORD milliseconds);

private:
    struct Query;
    std::shared_ptr<Query> Find(CAsyncQueryID query) const;
    void RunQuery(std::shared_ptr<Query> query, CDBConnection* connection, CDBConnection* value, int opened,
                  QueryRoutine routine, void* data);
    void TimeoutLoop();
    // Joins and forgets the finished queries whose threads have ended.
    void ForgetEnded();

    Options options;
    mutable std::mutex lock; // the registry, the state, the stop signal
    std::condition_variable changed;
    std::map<CAsyncQueryID, std::shared_ptr<Query>> queries;
    CAsyncQueryID nextID = 1;
    int state = STATE_RUNNING;
    bool started = false;
    bool stopSignal = false;
    CompletionRoutine completion;
    std::thread timeoutThread;
};
