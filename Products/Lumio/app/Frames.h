// The main program's frames as far as the shell needs them today: the
// browser, the viewer and the online frame stand in for the full windows
// that come later. Each is a top-level window of its own class with the
// frame marker in its user-data word; it answers the messages the shell
// sends and posts (open files, device and shelf-disc requests, catalog
// changes, entry tables) and shows in its title what it was last asked to
// show.
//
// Every request a frame serves is also written to the frame journal, one line
// each, so that tests can see what the frames were asked to do: in-process
// through TakeFrameJournal, across processes through the file named by the
// environment variable LUMIO_FRAME_JOURNAL (lines appended as they happen).
//
// All frames live on the user-interface thread.
#pragma once

#include "Platform/windows/Window.h"
#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/NotificationHandlers.h"
#include "Products/Lumio/app/RequestObjects.h"
#include "Products/Lumio/app/ViewFilter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COptions;
class CCmdTarget;
class CBCGPDockManager;
class CBCGPDockingControlBar;
class CFolderWatcher;
struct CFolderChange;
class CLumioMenuAndModeBar;
class IPlugInCommandTable;
class IPaneExtensionTable;
class CLumioStatusBar;
class CLumioToolBar;
class CLumioDockingControlBar;
class Viewer;

// The marker every browser and viewer frame carries in GWLP_USERDATA; the
// folder layer finds the program's windows by it.
constexpr LONG_PTR kLumioFrameMarker = 0xDEADBEEF;

#define LUMIO_BROWSER_CLASS u"LumioBrowserFrame12"
#define LUMIO_VIEWER_CLASS u"LumioViewerFrame12"
#define LUMIO_ONLINE_CLASS u"LumioOnlineFrame12"

enum class FrameKind
{
    Browser,
    Viewer,
    Online,
};

class CLumioFrame : public IBrowser
{
public:
    CLumioFrame(FrameKind kind, COptions* options);
    ~CLumioFrame() override;
    CLumioFrame(const CLumioFrame&) = delete;
    CLumioFrame& operator=(const CLumioFrame&) = delete;

    // Creates the window (hidden); false when it cannot.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }
    FrameKind GetKind() const { return kind; }
    COptions* GetOptions() const { return options; }
    // Shows the window with the placement saved in "ModeWndPos" under the
    // product key (RestoreWindowPlacement: one maximised on another monitor
    // is maximised there; one minimised comes back as it was before),
    // maximised when none is saved.
    void ShowWithSavedPlacement();
    // Foreground and top of the Z order, restored when minimised.
    void BringForward(bool restore);
    // The frame as its window's object; null for other windows.
    static CLumioFrame* FromHandle(HWND hwnd);
    // A frame that refuses to close stays open on WM_CLOSE (as one whose
    // prompt to save was cancelled does).
    void SetRefuseClose(bool refuse) { refuseClose = refuse; }
    // The name the journal knows the frame by: "browser", "viewer", "online".
    const char16_t* KindName() const;

    // ---- the frame's saved layout in the window kit's workspace ----
    // Each kind keeps its own section and frame id: the browser "Browser"
    // (2), the viewer "Viewer" (552), the online frame's browser view
    // "OnlineBrowser" (21800).
    static const WCHAR* WorkspaceSectionOf(FrameKind kind);
    static UINT FrameIdOf(FrameKind kind);
    // The frame's docking panes: each pane is made in the frame's window and
    // entered here while the frame is made; their layout goes into the
    // frame's section as the window closes (while its panes and their mini
    // frames are all still there) and comes back at the end of the creation
    // (the browser's 0x800C; the others' posted creation end).
    CBCGPDockManager* GetDockManager() const { return dockManager.get(); }
    void SaveDockingLayout();
    BOOL LoadDockingLayout();
    // The frame's own shortcuts (once it has a table of its own) into its
    // section as the window goes, and back as the next frame of its kind is made.
    void SaveKeyboardState();
    BOOL LoadKeyboardState();

    // ---- IBrowser: what the shell asks of a frame ----
    void AnnounceEntrySwapped(DirEntryRefCountPtr oldEntry, DirEntryRefCountPtr newEntry) override;
    void EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option) override;
    void EntriesRemoved(CDirRefTable entries) override;
    void EntriesReplaced(CDirRefTable entries, int* pending) override;
    void EntriesModified(CDirRefTable entries) override;
    // Notice 44 (CategoriesRefreshUT with the value) to the observers of
    // every frame of the program (of this one alone without the application).
    void NotifyCategoriesChanged(int redrawOnly) override;
    int StopWatchingFolder(const CString& path) override;
    void StartWatchingFolder(const CString& path) override;
    void RefreshAccelerators() override;
    // The frame's keyboard shortcuts: a table of its own once one was set.
    HACCEL GetAccelerators() override { return ownAccelerators; }
    // Replaces the frame's table with a copy of the entries.
    void SetAccelerators(const ACCEL* entries, int count) override;
    // A one-shot timer 16 of 200 ms runs OnIdleUpdate; asked again while it
    // is pending, one more update follows that one.
    void ScheduleIdleUpdate() override;
    static constexpr UINT_PTR kIdleUpdateTimer = 16;
    static constexpr UINT kIdleUpdateDelay = 200; // ms
    void SetNotificationHandlers(CDBNotificationHandlers* handlers) override;
    CDBNotificationHandlers* GetNotificationHandlers() override;
    HWND GetHostWindow() override { return hwnd; }
    HWND GetHostWindowAgain() override { return hwnd; }
    COptions* GetOptions() override { return options; }
    CDataManager* GetDatabase() override;

    // ---- IBrowser: the rest comes with the real frames ----
    void RestoreFilterState(CFilterState*) override {}
    void BrowseFolders(CDirRefTable, int, int) override {}
    void BrowseCategories(CCategorySelection*, int, CDirRefTable*, int, CSearchCriteria*) override {}
    void BrowseSearch(CSearchCriteria*, int) override {}
    void AnnounceEntriesChanged(CDirRefTable) override {}
    void AnnounceResults(UpdateType*) override {}
    void AnnounceRestoreChanged() override {}
    void AnnounceKind39() override {}
    void AnnounceKind38() override {}
    void AnnounceOptionsChanged(DWORD, int) override {}
    void SelectEntries(CDirRefTable) override {}
    void ComputeSelectionProperties(CDirRefTable) override {}
    int AllowsManualOrder() override { return 0; }
    void SetStatusMessage(const CString&) override {}
    void ClearStatusMessage(int, DWORD) override {}
    void ApplyListLayout() override {}
    void ReapplyFilter(int) override {}
    void GetEntries(int, CDirRefTable*, int) override {}
    void GetEntryCount(int, int* out) override
    {
        if (out)
            *out = 0;
    }
    DirEntryRefCountPtr GetEntry(int) override { return DirEntryRefCountPtr(); }
    void GetFilterFlag(int* out) override
    {
        if (out)
            *out = 0;
    }
    void ShowOptionsPage() override {}
    void BrowseEntries(CDirRefTable, int) override {}
    void Rescan() override {}
    void ViewEntries(CDirRefTable, int) override {}
    void BeginReload() override {}
    void AnnounceKind41() override {}
    void RequestCatalogOptimize() override {}
    int ShowHost() override { return 0; }
    void* GetFrameState() override { return nullptr; }
    CPhotoEditorList* GetEditors() override { return nullptr; }
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return nullptr; }
    CLumioColorManager* GetColorManager() override { return colorManager; }
    // The colour manager the application made for the frame (the application's).
    void SetColorManager(CLumioColorManager* manager) { colorManager = manager; }
    CDataCache* GetDataCache() override { return nullptr; }
    void* GetPaneObject() override { return nullptr; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once the window exists (with its marker), before it is shown.
    virtual void OnCreated() {}
    // Timer 16: the frame brings what depends on the catalog up to date.
    virtual void OnIdleUpdate() {}
    void Note(const std::u16string& line);
    HWND hwnd = nullptr;

    CDBNotificationHandlers* handlers = nullptr;
    CLumioColorManager* colorManager = nullptr;
    bool watching = true;           // the frame watches its current folder
    bool refuseClose = false;
    bool keepSavedLayout = false; // WM_CLOSE leaves the saved docking layout as it is
    HACCEL ownAccelerators = nullptr; // set by SetAccelerators, destroyed with the frame
    bool ownTableSet = false;
    bool idleUpdatePending = false; // timer 16 runs
    bool idleUpdateWanted = false;  // asked again while it ran
    std::u16string currentFolder;
    std::unique_ptr<CBCGPDockManager> dockManager;

private:
    static LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    FrameKind kind;
    COptions* options;
};

// The browser answers the components' requests (the metadata tags shown with
// the preview, its selection and focused entry; the component manager's
// table comes with the component manager). The stand-in keeps the selection
// it is given, its first entry focused.
class CBrowser;

// What the browser shows of its folder: a child window over the view area
// between its bars. The file lists install the maker at start-up; without
// one the browser names the folder in its view area.
class IBrowserFolderView
{
public:
    virtual ~IBrowserFolderView() = default;
    virtual void ShowFolder(const std::u16string& folder) = 0;
    // Several folders in one list, the first the folder shown; a view of
    // one folder shows the first.
    virtual void ShowFolders(const std::vector<std::u16string>& folders)
    {
        if (!folders.empty())
            ShowFolder(folders.front());
    }
    // The entries a catalog browse found (no folder of their own): listed
    // in the list's grouping and sort until a folder is shown again.
    virtual void ShowEntries(const CDirRefTable& entries) { (void)entries; }
    // The view area, in the browser's client co-ordinates.
    virtual void MoveTo(const RECT& area) = 0;
    // The keyboard focus goes to the view (after the path bar navigated).
    virtual void TakeFocus() {}
    // A key that reached the browser window itself goes to the view, which
    // takes the focus; false when the view has no use for it.
    virtual bool TakeKey(UINT message, WPARAM key, LPARAM flags) { return (void)message, (void)key, (void)flags, false; }
    // A menu or bar command the browser itself has no handler for; false
    // when the view has none either.
    virtual bool OnCommand(UINT id) { return (void)id, false; }
    // Entries whose files went (the view drops those it shows), and entries
    // added to a folder (the view shows them when that is its folder).
    virtual void EntriesRemoved(const CDirRefTable& entries) { (void)entries; }
    virtual void EntriesAdded(const DirEntryRefCountPtr& folder, const CDirRefTable& entries)
    {
        (void)folder, (void)entries;
    }
    // The entry of the folder it shows; empty when none.
    virtual DirEntryRefCountPtr GetShownFolder() { return {}; }
    // Selects and focuses the item of that path alone (the folder just left
    // after Up, the file gone to); nothing when the list does not show it.
    virtual void SelectPath(const std::u16string& path) { (void)path; }
    // Who decides the states of its commands (asked before the browser's own); null: none.
    virtual CCmdTarget* GetCommandStates() { return nullptr; }
    // The summary of the list's selection, computed as it changes; null: none.
    virtual CSelectionProperties* GetSelectionProperties() { return nullptr; }
    // Every entry the view shows, in its order, and the focused one (empty: none).
    virtual CDirRefTable GetShownEntries() { return {}; }
    virtual CDirRefTable GetSelectedEntries() { return {}; }
    virtual DirEntryRefCountPtr GetFocusedEntry() { return {}; }
    // The list window, and the height of one of its item rows (0: no list).
    virtual HWND GetListWindow() { return nullptr; }
    virtual int GetItemHeight() { return 0; }
    // The list's focus (and its selection) one item on or back; whether the
    // list has an item there (it is not at its last, or its first, item).
    virtual void StepFocus(BOOL forward) { (void)forward; }
    virtual BOOL CanStepFocus(BOOL forward) { return (void)forward, FALSE; }
    // The other browser of the group changed its list (FileListSyncUT
    // flags): the view mode applied again from the options, the cells laid
    // out again (the focused item kept in view), the columns rebuilt.
    virtual void ApplyFileListSync(int what) { (void)what; }
    // The path box above the list drops its list down, in edit mode (the
    // keyboard focus in its field, the path selected for typing over)
    // unless it was down already; nothing without a path box.
    virtual void DropDownPathBox() {}
    // A notice of the browser for the list (search results, kinds 32 and 34;
    // entries changed and modified, kinds 15 and 17).
    virtual void TakeNotice(UpdateType* what) { (void)what; }
    // The entries' thumbnails made again from their files.
    virtual void RebuildThumbnails(const CDirRefTable& entries) { (void)entries; }
    // Exactly these entries of the list selected, `focus` focused (else the
    // first of them); nothing for entries it does not show.
    virtual void SelectEntries(const CDirRefTable& entries, const DirEntryRefCountPtr& focus)
    {
        (void)entries, (void)focus;
    }
    // The list's columns sized to their contents; false when it shows no
    // columns (a view style without them).
    virtual bool SizeColumnsToContents() { return false; }
    // The list shows text `textId` while it is empty (the view filter's
    // title for what the list waits for or found nothing of).
    virtual void ShowEmptyText(UINT textId) { (void)textId; }
};
using BrowserFolderViewMaker = std::unique_ptr<IBrowserFolderView> (*)(CBrowser& browser, HWND parent);
void SetBrowserFolderViewMaker(BrowserFolderViewMaker maker);
BrowserFolderViewMaker GetBrowserFolderViewMaker();

// The browser the program makes for a new group: the frame of the browse
// mode installs its maker at start-up; without one the shell makes this
// CBrowser itself.
using BrowserMaker = std::unique_ptr<CBrowser> (*)(COptions* options);
void SetBrowserMaker(BrowserMaker maker);
BrowserMaker GetBrowserMaker();

// The docking panes other areas make for the browser (the folder,
// favourites and private-folder trees, the categories ...), by the pane's
// toggle id (1997-2008). The maker returns the pane object; the browser makes
// its window (title, initial size and docking are the browser's) and docks
// it. Without a maker the browser's own empty pane of that id stands in.
using BrowserPaneMaker = std::unique_ptr<CLumioDockingControlBar> (*)(CBrowser& browser, UINT paneId);
void SetBrowserPaneMaker(UINT paneId, BrowserPaneMaker maker);
BrowserPaneMaker GetBrowserPaneMaker(UINT paneId);

// What the browser hands the viewer (ViewEntries): the entries, the focused
// one's index, "show exactly these" (else the viewer may widen them to the
// whole list), the two flags that make the group's own viewer open even
// with Shift held, and "keep these entries".
struct ViewEntriesRequest
{
    CDirRefTable entries;
    int focus = 0;
    int showOnly = 0;
    int force = 0;      // the group's viewer in edit mode (even with Shift held)
    int keep = 0;
    int reserved = 0;
    int forceAgain = 0; // the group's viewer in develop mode (likewise)
};

class CBrowser : public CLumioFrame, public IRequestHandler
{
public:
    explicit CBrowser(COptions* options);
    ~CBrowser() override;
    // The browser and the online view of one group pass crossing
    // notifications to each other; either may go first.
    void LinkCrossMode(CBrowser* other);
    // Goes to a folder (empty: its start folder, the options' default
    // folder, else the user's pictures folder).
    void Navigate(const std::u16string& folder);
    // Goes to several folders at once, listed together (`folder` the one
    // shown first, `more` beside it).
    void Navigate(const std::u16string& folder, std::vector<std::u16string> more);
    // The start folder an empty Navigate goes to: on the browser's first
    // browse, with "StartInLastDir" on, the folder its view filter kept from
    // the last run.
    std::u16string GetStartFolder() const;
    // What the browser shows and keeps for the next start (made with the
    // window, gone with it).
    CViewFilter* GetViewFilter() override { return viewFilter ? viewFilter->GetFilter() : nullptr; }
    // The application's view of the view filter (null without one).
    IViewFilterScope* GetViewFilterScope() const { return viewFilter.get(); }
    // Shows the file selected in its folder.
    void ShowSelected(const std::u16string& file);
    const std::u16string& GetCurrentFolder() const { return currentFolder; }
    // Passes crossing notifications of another frame's observable to this one.
    CrossModeNotificationFilter& GetCrossModeFilter() { return crossModeFilter; }
    int IsOnlineView() override { return onlineView; }
    void SetOnlineView(int on) { onlineView = on; }
    void SelectEntries(CDirRefTable entries) override { selection = std::move(entries); }
    // What the components' requests and the entry count answer: the folder
    // view's selection and focused entry, else the selection kept
    // (SelectEntries, its first entry focused).
    CDirRefTable ActiveSelection() const;
    DirEntryRefCountPtr ActiveFocus() const;
    // The entries of a kind: 3 the folder shown, 5 every entry the view
    // shows, 7 the active selection (ActiveSelection); none for another kind.
    static constexpr int kEntriesCurrentFolder = 3;
    static constexpr int kEntriesShown = 5;
    static constexpr int kEntriesSelected = 7;
    void GetEntries(int source, CDirRefTable* out, int flag) override;
    void GetEntryCount(int source, int* out) override;
    RequestObjectBase* HandleRequest(GUID request) override;
    // The browser announces itself to the component manager: as the handler
    // of the component-manager table, the focused entry and the selected
    // entries each time it takes the keyboard focus, of the metadata tags at
    // the end of its creation.
    void AnnounceFocusRequests();
    void AnnounceTagRequest();
    // ---- IBrowser: component interfaces and listeners, kept by the
    // application's component manager with this browser as their consumer ----
    void RegisterComponentInterface(ComponentKey key, void* component) override;
    void UnregisterComponentInterface(ComponentKey key, DWORD ignored) override;
    void* GetComponentInterface(ComponentKey key) override;
    void AddComponentListener(ComponentKey key, ComponentListener listener) override;
    void RemoveComponentListener(ComponentKey key, ComponentListener listener) override;
    void NotifyComponentListeners(ComponentKey key, int value) override;
    CComponentManager* GetComponentManager() override;
    // Posts the catalog's optimisation (command 2057) to the browser.
    void RequestCatalogOptimize() override;
    static constexpr UINT kCatalogOptimizeCommand = 2057; // DATABASE_OPTIMIZE
    static constexpr UINT kImportDescriptionsCommand = 2400; // DATABASE_IMPORTDESCRIPTION
    // The folder trees' and the path bar's navigation: the browser goes to
    // the folders, listed together when there are several.
    void BrowseFolders(CDirRefTable folders, int a, int b) override;
    // Every frame hears these (the journal has them); the browser's view
    // drops the removed entries it shows and shows those added to its folder.
    void EntriesRemoved(CDirRefTable entries) override;
    void EntriesAdded(DirEntryRefCountPtr folder, CDirRefTable entries, int option) override;
    // Entries renamed (or otherwise changed in name or place): the panes'
    // folder trees show them under their names, in their new order.
    void AnnounceEntriesChanged(CDirRefTable entries) override;
    // Lists the folder shown again (the selection kept).
    void Rescan() override;
    // The shown entries read again (their pictures and data); this browser
    // lists its folder again.
    virtual void RescanView() { Rescan(); }
    // The view set up afresh; this browser lists its folder again.
    virtual void ReinitialiseView() { Rescan(); }
    // A drive change another browser of the process heard (the program
    // tells it once, CLumioApp::OnMediaChanged): the browse mode's frame
    // sets its view up afresh when its folder is on that drive. This browser
    // does nothing.
    virtual void FollowDriveChange(LONG event, const std::u16string& root) { (void)event, (void)root; }
    // The path bar's quick search of `text` (nothing for an empty text):
    // the browse mode's frame has its view filter search and the list
    // tell what it waits for. This browser does nothing.
    virtual void StartQuickSearch(const CString& text) { (void)text; }
    // Stops the group's listing and scanning jobs when one runs: TRUE then
    // (a catalog command reads the shown entries again as it ends).
    virtual BOOL InterruptBrowsing();
    // What a long catalog command does as it starts: the maintenance flag
    // set, the scans stopped (InterruptBrowsing's answer kept), the tray icon
    // hidden (HideTrayIconForMaintenance's answer kept).
    struct CatalogCommandStart
    {
        BOOL interrupted = FALSE;
        BOOL trayHidden = FALSE;
    };
    CatalogCommandStart BeginCatalogCommand();
    // The application's maintenance flag alone.
    static void SetMaintenanceInProgress(BOOL on);
    // The common finish: the tray icon back when it was hidden, the shown
    // entries read again when scans were stopped, the folders shown watched
    // afresh while "AutoRefresh" is on, the maintenance flag cleared.
    void FinishCatalogCommand(const CatalogCommandStart& start);
    // Opens entries in the viewer (the file list's Enter and double click on
    // a file). This browser opens the focused one with the desktop's program;
    // the browse mode's frame hands them to its group's viewer. TRUE when
    // something opened.
    virtual BOOL ViewEntries(const ViewEntriesRequest& request);
    void ViewEntries(CDirRefTable entries, int option) override;
    // The group's viewer hands back (its Organise button): the browser shows
    // again where it was. This browser is shown as it is.
    virtual void ActivateFromViewer(BOOL rescan);
    // What shows the folder; null without a maker.
    IBrowserFolderView* GetFolderView() const { return folderView.get(); }
    // What the selection allows, as the update handlers read it: the folder
    // view's list's summary (fileListOnly or not); the browse mode's frame
    // takes the focused pane's. Never null: an empty summary without a view.
    virtual CSelectionProperties* GetSelectionProperties(BOOL fileListOnly);
    // The focused pane's summary computed again from the entries (a
    // context menu's, just before it opens).
    void ComputeSelectionProperties(CDirRefTable entries) override;
    // The folder view listed its folder again (`listed`) or its selection
    // changed; the browse mode's frame updates its status bar.
    virtual void OnListChanged(BOOL listed) { (void)listed; }
    // Called before a pane (null: none of that id) is shown or hidden by its
    // toggle command; the browse mode's frame gives the calendar its first size.
    virtual void OnTogglePane(CBCGPDockingControlBar* pane, UINT id) { (void)pane, (void)id; }
    // Whether the browser offers the pane of a toggle id: its feature is on
    // (the browse mode's frame also asks whether private folders are
    // allowed); the menus drop the toggles of the others.
    virtual BOOL OffersPane(UINT toggleId) const;
    // The docking pane of a toggle id (1997-2008) once its window exists;
    // null for none. The browse mode's frame has them.
    virtual CLumioDockingControlBar* FindPane(UINT toggleId) const { return (void)toggleId, nullptr; }
    // The observers hear that the options of the mask's groups changed
    // (OptionsUpdatedUT, kind 37: a pane that just showed applies them);
    // with `rescan` the folder shown is listed again.
    void AnnounceOptionsChanged(DWORD changed, int rescan) override;
    static constexpr DWORD kPreviewOptionsChanged = 0x4000;
    // The panes' toggle commands (2004 toggles no pane).
    static constexpr UINT kFirstPaneToggle = 1997;
    static constexpr UINT kLastPaneToggle = 2008;
    static constexpr UINT kNoPaneToggle = 2004;
    // The one folder the browser shows (its view's entry of it).
    int GetSingleFilterFolder(DirEntryRefCountPtr* out) override;

    // ---- the Options dialog and changed options (src/BrowserOptionsChanges.cpp) ----
    // Runs the Options dialog at a page (-1: the page shown last) and brings
    // the browser in line with what changed: the group's viewer closes (it
    // is made again with the new options; not while it edits), the title is
    // built again, the general options (0x40) apply program-wide, the list's
    // style (0x2000) is refreshed, the list is listed again at most once for
    // the pages that need it (display 0x400, file list 0x1000, thumbnails
    // 0x2000, colours 0x800000; a filter or a picker changed, also on
    // Cancel), and the observers hear the change mask (OptionsUpdatedUT,
    // kind 37). Tools > Options (2050) opens the page shown last, Thumbnail
    // Options (11140) page 124, the quick search's options item page 10543.
    void ShowOptionsDialog(int page);
    static constexpr UINT kThumbnailOptionsCommand = 11140;
    // Editing or developing the selection as its pictures ask (the mode
    // bar's Edit sends it to the frame's commands).
    static constexpr UINT kEditAsNeededCommand = 22017;
    static constexpr int kThumbnailDisplayPage = 124;
    static constexpr int kQuickSearchPage = 10543;
    // The group's viewer changed options in its own dialog (the flags as its
    // dialog reports them): the general options (0x40) apply program-wide,
    // the display or file-list pages (0x400, 0x1000) refresh the list through
    // the refresh gate, the thumbnail pages (0x2000) refresh its style.
    void OnOptionsChanged(DWORD flags);
    // The file list in the film strip lays itself out again and repaints;
    // in every style its cells take the thumbnail options' size and shape.
    void RefreshListStyle();

    // ---- the browser's own notices ----
    // The browser hears its own observable (attached as its window is made,
    // until it goes): categories refreshed (kind 44) rebuild the category
    // shortcuts once per burst (timer 16, ScheduleIdleUpdate); a file-list
    // sync (kind 66) raised by another browser hands its flags to the folder
    // view, one raised by this browser is ignored; a folder tree's
    // expansion sync (kind 68) raised here reaches every other browser of
    // the same catalog once. 1 for these three kinds; 0 for any other and
    // for none.
    int OnOwnNotice(UpdateType* what);
    // CategoriesRefreshUT (kind 44) with the value, to every observer.
    void NotifyCategoriesRefresh(int value);
    // FileListSyncUT (kind 66) from this browser with the flags; it crosses
    // to the other browser of the group.
    void NotifyFileListSync(int what);

    // ---- the folder watch ----
    // The folders the view filter shows (the current folder when it has none).
    std::vector<std::u16string> GetShownFolders() const;
    // The folders shown are watched while the file-list option "AutoRefresh"
    // is on: renewed after each listing. Reports are merged for a second
    // after the last one (timer 8), then each reported folder is listed
    // again, or, when it went, told to every frame as removed.
    void RenewWatchedFolders();
    // The browser's own file operations suspend the watch of the folders
    // shown and resume it after, so that their changes are not reported.
    void StopWatchingFolders() override;
    void StartWatchingFolders() override;
    // One folder, paused and resumed for a file operation elsewhere: 1 when
    // the browser was watching it.
    int StopWatchingFolder(const CString& path) override;
    void StartWatchingFolder(const CString& path) override;
    bool IsWatchingFolder(const std::u16string& path) const;
    // The folders the watch reported, in order (each report once; tests).
    const std::vector<std::u16string>& GetFolderReports() const { return folderReports; }
    static constexpr UINT_PTR kFolderChangeTimer = 8;
    static constexpr UINT kFolderChangeDelay = 1000; // ms after the last report
    // Set by the path bar's boxes once they navigated or searched, and by a
    // click in the selective browsing pane: the focus then goes to the view.
    static constexpr UINT_PTR kPathBarTimer = 10;
    // ---- navigation ----
    // Refresh lists the folders shown again, at most once in 500 ms (timer 7
    // opens the gate again): FALSE when the gate was closed.
    BOOL Refresh();
    static constexpr UINT_PTR kRefreshTimer = 7;
    static constexpr UINT kRefreshSpacing = 500; // ms
    // Up: the parent folder, with the folder left selected in it.
    void GoUp();
    // Goes to a folder the user chose (Enter on a folder of the list, a
    // pane, the path bar): the folder left is remembered for Back and the
    // folders Forward would have gone to are forgotten.
    void GoTo(const std::u16string& folder);
    // As GoTo, to several folders listed together.
    void GoTo(const std::u16string& folder, const std::vector<std::u16string>& more);
    // Back and Forward (the tool bar's 2222 and 2223, the menus' 2172 and
    // 2021): the folder shown is remembered for the other direction.
    void GoBack();
    void GoForward();
    // The panes' catalog browses (categories, ratings, the special
    // selections, date ranges) through the view filter: what was shown is
    // remembered for Back. An empty scope shows the folder again.
    void BrowseCatalog(const CatalogScope& scope);
    // The calendar's hand-over: its date ranges browsed as BrowseCatalog does.
    void ApplyCalendarRanges(const std::vector<CCalendarDateRange>& ranges, int modifying) override;
    // A day's description the calendar stored: this browser's observers
    // hear it (kind 67), and so do the other browsers of its catalog.
    void SyncCalendarDescription(const BYTE* date16, const CString& text) override;
    void IsCalendarFilterActive(int* active) override;
    // View > Files Shown (12262): the file list's filters chosen in dialog
    // 123; on a change the folders shown are listed again (kind 35 to the
    // observers).
    void OnFilters();
    // The one selected item of the list when it is a folder (a link's target
    // folder for a link): browsed (2139).
    void BrowseSelectedFolder();
    BOOL CanBrowseSelectedFolder();
    // The folder of the one selected item, that item selected there; for a
    // link whose target exists, the target's folder with the target selected.
    void GoToSelectedFile();
    // Whether the file list holds the keyboard focus, or held it last (the
    // browse mode's frame asks its focus areas): Backspace (2157) goes up
    // only then. Always here.
    virtual BOOL IsListActive() { return TRUE; }
    // Whether Up, Back, Forward and going to the selected file's folder can run now.
    BOOL CanGoUp() const;
    BOOL CanGoBack() const { return !back.empty(); }
    BOOL CanGoForward() const { return !forward.empty(); }
    BOOL CanGoToSelectedFile();
    // The browser options' default folder ("DefaultFolderPIDL"), else the
    // user's pictures folder (command 21777 goes there).
    std::u16string GetDefaultFolder() const;
    // Check for New Files (2398): the folders shown listed again; Watch for
    // New Files (2399): the file-list option "AutoRefresh" flipped, the
    // shown folders watched again or no more.
    virtual void CheckForNewFiles();
    void ToggleAutoCheckForNewFiles();
    BOOL IsAutoCheckingForNewFiles() const;

    // Set while a browser serves a device request: later device requests are
    // dropped meanwhile.
    static std::atomic<bool> deviceRequestBusy;

    // The window's chrome (src/BrowserChrome.cpp): menu bar (menu 2) with
    // the mode switch, tool bar and status bar (the folder, the catalog folder, the information
    // pane and the two background-task panes) around a client area that
    // names the folder shown and the catalog folder.
    HWND GetToolBar() const;
    HWND GetStatusBar() const;
    CLumioMenuAndModeBar* GetMenuBar() const { return menuBar.get(); }
    CLumioToolBar* GetLumioToolBar() const { return toolBar.get(); }
    // The categories of the browser's catalog (the assign menu's source); null before the window.
    const CCategoryTreeCtrl* GetCategoryTree() const { return categoryTree.get(); }
    // The tree the category shortcuts follow and a shortcut's category is
    // found in: this least control; the browse mode's frame answers its
    // category pane's control once the pane made it.
    virtual ICategoryAssignMenu* GetCategoryAssignTree() const { return categoryTree.get(); }
    // The categories of the assign menus and shortcuts read again from the
    // catalog (a categories menu about to open lists them as they are now).
    void RefreshCategoryCommands();
    CLumioStatusBar* GetLumioStatusBar() const { return statusBar.get(); }
    // The browser's own commands and their states (src/BrowserChrome.cpp):
    // the menu-and-mode bar (2149), the status bar (2151) and the main tool
    // bar (2154) shown and hidden, and the panes' toggles (1997-2008: the
    // docking pane of that id shown or hidden; checked while it is visible
    // or auto-hidden). Its menus ask the folder view first, then these.
    virtual CCmdTarget* GetCommandStates() const;
    // The browse mode's frame's own commands and their states (the files'
    // rewrites: rotation, automatic exposure ...): asked after the browser's
    // own and before the folder view's; none here.
    virtual CCmdTarget* GetFrameCommands() { return nullptr; }
    // The plug-ins' commands the menu bar adds (the browse mode's frame's
    // table); none here.
    virtual const IPlugInCommandTable* GetPlugInCommandTable() const { return nullptr; }
    // The pane plug-ins' menu items the menu bar adds; none here.
    virtual const IPaneExtensionTable* GetPaneExtensionTable() const { return nullptr; }
    // A message the pane plug-ins' panes take before the program
    // translates it (CLumioApp::PreTranslateMessage): TRUE when one did.
    virtual BOOL PreTranslateForPlugIns(MSG* msg) { return (void)msg, FALSE; }
    // The sub-menus the plug-in commands go to: Help, Tools, File, Catalog.
    static constexpr int kPlugInMenuPositions[4] = {6, 4, 0, 3};
    // The bars' menu (menu 551) at a screen point, as a right click on the
    // main tool bar shows it: the panes of switched-off features left out,
    // and the customisation too while the tool bar is hidden or the point
    // lies outside the window.
    void ShowToolBarMenu(POINT screen);
    static constexpr UINT kToolBarMenu = 551;
    // The room between the bars, where the docked panes take their edges'
    // room, and the centre they leave for the view, in client co-ordinates.
    RECT GetDockingRoom() const;
    RECT GetViewRect() const;
    // The browser's keyboard shortcuts (accelerators 2): a key message of a
    // window of the browser becomes its command; FALSE when it is none, or
    // while an edit field (a label being renamed) holds the focus.
    // The program's loop hands it every key message (downs and ups) of its
    // windows before they are dispatched; TRUE takes the message.
    virtual BOOL TranslateKeys(MSG* msg);
    // Its own table once one was set, else accelerators 2 of the language library.
    HACCEL GetAccelerators() override;
    // The keeper of the category shortcuts (captured at the end of the
    // creation, applied again at each idle update and, over the catalog's own
    // categories, as the browser closes).
    CCategoryAccelUpdater* GetCategoryKeys() const { return categoryKeys.get(); }
    // Where the browsers' category trees read the categories (the catalog's
    // by default); tests install their own.
    using CategoryReader = std::function<std::vector<CDBCategoryRec>(CBrowser&)>;
    static void SetCategoryReader(CategoryReader reader);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCreated() override;
    // The browse mode's frame makes its docking panes here (the window, its
    // bars and its folder view exist; the layout follows).
    virtual void CreateDockingPanes() {}
    // At the end of the creation (0x800C), once the last browser's layout of
    // the panes was taken back: FALSE when none was saved.
    virtual void OnDockingLayoutLoaded(BOOL loaded) { (void)loaded; }
    // Then the start-up work of the browse mode's frame (its first-run work,
    // its reminders); FALSE: no automatic update check this start.
    virtual BOOL RunStartupWork() { return TRUE; }
    // The main tool bar (toolBar), its saved buttons loaded from the
    // workspace section: Back, Forward, Up and Refresh here; the browse
    // mode's frame makes its own. FALSE when it cannot be made.
    virtual BOOL CreateToolBars(LPCWSTR section);
    std::unique_ptr<CLumioToolBar> toolBar;
    // The bars, the docked panes and the view placed in the window again.
    void LayoutChrome();
    // The window's title once the folder shown changed: "Lumio - <folder>"
    // here; the browse mode's frame builds its own.
    virtual void UpdateTitle();
    // The folder shown and the catalog folder in the status bar's first two
    // panes; the browse mode's frame shows the list's totals instead.
    virtual void ShowFolderInStatusBar();
    // The tool bar's buttons into the window kit's workspace (as the window
    // goes, and into the default workspace).
    void SaveWorkspaceState();
    // With two or more visible browsers and viewers: text 1508, and TRUE
    // (the command stops).
    BOOL RefuseWhenOtherWindowsOpen();
    // The tray icon goes while the catalog is worked on: TRUE when it was
    // shown (the common finish shows it again).
    BOOL HideTrayIconForMaintenance();
    // The program closes and starts again.
    void RequestRestart();

private:
    void PaintView();
    void ShowFolderInChrome();
    // A menu or tool-bar command; false when the browser has none of that id.
    bool OnCommand(UINT id);
    // The end of the browser's creation: the automatic update check.
    void OnCreationFinished();
    // The user chose a mode on the mode bar (WM_MODE_*): View opens the
    // selection in the group's viewer; the other modes' frames are noted in
    // the journal until they exist. 1 when handled.
    LRESULT OnModeChosen(UINT message, WPARAM wParam);
    // The folder shown went: the nearest folder above it that is there.
    void LeaveGoneFolder();
    // ---- the catalog commands (src/BrowserCatalogCommands.cpp) ----
    void OnCatalogOptimize();
    // The captions of a folder (or a folder tree) from a description file
    // the user picks.
    void OnImportDescriptions();

    std::unique_ptr<CLumioMenuAndModeBar> menuBar;
    std::unique_ptr<CLumioStatusBar> statusBar;
    // What Back and Forward go to: a folder, or a catalog scope of the view
    // filter (shown over the folder that was current then).
    struct BrowseStep
    {
        std::u16string folder;
        std::vector<std::u16string> more; // listed beside `folder`
        std::shared_ptr<const ViewFilterStep> catalog;
    };
    BrowseStep CurrentStep() const;
    void ShowStep(const BrowseStep& step);
    std::vector<BrowseStep> back, forward;
    bool refreshAllowed = true;                // the refresh gate (timer 7 opens it)
    CrossModeNotificationFilter crossModeFilter;
    CBrowser* crossModePartner = nullptr;
    int onlineView = 0;
    CDirRefTable selection;
    CSelectionProperties noSelection; // what the handlers read without a view
    std::unique_ptr<IBrowserFolderView> folderView;
    std::unique_ptr<IViewFilterScope> viewFilter;
    bool browsed = false; // the first browse takes the view filter's kept folder
    std::vector<std::u16string> moreFolders; // listed beside currentFolder
    // currentFolder, then moreFolders.
    std::vector<std::u16string> ListedFolders() const;
    bool painted = false; // the first paint is written to the journal file
    class Commands;
    std::unique_ptr<CCmdTarget> commands; // a Commands
    class NoticeObserver;
    std::unique_ptr<NoticeObserver> noticeObserver; // attached to this browser while its window exists
    void AttachOwnNotices();
    void DetachOwnNotices();
    std::unique_ptr<CFolderWatcher> folderWatcher;
    std::vector<std::u16string> watchedFolders;
    std::vector<std::u16string> changedFolders; // reported, waiting for timer 8
    int changeDelay = 0;                        // the last report's delay flag
    std::vector<std::u16string> folderReports;
    void OnFolderChanged(std::unique_ptr<CFolderChange> change);
    void OnFolderChangeTimer();
    void HandleFolderChange(const std::u16string& path, int delay);
    HACCEL accelerators = nullptr; // the language library's, not freed
    std::unique_ptr<CCategoryTreeCtrl> categoryTree;
    std::unique_ptr<CCategoryAccelUpdater> categoryKeys;
    void OnIdleUpdate() override;
};

class Viewer;

// What the viewer shows of its files: child windows over its client area
// (the picture and the film strip below it). The file lists install the
// maker at start-up; without one the viewer names its first file in its
// title only.
class IViewerView
{
public:
    virtual ~IViewerView() = default;
    // The viewer's files (at least one), the one at `current` shown.
    virtual void ShowFiles(const std::vector<std::u16string>& files, int current) = 0;
    // The client area, in the viewer's client co-ordinates.
    virtual void MoveTo(const RECT& area) = 0;
    // A command of the viewer's window (1992 next picture, 1993 previous);
    // true when the view took it.
    virtual bool OnCommand(UINT id) { return (void)id, false; }
    // A key message on its way to a window of the viewer: true when the view
    // took it (its shortcuts, the arrows).
    virtual bool TranslateKeys(MSG* msg) { return (void)msg, false; }
    // The wheel over the viewer (WM_MOUSEWHEEL's wParam); true when taken.
    virtual bool OnMouseWheel(WPARAM wParam) { return (void)wParam, false; }
    // The entry of the picture shown; empty when none.
    virtual DirEntryRefCountPtr GetCurrentEntry() { return DirEntryRefCountPtr(); }
    // An open request (OpenFilesRequest's wanted, mode and flags): `shown`
    // receives the viewer's list afterwards and `at` the index on show.
    // False when nothing could be shown; a view without its own rules
    // replaces or appends (ShowFiles).
    virtual bool OpenFiles(const std::vector<std::u16string>& paths, int wanted, int mode, int flags,
                           std::vector<std::u16string>& shown, int& at)
    {
        (void)flags;
        if (mode != 1)
            shown.clear();
        at = int(shown.size()) + wanted;
        shown.insert(shown.end(), paths.begin(), paths.end());
        ShowFiles(shown, at);
        return true;
    }
    // A message of the viewer's window before the viewer's own handling;
    // true when the view took it, its answer in `result`.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        return (void)message, (void)wParam, (void)lParam, (void)result, false;
    }
    // The viewer's own slide show through its list.
    virtual void StartSlideShow() {}
    // Follows a folder: its pictures become the list, and what arrives there
    // joins it; false when the folder cannot be listed.
    virtual bool WatchFolder(const std::u16string& folder) { return (void)folder, false; }
    // Work done while the program's queue is empty (a held arrow key
    // scrolling the picture); true while the view wants more of it.
    virtual bool OnIdle() { return false; }
    // Entries whose files or data changed elsewhere (a tool of the browser):
    // what the view shows of them is made again.
    virtual void EntriesChanged(const CDirRefTable& entries) { (void)entries; }
};
using ViewerViewMaker = std::unique_ptr<IViewerView> (*)(Viewer& viewer, HWND parent);
void SetViewerViewMaker(ViewerViewMaker maker);
ViewerViewMaker GetViewerViewMaker();

class Viewer : public CLumioFrame
{
public:
    // The two edit states in which a viewer may not be handed other work.
    enum EditState
    {
        NotEditing = 0,
        Editing = 1,
        Developing = 2,
    };
    explicit Viewer(COptions* options);
    ~Viewer() override;
    // Watches a folder and shows what arrives in it; false when the folder
    // cannot be watched.
    bool WatchFolder(const std::u16string& folder);
    void StartSlideShow();
    int GetEditState() const { return editState; }
    void SetEditState(int state) { editState = state; }
    const std::vector<std::u16string>& GetShownFiles() const { return files; }
    // Shows the files (those that exist; FALSE when none does), the one at
    // `current` first; with `add` they join the files shown. The list is
    // taken as it is (a browser's list is its folder already).
    BOOL ShowFiles(const std::vector<std::u16string>& paths, int current, BOOL add, int flags);
    // An open request (WM_LUMIO_OPENFILES): the files go where `mode`
    // (kOpenReplace ... kOpenAfterShown) says, with kOpenViewAll each file's
    // whole folder (unless `folders` is false: the list is one already);
    // the one at `wanted` is shown.
    BOOL OpenFiles(const std::vector<std::u16string>& paths, int wanted, int mode, int flags, bool folders = true);
    // What shows the files; null before the first open or without a maker.
    IViewerView* GetView() const { return view.get(); }
    // The view's keys first (CLumioApp::PreTranslateMessage).
    BOOL TranslateKeys(MSG* msg) { return view && view->TranslateKeys(msg) ? TRUE : FALSE; }
    // The view's idle work (CLumioApp::OnIdle); TRUE while it wants more.
    BOOL OnIdle() { return view && view->OnIdle() ? TRUE : FALSE; }
    // A viewer is no member of a browser's shared updates and has no list of its own.
    CDBNotificationHandlers* GetNotificationHandlers() override { return nullptr; }
    // The picture its view shows (the group's browser comes back to it).
    DirEntryRefCountPtr GetCurrentEntry() override { return view ? view->GetCurrentEntry() : DirEntryRefCountPtr(); }
    // Entries changed (CLumioApp::BroadcastEntriesChanged): the view's part.
    void AnnounceEntriesChanged(CDirRefTable entries) override
    {
        if (view)
            view->EntriesChanged(entries);
    }
    // The viewer's own list of external editors, read from the user's key
    // when first asked for.
    CPhotoEditorList* GetEditors() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOutView();

    int editState = NotEditing;
    std::unique_ptr<CPhotoEditorList> editors;
    std::vector<std::u16string> files;
    std::unique_ptr<IViewerView> view;
};

class COnlineFrameWnd : public CLumioFrame
{
public:
    explicit COnlineFrameWnd(COptions* options) : CLumioFrame(FrameKind::Online, options) {}
};

// The journal's lines since the last call, oldest first.
std::vector<std::u16string> TakeFrameJournal();
// Adds a line (the frames, the print stand-in and the program's message
// boxes write here).
void NoteFrameJournal(const std::u16string& line);
// Adds a line to the journal file alone, when there is one: what a program
// watching this one from outside waits for (paints), not kept for
// TakeFrameJournal.
void NoteFrameJournalFile(const std::u16string& line);
