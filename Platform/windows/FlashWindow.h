// Drawing the user's attention to a window: FlashWindow.
//
//     FlashWindow(dialog, TRUE); // the desktop marks the dialog once
#pragma once

#include "Platform/windows/Window.h"

// Marks a top-level window for the user's attention once (invert TRUE);
// FALSE leaves it. Whether it was the active window. Takes other processes'
// windows too (RemoteWindows.h).
BOOL FlashWindow(HWND hwnd, BOOL invert);

namespace win
{
// How many times FlashWindow marked a window of this process (tests).
int FlashCount(HWND hwnd);
} // namespace win
