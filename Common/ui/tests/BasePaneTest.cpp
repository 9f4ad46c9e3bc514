#include "Common/ui/BasePane.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"

#include "UiTestSupport.h"

namespace base_pane_test {

namespace
{
// Counts the layout requests the pane gives its neighbour.
class CNeighbour : public CWnd
{
public:
    int layouts = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            ++layouts;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SidePanes : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SelectColorScheme(kColorSchemeLight);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 500, 300, nullptr, nullptr));
        ASSERT_TRUE(neighbour.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 150, 0, 350, 300, frame.m_hWnd,
                                       nullptr));
        ASSERT_TRUE(pane.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 300, frame.m_hWnd, nullptr));
        CRect client;
        pane.GetClientRect(&client);
        pane.SetGripRect(CRect(client.right - 7, 0, client.right, client.bottom));
        pane.SetWidth(150);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        frame.DestroyWindow();
        UiTest::TearDown();
    }
    CWnd frame;
    CNeighbour neighbour;
    CBasePane pane{&frame, &neighbour};
};
} // namespace

TEST_F(SidePanes, keepTheirWidthAtLeastTheCollapsedStrip)
{
    pane.SetWidth(3);
    EXPECT_EQ(pane.GetWidth(), 7);
    pane.SetWidth(120);
    EXPECT_EQ(pane.GetWidth(), 120);
    EXPECT_EQ(pane.GetCollapsedWidth(), 7);
    EXPECT_TRUE(pane.GetStyle() & WS_BORDER);
    win::test::Image light = win::test::RenderWindow(pane.m_hWnd);
    EXPECT_EQ(light.At(0, 0), GetSchemeColor<73>()) << "the frame";
    EXPECT_EQ(light.At(20, 1), GetSchemeColor<144>()) << "the background's top";
    SelectColorScheme(kColorSchemeDark);
    pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::Image dark = win::test::RenderWindow(pane.m_hWnd);
    const COLORREF top = GetSchemeColor<144>();
    EXPECT_NEAR(GetRValue(dark.At(20, 1)), GetRValue(top), 2) << "the dark scheme's background";
    EXPECT_NEAR(GetBValue(dark.At(20, 1)), GetBValue(top), 2);
    SelectColorScheme(kColorSchemeLight);
    win::test::SavePng(uitest::Row({light, dark}), uitest::PngPath("side-pane"));
}

TEST_F(SidePanes, aGripDragStopsAtTheRangeAndAppliesTheWidthOnRelease)
{
    const CRect grip = pane.GetGripRect();
    const int y = 100;
    win::test::MouseMove(win::test::ScreenPoint(pane.m_hWnd, grip.left + 3, y));
    win::test::PumpUntilIdle();
    win::test::MouseDown(win::test::ScreenPoint(pane.m_hWnd, grip.left + 3, y));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(pane.IsDragging());
    const int start = pane.GetBarRect().left; // the grip, in the frame's coordinates
    const int moved = 200 - (grip.left + 3);
    win::test::MouseMove(win::test::ScreenPoint(pane.m_hWnd, 200, y));
    win::test::PumpUntilIdle();
    const int permitted = pane.GetBarRect().left;
    EXPECT_EQ(permitted, start + moved);
    // Left of the neighbour's left edge plus 7: out of range, the bar stays where it was.
    win::test::MouseMove(win::test::ScreenPoint(pane.m_hWnd, 100, y));
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane.GetBarRect().left, permitted);
    neighbour.layouts = 0;
    win::test::MouseUp(win::test::ScreenPoint(pane.m_hWnd, 100, y));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(pane.IsDragging());
    EXPECT_EQ(pane.GetGripRect().left, grip.left + moved) << "the grip where the bar was let go";
    EXPECT_EQ(pane.GetWidth(), pane.GetGripRect().right) << "the bar's right edge";
    EXPECT_GE(neighbour.layouts, 1) << "the neighbour lays out again";
}

TEST_F(SidePanes, aClickOnACollapsedGripOpensInsteadOfDragging)
{
    pane.SetAutoHide(true);
    EXPECT_TRUE(pane.IsAutoHide());
    EXPECT_EQ(pane.m_collapsing, 1);
    pane.m_collapsing = 0;
    pane.m_collapsed = 1; // as the derived pane's collapse steps leave it
    const CRect grip = pane.GetGripRect();
    win::test::Click(win::test::ScreenPoint(pane.m_hWnd, grip.left + 3, 50));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(pane.IsDragging());
    EXPECT_EQ(pane.m_slideOpenPending, 1);
    EXPECT_EQ(pane.m_collapsed, 0);
    neighbour.layouts = 0;
    pane.SetAutoHide(false);
    EXPECT_EQ(neighbour.layouts, 1);
}

TEST(SidePaneGrip, showsItsPictureFromTheLanguageResourcesOverTheGripGradient)
{
    win::test::InitGui();
    SelectColorScheme(kColorSchemeLight);
    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(texts.module);
    CWnd frame;
    CNeighbour neighbour;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(neighbour.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 150, 0, 150, 200, frame.m_hWnd, nullptr));
    {
        CBasePane pane{&frame, &neighbour};
        ASSERT_TRUE(pane.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 200, frame.m_hWnd, nullptr));
        CRect client;
        pane.GetClientRect(&client);
        const CRect grip(client.right - 7, 0, client.right, client.bottom);
        pane.SetGripRect(grip);
        pane.Invalidate();
        const win::test::Image img = win::test::RenderWindow(pane.m_hWnd);
        // The picture's top-left is at the grip's centre less 1 and 17; the
        // window's border shifts the client area by one pixel.
        const int x = (grip.left + grip.right) / 2 - 1 + 1, y = (grip.top + grip.bottom) / 2 - 17 + 1;
        EXPECT_EQ(img.At(x, y + 1), RGB(96, 96, 96)) << "a dot of the first picture";
        EXPECT_EQ(img.At(x + 2, y + 2), RGB(255, 255, 255)) << "its light side";
        const COLORREF masked = img.At(x + 2, y + 1);
        EXPECT_NE(masked, RGB(255, 0, 255)) << "magenta is the mask";
        EXPECT_EQ(masked, img.At(x + 2, y - 3)) << "the gradient shows through the mask";
        win::test::SavePng(uitest::Scaled(img, 2), uitest::PngPath("side-pane-grip"));
        pane.DestroyWindow();
    }
    frame.DestroyWindow();
    AfxSetResourceHandle(previous);
}

} // namespace base_pane_test
