// Colour, channel mixer, sepia, sharpness, noise removal, vignette and local
// contrast: the image filter each one runs with which values, and peers
// where one computes the same.
#include "FilterTestSupport.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/Median.h"
#include "Common/imaging/UnsharpMask.h"
#include "Products/Lumio/batch/filters/BatchColourFilters.h"
#include "Products/Lumio/batch/filters/BatchDetailFilters.h"
#include "Products/Lumio/batch/filters/BatchFilterLCE.h"
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace colour_detail_filters_test {

using namespace batchfilters;

namespace
{
// Runs the cast filter directly, without batch settings, to give the expected picture for the
// batch colour filter.
CDIBPtr CastOf(const CDIBPtr& input, int strength, BYTE r, BYTE g, BYTE b)
{
    CColorCast cast;
    CColorCastParams params;
    params.strength = strength;
    params.castColor.rgbRed = r;
    params.castColor.rgbGreen = g;
    params.castColor.rgbBlue = b;
    return cast.Run(input, params);
}
} // namespace

TEST(TheColourFilter, runsEveryWhitePointPresetAsTheCastTab)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    CBatchColor settings;
    settings.SetRed(200);
    settings.SetGreen(180);
    settings.SetBlue(150);
    settings.SetStrength(80);
    settings.SetTint(-30);
    CBatchFilterColor filter;
    CDIBPtr castTab;
    settings.SetCurrentTab(CBatchColor::kTabColorCast);
    ASSERT_EQ(Apply(filter, input, castTab, &settings), 1);
    // Without this the loop below would also pass if the tab and the presets did nothing but copy.
    EXPECT_FALSE(SamePixels(castTab, input));
    // Counts through the presets as integers, so their values must stay contiguous from kCustom to
    // kFlash. The colour, strength and tint set above stay in the same object, and a preset that
    // brought its own colour would differ from the cast tab's picture.
    for (int preset = CBatchColor::kCustom; preset <= CBatchColor::kFlash; ++preset)
    {
        settings.SetCurrentTab(preset);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, input, output, &settings), 1) << preset;
        EXPECT_TRUE(SamePixels(output, castTab)) << preset;
    }
}

TEST(TheColourFilter, removesTheCastThenTheTintsColourAtTheSameStrength)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    CBatchColor settings;
    settings.SetRed(220);
    settings.SetGreen(200);
    settings.SetBlue(170);
    settings.SetStrength(60);
    struct Case
    {
        // A positive tint lowers red and blue by its amount: 40 gives 255 - 40 = 215 for both and
        // leaves green at 255. A negative one lowers green by the full amount and red by half: -40
        // gives green 215, red 255 - 20 = 235 and blue 255.
        int tint;
        BYTE r, g, b; // the second pass's cast colour
    } cases[] = {{0, 255, 255, 255}, {40, 215, 255, 215}, {-40, 235, 215, 255}};
    CBatchFilterColor filter;
    for (const Case& c : cases)
    {
        settings.SetTint(c.tint);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, input, output, &settings), 1);
        // The inner call is the first pass, with the colour from the settings, and the outer one
        // works on its result. The order matters because each pass rounds to bytes. A tint of 0
        // still expects the second pass, with white.
        const CDIBPtr expected = CastOf(CastOf(input, 60, 220, 200, 170), 60, c.r, c.g, c.b);
        EXPECT_TRUE(SamePixels(output, expected)) << c.tint;
    }
}

TEST(TheColourFilter, changesTheSaturationOnItsTab)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    CBatchColor settings;
    settings.SetCurrentTab(CBatchColor::kTabSaturation);
    settings.SetSaturation(-100);
    CBatchFilterColor filter;
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, input, output, &settings), 1);
    // Fully desaturated: every pixel grey.
    int coloured = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            BYTE bgr[3];
            output->GetPixelColor(x, y, bgr);
            // Counted and checked once after the loop, so a failure gives one message instead of
            // up to 1200.
            coloured += !(bgr[0] == bgr[1] && bgr[1] == bgr[2]);
        }
    EXPECT_EQ(coloured, 0);
}

TEST(TheChannelMixer, writesTheWeightedGreyOfEveryPixelIntoAllThreeChannels)
{
    const CDIBPtr input = MakePicture(50, 40, 24);
    struct Case
    {
        // The first three are percentages and brightness is added as a plain level. The third row
        // sums to 150 percent and the last has a negative weight, so the clamp is reached at both
        // ends.
        int red, green, blue, brightness;
    } cases[] = {{30, 59, 11, 0}, {100, 0, 0, 0}, {50, 50, 50, 20}, {-20, 120, 0, -10}};
    CBatchFilterChannelMixer filter;
    for (const Case& c : cases)
    {
        CBatchChannelMixer settings;
        settings.SetRed(c.red);
        settings.SetGreen(c.green);
        settings.SetBlue(c.blue);
        settings.SetBrightness(c.brightness);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, input, output, &settings), 1);
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
            {
                BYTE in[3], out[3];
                input->GetPixelColor(x, y, in);
                output->GetPixelColor(x, y, out);
                // The pixel bytes are in blue, green, red order, so index 2 goes with the red
                // weight. The weighted sum is rounded before the brightness is added, and the
                // clamp comes last. With 30, 59, 11, a pixel of red 100, green 150, blue 50 gives
                // 30 + 88.5 + 5.5 + 0.5 = 124.5, cut to 124. With 50, 50, 50 and brightness 20, a
                // pixel of 200 throughout gives 300 + 20, clamped to 255.
                const int grey = std::clamp(
                    c.brightness + static_cast<int>(0.5 + c.red * in[2] / 100.0 + c.green * in[1] / 100.0 +
                                                    c.blue * in[0] / 100.0),
                    0, 255);
                wrong += out[0] != grey || out[1] != grey || out[2] != grey;
            }
        EXPECT_EQ(wrong, 0) << c.red << " " << c.green << " " << c.blue << " " << c.brightness;
    }
}

// The classic grey mix against libvips' recombination with the same weights.
TEST(TheChannelMixer, mixesAPhotographAsLibvipsRecombDoes)
{
    TempFolder folder;
    const CDIBPtr photo = LoadPhotograph(folder, 200, 150);
    ASSERT_FALSE(photo.IsNull());
    CBatchChannelMixer settings; // 30, 59, 11
    CBatchFilterChannelMixer filter;
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, photo, output, &settings), 1);
    // PPM stores rows from the top in red, green, blue order, so the DIB's pixels are rearranged
    // before they are written.
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 200, 150, TopDownRGB(photo)));
    // The header line says three columns and one row: three input bands make one output band. The
    // stream is a temporary, closed at the end of this statement, so the file is complete before
    // vips reads it.
    std::ofstream(folder.File("mix.mat")) << "3 1\n0.3 0.59 0.11\n";
    // The recombination gives one floating-point band. Adding 0.5 before the cast to uchar turns
    // its truncation into rounding, as in the mixer. The band is then joined three times to make
    // an RGB picture to compare with. The steps are chained with &&, so a failed one ends the
    // chain and gives a nonzero result.
    ASSERT_EQ(RunPeer("vips recomb " + folder.File("in.ppm") + " " + folder.File("grey.v") + " " +
                      folder.File("mix.mat") + " && vips linear " + folder.File("grey.v") + " " +
                      folder.File("round.v") + " 1 0.5 && vips cast " + folder.File("round.v") + " " +
                      folder.File("grey.v2.v") + " uchar && vips bandjoin '" + folder.File("grey.v2.v") + " " +
                      folder.File("grey.v2.v") + " " + folder.File("grey.v2.v") + "' " + folder.File("out.ppm")),
              0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    ASSERT_EQ(w, 200);
    // One level of difference is allowed, as the two sides may round differently when a weighted
    // sum lies right at a half.
    EXPECT_LE(LargestDifference(TopDownRGB(output), theirs), 1);
}

TEST(TheSepiaFilter, colorisesWithEightAndTwentyFourForEverySettingsObject)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    CColorize colorize;
    CColorizeParams params;
    params.hue = 8;
    params.saturation = 24;
    const CDIBPtr expected = colorize.Run(input, params);
    CBatchFilterSepia filter;
    CBatchSepia sepia;
    CBatchChannelMixer unrelated;
    // The casts give the list one element type. The unrelated and the null settings must give the
    // same picture as sepia's own, since hue and saturation are fixed in the filter.
    for (CBatchPlusOperation* settings : {static_cast<CBatchPlusOperation*>(&sepia), static_cast<CBatchPlusOperation*>(&unrelated),
                                          static_cast<CBatchPlusOperation*>(nullptr)})
    {
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, input, output, settings), 1);
        EXPECT_TRUE(SamePixels(output, expected));
    }
}

TEST(TheSharpnessFilter, scalesItsRadiusToThePreviewAndCopiesBelowHalfAPixel)
{
    const CDIBPtr input = MakePicture(60, 40, 24);
    CBatchSharpness settings;
    settings.SetRadius(3);
    CBatchFilterSharpness filter;
    CDIBPtr preview, run;
    // The pair is the preview's scale: 3 * 10 / 100 is 0.3, which rounds to a radius of 0, and the
    // filter then hands out a copy. The run further down leaves the scale at its default and
    // sharpens with the full radius of 3.
    ASSERT_EQ(Apply(filter, input, preview, &settings, {10, 100}), 1);
    EXPECT_TRUE(SamePixels(preview, input));
    EXPECT_NE(preview.GetSafeDIB(), input.GetSafeDIB());
    ASSERT_EQ(Apply(filter, input, run, &settings), 1);
    CUnsharpMask sharpen;
    CUnsharpMaskParams params;
    // Just the radius was set on the batch settings, so the amount and the thresholds here are
    // what the filter passes on for untouched settings.
    params.amount = 100;
    params.radius = 3;
    params.threshold = 10;
    params.softThreshold = 1;
    EXPECT_TRUE(SamePixels(run, sharpen.Run(input, params)));
    EXPECT_FALSE(SamePixels(run, input));
    // Each row is radius, scale numerator, scale denominator and expected radius. Halves round up:
    // 5 * 50 / 100 = 2.5 gives 3, and 3 * 50 / 100 = 1.5 gives 2.
    const int cases[][4] = {{3, 10, 100, 0}, {3, 100, 100, 3}, {5, 50, 100, 3}, {3, 50, 100, 2}, {7, 1, 7, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CBatchFilterSharpness::ScaledRadius(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
}

TEST(TheNoiseRemovalFilter, runsTheMedianOfEachShapeAndCopiesForAnUnknownMethod)
{
    const CDIBPtr input = MakePicture(40, 30, 24);
    auto median = [&](int mode) {
        CMedian filter;
        CMedianParams params;
        params.mode = mode;
        return filter.Run(input, params);
    };
    struct Case
    {
        // The values 9 and -1 stand for no known method. For them the filter still answers 1 and
        // the expected picture is the input itself.
        int method;
        CDIBPtr expected;
    } cases[] = {{CBatchNoiseRemoval::kX, median(MEDIAN_DIAGONAL_CROSS)},
                 {CBatchNoiseRemoval::kPlus, median(MEDIAN_CROSS)},
                 {CBatchNoiseRemoval::kSquare, median(MEDIAN_SQUARE)},
                 {9, input},
                 {-1, input}};
    CBatchFilterNoiseRemoval filter;
    for (const Case& c : cases)
    {
        CBatchNoiseRemoval settings;
        settings.SetMethod(c.method);
        // The output starts with a 5 x 5 picture, so a filter that answered 1 without writing a
        // result would be caught by the pixel comparison.
        const CDIBPtr stale = MakePicture(5, 5, 24);
        CDIBPtr output = stale;
        ASSERT_EQ(Apply(filter, input, output, &settings), 1) << c.method;
        EXPECT_TRUE(SamePixels(output, c.expected)) << c.method;
        EXPECT_NE(output.GetSafeDIB(), input.GetSafeDIB());
    }
    // The pyramid and despeckle methods change the picture and keep its size.
    for (int method : {CBatchNoiseRemoval::kHybrid, CBatchNoiseRemoval::kDespeckle})
    {
        CBatchNoiseRemoval settings;
        settings.SetMethod(method);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, input, output, &settings), 1) << method;
        EXPECT_EQ(output->GetWidth(), 40);
        EXPECT_EQ(output->GetHeight(), 30);
    }
}

// The square median against libvips' 3 x 3 rank filter (its fifth of nine), away from the edges.
TEST(TheNoiseRemovalFilter, takesTheSquareMedianAsLibvipsDoes)
{
    TempFolder folder;
    const CDIBPtr photo = LoadPhotograph(folder, 120, 90);
    ASSERT_FALSE(photo.IsNull());
    CBatchNoiseRemoval settings;
    settings.SetMethod(CBatchNoiseRemoval::kSquare);
    CBatchFilterNoiseRemoval filter;
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, photo, output, &settings), 1);
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 120, 90, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("vips rank " + folder.File("in.ppm") + " " + folder.File("out.ppm") + " 3 3 4"), 0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    ASSERT_EQ(w, 120);
    const std::vector<BYTE> ours = TopDownRGB(output);
    int differ = 0;
    // Leaves out a one-pixel frame, where the 3 x 3 window reaches past the picture and the result
    // depends on how each side fills the gap.
    for (int y = 1; y < 89; ++y)
        for (int x = 1; x < 119; ++x)
            for (int c = 0; c < 3; ++c)
                differ += ours[(y * 120 + x) * 3 + c] != theirs[(y * 120 + x) * 3 + c];
    // No tolerance is needed: a median of nine picks one of the values present, so there is
    // nothing to round.
    EXPECT_EQ(differ, 0);
}

TEST(TheVignetteFilter, drawsTheOutlineOnlyInAPagesPreviewThatAsksForIt)
{
    // On a flat picture every difference between pixels comes from the vignette, and the centre
    // can be checked against the known green of 160.
    const CDIBPtr input = MakeUniform(80, 60, 24, {90, 160, 60});
    CBatchFilterVignette filter;
    auto render = [&](int showOutline, int dialog) {
        CBatchVignette settings;
        settings.SetShowOutline(showOutline);
        settings.SetSetByDialog(dialog);
        CDIBPtr output;
        // EXPECT and not ASSERT, because ASSERT returns without a value and the lambda has to
        // return the picture.
        EXPECT_EQ(Apply(filter, input, output, &settings), 1);
        return output;
    };
    const CDIBPtr plain = render(0, 0);
    // Either switch alone must give the plain picture. The outline needs both, which keeps it out
    // of a run that was not set by a dialog.
    EXPECT_TRUE(SamePixels(render(1, 0), plain));
    EXPECT_TRUE(SamePixels(render(0, 1), plain));
    EXPECT_FALSE(SamePixels(render(1, 1), plain));
    // The outside is the filter colour (black), the centre clear.
    BYTE centre[3], corner[3];
    plain->GetPixelColor(40, 30, centre);
    plain->GetPixelColor(0, 0, corner);
    EXPECT_EQ(centre[1], 160);
    EXPECT_LT(corner[1], 40);
}

TEST(TheLocalContrastFilter, mapsLevelsCompressionsAndTheRadius)
{
    const struct
    {
        // From 100 upwards each 25 steps add 1: 150 gives 1 + 50 / 25 = 3 and 200 gives 5. Below
        // 100 the level is divided by 100, so 50 gives 0.5. Both rules meet at 1.0. When disabled
        // the result is 0, whatever the level.
        int enable, level;
        double mapped;
    } levels[] = {{1, 100, 1.0}, {1, 150, 3.0}, {1, 200, 5.0}, {1, 50, 0.5}, {0, 150, 0.0}, {0, 100, 0.0}};
    for (const auto& c : levels)
        EXPECT_DOUBLE_EQ(CBatchFilterLCE::Level(c.enable, c.level), c.mapped) << c.level;
    EXPECT_DOUBLE_EQ(CBatchFilterLCE::Compression(50), 0.25);
    EXPECT_EQ(CBatchFilterLCE::Radius(1, 1), 0);
    EXPECT_EQ(CBatchFilterLCE::Radius(3000, 2001), 1000);
}

TEST(TheLocalContrastFilter, writesItsAutomaticValuesBackAndKeepsThemUntilReset)
{
    TempFolder folder;
    const CDIBPtr dark = LoadPhotograph(folder, 160, 120);
    ASSERT_FALSE(dark.IsNull());
    const CDIBPtr other = MakePicture(160, 120, 24);
    CBatchFilterLCE filter;
    CBatchLCE settings;
    settings.SetUseAutoSettings(1);
    // This level and the colour boost below differ from the automatic 100 and 67, so the checks
    // after the run show that the filter overwrote them.
    settings.SetBrighteningLevel(170);
    settings.SetColorBoost(10);
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, dark, output, &settings), 1);
    // Points at an object the filter owns. The test reads it again after later runs and after a
    // reset, so the filter has to keep the same object and update it in place.
    auto* automatic = static_cast<CBatchLCE*>(filter.GetAutoSettings());
    ASSERT_NE(automatic, nullptr);
    // With the automatic switch on, the caller's settings are an output too: after the run they
    // hold the values used.
    EXPECT_EQ(*settings.GetBrighteningLevel(), 100);
    EXPECT_EQ(*settings.GetDarkeningLevel(), 100);
    EXPECT_EQ(*settings.GetColorBoost(), 67);
    EXPECT_EQ(*settings.GetBrighteningCompression(), *automatic->GetBrighteningCompression());
    EXPECT_EQ(*settings.GetDarkeningCompression(), *automatic->GetDarkeningCompression());
    // Copied as numbers, because the object behind the pointer takes new values after the reset.
    const int first[2] = {*automatic->GetBrighteningCompression(), *automatic->GetDarkeningCompression()};
    // Another picture without a reset: the first picture's values stay.
    ASSERT_EQ(Apply(filter, other, output, &settings), 1);
    EXPECT_EQ(*automatic->GetBrighteningCompression(), first[0]);
    EXPECT_EQ(*automatic->GetDarkeningCompression(), first[1]);
    // After a reset the picture's own.
    filter.ResetAutoSettings();
    ASSERT_EQ(Apply(filter, other, output, &settings), 1);
    // One changed value is enough, as two different pictures may agree on the other.
    const bool changed = *automatic->GetBrighteningCompression() != first[0] ||
                         *automatic->GetDarkeningCompression() != first[1];
    EXPECT_TRUE(changed);
    // Without the switch the caller's values stay as they are.
    CBatchLCE own;
    own.SetBrighteningLevel(150);
    own.SetBrighteningCompression(60);
    // Clears what the automatic runs left, so the last run starts with no automatic values and has
    // to use the caller's own.
    filter.ResetAutoSettings();
    ASSERT_EQ(Apply(filter, dark, output, &own), 1);
    EXPECT_EQ(*own.GetBrighteningLevel(), 150);
    EXPECT_FALSE(SamePixels(output, dark));
}

// The image filters' identities the batch filters rely on, as their
// classes answer them.
TEST(TheImageFilters, answerTheIdentitiesTheBatchFiltersRelyOn)
{
    CColorCast cast;
    CSaturation saturation;
    CMedian median;
    const struct
    {
        // Called through the base class, as the answers have to come from each filter's own
        // overrides.
        CImageFilter* filter;
        int typeCode, nameId, bands;
    } cases[] = {{&cast, 0, 8134, 0}, {&saturation, 29, 8165, 1}, {&median, 31, 8155, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.filter->GetTypeCode(), c.typeCode);
        EXPECT_EQ(c.filter->GetNameID(), c.nameId);
        EXPECT_EQ(c.filter->CanRunInBands(), c.bands);
    }
    CMedianParams median2;
    median2.mode = MEDIAN_CROSS;
    // Clone hands over ownership of a new object, so it goes straight into a unique_ptr. The
    // static_cast below is valid because the copy has the type of the object cloned.
    std::unique_ptr<CFilterParams> copy(median2.Clone());
    EXPECT_EQ(static_cast<CMedianParams*>(copy.get())->mode, MEDIAN_CROSS);
    CColorCastParams params;
    params.strength = 40;
    params.castColor.rgbRed = 200;
    std::unique_ptr<CFilterParams> castCopy(params.Clone());
    EXPECT_TRUE(castCopy->IsEqual(&params));
    // The colour is read back as well, so the check does not rest on IsEqual alone.
    EXPECT_EQ(static_cast<CColorCastParams*>(castCopy.get())->castColor.rgbRed, 200);
}

} // namespace colour_detail_filters_test
