// The program's tabbed bars, tab window, tool bar labels and the activity
// animation: the classes the kit makes for the program's panes, the insets
// of a pane alone and of a bar of several tabs, the focus on activation, the
// label that never greys nor shows an image, and the animation's thread
// (pictures in turn, one erase when transfers end, one thread).
#include "OptionsTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/LumioToolBar.h"
#include "Products/Lumio/app/ToolbarActivityAnimation.h"
#include "Products/Lumio/app/VorTabbedControlBar.h"
#include "Products/Lumio/app/VorToolbarLabel.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <thread>

namespace tabbed_bars_test {

namespace
{
using optionstest::OptionsTest;

std::array<LONG, 4> Edges(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

class TabbedBars : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        RegisterTabbedBarClasses();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 20, 20, 460, 300, nullptr, nullptr));
        ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 460, 300), &frame, 1));
        ASSERT_TRUE(folders.Create(u"Folders", &site, CRect(0, 0, 220, 300), 2));
        ASSERT_TRUE(search.Create(u"Search", &site, CRect(230, 0, 450, 300), 3));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        folders.DestroyWindow();
        search.DestroyWindow();
        site.DestroyWindow();
        frame.DestroyWindow();
        win::test::PumpUntilIdle();
        CBCGPDockingControlBar::SetTabbedControlBarRTC(nullptr);
        CBCGPTabbedControlBar::SetTabWndRTC(nullptr);
        OptionsTest::TearDown();
    }
    // The client area's inset from the window's edges: left, top, right, bottom.
    static std::array<LONG, 4> Inset(HWND hwnd)
    {
        RECT window{}, client{};
        ::GetWindowRect(hwnd, &window);
        ::GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ::ClientToScreen(hwnd, &origin);
        return {origin.x - window.left, origin.y - window.top, window.right - (origin.x + client.right),
                window.bottom - (origin.y + client.bottom)};
    }
    CWnd frame;
    CWnd site;
    CLumioDockingControlBar folders, search;
};

TEST_F(TabbedBars, thePanesDockIntoTheProgramsTabbedBarAndTabWindow)
{
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CVorTabbedControlBar)));
    ASSERT_NE(bar->GetUnderlinedWindow(), nullptr);
    EXPECT_TRUE(bar->GetUnderlinedWindow()->IsKindOf(RUNTIME_CLASS(CVorTabWnd)));
    // Both are made again by class name, as a saved layout restores them.
    std::unique_ptr<CObject> remade(CRuntimeClass::CreateObject("CVorTabbedControlBar"));
    EXPECT_NE(dynamic_cast<CVorTabbedControlBar*>(remade.get()), nullptr);
    std::unique_ptr<CObject> tabs(CRuntimeClass::CreateObject("CVorTabWnd"));
    EXPECT_NE(dynamic_cast<CVorTabWnd*>(tabs.get()), nullptr);
    std::unique_ptr<CObject> pane(CRuntimeClass::CreateObject("CLumioDockingControlBar"));
    EXPECT_NE(dynamic_cast<CLumioDockingControlBar*>(pane.get()), nullptr);

    SIZE least{};
    folders.SetMinSize(SIZE{300, 260});
    bar->GetMinSize(least);
    EXPECT_EQ(least.cx, 100) << "the program's bar reports 100 x 100 whatever its tabs need";
    EXPECT_EQ(least.cy, 100);
    RECT top{1, 1, 2, 2}, bottom{1, 1, 2, 2};
    bar->GetTabArea(top, bottom);
    EXPECT_TRUE(IsRectEmpty(&top));
    EXPECT_TRUE(IsRectEmpty(&bottom));
}

TEST_F(TabbedBars, aPaneAloneIsInsetAndSeveralTabsMoveTheInsetToTheirBar)
{
    EXPECT_EQ(Inset(folders.m_hWnd), (std::array<LONG, 4>{1, 0, 1, 1})) << "a shown pane docked alone";

    // A bar with one tab has no inset; its one pane keeps its own.
    std::unique_ptr<CVorTabbedControlBar> bar(new CVorTabbedControlBar);
    ASSERT_TRUE(bar->Create(u"Tabs", &site, CRect(0, 0, 220, 300), 9));
    ASSERT_TRUE(bar->AddTab(&folders));
    EXPECT_EQ(Inset(bar->m_hWnd), (std::array<LONG, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Inset(folders.m_hWnd), (std::array<LONG, 4>{1, 0, 1, 1}));

    // Two tabs: the bar is inset, its panes are not.
    ASSERT_TRUE(bar->AddTab(&search));
    EXPECT_EQ(Inset(bar->m_hWnd), (std::array<LONG, 4>{1, 0, 1, 1}));
    EXPECT_EQ(Inset(folders.m_hWnd), (std::array<LONG, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Inset(search.m_hWnd), (std::array<LONG, 4>{0, 0, 0, 0}));

    // A floating pane has no inset either.
    ASSERT_TRUE(search.FloatPane(CRect(500, 100, 720, 300)));
    EXPECT_EQ(Inset(search.m_hWnd), (std::array<LONG, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Inset(folders.m_hWnd), (std::array<LONG, 4>{1, 0, 1, 1})) << "alone again in its bar";
    folders.FloatPane(CRect(500, 100, 720, 300));
    bar.reset();
}

TEST_F(TabbedBars, theActivatedTabTakesTheFocusAndTheTabWindowRepaintsWhole)
{
    CBCGPTabbedControlBar* bar = search.AttachToTabWnd(&folders);
    ASSERT_NE(bar, nullptr);
    CBCGPTabWnd* tabs = bar->GetUnderlinedWindow();
    ::SetFocus(frame.m_hWnd);
    win::test::PumpUntilIdle();
    EXPECT_EQ(tabs->SetActiveTab(0), 1);
    EXPECT_EQ(::GetFocus(), folders.m_hWnd);
    RECT dirty{}, client{};
    ::GetClientRect(tabs->m_hWnd, &client);
    ASSERT_TRUE(::GetUpdateRect(tabs->m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty.right - dirty.left, client.right) << "the whole window, not just the tabs";
    EXPECT_EQ(dirty.bottom - dirty.top, client.bottom);
    EXPECT_EQ(tabs->SetActiveTab(5), 1) << "the program's tab window answers 1 even for no such tab";
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_EQ(tabs->SetActiveTab(1), 1);
    EXPECT_EQ(::GetFocus(), search.m_hWnd);

    // Docking rules: another pane while docked or tabbed, nothing while floating.
    EXPECT_TRUE(bar->CanAcceptBar(&folders));
    EXPECT_TRUE(folders.CanAcceptBar(&search)) << "a tabbed pane";
    EXPECT_FALSE(bar->CanAcceptBar(nullptr));
    win::test::PumpUntilIdle();
    const auto image = win::test::RenderWindow(frame.m_hWnd);
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    win::test::SavePng(image, dir + "/tabbed-bar.png");
}

// The darkest pixel of a rectangle of the image (sum of the channels).
int Darkest(const win::test::Image& image, const RECT& r)
{
    int darkest = 3 * 255;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image.height, static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image.width, static_cast<int>(r.right)); ++x)
        {
            const COLORREF c = image.At(x, y);
            darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
        }
    return darkest;
}

TEST_F(TabbedBars, aLabelShowsItsTextNeverGreyedNorAnImage)
{
    CLumioToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 100));
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 4, 1);
    bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    CVorToolbarLabel label(2300, u"Zoom");
    label.m_iImage = 2;
    EXPECT_TRUE(label.m_bText);
    EXPECT_FALSE(label.IsEditable());
    bar.InsertButton(label);
    bar.InsertButton(CBCGPToolbarButton(2301, -1, u"Zoom"));
    auto* copy = dynamic_cast<CVorToolbarLabel*>(bar.GetButton(0));
    ASSERT_NE(copy, nullptr) << "the bar keeps the label's class";
    EXPECT_EQ(copy->m_iImage, -1) << "no image before the size is taken";
    TBBUTTON shown{};
    ASSERT_TRUE(bar.CToolBarCtrl::GetButton(0, &shown));
    EXPECT_EQ(shown.iBitmap, I_IMAGENONE);

    // Both commands disabled: the plain button greys, the label does not.
    bar.EnableButton(2300, FALSE);
    bar.EnableButton(2301, FALSE);
    bar.MoveWindow(0, 0, 300, 30);
    win::test::PumpUntilIdle();
    const auto image = win::test::RenderWindow(bar.m_hWnd);
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
    optionstest::RunCommand("mkdir -p '" + dir + "'");
    win::test::SavePng(image, dir + "/toolbar-label.png");
    RECT labelRect{}, plainRect{};
    ASSERT_TRUE(bar.GetItemRect(0, &labelRect));
    ASSERT_TRUE(bar.GetItemRect(1, &plainRect));
    const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
    const int textSum = GetRValue(text) + GetGValue(text) + GetBValue(text);
    const int greySum = GetRValue(grey) + GetGValue(grey) + GetBValue(grey);
    ASSERT_LT(textSum + 60, greySum);
    EXPECT_LE(Darkest(image, labelRect), textSum + 30) << "the label in the text colour";
    EXPECT_GE(Darkest(image, plainRect), greySum - 30) << "a plain disabled button greys";
    EXPECT_EQ(copy->m_nStyle & TBBS_DISABLED, static_cast<UINT>(TBBS_DISABLED)) << "its state is kept";
    bar.DestroyWindow();
    ImageList_Destroy(images);
}

// A transfer monitor the test switches; it notes the threads that ask it.
class Transfers : public ITransferMonitor
{
public:
    std::atomic<bool> queued{false}, active{false};
    bool HasQueuedTransfers() const override
    {
        Note();
        return queued;
    }
    bool HasActiveTransfers() const override
    {
        Note();
        return active;
    }
    size_t Askers() const
    {
        std::lock_guard guard(lock);
        return askers.size();
    }

private:
    void Note() const
    {
        std::lock_guard guard(lock);
        askers.insert(std::this_thread::get_id());
    }
    mutable std::mutex lock;
    mutable std::set<std::thread::id> askers;
};

// A strip of `count` 16 x 16 pictures, each of its own colour.
HBITMAP Strip(int count)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16 * count;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * count; ++x)
            pixels[y * 16 * count + x] = 0xFF000000u | static_cast<DWORD>(0x40 * (x / 16 + 1)) << 8;
    return strip;
}

class ActivityAnimation : public TabbedBars
{
protected:
    void SetUp() override
    {
        TabbedBars::SetUp();
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 100));
        bar.MoveWindow(0, 0, 300, 30);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        TabbedBars::TearDown();
    }
    CToolbarActivityAnimation::Options fast{.frameDelayMs = 2, .idlePollMs = 2};
    Transfers transfers;
    CLumioToolBar bar;
};

TEST_F(ActivityAnimation, thePicturesTakeTurnsCentredInTheButton)
{
    CToolbarActivityAnimation animation(fast);
    HBITMAP strip = Strip(3);
    ASSERT_TRUE(animation.Create(&transfers, RECT{10, 2, 34, 24}, &bar, strip));
    DeleteObject(strip);
    EXPECT_EQ(animation.GetImageCount(), 3);
    EXPECT_EQ(Edges(animation.GetImageRect()), (std::array<LONG, 4>{14, 5, 30, 21})) << "10 + 24 / 2 - 8, 2 + 22 / 2 - 8";
    animation.SetButtonRect(RECT{40, 0, 63, 25});
    EXPECT_EQ(Edges(animation.GetImageRect()), (std::array<LONG, 4>{43, 4, 59, 20})) << "integer halves";

    transfers.active = true;
    animation.Start();
    animation.Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return animation.GetDrawCount() >= 7; }));
    animation.Stop();
    EXPECT_FALSE(animation.IsRunning());
    win::test::PumpUntilIdle();
    EXPECT_EQ(transfers.Askers(), 1u) << "Start twice runs one thread";
    // The frames went 1, 2, 0, 1, ...: the last is the count modulo three.
    EXPECT_EQ(animation.GetLastDrawnFrame(), animation.GetDrawCount() % 3);
    EXPECT_EQ(animation.GetEraseCount(), 0);
}

TEST_F(ActivityAnimation, oneImageKeepsDrawingImageZeroAndTheEndErasesOnce)
{
    CToolbarActivityAnimation animation(fast);
    HBITMAP strip = Strip(1);
    ASSERT_TRUE(animation.Create(&transfers, RECT{10, 2, 34, 24}, &bar, strip));
    DeleteObject(strip);
    transfers.queued = true;
    animation.Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return animation.GetDrawCount() >= 4; }));
    EXPECT_EQ(animation.GetLastDrawnFrame(), 0);
    EXPECT_EQ(animation.GetEraseCount(), 0);

    transfers.queued = false;
    const int polls = animation.GetIdlePolls();
    ASSERT_TRUE(win::test::PumpUntil([&] { return animation.GetIdlePolls() >= polls + 5; }));
    ASSERT_TRUE(win::test::PumpUntil([&] { return animation.GetEraseCount() >= 1; }));
    animation.Stop();
    win::test::PumpUntilIdle();
    EXPECT_EQ(animation.GetEraseCount(), 1) << "erased once, then left alone";
}

TEST_F(ActivityAnimation, theProgramsPicturesAndAStopThatEndsAWaitingThread)
{
    // The real pictures of the language library; a slow poll that Stop cuts short.
    CToolbarActivityAnimation animation;
    ASSERT_TRUE(animation.Create(&transfers, RECT{0, 0, 24, 24}, &bar));
    EXPECT_GE(animation.GetImageCount(), 2);
    animation.Start();
    ASSERT_TRUE(win::test::PumpUntil([&] { return animation.GetIdlePolls() >= 1; }));
    animation.Stop();
    EXPECT_FALSE(animation.IsRunning());
    EXPECT_EQ(animation.GetDrawCount(), 0);
}
} // namespace

} // namespace tabbed_bars_test
