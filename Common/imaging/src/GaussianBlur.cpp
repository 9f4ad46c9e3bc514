#include "Common/imaging/GaussianBlur.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
constexpr int kLargestKernelRadius = 248;
constexpr int kLargestDirectRadius = 7;
constexpr int kDeepRadius = 45;

// The run's shared count of finished row and column passes and its stop flag;
// thread 0 alone reports. The blur filter counts every pass alike; the
// quadratic blur gives each of its two stages half the scale.
class PassCounter
{
public:
    PassCounter(IP_ProgressCallback progress, void* data, double start, double end, int rows, int columns,
                bool halves)
        : progress_(progress), data_(data), start_(start), end_(end), rows_(rows), columns_(columns), halves_(halves)
    {
    }
    PassCounter(const CFilterParams& params, int rows, int columns)
        : PassCounter(params.progress, params.progressData, params.progressStart, params.progressEnd, rows, columns,
                      false)
    {
    }

    bool Going() const { return going_.load(std::memory_order_relaxed); }

    void Finished(int thread)
    {
        const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (thread != 0 || !progress_)
            return;
        double share = double(done) / (rows_ + columns_);
        if (halves_)
            share = done <= rows_ ? 0.5 * done / rows_ : 0.5 + 0.5 * (done - rows_) / columns_;
        const int percent = static_cast<int>((start_ + share * (end_ - start_)) * 100);
        if (!progress_(data_, percent, 100))
            going_.store(false, std::memory_order_relaxed);
    }

private:
    IP_ProgressCallback progress_;
    void* data_;
    double start_, end_;
    int rows_, columns_;
    bool halves_;
    std::atomic<int> done_{0};
    std::atomic<bool> going_{true};
};

// A picture's samples: T per sample, `samples` to a pixel of which the first
// `used` are blurred and the rest carried.
template <typename T>
struct Samples
{
    BYTE* bits;
    int stride; // bytes per stored row
    int width, height, samples, used;
    bool zeroSpare = false; // samples past `used` become 0 instead of being carried

    T* Row(int y) const { return reinterpret_cast<T*>(bits + static_cast<std::size_t>(y) * stride); }
};

// Sample i of a line of n samples (step apart) averaged by the squared-
// triangle kernel: the weights inside the line over their sum, rounded to
// nearest (no drift a pass). Acc holds a sum.
template <typename Acc, typename In>
Acc KernelAt(const In* in, int inStep, int n, const std::vector<int>& weights, int r, int i)
{
    const int lo = std::max(-r, -i), hi = std::min(r, n - 1 - i);
    Acc sum = 0, total = 0;
    for (int k = lo; k <= hi; ++k)
    {
        const int w = weights[k + r];
        sum += Acc(w) * in[(i + k) * inStep];
        total += w;
    }
    return (sum + total / 2) / total;
}

// a / b for whole a ≥ 0 and b below 2^31, from 1 / b: half a step added to a
// stays below the quotient's next fraction (1 / b), so the floor is exact.
template <typename T, typename Acc>
T Quotient(Acc a, double inverse)
{
    return static_cast<T>(static_cast<std::int64_t>((double(a) + 0.5) * inverse));
}

// A whole line, the window clipped at both ends.
template <typename Acc, typename In, typename Out>
void KernelLine(const In* in, int inStep, Out* out, int outStep, int n, const std::vector<int>& weights, int r)
{
    for (int i = 0; i < n; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
}

// Only the ends of a line longer than the window, where the window is clipped.
template <typename Acc, typename In, typename Out>
void KernelEnds(const In* in, int inStep, Out* out, int outStep, int n, const std::vector<int>& weights, int r)
{
    for (int i = 0; i < r; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
    for (int i = n - r; i < n; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
}

// (a + count / 2) / count for whole a ≥ 0, as a double product: a is exact in
// a double, and the added half keeps the quotient 0.5 / count from a whole
// number, far more than the product's rounding, so the truncation is exact.
inline std::int32_t BoxQuotient(double a, double inverse)
{
    return static_cast<std::int32_t>((a + 0.5) * inverse);
}



// The sums over `total` rounded to nearest, as Quotient: in floating point
// for 16- and 32-bit sums (a float holds a 16-bit sum plus half the total
// exactly and its rounding stays far below the 0.5 / total the added half
// keeps the quotient from a whole number; a double does the same for 32-bit
// sums), so the loop vectorises; 64-bit sums through Quotient.
template <typename T, typename Acc>
__attribute__((always_inline)) inline void DivideSums(const Acc* sums, std::size_t count, Acc total, T* dst)
{
    if constexpr (sizeof(Acc) == 8)
    {
        const double inverse = 1.0 / double(total);
        for (std::size_t j = 0; j < count; ++j)
            dst[j] = Quotient<T>(sums[j] + total / 2, inverse);
    }
    else
    {
        using Real = std::conditional_t<sizeof(Acc) == 2, float, double>;
        const Real inverse = Real(1) / Real(total), half = Real(total / 2) + Real(0.5);
        for (std::size_t j = 0; j < count; ++j)
            dst[j] = static_cast<T>(static_cast<std::int32_t>((Real(sums[j]) + half) * inverse));
    }
}

// One row's samples [begin, begin + count) where the whole window lies inside
// the row: every sample of the interleaved row at once, taps s samples apart.
template <typename T, typename Acc>
__attribute__((always_inline)) inline void WeighRowBody(const T* src, T* dst, std::size_t begin, std::size_t count,
                                                        int s, const int* weights, int taps, Acc total, Acc* sums)
{
    std::fill(sums, sums + count, Acc(0));
    for (int k = 0; k < taps; ++k)
    {
        const Acc wk = static_cast<Acc>(weights[k]);
        const T* tap = src + static_cast<std::size_t>(k) * s;
        for (std::size_t j = 0; j < count; ++j)
            sums[j] = static_cast<Acc>(sums[j] + wk * tap[j]);
    }
    DivideSums<T>(sums, count, total, dst + begin);
}

// One output row down the columns: the weighted rows [y + lo, y + hi] summed,
// over the weights of the rows inside the picture.
template <typename T, typename Acc>
__attribute__((always_inline)) inline void WeighColumnsBody(const T* const* rows, const int* weights, int taps,
                                                            Acc total, std::size_t count, Acc* sums, T* dst)
{
    std::fill(sums, sums + count, Acc(0));
    for (int k = 0; k < taps; ++k)
    {
        const Acc wk = static_cast<Acc>(weights[k]);
        const T* row = rows[k];
        for (std::size_t j = 0; j < count; ++j)
            sums[j] = static_cast<Acc>(sums[j] + wk * row[j]);
    }
    DivideSums<T>(sums, count, total, dst);
}

// The same loops built for processors with 256-bit vectors, chosen at run time.
template <typename T, typename Acc>
void WeighRowPlain(const T* src, T* dst, std::size_t begin, std::size_t count, int s, const int* weights, int taps,
                   Acc total, Acc* sums)
{
    WeighRowBody(src, dst, begin, count, s, weights, taps, total, sums);
}
template <typename T, typename Acc>
__attribute__((target("avx2"))) void WeighRowAvx2(const T* src, T* dst, std::size_t begin, std::size_t count, int s,
                                                  const int* weights, int taps, Acc total, Acc* sums)
{
    WeighRowBody(src, dst, begin, count, s, weights, taps, total, sums);
}
template <typename T, typename Acc>
void WeighColumnsPlain(const T* const* rows, const int* weights, int taps, Acc total, std::size_t count, Acc* sums,
                       T* dst)
{
    WeighColumnsBody(rows, weights, taps, total, count, sums, dst);
}
template <typename T, typename Acc>
__attribute__((target("avx2"))) void WeighColumnsAvx2(const T* const* rows, const int* weights, int taps, Acc total,
                                                      std::size_t count, Acc* sums, T* dst)
{
    WeighColumnsBody(rows, weights, taps, total, count, sums, dst);
}

template <typename T, typename Acc>
bool KernelPasses(const Samples<T>& in, const Samples<T>& out, int r, const std::vector<int>& weights,
                  PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    const bool avx2 = kernels::HasAvx2();
    // Every sample of `work` is written by the row pass before the column pass reads it.
    std::unique_ptr<T[]> work(new T[rowSamples * h]);
    const int threads = kernels::ThreadCountFor(0, h);
    std::vector<std::vector<Acc>> scratch(threads, std::vector<Acc>(rowSamples));
    Acc total = 0;
    for (int wt : weights)
        total = static_cast<Acc>(total + wt);
    kernels::ParallelFor(0, h, threads, [&](int y, int thread) {
        if (!counter.Going())
            return;
        const T* src = in.Row(y);
        T* dst = work.get() + static_cast<std::size_t>(y) * rowSamples;
        if (w > 2 * r)
        {
            const std::size_t begin = static_cast<std::size_t>(r) * s, end = static_cast<std::size_t>(w - r) * s;
            if (avx2)
                WeighRowAvx2<T, Acc>(src, dst, begin, end - begin, s, weights.data(), 2 * r + 1, total,
                                     scratch[thread].data());
            else
                WeighRowPlain<T, Acc>(src, dst, begin, end - begin, s, weights.data(), 2 * r + 1, total,
                                      scratch[thread].data());
            for (int c = 0; c < in.used; ++c)
                KernelEnds<std::int64_t>(src + c, s, dst + c, s, w, weights, r);
        }
        else
            for (int c = 0; c < in.used; ++c)
                KernelLine<std::int64_t>(src + c, s, dst + c, s, w, weights, r);
        for (int c = in.used; c < s; ++c)
            for (int x = 0; x < w; ++x)
                dst[x * s + c] = in.zeroSpare ? T(0) : src[x * s + c];
        counter.Finished(thread);
    });
    if (!counter.Going())
        return false;
    // Down the columns a whole row at a time.
    kernels::ParallelFor(0, h, threads, [&](int y, int thread) {
        if (!counter.Going())
            return;
        const int lo = std::max(-r, -y), hi = std::min(r, h - 1 - y);
        Acc rowsTotal = 0;
        for (int k = lo; k <= hi; ++k)
            rowsTotal = static_cast<Acc>(rowsTotal + weights[k + r]);
        const T* rows[2 * kLargestKernelRadius + 1];
        for (int k = lo; k <= hi; ++k)
            rows[k - lo] = work.get() + static_cast<std::size_t>(y + k) * rowSamples;
        T* dst = out.Row(y);
        if (avx2)
            WeighColumnsAvx2<T, Acc>(rows, weights.data() + lo + r, hi - lo + 1, rowsTotal, rowSamples,
                                     scratch[thread].data(), dst);
        else
            WeighColumnsPlain<T, Acc>(rows, weights.data() + lo + r, hi - lo + 1, rowsTotal, rowSamples,
                                      scratch[thread].data(), dst);
        const T* centre = work.get() + static_cast<std::size_t>(y) * rowSamples;
        for (int c = in.used; c < s; ++c)
            for (int x = 0; x < w; ++x)
                dst[x * s + c] = centre[x * s + c];
        counter.Finished(thread);
    });
    return counter.Going();
}

template <typename T>
bool KernelMethod(const Samples<T>& in, const Samples<T>& out, int r, PassCounter& counter)
{
    if (r < 1 || r > kLargestKernelRadius)
        return false;
    std::vector<int> weights(2 * r + 1);
    long long total = 0;
    for (int k = -r; k <= r; ++k)
    {
        weights[k + r] = (r + 1 - std::abs(k)) * (r + 1 - std::abs(k));
        total += weights[k + r];
    }
    // The narrowest sums the largest one fits: 16 bits, 32, else 64.
    const long long largest = total * (sizeof(T) == 1 ? 255 : 65535);
    if (largest <= 0xFFFF)
        return KernelPasses<T, std::uint16_t>(in, out, r, weights, counter);
    if (largest + total < (1LL << 31))
        return KernelPasses<T, std::int32_t>(in, out, r, weights, counter);
    return KernelPasses<T, std::int64_t>(in, out, r, weights, counter);
}

constexpr int kBoxBlock = 64; // samples of a row taken down the columns together
constexpr int kBoxRows = 16;  // rows taken across together

// The four box averages along n steps of `lanes` lines side by side (values
// cur[step * lanes + lane]), in place: each value the mean of those within j
// steps of it inside the line, rounded to nearest (four passes do not
// darken). Running sums along the steps (P: 32 bits while a line's whole sum
// fits, else 64), then every step's window from them, each step along the
// lanes so that it vectorises; inverses[c] is 1 / c.
template <int Lanes, typename P>
__attribute__((always_inline)) inline void BoxLanesBody(std::int32_t* __restrict cur, P* __restrict pre, int n,
                                                        const int* radii, const double* inverses)
{
    for (int pass = 0; pass < 4; ++pass)
    {
        const int j = radii[pass];
        for (int k = 0; k < Lanes; ++k)
            pre[k] = 0;
        for (int y = 0; y < n; ++y)
            for (int k = 0; k < Lanes; ++k)
                pre[(y + 1) * Lanes + k] = pre[y * Lanes + k] + cur[y * Lanes + k];
        for (int y = 0; y < n; ++y)
        {
            const int lo = std::max(0, y - j), hi = std::min(n - 1, y + j);
            const int count = hi - lo + 1;
            const double inverse = inverses[count];
            const P half = count / 2;
            const P* top = pre + static_cast<std::size_t>(lo) * Lanes;
            const P* bottom = pre + static_cast<std::size_t>(hi + 1) * Lanes;
            std::int32_t* value = cur + static_cast<std::size_t>(y) * Lanes;
            for (int k = 0; k < Lanes; ++k)
                value[k] = BoxQuotient(double(bottom[k] - top[k] + half), inverse);
        }
    }
}

template <int Lanes, typename P>
void BoxLanesPlain(std::int32_t* cur, P* pre, int n, const int* radii, const double* inverses)
{
    BoxLanesBody<Lanes>(cur, pre, n, radii, inverses);
}
template <int Lanes, typename P>
__attribute__((target("avx2"))) void BoxLanesAvx2(std::int32_t* cur, P* pre, int n, const int* radii,
                                                  const double* inverses)
{
    BoxLanesBody<Lanes>(cur, pre, n, radii, inverses);
}
template <int Lanes, typename P>
void BoxLanes(std::int32_t* cur, P* pre, int n, const int* radii, const double* inverses)
{
    if (kernels::HasAvx2())
        BoxLanesAvx2<Lanes>(cur, pre, n, radii, inverses);
    else
        BoxLanesPlain<Lanes>(cur, pre, n, radii, inverses);
}

template <typename T, typename P>
bool BoxPasses(const Samples<T>& in, const Samples<T>& out, const int (&radii)[4], PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    const int blocks = static_cast<int>((rowSamples + kBoxBlock - 1) / kBoxBlock);
    const int rowBlocks = (h + kBoxRows - 1) / kBoxRows;
    const int widest = *std::max_element(std::begin(radii), std::end(radii));
    std::vector<double> inverses(2 * widest + 2, 0.0);
    for (std::size_t c = 1; c < inverses.size(); ++c)
        inverses[c] = 1.0 / double(c);
    // Every sample of `work` is written by the row pass before the column pass reads it.
    std::unique_ptr<T[]> work(new T[rowSamples * h]);
    // Across the rows kBoxRows rows at a time, each sample of a pixel of each
    // row a lane (spare samples go through and are put back).
    auto across = [&](auto samplesConstant) {
        constexpr int S = decltype(samplesConstant)::value, Lanes = kBoxRows * S;
        kernels::ParallelFor(0, rowBlocks, 0, [&](int b, int thread) {
            if (!counter.Going())
                return;
            const int y0 = b * kBoxRows, rows = std::min(kBoxRows, h - y0);
            std::vector<std::int32_t> values(static_cast<std::size_t>(w) * Lanes, 0);
            std::vector<P> sums(static_cast<std::size_t>(w + 1) * Lanes);
            for (int r = 0; r < rows; ++r)
            {
                const T* src = in.Row(y0 + r);
                std::int32_t* lane = values.data() + r * S;
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < S; ++c)
                        lane[static_cast<std::size_t>(x) * Lanes + c] = src[x * S + c];
            }
            BoxLanes<Lanes>(values.data(), sums.data(), w, radii, inverses.data());
            for (int r = 0; r < rows; ++r)
            {
                const T* src = in.Row(y0 + r);
                T* dst = work.get() + static_cast<std::size_t>(y0 + r) * rowSamples;
                const std::int32_t* lane = values.data() + r * S;
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < S; ++c)
                        dst[x * S + c] = c < in.used ? static_cast<T>(lane[static_cast<std::size_t>(x) * Lanes + c])
                                                     : src[x * S + c];
            }
            counter.Finished(thread);
        });
    };
    if (s == 1)
        across(std::integral_constant<int, 1>());
    else if (s == 3)
        across(std::integral_constant<int, 3>());
    else
        across(std::integral_constant<int, 4>());
    if (!counter.Going())
        return false;
    // Down the columns kBoxBlock samples of a row at a time, each sample a lane.
    kernels::ParallelFor(0, blocks, 0, [&](int b, int thread) {
        if (!counter.Going())
            return;
        const std::size_t x0 = static_cast<std::size_t>(b) * kBoxBlock;
        const int bw = static_cast<int>(std::min<std::size_t>(kBoxBlock, rowSamples - x0));
        std::vector<std::int32_t> values(static_cast<std::size_t>(h) * kBoxBlock, 0);
        std::vector<P> sums(static_cast<std::size_t>(h + 1) * kBoxBlock);
        for (int y = 0; y < h; ++y)
        {
            const T* row = work.get() + static_cast<std::size_t>(y) * rowSamples + x0;
            for (int k = 0; k < bw; ++k)
                values[static_cast<std::size_t>(y) * kBoxBlock + k] = row[k];
        }
        BoxLanes<kBoxBlock>(values.data(), sums.data(), h, radii, inverses.data());
        for (int y = 0; y < h; ++y)
        {
            const T* row = work.get() + static_cast<std::size_t>(y) * rowSamples + x0;
            T* dst = out.Row(y) + x0;
            for (int k = 0; k < bw; ++k)
                dst[k] = static_cast<int>((x0 + k) % s) < in.used
                             ? static_cast<T>(values[static_cast<std::size_t>(y) * kBoxBlock + k])
                             : row[k];
        }
        counter.Finished(thread);
    });
    return counter.Going();
}

template <typename T>
bool BoxMethod(const Samples<T>& in, const Samples<T>& out, int r, PassCounter& counter)
{
    const int w = in.width, h = in.height;
    r = std::min(r, std::min(w, h));
    const int d = r / 4;
    if (d == 0)
        return false;
    int radii[4] = {d, d, d, d};
    for (int i = 0; i < r % 4; ++i)
        radii[i] = d + 1;
    // 32-bit running sums while a whole line's fits.
    const long long largest = static_cast<long long>(std::max(w, h)) * (sizeof(T) == 1 ? 255 : 65535);
    if (largest < (1LL << 31))
        return BoxPasses<T, std::int32_t>(in, out, radii, counter);
    return BoxPasses<T, std::int64_t>(in, out, radii, counter);
}

template <typename T>
bool Blur(const CDIBPtr& input, const CDIBPtr& output, int samples, int used, bool box, int r,
          const CFilterParams& params)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    const int stride = ((w * input->GetBitCount() + 31) / 32) * 4;
    Samples<T> in{input->GetBits(), stride, w, h, samples, used};
    Samples<T> out{output->GetBits(), stride, w, h, samples, used};
    // The boxes go across blocks of rows and down blocks of a row's samples,
    // the kernel across and down rows.
    const int rows = box ? (h + kBoxRows - 1) / kBoxRows : h;
    const int columns = box ? static_cast<int>((static_cast<std::size_t>(w) * samples + kBoxBlock - 1) / kBoxBlock) : h;
    PassCounter counter(params, rows, columns);
    return box ? BoxMethod(in, out, r, counter) : KernelMethod(in, out, r, counter);
}
} // namespace

CGaussianBlur::CGaussianBlur()
{
    supportedFormats = {PF_RGB24, PF_RGB48, PF_GREY8, PF_GREY16};
}

bool CGaussianBlur::ChoosesBoxMethod(int radius, int fastMode, int bitCount, int width, int height)
{
    bool box = (fastMode != 0 && radius > kLargestDirectRadius) || radius > kLargestKernelRadius;
    if (radius > kDeepRadius && (bitCount == 16 || bitCount == 64))
        box = true;
    if (width < 5)
        return false;
    return box && height > 4;
}

CDIBPtr CGaussianBlur::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    filtersupport::SourceScope scope(source, input);
    auto* record = dynamic_cast<CGaussianBlurParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const int bits = input->GetBitCount();
    const bool box =
        ChoosesBoxMethod(record->radius, record->fastMode, bits, input->GetWidth(), input->GetHeight());
    bool done = false;
    switch (bits)
    {
    case 8: done = Blur<BYTE>(input, output, 1, 1, box, record->radius, params); break;
    case 24: done = Blur<BYTE>(input, output, 3, 3, box, record->radius, params); break;
    case 16: done = Blur<WORD>(input, output, 1, 1, box, record->radius, params); break;
    case 64: done = Blur<WORD>(input, output, 4, 3, box, record->radius, params); break;
    default: break;
    }
    return done ? output : CDIBPtr();
}

int IP_QuadraticBlur(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int radius, IP_ProgressCallback progress, void* data, double progressStart,
                     double progressEnd)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits || radius < 1 || radius > kLargestKernelRadius)
        return 0;
    const int w = srcHeader->biWidth, h = std::abs(srcHeader->biHeight), bits = srcHeader->biBitCount;
    if (w <= 0 || h <= 0 || dstHeader->biWidth != w || std::abs(dstHeader->biHeight) != h ||
        dstHeader->biBitCount != bits)
        return 0;
    const int stride = ((w * bits + 31) / 32) * 4;
    PassCounter counter(progress, data, progressStart, progressEnd, h, h, /*halves=*/true);
    auto run = [&](auto sample, int samples, int used) {
        using T = decltype(sample);
        Samples<T> in{const_cast<BYTE*>(srcBits), stride, w, h, samples, used, true};
        Samples<T> out{dstBits, stride, w, h, samples, used, true};
        return KernelMethod(in, out, radius, counter);
    };
    switch (bits)
    {
    case 8: return run(BYTE(), 1, 1) ? 1 : 0;
    case 24: return run(BYTE(), 3, 3) ? 1 : 0;
    case 16: return run(WORD(), 1, 1) ? 1 : 0;
    case 64: return run(WORD(), 4, 3) ? 1 : 0;
    default: return 0;
    }
}
