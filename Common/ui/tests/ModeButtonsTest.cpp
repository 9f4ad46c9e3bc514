#include "Common/ui/ModeButtons.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

namespace mode_buttons_test {

namespace
{
class CTarget : public CWnd
{
public:
    std::vector<UINT> messages;
    std::vector<std::pair<WPARAM, LPARAM>> contextMenus;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kGroupingUp || message == kGroupingBall || message == kGroupingDown)
            messages.push_back(message);
        if (message == WM_CONTEXTMENU)
            contextMenus.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ModeButtons : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    win::test::Image Render(CWnd& w)
    {
        w.Invalidate(TRUE);
        win::test::PumpUntilIdle();
        return win::test::RenderWindow(w.m_hWnd);
    }
    LanguageModule texts{uitest::ControlsSource("icon 205 \"" + std::string(LUMIO_SOURCE_DIR) +
                                                "/Resources/1033/controls/zoom-in.png\"\n")};
    HINSTANCE previous = nullptr;
    CTarget parent;
};
} // namespace

TEST_F(ModeButtons, theModeButtonsGlowIsAQuarterOfItsMarginAndItsFaceFollowsTheState)
{
    CModeSwitchingButton button;
    HWND h = CreateWindowExW(0, u"Button", u"Browse", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 120, 40,
                             parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(601)), nullptr, nullptr);
    ASSERT_TRUE(button.SubclassWindow(h));
    EXPECT_EQ(button.GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW));
    button.SetMarginX(10);
    EXPECT_EQ(button.GetGlowWidth(), 2);
    button.SetMarginX(7);
    EXPECT_EQ(button.GetGlowWidth(), 1);
    button.SetMarginY(4);
    const CRect ideal = button.GetIdealSize();
    EXPECT_GT(ideal.Width(), 14);
    EXPECT_GT(ideal.Height(), 8);

    DWORD colours[CModeSwitchingButton::kColourCount] = {};
    for (DWORD& c : colours)
        c = 0xFF000000u;
    colours[CModeSwitchingButton::kBackground] = 0xFF102030u;
    colours[CModeSwitchingButton::kUpperTop] = colours[CModeSwitchingButton::kUpperBottom] = 0xFF4060A0u;
    colours[CModeSwitchingButton::kLowerTop] = colours[CModeSwitchingButton::kLowerBottom] = 0xFF203050u;
    colours[CModeSwitchingButton::kCurrentUpperTop] = colours[CModeSwitchingButton::kCurrentUpperBottom] = 0xFFE0A020u;
    colours[CModeSwitchingButton::kCurrentLowerTop] = colours[CModeSwitchingButton::kCurrentLowerBottom] = 0xFFA06010u;
    colours[CModeSwitchingButton::kText] = 0xFFFFFFFFu;
    button.SetColors(colours);
    win::test::Image normal = Render(button);
    EXPECT_EQ(normal.At(0, 0), RGB(0x10, 0x20, 0x30)) << "the background round the face";
    EXPECT_EQ(normal.At(5, 5), RGB(0x40, 0x60, 0xA0)) << "the upper half";
    EXPECT_EQ(normal.At(5, 35), RGB(0x20, 0x30, 0x50)) << "the lower half";
    button.SetCurrentMode(true);
    win::test::Image current = Render(button);
    EXPECT_EQ(current.At(5, 5), RGB(0xE0, 0xA0, 0x20));
    EXPECT_EQ(current.At(5, 35), RGB(0xA0, 0x60, 0x10));
    win::test::SavePng(uitest::Row({normal, current}), uitest::PngPath("mode-button"));
}

TEST_F(ModeButtons, groupingButtonsPostTheirCommands)
{
    CGroupingButton up(&parent);
    up.SetGlyph(CGroupingButton::kTrianglesUp);
    ASSERT_TRUE(up.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 26, 26), &parent, 701));
    up.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    up.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    win::test::PumpUntilIdle();
    EXPECT_EQ(parent.messages, (std::vector<UINT>{kGroupingUp}));
    up.SetActive(true);
    win::test::Image active = Render(up);
    EXPECT_NE(uitest::InkOf(active, GetSysColor(COLOR_BTNTEXT)).right, 0) << "the glyph in the text colour";

    // Kind 3 without a parent: a message to no window, for the thread.
    CGroupingButton loose(nullptr);
    loose.SetGlyph(CGroupingButton::kTrianglesDown);
    ASSERT_TRUE(loose.CreateEx(0, u"Button", u"", WS_POPUP | BS_OWNERDRAW, 0, 0, 16, 16, nullptr, nullptr));
    loose.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kGroupingDown, kGroupingDown, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    loose.SendMessage(WM_LBUTTONUP, 0, 0);
    loose.DestroyWindow();

    CGroupingButton ball(&parent);
    ball.SetGlyph(CGroupingButton::kBall);
    ASSERT_TRUE(ball.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(30, 10, 46, 26), &parent, 702));
    win::test::Image drawn = Render(ball);
    win::test::SavePng(uitest::Scaled(uitest::Row({active, drawn}), 4), uitest::PngPath("grouping-buttons"));
}

TEST_F(ModeButtons, imageAndTextButtonsPlaceTheirPartsAndTheirFocus)
{
    EXPECT_EQ(CSXButton::FocusInset(80, 10), 2) << "a 10-pixel button";
    EXPECT_EQ(CSXButton::FocusInset(80, 24), 3);

    CSXButton image;
    HWND h = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(801)), nullptr, nullptr);
    ASSERT_TRUE(image.SubclassWindow(h));
    EXPECT_TRUE(image.GetStyle() & BS_OWNERDRAW);
    ASSERT_TRUE(image.SetIcon(205, 16, 16));
    Render(image);
    EXPECT_EQ(image.GetImageOrigin(), CPoint((100 - 16) / 2, (30 - 16) / 2)) << "no text: centred";
    image.SetWindowText(u"Open");
    Render(image);
    EXPECT_EQ(image.GetImageOrigin(), CPoint(4, 7)) << "with text: at the image margin";
    EXPECT_TRUE(image.IsAutomatic());
    image.SetImageOffset(30, 2);
    EXPECT_FALSE(image.IsAutomatic()) << "fixed places for image and text";
    win::test::Image fixed = Render(image);
    EXPECT_EQ(image.GetImageOrigin(), CPoint(30, 2));
    EXPECT_EQ(image.SetImageMargin(6), 4);
    EXPECT_TRUE(image.IsAutomatic());
    image.SetColorTab(RGB(220, 0, 0));
    win::test::Image tab = Render(image);
    EXPECT_EQ(tab.At(2, 2), RGB(220, 0, 0)) << "the corner tab";
    win::test::SavePng(uitest::Row({fixed, tab}), uitest::PngPath("image-text-button"));
}

TEST_F(ModeButtons, theGroupingScrollBarHandsItsContextMenuToItsParent)
{
    CGroupingScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(10, 10, 27, 110), &parent, 901));
    bar.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar.m_hWnd), MAKELPARAM(60, 70));
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.contextMenus.size(), 1u);
    EXPECT_EQ(parent.contextMenus[0].first, reinterpret_cast<WPARAM>(bar.m_hWnd));
    EXPECT_EQ(parent.contextMenus[0].second, MAKELPARAM(60, 70)) << "the screen point";
}

} // namespace mode_buttons_test
