#include "Common/foundation/Semaphore.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"

CSemaphore::CSemaphore() : CSemaphore(0, 1) {}

CSemaphore::CSemaphore(LONG initial, LONG maximum)
    : handle(::CreateSemaphoreW(nullptr, initial, maximum, nullptr)), securityAttributes(nullptr),
      initialCount(initial), maximumCount(maximum), name(nullptr)
{
}

BOOL CSemaphore::Close()
{
    if (!handle)
        return FALSE;
    const BOOL result = ::CloseHandle(handle);
    handle = nullptr;
    return result;
}

bool CSemaphore::Lock() { return Lock(INFINITE); }

namespace
{
thread_local bool t_ending = false;
}

bool CSemaphore::Lock(DWORD milliseconds)
{
    if (!handle)
        return false;
    const DWORD result = ::WaitForSingleObject(handle, milliseconds);
    if (result == WAIT_OBJECT_0)
        return true;
    // A thread that TerminateThread asked to end cannot wait any more: it
    // ends here, at its first wait after the request, its stack unwinding.
    if (result == WAIT_FAILED && ::GetLastError() == ERROR_OPERATION_ABORTED && !t_ending)
    {
        t_ending = true;
        ::ExitThread(0);
    }
    return false;
}

bool CSemaphore::Unlock()
{
    if (!handle)
        return false;
    return ::ReleaseSemaphore(handle, 1, nullptr) != FALSE;
}
