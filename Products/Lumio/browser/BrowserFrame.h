// CBrowserFrame: the frame of the browse mode, the window users live in.
// It is the shell's CBrowser (menu-and-mode bar, tool bar, status bar, the
// folder view in the centre) with its docking panes around the file list:
// favourites, private folders, folders, categories, calendar, search,
// properties, preview, image basket, burn basket and the task pane, each
// made when its feature is offered. Other areas make the panes' contents
// through the makers of Frames.h (SetBrowserPaneMaker); a pane nobody makes
// stands in empty under its title. It opens files in its group's viewer and
// takes over again when the viewer hands back.
//
// The program installs it at start-up, before the first browser is made:
//
//     InstallBrowserFrame();   // CLumioApp::CreateBrowser makes CBrowserFrame
//
// User-interface thread only.
#pragma once

#include "Platform/dock/DockingControlBar.h"
#include "Products/Lumio/browser/BrowserStatus.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CAnimateControl;
class CLumioDockingControlBar;
class CBrowserFileCommands;
class CBrowserPopupMenus;
class CBrowserOpenCommands;
class CBrowserViewCommands;
class CBrowserEditCommands;
class CBrowserCatalogMenu;
class CImageBasketCommands;
class CSelectiveBrowsingCommands;
class CBrowserOrganiseCommands;
class CBrowserCalendarAudioCommands;
class CImageBasketBar;
class CCmdExtInfoTable;
class CPaneExtensions;
class CBrowserPlugInCommands;
class CBrowserAcquireCommands;
class CBrowserImportCommands;
class CBrowserBurnCommands;
class CBrowserSiblingPrograms;
class CBrowserHelpCommands;
class CBrowserPrintCommands;
class CBrowserSyncCommands;
class CPhotoEditorList;

namespace win32
{
class MountWatch;
}

class CBrowserFrame : public CBrowser
{
public:
    // The panes by their toggle commands' ids.
    enum PaneId : UINT
    {
        kFavourites = 1997,
        kPrivateFolders = 1998,
        kTaskPane = 1999,
        kBurnBasket = 2000,
        kFolders = 2001,
        kCategories = 2002,
        kProperties = 2003,
        kCalendar = 2005,
        kPreview = 2006,
        kSearch = 2007,
        kImageBasket = 2008,
    };
    // File > Add to Favourites, carried out by the folder pane.
    static constexpr UINT kAddToFavouritesCommand = 2027;
    // Feature switches of the optional panes.
    enum PaneFeature : int
    {
        kAlways = -1,
        kPreviewFeature = 28,
        kBurnBasketFeature = 32,
        kPrivateFoldersFeature = 33,
        kImageBasketFeature = 34,
        kTaskPaneFeature = 35,
        kCalendarFeature = 36,
    };
    // How a pane's initial size scales with the screen: both sides, the
    // height only, or not at all.
    enum PaneScale : int
    {
        kScaleBoth = 0,
        kScaleHeight = 1,
        kScaleNone = 2,
    };
    struct PaneSpec
    {
        UINT id;
        UINT title; // text number
        int feature;
        CBCGPDockingControlBar::DockEdge side;
        SIZE size; // 96 DPI
        PaneScale scale;
    };
    // Every pane in the order the frame makes them.
    static const std::vector<PaneSpec>& PaneTable();
    // Private folders are offered when HKLM "...\Lumio\120" "AllowPrivateFolders"
    // is non-zero and an archive plug-in takes "zip": computed once per
    // process (PrivateFoldersAllowed), or now.
    static BOOL PrivateFoldersAllowed();
    static BOOL ComputePrivateFoldersAllowed();
    // Whether the frame makes the pane (its feature on; private folders allowed).
    static BOOL PaneOffered(UINT id);
    BOOL OffersPane(UINT toggleId) const override { return PaneOffered(toggleId); }

    static constexpr int kMinTrackWidth = 700;
    static constexpr int kMinTrackHeight = 500;
    // Timer 9: the task pane's context, while the browser is the shown frame.
    static constexpr UINT_PTR kTaskContextTimer = 9;
    static constexpr UINT kTaskContextPeriod = 200; // ms
    // How often timer 9 fired (it runs only while the browser is shown).
    int GetTaskContextTicks() const { return taskContextTicks; }
    // Timer 15, once after the start-up work of a stand-alone browser: the
    // group's viewer is made then, hidden until it is first used, so the
    // first picture opened does not wait for it.
    static constexpr UINT_PTR kViewerAheadTimer = 15;
    static constexpr UINT kViewerAheadDelay = 300; // ms
    // ---- the cut watch ----
    // A cut hands the frame the text it put on the clipboard
    // (SetStatusMessage, the cut text): the cut holds while the clipboard
    // still offers that text, checked every second by timer 6; another text
    // or none there, a paste, or a new cut (ClearStatusMessage with its flag
    // set) ends it: the trees lose their cut looks, the timer stops and the
    // text is forgotten.
    static constexpr UINT_PTR kCutWatchTimer = 6;
    static constexpr UINT kCutWatchPeriod = 1000; // ms
    void SetStatusMessage(const CString& cutText) override;
    void ClearStatusMessage(int endCut, DWORD ignored) override;
    const std::u16string& GetCutClipboardText() const { return cutClipboardText; }
    // ---- the folder layer's reports ----
    // A listing finished: the folder layer's 0x8002 (wParam 0: listed
    // only; set: to be scanned) and the end of every listing of the frame's
    // own view, which reads its entries as it lists them. The observers hear
    // it (kind 21); the list takes the selection and the focus kept for
    // after the listing (SelectAfterListing); unless listed only, the title
    // follows, the status bar and the list's total too, and a listing to
    // scan has the shown entries read again (RescanView) and the shown
    // folder's watch renewed while "AutoRefresh" is on.
    enum ListingEnd
    {
        kListingOnly,
        kListingToScan,
        kListingReadByView,
    };
    void FinishListing(ListingEnd how);
    // A scan finished (0x8005; also after the view's own listing): the
    // indicator stops; the entries it changed go to NotifyEntriesChanged; a
    // refresh asked for meanwhile (SetRefreshPending) runs now; the details
    // views' columns take their contents' widths while "ColumnAutoWidth" is on.
    void FinishScan(const CDirRefTable* changed);
    // What the next listing selects and focuses; forgotten once used.
    void SelectAfterListing(const CDirRefTable& entries, const DirEntryRefCountPtr& focus);
    // The folder, while the list shows it, listed again and compared with
    // what the list showed (CompareFolderListing, BrowserCatalogCommands.h):
    // what it shows anew goes to every frame and takes the selection when
    // autoSelect is set, "AutoSelectNewFiles" is on and no new entry is an
    // XMP sidecar or a kept-originals or developed folder; otherwise the
    // selection stays. What went is told to every frame as deleted. 1 when
    // the folder was checked, else 0 (the list shows another folder).
    int CheckFolderForNewFiles(const DirEntryRefCountPtr& folder, BOOL autoSelect);
    // View > Check for New Files (2398): every folder shown checked, its new
    // entries allowed to take the selection.
    void CheckForNewFiles() override;
    void SetRefreshPending() { refreshPending = TRUE; }
    BOOL IsRefreshPending() const { return refreshPending; }
    // Entries changed on disc or in the catalog (0x4EB4, a scan's table):
    // the observers hear it (kind 15), the list shows them again, the total
    // is counted again.
    void NotifyEntriesChanged(const CDirRefTable& entries);
    // Entries whose data changed (0x4EB5): the observers hear it (kind 17),
    // the list shows them again, and the status bar follows when one of
    // them is selected.
    void EntriesModified(CDirRefTable entries) override;
    // The shown entries read again (their pictures and data).
    void RescanView() override;
    // A running listing or scan of the group stopped for a catalog command:
    // a refresh is pending, the indicator stops; TRUE when one ran.
    BOOL InterruptBrowsing() override;
    // ---- drives and media ----
    // The drives of the mount table are watched from the start-up work on;
    // each change comes as 0x800B with the drive's root. An event repeated
    // for the same drive (by any browser of the process) is dropped. A
    // medium in or out, or a drive removed, while the folder shown is on it
    // has the view set up afresh (ReinitialiseView); the folder layer learns
    // of every change (the drive's record made or forgotten) and the burn
    // basket's pane hears of drives added and removed (0x401, 0x402).
    static constexpr WPARAM kMediaInserted = 0x20;
    static constexpr WPARAM kMediaRemoved = 0x40;
    static constexpr WPARAM kDriveRemoved = 0x80;
    static constexpr WPARAM kDriveAdded = 0x100;
    static constexpr UINT kBurnBasketDrivesAdded = 0x401;
    static constexpr UINT kBurnBasketDrivesRemoved = 0x402;
    // A change the folder layer knew the drive of is told to the program
    // (CLumioApp::OnMediaChanged), which has every other browser follow it
    // (FollowDriveChange: the view set up afresh when its folder is on that
    // drive); a change that leaves the view as it is has the folder tree
    // list its drives again.
    void OnDriveEvent(WPARAM event, const std::u16string& root);
    void FollowDriveChange(LONG event, const std::u16string& root) override;
    // ---- the empty list and the quick search ----
    // A listing that found nothing to list (0x8010) and a quick search have
    // the list show the view filter's text for its mode (what it waits for,
    // the search's, the folder's ...; CViewFilter::GetTitleId). The quick
    // search (the path bar's box): kind 31 with the text and the browser
    // option "SimpleSearch" to the observers (the view filter searches), the
    // shown folders no longer watched.
    void StartQuickSearch(const CString& text) override;
    UINT EmptyTextOfViewFilter();
    // The observers hear the view is set up afresh (kind 40); the folder is
    // listed again.
    void ReinitialiseView() override;
    // ---- the scan indicator ----
    // The busy indicator over the status bar's last pane (hidden, id 101):
    // the folder layer's progress (0x8006: position, total) starts it at 0 %
    // (position 0), shows the percentage, and stops it (position = total);
    // a scan's thumbnail pass (0x8011: lParam the count, 0 at its end) shows
    // it with text 1582; a finished scan or listing (0x8005, 0x8010) stops
    // it. A click on it stops the scans.
    CAnimateControl* GetBusyAnimation() const { return busy.get(); }
    static constexpr UINT kTextThumbnailPass = 1582;
    // Marks the scan interrupted, cancels the group's listing and scanning
    // jobs and stops the indicator.
    void StopScans();
    BOOL IsScanInterrupted() const { return scanInterrupted; }
    // Texts of opening in the viewer.
    static constexpr UINT kTextNothingToView = 1060;
    static constexpr UINT kTextProduct = 1034;
    static constexpr UINT kTextNotViewable = 1433;
    static constexpr UINT kTextNotViewableCaption = 647;

    explicit CBrowserFrame(COptions* options);
    ~CBrowserFrame() override;

    // The pane of a toggle id; null when the frame has none.
    CLumioDockingControlBar* GetPane(UINT id) const;
    CLumioDockingControlBar* FindPane(UINT toggleId) const override { return GetPane(toggleId); }
    // The category pane's control once the pane made it: the category
    // shortcuts follow the categories the pane shows; the least control
    // before.
    ICategoryAssignMenu* GetCategoryAssignTree() const override;
    // The pane exists, its window too, and it is shown (1998 only while
    // private folders are allowed; never the task pane).
    BOOL IsPaneVisible(UINT toggleId) const;
    // Makes the panes' windows (their makers' objects, or the empty stand-in),
    // entered in the dock manager; FALSE when one cannot be made.
    BOOL CreateDockingBars();
    // Docks every pane at its place (the burn basket only top or bottom),
    // tabs the ones that share a place, and hides them all.
    BOOL DockDefaultBars();
    // The folders, preview, categories and favourites panes shown, and the tool bar.
    void ShowDefaultBars();
    // The browser is the shown frame of its group.
    int IsActive() const { return active; }

    // ---- the tool bars ----
    // The main tool bar (resource 10453: its buttons and their images) and
    // its customise button (2016, text 1043); its name on the Toolbars page.
    static constexpr UINT kMainToolBarId = 0xE800;
    static constexpr UINT kMainToolBar = 10453;
    static constexpr UINT kCustomizeCommand = 2016;
    static constexpr UINT kTextCustomize = 1043;
    static constexpr UINT kTextMainToolBar = 1044;
    // The commands of private folders, offered only while they are allowed.
    static constexpr UINT kPrivateFolderCommands[] = {21261, 21260, 1998};
    // Those the private-folder pane carries out: open 21256, close 21257,
    // new 21258, restore 21260, move in 21261.
    static constexpr bool IsPrivateFolderCommand(UINT id)
    {
        return (id >= 21256 && id <= 21258) || id == 21260 || id == 21261;
    }
    // The ids of plug-in commands: command plug-ins', pane plug-ins'.
    static constexpr UINT kFirstPlugInCommand = 2548;
    static constexpr UINT kLastPlugInCommand = 2600;
    static constexpr UINT kFirstPanePlugInCommand = 2601;
    static constexpr UINT kLastPanePlugInCommand = 2620;
    // The loaded plug-ins' commands the frame offers (null: none). Set
    // before the window is made.
    void SetPlugInCommands(const IPlugInCommandTable* table) { plugInCommands = table; }
    const IPlugInCommandTable* GetPlugInCommandTable() const override { return plugInCommands; }
    // The frame's own table of the command plug-ins' commands, built as the
    // frame is made (the menus and the tool bar read it unless a test set
    // another with SetPlugInCommands).
    CCmdExtInfoTable* GetCommandHost() const { return commandHost.get(); }
    // The pane plug-ins' panes (ids from 2601), collected as the frame is
    // made; their commands dock them (CBrowserPlugInCommands).
    CPaneExtensions* GetPaneExtensions() const { return paneExtensions.get(); }
    // The commands of plug-ins, and those that start the family's other programs.
    CBrowserPlugInCommands* GetPlugInCommandTarget() const { return plugInCommandTarget.get(); }
    CBrowserSiblingPrograms* GetSiblingPrograms() const { return siblingPrograms.get(); }
    CBrowserPrintCommands* GetPrintCommands() const { return printCommands.get(); }
    const IPaneExtensionTable* GetPaneExtensionTable() const override;
    BOOL PreTranslateForPlugIns(MSG* msg) override;
    // The bars and panes placed again after a pane was docked.
    void RelayoutPanes() { LayoutChrome(); }
    // The main tool bar's buttons of the maker's plug-in commands whose
    // plug-in is not loaded go; the count removed.
    int RemoveMissingPlugInButtons();
    // The buttons of plug-in commands (by id range, or named by the table)
    // that no loaded plug-in offers with the same text go (a saved tool bar
    // that outlived its plug-in); the count removed.
    int RemoveStalePlugInButtons();
    CLumioToolBar* GetMainToolBar() const { return toolBar.get(); }

    // ---- the keyboard focus ----
    // Where the focus is: the pane or the list holding it.
    enum FocusArea : int
    {
        kNoFocusArea = -1,
        kFocusFolders = 0,
        kFocusCategories = 1,
        kFocusCalendar = 2,
        kFocusImageBasket = 3,
        kFocusBurnBasket = 4,
        kFocusList = 5,
        kFocusSearch = 6,
        kFocusProperties = 7,
        kFocusFavourites = 8,
        kFocusTaskPane = 9,
        kFocusPrivateFolders = 10,
    };
    // The area of the focused window (walking up its parents); in the task
    // pane, or nowhere of the browser's, the last one found.
    int GetCurrentFocusArea();
    BOOL IsListActive() override { return GetCurrentFocusArea() == kFocusList; }
    // The active list: the image basket while the focus is in its shown
    // pane, else the file list. Its selected entries (the basket's in its
    // order), and every entry it holds (the file list's: those shown).
    CDirRefTable ActiveListSelection();
    CDirRefTable ActiveListEntries();
    // The active list's focused entry.
    DirEntryRefCountPtr ActiveListFocus();
    bool IsImageBasketActive() { return ActiveImageBasket() != nullptr; }
    // The presenter of the last slide show started here (kept until the
    // next one or the frame's end).
    std::unique_ptr<CWnd>& SlideShowPresenter() { return slideShowPresenter; }
    // The area the next WM_SETFOCUS gives the focus back to: remembered as the
    // program loses the activation, the frame is disabled (a modal dialog)
    // or hidden (another mode's frame shows); -1 once given back. The list
    // at the start.
    int GetRestoreFocus() const { return restoreFocus; }
    // Tab and Shift+Tab (TAB 2235, SHIFT_TAB 2229): the focus to the next or
    // the previous shown window of the ring folders, categories, calendar,
    // favourites, private folders, the file list, image basket, burn basket,
    // the path bar, properties, search, task pane; from outside every one of
    // them to the file list; nowhere else shown: where it is.
    void CycleFocus(BOOL forward);
    // The ring's window holding the focus (walking up from the focused
    // window); in the task pane the one found last; null outside them all.
    HWND GetFocusedPaneWindow();
    // What the update handlers read: the summary of the pane the focus area
    // names (folders, categories, favourites and private folders unless
    // fileListOnly; the image and burn baskets always), or the file list's
    // where that pane keeps none.
    CSelectionProperties* GetSelectionProperties(BOOL fileListOnly) override;
    // A folder tree's Exclude from the Catalog (2546): the folder excluded
    // as the Catalog menu's command does, after its question; 1 when it was.
    int ExcludeFolder(DirEntryRefCountPtr folder, HWND parent, int a, int b, int c) override;
    static constexpr UINT kCycleFocusForward = 2235;
    static constexpr UINT kCycleFocusBackward = 2229;
    // Calendar's first showing: HKCU product key "CalendarDefaultSize".
    static constexpr WCHAR kCalendarSizedValue[] = u"CalendarDefaultSize";
    static constexpr int kCalendarListMargin = 50; // pixels left to the list below one item row

    // Opens the entries in the group's viewer: one picture with
    // "ViewerViewAll" on opens every picture of the list at it, a selection
    // exactly those, Shift a separate viewer; the browser hides once the
    // viewer shows them. When nothing opens it stays the shown frame.
    BOOL ViewEntries(const ViewEntriesRequest& request) override;
    using CBrowser::ViewEntries;
    // ---- the status bar ----
    // Rebuilds the panes for the entries the caller takes as current (the
    // selection, or none): the list's count and total size, the selection or
    // the focused entry's name, its size, and the background engine's panes.
    int UpdateStatusBar(const CDirRefTable& entries);
    // Totals the list's sizes on a worker; the result comes as
    // WM_LIST_SIZE_* with its request number, which this answers.
    DWORD UpdateTotalSize(CListSizeWorkers::Kind kind);
    CListSizeWorkers& GetSizeWorkers() { return sizeWorkers; }
    const std::u16string& GetListSizeText() const { return listSize; }
    void OnListChanged(BOOL listed) override;
    // The frame's folder layer (made with the first scan): the metadata
    // scan of each listing's files runs on its worker.
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return scans.get(); }
    // The status bar's text panes (id 2145 each), then the engine's.
    static constexpr UINT kStatusTextPaneId = 2145;
    static constexpr int kStatusTextPanes = 5;
    static constexpr int kStatusPadding = 10;
    // The engine's panes after the text panes: its import (image 1028,
    // while an import runs) and its tasks (image 1010, while any task
    // runs), each 16 pixels, empty while the engine is idle or absent.
    static constexpr int kImportStatusPane = kStatusTextPanes;
    static constexpr int kTasksStatusPane = kStatusTextPanes + 1;
    static constexpr UINT kTasksImage = 1010;
    static constexpr UINT kImportImage = 1028;

    // ---- the title and the keys ----
    // What the view filter shows (a single folder by its last name unless the
    // browser option "ShowFullPathInTitle" is on), " - " and text 1034.
    std::u16string BuildTitle() const;
    // The window text set from BuildTitle when it differs.
    void UpdateTitle() override;
    // A key of the browser's windows before it is dispatched: a label being
    // renamed in a tree pane or in the list keeps its keys; then, unless a
    // wizard or plug-in dialog runs (SetNoAccelerators), the shortcuts;
    // plain F10 is taken here, so that it never puts the menu bar in
    // keyboard mode (Shift+F10 and Ctrl+F10 pass).
    BOOL TranslateKeys(MSG* msg) override;
    // The focus is in a visible tree pane's label editor or the list's.
    BOOL LabelEditHasFocus() const;
    void SetNoAccelerators(BOOL on) { noAccelerators = on; }

    // The layout of the frame's first showing, kept once per language as the
    // default workspace (HKCU "...\Lumio\120\<language>\<text 2386>": the
    // tool bar's buttons, the shortcuts and the docking panes); the window
    // kit's base then is the working one (text 2387) again. FALSE when it
    // was kept already (or there is no workspace).
    BOOL SaveDefaultWorkspace();
    static constexpr UINT kTextDefaultWorkspace = 2386;
    // ---- workspaces (src/BrowserWorkspaces.cpp) ----
    // A workspace is the layout kept under the language's workspace key by
    // name: the main tool bar's buttons, the shortcuts and the docking panes.
    // Loading one that is not there leaves every bar as it is (FALSE). The
    // window kit's base is the automatic workspace's again after each.
    // SaveWorkspace tells the user with text 11144 when `tell`.
    BOOL LoadWorkspace(const std::u16string& name);
    BOOL SaveWorkspace(const std::u16string& name, BOOL tell);
    // VIEW_RESET (2107, and 21781): the default workspace again, the
    // calendar's first size forgotten, "LastWorkspaceName" the default's
    // name; nothing while feature 26 is off.
    void ResetWorkspace();
    // 21782: the predefined workspace (text 21778), made the first time from
    // the folders, the favourites behind them and the main tool bar.
    void LoadPredefinedWorkspace();
    // The workspace commands (2107, 21781, 21782, 34000-34999 the menu's
    // workspaces by registry index); FALSE for other ids.
    BOOL OnWorkspaceCommand(UINT id);
    static std::u16string GetWorkspaceLanguage();
    static constexpr UINT kResetCommand = 2107;
    static constexpr UINT kResetAgainCommand = 21781;
    static constexpr UINT kPredefinedWorkspaceCommand = 21782;
    // Save or Load a Workspace: the workspace chooser.
    static constexpr UINT kManageWorkspacesCommand = 21780;
    static constexpr UINT kTextPredefinedWorkspace = 21778;
    static constexpr UINT kTextWorkspaceSaved = 11144;
    // ---- full screen and the maximised list ----
    // VIEW_FULLSCREEN (F11) switches full screen: no caption or border, every
    // bar and pane hidden, the window over its whole monitor; ESCAPE leaves
    // it (enabled only then), with the bars, panes and place as they were.
    // VIEW_MAXIMIZEFILELIST (not in full screen) hides every pane and brings
    // back exactly those that showed; the tool bar keeps its state.
    static constexpr UINT kFullScreenCommand = 2075;
    static constexpr UINT kEscapeCommand = 2162;
    static constexpr UINT kMaximizeListCommand = 2181;
    BOOL IsFullScreen() const { return fullScreen; }
    BOOL IsListMaximized() const { return listMaximized; }
    // The layout commands' states, then the shell browser's.
    CCmdTarget* GetCommandStates() const override;
    // ---- closing (src/BrowserClosing.cpp) ----
    // The closing routine, run as a close that may go ahead begins: the
    // scans stop; the program's last frame (no other group's frame open)
    // offers to embed the catalog's information into the files while
    // "DontShowEmbedVorInfo" is 0 (EmbedCatalogInfo, quiet, every waiting
    // file); the private folder is closed and its pane hidden (no password
    // kept, no pane open at the next start); timer 9 and the folder watch
    // end; the layout is saved (not while minimised: it was saved as the
    // frame was minimised) and every option; the drives are no longer
    // watched. Returns 1.
    BOOL PrepareBrowserClose();
    // Embedding the catalog's information into the files
    // (src/BrowserCatalogEmbed.cpp, CatalogEmbedding.h): `entries` null
    // means every file waiting for it (the catalog's marked files, sorted
    // by their folder roots), else those of them that wait, when one does;
    // with nothing to embed text 21601 unless quiet. Then the question
    // (its three check boxes from and back into the browser options
    // "IncludeNetworkFiles", "WriteSidecarFiles", "DontShowEmbedVorInfo",
    // also after Cancel), the files written (network files only when
    // included; none left: text 21601) and the summary. TRUE when files
    // were written. SetCatalogEmbedder replaces the routine (null: this
    // one), for the closing's tests.
    using CatalogEmbedder = BOOL (*)(CBrowserFrame& frame, BOOL quiet, const CDirRefTable* entries);
    static void SetCatalogEmbedder(CatalogEmbedder embedder);
    BOOL EmbedCatalogInfo(BOOL quiet, const CDirRefTable* entries);
    // Catalog > Embed Catalog Information (21570): refused beside another
    // window; the tray icon hidden, the scans stopped, the watch off;
    // every waiting file (EmbedCatalogInfo); once written, with the XMP
    // companions shown ("ShowXmpFiles"), every folder shown checked for new
    // files; the watch renewed, the tray icon back, the shown entries read
    // again when scans were stopped and no check did it. Catalog > Embed
    // into the Selected Files (21813): the same for the chosen files of the
    // focused list (the image basket's when it shows and has some, else
    // the file list's), enabled while some are chosen and not all excluded.
    static constexpr UINT kEmbedAllCommand = 21570;
    static constexpr UINT kEmbedChosenCommand = 21813;
    void OnEmbedCatalogInfo(BOOL chosen);
    BOOL CanEmbedChosen();
    // No frame of another group is open (this group's go with this frame).
    BOOL IsLastFrameOfProgram() const;
    // The frame is minimised (its layout was saved as it was).
    BOOL IsMinimized() const { return IsIconic(hwnd); }

    // The viewer handed back: the browser shows where the viewer was.
    void ActivateFromViewer(BOOL rescan) override;
    // Another frame of the group took over.
    void HideForModeSwitch();

    // The commands that rewrite the selected files (BrowserFileCommands.h).
    CCmdTarget* GetFrameCommands() override;
    CBrowserFileCommands* GetFileCommands() const { return fileCommands.get(); }
    // The menus filled, trimmed or decorated as they open (BrowserPopupMenus.h):
    // every popup the frame owns passes through it before its update handlers.
    CBrowserPopupMenus* GetPopupMenus();
    // The file list's column titles in column order (the Arrange By menu).
    std::vector<std::u16string> ColumnTitles();
    // The picked sort field's title (Arrange By's Other Field), empty
    // when none was picked.
    std::u16string UserSortFieldTitle();
    // HKCU "...\Lumio\120\<language>": its sub-keys are the language's workspaces.
    static std::u16string GetWorkspaceKey();
    // The commands that open the selection (BrowserOpenCommands.h).
    CBrowserOpenCommands* GetOpenCommands() const { return openCommands.get(); }
    CBrowserCalendarAudioCommands* GetCalendarAudioCommands() const { return calendarAudioCommands.get(); }
    // The Edit menu's commands by the focused pane (BrowserEditCommands.h).
    CBrowserEditCommands* GetEditCommands() const { return editCommands.get(); }
    // The Catalog menu's tag and cataloguing commands (BrowserCatalogMenu.h).
    CBrowserCatalogMenu* GetCatalogMenu() const { return catalogMenu.get(); }
    // The external editors, loaded from the user's registry as the frame is made.
    CPhotoEditorList* GetEditors() override { return editors.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CreateDockingPanes() override;
    // The main tool bar from resource 10453 with its customise button; the
    // commands the frame does not offer (private folders not allowed, panes
    // of features off, plug-ins not loaded) leave it; then the user's saved
    // buttons (not in the online frame's view), less those of plug-ins gone.
    BOOL CreateToolBars(LPCWSTR section) override;
    // The calendar's first showing leaves the list one item row and 50
    // pixels (at most half the list); later showings keep the user's size.
    void OnTogglePane(CBCGPDockingControlBar* pane, UINT id) override;
    void OnDockingLayoutLoaded(BOOL loaded) override;

    void ShowFolderInStatusBar() override;
    // The end of the creation: the first run's work (browserstartup) and
    // whether the automatic update check runs (never on the first run, nor
    // with "DisableSoftwareUpdates", nor in the online frame's view).
    BOOL RunStartupWork() override;
    // The backup reminder of a later run (display option
    // "ShowBackupReminder"): when a backup is due the user is asked, and the
    // catalog backed up when the answer is to do it now. FALSE when that
    // backup was refused beside other windows (the start-up work ends).
    BOOL RemindOfBackup();

private:
    // The image basket when it is the active list (its pane shown, the
    // focus in it); else null.
    CImageBasketBar* ActiveImageBasket();
    // Back in charge after an open that showed nothing.
    void StayActive();
    // WM_SETFOCUS: the remembered area's pane takes the focus (the task pane
    // when the pointer is over it), else the list.
    void RestoreFocus();
    // The area is remembered unless one is already.
    void RememberFocus();
    // The main tool bar's buttons drop what the frame does not offer, and
    // the separators left at an end or doubled.
    void PruneToolBar();
    // The buttons enabled and checked as the commands' states say.
    void UpdateToolBarStates();
    // The customisation begins (the menu-and-mode bar hides, the list's
    // windows but its tool bars are disabled) or ends (all back).
    void OnCustomization(BOOL begins);
    // A worker's total: taken when it answers the latest request of its kind.
    void OnListSize(CListSizeWorkers::Kind kind, WCHAR* text, DWORD request);
    CDirRefTable SelectedEntries();

    // Panes 5 and 6 as the background engine works.
    void ShowEngineState(CLumioStatusBar& bar);
    HBITMAP engineImages[2] = {nullptr, nullptr}; // tasks, import; loaded once
    CListSizeWorkers sizeWorkers;
    std::u16string listSize, basketSize, burnSize;

    std::vector<std::unique_ptr<CLumioDockingControlBar>> panes; // the table's order
    std::unique_ptr<CBrowserFileCommands> fileCommands;
    std::unique_ptr<CBrowserPopupMenus> popupMenus;
    std::unique_ptr<CPhotoEditorList> editors;
    std::unique_ptr<CBrowserEditCommands> editCommands; // then fileCommands
    std::unique_ptr<CBrowserOpenCommands> openCommands; // then editCommands
    std::unique_ptr<CBrowserCatalogMenu> catalogMenu;   // then openCommands
    std::unique_ptr<CBrowserViewCommands> viewCommands; // then catalogMenu
    std::unique_ptr<CBrowserCalendarAudioCommands> calendarAudioCommands; // then viewCommands
    std::unique_ptr<CSelectiveBrowsingCommands> selectiveCommands; // then calendarAudioCommands
    std::unique_ptr<CBrowserOrganiseCommands> organiseCommands; // then selectiveCommands
    std::unique_ptr<CImageBasketCommands> basketCommands; // then organiseCommands
    std::unique_ptr<CCmdExtInfoTable> commandHost;         // the command plug-ins' commands
    std::unique_ptr<CPaneExtensions> paneExtensions;       // the pane plug-ins' panes
    std::unique_ptr<CBrowserSyncCommands> syncCommands;   // then basketCommands
    std::unique_ptr<CBrowserPrintCommands> printCommands; // then syncCommands
    std::unique_ptr<CBrowserHelpCommands> helpCommands;   // then printCommands
    std::unique_ptr<CBrowserSiblingPrograms> siblingPrograms; // then helpCommands
    std::unique_ptr<CBrowserPlugInCommands> plugInCommandTarget; // then siblingPrograms
    std::unique_ptr<CBrowserAcquireCommands> acquireCommands; // after importCommands, before plugInCommandTarget
    std::unique_ptr<CBrowserImportCommands> importCommands; // after burnCommands, then acquireCommands
    std::unique_ptr<CBrowserBurnCommands> burnCommands;     // first, then importCommands
    std::unique_ptr<CWnd> slideShowPresenter;
    friend class CBrowserCatalogMenu; // the long catalog commands' steps
    int active = 0;
    int taskContextTicks = 0;
    void PositionBusyAnimation();
    std::unique_ptr<CAnimateControl> busy;
    std::u16string cutClipboardText;
    std::unique_ptr<win32::MountWatch> drives;
    void WatchDrives();
    void TellProgramOfDriveChange(WPARAM event, const std::u16string& root);
    void RefreshFolderTreeDrives();
    void ShowViewFilterEmptyText();
    // The folder layer's messages and the catalog's entry broadcasts (their
    // heap records freed here); false for any other message.
    bool OnFolderLayerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Those still queued as the window goes: their records freed.
    void DropQueuedReports();
    CDirRefTable selectAfterListing;
    DirEntryRefCountPtr focusAfterListing;
    BOOL selectPending = FALSE;
    BOOL refreshPending = FALSE;
    // Timer 6: the cut ends when the clipboard's text is no longer the cut's.
    void OnCutWatchTimer();
    BOOL scanInterrupted = FALSE;
    // After the view listed its folder: the folder layer's scan pass reads
    // its files' embedded and sidecar metadata on its worker (while
    // "ImportExifMetadata" is on; no thumbnails; of the catalog only a
    // file's rating is written, CAsset::TakeFileRating); a file done
    // (0x8003) whose rating the reading changed is shown again (its mark).
    // Nothing without a catalog.
    void StartCatalogScan();
    struct CatalogScanned
    {
        DirEntryRefCountPtr entry;
        int rating = 0; // as the list read it before the scan
    };
    std::unique_ptr<CBrowseAndScanManager> scans;
    std::unordered_map<LONG, CatalogScanned> catalogScanned; // the scan's files by id
    // The layout commands (src/BrowserLayoutCommands.cpp).
    class LayoutCommands;
    BOOL OnLayoutCommand(UINT id);
    void SetFullScreen(BOOL on);
    void SetListMaximized(BOOL on);
    // The window kit's base at the workspace of that name (120\<language>\<name>).
    void PointWorkspaceAt(const std::u16string& name);
    mutable std::unique_ptr<CCmdTarget> layoutCommands;
    BOOL fullScreen = FALSE, wasZoomed = FALSE, listMaximized = FALSE;
    RECT rectBeforeFullScreen{};
    bool barsShownBeforeFullScreen[3] = {}; // menu-and-mode bar, tool bar, status bar
    bool toolBarWasVisible = false;
    std::vector<std::pair<UINT, bool>> paneWasVisible; // pane id, shown
    std::vector<UINT> frontTabs; // the panes in front of their tabbed bars then
    BOOL noAccelerators = FALSE;
    const IPlugInCommandTable* plugInCommands = nullptr;
    BOOL menuBarWasVisible = FALSE;
    std::vector<HWND> disabledForCustomization;
    // The ring of CycleFocus, in its order (null where a window is missing).
    std::vector<HWND> FocusRing() const;
    HWND lastFocusedPane = nullptr;
    int restoreFocus = kFocusList;
    int focusArea = kFocusList;
};

void InstallBrowserFrame();
