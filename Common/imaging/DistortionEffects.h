// Geometric effects on 24-bit pictures that find, for every output pixel, a
// source position and copy or sample the input there: CBulge magnifies or
// pinches a disc, CRadialWaves ripples the picture along rays from a centre
// and shades the rays, CShear slants it about a pivot line. Bands are row
// ranges of one shared output; every band reads the whole input.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CBulge : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 20; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8138; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};

class CRadialWaves : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 23; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8161; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};

class CShear : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 24; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8166; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};

// Adds a signed delta to each byte of a 24-bit pixel, clamped to 0..255.
void IP_OffsetPixel24(BYTE* pixel, int delta);
