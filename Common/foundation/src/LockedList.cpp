#include "Common/foundation/LockedList.h"

#include <new>

LockedList::LockedList(ReleaseRoutine releaseRoutine)
    : first(nullptr), last(nullptr), count(0), section{}, release(releaseRoutine)
{
    ::InitializeCriticalSection(&section);
}

LockedList::~LockedList()
{
    Clear();
    ::DeleteCriticalSection(&section);
    while (first)
    {
        Node* next = first->next;
        delete first;
        first = next;
    }
}

void LockedList::Lock() { ::EnterCriticalSection(&section); }
void LockedList::Unlock() { ::LeaveCriticalSection(&section); }

int LockedList::GetCount()
{
    Lock();
    const int n = count;
    Unlock();
    return n;
}

int LockedList::Add(void* item)
{
    Node* node = new (std::nothrow) Node{item, nullptr, nullptr};
    if (!node)
        return 0;
    Lock();
    node->previous = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
    Unlock();
    return 1;
}

void* LockedList::GetAt(int index)
{
    if (index < 0 || index >= count)
        return nullptr;
    Node* node;
    if (index < count / 2)
    {
        node = first;
        for (int i = 0; i < index; ++i)
            node = node->next;
    }
    else
    {
        node = last;
        for (int i = 0; i < count - index - 1; ++i)
            node = node->previous;
    }
    return node->item;
}

void LockedList::Unlink(Node* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last = node->previous;
    --count;
    delete node;
}

int LockedList::Remove(void* item)
{
    Lock();
    int found = 0;
    for (Node* node = first; node; node = node->next)
    {
        if (node->item == item)
        {
            Unlink(node);
            found = 1;
            break;
        }
    }
    Unlock();
    return found;
}

void* LockedList::PopFront()
{
    Lock();
    void* item = nullptr;
    if (first)
    {
        item = first->item;
        Unlink(first);
    }
    Unlock();
    return item;
}

void* LockedList::PopBack()
{
    Lock();
    void* item = nullptr;
    if (last)
    {
        item = last->item;
        Unlink(last);
    }
    Unlock();
    return item;
}

void LockedList::Clear()
{
    Lock();
    while (first)
    {
        void* item = first->item;
        if (!item)
            break;
        Unlink(first);
        if (release)
            release(item);
    }
    Unlock();
}
