// The edit-mode effects (colour swap, sunspot, coloured edges, contours,
// topography, outline, granite, sheet metal, mirror, bathroom window, pixel
// explosion, water, rain, wind, linear blur, waves, water drops) on a cut of
// libjxl-testdata's flower: one table of properties over all of them, the
// seeded ones by their seeds, each one's edge cases as tables, linear blur
// and mirror beside libvips, and a contact sheet of every effect at its
// defaults (test-artifacts/edit-effects.png).
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/effects/ColorSwapSunspot.h"
#include "Common/imaging/effects/Directional.h"
#include "Common/imaging/effects/Displacement.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/effects/Rain.h"
#include "Common/imaging/effects/TextureEffects.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Platform/win32/Random.h"

#include "EffectsTestImages.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace effect_family_test {

using namespace effectsimages;

namespace
{
// libjxl-testdata's flower, a 321 × 213 cut, as a 24-bit picture (read once).
CDIBPtr FlowerCut()
{
    static CDIBPtr flower = [] {
        TempFolder folder;
        Ppm ppm;
        if (!PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), ppm))
            return CDIBPtr();
        return FromPpm(ppm);
    }();
    return flower;
}

struct Effect
{
    const char* name;
    std::function<std::unique_ptr<CImageFilter>()> filter;
    std::function<std::unique_ptr<CFilterParams>()> params;
    // A setting beyond its clamp, and the clamped value (nothing when the effect clamps nothing).
    std::function<void(CFilterParams&)> beyond;
    std::function<void(CFilterParams&)> clamped;
    // The record's seed, for the seeded effects.
    std::function<void(CFilterParams&, int)> seed;
    bool repeatable = true; // rain draws new streaks every run
    // The least side the effect makes a picture of: the convolutions of the
    // edge effects need their 3 × 3 kernel inside the picture, and a smaller
    // one gives no picture.
    int leastSide = 1;
};

template <class F, class P>
Effect Make(const char* name, std::function<void(P&)> beyond = nullptr, std::function<void(P&)> clamped = nullptr,
            std::function<void(P&, int)> seed = nullptr)
{
    Effect e;
    e.name = name;
    e.filter = [] { return std::unique_ptr<CImageFilter>(new F); };
    e.params = [] { return std::unique_ptr<CFilterParams>(new P); };
    if (beyond)
    {
        e.beyond = [beyond](CFilterParams& p) { beyond(static_cast<P&>(p)); };
        e.clamped = [clamped](CFilterParams& p) { clamped(static_cast<P&>(p)); };
    }
    if (seed)
        e.seed = [seed](CFilterParams& p, int s) { seed(static_cast<P&>(p), s); };
    return e;
}

std::vector<Effect> Effects()
{
    Effect coloured = Make<CColoredEdges, CColoredEdgesParams>("coloured edges", [](CColoredEdgesParams& p) { p.Intensity = 400; },
                                                               [](CColoredEdgesParams& p) { p.Intensity = 100; });
    coloured.leastSide = 3;
    Effect contours = Make<CContours, CContoursParams>("contours");
    contours.leastSide = 3;
    Effect topography = Make<CTopography, CTopographyParams>("topography");
    topography.leastSide = 3;
    Effect wind = Make<CWind, CWindParams>("wind", [](CWindParams& p) { p.Strength = 300, p.Threshold = 0, p.ChanceOfWind = 500; },
                                           [](CWindParams& p) { p.Strength = 100, p.Threshold = 1, p.ChanceOfWind = 100; },
                                           [](CWindParams& p, int s) { p.RandomSeed = s; });
    wind.leastSide = 3;
    // Lines at an angle share pixels of the first row or column with their
    // neighbours: the same bytes at any thread count there too.
    Effect slanted = Make<CLinearBlur, CLinearBlurParams>("linear blur at 30 degrees");
    slanted.params = [] {
        auto p = std::make_unique<CLinearBlurParams>();
        p->angle = 30;
        return std::unique_ptr<CFilterParams>(std::move(p));
    };
    Effect slantedWaves = Make<CWaves, CWavesParams>("waves at 120 degrees");
    slantedWaves.params = [] {
        auto p = std::make_unique<CWavesParams>();
        p->angle = 120;
        return std::unique_ptr<CFilterParams>(std::move(p));
    };
    Effect rain = Make<CRain, CRainParams>("rain", [](CRainParams& p) { p.opacity = 900; },
                                           [](CRainParams& p) { p.opacity = 255; });
    rain.repeatable = false;
    return {
        Make<CColorSwap, CColorSwapParams>("colour swap", [](CColorSwapParams& p) { p.hueShift = 300, p.tolerance = 4000; },
                                           [](CColorSwapParams& p) { p.hueShift = 100, p.tolerance = 1000; }),
        Make<CSunspot, CSunspotParams>("sunspot", [](CSunspotParams& p) { p.horizontalPosition = 1900, p.size = -5; },
                                       [](CSunspotParams& p) { p.horizontalPosition = 1000, p.size = 0; }),
        coloured,
        contours,
        topography,
        Make<COutline, COutlineParams>("outline"),
        Make<CGranite, CGraniteParams>("granite"),
        Make<CSheetMetal, CSheetMetalParams>("sheet metal", [](CSheetMetalParams& p) { p.angle = 420; },
                                             [](CSheetMetalParams& p) { p.angle = 359; }),
        Make<CMirror, CMirrorParams>("mirror", [](CMirrorParams& p) { p.position = -30; },
                                     [](CMirrorParams& p) { p.position = 1; }),
        Make<CBathroomWindow, CBathroomWindowParams>("bathroom window", [](CBathroomWindowParams& p) { p.stripSize = 70; },
                                                     [](CBathroomWindowParams& p) { p.stripSize = 20; }),
        Make<CPixelExplosion, CPixelExplosionParams>(
            "pixel explosion", [](CPixelExplosionParams& p) { p.strength = 500, p.centerX = 0, p.randomSeed = 5000; },
            [](CPixelExplosionParams& p) { p.strength = 100, p.centerX = 1, p.randomSeed = 999; },
            [](CPixelExplosionParams& p, int s) { p.randomSeed = s; }),
        Make<CWater, CWaterParams>("water"),
        rain,
        wind,
        Make<CLinearBlur, CLinearBlurParams>("linear blur", [](CLinearBlurParams& p) { p.distance = -4; },
                                             [](CLinearBlurParams& p) { p.distance = 1; }),
        Make<CWaves, CWavesParams>("waves"),
        slanted,
        slantedWaves,
        Make<CWaterDrops, CWaterDropsParams>("water drops", nullptr, nullptr,
                                             [](CWaterDropsParams& p, int s) { p.seed = s; }),
    };
}

CDIBPtr RunEffect(const Effect& e, const CDIBPtr& input, const std::function<void(CFilterParams&)>& change = nullptr,
                  int threads = -1)
{
    std::unique_ptr<CImageFilter> filter = e.filter();
    filter->maxThreads = threads;
    std::unique_ptr<CFilterParams> params = e.params();
    if (change)
        change(*params);
    return filter->Run(input, *params);
}

template <class F, class P>
CDIBPtr RunWith(const CDIBPtr& input, const std::function<void(P&)>& change = nullptr)
{
    P p;
    if (change)
        change(p);
    F filter;
    return filter.Run(input, p);
}

CDIBPtr Uniform(int width, int height, BYTE b, BYTE g, BYTE r)
{
    return MakeUniform(width, height, 24, {b, g, r});
}

// Stored pixel (x, row y) of a 24-bit picture.
const BYTE* At(const CDIBPtr& p, int x, int y)
{
    return p->GetScanLine(y) + 3 * size_t(x);
}

bool SameRow(const CDIBPtr& a, int ya, const CDIBPtr& b, int yb)
{
    return std::memcmp(a->GetScanLine(ya), b->GetScanLine(yb), size_t(a->GetWidth()) * 3) == 0;
}
} // namespace

// ---- one table over every effect --------------------------------------------------------------------

TEST(TheEditEffects, keepTheInputsSizeAndFormatAndRepeatTheirBytesAtAnyThreadCount)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (const Effect& e : Effects())
    {
        SCOPED_TRACE(e.name);
        IP_SetKernelThreads(1);
        const CDIBPtr one = RunEffect(e, flower, nullptr, 1);
        IP_SetKernelThreads(8);
        const CDIBPtr eight = RunEffect(e, flower, nullptr, 8);
        IP_SetKernelThreads(0);
        ASSERT_FALSE(one.IsNull());
        ASSERT_FALSE(eight.IsNull());
        EXPECT_EQ(one->GetWidth(), flower->GetWidth());
        EXPECT_EQ(one->GetHeight(), flower->GetHeight());
        EXPECT_EQ(one->GetPixelFormat(), flower->GetPixelFormat());
        EXPECT_FALSE(SamePixels(one, flower)) << "every effect at its defaults changes the photograph";
        if (!e.repeatable)
        {
            EXPECT_FALSE(SamePixels(one, eight)) << "each render shows other rain";
            continue;
        }
        EXPECT_TRUE(SamePixels(one, eight));
        EXPECT_TRUE(SamePixels(RunEffect(e, flower), one));

        // Two threads at once, each its own filter: the seeded draws of one
        // never disturb the other's.
        CDIBPtr a, b;
        std::thread first([&] { a = RunEffect(e, flower); });
        std::thread second([&] { b = RunEffect(e, flower); });
        first.join();
        second.join();
        EXPECT_TRUE(SamePixels(a, one));
        EXPECT_TRUE(SamePixels(b, one));
    }
}

TEST(TheEditEffects, giveNoPictureWhenTheFirstProgressCallCancels)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (const Effect& e : Effects())
    {
        int calls = 0;
        const CDIBPtr out = RunEffect(e, flower, [&](CFilterParams& p) {
            p.progress = [](void* data, int, int) {
                ++*static_cast<int*>(data);
                return 0;
            };
            p.progressData = &calls;
        });
        EXPECT_TRUE(out.IsNull()) << e.name;
        EXPECT_GE(calls, 1) << e.name;
    }
}

TEST(TheEditEffects, holdASettingBeyondItsClampToTheClampsResult)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (const Effect& e : Effects())
    {
        if (!e.beyond)
            continue;
        SCOPED_TRACE(e.name);
        win32::Srand(77); // rain continues the thread's sequence: start both runs alike
        const CDIBPtr beyond = RunEffect(e, flower, e.beyond);
        win32::Srand(77);
        const CDIBPtr clamped = RunEffect(e, flower, e.clamped);
        ASSERT_FALSE(beyond.IsNull());
        ASSERT_FALSE(clamped.IsNull());
        EXPECT_TRUE(SamePixels(beyond, clamped));
    }
}

TEST(TheEditEffects, runOnPicturesOfOneAndFourPixels)
{
    for (int side : {1, 2, 3})
    {
        const CDIBPtr tiny = MakePicture(side, side, 24);
        for (const Effect& e : Effects())
        {
            const CDIBPtr out = RunEffect(e, tiny);
            if (side < e.leastSide)
            {
                EXPECT_TRUE(out.IsNull()) << e.name << " at " << side;
                continue;
            }
            ASSERT_FALSE(out.IsNull()) << e.name << " at " << side;
            EXPECT_EQ(out->GetWidth(), side) << e.name;
            EXPECT_EQ(out->GetHeight(), side) << e.name;
        }
    }
}

TEST(TheEditEffects, convertOtherFormatsAndRefuseThemAtTheKernel)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    const CDIBPtr grey = IP_ConvertDIB(flower, PF_GREY8, nullptr, nullptr, nullptr, 0);
    ASSERT_FALSE(grey.IsNull());
    for (const Effect& e : Effects())
    {
        const CDIBPtr out = RunEffect(e, grey);
        ASSERT_FALSE(out.IsNull()) << e.name;
        EXPECT_EQ(out->GetPixelFormat(), PF_GREY8) << e.name << ": the result goes back to the input's format";
    }
    // A kernel handed a grey picture directly refuses it and leaves the output alone.
    CDIBPtr out = MakeUniform(grey->GetWidth(), grey->GetHeight(), 24, {9, 9, 9});
    const CDIBPtr before = MakeUniform(grey->GetWidth(), grey->GetHeight(), 24, {9, 9, 9});
    CMirrorParams mirror;
    EXPECT_FALSE(CMirror().Kernel(out->GetInfoHeader(), out->GetBits(), grey->GetInfoHeader(), grey->GetBits(), mirror));
    CSunspotParams sunspot;
    EXPECT_FALSE(CSunspot().Kernel(out->GetInfoHeader(), out->GetBits(), flower->GetInfoHeader(), nullptr, sunspot));
    CColorSwapParams wrongClass;
    EXPECT_FALSE(CMirror().Kernel(out->GetInfoHeader(), out->GetBits(), flower->GetInfoHeader(), flower->GetBits(),
                                  wrongClass));
    EXPECT_TRUE(SamePixels(out, before));
}

TEST(TheSeededEditEffects, repeatTheirPictureForASeedAndChangeItForAnother)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (const Effect& e : Effects())
    {
        if (!e.seed)
            continue;
        SCOPED_TRACE(e.name);
        auto seeded = [&](int s) { return RunEffect(e, flower, [&](CFilterParams& p) { e.seed(p, s); }); };
        const CDIBPtr a = seeded(3), b = seeded(3), c = seeded(4);
        ASSERT_FALSE(a.IsNull());
        ASSERT_FALSE(c.IsNull());
        EXPECT_TRUE(SamePixels(a, b));
        EXPECT_FALSE(SamePixels(a, c));
    }
    // Seeds below 1 count as 1.
    const auto explode = [&](int s) {
        return RunWith<CPixelExplosion, CPixelExplosionParams>(flower, [s](CPixelExplosionParams& p) { p.randomSeed = s; });
    };
    EXPECT_TRUE(SamePixels(explode(0), explode(1)));
    const auto wind = [&](int s) { return RunWith<CWind, CWindParams>(flower, [s](CWindParams& p) { p.RandomSeed = s; }); };
    EXPECT_TRUE(SamePixels(wind(0), wind(1)));
}

// ---- colour swap and sunspot -------------------------------------------------------------------------

TEST(TheColourSwap, shiftsTheHuesOfItsBandAndCopiesTheRest)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    EXPECT_TRUE(SamePixels(RunWith<CColorSwap, CColorSwapParams>(flower, [](CColorSwapParams& p) { p.tolerance = 0; }),
                           flower))
        << "no difference is below 0";

    struct Case
    {
        int hueShift;
        BYTE b, g, r; // the pure red's result
    } cases[] = {{100, 255, 255, 0}, {-100, 255, 255, 0}, {0, 0, 0, 255}};
    for (const Case& c : cases)
    {
        const CDIBPtr red = Uniform(4, 3, 0, 0, 255);
        const CDIBPtr out = RunWith<CColorSwap, CColorSwapParams>(red, [&](CColorSwapParams& p) {
            p.targetColor = 0x0000FF;
            p.hueShift = c.hueShift;
            p.tolerance = 100;
        });
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(At(out, 1, 1)[0], c.b) << c.hueShift;
        EXPECT_EQ(At(out, 1, 1)[1], c.g) << c.hueShift;
        EXPECT_EQ(At(out, 1, 1)[2], c.r) << c.hueShift;
    }
    // A blue pixel lies outside a red band of 0.1 turns and stays.
    const CDIBPtr blue = Uniform(2, 2, 255, 0, 0);
    EXPECT_TRUE(SamePixels(RunWith<CColorSwap, CColorSwapParams>(blue, [](CColorSwapParams& p) {
                               p.targetColor = 0x0000FF, p.tolerance = 100, p.hueShift = 100;
                           }),
                           blue));
}

TEST(TheSunspot, isWhiteAtItsCentreAndFallsAsOneOverTheDistance)
{
    const CDIBPtr grey = Uniform(200, 100, 40, 40, 40);
    EXPECT_TRUE(SamePixels(RunWith<CSunspot, CSunspotParams>(grey, [](CSunspotParams& p) { p.size = 0; }), grey));
    const CDIBPtr out = RunWith<CSunspot, CSunspotParams>(grey, [](CSunspotParams& p) {
        p.horizontalPosition = 250, p.verticalPosition = 300, p.size = 1;
    });
    ASSERT_FALSE(out.IsNull());
    // The centre: column trunc(0.25 · 200) = 50, stored row trunc(0.3 · 100) = 30.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(At(out, 50, 30)[c], 255);
    // R = diagonal × 0.1 ≈ 22.36; at distance 10 the brightness is trunc(π/2 · R / 10) = 3.
    EXPECT_EQ(At(out, 60, 30)[0], 40 + 3);
    EXPECT_EQ(At(out, 50, 70)[0], 40) << "beyond the radius the picture stays";
}

// ---- edges and contours ------------------------------------------------------------------------------

TEST(TheColouredEdges, pullPixelsTowardTheColourAsStronglyAsTheEdgeIs)
{
    // A flat picture has no edge under the Sobel kernel: nothing changes.
    const CDIBPtr flat = Uniform(30, 20, 90, 120, 150);
    EXPECT_TRUE(SamePixels(RunWith<CColoredEdges, CColoredEdgesParams>(flat), flat));

    // A white line on black, found by a kernel that answers 255 on it.
    CDIBPtr line = Uniform(30, 20, 0, 0, 0);
    for (int x = 0; x < 30; ++x)
        std::memset(line->GetScanLine(10) + 3 * x, 255, 3);
    const CDIBPtr out = RunWith<CColoredEdges, CColoredEdgesParams>(line, [](CColoredEdgesParams& p) {
        p.Intensity = 1;
        p.Color = 0x000000;
        p.Use_Blur = 0;
        p.Edge_Filters = ConvolutionKernel{};
        p.Edge_Filters.size = 3;
        p.Edge_Filters.divisor = 1;
        p.Edge_Filters.kernel[4] = 1; // the identity: the edge is the pixel itself
    });
    ASSERT_FALSE(out.IsNull());
    // w = 765 / 2304 of the way from 255 to 0: 255 - trunc(0.332 · 255) = 171.
    EXPECT_EQ(At(out, 15, 10)[0], 255 - int(765.0 / 2304 * 255));
    EXPECT_EQ(At(out, 15, 5)[0], 0);
}

TEST(TheContours, drawBandBordersAndTopographyUsesPlainEdges)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    const CDIBPtr coloured = RunWith<CContours, CContoursParams>(flower);
    const CDIBPtr plain = RunWith<CContours, CContoursParams>(flower, [](CContoursParams& p) { p.plainEdges = 1; });
    ASSERT_FALSE(coloured.IsNull());
    ASSERT_FALSE(plain.IsNull());
    EXPECT_FALSE(SamePixels(coloured, plain));
    // Topography is contours with plain edges at its own radius and levels.
    const CDIBPtr topo = RunWith<CTopography, CTopographyParams>(flower);
    const CDIBPtr same = RunWith<CContours, CContoursParams>(flower, [](CContoursParams& p) {
        p.blurRadius = 5, p.levels = 7, p.plainEdges = 1, p.edgeStrength = 3, p.edgeColor = 0x123456;
    });
    EXPECT_TRUE(SamePixels(topo, same));
    // A record of another class stands for a missing one.
    CContoursParams other;
    EXPECT_TRUE(CTopography().Run(flower, other).IsNull());
}

TEST(TheOutline, paintsEdgesAndTheRestInTheirColours)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    struct Case
    {
        const char* what;
        int threshold, keepEdges, edgeColour, keepElsewhere, background;
        bool single; // one colour all over
    } cases[] = {
        {"equal colours, nothing kept", 50, 0, 0x203040, 0, 0x203040, true},
        {"threshold 255 finds no edge", 255, 1, 0, 0, 0x0000FF, true},
        {"defaults keep the edges only", 50, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        const CDIBPtr out = RunWith<COutline, COutlineParams>(flower, [&](COutlineParams& p) {
            p.threshold = c.threshold, p.keepColorOnEdges = c.keepEdges, p.edgeColor = c.edgeColour;
            p.keepColorElsewhere = c.keepElsewhere, p.backgroundColor = c.background;
        });
        ASSERT_FALSE(out.IsNull()) << c.what;
        const CDIBPtr one = Uniform(out->GetWidth(), out->GetHeight(), BYTE(c.background >> 16),
                                    BYTE(c.background >> 8), BYTE(c.background));
        EXPECT_EQ(SamePixels(out, one), c.single) << c.what;
    }
}

// ---- granite and sheet metal -------------------------------------------------------------------------

TEST(TheGranite, keepsItsCloudsWhenOnlyTheLightTurns)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    CGranite granite;
    granite.EnableCaching(1);
    // One runner, so that the calls counted are the stages' own and not how
    // the rows fell among the workers.
    IP_SetKernelThreads(1);
    int calls = 0;
    auto run = [&](int angle) {
        CGraniteParams p;
        p.lightAngle = angle;
        p.progress = [](void* data, int, int) {
            ++*static_cast<int*>(data);
            return 1;
        };
        p.progressData = &calls;
        calls = 0;
        CDIBPtr out = granite.Run(flower, p);
        return std::make_pair(out, calls);
    };
    const auto [first, firstCalls] = run(0);
    const auto [second, secondCalls] = run(90);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_FALSE(SamePixels(first, second)) << "the relief is lit from another side";
    IP_SetKernelThreads(0);
    EXPECT_LT(secondCalls, firstCalls) << "the clouds come from the cache";
    // A fresh filter with the same light gives the same picture.
    EXPECT_TRUE(SamePixels(second, RunWith<CGranite, CGraniteParams>(flower, [](CGraniteParams& q) { q.lightAngle = 90; })));
}

TEST(TheSheetMetal, refusesABlurRadiusOutsideItsRangeAndLeavesNoPixelUnwritten)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (int radius : {0, 249, -3})
        EXPECT_TRUE((RunWith<CSheetMetal, CSheetMetalParams>(flower, [radius](CSheetMetalParams& p) {
                        p.blurRadius = radius;
                    }).IsNull()))
            << radius;
    // A flat line is one band: its ends the band colour, its middle the
    // metal colour. On a line 200 × 38, 50, 90 the entry of 50 ends the first
    // band and is painted with it (weight 1); the last entry then starts a
    // band that no later entry ends, so it is not painted.
    CDIBPtr line = Uniform(40, 1, 200, 200, 200);
    std::memset(line->GetScanLine(0) + 3 * 38, 50, 3);
    std::memset(line->GetScanLine(0) + 3 * 39, 90, 3);
    CSheetMetalParams p;
    p.angle = 0;
    p.metalColor = 0; // black
    CDIBPtr out = MakeUniform(40, 1, 24, {7, 7, 7});
    ASSERT_TRUE(CSheetMetal::ShadeBands(effects::View(out), effects::View(line), p));
    EXPECT_EQ(At(out, 0, 0)[0], 200);
    EXPECT_LT(At(out, 19, 0)[0], 20);
    EXPECT_EQ(At(out, 38, 0)[0], 50);
    EXPECT_EQ(At(out, 39, 0)[0], 7);
    // Through the filter such pixels keep their posterised colour: on a
    // picture one pixel wide every line at 0° has one entry and none is
    // painted, so the result is the posterised blur of a flat picture.
    const CDIBPtr column = Uniform(1, 30, 200, 120, 40);
    const CDIBPtr filtered = RunWith<CSheetMetal, CSheetMetalParams>(column, [](CSheetMetalParams& q) { q.angle = 0; });
    CPosterizeParams posterize;
    posterize.levels = 5;
    EXPECT_TRUE(SamePixels(filtered, CPosterize().Run(column, posterize)));
}

// ---- displacements -----------------------------------------------------------------------------------

TEST(TheMirror, reflectsTheLargerSideOverTheSmaller)
{
    const CDIBPtr pattern = MakePicture(100, 60, 24);
    const CDIBPtr out = RunWith<CMirror, CMirrorParams>(pattern);
    ASSERT_FALSE(out.IsNull());
    for (int y : {0, 31, 59})
        for (int x = 0; x < 100; ++x)
        {
            const int from = x >= 50 ? 100 - x : x;
            ASSERT_EQ(std::memcmp(At(out, x, y), At(pattern, from, y), 3), 0) << x << "," << y;
        }
    EXPECT_TRUE(SamePixels(RunWith<CMirror, CMirrorParams>(pattern, [](CMirrorParams& p) { p.position = 1000; }), pattern));
    // A line below the middle keeps the upper side: rows from 0 to the line read above it.
    const CDIBPtr rows = RunWith<CMirror, CMirrorParams>(pattern, [](CMirrorParams& p) {
        p.position = 200, p.verticalLine = 0;
    });
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(SameRow(rows, i, pattern, i <= 12 ? 24 - i : i)) << i;
}

TEST(TheBathroomWindow, shiftsEachStripBackByHalfAStrip)
{
    const CDIBPtr pattern = MakePicture(100, 8, 24);
    const CDIBPtr out = RunWith<CBathroomWindow, CBathroomWindowParams>(pattern);
    ASSERT_FALSE(out.IsNull());
    const struct
    {
        int column, source;
    } columns[] = {{0, 0}, {9, 9}, {10, 11}, {17, 25}, {18, 9}, {35, 43}, {36, 27}, {99, 99}};
    for (const auto& c : columns)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(std::memcmp(At(out, c.column, y), At(pattern, c.source, y), 3), 0) << c.column;
    // Strips across the picture shift rows.
    const CDIBPtr tall = MakePicture(6, 100, 24);
    const CDIBPtr rows = RunWith<CBathroomWindow, CBathroomWindowParams>(tall, [](CBathroomWindowParams& p) {
        p.horizontalStrips = 1;
    });
    EXPECT_TRUE(SameRow(rows, 10, tall, 11));
    EXPECT_TRUE(SameRow(rows, 0, tall, 0));
}

TEST(ThePixelExplosion, withoutScatterCopiesThePictureYetDrawsOnePerPixel)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    win32::Srand(1);
    const int expectedNext = [&] {
        for (int i = 0; i < flower->GetWidth() * flower->GetHeight(); ++i)
            win32::Rand();
        return win32::Rand();
    }();
    const CDIBPtr still = RunWith<CPixelExplosion, CPixelExplosionParams>(flower, [](CPixelExplosionParams& p) {
        p.scatterHorizontally = p.scatterVertically = 0;
    });
    EXPECT_TRUE(SamePixels(still, flower));
    EXPECT_EQ(win32::Rand(), expectedNext);
}

TEST(TheWater, reflectsTheRowsAboveItsLineAndKeepsThemBitForBit)
{
    const CDIBPtr pattern = MakePicture(50, 100, 24);
    const CDIBPtr out = RunWith<CWater, CWaterParams>(pattern);
    ASSERT_FALSE(out.IsNull());
    for (int i = 21; i < 100; ++i)
        ASSERT_TRUE(SameRow(out, i, pattern, i)) << i;
    EXPECT_FALSE(SameRow(out, 10, pattern, 10));
    // A water line at 0 darkens row 0 by 20 and moves nothing.
    const CDIBPtr dry = RunWith<CWater, CWaterParams>(pattern, [](CWaterParams& p) { p.waterHeight = 0; });
    ASSERT_FALSE(dry.IsNull());
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(SameRow(dry, i, pattern, i)) << i;
    for (int x = 0; x < 50; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(At(dry, x, 0)[c], std::max(0, At(pattern, x, 0)[c] - 20)) << x;
    // No wave (amplitude 0): row i reads row 2E - i, darkened by 20.
    const CDIBPtr calm = RunWith<CWater, CWaterParams>(pattern, [](CWaterParams& p) { p.amplitude = 0; });
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(At(calm, x, 5)[1], std::max(0, At(pattern, x, 35)[1] - 20));
}

// ---- rain, wind and linear blur ----------------------------------------------------------------------

TEST(TheRain, showsTheBackgroundWhereNoStreakFalls)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    EXPECT_TRUE(SamePixels(RunWith<CRain, CRainParams>(flower, [](CRainParams& p) { p.amount = 0, p.blurRadius = 0; }),
                           flower));
    CGaussianBlurParams blur;
    blur.radius = 3;
    const CDIBPtr soft = CGaussianBlur().Run(flower, blur);
    EXPECT_TRUE(SamePixels(RunWith<CRain, CRainParams>(flower, [](CRainParams& p) { p.opacity = 0; }), soft));
    EXPECT_TRUE(SamePixels(RunWith<CRain, CRainParams>(flower, [](CRainParams& p) { p.amount = 0; }), soft));
    // Streaks brighten toward the rain colour.
    const CDIBPtr black = Uniform(100, 100, 0, 0, 0);
    const CDIBPtr wet = RunWith<CRain, CRainParams>(black, [](CRainParams& p) { p.opacity = 255, p.blurRadius = 0; });
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            lit += At(wet, x, y)[0] > 0;
    EXPECT_GT(lit, 100);
}

TEST(TheWind, drawsNoStreakWithoutAnEdgeStrongEnough)
{
    // A soft ramp has no edge of 255.
    CDIBPtr ramp = Uniform(80, 60, 0, 0, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            std::memset(ramp->GetScanLine(y) + 3 * x, x, 3);
    EXPECT_TRUE(SamePixels(RunWith<CWind, CWindParams>(ramp, [](CWindParams& p) { p.Threshold = 255; }), ramp));
    const CDIBPtr background = RunWith<CWind, CWindParams>(ramp, [](CWindParams& p) {
        p.Threshold = 255, p.UseOriginalBGColor = 0, p.BGColor = 0x204060;
    });
    EXPECT_TRUE(SamePixels(background, Uniform(80, 60, 0x20, 0x40, 0x60)));
    // A bright square on black starts streaks at its edges (never on the border) that reach beyond it.
    CDIBPtr square = Uniform(80, 60, 0, 0, 0);
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 50; ++x)
            std::memset(square->GetScanLine(y) + 3 * x, 255, 3);
    const CDIBPtr windy = RunWith<CWind, CWindParams>(square, [](CWindParams& p) {
        p.Angle = 0, p.ChanceOfWind = 100, p.Strength = 100;
    });
    int streaked = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if ((x < 30 || x >= 50) && At(windy, x, y)[0] > 0)
                ++streaked;
    EXPECT_GT(streaked, 0);
}

TEST(TheLinearBlur, averagesAlongItsLinesAndCopiesAtDistanceOne)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    for (int angle : {0, 30, 135, 200, 300})
        EXPECT_TRUE(SamePixels(RunWith<CLinearBlur, CLinearBlurParams>(flower, [angle](CLinearBlurParams& p) {
                                   p.angle = angle, p.distance = 1;
                               }),
                               flower))
            << angle;
    // A line shorter than the distance averages only its own pixels: a
    // picture one column wide at 90° is a mean of the column.
    const CDIBPtr narrow = MakePicture(3, 4, 24);
    const CDIBPtr out = RunWith<CLinearBlur, CLinearBlurParams>(narrow, [](CLinearBlurParams& p) { p.distance = 500; });
    ASSERT_FALSE(out.IsNull());
    EXPECT_FALSE(SamePixels(out, narrow));
}

TEST(TheLinearBlur, atZeroDegreesIsTheOneSidedMeanLibvipsConvolvesTo)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    const int distance = 12;
    const CDIBPtr ours = RunWith<CLinearBlur, CLinearBlurParams>(flower, [&](CLinearBlurParams& p) {
        p.distance = distance;
    });
    ASSERT_FALSE(ours.IsNull());
    TempFolder folder;
    const std::string in = folder.File("in.ppm"), out = folder.File("out.ppm"), mask = folder.File("mask.mat");
    const int w = flower->GetWidth(), h = flower->GetHeight();
    ASSERT_TRUE(WritePpm(in, w, h, TopDownRGB(flower)));
    std::vector<double> weights(size_t(2 * distance - 1), 0.0);
    for (int i = 0; i < distance; ++i)
        weights[size_t(i)] = 1.0;
    ASSERT_TRUE(WriteVipsMask(mask, weights));
    // The mean in floating point, its floor, back to bytes (the integer
    // path of libvips 8.14 approximates: up to 2 levels above the mean).
    const std::string sum = folder.File("sum.v"), low = folder.File("low.v");
    ASSERT_EQ(RunPeer("vips conv " + in + " " + sum + " " + mask + " --precision float && vips round " + sum + " " +
                      low + " floor && vips cast " + low + " " + out + " uchar"),
              0);
    int pw = 0, ph = 0;
    std::vector<BYTE> peer;
    ASSERT_TRUE(ReadPpm(out, pw, ph, peer));
    ASSERT_EQ(pw, w);
    const std::vector<BYTE> mine = TopDownRGB(ours);
    int worst = 0, wx = 0, wy = 0;
    // Away from the line ends: the window lies wholly inside the row.
    for (int y = 0; y < h; ++y)
        for (int x = distance - 1; x < w - distance; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const size_t i = (size_t(y) * w + x) * 3 + c;
                if (std::abs(int(mine[i]) - int(peer[i])) > worst)
                    worst = std::abs(int(mine[i]) - int(peer[i])), wx = x, wy = y;
            }
    EXPECT_LE(worst, 1) << "at " << wx << "," << wy;
    // Every pixel, line ends too: the floor of the mean of itself and the
    // pixels to its left in the window that lie in the row.
    const std::vector<BYTE> rgb = TopDownRGB(flower);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0, n = 0;
                for (int t = 0; t < distance && x - t >= 0; ++t, ++n)
                    sum += rgb[(size_t(y) * w + x - t) * 3 + c];
                wrong += mine[(size_t(y) * w + x) * 3 + c] != sum / n;
            }
    EXPECT_EQ(wrong, 0);
    // A full turn back takes the projection's lines, which are the rows
    // again (its slope is below 1e-8): the same picture as the rows' own path.
    EXPECT_TRUE(SamePixels(ours, RunWith<CLinearBlur, CLinearBlurParams>(flower, [&](CLinearBlurParams& p) {
                               p.angle = -360, p.distance = distance;
                           })));
}

TEST(TheMirror, equalsTheLargerHalfFlippedAndInsertedByLibvips)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    TempFolder folder;
    const int w = flower->GetWidth(), h = flower->GetHeight(); // 321 × 213
    const std::string in = folder.File("in.ppm");
    ASSERT_TRUE(WritePpm(in, w, h, TopDownRGB(flower)));
    struct Case
    {
        bool vertical;
        std::string peer; // from in.ppm into out.ppm
    } cases[] = {
        // mx = 160: columns 161-320 take columns 159-0.
        {true, "vips crop IN HALF.v 0 0 160 213 && vips flip HALF.v FLIP.v horizontal && vips insert IN FLIP.v OUT 161 0"},
        // my = 106 stored rows from the bottom: the top rows 0-105 take the bottom rows 212-107.
        {false, "vips crop IN HALF.v 0 107 321 106 && vips flip HALF.v FLIP.v vertical && vips insert IN FLIP.v OUT 0 0"},
    };
    for (const Case& c : cases)
    {
        std::string command = c.peer;
        // Searches on after each replacement: the test folder's random name may hold "IN" itself.
        auto replace = [&](const std::string& from, const std::string& to) {
            for (size_t at = 0; (at = command.find(from, at)) != std::string::npos; at += to.size())
                command.replace(at, from.size(), to);
        };
        replace("IN", in);
        replace("OUT", folder.File("out.ppm"));
        replace("HALF.v", folder.File("half.v"));
        replace("FLIP.v", folder.File("flip.v"));
        ASSERT_EQ(RunPeer(command), 0) << command;
        int pw = 0, ph = 0;
        std::vector<BYTE> peer;
        ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), pw, ph, peer));
        const CDIBPtr ours = RunWith<CMirror, CMirrorParams>(flower, [&](CMirrorParams& p) { p.verticalLine = c.vertical; });
        ASSERT_FALSE(ours.IsNull());
        EXPECT_EQ(TopDownRGB(ours), peer) << (c.vertical ? "vertical" : "horizontal");
    }
}

// ---- waves and water drops ---------------------------------------------------------------------------

TEST(TheWaves, withAWavelengthOfZeroShowTheFillOrTheUnshiftedPicture)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    const CDIBPtr filled = RunWith<CWaves, CWavesParams>(flower, [](CWavesParams& p) {
        p.wavelength = 0, p.fillRed = 10, p.fillGreen = 20, p.fillBlue = 30;
    });
    EXPECT_TRUE(SamePixels(filled, Uniform(flower->GetWidth(), flower->GetHeight(), 30, 20, 10)));
    const CDIBPtr kept = RunWith<CWaves, CWavesParams>(flower, [](CWavesParams& p) { p.wavelength = 0, p.keepEdges = 1; });
    EXPECT_TRUE(SamePixels(kept, flower));
    // Without amplitude the sine moves nothing but the half it rounds by.
    const CDIBPtr still = RunWith<CWaves, CWavesParams>(flower, [](CWavesParams& p) { p.amplitude = 0; });
    EXPECT_TRUE(SamePixels(still, flower));
}

TEST(TheWaterDrops, placeDropsThatNeverTouchAndAreAtLeastFivePixelsAcross)
{
    struct Case
    {
        int count, size, seed;
    } cases[] = {{300, 150, 1}, {2000, 400, 9}, {50, 0, 3}};
    for (const Case& c : cases)
    {
        CWaterDropsParams p;
        p.dropCount = c.count, p.dropSize = c.size, p.seed = c.seed;
        const auto drops = CWaterDrops::PlaceDrops(p, 321, 213);
        ASSERT_FALSE(drops.empty());
        EXPECT_EQ(drops.size(), CWaterDrops::PlaceDrops(p, 321, 213).size());
        for (size_t i = 0; i < drops.size(); ++i)
        {
            EXPECT_GE(drops[i].radius, 5);
            for (size_t j = i + 1; j < drops.size(); ++j)
            {
                const auto& a = drops[i];
                const auto& b = drops[j];
                const bool apart = a.x + a.radius < b.x - b.radius || b.x + b.radius < a.x - a.radius ||
                                   a.y + a.radius < b.y - b.radius || b.y + b.radius < a.y - a.radius;
                ASSERT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

TEST(TheWaterDrops, shadeAndMagnifyOnlyInsideTheirDiscs)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    EXPECT_TRUE(SamePixels(RunWith<CWaterDrops, CWaterDropsParams>(flower, [](CWaterDropsParams& p) {
                               p.magnification = -10;
                           }),
                           flower))
        << "a negative magnification neither refracts nor shades";
    CWaterDropsParams p;
    const CDIBPtr wet = RunWith<CWaterDrops, CWaterDropsParams>(flower);
    const auto drops = CWaterDrops::PlaceDrops(p, flower->GetWidth(), flower->GetHeight());
    for (int y = 0; y < flower->GetHeight(); ++y)
        for (int x = 0; x < flower->GetWidth(); ++x)
        {
            const bool inDrop = std::any_of(drops.begin(), drops.end(), [&](const CWaterDrops::Drop& d) {
                return std::hypot(x - d.x, y - d.y) < d.radius;
            });
            if (!inDrop)
                ASSERT_EQ(std::memcmp(At(wet, x, y), At(flower, x, y), 3), 0) << x << "," << y;
        }
    // The shading table from the outside in.
    struct Shade
    {
        double g, e;
        int change;
    } shades[] = {{-1.0, 0.95, -80}, {0.1, 0.95, -40}, {-1.0, 0.85, -40}, {0.0, 0.85, -30}, {-1.0, 0.75, -20},
                  {2.0, 0.75, 60},   {-1.0, 0.65, -20}, {-0.1, 0.65, 20}, {-0.3, 0.55, 30}, {-1.0, 0.45, 40},
                  {-1.0, 0.35, 30},  {-1.0, 0.25, 20},  {-1.0, 0.1, 0},   {1.0, 0.95, 0}};
    for (const Shade& s : shades)
        EXPECT_EQ(CWaterDrops::ShadeChange(s.g, s.e * 10, 10), s.change) << s.g << " " << s.e;
}

// ---- the contact sheet -------------------------------------------------------------------------------

TEST(TheEditEffects, drawAContactSheetOfEveryEffectAtItsDefaults)
{
    const CDIBPtr flower = FlowerCut();
    ASSERT_FALSE(flower.IsNull());
    std::vector<CDIBPtr> pictures{flower};
    for (const Effect& e : Effects())
    {
        pictures.push_back(RunEffect(e, flower));
        ASSERT_FALSE(pictures.back().IsNull()) << e.name;
    }
    constexpr int kGap = 4, kColumns = 6;
    const int w = flower->GetWidth(), h = flower->GetHeight();
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * w + (kColumns + 1) * kGap, height = rows * h + (rows + 1) * kGap;
    std::vector<BYTE> sheet(size_t(width) * height * 3, 128);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const std::vector<BYTE> rgb = TopDownRGB(pictures[i]);
        const int x0 = kGap + int(i % kColumns) * (w + kGap), y0 = kGap + int(i / kColumns) * (h + kGap);
        for (int y = 0; y < h; ++y)
            std::memcpy(&sheet[(size_t(y0 + y) * width + x0) * 3], &rgb[size_t(y) * w * 3], size_t(w) * 3);
    }
    const std::string png = SaveArtifact("edit-effects.png", width, height, sheet);
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(std::filesystem::exists(png));
}

} // namespace effect_family_test
