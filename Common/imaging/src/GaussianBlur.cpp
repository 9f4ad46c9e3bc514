#include "Common/imaging/GaussianBlur.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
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

// One box average of radius j over n values, in place through `scratch`.
void BoxLine(std::vector<std::int64_t>& line, std::vector<std::int64_t>& prefix, int j)
{
    const int n = static_cast<int>(line.size());
    prefix.assign(n + 1, 0);
    for (int i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + line[i];
    for (int i = 0; i < n; ++i)
    {
        const int lo = std::max(0, i - j);
        const int hi = std::min(n - 1, i + j);
        const std::int64_t count = hi - lo + 1;
        line[i] = (prefix[hi + 1] - prefix[lo] + count / 2) / count; // to nearest: four passes do not darken
    }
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

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

template <typename T, typename Acc>
bool KernelPasses(const Samples<T>& in, const Samples<T>& out, int r, const std::vector<int>& weights,
                  PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    const bool avx2 = HasAvx2();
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

template <typename T>
bool BoxMethod(const Samples<T>& in, const Samples<T>& out, int r, PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    r = std::min(r, std::min(w, h));
    const int d = r / 4;
    if (d == 0)
        return false;
    int radii[4] = {d, d, d, d};
    for (int i = 0; i < r % 4; ++i)
        radii[i] = d + 1;
    std::vector<T> work(static_cast<std::size_t>(w) * h * s);
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (!counter.Going())
            return;
        std::vector<std::int64_t> line(w), prefix;
        const T* src = in.Row(y);
        T* dst = work.data() + static_cast<std::size_t>(y) * w * s;
        for (int c = 0; c < s; ++c)
        {
            for (int x = 0; x < w; ++x)
                line[x] = src[x * s + c];
            if (c < in.used)
                for (int j : radii)
                    BoxLine(line, prefix, j);
            for (int x = 0; x < w; ++x)
                dst[x * s + c] = static_cast<T>(line[x]);
        }
        counter.Finished(thread);
    });
    if (!counter.Going())
        return false;
    kernels::ParallelFor(0, w, 0, [&](int x, int thread) {
        if (!counter.Going())
            return;
        std::vector<std::int64_t> line(h), prefix;
        for (int c = 0; c < s; ++c)
        {
            for (int y = 0; y < h; ++y)
                line[y] = work[(static_cast<std::size_t>(y) * w + x) * s + c];
            if (c < in.used)
                for (int j : radii)
                    BoxLine(line, prefix, j);
            for (int y = 0; y < h; ++y)
                out.Row(y)[x * s + c] = static_cast<T>(line[y]);
        }
        counter.Finished(thread);
    });
    return counter.Going();
}

template <typename T>
bool Blur(const CDIBPtr& input, const CDIBPtr& output, int samples, int used, bool box, int r,
          const CFilterParams& params)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    const int stride = ((w * input->GetBitCount() + 31) / 32) * 4;
    Samples<T> in{input->GetBits(), stride, w, h, samples, used};
    Samples<T> out{output->GetBits(), stride, w, h, samples, used};
    PassCounter counter(params, h, box ? w : h); // the boxes go down columns, the kernel down rows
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
