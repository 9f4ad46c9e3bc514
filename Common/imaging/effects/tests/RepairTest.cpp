/*
 * Runs texture extraction, its recombination with a base, the outside-in fill and the repair brush
 * on small pictures. Flat or round patterns make most expected bytes computable by hand. The brush
 * writes into the picture it is given, so its results are compared with an untouched original.
 * Positions given as x, y count from the top, while GetScanLine counts stored rows from the
 * bottom, hence the conversions by height - 1 - y.
 */
#include "Common/imaging/effects/Repair.h"

#include "EffectsTestImages.h"

#include <cmath>

namespace repair_test {

using namespace effectsimages;

// The expected grey is the channel average less meanGrey plus 128: 30, 60 and 90 average 60, and
// 60 - 50 + 128 = 138. White against 0 reaches 383 and black against 200 reaches -72, which pins
// both ends of the clamp. The average of 1, 2 and 4 counts as 2.
TEST(ATextureExtraction, makesTheGreyRelativeToTheMeanAndClampsIt)
{
    struct Case
    {
        BYTE bgr[3];
        int mean;
        BYTE expected;
    } cases[] = {{{30, 60, 90}, 50, 138}, {{255, 255, 255}, 0, 255}, {{0, 0, 0}, 200, 0}, {{1, 2, 4}, 2, 128}};
    for (const Case& c : cases)
    {
        CExtractTextureParams texture;
        texture.meanGrey = c.mean;
        const CDIBPtr out = CExtractTexture().Run(MakeUniform(3, 2, 24, {c.bgr[0], c.bgr[1], c.bgr[2]}), texture);
        ASSERT_FALSE(out.IsNull());
        const BYTE* p = Pixel24(out, 2, 1);
        EXPECT_EQ(std::vector<BYTE>(p, p + 3), std::vector<BYTE>(3, c.expected)) << c.mean;
    }
}

TEST(ARecombination, laysTheDetailOnTheBaseAndRefusesPicturesOfAnotherShape)
{
    const CDIBPtr base = MakePicture(6, 4, 24);
    struct Case
    {
        BYTE texture;
        int delta;
    } cases[] = {{128, 0}, {138, 10}, {100, -28}, {255, 127}, {0, -128}};
    for (const Case& c : cases)
    {
        CRepairParams repair;
        // Only the first channel carries the detail. The other two stay at 7, so a result read
        // from them would be 121 too dark.
        repair.texturePicture = MakeUniform(6, 4, 24, {c.texture, 7, 7});
        repair.basePicture = base;
        const CDIBPtr out = CRepair().Run(base, repair);
        ASSERT_FALSE(out.IsNull());
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 18; ++i)
                ASSERT_EQ(out->GetScanLine(row)[i], std::clamp(base->GetScanLine(row)[i] + c.delta, 0, 255))
                    << int(c.texture);
    }
    // One property is wrong at a time and the other picture fits, so each null result has a single
    // cause.
    CRepairParams repair;
    repair.basePicture = base;
    repair.texturePicture = MakeUniform(5, 4, 24, {128, 128, 128});
    EXPECT_TRUE(CRepair().Run(base, repair).IsNull()) << "a narrower texture";
    repair.texturePicture = MakeUniform(6, 4, 24, {128, 128, 128});
    repair.basePicture = MakeUniform(6, 3, 24, {1, 1, 1});
    EXPECT_TRUE(CRepair().Run(base, repair).IsNull()) << "a lower base";
    repair.basePicture = MakePicture(6, 4, 8);
    EXPECT_TRUE(CRepair().Run(base, repair).IsNull()) << "a base of another depth";
}

// A picture of `inner` within `radius` of (cx, cy from the top) and `outer` elsewhere.
CDIBPtr Target(int w, int h, int cx, int cy, double radius, BYTE inner, BYTE outer)
{
    CDIBPtr p = MakeUniform(w, h, 24, {outer, outer, outer});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - cx, y - cy) < radius)
                std::memset(p->GetScanLine(h - 1 - y) + 3 * x, inner, 3);
    return p;
}

TEST(AnOutsideInFill, fillsDiscsRoundTheEndsOfAPathAndLeavesARadiusOfOneAlone)
{
    struct Case
    {
        const char* what;
        std::vector<POINT> path;
    } cases[] = {{"one point", {{20, 20}}}, {"two points", {{20, 20}, {21, 20}}}};
    for (const Case& c : cases)
    {
        // The dark disc of radius 3.5 stays clear of the ring that starts at 7, even when the
        // second path point shifts the centre by one. The ring thus holds only 200, and a
        // remaining 10 is a missed pixel.
        const CDIBPtr picture = Target(40, 40, 20, 20, 3.5, 10, 200);
        COutsideInParams fill;
        fill.radius = 14; // half 7: the ring from 7 outward is taken inward
        fill.mode = OUTSIDE_IN_PATH;
        fill.path = c.path;
        const CDIBPtr out = COutsideIn().Run(picture, fill);
        ASSERT_FALSE(out.IsNull());
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                dark += Pixel24(out, x, y)[0] == 10;
        EXPECT_EQ(dark, 0) << c.what << ": every pixel round the point filled from the ring";
    }
    const CDIBPtr picture = MakePicture(30, 30, 24);
    COutsideInParams one;
    one.radius = 1;
    one.mode = OUTSIDE_IN_PATH;
    one.path = {{10, 10}, {14, 12}, {18, 15}};
    const CDIBPtr same = COutsideIn().Run(picture, one);
    ASSERT_FALSE(same.IsNull());
    EXPECT_TRUE(SamePixels(same, picture)) << "radius 1 takes each point from itself";
}

TEST(AnOutsideInFill, givesTheCentralDiscTheMeanOfWhatLiesOutsideIt)
{
    // 20 × 20: the limit is trunc(√800 × 0.4) = 11; only the corners lie beyond it.
    const CDIBPtr picture = MakePicture(20, 20, 24);
    COutsideInParams fill;
    fill.mode = OUTSIDE_IN_DISC;
    const CDIBPtr out = COutsideIn().Run(picture, fill);
    ASSERT_FALSE(out.IsNull());
    // Distances from (10, 10) in columns and stored rows.
    long long sum[3] = {0, 0, 0}, n = 0;
    // Cutting the distance to a whole number matters: column 0, row 4 is 11.66 away, counts as 11
    // and is left out of the mean, while column 0, row 3 at 12.2 goes in.
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x < 20; ++x)
            if (int(std::hypot(x - 10, row - 10)) > 11)
            {
                for (int c = 0; c < 3; ++c)
                    sum[c] += picture->GetScanLine(row)[3 * x + c];
                ++n;
            }
    ASSERT_GT(n, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(out->GetScanLine(10)[3 * 10 + c], sum[c] / n) << c;
    EXPECT_EQ(std::memcmp(Pixel24(out, 0, 0), Pixel24(picture, 0, 0), 3), 0) << "a corner is kept";
    const CDIBPtr tiny = MakePicture(1, 1, 24);
    EXPECT_TRUE(SamePixels(COutsideIn().Run(tiny, fill), tiny)) << "nothing outside: copied";
}

// Holds what the parameters refer to. destRect receives the address of dest, so a copied Brush
// would still refer to the rectangle of the first; Prepare therefore fills one in place.
struct Brush
{
    CDIBPtr work, mask;
    RECT dest;
    int offset[2];
    CRepairBrushParams params;
};

void Prepare(Brush& b, const CDIBPtr& work, const CDIBPtr& mask, RECT dest, int dx, int dy, int feather)
{
    b.work = work;
    b.mask = mask;
    b.dest = dest;
    b.offset[0] = dx, b.offset[1] = dy;
    b.params.featherRadius = feather;
    b.params.fillRadius = 10;
    b.params.workPicture = work;
    b.params.strokeMask = mask;
    b.params.destRect = &b.dest;
    b.params.sourceOffset = b.offset;
    // From 4 pixels inside the top left corner over the centre to 4 inside the bottom right: RECT
    // 5, 5, 40, 40 gives (9, 9), (22, 22), (36, 36).
    b.params.path = {{dest.left + 4, dest.top + 4}, {(dest.left + dest.right) / 2, (dest.top + dest.bottom) / 2},
                     {dest.right - 4, dest.bottom - 4}};
}

// Gives the brush a picture of its own to overwrite, so the original can serve as the reference.
CDIBPtr Copy(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(p);
}

TEST(ARepairBrush, shrinksTheStrokeWhereItsSourceLeavesThePictureAndHealsOnlyUnderItsMask)
{
    TempFolder folder;
    const CDIBPtr flower = Flower(folder, 80, 60, 900, 500);
    ASSERT_FALSE(flower.IsNull());
    CDIBPtr full;
    {
        CDIBFactoryLock factory;
        full = factory->GetGreyDIB(80, 60, nullptr);
        std::memset(full->GetBits(), 255, full->GetImageSize());
    }
    // The source 10 left and 8 above: the destination loses 5 columns and 3 rows.
    Brush b;
    // The source would start at (-5, -3). Cutting that part away leaves a destination from (10, 8)
    // to (40, 40), the 30 by 32 pixels tested as inside below.
    Prepare(b, Copy(flower), full, RECT{5, 5, 40, 40}, -10, -8, /*feather=*/0);
    const CDIBPtr healed = CRepairBrush().Run(b.work, b.params);
    ASSERT_FALSE(healed.IsNull());
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const bool changed = std::memcmp(Pixel24(healed, x, y), Pixel24(flower, x, y), 3) != 0;
            const bool inside = x >= 10 && x < 40 && y >= 8 && y < 40;
            (inside ? changedInside : changedOutside) += changed;
        }
    EXPECT_EQ(changedOutside, 0);
    // A healed pixel may come out with its old value, so more than half of the 960 is asked for,
    // not all.
    EXPECT_GT(changedInside, 30 * 32 / 2);
    EXPECT_TRUE(SamePixels(healed, b.work)) << "the work picture itself is healed";

    // A hard stroke mask: only the painted disc changes.
    CDIBPtr disc;
    {
        CDIBFactoryLock factory;
        disc = factory->GetGreyDIB(80, 60, nullptr);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                disc->GetScanLine(59 - y)[x] = std::hypot(x - 40, y - 30) <= 8 ? 255 : 0;
    }
    Brush hard;
    // The source spans (48, 28) to (72, 52) and fits into 80 by 60, so nothing is cut and the mask
    // alone limits the change.
    Prepare(hard, Copy(flower), disc, RECT{28, 18, 52, 42}, 20, 10, /*feather=*/0);
    const CDIBPtr stroke = CRepairBrush().Run(hard.work, hard.params);
    ASSERT_FALSE(stroke.IsNull());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (std::hypot(x - 40, y - 30) > 8)
            {
                ASSERT_EQ(std::memcmp(Pixel24(stroke, x, y), Pixel24(flower, x, y), 3), 0) << x << "," << y;
            }

    // Sixteen bits a sample: healed in place, the rest kept.
    Brush wide;
    Prepare(wide, Widened(flower, 5), disc, RECT{28, 18, 52, 42}, 20, 10, /*feather=*/3);
    const CDIBPtr wideBefore = Copy(wide.work);
    const CDIBPtr wideHealed = CRepairBrush().Run(wide.work, wide.params);
    ASSERT_FALSE(wideHealed.IsNull());
    EXPECT_EQ(wideHealed->GetBitCount(), 64);
    EXPECT_EQ(std::memcmp(wideHealed->GetScanLine(0), wideBefore->GetScanLine(0), 80 * 8), 0);
    EXPECT_FALSE(SamePixels(wideHealed, wideBefore));

    // Nothing to heal: a destination wholly outside.
    Brush none;
    Prepare(none, Copy(flower), full, RECT{90, 5, 120, 20}, 0, 0, 0);
    EXPECT_TRUE(CRepairBrush().Run(none.work, none.params).IsNull());
}

} // namespace repair_test
