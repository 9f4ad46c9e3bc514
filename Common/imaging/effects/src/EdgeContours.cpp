/*
 * Finds edges and turns them into a picture, by pulling pixels toward an edge colour or by
 * choosing between colours for edge and non-edge pixels. CContours chains a Gaussian blur, a
 * posterize step and an edge filter, and CTopography is CContours with fixed edge settings.
 * CColoredEdges takes its edges from a convolved copy of its source, COutline from a blurred grey
 * copy. A helper picture that cannot be made ends the effect with a failure.
 */
#include "Common/imaging/effects/EdgeContours.h"

#include "Common/imaging/Convolve.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PointToneFilters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace effects;

namespace
{
constexpr int kEdgeDetectPreset = 3; // "Edge Detect 3x3"
constexpr int kTopographyEdgeStrength = 50;

// The input through a convolution with the record's kernel, without progress.
CDIBPtr ConvolveWithKernel(const CDIBPtr& input, const ConvolutionKernel& kernel)
{
    CConvolveParams c;
    c.kernel = kernel.kernel;
    c.kernelSize = kernel.size;
    c.divisor = kernel.divisor;
    c.offset = kernel.offset;
    return CConvolve().Run(input, c);
}

// Lets a filter run inside another one report to the outer caller's callback.
void PassEdgeProgress(const CFilterParams& from, CFilterParams& to)
{
    to.progress = from.progress;
    to.progressData = from.progressData;
}
} // namespace

bool CColoredEdges::Compute(const EffectPicture& out, const EffectPicture& in, CColoredEdgesParams& p)
{
    const int intensity = std::clamp(p.Intensity, 1, 100);
    if (source.IsNull())
        return false;
    const CDIBPtr e1 = ConvolveWithKernel(source, p.Edge_Filters);
    // An edge picture that could not be made fails the effect instead of being read.
    if (e1.IsNull() || !e1->GetBits())
        return false;
    // Without the blur e2 is the same picture as e1, so the checks below serve both cases.
    const CDIBPtr e2 = p.Use_Blur ? ConvolveWithKernel(e1, p.Blur_Filters) : e1;
    // The row loop reads three bytes of the edge picture for each input pixel, so depth and size
    // must match the input.
    if (e2.IsNull() || !e2->GetBits() || e2->GetBitCount() != 24 || e2->GetWidth() != in.Width() ||
        e2->GetHeight() != in.Height())
        return false;
    const EffectPicture edges = View(e2);
    const Bgr colour = FromColorValue(p.Color);
    const int target[3] = {colour.b, colour.g, colour.r};
    // The pulled value of each channel for every edge sum (0-765) and level,
    // worked out once: the same arithmetic as a pixel at a time.
    constexpr int kSums = 3 * 255 + 1;
    // Indexed by channel, then edge sum, then input level: 3 * 766 * 256 bytes. The row loop must
    // keep to the same index formula.
    std::vector<BYTE> pulled(size_t(3) * kSums * 256);
    for (int sum = 0; sum < kSums; ++sum)
    {
        // The factors come to intensity * sum / 2304. Intensity 4 and sum 288 give 0.5, which
        // moves level 100 toward a target of 201 by int(50.5) = 50, to 150. At intensity 100 a sum
        // of 24 already gives the full colour.
        const double weight = std::min(1.0, intensity * sum * (1.0 / 3) * (1.0 / 256) * (1.0 / 3));
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                pulled[(size_t(c) * kSums + sum) * 256 + v] = BYTE(std::min(255, v + int(weight * (target[c] - v))));
    }
    const int w = in.Width(), h = in.Height();
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        const BYTE* e = edges.Row(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < w; ++x, s += 3, e += 3, d += 3)
        {
            const size_t sum = size_t(e[0] + e[1] + e[2]);
            for (int c = 0; c < 3; ++c)
                d[c] = pulled[(size_t(c) * kSums + sum) * 256 + s[c]];
        }
    });
}

CDIBPtr CContours::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    // A record of another type gives a null picture, as does a failed step below.
    auto* p = dynamic_cast<CContoursParams*>(&params);
    if (!p)
        return CDIBPtr();
    // Set before the blur, which is given no picture argument here.
    CEffectSourceScope scope(source, input);
    const CDIBPtr blurred = GetGaussianBlur(p->blurRadius, p->progress, p->progressData, 0.0, 1.0);
    if (blurred.IsNull())
        return CDIBPtr();
    // Posterizing leaves flat bands of tone, so the edge filter finds the lines between them;
    // blurring first keeps fine detail from breaking the bands up.
    CPosterizeParams posterize;
    posterize.levels = p->levels;
    PassEdgeProgress(*p, posterize);
    const CDIBPtr bands = CPosterize().Run(blurred, posterize);
    if (bands.IsNull())
        return CDIBPtr();
    // This path returns the edge picture alone, while the other one draws coloured edges over the
    // posterized bands.
    if (p->plainEdges)
    {
        CEdgeDetectParams edges;
        PassEdgeProgress(*p, edges);
        return CEdgeDetect().Run(bands, edges);
    }
    CColoredEdgesParams coloured;
    coloured.Intensity = p->edgeStrength;
    coloured.Color = p->edgeColor;
    IP_SetKernelPreset(&coloured.Edge_Filters, kEdgeDetectPreset);
    // CColoredEdges reads the blur kernel only when Use_Blur is set, so this copy just leaves the
    // record filled.
    coloured.Blur_Filters = coloured.Edge_Filters;
    coloured.Use_Blur = 0;
    PassEdgeProgress(*p, coloured);
    return CColoredEdges().Run(bands, coloured);
}

CDIBPtr CContours::RunWithDefaults(const CDIBPtr& input)
{
    CContoursParams defaults;
    return Run(input, defaults);
}

CDIBPtr CTopography::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    auto* p = dynamic_cast<CTopographyParams*>(&params);
    if (!p)
        return CDIBPtr();
    CEffectSourceScope scope(source, input);
    // CContours does its own blurring and banding, so it gets the untouched input; besides the
    // progress callback, only the radius and the level count come from the caller.
    CContoursParams contours;
    contours.blurRadius = p->blurRadius;
    contours.levels = p->levels;
    contours.plainEdges = 1;
    contours.edgeStrength = kTopographyEdgeStrength;
    contours.edgeColor = 0;
    PassEdgeProgress(*p, contours);
    return CContours().Run(input, contours);
}

CDIBPtr CTopography::RunWithDefaults(const CDIBPtr& input)
{
    CTopographyParams defaults;
    return Run(input, defaults);
}

bool COutline::Compute(const EffectPicture& out, const EffectPicture& in, COutlineParams& p)
{
    if (source.IsNull())
        return false;
    CDIBPtr grey = IP_ConvertDIB(source, PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (grey.IsNull())
        return false;
    // The grey copy is passed in so that the blur has one byte a pixel, which the indexing by v[x]
    // below relies on.
    const CDIBPtr blurred = GetGaussianBlur(p.blurRadius, p.progress, p.progressData, 0.0, 1.0, grey);
    grey.Release();
    if (blurred.IsNull() || !blurred->GetBits() || blurred->GetBitCount() != 8)
        return false;
    const Bgr edge = FromColorValue(p.edgeColor), other = FromColorValue(p.backgroundColor);
    const int w = in.Width(), h = in.Height();
    return ForEachIndex(h, RunnersOf(*this), p, 0, h, [&](int y) {
        const BYTE* s = in.Row(y);
        const BYTE* v = blurred->GetScanLine(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3)
        {
            const int m = (s[0] + s[1] + s[2]) / 3;
            // The blurred value stands for the surroundings, so a large difference means a sudden
            // change of tone. The comparison is strict: with threshold 10 and v[x] = 120, a mean
            // of 100 is an edge and a mean of 110 is not.
            const bool isEdge = std::abs(v[x] - m) > p.threshold;
            // Each class has its own keep flag, which wins over that class's colour.
            const bool keep = isEdge ? p.keepColorOnEdges != 0 : p.keepColorElsewhere != 0;
            if (keep)
                std::memcpy(d, s, 3);
            else
            {
                const Bgr c = isEdge ? edge : other;
                d[0] = c.b, d[1] = c.g, d[2] = c.r;
            }
        }
    });
}
