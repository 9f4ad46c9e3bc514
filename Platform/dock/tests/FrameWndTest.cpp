// The kit's frame: a top bar, a bottom bar, a pane docked at the bottom and
// one at the right, and the view in the centre they leave, each at its
// place for the client size and again after a resize; a hidden bar takes no
// room; no pane, no saved layout to load; the panes' layout saved under the
// workspace's section and loaded back.
#include "Platform/dock/FrameWnd.h"
#include "Platform/dock/Workspace.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace frame_wnd_test
{
class Frame : public CBCGPFrameWnd
{
public:
    CWnd top, bottom, view;
    CBCGPDockingControlBar strip, side;
    BOOL Make()
    {
        if (!CFrameWnd::Create(AfxRegisterWndClass(0), u"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr))
            return FALSE;
        EnableDocking(CBRS_ALIGN_ANY);
        top.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 26), this, 1);
        bottom.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 22), this, 2);
        view.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 3);
        SetTopBar(top.m_hWnd);
        SetBottomBar(bottom.m_hWnd);
        SetView(view.m_hWnd);
        strip.Create(u"Strip", this, CRect(0, 0, 300, 100), 59650);
        side.Create(u"Side", this, CRect(0, 0, 120, 200), 59649);
        return AddDockingPane(&strip, CBCGPDockingControlBar::kEdgeBottom) &&
               AddDockingPane(&side, CBCGPDockingControlBar::kEdgeRight);
    }

protected:
    void PostNcDestroy() override {}
};

RECT ClientRectOf(HWND window, HWND parent)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class AKitFrame : public ::testing::Test
{
protected:
    // A registry of the test's own.
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("framewnd");
        ASSERT_FALSE(dir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        win32::CloseRegistryHives();
        win::test::InitGui();
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(AKitFrame, laysOutItsBarsPanesAndViewForItsClientSize)
{
    Frame frame;
    ASSERT_TRUE(frame.Make());
    frame.ShowWindow(SW_SHOW);
    for (const SIZE client : {SIZE{600, 400}, SIZE{801, 500}})
    {
        RECT outer{0, 0, client.cx, client.cy};
        ::AdjustWindowRectEx(&outer, frame.GetStyle(), FALSE, frame.GetExStyle());
        frame.MoveWindow(0, 0, outer.right - outer.left, outer.bottom - outer.top);
        win::test::PumpUntilIdle();
        RECT c{};
        frame.GetClientRect(&c);
        const RECT top = ClientRectOf(frame.top.m_hWnd, frame.m_hWnd);
        const RECT bottom = ClientRectOf(frame.bottom.m_hWnd, frame.m_hWnd);
        const RECT strip = ClientRectOf(frame.strip.m_hWnd, frame.m_hWnd);
        const RECT side = ClientRectOf(frame.side.m_hWnd, frame.m_hWnd);
        const RECT view = ClientRectOf(frame.view.m_hWnd, frame.m_hWnd);
        EXPECT_EQ(top.top, 0);
        EXPECT_EQ(top.right - top.left, c.right);
        EXPECT_EQ(top.bottom, 26);
        EXPECT_EQ(bottom.bottom, c.bottom);
        EXPECT_EQ(bottom.top, c.bottom - 22);
        // The strip docked first takes the bottom of the room across its
        // width; the side pane the right of what is left; the view the rest.
        EXPECT_EQ(strip.bottom, bottom.top);
        EXPECT_EQ(strip.left, 0);
        EXPECT_EQ(strip.right, c.right);
        EXPECT_EQ(side.right, c.right);
        EXPECT_EQ(side.top, 26);
        EXPECT_EQ(side.bottom, strip.top);
        EXPECT_EQ(view.left, 0);
        EXPECT_EQ(view.top, 26);
        EXPECT_EQ(view.right, side.left);
        EXPECT_EQ(view.bottom, strip.top);
        EXPECT_EQ(frame.GetViewRect().right, view.right);
    }
    // A hidden bar takes no room.
    frame.top.ShowWindow(SW_HIDE);
    frame.RecalcLayout();
    EXPECT_EQ(ClientRectOf(frame.view.m_hWnd, frame.m_hWnd).top, 0);
    frame.DestroyWindow();
}

TEST_F(AKitFrame, savesItsPanesLayoutUnderTheWorkspacesSectionAndLoadsItBack)
{
    CBCGPWorkspace workspace;
    workspace.SetRegistryRoot(u"Software\\Vor Systems\\FrameWndTest");
    Frame frame;
    ASSERT_TRUE(frame.Make());
    frame.ShowWindow(SW_SHOW);
    win::test::PumpUntilIdle();
    frame.side.ShowControlBar(FALSE, FALSE, FALSE);
    ASSERT_TRUE(frame.SaveDockState(u"Comparator", 553));
    frame.side.ShowControlBar(TRUE, FALSE, FALSE);
    EXPECT_TRUE(frame.side.IsVisible());
    ASSERT_TRUE(frame.LoadDockState(u"Comparator", 553));
    EXPECT_FALSE(frame.side.IsVisible());
    // Nothing saved under another frame id.
    EXPECT_FALSE(frame.LoadDockState(u"Comparator", 554));
    frame.DestroyWindow();
}
} // namespace frame_wnd_test
