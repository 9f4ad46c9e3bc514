#include "Products/Glance/MainFrame.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/Toolbar.h"
#include "Products/Glance/FileSysEntry.h"
#include "Products/Glance/GlanceApp.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/PopupMenu.h"
#include "Products/Glance/ThemeColors.h"

#include <algorithm>

namespace
{
constexpr UINT kTextTitle = 103;
constexpr UINT kTextOpenFilter = 40120;
constexpr UINT kStartDiscoveryDelay = 300;
constexpr UINT kFolderChangedDelay = 1500;
constexpr int kShowMaximized = 3;        // SW_SHOWMAXIMIZED, as PViewWndPos stores it
constexpr int kLeastViewSide = 5;        // the view is not moved into a smaller rectangle
constexpr int kMostFramePath = MAX_PATH;
constexpr DWORD kCommonControlClasses = 0x4FF;
constexpr WPARAM kNonClientMetricsChanged = 42; // SPI_SETNONCLIENTMETRICS
constexpr int kStatusPanes = 7;
constexpr int kQuarterTurn = 90;
constexpr UINT kTextDriveRemoved = 198;
constexpr UINT kDialogAbout = 6511;
constexpr int kAboutPicture = 6600;
constexpr UINT kBitmapAbout = 158;
constexpr DWORD_PTR kHelpTopicViewer = 14;
const char kFrameHelpFile[] = "Lumio12.chm";
constexpr UINT kCaptionDriveRemoved = 210;
constexpr int kMenuBarExtraHeight = 2;
constexpr WPARAM kSystemCommandMask = 0xFFF0;
constexpr LPARAM kSystemMenuKey = u' ';
constexpr int kBitmapToolBar1 = 131;
constexpr UINT kCommandOpenInLabel = 32816;
constexpr UINT kTextOpenInLabel = 156;
constexpr UINT kTextHandOverButton = 135;
constexpr UINT kTextOpenInMainButton = 136;
constexpr int kBitmapToolBar2 = 133;
constexpr int kLongestTip = 512;
// The tool bars' buttons in the table's fields: style, state, flags.
constexpr DWORD kToolButtonStyle = BTNS_AUTOSIZE;
constexpr DWORD kToolButtonWithTextStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
constexpr DWORD kToolButtonState = TBSTATE_ENABLED;
// The tips of the tool bars' buttons: command, text.
constexpr std::pair<UINT, UINT> kToolTips[] = {
    {ID_GLANCE_ZOOM_OUT, 130},     {ID_GLANCE_ZOOM_IN, 129},     {ID_GLANCE_PREVIOUS, 125},
    {ID_GLANCE_NEXT, 126},         {ID_GLANCE_OPEN, 124},        {ID_GLANCE_DELETE, 131},
    {ID_GLANCE_ROTATE_RIGHT, 128}, {ID_GLANCE_ROTATE_LEFT, 127}, {ID_GLANCE_HAND_OVER, 32825},
    {ID_GLANCE_OPEN_IN_MAIN, 32826}};
// The tool-bar-1 buttons that need a readable picture.
constexpr UINT kPictureButtons[] = {ID_GLANCE_ROTATE_LEFT, ID_GLANCE_ROTATE_RIGHT, ID_GLANCE_ZOOM_IN,
                                    ID_GLANCE_ZOOM_OUT};

// The frame's menu items that need a readable picture.
constexpr UINT kPictureCommands[] = {ID_GLANCE_COPY,
                                     ID_GLANCE_SAVE_AS,
                                     ID_GLANCE_ZOOM_IN,
                                     ID_GLANCE_ZOOM_OUT,
                                     ID_GLANCE_ACTUAL_SIZE,
                                     ID_GLANCE_FIT,
                                     ID_GLANCE_HAND_OVER,
                                     ID_GLANCE_OPEN_IN_MAIN,
                                     ID_GLANCE_ROTATE_LEFT,
                                     ID_GLANCE_ROTATE_RIGHT,
                                     ID_GLANCE_WALLPAPER_CENTRED,
                                     ID_GLANCE_WALLPAPER_TILED,
                                     ID_GLANCE_WALLPAPER_STRETCHED,
                                     ID_GLANCE_WALLPAPER_RESTORE};

// The window placement kept while in full screen.
WINDOWPLACEMENT savedPlacement{};
bool savedPlacementValid = false;

// The about box shows its picture and closes on OK or Cancel.
INT_PTR AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        HBITMAP picture = LoadBitmapW(GetLanguageLibrary(), MAKEINTRESOURCEW(kBitmapAbout));
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(picture));
        SendDlgItemMessageW(dialog, kAboutPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dialog, 1);
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (auto picture = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(dialog, DWLP_USER)))
            DeleteObject(picture);
        break;
    default: break;
    }
    return FALSE;
}

LRESULT FrameClassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CWin::StaticWindowProc(window, msg, wParam, lParam);
}
} // namespace

CMainFrameWnd::CMainFrameWnd() : watcher(std::make_unique<glance::CFolderWatcher>())
{
    menu = LoadMenuW(GetLanguageLibrary(), MAKEINTRESOURCEW(IDR_GLANCE_MENU));
    zoomMode = GetGlanceOptions().AutoFitWindow.load() ? kZoomFit : kZoomActualSize;
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), kCommonControlClasses};
    InitCommonControlsEx(&classes);
}

CMainFrameWnd::~CMainFrameWnd()
{
    mounts.reset(); // no drive notice comes after this
    DropView();
    watcher.reset();
    if (menu && (!GetHwnd() || ::GetMenu(GetHwnd()) != menu))
        DestroyMenu(menu);
    menu = nullptr;
}

HWND CMainFrameWnd::Create(HWND)
{
    CWinClass cls(GLANCE_FRAME_CLASS);
    cls.SetClassInfo(CS_DBLCLKS, FrameClassProc, 0, 0, CApp::GetApp() ? CApp::GetApp()->GetInstanceHandle() : nullptr,
                     LoadIconW(GetLanguageLibrary(), MAKEINTRESOURCEW(2)), LoadCursorW(nullptr, IDC_ARROW), nullptr,
                     nullptr, GLANCE_FRAME_CLASS, nullptr);
    cls.Register();
    CGlanceOptions& options = GetGlanceOptions();
    RECT place{options.ViewWndPosX, options.ViewWndPosY, options.ViewWndPosX + options.ViewWndWidth,
               options.ViewWndPosY + options.ViewWndHeight};
    const std::u16string title = LoadGlanceString(kTextTitle);
    CreateFromRect(0, GLANCE_FRAME_CLASS, title.c_str(), WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, place, nullptr,
                   nullptr, this);
    if (!GetHwnd())
        return nullptr;
    if (options.FullScreen)
    {
        const RECT monitor = MonitorRect();
        MoveWindow(GetHwnd(), monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top,
                   FALSE);
    }
    menuBar.Create(GetHwnd());
    if (menu)
        menuBar.SetMenu(menu);
    menuBar.ApplyFont();
    if (menuBar.GetHwnd() && options.FullScreen)
        ShowWindow(menuBar.GetHwnd(), SW_HIDE);
    SetToolbarButtons();
    toolBar1.Create(GetHwnd());
    toolBar2.Create(GetHwnd());
    toolBar1.SetButtons(GetLanguageLibrary(), kBitmapToolBar1, toolButtons1);
    toolBar2.SetButtons(GetLanguageLibrary(), kBitmapToolBar2, toolButtons2);
    for (glance::CToolBar* bar : {&toolBar1, &toolBar2})
        if (bar->GetHwnd())
            ShowWindow(bar->GetHwnd(), options.ShowToolbar && !options.FullScreen ? SW_SHOW : SW_HIDE);
    if (statusBar.Create(GetHwnd()))
    {
        statusBar.ApplyFont();
        if (!options.ShowStatus || options.FullScreen)
            ShowWindow(statusBar.GetHwnd(), SW_HIDE);
    }
    if (menu)
    {
        CheckMenuItem(menu, ID_GLANCE_STATUS_BAR, options.ShowStatus ? MF_CHECKED : MF_UNCHECKED);
        CheckMenuItem(menu, ID_GLANCE_TOOL_BARS, options.ShowToolbar ? MF_CHECKED : MF_UNCHECKED);
        CheckMenuItem(menu, ID_GLANCE_FULL_SCREEN, options.FullScreen ? MF_CHECKED : MF_UNCHECKED);
    }
    RecalcLayout();
    // Drives that go are told as the shell tells them.
    mounts = std::make_unique<win32::MountWatch>();
    HWND window = GetHwnd();
    mounts->Start(
        [window](win32::MountEvent event, const std::u16string& root) {
            win::PostMessageWithPayload(window, GLM_SHELLCHANGE,
                                        event == win32::MountEvent::Removed ? SHCNE_DRIVEREMOVED : SHCNE_DRIVEADD,
                                        std::make_unique<std::u16string>(root));
        },
        /*interval=*/0);
    return GetHwnd();
}

void CMainFrameWnd::OnShellChange(WPARAM event, LPARAM payload)
{
    const std::unique_ptr<std::u16string> root = win::TakePayload<std::u16string>(payload);
    if (!root || root->empty())
        return;
    if (*root == lastShellPath && event == lastShellEvent)
        return;
    lastShellPath = *root;
    lastShellEvent = event;
    if ((event != SHCNE_DRIVEREMOVED && event != SHCNE_MEDIAREMOVED) || !view)
        return;
    // The root ends with '/': a prefix of the path names its drive.
    std::u16string folder = *root;
    if (folder.back() != u'/')
        folder.push_back(u'/');
    if (view->GetCurrentPath().rfind(folder, 0) != 0)
        return;
    StopFolderWatch();
    MessageBoxW(GetHwnd(), LoadGlanceString(kTextDriveRemoved).c_str(), LoadGlanceString(kCaptionDriveRemoved).c_str(),
                MB_OK);
    SendMessageW(GetHwnd(), WM_COMMAND, ID_GLANCE_REOPEN, 0);
}

RECT CMainFrameWnd::MonitorRect()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

RECT CMainFrameWnd::GetViewRect()
{
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    if (statusBar.GetHwnd() && IsWindowVisible(statusBar.GetHwnd()))
    {
        RECT bar{};
        GetWindowRect(statusBar.GetHwnd(), &bar);
        client.bottom -= bar.bottom - bar.top;
    }
    if (client.right <= 0 || client.bottom <= 0)
        return RECT{0, 0, 0, 0};
    return client;
}

void CMainFrameWnd::RecalcLayout()
{
    if (statusBar.GetHwnd())
        SendMessageW(statusBar.GetHwnd(), WM_SIZE, 0, 0);
    RECT r = GetViewRect();
    // The menu bar across the top, as high as its first item and 2.
    int rowTop = r.top, viewTop = r.top;
    if (HWND bar = menuBar.GetHwnd())
    {
        RECT item{};
        SendMessageW(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        const int height = item.bottom - item.top + kMenuBarExtraHeight;
        MoveWindow(bar, r.left, r.top, r.right - r.left, height, FALSE);
        InvalidateRect(bar, nullptr, TRUE);
        rowTop += height;
        if (IsWindowVisible(bar))
            viewTop += height;
    }
    // The tool bar row below it: tool bar 2 as wide as its buttons at the
    // right end, tool bar 1 the rest, both as high as tool bar 1.
    HFONT font = BarFont();
    HWND bar1 = toolBar1.GetHwnd(), bar2 = toolBar2.GetHwnd();
    if (bar1 && bar2)
    {
        SendMessageW(bar1, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        SendMessageW(bar2, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        const int height = toolBar1.GetBarHeight();
        const int width2 = std::min<int>(toolBar2.GetMaxWidth(), r.right - r.left);
        MoveWindow(bar1, r.left, rowTop, r.right - r.left - width2, height, FALSE);
        MoveWindow(bar2, r.right - width2, rowTop, width2, height, FALSE);
        InvalidateRect(bar1, nullptr, TRUE);
        InvalidateRect(bar2, nullptr, TRUE);
        if (IsWindowVisible(bar1))
            viewTop += height;
    }
    if (!IsFullScreen())
        r.top = viewTop;
    if (r.bottom - r.top <= 0)
        r = RECT{0, 0, 0, 0};
    if (view && view->GetHwnd())
    {
        RECT now{};
        GetClientRect(view->GetHwnd(), &now);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if ((now.right != width || now.bottom != height) && width > kLeastViewSide && height > kLeastViewSide)
        {
            view->MoveToRect(r.left, r.top, r.right, r.bottom, TRUE);
            view->OnFrameLayout();
        }
    }
    SendMessageW(GetHwnd(), GLM_RELAYOUT, 0, 0);
}

// ---- the view ---------------------------------------------------------------------------------------------------

void CMainFrameWnd::DropView()
{
    if (!view)
        return;
    HWND window = view->GetHwnd();
    view.reset();
    if (window && IsWindow(window))
        DestroyWindow(window);
}

void CMainFrameWnd::ShowPicture(LPCWSTR path)
{
    if (view)
    {
        SavePlacement();
        StopFolderWatch();
        DropView();
    }
    view = std::make_unique<PView>(this, ++viewCounter, path);
    view->Create(GetHwnd());
    SetTimer(GetHwnd(), ID_TIMER_START_DISCOVERY, kStartDiscoveryDelay, nullptr);
    PostMessageW(GetHwnd(), GLM_SHOWFRAME, 0, 0);
    SetFocus(GetHwnd());
}

void CMainFrameWnd::OpenPath(LPCWSTR path)
{
    std::u16string chosen = path ? std::u16string(path).substr(0, kMostFramePath - 1) : std::u16string();
    if (chosen.size() >= 2 && chosen.front() == u'"' && chosen.back() == u'"')
        chosen = chosen.substr(1, chosen.size() - 2);
    if (!IsListedPicture(chosen.c_str()))
        return;
    auto heapCopy = [&chosen] {
        auto* copy = new WCHAR[chosen.size() + 1];
        std::copy(chosen.begin(), chosen.end(), copy);
        copy[chosen.size()] = 0;
        return copy;
    };
    if (view && view->IsDiscovering())
    {
        view->StopDiscovery(new DeferredCommand(DeferredCommand::OpenPath, heapCopy(), 0));
        return;
    }
    if (view && view->GetCache()->IsRunning())
    {
        view->GetCache()->StopReadAhead(nullptr);
        win::PostMessageWithPayload(GetHwnd(), GLM_OPENPATH, 0, heapCopy(),
                                    [](void* p) { delete[] static_cast<WCHAR*>(p); });
        return;
    }
    ShowPicture(chosen.c_str());
}

void CMainFrameWnd::OnOpenPathMessage(LPARAM lParam)
{
    std::unique_ptr<WCHAR[]> path(win::TakePayload<WCHAR>(lParam).release());
    if (!path)
        return;
    if (view && view->IsDiscovering())
    {
        // The view goes once its discovery has stopped: asked again then.
        view->StopDiscovery(new DeferredCommand(DeferredCommand::OpenPath, path.release(), 0));
        return;
    }
    if (view && view->GetCache()->IsRunning())
    {
        view->GetCache()->StopReadAhead(nullptr);
        WCHAR* again = path.release();
        win::PostMessageWithPayload(GetHwnd(), GLM_OPENPATH, 0, again,
                                    [](void* p) { delete[] static_cast<WCHAR*>(p); });
        return;
    }
    ShowPicture(path.get());
}

void CMainFrameWnd::OnShowFrame()
{
    CGlanceOptions& options = GetGlanceOptions();
    if (options.FullScreen)
        SetFullScreen(true);
    else if (options.PViewWndPos == kShowMaximized)
        ShowWindow(GetHwnd(), SW_SHOWMAXIMIZED);
    else
    {
        RestorePlacement();
        ShowWindow(GetHwnd(), SW_SHOW);
    }
    RecalcLayout();
    if (view)
    {
        view->ApplyBackgroundColour();
        view->ReopenCurrent();
    }
}

// ---- placement and full screen ------------------------------------------------------------------------------

bool CMainFrameWnd::IsFullScreen() { return GetGlanceOptions().FullScreen != 0; }

void CMainFrameWnd::SavePlacement()
{
    CGlanceOptions& options = GetGlanceOptions();
    if (options.FullScreen)
    {
        options.PViewWndPos = uint32_t(rememberedShow);
        return;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(GetHwnd(), &placement))
        return;
    UINT show = placement.showCmd;
    if (show == SW_SHOWMINIMIZED)
        show = (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    else if (show != SW_SHOWMAXIMIZED)
        show = SW_SHOW;
    RECT rect = placement.rcNormalPosition;
    const UINT read = placement.showCmd;
    if (read != 0 && read != SW_SHOWMINIMIZED && read != SW_SHOWMAXIMIZED && read != 6 && read != 11)
        GetWindowRect(GetHwnd(), &rect);
    options.PViewWndPos = show;
    options.ViewWndPosX = rect.left;
    options.ViewWndPosY = rect.top;
    options.ViewWndWidth = rect.right - rect.left;
    options.ViewWndHeight = rect.bottom - rect.top;
}

void CMainFrameWnd::RestorePlacement()
{
    CGlanceOptions& options = GetGlanceOptions();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(GetHwnd(), &placement);
    placement.rcNormalPosition = RECT{options.ViewWndPosX, options.ViewWndPosY,
                                      options.ViewWndPosX + options.ViewWndWidth,
                                      options.ViewWndPosY + options.ViewWndHeight};
    SetWindowPlacement(GetHwnd(), &placement);
}

void CMainFrameWnd::SetFullScreen(bool on)
{
    CGlanceOptions& options = GetGlanceOptions();
    HWND frame = GetHwnd();
    if (!options.FullScreen)
    {
        savedPlacement = WINDOWPLACEMENT{};
        savedPlacement.length = sizeof savedPlacement;
        if (GetWindowPlacement(frame, &savedPlacement))
        {
            savedPlacementValid = true;
            const RECT& normal = savedPlacement.rcNormalPosition;
            options.ViewWndPosX = normal.left;
            options.ViewWndPosY = normal.top;
            options.ViewWndWidth = normal.right - normal.left;
            options.ViewWndHeight = normal.bottom - normal.top;
            options.PViewWndPos = savedPlacement.showCmd;
            rememberedShow = int(savedPlacement.showCmd);
        }
    }
    LockWindowUpdate(frame);
    if (on)
    {
        options.FullScreen = 1;
        SetForegroundWindow(frame);
        SetWindowLongW(frame, GWL_STYLE, GetWindowLongW(frame, GWL_STYLE) & ~LONG(WS_CAPTION));
        SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
        if (menuBar.GetHwnd())
            ShowWindow(menuBar.GetHwnd(), SW_HIDE);
        if (statusBar.GetHwnd())
            ShowWindow(statusBar.GetHwnd(), SW_HIDE);
        for (HWND bar : {toolBar1.GetHwnd(), toolBar2.GetHwnd()})
            if (bar)
                ShowWindow(bar, SW_HIDE);
        const RECT monitor = MonitorRect();
        SetWindowPos(frame, nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                     monitor.bottom - monitor.top, SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOREDRAW);
        ShowWindow(frame, SW_SHOWMAXIMIZED);
        if (view)
            view->MoveTo(0, 0, monitor.right - monitor.left, monitor.bottom - monitor.top, TRUE);
    }
    else
    {
        options.FullScreen = 0;
        SendMessageW(frame, WM_SETREDRAW, FALSE, 0);
        SetWindowLongW(frame, GWL_STYLE, LONG(WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW));
        SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
        if (menuBar.GetHwnd())
            ShowWindow(menuBar.GetHwnd(), SW_SHOW);
        if (savedPlacementValid)
        {
            savedPlacementValid = false;
            SetWindowPlacement(frame, &savedPlacement);
        }
        else
        {
            RestorePlacement();
            if (options.PViewWndPos == kShowMaximized)
                ShowWindow(frame, SW_SHOWMAXIMIZED);
        }
        if (statusBar.GetHwnd() && options.ShowStatus)
            ShowWindow(statusBar.GetHwnd(), SW_SHOW);
        for (HWND bar : {toolBar1.GetHwnd(), toolBar2.GetHwnd()})
            if (bar && options.ShowToolbar)
                ShowWindow(bar, SW_SHOW);
        RecalcLayout();
        SendMessageW(frame, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(frame, nullptr, TRUE);
    }
    LockWindowUpdate(nullptr);
    if (menu)
        CheckMenuItem(menu, ID_GLANCE_FULL_SCREEN, on ? MF_CHECKED : MF_UNCHECKED);
}

// ---- the folder watch ----------------------------------------------------------------------------------------

void CMainFrameWnd::StartFolderWatch()
{
    if (!view)
        return;
    std::u16string path = view->GetCurrentPath();
    const std::size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return;
    const std::u16string folder = slash == 0 ? u"/" : path.substr(0, slash);
    watcher->Watch(folder.c_str(), GetHwnd());
}

void CMainFrameWnd::StopFolderWatch() { watcher->Stop(); }

// ---- texts ----------------------------------------------------------------------------------------------------

void CMainFrameWnd::RefreshTitleAndStatus()
{
    if (view)
        view->UpdateTitle(false);
}

void CMainFrameWnd::ShowNoPicture()
{
    SetWindowTextW(GetHwnd(), LoadGlanceString(kTextTitle).c_str());
    for (std::u16string& pane : panes)
        pane.clear();
    for (auto& text : statusBar.paneText)
        text[0] = 0;
    statusBar.SetPaneCount(0);
    SetPictureCommandsDisabled(true);
}

void CMainFrameWnd::ShowTexts(const std::u16string& title, const std::u16string texts[6])
{
    SetWindowTextW(GetHwnd(), title.c_str());
    for (int i = 0; i < 6; ++i)
        panes[i] = texts[i];
    for (int i = 0; i < 6; ++i)
    {
        const std::size_t n = std::min<std::size_t>(panes[i].size(), CStatusBar::kPaneTextLength - 1);
        std::copy_n(panes[i].c_str(), n, statusBar.paneText[i]);
        statusBar.paneText[i][n] = 0;
    }
    statusBar.SetPaneCount(kStatusPanes);
}

void CMainFrameWnd::ApplyStatusBarOption()
{
    if (statusBar.GetHwnd())
        ShowWindow(statusBar.GetHwnd(), GetGlanceOptions().ShowStatus && !IsFullScreen() ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

void CMainFrameWnd::SetPictureCommandsDisabled(bool disabled)
{
    for (UINT command : kPictureButtons)
        disabled ? toolBar1.DisableButton(command) : toolBar1.EnableButton(command);
    if (!menu)
        return;
    for (UINT command : kPictureCommands)
        EnableMenuItem(menu, command, disabled ? MF_GRAYED : MF_ENABLED);
}

void CMainFrameWnd::ReapplyOptions()
{
    // The dialog set the full-screen option; the window follows it (full
    // screen is the window without its caption).
    CGlanceOptions& options = GetGlanceOptions();
    const bool wanted = options.FullScreen != 0;
    const bool shown = (GetWindowLongW(GetHwnd(), GWL_STYLE) & WS_CAPTION) == 0;
    if (wanted != shown)
    {
        options.FullScreen = shown ? 1 : 0;
        SetFullScreen(wanted);
    }
    ApplyToolBarOption();
    ApplyStatusBarOption();
    if (menu)
    {
        CheckMenuItem(menu, ID_GLANCE_TOOL_BARS, GetGlanceOptions().ShowToolbar ? MF_CHECKED : MF_UNCHECKED);
        CheckMenuItem(menu, ID_GLANCE_STATUS_BAR, GetGlanceOptions().ShowStatus ? MF_CHECKED : MF_UNCHECKED);
    }
    InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void CMainFrameWnd::ApplyToolBarOption()
{
    const bool show = GetGlanceOptions().ShowToolbar && !IsFullScreen();
    for (HWND bar : {toolBar1.GetHwnd(), toolBar2.GetHwnd()})
        if (bar)
            ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

void CMainFrameWnd::SetToolbarButtons()
{
    const ToolButtonDef separator{kToolSeparatorStyle, kToolButtonState, 0, kToolButtonImage, 0};
    auto button = [](UINT command) {
        return ToolButtonDef{kToolButtonStyle, kToolButtonState, command, kToolButtonImage, 0};
    };
    toolButtons1 = {button(ID_GLANCE_PREVIOUS),    button(ID_GLANCE_NEXT),         separator,
                    button(ID_GLANCE_ROTATE_LEFT), button(ID_GLANCE_ROTATE_RIGHT), separator,
                    button(ID_GLANCE_ZOOM_IN),     button(ID_GLANCE_ZOOM_OUT),     separator,
                    button(ID_GLANCE_DELETE)};
    toolButtons2 = {
        {kToolButtonWithTextStyle, 0, kCommandOpenInLabel, kToolButtonLabel | kToolButtonText, kTextOpenInLabel},
        {kToolButtonWithTextStyle, kToolButtonState, ID_GLANCE_HAND_OVER, kToolButtonText, kTextHandOverButton},
        {kToolButtonWithTextStyle, kToolButtonState, ID_GLANCE_OPEN_IN_MAIN, kToolButtonText, kTextOpenInMainButton}};
}

LRESULT CMainFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return 0;
    if (menuBar.GetHwnd() && hdr->hwndFrom == menuBar.GetHwnd())
        return menuBar.OnNotify(wParam, lParam);
    for (glance::CToolBar* bar : {&toolBar1, &toolBar2})
        if (bar->GetHwnd() && hdr->hwndFrom == bar->GetHwnd())
            return bar->OnNotify(wParam, lParam);
    if (hdr->code == TTN_GETDISPINFOW)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        const auto tip = std::find_if(std::begin(kToolTips), std::end(kToolTips),
                                      [&](const auto& entry) { return entry.first == hdr->idFrom; });
        tipText = tip == std::end(kToolTips) ? std::u16string() : LoadGlanceString(tip->second, kLongestTip);
        info->lpszText = tipText.data();
    }
    return 0;
}

// ---- closing ---------------------------------------------------------------------------------------------------

// True when the frame may close now; otherwise the close was deferred or re-posted.
bool CMainFrameWnd::OnClose()
{
    if (view && !view->ConfirmLeave())
        return false; // a turned picture the user did not want to leave
    StopFolderWatch();
    if (view)
    {
        if (view->IsDiscovering())
        {
            view->StopDiscovery(new DeferredCommand(DeferredCommand::CloseViewer, nullptr, 0));
            return false;
        }
        if (view->GetCache()->IsRunning())
        {
            view->GetCache()->StopReadAhead(nullptr);
            PostMessageW(GetHwnd(), WM_DESTROY, 0, 0);
            return false;
        }
    }
    SavePlacement();
    GetGlanceOptions().Save(GLANCE_SETTINGS_KEY);
    return true;
}

void CMainFrameWnd::RunOpenDialog()
{
    std::u16string filter = LoadGlanceString(kTextOpenFilter);
    filter.push_back(0);
    if (filter.size() < 254)
    {
        filter += u"*.*";
        filter.push_back(0);
    }
    filter.push_back(0);
    std::u16string folder;
    if (view)
    {
        const std::u16string current = view->GetCurrentPath();
        const std::size_t slash = current.find_last_of(u'/');
        if (slash != std::u16string::npos)
            folder = slash == 0 ? u"/" : current.substr(0, slash);
    }
    WCHAR file[kMostFramePath] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetHwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kMostFramePath;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn))
        OpenPath(file);
    else if (!view)
        PostMessageW(GetHwnd(), WM_COMMAND, ID_GLANCE_CLOSE, 0);
}

// ---- commands and messages ---------------------------------------------------------------------------------

// The commands that only act on the view; false for any other.
bool CMainFrameWnd::OnViewCommand(UINT command)
{
    switch (command)
    {
    case ID_GLANCE_ZOOM_OUT:
        if (view)
            view->ZoomOut();
        break;
    case ID_GLANCE_ZOOM_IN:
        if (view)
            view->ZoomIn();
        break;
    case ID_GLANCE_ACTUAL_SIZE:
        if (view)
        {
            zoomMode = kZoomActualSize;
            view->ActualSize();
        }
        break;
    case ID_GLANCE_FIT:
        if (view)
        {
            zoomMode = kZoomFit;
            view->FitMode();
        }
        break;
    case ID_GLANCE_RELOAD:
        if (view)
            view->Reload();
        break;
    case ID_GLANCE_COPY:
        if (view)
            view->CopyToClipboard();
        break;
    case ID_GLANCE_FULL_SCREEN:
        if (view)
            view->ToggleFullScreen();
        break;
    case ID_GLANCE_PREVIOUS:
        if (view)
            view->GoPrevious();
        break;
    case ID_GLANCE_NEXT:
        if (view)
            view->GoNext();
        break;
    case ID_GLANCE_FIRST:
        if (view)
            view->GoFirst();
        break;
    case ID_GLANCE_LAST:
        if (view)
            view->GoLast();
        break;
    case ID_GLANCE_PREVIOUS_PAGE:
    case ID_GLANCE_NEXT_PAGE:
    case ID_GLANCE_FIRST_PAGE:
    case ID_GLANCE_LAST_PAGE:
        if (view)
            view->GoToPage(command);
        break;
    case ID_GLANCE_ROTATE_RIGHT:
    case ID_GLANCE_ROTATE_LEFT:
        if (view)
            view->Rotate(command == ID_GLANCE_ROTATE_RIGHT ? kQuarterTurn : -kQuarterTurn);
        break;
    case ID_GLANCE_SAVE_AS:
        if (view)
            view->Save(true);
        break;
    default: return false;
    }
    return true;
}

LRESULT CMainFrameWnd::OnCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) > 1)
        return 0;
    const UINT command = LOWORD(wParam);
    CGlanceOptions& options = GetGlanceOptions();
    if (OnViewCommand(command))
        return 0;
    switch (command)
    {
    case ID_GLANCE_CLOSE: PostMessageW(GetHwnd(), WM_DESTROY, 0, 0); break;
    case ID_GLANCE_OPEN:
        if (!view || view->ConfirmLeave())
            RunOpenDialog();
        break;
    case ID_GLANCE_ABOUT:
    case 106:
    case 32819:
    case 32824:
        DialogBoxParamW(GetLanguageLibrary(), MAKEINTRESOURCEW(kDialogAbout), GetHwnd(), AboutProc, 0);
        break;
    case ID_GLANCE_HELP:
        // The help file lives beside the program.
        HtmlHelpW(GetHwnd(), win32::Utf8ToUtf16(win32::ProgramDir() + "/" + kFrameHelpFile).c_str(), HH_HELP_CONTEXT,
                  kHelpTopicViewer);
        break;
    case ID_GLANCE_WALLPAPER_TILED:
    case ID_GLANCE_WALLPAPER_CENTRED:
    case ID_GLANCE_WALLPAPER_STRETCHED:
    case ID_GLANCE_WALLPAPER_RESTORE:
        if (view && view->ConfirmLeave())
            view->SetWallpaper(command == ID_GLANCE_WALLPAPER_TILED       ? kWallpaperStyleTiled
                               : command == ID_GLANCE_WALLPAPER_CENTRED   ? kWallpaperStyleCentred
                               : command == ID_GLANCE_WALLPAPER_STRETCHED ? kWallpaperStyleFitted
                                                                          : kWallpaperStyleRestore);
        break;
    case ID_GLANCE_PRINT:
        // Printing is not offered here: only the turned picture is dealt with.
        if (view)
            view->ConfirmLeave();
        break;
    case ID_GLANCE_DELETE:
        if (!view)
            break;
        // The trash is part of the folder's change: the watch stays off around it.
        StopFolderWatch();
        view->DeleteCurrent();
        if (view)
            StartFolderWatch();
        break;
    case ID_GLANCE_TOOL_BARS:
        if (IsFullScreen())
            break;
        options.ShowToolbar = options.ShowToolbar ? 0 : 1;
        ApplyToolBarOption();
        if (menu)
            CheckMenuItem(menu, ID_GLANCE_TOOL_BARS, options.ShowToolbar ? MF_CHECKED : MF_UNCHECKED);
        break;
    case ID_GLANCE_STATUS_BAR:
        if (IsFullScreen())
            break;
        options.ShowStatus = options.ShowStatus ? 0 : 1;
        ApplyStatusBarOption();
        if (menu)
            CheckMenuItem(menu, ID_GLANCE_STATUS_BAR, options.ShowStatus ? MF_CHECKED : MF_UNCHECKED);
        break;
    case ID_GLANCE_REOPEN:
        if (!view)
            break;
        if (view->IsDiscovering())
        {
            view->StopDiscovery(new DeferredCommand(DeferredCommand::ReopenCommand, nullptr, 0));
            break;
        }
        if (view->GetCache()->IsRunning())
        {
            view->GetCache()->StopReadAhead(nullptr);
            PostMessageW(GetHwnd(), WM_COMMAND, ID_GLANCE_REOPEN, 0);
            break;
        }
        StopFolderWatch();
        DropView();
        PostMessageW(GetHwnd(), WM_COMMAND, ID_GLANCE_OPEN, 0);
        break;
    case ID_GLANCE_HAND_OVER:
    case 32801:
    case 32804:
    case 32817:
        if (view)
            view->HandOver(u"/si \"%s\"");
        break;
    case ID_GLANCE_OPEN_IN_MAIN:
    case 32798:
    case 32815:
    case 32818:
        if (view)
            view->HandOver(u"\"%s\"");
        break;
    case ID_GLANCE_OPTIONS:
        if (view)
            options.ShowOptionsDialog(GetHwnd());
        break;
    default: break;
    }
    return 0;
}

LRESULT CMainFrameWnd::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_CREATE: return 0;
    case WM_CLOSE:
    case WM_DESTROY:
        // Closed once: the window's own destruction afterwards is plain.
        if (!GetHwnd() || closed)
            return DefWindowProcW(window, msg, wParam, lParam);
        if (OnClose())
        {
            closed = true;
            PostQuitMessage(0);
        }
        return 0;
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_ERASEBKGND:
    {
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(GetGlanceOptions().GetBackgroundColour());
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_SYSCOLORCHANGE: return 0;
    case WM_SYSCOMMAND:
        // The keyboard asks for the menu: the menu bar takes it (the system
        // menu, Alt+Space, stays the system's).
        if ((wParam & kSystemCommandMask) != SC_KEYMENU)
            break;
        if (IsFullScreen())
            return 0;
        if (lParam == kSystemMenuKey)
            break;
        if (HWND bar = menuBar.GetHwnd())
        {
            PostMessageW(bar, WM_SYSKEYDOWN, VK_MENU, 0);
            if (lParam)
                PostMessageW(bar, WM_CHAR, static_cast<WPARAM>(lParam), 0);
            else
                PostMessageW(bar, WM_SYSKEYUP, VK_MENU, 0);
        }
        return 0;
    case WM_DRAWITEM: return DrawMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM: return MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_MENUSELECT: return 0;
    case WM_SETTINGCHANGE:
        if (wParam == kNonClientMetricsChanged)
        {
            RecalcLayout();
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        // Alt with a letter comes as a system key: the view's Alt+O and
        // Alt+W run there, any other goes on to the menu bar.
        if ((wParam == 'O' || wParam == 'W') && !IsFullScreen() && view && view->OnKey(window, UINT(wParam)))
            return 0;
        break;
    case WM_SYSCHAR:
        // ... and their characters open no menu.
        if ((wParam == u'o' || wParam == u'O' || wParam == u'w' || wParam == u'W') && !IsFullScreen() && view)
            return 0;
        break;
    case WM_KEYDOWN:
        if (IsFullScreen() && (GetKeyState(VK_MENU) & 0x8000))
            return 0;
        if (wParam == VK_ESCAPE)
        {
            PostMessageW(window, WM_COMMAND, ID_GLANCE_CLOSE, 0);
            return 0;
        }
        if (wParam == 'O')
        {
            if (GetKeyState(VK_CONTROL) & 0x8000)
                SendMessageW(window, WM_COMMAND, ID_GLANCE_OPEN, 0);
            return 0;
        }
        if (view)
            view->OnKey(window, UINT(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (view)
            return SendMessageW(view->GetHwnd(), msg, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN: return 0;
    case WM_TIMER:
        switch (wParam)
        {
        case ID_TIMER_START_DISCOVERY:
            KillTimer(window, wParam);
            if (view)
            {
                view->SetFirstListing(true);
                view->StartDiscovery();
            }
            return 0;
        case ID_TIMER_WATCH_FOLDER:
            KillTimer(window, wParam);
            StartFolderWatch();
            return 0;
        case ID_TIMER_FOCUS_FRAME:
            KillTimer(window, wParam);
            SetFocus(window);
            return 0;
        case ID_TIMER_FOLDER_CHANGED:
        default:
            KillTimer(window, wParam);
            if (view)
            {
                if (view->IsDiscovering())
                    SetTimer(window, ID_TIMER_FOLDER_CHANGED, kFolderChangedDelay, nullptr);
                else
                {
                    StopFolderWatch();
                    view->RefreshAfterChange();
                }
            }
            return 0;
        }
    case GLM_FOLDERCHANGED:
        SetTimer(window, ID_TIMER_FOLDER_CHANGED, kFolderChangedDelay, nullptr);
        return 0;
    case GLM_APPLYOPTIONS:
        if (view)
            view->ApplyOptions();
        return 0;
    case GLM_STARTREADAHEAD:
        if (view)
        {
            busy = false;
            view->StartReadAheadNow();
        }
        return 0;
    case GLM_SHOWFRAME: OnShowFrame(); return 0;
    case GLM_OPENPATH: OnOpenPathMessage(lParam); return 0;
    case GLM_SHELLCHANGE: OnShellChange(wParam, lParam); return 0;
    case GLM_OPENREQUEST:
        if (view && view->IsDiscovering())
        {
            view->StopDiscovery(new DeferredCommand(DeferredCommand::OpenRequest, nullptr, int(wParam)));
            return 0;
        }
        if (view && view->GetCache()->IsRunning())
        {
            view->GetCache()->StopReadAhead(nullptr);
            PostMessageW(window, msg, wParam, lParam);
            return 0;
        }
        {
            const std::u16string request = TakeOpenRequest(DWORD(wParam));
            if (!request.empty())
                OpenPath(request.c_str());
        }
        return 0;
    case GLM_RELAYOUT: return 0;
    default: break;
    }
    return CWin::WndProc(window, msg, wParam, lParam);
}
