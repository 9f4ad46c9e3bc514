// The tray window, its icon and menu, the introduction, the options dialog,
// starting at log-on and the help file.

#include "Products/Portwatch/NotifyWnd.h"

#include "Platform/mfc/Dialog.h"
#include "Platform/shellbridge/Shellbridge.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellIcon.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Portwatch/Language.h"
#include "Products/Portwatch/Prompts.h"
#include "Products/Portwatch/Reaction.h"
#include "Products/Portwatch/WatcherSettings.h"

#include <algorithm>

namespace
{
constexpr UINT kIconId = 0;
constexpr int kModernTipLength = 127;
constexpr int kOldTipLength = 63;
constexpr int kBalloonTextLength = 255;
constexpr int kBalloonTitleLength = 63;
constexpr UINT kBalloonTimeout = 30;
constexpr UINT kShellVersion = NOTIFYICON_VERSION;
constexpr UINT kHelpDisplay = 0;  // HH_DISPLAY_TOPIC
constexpr UINT kHelpContext = 15; // HH_HELP_CONTEXT
constexpr DWORD_PTR kIntroductionTopic = 1;
constexpr char16_t kRunName[] = u"Port Watcher";
constexpr char16_t kOldRunName[] = u"Lens Watcher";
constexpr char16_t kAutorunSwitch[] = u"-autorun";

enum DialogControl : int
{
    IDC_INTRO_ICON = 1027,
    IDC_INTRO_PICTURE = 1026, // the tray icon as it looks (bitmap 139)
    IDC_HELP_BUTTON = 9,
    IDC_DETECT_CDS = 1018,
    IDC_DEVICE_ASK = 1032,
    IDC_DEVICE_IMPORT = 1033,
    IDC_DISC_ASK = 1034,
    IDC_DISC_IMPORT = 1035,
    IDC_DISC_SHELF = 1036,
    IDC_DISC_VIEW = 1038,
};

// The disc radios of the options and their action codes.
constexpr std::pair<int, DWORD> kDiscRadios[] = {
    {IDC_DISC_ASK, ActionAsk}, {IDC_DISC_IMPORT, ActionImport}, {IDC_DISC_SHELF, ActionShelfDisc},
    {IDC_DISC_VIEW, ActionViewFiles}};

std::u16string ProgramPath()
{
    WCHAR path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return std::u16string(path, n);
}

// The tray icons are drawn at the small-icon size (16 x 16).
HICON LoadSmallIcon(UINT id)
{
    return LoadIconW(GetWatcherResources(), MAKEINTRESOURCEW(id));
}

template <size_t N> void CopyCut(WCHAR (&to)[N], const std::u16string& text, size_t most)
{
    const size_t n = std::min({text.size(), most, N - 1});
    std::copy_n(text.begin(), n, to);
    to[n] = 0;
}

// ---- the introduction dialog 138 ----

class CIntroDlg : public CDialog
{
public:
    static CIntroDlg* open;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SendDlgItemMessage(IDC_INTRO_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
        picture = LoadBitmapW(GetWatcherResources(), MAKEINTRESOURCEW(IDB_TRAY_PICTURE));
        SendDlgItemMessage(IDC_INTRO_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_HELP_BUTTON)
        {
            ShowHelp(kHelpContext, kIntroductionTopic);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HELP)
        {
            ShowHelp(kHelpContext, kIntroductionTopic);
            return TRUE;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        if (picture)
            DeleteObject(picture);
        open = nullptr;
        delete this;
    }

private:
    HBITMAP picture = nullptr;
};
CIntroDlg* CIntroDlg::open = nullptr;

// ---- the options dialog 144 ----

class COptionsDlg : public CDialog
{
public:
    static COptionsDlg* open;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        bigIcon = LoadIconW(GetWatcherResources(), MAKEINTRESOURCEW(IDI_PORTWATCH));
        smallIcon = LoadSmallIcon(IDI_PORTWATCH);
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
        const WatcherSettings& settings = GetWatcherSettings();
        CheckDlgButton(settings.GetAutoAcquire() == ActionImport ? IDC_DEVICE_IMPORT : IDC_DEVICE_ASK, BST_CHECKED);
        CheckDlgButton(IDC_DETECT_CDS, settings.GetDetectCDs() ? BST_CHECKED : BST_UNCHECKED);
        for (const auto& [radio, action] : kDiscRadios)
        {
            if (settings.GetCDROMAction() == action)
                CheckDlgButton(radio, BST_CHECKED);
        }
        EnableDiscRadios(settings.GetDetectCDs());
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_DETECT_CDS && HIWORD(wParam) == BN_CLICKED)
        {
            EnableDiscRadios(IsDlgButtonChecked(IDC_DETECT_CDS) == BST_CHECKED);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        WatcherSettings& settings = GetWatcherSettings();
        const bool detect = IsDlgButtonChecked(IDC_DETECT_CDS) == BST_CHECKED;
        settings.SetDetectCDs(detect);
        settings.SetAutoAcquire(IsDlgButtonChecked(IDC_DEVICE_IMPORT) == BST_CHECKED ? ActionImport : ActionAsk);
        if (detect)
        {
            for (const auto& [radio, action] : kDiscRadios)
            {
                if (IsDlgButtonChecked(radio) == BST_CHECKED)
                    settings.SetCDROMAction(action);
            }
        }
        settings.Save();
        DestroyWindow();
    }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        if (bigIcon)
            DestroyIcon(bigIcon);
        if (smallIcon)
            DestroyIcon(smallIcon);
        open = nullptr;
        delete this;
    }

private:
    void EnableDiscRadios(bool on)
    {
        for (const auto& [radio, action] : kDiscRadios)
        {
            if (CWnd* control = GetDlgItem(radio))
                control->EnableWindow(on);
        }
    }
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
};
COptionsDlg* COptionsDlg::open = nullptr;

UINT TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(u"TaskbarCreated");
    return message;
}
} // namespace

// ---- the tray window ----------------------------------------------------------------------------------------------

CNotifyWnd::CNotifyWnd(DeviceManager* deviceManager) : manager(deviceManager) {}

BOOL CNotifyWnd::CreateTrayWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = PORTWATCH_WINDOW_CLASS;
    wc.hIcon = LoadIconW(GetWatcherResources(), MAKEINTRESOURCEW(IDI_PORTWATCH));
    RegisterClassW(&wc);
    return CreateEx(0, PORTWATCH_WINDOW_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

HICON CNotifyWnd::ChooseIcon()
{
    const bool active = manager && manager->AnyActive();
    return LoadSmallIcon(active ? IDI_TRAY_ACTIVE : IDI_TRAY_IDLE);
}

BOOL CNotifyWnd::AddIcon()
{
    if (trayIcon)
        DestroyIcon(trayIcon);
    trayIcon = ChooseIcon();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = GetSafeHwnd();
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = WM_PORTWATCH_NOTIFYICON;
    data.hIcon = trayIcon;
    if (!Shell_NotifyIconW(NIM_ADD, &data))
        return FALSE;
    data.uVersion = kShellVersion;
    modernShell = Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    NOTIFYICONDATAW tip{};
    tip.cbSize = sizeof tip;
    tip.hWnd = GetSafeHwnd();
    tip.uID = kIconId;
    tip.uFlags = NIF_TIP;
    CopyCut(tip.szTip, LoadWatcherString(IDS_APP_NAME), modernShell ? kModernTipLength : kOldTipLength);
    Shell_NotifyIconW(NIM_MODIFY, &tip);
    return TRUE;
}

void CNotifyWnd::UpdateIcon()
{
    if (!GetSafeHwnd())
        return;
    HICON icon = ChooseIcon();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = GetSafeHwnd();
    data.uID = kIconId;
    data.uFlags = NIF_ICON;
    data.hIcon = icon;
    Shell_NotifyIconW(NIM_MODIFY, &data);
    if (trayIcon)
        DestroyIcon(trayIcon);
    trayIcon = icon;
}

void CNotifyWnd::RemoveIcon()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = GetSafeHwnd();
    data.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void CNotifyWnd::ClosePrompts(DeviceInstance* thing)
{
    ClosePromptsOf(thing);
}

void CNotifyWnd::OnNewMedia(DeviceInstance* thing, bool debounce, bool disc)
{
    ::OnNewMedia(thing, debounce, disc, this);
}

void CNotifyWnd::ExitWithoutAsking()
{
    SetRunAtLogon(false);
    DestroyWindow();
}

void CNotifyWnd::OnNotifyIcon(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kIconId)
        return;
    const UINT what = static_cast<UINT>(lParam);
    if (modernShell)
    {
        if (what == WM_CONTEXTMENU || what == NIN_SELECT || what == NIN_KEYSELECT)
            ShowMenu();
        else if (what == NIN_BALLOONUSERCLICK)
            ShowHelp(kHelpDisplay, 0);
    }
    else if (what == WM_LBUTTONUP || what == WM_RBUTTONUP)
    {
        ShowMenu();
    }
}

void CNotifyWnd::ShowMenu()
{
    HMENU menu = LoadMenuW(GetWatcherResources(), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    if (!menu)
        return;
    POINT at{};
    GetCursorPos(&at);
    ::SetForegroundWindow(GetSafeHwnd());
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr);
    PostMessageW(GetSafeHwnd(), WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void CNotifyWnd::ShowIntroduction()
{
    if (!modernShell)
    {
        ShowIntroductionDialog(GetSafeHwnd());
        return;
    }
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = GetSafeHwnd();
    data.uID = kIconId;
    data.uFlags = NIF_INFO;
    CopyCut(data.szInfo, LoadWatcherString(IDS_INTRODUCTION_BALLOON), kBalloonTextLength);
    CopyCut(data.szInfoTitle, LoadWatcherString(IDS_APP_NAME), kBalloonTitleLength);
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = kBalloonTimeout;
    Shell_NotifyIconW(NIM_MODIFY, &data);
    Shell_NotifyIconW(NIM_SETFOCUS, &data);
}

void CNotifyWnd::OnCommandId(UINT id)
{
    switch (id)
    {
    case ID_START_MAIN_PROGRAM:
        LaunchMainProgram(nullptr);
        break;
    case ID_OPTIONS:
        ShowOptionsDialog(false);
        break;
    case ID_HELP_CONTENTS:
        ShowHelp(kHelpDisplay, 0);
        break;
    case ID_ABOUT:
        break; // the about box is not built
    case ID_EXIT:
    {
        const std::u16string question = LoadWatcherString(IDS_QUESTION_EXIT);
        const std::u16string title = LoadWatcherString(IDS_APP_NAME);
        if (::MessageBoxW(GetSafeHwnd(), question.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
            ExitWithoutAsking();
        break;
    }
    default:
        break;
    }
}

LRESULT CNotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TaskbarCreatedMessage())
    {
        NOTIFYICONDATAW data{};
        data.hWnd = GetSafeHwnd();
        data.uID = kIconId;
        Shell_NotifyIconW(NIM_DELETE, &data);
        AddIcon();
        return 0;
    }
    switch (message)
    {
    case WM_CREATE:
        if (CWnd::WindowProc(message, wParam, lParam) == -1 || !AddIcon())
            return -1;
        return 0;
    case WM_DESTROY:
        RemoveIcon();
        if (trayIcon)
            DestroyIcon(trayIcon);
        trayIcon = nullptr;
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
        OnCommandId(LOWORD(wParam));
        return 0;
    case WM_PORTWATCH_OPTIONS:
        ShowOptionsDialog(true);
        return 0;
    case WM_PORTWATCH_NOTIFYICON:
        OnNotifyIcon(wParam, lParam);
        return 0;
    case WM_PORTWATCH_INTRODUCTION:
        ShowIntroduction();
        return 0;
    case WM_SETTINGCHANGE:
        UpdateIcon();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CNotifyWnd::PostNcDestroy()
{
    if (GetWatcherSettings().trayWindow == this)
        GetWatcherSettings().trayWindow = nullptr;
    PostQuitMessage(0);
    delete this;
}

// ---- dialogs, log-on and help -------------------------------------------------------------------------------------

void ShowOptionsDialog(bool onTop)
{
    if (!COptionsDlg::open)
    {
        auto* dialog = new COptionsDlg;
        if (!dialog->Create(IDD_OPTIONS, nullptr))
        {
            delete dialog;
            return;
        }
        COptionsDlg::open = dialog;
        dialog->ShowWindow(SW_SHOW);
    }
    HWND window = COptionsDlg::open->GetSafeHwnd();
    ::SetForegroundWindow(window);
    if (onTop)
        ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void ShowIntroductionDialog(HWND owner)
{
    if (!CIntroDlg::open)
    {
        auto* dialog = new CIntroDlg;
        if (!dialog->Create(IDD_INTRODUCTION, CWnd::FromHandle(owner)))
        {
            delete dialog;
            return;
        }
        CIntroDlg::open = dialog;
        ::SetWindowPos(dialog->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        dialog->ShowWindow(SW_SHOW);
    }
    ::SetForegroundWindow(CIntroDlg::open->GetSafeHwnd());
}

std::vector<HWND> GetWatcherDialogs()
{
    std::vector<HWND> dialogs;
    if (CIntroDlg::open)
        dialogs.push_back(CIntroDlg::open->GetSafeHwnd());
    if (COptionsDlg::open)
        dialogs.push_back(COptionsDlg::open->GetSafeHwnd());
    for (HWND prompt : GetOpenPrompts())
        dialogs.push_back(prompt);
    return dialogs;
}

void SetRunAtLogon(bool on, const std::u16string& programPath)
{
    if (!on)
    {
        shellbridge::DeleteAutostartEntry(kRunName);
        shellbridge::DeleteAutostartEntry(kOldRunName);
        return;
    }
    const std::u16string path = programPath.empty() ? ProgramPath() : programPath;
    if (path.empty())
        return;
    shellbridge::WriteAutostartEntry({kRunName, path, {kAutorunSwitch}, LoadWatcherString(IDS_APP_NAME)});
}

void ShowHelp(UINT command, DWORD_PTR data)
{
    std::u16string path = ProgramPath();
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        path.resize(dot);
    path += u".chm";
    CWnd* main = GetWatcherSettings().trayWindow;
    HtmlHelpW(main ? main->GetSafeHwnd() : nullptr, path.c_str(), command, data);
}
