#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace color_scheme_test {

namespace
{
SYSTEMTIME fakeNow{};
void FakeClock(SYSTEMTIME* now) { *now = fakeNow; }

class TheColorSchemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
        ResetColorSchemeTableForTests();
        SetColorSchemeClockForTests(FakeClock);
        fakeNow = SYSTEMTIME{2024, 6, 0, 15, 10, 0, 0, 0};
    }
    void TearDown() override
    {
        SetColorSchemeClockForTests(nullptr);
        unsetenv("LUMIO_CLASSIC_THEME");
        ResetColorSchemeTableForTests();
    }
    // Builds the table with Ctrl held down (as the key state of the messages).
    void BuildWithCtrl(bool held)
    {
        HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        SetFocus(w);
        if (held)
            win::test::KeyDown(VK_CONTROL);
        win::test::PumpUntilIdle();
        SelectColorScheme(kColorSchemeLight);
        if (held)
            win::test::KeyUp(VK_CONTROL);
        win::test::PumpUntilIdle();
        DestroyWindow(w);
    }
    static bool IsFixedTable()
    {
        return GetSchemeColor<24>() == 0x1D1D1D && GetSchemeColor<0>() == 0x808080 && GetSchemeBarFlag() == 0;
    }
};
} // namespace

TEST_F(TheColorSchemes, areEmptyUntilBuiltAndStartOnSchemeTwo)
{
    EXPECT_EQ(GetCurrentColorScheme(), kColorSchemeDark);
    EXPECT_EQ(GetSchemeColor<24>(), 0u);
    EXPECT_EQ(GetSchemeColor<255>(), 0u);
    EXPECT_EQ(DefaultColorScheme(), kColorSchemeLight);
    EXPECT_FALSE(IsSystemColorScheme());
}

TEST_F(TheColorSchemes, holdTheirOwnEntriesAndBarFlag)
{
    struct Case
    {
        int scheme;
        COLORREF e24, e0, e57, e121, e230, e255;
        BYTE flag;
    } cases[] = {
        {1, 0x1D1D1D, 0x808080, 0x27A0F9, 0x27A0F9, 0x186CCD, 0x000000, 0},
        {2, 0xFFFFFF, 0x808080, 0xC1A868, 0x7E6931, 0x00D8FF, 0xFFFFFF, 1},
    };
    for (const auto& c : cases)
    {
        SelectColorScheme(c.scheme);
        EXPECT_EQ(GetCurrentColorScheme(), c.scheme);
        EXPECT_EQ(GetSchemeColor<24>(), c.e24) << c.scheme;
        EXPECT_EQ(GetSchemeColor<0>(), c.e0);
        EXPECT_EQ(GetSchemeColor<57>(), c.e57);
        EXPECT_EQ(GetSchemeColor<121>(), c.e121);
        EXPECT_EQ(GetSchemeColor<230>(), c.e230);
        EXPECT_EQ(GetSchemeColor<255>(), c.e255);
        EXPECT_EQ(GetSchemeColor<133>(), 0u) << "never set";
        EXPECT_EQ(GetSchemeBarFlag(), c.flag);
    }
}

TEST_F(TheColorSchemes, selectSchemeOneForAnyNumberButOneAndTwo)
{
    for (int stored : {0, 3, 7, -1, 1})
    {
        SelectColorScheme(kColorSchemeDark);
        SelectColorScheme(stored);
        EXPECT_EQ(GetCurrentColorScheme(), kColorSchemeLight) << stored;
        EXPECT_EQ(GetSchemeColor<24>(), 0x1D1D1Du);
    }
}

TEST_F(TheColorSchemes, pushTheCurrentSchemeIntoThePanelColourSet)
{
    PanelColorSet& set = GetPanelColorSet();
    SelectColorScheme(kColorSchemeDark);
    EXPECT_EQ(set.colors[14], 1u);
    EXPECT_EQ(set.colors[0], GetSchemeColor<158>());
    EXPECT_EQ(set.colors[13], GetSchemeColor<135>());
    EXPECT_EQ(set.colors[10], GetSchemeColor<158>());
    EXPECT_EQ(set.colors[21], GetSchemeColor<0>());
    EXPECT_EQ(set.colors[28], GetSchemeColor<173>());
    SelectColorScheme(kColorSchemeLight);
    EXPECT_EQ(set.colors[14], 0u);
    EXPECT_EQ(set.colors[2], GetSchemeColor<169>());
    EXPECT_EQ(set.colors[24], GetSchemeColor<255>());

    // The same scheme again: the brushes stay, the count still rises by 6.
    HBRUSH before[PanelColorSet::kBrushes];
    std::copy(std::begin(set.brushes), std::end(set.brushes), before);
    const int count = set.changeCount;
    SelectColorScheme(kColorSchemeLight);
    EXPECT_EQ(set.changeCount, count + 6);
    for (int b = 0; b < PanelColorSet::kBrushes; ++b)
        EXPECT_EQ(set.brushes[b], before[b]) << b;
    // A new scheme makes new brushes where colours change and counts each.
    SelectColorScheme(kColorSchemeDark);
    EXPECT_EQ(set.changeCount, count + 6 + 6 + 6) << "six brushes change between the schemes";
    EXPECT_NE(set.brushes[0], before[0]);
    LOGBRUSH lb{};
    GetObjectW(set.brushes[5], sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSchemeColor<135>());
}

TEST_F(TheColorSchemes, adjustBrightnessPerChannelWithinRange)
{
    const COLORREF c = RGB(0x10, 0x80, 0xFF);
    EXPECT_EQ(AdjustColorBrightness(c, 0x20), RGB(0x30, 0xA0, 0xFF));
    EXPECT_EQ(AdjustColorBrightness(c, -0x20), RGB(0x00, 0x60, 0xDF));
    EXPECT_EQ(AdjustColorBrightness(c, 0), c);
    EXPECT_EQ(BlendColor(RGB(200, 100, 0), RGB(100, 0, 255), 0.5), RGB(150, 50, 127));
    EXPECT_EQ(BlendColor(RGB(255, 255, 255), RGB(0, 0, 0), 0.999), RGB(254, 254, 254)) << "truncated";
}

TEST_F(TheColorSchemes, paintRectanglesAndFramesAndRestoreTheBackground)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 10, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetBkColor(dc, RGB(1, 2, 3));
    RECT all{0, 0, 10, 10}, frame{2, 2, 8, 8};
    FillSolidRectDC(dc, &all, RGB(255, 255, 255));
    FrameRectDC(dc, &frame, RGB(255, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    for (POINT p : {POINT{2, 2}, POINT{7, 2}, POINT{2, 7}, POINT{7, 7}, POINT{5, 2}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST_F(TheColorSchemes, turnRandomOnlyWithCtrlHeldOnTheMorningOfTheFirstOfApril)
{
    struct Case
    {
        WORD month, day, hour, minute;
        bool ctrl;
        bool random;
    } cases[] = {
        {4, 1, 11, 59, true, true},   {4, 1, 0, 0, true, true},   {4, 1, 12, 0, true, false},
        {4, 2, 11, 59, true, false},  {3, 1, 9, 0, true, false},  {4, 1, 11, 59, false, false},
    };
    for (const auto& c : cases)
    {
        ResetColorSchemeTableForTests();
        fakeNow = SYSTEMTIME{2024, c.month, 0, c.day, c.hour, c.minute, 0, 0};
        BuildWithCtrl(c.ctrl);
        EXPECT_EQ(!IsFixedTable(), c.random) << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
        if (c.random)
        {
            std::set<COLORREF> distinct;
            for (COLORREF e : {GetSchemeColor<0>(), GetSchemeColor<1>(), GetSchemeColor<24>(), GetSchemeColor<100>(),
                               GetSchemeColor<200>()})
                distinct.insert(e);
            EXPECT_GE(distinct.size(), 4u);
        }
    }
}

TEST_F(TheColorSchemes, probeTheVisualStylesOnce)
{
    EXPECT_TRUE(IsVisualThemeActive());
    // The answer of the first probe stays.
    setenv("LUMIO_CLASSIC_THEME", "1", 1);
    EXPECT_TRUE(IsVisualThemeActive());
    ResetColorSchemeTableForTests();
    EXPECT_FALSE(IsVisualThemeActive());
}

} // namespace color_scheme_test
