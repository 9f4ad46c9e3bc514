#include "Common/imaging/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plane_geometry_test {

TEST(TwoLines, crossOnlyWhereTheyAreNotParallelAndNotAtTheFirstLinesEnds)
{
    struct Case
    {
        const char* what;
        double a[4], b[4];
        int result;
        double x, y;
    } cases[] = {
        {"parallel", {0, 0, 10, 0}, {0, 5, 10, 5}, 0, 0, 0},
        {"the same line", {0, 0, 10, 10}, {1, 1, 5, 5}, 0, 0, 0},
        {"crossing at A's first point", {0, 0, 10, 0}, {0, -5, 0, 5}, 0, 0, 0},
        {"crossing at A's second point", {0, 0, 10, 0}, {10, -5, 10, 5}, 0, 0, 0},
        {"crossing inside both", {0, 0, 10, 10}, {0, 10, 10, 0}, 1, 5, 5},
        {"crossing beyond A's second point", {0, 0, 4, 0}, {8, -3, 8, 3}, 1, 8, 0},
        {"crossing before A's first point", {2, 2, 4, 4}, {0, 1, 1, 0}, 1, 0.5, 0.5},
        {"crossing beyond B's segment", {0, 0, 10, 0}, {5, 1, 5, 2}, 1, 5, 0},
    };
    for (const Case& c : cases)
    {
        double x = -99, y = -99;
        EXPECT_EQ(IP_IntersectLines(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], &x, &y), c.result)
            << c.what;
        if (c.result)
        {
            EXPECT_DOUBLE_EQ(x, c.x) << c.what;
            EXPECT_DOUBLE_EQ(y, c.y) << c.what;
        }
        else
        {
            EXPECT_EQ(x, -99) << c.what;
        }
    }
}

TEST(TwoLinesInIntegers, roundHalvesUpAndLeaveThePointAloneWhenParallel)
{
    struct Case
    {
        int a[4], b[4];
        int result;
        POINT expected;
    } cases[] = {
        // x = 2.5 and y = −2.5: half up gives 3 and −2.
        {{0, -5, 5, 0}, {0, 0, 5, -5}, 1, {3, -2}},
        {{0, 0, 10, 0}, {0, 3, 10, 3}, 0, {7, 7}},
        {{0, 0, 3, 0}, {1, -1, 1, 1}, 1, {1, 0}},
    };
    for (const Case& c : cases)
    {
        POINT p{7, 7};
        EXPECT_EQ(IP_IntersectLinesInt(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], &p), c.result);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(ASegment, hasItsLengthAndAnAngleSignedByItsRiseOnly)
{
    EXPECT_DOUBLE_EQ(IP_Distance(1, 2, 4, 6), 5.0);
    EXPECT_DOUBLE_EQ(IP_Distance(3, 3, 3, 3), 0.0);
    const double quarter = std::acos(-1.0) / 2;
    struct Case
    {
        double x1, y1, x2, y2, angle;
    } cases[] = {
        {0, 0, 0, 5, quarter},         // straight up in y
        {0, 5, 0, 0, -quarter},        // straight down
        {0, 0, 7, 0, 0.0},             // to the right
        {7, 0, 0, 0, 0.0},             // to the left: the sign of x does not enter
        {0, 0, -3, 3, quarter / 2},    // up and left
        {0, 0, 3, 3, quarter / 2},     // up and right: the same angle
    };
    for (const Case& c : cases)
        EXPECT_NEAR(IP_SegmentAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-12);
}

TEST(ARectangle, isClippedToItsBoundsAndMayComeOutEmpty)
{
    struct Case
    {
        const char* what;
        RECT in, expected;
    } cases[] = {
        {"inside", {2, 3, 8, 9}, {2, 3, 8, 9}},
        {"over every side", {-5, -6, 50, 60}, {0, 0, 20, 10}},
        {"left of the bounds", {-30, 2, -10, 5}, {0, 2, -10, 5}},
        {"below the bounds", {1, 40, 4, 50}, {1, 40, 4, 10}},
    };
    for (const Case& c : cases)
    {
        RECT r = c.in;
        IP_ClipRect(&r, /*minX=*/0, /*maxX=*/20, /*minY=*/0, /*maxY=*/10);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
    RECT outside{-30, 2, -10, 5};
    IP_ClipRect(&outside, 0, 20, 0, 10);
    EXPECT_GT(outside.left, outside.right);
}

TEST(APointList, isHeldInsideThePicture)
{
    POINT points[] = {{-3, 4}, {12, -1}, {5, 5}, {10, 8}, {9, 7}, {-1, -1}};
    const POINT expected[] = {{0, 4}, {9, 0}, {5, 5}, {9, 7}, {9, 7}, {0, 0}};
    EXPECT_EQ(IP_ClampPoints(10, 8, points, 6), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(IP_ClampPoints(10, 8, points, 0), 0);
}

} // namespace plane_geometry_test
