// The end of the session for a program's windows. Once watched, when the
// desktop's session manager asks the program to save its state (Qt's
// commit-data request) or the process receives SIGTERM (what log-out and
// shut-down send to programs), every top-level window of the GUI thread is
// sent WM_QUERYENDSESSION and then WM_ENDSESSION, whose wParam is TRUE when
// every window answered TRUE. After a SIGTERM the GUI thread's loop is then
// told to quit (exit code 0), as the system ends a program after its
// WM_ENDSESSION.
//
//     win::WatchSessionEnd(); // on the GUI thread, before the message loop
//
// The display's changes reach the windows the same way when watched.
#pragma once

#include "Platform/win32/Types.h"

namespace win
{
// Starts watching; later calls do nothing. False when the GUI is not up.
bool WatchSessionEnd();
// From now on a screen added, removed or changed in size sends every
// top-level window of the GUI thread WM_DISPLAYCHANGE (wParam the depth in
// bits per pixel, lParam the primary screen's width and height).
bool WatchDisplayChanges();
} // namespace win
