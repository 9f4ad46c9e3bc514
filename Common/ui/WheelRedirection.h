// Mouse-wheel redirection: every wheel turn on the user-interface thread goes
// to the window under the pointer (or a registered window that holds it)
// rather than to the focus window. A thread mouse hook catches the wheel
// message before it is queued, sends the receiver a fresh WM_MOUSEWHEEL with
// the same distance, the key state now and the pointer position, and
// swallows the original.
//
// Two lists, up to 256 windows each:
// - the rectangle list (rectangle mode, the program's mode while it runs):
//   the first registered window whose window rectangle holds the pointer
//   takes the wheel; otherwise the window under the pointer does;
// - the parent-match list (parent-match mode): the first window of the chain
//   from the window under the pointer up through its parents that is listed
//   takes the wheel; when none is, the wheel reaches the focus as usual.
// Everything belongs to the user-interface thread; no locks.
#pragma once

#include "Platform/windows/Window.h"

// Mode on (1) is rectangle mode, off (0) parent-match mode. Installs the hooks
// when there are none and the mode is on or the parent-match list has
// windows; removes them unless the mode is on and that list has windows.
void SetWheelRedirection(int on);
// 1 when the window is in the rectangle list (already or now); 0 when the
// list is full (256).
int AddWheelRectWindow(HWND hwnd);
// Removes the first occurrence; 1 when found.
int RemoveWheelRectWindow(HWND hwnd);
// Appends to the parent-match list (a window may be listed twice) and
// installs the hooks; 0 when the list is full (256).
int RegisterWheelWindow(HWND hwnd);
// Removes the first occurrence; 1 when found. An empty list in parent-match
// mode removes the hooks.
int UnregisterWheelWindow(HWND hwnd);

// For tests: whether the mouse hook is installed, and a reset to the state at
// program start (no hooks, empty lists, parent-match mode).
bool WheelHooksInstalledForTests();
void ResetWheelRedirectionForTests();
