#include "Products/Portwatch/PortwatchApp.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CommandLine.h"
#include "Platform/win32/NamedObjects.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/NotifyWnd.h"
#include "Products/Portwatch/Prompts.h"
#include "Products/Portwatch/WatcherSettings.h"

namespace
{
constexpr const char16_t* kSwitches[] = {u"/uninstall", u"-uninstall", u"/autorun", u"-autorun"};

bool SameNoCase(const WCHAR* a, std::u16string_view b)
{
    std::u16string_view left(a);
    if (left.size() != b.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
    {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
        if (lower(left[i]) != lower(b[i]))
            return false;
    }
    return true;
}
} // namespace

void CCommandLineParser::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL)
{
    if (!bFlag || !pszParam)
        return;
    if (SameNoCase(pszParam, u"uninstall"))
    {
        if (HWND running = FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr))
            SendMessageW(running, WM_CLOSE, 0, 0);
        SetRunAtLogon(false);
        *flags |= StartUninstall;
    }
    else if (SameNoCase(pszParam, u"autorun"))
    {
        *flags |= StartAutorun;
    }
}

CPortwatchApp::CPortwatchApp() : CWinApp(u"Lumio Portwatch") {}

CPortwatchApp::~CPortwatchApp()
{
    if (instanceLock)
        CloseHandle(instanceLock);
}

BOOL CPortwatchApp::InitInstance()
{
    CWinApp::InitInstance();
    LoadWatcherResources();
    startFlags = 0;
    CCommandLineParser parser(&startFlags);
    ParseCommandLine(parser);
    if (startFlags & StartUninstall)
        return FALSE;

    instanceLock = CreateMutexW(nullptr, FALSE, PORTWATCH_MUTEX);
    // A lock left by an instance that crashed is taken over (abandoned).
    const DWORD taken = instanceLock ? WaitForSingleObject(instanceLock, 0) : WAIT_FAILED;
    lockHeld = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
    if (!lockHeld)
    {
        if (!(startFlags & StartAutorun))
        {
            if (HWND running = FindWindowW(PORTWATCH_WINDOW_CLASS, nullptr))
                SendMessageW(running, WM_PORTWATCH_INTRODUCTION, 0, 0);
        }
        return FALSE;
    }

    WatcherSettings& settings = GetWatcherSettings();
    settings.Load();
    auto* tray = new CNotifyWnd(&deviceManager);
    settings.trayWindow = tray;
    deviceManager.Init(tray, std::move(managerOptions));
    if (!tray->CreateTrayWindow())
    {
        // A window refused in WM_CREATE has deleted itself on the way out
        // (PostNcDestroy), which also cleared the setting.
        if (settings.trayWindow)
            delete tray;
        settings.trayWindow = nullptr;
        // The program lives in the notification area alone: without one it
        // cannot run, and says so rather than vanish (after the quit the
        // window's end posted, which would close the box at once).
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        MessageBoxW(nullptr, LoadWatcherString(IDS_NO_NOTIFICATION_AREA).c_str(),
                    LoadWatcherString(IDS_APP_NAME).c_str(), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    m_pMainWnd = tray;
    if (!(startFlags & StartAutorun))
        tray->SendMessage(WM_PORTWATCH_INTRODUCTION);
    SetRunAtLogon(true);
    return TRUE;
}

BOOL CPortwatchApp::PreTranslateMessage(MSG* pMsg)
{
    for (HWND dialog : GetWatcherDialogs())
    {
        if (IsWindow(dialog) && IsDialogMessageW(dialog, pMsg))
            return TRUE;
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

int CPortwatchApp::ExitInstance()
{
    CloseAllPrompts();
    deviceManager.Shutdown();
    GetPlugInManager().Close();
    if (lockHeld)
    {
        GetWatcherSettings().Save();
        ReleaseMutex(instanceLock);
        lockHeld = false;
    }
    FreeWatcherResources();
    return CWinApp::ExitInstance();
}

std::u16string PortwatchCommandLine(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return win32::BuildCommandLine(arguments, kSwitches);
}
