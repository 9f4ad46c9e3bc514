// The JPEG decoder's eighth-size reader of progressive pictures, for boxes
// far smaller than a picture whose coefficients would not fit in memory.
#pragma once

#include "VorStd.h"

namespace vorstd
{
// True for a progressive JPEG of 8-bit samples in one or three components.
bool JpegDcSuits(Bytes bytes);
// The picture at an eighth of its size (rounded up), averaged further by a
// whole factor while it still covers the box; grey pages 8 bits, colour 24.
// Damaged data keeps what could be read, with kDamaged.
int32_t DecodeJpegDc(Bytes bytes, const DecodeAsk& ask, PackedDib& dib);
// The memory the library needs to hold every coefficient of a progressive
// picture whose components have the sampling factors h[i], v[i].
uint64_t JpegCoefficientBytes(int32_t width, int32_t height, const int* h, const int* v, int components);
} // namespace vorstd
