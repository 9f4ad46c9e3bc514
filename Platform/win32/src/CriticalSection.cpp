#include "Platform/win32/Sync.h"

#include <mutex>
#include <unistd.h>

namespace
{
// A zero-filled section that was never initialised gets its lock on first
// use; this guards that one step.
std::mutex& LazyInitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::atomic_ref<DWORD> Owner(LPCRITICAL_SECTION section)
{
    return std::atomic_ref<DWORD>(section->OwningThread);
}

std::mutex& Lock(LPCRITICAL_SECTION section)
{
    std::atomic_ref<void*> impl(section->LockImpl);
    void* lock = impl.load(std::memory_order_acquire);
    if (!lock)
    {
        std::lock_guard guard(LazyInitLock());
        lock = impl.load(std::memory_order_acquire);
        if (!lock)
        {
            lock = new std::mutex;
            impl.store(lock, std::memory_order_release);
        }
    }
    return *static_cast<std::mutex*>(lock);
}

DWORD Self()
{
    thread_local const DWORD id = static_cast<DWORD>(::gettid());
    return id;
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->LockImpl = new std::mutex;
    section->OwningThread = 0;
    section->RecursionCount = 0;
    section->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    InitializeCriticalSection(section);
    section->SpinCount = spinCount;
    return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD)
{
    return InitializeCriticalSectionAndSpinCount(section, spinCount);
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    const DWORD previous = section->SpinCount;
    section->SpinCount = spinCount;
    return previous;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    const DWORD self = Self();
    if (Owner(section).load(std::memory_order_relaxed) == self)
    {
        ++section->RecursionCount;
        return;
    }
    Lock(section).lock();
    Owner(section).store(self, std::memory_order_relaxed);
    section->RecursionCount = 1;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    const DWORD self = Self();
    if (Owner(section).load(std::memory_order_relaxed) == self)
    {
        ++section->RecursionCount;
        return TRUE;
    }
    if (!Lock(section).try_lock())
        return FALSE;
    Owner(section).store(self, std::memory_order_relaxed);
    section->RecursionCount = 1;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (Owner(section).load(std::memory_order_relaxed) != Self() || section->RecursionCount <= 0)
        return;
    if (--section->RecursionCount == 0)
    {
        Owner(section).store(0, std::memory_order_relaxed);
        Lock(section).unlock();
    }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete static_cast<std::mutex*>(section->LockImpl);
    section->LockImpl = nullptr;
    section->OwningThread = 0;
    section->RecursionCount = 0;
}
