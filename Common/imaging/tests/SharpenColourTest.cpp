// The blur, the unsharp mask, the tone mask curves and the vibrance filter.

#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/ToneMaskCache.h"
#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/Vibrance.h"

#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "FilterTestImages.h"

#include <cmath>
#include <vector>

namespace sharpen_colour_test {

using namespace testimages;

namespace
{
// Progress callback that asks for a stop: after its 0 the filters hand back a null picture, not a
// partly filtered one.
int CancelAtOnce(void*, int, int)
{
    return 0;
}

// Each call takes a fresh filter and sets only radius and mode, so nothing carries over from one
// blur to the next. A refused run comes back as a null picture.
CDIBPtr Blurred(const CDIBPtr& input, int radius, int fastMode)
{
    CGaussianBlur blur;
    CGaussianBlurParams p;
    p.radius = radius;
    p.fastMode = fastMode;
    return blur.Run(input, p);
}

// A 24-bit picture whose every row is `row` (grey levels).
CDIBPtr Rows(const std::vector<int>& row, int height)
{
    // Three bytes to a pixel, without padding between the rows.
    std::vector<BYTE> rgb;
    for (int y = 0; y < height; ++y)
        for (int v : row)
            rgb.insert(rgb.end(), {BYTE(v), BYTE(v), BYTE(v)});
    return FromTopDownRGB(int(row.size()), height, rgb);
}

// Reads the blue byte alone, which is enough because the pictures passed in are grey. Their rows
// are all alike, so it does not matter which end row 0 lies at.
std::vector<int> FirstRow(const CDIBPtr& p)
{
    std::vector<int> out;
    for (int x = 0; x < p->GetWidth(); ++x)
    {
        BYTE bgr[3];
        p->GetPixelColor(x, 0, bgr);
        out.push_back(bgr[0]);
    }
    return out;
}

// The pixel (x, y) of a 24-bit picture as red, green, blue.
std::array<int, 3> Rgb(const CDIBPtr& p, int x, int y)
{
    BYTE bgr[3];
    p->GetPixelColor(x, y, bgr);
    return {bgr[2], bgr[1], bgr[0]};
}

// HSL saturation, from 0 for grey to 1. For (100, 130, 130) it is 30 / 230 = 0.130, for (20, 200,
// 200) it is 180 / 220 = 0.818.
float Saturation(const std::array<int, 3>& rgb)
{
    float h, s, l;
    RGBToHSL(BYTE(rgb[0]), BYTE(rgb[1]), BYTE(rgb[2]), &h, &s, &l);
    return s;
}

// A picture one row high with a pixel for each entry, so entry i is read back at (i, 0).
CDIBPtr Pixels(const std::vector<std::array<int, 3>>& rgbs)
{
    std::vector<BYTE> rgb;
    for (const auto& p : rgbs)
        rgb.insert(rgb.end(), {BYTE(p[0]), BYTE(p[1]), BYTE(p[2])});
    return FromTopDownRGB(int(rgbs.size()), 1, rgb);
}

// Counts progress reports strictly inside (20, 80), where the unsharp mask's blur reports.
int blurReports = 0;
int CountBlurReports(void*, int done, int total)
{
    if (total == 100 && done > 20 && done < 80)
        ++blurReports;
    // Lets the run go on; a 0 here would cancel it before the blur could be counted.
    return 1;
}
} // namespace

// The choice is a static function of five numbers, so it is checked without blurring. In fast mode
// a 24-bit picture changes to boxes between radius 7 and 8, while without it radius 8 still takes
// the kernel and 249 takes boxes. Sides of 4 keep the kernel even at radius 10. At radius 50
// without fast mode, 16 and 64 bits take boxes and 8 bits do not.
TEST(TheBlur, choosesBoxesByRadiusDepthAndShape)
{
    struct Case
    {
        int radius, fastMode, bits, width, height;
        bool boxes;
    } cases[] = {
        {7, 1, 24, 100, 100, false},  {8, 1, 24, 100, 100, true},   {8, 0, 24, 100, 100, false},
        {249, 0, 24, 300, 300, true}, {10, 1, 24, 4, 4, false},     {10, 1, 24, 100, 4, false},
        {50, 0, 64, 100, 100, true},  {50, 0, 16, 100, 100, true},  {50, 0, 8, 100, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGaussianBlur::ChoosesBoxMethod(c.radius, c.fastMode, c.bits, c.width, c.height), c.boxes)
            << c.radius << " " << c.fastMode << " " << c.bits << " " << c.width << "x" << c.height;
}

// At radius 1 the weights are 1, 4, 1 over 6, hence 43, 170, 43 from 255. In the box case a window
// at the border averages only the samples inside the picture. The passes over 240 give 0 0 48 48
// 48 48 48 0 0, then 16 24 29 38 48 38 29 24 16, then 23 27 31 35 36 35 31 27 23. The last one
// makes the left end (23 + 27 + 31) / 3 = 27 and the centre 168 / 5 = 33.6, so 34.
TEST(TheBlur, weighsNeighboursWithSquaredTrianglesAndAveragesBoxes)
{
    // One row: the vertical pass of a single row keeps it (255 / 6 = 42.5 rounds up).
    EXPECT_EQ(FirstRow(Blurred(Rows({0, 0, 255, 0, 0}, 1), 1, 0)), (std::vector<int>{0, 43, 170, 43, 0}));
    // Four boxes of radius 2 (r = 8) across rows that are all alike, each rounded to nearest.
    EXPECT_EQ(FirstRow(Blurred(Rows({0, 0, 0, 0, 240, 0, 0, 0, 0}, 9), 8, 1)),
              (std::vector<int>{27, 29, 30, 33, 34, 33, 30, 29, 27}));
    // A radius above the picture's sides is lowered to the smaller side (5: boxes 2, 1, 1, 1).
    CDIBPtr lowered = Blurred(Rows({0, 0, 0, 0, 240, 0, 0, 0, 0}, 5), 100, 1);
    ASSERT_FALSE(lowered.IsNull());
    // Radius 9 is above the smaller side too, so both runs blur at radius 5 and must agree.
    EXPECT_EQ(FirstRow(lowered), FirstRow(Blurred(Rows({0, 0, 0, 0, 240, 0, 0, 0, 0}, 5), 9, 1)));
}

// Weights that add up to one leave a uniform picture as it is, borders included, so the input
// itself is the expected output. Radii 3 and 12 lie on either side of the fast mode's change to
// boxes, and 60 is above both sides of its picture.
TEST(TheBlur, keepsUniformPicturesInEveryDepthAndRefusesWhatItCannotDo)
{
    struct Case
    {
        CDIBPtr picture;
        int radius, fastMode;
    } cases[] = {
        {MakeUniform(30, 20, 24, {9, 99, 199}), 3, 1},
        {MakeUniform(30, 20, 24, {9, 99, 199}), 12, 1},
        {MakeUniform(30, 20, 64, {1, 2, 3, 4, 5, 6, 7, 8}), 60, 0},
        {MakeUniform(30, 20, 64, {1, 2, 3, 4, 5, 6, 7, 8}), 5, 0},
    };
    for (const Case& c : cases)
    {
        CDIBPtr out = Blurred(c.picture, c.radius, c.fastMode);
        ASSERT_FALSE(out.IsNull()) << c.radius;
        EXPECT_TRUE(SamePixels(out, c.picture)) << c.radius << " " << c.picture->GetBitCount();
    }
    EXPECT_TRUE(Blurred(MakePicture(10, 10, 24), 0, 0).IsNull()) << "radius 0 in the kernel method";
    EXPECT_FALSE(Blurred(MakeUniform(4, 4, 24, {5, 5, 5}), 10, 1).IsNull()) << "4 x 4 takes the kernel at radius 10";
    CGaussianBlurParams cancelled;
    cancelled.radius = 2;
    cancelled.progress = CancelAtOnce;
    EXPECT_TRUE(CGaussianBlur().Run(MakePicture(40, 40, 24), cancelled).IsNull());
}

// Splitting the work among threads must not show in the pixels, so the results are compared byte
// for byte. The single run is limited twice, by the filter's own maxThreads and by the kernel
// setting.
TEST(TheBlur, givesTheSameBytesOnOneThreadOrMany)
{
    CDIBPtr picture = MakePicture(300, 280, 24);
    for (int radius : {3, 20})
    {
        CGaussianBlur one, many;
        one.maxThreads = 1;
        CGaussianBlurParams a, b;
        a.radius = b.radius = radius;
        IP_SetKernelThreads(1);
        CDIBPtr single = one.Run(picture, a);
        // Lifts the limit of 1 before the second run. The setting outlives the filter objects, so
        // this also keeps it from reaching later tests.
        IP_SetKernelThreads(0);
        CDIBPtr parallel = many.Run(picture, b);
        EXPECT_TRUE(SamePixels(single, parallel)) << radius;
    }
}

// The sharpened sample is original + (original - blurred) x amount / 100, clamped to a byte: 100 +
// 10 x 2 = 120, and 250 + 50 stops at 255. The hard threshold only decides whether to sharpen: a
// difference of 11 over a threshold of 10 adds the whole 11, not the 1 above it. The soft one
// fades the amount out, down to nothing at a difference of 10 + 64 = 74.
TEST(AnUnsharpMask, sharpensOneSampleByItsThresholdRules)
{
    struct Case
    {
        int original, blurred, amount, threshold, soft, expected;
    } cases[] = {
        {100, 90, 100, 0, 0, 110},  // hard, threshold 0: away from the blur by the difference
        {100, 110, 100, 0, 0, 90},
        {100, 90, 100, 10, 0, 100}, // a difference of exactly the threshold is kept
        {100, 89, 100, 10, 0, 111}, // one more is sharpened
        {100, 90, 100, 10, 1, 110}, // soft: the full amount at the threshold
        {100, 90, 200, 10, 1, 120},
        {100, 26, 100, 10, 1, 100}, // threshold + 64 or more: nothing
        {100, 100, 100, 0, 1, 100}, // equal to its blur: unchanged
        {250, 200, 100, 0, 0, 255}, // clamped
        {100, 90, 0, 10, 1, 100},   // amount 0 in soft mode changes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUnsharpMask::Sharpen(c.original, c.blurred, c.amount, c.threshold, c.soft), c.expected)
            << c.original << " " << c.blurred << " " << c.amount << " " << c.threshold << " " << c.soft;
}

// The step lies between columns 11 and 12. Blurring lifts column 11 above 60 and lowers column 12
// below 180, so moving each away from its blur overshoots on both sides. Columns 1 and 22 are 11
// columns from the other level, far beyond radius 2, and may differ by rounding only.
TEST(AnUnsharpMask, raisesTheContrastOfAnEdgeAndLeavesFlatAreas)
{
    for (int bits : {24, 8})
    {
        std::vector<int> row(24, 60);
        std::fill(row.begin() + 12, row.end(), 180);
        CDIBPtr picture = Rows(row, 16);
        if (bits == 8)
            picture = IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
        CUnsharpMask filter;
        CUnsharpMaskParams p;
        p.amount = 150;
        p.radius = 2;
        // With threshold 0 in hard mode even the smallest difference is sharpened, so the
        // overshoot depends on amount and radius alone.
        p.threshold = 0;
        p.softThreshold = 0;
        CDIBPtr out = filter.Run(picture, p);
        ASSERT_FALSE(out.IsNull()) << bits;
        const std::vector<int> sharp = FirstRow(out);
        EXPECT_GT(sharp[12], 180) << bits;
        EXPECT_LT(sharp[11], 60) << bits;
        EXPECT_NEAR(sharp[1], 60, 1) << bits << ": far from the edge";
        EXPECT_NEAR(sharp[22], 180, 1) << bits;
    }
    // Default settings; only the presence of a result is checked for this depth, not its pixels.
    CUnsharpMaskParams p;
    EXPECT_FALSE(CUnsharpMask().Run(MakePicture(20, 20, 64), p).IsNull()) << "16 bits per channel too";
}

// Whether a blur took place is seen only through progress: Run calls CountBlurReports, which
// raises blurReports for reports from the blur's share of the range. The counter is shared by all
// runs and never resets itself, so it is set to 0 before a run that is to be judged alone.
TEST(AnUnsharpMask, blursOnlyOnceForTheSameRadiusWhileCaching)
{
    CDIBPtr picture = MakePicture(60, 400, 24);
    CUnsharpMask filter;
    filter.EnableCaching(1);
    filter.maxThreads = 1;
    CUnsharpMaskParams p;
    p.radius = 3;
    p.progress = CountBlurReports;
    blurReports = 0;
    CDIBPtr first = filter.Run(picture, p);
    ASSERT_FALSE(first.IsNull());
    EXPECT_GT(blurReports, 0);
    blurReports = 0;
    p.amount = 50;
    CDIBPtr second = filter.Run(picture, p);
    ASSERT_FALSE(second.IsNull());
    EXPECT_EQ(blurReports, 0) << "the blurred plane is used again";
    // A new amount must still give a new picture: what is kept is the blur, not the finished
    // result.
    EXPECT_FALSE(SamePixels(first, second));
    // The counter is still 0 from the check above, so it needs no reset here.
    p.radius = 4;
    filter.Run(picture, p);
    EXPECT_GT(blurReports, 0) << "another radius blurs again";
    // Without caching every run blurs.
    CUnsharpMask plain;
    p.radius = 3;
    plain.Run(picture, p);
    // Drops the reports of the first plain run; the second has the same radius and picture and
    // must blur all the same.
    blurReports = 0;
    plain.Run(picture, p);
    EXPECT_GT(blurReports, 0);
}

// Prepare has to succeed before the curves are read. The cache owns them and hands out bare
// pointers, so after a Prepare with another key they are fetched again instead of being read
// through m.
TEST(TheToneMask, buildsItsCurvesOnceAndFollowsTheAmounts)
{
    CToneMaskCache cache;
    ASSERT_EQ(cache.Prepare(CToneMaskCache::kDefaultKey, 256), 1);
    const float* m = cache.Midtone();
    // The bright bell sits at 255.744, the dark one at 0.256: the ends differ a little.
    EXPECT_NEAR(m[0], m[255], 0.003);
    EXPECT_NEAR(m[0], 0.15, 0.01);
    EXPECT_NEAR(m[128], 1.0, 1e-5);
    ASSERT_EQ(cache.Prepare(CToneMaskCache::kDefaultKey, 256), 1);
    EXPECT_EQ(cache.Midtone(), m) << "the same key allocates nothing";
    // With this key the highlight curve is zero at every level, so the midtone weight is exactly
    // what the shadow curve leaves of 1.
    ASSERT_EQ(cache.Prepare({50, 50, 85, 0}, 256), 1);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(cache.Highlight()[i], 0.0f) << i;
        ASSERT_FLOAT_EQ(cache.Midtone()[i], 1.0f - cache.Shadow()[i]) << i;
    }
    float values[3];
    // An offset of 0.5 plus a bell of height 2 that peaks at index 1: 0.5 + 2 = 2.5 there, and one
    // step away 0.5 + 2 x 0.607 = 1.713.
    IP_GaussianCurve(1.0f, 0.5f, 2.0f, 1.0f, values, 3);
    EXPECT_FLOAT_EQ(values[1], 2.5f);
    EXPECT_NEAR(values[0], 0.5 + 2.0 * std::exp(-0.5), 1e-6);
}

TEST(TheVibranceFilter, changesNothingWithoutStrengthOrTablesAndNeverTouchesGrey)
{
    CDIBPtr picture = MakePicture(40, 30, 24);
    CVibranceParams p;
    CDIBPtr same = CVibrance().Run(picture, p);
    ASSERT_FALSE(same.IsNull());
    EXPECT_TRUE(SamePixels(same, picture));

    // The parameters hold bare pointers into these vectors, which therefore have to outlive the
    // run. Each table has 256 entries.
    std::vector<int> raise(256, 64), turn(256, 100), lighten(256, 40);
    CVibranceParams all;
    all.vibranceStrength = 80;
    all.saturationTable = raise.data();
    all.hueTable = turn.data();
    all.lightnessTable = lighten.data();
    // Equal channels mean saturation 0. Black, a middle grey and white must pass unchanged
    // although the lightness table alone would move a coloured pixel.
    CDIBPtr greys = Pixels({{0, 0, 0}, {77, 77, 77}, {255, 255, 255}});
    EXPECT_TRUE(SamePixels(CVibrance().Run(greys, all), greys));
}

TEST(TheVibranceFilter, givesTheSameBytesOnAnyThreadsAndStopsAtTheFirstCallback)
{
    // Large enough to be shared among threads; tables and strength both at work.
    std::vector<int> raise(256, 30), turn(256, 12), lighten(256, -20);
    for (const int bits : {24, 64})
    {
        CDIBPtr picture = MakePicture(409, 233, bits);
        CVibranceParams p;
        p.vibranceStrength = 60;
        p.saturationTable = raise.data();
        p.hueTable = turn.data();
        p.lightnessTable = lighten.data();
        IP_SetKernelThreads(1);
        CDIBPtr one = CVibrance().Run(picture, p);
        IP_SetKernelThreads(8);
        CDIBPtr eight = CVibrance().Run(picture, p);
        ASSERT_FALSE(one.IsNull()) << bits;
        // Without this check two untouched copies would pass the comparison between thread counts.
        EXPECT_FALSE(SamePixels(one, picture)) << bits;
        EXPECT_TRUE(SamePixels(one, eight)) << bits;
        for (const int threads : {1, 8})
        {
            IP_SetKernelThreads(threads);
            // The callback captures nothing and reaches this counter through progressData. Only a
            // lower bound is checked, together with the null result.
            int calls = 0;
            p.progressData = &calls;
            p.progress = [](void* data, int, int) {
                ++*static_cast<int*>(data);
                return 0;
            };
            EXPECT_TRUE(CVibrance().Run(picture, p).IsNull()) << bits << " at " << threads;
            EXPECT_GE(calls, 1) << bits;
            // The counter goes out of scope here while progressData still points at it, so the
            // callback is taken away.
            p.progress = nullptr;
        }
        IP_SetKernelThreads(0);
    }
}

// The colours have saturations 0.130, 0.818 and 1. Gains are compared as ratios, since the strong
// colour can grow by 1 / 0.818 = 1.22 at most before it reaches full saturation.
TEST(TheVibranceFilter, raisesWeakColoursMoreThanStrongOnesAndCanDrainThem)
{
    // Cyan hues sit where the midtone weight is 1.
    const std::array<int, 3> weak{100, 130, 130}, strong{20, 200, 200}, full{0, 255, 255};
    CDIBPtr picture = Pixels({weak, strong, full});
    CVibranceParams p;
    p.vibranceStrength = 100;
    CDIBPtr out = CVibrance().Run(picture, p);
    ASSERT_FALSE(out.IsNull());
    const float gainWeak = Saturation(Rgb(out, 0, 0)) / Saturation(weak);
    const float gainStrong = Saturation(Rgb(out, 1, 0)) / Saturation(strong);
    EXPECT_GT(gainWeak, gainStrong);
    EXPECT_GT(gainStrong, 1.0f);
    EXPECT_EQ(Rgb(out, 2, 0), full) << "a fully saturated colour stays";

    p.vibranceStrength = -100; // saturation lowered by 1.2 s: grey by the 79/156/21 blend
    // Taking away 1.2 s passes zero for every s above 0 (0.818 - 0.982 = -0.164), so the clamp at
    // 0 leaves even the full colour without any.
    CDIBPtr drained = CVibrance().Run(picture, p);
    for (int x = 0; x < 3; ++x)
    {
        const auto rgb = Rgb(drained, x, 0);
        EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << x << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
    }
}

TEST(TheVibranceFilter, clampsSaturationAndWrapsTheHue)
{
    // A table value of 64 doubles the saturation: 0.8 becomes 1, not 1.6.
    std::vector<int> doubled(256, 64);
    CVibranceParams p;
    p.saturationTable = doubled.data();
    CDIBPtr out = CVibrance().Run(Pixels({{230, 50, 50}}), p);
    // (230, 50, 50) has saturation 180 / 230 = 0.783, which doubles to 1.565 and is held at 1. The
    // tolerance covers rounding to whole bytes.
    EXPECT_NEAR(Saturation(Rgb(out, 0, 0)), 1.0f, 0.01f);
    // A red hue near 0 shifted back by a negative table value passes 1 and wraps.
    std::vector<int> shift(256, -40); // hue + 40 x 0.5 / 128 = +0.156
    CVibranceParams q;
    q.hueTable = shift.data();
    CDIBPtr turned = CVibrance().Run(Pixels({{230, 40, 90}}), q); // hue about 0.956
    float h, s, l;
    const auto rgb = Rgb(turned, 0, 0);
    RGBToHSL(BYTE(rgb[0]), BYTE(rgb[1]), BYTE(rgb[2]), &h, &s, &l);
    // Hue is a fraction of a full turn. The source has (40 - 90) / 190 / 6 = -0.044, stored as
    // 0.956; adding 0.156 gives 1.112, which wraps to 0.112.
    EXPECT_NEAR(h, 0.956 + 0.156 - 1.0, 0.01);
}

// Runs the 8-bit and the 16-bit kernel on the same scene. The cases cover raising, draining and
// partly draining by strength, tables with strength 0, and both together; a null table leaves its
// adjustment out.
TEST(TheVibranceFilter, givesDeepPicturesTheirEightBitTwinsColoursWithinTwoLevels)
{
    const CDIBPtr narrow = MakePicture(64, 40, 24);
    const CDIBPtr wide = Widened(narrow);
    std::vector<int> raise(256, 40), lower(256, -70), turn(256, 90), lighten(256, -30);
    struct Case
    {
        int strength;
        const int *saturation, *hue, *lightness;
    } cases[] = {
        {80, nullptr, nullptr, nullptr},   {-100, nullptr, nullptr, nullptr}, {-35, nullptr, nullptr, nullptr},
        {0, raise.data(), nullptr, nullptr}, {0, lower.data(), turn.data(), nullptr},
        {25, nullptr, turn.data(), lighten.data()},
    };
    for (const Case& c : cases)
    {
        CVibranceParams p;
        p.vibranceStrength = c.strength;
        p.saturationTable = c.saturation, p.hueTable = c.hue, p.lightnessTable = c.lightness;
        CDIBPtr eight = CVibrance().Run(narrow, p), sixteen = CVibrance().Run(wide, p);
        ASSERT_FALSE(eight.IsNull());
        ASSERT_FALSE(sixteen.IsNull()) << c.strength;
        int largest = 0, changed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
            {
                for (int ch = 0; ch < 3; ++ch)
                {
                    // The shift brings a 16-bit sample down to its high byte, on the scale of the
                    // 8-bit one.
                    largest = std::max(largest, std::abs((SampleAt(sixteen, x, y, ch) >> 8) - SampleAt(eight, x, y, ch)));
                    // Counts samples the filter moved, so that two kernels doing nothing cannot
                    // pass as agreeing.
                    changed += SampleAt(eight, x, y, ch) != SampleAt(narrow, x, y, ch);
                }
                // The fourth word of a 64-bit pixel is no colour and must come through the filter
                // as it was. Every pixel holds the same value there, so the direction of the scan
                // lines is of no account.
                ASSERT_EQ(reinterpret_cast<WORD*>(sixteen->GetScanLine(y))[4 * x + 3], 1234) << "carried";
            }
        // The 8-bit kernel cuts the blend's grey and each blended channel to whole
        // levels, which the 16-bit one does 257 times finer: two levels apart at most.
        EXPECT_LE(largest, 2) << "strength " << c.strength;
        EXPECT_GT(changed, 0) << "strength " << c.strength;
    }
}

} // namespace sharpen_colour_test
