#include "Common/ui/WebApp.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/MessageBox.h"
#include "UiTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace web_app_test {

namespace
{
// A browser control that notes what the host asks of it.
class CFakeBrowser : public IWebBrowserControl
{
public:
    explicit CFakeBrowser(bool newer) : newer(newer) {}
    bool IsNewer() const override { return newer; }
    void Navigate(const std::u16string& url) override { calls.push_back(u"navigate " + url); }
    void Navigate2(const std::vector<BYTE>& list) override { calls.push_back(u"items " + Number(list.size())); }
    void GoBack() override { calls.push_back(u"back"); }
    void GoForward() override { calls.push_back(u"forward"); }
    void GoHome() override { calls.push_back(u"home"); }
    void GoSearch() override { calls.push_back(u"search"); }
    void Refresh() override { calls.push_back(u"refresh"); }
    void Stop() override { calls.push_back(u"stop"); }
    void SetRect(const RECT& r) override { calls.push_back(u"rect " + Number(r.right) + u"x" + Number(r.bottom)); }
    void Show(bool show) override { calls.push_back(show ? u"show" : u"hide"); }
    void ActivateUI() override { calls.push_back(u"activate"); }
    bool TranslateAccelerator(const MSG& msg) override
    {
        calls.push_back(u"key " + Number(msg.wParam));
        return msg.wParam == VK_F5;
    }
    void Advise(std::function<void(DISPID, std::vector<WebEventArg>&)> s) override { sink = std::move(s); }
    void Unadvise() override { sink = nullptr; }

    // Fires an event as the browser would.
    void Fire(DISPID id, std::vector<WebEventArg> args)
    {
        if (sink)
            sink(id, args);
    }
    static std::u16string Number(std::size_t n)
    {
        std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }

    bool newer;
    std::vector<std::u16string> calls;
    std::function<void(DISPID, std::vector<WebEventArg>&)> sink;
};

class CLinkHandler : public CMagicURL
{
public:
    bool HandleMagicURL(LPCWSTR rest, LPWSTR buffer, int chars) override
    {
        seen.push_back(rest);
        if (!answer.empty())
            lstrcpynW(buffer, answer.c_str(), chars);
        return handles;
    }
    std::vector<std::u16string> seen;
    bool handles = true;
    std::u16string answer;
};

class WebHost : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        parent = MakeParent(30, 30, 500, 400);
        // No browser unless a test installs one (WithBrowser); the web
        // layer's own browser has tests of its own below.
        CContainer::RegisterControlFactory(u"Shell.Explorer",
                                           [](HWND) { return std::unique_ptr<IWebBrowserControl>(); });
        oldOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        CContainer::RegisterControlFactory(u"Shell.Explorer", nullptr);
        win::SetDesktopOpener(oldOpener);
        UiTest::TearDown();
    }
    // Installs a fake browser; the last one made is `browser`.
    void WithBrowser(bool newer)
    {
        CContainer::RegisterControlFactory(u"Shell.Explorer", [this, newer](HWND) {
            auto b = std::make_unique<CFakeBrowser>(newer);
            browser = b.get();
            return b;
        });
    }
    std::unique_ptr<CWebApp> Make(int flags, CMagicURL* handler)
    {
        auto host = std::make_unique<CWebApp>(flags, handler);
        EXPECT_TRUE(host->RegisterWindowClass(nullptr));
        EXPECT_NE(host->CreateHostWindow(parent, SW_SHOW), nullptr);
        return host;
    }
    // A before-navigate event; true when the host cancelled it.
    static bool Before(CWebApp& host, const std::u16string& url, HRESULT* result = nullptr)
    {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        HRESULT hr = host.OnBeforeNavigate2(&url, 0, u"", u"", &cancel);
        if (result)
            *result = hr;
        return cancel == VARIANT_TRUE;
    }
    HWND parent = nullptr;
    CFakeBrowser* browser = nullptr;
    std::vector<std::u16string> opened;
    win::DesktopOpener oldOpener;
};
} // namespace

TEST_F(WebHost, withoutABrowserNavigationsAndCommandsDoNothing)
{
    auto host = Make(kWebHostNo3DBorder, nullptr);
    HWND hwnd = host->GetHostWindow();
    ASSERT_TRUE(IsWindow(hwnd));
    WCHAR cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    EXPECT_EQ(std::u16string(cls), u"HTMLCtrlClassName");
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 450);
    EXPECT_FALSE(host->HasBrowser());
    host->Navigate(u"https://example.org/");
    host->GoBack();
    host->Refresh();
    host->Resize(100, 100);
    EXPECT_EQ(host->GetNavigationState(), 0) << "a navigation that did not happen changes nothing";
    EXPECT_FALSE(host->TranslateAccelerator(WM_KEYDOWN, VK_F5, 0));
    EXPECT_TRUE(host->Activate()) << "the container is there";
}

TEST_F(WebHost, theOpenLinksSequenceSendsFollowedLinksToTheDesktop)
{
    auto host = Make(0, nullptr);
    // The first page loads inside, every link after it outside.
    EXPECT_FALSE(Before(*host, u"file:///start.html"));
    EXPECT_EQ(host->GetNavigationState(), 1);
    EXPECT_TRUE(Before(*host, u"https://example.org/news"));
    EXPECT_TRUE(Before(*host, u"mailto:someone@example.org"));
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"https://example.org/news", u"mailto:someone@example.org"}));

    host->SetOpenLinksOutside(false);
    EXPECT_EQ(host->GetNavigationState(), -1);
    EXPECT_FALSE(Before(*host, u"https://example.org/a"));
    EXPECT_FALSE(Before(*host, u"https://example.org/b"));
    host->SetOpenLinksOutside(true);
    EXPECT_EQ(host->GetNavigationState(), 0);
    EXPECT_FALSE(Before(*host, u"https://example.org/c")) << "the next loads inside";
    EXPECT_TRUE(Before(*host, u"https://example.org/d")) << "the ones after outside";
    host->SetOpenLinksOutside(true);
    EXPECT_EQ(host->GetNavigationState(), 1) << "only -1 becomes 0";
    EXPECT_EQ(opened.size(), 3u);

    // A missing address while links open outside is an error.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(host->OnBeforeNavigate2(nullptr, 0, u"", u"", &cancel), E_POINTER);
}

TEST_F(WebHost, beaconLinksGoToTheHandlerWhateverTheirCase)
{
    CLinkHandler handler;
    WithBrowser(true);
    auto host = Make(0, &handler);
    ASSERT_TRUE(host->HasBrowser());
    EXPECT_TRUE(Before(*host, u"BEACON:open-folder?id=3"));
    EXPECT_TRUE(Before(*host, u"beacon:tips"));
    EXPECT_EQ(handler.seen, (std::vector<std::u16string>{u"open-folder?id=3", u"tips"}));
    EXPECT_TRUE(opened.empty()) << "a handled link without an address is swallowed";
    EXPECT_EQ(host->GetNavigationState(), 0);
    EXPECT_TRUE(browser->calls.empty() || browser->calls.back() != u"navigate ");

    // An address from the handler opens inside.
    handler.answer = u"file:///tips/page2.html";
    EXPECT_TRUE(Before(*host, u"Beacon:next"));
    EXPECT_EQ(browser->calls.back(), u"navigate file:///tips/page2.html");

    // Not handled: the usual rule.
    handler.handles = false;
    handler.answer.clear();
    EXPECT_FALSE(Before(*host, u"beacon:unknown"));
    EXPECT_EQ(host->GetNavigationState(), 1);

    // Without a handler the scheme is just an address.
    auto plain = Make(0, nullptr);
    plain->SetOpenLinksOutside(false);
    EXPECT_FALSE(Before(*plain, u"beacon:tips"));
}

TEST_F(WebHost, forwardsNavigationAndCommandsToTheBrowser)
{
    WithBrowser(true);
    auto host = Make(kWebHostScrollBars, nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->calls.front(), u"show");
    browser->calls.clear();
    EXPECT_FALSE(Before(*host, u"file:///first.html"));
    ASSERT_EQ(host->GetNavigationState(), 1);
    host->Navigate(u"file:///second.html");
    EXPECT_EQ(host->GetNavigationState(), 0) << "the program's own navigation stays inside";
    host->GoBack();
    host->GoForward();
    host->GoHome();
    host->GoSearch();
    host->Refresh();
    host->Stop();
    host->Resize(320, 200);
    EXPECT_TRUE(host->TranslateAccelerator(WM_KEYDOWN, VK_F5, 0));
    const BYTE items[] = {6, 0, 'a', 'b', 'c', 'd', 4, 0, 'e', 'f', 0, 0, 0x55};
    host->NavigateToItemIdList(items);
    EXPECT_EQ(browser->calls,
              (std::vector<std::u16string>{u"navigate file:///second.html", u"back", u"forward", u"home", u"search",
                                           u"refresh", u"stop", u"rect 320x200", u"key 116", u"items 12"}));
}

TEST_F(WebHost, theOlderBrowserRefusesItemIdNavigation)
{
    WithBrowser(false);
    auto host = Make(0, nullptr);
    browser->calls.clear();
    const BYTE items[] = {0, 0};
    host->NavigateToItemIdList(items);
    EXPECT_TRUE(browser->calls.empty());
}

TEST_F(WebHost, theSinkCallsTheHandlersByDispatchId)
{
    WithBrowser(true);
    auto host = Make(0, nullptr);
    browser->Fire(DISPID_STATUSTEXTCHANGE, {std::u16string(u"Loading")});
    EXPECT_EQ(host->GetContainer()->GetStatusText(), u"Loading");
    browser->Fire(DISPID_COMMANDSTATECHANGE, {1L, true});
    browser->Fire(DISPID_COMMANDSTATECHANGE, {2L, true});
    browser->Fire(DISPID_COMMANDSTATECHANGE, {7L, false});
    EXPECT_TRUE(host->CanGoForward());
    EXPECT_TRUE(host->CanGoBack());
    browser->Fire(DISPID_COMMANDSTATECHANGE, {1L, false});
    EXPECT_FALSE(host->CanGoForward());

    // A title is cut at 259 characters.
    browser->Fire(DISPID_TITLECHANGE, {std::u16string(300, u'x')});
    WCHAR title[400] = {};
    EXPECT_EQ(GetWindowTextW(host->GetHostWindow(), title, 400), 259);

    // Before-navigate: target, URL, flags, frame, post data, headers, cancel.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    browser->Fire(DISPID_BEFORENAVIGATE2, {std::monostate{}, std::u16string(u"file:///a.html"), 0L,
                                           std::u16string(), std::monostate{}, std::u16string(), &cancel});
    EXPECT_EQ(cancel, VARIANT_FALSE);
    browser->Fire(DISPID_BEFORENAVIGATE2, {std::monostate{}, std::u16string(u"https://example.org/"), 0L,
                                           std::u16string(), std::monostate{}, std::u16string(), &cancel});
    EXPECT_EQ(cancel, VARIANT_TRUE);
    EXPECT_EQ(opened, std::vector<std::u16string>{u"https://example.org/"});
    // Events it ignores.
    browser->Fire(DISPID_DOWNLOADBEGIN, {});
    browser->Fire(DISPID_NAVIGATEERROR, {std::monostate{}, std::u16string(u"x"), std::u16string(), 404L, &cancel});

    // Destroying the host window lets the browser go.
    DestroyWindow(host->GetHostWindow());
    EXPECT_FALSE(host->HasBrowser());
    EXPECT_EQ(host->GetContainer(), nullptr);
}

TEST_F(WebHost, hostFlagsBecomeTheContainersAnswers)
{
    struct Case
    {
        int flags;
        DWORD info;
        bool menu;
        bool drop;
    };
    const Case cases[] = {
        {0, DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DIALOG, false, false},
        {kWebHostScrollBars | kWebHostNo3DBorder,
         DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY | DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER, false, false},
        {kWebHostContextMenu | kWebHostSelectText | kWebHostDropTarget,
         DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY | DOCHOSTUIFLAG_SCROLL_NO, true, true},
    };
    for (const auto& c : cases)
    {
        auto host = Make(c.flags, nullptr);
        CContainer* container = host->GetContainer();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->GetHostInfoFlags(), c.info) << c.flags;
        EXPECT_EQ(container->AllowsContextMenu(), c.menu) << c.flags;
        EXPECT_EQ(container->HasDropTarget(), c.drop) << c.flags;
    }
}

TEST_F(WebHost, readsTheShellsFolderSettingsWhenAHostIsMade)
{
    // A registry of the test's own.
    const std::string pattern = lumiotest::MakeTempFolder("ui-reg");
    ASSERT_FALSE(pattern.empty());
    const std::string dir = pattern;
    const char* before = std::getenv("LUMIO_REGISTRY_DIR");
    const std::string previous = before ? before : "";
    ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
    win32::CloseRegistryHives();
    struct Restore
    {
        std::string dir, previous;
        bool had;
        ~Restore()
        {
            win32::CloseRegistryHives();
            if (had)
                ::setenv("LUMIO_REGISTRY_DIR", previous.c_str(), 1);
            else
                ::unsetenv("LUMIO_REGISTRY_DIR");
            std::filesystem::remove_all(dir);
        }
    } restore{dir, previous, before != nullptr};

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Folder\\shell\\open\\ddeexec", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string command = u"[ViewFolder(\"%l\", %I, %S)]";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    auto host = Make(0, nullptr);
    EXPECT_EQ(GetShellFolderDdeSetting(ShellDdeVerb::Open).command, command);
    EXPECT_EQ(GetShellFolderDdeSetting(ShellDdeVerb::Find).command, u"");
}

// ---- the host over the web layer's browser (Chromium), on local pages ----------------------

namespace
{
constexpr DWORD kEngineLimitMs = 120000; // a hang guard: Chromium starts slowly under load

// A host that notes what its browser reports.
class CRecordingWebApp : public CWebApp
{
public:
    using CWebApp::CWebApp;
    void OnNavigateComplete2(const std::u16string* url) override
    {
        completed.push_back(url ? *url : u"(none)");
        CWebApp::OnNavigateComplete2(url);
    }
    void OnNavigateError(const std::u16string* url, LPCWSTR frame, long code, VARIANT_BOOL* cancel) override
    {
        errors.emplace_back(url ? *url : u"(none)", code);
        CWebApp::OnNavigateError(url, frame, code, cancel);
    }
    std::vector<std::u16string> completed;
    std::vector<std::pair<std::u16string, long>> errors;
};

class WebHostOnChromium : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = lumiotest::MakeTempFolder("ui-web");
        ASSERT_FALSE(folder.empty());
        parent = MakeParent(30, 30, 420, 320);
        oldOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
        oldAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        host.reset();
        win::SetDesktopOpener(oldOpener);
        win::SetMessageBoxAnswerer(oldAnswerer);
        UiTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Make(int flags, CMagicURL* handler = nullptr)
    {
        host = std::make_unique<CRecordingWebApp>(flags, handler);
        ASSERT_TRUE(host->RegisterWindowClass(nullptr));
        ASSERT_NE(host->CreateHostWindow(parent, SW_SHOW), nullptr);
        ASSERT_TRUE(host->HasBrowser()) << "the web layer's browser";
        SetWindowPos(host->GetHostWindow(), nullptr, 10, 10, 400, 300, SWP_NOZORDER);
    }
    std::u16string Page(const std::string& name, const std::string& html)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << html;
        const std::string url = "file://" + path;
        return std::u16string(url.begin(), url.end());
    }
    std::u16string Title()
    {
        WCHAR text[300] = {};
        GetWindowTextW(host->GetHostWindow(), text, 300);
        return text;
    }
    bool WaitCompleted(const std::u16string& url)
    {
        return win::test::PumpUntil(
            [&] { return std::find(host->completed.begin(), host->completed.end(), url) != host->completed.end(); },
            kEngineLimitMs);
    }
    bool WaitTitle(const std::u16string& title)
    {
        return win::test::PumpUntil([&] { return Title() == title; }, kEngineLimitMs);
    }

    std::string folder;
    HWND parent = nullptr;
    std::unique_ptr<CRecordingWebApp> host;
    std::vector<std::u16string> opened;
    std::vector<win::MessageBoxRequest> boxes;
    win::DesktopOpener oldOpener;
    win::MessageBoxAnswerer oldAnswerer;
};
} // namespace

TEST_F(WebHostOnChromium, theHostsFrameFollowsTheBorderBit)
{
    Make(kWebHostNo3DBorder);
    EXPECT_EQ(GetWindowLongPtrW(host->GetHostWindow(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    host.reset();
    Make(0);
    EXPECT_NE(GetWindowLongPtrW(host->GetHostWindow(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0)
        << "without the no-border bit the page sits in a sunken edge";
}

TEST_F(WebHostOnChromium, aBeaconLinkReachesTheHandlerAndItsReplacementLoads)
{
    CLinkHandler handler;
    handler.answer = Page("tips.html", "<title>Tips</title>");
    Make(kWebHostNo3DBorder, &handler);
    const std::u16string start =
        Page("start.html", "<title>Start</title><body onload=\"document.getElementById('a').click()\">"
                           "<a id=a href='beacon:tips?page=2'>tips</a>");
    host->Navigate(start.c_str());
    // The link is followed while the start page loads, whose own completion
    // the engine may then leave unreported.
    ASSERT_TRUE(WaitCompleted(handler.answer));
    EXPECT_EQ(Title(), u"Tips");
    EXPECT_EQ(handler.seen, std::vector<std::u16string>{u"tips?page=2"});
    EXPECT_EQ(host->completed.back(), handler.answer);
    for (const auto& e : host->errors)
        EXPECT_EQ(e.first.find(u"beacon:"), std::u16string::npos) << "the link itself never loads: " << e.second;
    EXPECT_TRUE(opened.empty());
}

TEST_F(WebHostOnChromium, openLinksOutsideHandsAWebLinkToTheDesktopAndKeepsThePage)
{
    Make(kWebHostNo3DBorder);
    host->SetOpenLinksOutside(true);
    const std::u16string start =
        Page("start.html", "<title>Start</title><body onload=\"document.getElementById('a').click()\">"
                           "<a id=a href='http://example.invalid/news'>news</a>");
    const std::u16string next = Page("next.html", "<title>Next</title>");
    host->Navigate(start.c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !opened.empty(); }, kEngineLimitMs));
    EXPECT_EQ(opened, std::vector<std::u16string>{u"http://example.invalid/news"});
    EXPECT_EQ(host->GetNavigationState(), 1);
    // The program's next page loads inside, straight after the first.
    host->Navigate(next.c_str());
    ASSERT_TRUE(WaitCompleted(next));
    EXPECT_EQ(Title(), u"Next");
    for (const auto& url : host->completed)
        EXPECT_TRUE(url == start || url == next) << "the web link never loads inside";
    for (const auto& e : host->errors)
        EXPECT_EQ(e.first.find(u"example.invalid"), std::u16string::npos) << e.second;
    ASSERT_TRUE(win::test::PumpUntil([&] { return host->CanGoBack(); }, kEngineLimitMs))
        << "the history reaches the host as command states";
    EXPECT_FALSE(host->CanGoForward());
}

TEST_F(WebHostOnChromium, aMissingFileReachesOnNavigateErrorAndAnAlertIsABox)
{
    Make(kWebHostNo3DBorder);
    const std::u16string missing = Page("gone.html", "");
    std::filesystem::remove(folder + "/gone.html");
    host->Navigate(missing.c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !host->errors.empty(); }, kEngineLimitMs));
    EXPECT_EQ(host->errors.front(), std::make_pair(missing, -6L)) << "the engine's file-not-found error";

    host->Navigate(Page("alert.html", "<title>Album</title><script>"
                                      "document.title='Album'; alert('Three pictures saved');</script>")
                       .c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !boxes.empty(); }, kEngineLimitMs));
    EXPECT_EQ(boxes.front().text, u"Three pictures saved");
    EXPECT_EQ(boxes.front().owner, host->GetHostWindow());
    EXPECT_EQ(boxes.front().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(WebHostOnChromium, showsThePageInsideItsHostWindow)
{
    Make(kWebHostNo3DBorder);
    host->Navigate(Page("page.html", "<title>Page</title><body style='margin:0;background:#ffcc00'>"
                                     "<div style='margin:40px;width:120px;height:60px;background:#003399'></div>")
                       .c_str());
    ASSERT_TRUE(WaitTitle(u"Page"));
    win::test::Image shot;
    // The engine paints its first frame after the load: wait for it.
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            shot = win::test::RenderWindow(parent);
            return shot.At(10 + 5, 10 + 5) == RGB(255, 204, 0) && shot.At(10 + 100, 10 + 70) == RGB(0, 51, 153);
        },
        kEngineLimitMs));
    EXPECT_EQ(shot.At(10 + 39, 10 + 70), RGB(255, 204, 0));
    EXPECT_EQ(shot.At(10 + 40, 10 + 40), RGB(0, 51, 153));
    EXPECT_EQ(shot.At(10 + 159, 10 + 99), RGB(0, 51, 153));
    EXPECT_EQ(shot.At(10 + 160, 10 + 100), RGB(255, 204, 0));
    EXPECT_EQ(shot.At(10 + 399, 10 + 299), RGB(255, 204, 0)) << "the page fills the host";
    EXPECT_NE(shot.At(10 + 401, 10 + 150), RGB(255, 204, 0)) << "and stops at its edge";
    EXPECT_TRUE(win::test::SavePng(shot, uitest::PngPath("web-host-page")));
}

TEST_F(WebHostOnChromium, theLinkUnderThePointerIsTheStatusText)
{
    Make(kWebHostNo3DBorder);
    const std::u16string target = Page("target.html", "<title>Target</title>");
    host->Navigate(Page("links.html", "<title>Links</title><body onload=\"document.getElementById('a').focus()\">"
                                      "<a id=a href='target.html'>target</a>")
                       .c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return host->GetContainer()->GetStatusText() == target; }, kEngineLimitMs));
    EXPECT_EQ(Title(), u"Links");
}

} // namespace web_app_test
