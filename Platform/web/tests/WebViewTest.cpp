// The web view in a host window, on local pages only: options reaching the
// engine, pixels of a page, refused navigations, the program's link scheme,
// alerts, window.external, load errors and the history.
#include "Platform/web/WebView.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace web_view_test {

namespace
{
// The program's scheme exists before the GUI starts, as a program registers it.
[[maybe_unused]] const bool schemeAdded = (web::AddLinkScheme("beacon"), true);

constexpr DWORD kEngineLimitMs = 120000; // a hang guard: Chromium starts slowly under load

// Each byte becomes one UTF-16 unit with no decoding, so the text must be ASCII. A multi-byte
// UTF-8 character in a path would come out as several wrong units.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Records the callbacks in the order they arrive. The tests pump messages until an expected entry
// shows up here, then compare the lists.
class Listener : public web::ViewListener
{
public:
    bool OnBeforeNavigate(const std::u16string& url, web::NavigationKind kind, bool mainFrame) override
    {
        // Recorded before the decision, so a refused address is listed too. asked and kinds grow
        // together: the same index in both describes one request.
        asked.push_back(url);
        kinds.push_back(kind);
        (void)mainFrame;
        // find() with an empty string returns 0, not npos, which would refuse all navigation. An
        // empty refuse is therefore swapped for a control character that a URL does not contain.
        // With refuse set to second.html, any URL containing that text is refused.
        return url.find(refuse.empty() ? u"\x1" : refuse) == std::u16string::npos;
    }
    void OnLoadFinished(const std::u16string& url) override { finished.push_back(url); }
    void OnLoadFailed(const std::u16string& url, int code) override { failed.emplace_back(url, code); }
    void OnTitleChanged(const std::u16string& t) override { title = t; }
    void OnLinkHovered(const std::u16string& url) override { hovered.push_back(url); }
    void OnHistoryChanged(bool back, bool forward) override { history.emplace_back(back, forward); }
    void OnAlert(const std::u16string& text) override { alerts.push_back(text); }

    std::u16string refuse;
    std::vector<std::u16string> asked;
    std::vector<web::NavigationKind> kinds;
    std::vector<std::u16string> finished;
    std::vector<std::pair<std::u16string, int>> failed;
    std::u16string title;
    std::vector<std::u16string> hovered;
    std::vector<std::pair<bool, bool>> history;
    std::vector<std::u16string> alerts;
};

// Flattens each call into one list: the method name, then its arguments indented by two spaces. A
// call with two arguments adds three entries.
class Recorder : public web::ExternalObject
{
public:
    std::u16string Invoke(const std::u16string& method, const std::vector<std::u16string>& args) override
    {
        calls.push_back(method);
        for (const auto& a : args)
            calls.push_back(u"  " + a);
        // The method's name is part of the answer, so a page can show that the reply belongs to
        // its own call.
        return u"answer to " + method;
    }
    std::vector<std::u16string> calls;
};

class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        folder = lumiotest::MakeTempFolder("web");
        ASSERT_FALSE(folder.empty());
        // A static, so the class is registered once for the whole process; registering the same
        // name again would fail and give 0. The white brush is the background that the pixel test
        // expects around the page.
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = u"WebViewTestHost";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(atom, 0);
        // A popup without caption or border has a client area as large as the window, 320 by 240,
        // until an extended edge style is added.
        host = CreateWindowExW(0, u"WebViewTestHost", u"host", WS_POPUP | WS_VISIBLE, 20, 20, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        // The view goes before the window it was created in, and the messages that both leave
        // behind are pumped afterwards.
        view.reset();
        if (host)
            DestroyWindow(host);
        win::test::PumpUntilIdle();
        // The resolver is registered under the scheme's name and not with a view, so it would
        // outlast this fixture. The one set by a test refers to that test's local variables and
        // must not be called by a later test.
        web::SetLinkSchemeResolver("beacon", nullptr);
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Make(const web::ViewOptions& options = {})
    {
        view = web::WebView::Create(host, options, &listener);
        ASSERT_NE(view, nullptr);
    }
    std::string Page(const std::string& name, const std::string& html)
    {
        const std::string path = folder + "/" + name;
        // The temporary stream closes at the end of this statement, so the page is completely
        // written before its URL is handed out.
        std::ofstream(path) << html;
        return "file://" + path;
    }
    bool WaitFinished(std::size_t count)
    {
        // The count is the total since finished was last cleared, not the number of further loads.
        // A test with several loads asks for 1, then 2, then 3.
        return win::test::PumpUntil([&] { return listener.finished.size() >= count; }, kEngineLimitMs);
    }
    // Runs a script and waits for its answer.
    std::u16string Script(const std::u16string& source)
    {
        // The callback writes to these two locals by reference, so the function has to stay here,
        // pumping messages, until the answer has come.
        bool done = false;
        std::u16string result;
        view->RunScript(source, [&](const std::u16string& r) {
            result = r;
            done = true;
        });
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do. After a timeout the result is empty.
        EXPECT_TRUE(win::test::PumpUntil([&] { return done; }, kEngineLimitMs)) << "no answer to a script";
        return result;
    }

    std::string folder;
    HWND host = nullptr;
    // Declared before view, so it is destroyed after it: the view holds a pointer to this
    // listener.
    Listener listener;
    std::unique_ptr<web::WebView> view;
};
} // namespace

TEST_F(WebView, optionsReachTheEngineAndTheHostFrame)
{
    web::ViewOptions plain;
    plain.scrollBars = false;
    plain.selectText = false;
    plain.border3D = false;
    Make(plain);
    EXPECT_FALSE(view->ShowsContextMenu());
    EXPECT_FALSE(view->ShowsScrollBars());
    EXPECT_FALSE(view->AcceptsDrops());
    EXPECT_EQ(GetWindowLongPtrW(host, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    view->SetHtml(u"<html><body><p id=p>text</p></body></html>", u"file:///");
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(Script(u"getComputedStyle(document.getElementById('p')).userSelect"), u"none");
    // The first view is destroyed before the same host gets its second one.
    view.reset();

    // Sets just the two options that are off by default. Scroll bars, text selection and the
    // sunken edge stay at their defaults, which the checks below show to be on.
    web::ViewOptions all;
    all.contextMenu = true;
    all.acceptDrops = true;
    // Without this the first view's entry would satisfy WaitFinished(1) at once, before the second
    // page had loaded.
    listener.finished.clear();
    Make(all);
    EXPECT_TRUE(view->ShowsContextMenu());
    EXPECT_TRUE(view->ShowsScrollBars());
    EXPECT_TRUE(view->AcceptsDrops());
    EXPECT_NE(GetWindowLongPtrW(host, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "the sunken edge is the host's frame";
    RECT client{};
    GetClientRect(host, &client);
    // The edge takes 2 pixels on each side from the client area while the window keeps its width:
    // 320 - 2 - 2 = 316.
    EXPECT_EQ(client.right, 320 - 4);
    EXPECT_EQ(view->Rect().right, client.right) << "the page fills the client area inside the edge";
    view->SetHtml(u"<html><body><p id=p>text</p></body></html>", u"file:///");
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(Script(u"getComputedStyle(document.getElementById('p')).userSelect"), u"auto");
}

TEST_F(WebView, rendersThePageInItsHostWindow)
{
    web::ViewOptions options;
    options.border3D = false;
    options.scrollBars = false;
    Make(options);
    // The page covers 200 by 150 pixels with its corner at (40, 30) of the host; right and bottom
    // are exclusive, so its last pixel is (239, 179). The blue box at (20, 10) in the page fills x
    // 60 to 109 and y 40 to 79 in the host.
    view->SetRect(RECT{40, 30, 240, 180});
    view->SetHtml(u"<html><body style='margin:0;background:#00ff00'>"
                  u"<div style='position:absolute;left:20px;top:10px;width:50px;height:40px;background:#0000ff'>"
                  u"</div></body></html>",
                  u"file:///");
    ASSERT_TRUE(WaitFinished(1));
    // The first frame of a loaded page arrives after the load: wait for the
    // engine to have painted it.
    win::test::Image shot;
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            shot = win::test::RenderWindow(host);
            // (45, 35) lies in the green margin and (85, 60) in the middle of the blue box. Both
            // must match, so a blank or half painted picture is not accepted, and shot keeps the
            // matching one for the checks below.
            return shot.At(45, 35) == RGB(0, 255, 0) && shot.At(40 + 20 + 25, 30 + 10 + 20) == RGB(0, 0, 255);
        },
        kEngineLimitMs));
    EXPECT_EQ(shot.At(10, 10), RGB(255, 255, 255)) << "outside the page: the host's own background";
    EXPECT_EQ(shot.At(239, 179), RGB(0, 255, 0));
    EXPECT_EQ(shot.At(241, 181), RGB(255, 255, 255));
    // The next three points pin the box's edges: x 59 is one pixel left of it, x 110 one pixel
    // right of it, and (109, 79) is its last pixel.
    EXPECT_EQ(shot.At(40 + 19, 30 + 20), RGB(0, 255, 0));
    EXPECT_EQ(shot.At(40 + 70, 30 + 49), RGB(0, 255, 0));
    EXPECT_EQ(shot.At(40 + 69, 30 + 49), RGB(0, 0, 255));
    // Failed EXPECTs do not end the test, so the picture is saved even when a pixel above was
    // wrong.
    std::filesystem::create_directories(LUMIO_BINARY_DIR "/ui-pictures");
    EXPECT_TRUE(win::test::SavePng(shot, LUMIO_BINARY_DIR "/ui-pictures/web-view-in-host.png"));
}

TEST_F(WebView, aRefusedNavigationKeepsTheCurrentPage)
{
    Make();
    const std::string second = Page("second.html", "<title>Second</title>");
    const std::string third = Page("third.html", "<title>Third</title>");
    const std::string first =
        Page("first.html", "<title>First</title><a id=a href='second.html'>next</a>");
    listener.refuse = u"second.html";
    view->Navigate(U(first));
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(view->Url(), U(first));
    Script(u"document.getElementById('a').click()");
    // The script's answer does not show that the click's navigation has been asked for yet, so
    // wait for the request itself before checking that the page stayed.
    ASSERT_TRUE(win::test::PumpUntil([&] { return listener.asked.back() == U(second); }, kEngineLimitMs));
    EXPECT_EQ(listener.kinds.back(), web::NavigationKind::Link);
    EXPECT_EQ(view->Url(), U(first));
    // The next page comes straight after the first: going back from it
    // reaches the first, and the refused page never loaded.
    view->Navigate(U(third));
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(listener.finished, (std::vector<std::u16string>{U(first), U(third)}));
    // A refusal must not be reported as a load error of the refused page either.
    for (const auto& f : listener.failed)
        EXPECT_NE(f.first, U(second)) << f.second;
    view->GoBack();
    ASSERT_TRUE(WaitFinished(3));
    EXPECT_EQ(view->Url(), U(first));
    EXPECT_EQ(view->Title(), u"First");

    // Allowed, the link loads.
    listener.refuse.clear();
    Script(u"document.getElementById('a').click()");
    ASSERT_TRUE(WaitFinished(4));
    EXPECT_EQ(view->Url(), U(second));
    EXPECT_EQ(view->Title(), u"Second");
}

TEST_F(WebView, theLinkSchemeLoadsTheResolversPageOrFails)
{
    const std::string target = Page("target.html", "<title>Target</title>");
    std::vector<std::u16string> resolved;
    // An empty answer means that the link is unknown. beacon:tips leads to the target page, while
    // beacon:unknown ends as a failed load under its own address.
    web::SetLinkSchemeResolver("beacon", [&](const std::u16string& url) {
        resolved.push_back(url);
        return url == u"beacon:tips" ? U(target) : std::u16string();
    });
    Make();
    view->Navigate(u"beacon:tips");
    ASSERT_TRUE(win::test::PumpUntil([&] { return listener.title == u"Target"; }, kEngineLimitMs));
    EXPECT_EQ(resolved, std::vector<std::u16string>{u"beacon:tips"});
    // The view reports the resolved page's address, not the link that led to it.
    EXPECT_EQ(view->Url(), U(target));

    view->Navigate(u"beacon:unknown");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !listener.failed.empty(); }, kEngineLimitMs));
    EXPECT_EQ(listener.failed.back().first, u"beacon:unknown");
    // Chromium's network error codes are negative numbers.
    EXPECT_LT(listener.failed.back().second, 0) << "a network error of the engine";
}

TEST_F(WebView, alertsGoToTheListener)
{
    Make();
    view->SetHtml(u"<script>alert('Saved: 3 pictures');</script>", u"file:///");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !listener.alerts.empty(); }, kEngineLimitMs));
    EXPECT_EQ(listener.alerts, std::vector<std::u16string>{u"Saved: 3 pictures"});
}

TEST_F(WebView, windowExternalReachesTheProgramsObject)
{
    Recorder recorder;
    Make();
    view->SetExternal(&recorder);
    // Called while the page loads: the call waits for the link to the program.
    view->SetHtml(u"<script>window.external.ShowFolder('/home/pictures', 7)"
                  u".then(function(r) { document.title = r; });</script>",
                  u"file:///");
    ASSERT_TRUE(win::test::PumpUntil([&] { return listener.title == u"answer to ShowFolder"; }, kEngineLimitMs));
    // Arguments arrive as text: the script's number 7 is recorded as the string 7.
    EXPECT_EQ(recorder.calls, (std::vector<std::u16string>{u"ShowFolder", u"  /home/pictures", u"  7"}));

    // The recorder is a local of this test while the view lives until TearDown, so the view has to
    // let go of it before the test returns.
    view->SetExternal(nullptr);
    listener.title.clear();
    view->SetHtml(u"<script>window.external.ShowFolder('x').then(function(r) { document.title = 'got[' + r + ']'; "
                  u"});</script>",
                  u"file:///");
    // Without an object the promise still resolves, with an empty string. The brackets make that
    // empty answer visible in the title.
    ASSERT_TRUE(win::test::PumpUntil([&] { return listener.title == u"got[]"; }, kEngineLimitMs));
    EXPECT_EQ(recorder.calls.size(), 3u) << "no object: nothing reached";
}

TEST_F(WebView, aMissingFileIsALoadErrorAndTheHistoryFollowsNavigation)
{
    Make();
    const std::string missing = "file://" + folder + "/missing.html";
    view->Navigate(U(missing));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !listener.failed.empty(); }, kEngineLimitMs));
    EXPECT_EQ(listener.failed.back(), std::make_pair(U(missing), web::kLoadErrorFileNotFound));

    const std::string a = Page("a.html", "<title>A</title>");
    const std::string b = Page("b.html", "<title>B</title>");
    // The counts below start from zero, whatever the failed load has left in the list.
    listener.finished.clear();
    view->Navigate(U(a));
    ASSERT_TRUE(WaitFinished(1));
    view->Navigate(U(b));
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_TRUE(view->CanGoBack());
    EXPECT_FALSE(view->CanGoForward());
    ASSERT_FALSE(listener.history.empty());
    // The pair is back, then forward: on the newest page one can go back but not forward.
    EXPECT_EQ(listener.history.back(), std::make_pair(true, false));
    view->GoBack();
    ASSERT_TRUE(WaitFinished(3));
    EXPECT_EQ(view->Url(), U(a));
    EXPECT_EQ(listener.kinds.back(), web::NavigationKind::BackForward);
    EXPECT_TRUE(view->CanGoForward());
    EXPECT_EQ(listener.history.back().second, true);
}

TEST(WebViewCreate, refusesAMissingHost)
{
    win::test::InitGui();
    web::ViewListener listener;
    EXPECT_EQ(web::WebView::Create(nullptr, {}, &listener), nullptr);
    // A handle that is not null but whose window is already destroyed: a check for null alone
    // would let it through.
    HWND gone = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(web::WebView::Create(gone, {}, &listener), nullptr);
}

TEST_F(WebView, aLinkWithTheFocusIsReportedAsTheLinkUnderThePointer)
{
    Make();
    const std::string target = Page("target.html", "<title>Target</title>");
    view->Navigate(U(Page("links.html", "<a id=a href='target.html'>target</a> <a id=b href='mailto:x@example.org'>x</a>")));
    ASSERT_TRUE(WaitFinished(1));
    // The engine reports a focused link as it reports one under the pointer.
    Script(u"document.getElementById('a').focus()");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !listener.hovered.empty(); }, kEngineLimitMs));
    EXPECT_EQ(listener.hovered.back(), U(target));
    Script(u"document.getElementById('b').focus()");
    // The list already has an entry from the first link, so waiting for it to be non-empty would
    // return at once. Wait for the last entry to change instead.
    ASSERT_TRUE(win::test::PumpUntil([&] { return listener.hovered.back() != U(target); }, kEngineLimitMs));
    EXPECT_EQ(listener.hovered.back(), u"mailto:x@example.org");
}

} // namespace web_view_test
