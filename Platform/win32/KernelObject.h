// Kernel objects behind HANDLEs.
//
// Every HANDLE the layer hands out (events, semaphores, mutexes, threads,
// files, mappings, find handles, registry-change waits ...) is a number in one
// process-wide table that maps it to a shared KernelObject. Numbers are never
// reused, so a stale handle is an error, never another object. CloseHandle
// removes the number; the object lives on while a caller still holds it (a
// thread waiting on an event keeps the event alive).
#pragma once

#include "Platform/win32/Types.h"

#include <memory>

namespace win32
{

class KernelObject
{
public:
    virtual ~KernelObject();
    // Short kind name for diagnostics ("Event", "File", ...).
    virtual const char* KindName() const = 0;
};

// Registers an object and returns its new handle (never NULL, never
// INVALID_HANDLE_VALUE, never reused).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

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

// Removes a handle from the table; the object is released with its last
// holder. False (ERROR_INVALID_HANDLE) when the handle is not open.
bool UnregisterHandle(HANDLE handle);

// Number of open handles (tests use it to find leaks).
std::size_t OpenHandleCount();

} // namespace win32

BOOL CloseHandle(HANDLE handle);
