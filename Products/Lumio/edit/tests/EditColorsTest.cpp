/*
 * Checks the edit colour set in three states: fresh from the system colours, after single setters,
 * and after a scheme is selected. The first two tests build a set of their own, so they start from
 * the same point whatever scheme was chosen before. The last one reads the shared set, which
 * follows each scheme selection. Colours are addressed by number, and a brushed colour must keep
 * its brush in step with its value.
 */
#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"

#include "EditTestSupport.h"

namespace edit_colors_test {
namespace
{
class TheEditColours : public ::testing::Test
{
protected:
    void SetUp() override { win::test::InitGui(); }
};

TEST_F(TheEditColours, startFromTheSystemColoursWithTheirBlends)
{
    const EditColors set; // a record of its own, before any scheme touches it
    const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_WINDOWTEXT);
    // Mixes one channel: x is the share of the button face and the rest comes from the window
    // text. The cast cuts the fraction off, so 241 and 0 at x 0.3 give 72.3 and then 72; rounding
    // instead would make the exact comparisons below fail for some system colours.
    auto blend = [](int a, int b, double x) { return static_cast<int>(x * a + (1.0 - x) * b); };
    struct Case
    {
        int colour;
        double x;
    };
    for (const Case c : {Case{2, 0.4}, Case{4, 0.7}, Case{5, 0.3}})
    {
        const COLORREF v = set.Color(c.colour);
        EXPECT_EQ(GetRValue(v), blend(GetRValue(face), GetRValue(text), c.x)) << c.colour;
        EXPECT_EQ(GetGValue(v), blend(GetGValue(face), GetGValue(text), c.x)) << c.colour;
        EXPECT_EQ(GetBValue(v), blend(GetBValue(face), GetBValue(text), c.x)) << c.colour;
    }
    for (int zero : {3, 9, 10, 15, 26, 27, 28, 29})
        EXPECT_EQ(set.Color(zero), 0u) << zero;
    EXPECT_EQ(set.Color(1), face);
    EXPECT_EQ(set.Color(6), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(set.Color(8), GetSysColor(COLOR_HOTLIGHT));
    EXPECT_EQ(set.Color(12), GetSysColor(COLOR_BACKGROUND));
    EXPECT_EQ(set.Color(16), RGB(34, 34, 34));
    EXPECT_EQ(set.Color(18), 0xFFFFFFFFu);
    EXPECT_EQ(set.Color(24), RGB(172, 172, 172));
    EXPECT_EQ(set.Color(25), RGB(255, 255, 255));
    // Each brushed colour has its brush of that colour.
    for (int brushed : {1, 2, 4, 5, 12, 14})
    {
        // The brush is asserted before it is queried, and lb starts zeroed, so a brush that cannot
        // be read does not leave random values to compare.
        LOGBRUSH lb{};
        ASSERT_NE(set.BrushOf(brushed), nullptr) << brushed;
        GetObjectW(set.BrushOf(brushed), sizeof lb, &lb);
        EXPECT_EQ(lb.lbColor, set.Color(brushed)) << brushed;
    }
    EXPECT_EQ(set.BrushOf(3), nullptr);
}

TEST_F(TheEditColours, keepBrushAndCountWhenABrushedColourIsSetToItsValue)
{
    EditColors set;
    using Setter = void (EditColors::*)(COLORREF);
    struct Case
    {
        Setter set;
        int colour;
    };
    const Case cases[] = {{&EditColors::SetPanelBackground, 1}, {&EditColors::SetShade40, 2},
                          {&EditColors::SetShade70, 4},         {&EditColors::SetShade30, 5},
                          {&EditColors::SetDesktop, 12},        {&EditColors::SetFace, 14}};
    for (const Case& c : cases)
    {
        // Handle and count are taken before the first call. Setting the present value must keep
        // this very brush; the different value after it must raise the count by exactly one and
        // bring a brush of the new colour.
        const HBRUSH before = set.BrushOf(c.colour);
        const int count = set.changeCount;
        (set.*c.set)(set.Color(c.colour));
        EXPECT_EQ(set.BrushOf(c.colour), before) << c.colour;
        EXPECT_EQ(set.changeCount, count) << c.colour;
        (set.*c.set)(RGB(1, 2, 3));
        EXPECT_EQ(set.changeCount, count + 1) << c.colour;
        EXPECT_EQ(set.Color(c.colour), RGB(1, 2, 3));
        LOGBRUSH lb{};
        GetObjectW(set.BrushOf(c.colour), sizeof lb, &lb);
        EXPECT_EQ(lb.lbColor, RGB(1, 2, 3)) << c.colour;
    }
}

TEST_F(TheEditColours, takeTheSelectedSchemesEntries)
{
    SelectColorScheme(kColorSchemeDark);
    // One reference serves both schemes: the second selection has to show through it without
    // fetching the set again.
    const EditColors& set = GetEditColors();
    EXPECT_EQ(set.Color(1), GetSchemeColor<158>());
    EXPECT_EQ(set.Color(2), GetSchemeColor<159>());
    EXPECT_EQ(set.Color(4), GetSchemeColor<160>());
    EXPECT_EQ(set.Color(14), GetSchemeColor<135>());
    EXPECT_EQ(set.Color(15), 1u) << "the dark scheme";
    SelectColorScheme(kColorSchemeLight);
    EXPECT_EQ(set.Color(15), 0u);
    EXPECT_EQ(set.Color(25), GetSchemeColor<255>());
}
} // namespace
} // namespace edit_colors_test
