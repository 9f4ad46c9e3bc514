#include "Common/foundation/DispatchQueue.h"

CDispatchingQueue::CDispatchingQueue() : capacity(1000), open(0), closing(0), signal(0, 1), section{}
{
    ::InitializeCriticalSection(&section);
}

CDispatchingQueue::~CDispatchingQueue()
{
    Close();
    ::DeleteCriticalSection(&section);
    signal.Close();
    // The nodes a null item kept from Close go with `items`.
}

int CDispatchingQueue::Open(int newCapacity)
{
    win32::SectionLock held(&section);
    if (open)
        return 0;
    open = 1;
    capacity = newCapacity;
    closing = 0;
    return 1;
}

int CDispatchingQueue::IsOpen()
{
    win32::SectionLock held(&section);
    return open;
}

int CDispatchingQueue::IsClosing()
{
    win32::SectionLock held(&section);
    return closing;
}

int CDispatchingQueue::GetCount()
{
    win32::SectionLock held(&section);
    return items.GetCount();
}

void CDispatchingQueue::SetCapacity(int n)
{
    win32::SectionLock held(&section);
    capacity = n;
}

int CDispatchingQueue::IsFull()
{
    win32::SectionLock held(&section);
    return items.GetCount() >= capacity ? 1 : 0;
}

int CDispatchingQueue::Push(void* item)
{
    win32::SectionLock held(&section);
    if (items.GetCount() >= capacity || !items.AddTail(item))
        return 0;
    held.Leave();
    signal.Unlock(); // the count stays at 1 at most: one pending wake-up
    return 1;
}

void* CDispatchingQueue::TryPop()
{
    win32::SectionLock held(&section);
    return items.RemoveHead();
}

void* CDispatchingQueue::Pop()
{
    for (;;)
    {
        win32::SectionLock held(&section);
        if (!items.IsEmpty())
        {
            void* item = items.RemoveHead();
            const bool more = !items.IsEmpty();
            held.Leave();
            if (more)
                signal.Unlock(); // items remain: let a second consumer look too
            return item;
        }
        const bool isClosing = closing != 0;
        held.Leave();
        if (isClosing)
        {
            signal.Unlock(); // hand the close on to the next waiting consumer
            return nullptr;
        }
        if (!signal.Lock())
            return nullptr;
        if (IsClosing())
        {
            signal.Unlock();
            return nullptr;
        }
    }
}

int CDispatchingQueue::Remove(void* item)
{
    win32::SectionLock held(&section);
    return items.Remove(item);
}

void CDispatchingQueue::Close()
{
    win32::SectionLock held(&section);
    if (open)
    {
        closing = 1;
        signal.Unlock(); // every woken consumer hands it on (see Pop)
        while (!items.IsEmpty() && items.GetHead()->element)
            items.RemoveHead();
        open = 0;
    }
}
