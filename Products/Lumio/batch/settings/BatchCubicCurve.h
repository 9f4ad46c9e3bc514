// A tone curve's table (BatchCubicCurve): the natural cubic spline through
// the points a curve editor of a width and a height holds, sampled into a
// table of levels exactly as the editor ("CurveControl", message 1038)
// samples its own curve, and kept until the points, the sizes or the table
// length change. The exposure settings hold four, one per tone curve; the
// exposure filter computes them under the settings' lock.
//
//     BatchCubicCurve curve;
//     curve.Compute(191, 197, 256, {{0, 197}, {96, 80}, {191, 0}});
//     const int* table = curve.GetValues(); // 256 entries; null when none
//
// No lock of its own.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

// A curve's points in the editor's pixels: x from 0 (left) to the width, y
// from 0 (top) to the height, y growing downwards; so (0, height) and
// (width, 0) are the identity's two ends.
using CBatchPointList = std::vector<POINT>;

class BatchCubicCurve
{
public:
    // A table length from which on no table is made.
    static constexpr int kLengthLimit = 1 << 30;

    BatchCubicCurve() = default;

    // Nothing more when a table exists for the same width, height, length
    // and points (equal in order). Otherwise the sizes and a copy of the
    // points are kept and the table is built: the points inserted in x
    // order (one with an x already held goes after it; of more than 256 the
    // first 256 in that order), the spline through them, and entry i =
    // (int)(L − S(x) × L / H + 0.5) at x = i × W / L held to the points' x
    // range; so the top edge gives L, the bottom 0. A width, height or
    // length of 0 or less, or no points, clears everything; a length of
    // kLengthLimit or more (or memory refused) keeps the sizes and points
    // but no table.
    void Compute(int width, int height, int length, const CBatchPointList& points);
    // Sizes 0, no table, no points.
    void Clear();

    // The table of GetLength() entries, or null.
    const int* GetValues() const { return m_values.empty() ? nullptr : m_values.data(); }
    int GetLength() const { return m_length; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CBatchPointList& GetPoints() const { return m_points; }
    // How many tables were built since construction (a kept table builds none).
    int GetBuildCount() const { return m_builds; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_length = 0;
    std::vector<int> m_values;
    CBatchPointList m_points;
    int m_builds = 0;
};
