#include "Common/imaging/FilteredRescale.h"

#include "FilterTestImages.h"

#include <cmath>

namespace filtered_rescale_test {

using namespace testimages;

namespace
{
CDIBPtr Scaled(const CDIBPtr& source, int width, int height, int bits, int filter, int* result = nullptr,
               int threads = 0, IP_ProgressCallback progress = nullptr, void* data = nullptr)
{
    CDIBFactoryLock factory;
    CDIBPtr out = factory->GetDIB(width, height, bits, bits == 8 ? 256 : 0, nullptr, nullptr,
                                  bits == 16 ? TRUE : FALSE);
    std::memset(out->GetBits(), 0x5A, out->GetImageSize());
    RescaleJob job;
    job.srcHeader = source->GetInfoHeader();
    job.srcBits = source->GetBits();
    job.dstHeader = out->GetInfoHeader();
    job.dstBits = out->GetBits();
    job.filter = static_cast<RescaleFilter>(filter);
    job.threads = threads;
    job.progress = progress;
    job.data = data;
    int r = RunFilteredRescale(job);
    if (result)
        *result = r;
    return out;
}

double MeanAbsoluteDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return a.empty() ? 1e9 : sum / static_cast<double>(a.size());
}
} // namespace

TEST(AFilteredRescale, keepsAUniformPictureExactUnderEveryFilterAndDepth)
{
    struct Case
    {
        int bits;
        std::vector<BYTE> pixel;
    } cases[] = {{24, {17, 200, 93}}, {64, {0x34, 0x12, 0xFE, 0xCA, 0x01, 0x80, 0x77, 0x66}}};
    for (const Case& c : cases)
        for (int filter = 0; filter <= 6; ++filter)
            for (SIZE size : {SIZE{23, 9}, SIZE{90, 70}, SIZE{7, 41}})
            {
                CDIBPtr source = MakeUniform(40, 30, c.bits, c.pixel);
                int result = 0;
                CDIBPtr out = Scaled(source, size.cx, size.cy, c.bits, filter, &result);
                ASSERT_EQ(result, 1);
                for (int row = 0; row < size.cy; ++row)
                    for (int x = 0; x < size.cx; ++x)
                        ASSERT_EQ(std::memcmp(out->GetScanLine(row) + x * c.pixel.size(), c.pixel.data(),
                                              c.pixel.size()),
                                  0)
                            << "filter " << filter << " bits " << c.bits;
            }
}

TEST(AFilteredRescale, refusesAnUnknownFilterWithoutTouchingTheDestination)
{
    CDIBPtr source = MakePicture(20, 20, 24);
    int result = 1;
    CDIBPtr out = Scaled(source, 10, 10, 24, 7, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out->GetScanLine(0)[0], 0x5A);
    Scaled(source, 10, 10, 24, -1, &result);
    EXPECT_EQ(result, 0);
}

TEST(AFilteredRescale, fallsBackToTheBoxFilterForATargetNarrowerThanTheSupport)
{
    CDIBPtr source = MakePicture(100, 100, 24);
    CDIBPtr lanczos = Scaled(source, 2, 2, 24, 5);
    CDIBPtr box = Scaled(source, 2, 2, 24, 0);
    EXPECT_TRUE(SamePixels(lanczos, box));
    CDIBPtr wide = Scaled(source, 10, 10, 24, 5);
    CDIBPtr wideBox = Scaled(source, 10, 10, 24, 0);
    EXPECT_FALSE(SamePixels(wide, wideBox));
}

TEST(AFilteredRescale, clampsTheOvershootAtAHardEdge)
{
    CDIBFactoryLock factory;
    CDIBPtr source = factory->GetDIB(40, 4, 24, 0, nullptr, nullptr, FALSE);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 40; ++x)
            std::memset(source->GetScanLine(row) + 3 * x, x < 20 ? 0 : 255, 3);
    for (int filter : {5, 6})
    {
        CDIBPtr out = Scaled(source, 97, 4, 24, filter);
        int lowest = 255, highest = 0;
        for (int x = 0; x < 97; ++x)
        {
            lowest = std::min<int>(lowest, out->GetScanLine(0)[3 * x]);
            highest = std::max<int>(highest, out->GetScanLine(0)[3 * x]);
        }
        EXPECT_EQ(lowest, 0);
        EXPECT_EQ(highest, 255);
    }
}

TEST(AContributionList, mirrorsPositionsBeyondTheEdges)
{
    ContributionList list;
    ASSERT_EQ(BuildContributions(list, 2.0, 3.0, 10, RescaleFilter::Lanczos3, 0), 0);
    // Enlarging by 2: position 0 centres at −0.25 and reaches −3 … 2.
    std::vector<int> expected = {3, 2, 1, 0, 1, 2};
    EXPECT_EQ(list.index, expected);
    ASSERT_EQ(BuildContributions(list, 2.0, 3.0, 10, RescaleFilter::Lanczos3, 19), 0);
    // Centre 9.25: positions 7 … 12, with 10 → 9 and 11 → 8, 12 → 7.
    std::vector<int> tail = {7, 8, 9, 9, 8, 7};
    EXPECT_EQ(list.index, tail);
    long long sum = 0;
    for (int w : list.weight)
        sum += w;
    EXPECT_NEAR(sum, 65536, 8);
}

TEST(AFilteredRescale, writesAGreyRampIntoAnEightBitTarget)
{
    CDIBFactoryLock factory;
    CDIBPtr source = factory->GetDIB(30, 30, 8, 0, nullptr, nullptr, FALSE);
    RGBQUAD* table = source->GetPalette();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 7, 0};
    std::memset(source->GetBits(), 100, source->GetImageSize());
    int result = 0;
    CDIBPtr out = Scaled(source, 15, 15, 8, 1, &result);
    ASSERT_EQ(result, 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out->GetPalette()[i].rgbRed, i);
    EXPECT_EQ(out->GetScanLine(3)[4], 50); // the palette's green byte of index 100
}

TEST(AFilteredRescale, givesTheSameBytesOnOneThreadAndOnMany)
{
    CDIBPtr source = MakePicture(333, 211, 24);
    for (int filter : {1, 5, 6})
    {
        CDIBPtr one = Scaled(source, 120, 300, 24, filter, nullptr, 1);
        CDIBPtr many = Scaled(source, 120, 300, 24, filter, nullptr, 8);
        EXPECT_TRUE(SamePixels(one, many)) << filter;
    }
}

namespace
{
int CancelAtOnce(void*, int, int)
{
    return 0;
}
} // namespace

TEST(AFilteredRescale, stopsWhenTheCallbackCancels)
{
    CDIBPtr source = MakePicture(200, 50, 24);
    int result = 1;
    CDIBPtr out = Scaled(source, 300, 20, 24, 5, &result, 1, CancelAtOnce, nullptr);
    EXPECT_EQ(result, 0);
    // Rows finished before the cancel stay written; the last ones were never reached.
    EXPECT_NE(out->GetScanLine(0)[0], 0x5A);
    for (int x = 0; x < 300; ++x)
        ASSERT_EQ(out->GetScanLine(19)[3 * x], 0x5A) << x;
}

TEST(AFilteredRescale, shrinksAPhotographLikeLibvipsLanczos3)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 350, 234);
    ASSERT_FALSE(photo.IsNull());
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 350, 234, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("vips resize " + folder.File("in.ppm") + " " + folder.File("out.ppm") + " 0.5 --kernel lanczos3"), 0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    ASSERT_EQ(w, 175);
    ASSERT_EQ(h, 117);
    CDIBPtr ours = Scaled(photo, 175, 117, 24, 5);
    double mad = MeanAbsoluteDifference(TopDownRGB(ours), theirs);
    std::printf("mean absolute difference from libvips: %.3f\n", mad);
    EXPECT_LE(mad, 2.0);
}

} // namespace filtered_rescale_test
