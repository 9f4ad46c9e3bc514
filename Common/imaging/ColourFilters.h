// Per-pixel colour filters of 24-bit and 64-bit pictures: the channel mixer
// (a grey picture from weighted channels), the colour-cast removal (judged from
// a colour that should have been neutral), the saturation around a luminance,
// and the tone curves (a master curve with one per channel, clipped pixels
// marked on request). A 64-bit pixel's fourth word is carried over.
#pragma once

#include "Common/imaging/ImageFilter.h"

// Grey = brightness + the weighted sum of the channels, rounded, clamped.
// Runs in row ranges of one shared output.
class CChannelMixer : public CImageFilter
{
public:
    CChannelMixer();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 26; }
    int CanRunInBands() override { return 1; }
    int UsesRowRanges() override { return 1; }
    int GetNameID() override { return 8139; }
};

// Each channel divided by its factor, strength × (reference channel ÷ the
// reference's luminance − 1) + 1, through a table. Runs on the calling thread.
class CColorCast : public CImageFilter
{
public:
    CColorCast();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
};

// Each channel's distance from a weighted luminance scaled by
// (saturation + 100) / 100. Runs in bands, each with its own output.
class CSaturation : public CImageFilter
{
public:
    CSaturation();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 29; }
    int CanRunInBands() override { return 1; }
    int GetNameID() override { return 8165; }
};

// Every channel through its curve shifted by the master curve's deviation
// from the identity. Its rows run in parallel inside one call; only the
// calling thread reports progress.
class CCurves : public CImageFilter
{
public:
    CCurves();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetNameID() override { return 8145; }
};
