#include "Common/imaging/GaussianBlur.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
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

template <typename T, typename Acc>
bool KernelPasses(const Samples<T>& in, const Samples<T>& out, int r, const std::vector<int>& weights,
                  PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    std::vector<T> work(rowSamples * h);
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (!counter.Going())
            return;
        const T* src = in.Row(y);
        T* dst = work.data() + static_cast<std::size_t>(y) * rowSamples;
        if (w > 2 * r)
        {
            // Where the whole window lies inside the row, every sample of the
            // interleaved row at once (taps s samples apart); the ends by channel.
            Acc total = 0;
            for (int wt : weights)
                total += wt;
            const std::size_t begin = static_cast<std::size_t>(r) * s, end = static_cast<std::size_t>(w - r) * s;
            std::vector<Acc> sums(end - begin, 0);
            for (int k = 0; k <= 2 * r; ++k)
            {
                const Acc wk = weights[k];
                const T* tap = src + static_cast<std::size_t>(k) * s;
                for (std::size_t j = 0; j < end - begin; ++j)
                    sums[j] += wk * tap[j];
            }
            const double inverse = 1.0 / double(total);
            for (std::size_t j = 0; j < end - begin; ++j)
                dst[begin + j] = Quotient<T>(sums[j] + total / 2, inverse);
            for (int c = 0; c < in.used; ++c)
                KernelEnds<Acc>(src + c, s, dst + c, s, w, weights, r);
        }
        else
            for (int c = 0; c < in.used; ++c)
                KernelLine<Acc>(src + c, s, dst + c, s, w, weights, r);
        for (int c = in.used; c < s; ++c)
            for (int x = 0; x < w; ++x)
                dst[x * s + c] = in.zeroSpare ? T(0) : src[x * s + c];
        counter.Finished(thread);
    });
    if (!counter.Going())
        return false;
    // Down the columns a whole row at a time: the weighted rows summed, over
    // the weights of the rows inside the picture.
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (!counter.Going())
            return;
        const int lo = std::max(-r, -y), hi = std::min(r, h - 1 - y);
        Acc total = 0;
        for (int k = lo; k <= hi; ++k)
            total += weights[k + r];
        std::vector<Acc> sums(rowSamples, 0);
        for (int k = lo; k <= hi; ++k)
        {
            const Acc wk = weights[k + r];
            const T* row = work.data() + static_cast<std::size_t>(y + k) * rowSamples;
            for (std::size_t j = 0; j < rowSamples; ++j)
                sums[j] += wk * row[j];
        }
        T* dst = out.Row(y);
        const T* centre = work.data() + static_cast<std::size_t>(y) * rowSamples;
        const double inverse = 1.0 / double(total);
        for (std::size_t j = 0; j < rowSamples; ++j)
            dst[j] = Quotient<T>(sums[j] + total / 2, inverse);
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
    // 32-bit sums while the largest one fits.
    const long long largest = total * (sizeof(T) == 1 ? 255 : 65535) + total;
    if (largest < (1LL << 31))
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
