// Histogram counting of pictures and the per-slot histogram record.
//
// Colour pictures count red, green, blue and a luminance; grey pictures only
// the luminance. 8-bit samples give 256 levels, 16-bit samples 65536, which
// the record folds to 256 where asked.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <vector>

// Counts a 1-, 4-, 8- (through the colour table), 24- or 64-bit picture into
// the arrays (256 bins, 65536 for 64-bit; any may be null), luminance
// (306 R + 601 G + 117 B) >> 10. Reports (percent, 100); 0 for a
// biCompression other than 0 and 1001, another depth, or a cancel.
int IP_HistogramKernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                       DWORD* luminance, IP_ProgressCallback progress, void* data);
// 8-bit pictures by index; a 24-bit picture counts its luminance only.
int IP_HistogramGrey8Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                            IP_ProgressCallback progress, void* data);
// 16-bit grey pictures into 65536 bins.
int IP_HistogramGrey16Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* counts,
                             IP_ProgressCallback progress, void* data);

// As IP_HistogramKernel, with the luminance of 64-bit pixels
// (587 G + 299 R + 114 B) / 1000; every array must be given.
int CountColourHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                         DWORD* luminance, IP_ProgressCallback progress, void* data);
// The high byte of every 16-bit grey sample, 256 bins.
int CountGrey16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                         IP_ProgressCallback progress, void* data);
int CountGrey8Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                        IP_ProgressCallback progress, void* data);

// One slot of histograms: four count arrays (red, green, blue, luminance),
// their peaks, a valid flag and an optional picture.
class CHistogramData
{
public:
    explicit CHistogramData(int levels = 256);

    // Reallocates for `levels` when it differs, zeroes arrays and peaks, marks valid.
    void Resize(int levels);
    // Sums every 256 consecutive levels of 65536 into one of 256.
    void Fold();
    void ComputePeaks();
    // Clearing resizes to 256 zeroed levels first.
    void SetValid(bool valid);
    void CopyFrom(const CHistogramData& other);
    bool Equals(const CHistogramData& other) const;

    int levels = 256;
    bool valid = false;
    std::vector<DWORD> counts[4]; // red, green, blue, luminance
    DWORD peaks[4] = {0, 0, 0, 0};
    CDIBPtr picture;
};
