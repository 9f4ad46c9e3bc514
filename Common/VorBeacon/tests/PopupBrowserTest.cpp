// The pop-up browsers: placement, layout, the toolbar's states against the
// connection, what the owner is told, the client's calls into an open
// pop-up, help in the plain window, and a look at the full window with its
// banner page served from the library's resources.
#include "BeaconTestSupport.h"

#include "PopupBrowser.h"

#include "Common/ui/WebApp.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/TestHarness.h"

#include <functional>

namespace beacontest::popup_browser_test
{
namespace
{
using namespace beacon;

constexpr DWORD kEngineLimitMs = 120000; // a hang guard: Chromium starts slowly under load

// One browser control per host window; every call is noted with its host.
struct BrowserLog
{
    std::vector<std::pair<HWND, std::u16string>> calls;
    std::map<HWND, std::function<void(DISPID, std::vector<WebEventArg>&)>> sinks;
    std::vector<std::u16string> Of(HWND host) const
    {
        std::vector<std::u16string> out;
        for (const auto& c : calls)
            if (c.first == host)
                out.push_back(c.second);
        return out;
    }
};

class FakeBrowser : public IWebBrowserControl
{
public:
    FakeBrowser(HWND host, BrowserLog& log) : host(host), log(log) {}
    bool IsNewer() const override { return true; }
    void Navigate(const std::u16string& url) override { Note(u"navigate " + url); }
    void Navigate2(const std::vector<BYTE>&) override {}
    void GoBack() override { Note(u"back"); }
    void GoForward() override { Note(u"forward"); }
    void GoHome() override {}
    void GoSearch() override {}
    void Refresh() override { Note(u"refresh"); }
    void Stop() override {}
    void SetRect(const RECT&) override {}
    void Show(bool) override {}
    void ActivateUI() override { Note(u"activate"); }
    bool TranslateAccelerator(const MSG&) override { return false; }
    void Advise(std::function<void(DISPID, std::vector<WebEventArg>&)> s) override
    {
        log.sinks[host] = std::move(s);
    }
    void Unadvise() override { log.sinks.erase(host); }

private:
    void Note(std::u16string what) { log.calls.emplace_back(host, std::move(what)); }
    HWND host;
    BrowserLog& log;
};

// The owner of a pop-up: counts what the pop-up tells it.
class Owner : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    LRESULT OnClosing(WPARAM, LPARAM)
    {
        ++closing;
        return 0;
    }
    LRESULT OnConnect(WPARAM, LPARAM)
    {
        ++connect;
        return 0;
    }
    int closing = 0;
    int connect = 0;
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(WM_POPUPCLOSING, OnClosing)
ON_MESSAGE(WM_POPUPCONNECT, OnConnect)
END_MESSAGE_MAP()

// Runs `act` on the first window of the CBT code made or activated while it lives.
class WindowHook
{
public:
    WindowHook(int code, std::function<void(HWND)> act) : code(code), act(std::move(act))
    {
        current = this;
        hook = SetWindowsHookExW(WH_CBT, &WindowHook::Hook, nullptr, 0);
    }
    ~WindowHook()
    {
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
    int seen = 0;

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        WindowHook* self = current;
        if (self && code == self->code && self->seen == 0 &&
            IsDialog(reinterpret_cast<HWND>(wParam), code, lParam))
        {
            ++self->seen;
            self->act(reinterpret_cast<HWND>(wParam));
        }
        return CallNextHookEx(self ? self->hook : nullptr, code, wParam, lParam);
    }
    static bool IsDialog(HWND hwnd, int code, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND)
        {
            const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            return create && create->lpcs && create->lpcs->lpszClass &&
                   std::u16string(create->lpcs->lpszClass) == WC_DIALOG;
        }
        WCHAR name[32] = {};
        GetClassNameW(hwnd, name, 32);
        return std::u16string(name) == WC_DIALOG;
    }
    static inline WindowHook* current = nullptr;
    int code;
    std::function<void(HWND)> act;
    HHOOK hook = nullptr;
};

// A client whose home page is known.
class HomeBeacon : public TestBeacon
{
public:
    using TestBeacon::TestBeacon;
    typBCResult OnBrowserHome(HWND owner, CStdStrW* url) override
    {
        ++homeCalls;
        homeOwner = owner;
        *url = u"https://home.invalid/start";
        return BC_SERVERERROR; // not looked at
    }
    int homeCalls = 0;
    HWND homeOwner = nullptr;
};

// The first address a host's browser was sent to.
std::u16string FirstNavigation(const std::vector<std::u16string>& calls)
{
    for (const std::u16string& c : calls)
        if (c.rfind(u"navigate ", 0) == 0)
            return c;
    return u"(none)";
}

RECT ClientRectOf(HWND child, HWND parent)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class PopupBrowserTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        BeaconTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        CContainer::RegisterControlFactory(
            u"Shell.Explorer",
            [this](HWND host) { return std::unique_ptr<IWebBrowserControl>(new FakeBrowser(host, log)); });
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr));
        popupClient = std::make_unique<HomeBeacon>(&info, nullptr, nullptr, u"");
        helpCalls.clear();
        helpTable.clear();
    }
    void TearDown() override
    {
        popupClient.reset();
        if (owner.m_hWnd)
            owner.DestroyWindow();
        CContainer::RegisterControlFactory(u"Shell.Explorer", nullptr);
        BeaconTest::TearDown();
    }
    CPopupBrowser2* OpenModeless(const RECT* placement = nullptr,
                                 const WCHAR* url = u"https://service.invalid/page")
    {
        popupClient->ShowPopupBrowser2(url, owner.m_hWnd, 0, placement, nullptr);
        return popupClient->GetPopupBrowser2();
    }
    void UpdateStates() { popupClient->SendIdleMsgToBrowser2(); }
    bool Enabled(CPopupBrowser2* popup, UINT command)
    {
        return popup->GetToolBar().IsButtonEnabled(static_cast<int>(command)) == TRUE;
    }
    std::u16string StatusText(HWND bar)
    {
        WCHAR text[64] = {};
        SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return text;
    }

    BrowserLog log;
    Owner owner;
    std::unique_ptr<HomeBeacon> popupClient;
};

TEST_F(PopupBrowserTest, theDefaultPlacementCentresAtMost800Wide)
{
    struct Case
    {
        PopupKind kind;
        int width, height;
        RECT expected;
    };
    const Case cases[] = {
        {PopupKind::Full, 1024, 768, {112, 51, 912, 717}},  // 576 is below 600: 666
        {PopupKind::Plain, 1024, 768, {112, 84, 912, 684}}, // 576 is below 600: 600
        {PopupKind::Full, 1920, 1200, {560, 150, 1360, 1050}},
        {PopupKind::Plain, 1920, 1200, {560, 150, 1360, 1050}},
        {PopupKind::Full, 640, 480, {0, 0, 640, 480}},       // never more than the desktop
        {PopupKind::Full, 1000, 801, {100, 100, 900, 701}},  // MulDiv rounds 600.75 up
        {PopupKind::Plain, 1000, 801, {100, 100, 900, 700}}, // truncated to 600
    };
    for (const Case& c : cases)
    {
        const RECT r = DefaultPopupPlacement(c.kind, c.width, c.height);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.width << "x" << c.height << ": " << Show(r);
    }
}

TEST_F(PopupBrowserTest, aModelessPopupTakesItsPlacementAndLaysOutItsParts)
{
    const RECT placement{50, 40, 850, 700};
    CPopupBrowser2* popup = OpenModeless(&placement);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(IsWindow(popup->m_hWnd));
    RECT window{};
    GetWindowRect(popup->m_hWnd, &window);
    EXPECT_TRUE(SameRect(window, placement)) << Show(window);
    WCHAR caption[64] = {};
    GetWindowTextW(popup->m_hWnd, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"VorBeacon 查看器");

    // A client area of 800 x 600.
    RECT client{};
    GetClientRect(popup->m_hWnd, &client);
    const int extraX = (window.right - window.left) - client.right;
    const int extraY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(popup->m_hWnd, nullptr, 0, 0, 800 + extraX, 600 + extraY, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(popup->m_hWnd, &client);
    ASSERT_EQ(client.right, 800);
    ASSERT_EQ(client.bottom, 600);
    const HWND page = popup->GetPageHost()->GetHostWindow();
    const HWND banner = popup->GetBannerHost()->GetHostWindow();
    EXPECT_TRUE(SameRect(ClientRectOf(popup->GetToolBar().m_hWnd, popup->m_hWnd), RECT{0, 0, 800, 31}));
    EXPECT_TRUE(SameRect(ClientRectOf(banner, popup->m_hWnd), RECT{0, 31, 800, 76}));
    EXPECT_TRUE(SameRect(ClientRectOf(page, popup->m_hWnd), RECT{0, 76, 800, 580}))
        << Show(ClientRectOf(page, popup->m_hWnd));
    EXPECT_TRUE(SameRect(ClientRectOf(popup->GetStatusBar(), popup->m_hWnd), RECT{0, 580, 800, 600}));
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(IsWindowVisible(banner));
    int edges[2] = {};
    ASSERT_EQ(SendMessageW(popup->GetStatusBar(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)), 2);
    EXPECT_EQ(edges[0], 600);
    EXPECT_EQ(edges[1], -1);

    // The page opened the address, the banner the library's page.
    EXPECT_EQ(FirstNavigation(log.Of(page)), u"navigate https://service.invalid/page");
    EXPECT_EQ(FirstNavigation(log.Of(banner)), u"navigate res://" + LibraryModulePath() + u"/banner.html");
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
}

TEST_F(PopupBrowserTest, buttonsAndStatusFollowTheConnection)
{
    CPopupBrowser2* popup = OpenModeless();
    ASSERT_NE(popup, nullptr);
    const HWND status = popup->GetStatusBar();
    EXPECT_FALSE(Enabled(popup, ID_POPUP_HOME));
    EXPECT_FALSE(Enabled(popup, ID_POPUP_REFRESH));
    EXPECT_TRUE(Enabled(popup, ID_POPUP_CONNECT));
    EXPECT_FALSE(Enabled(popup, ID_POPUP_BACK));
    EXPECT_FALSE(Enabled(popup, ID_POPUP_FORWARD));
    EXPECT_EQ(StatusText(status), u"离线");
    const LRESULT offlineIcon = SendMessageW(status, SB_GETICON, 1, 0);
    EXPECT_NE(offlineIcon, 0);

    popupClient->SetHasConnected(1);
    UpdateStates();
    EXPECT_TRUE(Enabled(popup, ID_POPUP_HOME));
    EXPECT_TRUE(Enabled(popup, ID_POPUP_REFRESH));
    EXPECT_FALSE(Enabled(popup, ID_POPUP_CONNECT));
    EXPECT_EQ(StatusText(status), u"在线");
    const LRESULT onlineIcon = SendMessageW(status, SB_GETICON, 1, 0);
    EXPECT_NE(onlineIcon, 0);
    EXPECT_NE(onlineIcon, offlineIcon);

    // The page's history decides Back and Forward.
    const HWND page = popup->GetPageHost()->GetHostWindow();
    std::vector<WebEventArg> back{CSC_NAVIGATEBACK, true};
    log.sinks[page](DISPID_COMMANDSTATECHANGE, back);
    UpdateStates();
    EXPECT_TRUE(Enabled(popup, ID_POPUP_BACK));
    EXPECT_FALSE(Enabled(popup, ID_POPUP_FORWARD));
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
}

TEST_F(PopupBrowserTest, theToolbarsCommandsReachThePageAndTheOwner)
{
    CPopupBrowser2* popup = OpenModeless();
    ASSERT_NE(popup, nullptr);
    const HWND page = popup->GetPageHost()->GetHostWindow();
    log.calls.clear();
    auto command = [&](UINT id) { SendMessageW(popup->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    command(ID_POPUP_CONNECT);
    EXPECT_EQ(owner.connect, 1);
    command(ID_POPUP_HOME);
    EXPECT_EQ(popupClient->homeCalls, 1);
    EXPECT_EQ(popupClient->homeOwner, popup->m_hWnd);
    command(ID_POPUP_BACK);
    command(ID_POPUP_FORWARD);
    command(ID_POPUP_REFRESH);
    EXPECT_EQ(log.Of(page), (std::vector<std::u16string>{u"navigate https://home.invalid/start", u"back",
                                                         u"forward", u"refresh"}));
    // The toolbar's buttons send these commands: a click on Connect.
    RECT r{};
    popup->GetToolBar().GetRect(ID_POPUP_CONNECT, &r);
    const POINT at =
        win::test::ScreenPoint(popup->GetToolBar().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::test::Click(at);
    win::test::PumpUntilIdle();
    EXPECT_EQ(owner.connect, 2);
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(owner.closing, 1);
}

TEST_F(PopupBrowserTest, closingAModelessPopupTellsTheOwnerOnceAndEndsTheCalls)
{
    CPopupBrowser2* popup = OpenModeless();
    ASSERT_NE(popup, nullptr);
    const HWND window = popup->m_hWnd;
    popupClient->SetHasConnected(1);
    popupClient->SendFocusMsgToBrowser2();
    EXPECT_EQ(GetFocus(), window);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(owner.closing, 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(popupClient->GetPopupBrowser2(), nullptr);
    EXPECT_EQ(popupClient->GetHasConnected(), 0);
    log.calls.clear();
    popupClient->BrowseToURL(u"https://service.invalid/later");
    popupClient->SendFocusMsgToBrowser2();
    popupClient->SendIdleMsgToBrowser2();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(owner.closing, 1);
}

TEST_F(PopupBrowserTest, aModalPopupTellsNothingButStillClearsTheConnection)
{
    popupClient->SetHasConnected(1);
    RECT placed{};
    RECT expected{};
    bool referenced = false;
    int shown = 0;
    {
        WindowHook hook(HCBT_ACTIVATE,
                        [&](HWND dialog)
                        {
                            referenced = popupClient->GetPopupBrowser2() &&
                                         popupClient->GetPopupBrowser2()->m_hWnd == dialog;
                            GetWindowRect(dialog, &placed);
                            RECT desktop{};
                            GetWindowRect(GetDesktopWindow(), &desktop);
                            expected = DefaultPopupPlacement(PopupKind::Full, desktop.right - desktop.left,
                                                             desktop.bottom - desktop.top);
                            PostMessageW(dialog, WM_CLOSE, 0, 0);
                        });
        popupClient->ShowPopupBrowser2(u"https://service.invalid/page", owner.m_hWnd, 1, nullptr, nullptr);
        shown = hook.seen;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(referenced);
    EXPECT_TRUE(SameRect(placed, expected)) << Show(placed) << " / " << Show(expected);
    EXPECT_EQ(owner.closing, 0);
    EXPECT_EQ(popupClient->GetHasConnected(), 0);
    EXPECT_EQ(popupClient->GetPopupBrowser2(), nullptr);
}

TEST_F(PopupBrowserTest, anAddressGivenBeforeThePageExistsIsTheOneOpened)
{
    int seen = 0;
    CPopupBrowser2* popup = nullptr;
    {
        WindowHook hook(HCBT_CREATEWND,
                        [&](HWND) { popupClient->BrowseToURL(u"https://service.invalid/second"); });
        popup = OpenModeless();
        seen = hook.seen;
    }
    EXPECT_EQ(seen, 1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetFirstURL(), u"https://service.invalid/second");
    const HWND page = popup->GetPageHost()->GetHostWindow();
    EXPECT_EQ(FirstNavigation(log.Of(page)), u"navigate https://service.invalid/second");
    // Once it exists, the page goes there at once.
    popupClient->BrowseToURL(u"https://service.invalid/third");
    EXPECT_EQ(log.Of(page).back(), u"navigate https://service.invalid/third");
    // A new pop-up replaces the reference; the old one still closes itself.
    CPopupBrowser2* second = OpenModeless();
    EXPECT_NE(second, popup);
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(popupClient->GetPopupBrowser2(), second);
    SendMessageW(second->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(popupClient->GetPopupBrowser2(), nullptr);
    EXPECT_EQ(owner.closing, 2);
}

TEST_F(PopupBrowserTest, thePlainWindowFillsItselfWithThePageAndAsksForHelp)
{
    popupClient->SetHelpCallback(&RecordHelp);
    RECT window{}, host{}, clientArea{};
    bool hostVisible = false;
    std::vector<std::u16string> hostCalls;
    int shown = 0;
    {
        WindowHook hook(HCBT_ACTIVATE,
                        [&](HWND dialog)
                        {
                            GetWindowRect(dialog, &window);
                            GetClientRect(dialog, &clientArea);
                            HWND placeholder = GetDlgItem(dialog, kPopupPlaceholder);
                            for (HWND child = GetWindow(dialog, GW_CHILD); child;
                                 child = GetWindow(child, GW_HWNDNEXT))
                                if (child != placeholder)
                                {
                                    host = ClientRectOf(child, dialog);
                                    hostVisible = IsWindowVisible(child) != FALSE;
                                    hostCalls = log.Of(child);
                                }
                            HELPINFO help{};
                            help.cbSize = sizeof help;
                            help.iContextType = HELPINFO_WINDOW;
                            help.hItemHandle = placeholder;
                            SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
                            help.iContextType = HELPINFO_MENUITEM; // not from a window: no call
                            SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
                            PostMessageW(dialog, WM_CLOSE, 0, 0);
                        });
        const RECT placement{30, 20, 630, 420};
        popupClient->ShowPopupBrowser(u"https://service.invalid/plain", &placement);
        shown = hook.seen;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(SameRect(window, RECT{30, 20, 630, 420})) << Show(window);
    EXPECT_TRUE(SameRect(host, clientArea)) << Show(host) << " / " << Show(clientArea);
    EXPECT_TRUE(hostVisible);
    EXPECT_EQ(FirstNavigation(hostCalls), u"navigate https://service.invalid/plain");
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].second, UINT(HELP_WM_HELP));
    EXPECT_EQ(helpTable, (std::vector<DWORD>{106, 771}));
}

TEST_F(PopupBrowserTest, theFullWindowLooksRight)
{
    // The web engine itself this time, with a page of the test's own.
    CContainer::RegisterControlFactory(u"Shell.Explorer", nullptr);
    const std::filesystem::path page = root / "service.html";
    std::ofstream(page)
        << "<html><body style='margin:0;background:#3366cc'><p style='color:white'>Service</p></body></html>";
    popupClient->SetHasConnected(1);
    const RECT placement{20, 20, 820, 620};
    CPopupBrowser2* popup = OpenModeless(&placement, win32::Utf8ToUtf16("file://" + page.string()).c_str());
    ASSERT_NE(popup, nullptr);
    RECT area{};
    GetClientRect(popup->m_hWnd, &area);
    // Both pages are in: the grey banner with its picture, and the blue page.
    auto loaded = [&]
    {
        const win::test::Image shot = win::test::RenderWindow(popup->m_hWnd);
        return shot.At(area.right - 20, 31 + 20) == RGB(0xE5, 0xE5, 0xE5) &&
               shot.At(5, 31 + 5) != RGB(0xE5, 0xE5, 0xE5) &&
               shot.At(area.right / 2, area.bottom - 60) == RGB(0x33, 0x66, 0xcc);
    };
    const bool ready = win::test::PumpUntil(loaded, kEngineLimitMs);
    const win::test::Image shot = win::test::RenderWindow(popup->m_hWnd);
    const std::string path = (root / "popup-browser.png").string();
    ASSERT_TRUE(win::test::SavePng(shot, path));
    if (const char* keep = std::getenv("LUMIO_BEACON_SHOTS"); keep && *keep)
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "popup-browser.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(ready);
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
}
} // namespace
} // namespace beacontest::popup_browser_test
