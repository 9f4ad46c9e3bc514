// LockedList: a doubly linked list of raw pointers guarded by a critical
// section. The list does not own its items, except that Clear hands each to
// the release routine given at construction.
//
// Every operation but GetAt takes the list's lock; callers bracket GetAt
// walks with Lock and Unlock.
#pragma once

#include "Common/foundation/LinkedList.h"
#include "Platform/win32/Sync.h"

class LockedList
{
public:
    using ReleaseRoutine = void (*)(void* item);

    // `release` cleans up and frees an item in Clear; null leaves items alone.
    explicit LockedList(ReleaseRoutine release = nullptr);
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    ~LockedList();

    void Lock();
    void Unlock();
    int GetCount();
    // Appends at the end; 1, or 0 when no node could be allocated.
    int Add(void* item);
    // Without locking: walks from the nearer end. index must lie in
    // 0..count-1; null outside.
    void* GetAt(int index);
    // Unlinks the first node (from the front) holding the item; 1 when found.
    int Remove(void* item);
    void* PopFront();
    void* PopBack();
    // Takes nodes from the front and hands each item to the release routine;
    // a null item ends the clearing.
    void Clear();

private:
    LinkedList<void*> items; // guarded by `section`
    CRITICAL_SECTION section;
    ReleaseRoutine release;
};
