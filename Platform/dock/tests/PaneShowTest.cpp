// Docking a pane along an allowed edge or next to another, and showing and
// hiding panes wherever they are: docked, a tab (its tab leaves the strip,
// the tabbed bar goes with its last shown tab), floating; the site's
// show-all and hide-all.
#include "Platform/dock/DockManager.h"
#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/TabbedControlBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pane_show_test {

using namespace win::test;

// A site that lays its panes out on WM_SIZE, as a frame does.
class ShowSite : public CWnd
{
public:
    RECT centre{};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
        {
            RECT room{};
            ::GetClientRect(m_hWnd, &room);
            centre = CBCGPDockManager::AdjustDockingLayout(m_hWnd, room);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A pane that takes others as tabs, as the program's panes do.
class TabPane : public CBCGPDockingControlBar
{
public:
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override { return bar && bar != this; }
};

RECT PlaceOf(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class PaneShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 600, 400, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &frame, 1));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        panes.clear();
        site.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    CBCGPDockingControlBar& Pane(const WCHAR* title, SIZE size)
    {
        panes.push_back(std::make_unique<TabPane>());
        CBCGPDockingControlBar& pane = *panes.back();
        EXPECT_TRUE(pane.Create(title, &site, CRect(0, 0, size.cx, size.cy), 10 + static_cast<UINT>(panes.size())));
        pane.SetMinSize(SIZE{40, 40});
        dock.AddControlBar(&pane);
        return pane;
    }

    docktest::CFrame frame;
    ShowSite site;
    CBCGPDockManager dock;
    std::vector<std::unique_ptr<CBCGPDockingControlBar>> panes;
};

TEST_F(PaneShow, docksAlongAllowedEdgesOnlyAndNextToAnotherPaneInItsRow)
{
    CBCGPDockingControlBar& left = Pane(u"Left", SIZE{150, 300});
    CBCGPDockingControlBar& below = Pane(u"Below", SIZE{150, 100});
    CBCGPDockingControlBar& bottom = Pane(u"Bottom", SIZE{120, 90});
    bottom.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    struct Case
    {
        CBCGPDockingControlBar::DockEdge edge;
        BOOL allowed;
    };
    for (const Case c : {Case{CBCGPDockingControlBar::kEdgeLeft, FALSE}, Case{CBCGPDockingControlBar::kEdgeRight, FALSE},
                         Case{CBCGPDockingControlBar::kEdgeTop, TRUE}, Case{CBCGPDockingControlBar::kEdgeBottom, TRUE}})
    {
        EXPECT_EQ(bottom.CanDockAlong(c.edge), c.allowed) << c.edge;
        EXPECT_EQ(bottom.DockControlBar(c.edge), c.allowed) << c.edge;
        EXPECT_EQ(bottom.DockToEdge(c.edge), c.allowed) << c.edge;
    }
    // Dropped near the left edge it does not dock there either.
    ASSERT_TRUE(bottom.FloatPane(CRect(300, 300, 420, 390)));
    RECT site{};
    ::GetWindowRect(this->site.m_hWnd, &site);
    bottom.DockAt(POINT{site.left + 5, site.top + 200});
    EXPECT_NE(bottom.GetDockEdge(), CBCGPDockingControlBar::kEdgeLeft);
    if (bottom.IsFloating())
        bottom.DockPane(CRect(0, 310, 120, 400));
    bottom.ShowControlBar(FALSE, FALSE, FALSE);

    ASSERT_TRUE(left.DockControlBar(CBCGPDockingControlBar::kEdgeLeft));
    ASSERT_TRUE(below.DockNextTo(&left, CBCGPDockingControlBar::kEdgeBottom));
    // One row along the left, shared in proportion to their lengths (the
    // first had the edge's 400 pixels, the second its 100), the first on top.
    const RECT l = PlaceOf(left.m_hWnd), b = PlaceOf(below.m_hWnd);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.right, 150);
    EXPECT_EQ(b.right, 150);
    EXPECT_EQ(l.top, 0);
    EXPECT_EQ(l.bottom, b.top);
    EXPECT_EQ(b.bottom, 400);
    EXPECT_EQ(l.bottom, 320);
    EXPECT_EQ(this->site.centre.left, 150);
}

TEST_F(PaneShow, showsAndHidesPanesDockedTabbedAndFloating)
{
    CBCGPDockingControlBar& folders = Pane(u"Folders", SIZE{150, 300});
    CBCGPDockingControlBar& favourites = Pane(u"Favourites", SIZE{150, 300});
    CBCGPDockingControlBar& right = Pane(u"Right", SIZE{140, 300});
    ASSERT_TRUE(folders.DockControlBar(CBCGPDockingControlBar::kEdgeLeft));
    ASSERT_TRUE(right.DockControlBar(CBCGPDockingControlBar::kEdgeRight));
    CBCGPTabbedControlBar* tabs = favourites.AttachToTabWnd(&folders);
    ASSERT_NE(tabs, nullptr);
    CBCGPTabWnd* strip = tabs->GetUnderlinedWindow();
    EXPECT_TRUE(folders.IsVisible() && favourites.IsVisible());

    // A hidden tab leaves the strip; the other tab comes to the front.
    favourites.ShowControlBar(FALSE, FALSE, FALSE);
    EXPECT_FALSE(favourites.IsVisible());
    EXPECT_TRUE(folders.IsVisible());
    EXPECT_EQ(strip->GetVisibleTabsNum(), 1);
    EXPECT_EQ(strip->GetActiveTab(), strip->GetTabByWnd(folders.m_hWnd));
    RECT r{};
    EXPECT_FALSE(strip->GetTabRect(strip->GetTabByWnd(favourites.m_hWnd), r));
    EXPECT_FALSE(strip->SetActiveTab(strip->GetTabByWnd(favourites.m_hWnd)));
    // The last shown tab hidden: the tabbed bar goes and the right pane takes the room.
    folders.ShowControlBar(FALSE, FALSE, FALSE);
    EXPECT_FALSE(::IsWindowVisible(tabs->m_hWnd));
    EXPECT_EQ(site.centre.left, 0);
    // Shown and activated: the bar is back with that tab in front.
    favourites.ShowControlBar(TRUE, FALSE, TRUE);
    EXPECT_TRUE(::IsWindowVisible(tabs->m_hWnd));
    EXPECT_EQ(strip->GetActiveTab(), strip->GetTabByWnd(favourites.m_hWnd));
    EXPECT_FALSE(folders.IsVisible());
    EXPECT_EQ(site.centre.left, 150);

    // A floating pane shows and hides with its mini frame.
    ASSERT_TRUE(right.FloatPane(CRect(200, 100, 340, 300)));
    right.ShowControlBar(FALSE, FALSE, FALSE);
    EXPECT_FALSE(::IsWindowVisible(right.GetRootWindow()));
    EXPECT_FALSE(right.IsVisible());
    right.ShowControlBar(TRUE, FALSE, FALSE);
    EXPECT_TRUE(::IsWindowVisible(right.GetRootWindow()));

    // Hide all and show again: exactly the ones that were shown.
    dock.ShowControlBars(FALSE);
    EXPECT_FALSE(favourites.IsVisible() || right.IsVisible() || folders.IsVisible());
    dock.ShowControlBars(TRUE);
    EXPECT_TRUE(favourites.IsVisible());
    EXPECT_TRUE(right.IsVisible());
    EXPECT_FALSE(folders.IsVisible());

    // Both tabs shown, either in front: after hiding all and showing
    // all again the same tab is in front, whichever came back first.
    for (CBCGPDockingControlBar* front : {&favourites, &folders})
    {
        folders.ShowControlBar(TRUE, FALSE, FALSE);
        favourites.ShowControlBar(TRUE, FALSE, FALSE);
        ASSERT_TRUE(strip->SetActiveTab(strip->GetTabByWnd(front->m_hWnd)));
        dock.ShowControlBars(FALSE);
        EXPECT_FALSE(::IsWindowVisible(tabs->m_hWnd));
        dock.ShowControlBars(TRUE);
        EXPECT_TRUE(folders.IsVisible() && favourites.IsVisible());
        EXPECT_EQ(strip->GetActiveTab(), strip->GetTabByWnd(front->m_hWnd)) << ::GetDlgCtrlID(front->m_hWnd);
        EXPECT_TRUE(::IsWindowVisible(front->m_hWnd));
    }
}
} // namespace pane_show_test
