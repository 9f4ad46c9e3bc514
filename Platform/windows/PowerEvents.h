// Sleep and resume as WM_POWERBROADCAST: logind's "PrepareForSleep" signal
// (true before the machine sleeps, false once it woke) becomes
// PBT_APMSUSPEND and PBT_APMRESUMESUSPEND posted to a window.
//
// Only the signal of the bus name "org.freedesktop.login1" counts: another
// sender of the same signal is ignored. Without logind (no system bus, or a
// bus without it) nothing arrives, as on a machine that never sleeps.
#pragma once

#include "Platform/windows/Window.h"

#include <memory>
#include <string>

#ifndef WM_POWERBROADCAST
#define WM_POWERBROADCAST 0x0218
#endif
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMESUSPEND 0x0007

// Keeping the display on: ES_DISPLAY_REQUIRED tells the session's screen
// saver that the user is active (org.freedesktop.ScreenSaver's
// SimulateUserActivity on the session bus, not awaited). Answers the flags
// given; 0 when none of them is one it knows.
using EXECUTION_STATE = DWORD;
#define ES_SYSTEM_REQUIRED 0x00000001u
#define ES_DISPLAY_REQUIRED 0x00000002u
#define ES_CONTINUOUS 0x80000000u
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

namespace win
{
struct PowerEventOptions
{
    HWND window = nullptr;  // receives the posts; on the GUI thread
    std::string busAddress; // empty: the system bus
};

// Follows the signal until destroyed. Never null; `IsListening` says whether
// the bus could be reached and the signal subscribed to.
class PowerEvents
{
public:
    explicit PowerEvents(PowerEventOptions options);
    ~PowerEvents();
    PowerEvents(const PowerEvents&) = delete;
    PowerEvents& operator=(const PowerEvents&) = delete;
    bool IsListening() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace win
