/*
 * Passes thumbnail requests from posting threads to a waiting one through a single slot: a newer
 * request replaces the one not yet taken, so outdated ranges are skipped. Both Post methods go
 * through Store, which drops a repeat and derives a direction by comparing the new request with
 * the one before it. WaitForRequest empties the slot and remembers its content as last. The slot,
 * last, direction and wakes change under lock; stop is atomic and is read outside it.
 */
#include "Products/Lumio/browse/ThumbnailRequest.h"

ThumbnailRequest::ThumbnailRequest(int first, int last, int itemsPerRow, int rows)
    : FirstIndex(first), LastIndex(last), ItemsPerRow(itemsPerRow), Rows(rows), Kind(kPlain)
{
}

ThumbnailRequest::ThumbnailRequest(const std::vector<IntTriple_tag>& ranges, int lookAhead)
    : Ranges(ranges), LookAhead(lookAhead), Kind(kGrouped)
{
}

void ThumbnailRequest::Clear()
{
    *this = ThumbnailRequest();
}

bool ThumbnailRequest::Equals(const ThumbnailRequest& other) const
{
    // The row layout and LookAhead take no part, so a request that differs only there counts as a
    // repeat.
    if (Kind == kPlain)
        return other.Kind == kPlain && FirstIndex == other.FirstIndex && LastIndex == other.LastIndex;
    if (Kind == kGrouped)
        return other.Kind == kGrouped && Ranges == other.Ranges;
    return other.Kind == kEmpty;
}

bool ThumbnailRequest::IsEarlierThan(const ThumbnailRequest& previous) const
{
    if (Kind == kPlain)
        return FirstIndex < previous.FirstIndex;
    if (Ranges.empty() || previous.Ranges.empty())
        return false;
    const IntTriple_tag& a = Ranges.front();
    const IntTriple_tag& b = previous.Ranges.front();
    // The group decides first: group 2, index 9 is earlier than group 3, index 0.
    return a.group < b.group || (a.group == b.group && a.first < b.first);
}

ThumbnailRequestQueue::ThumbnailRequestQueue()
{
    InitializeCriticalSection(&lock);
}

ThumbnailRequestQueue::~ThumbnailRequestQueue()
{
    Stop();
    DeleteCriticalSection(&lock);
    wake.Close();
}

void ThumbnailRequestQueue::PostRequest(int first, int last, int itemsPerRow, int rows)
{
    Store(ThumbnailRequest(first, last, itemsPerRow, rows));
}

void ThumbnailRequestQueue::PostRangesRequest(const std::vector<IntTriple_tag>& ranges, int lookAhead)
{
    Store(ThumbnailRequest(ranges, lookAhead));
}

void ThumbnailRequestQueue::Store(const ThumbnailRequest& request)
{
    win32::SectionLock hold(lock);
    if (pending.Kind != ThumbnailRequest::kEmpty)
    {
        if (request.Equals(pending))
            return;
        last = pending;
        direction = request.IsEarlierThan(pending) ? kDirectionTowardsStart : kDirectionTowardsEnd;
    }
    else
    {
        // The walk for the last request has been done or is running.
        if (request.Equals(last))
            return;
        direction = request.IsEarlierThan(last) ? kDirectionTowardsStart : kDirectionTowardsEnd;
    }
    pending = request;
    ++wakes;
    wake.Unlock(); // at its maximum already when the thread has not woken yet
}

bool ThumbnailRequestQueue::WaitForRequest(ThumbnailRequest& request, int& directionOut)
{
    for (;;)
    {
        EnterCriticalSection(&lock);
        if (pending.Kind != ThumbnailRequest::kEmpty)
            break;
        LeaveCriticalSection(&lock);
        if (stop.load())
            return false;
        // The wake-up may belong to a request already taken, so it leads back to the check of the
        // slot instead of proving that one is there.
        wake.Lock();
        if (stop.load())
            return false;
    }
    request = pending;
    directionOut = direction;
    last = pending;
    pending.Clear();
    LeaveCriticalSection(&lock);
    return true;
}

bool ThumbnailRequestQueue::HasPendingRequest()
{
    win32::SectionLock hold(lock);
    return pending.Kind != ThumbnailRequest::kEmpty;
}

void ThumbnailRequestQueue::Stop()
{
    // The exchange lets just the first of several Stop calls release wake.
    if (!stop.exchange(true))
        wake.Unlock();
}

void ThumbnailRequestQueue::Reset()
{
    win32::SectionLock hold(lock);
    // While stop is set, WaitForRequest returns false as soon as it finds the slot empty.
    stop.store(false);
    direction = kDirectionNone;
    pending.Clear();
    last.Clear();
}

int ThumbnailRequestQueue::GetWakeCount()
{
    win32::SectionLock hold(lock);
    return wakes;
}
