// The kit's docking pane: floating in a mini frame owned by the pane's
// frame, docking back, the float switch, and the docked caption.
#include "Platform/dock/DockingControlBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

using namespace win::test;

namespace
{
class FixedPane : public CBCGPDockingControlBar
{
public:
    BOOL floats = TRUE;
    int floated = 0, docked = 0;
    BOOL CanFloat() const override { return floats; }

protected:
    void OnAfterFloat() override { ++floated; }
    void OnAfterDock() override { ++docked; }
};

class DockingBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &frame, 1));
        ASSERT_TRUE(pane.Create(u"Folders", &site, CRect(0, 0, 150, 300), 2));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        site.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    docktest::CFrame frame;
    CWnd site;
    FixedPane pane;
};

TEST_F(DockingBar, floatsInAMiniFrameOwnedByItsFrameAndDocksBack)
{
    EXPECT_FALSE(pane.IsFloating());
    EXPECT_EQ(pane.GetRootWindow(), frame.m_hWnd);
    EXPECT_EQ(pane.GetOwnerFrame(), frame.m_hWnd);
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_FALSE(pane.FloatPane(CRect(500, 100, 700, 300))) << "already floating";
    EXPECT_TRUE(pane.IsFloating());
    HWND mini = pane.GetRootWindow();
    EXPECT_NE(mini, frame.m_hWnd);
    EXPECT_EQ(GetWindow(mini, GW_OWNER), frame.m_hWnd);
    EXPECT_EQ(::GetParent(pane.m_hWnd), mini);
    EXPECT_EQ(pane.GetOwnerFrame(), frame.m_hWnd);
    EXPECT_EQ(pane.floated, 1);
    ASSERT_TRUE(pane.DockPane(CRect(0, 0, 150, 300)));
    EXPECT_FALSE(IsWindow(mini)) << "the mini frame goes when the pane docks";
    EXPECT_EQ(::GetParent(pane.m_hWnd), site.m_hWnd);
    EXPECT_EQ(pane.docked, 1);
    EXPECT_FALSE(pane.DockPane(CRect(0, 0, 150, 300)));
    pane.floats = FALSE;
    EXPECT_FALSE(pane.FloatPane(CRect(500, 100, 700, 300)));
    SIZE least{};
    pane.GetMinSize(least);
    EXPECT_EQ(least.cx, 100);
}

TEST_F(DockingBar, aDockedPaneShowsItsCaption)
{
    pane.RedrawWindow();
    PumpUntilIdle();
    const Image image = RenderWindow(pane.m_hWnd);
    SavePng(image, docktest::PicturePath("dock-pane"));
    // The caption strip is the face colour; below it the pane's own background.
    EXPECT_EQ(image.At(100, CBCGPDockingControlBar::kCaptionHeight / 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(image.At(100, CBCGPDockingControlBar::kCaptionHeight + 20), GetSysColor(COLOR_BTNFACE));
    int dark = 0;
    for (int x = 2; x < 60; ++x)
        for (int y = 2; y < CBCGPDockingControlBar::kCaptionHeight - 2; ++y)
            dark += image.At(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(dark, 10) << "the title is written in the caption";
}
} // namespace

namespace
{
TEST_F(DockingBar, aDockedPaneDraggedByItsCaptionFloatsUnderThePointer)
{
    const int distance = GetSystemMetrics(SM_CXDRAG);
    RECT before{};
    ::GetWindowRect(pane.m_hWnd, &before);
    // Within the drag distance nothing happens; below the caption nothing either.
    MouseDown(ScreenPoint(pane.m_hWnd, 40, 8));
    PumpUntilIdle();
    MouseMove(ScreenPoint(pane.m_hWnd, 40 + distance, 8));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsFloating());
    MouseUp(ScreenPoint(pane.m_hWnd, 40 + distance, 8));
    MouseDown(ScreenPoint(pane.m_hWnd, 40, 60));
    PumpUntilIdle();
    MouseMove(ScreenPoint(pane.m_hWnd, 140, 160));
    MouseUp(ScreenPoint(pane.m_hWnd, 140, 160));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsFloating()) << "only the caption drags";

    // Beyond it the pane floats, moved as far as the pointer.
    const POINT start = ScreenPoint(pane.m_hWnd, 40, 8);
    MouseDown(start);
    PumpUntilIdle();
    MouseMove(POINT{start.x + 200, start.y + 50});
    PumpUntilIdle();
    ASSERT_TRUE(pane.IsFloating());
    EXPECT_EQ(pane.floated, 1);
    RECT mini{};
    ::GetWindowRect(pane.GetRootWindow(), &mini);
    EXPECT_EQ(mini.left, before.left + 200);
    EXPECT_EQ(mini.top, before.top + 50);
    EXPECT_EQ(mini.right - mini.left, before.right - before.left);
    EXPECT_EQ(GetCapture(), nullptr) << "the capture is given up";
    MouseUp(POINT{start.x + 200, start.y + 50});
    PumpUntilIdle();
    EXPECT_TRUE(pane.IsFloating());
    SavePng(RenderWindow(pane.GetRootWindow()), docktest::PicturePath("dock-dragged-out"));

    // A pane that may not float stays, and so does a floating one's caption press.
    ASSERT_TRUE(pane.DockPane(CRect(0, 0, 150, 300)));
    pane.floats = FALSE;
    MouseDown(ScreenPoint(pane.m_hWnd, 40, 8));
    PumpUntilIdle();
    MouseMove(ScreenPoint(pane.m_hWnd, 240, 58));
    MouseUp(ScreenPoint(pane.m_hWnd, 240, 58));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsFloating());
}
} // namespace
