#include "Common/imaging/Samplers.h"

#include "FilterTestImages.h"

namespace samplers_test {

using namespace testimages;

TEST(ACubicWeight, isOneAtZeroAndZeroAtWholeDistances)
{
    EXPECT_DOUBLE_EQ(IP_CubicWeight(0), 1.0);
    EXPECT_DOUBLE_EQ(IP_CubicWeight(1), 0.0);
    EXPECT_DOUBLE_EQ(IP_CubicWeight(-2), 0.0);
    EXPECT_DOUBLE_EQ(IP_CubicWeight(0.5), 0.125 - 0.5 + 1);
    EXPECT_DOUBLE_EQ(IP_CubicWeight(1.5), -3.375 + 11.25 - 12 + 4);
}

TEST(AQuarterBilinearSampler, quantisesFractionsToQuarters)
{
    CDIBPtr p = MakePicture(20, 4, 24);
    BYTE a[3], b[3], c[3];
    // 10.25 and 10.49 both lie in the first quarter after column 10.
    IP_SampleQuarterBilinear24(p->GetBits(), p->GetStride(), a, 20, 4, 10.25, 1.0);
    IP_SampleQuarterBilinear24(p->GetBits(), p->GetStride(), b, 20, 4, 10.49, 1.0);
    IP_SampleQuarterBilinear24(p->GetBits(), p->GetStride(), c, 20, 4, 10.5, 1.0);
    EXPECT_EQ(std::memcmp(a, b, 3), 0);
    const BYTE* row = p->GetScanLine(1);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(a[k], (3 * row[30 + k] + row[33 + k]) >> 2);
        EXPECT_EQ(c[k], (2 * row[30 + k] + 2 * row[33 + k]) >> 2);
    }
}

TEST(ABilinearSampler, repeatsTheEdgePixelInsteadOfReadingBeyondIt)
{
    CDIBPtr p = MakePicture(6, 3, 24);
    BYTE out[3];
    IP_SampleBilinear24(p->GetBits(), p->GetStride(), out, 6, 3, 5.7, 2.6);
    EXPECT_EQ(std::memcmp(out, p->GetScanLine(2) + 15, 3), 0);
    IP_SampleQuarterBilinear24(p->GetBits(), p->GetStride(), out, 6, 3, 5.9, 2.9);
    EXPECT_EQ(std::memcmp(out, p->GetScanLine(2) + 15, 3), 0);
    CDIBPtr w = MakePicture(6, 3, 64);
    BYTE wide[8];
    IP_SampleBilinear64(w->GetBits(), w->GetStride(), wide, 6, 3, 5.5, 2.5);
    EXPECT_EQ(std::memcmp(wide, w->GetScanLine(2) + 40, 8), 0);
}

TEST(ABicubicSampler, returnsTheSourcePixelAtIntegralInteriorPositions)
{
    CDIBPtr p = MakePicture(12, 12, 24);
    BYTE out[3];
    IP_SampleBicubic24(p->GetBits(), p->GetStride(), out, 12, 12, 4.0, 5.0, 0, 0);
    EXPECT_EQ(std::memcmp(out, p->GetScanLine(5) + 12, 3), 0);
}

TEST(ABicubicSampler, blendsTheBackgroundAtTheLeftEdgeOnlyInBackgroundMode)
{
    CDIBPtr p = MakeUniform(10, 10, 24, {200, 200, 200});
    BYTE clamp[3], background[3];
    IP_SampleBicubic24(p->GetBits(), p->GetStride(), clamp, 10, 10, 0.5, 5.0, 0, RGB(100, 100, 100));
    IP_SampleBicubic24(p->GetBits(), p->GetStride(), background, 10, 10, 0.5, 5.0, 1, RGB(100, 100, 100));
    // Clamp mode repeats the centre column: the picture's value.
    EXPECT_EQ(clamp[0], 200);
    // Background mode: the tap left of the picture (weight −1/8) carries the
    // background: −12.5 + 1.25 × 200 − 25 = 212.5.
    EXPECT_EQ(background[0], 212);
}

TEST(ABicubicSampler, clampsTheOvershootNextToAHardEdge)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(12, 12, 24, 0, nullptr, nullptr, FALSE);
    for (int r = 0; r < 12; ++r)
        for (int x = 0; x < 12; ++x)
            std::memset(p->GetScanLine(r) + 3 * x, x < 6 ? 0 : 255, 3);
    BYTE lo[3], hi[3];
    IP_SampleBicubic24(p->GetBits(), p->GetStride(), lo, 12, 12, 4.5, 5.0, 0, 0);
    IP_SampleBicubic24(p->GetBits(), p->GetStride(), hi, 12, 12, 6.5, 5.0, 0, 0);
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[0], 255);
    CDIBPtr w = factory->GetDIB(12, 12, 64, 0, nullptr, nullptr, FALSE);
    for (int r = 0; r < 12; ++r)
        for (int x = 0; x < 12; ++x)
            std::memset(w->GetScanLine(r) + 8 * x, x < 6 ? 0 : 255, 8);
    BYTE wide[8] = {0};
    IP_SampleBicubic64(w->GetBits(), w->GetStride(), wide, 12, 12, 6.5, 5.0, 0, 0);
    WORD v;
    std::memcpy(&v, wide, 2);
    EXPECT_EQ(v, 65535);
}

} // namespace samplers_test
