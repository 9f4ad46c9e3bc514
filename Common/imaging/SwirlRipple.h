// Swirl and ripple: inverse mappings of 24-bit pictures around a centre, each
// output pixel fetching an input pixel. CSwirl twists the picture, CRipple
// moves pixels along rings of a sine wave and shades its crests and troughs.
// Both split into row ranges of one shared output (every band reads the whole
// input), re-created on the workers by their type codes 19 and 6.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CSwirl : public CImageFilter
{
public:
    CSwirl();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 19; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8169; }
};

class CRipple : public CImageFilter
{
public:
    CRipple();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 6; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8164; }
};
