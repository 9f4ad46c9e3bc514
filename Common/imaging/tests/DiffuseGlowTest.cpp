// The diffuse glow: its radius rule, pictures it leaves alone, and a real
// photograph lit by its own blur in screen mode.
#include "Common/imaging/DiffuseGlow.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/GaussianBlur.h"
#include "FilterTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace diffuseglowtest
{
using namespace testimages;

TEST(TheDiffuseGlow, takesARadiusOfAFifthOfTheSmallerSide)
{
    // The radius is a fifth of the smaller side, scaled by the amount as a percentage and held
    // between 1 and 240. For 1000 x 800 at 15 that is 800 / 5 = 160, and 15% of it is 24.
    struct Case
    {
        int width, height, amount, radius;
    } cases[] = {
        {1000, 800, 15, 24},  // the default amount
        {800, 1000, 15, 24},  // the smaller side, either way
        {1000, 800, 0, 1},    // nothing still glows a little
        {4500, 3000, 100, 240}, // 600, lowered to the largest
        {10, 10, 15, 1},      // 0.3, raised to 1
        {1000, 800, -50, 1},
    };
    for (const Case& c : cases)
    {
        CDiffuseGlowParams params;
        params.glowAmount = c.amount;
        EXPECT_EQ(CDiffuseGlow::GlowRadius(c.width, c.height, params), c.radius)
            << c.width << " x " << c.height << " at " << c.amount;
    }
}

TEST(TheDiffuseGlow, leavesBlackAndWhiteAsTheyAreAndStopsWhenTold)
{
    for (int bits : {24, 64})
        for (BYTE level : {BYTE(0), BYTE(255)})
        {
            // Black and white are the two levels that screening leaves fixed: 0 + 0 − 0 is 0 and
            // 255 + 255 − 255 is 255. A middle grey would brighten, so it could not serve here.
            // Filling by bytes also gives 65535 in the 64-bit picture.
            CDIBPtr flat = MakeUniform(64, 48, bits, std::vector<BYTE>(bits / 8, level));
            CDiffuseGlow glow;
            CDiffuseGlowParams params;
            CDIBPtr out = glow.Run(flat, params);
            ASSERT_FALSE(out.IsNull()) << bits;
            EXPECT_TRUE(SamePixels(out, flat)) << bits << " bits at " << int(level);
        }
    CDIBPtr picture = MakePicture(64, 48, 24);
    CDiffuseGlow glow;
    CDiffuseGlowParams params;
    // A progress callback that returns 0 asks for a stop, and Run then gives a null handle, not a
    // partly finished picture.
    params.progress = [](void*, int, int) { return 0; };
    EXPECT_TRUE(glow.Run(picture, params).IsNull()) << "a cancelled blur gives no picture";
}

TEST(TheDiffuseGlow, screensAPhotographWithItsBlur)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, wide, folder.File(wide ? "p16.ppm" : "p8.ppm"), photo));
        CDIBPtr picture = FromPpm(photo);
        CDiffuseGlow glow;
        CDiffuseGlowParams params;
        params.glowAmount = 40;
        CDIBPtr out = glow.Run(picture, params);
        ASSERT_FALSE(out.IsNull());
        CGaussianBlur blur;
        CGaussianBlurParams radius;
        radius.radius = CDiffuseGlow::GlowRadius(photo.width, photo.height, params);
        // At an amount of 40 the radius is 8% of the smaller side. Fixing the number also catches
        // a change in the photograph's size.
        ASSERT_EQ(radius.radius, 17);
        CDIBPtr blurred = blur.Run(picture, radius);
        ASSERT_FALSE(blurred.IsNull());
        // The product of two 16-bit samples reaches 65535 × 65535, which overflows a 32-bit int,
        // so the arithmetic is done in long long.
        const long long full = wide ? 65535 : 255;
        int wrong = 0, darker = 0, brighter = 0;
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const long long a = SampleAt(picture, x, y, c), b = SampleAt(blurred, x, y, c);
                    const int o = SampleAt(out, x, y, c);
                    // The division truncates, and the filter must match it exactly. In 8 bits, a =
                    // 100 and b = 200 give 300 − 20000 / 255 = 300 − 78 = 222.
                    wrong += o != a + b - a * b / full;
                    darker += o < a;
                    brighter += o > a;
                }
        EXPECT_EQ(wrong, 0) << (wide ? "16" : "8") << " bits: each sample a + b - a × b / full";
        EXPECT_EQ(darker, 0) << "a glow never darkens";
        // There are three samples to a pixel, so more than a third of them have to rise.
        EXPECT_GT(brighter, photo.width * photo.height) << "the photograph glows";
    }
}

} // namespace diffuseglowtest
