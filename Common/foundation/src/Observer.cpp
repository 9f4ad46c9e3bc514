/*
 * Keeps a list of observers and a changed flag, and calls the observers while holding the lock. An
 * Update may call back into the same Observable on the notifying thread, to attach, detach or even
 * notify again. Enter recognises that thread and skips the lock, and detaching during a notice
 * only empties entries. The outermost notice unlinks them once its walk is over.
 */
#include "Common/foundation/Observer.h"

#include "Platform/win32/Threads.h"

int Observer::Update(Observable*, UpdateType*) { return 1; }

Observable::Observable() : lock(), changed(0) { lock.Unlock(); }

Observable::~Observable()
{
    lock.Close();
    observers.RemoveAll();
}

bool Observable::Enter()
{
    // The notifying thread already holds the lock, so it goes on without taking it again. The id
    // is stored only under the lock, so another thread cannot find its own id here. The result
    // goes to Leave, which unlocks only what this call locked.
    if (notifyingThread.load(std::memory_order_acquire) == GetCurrentThreadId())
        return false;
    lock.Lock();
    return true;
}

void Observable::Leave(bool entered)
{
    if (entered)
        lock.Unlock();
}

int Observable::Attach(Observer* observer)
{
    const bool entered = Enter();
    const int result = observers.AddTail(observer);
    Leave(entered);
    return result;
}

int Observable::Detach(Observer* observer)
{
    const bool entered = Enter();
    int result = 0;
    if (depth == 0)
        result = observers.Remove(observer);
    else
        // A notice walks the list: the entry stays, emptied, until it ends.
        for (auto* node = observers.GetHead(); node; node = LinkedList<Observer*>::GetNext(node))
            if (node->element == observer && observer)
            {
                node->element = nullptr;
                // Counts entries that are still linked but hold null. CountObservers subtracts
                // them: three nodes with one emptied give 2.
                ++emptied;
                result = 1;
                break;
            }
    Leave(entered);
    return result;
}

int Observable::DetachAll()
{
    const bool entered = Enter();
    if (depth == 0)
        observers.RemoveAll();
    else
        for (auto* node = observers.GetHead(); node; node = LinkedList<Observer*>::GetNext(node))
            if (node->element)
            {
                node->element = nullptr;
                ++emptied;
            }
    Leave(entered);
    return 1;
}

void Observable::NotifyLocked(UpdateType* what)
{
    // A nested Notify finds this thread's own id here and restores it at the end, so the outer
    // notice is still recognised as running.
    const DWORD outer = notifyingThread.load(std::memory_order_relaxed);
    notifyingThread.store(GetCurrentThreadId(), std::memory_order_release);
    ++depth;
    // Observers attached by an Update come after the tail seen here.
    auto* const last = observers.GetTail();
    for (auto* node = observers.GetHead(); node;)
    {
        if (Observer* observer = node->element)
            observer->Update(this, what);
        // Nodes are not unlinked while depth is above 0, so the tail taken before the walk is
        // still in the list.
        if (node == last)
            break;
        node = LinkedList<Observer*>::GetNext(node); // read after the call returns
    }
    // Only the outermost notice unlinks nodes, because an outer walk may be standing on one of
    // them.
    if (--depth == 0 && emptied > 0)
    {
        for (auto* node = observers.GetHead(); node;)
        {
            auto* next = LinkedList<Observer*>::GetNext(node);
            if (!node->element)
                observers.RemoveNode(node);
            node = next;
        }
        emptied = 0;
    }
    notifyingThread.store(outer, std::memory_order_release);
}

int Observable::Notify(UpdateType* what)
{
    const bool entered = Enter();
    NotifyLocked(what);
    Leave(entered);
    return 1;
}

int Observable::NotifyIfChanged(UpdateType* what)
{
    const bool entered = Enter();
    if (changed)
    {
        NotifyLocked(what);
        // Cleared after the notice, so HasChanged still returns 1 inside an Update, and a
        // SetChanged made there is cleared too.
        changed = 0;
    }
    Leave(entered);
    return 1;
}

int Observable::SetChanged()
{
    const bool entered = Enter();
    const int previous = changed;
    changed = 1;
    Leave(entered);
    return previous;
}

int Observable::ClearChanged()
{
    const bool entered = Enter();
    const int previous = changed;
    changed = 0;
    Leave(entered);
    return previous;
}

int Observable::HasChanged()
{
    const bool entered = Enter();
    const int result = changed;
    Leave(entered);
    return result;
}

int Observable::CountObservers()
{
    const bool entered = Enter();
    const int result = observers.GetCount() - emptied;
    Leave(entered);
    return result;
}
