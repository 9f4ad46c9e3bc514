// The store of an owner's quittable worker threads.
//
// An owner (a window, cache or engine) keeps a CThreadStore of its running
// workers. Each worker is represented by a CQuitThread record that carries a
// quit flag; the record is shared by the store and the worker through a
// RefCountPtr. The owner asks one or all workers to stop, optionally waiting
// at most about 2 s (100 x 20 ms) for each; a worker polls its flag between
// units of work and calls Detach as its last action.
//
//     store.QuitAll(false);                          // the previous workers stop
//     ThreadRecord record(new CThreadStore::CQuitThread);
//     DWORD id = ThreadLib::CreateThread(Worker, new ThreadRecord(record), FALSE);
//     ThreadLib::SetThreadPriority(id, ThreadLib::PriorityBelowNormal);
//     store.Add(record, id);
//     ThreadLib::ResumeThread(id);
//
// Threads: the owner's thread calls Add, QuitThread and QuitAll; workers
// call IsQuitRequested and Detach. Locks: a record's lock may be held while
// the store's is taken (Detach -> Remove), never the other way round; waits
// happen with no lock held. A worker that outlives the wait keeps its own
// reference and finds the store gone from its record: it detaches safely
// after the store is destroyed.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/SyncObject.h"

#include <atomic>

class CThreadStore
{
public:
    class CQuitThread
    {
    public:
        CQuitThread() = default;
        virtual ~CQuitThread();
        CQuitThread(const CQuitThread&) = delete;
        CQuitThread& operator=(const CQuitThread&) = delete;

        bool IsQuitRequested() const { return quitRequested.load(); }
        void SetQuitRequested(bool quit) { quitRequested.store(quit); }
        int GetThreadId() const { return threadId.load(); }
        // Leaves the store (if it is still in one): thread id 0, no store.
        void Detach();

    private:
        friend class CThreadStore;
        std::atomic<bool> quitRequested{false};
        std::atomic<int> threadId{0};
        CThreadStore* store = nullptr; // guarded by lock
        CCriticalSection lock;
    };
    using ThreadRecord = RefCountPtr<CQuitThread>;

    CThreadStore() = default;
    // Asks every worker to quit and waits for each in turn.
    virtual ~CThreadStore();
    CThreadStore(const CThreadStore&) = delete;
    CThreadStore& operator=(const CThreadStore&) = delete;

    // Records the thread id in the record and keeps a reference.
    void Add(const ThreadRecord& record, int threadId);
    // Asks the worker with that id to quit (raising its priority so it polls
    // soon); with wait, waits at most about 2 s for it to detach.
    void QuitThread(int threadId, bool wait);
    // Asks every worker to quit and empties the store; with wait, waits at
    // most about 2 s for each.
    void QuitAll(bool wait);
    // Drops the first record with that id; nothing when there is none.
    void Remove(int threadId);
    // Records in the store (tests and diagnostics).
    INT_PTR GetCount();

private:
    static void WaitForDetach(const ThreadRecord& record);
    CCriticalSection lock;
    CList<ThreadRecord, const ThreadRecord&> threads{10};
};

using ThreadRecord = CThreadStore::ThreadRecord;
