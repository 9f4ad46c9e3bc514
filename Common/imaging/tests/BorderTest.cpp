// The border filter's edge pictures, stage caches and shadow directions:
// an outline from a grey edge picture, which stages run again when one
// setting changes (counted), a preview then the full picture through one
// filter, the shadow's fall for three angles, and renders of a shadow, a
// bevel and a textured border (test-artifacts/border-styles.png).
#include "Common/imaging/Border.h"

#include "FilterTestImages.h"

#include <algorithm>
#include <cmath>

namespace border_test {

using namespace testimages;

namespace
{
// Gives every test the same starting settings, so a test spells out only what it varies. One
// margin value fills all four sides, while w and h go into fullWidth and fullHeight, the full
// picture's size; a picture smaller than that given to Run is a preview.
CBorderParams Record(int mode, int margin, int w, int h)
{
    CBorderParams b;
    b.borderMode = mode;
    b.backgroundColor = RGB(40, 80, 160);
    b.marginTop = b.marginBottom = b.marginLeft = b.marginRight = margin;
    b.edgeBlur = 20;
    b.bevelSize = 180;
    b.bevelStrength = 20;
    b.angle = 225;
    b.shadowDistance = 0.3;
    b.shadowOpacity = 60;
    b.shadowBlur = 30;
    b.fullWidth = w;
    b.fullHeight = h;
    return b;
}

// Pixel (x, y from the top), channel c (0 blue).
BYTE Top(const CDIBPtr& p, int x, int y, int c = 0)
{
    // Rows are stored bottom-up, so the top row y = 0 is scan line height - 1. The step of 3 bytes
    // per pixel holds only for 24-bit pictures, not for the 8-bit ones made by Ellipse.
    return p->GetScanLine(p->GetHeight() - 1 - y)[3 * x + c];
}

// An 8-bit edge picture: black with a white ellipse filling it.
CDIBPtr Ellipse(int w, int h)
{
    CDIBFactoryLock factory;
    CDIBPtr e = factory->GetGreyDIB(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Takes pixel centres to the range -1 to 1. For w = 40, column 0 gives (0.5 - 20) / 20
            // = -0.975, so the ellipse comes within half a pixel of each side. The shape is
            // symmetric, so the bottom-up row order makes no difference.
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            e->GetScanLine(y)[x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
        }
    return e;
}
} // namespace

TEST(ABorder, outlinesThePictureByAGreyEdgePicture)
{
    const CDIBPtr white = MakeUniform(80, 50, 24, {250, 250, 250});
    CBorderParams b = Record(0, 200, 80, 50);
    b.edgeType = 1;
    // Without blur the outline stays hard, which lets the checks below expect exact picture or
    // backdrop values.
    b.edgeBlur = 0;
    b.edgeFile = u"oval.png";
    b.edgePicture = Ellipse(40, 25); // resized to the picture
    const CDIBPtr out = CBorder().Run(white, b);
    ASSERT_FALSE(out.IsNull());
    const int m = CBorder::MarginPixels(80, 50, 200);
    EXPECT_EQ(Top(out, m + 40, m + 25, 0), 250) << "inside the oval: the picture";
    // The picture starts at (m, m) in the output. Its pixel (1, 1) lies at about (-0.96, -0.94) in
    // the ellipse's units, and the squares add up to 1.81, above 1, so the backdrop shows: blue
    // 160 here and red 40 in the next check.
    EXPECT_EQ(Top(out, m + 1, m + 1, 0), 160) << "outside it, in the picture's corner: the backdrop";
    EXPECT_EQ(Top(out, m + 1, m + 1, 2), 40);
    EXPECT_EQ(Top(out, m + 40, m + 1, 0), 250) << "the oval reaches the picture's top edge";
    // Without its edge picture the border gives no picture.
    b.edgePicture.Release();
    // edgeType and edgeFile are still set here, so this also shows that the file name alone does
    // not stand in for the picture.
    EXPECT_TRUE(CBorder().Run(white, b).IsNull());
}

// Renders twice through one caching filter with a single setting changed in between, and compares
// how far each stage's run counter moved with the table. A 0 means the stage's kept result was
// reused.
TEST(ABorder, runsAgainOnlyTheStagesWhoseSettingsChanged)
{
    const CDIBPtr p = MakePicture(90, 60, 24);
    struct Case
    {
        const char* what;
        int mode;
        void (*change)(CBorderParams&);
        // Filled by position in the table: edge, shadow, bevelHeight, bevelInner. Reordering the
        // members of StageRuns would silently change what each row expects.
        CBorder::StageRuns again; // runs of the second render
    } cases[] = {
        {"shadow opacity", 1, [](CBorderParams& b) { b.shadowOpacity = 90; }, {0, 0, 0, 0}},
        {"angle", 1, [](CBorderParams& b) { b.angle = 45; }, {0, 0, 0, 0}},
        {"edge blur, shadow", 1, [](CBorderParams& b) { b.edgeBlur = 35; }, {1, 1, 0, 0}},
        {"shadow blur", 1, [](CBorderParams& b) { b.shadowBlur = 50; }, {0, 1, 0, 0}},
        {"edge blur, bevel", 2, [](CBorderParams& b) { b.edgeBlur = 35; }, {1, 0, 0, 0}},
        {"a margin, bevel", 2, [](CBorderParams& b) { b.marginLeft = 150; }, {0, 0, 1, 1}},
        {"bevel size", 2, [](CBorderParams& b) { b.bevelSize = 90; }, {0, 0, 1, 1}},
        {"bevel strength", 2, [](CBorderParams& b) { b.bevelStrength = 40; }, {0, 0, 0, 0}},
        {"the mode", 2, [](CBorderParams& b) { b.borderMode = 1; }, {1, 1, 0, 0}},
        {"the edge file, plain edges", 1, [](CBorderParams& b) { b.edgeFile = u"other.png"; }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A new filter for each case, so nothing cached by an earlier row can hide a run.
        CBorder border;
        border.EnableCaching(1);
        CBorderParams b = Record(c.mode, 250, 90, 60);
        const CDIBPtr first = border.Run(p, b);
        ASSERT_FALSE(first.IsNull()) << c.what;
        // Copied by value before the second render; a reference to live counters would move along
        // with them and turn every difference into 0.
        const CBorder::StageRuns before = border.GetStageRuns();
        c.change(b);
        const CDIBPtr second = border.Run(p, b);
        ASSERT_FALSE(second.IsNull()) << c.what;
        const CBorder::StageRuns& after = border.GetStageRuns();
        EXPECT_EQ(after.edge - before.edge, c.again.edge) << c.what;
        EXPECT_EQ(after.shadow - before.shadow, c.again.shadow) << c.what;
        EXPECT_EQ(after.bevelHeight - before.bevelHeight, c.again.bevelHeight) << c.what;
        EXPECT_EQ(after.bevelInner - before.bevelInner, c.again.bevelInner) << c.what;
        // Whatever was kept, the picture is the one a fresh filter makes.
        EXPECT_TRUE(SamePixels(second, CBorder().Run(p, b))) << c.what;
    }
    // Emptying the caches makes every stage run again.
    CBorder border;
    CBorderParams b = Record(2, 250, 90, 60);
    border.Run(p, b);
    border.EnableCaching(0);
    border.Run(p, b);
    // The filter is new, so these are totals: 2 means one run for each of the two renders.
    EXPECT_EQ(border.GetStageRuns().edge, 2);
    EXPECT_EQ(border.GetStageRuns().bevelInner, 2);
}

TEST(ABorder, givesTheFullPictureItsOwnMasksAfterAPreview)
{
    const CDIBPtr full = MakePicture(160, 100, 24);
    const CDIBPtr preview = MakePicture(80, 50, 24);
    for (int mode : {0, 1, 2})
    {
        CBorder border;
        border.EnableCaching(1);
        // Both renders share this one record, which names the full size. Only the size of the
        // source picture differs, so a cache that compared settings alone would hand the 80 by 50
        // masks to the 160 by 100 picture.
        CBorderParams b = Record(mode, 250, 160, 100);
        ASSERT_FALSE(border.Run(preview, b).IsNull());
        const CDIBPtr out = border.Run(full, b);
        ASSERT_FALSE(out.IsNull());
        EXPECT_TRUE(SamePixels(out, CBorder().Run(full, b))) << "mode " << mode;
    }
}

TEST(ABorder, dropsItsShadowInTheDirectionOfItsAngle)
{
    const CDIBPtr white = MakeUniform(60, 60, 24, {255, 255, 255});
    const struct
    {
        int angle;
        // Angles turn clockwise on screen because y points down: 0 falls to the right, 90 straight
        // down, 135 to the left and down.
        int dx, dy; // the sign of the shadow's offset, x right and y down
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {135, -1, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& c : cases)
    {
        CBorderParams b = Record(1, 500, 60, 60);
        // A white picture on a white backdrop leaves the shadow as the only thing darker than 255,
        // so the weighted mean below follows the shadow alone.
        b.backgroundColor = RGB(255, 255, 255);
        b.shadowOpacity = 100;
        b.shadowDistance = 1.5;
        b.edgeBlur = 0;
        b.angle = c.angle;
        const CDIBPtr out = CBorder().Run(white, b);
        ASSERT_FALSE(out.IsNull());
        // The centre of the darkness, against the picture's centre.
        double sx = 0, sy = 0, weight = 0;
        for (int y = 0; y < out->GetHeight(); ++y)
            for (int x = 0; x < out->GetWidth(); ++x)
            {
                const double dark = 255 - Top(out, x, y);
                sx += dark * x, sy += dark * y, weight += dark;
            }
        // Stops before the division below if no shadow was drawn.
        ASSERT_GT(weight, 0) << c.angle;
        const int m = CBorder::MarginPixels(60, 60, 500);
        const double ox = sx / weight - (m + 30), oy = sy / weight - (m + 30);
        // Offsets of up to one pixel count as none. Columns m to m + 59 really centre on m + 29.5,
        // so even a shadow that does not move sideways measures about -0.5.
        auto sign = [](double v) { return v > 1.0 ? 1 : v < -1.0 ? -1 : 0; };
        EXPECT_EQ(sign(ox), c.dx) << c.angle << ": " << ox;
        EXPECT_EQ(sign(oy), c.dy) << c.angle << ": " << oy;
    }
}

TEST(ABorder, takesATextureUnscaledForAPreviewWithinFivePercent)
{
    const CDIBPtr picture = MakeUniform(100, 100, 24, {0, 0, 0});
    // With 5 bottom-up rows, output row y matches tile row 4 - y. Pixel (9, 1), for example, is
    // compared with tile row 3, column 9 % 7 = 2. Fourteen columns cover two repeats.
    const CDIBPtr texture = MakePicture(7, 5, 24);
    CBorderParams b = Record(0, 300, 100, 100);
    b.backgroundType = 1;
    b.texturePicture = texture;
    b.edgeBlur = 0;
    b.fullWidth = b.fullHeight = 104; // 96 % of the full size: within 5 %
    const CDIBPtr near = CBorder().Run(picture, b);
    ASSERT_FALSE(near.IsNull());
    // The backdrop's top-left corner is the tile as it is, repeated every 7 columns.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(Top(near, x, y, 1), texture->GetScanLine(4 - y)[3 * (x % 7) + 1]) << x << "," << y;
    // Nothing but the full size changes, so a difference between the two outputs comes from the
    // scale worked out from it: 100 / 200 = 0.5 instead of 0.96.
    b.fullWidth = b.fullHeight = 200; // half size: the tile is halved too
    const CDIBPtr far = CBorder().Run(picture, b);
    ASSERT_FALSE(far.IsNull());
    EXPECT_FALSE(SamePixels(near, far));
}

TEST(ABorder, drawsAShadowABevelAndATexturedBorder)
{
    TempFolder folder;
    Ppm ppm;
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/false, folder.File("flower.ppm"), ppm));
    const CDIBPtr flower = FromPpm(ppm);
    const int w = flower->GetWidth(), h = flower->GetHeight();
    CBorderParams shadow = Record(1, 300, w, h);
    shadow.backgroundColor = RGB(235, 235, 225);
    shadow.shadowOpacity = 80;
    shadow.shadowDistance = 0.4;
    shadow.angle = 45;
    CBorderParams bevel = Record(2, 300, w, h);
    CBorderParams textured = Record(0, 300, w, h);
    textured.backgroundType = 1;
    textured.texturePicture = MakePicture(24, 24, 24);
    textured.edgeType = 1;
    textured.edgeFile = u"oval.png";
    textured.edgePicture = Ellipse(w, h);
    std::vector<CDIBPtr> framed;
    for (CBorderParams* b : {&shadow, &bevel, &textured})
    {
        framed.push_back(CBorder().Run(flower, *b));
        ASSERT_FALSE(framed.back().IsNull());
    }
    const int fw = framed[0]->GetWidth(), fh = framed[0]->GetHeight(), gap = 4;
    // Three pictures in a row with a gap before, between and after them. With fw = 100 the third
    // starts at column 4 + 2 * 104 = 212 and ends at 312, and the last gap makes the width 316.
    const int width = 3 * fw + 4 * gap, height = fh + 2 * gap;
    std::vector<BYTE> sheet(size_t(width) * height * 3, 128);
    for (size_t i = 0; i < framed.size(); ++i)
    {
        // The copy below uses the first picture's width for all three, so a different width would
        // shear the rows.
        ASSERT_EQ(framed[i]->GetWidth(), fw);
        const std::vector<BYTE> rgb = TopDownRGB(framed[i]);
        for (int y = 0; y < fh; ++y)
            std::memcpy(&sheet[(size_t(gap + y) * width + gap + i * (fw + gap)) * 3], &rgb[size_t(y) * fw * 3],
                        size_t(fw) * 3);
    }
    const std::string png = SaveArtifact("border-styles.png", width, height, sheet);
    // Only the saving is checked; how the three borders look is left to whoever opens the sheet.
    ASSERT_FALSE(png.empty());
}

} // namespace border_test
