// The resize, rotate and crop settings: the sizes and rectangles they
// compute for pictures of given sizes, their word lists read in any case,
// their fresh elements against golden texts, and their round trips through
// profile files that xmllint accepts.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchCropImpl.h"
#include "Products/Lumio/batch/settings/BatchPlusRotateImpl.h"
#include "Products/Lumio/batch/settings/BatchResizeImpl.h"

#include <cstdio>
#include <functional>
#include <string>

namespace batch_geometry_test
{
using namespace batch_settings_files;
using R = CBatchPlusResize;

// Reals as the profiles write them.
std::string Real(double value) { return Utf8(DoubleToText(value)); }

// One text per object, so a round trip is compared in one go and a failure shows both sides; reals
// count to six decimals, as the profile writes them. The overloads below do the same for the other
// two operations, and the reader tests compare those with literal texts.
std::string Fields(const CBatchPlusResize& o)
{
    return std::to_string(o.IsActivated()) + " " + std::to_string(o.m_nType) + " " + Real(o.m_dMegaPixels) + " " +
           std::to_string(o.m_nPixelWidth) + "x" + std::to_string(o.m_nPixelHeight) + " " + Real(o.m_dPercentWidth) +
           "x" + Real(o.m_dPercentHeight) + " " + Real(o.m_dPrintWidth) + "x" + Real(o.m_dPrintHeight) + " " +
           std::to_string(o.m_nDpi) + " " + std::to_string(o.m_nUnit) + " " + std::to_string(o.m_nFit) + " " +
           std::to_string(o.m_nReduceEnlarge) + " " + std::to_string(o.m_nAspect) + " " +
           std::to_string(o.m_nResampling) + " " + std::to_string(o.GetBarColor());
}
std::string Fields(const CBatchPlusRotate& o)
{
    return std::to_string(o.IsActivated()) + " " + Real(o.GetAngle()) + " " + std::to_string(o.GetOption()) + " " +
           std::to_string(o.GetBackgroundRed()) + "," + std::to_string(o.GetBackgroundGreen()) + "," +
           std::to_string(o.GetBackgroundBlue()) + " " + std::to_string(o.GetAutomaticCropping());
}
// "0 13 14 7/1", for example, reads as not activated, proportion 13, orientation 14 and custom
// terms 7 to 1.
std::string Fields(const CBatchCrop& o)
{
    return std::to_string(o.IsActivated()) + " " + std::to_string(o.GetProportion()) + " " +
           std::to_string(o.GetOrientation()) + " " + std::to_string(o.GetCustomNum()) + "/" +
           std::to_string(o.GetCustomDen());
}

TEST(AResize, computesTheOutputAndImageSizesOfEachWayOfGivingTheTarget)
{
    struct Case
    {
        const char* what;
        std::function<void(R&)> set;
        int width, height;
        int result;
        SIZE output, image; // when the result is 1
    };
    // Returns a setter and not a result: the outer call fixes fit and aspect, and the inner
    // function runs later on the fresh object. Both are captured by value, since the parameters
    // are gone by the time the case runs.
    const auto pixels = [](int fit, int aspect) {
        return [=](R& r) {
            r.m_nType = R::kPixelDimensions;
            r.m_nFit = fit;
            r.m_nAspect = aspect;
        };
    };
    // Leaves the object as constructed, with a target of one megapixel. For 4000 x 3000 the width
    // is the square root of 1000000 × 4000 / 3000 = 1154.7, so 1155, and the height is 866.
    const auto none = [](R&) {};
    // The output is the whole picture and the image the part of it that the source fills; in these
    // cases they differ only where bars are added. The pixel target is 800 x 600 unless a case
    // changes it. On 4000 x 2000 that is a factor of 0.2 for the width and 0.3 for the height:
    // "width and height" takes the smaller, "width or height" the larger. Stretching to the width
    // alone leaves the height at 2000.
    const Case cases[] = {
        {"1 MP landscape", none, 4000, 3000, 1, {1155, 866}, {1155, 866}},
        {"1 MP portrait", none, 3000, 4000, 1, {866, 1155}, {866, 1155}},
        {"1 MP reduce only keeps a smaller source", [](R& r) { r.m_nReduceEnlarge = R::kReduce; }, 800, 600, 1,
         {800, 600}, {800, 600}},
        {"1 MP reduce only on a larger source", [](R& r) { r.m_nReduceEnlarge = R::kReduce; }, 4000, 3000, 1,
         {1155, 866}, {1155, 866}},
        {"1 MP enlarge only keeps a larger source", [](R& r) { r.m_nReduceEnlarge = R::kEnlarge; }, 4000, 3000, 1,
         {4000, 3000}, {4000, 3000}},
        {"50 % of 1001 x 601",
         [](R& r) {
             r.m_nType = R::kPercent;
             // Half of 1001 x 601 is 500.5 x 300.5, and both halves go up, to 501 and 301.
             r.m_dPercentWidth = r.m_dPercentHeight = 50;
         },
         1001, 601, 1, {501, 301}, {501, 301}},
        {"50 x 25 % with bars",
         [](R& r) {
             r.m_nType = R::kPercent;
             r.m_dPercentWidth = 50;
             r.m_dPercentHeight = 25;
             // The output takes both percentages, 501 x 150, while the image keeps the source's
             // shape inside it: a height of 150 allows 150 × 1001 / 601 = 249.8, so 250. The rest
             // of the width is left to the bars.
             r.m_nAspect = R::kAddBars;
         },
         1001, 601, 1, {501, 150}, {250, 150}},
        {"800 x 600 on 4000 x 2000, original, width and height", pixels(R::kFitWidthAndHeight, R::kAspectOriginal),
         4000, 2000, 1, {800, 400}, {800, 400}},
        {"original, width or height", pixels(R::kFitWidthOrHeight, R::kAspectOriginal), 4000, 2000, 1, {1200, 600},
         {1200, 600}},
        {"original, width", pixels(R::kFitWidth, R::kAspectOriginal), 4000, 2000, 1, {800, 400}, {800, 400}},
        {"original, height", pixels(R::kFitHeight, R::kAspectOriginal), 4000, 2000, 1, {1200, 600}, {1200, 600}},
        {"bars, width and height", pixels(R::kFitWidthAndHeight, R::kAddBars), 4000, 2000, 1, {800, 600}, {800, 400}},
        {"bars, width or height", pixels(R::kFitWidthOrHeight, R::kAddBars), 4000, 2000, 1, {1200, 600}, {1200, 600}},
        {"bars, width", pixels(R::kFitWidth, R::kAddBars), 4000, 2000, 1, {800, 400}, {800, 400}},
        {"bars, height", pixels(R::kFitHeight, R::kAddBars), 4000, 2000, 1, {1200, 600}, {1200, 600}},
        {"stretch, width and height", pixels(R::kFitWidthAndHeight, R::kStretch), 4000, 2000, 1, {800, 600},
         {800, 600}},
        {"stretch, width or height", pixels(R::kFitWidthOrHeight, R::kStretch), 4000, 2000, 1, {1200, 600},
         {1200, 600}},
        {"stretch, width", pixels(R::kFitWidth, R::kStretch), 4000, 2000, 1, {800, 2000}, {800, 2000}},
        {"stretch, height", pixels(R::kFitHeight, R::kStretch), 4000, 2000, 1, {4000, 600}, {4000, 600}},
        {"6 x 4 in at 100 dpi, fitted", [](R& r) { r.m_nType = R::kPrintDimensions; }, 4000, 2000, 1, {600, 300},
         {600, 300}},
        {"6 x 4 in at 100 dpi, the target",
         [](R& r) {
             r.m_nType = R::kPrintDimensions;
             // Without this line the 2:1 source would be fitted into 600 x 400 and give 600 x 300,
             // as in the case before; stretching takes the target as it is.
             r.m_nAspect = R::kStretch;
         },
         4000, 2000, 1, {600, 400}, {600, 400}},
        {"10 x 15 cm at 300 dpi, the target",
         [](R& r) {
             r.m_nType = R::kPrintDimensions;
             r.m_nUnit = R::kCentimetres;
             r.m_dPrintWidth = 10;
             r.m_dPrintHeight = 15;
             r.m_nDpi = 300;
             // 10 cm are 10 / 2.54 × 300 = 1181.1 pixels and 15 cm are 1771.7, rounded to 1181 and
             // 1772.
             r.m_nAspect = R::kStretch;
         },
         4000, 2000, 1, {1181, 1772}, {1181, 1772}},
        {"800 x 600 reduced on 640 x 480",
         [](R& r) {
             r.m_nType = R::kPixelDimensions;
             // The target is larger than the source, which this setting does not allow, so the
             // source size comes back and the result is still 1.
             r.m_nReduceEnlarge = R::kReduce;
         },
         640, 480, 1, {640, 480}, {640, 480}},
        {"800 x 600 enlarged on 640 x 480",
         [](R& r) {
             r.m_nType = R::kPixelDimensions;
             r.m_nReduceEnlarge = R::kEnlarge;
         },
         640, 480, 1, {800, 600}, {800, 600}},
        // Refusals: nothing written.
        {"a source width of 0", none, 0, 3000, 0, {}, {}},
        {"a source height below 0", none, 4000, -1, 0, {}, {}},
        {"0.4 % of 100 pixels",
         [](R& r) {
             r.m_nType = R::kPercent;
             // 0.4 % of 100 is 0.4 and rounds to 0; a side without a pixel is refused and not
             // raised to 1.
             r.m_dPercentWidth = r.m_dPercentHeight = 0.4;
         },
         100, 100, 0, {}, {}},
        {"type 5", [](R& r) { r.m_nType = R::kInches; }, 4000, 3000, 0, {}, {}},
        {"type 0", [](R& r) { r.m_nType = 0; }, 4000, 3000, 0, {}, {}},
        {"megapixels with reduce/enlarge 99", [](R& r) { r.m_nReduceEnlarge = 99; }, 4000, 3000, 0, {}, {}},
        {"pixels with reduce/enlarge 99",
         [](R& r) {
             r.m_nType = R::kPixelDimensions;
             r.m_nReduceEnlarge = 99;
         },
         4000, 3000, 0, {}, {}},
        {"aspect 99", pixels(R::kFitWidthAndHeight, 99), 4000, 3000, 0, {}, {}},
        {"fit 99, original", pixels(99, R::kAspectOriginal), 4000, 3000, 0, {}, {}},
        {"fit 99, bars", pixels(99, R::kAddBars), 4000, 3000, 0, {}, {}},
        {"fit 99, stretch", pixels(99, R::kStretch), 4000, 3000, 0, {}, {}},
        {"print unit 4",
         [](R& r) {
             r.m_nType = R::kPrintDimensions;
             r.m_nUnit = R::kPrintDimensions;
         },
         4000, 3000, 0, {}, {}},
        {"a pixel width of 0", [](R& r) {
             r.m_nType = R::kPixelDimensions;
             r.m_nPixelWidth = 0;
             r.m_nAspect = R::kStretch;
         },
         4000, 3000, 0, {}, {}},
        // Beyond the int range: no size at all rather than an undefined one.
        {"1e12 MP on a strip", [](R& r) { r.m_dMegaPixels = 1e12; }, 40000, 10, 0, {}, {}},
        {"1e14 MP", [](R& r) { r.m_dMegaPixels = 1e14; }, 4000, 3000, 0, {}, {}},
        {"1e12 %",
         [](R& r) {
             r.m_nType = R::kPercent;
             // 4000 × 1e12 / 100 is 4e13, far above the largest int, and converting such a double
             // to int is undefined in C++.
             r.m_dPercentWidth = r.m_dPercentHeight = 1e12;
         },
         4000, 3000, 0, {}, {}},
        {"1e12 in at 100 dpi",
         [](R& r) {
             r.m_nType = R::kPrintDimensions;
             r.m_dPrintWidth = 1e12;
         },
         4000, 3000, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R resize;
        c.set(resize);
        // No case expects -7 as a size, so a value still at -7 shows that the call wrote nothing.
        const SIZE untouched{-7, -7};
        SIZE output = untouched;
        SIZE image = untouched;
        ASSERT_EQ(resize.ComputeSize(c.width, c.height, &output, &image), c.result);
        const SIZE wantOutput = c.result ? c.output : untouched;
        const SIZE wantImage = c.result ? c.image : untouched;
        EXPECT_EQ(output.cx, wantOutput.cx);
        EXPECT_EQ(output.cy, wantOutput.cy);
        EXPECT_EQ(image.cx, wantImage.cx);
        EXPECT_EQ(image.cy, wantImage.cy);
        // Either size may be left out.
        SIZE only = untouched;
        EXPECT_EQ(resize.ComputeSize(c.width, c.height, nullptr, &only), c.result);
        EXPECT_EQ(only.cx, wantImage.cx);
        // The variable is used again without a reset: after a success it goes from the image width
        // to the output width, after a refusal it must still be -7. Only the widths are compared
        // here.
        EXPECT_EQ(resize.ComputeSize(c.width, c.height, &only, nullptr), c.result);
        EXPECT_EQ(only.cx, wantOutput.cx);
    }
}

TEST(AResize, keepsItsBarColourAsRedGreenAndBlueBytes)
{
    R resize;
    EXPECT_EQ(resize.GetBarColor(), 0xFFFFFFu & 0x00FFFFFFu);
    // A COLORREF holds red in its lowest byte: 0x336699 is red 0x99, green 0x66 and blue 0x33, and
    // the array has them in that order too.
    resize.SetBarColor(0xAA336699u); // the top byte is no colour
    EXPECT_EQ(resize.m_barColor[0], 0x99);
    EXPECT_EQ(resize.m_barColor[1], 0x66);
    EXPECT_EQ(resize.m_barColor[2], 0x33);
    EXPECT_EQ(resize.GetBarColor(), 0x00336699u);
    // Values outside 0 to 255 keep their low byte: 256 becomes 0, -1 becomes 255 and 300 becomes
    // 44. The rotate settings stop at the nearer end of the range instead, so the same input gives
    // different colours there.
    resize.SetBarRed(256);
    resize.SetBarGreen(-1);
    resize.SetBarBlue(300);
    EXPECT_EQ(resize.GetBarColor(), RGB(0, 255, 44));
}

using AProfileElement = ProfileFileTest;

TEST_F(AProfileElement, ofResizeReadsWordsInAnyCaseAndNamesWhatItCannotTake)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Resize";
    struct Case
    {
        const char* element;
        std::function<bool(const R&)> check;
        std::string debugInfo;
    };
    // An unknown or empty word gives the default of its field and a message, and the other
    // attributes are still read. "inches" is taken without a message, although ComputeSize refuses
    // that type. Bar colours outside the byte range wrap without a message, so 300 arrives as 44.
    const Case cases[] = {
        {"<Resize type=\"PERCENT\"/>", [](const R& r) { return r.m_nType == R::kPercent; }, ""},
        {"<Resize type=\"inches\"/>", [](const R& r) { return r.m_nType == R::kInches; }, ""},
        {"<Resize type=\"sideways\"/>", [](const R& r) { return r.m_nType == R::kMegaPixels; },
         "unknown name : " + key + "@type = sideways\n"},
        {"<Resize type=\"percent\" fit=\"Width\" aspect-handling=\"\"/>",
         [](const R& r) { return r.m_nType == R::kPercent && r.m_nFit == R::kFitWidth && r.m_nAspect == R::kAspectOriginal; },
         "unknown name : " + key + "@aspect-handling = \n"},
        {"<Resize resampling=\"Box\" reduce-enlarge=\"ENLARGE\"><PrintDimensions unit=\"CM\" dpi=\"x\"/></Resize>",
         [](const R& r) {
             // The dpi text "x" is no number, so that field keeps the value it had, while the
             // words beside it are taken.
             return r.m_nResampling == R::kBox && r.m_nReduceEnlarge == R::kEnlarge && r.m_nUnit == R::kCentimetres &&
                    r.m_nDpi == R::kDefaultDpi;
         },
         "invalid value : " + key + ".PrintDimensions@dpi = x\n"},
        {"<Resize><BarColor red=\"300\" green=\"-1\" blue=\"7\"/></Resize>",
         [](const R& r) { return r.GetBarColor() == RGB(44, 255, 7); }, ""},
        {"<Resize><MegaPixels megapixels=\"1e12\"/><Percent width=\"-5.5\"/></Resize>",
         [](const R& r) { return r.m_dMegaPixels == 1.0 && r.m_dPercentWidth == -5.5; },
         "invalid value : " + key + ".MegaPixels@megapixels = 1e12\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        R read;
        CBatchResizeImpl().Read(&read, Written(CString(c.element) + u"\n", u"Resize"));
        EXPECT_TRUE(c.check(read)) << Fields(read);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
}

TEST(ACrop, computesTheLargestCentredRectangleOfItsProportion)
{
    struct Case
    {
        const char* proportion;
        const char* orientation;
        int num, den; // the custom terms
        int width, height;
        int result;
        RECT rect;
    };
    // The rectangle is the largest of its proportion, centred, with right = left + width.
    // Automatic turns the proportion to suit the picture: 4x6 on 4000 x 3000 is used as 6 to 4, so
    // the height is 4000 × 4 / 6 = 2666.7, rounded to 2667, the top is 167 and the bottom 2834. A
    // square picture counts as upright, so 4x3 on 1000 x 1000 gives a width of 750. An odd rest
    // goes to the left: a square in 1001 x 1000 leaves one pixel, and left becomes 1.
    const Case cases[] = {
        {"1x1", "automatic", 1, 1, 4000, 3000, 1, {500, 0, 3500, 3000}},
        {"1x1", "automatic", 1, 1, 1001, 1000, 1, {1, 0, 1001, 1000}},
        {"4x6", "automatic", 1, 1, 4000, 3000, 1, {0, 167, 4000, 2834}},
        {"widescreen 16:9", "portrait", 1, 1, 4000, 3000, 1, {1156, 0, 2844, 3000}}, // 1687.5 wide
        {"2x3", "landscape", 1, 1, 3000, 4000, 1, {0, 1000, 3000, 3000}},
        {"2x3", "automatic", 1, 1, 3000, 4000, 1, {167, 0, 2834, 4000}},
        {"4x3", "automatic", 1, 1, 1000, 1000, 1, {125, 0, 875, 1000}},
        {"custom", "landscape", 3, 1, 3000, 3000, 1, {0, 1000, 3000, 2000}},
        {"custom", "automatic", 0, 5, 4000, 3000, 0, {}},
        {"custom", "automatic", 5, -1, 4000, 3000, 0, {}},
        {"1x1", "undefined", 1, 1, 4000, 3000, 0, {}},
        {"undefined", "automatic", 1, 1, 4000, 3000, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.proportion) + " " + c.orientation + " on " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        CBatchCrop crop;
        // "undefined" is a valid word for both fields, so the setters accept it and the refusal
        // comes from ComputeCropRect.
        ASSERT_TRUE(crop.SetProportionWord(CString(c.proportion)));
        ASSERT_TRUE(crop.SetOrientationWord(CString(c.orientation)));
        // The terms are set in each case but count for "custom" alone: 4x6 has 1 and 1 here and is
        // still not cropped to a square. With "custom", a term of 0 or below is refused.
        crop.SetCustomNum(c.num);
        crop.SetCustomDen(c.den);
        const RECT untouched{-7, -7, -7, -7};
        RECT rect = untouched;
        ASSERT_EQ(crop.ComputeCropRect(c.width, c.height, &rect), c.result);
        const RECT want = c.result ? c.rect : untouched;
        EXPECT_EQ(rect.left, want.left);
        EXPECT_EQ(rect.top, want.top);
        EXPECT_EQ(rect.right, want.right);
        EXPECT_EQ(rect.bottom, want.bottom);
    }
    // A proportion number outside the table gives no terms.
    CBatchCrop crop;
    crop.SetProportion(40);
    int a = -1, b = -1;
    EXPECT_EQ(crop.GetProportion(&a, &b), 0);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST_F(AProfileElement, ofCropTakesUndefinedAndFallsBackOnAnUnknownWordWithAMessage)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Crop.ConstrainCroppingProportion";
    struct Case
    {
        const char* inner;
        std::string fields;
        std::string debugInfo;
    };
    // The object holds proportion 5 and orientation 16 (portrait) before the read, so a fallback
    // can be told from a held value. Unknown words do not keep what was held: "golden" gives
    // proportion 1 and "diagonal" orientation 14. An unreadable number does: Den="x" leaves that
    // term at 1. "Undefined" is a known word and gives 0 without a message.
    const Case cases[] = {
        {"<ConstrainCroppingProportion Proportion=\"Undefined\" Orientation=\"PORTRAIT\"/>", "0 0 16 1/1", ""},
        {"<ConstrainCroppingProportion Proportion=\"golden\" Orientation=\"landscape\"/>", "0 1 15 1/1",
         "unknown name : " + key + "@Proportion = golden\n"},
        {"<ConstrainCroppingProportion Proportion=\"Custom\" Orientation=\"diagonal\"><CustomProportion Num=\"7\" "
         "Den=\"x\"/></ConstrainCroppingProportion>",
         "0 13 14 7/1",
         "unknown name : " + key + "@Orientation = diagonal\ninvalid value : " + key + ".CustomProportion@Den = x\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inner);
        CBatchCrop read;
        read.SetOrientation(CBatchCrop::kPortrait);
        read.SetProportion(5);
        CBatchCropImpl().Read(&read, Written(u"<Crop>" + CString(c.inner) + u"</Crop>\n", u"Crop"));
        EXPECT_EQ(Fields(read), c.fields);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
}

TEST_F(AProfileElement, ofRotateHoldsItsColourInRangeAndReadsItsOptionInAnyCase)
{
    const std::string key = "VorSystems.Lumio.BatchProcess.Rotate";
    struct Case
    {
        const char* element;
        std::string fields;
        std::string debugInfo;
    };
    // The object holds angle 12.5 and option 3 before each read. An absent option stays 3, but an
    // unknown one becomes 1, and an unreadable angle stays 12.5. Colours are brought into 0 to 255
    // without a message, so -5 gives 0 and 1000 gives 255, and a colour that is not given keeps
    // its 255.
    const Case cases[] = {
        {"<Rotate><BackgroundColor red=\"-5\" green=\"256\" blue=\"1000\"/></Rotate>",
         "0 12.500000 3 0,255,255 1", ""},
        {"<Rotate Option=\"right 90\" Angle=\"-90.000000\"><BackgroundColor red=\"128\"/></Rotate>",
         "0 -90.000000 4 128,255,255 1", ""},
        {"<Rotate Option=\"Upside down\" Angle=\"ninety\" AutomaticCropping=\"FALSE\" Activated=\"true\"/>",
         "1 12.500000 1 255,255,255 0",
         "invalid value : " + key + "@Angle = ninety\nunknown name : " + key + "@Option = Upside down\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        CBatchPlusRotate read;
        read.SetAngle(12.5);
        read.SetOption(CBatchPlusRotate::kLeft90);
        CBatchPlusRotateImpl().Read(&read, Written(CString(c.element) + u"\n", u"Rotate"));
        EXPECT_EQ(Fields(read), c.fields);
        EXPECT_EQ(Utf8(read.GetDebugInfo()), c.debugInfo);
    }
    CBatchPlusRotate rotate;
    // The setters limit the values themselves, so the range also holds for colours that do not
    // come from a profile.
    rotate.SetBackgroundRed(-5);
    rotate.SetBackgroundGreen(256);
    rotate.SetBackgroundBlue(128);
    EXPECT_EQ(Fields(rotate), "0 0.000000 1 0,255,128 1");
    rotate.SetDefaults();
    EXPECT_EQ(Fields(rotate), "0 0.000000 1 255,255,255 1");
}

TEST_F(AProfileElement, ofEachGeometricOperationIsItsGoldenTextFreshAndReadsBackChanged)
{
    // Fresh: the golden texts, written as the profile document writes them.
    EXPECT_EQ(Utf8(CBatchPlusResize().GetXMLString(12)), DataFile("fresh-resize.txt"));
    EXPECT_EQ(Utf8(CBatchPlusRotate().GetXMLString(12)), DataFile("fresh-rotate.txt"));
    EXPECT_EQ(Utf8(CBatchCrop().GetXMLString(12)), DataFile("fresh-crop.txt"));

    // A field that the writer or the reader left out would come back with its fresh value, so the
    // test sets others: 300 dpi in place of 100, for example, and 1920 x 1080 in place of 800 x
    // 600.
    R resize;
    resize.SetActivated(1);
    resize.m_nType = R::kPrintDimensions;
    resize.m_dMegaPixels = 2.5;
    resize.m_nPixelWidth = 1920;
    resize.m_nPixelHeight = 1080;
    // More digits than the profile keeps: it is written as 33.333333, and the expected object is
    // brought to that value before the comparison.
    resize.m_dPercentWidth = 33.3333333;
    resize.m_dPercentHeight = 12.25;
    resize.m_dPrintWidth = 10.0;
    resize.m_dPrintHeight = 15.0;
    resize.m_nDpi = 300;
    resize.m_nUnit = R::kMillimetres;
    resize.m_nFit = R::kFitHeight;
    resize.m_nReduceEnlarge = R::kReduce;
    resize.m_nAspect = R::kAddBars;
    resize.m_nResampling = R::kZarozave;
    resize.SetBarColor(RGB(10, 20, 30));
    CBatchPlusRotate rotate;
    rotate.SetActivated(1);
    rotate.SetAngle(-33.1234567);
    rotate.SetOption(CBatchPlusRotate::kCustomAngle);
    rotate.SetAutomaticCropping(0);
    rotate.SetBackgroundRed(1);
    rotate.SetBackgroundGreen(2);
    rotate.SetBackgroundBlue(3);
    CBatchCrop crop;
    crop.SetActivated(1);
    crop.SetProportion(CBatchCrop::kProportionCustom);
    crop.SetOrientation(CBatchCrop::kLandscape);
    crop.SetCustomNum(21);
    crop.SetCustomDen(9);

    const fs::path path =
        WriteProfile("Geometry.xml", resize.GetXMLString(12) + rotate.GetXMLString(12) + crop.GetXMLString(12));
    EXPECT_TRUE(XmllintAccepts(path));
    R resizeRead;
    CBatchResizeImpl().Read(&resizeRead, Element(path, u"Resize"));
    CBatchPlusRotate rotateRead;
    CBatchPlusRotateImpl().Read(&rotateRead, Element(path, u"Rotate"));
    CBatchCrop cropRead;
    CBatchCropImpl().Read(&cropRead, Element(path, u"Crop"));
    // Reals to six decimals.
    resize.m_dPercentWidth = 33.333333;
    rotate.SetAngle(-33.123457);
    EXPECT_EQ(Fields(resizeRead), Fields(resize));
    EXPECT_EQ(Fields(rotateRead), Fields(rotate));
    EXPECT_EQ(Fields(cropRead), Fields(crop));
    // The casts give the list one element type, which the loop needs to go through three different
    // classes. An empty text means that the readers had no complaint about a word or number the
    // writers produced.
    for (const CBatchPlusOperation* o : {static_cast<CBatchPlusOperation*>(&resizeRead),
                                         static_cast<CBatchPlusOperation*>(&rotateRead),
                                         static_cast<CBatchPlusOperation*>(&cropRead)})
        EXPECT_EQ(Utf8(o->GetDebugInfo()), "");

    // Copies and clones carry every field and the base's part.
    EXPECT_EQ(Fields(*resize.Clone()), Fields(resize));
    EXPECT_EQ(Fields(R(resize)), Fields(resize));
    EXPECT_EQ(Fields(*rotate.Clone()), Fields(rotate));
    CBatchCrop assigned;
    // The target is a fresh object, so a field that the assignment left out would still show its
    // fresh value in the comparisons below.
    assigned = crop;
    EXPECT_EQ(Fields(assigned), Fields(crop));
    EXPECT_EQ(Utf8(assigned.GetXMLString(0)), Utf8(crop.GetXMLString(0)));
}
} // namespace batch_geometry_test
