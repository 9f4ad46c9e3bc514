// The drawing the viewer's bars and popup menus share: gradients, masked
// monochrome bitmaps, the bar palette's colours and the bar font.
//
// User-interface thread only.
#pragma once

#include "Platform/windows/Gdi.h"

// Entry `entry` of the bar palette (read at every painting).
COLORREF BarColor(int entry);
// The menu font of the theme colours, or the stock ANSI_VAR_FONT when there is none.
HFONT BarFont();

enum GradientDirection
{
    kGradientVertical = 0,   // top to bottom
    kGradientHorizontal = 1, // left to right
};
// Fills `rect` from colour 1 (its top-left) to colour 2 (its bottom-right).
void GradientRect(HDC dc, const RECT& rect, COLORREF color1, COLORREF color2, int horizontal);

enum MaskAlignment
{
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
};
// Paints the monochrome bitmap `id` of the language library in `color`
// where its bits are 0, leaving the rest; placed in `rect` by `alignment`,
// centred vertically. Nothing when the bitmap does not load.
void DrawMaskBitmap(HDC dc, int id, COLORREF color, const RECT& rect, int alignment);
