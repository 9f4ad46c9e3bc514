// Putting pictures on a device context: 1:1 and stretched drawing of a
// picture, interpolated drawing of a rectangle of a picture or DIB section at
// any zoom (the image view, the magnifier, the edit view), and a fast 24-bit
// scaler between two pictures that uses the same arithmetic.
//
// Rectangles name the destination in device units and the source in pixels
// of the picture; rows of a source rectangle count from the picture's top
// when the top-down argument is set (or the picture is stored top-down), and
// from its stored row 0 otherwise, which shows the same part of a bottom-up
// picture the right way up. Every interpolated drawing builds 24-bit rows for
// the whole destination in one buffer, passes them through the gamma table
// when one is given, and sends them with one SetDIBitsToDevice call, whose
// result it returns (0 when a size, the header or the pixels are missing).
//
// Sources of 1, 4 and 8 bits are read through their colour table, 5-5-5
// pixels with each channel shifted left by 3, 32-bit pixels without their
// alpha, 16-bit samples by their high byte.
//
//     RECT r = {0, 0, 320, 200};
//     IP_DrawDIB(picture, hdc, r);          // scaled to fit r (both sides larger or both smaller)
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Gamma.h"

// Exposure warnings of the reducing and replicating draws: with the
// highlight warning a pixel with k channels at or above the high threshold is
// blended k/3 of the way to red, with the shadow warning one with k channels
// at or below the low threshold k/3 of the way to green.
constexpr int kWarningsOffLow = 1;   // the thresholds callers pass with both warnings off
constexpr int kWarningsOffHigh = 254;

// ---- whole pictures ----------------------------------------------------------------------------

// Draws the picture into the rectangle: plain at its own size, enlarged by
// cubic interpolation when the rectangle is at least as large both ways,
// reduced by block means when it is at most as large both ways. A rectangle
// larger one way and smaller the other draws nothing (0).
int IP_DrawDIB(const CDIBPtr& picture, HDC hdc, const RECT& rect);
// Draws the whole picture stretched into the rectangle with StretchDIBits;
// a mode other than 0 is set on the DC first (and stays). 16-bit samples are
// converted to 8 bits first. 1 on success, 0 on failure.
int IP_StretchDrawDIB(const CDIBPtr& picture, HDC hdc, const RECT& rect, int stretchMode);
// The dispatcher behind IP_DrawDIB over a header and its pixels.
int IP_DrawBits(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                int sx, int sy, int sw, int sh, BOOL topDown);

// ---- rectangles of a picture in memory -----------------------------------------------------------

// Separable cubic interpolation (the cubic through the pixel before, the
// pixel and the two after, clamped to the picture), integer arithmetic.
int IP_DrawEnlarged(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                    const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown, const IP_GammaTable* gamma);
// Linear interpolation between each pixel and the next (the last repeats),
// rows first, then columns.
int IP_DrawEnlargedLinear(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                          const BYTE* bits, const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown,
                          const IP_GammaTable* gamma);
// Reduction: each pixel the mean of an 8 x 8, 4 x 4 or 2 x 2 block for a
// factor of at least 8, 4 or 2, a bilinear sample at quarter-pixel precision
// below 2. With `keptRows` the built rows (24-bit, top-down, rows padded to
// 4 bytes) are handed to the caller, who frees them with delete[].
int IP_DrawReduced(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                   const RGBQUAD* palette, int sx, int sy, int sw, int sh, BOOL topDown, int highlightWarning,
                   int shadowWarning, int low, int high, const IP_GammaTable* gamma, BYTE** keptRows);

// ---- rectangles of a DIB section (the views' routines) -------------------------------------------
// Each reads the section with GetObject (DIBSECTION) and its colour table,
// answers 0 for a zero size, a null handle or a bitmap that is not a DIB
// section, and otherwise as the routines above.

int IP_DrawDIBBicubic(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                      HBITMAP section, const IP_GammaTable* gamma);
int IP_DrawDIBBilinear(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                       HBITMAP section, const IP_GammaTable* gamma);
// Each destination pixel copies its nearest source pixel (every source pixel
// becomes a block of the run-length tables' size), with the warnings.
int IP_DrawDIBReplicate(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                        HBITMAP section, int highlightWarning, int shadowWarning, int low, int high,
                        const IP_GammaTable* gamma);
int IP_DrawDIBReduce(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BOOL bottomUp,
                     HBITMAP section, int highlightWarning, int shadowWarning, int low, int high,
                     const IP_GammaTable* gamma, BYTE** keptRows);

// ---- the fast 24-bit scaler ------------------------------------------------------------------------

// Scales the source into a new 24-bit picture of width x height: cubic when
// both sides grow, block means when both shrink (or stay), enlarging then
// reducing when one grows and the other shrinks. 1 on success, 0 for an
// empty source or when the target cannot be had.
int IP_FastScaleDIB(const CDIBPtr& source, CDIBPtr& target, int width, int height);
CDIBPtr IP_FastScaleDIBCopy(const CDIBPtr& source, int width, int height);

// ---- box-filtered reduction (the edit view's smoothed zoom-out) --------------------------------------

// Draws the source rectangle (sx, sy, sw, sh; rows from the picture's top)
// reduced into width x height at (x, y): each destination pixel is the mean
// of the 2 x 2, 4 x 4 or 8 x 8 block of source pixels that starts where its
// span starts (the largest block that fits the smaller of its column and row
// spans), or that one source pixel when the span is 1; then through the gamma
// table when one is given. `bottomUp`: the picture's rows are stored bottom-up
// (the DIB layout). Sources of 16 (5-5-5), 24 and 32 bits, and of 1, 4 and 8
// bits through their colour table (`palette` set). The clipping-warning and
// the two trailing arguments are kept for the callers' signature; the edit
// view passes 0. One SetDIBitsToDevice of a top-down 24-bit buffer; its
// result (0 for a missing picture or an empty size).
int IP_DrawDownscaled(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                      const BYTE* bits, BOOL palette, int sx, int sy, int sw, int sh, BOOL bottomUp,
                      int highlightWarning, int shadowWarning, int low, int high, const IP_GammaTable* gamma,
                      int reserved1, int reserved2);
