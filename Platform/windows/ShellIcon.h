// Icons in the desktop's notification area (the system tray).
//
// Shell_NotifyIconW adds, changes and deletes one icon of a window (by the
// window and its identifier). NIM_ADD fails where the desktop has no
// notification area; under the offscreen platform (tests) the layer keeps
// the records as if there were one, unless a notification-area double says
// otherwise. Where there is a real area, a QSystemTrayIcon shows the icon.
//
// A click on the icon posts the record's callback message to its window with
// wParam = the identifier and lParam as the icon's behaviour version asks:
// version 0 (the default) WM_LBUTTONDOWN then WM_LBUTTONUP, WM_LBUTTONDBLCLK,
// WM_RBUTTONDOWN then WM_RBUTTONUP (context menu); version 3 or 4 (set with
// NIM_SETVERSION) NIN_SELECT, WM_LBUTTONDBLCLK, WM_CONTEXTMENU. A balloon
// (NIM_MODIFY with NIF_INFO: szInfo, szInfoTitle, dwInfoFlags, uTimeout) is
// shown by showMessage; a click on it posts NIN_BALLOONUSERCLICK (version 3
// and above only).
//
// When a notification area appears (the desktop's panel started or
// restarted), every top-level window receives the message registered as
// "TaskbarCreated", so that programs can add their icons again.
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Window.h"

#include <string>

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

#define NIN_SELECT (WM_USER + 0)
#define NINF_KEY 0x1
#define NIN_KEYSELECT (NIN_SELECT | NINF_KEY)
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONHIDE (WM_USER + 3)
#define NIN_BALLOONTIMEOUT (WM_USER + 4)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003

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
    union
    {
        UINT uTimeout;
        UINT uVersion; // NIM_SETVERSION
    };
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

// A notification area for tests: whether there is one, the clicks a user
// makes, and what was last shown. While installed, no QSystemTrayIcon is made.
enum class NotifyClick
{
    Left,   // a click of the primary button
    Double, // a double click
    Context // the context-menu request (secondary button)
};
struct NotifyBalloon
{
    std::u16string title;
    std::u16string text;
    DWORD infoFlags = 0;
    UINT timeout = 0;
    int shown = 0; // balloons shown on the icon so far
};
void InstallNotificationAreaDouble(bool available);
// Whether the double's area takes behaviour versions 3 and 4 (it does at first);
// an older one refuses NIM_SETVERSION.
void SetNotificationAreaModern(bool modern);
void RemoveNotificationAreaDouble();
// Makes the double's area appear (announcing "TaskbarCreated") or go.
void SetNotificationAreaAvailable(bool available);
// Posts what a click on the icon posts; false when there is no such icon.
bool ClickNotifyIcon(HWND hwnd, UINT id, NotifyClick click);
// A click on the icon's balloon; false when none was shown.
bool ClickNotifyBalloon(HWND hwnd, UINT id);
// The icon's last balloon; false when there is no such icon.
bool GetNotifyBalloon(HWND hwnd, UINT id, NotifyBalloon* out);
// The behaviour version NIM_SETVERSION set (0 when never); -1 when no icon.
int GetNotifyIconVersion(HWND hwnd, UINT id);
// Whether NIM_SETFOCUS gave the icon the keyboard focus last.
bool NotifyIconHasFocus(HWND hwnd, UINT id);
} // namespace win
