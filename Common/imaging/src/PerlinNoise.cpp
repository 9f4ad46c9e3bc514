/*
 * Builds noise from a lattice of hashed numbers, smoothed over neighbouring cells, blended by
 * cosine between cells and summed over octaves. Init has to run first: it fixes the octave count,
 * fills a raw and a smoothed table per octave and prepares the column positions. GetValue then
 * samples a single point from the raw tables and smooths on the fly, while GetRow fills a whole
 * row from the prepared smoothed tables and columns.
 */
#include "Common/imaging/PerlinNoise.h"

#include "ParallelRows.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace
{
constexpr float kPi = 3.1415927f; // single precision, as the weights are computed
}

// Computes 1 + p * (1 + 1/2 + ... + 1/(count - 1)): count 4 with p 0.5 gives 1 + 0.5 * 1.8333 =
// 1.9167. Below two octaves the sum is empty and the result is 1.
float CPerlinNoise::GetAmplitudeBound(int count, float p)
{
    if (count < 2)
        return 1.0f;
    float sum = 0.0f;
    for (int i = 1; i < count; ++i)
        sum += 1.0f / float(i);
    return 1.0f + p * sum;
}

// Hashes a cell to a number from -1 to 1. The unnamed octave argument plays no part, so octaves
// share one lattice and differ in frequency and amplitude. Cell (0, 0) has m = 1376312589, which
// gives 1 - 1.2818 = -0.2818.
float CPerlinNoise2D::LatticeNoise(int x, int y, int)
{
    // 32-bit wrapping arithmetic throughout.
    std::uint32_t n = std::uint32_t(x) + 57u * std::uint32_t(y);
    n = n ^ (n << 13);
    const std::uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return float(1.0 - double(m) / 1073741824.0);
}

float CPerlinNoise2D::SmoothedNoise(int x, int y, int octave)
{
    if (octave < 0 || size_t(octave) >= tables.size() || !tables[size_t(octave)])
        return 0.0f;
    // The weights 1/4, four times 1/8 and four times 1/16 add up to 1, so smoothing keeps the
    // range. Neighbours are read unchecked: x must lie in 1..stride - 2 and y in 1..rows - 2.
    const float* t = tables[size_t(octave)].get();
    auto T = [&](int c, int r) { return t[size_t(r) * size_t(stride) + size_t(c)]; };
    return T(x, y) / 4 + (T(x - 1, y) + T(x + 1, y) + T(x, y - 1) + T(x, y + 1)) / 8 +
           (T(x - 1, y - 1) + T(x + 1, y - 1) + T(x - 1, y + 1) + T(x + 1, y + 1)) / 16;
}

float CPerlinNoise2D::InterpolatedNoise(float x, float y, int octave)
{
    // Truncation equals floor only for coordinates at or above 0, which GetValue ensures before it
    // calls.
    const int ix = int(x), iy = int(y);
    const float fx = x - float(ix), fy = y - float(iy);
    const float a = SmoothedNoise(ix + margin, iy + margin, octave);
    const float b = SmoothedNoise(ix + margin + 1, iy + margin, octave);
    const float c = SmoothedNoise(ix + margin, iy + margin + 1, octave);
    const float d = SmoothedNoise(ix + margin + 1, iy + margin + 1, octave);
    const float wx = (1.0f - std::cos(fx * kPi)) / 2, wy = (1.0f - std::cos(fy * kPi)) / 2;
    return (a * (1 - wx) + b * wx) * (1 - wy) + (c * (1 - wx) + d * wx) * wy;
}

float CPerlinNoise2D::GetValue(float x, float y)
{
    float sum = 0.0f;
    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = frequencies[size_t(i)];
        const float fx = f * x, fy = f * y;
        // An octave whose scaled position falls outside adds nothing. Both bounds are strict, so a
        // point with x = 0 or y = 0 has the value 0.
        if (0 < fx && fx < float(width) && 0 < fy && fy < float(height))
            sum += amplitudes[size_t(i)] * InterpolatedNoise(fx, fy, i);
    }
    return sum;
}

namespace perlinrows
{
template <class Weight>
Weight Axis(float f, int at, int size)
{
    // With f 0.25, at 6 and size 100, v is 1.5: inside, cell 1, weight (1 - cos(pi / 2)) / 2 =
    // 0.5.
    const float v = f * float(at);
    const int cell = int(v);
    const float frac = v - float(cell);
    return Weight{0 < v && v < float(size), cell, (1.0f - std::cos(frac * kPi)) / 2};
}
} // namespace perlinrows

void CPerlinNoise2D::GetRow(int y, int count, float* out) const
{
    for (int x = 0; x < count; ++x)
        out[x] = 0.0f;
    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = frequencies[size_t(i)], amplitude = amplitudes[size_t(i)];
        const AxisWeight row = perlinrows::Axis<AxisWeight>(f, y, height);
        if (!row.inside || size_t(i) >= smoothed.size())
            continue;
        const AxisWeight* across = columns[size_t(i)].data();
        // The column positions cover width entries, so pixels from width on keep the 0 set above.
        const int n = std::min(count, width);
        const float* s0 = smoothed[size_t(i)].get() + size_t(row.cell + margin) * size_t(stride) + size_t(margin);
        const float* s1 = s0 + stride;
        const float wy = row.weight;
        for (int x = 0; x < n; ++x)
        {
            const AxisWeight& column = across[x];
            if (!column.inside)
                continue;
            const float wx = column.weight;
            const float a = s0[column.cell], b = s0[column.cell + 1], c = s1[column.cell], d = s1[column.cell + 1];
            out[x] += amplitude * ((a * (1 - wx) + b * wx) * (1 - wy) + (c * (1 - wx) + d * wx) * wy);
        }
    }
}

int CPerlinNoise2D::Init()
{
    tables.clear();
    smoothed.clear();
    columns.clear();
    const int asked = octaveCount < 0 ? 0 : octaveCount;
    frequencies.reset(new (std::nothrow) float[size_t(asked) + 1]);
    if (!frequencies)
        return 0;
    int kept = asked;
    for (int i = 0; i < asked; ++i)
    {
        // Frequencies grow with the square of the octave number: 0.01 gives 0.01, 0.04, 0.09. The
        // first one over the limit ends the list, and octaveCount itself is lowered to match.
        frequencies[size_t(i)] = float((i + 1) * (i + 1)) * frequency;
        // A frequency not above 0 keeps no octave either: its lattice would
        // need margins without end (1 / frequency) and sample nothing.
        if (frequencies[size_t(i)] > kHighestFrequency || !(frequency > 0.0f))
        {
            kept = i;
            break;
        }
    }
    octaveCount = kept;
    amplitudes.reset(new (std::nothrow) float[size_t(kept) + 1]);
    if (!amplitudes)
        return 0;
    for (int i = 0; i < kept; ++i)
        amplitudes[size_t(i)] = i == 0 ? persistence : amplitudes[size_t(i - 1)] * persistence;
    if (kept == 0)
        return 1;
    // A frequency of 0.25 gives a margin of 2 + 4 = 6, so width 100 makes a stride of 112. At
    // least 2 is needed: sampling reads up to column width + margin, and smoothing that cell reads
    // one further.
    margin = 2 - int(-1.0f / frequency);
    stride = width + 2 * margin;
    rows = height + 2 * margin;
    tableSize = stride * rows;
    if (width <= 0 || height <= 0 || (long long)stride * rows > (1LL << 31) - 1)
        return 0;
    for (int octave = 0; octave < kept; ++octave)
    {
        std::unique_ptr<float[]> table(new (std::nothrow) float[size_t(tableSize)]);
        if (!table)
        {
            tables.clear();
            return 0;
        }
        float* t = table.get();
        kernels::ParallelFor(0, rows, 0, [&](int r, int) {
            for (int c = 0; c < stride; ++c)
                t[size_t(r) * size_t(stride) + size_t(c)] = LatticeNoise(c, r, octave);
        });
        tables.push_back(std::move(table));
    }
    // The smoothed values of the inner cells, the ones sampling reads.
    for (int octave = 0; octave < kept; ++octave)
    {
        // The outermost ring stays unset, as its cells lack a full neighbourhood. SmoothedNoise
        // reads the raw tables, so they have to be filled before this loop.
        std::unique_ptr<float[]> table(new (std::nothrow) float[size_t(tableSize)]);
        if (!table)
        {
            tables.clear();
            smoothed.clear();
            return 0;
        }
        float* t = table.get();
        kernels::ParallelFor(1, rows - 1, 0, [&](int r, int) {
            for (int c = 1; c < stride - 1; ++c)
                t[size_t(r) * size_t(stride) + size_t(c)] = SmoothedNoise(c, r, octave);
        });
        smoothed.push_back(std::move(table));
        std::vector<AxisWeight> across(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            across[size_t(x)] = perlinrows::Axis<AxisWeight>(frequencies[size_t(octave)], x, width);
        columns.push_back(std::move(across));
    }
    return 1;
}
