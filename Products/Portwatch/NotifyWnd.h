// CNotifyWnd: the device watcher's tray window, a hidden top-level window of
// class "PortwatchWnd" without a title, and the program's main window. It
// owns the notification-area icon (136 while a device is present, else
// 137), opens the menu (147) on the icon's clicks, shows the introduction
// (a balloon, or dialog 138 on shells older than behaviour version 3), and
// opens the options dialog (144). Destroying it ends the program.
//
// Messages from other processes: WM_USER (0x400) shows the introduction,
// WM_USER + 100 (0x464) opens the options on top, WM_CLOSE ends it.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Products/Portwatch/DeviceManager.h"

#define PORTWATCH_WINDOW_CLASS u"PortwatchWnd"

enum WatcherResource : UINT
{
    IDI_PORTWATCH = 108,        // the program
    IDI_TRAY_ACTIVE = 136,      // a device is present
    IDI_TRAY_IDLE = 137,        // none is
    IDD_INTRODUCTION = 138,
    IDB_TRAY_PICTURE = 139,     // the tray icon as the introduction shows it
    IDD_PROMPT_DEVICE = 140,
    IDD_OPTIONS = 144,
    IDD_PROMPT_DISC = 145,
    IDB_ABOUT = 146,
    IDR_TRAY_MENU = 147,
};

enum WatcherCommand : UINT
{
    ID_START_MAIN_PROGRAM = 141,
    ID_OPTIONS = 32772,
    ID_HELP_CONTENTS = 32773,
    ID_ABOUT = 104,
    ID_EXIT = 105,
};

enum WatcherString : UINT
{
    IDS_QUESTION_EXIT = 117,
    IDS_INTRODUCTION_BALLOON = 125,
    IDS_INTRODUCTION_OLD = 128,
    IDS_NO_NOTIFICATION_AREA = 129, // start-up ends: the desktop shows no tray icons
    IDS_APP_NAME = 57344,
};

#define WM_PORTWATCH_INTRODUCTION (WM_USER + 0)
#define WM_PORTWATCH_NOTIFYICON (WM_USER + 1)
#define WM_PORTWATCH_OPTIONS (WM_USER + 100)

class CNotifyWnd : public CWnd, public DeviceManagerHost
{
public:
    explicit CNotifyWnd(DeviceManager* manager);
    // Registers the class (icon 108) and creates the window; false when the
    // tray icon cannot be added.
    BOOL CreateTrayWindow();

    // DeviceManagerHost
    void UpdateIcon() override;
    void ClosePrompts(DeviceInstance* thing) override;
    void OnNewMedia(DeviceInstance* thing, bool debounce, bool disc) override;

    // The exit without the question: the Run values go, then the window.
    void ExitWithoutAsking();
    bool IsModernShell() const { return modernShell; }
    HICON GetTrayIcon() const { return trayIcon; }
    DeviceManager* GetDeviceManager() const { return manager; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    BOOL AddIcon();
    void RemoveIcon();
    HICON ChooseIcon();
    void OnNotifyIcon(WPARAM wParam, LPARAM lParam);
    void ShowMenu();
    void ShowIntroduction();
    void OnCommandId(UINT id);

    HICON trayIcon = nullptr;
    bool modernShell = false;
    DeviceManager* manager;
};

// Shows the options dialog (one at a time); with `onTop` it is put on top.
void ShowOptionsDialog(bool onTop);
// Shows the introduction dialog 138 (one at a time), owned by the tray window.
void ShowIntroductionDialog(HWND owner);
// The open modeless windows that take dialog keys: about box, introduction, options, prompts.
std::vector<HWND> GetWatcherDialogs();

// Turns starting at log-on on or off: the autostart entry "Port Watcher"
// runs the program's full path with "-autorun"; off also removes the older
// "Lens Watcher". The program's path may be given (tests).
void SetRunAtLogon(bool on, const std::u16string& programPath = u"");
// Opens the help file beside the program ("Portwatch.chm").
void ShowHelp(UINT command, DWORD_PTR data);
