#include "Common/imaging/FlipCrop.h"
#include "Common/imaging/QuarterTurn.h"

#include "FilterTestImages.h"

#include <fstream>

namespace flip_crop_test {

using namespace testimages;

namespace
{
CDIBPtr Like(const CDIBPtr& source, int width, int height)
{
    CDIBFactoryLock factory;
    return factory->GetDIB(width, height, source->GetBitCount(), source->GetNumColors(), source->GetPalette(), nullptr,
                           FALSE);
}

CDIBPtr Flipped(const CDIBPtr& source, int mirror, int flip)
{
    CDIBPtr out = Like(source, source->GetWidth(), source->GetHeight());
    if (!FlipMirrorRows(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), mirror, flip,
                        nullptr, nullptr, 0, 1))
        return CDIBPtr();
    return out;
}
} // namespace

TEST(AFlipMirror, equalsAHalfTurnWithBothFlagsForEveryDepth)
{
    for (int bits : {1, 4, 8, 16, 24, 64})
    {
        CDIBPtr source = MakePicture(9, 6, bits);
        CDIBPtr both = Flipped(source, 1, 1);
        CDIBPtr turned = Like(source, 9, 6);
        ASSERT_EQ(IP_QuarterTurnBits(source->GetInfoHeader(), source->GetBits(), turned->GetInfoHeader(),
                                     turned->GetBits(), 180, nullptr, nullptr, 0, 1),
                  1);
        EXPECT_TRUE(SamePixels(both, turned)) << bits;
        EXPECT_TRUE(SamePixels(Flipped(Flipped(source, 1, 0), 1, 0), source)) << bits;
        EXPECT_TRUE(SamePixels(Flipped(source, 0, 0), source)) << bits;
    }
}

TEST(AFlipMirror, swapsTheEndsOfANinePixelOneBitRow)
{
    CDIBFactoryLock factory;
    CDIBPtr source = factory->GetDIB(9, 1, 1, 0, nullptr, nullptr, FALSE);
    source->GetScanLine(0)[0] = 0x80; // pixel 0 set
    source->GetScanLine(0)[1] = 0x00; // pixel 8 clear
    CDIBPtr out = Flipped(source, 1, 0);
    EXPECT_EQ(out->GetScanLine(0)[0], 0x00);
    EXPECT_EQ(out->GetScanLine(0)[1], 0x80); // pixel 8 now set, padding clear
}

TEST(AFlipMirror, refusesThirtyTwoBitPictures)
{
    CDIBPtr source = MakePicture(4, 4, 32);
    EXPECT_TRUE(Flipped(source, 1, 0).IsNull());
}

TEST(ACrop, copiesTheRectangleForEveryDepth)
{
    for (int bits : {1, 4, 8, 24, 64})
    {
        CDIBPtr source = MakePicture(17, 11, bits);
        RECT rect{3, 2, 17, 9};
        CDIBPtr out = Like(source, 14, 7);
        ASSERT_EQ(CropRows(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), rect,
                           nullptr, nullptr, 0, 1),
                  1);
        std::vector<BYTE> all = TopDownRGB(source), part = TopDownRGB(out);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 14; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(part[(y * 14 + x) * 3 + c], all[((y + 2) * 17 + x + 3) * 3 + c]) << bits;
    }
}

TEST(ACrop, refusesRectanglesThatLeaveThePicture)
{
    CDIBPtr source = MakePicture(10, 8, 24);
    RECT bad[] = {{-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 11, 5}, {0, 0, 5, 9}, {5, 0, 5, 5}, {0, 4, 5, 4}};
    for (const RECT& r : bad)
    {
        CDIBPtr out = Like(source, 10, 8);
        EXPECT_EQ(CropRows(source->GetInfoHeader(), source->GetBits(), out->GetInfoHeader(), out->GetBits(), r,
                           nullptr, nullptr, 0, 1),
                  0);
    }
}

TEST(ATextureOverlay, leavesKeyPixelsAndMixesByOpacity)
{
    CDIBPtr source = MakeUniform(4, 4, 24, {10, 20, 30});
    CDIBPtr texture = MakeUniform(2, 2, 24, {110, 120, 130});
    texture->GetScanLine(1)[0] = 1; // the top-left pixel differs: it is the key
    CDIBPtr out = Like(source, 4, 4);
    OverlaySettings s{50, 1, 1, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(BlendTexture(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(),
                           texture->GetInfoHeader(), texture->GetBits(), s, nullptr, nullptr),
              1);
    // Stored row 1, column 0 of the texture is the key: source unchanged there.
    EXPECT_EQ(out->GetScanLine(1)[0], 10);
    EXPECT_EQ(out->GetScanLine(0)[0], (50 * 10 + 50 * 110) / 100);
    s.opacity = 100;
    s.useKey = 0;
    BlendTexture(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(),
                 texture->GetInfoHeader(), texture->GetBits(), s, nullptr, nullptr);
    EXPECT_EQ(out->GetScanLine(0)[3], 110);
    s.opacity = 0;
    BlendTexture(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(),
                 texture->GetInfoHeader(), texture->GetBits(), s, nullptr, nullptr);
    EXPECT_TRUE(SamePixels(out, source));
}

TEST(AGammaTable, topsOutAt254WithTheFullRange)
{
    CDIBPtr source = MakeUniform(2, 1, 24, {255, 0, 128});
    CDIBPtr out = Like(source, 2, 1);
    MapThroughGammaTable(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(), 1.0f, 255,
                         0, nullptr, nullptr);
    EXPECT_EQ(out->GetScanLine(0)[0], 254);
    EXPECT_EQ(out->GetScanLine(0)[1], 0);
    EXPECT_EQ(out->GetScanLine(0)[2], static_cast<int>(0.99609375 * 255.0 * (128 * 0.00392156862745098) + 0.5));
}

TEST(AWhiteAndBlackReplacement, followsTheTemplate)
{
    CDIBPtr source = MakeUniform(3, 1, 24, {50, 50, 50});
    CDIBPtr tpl = MakeUniform(3, 1, 24, {255, 255, 255});
    tpl->GetScanLine(0)[3] = tpl->GetScanLine(0)[4] = tpl->GetScanLine(0)[5] = 0; // black
    tpl->GetScanLine(0)[6] = 7; // neither
    CDIBPtr out = Like(source, 3, 1);
    ASSERT_EQ(ReplaceWhiteAndBlack(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(),
                                   tpl->GetInfoHeader(), tpl->GetBits(), RGB(1, 2, 3), RGB(4, 5, 6), nullptr, nullptr),
              1);
    const BYTE* p = out->GetScanLine(0);
    EXPECT_EQ(p[0], 3); // white replacement, blue first
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 6); // black replacement
    EXPECT_EQ(p[6], 7); // the template pixel
    EXPECT_EQ(ReplaceWhiteAndBlack(out->GetInfoHeader(), out->GetBits(), source->GetInfoHeader(), source->GetBits(),
                                   nullptr, nullptr, 0, 0, nullptr, nullptr),
              0);
}

TEST(AToneCurveEstimate, writesOnlyWhereItIsToldAndFillsGapsFromBelow)
{
    TempFolder folder;
    CDIBPtr first = MakeUniform(2, 2, 24, {100, 100, 100});
    CDIBPtr second = MakeUniform(2, 2, 24, {40, 40, 40});
    int curve[255];
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(folder.File("").c_str()), 0);
    int result = EstimateToneCurve(first->GetInfoHeader(), first->GetBits(), second->GetInfoHeader(),
                                   second->GetBits(), nullptr, nullptr, std::string(), curve);
    bool wroteHere = std::ifstream("Curve.txt").good();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(wroteHere);
    EXPECT_EQ(curve[0], 0);
    // Grey of the second picture, truncated: 0.3·40 + 0.59·40 + 0.11·40 comes to just under 40.
    const int grey = static_cast<int>(0.3 * 40 + 0.59 * 40 + 0.11 * 40);
    int index = static_cast<int>(0.11 * 100 + 0.59 * 100 + 0.3 * 100);
    EXPECT_EQ(curve[index], grey);
    EXPECT_EQ(curve[index - 1], 0);
    EXPECT_EQ(curve[254], grey);
    std::string path = folder.File("Curve.txt");
    ASSERT_EQ(EstimateToneCurve(first->GetInfoHeader(), first->GetBits(), second->GetInfoHeader(), second->GetBits(),
                                nullptr, nullptr, path),
              1);
    std::ifstream in(path);
    int lines = 0, value = 0, last = -1;
    while (in >> value)
    {
        ++lines;
        last = value;
    }
    EXPECT_EQ(lines, 255);
    EXPECT_EQ(last, static_cast<int>(0.3 * 40 + 0.59 * 40 + 0.11 * 40));
    EXPECT_EQ(EstimateToneCurve(first->GetInfoHeader(), first->GetBits(), second->GetInfoHeader(), second->GetBits(),
                                nullptr, nullptr, "/nonexistent/folder/Curve.txt"),
              0);
}

TEST(APixelHelper, takesTheMedianInPlace)
{
    BYTE p[3] = {3, 1, 2};
    EXPECT_EQ(MedianOfThree8(p), 2);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[2], 3);
    BYTE grey[3] = {200, 200, 200};
    EXPECT_EQ(Luma8(grey), 200);
    WORD deep[3] = {65535, 65535, 65535};
    EXPECT_EQ(Luma16(deep), 255);
    EXPECT_EQ(MaxOfRGB16(deep), 255);
}

} // namespace flip_crop_test
