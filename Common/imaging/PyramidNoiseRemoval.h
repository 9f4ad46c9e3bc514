// Noise removal scale by scale: a grey picture (or each of a colour picture's
// Y, Cb and Cr planes) becomes a Laplacian pyramid of four detail levels and a
// residual; from the coarsest scale down each detail level is cored (small
// coefficients pulled toward zero), added back, and the picture rebuilt so far
// smoothed at that scale by a range-weighted disk mean repeated `passes` times,
// at chosen scales after a blend with the multistage median. The luminance and
// chrominance tables are scaled by the two amounts, and a reduced preview
// (`scale` below 0.75) uses the settings of the coarser levels it stands for.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CPyramidNoiseRemoval : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 37; }
    int GetNameID() override { return 8159; }

    // The level table after the amounts, the blend and the scale (five
    // records, the last all zero); false when `scale` is below 0.125.
    static bool EffectiveLevels(const CPyramidNoiseRemovalParams& p, CPyramidNoiseLevel luma[5],
                                CPyramidNoiseLevel chroma[5]);
    // One detail level cored in place (8- or 16-bit grey): threshold in 8-bit levels.
    static void CoreLevel(const CDIBPtr& level, double threshold, double strength);
    // The multistage-median blend of `source` at `strength`; empty when cancelled.
    static CDIBPtr MedianBlend(const CDIBPtr& source, double strength, IP_ProgressCallback progress, void* data,
                               double start, double end);
    // The range-weighted disk mean of `source` blended at `strength`; empty when cancelled.
    static CDIBPtr RangeWeightedPass(const CDIBPtr& source, double strength, double sigma, int radius,
                                     IP_ProgressCallback progress, void* data, double start, double end);
    // The grey kernel: 4 detail levels of one table; `grey` itself when no level does anything.
    static CDIBPtr GreyKernel(const CDIBPtr& grey, const CPyramidNoiseLevel levels[5], bool inPlace,
                              IP_ProgressCallback progress, void* data, double start, double end);
};
