/*
 * Implements Win32 events, semaphores and mutexes, and the handle functions over them, on top of a
 * common wait engine. Object state is guarded by WaitMutex(); a change that may let a wait finish
 * ends in WakeWaiters(), and waits go through WaitForWaitables, for which IsSignalled is the test
 * and Acquire the taking. Creating or opening by name runs through FindOrMakeNamed and then
 * HandleForNamed, which turns the outcome into a handle and a last error. The name table has its
 * own lock, held while a named object is looked up, made or ended, and is emptied in a forked
 * child.
 */
#include "Platform/win32/Sync.h"

#include "Platform/win32/NamedObjects.h"

#include "NameTable.h"

#include <algorithm>
#include <map>
#include <pthread.h>
#include <sched.h>

namespace win32
{
// ---- names ------------------------------------------------------------------------

namespace
{
struct Names
{
    std::mutex lock;
    // Weak references, so a name does not keep its object alive; an expired entry counts as
    // absent.
    std::map<std::u16string, std::weak_ptr<Waitable>> objects;
};

// A child made by fork() starts with no names: the objects it inherited
// belong to its parent (their files and locks are the parent's), so the
// child opens its own on first use.
void LockNamesForFork();
void UnlockNamesAfterFork();
void ForgetNamesInChild();

Names& NameTable()
{
    // The initialiser of a function-local static runs once even when threads race, so the fork
    // handlers are registered a single time.
    static Names* names = []
    {
        auto* n = new Names; // outlives static destructors
        ::pthread_atfork(LockNamesForFork, UnlockNamesAfterFork, ForgetNamesInChild);
        return n;
    }();
    return *names;
}

// Runs in the parent just before fork(). Holding the lock across the fork means the child cannot
// inherit a table that another thread was halfway through changing.
void LockNamesForFork()
{
    NameTable().lock.lock();
}
void UnlockNamesAfterFork()
{
    NameTable().lock.unlock();
}
// The child's only thread is the copy of the one that took the lock in LockNamesForFork, so it can
// release it here. Clearing drops weak references only and destroys no object.
void ForgetNamesInChild()
{
    auto& names = NameTable();
    names.objects.clear();
    names.lock.unlock();
}
} // namespace

// Global\Foo, Local\Foo and plain Foo all give the key Foo, so they name the same object. The
// match is case-sensitive and at most one prefix is removed; a null name gives an empty key.
std::u16string ObjectNameKey(LPCWSTR name)
{
    std::u16string key(name ? name : u"");
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")})
        if (key.size() >= prefix.size() && std::u16string_view(key).substr(0, prefix.size()) == prefix)
            return key.substr(prefix.size());
    return key;
}

// Finds the live object under a key or, when make is given, creates it, all under one hold of the
// table lock so that two threads cannot both create the same name. The lock is not recursive, so
// make and isKind must not come back to the table. On success object is set and already carries
// one open handle count, which the caller hands on through HandleForNamed.
NameLookup FindOrMakeNamed(const std::u16string& key, const std::function<bool(Waitable&)>& isKind,
                           const std::function<std::shared_ptr<Waitable>()>& make,
                           std::shared_ptr<Waitable>& object)
{
    auto& names = NameTable();
    std::lock_guard guard(names.lock);
    auto it = names.objects.find(key);
    if (it != names.objects.end())
    {
        if (auto existing = it->second.lock())
        {
            if (!isKind(*existing))
                return NameLookup::WrongKind;
            // Counted while the table lock is still held: EndNamedObject checks the count under
            // the same lock, so it cannot end the object between this lookup and the registering
            // of the handle.
            existing->AddOpenHandle();
            object = std::move(existing);
            return NameLookup::Existed;
        }
        // The old object is gone. Its entry has to go too, because emplace below would leave an
        // existing key unchanged.
        names.objects.erase(it);
    }
    if (!make)
        return NameLookup::Missing;
    // When make returns null, the last error it set is what the caller of the API gets to see, as
    // HandleForNamed does not touch it for Failed.
    object = make();
    if (!object)
        return NameLookup::Failed;
    object->AddOpenHandle();
    names.objects.emplace(key, object);
    // Drop entries whose objects are gone, so the table does not grow with
    // names used once.
    for (auto i = names.objects.begin(); i != names.objects.end();)
        i = i->second.expired() ? names.objects.erase(i) : std::next(i);
    return NameLookup::Created;
}

// Must follow FindOrMakeNamed: the open count was taken there, hence RegisterCountedHandle and not
// RegisterHandle. The last error is set after registration, so that a create call can report
// ERROR_ALREADY_EXISTS along with a valid handle; the open functions reset it to ERROR_SUCCESS
// afterwards.
HANDLE HandleForNamed(NameLookup result, std::shared_ptr<Waitable> object)
{
    switch (result)
    {
    case NameLookup::WrongKind:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    case NameLookup::Missing:
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    case NameLookup::Failed:
        return nullptr;
    case NameLookup::Created:
    case NameLookup::Existed:
        break;
    }
    HANDLE handle = RegisterCountedHandle(std::move(object));
    if (handle)
        SetLastError(result == NameLookup::Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Runs end and drops the name as one step under the table lock. If the object has been opened
// again by then, end is not called; if end returns false, the name stays.
void EndNamedObject(const Waitable& object, const std::function<bool()>& end)
{
    auto& names = NameTable();
    std::lock_guard guard(names.lock);
    if (object.OpenHandles() > 0 || !end())
        return;
    // Searches by identity and not by key, so an entry that now belongs to a newer object of the
    // same name is left alone.
    for (auto it = names.objects.begin(); it != names.objects.end(); ++it)
        if (it->second.lock().get() == &object)
        {
            names.objects.erase(it);
            break;
        }
}

// ---- Event --------------------------------------------------------------------------

Event::Event(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}

// The flag stays up until something clears it: for an auto-reset event the first Acquire does, so
// one Set lets one wait through; a manual-reset event stays signalled until Reset or Pulse.
void Event::Set()
{
    std::lock_guard guard(WaitMutex());
    signalled_ = true;
    WakeWaiters();
}

void Event::Reset()
{
    std::lock_guard guard(WaitMutex());
    signalled_ = false;
}

// Releases only threads that are waiting at this moment and leaves the event unsignalled. They are
// recorded in pulsed, since by the time they test the event signalled_ is already false. With
// three waiters, a manual-reset event records all three and an auto-reset event just the front
// one; with none, the pulse has no lasting effect beyond the reset.
void Event::Pulse()
{
    std::lock_guard guard(WaitMutex());
    signalled_ = false;
    const auto& waiters = Waiters();
    if (waiters.empty())
        return;
    if (manualReset_)
        pulsed.assign(waiters.begin(), waiters.end());
    else
        pulsed.assign(1, waiters.front());
    WakeWaiters();
}

bool Event::IsSet() const
{
    std::lock_guard guard(WaitMutex());
    return signalled_;
}

// Takes no lock itself, like Acquire and WaiterLeft below, so the caller has to hold WaitMutex().
bool Event::IsSignalled(WaitContext& waiter)
{
    return signalled_ || std::find(pulsed.begin(), pulsed.end(), &waiter) != pulsed.end();
}

// A pulsed waiter uses up its own entry and leaves signalled_ alone, so a Set that came after the
// pulse is still there for another wait. The result tells whether the object was abandoned, which
// only a mutex can be.
bool Event::Acquire(WaitContext& waiter)
{
    auto it = std::find(pulsed.begin(), pulsed.end(), &waiter);
    if (it != pulsed.end())
        pulsed.erase(it);
    else if (!manualReset_)
        signalled_ = false;
    return false;
}

// Removes a pulse the waiter did not use. The list holds plain pointers, and an entry left behind
// would outlast the wait it was meant for.
void Event::WaiterLeft(WaitContext& waiter)
{
    auto it = std::find(pulsed.begin(), pulsed.end(), &waiter);
    if (it != pulsed.end())
        pulsed.erase(it);
}

// ---- Semaphore ------------------------------------------------------------------------

Semaphore::Semaphore(LONG initialCount, LONG maximumCount) : count_(initialCount), maximum_(maximumCount) {}

bool Semaphore::Release(LONG count, LONG* previousCount)
{
    std::lock_guard guard(WaitMutex());
    if (count <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Written as a subtraction because count_ + count could overflow. With a maximum of 5 and a
    // count of 3, releasing 2 passes and releasing 3 is refused as a whole, leaving the count and
    // *previousCount untouched.
    if (count > maximum_ - count_)
    {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return false;
    }
    if (previousCount)
        *previousCount = count_;
    count_ += count;
    WakeWaiters();
    return true;
}

bool Semaphore::IsSignalled(WaitContext&)
{
    return count_ > 0;
}

// Takes one unit without a check, so it may only follow a true IsSignalled under the same hold of
// WaitMutex(); otherwise the count would go negative.
bool Semaphore::Acquire(WaitContext&)
{
    --count_;
    return false;
}

// ---- Mutex --------------------------------------------------------------------------

Mutex::Mutex() = default;

// Takes no lock and does not test for another owner; the caller must hold WaitMutex() and know
// that the mutex is free or already held by owner.
void Mutex::TakeOwnership(WaitContext& owner)
{
    Acquire(owner);
}

bool Mutex::Release()
{
    WaitContext& self = CurrentWaitContext();
    std::lock_guard guard(WaitMutex());
    // Ownership belongs to a thread's wait context, so a release from any other thread fails, as
    // does one on a free mutex.
    if (owner_ != &self)
    {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    // Only the release that matches the first acquire frees the mutex: after three acquires by one
    // thread, two releases leave it owned and the third wakes waiters.
    if (--recursion == 0)
    {
        owner_ = nullptr;
        self.RemoveOwned(this);
        WakeWaiters();
    }
    return true;
}

// The owner sees its own mutex as signalled, so waiting on it again deepens the recursion instead
// of deadlocking.
bool Mutex::IsSignalled(WaitContext& waiter)
{
    return owner_ == nullptr || owner_ == &waiter;
}

// Returns true when the previous owner ended without releasing. The flag is cleared as it is read,
// so just the first new owner learns of it; a recursive acquire reports false.
bool Mutex::Acquire(WaitContext& waiter)
{
    if (owner_ == &waiter)
    {
        ++recursion;
        return false;
    }
    owner_ = &waiter;
    recursion = 1;
    waiter.AddOwned(shared_from_this());
    const bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
}

// Frees the mutex whatever its recursion depth, because the thread that would have made the
// remaining releases is gone. The caller holds WaitMutex(), as Thread::Finish does around
// EndOwnerships.
void Mutex::OwnerEnded(WaitContext& owner)
{
    if (owner_ != &owner)
        return;
    owner_ = nullptr;
    recursion = 0;
    abandoned_ = true;
    WakeWaiters();
}

} // namespace win32

using namespace win32;

namespace
{
// Serves as the isKind test for FindOrMakeNamed. The dynamic_cast accepts derived classes too, so
// a named variant of a semaphore or mutex passes.
template <class T> bool IsA(Waitable& object)
{
    return dynamic_cast<T*>(&object) != nullptr;
}

// Null and empty names both count as unnamed: the create functions then make a private object, and
// the open functions fail with ERROR_INVALID_PARAMETER.
bool HasName(LPCWSTR name)
{
    return name && name[0];
}

// Applies the signal that fits the object's kind. It can fail and set the last error: a semaphore
// may be at its maximum, a mutex may not be owned by the caller, and other kinds cannot be
// signalled.
bool SignalObject(Waitable& object)
{
    if (auto* event = dynamic_cast<Event*>(&object))
    {
        event->Set();
        return true;
    }
    if (auto* semaphore = dynamic_cast<Semaphore*>(&object))
        return semaphore->Release(1, nullptr);
    if (auto* mutex = dynamic_cast<Mutex*>(&object))
        return mutex->Release();
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}
} // namespace

// ---- events --------------------------------------------------------------------------

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // Not called when the name already exists, so manualReset and initialState then have no effect
    // on the event that is returned.
    auto make = [&]() -> std::shared_ptr<Waitable>
    { return std::make_shared<Event>(manualReset, initialState); };
    if (!HasName(name))
    {
        HANDLE handle = RegisterHandle(make());
        // Clears the last error, so a caller testing for ERROR_ALREADY_EXISTS does not read one
        // left by an earlier call.
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    std::shared_ptr<Waitable> object;
    const auto result = FindOrMakeNamed(ObjectNameKey(name), IsA<Event>, make, object);
    return HandleForNamed(result, std::move(object));
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD)
{
    return CreateEventW(attributes, (flags & CREATE_EVENT_MANUAL_RESET) != 0,
                        (flags & CREATE_EVENT_INITIAL_SET) != 0, name);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    if (!HasName(name))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Waitable> object;
    // With no make function, an unknown name comes back as Missing, so events are found only
    // within this process.
    const auto result = FindOrMakeNamed(ObjectNameKey(name), IsA<Event>, nullptr, object);
    HANDLE handle = HandleForNamed(result, std::move(object));
    if (handle)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<Event>(handle);
    if (!event)
        return FALSE;
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<Event>(handle);
    if (!event)
        return FALSE;
    event->Reset();
    return TRUE;
}

BOOL PulseEvent(HANDLE handle)
{
    auto event = LookupHandleAs<Event>(handle);
    if (!event)
        return FALSE;
    event->Pulse();
    return TRUE;
}

// ---- semaphores ------------------------------------------------------------------------

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!HasName(name))
    {
        HANDLE handle = RegisterHandle(std::make_shared<Semaphore>(initialCount, maximumCount));
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    std::shared_ptr<Waitable> object;
    const auto result = FindOrMakeNamed(
        ObjectNameKey(name), IsA<Semaphore>,
        [&] { return MakeNamedSemaphore(ObjectNameKey(name), initialCount, maximumCount, true); }, object);
    // New in this process's table may still mean in use by another process. The result is then
    // turned into Existed, so the caller gets ERROR_ALREADY_EXISTS as it would for a name found
    // locally.
    const bool elsewhere = result == NameLookup::Created && IsNamedObjectInUseElsewhere(*object);
    return HandleForNamed(elsewhere ? NameLookup::Existed : result, std::move(object));
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name)
{
    if (!HasName(name))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Waitable> object;
    // The final false, against true in CreateSemaphoreW, marks this as an open. A failure with
    // ERROR_FILE_NOT_FOUND is passed on as Missing.
    const auto result = FindOrMakeNamed(
        ObjectNameKey(name), IsA<Semaphore>,
        [&] { return MakeNamedSemaphore(ObjectNameKey(name), 0, 1, false); }, object);
    HANDLE handle = HandleForNamed(
        result == NameLookup::Failed && GetLastError() == ERROR_FILE_NOT_FOUND ? NameLookup::Missing : result,
        std::move(object));
    if (handle)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount)
{
    auto semaphore = LookupHandleAs<Semaphore>(handle);
    if (!semaphore)
        return FALSE;
    return semaphore->Release(releaseCount, previousCount) ? TRUE : FALSE;
}

// ---- mutexes --------------------------------------------------------------------------

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    std::shared_ptr<Mutex> mutex;
    HANDLE handle = nullptr;
    NameLookup result = NameLookup::Created;
    if (!HasName(name))
    {
        mutex = std::make_shared<Mutex>();
        handle = RegisterHandle(mutex);
        SetLastError(ERROR_SUCCESS);
    }
    else
    {
        std::shared_ptr<Waitable> object;
        result = FindOrMakeNamed(
            ObjectNameKey(name), IsA<Mutex>, [&] { return MakeNamedMutex(ObjectNameKey(name), true); },
            object);
        // Besides setting the last error, this keeps the initialOwner step below from waiting on a
        // mutex that another process is using.
        if (result == NameLookup::Created && IsNamedObjectInUseElsewhere(*object))
            result = NameLookup::Existed;
        mutex = std::dynamic_pointer_cast<Mutex>(object);
        handle = HandleForNamed(result, object);
    }
    // A mutex that existed before is not taken: its creator decided.
    if (handle && initialOwner && result == NameLookup::Created)
    {
        // The wait may change the last error, which at this point holds the outcome of the
        // creation, so it is saved and put back.
        const DWORD error = GetLastError();
        std::shared_ptr<Waitable> asWaitable = mutex;
        WaitForWaitables(std::span(&asWaitable, 1), false, INFINITE);
        SetLastError(error);
    }
    return handle;
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD)
{
    return CreateMutexW(attributes, (flags & CREATE_MUTEX_INITIAL_OWNER) != 0, name);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    if (!HasName(name))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Waitable> object;
    // Any result but Missing goes straight to HandleForNamed, so a name held locally by another
    // kind of object fails without a second attempt.
    auto result = FindOrMakeNamed(ObjectNameKey(name), IsA<Mutex>, nullptr, object);
    if (result == NameLookup::Missing)
    {
        // Not open in this process: open it when another process has it.
        result = FindOrMakeNamed(
            ObjectNameKey(name), IsA<Mutex>, [&] { return MakeNamedMutex(ObjectNameKey(name), false); },
            object);
        if (result == NameLookup::Created && !IsNamedObjectInUseElsewhere(*object))
        {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
    }
    HANDLE handle = HandleForNamed(result, std::move(object));
    if (handle)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = LookupHandleAs<Mutex>(handle);
    if (!mutex)
        return FALSE;
    return mutex->Release() ? TRUE : FALSE;
}

// ---- waits ------------------------------------------------------------------------------

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

// The wait calls with handles all lead here. Each handle is resolved to a shared pointer first,
// which keeps the objects alive for the whole wait even if a handle is closed meanwhile.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    if (!WaitablesFromHandles(handles, count, objects))
        return WAIT_FAILED;
    return WaitForWaitables(objects, waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}

DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL)
{
    std::vector<std::shared_ptr<Waitable>> objects;
    // The object to wait on is resolved before anything is signalled, so a bad toWaitOn fails the
    // call without side effects.
    if (!WaitablesFromHandles(&toWaitOn, 1, objects))
        return WAIT_FAILED;
    auto signalled = std::dynamic_pointer_cast<Waitable>(LookupHandle(toSignal));
    if (!signalled)
        return WAIT_FAILED;
    if (!SignalObject(*signalled))
        return WAIT_FAILED;
    return WaitForWaitables(objects, false, milliseconds);
}
