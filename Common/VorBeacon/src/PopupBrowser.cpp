#include "PopupBrowser.h"

#include "Module.h"

#include "Common/ui/WebApp.h"
#include "Platform/web/WebView.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/StatusBar.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace beacon
{
namespace
{
// The library's pages may address its web resources.
[[maybe_unused]] const bool schemeAdded = (web::AddLinkScheme("res"), true);

constexpr UINT kPlainIcon = 107;
constexpr UINT kFullIcon = 3006;
constexpr UINT kOnlineIcon = 3007;
constexpr UINT kOfflineIcon = 3008;
constexpr UINT kOnlineText = 3020;
constexpr UINT kOfflineText = 3021;
constexpr int kStatusIconSide = 16;
constexpr int kFirstStatusPart = 500;
constexpr int kPlainMostHeight = 600;
constexpr int kFullMostHeight = 666;
constexpr int kMostWidth = 800;
constexpr int kLeastHeight = 600;
constexpr UINT kHelpTopic = 106;
constexpr DWORD kHelpContext = 771;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

struct CommandIcon
{
    UINT command;
    UINT icon;
};
constexpr CommandIcon kCommandIcons[] = {
    {ID_POPUP_HOME, 3010},    {ID_POPUP_BACK, 3011},    {ID_POPUP_FORWARD, 3016},
    {ID_POPUP_REFRESH, 3014}, {ID_POPUP_CONNECT, 3015},
};

// The web resources of the library by name, as raw data resources.
struct WebResource
{
    const char16_t* name;
    UINT id;
};
constexpr WebResource kWebResources[] = {
    {u"banner.html", 3101},
    {u"banner.css", 3102},
    {u"banner.png", 3103},
};

HICON LoadSmallIcon(UINT id)
{
    HBITMAP mask = nullptr;
    HBITMAP colour =
        win::LoadIconImage(ResourceModule(), MAKEINTRESOURCEW(id), kStatusIconSide, kStatusIconSide, &mask);
    if (!colour)
        return nullptr;
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return icon;
}

// The folder the web resources are written to for the engine: one per
// process, removed when the process ends.
class WebResourceFolder
{
public:
    static WebResourceFolder& Get()
    {
        static WebResourceFolder folder;
        return folder;
    }
    // The file of a resource; empty when there is none. The resources are
    // written together, as a page reads its style sheet and pictures
    // straight from the folder.
    std::filesystem::path FileOf(const std::u16string& name)
    {
        std::lock_guard<std::mutex> hold(lock);
        bool known = false;
        for (const WebResource& r : kWebResources)
            known = known || name == r.name;
        if (!known || !Ready())
            return {};
        const std::filesystem::path file = folder / win32::Utf16ToUtf8(name);
        return std::filesystem::exists(file) ? file : std::filesystem::path();
    }

private:
    bool Ready()
    {
        if (!folder.empty())
            return true;
        WCHAR temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        std::string pattern = win32::Utf16ToUtf8(temp);
        if (pattern.empty())
            pattern = "/tmp/";
        if (pattern.back() != '/')
            pattern += '/';
        pattern += "VorBeacon-pages-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        folder = pattern;
        HMODULE module = ResourceModule();
        for (const WebResource& r : kWebResources)
        {
            HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(r.id), RT_RCDATA);
            const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
            if (!bytes)
                continue;
            std::ofstream out(folder / win32::Utf16ToUtf8(r.name), std::ios::binary | std::ios::trunc);
            out.write(static_cast<const char*>(bytes),
                      static_cast<std::streamsize>(SizeofResource(module, found)));
        }
        // Registered once a page asks, after the engine's own exit handling
        // was set up, so that it runs first.
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(Get().folder, ec);
            });
        return true;
    }

    std::mutex lock;
    std::filesystem::path folder;
};

// "res://<library file>/<name>" to the file of the resource.
std::u16string ResolveResource(const std::u16string& url)
{
    const std::u16string prefix = u"res://" + LibraryModulePath() + u"/";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::filesystem::path file = WebResourceFolder::Get().FileOf(url.substr(prefix.size()));
    return file.empty() ? std::u16string() : win32::Utf8ToUtf16("file://" + file.string());
}

void EnsureResolver()
{
    static const bool installed = (web::SetLinkSchemeResolver("res", &ResolveResource), true);
    (void)installed;
}

RECT DesktopRect()
{
    RECT desktop{};
    ::GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}

RECT PlacementOrDefault(const std::optional<RECT>& placement, PopupKind kind)
{
    if (placement)
        return *placement;
    const RECT desktop = DesktopRect();
    return DefaultPopupPlacement(kind, desktop.right - desktop.left, desktop.bottom - desktop.top);
}

void MoveTo(HWND hwnd, const RECT& r)
{
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

RECT DefaultPopupPlacement(PopupKind kind, int width, int height)
{
    int h = kind == PopupKind::Full ? MulDiv(height, 3, 4) : (3 * height) / 4;
    if (h < kLeastHeight)
        h = std::min(height, kind == PopupKind::Full ? kFullMostHeight : kPlainMostHeight);
    const int w = std::min(width, kMostWidth);
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    return RECT{left, top, left + w, top + h};
}

std::u16string LibraryModulePath()
{
    const std::string file = LibraryFile();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::canonical(file, ec);
    return win32::Utf8ToUtf16(ec ? file : full.string());
}

std::u16string ResourceAddress(const std::u16string& name)
{
    EnsureResolver();
    return u"res://" + LibraryModulePath() + u"/" + name;
}
} // namespace beacon

using namespace beacon;

// ---- CPopupBrowser2 ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPopupBrowser2, CDialog)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI_MSG, OnIdleUpdateCmdUI)
ON_COMMAND(ID_POPUP_HOME, OnHome)
ON_COMMAND(ID_POPUP_BACK, OnBack)
ON_COMMAND(ID_POPUP_FORWARD, OnForward)
ON_COMMAND(ID_POPUP_REFRESH, OnRefresh)
ON_COMMAND(ID_POPUP_CONNECT, OnConnect)
ON_UPDATE_COMMAND_UI(ID_POPUP_HOME, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_POPUP_REFRESH, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_POPUP_BACK, OnUpdateBack)
ON_UPDATE_COMMAND_UI(ID_POPUP_FORWARD, OnUpdateForward)
ON_UPDATE_COMMAND_UI(ID_POPUP_CONNECT, OnUpdateConnect)
END_MESSAGE_MAP()

CPopupBrowser2::CPopupBrowser2(const WCHAR* url, HWND owner, int modal, const RECT* placement,
                               CMagicURL* handler, CBeaconBase* client)
    : CDialog(kPopupTemplate, modal ? CWnd::FromHandle(owner) : nullptr), modal(modal),
      firstUrl(url ? url : u""), linkHandler(handler), client(client), ownerWindow(owner)
{
    if (placement)
        this->placement = *placement;
}

CPopupBrowser2::~CPopupBrowser2()
{
    if (m_hWnd)
        CDialog::DestroyWindow();
}

void CPopupBrowser2::BrowseTo(const WCHAR* url)
{
    firstUrl = url ? url : u"";
    if (pageHost && pageHost->GetHostWindow())
        pageHost->Navigate(firstUrl.c_str());
}

BOOL CPopupBrowser2::OnInitDialog()
{
    CDialog::OnInitDialog();
    statusBar = ::CreateWindowExW(
        0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | CCS_BOTTOM | CCS_NOPARENTALIGN | CCS_NORESIZE, 0, 0,
        0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_STATUS_BAR)), nullptr, nullptr);
    onlineIcon = LoadSmallIcon(kOnlineIcon);
    offlineIcon = LoadSmallIcon(kOfflineIcon);
    smallIcon = LoadSmallIcon(kFullIcon);
    if (smallIcon)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    if (statusBar)
    {
        ::SendMessageW(statusBar, SB_SIMPLE, FALSE, 0);
        int edges[] = {kFirstStatusPart, -1};
        ::SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    }
    UpdateStatus();
    const RECT where = PlacementOrDefault(placement, PopupKind::Full);

    HINSTANCE instance = ResourceModule();
    pageHost = std::make_unique<CWebApp>(kWebHostScrollBars, linkHandler);
    pageHost->RegisterWindowClass(instance);
    pageHost->CreateHostWindow(m_hWnd, SW_HIDE);
    pageHost->SetOpenLinksOutside(false);
    bannerHost = std::make_unique<CWebApp>(0, nullptr);
    bannerHost->RegisterWindowClass(instance);
    bannerHost->CreateHostWindow(m_hWnd, SW_HIDE);
    bannerHost->SetOpenLinksOutside(false);

    MoveTo(m_hWnd, where);

    if (toolbar.Create(this, kPopupToolbar, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS,
                       WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS, AFX_IDW_TOOLBAR))
    {
        toolbar.SetUpdateButtonStates(TRUE);
        for (const CommandIcon& c : kCommandIcons)
            toolbar.SetCommandIcon(c.command, c.icon);
        toolbar.BuildPlaceholderImageLists();
        toolbar.LoadToolBar();
        toolbar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
        toolbar.SetLargeIcons(TRUE);
        toolbar.ShowLabels(false);
        toolbar.SendMessage(TB_AUTOSIZE);
        toolbar.OnUpdateCmdUI(this, FALSE);
    }

    bannerHost->Navigate(ResourceAddress(u"banner.html").c_str());
    pageHost->Navigate(firstUrl.c_str());
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CPopupBrowser2::UpdateStatus()
{
    if (!statusBar)
        return;
    const bool online = client && client->GetHasConnected();
    const std::u16string text = LoadText(online ? kOnlineText : kOfflineText);
    ::SendMessageW(statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(statusBar, SB_SETICON, 1, reinterpret_cast<LPARAM>(online ? onlineIcon : offlineIcon));
}

void CPopupBrowser2::Layout(int cx, int cy)
{
    if (!pageHost || !pageHost->GetHostWindow() || !toolbar.m_hWnd)
        return;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(toolbar.m_hWnd, nullptr, 0, 0, cx, kToolbarHeight, flags);
    if (bannerHost && bannerHost->GetHostWindow())
        ::SetWindowPos(bannerHost->GetHostWindow(), nullptr, 0, kToolbarHeight, cx, kBannerHeight,
                       flags | SWP_SHOWWINDOW);
    ::SetWindowPos(pageHost->GetHostWindow(), nullptr, 0, kToolbarHeight + kBannerHeight, cx,
                   cy - kToolbarHeight - kBannerHeight - kStatusHeight, flags | SWP_SHOWWINDOW);
    if (statusBar)
    {
        ::SetWindowPos(statusBar, nullptr, 0, cy - kStatusHeight, cx, kStatusHeight, flags);
        int edges[] = {MulDiv(cx, 3, 4), -1};
        ::SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    }
}

void CPopupBrowser2::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout(cx, cy);
}

BOOL CPopupBrowser2::PreTranslateMessage(MSG* msg)
{
    if (pageHost && pageHost->TranslateAccelerator(*msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Enter and Escape close the window as its close box does.
void CPopupBrowser2::OnOK()
{
    SendMessage(WM_CLOSE);
}
void CPopupBrowser2::OnCancel()
{
    SendMessage(WM_CLOSE);
}

void CPopupBrowser2::OnClose()
{
    if (client)
        client->SetHasConnected(false);
    if (modal)
    {
        EndDialog(IDCANCEL);
        return;
    }
    if (ownerWindow)
        ::SendMessageW(ownerWindow, WM_POPUPCLOSING, 0, 0);
    CDialog::DestroyWindow();
    if (client)
        client->ForgetPopupBrowser2(this);
    delete this;
}

void CPopupBrowser2::OnDestroy()
{
    for (auto* host : {&pageHost, &bannerHost})
        if (*host)
        {
            if (HWND window = (*host)->GetHostWindow())
                ::DestroyWindow(window);
            host->reset();
        }
    for (HICON* icon : {&onlineIcon, &offlineIcon, &smallIcon})
        if (*icon)
        {
            DestroyIcon(*icon);
            *icon = nullptr;
        }
    CDialog::OnDestroy();
}

void CPopupBrowser2::OnSetFocus(CWnd*)
{
    if (settingFocus)
        return;
    settingFocus = true;
    ::SetFocus(m_hWnd);
    settingFocus = false;
}

LRESULT CPopupBrowser2::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    UpdateStatus();
    if (toolbar.m_hWnd)
        toolbar.OnUpdateCmdUI(this, FALSE);
    return 0;
}

void CPopupBrowser2::OnHome()
{
    CStdStrW url;
    if (client)
        client->OnBrowserHome(m_hWnd, &url);
    if (pageHost)
        pageHost->Navigate(url.c_str());
}

void CPopupBrowser2::OnBack()
{
    if (pageHost)
        pageHost->GoBack();
}

void CPopupBrowser2::OnForward()
{
    if (pageHost)
        pageHost->GoForward();
}

void CPopupBrowser2::OnRefresh()
{
    if (pageHost)
        pageHost->Refresh();
}

void CPopupBrowser2::OnConnect()
{
    if (ownerWindow)
        ::SendMessageW(ownerWindow, WM_POPUPCONNECT, 0, 0);
}

void CPopupBrowser2::OnUpdateConnected(CCmdUI* ui)
{
    ui->Enable(client && client->GetHasConnected());
}
void CPopupBrowser2::OnUpdateBack(CCmdUI* ui)
{
    ui->Enable(pageHost && pageHost->CanGoBack());
}
void CPopupBrowser2::OnUpdateForward(CCmdUI* ui)
{
    ui->Enable(pageHost && pageHost->CanGoForward());
}
void CPopupBrowser2::OnUpdateConnect(CCmdUI* ui)
{
    ui->Enable(!(client && client->GetHasConnected()));
}

// ---- CPopupBrowser -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPopupBrowser, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CPopupBrowser::CPopupBrowser(const WCHAR* url, HelpCallback help, const RECT* placement)
    : CDialog(kPopupTemplate, nullptr), url(url ? url : u""), help(help)
{
    if (placement)
        this->placement = *placement;
}

CPopupBrowser::~CPopupBrowser()
{
    if (smallIcon)
        DestroyIcon(smallIcon);
}

BOOL CPopupBrowser::OnInitDialog()
{
    CDialog::OnInitDialog();
    smallIcon = LoadSmallIcon(kPlainIcon);
    if (smallIcon)
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    const RECT where = PlacementOrDefault(placement, PopupKind::Plain);
    host = std::make_unique<CWebApp>(kWebHostScrollBars, nullptr);
    host->RegisterWindowClass(ResourceModule());
    host->CreateHostWindow(m_hWnd, SW_HIDE);
    host->SetOpenLinksOutside(false);
    host->Navigate(url.c_str());
    MoveTo(m_hWnd, where);
    return TRUE;
}

BOOL CPopupBrowser::DestroyWindow()
{
    if (host)
    {
        if (HWND window = host->GetHostWindow())
            ::DestroyWindow(window);
        host.reset();
    }
    return CDialog::DestroyWindow();
}

void CPopupBrowser::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    HWND placeholder = ::GetDlgItem(m_hWnd, static_cast<int>(kPopupPlaceholder));
    if (!placeholder)
        return;
    ::MoveWindow(placeholder, 0, 0, cx, cy, TRUE);
    if (host && host->GetHostWindow())
    {
        RECT r{};
        ::GetWindowRect(placeholder, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(host->GetHostWindow(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        host->Activate();
    }
}

void CPopupBrowser::OnPaint()
{
    ValidateRect(nullptr);
}

LRESULT CPopupBrowser::OnHelp(WPARAM, LPARAM lParam)
{
    static const DWORD helpIds[] = {kHelpTopic, kHelpContext, 0, 0};
    auto* info = reinterpret_cast<HELPINFO*>(lParam);
    if (info && info->iContextType == HELPINFO_WINDOW && help)
        help(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<unsigned long>(helpIds));
    return Default();
}

// ---- the client's side ----------------------------------------------------------------------------------

void CBeacon::ShowPopupBrowser(const WCHAR* url, const RECT* placement)
{
    LibraryResources resources;
    CPopupBrowser browser(url, helpCallback, placement);
    browser.DoModal();
}

void CBeaconBase::ShowPopupBrowser2(const WCHAR* url, HWND owner, int modal, const RECT* placement,
                                    CMagicURL* linkHandler)
{
    LibraryResources resources;
    auto window = std::make_unique<CPopupBrowser2>(url, owner, modal, placement, linkHandler, this);
    popupBrowser = window.get();
    if (modal)
    {
        window->DoModal();
        ForgetPopupBrowser2(window.get());
        return;
    }
    if (!window->Create(kPopupTemplate, nullptr))
    {
        ForgetPopupBrowser2(window.get());
        return;
    }
    window.release(); // it deletes itself when it closes
}

void CBeaconBase::ForgetPopupBrowser2(CPopupBrowser2* window)
{
    if (popupBrowser == window)
        popupBrowser = nullptr;
}

void CBeaconBase::BrowseToURL(const WCHAR* url)
{
    if (popupBrowser)
        popupBrowser->BrowseTo(url);
}

void CBeaconBase::SendFocusMsgToBrowser2()
{
    if (popupBrowser && popupBrowser->m_hWnd)
        popupBrowser->SendMessage(WM_SETFOCUS);
}

void CBeaconBase::SendIdleMsgToBrowser2()
{
    if (popupBrowser && popupBrowser->m_hWnd)
        popupBrowser->SendMessage(WM_IDLEUPDATECMDUI_MSG);
}

CBeaconBase::~CBeaconBase()
{
    // A modeless pop-up still open goes with its client.
    if (CPopupBrowser2* open = std::exchange(popupBrowser, nullptr))
        delete open;
}
