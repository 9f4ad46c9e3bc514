// Observer and Observable: synchronous notification of the observers
// attached to an observable, with a notification object derived from
// UpdateType.
//
// Notify runs every Observer::Update on the calling thread while holding the
// observable's lock; other threads' calls wait until it has ended. An Update
// may attach, detach or notify on the observable that is notifying it: on
// the notifying thread those calls do not take the lock again. An observer
// attached during a notice hears the next one; one detached before its turn
// hears nothing more (its entry is emptied and dropped once the outermost
// notice ends).
#pragma once

#include <atomic>

#include "Common/foundation/LinkedList.h"
#include "Common/foundation/Semaphore.h"

// The base of every notification object. The notifier creates and frees it;
// observers only read it during the call. The sender sets the kind.
class UpdateType
{
public:
    UpdateType() = default;
    virtual ~UpdateType() = default;

    int kind = 0;
};

class Observable;

class Observer
{
public:
    Observer() = default;
    // Not virtual: an observer is never deleted through an Observer pointer.
    ~Observer() = default;

    // Reserved; no observer overrides it and notification does not call it.
    virtual bool Reserved(void*) { return true; }
    // Called for every notification; the result is not looked at.
    virtual int Update(Observable* from, UpdateType* what);
};

class Observable
{
public:
    Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    // Closes the lock and forgets the observers (they are not told).
    ~Observable();

    // Appends the observer, even when it is attached already; 0 when out of
    // memory.
    int Attach(Observer* observer);
    // Removes the first attachment of the observer; 0 when it was not attached.
    int Detach(Observer* observer);
    int DetachAll();
    // Calls Update(this, what) on every attached observer, in order of
    // attachment; 1.
    int Notify(UpdateType* what);
    // Notifies and clears the changed flag when it is set; 1 in both cases.
    int NotifyIfChanged(UpdateType* what);
    // Each answers the flag's previous value.
    int SetChanged();
    int ClearChanged();
    int HasChanged();
    int CountObservers();

private:
    // Takes the lock unless this thread holds it for a notice; false when
    // it did not take it (nothing to release).
    bool Enter();
    void Leave(bool entered);
    void NotifyLocked(UpdateType* what);

    LinkedList<Observer*> observers;
    CSemaphore lock;
    LONG changed;
    // The thread that notifies (0 when none), how deep its notices are
    // nested, and how many emptied entries wait for the end of them.
    std::atomic<DWORD> notifyingThread{0};
    int depth = 0;
    int emptied = 0;
};
