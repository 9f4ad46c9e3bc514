// The unsharp mask: the 8- and 16-bit drivers over whole planes, and the
// streaming path of 64-bit pictures that blurs only the rows around each
// worker's current row.

#include "Common/imaging/UnsharpMask.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

using namespace filtersupport;

namespace
{
constexpr int kReportEvery = 10;          // rows between the drivers' progress reports
constexpr int kStreamingReportEvery = 100; // rows between the streaming path's reports

// The sample type's constants: the soft ramp's width, the threshold's scale,
// the largest sample.
template <typename Sample>
struct Depth;
template <>
struct Depth<BYTE>
{
    static constexpr int kRamp = 64, kThresholdScale = 1, kTop = 255;
    using RGBToPlanes = IP_RGBToYCbCrTables;
    using PlanesToRGB = IP_YCbCrTables;
};
template <>
struct Depth<WORD>
{
    // Ramp and threshold scale are both 256 times the 8-bit ones, so the same settings act on the
    // same share of the range.
    static constexpr int kRamp = 16384, kThresholdScale = 256, kTop = 65535;
    using RGBToPlanes = IP_RGBToYCbCrTables16;
    using PlanesToRGB = IP_YCbCrTables16;
};

// Moves o away from its blurred value s by a share of their difference. The hard mode applies the
// full amount above the threshold; the soft mode fades the effect in below the threshold and out
// above it.
template <typename Sample>
int SharpenSample(int o, int s, int amount, int threshold, int softThreshold)
{
    using D = Depth<Sample>;
    const int d = s - o, n = std::abs(d);
    const int t = threshold * D::kThresholdScale;
    int result = o;
    if (!softThreshold)
    {
        // The amount in 512ths: 150 gives 768. With o = 100, s = 90 and threshold 0, (-10 * 768 +
        // 256) >> 9 is -15, so the result is 115.
        const int k = MulDiv(amount, 512, 100);
        if (n > t)
            result = o - static_cast<int>((static_cast<long long>(d) * k + 256) >> 9);
    }
    else if (d != 0 && amount > 0) // an amount of 0 changes nothing
    {
        // The divisors fold the amount into the two slopes. With 8-bit samples, amount 100 and
        // threshold 16, d1 is 8192 and d2 is 32768: a difference of 8 gets half strength, 16 full
        // strength, 48 half again, and 80 or more is left alone. Both slopes give full strength at
        // the threshold, so they join without a jump.
        const int d1 = MulDiv(t, 51200, amount), d2 = MulDiv(D::kRamp, 51200, amount);
        // MulDiv returns -1 for a divisor of 0, which would shift the sample, so a d1 rounded down
        // to 0 is caught first.
        if (n <= t)
            result = d1 ? o - MulDiv(d * 512, n, d1) : o;
        else if (n < t + D::kRamp)
            result = o - MulDiv(d * 512, t + D::kRamp - n, d2);
    }
    return result < 0 ? 0 : (result > D::kTop ? D::kTop : result);
}

int ThreadsFor(int width, int height)
{
    // 255 x 256 pixels gives 1, 256 x 256 gives 0. The product is taken in 64 bits so that large
    // sizes cannot overflow.
    return static_cast<long long>(width) * height < 65536 ? 1 : 0;
}

// progress(context, trunc(fraction x 100), 100); true when the run goes on.
bool ReportFraction(const CFilterParams& p, double fraction)
{
    // Without a callback the run goes on; a callback that returns 0 stops it.
    return !p.progress || p.progress(p.progressData, static_cast<int>(fraction * 100), 100) != 0;
}

template <typename Sample>
Sample* RowOf(const CDIBPtr& picture, int y)
{
    return reinterpret_cast<Sample*>(picture->GetScanLine(y));
}

template <typename Sample>
CDIBPtr Plane(int width, int height)
{
    CDIBFactoryLock factory;
    if (sizeof(Sample) == 1)
        return factory->GetGreyDIB(width, height, nullptr);
    return factory->GetDIB(width, height, 16, 0, nullptr, nullptr, TRUE);
}
} // namespace

CUnsharpMask::CUnsharpMask()
{
    supportedFormats = {PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48};
}

CUnsharpMask::~CUnsharpMask()
{
    ReleasePlanes();
}

void CUnsharpMask::EnableCaching(int enable)
{
    CImageFilter::EnableCaching(enable);
    // The planes are kept only to serve a later run with a cached blur, so they go when caching is
    // switched off.
    if (!enable)
        ReleasePlanes();
}

void CUnsharpMask::ReleasePlanes()
{
    lumaPlane.Release();
    cbPlane.Release();
    crPlane.Release();
}

int CUnsharpMask::Sharpen(int o, int s, int amount, int threshold, int softThreshold)
{
    return SharpenSample<BYTE>(o, s, amount, threshold, softThreshold);
}

int CUnsharpMask::Sharpen16(int o, int s, int amount, int threshold, int softThreshold)
{
    return SharpenSample<WORD>(o, s, amount, threshold, softThreshold);
}

// Gets the blurred brightness for Driver. Grey input is blurred directly; colour input is first
// split into the three member planes, which Driver later needs to put the picture together again.
template <typename Sample>
bool CUnsharpMask::BlurredLuminance(const CDIBPtr& input, const CUnsharpMaskParams& p, CDIBPtr& blurred)
{
    const int width = input->GetWidth(), height = input->GetHeight();
    // One sample per pixel means grey; colour pictures have more bits than one sample.
    const bool grey = input->GetBitCount() == 8 * static_cast<int>(sizeof(Sample));
    const int blurBits = 8 * static_cast<int>(sizeof(Sample));
    // Testing the luma plane is enough, because the three planes are created and released
    // together.
    const bool planesKept = !lumaPlane.IsNull() && lumaPlane->GetWidth() == width &&
                            lumaPlane->GetHeight() == height && lumaPlane->GetBitCount() == blurBits;
    // A cached blur is of use for colour only if the planes are still there, since Driver reads
    // them as well as the blur.
    if (HasGaussianBlur(p.radius, width, height, blurBits) && (grey || planesKept))
    {
        // The planes of the run that blurred are used again.
        blurred = GetGaussianBlur(p.radius, p.progress, p.progressData, splitEnd, blurEnd, grey ? input : lumaPlane);
        return !blurred.IsNull();
    }
    ReleasePlanes();
    if (grey)
    {
        blurred = GetGaussianBlur(p.radius, p.progress, p.progressData, splitEnd, blurEnd, input);
        return !blurred.IsNull();
    }
    lumaPlane = Plane<Sample>(width, height);
    cbPlane = Plane<Sample>(width, height);
    crPlane = Plane<Sample>(width, height);
    if (lumaPlane.IsNull() || cbPlane.IsNull() || crPlane.IsNull())
        return false;
    // Static, so the tables are built once per sample type and then only read by the threads.
    static const typename Depth<Sample>::RGBToPlanes toPlanes;
    std::atomic<int> goOn{1};
    kernels::ParallelFor(0, height, ThreadsFor(width, height), [&](int y, int thread) {
        // A parallel loop cannot be left early, so after a stop the remaining rows return at once.
        if (!goOn.load(std::memory_order_relaxed))
            return;
        toPlanes.Row(RowOf<Sample>(input, y), RowOf<Sample>(lumaPlane, y), RowOf<Sample>(cbPlane, y),
                     RowOf<Sample>(crPlane, y), width);
        // Only thread 0 reports, so the callback is not entered by several threads at once. Its
        // rows move the progress from startMark to splitEnd.
        if (thread == 0 && y % kReportEvery == 0 &&
            !ReportFraction(p, startMark + double(y) / height * (splitEnd - startMark)))
            goOn = 0;
    });
    if (!goOn)
        return false;
    blurred = GetGaussianBlur(p.radius, p.progress, p.progressData, splitEnd, blurEnd, lumaPlane);
    return !blurred.IsNull();
}

// Sharpens row by row against the blurred picture. A row reads nothing from other rows of the
// input, so output may be the same picture as input.
template <typename Sample>
bool CUnsharpMask::Driver(const CDIBPtr& input, const CDIBPtr& output, const CUnsharpMaskParams& p)
{
    CDIBPtr blurred;
    if (!BlurredLuminance<Sample>(input, p, blurred))
    {
        // The planes may be missing or half filled here, and a later run must not take them for
        // finished ones.
        ReleasePlanes();
        return false;
    }
    static const typename Depth<Sample>::PlanesToRGB fromPlanes;
    const bool grey = input->GetBitCount() == 8 * static_cast<int>(sizeof(Sample));
    const int width = input->GetWidth(), height = input->GetHeight();
    std::atomic<int> goOn{1};
    kernels::ParallelFor(0, height, ThreadsFor(width, height), [&](int y, int thread) {
        if (!goOn.load(std::memory_order_relaxed))
            return;
        const Sample* soft = RowOf<Sample>(blurred, y);
        if (grey)
        {
            const Sample* in = RowOf<Sample>(input, y);
            Sample* out = RowOf<Sample>(output, y);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<Sample>(
                    SharpenSample<Sample>(in[x], soft[x], p.amount, p.threshold, p.softThreshold));
        }
        else
        {
            const Sample* luma = RowOf<Sample>(lumaPlane, y);
            // The sharpened row goes to its own buffer: lumaPlane must keep the unsharpened values
            // for a later run that uses it again.
            std::vector<Sample> sharp(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x)
                sharp[static_cast<size_t>(x)] = static_cast<Sample>(
                    SharpenSample<Sample>(luma[x], soft[x], p.amount, p.threshold, p.softThreshold));
            fromPlanes.Row(sharp.data(), RowOf<Sample>(cbPlane, y), RowOf<Sample>(crPlane, y),
                           RowOf<Sample>(output, y), width);
        }
        if (thread == 0 && y % kReportEvery == 0 &&
            !ReportFraction(p, blurEnd + double(y) / height * (endMark - blurEnd)))
            goOn = 0;
    });
    return goOn != 0;
}

// Sharpens without whole planes: each worker takes a band of rows and keeps a sliding window of
// converted rows around the current one. The blur is split in two, across when a row enters the
// window and down when a row is sharpened, so the costly half is done once per row and window.
bool CUnsharpMask::Streaming(const CDIBPtr& input, const CDIBPtr& output, const CUnsharpMaskParams& p)
{
    const int r = p.radius;
    if (r <= 0 || r > kLargestStreamingRadius || p.amount <= 0 || input->GetBitCount() != 64)
        return false;
    const int width = input->GetWidth(), height = input->GetHeight();
    std::vector<int> weights(2 * r + 1);
    // Squared triangle weights: a radius of 2 gives 1, 4, 9, 4, 1.
    for (int i = 0; i <= 2 * r; ++i)
        weights[i] = (r + 1 - std::abs(i - r)) * (r + 1 - std::abs(i - r));
    const int workers = std::max(1, std::min(GetThreadCount(), height));
    // Rounded up so that the bands cover the picture. With 5 rows and 4 workers the chunk is 2,
    // and the last worker starts at row 6 and has nothing to do.
    const int chunk = (height + workers - 1) / workers;
    static const IP_RGBToYCbCrTables16 toPlanes;
    static const IP_YCbCrTables16 fromPlanes;

    // One picture row as the window holds it.
    struct WindowRow
    {
        std::vector<WORD> y, cb, cr;
        std::vector<long long> blurredY; // horizontally blurred Y
    };
    // Rows near a chunk's ends, written after every worker is done: a
    // neighbour's window may still have to read the input there.
    std::vector<std::map<int, std::vector<WORD>>> kept(static_cast<size_t>(workers));
    std::atomic<int> goOn{1};
    const size_t rowWords = static_cast<size_t>(width) * 4;

    kernels::ParallelFor(0, workers, workers, [&](int worker, int thread) {
        const int first = worker * chunk, last = std::min(height, first + chunk);
        std::deque<std::pair<int, WindowRow>> window; // rows [t - r, t + r] inside the picture, in order
        auto enter = [&](int row) {
            WindowRow w;
            w.y.resize(width), w.cb.resize(width), w.cr.resize(width), w.blurredY.resize(width);
            toPlanes.Row(RowOf<WORD>(input, row), w.y.data(), w.cb.data(), w.cr.data(), width);
            for (int j = 0; j < width; ++j)
            {
                long long sum = 0, total = 0;
                // At the picture's sides the kernel is cut off and the sum divided by the weights
                // actually used: at column 0 with radius 2 these are 9, 4 and 1, in total 14.
                // Edges therefore do not darken.
                for (int k = std::max(-r, -j); k <= std::min(r, width - 1 - j); ++k)
                    sum += static_cast<long long>(weights[k + r]) * w.y[j + k], total += weights[k + r];
                w.blurredY[j] = (sum + total / 2) / total; // to nearest, as the blur filter rounds
            }
            window.emplace_back(row, std::move(w));
        };
        // Starts up to r rows above the band, in rows that belong to a neighbour.
        int next = std::max(0, first - r); // the next picture row to enter the window
        std::vector<WORD> sharp(width), out(rowWords);
        for (int t = first; t < last; ++t)
        {
            if (!goOn.load(std::memory_order_relaxed))
                return;
            // The first pass fills the window down to t + r; later passes add at most one row.
            while (next <= std::min(height - 1, t + r))
                enter(next++);
            while (!window.empty() && window.front().first < t - r)
                window.pop_front();
            const WindowRow* centre = nullptr;
            // Row t is always found: it has entered by now and is not old enough to be dropped.
            // The pointer holds until the window changes on the next pass.
            for (const auto& [row, w] : window)
                if (row == t)
                    centre = &w;
            for (int j = 0; j < width; ++j)
            {
                long long sum = 0, total = 0;
                for (const auto& [row, w] : window)
                {
                    // The window holds rows t - r to t + r, so the index stays within 0 to 2r;
                    // rows beyond the picture are missing from both sums.
                    const int weight = weights[row - t + r];
                    sum += weight * w.blurredY[j], total += weight;
                }
                const int soft = static_cast<int>((sum + total / 2) / total);
                // The soft mode is fixed at 1 because RunBasic takes this path only when
                // softThreshold is set.
                sharp[j] = static_cast<WORD>(SharpenSample<WORD>(centre->y[j], soft, p.amount, p.threshold, 1));
            }
            // For a band of rows 0 to 99 and radius 3, rows 0 to 2 and 97 to 99 are held back. The
            // rows between can be written at once, even in place, since this worker's window has
            // already read them and no neighbour reaches that far.
            const bool nearEnd = t - first < r || last - 1 - t < r;
            std::vector<WORD>& target = nearEnd ? kept[worker][t] : out;
            target.resize(rowWords);
            fromPlanes.Row(sharp.data(), centre->cb.data(), centre->cr.data(), target.data(), width);
            if (!nearEnd)
                std::copy(out.begin(), out.end(), RowOf<WORD>(output, t));
            if (thread == 0 && t % kStreamingReportEvery == 0 &&
                !ReportFraction(p, blurEnd + double(t) / height * (endMark - blurEnd)))
                goOn = 0;
        }
    });
    if (!goOn)
        return false;
    for (const auto& rows : kept)
        for (const auto& [row, words] : rows)
            std::copy(words.begin(), words.end(), RowOf<WORD>(output, row));
    return true;
}

CDIBPtr CUnsharpMask::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* p = dynamic_cast<CUnsharpMaskParams*>(&params);
    if (!p || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    startMark = p->progressStart;
    endMark = p->progressEnd;
    // The progress range is shared out as 20% for the split, 60% for the blur and 20% for the
    // sharpening. The marks must be set before Driver or Streaming runs, as both read them.
    splitEnd = startMark + 0.2 * (endMark - startMark);
    blurEnd = startMark + 0.8 * (endMark - startMark);
    const int bits = input->GetBitCount();
    const int format = input->GetPixelFormat();
    // An 8- or 16-bit picture is accepted only in the matching grey format; others of that depth
    // give a null result.
    const bool eight = bits == 24 || (bits == 8 && format == PF_GREY8);
    const bool sixteen = bits == 64 || (bits == 16 && format == PF_GREY16);
    if (!eight && !sixteen)
        return CDIBPtr();
    CDIBPtr output = p->inPlace ? input : AllocateLike(input);
    if (output.IsNull())
        return output;
    bool done;
    if (eight)
        done = Driver<BYTE>(input, output, *p);
    else if (p->softThreshold && bits == 64 && p->radius <= kLargestStreamingRadius && p->streamingPath)
        done = Streaming(input, output, *p);
    else
        done = Driver<WORD>(input, output, *p);
    // The planes outlive the run only if it succeeded with caching on; after a stop they could be
    // incomplete.
    if (!done || !cachingEnabled)
        ReleasePlanes();
    if (!cachingEnabled)
        ResetCaches();
    if (!done)
        return CDIBPtr();
    return output;
}
