// The quittable-thread store.

#include "Common/ui/ThreadStore.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Threads.h"

namespace
{
// How long QuitThread and QuitAll wait for a worker: 100 polls 20 ms apart.
constexpr int kWaitPolls = 100;
constexpr DWORD kWaitPollMs = 20;
} // namespace

CThreadStore::CQuitThread::~CQuitThread() { Detach(); }

void CThreadStore::CQuitThread::Detach()
{
    CSingleLock guard(&lock, TRUE);
    if (store)
        store->Remove(threadId.load());
    threadId.store(0);
    store = nullptr;
}

CThreadStore::~CThreadStore() { QuitAll(true); }

void CThreadStore::Add(const ThreadRecord& record, int threadId)
{
    // The record's lock first: the order is record, then store.
    CSingleLock recordGuard(&record->lock, TRUE);
    CSingleLock guard(&lock, TRUE);
    record->threadId.store(threadId);
    record->store = this;
    threads.AddTail(record);
}

void CThreadStore::WaitForDetach(const ThreadRecord& record)
{
    for (int i = 0; i < kWaitPolls && record->threadId.load() != 0; ++i)
        Sleep(kWaitPollMs);
}

void CThreadStore::QuitThread(int threadId, bool wait)
{
    ThreadRecord found;
    {
        CSingleLock guard(&lock, TRUE);
        for (POSITION pos = threads.GetHeadPosition(); pos;)
        {
            ThreadRecord& record = threads.GetNext(pos);
            if (record->threadId.load() == threadId)
            {
                found = record;
                record->quitRequested.store(true);
                // Raised, so that the stopping worker reaches its next poll soon.
                ThreadLib::SetThreadPriority(static_cast<DWORD>(threadId), ThreadLib::PriorityAboveNormal);
                break;
            }
        }
    }
    if (wait && found.Get())
        WaitForDetach(found);
}

void CThreadStore::QuitAll(bool wait)
{
    {
        CSingleLock guard(&lock, TRUE);
        for (POSITION pos = threads.GetHeadPosition(); pos;)
        {
            ThreadRecord& record = threads.GetNext(pos);
            record->quitRequested.store(true);
            ThreadLib::SetThreadPriority(static_cast<DWORD>(record->threadId.load()),
                                         ThreadLib::PriorityAboveNormal);
        }
    }
    for (;;)
    {
        ThreadRecord record;
        {
            CSingleLock guard(&lock, TRUE);
            if (threads.IsEmpty())
                break;
            record = threads.RemoveHead();
        }
        // The record no longer belongs to this store: a worker that detaches
        // later (even after the store is gone) finds nothing to remove.
        {
            CSingleLock recordGuard(&record->lock, TRUE);
            record->store = nullptr;
        }
        if (wait)
            WaitForDetach(record);
    }
}

void CThreadStore::Remove(int threadId)
{
    CSingleLock guard(&lock, TRUE);
    for (POSITION pos = threads.GetHeadPosition(); pos;)
    {
        POSITION here = pos;
        if (threads.GetNext(pos)->threadId.load() == threadId)
        {
            threads.RemoveAt(here);
            return;
        }
    }
}

INT_PTR CThreadStore::GetCount()
{
    CSingleLock guard(&lock, TRUE);
    return threads.GetCount();
}
