#include "Platform/mfc/Geometry.h"

#include <gtest/gtest.h>

namespace geometry_test {

namespace
{
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST(ACRect, measuresAndHoldsPointsHalfOpen)
{
    const CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.Size(), CSize(100, 50));
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(110, 70));
    struct Case
    {
        CPoint p;
        bool inside;
    };
    const Case cases[] = {{{10, 20}, true},  {{109, 69}, true}, {{110, 20}, false}, {{10, 70}, false},
                          {{9, 30}, false},  {{50, 19}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(r.PtInRect(c.p) != FALSE, c.inside) << c.p.x << "," << c.p.y;
}

TEST(ACRect, tellsEmptyFromNull)
{
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 10).IsRectNull());
    EXPECT_TRUE(CRect(10, 0, 0, 10).IsRectEmpty()); // inverted
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
}

TEST(ACRect, normalizesInflatesAndMoves)
{
    CRect r(100, 80, 10, 20);
    r.NormalizeRect();
    EXPECT_TRUE(Same(r, {10, 20, 100, 80}));
    r.InflateRect(5, 10);
    EXPECT_TRUE(Same(r, {5, 10, 105, 90}));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_TRUE(Same(r, {6, 12, 102, 86}));
    r.OffsetRect(-6, -12);
    EXPECT_TRUE(Same(r, {0, 0, 96, 74}));
    r.OffsetRect(CPoint(1, 1));
    r.MoveToXY(50, 60);
    EXPECT_TRUE(Same(r, {50, 60, 146, 134}));
    r.TopLeft() = CPoint(0, 0); // the corner is the rectangle's own
    EXPECT_TRUE(Same(r, {0, 0, 146, 134}));
    RECT* asRect = r;
    EXPECT_EQ(asRect->right, 146);
}

TEST(ACRect, intersectsAndUnites)
{
    struct Case
    {
        CRect a, b;
        bool overlaps;
        CRect intersection;
        CRect unionRect;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}}, // touching edges
        {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {20, 20, 20, 30}, false, {0, 0, 0, 0}, {0, 0, 10, 10}}, // empty one adds nothing
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        CRect i(1, 2, 3, 4), u(1, 2, 3, 4);
        EXPECT_EQ(i.IntersectRect(&c.a, &c.b) != FALSE, c.overlaps);
        EXPECT_TRUE(Same(i, c.intersection));
        u.UnionRect(&c.a, &c.b);
        EXPECT_TRUE(Same(u, c.unionRect));
        EXPECT_TRUE(Same(c.a & c.b, c.intersection));
        EXPECT_TRUE(Same(c.a | c.b, c.unionRect));
    }
}

TEST(ACRect, combinesWithPointsSizesAndOperators)
{
    CRect r(0, 0, 10, 10);
    EXPECT_TRUE(Same(r + CPoint(5, 6), {5, 6, 15, 16}));
    EXPECT_TRUE(Same(r - CSize(1, 2), {-1, -2, 9, 8}));
    const RECT margins{1, 2, 3, 4};
    EXPECT_TRUE(Same(r + &margins, {-1, -2, 13, 14}));
    EXPECT_TRUE(Same(r - &margins, {1, 2, 7, 6}));
    r &= CRect(5, 5, 20, 20);
    EXPECT_TRUE(Same(r, {5, 5, 10, 10}));
    r |= CRect(0, 0, 1, 1);
    EXPECT_TRUE(Same(r, {0, 0, 10, 10}));
    EXPECT_TRUE(r == CRect(0, 0, 10, 10));
    EXPECT_TRUE(r != CRect(0, 0, 10, 11));
    EXPECT_TRUE(Same(CRect(CPoint(2, 3), CSize(4, 5)), {2, 3, 6, 8}));
}

TEST(ACPointAndCSize, doArithmetic)
{
    CPoint p(10, 20);
    p += CSize(1, 2);
    EXPECT_EQ(p, CPoint(11, 22));
    EXPECT_EQ(p - CPoint(1, 2), CSize(10, 20));
    EXPECT_EQ(-p, CPoint(-11, -22));
    p.Offset(-11, -22);
    EXPECT_EQ(p, CPoint(0, 0));
    EXPECT_EQ(CSize(3, 4) + CSize(1, 1), CSize(4, 5));
    EXPECT_EQ(-CSize(3, 4), CSize(-3, -4));
    // Packed coordinates are signed 16-bit halves, as in mouse messages.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(-5), 7))), CPoint(-5, 7));
    EXPECT_EQ(CSize(static_cast<DWORD>(0x0002FFFF)), CSize(-1, 2));
}

} // namespace geometry_test
