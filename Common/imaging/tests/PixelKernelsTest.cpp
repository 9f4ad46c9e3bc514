#include "Common/imaging/PixelKernels.h"

#include "FilterTestImages.h"

namespace pixel_kernels_test {

using namespace testimages;

TEST(AFill, writesTheColourIntoEveryPixelOfEachDepth)
{
    CDIBFactoryLock factory;
    CDIBPtr p24 = factory->GetDIB(5, 3, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_EQ(IP_FillDIB(p24, RGB(10, 20, 30), 0), 1);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x)
        {
            const BYTE* p = p24->GetScanLine(row) + 3 * x;
            EXPECT_EQ(p[0], 30);
            EXPECT_EQ(p[2], 10);
        }
    CDIBPtr p64 = factory->GetDIB(2, 2, 64, 0, nullptr, nullptr, FALSE);
    ASSERT_EQ(IP_FillDIB(p64, RGB(1, 2, 3), 77), 1);
    WORD s[4];
    std::memcpy(s, p64->GetScanLine(1) + 8, 8);
    EXPECT_EQ(s[0], 256);
    EXPECT_EQ(s[2], 768);
    EXPECT_EQ(s[3], 77);
    CDIBPtr p8 = factory->GetDIB(5, 2, 8, 0, nullptr, nullptr, FALSE);
    IP_FillDIB(p8, RGB(9, 0, 0), 0);
    EXPECT_EQ(p8->GetScanLine(1)[7], 9); // padding bytes too
}

TEST(AFill, writesOnlyWidthSamplesOfASixteenBitRow)
{
    CDIBFactoryLock factory;
    CDIBPtr p16 = factory->GetDIB(5, 2, 16, 0, nullptr, nullptr, FALSE);
    std::memset(p16->GetBits(), 0, p16->GetImageSize());
    ASSERT_EQ(IP_FillDIB(p16, RGB(2, 0, 0), 0), 1);
    WORD first, beyond;
    std::memcpy(&first, p16->GetScanLine(1), 2);
    std::memcpy(&beyond, p16->GetScanLine(1) + 10, 2); // the row's padding
    EXPECT_EQ(first, 512);
    EXPECT_EQ(beyond, 0);
}

TEST(AFill, refusesThirtyTwoBitsAndEmptyHandles)
{
    CDIBPtr p32 = MakePicture(3, 3, 32);
    BYTE before = p32->GetBits()[0];
    EXPECT_EQ(IP_FillDIB(p32, RGB(1, 1, 1), 0), 0);
    EXPECT_EQ(p32->GetBits()[0], before);
    EXPECT_EQ(IP_FillDIB(CDIBPtr(), 0, 0), 0);
}

TEST(ARowBandCopy, copiesRowsAndRefusesRangesOutsideEitherPicture)
{
    CDIBPtr source = MakePicture(8, 10, 24);
    CDIBPtr dest = MakeUniform(8, 6, 24, {0, 0, 0});
    ASSERT_EQ(IP_CopyRowBand(source, dest, 1, 4, 5), 1);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(std::memcmp(dest->GetScanLine(r), source->GetScanLine(r + 4), dest->GetStride()), 0);
    EXPECT_EQ(IP_CopyRowBand(source, dest, 2, 2, 0), 1);
    EXPECT_EQ(IP_CopyRowBand(source, dest, -1, 2, 0), 0);
    EXPECT_EQ(IP_CopyRowBand(source, dest, 0, 7, 0), 0);
    EXPECT_EQ(IP_CopyRowBand(source, dest, 0, 6, 5), 0);
    EXPECT_EQ(IP_CopyRowBand(CDIBPtr(), dest, 0, 1, 0), 0);
}

TEST(ARectanglePaste, copiesOnlyTheOverlap)
{
    CDIBPtr source = MakeUniform(4, 4, 24, {9, 9, 9});
    CDIBPtr dest = MakeUniform(5, 5, 24, {0, 0, 0});
    EXPECT_EQ(IP_PasteRect24(source, dest, RECT{3, 3, 7, 7}), 1);
    int changed = 0;
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 5; ++x)
            changed += dest->GetScanLine(r)[3 * x] == 9;
    EXPECT_EQ(changed, 4);
    CDIBPtr cut = MakeUniform(2, 2, 24, {1, 1, 1});
    IP_CutRect24(dest, cut, RECT{3, 3, 5, 5});
    EXPECT_EQ(cut->GetScanLine(1)[3], 9);
}

TEST(AnAverage, takesRowMeansAndHonoursTheMask)
{
    CDIBPtr picture = MakeUniform(4, 2, 24, {30, 60, 90});
    EXPECT_EQ(IP_AverageColor(picture), RGB(90, 60, 30));
    EXPECT_EQ(IP_AverageGrey(picture), 60);
    CDIBFactoryLock factory;
    CDIBPtr mask = factory->GetDIB(4, 2, 8, 0, nullptr, nullptr, FALSE);
    std::memset(mask->GetBits(), 0, mask->GetImageSize());
    EXPECT_EQ(IP_AverageGrey(picture, mask), 0);
    EXPECT_EQ(IP_AverageGrey(MakePicture(3, 3, 8)), -1);
    EXPECT_EQ(IP_AverageColor(MakePicture(3, 3, 8)), 0u);
}

TEST(AColourKeyMask, clearsExactlyTheKeyPixels)
{
    CDIBPtr picture = MakeUniform(3, 1, 24, {1, 2, 3});
    picture->GetScanLine(0)[3] = 4;
    CDIBPtr mask = IP_ColorKeyMask(picture, RGB(3, 2, 1));
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(mask->GetScanLine(0)[0], 0);
    EXPECT_EQ(mask->GetScanLine(0)[1], 255);
    EXPECT_TRUE(IP_ColorKeyMask(CDIBPtr(), 0).IsNull());
}

TEST(APlacement, centresASmallerPictureAndClipsOneThatSticksOut)
{
    CDIBPtr small = MakeUniform(2, 2, 24, {5, 5, 5});
    CDIBPtr big = MakeUniform(4, 4, 24, {0, 0, 0});
    IP_PasteDIB24At(small, big, 1, 1);
    BYTE c[3];
    big->GetPixelColor(1, 1, c);
    EXPECT_EQ(c[0], 5);
    big->GetPixelColor(3, 3, c);
    EXPECT_EQ(c[0], 0);
    IP_PasteDIB24At(small, big, 3, 3);
    big->GetPixelColor(3, 3, c);
    EXPECT_EQ(c[0], 5);
}

} // namespace pixel_kernels_test
