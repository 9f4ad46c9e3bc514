// Conversions between RGB and hue, saturation and lightness (hexcone model):
// hue a fraction of a turn in [0, 1) (−1 for grey pixels, which also get
// saturation 0), saturation and lightness in 0 … 1.
#pragma once

#include "Platform/win32/Types.h"

void RGBToHSL(BYTE red, BYTE green, BYTE blue, float* hue, float* saturation, float* lightness);
void RGB16ToHSL(WORD red, WORD green, WORD blue, float* hue, float* saturation, float* lightness);

void IP_HSLToRGB(double h, double s, double l, BYTE* r, BYTE* g, BYTE* b);
void IP_HSLToRGB16(double h, double s, double l, WORD* r, WORD* g, WORD* b);
