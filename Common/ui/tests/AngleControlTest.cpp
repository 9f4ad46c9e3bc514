#include "Common/ui/AngleControl.h"

#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

#include <cmath>

namespace angle_control_test {

namespace
{
struct Report
{
    UINT message;
    LPARAM whole;   // lParam as sent
    double degrees; // read through the address when one came
    float fraction;
};

// Keeps the control's reports, reading the short-lived addresses at once.
class CAngleParent : public CWnd
{
public:
    std::vector<Report> reports;
    bool asDouble = false;
    HBRUSH buttonBrush = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kAngleChanged)
            reports.push_back({message, lParam, asDouble ? *reinterpret_cast<const double*>(lParam) : lParam, 0});
        if (message == kAngleDistance)
            reports.push_back({message, lParam, 0, *reinterpret_cast<const float*>(lParam)});
        if (message == WM_CTLCOLORBTN && buttonBrush)
            return reinterpret_cast<LRESULT>(buttonBrush);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class AngleControls : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(RegisterAngleControlClass(nullptr));
        ASSERT_TRUE(RegisterAngleControlClass(nullptr)) << "again is harmless";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        SendMessageW(control, kAngleReportAsDouble, 0, 0);
        if (control)
            DestroyWindow(control);
        parent.DestroyWindow();
        if (brush)
            DeleteObject(brush);
        UiTest::TearDown();
    }
    HWND Make(int size = 100)
    {
        control = CreateWindowExW(0, kAngleControlClass, u"", WS_CHILD | WS_VISIBLE, 10, 10, size, size, parent.m_hWnd,
                                  nullptr, nullptr, nullptr);
        win::test::PumpUntilIdle();
        return control;
    }
    void Drag(POINT from, POINT to)
    {
        win::test::MouseDown(win::test::ScreenPoint(control, from.x, from.y));
        win::test::PumpUntilIdle();
        win::test::MouseMove(win::test::ScreenPoint(control, to.x, to.y));
        win::test::PumpUntilIdle();
        win::test::MouseUp(win::test::ScreenPoint(control, to.x, to.y));
        win::test::PumpUntilIdle();
    }
    bool Invalid() { return GetUpdateRect(control, nullptr, FALSE) != 0; }
    CAngleParent parent;
    HWND control = nullptr;
    HBRUSH brush = nullptr;
};

bool IsDark(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
}
} // namespace

TEST_F(AngleControls, exchangeDegreesCounterClockwiseFromEast)
{
    ASSERT_TRUE(Make());
    struct Case
    {
        int set;
        int read;
        double readDouble;
    };
    const Case cases[] = {{90, 90, 90}, {180, 180, 180}, {270, 270, 270}, {0, 0, 0}, {45, 45, 45}, {360, 360, 360}};
    // 0 is stored as a full turn, which reads back as 0; 360 is stored as 0, which reads as 360.
    for (const Case& c : cases)
    {
        SendMessageW(control, kAngleSetDegrees, 0, c.set);
        EXPECT_EQ(SendMessageW(control, kAngleGetDegrees, 0, 0), c.read) << c.set;
        double back = -1;
        SendMessageW(control, kAngleGetDouble, 0, reinterpret_cast<LPARAM>(&back));
        EXPECT_NEAR(back, c.readDouble, 1e-4) << c.set;
    }
    const double quarter = 123.5;
    SendMessageW(control, kAngleSetDouble, 0, reinterpret_cast<LPARAM>(&quarter));
    double back = 0;
    SendMessageW(control, kAngleGetDouble, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_NEAR(back, 123.5, 1e-4);
    EXPECT_EQ(SendMessageW(control, kAngleGetDegrees, 0, 0), 123) << "236.5 rounds to 237, turned: 123";
}

TEST_F(AngleControls, repaintOnlyForAChangeAboveAHundredthOfARadian)
{
    ASSERT_TRUE(Make());
    SendMessageW(control, kAngleSetDegrees, 0, 90);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(Invalid());
    const double close = 90.5; // 0.0087 radian away
    SendMessageW(control, kAngleSetDouble, 0, reinterpret_cast<LPARAM>(&close));
    EXPECT_FALSE(Invalid());
    SendMessageW(control, kAngleSetDegrees, 0, 92); // 0.026 radian from 90.5
    EXPECT_TRUE(Invalid());
    win::test::PumpUntilIdle();
    EXPECT_TRUE(parent.reports.empty()) << "setting is not reported";
}

TEST_F(AngleControls, drawTheNeedleWhereTheAngleSaysAndReportDrags)
{
    ASSERT_TRUE(Make());
    // s 100: m 10, d 90, r 45.
    SendMessageW(control, kAngleSetDegrees, 0, 90);
    win::test::PumpUntilIdle();
    win::test::Image up = win::test::RenderWindow(control);
    EXPECT_TRUE(IsDark(up.At(45, 35))) << "needle above the hub";
    EXPECT_FALSE(IsDark(up.At(60, 45))) << "nothing to the right";
    EXPECT_EQ(up.At(45, 10), GetSysColor(COLOR_SCROLLBAR)) << "arrow head in the indicator colour";

    // Dragging straight right reports 360, straight down 270 (whole degrees).
    Drag(POINT{45, 45}, POINT{85, 45});
    ASSERT_FALSE(parent.reports.empty());
    EXPECT_EQ(parent.reports.back().whole, 360);
    win::test::Image right = win::test::RenderWindow(control);
    EXPECT_TRUE(IsDark(right.At(60, 45)));
    EXPECT_EQ(right.At(80, 45), GetSysColor(COLOR_SCROLLBAR));
    parent.reports.clear();
    Drag(POINT{45, 45}, POINT{45, 85});
    ASSERT_FALSE(parent.reports.empty());
    EXPECT_EQ(parent.reports.back().whole, 270);
    EXPECT_EQ(SendMessageW(control, kAngleGetDegrees, 0, 0), 270);

    // With the process-wide switch the report is a double's address.
    SendMessageW(control, kAngleReportAsDouble, 0, 1);
    parent.asDouble = true;
    parent.reports.clear();
    Drag(POINT{45, 45}, POINT{5, 45});
    ASSERT_FALSE(parent.reports.empty());
    EXPECT_NEAR(parent.reports.back().degrees, 180.0, 1e-4);

    // Disabled: outlined in dark grey, the hub in the active caption colour.
    EnableWindow(control, FALSE);
    InvalidateRect(control, nullptr, FALSE);
    win::test::PumpUntilIdle();
    win::test::Image off = win::test::RenderWindow(control);
    EXPECT_EQ(off.At(45, 0), RGB(70, 70, 70)) << "the outline";
    EXPECT_EQ(off.At(10, 45), GetSysColor(COLOR_ACTIVECAPTION)) << "the arrow head, pointing west now";
    win::test::SavePng(uitest::Row({up, right, off}), uitest::PngPath("angle-dial"));
}

TEST_F(AngleControls, echoASpotPlacedByTheOwnerOnceAndIgnoreClicksWithoutMouseInput)
{
    ASSERT_TRUE(Make());
    parent.asDouble = true; // the disc always reports a double
    SendMessageW(control, kAngleSetDiscMode, 0, 1);
    const float half = 0.5f;
    SendMessageW(control, kAngleSetSpot, 90, reinterpret_cast<LPARAM>(&half)); // straight down on screen
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.reports.size(), 2u);
    EXPECT_EQ(parent.reports[0].message, kAngleChanged);
    EXPECT_NEAR(parent.reports[0].degrees, 270.0, 0.01);
    EXPECT_EQ(parent.reports[1].message, kAngleDistance);
    EXPECT_NEAR(parent.reports[1].fraction, 0.5f, 0.001f);
    InvalidateRect(control, nullptr, FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(parent.reports.size(), 2u) << "the echo is reported once";

    win::test::Image on = win::test::RenderWindow(control);
    SendMessageW(control, kAngleEnableMouse, 0, 0);
    win::test::PumpUntilIdle();
    win::test::Click(win::test::ScreenPoint(control, 90, 50));
    win::test::PumpUntilIdle();
    EXPECT_EQ(parent.reports.size(), 2u) << "clicks do nothing";
    win::test::Image off = win::test::RenderWindow(control);
    // The brightest spot's neighbourhood: strong blue with input on, greyish without.
    const COLORREF blue = on.At(50, 50), grey = off.At(50, 50);
    EXPECT_GT(GetBValue(blue) - GetRValue(blue), 60) << std::hex << blue;
    EXPECT_LT(GetBValue(grey) - GetRValue(grey), 30) << std::hex << grey;
    EXPECT_GT(GetBValue(grey), GetRValue(grey)) << "still a blue hue";
    win::test::SavePng(uitest::Scaled(uitest::Row({on, off}), 2), uitest::PngPath("angle-disc"));
}

TEST_F(AngleControls, drawASpotOutsideThePadOnItsRimButReportTheFullDistance)
{
    brush = CreateSolidBrush(RGB(255, 0, 255));
    parent.buttonBrush = brush;
    ASSERT_TRUE(Make());
    parent.asDouble = true;
    SendMessageW(control, kAngleSetDiscMode, 0, 1);
    win::test::PumpUntilIdle();
    parent.reports.clear();
    Drag(POINT{50, 50}, POINT{99, 99});
    ASSERT_GE(parent.reports.size(), 2u);
    const Report& distance = parent.reports.back();
    EXPECT_EQ(distance.message, kAngleDistance);
    EXPECT_NEAR(distance.fraction, std::sqrt(2.0) * 49 / 50, 0.001) << "each offset limited to R only";
    const Report& angle = parent.reports[parent.reports.size() - 2];
    EXPECT_NEAR(angle.degrees, 315.0, 0.01);

    win::test::Image img = win::test::RenderWindow(control);
    EXPECT_EQ(img.At(1, 1), RGB(255, 0, 255)) << "outside the circle: the parent's button brush";
    EXPECT_EQ(img.At(98, 98), RGB(255, 0, 255));
    // The spot sits on the rim, down and right: brighter there than up and left.
    const COLORREF near = img.At(80, 80), far = img.At(20, 20);
    EXPECT_GT(GetBValue(near), GetBValue(far));
    win::test::SavePng(uitest::Scaled(img, 2), uitest::PngPath("angle-disc-rim"));
}

} // namespace angle_control_test
