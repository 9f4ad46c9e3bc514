// The lighting filter: its edge cases as one table on uniform pictures;
// curves of 1 give the source back in every format, perceptual or not
// (libjxl-testdata's flower in 8 bits, rawtran-doc's CR2 developed by
// dcraw_emu in 16 bits, samples below 256 included); the maps built once
// for equal radii and again after SetCaching(false) or for another size;
// an area gives the same pixels as the whole run there; the map levels at
// the corners; the histograms of a 16-bit grey picture by its high bytes;
// and with black and white type 3 on the 24-bit flower the histograms
// equal the counts libvips' hist_find_ndim makes of (map level, channel)
// pairs, each entry n as (n + 2) / 3.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "FilterTestImages.h"
#include "TuningFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace local_contrast_test
{
using namespace testimages;

// A picture of one pixel value everywhere: grey values, or red, green, blue.
CDIBPtr Uniform(int bits, std::vector<int> value, int width = 9, int height = 7)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, bits, 0, nullptr, nullptr, bits == 16);
    for (int y = 0; y < height; ++y)
    {
        // Row order does not matter here, since each row gets the same values.
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
            switch (bits)
            {
            // Grey formats read value[0] alone, so a list of one number is enough for them, while
            // the two colour formats need three.
            case 8: row[x] = BYTE(value[0]); break;
            case 16: reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(value[0]); break;
            case 24:
                // The caller's list starts with red but 24-bit pixels are stored blue first, so
                // the indices run backwards: {200, 100, 40} is written as the bytes 40, 100, 200.
                row[3 * x] = BYTE(value[2]);
                row[3 * x + 1] = BYTE(value[1]);
                row[3 * x + 2] = BYTE(value[0]);
                break;
            default:
                // The 64-bit format keeps its words in red, green, blue order, unlike the 24-bit
                // bytes above, and steps four words a pixel.
                for (int c = 0; c < 3; ++c)
                    reinterpret_cast<std::uint16_t*>(row)[4 * x + c] = std::uint16_t(value[size_t(c)]);
                // A fourth word that is not 0 shows what the filter does with it: the edge cases
                // expect 0 there, so a filter that copied the word through would fail with 4321.
                reinterpret_cast<std::uint16_t*>(row)[4 * x + 3] = 4321;
            }
    }
    return picture;
}

// A record with both curves constant and the tone shaping off.
struct Curves
{
    // Each array has one entry for each of the 256 levels of an 8-bit map. The table is plain
    // storage that the parameters only point at.
    double bright[256], dark[256];
    Curves(double b = 1, double d = 1)
    {
        std::fill_n(bright, 256, b);
        std::fill_n(dark, 256, d);
    }
    // The result holds pointers into this object's arrays, so the Curves object must outlive the
    // parameters and each run made with them. Calling this on a temporary would leave both
    // pointers dangling.
    CLCEParams Params(int radius = 4) const
    {
        CLCEParams p;
        p.brighteningCurve = bright;
        p.darkeningCurve = dark;
        // Both maps get the same radius; a test that wants them to differ changes one field
        // afterwards.
        p.maxMapRadius = p.minMapRadius = radius;
        // Only these three fields are switched off. The others, such as channelMix, keep the
        // defaults of CLCEParams, so a case that depends on one must set it.
        p.logCurve = p.sCurve = p.perceptual = 0;
        return p;
    }
};

// Every sample (and the fourth word of 64-bit pictures) of two pictures equal.
int DifferentSamples(const CDIBPtr& a, const CDIBPtr& b)
{
    // The answer -1 fails both kinds of check made on it, an expected 0 and an expected count
    // above 0, so a missing picture or one of another shape cannot pass as equal or as changed.
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != b->GetBitCount())
        return -1;
    int different = 0;
    // Only the bytes that hold pixels are compared. Rows of a DIB are padded to four bytes, so a
    // 24-bit row of 9 pixels has 27 bytes that count and one that may hold anything.
    const size_t bytes = size_t(a->GetWidth()) * a->GetBitCount() / 8;
    for (int y = 0; y < a->GetHeight(); ++y)
        for (size_t i = 0; i < bytes; ++i)
            different += a->GetScanLine(y)[i] != b->GetScanLine(y)[i];
    // The count is in bytes, not samples: a 16-bit sample that differs in both halves adds 2.
    // Callers therefore test it against 0 and do not read it as a number of pixels.
    return different;
}

// ---- the edge cases -----------------------------------------------------------------------------

struct EdgeCase
{
    const char* name;
    int bits;
    std::vector<int> pixel;   // grey, or red, green, blue
    double bright, dark;      // the constant curves
    // Runs after Curves::Params has filled the record, so whatever it sets overrides the values
    // given there.
    std::function<void(CLCEParams&)> adjust;
    std::vector<int> expected; // grey, or red, green, blue (and the fourth word 0 for 64 bits)
};

// On a uniform picture the map levels are the same everywhere, so one expected pixel, worked out
// by hand, holds for the whole output, borders included.
TEST(TheLightingFilter, meetsItsEdgeCases)
{
    TuningFolder tuning;
    const auto none = [](CLCEParams&) {};
    // The expected numbers follow two rules. A bright value B multiplies: 100 × 2 = 200. A dark
    // value D stretches the distance to white, 255 − (255 − v) × D: with 1.2, 100 gives 255 − 186
    // = 69, 50 gives 9, and 10 gives −39, cut to 0. The last entry's formula takes 30 to about
    // 8.6, which rounds to 9.
    const EdgeCase cases[] = {
        {"8 bits, D 1 and B 2 take 200 to 400, clamped", 8, {200}, 2, 1, none, {255}},
        {"8 bits, curves of 1 and no tables", 8, {200}, 1, 1, none, {200}},
        {"16 bits, a perceptual result above 65535", 16, {60000}, 3, 1, [](CLCEParams& p) { p.perceptual = 1; },
         {65535}},
        {"24 bits, every channel below black shows green", 24, {20, 20, 20}, 1, 3,
         [](CLCEParams& p) { p.showClipping = 1; }, {0, 255, 0}},
        {"24 bits, a channel above white wins over the others below black: red", 24, {0, 0, 250}, 2, 1.2,
         [](CLCEParams& p) {
             // Red and green start at 0 and darken to 255 − 255 × 1.2 = −51, below black. Blue
             // starts at 250 and ends near 500, above white, whichever of gain and darkening is
             // applied first. One pixel thus meets both conditions, and the case fixes which
             // colour is shown.
             p.showClipping = 1;
             p.channelMix = 100;
         },
         {255, 0, 0}},
        {"24 bits, the same without the clipping display", 24, {0, 0, 250}, 2, 1.2,
         [](CLCEParams& p) { p.channelMix = 100; }, {0, 0, 255}},
        {"24 bits, channel mix 100 gains each channel alone", 24, {100, 50, 10}, 2, 1,
         [](CLCEParams& p) { p.channelMix = 100; }, {200, 100, 20}},
        {"24 bits, channel mix 100 darkens by subtraction alone", 24, {100, 50, 10}, 1, 1.2,
         [](CLCEParams& p) { p.channelMix = 100; }, {69, 9, 0}},
        {"shadow lift 150 acts as 100", 8, {64}, 1, 1, [](CLCEParams& p) { p.shadowLift = 150; }, {150}},
        {"shadow lift 100", 8, {64}, 1, 1, [](CLCEParams& p) { p.shadowLift = 100; }, {150}},
        {"shadow lift 0 makes no table", 8, {64}, 1, 1, [](CLCEParams& p) { p.shadowLift = 0; }, {64}},
        {"shadow lift below 0 makes no table", 8, {64}, 1, 1, [](CLCEParams& p) { p.shadowLift = -20; }, {64}},
        {"16-bit RGB black with darkening at its level gives 0 words", 64, {0, 0, 0}, 1, 3, none, {0, 0, 0, 0}},
        {"16-bit RGB black, channel mix 100", 64, {0, 0, 0}, 1, 3, [](CLCEParams& p) { p.channelMix = 100; },
         {0, 0, 0, 0}},
        {"16-bit RGB, perceptual with curves of 1", 64, {70, 30000, 65535}, 1, 1,
         [](CLCEParams& p) { p.perceptual = 1; }, {70, 30000, 65535, 0}},
        {"8 bits, perceptual with curves of 1", 8, {37}, 1, 1, [](CLCEParams& p) { p.perceptual = 1; }, {37}},
        {"contrast 0 makes no table", 8, {30}, 1, 1, [](CLCEParams& p) { p.contrast = 0; }, {30}},
        {"positive contrast darkens below the middle", 8, {30}, 1, 1, [](CLCEParams& p) { p.contrast = 100; },
         // 30 + 1 × (127.5 × (1 + sin(π (30 − 127.5) / 255)) − 30), rounded
         {int(30 + (127.5 * (1 + std::sin(3.141592653589793 * (30 - 127.5) / 255)) - 30) + 0.5)}},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CDIBPtr picture = Uniform(c.bits, c.pixel);
        // Declared before the parameters that point into it and alive until the end of the loop
        // body, so the arrays still exist when Run reads them.
        Curves curves(c.bright, c.dark);
        CLCEParams params = curves.Params();
        c.adjust(params);
        // A new filter for each case keeps maps of the previous case's picture, which has the same
        // size and radii, from being used for this one.
        CLocalContrastEnhancement filter;
        const CDIBPtr out = filter.Run(picture, params);
        ASSERT_FALSE(out.IsNull());
        ASSERT_EQ(out->GetBitCount(), c.bits);
        // Wrong values are counted over the whole picture and reported once, so a broken case
        // gives one message and not one for each of its 63 pixels.
        int wrong = 0;
        for (int y = 0; y < out->GetHeight(); ++y)
            for (int x = 0; x < out->GetWidth(); ++x)
                for (size_t k = 0; k < c.expected.size(); ++k)
                {
                    // SampleAt serves the colour channels; the fourth word of a 64-bit pixel is
                    // read straight from the row. Scan lines are stored bottom up, which makes no
                    // difference on a uniform picture.
                    int v;
                    if (c.bits == 64 && k == 3)
                        v = reinterpret_cast<const std::uint16_t*>(out->GetScanLine(y))[4 * x + 3];
                    else
                        v = SampleAt(out, x, y, int(k));
                    wrong += v != c.expected[k];
                }
        EXPECT_EQ(wrong, 0) << "first: " << SampleAt(out, 0, 0, 0) << " " << SampleAt(out, 0, 0, 1) << " "
                            << SampleAt(out, 0, 0, 2);
    }
}

TEST(TheLightingFilter, producesTheAreaAskedForAndRefusesOneOutsideThePicture)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    const CDIBPtr picture = FromPpm(flower);
    Curves curves(1.6, 1.3);
    CLocalContrastEnhancement filter;
    CLCEParams params = curves.Params(20);
    params.perceptual = 1;
    const CDIBPtr whole = filter.Run(picture, params);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_EQ(whole->GetWidth(), flower.width);
    EXPECT_EQ(whole->GetHeight(), flower.height);
    // Without this check a filter that merely copied its source would pass the comparison of part
    // and whole below.
    EXPECT_GT(DifferentSamples(whole, picture), 0);

    // A part: its pixels are those of the whole run there (top-down area).
    params.area = RECT{40, 25, 140, 95};
    // The maps span the whole picture even when an area is set, as the Debug test shows with a 30
    // by 20 map for an 8 by 8 area. Pixels at the edge of the part therefore see the same
    // neighbourhood as in the whole run, which the exact comparison depends on.
    const CDIBPtr part = filter.Run(picture, params);
    ASSERT_FALSE(part.IsNull());
    // The right and bottom edges are exclusive: 140 − 40 = 100 columns and 95 − 25 = 70 rows.
    ASSERT_EQ(part->GetWidth(), 100);
    ASSERT_EQ(part->GetHeight(), 70);
    // Pixel (0, 0) of the part is pixel (40, 25) of the whole, both counted from the top. An area
    // taken from the bottom would match in size but not in content.
    int wrong = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += SampleAt(part, x, y, c) != SampleAt(whole, 40 + x, 25 + y, c);
    EXPECT_EQ(wrong, 0);

    // Each rectangle breaks one bound and keeps the other sides valid, so a refusal can be traced
    // to that bound. The two with + 1 overshoot by a single pixel, because an edge equal to the
    // width or height is still inside.
    const RECT refused[] = {{50, 10, 40, 60},                            // right before left
                            {0, 10, 40, flower.height + 1},              // below the picture
                            {-1, 0, 40, 60},                             // left of it
                            {0, 0, flower.width + 1, 60},                // right of it
                            {30, 30, 30, 60}};                           // no columns
    for (const RECT& area : refused)
    {
        params.area = area;
        EXPECT_TRUE(filter.Run(picture, params).IsNull()) << area.left << " " << area.top << " " << area.right << " "
                                                          << area.bottom;
    }
}

// Curves of 1 give back the source, perceptual or not, with or without the
// tone curves, in the four formats the filter takes.
TEST(TheLightingFilter, givesThePictureBackUnderCurvesOfOneInEveryFormat)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm flower, cr2;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, folder.File("cr2.ppm"), cr2)) << "dcraw_emu, vips crop";
    // Without samples above 255 the CR2 entries would not exercise the wide formats with levels
    // that need more than one byte.
    ASSERT_GT(cr2.maxValue, 255);
    // Some 16-bit samples of high byte 0 (below 256), where a gain table
    // that held levels would turn them black.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < cr2.width; ++x)
            for (int c = 0; c < 3; ++c)
                cr2.samples[(size_t(y) * cr2.width + x) * 3 + c] = (x * 3 + y * 11 + c * 5) % 256;
    // The order is 8, 16, 24 and 64 bits. The list is built after the low samples are written into
    // cr2, so both of the wide pictures contain them.
    const CDIBPtr pictures[] = {FromPpm(flower, /*grey=*/true), FromPpm(cr2, /*grey=*/true), FromPpm(flower),
                                FromPpm(cr2)};
    Curves ones;
    for (const CDIBPtr& picture : pictures)
        for (int perceptual : {0, 1})
            for (int toneCurves : {0, 1})
            {
                SCOPED_TRACE(std::to_string(picture->GetBitCount()) + " bits, perceptual " +
                             std::to_string(perceptual) + ", tone curves " + std::to_string(toneCurves));
                // A fresh filter for each combination makes the maps from the picture at hand, not
                // from one of the same size that ran before it.
                CLocalContrastEnhancement filter;
                CLCEParams params = ones.Params(12);
                params.perceptual = perceptual;
                params.logCurve = params.sCurve = toneCurves;
                const CDIBPtr out = filter.Run(picture, params);
                ASSERT_FALSE(out.IsNull());
                // (The 64-bit pictures of FromPpm hold 0 in the fourth word, as the filter writes it.)
                EXPECT_EQ(DifferentSamples(out, picture), 0);
            }
}

// The four pixel paths agree: the flower widened to 16 bits a sample (each
// byte × 257, so its maps are the 8-bit picture's) comes out of the 16-bit
// paths as the 8-bit paths' result × 257, within a level of 8 bits; with the
// tone, shadow-lift and contrast tables within 3.5, as an 8-bit level
// rounded before them grows by their slopes (the log curve's is 7 / ln 8 at
// black).
TEST(TheLightingFilter, givesTheSameResultAtSixteenBitsASampleAsAtEight)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    // Multiplying by 257 repeats the byte in both halves of the word: 200 becomes 51400, whose
    // high byte is 200 again, and 255 becomes 65535. White stays white and the high bytes are the
    // original levels.
    Ppm wide = flower;
    for (int& v : wide.samples)
        v *= 257;
    wide.maxValue = 65535;
    Curves curves;
    for (int i = 0; i < 256; ++i)
    {
        // Runs from 3 at level 0 through about 1.57 at 100 to almost 1 at 255. The product of the
        // two ints is divided by a double, so no fraction is lost.
        curves.bright[i] = 1 + 2.0 * std::exp(-i * i / 8000.0);                   // brightening where it is dark
        // The mirror image: 1.8 at level 255, about 1.015 at 100 and almost 1 at 0. The two curves
        // overlap little, so gain and darkening are both exercised without cancelling each other.
        curves.dark[i] = 1 + 0.8 * std::exp(-(i - 255.0) * (i - 255.0) / 6000.0); // darkening where it is bright
    }
    struct Run
    {
        bool grey, tables;
        int perceptual, channelMix;
    };
    // There are 12 runs. Grey pictures have one channel, so they run with a channel mix of 67
    // only: for each setting of tables that makes 2 grey runs and 4 in colour.
    std::vector<Run> runs;
    for (bool tables : {false, true})
        for (bool grey : {true, false})
            for (int perceptual : {0, 1})
                for (int channelMix : {67, 100})
                    if (!grey || channelMix == 67)
                        runs.push_back({grey, tables, perceptual, channelMix});
    for (const Run& run : runs)
    {
        SCOPED_TRACE(std::string(run.grey ? "grey" : "colour") + ", perceptual " + std::to_string(run.perceptual) +
                     ", channel mix " + std::to_string(run.channelMix) + (run.tables ? ", tables" : ""));
        const CDIBPtr narrow = FromPpm(flower, run.grey), deep = FromPpm(wide, run.grey);
        CLCEParams params = curves.Params(24);
        params.perceptual = run.perceptual;
        params.channelMix = run.channelMix;
        if (run.tables)
        {
            params.logCurve = params.sCurve = 1;
            params.shadowLift = 30;
            params.contrast = 20;
        }
        // The wider limit applies only where tables follow the rounding to 8 bits; using it for
        // the plain runs would hide errors of several levels there.
        const double tolerance = run.tables ? 3.5 : 1.0;
        // Two filters are needed: the pictures agree in size and radii, so a shared filter could
        // give the second run the maps built for the first.
        CLocalContrastEnhancement a, b;
        const CDIBPtr out8 = a.Run(narrow, params), out16 = b.Run(deep, params);
        ASSERT_FALSE(out8.IsNull());
        ASSERT_FALSE(out16.IsNull());
        // Equal maps mean that a difference found below comes from the tone pass and not from the
        // levels it looks up. It is an ASSERT because the comparison means nothing otherwise.
        ASSERT_EQ(DifferentSamples(a.GetMaximumMap(), b.GetMaximumMap()), 0);
        int apart = 0, changed = 0;
        double worst = 0;
        for (int y = 0; y < flower.height; ++y)
            for (int x = 0; x < flower.width; ++x)
                for (int c = 0; c < (run.grey ? 1 : 3); ++c)
                {
                    // Dividing by 257 brings the wide sample back to the 8-bit scale without
                    // rounding it: 51500 becomes about 200.39, which against 200 is 0.39 apart and
                    // within the limit of 1.
                    const double d = std::abs(SampleAt(out16, x, y, c) / 257.0 - SampleAt(out8, x, y, c));
                    worst = std::max(worst, d);
                    apart += d > tolerance;
                    changed += SampleAt(out8, x, y, c) != SampleAt(narrow, x, y, c);
                }
        EXPECT_EQ(apart, 0) << "largest difference " << worst;
        // Samples changed must exceed a quarter of the number of pixels. This rules out the
        // trivial agreement of two filters that both leave the picture alone.
        EXPECT_GT(changed, flower.width * flower.height / 4);
    }
}

// The table has 256 rows of 256 entries, found at row × 256 + level, and each row is made from one
// curve value. The portable version serves as the reference for the fast one.
TEST(ThePerceptualTable, isTheIdentityForACurveOfOneAndItsFastCubeRootDiffersInTheLastDigitsOnly)
{
    double curve[256];
    // Entry 0 is exactly 1, which the identity check on row 0 needs, and the values rise with j,
    // so row 200 (about 4.92) must be brighter than row 0.
    for (int j = 0; j < 256; ++j)
        curve[j] = 1 + 5.0 * j / 255; // 1 to 6
    // The level form holds resulting levels and the gain form holds factors to multiply a sample
    // by. For a curve value of 1 the first row therefore reads 0 to 255 in one and 1 throughout in
    // the other.
    for (bool gain : {false, true})
    {
        SCOPED_TRACE(gain ? "gain form" : "level form");
        const auto fast = CreatePerceptualTable(curve, gain), portable = CreatePerceptualTablePortable(curve, gain);
        // The difference is relative to the portable value, with a floor of 1e-6 under the
        // divisor. Level 0 in the level form is about 0, and without the floor the quotient there
        // would be meaningless or not a number.
        double worst = 0;
        for (int k = 0; k < 65536; ++k)
            worst = std::max(worst, std::abs(double(fast[size_t(k)]) - portable[size_t(k)]) /
                                        std::max(1e-6, std::abs(double(portable[size_t(k)]))));
        EXPECT_LT(worst, 1e-5);
        // Row 0 (curve 1): the identity, or gains of 1 (level 0 too).
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR(portable[size_t(i)], gain ? 1.0 : double(i), 1e-4) << i;
        // A larger curve value brightens every level above 0.
        for (int i = 1; i < 256; i += 17)
            EXPECT_GT(portable[size_t(200 * 256 + i)], portable[size_t(i)]) << i;
    }
}

// ---- the maps ---------------------------------------------------------------------------------

TEST(TheLightingMaps, areBuiltOnceForTheSameRadiiAndAgainWhenReleasedOrForAnotherSize)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    const CDIBPtr picture = FromPpm(flower);
    Curves curves(1.5, 1.2);
    CLCEParams params = curves.Params(16);
    // One filter serves the whole test and its build count only grows, so each expected number
    // depends on all runs before it. A run inserted in the middle can shift the later counts.
    CLocalContrastEnhancement filter;
    const CDIBPtr first = filter.Run(picture, params);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(filter.MapBuildCount(), 1);
    const CDIBPtr second = filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 1);
    // An equal count alone would also be met by a run that skipped the maps; the equal pixels show
    // that the kept maps are really used and are unchanged by the first tone pass.
    EXPECT_EQ(DifferentSamples(first, second), 0);
    // stretchMaps is not part of the key.
    params.stretchMaps = 1;
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 1);
    params.stretchMaps = 0;
    // Another radius, kind or plane mode builds them again.
    params.maxMapRadius = 8;
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 2);
    // The repeat shows that the maps for the new radius have replaced the old ones under the new
    // key, not merely been built for a single run.
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 2);
    params.kernelMode = 1;
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 3);
    // Released: built again.
    filter.SetCaching(false);
    // The maps are gone as soon as caching is switched off, before another run takes place.
    EXPECT_TRUE(filter.GetMinimumMap().IsNull());
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 4);
    filter.Run(picture, params);
    EXPECT_EQ(filter.MapBuildCount(), 5) << "caching off keeps nothing for the next run";
    // Caching on again: the maps of the last run are the key's.
    filter.SetCaching(true);
    filter.Run(picture, params);
    filter.Run(picture, params);
    // The count stays at 5, so the maps of the fifth build were still in the filter: with caching
    // off a run refuses to reuse maps, but those it has just built stay until something replaces
    // or releases them.
    EXPECT_EQ(filter.MapBuildCount(), 5);
    // A picture of another size never takes maps of the first's.
    CDIBPtr cut;
    {
        // The braces end the factory lock as soon as the picture exists, so it is not held while
        // the filter runs.
        CDIBFactoryLock factory;
        cut = factory->GetDIB(100, 80, 24, 0, nullptr, nullptr, FALSE);
    }
    // Copies 100 pixels of 3 bytes from each of the lowest 80 scan lines. The photograph must be
    // at least 100 by 80 for this to stay within its rows.
    for (int y = 0; y < 80; ++y)
        std::memcpy(cut->GetScanLine(y), picture->GetScanLine(y), 300);
    const CDIBPtr small = filter.Run(cut, params);
    ASSERT_FALSE(small.IsNull());
    EXPECT_EQ(filter.MapBuildCount(), 6);
    // A map has the size of its picture, so one left over from the larger photograph would show
    // here by its width.
    EXPECT_EQ(filter.GetMinimumMap()->GetWidth(), 100);
    // ReleaseMaps keeps the key but the next build runs in full.
    filter.ReleaseMaps();
    filter.Run(cut, params);
    EXPECT_EQ(filter.MapBuildCount(), 7);
}

TEST(TheLightingMaps, answerTheLevelsAtAPointCountedFromTheTop)
{
    TuningFolder tuning;
    // Top half dark, bottom half bright, and a darker left column at the top.
    CDIBPtr picture = Uniform(24, {200, 180, 160}, 40, 30);
    // The largest channel is 0x0F = 15 in the three left columns of the top half, 0x50 = 80 in the
    // rest of it and 200 below. The limits of 60 and 150 used later lie between these values, so
    // they tell the three regions apart.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            picture->SetPixel24(x, y, x < 3 ? 0x050A0F : 0x284050);
    CLocalContrastEnhancement filter;
    // Prepare builds the maps without a tone pass, which is all that the map getters and
    // GetLocalMinMax need.
    ASSERT_TRUE(filter.Prepare(picture, 2, 2, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    const CDIBPtr minimum = filter.GetMinimumMap(), maximum = filter.GetMaximumMap();
    ASSERT_FALSE(minimum.IsNull());
    EXPECT_EQ(minimum->GetPixelFormat(), PF_GREY8);
    EXPECT_EQ(minimum->Label(), u"LCE.LocalToneMapMin");
    EXPECT_EQ(maximum->Label(), u"LCE.LocalToneMapMax");
    int mx = -1, mn = -1;
    ASSERT_TRUE(filter.GetLocalMinMax(0, 0, &mx, &mn));
    EXPECT_EQ(mx, maximum->GetScanLine(29)[0]);
    EXPECT_EQ(mn, minimum->GetScanLine(29)[0]);
    EXPECT_LT(mx, 60) << "the top-left pixel lies in the dark corner";
    // Either output may be null when the caller wants only the other level.
    ASSERT_TRUE(filter.GetLocalMinMax(39, 29, &mx, nullptr));
    EXPECT_EQ(mx, maximum->GetScanLine(0)[39]);
    EXPECT_GT(mx, 150);
    // With both outputs null the call still answers whether the point lies on the map.
    EXPECT_TRUE(filter.GetLocalMinMax(5, 5, nullptr, nullptr));
    // The first two points lie exactly one past the last column and row (39 and 29), the others
    // one before the first, so a bound tested with the wrong comparison is caught.
    for (const POINT p : {POINT{40, 3}, POINT{3, 30}, POINT{-1, 0}, POINT{0, -1}})
        EXPECT_FALSE(filter.GetLocalMinMax(p.x, p.y, &mx, &mn)) << p.x << "," << p.y;
    filter.ReleaseMaps();
    // The same point that was answered before is refused now: without maps there is no level to
    // give.
    EXPECT_FALSE(filter.GetLocalMinMax(0, 0, &mx, &mn));
}

TEST(TheLightingMaps, areStretchedToTheFullRangeOnRequest)
{
    TuningFolder tuning;
    CLocalContrastEnhancement filter;
    // A uniform map has a range of 90 − 90 = 0, which cannot be stretched by division. The
    // expected result is the middle level 128 everywhere.
    const CDIBPtr uniform = Uniform(8, {90});
    ASSERT_TRUE(filter.Prepare(uniform, 3, 3, 1, 2, /*stretchMaps=*/1, nullptr, nullptr, 0.0f, 1.0f));
    for (const CDIBPtr& map : {filter.GetMinimumMap(), filter.GetMaximumMap()})
        for (int y = 0; y < map->GetHeight(); ++y)
            for (int x = 0; x < map->GetWidth(); ++x)
                ASSERT_EQ(map->GetScanLine(y)[x], 128);
    // Maps that already span 0 to 255 stay as they are.
    CDIBPtr halves = Uniform(8, {0}, 40, 20);
    // The left 20 columns stay 0 and the right 20 become 255.
    for (int y = 0; y < 20; ++y)
        std::memset(halves->GetScanLine(y) + 20, 255, 20);
    // The radius of 1 keeps the smoothing near the edge at column 20, so columns 0 and 39 stay
    // clear of it and keep the pure levels 0 and 255.
    CLocalContrastEnhancement plain, stretched;
    ASSERT_TRUE(plain.Prepare(halves, 1, 1, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    ASSERT_TRUE(stretched.Prepare(halves, 1, 1, 1, 2, 1, nullptr, nullptr, 0.0f, 1.0f));
    // This and the next line confirm the precondition: only if the plain maps reach 0 and 255 does
    // the equality below show that a full range is left as it is.
    EXPECT_EQ(plain.GetMinimumMap()->GetScanLine(3)[0], 0);
    EXPECT_EQ(plain.GetMaximumMap()->GetScanLine(3)[39], 255);
    EXPECT_EQ(DifferentSamples(plain.GetMinimumMap(), stretched.GetMinimumMap()), 0);
    EXPECT_EQ(DifferentSamples(plain.GetMaximumMap(), stretched.GetMaximumMap()), 0);
}

TEST(TheLightingFilter, returnsAMapInsteadOfAPictureWhenTheTuningFileAsks)
{
    // 1 asks for the minimum map and 2 for the maximum map; 7 names neither, and the run then
    // returns a null picture and not the filtered one.
    for (int debug : {1, 2, 7})
    {
        SCOPED_TRACE("Debug=" + std::to_string(debug));
        // Made inside the loop and before the filter, so the setting for this round is in place by
        // the time Run looks for it.
        TuningFolder tuning("LocalLevels", "Debug=" + std::to_string(debug) + "\n");
        const CDIBPtr picture = Uniform(24, {10, 120, 240}, 30, 20);
        Curves curves(2, 1);
        CLCEParams params = curves.Params(3);
        // Set to show that it has no effect on a returned map, which keeps the full 30 by 20
        // pixels.
        params.area = RECT{2, 2, 10, 10};
        CLocalContrastEnhancement filter;
        const CDIBPtr out = filter.Run(picture, params);
        if (debug == 7)
        {
            EXPECT_TRUE(out.IsNull());
            continue;
        }
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(out->GetPixelFormat(), PF_GREY8);
        EXPECT_EQ(out->GetWidth(), 30);
        EXPECT_EQ(out->GetHeight(), 20);
        // The smallest and the largest channel of the pixel {10, 120, 240}; a uniform picture
        // leaves the smoothing nothing to change.
        EXPECT_EQ(out->GetScanLine(5)[5], debug == 1 ? 10 : 240);
        EXPECT_TRUE(filter.GetMinimumMap().IsNull()) << "the filter lets its maps go";
    }
}

// ---- progress -----------------------------------------------------------------------------------

struct Calls
{
    std::vector<int> done;
    // Returned from each call: any value but 0 lets the work go on, 0 asks it to stop.
    int answer = 1;
    // The filter takes a plain function pointer, so the callback is static and reaches its object
    // through the data pointer. That pointer must be the address of a Calls, since the cast below
    // cannot check it.
    static int Callback(void* data, int done, int total)
    {
        auto* calls = static_cast<Calls*>(data);
        // Progress is reported in hundredths of the whole job, so a range of 0.2 to 0.6 must
        // arrive as 20 to 60.
        EXPECT_EQ(total, 100);
        calls->done.push_back(done);
        return calls->answer;
    }
};

TEST(TheLightingFilter, reportsWithinItsRangeAndStopsOnTheFirstRefusal)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    const CDIBPtr picture = FromPpm(flower);
    Curves curves(1.5, 1.1);
    CLCEParams params = curves.Params(10);
    params.progress = &Calls::Callback;
    params.progressStart = 0.2;
    params.progressEnd = 0.6;
    Calls calls;
    params.progressData = &calls;
    CLocalContrastEnhancement filter;
    // This run also builds and keeps the maps that the refusing run further down relies on.
    ASSERT_FALSE(filter.Run(picture, params).IsNull());
    ASSERT_FALSE(calls.done.empty());
    for (int d : calls.done)
    {
        EXPECT_GE(d, 20);
        EXPECT_LE(d, 60);
    }
    // The maps kept: a refusal at the tone pass's first report gives nothing.
    Calls refusing;
    refusing.answer = 0;
    params.progressData = &refusing;
    EXPECT_TRUE(filter.Run(picture, params).IsNull());
    // One call means that the pass stopped at once and did not report again after being refused.
    EXPECT_EQ(refusing.done.size(), 1u);
    // The count is unchanged, so the refused report came from the tone pass and not from a rebuild
    // of the maps.
    EXPECT_EQ(filter.MapBuildCount(), 1);
    // And the pass itself answers false.
    CDIBPtr out = FromPpm(flower);
    EXPECT_FALSE(filter.ApplyFilter(out->GetInfoHeader(), out->GetBits(), picture->GetInfoHeader(),
                                    picture->GetBits(), curves.bright, curves.dark, 67, 0, 0, 1, 0, 0, 0, 0,
                                    picture->GetRect(), &Calls::Callback, &refusing, 0.0f, 1.0f));
    // A refusal while the maps are built: nothing, and no maps kept.
    CLocalContrastEnhancement fresh;
    // The new filter has no maps, so its first report, the one refused here, comes while they are
    // being built.
    Calls early;
    early.answer = 0;
    params.progressData = &early;
    EXPECT_TRUE(fresh.Run(picture, params).IsNull());
    // An unfinished map that stayed behind could be taken by the next run with the same key as if
    // it were complete.
    EXPECT_TRUE(fresh.GetMinimumMap().IsNull());
}

TEST(TheTonePass, refusesPicturesItCannotWrite)
{
    TuningFolder tuning;
    const CDIBPtr picture = Uniform(24, {10, 20, 30});
    CLocalContrastEnhancement filter;
    Curves curves;
    CDIBPtr out = Uniform(24, {0, 0, 0});
    // No maps yet.
    EXPECT_FALSE(filter.ApplyFilter(out->GetInfoHeader(), out->GetBits(), picture->GetInfoHeader(),
                                    picture->GetBits(), curves.bright, curves.dark, 67, 0, 0, 1, 0, 0, 0, 0,
                                    picture->GetRect(), nullptr, nullptr, 0.0f, 1.0f));
    ASSERT_TRUE(filter.Prepare(picture, 2, 2, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    // The same arguments as in the refused call above now succeed, which shows that only the maps
    // were lacking. It also makes each later refusal the result of the one argument that differs.
    EXPECT_TRUE(filter.ApplyFilter(out->GetInfoHeader(), out->GetBits(), picture->GetInfoHeader(),
                                   picture->GetBits(), curves.bright, curves.dark, 67, 0, 0, 1, 0, 0, 0, 0,
                                   picture->GetRect(), nullptr, nullptr, 0.0f, 1.0f));
    const CDIBPtr grey = Uniform(8, {5});
    EXPECT_FALSE(filter.ApplyFilter(grey->GetInfoHeader(), grey->GetBits(), picture->GetInfoHeader(),
                                    picture->GetBits(), curves.bright, curves.dark, 67, 0, 0, 1, 0, 0, 0, 0,
                                    picture->GetRect(), nullptr, nullptr, 0.0f, 1.0f))
        << "bit counts differ";
    EXPECT_FALSE(filter.ApplyFilter(out->GetInfoHeader(), out->GetBits(), picture->GetInfoHeader(),
                                    picture->GetBits(), nullptr, curves.dark, 67, 0, 0, 1, 0, 0, 0, 0,
                                    picture->GetRect(), nullptr, nullptr, 0.0f, 1.0f))
        << "no curve";
}

// ---- histograms ---------------------------------------------------------------------------------

TEST(TheLightingHistograms, countASixteenBitGreyPictureByItsHighBytes)
{
    TuningFolder tuning;
    TempFolder folder;
    Ppm cr2;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, folder.File("cr2.ppm"), cr2)) << "dcraw_emu, vips crop";
    // Shifting each sample by 8 leaves its high byte, so 4660 becomes 18. Counted as an 8-bit
    // picture, this copy must give the same histograms as the 16-bit one.
    Ppm high = cr2;
    for (int& v : high.samples)
        v >>= 8;
    high.maxValue = 255;
    const CDIBPtr wide = FromPpm(cr2, /*grey=*/true), narrow = FromPpm(high, /*grey=*/true);
    ASSERT_EQ(wide->GetBitCount(), 16);
    CLocalContrastEnhancement a, b;
    // The mode has to be set before Prepare, because the histograms are counted there; the last
    // filter of this test leaves it out and gets null.
    a.SetMode(true);
    b.SetMode(true);
    ASSERT_TRUE(a.Prepare(wide, 30, 6, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    ASSERT_TRUE(b.Prepare(narrow, 30, 6, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    ASSERT_NE(a.GetBrighteningHistogram(), nullptr);
    // The 65536 entries are 256 map levels times 256 pixel levels, compared in full, so the high
    // bytes must agree in the maps as well as in the picture.
    EXPECT_TRUE(std::equal(a.GetBrighteningHistogram(), a.GetBrighteningHistogram() + 65536,
                           b.GetBrighteningHistogram()));
    EXPECT_TRUE(std::equal(a.GetDarkeningHistogram(), a.GetDarkeningHistogram() + 65536, b.GetDarkeningHistogram()));
    EXPECT_TRUE(std::equal(a.GetLuminanceHistogram(), a.GetLuminanceHistogram() + 256, b.GetLuminanceHistogram()));
    // Summing over the whole table gives the number of pixels only if none was skipped or counted
    // twice; comparing two filters with the same error would not reveal that.
    long long pixels = 0;
    for (int i = 0; i < 65536; ++i)
        pixels += a.GetBrighteningHistogram()[i];
    EXPECT_EQ(pixels, (long long)cr2.width * cr2.height) << "one count a pixel";
    // Without SetMode(true) no histograms are made.
    CLocalContrastEnhancement none;
    ASSERT_TRUE(none.Prepare(narrow, 30, 6, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    EXPECT_EQ(none.GetBrighteningHistogram(), nullptr);
}

// An 8-bit top-down PGM of a map.
bool WriteMapPgm(const std::string& path, const CDIBPtr& map)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << map->GetWidth() << " " << map->GetHeight() << "\n255\n";
    // A PGM starts with the top row but scan lines start at the bottom, so they are written from
    // the last to the first. Otherwise the map would be joined upside down with the photograph.
    // Only the width is written, without row padding.
    for (int y = map->GetHeight() - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(map->GetScanLine(y)), map->GetWidth());
    // A stream that has failed stays failed, so this single test covers the opening and each
    // write.
    return bool(out);
}

// libvips' counts of (map level, channel c) pairs, [level × 256 + value]:
// both bands widened to 16 bits at the middle of each level's bin, so that
// hist_find_ndim's 256 bins hold one level each.
bool VipsPairCounts(const TempFolder& folder, const std::string& map, const std::string& picture, int c,
                    std::vector<long long>& counts)
{
    const std::string band = folder.File("band.v"), joined = folder.File("joined.v"), wide = folder.File("wide.v"),
                      wide16 = folder.File("wide16.v"), hist = folder.File("hist.v"), csv = folder.File("hist.csv");
    // Each command reads the file the one before it wrote, and || stops the chain at the first
    // failure. The scaling takes level 200 to 200 × 256 + 128 = 51328, the middle of bin 200, and
    // 255 to 65408, which still fits 16 bits. The map is joined first, so it becomes the x axis of
    // the histogram.
    if (RunPeer("vips extract_band " + picture + " " + band + " " + std::to_string(c)) != 0 ||
        RunPeer("vips bandjoin \"" + map + " " + band + "\" " + joined) != 0 ||
        RunPeer("vips linear " + joined + " " + wide + " 256 128") != 0 ||
        RunPeer("vips cast " + wide + " " + wide16 + " ushort") != 0 ||
        RunPeer("vips hist_find_ndim " + wide16 + " " + hist + " --bins 256") != 0 ||
        RunPeer("vips csvsave " + hist + " " + csv) != 0)
        return false;
    std::ifstream in(csv);
    // Row y holds the channel value y, column x the map level x.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // The numbers are read with >>, which needs white space between them. A short file or
            // anything that is not a number makes the function fail instead of leaving zeros in
            // the counts.
            long long n = 0;
            if (!(in >> n))
                return false;
            // Adds to what is there, so calls for the three channels accumulate in one table. The
            // caller supplies 65536 entries, set to 0 before the first channel. The indices are
            // swapped on the way to match the filter's order, map level first.
            counts[size_t(x) * 256 + size_t(y)] += n;
        }
    return true;
}

TEST(TheLightingHistograms, countEachChannelOfA24BitPictureAsLibvipsDoesWithTypeThree)
{
    TuningFolder tuning("LocalLevels", "BlackClippingType=3\nWhiteClippingType=3\n");
    // The working files go into the folder owned by the tuning object, which lives until the end
    // of the test.
    const TempFolder& folder = tuning.Folder();
    Ppm flower;
    const std::string ppm = folder.File("flower.ppm");
    // The photograph is needed twice: loaded in flower for the filter, and as the file itself for
    // vips, so both count the same pixels.
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, ppm, flower)) << "convert";
    const CDIBPtr picture = FromPpm(flower);
    CLocalContrastEnhancement filter;
    filter.SetMode(true);
    const int m = std::min(flower.width, flower.height);
    ASSERT_TRUE(filter.Prepare(picture, m / 2, m / 10, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
    ASSERT_TRUE(WriteMapPgm(folder.File("min.pgm"), filter.GetMinimumMap()));
    ASSERT_TRUE(WriteMapPgm(folder.File("max.pgm"), filter.GetMaximumMap()));
    // Darkening is counted against the minimum map and brightening against the maximum map. The
    // pairing matters, because vips receives the map that belongs to the histogram it is compared
    // with.
    const struct
    {
        const char* map;
        const DWORD* histogram;
    } sides[] = {{"min.pgm", filter.GetDarkeningHistogram()}, {"max.pgm", filter.GetBrighteningHistogram()}};
    for (const auto& side : sides)
    {
        SCOPED_TRACE(side.map);
        ASSERT_NE(side.histogram, nullptr);
        // Cleared for each map, so the table sums the three channels of this side only.
        std::vector<long long> counts(65536, 0);
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(VipsPairCounts(folder, folder.File(side.map), ppm, c, counts)) << "vips, channel " << c;
        long long total = 0;
        int wrong = 0, rounded = 0;
        for (int i = 0; i < 65536; ++i)
        {
            total += counts[size_t(i)];
            // Adding 2 before the division rounds up: 3 gives 1, 4 gives 2, and a single count
            // gives 1, so no pair that occurs drops to 0.
            wrong += side.histogram[i] != DWORD((counts[size_t(i)] + 2) / 3);
            rounded += counts[size_t(i)] % 3 != 0;
        }
        // Checks the vips side by itself: a pair that fell outside the bins or was lost in reading
        // would show in the total.
        EXPECT_EQ(total, 3LL * flower.width * flower.height) << "three counts a pixel";
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(rounded, 0) << "some entries are not multiples of 3, so the rounding shows";
    }
    // The luminance histogram: one count a pixel, at (306 R + 601 G + 117 B + 512) / 1024.
    std::vector<int> luminance(256, 0);
    // The weights 306, 601 and 117 add up to 1024, so white gives (255 × 1024 + 512) / 1024 = 255
    // and the index stays within the 256 entries. The 512 rounds to the nearest level.
    for (int y = 0; y < flower.height; ++y)
        for (int x = 0; x < flower.width; ++x)
            ++luminance[size_t((306 * flower.At(x, y, 0) + 601 * flower.At(x, y, 1) + 117 * flower.At(x, y, 2) + 512) /
                               1024)];
    EXPECT_TRUE(std::equal(luminance.begin(), luminance.end(), filter.GetLuminanceHistogram()));
}

TEST(TheLightingHistograms, countByTheClippingTypesOfTheTuningFile)
{
    // One pixel colour: red 200, green 100, blue 40; both maps uniform.
    const CDIBPtr picture = Uniform(24, {200, 100, 40});
    // There are 63 pixels, and their luminance is (61200 + 60100 + 4680 + 512) / 1024 = 126492 /
    // 1024, which the integer division makes 123.
    const int pixels = 9 * 7, y = (306 * 200 + 601 * 100 + 117 * 40 + 512) / 1024;
    // Type 0 counts the smallest channel, 1 the largest, 2 the luminance and 3 each channel at a
    // third, (63 + 2) / 3 = 21. For an unknown type such as 9 nothing is counted.
    const struct
    {
        int type;
        std::vector<std::pair<int, int>> entries; // pixel level, count
    } types[] = {{0, {{40, pixels}}},
                 {1, {{200, pixels}}},
                 {2, {{y, pixels}}},
                 {3, {{40, (pixels + 2) / 3}, {100, (pixels + 2) / 3}, {200, (pixels + 2) / 3}}},
                 {9, {}}};
    for (const auto& t : types)
    {
        SCOPED_TRACE("type " + std::to_string(t.type));
        // Both settings get the same type, so one list of expected entries serves both histograms.
        TuningFolder tuning("LocalLevels", "BlackClippingType=" + std::to_string(t.type) + "\nWhiteClippingType=" +
                            std::to_string(t.type) + "\n");
        CLocalContrastEnhancement filter;
        filter.SetMode(true);
        ASSERT_TRUE(filter.Prepare(picture, 2, 2, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f));
        int mx = 0, mn = 0;
        ASSERT_TRUE(filter.GetLocalMinMax(0, 0, &mx, &mn));
        // These levels choose the rows examined below, 40 × 256 = 10240 for darkening and 200 ×
        // 256 = 51200 for brightening.
        EXPECT_EQ(mx, 200);
        EXPECT_EQ(mn, 40);
        for (const auto& [histogram, level] : {std::pair{filter.GetDarkeningHistogram(), mn},
                                               std::pair{filter.GetBrighteningHistogram(), mx}})
        {
            std::vector<DWORD> expected(256, 0);
            for (const auto& [v, n] : t.entries)
                expected[size_t(v)] = DWORD(n);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), histogram + level * 256));
            // The row itself has been compared already, so if the sum over the whole table equals
            // the sum of that row, all other entries are 0, counts not being negative.
            long long all = 0;
            for (int i = 0; i < 65536; ++i)
                all += histogram[i];
            long long inRow = 0;
            for (const auto& e : t.entries)
                inRow += e.second;
            EXPECT_EQ(all, inRow) << "nothing outside the pixels' row";
        }
    }
}

// The tone pass counts its output when asked (grey and 16-bit RGB).
TEST(TheTonePass, countsItsOutputWhenAsked)
{
    TuningFolder tuning;
    Curves curves(2, 1);
    for (int bits : {8, 16, 64})
    {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        // The wide pictures hold 60 × 256 = 15360, so that their high byte is the 8-bit picture's
        // level. The three channels of the 64-bit picture are equal, which leaves one possible
        // level for the pixel however it is counted.
        const CDIBPtr picture = bits == 8 ? Uniform(8, {60}) : bits == 16 ? Uniform(16, {60 * 256}) :
                                                                            Uniform(64, {60 * 256, 60 * 256, 60 * 256});
        CLocalContrastEnhancement filter;
        filter.SetCollectOutputHistogram(true);
        CLCEParams params = curves.Params(3);
        const CDIBPtr out = filter.Run(picture, params);
        ASSERT_FALSE(out.IsNull());
        std::vector<int> expected(256, 0);
        // A gain of 2 takes 60 to 120 and 15360 to 30720, whose high byte is 120 as well, so all
        // 63 pixels fall into one entry in each format.
        expected[120] = 9 * 7;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), filter.GetOutputHistogram()));
        filter.SetCollectOutputHistogram(false);
        filter.Run(picture, params);
        // The entry held 63 after the first run. Finding 0 now shows that a pass resets the counts
        // even when it does not collect new ones.
        EXPECT_EQ(filter.GetOutputHistogram()[120], 0) << "cleared by every pass";
    }
}
} // namespace local_contrast_test
