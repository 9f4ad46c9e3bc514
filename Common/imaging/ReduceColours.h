// Reducing a picture to the colours of an 8- or 16-bit display.
#pragma once

#include "Common/imaging/DIB.h"

// Dither modes of IP_ReduceColours.
enum ReduceDither : int
{
    kReduceNearest = 0,  // the fixed colour cube, no dithering
    kReduceOrdered = 1,  // the fixed colour cube with ordered dithering (16-bit: ordered to 5-5-5)
    kReduceDiffused = 2, // the fixed colour cube with error diffusion; the only mode that takes a palette
    kReduceAdaptive = 3, // a palette chosen for the picture by median cut, with error diffusion
};

constexpr int kAdaptivePaletteColours = 236; // the most a chosen palette holds
constexpr int kFixedPaletteColours = 240;    // the fixed cube of pictures that already have 8 bits or less

// A new picture of `targetBits` (8 or 16). 8 bits: `colours` 2..256 (the
// target's biClrUsed), the fixed cube in modes 0-2, a chosen palette of at
// most 236 colours in mode 3, or `palette` (`colours` entries) in mode 2.
// 16 bits: `colours` 0, 5-5-5 with ordered dithering in mode 1, else plain.
// Empty for other combinations, an empty source or when memory runs out.
CDIBPtr IP_ReduceColours(const CDIBPtr& source, int ditherMode, int targetBits, int colours, const RGBQUAD* palette);

// The picture suited to a display of `screenBits` bits per pixel: on 8 bits a
// deeper picture gets 236 colours (the fixed cube with `fixedPalette`, else a
// chosen palette) and a picture of 8 bits or less the 240 colours of the
// fixed cube when `fixedPalette` is set; on 16 bits a deeper picture becomes
// 5-5-5 with ordered dithering. Otherwise, or when the reduction gives
// nothing, the same handle.
CDIBPtr IP_AdaptToDepth(const CDIBPtr& source, BOOL fixedPalette, int screenBits);
// IP_AdaptToDepth with the screen's bits per pixel (GetDeviceCaps BITSPIXEL).
CDIBPtr IP_AdaptToDisplay(const CDIBPtr& source, BOOL fixedPalette);
