/*
 * Fits a curve through a set of points and samples it as rows of a plot, and also keeps the
 * editable list such points can come from. SetPoints or SetPointsFromList copies the points in,
 * Prepare turns them into cubic spline coefficients, and Sample calls Evaluate for each column.
 * Prepare has to run again after the points change, since Evaluate uses the coefficients as it
 * finds them. ApproximateRatio stands apart and turns a real number into a fraction.
 */
#include "Common/foundation/CurveInterpolator.h"

#include <algorithm>
#include <climits>
#include <cmath>

CCurveInterpolator::CCurveInterpolator() : x{}, y{}, d{}, l{}, mu{}, z{}, alpha{}, b{}, h{}, c{}, count(0), mode(2) {}

void CCurveInterpolator::SetPoints(const POINT* points, int n)
{
    count = 0;
    if (!points || n <= 0)
        return;
    count = std::min(n, kMaxPoints);
    for (int i = 0; i < count; ++i)
    {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
}

void CCurveInterpolator::SetPointsFromList(const CCurvePointList& list)
{
    count = std::min(list.Count(), kMaxPoints);
    for (int i = 0; i < count; ++i)
    {
        x[i] = list.At(i).x;
        y[i] = list.At(i).y;
    }
}

// The positions come from the list, not from the stored x and y; out needs room for the smaller of
// the two counts.
void CCurveInterpolator::GetPoints(POINT* out, const CCurvePointList& list) const
{
    if (!out)
        return;
    const int n = std::min(count, list.Count());
    for (int i = 0; i < n; ++i)
        out[i] = POINT{list.At(i).x, list.At(i).y};
}

void CCurveInterpolator::Prepare()
{
    if (mode == modeCosine || count < 2)
        return;
    const int n = count;
    for (int i = 0; i < n - 1; ++i)
        h[i] = x[i + 1] - x[i];
    bool sound = true;
    for (int i = 0; i < n - 1; ++i)
        sound = sound && h[i] > 0;
    if (!sound)
    {
        // Points that do not increase give no spline: the segments stay flat.
        std::fill(b, b + n, 0.0);
        std::fill(c, c + n, 0.0);
        std::fill(d, d + n, 0.0);
        return;
    }
    // From here a tridiagonal system is solved for c, forwards and then backwards, with c zero at
    // both ends. For (0,0), (1,1), (2,0): alpha[1] = -6, l[1] = 4, z[1] = -1.5, so c[1] = -1.5,
    // b[0] = 1.5 and d[0] = -0.5, which gives 1.5 - 0.5 = 1 at the middle point.
    for (int i = 1; i < n - 1; ++i)
        alpha[i] = 3 * (y[i + 1] - y[i]) / h[i] - 3 * (y[i] - y[i - 1]) / h[i - 1];
    l[0] = 1;
    mu[0] = 0;
    z[0] = 0;
    for (int i = 1; i < n - 1; ++i)
    {
        l[i] = 2 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    l[n - 1] = 1;
    z[n - 1] = 0;
    c[n - 1] = 0;
    for (int j = n - 2; j >= 0; --j)
    {
        c[j] = z[j] - mu[j] * c[j + 1];
        b[j] = (y[j + 1] - y[j]) / h[j] - h[j] * (c[j + 1] + 2 * c[j]) / 3;
        d[j] = (c[j + 1] - c[j]) / (3 * h[j]);
    }
}

double CCurveInterpolator::Evaluate(double at) const
{
    int segment = -1;
    // The last match wins: an inner point belongs to the segment that starts there, and the
    // equality test lets the final point count too. With x of 0, 5, 5, asking at 5 picks the
    // zero-width segment, which returns the last y.
    for (int i = 0; i < count - 1; ++i)
        if (at == x[i + 1] || (x[i] <= at && at < x[i + 1]))
            segment = i;
    if (segment < 0)
        return 0;
    const int i = segment;
    const double width = x[i + 1] - x[i];
    if (width <= 0)
        return y[i + 1];
    const double t = at - x[i];
    const double u = t / width;
    switch (mode)
    {
    case modeCosine:
    {
        const double w = (1 - std::cos(u * static_cast<double>(3.1415927f))) * 0.5;
        return (1 - w) * y[i] + w * y[i + 1];
    }
    case modeStraight:
        return (1 - u) * y[i] + u * y[i + 1];
    default:
        return y[i] + b[i] * t + c[i] * t * t + d[i] * t * t * t;
    }
}

void CCurveInterpolator::Sample(int* out, double yRange, double from, double to, double yMinimum, int n) const
{
    if (!out || n <= 0 || count < 1)
        return;
    const double low = x[0], high = x[count - 1];
    for (int i = 0; i < n; ++i)
    {
        double at = from + i * (to - from) / n;
        at = std::clamp(at, low, high);
        const double value = Evaluate(at);
        // Rows count downwards, so yMinimum lands on row n. With n = 100, yRange = 10, yMinimum =
        // 0 and value = 2.5 this is 100 - 25 + 0.5 = 75.5, cut to row 75.
        const double row = yRange != 0 ? n - (value - yMinimum) / yRange * n + 0.5 : 0.0;
        out[i] = std::isfinite(row) && std::fabs(row) < INT_MAX ? static_cast<int>(row) : 0;
    }
}

void CCurvePoint::MoveTo(int newX, int newY)
{
    x = newX;
    y = newY;
    left = x - halfSize;
    top = y - halfSize;
    right = x + halfSize;
    bottom = y + halfSize;
}

bool CCurvePoint::Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

bool CCurvePoint::HitTest(POINT p) const
{
    return p.x >= left - 5 && p.x < right + 5 && p.y >= top - 5 && p.y < bottom + 5;
}

int CCurvePointList::Insert(int px, int py)
{
    CCurvePoint point{};
    point.halfSize = 3;
    point.MoveTo(px, py);
    // A point with an x already in the list goes after its equals, and ascending order is kept.
    auto at = std::find_if(points.begin(), points.end(), [px](const CCurvePoint& q) { return q.x > px; });
    points.insert(at, point);
    return 1;
}

int CCurvePointList::RemoveAt(int index)
{
    if (index < 0 || index >= Count())
        return 0;
    points.erase(points.begin() + index);
    return 1;
}

int CCurvePointList::IndexOfX(int px) const
{
    for (int i = 0; i < Count(); ++i)
        if (points[static_cast<std::size_t>(i)].x == px)
            return i;
    return -1;
}

int CCurvePointList::HitTest(POINT p) const
{
    for (int i = 0; i < Count(); ++i)
        if (points[static_cast<std::size_t>(i)].HitTest(p))
            return i;
    return -1;
}

// Expands x as a continued fraction and keeps the last convergent within maxDenominator. For
// 3.14159 and a limit of 100 the terms 3 and 7 give 22/7; the next term, 15, would need 15 * 7 + 1
// = 106, so it stops there. NaN or a value beyond int gives 0/1.
void ApproximateRatio(double x, int maxDenominator, int* numerator, int* denominator)
{
    long long num = 0, den = 1;
    if (maxDenominator < 1)
        maxDenominator = 1;
    if (std::isfinite(x) && std::fabs(x) <= INT_MAX)
    {
        long long cn = 1, cd = 0, pn = 0, pd = 1;
        long long a = static_cast<long long>(x);
        // Convergents grow at least as fast as the Fibonacci numbers, so 64
        // steps pass any denominator an int can hold.
        for (int step = 0; step < 64; ++step)
        {
            const long long nn = a * cn + pn, nd = a * cd + pd;
            pn = cn;
            pd = cd;
            cn = nn;
            cd = nd;
            if (x == static_cast<double>(a))
                break;
            x = 1 / (x - static_cast<double>(a));
            if (!std::isfinite(x) || std::fabs(x) > INT_MAX)
                break;
            a = static_cast<long long>(x);
            // Negative x makes negative terms, so the limit is checked on both sides; -2.5 ends as
            // 5 over -2.
            if (a * cd + pd > maxDenominator || a * cd + pd < -maxDenominator)
                break;
        }
        num = cn;
        den = cd;
    }
    if (numerator)
        *numerator = static_cast<int>(num);
    if (denominator)
        *denominator = static_cast<int>(den);
}
