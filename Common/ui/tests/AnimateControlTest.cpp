// The busy indicator: its percentage and text, its turning on the test
// clock while it runs, and a click asking its owner to stop.
#include "Common/ui/AnimateControl.h"

#include "Common/ui/ColorScheme.h"

#include "UiTestSupport.h"

namespace animate_control_test {

namespace
{
class BusyIndicator : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SelectColorScheme(kColorSchemeLight);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 40, 40, 300, 40, nullptr, nullptr));
        CAnimateControl::Options options;
        options.stopScans = [this] {
            ++stops;
            busy->Stop();
        };
        busy = std::make_unique<CAnimateControl>(options);
        ASSERT_TRUE(busy->Create(&frame));
        busy->MoveWindow(0, 0, 200, CAnimateControl::kIconSize);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        busy.reset();
        frame.DestroyWindow();
        UiTest::TearDown();
    }
    CWnd frame;
    std::unique_ptr<CAnimateControl> busy;
    int stops = 0;
};
} // namespace

TEST_F(BusyIndicator, showsThePercentageAfterItsText)
{
    EXPECT_FALSE(busy->IsWindowVisible()) << "hidden until started";
    EXPECT_EQ(::GetDlgCtrlID(busy->m_hWnd), int(CAnimateControl::kControlId));
    struct Case
    {
        int done, total;
        const char16_t* text;
        int percent;
        const char16_t* shown;
    };
    const Case cases[] = {
        {1, 3, u"", 33, u"33%"},           {2, 3, u"", 66, u"66%"},
        {5, 0, u"", 66, u"66%"},           {50, 100, u"Reading", 50, u"Reading  50%"},
        {3, 3, u"", 100, u"100%"},         {0, 7, u"", 0, u"0%"},
    };
    busy->Start(/*show=*/TRUE);
    for (const Case& c : cases)
    {
        busy->SetText(CString(c.text), /*repaint=*/FALSE);
        busy->SetProgress(c.done, c.total);
        EXPECT_EQ(busy->GetPercent(), c.percent) << c.done << "/" << c.total;
        EXPECT_EQ(std::u16string(busy->GetDisplayText().GetString()), c.shown) << c.done << "/" << c.total;
    }
    // The preferred width: "100%" in the default GUI font and the icon's strip.
    HDC dc = GetDC(busy->m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT measured{};
    DrawTextW(dc, u"100%", -1, &measured, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(busy->m_hWnd, dc);
    EXPECT_EQ(busy->GetPreferredWidth(), int(measured.right - measured.left) + CAnimateControl::kIconSize);
    // Starting again begins at 0 %.
    busy->SetText(CString(), FALSE);
    busy->SetProgress(1, 2);
    busy->Start(/*show=*/FALSE);
    EXPECT_EQ(busy->GetPercent(), 0);
    EXPECT_FALSE(busy->IsWindowVisible()) << "started without showing";
    EXPECT_TRUE(busy->IsRunning());
}

TEST_F(BusyIndicator, turnsEvery150msWhileRunningAndStopsOnAClick)
{
    win::test::UseTestClock();
    busy->Start(/*show=*/TRUE);
    EXPECT_TRUE(busy->IsWindowVisible());
    for (int expected : {1, 2, 3, 0, 1})
    {
        win::test::AdvanceClock(CAnimateControl::kFramePeriod - 1);
        win::test::PumpUntilIdle();
        const int before = busy->GetFrame();
        win::test::AdvanceClock(1);
        EXPECT_TRUE(win::test::PumpUntil([&] { return busy->GetFrame() != before; }));
        EXPECT_EQ(busy->GetFrame(), expected);
    }
    // The text shows at the left of the icon in the scheme's (dark) text
    // colour, right-aligned: its ink lies in the last 40 pixels before the icon.
    busy->SetProgress(1, 3);
    win::test::Image shown = win::test::RenderWindow(busy->m_hWnd);
    const COLORREF text = GetSchemeColor<123>();
    const auto near = [&](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(text)) + std::abs(GetGValue(c) - GetGValue(text)) +
                   std::abs(GetBValue(c) - GetBValue(text)) <
               120;
    };
    int inkNear = 0, inkFar = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width - CAnimateControl::kIconSize; ++x)
            if (near(shown.At(x, y)))
                ++(x >= shown.width - CAnimateControl::kIconSize - 40 ? inkNear : inkFar);
    EXPECT_GT(inkNear, 10) << "33% drawn";
    EXPECT_EQ(inkFar, 0);
    win::test::SavePng(shown, uitest::PngPath("busy-indicator"));

    win::test::Click(win::test::ScreenPoint(busy->m_hWnd, 100, 8));
    win::test::PumpUntilIdle();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(busy->IsRunning());
    EXPECT_FALSE(busy->IsWindowVisible());
    const int still = busy->GetFrame();
    win::test::AdvanceClock(CAnimateControl::kFramePeriod * 3);
    win::test::PumpUntilIdle();
    EXPECT_EQ(busy->GetFrame(), still) << "no turning once stopped";
}

} // namespace animate_control_test
