/*
 * Implements counted handles to directory entries and a table that holds them. Handles to the same
 * entry share a record with a count, and Release is where references are given up, under one
 * process-wide lock. Until SetLock supplies that lock, Release does nothing, and the assigning
 * methods notice this because rep is still set afterwards. The table reorders by moving handles,
 * which leaves the counts alone.
 */
#include "Common/plugins/IDirRefTable.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<CRITICAL_SECTION*> releaseLock{nullptr};
std::atomic<CIDirEntryRefCountPtr::OwnerNotification> ownerNotification{nullptr};
} // namespace

void CIDirEntryRefCountPtr::SetLock(CRITICAL_SECTION* lock)
{
    // Only the pointer is kept, so the critical section must outlive the handles that use it.
    releaseLock = lock;
}

void CIDirEntryRefCountPtr::SetOwnerNotification(OwnerNotification notify)
{
    ownerNotification = notify;
}

CIDirEntryRefCountPtr::CIDirEntryRefCountPtr(const CIDirEntryRefCountPtr& other) : rep(other.rep)
{
    if (rep)
        InterlockedIncrement(&rep->count);
}

CIDirEntryRefCountPtr& CIDirEntryRefCountPtr::operator=(CIDirEntryRefCountPtr&& other) noexcept
{
    // If both handles already share a record nothing moves: other keeps its own reference and
    // gives it up later.
    if (this != &other && rep != other.rep)
    {
        Release();
        if (rep)
            return *this; // no lock yet: this handle keeps its record
        rep = other.rep;
        other.rep = nullptr;
    }
    return *this;
}

void CIDirEntryRefCountPtr::Assign(const CIDirEntryRefCountPtr& other)
{
    if (rep == other.rep)
        return;
    Release();
    if (rep)
        return;
    rep = other.rep;
    if (rep)
        InterlockedIncrement(&rep->count);
}

void CIDirEntryRefCountPtr::Reset(IDirEntry* entry)
{
    Release();
    if (rep)
        return;
    // The new handle is the first reference. A null entry leaves the handle empty.
    if (entry)
        rep = new CIDirEntryRefCountRep{entry, 1};
}

void CIDirEntryRefCountPtr::Release()
{
    CRITICAL_SECTION* lock = releaseLock.load();
    if (!rep || !lock)
        return;
    EnterCriticalSection(lock);
    LONG left = InterlockedDecrement(&rep->count);
    // Going from 2 to 1 tells the owner that a single handle remains. The callback runs with the
    // lock held.
    if (left == 1)
    {
        if (OwnerNotification notify = ownerNotification.load())
            notify(rep->entry);
    }
    else if (left == 0)
    {
        // Only the counting record is deleted; the entry itself is not.
        rep->entry = nullptr;
        delete rep;
    }
    rep = nullptr;
    LeaveCriticalSection(lock);
}

// The table owns its handles by holding them: a slot that is emptied or
// destroyed releases its reference, so no element callback is needed (one
// would take a counted copy and tell owners about references that are not
// going away). Handles move between slots without counting.
CIDirRefTable::CIDirRefTable() : STable<IDirEntry, CIDirEntryRefCountPtr>(32, nullptr)
{
    SetOwnsItems(1);
}

void CIDirRefTable::Add(CIDirEntryRefCountPtr handle)
{
    Table::Add(std::move(handle));
}

void CIDirRefTable::Delete(int index)
{
    RemoveAt(index);
}

void CIDirRefTable::RemoveAt(int index)
{
    if (index < 0 || index >= this->count)
        return;
    Table::Detach(index);
}

void CIDirRefTable::Move(int from, int to)
{
    if (from < 0 || from >= this->count || to < 0 || to >= this->count || from == to)
        return;
    // Handles between the two positions shift by one. With A B C D, moving 0 to 2 gives B C A D,
    // and moving 2 to 0 gives C A B D.
    if (from < to)
        std::rotate(this->items + from, this->items + from + 1, this->items + to + 1);
    else
        std::rotate(this->items + to, this->items + from, this->items + from + 1);
}

void CIDirRefTable::InsertAt(int index, CIDirEntryRefCountPtr handle)
{
    if (index < 0 || index > this->count || handle.IsNull())
        return;
    Table::Add(std::move(handle));
    // The handle was appended and is now rotated into place: X inserted at 1 into A B C goes from
    // A B C X to A X B C. An index equal to the old count leaves it at the end.
    std::rotate(this->items + index, this->items + this->count - 1, this->items + this->count);
}
