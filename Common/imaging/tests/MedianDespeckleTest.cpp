// The median and despeckle filters: their windows and hull passes on small
// pictures whose answers are known, and real photographs against libvips and
// ImageMagick (libjxl-testdata's flower in 8 bits, rawtran-doc's CR2 developed
// by dcraw_emu in 16 bits).
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Median.h"
#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace mediandespeckletest
{
using namespace testimages;

// The four layouts the filters take, as (bits, grey16) for the factory.
struct Layout
{
    const char* name;
    int bits;
    BOOL grey16;
    int channels; // filtered samples of a pixel
    int perPixel; // samples of a pixel
};
constexpr Layout kLayouts[] = {
    {"grey 8", 8, FALSE, 1, 1},
    {"grey 16", 16, TRUE, 1, 1},
    {"colour 24", 24, FALSE, 3, 3},
    {"colour 64", 64, FALSE, 3, 4},
};

bool Wide(const Layout& l)
{
    return l.bits == 16 || l.bits == 64;
}

// The 64-bit spare word of (x, storage row y): uneven from pixel to pixel
// (a median of its neighbours' words is not its own), so that a filter which
// filtered the spare words would show.
int Spare(int x, int y)
{
    return 0xB000 + (x * x * 31 + y * y * 17) % 997;
}

// A picture of the layout whose every filtered sample at (x, storage row y) is
// values[y * width + x] (times `scale`), and whose 64-bit spare word is Spare(x, y).
CDIBPtr Make(const Layout& l, int width, int height, const std::vector<int>& values, int scale = 1)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, l.bits, 0, nullptr, nullptr, l.grey16);
    if (picture.IsNull())
        return picture;
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < l.perPixel; ++c)
            {
                const int v = c < l.channels ? values[static_cast<size_t>(y) * width + x] * scale : Spare(x, y);
                const size_t i = static_cast<size_t>(x) * l.perPixel + c;
                if (Wide(l))
                    reinterpret_cast<std::uint16_t*>(row)[i] = static_cast<std::uint16_t>(v);
                else
                    row[i] = static_cast<BYTE>(v);
            }
    }
    return picture;
}

int Sample(const Layout& l, const CDIBPtr& picture, int x, int y, int c)
{
    const BYTE* row = picture->GetScanLine(y);
    const size_t i = static_cast<size_t>(x) * l.perPixel + c;
    return Wide(l) ? reinterpret_cast<const std::uint16_t*>(row)[i] : row[i];
}

// Every filtered sample of a picture, storage order, the channels of a pixel
// required to agree; -1 in the result where they do not.
std::vector<int> Values(const Layout& l, const CDIBPtr& picture, int scale = 1)
{
    std::vector<int> out;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
        {
            const int v = Sample(l, picture, x, y, 0);
            bool same = true;
            for (int c = 1; c < l.channels; ++c)
                same = same && Sample(l, picture, x, y, c) == v;
            out.push_back(same && v % scale == 0 ? v / scale : -1);
        }
    return out;
}

CDIBPtr RunMedian(const CDIBPtr& input, int mode, int threads = 1, int allowBands = 1)
{
    CMedian median;
    median.maxThreads = threads;
    CMedianParams params;
    params.mode = mode;
    params.allowBands = allowBands;
    return median.Run(input, params);
}

CDIBPtr RunDespeckle(const CDIBPtr& input, int threads = -1)
{
    CDespeckle despeckle;
    despeckle.maxThreads = threads;
    CDespeckleParams params;
    return despeckle.Run(input, params);
}

// ---- the median's windows ------------------------------------------------------------------

TEST(TheMedian, followsItsWindowsInEveryLayout)
{
    std::vector<int> flat5(25, 50);
    std::vector<int> speck = flat5;
    speck[12] = 250;
    std::vector<int> row = flat5; // a bright line along storage row 2
    for (int x = 0; x < 5; ++x)
        row[10 + x] = 200;
    std::vector<int> column = flat5;
    for (int y = 0; y < 5; ++y)
        column[y * 5 + 2] = 200;
    std::vector<int> lineKept = flat5;
    for (int x = 1; x < 4; ++x)
        lineKept[10 + x] = 200; // the line's ends see two dark neighbours and a bright one
    std::vector<int> columnKept = flat5;
    for (int y = 1; y < 4; ++y)
        columnKept[y * 5 + 2] = 200;
    const std::vector<int> ramp = {10, 50, 20, 40, 30};
    struct Case
    {
        const char* what;
        int width, height, mode;
        std::vector<int> input, expected;
    } cases[] = {
        {"a speck goes in the square", 5, 5, MEDIAN_SQUARE, speck, flat5},
        {"a speck goes in the cross", 5, 5, MEDIAN_CROSS, speck, flat5},
        {"a speck goes in the diagonal cross", 5, 5, MEDIAN_DIAGONAL_CROSS, speck, flat5},
        {"a line goes in the square", 5, 5, MEDIAN_SQUARE, row, flat5},
        {"a line along a row stays in the cross", 5, 5, MEDIAN_CROSS, row, lineKept},
        {"a line along a column stays in the cross", 5, 5, MEDIAN_CROSS, column, columnKept},
        // Every pixel of a 2 × 2 picture is a corner with four samples: the lower middle.
        {"a corner takes the lower middle", 2, 2, MEDIAN_SQUARE, {10, 20, 30, 40}, {20, 20, 20, 20}},
        {"the cross in corners of three", 2, 2, MEDIAN_CROSS, {10, 20, 30, 40}, {20, 20, 30, 30}},
        // One pixel wide: the square gathers the samples inside the picture only.
        {"a one-pixel column, square", 1, 5, MEDIAN_SQUARE, ramp, {10, 20, 40, 30, 30}},
        {"a one-pixel row, square", 5, 1, MEDIAN_SQUARE, ramp, {10, 20, 40, 30, 30}},
        // The diagonal cross computes nothing in corners and finds only the centre
        // in a one-pixel column: the input stays.
        {"the diagonal cross keeps its corners", 2, 2, MEDIAN_DIAGONAL_CROSS, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"a one-pixel column, diagonal cross", 1, 5, MEDIAN_DIAGONAL_CROSS, ramp, ramp},
        {"an unknown mode keeps the picture", 5, 5, 7, speck, speck},
    };
    for (const Layout& l : kLayouts)
        for (const Case& c : cases)
        {
            // 16-bit samples use the whole range, so that no byte alone decides.
            const int scale = Wide(l) ? 257 : 1;
            CDIBPtr input = Make(l, c.width, c.height, c.input, scale);
            ASSERT_FALSE(input.IsNull()) << l.name;
            CDIBPtr output = RunMedian(input, c.mode);
            ASSERT_FALSE(output.IsNull()) << l.name << ": " << c.what;
            EXPECT_EQ(output->GetPixelFormat(), input->GetPixelFormat()) << l.name << ": " << c.what;
            EXPECT_EQ(Values(l, output, scale), c.expected) << l.name << ": " << c.what;
            EXPECT_EQ(Values(l, input, scale), c.input) << l.name << ": " << c.what << " (input changed)";
            for (int y = 0; l.perPixel == 4 && y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_EQ(Sample(l, output, x, y, 3), Spare(x, y)) << c.what << ": the spare word of " << x << ", " << y;
        }
}

TEST(TheMedian, givesTheSameBytesInBandsAndCancelsAtTheFirstRow)
{
    CDIBPtr picture = MakePicture(301, 203, 24);
    CDIBPtr wide = MakePicture(157, 101, 64);
    ASSERT_FALSE(picture.IsNull());
    ASSERT_FALSE(wide.IsNull());
    for (int mode : {MEDIAN_SQUARE, MEDIAN_CROSS, MEDIAN_DIAGONAL_CROSS})
    {
        CDIBPtr one = RunMedian(picture, mode, 1);
        ASSERT_FALSE(one.IsNull()) << mode;
        EXPECT_TRUE(SamePixels(one, RunMedian(picture, mode, 8))) << mode;
        EXPECT_TRUE(SamePixels(one, RunMedian(picture, mode, 8, /*allowBands=*/0))) << mode;
        CDIBPtr wideOne = RunMedian(wide, mode, 1);
        ASSERT_FALSE(wideOne.IsNull()) << mode;
        EXPECT_TRUE(SamePixels(wideOne, RunMedian(wide, mode, 8))) << mode;
    }
    for (int threads : {1, 8})
    {
        CMedian median;
        median.maxThreads = threads;
        CMedianParams params;
        params.mode = MEDIAN_SQUARE;
        int calls = 0;
        params.progressData = &calls;
        params.progress = [](void* data, int, int) {
            ++*static_cast<int*>(data);
            return 0;
        };
        EXPECT_TRUE(median.Run(picture, params).IsNull()) << threads;
        EXPECT_GE(calls, 1) << threads;
    }
}

// ---- despeckle's hull passes --------------------------------------------------------------

TEST(Despeckle, movesASampleOneStepASweepTowardsItsNeighbours)
{
    auto isolated = [](int background, int centre) {
        std::vector<int> v(81, background);
        v[40] = centre;
        return v;
    };
    struct Case
    {
        const char* what;
        int background, centre, expected;
    } cases[] = {
        {"a dark speck rises sixteen levels", 100, 0, 16},
        {"a bright speck falls sixteen levels", 100, 255, 239},
        // Raising answers a neighbour one level higher, lowering only one two lower.
        {"a slightly dark speck returns", 100, 90, 100},
        {"a slightly bright speck stays above", 100, 110, 102},
    };
    for (const Layout& l : kLayouts)
    {
        if (Wide(l))
            continue; // 8-bit levels; the 16-bit steps have their own case
        for (const Case& c : cases)
        {
            CDIBPtr output = RunDespeckle(Make(l, 9, 9, isolated(c.background, c.centre)));
            ASSERT_FALSE(output.IsNull()) << l.name << ": " << c.what;
            EXPECT_EQ(Values(l, output)[40], c.expected) << l.name << ": " << c.what;
        }
    }
    // The zero border takes part: a flat picture is lowered towards its edges,
    // symmetrically.
    const std::vector<int> expected7 = Values(kLayouts[0], RunDespeckle(Make(kLayouts[0], 7, 7, std::vector<int>(49, 100))));
    ASSERT_EQ(expected7.size(), 49u);
    EXPECT_EQ(expected7[0], 94);
    EXPECT_EQ(expected7[6], 94);
    EXPECT_EQ(expected7[42], 94);
    EXPECT_EQ(expected7[48], 94);
    EXPECT_EQ(expected7[1], 97);
    EXPECT_EQ(expected7[7], 97);
    EXPECT_EQ(expected7[2], 99);
    EXPECT_EQ(expected7[3], 99);
    EXPECT_EQ(expected7[24], 100);
    EXPECT_EQ(Values(kLayouts[2], RunDespeckle(Make(kLayouts[2], 7, 7, std::vector<int>(49, 100)))), expected7);
}

TEST(Despeckle, stepsSixteenBitSamplesBy256AndClampsThem)
{
    for (const Layout& l : {kLayouts[1], kLayouts[3]})
    {
        // A sample of 100 among zeros: less than a step, so it cannot be lowered.
        std::vector<int> low(81, 0);
        low[40] = 100;
        CDIBPtr lowered = RunDespeckle(Make(l, 9, 9, low));
        ASSERT_FALSE(lowered.IsNull()) << l.name;
        EXPECT_EQ(Values(l, lowered)[40], 100) << l.name << ": its neighbours rose past it and fell back";
        // A flat 100 beside the zero border falls a whole step: to 0, never wrapping round.
        const std::vector<int> flat = Values(l, RunDespeckle(Make(l, 7, 7, std::vector<int>(49, 100))));
        ASSERT_EQ(flat.size(), 49u);
        for (int v : flat)
            EXPECT_TRUE(v == 0 || v == 100) << l.name << ": " << v;
        EXPECT_EQ(flat[0], 0) << l.name;
        EXPECT_EQ(flat[48], 0) << l.name;
        // A sample of 65,400 among 65,535s is raised to the top and stops there.
        std::vector<int> high(81, 65535);
        high[40] = 65400;
        CDIBPtr raised = RunDespeckle(Make(l, 9, 9, high));
        ASSERT_FALSE(raised.IsNull()) << l.name;
        EXPECT_EQ(Values(l, raised)[40], 65535) << l.name;
        // A dark speck rises by 16 steps of 256.
        std::vector<int> speck(81, 40000);
        speck[40] = 0;
        CDIBPtr output = RunDespeckle(Make(l, 9, 9, speck));
        ASSERT_FALSE(output.IsNull()) << l.name;
        EXPECT_EQ(Values(l, output)[40], 16 * 256) << l.name;
        if (l.perPixel == 4)
        {
            EXPECT_EQ(Sample(l, output, 4, 4, 3), Spare(4, 4)) << "the spare word";
        }
    }
}

TEST(Despeckle, givesTheSameSamplesOnAnyThreads)
{
    // Large enough to be shared among threads; the test pictures' gradients
    // and edges give every hull pass something to move.
    for (const int bits : {24, 64})
    {
        CDIBPtr picture = MakePicture(409, 233, bits);
        CDIBPtr one = RunDespeckle(picture, 1);
        ASSERT_FALSE(one.IsNull()) << bits;
        EXPECT_FALSE(SamePixels(one, picture)) << bits;
        EXPECT_TRUE(SamePixels(one, RunDespeckle(picture, 8))) << bits;
    }
}

TEST(Despeckle, reportsItsPassesAndStopsWhenTold)
{
    struct Case
    {
        Layout layout;
        int total, lastPass;
    } cases[] = {
        {kLayouts[0], 16 + 8, 4 + 16},
        {kLayouts[2], 48 + 8, 4 + 48},
        {kLayouts[3], 64 + 8, 4 + 48}, // three channels of four counted
    };
    for (const Case& c : cases)
    {
        CDIBPtr input = Make(c.layout, 6, 5, std::vector<int>(30, 9));
        struct Log
        {
            std::vector<int> done;
            int totals = -1;
            int stopAt = -1;
        } log;
        CDespeckle despeckle;
        CDespeckleParams params;
        params.progressData = &log;
        params.progress = [](void* data, int done, int total) {
            auto* l = static_cast<Log*>(data);
            l->done.push_back(done);
            l->totals = total;
            return static_cast<int>(l->stopAt < 0 || static_cast<int>(l->done.size()) < l->stopAt);
        };
        ASSERT_FALSE(despeckle.Run(input, params).IsNull()) << c.layout.name;
        EXPECT_EQ(log.totals, c.total) << c.layout.name;
        ASSERT_GE(log.done.size(), 3u) << c.layout.name;
        EXPECT_EQ(log.done.front(), 4) << c.layout.name;
        EXPECT_EQ(log.done[log.done.size() - 2], c.lastPass) << c.layout.name;
        EXPECT_EQ(log.done.back(), c.total) << c.layout.name;
        for (int stopAt : {1, 2, static_cast<int>(log.done.size())})
        {
            log.done.clear();
            log.stopAt = stopAt;
            EXPECT_TRUE(despeckle.Run(input, params).IsNull()) << c.layout.name << " stopped at " << stopAt;
            EXPECT_EQ(static_cast<int>(log.done.size()), stopAt) << c.layout.name;
        }
    }
}

// ---- real photographs against the peers -------------------------------------------------------

// The picture's samples that differ from the PPM's, one-pixel border left out.
int InteriorDifferences(const CDIBPtr& picture, bool grey, const Ppm& peer)
{
    int differ = 0;
    for (int y = 1; y < peer.height - 1; ++y)
        for (int x = 1; x < peer.width - 1; ++x)
            for (int c = grey ? 1 : 0; c < (grey ? 2 : 3); ++c)
                differ += SampleAt(picture, x, y, c) != peer.At(x, y, c);
    return differ;
}

TEST(TheMedian, equalsLibvipsAndImageMagickOnRealPhotographs)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        Ppm input;
        const std::string in = folder.File(wide ? "crop16.ppm" : "crop8.ppm");
        ASSERT_TRUE(PeerPhotograph(folder, wide, in, input)) << (wide ? "dcraw_emu, vips crop" : "convert");
        ASSERT_EQ(input.maxValue, wide ? 65535 : 255);
        const std::string vips = folder.File("vips.ppm"), magick = folder.File("magick.ppm");
        ASSERT_EQ(RunPeer("vips rank " + in + " " + vips + " 3 3 4"), 0);
        ASSERT_EQ(RunPeer("/usr/bin/convert " + in + " -statistic Median 3x3 " + magick), 0);
        Ppm byVips, byMagick;
        ASSERT_TRUE(ReadAnyPpm(vips, byVips));
        ASSERT_TRUE(ReadAnyPpm(magick, byMagick));
        for (bool grey : {false, true})
        {
            CDIBPtr picture = FromPpm(input, grey);
            CDIBPtr ours = RunMedian(picture, MEDIAN_SQUARE, 8);
            ASSERT_FALSE(ours.IsNull());
            const char* what = wide ? (grey ? "16-bit grey" : "64-bit colour") : (grey ? "8-bit grey" : "24-bit colour");
            EXPECT_EQ(InteriorDifferences(ours, grey, byVips), 0) << what << " against vips rank";
            EXPECT_EQ(InteriorDifferences(ours, grey, byMagick), 0) << what << " against convert -statistic Median";
            // The median changed the photograph: the comparison is not of two copies.
            EXPECT_GT(InteriorDifferences(picture, grey, byVips), input.width * input.height / 10) << what;
        }
    }
}

TEST(Despeckle, comesCloseToImageMagickOnAnImpulseNoisedPhotograph)
{
    TempFolder folder;
    Ppm clean;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("clean.ppm"), clean));
    // Salt and pepper on one sample in fifty, the same every run.
    Ppm noisy = clean;
    std::mt19937 random(5952);
    std::uniform_int_distribution<int> pick(0, 49);
    for (int& v : noisy.samples)
        if (pick(random) == 0)
            v = (random() & 1) ? 255 : 0;
    const std::string in = folder.File("noisy.ppm"), out = folder.File("despeckled.ppm");
    ASSERT_TRUE(WriteAnyPpm(in, noisy));
    ASSERT_EQ(RunPeer("/usr/bin/convert " + in + " -despeckle " + out), 0);
    Ppm peer;
    ASSERT_TRUE(ReadAnyPpm(out, peer));
    CDIBPtr ours = RunDespeckle(FromPpm(noisy, /*grey=*/false));
    ASSERT_FALSE(ours.IsNull());
    auto psnr = [&](const auto& sampleAt) {
        double sum = 0;
        for (int y = 0; y < peer.height; ++y)
            for (int x = 0; x < peer.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const double d = sampleAt(x, y, c) - peer.At(x, y, c);
                    sum += d * d;
                }
        const double mse = sum / (3.0 * peer.width * peer.height);
        return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    };
    const double toOurs = psnr([&](int x, int y, int c) { return SampleAt(ours, x, y, c); });
    const double toNoisy = psnr([&](int x, int y, int c) { return noisy.At(x, y, c); });
    EXPECT_GE(toOurs, 40.0);
    // Ours moved the noised picture the peer's way (its hulls answer a neighbour one
    // level higher where the peer's wait for two, so the two do not meet exactly).
    EXPECT_GT(toOurs, toNoisy + 2.0);
}

} // namespace mediandespeckletest
