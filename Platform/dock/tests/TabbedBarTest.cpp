// The kit's tabbed bars: panes docked onto one another become the tabs of a
// tabbed bar that takes the target's place; the caption names the active
// tab; a click on a tab switches; a tab that floats leaves, and the bar goes
// with its last tab. Also the run-time classes the kit copies and restores by.
#include "Platform/dock/TabbedControlBar.h"
#include "Platform/dock/ToolBar.h"

#include "DockTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

namespace tabbed_bar_test {

using namespace win::test;

// A button of the program's own class stays what it is when the bar copies it.
class CTabbedTestLabel : public CBCGPToolbarButton
{
    DECLARE_SERIAL(CTabbedTestLabel)

public:
    int extra = 0;
    void CopyFrom(const CBCGPToolbarButton& other) override
    {
        CBCGPToolbarButton::CopyFrom(other);
        if (auto* label = dynamic_cast<const CTabbedTestLabel*>(&other))
            extra = label->extra;
    }
    BOOL IsEditable() const override { return FALSE; }
};
IMPLEMENT_SERIAL(CTabbedTestLabel, CBCGPToolbarButton, 1)


namespace
{
// A pane that takes others as tabs (the kit's own takes none).
class Pane : public CBCGPDockingControlBar
{
public:
    BOOL accepts = TRUE;
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override { return accepts && bar; }
};

class TabbedBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        CBCGPDockingControlBar::SetTabbedControlBarRTC(nullptr);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 420, 300, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 420, 300), &frame, 1));
        ASSERT_TRUE(folders.Create(u"Folders", &site, CRect(10, 0, 210, 300), 2));
        ASSERT_TRUE(search.Create(u"Search", &site, CRect(220, 0, 420, 300), 3));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        folders.DestroyWindow();
        search.DestroyWindow();
        site.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
    }
    docktest::CFrame frame;
    CWnd site;
    Pane folders, search;
};

CString TextOf(HWND hwnd)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(hwnd, text, 255);
    return text;
}

TEST_F(TabbedBar, aPaneDockedOntoAnotherMakesATabbedBarInItsPlace)
{
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CBCGPTabbedControlBar)));
    EXPECT_EQ(::GetParent(bar->m_hWnd), site.m_hWnd);
    RECT place{};
    ::GetWindowRect(bar->m_hWnd, &place);
    ::MapWindowPoints(nullptr, site.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 10) << "where the target stood";
    EXPECT_EQ(place.right, 210);

    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(tabs->GetTabWnd(0), &folders);
    EXPECT_EQ(tabs->GetTabWnd(1), &search);
    EXPECT_EQ(tabs->GetActiveTab(), 1) << "the pane that came is shown";
    EXPECT_TRUE(folders.IsTabbed());
    EXPECT_TRUE(search.IsTabbed());
    EXPECT_FALSE(::IsWindowVisible(folders.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(search.m_hWnd));
    EXPECT_EQ(TextOf(bar->m_hWnd), CString(u"Search")) << "the caption names the active tab";

    // The active tab's window fills the tab window above the strip.
    RECT pane{}, area{};
    ::GetClientRect(search.m_hWnd, &pane);
    tabs->GetWndArea(area);
    EXPECT_EQ(pane.right, area.right - area.left);
    EXPECT_EQ(pane.bottom, area.bottom - area.top);

    // A third pane dropped on one of the tabs joins the same bar.
    Pane preview;
    ASSERT_TRUE(preview.Create(u"Preview", &site, CRect(0, 0, 100, 100), 4));
    EXPECT_EQ(preview.AttachToTabWnd(&folders), bar);
    EXPECT_EQ(tabs->GetTabsNum(), 3);
    preview.DestroyWindow();
    EXPECT_EQ(tabs->GetTabsNum(), 2) << "a pane destroyed leaves its tab";
}

TEST_F(TabbedBar, aClickOnATabActivatesIt)
{
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    PumpUntilIdle();
    RECT first{};
    ASSERT_TRUE(tabs->GetTabRect(0, first));
    EXPECT_GT(first.right - first.left, 2 * CBCGPTabWnd::kTabPadding) << "the label has room";
    Click(ScreenPoint(tabs->m_hWnd, (first.left + first.right) / 2, (first.top + first.bottom) / 2));
    PumpUntilIdle();
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(::IsWindowVisible(folders.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(search.m_hWnd));
    EXPECT_EQ(TextOf(bar->m_hWnd), CString(u"Folders"));
    EXPECT_FALSE(tabs->SetActiveTab(2)) << "no such tab";
    EXPECT_EQ(tabs->GetActiveTab(), 0);

    const Image image = RenderWindow(bar->m_hWnd);
    SavePng(image, docktest::PicturePath("dock-tabbed-bar"));
    RECT strip{};
    tabs->GetTabArea(strip);
    RECT inBar = strip;
    ::MapWindowPoints(tabs->m_hWnd, bar->m_hWnd, reinterpret_cast<POINT*>(&inBar), 2);
    RECT second{};
    tabs->GetTabRect(1, second);
    // The active tab is in the window colour, the other in the face colour.
    EXPECT_EQ(image.At(inBar.left + first.left + 2, inBar.top + 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(image.At(inBar.left + second.left + 3, inBar.top + 3), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TabbedBar, aTabThatFloatsLeavesAndTheBarGoesWithItsLastTab)
{
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    const HWND barWindow = bar->m_hWnd;
    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    ASSERT_TRUE(search.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_FALSE(search.IsTabbed());
    EXPECT_EQ(tabs->GetTabsNum(), 1);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(::IsWindowVisible(folders.m_hWnd)) << "the tab left is shown";
    EXPECT_TRUE(::IsWindow(barWindow)) << "a bar with one tab stays";

    ASSERT_TRUE(search.DockPane(CRect(220, 0, 420, 300)));
    EXPECT_EQ(::GetParent(search.m_hWnd), site.m_hWnd) << "back into its own site, alone";
    ASSERT_TRUE(folders.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_FALSE(::IsWindow(barWindow)) << "the kit's bar went with its last tab";
}

TEST_F(TabbedBar, refusedOrFloatingTargetsMakeNoBar)
{
    folders.accepts = FALSE;
    EXPECT_EQ(search.AttachToTabWnd(&folders), nullptr);
    EXPECT_EQ(search.AttachToTabWnd(&search), nullptr);
    folders.accepts = TRUE;
    ASSERT_TRUE(folders.FloatPane(CRect(500, 100, 700, 300)));
    EXPECT_EQ(search.AttachToTabWnd(&folders), nullptr) << "tabs form in a docking site";
    EXPECT_EQ(::GetParent(search.m_hWnd), site.m_hWnd);

    // The kit's own pane takes no tabs.
    CBCGPDockingControlBar plain;
    ASSERT_TRUE(plain.Create(u"Plain", &site, CRect(0, 0, 100, 100), 5));
    EXPECT_FALSE(plain.CanAcceptBar(&search));
    EXPECT_EQ(search.AttachToTabWnd(&plain), nullptr);
}

TEST_F(TabbedBar, theKitsTabAreaAndMinimumSizeComeFromItsTabs)
{
    folders.SetMinSize(SIZE{150, 120});
    search.SetMinSize(SIZE{110, 160});
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    SIZE least{};
    bar->GetMinSize(least);
    EXPECT_EQ(least.cx, 150);
    EXPECT_EQ(least.cy, 160 + CBCGPDockingControlBar::kCaptionHeight + CBCGPTabWnd::kTabAreaHeight);
    RECT top{}, bottom{};
    bar->GetTabArea(top, bottom);
    EXPECT_TRUE(IsRectEmpty(&top));
    EXPECT_EQ(bottom.bottom - bottom.top, CBCGPTabWnd::kTabAreaHeight);
    RECT window{};
    ::GetWindowRect(bar->m_hWnd, &window);
    EXPECT_EQ(bottom.bottom, window.bottom) << "along the bar's bottom edge, on the screen";
}

TEST(ToolBarButtons, aDerivedButtonKeepsItsClassThroughTheBarsCopies)
{
    InitGui();
    InitCommonControls();
    docktest::CFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 300, 80, nullptr, nullptr));
    CBCGPToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 100));
    CTabbedTestLabel label;
    label.m_nID = 7;
    label.extra = 42;
    bar.InsertButton(CBCGPToolbarButton(8, -1, u"Plain"));
    bar.InsertButton(label);
    auto* copy = dynamic_cast<CTabbedTestLabel*>(bar.GetButton(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &label);
    EXPECT_EQ(copy->extra, 42);
    EXPECT_FALSE(copy->IsEditable());
    EXPECT_TRUE(bar.GetButton(0)->IsEditable());
    EXPECT_EQ(dynamic_cast<CTabbedTestLabel*>(bar.GetButton(0)), nullptr);
    bar.SetDefaultButtons();
    bar.RemoveAllButtons();
    bar.RestoreOriginalState();
    EXPECT_NE(dynamic_cast<CTabbedTestLabel*>(bar.GetButton(1)), nullptr) << "the defaults keep the class too";
    bar.DestroyWindow();
    frame.DestroyWindow();
    PumpUntilIdle();
}
} // namespace

} // namespace tabbed_bar_test
