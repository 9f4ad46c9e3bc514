#include "Common/imaging/FilteredRescale.h"

#include "Common/imaging/DIB.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include <immintrin.h>
#include <numbers>


namespace
{

// 768 entries for the sums −256 … 511: 0 below, the value, 255 above.
struct ClampTable
{
    BYTE values[768];
    ClampTable()
    {
        for (int i = 0; i < 768; ++i)
            values[i] = static_cast<BYTE>(std::clamp(i - 256, 0, 255));
    }
};

inline BYTE ClampByte(int v)
{
    static const ClampTable table;
    if (v < -256 || v > 511) // cannot happen with normalised weights; clamp fully all the same
        return v < 0 ? 0 : 255;
    return table.values[v + 256];
}

inline WORD ClampWord(long long v)
{
    return static_cast<WORD>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// ---- source preparation -------------------------------------------------------

// The source as rows of C samples of T per pixel, in the form the passes read.
struct Prepared
{
    int wide = 0;     // 0: bytes, 1: 16-bit samples
    int channels = 0; // 1, 3 or 4
    const BYTE* bits = nullptr;
    ptrdiff_t stride = 0;
    std::vector<BYTE> own; // expanded copy of palette and 5-5-5 sources
};

bool Prepare(const BITMAPINFOHEADER* h, const BYTE* bits, bool grey, Prepared& out)
{
    int width = h->biWidth, height = kernels::Height(h);
    int bpp = h->biBitCount;
    int stride = kernels::RowBytes(width, bpp);
    const RGBQUAD* palette = DIBColorTable(h);
    int entries = DIBNumColors(h);
    auto entry = [&](int index) -> RGBQUAD {
        if (index < entries)
            return palette[index];
        return RGBQUAD{0, 0, 0, 0};
    };
    if (h->biCompression == BI_GREY16 || (bpp == 16 && grey))
    {
        if (bpp != 16 || !grey)
            return false;
        out = Prepared{1, 1, bits, stride, {}};
        return true;
    }
    if (bpp == 64)
    {
        if (grey)
            return false;
        out = Prepared{1, 4, bits, stride, {}};
        return true;
    }
    if (bpp == 24)
    {
        if (grey)
            return false;
        out = Prepared{0, 3, bits, stride, {}};
        return true;
    }
    if (bpp == 1 || bpp == 4 || bpp == 8)
    {
        int c = grey ? 1 : 3;
        out.wide = 0;
        out.channels = c;
        out.stride = static_cast<ptrdiff_t>(width) * c;
        out.own.resize(static_cast<size_t>(out.stride) * height);
        for (int y = 0; y < height; ++y)
        {
            const BYTE* s = bits + static_cast<ptrdiff_t>(stride) * y;
            BYTE* d = out.own.data() + out.stride * y;
            for (int x = 0; x < width; ++x)
            {
                int index = bpp == 8 ? s[x] : kernels::GetPackedPixel(s, bpp, x);
                RGBQUAD q = entry(index);
                if (grey)
                    d[x] = q.rgbGreen;
                else
                {
                    d[3 * x] = q.rgbBlue;
                    d[3 * x + 1] = q.rgbGreen;
                    d[3 * x + 2] = q.rgbRed;
                }
            }
        }
        out.bits = out.own.data();
        return true;
    }
    if (bpp == 16 && !grey)
    {
        out.wide = 0;
        out.channels = 3;
        out.stride = static_cast<ptrdiff_t>(width) * 3;
        out.own.resize(static_cast<size_t>(out.stride) * height);
        for (int y = 0; y < height; ++y)
        {
            const BYTE* s = bits + static_cast<ptrdiff_t>(stride) * y;
            BYTE* d = out.own.data() + out.stride * y;
            for (int x = 0; x < width; ++x)
            {
                int v = s[2 * x] | (s[2 * x + 1] << 8);
                d[3 * x] = static_cast<BYTE>((v & 0x1F) << 3);
                d[3 * x + 1] = static_cast<BYTE>(((v >> 5) & 0x1F) << 3);
                d[3 * x + 2] = static_cast<BYTE>(((v >> 10) & 0x1F) << 3);
            }
        }
        out.bits = out.own.data();
        return true;
    }
    return false;
}

// ---- the passes ----------------------------------------------------------------

constexpr int kBlock = 16; // destination columns per block

template <typename T, int C>
struct Passes
{
    using Acc = std::conditional_t<sizeof(T) == 1, int, long long>;

    static T Clamp(Acc v)
    {
        if constexpr (sizeof(T) == 1)
            return ClampByte(static_cast<int>(v >> 16));
        else
            return ClampWord(v >> 16);
    }

    // Whether every pixel a list names equals its first one in the colour
    // channels; most lists of a photograph differ at their second pixel.
    static bool AllEqual(const T* base, const int* idx, int n, ptrdiff_t step, const T* first)
    {
        constexpr int colours = C == 4 ? 3 : C;
        for (int j = 1; j < n; ++j)
        {
            const T* p = base + static_cast<ptrdiff_t>(idx[j]) * step;
            for (int c = 0; c < colours; ++c)
                if (p[c] != first[c])
                    return false;
        }
        return true;
    }

    // Horizontal pass of one source row for columns [x0, x1) into out[k * C + c].
    static void Horizontal(const T* row, const std::vector<ContributionList>& lists, int x0, int x1, T* out)
    {
        for (int x = x0; x < x1; ++x, out += C)
        {
            const ContributionList& list = lists[x];
            const int n = static_cast<int>(list.index.size());
            const int* idx = list.index.data();
            const int* w = list.weight.data();
            const T* first = row + static_cast<ptrdiff_t>(idx[0]) * C;
            if (AllEqual(row, idx, n, C, first))
            {
                for (int c = 0; c < C; ++c)
                    out[c] = first[c];
                continue;
            }
            Acc acc[C] = {};
            for (int j = 0; j < n; ++j)
            {
                const T* p = row + static_cast<ptrdiff_t>(idx[j]) * C;
                for (int c = 0; c < C; ++c)
                    acc[c] += static_cast<Acc>(w[j]) * p[c];
            }
            for (int c = 0; c < C; ++c)
                out[c] = Clamp(acc[c]);
        }
    }

    // Vertical pass of one destination row: buffer rows hold `span` samples.
    static void Vertical(const T* buffer, int span, int rowOffset, const ContributionList& list, T* out, int pixels)
    {
        const int n = static_cast<int>(list.index.size());
        Acc acc[kBlock * C];
        const T* first = buffer + static_cast<ptrdiff_t>(list.index[0] - rowOffset) * span;
        for (int i = 0; i < span; ++i)
            acc[i] = 0;
        for (int j = 0; j < n; ++j)
        {
            const T* p = buffer + static_cast<ptrdiff_t>(list.index[j] - rowOffset) * span;
            const Acc w = list.weight[j];
            for (int i = 0; i < span; ++i)
                acc[i] += w * p[i];
        }
        const T* base = buffer - static_cast<ptrdiff_t>(rowOffset) * span;
        for (int k = 0; k < pixels; ++k)
        {
            const T* f = first + k * C;
            if (AllEqual(base + k * C, list.index.data(), n, span, f))
                for (int c = 0; c < C; ++c)
                    out[k * C + c] = f[c];
            else
                for (int c = 0; c < C; ++c)
                    out[k * C + c] = Clamp(acc[k * C + c]);
        }
    }
};

// Writes one destination pixel row segment from intermediate samples.
template <typename T, int C>
void Store(const T* in, BYTE* out, int dstBits, int pixels)
{
    if constexpr (C == 1)
    {
        for (int k = 0; k < pixels; ++k)
        {
            unsigned v = in[k];
            if (dstBits == 8)
                out[k] = static_cast<BYTE>(sizeof(T) == 1 ? v : v >> 8);
            else
            {
                WORD w = static_cast<WORD>(sizeof(T) == 1 ? v << 8 : v);
                std::memcpy(out + 2 * k, &w, 2);
            }
        }
    }
    else
        std::memcpy(out, in, sizeof(T) * C * static_cast<size_t>(pixels));
}

struct Shared
{
    std::atomic<int> finished{0};
    std::atomic<int> stop{0};
};

template <typename T, int C>
void RunPasses(const Prepared& src, int srcHeight, const RescaleJob& job, const std::vector<ContributionList>& hl,
               const std::vector<ContributionList>& vl, int yFirst, int yLast, int rowLo, int rowHi,
               Shared& shared, bool& allocFailed)
{
    const int dstWidth = job.dstHeader->biWidth;
    const int dstBitsPerPixel = job.dstHeader->biBitCount;
    const int dstStride = kernels::RowBytes(dstWidth, dstBitsPerPixel);
    const int dstBpp = dstBitsPerPixel / 8;
    const int blocks = (dstWidth + kBlock - 1) / kBlock;
    const int rows = rowHi - rowLo;
    const int threads = kernels::ThreadCountFor(job.threads, blocks);
    std::vector<std::vector<T>> buffers(threads);
    try
    {
        for (auto& b : buffers)
            b.resize(static_cast<size_t>(rows) * kBlock * C);
    }
    catch (const std::bad_alloc&)
    {
        allocFailed = true;
        return;
    }
    kernels::ParallelFor(0, blocks, threads, [&](int b, int thread) {
        if (shared.stop.load(std::memory_order_relaxed))
            return;
        T* buffer = buffers[thread].data();
        T line[kBlock * C];
        int x0 = b * kBlock, x1 = std::min(dstWidth, x0 + kBlock);
        int pixels = x1 - x0, span = pixels * C;
        for (int r = rowLo; r < rowHi; ++r)
        {
            const T* row = reinterpret_cast<const T*>(src.bits + src.stride * r);
            Passes<T, C>::Horizontal(row, hl, x0, x1, buffer + static_cast<size_t>(r - rowLo) * span);
        }
        for (int y = yFirst; y < yLast; ++y)
        {
            Passes<T, C>::Vertical(buffer, span, rowLo, vl[y], line, pixels);
            Store<T, C>(line, job.dstBits + static_cast<ptrdiff_t>(dstStride) * y + dstBpp * x0, dstBitsPerPixel,
                        pixels);
        }
        int done = shared.finished.fetch_add(pixels) + pixels;
        // Only the calling thread reports; a zero answer stops the blocks not yet begun.
        if (thread == 0 && job.progress)
        {
            int now = static_cast<int>(static_cast<long long>(done) * 100 / dstWidth);
            int before = static_cast<int>(static_cast<long long>(done - pixels) * 100 / dstWidth);
            if (now != before && !job.progress(job.data, now, 100))
                shared.stop = 1;
        }
    });
}

// ---- the 8-bit engine --------------------------------------------------------------
//
// Pictures of bytes go vertical pass first, one destination row at a time:
// the source rows a destination row needs are summed into a line of the
// source's width (a loop the compiler turns into vector code), then that line
// is filtered along the row. Every destination row is computed alone, so the
// rows can be shared among threads in any way with the same bytes. Weights
// are 2.14 fixed point whose sum is exactly 16384, so a flat area comes out
// exact; the line between the passes keeps 6 fractional bits in 16-bit
// planes, one per channel, so the row filter is a run of short dot products.

constexpr int kWeightBits = 14;
constexpr int kLineBits = 6; // the line fits 16 bits: at most 255 × 1.2 × 64
constexpr int kTapBlock = 16; // taps are padded to a multiple of this for the dot products

// One axis: every position's taps are N consecutive samples of a line padded
// with `pad` mirrored samples on each side.
struct AxisTaps
{
    int taps = 0;
    int pad = 0;
    std::vector<int> start;  // first tap of each position, in padded samples
    std::vector<int> weight; // taps per position
};

int MirrorIndex(int n, int size)
{
    // Mirrored as the contribution lists mirror, repeated for tiny sizes.
    for (int guard = 0; guard < 64 && (n < 0 || n >= size); ++guard)
    {
        if (n < 0)
            n = -n;
        if (n >= size)
            n = 2 * size - n - 1;
    }
    return std::clamp(n, 0, size - 1);
}

// Quantises real weights to 2.14 so that they sum to exactly 16384; the
// remainder goes to the largest weight.
void Quantise(const std::vector<double>& real, int* out)
{
    double sum = 0.0;
    for (double w : real)
        sum += w;
    int total = 0, largest = 0;
    for (size_t i = 0; i < real.size(); ++i)
    {
        out[i] = static_cast<int>(std::lround(real[i] / sum * (1 << kWeightBits)));
        total += out[i];
        if (real[i] > real[largest])
            largest = static_cast<int>(i);
    }
    out[largest] += (1 << kWeightBits) - total;
}

bool BuildAxis(AxisTaps& axis, int dstSize, int srcSize, RescaleFilter filter, double support)
{
    double scale = static_cast<double>(dstSize) / srcSize;
    double width = scale < 1.0 ? support / scale : support;
    double factor = scale < 1.0 ? scale : 1.0;
    std::vector<int> lo(dstSize);
    int most = 1;
    for (int d = 0; d < dstSize; ++d)
    {
        double centre = (d + 0.5) / scale - 0.5;
        int a = static_cast<int>(std::ceil(centre - width)), b = static_cast<int>(std::floor(centre + width));
        lo[d] = a;
        most = std::max(most, b - a + 1);
    }
    const int real_taps = most;
    most = (most + kTapBlock - 1) / kTapBlock * kTapBlock;
    axis.taps = most;
    axis.start.assign(dstSize, 0);
    axis.weight.assign(static_cast<size_t>(dstSize) * most, 0);
    int pad = 0;
    std::vector<double> real(most);
    for (int d = 0; d < dstSize; ++d)
    {
        double centre = (d + 0.5) / scale - 0.5;
        double sum = 0.0;
        for (int t = 0; t < most; ++t)
        {
            real[t] = t < real_taps ? RescaleFilterValue(filter, factor * (centre - (lo[d] + t))) * factor : 0.0;
            sum += real[t];
        }
        if (sum == 0.0)
        {
            // No weight at all (cannot happen with these filters): the nearest sample.
            std::fill(real.begin(), real.end(), 0.0);
            int nearest = static_cast<int>(std::lround(centre)) - lo[d];
            real[std::clamp(nearest, 0, real_taps - 1)] = 1.0;
        }
        Quantise(real, axis.weight.data() + static_cast<size_t>(d) * most);
        pad = std::max({pad, -lo[d], lo[d] + real_taps - srcSize});
    }
    axis.pad = pad;
    for (int d = 0; d < dstSize; ++d)
        axis.start[d] = lo[d] + pad;
    return true;
}

// The rounding and the split into C planes of 16-bit samples.
inline void SplitLine(const int* line, int pixels, int C, short* planes, size_t planeSize)
{
    constexpr int shift = kWeightBits - kLineBits;
    constexpr int half = 1 << (shift - 1);
    auto narrow = [](int v) { return static_cast<short>(std::clamp((v + half) >> shift, -32768, 32767)); };
    if (C == 3)
    {
        short* b = planes;
        short* g = planes + planeSize;
        short* r = planes + 2 * planeSize;
        for (int i = 0; i < pixels; ++i)
        {
            b[i] = narrow(line[3 * i]);
            g[i] = narrow(line[3 * i + 1]);
            r[i] = narrow(line[3 * i + 2]);
        }
    }
    else
        for (int i = 0; i < pixels; ++i)
            planes[i] = narrow(line[i]);
}

// Σ weight[j] × rows[j][i] for the `pixels` × C samples of a row, rounded to
// kLineBits fractional bits and split into C planes of 16-bit samples.
void VerticalLineScalar(const BYTE* const* rows, const int* weight, int taps, int pixels, int C, int* line,
                        short* planes, size_t planeSize)
{
    const int count = pixels * C;
    for (int i = 0; i < count; ++i)
        line[i] = 0;
    for (int j = 0; j < taps; ++j)
    {
        const BYTE* p = rows[j];
        const int w = weight[j];
        if (w == 0)
            continue;
        for (int i = 0; i < count; ++i)
            line[i] += w * static_cast<int>(p[i]);
    }
    SplitLine(line, pixels, C, planes, planeSize);
}

// The same sums with AVX2: two rows at a time through 16-bit multiply-adds
// (weights of 14 bits and bytes both fit 16 bits), 16 samples held in
// registers across all taps. The same integers as the scalar loop.
__attribute__((target("avx2"))) void VerticalLineAvx2(const BYTE* const* rows, const int* weight, int taps,
                                                      int pixels, int C, int* line, short* planes,
                                                      size_t planeSize)
{
    const int count = pixels * C;
    // Pairs of rows with a non-zero weight between them; an odd one out pairs with itself at weight 0.
    const BYTE* pairRows[2 * 64];
    int pairWeights[64];
    int pairs = 0;
    for (int j = 0; j < taps; j += 2) // at most 128 taps: at most 64 pairs
    {
        const int w0 = weight[j], w1 = j + 1 < taps ? weight[j + 1] : 0;
        if (w0 == 0 && w1 == 0)
            continue;
        pairRows[2 * pairs] = rows[j];
        pairRows[2 * pairs + 1] = j + 1 < taps ? rows[j + 1] : rows[j];
        pairWeights[pairs] = (w0 & 0xFFFF) | (w1 << 16);
        ++pairs;
    }
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int k = 0; k < pairs; ++k)
        {
            const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * k] + i)));
            const __m256i b =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * k + 1] + i)));
            const __m256i w = _mm256_set1_epi32(pairWeights[k]);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        // Unpacking works per 128-bit lane: lo holds samples 0-3 and 8-11, hi 4-7 and 12-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; i < count; ++i)
    {
        int sum = 0;
        for (int j = 0; j < taps; ++j)
            sum += weight[j] * static_cast<int>(rows[j][i]);
        line[i] = sum;
    }
    SplitLine(line, pixels, C, planes, planeSize);
}

void VerticalLine(const BYTE* const* rows, const int* weight, int taps, int pixels, int C, int* line, short* planes,
                  size_t planeSize)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // More than 128 taps (reductions below 1/40) take the plain loop.
    if (avx2 && taps <= 128)
        VerticalLineAvx2(rows, weight, taps, pixels, C, line, planes, planeSize);
    else
        VerticalLineScalar(rows, weight, taps, pixels, C, line, planes, planeSize);
}

// Σ weight[t] × plane[t] over `taps` (a multiple of kTapBlock) 16-bit samples.
__attribute__((target_clones("avx2", "default"))) void HorizontalPlane(const short* plane, const AxisTaps& axis,
                                                                          const short* weights, int dstWidth,
                                                                          BYTE* out, int step)
{
    constexpr int shift = kWeightBits + kLineBits;
    const int taps = axis.taps;
    for (int x = 0; x < dstWidth; ++x, out += step)
    {
        const short* p = plane + axis.start[x];
        const short* w = weights + static_cast<size_t>(x) * taps;
        int acc = 1 << (shift - 1);
        for (int t = 0; t < taps; t += kTapBlock)
            for (int k = 0; k < kTapBlock; ++k)
                acc += static_cast<int>(w[t + k]) * static_cast<int>(p[t + k]);
        int v = acc >> shift;
        *out = static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

template <int C>
int RunBytePasses(const Prepared& src, int srcW, int srcH, const RescaleJob& job, RescaleFilter filter,
                  double support, int yFirst, int yLast)
{
    const int dstW = job.dstHeader->biWidth, dstH = kernels::Height(job.dstHeader);
    const int dstStride = kernels::RowBytes(dstW, job.dstHeader->biBitCount);
    AxisTaps across, down;
    try
    {
        BuildAxis(across, dstW, srcW, filter, support);
        BuildAxis(down, dstH, srcH, filter, support);
    }
    catch (const std::bad_alloc&)
    {
        return SWF_NO_LISTS;
    }
    const int rows = yLast - yFirst;
    const int threads = kernels::ThreadCountFor(job.threads, rows);
    // Each plane: the padding, the line, the padding, and room for the
    // zero-weighted taps that round the last positions up to a block.
    const size_t planeSize = static_cast<size_t>(srcW) + 2 * across.pad + across.taps;
    std::vector<std::vector<int>> lines(threads);
    std::vector<std::vector<short>> planes(threads);
    std::vector<std::vector<const BYTE*>> taps(threads);
    std::vector<short> acrossWeights;
    try
    {
        acrossWeights.assign(across.weight.begin(), across.weight.end());
        for (int t = 0; t < threads; ++t)
        {
            lines[t].resize(static_cast<size_t>(srcW) * C);
            planes[t].assign(planeSize * C, 0);
            taps[t].resize(down.taps);
        }
    }
    catch (const std::bad_alloc&)
    {
        return SWF_FAILED;
    }
    Shared shared;
    int reported = -1; // the last percentage the calling thread reported
    kernels::ParallelForDynamic(yFirst, yLast, threads, 4, [&](int y, int thread) {
        if (shared.stop.load(std::memory_order_relaxed))
            return;
        int* line = lines[thread].data();
        short* plane = planes[thread].data();
        const BYTE** rowTaps = taps[thread].data();
        const int* w = down.weight.data() + static_cast<size_t>(y) * down.taps;
        for (int j = 0; j < down.taps; ++j)
            rowTaps[j] = src.bits + src.stride * MirrorIndex(down.start[y] - down.pad + j, srcH);
        VerticalLine(rowTaps, w, down.taps, srcW, C, line, plane + across.pad, planeSize);
        BYTE* out = job.dstBits + static_cast<ptrdiff_t>(dstStride) * y;
        for (int c = 0; c < C; ++c)
        {
            short* p = plane + planeSize * c;
            for (int k = 0; k < across.pad; ++k)
            {
                p[k] = p[across.pad + MirrorIndex(k - across.pad, srcW)];
                p[across.pad + srcW + k] = p[across.pad + MirrorIndex(srcW + k, srcW)];
            }
            HorizontalPlane(p, across, acrossWeights.data(), dstW, out + c, C);
        }
        int done = shared.finished.fetch_add(1) + 1;
        // Only the calling thread reports, with every thread's rows counted;
        // a zero answer stops the rows not yet begun.
        if (thread == 0 && job.progress)
        {
            int now = static_cast<int>(static_cast<long long>(done) * 100 / rows);
            if (now > reported)
            {
                reported = now;
                if (!job.progress(job.data, now, 100))
                    shared.stop = 1;
            }
        }
    });
    // The workers may have taken every row before the calling thread got
    // one: the caller still hears of the end and may refuse it.
    if (job.progress && !shared.stop && reported < 100 && !job.progress(job.data, 100, 100))
        shared.stop = 1;
    return shared.stop ? SWF_FAILED : SWF_DONE;
}
} // namespace

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double RescaleFilterValue(RescaleFilter filter, double x)
{
    double t = std::fabs(x);
    switch (filter)
    {
    case RescaleFilter::Box:
        return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case RescaleFilter::Triangle:
        return t < 1.0 ? 1.0 - t : 0.0;
    case RescaleFilter::Hermite:
        return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
    case RescaleFilter::Bell:
        if (t < 0.5)
            return 0.75 - t * t;
        if (t < 1.5)
            return 0.5 * (t - 1.5) * (t - 1.5);
        return 0.0;
    case RescaleFilter::BSpline:
        if (t < 1.0)
            return 0.5 * t * t * t - t * t + 0.6666666666666666;
        if (t < 2.0)
            return (2.0 - t) * (2.0 - t) * (2.0 - t) * 0.16666666666666666;
        return 0.0;
    case RescaleFilter::Lanczos3:
        return t < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
    case RescaleFilter::Mitchell:
        if (t < 1.0)
            return (7.0 * t * t * t - 12.0 * t * t + 5.333333333333333) * 0.16666666666666666;
        if (t < 2.0)
            return (-2.3333333333333335 * t * t * t + 12.0 * t * t - 20.0 * t + 10.666666666666666) *
                   0.16666666666666666;
        return 0.0;
    }
    return 0.0;
}

double RescaleFilterSupport(RescaleFilter filter)
{
    static const double supports[kRescaleFilterCount] = {0.5, 1.0, 1.0, 1.5, 2.0, 3.0, 2.0};
    const int number = static_cast<int>(filter);
    return IsRescaleFilter(number) ? supports[number] : 0.0;
}

int BuildContributions(ContributionList& list, double scale, double support, int sourceSize,
                       RescaleFilter filter, int d)
{
    // Both directions map pixel centres onto pixel centres. Placing a reduced
    // sample at d / scale instead would shift the whole picture by half a
    // source pixel toward the top-left corner.
    double width, centre, factor;
    if (scale < 1.0)
    {
        width = support / scale;
        centre = (d + 0.5) / scale - 0.5;
        factor = scale;
    }
    else
    {
        width = support;
        centre = (d + 0.5) / scale - 0.5;
        factor = 1.0;
    }
    try
    {
        list.index.clear();
        list.weight.clear();
        size_t room = static_cast<size_t>(width * 2 + 1.5);
        list.index.reserve(room);
        list.weight.reserve(room);
        int lo = static_cast<int>(std::ceil(centre - width)), hi = static_cast<int>(std::floor(centre + width));
        double sum = 0.0;
        for (int i = lo; i <= hi; ++i)
        {
            double w = RescaleFilterValue(filter, factor * (centre - i)) * factor;
            int n = i;
            if (n < 0)
                n = -n;
            if (n >= sourceSize)
                n = 2 * sourceSize - n - 1;
            n = std::clamp(n, 0, sourceSize - 1); // tiny sources mirror more than once
            list.index.push_back(n);
            list.weight.push_back(static_cast<int>(w * 65536 + 0.5));
            sum += w;
        }
        if (list.index.empty() || sum == 0.0)
        {
            // No weight at all (cannot happen with these filters): the nearest sample.
            list.index.assign(1, std::clamp(static_cast<int>(std::lround(centre)), 0, sourceSize - 1));
            list.weight.assign(1, 65536);
            return 0;
        }
        for (int& w : list.weight)
            w = static_cast<int>(w / sum);
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    return 0;
}

int RunFilteredRescale(const RescaleJob& job)
{
    const BITMAPINFOHEADER* sh = job.srcHeader;
    BITMAPINFOHEADER* dh = job.dstHeader;
    if (!sh || !dh || !job.srcBits || !job.dstBits)
        return SWF_FAILED;
    if (sh->biCompression != 0 && sh->biCompression != BI_GREY16 && sh->biCompression != BI_RGB16)
        return SWF_FAILED;
    if (!IsRescaleFilter(static_cast<int>(job.filter)))
        return SWF_FAILED;
    int srcW = sh->biWidth, srcH = kernels::Height(sh);
    int dstW = dh->biWidth, dstH = kernels::Height(dh);
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return SWF_FAILED;
    int dstBits = dh->biBitCount;
    if (dstBits != 8 && dstBits != 16 && dstBits != 24 && dstBits != 64)
        return SWF_FAILED;
    bool grey = dstBits == 8 || dstBits == 16;
    Prepared src;
    try
    {
        if (!Prepare(sh, job.srcBits, grey, src))
            return SWF_FAILED;
    }
    catch (const std::bad_alloc&)
    {
        return SWF_NO_LISTS;
    }
    if ((dstBits == 24 && !(src.wide == 0 && src.channels == 3)) || (dstBits == 64 && src.channels != 4))
        return SWF_FAILED;
    if (dstBits == 8)
    {
        RGBQUAD* table = DIBColorTable(dh);
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }

    RescaleFilter filter = job.filter;
    double support = RescaleFilterSupport(filter);
    if (dstW < support || dstH < support)
    {
        filter = RescaleFilter::Box;
        support = 0.5;
    }
    double xScale = static_cast<double>(dstW) / srcW, yScale = static_cast<double>(dstH) / srcH;
    int yFirst = std::clamp(job.firstRow, 0, dstH);
    int yLast = job.lastRow < 0 ? dstH : std::clamp(job.lastRow, yFirst, dstH);
    if (yFirst >= yLast)
        return SWF_DONE;

    if (src.wide == 0 && (dstBits == 8 || dstBits == 24))
        return src.channels == 1 ? RunBytePasses<1>(src, srcW, srcH, job, filter, support, yFirst, yLast)
                                 : RunBytePasses<3>(src, srcW, srcH, job, filter, support, yFirst, yLast);

    std::vector<ContributionList> vl, hl;
    try
    {
        vl.resize(dstH);
        hl.resize(dstW);
    }
    catch (const std::bad_alloc&)
    {
        return SWF_NO_LISTS;
    }
    std::atomic<int> listFailed{0};
    kernels::ParallelFor(yFirst, yLast, job.threads, [&](int y, int) {
        if (BuildContributions(vl[y], yScale, support, srcH, filter, y) != 0)
            listFailed = 1;
    });
    kernels::ParallelFor(0, dstW, job.threads, [&](int x, int) {
        if (BuildContributions(hl[x], xScale, support, srcW, filter, x) != 0)
            listFailed = 1;
    });
    if (listFailed)
        return SWF_NO_LISTS;
    // Source rows the destination rows in range read.
    int rowLo = srcH, rowHi = 0;
    for (int y = yFirst; y < yLast; ++y)
        for (int i : vl[y].index)
        {
            rowLo = std::min(rowLo, i);
            rowHi = std::max(rowHi, i + 1);
        }

    Shared shared;
    bool allocFailed = false;
    if (src.wide == 0 && src.channels == 1)
        RunPasses<BYTE, 1>(src, srcH, job, hl, vl, yFirst, yLast, rowLo, rowHi, shared, allocFailed);
    else if (src.wide == 0)
        RunPasses<BYTE, 3>(src, srcH, job, hl, vl, yFirst, yLast, rowLo, rowHi, shared, allocFailed);
    else if (src.channels == 1)
        RunPasses<WORD, 1>(src, srcH, job, hl, vl, yFirst, yLast, rowLo, rowHi, shared, allocFailed);
    else
        RunPasses<WORD, 4>(src, srcH, job, hl, vl, yFirst, yLast, rowLo, rowHi, shared, allocFailed);
    if (allocFailed)
        return SWF_FAILED;
    return shared.stop ? SWF_FAILED : SWF_DONE;
}

int ScaleWithFilter(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, int filter, IP_ProgressCallback progress, void* data)
{
    if (!IsRescaleFilter(filter))
        return SWF_FAILED;
    return RunFilteredRescale({.srcHeader = srcHeader,
                               .srcBits = srcBits,
                               .dstHeader = dstHeader,
                               .dstBits = dstBits,
                               .filter = static_cast<RescaleFilter>(filter),
                               .progress = progress,
                               .data = data});
}
