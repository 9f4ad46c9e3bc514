// The program's docking panes: fading of a floating pane on the test clock
// as the pointer stays away and comes in, the first-show hook, the float
// switch; and a picture of a frame with its bars and panes.
#include "OptionsTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/app/LumioToolBar.h"

#include <algorithm>
#include <fstream>

namespace docking_pane_test {

namespace
{
using optionstest::OptionsTest;

class FadingPane : public CLumioDockingControlBar
{
public:
    int firstShows = 0;

protected:
    void OnFirstShow() override { ++firstShows; }
};

// The viewer's values for its floating panes.
constexpr int kStart = 0, kMin = 64, kMax = 255, kNear = 25, kFar = 10;
const RECT kFloatAt{420, 260, 640, 420};
const POINT kAway{760, 40};

class DockingPane : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        win::test::UseTestClock();
        win::test::MouseMove(kAway);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 360, 220, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 220), &frame, 1));
        ASSERT_TRUE(pane.Create(u"Histogram", &site, CRect(0, 0, 160, 220), 2));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        site.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        OptionsTest::TearDown();
    }
    // Moves the clock on by one tick of the pane's timer.
    void Tick()
    {
        win::test::AdvanceClock(pane.GetTickInterval());
        win::test::PumpUntilIdle();
    }
    BYTE RootAlpha() const
    {
        BYTE alpha = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(pane.GetRootWindow(), nullptr, &alpha, &flags);
        return alpha;
    }
    // The root window's region box, or an empty rectangle without one.
    RECT RootRegion() const
    {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        RECT box{};
        if (GetWindowRgn(pane.GetRootWindow(), region) != 0)
            GetRgnBox(region, &box);
        DeleteObject(region);
        return box;
    }
    CWnd frame;
    CWnd site;
    FadingPane pane;
};

TEST_F(DockingPane, aFloatingPaneSettlesAtTheMinimumWithoutCaptionThenFadesUpByTheNearStep)
{
    ASSERT_EQ(pane.SetFading(TRUE, kStart, kMin, kMax, kNear, kFar), 1);
    ASSERT_TRUE(pane.FloatPane(kFloatAt));
    HWND root = pane.GetRootWindow();
    ASSERT_NE(root, frame.m_hWnd);
    EXPECT_TRUE(GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(pane.GetCurrentAlpha(), 255) << "a pane that just floated starts opaque";

    // Away from it: from the start alpha up to the minimum, then settled.
    int ticks = 0;
    while (pane.GetTickInterval() == CLumioDockingControlBar::kFastTick && ticks < 100)
    {
        Tick();
        ++ticks;
    }
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(pane.GetCurrentAlpha(), kMin);
    EXPECT_EQ(RootAlpha(), kMin);
    EXPECT_EQ(pane.GetTickInterval(), CLumioDockingControlBar::kSlowTick);
    RECT window{}, client{};
    GetWindowRect(root, &window);
    GetClientRect(root, &client);
    POINT origin{0, 0};
    ClientToScreen(root, &origin);
    const RECT region = RootRegion();
    EXPECT_EQ(region.left, origin.x - window.left) << "the caption and frame are cut away";
    EXPECT_EQ(region.top, origin.y - window.top);
    EXPECT_EQ(region.right - region.left, client.right);
    EXPECT_EQ(region.bottom - region.top, client.bottom);
    // Settled: further ticks change nothing.
    Tick();
    EXPECT_EQ(pane.GetCurrentAlpha(), kMin);

    // The pointer comes in: the whole window at once, then up by the near step.
    win::test::MouseMove(POINT{kFloatAt.left + 50, kFloatAt.top + 50});
    Tick();
    EXPECT_EQ(RootRegion().right, 0) << "no region: the whole window shows";
    EXPECT_EQ(pane.GetCurrentAlpha(), ((100 - kNear) * kMin + kMax * kNear + 50) / 100 + 5);
    EXPECT_EQ(pane.GetCurrentAlpha(), 117);
    Tick();
    EXPECT_EQ(pane.GetCurrentAlpha(), 157);
    std::vector<int> seen;
    while (pane.GetTickInterval() == CLumioDockingControlBar::kFastTick && seen.size() < 20)
    {
        Tick();
        seen.push_back(pane.GetCurrentAlpha());
    }
    EXPECT_EQ(seen, (std::vector<int>{187, 209, 226, 238, 247, 254, 255}));
    EXPECT_EQ(RootAlpha(), 255);
    EXPECT_EQ(pane.GetTickInterval(), CLumioDockingControlBar::kSlowTick);
}

TEST_F(DockingPane, switchingFadingOffShowsTheWholeOpaqueWindowAndStopsTheTimer)
{
    pane.SetFading(TRUE, kStart, kMin, kMax, kNear, kFar);
    pane.FloatPane(kFloatAt);
    for (int i = 0; i < 100 && pane.GetTickInterval() == CLumioDockingControlBar::kFastTick; ++i)
        Tick();
    ASSERT_NE(RootRegion().right, 0);
    pane.SetFading(FALSE, kStart, kMin, kMax, kNear, kFar);
    EXPECT_EQ(RootRegion().right, 0);
    EXPECT_FALSE(GetWindowLongPtrW(pane.GetRootWindow(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(pane.GetTickInterval(), 0u);
    // Switched on again while the pointer is in: straight to the maximum.
    win::test::MouseMove(POINT{kFloatAt.left + 20, kFloatAt.top + 40});
    pane.SetFading(TRUE, 200, kMin, 240, kNear, kFar);
    EXPECT_EQ(pane.GetCurrentAlpha(), 240);
    EXPECT_EQ(RootAlpha(), 240);
}

TEST_F(DockingPane, aDockedPaneDoesNotFadeAndTheFirstShowRunsOnce)
{
    pane.SetFading(TRUE, kStart, kMin, kMax, kNear, kFar);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_FALSE(GetWindowLongPtrW(frame.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(pane.GetCurrentAlpha(), kStart) << "untouched while docked";

    FadingPane other;
    ASSERT_TRUE(other.Create(u"Other", &site, CRect(160, 0, 360, 220), 3, WS_CHILD));
    EXPECT_EQ(other.firstShows, 0);
    other.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_HIDE);
    other.ShowWindow(SW_SHOW);
    EXPECT_EQ(other.firstShows, 1);
    EXPECT_TRUE(other.IsInitialized());
    other.SetCanFloat(0);
    EXPECT_FALSE(other.FloatPane(kFloatAt));
    other.SetCanFloat(1);
    EXPECT_TRUE(other.FloatPane(kFloatAt));
    EXPECT_TRUE(other.DockPane(CRect(160, 0, 360, 220)));
    EXPECT_EQ(other.GetRootWindow(), frame.m_hWnd);
    SIZE least{};
    other.GetMinSize(least);
    EXPECT_EQ(least.cx, 100);
    EXPECT_EQ(least.cy, 100);
}

TEST_F(DockingPane, aFrameWithItsBarsAndPanes)
{
    pane.DestroyWindow();
    site.DestroyWindow();
    frame.DestroyWindow();
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"Lumio", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 640, 360, nullptr,
                                nullptr));
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(2));
    ASSERT_NE(menu, nullptr);
    CLumioMenuBar({.kind = CLumioMenuBar::kBrowserMenu}).PrepareMenu(menu);
    SetMenu(window.m_hWnd, menu);
    CLumioToolBar tools;
    ASSERT_TRUE(tools.Create(&window, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
    for (UINT command : {2106u, 2062u, 2088u})
        tools.InsertButton(CBCGPToolbarButton(command, -1, u""));
    tools.SetDefaultButtons();
    tools.RestoreOriginalState();
    tools.MoveWindow(0, 0, 640, 26);
    FadingPane docked;
    ASSERT_TRUE(docked.Create(u"Folders", &window, CRect(0, 26, 180, 300), 7));
    CLumioStatusBar status;
    ASSERT_TRUE(status.Create(&window, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0xE801));
    const UINT panes[] = {0, CLumioStatusBar::kInfoPane};
    status.SetIndicators(panes, 2);
    status.SetPaneStyle(0, SBPS_STRETCH);
    status.SetPaneWidth(1, 200);
    status.SetPaneText(0, u"Ready");
    RECT client{};
    window.GetClientRect(&client);
    status.MoveWindow(0, client.bottom - CBCGPStatusBar::kHeight, client.right, CBCGPStatusBar::kHeight);
    win::test::PumpUntilIdle();
    const win::test::Image picture = win::test::RenderWindow(window.m_hWnd);
    EXPECT_GT(picture.width, 600);
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    win::test::SavePng(picture, dir + "/frame-with-bars.png");
    status.DestroyWindow();
    docked.DestroyWindow();
    tools.DestroyWindow();
    window.DestroyWindow();
}
} // namespace

namespace
{
// Two screens side by side. The layout is read when the test process makes
// its application object, which ctest does once per test.
class DockingPaneTwoScreens : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        const std::string screens = dir + "/screens.json";
        {
            std::ofstream out(screens);
            out << R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,)"
                << R"( "logicalBaseDpi": 96, "dpr": 1}, {"name": "right", "x": 800, "y": 0, "width": 800,)"
                << R"( "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
        }
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
        win::test::InitGui();
        if (!MonitorFromPoint(POINT{1000, 100}, MONITOR_DEFAULTTONULL))
            GTEST_SKIP() << "the application object of this process was made with one screen; "
                            "ctest runs this test in a process of its own";
        win::test::UseTestClock();
        win::test::MouseMove(POINT{700, 500});
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 360, 220, nullptr, nullptr));
        ASSERT_TRUE(pane.Create(u"Histogram", &frame, CRect(0, 0, 160, 220), 2));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        pane.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        OptionsTest::TearDown();
    }
    CWnd frame;
    FadingPane pane;
};

TEST_F(DockingPaneTwoScreens, aPaneOnAnotherMonitorFadesToOpaqueAndThenTicksSlowly)
{
    pane.SetFading(TRUE, kStart, kMin, kMax, kNear, kFar);
    ASSERT_TRUE(pane.FloatPane(CRect(1000, 100, 1220, 260)));
    ASSERT_NE(MonitorFromWindow(pane.m_hWnd, MONITOR_DEFAULTTONEAREST),
              MonitorFromWindow(frame.m_hWnd, MONITOR_DEFAULTTONEAREST));
    std::vector<int> seen;
    while (pane.GetTickInterval() == CLumioDockingControlBar::kFastTick && seen.size() < 50)
    {
        win::test::AdvanceClock(pane.GetTickInterval());
        win::test::PumpUntilIdle();
        seen.push_back(pane.GetCurrentAlpha());
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), (100 - kFar) * kStart / 100 + (255 * kFar + 50) / 100 + 5) << "towards 255 from the start";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 255);
    EXPECT_EQ(pane.GetTickInterval(), CLumioDockingControlBar::kSlowTick);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(pane.GetRootWindow(), region), 0) << "nothing is cut away";
    DeleteObject(region);
}
} // namespace

} // namespace docking_pane_test
