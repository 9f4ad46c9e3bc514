/*
 * Helpers for plane geometry: crossing points of lines, lengths and angles of segments, and
 * clamping of rectangles and points to bounds. The integer crossing calls the floating-point one
 * and rounds its result.
 */
#include "Common/imaging/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

int IP_IntersectLines(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                      double* x, double* y)
{
    const double d = (ay2 - ay1) * (bx2 - bx1) - (ax2 - ax1) * (by2 - by1);
    if (d == 0.0)
        return 0;
    // `t` is the position along A, 0 at its first point and 1 at its second. It is not limited to
    // that range, so the lines count as endless: A (0,0)-(4,0) and B (6,-1)-(6,1) give t = 1.5 and
    // the crossing (6,0).
    const double t = ((by2 - by1) * (ax1 - bx1) + (bx2 - bx1) * (by1 - ay1)) / d;
    // A crossing on one of A's own end points does not count as one.
    if (t == 0.0 || t == 1.0)
        return 0;
    *x = ax1 + (ax2 - ax1) * t;
    *y = ay1 + (ay2 - ay1) * t;
    return 1;
}

int IP_IntersectLinesInt(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2, POINT* point)
{
    double x = 0.0, y = 0.0;
    if (!IP_IntersectLines(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, &x, &y))
        return 0;
    point->x = static_cast<LONG>(std::trunc(x + 0.5));
    point->y = static_cast<LONG>(std::trunc(y + 0.5));
    return 1;
}

double IP_Distance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double IP_SegmentAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    return std::asin(dy / std::sqrt(dx * dx + dy * dy));
}

void IP_ClipRect(RECT* rect, int minX, int maxX, int minY, int maxY)
{
    rect->left = std::max<LONG>(rect->left, minX);
    rect->right = std::min<LONG>(rect->right, maxX);
    rect->top = std::max<LONG>(rect->top, minY);
    rect->bottom = std::min<LONG>(rect->bottom, maxY);
}

int IP_ClampPoints(int width, int height, POINT* points, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The inner max keeps the upper bound from falling below 0 for an empty picture;
        // std::clamp needs ordered bounds.
        points[i].x = std::clamp<LONG>(points[i].x, 0, std::max(0, width - 1));
        points[i].y = std::clamp<LONG>(points[i].y, 0, std::max(0, height - 1));
    }
    return count;
}
