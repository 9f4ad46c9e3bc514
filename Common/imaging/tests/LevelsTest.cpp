/*
 * Applies level records to small generated pictures, and searches such pictures for black and
 * white points, comparing the results with values worked out by hand. The picture helpers and
 * Strip supply the input, the IP_ functions return a new picture or write points through pointers,
 * and a refusal shows as a null picture or a return of 0. Samples are 8 bits wide in 8- and 24-bit
 * pictures and 16 bits wide in 64-bit ones, so expected levels are scaled by 257 where one test
 * covers several depths. A histogram has to be calculated before the clip points are asked of it.
 */
#include "Common/imaging/Levels.h"

#include "FilterTestImages.h"

namespace levels_test {

using namespace testimages;

TEST(TheLevels, leaveEveryPixelAloneWithANeutralRecord)
{
    for (int bits : {24, 64})
    {
        CDIBPtr picture = MakePicture(30, 20, bits);
        IP_LevelsRecord neutral;
        // White is given on the scale of the samples, so 255 would not be neutral for the 16-bit
        // samples of a 64-bit picture.
        neutral.white = bits == 64 ? 65535 : 255;
        CDIBPtr out = IP_ApplyLevels(picture, neutral, nullptr, nullptr);
        ASSERT_FALSE(out.IsNull());
        EXPECT_TRUE(SamePixels(out, picture)) << bits;
    }
    CDIBPtr grey = MakePicture(30, 20, 8);
    CDIBPtr out = IP_ApplyLevels(grey, IP_LevelsRecord{}, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(SamePixels(out, grey));
    // The 8-bit picture carries a palette, and its grey entries have to come through unchanged
    // along with the pixel indices.
    EXPECT_EQ(out->GetPalette()[77].rgbBlue, 77);
}

TEST(TheLevels, addTwentySixLevelsForTenPercentBrightness)
{
    CDIBPtr picture = MakePicture(16, 16, 24);
    IP_LevelsRecord record;
    record.brightness = 10;
    CDIBPtr out = IP_ApplyLevels(picture, record, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    // Ten percent of 255 is 25.5, which comes out as a step of 26. Sums above 255 stay at 255, so
    // a sample of 240 gives 255 and not 266. The 48 bytes are 16 pixels of three samples.
    for (int row = 0; row < 16; ++row)
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(out->GetScanLine(row)[i], std::min(255, picture->GetScanLine(row)[i] + 26));
}

TEST(TheLevels, raiseMidGreyWithPositiveExposureAndKeepBlack)
{
    // The fifth value is what lifts the curve: the channel test below has 0 there with the same
    // neutral neighbours, and its green sample passes unchanged. The table holds one entry for
    // each level from 0 to the maximum given, hence 256.
    std::vector<int> table = IP_LevelsTable(IP_LevelsRecord{0, 255, 0, 0, 1.0, 1.0, 0.0}, 255);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_GT(table[128], 128);
    EXPECT_EQ(table[0], 0);
    // Here 1.0 is the neutral second argument, unlike the record's fifth value, which is neutral
    // at 0.
    EXPECT_NEAR(IP_ExposureCurve(0.3, 1.0), 0.3, 1e-12);
    // Black and white at the same level leave no range to stretch, and the table comes back empty.
    EXPECT_TRUE(IP_LevelsTable(IP_LevelsRecord{100, 100, 0, 0, 0, 1, 0}, 255).empty());
}

TEST(TheLevels, paintClippedPixelsRedWhenAsked)
{
    // The three bytes are blue, green, red. Five percent adds about 13, which takes red from 250
    // past 255 while the others reach only about 23.
    CDIBPtr picture = MakeUniform(2, 1, 24, {10, 10, 250}); // red 250
    IP_LevelsRecord record;
    record.brightness = 5; // red reaches 255, blue and green do not
    CDIBPtr out = IP_ApplyLevels(picture, record, nullptr, nullptr, 1);
    ASSERT_FALSE(out.IsNull());
    EXPECT_EQ(out->GetScanLine(0)[2], 255);
    // Painted over: without the marking, green and blue would be about 23 here.
    EXPECT_EQ(out->GetScanLine(0)[1], 0);
    EXPECT_EQ(out->GetScanLine(0)[0], 0);
}

TEST(TheLevels, refuseOtherDepthsAndStopWhenCancelled)
{
    EXPECT_TRUE(IP_ApplyLevels(MakePicture(4, 4, 32), IP_LevelsRecord{}, nullptr, nullptr).IsNull());
    EXPECT_TRUE(IP_ApplyLevels(CDIBPtr(), IP_LevelsRecord{}, nullptr, nullptr).IsNull());
    // Returning 0 from the progress callback asks for a stop, and the unfinished picture is not
    // handed out.
    auto cancel = [](void*, int, int) { return 0; };
    EXPECT_TRUE(IP_ApplyLevels(MakePicture(40, 40, 24), IP_LevelsRecord{}, cancel, nullptr).IsNull());
}

TEST(TheChannelLevels, stretchEachChannelAndKeepTheFourthSample)
{
    // Eight bytes make four little-endian words: 0x4000, 0x8000, 0xC000 and 0x1234. In this depth
    // red comes first, whereas 24-bit pixels start with blue.
    CDIBPtr picture = MakeUniform(3, 3, 64, {0, 0x40, 0, 0x80, 0, 0xC0, 0x34, 0x12});
    IP_LevelsRecord r{0x4000, 0x8000, 0, 0, 0, 1, 0}, g{0, 65535, 0, 0, 0, 1, 0}, b{0, 0xC000, 0, 0, 0, 1, 0};
    CDIBPtr out = IP_ApplyChannelLevels(picture, r, g, b, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    WORD s[4];
    std::memcpy(s, out->GetScanLine(1), 8);
    // Red sits exactly on its black point and goes to 0. Green has the full range and stays, and
    // blue sits on its white point and goes to 65535.
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0x8000);
    EXPECT_EQ(s[2], 65535);
    EXPECT_EQ(s[3], 0x1234);
    // Black above white is refused, as equal points are.
    IP_LevelsRecord bad{200, 100, 0, 0, 0, 1, 0};
    EXPECT_TRUE(IP_ApplyChannelLevels(MakePicture(4, 4, 24), bad, bad, bad, nullptr, nullptr).IsNull());
}

TEST(TheAutomaticLevels, failOnAFlatPictureWhosePointsCross)
{
    CDIBPtr flat = MakeUniform(10, 10, 24, {100, 100, 100});
    IP_Histogram histogram;
    ASSERT_EQ(histogram.Calculate(flat, nullptr, nullptr), 1);
    int black = 0, white = 0;
    ASSERT_EQ(IP_FindLevelClipPoints(flat->GetInfoHeader(), flat->GetBits(), &black, &white, &histogram, 0.5, 0.5,
                                     nullptr, nullptr),
              1);
    // Black is placed one level above the first level kept and white one below the last. With
    // every pixel at 100 that gives 101 and 99, which have crossed, so the automatic levels have
    // nothing to stretch.
    EXPECT_EQ(black, 101);
    EXPECT_EQ(white, 99);
    EXPECT_TRUE(IP_AutoLevels(flat, 0.5, 0.5, nullptr, nullptr).IsNull());
    // This histogram was never calculated, and the search reports failure instead of using it.
    IP_Histogram stale;
    EXPECT_EQ(IP_FindLevelClipPoints(flat->GetInfoHeader(), flat->GetBits(), &black, &white, &stale, 0.5, 0.5,
                                     nullptr, nullptr),
              0);
}

TEST(TheAutomaticLevels, stretchARampToTheFullRange)
{
    CDIBFactoryLock factory;
    CDIBPtr ramp = factory->GetDIB(101, 4, 24, 0, nullptr, nullptr, FALSE);
    // Each column is one grey level, 50 at the left to 150 at the right, the three samples of a
    // pixel being equal.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 101; ++x)
            std::memset(ramp->GetScanLine(row) + 3 * x, 50 + x, 3);
    CDIBPtr out = IP_AutoLevels(ramp, 0.0, 0.0, nullptr, nullptr);
    ASSERT_FALSE(out.IsNull());
    // Points 51 and 149: level 50 and below go to 0, 150 to 255.
    EXPECT_EQ(out->GetScanLine(0)[0], 0);
    EXPECT_EQ(out->GetScanLine(0)[3 * 100], 255);
    // Column 50 holds level 100, halfway between the points 51 and 149, so it lands near the
    // middle of the output range.
    EXPECT_GT(out->GetScanLine(0)[3 * 50], 100);
    EXPECT_LT(out->GetScanLine(0)[3 * 50], 155);
}

TEST(TheAutomaticExposure, brightensADarkPictureAndRefusesABlackOne)
{
    CDIBPtr dark = MakeUniform(8, 8, 24, {60, 60, 60});
    // Both start at values the checks below would reject, so passing means the call has written
    // them.
    double exposure = 0, second = -1;
    ASSERT_EQ(IP_AutoExposure(dark->GetInfoHeader(), dark->GetBits(), &exposure, &second, nullptr, 1.0, nullptr,
                              nullptr),
              1);
    EXPECT_GT(exposure, 1.0);
    EXPECT_EQ(second, 0);
    // No exposure can brighten a picture that is black throughout, so the call has to return 0.
    CDIBPtr black = MakeUniform(8, 8, 24, {0, 0, 0});
    EXPECT_EQ(IP_AutoExposure(black->GetInfoHeader(), black->GetBits(), &exposure, &second, nullptr, 1.0, nullptr,
                              nullptr),
              0);
}

} // namespace levels_test

namespace levels_test {

namespace
{
// A picture of one row per listed colour count: `count` pixels of (r, g, b) each.
struct ColourRun
{
    int count;
    int r, g, b;
};
// Lays the runs side by side in a single row, whose width is the sum of their counts. Shares of
// the pixel count can thus be read off the list.
CDIBPtr Strip(const std::vector<ColourRun>& runs, int bits)
{
    int width = 0;
    for (const ColourRun& run : runs)
        width += run.count;
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, 1, bits, 0, nullptr, nullptr, FALSE);
    BYTE* p = picture->GetScanLine(0);
    int x = 0;
    for (const ColourRun& run : runs)
        for (int i = 0; i < run.count; ++i, ++x)
        {
            // An 8-bit pixel has a single sample and takes the green value, so runs meant for this
            // depth are given as greys.
            if (bits == 8)
                p[x] = static_cast<BYTE>(run.g);
            else if (bits == 24)
                p[3 * x] = static_cast<BYTE>(run.b), p[3 * x + 1] = static_cast<BYTE>(run.g),
                      p[3 * x + 2] = static_cast<BYTE>(run.r);
            else
            {
                // Multiplying by 257 spreads 0 to 255 evenly over 0 to 65535, since 255 × 257 =
                // 65535. The words go red, green, blue, and the fourth stays 0.
                const std::uint16_t words[4] = {static_cast<std::uint16_t>(run.r * 257),
                                                static_cast<std::uint16_t>(run.g * 257),
                                                static_cast<std::uint16_t>(run.b * 257), 0};
                std::memcpy(p + 8 * x, words, sizeof words);
            }
        }
    return picture;
}
} // namespace

TEST(TheLuminanceClipPoints, takeTheFirstAndLastLevelsPastTheShares)
{
    for (int bits : {8, 24, 64})
    {
        SCOPED_TRACE(bits);
        // 100 levels from 50 to 149, one pixel each.
        std::vector<ColourRun> runs;
        for (int v = 50; v < 150; ++v)
            runs.push_back({1, v, v, v});
        const CDIBPtr ramp = Strip(runs, bits);
        const int scale = bits == 64 ? 257 : 1;
        int black = -1, white = -1;
        ASSERT_EQ(IP_FindLuminanceClipPoints(ramp, &black, &white, 0.0, 0.0, nullptr, nullptr), 1);
        // With nothing given up, the points lie one step inside the first and last levels: 51 and
        // 148 for 8-bit samples, 12851 and 38292 for 16-bit ones.
        EXPECT_EQ(black, 50 * scale + 1);
        EXPECT_EQ(white, 149 * scale - 1);
        // 3 % at each end: three pixels given up at either side.
        ASSERT_EQ(IP_FindLuminanceClipPoints(ramp, &black, &white, 3.0, 3.0, nullptr, nullptr), 1);
        // Levels 50, 51 and 52 use up the three pixels, so 53 is the first level kept and black
        // lies one above it.
        EXPECT_EQ(black, 53 * scale + 1);
        EXPECT_EQ(white, 146 * scale - 1);
    }
    int black = 0, white = 0;
    EXPECT_EQ(IP_FindLuminanceClipPoints(CDIBPtr(), &black, &white, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(IP_FindLuminanceClipPoints(MakePicture(4, 4, 4), &black, &white, 1, 1, nullptr, nullptr), 0);
}

TEST(TheAverageColourClipPoints, takeTheMeanColourOfTheBinsAtBothEnds)
{
    // Ten dark pixels of two colours with one sum, eighty grey, ten bright.
    const std::vector<ColourRun> runs = {{5, 10, 20, 30}, {5, 30, 20, 10}, {80, 100, 100, 100}, {10, 250, 200, 150}};
    for (int bits : {24, 64})
    {
        SCOPED_TRACE(bits);
        const CDIBPtr picture = Strip(runs, bits);
        const int scale = bits == 64 ? 257 : 1;
        int black[3] = {-1, -1, -1}, white[3] = {-1, -1, -1};
        // Five percent of 100 pixels is five, which falls within the lowest bin. Both dark colours
        // add up to 60 and share that bin, so red averages (5 × 10 + 5 × 30) / 10 = 20.
        ASSERT_EQ(IP_FindAverageColorClipPoints(picture, black, white, 5.0, 5.0, nullptr, nullptr), 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(black[c], 20 * scale) << c << ": the mean of the two dark colours";
        EXPECT_EQ(white[0], 250 * scale);
        EXPECT_EQ(white[1], 200 * scale);
        EXPECT_EQ(white[2], 150 * scale);
        // Past the dark tenth the grey bin is reached.
        ASSERT_EQ(IP_FindAverageColorClipPoints(picture, black, white, 50.0, 50.0, nullptr, nullptr), 1);
        EXPECT_EQ(black[0], 100 * scale);
        EXPECT_EQ(white[2], 100 * scale);
    }
    const CDIBPtr grey = Strip({{10, 40, 40, 40}, {10, 90, 90, 90}}, 8);
    int black[3] = {}, white[3] = {};
    // Ten percent of 20 pixels is two, so each search ends within the first run it meets, and a
    // grey picture gives its level for the channels.
    ASSERT_EQ(IP_FindAverageColorClipPoints(grey, black, white, 10.0, 10.0, nullptr, nullptr), 1);
    EXPECT_EQ(black[1], 40);
    EXPECT_EQ(white[2], 90);
    EXPECT_EQ(IP_FindAverageColorClipPoints(MakePicture(4, 4, 4), black, white, 1, 1, nullptr, nullptr), 0);
}

} // namespace levels_test
