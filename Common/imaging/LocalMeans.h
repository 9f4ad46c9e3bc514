// Edge-preserving local means of a grey plane, the smoothing of the local
// contrast maps: the box mean of every pixel's neighbourhood, then for each
// pixel a hybrid median of its own value and of the box means a fixed
// distance away along the two axes and the two diagonals. One pass over
// the rows with rings of box-mean rows, so the memory does not grow with
// the picture's height; running sums make a box cost the same at every
// radius.
//
// Any thread; the functions keep no state.
#pragma once

#include "Platform/windows/Gdi.h"

#include <vector>

// Told after each of the height + R steps of HybridMedianOfBoxMeans (the
// step from 0, the height); 0 stops the work.
using LocalMeansProgress = int (*)(void* data, int step, int height);

// The rounded mean of a sum s of k bytes (k odd) at entry s:
// min(255, (s + k / 2) / k), k × 256 entries.
std::vector<BYTE> BoxMeanDivisions(int k);

// out[x] = the mean of the samples x - a to x + a that lie in the row: a
// full window through `divisions` (BoxMeanDivisions(2a + 1)), a window the
// row's ends cut as the truncated sum over the samples present. 16-bit
// rows (little-endian words) are read by their high bytes.
void RowBoxMean(int a, const void* in, BYTE* out, int width, const BYTE* divisions, bool sixteenBit);

// The 8- or 16-bit grey rows of the header's picture (4-byte padded rows
// as stored) into 8-bit rows of edge-preserving means at radius R: box
// half-width c = R / 2 and box means R - c away. `out` holds as many rows
// of ((8 × width + 31) / 32) × 4 bytes, in the same order. True when every
// row was written; false when the callback stopped the work (the rows
// written so far stay) or the picture is not 8- or 16-bit.
bool HybridMedianOfBoxMeans(const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out, int radius,
                            LocalMeansProgress progress, void* data);
