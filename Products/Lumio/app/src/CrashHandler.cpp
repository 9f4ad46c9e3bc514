/*
 * Turns fatal signals and std::terminate into one event log entry and a fixed exit code.
 * SetCrashHandler(true) loads the text, opens the event source and then hooks the signals and the
 * terminate handler. Both hooks end in Report, except that a fault inside a plug-in guard can go
 * to the signal handler that was there before. SetCrashHandler(false) puts the saved handlers
 * back.
 */
#include "Products/Lumio/app/CrashHandler.h"

#include "Common/plugins/PlugInGuard.h"
#include "Platform/win32/EventLog.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

namespace
{
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kCrashExitCode = 3;

// Parallel to kFatalSignals: previous[i] is the action that kFatalSignals[i] had before hooking.
struct sigaction previous[kSignalCount];
bool installed = false;
std::terminate_handler previousTerminate = nullptr;
// Filled before the handlers are hooked, because loading a string after a fault could need a heap
// or lock that the fault left unusable.
std::u16string crashText;
HANDLE eventSource = nullptr;

[[noreturn]] void Report()
{
    if (eventSource)
    {
        const WCHAR* strings[] = {crashText.c_str()};
        ReportEventW(eventSource, EVENTLOG_ERROR_TYPE, 0, kTextCrash, nullptr, 1, 0, strings, nullptr);
    }
    ::_exit(kCrashExitCode);
}

void OnSignal(int sig, siginfo_t* info, void* context)
{
    int i = 0;
    while (i < kSignalCount && kFatalSignals[i] != sig)
        ++i;
    // A fault inside a plug-in guard is the guard's to handle.
    if (pluginguard::InsideGuard() && i < kSignalCount)
    {
        const struct sigaction& prev = previous[i];
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction)
        {
            prev.sa_sigaction(sig, info, context);
            return;
        }
    }
    Report();
}

void OnTerminate() { Report(); }
} // namespace

void SetCrashHandler(bool on)
{
    // Hooking twice would save OnSignal itself as the previous action, and a guarded fault would
    // then call it without end.
    if (on == installed)
        return;
    if (on)
    {
        crashText = LoadAppString(kTextCrash).GetString();
        if (!eventSource)
            eventSource = RegisterEventSourceW(nullptr, u"Lumio12");
        for (int i = 0; i < kSignalCount; ++i)
        {
            struct sigaction sa{};
            sa.sa_sigaction = OnSignal;
            // SA_ONSTACK lets the handler run after a stack overflow if the thread has an
            // alternate stack.
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&sa.sa_mask);
            ::sigaction(kFatalSignals[i], &sa, &previous[i]);
        }
        previousTerminate = std::set_terminate(OnTerminate);
    }
    else
    {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kFatalSignals[i], &previous[i], nullptr);
        std::set_terminate(previousTerminate);
    }
    installed = on;
}
