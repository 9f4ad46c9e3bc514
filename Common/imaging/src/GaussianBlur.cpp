// The blur filter: squared-triangle kernel for small radii, four box averages for large ones.

#include "Common/imaging/GaussianBlur.h"

#include "FilterSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace filtersupport;

namespace
{
constexpr int kKernelRadiusLimit = 248;  // the kernel method's largest radius (weights fit 16 bits)
constexpr int kFastBoxRadius = 7;        // in fast mode boxes serve radii above this
constexpr int kDeepBoxRadius = 45;       // 16-bit samples take boxes above this
constexpr int kBoxPasses = 4;

// The picture's samples as a plain array: `channels` blurred of every `step` per pixel.
template <typename T> struct Plane
{
    T* data;
    int width, height;
    size_t stride; // samples per row
    int step;      // samples per pixel
    int channels;  // samples blurred per pixel
    T* At(int x, int y) const { return data + stride * static_cast<size_t>(y) + static_cast<size_t>(step) * x; }
};

// Progress and cancel shared by the workers of one run.
struct RunState
{
    const CFilterParams& params;
    int total;
    std::atomic<int> done{0};
    std::atomic<int> goOn{1};

    // After a finished pass; thread 0 reports.
    void Passed(int thread)
    {
        const int now = done.fetch_add(1) + 1;
        if (thread != 0 || !params.progress)
            return;
        const double fraction = params.progressStart + double(now) / total * (params.progressEnd - params.progressStart);
        if (!params.progress(params.progressData, static_cast<int>(fraction * 100), 100))
            goOn = 0;
    }
    bool Running() const { return goOn.load(std::memory_order_relaxed) != 0; }
};

// One line of n samples (every `gap` apart) blurred with the weights into `out` (every `gap` apart).
template <typename T>
void KernelLine(const T* in, size_t gap, int n, const std::vector<uint16_t>& weights, int r, T* out)
{
    for (int i = 0; i < n; ++i)
    {
        const int from = std::max(0, i - r), to = std::min(n - 1, i + r);
        uint64_t sum = 0, weight = 0;
        for (int j = from; j <= to; ++j)
        {
            const uint16_t w = weights[static_cast<size_t>(j - i + r)];
            sum += static_cast<uint64_t>(w) * in[gap * static_cast<size_t>(j)];
            weight += w;
        }
        out[gap * static_cast<size_t>(i)] = static_cast<T>(sum / weight);
    }
}

// One box average of radius j over n samples, from `in` into `out` (both contiguous).
template <typename T> void BoxLine(const T* in, int n, int j, T* out)
{
    uint64_t sum = 0;
    int count = 0;
    // The window [i - j, i + j] clipped to the line, moved along by one sample.
    for (int k = 0; k <= std::min(j, n - 1); ++k, ++count)
        sum += in[k];
    for (int i = 0; i < n; ++i)
    {
        out[i] = static_cast<T>(sum / static_cast<uint64_t>(count));
        const int enter = i + j + 1, leave = i - j;
        if (enter < n)
        {
            sum += in[enter];
            ++count;
        }
        if (leave >= 0)
        {
            sum -= in[leave];
            --count;
        }
    }
}

template <typename T>
bool KernelMethod(const Plane<T>& in, const Plane<T>& work, const Plane<T>& out, int r, RunState& state,
                  int threads)
{
    if (r < 1 || r > kKernelRadiusLimit)
        return false;
    std::vector<uint16_t> weights(static_cast<size_t>(2 * r + 1));
    for (int k = -r; k <= r; ++k)
        weights[static_cast<size_t>(k + r)] = static_cast<uint16_t>((r + 1 - std::abs(k)) * (r + 1 - std::abs(k)));
    kernels::ParallelFor(0, in.height, threads, [&](int y, int thread) {
        if (!state.Running())
            return;
        for (int c = 0; c < in.channels; ++c)
            KernelLine(in.At(0, y) + c, static_cast<size_t>(in.step), in.width, weights, r, work.At(0, y) + c);
        state.Passed(thread);
    });
    kernels::ParallelFor(0, in.width, threads, [&](int x, int thread) {
        if (!state.Running())
            return;
        for (int c = 0; c < in.channels; ++c)
            KernelLine(work.At(x, 0) + c, work.stride, in.height, weights, r, out.At(x, 0) + c);
        state.Passed(thread);
    });
    return state.Running();
}

template <typename T>
bool BoxMethod(const Plane<T>& in, const Plane<T>& work, const Plane<T>& out, int r, RunState& state, int threads)
{
    r = std::min(r, std::min(in.width, in.height));
    const int d = r / 4;
    if (d == 0)
        return false;
    int radii[kBoxPasses] = {d, d, d, d};
    for (int i = 0; i < r % 4; ++i)
        ++radii[i];
    // Each line is gathered, averaged four times between two buffers and written back.
    auto lines = [&](const Plane<T>& from, const Plane<T>& to, int count, int length, bool rows) {
        kernels::ParallelFor(0, count, threads, [&](int line, int thread) {
            if (!state.Running())
                return;
            std::vector<T> a(static_cast<size_t>(length)), b(static_cast<size_t>(length));
            for (int c = 0; c < in.channels; ++c)
            {
                for (int i = 0; i < length; ++i)
                    a[static_cast<size_t>(i)] = (rows ? from.At(i, line) : from.At(line, i))[c];
                for (int pass = 0; pass < kBoxPasses; ++pass)
                {
                    BoxLine(a.data(), length, radii[pass], b.data());
                    a.swap(b);
                }
                for (int i = 0; i < length; ++i)
                    (rows ? to.At(i, line) : to.At(line, i))[c] = a[static_cast<size_t>(i)];
            }
            state.Passed(thread);
        });
    };
    lines(in, work, in.height, in.width, true);
    lines(work, out, in.width, in.height, false);
    return state.Running();
}

template <typename T> bool Blur(const CDIBPtr& input, const CDIBPtr& output, const CGaussianBlurParams& p, bool box)
{
    const CDIB& s = *input;
    const int width = s.GetWidth(), height = s.GetHeight();
    const int bits = s.GetBitCount();
    const int step = bits == 24 ? 3 : bits == 64 ? 4 : 1;
    const int channels = bits == 8 || bits == 16 ? 1 : 3;
    const size_t stride = s.GetStride() / sizeof(T);
    // Stored rows bottom-up: the blur does not care, so the memory is taken as it lies.
    Plane<T> in{reinterpret_cast<T*>(s.GetBits()), width, height, stride, step, channels};
    Plane<T> out{reinterpret_cast<T*>(output->GetBits()), width, height, stride, step, channels};
    std::vector<T> workMemory;
    try
    {
        workMemory.resize(stride * static_cast<size_t>(height));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    Plane<T> work{workMemory.data(), width, height, stride, step, channels};
    if (step == 4) // the fourth word of 64-bit pixels is carried over
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.At(x, y)[3] = in.At(x, y)[3];
    RunState state{p, width + height};
    const int threads = static_cast<long long>(width) * height < 65536 ? 1 : 0;
    return box ? BoxMethod(in, work, out, p.radius, state, threads)
               : KernelMethod(in, work, out, p.radius, state, threads);
}
} // namespace

CGaussianBlur::CGaussianBlur()
{
    supportedFormats = {PF_RGB24, PF_RGB48, PF_GREY8, PF_GREY16};
}

bool CGaussianBlur::UsesBoxes(int radius, int fastMode, int bitCount, int width, int height)
{
    bool box = (fastMode != 0 && radius > kFastBoxRadius) || radius > kKernelRadiusLimit;
    if (radius > kDeepBoxRadius && (bitCount == 16 || bitCount == 64))
        box = true;
    if (width < 5)
        return false;
    return box && height > 4;
}

CDIBPtr CGaussianBlur::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* p = dynamic_cast<CGaussianBlurParams*>(&params);
    if (!p || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    CDIBPtr output = AllocateLike(input);
    if (output.IsNull())
        return output;
    const int bits = input->GetBitCount();
    const bool box = UsesBoxes(p->radius, p->fastMode, bits, input->GetWidth(), input->GetHeight());
    bool done = false;
    if (bits == 8 || bits == 24)
        done = Blur<BYTE>(input, output, *p, box);
    else if (bits == 16 || bits == 64)
        done = Blur<WORD>(input, output, *p, box);
    return done ? output : CDIBPtr();
}
