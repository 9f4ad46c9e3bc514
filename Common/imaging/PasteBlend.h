// Laying one picture over another in place: position, masks of both
// pictures, opacity, sixteen blend modes and an optional clip rectangle; and
// the per-pixel blends that other filters call on their own.
//
// Blend modes: 0 normal, 1 screen, 2 multiply, 3 dodge, 4 burn, 5 overlay,
// 6 difference, 7 darken, 8 lighten, 9 hard light, 10 soft light, 11 hue,
// 12 saturation, 13 colour, 14 luminosity, 15 dissolve. Modes outside 0..15
// act as normal.
#pragma once

#include "Platform/win32/Types.h"

struct PasteParams
{
    int x = 0;              // destination column of the source's left edge
    int y = 0;              // destination row (from the top) of the source's top edge
    int mode = 0;           // blend mode 0..15
    int opacity = 100;      // percent
    const RECT* clip = nullptr; // optional, destination coordinates from the top, right/bottom exclusive
};

// Pastes in place. Masks (null header for none) have their picture's size:
// one byte per pixel, or one 16-bit sample for 64-bit pictures. 1 pasted, 0
// refused (missing picture, a mask of another size, pictures of different depths).
//
// Dissolve draws from a generator seeded per destination row, so a paste
// gives the same pixels whatever the number of threads and however often it runs.
int IP_PasteBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* dstMaskHeader,
                 const BYTE* dstMaskBits, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                 const BITMAPINFOHEADER* srcMaskHeader, const BYTE* srcMaskBits, const PasteParams& params);

// Blends source pixel `s` into destination pixel `d` with weight a (0..255,
// 255 and above full) by the mode. Dissolve (15) is decided by the caller.
void IP_BlendPixel24(BYTE* d, const BYTE* s, int a, int mode);
// The same on four 16-bit samples (red, green, blue, carried), weight 0..65535.
void IP_BlendPixel64(WORD* d, const WORD* s, int a, int mode);

// The name image core's paste calls the kernel by.
inline int IP_PasteKernel(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* dstMaskHeader,
                          const BYTE* dstMaskBits, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                          const BITMAPINFOHEADER* srcMaskHeader, const BYTE* srcMaskBits, const PasteParams& params)
{
    return IP_PasteBits(dstHeader, dstBits, dstMaskHeader, dstMaskBits, srcHeader, srcBits, srcMaskHeader,
                        srcMaskBits, params);
}
