// Filters that change each pixel from its own value alone, on 24-bit
// pictures, in bands: solarise (invert on one side of a brightness
// threshold), threshold (black and white), posterise (a few levels per
// channel) and channel gains (CRGB, percent per channel; 64-bit pixels too
// when called directly). Brightness is (red + green + blue) / 3.
#pragma once

#include "Common/imaging/ImageFilter.h"

class CSolarize : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 11; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8168; }
    // Runs through the framework with a default record.
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};

class CThreshold : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 14; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8170; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};

class CPosterize : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 33; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8158; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
    // The 256-entry level table for `levels` (clamped to 2..255).
    static void BuildTable(int levels, BYTE table[256]);
};

class CRGB : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 39; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8163; }
    CDIBPtr Run(const CDIBPtr& input);
    using CImageFilter::Run;
};
