#include "Common/imaging/ImageHistogram.h"

#include "FilterTestImages.h"

#include <fstream>
#include <sstream>

namespace image_histogram_test {

using namespace testimages;

namespace
{
// One band of libvips' hist_find of a PPM, as 256 counts.
std::vector<DWORD> VipsHistogram(const TempFolder& folder, const std::string& ppm, int band)
{
    std::string v = folder.File("hist.v"), csv = folder.File("hist.csv");
    std::vector<DWORD> counts;
    if (RunPeer("vips hist_find " + ppm + " " + v + " --band " + std::to_string(band)) != 0 ||
        RunPeer("vips csvsave " + v + " " + csv) != 0)
        return counts;
    std::ifstream in(csv);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream values(text);
    double value;
    while (values >> value)
        counts.push_back(static_cast<DWORD>(value));
    return counts;
}
} // namespace

TEST(AnImageHistogram, countsTheSameAsLibvipsHistFind)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 351, 234);
    ASSERT_FALSE(photo.IsNull());
    std::string ppm = folder.File("in.ppm");
    ASSERT_TRUE(WritePpm(ppm, 351, 234, TopDownRGB(photo)));
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(photo), 1);
    EXPECT_EQ(histogram.GetPixelCount(), 351 * 234);
    const DWORD* ours[3] = {histogram.GetRedCounts(), histogram.GetGreenCounts(), histogram.GetBlueCounts()};
    for (int band = 0; band < 3; ++band)
    {
        std::vector<DWORD> theirs = VipsHistogram(folder, ppm, band);
        ASSERT_EQ(theirs.size(), 256u) << band;
        EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours[band])) << "band " << band;
    }
}

TEST(AnImageHistogram, invalidatesEverySlotForThirtyTwoBitPictures)
{
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(MakePicture(8, 8, 24)), 1);
    histogram.CalculateSlot(MakePicture(8, 8, 24), 2);
    EXPECT_EQ(histogram.Calculate(MakePicture(8, 8, 32)), 0);
    for (int slot = 0; slot < 3; ++slot)
    {
        histogram.SetCurrentSlot(slot);
        EXPECT_FALSE(histogram.IsValid());
        EXPECT_EQ(histogram.GetPeak(true, true, true, true), 0u);
    }
    EXPECT_EQ(histogram.Calculate(CDIBPtr()), 0);
}

TEST(AnImageHistogram, countsGreyPicturesIntoTheLuminanceOnly)
{
    CDIBFactoryLock factory;
    CDIBPtr grey = factory->GetGreyDIB(10, 10, nullptr);
    std::memset(grey->GetBits(), 0, grey->GetImageSize());
    for (int x = 0; x < 10; ++x)
        grey->GetScanLine(3)[x] = 200;
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(grey), 1);
    EXPECT_EQ(histogram.IsGrey(), 1);
    EXPECT_EQ(histogram.GetLuminanceCounts()[200], 10u);
    EXPECT_EQ(histogram.GetLuminanceCounts()[0], 90u);
    EXPECT_EQ(histogram.GetRedCounts()[0], 0u);
    EXPECT_EQ(histogram.GetPeak(false, false, false, true), 90u);
    CDIBPtr deep = MakeUniform(4, 4, 16, {0x34, 0x9A});
    CDIBPtr grey16 = factory->GetDIB(4, 4, 16, 0, nullptr, deep->GetBits(), TRUE);
    std::memcpy(grey16->GetBits(), deep->GetBits(), deep->GetImageSize());
    ASSERT_EQ(histogram.Calculate(grey16), 1);
    EXPECT_EQ(histogram.GetLuminanceCounts()[0x9A], 16u);
}

TEST(AnImageHistogram, foldsSixteenBitSamplesIntoTwoHundredFiftySixLevels)
{
    CDIBPtr deep = MakeUniform(5, 5, 64, {0xFF, 0x12, 0x00, 0x80, 0x01, 0x00, 0, 0});
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(deep), 1);
    EXPECT_EQ(histogram.GetRedCounts()[0x12], 25u);
    EXPECT_EQ(histogram.GetGreenCounts()[0x80], 25u);
    EXPECT_EQ(histogram.GetBlueCounts()[0], 25u);
    EXPECT_EQ(histogram.GetBinCount(), 256);
}

TEST(TheHistogramStatistics, readAnAllWhitePicture)
{
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(MakeUniform(6, 5, 24, {255, 255, 255})), 1);
    double below = -1, within = -1, above = -1;
    int mean = -1, countWithin = -1;
    histogram.GetStatistics(0, 255, 255, &below, nullptr, &within, &countWithin, &above, nullptr, &mean, nullptr);
    EXPECT_DOUBLE_EQ(within, 100.0);
    EXPECT_DOUBLE_EQ(below, 0.0);
    EXPECT_DOUBLE_EQ(above, 0.0);
    EXPECT_EQ(mean, 255);
    EXPECT_EQ(countWithin, 30);
    histogram.GetStatistics(3, -10, 300, nullptr, nullptr, &within, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(within, 100.0);
}

TEST(TheHistogramStatistics, readTheBlueArrayForSelectorOneAndFindLevelsFromEitherEnd)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(4, 1, 24, 0, nullptr, nullptr, FALSE);
    BYTE pixels[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}; // blue, green, red
    std::memcpy(p->GetBits(), pixels, 12);
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(p), 1);
    int mean = 0, median = 0;
    histogram.GetStatistics(1, 0, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mean, &median);
    EXPECT_EQ(mean, (10 + 40 + 70 + 100) / 4);
    EXPECT_EQ(median, 39); // the running total stays under half (2 pixels) up to level 39
    histogram.GetStatistics(2, 0, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mean, nullptr);
    EXPECT_EQ(mean, (20 + 50 + 80 + 110) / 4);
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 0.0, true), 30);
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 0.0, false), 120);
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 1.0, true), 0);
}

TEST(AnImageHistogram, takesReadyArraysAndComparesSlotsButNotTheCurrentOne)
{
    std::vector<DWORD> red(256, 1), other(256, 0);
    CImageHistogram a, b;
    EXPECT_EQ(a.SetData(red.data(), other.data(), other.data(), red.data(), 256, 256, 1), 1);
    EXPECT_EQ(b.SetData(red.data(), other.data(), other.data(), red.data(), 256, 256, 1), 1);
    b.SetCurrentSlot(1);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.SetData(red.data(), red.data(), red.data(), red.data(), 256, 256, 2), 1);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_EQ(a.SetData(red.data(), red.data(), red.data(), red.data(), 300, 256, 2), 0);
    a.SetCurrentSlot(2);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(a.Equals(b));
    CImageHistogram c;
    c.CopyFrom(b);
    EXPECT_TRUE(c.Equals(b));
    EXPECT_EQ(c.GetPeak(true, false, false, false), 1u);
}

} // namespace image_histogram_test
