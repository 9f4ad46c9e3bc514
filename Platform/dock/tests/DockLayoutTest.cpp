// A frame's saved layout of docking panes: which float where, which are
// docked where, which are hidden, and which share a tabbed bar in what order
// with which tab in front; a later frame with panes of the same ids takes
// the layout back. A damaged layout moves nothing.
#include "Platform/dock/DockManager.h"
#include "Platform/dock/AutoHideBar.h"
#include "Platform/dock/TabbedControlBar.h"

#include "DockTestSupport.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace dock_layout_test {

using namespace win::test;

namespace
{
// A pane of the program's kind: it takes others as tabs.
class LayoutPane : public CBCGPDockingControlBar
{
public:
    BOOL CanAcceptBar(const CBCGPDockingControlBar* bar) const override { return bar != nullptr; }
};

// The tabbed bar class the program registers; the restored bar is of it.
class CLayoutTabbedBar : public CBCGPTabbedControlBar
{
    DECLARE_DYNCREATE(CLayoutTabbedBar)
};
IMPLEMENT_DYNCREATE(CLayoutTabbedBar, CBCGPTabbedControlBar)

constexpr UINT kFrameId = 7;
constexpr UINT kFolders = 2, kSearch = 3, kPreview = 4, kMap = 5;
constexpr const WCHAR* kProfile = u"Software\\Vor Systems\\Lumio\\120\\en\\Workspace\\Browser";

// A frame with its site and four panes side by side, all docked and shown.
struct Frame
{
    docktest::CFrame frame;
    CWnd site;
    LayoutPane folders, search, preview, map;
    CBCGPDockManager dock;

    void Make(int x)
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, x, 30, 640, 400, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &frame, 1));
        ASSERT_TRUE(folders.Create(u"Folders", &site, CRect(0, 0, 150, 400), kFolders));
        ASSERT_TRUE(search.Create(u"Search", &site, CRect(160, 0, 310, 400), kSearch));
        ASSERT_TRUE(preview.Create(u"Preview", &site, CRect(320, 0, 470, 400), kPreview));
        ASSERT_TRUE(map.Create(u"Map", &site, CRect(480, 0, 630, 400), kMap));
        for (LayoutPane* pane : {&folders, &search, &preview, &map})
            dock.AddControlBar(pane);
    }
    // Made at `x`, then given the layout a frame saved before it.
    void MakeFromSaved(int x)
    {
        Make(x);
        ASSERT_TRUE(dock.LoadState(kProfile, kFrameId));
        PumpUntilIdle();
    }
    ~Frame()
    {
        for (LayoutPane* pane : {&map, &preview, &search, &folders})
            if (pane->m_hWnd)
                pane->DestroyWindow();
        if (site.m_hWnd)
            site.DestroyWindow();
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
};

RECT SitePlace(HWND window, HWND site)
{
    RECT place{};
    ::GetWindowRect(window, &place);
    ::MapWindowPoints(nullptr, site, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string N(const CString& text) { return win32::Utf16ToUtf8(std::u16string(text.GetString())); }
std::string N(const char16_t* text) { return win32::Utf16ToUtf8(std::u16string(text)); }

bool Shown(HWND window) { return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class DockLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("docklayout");
        ASSERT_FALSE(dir.empty());
        ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
        win32::CloseRegistryHives();
        InitGui();
        CBCGPDockingControlBar::SetTabbedControlBarRTC(RUNTIME_CLASS(CLayoutTabbedBar));
    }
    void TearDown() override
    {
        CBCGPDockingControlBar::SetTabbedControlBarRTC(nullptr);
        PumpUntilIdle();
        win32::CloseRegistryHives();
        std::filesystem::remove_all(dir);
    }
    // Folders floats, preview and search share a tabbed bar (preview in
    // front) where search stood, the map is hidden.
    static void Arrange(Frame& f)
    {
        ASSERT_TRUE(f.folders.FloatPane(CRect(700, 120, 900, 420)));
        ASSERT_NE(f.preview.AttachToTabWnd(&f.search), nullptr);
        f.map.ShowWindow(SW_HIDE);
        PumpUntilIdle();
    }
    std::string dir;
};

TEST_F(DockLayout, aLaterFrameTakesBackWhereEachPaneWas)
{
    {
        Frame first;
        first.Make(30);
        Arrange(first);
        EXPECT_EQ(N(first.dock.GetLayoutText()),
                  "2 1 1 700 120 900 420 0 0\n3 0 1 160 0 310 400 3 0\n4 0 1 160 0 310 400 3 1\n5 0 0 480 0 630 400 0 0\n");
        ASSERT_TRUE(first.dock.SaveState(kProfile, kFrameId));
    }
    PumpUntilIdle();

    Frame next;
    next.Make(60);
    EXPECT_FALSE(next.dock.LoadState(kProfile, kFrameId + 1)) << "another frame saved nothing";
    EXPECT_FALSE(next.folders.IsFloating());
    ASSERT_TRUE(next.dock.LoadState(kProfile, kFrameId));
    PumpUntilIdle();

    ASSERT_TRUE(next.folders.IsFloating());
    RECT floating{};
    ::GetWindowRect(next.folders.GetRootWindow(), &floating);
    EXPECT_EQ(floating.left, 700);
    EXPECT_EQ(floating.top, 120);
    EXPECT_EQ(floating.right, 900);
    EXPECT_EQ(floating.bottom, 420);
    EXPECT_TRUE(::IsWindowVisible(next.folders.m_hWnd));

    CBCGPTabbedControlBar* bar = next.search.GetParentTabbedBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CLayoutTabbedBar))) << "made of the registered class";
    EXPECT_EQ(next.preview.GetParentTabbedBar(), bar);
    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(tabs->GetTabWnd(0), &next.search);
    EXPECT_EQ(tabs->GetTabWnd(1), &next.preview);
    EXPECT_EQ(tabs->GetActiveTab(), 1);
    const RECT place = SitePlace(bar->m_hWnd, next.site.m_hWnd);
    EXPECT_EQ(place.left, 160);
    EXPECT_EQ(place.right, 310);

    EXPECT_FALSE(Shown(next.map.m_hWnd));
    EXPECT_FALSE(next.map.IsFloating());
    EXPECT_EQ(N(next.dock.GetLayoutText()),
              "2 1 1 700 120 900 420 0 0\n3 0 1 160 0 310 400 3 0\n4 0 1 160 0 310 400 3 1\n5 0 0 480 0 630 400 0 0\n")
        << "saved again, the layout reads the same";

    SavePng(RenderWindow(next.frame.m_hWnd), docktest::PicturePath("dock-layout-restored"));
}

TEST_F(DockLayout, takesPanesOutOfTabsAndMiniFramesBackToTheirPlaces)
{
    Frame f;
    f.Make(30);
    const CString docked = f.dock.GetLayoutText();
    Arrange(f);
    ASSERT_TRUE(f.dock.ApplyLayoutText(docked));
    PumpUntilIdle();
    for (LayoutPane* pane : {&f.folders, &f.search, &f.preview, &f.map})
    {
        EXPECT_FALSE(pane->IsFloating());
        EXPECT_FALSE(pane->IsTabbed());
        EXPECT_EQ(::GetParent(pane->m_hWnd), f.site.m_hWnd);
        EXPECT_TRUE(Shown(pane->m_hWnd));
    }
    EXPECT_EQ(SitePlace(f.folders.m_hWnd, f.site.m_hWnd).left, 0);
    EXPECT_EQ(SitePlace(f.preview.m_hWnd, f.site.m_hWnd).left, 320);
    EXPECT_EQ(f.dock.GetLayoutText(), docked);
}

TEST_F(DockLayout, aDamagedLayoutMovesNothingAndUnknownPanesArePassedOver)
{
    Frame f;
    f.Make(30);
    const CString before = f.dock.GetLayoutText();
    const char16_t* damaged[] = {
        u"2 1 1 700 120 900 420 0 0\n3 0 1 160 0 310\n",       // a short line
        u"2 1 1 700 120 900 420 0 0 9\n",                      // a field too many
        u"2 2 1 700 120 900 420 0 0\n",                        // not a flag
        u"2 1 1 900 120 700 420 0 0\n",                        // right of its left
        u"0 1 1 700 120 900 420 0 0\n",                        // no id
        u"2 1 1 700 120 900 420 0 0\nfloating\n",              // words
        u"2 1 1 700 120 9000000 420 0 0\n",                    // off every screen
    };
    for (const char16_t* text : damaged)
    {
        EXPECT_FALSE(f.dock.ApplyLayoutText(CString(text))) << N(text);
        EXPECT_FALSE(f.folders.IsFloating()) << N(text);
        EXPECT_EQ(f.dock.GetLayoutText(), before) << N(text);
    }
    // A pane this frame has not, and one the layout does not name.
    ASSERT_TRUE(f.dock.ApplyLayoutText(CString(u"99 1 1 10 10 200 200 0 0\n3 1 1 700 120 900 420 0 0\n")));
    EXPECT_TRUE(f.search.IsFloating());
    EXPECT_FALSE(f.folders.IsFloating());
    EXPECT_EQ(SitePlace(f.folders.m_hWnd, f.site.m_hWnd).left, 0);
}

TEST_F(DockLayout, aSavedLayoutThatIsNotTextIsRefused)
{
    Frame f;
    f.Make(30);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(kProfile) + u"\\DockManager-7").c_str(), 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 5;
    RegSetValueExW(key, u"Layout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    EXPECT_FALSE(f.dock.LoadState(kProfile, kFrameId));
    EXPECT_FALSE(f.folders.IsFloating());
}

// An auto-hidden pane is saved with its place and comes back on its strip;
// a layout where it is docked takes it off the strip again.
TEST_F(DockLayout, anAutoHiddenPaneComesBackOnItsStrip)
{
    CString docked;
    {
        Frame first;
        first.Make(30);
        docked = first.dock.GetLayoutText();
        ASSERT_TRUE(first.folders.SetAutoHideMode(TRUE));
        PumpUntilIdle();
        EXPECT_EQ(N(first.dock.GetLayoutText()), "2 0 1 0 0 150 400 0 0 1\n3 0 1 160 0 310 400 0 0\n4 0 1 320 0 470 "
                                                 "400 0 0\n5 0 1 480 0 630 400 0 0\n");
        ASSERT_TRUE(first.dock.SaveState(kProfile, kFrameId));
    }
    PumpUntilIdle();
    Frame next;
    ASSERT_NO_FATAL_FAILURE(next.MakeFromSaved(60));
    ASSERT_TRUE(next.folders.IsAutoHideMode());
    ASSERT_NE(next.folders.GetAutoHideBar(), nullptr);
    EXPECT_EQ(next.folders.GetAutoHideBar()->GetEdge(), CBCGPDockingControlBar::kEdgeLeft);
    EXPECT_FALSE(Shown(next.folders.m_hWnd)) << "waiting on its strip";
    EXPECT_TRUE(CRect(next.folders.GetAutoHideRect()) == CRect(0, 0, 150, 400));
    EXPECT_FALSE(next.search.IsAutoHideMode());
    SavePng(RenderWindow(next.frame.m_hWnd), docktest::PicturePath("dock-layout-auto-hidden"));
    // Loaded again as it is: it stays on its one strip.
    ASSERT_TRUE(next.dock.LoadState(kProfile, kFrameId));
    EXPECT_TRUE(next.folders.IsAutoHideMode());
    EXPECT_EQ(next.folders.GetAutoHideBar()->GetButtonCount(), 1);
    // The layout with every pane docked: off the strip, at its place, shown.
    ASSERT_TRUE(next.dock.ApplyLayoutText(docked));
    EXPECT_FALSE(next.folders.IsAutoHideMode());
    EXPECT_TRUE(Shown(next.folders.m_hWnd));
    EXPECT_EQ(SitePlace(next.folders.m_hWnd, next.site.m_hWnd).right, 150);
    // A floating pane does not auto-hide; the flag is 0 or 1.
    for (const char16_t* text : {u"2 1 1 700 120 900 420 0 0 1\n", u"2 0 1 0 0 150 400 0 0 2\n"})
        EXPECT_FALSE(next.dock.ApplyLayoutText(CString(text))) << N(text);
}

// A tabbed bar that auto-hides is saved with each of its tabs and comes back
// whole on its strip, the same tab in front.
TEST_F(DockLayout, anAutoHiddenTabbedBarComesBackWithItsTabs)
{
    {
        Frame first;
        first.Make(30);
        CBCGPTabbedControlBar* bar = first.preview.AttachToTabWnd(&first.search);
        ASSERT_NE(bar, nullptr);
        PumpUntilIdle();
        ASSERT_TRUE(bar->SetAutoHideMode(TRUE));
        EXPECT_EQ(N(first.dock.GetLayoutText()), "2 0 1 0 0 150 400 0 0\n3 0 1 160 0 310 400 3 0 1\n4 0 1 160 0 310 "
                                                 "400 3 1 1\n5 0 1 480 0 630 400 0 0\n");
        ASSERT_TRUE(first.dock.SaveState(kProfile, kFrameId));
    }
    PumpUntilIdle();
    Frame next;
    ASSERT_NO_FATAL_FAILURE(next.MakeFromSaved(60));
    CBCGPTabbedControlBar* bar = next.search.GetParentTabbedBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(next.preview.GetParentTabbedBar(), bar);
    EXPECT_TRUE(bar->IsAutoHideMode());
    EXPECT_FALSE(Shown(bar->m_hWnd));
    EXPECT_EQ(bar->GetUnderlinedWindow()->GetActiveTab(), 1);
    EXPECT_TRUE(CRect(bar->GetAutoHideRect()) == CRect(160, 0, 310, 400));
    // Saved again, it reads the same.
    EXPECT_EQ(N(next.dock.GetLayoutText()), "2 0 1 0 0 150 400 0 0\n3 0 1 160 0 310 400 3 0 1\n4 0 1 160 0 310 400 "
                                            "3 1 1\n5 0 1 480 0 630 400 0 0\n");
}
} // namespace

} // namespace dock_layout_test
