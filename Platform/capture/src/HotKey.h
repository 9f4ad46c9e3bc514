// The capture's hot key (src/HotKey.cpp): on an X11 server the key with its
// modifiers (the request's flags: Alt 1, Control 2, Shift 4) is grabbed on
// the root window, so that it is seen whichever program has the focus;
// elsewhere there is no such grab. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace capture::hotkey
{
// Grabs the key (letting go of one grabbed before) and calls `pressed` once
// when it is pressed, the grab let go first. False (nothing grabbed) on a
// platform without the grab, for a key without an X symbol, or when the
// server refuses it (another program holds it).
bool Arm(uint16_t modifiers, uint16_t virtualKey, std::function<void()> pressed);
// Lets go of the grab, when there is one.
void Disarm();
bool IsArmed();
// Whether this platform can grab keys (the X11 server's).
bool IsAvailable();
} // namespace capture::hotkey
