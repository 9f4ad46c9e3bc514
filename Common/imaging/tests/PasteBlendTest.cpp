#include "Common/imaging/PasteBlend.h"

#include "FilterTestImages.h"

namespace paste_blend_test {

using namespace testimages;

namespace
{
int Paste(const CDIBPtr& dst, const CDIBPtr& src, const PasteParams& p, const CDIBPtr& dstMask = CDIBPtr(),
          const CDIBPtr& srcMask = CDIBPtr())
{
    return IP_PasteBits(dst->GetInfoHeader(), dst->GetBits(), dstMask.IsNull() ? nullptr : dstMask->GetInfoHeader(),
                        dstMask.IsNull() ? nullptr : dstMask->GetBits(), src->GetInfoHeader(), src->GetBits(),
                        srcMask.IsNull() ? nullptr : srcMask->GetInfoHeader(),
                        srcMask.IsNull() ? nullptr : srcMask->GetBits(), p);
}

CDIBPtr Copy(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(p);
}
} // namespace

TEST(APaste, copiesTheSourceExactlyAtFullOpacityInNormalMode)
{
    for (int bits : {8, 24, 64})
    {
        CDIBPtr dst = MakeUniform(20, 10, bits, std::vector<BYTE>(bits / 8, 9));
        CDIBPtr src = MakePicture(6, 4, bits);
        PasteParams p;
        p.x = 3;
        p.y = 2;
        ASSERT_EQ(Paste(dst, src, p), 1);
        int bpp = bits / 8;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(dst->GetScanLine(10 - 1 - (2 + y)) + 3 * bpp, src->GetScanLine(4 - 1 - y), 6 * bpp), 0)
                << bits;
        EXPECT_EQ(dst->GetScanLine(9)[0], 9); // top row untouched
    }
}

TEST(APaste, leavesTheDestinationAloneAtZeroOpacityInEveryMode)
{
    for (int bits : {8, 24, 64})
        for (int mode = 0; mode <= 15; ++mode)
        {
            CDIBPtr dst = MakePicture(12, 8, bits);
            CDIBPtr before = Copy(dst);
            CDIBPtr src = MakeUniform(12, 8, bits, std::vector<BYTE>(bits / 8, 200));
            PasteParams p;
            p.opacity = 0;
            p.mode = mode;
            ASSERT_EQ(Paste(dst, src, p), 1);
            EXPECT_TRUE(SamePixels(dst, before)) << bits << " mode " << mode;
        }
}

TEST(APaste, cutsASourcePlacedLeftOfAndAboveTheDestination)
{
    CDIBPtr dst = MakeUniform(30, 10, 24, {1, 1, 1});
    CDIBPtr src = MakePicture(20, 6, 24);
    PasteParams p;
    p.x = -10;
    p.y = -2;
    ASSERT_EQ(Paste(dst, src, p), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
        {
            BYTE got[3], want[3] = {1, 1, 1};
            dst->GetPixelColor(x, y, got);
            if (x < 10 && y < 4)
                src->GetPixelColor(x + 10, y + 2, want);
            ASSERT_EQ(std::memcmp(got, want, 3), 0) << x << "," << y;
        }
}

TEST(APaste, staysInsideTheClipRectangle)
{
    CDIBPtr dst = MakeUniform(10, 10, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(10, 10, 24, {255, 255, 255});
    RECT clip{2, 3, 5, 7};
    PasteParams p;
    p.clip = &clip;
    Paste(dst, src, p);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            BYTE got[3];
            dst->GetPixelColor(x, y, got);
            bool inside = x >= 2 && x < 5 && y >= 3 && y < 7;
            ASSERT_EQ(got[0], inside ? 255 : 0) << x << "," << y;
        }
}

TEST(APaste, refusesMasksOfAnotherSizeAndLeavesTheDestination)
{
    CDIBPtr dst = MakePicture(10, 10, 24);
    CDIBPtr before = Copy(dst);
    CDIBPtr src = MakeUniform(4, 4, 24, {1, 2, 3});
    CDIBFactoryLock factory;
    CDIBPtr wrongMask = factory->GetDIB(9, 10, 8, 0, nullptr, nullptr, FALSE);
    PasteParams p;
    EXPECT_EQ(Paste(dst, src, p, wrongMask), 0);
    EXPECT_EQ(Paste(dst, src, p, CDIBPtr(), wrongMask), 0);
    EXPECT_TRUE(SamePixels(dst, before));
}

TEST(APaste, weightsBlendsByTheMasks)
{
    CDIBPtr dst = MakeUniform(2, 1, 24, {0, 0, 0});
    CDIBPtr src = MakeUniform(2, 1, 24, {200, 200, 200});
    CDIBFactoryLock factory;
    CDIBPtr mask = factory->GetDIB(2, 1, 8, 0, nullptr, nullptr, FALSE);
    mask->GetScanLine(0)[0] = 0;
    mask->GetScanLine(0)[1] = 128;
    PasteParams p;
    Paste(dst, src, p, CDIBPtr(), mask);
    EXPECT_EQ(dst->GetScanLine(0)[0], 0);
    EXPECT_EQ(dst->GetScanLine(0)[3], (200 * 128) >> 8); // a = 128 × 255 / 255
}

struct BlendCase
{
    int mode;
    BYTE d, s;
    int expected;
};

TEST(ABlendPixel24, computesEachModeAtFullWeight)
{
    // Grey pixels: L equals the sample.
    BlendCase cases[] = {
        {0, 10, 200, 200},
        {1, 100, 100, 100 + 100 - 100 * 100 / 255},
        {2, 100, 200, (100 * 200) >> 8},
        {3, 100, 100, std::min(255, 100 + ((100 * 100) >> 7))},
        {4, 100, 100, std::max(0, 100 - ((155 * 155) >> 8))},
        {5, 127, 100, 2 * ((100 * 127) >> 8)},
        {5, 128, 100, 2 * (100 + 128 - 100 * 128 / 255) - 255},
        {6, 30, 100, 70},
        {7, 30, 100, 30},
        {8, 30, 100, 100},
        {9, 100, 127, 2 * ((100 * 127) >> 8)},
        {10, 100, 50, std::max(0, 100 - ((205 * 155) >> 10))},
        {10, 100, 200, std::min(255, (((200 * 100) >> 7) + 100) >> 1)},
    };
    for (const BlendCase& c : cases)
    {
        BYTE d[3] = {c.d, c.d, c.d}, s[3] = {c.s, c.s, c.s};
        IP_BlendPixel24(d, s, 255, c.mode);
        EXPECT_EQ(d[0], c.expected) << "mode " << c.mode << " d " << int(c.d);
    }
}

TEST(ABlendPixel24, mixesTowardTheResultByTheWeight)
{
    BYTE d[3] = {100, 100, 100}, s[3] = {200, 0, 100};
    IP_BlendPixel24(d, s, 128, 0);
    EXPECT_EQ(d[0], 100 + ((100 * 128) >> 8));
    EXPECT_EQ(d[1], 100 + ((-100 * 128) >> 8));
    EXPECT_EQ(d[2], 100);
}

TEST(ABlendPixel24, takesHueFromTheSourceAndLightnessFromTheDestination)
{
    BYTE d[3] = {128, 128, 128}, s[3] = {0, 0, 255}; // grey destination, red source (blue first)
    IP_BlendPixel24(d, s, 255, 13); // colour: hue and saturation of the source
    EXPECT_GT(d[2], d[1]);
    EXPECT_EQ(d[1], d[0]);
    BYTE e[3] = {0, 0, 255}, t[3] = {128, 128, 128};
    IP_BlendPixel24(e, t, 255, 14); // luminosity of a mid grey keeps red's hue
    EXPECT_GT(e[2], e[1]);
}

TEST(ABlendPixel64, saturatesDodgeAndStopsBurnAtZero)
{
    WORD d[4] = {60000, 60000, 60000, 7}, s[4] = {65535, 65535, 65535, 9};
    IP_BlendPixel64(d, s, 65535, 3);
    EXPECT_EQ(d[0], 65535);
    EXPECT_EQ(d[3], 7);
    WORD e[4] = {100, 100, 100, 7}, z[4] = {0, 0, 0, 9};
    IP_BlendPixel64(e, z, 65535, 4);
    EXPECT_EQ(e[0], 0);
    WORD f[4] = {1, 2, 3, 4};
    IP_BlendPixel64(f, s, 65535, 0);
    EXPECT_EQ(f[3], 9); // normal at full weight copies all four samples
}

TEST(ADissolve, givesTheSamePatternEveryRunWhateverTheThreads)
{
    CDIBPtr src = MakeUniform(64, 64, 24, {255, 255, 255});
    CDIBPtr first = MakeUniform(64, 64, 24, {0, 0, 0});
    CDIBPtr second = Copy(first);
    PasteParams p;
    p.mode = 15;
    p.opacity = 50;
    Paste(first, src, p);
    Paste(second, src, p);
    EXPECT_TRUE(SamePixels(first, second));
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            white += first->GetScanLine(y)[3 * x] == 255;
    EXPECT_GT(white, 64 * 64 * 35 / 100);
    EXPECT_LT(white, 64 * 64 * 65 / 100);
}

TEST(APasteOfSmallDepths, copiesSelectedPixelsIgnoringOpacity)
{
    CDIBFactoryLock factory;
    CDIBPtr dst = factory->GetDIB(8, 1, 1, 0, nullptr, nullptr, FALSE);
    dst->GetScanLine(0)[0] = 0x00;
    CDIBPtr src = factory->GetDIB(8, 1, 1, 0, nullptr, nullptr, FALSE);
    src->GetScanLine(0)[0] = 0xFF;
    CDIBPtr mask = factory->GetDIB(8, 1, 8, 0, nullptr, nullptr, FALSE);
    for (int x = 0; x < 8; ++x)
        mask->GetScanLine(0)[x] = (x % 2) ? 255 : 0;
    PasteParams p;
    p.opacity = 0;
    ASSERT_EQ(Paste(dst, src, p, CDIBPtr(), mask), 1);
    EXPECT_EQ(dst->GetScanLine(0)[0], 0x55);
}

} // namespace paste_blend_test
