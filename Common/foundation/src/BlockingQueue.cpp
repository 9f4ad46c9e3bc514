#include "Common/foundation/BlockingQueue.h"

BlockingQueue::BlockingQueue() : lock(), signal(0, 1), open(0), waiters(0) { lock.Unlock(); }

BlockingQueue::~BlockingQueue()
{
    lock.Close();
    signal.Close();
    rows.RemoveAll();
}

int BlockingQueue::Open()
{
    lock.Lock();
    int result = 0;
    if (!open)
    {
        open = 1;
        waiters = 0;
        result = 1;
    }
    lock.Unlock();
    return result;
}

int BlockingQueue::IsOpen()
{
    lock.Lock();
    const int result = open;
    lock.Unlock();
    return result;
}

int BlockingQueue::IsEmpty()
{
    lock.Lock();
    const int result = rows.IsEmpty() ? 1 : 0;
    lock.Unlock();
    return result;
}

int BlockingQueue::GetCount()
{
    lock.Lock();
    const int result = rows.GetCount();
    lock.Unlock();
    return result;
}

int BlockingQueue::Push(BlobRow* row)
{
    lock.Lock();
    int result = 0;
    if (open)
    {
        result = rows.AddTail(row);
        if (result && waiters > 0)
            signal.Unlock(); // at most one pending wake-up; a woken consumer looks again
    }
    lock.Unlock();
    return result;
}

BlobRow* BlockingQueue::TryPop()
{
    lock.Lock();
    BlobRow* row = open ? rows.RemoveHead() : nullptr;
    lock.Unlock();
    return row;
}

BlobRow* BlockingQueue::Pop()
{
    lock.Lock();
    for (;;)
    {
        if (!open)
        {
            if (waiters > 0)
                signal.Unlock(); // hand the close on to the next waiting consumer
            lock.Unlock();
            return nullptr;
        }
        if (BlobRow* row = rows.RemoveHead())
        {
            // Rows left behind for others: pass the wake-up on, so that a
            // second waiting consumer is not left asleep while rows wait.
            if (!rows.IsEmpty() && waiters > 0)
                signal.Unlock();
            lock.Unlock();
            return row;
        }
        ++waiters;
        lock.Unlock();
        const bool woken = signal.Lock();
        lock.Lock();
        --waiters;
        if (!woken)
        {
            // The wait itself failed (the thread is being ended): give up.
            lock.Unlock();
            return nullptr;
        }
    }
}

int BlockingQueue::Close()
{
    lock.Lock();
    if (!open)
    {
        lock.Unlock();
        return 0;
    }
    open = 0;
    while (BlobRow* row = rows.RemoveHead())
        delete row;
    // The signal holds one count at most: wake the waiters one after another,
    // each woken consumer finds the queue closed and hands the wake-up on.
    if (waiters > 0)
        signal.Unlock();
    lock.Unlock();
    return 1;
}
