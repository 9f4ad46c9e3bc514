#include "CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace crashguard
{
namespace
{
struct CrashFrame
{
    sigjmp_buf jump;
    CrashFrame* outer;
    volatile int signal;
};

thread_local CrashFrame* t_frame = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

int SlotOf(int signal)
{
    for (int i = 0; i < static_cast<int>(sizeof kSignals / sizeof kSignals[0]); ++i)
        if (kSignals[i] == signal)
            return i;
    return -1;
}

void OnCrashSignal(int signal, siginfo_t* info, void* context)
{
    if (CrashFrame* frame = t_frame)
    {
        frame->signal = signal;
        siglongjmp(frame->jump, 1);
    }
    // Not ours: hand it to whoever handled it before, or let it end the
    // process as it would have.
    const int slot = SlotOf(signal);
    const struct sigaction& previous = g_previous[slot];
    if (previous.sa_flags & SA_SIGINFO)
    {
        if (previous.sa_sigaction)
        {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    }
    else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler)
    {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr); // the faulting instruction runs again and ends the process
}

void InstallHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < static_cast<int>(sizeof kSignals / sizeof kSignals[0]); ++i)
        {
            struct sigaction action = {};
            action.sa_sigaction = OnCrashSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[i], &action, &g_previous[i]);
        }
    });
}

// The calling thread's alternate signal stack, made on first use (unless the
// thread has one) and given up when the thread ends.
struct AltStack
{
    void* memory = nullptr;
    bool ready = false;
    ~AltStack()
    {
        if (memory)
        {
            stack_t off = {};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
            std::free(memory);
        }
    }
    void Ensure()
    {
        if (ready)
            return;
        ready = true;
        stack_t current = {};
        if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
            return; // the thread has one already
        constexpr std::size_t size = 64 * 1024;
        memory = std::malloc(size);
        if (!memory)
            return;
        stack_t stack = {};
        stack.ss_sp = memory;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0)
        {
            std::free(memory);
            memory = nullptr;
        }
    }
};
thread_local AltStack t_altStack;

} // namespace

bool RunGuarded(void (*call)(void*), void* argument, int* caughtSignal)
{
    InstallHandlers();
    t_altStack.Ensure();
    CrashFrame frame;
    frame.outer = t_frame;
    frame.signal = 0;
    if (sigsetjmp(frame.jump, 1) != 0)
    {
        t_frame = frame.outer;
        if (caughtSignal)
            *caughtSignal = frame.signal;
        return false;
    }
    t_frame = &frame;
    try
    {
        call(argument);
    }
    catch (...)
    {
        t_frame = frame.outer; // a C++ exception (or the thread's exit) passes through
        throw;
    }
    t_frame = frame.outer;
    return true;
}
} // namespace crashguard
