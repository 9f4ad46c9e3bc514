// The develop source the RAW plug-in delivers for Debian's sample Canon
// raw (rawtran-doc's IMG_5952.CR2), beside LibRaw's own tools: the as-shot
// multipliers, pattern and size raw-identify tells, and the mosaic site by
// site against 4channels' planes.
#include "DevelopTestSupport.h"
#include "SensorSource.h"

#include "Common/imaging/develop/Demosaik.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace develop_source_test
{
using developtest::Shell;

TEST(TheDevelopSource, carriesTheAsShotMultipliersPatternAndSizeRawIdentifyTells)
{
    const auto identify = Shell("raw-identify -v " + std::string(developtest::kCr2));
    ASSERT_EQ(identify.first, 0) << identify.second;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(identify.second, m, std::regex(R"(As shot\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+))")));
    const double shot[4] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    ASSERT_TRUE(std::regex_search(identify.second, m, std::regex(R"(Image size:\s+(\d+) x (\d+))")));
    const int width = std::stoi(m[1]), height = std::stoi(m[2]);
    ASSERT_TRUE(std::regex_search(identify.second, m, std::regex(R"(Filter pattern: (\w{4}))")));
    const std::string pattern = m[1];

    developtest::SensorSource source;
    ASSERT_TRUE(source.Decode(developtest::kCr2, /*half=*/false)) << source.error;
    const DecoderRawInfo& info = source.info;
    ASSERT_TRUE(info.flags & RAWINFO_MATRIX);
    EXPECT_EQ(source.width, width);
    EXPECT_EQ(source.height, height);
    EXPECT_EQ(info.colorCount, 3);
    EXPECT_EQ(info.scaleExponent, 0);
    EXPECT_EQ(info.mosaicRowFactor, 1);
    // As shot, scaled to green 1: 2.174, 1, 1.450 for this camera.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(info.cameraValues[c] / info.cameraValues[1], shot[c] / shot[1], 0.001 * shot[c] / shot[1]) << c;
    EXPECT_NEAR(info.cameraValues[0] / info.cameraValues[1], 2.174, 0.001);
    EXPECT_NEAR(info.cameraValues[2] / info.cameraValues[1], 1.450, 0.001);
    // The pattern's first cell, rows from the top; the second green is 3.
    const char names[4] = {'R', 'G', 'B', 'G'};
    std::string ours;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ours += names[MosaicColour(info.mosaicPattern, r, c)];
    EXPECT_EQ(ours, pattern);
    EXPECT_EQ(MosaicColour(info.mosaicPattern, 1, 0), 3);
    EXPECT_GT(info.whiteLevel, 3000);
    EXPECT_LT(info.whiteLevel, 16384);
    // The camera's own matrix (sRGB from camera colours) has rows summing to 1.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(info.cameraMatrix[r][0] + info.cameraMatrix[r][1] + info.cameraMatrix[r][2], 1.0, 0.01) << r;
    // The camera-curve document comes in the name's place.
    const std::u16string name = source.name;
    EXPECT_NE(name.find(u"NumRGBNodesEx"), std::u16string::npos);
}

TEST(TheDevelopSource, holdsTheSensorSamplesOf4channelsSiteBySite)
{
    lumiotest::TempFolder folder("develop-source");
    const std::string copy = folder.Path("IMG_5952.CR2");
    ASSERT_EQ(Shell("cp " + std::string(developtest::kCr2) + " '" + copy + "' && cd '" + folder.path +
                    "' && 4channels IMG_5952.CR2")
                  .first,
              0);
    // 4channels' planes are half size: plane (x, y) is sensor site
    // (2x + dx, 2y + dy) of its colour.
    const char* planes[4] = {"R", "G", "B", "G2"};
    developtest::Grey16 plane[4];
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(plane[k].Read(copy + "." + planes[k] + ".tiff")) << planes[k];

    developtest::SensorSource source;
    ASSERT_TRUE(source.Decode(developtest::kCr2, /*half=*/false)) << source.error;
    ASSERT_EQ(plane[0].width, source.width / 2);
    ASSERT_EQ(plane[0].height, source.height / 2);
    long long compared = 0, differing = 0, lit = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            const int k = MosaicColour(source.info.mosaicPattern, y, x);
            const uint16_t* s = source.At(x, y);
            // Only the site's own colour holds a sample.
            for (int o = 0; o < 4; ++o)
                if (o != k && s[o] != 0)
                    ++differing;
            const uint16_t want = plane[k == 3 ? 3 : k].At(x / 2, y / 2);
            differing += s[k] != want;
            lit += s[k] > 0;
            ++compared;
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_GT(lit, compared / 2);
}

TEST(TheDevelopSource, atHalfSizeHoldsEachCellsFourSamples)
{
    developtest::SensorSource full, half;
    ASSERT_TRUE(full.Decode(developtest::kCr2, /*half=*/false)) << full.error;
    ASSERT_TRUE(half.Decode(developtest::kCr2, /*half=*/true)) << half.error;
    EXPECT_EQ(half.width, full.width / 2);
    EXPECT_EQ(half.height, full.height / 2);
    EXPECT_EQ(half.info.mosaicPattern, 0u);
    EXPECT_EQ(half.info.scaleExponent, 1);
    for (int y = 0; y < half.height; y += 97)
        for (int x = 0; x < half.width; x += 89)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const int k = MosaicColour(full.info.mosaicPattern, 2 * y + dy, 2 * x + dx);
                    EXPECT_EQ(half.At(x, y)[k], full.At(2 * x + dx, 2 * y + dy)[k]);
                }
}
} // namespace develop_source_test
