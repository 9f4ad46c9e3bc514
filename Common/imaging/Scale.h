// Changing a picture's pixel size outside the filter framework.
//
// IP_ScaleDIB scales with an interpolation method (a RescaleFilter number of
// FilteredRescale.h, or kDetailScaleMethod for the detail-preserving scaler,
// 24-bit sources only) into a target of the source's depth class and answers
// a ScaleDIBResult. IP_ResampleDIB resamples by a quality mode (0 area
// averaging, 1 area averaging sharpened, 2 the resampling filter, 3 nearest
// neighbour; any enlargement uses 2) and answers the picture or an empty handle.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/Progress.h"

// Depth 8 or less with every examined palette entry neutral (biClrUsed
// entries, at most 256, or 2^depth).
bool IP_IsGreyPalette(const BITMAPINFOHEADER* header);

// IP_ScaleDIB's and IP_ScaleDetail's answers.
enum ScaleDIBResult : int
{
    SDR_DONE = 0,
    SDR_TOO_LARGE = 1, // too large, or the target could not be allocated
    SDR_FAILED = 2,    // a source or size refused, a failed or cancelled scaling
};

int IP_ScaleDIB(const CDIBPtr& source, CDIBPtr& target, int width, int height, int method,
                IP_ProgressCallback progress, void* data);
CDIBPtr IP_ScaleDIBCopy(const CDIBPtr& source, int width, int height, int method, IP_ProgressCallback progress,
                        void* data);

// The detail-preserving scaler (kDetailScaleMethod) into a new 24-bit target:
// SDR_FAILED for a source that is not 24-bit, a target of the source's size
// or a refusal.
int IP_ScaleDetail(const CDIBPtr& source, CDIBPtr& target, int width, int height, IP_ProgressCallback progress,
                   void* data);

CDIBPtr IP_ResampleDIB(const CDIBPtr& source, int width, int height, int mode, IP_ProgressCallback progress,
                       void* data, int kernelKind = static_cast<int>(RescaleFilter::Lanczos3),
                       int allowVectorPath = 1);

// Nearest-neighbour scaling in either direction, keeping depth and palette
// (mode 3 without the rule that sends enlargements to the filter).
CDIBPtr IP_NearestScaleDIB(const CDIBPtr& source, int width, int height, IP_ProgressCallback progress, void* data);

// Nearest-neighbour row scalers: 1 done, 0 for another depth. The 4-bit
// scaler ORs into a target row the caller cleared; the 1-bit scaler serves
// reduction only and clears the row itself.
int IP_ScaleRow1(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow4(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow8(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow16(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow24(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow32(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow64(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRow555To24(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth);
int IP_ScaleRowByDepth(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth, int bitsPerPixel);

// The fast scaler into a new 24-bit picture of width x height: the source
// (any depth, converted to 24-bit first) reduced by area averaging and
// enlarged by nearest neighbour, a side that grows and one that shrinks
// through an intermediate picture. FALSE (and `out` left alone) for an empty
// source, a size below 1 or a picture that cannot be made.
BOOL IP_ScaleDIBTo24(const CDIBPtr& source, int width, int height, CDIBPtr* out);

// A copy of the source scaled to width x height by the resampling filter
// (IP_ResampleDIB mode 2); empty on failure.
CDIBPtr IP_ResizeDIB(const CDIBPtr& source, int width, int height);
// Resamples the source into the destination's size and writes the result
// over the destination's pixels: with `highQuality` by the resampling filter
// (enlarging, reducing, or both through an intermediate picture when one side
// grows and the other shrinks), without it by area averaging where both sides
// shrink. The destination keeps its depth: an 8-bit destination takes grey
// values (a mask), a 24-bit one colours. FALSE for an empty source or
// destination or a failed resampling (the destination untouched).
BOOL IP_ResizeDIBInto(const CDIBPtr& source, const CDIBPtr& destination, BOOL highQuality);

// A new 24-bit picture of width x height resampled from the source by the
// resampling filter (other depths converted to 24 bits first) into `result`:
// 1 done, 0 (result emptied) for an empty source, a size below 1 or a failure.
int IP_StretchToSize(const CDIBPtr& source, CDIBPtr& result, int width, int height);
