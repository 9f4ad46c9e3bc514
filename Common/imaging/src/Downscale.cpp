// Box-filtered reduction of a rectangle of a picture onto a device context.

#include "Common/imaging/Draw.h"

#include "Platform/windows/Gdi.h"
#include "ParallelRows.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// The largest block side (8, 4, 2 or 1) that fits a span.
int BlockFor(int span)
{
    // A span of 7 gives 4, so the pixels past the block do not enter the mean; spans above 8 are
    // sampled by 8 as well.
    if (span >= 8)
        return 8;
    if (span >= 4)
        return 4;
    if (span >= 2)
        return 2;
    return 1;
}

// Reads `count` pixels of one stored row from column `x0` as 24-bit pixels.
void ReadRow24(const BITMAPINFOHEADER* header, const BYTE* row, const RGBQUAD* table, int tableSize, int x0,
               int count, BYTE* out)
{
    const int depth = header->biBitCount;
    for (int i = 0; i < count; ++i)
    {
        const int x = x0 + i;
        BYTE* o = out + 3 * i;
        switch (depth)
        {
        case 24:
            o[0] = row[3 * x];
            o[1] = row[3 * x + 1];
            o[2] = row[3 * x + 2];
            break;
        case 32:
            o[0] = row[4 * x];
            o[1] = row[4 * x + 1];
            o[2] = row[4 * x + 2];
            break;
        case 16:
        {
            // Five bits per colour with blue lowest; the top bit is ignored. Shifting leaves the
            // low three bits 0, so 0x7FFF becomes 248, 248, 248 and not 255.
            const WORD v = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
            o[0] = static_cast<BYTE>((v & 0x1F) << 3);
            o[1] = static_cast<BYTE>((v >> 2) & 0xF8);
            o[2] = static_cast<BYTE>((v >> 7) & 0xF8);
            break;
        }
        default:
        {
            // Packed pixels start at the high end of each byte. At depth 4, x = 5 is the low half
            // of byte 2; at depth 1, x = 10 is bit 5 of byte 1.
            int index = 0;
            if (depth == 8)
                index = row[x];
            else if (depth == 4)
                index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
            else if (depth == 1)
                index = (row[x / 8] >> (7 - (x & 7))) & 1;
            // An index without a table entry is written as a grey of that value, which avoids
            // reading past a short table.
            if (table && index < tableSize)
            {
                o[0] = table[index].rgbBlue;
                o[1] = table[index].rgbGreen;
                o[2] = table[index].rgbRed;
            }
            else
                o[0] = o[1] = o[2] = static_cast<BYTE>(index);
            break;
        }
        }
    }
}
} // namespace

// Builds the reduced picture in memory, each destination pixel being the mean of a square block at
// the start of its source span, and then hands it to GDI in one call. Unusable arguments, an
// unlisted depth or an empty rectangle return 0; otherwise the result is that of
// SetDIBitsToDevice.
int IP_DrawDownscaled(HDC hdc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                      const BYTE* bits, BOOL palette, int sx, int sy, int sw, int sh, BOOL bottomUp,
                      int /*highlightWarning*/, int /*shadowWarning*/, int /*low*/, int /*high*/,
                      const IP_GammaTable* gamma, int /*reserved1*/, int /*reserved2*/)
{
    if (!hdc || !header || !bits || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    const int depth = header->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return 0;
    const int W = header->biWidth;
    const int H = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const bool storedTopDown = header->biHeight < 0 || !bottomUp;
    // The start must be clamped before the size is cut to what is left: with W = 100, sx = 80 and
    // sw = 50, 20 columns remain. The destination size is not reduced, so those columns are spread
    // over its full width.
    sx = std::clamp(sx, 0, W);
    sy = std::clamp(sy, 0, H);
    sw = std::min(sw, W - sx);
    sh = std::min(sh, H - sy);
    if (sw <= 0 || sh <= 0)
        return 0;
    const DWORD stride = ((static_cast<DWORD>(W) * depth + 31) / 32) * 4;
    const RGBQUAD* table = palette || depth <= 8 ? DIBColorTable(header) : nullptr;
    const int tableSize = table ? DIBNumColors(header) : 0;
    auto storedRow = [&](int fromTop) {
        return bits + static_cast<size_t>(storedTopDown ? fromTop : H - 1 - fromTop) * stride;
    };

    // Where each destination column starts in the source and how wide it is.
    std::vector<int> colStart(width), colSpan(width);
    // Each span ends where the next begins: 1000 source columns over 300 put column 1 at 3 to 6
    // and column 2 at 6 to 10. When enlarging, both ends can coincide, so a span is at least 1.
    // The 64-bit product keeps wide pictures from overflowing.
    for (int i = 0; i < width; ++i)
    {
        const int a = static_cast<int>(static_cast<long long>(i) * sw / width);
        const int b = static_cast<int>(static_cast<long long>(i + 1) * sw / width);
        colStart[i] = std::min(a, sw - 1);
        colSpan[i] = std::max(1, b - a);
    }

    const DWORD outStride = ((static_cast<DWORD>(width) * 24 + 31) / 32) * 4;
    // Every byte of the rows is written below (the padding too), so the
    // buffer is not cleared first.
    std::unique_ptr<BYTE[]> out(new BYTE[static_cast<size_t>(outStride) * height]);
    const bool direct = depth == 24;
    // The same count sizes the scratch list and is passed to ParallelFor, because t indexes that
    // list.
    const int threads = kernels::ThreadCountFor(0, height);
    // Converted source rows for depths other than 24, one scratch per thread.
    std::vector<std::vector<BYTE>> scratch(static_cast<size_t>(threads));
    kernels::ParallelFor(0, height, threads, [&](int j, int t) {
        const int a = static_cast<int>(static_cast<long long>(j) * sh / height);
        const int b = static_cast<int>(static_cast<long long>(j + 1) * sh / height);
        const int rowStart = std::min(a, sh - 1);
        const int rowSpan = std::max(1, b - a);
        const int rowsRead = std::min(BlockFor(rowSpan), sh - rowStart);
        const BYTE* rows[8] = {};
        // Rows that are already 24-bit are used in place, moved on by sx; converted rows start at
        // sx, so colStart fits both.
        if (direct)
            for (int r = 0; r < rowsRead; ++r)
                rows[r] = storedRow(sy + rowStart + r) + 3 * static_cast<size_t>(sx);
        else
        {
            std::vector<BYTE>& mine = scratch[static_cast<size_t>(t)];
            mine.resize(static_cast<size_t>(8) * sw * 3);
            for (int r = 0; r < rowsRead; ++r)
            {
                ReadRow24(header, storedRow(sy + rowStart + r), table, tableSize, sx, sw, mine.data() + 3 * sw * r);
                rows[r] = mine.data() + 3 * static_cast<size_t>(sw) * r;
            }
        }
        BYTE* o = out.get() + static_cast<size_t>(outStride) * j;
        std::fill(o + 3 * width, o + outStride, BYTE{0});
        for (int i = 0; i < width; ++i)
        {
            // The smaller span decides, so a span of 10 columns by 5 rows averages 4 × 4 pixels.
            // The second limit keeps the block within the rows read and the rectangle.
            int block = BlockFor(std::min(colSpan[i], rowSpan));
            block = std::min({block, rowsRead, sw - colStart[i]});
            if (block == 2)
            {
                // The common case of a zoom between 1/2 and 1/4.
                const BYTE* p = rows[0] + 3 * colStart[i];
                const BYTE* q = rows[1] + 3 * colStart[i];
                o[3 * i] = static_cast<BYTE>((p[0] + p[3] + q[0] + q[3] + 2) >> 2);
                o[3 * i + 1] = static_cast<BYTE>((p[1] + p[4] + q[1] + q[4] + 2) >> 2);
                o[3 * i + 2] = static_cast<BYTE>((p[2] + p[5] + q[2] + q[5] + 2) >> 2);
                continue;
            }
            unsigned sum0 = 0, sum1 = 0, sum2 = 0;
            for (int r = 0; r < block; ++r)
            {
                const BYTE* p = rows[r] + 3 * colStart[i];
                for (int c = 0; c < block; ++c, p += 3)
                {
                    sum0 += p[0];
                    sum1 += p[1];
                    sum2 += p[2];
                }
            }
            // Adding n / 2 rounds to nearest; for a block of 1 it adds 0 and the pixel passes
            // unchanged.
            const unsigned n = static_cast<unsigned>(block * block);
            o[3 * i] = static_cast<BYTE>((sum0 + n / 2) / n);
            o[3 * i + 1] = static_cast<BYTE>((sum1 + n / 2) / n);
            o[3 * i + 2] = static_cast<BYTE>((sum2 + n / 2) / n);
        }
        // Gamma is applied after averaging, once per destination pixel.
        if (gamma && gamma->GetGamma() != 1.0)
            gamma->ApplyRGB24(o, width);
    });
    BITMAPINFO info{};
    // The negative height marks the rows as top-down, matching the buffer, where row 0 is the top.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    return SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                             static_cast<UINT>(height), out.get(), &info, DIB_RGB_COLORS);
}
