// What a file list shows, as handed to its thumbnail fetch thread, and the
// one-slot queue between the list and that thread.
//
// A request is plain (first and last visible item, items per row, rows) for
// the dialog-style lists, or grouped (visible runs of groups and a
// look-ahead count) for the browser's list. The queue keeps only the newest
// request not yet taken: a burst of scroll events costs one walk, and a walk
// in progress gives up as soon as a newer request is stored. Identical
// requests are dropped without waking the thread.
//
// Every queue operation takes the queue's lock; the lock is never held while
// the fetch thread asks for a thumbnail.
#pragma once

#include "Common/foundation/Semaphore.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <vector>

// A visible run of one group: group index, first and last item in the group.
struct IntTriple_tag
{
    int group = 0;
    int first = 0;
    int last = 0;
    bool operator==(const IntTriple_tag&) const = default;
};

class ThumbnailRequest
{
public:
    enum Kind
    {
        kEmpty = 0,
        kPlain = 1,
        kGrouped = 2,
    };

    ThumbnailRequest() = default;
    // A plain request.
    ThumbnailRequest(int first, int last, int itemsPerRow, int rows);
    // A grouped request.
    ThumbnailRequest(const std::vector<IntTriple_tag>& ranges, int lookAhead);

    void Clear();
    // Plain: the same first and last index (items per row and rows are not
    // compared). Grouped: the same runs.
    bool Equals(const ThumbnailRequest& other) const;
    // True when this request starts before `previous` (the user moved
    // towards the start of the list); never for grouped requests without runs.
    bool IsEarlierThan(const ThumbnailRequest& previous) const;

    int FirstIndex = -1;
    int LastIndex = -1;
    int ItemsPerRow = -1;
    int Rows = -1;
    std::vector<IntTriple_tag> Ranges;
    int LookAhead = -1;
    int Kind = kEmpty;
};

// The scroll direction of a request against the one it displaced.
enum ThumbnailDirection
{
    kDirectionNone = 0,
    kDirectionTowardsStart = 1, // the new request starts earlier
    kDirectionTowardsEnd = 2,   // it does not
};

class ThumbnailRequestQueue
{
public:
    ThumbnailRequestQueue();
    // Stops the queue (a waiting thread returns false) and closes it.
    ~ThumbnailRequestQueue();
    ThumbnailRequestQueue(const ThumbnailRequestQueue&) = delete;
    ThumbnailRequestQueue& operator=(const ThumbnailRequestQueue&) = delete;

    void PostRequest(int first, int last, int itemsPerRow, int rows);
    void PostRangesRequest(const std::vector<IntTriple_tag>& ranges, int lookAhead);
    // Blocks until a request is pending or the queue is stopped; false when
    // stopped. Hands out the request and its direction; the request becomes
    // the last one taken.
    bool WaitForRequest(ThumbnailRequest& request, int& direction);
    // The walk's abort test.
    bool HasPendingRequest();
    bool IsStopped() const { return stop.load(); }
    // Sets Stop once and wakes the thread.
    void Stop();
    // Clears Stop, the direction and both requests.
    void Reset();
    // How many stored requests released the thread (identical ones do not).
    int GetWakeCount();

private:
    void Store(const ThumbnailRequest& request);

    CRITICAL_SECTION lock;
    CSemaphore wake{0, 1};
    std::atomic<bool> stop{false};
    ThumbnailRequest pending;
    ThumbnailRequest last;
    int direction = kDirectionNone;
    int wakes = 0;
};
