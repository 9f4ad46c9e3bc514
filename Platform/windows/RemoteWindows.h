// Windows of other processes of the same user.
//
// Every process that shows a top-level window answers on a Unix-domain
// socket "<pid>.sock" in the folder "windows" under the user's runtime folder
// (win32::UserRuntimeDir, $XDG_RUNTIME_DIR): the folder is the user's alone
// (0700) and a process answers only peers of its own user (SO_PEERCRED).
// FindWindowW and FindWindowExW (without a parent) look there after the
// process's own windows and hand out a handle of this process for the other
// process's window; such handles take
//   IsWindow, PostMessageW, SendMessageW / SendMessageTimeoutW,
//   SetForegroundWindow, ShowWindow, FlashWindow, GetWindowTextW (and WM_GETTEXT,
//   WM_GETTEXTLENGTH), GetClassNameW, GetWindowThreadProcessId;
// every other call refuses them as it refuses a bad handle. Messages carry
// numbers only: messages from WM_USER up, and below it the ones that carry
// no pointer (WM_NULL, WM_CLOSE, WM_COMMAND, WM_SYSCOMMAND, WM_TIMER,
// WM_KEYDOWN, the button, list and combo box state messages, an edit's
// EM_SETSEL and EM_GETSEL with no out-pointers ... see the table in
// src/RemoteWindows.cpp); others fail with
// ERROR_ACCESS_DENIED. A send blocks until the other process answers and
// fails (0, ERROR_INVALID_WINDOW_HANDLE) when it ends first. Posts and sends
// to the other process's window keep their order per sender.
//
// The other process's list and its window calls run on its GUI thread, from
// its message loop; sends run as a send from another thread does.
//
// With LUMIO_TEST_HOOKS=1 in its environment a process also renders one of
// its windows to a PNG file on request (win::RenderRemoteWindow), lists its
// windows and takes the input harness's keys, pointer and input-method text
// (Platform/windows/InputHarness.h), so that a test can drive and look at a
// program it started. The questions to controls that answer with a number
// (CB_GETCURSEL, CB_GETCOUNT, CB_GETDROPPEDSTATE, CB_GETITEMHEIGHT, LB_GETCURSEL, LB_GETCOUNT,
// LB_GETTOPINDEX, BM_GETCHECK) cross as well, and so do a status bar part's
// text and length (SB_GETTEXTW, SB_GETTEXTLENGTHW: the text is copied here).
#pragma once

#include "Platform/windows/Window.h"

#include <string>

namespace win
{
// True for a handle that stands for another process's window.
bool IsRemoteWindow(HWND hwnd);
// The other process's window as a PNG file; false when it refused (no test
// hooks there) or the window is gone.
bool RenderRemoteWindow(HWND hwnd, const std::string& pngPath);
// The number of window lists this process has answered (tests wait on it).
int AnsweredWindowLists();

// ---- what a test reads and does in a program it started with
// LUMIO_TEST_HOOKS=1 (other processes refuse these) ----
// The descendant of the window with the control id (depth first), a handle
// of this process for it; null when there is none.
HWND GetRemoteDlgItem(HWND hwnd, int id);
// The first descendant of the window of the class (depth first); null when none.
HWND GetRemoteChildOfClass(HWND hwnd, const std::u16string& className);
// Its window rectangle on the screen; false when it is gone.
bool GetRemoteWindowRect(HWND hwnd, RECT* rect);
// Places and sizes it as the window manager does when the user drags it.
bool MoveRemoteWindow(HWND hwnd, const RECT& rect);
// Whether the window has the notification-area icon, with its tip.
bool GetRemoteNotifyIcon(HWND hwnd, UINT id, std::u16string* tip = nullptr);
} // namespace win
