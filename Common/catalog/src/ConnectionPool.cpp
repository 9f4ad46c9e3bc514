/*
 * Shares a limited number of database connections among callers by catalog folder and reuses
 * returned ones. A request finds its folder's entry, takes a shared or exclusive hold on the
 * access lock and enters Acquire, which reuses an idle connection, opens one, closes the oldest
 * idle one for room, or queues. Optimized and exclusive lendings stay with their entry between
 * operations until a close call, the timeout pass or Shutdown ends them. useLock comes before
 * entryLock, ownersLock nests inside poolLock, and entryLock and poolLock are not held together.
 * Once Shutdown sets stopping, new requests are refused.
 */
#include "Common/catalog/ConnectionPool.h"

#include "Common/catalog/CatalogStatus.h"
#include "Common/catalog/Connection.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace
{
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

constexpr int kCountdownInUse = -1; // an operation runs on the lent connection, or nothing is lent

// A readers-writer lock whose holds may be ended by another thread (the
// timeout thread ends lendings). A waiting writer keeps new readers out, so
// an exclusive opening is not starved by a stream of pooled operations.
class AccessLock
{
public:
    void LockShared()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !writer && writersWaiting == 0; });
        ++readers;
    }
    void UnlockShared()
    {
        std::lock_guard<std::mutex> guard(lock);
        // The first test keeps the count from going below zero on an extra call. Only the last
        // reader to leave can let a writer in, so only that one notifies.
        if (readers > 0 && --readers == 0)
            changed.notify_all();
    }
    void Lock()
    {
        std::unique_lock<std::mutex> guard(lock);
        ++writersWaiting;
        // Wakes WaitForWriterQueued, which watches for a queued writer. A writer that gets in at
        // once raises and lowers the count within one hold of the mutex, so it is not seen there.
        changed.notify_all();
        changed.wait(guard, [this] { return !writer && readers == 0; });
        // Nobody needs waking here: readers kept out by the waiting count are now kept out by the
        // writer flag.
        --writersWaiting;
        writer = true;
    }
    void Unlock()
    {
        std::lock_guard<std::mutex> guard(lock);
        writer = false;
        // Readers and writers wait on the same condition, so all are woken and each tests its own
        // predicate.
        changed.notify_all();
    }
    bool WaitForWriterQueued(DWORD milliseconds)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, Millis(milliseconds), [this] { return writersWaiting > 0; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int readers = 0;
    int writersWaiting = 0;
    bool writer = false;
};

// A binary semaphore: taken by one thread, released by whichever ends the use.
class UseLock
{
public:
    void Lock()
    {
        std::unique_lock<std::mutex> guard(lock);
        freed.wait(guard, [this] { return !taken; });
        taken = true;
    }
    void Unlock()
    {
        std::lock_guard<std::mutex> guard(lock);
        taken = false;
        // One is enough, since every waiter wants the same single permit.
        freed.notify_one();
    }

private:
    std::mutex lock;
    std::condition_variable freed;
    bool taken = false;
};

// A one-shot wake-up.
class Signal
{
public:
    void Give()
    {
        std::lock_guard<std::mutex> guard(lock);
        given = true;
        // Notified under the lock because a Signal sits in a Waiter on the waiting thread's stack
        // and may be gone once Wait has returned.
        woken.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        woken.wait(guard, [this] { return given; });
    }

private:
    std::mutex lock;
    std::condition_variable woken;
    bool given = false;
};

// Tells Acquire and Undo what the request has already marked: Shared has a shared access hold,
// Optimized that and its lending flag, Exclusive the exclusive hold and its flag.
enum class Kind
{
    Shared,
    Optimized,
    Exclusive,
};
} // namespace

// One catalog folder; lives from its first use to the pool's destruction.
struct CatalogEntry
{
    std::u16string folder; // ends in "/"
    std::mutex entryLock;  // lending, countdown, lent connection
    // LENT_ flags, set when a lending is requested, so they can be nonzero while lent is still
    // null. Both can be set at once when an exclusive opening waits for an optimized lending to
    // end.
    int lending = 0;
    // Timeout passes left before an unused lending is ended. Each operation on the lent connection
    // suspends it and restarts it in full.
    int countdown = kCountdownInUse;
    CDBConnection* lent = nullptr;
    UseLock useLock;
    AccessLock access;
};
using EntryPtr = std::shared_ptr<CatalogEntry>;

// Lives on the stack of the thread waiting in Acquire. Whoever wakes it first takes it off the
// queue and sets handed, because the waiter reads handed without the pool lock.
struct Waiter
{
    EntryPtr entry;
    Signal wake;
    // Null means a slot may be free or the pool is stopping. Otherwise the waiter now owns this
    // connection and must use or destroy it.
    CDBConnection* handed = nullptr;
};

struct CDBConnectionPool::State
{
    explicit State(const CDBConnectionPoolOptions& o) : options(o), connectionLimit(o.connectionLimit) {}

    CDBConnectionPoolOptions options;

    std::mutex tableLock; // the catalog table
    std::map<std::u16string, EntryPtr> catalogs;

    std::mutex poolLock; // count, idle list, waiters
    int connectionLimit;
    // Counts idle, lent and handed-out connections alike, so subtracting the idle list's size
    // gives those still out.
    int connectionCount = 0;
    struct Idle
    {
        EntryPtr entry;
        std::unique_ptr<CDBConnection> connection;
    };
    std::list<Idle> idle; // oldest first
    std::deque<Waiter*> waiters;
    // Every connection the pool made and its catalog; a leaf lock of its
    // own, so that a holder gives its lent connection back without waiting
    // for the pool lock (which may be held while a connection closes and
    // waits for the holder's engine locks).
    std::mutex ownersLock;
    std::unordered_map<CDBConnection*, EntryPtr> owners;
    std::condition_variable waitersChanged;
    // Told when a connection goes while the pool stops (Shutdown waits for
    // the connections still out).
    std::condition_variable connectionGone;

    std::atomic<int> stopping{0};

    // Callers waiting for an exclusive lending to end.
    std::mutex exclusiveWaitLock;
    std::condition_variable exclusiveWait;
    int exclusiveWaitCount = 0;
    // Goes up at each ending, so a waiter that remembered the old value can tell a real ending
    // from a wake-up meant for someone watching exclusiveWaitCount.
    int exclusiveWaitGeneration = 0;

    std::mutex threadLock; // the timeout thread's stop and end
    std::condition_variable threadSignal;
    bool stopAsked = false;
    bool threadEnded = false;
    std::thread timeoutThread;
    int timeoutEnabled = 0;

    std::mutex hookLock; // held while the pass hook runs
    std::function<void()> passHook;
};

namespace
{
using State = CDBConnectionPool::State;

// The entry of a folder text (trimmed in place), made on first use.
EntryPtr FindEntry(State& s, CString& folder)
{
    // With trailing spaces cut and a slash added, "data/cat  ", "data/cat" and "data/cat/" all
    // give the key "data/cat/" and share one entry. Letter case is kept, and a blank folder gives
    // null.
    folder.TrimRight(u" ");
    if (folder.IsEmpty())
        return nullptr;
    std::u16string key = folder.str();
    if (key.back() != u'/')
        key += u'/';
    bool inserted = false;
    EntryPtr entry;
    {
        std::lock_guard<std::mutex> guard(s.tableLock);
        auto [it, isNew] = s.catalogs.try_emplace(key, nullptr);
        if (isNew)
        {
            it->second = std::make_shared<CatalogEntry>();
            it->second->folder = key;
        }
        inserted = isNew;
        entry = it->second;
    }
    // Done after the table lock is released, so file access for one folder does not hold up
    // lookups of others. A missing log is no error, as the result of unlink is ignored.
    if (inserted)
    {
        // The engine's log of an earlier run does not outlive the first use
        // of the folder in this process (either spelling of its name).
        const std::string base = win32::Utf16ToUtf8(key);
        ::unlink((base + "C4.log").c_str());
        ::unlink((base + "C4.LOG").c_str());
    }
    return entry;
}

// Looks up the address only and does not touch the connection, so a pointer the pool does not know
// simply gives null.
EntryPtr EntryOf(State& s, CDBConnection* connection)
{
    std::lock_guard<std::mutex> guard(s.ownersLock);
    auto it = s.owners.find(connection);
    return it == s.owners.end() ? nullptr : it->second;
}

// Under the pool lock.
void Destroy(State& s, CDBConnection* connection)
{
    {
        std::lock_guard<std::mutex> guard(s.ownersLock);
        // Erased before the delete, so a lookup cannot return an entry for a connection that is
        // already freed.
        s.owners.erase(connection);
    }
    delete connection;
    --s.connectionCount;
    if (s.stopping)
        s.connectionGone.notify_all();
}

// Under the pool lock: the freed slot goes to the first waiter.
void WakeOne(State& s)
{
    if (s.waiters.empty())
        return;
    Waiter* waiter = s.waiters.front();
    s.waiters.pop_front();
    waiter->handed = nullptr;
    waiter->wake.Give();
}

void DestroyAndWake(State& s, CDBConnection* connection)
{
    Destroy(s, connection);
    WakeOne(s);
}

// Under the pool lock.
void ReturnToPool(State& s, CDBConnection* connection)
{
    EntryPtr entry = EntryOf(s, connection);
    if (!s.waiters.empty())
    {
        Waiter* waiter = s.waiters.front();
        s.waiters.pop_front();
        // The first waiter is served even when the connection does not suit it: the connection is
        // destroyed, and the waiter opens its own in the freed slot. This keeps the queue in order
        // across catalogs.
        if (!entry || waiter->entry != entry || !connection->IsConnected())
        {
            Destroy(s, connection);
            waiter->handed = nullptr;
        }
        else
            waiter->handed = connection;
        waiter->wake.Give();
        return;
    }
    if (entry && connection->IsConnected() && !s.stopping)
        s.idle.push_back({entry, std::unique_ptr<CDBConnection>(connection)});
    else
        Destroy(s, connection);
}

// Under the pool lock: a new connection, counted when its Connect said 1013
// or 1019.
int Create(State& s, const EntryPtr& entry, int accessMode, CDBConnection** out)
{
    if (s.connectionCount >= s.connectionLimit)
        return CDBConnectionPool::POOL_FULL;
    auto connection = std::make_unique<CDBConnection>();
    const int rc = connection->Connect(entry->folder.c_str(), accessMode);
    // On any other result the unique_ptr deletes the connection, and neither the count nor the
    // owners table has changed. DB_NO_CATALOG still yields a counted connection, so callers must
    // look at the pointer as well as the code.
    if (rc != DB_OK && rc != DB_NO_CATALOG)
        return rc;
    ++s.connectionCount;
    *out = connection.release();
    std::lock_guard<std::mutex> guard(s.ownersLock);
    s.owners[*out] = entry;
    return rc == DB_OK ? int(CDBConnectionPool::POOL_OK) : rc;
}

// Takes back what a request marked before it obtained a connection.
void Undo(const EntryPtr& entry, Kind kind)
{
    // Takes the entry lock itself, so callers must have let go of both the entry lock and the pool
    // lock.
    switch (kind)
    {
    case Kind::Shared:
        entry->access.UnlockShared();
        break;
    case Kind::Optimized:
    {
        std::lock_guard<std::mutex> guard(entry->entryLock);
        entry->lending &= ~CDBConnectionPool::LENT_OPTIMIZED;
    }
        entry->access.UnlockShared();
        break;
    case Kind::Exclusive:
    {
        std::lock_guard<std::mutex> guard(entry->entryLock);
        entry->lending &= ~CDBConnectionPool::LENT_EXCLUSIVE;
    }
        entry->access.Unlock();
        break;
    }
}

void NotifyExclusiveWaiters(State& s)
{
    std::lock_guard<std::mutex> guard(s.exclusiveWaitLock);
    ++s.exclusiveWaitGeneration;
    s.exclusiveWait.notify_all();
}

// Obtains a connection for a request whose access-lock hold is taken.
int Acquire(State& s, const EntryPtr& entry, Kind kind, int modeOrFlags, CDBConnection** out)
{
    const int accessMode = kind == Kind::Exclusive ? modeOrFlags : CDBConnectionCore::ACCESS_SHARED;
    std::unique_lock<std::mutex> pool(s.poolLock);
    // Tested under the pool lock, which Shutdown takes after setting stopping to empty the queue.
    // A request that passes here and queues within the same hold is therefore still woken.
    if (s.stopping)
    {
        pool.unlock();
        Undo(entry, kind);
        return CDBConnectionPool::POOL_STOPPING;
    }
    // Comes before any look at idle connections: with a waiterLimit of 4 and four callers queued,
    // a fifth is refused even if a slot has just come free.
    if (int(s.waiters.size()) >= s.options.waiterLimit)
    {
        pool.unlock();
        Undo(entry, kind);
        return CDBConnectionPool::POOL_BUSY;
    }
    CDBConnection* connection = nullptr;
    int rc = CDBConnectionPool::POOL_OK;
    bool waitedBefore = false;
    // A newcomer lines up behind those already waiting and does not take an idle connection or a
    // slot ahead of them.
    bool mustWait = !s.waiters.empty();
    if (!mustWait)
    {
        if (kind != Kind::Exclusive)
        {
            for (auto it = s.idle.begin(); it != s.idle.end(); ++it)
                if (it->entry == entry)
                {
                    connection = it->connection.release();
                    s.idle.erase(it);
                    break;
                }
        }
        else
        {
            for (auto it = s.idle.begin(); it != s.idle.end();)
                if (it->entry == entry)
                {
                    // Pooled connections of this catalog were opened for shared access, so they
                    // are closed before the exclusive one opens. The queue is empty on this path,
                    // so nobody needs waking for the slots.
                    Destroy(s, it->connection.release());
                    it = s.idle.erase(it);
                }
                else
                    ++it;
        }
    }
    while (!connection)
    {
        if (!mustWait)
        {
            rc = Create(s, entry, accessMode, &connection);
            if (connection)
                break;
            if (rc != CDBConnectionPool::POOL_FULL)
            {
                pool.unlock();
                Undo(entry, kind);
                return rc;
            }
            if (!s.idle.empty())
            {
                // Frees a slot and tries again. With a limit of 3 and three idle connections, the
                // count drops to 2 and the next Create brings it back to 3.
                Destroy(s, s.idle.front().connection.release());
                s.idle.pop_front();
                continue;
            }
        }
        // Wait for a returned connection or a freed slot.
        Waiter waiter;
        waiter.entry = entry;
        // A caller that was woken but lost the freed slot goes back to the front and keeps its
        // turn.
        if (waitedBefore)
            s.waiters.push_front(&waiter);
        else
            s.waiters.push_back(&waiter);
        s.waitersChanged.notify_all();
        pool.unlock();
        waiter.wake.Wait();
        waitedBefore = true;
        // After its turn has come the caller must try Create itself, even if others are queued
        // behind it.
        mustWait = false;
        CDBConnection* handed = waiter.handed;
        if (s.stopping)
        {
            if (handed)
            {
                std::lock_guard<std::mutex> relock(s.poolLock);
                Destroy(s, handed);
            }
            Undo(entry, kind);
            return CDBConnectionPool::POOL_STOPPING;
        }
        // An exclusive request does not use a handed connection, which lacks its access mode. It
        // is destroyed below, and the slot serves for a new one.
        if (handed && kind != Kind::Exclusive && handed->IsConnected())
        {
            connection = handed;
            // rc may still hold POOL_FULL from the failed Create before the wait.
            rc = CDBConnectionPool::POOL_OK;
            break;
        }
        pool.lock();
        if (handed)
            Destroy(s, handed);
    }
    if (pool.owns_lock())
        pool.unlock();

    // A shared caller gets the connection even with DB_NO_CATALOG. It then keeps its access hold
    // and must go through ReleaseConnection as usual.
    if (kind == Kind::Shared)
    {
        *out = connection;
        return rc;
    }
    // A lending with no catalog behind it, or an optimisation bracket that
    // did not open, is undone at once so the catalog is not blocked until
    // the timeout.
    if (rc == DB_NO_CATALOG)
    {
        {
            std::lock_guard<std::mutex> relock(s.poolLock);
            DestroyAndWake(s, connection);
        }
        Undo(entry, kind);
        return rc;
    }
    std::unique_lock<std::mutex> guard(entry->entryLock);
    if (kind == Kind::Optimized)
    {
        const int started = connection->StartOptimization(modeOrFlags);
        if (started != DB_OK)
        {
            guard.unlock();
            {
                std::lock_guard<std::mutex> relock(s.poolLock);
                ReturnToPool(s, connection);
            }
            Undo(entry, kind);
            return started;
        }
    }
    // From here the timeout pass can see the lending. The countdown starts at once, so a lending
    // that is opened but not used also runs out.
    entry->lent = connection;
    entry->countdown = s.options.idlePasses;
    *out = connection;
    return CDBConnectionPool::POOL_OK;
}

// Ends the lent connection of an entry (its entry lock held by `guard`).
void EndLending(State& s, const EntryPtr& entry, std::unique_lock<std::mutex>& guard, bool exclusive)
{
    CDBConnection* connection = entry->lent;
    if (exclusive)
    {
        connection->Disconnect();
        entry->lending &= ~CDBConnectionPool::LENT_EXCLUSIVE;
    }
    else
    {
        connection->EndOptimization();
        entry->lending &= ~CDBConnectionPool::LENT_OPTIMIZED;
    }
    entry->lent = nullptr;
    entry->countdown = kCountdownInUse;
    guard.unlock();
    {
        std::lock_guard<std::mutex> pool(s.poolLock);
        if (exclusive)
            DestroyAndWake(s, connection);
        else
            ReturnToPool(s, connection);
    }
    if (exclusive)
    {
        entry->access.Unlock();
        NotifyExclusiveWaiters(s);
    }
    else
        entry->access.UnlockShared();
}

int Close(State& s, CString& folder, CDBConnection* connection, bool exclusive)
{
    if (!connection)
        return CDBConnectionPool::POOL_STALE;
    if (s.stopping)
        return CDBConnectionPool::POOL_STOPPING;
    EntryPtr entry = FindEntry(s, folder);
    if (!entry)
        return CDBConnectionPool::POOL_NO_ENTRY;
    {
        // Turns away a wrong connection at once, without waiting for an operation on the one that
        // is really lent.
        std::lock_guard<std::mutex> guard(entry->entryLock);
        if (entry->lent != connection)
            return CDBConnectionPool::POOL_NOT_LENT;
    }
    // Waits until a running operation is released. The entry lock is not held meanwhile, because
    // ReleaseConnection needs it; hence the second test of lent, as the lending may have ended
    // during the wait.
    entry->useLock.Lock();
    std::unique_lock<std::mutex> guard(entry->entryLock);
    if (entry->lent != connection)
    {
        guard.unlock();
        entry->useLock.Unlock();
        return CDBConnectionPool::POOL_NOT_LENT;
    }
    // An operation that was queued for the use lock now stops at the entry lock. It gets that
    // after EndLending has cleared lent, and returns POOL_STALE.
    entry->useLock.Unlock();
    EndLending(s, entry, guard, exclusive);
    return CDBConnectionPool::POOL_OK;
}
} // namespace

CDBConnectionPool::CDBConnectionPool(const CDBConnectionPoolOptions& options)
    : state(std::make_unique<State>(options))
{
}

CDBConnectionPool::~CDBConnectionPool()
{
    if (!state->stopping)
        Shutdown();
    // Joins here when Shutdown's one-second wait ran out, because the thread uses the state that
    // is about to be freed.
    if (state->timeoutThread.joinable())
        state->timeoutThread.join();
}

CDBConnectionPool& CDBConnectionPool::Instance()
{
    static CDBConnectionPool pool;
    return pool;
}

// With held set, starts an operation on a connection already lent, taking the use lock until
// ReleaseConnection. Without it, a pooled connection is obtained under a shared access hold.
int CDBConnectionPool::ObtainConnection(CString& folder, CDBConnection** out, CDBConnection* held)
{
    State& s = *state;
    if (s.stopping)
        return POOL_STOPPING;
    EntryPtr entry = FindEntry(s, folder);
    if (!entry)
        return POOL_NO_ENTRY;
    std::unique_lock<std::mutex> guard(entry->entryLock);
    if (held)
    {
        if (entry->lent != held)
            return POOL_STALE;
        if (entry->lending == 0)
            return POOL_NOT_LENT;
        // The running operation needs the entry lock in ReleaseConnection before it frees the use
        // lock, so waiting with the entry lock held would deadlock.
        guard.unlock();
        entry->useLock.Lock();
        guard.lock();
        if (entry->lent != held)
        {
            guard.unlock();
            entry->useLock.Unlock();
            return POOL_STALE;
        }
        entry->countdown = kCountdownInUse;
        *out = held;
        return POOL_OK;
    }
    while (entry->lending & LENT_EXCLUSIVE)
    {
        guard.unlock();
        {
            std::unique_lock<std::mutex> wait(s.exclusiveWaitLock);
            if (s.stopping)
                return POOL_STOPPING;
            ++s.exclusiveWaitCount;
            s.exclusiveWait.notify_all();
            const int generation = s.exclusiveWaitGeneration;
            // The wait is timed because an ending just before the generation was read, or a failed
            // opening taken back by Undo, gives no signal here. The loop then reads the lending
            // flags again.
            s.exclusiveWait.wait_for(wait, Millis(s.options.exclusiveWaitMilliseconds),
                                     [&] { return generation != s.exclusiveWaitGeneration || s.stopping; });
            --s.exclusiveWaitCount;
            if (s.stopping)
                return POOL_STOPPING;
        }
        guard.lock();
    }
    // Still under the entry lock, so no exclusive opening can set its flag between the test and
    // this hold. At most this waits for a finished one to let go.
    entry->access.LockShared();
    guard.unlock();
    return Acquire(s, entry, Kind::Shared, 0, out);
}

// Does not test stopping, so operations still running during Shutdown can give their connections
// back.
void CDBConnectionPool::ReleaseConnection(CDBConnection* connection)
{
    State& s = *state;
    if (!connection)
        return;
    EntryPtr entry = EntryOf(s, connection);
    if (!entry)
        return;
    {
        std::unique_lock<std::mutex> guard(entry->entryLock);
        // A lent connection stays with its entry: only the operation ends, and the countdown
        // starts afresh.
        if (entry->lending && entry->lent == connection)
        {
            entry->countdown = s.options.idlePasses;
            guard.unlock();
            entry->useLock.Unlock();
            return;
        }
    }
    {
        std::lock_guard<std::mutex> pool(s.poolLock);
        ReturnToPool(s, connection);
    }
    // Comes after the return, so an exclusive opening let in by this finds the connection in the
    // idle list and can close it.
    entry->access.UnlockShared();
}

int CDBConnectionPool::OpenExclusive(CString& folder, CDBConnection** out, int accessMode)
{
    State& s = *state;
    if (accessMode == CDBConnectionCore::ACCESS_SHARED)
        return POOL_NEEDS_MODE;
    if (s.stopping)
        return POOL_STOPPING;
    EntryPtr entry = FindEntry(s, folder);
    if (!entry)
        return POOL_NO_ENTRY;
    {
        std::lock_guard<std::mutex> guard(entry->entryLock);
        if (entry->lending & LENT_EXCLUSIVE)
            return POOL_BUSY;
        // Set before waiting for the access lock, so new pooled requests hold off and a second
        // exclusive opening gets POOL_BUSY.
        entry->lending |= LENT_EXCLUSIVE;
    }
    // Waits without limit for shared connections and an optimized lending of this folder to end. A
    // thread that still holds one of these would wait for itself.
    entry->access.Lock();
    CDBConnection* connection = nullptr;
    const int rc = Acquire(s, entry, Kind::Exclusive, accessMode, &connection);
    if (rc == POOL_OK)
        *out = connection;
    return rc;
}

int CDBConnectionPool::OpenOptimized(CString& folder, int flags, CDBConnection** out)
{
    State& s = *state;
    if (s.stopping)
        return POOL_STOPPING;
    EntryPtr entry = FindEntry(s, folder);
    if (!entry)
        return POOL_NO_ENTRY;
    {
        std::lock_guard<std::mutex> guard(entry->entryLock);
        if (entry->lending & (LENT_OPTIMIZED | LENT_EXCLUSIVE))
            return POOL_BUSY;
        entry->lending |= LENT_OPTIMIZED;
        entry->access.LockShared();
    }
    CDBConnection* connection = nullptr;
    const int rc = Acquire(s, entry, Kind::Optimized, flags, &connection);
    if (rc == POOL_OK)
        *out = connection;
    return rc;
}

int CDBConnectionPool::CloseExclusive(CString& folder, CDBConnection* connection)
{
    return Close(*state, folder, connection, true);
}

int CDBConnectionPool::CloseOptimized(CString& folder, CDBConnection* connection)
{
    return Close(*state, folder, connection, false);
}

// Closes idle connections only; those lent or in use stay as they are. Each one closed frees a
// slot for the first waiter.
int CDBConnectionPool::RemoveCatalogConnections(CString& folder)
{
    State& s = *state;
    if (s.stopping)
        return POOL_STOPPING;
    EntryPtr entry = FindEntry(s, folder);
    if (!entry)
        return POOL_NO_ENTRY;
    std::lock_guard<std::mutex> pool(s.poolLock);
    for (auto it = s.idle.begin(); it != s.idle.end();)
        if (it->entry == entry)
        {
            DestroyAndWake(s, it->connection.release());
            it = s.idle.erase(it);
        }
        else
            ++it;
    return POOL_OK;
}

void CDBConnectionPool::RunTimeoutPass()
{
    State& s = *state;
    // Copied so that the table lock is not held while lendings are ended; the shared pointers keep
    // the entries alive.
    std::vector<EntryPtr> snapshot;
    {
        std::lock_guard<std::mutex> guard(s.tableLock);
        for (const auto& [folder, entry] : s.catalogs)
            snapshot.push_back(entry);
    }
    for (const EntryPtr& entry : snapshot)
    {
        if (s.stopping)
            return;
        std::unique_lock<std::mutex> guard(entry->entryLock);
        // A null lent with a flag set means the request is still waiting for its connection in
        // Acquire.
        if (!entry->lending || entry->countdown == kCountdownInUse || !entry->lent)
            continue;
        // With idlePasses at 3 the countdown goes 3, 2, 1, 0 and the lending ends on the third
        // pass without use.
        if (--entry->countdown > 0)
            continue;
        // When an exclusive opening waits behind an optimized lending, both flags are set, the
        // comparison fails and the lending is rightly ended as optimized. That drops the shared
        // hold the opening waits for.
        EndLending(s, entry, guard, entry->lending == LENT_EXCLUSIVE);
    }
    // The hook runs under this lock, so SetPassHook waits for a running hook to finish, and a hook
    // must not call SetPassHook itself.
    std::lock_guard<std::mutex> hook(s.hookLock);
    if (s.passHook && !s.stopping)
        s.passHook();
}

void CDBConnectionPool::SetPassHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(state->hookLock);
    state->passHook = std::move(hook);
}

int CDBConnectionPool::StartTimeoutThread(int enable, int /*ignored*/, int connectionLimit)
{
    State& s = *state;
    // Stopped for good: starting again would report a pool that refuses
    // every request as ready.
    if (s.stopping)
        return POOL_STOPPING;
    s.timeoutEnabled = enable;
    // Zero keeps the current limit. A lower limit closes nothing; Create just refuses until the
    // count has fallen below it.
    if (connectionLimit != 0)
    {
        std::lock_guard<std::mutex> pool(s.poolLock);
        s.connectionLimit = connectionLimit;
    }
    std::lock_guard<std::mutex> guard(s.threadLock);
    if (s.timeoutThread.joinable())
        return POOL_OK;
    // Shutdown sets stopping before it takes the thread lock, so either this test sees it or
    // Shutdown finds the new thread to stop.
    if (s.stopping)
        return POOL_STOPPING;
    s.stopAsked = false;
    s.threadEnded = false;
    s.timeoutThread = std::thread([this, &s] {
        for (;;)
        {
            {
                std::unique_lock<std::mutex> wait(s.threadLock);
                s.threadSignal.wait_for(wait, Millis(s.options.passMilliseconds), [&] { return s.stopAsked; });
                if (s.stopAsked || s.stopping)
                {
                    s.threadEnded = true;
                    s.threadSignal.notify_all();
                    return;
                }
            }
            RunTimeoutPass();
        }
    });
    return POOL_OK;
}

void CDBConnectionPool::Shutdown()
{
    State& s = *state;
    // Only the first caller does the work; a later one returns at once, perhaps before the first
    // has finished.
    if (s.stopping.exchange(1))
        return;
    NotifyExclusiveWaiters(s);
    {
        // The timeout thread ends at its next look at the stop signal; it is
        // not cut off (the destructor joins it when it took longer).
        std::unique_lock<std::mutex> guard(s.threadLock);
        if (s.timeoutThread.joinable())
        {
            s.stopAsked = true;
            s.threadSignal.notify_all();
            if (s.threadSignal.wait_for(guard, Millis(1000), [&] { return s.threadEnded; }))
            {
                guard.unlock();
                s.timeoutThread.join();
            }
        }
    }
    // The pool lock is held for short steps only (at most the opening or
    // closing of a connection), and the end below must take it in any case:
    // it is taken plainly here too.
    {
        std::lock_guard<std::mutex> pool(s.poolLock);
        while (!s.waiters.empty())
            WakeOne(s);
    }
    // Operations still running get the pauses to give their connections
    // back (a returned connection is closed now); the wait ends early once
    // every connection the pool made is closed or idle, so a pool with none
    // out stops at once.
    {
        std::unique_lock<std::mutex> pool(s.poolLock);
        // With 5 connections and 3 idle, 2 are still out. A lending not yet closed counts as out
        // too, so it makes the wait run its full time.
        const auto noneOut = [&] { return s.connectionCount == static_cast<int>(s.idle.size()); };
        // Ten pauses of 100 ms would bound the wait at about one second.
        for (int pause = 0; pause < s.options.shutdownPauses; ++pause)
            if (s.connectionGone.wait_for(pool, Millis(s.options.shutdownPauseMilliseconds), noneOut))
                break;
    }
    {
        std::lock_guard<std::mutex> pool(s.poolLock);
        for (auto& idle : s.idle)
            Destroy(s, idle.connection.release());
        s.idle.clear();
    }
    std::map<std::u16string, EntryPtr> catalogs;
    {
        std::lock_guard<std::mutex> guard(s.tableLock);
        catalogs.swap(s.catalogs);
    }
    for (auto& [folder, entry] : catalogs)
    {
        CDBConnection* lent = nullptr;
        {
            std::lock_guard<std::mutex> guard(entry->entryLock);
            lent = entry->lent;
            entry->lent = nullptr;
            entry->lending = 0;
            entry->countdown = kCountdownInUse;
        }
        if (lent)
        {
            std::lock_guard<std::mutex> pool(s.poolLock);
            Destroy(s, lent);
        }
    }
}

int CDBConnectionPool::GetConnectionCount() const
{
    std::lock_guard<std::mutex> pool(state->poolLock);
    return state->connectionCount;
}

int CDBConnectionPool::GetIdleCount() const
{
    std::lock_guard<std::mutex> pool(state->poolLock);
    return int(state->idle.size());
}

int CDBConnectionPool::GetWaiterCount() const
{
    std::lock_guard<std::mutex> pool(state->poolLock);
    return int(state->waiters.size());
}

// Like other folder calls this goes through FindEntry, so asking about a new folder creates its
// entry and removes its old log. A blank folder gives 0.
int CDBConnectionPool::GetLending(CString& folder) const
{
    EntryPtr entry = FindEntry(*state, folder);
    if (!entry)
        return 0;
    std::lock_guard<std::mutex> guard(entry->entryLock);
    return entry->lending;
}

bool CDBConnectionPool::WaitForWaiters(int count, DWORD milliseconds) const
{
    std::unique_lock<std::mutex> pool(state->poolLock);
    // Signalled when a caller queues. The count is tested first, so this returns at once if enough
    // are already waiting.
    return state->waitersChanged.wait_for(pool, Millis(milliseconds),
                                          [&] { return int(state->waiters.size()) >= count; });
}

bool CDBConnectionPool::WaitForExclusiveWaiters(int count, DWORD milliseconds) const
{
    std::unique_lock<std::mutex> wait(state->exclusiveWaitLock);
    return state->exclusiveWait.wait_for(wait, Millis(milliseconds),
                                         [&] { return state->exclusiveWaitCount >= count; });
}

// True only if an opening is seen queued behind current holds. One that has already got its hold
// no longer counts, and a blank folder gives false.
bool CDBConnectionPool::WaitForExclusiveOpening(CString& folder, DWORD milliseconds) const
{
    EntryPtr entry = FindEntry(*state, folder);
    return entry && entry->access.WaitForWriterQueued(milliseconds);
}
