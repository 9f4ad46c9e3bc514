// CTrayWnd: the main program's hidden main window, "Lumio-Tray". It exists
// from the end of start-up to the end of the program: it owns the icon in
// the notification area and its menu (403), runs the requests of later
// starts (message 0x464), brings the frames forward when the program is
// activated or the icon clicked, starts the association check, and ends the
// program when it closes.
#pragma once

#include "Platform/windows/Window.h"

#include <functional>

#define LUMIO_TRAY_CLASS u"LumioTrayWnd12"
#define LUMIO_TRAY_TITLE u"Lumio-Tray"

// The tray menu's commands.
enum TrayCommand : UINT
{
    TRAY_SCREENCAPTURE = 2109,
    TRAY_EXIT = 2110,
    TRAY_BROWSE = 2111,
    TRAY_NEWVIEWER = 2112,
    TRAY_ABOUT = 2113,
};

// The tray menu's screen capture: the runner the viewer installs (its capture
// dialog over the tray window); without one the item is left out.
void SetScreenCaptureRunner(std::function<void(HWND owner)> runner);

constexpr UINT kTrayIconId = 1001;
constexpr UINT kTrayMenu = 403;
constexpr UINT kTrayIcon = 2;             // Windows XP or later
constexpr UINT kTrayTip = 1034;
constexpr UINT kTrayAboutText = 22101;

class CTrayWnd
{
public:
    CTrayWnd() = default;
    ~CTrayWnd();
    CTrayWnd(const CTrayWnd&) = delete;
    CTrayWnd& operator=(const CTrayWnd&) = delete;

    // Creates the hidden window; false when it cannot.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }
    // The notification-area icon (1001), added or removed. An icon asked for
    // while the desktop has no notification area comes as soon as one
    // appears ("TaskbarCreated"), as it does after the area restarted.
    BOOL AddTrayIcon();
    void RemoveTrayIcon();
    bool WantsTrayIcon() const { return iconWanted; }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void OnIconCallback(WPARAM id, LPARAM mouse);
    void OnCommand(UINT id);
    void ShowMenu();
    void BringActiveFrameToTop();

    HWND hwnd = nullptr;
    UINT taskbarCreated = 0;
    bool iconWanted = false; // asked for and not removed since
};
