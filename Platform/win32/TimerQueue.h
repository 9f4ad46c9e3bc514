// Timer queues and the multimedia timer's clock: one-shot and periodic
// callbacks on a thread of the queue, and timeGetTime with its period caps.
//
//     HANDLE queue = CreateTimerQueue();
//     HANDLE timer = nullptr;
//     CreateTimerQueueTimer(&timer, queue, OnFrame, this, 10, 0, WT_EXECUTEONLYONCE);
//     ...
//     DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE); // waits for a running callback
//     DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
//
// Each queue runs its callbacks one after another on a thread of its own.
// Deleting a timer with INVALID_HANDLE_VALUE waits until its callback is no
// longer running (not when called from that very callback); with null it
// returns at once.
//
// The test clock (win32::SetTestTime, which the window layer's test clock
// sets): timers then fire only when the clock is moved with
// win32::AdvanceTestTime, which runs every callback due, in the order of
// their due times, on the calling thread, the clock standing at each due
// time while its callback runs; QueryPerformanceCounter and timeGetTime
// follow the test clock too.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>

using WAITORTIMERCALLBACK = void (*)(PVOID parameter, BOOLEAN timerOrWaitFired);

#define WT_EXECUTEDEFAULT 0x00000000u
#define WT_EXECUTEONLYONCE 0x00000008u

HANDLE CreateTimerQueue();
// A timer due after `dueTime` ms, then every `period` ms (0: once).
BOOL CreateTimerQueueTimer(LPHANDLE timer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD dueTime,
                           DWORD period, ULONG flags);
BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period);
// `completion`: INVALID_HANDLE_VALUE waits for a running callback; null does not.
BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completion);
BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completion);

using MMRESULT = UINT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

struct TIMECAPS
{
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Milliseconds of the monotonic clock (the test clock while one runs).
DWORD timeGetTime();

// Multimedia timers: a callback after `delay` ms, once or every `delay` ms,
// on the thread of one process-wide timer queue (on the test clock, from
// AdvanceTestTime). The id is never 0; timeKillEvent does not wait for a
// callback already running, and a killed timer never calls again.
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u
#define TIME_CALLBACK_FUNCTION 0x0000u
#define MMSYSERR_INVALPARAM 11u
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);

namespace win32
{
// The test clock of the kernel-side timers and counters, in ms.
void SetTestTime(bool on, std::uint64_t nowMs);
bool TestTimeOn();
std::uint64_t TestTimeNow();
// Moves the test clock to `targetMs`, running every timer-queue callback
// due on the way, in order, on the calling thread.
void AdvanceTestTime(std::uint64_t targetMs);
} // namespace win32
