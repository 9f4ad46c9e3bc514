// CDBConnectionPool: the process-wide lender of catalog connections. A
// catalog operation borrows a connection for one call (ObtainConnection,
// ReleaseConnection); a catalog handle may hold an exclusive connection
// (access mode 2, nothing else of that catalog runs beside it) or an
// optimised one (shared, with an open optimisation bracket) across calls.
//
// Catalog folders are wide texts; trailing blanks are cut from the caller's
// text in place and a "/" is appended, so "a/b", "a/b/" and "a/b  " name one
// catalog; letter case matters. The first use of a folder in this process
// deletes the engine log left there by an earlier run.
//
//     CDBConnection* connection = nullptr;
//     CString folder = u"/home/me/Catalog";
//     if (pool.ObtainConnection(folder, &connection, nullptr) == CDBConnectionPool::POOL_OK)
//     {
//         ... connection->GetFolderInterface() ...
//         pool.ReleaseConnection(connection);
//     }
//
// Threads and locks, always taken in this order: the catalog table's lock
// (only to find an entry); a catalog's access lock (shared by every pooled
// operation and an optimised lending, exclusive by an exclusive lending;
// a waiting exclusive opening keeps new shared holders out, so it is never
// starved); the pool lock (connection count, idle list, waiter queue),
// never held while an entry, use or access lock is requested; an entry's
// lock (its lending), released before the pool lock is taken; the use lock
// of an entry, held by the one operation running on its lent connection.
// Waiters wait on their own signal holding no pool or entry lock.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <memory>

class CDBConnection;

struct CDBConnectionPoolOptions
{
    int connectionLimit = 10; // open connections of all catalogs together
    int waiterLimit = 20;     // callers queued for a connection
    int idlePasses = 9000;    // timeout passes a lent connection may stay unused
    DWORD passMilliseconds = 1000;         // the timeout thread's pass
    DWORD exclusiveWaitMilliseconds = 500; // a caller's step while an exclusive lending lasts
    int shutdownPauses = 3;                // Shutdown's chances for running operations...
    DWORD shutdownPauseMilliseconds = 500; // ...to return their connections
};

class CDBConnectionPool
{
public:
    // Results (the catalog's own codes of Connect pass through unchanged).
    enum : int
    {
        POOL_OK = 513,         // handed out, or done
        POOL_NOT_LENT = 613,   // not the catalog's lent connection; no lending for a held connection
        POOL_NO_ENTRY = 614,   // empty folder text; a connection or waiter could not be made
        POOL_FULL = 616,       // internal: the caller evicts an idle connection or waits
        POOL_STALE = 617,      // a held connection that is no longer lent; a close without one
        POOL_BUSY = 618,       // the waiter queue is full; a lending conflicts
        POOL_STOPPING = 619,   // Shutdown has begun
        POOL_NEEDS_MODE = 620, // an exclusive opening with access mode 0
    };
    // Lending bits of a catalog.
    enum : int
    {
        LENT_OPTIMIZED = 1,
        LENT_EXCLUSIVE = 2,
    };
    enum : int
    {
        ACCESS_EXCLUSIVE = 2, // the access mode every exclusive opening passes
    };

    explicit CDBConnectionPool(const CDBConnectionPoolOptions& options = {});
    CDBConnectionPool(const CDBConnectionPool&) = delete;
    CDBConnectionPool& operator=(const CDBConnectionPool&) = delete;
    // Shuts down when nobody did; waits for the timeout thread to end.
    ~CDBConnectionPool();

    // The pool of the process.
    static CDBConnectionPool& Instance();

    // Lends a connection for one operation: the handle's held connection
    // when `held` is set (one operation at a time runs on it), else a pooled
    // one (waiting while the catalog is lent exclusively). 513, or 1019 with
    // a connection that found no catalog (release it all the same), or a
    // refusal (nothing lent).
    int ObtainConnection(CString& folder, CDBConnection** out, CDBConnection* held);
    // Gives back a connection of ObtainConnection (a disconnected one is
    // destroyed; a held one stays lent).
    void ReleaseConnection(CDBConnection* connection);
    // Lends the catalog's exclusive connection in `accessMode` (2); waits for
    // every pooled operation and an optimised lending of it to end.
    int OpenExclusive(CString& folder, CDBConnection** out, int accessMode);
    // Lends a shared connection with an optimisation bracket of `flags`.
    int OpenOptimized(CString& folder, int flags, CDBConnection** out);
    int CloseExclusive(CString& folder, CDBConnection* connection);
    int CloseOptimized(CString& folder, CDBConnection* connection);
    // Destroys the catalog's idle connections (not those in use or lent).
    int RemoveCatalogConnections(CString& folder);
    // Starts the timeout thread; a non-zero limit replaces the connection
    // limit. 513; 619 once the pool was shut down (it stays stopped).
    int StartTimeoutThread(int enable, int ignored, int connectionLimit);
    // Stops the pool for good: every later call that names a folder answers
    // 619, waiting callers are woken with 619, and after a short grace every
    // idle and lent connection is destroyed.
    void Shutdown();

    // One pass of the timeout thread (the thread calls it once per pass),
    // ending with the pass hook.
    void RunTimeoutPass();
    // Runs at the end of every pass (null: nothing); replacing it waits for
    // a running call to end.
    void SetPassHook(std::function<void()> hook);

    // What the pool holds now.
    int GetConnectionCount() const;
    int GetIdleCount() const;
    int GetWaiterCount() const;
    int GetLending(CString& folder) const;
    // Waits until at least `count` callers are queued for a connection or
    // waiting for an exclusive lending to end; false when `milliseconds`
    // passed first.
    bool WaitForWaiters(int count, DWORD milliseconds) const;
    bool WaitForExclusiveWaiters(int count, DWORD milliseconds) const;
    // Waits until an exclusive opening of the folder is queued behind the
    // catalog's current holders; false when `milliseconds` passed first.
    bool WaitForExclusiveOpening(CString& folder, DWORD milliseconds) const;

    struct State;

private:
    std::unique_ptr<State> state;
};
