#include "Common/ui/HyperLinks.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DesktopOpen.h"
#include "UiTestSupport.h"

namespace hyper_links_test {

namespace
{
// Keeps what the links tell their parent.
class CLinkParent : public CWnd
{
public:
    std::vector<std::pair<UINT, WPARAM>> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kHyperLinkClicked || message == WM_COMMAND)
            messages.emplace_back(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts its paintings.
class CCountingLink : public CMyHyperLink
{
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++paints;
        return CMyHyperLink::WindowProc(message, wParam, lParam);
    }
};

class Links : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 200, nullptr, nullptr));
        oldOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        win::SetDesktopOpener(oldOpener);
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    void Click(HWND hwnd, int x, int y)
    {
        win::test::Click(win::test::ScreenPoint(hwnd, x, y));
        win::test::PumpUntilIdle();
    }
    LanguageModule texts{uitest::ControlsSource("icon 205 \"" + std::string(LUMIO_SOURCE_DIR) +
                                                "/Resources/1033/controls/zoom-in.png\"\n")};
    HINSTANCE previous = nullptr;
    CLinkParent parent;
    std::vector<std::u16string> opened;
    win::DesktopOpener oldOpener;
};

bool Blue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80; }
bool Red(COLORREF c) { return GetRValue(c) > 200 && GetBValue(c) < 80 && GetGValue(c) < 80; }
int Count(const win::test::Image& img, bool (*pick)(COLORREF))
{
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            n += pick(img.At(x, y));
    return n;
}
} // namespace

TEST_F(Links, aLinkStaticOpensItsAddressOrOnlyTellsItsParent)
{
    HWND hwnd = CreateWindowExW(0, u"Static", u"Lumio on the web", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 200, 20,
                                parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(301)), nullptr, nullptr);
    CCountingLink link;
    ASSERT_TRUE(link.SubclassWindow(hwnd));
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(link.SendMessage(WM_GETFONT)), sizeof lf, &lf);
    EXPECT_TRUE(lf.lfUnderline);
    link.SetURL(u"https://example.org/lumio");
    EXPECT_EQ(link.GetText(), CString());
    link.SetText(u"Lumio on the web");
    EXPECT_EQ(link.GetText(), CString(u"Lumio on the web"));
    EXPECT_EQ(link.SetHoverColor(RGB(255, 0, 0)), RGB(255, 0, 0));
    win::test::PumpUntilIdle();
    win::test::Image idle = win::test::RenderWindow(link.m_hWnd);
    EXPECT_GT(Count(idle, Blue), 10);
    EXPECT_EQ(Count(idle, Red), 0);

    // Hovering: one redraw on entry, none while moving within, one on leaving.
    link.paints = 0;
    win::test::MouseMove(win::test::ScreenPoint(link.m_hWnd, 5, 5));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(link.paints, 1);
    win::test::Image hot = win::test::RenderWindow(link.m_hWnd);
    EXPECT_GT(Count(hot, Red), 10);
    link.paints = 0;
    win::test::MouseMove(win::test::ScreenPoint(link.m_hWnd, 40, 8));
    win::test::PumpUntilIdle();
    EXPECT_EQ(link.paints, 0) << "no redraw until it has left";
    win::test::MouseMove(win::test::ScreenPoint(parent.m_hWnd, 300, 150));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.paints, 1);

    link.SetNotifyParent(true);
    parent.messages.clear();
    Click(link.m_hWnd, 20, 8);
    const auto clicks = [&] {
        return std::count_if(parent.messages.begin(), parent.messages.end(),
                             [](const auto& m) { return m.first == kHyperLinkClicked; });
    };
    ASSERT_EQ(clicks(), 1);
    EXPECT_EQ(*std::find_if(parent.messages.begin(), parent.messages.end(),
                            [](const auto& m) { return m.first == kHyperLinkClicked; }),
              std::make_pair(kHyperLinkClicked, WPARAM{301}));
    EXPECT_TRUE(opened.empty()) << "notify-parent never opens";
    EXPECT_TRUE(link.IsVisited());

    link.SetNotifyParent(false);
    Click(link.m_hWnd, 60, 8); // away from the last press: not a double click
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://example.org/lumio");
    EXPECT_EQ(clicks(), 1) << "no notice when it opens";
    win::test::SavePng(uitest::Row({idle, hot}), uitest::PngPath("link-static"));
}

TEST_F(Links, theLinkWindowClassOpensItsTextOrNotifies)
{
    ASSERT_TRUE(RegisterHyperLinkClass(nullptr));
    HFONT font = GetHyperLinkFont();
    ASSERT_TRUE(font);
    ASSERT_TRUE(RegisterHyperLinkClass(nullptr));
    EXPECT_EQ(GetHyperLinkFont(), font) << "one shared font";

    HWND notify = CreateWindowExW(0, kHyperLinkClass, u"https://example.org/a", WS_CHILD | WS_VISIBLE | kHyperLinkNotify,
                                  10, 10, 300, 20, parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(6610)),
                                  nullptr, nullptr);
    ASSERT_TRUE(notify);
    win::test::PumpUntilIdle();
    win::test::Image shown = win::test::RenderWindow(notify);
    EXPECT_GT(Count(shown, Blue), 10);
    const RECT ink = uitest::InkOf(shown, RGB(0, 0, 255));
    Click(notify, 10, 10);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].first, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(parent.messages[0].second), 6610);
    EXPECT_TRUE(opened.empty()) << "the notifying style never opens";

    HWND plain = CreateWindowExW(0, kHyperLinkClass, u"https://example.org/b", WS_CHILD | WS_VISIBLE | kHyperLinkCentre,
                                 10, 40, 300, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
    win::test::PumpUntilIdle();
    win::test::Image centred = win::test::RenderWindow(plain);
    const RECT middle = uitest::InkOf(centred, RGB(0, 0, 255));
    EXPECT_NEAR((middle.left + middle.right) / 2, 150, 6) << "centred";
    // Pressed on the text, released beside it: nothing.
    win::test::MouseDown(win::test::ScreenPoint(plain, 150, 10));
    win::test::PumpUntilIdle();
    win::test::MouseUp(win::test::ScreenPoint(plain, 295, 10));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(opened.empty());
    Click(plain, 135, 10); // away from the last press: not a double click
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://example.org/b");
    win::test::SavePng(uitest::Column({shown, centred}), uitest::PngPath("link-window"));
    DestroyWindow(plain);
    DestroyWindow(notify);
    FreeHyperLinkFont();
    EXPECT_FALSE(GetHyperLinkFont());
    (void)ink;
}

TEST_F(Links, theSilentBoxShowsTheButtonsOfItsMode)
{
    struct Case
    {
        int mode;
        bool ok, cancel;
    };
    for (const Case c : {Case{CNoBeepMessageBox::kOkOnly, true, false}, Case{CNoBeepMessageBox::kCancelOnly, false, true},
                         Case{CNoBeepMessageBox::kOkCancel, true, true}})
    {
        CNoBeepMessageBox box(&parent, u"No pictures in this folder.", u"Lumio", 32515, c.mode);
        ASSERT_TRUE(box.Create(CNoBeepMessageBox::IDD, &parent));
        box.ShowWindow(SW_SHOW);
        EXPECT_EQ(box.GetDlgItem(IDOK)->IsWindowVisible() != FALSE, c.ok) << c.mode;
        EXPECT_EQ(box.GetDlgItem(IDCANCEL)->IsWindowVisible() != FALSE, c.cancel) << c.mode;
        CString text, title;
        box.GetDlgItem(7801)->GetWindowText(text);
        box.GetWindowText(title);
        EXPECT_EQ(text, CString(u"No pictures in this folder."));
        EXPECT_EQ(title, CString(u"Lumio"));
        EXPECT_EQ(reinterpret_cast<HICON>(box.GetDlgItem(7802)->SendMessage(STM_GETICON)),
                  LoadIconW(nullptr, IDI_EXCLAMATION));
        if (c.mode == CNoBeepMessageBox::kCancelOnly)
            win::test::SavePng(win::test::RenderWindow(box.m_hWnd), uitest::PngPath("message-box-silent"));
        box.DestroyWindow();
    }
    CNoBeepMessageBox own(&parent, u"x", u"y", 205, CNoBeepMessageBox::kOkOnly);
    ASSERT_TRUE(own.Create(CNoBeepMessageBox::IDD, &parent));
    HICON ownIcon = reinterpret_cast<HICON>(own.GetDlgItem(7802)->SendMessage(STM_GETICON));
    EXPECT_TRUE(ownIcon) << "the program's icon 205";
    EXPECT_NE(ownIcon, LoadIconW(nullptr, IDI_APPLICATION));
    own.DestroyWindow();
}

} // namespace hyper_links_test
