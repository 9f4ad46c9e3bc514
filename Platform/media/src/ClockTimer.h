// A thread timer of the user-interface thread that calls its owner back with
// the message clock's time (the silent sink and the test source run on one).
#pragma once

#include "Platform/windows/Message.h"

#include <functional>
#include <map>

namespace media
{
class ClockTimer
{
public:
    ClockTimer() = default;
    ~ClockTimer() { Stop(); }
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    // Calls `tick` every `periodMs` from the thread's message loop; false
    // when no timer could be made.
    bool Start(UINT periodMs, std::function<void(DWORD time)> tick)
    {
        Stop();
        id = SetTimer(nullptr, 0, periodMs, &ClockTimer::OnTimer);
        if (!id)
            return false;
        onTick = std::move(tick);
        Timers()[id] = this;
        return true;
    }
    void Stop()
    {
        if (!id)
            return;
        KillTimer(nullptr, id);
        Timers().erase(id);
        id = 0;
    }
    bool IsRunning() const { return id != 0; }

private:
    static std::map<UINT_PTR, ClockTimer*>& Timers()
    {
        static std::map<UINT_PTR, ClockTimer*> timers; // user-interface thread only
        return timers;
    }
    static void OnTimer(HWND, UINT, UINT_PTR timer, DWORD time)
    {
        auto it = Timers().find(timer);
        if (it != Timers().end() && it->second->onTick)
            it->second->onTick(time);
    }

    UINT_PTR id = 0;
    std::function<void(DWORD)> onTick;
};
} // namespace media
