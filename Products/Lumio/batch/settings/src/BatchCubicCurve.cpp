// The tone curve's table (BatchCubicCurve.h) over the editor's own spline
// and sampling (Common/foundation/CurveInterpolator.h).
#include "Products/Lumio/batch/settings/BatchCubicCurve.h"

#include "Common/foundation/CurveInterpolator.h"

#include <algorithm>
#include <new>

namespace
{
bool SamePoints(const CBatchPointList& a, const CBatchPointList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}
} // namespace

void BatchCubicCurve::Clear()
{
    m_width = m_height = m_length = 0;
    m_values.clear();
    m_values.shrink_to_fit();
    m_points.clear();
}

void BatchCubicCurve::Compute(int width, int height, int length, const CBatchPointList& points)
{
    if (width <= 0 || height <= 0 || length <= 0 || points.empty())
    {
        Clear();
        return;
    }
    // The length is part of the key: a table of 256 levels must never serve
    // a picture of 16 bits a channel, whose curves look up 65,536.
    if (!m_values.empty() && width == m_width && height == m_height && length == m_length &&
        SamePoints(points, m_points))
        return;
    Clear();
    m_width = width;
    m_height = height;
    m_length = length;
    m_points = points;

    // The editor's list: each point before the first with a greater x.
    CCurvePointList list;
    for (const POINT& p : m_points)
        list.Insert(p.x, p.y);
    CCurveInterpolator spline;
    spline.SetMode(CCurveInterpolator::modeSpline);
    spline.SetPointsFromList(list); // the first 256
    spline.Prepare();
    if (length >= kLengthLimit)
        return;
    try
    {
        m_values.assign(static_cast<size_t>(length), 0);
    }
    catch (const std::bad_alloc&)
    {
        m_values.clear();
        return;
    }
    spline.Sample(m_values.data(), /*yRange=*/height, /*from=*/0, /*to=*/width, /*yMinimum=*/0, length);
    ++m_builds;
}
