// The device watcher's three settings, HKCU "Software\Vor Systems\Port Watcher".
#pragma once

#include "Platform/win32/Types.h"

class CNotifyWnd;

// Actions for a new medium (AutoAcquire, CDROMAction and a prompt's choice).
enum WatcherAction : DWORD
{
    ActionAsk = 0,             // a prompt opens
    ActionShelfDisc = 1,       // "/createshelfdisc:" and the launch id
    ActionImport = 2,          // "/detect:" and the launch id
    ActionNothing = 3,         // only ever a prompt's choice
    ActionViewFiles = 4,       // the launch id alone
    ActionStartMainProgram = 5 // no argument
};

class WatcherSettings
{
public:
    static constexpr const WCHAR* kKey = u"Software\\Vor Systems\\Port Watcher";

    // Missing key or values of another type or size leave the defaults.
    void Load();
    // Writes all three; a key that cannot be opened loses the change.
    void Save() const;

    DWORD GetAutoAcquire() const { return autoAcquire; }
    DWORD GetCDROMAction() const { return cdromAction; }
    bool GetDetectCDs() const { return detectCDs != 0; }
    void SetAutoAcquire(DWORD value) { autoAcquire = value; }
    void SetCDROMAction(DWORD value) { cdromAction = value; }
    // Refreshes the tray icon when the tray window is known.
    void SetDetectCDs(bool on);

    CNotifyWnd* trayWindow = nullptr;

private:
    DWORD autoAcquire = ActionAsk;
    DWORD cdromAction = ActionAsk;
    DWORD detectCDs = 1;
};

// The program's one settings record.
WatcherSettings& GetWatcherSettings();
