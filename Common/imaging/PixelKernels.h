// Small single-threaded kernels on the pixel memory of pictures: fill with one
// colour, copy bands of rows, paste or cut rectangles of 24-bit pictures,
// average colour and grey, and a key-colour mask.
//
// Colours are 0x00BBGGRR (red in the low byte). Rectangles of IP_PasteRect24
// and IP_CutRect24 are in stored rows (row 0 at the bottom); positions of
// IP_PasteDIB24At count y from the top.
#pragma once

#include "Common/imaging/DIB.h"

// Fills every pixel with `colour`; 64-bit pixels get `alpha` as their fourth
// sample. 1 done; 0 for an empty handle, no pixels or a depth other than
// 8, 16, 24, 64 (nothing written).
int IP_FillDIB(CDIBPtr picture, COLORREF colour, WORD alpha);

// Copies source stored rows [firstSource, firstSource + (end − first)) into
// destination rows [first, end). 1 done (also for an empty range), 0 refused.
int IP_CopyRowBand(CDIBPtr source, CDIBPtr destination, int firstDestRow, int endDestRow, int firstSourceRow);

// Places the whole source with its top-left pixel at (x, y) of the
// destination; pixels falling outside the destination are left out.
void IP_PasteDIB24At(CDIBPtr source, CDIBPtr destination, int x, int y);

// Source pixel (j, row i) to destination (left + j, row top + i); clipped.
int IP_PasteRect24(CDIBPtr source, CDIBPtr destination, RECT rect);
// Destination pixel (j, row i) from source (left + j, row top + i); clipped.
void IP_CutRect24(CDIBPtr source, CDIBPtr destination, RECT rect);

// Mean of the row means per channel of a PF_RGB24 picture; 0 when refused.
COLORREF IP_AverageColor(CDIBPtr picture);
// Mean grey ((b + g + r) / 3) of a 24-bit picture over the pixels whose mask
// byte is non-zero (all pixels without a mask); −1 when refused, 0 when none counted.
int IP_AverageGrey(CDIBPtr picture, CDIBPtr mask = CDIBPtr());

// A new 8-bit mask: 0 where the 24-bit picture has the key colour, 255 elsewhere.
CDIBPtr IP_ColorKeyMask(CDIBPtr picture, COLORREF key);
