// The detail-preserving scaler of 24- and 64-bit pictures. A first pass
// computes every output pixel from the source: a cubic of chosen sharpness
// (0 smooth B-spline … 1.5 Catmull-Rom) when the output keeps more than two
// thirds of the input each way, otherwise a widened cubic that averages the
// output pixel's whole footprint. When the picture grows, a second,
// edge-directed pass leaves flat areas alone, re-interpolates edges with a
// sharper kernel and smooths along strong edges while sharpening across them;
// an optional skin guard keeps skin tones from being sharpened.
//
// Both sides are described by their headers; rows in storage order, 24-bit
// pixels blue, green, red, 64-bit pixels red, green, blue, alpha words (alpha
// not written). Single-threaded; the kernel tables are shared and built once.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

// 1 when run (also when the callback cancelled, or a side is below 8 pixels
// and nothing was written); 0 when refused: bit counts that differ or are not
// 24 or 64, or equal sizes.
int IP_ResampleTwoPass(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                       BYTE* dstBits, double sharpness, int skinGuard, IP_ProgressCallback progress, void* data);

// The same engine as image core calls it: `secondPass` clear skips the
// edge-directed pass even when the picture grows.
int IP_DetailScaler(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, double strength, int secondPass, IP_ProgressCallback progress, void* data);

// As the resampling filter calls it (kind 7): the int parameter is the skin guard.
int IP_DetailPreservingScale(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                             const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, double strength, int parameter,
                             IP_ProgressCallback progress, void* data);

// √(a² + b²) by the Moler–Morrison iteration, stopping once (q / p)² < 0.01.
double IP_Hypot(double a, double b);

// Passes a caller's progress callback on and remembers whether it asked to
// stop, since the engine reports success after a cancel too.
struct DetailScaleProgress
{
    IP_ProgressCallback progress = nullptr;
    void* data = nullptr;
    bool cancelled = false;

    static int Forward(void* self, int done, int total)
    {
        auto* p = static_cast<DetailScaleProgress*>(self);
        if (p->progress && !p->progress(p->data, done, total))
        {
            p->cancelled = true;
            return 0;
        }
        return 1;
    }
};
