/*
 * Checks the feathering of selection masks against a Gaussian blur of the whole mask. The feather
 * may differ from it slightly within the selection's bounding box widened by the radius, and must
 * be zero beyond. SelectedBox supplies that box, and is tested by itself too. The other tests pin
 * down when the result is null and what a colour picture gives.
 */
#include "Common/imaging/effects/MaskBlur.h"

#include "Common/imaging/GaussianBlur.h"
#include "EffectsTestImages.h"

#include <cstdlib>

namespace mask_blur_test {

using namespace effectsimages;

// An 8-bit mask of the size with 255 inside the listed discs (x, y, radius).
CDIBPtr Discs(int width, int height, const std::vector<std::array<int, 3>>& discs)
{
    // Starting from zeros lets discs overlap or reach past the picture: only pixels inside it are
    // visited. The rim counts as inside, so radius 12 covers 25 pixels across.
    std::vector<BYTE> bytes(size_t(width) * height, 0);
    for (const auto& d : discs)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x - d[0]) * (x - d[0]) + (y - d[1]) * (y - d[1]) <= d[2] * d[2])
                    bytes[size_t(y) * width + x] = 255;
    return GreyFromTopDown(width, height, bytes);
}

TEST(AMaskBlur, equalsTheBlurOfTheWholeMaskInsideItsWidenedBoxAndIsZeroOutside)
{
    struct Case
    {
        const char* what;
        std::vector<std::array<int, 3>> discs;
        int radius;
    } cases[] = {
        {"a disc in the middle, kernel blur", {{90, 70, 12}}, 4},
        {"a disc in the middle, box-average blur", {{90, 70, 12}}, 15},
        {"two discs, one at the border", {{40, 30, 8}, {0, 100, 10}}, 6},
        {"a disc over the corner", {{179, 139, 20}}, 9},
    };
    for (const Case& c : cases)
    {
        CDIBPtr mask = Discs(180, 140, c.discs);
        CMaskBlurParams feather;
        feather.radius = c.radius;
        CDIBPtr soft = CMaskBlur().Run(mask, feather);
        ASSERT_FALSE(soft.IsNull()) << c.what;
        ASSERT_EQ(soft->GetBitCount(), 8);
        ASSERT_EQ(soft->GetWidth(), 180);
        ASSERT_EQ(soft->GetHeight(), 140);

        CGaussianBlurParams blur;
        blur.radius = c.radius;
        // The reference blurs all 180 x 140 pixels with the same radius.
        CDIBPtr whole = CGaussianBlur().Run(mask, blur);
        ASSERT_FALSE(whole.IsNull());

        RECT box{};
        ASSERT_TRUE(CMaskBlur::SelectedBox(*mask, &box));
        // The box is half-open, so widening moves left and top down and right and bottom up,
        // clipped to the picture. The two discs of the third case share one box, (0, 22) to (49,
        // 111), which radius 6 widens to (0, 16) and (55, 117).
        box = RECT{std::max(0, int(box.left) - c.radius), std::max(0, int(box.top) - c.radius),
                   std::min(180, int(box.right) + c.radius), std::min(140, int(box.bottom) + c.radius)};
        const std::vector<BYTE> ours = GreyTopDown(soft), theirs = GreyTopDown(whole);
        int worst = 0, outsideNonZero = 0, insideNonZero = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 180; ++x)
            {
                const size_t i = size_t(y) * 180 + x;
                if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                {
                    // Bytes are promoted to int before the subtraction, so a negative difference
                    // does not wrap.
                    worst = std::max(worst, std::abs(ours[i] - theirs[i]));
                    insideNonZero += ours[i] != 0 && ours[i] != 255;
                }
                else
                {
                    outsideNonZero += ours[i] != 0;
                }
            }
        // Up to two grey levels of difference are accepted inside the box; outside it the zero
        // must be exact.
        EXPECT_LE(worst, 2) << c.what;
        EXPECT_EQ(outsideNonZero, 0) << c.what;
        EXPECT_GT(insideNonZero, 0) << c.what << ": the edge is softened";
    }
}

TEST(AMaskBlur, givesNothingForAMaskWithoutSelectedPixels)
{
    CDIBPtr empty = Discs(40, 30, {});
    CMaskBlurParams feather;
    feather.radius = 5;
    // With nothing selected there is no box to blur, and the result is null rather than an empty
    // mask. Callers have to test for it.
    EXPECT_TRUE(CMaskBlur().Run(empty, feather).IsNull());
    RECT box{};
    EXPECT_FALSE(CMaskBlur::SelectedBox(*empty, &box));
}

TEST(AMaskBlur, findsTheBoxOfTheSelectedPixelsWithRowsFromTheTop)
{
    std::vector<BYTE> bytes(size_t(10) * 8, 0);
    // Any non-zero value counts as selected, even 1.
    bytes[2 * 10 + 3] = 1;  // (3, 2)
    bytes[6 * 10 + 7] = 90; // (7, 6)
    CDIBPtr mask = GreyFromTopDown(10, 8, bytes);
    RECT box{};
    ASSERT_TRUE(CMaskBlur::SelectedBox(*mask, &box));
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, 2);
    // Right and bottom lie one past the last selected pixel: 7 + 1 and 6 + 1.
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 7);
}

TEST(AMaskBlur, feathersAColourPictureAsItsGreyAndGivesNothingWhenCancelled)
{
    TempFolder folder;
    CDIBPtr flower = Flower(folder, 120, 90, 900, 500, "-threshold 50%");
    ASSERT_FALSE(flower.IsNull());
    CMaskBlurParams feather;
    feather.radius = 3;
    CDIBPtr soft = CMaskBlur().Run(flower, feather);
    ASSERT_FALSE(soft.IsNull());
    // Blurred as grey, given back in the input's format.
    ASSERT_EQ(soft->GetBitCount(), 24);
    int softened = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const BYTE* p = Pixel24(soft, x, y);
            // Equal channels show that one grey result was written to all three.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            softened += p[0] != 0 && p[0] != 255;
        }
    EXPECT_GT(softened, 0);

    // A progress callback that returns 0 cancels the blur. The result is then null, just as for an
    // empty mask, so null alone does not tell the two apart.
    feather.progress = [](void*, int, int) { return 0; };
    EXPECT_TRUE(CMaskBlur().Run(flower, feather).IsNull());
}

} // namespace mask_blur_test
