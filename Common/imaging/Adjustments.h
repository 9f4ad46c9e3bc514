// Picture-level faces of small adjustment kernels, and the colour-space
// tables several filters share: YCbCr (ITU-R BT.601, as JFIF uses it) to and
// from RGB in 14-bit fixed point, and scanned CMYK rows to RGB.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <string>
#include <vector>

// Adds (map value − 98) to blue, green and red of every pixel of a 24-bit
// picture in place, clamped to 0..255. The map is an 8-bit picture of the
// same size; 1 done, 0 for pictures that do not fit together.
int IP_ApplyOffsetMap(const CDIBPtr& picture, const CDIBPtr& offsetMap);
// A bevel's shading: the relief of an emboss (grey, or any depth made grey)
// added to a 24-bit picture as IP_ApplyOffsetMap does.
int IP_AddEmbossShade(const CDIBPtr& picture, const CDIBPtr& emboss);

// The tone curve between two pictures of one size (24-bit): for each grey
// level of the first, the mean grey of the second. Writes the 255 values as
// text to `curvePath` when it is not empty; never into the current folder.
int IP_CompareToneCurve(const CDIBPtr& first, const CDIBPtr& second, IP_ProgressCallback progress, void* data,
                        const std::string& curvePath, std::vector<int>* curve = nullptr);

// Percent differences of the summed saturation and lightness of two 24-bit
// pictures of the header's size: (first − second) / second × 100.
void IP_CompareSaturationLightness(const BITMAPINFOHEADER* header, const BYTE* first, const BYTE* second,
                                   float* saturationDifference, float* lightnessDifference);

// Divides every channel by k = 1 + percent / 100 × (reference channel / g − 1),
// g the reference's grey (601 G + 306 R + 117 B) >> 10 (1 when 0), clamped and
// truncated; 24-bit pictures, or 64-bit ones whose fourth sample is copied.
// The reference is blue, green, red. 1 done (also for height 0), 0 refused
// (another depth, a target of another shape) or cancelled.
int IP_NeutraliseCastKernel(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                            const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, int percent, const BYTE reference[3],
                            IP_ProgressCallback progress, void* data);
CDIBPtr IP_NeutraliseCastDIB(const CDIBPtr& source, int percent, const BYTE reference[3],
                             IP_ProgressCallback progress, void* data);

// Where and how two 24-bit pictures of one size differ, as a 24-bit picture:
// modes 0, 1 and 2 compare hue, saturation and lightness (green where B's is
// larger, red where A's is), mode 3 each byte's difference times `factor`
// (255 from 256 on); another mode leaves the destination as it is.
// 1 done, 0 refused or cancelled.
int IP_DifferenceMap24(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* aHeader,
                       const BYTE* aBits, const BITMAPINFOHEADER* bHeader, const BYTE* bBits, int factor, int mode,
                       IP_ProgressCallback progress, void* data);
// A new picture of the first's size; empty when the second is not a 24-bit
// picture of that size, the first not 24-bit, or on cancel.
CDIBPtr IP_DifferenceDIB(const CDIBPtr& first, const CDIBPtr& second, int amount, int mode,
                         IP_ProgressCallback progress, void* data);

// YCbCr planes to interleaved pixels (blue, green, red: the picture byte order).
class IP_YCbCrTables
{
public:
    IP_YCbCrTables();
    void Row(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* bgr, int count) const;

private:
    int crToRed[256], cbToBlue[256], crToGreen[256], cbToGreen[256];
    BYTE clamp[1024]; // index value + 384
};

// Interleaved pixels (blue, green, red) to YCbCr planes.
class IP_RGBToYCbCrTables
{
public:
    IP_RGBToYCbCrTables();
    void Row(const BYTE* bgr, BYTE* y, BYTE* cb, BYTE* cr, int count) const;

private:
    int tables[9][256]; // Y, Cb, Cr from red, green, blue, with the offsets folded in
};

// The same on 16-bit samples (chroma centred on 32768); pixels are red,
// green, blue, fourth words (the 64-bit picture order), the fourth written 0.
class IP_YCbCrTables16
{
public:
    IP_YCbCrTables16();
    void Row(const WORD* y, const WORD* cb, const WORD* cr, WORD* rgbx, int count) const;

private:
    std::vector<int> crToRed, cbToBlue, crToGreen, cbToGreen;
};

class IP_RGBToYCbCrTables16
{
public:
    IP_RGBToYCbCrTables16();
    void Row(const WORD* rgbx, WORD* y, WORD* cb, WORD* cr, int count) const;

private:
    std::vector<int> tables[9];
};

// Scanned CMYK rows to 24-bit rows (blue, green, red).
class IP_CmykRows
{
public:
    IP_CmykRows();
    // Interleaved (c, m, y, k per pixel) or planar (four planes of `count`);
    // `inverted` reads every byte v as 255 − v.
    void Row(const BYTE* source, BYTE* target, int count, bool inverted, bool planar) const;

private:
    BYTE clamp[512];
};
