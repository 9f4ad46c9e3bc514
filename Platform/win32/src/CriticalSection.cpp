#include "Platform/win32/Sync.h"

#include <bit>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The section's lock word is its LockImpl slot itself: free, held, or held
// with a thread asleep on it (a futex on the slot's low 32 bits). Nothing is
// allocated, so a zero-filled section that was never initialised is ready,
// and taking a free lock touches only the section's own cache line.
static_assert(std::endian::native == std::endian::little, "the futex word is the slot's low half");
void* const kFree = nullptr;
void* const kHeld = reinterpret_cast<void*>(std::uintptr_t(1));
void* const kContended = reinterpret_cast<void*>(std::uintptr_t(2));
constexpr int kContendedWord = 2;

std::atomic_ref<DWORD> Owner(LPCRITICAL_SECTION section)
{
    return std::atomic_ref<DWORD>(section->OwningThread);
}

std::atomic_ref<void*> Word(LPCRITICAL_SECTION section) { return std::atomic_ref<void*>(section->LockImpl); }

int* FutexAddress(LPCRITICAL_SECTION section) { return reinterpret_cast<int*>(&section->LockImpl); }

bool TryAcquire(LPCRITICAL_SECTION section)
{
    void* expected = kFree;
    return Word(section).compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                                 std::memory_order_relaxed);
}

void Acquire(LPCRITICAL_SECTION section)
{
    if (TryAcquire(section))
        return;
    // Held: mark it contended and sleep until a release wakes a waiter. The
    // lock taken after sleeping stays marked, since others may still wait.
    while (Word(section).exchange(kContended, std::memory_order_acquire) != kFree)
        ::syscall(SYS_futex, FutexAddress(section), FUTEX_WAIT_PRIVATE, kContendedWord, nullptr, nullptr, 0);
}

void Release(LPCRITICAL_SECTION section)
{
    if (Word(section).exchange(kFree, std::memory_order_release) == kContended)
        ::syscall(SYS_futex, FutexAddress(section), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

DWORD Self()
{
    thread_local const DWORD id = static_cast<DWORD>(::gettid());
    return id;
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->LockImpl = kFree;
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
    Acquire(section);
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
    if (!TryAcquire(section))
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
        Release(section);
    }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    section->LockImpl = kFree;
    section->OwningThread = 0;
    section->RecursionCount = 0;
}
