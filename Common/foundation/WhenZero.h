// Shared scalars changed under one lock, and busy counters whose return to
// zero can be waited for.
//
// CInterlockedType<T> holds a value with its own (recursive) critical section,
// the depth to which that section is entered, and a change hook called with
// the new and the old value. CInterlockedScalar<T> makes every assignment,
// read, increment and decrement under the section; the hook runs inside it.
// CWhenZero<T> adds two events kept in step with the value inside the lock:
// the zero event is signalled while the value is 0, the non-zero event while
// it is not, so outside the lock exactly one of them is signalled.
//
// T is `unsigned char` (worker counts, wrapping at 255) or `int`.
//
// Busy counting: the owner applies ++ just before it starts a worker; the
// worker applies -- as its last step, early exits included. Before the owner
// goes it asks its workers to stop and, unless the value is already 0, waits
// on GetZeroEvent() without a time-out, outside the lock:
//
//     CWhenZero<unsigned char> workers(0, TRUE);
//     workers++;                      // then start the thread
//     ...                             // the thread ends with workers--
//     if (workers != 0)
//         WaitForSingleObject(workers.GetZeroEvent(), INFINITE);
//
// Any thread may call any operation; the events are waited on outside the
// lock and no other lock is taken inside it.
#pragma once

#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <type_traits>

template <class T> class CInterlockedType
{
    static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, int>,
                  "the busy counters hold an unsigned char or an int");

public:
    explicit CInterlockedType(T initial) : value(initial) { InitializeCriticalSection(&lock); }
    virtual ~CInterlockedType() { DeleteCriticalSection(&lock); }
    CInterlockedType(const CInterlockedType&) = delete;
    CInterlockedType& operator=(const CInterlockedType&) = delete;

    // The change hook, called with the new and the old value (inside the lock
    // for every operation of the scalar).
    virtual void OnValueChanged(const T& newValue, const T& oldValue)
    {
        (void)newValue;
        (void)oldValue;
    }

    // Entries into the lock held now (1 inside an operation's hook, 0 outside).
    LONG GetLockDepth() const { return lockDepth; }

protected:
    // Stores a different value and calls the hook, without taking the lock.
    T AssignUnlocked(T newValue)
    {
        if (value != newValue)
        {
            const T old = value;
            value = newValue;
            OnValueChanged(value, old);
        }
        return value;
    }

    // Enters the section and raises the depth; lowers it and leaves at the end
    // of the scope, also when the hook throws.
    class Hold
    {
    public:
        explicit Hold(CInterlockedType& owner) : owner_(owner)
        {
            EnterCriticalSection(&owner_.lock);
            ++owner_.lockDepth;
        }
        ~Hold()
        {
            --owner_.lockDepth;
            LeaveCriticalSection(&owner_.lock);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CInterlockedType& owner_;
    };

    CRITICAL_SECTION lock;
    LONG lockDepth = 0;
    T value;
};

template <class T> class CInterlockedScalar : public CInterlockedType<T>
{
    using Base = CInterlockedType<T>;

public:
    explicit CInterlockedScalar(T initial) : Base(initial) {}

    // Stores a different value and calls the hook, both under the lock; an
    // equal value changes nothing. The value stored at the end.
    T operator=(T newValue)
    {
        typename Base::Hold hold(*this);
        return this->AssignUnlocked(newValue);
    }

    operator T() const
    {
        typename Base::Hold hold(const_cast<CInterlockedScalar&>(*this));
        return this->value;
    }

    // Postfix: stores value + 1 (wrapping in T), calls the hook with the new
    // and the old value, returns the old value.
    T operator++(int) { return Step(1); }
    // Postfix: the same with value - 1.
    T operator--(int) { return Step(-1); }

private:
    T Step(int delta)
    {
        typename Base::Hold hold(*this);
        const T old = this->value;
        this->value = static_cast<T>(static_cast<unsigned>(old) + static_cast<unsigned>(delta));
        this->OnValueChanged(this->value, old);
        return old;
    }
};

template <class T> class CWhenZero : public CInterlockedScalar<T>
{
    using Base = CInterlockedScalar<T>;

public:
    // Both events are made with the given reset mode; every owner passes
    // initial 0 and manualReset TRUE.
    CWhenZero(T initial, BOOL manualReset) : Base(initial)
    {
        typename CInterlockedType<T>::Hold hold(*this);
        zeroEvent = CreateEventW(nullptr, manualReset, initial == 0 ? TRUE : FALSE, nullptr);
        nonZeroEvent = CreateEventW(nullptr, manualReset, initial != 0 ? TRUE : FALSE, nullptr);
    }
    ~CWhenZero() override
    {
        typename CInterlockedType<T>::Hold hold(*this);
        CloseHandle(zeroEvent);
        CloseHandle(nonZeroEvent);
    }

    using Base::operator=;

    // Zero to non-zero resets the zero event and sets the other; non-zero to
    // zero the reverse; anything else leaves both.
    void OnValueChanged(const T& newValue, const T& oldValue) override
    {
        if (newValue == 0 && oldValue != 0)
        {
            SetEvent(zeroEvent);
            ResetEvent(nonZeroEvent);
        }
        else if (newValue != 0 && oldValue == 0)
        {
            ResetEvent(zeroEvent);
            SetEvent(nonZeroEvent);
        }
    }

    HANDLE GetZeroEvent() const { return zeroEvent; }
    HANDLE GetNonZeroEvent() const { return nonZeroEvent; }

private:
    HANDLE zeroEvent = nullptr;
    HANDLE nonZeroEvent = nullptr;
};
