// The batch engine's worker threads and their quit records.
#include "Products/Lumio/batch/engine/BatchEngineThreadManager.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageWait.h"

#include <algorithm>
#include <chrono>

// Keeps a list of running worker threads, asks them to quit and waits until they have detached.
// Each worker is represented by a record that shares its thread id, its manager pointer and an
// event with the manager. Add links a record to the manager, Detach unlinks it and signals the
// event, and QuitAll empties the list. Locks are taken record first, then manager, as Detach does
// through Remove; the opposite nesting could deadlock.
CBatchEngineThreadManager::CQuitThread::CQuitThread()
    : m_detached(::CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr))
{
}

CBatchEngineThreadManager::CQuitThread::~CQuitThread()
{
    Detach();
    if (m_detached)
        ::CloseHandle(m_detached);
}

void CBatchEngineThreadManager::CQuitThread::Detach()
{
    std::lock_guard lock(m_lock);
    // Remove finds the record by its thread id, so the id may be cleared only afterwards. The
    // manual-reset event then stays signalled for later waiters.
    if (m_pManager)
        m_pManager->Remove(m_nThreadId.load());
    m_nThreadId.store(0);
    m_pManager = nullptr;
    if (m_detached)
        ::SetEvent(m_detached);
}

bool CBatchEngineThreadManager::CQuitThread::WaitDetached(DWORD milliseconds) const
{
    if (m_nThreadId.load() == 0)
        return true;
    if (!m_detached)
        return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        DWORD left = INFINITE;
        if (milliseconds != INFINITE)
        {
            // The time left is worked out anew after each message, so messages cannot stretch the
            // wait: of 500 ms with 120 spent, 380 remain.
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            if (spent >= milliseconds)
                return m_nThreadId.load() == 0;
            left = milliseconds - static_cast<DWORD>(spent);
        }
        // A worker may be blocked in SendMessage to this thread; waiting on the event alone would
        // then leave both stuck.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &m_detached, FALSE, left, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0)
            return true;
        if (r == WAIT_OBJECT_0 + 1)
        {
            // Handles the messages sent to this thread (a worker's
            // notification among them); nothing posted is taken.
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            continue;
        }
        if (r != WAIT_TIMEOUT)
            return m_nThreadId.load() == 0;
    }
}

CBatchEngineThreadManager::CBatchEngineThreadManager() : CBatchEngineThreadManager(Options{}) {}

CBatchEngineThreadManager::CBatchEngineThreadManager(Options options) : m_options(std::move(options)) {}

CBatchEngineThreadManager::~CBatchEngineThreadManager()
{
    QuitAll(/*wait=*/true);
}

void CBatchEngineThreadManager::Add(const QuitRef& record, DWORD threadId)
{
    if (!record)
        return;
    {
        std::lock_guard recordLock(record->m_lock);
        record->m_nThreadId.store(threadId);
        record->m_pManager = this;
    }
    std::lock_guard lock(m_lock);
    m_threads.push_back(record);
}

void CBatchEngineThreadManager::Remove(DWORD threadId)
{
    // If this is the last reference, the record's destructor runs Detach, which can lead back here
    // and to m_lock.
    QuitRef leaving; // released after the lock
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_threads.begin(), m_threads.end(),
                           [&](const QuitRef& r) { return r->m_nThreadId.load() == threadId; });
    if (it == m_threads.end())
        return;
    leaving = *it;
    m_threads.erase(it);
}

void CBatchEngineThreadManager::QuitAll(bool wait)
{
    QuitAll(wait, m_options.lookCount);
}

void CBatchEngineThreadManager::QuitAllAndWaitForEnd()
{
    QuitAll(/*wait=*/true, /*lookCount=*/0);
}

void CBatchEngineThreadManager::QuitAll(bool wait, int lookCount)
{
    {
        // All workers are told to quit before the first wait, so they wind down side by side.
        std::lock_guard lock(m_lock);
        for (const QuitRef& r : m_threads)
        {
            r->RequestQuit();
            ThreadLib::SetThreadPriority(r->m_nThreadId.load(), ThreadLib::PriorityAboveNormal);
        }
    }
    for (;;)
    {
        QuitRef entry;
        {
            // The lock is dropped before waiting, because a detaching worker needs it in Remove.
            // Remove then finds no entry and returns.
            std::lock_guard lock(m_lock);
            if (m_threads.empty())
                return;
            entry = m_threads.front();
            m_threads.erase(m_threads.begin());
        }
        if (wait)
            for (int look = 1; lookCount == 0 || look <= lookCount; ++look)
            {
                // A lookCount of 0 sets no limit. With 3 looks and a pause of 100 ms, a thread
                // gets about 300 ms.
                const DWORD id = entry->GetThreadId();
                if (id == 0)
                    break;
                if (m_options.onLook)
                    m_options.onLook(id, look);
                entry->WaitDetached(m_options.lookPauseMs);
            }
        // The record no longer reaches this manager: a thread that detaches
        // after the looks ran out must not touch a manager that may be gone.
        {
            // Detach holds this lock throughout, so one already under way finishes with the
            // manager first.
            std::lock_guard recordLock(entry->m_lock);
            entry->m_pManager = nullptr;
        }
    }
}

int CBatchEngineThreadManager::GetCount() const
{
    std::lock_guard lock(m_lock);
    // Records that QuitAll has taken out no longer count, even if their threads still run.
    return static_cast<int>(m_threads.size());
}
