// Rotation of pictures, point lists and sizes by whole quarter turns. Angles
// are reduced to (angle + 360) mod 360 (remainder with the dividend's sign, so
// −90 becomes 270 and −450 stays −90); only 0, 90, 180 and 270 turn anything.
// A turn of 90 is a quarter turn clockwise as displayed.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

// Moves the source pixels into `dstBits`, a picture of the rotated size with
// the source's depth. Depths 1, 4, 8, 16, 24, 64. 1 done, 0 refused or
// cancelled. The callback receives (data, percent, 100) between start and end.
int IP_QuarterTurnBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                       BYTE* dstBits, int angle, IP_ProgressCallback progress, void* data, double start,
                       double end);

// Turns `count` points of a width × height picture (size before the turn) in place.
void IP_QuarterTurnPoints(int width, int height, int angle, POINT* points, int count);

// (height, width) for 90 and 270, (width, height) otherwise.
SIZE* IP_QuarterTurnSize(SIZE* out, int width, int height, int angle);

// The name image core's right-angle rotation calls the kernel by.
inline int IP_RotateRightAngleKernel(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                                     const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, int angle,
                                     IP_ProgressCallback progress, void* data, double start, double end)
{
    return IP_QuarterTurnBits(srcHeader, srcBits, dstHeader, dstBits, angle, progress, data, start, end);
}
