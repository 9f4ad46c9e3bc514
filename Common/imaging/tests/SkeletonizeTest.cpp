/*
 * Draws simple shapes, thins them and judges the lines by counting, without stored reference
 * pictures. Shape paints the input, CSkeletonize thins it, and the helpers measure the result by
 * one brightness rule: a pixel counts when its three channels add up to more than kSkeletonBright.
 * Piece counts show whether a line was torn or a hole lost, the 2 x 2 search whether it is thin.
 * The second test compares output with input instead, for pixels and shapes that have to stay as
 * they are.
 */
#include "Common/imaging/Skeletonize.h"

#include "Common/imaging/ConnectedComponents.h"
#include "FilterTestImages.h"

#include <cmath>
#include <functional>

namespace skeletonize_test {

using namespace testimages;

// A black picture with the pixels where `inside` holds in grey level `level`.
CDIBPtr Shape(int width, int height, const std::function<bool(int, int)>& inside, BYTE level = 255)
{
    // Starting from black, only the pixels inside need painting. The row is flipped on writing,
    // and Pieces flips it back in the same way.
    CDIBPtr picture = MakeUniform(width, height, 24, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inside(x, y))
                std::memset(picture->GetScanLine(height - 1 - y) + 3 * x, level, 3);
    return picture;
}

// Components of the bright pixels (8-connected) and of the rest (4-connected).
std::pair<int, int> Pieces(const CDIBPtr& picture)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    std::vector<INT32> bright(size_t(w) * h), dark(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const BYTE* p = picture->GetScanLine(h - 1 - y) + 3 * x;
            const bool on = p[0] + p[1] + p[2] > kSkeletonBright;
            bright[size_t(y) * w + x] = on;
            dark[size_t(y) * w + x] = !on;
        }
    // The two masks need opposite neighbour rules. A diagonal line is one piece only if corners
    // connect, and it parts the dark on its two sides only if corners do not connect there; with
    // one rule for both, a hole behind a diagonal line could leak into the background.
    CConnectedComponents a, b;
    a.SetMask(bright.data(), w, h);
    a.Label(TRUE);
    b.SetMask(dark.data(), w, h);
    b.Label(FALSE);
    return {a.GetComponentCount(), b.GetComponentCount()};
}

int BrightCount(const CDIBPtr& picture)
{
    int n = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
        {
            const BYTE* p = picture->GetScanLine(y) + 3 * x;
            n += p[0] + p[1] + p[2] > kSkeletonBright;
        }
    return n;
}

// Whether any 2 × 2 block is bright throughout: a line one pixel wide has none.
bool HasSolidBlock(const CDIBPtr& picture)
{
    // Both loops stop one short of the far edge, so the block's second row and column exist. k
    // runs through the four pixels as row k / 2 and column k % 2.
    for (int y = 0; y + 1 < picture->GetHeight(); ++y)
        for (int x = 0; x + 1 < picture->GetWidth(); ++x)
        {
            bool all = true;
            for (int k = 0; k < 4; ++k)
            {
                const BYTE* p = picture->GetScanLine(y + k / 2) + 3 * (x + k % 2);
                all = all && p[0] + p[1] + p[2] > kSkeletonBright;
            }
            if (all)
                return true;
        }
    return false;
}

// All shapes keep clear of the two outermost rows and columns, which the thinning never touches;
// the ring comes closest, at row 3. A sound skeleton has one bright piece, and one dark piece more
// than it has holes.
TEST(ASkeleton, ofAFilledRectangleAndOfARingStaysOnePieceAndKeepsTheHole)
{
    struct Case
    {
        const char* what;
        std::function<bool(int, int)> inside;
        int holes;
    } cases[] = {
        {"a filled rectangle", [](int x, int y) { return x >= 8 && x < 52 && y >= 6 && y < 30; }, 0},
        {"a square", [](int x, int y) { return x >= 15 && x < 40 && y >= 5 && y < 30; }, 0},
        {"a ring",
         [](int x, int y) {
             const double d = std::hypot(x - 30, y - 18);
             return d <= 15 && d >= 7;
         },
         1},
        {"a thick frame", [](int x, int y) { return x >= 6 && x < 54 && y >= 4 && y < 32 && !(x >= 14 && x < 46 && y >= 11 && y < 25); }, 1},
    };
    for (const Case& c : cases)
    {
        const CDIBPtr shape = Shape(60, 36, c.inside);
        CSkeletonizeParams thin;
        const CDIBPtr lines = CSkeletonize().Run(shape, thin);
        ASSERT_FALSE(lines.IsNull()) << c.what;
        const auto [bright, dark] = Pieces(lines);
        EXPECT_EQ(bright, 1) << c.what << ": one piece";
        EXPECT_EQ(dark, 1 + c.holes) << c.what << ": the background and its holes";
        // The filled rectangle has 44 x 24 = 1056 pixels, so fewer than 264 may remain.
        EXPECT_LT(BrightCount(lines), BrightCount(shape) / 4) << c.what;
        EXPECT_FALSE(HasSolidBlock(lines)) << c.what << ": thin lines";
    }
}

TEST(ASkeleton, leavesTheEdgesOfItsRulesAlone)
{
    // The two outermost rows and columns are never touched, even when bright throughout.
    const CDIBPtr full = Shape(20, 12, [](int, int) { return true; });
    CSkeletonizeParams thin;
    const CDIBPtr framed = CSkeletonize().Run(full, thin);
    ASSERT_FALSE(framed.IsNull());
    // The untouched frame is two deep on every side, so the check holds whichever end the scan
    // lines are counted from.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 2 || y < 2 || x >= 18 || y >= 10)
            {
                ASSERT_EQ(framed->GetScanLine(y)[3 * x], 255) << x << "," << y;
            }
    struct Case
    {
        const char* what;
        int width, height;
        std::function<bool(int, int)> inside;
        BYTE level;
        bool unchanged;
    } cases[] = {
        {"an isolated pixel", 12, 12, [](int x, int y) { return x == 6 && y == 5; }, 255, true},
        {"a line one pixel wide and its ends", 20, 12, [](int x, int y) { return y == 6 && x >= 4 && x < 15; }, 255, true},
        {"a picture four rows high", 20, 4, [](int, int) { return true; }, 255, true},
        {"a bar of sums of exactly 400: no pixel is anyone's neighbour", 20, 14,
         [](int x, int y) { return x >= 6 && x < 12 && y >= 3 && y < 11; }, 134, true},
        {"the same bar at 401 is thinned", 20, 14, [](int x, int y) { return x >= 6 && x < 12 && y >= 3 && y < 11; },
         135, false},
    };
    for (const Case& c : cases)
    {
        CDIBPtr shape = Shape(c.width, c.height, c.inside, c.level);
        // Level 134 marks the threshold case: grey 134 adds up to 402, so one channel is lowered
        // to reach 400. This has to happen before the run, as the altered shape is also what the
        // output is compared with.
        if (c.level == 134)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (c.inside(x, y))
                        shape->GetScanLine(c.height - 1 - y)[3 * x] = 132; // 132 + 134 + 134 = 400
        const CDIBPtr out = CSkeletonize().Run(shape, thin);
        ASSERT_FALSE(out.IsNull()) << c.what;
        EXPECT_EQ(SamePixels(out, shape), c.unchanged) << c.what;
    }
    // A cancel gives nothing.
    thin.progress = [](void*, int, int) { return 0; };
    // The callback is set only after the loop, since thin is shared and every case above would
    // have been cancelled too.
    EXPECT_TRUE(CSkeletonize().Run(Shape(20, 12, [](int x, int y) { return x > 4 && y > 3; }), thin).IsNull());
}

} // namespace skeletonize_test
