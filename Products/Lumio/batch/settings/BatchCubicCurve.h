// A tone curve's cache (CBatchCubicCurve): the table of level values of a
// cubic spline through control points over a width and a height, kept
// until the points or the sizes change. The exposure settings hold four,
// one per tone curve; the exposure filter computes them under the
// settings' lock.
//
//     CBatchCubicCurve curve;
//     curve.Compute(191, 197, 256, {{0, 0}, {96, 120}, {191, 197}});
//     const int* table = curve.GetTable(); // 256 levels, 0 .. 255
//
// No lock of its own.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

// A curve's control points in order: x from 0 to the width, y from 0 to
// the height, y growing upwards.
using CBatchPointList = std::vector<POINT>;

class CBatchCubicCurve
{
public:
    CBatchCubicCurve() = default;

    // Nothing more when the width, height, level count and points equal
    // those held and a table exists. Otherwise the points and sizes are
    // kept and a table of `levels` entries is built: entry i is the spline
    // at x = i × width / (levels − 1), scaled from 0 .. height to
    // 0 .. levels − 1 and held there (beyond the points' x range the end
    // points' values). A width, height or level count of 0 or less, or no
    // points, releases the table and the points.
    void Compute(int width, int height, int levels, const CBatchPointList& points);

    // The table, or null when none is computed.
    const int* GetTable() const { return m_table.empty() ? nullptr : m_table.data(); }
    int GetLevels() const { return m_levels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CBatchPointList& GetPoints() const { return m_points; }
    // How many tables were built since construction (a cache hit builds none).
    int GetBuildCount() const { return m_builds; }

private:
    void Release();

    int m_width = 0;
    int m_height = 0;
    int m_levels = 0;
    std::vector<int> m_table;
    CBatchPointList m_points;
    int m_builds = 0;
};
