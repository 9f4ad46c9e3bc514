// The slide show's program object: start, single copy, settings, services.

#include "Products/Vitrine/PanoplyApp.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/AboutBox.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/SpecialFolders.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Products/Lumio/app/LanguageLibrary.h"
#include "Products/Vitrine/FrameLayout.h"
#include "Products/Vitrine/HideWnd.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/NamedObjects.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SessionEnd.h"

#include <algorithm>

namespace
{
constexpr int kMostText = 255;
constexpr int kMostInstallDir = MAX_PATH;
constexpr DWORD kPlugInKinds = PLUGIN_DECODERS | PLUGIN_ENCODERS;
constexpr const char16_t* kDialogClass = u"#32770";

BOOL CollectMonitorRect(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
    return TRUE; // always the next monitor
}

BOOL CollectMonitorWork(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(info.rcWork);
    return TRUE;
}

} // namespace

CPanoplyApp* GetPanoplyApp()
{
    return dynamic_cast<CPanoplyApp*>(AfxGetApp());
}

std::u16string GetFrameNumber(const std::u16string& name)
{
    const size_t at = name.find(u"Frame");
    return at == std::u16string::npos ? std::u16string() : name.substr(at + 5);
}

std::u16string CPanoplyApp::CommandLineOf(int argc, char** argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += u' ';
        line += win32::Utf8ToUtf16(argv[i]);
    }
    return line;
}

std::string CPanoplyApp::ChooseQtPlatform(const char* chosen, const char* sessionType, const char* waylandDisplay,
                                          const char* display)
{
    auto given = [](const char* value) { return value && *value; };
    if (given(chosen) || !given(display))
        return {};
    const bool wayland = given(waylandDisplay) || (sessionType && std::string(sessionType) == "wayland");
    return wayland ? "xcb" : std::string();
}

CPanoplyApp::CPanoplyApp() : CWinApp(VITRINE_NAME) {}

CPanoplyApp::~CPanoplyApp()
{
    controller.reset();
    if (instanceMutex)
        CloseHandle(instanceMutex);
}

std::u16string CPanoplyApp::LoadText(UINT id) const
{
    WCHAR text[kMostText + 1] = {};
    const int n = LoadStringW(win::GetDefaultResourceModule(), id, text, kMostText + 1);
    return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

HWND CPanoplyApp::FindOptionsDialog() const
{
    const std::u16string title = LoadText(IDS_OPTIONS_TITLE);
    return title.empty() ? nullptr : FindWindowW(kDialogClass, title.c_str());
}

HWND CPanoplyApp::FindAboutDialog() const
{
    const std::u16string title = LoadText(IDS_ABOUT_TITLE);
    return title.empty() ? nullptr : FindWindowW(kDialogClass, title.c_str());
}

void CPanoplyApp::ShowAbout(HWND owner)
{
    const std::u16string description = LoadText(IDS_ABOUT_DESCRIPTION) + LoadText(IDS_ABOUT_DESCRIPTION_END);
    const std::u16string licence = win32::Utf8ToUtf16(win32::ProgramDir()) + u"/" + VITRINE_LICENCE_FILE;
    const std::u16string product = LoadText(IDS_ABOUT_PRODUCT);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    AboutBoxParams params;
    InitAboutBoxParams(&params);
    params.owner = owner;
    // The version line is this program's: the build stamps one product
    // version into every program of the suite.
    params.versionModule = nullptr;
    params.resourceModule = win::GetDefaultResourceModule();
    params.modeless = FALSE;
    params.year = now.wYear;
    params.productName = product.c_str();
    params.bitmapId = IDB_ABOUT;
    params.linkTarget = licence.c_str();
    params.extraText = description.c_str();
    ShowAboutBox(&params);
}

void CPanoplyApp::SetStartWithWindows(int on)
{
    if (on)
    {
        shellbridge::AutostartEntry entry;
        entry.name = VITRINE_NAME;
        entry.programPath = win32::Utf8ToUtf16(win32::ProgramDir() + "/LumioVT12");
        shellbridge::WriteAutostartEntry(entry);
    }
    else
        shellbridge::DeleteAutostartEntry(VITRINE_NAME);
    settings.startup = on;
}

std::u16string CPanoplyApp::GetGlancePath() const
{
    CSettingsKey product(HKEY_LOCAL_MACHINE, VITRINE_PRODUCT_KEY);
    DWORD size = 0;
    BYTE* value = product.GetString(u"InstallDir", &size);
    if (!value)
        return {};
    std::u16string folder(reinterpret_cast<const WCHAR*>(value), size / sizeof(WCHAR));
    delete[] value;
    while (!folder.empty() && folder.back() == 0)
        folder.pop_back();
    if (folder.size() > kMostInstallDir)
        return {};
    return folder + GLANCE_PROGRAM_NAME; // no separator is put in between
}

void CPanoplyApp::BuildMonitorList()
{
    monitors.clear();
    monitorWork.clear();
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitorRect, reinterpret_cast<LPARAM>(&monitors));
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitorWork, reinterpret_cast<LPARAM>(&monitorWork));
}

void CPanoplyApp::ExcludeTaskbar()
{
    // Each monitor's taskbar is the strip between its rectangle and its work
    // area; every monitor rectangle holding the strip's centre loses it on
    // the strip's side.
    const std::vector<RECT> full = monitors;
    for (size_t m = 0; m < monitorWork.size() && m < full.size(); ++m)
    {
        RECT bar{};
        if (!::GetTaskbarPosition(full[m], monitorWork[m], &bar))
            continue;
        const POINT centre{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
        const int width = bar.right - bar.left, height = bar.bottom - bar.top;
        const bool upright = bar.top == full[m].top && bar.bottom == full[m].bottom;
        for (RECT& r : monitors)
        {
            if (!PtInRect(&r, centre))
                continue;
            if (upright && bar.left == full[m].left)
                r.left += width;
            else if (upright)
                r.right -= width;
            else if (bar.top == full[m].top)
                r.top += height;
            else
                r.bottom -= height;
        }
    }
}

SIZE CPanoplyApp::GetFrameSize(int sizeClass) const
{
    return ::GetFrameSize(sizeClass);
}

bool CPanoplyApp::LoadThemes(const std::u16string& root)
{
    if (styles.LoadThemes(root))
        return true;
    MessageBoxW(nullptr, LoadText(IDS_NO_THEME).c_str(), m_pszAppName, MB_OK | MB_ICONERROR);
    return false;
}

void CPanoplyApp::LoadSettings()
{
    VitrineSettings defaults;
    defaults.imageFolder = win32::Utf8ToUtf16(ReadXdgUserDir("PICTURES"));
    auto number = [this](const char16_t* name, int fallback) {
        return static_cast<int>(GetProfileInt(VITRINE_SETTINGS, name, fallback));
    };
    settings.imageFolder = GetProfileString(VITRINE_SETTINGS, u"ImageFolder", defaults.imageFolder.c_str()).GetString();
    settings.includeSub = number(u"IncludeSub", defaults.includeSub);
    settings.skipHidden = number(u"SkipHidden", defaults.skipHidden);
    settings.frameOpacity = number(u"FrameOpacity", defaults.frameOpacity);
    settings.slideDuration = number(u"SlideDuration", defaults.slideDuration);
    settings.sequence = number(u"Sequence", defaults.sequence);
    settings.transition = number(u"Transition", defaults.transition);
    settings.frameSize = std::clamp(number(u"FrameSize", defaults.frameSize), static_cast<int>(FRAME_SMALL),
                                    static_cast<int>(FRAME_LARGE));
    settings.alwaysOnTop = number(u"AlwayOnTop", defaults.alwaysOnTop);
    settings.startup = number(u"Startup", defaults.startup);
    const std::u16string styleName = GetProfileString(VITRINE_SETTINGS, u"StyleName", u"").GetString();
    settings.styleIndex = FindStyleIndex(styleName);
    if (settings.styleIndex < 0 && GetDefaultStyle())
        settings.styleIndex = FindStyleIndex(GetDefaultStyle()->name);
}

BOOL CPanoplyApp::StartPlugIns()
{
    if (pluginsStarted)
        return TRUE;
    CPlugInManager& manager = GetPlugInManager();
    PlugInHostInfo host;
    host.resourceModule = language;
    host.makerName = u"VorSystem";
    host.productName = u"Lumio Vitrine";
    manager.SetProgramFolder(win32::Utf8ToUtf16(win32::ProgramDir()).c_str());
    manager.Initialize(host);
    pluginsStarted = manager.ScanPlugIns(static_cast<int>(kPlugInKinds)) != 0;
    if (manager.LoadPlugInByFileName(STANDARD_DECODER_FILE) != 0)
    {
        MessageBoxW(nullptr, LoadText(IDS_NO_STANDARD_DECODER).c_str(), m_pszAppName, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CPanoplyApp::InitInstance()
{
    const std::u16string line = m_lpCmdLine.GetString();
    if (line == VITRINE_KILL_SWITCH)
    {
        if (HWND running = FindWindowW(VITRINE_NAME, VITRINE_NAME))
            PostMessageW(running, WM_SLIDESHOW, SLIDESHOW_EXIT, 0);
        SetStartWithWindows(0);
        startResult = VITRINE_KILLED;
        return FALSE;
    }
    if (line == VITRINE_NO_DEFAULT_FOLDER_SWITCH)
        noDefaultFolder = true;

    language = LoadProgramLanguageLibrary();
    if (!language)
    {
        startResult = VITRINE_NO_LANGUAGE;
        return FALSE;
    }
    win::SetDefaultResourceModule(language);
    AfxSetResourceHandle(language);

    instanceMutex = CreateMutexW(nullptr, TRUE, VITRINE_MUTEX);
    if (!instanceMutex)
    {
        startResult = VITRINE_NO_MUTEX;
        return FALSE;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        startResult = VITRINE_SECOND_COPY;
        const HWND running = FindWindowW(VITRINE_NAME, VITRINE_NAME);
        if (!running)
            return FALSE;
        HWND dialog = FindOptionsDialog();
        if (!dialog)
            dialog = FindAboutDialog();
        SetForegroundWindow(dialog ? dialog : running);
        if (dialog)
            FlashWindow(dialog, TRUE);
        MessageBeep(MB_OK);
        return FALSE;
    }

    factoryMade = CreateDIBFactory() != FALSE;
    BuildMonitorList();
    SetRegistryKey(VITRINE_REGISTRY_KEY);
    if (!StartPlugIns())
    {
        startResult = VITRINE_NO_DECODER;
        return FALSE;
    }
    if (!LoadThemes(win32::Utf8ToUtf16(win32::ProgramDir()) + u"/" + VITRINE_THEME_FOLDER + u"/"))
    {
        startResult = VITRINE_NO_THEME;
        return FALSE;
    }
    LoadSettings();

    controller = std::make_unique<CHideWnd>(*this);
    if (controller->Create())
    {
        // Log-out and shut-down close the frames as their own close does.
        win::WatchSessionEnd();
        // Frames follow the monitors when they change.
        win::WatchDisplayChanges();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    controller.reset();
    startResult = VITRINE_RAN;
    return FALSE; // the run is over: straight on to ExitInstance
}

int CPanoplyApp::ExitInstance()
{
    controller.reset();
    monitors.clear();
    monitorWork.clear();
    styles.ClearStyles();
    if (pluginsStarted)
        GetPlugInManager().Close();
    pluginsStarted = false;
    if (factoryMade)
        DestroyDIBFactory();
    factoryMade = false;
    if (language)
    {
        win::SetDefaultResourceModule(nullptr);
        win::FreeResourceModule(language);
        language = nullptr;
    }
    return CWinApp::ExitInstance();
}
