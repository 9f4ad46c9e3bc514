// Row kernels of the pixel-format conversions: plain loops the compiler
// vectorises. Widths are in pixels.
#pragma once

#include "Platform/win32/Types.h"

namespace pixelrows
{

// Grey = (601 × green + 306 × red + 117 × blue) >> 10.
inline int GreyOf(int blue, int green, int red)
{
    return (601 * green + 306 * red + 117 * blue) >> 10;
}

void BGRToGrey(const BYTE* in, BYTE* out, int width);
void Row555To24(const BYTE* in, BYTE* out, int width);
// 1-, 4- or 8-bit indices through a 256-entry blue-green-red table.
void IndicesTo24(const BYTE* in, int bits, const BYTE (*table)[3], BYTE* out, int width);
void IndicesToGrey(const BYTE* in, int bits, const BYTE* greyOfIndex, BYTE* out, int width);
// Unpacks 1- or 4-bit indices to one byte per index.
void UnpackIndices(const BYTE* in, int bits, BYTE* out, int width);
// Packs one index byte per pixel to 1 or 4 bits, most significant first; the
// row's remaining bytes up to `rowBytes` are zeroed.
void PackIndices(const BYTE* in, int bits, BYTE* out, int width, int rowBytes);

void Row24To48(const BYTE* in, BYTE* out, int width);   // v → v × 256, red first; fourth sample untouched
void Row48To24(const BYTE* in, BYTE* out, int width);   // high bytes, truncated
void Row32To24(const BYTE* in, BYTE* out, int width);
void Grey8To16(const BYTE* in, BYTE* out, int width);
void Grey16To24(const BYTE* in, BYTE* out, int width);
void Grey16To8(const BYTE* in, BYTE* out, int width);
void Grey16ToRGB16(const BYTE* in, BYTE* out, int width);
void RGB24ToGrey16(const BYTE* in, BYTE* out, int width);
void RGB16ToGrey16(const BYTE* in, BYTE* out, int width);

} // namespace pixelrows
