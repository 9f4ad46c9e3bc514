// Waiting on another thread's state instead of on a clock: until it sleeps
// in a wait (the wait engine's probe), until the kernel has it asleep (a
// thread stopped outside the wait engine, as a suspension stops it), or until
// it has ended altogether.
#pragma once

#include "Platform/win32/WaitProbe.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace lumiotest
{
// Only a hang should ever reach it.
constexpr auto kThreadHangGuard = std::chrono::seconds(30);

// Looks at the condition every millisecond until it holds; false once the
// hang guard ran out.
inline bool PollUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kThreadHangGuard;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The thread is asleep in a wait it fell into after `sleepsBefore` sleeps
// (win32::ProbeWaits(id).sleeps read earlier; 0: any wait).
inline bool AsleepInWait(DWORD id, unsigned long sleepsBefore = 0)
{
    const win32::WaitProbe probe = win32::ProbeWaits(id);
    return probe.asleep && probe.sleeps > sleepsBefore;
}

// The kernel's state of a thread of this process: 'R' running or about to
// run, 'S' asleep, ...; 0 once the thread has ended.
inline char KernelState(DWORD id)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const std::size_t name = line.rfind(')'); // the name may hold spaces and brackets
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : 0;
}

// The thread has ended: the kernel no longer lists it (its clean-up, thread
// local destructors included, is over).
inline bool ThreadGone(DWORD id)
{
    return ::access(("/proc/self/task/" + std::to_string(id)).c_str(), F_OK) != 0;
}
} // namespace lumiotest
