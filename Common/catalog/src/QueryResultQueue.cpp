/*
 * Passes query reports from producer threads to consumers through a bounded queue. Push packs
 * payload, status and percent into a record and waits while the queue is full; GetNext waits for a
 * record, unpacks it and hands the payload over. One lock guards the rows, the open flag and the
 * waiter counts, while two signals wake consumers and producers. Close frees what is still queued
 * and releases the waiting threads.
 */
#include "Common/catalog/QueryResultQueue.h"

#include "Platform/mfc/String.h"

#include <cstring>

namespace
{
constexpr int kQueueBound = 2; // reports waiting before a producer waits too

template <class V>
Blob ValueBlob(V value)
{
    return Blob(&value, DWORD(sizeof value));
}

template <class V>
V ReadValue(const BlobRow& row, DWORD index)
{
    const Blob* field = row.FieldAt(index);
    V value{};
    // A missing field or one of another size reads as zero, or null for the payload.
    if (field && field->GetLength() == sizeof value)
        std::memcpy(&value, field->GetData(), sizeof value);
    return value;
}
} // namespace

void CQueryResult::SetPayload(void* payload) { SetField(0, ValueBlob(payload)); }
void CQueryResult::SetStatus(int status) { SetField(1, ValueBlob(status)); }
void CQueryResult::SetPercent(int percent) { SetField(2, ValueBlob(percent)); }
void* CQueryResult::GetPayload() const { return ReadValue<void*>(*this, 0); }
int CQueryResult::GetStatus() const { return ReadValue<int>(*this, 1); }
int CQueryResult::GetPercent() const { return ReadValue<int>(*this, 2); }

CQueryResultQueue::CQueryResultQueue(int payloadKind) : payloadKind(payloadKind), spaceAvailable(0, 1)
{
    BlockingQueue::Open();
}

CQueryResultQueue::~CQueryResultQueue() { spaceAvailable.Close(); }

// Returns 1 only when this call changes the queue from closed to open; on an open queue the waiter
// counts stay untouched.
int CQueryResultQueue::Open()
{
    lock.Lock();
    int result = 0;
    if (!open)
    {
        open = 1;
        waiters = 0;
        waitingProducers = 0;
        result = 1;
    }
    lock.Unlock();
    return result;
}

// Returns 0 when the queue is closed or the append fails. The payload is not freed then, so it
// still belongs to the caller.
int CQueryResultQueue::Push(void* payload, int status, int percent)
{
    lock.Lock();
    const bool accepting = open != 0;
    lock.Unlock();
    if (!accepting)
        return 0;
    auto* result = new CQueryResult;
    result->SetPayload(payload);
    result->SetStatus(status);
    result->SetPercent(percent);
    // PushRecord tests open again under the lock, because the queue can close after the check
    // above.
    if (PushRecord(result))
    {
        // A nonzero status marks the final report. The flag stays set after that report is popped.
        if (status != 0)
        {
            lock.Lock();
            finalQueued = 1;
            lock.Unlock();
        }
        return 1;
    }
    delete result;
    return 0;
}

int CQueryResultQueue::PushRecord(BlobRow* record)
{
    lock.Lock();
    // Fullness is tested again after each wake, since another producer may have taken the free
    // slot. With two records queued, a third producer waits here until PopRecord removes one.
    while (open)
    {
        if (rows.GetCount() < kQueueBound)
        {
            const int appended = rows.AddTail(record);
            if (appended && waiters > 0)
                signal.Unlock();
            lock.Unlock();
            return appended;
        }
        ++waitingProducers;
        // The lock must be released before waiting, or no consumer could remove a row and signal
        // space.
        lock.Unlock();
        const bool woken = spaceAvailable.Lock();
        lock.Lock();
        --waitingProducers;
        if (!woken)
            break;
    }
    lock.Unlock();
    return 0;
}

BlobRow* CQueryResultQueue::PopRecord()
{
    lock.Lock();
    if (!open)
    {
        lock.Unlock();
        return nullptr;
    }
    while (rows.GetCount() == 0)
    {
        ++waiters;
        lock.Unlock();
        const bool woken = signal.Lock();
        lock.Lock();
        --waiters;
        // Close may be what woke this thread, so open is checked before the rows are looked at
        // again.
        if (!open || !woken)
        {
            lock.Unlock();
            return nullptr;
        }
    }
    BlobRow* record = rows.RemoveHead();
    if (waitingProducers > 0)
        spaceAvailable.Unlock();
    lock.Unlock();
    return record;
}

// Blocks until a report arrives, and returns 0 if none was obtained. Each output pointer may be
// null.
int CQueryResultQueue::GetNext(void** payload, int* status, int* percent)
{
    Open();
    auto* result = static_cast<CQueryResult*>(PopRecord());
    if (!result)
        return 0;
    if (payload)
        *payload = result->GetPayload();
    if (status)
        *status = result->GetStatus();
    if (percent)
        *percent = result->GetPercent();
    // Deletes the record without calling FreePayload, so the payload now belongs to the caller.
    delete result;
    return 1;
}

int CQueryResultQueue::Close()
{
    lock.Lock();
    if (!open)
    {
        lock.Unlock();
        return 0;
    }
    // Cleared before the signals go out, so that woken threads find the queue closed and leave.
    open = 0;
    while (rows.GetCount() > 0)
    {
        auto* result = static_cast<CQueryResult*>(rows.RemoveHead());
        if (!result)
            break;
        // Must come before the delete, because the payload pointer is read from the record.
        FreePayload(result);
        delete result;
    }
    // Each signal holds one count at most: a woken thread sees the queue
    // closed, and the next release wakes the next waiter.
    for (LONG i = 0; i < waiters; ++i)
        signal.Unlock();
    for (LONG i = 0; i < waitingProducers; ++i)
        spaceAvailable.Unlock();
    lock.Unlock();
    return 1;
}

int CQueryResultQueue::GetWaitingProducers()
{
    lock.Lock();
    const int n = waitingProducers;
    lock.Unlock();
    return n;
}

int CQueryResultQueue::HasFinalReport()
{
    lock.Lock();
    const int n = finalQueued;
    lock.Unlock();
    return n;
}

int CQueryResultQueue::GetWaitingConsumers()
{
    lock.Lock();
    const int n = waiters;
    lock.Unlock();
    return n;
}

void CQueryResultQueue::FreePayload(CQueryResult* result)
{
    if (result)
        FreePayloadOfKind(payloadKind, result->GetPayload());
}

// The payload is an untyped pointer, so its kind selects the type to delete. Kinds up to 3, and 9,
// 11 and 12, are CQueryPayload; the others up to QRQ_PAYLOAD_LAST are CString, and a higher kind
// is not freed here.
void CQueryResultQueue::FreePayloadOfKind(int payloadKind, void* payload)
{
    if (!payload)
        return;
    if (payloadKind <= 3 || payloadKind == 9 || payloadKind == 11 || payloadKind == 12)
        delete static_cast<CQueryPayload*>(payload);
    else if (payloadKind <= QRQ_PAYLOAD_LAST)
        delete static_cast<CString*>(payload);
}
