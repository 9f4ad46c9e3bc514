// The pane area's arithmetic as tables: the rectangles of one to four panes
// with and without histograms, captions and buttons at W = 800 and 801 (the
// one-pixel gaps and truncated shares), nothing laid out at W or H 0; the
// caption height; the viewer's zoom steps and the limits; the window's
// placement for stored rectangles on and off the monitors; the tone curve
// of small 24-bit pictures against a table made by hand.
#include "Products/Lumio/compare/ImageBar.h"
#include "Products/Lumio/compare/ImageComparator.h"
#include "Products/Lumio/compare/ToneCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace pane_layout_test
{
using namespace compare;

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

TEST(ThePaneLayout, givesEachPaneItsShareWithOnePixelGaps)
{
    struct Case
    {
        PaneLayoutInput in;
        std::vector<std::string> views;
    } cases[] = {
        {{.count = 1, .width = 800, .height = 600}, {"0,0 800x600"}},
        {{.count = 2, .width = 800, .height = 600}, {"0,0 399x600", "400,0 400x600"}},
        {{.count = 2, .width = 801, .height = 600}, {"0,0 399x600", "400,0 401x600"}},
        {{.count = 3, .width = 800, .height = 600}, {"0,0 265x600", "266,0 265x600", "533,0 267x600"}},
        {{.count = 3, .width = 801, .height = 600}, {"0,0 266x600", "267,0 266x600", "534,0 267x600"}},
        {{.count = 4, .width = 800, .height = 600},
         {"0,0 399x299", "400,0 399x299", "0,300 399x300", "400,300 399x300"}},
        {{.count = 4, .width = 801, .height = 601},
         {"0,0 399x299", "400,0 399x299", "0,300 399x301", "400,300 399x301"}},
    };
    for (const Case& c : cases)
    {
        const std::vector<PaneRects> out = ComputePaneLayout(c.in);
        ASSERT_EQ(out.size(), c.views.size()) << c.in.count << " at " << c.in.width;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(Text(out[i].view), c.views[i]) << c.in.count << " panes at W " << c.in.width << ", pane " << i;
    }
}

TEST(ThePaneLayout, stacksPictureHistogramCaptionAndButtonsInEachCell)
{
    // Two panes at 800 x 600, histograms, a 30-pixel caption and buttons:
    // picture area 600 - 30 - 24 = 546; the view 0.8 of it (436), the
    // histogram the truncated rest (0.19999999999999996 x 546 = 109).
    const std::vector<PaneRects> out =
        ComputePaneLayout({.count = 2, .width = 800, .height = 600, .histograms = true, .buttons = true, .textHeight = 30});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Text(out[0].view), "0,0 399x436");
    EXPECT_EQ(Text(out[0].histogram), "0,436 399x109");
    EXPECT_EQ(Text(out[0].text), "5,546 390x30");
    EXPECT_EQ(Text(out[0].buttons), "0,576 399x24");
    EXPECT_EQ(Text(out[1].text), "405,546 390x30");
    EXPECT_EQ(Text(out[1].buttons), "400,576 400x24");
    // One pane: the caption spans the width less 10, from 5 in.
    const std::vector<PaneRects> one = ComputePaneLayout({.count = 1, .width = 801, .height = 300, .textHeight = 14});
    EXPECT_EQ(Text(one[0].text), "5,286 791x14");
    EXPECT_EQ(Text(one[0].view), "0,0 801x286");
    EXPECT_EQ(one[0].histogram.bottom - one[0].histogram.top, 0);
    // Three panes' captions are a third less 10 wide.
    const std::vector<PaneRects> three = ComputePaneLayout({.count = 3, .width = 800, .height = 300, .textHeight = 14});
    EXPECT_EQ(Text(three[2].text), "538,286 256x14");
}

TEST(ThePaneLayout, laysNothingOutWithoutRoom)
{
    for (const PaneLayoutInput in : {PaneLayoutInput{.count = 2, .width = 0, .height = 600},
                                     PaneLayoutInput{.count = 4, .width = 800, .height = 0},
                                     PaneLayoutInput{.count = 1, .width = -5, .height = -5}})
        EXPECT_TRUE(ComputePaneLayout(in).empty()) << in.width << " x " << in.height;
}

TEST(TheCaptionHeight, countsRowsOfTheWholeWidthAndOneLineMoreForThree)
{
    EXPECT_EQ(CaptionHeight(0, 13, 800, 2), 0);
    EXPECT_EQ(CaptionHeight(800, 13, 800, 2), 13);
    EXPECT_EQ(CaptionHeight(801, 13, 800, 2), 26);
    EXPECT_EQ(CaptionHeight(801, 13, 800, 3), 39);
    EXPECT_EQ(CaptionHeight(500, 13, 0, 1), 0);
}

TEST(TheZoomSteps, goUpAndDownTheViewersTableWithinItsEnds)
{
    struct Case
    {
        double zoom;
        int up, down;
    } cases[] = {
        {1.0, 150, 70}, {1.55, 200, 150}, {0.01, 2, 1}, {0.004, 1, 1}, {100.0, 10000, 7000},
        {150.0, 10000, 10000}, {0.333, 50, 30},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NextZoomStepUp(c.zoom), c.up) << c.zoom;
        EXPECT_EQ(NextZoomStepDown(c.zoom), c.down) << c.zoom;
    }
    EXPECT_EQ(ZoomPercent(1.555), 156);
    EXPECT_EQ(ZoomPercent(0.994), 99);
}

TEST(ThePlacement, takesAStoredRectangleOnlyWhereAMonitorShowsIt)
{
    const RECT screen{0, 0, 1920, 1080};
    const std::vector<RECT> monitors{screen};
    const RECT centred{960 - 350, 540 - 262, 960 + 350, 540 + 263};
    struct Case
    {
        const char* what;
        RECT stored;
        bool usable;
    } cases[] = {
        {"inside", {100, 100, 900, 700}, true},
        {"empty", {0, 0, 0, 0}, false},
        {"upside down", {500, 500, 100, 100}, false},
        {"right edge beyond the screen", {1500, 100, 1921, 700}, false},
        {"left of every screen", {-900, 100, -100, 700}, false},
        {"above every screen", {100, -800, 900, -10}, false},
        {"below every screen", {100, 1200, 900, 1800}, false},
        {"partly left but on it", {-100, 100, 700, 700}, true},
    };
    for (const Case& c : cases)
    {
        const PlacementChoice choice = ChoosePlacement(c.stored, /*storedMaximized=*/false, screen, monitors, screen);
        EXPECT_EQ(choice.usedStored, c.usable) << c.what;
        if (c.usable)
        {
            EXPECT_EQ(Text(choice.rect), Text(c.stored)) << c.what;
            EXPECT_FALSE(choice.maximize) << c.what;
        }
        else
        {
            EXPECT_EQ(Text(choice.rect), Text(centred)) << c.what;
            EXPECT_TRUE(choice.maximize) << c.what;
        }
    }
    // Two monitors side by side with different heights: the gap under the
    // shorter one is on no monitor; the centre follows the nearest one.
    const std::vector<RECT> two{{0, 0, 1920, 1080}, {1920, 0, 3200, 720}};
    const RECT wide{0, 0, 3200, 1080};
    EXPECT_FALSE(ChoosePlacement({2000, 800, 2600, 1000}, false, wide, two, two[1]).usedStored);
    EXPECT_EQ(Text(ChoosePlacement({2000, 800, 2600, 1000}, false, wide, two, two[1]).rect),
              Text(RECT{2560 - 350, 360 - 262, 2560 + 350, 360 + 263}));
    EXPECT_TRUE(ChoosePlacement({2000, 100, 2600, 600}, true, wide, two, two[1]).maximize);
}

// A 24-bit picture of w x h from rows of BGR triples, top row first.
CDIBPtr Picture(int w, int h, const std::vector<std::array<BYTE, 3>>& pixels)
{
    CDIBPtr dib(new CDIB(w, h, 24, 0, nullptr, /*buffer=*/nullptr, /*grey16=*/FALSE));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto& p = pixels[size_t(y * w + x)];
            dib->SetPixel24(x, y, DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16);
        }
    return dib;
}

TEST(TheToneCurve, averagesTheSecondPicturesGreyPerLevelOfTheFirst)
{
    // First picture: black, white, white, grey 100 (levels 0, 254, 254, 100);
    // second: grey 10, 200, 220 and 50 at the same places (3 x 1 rows padded).
    const CDIBPtr first = Picture(2, 2, {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {100, 100, 100}});
    const CDIBPtr second = Picture(2, 2, {{10, 10, 10}, {200, 200, 200}, {220, 220, 220}, {50, 50, 50}});
    std::vector<int> curve;
    ASSERT_TRUE(ToneCurve(first, second, curve));
    ASSERT_EQ(curve.size(), 255u);
    std::vector<int> expected(255);
    // floor(0.3 x 10 + 0.59 x 10 + 0.11 x 10) is 9 in doubles (9.999...).
    const int ten = int(std::floor(0.3 * 10 + 0.59 * 10 + 0.11 * 10));
    const int fifty = int(std::floor(0.3 * 50 + 0.59 * 50 + 0.11 * 50));
    const int level100 = int(std::floor(0.11 * 100 + 0.59 * 100 + 0.3 * 100));
    for (int i = 0; i < 255; ++i)
        expected[size_t(i)] = i < level100 ? ten : i < 254 ? fifty : (int(std::floor(0.3 * 200 + 0.59 * 200 + 0.11 * 200)) +
                                                                       int(std::floor(0.3 * 220 + 0.59 * 220 + 0.11 * 220))) / 2;
    EXPECT_EQ(curve, expected);
    // Index 0 without pixels writes 0, and the levels after it repeat it
    // until one is reached.
    const CDIBPtr grey = Picture(1, 1, {{100, 100, 100}});
    const CDIBPtr white = Picture(1, 1, {{255, 255, 255}});
    ASSERT_TRUE(ToneCurve(grey, white, curve));
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[size_t(level100) - 1], 0);
    EXPECT_EQ(curve[size_t(level100)], int(std::floor(0.3 * 255 + 0.59 * 255 + 0.11 * 255)));
    EXPECT_EQ(curve[254], curve[size_t(level100)]);
}

TEST(TheToneCurve, isNothingForOtherSizesOrDepths)
{
    std::vector<int> curve{1};
    const CDIBPtr two = Picture(2, 1, {{0, 0, 0}, {1, 1, 1}});
    const CDIBPtr three = Picture(3, 1, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    EXPECT_FALSE(ToneCurve(two, three, curve));
    EXPECT_TRUE(curve.empty());
    CDIBPtr deep(new CDIB(2, 1, 32, 0, nullptr, nullptr, FALSE));
    EXPECT_FALSE(ToneCurve(two, deep, curve));
    EXPECT_FALSE(ToneCurve(two, CDIBPtr(), curve));
}
} // namespace pane_layout_test
