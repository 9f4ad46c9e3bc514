// Small helpers shared by the pixel kernels: row strides from a header,
// stored-row addressing and the percentage progress of row loops.
#pragma once

#include "Common/imaging/Progress.h"
#include "Platform/win32/Types.h"

#include <cmath>
#include <cstdint>

namespace kernels
{

// Whether the processor runs 256-bit integer vectors: loops built for them
// (target "avx2") are chosen at run time by this.
inline bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Bytes per stored row: the row's bit length rounded up to 32 bits.
inline int RowBytes(int width, int bitCount)
{
    return static_cast<int>(((static_cast<int64_t>(bitCount) * width + 31) / 32) * 4);
}

inline int RowBytes(const BITMAPINFOHEADER* header)
{
    return RowBytes(header->biWidth, header->biBitCount);
}

inline int Height(const BITMAPINFOHEADER* header)
{
    return header->biHeight < 0 ? -header->biHeight : header->biHeight;
}

inline BYTE* Row(BYTE* bits, int stride, int row)
{
    return bits + static_cast<ptrdiff_t>(stride) * row;
}

inline const BYTE* Row(const BYTE* bits, int stride, int row)
{
    return bits + static_cast<ptrdiff_t>(stride) * row;
}

// 100 × (start + (end − start) × n / total), rounded half away from zero.
inline int PercentOf(double start, double end, int n, int total)
{
    double value = 100.0 * (start + (end - start) * n / total);
    return static_cast<int>(std::lround(value));
}

// Reports the progress of a row loop after row `row` of `total` rows when the
// rounded percentage grows; false when the callback asked to stop.
inline bool ReportRowPercent(IP_ProgressCallback progress, void* data, double start, double end, int row,
                             int total)
{
    if (!progress)
        return true;
    int before = PercentOf(start, end, row, total);
    int after = PercentOf(start, end, row + 1, total);
    if (after > before)
        return progress(data, after, 100) != 0;
    return true;
}

// Bits of a 1- or 4-bit pixel: the value at column x of a row.
inline int GetPackedPixel(const BYTE* row, int bits, int x)
{
    if (bits == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

// ORs a 1- or 4-bit value into a row whose bits were cleared.
inline void OrPackedPixel(BYTE* row, int bits, int x, int value)
{
    if (bits == 1)
    {
        if (value)
            row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    else if (x & 1)
        row[x >> 1] |= static_cast<BYTE>(value & 0x0F);
    else
        row[x >> 1] |= static_cast<BYTE>((value & 0x0F) << 4);
}

// Multiplies and divides with a 64-bit intermediate, rounding to nearest.
inline int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t half = (c < 0 ? -c : c) / 2;
    int64_t q = ((p < 0) != (c < 0)) ? (p - half) / c : (p + half) / c;
    return static_cast<int>(q);
}

} // namespace kernels
