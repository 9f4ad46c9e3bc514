#include "Platform/win32/Threads.h"

#include "Platform/win32/Utf.h"

#include "ThreadInternal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace win32
{
namespace
{
// ---- futex waits, usable inside a signal handler ------------------------------------

void FutexWait(std::atomic<int>& word, int expected, const struct timespec* timeout = nullptr)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void FutexWakeAll(std::atomic<int>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Blocks while the count is above 0.
void WaitWhileSuspended(std::atomic<int>& count)
{
    for (int v = count.load(); v > 0; v = count.load())
        FutexWait(count, v);
}

// The suspend state of the calling thread, for the signal handler.
thread_local std::atomic<int>* t_suspendCount = nullptr;
thread_local std::atomic<int>* t_parked = nullptr;

void OnSuspendSignal(int)
{
    const int savedErrno = errno;
    std::atomic<int>* count = t_suspendCount;
    std::atomic<int>* parked = t_parked;
    if (count && parked)
    {
        // Each stop counts once, so a suspender can tell this stop from an
        // earlier one that is still on its way out.
        parked->fetch_add(1);
        FutexWakeAll(*parked);
        WaitWhileSuspended(*count);
    }
    errno = savedErrno;
}

void InstallSuspendHandler()
{
    static const bool installed = []
    {
        struct sigaction action = {};
        action.sa_handler = OnSuspendSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SuspendSignal(), &action, nullptr) == 0;
    }();
    (void)installed;
}

int NiceFor(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
        return 19;
    case THREAD_PRIORITY_LOWEST:
        return 10;
    case THREAD_PRIORITY_BELOW_NORMAL:
        return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        return -5;
    case THREAD_PRIORITY_HIGHEST:
        return -10;
    case THREAD_PRIORITY_TIME_CRITICAL:
        return -20;
    default:
        return 0;
    }
}

bool ValidPriority(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return true;
    default:
        return false;
    }
}

int ProcessNice()
{
    static const int base = []
    {
        errno = 0;
        const int n = ::getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : n;
    }();
    return base;
}
} // namespace

// A thread, started here or adopted (the first time a thread this layer did
// not start asks for its own thread object). Fields marked (W) are guarded by
// WaitMutex(), (S) by suspendLock.
class Thread : public Waitable
{
public:
    const char* KindName() const override { return "Thread"; }
    bool IsSignalled(WaitContext&) override { return ended_; }

    // Creation.
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    std::condition_variable startedCv; // the creator waits for the id (W)
    bool started = false;              // (W)

    // Identity, set by the thread itself before `started`.
    std::shared_ptr<WaitContext> context; // (W)
    DWORD threadId = 0;
    pthread_t pthread{};

    // End.
    bool ended_ = false;           // (W)
    bool terminated = false;       // (W)
    bool routineEntered = false;   // (W)
    DWORD exitCode = STILL_ACTIVE; // (W)
    DWORD exitRequested = 0;       // the calling thread's own ExitThread code
    bool exitRequestedSet = false;

    // Suspension.
    std::mutex suspendLock;
    bool alive = false; // (S) pthread may be signalled
    std::atomic<int> suspendCount{0};
    std::atomic<int> parked{0}; // stops so far

    int priority = THREAD_PRIORITY_NORMAL; // (S)

    // Called by the thread itself as it ends (routine returned, ExitThread,
    // or thread exit of an adopted thread). Safe to call twice.
    void Finish(DWORD code)
    {
        {
            std::lock_guard guard(suspendLock);
            alive = false;
        }
        std::lock_guard guard(WaitMutex());
        if (context)
            context->EndOwnerships();
        if (!ended_)
        {
            exitCode = code;
            ended_ = true;
        }
        WakeWaiters();
    }

    // Under WaitMutex().
    void Terminate(DWORD code)
    {
        if (ended_)
            return;
        ended_ = true;
        terminated = true;
        exitCode = code;
        if (context)
            context->RequestEnd();
        WakeWaiters();
        // A thread held at its start gate has run none of its code: let it
        // through so that it ends at once.
        if (!routineEntered)
        {
            suspendCount.store(0);
            FutexWakeAll(suspendCount);
        }
    }
};

namespace
{
// The calling thread's object; finishes adopted threads at their end.
struct ThreadHolder
{
    std::shared_ptr<Thread> thread;
    ~ThreadHolder()
    {
        if (thread)
            thread->Finish(thread->exitRequestedSet ? thread->exitRequested : 0);
    }
};
thread_local ThreadHolder t_thread;

void BindToCallingThread(const std::shared_ptr<Thread>& thread)
{
    thread->context = CurrentWaitContextShared();
    thread->threadId = thread->context->ThreadId();
    thread->pthread = ::pthread_self();
    t_suspendCount = &thread->suspendCount;
    t_parked = &thread->parked;
    {
        std::lock_guard guard(thread->suspendLock);
        thread->alive = true;
    }
    t_thread.thread = thread;
}

std::shared_ptr<Thread> CurrentThread()
{
    if (!t_thread.thread)
    {
        InstallSuspendHandler();
        auto thread = std::make_shared<Thread>();
        BindToCallingThread(thread);
        std::lock_guard guard(WaitMutex());
        thread->started = true;
        thread->routineEntered = true;
    }
    return t_thread.thread;
}

std::shared_ptr<Thread> ThreadOf(HANDLE handle)
{
    if (handle == CurrentThreadPseudoHandle())
        return CurrentThread();
    return LookupHandleAs<Thread>(handle);
}

// Runs the routine; ends the thread's record however the routine ends
// (returning, or ExitThread unwinding the stack).
struct FinishOnExit
{
    Thread& thread;
    DWORD code = 0;
    ~FinishOnExit() { thread.Finish(thread.exitRequestedSet ? thread.exitRequested : code); }
};

void* ThreadMain(void* raw)
{
    std::shared_ptr<Thread> thread(*static_cast<std::shared_ptr<Thread>*>(raw));
    delete static_cast<std::shared_ptr<Thread>*>(raw);
    BindToCallingThread(thread);
    {
        std::lock_guard guard(WaitMutex());
        thread->started = true;
        thread->startedCv.notify_all();
    }
    // The start gate. The count is read again under the lock that
    // SuspendThread reads routineEntered under, so a suspension that comes
    // while the thread passes the gate is either seen here or signalled.
    for (;;)
    {
        WaitWhileSuspended(thread->suspendCount);
        std::lock_guard guard(WaitMutex());
        if (thread->terminated)
            return nullptr; // ended before it began: the holder finishes it
        if (thread->suspendCount.load() == 0)
        {
            thread->routineEntered = true;
            break;
        }
    }
    FinishOnExit finish{*thread};
    finish.code = thread->start(thread->parameter);
    return nullptr;
}

// TLS slots: a generation per slot, so a slot allocated again reads null in
// threads that set the old one.
constexpr DWORD kTlsSlots = 1088;
struct TlsTable
{
    std::mutex lock;
    std::uint64_t generation[kTlsSlots] = {}; // odd: allocated
};
TlsTable& Tls()
{
    static TlsTable* table = new TlsTable;
    return *table;
}
struct TlsValue
{
    std::uint64_t generation = 0;
    LPVOID value = nullptr;
};
// Grown on first use, so threads that use no slot carry no table.
thread_local std::vector<TlsValue> t_tls;

// A slot's generation is odd while it is allocated: each TlsAlloc and
// TlsFree moves it on, so values kept from an earlier use never match.
bool InUse(std::uint64_t generation) { return (generation & 1) != 0; }

std::atomic_ref<std::uint64_t> Generation(DWORD index)
{
    return std::atomic_ref<std::uint64_t>(Tls().generation[index]);
}
} // namespace

std::shared_ptr<Waitable> CurrentThreadWaitable()
{
    return CurrentThread();
}

bool ThreadShouldEnd()
{
    auto context = CurrentWaitContextShared();
    std::lock_guard guard(WaitMutex());
    return context->EndRequested();
}

int SuspendSignal()
{
    return SIGRTMIN + 7;
}

} // namespace win32

using namespace win32;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InstallSuspendHandler();
    auto thread = std::make_shared<Thread>();
    thread->start = start;
    thread->parameter = parameter;
    if (creationFlags & CREATE_SUSPENDED)
        thread->suspendCount.store(1);

    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize)
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        SIZE_T size = std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN);
        size = (size + page - 1) / page * page;
        ::pthread_attr_setstacksize(&attr, size);
    }
    auto* arg = new std::shared_ptr<Thread>(thread);
    pthread_t id;
    const int err = ::pthread_create(&id, &attr, ThreadMain, arg);
    ::pthread_attr_destroy(&attr);
    if (err != 0)
    {
        delete arg;
        SetLastError(Win32ErrorFromErrno(err));
        return nullptr;
    }
    {
        std::unique_lock lock(WaitMutex());
        thread->startedCv.wait(lock, [&] { return thread->started; });
    }
    if (threadId)
        *threadId = thread->threadId;
    return RegisterHandle(thread);
}

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlags, unsigned* threadId)
{
    DWORD id = 0;
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                            reinterpret_cast<LPTHREAD_START_ROUTINE>(start), argument, initFlags, &id);
    if (h && threadId)
        *threadId = id;
    return reinterpret_cast<std::uintptr_t>(h);
}

void _endthreadex(unsigned exitCode)
{
    ExitThread(exitCode);
}

DWORD SuspendThread(HANDLE handle)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return static_cast<DWORD>(-1);
    const bool self = thread.get() == t_thread.thread.get();
    int previous;
    int stopsBefore = 0;
    {
        std::lock_guard guard(thread->suspendLock);
        {
            std::lock_guard waitGuard(WaitMutex());
            if (thread->ended_)
            {
                SetLastError(ERROR_ACCESS_DENIED);
                return static_cast<DWORD>(-1);
            }
        }
        previous = thread->suspendCount.load();
        if (previous >= MAXIMUM_SUSPEND_COUNT)
        {
            SetLastError(ERROR_SIGNAL_REFCOUNT_EXCEEDED);
            return static_cast<DWORD>(-1);
        }
        thread->suspendCount.store(previous + 1);
        bool running;
        {
            std::lock_guard waitGuard(WaitMutex());
            running = thread->routineEntered;
        }
        if (previous > 0 || !running || !thread->alive)
            return static_cast<DWORD>(previous);
        if (!self)
        {
            stopsBefore = thread->parked.load();
            ::pthread_kill(thread->pthread, SuspendSignal());
        }
    }
    if (self)
    {
        ::raise(SuspendSignal()); // returns once resumed
        return static_cast<DWORD>(previous);
    }
    // Return once the thread has stopped (or was resumed meanwhile), as the
    // caller expects it not to run any more.
    const struct timespec slice = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 500 && thread->suspendCount.load() > 0; ++i)
    {
        const int stops = thread->parked.load();
        if (stops != stopsBefore)
            break;
        {
            std::lock_guard guard(thread->suspendLock);
            if (!thread->alive)
                break;
        }
        FutexWait(thread->parked, stops, &slice);
    }
    return static_cast<DWORD>(previous);
}

DWORD ResumeThread(HANDLE handle)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return static_cast<DWORD>(-1);
    std::lock_guard guard(thread->suspendLock);
    {
        std::lock_guard waitGuard(WaitMutex());
        // A terminated thread never runs again (see TerminateThread).
        if (thread->terminated)
            return static_cast<DWORD>(thread->suspendCount.load());
    }
    const int previous = thread->suspendCount.load();
    if (previous > 0)
    {
        thread->suspendCount.store(previous - 1);
        if (previous == 1)
            FutexWakeAll(thread->suspendCount);
    }
    return static_cast<DWORD>(previous);
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return FALSE;
    std::lock_guard guard(WaitMutex());
    thread->Terminate(exitCode);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return FALSE;
    if (!exitCode)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(WaitMutex());
    *exitCode = thread->exitCode;
    return TRUE;
}

void ExitThread(DWORD exitCode)
{
    auto thread = CurrentThread();
    thread->exitRequested = exitCode;
    thread->exitRequestedSet = true;
    ::pthread_exit(nullptr);
}

DWORD GetCurrentThreadId()
{
    return CurrentWaitContext().ThreadId();
}

HANDLE GetCurrentThread()
{
    return CurrentThreadPseudoHandle();
}

DWORD GetThreadId(HANDLE handle)
{
    auto thread = ThreadOf(handle);
    return thread ? thread->threadId : 0;
}

int GetThreadPriority(HANDLE handle)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard guard(thread->suspendLock);
    return thread->priority;
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    if (!ValidPriority(priority))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto thread = ThreadOf(handle);
    if (!thread)
        return FALSE;
    std::lock_guard guard(thread->suspendLock);
    thread->priority = priority;
    if (thread->alive)
    {
        const int nice = std::clamp(ProcessNice() + NiceFor(priority), -20, 19);
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(thread->threadId), nice); // best effort
    }
    return TRUE;
}

HRESULT SetThreadDescription(HANDLE handle, PCWSTR description)
{
    auto thread = ThreadOf(handle);
    if (!thread)
        return E_HANDLE;
    std::string name = Utf16ToUtf8(description);
    if (name.size() > 15)
    {
        std::size_t cut = 15;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // never split a UTF-8 sequence
        name.resize(cut);
    }
    std::lock_guard guard(thread->suspendLock);
    if (!thread->alive)
        return E_FAIL;
    const int err = ::pthread_setname_np(thread->pthread, name.c_str());
    return err == 0 ? S_OK : HRESULT_FROM_WIN32(Win32ErrorFromErrno(err));
}

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    if (milliseconds == 0)
    {
        if (!ThreadShouldEnd())
            ::sched_yield();
        return 0;
    }
    const DWORD error = GetLastError();
    WaitForWaitables({}, false, milliseconds);
    SetLastError(error);
    return 0;
}

BOOL SwitchToThread()
{
    ::sched_yield();
    return TRUE;
}

DWORD TlsAlloc()
{
    auto& tls = Tls();
    std::lock_guard guard(tls.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i)
    {
        auto generation = Generation(i);
        const std::uint64_t g = generation.load();
        if (!InUse(g))
        {
            generation.store(g + 1);
            return i;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD index)
{
    if (index >= kTlsSlots)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS); // callers tell a stored null from a failure so
    if (index >= t_tls.size())
        return nullptr;
    const TlsValue& v = t_tls[index];
    return v.generation == Generation(index).load() ? v.value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= kTlsSlots)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t g = Generation(index).load();
    if (!InUse(g))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= t_tls.size())
        t_tls.resize(index + 1);
    t_tls[index] = TlsValue{g, value};
    return TRUE;
}

BOOL TlsFree(DWORD index)
{
    if (index >= kTlsSlots)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& tls = Tls();
    std::lock_guard guard(tls.lock);
    auto generation = Generation(index);
    const std::uint64_t g = generation.load();
    if (!InUse(g))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    generation.store(g + 1);
    return TRUE;
}
