// Icons in the desktop's notification area (the system tray).
//
// Shell_NotifyIconW adds, changes and deletes one icon of a window (by the
// window and its identifier). The layer keeps every icon's record whether or
// not the desktop has a notification area (tests read it back); where there
// is one, a QSystemTrayIcon shows it. A click on the icon posts the record's
// callback message to its window with wParam = the identifier and lParam =
// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK or WM_RBUTTONDOWN (context menu).
//
// When a notification area appears (the desktop's panel started or
// restarted), every top-level window receives the message registered as
// "TaskbarCreated", so that programs can add their icons again.
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010

struct GUID_NOTIFYICON
{
    DWORD data1 = 0;
    WORD data2 = 0;
    WORD data3 = 0;
    BYTE data4[8] = {};
};

struct NOTIFYICONDATAW
{
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uTimeout;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID_NOTIFYICON guidItem;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// FALSE for an unknown message, a null record or window, NIM_ADD of an icon
// that exists, NIM_MODIFY or NIM_DELETE of one that does not.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW

namespace win
{
// The record of an icon as the layer keeps it (its icon is the layer's own
// copy); false when the window has no such icon.
bool GetNotifyIcon(HWND hwnd, UINT id, NOTIFYICONDATAW* out);
// Whether the desktop shows the icons (a notification area exists).
bool IsNotificationAreaShown();
// Posts "TaskbarCreated" to every top-level window, as when a notification
// area appears.
void AnnounceTaskbarCreated();
} // namespace win
