// The web viewer on local pages: the hook's refusals and the current
// address, document completion, progress, errors, alerts under the caption,
// window.external and the page's pixels.
#include "Common/ui/WebViewer.h"

#include "Platform/windows/MessageBox.h"
#include "UiTestSupport.h"
#include "Platform/win32/tests/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace web_viewer_test {

namespace
{
constexpr DWORD kEngineLimitMs = 120000; // a hang guard: Chromium starts slowly under load

class Hook : public IWebNavigationHook
{
public:
    bool OnBeforeNavigate(CWebViewerCtrl*, LPCWSTR url, DWORD flags, LPCWSTR, const std::vector<BYTE>*,
                          LPCWSTR) override
    {
        asked.emplace_back(url ? url : u"");
        this->flags.push_back(flags);
        return refuse.empty() || asked.back().find(refuse) == std::u16string::npos;
    }
    void OnDocumentComplete(LPCWSTR current, LPCWSTR document) override
    {
        completed.emplace_back(current ? current : u"", document ? document : u"");
    }
    void OnProgressChange(long progress, long maximum) override { progress_.emplace_back(progress, maximum); }
    bool OnNavigateError(CWebViewerCtrl*, LPCWSTR url, LPCWSTR, long status) override
    {
        errors.emplace_back(url ? url : u"", status);
        return true;
    }
    std::u16string refuse;
    std::vector<std::u16string> asked;
    std::vector<DWORD> flags;
    std::vector<std::pair<std::u16string, std::u16string>> completed;
    std::vector<std::pair<long, long>> progress_;
    std::vector<std::pair<std::u16string, long>> errors;
};

class Answers : public web::ExternalObject
{
public:
    std::u16string Invoke(const std::u16string& method, const std::vector<std::u16string>& args) override
    {
        calls.push_back(method + u"(" + (args.empty() ? u"" : args[0]) + u")");
        return u"42";
    }
    std::vector<std::u16string> calls;
};

class WebViewer : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = lumiotest::MakeTempFolder("ui-viewer");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 360, 260, nullptr, nullptr));
        oldAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        viewer.reset();
        parent.DestroyWindow();
        win::SetMessageBoxAnswerer(oldAnswerer);
        UiTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Make()
    {
        viewer = std::make_unique<CWebViewerCtrl>();
        ASSERT_TRUE(viewer->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 230), &parent, 1001, nullptr));
        viewer->SetNavigationHook(&hook);
    }
    std::u16string Page(const std::string& name, const std::string& html)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << html;
        const std::string url = "file://" + path;
        return std::u16string(url.begin(), url.end());
    }
    bool WaitCompleted(const std::u16string& url)
    {
        return win::test::PumpUntil(
            [&] {
                for (const auto& c : hook.completed)
                    if (c.second == url)
                        return true;
                return false;
            },
            kEngineLimitMs);
    }

    std::string folder;
    CWnd parent;
    std::unique_ptr<CWebViewerCtrl> viewer;
    Hook hook;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer oldAnswerer;
};
} // namespace

TEST_F(WebViewer, isAQuietChildWindowOfItsOwn)
{
    Make();
    CString title;
    viewer->GetWindowText(title);
    EXPECT_EQ(std::u16string(title.GetString()), u"WebViewerCtrl");
    EXPECT_EQ(viewer->GetDlgCtrlID(), 1001);
    ASSERT_NE(viewer->GetView(), nullptr);
    EXPECT_FALSE(viewer->GetView()->ShowsContextMenu());
    EXPECT_FALSE(viewer->GetView()->AcceptsDrops()) << "no drop target given";
    EXPECT_EQ(viewer->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    viewer->MoveWindow(CRect(0, 0, 200, 120));
    EXPECT_EQ(viewer->GetView()->Rect().right, 200) << "the page follows the window's size";
    EXPECT_EQ(viewer->GetView()->Rect().bottom, 120);
}

TEST_F(WebViewer, theHookDecidesAndTheCurrentAddressFollowsWhatItLets)
{
    Make();
    const std::u16string second = Page("second.html", "<title>Second</title>");
    const std::u16string first = Page("first.html", "<title>First</title><a id=a href='second.html'>next</a>");
    hook.refuse = u"second.html";
    ASSERT_TRUE(viewer->Navigate(first.c_str()));
    ASSERT_TRUE(WaitCompleted(first));
    EXPECT_EQ(hook.completed.back().first, first) << "the current address goes with the document";
    EXPECT_FALSE(hook.progress_.empty());
    EXPECT_EQ(hook.progress_.back(), std::make_pair(100L, CWebViewerCtrl::kProgressMaximum));

    viewer->GetView()->RunScript(u"document.getElementById('a').click()", nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return hook.asked.back() == second; }, kEngineLimitMs));
    EXPECT_EQ(hook.flags.back(), kWebNavigateFromLink);
    EXPECT_EQ(viewer->GetCurrentUrl(), first) << "a refused navigation leaves the current address";

    hook.refuse.clear();
    viewer->GetView()->RunScript(u"document.getElementById('a').click()", nullptr);
    ASSERT_TRUE(WaitCompleted(second));
    EXPECT_EQ(viewer->GetCurrentUrl(), second);
    auto document = viewer->GetDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetUrl(), second);
    EXPECT_EQ(document->GetTitle(), u"Second");
}

TEST_F(WebViewer, errorsAlertsAndTheExternalObject)
{
    Make();
    const std::u16string missing = Page("missing.html", "");
    std::filesystem::remove(folder + "/missing.html");
    viewer->Navigate(missing.c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !hook.errors.empty(); }, kEngineLimitMs));
    EXPECT_EQ(hook.errors.front(), std::make_pair(missing, static_cast<long>(web::kLoadErrorFileNotFound)));

    Answers answers;
    viewer->SetExternal(&answers);
    viewer->SetMessageCaption(u"Map");
    viewer->Navigate(Page("page.html", "<script>window.external.Zoom('3').then(function(r) { alert('zoom ' + r); "
                                       "});</script>")
                         .c_str());
    ASSERT_TRUE(win::test::PumpUntil([&] { return !boxes.empty(); }, kEngineLimitMs));
    EXPECT_EQ(answers.calls, std::vector<std::u16string>{u"Zoom(3)"});
    EXPECT_EQ(boxes.front().text, u"zoom 42");
    EXPECT_EQ(boxes.front().caption, u"Map");
    EXPECT_EQ(boxes.front().owner, viewer->m_hWnd);
}

TEST_F(WebViewer, showsThePage)
{
    Make();
    const std::u16string page =
        Page("colours.html", "<body style='margin:0;background:#cc3333'><div style='margin:20px;width:100px;"
                             "height:50px;background:#33cc33'></div>");
    viewer->Navigate(page.c_str());
    ASSERT_TRUE(WaitCompleted(page));
    win::test::Image shot;
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            shot = win::test::RenderWindow(parent.m_hWnd);
            return shot.At(10 + 5, 10 + 5) == RGB(204, 51, 51) && shot.At(10 + 70, 10 + 45) == RGB(51, 204, 51);
        },
        kEngineLimitMs));
    EXPECT_EQ(shot.At(10 + 19, 10 + 45), RGB(204, 51, 51));
    EXPECT_EQ(shot.At(10 + 20, 10 + 20), RGB(51, 204, 51));
    EXPECT_EQ(shot.At(10 + 119, 10 + 69), RGB(51, 204, 51));
    EXPECT_EQ(shot.At(10 + 120, 10 + 69), RGB(204, 51, 51));
    EXPECT_EQ(shot.At(10 + 119, 10 + 70), RGB(204, 51, 51));
    EXPECT_EQ(shot.At(10 + 319, 10 + 219), RGB(204, 51, 51)) << "the page fills the viewer";
    EXPECT_NE(shot.At(5, 5), RGB(204, 51, 51)) << "outside the viewer";
    EXPECT_TRUE(win::test::SavePng(shot, uitest::PngPath("web-viewer-page")));
}

} // namespace web_viewer_test
