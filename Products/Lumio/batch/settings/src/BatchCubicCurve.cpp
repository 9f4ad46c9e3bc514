// The tone curve cache (BatchCubicCurve.h) over the natural cubic spline of
// Common/foundation/CurveInterpolator.h.
#include "Products/Lumio/batch/settings/BatchCubicCurve.h"

#include "Common/foundation/CurveInterpolator.h"

#include <algorithm>
#include <cmath>

namespace
{
bool SamePoints(const CBatchPointList& a, const CBatchPointList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}
} // namespace

void CBatchCubicCurve::Release()
{
    m_table.clear();
    m_table.shrink_to_fit();
    m_points.clear();
}

void CBatchCubicCurve::Compute(int width, int height, int levels, const CBatchPointList& points)
{
    if (width <= 0 || height <= 0 || levels <= 0 || points.empty())
    {
        Release();
        m_width = width;
        m_height = height;
        m_levels = levels;
        return;
    }
    // The level count is compared too: a table of 256 levels must not serve
    // a 16-bit picture's 65536.
    if (!m_table.empty() && width == m_width && height == m_height && levels == m_levels &&
        SamePoints(points, m_points))
        return;
    m_points = points;
    m_width = width;
    m_height = height;
    m_levels = levels;
    ++m_builds;

    // The spline wants x strictly increasing: the points in x order, the
    // first of equal x kept (a profile's points are neither sorted nor unique).
    CBatchPointList sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const POINT& a, const POINT& b) { return a.x < b.x; });
    sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const POINT& a, const POINT& b) { return a.x == b.x; }),
                 sorted.end());
    if (sorted.size() > static_cast<size_t>(CCurveInterpolator::kMaxPoints))
        sorted.resize(CCurveInterpolator::kMaxPoints);
    CCurveInterpolator spline;
    spline.SetMode(CCurveInterpolator::modeSpline);
    spline.SetPoints(sorted.data(), static_cast<int>(sorted.size()));
    spline.Prepare();

    const double top = levels - 1;
    const double first = sorted.front().x;
    const double last = sorted.back().x;
    m_table.assign(static_cast<size_t>(levels), 0);
    for (int i = 0; i < levels; ++i)
    {
        const double x = levels > 1 ? static_cast<double>(i) * width / top : 0.0;
        double y;
        if (sorted.size() == 1 || x <= first)
            y = sorted.front().y;
        else if (x >= last)
            y = sorted.back().y;
        else
            y = spline.Evaluate(x);
        const double level = std::floor(y / height * top + 0.5);
        m_table[static_cast<size_t>(i)] = static_cast<int>(std::clamp(level, 0.0, top));
    }
}
