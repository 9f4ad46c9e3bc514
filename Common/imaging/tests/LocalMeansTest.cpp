// The hybrid median of box means: a uniform picture comes back as it was;
// a 16-bit picture (rawtran-doc's CR2 developed by dcraw_emu) gives the
// result of its high bytes; the row box means equal libvips' convolution
// with a row of ones (scale k) on libjxl-testdata's flower away from the
// row ends, and the cut windows at the ends are the truncated means of the
// samples present; the progress is told height + R times and a zero answer
// stops the work. (The means are rounded to the nearest level, so a radius
// of 0 or 1 keeps a uniform picture too.)
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/LocalMeans.h"
#include "FilterTestImages.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace local_means_test
{
using namespace testimages;

// The 8-bit rows the filter writes for the picture.
std::vector<BYTE> Smoothed(const CDIBPtr& picture, int radius, bool* finished = nullptr)
{
    // Rows of a DIB are padded to whole 32-bit words: 37 pixels take (296 + 31) / 32 = 10 words,
    // so 40 bytes, the last 3 of them padding.
    const int stride = ((8 * picture->GetWidth() + 31) / 32) * 4;
    // The 0xCD fill makes a row the filter never wrote stand out, since 0 could pass for a dark
    // result.
    std::vector<BYTE> out(static_cast<size_t>(stride) * picture->GetHeight(), 0xCD);
    const bool done =
        HybridMedianOfBoxMeans(*picture->GetInfoHeader(), picture->GetBits(), out.data(), radius, nullptr, nullptr);
    if (finished)
        *finished = done;
    return out;
}

TEST(TheHybridMedianOfBoxMeans, givesAUniformPictureBackUnchanged)
{
    for (int bits : {8, 16})
        for (int radius : {0, 1, 2, 5, 8, 31})
        {
            SCOPED_TRACE(std::to_string(bits) + " bits, radius " + std::to_string(radius));
            // 16-bit grey of high byte 77 and a low byte that must not count.
            const CDIBPtr picture =
                bits == 8 ? MakeUniform(37, 23, 8, {77}) : MakePicture(37, 23, 16, /*grey16=*/TRUE);
            // The low byte varies from pixel to pixel, 0x4D00 at (0, 0) and 0x4D26 at (1, 1),
            // while the high byte stays 77. A mean that took in the low bytes could round up to 78
            // and be counted below.
            if (bits == 16)
                for (int y = 0; y < 23; ++y)
                    for (int x = 0; x < 37; ++x)
                        reinterpret_cast<std::uint16_t*>(picture->GetScanLine(y))[x] =
                            std::uint16_t(77 << 8 | ((x * 31 + y * 7) & 0xFF));
            bool finished = false;
            const std::vector<BYTE> out = Smoothed(picture, radius, &finished);
            EXPECT_TRUE(finished);
            const int stride = ((8 * 37 + 31) / 32) * 4;
            // Mismatches are counted and checked once, so a broken filter gives one message for
            // each radius and depth, not one for each of the 851 pixels. The padding at x = 37 to
            // 39 is not looked at.
            int others = 0;
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    others += out[size_t(y) * stride + x] != 77;
            EXPECT_EQ(others, 0);
        }
}

TEST(TheHybridMedianOfBoxMeans, givesASixteenBitPictureTheResultOfItsHighBytes)
{
    TempFolder folder;
    Ppm developed;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, folder.File("cr2.ppm"), developed)) << "dcraw_emu, vips crop";
    // Without samples above 255 there would be no low bytes to drop, and the comparison would
    // prove nothing.
    ASSERT_GT(developed.maxValue, 255);
    const CDIBPtr wide = FromPpm(developed, /*grey=*/true);
    ASSERT_EQ(wide->GetBitCount(), 16);
    // Dropping the low byte here, before the picture is built, gives the 8-bit run exactly the
    // bytes the 16-bit run is expected to read.
    Ppm high = developed;
    for (int& v : high.samples)
        v >>= 8;
    high.maxValue = 255;
    const CDIBPtr narrow = FromPpm(high, /*grey=*/true);
    ASSERT_EQ(narrow->GetBitCount(), 8);
    for (int radius : {3, 10})
    {
        const std::vector<BYTE> a = Smoothed(wide, radius), b = Smoothed(narrow, radius);
        // Whole buffers are compared, padding included. Both pictures have the same width, hence
        // the same stride, and both outputs start from the same fill.
        EXPECT_TRUE(a == b) << "radius " << radius;
        // Smoothing happened: the result is not the picture.
        int changed = 0;
        const int stride = ((8 * narrow->GetWidth() + 31) / 32) * 4;
        for (int y = 0; y < narrow->GetHeight(); ++y)
            for (int x = 0; x < narrow->GetWidth(); ++x)
                changed += b[size_t(y) * stride + x] != narrow->GetScanLine(y)[x];
        // More than a tenth of the pixels must differ from the input. Two runs that merely copied
        // the high bytes would agree with each other and pass the comparison above.
        EXPECT_GT(changed, narrow->GetWidth() * narrow->GetHeight() / 10) << "radius " << radius;
    }
}

TEST(RowBoxMeans, equalLibvipsConvolutionWithARowOfOnesAwayFromTheRowEnds)
{
    TempFolder folder;
    Ppm flower;
    const std::string in = folder.File("flower.ppm");
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, in, flower)) << "convert";
    for (int a : {1, 3, 12})
    {
        SCOPED_TRACE("half-width " + std::to_string(a));
        // A window of half-width a holds the centre and a samples on either side, so 3, 7 and 25
        // samples for the three cases.
        const int k = 2 * a + 1;
        const std::string mask = folder.File("row.mat"), out = folder.File("conv.ppm");
        {
            // The stream lives in its own block so that it is flushed and closed before vips opens
            // the mask.
            std::ofstream m(mask);
            // A vips matrix header gives width, height, scale and offset. For a = 1 it reads "3 1
            // 3 0", followed by three ones: the sum of three neighbours in the row divided by 3.
            m << k << " 1 " << k << " 0\n";
            for (int i = 0; i < k; ++i)
                m << "1 ";
            m << "\n";
        }
        // Without its vector path, whose fixed point is a level off at times.
        ASSERT_EQ(RunPeer("VIPS_NOVECTOR=1 vips conv " + in + " " + out + " " + mask + " --precision integer"), 0);
        Ppm byVips;
        ASSERT_TRUE(ReadAnyPpm(out, byVips));
        ASSERT_EQ(byVips.width, flower.width);
        // The division table is made for one window size, so it has to be built again for each k
        // and handed over together with the matching a.
        const std::vector<BYTE> divisions = BoxMeanDivisions(k);
        std::vector<BYTE> row(size_t(flower.width)), mean(size_t(flower.width));
        int compared = 0, apart = 0;
        for (int y = 0; y < flower.height; ++y)
            for (int c = 0; c < 3; ++c)
            {
                // RowBoxMean works on one contiguous row of single samples, so each channel is
                // first picked out of the interleaved picture.
                for (int x = 0; x < flower.width; ++x)
                    row[size_t(x)] = BYTE(flower.At(x, y, c));
                RowBoxMean(a, row.data(), mean.data(), flower.width, divisions.data(), /*sixteenBit=*/false);
                // The first and last a pixels are left out because the two sides treat the ends
                // differently: vips makes up samples beyond the edge, while RowBoxMean shortens
                // its window.
                for (int x = a; x < flower.width - a; ++x, ++compared)
                    apart += mean[size_t(x)] != byVips.At(x, y, c);
            }
        // Guards against a picture no wider than 2a, for which the loop would compare nothing and
        // the zero below would mean nothing.
        EXPECT_GT(compared, 0);
        EXPECT_EQ(apart, 0);
    }
}

TEST(RowBoxMeans, averageTheSamplesPresentWhereTheRowEndsCutTheWindow)
{
    // The values are picked so that truncating and rounding disagree: at x = 4 the cut window
    // gives (31 + 40 + 200 + 7) / 4 = 69.5, expected as 69, while the full window at x = 3 takes
    // 59.6 up to 60.
    const BYTE row[] = {10, 20, 31, 40, 200, 7};
    BYTE out[6] = {};
    const std::vector<BYTE> divisions = BoxMeanDivisions(5);
    RowBoxMean(2, row, out, 6, divisions.data(), /*sixteenBit=*/false);
    // Cut windows truncate: (10 + 20 + 31) / 3, (10 + 20 + 31 + 40) / 4;
    // full ones round: (10 + 20 + 31 + 40 + 200) / 5 = 60.2, (20 + 31 + 40 + 200 + 7) / 5 = 59.6.
    const BYTE expected[] = {20, 25, 60, 60, 69, 82};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(out[x], expected[x]) << x;
    // 16-bit words by their high bytes.
    const std::uint16_t wide[] = {0x0AFF, 0x1400, 0x1F80, 0x2801, 0xC8FE, 0x0700};
    // The high bytes of these words are 10, 20, 31, 40, 200 and 7, the same row as before. Low
    // bytes such as 0xFF and 0xFE would lift the means if they were counted.
    BYTE fromWide[6] = {};
    RowBoxMean(2, wide, fromWide, 6, divisions.data(), /*sixteenBit=*/true);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(fromWide[x], expected[x]) << x;
    // A window wider than the row: the mean of the row.
    BYTE whole[6] = {};
    // With half-width 10 the window reaches past both ends from each of the six positions, so no
    // full window occurs and each output is 308 / 6, truncated to 51.
    const std::vector<BYTE> wider = BoxMeanDivisions(21);
    RowBoxMean(10, row, whole, 6, wider.data(), false);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(whole[x], (10 + 20 + 31 + 40 + 200 + 7) / 6) << x;
}

// Record kept by Count over one run. Steps are numbered from 0, so the default stopAt of -1
// matches none of them and the run goes to its end.
struct Steps
{
    std::vector<int> told;
    int stopAt = -1;
};
// Progress callback: notes the step, then answers 0 at stopAt and 1 otherwise. The step that is
// refused is recorded too, which the count of calls after a stop relies on.
int Count(void* data, int step, int height)
{
    auto* steps = static_cast<Steps*>(data);
    EXPECT_EQ(height, 23);
    steps->told.push_back(step);
    return step == steps->stopAt ? 0 : 1;
}

TEST(TheHybridMedianOfBoxMeans, tellsItsProgressHeightPlusRTimesAndStopsWhenAnswered0)
{
    const CDIBPtr picture = MakePicture(31, 23, 8);
    // A row of 31 pixels is padded to 32 bytes, hence the 32 used as the stride throughout this
    // test.
    std::vector<BYTE> out(size_t(32) * 23, 0xCD);
    for (int radius : {0, 4, 9})
    {
        Steps steps;
        EXPECT_TRUE(HybridMedianOfBoxMeans(*picture->GetInfoHeader(), picture->GetBits(), out.data(), radius, Count,
                                           &steps));
        // A row can be finished only when the rows up to R below it have been taken in, so R
        // further steps follow the height: 23, 27 and 32 calls for the three radii. ASSERT keeps
        // the loop below from running over a list of the wrong length.
        ASSERT_EQ(int(steps.told.size()), 23 + radius) << radius;
        for (int i = 0; i < int(steps.told.size()); ++i)
            EXPECT_EQ(steps.told[size_t(i)], i);
    }
    // Stopped at step 12 with R = 4: rows 0-8 written, the rest untouched.
    std::fill(out.begin(), out.end(), BYTE(0xCD));
    Steps stopped;
    // Step s finishes row s - R, so step 12 with R = 4 finishes row 8 before the callback is
    // asked. Row 9 would have come with step 13.
    stopped.stopAt = 12;
    EXPECT_FALSE(
        HybridMedianOfBoxMeans(*picture->GetInfoHeader(), picture->GetBits(), out.data(), 4, Count, &stopped));
    // Steps 0 to 12 make 13 calls; a fourteenth would mean that the filter went on after the 0.
    EXPECT_EQ(stopped.told.size(), 13u);
    bool written = true, untouched = true;
    for (int x = 0; x < 31; ++x)
    {
        // A pixel counts as written when it no longer holds the fill value, so this check needs a
        // picture whose result in row 8 is nowhere 205.
        written = written && out[size_t(8) * 32 + x] != 0xCD;
        untouched = untouched && out[size_t(9) * 32 + x] == 0xCD;
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(untouched);
    // Not grey of 8 or 16 bits: refused.
    const CDIBPtr colour = MakePicture(8, 8, 24);
    EXPECT_FALSE(HybridMedianOfBoxMeans(*colour->GetInfoHeader(), colour->GetBits(), out.data(), 2, nullptr, nullptr));
}
} // namespace local_means_test

// ---- range-weighted box means ----------------------------------------------------------------

namespace local_means_test
{
// An 8-bit plane header of w × h.
BITMAPINFOHEADER PlaneHeader(int w, int h)
{
    // The braces zero the fields not set below, which leaves biCompression at BI_RGB, an
    // uncompressed plane.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 8;
    return header;
}
// Bytes from one row to the next, rounded up to a multiple of 4: 61 pixels take 64, 45 take 48 and
// 40 take exactly 40.
int PlaneStride(int w) { return ((8 * w + 31) / 32) * 4; }

TEST(LocalMeansTuning, takesTheDefaultsWithoutAFileAndForDivisorsOf0)
{
    TempFolder folder;
    // A path with no file behind it must give the defaults, not an error.
    const LocalMeansTuning none = ReadLocalMeansTuning(win32::Utf8ToUtf16(folder.File("missing.ini")));
    const LocalMeansTuning d;
    EXPECT_EQ(none.mFac, 2);
    EXPECT_EQ(none.dFac, 2);
    EXPECT_EQ(none.sigma, 30);
    EXPECT_EQ(none.divFac, 120);
    EXPECT_EQ(none.exp100000, 600000);
    EXPECT_EQ(none.t, 35);
    EXPECT_EQ(none.iterDivFac, 5);
    {
        std::ofstream ini(folder.File("Lumio.ini"));
        // Valid and invalid entries are mixed in one file, to show that each key falls back by
        // itself: DFac=3 and Sigma=12 are taken, while the zeros and IterDivFac=1 leave their
        // defaults standing.
        ini << "[LocalLevels]\nMFac=0\nDFac=3\nIterDivFac=1\n[Sigma]\nSigma=12\n[GIWO]\nDivFac=0\n[SMCM]\nT=0\n";
    }
    const LocalMeansTuning read = ReadLocalMeansTuning(win32::Utf8ToUtf16(folder.File("Lumio.ini")));
    EXPECT_EQ(read.mFac, d.mFac);
    EXPECT_EQ(read.dFac, 3);
    EXPECT_EQ(read.iterDivFac, d.iterDivFac) << "a ladder divisor below 2 never ends";
    EXPECT_EQ(read.sigma, 12);
    EXPECT_EQ(read.divFac, d.divFac);
    EXPECT_EQ(read.t, d.t);
    // The user's own file, where the configuration folder is.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    const std::string kept = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
    // Only the path is composed here; neither the folder nor the file has to exist.
    EXPECT_EQ(win32::Utf16ToUtf8(LocalMeansTuningFile()), "/nonexistent-config/Vor Systems/Lumio.ini");
    // The variable is process-wide and later tests read it, so it is put back. If it was not set
    // before, it is removed, which is not the same as setting it to an empty string.
    if (old)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(RangeWeights, weighDifferencesByTheirKindsCurve)
{
    const LocalMeansTuning d;
    const RangeWeights sigma = MakeRangeWeights(1, d), giwo = MakeRangeWeights(2, d), smcm = MakeRangeWeights(3, d);
    EXPECT_EQ(sigma.centre, 4096);
    // Kind 1 is a step: differences up to sigma = 30 on either side weigh 1, and from 31 on they
    // weigh 0.
    EXPECT_EQ(sigma.At(30), 1);
    EXPECT_EQ(sigma.At(-30), 1);
    EXPECT_EQ(sigma.At(31), 0);
    // The kind 2 curve is 4096 × (|j| / divFac + 1)^-6, the power being exp100000 / 100000. At j =
    // 120 that is 4096 / 64 = 64.
    for (int j : {1, 7, -40, 120, 255})
        EXPECT_EQ(giwo.At(j), int(4096 * std::pow(std::abs(j) / 120.0 + 1, -6))) << j;
    EXPECT_EQ(giwo.At(0), 4096);
    EXPECT_EQ(smcm.At(0), 4096);
    // Kind 3 falls with the square of j / t. At 35 the exponent is -1, giving 1506; at -70 it is
    // -4, not -2, giving 75.
    EXPECT_EQ(smcm.At(35), int(4096 * std::pow(2.71828, -1.0)));
    EXPECT_EQ(smcm.At(-70), int(4096 * std::pow(2.71828, -4.0)));
    // Kind 1: nine samples 30 above the centre value count 1 each against
    // the centre's 4096: (4096 v + 9 (v + 30) + 2052) / 4105, which is v.
    for (int v : {0, 100, 225})
    {
        // 225 is the largest centre value for which v + 30 still fits in a byte.
        const std::vector<BYTE> nine(9, BYTE(v + 30));
        // The 2052 is half of the weight sum 4105 and rounds the quotient to nearest. The samples
        // add only 270 / 4105, about 0.07 of a level, so the result stays at v.
        EXPECT_EQ(RangeWeightedMean(v, nine.data(), 9, sigma), (4096 * v + 9 * (v + 30) + 2052) / 4105);
        EXPECT_EQ(RangeWeightedMean(v, nine.data(), 9, sigma), v);
    }
}

TEST(RangeWeightedBoxMeans, keepAUniformPlaneAndDoNotDependOnTheThreads)
{
    const LocalMeansTuning d;
    const int w = 61, h = 47, stride = PlaneStride(w);
    const BITMAPINFOHEADER header = PlaneHeader(w, h);
    std::vector<BYTE> uniform(size_t(stride) * h, 143), out(uniform.size());
    for (int kind : {1, 2, 3})
        for (int radius : {1, 4, 13})
        {
            // In a uniform plane each difference is 0 and the samples all equal the centre, so any
            // weights must give 143 back, also where the box is cut by the border.
            ASSERT_EQ(RangeWeightedBoxMean(header, uniform.data(), out.data(), radius, kind, d, nullptr, nullptr), 1);
            int others = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    others += out[size_t(y) * stride + x] != 143;
            EXPECT_EQ(others, 0) << "kind " << kind << ", radius " << radius;
        }
    // The flower's green plane at 1 and 8 threads.
    TempFolder folder;
    Ppm flower;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    const BITMAPINFOHEADER photo = PlaneHeader(flower.width, flower.height);
    const int photoStride = PlaneStride(flower.width);
    // The padding starts as zero here and in the two outputs below, so comparing whole vectors
    // compares the pictures.
    std::vector<BYTE> plane(size_t(photoStride) * flower.height);
    for (int y = 0; y < flower.height; ++y)
        for (int x = 0; x < flower.width; ++x)
            plane[size_t(y) * photoStride + x] = BYTE(flower.At(x, y, 1));
    for (int kind : {1, 2, 3})
    {
        std::vector<BYTE> one(plane.size()), eight(plane.size());
        // The last argument is the number of threads. Splitting the work must not change a single
        // byte, so the two results are compared for equality, with no tolerance.
        ASSERT_EQ(RangeWeightedBoxMean(photo, plane.data(), one.data(), 9, kind, d, nullptr, nullptr, 1), 1);
        ASSERT_EQ(RangeWeightedBoxMean(photo, plane.data(), eight.data(), 9, kind, d, nullptr, nullptr, 8), 1);
        EXPECT_TRUE(one == eight) << "kind " << kind;
        // Kind 1's samples weigh 1 against the centre's 4096: the plane stays.
        EXPECT_EQ(one == plane, kind == 1) << "kind " << kind;
    }
}

// Counts its calls and refuses at the first one. A count of 1 afterwards shows that the filter did
// not ask again.
int StopAtOnce(void* state, int, int)
{
    ++*static_cast<int*>(state);
    return 0;
}

TEST(RangeWeightedBoxMeans, stopWhenTheProgressAnswers0AndRefuseOtherPlanes)
{
    const LocalMeansTuning d;
    const BITMAPINFOHEADER header = PlaneHeader(40, 30);
    std::vector<BYTE> in(size_t(PlaneStride(40)) * 30, 9), out(in.size());
    int told = 0;
    EXPECT_EQ(RangeWeightedBoxMean(header, in.data(), out.data(), 6, 2, d, StopAtOnce, &told), 0);
    EXPECT_EQ(told, 1);
    // A refusal and a stop both return 0, so the caller cannot tell them apart by the result
    // alone.
    EXPECT_EQ(RangeWeightedBoxMean(header, in.data(), out.data(), 6, 4, d, nullptr, nullptr), 0) << "no kind 4";
    BITMAPINFOHEADER colour = header;
    colour.biBitCount = 24;
    EXPECT_EQ(RangeWeightedBoxMean(colour, in.data(), out.data(), 6, 2, d, nullptr, nullptr), 0);
}
} // namespace local_means_test

// ---- local levels of a picture ---------------------------------------------------------------

namespace local_means_test
{
TEST(LocalMeansLadders, runFromTheSmallestRadiusUpToTheOneAsked)
{
    const LocalMeansTuning d;
    // Each rung is the one above divided by iterDivFac, in whole numbers: 40 / 5 = 8, 8 / 5 = 1.
    // The list is returned smallest first.
    EXPECT_EQ(LocalMeansLadder(40, 2, d), (std::vector<int>{1, 8, 40}));
    // Kind 0 is expected to halve instead of dividing by 5: 40, 20, 10.
    EXPECT_EQ(LocalMeansLadder(40, 0, d), (std::vector<int>{10, 20, 40}));
    EXPECT_EQ(LocalMeansLadder(7, 0, d), std::vector<int>{7}) << "below the least radius: itself";
    EXPECT_EQ(LocalMeansLadder(1, 3, d), std::vector<int>{1});
    LocalMeansTuning three = d;
    three.iterDivFac = 3;
    three.iterMinRad = 4;
    // 100 / 3 = 33, 33 / 3 = 11, and 11 / 3 = 3 lies below iterMinRad, so the lowest rung is 4.
    EXPECT_EQ(LocalMeansLadder(100, 1, three), (std::vector<int>{4, 11, 33, 100}));
}

// The flower's 321 × 213 cut as a 24-bit picture.
CDIBPtr Flower(TempFolder& folder)
{
    Ppm flower;
    // EXPECT, since ASSERT can only be used in functions returning void. A failure does not end
    // the test here, so callers check the returned picture with IsNull.
    EXPECT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), flower)) << "convert";
    return FromPpm(flower);
}

// Both output planes of one run with its return value. The -1 differs from 0 for stopped and 1 for
// done, so a result that was never set shows.
struct Planes
{
    std::vector<BYTE> one, two;
    int result = -1;
};
// Runs LocalMinMaxWith into two fresh planes. The tuning is passed in, so a tuning file in the
// user's folder cannot sway the tests that use this helper.
Planes LocalLevels(const CDIBPtr& picture, int radius1, int radius2, int mode, int kind,
                   const LocalMeansTuning& tuning = LocalMeansTuning{}, LocalMinMaxProgress progress = nullptr,
                   void* data = nullptr)
{
    Planes p;
    // The outputs are 8-bit planes whatever the depth of the picture, so their size follows from
    // the 8-bit stride and not from the picture's own.
    const size_t size = size_t(PlaneStride(picture->GetWidth())) * picture->GetHeight();
    p.one.assign(size, 0xCD);
    p.two.assign(size, 0xCD);
    // radius1 belongs to the first plane and radius2 to the second. The closing 0.2 and 0.6 are
    // the part of the whole progress this run covers, told as 20 to 60 of 100.
    p.result = LocalMinMaxWith(tuning, *picture->GetInfoHeader(), picture->GetBits(), p.one.data(), p.two.data(),
                               radius1, radius2, mode, kind, progress, data, 0.2f, 0.6f);
    return p;
}

TEST(LocalLevels, keepAUniformPictureInEveryKindAndPlaneMode)
{
    // Blue 40, green 90, red 200: luminance (114 × 40 + 587 × 90 + 299 × 200 + 500) / 1000 = 117.
    const CDIBPtr picture = MakeUniform(45, 33, 24, {40, 90, 200});
    for (int kind = 0; kind <= 3; ++kind)
        for (int mode : {0, 1, 2})
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", mode " + std::to_string(mode));
            const Planes p = LocalLevels(picture, 12, 25, mode, kind);
            ASSERT_EQ(p.result, 1);
            // Mode 0 gives luminance in both planes, mode 1 the darkest channel in the first and
            // the brightest in the second, mode 2 the brightest in both. For this colour: 117 and
            // 117, 40 and 200, 200 and 200.
            const int first = mode == 0 ? 117 : mode == 1 ? 40 : 200, second = mode == 1 ? 200 : first;
            int others = 0;
            for (int y = 0; y < 33; ++y)
                for (int x = 0; x < 45; ++x)
                    others += p.one[size_t(y) * PlaneStride(45) + x] != first ||
                              p.two[size_t(y) * PlaneStride(45) + x] != second;
            EXPECT_EQ(others, 0);
        }
}

TEST(LocalLevels, giveTheBrightestRunsPlaneAsTheTwoPlaneFormsSecond)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder);
    ASSERT_FALSE(flower.IsNull());
    for (int kind : {0, 2})
    {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Mode 1 computes the brightest channel at its second radius, 2, which is the same work as
        // mode 2 at radius 2. The first radius, 6, must have no influence on that plane.
        const Planes both = LocalLevels(flower, 6, 2, 1, kind);
        const Planes brightest = LocalLevels(flower, 2, 2, 2, kind);
        ASSERT_EQ(both.result, 1);
        ASSERT_EQ(brightest.result, 1);
        EXPECT_TRUE(both.two == brightest.one);
        EXPECT_TRUE(brightest.one == brightest.two) << "one ladder: the second output a copy";
        EXPECT_FALSE(both.one == both.two) << "the darkest channel's plane at radius 6";
        // A second ladder equal to the first: two equal outputs.
        const Planes same = LocalLevels(flower, 12, 12, 0, kind);
        ASSERT_EQ(same.result, 1);
        EXPECT_TRUE(same.one == same.two);
    }
}

TEST(LocalLevels, doNotDependOnTheThreadCount)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder);
    ASSERT_FALSE(flower.IsNull());
    // The thread count is a setting shared by the whole process, so it is remembered here and
    // restored after the loop.
    const int kept = IP_GetKernelThreads();
    // Three pairs in place of all twelve, covering each mode once and the kinds 0, 2 and 3.
    for (const auto& [mode, kind] : {std::pair{0, 2}, std::pair{1, 3}, std::pair{2, 0}})
    {
        IP_SetKernelThreads(1);
        const Planes one = LocalLevels(flower, 9, 30, mode, kind);
        IP_SetKernelThreads(8);
        const Planes eight = LocalLevels(flower, 9, 30, mode, kind);
        EXPECT_TRUE(one.one == eight.one && one.two == eight.two) << "mode " << mode << ", kind " << kind;
    }
    // No ASSERT stands between the first change and this line, so the count is restored even after
    // a mismatch.
    IP_SetKernelThreads(kept);
}

// Record kept by Tell. Values go up to 100, so the default stopFrom of 1000 lets a run finish.
struct Told
{
    std::vector<int> values;
    int stopFrom = 1000; // answers 0 from this value on
};
// Notes the value, then answers 0 from stopFrom on. The push takes no lock, so the calls must come
// one at a time, also when two planes are being worked on.
int Tell(void* data, int done, int total)
{
    auto* told = static_cast<Told*>(data);
    EXPECT_EQ(total, 100);
    told->values.push_back(done);
    return done >= told->stopFrom ? 0 : 1;
}

TEST(LocalLevels, tellTheirProgressBetweenStartAndEndAndStopOnEitherPlaneWhenAnswered0)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder);
    ASSERT_FALSE(flower.IsNull());
    for (int mode : {0, 1})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Told told;
        ASSERT_EQ(LocalLevels(flower, 8, 20, mode, 0, LocalMeansTuning{}, Tell, &told).result, 1);
        ASSERT_FALSE(told.values.empty());
        // The bounds are the 0.2 and 0.6 passed by LocalLevels, times 100.
        EXPECT_GE(*std::min_element(told.values.begin(), told.values.end()), 20);
        EXPECT_LE(*std::max_element(told.values.begin(), told.values.end()), 60);
        // Rising order is asked of mode 0 only. In mode 1 two planes advance side by side, so only
        // the range is checked.
        if (mode == 0)
        {
            EXPECT_TRUE(std::is_sorted(told.values.begin(), told.values.end()));
        }
        // Answered 0 early, or once past the middle (one plane's thread or
        // the other's the last to report): 0, both planes' threads ended.
        for (int stopFrom : {20, 45})
        {
            // No value is below 20, so stopFrom 20 refuses the very first report, while 45 lets
            // some of the work go by before the stop.
            Told stopped;
            stopped.stopFrom = stopFrom;
            EXPECT_EQ(LocalLevels(flower, 8, 20, mode, 0, LocalMeansTuning{}, Tell, &stopped).result, 0) << stopFrom;
            ASSERT_FALSE(stopped.values.empty());
            if (mode == 0)
            {
                EXPECT_GE(stopped.values.back(), stopFrom) << "nothing told after the answer";
                // Exactly one value at or above stopFrom, together with the check that the last
                // value is one, means that the refused report was also the final one.
                EXPECT_EQ(std::count_if(stopped.values.begin(), stopped.values.end(),
                                        [&](int v) { return v >= stopFrom; }),
                          1);
            }
        }
    }
}

TEST(LocalLevels, readTheTuningFileInTheUsersConfigurationFolder)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder);
    ASSERT_FALSE(flower.IsNull());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    const size_t size = size_t(PlaneStride(flower->GetWidth())) * flower->GetHeight();
    // Goes through IP_LocalMinMax, which finds the tuning by itself, unlike LocalLevels. The file
    // is written between two calls of run, so the second call has to read it anew.
    const auto run = [&] {
        std::vector<BYTE> one(size, 0xCD), two(size, 0xCD);
        EXPECT_EQ(IP_LocalMinMax(*flower->GetInfoHeader(), flower->GetBits(), one.data(), two.data(), 9, 9, 0, 1,
                                 nullptr, nullptr, 0, 1),
                  1);
        return one;
    };
    const std::vector<BYTE> defaults = run();
    EXPECT_TRUE(defaults == LocalLevels(flower, 9, 9, 0, 1).one) << "no file: the defaults";
    // An ofstream does not create missing folders, so without this the file would silently not be
    // written and the second run would still use the defaults.
    std::filesystem::create_directories(folder.File("config/Vor Systems"));
    {
        // Kind 1 without a centre weight: the samples alone.
        std::ofstream ini(folder.File("config/Vor Systems/Lumio.ini"));
        ini << "[Sigma]\n10CenterWeight=0\n";
    }
    // By default the centre's 4096 outweighs samples of weight 1. With the centre weight at 0
    // those samples alone set the mean, so an unchanged plane would show that the file was
    // ignored.
    EXPECT_FALSE(run() == defaults);
    // The ASSERTs of this test all come before the variable is changed, so a failed check cannot
    // skip this restoring.
    if (old)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
} // namespace local_means_test
