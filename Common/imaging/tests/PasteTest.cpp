#include "Common/imaging/Paste.h"

#include "FilterTestImages.h"

namespace paste_test {

using namespace testimages;

TEST(APictureCopy, laysTheSourceIntoTheCopyAndLeavesTheDestination)
{
    CDIBPtr dst = MakeUniform(20, 20, 24, {5, 5, 5});
    CDIBPtr src = MakePicture(8, 6, 24);
    IP_PasteParams p;
    p.x = 4;
    p.y = 3;
    CDIBPtr copy = IP_PasteDIBCopy(dst, CDIBPtr(), src, CDIBPtr(), p, nullptr, nullptr);
    ASSERT_FALSE(copy.IsNull());
    BYTE a[3], b[3];
    copy->GetPixelColor(4 + 7, 3 + 5, a);
    src->GetPixelColor(7, 5, b);
    EXPECT_EQ(std::memcmp(a, b, 3), 0);
    dst->GetPixelColor(11, 8, a);
    EXPECT_EQ(a[0], 5);
}

TEST(APictureCopy, widensEightBitMasksForDeepPictures)
{
    CDIBPtr dst = MakeUniform(4, 4, 64, {0, 0, 0, 0, 0, 0, 0, 0});
    CDIBPtr src = MakeUniform(4, 4, 64, {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0});
    CDIBFactoryLock factory;
    CDIBPtr mask = factory->GetDIB(4, 4, 8, 0, nullptr, nullptr, FALSE);
    std::memset(mask->GetBits(), 255, mask->GetImageSize());
    mask->GetScanLine(0)[0] = 0;
    IP_PasteParams p;
    CDIBPtr out = IP_PasteDIBCopy(dst, CDIBPtr(), src, mask, p, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    WORD first, second;
    std::memcpy(&first, out->GetScanLine(0), 2);
    std::memcpy(&second, out->GetScanLine(0) + 8, 2);
    EXPECT_EQ(first, 0);
    // The widened mask is 255 × 256: just under full weight.
    EXPECT_EQ(second, (0xFF00LL * 0xFF00) >> 16);
}

TEST(APaste, atMinusTenChangesOnlyTheFirstTenColumns)
{
    CDIBPtr dst = MakeUniform(30, 5, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(20, 5, 24, {9, 9, 9});
    IP_PasteParams p;
    p.x = -10;
    ASSERT_EQ(IP_PasteDIB(dst, CDIBPtr(), src, CDIBPtr(), p), 1);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(dst->GetScanLine(2)[3 * x], x < 10 ? 9 : 0) << x;
    EXPECT_EQ(IP_PasteDIB(CDIBPtr(), CDIBPtr(), src, CDIBPtr(), p), 0);
}

TEST(ACopyInto, clipsAndRefusesPositionsOutsideTheDestination)
{
    CDIBPtr dst = MakeUniform(10, 10, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(6, 6, 24, {7, 7, 7});
    EXPECT_EQ(IP_CopyDIBInto(dst, src, 7, 8), 1);
    BYTE c[3];
    dst->GetPixelColor(9, 9, c);
    EXPECT_EQ(c[0], 7);
    dst->GetPixelColor(6, 9, c);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(IP_CopyDIBInto(dst, src, -1, 0), 0);
    EXPECT_EQ(IP_CopyDIBInto(dst, src, 10, 0), 0);
    EXPECT_EQ(IP_CopyDIBInto(dst, MakePicture(2, 2, 8), 0, 0), 0);
    CDIBFactoryLock factory;
    CDIBPtr bits1 = factory->GetDIB(16, 2, 1, 0, nullptr, nullptr, FALSE);
    std::memset(bits1->GetBits(), 0, bits1->GetImageSize());
    CDIBPtr one = MakePicture(5, 1, 1);
    ASSERT_EQ(IP_CopyDIBInto(bits1, one, 3, 0), 1);
    for (int i = 0; i < 5; ++i)
    {
        BYTE a[3], b[3];
        bits1->GetPixelColor(3 + i, 0, a);
        one->GetPixelColor(i, 0, b);
        EXPECT_EQ(a[0], b[0]);
    }
}

TEST(ABackdrop, takesTheDepthFromThePictureAndTheFill)
{
    struct Case
    {
        CDIBPtr picture;
        COLORREF fill;
        int bits;
    } cases[] = {{MakePicture(40, 30, 24), RGB(128, 128, 128), 24},
                 {MakeUniform(40, 30, 8, {77}), RGB(255, 255, 255), 8},
                 {MakeUniform(40, 30, 8, {77}), RGB(255, 0, 0), 24},
                 {MakePicture(40, 30, 64), RGB(1, 2, 3), 64}};
    for (const Case& c : cases)
    {
        CDIBPtr out = IP_PlaceOnBackdrop(c.picture, 100, 80, 10, 20, 29, 34, c.fill, 5, 1, nullptr, nullptr);
        ASSERT_FALSE(out.IsNull()) << c.bits;
        EXPECT_EQ(out->GetBitCount(), c.bits);
        BYTE corner[3];
        out->GetPixelColor(0, 0, corner);
        EXPECT_EQ(corner[2], GetRValue(c.fill)) << c.bits;
        if (c.bits == 8)
        {
            BYTE inside[3];
            out->GetPixelColor(15, 25, inside);
            EXPECT_EQ(inside[0], 77);
            out->GetPixelColor(30, 25, inside);
            EXPECT_EQ(inside[0], 255);
        }
    }
    EXPECT_TRUE(IP_PlaceOnBackdrop(MakePicture(4, 4, 32), 10, 10, 0, 0, 4, 4, 0, 5, 1, nullptr, nullptr).IsNull());
}

} // namespace paste_test
