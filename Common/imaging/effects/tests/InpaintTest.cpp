/*
 * Cuts holes into pictures, has CInpaint fill them and compares the result with what was known
 * around them. Cut turns a predicate on coordinates from the top into a painted picture and its
 * mask; the tests that read the output pixel by pixel mostly reuse that predicate, so both agree
 * on what is hole. Plain gives the common parameters, which a test then changes for the phases it
 * wants. The two tests on the flower stop at an ASSERT when ImageMagick or the picture file is not
 * there.
 */
#include "Common/imaging/effects/Inpaint.h"

#include "EffectsTestImages.h"

#include <cmath>
#include <functional>

namespace inpaint_test {

using namespace effectsimages;

constexpr BYTE kCut[3] = {255, 0, 255}; // what the hole holds before it is filled

// The mask of the pixels where `hole` holds (x, y from the top), and the
// picture with them painted in the cut colour.
struct Hole
{
    CDIBPtr picture, mask;
};

// Takes 24-bit pictures, since it writes three bytes per pixel. It paints a duplicate, so the
// caller's picture keeps the true values under the hole. The mask gets 255 or 0 at each pixel,
// whatever the new bitmap held.
Hole Cut(const CDIBPtr& picture, const std::function<bool(int, int)>& hole)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    Hole out;
    CDIBFactoryLock factory;
    out.picture = factory->DuplicateDIB(picture);
    out.mask = factory->GetGreyDIB(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool in = hole(x, y);
            out.mask->GetScanLine(h - 1 - y)[x] = in ? 255 : 0;
            if (in)
                std::memcpy(out.picture->GetScanLine(h - 1 - y) + 3 * x, kCut, 3);
        }
    return out;
}

// Fields not set here, such as structurePasses and blurRadius, keep the defaults of CInpaintParams
// until a test changes them on the returned object.
CInpaintParams Plain(const CDIBPtr& mask)
{
    CInpaintParams p;
    p.peelPasses = 200;
    p.seedInterval = 99;
    p.seedPassInterval = 3;
    p.traceLength = 8;
    p.texturePatchSize = 8;
    p.edgeThreshold = 128;
    p.structurePatchSize = 6;
    p.selectionMask = mask;
    return p;
}

// An average cannot leave the range of the values averaged, so if each layer is built from means
// of its neighbours, the border's range holds to the middle of the hole. Left-over cut colour,
// with its 0 and 255, falls outside unless the border itself reaches them.
TEST(AnInpainting, byThePlainOnionPeelKeepsEveryFilledSampleWithinTheHolesBorder)
{
    TempFolder folder;
    // A smooth part of the flower's background.
    const CDIBPtr flower = Flower(folder, 120, 100, 40, 40);
    ASSERT_FALSE(flower.IsNull());
    struct Case
    {
        const char* what;
        std::function<bool(int, int)> hole;
    } cases[] = {
        {"a disc", [](int x, int y) { return std::hypot(x - 60, y - 50) <= 18; }},
        {"a slanted bar", [](int x, int y) { return std::abs((x - 60) - (y - 50)) <= 4 && std::abs(x - 60) < 30; }},
        {"a square at the corner", [](int x, int y) { return x < 15 && y < 12; }},
    };
    for (const Case& c : cases)
    {
        const Hole hole = Cut(flower, c.hole);
        // The darkest and brightest sample of each channel among the known
        // pixels bordering the hole.
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
            {
                if (c.hole(x, y))
                    continue;
                bool border = false;
                // The eight neighbours count, diagonals included. The corner square's predicate is
                // also true for negative coordinates, so the picture's bounds are tested first.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        border = border || (x + dx >= 0 && y + dy >= 0 && x + dx < 120 && y + dy < 100 &&
                                            c.hole(x + dx, y + dy));
                if (border)
                    for (int k = 0; k < 3; ++k)
                        low[k] = std::min<int>(low[k], Pixel24(flower, x, y)[k]),
                        high[k] = std::max<int>(high[k], Pixel24(flower, x, y)[k]);
            }
        CInpaintParams p = Plain(hole.mask);
        const CDIBPtr filled = CInpaint().Run(hole.picture, p);
        ASSERT_FALSE(filled.IsNull()) << c.what;
        int outside = 0, holePixels = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const BYTE* f = Pixel24(filled, x, y);
                if (!c.hole(x, y))
                {
                    ASSERT_EQ(std::memcmp(f, Pixel24(hole.picture, x, y), 3), 0) << c.what << ": known pixels kept";
                    continue;
                }
                ++holePixels;
                for (int k = 0; k < 3; ++k)
                    outside += f[k] < low[k] || f[k] > high[k];
            }
        EXPECT_GT(holePixels, 50) << c.what;
        EXPECT_EQ(outside, 0) << c.what << ": filled samples beyond the border's range";
    }
}

TEST(AnInpainting, ofAnEmptyMaskGivesTheInputBack)
{
    const CDIBPtr picture = MakePicture(40, 30, 24);
    const Hole none = Cut(picture, [](int, int) { return false; });
    CInpaintParams p = Plain(none.mask);
    // Further phases are given work here, so that an unchanged picture comes from the empty mask
    // and not from having nothing to run.
    p.structurePasses = 2;
    p.blurRadius = 3;
    p.seedInterval = 4;
    const CDIBPtr out = CInpaint().Run(picture, p);
    ASSERT_FALSE(out.IsNull());
    EXPECT_TRUE(SamePixels(out, picture));
}

TEST(AnInpainting, fillsAHoleBetweenTwoSidesFromBothWhereTheirOffsetsCancel)
{
    // A one-pixel vertical hole between a dark and a light half: each of its
    // pixels has known neighbours on both sides, their offsets cancel, and it
    // takes their mean instead of keeping the cut colour.
    CDIBPtr picture = MakeUniform(21, 20, 24, {40, 40, 40});
    for (int row = 0; row < 20; ++row)
        for (int x = 11; x < 21; ++x)
            std::memset(picture->GetScanLine(row) + 3 * x, 200, 3);
    const Hole hole = Cut(picture, [](int x, int y) { return x == 10 && y >= 4 && y < 16; });
    CInpaintParams p = Plain(hole.mask);
    const CDIBPtr out = CInpaint().Run(hole.picture, p);
    ASSERT_FALSE(out.IsNull());
    // Three known neighbours of 40 on the left and three of 200 on the right give (120 + 600) / 6
    // = 120; the last term adds 0. The two rows at each end of the hole are left out, as known
    // pixels above or below can change the mean there.
    for (int y = 6; y < 14; ++y)
        EXPECT_EQ(Pixel24(out, 10, y)[0], (40 * 3 + 200 * 3 + 40 * 0) / 6) << y;
}

TEST(AnInpainting, marksTheRimOutsideTheHoleAndItsStrongEdgesWhenAsked)
{
    // A light picture with a dark vertical band running into a disc hole.
    CDIBPtr picture = MakeUniform(60, 50, 24, {200, 200, 200});
    for (int row = 0; row < 50; ++row)
        for (int x = 28; x < 33; ++x)
            std::memset(picture->GetScanLine(row) + 3 * x, 20, 3);
    const auto disc = [](int x, int y) { return std::hypot(x - 30, y - 25) <= 8; };
    // The hole keeps the picture's own pixels, so that only the band's edges are strong.
    const Hole hole = Cut(picture, disc);
    CInpaintParams p = Plain(hole.mask);
    p.structurePasses = 1;
    p.showMarks = 1;
    // No peel pass is asked for, and the loop below skips the hole, so the test looks at the marks
    // alone.
    p.peelPasses = 0;
    const CDIBPtr out = CInpaint().Run(picture, p);
    ASSERT_FALSE(out.IsNull());
    int rim = 0, marked = 0, green = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
        {
            if (disc(x, y))
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touches = touches || disc(x + dx, y + dy);
            if (!touches)
                continue;
            ++rim;
            const BYTE* q = Pixel24(out, x, y);
            // Bytes are blue, green, red. The picture has just the greys 20 and 200, so neither
            // mark colour can be an original pixel.
            const bool light = q[0] == 255 && q[1] == 155 && q[2] == 40;
            const bool edge = q[0] == 0 && q[1] == 255 && q[2] == 0;
            marked += light || edge;
            green += edge;
        }
    EXPECT_GT(rim, 20);
    EXPECT_EQ(marked, rim) << "every rim pixel outside the hole is marked";
    EXPECT_GT(green, 0) << "the band's edges show green";
    // The band is 5 pixels wide and meets the rim at the top and bottom of the disc; the rest of
    // the rim is flat, so green must stay the smaller part.
    EXPECT_LT(green, rim / 2);
}

TEST(AnInpainting, withEveryPhaseStaysInsideAHoleAtThePicturesCorner)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder, 90, 70, 900, 500);
    ASSERT_FALSE(flower.IsNull());
    // Two holes at opposite corners: a quarter disc at the top left and a 9 × 9 block (x 81 to 89,
    // y 61 to 69) at the bottom right. Both touch two sides of the picture, so neighbours there
    // would lie past its edge.
    const auto corner = [](int x, int y) { return std::hypot(x, y) <= 14 || (x > 80 && y > 60); };
    const Hole hole = Cut(flower, corner);
    CInpaintParams p = Plain(hole.mask);
    p.structurePasses = 2;
    p.blurRadius = 2;
    p.seedInterval = 3;
    p.seedPassInterval = 2;
    p.targetOffset = 2;
    const CDIBPtr out = CInpaint().Run(hole.picture, p);
    ASSERT_FALSE(out.IsNull());
    int cut = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            if (corner(x, y))
                cut += std::memcmp(Pixel24(out, x, y), kCut, 3) == 0;
    EXPECT_EQ(cut, 0) << "no pixel keeps the cut colour";
}

TEST(AnInpainting, refusesAMissingMaskOrAnotherDepth)
{
    const CDIBPtr picture = MakePicture(20, 20, 24);
    CInpaintParams p = Plain(CDIBPtr());
    EXPECT_TRUE(CInpaint().Run(picture, p).IsNull());
    const Hole hole = Cut(picture, [](int x, int y) { return x == 5 && y == 5; });
    // A valid mask goes in first, so that the 32-bit picture is what gets refused and not the
    // missing mask.
    p.selectionMask = hole.mask;
    EXPECT_TRUE(CInpaint().RunBasic(MakePicture(20, 20, 32), p).IsNull());
    p.selectionMask = Cut(MakePicture(10, 20, 24), [](int, int) { return true; }).mask;
    EXPECT_TRUE(CInpaint().Run(picture, p).IsNull()) << "a mask of another size";
}

} // namespace inpaint_test
