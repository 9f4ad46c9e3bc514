// The kit's docking pane: floating in a mini frame owned by the pane's
// frame, docking back, the float switch, the docked caption, and the mini
// frame's caption dragged back onto the site or onto another pane.
#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/TabbedControlBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace docking_bar_test {

using namespace win::test;

namespace
{
class FixedPane : public CBCGPDockingControlBar
{
public:
    BOOL floats = TRUE;
    BOOL accepts = FALSE;
    int floated = 0, docked = 0;
    BOOL CanFloat() const override { return floats; }
    BOOL CanAcceptBar(const CBCGPDockingControlBar*) const override { return accepts; }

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
        UseRealClock();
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

namespace
{
// A point on a mini frame's caption, `x` pixels from the window's left.
POINT CaptionPoint(HWND mini, int x)
{
    POINT origin{0, 0};
    ::ClientToScreen(mini, &origin);
    RECT window{};
    ::GetWindowRect(mini, &window);
    return POINT{window.left + x, origin.y - CBCGPMiniFrameWnd::kCaptionHeight / 2};
}

// Presses on `from`, moves the pointer in two steps to `to` and lets go there.
void Drag(POINT from, POINT to)
{
    MouseDown(from);
    PumpUntilIdle();
    MouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    PumpUntilIdle();
    MouseMove(to);
    PumpUntilIdle();
    MouseUp(to);
    PumpUntilIdle();
}

RECT SiteRect(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(DockingBar, aMiniFrameDrawsItsCaptionAboveThePane)
{
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    HWND mini = pane.GetRootWindow();
    PumpUntilIdle();
    RECT window{}, client{}, inside{};
    ::GetWindowRect(mini, &window);
    ::GetClientRect(mini, &client);
    ::GetWindowRect(pane.m_hWnd, &inside);
    EXPECT_TRUE(CRect(window) == CRect(500, 100, 700, 300)) << "the window keeps its place and size";
    EXPECT_EQ(client.bottom, (window.bottom - window.top) - CBCGPMiniFrameWnd::kCaptionHeight - 2 * 4)
        << "the caption and the sizing frame are outside the client area";
    EXPECT_EQ(inside.right - inside.left, client.right) << "the pane fills the client area";
    EXPECT_EQ(inside.bottom - inside.top, client.bottom);
    const POINT caption = CaptionPoint(mini, 60);
    EXPECT_EQ(SendMessageW(mini, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);

    const Image image = RenderWindow(mini);
    SavePng(image, docktest::PicturePath("dock-mini-frame"));
    const int captionTop = 4;
    int dark = 0;
    for (int x = 6; x < 60; ++x)
        for (int y = captionTop + 2; y < captionTop + CBCGPMiniFrameWnd::kCaptionHeight - 2; ++y)
            dark += image.At(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(dark, 10) << "the title is written in the caption";
    EXPECT_EQ(image.At(180, captionTop + 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(DockingBar, aMiniFrameDraggedByItsCaptionFollowsThePointerAndDocksBackOverItsSite)
{
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    HWND mini = pane.GetRootWindow();
    PumpUntilIdle();

    // A press let go where it began moves nothing (away from where the drags
    // begin: a press there at once would be its double click).
    const POINT press = CaptionPoint(mini, 120);
    MouseDown(press);
    MouseUp(press);
    PumpUntilIdle();
    RECT at{};
    ::GetWindowRect(mini, &at);
    EXPECT_EQ(at.left, 500);
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_EQ(GetCapture(), nullptr) << "the release ended the press";

    // Let go away from the site: it floats where it was dragged.
    Drag(CaptionPoint(mini, 60), POINT{press.x - 60 + 300, press.y + 120});
    ASSERT_TRUE(pane.IsFloating());
    ::GetWindowRect(mini, &at);
    EXPECT_EQ(at.left, 800);
    EXPECT_EQ(at.top, 220);
    EXPECT_EQ(at.right - at.left, 200);
    EXPECT_EQ(GetCapture(), nullptr);

    // Let go over the site: back in the place it floated from.
    RECT siteRect{};
    ::GetWindowRect(site.m_hWnd, &siteRect);
    Drag(CaptionPoint(mini, 60), POINT{siteRect.left + 300, siteRect.top + 200});
    EXPECT_FALSE(pane.IsFloating());
    EXPECT_FALSE(IsWindow(mini)) << "the mini frame goes";
    EXPECT_EQ(::GetParent(pane.m_hWnd), site.m_hWnd);
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == CRect(0, 0, 150, 300));
    EXPECT_EQ(pane.floated, 1);
    EXPECT_EQ(pane.docked, 1);
}

TEST_F(DockingBar, aMiniFrameLetGoOnAnotherPanesCaptionBecomesItsTabWhenItAccepts)
{
    FixedPane other;
    ASSERT_TRUE(other.Create(u"Albums", &site, CRect(150, 0, 400, 300), 3));
    PumpUntilIdle();
    const POINT otherCaption = ScreenPoint(other.m_hWnd, 100, CBCGPDockingControlBar::kCaptionHeight / 2);

    // Refused: the pane docks back into its own place instead.
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    PumpUntilIdle();
    Drag(CaptionPoint(pane.GetRootWindow(), 60), otherCaption);
    EXPECT_FALSE(pane.IsFloating());
    EXPECT_FALSE(pane.IsTabbed());
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == CRect(0, 0, 150, 300));

    // Accepted: both panes are tabs of one tabbed bar in the other's place.
    other.accepts = TRUE;
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    PumpUntilIdle();
    Drag(CaptionPoint(pane.GetRootWindow(), 60), otherCaption);
    EXPECT_FALSE(pane.IsFloating());
    ASSERT_TRUE(pane.IsTabbed());
    CBCGPTabbedControlBar* bar = pane.GetParentTabbedBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(other.GetParentTabbedBar(), bar);
    EXPECT_TRUE(CRect(SiteRect(bar->m_hWnd)) == CRect(150, 0, 400, 300));

    // Floated out of the tabs and let go anywhere over the site, it is one of them again.
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsTabbed());
    RECT siteRect{};
    ::GetWindowRect(site.m_hWnd, &siteRect);
    Drag(CaptionPoint(pane.GetRootWindow(), 60), POINT{siteRect.left + 50, siteRect.top + 250});
    EXPECT_FALSE(pane.IsFloating());
    EXPECT_EQ(pane.GetParentTabbedBar(), bar);
    SavePng(RenderWindow(frame.m_hWnd), docktest::PicturePath("dock-dropped-on-tabs"));
    other.DestroyWindow();
}
// Let go near an edge of its site, the floating pane docks along that edge,
// across the site, and the pane beside it gives way; a pane the strip
// covers wholly moves beside it. Each row starts from the same layout.
TEST_F(DockingBar, aMiniFrameLetGoNearAnEdgeOfItsSiteDocksAlongThatEdge)
{
    FixedPane other;
    ASSERT_TRUE(other.Create(u"Albums", &site, CRect(150, 0, 400, 300), 3));
    FixedPane narrow;
    ASSERT_TRUE(narrow.Create(u"Notes", &site, CRect(0, 0, 1, 1), 4));
    PumpUntilIdle();
    RECT siteRect{};
    ::GetWindowRect(site.m_hWnd, &siteRect);
    const LONG midX = (siteRect.left + siteRect.right) / 2, midY = (siteRect.top + siteRect.bottom) / 2;
    struct Row
    {
        const char* name;
        POINT drop;
        CBCGPDockingControlBar::DockEdge edge;
    };
    const Row rows[] = {
        {"left", {siteRect.left + 3, midY}, CBCGPDockingControlBar::kEdgeLeft},
        {"top", {siteRect.left + 60, siteRect.top + 5}, CBCGPDockingControlBar::kEdgeTop},
        {"right", {siteRect.right - 2, midY + 40}, CBCGPDockingControlBar::kEdgeRight},
        {"bottom", {midX - 60, siteRect.bottom - 10}, CBCGPDockingControlBar::kEdgeBottom},
    };
    for (const Row& row : rows)
    {
        ::MoveWindow(other.m_hWnd, 150, 0, 250, 300, TRUE);
        // A small pane at the edge's far end, which the strip covers.
        const RECT small = row.edge == CBCGPDockingControlBar::kEdgeLeft     ? RECT{0, 250, 40, 300}
                           : row.edge == CBCGPDockingControlBar::kEdgeTop    ? RECT{300, 0, 400, 40}
                           : row.edge == CBCGPDockingControlBar::kEdgeRight  ? RECT{360, 0, 400, 60}
                                                                             : RECT{0, 260, 90, 300};
        ::MoveWindow(narrow.m_hWnd, small.left, small.top, small.right - small.left, small.bottom - small.top, TRUE);
        ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300))) << row.name;
        PumpUntilIdle();
        RECT floating{};
        ::GetWindowRect(pane.m_hWnd, &floating);
        const LONG w = std::min<LONG>(floating.right - floating.left, 200);
        const LONG h = std::min<LONG>(floating.bottom - floating.top, 150);
        EXPECT_EQ(pane.EdgeAt(row.drop), row.edge) << row.name;
        Drag(CaptionPoint(pane.GetRootWindow(), 60), row.drop);
        ASSERT_FALSE(pane.IsFloating()) << row.name;
        CRect expectPane, expectOther, expectSmall;
        switch (row.edge)
        {
        case CBCGPDockingControlBar::kEdgeLeft:
            expectPane = CRect(0, 0, w, 300);
            expectOther = CRect(w, 0, 400, 300);
            expectSmall = CRect(w, 250, w + 40, 300);
            break;
        case CBCGPDockingControlBar::kEdgeTop:
            expectPane = CRect(0, 0, 400, h);
            expectOther = CRect(150, h, 400, 300);
            expectSmall = CRect(300, h, 400, h + 40);
            break;
        case CBCGPDockingControlBar::kEdgeRight:
            expectPane = CRect(400 - w, 0, 400, 300);
            expectOther = CRect(150, 0, 400 - w, 300);
            expectSmall = CRect(400 - w - 40, 0, 400 - w, 60);
            break;
        default:
            expectPane = CRect(0, 300 - h, 400, 300);
            expectOther = CRect(150, 0, 400, 300 - h);
            expectSmall = CRect(0, 300 - h - 40, 90, 300 - h);
            break;
        }
        EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == expectPane) << row.name;
        EXPECT_TRUE(CRect(SiteRect(other.m_hWnd)) == expectOther) << row.name;
        EXPECT_TRUE(CRect(SiteRect(narrow.m_hWnd)) == expectSmall) << row.name;
        if (row.edge == CBCGPDockingControlBar::kEdgeBottom)
            SavePng(RenderWindow(frame.m_hWnd), docktest::PicturePath("dock-docked-at-bottom-edge"));
    }
    // Let go on a docked pane's caption near the edge, the pane is the
    // target: refused there, the floating pane goes back to its place.
    const CRect last(SiteRect(pane.m_hWnd));
    ::MoveWindow(other.m_hWnd, 150, 0, 250, 300, TRUE);
    ::MoveWindow(narrow.m_hWnd, 0, 0, 1, 1, TRUE);
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    PumpUntilIdle();
    Drag(CaptionPoint(pane.GetRootWindow(), 60), ScreenPoint(other.m_hWnd, 100, 4));
    EXPECT_FALSE(pane.IsFloating());
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == last) << "its last place";
    EXPECT_TRUE(CRect(SiteRect(other.m_hWnd)) == CRect(150, 0, 400, 300));
    // Points away from the edges, and outside the site, are no edge.
    EXPECT_EQ(pane.EdgeAt(POINT{midX, midY}), CBCGPDockingControlBar::kNoEdge);
    EXPECT_EQ(pane.EdgeAt(POINT{siteRect.left + CBCGPDockingControlBar::kEdgeZone, midY}),
              CBCGPDockingControlBar::kNoEdge);
    EXPECT_EQ(pane.EdgeAt(POINT{siteRect.left - 1, midY}), CBCGPDockingControlBar::kNoEdge);
    narrow.DestroyWindow();
    other.DestroyWindow();
}
// Auto-hide: a docked pane leaves its place to a button on the strip along
// its nearest edge; a click on the button shows the pane over the site at its
// place and another hides it; switched off, it is back and the strip goes.
TEST_F(DockingBar, anAutoHiddenPaneWaitsOnAButtonAlongItsEdgeAndSlidesOutOnAClick)
{
    // The slide's own timer must not tick while the test pumps: the test
    // moves the slide itself, a step per timer message it sends.
    UseTestClock();
    FixedPane other;
    ASSERT_TRUE(other.Create(u"Albums", &site, CRect(150, 0, 400, 300), 3));
    PumpUntilIdle();
    ASSERT_TRUE(pane.SetAutoHideMode(TRUE));
    EXPECT_FALSE(pane.SetAutoHideMode(TRUE)) << "already";
    EXPECT_FALSE(pane.IsWindowVisible());
    CBCGPAutoHideToolBar* left = pane.GetAutoHideBar();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetEdge(), CBCGPDockingControlBar::kEdgeLeft);
    EXPECT_TRUE(CRect(SiteRect(left->m_hWnd)) == CRect(0, 0, CBCGPAutoHideToolBar::kThickness, 300));
    ASSERT_EQ(left->GetButtonCount(), 1);
    // The other pane, nearest the right edge, waits on a strip of its own there.
    ASSERT_TRUE(other.SetAutoHideMode(TRUE));
    ASSERT_NE(other.GetAutoHideBar(), nullptr);
    EXPECT_NE(other.GetAutoHideBar(), left);
    EXPECT_EQ(other.GetAutoHideBar()->GetEdge(), CBCGPDockingControlBar::kEdgeRight);
    const auto picture = RenderWindow(frame.m_hWnd);
    SavePng(picture, docktest::PicturePath("dock-auto-hide-strips"));
    // The button names its pane in the manager's button text colour.
    const CRect button = left->GetButtonRect(0);
    bool text = false;
    for (int y = button.top; y < button.bottom && !text; ++y)
        for (int x = button.left; x < button.right && !text; ++x)
            text = picture.At(x, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_TRUE(text);

    // A click on the button: the pane over the site at its place, on top.
    POINT at = button.CenterPoint();
    ::ClientToScreen(left->m_hWnd, &at);
    MouseDown(at);
    MouseUp(at);
    PumpUntilIdle();
    EXPECT_TRUE(pane.IsSlidOut());
    EXPECT_TRUE(pane.IsSliding());
    // It slides out a step per tick of its timer.
    int ticks = 0;
    while (pane.IsSliding() && ticks < 2 * CBCGPDockingControlBar::kSlideSteps)
    {
        SendMessageW(pane.m_hWnd, WM_TIMER, CBCGPDockingControlBar::kSlideTimer, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, CBCGPDockingControlBar::kSlideSteps);
    EXPECT_TRUE(pane.IsWindowVisible());
    constexpr int strip = CBCGPAutoHideToolBar::kThickness;
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == CRect(strip, 0, strip + 150, 300)) << "beside its strip";
    EXPECT_EQ(::GetWindow(left->m_hWnd, GW_HWNDNEXT), pane.m_hWnd) << "above the other panes, below its strip";
    SavePng(RenderWindow(frame.m_hWnd), docktest::PicturePath("dock-auto-hide-slid-out"));
    AdvanceClock(1000); // a second click, not a double click
    MouseDown(at);
    MouseUp(at);
    PumpUntilIdle();
    EXPECT_FALSE(pane.IsSlidOut());
    while (pane.IsSliding() && ticks < 4 * CBCGPDockingControlBar::kSlideSteps)
    {
        SendMessageW(pane.m_hWnd, WM_TIMER, CBCGPDockingControlBar::kSlideTimer, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 2 * CBCGPDockingControlBar::kSlideSteps);
    EXPECT_FALSE(pane.IsWindowVisible());

    // Off again: the pane is back at its place and the strip goes with its button.
    HWND stripWindow = left->m_hWnd;
    ASSERT_TRUE(pane.SetAutoHideMode(FALSE));
    EXPECT_FALSE(pane.IsAutoHideMode());
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == CRect(0, 0, 150, 300));
    EXPECT_FALSE(IsWindow(stripWindow));
    EXPECT_FALSE(pane.SetAutoHideMode(FALSE)) << "not auto-hidden";
    // A floating pane cannot auto-hide.
    ASSERT_TRUE(pane.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_FALSE(pane.SetAutoHideMode(TRUE));
    ASSERT_TRUE(pane.DockPane(CRect(0, 0, 150, 300)));
    other.DestroyWindow();
}

// The caption's close and pin buttons: the frame is asked before a pane
// closes and may keep it; the pin sends the pane to its strip and back; a
// press let go off its button does nothing; the buttons are drawn in the
// caption's text colour.
TEST_F(DockingBar, theCaptionsCloseButtonAsksTheFrameAndItsPinAutoHidesThePane)
{
    UseTestClock();
    FixedPane other;
    ASSERT_TRUE(other.Create(u"Albums", &site, CRect(150, 0, 400, 300), 3));
    PumpUntilIdle();
    const CRect close = pane.GetCaptionButtonRect(CBCGPDockingControlBar::kCloseButton);
    const CRect pin = pane.GetCaptionButtonRect(CBCGPDockingControlBar::kPinButton);
    ASSERT_FALSE(close.IsRectEmpty());
    ASSERT_FALSE(pin.IsRectEmpty());
    EXPECT_EQ(close.right, 150 - 2) << "at the caption's right end";
    EXPECT_LT(pin.right, close.left) << "the pin left of the close button";
    EXPECT_LE(close.bottom, CBCGPDockingControlBar::kCaptionHeight);
    EXPECT_EQ(pane.CaptionButtonAt(close.CenterPoint()), CBCGPDockingControlBar::kCloseButton);
    EXPECT_EQ(pane.CaptionButtonAt(pin.CenterPoint()), CBCGPDockingControlBar::kPinButton);
    EXPECT_EQ(pane.CaptionButtonAt(POINT{20, 8}), CBCGPDockingControlBar::kNoCaptionButton);

    // The cross and the pin in the caption's text colour, on the caption's face.
    pane.RedrawWindow();
    PumpUntilIdle();
    const Image image = RenderWindow(pane.m_hWnd);
    SavePng(image, docktest::PicturePath("dock-pane-caption-buttons"));
    const auto inked = [&](const CRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += image.At(x, y) == GetSysColor(COLOR_BTNTEXT);
        return n;
    };
    EXPECT_GT(inked(close), 10);
    EXPECT_GT(inked(pin), 10);
    EXPECT_EQ(image.At(close.left + 3, close.CenterPoint().y), GetSysColor(COLOR_BTNFACE)) << "a cross, not a block";

    const auto press = [&](const CRect& from, const CRect& to) {
        MouseDown(ScreenPoint(pane.m_hWnd, from.CenterPoint().x, from.CenterPoint().y));
        PumpUntilIdle();
        MouseUp(ScreenPoint(pane.m_hWnd, to.CenterPoint().x, to.CenterPoint().y));
        PumpUntilIdle();
        AdvanceClock(1000); // the next press is no double click
    };
    // Let go off the button: nothing happens, and no drag started.
    press(close, CRect(20, 2, 30, 12));
    EXPECT_TRUE(frame.closePresses.empty());
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_FALSE(pane.IsFloating());
    // The frame keeps it.
    frame.keepOnClose = 1;
    press(close, close);
    ASSERT_EQ(frame.closePresses.size(), 1u);
    EXPECT_EQ(frame.closePresses[0], reinterpret_cast<LPARAM>(static_cast<CBCGPDockingControlBar*>(&pane)));
    EXPECT_TRUE(pane.IsVisible());
    // The frame lets the kit close it: hidden, the site laid out without it.
    frame.keepOnClose = 0;
    press(close, close);
    EXPECT_EQ(frame.closePresses.size(), 2u);
    EXPECT_FALSE(pane.IsVisible());
    EXPECT_FALSE(pane.IsFloating());
    pane.ShowControlBar(TRUE, /*delay=*/FALSE, /*activate=*/FALSE);
    PumpUntilIdle();
    ASSERT_TRUE(pane.IsVisible());

    // The pin: to the strip along the nearest edge.
    press(pin, pin);
    ASSERT_TRUE(pane.IsAutoHideMode());
    ASSERT_NE(pane.GetAutoHideBar(), nullptr);
    EXPECT_EQ(pane.GetAutoHideBar()->GetEdge(), CBCGPDockingControlBar::kEdgeLeft);
    EXPECT_FALSE(pane.IsWindowVisible());
    // Slid out, its caption has the buttons too; the pin puts it back in place.
    pane.Slide(TRUE);
    for (int i = 0; i < CBCGPDockingControlBar::kSlideSteps; ++i)
        SendMessageW(pane.m_hWnd, WM_TIMER, CBCGPDockingControlBar::kSlideTimer, 0);
    PumpUntilIdle();
    ASSERT_TRUE(pane.IsWindowVisible());
    const CRect slidPin = pane.GetCaptionButtonRect(CBCGPDockingControlBar::kPinButton);
    ASSERT_FALSE(slidPin.IsRectEmpty());
    press(slidPin, slidPin);
    EXPECT_FALSE(pane.IsAutoHideMode());
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_TRUE(CRect(SiteRect(pane.m_hWnd)) == CRect(0, 0, 150, 300)) << "back at its place";
    // Closing a slid-out pane takes it off its strip as well.
    ASSERT_TRUE(pane.SetAutoHideMode(TRUE));
    pane.Slide(TRUE);
    for (int i = 0; i < CBCGPDockingControlBar::kSlideSteps; ++i)
        SendMessageW(pane.m_hWnd, WM_TIMER, CBCGPDockingControlBar::kSlideTimer, 0);
    PumpUntilIdle();
    press(close, close);
    EXPECT_FALSE(pane.IsAutoHideMode());
    EXPECT_FALSE(pane.IsVisible());
    // A floating pane's caption is its mini frame's: no buttons on the pane.
    ASSERT_TRUE(other.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_TRUE(CRect(other.GetCaptionButtonRect(CBCGPDockingControlBar::kCloseButton)).IsRectEmpty());
    other.DestroyWindow();
}

// A tabbed bar's close button closes the tab in front; the next tab comes
// forward, and the bar goes with its last shown tab.
TEST_F(DockingBar, aTabbedBarsCloseButtonClosesTheTabInFront)
{
    pane.accepts = TRUE;
    FixedPane second, third;
    ASSERT_TRUE(second.Create(u"Albums", &site, CRect(150, 0, 300, 300), 3));
    ASSERT_TRUE(third.Create(u"Search", &site, CRect(300, 0, 400, 300), 4));
    ASSERT_NE(second.AttachToTabWnd(&pane), nullptr);
    CBCGPTabbedControlBar* bar = second.GetParentTabbedBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(third.AttachToTabWnd(bar), bar);
    PumpUntilIdle();
    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    tabs->SetActiveTab(tabs->GetTabByWnd(second.m_hWnd));
    EXPECT_TRUE(CRect(second.GetCaptionButtonRect(CBCGPDockingControlBar::kCloseButton)).IsRectEmpty())
        << "a tab has no caption of its own";
    const CRect close = bar->GetCaptionButtonRect(CBCGPDockingControlBar::kCloseButton);
    ASSERT_FALSE(close.IsRectEmpty());
    const POINT at = ScreenPoint(bar->m_hWnd, close.CenterPoint().x, close.CenterPoint().y);
    Click(at);
    PumpUntilIdle();
    ASSERT_EQ(frame.closePresses.size(), 1u);
    EXPECT_EQ(frame.closePresses[0], reinterpret_cast<LPARAM>(static_cast<CBCGPDockingControlBar*>(bar)));
    EXPECT_FALSE(second.IsVisible());
    EXPECT_TRUE(pane.IsVisible() || third.IsVisible());
    const int shownBefore = tabs->GetVisibleTabsNum();
    EXPECT_EQ(shownBefore, 2);
    UseTestClock();
    for (int i = 0; i < 2; ++i)
    {
        AdvanceClock(1000);
        Click(at);
        PumpUntilIdle();
    }
    EXPECT_FALSE(pane.IsVisible());
    EXPECT_FALSE(third.IsVisible());
    EXPECT_FALSE(::IsWindowVisible(bar->m_hWnd)) << "the bar goes with its last shown tab";
    third.DestroyWindow();
    second.DestroyWindow();
}
} // namespace

} // namespace docking_bar_test
