#include "Common/foundation/Observer.h"

int Observer::Update(Observable*, UpdateType*) { return 1; }

Observable::Observable() : lock(), changed(0) { lock.Unlock(); }

Observable::~Observable()
{
    lock.Close();
    observers.RemoveAll();
}

int Observable::Attach(Observer* observer)
{
    lock.Lock();
    const int result = observers.AddTail(observer);
    lock.Unlock();
    return result;
}

int Observable::Detach(Observer* observer)
{
    lock.Lock();
    const int result = observers.Remove(observer);
    lock.Unlock();
    return result;
}

int Observable::DetachAll()
{
    lock.Lock();
    observers.RemoveAll();
    lock.Unlock();
    return 1;
}

void Observable::NotifyLocked(UpdateType* what)
{
    for (auto* node = observers.GetHead(); node;)
    {
        if (Observer* observer = node->element)
            observer->Update(this, what);
        node = LinkedList<Observer*>::GetNext(node); // read after the call returns
    }
}

int Observable::Notify(UpdateType* what)
{
    lock.Lock();
    NotifyLocked(what);
    lock.Unlock();
    return 1;
}

int Observable::NotifyIfChanged(UpdateType* what)
{
    lock.Lock();
    if (changed)
    {
        NotifyLocked(what);
        changed = 0;
    }
    lock.Unlock();
    return 1;
}

int Observable::SetChanged()
{
    lock.Lock();
    const int previous = changed;
    changed = 1;
    lock.Unlock();
    return previous;
}

int Observable::ClearChanged()
{
    lock.Lock();
    const int previous = changed;
    changed = 0;
    lock.Unlock();
    return previous;
}

int Observable::HasChanged()
{
    lock.Lock();
    const int result = changed;
    lock.Unlock();
    return result;
}

int Observable::CountObservers()
{
    lock.Lock();
    const int result = observers.GetCount();
    lock.Unlock();
    return result;
}
