// Reference-counted handles.
//
// RefCountPtr<T, Rep> is one pointer to a shared record that holds the object
// pointer and a reference count. Copying a handle adds a reference; releasing
// or destroying it drops one; the handle that drops the count to zero frees
// the record. Counts change atomically, so handles of one record may be copied
// and released on different threads at once (a single handle variable is not
// synchronised).
//
// Two records give two kinds of handle:
//  - RefCountPtr<T> (record CRefCountRep<T>): the record owns the object and
//    deletes it with the last reference. The object is reached with -> or Get.
//  - LockedRefCountPtr<T> (record CLockedRefCountRep<T>): the record also
//    holds a re-entrant lock, the object is reached through a Guard that
//    holds the lock while it is used, and the last reference frees only the
//    record, never the object: its owner deletes it.
//
//      LockedRefCountPtr<COptions> options(new COptions);
//      options.Lock()->value = 3;          // locked for this expression
//      {
//          auto guard = options.Lock();    // locked from the first ->
//          guard->a = 1;                   // to the end of the scope
//          guard->b = 2;
//      }
#pragma once

#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <type_traits>

// The record of a plain handle: owns its object.
template <class T> class CRefCountRep
{
public:
    explicit CRefCountRep(T* object) : object(object), count(0) {}
    ~CRefCountRep() { delete object; }
    CRefCountRep(const CRefCountRep&) = delete;
    CRefCountRep& operator=(const CRefCountRep&) = delete;

    // Interlocked; each returns the new count.
    LONG AddRef() { return InterlockedIncrement(&count); }
    LONG Release() { return InterlockedDecrement(&count); }

    T* object;
    LONG count; // changed only by the interlocked operations above
};

template <class T> class CLockedRefCountRep;

// Holds the lock of a lock-holding record while the object is used. The lock
// is entered at the first -> and left when the guard ends; a guard that is
// never dereferenced never touches the lock. The guard does not count as a
// reference: a handle must outlive it.
template <class T> class CLockedRefCountGuard
{
public:
    explicit CLockedRefCountGuard(CLockedRefCountRep<T>* rep) : rep(rep), entered(false) {}
    CLockedRefCountGuard(CLockedRefCountGuard&& other) noexcept : rep(other.rep), entered(other.entered)
    {
        other.rep = nullptr;
        other.entered = false;
    }
    CLockedRefCountGuard(const CLockedRefCountGuard&) = delete;
    CLockedRefCountGuard& operator=(const CLockedRefCountGuard&) = delete;
    CLockedRefCountGuard& operator=(CLockedRefCountGuard&&) = delete;

    ~CLockedRefCountGuard()
    {
        if (entered)
            rep->Unlock();
    }

    // Null for a guard of an empty handle (nothing to lock).
    T* operator->()
    {
        if (!rep)
            return nullptr;
        if (!entered)
        {
            rep->Lock();
            entered = true;
        }
        return rep->object;
    }

    CLockedRefCountRep<T>* rep;
    bool entered;
};

// The record of a lock-holding handle: never deletes its object.
template <class T> class CLockedRefCountRep
{
public:
    explicit CLockedRefCountRep(T* object) : object(object), count(0) { InitializeCriticalSection(&lock); }
    ~CLockedRefCountRep() { DeleteCriticalSection(&lock); } // the object is left alone
    CLockedRefCountRep(const CLockedRefCountRep&) = delete;
    CLockedRefCountRep& operator=(const CLockedRefCountRep&) = delete;

    LONG AddRef() { return InterlockedIncrement(&count); }
    LONG Release() { return InterlockedDecrement(&count); }

    // For code that must hold the lock across several statements.
    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }
    CLockedRefCountGuard<T> MakeGuard() { return CLockedRefCountGuard<T>(this); }

    T* object;
    LONG count;
    CRITICAL_SECTION lock; // re-entrant for its owning thread
};

template <class T, class Rep = CRefCountRep<T>> class RefCountPtr
{
    static constexpr bool IsLocked = std::is_same_v<Rep, CLockedRefCountRep<T>>;

public:
    using Guard = CLockedRefCountGuard<T>;

    RefCountPtr() = default;
    explicit RefCountPtr(T* object) { Reset(object); }
    RefCountPtr(const RefCountPtr& other) { *this = other; }
    RefCountPtr(RefCountPtr&& other) noexcept : rep(other.rep) { other.rep = nullptr; }
    ~RefCountPtr() { Release(); }

    RefCountPtr& operator=(const RefCountPtr& other)
    {
        if (rep == other.rep)
            return *this;
        Rep* taken = other.rep;
        if (taken)
            taken->AddRef();
        Release();
        rep = taken;
        return *this;
    }

    RefCountPtr& operator=(RefCountPtr&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            rep = other.rep;
            other.rep = nullptr;
        }
        return *this;
    }

    // Drops the current reference, then makes a new record for a non-null
    // object. A failed allocation propagates and leaves the handle empty.
    void Reset(T* object)
    {
        Release();
        if (!object)
            return;
        rep = new Rep(object);
        rep->AddRef();
    }

    // Drops this handle's reference; the last one frees the record (and, for
    // a plain handle, the object). The handle is empty afterwards.
    void Release()
    {
        Rep* dropped = rep;
        rep = nullptr;
        if (dropped && dropped->Release() <= 0)
            delete dropped;
    }

    // For a handle copied by raw record pointer.
    void AddRef()
    {
        if (rep)
            rep->AddRef();
    }

    bool IsNull() const { return rep == nullptr; }
    Rep* GetRep() const { return rep; }
    T* Get() const { return rep ? rep->object : nullptr; }

    T* operator->() const
        requires(!IsLocked)
    {
        return Get();
    }

    Guard Lock() const
        requires IsLocked
    {
        return Guard(rep);
    }

    // Two handles are equal when they share one record (or both are empty).
    friend bool operator==(const RefCountPtr& a, const RefCountPtr& b) { return a.rep == b.rep; }

private:
    Rep* rep = nullptr;
};

template <class T> using LockedRefCountPtr = RefCountPtr<T, CLockedRefCountRep<T>>;
