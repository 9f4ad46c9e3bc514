// Fixed 3 × 3 softening and sharpening stencils of adjustable amount (0..100)
// over whole pictures, and the picture-level faces that pick the kernel by
// depth. The stencils' weights add up to their divisor, so flat areas stay as
// they are; the first and last row and column are copied.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"

// Source into a destination of the same size, stride and format. 1 done,
// 0 refused (amount outside 0..100, another depth, a compressed 24-bit
// picture) or cancelled by the row callback (called before each inner row
// with (row, height)). Pictures of 3 rows or fewer are copied.
int IP_Soften24(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                BYTE* dstBits, int amount, IP_ProgressCallback progress, void* data);
int IP_Sharpen24(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int amount, IP_ProgressCallback progress, void* data);
// 64-bit pixels: three 16-bit samples filtered, the fourth copied.
int IP_Soften64(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                BYTE* dstBits, int amount, IP_ProgressCallback progress, void* data);
int IP_Sharpen64(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int amount, IP_ProgressCallback progress, void* data);

// A new picture: 24-bit sources through the 8-bit kernel, 64-bit colour
// through the 16-bit kernel, 16-bit grey widened to 64 bits, filtered and
// narrowed back. Other formats, a refusal, a cancel or a failed allocation
// give an empty handle.
CDIBPtr IP_SoftenDIB(const CDIBPtr& source, int strength, IP_ProgressCallback progress, void* data);
CDIBPtr IP_SharpnessDIB(const CDIBPtr& source, int strength, IP_ProgressCallback progress, void* data);
