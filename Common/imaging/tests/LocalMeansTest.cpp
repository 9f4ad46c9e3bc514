// The hybrid median of box means: a uniform picture comes back as it was;
// a 16-bit picture (rawtran-doc's CR2 developed by dcraw_emu) gives the
// result of its high bytes; the row box means equal libvips' convolution
// with a row of ones (scale k) on libjxl-testdata's flower away from the
// row ends, and the cut windows at the ends are the truncated means of the
// samples present; the progress is told height + R times and a zero answer
// stops the work. (The means are rounded to the nearest level, so a radius
// of 0 or 1 keeps a uniform picture too.)
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/LocalMeans.h"
#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace local_means_test
{
using namespace testimages;

// The 8-bit rows the filter writes for the picture.
std::vector<BYTE> Smoothed(const CDIBPtr& picture, int radius, bool* finished = nullptr)
{
    const int stride = ((8 * picture->GetWidth() + 31) / 32) * 4;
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
            if (bits == 16)
                for (int y = 0; y < 23; ++y)
                    for (int x = 0; x < 37; ++x)
                        reinterpret_cast<std::uint16_t*>(picture->GetScanLine(y))[x] =
                            std::uint16_t(77 << 8 | ((x * 31 + y * 7) & 0xFF));
            bool finished = false;
            const std::vector<BYTE> out = Smoothed(picture, radius, &finished);
            EXPECT_TRUE(finished);
            const int stride = ((8 * 37 + 31) / 32) * 4;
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
    ASSERT_GT(developed.maxValue, 255);
    const CDIBPtr wide = FromPpm(developed, /*grey=*/true);
    ASSERT_EQ(wide->GetBitCount(), 16);
    Ppm high = developed;
    for (int& v : high.samples)
        v >>= 8;
    high.maxValue = 255;
    const CDIBPtr narrow = FromPpm(high, /*grey=*/true);
    ASSERT_EQ(narrow->GetBitCount(), 8);
    for (int radius : {3, 10})
    {
        const std::vector<BYTE> a = Smoothed(wide, radius), b = Smoothed(narrow, radius);
        EXPECT_TRUE(a == b) << "radius " << radius;
        // Smoothing happened: the result is not the picture.
        int changed = 0;
        const int stride = ((8 * narrow->GetWidth() + 31) / 32) * 4;
        for (int y = 0; y < narrow->GetHeight(); ++y)
            for (int x = 0; x < narrow->GetWidth(); ++x)
                changed += b[size_t(y) * stride + x] != narrow->GetScanLine(y)[x];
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
        const int k = 2 * a + 1;
        const std::string mask = folder.File("row.mat"), out = folder.File("conv.ppm");
        {
            std::ofstream m(mask);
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
        const std::vector<BYTE> divisions = BoxMeanDivisions(k);
        std::vector<BYTE> row(size_t(flower.width)), mean(size_t(flower.width));
        int compared = 0, apart = 0;
        for (int y = 0; y < flower.height; ++y)
            for (int c = 0; c < 3; ++c)
            {
                for (int x = 0; x < flower.width; ++x)
                    row[size_t(x)] = BYTE(flower.At(x, y, c));
                RowBoxMean(a, row.data(), mean.data(), flower.width, divisions.data(), /*sixteenBit=*/false);
                for (int x = a; x < flower.width - a; ++x, ++compared)
                    apart += mean[size_t(x)] != byVips.At(x, y, c);
            }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(apart, 0);
    }
}

TEST(RowBoxMeans, averageTheSamplesPresentWhereTheRowEndsCutTheWindow)
{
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
    BYTE fromWide[6] = {};
    RowBoxMean(2, wide, fromWide, 6, divisions.data(), /*sixteenBit=*/true);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(fromWide[x], expected[x]) << x;
    // A window wider than the row: the mean of the row.
    BYTE whole[6] = {};
    const std::vector<BYTE> wider = BoxMeanDivisions(21);
    RowBoxMean(10, row, whole, 6, wider.data(), false);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(whole[x], (10 + 20 + 31 + 40 + 200 + 7) / 6) << x;
}

struct Steps
{
    std::vector<int> told;
    int stopAt = -1;
};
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
    std::vector<BYTE> out(size_t(32) * 23, 0xCD);
    for (int radius : {0, 4, 9})
    {
        Steps steps;
        EXPECT_TRUE(HybridMedianOfBoxMeans(*picture->GetInfoHeader(), picture->GetBits(), out.data(), radius, Count,
                                           &steps));
        ASSERT_EQ(int(steps.told.size()), 23 + radius) << radius;
        for (int i = 0; i < int(steps.told.size()); ++i)
            EXPECT_EQ(steps.told[size_t(i)], i);
    }
    // Stopped at step 12 with R = 4: rows 0-8 written, the rest untouched.
    std::fill(out.begin(), out.end(), BYTE(0xCD));
    Steps stopped;
    stopped.stopAt = 12;
    EXPECT_FALSE(
        HybridMedianOfBoxMeans(*picture->GetInfoHeader(), picture->GetBits(), out.data(), 4, Count, &stopped));
    EXPECT_EQ(stopped.told.size(), 13u);
    bool written = true, untouched = true;
    for (int x = 0; x < 31; ++x)
    {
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
