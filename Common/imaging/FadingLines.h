// One-pixel anti-aliased lines drawn straight into the memory of a 24-bit
// picture, brightest at the middle and falling linearly to half at the ends;
// each pixel drawn is overwritten with a grey (blue = green = red), nothing is
// blended. The rain effect draws its streaks with them, the inpainting filter
// the outline of a rectangle. Pixels outside the target are skipped.
#pragma once

#include "Platform/win32/Types.h"

// x1, y1 to x2, y2 in pixel columns and stored rows; the drawer may exchange
// the two ends in place (it draws from left to right or bottom to top).
struct FadingLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// How the line meets what is there; only overwriting is built.
enum class FadingLineBlend
{
    None = 0,
};

// Draws `line` into `pixels` (rows `stride` bytes apart, `rows` × `columns`);
// the end column (or row) is not drawn, and a line of one point draws nothing.
// `thick` non-zero is not built (every caller draws thin lines): nothing is drawn.
void IP_DrawFadingLine(FadingLine* line, BYTE* pixels, int stride, int rows, int columns, int thick = 0,
                       FadingLineBlend blend = FadingLineBlend::None);

// Pixel (x, y), when inside, gets the grey (255 − c) × (1/255) × 255 × weight,
// computed in double precision in that order and truncated (so it can be one
// below 255 − c at weight 1).
void IP_PlotGrey(int x, int y, int c, BYTE* pixels, int stride, int rows, int columns, double weight);
