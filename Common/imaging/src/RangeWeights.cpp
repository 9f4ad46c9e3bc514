/*
 * Smooths single samples by their neighbourhood, either by nested medians over a 5 × 5 cross of
 * taps or by a mean whose weights depend on how far each tap's value lies from the centre's. Init
 * sizes the weight table, one of the Set methods fills it, and the mean methods then read it
 * through the pointer weights, so they must run in that order. Row versions split a row into edge
 * columns, done one at a time with clipping, and inner columns, done by a faster loop. When a
 * mean's weights sum to 0 it falls back to the median. Throughout, rows is centred on the current
 * row: rows[0] is row y and rows[-1] the stored row before it.
 */
#include "Common/imaging/RangeWeights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>
#include <type_traits>

namespace
{
template <typename T>
[[gnu::always_inline]] inline T MedianOf3(T a, T b, T c)
{
    // Clamps c between the smaller and the larger of a and b. For 5, 1, 3 the pair gives 1 and 5,
    // min(5, 3) is 3 and max(1, 3) is 3.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The middle of five values by a fixed net of comparisons (no branches, no
// call: the pyramid takes it four times a sample).
template <typename T>
[[gnu::always_inline]] inline T MedianOf5(T v[5])
{
    // The net works on copies, so the caller's array keeps its order.
    T a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
    auto order = [](T& x, T& y) {
        const T lo = std::min(x, y), hi = std::max(x, y);
        x = lo, y = hi;
    };
    order(a, b); // a <= b
    order(c, d); // c <= d
    // The least of four has three values at or above it, and the greatest of four has three at or
    // below it. Dropping one from each side of the median leaves the median of five as the median
    // of the remaining three.
    order(a, c); // a is the least of a-d: not the median
    order(b, d); // d is the greatest of a-d: not the median
    // The median of b, c, e: the two left of a-d and the fifth.
    return MedianOf3(b, c, e);
}

// MedianOf5 of five values given one by one, the same net.
template <typename T>
[[gnu::always_inline]] inline T MedianOf5(T a, T b, T c, T d, T e)
{
    const T a1 = std::min(a, b), b1 = std::max(a, b);
    const T c1 = std::min(c, d), d1 = std::max(c, d);
    // Here the least and greatest of the four are never formed, as only the two middle candidates
    // go on to MedianOf3.
    const T b2 = std::min(b1, d1);
    const T c2 = std::max(a1, c1);
    return MedianOf3(b2, c2, e);
}

// Takes the median along four lines of five taps through the pixel, pairs them as upright with one
// diagonal and level with the other, and lets the centre vote in each pair and again at the end.
// Width and height must be at least 1 for the clamps to have a valid range.
template <typename Sample>
int NeighbourhoodMedian(const Sample* const* rows, int x, int y, int width, int height)
{
    auto at = [&](int dx, int dy) {
        // Clamps in picture coordinates and then goes back to an offset from y, so a tap outside
        // repeats the edge row. With y = 0 and dy = -2 the offset is 0, and rows[-2] is never
        // touched.
        const int row = std::clamp(y + dy, 0, height - 1) - y;
        return static_cast<int>(rows[row][std::clamp(x + dx, 0, width - 1)]);
    };
    int horizontal[5], vertical[5], first[5], second[5];
    for (int k = -2; k <= 2; ++k)
    {
        horizontal[k + 2] = at(k, 0);
        vertical[k + 2] = at(0, k);
        first[k + 2] = at(k, k);
        second[k + 2] = at(-k, k);
    }
    const int c = at(0, 0);
    const int m1 = MedianOf3(c, MedianOf5(vertical), MedianOf5(first));
    const int m2 = MedianOf3(c, MedianOf5(horizontal), MedianOf5(second));
    return MedianOf3(c, m1, m2);
}
// A whole row: away from the picture's edges the taps are read straight
// from the rows, every column alike (the loop goes across many at once).
template <typename Sample>
void NeighbourhoodMedianRow(const Sample* const* rows, int y, int width, int height, int* out)
{
    // Columns 0 and 1 need clamping on the left. If the row is too near the top or bottom, the
    // middle loop is skipped and the last loop does the rest of the row with clamping.
    int x = 0;
    for (; x < std::min(2, width); ++x)
        out[x] = NeighbourhoodMedian(rows, x, y, width, height);
    if (y >= 2 && y + 2 < height)
    {
        const Sample *a = rows[-2], *b = rows[-1], *c = rows[0], *d = rows[1], *e = rows[2];
        for (; x < width - 2; ++x)
        {
            // The medians stay in the sample's own type and widen to int on the store, which keeps
            // the vector lanes narrow. The taps must match those of NeighbourhoodMedian, or a row
            // would show a seam at its edge columns.
            const Sample centre = c[x];
            const Sample m1 = MedianOf3(centre, MedianOf5(a[x], b[x], c[x], d[x], e[x]),
                                        MedianOf5(a[x - 2], b[x - 1], c[x], d[x + 1], e[x + 2]));
            const Sample m2 = MedianOf3(centre, MedianOf5(c[x - 2], c[x - 1], c[x], c[x + 1], c[x + 2]),
                                        MedianOf5(a[x + 2], b[x + 1], c[x], d[x - 1], e[x - 2]));
            out[x] = MedianOf3(centre, m1, m2);
        }
    }
    for (; x < width; ++x)
        out[x] = NeighbourhoodMedian(rows, x, y, width, height);
}
} // namespace

// The caller must supply the row pointers from rows[-2] to rows[2] as far as those rows lie inside
// the picture.
void IP_NeighbourhoodMedianRow8(const BYTE* const* rows, int y, int width, int height, int* out)
{
    NeighbourhoodMedianRow(rows, y, width, height, out);
}

void IP_NeighbourhoodMedianRow16(const WORD* const* rows, int y, int width, int height, int* out)
{
    NeighbourhoodMedianRow(rows, y, width, height, out);
}

int IP_NeighbourhoodMedian8(const BYTE* const* rows, int x, int y, int width, int height)
{
    return NeighbourhoodMedian(rows, x, y, width, height);
}

int IP_NeighbourhoodMedian16(const WORD* const* rows, int x, int y, int width, int height)
{
    return NeighbourhoodMedian(rows, x, y, width, height);
}

// Makes room for differences from -count to count and points weights at the middle entry, so that
// a signed difference indexes it directly. With count = 255 there are 511 entries and
// weights[-255] is storage[0]. The means don't check the index, so count must be at least the
// largest difference between two samples.
void RangeWeightTable::Init(int count)
{
    kind = kOneDimensional;
    n = count;
    size2D = 0;
    storage.assign(static_cast<size_t>(2 * n + 1), 0);
    weights = storage.data() + n;
    rows2D.clear();
}

void RangeWeightTable::Free()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Init must run again before the table is used.
    std::vector<int>().swap(storage);
    weights = nullptr;
    std::vector<std::vector<int>>().swap(rows2D);
    n = 0;
    size2D = 0;
}

// Equal weights up to the radius turn the weighted mean into a plain average of the taps whose
// value is within radius of the centre's.
void RangeWeightTable::SetStep(int radius)
{
    kind = kOneDimensional;
    for (int d = -n; d <= n; ++d)
        storage[d + n] = std::abs(d) <= radius ? 1 : 0;
}

void RangeWeightTable::SetPower(int shift, double b, double c)
{
    kind = kOneDimensional;
    const double one = std::ldexp(1.0, shift);
    // The centre is set apart because b = 0 would make its quotient 0 / 0. With shift 12, b = 10
    // and c = 1, a difference of 10 gives 2 to the power -1, so 2048 out of 4096.
    for (int d = -n; d <= n; ++d)
        storage[d + n] = d == 0 ? static_cast<int>(one) : static_cast<int>(std::pow(std::abs(d) / b + 1, -c) * one);
}

void RangeWeightTable::SetGaussian(int shift, double base, double sigma)
{
    kind = kOneDimensional;
    const double one = std::ldexp(1.0, shift);
    for (int d = -n; d <= n; ++d)
    {
        // The difference is taken as a fraction of n, so sigma is relative to the table's range
        // and must not be 0. With base 2, sigma 1 and shift 12, the weight is 4096 at d = 0 and
        // 2048 at d = n.
        const double t = double(d) / n;
        storage[d + n] = static_cast<int>(std::pow(base, -(t * t) / (sigma * sigma)) * one);
    }
}

void RangeWeightTable::SetGaussian2D(int shift, double base, double b, double c, int size)
{
    kind = kTwoDimensional;
    size2D = size;
    const double one = std::ldexp(1.0, shift);
    // One full difference table for each pair of distances (i, j), stored at i * (size + 1) + j.
    // Size 5 with n = 255 makes 36 tables of 511 entries. Size must not be 0, since the exponent
    // divides by its square.
    rows2D.assign(static_cast<size_t>(size + 1) * (size + 1), std::vector<int>(static_cast<size_t>(2 * n + 1)));
    for (int i = 0; i <= size; ++i)
        for (int j = 0; j <= size; ++j)
            for (int d = -n; d <= n; ++d)
            {
                const double t = double(d) / n;
                const double exponent =
                    -double(i * i + j * j) / (double(size) * size) / (2 * c * c) - (t * t) / (b * b);
                rows2D[static_cast<size_t>(i) * (size + 1) + j][d + n] =
                    static_cast<int>(std::pow(base, exponent) * one);
            }
}

template <typename Sample>
int RangeWeightTable::WeightedMean(const Sample* const* rows, int x, int y, int width, int height, int r,
                                   const int* mask) const
{
    const int c = rows[0][x];
    unsigned long long sumW = 0, sumWV = 0;
    // The window is cut to the picture rather than clamped, so edge pixels average fewer taps and
    // no sample counts twice.
    const int top = std::max(-r, -y), bottom = std::min(r, height - 1 - y);
    const int left = std::max(0, x - r), right = std::min(x + r, width - 1);
    for (int k = top; k <= bottom; ++k)
    {
        const Sample* row = rows[k];
        // The mask is a square of side 2r + 1 addressed by offset from the centre, so clipping the
        // window doesn't shift it.
        const int* maskRow = mask + static_cast<size_t>(k + r) * (2 * r + 1);
        for (int column = left; column <= right; ++column)
        {
            if (!maskRow[column - x + r])
                continue;
            const int v = row[column];
            const unsigned w = static_cast<unsigned>(weights[c - v]);
            sumW += w;
            sumWV += static_cast<unsigned long long>(v) * w;
        }
    }
    if (sumW == 0)
        return NeighbourhoodMedian(rows, x, y, width, height);
    // Adding half the divisor rounds to nearest. Values 10 and 13 with weights 3 and 1 give (43 +
    // 2) / 4 = 11.
    return static_cast<int>((sumWV + sumW / 2) / sumW);
}

namespace
{
// One tap of the mask with its row already looked up. It holds a pointer into the rows round one
// y, so the list must be rebuilt for every row.
template <typename Sample>
struct DiskTap
{
    const Sample* row;
    int dx;
};

// Bytes' weighted means for x in [from, to), eight at a time: 32-bit sums
// (the caller has checked that they fit), the weights gathered by value
// difference, the quotients in double precision as in the one-at-a-time
// loop. Lanes whose weights sum to 0 are written as -1 for the caller to
// fill; the columns past the last whole eight are left to it. Answers the
// first column not done.
__attribute__((target("avx2"))) int WeightedMeanBytesAvx2(const BYTE* centre, const DiskTap<BYTE>* taps, int count,
                                                          const int* weights, int from, int to, int* out)
{
    int x = from;
    for (; x + 8 <= to; x += 8)
    {
        const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(centre + x)));
        __m256i sumW = _mm256_setzero_si256(), sumWV = _mm256_setzero_si256();
        for (int k = 0; k < count; ++k)
        {
            // Loads exactly eight bytes, so with x + 8 <= to the farthest tap read is still inside
            // the row.
            const __m256i v = _mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(taps[k].row + x + taps[k].dx)));
            const __m256i w = _mm256_i32gather_epi32(weights, _mm256_sub_epi32(c, v), 4);
            sumW = _mm256_add_epi32(sumW, w);
            sumWV = _mm256_add_epi32(sumWV, _mm256_mullo_epi32(v, w));
        }
        const __m256i numerator = _mm256_add_epi32(sumWV, _mm256_srli_epi32(sumW, 1));
        // The conversion to double reads the sums as signed, which is why they must stay below
        // 2^31. Four doubles fill a register, hence the two halves.
        const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(numerator)),
                                                              _mm256_cvtepi32_pd(_mm256_castsi256_si128(sumW))));
        const __m128i high = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(numerator, 1)),
                          _mm256_cvtepi32_pd(_mm256_extracti128_si256(sumW, 1))));
        const __m256i quotient = _mm256_set_m128i(high, low);
        // A lane with no weight has divided 0 by 0, so its result is replaced. A true mean of
        // bytes is never negative, which leaves -1 free as the mark.
        const __m256i none = _mm256_cmpeq_epi32(sumW, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_blendv_epi8(quotient, _mm256_set1_epi32(-1), none));
    }
    return x;
}
} // namespace

template <typename Sample>
void RangeWeightTable::WeightedMeanRow(const Sample* const* rows, int y, int width, int height, int r,
                                       const int* mask, int* out) const
{
    // Where the whole disk lies inside the picture: its taps as row and
    // column steps, no clipping or mask test a tap.
    const int side = 2 * r + 1;
    const bool inside = y - r >= 0 && y + r < height && width > 2 * r;
    std::vector<DiskTap<Sample>> taps;
    if (inside)
        for (int k = -r; k <= r; ++k)
            for (int dx = -r; dx <= r; ++dx)
                if (mask[static_cast<size_t>(k + r) * side + dx + r])
                    taps.push_back({rows[k], dx});
    // With width 10 and r = 3, columns 3 to 6 take the fast path and the three on either side are
    // clipped. If the disk doesn't fit, from equals width and the first loop does the whole row.
    const int from = inside ? r : width, to = inside ? width - r : width;
    for (int x = 0; x < std::min(from, width); ++x)
        out[x] = WeightedMean(rows, x, y, width, height, r, mask);
    const Sample* centre = rows[0];
    // Bytes' sums in 32 bits when the table's weights allow it (the
    // Gaussians of the noise removal weigh at most 4096).
    int smallest = 0, largest = 0;
    for (int d = -n; d <= n; ++d)
        smallest = std::min(smallest, weights[d]), largest = std::max(largest, weights[d]);
    // The factor 256 covers a byte's 255 and the rounding half added before the division. At a
    // largest weight of 4096 this allows up to 2047 taps.
    const bool narrow = sizeof(Sample) == 1 && smallest >= 0 &&
                        static_cast<long long>(largest) * 256 * static_cast<long long>(taps.size()) < (1LL << 31);
    int x = from;
    // The vector routine takes bytes only, so the branch must vanish at compile time for words.
    // The processor test has to come before the call, as the routine's instructions would fault on
    // a machine lacking them.
    if constexpr (sizeof(Sample) == 1)
        if (narrow && from < to && __builtin_cpu_supports("avx2"))
        {
            const int done = WeightedMeanBytesAvx2(centre, taps.data(), static_cast<int>(taps.size()), weights, from,
                                                   to, out);
            for (int k = from; k < done; ++k)
                if (out[k] < 0)
                    out[k] = NeighbourhoodMedian(rows, k, y, width, height);
            x = done;
        }
    // Finishes what the vector loop left, or the whole inner range if it didn't run. Both branches
    // give the same sums.
    for (; x < to; ++x)
    {
        const int c = centre[x];
        unsigned long long sumW = 0, sumWV = 0;
        if (narrow)
        {
            unsigned w32 = 0, wv32 = 0;
            for (const DiskTap<Sample>& t : taps)
            {
                const int v = t.row[x + t.dx];
                const unsigned w = static_cast<unsigned>(weights[c - v]);
                w32 += w;
                wv32 += static_cast<unsigned>(v) * w;
            }
            sumW = w32, sumWV = wv32;
        }
        else
            for (const DiskTap<Sample>& t : taps)
            {
                const int v = t.row[x + t.dx];
                const unsigned w = static_cast<unsigned>(weights[c - v]);
                sumW += w;
                sumWV += static_cast<unsigned long long>(v) * w;
            }
        if (sumW == 0)
            out[x] = NeighbourhoodMedian(rows, x, y, width, height);
        else // exact: both sums far below 2^53, the quotient's fraction at least 1 / sumW
            out[x] = static_cast<int>(double(sumWV + sumW / 2) / double(sumW));
    }
    for (x = std::max(to, from); x < width; ++x)
        out[x] = WeightedMean(rows, x, y, width, height, r, mask);
}

void RangeWeightTable::WeightedMeanRow8(const BYTE* const* rows, int y, int width, int height, int r,
                                        const int* mask, int* out) const
{
    WeightedMeanRow(rows, y, width, height, r, mask, out);
}

void RangeWeightTable::WeightedMeanRow16(const WORD* const* rows, int y, int width, int height, int r,
                                         const int* mask, int* out) const
{
    WeightedMeanRow(rows, y, width, height, r, mask, out);
}

int RangeWeightTable::WeightedMean8(const BYTE* const* rows, int x, int y, int width, int height, int r,
                                    const int* mask) const
{
    return WeightedMean(rows, x, y, width, height, r, mask);
}

// The table needs entries for the full spread of the 16-bit samples, up to 65535 either way if
// they use their whole range.
int RangeWeightTable::WeightedMean16(const WORD* const* rows, int x, int y, int width, int height, int r,
                                     const int* mask) const
{
    return WeightedMean(rows, x, y, width, height, r, mask);
}
