// The batch engine's running worker threads and their quit records
// (CBatchEngineThreadManager, CBatchEngineThreadManager::CQuitThread).
//
//     auto quit = std::make_shared<CBatchEngineThreadManager::CQuitThread>();
//     manager.Add(quit, threadId);        // before the thread is resumed
//     ...                                 // the worker: while (!quit->IsQuitRequested()) ...
//     quit->Detach();                     // the worker, as it ends
//     manager.QuitAll(/*wait=*/true);     // elsewhere: flags set, then waits
//
// Threads and locks: the manager's list is touched only under the manager's
// lock; a record's manager link only under the record's lock. Detach holds
// the record's lock while it takes the manager's (Remove); QuitAll never
// takes a record's lock while it holds the manager's (the quit flag and the
// thread id are atomic), so neither waits for the other. A waiting QuitAll
// wakes as soon as the thread detaches (the record's event), and while it
// waits it handles the messages other threads send to the calling thread,
// so a worker waiting in a notification to this thread's window is answered
// and reaches its quit check.
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBatchEngineThreadManager
{
public:
    class CQuitThread
    {
    public:
        CQuitThread();
        virtual ~CQuitThread();
        CQuitThread(const CQuitThread&) = delete;
        CQuitThread& operator=(const CQuitThread&) = delete;

        // Whether a quit was asked for; a plain atomic read.
        bool IsQuitRequested() const { return m_lQuit.load() != 0; }
        // Sets the flag (it never goes back to 0).
        void RequestQuit() { m_lQuit.exchange(1); }
        // Leaves the manager (its Remove), then the thread id is 0: the
        // worker calls it as it ends. Wakes a QuitAll waiting for it.
        void Detach();
        // The thread's id while it is registered; 0 once it has left.
        DWORD GetThreadId() const { return m_nThreadId.load(); }
        // Waits up to the milliseconds (INFINITE: no bound) for the thread
        // to detach, handling the messages sent to the calling thread
        // meanwhile; whether it has.
        bool WaitDetached(DWORD milliseconds) const;

    private:
        friend class CBatchEngineThreadManager;
        std::atomic<LONG> m_lQuit{0};
        std::atomic<DWORD> m_nThreadId{0};
        CBatchEngineThreadManager* m_pManager = nullptr; // under m_lock
        std::mutex m_lock;
        HANDLE m_detached = nullptr; // manual reset: set by Detach
    };
    using QuitRef = std::shared_ptr<CQuitThread>;

    // How a waiting QuitAll looks at each thread: up to lookCount looks
    // (0: no bound) with a pause of lookPauseMs after each look that finds
    // the thread still registered; a detach ends the pause at once. onLook
    // hears each look (its number from 1) for tests.
    struct Options
    {
        DWORD lookPauseMs = 200;
        int lookCount = 100;
        std::function<void(DWORD threadId, int look)> onLook;
    };

    CBatchEngineThreadManager();
    explicit CBatchEngineThreadManager(Options options);
    virtual ~CBatchEngineThreadManager();
    CBatchEngineThreadManager(const CBatchEngineThreadManager&) = delete;
    CBatchEngineThreadManager& operator=(const CBatchEngineThreadManager&) = delete;

    // The record's thread id and manager become these; appended to the list.
    void Add(const QuitRef& record, DWORD threadId);
    // The first entry of that thread id leaves the list; nothing for none.
    void Remove(DWORD threadId);
    // Every entry's quit flag set and its thread raised to above normal;
    // then each entry taken out of the list, with wait after its thread
    // has detached or the looks ran out. The list is empty afterwards.
    void QuitAll(bool wait);
    // QuitAll waiting without a bound on the looks: for owners that free
    // what their threads use right after.
    void QuitAllAndWaitForEnd();
    int GetCount() const;
    Options& GetOptions() { return m_options; }

private:
    void QuitAll(bool wait, int lookCount);

    mutable std::mutex m_lock;
    std::vector<QuitRef> m_threads;
    Options m_options;
};
