// Histogram counting of pictures and the per-slot histogram record.
//
// Colour pictures count red, green, blue and a luminance; grey pictures only
// the luminance. 8-bit samples give 256 levels, 16-bit samples 65536, which
// the slot reduces to 256 where asked.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

#include <vector>

// Counts a 1-, 4-, 8- (through the colour table), 24- or 64-bit picture into
// the arrays (any may be null), clearing them first: 256 counters each, 65536
// for a 64-bit picture. Luminance (306 R + 601 G + 117 B) >> 10 of 8-bit
// values, (587 G + 299 R + 114 B) / 1000 of 16-bit ones. Reports (percent,
// 100) as the percentage grows; 0 for a biCompression other than 0 and 1001,
// another depth, or a cancel.
int IP_CalcHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* red, DWORD* green, DWORD* blue,
                     DWORD* luminance, IP_ProgressCallback progress, void* data);
// The high byte of every sample of a 16-bit grey picture, into 256 counters.
int IP_CalcHistogramGrey16(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                           IP_ProgressCallback progress, void* data);
// The luminance of a 24-bit picture, or the raw values of an uncompressed
// 8-bit one; anything else is refused.
int IP_CalcLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* luminance,
                              IP_ProgressCallback progress, void* data);
// 16-bit grey pictures into 65536 bins (the levels dialogs' full counts).
int IP_HistogramGrey16Kernel(const BITMAPINFOHEADER* header, const BYTE* bits, DWORD* counts,
                             IP_ProgressCallback progress, void* data);

// One slot of histograms: four count arrays (red, green, blue, luminance),
// their maxima, a valid flag and a picture the slot owns.
class CHistogramSlot
{
public:
    // Zeroed arrays of `bins` counters, not yet valid.
    explicit CHistogramSlot(int bins = 256);

    // Reallocates for `bins` when it differs (else keeps the arrays), zeroes
    // counters and maxima, marks valid.
    void Reset(int bins);
    // Sums every 256 consecutive bins of 65536 into one of 256.
    void ReduceTo256();
    void ComputeMaxima();
    // Clearing resets to 256 zeroed bins first.
    void SetValid(bool valid);
    // The arrays, bin count, maxima and valid flag (not the picture).
    void CopyFrom(const CHistogramSlot& other);
    bool Equals(const CHistogramSlot& other) const;

    int bins = 256;
    bool valid = false;
    std::vector<DWORD> counts[4]; // red, green, blue, luminance
    DWORD maxima[4] = {0, 0, 0, 0};
    CDIBPtr picture;
};

// `picture`'s channels each halved plus half of the colour's matching channel
// (a 24-bit picture), or its values halved plus half the colour's blue byte
// (an 8-bit one); other depths are left alone. Dims thumbnails.
void IP_TintDIB(const CDIBPtr& picture, COLORREF colour);
// (1 − t) · a + t · b in extended precision.
long double IP_Lerp(long double a, long double b, long double t);
