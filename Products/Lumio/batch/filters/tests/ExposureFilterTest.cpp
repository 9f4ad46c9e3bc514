// The exposure filter: the tab that picks the adjustment, the levels'
// records (all three colours, 16-bit scaling) against ImageMagick's
// -level, the warning colours only for the page's own settings, the
// automatic exposure of a grey picture, and one curves setting over a
// camera JPEG and then a 16-bit TIFF (run under AddressSanitizer too).
#include "FilterTestSupport.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Levels.h"
#include "Products/Lumio/batch/filters/BatchFilterExposure.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace exposure_filter_test {

using namespace batchfilters;
using E = CBatchExposure;

namespace
{
// Both pictures come from fixed absolute paths. Without one of them Load answers a null picture
// and the curves test stops at its ASSERT before a filter runs.
constexpr const char* kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";
constexpr const char* kTiff16 = "/usr/share/checkit_tiff/tiffs_should_pass/minimal_valid_16bit.tiff";

// A file through ImageMagick into a picture (8 or 16 bits a channel, RGB).
CDIBPtr Load(const TempFolder& folder, const std::string& file, int depth)
{
    const std::string ppm = folder.File("loaded.ppm");
    // The depth sets the sample width of the PPM, and the picture follows it: the TIFF asked for
    // at 16 bits must arrive as PF_RGB48. A failed command and an unreadable file both end as a
    // null pointer.
    if (RunPeer("/usr/bin/convert '" + file + "' -type TrueColor -depth " + std::to_string(depth) + " " + ppm) != 0)
        return CDIBPtr();
    Ppm read;
    return ReadAnyPpm(ppm, read) ? FromPpm(read) : CDIBPtr();
}

// Folds the return value of Process into the pointer: 0 becomes a null picture, so callers test
// IsNull before they compare pixels. The output starts null in each call, so an earlier result
// cannot pass for this one.
CDIBPtr Filtered(CBatchBaseFilter& filter, const CDIBPtr& input, E& settings)
{
    CDIBPtr output;
    return Apply(filter, input, output, &settings) ? output : CDIBPtr();
}

// An ImageMagick -level argument: black and white as percentages of the
// maximum (plain numbers would be of its own 16-bit quantum), then gamma.
std::string Level(int black, int white, double gamma, int maximum)
{
    char text[96];
    // Black 20 of 255 becomes 7.843137 % and white 230 becomes 90.196078 %. One step of 65535 is
    // about 0.0015 %, so six decimals are fine enough for 16-bit levels too.
    std::snprintf(text, sizeof text, "%.6f%%,%.6f%%,%.3f", black * 100.0 / maximum, white * 100.0 / maximum, gamma);
    return text;
}

// The largest difference of any sample between the picture and a PPM.
int Farthest(const CDIBPtr& picture, const Ppm& ppm)
{
    // The PPM's size bounds the loops, so the picture must be at least as large. Raw values are
    // subtracted, so both need the same sample width, and the result counts steps of that width.
    int worst = 0;
    for (int y = 0; y < ppm.height; ++y)
        for (int x = 0; x < ppm.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(SampleAt(picture, x, y, c) - ppm.At(x, y, c)));
    return worst;
}
} // namespace

TEST(TheExposureFilter, appliesTheAdjustmentOfTheCurrentTabAndBrightnessForAnyOther)
{
    const CDIBPtr input = MakePicture(48, 32, 24);
    E settings;
    settings.SetExposure(60);
    settings.SetContrast(20);
    // The order in the braces is black, gamma, white. The luminance record filled by hand below
    // repeats these numbers, so the two must change together.
    settings.SetLevel(E::kLuminance, {30, 1.4, 220});
    settings.SetAutoStrengthReal(2.0);
    // The points lie on a field 191 wide and 197 high with y counted downwards: {0, 197} is black
    // and {191, 0} is white. At x 90 the straight line between them is at y 104, so a point at y
    // 60 brightens.
    settings.ReplacePointList(E::kCurveRGB, {{0, 197}, {90, 60}, {191, 0}});
    CBatchFilterExposure filter;
    const CDIBPtr brightness = IP_ApplyLevels(input, CBatchFilterExposure::BrightnessRecord(settings, PF_RGB24),
                                              nullptr, nullptr);
    IP_LevelsRecord luminance;
    luminance.black = 30, luminance.white = 220, luminance.gamma = 1.4;
    const CDIBPtr levels = IP_ApplyLevels(input, luminance, nullptr, nullptr);
    IP_Histogram histogram;
    ASSERT_TRUE(histogram.Calculate(input, nullptr, nullptr));
    const CDIBPtr automatic = IP_AutoLevelsWithHistogram(input, 2.0, 2.0, histogram, nullptr, nullptr);
    struct Case
    {
        int tab;
        // A reference, so the expected pictures must outlive the table; they are locals declared
        // before it.
        const CDIBPtr& expected;
    };
    const Case cases[] = {{0, brightness},  {E::kTabBrightness, brightness}, {15, brightness},
                          {-3, brightness}, {E::kTabLevel, levels},          {E::kTabAutoExposure, automatic}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tab);
        settings.SetCurrentTab(c.tab);
        const CDIBPtr out = Filtered(filter, input, settings);
        ASSERT_FALSE(out.IsNull());
        EXPECT_TRUE(SamePixels(out, c.expected));
        EXPECT_FALSE(SamePixels(out, input)) << "each adjustment changes the pattern";
    }
    // The curve has no expected picture here. Differing from the input and from the brightness
    // result shows that another adjustment ran; the JPEG and TIFF test checks the curve's values.
    settings.SetCurrentTab(E::kTabCurve);
    const CDIBPtr curved = Filtered(filter, input, settings);
    ASSERT_FALSE(curved.IsNull());
    EXPECT_FALSE(SamePixels(curved, input));
    EXPECT_FALSE(SamePixels(curved, brightness));
}

TEST(TheExposureFilter, appliesAllThreeColourRecordsWhenAColourChannelWasCurrent)
{
    TempFolder folder;
    const std::string in = folder.File("flower.ppm");
    Ppm photo;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, in, photo));
    const CDIBPtr input = FromPpm(photo);
    E settings;
    settings.SetCurrentTab(E::kTabLevel);
    settings.SetLevel(E::kLuminance, {100, 3.0, 120}); // not used for a colour channel
    settings.SetLevel(E::kChannelRed, {20, 1.0, 230});
    settings.SetLevel(E::kChannelGreen, {0, 1.0, 200});
    settings.SetLevel(E::kChannelBlue, {40, 1.0, 255});
    CBatchFilterExposure filter;
    // The three channels must give the same picture, because a current colour channel brings in
    // the red, green and blue records together. The casts give the braced list one element type.
    for (int channel : {static_cast<int>(E::kRed), static_cast<int>(E::kLevelGreen), static_cast<int>(E::kLevelBlue)})
    {
        SCOPED_TRACE(channel);
        settings.SetLevelChannel(channel);
        const CDIBPtr out = Filtered(filter, input, settings);
        ASSERT_FALSE(out.IsNull());
        // ImageMagick's -level on each channel alone.
        const std::string peer = folder.File("peer.ppm");
        ASSERT_EQ(RunPeer("/usr/bin/convert " + in +
                          " -channel R -level " + Level(20, 230, 1.0, 255) + " -channel G -level " +
                          Level(0, 200, 1.0, 255) + " -channel B -level " + Level(40, 255, 1.0, 255) +
                          " +channel -depth 8 " + peer),
                  0);
        Ppm expected;
        ASSERT_TRUE(ReadAnyPpm(peer, expected));
        // Red 125 goes to (125 - 20) / 210 * 255 = 127.5, which two programs may round to
        // different sides; a difference of 1 allows for that.
        EXPECT_LE(Farthest(out, expected), 1);
    }
}

TEST(TheExposureFilter, scalesTheLevelsBy257ForSixteenBitsAsImageMagicksLevelDoes)
{
    E settings;
    settings.SetLevel(E::kLuminance, {10, 0.8, 255});
    const IP_LevelsRecord narrow = CBatchFilterExposure::LevelsRecord(settings, E::kLuminance, PF_RGB24);
    EXPECT_EQ(narrow.black, 10);
    EXPECT_EQ(narrow.white, 255);
    // 10 * 257 = 2570 and 255 * 257 = 65535, so white stays at the top of the range, where a
    // factor of 256 would stop at 65280. Gamma is not scaled.
    const IP_LevelsRecord wide = CBatchFilterExposure::LevelsRecord(settings, E::kLuminance, PF_RGB48);
    EXPECT_EQ(wide.black, 2570);
    EXPECT_EQ(wide.white, 65535);
    EXPECT_DOUBLE_EQ(wide.gamma, 0.8);
    EXPECT_EQ(CBatchFilterExposure::BrightnessRecord(settings, PF_RGB48).white, 65535);
    EXPECT_EQ(CBatchFilterExposure::BrightnessRecord(settings, PF_RGB24).white, 255);

    TempFolder folder;
    const std::string in = folder.File("photo16.ppm");
    Ppm photo;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, in, photo));
    const CDIBPtr input = FromPpm(photo);
    ASSERT_EQ(input->GetPixelFormat(), PF_RGB48);
    settings.SetCurrentTab(E::kTabLevel);
    settings.SetLevelChannel(E::kLevelLuminance);
    CBatchFilterExposure filter;
    const CDIBPtr out = Filtered(filter, input, settings);
    ASSERT_FALSE(out.IsNull());
    const std::string peer = folder.File("peer.ppm");
    // The peer gets the levels after scaling: 2570 of 65535 is the same 3.921569 % as 10 of 255.
    ASSERT_EQ(RunPeer("/usr/bin/convert " + in + " -level " + Level(2570, 65535, 0.8, 65535) + " -depth 16 " + peer), 0);
    Ppm expected;
    ASSERT_TRUE(ReadAnyPpm(peer, expected));
    EXPECT_LE(Farthest(out, expected), 2);
}

TEST(TheExposureFilter, paintsTheWarningColoursOnlyForThePagesOwnSettings)
{
    const CDIBPtr input = MakePicture(48, 32, 24);
    CBatchFilterExposure filter;
    struct Mode
    {
        int tab;
        // A pointer to the setter of the tab's own warning switch, so that one loop body can turn
        // it on and off for the four tabs.
        void (E::*warning)(int);
    };
    const Mode modes[] = {{E::kTabBrightness, &E::SetBrightnessWarning},
                          {E::kTabLevel, &E::SetLevelWarning},
                          {E::kTabAutoExposure, &E::SetAutoWarning},
                          {E::kTabCurve, &E::SetCurveWarning}};
    for (const Mode& m : modes)
    {
        SCOPED_TRACE(m.tab);
        E settings;
        settings.SetCurrentTab(m.tab);
        // All four adjustments are set and the current tab picks the one that runs. They have to
        // be strong, since the check with both switch and flag needs pixels that the warning
        // colours can replace.
        settings.SetExposure(150); // pushes the bright half to white
        settings.SetLevel(E::kLuminance, {60, 1.0, 180});
        settings.SetAutoStrengthReal(8.0);
        settings.ReplacePointList(E::kCurveRGB, {{0, 197}, {100, 0}, {191, 0}});
        const CDIBPtr plain = Filtered(filter, input, settings);
        ASSERT_FALSE(plain.IsNull());
        (settings.*m.warning)(1);
        const CDIBPtr switchOnly = Filtered(filter, input, settings);
        EXPECT_TRUE(SamePixels(switchOnly, plain)) << "the switch alone: no warning colours";
        // The flag stays set from here on. The order gives the four states in turn: neither, the
        // switch alone, both, and the flag alone after the switch is cleared.
        settings.SetSetByDialog(1);
        const CDIBPtr warned = Filtered(filter, input, settings);
        EXPECT_FALSE(SamePixels(warned, plain)) << "the switch and the page's flag";
        (settings.*m.warning)(0);
        EXPECT_TRUE(SamePixels(Filtered(filter, input, settings), plain)) << "the flag alone";
    }
}

TEST(TheExposureFilter, givesAGreyPicturesAutomaticExposureNoWarning)
{
    const CDIBPtr grey = MakePicture(40, 30, 8);
    ASSERT_EQ(grey->GetPixelFormat(), PF_GREY8);
    CBatchFilterExposure filter;
    for (int option : {static_cast<int>(E::kAutoContrastAndColor), static_cast<int>(E::kAutoContrast)})
    {
        SCOPED_TRACE(option);
        E settings;
        settings.SetCurrentTab(E::kTabAutoExposure);
        settings.SetAutoOption(option);
        settings.SetAutoStrengthReal(5.0);
        // Switch and flag are both on, the state that paints a colour picture in the test above.
        // The grey result must still equal the library's plain automatic levels or contrast.
        settings.SetAutoWarning(1);
        settings.SetSetByDialog(1);
        const CDIBPtr out = Filtered(filter, grey, settings);
        ASSERT_FALSE(out.IsNull());
        const CDIBPtr expected = option == E::kAutoContrastAndColor ? IP_AutoLevels(grey, 5.0, 5.0, nullptr, nullptr)
                                                                     : IP_AutoContrast(grey, 5.0, 5.0, nullptr, nullptr);
        ASSERT_FALSE(expected.IsNull());
        EXPECT_TRUE(SamePixels(out, expected));
    }
}

TEST(TheExposureFilter, leavesEveryValueWithFourEmptyCurves)
{
    for (int bits : {24, 64})
    {
        SCOPED_TRACE(bits);
        const CDIBPtr input = MakePicture(37, 23, bits);
        // No points are put in, so the test relies on new settings holding four empty point lists,
        // which must act as straight lines at both sample widths.
        E settings;
        settings.SetCurrentTab(E::kTabCurve);
        CBatchFilterExposure filter;
        const CDIBPtr out = Filtered(filter, input, settings);
        ASSERT_FALSE(out.IsNull());
        EXPECT_TRUE(SamePixels(out, input));
    }
}

TEST(TheExposureFilter, runsOneCurvesSettingOverACameraJpegAndThenASixteenBitTiff)
{
    TempFolder folder;
    const CDIBPtr jpeg = Load(folder, kCameraJpeg, 8);
    const CDIBPtr tiff = Load(folder, kTiff16, 16);
    ASSERT_FALSE(jpeg.IsNull());
    ASSERT_FALSE(tiff.IsNull());
    ASSERT_EQ(tiff->GetPixelFormat(), PF_RGB48);
    E settings;
    settings.SetCurrentTab(E::kTabCurve);
    settings.ReplacePointList(E::kCurveRGB, {{0, 197}, {70, 90}, {191, 0}});
    settings.ReplacePointList(E::kCurveRed, {{0, 180}, {191, 10}});
    CBatchFilterExposure filter;
    // One filter object takes 8, 16 and again 8 bits. Curve tables kept from the picture before
    // would have the wrong length: 256 entries cannot be indexed by a 16-bit sample, and 65536
    // entries hold values beyond 255.
    for (const CDIBPtr& input : {jpeg, tiff, jpeg})
    {
        const bool wide = input->GetPixelFormat() == PF_RGB48;
        SCOPED_TRACE(wide ? "16 bits" : "8 bits");
        const CDIBPtr out = Filtered(filter, input, settings);
        ASSERT_FALSE(out.IsNull());
        // Every sample: its channel's curve plus the master curve's lift, held to the levels.
        const int length = wide ? 65536 : 256;
        BatchCubicCurve master, red, straight;
        master.Compute(191, 197, length, settings.GetPointList(E::kCurveRGB));
        red.Compute(191, 197, length, settings.GetPointList(E::kCurveRed));
        // Green and blue have no points of their own, so the expected value uses the straight line
        // from corner to corner for them.
        straight.Compute(191, 197, length, {{0, 197}, {191, 0}});
        for (int y = 0; y < input->GetHeight(); y += 3)
            for (int x = 0; x < input->GetWidth(); x += 3)
                for (int c = 0; c < 3; ++c)
                {
                    const int v = SampleAt(input, x, y, c);
                    const int own = (c == 0 ? red : straight).GetValues()[v];
                    // The master curve counts as a lift over the input. If v is 100, the channel's
                    // curve gives 110 and the master 140, the result is 110 + 140 - 100 = 150.
                    // With 250, 250 and a v of 220 the sum is 280 and is held at 255.
                    const int expected = std::clamp(own + master.GetValues()[v] - v, 0, length - 1);
                    ASSERT_EQ(SampleAt(out, x, y, c), expected) << x << "," << y << " c" << c;
                }
    }
}
} // namespace exposure_filter_test
