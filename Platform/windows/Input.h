// Mouse and keyboard input, capture, focus, activation and cursors.
//
// Input from Qt (or from the test harness) goes through one router: the mouse
// goes to the capture window or the window under the pointer, keys to the
// focus window, and both arrive as queued messages with the key states of the
// moment (wParam MK_* bits, lParam client coordinates or key data), so
// GetMessageW and PreTranslateMessage-style filters see them as on Windows.
#pragma once

#include "Platform/windows/Window.h"

// ---- mouse --------------------------------------------------------------------
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) (static_cast<short>(HIWORD(w)))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// WM_MOUSELEAVE is posted once when the pointer leaves the window's client
// area; WM_MOUSEHOVER once when it rests inside the hover rectangle for the
// hover time. Both end the tracking of their kind.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);

BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();

// ---- keyboard -----------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_BROWSER_BACK 0xA6
#define VK_BROWSER_FORWARD 0xA7
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' and 'A'..'Z' are their ASCII codes.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_8 0xDF
#define VK_OEM_102 0xE2
// A key that types a character no key code names: the character comes as WM_CHAR.
#define VK_PACKET 0xE7

// State as of the message being handled: high bit set while down, low bit
// toggled by each press (Caps Lock ...).
SHORT GetKeyState(int virtualKey);
// State at this moment: high bit set while down.
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(PBYTE keyState);

// ---- focus and activation ---------------------------------------------------------
// Sends WM_KILLFOCUS to the old focus window and WM_SETFOCUS to the new one,
// activating the new one's top-level window first. Returns the old one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Sends WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the old active
// top-level window, then both (WA_ACTIVE) to the new one.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The window of `owner` the user last worked in: the active window when
// `owner` owns it (directly or through its owners) and it takes input, else
// `owner` itself.
HWND GetLastActivePopup(HWND owner);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// ---- cursors ------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
// Standard cursors for a NULL instance and an IDC_* id; NULL otherwise (the
// resource loader adds program cursors).
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Frees a cursor loaded from a module; standard cursors stay (TRUE).
BOOL DestroyCursor(HCURSOR cursor);
// Sets the cursor shown over the window under the pointer; returns the old one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);

namespace win
{
// The IDC_* number of a standard cursor handle, 0 for others.
int StandardCursorId(HCURSOR cursor);
} // namespace win
