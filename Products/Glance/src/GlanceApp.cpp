#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/MainFrame.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/CommandLine.h"
#include "Platform/win32/ErrorMode.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Products/Glance/FileSysEntry.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/PView.h"
#include "Products/Glance/ThemeColors.h"
#include "Common/foundation/FileVersionInfo.h"
#include "Products/Lumio/app/LanguageLibrary.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const WCHAR kProductKey[] = u"SOFTWARE\\Vor Systems\\Lumio\\120";
const WCHAR kMainInstanceMutex[] = u"Lumio120-Instance";
const WCHAR kAllowWriteSemaphore[] = u"Lumio120-AllowWrite";
const WCHAR kMainProgram[] = u"Lumio12.exe";
const char16_t* const kMainProgramSwitches[] = {u"/si", u"/detect:", u"/createshelfdisc:"};
constexpr std::size_t kMostPath = 259;        // longer paths go to the main program whole
constexpr std::size_t kMostInstallDir = 520;  // bytes of InstallDir
constexpr std::size_t kMostRequestChars = 260;
constexpr DWORD kFrameWaitMs = 5000;          // a first viewer that has no frame yet
constexpr DWORD kFrameLookMs = 100;
constexpr int kTextChars = 100;
constexpr int kShowNormal = 1;                // SW_SHOWNORMAL
constexpr UINT kTextsAtStart[] = {40101, 104, 103, 102, 109};

// The picture path of a command line: without its first and last characters.
std::u16string PathOf(const std::u16string& commandLine)
{
    return commandLine.size() < 2 ? std::u16string() : commandLine.substr(1, commandLine.size() - 2);
}

// The first quick viewer's frame, looked for up to 5 s: a viewer that is
// still starting has no frame yet.
HWND FindFirstViewer()
{
    const DWORD started = GetTickCount();
    for (;;)
    {
        if (HWND frame = FindWindowW(GLANCE_FRAME_CLASS, nullptr))
            return frame;
        if (GetTickCount() - started >= kFrameWaitMs)
            return nullptr;
        Sleep(kFrameLookMs);
    }
}

// Hands the command line to the running viewer; 0 in every case.
int PassToRunningViewer(const std::u16string& commandLine)
{
    HWND frame = FindFirstViewer();
    if (!frame)
        return GLANCE_HANDED_OVER;
    const DWORD tick = GetTickCount();
    WCHAR name[16];
    swprintf_s(name, 16, u"%d", static_cast<int>(tick));
    {
        CSettingsKey key(HKEY_CURRENT_USER, GLANCE_SETTINGS_KEY);
        key.SetString(name, commandLine.c_str());
    }
    SetForegroundWindow(frame);
    PostMessageW(frame, GLM_OPENREQUEST, tick, 0);
    return GLANCE_HANDED_OVER;
}
} // namespace

// ---- the program's place ----------------------------------------------------------------------------------

std::u16string ProgramPath()
{
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return n && n < MAX_PATH ? std::u16string(path, n) : std::u16string();
}

std::u16string ProgramFolder()
{
    const std::u16string path = ProgramPath();
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

std::u16string GlanceCommandLine(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return win32::BuildCommandLine(arguments, kMainProgramSwitches);
}

// ---- the main program --------------------------------------------------------------------------------------

bool ReadUseGlanceSwitch()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return true;
    DWORD value = 1, size = sizeof value, type = 0;
    const LONG rc = RegQueryValueExW(key, u"UseGlance", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return !(rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value == 0);
}

CMainProgramLink::~CMainProgramLink()
{
    for (HANDLE h : {instanceMutex, writeSemaphore, event})
        if (h)
            CloseHandle(h);
}

bool CMainProgramLink::IsMainProgramRunning()
{
    instanceMutex = CreateMutexW(nullptr, FALSE, kMainInstanceMutex);
    const bool existed = instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (instanceMutex)
        CloseHandle(instanceMutex);
    instanceMutex = nullptr;
    return existed;
}

INT_PTR CMainProgramLink::StartMainProgram(const std::u16string& commandLine)
{
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeSemaphore = CreateSemaphoreW(nullptr, 0, 1, kAllowWriteSemaphore);
    if (handOverKey.empty())
        return GLANCE_NO_MAIN_PROGRAM;
    DeleteRegistryTree(HKEY_CURRENT_USER, handOverKey.c_str());
    CSettingsKey requests(HKEY_CURRENT_USER, handOverKey.c_str());
    if (writeSemaphore)
        ReleaseSemaphore(writeSemaphore, 1, nullptr);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return GLANCE_NO_MAIN_PROGRAM;
    BYTE data[kMostInstallDir + 2] = {};
    DWORD size = kMostInstallDir, type = 0;
    const LONG rc = RegQueryValueExW(key, u"InstallDir", nullptr, &type, data, &size);
    RegCloseKey(key);
    const std::u16string installDir = rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)
                                          ? std::u16string(reinterpret_cast<const WCHAR*>(data))
                                          : std::u16string();
    if (installDir.empty())
        return GLANCE_NO_MAIN_PROGRAM;
    const std::u16string program = installDir + kMainProgram;
    if (program.size() > MAX_PATH + 1)
        return GLANCE_NO_MAIN_PROGRAM;
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, program.c_str(), commandLine.c_str(), installDir.c_str(), kShowNormal));
}

int HandOverToMainProgram(const std::u16string& commandLine)
{
    CMainProgramLink link;
    const INT_PTR result = link.StartMainProgram(commandLine);
    return result > 32 ? GLANCE_HANDED_OVER : static_cast<int>(result);
}

// ---- the language library -------------------------------------------------------------------------------------

bool LoadLanguageLibrary()
{
    HINSTANCE module = LoadProgramLanguageLibrary();
    if (!module)
        return false;
    SetLanguageLibrary(module);
    win::SetDefaultResourceModule(module);
    return true;
}

void FreeLanguageLibrary()
{
    if (HINSTANCE module = GetLanguageLibrary())
    {
        win::SetDefaultResourceModule(nullptr);
        win::FreeResourceModule(module);
        SetLanguageLibrary(nullptr);
    }
}

// ---- the application ---------------------------------------------------------------------------------------------

CLumioGlanceApp::CLumioGlanceApp(HINSTANCE instance, const std::u16string& line)
    : CApp(instance), commandLine(line.substr(0, kMostRequestChars))
{
}

CLumioGlanceApp::~CLumioGlanceApp() = default;

int CLumioGlanceApp::Initialise()
{
    // Parallel loops are not used here: there is no thread count to adjust.
    {
        CFileVersionInfo self;
        WCHAR text[512] = {};
        self.GetCompanyName(text, sizeof text - sizeof(WCHAR));
        companyName = text;
        std::fill(std::begin(text), std::end(text), 0);
        self.GetProductName(text, sizeof text - sizeof(WCHAR));
        productName = text;
        self.GetFixedFileInfo(fileVersion);
        std::fill(std::begin(text), std::end(text), 0);
        self.GetInternalName(text, sizeof text - sizeof(WCHAR));
        internalName = text;
    }
    settingsKeyPath = GLANCE_SETTINGS_KEY;
    if (!LoadLanguageLibrary())
        return NoLanguageLibrary;
    text40101 = LoadGlanceString(kTextsAtStart[0], kTextChars);
    productName = LoadGlanceString(kTextsAtStart[1], kTextChars);
    windowTitle = LoadGlanceString(kTextsAtStart[2], kTextChars);
    text102 = LoadGlanceString(kTextsAtStart[3], kTextChars);
    text109 = LoadGlanceString(kTextsAtStart[4], kTextChars);
    if (InitPlugIns() != 0)
    {
        FreeLanguageLibrary();
        return NoStandardDecoder;
    }
    CGlanceOptions& options = GetGlanceOptions();
    options.Load(settingsKeyPath.c_str());
    options.LoadConvertOptions(settingsKeyPath.c_str());
    options.Save(settingsKeyPath.c_str());
    options.SaveConvertOptions(settingsKeyPath.c_str());
    poolMade = CreateDIBFactory() != FALSE;
    threadsStarted = ThreadLib::Init(LANGIDFROMLCID(GetThreadLocale())) != 0;
    return Ready;
}

int CLumioGlanceApp::InitPlugIns()
{
    CPlugInManager& manager = GetPlugInManager();
    PlugInHostInfo host;
    host.resourceModule = GetLanguageLibrary();
    host.makerName = companyName.empty() ? u"Vor Systems" : companyName.c_str();
    host.productName = productName.c_str();
    manager.SetProgramFolder(ProgramFolder().c_str());
    manager.Initialize(host);
    pluginsStarted = true;
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    manager.ScanPlugIns(PLUGIN_ALL_KINDS);
    const int standard = manager.LoadPlugInByFileName(STANDARD_DECODER_FILE) == 0 ? 0 : -1;
    manager.CloseLoadingWindow();
    SetErrorMode(oldMode);
    return standard;
}

void CLumioGlanceApp::CreateFrame()
{
    frame = std::make_unique<CMainFrameWnd>();
    if (!frame->Create(nullptr))
    {
        frame.reset();
        return;
    }
    SetMainWindow(frame.get());
    frame->OpenPath(PathOf(commandLine).c_str());
}

void CLumioGlanceApp::Shutdown()
{
    // The frame and its view go first: their threads use what follows.
    SetMainWindow(nullptr);
    frame.reset();
    if (threadsStarted)
        ThreadLib::Shutdown();
    threadsStarted = false;
    if (pluginsStarted)
        GetPlugInManager().Close();
    pluginsStarted = false;
    FreeLanguageLibrary();
    ReleaseThemeColors();
    if (poolMade)
        DestroyDIBFactory();
    poolMade = false;
}

// ---- the decision --------------------------------------------------------------------------------------------------

int GlanceMain(HINSTANCE instance, const std::u16string& commandLine, int)
{
    const std::u16string path = PathOf(commandLine);
    if (!ReadUseGlanceSwitch() || commandLine.empty() || commandLine[0] == u'/' || path.size() > kMostPath)
        return HandOverToMainProgram(commandLine);
    {
        CMainProgramLink link;
        if (link.IsMainProgramRunning())
            return HandOverToMainProgram(commandLine);
    }
    HANDLE viewerMutex = CreateMutexW(nullptr, FALSE, GLANCE_MUTEX);
    if (viewerMutex && GetLastError() == ERROR_ALREADY_EXISTS)
    {
        const int result = PassToRunningViewer(commandLine);
        CloseHandle(viewerMutex);
        return result;
    }
    auto app = std::make_unique<CLumioGlanceApp>(instance, commandLine);
    const int initialised = app->Initialise();
    if (initialised != CLumioGlanceApp::Ready)
    {
        app->Shutdown();
        app.reset();
        if (viewerMutex)
            CloseHandle(viewerMutex);
        return initialised;
    }
    if (!IsListedPicture(path.c_str()))
    {
        app->Shutdown();
        app.reset();
        if (viewerMutex)
            CloseHandle(viewerMutex);
        return HandOverToMainProgram(commandLine);
    }
    app->CreateFrame();
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    if (app->GetMainWindow())
        app->Run();
    SetErrorMode(oldMode);
    app->Shutdown();
    app.reset();
    if (viewerMutex)
        CloseHandle(viewerMutex);
    return GLANCE_ENDED;
}

// ---- open requests and associations ---------------------------------------------------------------------------------

std::u16string TakeOpenRequest(DWORD tick)
{
    WCHAR name[16];
    swprintf_s(name, 16, u"%d", static_cast<int>(tick));
    CSettingsKey key(HKEY_CURRENT_USER, GLANCE_SETTINGS_KEY);
    DWORD size = 0;
    std::u16string request;
    if (BYTE* value = key.GetString(name, &size))
    {
        request.assign(reinterpret_cast<const WCHAR*>(value), std::min<std::size_t>(size / sizeof(WCHAR), kMostRequestChars));
        while (!request.empty() && request.back() == 0)
            request.pop_back();
        delete[] value;
    }
    key.DeleteValue(name);
    return request;
}

unsigned VerifyFileAssociationsProc(void*)
{
    CGlanceOptions& options = GetGlanceOptions();
    DWORD value = options.VerifyFileAssocs;
    const std::u16string file = ProgramFolder() + GLANCE_ASSOCIATION_FILE;
    if (Brx_VerifyAssociations_XMLFile(file.c_str(), 0, ProgramPath().c_str(), &value) == BRX_OK)
        options.VerifyFileAssocs = value;
    return 0;
}
