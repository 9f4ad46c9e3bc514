// Per-pixel colour filters of 24-bit and 64-bit pictures: the channel mixer
// (a grey picture from weighted channels), the colour-cast removal (judged from
// a colour that should have been neutral), the saturation around a luminance,
// the tone curves (a master curve with one per channel, clipped pixels marked
// on request) and the automatic colour (each channel stretched between clip
// points of its histogram); with the white-point and channel-gain estimates of
// the white balance. A 64-bit pixel's fourth word is carried over.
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
    int GetTypeCode() override { return 41; }
    int GetNameID() override { return 8145; }
};

// Each channel stretched between the black and white points of the caller's
// histogram, the brightness moved back towards the input's. Writes into the
// record's `dest` when set. Its rows run in parallel inside one call.
class CAutoColor : public CImageFilter
{
public:
    CAutoColor();
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override;
    int GetTypeCode() override { return 38; }
    int GetNameID() override { return 8137; }
};

// The colour of the picture's bright, nearly grey pixels over its luminance
// (24- or 64-bit pictures): 1, or 0 when the histograms cannot be counted.
// (1, 1, 1) when no pixel lies between the luminance levels it looks at.
int IP_EstimateWhitePoint(const BITMAPINFOHEADER* header, const BYTE* bits, float* red, float* green, float* blue);
// Gains that bring each channel's mean to the largest (the fourth channel's
// too with `withFourth` in a 64-bit picture, else its gain is 1); a channel
// whose mean is 0 keeps the gain 1. Always 1.
int IP_ChannelGains(const BITMAPINFOHEADER* header, const BYTE* bits, double gains[4], int withFourth);
