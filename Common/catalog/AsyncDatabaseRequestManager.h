// CAsyncDatabaseRequestManager: the request service behind the asynchronous
// methods of CDatabaseRequestManager. A front desk hands each posted request
// to one of two pooled workers; the worker names its thread after the
// request, copies the request's arguments (so the poster's may go at once),
// releases the poster with 513, runs the operation on the handle's
// operation set, and then deletes the handle, which the request owns. At
// most two operations run at a time; a third poster waits for a worker.
//
// A request is the service's payload: the message number (102-115), the
// handle, the callback, its user value and the arguments object.
//
// Threads: every thread that posts must be known to the thread registry
// (ThreadLib::Init has run); Post registers an unknown poster for the post.
// Stop refuses new posts, waits until no request runs (the query service
// is shut down first, so running operations end at their next fetch) and
// then stops the service's threads. A stop after a pause (Quiesce) first
// lets the suspended workers run again, so that each ends.
#pragma once

#include "Common/catalog/Protocols.h"
#include "Common/foundation/Service.h"

#include <condition_variable>
#include <mutex>

class CAsyncDatabaseRequestManager : public Service
{
public:
    enum : int
    {
        WORKER_COUNT = 2,
        SERVICE_MODE = 3,      // a static pool of workers made at start
        WORKER_TABLE_SIZE = 7, // the size Start gives the service's worker table
        MESSAGE_FIRST = 102,
        MESSAGE_LAST = 115,
    };

    CAsyncDatabaseRequestManager();
    ~CAsyncDatabaseRequestManager() override;

    // Starts the front desk and the workers; 1, or 0.
    int StartRequests();
    // Later posts are refused (0).
    void RefusePosts();
    // Refuses later posts, waits for the running requests, stops the threads.
    void StopRequests();

    // 513 once a worker took the request (the handle is then the request's),
    // 0 when refused (not started, stopping, or a message outside 102-115):
    // nothing runs and the handle stays the caller's.
    int Post(int message, CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
             const CDBAsyncArguments* arguments);

    int HandleRequest(DWORD senderId, int wordCount, const ServiceWord* payload) override;
    void OnWorkerStart() override;
    void OnWorkerEnd() override;

    // Requests running now, and the most that ever ran at once.
    int GetRunningCount();
    int GetMostRunning();
    // The thread name a worker takes while it handles the message.
    static const WCHAR* RequestName(int message);

private:
    std::mutex lock;
    std::condition_variable idle;
    bool started = false;
    bool accepting = false;
    int posting = 0; // posts under way
    int running = 0; // handlers under way
    int mostRunning = 0;
    int workersStarted = 0;
    int workersEnded = 0;
};
