// Events, semaphores, mutexes, waits, critical sections and interlocked
// operations.
//
// Events, semaphores and mutexes are Waitable objects behind HANDLEs (see
// Waitable.h). A name makes an object shared: named events are shared within
// the process; named mutexes and semaphores are shared between processes (see
// NamedObjects.h). Creating an object whose name exists returns a handle to
// the existing one with the last error ERROR_ALREADY_EXISTS.
#pragma once

#include "Platform/win32/Waitable.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Access rights (accepted and ignored: every handle has full access).
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x1F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x1F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x1F0003u
#define CREATE_EVENT_MANUAL_RESET 0x00000001u
#define CREATE_EVENT_INITIAL_SET 0x00000002u
#define CREATE_MUTEX_INITIAL_OWNER 0x00000001u

namespace win32
{
// An event: manual-reset events stay set until reset and release every
// waiter; auto-reset events release one waiter and reset themselves.
class Event : public Waitable
{
public:
    Event(bool manualReset, bool initialState);
    const char* KindName() const override { return "Event"; }
    void Set();
    void Reset();
    // Releases the threads waiting now (all, or one for auto-reset) and
    // leaves the event reset.
    void Pulse();
    bool IsSet() const;

    bool IsSignalled(WaitContext& waiter) override;
    bool Acquire(WaitContext& waiter) override;
    void WaiterLeft(WaitContext& waiter) override;

private:
    const bool manualReset_;
    bool signalled_;
    std::vector<const WaitContext*> pulsed; // waiters a pulse released
};

// A counting semaphore: a wait takes one unit; Release gives units back up
// to the maximum.
class Semaphore : public Waitable
{
public:
    Semaphore(LONG initialCount, LONG maximumCount);
    const char* KindName() const override { return "Semaphore"; }
    // False (ERROR_TOO_MANY_POSTS, count unchanged) past the maximum.
    virtual bool Release(LONG count, LONG* previousCount);

    bool IsSignalled(WaitContext& waiter) override;
    bool Acquire(WaitContext& waiter) override;

protected:
    LONG count_;
    const LONG maximum_;
};

// A mutex owned by one thread at a time, recursively; a thread that ends
// owning it leaves it abandoned for the next owner to learn.
class Mutex : public Waitable
{
public:
    Mutex();
    const char* KindName() const override { return "Mutex"; }
    // Under WaitMutex(): makes `owner` the owner (the initial owner).
    void TakeOwnership(WaitContext& owner);
    // False (ERROR_NOT_OWNER) unless the calling thread owns it.
    virtual bool Release();

    bool IsSignalled(WaitContext& waiter) override;
    bool Acquire(WaitContext& waiter) override;
    void OwnerEnded(WaitContext& owner) override;

protected:
    WaitContext* owner_ = nullptr;
    DWORD recursion = 0;
    bool abandoned_ = false;
};
} // namespace win32

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access);
HANDLE OpenEventW(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

// maximumCount must be positive and initialCount within 0..maximumCount,
// else NULL with ERROR_INVALID_PARAMETER.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE OpenSemaphoreW(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access);
HANDLE OpenMutexW(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

#define CreateEvent CreateEventW
#define OpenEvent OpenEventW
#define CreateSemaphore CreateSemaphoreW
#define OpenSemaphore OpenSemaphoreW
#define CreateMutex CreateMutexW
#define OpenMutex OpenMutexW

// WAIT_OBJECT_0 (+ i), WAIT_ABANDONED_0 (+ i), WAIT_TIMEOUT, or WAIT_FAILED
// with ERROR_INVALID_HANDLE for a handle that is not open or not waitable,
// ERROR_INVALID_PARAMETER for 0 or more than MAXIMUM_WAIT_OBJECTS handles.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL alertable);
// Signals one object (sets an event, releases a semaphore by one or a mutex)
// and then waits on another. The two steps are not one atomic step here: a
// thread woken by the signal may run before this thread starts waiting.
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable);

// ---- critical sections --------------------------------------------------------
// Recursive: the owning thread may enter again and leaves as often as it
// entered. Leaving a section the thread does not own is ignored.
struct CRITICAL_SECTION
{
    void* LockImpl;      // the layer's lock, made by InitializeCriticalSection
    DWORD OwningThread;  // system thread id of the owner, 0 when free
    LONG RecursionCount; // entries of the owner
    DWORD SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD flags);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

namespace win32
{
// Holds a critical section from construction to the end of the scope, or
// until Leave(). The one scope guard for critical sections: code that enters
// a section for a block uses this rather than a pair of calls.
//
//     win32::SectionLock hold(lock);
//     ... // lock held
//     hold.Leave(); // optional: let go early
class SectionLock
{
public:
    explicit SectionLock(CRITICAL_SECTION& section) : section_(&section) { EnterCriticalSection(section_); }
    explicit SectionLock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
    ~SectionLock() { Leave(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

    // Leaves the section now; the destructor then does nothing.
    void Leave()
    {
        if (section_)
            LeaveCriticalSection(section_);
        section_ = nullptr;
    }
    bool Holds() const { return section_ != nullptr; }

private:
    CRITICAL_SECTION* section_;
};
} // namespace win32

// ---- interlocked operations ----------------------------------------------------
// Sequentially consistent atomic operations on plain variables.
namespace win32::detail
{
template <class T> inline std::atomic_ref<T> Ref(volatile T* target)
{
    return std::atomic_ref<T>(*const_cast<T*>(target));
}
// old + delta with two's-complement wrap-around, as the processor adds.
template <class T> inline T Wrap(T old, T delta)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(old) + static_cast<U>(delta));
}
} // namespace win32::detail

inline LONG InterlockedIncrement(LONG volatile* target)
{
    return win32::detail::Wrap(win32::detail::Ref(target).fetch_add(1), 1);
}
inline LONG InterlockedDecrement(LONG volatile* target)
{
    return win32::detail::Wrap(win32::detail::Ref(target).fetch_sub(1), -1);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return win32::detail::Ref(target).exchange(value);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value)
{
    return win32::detail::Ref(target).fetch_add(value);
}
inline LONG InterlockedAdd(LONG volatile* target, LONG value)
{
    return win32::detail::Wrap(win32::detail::Ref(target).fetch_add(value), value);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    win32::detail::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}
inline LONG InterlockedOr(LONG volatile* target, LONG value)
{
    return win32::detail::Ref(target).fetch_or(value);
}
inline LONG InterlockedAnd(LONG volatile* target, LONG value)
{
    return win32::detail::Ref(target).fetch_and(value);
}
inline LONG InterlockedXor(LONG volatile* target, LONG value)
{
    return win32::detail::Ref(target).fetch_xor(value);
}

inline LONGLONG InterlockedIncrement64(LONGLONG volatile* target)
{
    return win32::detail::Wrap(win32::detail::Ref(target).fetch_add(1), LONGLONG{1});
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* target)
{
    return win32::detail::Wrap(win32::detail::Ref(target).fetch_sub(1), LONGLONG{-1});
}
inline LONGLONG InterlockedExchange64(LONGLONG volatile* target, LONGLONG value)
{
    return win32::detail::Ref(target).exchange(value);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* target, LONGLONG value)
{
    return win32::detail::Ref(target).fetch_add(value);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* target, LONGLONG exchange, LONGLONG comparand)
{
    win32::detail::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}

inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value)
{
    return win32::detail::Ref(target).exchange(value);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand)
{
    win32::detail::Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}

// Unsigned 32-bit counters (DWORD, ULONG) share the LONG forms' bits.
inline LONG InterlockedIncrement(DWORD volatile* target)
{
    return static_cast<LONG>(win32::detail::Ref(target).fetch_add(1) + 1);
}
inline LONG InterlockedDecrement(DWORD volatile* target)
{
    return static_cast<LONG>(win32::detail::Ref(target).fetch_sub(1) - 1);
}
