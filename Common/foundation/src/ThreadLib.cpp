#include "Common/foundation/ThreadLib.h"

#include "Common/foundation/LinkedList.h"
#include "Common/foundation/Semaphore.h"
#include "Platform/win32/EventLog.h"
#include "Platform/win32/Threads.h"

#include "CrashGuard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <thread>

namespace
{
// One registered thread. The record is shared by the table and, for threads
// started here, by the thread's own wrapper: `refs` counts the holders and
// the last one deletes it. Every field is guarded by the registry lock.
struct ThreadRecord
{
    HANDLE handle = nullptr;
    DWORD id = 0;
    LONG state = ThreadLib::StateEnded;
    std::unique_ptr<WCHAR[]> name;
    LONG catchExceptions = 1;
    ThreadRoutine routine = nullptr;
    void* userData = nullptr;
    std::unique_ptr<CSemaphore> wake;
    std::unique_ptr<LinkedList<ThreadRecord*>> sendQueue;
    std::unique_ptr<LinkedList<ThreadRecord*>> replyQueue;
    ThreadMessage* message = nullptr;
    ThreadRecord* partner = nullptr; // set while this thread is in the partner's send or reply queue

    int refs = 1;
    bool inTable = false;
    // Set when the thread reaches its wrapper; until then a termination lets
    // it through to end there at once (endBeforeRoutine), so that its own end
    // still frees the record: a thread ended at its start gate runs nothing.
    bool entered = false;
    bool endBeforeRoutine = false;

    ~ThreadRecord()
    {
        if (wake)
            wake->Close();
    }
};

HANDLE PseudoHandle() { return ::GetCurrentThread(); }

struct Registry
{
    // The registry lock; `ready` stays false until Init, so that every
    // operation waits until the registry exists.
    std::mutex lock;
    std::condition_variable initialised;
    bool ready = false;
    // Serialises the clean-up of ending threads with Shutdown.
    std::mutex exitLock;

    LinkedList<ThreadRecord*>* table = nullptr;
    DWORD bucketCount = 1999;
    std::atomic<LONG> threadCount{0};
    std::atomic<LANGID> languageId{0};
    std::atomic<LONG> shuttingDown{0};
    ThreadRecord* mainRecord = nullptr;
};

Registry& State()
{
    static Registry* registry = new Registry; // lives to the process end, as its threads may
    return *registry;
}

thread_local LCID t_threadLocale = 0;

// Holds the registry lock. The suspend signal is blocked meanwhile, so that
// a thread is never stopped by SuspendThread while it holds the lock.
class RegistryGuard
{
public:
    RegistryGuard() { Lock(); }
    ~RegistryGuard()
    {
        if (locked_)
            Unlock();
    }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

    void Lock()
    {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, win32::SuspendSignal());
        ::pthread_sigmask(SIG_BLOCK, &block, &saved_);
        Registry& r = State();
        std::unique_lock lock(r.lock);
        r.initialised.wait(lock, [&] { return r.ready; });
        lock.release();
        locked_ = true;
    }
    void Unlock()
    {
        State().lock.unlock();
        locked_ = false;
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t saved_;
    bool locked_ = false;
};

// ---- the table (under the registry lock) ------------------------------------------------

DWORD BucketOf(DWORD id, DWORD bucketCount)
{
    const std::uint32_t h = static_cast<std::uint32_t>((id >> 3) * 0x9E3779B1u);
    return h % bucketCount;
}

ThreadRecord* Find(DWORD id)
{
    Registry& r = State();
    if (!r.table || id == 0)
        return nullptr;
    auto& bucket = r.table[BucketOf(id, r.bucketCount)];
    for (auto* node = bucket.GetHead(); node; node = LinkedList<ThreadRecord*>::GetNext(node))
        if (node->element && node->element->id == id)
            return node->element;
    return nullptr;
}

bool AddRecord(ThreadRecord* record)
{
    Registry& r = State();
    if (!record || !r.table)
        return false;
    if (!r.table[BucketOf(record->id, r.bucketCount)].AddTail(record))
        return false;
    record->inTable = true;
    ++r.threadCount;
    return true;
}

void Release(ThreadRecord* record)
{
    if (--record->refs == 0)
        delete record;
}

// Takes the record out of the table (when still there), out of the queue it
// waits in, and releases every thread waiting to send to it or for its
// reply: they return from Send with their buffers unchanged.
void DetachRecord(ThreadRecord* record)
{
    Registry& r = State();
    if (record->inTable)
    {
        if (r.table)
            r.table[BucketOf(record->id, r.bucketCount)].Remove(record);
        record->inTable = false;
        --r.threadCount;
    }
    record->state = ThreadLib::StateEnded;
    if (ThreadRecord* partner = record->partner)
    {
        partner->sendQueue->Remove(record);
        partner->replyQueue->Remove(record);
        record->partner = nullptr;
    }
    for (auto* queue : {record->sendQueue.get(), record->replyQueue.get()})
    {
        while (ThreadRecord* waiter = queue->RemoveHead())
        {
            waiter->partner = nullptr;
            waiter->wake->Unlock();
        }
    }
}

ThreadRecord* NewRecord(HANDLE handle, DWORD id, LONG state)
{
    auto* record = new (std::nothrow) ThreadRecord;
    if (!record)
        return nullptr;
    record->handle = handle;
    record->id = id;
    record->state = state;
    record->wake.reset(new (std::nothrow) CSemaphore(0, 1));
    record->sendQueue.reset(new (std::nothrow) LinkedList<ThreadRecord*>);
    record->replyQueue.reset(new (std::nothrow) LinkedList<ThreadRecord*>);
    if (!record->wake || !record->wake->GetHandle() || !record->sendQueue || !record->replyQueue)
    {
        delete record;
        return nullptr;
    }
    return record;
}

// Handle operations act on threads started here; the pseudo-handle of an
// adopted record names only its own thread.
bool HandleUsable(const ThreadRecord* record)
{
    return record->handle && (record->handle != PseudoHandle() || record->id == ::GetCurrentThreadId());
}

// Waits for the record's wake-up. A thread that TerminateThread asked to end
// cannot wait any more: the wait fails at once and the message operation
// fails, so that the thread goes on to its end.
bool WaitWake(ThreadRecord* record, DWORD milliseconds)
{
    return ::WaitForSingleObject(record->wake->GetHandle(), milliseconds) == WAIT_OBJECT_0;
}

// Takes back a wake-up that arrived after a timed wait gave up.
void DrainWake(ThreadRecord* record) { ::WaitForSingleObject(record->wake->GetHandle(), 0); }

// ---- the exception report ----------------------------------------------------------------

void ReportException(ThreadRecord* record)
{
    std::u16string text = u"ThreadLib::Thread Exception::";
    {
        RegistryGuard guard;
        if (record->name)
            text += record->name.get();
    }
    if (text.size() > 1023)
        text.resize(1023); // the report's buffer holds 1024 characters
    HANDLE source = ::RegisterEventSourceW(nullptr, u"ThreadLib");
    if (!source)
        return;
    LPCWSTR strings[1] = {text.c_str()};
    ::ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    ::DeregisterEventSource(source);
}

// The clean-up of an ending thread, however its routine ends (returning, or
// the thread being ended at a wait after TerminateThread).
struct EndOfThread
{
    ThreadRecord* record;
    ~EndOfThread()
    {
        Registry& r = State();
        std::lock_guard exitGuard(r.exitLock);
        if (r.shuttingDown.load())
            return; // after Shutdown records are left alone
        RegistryGuard guard;
        if (record->inTable)
        {
            DetachRecord(record);
            Release(record); // the table's hold
        }
        if (record->handle && record->handle != PseudoHandle())
            ::CloseHandle(record->handle);
        record->handle = nullptr;
        Release(record); // the thread's own hold
    }
};

DWORD ThreadEntry(LPVOID record) { return ThreadLib::Thread(record); }

struct GuardedCall
{
    ThreadRecord* record;
    unsigned code;
};

void CallRoutine(void* raw)
{
    auto* call = static_cast<GuardedCall*>(raw);
    call->code = call->record->routine(call->record->userData);
}

// Runs the routine under the crash guard and catches every exception; false
// when the routine raised. The thread's own end (ExitThread, or the end of a
// terminated thread at its wait) unwinds through here and passes on. The
// forced unwind is caught by reference to an object that does not exist, so
// the undefined-behaviour checker is kept out of this one function.
__attribute__((no_sanitize_undefined)) bool RunCatchingEverything(GuardedCall* call)
{
    try
    {
        int signal = 0;
        return crashguard::RunGuarded(CallRoutine, call, &signal);
    }
    catch (abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        return false;
    }
}

int LevelToPriority(int level)
{
    switch (level)
    {
    case ThreadLib::PriorityLowest: return THREAD_PRIORITY_LOWEST;
    case ThreadLib::PriorityBelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadLib::PriorityNormal: return THREAD_PRIORITY_NORMAL;
    case ThreadLib::PriorityAboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case ThreadLib::PriorityHighest: return THREAD_PRIORITY_HIGHEST;
    default: return THREAD_PRIORITY_ERROR_RETURN;
    }
}

// Drops the record's extra hold (taken around a blocking wait) and ends the
// wait's bookkeeping, also when the thread is ended inside the wait and
// unwinds from there.
struct WaitHold
{
    ThreadRecord* record;
    RegistryGuard& guard;
    bool relocked = false;
    ~WaitHold()
    {
        if (!relocked)
            guard.Lock();
        if (ThreadRecord* partner = record->partner)
        {
            partner->sendQueue->Remove(record);
            partner->replyQueue->Remove(record);
            record->partner = nullptr;
        }
        if (record->state != ThreadLib::StateEnded)
            record->state = ThreadLib::StateRunning;
        record->message = nullptr;
        Release(record);
    }
};
} // namespace

// ---- ThreadMessage ---------------------------------------------------------------------------

ThreadMessage::ThreadMessage() : ready(new (std::nothrow) CSemaphore(0, 1)), word0(0), word1(0), word2(0) {}

ThreadMessage::ThreadMessage(DWORD_PTR w1, DWORD_PTR w2) : ThreadMessage()
{
    word1 = w1;
    word2 = w2;
}

ThreadMessage::~ThreadMessage()
{
    if (ready)
    {
        ready->Close();
        delete ready;
    }
}

// ---- ThreadLib ---------------------------------------------------------------------------------

namespace ThreadLib
{
DWORD Init(DWORD bucketCount, LANGID languageId)
{
    Registry& r = State();
    std::unique_lock lock(r.lock);
    if (r.ready && r.table)
        return 0; // initialised already
    r.mainRecord = nullptr;
    r.threadCount = 0;
    r.bucketCount = bucketCount ? bucketCount : 1999;
    r.languageId = languageId;
    r.shuttingDown = 0;
    r.table = new (std::nothrow) LinkedList<ThreadRecord*>[r.bucketCount];
    r.ready = true;
    r.initialised.notify_all();
    if (!r.table)
        return 0;
    const DWORD self = ::GetCurrentThreadId();
    ThreadRecord* record = NewRecord(PseudoHandle(), self, StateRunning);
    if (!record || !AddRecord(record))
    {
        delete record;
        return 0;
    }
    r.mainRecord = record;
    return self;
}

DWORD Init(LANGID languageId) { return Init(1999, languageId); }

BOOL IsInitialized()
{
    Registry& r = State();
    std::lock_guard lock(r.lock);
    return r.ready && r.table && !r.shuttingDown ? TRUE : FALSE;
}

int Shutdown()
{
    Registry& r = State();
    // At most 2000 ms for a thread that is ending now; then on regardless.
    bool gotExitLock = r.exitLock.try_lock();
    for (int waited = 0; !gotExitLock && waited < 2000; ++waited)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gotExitLock = r.exitLock.try_lock();
    }
    {
        RegistryGuard guard;
        r.shuttingDown = 1;
        if (r.mainRecord)
        {
            DetachRecord(r.mainRecord);
            Release(r.mainRecord);
            r.mainRecord = nullptr;
        }
        if (r.table)
        {
            for (DWORD b = 0; b < r.bucketCount; ++b)
            {
                for (auto* node = r.table[b].GetHead(); node; node = LinkedList<ThreadRecord*>::GetNext(node))
                    node->element->inTable = false;
                r.table[b].RemoveAll();
            }
            delete[] r.table;
            r.table = nullptr;
        }
        r.threadCount = 0;
    }
    if (gotExitLock)
        r.exitLock.unlock();
    return 1;
}

DWORD CreateThreadEx(ThreadRoutine routine, void* userData, DWORD stackKiB, BOOL catchExceptions)
{
    RegistryGuard guard;
    if (!routine)
        return 0;
    ThreadRecord* record = NewRecord(nullptr, 0, StateCreated);
    if (!record)
        return 0;
    record->catchExceptions = catchExceptions ? 1 : 0;
    record->routine = routine;
    record->userData = userData;
    DWORD id = 0;
    HANDLE handle =
        ::CreateThread(nullptr, static_cast<SIZE_T>(stackKiB) * 1024, ThreadEntry, record, CREATE_SUSPENDED, &id);
    if (!handle)
    {
        delete record;
        return 0;
    }
    record->handle = handle;
    record->id = id;
    record->refs = 2; // the table and the thread
    if (!AddRecord(record))
    {
        // It never ran: it ends at its start gate without touching the record.
        ::TerminateThread(handle, 0);
        ::CloseHandle(handle);
        delete record;
        return 0;
    }
    return id;
}

DWORD CreateThread(ThreadRoutine routine, void* userData, BOOL catchExceptions)
{
    return CreateThreadEx(routine, userData, 0, catchExceptions);
}

unsigned Thread(void* raw)
{
    auto* record = static_cast<ThreadRecord*>(raw);
    // The thread was made under the registry lock, with the suspend signal
    // blocked: let SuspendThread reach it.
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, win32::SuspendSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
    const LANGID language = State().languageId.load();
    if (language)
        t_threadLocale = static_cast<LCID>(language); // default sort order: high word 0
    EndOfThread end{record};
    {
        RegistryGuard guard;
        if (record->endBeforeRoutine)
            return 0; // terminated before it began: it ends without its routine
        record->entered = true;
    }
    if (!record->catchExceptions)
        return record->routine(record->userData);
    GuardedCall call{record, 0};
    const bool failed = !RunCatchingEverything(&call);
    if (failed)
    {
        ReportException(record);
        return 0;
    }
    return call.code;
}

BOOL ResumeThread(DWORD id)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    if (!record || record->state != StateCreated || !HandleUsable(record))
        return FALSE;
    if (::ResumeThread(record->handle) == static_cast<DWORD>(-1))
        return FALSE;
    record->state = StateRunning;
    return TRUE;
}

BOOL SuspendThread(DWORD id)
{
    HANDLE handle;
    {
        RegistryGuard guard;
        ThreadRecord* record = Find(id);
        if (!record || !HandleUsable(record))
            return FALSE;
        handle = record->handle;
    }
    // Outside the lock: the call returns once the thread has stopped, and a
    // thread suspending itself returns only when resumed.
    return ::SuspendThread(handle) != static_cast<DWORD>(-1);
}

BOOL ResumeSuspendedThread(DWORD id)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    if (!record || !HandleUsable(record))
        return FALSE;
    return ::ResumeThread(record->handle) != static_cast<DWORD>(-1);
}

BOOL TerminateThread(DWORD id)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    if (!record || !HandleUsable(record))
        return FALSE;
    if (record->handle != PseudoHandle() && !record->entered)
    {
        // Not yet in its wrapper (held at creation, or not yet scheduled): it
        // is let through to end there, releasing its own hold of the record.
        record->endBeforeRoutine = true;
        DWORD previous;
        do
            previous = ::ResumeThread(record->handle);
        while (previous != static_cast<DWORD>(-1) && previous > 1);
    }
    else if (!::TerminateThread(record->handle, 0))
        return FALSE;
    DetachRecord(record);
    if (record->handle != PseudoHandle())
        ::CloseHandle(record->handle);
    record->handle = nullptr;
    if (record == State().mainRecord)
        State().mainRecord = nullptr;
    Release(record);
    return TRUE;
}

BOOL IsThread(DWORD id)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    return record && record->handle ? TRUE : FALSE;
}

BOOL SetThreadName(DWORD id, const WCHAR* name)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    if (!record)
        return FALSE;
    std::unique_ptr<WCHAR[]> copy;
    if (name)
    {
        std::size_t n = 0;
        while (name[n])
            ++n;
        copy.reset(new (std::nothrow) WCHAR[n + 1]);
        if (!copy)
            return FALSE;
        for (std::size_t i = 0; i <= n; ++i)
            copy[i] = name[i];
    }
    record->name = std::move(copy);
    if (name && HandleUsable(record))
        ::SetThreadDescription(record->handle, name); // what debuggers and ps show
    return TRUE;
}

BOOL SetThreadPriority(DWORD id, int level)
{
    const int priority = LevelToPriority(level);
    if (priority == THREAD_PRIORITY_ERROR_RETURN)
        return FALSE;
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    if (!record || !HandleUsable(record))
        return FALSE;
    return ::SetThreadPriority(record->handle, priority);
}

BOOL RegisterCurrentThread()
{
    RegistryGuard guard;
    const DWORD self = ::GetCurrentThreadId();
    if (Find(self))
        return FALSE;
    ThreadRecord* record = NewRecord(PseudoHandle(), self, StateRunning);
    if (!record)
        return FALSE;
    if (!AddRecord(record))
    {
        delete record;
        return FALSE;
    }
    return TRUE;
}

BOOL UnregisterCurrentThread()
{
    RegistryGuard guard;
    ThreadRecord* record = Find(::GetCurrentThreadId());
    if (!record)
        return FALSE;
    DetachRecord(record);
    if (record == State().mainRecord)
        State().mainRecord = nullptr;
    Release(record);
    return TRUE;
}

int GetThreadCount() { return State().threadCount.load(); }

LONG GetThreadState(DWORD id)
{
    RegistryGuard guard;
    ThreadRecord* record = Find(id);
    return record ? record->state : -1;
}

namespace
{
DWORD SendWithin(DWORD targetId, ThreadMessage* message, DWORD milliseconds)
{
    RegistryGuard guard;
    if (!message)
        return 0;
    const DWORD self = ::GetCurrentThreadId();
    message->word0 = self;
    ThreadRecord* sender = Find(self);
    ThreadRecord* target = Find(targetId);
    if (!sender || !target || target->state == StateEnded || sender == target)
        return 0;
    if (target->state == StateReceiveBlocked)
    {
        // The target waits: hand the message over at once.
        if (!target->message || !target->replyQueue->AddTail(sender))
            return 0;
        target->message->word0 = message->word0;
        target->message->word1 = message->word1;
        target->message->word2 = message->word2;
        target->state = StateRunning; // taken: no second sender hands over
        sender->state = StateReplyBlocked;
        target->wake->Unlock();
    }
    else
    {
        if (!target->sendQueue->AddTail(sender))
            return 0;
        sender->state = StateSendBlocked;
    }
    sender->message = message;
    sender->partner = target;
    ++sender->refs;

    WaitHold hold{sender, guard};
    guard.Unlock();
    const bool woken = WaitWake(sender, milliseconds);
    guard.Lock();
    hold.relocked = true;
    DWORD result;
    if (sender->state == StateEnded)
        result = 0; // terminated meanwhile
    else if (woken)
        result = message->word0;
    else if (sender->partner)
        result = 0; // still waiting: give up (the hold takes it out of the queue)
    else
    {
        DrainWake(sender); // answered, or the target ended, as the time ran out
        result = message->word0;
    }
    return result;
}

DWORD ReceiveWithin(ThreadMessage* message, DWORD milliseconds)
{
    RegistryGuard guard;
    if (!message)
        return 0;
    message->word0 = 0;
    message->word1 = 0;
    message->word2 = 0;
    ThreadRecord* receiver = Find(::GetCurrentThreadId());
    if (!receiver)
        return 0;
    if (!receiver->sendQueue->IsEmpty())
    {
        ThreadRecord* sender = receiver->sendQueue->GetHead()->element;
        if (sender->state != StateSendBlocked || sender->partner != receiver || !sender->message)
            return 0;
        if (!receiver->replyQueue->AddTail(sender))
            return 0;
        receiver->sendQueue->RemoveHead();
        message->word0 = sender->message->word0;
        message->word1 = sender->message->word1;
        message->word2 = sender->message->word2;
        sender->state = StateReplyBlocked;
        return message->word0;
    }
    receiver->message = message;
    receiver->state = StateReceiveBlocked;
    ++receiver->refs;

    WaitHold hold{receiver, guard};
    guard.Unlock();
    const bool woken = WaitWake(receiver, milliseconds);
    guard.Lock();
    hold.relocked = true;
    DWORD result = 0;
    if (receiver->state == StateEnded)
        result = 0; // terminated meanwhile
    else if (woken)
        result = message->word0;
    else if (receiver->state == StateRunning)
    {
        DrainWake(receiver); // a sender handed over as the time ran out
        result = message->word0;
    }
    return result;
}

BOOL ReplyAs(DWORD senderId, DWORD receiverId, ThreadMessage* message)
{
    RegistryGuard guard;
    if (!message)
        return FALSE;
    const DWORD self = ::GetCurrentThreadId();
    message->word0 = self;
    ThreadRecord* sender = Find(senderId);
    ThreadRecord* replier = Find(self);
    ThreadRecord* receiver = receiverId == self ? replier : Find(receiverId);
    if (!sender || !replier || !receiver)
        return FALSE;
    if (sender->partner != receiver || sender->state != StateReplyBlocked || !sender->message)
        return FALSE;
    if (!receiver->replyQueue->Remove(sender))
        return FALSE;
    sender->message->word0 = message->word0;
    sender->message->word1 = message->word1;
    sender->message->word2 = message->word2;
    sender->partner = nullptr;
    sender->wake->Unlock();
    return TRUE;
}
} // namespace

DWORD Send(DWORD targetId, ThreadMessage* message) { return SendWithin(targetId, message, INFINITE); }

DWORD SendTimeout(DWORD targetId, ThreadMessage* message, DWORD milliseconds)
{
    return SendWithin(targetId, message, milliseconds);
}

DWORD Receive(ThreadMessage* message) { return ReceiveWithin(message, INFINITE); }

DWORD ReceiveTimeout(ThreadMessage* message, DWORD milliseconds) { return ReceiveWithin(message, milliseconds); }

BOOL Reply(DWORD senderId, ThreadMessage* message) { return ReplyAs(senderId, ::GetCurrentThreadId(), message); }

BOOL ReplyFor(DWORD senderId, DWORD receiverId, ThreadMessage* message)
{
    return ReplyAs(senderId, receiverId, message);
}

LCID GetThreadLocale() { return t_threadLocale; }
} // namespace ThreadLib
