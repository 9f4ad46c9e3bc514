#include "Common/imaging/CropRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace crop_region_test {

// A closed outline (first point repeated) of a w × h rectangle turned by
// `degrees` about (cx, cy), corners rounded to pixels.
std::vector<POINT> TurnedRectangle(double cx, double cy, double w, double h, double degrees)
{
    const double a = degrees * std::acos(-1.0) / 180.0;
    const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    std::vector<POINT> points;
    for (const auto& c : corners)
        points.push_back(POINT{static_cast<LONG>(std::lround(cx + c[0] * std::cos(a) - c[1] * std::sin(a))),
                               static_cast<LONG>(std::lround(cy + c[0] * std::sin(a) + c[1] * std::cos(a)))});
    points.push_back(points.front());
    return points;
}

long long Area(const RECT& r)
{
    return static_cast<long long>(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

// Every pixel of the rectangle inside the region, tested point by point.
bool EveryPixelInside(const std::vector<POINT>& polygon, const RECT& r)
{
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (!IP_IsPointInRegion(polygon.data(), int(polygon.size()), x, y))
                return false;
    return true;
}

// The largest rectangle whose every row lies inside, by trying every top,
// bottom, left and right (the region's rows asked one pixel at a time).
long long LargestByExhaustiveSearch(const CCropRegion& region)
{
    long long best = 0;
    for (int top = 0; top <= region.maxY; ++top)
        for (int bottom = top; bottom <= region.maxY; ++bottom)
            for (int left = 0; left <= region.maxX; ++left)
                for (int right = left; right <= region.maxX; ++right)
                {
                    bool inside = true;
                    for (int y = top; y <= bottom && inside; ++y)
                        inside = region.ContainsPoint(left, y) && region.ContainsPoint(right, y);
                    if (!inside)
                        break; // a wider rectangle from this left is outside too
                    best = std::max(best, static_cast<long long>(right - left + 1) * (bottom - top + 1));
                }
    return best;
}

TEST(ACropRegion, ofAClosedAxisAlignedRectangleHasThatRectangleAsItsLargest)
{
    const std::vector<POINT> box = {{3, 4}, {40, 4}, {40, 30}, {3, 30}, {3, 4}};
    RECT r{};
    ASSERT_EQ(IP_LargestRectInRegion(box.data(), int(box.size()), nullptr, 0, 1.0, &r), 1);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(IP_LargestRectInRegion(box.data(), int(box.size()), nullptr, 0, 1.0, nullptr), 0);
}

TEST(ACropRegion, ofTurnedSquaresAndRectanglesGivesAnInscribedRectangleNearTheLargest)
{
    struct Case
    {
        double w, h, degrees;
    } cases[] = {{30, 30, 45}, {30, 30, 10}, {40, 20, 30}, {24, 36, -20}, {36, 16, 75}, {28, 28, 0}};
    for (const Case& c : cases)
    {
        const std::vector<POINT> polygon = TurnedRectangle(30, 30, c.w, c.h, c.degrees);
        CCropRegion region;
        ASSERT_TRUE(region.Build(polygon.data(), int(polygon.size())));
        const long long exhaustive = LargestByExhaustiveSearch(region);
        RECT r{};
        ASSERT_EQ(IP_LargestRectInRegion(polygon.data(), int(polygon.size()), nullptr, 0, 1.0, &r), 1)
            << c.w << "x" << c.h << " at " << c.degrees;
        EXPECT_TRUE(EveryPixelInside(polygon, r)) << c.w << "x" << c.h << " at " << c.degrees;
        const long long perimeter = 2LL * (r.right - r.left + 1) + 2LL * (r.bottom - r.top + 1);
        EXPECT_LE(Area(r), exhaustive);
        EXPECT_GE(Area(r) + perimeter, exhaustive) << c.w << "x" << c.h << " at " << c.degrees;

        // With a ratio the rectangle keeps it within a pixel and stays inside.
        for (double ratio : {1.0, 1.5, 0.75})
        {
            RECT a{};
            ASSERT_EQ(IP_LargestRectInRegion(polygon.data(), int(polygon.size()), nullptr, 1, ratio, &a), 1);
            EXPECT_TRUE(EveryPixelInside(polygon, a));
            const int width = a.right - a.left + 1, height = a.bottom - a.top + 1;
            EXPECT_LE(std::abs(width - height * ratio), 1.0) << width << "x" << height << " for " << ratio;
        }
    }
}

TEST(ACropRegion, prefersThePointedSideOnlyAmongRectanglesOfNearlyTheSameArea)
{
    // A wide band: squares of the full height fit anywhere along it.
    const std::vector<POINT> band = {{0, 0}, {60, 0}, {60, 9}, {0, 9}, {0, 0}};
    RECT left{}, right{};
    const POINT nearLeft{2, 5}, nearRight{58, 5};
    ASSERT_EQ(IP_LargestRectInRegion(band.data(), int(band.size()), &nearLeft, 1, 1.0, &left), 1);
    ASSERT_EQ(IP_LargestRectInRegion(band.data(), int(band.size()), &nearRight, 1, 1.0, &right), 1);
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(right.right, 60);
    // Both are within one perimeter of the largest square (10 × 10).
    for (const RECT& r : {left, right})
    {
        EXPECT_EQ(r.right - r.left, r.bottom - r.top);
        EXPECT_GE(Area(r) + 2 * (r.right - r.left + 1) + 2 * (r.bottom - r.top + 1), 100);
    }

    // Without a ratio the whole band is far larger than anything near the
    // point, and wins wherever the point is.
    RECT whole{};
    ASSERT_EQ(IP_LargestRectInRegion(band.data(), int(band.size()), &nearLeft, 0, 1.0, &whole), 1);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.right, 60);
}

TEST(ACropRegion, thatCannotBeBuiltAnswersZeroEverywhere)
{
    struct Case
    {
        const char* what;
        std::vector<POINT> points;
    } cases[] = {
        {"starting left of 0", {{-2, 0}, {20, 0}, {20, 20}, {-2, 20}, {-2, 0}}},
        {"starting above 0", {{0, -1}, {20, -1}, {20, 20}, {0, 20}, {0, -1}}},
        {"one pixel thin", {{0, 5}, {30, 5}}},
        {"one pixel narrow", {{5, 0}, {5, 30}}},
        {"no points", {}},
    };
    for (const Case& c : cases)
    {
        const POINT* p = c.points.empty() ? nullptr : c.points.data();
        const int n = int(c.points.size());
        RECT r{1, 1, 3, 3}, out{};
        EXPECT_EQ(IP_LargestRectInRegion(p, n, nullptr, 0, 1.0, &out), 0) << c.what;
        EXPECT_EQ(IP_MoveRectIntoRegion(1, 1, 3, 3, p, n, &out), 0) << c.what;
        EXPECT_EQ(IP_ConstrainRectToRegion(&r, p, n, nullptr, 0, 1.0, CROP_HANDLE_TOP_LEFT), 0) << c.what;
        EXPECT_EQ(IP_IsPointInRegion(p, n, 5, 5), 0) << c.what;
    }
}

TEST(ACropRegion, answersWhetherAPointLiesInside)
{
    const std::vector<POINT> diamond = {{20, 0}, {40, 20}, {20, 40}, {0, 20}, {20, 0}};
    struct Case
    {
        int x, y, inside;
    } cases[] = {{20, 20, 1}, {20, 0, 1}, {0, 20, 1}, {40, 20, 1}, {5, 5, 0}, {35, 35, 0}, {41, 20, 0}, {20, 41, 0},
                 {10, 10, 1}, {9, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IP_IsPointInRegion(diamond.data(), int(diamond.size()), c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(ARectangleMovedIntoARegion, staysWhereItIsWhenInsideAndOtherwiseMovesTheLeastItCan)
{
    const std::vector<POINT> diamond = TurnedRectangle(40, 40, 50, 50, 45);
    const int n = int(diamond.size());
    RECT out{};
    ASSERT_EQ(IP_MoveRectIntoRegion(35, 35, 45, 45, diamond.data(), n, &out), 1);
    EXPECT_EQ(out.left, 35);
    EXPECT_EQ(out.bottom, 45);

    struct Case
    {
        RECT asked;
    } cases[] = {{{0, 0, 10, 10}}, {{60, 30, 75, 42}}, {{30, 70, 44, 78}}, {{20, 5, 50, 12}}};
    CCropRegion region;
    ASSERT_TRUE(region.Build(diamond.data(), n));
    for (const Case& c : cases)
    {
        ASSERT_EQ(IP_MoveRectIntoRegion(c.asked.left, c.asked.top, c.asked.right, c.asked.bottom, diamond.data(), n,
                                        &out),
                  1);
        EXPECT_EQ(out.right - out.left, c.asked.right - c.asked.left);
        EXPECT_EQ(out.bottom - out.top, c.asked.bottom - c.asked.top);
        EXPECT_TRUE(EveryPixelInside(diamond, out));
        // No placement of the same size inside lies nearer.
        const long long moved = (long long)(out.left - c.asked.left) * (out.left - c.asked.left) +
                                (long long)(out.top - c.asked.top) * (out.top - c.asked.top);
        const int w = c.asked.right - c.asked.left, h = c.asked.bottom - c.asked.top;
        for (int top = 0; top + h <= region.maxY; ++top)
            for (int left = 0; left + w <= region.maxX; ++left)
                if (region.Contains(RECT{left, top, left + w, top + h}))
                {
                    const long long d = (long long)(left - c.asked.left) * (left - c.asked.left) +
                                        (long long)(top - c.asked.top) * (top - c.asked.top);
                    EXPECT_GE(d, moved);
                }
    }
    // Too large to fit anywhere.
    EXPECT_EQ(IP_MoveRectIntoRegion(0, 0, 60, 60, diamond.data(), n, &out), 0);
}

TEST(ARectangleConstrainedToARegion, endsInsideForEveryHandleWithAndWithoutARatio)
{
    const std::vector<POINT> square = TurnedRectangle(50, 50, 60, 60, 30);
    const int n = int(square.size());
    // A rectangle inside, with each handle dragged out beyond the region,
    // far and a little.
    struct Case
    {
        int handle;
        RECT far, near;
    } cases[] = {
        {CROP_HANDLE_CENTRE, {60, 40, 95, 75}, {50, 45, 70, 62}},
        {CROP_HANDLE_TOP_LEFT, {5, 5, 58, 58}, {25, 22, 58, 58}},
        {CROP_HANDLE_TOP_RIGHT, {42, 5, 95, 58}, {42, 22, 78, 58}},
        {CROP_HANDLE_BOTTOM_LEFT, {5, 42, 58, 95}, {22, 42, 58, 78}},
        {CROP_HANDLE_BOTTOM_RIGHT, {42, 42, 95, 95}, {42, 42, 78, 78}},
        {CROP_HANDLE_BOTTOM, {42, 42, 58, 95}, {42, 42, 58, 80}},
        {CROP_HANDLE_RIGHT, {42, 42, 95, 58}, {42, 42, 80, 58}},
        {CROP_HANDLE_LEFT, {5, 42, 58, 58}, {20, 42, 58, 58}},
        {CROP_HANDLE_TOP, {42, 5, 58, 58}, {42, 20, 58, 58}},
    };
    for (const Case& c : cases)
        for (int keep = 0; keep <= 1; ++keep)
            for (const RECT* askedRect : {&c.far, &c.near})
            {
                const RECT& asked = *askedRect;
                RECT r = asked;
                ASSERT_EQ(IP_ConstrainRectToRegion(&r, square.data(), n, nullptr, keep, 1.25, c.handle), 1)
                    << "handle " << c.handle << " keep " << keep << " from " << asked.left << "," << asked.top;
                EXPECT_TRUE(EveryPixelInside(square, r)) << "handle " << c.handle << " keep " << keep;
                // A corner dragged far beyond the top vertex may leave a single pixel.
                if (askedRect == &c.near)
                {
                    EXPECT_GT(Area(r), 1) << "handle " << c.handle << " keep " << keep;
                }
            }
    RECT r{10, 10, 90, 90};
    EXPECT_EQ(IP_ConstrainRectToRegion(&r, square.data(), n, nullptr, 0, 1.0, 9), 0);
    EXPECT_EQ(IP_ConstrainRectToRegion(nullptr, square.data(), n, nullptr, 0, 1.0, 0), 0);
}

TEST(ARectangleConstrainedToARegion, keepsTheDraggedCornerOnTheEdgeAndTheOtherNearWhereItWas)
{
    const std::vector<POINT> diamond = TurnedRectangle(40, 40, 50, 50, 45);
    const int n = int(diamond.size());
    CCropRegion region;
    ASSERT_TRUE(region.Build(diamond.data(), n));
    // The top-left corner dragged out beyond the diamond's upper left side.
    RECT r{8, 12, 48, 50};
    ASSERT_EQ(IP_ConstrainRectToRegion(&r, diamond.data(), n, nullptr, 0, 1.0, CROP_HANDLE_TOP_LEFT), 1);
    EXPECT_TRUE(region.ContainsPoint(r.left, r.top));
    EXPECT_FALSE(region.ContainsPoint(r.left - 1, r.top) && region.ContainsPoint(r.left, r.top - 1))
        << "the corner lies on the region's edge";
    EXPECT_TRUE(EveryPixelInside(diamond, r));
    // No other bottom-right corner that keeps the rectangle inside lies
    // nearer to the asked one.
    const long long kept = (long long)(r.right - 48) * (r.right - 48) + (long long)(r.bottom - 50) * (r.bottom - 50);
    for (int y = r.top; y <= region.maxY; ++y)
        for (int x = r.left; x <= region.maxX; ++x)
            if (region.Contains(RECT{r.left, r.top, x, y}))
            {
                EXPECT_GE((long long)(x - 48) * (x - 48) + (long long)(y - 50) * (y - 50), kept) << x << "," << y;
            }

    // A rectangle already inside stays as it is without a ratio, and is
    // recomputed to the ratio with one.
    RECT inside{30, 30, 50, 40};
    ASSERT_EQ(IP_ConstrainRectToRegion(&inside, diamond.data(), n, nullptr, 0, 1.0, CROP_HANDLE_BOTTOM), 1);
    EXPECT_EQ(inside.left, 30);
    EXPECT_EQ(inside.right, 50);
    ASSERT_EQ(IP_ConstrainRectToRegion(&inside, diamond.data(), n, nullptr, 1, 1.0, CROP_HANDLE_BOTTOM), 1);
    EXPECT_EQ(inside.right - inside.left, inside.bottom - inside.top);
    EXPECT_EQ(inside.top, 30);
}

} // namespace crop_region_test
