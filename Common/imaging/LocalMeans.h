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

#include <array>
#include <string>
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

// ---- range-weighted box means ----------------------------------------------------------------

// The tuning values of the local-contrast maps (section "LocalLevels",
// "Sigma", "GIWO", "SMCM"), read from "Vor Systems/Lumio.ini" in the
// user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) when it
// exists; the defaults otherwise. A divisor of 0 ("MFac", "DFac", "T",
// "DivFac") and an "IterDivFac" below 2 (a ladder that never ends) fall
// back to their defaults.
struct LocalMeansTuning
{
    int iterDivFac = 5, iterMinRad = 1; // the radius ladder
    int mFac = 2, dFac = 2;             // box half-width radius / mFac, sampling step divisor
    int sigma = 30, sigmaCentre10 = 10; // kind 1
    int divFac = 120, exp100000 = 600000, pow100000 = 100000, giwoCentre10 = 10; // kind 2
    int e100000 = 271828, t = 35, smcmCentre10 = 10;                              // kind 3
};
LocalMeansTuning ReadLocalMeansTuning();
LocalMeansTuning ReadLocalMeansTuning(const std::u16string& file);
// The tuning file's path ("…/Vor Systems/Lumio.ini").
std::u16string LocalMeansTuningFile();

// The weight of a box mean that differs by j (-255 … 255) from the
// pixel's value, at weights[j + 255], and the centre's weight: kind 1 a
// weight of 1 within "Sigma", 2 4096 × (|j|^pow / DivFac + 1)^-exp, 3
// 4096 × e^(-j² / T²); the centre 4096 × its "10CenterWeight" / 10.
struct RangeWeights
{
    std::array<int, 511> weights{};
    int centre = 0;
    int At(int j) const { return weights[size_t(j + 255)]; }
};
RangeWeights MakeRangeWeights(int kind, const LocalMeansTuning& tuning);
// (c × v + Σ b × w(b − v) + W / 2) / W with W = c + Σ w(b − v): the
// weighted mean of the pixel's value v and the box means b sampled.
int RangeWeightedMean(int v, const BYTE* samples, int count, const RangeWeights& weights);

// Told with the rows done of the pass's rows (by the calling thread, at
// most every 30 ms, and once after each box-mean step); 0 stops the pass.
using LocalMeansRowProgress = int (*)(void* state, int rowsDone, int rows);

// One pass of range-weighted box means over an 8-bit plane (the header's
// width and height, 4-byte padded rows) into `out` (the same size): box
// means of half-width d = radius / MFac, then each pixel the weighted mean
// of itself and of the box means sampled every t = (2 radius − 2d + 1) /
// DFac rows and columns within radius − d (clamped at the edges). Rows run
// on `threads` workers (0: the kernel setting) in runs of 100; the result
// does not depend on their number. 1 done; 0 stopped by the progress, or
// not an 8-bit plane, or kind not 1-3.
int RangeWeightedBoxMean(const BITMAPINFOHEADER& header, const BYTE* in, BYTE* out, int radius, int kind,
                         const LocalMeansTuning& tuning, LocalMeansRowProgress progress, void* state,
                         int threads = 0);

// ---- local levels of a picture ---------------------------------------------------------------

// The radii a ladder smooths through, smallest first, ending at `radius`:
// r, (r + 1) / g, … while at least m, with g and m "IterDivFac" and
// "IterMinRad" for the weighted kinds 1-3, 2 and 10 for kind 0; a radius
// below m is a ladder of itself.
std::vector<int> LocalMeansLadder(int radius, int kind, const LocalMeansTuning& tuning);

// The luminance plane of an 8- or 16-bit grey, 24-, 32-, 48- or 64-bit
// picture (8-bit channels (114 blue + 587 green + 299 red + 500) / 1000,
// 16-bit ones (299 red + 587 green + 114 blue) / 256000; grey as it is, 16
// bits by its high bytes), and the darkest and brightest channel planes
// (16-bit samples by their high bytes); 8-bit rows padded to 4 bytes, in
// the picture's order. Empty when stopped or not such a picture.
std::vector<BYTE> ExtractLuminance(const BITMAPINFOHEADER& header, const BYTE* pixels,
                                   LocalMeansRowProgress progress = nullptr, void* state = nullptr);
bool ExtractMinMax(const BITMAPINFOHEADER& header, const BYTE* pixels, std::vector<BYTE>* darkest,
                   std::vector<BYTE>* brightest, LocalMeansRowProgress progress = nullptr, void* state = nullptr);

// Told the work done in hundredths of `total` (100); 0 stops it.
using LocalMinMaxProgress = int (*)(void* data, int done, int total);

// Two 8-bit planes of edge-preserving local levels of the picture, each the
// size of the picture: the plane (plane mode 0 the luminance, 1 the
// darkest channel into out1 and the brightest into out2, any other the
// brightest channel; grey pictures themselves) smoothed by kind 0 (the
// hybrid median of box means) or 1-3 (range-weighted box means) through
// the ladder of radius1 into out1 and of radius2 into out2 (out1 copied
// when the radii are one). In plane mode 1 the two planes are smoothed on
// two threads of their own. Progress runs from start to end (fractions of
// 1). 1 done; 0 stopped or not a picture it reads.
int IP_LocalMinMax(const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out1, BYTE* out2, int radius1,
                   int radius2, int planeMode, int kind, LocalMinMaxProgress progress, void* data, float start,
                   float end);
// As IP_LocalMinMax with the tuning given rather than read from the file.
int LocalMinMaxWith(const LocalMeansTuning& tuning, const BITMAPINFOHEADER& header, const BYTE* pixels, BYTE* out1,
                    BYTE* out2, int radius1, int radius2, int planeMode, int kind, LocalMinMaxProgress progress,
                    void* data, float start, float end);
