// CSemaphore: an unnamed counting semaphore used as the system's lock
// wherever a lock must be released by another thread or must not be entered
// twice (it is not re-entrant, even on the thread that holds it).
//
// The wrapper does not close its handle by itself: the owner calls Close in
// its own destructor. The default constructor makes a taken lock (count 0,
// maximum 1); an owner that wants a free lock calls Unlock once.
#pragma once

#include "Platform/win32/Types.h"

class CSemaphore
{
public:
    CSemaphore();
    CSemaphore(LONG initialCount, LONG maximumCount);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Closes the handle; the system's result (FALSE when already closed).
    BOOL Close();
    // Waits without time-out; true only when the semaphore was obtained. A
    // thread that TerminateThread asked to end ends inside its next Lock.
    bool Lock();
    // Waits at most `milliseconds`; false when the time ran out or the wait
    // failed.
    bool Lock(DWORD milliseconds);
    // Releases one count; false when the count is already at its maximum.
    bool Unlock();

    HANDLE GetHandle() const { return handle; }
    LONG GetInitialCount() const { return initialCount; }
    LONG GetMaximumCount() const { return maximumCount; }

private:
    HANDLE handle;
    void* securityAttributes; // stays null: default security
    LONG initialCount;
    LONG maximumCount;
    const WCHAR* name; // stays null: the semaphore has no name
};
