// Kernel objects behind HANDLEs.
//
// Every HANDLE the layer hands out (events, semaphores, mutexes, threads,
// files, mappings, find handles, registry-change waits ...) is a number in one
// process-wide table that maps it to a shared KernelObject. Numbers are never
// reused, so a stale handle is an error, never another object. CloseHandle
// removes the number; the object lives on while a caller still holds it (a
// thread waiting on an event keeps the event alive). The table counts the
// handles open on each object, and an object learns when its last one closes
// (a mutex goes with its last handle, owned or not).
#pragma once

#include "Platform/win32/Types.h"

#include <atomic>
#include <memory>

namespace win32
{

class KernelObject
{
public:
    virtual ~KernelObject();
    // Short kind name for diagnostics ("Event", "File", ...).
    virtual const char* KindName() const = 0;

    // The handles of this process open on the object.
    int OpenHandles() const { return openHandles.load(std::memory_order_acquire); }
    // One more handle is about to be registered for the object: name lookups
    // count it under their own lock, before RegisterCountedHandle, so that a
    // last handle closing meanwhile sees it.
    void AddOpenHandle() { openHandles.fetch_add(1, std::memory_order_acq_rel); }

protected:
    // The count of open handles fell to 0 (CloseHandle of the last one, on
    // the closing thread, outside the handle table's lock). Nothing by
    // default; the object itself lives on while a holder keeps it.
    virtual void LastHandleClosed();

private:
    friend bool UnregisterHandle(HANDLE handle);
    std::atomic<int> openHandles{0};
};

// Registers an object and returns its new handle (never NULL, never
// INVALID_HANDLE_VALUE, never reused).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The same for an object whose count of open handles the caller has raised
// already (AddOpenHandle).
HANDLE RegisterCountedHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null (last error ERROR_INVALID_HANDLE) when
// the handle is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object behind a handle if it is of type T, else null with
// ERROR_INVALID_HANDLE.
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Removes a handle from the table; the object hears of its last handle
// closing and is released with its last holder. False (ERROR_INVALID_HANDLE)
// when the handle is not open.
bool UnregisterHandle(HANDLE handle);

// Number of open handles (tests use it to find leaks).
std::size_t OpenHandleCount();

} // namespace win32

BOOL CloseHandle(HANDLE handle);
