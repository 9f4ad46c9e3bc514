// The texture and distortion effects (weave, dauber, shift, scattered tiles,
// blinds, pixelate, spread, vignette, furry edges, swirl, ripple, stained
// glass, clouds, glowing edges, old photo, zoom and radial blur) on a cut of
// libjxl-testdata's flower: one table of properties over all of them, the
// seeded ones by their seeds, each one's edge cases, pixelate beside libvips,
// and contact sheets of every effect (test-artifacts/*.png).
#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CentreBlurs.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/FurryEdges.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/imaging/Vignette.h"
#include "Platform/win32/Random.h"

#include "FilterTestImages.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace artistic_filters_test {

using namespace testimages;

namespace
{
// libjxl-testdata's flower, a 321 × 213 cut, as a 24-bit picture (read once).
CDIBPtr Flower()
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

int Cancel(void*, int, int)
{
    return 0;
}

// The clouds as the edit panel runs them from its controls' first positions.
CCloudParams PanelClouds()
{
    CCloudParams p;
    p.persistence = 80.0 / 100;
    p.frequency = 33.0 / 1000;
    p.sharpness = 0.9 + 99.0 / 1000;
    return p;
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
};

template <class F, class P>
Effect Make(const char* name, std::function<void(P&)> beyond = nullptr, std::function<void(P&)> clamped = nullptr,
            std::function<void(P&, int)> seed = nullptr, std::function<void(P&)> defaults = nullptr)
{
    Effect e;
    e.name = name;
    e.filter = [] { return std::unique_ptr<CImageFilter>(new F); };
    e.params = [defaults] {
        auto p = std::make_unique<P>();
        if (defaults)
            defaults(*p);
        return std::unique_ptr<CFilterParams>(std::move(p));
    };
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
    return {
        Make<CWeave, CWeaveParams>("weave"),
        Make<CDauber, CDauberParams>("dauber", nullptr, nullptr, [](CDauberParams& p, int s) { p.seed = s; }),
        Make<CShift, CShiftParams>("shift", [](CShiftParams& p) { p.shiftAmount = 5000, p.angle = 400; },
                                   [](CShiftParams& p) { p.shiftAmount = 1000, p.angle = 359; },
                                   [](CShiftParams& p, int s) { p.seed = s; }),
        Make<CScatteredTiles, CScatteredTilesParams>(
            "scattered tiles", [](CScatteredTilesParams& p) { p.scatter = 4000, p.seed = 5000; },
            [](CScatteredTilesParams& p) { p.scatter = 1000, p.seed = 999; },
            [](CScatteredTilesParams& p, int s) { p.seed = s; }),
        Make<CBlinds, CBlindsParams>("blinds", [](CBlindsParams& p) { p.opacity = 150, p.slatWidth = -4; },
                                     [](CBlindsParams& p) { p.opacity = 99, p.slatWidth = 1; }),
        Make<CPixelate, CPixelateParams>("pixelate", [](CPixelateParams& p) { p.cellWidth = 900; },
                                         [](CPixelateParams& p) { p.cellWidth = 100; }),
        Make<CSpread, CSpreadParams>("spread", [](CSpreadParams& p) { p.horizontalSpread = 3000, p.verticalSpread = -7; },
                                     [](CSpreadParams& p) { p.horizontalSpread = 1000, p.verticalSpread = 1; },
                                     [](CSpreadParams& p, int s) { p.seed = s; }, [](CSpreadParams& p) { p.seed = 1; }),
        Make<CVignette, CVignetteParams>("vignette"),
        Make<CFurryEdges, CFurryEdgesParams>("furry edges", [](CFurryEdgesParams& p) { p.frequency = 4000, p.furLength = 0; },
                                             [](CFurryEdgesParams& p) { p.frequency = 1000, p.furLength = 1; },
                                             [](CFurryEdgesParams& p, int s) { p.randomSeed = s; }),
        Make<CSwirl, CSwirlParams>("swirl", [](CSwirlParams& p) { p.twist = 900, p.power = -3; },
                                   [](CSwirlParams& p) { p.twist = 200, p.power = 1; }),
        Make<CRipple, CRippleParams>("ripple", [](CRippleParams& p) { p.amplitude = 700, p.shading = -20; },
                                     [](CRippleParams& p) { p.amplitude = 100, p.shading = 0; }),
        Make<CStainedGlass, CStainedGlassParams>("stained glass", nullptr, nullptr,
                                                 [](CStainedGlassParams& p, int s) { p.seed = s; }),
        Make<CClouds, CCloudParams>("clouds", nullptr, nullptr, nullptr, [](CCloudParams& p) { p = PanelClouds(); }),
        Make<CGlowingEdges, CGlowingEdgesParams>("glowing edges", [](CGlowingEdgesParams& p) { p.brightness = 5000; },
                                                 [](CGlowingEdgesParams& p) { p.brightness = 1000; }),
        Make<COld, COldParams>("old photo", [](COldParams& p) { p.strength = -40; }, [](COldParams& p) { p.strength = 0; }),
        Make<CZoomBlur, CZoomBlurParams>("zoom blur"),
        Make<CRadialBlur, CRadialBlurParams>("radial blur"),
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

// The pictures side by side, `columns` to a row, with a 4-pixel grey gap.
std::vector<BYTE> ContactSheet(const std::vector<CDIBPtr>& pictures, int columns, int& width, int& height)
{
    constexpr int kGap = 4;
    const int w = pictures[0]->GetWidth(), h = pictures[0]->GetHeight();
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    width = columns * w + (columns + 1) * kGap;
    height = rows * h + (rows + 1) * kGap;
    std::vector<BYTE> sheet(size_t(width) * height * 3, 128);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const std::vector<BYTE> rgb = TopDownRGB(pictures[i]);
        const int x0 = kGap + int(i % columns) * (w + kGap), y0 = kGap + int(i / columns) * (h + kGap);
        for (int y = 0; y < h; ++y)
            std::memcpy(&sheet[(size_t(y0 + y) * width + x0) * 3], &rgb[size_t(y) * w * 3], size_t(w) * 3);
    }
    return sheet;
}
} // namespace

TEST(TheTextureEffects, keepTheInputsSizeAndFormatAndRepeatTheirBytesAtAnyThreadCount)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    for (const Effect& e : Effects())
    {
        SCOPED_TRACE(e.name);
        IP_SetKernelThreads(1);
        const CDIBPtr one = RunEffect(e, flower, nullptr, 1);
        IP_SetKernelThreads(8);
        const CDIBPtr eight = RunEffect(e, flower, nullptr, 8);
        const CDIBPtr again = RunEffect(e, flower, nullptr, 8);
        IP_SetKernelThreads(0);
        ASSERT_FALSE(one.IsNull());
        EXPECT_EQ(one->GetWidth(), flower->GetWidth());
        EXPECT_EQ(one->GetHeight(), flower->GetHeight());
        EXPECT_EQ(one->GetPixelFormat(), flower->GetPixelFormat());
        EXPECT_TRUE(SamePixels(one, eight));
        EXPECT_TRUE(SamePixels(eight, again));
        // Every effect changes the photograph.
        EXPECT_FALSE(SamePixels(one, flower));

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

TEST(TheTextureEffects, giveNoPictureWhenTheFirstProgressCallCancels)
{
    const CDIBPtr flower = Flower();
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

TEST(TheTextureEffects, holdASettingBeyondItsRangeToTheRangesEnd)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    int checked = 0;
    for (const Effect& e : Effects())
    {
        if (!e.beyond)
            continue;
        const CDIBPtr beyond = RunEffect(e, flower, e.beyond);
        const CDIBPtr clamped = RunEffect(e, flower, e.clamped);
        ASSERT_FALSE(clamped.IsNull()) << e.name;
        EXPECT_TRUE(SamePixels(beyond, clamped)) << e.name;
        EXPECT_FALSE(SamePixels(clamped, RunEffect(e, flower))) << e.name;
        ++checked;
    }
    EXPECT_EQ(checked, 10);
}

TEST(TheTextureEffects, runOnPicturesOfOneAndFourPixels)
{
    for (int side : {1, 2})
    {
        const CDIBPtr tiny = MakePicture(side, side, 24);
        for (const Effect& e : Effects())
        {
            const CDIBPtr out = RunEffect(e, tiny);
            // Sobel-based effects need 3 × 3 and fail; every other keeps the size.
            if (!out.IsNull())
            {
                EXPECT_EQ(out->GetWidth(), side) << e.name;
                EXPECT_EQ(out->GetHeight(), side) << e.name;
            }
        }
    }
}

TEST(TheSeededEffects, repeatTheirPictureForASeedAndChangeItForAnother)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    int seeded = 0;
    for (const Effect& e : Effects())
    {
        if (!e.seed)
            continue;
        ++seeded;
        const auto seed = [&](int s) { return [&, s](CFilterParams& p) { e.seed(p, s); }; };
        win32::Srand(12345); // what the thread drew before does not matter
        const CDIBPtr a = RunEffect(e, flower, seed(7));
        win32::Rand();
        const CDIBPtr b = RunEffect(e, flower, seed(7));
        const CDIBPtr c = RunEffect(e, flower, seed(8));
        EXPECT_TRUE(SamePixels(a, b)) << e.name;
        EXPECT_FALSE(SamePixels(a, c)) << e.name;
    }
    EXPECT_EQ(seeded, 6); // dauber, shift, tiles, spread, furry edges, stained glass
}

// ---- edge cases ------------------------------------------------------------------------------

TEST(TheDistortions, leaveThePictureAsItIsWhereNothingMovesIt)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    struct Case
    {
        const char* what;
        std::function<CDIBPtr()> run;
    };
    const Case cases[] = {
        {"swirl twist 0", [&] { CSwirl f; CSwirlParams p; p.twist = 0; return f.Run(flower, p); }},
        {"swirl radius 0", [&] { CSwirl f; CSwirlParams p; p.radius = 0; return f.Run(flower, p); }},
        {"ripple without movement or shading",
         [&] { CRipple f; CRippleParams p; p.moveX = p.moveY = 0; p.shading = 0; return f.Run(flower, p); }},
        {"zoom blur amount 0", [&] { CZoomBlur f; CZoomBlurParams p; p.amount = 0; return f.Run(flower, p); }},
        {"radial blur angle 0", [&] { CRadialBlur f; CRadialBlurParams p; p.angle = 0; return f.Run(flower, p); }},
        {"radial blur angle 0 about a corner",
         [&] { CRadialBlur f; CRadialBlurParams p; p.angle = 0; p.centerX = p.centerY = 0; return f.Run(flower, p); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SamePixels(c.run(), flower)) << c.what;
}

TEST(TheRipple, withoutMovementOnlyShadesItsRings)
{
    const CDIBPtr grey = MakeUniform(200, 100, 24, {100, 100, 100});
    CRipple f;
    CRippleParams p;
    p.moveX = p.moveY = 0;
    const CDIBPtr out = f.Run(grey, p);
    ASSERT_FALSE(out.IsNull());
    const double D = std::sqrt(200.0 * 200 + 100 * 100), Lw = D * p.wavelength * 0.0004;
    for (const auto [x, y] : {std::pair{0, 0}, {37, 12}, {150, 80}, {100, 50}})
    {
        const double dx = x - 100.0, dy = y - 50.0;
        const int shade = int(std::sin(std::sqrt(dx * dx + dy * dy) / Lw) * -p.shading);
        EXPECT_EQ(out->GetScanLine(y)[3 * x], 100 + shade) << x << "," << y;
    }
}

TEST(TheSwirl, colorsSourcesOutsideThePictureWhenNotKeptInside)
{
    const CDIBPtr flower = Flower();
    CSwirl f;
    CSwirlParams p;
    p.centerX = p.centerY = 0;
    p.keepInside = 0;
    p.outsideColour = 0x0000FF; // red
    p.twist = 200;
    const CDIBPtr out = f.Run(flower, p);
    ASSERT_FALSE(out.IsNull());
    int red = 0;
    for (int y = 0; y < out->GetHeight(); ++y)
        for (int x = 0; x < out->GetWidth(); ++x)
        {
            const BYTE* px = out->GetScanLine(y) + 3 * x;
            red += px[2] == 255 && px[1] == 0 && px[0] == 0;
        }
    EXPECT_GT(red, 100);
}

TEST(TheClouds, withoutAnOctaveAreOneGrey)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    for (const int octaves : {0, 3})
    {
        CClouds f;
        CCloudParams p = PanelClouds();
        p.octaves = octaves;
        p.frequency = octaves ? 20.0 : 0.033; // above 15 keeps no octave either
        p.cover = 20;
        const CDIBPtr out = f.Run(input, p);
        ASSERT_FALSE(out.IsNull());
        const int e = int(127.5) - p.cover;
        const int g = int(255 - 255 * std::pow(p.sharpness, e));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(out->GetScanLine(y)[3 * x], g) << octaves << ": " << x << "," << y;
    }
    // With octaves the row y = 0 and the column x = 0 still sample nothing.
    CClouds f;
    CCloudParams panel = PanelClouds();
    const CDIBPtr out = f.Run(input, panel);
    const int g = int(255 - 255 * std::pow(PanelClouds().sharpness, int(127.5) - 20));
    EXPECT_EQ(out->GetScanLine(0)[3 * 17], g);
    EXPECT_EQ(out->GetScanLine(11)[0], g);
}

TEST(TheGlowingEdges, takeBrightnessesOutsideTheirRangeAsTheEnds)
{
    const CDIBPtr flower = Flower();
    auto run = [&](int b) {
        CGlowingEdges f;
        CGlowingEdgesParams p;
        p.brightness = b;
        p.colour = 0x00FFFF;
        return f.Run(flower, p);
    };
    EXPECT_TRUE(SamePixels(run(0), run(1)));
    EXPECT_TRUE(SamePixels(run(-30), run(1)));
    EXPECT_TRUE(SamePixels(run(1001), run(1000)));
}

TEST(TheOldPhoto, keepsItsTextureAtFullStrength)
{
    const CDIBPtr flower = Flower();
    COld f;
    COldParams p;
    p.strength = 255;
    const CDIBPtr full = f.Run(flower, p);
    p.strength = 400;
    EXPECT_TRUE(SamePixels(f.Run(flower, p), full));
    // The same texture whatever the photograph.
    f.ResetCaches();
    p.strength = 255;
    EXPECT_TRUE(SamePixels(f.Run(MakePicture(321, 213, 24), p), full));
}

TEST(TheArtisticTextures, followTheirDefinitionAtTheirEdges)
{
    // Pixelate: cells of a tenth of the diagonal at most (5 pixels of a 30 × 40
    // picture), each its own integer average, counted from the first stored row.
    {
        const CDIBPtr input = MakePicture(30, 40, 24);
        CPixelate f;
        CPixelateParams p;
        p.cellWidth = 100;
        const CDIBPtr out = f.Run(input, p);
        ASSERT_FALSE(out.IsNull());
        for (const auto [x0, y0] : {std::pair{0, 0}, {25, 35}, {10, 20}})
        {
            long long sum = 0;
            for (int y = y0; y < y0 + 5; ++y)
                for (int x = x0; x < x0 + 5; ++x)
                    sum += input->GetScanLine(y)[3 * x + 1];
            for (int y = y0; y < y0 + 5; ++y)
                for (int x = x0; x < x0 + 5; ++x)
                    ASSERT_EQ(out->GetScanLine(y)[3 * x + 1], sum / 25) << x << "," << y;
        }
    }
    // Spread so small that it moves nothing: the input, and no number drawn.
    {
        const CDIBPtr input = MakePicture(30, 40, 24);
        CSpread f;
        CSpreadParams p;
        p.horizontalSpread = p.verticalSpread = 1;
        p.seed = 5;
        const CDIBPtr out = f.Run(input, p);
        EXPECT_TRUE(SamePixels(out, input));
        win32::Srand(5);
        const int next = win32::Rand();
        win32::Srand(5);
        f.Run(input, p);
        EXPECT_EQ(win32::Rand(), next);
    }
    // Scattered tiles with scatter 1 on a small picture: every tile in place with its border.
    {
        const CDIBPtr input = MakeUniform(60, 60, 24, {200, 150, 100});
        CScatteredTiles f;
        CScatteredTilesParams p;
        p.scatter = 1;
        p.tileWidth = 1000; // 60√2 × 0.1: tiles of 8 pixels
        p.gapColour = 0x102030;
        const CDIBPtr out = f.Run(input, p);
        ASSERT_FALSE(out.IsNull());
        for (int y = 0; y < 8; ++y)
        {
            const BYTE* px = out->GetScanLine(y) + 3 * 3;
            const bool border = y == 0 || y == 7;
            EXPECT_EQ(px[0], border ? 0x10 : 200) << y; // the gap colour's blue, or the picture's
        }
    }
    // Blinds at opacity 50: from the picture at a slat's first line to nearly the colour at its last.
    {
        const CDIBPtr input = MakeUniform(50, 50, 24, {0, 0, 0});
        CBlinds f;
        CBlindsParams p;
        p.opacity = 50;
        p.colour = 0xFFFFFF;
        p.slatWidth = 200; // W = 14 lines
        const CDIBPtr out = f.Run(input, p);
        ASSERT_FALSE(out.IsNull());
        int lowest = 255, highest = 0;
        for (int y = 0; y < 50; ++y)
            lowest = std::min<int>(lowest, out->GetScanLine(y)[0]), highest = std::max<int>(highest, out->GetScanLine(y)[0]);
        EXPECT_EQ(lowest, 0);
        EXPECT_GE(highest, 255 * 13 / 14);
    }
    // Weave on a picture narrower than its gap: rows are strip or gap by the counters alone.
    {
        const CDIBPtr input = MakeUniform(3, 80, 24, {90, 90, 90});
        CWeave f;
        CWeaveParams p;
        p.gapWidth = 1000; // G = 4 × S
        p.gapColour = 0x0000FF;
        const CDIBPtr out = f.Run(input, p);
        ASSERT_FALSE(out.IsNull());
    }
    // Stained glass: a picture narrower than a cell keeps its colours.
    {
        const CDIBPtr input = MakePicture(2, 30, 24);
        CStainedGlass f;
        CStainedGlassParams p;
        EXPECT_TRUE(SamePixels(f.Run(input, p), input));
    }
}

TEST(TheFurryEdges, growNoHairWhereNoEdgePassesTheThreshold)
{
    const CDIBPtr flower = Flower();
    CFurryEdges f;
    CFurryEdgesParams p;
    p.threshold = 255; // no 8-bit edge exceeds it
    EXPECT_TRUE(SamePixels(f.Run(flower, p), flower));
    p.useOriginalBackground = 0; // the white background alone
    const CDIBPtr white = f.Run(flower, p);
    EXPECT_TRUE(SamePixels(white, MakeUniform(321, 213, 24, {255, 255, 255})));
    // Hairs appear on white when edges pass.
    p.threshold = 60;
    EXPECT_FALSE(SamePixels(f.Run(flower, p), white));
}

TEST(TheVignette, keepsItsClearAreaAndFillsTheRestWithItsColour)
{
    const CDIBPtr flower = Flower();
    CVignette f;
    CVignetteParams p;
    p.color = 0x0000FF; // pure red outside
    p.size = 300;
    const CDIBPtr out = f.Run(flower, p);
    ASSERT_FALSE(out.IsNull());
    auto at = [](const CDIBPtr& pic, int x, int y) {
        const BYTE* px = pic->GetScanLine(y) + 3 * x;
        return std::vector<int>{px[0], px[1], px[2]};
    };
    EXPECT_EQ(at(out, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(out, 320, 212), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(out, 160, 106), at(flower, 160, 106));
    // The masks are kept while size, stretch, transition and shape stay.
    p.color = 0x00FF00;
    f.Run(flower, p);
    EXPECT_EQ(f.GetMaskBuilds(), 1);
    p.stretch = -1000;
    const CDIBPtr wide = f.Run(flower, p);
    EXPECT_EQ(f.GetMaskBuilds(), 2);
    // A doubled width keeps more of the picture along the middle row.
    int keptWide = 0, keptRound = 0;
    for (int x = 0; x < 321; ++x)
    {
        keptWide += at(wide, x, 106) == at(flower, x, 106);
        keptRound += at(out, x, 106) == at(flower, x, 106);
    }
    EXPECT_GT(keptWide, keptRound * 3 / 2);
    // Size 0 and no transition: all but a pixel is fill.
    p.size = 0;
    p.transition = 0;
    p.stretch = 0;
    const CDIBPtr none = f.Run(flower, p);
    int fill = 0;
    for (int y = 0; y < 213; ++y)
        for (int x = 0; x < 321; ++x)
            fill += at(none, x, y) == std::vector<int>{0, 255, 0};
    EXPECT_GE(fill, 321 * 213 - 1);
    // Outside 0-13 no fill is made: no picture.
    p.operation = 14;
    EXPECT_TRUE(f.Run(flower, p).IsNull());
}

// ---- beside libvips ------------------------------------------------------------------------------

TEST(ThePixelate, averagesItsCellsAsLibvipsShrinksAndZoomsThem)
{
    TempFolder folder;
    const std::string cut = folder.File("cut.ppm"), out = folder.File("vips.ppm");
    // 320 × 240 of the flower: the diagonal 400 gives cells of 16 pixels at cellWidth 40.
    ASSERT_EQ(RunPeer("/usr/bin/convert /usr/share/libjxl-testdata/jxl/flower/flower.png -crop 320x240+900+500 "
                      "+repage -depth 8 " + cut), 0);
    ASSERT_EQ(RunPeer("vips shrink " + cut + " " + folder.File("small.v") + " 16 16 && vips zoom " +
                      folder.File("small.v") + " " + out + " 16 16"), 0);
    Ppm input, peer;
    ASSERT_TRUE(ReadAnyPpm(cut, input));
    ASSERT_TRUE(ReadAnyPpm(out, peer));
    ASSERT_EQ(peer.width, 320);
    ASSERT_EQ(peer.height, 240);
    CPixelate f;
    CPixelateParams p;
    p.cellWidth = 40;
    const CDIBPtr ours = f.Run(FromPpm(input), p);
    ASSERT_FALSE(ours.IsNull());
    int worst = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(SampleAt(ours, x, y, c) - peer.At(x, y, c)));
    EXPECT_LE(worst, 1);
}

// ---- renders ---------------------------------------------------------------------------------------

TEST(TheTextureEffects, drawAContactSheetOfEveryEffectAtItsDefaults)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    std::vector<CDIBPtr> pictures{flower};
    for (const Effect& e : Effects())
    {
        CDIBPtr out = RunEffect(e, flower);
        ASSERT_FALSE(out.IsNull()) << e.name;
        pictures.push_back(out);
    }
    int w = 0, h = 0;
    const std::vector<BYTE> sheet = ContactSheet(pictures, 6, w, h);
    EXPECT_FALSE(SaveArtifact("texture-effects.png", w, h, sheet).empty());
}

TEST(TheVignette, drawsEachOfItsBackgroundStyles)
{
    const CDIBPtr flower = Flower();
    ASSERT_FALSE(flower.IsNull());
    std::vector<CDIBPtr> pictures;
    CVignette f; // one object: the masks and the effects' caches serve every style
    for (int operation = CVignette::kColour; operation < CVignette::kOperationCount; ++operation)
    {
        CVignetteParams p;
        p.operation = operation;
        p.size = 250;
        p.color = 0x604020;
        p.showOutline = operation == CVignette::kColour;
        // Each style's amount in its own units (blur radius, clouds cover, cell, strength ...).
        const int settings[] = {200, 0, 12, 40, 0, 200, 30, 400, 0, 300, 20, 180, 700, 60};
        p.setting = settings[operation];
        CDIBPtr out = f.Run(flower, p);
        ASSERT_FALSE(out.IsNull()) << operation;
        EXPECT_EQ(out->GetScanLine(106)[3 * 160], flower->GetScanLine(106)[3 * 160]) << operation;
        pictures.push_back(out);
    }
    EXPECT_EQ(f.GetMaskBuilds(), 1);
    int w = 0, h = 0;
    const std::vector<BYTE> sheet = ContactSheet(pictures, 5, w, h);
    EXPECT_FALSE(SaveArtifact("vignette-styles.png", w, h, sheet).empty());
}

} // namespace artistic_filters_test
