// The reports of a long catalog run (progress texts, percentages, partial
// results, the final status) carried from the worker that runs it to the
// thread that waits for it. A report is a CQueryResult of three fields:
// payload pointer, status (0 while running; the final status marks the last
// report) and percent. The queue holds at most two reports: a third push
// waits until one is taken or the queue is closed.
//
// One producer, one consumer, and a closer on any thread; every operation
// takes the queue's lock and releases it before it waits.
#pragma once

#include "Common/foundation/BlobRow.h"
#include "Common/foundation/BlockingQueue.h"
#include "Common/foundation/Semaphore.h"

class CQueryResult : public BlobRow
{
public:
    CQueryResult() : BlobRow(3) {}
    virtual ~CQueryResult() = default;
    // Fields hold values of their own size (a payload pointer is pointer-sized).
    void SetPayload(void* payload);
    void SetStatus(int status);
    void SetPercent(int percent);
    void* GetPayload() const;
    int GetStatus() const;
    int GetPercent() const;
};

// How a report still queued at Close releases its payload, by the queue's
// payload kind: 0-3, 9, 11 and 12 are objects released through their virtual
// destructor (CQueryPayload: records, text lists, maps); 4-8, 10 and 13 are
// a CString (progress texts); above 13 nothing is released.
enum : int
{
    QRQ_PAYLOAD_OBJECT = 0,
    QRQ_PAYLOAD_TEXT = 4,
    QRQ_PAYLOAD_LAST = 13,
};

// Base of the payloads released through a virtual destructor.
class CQueryPayload
{
public:
    virtual ~CQueryPayload() = default;
};

class CQueryResultQueue : public BlockingQueue
{
public:
    explicit CQueryResultQueue(int payloadKind);
    ~CQueryResultQueue();

    int Open();
    // 1 when queued (the payload then belongs to the queue), 0 when the queue
    // is not accepting (the payload stays the caller's).
    int Push(void* payload, int status, int percent);
    int PushRecord(BlobRow* record);
    // The oldest report, waiting while none is queued; null once closed.
    BlobRow* PopRecord();
    // Reopens a closed queue, takes the next report; 0 when none came.
    int GetNext(void** payload, int* status, int* percent);
    // Stops accepting, releases the queued payloads and wakes every waiter.
    int Close();
    void FreePayload(CQueryResult* result);
    // Frees a payload the way a queue of that payload kind does.
    static void FreePayloadOfKind(int payloadKind, void* payload);
    int GetPayloadKind() const { return payloadKind; }
    int GetWaitingProducers();
    int GetWaitingConsumers();
    // Whether a last report (a non-zero status) was ever queued.
    int HasFinalReport();

private:
    int payloadKind;
    LONG finalQueued = 0;
    CSemaphore spaceAvailable;
    LONG waitingProducers = 0;
};

// The per-query record of the asynchronous query service.
struct CQueryHandle
{
    CQueryResultQueue* queue = nullptr; // owned
    void* thread = nullptr;
    int idleCountdown = 0;
    CSemaphore lock;

    CQueryHandle() { lock.Unlock(); }
    ~CQueryHandle()
    {
        lock.Close();
        delete queue;
    }
};
