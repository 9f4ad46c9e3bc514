/*
 * Fills the output by reading pixels from other places of the input; the water effect also darkens
 * what it copies. CMirror and CBathroomWindow only work out which column or row to read and leave
 * the copying to CopyColumns or CopyRowsFrom. CWater runs its rows through ForEachIndex itself,
 * while CPixelExplosion uses a plain loop because its pixels draw from one random sequence in
 * order. Input and output must be separate pictures, since a place already written may still be
 * needed as a source.
 */
#include "Common/imaging/effects/Displacement.h"

#include "Platform/win32/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace effects;

namespace
{
// Every row with each output column j read from input column from[j].
bool CopyColumns(const EffectPicture& out, const EffectPicture& in, const std::vector<int>& from,
                 const CFilterParams& p, int runners)
{
    const int w = in.Width(), h = in.Height();
    // Runs of columns that read themselves are copied at once.
    std::vector<int> runEnd(size_t(w) + 1, 0);
    // Filled from the right, so an entry can take over its right neighbour's run end; an entry
    // equal to its own index marks a column that reads elsewhere. With from = {2, 1, 2, 3} the
    // ends are {0, 4, 4, 4}: column 0 is copied alone, columns 1 to 3 in one go.
    for (int j = w - 1; j >= 0; --j)
        runEnd[size_t(j)] = from[size_t(j)] == j ? (j + 1 < w && from[size_t(j) + 1] == j + 1 ? runEnd[size_t(j) + 1] : j + 1) : j;
    return ForEachIndex(h, runners, p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        BYTE* d = out.Row(y);
        for (int j = 0; j < w;)
        {
            if (runEnd[size_t(j)] > j)
            {
                std::memcpy(d + 3 * size_t(j), s + 3 * size_t(j), 3 * size_t(runEnd[size_t(j)] - j));
                j = runEnd[size_t(j)];
                continue;
            }
            std::memcpy(d + 3 * size_t(j), s + 3 * size_t(from[size_t(j)]), 3);
            ++j;
        }
    });
}

// Every row i read from input row from(i).
template <class From>
bool CopyRowsFrom(const EffectPicture& out, const EffectPicture& in, From from, const CFilterParams& p, int runners)
{
    const int h = in.Height();
    const size_t bytes = size_t(in.Width()) * 3;
    return ForEachIndex(h, runners, p, 0, h, [&](int i) { std::memcpy(out.Row(i), in.Row(from(i)), bytes); });
}
} // namespace

bool CMirror::Compute(const EffectPicture& out, const EffectPicture& in, CMirrorParams& p)
{
    const double f = std::clamp(p.position, 1, 1000) * 0.001;
    const int w = in.Width(), h = in.Height();
    // At position 1000 the line falls at w or h, past the last index, so nothing is mirrored.
    const int mx = int(f * w), my = int(f * h);
    if (p.verticalLine)
    {
        // The source column of each output column, the same on every row.
        std::vector<int> from(size_t(w) + 1);
        for (int j = 0; j < w; ++j)
        {
            // The narrower side is overwritten, which keeps 2 * mx - j inside the picture. At
            // width 100, mx = 30 makes columns 0 to 30 read 60 down to 30, and mx = 70 makes
            // columns 70 to 99 read 70 down to 41.
            const bool mirrored = mx < w / 2 ? j <= mx : j >= mx;
            from[size_t(j)] = mirrored ? 2 * mx - j : j;
        }
        return CopyColumns(out, in, from, p, RunnersOf(*this));
    }
    return CopyRowsFrom(
        out, in,
        [&](int i) {
            const bool mirrored = my < h / 2 ? i <= my : i >= my;
            return mirrored ? 2 * my - i : i;
        },
        p, RunnersOf(*this));
}

bool CBathroomWindow::Compute(const EffectPicture& out, const EffectPicture& in, CBathroomWindowParams& p)
{
    const int strip = std::clamp(p.stripSize, 1, 20);
    const int w = in.Width(), h = in.Height();
    // At least one pixel, since sourceOf takes a remainder by 2 * f.
    const int f = std::max(1, int(strip * 0.01 * (p.horizontalStrips ? h : w)));
    auto sourceOf = [f](int i, int count) {
        // Within a block of 2 * f the offset runs from -f to f - 1, so the source moves two pixels
        // for each output pixel. With f = 5, 10 reads 5, 15 reads itself and 19 reads 23. A source
        // outside the picture, such as -5 for 0, leaves the pixel in place.
        const int o = i % (2 * f) - f;
        return i + o < 0 || i + o >= count ? i : i + o;
    };
    if (p.horizontalStrips)
        return CopyRowsFrom(out, in, [&](int i) { return sourceOf(i, h); }, p, RunnersOf(*this));
    std::vector<int> from(size_t(w) + 1);
    for (int j = 0; j < w; ++j)
        from[size_t(j)] = sourceOf(j, w);
    return CopyColumns(out, in, from, p, RunnersOf(*this));
}

bool CPixelExplosion::Compute(const EffectPicture& out, const EffectPicture& in, CPixelExplosionParams& p)
{
    const int cxSetting = std::clamp(p.centerX, 1, 1000), cySetting = std::clamp(p.centerY, 1, 1000);
    const int strength = std::clamp(p.strength, 1, 100);
    const int seed = std::clamp(p.randomSeed, 1, 999);
    // Reseeding on each run makes the same seed repeat the same scatter.
    win32::Srand(unsigned(seed));
    const int w = in.Width(), h = in.Height();
    const int cx = int(cxSetting * 0.001 * w), cy = int(cySetting * 0.001 * h);
    // The width of the scatter in pixels: 800 by 600 has a diagonal of 1000, so strength 40 gives
    // 50. A draw divided by q then yields whole steps from 0 to about 50, and taking off half
    // centres them on the pixel's own distance.
    const double L = std::sqrt(double(w) * w + double(h) * h) * (strength * 0.00125);
    // The scatter is held to the generator's range, so the divisor is at least 1.
    const int q = int(win32::kRandMax / std::min(L, double(win32::kRandMax)));
    const double half = L * 0.5;
    const bool inX = p.scatterHorizontally != 0, inY = p.scatterVertically != 0;
    for (int i = 0; i < h; ++i)
    {
        const int dy = i - cy;
        BYTE* d = out.Row(i);
        for (int j = 0; j < w; ++j, d += 3)
        {
            const int dx = j - cx;
            const double angle = std::atan2(double(dy), double(dx));
            const int t = win32::Rand(); // one draw a pixel, whatever moves
            int sx = j, sy = i;
            if (inX || inY)
            {
                const double r = std::sqrt(double(dx) * dx + double(dy) * dy) + double(t / q) - half;
                if (inX)
                {
                    // A negative r lands on the opposite side of the centre. Each axis is checked
                    // alone, so a pixel may take a new column and still keep its row.
                    const int x = int(std::cos(angle) * r) + cx;
                    if (x >= 0 && x < w)
                        sx = x;
                }
                if (inY)
                {
                    const int y = int(std::sin(angle) * r) + cy;
                    if (y >= 0 && y < h)
                        sy = y;
                }
            }
            std::memcpy(d, in.At(sx, sy), 3);
        }
        if (!ReportRow(p, i, h))
            return false;
    }
    return true;
}

bool CWater::Compute(const EffectPicture& out, const EffectPicture& in, CWaterParams& p)
{
    const int w = in.Width(), h = in.Height();
    const int E = int(p.waterHeight * 0.01 * h);
    // Rows up to E mirror the rows beyond it: with E = 40, row 30 reads row 50 before the wave
    // offset a is taken off.
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int i) {
        if (i > E)
            std::memcpy(out.Row(i), in.Row(i), size_t(w) * 3);
        else
        {
            // Row 0 (and every row of a water line at 0, where the row
            // formulas would divide 0 by 0) moves nothing and darkens by 20.
            long long a = 0;
            long double b = 0;
            if (i > 0 && E > 0)
            {
                const long double g = (long double)i / E;
                // The wave grows away from the water line: b equals the amplitude at row E and
                // twice that at half of E.
                b = p.amplitude / g;
                const long double k = p.waveLength / (p.waveDensity * g);
                const long double v = b * std::sin(i / (k * k));
                // Converting NaN or an infinity to an integer is undefined, and a wave length of 0
                // leads to the sine of infinity, which is NaN.
                a = std::isfinite(double(v)) && std::fabs(double(v)) < 1e15 ? (long long)v : 0;
            }
            // A wave that pushes the source off the picture is dropped, and its extra darkening
            // with it. The mirrored row can still lie past the end, where the clamp repeats the
            // last row: E = 80, i = 10 and h = 100 give 150, held to 99.
            if (2LL * E - a - i < 0)
                a = 0;
            if (2LL * E - a - i > h)
                a = 0;
            const int s = int(std::clamp<long long>(2LL * E - a - i, 0, h - 1));
            long long dark = 0;
            if (a != 0 && b != 0)
            {
                // a / b is roughly the sine, so with a positive darkness only its positive half
                // adds to the fixed 20. Darkness 30, a = 5 and b = 10 give 15, a delta of -35.
                const long double v = p.darkness * a / b;
                dark = std::isfinite(double(v)) && std::fabs(double(v)) < 1e15 ? (long long)v : 0;
            }
            const int delta = int(std::clamp<long long>(-std::max(0LL, dark) - 20, -1000, 0));
            const BYTE* src = in.Row(s);
            BYTE* d = out.Row(i);
            for (int x = 0; x < 3 * w; ++x)
                d[x] = ClampByte(src[x] + delta);
        }
    });
}
