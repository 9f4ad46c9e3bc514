/*
 * Builds and drives the browser's main window: its command objects, docking panes, tool bar,
 * status bar, title, keyboard focus and the hand-over to and from the viewer. The constructor
 * links the command objects into one chain; PaneTable then decides which panes CreateDockingBars
 * makes and where DockDefaultBars puts them. At run time WindowProc is the hub, passing commands
 * to panes, worker results to the status bar and activation changes to the focus code. The panes
 * vector owns the bars, other code finds them through GetPane, and WM_DESTROY takes everything
 * apart in a fixed order.
 */
#include "Products/Lumio/browser/BrowserFileCommands.h"
#include "Products/Lumio/browser/BrowserPopupMenus.h"
#include "Products/Lumio/browser/BrowserOpenCommands.h"
#include "Products/Lumio/browser/BrowserViewCommands.h"
#include "Products/Lumio/browser/ImageBasket.h"
#include "Products/Lumio/browser/BrowserCalendarAudioCommands.h"
#include "Products/Lumio/browser/SelectiveBrowsingCommands.h"
#include "Products/Lumio/browser/BrowserOrganiseCommands.h"
#include "Products/Lumio/browser/BurnBasketCommands.h"
#include "Products/Lumio/browser/BrowserEditCommands.h"
#include "Products/Lumio/browser/BrowserCatalogMenu.h"
#include "Products/Lumio/browser/BrowserPlugInCommands.h"
#include "Products/Lumio/browser/BrowserHelpCommands.h"
#include "Products/Lumio/browser/BrowserPrintCommands.h"
#include "Products/Lumio/browser/BrowserSiblingPrograms.h"
#include "Products/Lumio/browser/BrowserSyncCommands.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/PaneExtensions.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Platform/windows/Dialog.h"
#include "Products/Lumio/browser/BrowserStartup.h"

#include "Common/ui/AnimateControl.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/ViewOrderCommands.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/WindowPlacementState.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Common/items/DirEntry.h"
#include "Common/items/VirtualFolder.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/PopupMenu.h"
#include "Platform/dock/TabbedControlBar.h"
#include "Platform/dock/ToolbarCustomize.h"
#include "Platform/dock/Workspace.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/FrameRegistry.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/CatalogMaintenance.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Common/items/DataManager.h"
#include "Products/Lumio/browser/BrowserAcquireCommands.h"
#include "Products/Lumio/browser/BrowserImportCommands.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/TreeView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
using Edge = CBCGPDockingControlBar::DockEdge;

// Read from the product's key under HKEY_LOCAL_MACHINE. It counts only as a REG_DWORD other than
// zero; a missing value or another type leaves the private folders off.
constexpr WCHAR kAllowPrivateFolders[] = u"AllowPrivateFolders";
// The tool bar's back and forward commands, which the keyboard's and the
// mouse's browser keys run.
constexpr UINT kBackCommand = 2222;
constexpr UINT kForwardCommand = 2223;

std::u16string Num(long long value) { return win32::Utf8ToUtf16(std::to_string(value)); }

// The right-hand panes hold the search pane's 150-unit templates: their width
// is the one that holds them at the design's dialog font (6 pixels per 4
// units at 96 DPI); where the font here measures wider, they grow with it, so
// its dialogs are not cut. The other panes keep their widths.
constexpr int kDesignTemplateBaseX = 6;

// Widens an already DPI-scaled width when the dialog font here is broader than the design's. With
// a dialog DPI of 96 the design base is 6; a measured base of 7 turns a scaled width of 226 into
// 226 * 7 / 6, rounded to 264. A measured base of 6 or less leaves the scaled width as it is, so a
// pane never gets narrower here.
int TemplateWidth(int designWidth)
{
    const int scaled = CDpiHelper::ScaleX(designWidth);
    const int designBase = MulDiv(kDesignTemplateBaseX, static_cast<int>(win::GetDialogDpi()), 96);
    const LONG base = win::GetTemplateBaseUnits().cx;
    return designBase > 0 && base > designBase ? MulDiv(scaled, base, designBase) : scaled;
}

// Turns a table row into the pixels a pane is created with. A left pane of 226 by 600 is scaled
// both ways, the same pane on the right also goes through TemplateWidth, and the baskets' 120 by
// 140 or 300 keep their width of 120 and scale only the height. Rows marked kScaleNone pass
// through unchanged.
SIZE InitialSize(const CBrowserFrame::PaneSpec& spec)
{
    switch (spec.scale)
    {
    case CBrowserFrame::kScaleBoth:
        return SIZE{spec.side == Edge::kEdgeRight ? TemplateWidth(spec.size.cx) : CDpiHelper::ScaleX(spec.size.cx),
                    CDpiHelper::ScaleY(spec.size.cy)};
    case CBrowserFrame::kScaleHeight: return SIZE{spec.size.cx, CDpiHelper::ScaleY(spec.size.cy)};
    case CBrowserFrame::kScaleNone: break;
    }
    return spec.size;
}
} // namespace

// One row per pane: its id, the string id of its title, the feature it depends on, the side it
// docks to, its unscaled size and how that size scales. The pane id is also the command that
// toggles it, which is why PruneToolBar can drop a button by the same number. A new pane needs a
// row here, or PaneOffered answers FALSE for it.
const std::vector<CBrowserFrame::PaneSpec>& CBrowserFrame::PaneTable()
{
    // The order the frame makes them in.
    static const std::vector<PaneSpec> table = {
        {kFavourites, 1550, kAlways, Edge::kEdgeLeft, {226, 600}, kScaleBoth},
        {kPrivateFolders, 1584, kPrivateFoldersFeature, Edge::kEdgeLeft, {226, 600}, kScaleBoth},
        {kFolders, 984, kAlways, Edge::kEdgeLeft, {226, 600}, kScaleBoth},
        {kCategories, 985, kAlways, Edge::kEdgeRight, {226, 600}, kScaleBoth},
        {kCalendar, 986, kCalendarFeature, Edge::kEdgeTop, {226, 600}, kScaleBoth},
        {kSearch, 983, kAlways, Edge::kEdgeRight, {226, 600}, kScaleBoth},
        {kProperties, 988, kAlways, Edge::kEdgeRight, {200, 100}, kScaleNone},
        {kPreview, 987, kPreviewFeature, Edge::kEdgeLeft, {226, 200}, kScaleBoth},
        {kImageBasket, 1011, kImageBasketFeature, Edge::kEdgeBottom, {120, 140}, kScaleHeight},
        {kBurnBasket, 3977, kBurnBasketFeature, Edge::kEdgeBottom, {120, 300}, kScaleHeight},
        {kTaskPane, 88, kTaskPaneFeature, Edge::kEdgeRight, {200, 100}, kScaleNone},
    };
    return table;
}

// Both conditions must hold: the machine-wide registry value is switched on, and an archive
// plug-in for zip is found. The plug-in is looked up last, so with the value off the plug-in
// manager is not asked at all.
BOOL CBrowserFrame::ComputePrivateFoldersAllowed()
{
    DWORD allow = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD type = 0, size = sizeof allow;
        // A value that cannot be read, does not fit four bytes or is not a REG_DWORD is turned
        // back into 0, so a half-read or wrongly typed value cannot switch the feature on.
        if (RegQueryValueExW(key, kAllowPrivateFolders, nullptr, &type, reinterpret_cast<BYTE*>(&allow), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            allow = 0;
        RegCloseKey(key);
    }
    if (!allow)
        return FALSE;
    int format = -1;
    return GetPlugInManager().FindArchivePlugIn(u"zip", &format) != nullptr;
}

// The answer is worked out on the first call and kept for the life of the process, so panes, tool
// bar buttons and commands agree with each other throughout. A registry change has no effect until
// the next start, and the first call must not come before the plug-ins have been scanned.
BOOL CBrowserFrame::PrivateFoldersAllowed()
{
    static const BOOL allowed = ComputePrivateFoldersAllowed();
    return allowed;
}

// Tells whether this program offers a pane at all, as opposed to whether it is shown now. The
// row's feature must be available unless it is kAlways, and the private folders must also be
// allowed. An id without a row is not offered.
BOOL CBrowserFrame::PaneOffered(UINT id)
{
    for (const PaneSpec& spec : PaneTable())
        if (spec.id == id)
        {
            if (spec.feature != kAlways && !IsFeatureAvailable(spec.feature))
                return FALSE;
            return id != kPrivateFolders || PrivateFoldersAllowed();
        }
    return FALSE;
}

// Makes the command objects from the tail of the chain to its head: each later one receives a
// plain pointer to the one before as its next, so the file commands come first and the burn
// commands last. Reordering these statements would hand a null pointer to whichever object is
// built too early. To insert a command object, point its next at the existing one and make the
// following object point at the new one.
CBrowserFrame::CBrowserFrame(COptions* options)
    : CBrowser(options), fileCommands(std::make_unique<CBrowserFileCommands>(*this)),
      editors(std::make_unique<CPhotoEditorList>())
{
    // The editors are loaded before the open commands receive the raw pointer to the list, so that
    // object starts with a filled list.
    editors->Load(kPhotoEditorsKey);
    editCommands = std::make_unique<CBrowserEditCommands>(
        BrowserEditCommandsOptions{.frame = this, .next = fileCommands.get()});
    openCommands = std::make_unique<CBrowserOpenCommands>(
        BrowserOpenCommandsOptions{.browser = this, .next = editCommands.get(), .editors = editors.get()});
    catalogMenu = std::make_unique<CBrowserCatalogMenu>(
        BrowserCatalogMenuOptions{.frame = this, .next = openCommands.get()});
    viewCommands = std::make_unique<CBrowserViewCommands>(
        BrowserViewCommandsOptions{.frame = this, .next = catalogMenu.get()});
    calendarAudioCommands = std::make_unique<CBrowserCalendarAudioCommands>(
        BrowserCalendarAudioCommandsOptions{.frame = this, .next = viewCommands.get()});
    selectiveCommands = std::make_unique<CSelectiveBrowsingCommands>(
        SelectiveBrowsingCommandsOptions{.frame = this, .next = calendarAudioCommands.get()});
    organiseCommands = std::make_unique<CBrowserOrganiseCommands>(
        BrowserOrganiseCommandsOptions{.frame = this, .next = selectiveCommands.get()});
    basketCommands = std::make_unique<CImageBasketCommands>(*this, organiseCommands.get());
    // The plug-ins were scanned before the first frame was made.
    commandHost = std::make_unique<CCmdExtInfoTable>();
    // The command table is built before the print and plug-in commands are given it further down,
    // and before any tool bar asks it which plug-ins are loaded.
    commandHost->Build();
    commandHost->SetMenuPositions(kPlugInMenuPositions[0], kPlugInMenuPositions[1], kPlugInMenuPositions[2]);
    // A second, unowned pointer to the table that commandHost owns. The tool bar code uses this
    // one and checks it for null.
    plugInCommands = commandHost.get();
    // Must exist before plugInCommandTarget is made, which takes a raw pointer to it.
    paneExtensions = std::make_unique<CPaneExtensions>();
    paneExtensions->Init(this);
    syncCommands = std::make_unique<CBrowserSyncCommands>(
        BrowserSyncCommandsOptions{.frame = this, .next = basketCommands.get()});
    printCommands = std::make_unique<CBrowserPrintCommands>(
        BrowserPrintCommandsOptions{.frame = this, .commands = commandHost.get(), .next = syncCommands.get()});
    helpCommands = std::make_unique<CBrowserHelpCommands>(
        BrowserHelpCommandsOptions{.frame = this, .next = printCommands.get()});
    siblingPrograms = std::make_unique<CBrowserSiblingPrograms>(
        BrowserSiblingProgramsOptions{.frame = this, .next = helpCommands.get()});
    plugInCommandTarget = std::make_unique<CBrowserPlugInCommands>(BrowserPlugInCommandsOptions{
        .frame = this, .commands = commandHost.get(), .panes = paneExtensions.get(), .next = siblingPrograms.get()});
    acquireCommands = std::make_unique<CBrowserAcquireCommands>(
        BrowserAcquireCommandsOptions{.frame = this, .next = plugInCommandTarget.get()});
    importCommands = std::make_unique<CBrowserImportCommands>(
        BrowserImportCommandsOptions{.frame = this, .next = acquireCommands.get()});
    burnCommands = std::make_unique<CBrowserBurnCommands>(
        BrowserBurnCommandsOptions{.frame = this, .next = importCommands.get()});
}

const IPaneExtensionTable* CBrowserFrame::GetPaneExtensionTable() const { return paneExtensions.get(); }

// Lets the panes' plug-ins look at a message before it is translated. Without the extension table
// the answer is FALSE and the message goes on its usual way.
BOOL CBrowserFrame::PreTranslateForPlugIns(MSG* msg)
{
    return paneExtensions && paneExtensions->PreTranslateMessage(msg) ? TRUE : FALSE;
}

// The burn commands are the head of the chain built in the constructor, so handing out this one
// object gives access to the rest through their next pointers.
CCmdTarget* CBrowserFrame::GetFrameCommands() { return burnCommands.get(); }

// The two status bar bitmaps are loaded on demand by ShowEngineState and belong to the frame. A
// slot whose image was never needed is still null and is skipped.
CBrowserFrame::~CBrowserFrame()
{
    for (HBITMAP image : engineImages)
        if (image)
            DeleteObject(image);
}

// Finds a pane by the control id of its live window. It returns nullptr for a pane that is not
// offered, failed to be created or has lost its window, and for every pane once WM_DESTROY has
// cleared the vector, so callers must test the result. The pointer is borrowed; the panes vector
// keeps ownership.
CLumioDockingControlBar* CBrowserFrame::GetPane(UINT id) const
{
    for (const auto& pane : panes)
        if (pane && pane->GetSafeHwnd() && static_cast<UINT>(::GetDlgCtrlID(pane->GetSafeHwnd())) == id)
            return pane.get();
    return nullptr;
}

// Prefers the tree of the category pane, because its categories are the ones the assign commands
// act on. If the pane is absent, is a plain bar or has no tree yet, the base class answers
// instead.
ICategoryAssignMenu* CBrowserFrame::GetCategoryAssignTree() const
{
    if (auto* categories = dynamic_cast<CCategoryTreeBar*>(GetPane(kCategories)); categories && categories->GetTree())
        return categories->GetTree();
    return CBrowser::GetCategoryAssignTree();
}

// Reports the task pane as hidden whatever its real state, and the private folders likewise while
// they are not allowed. For the other panes a missing one counts as hidden.
BOOL CBrowserFrame::IsPaneVisible(UINT toggleId) const
{
    if (toggleId == kTaskPane || (toggleId == kPrivateFolders && !PrivateFoldersAllowed()))
        return FALSE;
    const CLumioDockingControlBar* pane = GetPane(toggleId);
    return pane && pane->IsVisible();
}

// Makes each offered pane in table order, with a pane-specific maker where one is registered and a
// plain docking bar otherwise. One failure does not stop the rest: the failed bar is freed, the
// result becomes FALSE and the loop goes on, so later code must cope with a gap in the panes.
BOOL CBrowserFrame::CreateDockingBars()
{
    CWnd* frame = CWnd::FromHandle(hwnd);
    BOOL all = TRUE;
    for (const PaneSpec& spec : PaneTable())
    {
        if (!PaneOffered(spec.id))
            continue;
        BrowserPaneMaker maker = GetBrowserPaneMaker(spec.id);
        std::unique_ptr<CLumioDockingControlBar> pane = maker ? maker(*this, spec.id) : nullptr;
        if (!pane)
            pane = std::make_unique<CLumioDockingControlBar>();
        const SIZE size = InitialSize(spec);
        const CString title = LoadAppString(spec.title);
        if (!pane->Create(title.GetString(), frame, RECT{0, 0, size.cx, size.cy}, spec.id, WS_CHILD | WS_CLIPCHILDREN))
        {
            all = FALSE;
            continue;
        }
        // The dock manager is given a raw pointer. Moving the unique_ptr into the vector
        // afterwards does not move the bar itself, so that pointer stays good until WM_DESTROY
        // removes the bar from the manager and clears the vector.
        GetDockManager()->AddControlBar(pane.get());
        panes.push_back(std::move(pane));
    }
    return all;
}

// Puts the created panes in their starting places and leaves them hidden. The order matters: a
// pane must be docked before another is tabbed to it or set beside it, so folders and categories
// come ahead of the panes that share their places. Panes that do not exist are skipped.
BOOL CBrowserFrame::DockDefaultBars()
{
    // The burn basket lies along the top or the bottom only.
    if (CLumioDockingControlBar* burn = GetPane(kBurnBasket))
        burn->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    // Docks a pane to the side its table row names and does nothing if the pane was not created.
    const auto dock = [this](UINT id) {
        CLumioDockingControlBar* pane = GetPane(id);
        if (!pane)
            return;
        for (const PaneSpec& spec : PaneTable())
            if (spec.id == id)
                pane->DockControlBar(spec.side);
    };
    // Both panes must exist; otherwise the call does nothing and the first pane stays where it
    // was.
    const auto tabBeside = [this](UINT id, UINT target) {
        CLumioDockingControlBar* pane = GetPane(id);
        CLumioDockingControlBar* beside = GetPane(target);
        if (pane && beside)
            pane->AttachToTabWnd(beside);
    };
    dock(kBurnBasket);
    dock(kFolders);
    dock(kCategories);
    // The preview goes under the folder pane. Without a folder pane it is not docked here at all.
    if (CLumioDockingControlBar* preview = GetPane(kPreview); preview && GetPane(kFolders))
        preview->DockNextTo(GetPane(kFolders), Edge::kEdgeBottom);
    tabBeside(kTaskPane, kCategories);
    tabBeside(kProperties, kCategories);
    // Docking the search pane to its own side first gives it a place even when there is no
    // category pane; with one, the next line moves it into the categories' tab group.
    dock(kSearch);
    tabBeside(kSearch, kCategories);
    dock(kCalendar);
    tabBeside(kFavourites, kFolders);
    tabBeside(kPrivateFolders, kFolders);
    dock(kImageBasket);
    // All hidden; the saved layout or ShowDefaultBars decides what shows.
    for (const auto& pane : panes)
        pane->ShowControlBar(FALSE, /*delay=*/TRUE, /*activate=*/FALSE);
    // The task pane shares a tab group with categories, properties and search. Making it the
    // active tab here decides which of them is in front when the group appears, unless a later
    // step activates another.
    if (CLumioDockingControlBar* tasks = GetPane(kTaskPane))
        if (CBCGPTabWnd* tabs = tasks->GetParentTabWnd())
            tabs->SetActiveTab(tabs->GetTabByWnd(tasks->GetSafeHwnd()));
    return TRUE;
}

// The layout used when no saved one could be loaded: folders, preview, categories and favourites,
// plus the tool bar. Each ShowControlBar call delays its layout work, so the LayoutChrome at the
// end is what puts the whole arrangement on the screen.
void CBrowserFrame::ShowDefaultBars()
{
    for (const UINT id : {kFolders, kPreview, kCategories, kFavourites})
        if (CLumioDockingControlBar* pane = GetPane(id))
            // Favourites share the folders' place and stay behind them.
            pane->ShowControlBar(TRUE, /*delay=*/TRUE, /*activate=*/id != kFavourites);
    if (HWND tools = GetToolBar())
        ShowWindow(tools, SW_SHOW);
    LayoutChrome();
}

// Sets up the panes, the status bar with its busy indicator and the link to the background engine.
// Bars are created before they are docked, and the status bar gets its panes before the busy
// indicator is placed over it, since that placement reads the bar's last pane.
void CBrowserFrame::CreateDockingPanes()
{
    CreateDockingBars();
    DockDefaultBars();
    active = 1;
    // The status bar's text panes, then the engine's import and task panes
    // (16 pixels each), and the rest.
    if (CLumioStatusBar* bar = GetLumioStatusBar())
    {
        // The text panes share one id and come first, followed by the import pane, the tasks pane
        // and a last filler pane with id 0. Code elsewhere addresses panes by index, so
        // kImportStatusPane and kTasksStatusPane must match the positions produced here.
        std::vector<UINT> ids(kStatusTextPanes, kStatusTextPaneId);
        ids.insert(ids.end(), {CLumioStatusBar::kImportPane, CLumioStatusBar::kTasksPane, 0});
        bar->SetIndicators(ids.data(), int(ids.size()));
        for (const int pane : {kImportStatusPane, kTasksStatusPane})
        {
            bar->SetPaneWidth(pane, CBCGPStatusBar::kImageSize);
            bar->SetPaneStyle(pane, SBPS_NOBORDERS);
        }
        // The filler pane is the last index. It stretches over the space the others leave, and
        // PositionBusyAnimation checks for that style.
        bar->SetPaneStyle(int(ids.size()) - 1, SBPS_STRETCH | SBPS_NOBORDERS);
        // The busy indicator, hidden until a scan reports.
        CAnimateControl::Options options;
        // The callback holds the frame's this pointer. That works because the indicator is a
        // member of the frame, so the callback must not be handed to anything that outlives it.
        options.stopScans = [this] { StopScans(); };
        busy = std::make_unique<CAnimateControl>(options);
        // If the control cannot be created the pointer is cleared, and the code that starts, stops
        // or moves the indicator tests for that. The browser then runs without it.
        if (!busy->Create(bar))
            busy.reset();
        PositionBusyAnimation();
    }
    // The engine tells the browser each change of a task's state (0x8190).
    if (CLumioApp* app = GetLumioApp())
        if (CBackgroundEngine* engine = app->GetBackgroundEngine())
            engine->AddListener(hwnd);
}

// Lays the indicator over the right end of the status bar, centred in height. With a bar 1000
// pixels wide and a preferred width of 150, width becomes 160: the control starts at 840, is 150
// wide and ends at 990, which leaves the 10 pixels free. It is called again after each size
// change, as the position depends on the bar's width.
void CBrowserFrame::PositionBusyAnimation()
{
    CLumioStatusBar* bar = GetLumioStatusBar();
    if (!busy || !busy->GetSafeHwnd() || !bar || !bar->GetSafeHwnd())
        return;
    // As wide as the last pane, at least its own width, over the bar's right
    // end, 10 pixels left free at the end (the size grip's).
    constexpr int kHeight = CAnimateControl::kIconSize, kMargin = 10;
    RECT client{}, last{};
    ::GetClientRect(bar->GetSafeHwnd(), &client);
    int width = busy->GetPreferredWidth() + kMargin;
    // The last pane serves as a measure only if it does not stretch. A stretching pane takes up
    // whatever space is left, and the indicator would cover all of it.
    if (const CBCGStatusBarPaneInfo* pane = bar->GetCount() > 0 ? bar->GetPane(bar->GetCount() - 1) : nullptr;
        pane && !(pane->nStyle & SBPS_STRETCH))
    {
        bar->GetItemRect(bar->GetCount() - 1, &last);
        width = std::max(width, int(last.right - last.left));
    }
    ::SetWindowPos(busy->GetSafeHwnd(), nullptr, int(client.right) - width, (int(client.bottom) - kHeight) / 2,
                   width - kMargin, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Looks for a living window in any other group of the registry. The frame's own group is passed
// over because its viewer is told to close along with the browser in WM_DESTROY. Without an app
// object the answer is TRUE.
BOOL CBrowserFrame::IsLastFrameOfProgram() const
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return TRUE;
    const CFrameRegistry& frames = app->GetFrameRegistry();
    for (int i = 0; i < frames.GetGroupCount(); ++i)
    {
        const CBrowserViewerTreo* group = frames.GetGroup(i);
        if (group->browser == this || group->onlineView == this)
            continue;
        for (const CLumioFrame* frame : {static_cast<const CLumioFrame*>(group->browser),
                                         static_cast<const CLumioFrame*>(group->viewer),
                                         static_cast<const CLumioFrame*>(group->onlineFrame)})
            if (frame && IsWindow(frame->GetSafeHwnd()))
                return FALSE;
    }
    return TRUE;
}

// Called by the busy indicator's stop callback. The interrupted flag is set before the scans are
// cancelled, so it is already visible to anything that runs as a result of the cancelling.
void CBrowserFrame::StopScans()
{
    scanInterrupted = TRUE;
    if (CBrowseAndScanManager* scans = GetBrowseAndScanManager())
        scans->CancelAll();
    if (busy)
        busy->Stop();
    Note(u"browser scans stopped");
}

// The base class decides whether browsing can be interrupted. If it declines, neither the pending
// refresh nor the indicator is touched; if it agrees, the refresh is marked as still to do,
// because the listing was cut short.
BOOL CBrowserFrame::InterruptBrowsing()
{
    if (!CBrowser::InterruptBrowsing())
        return FALSE;
    refreshPending = TRUE;
    if (busy)
        busy->Stop();
    return TRUE;
}

// Builds the main tool bar in a local object and moves it into the member only after it has
// loaded, so a failure returns FALSE and leaves toolBar as it was. The command table is set before
// the buttons are loaded.
BOOL CBrowserFrame::CreateToolBars(LPCWSTR section)
{
    auto bar = std::make_unique<CLumioToolBar>();
    if (!bar->Create(CWnd::FromHandle(hwnd), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY,
                     kMainToolBarId))
        return FALSE;
    bar->SetCommandTable(plugInCommands);
    if (!bar->LoadToolBar(kMainToolBar))
        return FALSE;
    // A text button: the images have none for it.
    CBCGPToolbarButton customize(kCustomizeCommand, -1, LoadAppString(kTextCustomize).GetString());
    customize.m_bText = TRUE;
    bar->InsertButton(customize);
    toolBar = std::move(bar);
    // Pruned before the default buttons are recorded, so that resetting the tool bar cannot bring
    // back commands this installation does not offer.
    PruneToolBar();
    toolBar->SetDefaultButtons();
    toolBar->RestoreOriginalState();
    toolBar->SetListed(1);
    // The user's own buttons, as the last browser left them.
    if (!IsOnlineView() && section && *section && toolBar->LoadState(section))
    {
        // A saved state can bring back buttons for panes or plug-ins that are no longer there, so
        // both clean-ups run again after the load. The stale ones go first, since removing them
        // can leave separators side by side for PruneToolBar to tidy.
        RemoveStalePlugInButtons();
        PruneToolBar();
    }
    SetWindowTextW(toolBar->m_hWnd, LoadAppString(kTextMainToolBar).GetString());
    return TRUE;
}

// Removes the buttons of commands that are not offered here: private folders that are not allowed,
// panes that are not offered and built-in plug-ins that are not loaded. The separators are tidied
// last, because the removals before it are what leave them stranded.
void CBrowserFrame::PruneToolBar()
{
    CLumioToolBar* bar = toolBar.get();
    if (!bar)
        return;
    // Searches again after each removal, since a customised bar can hold the same command more
    // than once and each removal shifts the indexes.
    const auto drop = [bar](UINT command) {
        for (int index = bar->CommandToIndex(command); index >= 0; index = bar->CommandToIndex(command))
            bar->RemoveButton(index);
    };
    if (!PrivateFoldersAllowed())
        for (const UINT command : kPrivateFolderCommands)
            drop(command);
    for (const PaneSpec& spec : PaneTable())
        if (!PaneOffered(spec.id))
            drop(spec.id);
    RemoveMissingPlugInButtons();
    // No separator at either end, none after another.
    for (int i = bar->GetCount() - 1; i >= 0; --i)
    {
        const CBCGPToolbarButton* button = bar->GetButton(i);
        const bool last = i == bar->GetCount() - 1;
        if (button->IsSeparator() && (i == 0 || last || bar->GetButton(i + 1)->IsSeparator()))
            bar->RemoveButton(i);
    }
    bar->AdjustLayout();
}

// Drops the buttons of built-in plug-in commands whose file is not loaded and returns how many
// went. Without a command table no plug-in counts as loaded, so all of these buttons are removed.
// The layout is adjusted only if something changed.
int CBrowserFrame::RemoveMissingPlugInButtons()
{
    CLumioToolBar* bar = toolBar.get();
    if (!bar)
        return 0;
    int removed = 0;
    for (const BuiltInPlugInCommand& plugIn : BuiltInPlugInCommands())
    {
        if (plugInCommands && plugInCommands->IsPlugInLoaded(plugIn.file, plugIn.plugInKind))
            continue;
        for (int index = bar->CommandToIndex(plugIn.command); index >= 0; index = bar->CommandToIndex(plugIn.command))
        {
            bar->RemoveButton(index);
            ++removed;
        }
    }
    if (removed)
        bar->AdjustLayout();
    return removed;
}

// Checks the buttons of a restored tool bar against the commands plug-ins offer now. A saved id
// may meanwhile belong to a different plug-in command, so the id alone is not enough: a button
// stays only if one offered command has both its id and its text. A button saved as "Resize" whose
// id now belongs to "Stamp" is removed.
int CBrowserFrame::RemoveStalePlugInButtons()
{
    CLumioToolBar* bar = toolBar.get();
    if (!bar)
        return 0;
    const std::vector<PlugInMenuCommand> offered =
        plugInCommands ? plugInCommands->GetCommands() : std::vector<PlugInMenuCommand>();
    int removed = 0;
    for (int i = 0; i < bar->GetCount(); ++i)
    {
        const CBCGPToolbarButton* button = bar->GetButton(i);
        const UINT id = button->m_nID;
        const bool known = std::any_of(offered.begin(), offered.end(), [id](const auto& c) { return c.command == id; });
        // An id counts as a plug-in's if it lies in one of the two reserved ranges or is offered
        // at present. Other buttons and separators are not this method's concern and stay.
        const bool plugIn = (id >= kFirstPlugInCommand && id <= kLastPlugInCommand) ||
                            (id >= kFirstPanePlugInCommand && id <= kLastPanePlugInCommand) || known;
        if (button->IsSeparator() || !plugIn)
            continue;
        const std::u16string text = button->m_strText.GetString();
        if (std::any_of(offered.begin(), offered.end(),
                        [&](const auto& c) { return c.command == id && c.name == text; }))
            continue;
        // The next button slides into the freed index, so stepping back makes the loop look at
        // that index again instead of skipping one.
        bar->RemoveButton(i--);
        ++removed;
    }
    if (removed)
        bar->AdjustLayout();
    return removed;
}

// Freezes the window around the tool bar while it is being customised and thaws it afterwards. The
// begin call records what it changed, and the end call undoes only that, so a menu bar that was
// hidden before stays hidden and a window that was already disabled stays disabled.
void CBrowserFrame::OnCustomization(BOOL begins)
{
    const HWND menu = GetMenuBar() ? GetMenuBar()->m_hWnd : nullptr;
    if (begins)
    {
        menuBarWasVisible = menu && IsWindowVisible(menu);
        if (menuBarWasVisible)
            ShowWindow(menu, SW_HIDE);
    }
    else if (menuBarWasVisible)
    {
        if (menu)
            ShowWindow(menu, SW_SHOW);
        menuBarWasVisible = FALSE;
    }
    // The list's pane: everything but its tool bars waits.
    if (begins)
    {
        IBrowserFolderView* view = GetFolderView();
        HWND pane = nullptr;
        // Climbs from the list window to the ancestor that is a direct child of the frame. Its
        // children are the ones to disable, tool bars excepted.
        for (HWND w = view ? view->GetListWindow() : nullptr; w && w != hwnd; w = ::GetParent(w))
            pane = w;
        for (HWND child = pane ? ::GetWindow(pane, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (!CBCGPToolBar::IsToolBar(child) && IsWindowEnabled(child))
            {
                EnableWindow(child, FALSE);
                disabledForCustomization.push_back(child);
            }
    }
    else
    {
        // A recorded window may have been destroyed while the customisation ran, so each handle is
        // checked before it is enabled again.
        for (const HWND child : disabledForCustomization)
            if (IsWindow(child))
                EnableWindow(child, TRUE);
        disabledForCustomization.clear();
    }
    LayoutChrome();
    Note(begins ? u"browser customisation begins" : u"browser customisation ends");
}

void CBrowserFrame::UpdateToolBarStates()
{
    if (toolBar && toolBar->m_hWnd)
        toolBar->UpdateButtons(GetCommandStates(), /*disableIfNoHandler=*/FALSE);
}

void CBrowserFrame::ShowFolderInStatusBar() { UpdateStatusBar(SelectedEntries()); }

// Returns a table of its own, empty when there is no folder view, so callers need no null test.
CDirRefTable CBrowserFrame::SelectedEntries()
{
    CDirRefTable selected;
    if (IBrowserFolderView* view = GetFolderView())
        selected = view->GetSelectedEntries();
    return selected;
}

// A finished listing closes the listing and the scan reports first and only then starts the
// catalog scan, which works on the entries now shown. Any other change, such as a new selection,
// only needs the status bar brought up to date.
void CBrowserFrame::OnListChanged(BOOL listed)
{
    // The view lists and reads its entries at once: its listing is both
    // reports of the folder layer.
    if (listed)
    {
        FinishListing(kListingReadByView);
        FinishScan(/*changed=*/nullptr);
        StartCatalogScan();
        return;
    }
    UpdateStatusBar(SelectedEntries());
}

// Starts a background scan of the files shown, so that the catalog learns their data. It needs an
// open catalog, a view, options and a window; if one is missing it returns without touching a scan
// in progress. A folder of another kind, or one with no files in it, cancels the previous scan
// instead, as its results no longer match what is shown.
void CBrowserFrame::StartCatalogScan()
{
    CDataManager* data = GetDatabase();
    IBrowserFolderView* view = GetFolderView();
    COptions* options = GetOptions();
    if (!data || !data->HasCatalog() || !view || !hwnd || !options)
        return;
    // Folders of the disk and the private folders (whose members the scan
    // reads through their archive); other archives are read when their
    // members are taken out.
    const DirEntryRefCountPtr folder = view->GetShownFolder();
    // No shown folder gives kind 0, which is handled by the test that follows like any other kind.
    const int kind = folder.IsNull() ? 0 : folder->GetFolderKind();
    if (kind != FOLDER_FILE && kind != FOLDER_PRIVATE_ARCHIVE)
    {
        if (scans)
            scans->CancelAll();
        return;
    }
    CScanParam scan;
    // The option is reduced to 0 or 1 whatever non-zero number it holds.
    scan.importExifMetadata = options->GetFileListOptions().Lock()->importExifMetadata != 0 ? 1 : 0;
    scan.requester = hwnd;
    CDirRefTable files;
    // The map describes one scan only, so the entries of the previous one are dropped before it is
    // filled again.
    catalogScanned.clear();
    const CDirRefTable shown = view->GetShownEntries();
    // Folders are left out, and archives with them, because includeArchives is TRUE.
    // UpdateStatusBar passes FALSE for it and so counts an archive as a file; the two calls differ
    // on purpose of use and should not be merged without care.
    for (int i = 0; i < shown.GetCount(); ++i)
        if (const DirEntryRefCountPtr& e = shown.GetAt(i);
            !e.IsNull() && !e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        {
            files.Add(e);
            int rating = 0;
            // Remembers the rating as cached before the scan, together with the entry, under the
            // entry's unique id. The rating stays 0 if the call does not set it.
            e->GetRating(&rating, AccessCached);
            catalogScanned.emplace(e->GetUniqueID(), CatalogScanned{e, rating});
        }
    // Made on first use and kept for later scans. It exists from here on, which the cancel for an
    // empty file list relies on.
    if (!scans)
        scans = std::make_unique<CBrowseAndScanManager>(data);
    if (files.GetCount() == 0)
    {
        scans->CancelAll();
        return;
    }
    scans->StartScan(&scan, &hwnd, files);
    Note(u"browser catalog scan " + Num(files.GetCount()));
}

// Starts a worker that adds up sizes and returns the number of the request. The result comes back
// to WindowProc as a WM_LIST_SIZE message, and OnListSize uses the number to tell a current total
// from an outdated one. Only the file list kind takes its entries from the folder view.
DWORD CBrowserFrame::UpdateTotalSize(CListSizeWorkers::Kind kind)
{
    CDirRefTable entries;
    if (kind == CListSizeWorkers::kFileList)
        if (IBrowserFolderView* view = GetFolderView())
            entries = view->GetShownEntries();
    return sizeWorkers.Start(hwnd, kind, entries);
}

// Takes ownership of the text, which arrives as a malloc allocation in the message. It is freed at
// the end on each path, for an outdated request as well, and a null text simply passes through.
// The frame keeps its own copy, one string per kind of list.
void CBrowserFrame::OnListSize(CListSizeWorkers::Kind kind, WCHAR* text, DWORD request)
{
    // A late total of an older request (its worker finished before it was
    // asked to quit) never replaces the newer one.
    if (text && sizeWorkers.IsLatest(kind, request))
    {
        std::u16string& kept = kind == CListSizeWorkers::kImageBasket ? basketSize
                               : kind == CListSizeWorkers::kBurnBasket ? burnSize
                                                                        : listSize;
        kept = text;
        Note(u"browser list size " + kept);
        if (kind == CListSizeWorkers::kFileList)
            UpdateStatusBar(SelectedEntries());
    }
    std::free(text);
}

// Fills the text panes from the shown entries, the selection and the focused entry, then sizes
// each pane to its text. It does nothing while the bar is missing, hidden or not yet split into
// panes, so it may be called at any time. The result is 0 in each case.
int CBrowserFrame::UpdateStatusBar(const CDirRefTable& entries)
{
    CLumioStatusBar* bar = GetLumioStatusBar();
    if (!bar || !bar->GetSafeHwnd() || !IsWindowVisible(bar->GetSafeHwnd()) || bar->GetCount() < kStatusTextPanes)
        return 0;
    IBrowserFolderView* view = GetFolderView();
    const int count = view ? view->GetShownEntries().GetCount() : 0;
    std::u16string texts[kStatusTextPanes];
    texts[0] = browserstatus::CountText(count, listSize);
    const DirEntryRefCountPtr focused = view ? view->GetFocusedEntry() : DirEntryRefCountPtr();
    // Two or more selected entries show a total in the second pane; with one or none it shows the
    // name of the focused entry. For two files and a folder selected, the total speaks of two
    // files.
    if (entries.GetCount() > 1)
    {
        int files = 0;
        double bytes = 0;
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const DirEntryRefCountPtr& entry = entries.GetAt(i);
            if (entry.IsNull() || entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, FALSE))
                continue;
            ++files;
            double size = 0;
            // A file whose size cannot be read still counts as a file and just adds nothing to the
            // bytes.
            if (entry->GetFileSize(&size, 0))
                bytes += size;
        }
        texts[1] = browserstatus::SelectionText(files, static_cast<LONGLONG>(bytes));
    }
    else if (!focused.IsNull())
    {
        const CWideString name = focused->GetDisplayName();
        std::u16string target;
        if (focused->IsShortcut())
        {
            const CWideString to = focused->GetPath(/*followShortcut=*/TRUE);
            const CWideString own = focused->GetPath(/*followShortcut=*/FALSE);
            // The target of a shortcut is shown only when it resolves to a path other than the
            // shortcut's own. Either path can lack a text, so both are tested before they are
            // compared.
            if (to.GetText() && own.GetText() && std::u16string(to.GetText()) != own.GetText())
                target = to.GetText();
        }
        texts[1] = browserstatus::NameText(name.GetText() ? name.GetText() : u"", target, /*marked=*/false);
    }
    // The focused entry's size and date, picture information and type.
    int dateKind = browserstatus::kModified;
    if (COptions* store = GetOptions())
        dateKind = store->GetBrowserOptions().Lock()->statusbarDateType;
    browserstatus::FocusTexts focus = browserstatus::FocusedEntryTexts(focused, dateKind);
    texts[2] = std::move(focus.sizeAndDate);
    texts[3] = std::move(focus.picture);
    texts[4] = std::move(focus.type);
    // Each text pane as wide as its text, empty ones none.
    HDC dc = GetDC(bar->GetSafeHwnd());
    // Widths are measured with the default GUI font. The previous font must be selected back
    // before the device context is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < kStatusTextPanes; ++i)
    {
        SIZE extent{};
        if (!texts[i].empty())
            GetTextExtentPoint32W(dc, texts[i].c_str(), int(texts[i].size()), &extent);
        // An empty text gives its pane the width 0, so it disappears; otherwise the pane is the
        // text's width plus the padding.
        bar->SetPaneWidth(i, texts[i].empty() ? 0 : extent.cx + kStatusPadding);
        bar->SetPaneText(i, texts[i].c_str(), FALSE);
    }
    SelectObject(dc, old);
    ReleaseDC(bar->GetSafeHwnd(), dc);
    // Runs before RecalcLayout, so one layout pass covers both the text panes and the engine's
    // image panes.
    ShowEngineState(*bar);
    bar->RecalcLayout();
    InvalidateRect(bar->GetSafeHwnd(), nullptr, TRUE);
    return 0;
}

// Shows in two small panes whether the background engine is working and whether imports are among
// its tasks. An idle or missing engine clears both images, but the widths are set regardless, so
// the panes keep their place and the bar does not jump.
void CBrowserFrame::ShowEngineState(CLumioStatusBar& bar)
{
    CLumioApp* app = GetLumioApp();
    CBackgroundEngine* engine = app ? app->GetBackgroundEngine() : nullptr;
    const bool working = engine && engine->GetState() != CBackgroundEngine::kIdle;
    // Loads a bitmap the first time it is wanted and reuses it afterwards; the destructor frees
    // it. Slot 0 is the tasks image and slot 1 the import image. A load that fails leaves the slot
    // null and is tried again next time.
    const auto image = [this](int slot, UINT id) {
        if (!engineImages[slot])
            engineImages[slot] = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        return engineImages[slot];
    };
    constexpr int kAnyTask = -1;
    bar.SetPaneImage(kTasksStatusPane, working && engine->HasTasks(kAnyTask) ? image(0, kTasksImage) : nullptr);
    bar.SetPaneImage(kImportStatusPane, working && engine->HasTasks(kTaskImport) ? image(1, kImportImage) : nullptr);
    bar.SetPaneWidth(kTasksStatusPane, CBCGPStatusBar::kImageSize);
    bar.SetPaneWidth(kImportStatusPane, CBCGPStatusBar::kImageSize);
}

// Joins the shown folders with commas and adds the product name. Folders C:\\Pics and D:\\Art give
// both paths in full, while a single folder C:\\Pics\\Trip gives just "Trip" unless the option
// asks for the whole path. With no folder the title is the product name alone.
std::u16string CBrowserFrame::BuildTitle() const
{
    std::vector<std::u16string> folders;
    BOOL single = FALSE;
    if (IViewFilterScope* filter = GetViewFilterScope())
    {
        folders = filter->GetFolderPaths();
        single = filter->IsSingleFolderMode();
    }
    else if (!GetCurrentFolder().empty())
    {
        folders = {GetCurrentFolder()};
        single = TRUE;
    }
    std::u16string description;
    for (const std::u16string& folder : folders)
        description += (description.empty() ? u"" : u", ") + folder;
    int fullPath = 0;
    if (COptions* store = GetOptions())
        fullPath = store->GetBrowserOptions().Lock()->showFullPathInTitle;
    if (single && !fullPath)
    {
        const size_t slash = description.find_last_of(u"/\\");
        // A path that ends in its last slash, such as a drive's root, is kept whole: cutting after
        // that slash would leave an empty description.
        if (slash != std::u16string::npos && slash + 1 < description.size())
            description.erase(0, slash + 1);
    }
    const std::u16string product = LoadAppString(kTextProduct).GetString();
    return description.empty() ? product : description + u" - " + product;
}

// Sets the title only if it differs from the current one, which spares a needless repaint of the
// caption. The comparison sees at most 1023 characters, so a longer title never matches and is set
// each time.
void CBrowserFrame::UpdateTitle()
{
    const std::u16string title = BuildTitle();
    WCHAR current[1024] = {};
    GetWindowTextW(hwnd, current, int(std::size(current)));
    if (title != current)
        SetWindowTextW(hwnd, title.c_str());
}

// Tells whether the user is renaming something in place, so that TranslateKeys leaves the keys to
// the edit box. The focus must be an Edit control whose parent is the list view inside this frame
// or a tree view in one of the visible tree panes. Edit boxes elsewhere, such as one in a dialog,
// do not count.
BOOL CBrowserFrame::LabelEditHasFocus() const
{
    const HWND focus = GetFocus();
    WCHAR className[64] = {};
    if (!focus || !GetClassNameW(focus, className, int(std::size(className))) || _wcsicmp(className, u"Edit") != 0)
        return FALSE;
    const HWND owner = GetParent(focus);
    if (!owner || !GetClassNameW(owner, className, int(std::size(className))))
        return FALSE;
    // The list's own label editor.
    if (_wcsicmp(className, WC_LISTVIEWW) == 0)
        return IsChild(hwnd, owner);
    if (_wcsicmp(className, WC_TREEVIEWW) != 0)
        return FALSE;
    for (const UINT id : {kCategories, kFolders, kFavourites, kPrivateFolders, kBurnBasket})
    {
        if (id == kPrivateFolders && !PrivateFoldersAllowed())
            continue;
        const CLumioDockingControlBar* pane = GetPane(id);
        if (pane && pane->IsVisible() && IsChild(pane->GetSafeHwnd(), owner))
            return TRUE;
    }
    return FALSE;
}

// Filters keyboard messages before they are dispatched; TRUE means the message is used up. A label
// being edited comes first, otherwise Tab, Escape and the shortcuts would be taken away from the
// edit box. The frame's own keys come next, and the base class's accelerators after them.
BOOL CBrowserFrame::TranslateKeys(MSG* msg)
{
    if (!msg)
        return FALSE;
    // The last known area, before a key (Alt, a shortcut) moves the focus to
    // the menu bar or a dialog.
    GetCurrentFocusArea();
    if (LabelEditHasFocus())
        return FALSE;
    // Escape leaves full screen.
    if (fullScreen && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
    {
        SendMessageW(hwnd, WM_COMMAND, kEscapeCommand, 0);
        return TRUE;
    }
    // Tab and Shift+Tab go from pane to pane, also out of the path bar's box.
    if (!noAccelerators && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0)
    {
        CycleFocus(GetKeyState(VK_SHIFT) >= 0);
        return TRUE;
    }
    if (!noAccelerators && CBrowser::TranslateKeys(msg))
        return TRUE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYDOWN ||
                     msg->message == WM_SYSKEYUP;
    // An F10 that no accelerator used is reported as handled, because Windows would otherwise move
    // the focus to the menu bar. With Ctrl or Shift held it goes on as usual, so Shift+F10 can
    // still open a context menu.
    return key && !noAccelerators && msg->wParam == VK_F10 && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_SHIFT) >= 0;
}

// The last step of start-up for the panes. The defaults are shown before the focus is restored,
// because showing a pane can take the focus, and the workspace is saved last, so the kept default
// describes the finished layout.
void CBrowserFrame::OnDockingLayoutLoaded(BOOL loaded)
{
    // Without a saved layout (or one without the folder pane) the default panes show.
    if (!loaded)
        ShowDefaultBars();
    // A pane's tab takes the keyboard focus as it shows; the remembered area
    // (the list at start-up) gets it back.
    if (::GetActiveWindow() == hwnd)
        RestoreFocus();
    SetTimer(hwnd, kTaskContextTimer, kTaskContextPeriod, nullptr);
    // This timer fires once: its handler stops it and then has the viewer made, so that the first
    // picture opens without that wait. The online view does not prepare a viewer.
    if (!IsOnlineView())
        SetTimer(hwnd, kViewerAheadTimer, kViewerAheadDelay, nullptr);
    UpdateToolBarStates();
    SaveDefaultWorkspace();
    Note(u"browser panes" + [this] {
        std::u16string shown;
        for (const auto& pane : panes)
            if (pane->IsVisible())
                shown += u" " + Num(::GetDlgCtrlID(pane->GetSafeHwnd()));
        return shown;
    }());
}

// Keeps the present layout as the default workspace, once for each user and interface language.
// The registry key itself is the mark that this was done: if it can be opened, nothing is written
// and the result is FALSE.
BOOL CBrowserFrame::SaveDefaultWorkspace()
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    CLumioApp* app = GetLumioApp();
    if (!workspace || IsOnlineView())
        return FALSE;
    const ProductDescription* product = app ? app->GetProductDescription() : nullptr;
    const std::u16string language = product && product->languageCode.GetString() ? product->languageCode.GetString() : u"";
    const std::u16string defaults = LoadAppString(kTextDefaultWorkspace).GetString();
    const std::u16string key = std::u16string(LUMIO_PRODUCT_KEY) + u"\\" + language + u"\\" + defaults;
    HKEY kept = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &kept) == ERROR_SUCCESS)
    {
        RegCloseKey(kept);
        return FALSE;
    }
    const std::u16string base = std::u16string(kWorkspaceVersion) + u"\\" + language + u"\\";
    // Points the workspace at the defaults for the three saves that follow. The base must be set
    // back afterwards, or the user's own later layouts would be saved over the defaults.
    workspace->SetRegistryBase((base + defaults).c_str());
    SaveWorkspaceState();
    SaveKeyboardState();
    SaveDockingLayout();
    // The key marks the language's default as kept, whatever was written below it.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &kept, nullptr) ==
        ERROR_SUCCESS)
        RegCloseKey(kept);
    // Back to the normal workspace of this language, whether or not the marker key could be
    // created.
    workspace->SetRegistryBase((base + LoadAppString(kTextWorkspace).GetString()).c_str());
    Note(u"browser default workspace kept");
    return TRUE;
}

// Does the start-up work of a normal browser and returns TRUE only if an update check should
// follow. A first run does its own work and skips both the backup reminder and the update check. A
// backup that is refused because of other windows also ends the sequence with FALSE.
BOOL CBrowserFrame::RunStartupWork()
{
    if (IsOnlineView())
        return FALSE;
    // The drives' comings and goings reach the frame from now on.
    WatchDrives();
    if (browserstartup::IsFirstRun())
    {
        browserstartup::RunFirstRunWork(GetPlugInManager());
        Note(u"browser startup first run");
        return FALSE;
    }
    if (!RemindOfBackup())
        return FALSE; // the backup was refused beside other windows
    const BOOL check = !browserstartup::SoftwareUpdatesDisabled();
    Note(check ? u"browser startup update check" : u"browser startup no update check");
    return check;
}

// Returns FALSE in one case only: the user chose to back up but other windows stand in the way.
// Being switched off, not due or declined all give TRUE, so the start-up goes on.
BOOL CBrowserFrame::RemindOfBackup()
{
    CLumioApp* app = GetLumioApp();
    COptions* store = GetOptions();
    if (!app || !store || !store->GetDisplayOptions().Lock()->showBackupReminder)
        return TRUE;
    const WCHAR* key = app->GetProductKey().c_str();
    if (!CDBMaintenance::IsBackupDue(key))
        return TRUE;
    BOOL showAgain = TRUE;
    const BOOL now = CDBMaintenance::ShowBackupReminder(GetSafeHwnd(), key, showAgain);
    // The choice to be reminded again is stored before the answer is looked at, so it is kept when
    // the user declines the backup too.
    store->GetDisplayOptions().Lock()->showBackupReminder = showAgain ? 1 : 0;
    Note(win32::Format(u"browser backup reminder %d %d", now ? 1 : 0, showAgain ? 1 : 0));
    if (!now)
        return TRUE;
    if (RefuseWhenOtherWindowsOpen())
        return FALSE;
    // Control returns here after the backup command and the start-up then goes on, so the result
    // does not tell whether a backup was made.
    if (catalogMenu)
        catalogMenu->BackupCatalog();
    return TRUE;
}

namespace
{
// The panes of the focus areas.
struct AreaPane
{
    int area;
    UINT pane;
};
// Links each focus area with its pane in both directions: GetCurrentFocusArea goes from a window
// to an area and RestoreFocus from an area to a pane. The list is a window of its own rather than
// a pane, and the preview has no area, so a focus inside the preview leaves the last known area
// unchanged.
constexpr AreaPane kAreaPanes[] = {
    {CBrowserFrame::kFocusFolders, CBrowserFrame::kFolders},
    {CBrowserFrame::kFocusCategories, CBrowserFrame::kCategories},
    {CBrowserFrame::kFocusCalendar, CBrowserFrame::kCalendar},
    {CBrowserFrame::kFocusImageBasket, CBrowserFrame::kImageBasket},
    {CBrowserFrame::kFocusBurnBasket, CBrowserFrame::kBurnBasket},
    {CBrowserFrame::kFocusSearch, CBrowserFrame::kSearch},
    {CBrowserFrame::kFocusProperties, CBrowserFrame::kProperties},
    {CBrowserFrame::kFocusFavourites, CBrowserFrame::kFavourites},
    {CBrowserFrame::kFocusTaskPane, CBrowserFrame::kTaskPane},
    {CBrowserFrame::kFocusPrivateFolders, CBrowserFrame::kPrivateFolders},
};
// The areas WM_SETFOCUS gives the focus back to (favourites and private
// folders are not among them: the list takes it then).
constexpr int kRestoredAreas[] = {CBrowserFrame::kFocusFolders,     CBrowserFrame::kFocusCategories,
                                  CBrowserFrame::kFocusCalendar,    CBrowserFrame::kFocusImageBasket,
                                  CBrowserFrame::kFocusBurnBasket,  CBrowserFrame::kFocusSearch,
                                  CBrowserFrame::kFocusProperties};
} // namespace

// Climbs from the focused window towards the frame until it meets a pane or the list's root, and
// remembers the area found. When the focus lies in no known area, in another window or in the task
// pane, the last remembered area is returned. Commands started from the menu bar or the task pane
// thus still act on the pane the user was working in.
int CBrowserFrame::GetCurrentFocusArea()
{
    // The list's window among the frame's own children (the view's root).
    HWND view = nullptr;
    if (IBrowserFolderView* folderView = GetFolderView())
        for (HWND w = folderView->GetListWindow(); w && w != hwnd; w = ::GetParent(w))
            view = w;
    int found = kNoFocusArea;
    for (HWND w = ::GetFocus(); w && w != hwnd && found == kNoFocusArea; w = ::GetParent(w))
    {
        if (w == view)
            found = kFocusList;
        for (const AreaPane& pair : kAreaPanes)
            if (const CLumioDockingControlBar* pane = GetPane(pair.pane); pane && pane->GetSafeHwnd() == w)
                found = pair.area;
    }
    if (found == kNoFocusArea || found == kFocusTaskPane)
        return focusArea;
    return focusArea = found;
}

// Returns the basket only while it is the area last worked in, is visible and has its list. The
// three ActiveList methods below use it to choose between the basket and the folder view, so they
// agree on which list a command means.
CImageBasketBar* CBrowserFrame::ActiveImageBasket()
{
    if (GetCurrentFocusArea() != kFocusImageBasket)
        return nullptr;
    auto* pane = dynamic_cast<CImageBasketBar*>(GetPane(kImageBasket));
    return pane && pane->GetSafeHwnd() && ::IsWindowVisible(pane->GetSafeHwnd()) && pane->GetBasket() ? pane : nullptr;
}

CDirRefTable CBrowserFrame::ActiveListSelection()
{
    if (CImageBasketBar* basket = ActiveImageBasket())
        return basket->GetSelectedEntries();
    return ActiveSelection();
}

DirEntryRefCountPtr CBrowserFrame::ActiveListFocus()
{
    if (CImageBasketBar* basket = ActiveImageBasket())
        return basket->GetBasket() ? basket->GetBasket()->GetFocusedEntry() : DirEntryRefCountPtr();
    return ActiveFocus();
}

// Returns the entries of the basket or else those of the folder view, and an empty table without a
// view. ViewEntries uses it for the pictures the viewer can step through.
CDirRefTable CBrowserFrame::ActiveListEntries()
{
    if (CImageBasketBar* basket = ActiveImageBasket())
        return basket->GetBasket()->Entries();
    IBrowserFolderView* view = GetFolderView();
    return view ? view->GetShownEntries() : CDirRefTable();
}

// Puts the one folder into a table, because the catalog menu works on several. The three numbers
// are not used. The result is 1 if something was excluded and 0 otherwise, also for a null folder.
int CBrowserFrame::ExcludeFolder(DirEntryRefCountPtr folder, HWND parent, int, int, int)
{
    if (folder.IsNull() || !catalogMenu)
        return 0;
    CDirRefTable one;
    one.Add(folder);
    return catalogMenu->ExcludeFromCatalog(one, parent) > 0 ? 1 : 0;
}

// Answers for the pane the user is working in, if that pane has a summary of its own. With
// fileListOnly set only the two baskets may answer, since they hold file lists: a focus in the
// categories then gives the base class's result. The same fallback applies when the pane or its
// summary is missing.
CSelectionProperties* CBrowserFrame::GetSelectionProperties(BOOL fileListOnly)
{
    const struct
    {
        int area;
        UINT pane;
        bool evenForFileList;
    } kPaneSummaries[] = {
        {kFocusFolders, kFolders, false},          {kFocusCategories, kCategories, false},
        {kFocusImageBasket, kImageBasket, true},   {kFocusBurnBasket, kBurnBasket, true},
        {kFocusFavourites, kFavourites, false},    {kFocusPrivateFolders, kPrivateFolders, false},
    };
    const int area = GetCurrentFocusArea();
    for (const auto& summary : kPaneSummaries)
        if (summary.area == area && (summary.evenForFileList || !fileListOnly))
            if (CLumioDockingControlBar* pane = GetPane(summary.pane))
                if (CSelectionProperties* own = pane->GetSelectionProperties())
                    return own;
    return CBrowser::GetSelectionProperties(fileListOnly);
}

// Records the area only if none is waiting. Losing the activation, being disabled and being hidden
// can come one after another, and only the first still sees the focus where the user left it.
// RestoreFocus clears the record, which makes the next one possible.
void CBrowserFrame::RememberFocus()
{
    if (restoreFocus == kNoFocusArea)
        restoreFocus = GetCurrentFocusArea();
}

namespace
{
// The focus to a window; a pane that keeps it on itself passes it to its
// first shown control.
void FocusWindow(HWND window)
{
    ::SetFocus(window);
    // If the focus is already elsewhere, the window passed it on while handling WM_SETFOCUS and
    // nothing more is needed. Otherwise the direct children are tried in their window order.
    if (::GetFocus() != window)
        return;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && IsWindowEnabled(child))
        {
            ::SetFocus(child);
            return;
        }
}
} // namespace

namespace
{
// Must equal the position of the list in the vector FocusRing returns: after folders, categories,
// calendar, favourites and private folders. CycleFocus compares against this place, so a pane
// added ahead of the list has to raise the number.
constexpr size_t kListInRing = 5; // the list's place in FocusRing
} // namespace

// The order in which Tab visits the parts of the window. A missing pane leaves a null in its place
// instead of being left out, which keeps the list at kListInRing. The task pane must stay last,
// because GetFocusedPaneWindow takes it from the end.
std::vector<HWND> CBrowserFrame::FocusRing() const
{
    const auto pane = [this](UINT id) {
        const CLumioDockingControlBar* bar = GetPane(id);
        return bar ? bar->GetSafeHwnd() : nullptr;
    };
    // The list's root among the frame's own children.
    HWND list = nullptr;
    if (IBrowserFolderView* view = GetFolderView())
        for (HWND w = view->GetListWindow(); w && w != hwnd; w = ::GetParent(w))
            list = w;
    return {pane(kFolders),     pane(kCategories),
            pane(kCalendar),    pane(kFavourites),
            PrivateFoldersAllowed() ? pane(kPrivateFolders) : nullptr,
            list,               pane(kImageBasket),
            pane(kBurnBasket),  CFolderListView::FindPathBar(hwnd),
            pane(kProperties),  pane(kSearch),
            pane(kTaskPane)};
}

// Finds the part of the ring that holds the focus, climbing from the inside out, so the path bar
// is met before the list's root around it. The task pane does not count as a place of its own:
// while it has the focus, the part used before it is returned, which may be null if there was
// none. A focus outside the ring gives nullptr.
HWND CBrowserFrame::GetFocusedPaneWindow()
{
    const std::vector<HWND> ring = FocusRing();
    const HWND tasks = ring.back();
    for (HWND w = ::GetFocus(); w && w != hwnd; w = ::GetParent(w))
    {
        if (tasks && w == tasks)
            return lastFocusedPane;
        if (std::find(ring.begin(), ring.end() - 1, w) != ring.end() - 1)
            return lastFocusedPane = w;
    }
    return nullptr;
}

// Moves the focus to the next shown part of the ring, or the previous one. When the starting place
// is unknown the list takes the focus.
void CBrowserFrame::CycleFocus(BOOL forward)
{
    const std::vector<HWND> ring = FocusRing();
    const HWND from = GetFocusedPaneWindow();
    const auto at = from ? std::find(ring.begin(), ring.end(), from) : ring.end();
    if (at == ring.end())
    {
        if (IBrowserFolderView* view = GetFolderView())
            view->TakeFocus();
        return;
    }
    const int count = int(ring.size());
    const int start = int(at - ring.begin());
    // The ring has 12 places. From place 3, forward steps give 4, 5 and so on, while backward
    // steps add 11, 10 and so on modulo 12, which gives 2, 1, 0 and then 11. The loop stops before
    // it returns to the start, so if nothing else is shown the focus stays where it is.
    for (int step = 1; step < count; ++step)
    {
        const HWND next = ring[size_t((start + (forward ? step : count - step)) % count)];
        // A pane counts while it is shown and its window too (not a tab behind another).
        const CWnd* bar = next ? CWnd::FromHandlePermanent(next) : nullptr;
        // The list and the path bar are not docking bars, so the cast gives null for them and
        // window visibility alone decides.
        const auto* pane = dynamic_cast<const CBCGPDockingControlBar*>(bar);
        if (next && IsWindowVisible(next) && (!pane || pane->IsVisible()))
        {
            // The list's root holds the path bar too: the list takes it itself.
            IBrowserFolderView* view = GetFolderView();
            if (view && next == ring[kListInRing])
                view->TakeFocus();
            else
                FocusWindow(next);
            Note(u"browser focus cycled " + Num(::GetDlgCtrlID(next)));
            return;
        }
    }
}

// Gives the focus back to the area RememberFocus recorded. The list is the general answer: it is
// used when nothing was recorded, when the area is not one of the restored ones and when its pane
// is now hidden. The record is cleared once it has been used, so the next loss of focus is
// recorded afresh.
void CBrowserFrame::RestoreFocus()
{
    // A hidden frame gives nothing the focus: the area waits for its return.
    if (!IsWindowVisible(hwnd))
        return;
    CLumioDockingControlBar* chosen = nullptr;
    for (const int area : kRestoredAreas)
        if (area == restoreFocus)
            for (const AreaPane& pair : kAreaPanes)
                if (pair.area == area)
                    chosen = GetPane(pair.pane);
    // A pane hidden since then, or behind another tab, cannot hold the focus sensibly, so the list
    // takes over.
    if (chosen && !chosen->IsVisible())
        chosen = nullptr;
    // The task pane under the pointer takes it first.
    if (CLumioDockingControlBar* tasks = GetPane(kTaskPane); tasks && tasks->IsVisible())
    {
        POINT at{};
        RECT place{};
        if (GetCursorPos(&at) && ::GetWindowRect(tasks->GetSafeHwnd(), &place) && PtInRect(&place, at))
            chosen = tasks;
    }
    restoreFocus = kNoFocusArea;
    if (chosen)
    {
        FocusWindow(chosen->GetSafeHwnd());
        Note(u"browser focus pane " + Num(::GetDlgCtrlID(chosen->GetSafeHwnd())));
        return;
    }
    if (IBrowserFolderView* view = GetFolderView())
    {
        view->TakeFocus();
        if (const HWND list = view->GetListWindow())
            InvalidateRect(list, nullptr, FALSE);
    }
    Note(u"browser focus list");
}

// Gives the calendar its first size, which covers the list except for a strip at the bottom. It
// applies only when the calendar is toggled while still hidden, and only once for each user, as a
// registry value records that it was done. After that the user's own size is left alone.
void CBrowserFrame::OnTogglePane(CBCGPDockingControlBar* pane, UINT id)
{
    if (id != kCalendar || !pane || pane->IsVisible())
        return;
    IBrowserFolderView* view = GetFolderView();
    const HWND list = view ? view->GetListWindow() : nullptr;
    if (!list)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    WCHAR value[8] = {};
    // One character is held back, so at most 14 of the 16 bytes are filled and the text ends in a
    // zero even if the stored string has none. A longer value makes the read fail, which counts as
    // not yet sized.
    DWORD type = 0, size = sizeof value - sizeof(WCHAR);
    const bool sized = RegQueryValueExW(key, kCalendarSizedValue, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                        &size) == ERROR_SUCCESS &&
                       type == REG_SZ && std::u16string(value) == u"1";
    if (!sized)
    {
        static const WCHAR kOne[] = u"1";
        // The mark is written before the pane is placed, so the first sizing is tried once and not
        // repeated.
        RegSetValueExW(key, kCalendarSizedValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kOne), sizeof kOne);
    }
    RegCloseKey(key);
    if (sized)
        return;
    // The list's client area in the frame, less one item row and the margin
    // (at most half of it) at its bottom.
    RECT area{};
    ::GetClientRect(list, &area);
    ::MapWindowPoints(list, hwnd, reinterpret_cast<POINT*>(&area), 2);
    const LONG height = area.bottom - area.top;
    // Cutting at most half keeps the calendar usable over a low list. With a height of 100 and a
    // row plus margin of 130, only 50 is cut and 50 remains.
    area.bottom -= std::min<LONG>(view->GetItemHeight() + kCalendarListMargin, height / 2);
    // The edge is read before the pane is placed and set again afterwards; a pane that had none
    // goes to the top.
    const Edge edge = pane->GetDockEdge();
    pane->PlaceInSite(area);
    pane->SetDockEdge(edge == Edge::kNoEdge ? Edge::kEdgeTop : edge);
    Note(u"browser calendar first size " + Num(area.bottom - area.top));
}

// Undoes the first steps of ViewEntries when the browser is not replaced after all. The frame
// counts as active again and the task context timer runs; setting a timer that is already running
// only restarts it.
void CBrowserFrame::StayActive()
{
    active = 1;
    SetTimer(hwnd, kTaskContextTimer, kTaskContextPeriod, nullptr);
}

// Opens the viewer on the requested pictures and lets it take the browser's place. It chooses the
// entries, reduces them to the paths of pictures, checks the one to show first and only then hands
// over. The ways out that keep the browser go through StayActive, and each exit goes through done
// to put the cursor back.
BOOL CBrowserFrame::ViewEntries(const ViewEntriesRequest& request)
{
    // SetCursor returns the cursor shown before, so despite its name the variable holds the one to
    // restore.
    const HCURSOR waitCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool forced = request.force || request.forceAgain;
    active = 0;
    // Saved while the browser still stands in its place. ActivateFromViewer restores the frame
    // from the same entry.
    SaveWindowPlacement(LUMIO_PRODUCT_KEY, LUMIO_MODE_WND_POS, hwnd);

    CDirRefTable entries = request.entries;
    int focus = request.focus;
    // A plain request is widened here: with one picture chosen and the view-all option on, the
    // viewer gets the whole active list, opened at that picture. With the option off it gets that
    // picture alone. If the request is not for exactly one picture, the whole active list is used
    // from its start. Requests with one of the flags keep their entries and focus as given.
    if (!request.showOnly && !forced && !request.keep)
    {
        focus = 0;
        const CDirEntry* noted = nullptr;
        if (entries.GetCount() == 1 && !entries.GetAt(0).IsNull() && entries.GetAt(0)->IsImage())
            noted = entries.GetAt(0).Get();
        int viewAll = 1;
        if (COptions* store = GetOptions())
            viewAll = store->GetViewerOptions().Lock()->viewAll;
        if (viewAll || !noted)
            entries = ActiveListEntries();
        for (int i = 0; noted && i < entries.GetCount(); ++i)
            if (entries.GetAt(i).Get() == noted)
                focus = i;
    }
    // Only what the viewer shows: the pictures.
    std::vector<std::u16string> paths;
    int shownFocus = focus;
    // Skipping an entry ahead of the focus moves the focus down by one. For a folder, a.jpg, a
    // text file and b.jpg with the focus at 3, two entries are skipped before it, so shownFocus
    // becomes 1, which is b.jpg among the two paths left.
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        const std::u16string path = entry.IsNull() || !entry->IsImage() ? std::u16string() : EntryPathText(entry, /*followShortcut=*/TRUE);
        if (path.empty())
        {
            if (i < focus)
                --shownFocus;
            continue;
        }
        paths.push_back(path);
    }
    const auto done = [&](BOOL opened) {
        SetCursor(waitCursor);
        return opened;
    };
    if (paths.empty())
    {
        MessageBoxW(hwnd, LoadAppString(kTextNothingToView).GetString(), LoadAppString(kTextProduct).GetString(),
                    MB_OK | MB_ICONEXCLAMATION);
        StayActive();
        return done(FALSE);
    }
    // If the focused entry was itself skipped, the index now points at the picture after it, or
    // one past the end when it was the last. The clamp brings that case back to the last picture.
    shownFocus = std::clamp(shownFocus, 0, int(paths.size()) - 1);
    CLumioApp* app = GetLumioApp();
    // Shift opens a separate viewer window beside the browser. The edit and develop requests
    // ignore Shift and use the browser's own viewer.
    if (shift && !forced)
    {
        // A viewer of its own; the browser stays.
        Viewer* separate = app ? app->OpenViewer(/*newWindow=*/TRUE) : nullptr;
        const BOOL shown = separate && separate->ShowFiles(paths, shownFocus, /*add=*/FALSE, kOpenViewAll);
        StayActive();
        return done(shown);
    }
    KillTimer(hwnd, kTaskContextTimer);
    // Only the picture to be shown first is checked on the disk. One that is gone, or whose path
    // is a folder, gives a message and leaves the browser in place.
    const DWORD attributes = GetFileAttributesW(paths[size_t(shownFocus)].c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        MessageBoxW(hwnd, LoadAppString(kTextNotViewable).GetString(),
                    LoadAppString(kTextNotViewableCaption).GetString(), MB_OK);
        StayActive();
        return done(FALSE);
    }
    Viewer* viewer = app ? app->GetViewer(this, /*create=*/TRUE) : nullptr;
    if (viewer)
        EnableWindow(viewer->GetSafeHwnd(), TRUE);
    // Keeps the browser above other windows while the viewer loads its pictures. Both ways out
    // must take this back: the refusal below does so itself, and HideForModeSwitch does it on
    // success.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The edit mode wins if both flags are set.
    const int32_t mode = request.force ? kOpenEditMode : request.forceAgain ? kOpenDevelopMode : 0;
    if (!viewer || !viewer->ShowFiles(paths, shownFocus, /*add=*/FALSE, kOpenViewAll | mode))
    {
        // The viewer refused: the browser stays in charge.
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        StayActive();
        return done(FALSE);
    }
    Note(u"browser view " + Num(int(paths.size())) + u" at " + Num(shownFocus));
    // What the browser shows stays with its group until it comes back.
    if (ICrossModeViewState* record = app->GetFrameRegistry().GetViewState(this))
    {
        record->SetTarget(/*selectTarget=*/TRUE, DirEntryRefCountPtr());
        record->CaptureBrowser(this, /*captureMode=*/0);
    }
    // The viewer takes the browser's place, then the browser goes.
    viewer->ShowWithSavedPlacement();
    // The viewer is shown and brought to the front before the browser hides. If the active window
    // vanished first, Windows would pick some other window to activate.
    SetForegroundWindow(viewer->GetSafeHwnd());
    HideForModeSwitch();
    return done(TRUE);
}

// Takes the browser off the screen without destroying it. The topmost state is dropped first, then
// the window goes to the bottom and is hidden. Floating panes stand in windows of their own, so
// hiding the frame does not hide them.
void CBrowserFrame::HideForModeSwitch()
{
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_HIDE);
    // Floating panes go with their frame.
    for (const auto& pane : panes)
        if (pane->IsFloating())
            ShowWindow(pane->GetRootWindow(), SW_HIDE);
}

// The way back from the viewer, and the counterpart of the hand-over in ViewEntries. The placement
// and layout come first, then the recorded view state, so that the folder is applied to a window
// of its final size. The focus comes last; setting it on the frame lets WM_SETFOCUS pass it on to
// the right pane.
void CBrowserFrame::ActivateFromViewer(BOOL /*rescan*/)
{
    active = 1;
    RestoreWindowPlacement(LUMIO_PRODUCT_KEY, LUMIO_MODE_WND_POS, hwnd, /*showAtBottom=*/TRUE, /*visible=*/TRUE);
    for (const auto& pane : panes)
        if (pane->IsFloating() && IsWindowVisible(pane->GetSafeHwnd()))
            ShowWindow(pane->GetRootWindow(), SW_SHOWNA);
    LayoutChrome();
    // What the browser showed, and the viewer's last picture.
    if (CLumioApp* app = GetLumioApp())
        if (ICrossModeViewState* record = app->GetFrameRegistry().GetViewState(this))
            record->ApplyToBrowser(this, /*mode=*/0);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetTimer(hwnd, kTaskContextTimer, kTaskContextPeriod, nullptr);
    Note(u"browser back from viewer");
}

// Handles the frame's messages. The folder layer and the import's finished message are dealt with
// before the switch. A case that returns has finished with its message, while one that breaks
// leaves the rest to the base class at the end.
LRESULT CBrowserFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnFolderLayerMessage(message, wParam, lParam))
        return 0;
    if (message == CBrowserImportCommands::FinishedMessage())
    {
        CBrowserImportCommands::OnFinishedMessage(*this, lParam);
        return 0;
    }
    switch (message)
    {
    case WM_LUMIO_DEVICEREQUEST:
    {
        // The shell notes the request and frees it; the import runs after.
        DeviceRequest request;
        if (lParam)
            request = *reinterpret_cast<const DeviceRequest*>(lParam);
        const LRESULT result = CBrowser::WindowProc(message, wParam, lParam);
        if (lParam && importCommands)
            importCommands->OnDeviceRequest(request);
        return result;
    }
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam))
            info->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
        return 0;
    case WM_APPCOMMAND:
    {
        // The keyboard's and the mouse's browser keys step through the history.
        const int command = GET_APPCOMMAND_LPARAM(lParam);
        if (command == APPCOMMAND_BROWSER_BACKWARD || command == APPCOMMAND_BROWSER_FORWARD)
        {
            // Sent as an ordinary command, so the key follows the same path as the tool bar's back
            // and forward buttons.
            SendMessageW(hwnd, WM_COMMAND, command == APPCOMMAND_BROWSER_BACKWARD ? kBackCommand : kForwardCommand, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_LIST_SIZE_FILELIST:
    case WM_LIST_SIZE_IMAGEBASKET:
    case WM_LIST_SIZE_BURNBASKET:
    {
        // The text in wParam becomes OnListSize's to free.
        const auto kind = message == WM_LIST_SIZE_IMAGEBASKET  ? CListSizeWorkers::kImageBasket
                          : message == WM_LIST_SIZE_BURNBASKET ? CListSizeWorkers::kBurnBasket
                                                               : CListSizeWorkers::kFileList;
        OnListSize(kind, reinterpret_cast<WCHAR*>(wParam), static_cast<DWORD>(lParam));
        return 0;
    }
    case WM_INITMENUPOPUP:
    {
        // The update handlers set the items; a frame journal file (tests)
        // gets the states a user sees: "browser menu <id>[-][*] ...", '-'
        // greyed, '*' checked.
        if (!HIWORD(lParam))
        {
            // A categories menu lists the catalog's categories as they are now.
            const HMENU opening = reinterpret_cast<HMENU>(wParam);
            // The high word of lParam is set for the window's system menu, which is left out here.
            // The search stops at the first placeholder item, as one refresh serves the whole
            // menu.
            for (int i = 0; i < GetMenuItemCount(opening); ++i)
                if (GetMenuItemID(opening, i) == CBrowserPopupMenus::kCategoryDummy)
                {
                    RefreshCategoryCommands();
                    break;
                }
            CBCGPPopupMenu popup(opening);
            if (GetPopupMenus()->OnShowPopupMenu(&popup))
                popup.GetMenuBar()->ShowImages();
        }
        // The base class sets the items' states first. The filter mark and the category pane then
        // adjust them, and the journal below reads the result, so this order must be kept.
        const LRESULT result = CBrowser::WindowProc(message, wParam, lParam);
        // The filter menu's categories: the radio mark on the one the list shows.
        if (!HIWORD(lParam) && GetPopupMenus()->IsCategoryFilterMenu())
            if (COptions* options = GetOptions())
            {
                auto held = options->GetFileListOptions().Lock();
                GetPopupMenus()->MarkCategoryFilter(reinterpret_cast<HMENU>(wParam), held->viewByRating,
                                                    held->viewByCategory, held->viewByCategoryId);
            }
        // The category pane sets the states of its commands.
        if (CLumioDockingControlBar* categories = GetPane(kCategories); categories && categories->GetSafeHwnd())
            categories->SendMessage(WM_INITMENUPOPUP, wParam, lParam);
        if (std::getenv("LUMIO_FRAME_JOURNAL"))
        {
            const HMENU popup = reinterpret_cast<HMENU>(wParam);
            std::u16string line = u"browser menu";
            for (int i = 0; i < GetMenuItemCount(popup); ++i)
            {
                const UINT id = GetMenuItemID(popup, i);
                if (id == 0 || id == MENU_ITEM_NONE)
                    continue;
                const UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
                line += u" " + Num(int(id)) + ((state & MF_GRAYED) ? u"-" : u"") + ((state & MF_CHECKED) ? u"*" : u"");
            }
            NoteFrameJournalFile(line);
            // And its shape: "browser popup shape <id> | <id> > ...", '|' a
            // separator, '>' a sub-menu.
            std::u16string shape = u"browser popup shape";
            for (int i = 0; i < GetMenuItemCount(popup); ++i)
            {
                const UINT id = GetMenuItemID(popup, i);
                shape += GetSubMenu(popup, i) ? u" >"
                         : (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) ? u" |"
                                                                                                   : u" " + Num(int(id));
            }
            NoteFrameJournalFile(shape);
        }
        return result;
    }
    case WM_TIMER:
        if (wParam == kTaskContextTimer)
        {
            ++taskContextTicks; // the task pane's contexts come with the task pane's groups
            return 0;
        }
        if (wParam == kCutWatchTimer)
        {
            OnCutWatchTimer();
            return 0;
        }
        if (wParam == kViewerAheadTimer)
        {
            // Stops itself at once, because a window timer repeats until it is killed. The viewer
            // is then created, if it does not exist, and left as it is.
            KillTimer(hwnd, kViewerAheadTimer);
            if (CLumioApp* app = GetLumioApp())
                if (Viewer* viewer = app->GetViewer(this, /*create=*/TRUE))
                    Note(std::u16string(u"browser viewer ready") +
                         (IsWindowVisible(viewer->GetSafeHwnd()) ? u" shown" : u" hidden"));
            return 0;
        }
        break;
    case WM_COMMAND:
        // The high word is 0 for a menu and 1 for a shortcut; larger values are notifications from
        // controls and must not be taken for commands. The tests below repeat this check for the
        // same reason.
        if (HIWORD(wParam) <= 1 && (OnLayoutCommand(LOWORD(wParam)) || OnWorkspaceCommand(LOWORD(wParam))))
            return 0;
        if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == kEmbedAllCommand || LOWORD(wParam) == kEmbedChosenCommand))
        {
            OnEmbedCatalogInfo(LOWORD(wParam) == kEmbedChosenCommand);
            return 0;
        }
        if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == kCycleFocusForward || LOWORD(wParam) == kCycleFocusBackward))
        {
            CycleFocus(LOWORD(wParam) == kCycleFocusForward);
            return 0;
        }
        // Add to Favourites: the folder pane's folder becomes a favourite.
        if (HIWORD(wParam) <= 1 && LOWORD(wParam) == kAddToFavouritesCommand)
        {
            if (CLumioDockingControlBar* folders = GetPane(kFolders))
                folders->SendMessage(WM_COMMAND, kAddToFavouritesCommand, 0);
            return 0;
        }
        // New Category of the category menus: the category pane's create
        // dialog; Remove All Categories of the assign menus: the pane takes
        // every category from the selected pictures.
        if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == browse::CCategoryTreeCtrl::kCommandCreateCategory ||
                                    (LOWORD(wParam) == browse::CCategoryTreeCtrl::kCommandRemoveAllCategories &&
                                     !GetPopupMenus()->IsCategoryFilterMenu())))
        {
            if (CLumioDockingControlBar* categories = GetPane(kCategories))
                categories->SendMessage(WM_COMMAND, LOWORD(wParam), 0);
            return 0;
        }
        // A category of the filter menu (View > Filter > Category): the list
        // shows that category's pictures alone.
        if (HIWORD(wParam) <= 1 && CCategoryAccelUpdater::IsCategoryCommand(LOWORD(wParam)) &&
            GetPopupMenus()->IsCategoryFilterMenu())
        {
            // The same command numbers serve the filter menu and the assign menus, so the kind of
            // menu opened last decides what they mean. Here they set the list's filter; a number
            // that is not in the map changes nothing.
            const CategoryCommandMap& commands = GetPopupMenus()->GetCategoryCommands();
            if (const auto found = commands.find(LOWORD(wParam)); found != commands.end())
                if (auto* view = dynamic_cast<CFolderListView*>(GetFolderView()))
                    view->SetListFilter(browse::kViewByCategoryMark,
                                        static_cast<int>(LOWORD(wParam) - CCategoryAccelUpdater::kFirstCategoryCommand),
                                        found->second);
            return 0;
        }
        // A category of an assign menu (the Edit menu's categories, or its
        // shortcut): the category pane gives it to the selected pictures.
        // The ids are the assign menu's numbering; a shortcut pressed before
        // any menu opened finds them by building it.
        if (HIWORD(wParam) <= 1 && CCategoryAccelUpdater::IsCategoryCommand(LOWORD(wParam)) &&
            !GetPopupMenus()->IsCategoryFilterMenu())
        {
            // A copy, since BuildAssignMenu may fill it with the numbering. The menu it builds is
            // wanted only for those numbers and is destroyed at once.
            CategoryCommandMap commands = GetPopupMenus()->GetCategoryCommands();
            if (!commands.count(LOWORD(wParam)) && GetCategoryAssignTree())
                DestroyMenu(
                    GetCategoryAssignTree()->BuildAssignMenu(CCategoryAccelUpdater::kFirstCategoryCommand, commands));
            const auto found = commands.find(LOWORD(wParam));
            if (auto* categories = dynamic_cast<CCategoryTreeBar*>(GetPane(kCategories)); categories && found != commands.end())
                categories->AssignMenuCategory(found->second);
            return 0;
        }
        // The selective browsing pane's clear commands look at its tree's
        // current item first.
        if (HIWORD(wParam) <= 1 && CSelectiveBrowsingCommands::IsClearCommand(LOWORD(wParam)))
        {
            if (selectiveCommands)
                selectiveCommands->RunClearCommand(LOWORD(wParam));
            return 0;
        }
        // The commands on the category marks are the category pane's.
        if (HIWORD(wParam) <= 1 && browse::CCategoryTreeCtrl::IsBrowserCommand(LOWORD(wParam)))
        {
            if (CLumioDockingControlBar* categories = GetPane(kCategories))
                categories->SendMessage(WM_COMMAND, LOWORD(wParam), 0);
            return 0;
        }
        // The private folders' commands are the private-folder pane's.
        if (HIWORD(wParam) <= 1 && IsPrivateFolderCommand(LOWORD(wParam)))
        {
            // While private folders are not allowed the command is still used up here, so it does
            // nothing rather than reaching the base class.
            if (CLumioDockingControlBar* privatePane = PrivateFoldersAllowed() ? GetPane(kPrivateFolders) : nullptr)
                privatePane->SendMessage(WM_COMMAND, LOWORD(wParam), 0);
            return 0;
        }
        // Commands that nobody above took share the end of WM_SIZE: the base class runs them, and
        // the tool bar and the busy indicator are brought up to date afterwards, as a command may
        // have changed either.
        [[fallthrough]];
    case WM_SIZE:
    {
        // Minimised: the layout is kept now, as it stood (the close of a
        // minimised frame leaves it).
        if (wParam == SIZE_MINIMIZED && IsIconic(hwnd))
            SaveDockingLayout();
        // A pane or bar shown or hidden: the tool bar's buttons follow.
        const LRESULT result = CBrowser::WindowProc(message, wParam, lParam);
        UpdateToolBarStates();
        PositionBusyAnimation();
        return result;
    }
    case WM_LUMIO_PROGRESS:
        // The folder layer's progress: position 0 starts the indicator, the
        // end stops it, anything between shows its percentage.
        if (busy)
        {
            const int position = int(wParam), total = int(lParam);
            // The end is tested before the start, so an empty job reported as 0 of 0 stops the
            // indicator instead of starting one that would never end. For 40 items, 0 starts it,
            // 10 shows a quarter and 40 stops it.
            if (position == total)
            {
                busy->SetText(CString(), /*repaint=*/FALSE);
                busy->Stop();
            }
            else if (position == 0)
                busy->Start(/*show=*/TRUE);
            else
                busy->SetProgress(position, total);
        }
        return 0;
    case WM_LUMIO_THUMBNAIL_PASS:
        if (busy)
        {
            if (lParam)
            {
                busy->SetText(LoadAppString(kTextThumbnailPass), /*repaint=*/FALSE);
                busy->Start(/*show=*/TRUE);
            }
            else
            {
                busy->SetText(CString(), /*repaint=*/FALSE);
                busy->Stop();
            }
        }
        return 0;
    case WM_CLOSE:
    {
        // While an import runs the browser stays: its window takes the request.
        CLumioApp* app = GetLumioApp();
        CBackgroundEngine* engine = app ? app->GetBackgroundEngine() : nullptr;
        HWND importWindow = nullptr;
        // The import's window is asked to close by a posted message, so this handler does not wait
        // for whatever it asks the user. Returning 0 without the base class keeps the browser
        // open.
        if (engine && engine->GetRunningTaskWindow(kMaskImports, &importWindow))
        {
            if (importWindow && IsWindow(importWindow))
                PostMessageW(importWindow, WM_CLOSE, 0, 0);
            Note(u"browser stays for the import");
            return 0;
        }
        if (!refuseClose)
            PrepareBrowserClose();
        break;
    }
    case WM_SETFOCUS:
    {
        // The component requests go to this browser; the focus to the area it had.
        const LRESULT result = CBrowser::WindowProc(message, wParam, lParam);
        // The base class runs first, and the focus then moves from the frame to the remembered
        // pane or the list.
        RestoreFocus();
        return result;
    }
    case WM_ACTIVATEAPP:
    case WM_ENABLE:
        // The program loses the activation, or a modal dialog disables the
        // frame: where the focus was is kept for its return.
        if (!wParam)
            RememberFocus();
        break;
    case WM_SHOWWINDOW:
        if (!wParam)
            RememberFocus();
        break;
    case WM_BGE_TASKSTATUS:
    {
        // One update for a burst: the reports queued behind this one say nothing more.
        MSG more;
        // Takes the waiting reports off the queue without looking at them. The engine's state is
        // read afresh by UpdateStatusBar, so one update covers them all.
        while (PeekMessageW(&more, hwnd, WM_BGE_TASKSTATUS, WM_BGE_TASKSTATUS, PM_REMOVE))
        {
        }
        UpdateStatusBar(SelectedEntries());
        Note(u"browser engine status");
        return 0;
    }
    case WM_DESTROY:
    {
        // Undoes the AddListener in CreateDockingPanes before the window handle becomes invalid.
        if (CLumioApp* app = GetLumioApp())
            if (CBackgroundEngine* engine = app->GetBackgroundEngine())
                engine->RemoveListener(hwnd);
        // What the panes hold of the folder view's entries goes before it.
        for (const auto& pane : panes)
            pane->OnFrameClosing();
        // The group's other frames go with the browser (a hidden viewer
        // would keep the program running).
        if (!IsOnlineView())
            if (CLumioApp* app = GetLumioApp())
                if (Viewer* viewer = app->GetViewer(this, /*create=*/FALSE); viewer && viewer->GetSafeHwnd())
                    PostMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
        const LRESULT result = CBrowser::WindowProc(message, wParam, lParam);
        // The workers end first; their totals that were not taken are freed with the window.
        sizeWorkers.StopAll();
        scans.reset(); // cancels its scan and waits for its worker
        catalogScanned.clear();
        MSG pending;
        // The range from the file list's message to the burn basket's is meant to include the
        // image basket's, so the three ids have to stay next to each other in that order. Each
        // message carries a text to free.
        while (PeekMessageW(&pending, hwnd, WM_LIST_SIZE_FILELIST, WM_LIST_SIZE_BURNBASKET, PM_REMOVE))
            std::free(reinterpret_cast<void*>(pending.wParam));
        KillTimer(hwnd, kTaskContextTimer);
        KillTimer(hwnd, kViewerAheadTimer);
        KillTimer(hwnd, kCutWatchTimer);
        DropQueuedReports();
        drives.reset(); // no drive report comes after this
        // The panes go while the frame's window still exists.
        for (const auto& pane : panes)
            GetDockManager()->RemoveControlBar(pane.get());
        panes.clear();
        return result;
    }
    default:
        if (message == BCGM_CUSTOMIZETOOLBAR)
        {
            OnCustomization(wParam != 0);
            return 0;
        }
        // The kit closes a pane whose caption's close button was pressed.
        if (message == BCGM_ON_PRESS_CLOSE_BUTTON)
        {
            // A tabbed bar closes its tab in front.
            HWND closing = nullptr;
            if (auto* bar = reinterpret_cast<CBCGPDockingControlBar*>(lParam))
            {
                // The window found here is used only for the note. With a tab group the note names
                // the tab in front, as that is the one being closed, rather than the container.
                closing = bar->GetSafeHwnd();
                if (auto* tabbed = dynamic_cast<CBCGPTabbedControlBar*>(bar))
                    if (CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow(); tabs && tabs->GetActiveTab() >= 0)
                        if (CWnd* front = tabs->GetTabWnd(tabs->GetActiveTab()))
                            closing = front->GetSafeHwnd();
            }
            Note(u"browser pane closes " + Num(closing ? ::GetDlgCtrlID(closing) : 0));
            return 0;
        }
        break;
    }
    return CBrowser::WindowProc(message, wParam, lParam);
}

namespace
{
std::unique_ptr<CBrowser> MakeBrowserFrame(COptions* options) { return std::make_unique<CBrowserFrame>(options); }
} // namespace

namespace
{
// The folder kinds of the private folders: the store and a private archive in it.
constexpr int kPrivateStoreKind = 7;
// Other code recognises a private archive by FOLDER_PRIVATE_ARCHIVE; the numbers here are used
// only by IsPrivateFolder below.
constexpr int kPrivateArchiveKind = 8;

// A private folder, or the private folders' root.
bool IsPrivateFolder(const DirEntryRefCountPtr& folder)
{
    // No folder counts as not private. Otherwise any one sign is enough: the entry is the private
    // folders' root, is marked private itself, or has one of the two folder kinds.
    if (folder.IsNull())
        return false;
    const int kind = folder->GetFolderKind();
    return folder->IsPrivateFoldersEntry() || folder->IsPrivateEntry() || kind == kPrivateStoreKind ||
           kind == kPrivateArchiveKind;
}

// The private folders close, in each browser while its entries still know
// they are private: a browser showing one of them shows nothing, and its
// image basket lets go of their pictures.
void FollowPrivateFoldersClosing(IBrowser& host)
{
    // Browsing to an empty table makes the view show nothing. A host that is not a CBrowser has no
    // view to clear, but its image basket is still looked after by the last line.
    if (auto* browser = dynamic_cast<CBrowser*>(&host))
        if (IBrowserFolderView* view = browser->GetFolderView(); view && IsPrivateFolder(view->GetShownFolder()))
            browser->BrowseFolders(CDirRefTable(), 0, 0);
    ImageBasketFollowsPrivateClosing(host);
}
} // namespace

// Registers this frame as the kind of browser to make and hooks the closing of the private
// folders. It has to run before the first browser is made, as a maker set later cannot affect
// frames that already exist.
void InstallBrowserFrame()
{
    SetBrowserMaker(&MakeBrowserFrame);
    CPrivateFolderTreeBar::SetClosingFollower(&FollowPrivateFoldersClosing);
}
