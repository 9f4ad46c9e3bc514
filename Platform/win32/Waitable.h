// Objects a thread can wait on, and the one wait engine behind
// WaitForSingleObject, WaitForMultipleObjects and Sleep.
//
// Every waitable object's state is tested and changed under one process-wide
// lock, WaitMutex(). A waiting thread registers its WaitContext with each
// object it waits on and sleeps on the context's condition; an object whose
// state changes wakes the contexts registered with it. Because every test
// happens under the same lock, a wait for all objects takes all of them at
// once or none.
//
// Adding a waitable kind: derive from Waitable, keep the state in members
// guarded by WaitMutex(), answer IsSignalled() for a given waiter, consume in
// Acquire() what a satisfied wait takes (a count, the ownership), and call
// WakeWaiters() under WaitMutex() after each change that may satisfy a
// waiter:
//
//     class QueueInput : public win32::Waitable {
//     public:
//         const char* KindName() const override { return "QueueInput"; }
//         bool IsSignalled(win32::WaitContext&) override { return pending_ > 0; }
//         void Post() {
//             std::lock_guard g(win32::WaitMutex());
//             ++pending_;
//             WakeWaiters();
//         }
//     private:
//         int pending_ = 0;
//     };
//
// A wait that must also end on such a source (a message queue) passes it with
// the handles' objects to WaitForWaitables(); its index in the list is the
// index in the result.
#pragma once

#include "Platform/win32/KernelObject.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace win32
{
class Waitable;

// The lock that guards the state of every waitable object.
std::mutex& WaitMutex();

// One thread's side of waiting: the condition it sleeps on, whether
// TerminateThread asked it to end, and the objects it owns (mutexes) whose
// ownership ends with it. Members are guarded by WaitMutex().
class WaitContext
{
public:
    WaitContext();
    WaitContext(const WaitContext&) = delete;
    WaitContext& operator=(const WaitContext&) = delete;

    // The system thread id of the thread (GetCurrentThreadId()).
    DWORD ThreadId() const { return threadId; }
    // True once the thread was asked to end: its waits and sleeps return at
    // once with WAIT_FAILED (ERROR_OPERATION_ABORTED).
    bool EndRequested() const { return endRequested; }
    // Under WaitMutex(): wakes the thread from a wait so it tests again.
    void Wake() { wake.notify_all(); }

    // Under WaitMutex(): asks the thread to end, wakes it, and ends its
    // ownerships as if it had ended.
    void RequestEnd();
    // Under WaitMutex(): the thread has ended; its owned objects learn so.
    void EndOwnerships();
    // Under WaitMutex(): the thread took (or gave up) ownership of an object.
    void AddOwned(std::shared_ptr<Waitable> object);
    void RemoveOwned(const Waitable* object);

private:
    friend DWORD WaitForWaitables(std::span<const std::shared_ptr<Waitable>>, bool, DWORD);
    DWORD threadId;
    bool endRequested = false;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Waitable>> owned_;
};

// The calling thread's context, made on first use. Ownerships end when the
// thread ends, whichever way it was started.
WaitContext& CurrentWaitContext();
std::shared_ptr<WaitContext> CurrentWaitContextShared();

class Waitable : public KernelObject, public std::enable_shared_from_this<Waitable>
{
public:
    ~Waitable() override;

    // All of the following run under WaitMutex().

    // Whether a wait by `waiter` would be satisfied now. An object whose
    // state lives outside the process may reserve here what Acquire() then
    // takes; CancelProbe() gives the reservation back.
    virtual bool IsSignalled(WaitContext& waiter) = 0;
    // Takes what a satisfied wait consumes. Answers true when the wait is to
    // report the object abandoned (a mutex whose owner ended holding it).
    virtual bool Acquire(WaitContext& waiter);
    // A wait for all objects found another object unsignalled after this one
    // answered IsSignalled().
    virtual void CancelProbe(WaitContext& waiter);
    // `owner` ended (or was terminated) while owning this object.
    virtual void OwnerEnded(WaitContext& owner);
    // `waiter` stopped waiting (satisfied, timed out or ended).
    virtual void WaiterLeft(WaitContext& waiter);
    // True for objects changed by other processes: waits test them every few
    // milliseconds as well as when woken.
    virtual bool NeedsPolling() const;

protected:
    // Under WaitMutex(): wakes every thread waiting on this object.
    void WakeWaiters();
    // Under WaitMutex(): the threads waiting on this object now.
    const std::vector<WaitContext*>& Waiters() const { return waiters_; }

private:
    friend DWORD WaitForWaitables(std::span<const std::shared_ptr<Waitable>>, bool, DWORD);
    std::vector<WaitContext*> waiters_;
};

// Waits until one object (waitAll false) or all objects at once (waitAll
// true) are signalled, or `milliseconds` pass (INFINITE: no limit).
// Answers WAIT_OBJECT_0 + i (the lowest index signalled; 0 for wait-all),
// WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, or WAIT_FAILED with the last error
// (ERROR_INVALID_PARAMETER for no objects with waitAll, more than
// MAXIMUM_WAIT_OBJECTS + 1 objects or one object twice in a wait for all;
// ERROR_OPERATION_ABORTED when the thread was asked to end). With no objects
// and waitAll false it sleeps: WAIT_TIMEOUT after the time.
DWORD WaitForWaitables(std::span<const std::shared_ptr<Waitable>> objects, bool waitAll, DWORD milliseconds);

// The objects behind handles, with GetCurrentThread()'s pseudo handle
// resolved. False (ERROR_INVALID_HANDLE) when a handle is not open or not
// waitable.
bool WaitablesFromHandles(const HANDLE* handles, DWORD count, std::vector<std::shared_ptr<Waitable>>& out);

} // namespace win32
