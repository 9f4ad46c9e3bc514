// CLumioApp: the application object of the main program Lumio12. It starts
// the program (language library, single instance, crash mark, options,
// frames, the tray window, the command line) and ends it in a fixed order,
// creates the frames with their options stores, and offers the operations
// that act on all frames at once.
//
// One object per process (GetLumioApp). Start-up, shut-down and every frame
// operation run on the user-interface thread.
#pragma once

#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Platform/dock/Workspace.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/ComponentManager.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/FrameRegistry.h"
#include "Products/Lumio/app/InstanceManager.h"

#include <memory>
#include <string>
#include <vector>

class CQuarantine;
class COptions;
class CGlobalOptions;
class CSettingsKey;
class CTrayWnd;
class CDataManager;
class CDataManagerHolder;
class CBackgroundEngine;
class CLumioBeacon;

#define LUMIO_PRODUCT_KEY u"Software\\Vor Systems\\Lumio\\120"
#define LUMIO_PRODUCT_PATH u"Lumio\\120"
#define LUMIO_PRODUCT_NAME u"Lumio"
// The key the window kit's workspace lives below, and the version step of its base.
#define LUMIO_USER_KEY u"Software\\Vor Systems\\Lumio"
constexpr const WCHAR* kWorkspaceVersion = u"120";

// Texts of the main program's language library.
enum AppText : UINT
{
    kTextBusy = 11,                 // a second start's request while the program is busy
    kTextEditWarningCaption = 297,
    kTextEditWarning = 298,
    kTextCrash = 659,               // the event log's line of a crash
    kTextSyncNeedsFolder = 1078,
    kTextNothingToPrint = 1079,
    kTextCannotOpenCommandLine = 1080, // "%s": the whole command line
    kTextCannotWatch = 1081,
    kTextWorkspace = 2387,          // the last step of the window kit's registry base
    kTextAppTitle = 0xE000,
    kTextAbout = 22102,
};

// Values under the product key.
#define LUMIO_CRASH_DETECTED u"CrashDetected"
#define LUMIO_USAGE_COUNT u"UsageCount"
#define LUMIO_MODE_WND_POS u"ModeWndPos"

class CLumioApp : public CWinApp, public CBCGPWorkspace
{
public:
    CLumioApp();
    ~CLumioApp() override;

    // The program-wide busy flag, set around long work on the user-interface
    // thread (the develop strip's batch apply and revert).
    static void SetBusyFlag(int value);
    static int GetBusyFlag();

    BOOL InitInstance() override;
    int ExitInstance() override;
    // A timer message never counts as an idle message.
    BOOL IsIdleMessage(MSG* pMsg) override;
    // The viewers' idle work (a held arrow key scrolls) besides the framework's.
    BOOL OnIdle(LONG lCount) override;
    // Keys of a browser's windows become its shortcuts' commands first.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- frames ----
    // A new browser of a new group, shown; it goes to `folder` when navigate
    // is set (an empty folder: its start folder). Null when no catalog folder
    // is known or the window cannot be made.
    CBrowser* CreateBrowser(const std::u16string& folder, BOOL navigate);
    // A suitable open viewer (unless newWindow, and only when
    // "ViewerStartupMode" is non-zero), else a new one.
    Viewer* OpenViewer(BOOL newWindow);
    // The viewer of a browser's group, made (hidden, its window disabled
    // until it is used) when the group has none and `create` is set.
    Viewer* GetViewer(CBrowser* browser, BOOL create);
    // The browser most recently active, else the last created; null when none.
    CBrowser* GetActiveBrowser();
    // Asks every frame to close; FALSE when one refused (the rest stay).
    // A frame disabled under a modal window stops it before any frame
    // closes: FALSE, and that window is brought to the front.
    BOOL CloseAllFrames();
    // The first frame (browsers, viewers, online frames) whose window is
    // disabled, as a modal window over it keeps it; null when none is.
    HWND FindBusyFrame();
    // The modal window that holds `owner` disabled (followed down through
    // the windows that hold it in turn) raised and made the foreground
    // window; nothing when `owner` owns none and is hidden.
    static void BringModalWindowForward(HWND owner);
    // TRUE when an open viewer is in one of its edit states; with an owner
    // the user is told so.
    BOOL CheckViewersForEdit(HWND owner);
    // TRUE while a browser is open and still serves a device request.
    BOOL IsDeviceRequestBusy();
    // Requests of later starts are refused while blocked (text 11).
    void BlockInstanceRequests(BOOL block);
    // Called by a frame whose window is gone; deletes the frame. When the last
    // frame closed and the program does not run in the tray, the tray window
    // closes, which ends the program.
    void OnFrameClosed(CLumioFrame* frame);
    CFrameRegistry& GetFrameRegistry() { return frames; }

    // ---- operations on all frames ----
    // Every visible browser, then viewer: restored when minimised, brought
    // to the foreground and raised above other programs' windows.
    void BringFramesToFront();
    // Viewers restored or hidden, browsers shown or hidden.
    void ShowAllFrames(BOOL show);
    // Every browser; unless browsersOnly, then every viewer and online frame.
    std::vector<HWND> CollectFrameWindows(BOOL browsersOnly);
    // Every viewer, then every browser, that is visible and not minimised.
    std::vector<HWND> CollectVisibleFrames();
    int GetBrowserCount();
    int GetVisibleFrameCount();
    // Every browser (online views too) stops watching the folder; the ones
    // that were watching it are returned, to be given to ResumeFolderWatch.
    std::vector<CBrowser*> PauseFolderWatch(const CString& path);
    void ResumeFolderWatch(const CString& path, const std::vector<CBrowser*>& browsers);
    void BroadcastSysColorChange();
    // Every browser (online views too) whose folder listing runs stops it
    // and remembers to list again; Resume lists those again.
    void SuspendFolderListing();
    void ResumeFolderListing();
    // Makes the catalog notification list on first use and enters every
    // browser and viewer that has none yet; FALSE when the list cannot be
    // registered with the catalog.
    BOOL AttachNotificationHandlers();
    CDBNotificationHandlers* GetNotificationHandlers() const { return notificationHandlers.get(); }
    // The first browser and the first viewer store their shortcuts.
    void SyncFirstFrameShortcuts();
    // A medium went in or out of a drive, or a drive came or went (`event`:
    // 0x20, 0x40, 0x100, 0x80 as the browser's 0x800B carries them), as the
    // browser `from` that heard it first tells: every other browser follows
    // (FollowDriveChange), since a change is handled once per process.
    void OnMediaChanged(CBrowser* from, LONG event, const std::u16string& root);
    void BroadcastEntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int flag);
    void BroadcastEntriesDeleted(const CDirRefTable& entries);
    // Entries whose name, place or file changed (a rename, a tool): every
    // browser's folder trees follow (AnnounceEntriesChanged) and every
    // viewer's strip makes their thumbnails again.
    void BroadcastEntriesChanged(const CDirRefTable& entries);
    void BroadcastEntrySwapped(const DirEntryRefCountPtr& oldEntry, const DirEntryRefCountPtr& newEntry);
    void BroadcastEntriesReplaced(const CDirRefTable& entries);
    // Message 0x4EB4 to every browser and viewer, each with its own copy of
    // the table; the number of frames reached.
    int PostEntriesChanged(const CDirRefTable& entries, BOOL noBackgroundWork);
    // Message 0x4EB5 with a table of the one entry to every browser and viewer.
    int PostEntry(const DirEntryRefCountPtr& entry);
    // Posts a table to a window, which then owns it; when the window is gone
    // the table stays the caller's (and is freed here): FALSE.
    static BOOL PostEntryTable(HWND window, UINT message, std::unique_ptr<CDirRefTable> table);

    // ---- services ----
    // The global option "DBPath", cached.
    const std::u16string& GetCatalogFolder();
    // The process-wide data manager, opened once with the catalog folder.
    CDataManager* OpenDataManager(const std::u16string& catalogFolder, int flag);
    CDataManager* GetDataManager() const { return dataManager; }
    CGlobalOptions& GetGlobalOptions();
    CInstanceManager& GetInstanceManager() { return instanceManager; }
    // The background engine; null before start-up made it and after the catalog closed.
    CBackgroundEngine* GetBackgroundEngine() const { return backgroundEngine.get(); }
    // Replaces it (a test's own, without the start-up); the old one ends.
    void SetBackgroundEngine(std::unique_ptr<CBackgroundEngine> engine);
    HWND GetTrayWindow() const;
    // The about box (the least: the product's line in a message box).
    void ShowAboutBox(HWND owner);
    // The start-up wizard, modal over `parent` with the first options store
    // and its four panels; nothing while its feature is off. `viewer` is 1
    // when a viewer asks, `catalogFound` when an older catalog can be converted.
    void RunStartupWizard(HWND parent, int viewer, int catalogFound);
    // The end of a frame's customisation (`frameKind` 0 browser, 1 viewer):
    // the frame's shortcuts of commands 8000 to 9500 replace those of every
    // other open frame of that kind.
    void OnCustomizationDone(HWND frame, int frameKind);
    // Adds or removes the tray icon as the global option "ShowTrayIcon" says.
    void UpdateTrayIcon();
    // The general options changed in the Options dialog: the tray icon and
    // the crash handler follow them, and every frame takes the colours again
    // (WM_SYSCOLORCHANGE).
    void ApplyGeneralOptions();
    CTrayWnd* GetTray() const { return trayWnd.get(); }
    // Makes the tray window (once); false when it cannot.
    bool CreateTrayWindow();
    // Loads the plug-ins a frame needs: all of them (`kPlugInsAll`, the
    // browser and online frames, print), or the decoders and encoders only
    // (`kPlugInsForViewer`, a viewer while no browser loaded them all).
    enum PlugInLoad
    {
        kPlugInsAll = 0,
        kPlugInsForViewer = 1,
        kPlugInsForPrint = 2,
    };
    void LoadPlugIns(PlugInLoad kind);
    BOOL ArePlugInsLoaded() const { return pluginsLoaded; }
    int GetColorManagerCount() const { return static_cast<int>(colorManagers.size()); }
    // The component manager, and the host side it hands the components
    // (null before start-up made it and after the end).
    CComponentManager* GetComponentManager() { return &componentManager; }
    // The shared category tree: without `rebuild` the one the holder keeps
    // (null before the first build); with it a new tree of the catalog, which
    // becomes the shared one while there is none.
    std::shared_ptr<CCategoryTree> FindCategory(CDataManager* catalog, BOOL rebuild)
    {
        return categoryTrees.GetTree(catalog, rebuild);
    }
    std::shared_ptr<CCategoryTree> GetCategoryTree(CDataManager* catalog, BOOL rebuild)
    {
        return FindCategory(catalog, rebuild);
    }
    CCategoryTreeCache& GetCategoryTreeCache() { return categoryTrees; }
    ComponentManagerHostAdapter* GetComponentHost() const { return componentHost.get(); }
    // Asks ExitInstance to start the program again (or no longer).
    void RequestRestart(BOOL on) { restart = on ? 1 : 0; }
    BOOL IsRestartRequested() const { return restart != 0; }
    // Set while a catalog command works on the catalog (a command that asks
    // for a restart leaves it set).
    void SetMaintenanceInProgress(BOOL on) { maintenance = on ? 1 : 0; }
    BOOL IsMaintenanceInProgress() const { return maintenance != 0; }
    // The first options store of the application; null before the first frame.
    COptions* GetOptions() const { return optionsStores.empty() ? nullptr : optionsStores.front().get(); }
    const std::u16string& GetProductKey() const { return productKey; }
    // The program's own path and folder (with its final '/').
    static std::u16string ProgramPath();
    // The shell-association file: "Lumio12.sip" beside the program when it
    // is there, else the bare name.
    static std::u16string AssociationFile();
    // The quick viewer beside the program, by its ".exe" name.
    static std::u16string QuickViewerPath();
    // What the online-service library and the update check learn of the
    // program; made on first use from the product description.
    IAppInfo* GetAppInfo();
    const ProductDescription* GetProductDescription();
    // The online-service client: made once (with the application information,
    // the library's data folder and the program's help routine) and kept
    // until the end; TRUE when it exists.
    BOOL CreateBeacon();
    // The client; with `create` it is made first when missing. Null when it
    // could not be made or was not asked for: callers then skip the online feature.
    CBeaconBase* GetBeacon(BOOL create);
    // How often the viewer's desktop entry was written by this run.
    DWORD GetAssociationWrites() const { return associationState.writes; }
    // The number of runs of the first copy so far, this one included
    // ("UsageCount" under the product key); the automatic update check
    // compares it with the count of its last check.
    DWORD GetUsageCount() const { return usageCount; }

    // Start-up's result of the command line (TRUE opened or nothing needed).
    BOOL GetRouterResult() const { return routerResult; }

private:
    COptions* NewOptionsStore();
    CLumioColorManager* NewColorManager(COptions* store);
    void CrashRecovery();
    bool LoadLanguage();
    void SetExceptionHandling();
    // The program's picture types offered to the desktop after plug-ins loaded.
    void RegisterFileTypes();

    std::u16string productKey = LUMIO_PRODUCT_KEY;
    std::unique_ptr<CTrayWnd> trayWnd;
    std::vector<std::unique_ptr<COptions>> optionsStores;
    std::vector<std::unique_ptr<CLumioColorManager>> colorManagers;
    BOOL pluginsLoaded = FALSE;
    std::unique_ptr<ProductDescription> productDescription;
    std::unique_ptr<CLumioAppInfo> appInfo;
    std::unique_ptr<CLumioBeacon> beacon;
    // The shell-association library's blocks, zero at start.
    BRX_REGISTRATION_STATE associationState{};
    BRX_REGISTRATION_STATE associationPrevious{};
    bool pluginManagerStarted = false;
    // The process's quarantine of files that crash decoders, made with the
    // plug-in manager's start.
    std::unique_ptr<CQuarantine> plugInQuarantine;
    std::unique_ptr<CGlobalOptions> globalOptions;
    int initialised = 0;
    DWORD usageCount = 0;
    int restart = 0;
    int maintenance = 0;
    bool crashMarkSet = false; // this run holds the crash mark
    bool threadsStarted = false;
    bool dibFactoryMade = false; // the pictures' factory, made at start and destroyed at exit
    std::u16string catalogFolder;
    std::unique_ptr<CSettingsKey> appKey;
    std::unique_ptr<CDataManagerHolder> dataManagerHolder;
    CDataManager* dataManager = nullptr;
    CFrameRegistry frames;
    std::vector<CBrowser*> suspendedListings;
    std::unique_ptr<CDBNotificationHandlers> notificationHandlers;
    std::unique_ptr<CBackgroundEngine> backgroundEngine;
    int handlersReady = 0;
    int catalogLayerStarted = 0;
    CInstanceManager instanceManager;
    CCategoryTreeCache categoryTrees;
    CComponentManager componentManager;
    std::unique_ptr<ComponentManagerHostAdapter> componentHost;
    HINSTANCE languageLibrary = nullptr;
    BOOL routerResult = FALSE;
};

// The application object; null before it is made and after it ended.
CLumioApp* GetLumioApp();
