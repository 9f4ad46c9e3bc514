// CDispatchingQueue: a bounded first-in, first-out queue of raw pointers.
// Producers push without blocking; consumers block in Pop until an item
// arrives or the queue closes. Close wakes every waiting consumer: each
// returns null.
//
// The queue does not own its items: Close discards the queued ones without
// freeing them.
#pragma once

#include "Common/foundation/LinkedList.h"
#include "Common/foundation/Semaphore.h"
#include "Platform/win32/Sync.h"

class CDispatchingQueue
{
public:
    CDispatchingQueue();
    CDispatchingQueue(const CDispatchingQueue&) = delete;
    CDispatchingQueue& operator=(const CDispatchingQueue&) = delete;
    virtual ~CDispatchingQueue();

    // 1 when the queue was closed and is now open with the given capacity;
    // 0 when it was open already.
    int Open(int capacity);
    int IsOpen();
    int IsClosing();
    int GetCount();
    void SetCapacity(int n);
    int IsFull();
    // 0 when the queue holds `capacity` items already; otherwise appends and
    // wakes a consumer. Pushing does not require the queue to be open.
    int Push(void* item);
    // The first item, or null when empty; never blocks.
    void* TryPop();
    // The first item; blocks while the queue is empty; null once closing.
    void* Pop();
    // 1 when the item was queued and its first occurrence is now removed.
    int Remove(void* item);
    // When open: sets closing, wakes every waiting consumer, discards the
    // queued items (a null item stops the discarding) and clears open.
    void Close();

private:
    // The item list and state, guarded by `section`.
    LinkedList<void*> items;
    LONG capacity;
    LONG open;
    LONG closing;
    CSemaphore signal;
    CRITICAL_SECTION section;
};
