#include "Common/foundation/DispatchQueue.h"

#include <new>

CDispatchingQueue::CDispatchingQueue()
    : first(nullptr), last(nullptr), count(0), capacity(1000), open(0), closing(0), signal(0, 1), section{}
{
    ::InitializeCriticalSection(&section);
}

CDispatchingQueue::~CDispatchingQueue()
{
    Close();
    ::DeleteCriticalSection(&section);
    signal.Close();
    while (first)
    {
        Node* next = first->next;
        delete first;
        first = next;
    }
}

int CDispatchingQueue::Open(int newCapacity)
{
    ::EnterCriticalSection(&section);
    int result = 0;
    if (!open)
    {
        open = 1;
        capacity = newCapacity;
        closing = 0;
        result = 1;
    }
    ::LeaveCriticalSection(&section);
    return result;
}

int CDispatchingQueue::IsOpen()
{
    ::EnterCriticalSection(&section);
    const int result = open;
    ::LeaveCriticalSection(&section);
    return result;
}

int CDispatchingQueue::IsClosing()
{
    ::EnterCriticalSection(&section);
    const int result = closing;
    ::LeaveCriticalSection(&section);
    return result;
}

int CDispatchingQueue::GetCount()
{
    ::EnterCriticalSection(&section);
    const int result = count;
    ::LeaveCriticalSection(&section);
    return result;
}

void CDispatchingQueue::SetCapacity(int n)
{
    ::EnterCriticalSection(&section);
    capacity = n;
    ::LeaveCriticalSection(&section);
}

int CDispatchingQueue::IsFull()
{
    ::EnterCriticalSection(&section);
    const int result = count >= capacity ? 1 : 0;
    ::LeaveCriticalSection(&section);
    return result;
}

void CDispatchingQueue::Unlink(Node* node)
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

void* CDispatchingQueue::TakeFirst()
{
    if (!first)
        return nullptr;
    void* item = first->item;
    Unlink(first);
    return item;
}

int CDispatchingQueue::Push(void* item)
{
    ::EnterCriticalSection(&section);
    if (count >= capacity)
    {
        ::LeaveCriticalSection(&section);
        return 0;
    }
    Node* node = new (std::nothrow) Node{item, last, nullptr};
    if (!node)
    {
        ::LeaveCriticalSection(&section);
        return 0;
    }
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
    ::LeaveCriticalSection(&section);
    signal.Unlock(); // the count stays at 1 at most: one pending wake-up
    return 1;
}

void* CDispatchingQueue::TryPop()
{
    ::EnterCriticalSection(&section);
    void* item = TakeFirst();
    ::LeaveCriticalSection(&section);
    return item;
}

void* CDispatchingQueue::Pop()
{
    for (;;)
    {
        ::EnterCriticalSection(&section);
        if (first)
        {
            void* item = TakeFirst();
            const bool more = first != nullptr;
            ::LeaveCriticalSection(&section);
            if (more)
                signal.Unlock(); // items remain: let a second consumer look too
            return item;
        }
        const bool isClosing = closing != 0;
        ::LeaveCriticalSection(&section);
        if (isClosing)
        {
            signal.Unlock(); // hand the close on to the next waiting consumer
            return nullptr;
        }
        if (!signal.Lock())
            return nullptr;
        ::EnterCriticalSection(&section);
        const bool closedMeanwhile = closing != 0;
        ::LeaveCriticalSection(&section);
        if (closedMeanwhile)
        {
            signal.Unlock();
            return nullptr;
        }
    }
}

int CDispatchingQueue::Remove(void* item)
{
    ::EnterCriticalSection(&section);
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
    ::LeaveCriticalSection(&section);
    return found;
}

void CDispatchingQueue::Close()
{
    ::EnterCriticalSection(&section);
    if (open)
    {
        closing = 1;
        signal.Unlock(); // every woken consumer hands it on (see Pop)
        while (first && first->item)
            Unlink(first);
        open = 0;
    }
    ::LeaveCriticalSection(&section);
}
