// The lighting curves: the compression search on a flat curve and, on the
// histograms of libjxl-testdata's flower, never smaller for a larger wanted
// fraction; the clip amounts of curves of 1; the Simple, LightTune and bump
// edge cases; the automatic Simple values and the Advanced curves from the
// flower's histograms within 1 and the caps and unchanged (and untold) when
// the same histograms come again; the band cache, ScaleCurve and the
// tuning file's values.
#include "Common/imaging/LightCurve.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "FilterTestImages.h"
#include "TuningFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace light_curve_test
{
using namespace testimages;

// A model that counts its notifications.
class CountingCurve : public CLCELightCurve
{
public:
    // Stands in for a listener, so that a test can tell a change that was announced from a call
    // that left the model alone.
    void OnCurvesChanged() override { ++told; }
    int told = 0;
};

// One factor for each of the 256 levels. The default of 1 is the neutral curve, which neither
// brightens nor darkens.
struct Curve
{
    double v[256];
    explicit Curve(double value = 1) { std::fill_n(v, 256, value); }
};

// Returns a copy, so a curve taken before a change can be compared with the model afterwards.
Curve Brightening(const CLCELightCurve& c)
{
    Curve out;
    c.GetBrighteningCurve(out.v);
    return out;
}

Curve Darkening(const CLCELightCurve& c)
{
    Curve out;
    c.GetDarkeningCurve(out.v);
    return out;
}

// The flower's two histograms from the lighting filter (maps at m / 2 and m / 10, kind 2).
class FlowerHistograms : public ::testing::Test
{
protected:
    // Builds the histograms once per test from the photograph. A fatal failure here makes the test
    // framework skip the test body, so the tests can use the histogram pointers without checking
    // them again.
    void SetUp() override
    {
        TempFolder folder;
        Ppm flower;
        ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
        const CDIBPtr picture = FromPpm(flower);
        // The mode is set before Prepare, which then has histograms to offer as well as the maps.
        filter.SetMode(true);
        const int m = std::min(flower.width, flower.height);
        ASSERT_TRUE(filter.Prepare(picture, m / 2, m / 10, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
        ASSERT_NE(filter.GetBrighteningHistogram(), nullptr);
        pixels = flower.width * flower.height;
    }
    // Declared ahead of the filter because members are constructed in this order, and the tuning
    // values have to be in place first.
    TuningFolder tuning;
    // Kept as a member since the tests read the histograms through pointers obtained from it.
    CLocalContrastEnhancement filter;
    int pixels = 0;
};

TEST_F(FlowerHistograms, findNoCompressionOnAFlatCurveAndNeverASmallerOneForALargerFraction)
{
    CLCELightCurve curve;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    EXPECT_EQ(curve.GetTotal(), DWORD(pixels));
    // A curve of 1 has no excess to strengthen, so no factor brings it to the wanted clipping and
    // the search runs through all its steps. 1.5 to the power of 20 is about 3325.26.
    Curve flat;
    // Never reaching the target, k grows by 1.5 at each of the 20 steps.
    EXPECT_DOUBLE_EQ(curve.FindCompression(flat.v, 0.01, false), std::pow(1.5, 20));
    EXPECT_NEAR(curve.FindBrighteningCompression(flat.v, 0.01), 3325.26, 0.01);

    // Curves of several shapes, both sides.
    CLCELightCurve shapes;
    // Simple curves need no histograms, so a second model can supply shapes while the first one
    // does the searching.
    shapes.SetSimple(1, 0.5, -0.5);
    const Curve simpleBright = Brightening(shapes), simpleDark = Darkening(shapes);
    Curve bell;
    CLCELightCurve::MakeBell(60, 1, 2, 40, bell.v);
    // Kept in ascending order, as the loop compares each result with the one before it.
    const double fractions[] = {0.0002, 0.001, 0.003, 0.01, 0.03, 0.1, 0.3};
    const std::pair<const char*, const double*> shaped[] = {
        {"simple brightening", simpleBright.v}, {"simple darkening", simpleDark.v}, {"bell at 60", bell.v}};
    for (const auto& [name, c] : shaped)
        for (bool dark : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (dark ? ", darkening side" : ", brightening side"));
            double last = 0;
            for (double f : fractions)
            {
                const double k = curve.FindCompression(c, f, dark);
                // Equal results are accepted, because two fractions may end at the same
                // compression.
                EXPECT_GE(k, last) << "fraction " << f;
                last = k;
            }
            // Without this, a search that returned 0 for every fraction would pass the comparison
            // above.
            EXPECT_GT(last, 0);
        }
    // At the compression found, the predicted clipping brackets the target.
    const double k = curve.FindBrighteningCompression(bell.v, 0.01);
    ASSERT_GT(k, 0.0);
    // The wanted fraction as a whole number of pixels, since the clip amounts are pixel counts.
    // One percent less compression must not exceed it and one percent more must reach it.
    const long long target = std::llround(pixels * 0.01);
    EXPECT_LE(curve.GetBrighteningClipAmount(bell.v, k * 0.99), target);
    EXPECT_GE(curve.GetBrighteningClipAmount(bell.v, k * 1.01), target);
}

TEST_F(FlowerHistograms, predictNoWhiteClippingForCurvesOfOneAndTheBlackPixelsAsBlack)
{
    CLCELightCurve curve;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    EXPECT_EQ(curve.GetBrighteningClipAmount(nullptr, 1), 0) << "the first clipping level is 258";
    // Each histogram has 256 rows, one per neighbourhood level, with 256 pixel levels in each.
    // Entry r × 256 is pixel level 0 in row r, so the sum counts the black pixels of every
    // neighbourhood.
    long long black = 0;
    for (int r = 0; r < 256; ++r)
        black += filter.GetDarkeningHistogram()[r * 256];
    // A null curve stands for a curve of 1. Pixels that are black already count as clipped, which
    // is why this is not 0.
    EXPECT_EQ(curve.GetDarkeningClipAmount(nullptr, 1), black);
    // Without arguments the model rates its own curves, which nothing has changed from 1 so far.
    EXPECT_DOUBLE_EQ(curve.GetBrighteningClipFraction(), 0.0);
    // A strong curve clips, and more the stronger it is.
    Curve strong(4);
    EXPECT_GT(curve.GetBrighteningClipAmount(strong.v, 1), 0);
    EXPECT_GT(curve.GetBrighteningClipAmount(strong.v, 2), curve.GetBrighteningClipAmount(strong.v, 1));
    // Clip gains only where a level has pixels, and above 1 there.
    for (int r = 0; r < 256; ++r)
        EXPECT_TRUE(curve.GetBrighteningClipGains()[r] == 0 || curve.GetBrighteningClipGains()[r] >= 1) << r;
    // Without histograms: nothing to predict.
    CLCELightCurve empty;
    // The failure values differ: -1 for a fraction, where 0 would be a genuine answer, 0 for
    // compressions and headroom, and false for the bands.
    EXPECT_EQ(empty.GetBrighteningClipFraction(), -1);
    EXPECT_EQ(empty.FindBrighteningCompression(nullptr, 0.01), 0);
    EXPECT_EQ(empty.GetBrighteningHeadroom(0.01), 0);
    EXPECT_EQ(empty.GetAutomaticBrighteningCompression(), 0);
    double bands[7];
    EXPECT_FALSE(empty.ComputeAutoBrighteningBands(0.01, 7, bands));
}

TEST_F(FlowerHistograms, giveAutomaticCurvesWithinOneAndTheCapsThatTheSameHistogramsLeaveAlone)
{
    CountingCurve curve;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    EXPECT_EQ(curve.told, 1);
    double s = -1, m = -1, h = -1;
    // The three values are in the order SetSimple takes them: shadows, midtones, highlights. They
    // start at -1, which the checks below would reject.
    ASSERT_TRUE(curve.GetAutoSimpleValues(&s, &m, &h));
    EXPECT_GT(s + m + h, 0.0);
    EXPECT_GE(s, 0.0);
    // The bounds come to 0.6 for shadows, 1 for midtones and 1.5 for highlights. The 6 and 3 in
    // them equal the default brightening and darkening caps.
    EXPECT_LE(s, 3 * 6.0 / 30);
    EXPECT_GE(m, 0.0);
    EXPECT_LE(m, 6.0 / 6);
    EXPECT_GE(h, 0.0);
    EXPECT_LE(h, 3.0 / 2);
    curve.SetSimple(s, m, h);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_GE(Brightening(curve).v[i], 1.0);
        EXPECT_GE(Darkening(curve).v[i], 1.0);
    }

    // Both values are derived from the histograms, so they have to be asked for after
    // SetHistograms. They then feed the advanced curves, with clip fractions of 0.001 for white
    // and 0.01 for black.
    const double bc = curve.GetAutomaticBrighteningCompression(), dc = curve.GetAutomaticDarkeningCompression();
    EXPECT_GT(bc, 0.0);
    EXPECT_GT(dc, 0.0);
    ASSERT_TRUE(curve.SetAdvancedBrightening(bc, 0.001, 1));
    ASSERT_TRUE(curve.SetAdvancedDarkening(dc, 0.01, 1));
    // Copies, used again at the end of the test to show that repeating the calls gives identical
    // curves.
    const Curve bright = Brightening(curve), dark = Darkening(curve);
    // Starts at the neutral factor, so a curve that does nothing leaves these at 1 and fails the
    // two checks after the loop.
    double brightest = 1, darkest = 1;
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_GE(bright.v[i], 1.0) << i;
        EXPECT_LE(bright.v[i], curve.MaxBrighteningFactor()) << i;
        EXPECT_GE(dark.v[i], 1.0) << i;
        EXPECT_LE(dark.v[i], curve.MaxDarkeningFactor()) << i;
        brightest = std::max(brightest, bright.v[i]);
        darkest = std::max(darkest, dark.v[i]);
    }
    EXPECT_GT(brightest, 1.0) << "the advanced curve brightens somewhere";
    EXPECT_GT(darkest, 1.0) << "and darkens somewhere";
    std::printf("automatic compressions %g %g, largest entries %g %g\n", bc, dc, brightest, darkest);
    // Brightening most where the neighbourhood is darkest.
    EXPECT_GE(bright.v[0], bright.v[255]);

    // The same histograms again: nothing changes, nothing is told.
    const int told = curve.told;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    EXPECT_EQ(curve.told, told);
    double s2, m2, h2;
    ASSERT_TRUE(curve.GetAutoSimpleValues(&s2, &m2, &h2));
    // Exact equality is intended, as the same histograms have to give the same numbers and not
    // merely close ones.
    EXPECT_EQ(s2, s);
    EXPECT_EQ(m2, m);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(curve.GetAutomaticBrighteningCompression(), bc);
    ASSERT_TRUE(curve.SetAdvancedBrightening(bc, 0.001, 1));
    ASSERT_TRUE(curve.SetAdvancedDarkening(dc, 0.01, 1));
    EXPECT_TRUE(std::equal(bright.v, bright.v + 256, Brightening(curve).v));
    EXPECT_TRUE(std::equal(dark.v, dark.v + 256, Darkening(curve).v));
}

TEST_F(FlowerHistograms, keepTheAutomaticBandsOfACountUntilNewHistogramsCome)
{
    CLCELightCurve curve;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    double first[7], second[7], other[7];
    ASSERT_TRUE(curve.ComputeAutoBrighteningBands(0.01, 7, first));
    // Asks for another fraction with the same count of 7. The bands kept from the first call are
    // returned, so the 0.05 has no effect until new histograms arrive.
    ASSERT_TRUE(curve.ComputeAutoBrighteningBands(0.05, 7, second));
    EXPECT_TRUE(std::equal(first, first + 7, second)) << "keyed by the count alone";
    for (int i = 0; i < 7; ++i)
    {
        // Bands lie between 0 and 1 and run from dark to bright, so the darkest band gets the
        // strongest brightening.
        EXPECT_LE(first[i], 1.0);
        EXPECT_GE(first[i], 0.0);
        if (i > 0)
        {
            EXPECT_LE(first[i], first[i - 1]) << "non-increasing";
        }
    }
    // Histograms of another picture: the bands are searched again.
    std::vector<DWORD> shifted(65536, 0);
    // Moves each pixel level up by 40 within its row. Levels 215 to 255 all land on 255, hence the
    // adding, and the total number of pixels stays the same.
    for (int r = 0; r < 256; ++r)
        for (int k = 0; k < 256; ++k)
            shifted[size_t(r) * 256 + std::min(255, k + 40)] += filter.GetBrighteningHistogram()[r * 256 + k];
    curve.SetHistograms(shifted.data(), nullptr);
    ASSERT_TRUE(curve.ComputeAutoBrighteningBands(0.05, 7, other));
    EXPECT_FALSE(std::equal(first, first + 7, other));
    // A curve has 256 levels, and 257 bands are refused.
    EXPECT_FALSE(curve.ComputeAutoBrighteningBands(0.05, 257, other));
}

TEST_F(FlowerHistograms, tuneBandsAutomaticallyWithoutChangingTheCurvesWhenOnlyThePointsAreAsked)
{
    CountingCurve curve;
    curve.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    // Gives the model a curve other than 1, so that leaving it alone can be told from resetting
    // it.
    curve.SetSimple(0.3, 0, 0);
    const Curve before = Brightening(curve);
    const int told = curve.told;
    double bp[5] = {}, dp[5] = {};
    // The fourth argument chooses what happens to the points: -1 works them out and writes them to
    // the arrays without touching the curves, 1 works them out and applies them, and 0 applies the
    // points passed in.
    curve.SetLightTune(5, bp, dp, -1, 0, 3.5, 1.5);
    EXPECT_TRUE(std::equal(before.v, before.v + 256, Brightening(curve).v));
    EXPECT_EQ(curve.told, told);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_GT(bp[i], 0.0) << i;
        EXPECT_LE(bp[i], 1.0) << i;
        EXPECT_GT(dp[i], 0.0) << i;
        EXPECT_LE(dp[i], 1.0) << i;
    }
    // In automatic mode 1 the curves start again from 1 and take the points.
    double bp1[5], dp1[5];
    curve.SetLightTune(5, bp1, dp1, 1, 0, 3.5, 1.5);
    EXPECT_TRUE(std::equal(bp, bp + 5, bp1));
    CLCELightCurve manual;
    // A fresh model given the computed points by hand must arrive at the curve that the automatic
    // mode built. That also shows the automatic mode dropped the earlier simple curve.
    manual.SetLightTune(5, bp, dp, 0, 0, 3.5, 1.5);
    const Curve byHand = Brightening(manual), automatic = Brightening(curve);
    EXPECT_TRUE(std::equal(byHand.v, byHand.v + 256, automatic.v));
    EXPECT_GT(*std::max_element(automatic.v, automatic.v + 256), 1.0);
}

TEST(TheLightingCurves, takeTheSimpleValuesThroughTheirThreeShapes)
{
    TuningFolder tuning;
    CLCELightCurve c;
    c.SetSimple(0, 0, 0);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(Brightening(c).v[i], 1.0);
        EXPECT_EQ(Darkening(c).v[i], 1.0);
    }
    c.SetSimple(1, 0, 0);
    const Curve b = Brightening(c), d = Darkening(c);
    for (int i = 0; i < 256; ++i)
    {
        // The shadow shape stays at its full 6 below level 30 and then falls off as a bell. At
        // level 80 it is 1 + 5 × exp(-2500 / 5000), about 4.03.
        const double expected = i < 30 ? 6.0 : 1 + 5 * std::exp(-(i - 30.0) * (i - 30.0) / 5000);
        EXPECT_NEAR(b.v[i], expected, 1e-12) << i;
        EXPECT_EQ(d.v[i], 1.0) << i;
    }
    c.SetSimple(0, 0, -1);
    const Curve b2 = Brightening(c), d2 = Darkening(c);
    for (int i = 0; i < 256; ++i)
    {
        // The mirror image for highlights: full above level 150 and falling off below it. At level
        // 100 it is exp(-0.5), about 0.607, which gives 1.607 for darkening and 1.152 for
        // brightening.
        const double highlights = i > 150 ? 1.0 : std::exp(-0.0002 * (i - 150.0) * (i - 150.0));
        EXPECT_NEAR(d2.v[i], 1 + highlights, 1e-12) << i;
        EXPECT_NEAR(b2.v[i], 1 + 0.25 * highlights, 1e-12) << i;
    }
    EXPECT_EQ(d2.v[200], 2.0);
    // A negative midtone value: 0.25 brightening, 0.5 darkening of its bell at 90.
    c.SetSimple(0, -2, 0);
    EXPECT_NEAR(Brightening(c).v[90], 1.5, 1e-12);
    EXPECT_NEAR(Darkening(c).v[90], 2.0, 1e-12);
}

TEST(TheLightingCurves, tuneOneBandAtTheMiddleAndStartFromTheSavedCurves)
{
    TuningFolder tuning;
    CLCELightCurve c;
    double bp[1] = {1}, dp[1] = {1};
    // The last two arguments are the factors reached at a point of 1, so the excess added at the
    // centre is 2.5 for brightening and 0.5 for darkening.
    c.SetLightTune(1, bp, dp, 0, 0, 3.5, 1.5);
    const Curve b = Brightening(c), d = Darkening(c);
    // Centred at 127.5: symmetric about it, 1 + 2.5 × its bell.
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR(b.v[i], b.v[255 - i], 1e-12) << i;
    // Level 127 lies half a step from the centre, and 0.5 squared is the 0.25 in the exponent. The
    // bell has a spread of 150 levels.
    EXPECT_NEAR(b.v[127], 1 + 2.5 * std::exp(-0.25 / (2 * 150.0 * 150.0)), 1e-12);
    EXPECT_NEAR(d.v[127], 1 + 0.5 * std::exp(-0.25 / (2 * 150.0 * 150.0)), 1e-12);
    // Without saved curves a second call adds to the first; with them it starts again.
    c.SetLightTune(1, bp, dp, 0, 0, 3.5, 1.5);
    EXPECT_NEAR(Brightening(c).v[127] - 1, 2 * (b.v[127] - 1), 1e-12);
    CLCELightCurve saved;
    // Saves the untouched curves of 1. Every later tuning call starts from these, so two equal
    // calls give the result of one.
    saved.SaveCurves();
    saved.SetLightTune(1, bp, dp, 0, 0, 3.5, 1.5);
    saved.SetLightTune(1, bp, dp, 0, 0, 3.5, 1.5);
    EXPECT_TRUE(std::equal(b.v, b.v + 256, Brightening(saved).v));
    // Negative points never take a curve below 1.
    double negative[1] = {-5};
    CLCELightCurve low;
    low.SetLightTune(1, negative, negative, 0, 0, 3.5, 1.5);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(Brightening(low).v[i], 1.0);
}

TEST(TheLightingCurves, addABumpOnlyAtALevelOfTheCurve)
{
    TuningFolder tuning;
    CountingCurve c;
    // The first pair is level and amount for brightening, the second pair for darkening, and 30 is
    // the spread they share. Both bumps are announced by a single notification.
    c.AddBumpAt(0, 512, 255, 512, 30);
    EXPECT_EQ(c.told, 1);
    const Curve b = Brightening(c), d = Darkening(c);
    for (int i = 0; i < 256; ++i)
    {
        // An amount of 512 raises the centre by 0.256 here. Thirty levels away the bump has
        // dropped to exp(-0.5) of that, about 0.155.
        EXPECT_NEAR(b.v[i], 1 + 0.256 * std::exp(-double(i) * i / (2 * 30.0 * 30)), 1e-12) << i;
        EXPECT_NEAR(d.v[i], 1 + 0.255 * std::exp(-(i - 255.0) * (i - 255.0) / (2 * 30.0 * 30)), 1e-12) << i;
    }
    // Levels outside 0-255 add nothing (and read nothing).
    for (int level : {-1, 256, 1000, -300})
    {
        CLCELightCurve outside;
        outside.AddBumpAt(level, 512, level, 512, 30);
        for (int i = 0; i < 256; ++i)
        {
            EXPECT_EQ(Brightening(outside).v[i], 1.0) << level;
            EXPECT_EQ(Darkening(outside).v[i], 1.0) << level;
        }
    }
    // A negative bump stops at 1 at its centre; the curve stays at least 1.
    CLCELightCurve down;
    down.AddBumpAt(100, 512, 100, 512, 30);
    // Ten times the first amount in the other direction, which would take the curve well below 1
    // if it were not stopped there.
    down.AddBumpAt(100, -5120, 100, -5120, 30);
    EXPECT_NEAR(Brightening(down).v[100], 1.0, 1e-12);
    for (int i = 0; i < 256; ++i)
        EXPECT_GE(Brightening(down).v[i], 1.0);
    // With saved curves each bump starts from them.
    CLCELightCurve saved;
    // The saved curves are the neutral ones, so the second bump replaces the first and the result
    // equals the single bump above.
    saved.SaveCurves();
    saved.AddBumpAt(0, 512, 255, 512, 30);
    saved.AddBumpAt(0, 512, 255, 512, 30);
    EXPECT_TRUE(std::equal(b.v, b.v + 256, Brightening(saved).v));
}

TEST(TheLightingCurves, scaleTheExcessOverOneAndCapItOnlyWhenAskedTo)
{
    Curve c(1);
    c.v[10] = 5;
    // Below the neutral factor on purpose: doubling its distance from 1 would give 0.
    c.v[20] = 0.5;
    Curve out;
    // The distance from 1 is what gets scaled: 1 + 2 × (5 - 1) = 9. A cap of 0 means no cap, so
    // the 9 stays.
    CLCELightCurve::ScaleCurve(c.v, 2, 0, out.v);
    EXPECT_EQ(out.v[10], 9.0);
    EXPECT_EQ(out.v[20], 1.0) << "raised to 1";
    EXPECT_EQ(out.v[0], 1.0);
    CLCELightCurve::ScaleCurve(c.v, 2, 6, out.v);
    EXPECT_EQ(out.v[10], 6.0);
    // A null output writes the result back into the input curve: 1 + 0.5 × (5 - 1) = 3. The cap of
    // 6 is not reached.
    CLCELightCurve::ScaleCurve(c.v, 0.5, 6, nullptr);
    EXPECT_EQ(c.v[10], 3.0) << "in place";
}

TEST(TheLightingCurves, forgetTheirHistogramsOnResetAndNotifyOncePerNewHistograms)
{
    TuningFolder tuning;
    std::vector<DWORD> bright(65536, 0), dark(65536, 0);
    // A pattern with varying counts in every row, so that the statistics and compressions have
    // something to work on. The array is 256 rows of 256 levels.
    for (int r = 0; r < 256; ++r)
        for (int k = 0; k < 256; ++k)
            bright[size_t(r) * 256 + k] = dark[size_t(r) * 256 + k] = DWORD((r + k) % 7);
    CountingCurve c;
    c.SetHistograms(bright.data(), dark.data());
    c.SetHistograms(bright.data(), dark.data());
    EXPECT_EQ(c.told, 1);
    // One count changes while the buffer stays the same. The model has to notice, so it compares
    // contents with what it was given before and not the pointers.
    ++bright[5];
    c.SetHistograms(bright.data(), dark.data());
    EXPECT_EQ(c.told, 2);
    EXPECT_TRUE(c.ComputeStatistics());
    EXPECT_TRUE(c.StatisticsValid());
    c.SetHistograms(bright.data(), nullptr); // a null side counts as changed
    EXPECT_EQ(c.told, 3);
    // The statistics need both histograms. The brightening compression below needs only its own
    // side and is still available.
    EXPECT_FALSE(c.StatisticsValid());
    EXPECT_GT(c.GetAutomaticBrighteningCompression(), 0.0);
    c.Reset();
    EXPECT_EQ(c.GetAutomaticBrighteningCompression(), 0.0);
    EXPECT_FALSE(c.HasBrighteningHistogram());
    EXPECT_FALSE(c.ComputeStatistics());
}

TEST(TheLightingCurves, readTheirLimitsFromTheTuningFileAndKeepAnEnvelopeOfAtLeastTwoCurves)
{
    {
        // Each tuning folder has its own block, so it is gone before the next one is set up. The
        // model is created after it and sees its values.
        TuningFolder tuning("LCE", "MaxBrighteningFac=4\nMaxDarkeningFac=2\nMOGNumCurves=1\n");
        CLCELightCurve c;
        EXPECT_EQ(c.MaxBrighteningFactor(), 4.0);
        EXPECT_EQ(c.MaxDarkeningFactor(), 2.0);
        EXPECT_EQ(c.MOGNumCurves(), 15) << "fewer than two curves keep the default";
    }
    {
        TuningFolder tuning("LCE", "MOGNumCurves=0\n");
        EXPECT_EQ(CLCELightCurve().MOGNumCurves(), 15);
    }
    {
        TuningFolder tuning("LCE", "MOGNumCurves=4\n");
        // Four curves are enough to be taken as given, in contrast to the 0 and 1 above.
        EXPECT_EQ(CLCELightCurve().MOGNumCurves(), 4);
    }
    TuningFolder none;
    CLCELightCurve c;
    EXPECT_EQ(c.MaxBrighteningFactor(), 6.0);
    EXPECT_EQ(c.MaxDarkeningFactor(), 3.0);
    EXPECT_EQ(c.MOGNumCurves(), 15);
}

TEST(TheLightingCurves, needTheirHistogramForTheShapesThatPredict)
{
    TuningFolder tuning;
    CountingCurve c;
    Curve out;
    // Limiting the clipping means predicting it from a histogram, and this model has none. Each
    // call reports failure, and the checks at the end show that it neither changed nor announced a
    // curve.
    EXPECT_FALSE(c.MakeFTGBrightening(0.5, 0.01, 1, 60, true, out.v));
    EXPECT_FALSE(c.MakeMOGDarkening(0.5, 70, 0.01, 1, true, out.v));
    EXPECT_FALSE(c.SetAdvancedBrightening(0.5, 0.001, 1));
    EXPECT_FALSE(c.ModifyBrighteningAt(40, 0.01));
    // Positions are numbers from 0 to 1, so -1 can stand for no answer.
    EXPECT_EQ(c.FindBrighteningLevel(40, 0.01, 1), -1);
    EXPECT_FALSE(c.GetAutoSimpleValues(nullptr, nullptr, nullptr));
    EXPECT_EQ(c.told, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(Brightening(c).v[i], 1.0);
}

TEST_F(FlowerHistograms, proposeNothingForNoLevelsAndSimpleValuesForAPickedLevel)
{
    CLCELightCurve c;
    c.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    double s = 7, m = 7, h = 7;
    // A level of -1 means that none was picked. With neither picked the call still succeeds and
    // leaves the three values as they were, which the 7s make visible.
    EXPECT_TRUE(c.GetAutoSimpleValuesAt(-1, -1, &s, &m, &h));
    EXPECT_EQ(s, 7);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(h, 7);
    EXPECT_TRUE(c.GetAutoSimpleValuesAt(-1, 20, &s, &m, &h));
    EXPECT_GE(s, 0);
    EXPECT_GT(m, 0);
    EXPECT_GE(h, 0);
    // A bright picked level lowers the highlights only.
    double s2 = 7, m2 = 7, h2 = 0;
    EXPECT_TRUE(c.GetAutoSimpleValuesAt(240, -1, &s2, &m2, &h2));
    EXPECT_EQ(s2, 7);
    EXPECT_EQ(m2, 7);
    EXPECT_LE(h2, 0);
    // A bump found by the level search and a change at a level stay within the caps.
    const double position = c.FindBrighteningLevel(40, 0.001, 1);
    EXPECT_GE(position, 0.0);
    EXPECT_LE(position, 1.0);
    ASSERT_TRUE(c.ModifyBrighteningAt(40, 0.001));
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_GE(Brightening(c).v[i], 1.0);
        EXPECT_LE(Brightening(c).v[i], c.MaxBrighteningFactor());
    }
    EXPECT_GT(Brightening(c).v[40], 1.0);
}

// ---- renders ------------------------------------------------------------------------------------

// The mean luminance of the pixels whose map level lies in [low, high].
double MeanWhere(const CDIBPtr& picture, const CDIBPtr& map, int low, int high, int* count = nullptr)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
    {
        const BYTE* row = picture->GetScanLine(y);
        const BYTE* levels = map->GetScanLine(y);
        for (int x = 0; x < picture->GetWidth(); ++x)
            if (levels[x] >= low && levels[x] <= high)
            {
                // The weights add up to 1024 and 512 rounds to nearest: pure green 255 gives (601
                // × 255 + 512) / 1024 = 150. The bytes of a pixel are blue, green, red.
                sum += (306 * row[3 * x + 2] + 601 * row[3 * x + 1] + 117 * row[3 * x] + 512) / 1024;
                ++n;
            }
    }
    if (count)
        *count = n;
    return n ? sum / n : 0;
}

// Goes through a temporary PPM file that the external converter turns into the PNG. The temporary
// is removed whether or not the conversion worked, and the result is true only for an exit code of
// 0.
bool SavePng(const CDIBPtr& picture, const std::string& path)
{
    const std::string ppm = path + ".ppm";
    if (!WritePpm(ppm, picture->GetWidth(), picture->GetHeight(), TopDownRGB(picture)))
        return false;
    const bool done = RunPeer("/usr/bin/convert " + ppm + " " + path) == 0;
    std::remove(ppm.c_str());
    return done;
}

std::string ArtifactFolder()
{
    // The environment variable wins over the build folder. Creating the folder is harmless when it
    // already exists.
    const char* dir = std::getenv("LUMIO_TEST_ARTIFACTS");
    const std::string folder = dir ? dir : LUMIO_BINARY_DIR "/test-artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// The whole flower lit with SetSimple(1, 0.5, −0.5) and with the automatic
// Advanced curves, perceptual on and off: the shadows' neighbourhoods come
// out brighter, and the renders are saved for a look.
TEST(TheLightingFilter, rendersTheFlowerLitSimplyAndByTheAutomaticAdvancedCurves)
{
    TuningFolder tuning;
    TempFolder folder;
    const std::string ppm = folder.File("flower.ppm");
    ASSERT_EQ(RunPeer("/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -depth 8 " + ppm), 0);
    Ppm flower;
    ASSERT_TRUE(ReadAnyPpm(ppm, flower));
    const CDIBPtr picture = FromPpm(flower);
    const int m = std::min(flower.width, flower.height);
    CLocalContrastEnhancement filter;
    filter.SetMode(true);
    // Builds the maps once for all the renders below, which take their radii from the same m / 2
    // and m / 10.
    ASSERT_TRUE(filter.Prepare(picture, m / 2, m / 10, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    CLCELightCurve simple, advanced;
    simple.SetSimple(1, 0.5, -0.5);
    advanced.SetHistograms(filter.GetBrighteningHistogram(), filter.GetDarkeningHistogram());
    ASSERT_TRUE(advanced.SetAdvancedBrightening(advanced.GetAutomaticBrighteningCompression(), 0.001, 1));
    ASSERT_TRUE(advanced.SetAdvancedDarkening(advanced.GetAutomaticDarkeningCompression(), 0.01, 1));
    const CDIBPtr maxima = filter.GetMaximumMap(), minima = filter.GetMinimumMap();
    // The darkest tenth of the neighbourhoods (by the maximum map), the brightest tenth (by the minimum map).
    const auto percentile = [](const CDIBPtr& map, double fraction) {
        std::vector<long long> counts(256, 0);
        for (int y = 0; y < map->GetHeight(); ++y)
            for (int x = 0; x < map->GetWidth(); ++x)
                ++counts[map->GetScanLine(y)[x]];
        long long wanted = (long long)(fraction * map->GetWidth() * map->GetHeight()), seen = 0;
        for (int level = 0; level < 256; ++level)
            if ((seen += counts[size_t(level)]) >= wanted)
                return level;
        return 255;
    };
    const int darkLevel = percentile(maxima, 0.1), brightLevel = percentile(minima, 0.9);
    int darkPixels = 0;
    const double darkBefore = MeanWhere(picture, maxima, 0, darkLevel, &darkPixels);
    // Makes sure the mean is taken over enough pixels to mean something.
    ASSERT_GT(darkPixels, 1000);
    std::printf("darkest tenth: maximum-map levels up to %d; brightest tenth: minimum-map levels from %d\n",
                darkLevel, brightLevel);
    for (const auto& [name, curve] : {std::pair<const char*, CLCELightCurve*>{"simple", &simple},
                                      std::pair<const char*, CLCELightCurve*>{"advanced", &advanced}})
        for (int perceptual : {0, 1})
        {
            SCOPED_TRACE(std::string(name) + (perceptual ? ", perceptual" : ", linear"));
            // The parameters hold plain pointers into these copies, so they have to live until Run
            // has returned.
            Curve bright = Brightening(*curve), dark = Darkening(*curve);
            CLCEParams params;
            params.brighteningCurve = bright.v;
            params.darkeningCurve = dark.v;
            params.maxMapRadius = m / 2;
            params.minMapRadius = m / 10;
            params.perceptual = perceptual;
            const CDIBPtr lit = filter.Run(picture, params);
            ASSERT_FALSE(lit.IsNull());
            EXPECT_EQ(filter.MapBuildCount(), 1) << "the prepared maps serve every run";
            const double darkAfter = MeanWhere(lit, maxima, 0, darkLevel);
            // Pixels turned black (every channel 0) or white (a channel 255) by the filter.
            int black = 0, white = 0;
            for (int y = 0; y < lit->GetHeight(); ++y)
                for (int x = 0; x < lit->GetWidth(); ++x)
                {
                    const BYTE* o = lit->GetScanLine(y) + 3 * x;
                    const BYTE* i = picture->GetScanLine(y) + 3 * x;
                    // Counts a pixel only if the source was not at that end already, so the
                    // figures show what the filter did and not what the photograph contained.
                    black += std::max({o[0], o[1], o[2]}) == 0 && std::max({i[0], i[1], i[2]}) > 0;
                    white += std::max({o[0], o[1], o[2]}) == 255 && std::max({i[0], i[1], i[2]}) < 255;
                }
            const double pixels = double(flower.width) * flower.height;
            std::printf("%s, perceptual %d: newly black %.4f, newly white %.4f\n", name, perceptual, black / pixels,
                        white / pixels);
            // The simple curves raise the shadows by a fixed amount, so brighter dark areas can be
            // demanded. The advanced ones are held to their predicted clipping instead, with some
            // room above the 1 % and 0.1 %, and only in the linear renders.
            if (curve == &simple)
                EXPECT_GT(darkAfter, darkBefore) << "dark neighbourhoods come out brighter";
            else if (!perceptual)
            {
                // Curves scaled to clip 0.1 % white and 1 % black, as predicted from the histograms.
                EXPECT_LT(black / pixels, 0.015);
                EXPECT_LT(white / pixels, 0.005);
            }
            int changed = 0;
            // Compares the three bytes per pixel and leaves out any padding at the end of a row.
            for (int y = 0; y < lit->GetHeight(); ++y)
                changed += std::memcmp(lit->GetScanLine(y), picture->GetScanLine(y), size_t(3) * flower.width) != 0;
            EXPECT_GT(changed, flower.height / 2) << "rows changed";
            std::printf("%s, perceptual %d: dark neighbourhoods %.1f -> %.1f, bright ones %.1f -> %.1f\n", name,
                        perceptual, darkBefore, darkAfter, MeanWhere(picture, minima, brightLevel, 255),
                        MeanWhere(lit, minima, brightLevel, 255));
            EXPECT_TRUE(SavePng(lit, ArtifactFolder() + "/lighting-flower-" + name +
                                         (perceptual ? "-perceptual" : "-linear") + ".png"));
        }
    EXPECT_TRUE(SavePng(picture, ArtifactFolder() + "/lighting-flower-source.png"));
}
} // namespace light_curve_test
