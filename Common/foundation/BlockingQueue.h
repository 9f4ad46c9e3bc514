// BlockingQueue: a thread-safe first-in-first-out queue of BlobRow pointers
// with an open flag. Consumers wait in Pop for rows and are all released,
// with none, when the queue closes.
//
// A queue accepts rows only after Open. While open it owns the rows it holds
// until they are taken out; rows still queued at Close are destroyed.
#pragma once

#include "Common/foundation/BlobRow.h"
#include "Common/foundation/LinkedList.h"
#include "Common/foundation/Semaphore.h"

class BlockingQueue
{
public:
    BlockingQueue();
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;
    // Closes both semaphores and frees the remaining nodes (not their rows).
    ~BlockingQueue();

    // 1 when the queue was closed and is now open; 0 when already open.
    int Open();
    int IsOpen();
    int IsEmpty();
    int GetCount();
    // Appends the row when open (the queue then owns it) and wakes a waiting
    // consumer; 0 when closed or out of memory (the row stays the caller's).
    int Push(BlobRow* row);
    // The first row, or none when closed or empty; never waits.
    BlobRow* TryPop();
    // Waits for a row; none once the queue is closed.
    BlobRow* Pop();
    // When open: clears open, destroys every queued row and wakes every
    // waiting consumer; 1. When already closed: 0.
    int Close();

protected:
    // Open to derived queues that add limits of their own (the catalog's
    // query-result queue bounds its length with a second signal).
    LinkedList<BlobRow*> rows;
    CSemaphore lock;
    CSemaphore signal;
    LONG open;
    LONG waiters;
};
