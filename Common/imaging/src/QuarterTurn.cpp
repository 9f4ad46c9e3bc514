#include "Common/imaging/QuarterTurn.h"

#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <cstring>

namespace
{
int Reduce(int angle)
{
    return (angle + 360) % 360;
}

// Turns one tile of whole-byte pixels of `Bytes` bytes: source rows
// [s0, s1), columns [x0, x1). Each destination row of the tile is written
// front to back from one column of the tile's source rows, which stay in the
// first-level cache while the tile's columns are walked.
template <int Bytes>
void TurnTile(const BYTE* srcBits, int srcStride, BYTE* dstBits, int dstStride, int W, int H, bool right, int s0,
              int s1, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
    {
        const BYTE* sp = srcBits + static_cast<ptrdiff_t>(srcStride) * s0 + static_cast<ptrdiff_t>(Bytes) * x;
        if (right)
        {
            // column x of stored row s → column s of stored row W − 1 − x
            BYTE* dp = dstBits + static_cast<ptrdiff_t>(dstStride) * (W - 1 - x) + static_cast<ptrdiff_t>(Bytes) * s0;
            int s = s0;
            if constexpr (Bytes == 3)
            {
                // Four bytes moved where three are the pixel: the next pixel's
                // store puts the fourth right. The last pixel of the run and
                // of a source row get their three bytes alone, so nothing is
                // read past the picture or written past this tile.
                if (x + 1 < W)
                    for (; s + 1 < s1; ++s, sp += srcStride, dp += Bytes)
                        std::memcpy(dp, sp, 4);
            }
            for (; s < s1; ++s, sp += srcStride, dp += Bytes)
                std::memcpy(dp, sp, Bytes);
        }
        else
        {
            // column x of stored row s → column H − 1 − s of stored row x
            BYTE* dp = dstBits + static_cast<ptrdiff_t>(dstStride) * x + static_cast<ptrdiff_t>(Bytes) * (H - 1 - s0);
            for (int s = s0; s < s1; ++s, sp += srcStride, dp -= Bytes)
                std::memcpy(dp, sp, Bytes);
        }
    }
}

using TileTurner = void (*)(const BYTE*, int, BYTE*, int, int, int, bool, int, int, int, int);

TileTurner TurnerFor(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 1: return TurnTile<1>;
    case 2: return TurnTile<2>;
    case 3: return TurnTile<3>;
    case 4: return TurnTile<4>;
    case 6: return TurnTile<6>;
    case 8: return TurnTile<8>;
    default: return nullptr;
    }
}
} // namespace

void IP_QuarterTurnPoints(int width, int height, int angle, POINT* points, int count)
{
    int a = Reduce(angle);
    for (int i = 0; i < count; ++i)
    {
        LONG x = points[i].x, y = points[i].y;
        switch (a)
        {
        case 90:
            points[i].x = height - 1 - y;
            points[i].y = x;
            break;
        case 180:
            points[i].x = width - 1 - x;
            points[i].y = height - 1 - y;
            break;
        case 270:
            points[i].x = y;
            points[i].y = width - 1 - x;
            break;
        default:
            break;
        }
    }
}

SIZE* IP_QuarterTurnSize(SIZE* out, int width, int height, int angle)
{
    int a = Reduce(angle);
    if (a == 90 || a == 270)
        *out = SIZE{height, width};
    else
        *out = SIZE{width, height};
    return out;
}

int IP_QuarterTurnBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                       BYTE* dstBits, int angle, IP_ProgressCallback progress, void* data, double start, double end)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits)
        return 0;
    int bits = srcHeader->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 64)
        return 0;
    if (dstHeader->biBitCount != bits)
        return 0;
    int W = srcHeader->biWidth, H = kernels::Height(srcHeader);
    int dstW = dstHeader->biWidth, dstH = kernels::Height(dstHeader);
    int srcStride = kernels::RowBytes(W, bits), dstStride = kernels::RowBytes(dstW, bits);
    int a = Reduce(angle);
    if (a != 0 && a != 90 && a != 180 && a != 270)
        return 0;
    // The destination must have the turned size: a wrong one would be written past.
    bool swapped = a == 90 || a == 270;
    if ((swapped ? (dstW != H || dstH != W) : (dstW != W || dstH != H)))
        return 0;
    if (bits < 8)
        std::memset(dstBits, 0, static_cast<size_t>(dstStride) * dstH);
    if (a == 0)
    {
        std::memcpy(dstBits, srcBits, static_cast<size_t>(dstStride) * dstH);
        return 1;
    }
    const int bpp = bits / 8;
    auto copyPixel = [&](const BYTE* srow, int x, BYTE* drow, int dx) {
        if (bits < 8)
            kernels::OrPackedPixel(drow, bits, dx, kernels::GetPackedPixel(srow, bits, x));
        else
            std::memcpy(drow + static_cast<ptrdiff_t>(bpp) * dx, srow + static_cast<ptrdiff_t>(bpp) * x, bpp);
    };
    if (a == 180)
    {
        for (int s = 0; s < H; ++s)
        {
            const BYTE* srow = kernels::Row(srcBits, srcStride, s);
            BYTE* drow = kernels::Row(dstBits, dstStride, H - 1 - s);
            if (bits >= 8)
            {
                const BYTE* sp = srow + static_cast<ptrdiff_t>(bpp) * (W - 1);
                BYTE* dp = drow;
                for (int x = 0; x < W; ++x, sp -= bpp, dp += bpp)
                    std::memcpy(dp, sp, bpp);
            }
            else
                for (int x = 0; x < W; ++x)
                    copyPixel(srow, x, drow, W - 1 - x);
            if (!kernels::ReportRowPercent(progress, data, start, end, s, H))
                return 0;
        }
        return 1;
    }
    // Quarter turns of whole-byte pixels walk the source in tiles (see
    // TurnTile); packed pixels go row by row.
    const int tile = bits >= 8 ? 64 : 1;
    const TileTurner turner = TurnerFor(bpp);
    auto band = [&](int s0) {
        int s1 = std::min(H, s0 + tile);
        if (turner)
        {
            for (int x0 = 0; x0 < W; x0 += tile)
                turner(srcBits, srcStride, dstBits, dstStride, W, H, a == 90, s0, s1, x0, std::min(W, x0 + tile));
            return;
        }
        for (int s = s0; s < s1; ++s)
        {
            const BYTE* srow = kernels::Row(srcBits, srcStride, s);
            if (a == 90)
            {
                // column x of stored row s → column s of stored row W − 1 − x
                for (int x = 0; x < W; ++x)
                    copyPixel(srow, x, kernels::Row(dstBits, dstStride, W - 1 - x), s);
            }
            else
            {
                // column x of stored row s → column H − 1 − s of stored row x
                for (int x = 0; x < W; ++x)
                    copyPixel(srow, x, kernels::Row(dstBits, dstStride, x), H - 1 - s);
            }
        }
    };
    if (!progress && bits >= 8)
    {
        // Without progress to report, bands of tiles go to the kernel threads,
        // each band to whichever is free: each writes its own destination
        // bytes, so the result is the same.
        kernels::ParallelForDynamic(0, (H + tile - 1) / tile, 0, 1, [&](int b, int) { band(b * tile); });
        return 1;
    }
    for (int s0 = 0; s0 < H; s0 += tile)
    {
        band(s0);
        for (int s = s0; s < std::min(H, s0 + tile); ++s)
            if (!kernels::ReportRowPercent(progress, data, start, end, s, H))
                return 0;
    }
    return 1;
}
