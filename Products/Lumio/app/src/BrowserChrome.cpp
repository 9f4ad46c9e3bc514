// The browser window's chrome as far as the browser is built: a menu bar
// (the top-level items of menu 2 as buttons that open their popups, the mode
// switch at its right end), the
// program's tool bar, its status bar, and a client area naming the folder
// shown and the catalog folder. The file list comes into that client area.
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/ViewFilter.h"

#include "BrowserOptionsCommand.h" // RunFiltersDialog

#include "Common/foundation/HelpBridge.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/SpecialFolders.h"
#include "Common/foundation/MenuPruning.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/Workspace.h"
#include "Products/Lumio/app/AppServices.h"
#include "Common/foundation/FeatureFlags.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/LumioToolbarCustomize.h"
#include "Products/Lumio/app/UpdateCheck.h"
#include "Products/Lumio/app/UsageTracker.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/FileListOptions.h"

#include <algorithm>
#include "Products/Lumio/app/FolderWatcher.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Common/items/BrowseParams.h"

#include <vector>

namespace
{
constexpr UINT kBrowserMenu = 2;
constexpr UINT kBrowserAccelerators = 2;
// The browser's section of the window kit's workspace.
constexpr WCHAR kWorkspaceSection[] = u"Browser";
constexpr int kClassNameChars = 64;
// The help topic of the browser's file list, the one area it has yet.
constexpr DWORD kHelpTopicFileList = 20;

// Commands of menu 2 and the tool bar the browser serves today.
enum : UINT
{
    ID_NEXTIMAGE = 1992,
    ID_PREVIMAGE = 1993,
    ID_VIEW_CUSTOMIZE = 2016,
    ID_FORWARD = 2021,
    ID_UP = 2022,
    ID_FILE_GOTOFILE = 2064,
    ID_BROWSEFOLDER = 2139,
    ID_VIEW_REFRESH = 2143,
    ID_BACKSPACE = 2157,
    ID_MENU_BACK = 2172,
    ID_FAVORITE = 2376, // the favourites' menu placeholders: nothing to do
    ID_FAVORITE_MORE = 2377,
    ID_VIEW_CHECKFORNEWFILES = 2398,
    ID_VIEW_AUTOCHECKFORNEWFILES = 2399,
    ID_BROWSE_DEFAULT_FOLDER = 21777,
    ID_VIEW_FILTERS = 12262,
    ID_DROPDOWN_PATHBOX = 2194,
    ID_FILE_NEW_WINDOW = 2024,
    ID_FILE_EXIT = 2030,
    ID_TOOLS_OPTIONS = 2050,
    ID_HELP_CONTENTS = 2211,
    ID_HELP_STARTUP_WIZARD = 21513,
    ID_TB_BACK = 2222,
    ID_TB_FORWARD = 2223,
    ID_TB_REFRESH = 2224,
    ID_SHOW_FOLDERS = 1568, // the pane-show commands, 1568-1577
    ID_SHOW_FAVOURITES = 1577,
    ID_VIEW_FAVOURITES = 1997,
    ID_VIEW_PROPERTIES2 = 2004, // no pane
    ID_VIEW_IMAGEBASKETBAR = 2008,
    ID_VIEW_MENU = 2149,
    ID_VIEW_STATUSBAR1 = 2151,
    ID_VIEW_TOOLBAR1 = 2154,
};

// The child ids of the tool bar and the status bar.
constexpr int kToolBarId = 0xE901;
constexpr int kStatusBarId = 0xE902;

// The client area's texts and the tool bar's name.
enum : UINT
{
    kTextFolder = 22150,
    kTextCatalog = 22151,
    kTextToolBar = 22156,
};

constexpr int kViewMargin = 12;  // pixels between the client area's edge and its text

// The status bar's panes: the folder and the catalog folder share the room
// the information pane and the two background-task panes leave.
enum : UINT
{
    kFolderPane = 0,
    kCatalogPane = 1,
};
constexpr int kInfoPaneWidth = 120;
constexpr int kTaskPaneWidth = 90;


std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }

int Height(HWND window)
{
    RECT r{};
    if (!window || !GetWindowRect(window, &r))
        return 0;
    return r.bottom - r.top;
}

// The parent folder of a path; the root is its own parent.
// A bar shown in its frame (the frame itself may still be hidden).
bool ShownBar(HWND bar)
{
    return bar && (GetWindowLongPtrW(bar, GWL_STYLE) & WS_VISIBLE);
}

// The window that shows a pane: its mini frame while it floats.
HWND PaneWindow(CBCGPDockingControlBar* pane)
{
    return pane->IsFloating() ? pane->GetRootWindow() : pane->GetSafeHwnd();
}

std::u16string ParentOf(const std::u16string& folder)
{
    std::u16string path = folder;
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    const std::size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return path;
    return slash == 0 ? u"/" : path.substr(0, slash);
}
} // namespace

// The browser's bars and panes shown and hidden, and their states.
class CBrowser::Commands : public CCmdTarget
{
public:
    explicit Commands(CBrowser& browser) : browser(browser) {}
    // The browse mode's frame's own commands follow the browser's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override
    {
        if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
        CCmdTarget* own = browser.GetFrameCommands();
        return own && own->OnCmdMsg(id, code, extra, handlerInfo);
    }

private:
    HWND BarOf(UINT id) const
    {
        switch (id)
        {
        case ID_VIEW_MENU: return browser.menuBar ? browser.menuBar->m_hWnd : nullptr;
        case ID_VIEW_STATUSBAR1: return browser.GetStatusBar();
        default: return browser.GetToolBar();
        }
    }
    // A bar shows when hidden and hides when shown, at once.
    void OnBar(UINT id)
    {
        if (const HWND bar = BarOf(id))
        {
            ShowWindow(bar, ShownBar(bar) ? SW_HIDE : SW_SHOW);
            browser.LayoutChrome();
        }
    }
    void OnUpdateBar(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck(ShownBar(BarOf(ui->m_nID)) ? 1 : 0);
    }
    // The docking pane of a toggle's id; 2004 has none, nor has a pane that
    // was not made (its feature is off).
    CBCGPDockingControlBar* PaneOf(UINT id) const
    {
        return id == ID_VIEW_PROPERTIES2 || !browser.dockManager ? nullptr : browser.dockManager->FindBarByID(id);
    }
    void OnPane(UINT id)
    {
        CBCGPDockingControlBar* pane = PaneOf(id);
        if (pane && !pane->GetSafeHwnd())
            pane = nullptr;
        browser.OnTogglePane(pane, id);
        if (!pane)
            return;
        // A tab shows and hides its tab; the tabbed bar shows while one of its tabs does.
        const bool show = !pane->IsVisible();
        pane->ShowControlBar(show, /*delay=*/FALSE, /*activate=*/show);
        // A pane that shows takes the preview settings as they are now.
        if (show)
            browser.AnnounceOptionsChanged(CBrowser::kPreviewOptionsChanged, /*rescan=*/0);
        SetWindowPos(PaneWindow(pane), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        browser.LayoutChrome();
    }
    // The pane-show commands (1568-1577) in the toggles' pane order: the pane
    // shows, in front among its tabs, and takes the keyboard focus.
    void OnShowPane(UINT id)
    {
        static const UINT toggles[] = {2001, 2002, 2007, 2005, 2006, 2003, 2008, 2000, 1998, 1997};
        const UINT toggle = toggles[id - ID_SHOW_FOLDERS];
        if (CBCGPDockingControlBar* pane = PaneOf(toggle); pane && pane->GetSafeHwnd())
        {
            pane->ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/TRUE);
            SetWindowPos(PaneWindow(pane), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ::SetFocus(pane->GetSafeHwnd());
        }
        browser.LayoutChrome();
    }
    void OnUpdatePane(CCmdUI* ui)
    {
        CBCGPDockingControlBar* pane = PaneOf(ui->m_nID);
        ui->Enable(TRUE);
        ui->SetCheck(pane && pane->GetSafeHwnd() && (pane->IsVisible() || pane->IsAutoHideMode()) ? 1 : 0);
    }

    // Back, Forward, Up and the selected file's folder: whether they can go.
    void OnUpdateNavigation(CCmdUI* ui)
    {
        switch (ui->m_nID)
        {
        case ID_TB_BACK:
        case ID_MENU_BACK: ui->Enable(browser.CanGoBack()); break;
        case ID_TB_FORWARD:
        case ID_FORWARD: ui->Enable(browser.CanGoForward()); break;
        case ID_FILE_GOTOFILE: ui->Enable(browser.CanGoToSelectedFile()); break;
        case ID_BROWSEFOLDER: ui->Enable(browser.CanBrowseSelectedFolder()); break;
        case ID_NEXTIMAGE:
        case ID_PREVIMAGE:
        {
            IBrowserFolderView* view = browser.GetFolderView();
            ui->Enable(view && view->CanStepFocus(ui->m_nID == ID_NEXTIMAGE));
            break;
        }
        case ID_FAVORITE:
        case ID_FAVORITE_MORE: ui->Enable(TRUE); break;
        case ID_BACKSPACE: ui->Enable(browser.CanGoUp() && browser.IsListActive()); break;
        case ID_VIEW_AUTOCHECKFORNEWFILES:
            ui->Enable(TRUE);
            ui->SetCheck(browser.IsAutoCheckingForNewFiles() ? 1 : 0);
            break;
        default: ui->Enable(browser.CanGoUp()); break;
        }
    }

    CBrowser& browser;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBrowser::Commands, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_TB_BACK, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_TB_FORWARD, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_MENU_BACK, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_FORWARD, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_BROWSEFOLDER, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_NEXTIMAGE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_PREVIMAGE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_FAVORITE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_BACKSPACE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_FAVORITE_MORE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_UP, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_FILE_GOTOFILE, OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_VIEW_AUTOCHECKFORNEWFILES, OnUpdateNavigation)
ON_COMMAND_RANGE(ID_VIEW_MENU, ID_VIEW_MENU, OnBar)
ON_COMMAND_RANGE(ID_VIEW_STATUSBAR1, ID_VIEW_STATUSBAR1, OnBar)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR1, ID_VIEW_TOOLBAR1, OnBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_MENU, OnUpdateBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUSBAR1, OnUpdateBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR1, OnUpdateBar)
ON_COMMAND_RANGE(ID_VIEW_FAVOURITES, ID_VIEW_IMAGEBASKETBAR, OnPane)
ON_COMMAND_RANGE(ID_SHOW_FOLDERS, ID_SHOW_FAVOURITES, OnShowPane)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_FAVOURITES, ID_VIEW_IMAGEBASKETBAR, OnUpdatePane)
END_MESSAGE_MAP()

CCmdTarget* CBrowser::GetCommandStates() const { return commands.get(); }

CSelectionProperties* CBrowser::GetSelectionProperties(BOOL fileListOnly)
{
    (void)fileListOnly;
    CSelectionProperties* list = folderView ? folderView->GetSelectionProperties() : nullptr;
    if (list)
        return list;
    noSelection.Reset();
    return &noSelection;
}

void CBrowser::ComputeSelectionProperties(CDirRefTable entries)
{
    GetSelectionProperties(/*fileListOnly=*/FALSE)->Compute(entries);
}

void CBrowser::ShowToolBarMenu(POINT screen)
{
    // The panes of switched-off features: {feature, sub-menu, command}.
    static const FeatureMenuEntry kPaneEntries[] = {{28, 0, 2006}, {33, 0, 1998}, {34, 0, 2008},
                                                    {35, 0, 1999}, {32, 0, 2000}, {36, 0, 2005}};
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kToolBarMenu));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    // The customisation and its separator only over the shown tool bar.
    if (popup && (!ShownBar(GetToolBar()) || !PtInRect(&frame, screen)))
        for (int i = 0; i < 2 && GetMenuItemCount(popup) > 0; ++i)
            DeleteMenu(popup, static_cast<UINT>(GetMenuItemCount(popup) - 1), MF_BYPOSITION);
    RemoveUnavailableMenuItems(menu, kPaneEntries, static_cast<int>(std::size(kPaneEntries)));
    if (popup)
    {
        if (CBCGPContextMenuManager* manager = GetContextMenuManager())
            manager->TrackPopupMenu(popup, screen.x, screen.y, hwnd);
        else
            TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
    }
    DestroyMenu(menu);
}

std::u16string CBrowser::GetStartFolder() const
{
    if (!browsed && viewFilter && viewFilter->HasRestoredScope())
        return viewFilter->GetFolderPaths().front();
    return GetDefaultFolder();
}

std::u16string CBrowser::GetDefaultFolder() const
{
    if (COptions* store = GetOptions())
    {
        ITEMIDLIST* list = nullptr;
        if (store->GetBrowserOptions().Lock()->GetDefaultFolder(&list) && list)
        {
            WCHAR path[MAX_PATH] = {};
            const BOOL found = SHGetPathFromIDListW(list, path);
            ShellFree(list);
            if (found && path[0])
                return path;
        }
    }
    CWideString name, parsing;
    GetPicturesFolderInfo(name, parsing);
    return parsing.GetText();
}

void CBrowser::CheckForNewFiles()
{
    // Each folder shown is listed again, what is selected kept.
    for (const std::u16string& folder : GetShownFolders())
        Note(u"browser check for new files " + folder);
    if (folderView && !currentFolder.empty())
        folderView->ShowFolder(currentFolder);
}

BOOL CBrowser::IsAutoCheckingForNewFiles() const
{
    COptions* store = GetOptions();
    return !store || store->GetFileListOptions().Lock()->autoRefresh != 0;
}

void CBrowser::ToggleAutoCheckForNewFiles()
{
    const BOOL on = !IsAutoCheckingForNewFiles();
    if (COptions* store = GetOptions())
        store->GetFileListOptions().Lock()->autoRefresh = on ? 1 : 0;
    Note(on ? u"browser watch on" : u"browser watch off");
    if (on)
        RenewWatchedFolders();
    else
    {
        folderWatcher->Unwatch(watchedFolders, /*pause=*/FALSE);
        watchedFolders.clear();
    }
}

namespace
{
CBrowser::CategoryReader& CategoryReaderHook()
{
    static CBrowser::CategoryReader reader;
    return reader;
}
} // namespace

void CBrowser::OnCreated()
{
    AttachOwnNotices();
    // The bar classes are registered on first use, as the frame kit does.
    const INITCOMMONCONTROLSEX bars{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&bars);
    CWnd* frame = CWnd::FromHandle(hwnd);
    // The menu bar prunes what it loads and adds the plug-ins' commands.
    menuBar = std::make_unique<CLumioMenuAndModeBar>(CLumioMenuBar::Options{
        .commands = GetPlugInCommandTable(),
        .paneExtensions = GetPaneExtensionTable(),
        .kind = CLumioMenuBar::kBrowserMenu,
        .positions = {kPlugInMenuPositions[0], kPlugInMenuPositions[1], kPlugInMenuPositions[2],
                      kPlugInMenuPositions[3]}});
    if (menuBar->CreateWithModeBar(frame) &&
        menuBar->CreateFromMenu(LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowserMenu))))
        menuBar->SetMode(CModeBar::kBrowse);
    else
        menuBar.reset();
    CString section;
    if (CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace())
        section = workspace->GetRegSectionPath(kWorkspaceSection);
    if (!CreateToolBars(section.GetString()))
        toolBar.reset();
    statusBar = std::make_unique<CLumioStatusBar>();
    if (statusBar->Create(frame, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, kStatusBarId))
    {
        static const UINT panes[] = {kFolderPane, kCatalogPane, CLumioStatusBar::kInfoPane,
                                     CLumioStatusBar::kTasksPane, CLumioStatusBar::kImportPane};
        statusBar->SetIndicators(panes, static_cast<int>(std::size(panes)));
        statusBar->SetPaneStyle(kFolderPane, SBPS_STRETCH);
        statusBar->SetPaneStyle(kCatalogPane, SBPS_STRETCH);
        statusBar->SetPaneWidth(statusBar->CommandToIndex(CLumioStatusBar::kInfoPane), kInfoPaneWidth);
        statusBar->SetPaneWidth(statusBar->CommandToIndex(CLumioStatusBar::kTasksPane), kTaskPaneWidth);
        statusBar->SetPaneWidth(statusBar->CommandToIndex(CLumioStatusBar::kImportPane), kTaskPaneWidth);
        statusBar->SetIndicatorEntry(nullptr);
        if (CLumioApp* app = GetLumioApp())
            statusBar->SetBackgroundEngine(app->GetBackgroundEngine());
    }
    else
        statusBar.reset();
    commands = std::make_unique<Commands>(*this);
    if (BrowserFolderViewMaker maker = GetBrowserFolderViewMaker())
        folderView = maker(*this, hwnd);
    // The browse mode's frame docks its panes around the view.
    CreateDockingPanes();
    // The shortcuts the last browser left.
    LoadKeyboardState();
    // The category shortcuts follow their categories (the catalog's tree, read again on demand).
    CCategoryTreeCtrl::Loader loader = [this] {
        const CategoryReader& reader = CategoryReaderHook();
        return reader ? reader(*this) : ReadCatalogCategories(GetDatabase());
    };
    categoryTree = std::make_unique<CCategoryTreeCtrl>(loader);
    categoryTree->ReloadCategories();
    categoryKeys = std::make_unique<CCategoryAccelUpdater>(
        this, CCategoryAccelUpdater::TreeSource([this] { return GetCategoryAssignTree(); }), loader);
    LayoutChrome();
    ShowFolderInChrome();
    viewFilter = MakeViewFilter(ViewFilterStart{.browser = this, .listWindow = hwnd, .quiet = FALSE});
    PostMessageW(hwnd, WM_LUMIO_BROWSERCREATED, 0, 0);
}

BOOL CBrowser::CreateToolBars(LPCWSTR section)
{
    toolBar = std::make_unique<CLumioToolBar>();
    if (!toolBar->Create(CWnd::FromHandle(hwnd), WS_CHILD | WS_VISIBLE | CBRS_TOP, kToolBarId))
        return FALSE;
    // The defaults take their labels from the commands' strings on reset.
    for (const UINT command : {ID_TB_BACK, ID_TB_FORWARD, ID_UP, ID_TB_REFRESH})
        toolBar->InsertButton(CBCGPToolbarButton(command, -1, nullptr));
    toolBar->SetDefaultButtons();
    toolBar->RestoreOriginalState();
    // The browser's tool bar is the one offered on the Toolbars page.
    toolBar->SetListed(1);
    // The user's own buttons, as the last browser left them.
    if (section && *section)
        toolBar->LoadState(section);
    SetWindowTextW(toolBar->m_hWnd, Text(kTextToolBar).c_str());
    return TRUE;
}

void CBrowser::SaveWorkspaceState()
{
    CBCGPWorkspace* workspace = CBCGPWorkspace::GetWorkspace();
    if (!workspace)
        return;
    const CString section = workspace->GetRegSectionPath(kWorkspaceSection);
    if (toolBar && toolBar->m_hWnd)
        toolBar->SaveState(section.GetString());
}

HWND CBrowser::GetToolBar() const { return toolBar ? toolBar->m_hWnd : nullptr; }

HWND CBrowser::GetStatusBar() const { return statusBar ? statusBar->m_hWnd : nullptr; }

BOOL CBrowser::TranslateKeys(MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !IsWindow(hwnd))
        return FALSE;
    HACCEL table = GetAccelerators();
    if (!table)
        return FALSE;
    // Keys typed into the filter bar's boxes, or into any edit field, are their own.
    if (viewFilter && viewFilter->IsFilterBarActive())
        return FALSE;
    if (HWND focus = GetFocus())
    {
        WCHAR className[kClassNameChars] = {};
        GetClassNameW(focus, className, kClassNameChars);
        if (_wcsicmp(className, u"Edit") == 0)
            return FALSE;
    }
    return TranslateAcceleratorW(hwnd, table, msg) != 0;
}

HACCEL CBrowser::GetAccelerators()
{
    if (ownTableSet)
        return ownAccelerators;
    if (!accelerators)
        accelerators = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowserAccelerators));
    return accelerators;
}

LRESULT CBrowser::OnModeChosen(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_MODE_ORGANISE: return 1; // the browse mode is this one
    case WM_MODE_VIEW:
    {
        Note(u"browser mode " + win32::Utf8ToUtf16(std::to_string(CModeBar::kView)));
        // The selection; with one entry selected, the list widens it and
        // the focused entry is where the viewer starts.
        ViewEntriesRequest request;
        if (folderView)
            request.entries = folderView->GetSelectedEntries();
        const DirEntryRefCountPtr focused = folderView ? folderView->GetFocusedEntry() : DirEntryRefCountPtr();
        if (request.entries.GetCount() == 1 && !focused.IsNull())
            for (int i = 0; i < request.entries.GetCount(); ++i)
                if (!request.entries.GetAt(i).IsNull() &&
                    request.entries.GetAt(i)->GetUniqueID() == focused->GetUniqueID())
                    request.focus = i;
        request.showOnly = request.entries.GetCount() > 1 ? 1 : 0;
        ViewEntries(request);
        return 1;
    }
    case WM_MODE_EDIT:
        Note(u"browser mode " + win32::Utf8ToUtf16(std::to_string(CModeBar::kEdit)));
        // Editing or developing, as the selection's pictures ask.
        SendMessageW(hwnd, WM_COMMAND, kEditAsNeededCommand, 0);
        return 1;
    default:
        // The online frame (wParam 1) or its special view (2).
        Note(u"browser mode " +
             win32::Utf8ToUtf16(std::to_string(wParam == 2 ? CModeBar::kOnlineSpecial : CModeBar::kOnline)));
        return 1;
    }
}

void CBrowser::SetCategoryReader(CategoryReader reader)
{
    CategoryReaderHook() = std::move(reader);
}

void CBrowser::OnIdleUpdate()
{
    Note(u"browser idle update");
    RefreshCategoryCommands();
}

void CBrowser::RefreshCategoryCommands()
{
    // The menus list the least control's categories: read again too while
    // the shortcuts follow another tree.
    if (categoryTree && GetCategoryAssignTree() != categoryTree.get())
        categoryTree->ReloadCategories();
    if (categoryKeys)
        categoryKeys->RefreshBindings();
}

void CBrowser::OnCreationFinished()
{
    // The panes entered meanwhile go where the last browser left them.
    OnDockingLayoutLoaded(LoadDockingLayout());
    // The panes take their edges' room, the view the centre.
    LayoutChrome();
    // The user's category shortcuts as the table holds them now.
    if (categoryKeys)
        categoryKeys->CaptureBindings();
    CLumioApp* app = GetLumioApp();
    if (!app)
        return;
    if (RunStartupWork())
        StartUpdateCheck({.product = app->GetProductDescription(), .usageCount = app->GetUsageCount()},
                         /*manual=*/FALSE);
    // The catalog maintenance that finds an older catalog to convert is not
    // built: the wizard starts at its first page for a new catalog.
    if (IsFeatureAvailable(CGlobalOptions::kStartupWizardFeature) && app->GetGlobalOptions().showStartupWizard)
        app->RunStartupWizard(hwnd, /*viewer=*/0, /*catalogFound=*/0);
}

RECT CBrowser::GetDockingRoom() const
{
    RECT r{};
    GetClientRect(hwnd, &r);
    // A tool bar hidden on the Toolbars page takes no room.
    const HWND tools = GetToolBar();
    r.top += (menuBar && ShownBar(menuBar->m_hWnd) ? Height(menuBar->m_hWnd) : 0) + (ShownBar(tools) ? Height(tools) : 0);
    if (ShownBar(GetStatusBar()))
        r.bottom -= Height(GetStatusBar());
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

RECT CBrowser::GetViewRect() const
{
    // What the docked panes leave of the room between the bars.
    return CBCGPDockManager::AdjustDockingLayout(hwnd, GetDockingRoom(), /*apply=*/FALSE);
}

void CBrowser::LayoutChrome()
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left;
    int top = 0;
    if (menuBar && ShownBar(menuBar->m_hWnd))
    {
        const int height = menuBar->GetMenuBarHeight();
        MoveWindow(menuBar->m_hWnd, 0, top, width, height, TRUE);
        top += height;
    }
    if (HWND bar = GetToolBar(); ShownBar(bar))
    {
        SendMessageW(bar, TB_AUTOSIZE, 0, 0);
        const int height = Height(bar);
        MoveWindow(bar, 0, top, width, height, TRUE);
        top += height;
    }
    if (statusBar && ShownBar(statusBar->m_hWnd))
    {
        const int height = CBCGPStatusBar::kHeight;
        MoveWindow(statusBar->m_hWnd, 0, client.bottom - height, width, height, TRUE);
        statusBar->RecalcLayout();
    }
    // The docked panes take their edges' room; the view gets the centre.
    const RECT view = CBCGPDockManager::AdjustDockingLayout(hwnd, GetDockingRoom());
    if (folderView)
        folderView->MoveTo(view);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CBrowser::ShowFolderInChrome()
{
    if (folderView)
        folderView->ShowFolders(ListedFolders());
    ShowFolderInStatusBar();
}

void CBrowser::ShowFolderInStatusBar()
{
    if (!statusBar)
        return;
    const std::u16string folder = Text(kTextFolder) + u" " + currentFolder;
    std::u16string catalog = Text(kTextCatalog) + u" ";
    if (CLumioApp* app = GetLumioApp())
        catalog += app->GetCatalogFolder();
    statusBar->SetPaneText(kFolderPane, folder.c_str());
    statusBar->SetPaneText(kCatalogPane, catalog.c_str());
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CBrowser::PaintView()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    const RECT view = GetViewRect();
    FillRect(dc, &view, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    std::u16string catalog;
    if (CLumioApp* app = GetLumioApp())
        catalog = app->GetCatalogFolder();
    const std::u16string lines[] = {Text(kTextFolder) + u" " + currentFolder, Text(kTextCatalog) + u" " + catalog};
    RECT line = view;
    InflateRect(&line, -kViewMargin, -kViewMargin);
    for (const auto& text : lines)
    {
        const int height = DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
                                     DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        line.top += height + kViewMargin / 2;
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

bool CBrowser::OnCommand(UINT id)
{
    // The command's name goes to the usage recorder before it runs.
    CLumioUsageTracker::GetInstance()->RecordCommand(id);
    switch (id)
    {
    case ID_FILE_EXIT:
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return true;
    case ID_FILE_NEW_WINDOW:
        if (CLumioApp* app = GetLumioApp())
            app->CreateBrowser(currentFolder, TRUE);
        return true;
    case ID_UP:
        GoUp();
        return true;
    case ID_BACKSPACE:
        // Up from the list only: the panes keep Backspace for themselves.
        if (IsListActive())
            GoUp();
        return true;
    case ID_FILE_GOTOFILE:
        GoToSelectedFile();
        return true;
    case ID_BROWSEFOLDER:
        BrowseSelectedFolder();
        return true;
    case ID_NEXTIMAGE:
    case ID_PREVIMAGE:
        if (folderView)
        {
            folderView->StepFocus(id == ID_NEXTIMAGE);
            const DirEntryRefCountPtr focused = folderView->GetFocusedEntry();
            const CWideString path = focused.IsNull() ? CWideString() : focused->GetPath(/*followShortcut=*/FALSE);
            Note(u"browser focus item " + std::u16string(path.GetText() ? path.GetText() : u""));
        }
        return true;
    case ID_FAVORITE:
    case ID_FAVORITE_MORE:
        return true;
    case ID_VIEW_FILTERS:
        OnFilters();
        return true;
    case ID_DROPDOWN_PATHBOX:
        if (folderView)
            folderView->DropDownPathBox();
        return true;
    case ID_BROWSE_DEFAULT_FOLDER:
        GoTo(GetDefaultFolder());
        return true;
    case ID_VIEW_CHECKFORNEWFILES:
        CheckForNewFiles();
        return true;
    case ID_VIEW_AUTOCHECKFORNEWFILES:
        ToggleAutoCheckForNewFiles();
        return true;
    case ID_TB_REFRESH:
    case ID_VIEW_REFRESH:
        Refresh();
        return true;
    case ID_TOOLS_OPTIONS:
        ShowOptionsDialog(/*page=*/-1);
        return true;
    case kThumbnailOptionsCommand:
        ShowOptionsDialog(kThumbnailDisplayPage);
        return true;
    case ID_VIEW_CUSTOMIZE:
    {
        // The sheet deletes itself; its end hands the shortcuts to the other browsers.
        auto* sheet = new CLumioToolbarCustomize(CWnd::FromHandle(hwnd), CLumioToolbarCustomize::kBrowserFrame);
        if (!sheet->Create())
            delete sheet;
        return true;
    }
    case kCatalogOptimizeCommand:
        OnCatalogOptimize();
        return true;
    case kImportDescriptionsCommand:
        OnImportDescriptions();
        return true;
    case ID_HELP_CONTENTS:
        ::HtmlHelpW(hwnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpTopicFileList);
        return true;
    case ID_HELP_STARTUP_WIZARD:
        if (CLumioApp* app = GetLumioApp())
            app->RunStartupWizard(hwnd, /*viewer=*/0, /*catalogFound=*/0);
        return true;
    case ID_TB_BACK:
    case ID_MENU_BACK:
        GoBack();
        return true;
    case ID_TB_FORWARD:
    case ID_FORWARD:
        GoForward();
        return true;
    default:
        // The bars' and panes' toggles.
        return commands && commands->OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, nullptr);
    }
}

void CBrowser::OnFilters()
{
    if (RunFiltersDialog(hwnd, GetOptions()) != IDOK)
        return;
    // The folders shown are listed again under the new filters, and the
    // observers hear that the filters changed.
    Rescan();
    UpdateType changed;
    changed.kind = kUpdateFiltersChanged;
    Notify(&changed);
    const int shown = folderView ? folderView->GetShownEntries().GetCount() : 0;
    Note(u"browser filters changed " + win32::Utf8ToUtf16(std::to_string(shown)));
}

CBrowser::BrowseStep CBrowser::CurrentStep() const
{
    return BrowseStep{currentFolder, moreFolders, viewFilter ? viewFilter->TakeStep() : nullptr};
}

void CBrowser::ShowStep(const BrowseStep& step)
{
    if (step.catalog && viewFilter)
    {
        viewFilter->ShowStep(*step.catalog);
        Note(u"browser catalog step");
        return;
    }
    Navigate(step.folder, step.more);
}

void CBrowser::GoBack()
{
    if (back.empty())
        return;
    forward.push_back(CurrentStep());
    const BrowseStep to = back.back();
    back.pop_back();
    ShowStep(to);
}

void CBrowser::GoForward()
{
    if (forward.empty())
        return;
    back.push_back(CurrentStep());
    const BrowseStep to = forward.back();
    forward.pop_back();
    ShowStep(to);
}

void CBrowser::BrowseCatalog(const CatalogScope& scope)
{
    if (!viewFilter)
        return;
    if (scope.IsEmpty())
    {
        // Nothing marked: the folder again, when the list left it.
        if (viewFilter->ShowsCatalog())
        {
            back.push_back(CurrentStep());
            forward.clear();
            Navigate(currentFolder, moreFolders);
        }
        return;
    }
    BrowseStep left = CurrentStep();
    if (viewFilter->BrowseCatalog(scope))
    {
        back.push_back(std::move(left));
        forward.clear();
        Note(u"browser catalog browse");
    }
}

void CBrowser::ApplyCalendarRanges(const std::vector<CCalendarDateRange>& ranges, int modifying)
{
    // The filter treats a Ctrl change as any other.
    (void)modifying;
    CatalogScope scope;
    for (const CCalendarDateRange& range : ranges)
    {
        FILETIME start{}, end{};
        range.GetStart(start);
        range.GetEnd(end);
        scope.dateRanges.emplace_back(start, end);
    }
    BrowseCatalog(scope);
}

void CBrowser::IsCalendarFilterActive(int* active)
{
    if (active && viewFilter)
        *active = viewFilter->ShowsCatalog() && (viewFilter->GetMode() & kViewFilterModeCalendar) ? 1 : 0;
}

namespace
{
// The folder the one selected item leads to (a link's target folder); empty
// when the selection is not one folder.
std::u16string SelectedFolder(IBrowserFolderView* view)
{
    const CDirRefTable selected = view ? view->GetSelectedEntries() : CDirRefTable();
    if (selected.GetCount() != 1 || selected.GetAt(0).IsNull())
        return {};
    const DirEntryRefCountPtr& entry = selected.GetAt(0);
    if (!entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE))
        return {};
    const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
    return path.GetText() ? path.GetText() : u"";
}
} // namespace

BOOL CBrowser::CanBrowseSelectedFolder() { return !SelectedFolder(folderView.get()).empty(); }

void CBrowser::BrowseSelectedFolder()
{
    const std::u16string folder = SelectedFolder(folderView.get());
    if (!folder.empty())
        GoTo(folder);
}

void CBrowser::BrowseFolders(CDirRefTable folders, int, int)
{
    std::vector<std::u16string> paths;
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        if (folders.GetAt(i).IsNull())
            continue;
        const CWideString path = folders.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        if (path.GetText() && *path.GetText())
            paths.emplace_back(path.GetText());
    }
    if (!paths.empty())
    {
        GoTo(paths.front(), std::vector<std::u16string>(paths.begin() + 1, paths.end()));
        return;
    }
    // No folders (every folder taken out of the scope, the private folders
    // closed under the list): the list shows nothing, a step of the history.
    if (currentFolder.empty() && moreFolders.empty())
        return;
    back.push_back(CurrentStep());
    forward.clear();
    currentFolder.clear();
    moreFolders.clear();
    if (viewFilter)
        viewFilter->SetFolderPaths({});
    if (folderView)
        folderView->ShowFolders({});
    UpdateTitle();
    RenewWatchedFolders();
    Note(u"browser folder none");
}

BOOL CBrowser::Refresh()
{
    if (!refreshAllowed)
        return FALSE;
    refreshAllowed = false;
    // A catalog browse is asked again; a folder is listed again.
    if (const auto step = viewFilter && viewFilter->ShowsCatalog() ? viewFilter->TakeStep() : nullptr)
        viewFilter->ShowStep(*step);
    else
        Navigate(currentFolder, moreFolders);
    SetTimer(hwnd, kRefreshTimer, kRefreshSpacing, nullptr);
    return TRUE;
}

BOOL CBrowser::CanGoUp() const { return !currentFolder.empty() && ParentOf(currentFolder) != currentFolder; }

void CBrowser::GoUp()
{
    if (!CanGoUp())
        return;
    const std::u16string left = currentFolder;
    GoTo(ParentOf(currentFolder));
    if (folderView)
        folderView->SelectPath(left);
}

namespace
{
// The one selected item's target (a link's, when it exists) and whether it is a link.
bool SelectedTarget(IBrowserFolderView* view, std::u16string& target, bool& link)
{
    const CDirRefTable selected = view ? view->GetSelectedEntries() : CDirRefTable();
    if (selected.GetCount() != 1 || selected.GetAt(0).IsNull())
        return false;
    const DirEntryRefCountPtr& entry = selected.GetAt(0);
    const CWideString own = entry->GetPath(/*followShortcut=*/FALSE);
    target = own.GetText() ? own.GetText() : u"";
    link = false;
    if (entry->IsShortcut())
    {
        const CWideString to = entry->GetPath(/*followShortcut=*/TRUE);
        if (to.GetText() && *to.GetText() && target != to.GetText() &&
            GetFileAttributesW(to.GetText()) != INVALID_FILE_ATTRIBUTES)
        {
            target = to.GetText();
            link = true;
        }
    }
    return !target.empty();
}
} // namespace

BOOL CBrowser::CanGoToSelectedFile()
{
    std::u16string target;
    bool link = false;
    if (!SelectedTarget(folderView.get(), target, link))
        return FALSE;
    // In a single folder's list its own files are there already: only a
    // link to a file elsewhere goes somewhere. Without a view filter the
    // browser shows its one folder.
    if (!viewFilter || viewFilter->IsSingleFolderMode())
    {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        return link && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    return TRUE;
}

void CBrowser::GoToSelectedFile()
{
    std::u16string target;
    bool link = false;
    if (!SelectedTarget(folderView.get(), target, link))
        return;
    const std::u16string folder = ParentOf(target);
    if (folder == target)
        return;
    GoTo(folder);
    if (folderView)
        folderView->SelectPath(target);
    Note(u"browser go to file " + target);
}

void CBrowser::LeaveGoneFolder()
{
    std::u16string folder = currentFolder;
    do
        folder = ParentOf(folder);
    while (folder != u"/" && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES);
    // Back and Forward do not lead into it again.
    const auto gone = [&](const BrowseStep& step) { return !step.catalog && step.folder == currentFolder; };
    std::erase_if(back, gone);
    std::erase_if(forward, gone);
    Note(u"browser left gone folder " + currentFolder);
    Navigate(folder);
}

void CBrowser::GoTo(const std::u16string& folder) { GoTo(folder, {}); }

void CBrowser::GoTo(const std::u16string& folder, const std::vector<std::u16string>& more)
{
    std::vector<std::u16string> asked{folder};
    for (const std::u16string& other : more)
        if (std::find(asked.begin(), asked.end(), other) == asked.end())
            asked.push_back(other);
    if (asked == ListedFolders() && !(viewFilter && viewFilter->ShowsCatalog()))
        return;
    back.push_back(CurrentStep());
    forward.clear();
    Navigate(folder, more);
}
