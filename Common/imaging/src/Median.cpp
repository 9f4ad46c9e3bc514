#include "Common/imaging/Median.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// How the samples of one pixel lie: how many channels are filtered and how
// many samples a pixel holds (a 64-bit pixel's fourth word is not filtered).
struct SampleLayout
{
    int channels = 0;
    int perPixel = 0;
    bool wide = false; // 16-bit samples
};

bool LayoutOf(int format, SampleLayout& layout)
{
    switch (format)
    {
    case PF_GREY8: layout = {1, 1, false}; return true;
    case PF_GREY16: layout = {1, 1, true}; return true;
    case PF_RGB24: layout = {3, 3, false}; return true;
    case PF_RGB48: layout = {3, 4, true}; return true;
    default: return false;
    }
}

template <class T> const T* RowOf(const CDIB& picture, int y)
{
    return reinterpret_cast<const T*>(picture.GetScanLine(y));
}

template <class T> T* RowOf(CDIB& picture, int y)
{
    return reinterpret_cast<T*>(picture.GetScanLine(y));
}

// Without a branch: the loops over a row's samples vectorise.
template <class T> [[gnu::always_inline]] inline void SortPair(T& a, T& b)
{
    const T lo = std::min(a, b), hi = std::max(a, b);
    a = lo, b = hi;
}

// The exact median of nine samples by a fixed network of compare-and-swap
// steps; inlined so that a row's loop over it vectorises.
template <class T> [[gnu::always_inline]] inline T MedianOfNine(T* p)
{
    SortPair(p[1], p[2]);
    SortPair(p[4], p[5]);
    SortPair(p[7], p[8]);
    SortPair(p[0], p[1]);
    SortPair(p[3], p[4]);
    SortPair(p[6], p[7]);
    SortPair(p[1], p[2]);
    SortPair(p[4], p[5]);
    SortPair(p[7], p[8]);
    SortPair(p[0], p[3]);
    SortPair(p[5], p[8]);
    SortPair(p[4], p[7]);
    SortPair(p[3], p[6]);
    SortPair(p[1], p[4]);
    SortPair(p[2], p[5]);
    SortPair(p[4], p[7]);
    SortPair(p[4], p[2]);
    SortPair(p[6], p[4]);
    SortPair(p[4], p[2]);
    return p[4];
}

// The sample of rank (n - 1) / 2 in ascending order: for an even count the
// lower of the two middle ones.
template <class T> T LowerMedian(T* p, int n)
{
    const int rank = (n - 1) / 2;
    std::nth_element(p, p + rank, p + n);
    return p[rank];
}

struct Offset
{
    int dx;
    int dy;
};

constexpr Offset kSquare[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kCross[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Offset kDiagonalCross[] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Rows [first, last) of the output: each row starts as the input's (which the
// pixels a mode does not compute keep), then each filtered channel of each
// computed pixel becomes the median of its window's samples inside the picture.
template <class T>
bool MedianRows(const CDIB& in, CDIB& out, int first, int last, int mode, const SampleLayout& layout,
                const CFilterParams& params)
{
    const int width = in.GetWidth(), height = in.GetHeight();
    const Offset* window = nullptr;
    int windowSize = 0;
    switch (mode)
    {
    case MEDIAN_SQUARE: window = kSquare, windowSize = 9; break;
    case MEDIAN_CROSS: window = kCross, windowSize = 5; break;
    case MEDIAN_DIAGONAL_CROSS: window = kDiagonalCross, windowSize = 5; break;
    default: break;
    }
    const int step = layout.perPixel;
    T gathered[9];
    for (int y = first; y < last; ++y)
    {
        const T* rows[3] = {y > 0 ? RowOf<T>(in, y - 1) : nullptr, RowOf<T>(in, y),
                            y < height - 1 ? RowOf<T>(in, y + 1) : nullptr};
        T* o = RowOf<T>(out, y);
        std::memcpy(o, rows[1], sizeof(T) * static_cast<size_t>(width) * step);
        const bool edgeRow = !rows[0] || !rows[2];
        const bool squareInside = mode == MEDIAN_SQUARE && !edgeRow && width > 2;
        if (squareInside)
        {
            // Every sample between the edge columns at once: its window's
            // samples of the same channel lie `step` apart, so one loop runs
            // along the interleaved row; a 64-bit pixel's fourth word goes
            // back afterwards.
            const size_t s = static_cast<size_t>(step), end = static_cast<size_t>(width - 1) * s;
            const T *const a = rows[0], *const b = rows[1], *const d = rows[2];
            for (size_t i = s; i < end; ++i)
            {
                T p[9] = {a[i - s], a[i], a[i + s], b[i - s], b[i], b[i + s], d[i - s], d[i], d[i + s]};
                o[i] = MedianOfNine(p);
            }
            for (int x = 1; layout.channels < step && x < width - 1; ++x)
                for (int c = layout.channels; c < step; ++c)
                    o[x * step + c] = b[x * step + c];
        }
        for (int x = 0; window && x < width; x += squareInside && x == 0 ? width - 1 : 1)
        {
            const bool edgeColumn = x == 0 || x == width - 1;
            // The diagonal cross computes nothing in a corner.
            if (mode == MEDIAN_DIAGONAL_CROSS && edgeRow && edgeColumn)
                continue;
            for (int c = 0; c < layout.channels; ++c)
            {
                if (mode == MEDIAN_SQUARE && !edgeRow && !edgeColumn)
                {
                    const int l = (x - 1) * step + c, m = x * step + c, r = (x + 1) * step + c;
                    T p[9] = {rows[0][l], rows[0][m], rows[0][r], rows[1][l], rows[1][m],
                              rows[1][r], rows[2][l], rows[2][m], rows[2][r]};
                    o[m] = MedianOfNine(p);
                    continue;
                }
                int n = 0;
                for (int k = 0; k < windowSize; ++k)
                {
                    const int nx = x + window[k].dx;
                    const T* row = rows[1 + window[k].dy];
                    if (row && nx >= 0 && nx < width)
                        gathered[n++] = row[nx * step + c];
                }
                o[x * step + c] = LowerMedian(gathered, n);
            }
        }
        if (!filtersupport::Report(params, y, height))
            return false;
    }
    return true;
}

// ---- despeckle ----------------------------------------------------------------------

// One channel's samples inside a border of zeros, rows in storage order.
template <class T> struct HullPlane
{
    int width = 0; // with the border
    int height = 0;
    std::vector<T> samples;

    void Reset(int pictureWidth, int pictureHeight)
    {
        width = pictureWidth + 2;
        height = pictureHeight + 2;
        samples.assign(static_cast<size_t>(width) * height, T(0));
    }
    T* Interior(int y) { return samples.data() + static_cast<size_t>(y + 1) * width + 1; }
};

enum class Hull
{
    Raise,
    Lower
};

// Runs of rows of a despeckle step to whichever thread is free: every row
// of a step reads one plane and writes another, so any count gives the same
// samples.
template <class Body> void HullRows(int rows, int threads, Body&& body)
{
    constexpr int kRowsARun = 16;
    kernels::ParallelForDynamic(0, rows, threads, kRowsARun, [&](int y, int) { body(y); });
}

// One hull pass with the neighbour `offset` samples away in the plane: a sweep
// from the plane into the scratch plane and one back, each changing a sample by
// one step at the most. Sums and comparisons are made on int, wider than a sample.
template <class T, Hull hull>
void HullPass(HullPlane<T>& plane, HullPlane<T>& scratch, int offset, int step, int threads)
{
    const int w = plane.width - 2, h = plane.height - 2;
    HullRows(h, threads,
             [&](int y)
             {
                 // Locals: sample stores may alias anything read through a reference.
                 const T* const p = plane.Interior(y);
                 T* const s = scratch.Interior(y);
                 const int n0 = w, d = offset, up = step;
                 constexpr bool raise = hull == Hull::Raise;
                 // The top here, not captured: a captured one is read again each sample.
                 constexpr int top = sizeof(T) == 1 ? 0xFF : 0xFFFF;
                 for (int x = 0; x < n0; ++x)
                 {
                     const int v = p[x], n = p[x + d];
                     int r = v;
                     if (raise ? n > v : v > n + 1)
                         r = raise ? v + up : v - up;
                     s[x] = static_cast<T>(std::clamp(r, 0, top));
                 }
             });
    HullRows(h, threads,
             [&](int y)
             {
                 const T* const s = scratch.Interior(y);
                 T* const p = plane.Interior(y);
                 const int n0 = w, d = offset, up = step;
                 constexpr bool raise = hull == Hull::Raise;
                 constexpr int top = sizeof(T) == 1 ? 0xFF : 0xFFFF;
                 for (int x = 0; x < n0; ++x)
                 {
                     const int v = s[x], a = s[x + d], b = s[x - d];
                     int r = v;
                     if (raise ? (b + 1 > v && a > v) : (b + 1 < v && a < v))
                         r = raise ? v + up : v - up;
                     p[x] = static_cast<T>(std::clamp(r, 0, top));
                 }
             });
}

template <class T>
CDIBPtr Despeckle(const CDIBPtr& input, const SampleLayout& layout, const CFilterParams& params, int threads)
{
    const int width = input->GetWidth(), height = input->GetHeight();
    // A 64-bit picture counts four channels in the total, though three are filtered.
    const int counted = layout.perPixel;
    const int total = 16 * counted + 8;
    constexpr int kPlanesFilled = 4;
    const int step = sizeof(T) == 1 ? 1 : 256;

    std::vector<HullPlane<T>> planes(static_cast<size_t>(layout.channels));
    for (int c = 0; c < layout.channels; ++c)
    {
        HullPlane<T>& plane = planes[static_cast<size_t>(c)];
        plane.Reset(width, height);
        HullRows(height, threads,
                 [&](int y)
                 {
                     const T* const row = RowOf<T>(*input, y);
                     T* const d = plane.Interior(y);
                     const int n = width, step = layout.perPixel, channel = c;
                     for (int x = 0; x < n; ++x)
                         d[x] = row[x * step + channel];
                 });
    }
    if (!filtersupport::Report(params, kPlanesFilled, total))
        return CDIBPtr();

    // Directions (dx, dy) as offsets in a plane: up the storage rows, along a
    // row, and the two diagonals.
    const int stride = width + 2;
    const int directions[4] = {stride, 1, stride + 1, stride - 1};
    HullPlane<T> scratch;
    int done = kPlanesFilled;
    for (int c = 0; c < layout.channels; ++c)
    {
        scratch.Reset(width, height);
        for (int o : directions)
        {
            const struct
            {
                int offset;
                Hull hull;
            } passes[4] = {{o, Hull::Raise}, {-o, Hull::Raise}, {-o, Hull::Lower}, {o, Hull::Lower}};
            for (const auto& pass : passes)
            {
                if (pass.hull == Hull::Raise)
                    HullPass<T, Hull::Raise>(planes[static_cast<size_t>(c)], scratch, pass.offset, step, threads);
                else
                    HullPass<T, Hull::Lower>(planes[static_cast<size_t>(c)], scratch, pass.offset, step, threads);
                if (!filtersupport::Report(params, ++done, total))
                    return CDIBPtr();
            }
        }
    }

    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    HullRows(height, threads,
             [&](int y)
             {
                 T* const o = RowOf<T>(*output, y);
                 const int n = width, step = layout.perPixel, channels = layout.channels;
                 std::memcpy(o, RowOf<T>(*input, y), sizeof(T) * static_cast<size_t>(n) * step);
                 for (int c = 0; c < channels; ++c)
                 {
                     const T* const s = planes[static_cast<size_t>(c)].Interior(y);
                     for (int x = 0; x < n; ++x)
                         o[x * step + c] = s[x];
                 }
             });
    if (!filtersupport::Report(params, total, total))
        return CDIBPtr();
    return output;
}
} // namespace

CMedian::CMedian()
{
    supportedFormats = {PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48};
}

CDIBPtr CMedian::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* record = dynamic_cast<CMedianParams*>(&params);
    SampleLayout layout;
    if (!record || input.IsNull() || !input->GetBits() || !LayoutOf(input->GetPixelFormat(), layout))
        return CDIBPtr();
    filtersupport::SharedOutput out = filtersupport::ChooseOutput(input, params);
    if (out.picture.IsNull() || !out.picture->GetBits())
        return CDIBPtr();
    const bool done = layout.wide ? MedianRows<std::uint16_t>(*input, *out.picture, out.first, out.last,
                                                              record->mode, layout, params)
                                  : MedianRows<BYTE>(*input, *out.picture, out.first, out.last, record->mode,
                                                     layout, params);
    return done ? out.picture : CDIBPtr();
}

CDespeckle::CDespeckle()
{
    supportedFormats = {PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48};
}

CDIBPtr CDespeckle::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SampleLayout layout;
    if (!dynamic_cast<CDespeckleParams*>(&params) || input.IsNull() || !input->GetBits() ||
        !LayoutOf(input->GetPixelFormat(), layout))
        return CDIBPtr();
    // A failed allocation throws; the framework's run turns that into an empty result.
    // A small picture is not worth the threads' hand-over.
    constexpr long long kSharedFrom = 65536;
    const int threads = static_cast<long long>(input->GetWidth()) * input->GetHeight() < kSharedFrom ? 1 : GetThreadCount();
    return layout.wide ? Despeckle<std::uint16_t>(input, layout, params, threads)
                       : Despeckle<BYTE>(input, layout, params, threads);
}
