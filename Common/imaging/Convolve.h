// A square integer kernel over a 24-bit picture: each channel is the weighted
// sum over the window, divided (by `divisor`, or by the weight sum when the
// divisor is 0 or 1), offset and clamped. Kernel rows run upward through the
// stored rows. Pixels closer than size / 2 to the edge weigh only themselves
// (the weight sum times the pixel). Never split into bands.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CConvolve : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 4; }
    int CanRunInBands() override { return 0; }
    int GetOverlapRows(int, CFilterParams&) override { return 7; }
    int GetNameID() override { return 8142; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};
