// Interpolation samplers of inverse-mapped geometry: each writes one output
// pixel from a real-valued source position. Pure functions, safe on any
// number of threads at once.
//
// Arguments: source pixel memory (start of stored row 0), source stride in
// bytes, the output pixel, source width and height, and the position: x in
// pixels from the left, y in stored rows. 24-bit pixels are blue, green, red
// bytes; 64-bit pixels four 16-bit words red, green, blue, alpha.
#pragma once

#include "Platform/win32/Types.h"

// Cubic convolution weight with parameter −1.
double IP_CubicWeight(double t);

// Bilinear with fractions quantised to quarters, integer arithmetic. A position
// outside the picture is clamped into it.
void IP_SampleQuarterBilinear24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x,
                                double y);
void IP_SampleBilinear24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y);
void IP_SampleBilinear64(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y);

// 4 × 4 cubic convolution; edgeMode 0 clamps to the picture, 1 uses the
// background colour (0x00BBGGRR) for taps outside it.
void IP_SampleBicubic24(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y,
                        int edgeMode, COLORREF background);
// The same on 16-bit channels; the alpha word of the output is not written.
void IP_SampleBicubic64(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y,
                        int edgeMode, COLORREF background);

// The names under which image core's transform calls the samplers.
inline void IP_BilinearSample(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y)
{
    IP_SampleQuarterBilinear24(bits, stride, out, width, height, x, y);
}
inline void IP_HighOrderSample(const BYTE* bits, int stride, BYTE* out, int width, int height, double x, double y,
                               int edgeMode, COLORREF background)
{
    IP_SampleBicubic24(bits, stride, out, width, height, x, y, edgeMode, background);
}
