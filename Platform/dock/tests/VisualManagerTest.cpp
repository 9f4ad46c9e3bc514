// The kit's visual manager: the default one paints the bars in the system
// colours; a program's manager made from the default factory takes over
// every bar's background, buttons, separators and pane borders, and a
// refresh takes its colours again and repaints the kit's windows.
#include "Platform/dock/VisualManager.h"

#include "DockTestSupport.h"

#include "Platform/dock/StatusBar.h"
#include "Platform/dock/ToolBar.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace visual_manager_test {

using namespace win::test;

namespace
{
using docktest::CFrame;
using docktest::PicturePath;

constexpr COLORREF kBarColour = RGB(10, 120, 200);
constexpr COLORREF kStatusColour = RGB(200, 40, 40);
constexpr COLORREF kHotColour = RGB(250, 220, 0);
constexpr COLORREF kSeparatorColour = RGB(0, 160, 0);

// A program's manager: solid colours of its own, and a record of its calls.
class TestManager : public CBCGPVisualManager
{
public:
    static int refreshes;
    static std::vector<BCGBUTTON_STATE> states;
    void OnUpdateSystemColors() override
    {
        CBCGPVisualManager::OnUpdateSystemColors();
        ++refreshes;
        m_colors.statusBarFill = kStatusColour;
    }
    void OnFillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, BOOL ncArea) override
    {
        if (dynamic_cast<CBCGPStatusBar*>(bar))
            CBCGPVisualManager::OnFillBarBackground(dc, bar, client, clip, ncArea);
        else
            dc->FillSolidRect(&client, kBarColour);
    }
    void OnFillButtonInterior(CDC* dc, CBCGPToolbarButton*, CRect rect, BCGBUTTON_STATE state) override
    {
        states.push_back(state);
        if (state == ButtonsIsHighlighted)
            dc->FillSolidRect(&rect, kHotColour);
    }
    void OnDrawSeparator(CDC* dc, CWnd*, CRect rect, BOOL) override { dc->FillSolidRect(&rect, kSeparatorColour); }
};
int TestManager::refreshes = 0;
std::vector<BCGBUTTON_STATE> TestManager::states;

class VisualManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGui();
        CBCGPVisualManager::SetDefaultManager(nullptr);
        TestManager::refreshes = 0;
        TestManager::states.clear();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 400, 120, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
        ASSERT_TRUE(status.Create(&frame, WS_CHILD | WS_VISIBLE, 0xE801));
        bar.MoveWindow(0, 0, 400, 30);
        status.MoveWindow(0, 90, 400, CBCGPStatusBar::kHeight);
        bar.InsertButton(CBCGPToolbarButton(1, -1, u"One"));
        bar.InsertSeparator();
        bar.InsertButton(CBCGPToolbarButton(2, -1, u"Two"));
        const UINT panes[] = {1, 2};
        status.SetIndicators(panes, 2);
        status.SetPaneWidth(0, 100);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        status.DestroyWindow();
        frame.DestroyWindow();
        PumpUntilIdle();
        CBCGPVisualManager::SetDefaultManager(nullptr);
    }
    static Image Render(CWnd& window)
    {
        PumpUntilIdle();
        return RenderWindow(window.m_hWnd);
    }
    CFrame frame;
    CBCGPToolBar bar;
    CBCGPStatusBar status;
};

// The bar answers the common status bar's questions for its panes' texts.
TEST_F(VisualManager, theStatusBarAnswersItsPanesTextsAsTheCommonControlDoes)
{
    status.SetPaneText(1, u"3 items (12 KB)");
    WCHAR text[64] = {u'x'};
    EXPECT_EQ(LOWORD(status.SendMessage(SB_GETTEXTLENGTHW, 1, 0)), 15);
    EXPECT_EQ(LOWORD(status.SendMessage(SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text))), 15);
    EXPECT_EQ(std::u16string(text), u"3 items (12 KB)");
    EXPECT_EQ(status.SendMessage(SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(std::u16string(text), u"");
    EXPECT_EQ(status.SendMessage(SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(text)), 0) << "no third pane";
}

TEST_F(VisualManager, theKitsOwnManagerPaintsInTheSystemColours)
{
    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(dynamic_cast<TestManager*>(manager), nullptr);
    EXPECT_EQ(manager->GetColors().barFace, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Render(bar).At(395, 15), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Render(status).At(395, 10), GetSysColor(COLOR_BTNFACE));
}

TEST_F(VisualManager, theDefaultFactorysManagerPaintsEveryBar)
{
    CBCGPVisualManager::SetDefaultManager([] { return std::unique_ptr<CBCGPVisualManager>(new TestManager); });
    ASSERT_NE(dynamic_cast<TestManager*>(CBCGPVisualManager::GetInstance()), nullptr);
    EXPECT_EQ(TestManager::refreshes, 1) << "a new instance takes its colours once";

    RECT second{}, separator{};
    ASSERT_TRUE(bar.GetItemRect(2, &second));
    ASSERT_TRUE(bar.GetItemRect(1, &separator));
    bar.SendMessage(TB_SETHOTITEM, 2);
    const Image tools = Render(bar);
    SavePng(tools, PicturePath("visual-manager-bar"));
    EXPECT_EQ(tools.At(395, 15), kBarColour) << "the bar's background";
    EXPECT_EQ(tools.At(second.left + 1, second.top + 1), kHotColour) << "the hot button";
    EXPECT_EQ(tools.At((separator.left + separator.right) / 2, 15), kSeparatorColour);
    ASSERT_FALSE(TestManager::states.empty());
    EXPECT_EQ(TestManager::states.back(), ButtonsIsHighlighted);
    EXPECT_EQ(std::count(TestManager::states.begin(), TestManager::states.end(), ButtonsIsRegular), 1)
        << "the other button is at rest";

    // The status bar takes the manager's fill; a refresh counts once more.
    EXPECT_EQ(Render(status).At(395, 10), kStatusColour);
    CBCGPVisualManager::RefreshAll();
    EXPECT_EQ(TestManager::refreshes, 2);

    // Back to the kit's own manager: the bars repaint in the system colours.
    CBCGPVisualManager::SetDefaultManager(nullptr);
    EXPECT_EQ(Render(bar).At(395, 15), GetSysColor(COLOR_BTNFACE));
}

TEST_F(VisualManager, aDisabledOrPressedButtonTellsTheManagerItsState)
{
    CBCGPVisualManager::SetDefaultManager([] { return std::unique_ptr<CBCGPVisualManager>(new TestManager); });
    bar.PressButton(1, TRUE);
    bar.EnableButton(2, FALSE);
    Render(bar);
    ASSERT_GE(TestManager::states.size(), 2u);
    EXPECT_EQ(TestManager::states[TestManager::states.size() - 2], ButtonsIsPressed);
    EXPECT_EQ(TestManager::states.back(), ButtonsIsRegular);
    EXPECT_EQ(bar.GetButton(0)->m_nStyle, static_cast<UINT>(TBBS_PRESSED));
    EXPECT_EQ(bar.GetButton(2)->m_nStyle, static_cast<UINT>(TBBS_DISABLED));
}

TEST_F(VisualManager, darkeningAndGradientsAreExact)
{
    EXPECT_EQ(DarkenColor(RGB(200, 101, 9), 90), RGB(180, 90, 8));
    CWnd canvas;
    ASSERT_TRUE(canvas.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 30, 100, 50, frame.m_hWnd, nullptr));
    HDC screen = GetDC(canvas.m_hWnd);
    CDC dc;
    dc.Attach(screen);
    CBCGPDrawManager draw(dc);
    draw.FillGradient(RECT{0, 0, 100, 50}, RGB(0, 0, 0), RGB(200, 100, 50), TRUE);
    EXPECT_EQ(dc.GetPixel(50, 0), RGB(0, 0, 0)) << "the first colour at the top";
    const COLORREF bottom = dc.GetPixel(50, 49);
    EXPECT_GE(GetRValue(bottom), 190);
    EXPECT_EQ(dc.GetPixel(0, 20), dc.GetPixel(99, 20)) << "one colour along each row";
    draw.FillGradient(RECT{0, 0, 100, 50}, RGB(0, 0, 0), RGB(200, 100, 50), FALSE);
    EXPECT_EQ(dc.GetPixel(0, 25), RGB(0, 0, 0)) << "the first colour at the left";
    EXPECT_EQ(dc.GetPixel(60, 0), dc.GetPixel(60, 49)) << "one colour down each column";
    dc.Detach();
    ReleaseDC(canvas.m_hWnd, screen);
    canvas.DestroyWindow();
}
} // namespace

} // namespace visual_manager_test
