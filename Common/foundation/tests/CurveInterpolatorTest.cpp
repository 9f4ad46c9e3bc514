#include "Common/foundation/CurveInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace curve_interpolator_test {

TEST(ACurve, throughTwoPointsIsTheStraightLineInEveryMode)
{
    const POINT points[] = {{0, 0}, {255, 255}};
    for (int mode : {0, 2, 7})
    {
        CCurveInterpolator curve;
        curve.SetMode(mode);
        curve.SetPoints(points, 2);
        curve.Prepare();
        EXPECT_DOUBLE_EQ(curve.Evaluate(127.5), 127.5) << mode;
        EXPECT_DOUBLE_EQ(curve.Evaluate(255), 255) << mode;
        EXPECT_EQ(curve.Evaluate(255.001), 0) << mode;
        EXPECT_EQ(curve.Evaluate(-1), 0) << mode;
    }
    CCurveInterpolator cosine;
    cosine.SetMode(1);
    cosine.SetPoints(points, 2);
    cosine.Prepare();
    EXPECT_NEAR(cosine.Evaluate(127.5), 127.5, 1e-4);
    EXPECT_NEAR(cosine.Evaluate(255.0 / 4), 255 * (1 - std::cos(3.1415927 / 4)) / 2, 1e-4);
}

TEST(ACurve, splinePassesThroughItsPointsWithMatchingSlopes)
{
    const POINT points[] = {{0, 0}, {64, 100}, {128, 90}, {200, 220}, {255, 255}};
    CCurveInterpolator curve;
    curve.SetPoints(points, 5);
    curve.Prepare();
    EXPECT_EQ(curve.GetCount(), 5);
    for (const POINT& p : points)
        EXPECT_NEAR(curve.Evaluate(p.x), p.y, 1e-9) << p.x;
    // Smooth at the inner points: slopes from both sides agree.
    for (int i = 1; i < 4; ++i)
    {
        const double e = 1e-6, px = points[i].x;
        const double left = (curve.Evaluate(px) - curve.Evaluate(px - e)) / e;
        const double right = (curve.Evaluate(px + e) - curve.Evaluate(px)) / e;
        EXPECT_NEAR(left, right, 1e-3) << px;
    }
    // Natural ends: no curvature at the first and last point.
    const double e = 1e-3;
    const double second = curve.Evaluate(2 * e) - 2 * curve.Evaluate(e) + curve.Evaluate(0);
    EXPECT_NEAR(second / (e * e), 0, 1e-2);
}

TEST(ACurve, withoutPointsOrWidthStaysDefined)
{
    CCurveInterpolator empty;
    empty.Prepare();
    EXPECT_EQ(empty.Evaluate(10), 0);
    const POINT same[] = {{0, 0}, {10, 5}, {10, 9}, {20, 20}};
    CCurveInterpolator curve;
    curve.SetPoints(same, 4);
    curve.Prepare();
    EXPECT_TRUE(std::isfinite(curve.Evaluate(10)));
    EXPECT_TRUE(std::isfinite(curve.Evaluate(5)));
    std::vector<POINT> many(300);
    for (int i = 0; i < 300; ++i)
        many[static_cast<std::size_t>(i)] = POINT{i, i};
    curve.SetPoints(many.data(), 300);
    EXPECT_EQ(curve.GetCount(), 256);
}

TEST(ACurve, samplesUpsideDownIntoATable)
{
    const POINT points[] = {{0, 0}, {255, 255}};
    CCurveInterpolator curve;
    curve.SetPoints(points, 2);
    curve.Prepare();
    int table[256];
    curve.Sample(table, 255, 0, 256, 0, 256);
    EXPECT_EQ(table[0], 256);
    EXPECT_EQ(table[255], 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], static_cast<int>(256 - i * 256.0 / 255.0 + 0.5)) << i;
}

TEST(ACurvePointList, keepsItsPointsInOrderOfX)
{
    CCurvePointList list;
    for (int x : {0, 100, 255})
        list.Insert(x, x);
    list.Insert(50, 10);
    EXPECT_EQ(list.At(1).x, 50);
    list.Insert(100, 7); // an equal x goes after the point already there
    EXPECT_EQ(list.At(2).y, 100);
    EXPECT_EQ(list.At(3).y, 7);
    EXPECT_EQ(list.IndexOfX(100), 2);
    EXPECT_EQ(list.IndexOfX(101), -1);
    EXPECT_EQ(list.RemoveAt(3), 1);
    EXPECT_EQ(list.RemoveAt(9), 0);
    EXPECT_EQ(list.Count(), 4);
    CCurvePointList empty;
    EXPECT_EQ(empty.RemoveAt(0), 0);

    CCurveInterpolator curve;
    curve.SetPointsFromList(list);
    EXPECT_EQ(curve.GetCount(), 4);
    POINT out[4];
    curve.GetPoints(out, list);
    EXPECT_EQ(out[1].x, 50);
    EXPECT_EQ(out[1].y, 10);
}

TEST(ACurvePointList, hitsHandlesEnlargedByFivePixels)
{
    CCurvePointList list;
    list.Insert(100, 100);
    const CCurvePoint& p = list.At(0);
    EXPECT_EQ(p.left, 97);
    EXPECT_EQ(p.bottom, 103);
    struct Case
    {
        POINT at;
        int hit;
    } cases[] = {{{92, 92}, 0}, {{108, 100}, -1}, {{107, 107}, 0}, {{100, 108}, -1}, {{91, 100}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.HitTest(c.at), c.hit) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(p.Contains(POINT{97, 97}));
    EXPECT_FALSE(p.Contains(POINT{103, 100}));
    list.At(0).MoveTo(10, 20);
    EXPECT_EQ(list.At(0).left, 7);
    EXPECT_EQ(list.At(0).top, 17);
    EXPECT_EQ(list.HitTest(POINT{92, 92}), -1);
}

TEST(ARatio, isTheBestFractionWithABoundedDenominator)
{
    struct Case
    {
        double x;
        int max;
        int num, den;
    } cases[] = {
        {1.5, 200, 3, 2},        {0.75, 200, 3, 4},   {1.7777778, 200, 16, 9}, {3.14159265, 200, 355, 113},
        {3.14159265, 100, 22, 7}, {2.0, 200, 2, 1}, {0.0, 200, 0, 1},        {1.0 / 3.0, 2, 0, 1},
    };
    for (const auto& c : cases)
    {
        int n = -1, d = -1;
        ApproximateRatio(c.x, c.max, &n, &d);
        EXPECT_EQ(n, c.num) << c.x;
        EXPECT_EQ(d, c.den) << c.x;
    }
    int n = -1, d = -1;
    ApproximateRatio(NAN, 200, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);
    ApproximateRatio(1e300, 200, &n, &d);
    EXPECT_EQ(d, 1);
    ApproximateRatio(-1.5, 200, &n, &d);
    EXPECT_EQ(static_cast<double>(n) / d, -1.5);
}

} // namespace curve_interpolator_test
