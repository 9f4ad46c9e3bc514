// Keeps a centred disc of a 24-bit picture (radius 10/21 of the shorter side)
// and fills everything outside it with one colour (`color`: red in bits 0-7,
// green 8-15, blue 16-23), blending the one-pixel rim of the disc into it.
// Bands are row ranges of one shared output.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CAntialiasAroundCircle : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 32; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8136; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};
