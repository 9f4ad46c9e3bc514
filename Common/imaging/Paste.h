// Combining two pictures: pasting with opacity, blend mode, masks and clip
// (the modes and arithmetic are those of PasteBlend.h), copying one picture
// into another, and placing a resampled picture on a filled backdrop.
// Positions count rows from the top.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/PasteBlend.h"
#include "Common/imaging/Progress.h"

using IP_PasteParams = PasteParams;

// In place; 1 done, 0 when the destination or source is missing or a mask's
// size differs from its picture's. Empty masks mean "no mask".
int IP_PasteDIB(const CDIBPtr& destination, const CDIBPtr& destinationMask, const CDIBPtr& source,
                const CDIBPtr& sourceMask, const IP_PasteParams& paste);

// The same on a copy of the destination; masks of 8-bit samples are widened
// for 16-bit-per-sample pictures. Empty on failure.
CDIBPtr IP_PasteDIBCopy(const CDIBPtr& destination, const CDIBPtr& destinationMask, const CDIBPtr& source,
                        const CDIBPtr& sourceMask, const IP_PasteParams& paste, IP_ProgressCallback progress,
                        void* data);

// Writes the whole source (same depth) with its top-left corner at (x, y;
// rows from the top) of the destination, clipped to it: 8-, 16-, 24- and
// 64-bit rows as bytes, 1- and 4-bit pixels bit by bit (their neighbours in
// the destination's bytes keep their bits). 1 when the source reaches or
// touches the destination (x < W, y < H, x + w >= 0, y + h >= 0; a source
// just beside it copies nothing), 0 otherwise or when the depths differ.
int IP_CopyDIBInto(const CDIBPtr& destination, const CDIBPtr& source, int x, int y);
// The source laid on the destination with its top-left corner at (x, y):
// IP_CopyDIBInto under the name the panels call it by (a negative offset
// takes the part of the source under the destination).
inline int IP_BlitDIB(const CDIBPtr& destination, const CDIBPtr& source, int x, int y)
{
    return IP_CopyDIBInto(destination, source, x, y);
}
int IP_CopyBitsAt(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                  const BYTE* srcBits, const POINT* at);

// A backdrop of the size filled with `fill` (0x00BBGGRR) and the source
// resampled into the rectangle (left, top, right, bottom inclusive) with the
// kernel kind and vector-path switch of the resampling filter.
CDIBPtr IP_PlaceOnBackdrop(const CDIBPtr& source, int backdropWidth, int backdropHeight, int left, int top, int right,
                           int bottom, COLORREF fill, int kernelKind, int allowVectorPath,
                           IP_ProgressCallback progress, void* data);

// The batch resize's bars: a width × height picture filled with `color`
// (0x00BBGGRR) with the input resampled by the resampling filter's method
// (a RescaleFilter number, or kDetailScaleMethod) into `rect`, whose right
// and bottom are inclusive, so the placed picture is right − left + 1 by
// bottom − top + 1; what falls outside the picture is cut off. The one
// routine behind IP_PlaceOnBackdrop's placement. Empty on failure.
CDIBPtr IP_ResizeOntoBackground(const CDIBPtr& input, int width, int height, const RECT& rect, COLORREF color,
                                int method, IP_ProgressCallback progress, void* data);
