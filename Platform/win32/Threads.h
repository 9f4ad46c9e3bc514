// Threads: creation, suspension, termination, exit codes, priorities, sleeps
// and thread-local slots.
//
// A thread handle is waitable and becomes signalled when the thread ends.
// Two operations cannot be done here as on the original platform, and work
// as follows:
// - SuspendThread of a running thread sends it a real-time signal
//   (SuspendSignal()) whose handler blocks until ResumeThread brings the
//   count back to 0. The thread stops at its next instruction, but a thread
//   that blocks the signal stops only when it unblocks it. A thread created
//   with CREATE_SUSPENDED waits at a start gate before its routine.
// - TerminateThread cannot stop a thread safely: it marks the thread ended,
//   gives it the exit code, ends its mutex ownerships (abandoned) and wakes
//   everyone waiting for it. The thread itself then runs on until it polls:
//   ThreadShouldEnd() answers true, and its Sleep and waits return at once
//   (waits with WAIT_FAILED, ERROR_OPERATION_ABORTED). A thread that is
//   suspended when it is terminated stays suspended for good: it never runs
//   again, as a terminated thread would not; one that never started because it
//   was created suspended ends without running its routine.
#pragma once

#include "Platform/win32/Sync.h"

#include <cstdint>

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define STILL_ACTIVE 259u
#define MAXIMUM_SUSPEND_COUNT 127
#define THREAD_ALL_ACCESS 0x1FFFFFu

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64

// Starts a thread running `start(parameter)`; with CREATE_SUSPENDED it waits
// until ResumeThread. The thread id goes to *threadId when given. A stack
// size of 0 takes the default. NULL (ERROR_INVALID_PARAMETER) without a
// routine.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// The C runtime's form: the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlags, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);

// Both answer the previous suspend count, or (DWORD)-1 on failure
// (ERROR_INVALID_HANDLE; ERROR_SIGNAL_REFCOUNT_EXCEEDED past
// MAXIMUM_SUSPEND_COUNT; ERROR_ACCESS_DENIED for a thread that has ended).
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Ends the calling thread (its stack unwinds, destructors run).
[[noreturn]] void ExitThread(DWORD exitCode);

DWORD GetCurrentThreadId();
// A pseudo handle that stands for the calling thread wherever a thread
// handle is taken; it needs no CloseHandle.
HANDLE GetCurrentThread();
DWORD GetThreadId(HANDLE thread);

// Priorities are kept and answered as set; the thread's nice value follows
// them where the system allows (raising needs the privilege).
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
// The thread's name as the system shows it (first 15 bytes of UTF-8).
HRESULT SetThreadDescription(HANDLE thread, PCWSTR description);

void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
BOOL SwitchToThread();

// Slots of per-thread values; a new slot reads null in every thread.
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
BOOL TlsFree(DWORD index);

#ifndef ERROR_SIGNAL_REFCOUNT_EXCEEDED
#define ERROR_SIGNAL_REFCOUNT_EXCEEDED 156L
#endif

namespace win32
{
// True once TerminateThread was called on the calling thread: the thread
// should return from its routine.
bool ThreadShouldEnd();
// The signal number used to stop a suspended thread.
int SuspendSignal();
} // namespace win32
