// Resize, crop and rotate: sizes from the settings' rules, bars, the
// largest size, the crop rectangle, quarter turns, free turns with
// automatic cropping, and the sizes MapSize tracks.
#include "FilterTestSupport.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Products/Lumio/batch/filters/BatchFilterResize.h"
#include "Products/Lumio/batch/filters/BatchFilterRotate.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace geometry_filters_test {

using namespace batchfilters;

namespace
{
// Sets the five fields that the size rules in these tests depend on and leaves the rest, such as
// the resampling method and the bar colour, as the constructor made them.
CBatchPlusResize PixelBox(int width, int height, int fit, int aspect)
{
    CBatchPlusResize r;
    r.m_nType = CBatchPlusResize::kPixelDimensions;
    r.m_nPixelWidth = width;
    r.m_nPixelHeight = height;
    r.m_nFit = fit;
    r.m_nAspect = aspect;
    return r;
}

// The angle counts because the option is kCustomAngle; a test below switches the option to
// kNoRotation and gets a copy in spite of the angle. The background is white unless a test needs a
// colour it can find again.
CBatchPlusRotate Turn(double angle, int cropping, BYTE r = 255, BYTE g = 255, BYTE b = 255)
{
    CBatchPlusRotate t;
    t.SetOption(CBatchPlusRotate::kCustomAngle);
    t.SetAngle(angle);
    t.SetAutomaticCropping(cropping);
    t.SetBackgroundRed(r);
    t.SetBackgroundGreen(g);
    t.SetBackgroundBlue(b);
    return t;
}

bool IsColour(const CDIBPtr& p, int x, int y, BYTE r, BYTE g, BYTE b)
{
    // GetPixelColor fills the bytes in the order blue, green, red, so the comparison runs against
    // the order of the parameters.
    BYTE bgr[3];
    p->GetPixelColor(x, y, bgr);
    return bgr[0] == b && bgr[1] == g && bgr[2] == r;
}
} // namespace

TEST(TheResizeFilter, makesTheOuterSizeWithTheInnerPictureBetweenBarsOfItsColour)
{
    struct Case
    {
        CBatchPlusResize settings;
        int width, height;   // the input
        SIZE outer, inner;   // expected
    };
    // Fitting 200 x 100 into 80 x 60 takes the smaller factor, 0.4 against 0.6, and gives 80 x 40;
    // with bars the outer size stays 80 x 60. For 100 x 200 the factor is 0.3 and the inner size
    // 30 x 60. kFitWidth looks at 0.8 alone and gives 80 x 160, and kFitWidthOrHeight takes the
    // larger factor, 0.6, and gives 120 x 60.
    Case cases[] = {
        {PixelBox(80, 60, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAspectOriginal), 200, 100, {80, 40}, {80, 40}},
        {PixelBox(80, 60, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAddBars), 200, 100, {80, 60}, {80, 40}},
        {PixelBox(80, 60, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAddBars), 100, 200, {80, 60}, {30, 60}},
        {PixelBox(80, 60, CBatchPlusResize::kFitWidth, CBatchPlusResize::kAddBars), 100, 200, {80, 160}, {80, 160}},
        {PixelBox(80, 60, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kStretch), 200, 100, {80, 60}, {80, 60}},
        {PixelBox(80, 60, CBatchPlusResize::kFitWidthOrHeight, CBatchPlusResize::kAspectOriginal), 200, 100, {120, 60}, {120, 60}},
    };
    CBatchFilterResize filter;
    for (Case& c : cases)
    {
        c.settings.SetBarColor(RGB(200, 10, 20));
        SIZE outer{}, inner{};
        ASSERT_TRUE(CBatchFilterResize::TargetSizes(c.settings, c.width, c.height, nullptr, outer, inner));
        EXPECT_EQ(outer.cx, c.outer.cx);
        EXPECT_EQ(outer.cy, c.outer.cy);
        EXPECT_EQ(inner.cx, c.inner.cx);
        EXPECT_EQ(inner.cy, c.inner.cy);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, MakeUniform(c.width, c.height, 24, {0, 128, 0}), output, &c.settings), 1);
        ASSERT_EQ(output->GetWidth(), c.outer.cx);
        ASSERT_EQ(output->GetHeight(), c.outer.cy);
        // TargetSizes, the picture from Process and MapSize must agree on the outer size, as
        // MapSize answers from numbers without seeing a picture.
        const SIZE mapped = filter.MapSize(c.width, c.height, &c.settings);
        EXPECT_EQ(mapped.cx, c.outer.cx);
        EXPECT_EQ(mapped.cy, c.outer.cy);
        // The bars: the columns left of the picture and the rows above it.
        const int left = (c.outer.cx - c.inner.cx + 1) / 2, top = (c.outer.cy - c.inner.cy + 1) / 2;
        // For 30 x 60 inside 80 x 60 left is (80 - 30 + 1) / 2 = 25: columns 0 to 24 are bar and
        // the picture starts at 25. Where outer and inner sizes agree the division gives 0 and the
        // loop does not run.
        for (int x = 0; x < left; ++x)
            EXPECT_TRUE(IsColour(output, x, c.outer.cy / 2, 200, 10, 20)) << x;
        for (int y = 0; y < top; ++y)
            EXPECT_TRUE(IsColour(output, c.outer.cx / 2, y, 200, 10, 20)) << y;
        EXPECT_TRUE(IsColour(output, c.outer.cx / 2, c.outer.cy / 2, 0, 128, 0));
        // Without side bars the last column belongs to the picture, so the right edge is looked at
        // only when the widths differ.
        if (c.outer.cx != c.inner.cx)
        {
            EXPECT_TRUE(IsColour(output, c.outer.cx - 1, c.outer.cy / 2, 200, 10, 20));
        }
    }
}

TEST(TheResizeFilter, fitsTheOuterSizeIntoTheLargestSizeAndScalesTheInnerAlike)
{
    // 1600 x 1000 outer, 1600 x 800 inner (bars above and below).
    CBatchPlusResize settings = PixelBox(1600, 1000, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAddBars);
    const SIZE box{800, 600};
    SIZE outer{}, inner{};
    // 2000 x 1000 fits into 1600 x 1000 as 1600 x 800. The box then allows 800 / 1600 = 0.5 of the
    // width and 600 / 1000 = 0.6 of the height; the smaller factor applies to both sizes, giving
    // 800 x 500 and 800 x 400.
    ASSERT_TRUE(CBatchFilterResize::TargetSizes(settings, 2000, 1000, &box, outer, inner));
    EXPECT_EQ(outer.cx, 800);
    EXPECT_EQ(outer.cy, 500);
    EXPECT_EQ(inner.cx, 800);
    EXPECT_EQ(inner.cy, 400);
    CBatchFilterResize filter;
    CDIBPtr output;
    // The picture passed in is a 200 x 100 copy, while the last two arguments state the full size
    // of 2000 x 1000, from which the target is worked out.
    ASSERT_EQ(Apply(filter, MakePicture(200, 100, 24), output, &settings, {}, &box, nullptr, nullptr, 2000, 1000), 1);
    EXPECT_EQ(output->GetWidth(), 800);
    EXPECT_EQ(output->GetHeight(), 500);
    // A larger box changes nothing.
    const SIZE large{4000, 4000};
    ASSERT_TRUE(CBatchFilterResize::TargetSizes(settings, 2000, 1000, &large, outer, inner));
    EXPECT_EQ(outer.cx, 1600);
    EXPECT_EQ(inner.cy, 800);
}

TEST(TheResizeFilter, computesTheTargetOfTheFullSizePictureNotOfTheWorkingCopy)
{
    CBatchPlusResize settings = PixelBox(400, 300, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAspectOriginal);
    CBatchFilterResize filter;
    CDIBPtr output;
    // A preview's 100 x 50 copy of a 2000 x 1000 picture.
    ASSERT_EQ(Apply(filter, MakePicture(100, 50, 24), output, &settings, {5, 100}, nullptr, nullptr, nullptr, 2000, 1000), 1);
    // The full size gives a factor of 400 / 2000 = 0.2 and so 400 x 200. The preview scale of
    // 5/100 must not be applied on top, which would leave 20 x 10.
    EXPECT_EQ(output->GetWidth(), 400);
    EXPECT_EQ(output->GetHeight(), 200);
}

TEST(TheResizeFilter, turnsTheResamplingSettingIntoTheFiltersMethod)
{
    // The listed settings from 18 to 25 map to the setting less 18, so 24 gives 6. The values
    // outside, 0, 17 and 26, fall back to method 5, the same as setting 23.
    const std::pair<int, int> cases[] = {{18, 0}, {19, 1}, {20, 2}, {23, 5}, {24, 6}, {25, 7}, {0, 5}, {17, 5}, {26, 5}};
    for (auto [setting, method] : cases)
        EXPECT_EQ(CBatchFilterResize::ResamplingMethod(setting), method) << setting;
}

TEST(TheResizeFilter, answersZeroForAFailedSizeWhateverTheOutputHeld)
{
    CBatchPlusResize settings;
    settings.m_nType = 9; // no such type
    CBatchFilterResize filter;
    const CDIBPtr full = MakePicture(30, 20, 24);
    CDIBPtr output = full;
    EXPECT_EQ(Apply(filter, MakePicture(10, 10, 24), output, &settings), 0);
    // The pointers are compared, not the pixels: on failure the caller's old picture stays in the
    // output. A caller must therefore go by the return value and not by whether the output is
    // null.
    EXPECT_EQ(output.GetSafeDIB(), full.GetSafeDIB());
    const SIZE mapped = filter.MapSize(10, 10, &settings);
    EXPECT_EQ(mapped.cx, 10);
    EXPECT_EQ(mapped.cy, 10);
    EXPECT_EQ(filter.MapSize(77, 66, nullptr).cx, 77);
}

// The Lanczos resize against libvips' lanczos3 on a real photograph.
TEST(TheResizeFilter, shrinksAPhotographAsLibvipsLanczosDoes)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 340, 220);
    ASSERT_FALSE(photo.IsNull());
    // Half of 340 x 220 in both directions, to match the factor 0.5 given to vips below.
    CBatchPlusResize settings = PixelBox(170, 110, CBatchPlusResize::kFitWidthAndHeight, CBatchPlusResize::kAspectOriginal);
    CBatchFilterResize filter;
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, photo, output, &settings), 1);
    ASSERT_TRUE(WritePpm(folder.File("in.ppm"), 340, 220, TopDownRGB(photo)));
    ASSERT_EQ(RunPeer("vips resize " + folder.File("in.ppm") + " " + folder.File("out.ppm") + " 0.5 --kernel lanczos3"), 0);
    int w = 0, h = 0;
    std::vector<BYTE> theirs;
    ASSERT_TRUE(ReadPpm(folder.File("out.ppm"), w, h, theirs));
    ASSERT_EQ(w, output->GetWidth());
    ASSERT_EQ(h, output->GetHeight());
    // MeanDifference stops at the end of the shorter run but divides by the length of the first,
    // so the figure depends on the equal sizes asserted just above.
    const double mad = MeanDifference(TopDownRGB(output), theirs);
    std::printf("mean absolute difference from libvips: %.3f\n", mad);
    EXPECT_LE(mad, 2.0);
}

TEST(TheCropFilter, cutsTheSettingsRectangleOfThePictureAndMapsToItsSize)
{
    CBatchCrop settings;
    settings.SetProportion(CBatchCrop::kProportionCustom);
    settings.SetCustomNum(2);
    settings.SetCustomDen(1);
    RECT rect{};
    // A 2:1 cut keeps the full width of 3000 and needs a height of 1500. The 500 rows left over
    // are shared equally, so the rectangle runs from 250 to 1750.
    ASSERT_EQ(settings.ComputeCropRect(3000, 2000, &rect), 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 250);
    EXPECT_EQ(rect.right, 3000);
    EXPECT_EQ(rect.bottom, 1750);
    CBatchFilterCrop filter;
    const SIZE mapped = filter.MapSize(3000, 2000, &settings);
    EXPECT_EQ(mapped.cx, 3000);
    EXPECT_EQ(mapped.cy, 1500);
    const CDIBPtr input = MakePicture(3000, 2000, 24);
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, input, output, &settings), 1);
    ASSERT_EQ(output->GetWidth(), 3000);
    ASSERT_EQ(output->GetHeight(), 1500);
    // The first kept row is row 250 of the picture (rows count from the top).
    BYTE a[3], b[3];
    for (int x : {0, 1234, 2999})
    {
        output->GetPixelColor(x, 0, a);
        input->GetPixelColor(x, 250, b);
        EXPECT_EQ(std::memcmp(a, b, 3), 0) << x;
    }
}

TEST(TheCropFilter, answersZeroWithoutARectangleWhateverTheOutputHeld)
{
    CBatchCrop settings;
    // With this orientation no crop rectangle can be computed. Process then answers 0 and leaves
    // the output alone, while MapSize answers the size it was given.
    settings.SetOrientation(CBatchCrop::kOrientationUndefined);
    CBatchFilterCrop filter;
    const CDIBPtr full = MakePicture(30, 20, 24);
    CDIBPtr output = full;
    EXPECT_EQ(Apply(filter, MakePicture(10, 10, 24), output, &settings), 0);
    EXPECT_EQ(output.GetSafeDIB(), full.GetSafeDIB());
    const SIZE mapped = filter.MapSize(10, 12, &settings);
    EXPECT_EQ(mapped.cx, 10);
    EXPECT_EQ(mapped.cy, 12);
    EXPECT_EQ(filter.MapSize(10, 12, nullptr).cy, 12);
}

TEST(TheRotateFilter, turnsQuarterTurnsExactlyWhateverTheCroppingSetting)
{
    const CDIBPtr input = MakePicture(50, 30, 24);
    const CDIBPtr exact = IP_RotateDIB(input, 90, nullptr, nullptr);
    ASSERT_FALSE(exact.IsNull());
    CBatchFilterRotate filter;
    // Only angles a hair below a multiple of 90 count as one (|fmod(S, 90)| < 0.01).
    for (double angle : {90.0, 89.995, 89.991})
        for (int cropping : {0, 1})
        {
            // Both cropping settings must give the library's own 90 degree turn: a quarter turn
            // leaves no background corners to cut away, and the angles a little below 90 are
            // treated as 90.
            CBatchPlusRotate settings = Turn(angle, cropping);
            CDIBPtr output;
            ASSERT_EQ(Apply(filter, input, output, &settings), 1);
            EXPECT_TRUE(SamePixels(output, exact)) << angle << " " << cropping;
            const SIZE mapped = filter.MapSize(50, 30, &settings);
            EXPECT_EQ(mapped.cx, 30);
            EXPECT_EQ(mapped.cy, 50);
        }
    // "No rotation" copies, whatever the angle.
    CBatchPlusRotate none = Turn(30, 1);
    // Turn has already chosen kCustomAngle, so this has to come after it. The 30 degrees and the
    // cropping stay in the settings but have no effect.
    none.SetOption(CBatchPlusRotate::kNoRotation);
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, input, output, &none), 1);
    EXPECT_TRUE(SamePixels(output, input));
    EXPECT_EQ(filter.MapSize(50, 30, &none).cx, 50);
}

TEST(TheRotateFilter, preRotatesOneHundredDegreesAndCutsWhatTheUncroppedTurnHolds)
{
    const CDIBPtr input = MakePicture(120, 80, 24);
    CBatchFilterRotate filter;
    CBatchPlusRotate cropped = Turn(100, 1), whole = Turn(100, 0);
    CDIBPtr a, b;
    {
        // The hook is taken in the constructor and given back in the destructor, so the braces end
        // the listening before the next run starts and each object hears just its own run.
        TraceLines trace;
        ASSERT_EQ(Apply(filter, input, a, &cropped), 1);
        EXPECT_TRUE(trace.Heard(u"Pre-rotating"));
    }
    {
        TraceLines trace;
        ASSERT_EQ(Apply(filter, input, b, &whole), 1);
        EXPECT_FALSE(trace.Heard(u"Pre-rotating"));
    }
    // The pre-turned picture is 80 x 120, turned the remaining 10 degrees the other way.
    const double reverse = CBatchFilterRotate::ReverseAngle(100) - 90;
    const RECT rect = CBatchFilterRotate::InscribedRect(80, 120, b->GetWidth(), b->GetHeight(), reverse);
    // The filter leaves the picture uncropped when the rectangle is not usable, so the cut
    // expected below holds only if this is true.
    ASSERT_TRUE(CBatchFilterRotate::IsUsableCrop(rect, b->GetWidth(), b->GetHeight()));
    const CDIBPtr expected = IP_CropDIB(b, rect, nullptr, nullptr);
    EXPECT_TRUE(SamePixels(a, expected));
    EXPECT_LT(a->GetWidth(), b->GetWidth());
}

TEST(TheRotateFilter, leavesNoBackgroundPixelAfterAutomaticCropping)
{
    TempFolder folder;
    const CDIBPtr photo = LoadPhotograph(folder, 300, 200);
    ASSERT_FALSE(photo.IsNull());
    CBatchFilterRotate filter;
    // The angles reach all four quadrants, with -30 standing for 330, and 100 also goes through
    // the pre-rotation.
    for (double angle : {30.0, -30.0, 200.0, 315.0, 100.0})
    {
        // Magenta marks the background. The count below works only while the photograph has no
        // pixel of exactly 255, 0, 255 itself.
        CBatchPlusRotate settings = Turn(angle, 1, 255, 0, 255);
        CDIBPtr output;
        ASSERT_EQ(Apply(filter, photo, output, &settings), 1);
        int magenta = 0;
        for (int y = 0; y < output->GetHeight(); ++y)
            for (int x = 0; x < output->GetWidth(); ++x)
                magenta += IsColour(output, x, y, 255, 0, 255);
        EXPECT_EQ(magenta, 0) << angle;
        // Uncropped, the corners are the background.
        settings.SetAutomaticCropping(0);
        ASSERT_EQ(Apply(filter, photo, output, &settings), 1);
        EXPECT_TRUE(IsColour(output, 0, 0, 255, 0, 255)) << angle;
    }
}

TEST(TheRotateFilter, keepsEightBitPicturesInTheirFormatTurnedAsTheirColourCopy)
{
    CBatchFilterRotate filter;
    CBatchPlusRotate settings = Turn(30, 1);
    for (int format : {PF_GREY8, PF_PAL8})
    {
        const CDIBPtr colour = MakePicture(60, 40, 24);
        const CDIBPtr eight = IP_ConvertDIB(colour, format, nullptr, nullptr, nullptr, 0);
        ASSERT_FALSE(eight.IsNull()) << format;
        ASSERT_EQ(eight->GetPixelFormat(), format);
        CDIBPtr output, turnedCopy;
        ASSERT_EQ(Apply(filter, eight, output, &settings), 1);
        EXPECT_EQ(output->GetPixelFormat(), format);
        // The colour copy is made from the 8-bit picture and not from the first one, so what the
        // conversion to 8 bits lost is the same on both sides and only the turn is compared.
        const CDIBPtr copy = IP_ConvertDIB(eight, PF_RGB24, nullptr, nullptr, nullptr, 0);
        ASSERT_EQ(Apply(filter, copy, turnedCopy, &settings), 1);
        EXPECT_EQ(output->GetWidth(), turnedCopy->GetWidth());
        EXPECT_EQ(output->GetHeight(), turnedCopy->GetHeight());
        // Grey comes back exactly; a palette is chosen again for the turned
        // colours, so its colours come close.
        EXPECT_LE(MeanDifference(TopDownRGB(output), TopDownRGB(turnedCopy)), format == PF_GREY8 ? 0.0 : 4.0)
            << format;
    }
}

TEST(TheRotateFilter, leavesATinyTurnedPictureUncroppedWhenTheRectangleIsTooSmall)
{
    CBatchFilterRotate filter;
    CBatchPlusRotate settings = Turn(30, 1);
    CDIBPtr output;
    ASSERT_EQ(Apply(filter, MakePicture(3, 3, 24), output, &settings), 1);
    SIZE box{};
    // Turned by 30 degrees, 3 x 3 spans about 3 * 0.866 + 3 * 0.5 = 4.1 pixels each way. The
    // library supplies the whole number, so the test does not depend on how that is rounded.
    IP_RotatedSize(&box, 3, 3, 30);
    EXPECT_EQ(output->GetWidth(), box.cx);
    EXPECT_EQ(output->GetHeight(), box.cy);
    EXPECT_EQ(filter.MapSize(3, 3, &settings).cx, box.cx);
}

TEST(TheRotateFilter, mapsEveryAngleToTheSizeItProduces)
{
    CBatchFilterRotate filter;
    // The list has angles on both sides of 45, one just under 90, the exact quarter turns,
    // negative ones and one beyond a full turn. With two cropping settings and three shapes this
    // makes 150 turns.
    const double angles[] = {0, 1, 10, 30, 44.9, 45, 45.1, 60, 89.995, 90, 100, 135, 150, 180, 200, 225, 250,
                             270, 300, 315, 330, 359, -30, -100, 400};
    for (int cropping : {0, 1})
        for (double angle : angles)
            for (const SIZE& size : {SIZE{160, 90}, SIZE{90, 160}, SIZE{101, 101}})
            {
                CBatchPlusRotate settings = Turn(angle, cropping);
                CDIBPtr output;
                ASSERT_EQ(Apply(filter, MakePicture(size.cx, size.cy, 24), output, &settings), 1);
                // MapSize has to foresee the cropping and its refusal for small rectangles as well
                // as the turn; a rounding that differs from Process by one pixel fails here.
                const SIZE mapped = filter.MapSize(size.cx, size.cy, &settings);
                EXPECT_EQ(mapped.cx, output->GetWidth()) << angle << " " << cropping << " " << size.cx;
                EXPECT_EQ(mapped.cy, output->GetHeight()) << angle << " " << cropping << " " << size.cx;
            }
}

TEST(TheRotateGeometry, givesTheBoundingBoxAndLineCrossingsOfItsDefinitions)
{
    const SIZE box = CBatchFilterRotate::RotatedBoundingBox(1000, 800, 90);
    EXPECT_EQ(box.cx, 800);
    EXPECT_EQ(box.cy, 1000);
    POINT at{};
    ASSERT_TRUE(CBatchFilterRotate::IntersectLines(0, 0, 10, 10, 0, 10, 10, 0, at));
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 5);
    EXPECT_FALSE(CBatchFilterRotate::IntersectLines(0, 0, 10, 0, 0, 5, 10, 5, at)); // parallel
    EXPECT_FALSE(CBatchFilterRotate::IntersectLines(0, 0, 10, 0, 10, -5, 10, 5, at)); // at the end, t = 1
    // This angle is in radians, unlike the degrees elsewhere. The cosine of the nearest double to
    // a quarter turn is not quite 0, so the coordinates have to come out as whole numbers.
    const POINT p = CBatchFilterRotate::RotatePoint(10, 0, 3.14159265358979323846 / 2);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 10);
    // The three results fit a reverse angle of 360 less the angle. 269.995 gives 90.005 with a
    // remainder of 0.005, under the limit of 0.01; 269.98 leaves 0.02; and 270.005 gives 89.995,
    // whose remainder is nearly 90.
    EXPECT_TRUE(CBatchFilterRotate::IsRightAngle(CBatchFilterRotate::ReverseAngle(269.995)));
    EXPECT_FALSE(CBatchFilterRotate::IsRightAngle(CBatchFilterRotate::ReverseAngle(269.98)));
    EXPECT_FALSE(CBatchFilterRotate::IsRightAngle(CBatchFilterRotate::ReverseAngle(270.005)));
    // At right angles the inscribed rectangle is the whole picture.
    const RECT whole = CBatchFilterRotate::InscribedRect(40, 30, 40, 30, 180);
    EXPECT_EQ(whole.left, 20);
    EXPECT_EQ(whole.right, 60);
}

} // namespace geometry_filters_test
