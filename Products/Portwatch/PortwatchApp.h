// CPortwatchApp: the device watcher's program object. One instance runs per
// log-on (the mutex "PortwatchMutex-{988B78AA-4DF2-44fd-B110-3A5DD545C307}");
// a later start without switches makes the running one show its
// introduction, "-autorun" (start at log-on) shows nothing, and "uninstall"
// (with '/' or '-', any case) closes the running one and removes the
// autostart entries.
#pragma once

#include "Platform/mfc/WinApp.h"
#include "Products/Portwatch/DeviceManager.h"

#include <memory>

class CNotifyWnd;

enum StartFlag : DWORD
{
    StartUninstall = 1,
    StartAutorun = 2,
};

class CCommandLineParser : public CCommandLineInfo
{
public:
    explicit CCommandLineParser(DWORD* startFlags) : flags(startFlags) {}
    void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

private:
    DWORD* flags;
};

#define PORTWATCH_MUTEX u"PortwatchMutex-{988B78AA-4DF2-44fd-B110-3A5DD545C307}"

class CPortwatchApp : public CWinApp
{
public:
    CPortwatchApp();
    ~CPortwatchApp() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int ExitInstance() override;

    DeviceManager& GetDeviceManager() { return deviceManager; }
    // Options of the device manager for the next InitInstance (tests).
    DeviceManagerOptions managerOptions;
    DWORD GetStartFlags() const { return startFlags; }

private:
    HANDLE instanceLock = nullptr;
    bool lockHeld = false;
    DeviceManager deviceManager;
    DWORD startFlags = 0;
};

// The program's switches, as its arguments are joined into one command line.
std::u16string PortwatchCommandLine(int argc, char** argv);
