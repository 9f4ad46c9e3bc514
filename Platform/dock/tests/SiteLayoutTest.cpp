// A docking site's own layout: docked panes take their edges' room in their
// dock order, panes in one row share it, auto-hide strips come first, and the
// centre that is left goes to the frame's view; an auto-hidden pane slides
// out and back on its timer and slides back once the pointer leaves it.
#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/DockManager.h"
#include "Platform/dock/DockingControlBar.h"

#include "DockTestSupport.h"

#include "Platform/mfc/Dc.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace site_layout_test {

using namespace win::test;

namespace
{
constexpr COLORREF kListColor = RGB(40, 120, 200);

// The frame's view (its list) in the centre: one colour all over.
class ListStandIn : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            CPaintDC dc(this);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            HBRUSH brush = ::CreateSolidBrush(kListColor);
            ::FillRect(dc.m_hDC, &client, brush);
            ::DeleteObject(brush);
            return 0;
        }
        if (message == WM_ERASEBKGND)
            return 1;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A site that lays its panes out on WM_SIZE (as a frame does) within the room
// below a 30-pixel bar, and puts its list in the centre.
class LayoutSite : public CWnd
{
public:
    ListStandIn list;
    RECT centre{};
    int layouts = 0;
    static constexpr int kBarHeight = 30;

    RECT Room() const
    {
        RECT r{};
        ::GetClientRect(m_hWnd, &r);
        r.top += kBarHeight;
        return r;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
        {
            ++layouts;
            centre = CBCGPDockManager::AdjustDockingLayout(m_hWnd, Room());
            if (list.m_hWnd)
                ::MoveWindow(list.m_hWnd, centre.left, centre.top, centre.right - centre.left, centre.bottom - centre.top,
                             TRUE);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

RECT SiteRectOf(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class SiteLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 500, 330, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 330), &frame, 1));
        ASSERT_TRUE(site.list.Create(nullptr, u"list", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &site, 9));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        UseRealClock();
        panes.clear();
        site.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    CBCGPDockingControlBar& Pane(const WCHAR* title, const CRect& place)
    {
        panes.push_back(std::make_unique<CBCGPDockingControlBar>());
        CBCGPDockingControlBar& pane = *panes.back();
        EXPECT_TRUE(pane.Create(title, &site, place, 10 + static_cast<UINT>(panes.size())));
        pane.SetMinSize(SIZE{40, 40});
        return pane;
    }
    void Layout() { ::SendMessageW(site.m_hWnd, WM_SIZE, 0, MAKELPARAM(500, 330)); }

    docktest::CFrame frame;
    LayoutSite site;
    std::vector<std::unique_ptr<CBCGPDockingControlBar>> panes;
};

TEST_F(SiteLayout, givesDockedPanesTheirEdgesRoomInDockOrderAndTheCentreToTheList)
{
    // The room is 0..500 x 30..330.
    struct Case
    {
        const char* what;
        std::vector<CRect> places; // made in this order
        int dockedToTop;           // index docked to the top edge afterwards, or -1
        std::vector<CRect> expected;
        CRect centre;
    };
    const Case cases[] = {
        {"one pane at the left keeps its width, as high as the room",
         {CRect(0, 30, 120, 330)}, -1, {CRect(0, 30, 120, 330)}, CRect(120, 30, 500, 330)},
        {"a left pane made first spans the room's height, a top pane what is left of its width",
         {CRect(0, 30, 100, 330), CRect(100, 30, 500, 90)}, -1,
         {CRect(0, 30, 100, 330), CRect(100, 30, 500, 90)}, CRect(100, 90, 500, 330)},
        {"a pane docked to the top goes outermost: it spans the whole width",
         {CRect(0, 30, 100, 330), CRect(100, 30, 500, 90)}, 1,
         {CRect(0, 90, 100, 330), CRect(0, 30, 500, 90)}, CRect(100, 90, 500, 330)},
        {"two panes stacked at the left share one row, as wide as the wider, in proportion to their heights",
         {CRect(0, 30, 80, 130), CRect(0, 130, 120, 330)}, -1,
         {CRect(0, 30, 120, 130), CRect(0, 130, 120, 330)}, CRect(120, 30, 500, 330)},
        {"a pane at the right and one at the bottom",
         {CRect(380, 30, 500, 330), CRect(0, 250, 380, 330)}, -1,
         {CRect(380, 30, 500, 330), CRect(0, 250, 380, 330)}, CRect(0, 30, 380, 250)},
        {"a pane wider than half the room gives the centre half",
         {CRect(0, 30, 290, 330)}, -1, {CRect(0, 30, 250, 330)}, CRect(250, 30, 500, 330)},
        {"a pane placed away from the edges moves onto its nearest edge",
         {CRect(330, 60, 480, 300)}, -1, {CRect(350, 30, 500, 330)}, CRect(0, 30, 350, 330)},
        {"a pane as near two edges goes to the one that suits its shape",
         {CRect(0, 230, 300, 330)}, -1, {CRect(0, 230, 500, 330)}, CRect(0, 30, 500, 230)},
    };
    for (const Case& c : cases)
    {
        panes.clear();
        for (std::size_t i = 0; i < c.places.size(); ++i)
            Pane(u"Pane", c.places[i]);
        if (c.dockedToTop >= 0)
        {
            ASSERT_TRUE(panes[static_cast<size_t>(c.dockedToTop)]->DockToEdge(CBCGPDockingControlBar::kEdgeTop)) << c.what;
        }
        Layout();
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(CRect(SiteRectOf(panes[i]->m_hWnd)) == c.expected[i]) << c.what << ", pane " << i;
        EXPECT_TRUE(CRect(site.centre) == c.centre) << c.what;
        EXPECT_TRUE(CRect(SiteRectOf(site.list.m_hWnd)) == c.centre) << c.what;
        // Asked without moving anything, the layout answers the same centre.
        EXPECT_TRUE(CRect(CBCGPDockManager::AdjustDockingLayout(site.m_hWnd, site.Room(), FALSE)) == c.centre) << c.what;
    }
}

TEST_F(SiteLayout, floatingHiddenAndAutoHiddenPanesLeaveTheirRoomAndTheSiteLaysOutAgainByItself)
{
    CBCGPDockingControlBar& folders = Pane(u"Folders", CRect(0, 30, 150, 330));
    CBCGPDockingControlBar& preview = Pane(u"Preview", CRect(350, 30, 500, 330));
    Layout();
    EXPECT_TRUE(CRect(site.centre) == CRect(150, 30, 350, 330));
    // Floating: the pane sends its site WM_SIZE, and its room goes to the centre.
    const int before = site.layouts;
    ASSERT_TRUE(folders.FloatPane(CRect(600, 100, 750, 400)));
    EXPECT_GT(site.layouts, before);
    EXPECT_TRUE(CRect(site.centre) == CRect(0, 30, 350, 330));
    ASSERT_TRUE(folders.DockPane(CRect(0, 30, 150, 330)));
    EXPECT_TRUE(CRect(site.centre) == CRect(150, 30, 350, 330));
    // Auto-hidden: its strip takes 22 pixels of its edge, the pane none.
    ASSERT_TRUE(preview.SetAutoHideMode(TRUE));
    constexpr int strip = CBCGPAutoHideToolBar::kThickness;
    ASSERT_NE(preview.GetAutoHideBar(), nullptr);
    EXPECT_TRUE(CRect(SiteRectOf(preview.GetAutoHideBar()->m_hWnd)) == CRect(500 - strip, 30, 500, 330))
        << "the strip lies along the room's edge, below the bar";
    EXPECT_TRUE(CRect(site.centre) == CRect(150, 30, 500 - strip, 330));
    // Hidden: no room either.
    folders.ShowWindow(SW_HIDE);
    Layout();
    EXPECT_TRUE(CRect(site.centre) == CRect(0, 30, 500 - strip, 330));
    folders.ShowWindow(SW_SHOW);
    ASSERT_TRUE(preview.SetAutoHideMode(FALSE));
    EXPECT_TRUE(CRect(site.centre) == CRect(150, 30, 350, 330));
}

// A pane with no edge of its own (as a layout taken back leaves it) beside
// an auto-hide strip is measured from the strip: a tall pane there, also
// touching the room's top, stays at the side and keeps its place.
TEST_F(SiteLayout, aPaneBesideAStripStaysAtTheStripsEdge)
{
    CBCGPDockingControlBar& folders = Pane(u"Folders", CRect(0, 30, 150, 330));
    ASSERT_TRUE(folders.SetAutoHideMode(TRUE));
    constexpr int strip = CBCGPAutoHideToolBar::kThickness;
    ASSERT_NE(folders.GetAutoHideBar(), nullptr);
    ASSERT_EQ(folders.GetAutoHideBar()->GetEdge(), CBCGPDockingControlBar::kEdgeLeft);
    CBCGPDockingControlBar& preview = Pane(u"Preview", CRect(strip, 30, strip + 150, 330));
    ASSERT_EQ(preview.GetDockEdge(), CBCGPDockingControlBar::kNoEdge);
    Layout();
    EXPECT_TRUE(CRect(SiteRectOf(preview.m_hWnd)) == CRect(strip, 30, strip + 150, 330)) << "not across the top";
    EXPECT_TRUE(CRect(site.centre) == CRect(strip + 150, 30, 500, 330));
}

TEST_F(SiteLayout, theDockedLayoutRendersWithTheListInTheCentre)
{
    Pane(u"Folders", CRect(0, 30, 140, 330));
    Pane(u"Preview", CRect(140, 250, 500, 330));
    Layout();
    PumpUntilIdle();
    const auto picture = RenderWindow(frame.m_hWnd);
    SavePng(picture, docktest::PicturePath("dock-site-layout"));
    // The list fills the centre and nothing of it lies under a pane.
    EXPECT_TRUE(CRect(site.centre) == CRect(140, 30, 500, 250));
    EXPECT_EQ(picture.At(320, 140), kListColor);
    EXPECT_EQ(picture.At(141, 31), kListColor);
    EXPECT_EQ(picture.At(499, 249), kListColor);
    EXPECT_NE(picture.At(70, 200), kListColor) << "the folders pane";
    EXPECT_NE(picture.At(320, 300), kListColor) << "the preview pane";
    EXPECT_NE(picture.At(320, 251), kListColor);
}

TEST_F(SiteLayout, anAutoHiddenPaneSlidesOnItsTimerAndBackWhenThePointerLeavesIt)
{
    UseTestClock();
    CBCGPDockingControlBar& folders = Pane(u"Folders", CRect(0, 30, 150, 330));
    Layout();
    ASSERT_TRUE(folders.SetAutoHideMode(TRUE));
    CBCGPAutoHideToolBar* strip = folders.GetAutoHideBar();
    ASSERT_NE(strip, nullptr);
    constexpr int thickness = CBCGPAutoHideToolBar::kThickness;
    ASSERT_TRUE(CRect(SiteRectOf(strip->m_hWnd)) == CRect(0, 30, thickness, 330));
    // Out: each tick of the layer's timer shows a sixth more of it, from under its strip.
    POINT button = strip->GetButtonRect(0).CenterPoint();
    ::ClientToScreen(strip->m_hWnd, &button);
    MouseMove(button);
    MouseDown(button);
    MouseUp(button);
    PumpUntilIdle();
    ASSERT_TRUE(folders.IsSliding());
    std::vector<LONG> rights;
    for (int tick = 0; tick < CBCGPDockingControlBar::kSlideSteps + 2 && folders.IsSliding(); ++tick)
    {
        AdvanceClock(CBCGPDockingControlBar::kSlideInterval);
        PumpUntilIdle();
        rights.push_back(SiteRectOf(folders.m_hWnd).right);
    }
    const std::vector<LONG> expected = {thickness + 25, thickness + 50, thickness + 75, thickness + 100,
                                        thickness + 125, thickness + 150};
    EXPECT_EQ(rights, expected);
    EXPECT_FALSE(folders.IsSliding());
    EXPECT_TRUE(CRect(SiteRectOf(folders.m_hWnd)) == CRect(thickness, 30, thickness + 150, 330));
    EXPECT_EQ(::GetWindow(strip->m_hWnd, GW_HWNDNEXT), folders.m_hWnd) << "below its strip, above the rest";
    SavePng(RenderWindow(frame.m_hWnd), docktest::PicturePath("dock-site-auto-hide-out"));

    // The pointer on the pane, then over the centre: the pane hears it leave and slides back.
    MouseMove(ScreenPoint(folders.m_hWnd, 60, 100));
    PumpUntilIdle();
    EXPECT_TRUE(folders.IsSlidOut()) << "the pointer is on it";
    MouseMove(ScreenPoint(site.m_hWnd, 400, 200));
    PumpUntilIdle();
    EXPECT_FALSE(folders.IsSlidOut());
    for (int tick = 0; tick < CBCGPDockingControlBar::kSlideSteps + 2 && folders.IsSliding(); ++tick)
    {
        AdvanceClock(CBCGPDockingControlBar::kSlideInterval);
        PumpUntilIdle();
    }
    EXPECT_FALSE(folders.IsSliding());
    EXPECT_FALSE(folders.IsWindowVisible());
}

TEST_F(SiteLayout, overAChildOfTheSlidPaneThePaneStaysOutUntilThePointerIsGone)
{
    UseTestClock();
    CBCGPDockingControlBar& folders = Pane(u"Folders", CRect(0, 30, 150, 330));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, u"tree", WS_CHILD | WS_VISIBLE, CRect(10, 30, 140, 280), &folders, 5));
    Layout();
    ASSERT_TRUE(folders.SetAutoHideMode(TRUE));
    folders.Slide(TRUE);
    for (int tick = 0; tick < CBCGPDockingControlBar::kSlideSteps && folders.IsSliding(); ++tick)
        SendMessageW(folders.m_hWnd, WM_TIMER, CBCGPDockingControlBar::kSlideTimer, 0);
    ASSERT_FALSE(folders.IsSliding());
    MouseMove(ScreenPoint(folders.m_hWnd, 60, 5)); // its caption
    PumpUntilIdle();
    MouseMove(ScreenPoint(child.m_hWnd, 50, 50)); // into the child: the pane's tracking ends
    PumpUntilIdle();
    EXPECT_TRUE(folders.IsSlidOut());
    AdvanceClock(CBCGPDockingControlBar::kLeaveWatchInterval);
    PumpUntilIdle();
    EXPECT_TRUE(folders.IsSlidOut()) << "still over its child";
    MouseMove(ScreenPoint(site.m_hWnd, 400, 200));
    PumpUntilIdle();
    AdvanceClock(CBCGPDockingControlBar::kLeaveWatchInterval);
    PumpUntilIdle();
    EXPECT_FALSE(folders.IsSlidOut()) << "the watch saw the pointer gone";
    child.DestroyWindow();
}
} // namespace

} // namespace site_layout_test
