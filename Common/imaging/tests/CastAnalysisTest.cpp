// The white balance's cast analysis on small pictures whose channel totals
// are known: grey-world multipliers (24-bit and 64-bit with a fourth
// channel) and the factors that make the mean colour neutral.
#include "Common/imaging/CastAnalysis.h"

#include "FilterTestImages.h"

#include <cstring>

using namespace testimages;

TEST(TheCastAnalysis, givesTheGreyWorldMultipliersOfTheChannelTotals)
{
    // Blue 50, green 100, red 200 in every pixel (stored blue, green, red).
    double m[4] = {};
    ASSERT_EQ(IP_GreyWorldMultipliers(MakeUniform(4, 3, 24, {50, 100, 200}), 3, m), 1);
    EXPECT_DOUBLE_EQ(m[0], 1.0); // red, the largest
    EXPECT_DOUBLE_EQ(m[1], 2.0);
    EXPECT_DOUBLE_EQ(m[2], 4.0);
    EXPECT_DOUBLE_EQ(m[3], 1.0);
    // 64-bit, four samples a pixel: the fourth counts when asked.
    const uint16_t px[4] = {1000, 4000, 2000, 500};
    std::vector<BYTE> bytes(8);
    std::memcpy(bytes.data(), px, 8);
    ASSERT_EQ(IP_GreyWorldMultipliers(MakeUniform(2, 2, 64, bytes), 4, m), 1);
    EXPECT_DOUBLE_EQ(m[0], 4.0);
    EXPECT_DOUBLE_EQ(m[1], 1.0);
    EXPECT_DOUBLE_EQ(m[2], 2.0);
    EXPECT_DOUBLE_EQ(m[3], 8.0);
    // A channel that sums to 0, another depth: refused.
    EXPECT_EQ(IP_GreyWorldMultipliers(MakeUniform(2, 2, 24, {0, 10, 10}), 3, m), 0);
    EXPECT_EQ(IP_GreyWorldMultipliers(MakePicture(2, 2, 8), 3, m), 0);
    EXPECT_EQ(IP_GreyWorldMultipliers(CDIBPtr(), 3, m), 0);
}

TEST(TheCastAnalysis, makesTheMeanColourAGreyOfTheSameMean)
{
    double f[3] = {};
    ASSERT_EQ(IP_ColorCastFactors(MakeUniform(5, 2, 24, {60, 120, 180}), f), 1);
    // Mean 120: red x 2/3, green x 1, blue x 2.
    EXPECT_NEAR(f[0], 120.0 / 180.0, 1e-12);
    EXPECT_NEAR(f[1], 1.0, 1e-12);
    EXPECT_NEAR(f[2], 2.0, 1e-12);
    EXPECT_EQ(IP_ColorCastFactors(MakeUniform(1, 1, 24, {0, 0, 0}), f), 0);
}
