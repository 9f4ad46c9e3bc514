// The image overlay (watermark) filter: its placement by anchors and values,
// the clamp into the picture, the half-size preview, a copy without a
// picture, the paste as the paste routine does it in every blend mode, and
// a transparent PNG written by ImageMagick pasted on a real photograph
// against ImageMagick's own composite of the two.
#include "FilterTestSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/batch/filters/BatchFilterImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/edit/tools/WatermarkImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace image_overlay_test {

using namespace batchfilters;
using Misc = CBatchImageOverlayMisc;

namespace
{
// The braced lists in the tests rely on this order: the horizontal option and its value first,
// then the vertical pair.
struct Placement
{
    int horizontalOption, horizontalValue, verticalOption, verticalValue;
};

// Settings holding `picture` (no mask) at its own size, placed as given.
void Place(CBatchImageOverlay& settings, const CDIBPtr& picture, Placement p)
{
    // SetDefaults leaves the image without a picture, so it must run before SetPicture.
    settings.GetImage().SetDefaults();
    settings.GetImage().SetPicture(picture);
    settings.GetImage().SetApplyAlphaChannel(0);
    Misc& misc = settings.GetMisc();
    misc.SetHorizontalOption(p.horizontalOption);
    misc.SetHorizontalValue(p.horizontalValue);
    misc.SetVerticalOption(p.verticalOption);
    misc.SetVerticalValue(p.verticalValue);
    // The placed rectangle takes its size from these two fields, not from the picture. Setting
    // them to the picture's own size means that a full-size paste needs no resampling.
    misc.SetWidth(picture->GetWidth());
    misc.SetHeight(picture->GetHeight());
    misc.SetOpacity(100);
    misc.SetBlendMode(0);
}

RECT Placed(const CBatchImageOverlay& settings, const CDIBPtr& picture, int F, int G)
{
    CWatermarkParams record;
    // The rectangle is first worked out from anchors and values, when it may still reach over a
    // border, and then moved inside. F and G are the width and height of the picture below.
    BuildWatermarkPlacement(record, settings, picture, CDIBPtr(), F, G);
    ClampRect(F, G, record.rect);
    return record.rect;
}

// The bounding box of the pixels that differ between two pictures of one size.
RECT Changed(const CDIBPtr& a, const CDIBPtr& b)
{
    // The box starts inside out so that the first differing pixel sets all four sides. Two equal
    // pictures give it back as width, height, -1, -1, which matches no expected rectangle. Right
    // and bottom are one past the last changed pixel.
    RECT box{a->GetWidth(), a->GetHeight(), -1, -1};
    for (int y = 0; y < a->GetHeight(); ++y)
        for (int x = 0; x < a->GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                if (SampleAt(a, x, y, c) != SampleAt(b, x, y, c))
                {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
    return box;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom, const std::string& what)
{
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

class ImageOverlayFiles : public ::testing::Test
{
protected:
    // Runs once before the first test of the fixture. The plug-in manager is shared by the whole
    // process, so nothing is loaded again if a PNG can already be decoded.
    static void SetUpTestSuite()
    {
        CreateDIBFactory();
        CPlugInManager& manager = GetPlugInManager();
        if (manager.CanDecodeExtensionOf(u"x.png"))
            return;
        const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
        // The program folder is the parent of the plug-in folder: the path is cut at its last
        // slash. It is set before Initialize, and the scan comes last.
        manager.SetProgramFolder(CString(installed.substr(0, installed.find_last_of('/')).c_str()).GetString());
        PlugInHostInfo info;
        info.productName = u"Lumio";
        info.silent = 1;
        manager.Initialize(info);
        manager.ScanPlugIns(PLUGIN_ALL_KINDS);
    }
    TempFolder folder;
};
} // namespace

TEST(TheWatermarkPlacement, followsEachAnchorAndStaysInsideThePicture)
{
    const CDIBPtr picture = MakeUniform(200, 100, 24, {0, 0, 255});
    struct Case
    {
        const char* what;
        Placement placement;
        // With 10 pixels from the right the right edge is 1000 - 10 = 990 and the left 990 - 200 =
        // 790; from the bottom it is 800 - 10 = 790 and 690. Centred gives (1000 - 200) / 2 = 400
        // and (800 - 100) / 2 = 350.
        RECT expected;
    } cases[] = {
        {"10 px from right and bottom", {Misc::kPixelsFromRight, 10, Misc::kPixelsFromBottom, 10}, {790, 690, 990, 790}},
        {"pixels from left and top", {Misc::kPixelsFromLeft, 25, Misc::kPixelsFromTop, 40}, {25, 40, 225, 140}},
        {"centred", {Misc::kCentered, -1, Misc::kCentered, -1}, {400, 350, 600, 450}},
        // 33 % of 1000 is 330, of 800 264; 12.5 % of 800 = 100 rounds to 100.
        {"percent from left and top", {Misc::kPercentFromLeft, 33, Misc::kPercentFromTop, 33}, {330, 264, 530, 364}},
        // 100 - 25 = 75 % of 1000 and of 800: the right and bottom edges.
        {"percent from right and bottom", {Misc::kPercentFromRight, 25, Misc::kPercentFromBottom, 25}, {550, 500, 750, 600}},
        {"percent from right 0 ends on the border", {Misc::kPercentFromRight, 0, Misc::kPixelsFromTop, 0}, {800, 0, 1000, 100}},
        {"30 px past the right moved back", {Misc::kPixelsFromRight, -30, Misc::kPixelsFromTop, 0}, {800, 0, 1000, 100}},
        {"30 px past the bottom moved back", {Misc::kPixelsFromLeft, 0, Misc::kPixelsFromBottom, -30}, {0, 700, 200, 800}},
        {"left of the picture moved in", {Misc::kPixelsFromLeft, -50, Misc::kPixelsFromTop, -5}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases)
    {
        CBatchImageOverlay settings;
        Place(settings, picture, c.placement);
        const RECT r = Placed(settings, settings.GetImage().GetPicture(), 1000, 800);
        ExpectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom, c.what);
    }
}

TEST(TheWatermarkClamp, movesARectangleBackKeepingItsSizeAndSaysWhetherItMoved)
{
    RECT inside{10, 10, 110, 60};
    EXPECT_FALSE(ClampRect(500, 400, inside));
    ExpectRect(inside, 10, 10, 110, 60, "inside");
    RECT right{430, 20, 530, 70}; // 30 past the right border
    EXPECT_TRUE(ClampRect(500, 400, right));
    ExpectRect(right, 400, 20, 500, 70, "right");
    RECT bottom{5, 380, 55, 430};
    EXPECT_TRUE(ClampRect(500, 400, bottom));
    ExpectRect(bottom, 5, 350, 55, 400, "bottom");
    // 620 wide in a picture of 500: no shift can make it fit, so here the size is not kept and the
    // right side is cut to 500.
    RECT wider{-20, 0, 600, 50}; // wider than the picture: held at the left
    EXPECT_TRUE(ClampRect(500, 400, wider));
    ExpectRect(wider, 0, 0, 500, 50, "wider");
}

TEST(TheImageOverlayFilter, pastesAtTheFullSizeRectangleAndAtHalfOfItOnAHalfSizePreview)
{
    CBatchFilterImageOverlay filter;
    CBatchImageOverlay settings;
    Place(settings, MakeUniform(200, 100, 24, {0, 0, 255}), {Misc::kPixelsFromRight, 10, Misc::kPixelsFromBottom, 10});
    const CDIBPtr full = MakeUniform(1000, 800, 24, {40, 90, 30});
    CDIBPtr out;
    ASSERT_EQ(Apply(filter, full, out, &settings), 1);
    // The watermark differs from the base in its samples, so the box of changed pixels is the
    // pasted rectangle itself.
    ExpectRect(Changed(full, out), 790, 690, 990, 790, "full size");
    // SampleAt counts red as 0, while MakeUniform takes blue, green, red: {0, 0, 255} is a red
    // picture.
    EXPECT_EQ(SampleAt(out, 800, 700, 0), 255);

    const CDIBPtr half = MakeUniform(500, 400, 24, {40, 90, 30});
    // The rectangle is worked out at 1000 x 800 and then scaled by 50/100, so 790, 690, 990, 790
    // becomes 395, 345, 495, 395. Using the preview's own size would put the 10 pixel margin in
    // the wrong scale.
    ASSERT_EQ(Apply(filter, half, out, &settings, {50, 100}, nullptr, nullptr, nullptr, 1000, 800), 1);
    ExpectRect(Changed(half, out), 395, 345, 495, 395, "half size");
}

TEST(TheImageOverlayFilter, givesACopyOfItsInputWithoutAWatermarkPicture)
{
    CBatchFilterImageOverlay filter;
    CBatchImageOverlay settings;
    settings.GetImage().SetDefaults(); // the path kept, no picture
    ASSERT_TRUE(settings.GetImage().GetPicture().IsNull());
    const CDIBPtr input = MakePicture(64, 48, 24);
    CDIBPtr out = MakePicture(3, 3, 24); // a stale picture the chain held
    ASSERT_EQ(Apply(filter, input, out, &settings), 1);
    ASSERT_FALSE(out.IsNull());
    // The result must be a picture of its own and not a second pointer to the input, so that a
    // later change to it leaves the input alone.
    EXPECT_NE(out.GetSafeDIB(), input.GetSafeDIB());
    EXPECT_TRUE(SamePixels(input, out));
}

TEST(TheImageOverlayFilter, pastesAsThePasteRoutineDoesInEveryBlendModeWithOpacityAndTransparentColour)
{
    // A watermark with its lowest ten rows in the key colour (pure green).
    CDIBPtr mark = MakePicture(60, 40, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 60; ++x)
        {
            BYTE* p = mark->GetScanLine(y) + 3 * x;
            p[0] = 0, p[1] = 255, p[2] = 0;
        }
    const CDIBPtr base = MakePicture(160, 120, 24);
    for (int mode = 0; mode < 15; ++mode)
    {
        CBatchImageOverlay settings;
        Place(settings, mark, {Misc::kPixelsFromLeft, 30, Misc::kPixelsFromTop, 20});
        settings.GetImage().SetApplyTransparency(1);
        // Only green is set. Red and blue must be 0 from SetDefaults for the key to equal the
        // RGB(0, 255, 0) of the expected record.
        settings.GetImage().SetGreen(255);
        settings.GetMisc().SetBlendMode(mode);
        settings.GetMisc().SetOpacity(60);
        CBatchFilterImageOverlay filter;
        CDIBPtr out;
        ASSERT_EQ(Apply(filter, base, out, &settings), 1) << mode;

        CWatermarkParams record;
        record.picture = settings.GetImage().GetPicture();
        record.applyKeyColour = 1;
        record.keyColour = RGB(0, 255, 0);
        record.rect = {30, 20, 90, 60};
        CWatermarkImage image;
        ASSERT_TRUE(image.SetImage(&record, FALSE));
        // IP_PasteDIB draws into its first argument. The base serves all fifteen modes and the
        // comparison below, so the paste goes into a duplicate.
        CDIBPtr expected = DuplicatePicture(base);
        IP_PasteParams paste;
        paste.x = 30, paste.y = 20, paste.mode = mode, paste.opacity = 60;
        ASSERT_EQ(IP_PasteDIB(expected, CDIBPtr(), image.GetImage(), image.GetMask(), paste), 1);
        EXPECT_TRUE(SamePixels(out, expected)) << mode;
        // The cut-out rows show the picture below unchanged, the others not.
        EXPECT_EQ(SampleAt(out, 40, 55, 1), SampleAt(base, 40, 55, 1)) << mode;
    }
}

TEST(TheImageOverlayFilter, keepsSixteenBitsPerSampleAndPastesTheSameColours)
{
    CBatchImageOverlay settings;
    Place(settings, MakeUniform(20, 10, 24, {0, 0, 200}), {Misc::kPixelsFromLeft, 5, Misc::kPixelsFromTop, 5});
    CBatchFilterImageOverlay filter;
    CDIBPtr narrow, wide;
    const CDIBPtr base = Widened(MakeUniform(40, 30, 24, {10, 20, 30}));
    ASSERT_EQ(Apply(filter, MakeUniform(40, 30, 24, {10, 20, 30}), narrow, &settings), 1);
    ASSERT_EQ(Apply(filter, base, wide, &settings), 1);
    ASSERT_EQ(wide->GetBitCount(), 64);
    // Red 200 widens to 200 * 257 = 51400. An opaque mask of 65280 instead of 65535 would bring it
    // to 51200, which is well within the 600 allowed.
    for (int c = 0; c < 3; ++c)
    {
        // Inside: the 8-bit result widened, within the imaging library's
        // own 8-to-16-bit steps (255 x 256 for an opaque mask); outside untouched.
        EXPECT_NEAR(SampleAt(narrow, 10, 10, c) * 257, SampleAt(wide, 10, 10, c), 600) << c;
        EXPECT_EQ(SampleAt(base, 1, 1, c), SampleAt(wide, 1, 1, c)) << c;
    }
    EXPECT_EQ(SampleAt(narrow, 10, 10, 0), 200);
}

TEST_F(ImageOverlayFiles, pastesATransparentPngOnAPhotographAsImageMagicksCompositeDoes)
{
    // A logo of a red-to-yellow gradient whose alpha falls from opaque in
    // the middle to clear at the edges, and a real photograph.
    const std::string png = folder.File("logo.png");
    // The radial gradient becomes the alpha channel through CopyOpacity; with alpha off its
    // brightness is what gets copied. PNG32 makes the file keep red, green, blue and alpha.
    ASSERT_EQ(RunPeer("/usr/bin/convert -size 120x80 gradient:red-yellow \\( -size 120x80 radial-gradient:white-black "
                      "\\) -alpha off -compose CopyOpacity -composite PNG32:" + png),
              0);
    const CDIBPtr photo = LoadPhotograph(folder, 351, 234);
    ASSERT_FALSE(photo.IsNull());
    // The peer starts from the pixels as they were loaded here, so differences in decoding the
    // photograph cannot enter the comparison.
    ASSERT_TRUE(WritePpm(folder.File("photo.ppm"), 351, 234, TopDownRGB(photo)));

    struct Case
    {
        const char* what;
        int opacity;
        int mode;
        std::string compose; // ImageMagick's composite of the same
    } cases[] = {
        {"normal", 100, 0, "-compose over"},
        {"half-opacity", 50, 0, "-compose dissolve -define compose:args=50"},
        {"multiply", 100, 2, "-compose multiply"},
        {"screen", 100, 1, "-compose screen"},
    };
    for (const Case& c : cases)
    {
        CBatchImageOverlay settings;
        // Loading the file fills both the picture and, from its alpha channel, the mask. It needs
        // the PNG decoder that SetUpTestSuite brings in.
        ASSERT_TRUE(settings.GetImage().SetFilePath(CString(png.c_str())));
        ASSERT_FALSE(settings.GetImage().GetMask().IsNull());
        settings.GetImage().SetApplyAlphaChannel(1);
        Misc& misc = settings.GetMisc();
        misc.SetHorizontalOption(Misc::kPixelsFromRight);
        misc.SetHorizontalValue(10);
        misc.SetVerticalOption(Misc::kPixelsFromBottom);
        misc.SetVerticalValue(10);
        misc.SetWidth(120);
        misc.SetHeight(80);
        misc.SetOpacity(c.opacity);
        misc.SetBlendMode(c.mode);
        CBatchFilterImageOverlay filter;
        CDIBPtr out;
        ASSERT_EQ(Apply(filter, photo, out, &settings), 1) << c.what;

        const std::string peer = folder.File("peer.ppm");
        // The offset repeats the 10 pixel margins from right and bottom: 351 - 120 - 10 = 221 and
        // 234 - 80 - 10 = 144.
        ASSERT_EQ(RunPeer("/usr/bin/convert " + folder.File("photo.ppm") + " " + png + " -geometry +221+144 " +
                          c.compose + " -composite -depth 8 " + peer),
                  0)
            << c.what;
        int w = 0, h = 0;
        std::vector<BYTE> expected;
        ASSERT_TRUE(ReadPpm(peer, w, h, expected)) << c.what;
        const std::vector<BYTE> ours = TopDownRGB(out);
        // LargestDifference stops at the end of the shorter run, so pictures of different length
        // have to be caught here.
        ASSERT_EQ(ours.size(), expected.size()) << c.what;
        EXPECT_LE(LargestDifference(ours, expected), 2) << c.what;
        // The watermark is there: the corner's middle changed, the rest not.
        EXPECT_GT(MeanDifference(ours, TopDownRGB(photo)), 0.05) << c.what;
        EXPECT_EQ(SaveArtifact(std::string("image-overlay-") + c.what + ".png", 351, 234, ours).empty(), false);
    }
}

} // namespace image_overlay_test
