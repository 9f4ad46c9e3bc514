// The shaded textures of owner-drawn faces and fills: an 8-bit paletted
// picture whose palette runs from a low colour (index 0) over a middle
// colour (128) to a high colour (255), and whose pixels follow one of nine
// patterns with a grain of random noise. The shaded button and the draw
// manager's texture fills share them.
//
//     CCeXDib dib;
//     dib.Create(width, height, 8);
//     SetShadePalette(dib, shadow, face, highlight, colouring, tint);
//     PaintShadePattern(dib, kShadeSoftBump, granularity);
//     dib.Draw(hdc, x, y);
//
// The noise comes from the calling thread's 0 .. 32767 sequence
// (Platform/win32/Random.h).
#pragma once

#include "Common/foundation/CeXDib.h"

// The patterns, by number.
enum ShadeType : int
{
    kShadeNoise = 0,
    kShadeDiagonal = 1,
    kShadeHorizontal = 2, // shaded by rows, bottom to top
    kShadeVertical = 3,   // shaded by columns, right to left
    kShadeHorizontalBump = 4,
    kShadeVerticalBump = 5,
    kShadeSoftBump = 6,
    kShadeHardBump = 7,
    kShadeMetal = 8,
};

// Entries 0 .. 128 from low to middle, 128 .. 255 from middle to high; then
// every entry moved towards `tint` by `colouring` percent (at most 100).
void SetShadePalette(CCeXDib& dib, COLORREF low, COLORREF middle, COLORREF high, DWORD colouring, COLORREF tint);

// Fills the picture with a pattern; granularity (0 .. 255) is the noise's
// reach in palette steps. A picture under 2 pixels either way is plain
// (index 128); an unknown pattern is noise.
void PaintShadePattern(CCeXDib& dib, int pattern, BYTE granularity);
