/*
 * Keeps untyped pointers in a linked list guarded by a critical section and can hand leftover
 * items to a release callback. Adding, removing, popping, counting and clearing enter the section
 * themselves. GetAt does not, so a caller sharing the list between threads holds Lock around it
 * and around its use of the result.
 */
#include "Common/foundation/LockedList.h"

LockedList::LockedList(ReleaseRoutine releaseRoutine) : section{}, release(releaseRoutine)
{
    ::InitializeCriticalSection(&section);
}

LockedList::~LockedList()
{
    // Clear enters the section, so it must run before the section is deleted.
    Clear();
    ::DeleteCriticalSection(&section);
    // The nodes a null item kept from Clear go with `items`.
}

void LockedList::Lock() { ::EnterCriticalSection(&section); }
void LockedList::Unlock() { ::LeaveCriticalSection(&section); }

int LockedList::GetCount()
{
    win32::SectionLock held(&section);
    return items.GetCount();
}

int LockedList::Add(void* item)
{
    win32::SectionLock held(&section);
    return items.AddTail(item);
}

void* LockedList::GetAt(int index)
{
    const int count = items.GetCount();
    if (index < 0 || index >= count)
        return nullptr;
    using Node = LinkedList<void*>::Node;
    const Node* node;
    // Walks from the nearer end: with 10 items, index 7 starts at the tail and takes 10 - 7 - 1 =
    // 2 steps back.
    if (index < count / 2)
    {
        node = items.GetHead();
        for (int i = 0; i < index; ++i)
            node = node->next;
    }
    else
    {
        node = items.GetTail();
        for (int i = 0; i < count - index - 1; ++i)
            node = node->previous;
    }
    return node->element;
}

int LockedList::Remove(void* item)
{
    win32::SectionLock held(&section);
    return items.Remove(item);
}

void* LockedList::PopFront()
{
    win32::SectionLock held(&section);
    return items.RemoveHead();
}

void* LockedList::PopBack()
{
    win32::SectionLock held(&section);
    return items.RemoveTail();
}

void LockedList::Clear()
{
    win32::SectionLock held(&section);
    while (!items.IsEmpty() && items.GetHead()->element)
    {
        void* item = items.RemoveHead();
        if (release)
            release(item);
    }
}
