/*
 * Maps each grey level of the first picture to the second's mean grey at the same pixels,
 * totalling per level, then averaging.
 */
#include "Products/Lumio/compare/ToneCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace compare
{
bool ToneCurve(const CDIBPtr& first, const CDIBPtr& second, std::vector<int>& curve)
{
    // Cleared before the checks, so a false return leaves the curve empty.
    curve.clear();
    if (first.IsNull() || second.IsNull())
        return false;
    const CDIB& a = *first;
    const CDIB& b = *second;
    if (a.GetBitCount() != 24 || b.GetBitCount() != 24 || a.GetWidth() != b.GetWidth() ||
        a.GetHeight() != b.GetHeight())
        return false;
    std::array<long long, kToneCurveLevels> sum{};
    std::array<long long, kToneCurveLevels> count{};
    for (int row = 0; row < a.GetHeight(); ++row)
    {
        const BYTE* p = a.GetScanLine(row);
        const BYTE* q = b.GetScanLine(row);
        if (!p || !q)
            continue;
        for (int x = 0; x < a.GetWidth(); ++x, p += 3, q += 3)
        {
            // Bytes run blue, green, red: 10, 20, 30 gives 21.9, so level 21.
            const int level = std::min(int(std::floor(0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2])), kToneCurveLevels - 1);
            sum[size_t(level)] += int(std::floor(0.3 * q[2] + 0.59 * q[1] + 0.11 * q[0]));
            count[size_t(level)] += 1;
        }
    }
    curve.resize(kToneCurveLevels);
    // Ascending order matters: a level without pixels copies the finished one below it, or 0 at
    // level 0. Means truncate: 7 / 2 gives 3.
    for (int i = 0; i < kToneCurveLevels; ++i)
        curve[size_t(i)] = count[size_t(i)] ? int(sum[size_t(i)] / count[size_t(i)]) : (i == 0 ? 0 : curve[size_t(i - 1)]);
    return true;
}
} // namespace compare
