// The handle of a directory entry.
//
// Every CDirEntry is reached through DirEntryRefCountPtr, one pointer to a
// shared record {entry, count}. Every handle operation runs inside the one
// process-wide re-entrant lock DirEntryLock as well as changing the count
// with interlocked operations; destroying an empty handle does nothing.
//
// The folder layer keeps one handle of every entry it hands out. When a
// release leaves one reference, the entry's data manager is told
// (CDataManager::OnEntryUnreferenced) while the lock is still held; it drops
// the cached handle, which brings the count to 0 and deletes the entry in the
// same lock. An entry nobody caches is deleted with its last handle.
//
// An entry is wrapped once (by the code that creates it); every other holder
// copies that handle. Wrapping the same pointer a second time is an error.
#pragma once

#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

class CDirEntry;

struct DirEntryRefCountRep
{
    CDirEntry* entry;
    LONG count;
};

// The process-wide lock of every handle operation, created on first use.
CRITICAL_SECTION* GetDirEntryLock();

// Holds DirEntryLock for a scope.
class DirEntryLock
{
public:
    DirEntryLock() { EnterCriticalSection(GetDirEntryLock()); }
    ~DirEntryLock() { LeaveCriticalSection(GetDirEntryLock()); }
    DirEntryLock(const DirEntryLock&) = delete;
    DirEntryLock& operator=(const DirEntryLock&) = delete;
};

class DirEntryRefCountPtr
{
public:
    DirEntryRefCountPtr() : rep(nullptr) {}
    DirEntryRefCountPtr(CDirEntry* entry) : rep(nullptr) { Reset(entry); } // NOLINT: wraps a new entry
    DirEntryRefCountPtr(const DirEntryRefCountPtr& other) : rep(nullptr) { Assign(other); }
    DirEntryRefCountPtr(DirEntryRefCountPtr&& other) noexcept;
    ~DirEntryRefCountPtr()
    {
        // No other thread may use a handle being destroyed: an empty one
        // (moved from, or never set) has nothing to release and takes no lock.
        if (rep)
            Release();
    }

    DirEntryRefCountPtr& operator=(const DirEntryRefCountPtr& other)
    {
        Assign(other);
        return *this;
    }
    DirEntryRefCountPtr& operator=(DirEntryRefCountPtr&& other) noexcept;
    DirEntryRefCountPtr& operator=(CDirEntry* entry)
    {
        Reset(entry);
        return *this;
    }

    void Assign(const DirEntryRefCountPtr& other);
    // Wraps entry in a new record (empty for null).
    void Reset(CDirEntry* entry);
    void Release();

    bool IsNull() const { return rep == nullptr; }
    // The entry; the handle must not be empty.
    CDirEntry* Get() const { return rep->entry; }
    CDirEntry* GetSafe() const { return rep ? rep->entry : nullptr; }
    CDirEntry* operator->() const { return rep->entry; }
    explicit operator bool() const { return rep != nullptr; }

    bool operator==(const DirEntryRefCountPtr& other) const { return rep == other.rep; }
    bool operator!=(const DirEntryRefCountPtr& other) const { return rep != other.rep; }
    bool operator==(const CDirEntry* entry) const { return GetSafe() == entry; }
    bool operator!=(const CDirEntry* entry) const { return GetSafe() != entry; }

    // The current count of the shared record (0 for an empty handle); for
    // diagnostics and tests.
    LONG GetRefCount() const;

private:
    friend void MoveIntoEmptySlots(DirEntryRefCountPtr* from, DirEntryRefCountPtr* to, int count);
    DirEntryRefCountRep* rep;
};

// Moves count handles into empty handles under one taking of the lock (an
// entry table growing moves all it holds).
void MoveIntoEmptySlots(DirEntryRefCountPtr* from, DirEntryRefCountPtr* to, int count);

// The free function of entry tables: empties its copy of the handle.
void ReleaseDirEntryRef(DirEntryRefCountPtr handle);
