#include "Platform/win32/WideString.h"
#include "Common/items/DirEntryRefCountPtr.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"

#include <new>

CRITICAL_SECTION* GetDirEntryLock()
{
    struct Lock
    {
        Lock() { InitializeCriticalSection(&section); }
        CRITICAL_SECTION section;
    };
    static Lock lock; // lives to the end of the process: entries may outlive every factory
    return &lock.section;
}

DirEntryRefCountPtr::DirEntryRefCountPtr(DirEntryRefCountPtr&& other) noexcept : rep(nullptr)
{
    DirEntryLock lock;
    rep = other.rep;
    other.rep = nullptr;
}

DirEntryRefCountPtr& DirEntryRefCountPtr::operator=(DirEntryRefCountPtr&& other) noexcept
{
    if (this == &other)
        return *this;
    DirEntryLock lock;
    if (rep == other.rep)
    {
        other.Release(); // the two handles shared one record: drop the second reference
        return *this;
    }
    Release();
    rep = other.rep;
    other.rep = nullptr;
    return *this;
}

void DirEntryRefCountPtr::Release()
{
    DirEntryLock lock;
    DirEntryRefCountRep* record = rep;
    rep = nullptr;
    if (!record)
        return;
    LONG count = InterlockedDecrement(&record->count);
    if (count == 1)
    {
        // One reference left: the folder layer's cached one. Its data
        // manager drops it, which deletes the entry in a nested release.
        // A manager destroyed while the entry lived on is not called.
        if (CDataManager* dm = record->entry->GetDataManager(); dm && CDataManager::IsLive(dm))
            dm->OnEntryUnreferenced(record->entry);
    }
    else if (count == 0)
    {
        delete record->entry;
        delete record;
    }
}

void DirEntryRefCountPtr::Assign(const DirEntryRefCountPtr& other)
{
    DirEntryLock lock;
    if (rep == other.rep)
        return;
    DirEntryRefCountRep* fresh = other.rep;
    if (fresh)
        InterlockedIncrement(&fresh->count); // before the release: other may be held only through this handle's entry
    Release();
    rep = fresh;
}

void DirEntryRefCountPtr::Reset(CDirEntry* entry)
{
    DirEntryLock lock;
    Release();
    if (!entry)
        return;
    rep = new (std::nothrow) DirEntryRefCountRep{entry, 0};
    if (rep)
        InterlockedIncrement(&rep->count);
}

LONG DirEntryRefCountPtr::GetRefCount() const
{
    DirEntryLock lock;
    return rep ? rep->count : 0;
}

void ReleaseDirEntryRef(DirEntryRefCountPtr handle) { handle.Release(); }

void MoveIntoEmptySlots(DirEntryRefCountPtr* from, DirEntryRefCountPtr* to, int count)
{
    DirEntryLock lock;
    for (int i = 0; i < count; ++i)
    {
        to[i].rep = from[i].rep;
        from[i].rep = nullptr;
    }
}
