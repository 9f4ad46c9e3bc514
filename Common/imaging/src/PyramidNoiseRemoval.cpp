/*
 * Removes noise from grey and colour pictures on an image pyramid. The parameters are first turned
 * into one record per level, adjusted for the picture's scale. A grey picture goes straight to the
 * grey kernel; a colour picture is split into a luminance and two chroma planes, each plane runs
 * through that same kernel, and the planes are joined again. The kernel works from the coarsest
 * detail level to the finest: it weakens small details, collapses the pyramid by one level and
 * smooths the result before the next step builds on it. Null means failure or a stopped run.
 */
#include "Common/imaging/PyramidNoiseRemoval.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImagePyramid.h"
#include "Common/imaging/RangeWeights.h"
#include "FilterSupport.h"
#include "ParallelRows.h"

#include <atomic>
#include <cmath>
#include <cstring>

using namespace filtersupport;

namespace
{
constexpr int kPyramidLevels = 5;      // four detail levels and the residual
constexpr int kDetailLevels = 4;
// Must stay 2 to the power 16, because Blend divides by shifting right 16 bits.
constexpr int kBlendOne = 65536;       // a blend weight of 1
constexpr int kRangeShift = 12;        // range weights in 4096ths
constexpr double kSigmaScale = 0.1;

bool IsGrey(const CDIBPtr& p)
{
    return !p.IsNull() && p->GetBits() && (p->GetPixelFormat() == PF_GREY8 || p->GetPixelFormat() == PF_GREY16);
}

// The range-weighted pass needs both sigma and strength, so either one alone does not make a level
// active.
bool Active(const CPyramidNoiseLevel& level)
{
    return level.coringThreshold > 0 || level.medianStrength > 0 || (level.sigma > 0 && level.strength > 0);
}

// Pointers to every row of a picture, storage order.
template <typename Sample>
std::vector<const Sample*> RowsOf(const CDIBPtr& p)
{
    std::vector<const Sample*> rows(static_cast<size_t>(p->GetHeight()));
    for (int y = 0; y < p->GetHeight(); ++y)
        rows[y] = reinterpret_cast<const Sample*>(p->GetScanLine(y));
    return rows;
}

// Mixes in fixed point and rounds to nearest. Source 100 and filtered 200 at weight 16384 (a
// quarter) give 125. The weight is a long long so that products with 16-bit samples do not
// overflow an int.
template <typename Sample>
Sample Blend(int source, int filtered, long long weight)
{
    return static_cast<Sample>(((kBlendOne - weight) * source + weight * filtered + kBlendOne / 2) >> 16);
}

// Every sample of `source` through `value(rows, x, y)` into a new picture,
// blended with the source at `weight` (of 65536).
template <typename Sample, typename Value>
CDIBPtr PerSample(const CDIBPtr& source, long long weight, RowProgress& progress, Value value)
{
    // `value` fills a whole row of ints per call. It receives the row table already advanced to
    // row y, so index -1 is the row above and 1 the row below; staying inside the picture at the
    // borders is left to it, which is why the callers pass the height along.
    CDIBPtr out = AllocateLike(source);
    if (out.IsNull())
        return out;
    const int w = source->GetWidth(), h = source->GetHeight();
    const std::vector<const Sample*> rows = RowsOf<Sample>(source);
    // Indexed by the thread number that ParallelFor hands to the worker, so threads do not share a
    // buffer. Each buffer gets its size on its thread's first row and is reused afterwards.
    std::vector<std::vector<int>> filtered(kernels::ThreadCountFor(0, h)); // each thread's row of values
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        // A worker cannot leave the parallel loop early, so after a stop the remaining rows are
        // skipped here and the incomplete picture is dropped at the end.
        if (!progress.Going())
            return;
        Sample* dst = reinterpret_cast<Sample*>(out->GetScanLine(y));
        const Sample* src = rows[y];
        std::vector<int>& values = filtered[thread];
        values.resize(static_cast<size_t>(w));
        value(rows.data() + y, y, values.data());
        for (int x = 0; x < w; ++x)
            dst[x] = weight == kBlendOne ? static_cast<Sample>(values[x]) : Blend<Sample>(src[x], values[x], weight);
        progress.Done(thread);
    });
    return progress.Going() ? out : CDIBPtr();
}
} // namespace

bool CPyramidNoiseRemoval::EffectiveLevels(const CPyramidNoiseRemovalParams& p, CPyramidNoiseLevel luma[5],
                                           CPyramidNoiseLevel chroma[5])
{
    // Two spare zeroed entries cover the largest shift: the last level reads index 4 + 2 = 6.
    CPyramidNoiseLevel lumaTable[kPyramidLevels + 2] = {}, chromaTable[kPyramidLevels + 2] = {};
    for (int k = 0; k < kDetailLevels; ++k)
    {
        CPyramidNoiseLevel l = p.pyramid.LumaLevels()[k];
        // For luminance, `blend` scales the strengths while the luminance amount scales the
        // threshold and sigma. For chroma, the colour amount scales threshold, sigma and passes,
        // and the strengths stay as given.
        l.strength *= p.pyramid.blend;
        l.coringThreshold *= p.luminanceAmount;
        l.medianStrength = std::min(l.medianStrength * p.pyramid.blend, 1.0);
        l.sigma *= p.luminanceAmount;
        lumaTable[k] = l;
        CPyramidNoiseLevel c = p.pyramid.ChromaLevels()[k];
        c.coringThreshold *= p.colorAmount;
        c.sigma *= p.colorAmount;
        // A count of zero stays zero; others are scaled, truncated and raised by one, so 2 passes
        // at an amount of 0.5 remain 2.
        if (c.passes != 0)
            c.passes = static_cast<int>(c.passes * p.colorAmount) + 1;
        chromaTable[k] = c;
    }
    // A reduced picture has already lost its finest details, so its levels take the settings of
    // coarser ones. At scale 0.5 the shift is 1 and m becomes 2: level 0 uses record 1 with
    // threshold and sigma doubled. Below 0.125 there is nothing to do and the caller returns its
    // input.
    double m = p.scale;
    int shift = 0;
    if (m < 0.125)
        return false;
    if (m < 0.375)
        m *= 8, shift = 2;
    else if (m < 0.75)
        m *= 4, shift = 1;
    for (int k = 0; k < kPyramidLevels; ++k)
    {
        luma[k] = lumaTable[k + shift]; // past the fourth level: the all-zero records
        chroma[k] = chromaTable[k + shift];
        for (CPyramidNoiseLevel* level : {&luma[k], &chroma[k]})
        {
            level->coringThreshold *= m;
            level->sigma *= m;
            // The cap keeps the blend weight from exceeding kBlendOne.
            level->medianStrength = std::min(level->medianStrength * m, 1.0);
        }
    }
    return true;
}

// Weakens small details in place. Samples are stored around the offset `m`, which stands for no
// detail, and `d` is the signed distance from it.
void CPyramidNoiseRemoval::CoreLevel(const CDIBPtr& level, double threshold, double strength)
{
    if (threshold <= 0 || strength <= 0 || !IsGrey(level))
        return;
    const bool wide = level->GetBitCount() == 16;
    const long long m = wide ? ImagePyramid::kOffset16 : ImagePyramid::kOffset8;
    // The threshold is rounded in 8-bit units before being scaled for 16-bit samples, so anything
    // below 0.5 becomes 0 and ends the method at the next test.
    const long long c = static_cast<long long>(std::floor(threshold + 0.5)) * (wide ? 256 : 1);
    if (c <= 0)
        return;
    const int w = level->GetWidth(), h = level->GetHeight();
    kernels::ParallelFor(0, h, 0, [&](int y, int) {
        BYTE* row = level->GetScanLine(y);
        for (int x = 0; x < w; ++x)
        {
            const long long g = wide ? reinterpret_cast<WORD*>(row)[x] : row[x];
            const long long d = g - m;
            if (std::llabs(d) >= c)
                continue;
            // The distance shrinks to d * d / c, rounded: with c = 10 a distance of 5 becomes 3
            // and a distance of 1 vanishes. At d = c the formula would give c again, so there is
            // no jump to the untouched larger details.
            const long long o = (d * d + c / 2) / c;
            const double target = static_cast<double>(d >= 0 ? m + o : m - o);
            const auto v = static_cast<long long>(std::trunc((1 - strength) * g + strength * target));
            if (wide)
                reinterpret_cast<WORD*>(row)[x] = static_cast<WORD>(v);
            else
                row[x] = static_cast<BYTE>(v);
        }
    });
}

// Leaves the source unchanged and returns a new picture in which each sample is mixed with its
// neighbourhood median; a strength of 1 gives the pure median.
CDIBPtr CPyramidNoiseRemoval::MedianBlend(const CDIBPtr& source, double strength, IP_ProgressCallback progress,
                                          void* data, double start, double end)
{
    if (!IsGrey(source))
        return CDIBPtr();
    const long long weight = std::llround(strength * kBlendOne);
    const int w = source->GetWidth(), h = source->GetHeight();
    RowProgress rows(progress, data, start, end, h);
    if (source->GetBitCount() == 8)
        return PerSample<BYTE>(source, weight, rows, [&](const BYTE* const* r, int y, int* values) {
            IP_NeighbourhoodMedianRow8(r, y, w, h, values);
        });
    return PerSample<WORD>(source, weight, rows, [&](const WORD* const* r, int y, int* values) {
        IP_NeighbourhoodMedianRow16(r, y, w, h, values);
    });
}

CDIBPtr CPyramidNoiseRemoval::RangeWeightedPass(const CDIBPtr& source, double strength, double sigma, int radius,
                                                IP_ProgressCallback progress, void* data, double start, double end)
{
    // A sigma of 0 yields null, which GreyKernel treats as failure, so it tests sigma before
    // calling.
    if (!IsGrey(source) || sigma <= 0)
        return CDIBPtr();
    const bool wide = source->GetBitCount() == 16;
    // Mask of the square window with 1 inside the circle. Radius 2 marks 13 of 25 places: (1,1)
    // lies at 1.41 and counts, (2,1) lies at 2.24 and does not.
    std::vector<int> disk;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            disk.push_back(std::sqrt(double(dx * dx + dy * dy)) <= radius ? 1 : 0);
    // Differences are taken over the whole range (255 or 65535) in both
    // depths, so one sigma gives 8- and 16-bit pictures the same weights.
    RangeWeightTable table;
    table.Init(wide ? 65535 : 255);
    table.SetGaussian(kRangeShift, std::exp(1.0), kSigmaScale * sigma);
    const long long weight = std::llround(strength * kBlendOne);
    const int w = source->GetWidth(), h = source->GetHeight();
    RowProgress rows(progress, data, start, end, h);
    if (!wide)
        return PerSample<BYTE>(source, weight, rows, [&](const BYTE* const* r, int y, int* values) {
            table.WeightedMeanRow8(r, y, w, h, radius, disk.data(), values);
        });
    return PerSample<WORD>(source, weight, rows, [&](const WORD* const* r, int y, int* values) {
        table.WeightedMeanRow16(r, y, w, h, radius, disk.data(), values);
    });
}

CDIBPtr CPyramidNoiseRemoval::GreyKernel(const CDIBPtr& grey, const CPyramidNoiseLevel levels[5], bool inPlace,
                                         IP_ProgressCallback progress, void* data, double start, double end)
{
    if (!IsGrey(grey))
        return CDIBPtr();
    bool any = false;
    for (int k = 0; k < kDetailLevels; ++k)
        any = any || Active(levels[k]);
    // With no active level the same picture is handed back, not a copy.
    if (!any)
        return grey;
    CDIBPtr working = grey;
    // The finest level's median runs on the full picture before the pyramid is built, which is why
    // the loop below applies a median only for k > 0.
    if (levels[0].medianStrength > 0)
    {
        // The median reads the picture as it was; the blend goes to a new picture either way.
        working = MedianBlend(grey, levels[0].medianStrength, progress, data, start, start);
        if (working.IsNull())
            return working;
        // In place, the median result is written back into the given picture. The final result is
        // still the return value, so callers have to take that and not rely on `grey`.
        if (inPlace)
        {
            std::memcpy(grey->GetBits(), working->GetBits(), grey->GetImageSize());
            working = grey;
        }
    }
    ImagePyramid pyramid;
    double p = start;
    // Building takes a quarter of the progress range and the four detail levels share the rest:
    // over 0 to 1 the build ends at 0.25 and each level adds 0.1875.
    const double built = p + (end - p) / 4;
    if (!pyramid.Build(working->GetInfoHeader(), working->GetBits(), kPyramidLevels, progress, data, p, built))
        return CDIBPtr();
    p = built;
    const double q = (end - p) / 4;
    for (int k = kDetailLevels - 1; k >= 0; --k)
    {
        const CPyramidNoiseLevel& level = levels[k];
        // Coring has to come first, since the collapse that follows uses up this level's details.
        CoreLevel(pyramid.GetLevel(k), level.coringThreshold, level.strength);
        CDIBPtr top = pyramid.CollapseLastLevel(progress, data, p, p);
        if (top.IsNull())
            return top;
        // With zero passes neither the median nor the range-weighted pass runs at this level. The
        // median belongs to the first round, while the range-weighted pass repeats on the result
        // of the round before.
        for (int round = 0; round < level.passes; ++round)
        {
            if (round == 0 && level.medianStrength > 0 && k > 0)
            {
                top = MedianBlend(top, level.medianStrength, progress, data, p, p);
                if (top.IsNull())
                    return top;
            }
            if (level.strength > 0 && level.sigma > 0)
            {
                top = RangeWeightedPass(top, level.strength, level.sigma, level.passRadius, progress, data, p, p);
                if (top.IsNull())
                    return top;
            }
        }
        // Puts the smoothed picture back as level k, so that the next, finer collapse builds on
        // it; after k = 0, level 0 holds the finished picture.
        pyramid.SetLevel(k, top);
        p += q;
    }
    return pyramid.GetLevel(0);
}

namespace
{
template <typename Sample>
CDIBPtr ColourKernel(const CDIBPtr& input, const CPyramidNoiseLevel luma[5], const CPyramidNoiseLevel chroma[5],
                     bool inPlace, IP_ProgressCallback progress, void* data, double s, double e)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    // Five equal shares: splitting, three planes, joining. Over 0 to 1 the first plane reports
    // from 0.2 to 0.4 and the joining starts at 0.8.
    const double d = (e - s) * 0.2;
    CDIBPtr planes[3];
    {
        CDIBFactoryLock factory;
        for (CDIBPtr& plane : planes)
            plane = sizeof(Sample) == 1 ? factory->GetGreyDIB(w, h, nullptr)
                                        : factory->GetDIB(w, h, 16, 0, nullptr, nullptr, TRUE);
    }
    for (const CDIBPtr& plane : planes)
        if (plane.IsNull())
            return CDIBPtr();
    using ToPlanes = std::conditional_t<sizeof(Sample) == 1, IP_RGBToYCbCrTables, IP_RGBToYCbCrTables16>;
    using FromPlanes = std::conditional_t<sizeof(Sample) == 1, IP_YCbCrTables, IP_YCbCrTables16>;
    // Built on first use, once for each sample type, and then only read by the worker threads.
    static const ToPlanes toPlanes;
    static const FromPlanes fromPlanes;
    auto row = [](const CDIBPtr& p, int y) { return reinterpret_cast<Sample*>(p->GetScanLine(y)); };
    {
        RowProgress rows(progress, data, s, s + d, h);
        kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
            if (!rows.Going())
                return;
            toPlanes.Row(row(input, y), row(planes[0], y), row(planes[1], y), row(planes[2], y), w);
            rows.Done(thread);
        });
        if (!rows.Going())
            return CDIBPtr();
    }
    for (int i = 0; i < 3; ++i)
    {
        // The planes belong to this function, so they can be overwritten whatever the caller's own
        // setting. The result must be assigned back, because the kernel may return a different
        // picture.
        planes[i] = CPyramidNoiseRemoval::GreyKernel(planes[i], i == 0 ? luma : chroma, /*inPlace=*/true, progress,
                                                     data, s + (i + 1) * d, s + (i + 2) * d);
        if (planes[i].IsNull())
            return CDIBPtr();
    }
    // Up to this point the input has only been read; in place, its rows are overwritten from here
    // on.
    CDIBPtr output = inPlace ? input : AllocateLike(input);
    if (output.IsNull())
        return output;
    RowProgress rows(progress, data, s + 4 * d, e, h);
    kernels::ParallelFor(0, h, 0, [&](int y, int thread) {
        if (!rows.Going())
            return;
        Sample* out = row(output, y);
        if constexpr (sizeof(Sample) == 2)
        {
            // The fourth word of each pixel is carried over.
            std::vector<WORD> fourth(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x)
                fourth[x] = row(input, y)[4 * x + 3];
            // The fourth words are saved before this call because, in place, `out` and the input
            // row are the same memory.
            fromPlanes.Row(row(planes[0], y), row(planes[1], y), row(planes[2], y), out, w);
            for (int x = 0; x < w; ++x)
                out[4 * x + 3] = fourth[x];
        }
        else
            fromPlanes.Row(row(planes[0], y), row(planes[1], y), row(planes[2], y), out, w);
        rows.Done(thread);
    });
    return rows.Going() ? output : CDIBPtr();
}
} // namespace

CDIBPtr CPyramidNoiseRemoval::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    SourceScope scope(source, input);
    auto* p = dynamic_cast<CPyramidNoiseRemovalParams*>(&params);
    if (!p || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    CPyramidNoiseLevel luma[kPyramidLevels], chroma[kPyramidLevels];
    // A scale too small to treat returns the input itself, as does an unsupported depth at the
    // end, so a caller may get back the very picture it passed in.
    if (!EffectiveLevels(*p, luma, chroma))
        return input;
    const int bits = input->GetBitCount();
    // Grey pictures use the luminance settings alone; the chroma records are ignored.
    if (IsGrey(input))
        return GreyKernel(input, luma, p->inPlace != 0, p->progress, p->progressData, p->progressStart,
                          p->progressEnd);
    if (bits == 24)
        return ColourKernel<BYTE>(input, luma, chroma, p->inPlace != 0, p->progress, p->progressData,
                                  p->progressStart, p->progressEnd);
    if (bits == 64)
        return ColourKernel<WORD>(input, luma, chroma, p->inPlace != 0, p->progress, p->progressData,
                                  p->progressStart, p->progressEnd);
    return input;
}
