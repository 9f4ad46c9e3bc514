#include "Common/plugins/PlugInGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

namespace
{
struct Frame
{
    sigjmp_buf jump;
    Frame* previous;
    volatile int signal;
};

thread_local Frame* currentFrame = nullptr;

const int guardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousActions[4];

// The alternate signal stack of one thread, made the first time the thread
// enters a guard and given back when the thread ends.
struct AltStack
{
    void* memory = nullptr;
    std::size_t size = 0;

    void Ensure()
    {
        if (memory)
            return;
        size = 64 * 1024;
        void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return;
        stack_t ss{};
        ss.ss_sp = m;
        ss.ss_size = size;
        ss.ss_flags = 0;
        // A thread that already has an alternate stack keeps it.
        stack_t old{};
        if (::sigaltstack(nullptr, &old) == 0 && !(old.ss_flags & SS_DISABLE))
        {
            ::munmap(m, size);
            return;
        }
        if (::sigaltstack(&ss, nullptr) != 0)
        {
            ::munmap(m, size);
            return;
        }
        memory = m;
    }

    ~AltStack()
    {
        if (!memory)
            return;
        stack_t ss{};
        ss.ss_flags = SS_DISABLE;
        ::sigaltstack(&ss, nullptr);
        ::munmap(memory, size);
    }
};

thread_local AltStack altStack;

int IndexOf(int sig)
{
    for (int i = 0; i < 4; ++i)
        if (guardedSignals[i] == sig)
            return i;
    return -1;
}

void OnFault(int sig, siginfo_t* info, void* uc)
{
    Frame* frame = currentFrame;
    if (frame)
    {
        frame->signal = sig;
        // Back to the signal mask the fault interrupted, as a return from the
        // handler would set it: the frame does not save the mask.
        if (uc)
            ::pthread_sigmask(SIG_SETMASK, &static_cast<const ucontext_t*>(uc)->uc_sigmask, nullptr);
        siglongjmp(frame->jump, 1);
    }
    // Outside every guard: the signal keeps the effect it had before the
    // guard was installed.
    int i = IndexOf(sig);
    const struct sigaction& prev = previousActions[i];
    if (prev.sa_flags & SA_SIGINFO)
    {
        if (prev.sa_sigaction)
        {
            prev.sa_sigaction(sig, info, uc);
            return;
        }
    }
    else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler)
    {
        prev.sa_handler(sig);
        return;
    }
    // Default action: restore it; returning re-executes the faulting
    // instruction (or, for a raised signal, delivers it again).
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    if (info && info->si_code <= 0)
        ::raise(sig);
}

void InstallHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 4; ++i)
        {
            struct sigaction sa{};
            sa.sa_sigaction = OnFault;
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&sa.sa_mask);
            ::sigaction(guardedSignals[i], &sa, &previousActions[i]);
        }
    });
}
} // namespace

namespace pluginguard
{
bool InsideGuard()
{
    return currentFrame != nullptr;
}

GuardOutcome Run(Thunk thunk, void* context, std::int32_t& result, int* signal)
{
    InstallHandlers();
    altStack.Ensure();
    Frame frame;
    frame.previous = currentFrame;
    frame.signal = 0;
    // The frame does not save the signal mask, which would cost a system
    // call on every guarded call: a caught fault sets the mask it interrupted
    // (OnFault), so the signal is not left blocked.
    if (sigsetjmp(frame.jump, 0) != 0)
    {
        currentFrame = frame.previous;
        if (signal)
            *signal = frame.signal;
        return GuardOutcome::Signal;
    }
    currentFrame = &frame;
    try
    {
        std::int32_t r = thunk(context);
        currentFrame = frame.previous;
        result = r;
        return GuardOutcome::Completed;
    }
    catch (...)
    {
        currentFrame = frame.previous;
        return GuardOutcome::Exception;
    }
}
} // namespace pluginguard
