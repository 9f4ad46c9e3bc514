// The lighting step of development on the sample Canon raw (its sensor
// picture, and its developed picture as an 8- and 16-bit RGB picture): the
// maps prepared once, the curves of each mode, shadows lifted without
// blackening 8-bit pictures; and renders of the raw developed at defaults,
// at +1 EV with lighting, and straightened and cropped, written to
// test-artifacts/develop-*.png.
#include "DevelopTestSupport.h"
#include "SensorSource.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/LegacyDevelopSettings.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace develop_lighting_test
{
using developtest::Shell;

const developtest::SensorSource& Sensor()
{
    return developtest::SampleSensor(/*half=*/true);
}

// The sample's half-size sensor picture developed (64 bits a pixel).
CDIBPtr Developed(const std::u16string& settings = u"", bool output8Bit = false)
{
    const developtest::SensorSource& s = Sensor();
    return ApplyDevelopProcessing(s.Picture(), true, s.info, s.name.c_str(), settings.empty() ? nullptr : settings.c_str(),
                                  1.0, nullptr, nullptr, 1, output8Bit);
}

std::u16string Settings(const std::function<void(CDevelopParams&)>& change)
{
    auto p = std::make_unique<CDevelopParams>();
    change(*p);
    CWideString text;
    DevelopParamsToXML(*p, text);
    return text.GetText();
}

void LightShadows(CDevelopParams& p)
{
    p.lightingActive = 1;
    p.lightingMode = 0;
    p.lightingCurvesValid = 0;
    p.lightingSimpleShadows = 0.5;
    p.lightingSimpleMidtones = 0;
    p.lightingSimpleHighlights = 0;
}

// Mean luminance (0-255) of the darkest quarter of the pixels of `picture`
// by the luminance of `reference` (both 24- or 64-bit, one size), and the
// count of pixels black in `picture` that are not in `reference`.
struct Shadows
{
    double mean = 0;
    long newlyBlack = 0;
};
int Luminance(const CDIBPtr& p, int x, int y)
{
    const BYTE* row = p->GetScanLine(y);
    if (p->GetBitCount() == 64)
    {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(row) + x * 4;
        return (306 * (s[0] >> 8) + 601 * (s[1] >> 8) + 117 * (s[2] >> 8)) >> 10;
    }
    const BYTE* s = row + x * 3;
    return (306 * s[2] + 601 * s[1] + 117 * s[0]) >> 10;
}
Shadows DarkQuarter(const CDIBPtr& picture, const CDIBPtr& reference)
{
    std::vector<int> levels;
    for (int y = 0; y < reference->GetHeight(); y += 3)
        for (int x = 0; x < reference->GetWidth(); x += 3)
            levels.push_back(Luminance(reference, x, y));
    std::vector<int> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 4, sorted.end());
    const int quarter = sorted[sorted.size() / 4];
    Shadows s;
    long n = 0;
    size_t i = 0;
    for (int y = 0; y < reference->GetHeight(); y += 3)
        for (int x = 0; x < reference->GetWidth(); x += 3, ++i)
        {
            const int l = Luminance(picture, x, y);
            if (levels[i] <= quarter)
            {
                s.mean += l;
                ++n;
            }
            s.newlyBlack += l == 0 && levels[i] > 0;
        }
    s.mean /= std::max(1L, n);
    return s;
}

TEST(TheLightingStep, liftsTheShadowsOfRawAndRgbPicturesAndNeverBlackensEightBitOnes)
{
    ASSERT_GT(Sensor().width, 0) << Sensor().error;
    const std::u16string lit = Settings(LightShadows);
    // The camera raw itself.
    const CDIBPtr plain = Developed();
    const CDIBPtr lifted = Developed(lit);
    ASSERT_FALSE(plain.IsNull());
    ASSERT_FALSE(lifted.IsNull());
    const Shadows rawBefore = DarkQuarter(plain, plain), rawAfter = DarkQuarter(lifted, plain);
    EXPECT_GT(rawAfter.mean, rawBefore.mean * 1.3) << rawAfter.mean << " against " << rawBefore.mean;

    // The developed picture as an ordinary picture at 16 and 8 bits: an
    // 8-bit sample is its own level, so only black stays black.
    for (const int bits : {64, 24})
    {
        const CDIBPtr rgb = bits == 64 ? plain : IP_ConvertDIB(plain, PF_RGB24, nullptr, nullptr, nullptr, 0);
        ASSERT_FALSE(rgb.IsNull());
        const ImageLoadParams record;
        const float values[4] = {1, 1, 1, 1};
        const CDIBPtr out =
            ApplyDevelopProcessing(rgb, false, values, record, nullptr, lit.c_str(), 1.0, nullptr, nullptr, 1, false);
        ASSERT_FALSE(out.IsNull()) << bits;
        ASSERT_EQ(out->GetBitCount(), bits);
        const Shadows before = DarkQuarter(rgb, rgb), after = DarkQuarter(out, rgb);
        EXPECT_GT(after.mean, before.mean * 1.3) << bits << " bits: " << after.mean << " against " << before.mean;
        EXPECT_EQ(after.newlyBlack, 0) << bits << " bits";
    }
}

TEST(TheLightingStep, preparesItsMapsOnceAndShapesTheCurvesOfEachMode)
{
    ASSERT_GT(Sensor().width, 0) << Sensor().error;
    const CDIBPtr plain = Developed(u"", /*output8Bit=*/true);
    ASSERT_FALSE(plain.IsNull());
    CDevelopProcessor processor;
    processor.InvalidateCaches(CDevelopState());
    auto p = std::make_unique<CDevelopParams>();
    LightShadows(*p);
    CDIBPtr lo, hi;
    EXPECT_FALSE(processor.GetLightingPictures(&lo, &hi)) << "no maps before the preparation";
    ASSERT_TRUE(processor.PerformLCEPreprocessing(plain, *p, false));
    ASSERT_TRUE(processor.GetLightingPictures(&lo, &hi));
    EXPECT_EQ(hi->GetWidth(), plain->GetWidth());
    EXPECT_EQ(lo->GetHeight(), plain->GetHeight());
    EXPECT_EQ(lo->GetBitCount(), 8);
    // Prepared again for the same picture: the maps held are kept.
    ASSERT_TRUE(processor.PerformLCEPreprocessing(plain, *p, false));
    CDIBPtr lo2, hi2;
    ASSERT_TRUE(processor.GetLightingPictures(&lo2, &hi2));
    EXPECT_EQ(hi2, hi);
    struct Case
    {
        const char* what;
        int mode;
        bool stored;
        bool made;
    } cases[] = {{"simple", 0, false, true},
                 {"light tune", 1, false, true},
                 {"advanced without the local histograms", 2, false, false},
                 {"mode 5", 5, false, false},
                 {"stored curves", 5, true, true}};
    for (const Case& c : cases)
    {
        auto q = std::make_unique<CDevelopParams>();
        LightShadows(*q);
        q->lightingMode = c.mode;
        q->lightingCurvesValid = c.stored ? 1 : 0;
        q->lightTuneNumEQPoints = 4;
        q->lightTuneBrighteningEQPoints[1] = 0.5;
        EXPECT_EQ(processor.CreateLightingCurves(*q), c.made) << c.what;
    }
    processor.ResetLightingPictures();
    EXPECT_FALSE(processor.GetLightingPictures(&lo, &hi));
}

// Renders to look at: the raw at defaults, at +1 EV with lighting (0.5, 0,
// 0), and straightened 3 degrees and cropped.
TEST(TheDevelopedRenders, areWrittenForLookingAt)
{
    ASSERT_GT(Sensor().width, 0) << Sensor().error;
    struct Case
    {
        const char* name;
        std::function<void(CDevelopParams&)> change;
    } cases[] = {
        {"defaults", [](CDevelopParams&) {}},
        {"exposure-lighting",
         [](CDevelopParams& p) {
             p.exposureActive = 1, p.exposureExposure = 1.0;
             LightShadows(p);
         }},
        {"straightened-cropped",
         [](CDevelopParams& p) {
             p.rotationActive = 1, p.rotationStraightenAngle = 3;
             p.cropActive = 1, p.cropLeft = 0.05, p.cropTop = 0.05, p.cropRight = 0.95, p.cropBottom = 0.95;
         }},
    };
    lumiotest::TempFolder folder("develop-renders");
    for (const Case& c : cases)
    {
        auto p = std::make_unique<CDevelopParams>();
        c.change(*p);
        CWideString text;
        DevelopParamsToXML(*p, text);
        const CDIBPtr out = Developed(text.GetText(), true);
        ASSERT_FALSE(out.IsNull()) << c.name;
        const SIZE want =
            CalcDevelopOutputSize(Sensor().width, Sensor().height, DevelopModeStandard, *p, CDevelopState());
        EXPECT_EQ(out->GetWidth(), want.cx) << c.name;
        EXPECT_EQ(out->GetHeight(), want.cy) << c.name;
        // A PPM through libvips into a PNG.
        const std::string ppm = folder.Path(std::string(c.name) + ".ppm");
        {
            std::ofstream f(ppm, std::ios::binary);
            f << "P6\n" << out->GetWidth() << " " << out->GetHeight() << "\n255\n";
            for (int y = 0; y < out->GetHeight(); ++y)
            {
                const BYTE* row = out->GetScanLine(out->GetHeight() - 1 - y);
                for (int x = 0; x < out->GetWidth(); ++x)
                    f << char(row[x * 3 + 2]) << char(row[x * 3 + 1]) << char(row[x * 3]);
            }
        }
        const std::string png = lumiotest::ArtifactPath(std::string("develop-") + c.name + ".png");
        EXPECT_EQ(Shell("vips copy '" + ppm + "' '" + png + "'").first, 0) << c.name;
    }
}
} // namespace develop_lighting_test
