#include "Products/Lumio/app/LumioApp.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/plugins/Quarantine.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/effects/PictureStrip.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Common/items/SpecialFolders.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/app/LumioToolbarCustomize.h"
#include "Products/Lumio/app/LumioVisualStyle.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/VorTabbedControlBar.h"
#include "Common/ui/WheelRedirection.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/CommandLineRouter.h"
#include "Products/Lumio/app/CrashHandler.h"
#include "Products/Lumio/app/LumioBeacon.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/app/LanguageLibrary.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/UpdateCheck.h"
#include "Products/Lumio/app/UsageTracker.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TrayWnd.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/StartupWizard.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <atomic>
#include <algorithm>
#include <clocale>

namespace
{
CLumioApp* theApp = nullptr;

constexpr DWORD kThreadBuckets = 31;
constexpr const WCHAR* kHelpFileName = u"Lumio12.chm"; // beside the program


// Deletes every file of the folder matching the pattern; failures are ignored.
void DeleteMatching(const std::u16string& folder, const WCHAR* pattern)
{
    if (folder.empty())
        return;
    std::u16string base = folder;
    if (base.back() != u'/')
        base.push_back(u'/');
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((base + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
    {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((base + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::u16string TempFolder()
{
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    return n && n <= MAX_PATH ? std::u16string(path, n) : std::u16string();
}
} // namespace

CLumioApp* GetLumioApp() { return theApp; }

namespace
{
std::atomic<int> busyFlag{0};
}

void CLumioApp::SetBusyFlag(int value) { busyFlag.store(value); }

int CLumioApp::GetBusyFlag() { return busyFlag.load(); }

CLumioApp::CLumioApp() { theApp = this; }

CLumioApp::~CLumioApp()
{
    // The frames go before the stores they use.
    for (CLumioFrame* frame : frames.CollectAll())
        frames.OnFrameClosed(frame);
    trayWnd.reset();
    instanceManager.Shutdown();
    // The catalog layer's threads end with the application that started
    // them, also when it never ran its end (tests).
    if (catalogLayerStarted)
        CDatabaseRequestManager::Instance().StopCatalogLayer();
    catalogLayerStarted = 0;
    // An application that never ran its end (tests) still lets its plug-ins go.
    if (pluginManagerStarted)
        GetPlugInManager().Close();
    if (plugInQuarantine && GetPlugInQuarantine() == plugInQuarantine.get())
        SetPlugInQuarantine(nullptr);
    if (theApp == this)
        theApp = nullptr;
}

std::u16string CLumioApp::ProgramPath()
{
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return n && n < MAX_PATH ? std::u16string(path, n) : std::u16string();
}

// ---- start-up ----------------------------------------------------------------------------------------------

bool CLumioApp::LoadLanguage()
{
    languageLibrary = LoadProgramLanguageLibrary();
    if (!languageLibrary)
        return false;
    AfxSetResourceHandle(languageLibrary);
    std::setlocale(LC_CTYPE, "");
    return true;
}

void CLumioApp::SetExceptionHandling() { SetCrashHandler(GetGlobalOptions().useExceptionFilter != 0); }

CGlobalOptions& CLumioApp::GetGlobalOptions()
{
    if (!globalOptions)
        globalOptions = std::make_unique<CGlobalOptions>(CString(productKey));
    return *globalOptions;
}

const std::u16string& CLumioApp::GetCatalogFolder()
{
    if (catalogFolder.empty())
    {
        CString path;
        GetGlobalOptions().GetDBPath(path);
        catalogFolder = path.GetString();
    }
    return catalogFolder;
}

void CLumioApp::CrashRecovery()
{
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    crashMarkSet = true;
    if (key.GetDWORD(LUMIO_CRASH_DETECTED, 0) == 0)
    {
        key.SetDWORD(LUMIO_CRASH_DETECTED, 1);
        return;
    }
    // The last run did not end cleanly: temporary tables go, and the
    // catalog's indexes are rebuilt when it opens.
    const std::u16string temp = TempFolder();
    for (const WCHAR* pattern : {u"*.dbf", u"*.fpt", u"*.cdx"})
        DeleteMatching(temp, pattern);
    DeleteMatching(GetCatalogFolder(), u"*.cdx");
}

BOOL CLumioApp::InitInstance()
{
    // The controls' mouse-wheel redirection, and the archive members an
    // earlier run extracted and left behind.
    SetWheelRedirection(1);
    CArchiveFolder::CleanTemporaryFolders();

    // The language library: without it nothing can be shown.
    if (!LoadLanguage())
        return FALSE;

    const std::u16string commandLine = m_lpCmdLine.GetString();
    instanceManager.Initialize(productKey, commandLine);
    if (!instanceManager.IsFirstInstance())
        return FALSE;
    // Nothing runs that "/kill" could close.
    if (_wcsicmp(commandLine.c_str(), u"/kill") == 0)
        return FALSE;

    // The thread registry: 31 buckets, the language of the texts.
    threadsStarted = ThreadLib::Init(kThreadBuckets, GetThreadLocale()) != 0;
    // Before the first picture is made.
    dibFactoryMade = CreateDIBFactory() != FALSE;
    // Pictures with develop settings, and camera files, are developed as
    // they are decoded.
    InstallDevelopProcessing();
    // The strip a filter draws its stages on for a developer.
    CreatePictureStrip();

    appKey = std::make_unique<CSettingsKey>(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE,
                                            HKEY_CURRENT_USER, productKey.c_str());
    SetExceptionHandling();
    initialised = 1;

    const CString title = LoadAppString(kTextAppTitle);
    if (!title.IsEmpty())
        m_strAppName = title;
    // The program's help file is "Lumio12.chm" beside it.
    {
        const std::u16string program = ProgramPath();
        HelpFilePath = program.substr(0, program.find_last_of(u'/') + 1) + kHelpFileName;
    }

    backgroundEngine = std::make_unique<CBackgroundEngine>();
    InstallHostCallbacks();

    GetCatalogFolder();
    CrashRecovery();
    {
        // One more run of the first copy.
        CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
        usageCount = key.GetDWORD(LUMIO_USAGE_COUNT, 0) + 1;
        key.SetDWORD(LUMIO_USAGE_COUNT, usageCount);
    }

    // The colour scheme of the controls, chosen while the temporary store
    // still lives: its general group saves the scheme in use as it goes, and
    // before the choice that is the table's initial dark scheme, which would
    // overwrite the user's.
    {
        COptions store{CString(productKey)};
        const int scheme = store.GetGenericOptions().Lock()->colorScheme;
        SelectColorScheme(scheme == kColorSchemeDark ? kColorSchemeDark : kColorSchemeLight);
    }
    // The window kit keeps the bars' states and the frames' shortcuts per
    // version and language, with its keyboard and context-menu managers.
    {
        SetRegistryRoot(LUMIO_USER_KEY);
        const ProductDescription* product = GetProductDescription();
        CString base;
        base.Format(u"%s\\%s\\%s", kWorkspaceVersion, product ? product->languageCode.GetString() : u"",
                    LoadAppString(kTextWorkspace).GetString());
        SetRegistryBase(base.GetString());
        InitKeyboardManager();
        InitContextMenuManager();
    }
    // The kit's bars paint with the program's visual style.
    CBCGPVisualManager::SetDefaultManager(&CLumioVisualStyle::Make);
    // Panes docked into one another group in the program's tabbed bars.
    RegisterTabbedBarClasses();

    // The tray window exists before the command line runs, so that frames
    // and "/kill" find their main window.
    if (!CreateTrayWindow())
        return FALSE;
    if (GetGlobalOptions().showTrayIcon)
        trayWnd->AddTrayIcon();

    // The user's special folders (pictures, documents ...) as the desktop
    // names them now: a browser's start folder is one of them.
    InitSpecialFolders();

    // The catalog (made on a first start), and the tasks the previous run
    // left unfinished. It opens before the command line makes the first
    // frame: a frame's list works over the process's data manager, so that
    // what is given there (ratings, captions, moves) reaches the catalog.
    if (CDataManager* catalog = OpenDataManager(GetCatalogFolder(), 0))
    {
        if (auto* tables = dynamic_cast<CCatalogDataManager*>(catalog))
            tables->OpenCatalog(); // a failure was shown to the user (17095)
        backgroundEngine->RestoreSavedTasks(catalog);
    }

    CCommandLineRouter router;
    routerResult = router.Run(commandLine);
    // The components, and what they reach of the program.
    componentManager.Load();
    componentHost = std::make_unique<ComponentManagerHostAdapter>(/*moduleState=*/nullptr);
    componentHost->SetDataManager(dataManager);
    componentHost->SetOptions(GetOptions());
    componentHost->SetModuleState(/*state=*/this);
    componentManager.SetHost(componentHost.get());

    // Requests of later starts run from now on, the queued ones first.
    instanceManager.ReleaseQueue(trayWnd->GetSafeHwnd());
    return routerResult;
}

// ---- shut-down -------------------------------------------------------------------------------------------------

int CLumioApp::ExitInstance()
{
    // The online-service client goes first, with any pop-up of its own.
    beacon.reset();
    SetWheelRedirection(0);
    appKey.reset();
    const BOOL first = instanceManager.IsFirstInstance();
    instanceManager.Shutdown();
    if (initialised)
    {
        for (CLumioFrame* frame : frames.CollectAll())
            if (IsWindow(frame->GetSafeHwnd()))
                SendMessageW(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        // What did not close goes with the program.
        for (CLumioFrame* frame : frames.CollectAll())
            frames.OnFrameClosed(frame);
        trayWnd.reset();
        componentManager.Unload();
        componentManager.SetHost(nullptr);
        componentHost.reset();
        EndUpdateCheck();
        CLumioUsageTracker::ReleaseInstance();
        // Unfinished tasks are saved for the next run.
        backgroundEngine.reset();
        categoryTrees.Forget();
        if (dataManagerHolder)
            dataManagerHolder->CleanUp();
        dataManager = nullptr;
        dataManagerHolder.reset();
        // After the data manager, whose catalog calls it serves.
        if (catalogLayerStarted)
            CDatabaseRequestManager::Instance().StopCatalogLayer();
        catalogLayerStarted = 0;
        globalOptions.reset();
        if (pluginManagerStarted)
            GetPlugInManager().Close();
        pluginManagerStarted = false;
        // After the plug-ins, which consult it.
        if (plugInQuarantine && GetPlugInQuarantine() == plugInQuarantine.get())
            SetPlugInQuarantine(nullptr);
        plugInQuarantine.reset();
        SetCrashHandler(false);
        // After the last picture went with the frames and the data manager.
        DestroyPictureStrip();
        if (dibFactoryMade)
            DestroyDIBFactory();
        dibFactoryMade = false;
        if (threadsStarted)
            ThreadLib::Shutdown();
    }
    CArchiveFolder::CleanTemporaryFolders();
    if (first)
        DeleteMatching(TempFolder(), u"Vor*.wav");
    // The clean-exit mark, only from a run that set the crash mark: an early
    // end ("/kill") must not hide an earlier crash. It goes before the
    // restart: a restarted program that found it still set would delete the
    // catalog's indexes.
    if (first && crashMarkSet)
    {
        CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
        key.SetDWORD(LUMIO_CRASH_DETECTED, 0);
    }
    if (restart && first)
        ShellExecuteW(nullptr, nullptr, ProgramPath().c_str(), u"", nullptr, SW_SHOWNORMAL);
    if (languageLibrary)
    {
        AfxSetResourceHandle(nullptr);
        win::FreeResourceModule(languageLibrary);
        languageLibrary = nullptr;
    }
    return CWinApp::ExitInstance();
}

BOOL CLumioApp::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_TIMER)
        return FALSE;
    return CWinApp::IsIdleMessage(pMsg);
}

// ---- frames ------------------------------------------------------------------------------------------------------

COptions* CLumioApp::NewOptionsStore()
{
    optionsStores.push_back(std::make_unique<COptions>(CString(productKey)));
    COptions* store = optionsStores.back().get();
    SelectColorScheme(store->GetGenericOptions().Lock()->colorScheme == 2 ? 2 : 1);
    return store;
}

CLumioColorManager* CLumioApp::NewColorManager(COptions* store)
{
    auto manager = std::make_unique<CLumioColorManager>();
    manager->CreateDisplayColorSpace(store, nullptr);
    manager->SetDataManager(dataManager);
    colorManagers.push_back(std::move(manager));
    return colorManagers.back().get();
}

void CLumioApp::LoadPlugIns(PlugInLoad kind)
{
    CPlugInManager& manager = GetPlugInManager();
    PlugInHostInfo host;
    // The manager's own dialogs and texts (the loading window, the fault
    // dialog, the quarantine list, the plug-ins' result texts) are the
    // plug-in library's, which the program's language library lacks.
    HINSTANCE plugInTexts = LibraryTexts("PlugIns");
    host.resourceModule = plugInTexts ? plugInTexts : languageLibrary ? languageLibrary : AfxGetResourceHandle();
    host.makerName = u"Vor Systems";
    host.productName = LUMIO_PRODUCT_NAME;
    const std::u16string program = ProgramPath();
    manager.SetProgramFolder(program.substr(0, program.find_last_of(u'/')).c_str());
    manager.Initialize(host);
    pluginManagerStarted = true;
    // The files that made a decoder fail are kept away from the decoders.
    if (!plugInQuarantine && !GetPlugInQuarantine())
    {
        plugInQuarantine = std::make_unique<CQuarantine>();
        SetPlugInQuarantine(plugInQuarantine.get());
    }
    manager.SetHandleExceptions(GetGlobalOptions().useExceptionFilter != 0);
    switch (kind)
    {
    case kPlugInsAll:
        manager.ScanPlugIns(PLUGIN_ALL_KINDS);
        pluginsLoaded = TRUE;
        break;
    case kPlugInsForViewer:
        // A browser opened later still loads every kind.
        manager.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS);
        break;
    case kPlugInsForPrint:
        manager.ScanPlugIns(PLUGIN_ARCHIVES | PLUGIN_DEVICES | PLUGIN_COMMANDS | PLUGIN_PANES);
        pluginsLoaded = TRUE;
        break;
    }
    manager.LoadPlugInByFileName(STANDARD_DECODER_FILE);
    manager.CloseLoadingWindow();
}

const ProductDescription* CLumioApp::GetProductDescription()
{
    if (!productDescription)
        productDescription =
            std::make_unique<ProductDescription>(MakeLumioProductDescription(static_cast<LANGID>(GetThreadLocale())));
    return productDescription.get();
}

BOOL CLumioApp::CreateBeacon()
{
    if (!beacon)
    {
        const CStdStrW folder = BeaconDataFolder();
        beacon = std::make_unique<CLumioBeacon>(GetAppInfo(), /*httpsServer=*/nullptr, /*httpServer=*/nullptr,
                                                folder.c_str());
        beacon->SetHelpCallback(BeaconHelpCallback);
    }
    return beacon != nullptr;
}

CBeaconBase* CLumioApp::GetBeacon(BOOL create)
{
    if (!beacon && create)
        CreateBeacon();
    return beacon.get();
}

IAppInfo* CLumioApp::GetAppInfo()
{
    if (!appInfo)
        appInfo = std::make_unique<CLumioAppInfo>(GetProductDescription());
    return appInfo.get();
}

std::u16string CLumioApp::AssociationFile()
{
    const std::u16string program = ProgramPath();
    const std::u16string beside = program.substr(0, program.find_last_of(u'/') + 1) + u"Lumio12.sip";
    return GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : u"Lumio12.sip";
}

std::u16string CLumioApp::QuickViewerPath()
{
    const std::u16string program = ProgramPath();
    return program.substr(0, program.find_last_of(u'/') + 1) + u"LumioGL12.exe";
}

void CLumioApp::RegisterFileTypes()
{
    const std::u16string program = ProgramPath();
    const std::u16string help = program.substr(0, program.find_last_of(u'/') + 1) + kHelpFileName;
    RegisterNewFileExtensions(&associationState, &associationPrevious, AssociationFile().c_str(), u"Lumio\\120",
                              QuickViewerPath().c_str(), /*reserved=*/nullptr, help.c_str());
}

CBrowser* CLumioApp::CreateBrowser(const std::u16string& folder, BOOL navigate)
{
    if (GetCatalogFolder().empty())
        return nullptr;
    if (!pluginsLoaded)
    {
        LoadPlugIns(kPlugInsAll);
        RegisterFileTypes();
    }
    COptions* store = NewOptionsStore();
    // The browse mode's frame when the program installed it.
    BrowserMaker maker = GetBrowserMaker();
    std::unique_ptr<CBrowser> browser = maker ? maker(store) : std::make_unique<CBrowser>(store);
    browser->SetColorManager(NewColorManager(store));
    if (!browser->Create())
        return nullptr;
    CBrowser* made = frames.AddBrowserGroup(std::move(browser));
    NoteFrameJournal(u"browser new");
    made->ShowWithSavedPlacement();
    if (navigate)
        made->Navigate(folder);
    return made;
}

Viewer* CLumioApp::OpenViewer(BOOL newWindow)
{
    // A viewer loads the codecs only: the registration runs again until a
    // browser loaded every kind.
    if (!pluginsLoaded)
    {
        LoadPlugIns(kPlugInsForViewer);
        RegisterFileTypes();
    }
    int32_t startupMode = 0;
    {
        COptions probe{CString(productKey)};
        startupMode = probe.GetViewerOptions().Lock()->startupMode;
    }
    if (!newWindow && startupMode != 0)
    {
        const std::vector<Viewer*> viewers = frames.CollectViewers();
        for (auto it = viewers.rbegin(); it != viewers.rend(); ++it)
        {
            HWND window = (*it)->GetSafeHwnd();
            if (IsWindowVisible(window) && IsWindowEnabled(window) && (*it)->GetEditState() != Viewer::Editing)
                return *it;
        }
    }
    COptions* store = NewOptionsStore();
    auto viewer = std::make_unique<Viewer>(store);
    viewer->SetColorManager(NewColorManager(store));
    if (!viewer->Create())
        return nullptr;
    Viewer* made = frames.AddViewerGroup(std::move(viewer));
    NoteFrameJournal(u"viewer new");
    ShowWindow(made->GetSafeHwnd(), SW_SHOW);
    return made;
}

Viewer* CLumioApp::GetViewer(CBrowser* browser, BOOL create)
{
    if (Viewer* viewer = frames.GetViewerForBrowser(browser))
        return viewer;
    if (!create || !browser)
        return nullptr;
    COptions* store = NewOptionsStore();
    auto viewer = std::make_unique<Viewer>(store);
    viewer->SetColorManager(NewColorManager(store));
    if (!viewer->Create())
        return nullptr;
    Viewer* made = frames.AddViewerToGroup(browser, std::move(viewer));
    if (made)
        NoteFrameJournal(u"viewer new");
    return made;
}

void CLumioApp::SetBackgroundEngine(std::unique_ptr<CBackgroundEngine> engine) { backgroundEngine = std::move(engine); }

CBrowser* CLumioApp::GetActiveBrowser()
{
    const std::vector<CBrowser*> browsers = frames.CollectBrowsers(false);
    HWND foreground = GetForegroundWindow();
    for (CBrowser* browser : browsers)
        if (browser->GetSafeHwnd() == foreground)
            return browser;
    for (CBrowser* browser : browsers)
        if (IsWindowVisible(browser->GetSafeHwnd()) && IsWindowEnabled(browser->GetSafeHwnd()))
            return browser;
    return nullptr;
}

namespace
{
bool ShownAndEnabled(HWND window) { return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window); }

constexpr int kMostNestedModalWindows = 16;


// The window that keeps `owner` disabled: the visible window it owns
// (frames owned by the main window are not such windows), followed down
// while that one is itself held by a window it owns (a question over a
// wizard); `owner` itself when it owns none.
HWND ModalWindowOver(HWND owner)
{
    struct Search
    {
        HWND owner = nullptr;
        HWND found = nullptr;
    };
    HWND at = owner;
    // The chain is short; the bound only guards against an owner loop.
    for (int depth = 0; depth < kMostNestedModalWindows; ++depth)
    {
        Search search{.owner = at};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                if (GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window) ||
                    CLumioFrame::FromHandle(window))
                    return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            break;
        at = search.found;
        if (IsWindowEnabled(at))
            break;
    }
    return at;
}

bool Busy(HWND window) { return IsWindow(window) && !IsWindowEnabled(window); }
} // namespace

void CLumioApp::BringModalWindowForward(HWND owner)
{
    HWND modal = ModalWindowOver(owner);
    if (modal == owner && !IsWindowVisible(owner))
        return;
    SetWindowPos(modal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(modal);
}

HWND CLumioApp::FindBusyFrame()
{
    for (HWND window : CollectFrameWindows(/*browsersOnly=*/FALSE))
        if (Busy(window))
            return window;
    return nullptr;
}

BOOL CLumioApp::CloseAllFrames()
{
    // A frame disabled under a modal window (a wizard, a question) is in the
    // middle of something: closing the others and ending the program would
    // pull it down under that window's loop. Nothing closes; the window that
    // holds it comes to the front.
    if (HWND busy = FindBusyFrame())
    {
        BringModalWindowForward(busy);
        return FALSE;
    }
    for (COnlineFrameWnd* frame : frames.CollectOnlineFrames())
        if (ShownAndEnabled(frame->GetSafeHwnd()))
            SendMessageW(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    for (Viewer* viewer : frames.CollectViewers())
        if (ShownAndEnabled(viewer->GetSafeHwnd()))
            SendMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
    for (CBrowser* browser : frames.CollectBrowsers(false))
    {
        HWND window = browser->GetSafeHwnd();
        if (!ShownAndEnabled(window))
            continue;
        SendMessageW(window, WM_CLOSE, 0, 0);
        // A browser that stays stops the closing of the rest.
        if (IsWindow(window))
            return FALSE;
    }
    return TRUE;
}

BOOL CLumioApp::CheckViewersForEdit(HWND owner)
{
    for (Viewer* viewer : frames.CollectViewers())
        if (viewer->GetSafeHwnd() != owner && viewer->GetEditState() != Viewer::NotEditing)
        {
            MessageBoxW(owner, LoadAppString(kTextEditWarning).GetString(),
                        LoadAppString(kTextEditWarningCaption).GetString(), MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    return TRUE;
}

void CLumioApp::BringFramesToFront()
{
    std::vector<CLumioFrame*> order;
    for (CBrowser* browser : frames.CollectBrowsers(false))
        order.push_back(browser);
    for (Viewer* viewer : frames.CollectViewers())
        order.push_back(viewer);
    for (CLumioFrame* frame : order)
    {
        HWND window = frame->GetSafeHwnd();
        if (!IsWindowVisible(window))
            continue;
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void CLumioApp::ShowAllFrames(BOOL show)
{
    for (Viewer* viewer : frames.CollectViewers())
        ShowWindow(viewer->GetSafeHwnd(), show ? SW_RESTORE : SW_HIDE);
    for (CBrowser* browser : frames.CollectBrowsers(false))
        ShowWindow(browser->GetSafeHwnd(), show ? SW_SHOW : SW_HIDE);
}

std::vector<HWND> CLumioApp::CollectFrameWindows(BOOL browsersOnly)
{
    std::vector<HWND> out;
    for (CBrowser* browser : frames.CollectBrowsers(false))
        out.push_back(browser->GetSafeHwnd());
    if (!browsersOnly)
    {
        for (Viewer* viewer : frames.CollectViewers())
            out.push_back(viewer->GetSafeHwnd());
        for (COnlineFrameWnd* frame : frames.CollectOnlineFrames())
            out.push_back(frame->GetSafeHwnd());
    }
    return out;
}

std::vector<HWND> CLumioApp::CollectVisibleFrames()
{
    std::vector<HWND> out;
    auto take = [&out](HWND window) {
        if (IsWindowVisible(window) && !IsIconic(window))
            out.push_back(window);
    };
    for (Viewer* viewer : frames.CollectViewers())
        take(viewer->GetSafeHwnd());
    for (CBrowser* browser : frames.CollectBrowsers(false))
        take(browser->GetSafeHwnd());
    return out;
}

void CLumioApp::OnMediaChanged(CBrowser* from, LONG event, const std::u16string& root)
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
        if (browser != from)
            browser->FollowDriveChange(event, root);
}

int CLumioApp::GetBrowserCount() { return static_cast<int>(frames.CollectBrowsers(false).size()); }

int CLumioApp::GetVisibleFrameCount()
{
    int count = 0;
    for (CBrowser* browser : frames.CollectBrowsers(false))
        count += IsWindowVisible(browser->GetSafeHwnd()) ? 1 : 0;
    for (Viewer* viewer : frames.CollectViewers())
        count += IsWindowVisible(viewer->GetSafeHwnd()) ? 1 : 0;
    return count;
}

std::vector<CBrowser*> CLumioApp::PauseFolderWatch(const CString& path)
{
    std::vector<CBrowser*> paused;
    for (CBrowser* browser : frames.CollectBrowsers(true))
    {
        try
        {
            if (browser->StopWatchingFolder(path))
                paused.push_back(browser);
        }
        catch (...)
        {
            // One browser's failure does not stop the others.
        }
    }
    return paused;
}

void CLumioApp::ResumeFolderWatch(const CString& path, const std::vector<CBrowser*>& browsers)
{
    const std::vector<CBrowser*> open = frames.CollectBrowsers(true);
    for (CBrowser* browser : browsers)
    {
        if (std::find(open.begin(), open.end(), browser) == open.end())
            continue; // closed meanwhile
        try
        {
            browser->StartWatchingFolder(path);
        }
        catch (...)
        {
        }
    }
}

void CLumioApp::SuspendFolderListing()
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
    {
        CBrowseAndScanManager* listing = browser->GetBrowseAndScanManager();
        if (!listing || !listing->IsBusy())
            continue;
        listing->CancelAll();
        browser->ClearStatusMessage(0, 0);
        if (std::find(suspendedListings.begin(), suspendedListings.end(), browser) == suspendedListings.end())
            suspendedListings.push_back(browser);
    }
}

void CLumioApp::ResumeFolderListing()
{
    const std::vector<CBrowser*> open = frames.CollectBrowsers(true);
    std::vector<CBrowser*> suspended;
    suspended.swap(suspendedListings);
    for (CBrowser* browser : suspended)
        if (std::find(open.begin(), open.end(), browser) != open.end())
            browser->Rescan();
}

void CLumioApp::BroadcastSysColorChange()
{
    // The bars take the new scheme's colours first.
    RefreshVisualStyle();
    for (HWND window : CollectFrameWindows(FALSE))
        SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
}

BOOL CLumioApp::AttachNotificationHandlers()
{
    if (!notificationHandlers)
    {
        notificationHandlers = std::make_unique<CDBNotificationHandlers>();
        // The catalog layer (its connection pool, query and request
        // services) starts with the list that receives its notifications.
        handlersReady = CDatabaseRequestManager::Instance().StartCatalogLayer(notificationHandlers.get()) ? 1 : 0;
        catalogLayerStarted = 1;
    }
    if (!handlersReady)
        return FALSE;
    std::vector<CLumioFrame*> order;
    for (CBrowser* browser : frames.CollectBrowsers(true))
        order.push_back(browser);
    for (Viewer* viewer : frames.CollectViewers())
        order.push_back(viewer);
    for (CLumioFrame* frame : order)
        if (!frame->GetNotificationHandlers())
        {
            frame->SetNotificationHandlers(notificationHandlers.get());
            notificationHandlers->AddBrowser(frame);
        }
    return TRUE;
}

void CLumioApp::SyncFirstFrameShortcuts()
{
    const std::vector<CBrowser*> browsers = frames.CollectBrowsers(false);
    if (!browsers.empty())
        browsers.front()->RefreshAccelerators();
    const std::vector<Viewer*> viewers = frames.CollectViewers();
    if (!viewers.empty())
        viewers.front()->RefreshAccelerators();
}

void CLumioApp::BroadcastEntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int flag)
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
        browser->EntriesAdded(folder, entries, flag);
    for (Viewer* viewer : frames.CollectViewers())
        viewer->EntriesAdded(folder, entries, flag);
}

void CLumioApp::BroadcastEntriesDeleted(const CDirRefTable& entries)
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
        browser->EntriesRemoved(entries);
    for (Viewer* viewer : frames.CollectViewers())
        viewer->EntriesRemoved(entries);
    if (backgroundEngine)
        for (int i = 0; i < entries.GetCount(); ++i)
            backgroundEngine->CancelTaskFor(kTaskRIPGeneration, entries.GetAt(i));
}

void CLumioApp::BroadcastEntriesChanged(const CDirRefTable& entries)
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
        browser->AnnounceEntriesChanged(entries);
    for (Viewer* viewer : frames.CollectViewers())
        viewer->AnnounceEntriesChanged(entries);
}

void CLumioApp::BroadcastEntrySwapped(const DirEntryRefCountPtr& oldEntry, const DirEntryRefCountPtr& newEntry)
{
    for (CBrowser* browser : frames.CollectBrowsers(true))
        browser->AnnounceEntrySwapped(oldEntry, newEntry);
    for (Viewer* viewer : frames.CollectViewers())
        viewer->AnnounceEntrySwapped(oldEntry, newEntry);
}

void CLumioApp::BroadcastEntriesReplaced(const CDirRefTable& entries)
{
    int firstCall = 1; // the first browser does the shared work
    for (CBrowser* browser : frames.CollectBrowsers(true))
        browser->EntriesReplaced(entries, &firstCall);
    for (Viewer* viewer : frames.CollectViewers())
    {
        int fresh = 0;
        viewer->EntriesReplaced(entries, &fresh);
    }
}

BOOL CLumioApp::PostEntryTable(HWND window, UINT message, std::unique_ptr<CDirRefTable> table)
{
    if (!PostMessageW(window, message, reinterpret_cast<WPARAM>(table.get()), 0))
        return FALSE;
    table.release(); // the receiver's now
    return TRUE;
}

int CLumioApp::PostEntriesChanged(const CDirRefTable& entries, BOOL noBackgroundWork)
{
    int reached = 0;
    for (HWND window : CollectFrameWindows(TRUE))
        reached += PostEntryTable(window, WM_LUMIO_ENTRIESCHANGED, std::make_unique<CDirRefTable>(entries));
    for (Viewer* viewer : frames.CollectViewers())
        reached += PostEntryTable(viewer->GetSafeHwnd(), WM_LUMIO_ENTRIESCHANGED, std::make_unique<CDirRefTable>(entries));
    // Changed files get their previews made again.
    if (!noBackgroundWork && backgroundEngine)
        backgroundEngine->RestartRIPGenerationFor(entries);
    return reached;
}

int CLumioApp::PostEntry(const DirEntryRefCountPtr& entry)
{
    int reached = 0;
    std::vector<HWND> windows = CollectFrameWindows(TRUE);
    for (Viewer* viewer : frames.CollectViewers())
        windows.push_back(viewer->GetSafeHwnd());
    for (HWND window : windows)
    {
        auto table = std::make_unique<CDirRefTable>();
        table->Add(entry);
        reached += PostEntryTable(window, WM_LUMIO_ENTRY, std::move(table));
    }
    return reached;
}

BOOL CLumioApp::IsDeviceRequestBusy()
{
    return !frames.CollectBrowsers(false).empty() && CBrowser::deviceRequestBusy.load();
}

void CLumioApp::BlockInstanceRequests(BOOL block) { instanceManager.SetBusy(block); }

void CLumioApp::OnFrameClosed(CLumioFrame* frame)
{
    std::erase(suspendedListings, frame);
    frames.OnFrameClosed(frame);
    if (frames.GetGroupCount() == 0 && trayWnd && trayWnd->GetSafeHwnd() && !GetGlobalOptions().runInTray)
        PostMessageW(trayWnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

bool CLumioApp::CreateTrayWindow()
{
    if (trayWnd && trayWnd->GetSafeHwnd())
        return true;
    trayWnd = std::make_unique<CTrayWnd>();
    return trayWnd->Create();
}

void CLumioApp::ShowAboutBox(HWND owner)
{
    MessageBoxW(owner, LoadAppString(kTextAbout).GetString(), LUMIO_PRODUCT_NAME, MB_OK | MB_ICONINFORMATION);
}

BOOL CLumioApp::OnIdle(LONG lCount)
{
    BOOL more = CWinApp::OnIdle(lCount);
    for (Viewer* viewer : frames.CollectViewers())
        if (viewer->OnIdle())
            more = TRUE;
    return more;
}

BOOL CLumioApp::PreTranslateMessage(MSG* pMsg)
{
    // A browser's plug-in panes see its messages first.
    if (pMsg && pMsg->hwnd)
        if (auto* browser = dynamic_cast<CBrowser*>(CLumioFrame::FromHandle(GetAncestor(pMsg->hwnd, GA_ROOT)));
            browser && browser->PreTranslateForPlugIns(pMsg))
            return TRUE;
    if (pMsg && pMsg->hwnd &&
        (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_KEYUP ||
         pMsg->message == WM_SYSKEYUP))
    {
        CLumioFrame* frame = CLumioFrame::FromHandle(GetAncestor(pMsg->hwnd, GA_ROOT));
        if (auto* browser = dynamic_cast<CBrowser*>(frame))
            if (browser->TranslateKeys(pMsg))
                return TRUE;
        if (auto* viewer = dynamic_cast<Viewer*>(frame))
            if (viewer->TranslateKeys(pMsg))
                return TRUE;
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

void CLumioApp::OnCustomizationDone(HWND frame, int frameKind)
{
    CLumioFrame* source = CLumioFrame::FromHandle(frame);
    if (!source)
        return;
    const auto entriesOf = [](HACCEL table) {
        std::vector<ACCEL> entries;
        if (table)
        {
            entries.resize(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
            CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
        }
        return entries;
    };
    std::vector<ACCEL> categories;
    for (const ACCEL& entry : entriesOf(source->GetAccelerators()))
        if (CCategoryAccelUpdater::IsCategoryCommand(entry.cmd))
            categories.push_back(entry);
    std::vector<CLumioFrame*> others;
    if (frameKind == CLumioToolbarCustomize::kBrowserFrame)
        for (CBrowser* browser : frames.CollectBrowsers(false))
            others.push_back(browser);
    else if (frameKind == CLumioToolbarCustomize::kViewerFrame)
        for (Viewer* viewer : frames.CollectViewers())
            others.push_back(viewer);
    for (CLumioFrame* other : others)
    {
        if (other == source)
            continue;
        std::vector<ACCEL> table;
        for (const ACCEL& entry : entriesOf(other->GetAccelerators()))
            if (!CCategoryAccelUpdater::IsCategoryCommand(entry.cmd))
                table.push_back(entry);
        table.insert(table.end(), categories.begin(), categories.end());
        other->SetAccelerators(table.data(), static_cast<int>(table.size()));
    }
}

void CLumioApp::RunStartupWizard(HWND parent, int viewer, int catalogFound)
{
    // One wizard at a time: a browser a later start opens while the wizard
    // runs does not show a second one.
    static bool running = false;
    if (!IsFeatureAvailable(CGlobalOptions::kStartupWizardFeature) || running)
        return;
    running = true;
    struct Done
    {
        ~Done() { running = false; }
    } done;
    CStartupWizardDlg wizard(CWnd::FromHandle(parent), viewer, catalogFound, GetOptions());
    wizard.AddPanel(std::make_unique<CStartupHTMLDlg>(&wizard), CStartupHTMLDlg::IDD);
    wizard.AddPanel(std::make_unique<CStartupPrefs1Dlg>(&wizard), CStartupPrefs1Dlg::IDD);
    wizard.AddPanel(std::make_unique<CStartupPrefs2Dlg>(&wizard), CStartupPrefs2Dlg::IDD);
    wizard.AddPanel(std::make_unique<CStartupPrefs3Dlg>(&wizard), CStartupPrefs3Dlg::IDD);
    wizard.DoModal();
}

void CLumioApp::UpdateTrayIcon()
{
    if (!trayWnd || !trayWnd->GetSafeHwnd())
        return;
    if (GetGlobalOptions().showTrayIcon)
        trayWnd->AddTrayIcon();
    else
        trayWnd->RemoveTrayIcon();
}

void CLumioApp::ApplyGeneralOptions()
{
    UpdateTrayIcon();
    SetExceptionHandling();
    BroadcastSysColorChange();
}

HWND CLumioApp::GetTrayWindow() const { return trayWnd ? trayWnd->GetSafeHwnd() : nullptr; }

CDataManager* CLumioApp::OpenDataManager(const std::u16string& folder, int flag)
{
    if (!dataManagerHolder)
        dataManagerHolder = std::make_unique<CDataManagerHolder>();
    if (!dataManager)
    {
        dataManager = dataManagerHolder->GetDataManager(folder.c_str(), flag);
        if (dataManager)
            NoteFrameJournal(u"catalog open " + folder);
    }
    return dataManager;
}
