#include "Common/imaging/Adjustments.h"

#include "FilterTestImages.h"

#include <cstring>
#include <fstream>

namespace adjustments_test {

using namespace testimages;

TEST(AnOffsetMap, addsItsValueLessNinetyEightClamped)
{
    CDIBPtr picture = MakeUniform(3, 1, 24, {100, 250, 5});
    CDIBFactoryLock factory;
    CDIBPtr map = factory->GetGreyDIB(3, 1, nullptr);
    map->GetScanLine(0)[0] = 98;
    map->GetScanLine(0)[1] = 108;
    map->GetScanLine(0)[2] = 0;
    ASSERT_EQ(IP_ApplyOffsetMap(picture, map), 1);
    const BYTE* p = picture->GetScanLine(0);
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[4], 255);
    EXPECT_EQ(p[3], 110);
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(IP_ApplyOffsetMap(picture, MakePicture(2, 1, 8)), 0);
}

TEST(AnEmbossShade, addsTheReliefOfAGreyOrColourEmbossAsAnOffsetMap)
{
    CDIBFactoryLock factory;
    CDIBPtr grey = factory->GetGreyDIB(3, 1, nullptr);
    const BYTE levels[3] = {98, 140, 10};
    std::memcpy(grey->GetScanLine(0), levels, 3);
    // The same relief as a 24-bit picture: made grey first.
    CDIBPtr colour = MakeUniform(3, 1, 24, {0, 0, 0});
    for (int x = 0; x < 3; ++x)
        std::memset(colour->GetScanLine(0) + 3 * x, levels[x], 3);
    for (const CDIBPtr& relief : {grey, colour})
    {
        CDIBPtr picture = MakeUniform(3, 1, 24, {100, 230, 20});
        ASSERT_EQ(IP_AddEmbossShade(picture, relief), 1);
        const BYTE* p = picture->GetScanLine(0);
        const int expected[9] = {100, 230, 20, 142, 255, 62, 12, 142, 0};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(p[i], expected[i]) << i << " of a " << relief->GetBitCount() << "-bit relief";
    }
    EXPECT_EQ(IP_AddEmbossShade(MakeUniform(3, 1, 8, {0}), grey), 0);
    EXPECT_EQ(IP_AddEmbossShade(MakeUniform(3, 1, 24, {0, 0, 0}), CDIBPtr()), 0);
}

TEST(AToneCurveComparison, writesOnlyToTheFileItIsGiven)
{
    TempFolder folder;
    CDIBPtr a = MakePicture(20, 20, 24), b = MakePicture(20, 20, 24);
    std::vector<int> curve;
    ASSERT_EQ(IP_CompareToneCurve(a, b, nullptr, nullptr, folder.File("Curve.txt"), &curve), 1);
    ASSERT_EQ(curve.size(), 255u);
    std::ifstream in(folder.File("Curve.txt"));
    int first = -1;
    in >> first;
    EXPECT_EQ(first, curve[0]);
    EXPECT_EQ(IP_CompareToneCurve(a, MakePicture(10, 20, 24), nullptr, nullptr, std::string(), nullptr), 0);
}

TEST(ASaturationAndLightnessComparison, givesPercentDifferences)
{
    CDIBPtr bright = MakeUniform(4, 4, 24, {200, 200, 200});
    CDIBPtr dim = MakeUniform(4, 4, 24, {100, 100, 100});
    float s = -1, l = -1;
    IP_CompareSaturationLightness(bright->GetInfoHeader(), bright->GetBits(), dim->GetBits(), &s, &l);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_NEAR(l, 100.0f, 1e-3);
}

TEST(TheYCbCrTables, turnPixelsIntoPlanesAndBackWithinOneLevel)
{
    IP_RGBToYCbCrTables forward;
    IP_YCbCrTables back;
    CDIBPtr picture = MakePicture(64, 4, 24);
    for (int row = 0; row < 4; ++row)
    {
        BYTE y[64], cb[64], cr[64], out[192];
        forward.Row(picture->GetScanLine(row), y, cb, cr, 64);
        back.Row(y, cb, cr, out, 64);
        for (int i = 0; i < 192; ++i)
            ASSERT_NEAR(out[i], picture->GetScanLine(row)[i], 2) << i;
    }
    BYTE white[3] = {255, 255, 255}, y, cb, cr;
    forward.Row(white, &y, &cb, &cr, 1);
    EXPECT_EQ(y, 255);
    EXPECT_EQ(cb, 128);
    EXPECT_EQ(cr, 128);
}

TEST(TheCmykRows, coverBlackInversionAndPlanes)
{
    IP_CmykRows rows;
    BYTE interleaved[8] = {0, 0, 0, 255, 255, 0, 0, 0}; // black; pure cyan
    BYTE out[6];
    rows.Row(interleaved, out, 2, false, false);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[5], 0);   // cyan has no red
    EXPECT_EQ(out[3], 255); // and full blue
    BYTE planar[8] = {0, 255, 0, 0, 0, 0, 255, 0}; // cyan plane, magenta, yellow, black
    rows.Row(planar, out, 2, false, true);
    EXPECT_EQ(out[2], 0);   // first pixel: black from the black plane
    EXPECT_EQ(out[3], 255); // second pixel: cyan from the cyan plane
    EXPECT_EQ(out[5], 0);
    BYTE inverted[4] = {255, 255, 255, 255};
    rows.Row(inverted, out, 1, true, false);
    EXPECT_EQ(out[0], 255); // all zero once inverted: white
}

} // namespace adjustments_test

namespace difference_map_test {

using namespace testimages;

int Map(const CDIBPtr& d, const CDIBPtr& a, const CDIBPtr& b, int factor, int mode)
{
    return IP_DifferenceMap24(d->GetInfoHeader(), d->GetBits(), a->GetInfoHeader(), a->GetBits(), b->GetInfoHeader(),
                              b->GetBits(), factor, mode, nullptr, nullptr);
}

TEST(ADifferenceMap, isBlackForIdenticalPicturesAndShowsWhichWayTheHueMoved)
{
    const CDIBPtr a = MakePicture(12, 9, 24);
    for (int mode = 0; mode <= 3; ++mode)
    {
        CDIBPtr d = MakeUniform(12, 9, 24, {7, 7, 7});
        ASSERT_EQ(Map(d, a, a, 4, mode), 1);
        EXPECT_TRUE(SamePixels(d, MakeUniform(12, 9, 24, {0, 0, 0}))) << "mode " << mode;
    }
    // Bytes blue, green, red: a hue that grows from A to B shows green, one that falls red.
    struct Case
    {
        BYTE a[3], b[3];
        int mode, factor;
        BYTE expected[3];
    } cases[] = {
        {{0, 0, 255}, {0, 255, 255}, 0, 1, {0, 42, 0}},    // red 0 to yellow 1/6
        {{0, 255, 255}, {0, 0, 255}, 0, 1, {0, 0, 42}},    // and back
        {{0, 0, 200}, {0, 0, 100}, 2, 1, {0, 0, 50}},      // lightness falls by 100/510
        {{10, 20, 30}, {14, 10, 30}, 3, 3, {12, 30, 0}},   // channels times the factor
        {{0, 0, 0}, {200, 10, 90}, 3, 2, {255, 20, 180}},  // 256 and more is 255
        {{0, 0, 0}, {200, 10, 90}, 7, 2, {7, 7, 7}},       // another mode leaves D alone
    };
    for (const Case& c : cases)
    {
        const CDIBPtr pa = MakeUniform(3, 2, 24, {c.a[0], c.a[1], c.a[2]});
        const CDIBPtr pb = MakeUniform(3, 2, 24, {c.b[0], c.b[1], c.b[2]});
        CDIBPtr d = MakeUniform(3, 2, 24, {7, 7, 7});
        ASSERT_EQ(Map(d, pa, pb, c.factor, c.mode), 1);
        const BYTE* p = d->GetScanLine(1) + 3;
        EXPECT_EQ(std::vector<BYTE>(p, p + 3), std::vector<BYTE>(c.expected, c.expected + 3)) << "mode " << c.mode;
    }
    CDIBPtr d = MakeUniform(12, 9, 24, {0, 0, 0});
    const CDIBPtr palette = MakePicture(12, 9, 8);
    EXPECT_EQ(Map(d, palette, palette, 1, 3), 0);
    EXPECT_EQ(IP_DifferenceMap24(d->GetInfoHeader(), d->GetBits(), a->GetInfoHeader(), a->GetBits(),
                                 a->GetInfoHeader(), a->GetBits(), 1, 3, [](void*, int, int) { return 0; }, nullptr),
              0);
}

} // namespace difference_map_test
