// What the wait engine knows of one thread's waits, for tests that must act
// only once another thread has reached its wait (a consumer blocked in a
// queue, a stop waiting for its worker), instead of sleeping and hoping it
// has:
//
//     std::thread consumer([&] { item = queue.Pop(); });
//     ... wait until win32::ProbeWaits(consumerId).asleep ...
//     queue.Push(&x); // now the push must wake a waiting consumer
//
// A thread is asleep once a wait (WaitForSingleObject and the others, Sleep
// included) has found none of its objects signalled and has given up the
// wait lock to sleep: from then on every change to its objects wakes it.
#pragma once

#include "Platform/win32/Types.h"

namespace win32
{
struct WaitProbe
{
    // Asleep in a wait now (or woken and not yet running again).
    bool asleep = false;
    // How often the thread has fallen asleep in a wait so far: each wake-up
    // that finds its objects still unsignalled sleeps again and counts again.
    unsigned long sleeps = 0;
};

// The waits of the thread with this system id (GetCurrentThreadId()); a
// thread that has never slept in a wait, or has ended, gives a zero probe.
WaitProbe ProbeWaits(DWORD threadId);
} // namespace win32
