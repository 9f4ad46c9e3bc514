/*
 * Runs the window behind the notification-area icon, which also serves as the program's main
 * message target. Create registers the window, and messages reach the object through the static
 * Proc, which finds it by the global theTray and passes them to WindowProc. Mouse messages from
 * the icon either act at once or become WM_COMMAND, so menu choices and double clicks both end in
 * OnCommand. The window's life bounds the program's: destroying it removes the icon, tells the
 * instance manager to forget it and posts the quit message. A background thread checks file
 * associations and reports back by a posted message.
 */
#include "Products/Lumio/app/TrayWnd.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ThreadLib.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "WindowClass.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellIcon.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/ShellMessages.h"

#include <memory>
#include <string>

namespace
{
CTrayWnd* theTray = nullptr; // the one tray window; user-interface thread only

constexpr int kFeatureScreenCapture = 13;

// A local static is built on first use, so SetScreenCaptureRunner may be called during static
// initialization of another file. The function stays empty until then, and an empty one counts as
// "no screen capture".
std::function<void(HWND)>& CaptureRunner()
{
    static std::function<void(HWND)> runner;
    return runner;
}
constexpr UINT kIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

// The answer of the association check: wParam = the flag to keep in
// "VerifyFileAssocs".
constexpr UINT WM_TRAY_ASSOCIATIONSCHECKED = WM_APP + 1;

// What the association check needs; the thread's own.
struct AssociationCheck
{
    HWND tray = nullptr;
    DWORD verify = 0;
    std::u16string associations;
    std::u16string viewer;
};

// The association check: once, at idle priority. It hands its answer to the
// tray window, which alone touches the options (a window that is gone by
// then takes nothing).
unsigned VerifyAssociationsThread(void* data)
{
    // Takes over the block that WM_CREATE released, so it is freed on every way out of the thread.
    std::unique_ptr<AssociationCheck> check(static_cast<AssociationCheck*>(data));
    DWORD verify = check->verify;
    // Without BRX_OK nothing is posted and the option keeps its value.
    if (Brx_VerifyAssociations_XMLFile(check->associations.c_str(), 0, check->viewer.c_str(), &verify) == BRX_OK)
        PostMessageW(check->tray, WM_TRAY_ASSOCIATIONSCHECKED, verify, 0);
    return 0;
}
} // namespace

CTrayWnd::~CTrayWnd()
{
    // The window goes while theTray still points here, so WM_DESTROY reaches WindowProc and the
    // icon is removed. If the window was already destroyed, WM_NCDESTROY has set hwnd to null and
    // nothing happens here.
    if (hwnd && IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (theTray == this)
        theTray = nullptr;
}

bool CTrayWnd::Create()
{
    if (!EnsureWindowClass(LUMIO_TRAY_CLASS, Proc))
        return false;
    // Must come before CreateWindowExW: WM_CREATE arrives inside that call, and Proc can only hand
    // it on through theTray.
    theTray = this;
    hwnd = CreateWindowExW(0, LUMIO_TRAY_CLASS, LUMIO_TRAY_TITLE, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
    return hwnd != nullptr;
}

BOOL CTrayWnd::AddTrayIcon()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kTrayIconId;
    data.uFlags = kIconFlags;
    data.uCallbackMessage = WM_LUMIO_TRAYICON;
    // The icon resource is drawn at 16 x 16.
    data.hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTrayIcon));
    const CString tip = LoadAppString(kTrayTip);
    // The tip holds 128 characters with its terminator, so a longer text is cut to 127 instead of
    // failing.
    wcsncpy_s(data.szTip, 128, tip.GetString(), 127);
    // An icon that is there already (the area restarted) is added again.
    Shell_NotifyIconW(NIM_DELETE, &data);
    const BOOL added = Shell_NotifyIconW(NIM_ADD, &data);
    if (data.hIcon)
        DestroyIcon(data.hIcon);
    // Set even when the add failed: if no notification area exists yet, the TaskbarCreated message
    // will find the flag and try again.
    iconWanted = true;
    return added;
}

void CTrayWnd::RemoveTrayIcon()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    // Keeps a later TaskbarCreated message from bringing the removed icon back.
    iconWanted = false;
}

LRESULT CTrayWnd::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // While the window is being created hwnd is still null, so the first messages adopt the handle
    // here. WindowProc can therefore use hwnd from the first message on, before CreateWindowExW
    // has returned.
    if (theTray && (theTray->hwnd == window || !theTray->hwnd))
    {
        theTray->hwnd = window;
        return theTray->WindowProc(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CTrayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The id is registered at run time and so cannot be a case label. Registration yields 0 on
    // failure, and 0 is also WM_NULL, which ShowMenu posts; hence the test for a nonzero id.
    if (taskbarCreated && message == taskbarCreated)
    {
        // A notification area appeared (the desktop's panel started late or
        // restarted): the icon goes in again.
        if (iconWanted)
            AddTrayIcon();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message)
    {
    case WM_CREATE:
    {
        taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
        CLumioApp* app = GetLumioApp();
        if (app && app->GetGlobalOptions().verifyFileAssocs)
        {
            auto check = std::make_unique<AssociationCheck>();
            check->tray = hwnd;
            check->verify = static_cast<DWORD>(app->GetGlobalOptions().verifyFileAssocs);
            check->associations = CLumioApp::AssociationFile();
            check->viewer = CLumioApp::QuickViewerPath();
            // It runs once and ends; nothing waits for it.
            if (const DWORD thread = ThreadLib::CreateThread(VerifyAssociationsThread, check.get()))
            {
                check.release(); // the thread's now
                ThreadLib::SetThreadName(thread, u"Association Check");
                ThreadLib::SetThreadPriority(thread, ThreadLib::PriorityLowest);
                ThreadLib::ResumeThread(thread);
            }
        }
        return 0;
    }
    case WM_LUMIO_TRAYICON:
        OnIconCallback(wParam, lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_LUMIO_INSTANCEREQUEST:
    {
        // wParam carries a WCHAR array made with new[] in this process, and this window owns it
        // from here on. It is freed even when there is no application to run the request, so the
        // sender must not free it.
        std::unique_ptr<WCHAR[]> text(reinterpret_cast<WCHAR*>(wParam));
        CLumioApp* app = GetLumioApp();
        if (!text || !app)
            return 0;
        return app->GetInstanceManager().ExecuteRequest(text.get());
    }
    case WM_ACTIVATEAPP:
        if (wParam)
            BringActiveFrameToTop();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_USER:
        return 0;
    case WM_TRAY_ASSOCIATIONSCHECKED:
        if (CLumioApp* app = GetLumioApp())
            app->GetGlobalOptions().verifyFileAssocs = static_cast<int32_t>(wParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        RemoveTrayIcon();
        if (CLumioApp* app = GetLumioApp())
            app->GetInstanceManager().ForgetMainWindow();
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
    {
        // The default handling still needs the handle, so hwnd is cleared only afterwards. This is
        // the window's last message.
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        hwnd = nullptr;
        return result;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CTrayWnd::OnIconCallback(WPARAM id, LPARAM mouse)
{
    if (id != kTrayIconId)
        return;
    switch (mouse)
    {
    case WM_LBUTTONDOWN:
        if (CLumioApp* app = GetLumioApp())
            app->BringFramesToFront();
        break;
    case WM_LBUTTONDBLCLK:
        // Posted, so the browser opens after this callback has returned. The first click of the
        // pair has already brought the frames to the front.
        PostMessageW(hwnd, WM_COMMAND, TRAY_BROWSE, 0);
        break;
    case WM_RBUTTONDOWN:
        ShowMenu();
        break;
    default:
        break;
    }
}

void CTrayWnd::ShowMenu()
{
    POINT at{};
    GetCursorPos(&at);
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTrayMenu));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup)
    {
        // Enabled by command id; an entry missing from the menu is simply passed over.
        for (UINT item : {TRAY_BROWSE, TRAY_NEWVIEWER, TRAY_SCREENCAPTURE, TRAY_EXIT})
            EnableMenuItem(popup, item, MF_BYCOMMAND | MF_ENABLED);
        // Screen capture where the viewer installed its dialog and the feature is on.
        if (!CaptureRunner() || !IsFeatureAvailable(kFeatureScreenCapture))
            RemoveMenu(popup, TRAY_SCREENCAPTURE, MF_BYCOMMAND);
        const CString about = LoadAppString(kTrayAboutText);
        // The new text keeps the id TRAY_ABOUT, by which the next call finds the default item.
        // With an empty string the resource's own text stays.
        if (!about.IsEmpty())
            ModifyMenuW(popup, TRAY_ABOUT, MF_BYCOMMAND | MF_STRING, TRAY_ABOUT, about.GetString());
        SetMenuDefaultItem(popup, TRAY_ABOUT, FALSE);
        // A menu of a window that is not in the foreground would not close when the user clicks
        // elsewhere. The WM_NULL posted after TrackPopupMenu is the other half of this known
        // remedy; keep both.
        SetForegroundWindow(hwnd);
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
        PostMessageW(hwnd, WM_NULL, 0, 0);
    }
    // Frees the popup too, as it is a submenu of this menu.
    DestroyMenu(menu);
}

void CTrayWnd::OnCommand(UINT id)
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return;
    switch (id)
    {
    case TRAY_EXIT:
        // A modal window this window owns (a tool's wizard run without a
        // parent, the about box) keeps it disabled: ending the program would
        // destroy that window under its own loop. The exit is refused, as
        // when a frame refuses to close, and the window comes to the front.
        if (hwnd && !IsWindowEnabled(hwnd))
            CLumioApp::BringModalWindowForward(hwnd);
        else if (app->CloseAllFrames())
        {
            // Closing the frames can run other code, so the window is checked again. The message
            // is sent, not posted: the window is gone when the call returns. The break below
            // leaves the switch, so only the two refused cases reach the journal note.
            if (hwnd && IsWindow(hwnd))
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
            break;
        }
        NoteFrameJournal(u"tray exit refused");
        break;
    case TRAY_BROWSE:
        app->CreateBrowser(u"", TRUE);
        break;
    case TRAY_NEWVIEWER:
        if (Viewer* viewer = app->OpenViewer(TRUE))
        {
            viewer->ShowWithSavedPlacement();
            SetFocus(viewer->GetSafeHwnd());
            SetForegroundWindow(viewer->GetSafeHwnd());
        }
        break;
    case TRAY_ABOUT:
        app->ShowAboutBox(hwnd);
        break;
    case TRAY_SCREENCAPTURE:
        // Tests the same conditions as ShowMenu, since the command can arrive without the menu and
        // calling an empty std::function throws.
        if (CaptureRunner() && IsFeatureAvailable(kFeatureScreenCapture))
            CaptureRunner()(hwnd);
        break;
    default: break;
    }
}

// Raises the visible frame that is, or owns, the foreground window. With a dialog of a frame in
// front, GetParent leads from the dialog up to the frame, which then moves to the top at its
// present place and size.
void CTrayWnd::BringActiveFrameToTop()
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return;
    HWND foreground = GetForegroundWindow();
    for (HWND frame : app->CollectFrameWindows(FALSE))
    {
        if (!IsWindowVisible(frame))
            continue;
        for (HWND w = foreground; w; w = GetParent(w))
            if (w == frame)
            {
                SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                break;
            }
    }
}

// Passing an empty function takes screen capture away again; the menu follows the next time it
// opens.
void SetScreenCaptureRunner(std::function<void(HWND owner)> runner) { CaptureRunner() = std::move(runner); }
