#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

#include "FilterTestImages.h"

#include <cmath>

namespace scale_test {

using namespace testimages;

namespace
{
CDIBPtr Resampled(const CDIBPtr& input, int width, int height, int kind, CDIBPtr dest = CDIBPtr(), int first = 0,
                  int last = 0)
{
    CResample filter;
    CResampleParams p;
    p.newWidth = width;
    p.newHeight = height;
    p.kernelKind = kind;
    p.dest = dest;
    p.firstRow = first;
    p.lastRow = last;
    return filter.Run(input, p);
}

CDIBPtr GreyPicture(int width, int height, BYTE value)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetGreyDIB(width, height, nullptr);
    std::memset(p->GetBits(), value, p->GetImageSize());
    return p;
}

int CancelAtOnce(void*, int, int)
{
    return 0;
}
} // namespace

TEST(TheResamplingFilter, shrinksAPhotographByHalfLikeLibvipsLanczos3)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 350, 234);
    ASSERT_FALSE(photo.IsNull());
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 350, 234, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("vips resize " + folder.File("in.ppm") + " " + folder.File("out.ppm") + " 0.5 --kernel lanczos3"),
              0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    CDIBPtr ours = Resampled(photo, w, h, 5);
    ASSERT_FALSE(ours.IsNull());
    std::vector<BYTE> mine = TopDownRGB(ours);
    ASSERT_EQ(mine.size(), theirs.size());
    double sum = 0;
    for (size_t i = 0; i < mine.size(); ++i)
        sum += std::abs(int(mine[i]) - int(theirs[i]));
    double mad = sum / mine.size();
    std::printf("mean absolute difference from libvips: %.3f\n", mad);
    EXPECT_LE(mad, 2.0);
}

TEST(TheResamplingFilter, keepsAUniformPictureUniformUnderEveryKernel)
{
    struct Case
    {
        CDIBPtr picture;
        size_t pixelBytes;
    } cases[] = {{MakeUniform(31, 17, 24, {3, 250, 128}), 3},
                 {MakeUniform(31, 17, 64, {1, 2, 3, 4, 5, 6, 7, 8}), 8},
                 {GreyPicture(31, 17, 77), 1}};
    for (const Case& c : cases)
        for (int kind = 0; kind <= 6; ++kind)
            for (SIZE size : {SIZE{13, 5}, SIZE{80, 40}, SIZE{31, 17}})
            {
                CDIBPtr out = Resampled(c.picture, size.cx, size.cy, kind);
                ASSERT_FALSE(out.IsNull()) << kind;
                ASSERT_EQ(out->GetBitCount(), c.picture->GetBitCount());
                const BYTE* first = c.picture->GetScanLine(0);
                for (int row = 0; row < size.cy; ++row)
                    for (int x = 0; x < size.cx; ++x)
                        ASSERT_EQ(std::memcmp(out->GetScanLine(row) + x * c.pixelBytes, first, c.pixelBytes), 0)
                            << "kind " << kind << " depth " << c.picture->GetBitCount();
            }
}

TEST(TheResamplingFilter, returnsThePictureUnchangedAtTheSameSizeWithTheTriangle)
{
    CDIBPtr input = MakePicture(40, 30, 24);
    EXPECT_TRUE(SamePixels(Resampled(input, 40, 30, 1), input));
}

TEST(TheResamplingFilter, refusesUnknownKindsAndSourcesItCannotWrite)
{
    CDIBPtr input = MakePicture(40, 30, 24);
    EXPECT_TRUE(Resampled(input, 20, 15, 9).IsNull());
    EXPECT_TRUE(Resampled(MakePicture(40, 30, 8), 20, 15, 7).IsNull()); // kind 7 takes 24 and 64 bits only
    EXPECT_TRUE(Resampled(input, 0, 15, 5).IsNull());
    EXPECT_TRUE(Resampled(CDIBPtr(), 20, 15, 5).IsNull());
}

TEST(TheResamplingFilter, enlargesTinyPicturesByPickingPixels)
{
    CDIBPtr input = MakePicture(2, 5, 24);
    CDIBPtr out = Resampled(input, 6, 10, 5);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetBitCount(), 24);
    std::vector<BYTE> src = TopDownRGB(input), dst = TopDownRGB(out);
    for (size_t i = 0; i < dst.size(); i += 3)
    {
        bool found = false;
        for (size_t j = 0; j < src.size() && !found; j += 3)
            found = std::memcmp(&dst[i], &src[j], 3) == 0;
        ASSERT_TRUE(found); // every output pixel is one of the source's
    }
}

TEST(TheResamplingFilter, fillsADestinationInTwoHalvesAsInOneRun)
{
    CDIBPtr input = MakePicture(120, 90, 24);
    CDIBPtr whole = Resampled(input, 50, 41, 6);
    CDIBFactoryLock factory;
    CDIBPtr dest = factory->GetDIB(50, 41, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(Resampled(input, 50, 41, 6, dest, 0, 20).IsNull());
    ASSERT_FALSE(Resampled(input, 50, 41, 6, dest, 20, 41).IsNull());
    EXPECT_TRUE(SamePixels(whole, dest));
}

TEST(TheResamplingFilter, givesTheSameBytesOnOneKernelThreadAndOnMany)
{
    CDIBPtr input = MakePicture(301, 207, 64);
    IP_SetKernelThreads(1);
    CDIBPtr one = Resampled(input, 150, 333, 5);
    IP_SetKernelThreads(7);
    CDIBPtr many = Resampled(input, 150, 333, 5);
    IP_SetKernelThreads(0);
    EXPECT_TRUE(SamePixels(one, many));
}

TEST(TheResamplingFilter, endsEmptyWhenCancelled)
{
    CResample filter;
    CResampleParams p;
    p.newWidth = 200;
    p.newHeight = 100;
    p.progress = CancelAtOnce;
    EXPECT_TRUE(filter.Run(MakePicture(100, 50, 24), p).IsNull());
}

TEST(AScaling, fallsBackToTheBoxKernelForATwoPixelTarget)
{
    CDIBPtr input = MakePicture(100, 100, 24);
    CDIBPtr lanczos = IP_ScaleDIBCopy(input, 2, 2, 5, nullptr, nullptr);
    CDIBPtr box = IP_ScaleDIBCopy(input, 2, 2, 0, nullptr, nullptr);
    ASSERT_FALSE(lanczos.IsNull());
    EXPECT_TRUE(SamePixels(lanczos, box));
}

TEST(AScaling, answersTooLargeWithoutAllocating)
{
    CDIBPtr input = MakePicture(10, 10, 24);
    CDIBPtr target;
    EXPECT_EQ(IP_ScaleDIB(input, target, 40000, 20000, 5, nullptr, nullptr), 1);
    EXPECT_TRUE(target.IsNull());
}

TEST(AScaling, refusesMethodSevenOnEightBitPicturesAndUnknownMethods)
{
    CDIBPtr input = MakePicture(10, 10, 8);
    CDIBPtr target;
    EXPECT_EQ(IP_ScaleDIB(input, target, 5, 5, 7, nullptr, nullptr), 2);
    EXPECT_TRUE(IP_ScaleDIBCopy(input, 5, 5, 7, nullptr, nullptr).IsNull());
    EXPECT_EQ(IP_ScaleDIB(input, target, 5, 5, 8, nullptr, nullptr), 2);
}

TEST(AScaling, picksTheTargetDepthFromTheSource)
{
    struct Case
    {
        CDIBPtr source;
        int bits;
    } cases[] = {{GreyPicture(20, 20, 9), 8}, {MakePicture(20, 20, 24), 24}, {MakePicture(20, 20, 64), 64},
                 {MakePicture(20, 20, 16, TRUE), 16}};
    for (const Case& c : cases)
    {
        CDIBPtr out = IP_ScaleDIBCopy(c.source, 7, 9, 4, nullptr, nullptr);
        ASSERT_FALSE(out.IsNull()) << c.bits;
        EXPECT_EQ(out->GetBitCount(), c.bits);
    }
    CDIBFactoryLock factory;
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{static_cast<BYTE>(i), 0, 9, 0};
    CDIBPtr palette = factory->GetDIB(20, 20, 8, 256, colours, nullptr, FALSE);
    std::memset(palette->GetBits(), 50, palette->GetImageSize());
    CDIBPtr out = IP_ScaleDIBCopy(palette, 7, 9, 4, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetBitCount(), 24);
    EXPECT_EQ(out->GetScanLine(3)[0], 50);
}

TEST(AResampling, keepsGreyPicturesGreyAndWidensColourPalettesInAreaMode)
{
    CDIBPtr grey = GreyPicture(40, 40, 60);
    CDIBPtr out = IP_ResampleDIB(grey, 10, 10, 0, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetBitCount(), 8);
    EXPECT_EQ(out->GetScanLine(5)[5], 60);
    CDIBFactoryLock factory;
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{0, static_cast<BYTE>(i), 200, 0};
    CDIBPtr palette = factory->GetDIB(40, 40, 8, 256, colours, nullptr, FALSE);
    std::memset(palette->GetBits(), 30, palette->GetImageSize());
    out = IP_ResampleDIB(palette, 10, 10, 1, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetBitCount(), 24);
    EXPECT_EQ(out->GetScanLine(4)[3 * 4 + 1], 30);
    EXPECT_EQ(out->GetScanLine(4)[3 * 4 + 2], 200);
}

TEST(AResampling, averagesFineStripesToTheirMeanInAreaMode)
{
    CDIBFactoryLock factory;
    CDIBPtr input = factory->GetDIB(200, 120, 24, 0, nullptr, nullptr, FALSE);
    for (int row = 0; row < 120; ++row)
        for (int x = 0; x < 200; ++x)
            std::memset(input->GetScanLine(row) + 3 * x, (x % 2) ? 200 : 0, 3);
    CDIBPtr area = IP_ResampleDIB(input, 50, 30, 0, nullptr, nullptr);
    CDIBPtr nearest = IP_ResampleDIB(input, 50, 30, 3, nullptr, nullptr);
    ASSERT_FALSE(area.IsNull());
    for (int row = 0; row < 30; ++row)
        for (int x = 1; x < 50; ++x)
            ASSERT_NEAR(area->GetScanLine(row)[3 * x], 100, 1) << x;
    // Picking pixels instead keeps the stripes' extremes.
    EXPECT_TRUE(nearest->GetScanLine(3)[3] == 0 || nearest->GetScanLine(3)[3] == 200);
}

TEST(AResampling, enlargesWithTheFilterEvenInNearestMode)
{
    CDIBPtr input = MakePicture(20, 20, 24);
    CDIBPtr nearest = IP_ResampleDIB(input, 40, 40, 3, nullptr, nullptr);
    CDIBPtr filtered = Resampled(input, 40, 40, 5);
    EXPECT_TRUE(SamePixels(nearest, filtered));
}

TEST(AResampling, picksRowsAndPixelsInNearestMode)
{
    CDIBPtr input = MakePicture(40, 40, 24);
    CDIBPtr out = IP_ResampleDIB(input, 20, 10, 3, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    // Stored row y takes source row round(y × 40 / 10); pixels 0, 1, 3, 5, ...
    EXPECT_EQ(std::memcmp(out->GetScanLine(1), input->GetScanLine(4), 6), 0);
    EXPECT_EQ(std::memcmp(out->GetScanLine(1) + 6, input->GetScanLine(4) + 9, 3), 0);
}

TEST(ARowScaler, keepsEverySecondBitStartingWithTheSecond)
{
    BYTE source[1] = {0x55}, target[1] = {0xFF};
    IP_ScaleRow1(source, 8, target, 4);
    EXPECT_EQ(target[0], 0xF0);
    BYTE other[1] = {0xAA};
    IP_ScaleRow1(other, 8, target, 4);
    EXPECT_EQ(target[0], 0x00);
    EXPECT_EQ(IP_ScaleRowByDepth(source, 8, target, 4, 12), 0);
}

TEST(ARowScaler, widensFiveBitChannels)
{
    BYTE source[2] = {0x1F, 0x7C}; // blue 31, red 31, green 0
    BYTE target[6];
    IP_ScaleRow555To24(source, 1, target, 2);
    EXPECT_EQ(target[0], 248);
    EXPECT_EQ(target[1], 0);
    EXPECT_EQ(target[2], 248);
    EXPECT_EQ(target[5], 248);
}

} // namespace scale_test

namespace scale_test {
TEST(TheFastScalerTo24, givesA24BitPictureOfTheSizeInEveryDirection)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        int width, height;
    };
    const Case cases[] = {
        {24, FALSE, 20, 15}, // both shrink
        {24, FALSE, 80, 60}, // both grow
        {24, FALSE, 80, 15}, // one grows, one shrinks
        {24, FALSE, 40, 30}, // the same size: a copy
        {8, FALSE, 20, 45},  // a grey palette picture
        {64, FALSE, 13, 7},  // 16 bits a sample
        {16, TRUE, 50, 10},  // 16-bit grey
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bits) + " bits to " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const CDIBPtr source = MakePicture(40, 30, c.bits, c.grey16);
        ASSERT_FALSE(source.IsNull());
        std::memset(source->GetBits(), 0x60, source->GetImageSize()); // every sample's high byte 0x60
        CDIBPtr out;
        ASSERT_TRUE(IP_ScaleDIBTo24(source, c.width, c.height, &out));
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(out->GetPixelFormat(), PF_RGB24);
        EXPECT_EQ(out->GetWidth(), c.width);
        EXPECT_EQ(out->GetHeight(), c.height);
        EXPECT_FALSE(out == source);
        // A uniform picture stays uniform whichever way it is scaled.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(out->GetScanLine(y)[x * 3 + 1], 0x60) << x << "," << y;
    }
}

TEST(TheFastScalerTo24, enlargesByRepeatingPixelsAndReducesByAveraging)
{
    const CDIBPtr source = MakePicture(10, 8, 24);
    CDIBPtr doubled, halved;
    ASSERT_TRUE(IP_ScaleDIBTo24(source, 20, 16, &doubled));
    EXPECT_TRUE(SamePixels(doubled, IP_NearestScaleDIB(source, 20, 16, nullptr, nullptr)));
    ASSERT_TRUE(IP_ScaleDIBTo24(source, 5, 4, &halved));
    EXPECT_TRUE(SamePixels(halved, IP_ResampleDIB(source, 5, 4, /*mode=*/0, nullptr, nullptr)));
    // One side grows, one shrinks: the reduction first, then the enlargement.
    CDIBPtr mixed;
    ASSERT_TRUE(IP_ScaleDIBTo24(source, 20, 4, &mixed));
    EXPECT_TRUE(SamePixels(mixed, IP_NearestScaleDIB(IP_ResampleDIB(source, 10, 4, 0, nullptr, nullptr), 20, 4,
                                                     nullptr, nullptr)));
}

TEST(TheFastScalerTo24, refusesAMissingSourceOrAnEmptySize)
{
    CDIBPtr out;
    EXPECT_FALSE(IP_ScaleDIBTo24(CDIBPtr(), 10, 10, &out));
    EXPECT_FALSE(IP_ScaleDIBTo24(MakePicture(4, 4, 24), 0, 10, &out));
    EXPECT_FALSE(IP_ScaleDIBTo24(MakePicture(4, 4, 24), 10, -1, &out));
    EXPECT_TRUE(out.IsNull());
}

TEST(AMadeDisplayablePicture, has8BitSamplesAndOnlyChangesDeepPictures)
{
    struct Case
    {
        int bits;
        BOOL grey16;
        bool replaced;
    };
    const Case cases[] = {{64, FALSE, true}, {16, TRUE, true}, {24, FALSE, false}, {8, FALSE, false}, {32, FALSE, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        const CDIBPtr source = MakePicture(9, 5, c.bits, c.grey16);
        CDIBPtr picture = source;
        ASSERT_TRUE(IP_MakeDisplayable(picture, nullptr, nullptr));
        EXPECT_EQ(!(picture == source), c.replaced);
        if (!c.replaced)
            continue;
        EXPECT_EQ(picture->GetPixelFormat(), PF_RGB24);
        const CDIBPtr expected = c.grey16 ? IP_ConvertGrey16To24(source, nullptr, nullptr)
                                          : IP_ConvertRGB16To24(source, nullptr, nullptr);
        EXPECT_TRUE(SamePixels(picture, expected));
    }
    CDIBPtr none;
    EXPECT_FALSE(IP_MakeDisplayable(none, nullptr, nullptr));
}
} // namespace scale_test
