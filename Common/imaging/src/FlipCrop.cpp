/*
 * Transforms whole bitmaps given as a header plus bits: it flips, crops, blends in a texture, maps
 * colours through a gamma table, recolours a template and estimates a tone curve, and ends with
 * small colour helpers. Each picture function checks pointers, depths and sizes before touching a
 * pixel, then walks the rows through the kernels helpers and returns 1, or 0 on refusal. Callers
 * provide the buffers and no state is kept between calls. Where the progress callback stops a run,
 * rows already written stay in the destination.
 */
#include "Common/imaging/FlipCrop.h"

#include "KernelSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
bool SupportedDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 64;
}
} // namespace

// Setting both mirror and flip turns the picture by 180 degrees. Source and destination must be
// separate buffers: flipping four rows within one buffer would overwrite row 0 before row 3 could
// read it.
int FlipMirrorRows(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                   BYTE* dstBits, int mirror, int flip, IP_ProgressCallback progress, void* data, double start,
                   double end)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits)
        return 0;
    int bits = srcHeader->biBitCount;
    if (!SupportedDepth(bits) || dstHeader->biBitCount != bits)
        return 0;
    int width = srcHeader->biWidth, height = kernels::Height(srcHeader);
    if (dstHeader->biWidth != width || kernels::Height(dstHeader) != height)
        return 0;
    int stride = kernels::RowBytes(width, bits);
    // Packed pixels are ORed into place, so the bits under them must start at zero.
    if (bits < 8)
        std::memset(dstBits, 0, static_cast<size_t>(stride) * height);
    const int bpp = bits / 8;
    for (int r = 0; r < height; ++r)
    {
        const BYTE* s = kernels::Row(srcBits, stride, flip ? height - 1 - r : r);
        BYTE* d = kernels::Row(dstBits, stride, r);
        if (!mirror)
            std::memcpy(d, s, bits == 64 ? static_cast<size_t>(width) * 8 : static_cast<size_t>(stride));
        else if (bits < 8)
        {
            for (int j = 0; j < width; ++j)
                kernels::OrPackedPixel(d, bits, j, kernels::GetPackedPixel(s, bits, width - 1 - j));
        }
        else
        {
            switch (bpp)
            {
            case 1:
                for (int j = 0; j < width; ++j)
                    d[j] = s[width - 1 - j];
                break;
            case 3:
                for (int j = 0, k = width - 1; j < width; ++j, --k)
                {
                    d[3 * j] = s[3 * k];
                    d[3 * j + 1] = s[3 * k + 1];
                    d[3 * j + 2] = s[3 * k + 2];
                }
                break;
            // Depths 16 and 64 land here; 2 or 8 bytes move as a unit, so the channels keep their
            // order.
            default:
                for (int j = 0; j < width; ++j)
                    std::memcpy(d + static_cast<ptrdiff_t>(bpp) * j,
                                s + static_cast<ptrdiff_t>(bpp) * (width - 1 - j), bpp);
            }
        }
        if (!kernels::ReportRowPercent(progress, data, start, end, r, height))
            return 0;
    }
    return 1;
}

// rect excludes its right and bottom edges, must be non-empty and must lie inside the source; the
// destination must have exactly its size.
int CropRows(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
             BYTE* dstBits, const RECT& rect, IP_ProgressCallback progress, void* data, double start, double end)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits)
        return 0;
    int width = srcHeader->biWidth, height = kernels::Height(srcHeader);
    if (rect.left < 0 || rect.top < 0 || rect.right > width || rect.bottom > height || rect.left >= rect.right ||
        rect.top >= rect.bottom)
        return 0;
    int bits = srcHeader->biBitCount;
    if (!SupportedDepth(bits) || dstHeader->biBitCount != bits)
        return 0;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    if (dstHeader->biWidth != dw || kernels::Height(dstHeader) != dh)
        return 0;
    int srcStride = kernels::RowBytes(width, bits), dstStride = kernels::RowBytes(dw, bits);
    for (int i = 0; i < dh; ++i)
    {
        // rect.top counts from the top of the picture, while the row index runs from the other
        // end. With height 10, top 2 and bottom 5, the loop reads rows 7, 6, 5 and writes rows 2,
        // 1, 0.
        const BYTE* s = kernels::Row(srcBits, srcStride, height - rect.top - i - 1);
        BYTE* d = kernels::Row(dstBits, dstStride, dh - 1 - i);
        if (bits < 8)
        {
            // A crop may begin inside a source byte, so pixels move one by one, ORed into a
            // cleared row.
            std::memset(d, 0, dstStride);
            for (int j = 0; j < dw; ++j)
                kernels::OrPackedPixel(d, bits, j, kernels::GetPackedPixel(s, bits, rect.left + j));
        }
        else
        {
            int bpp = bits / 8;
            std::memcpy(d, s + static_cast<ptrdiff_t>(rect.left) * bpp, static_cast<size_t>(dw) * bpp);
        }
        if (!kernels::ReportRowPercent(progress, data, start, end, i, height))
            return 0;
    }
    return 1;
}

// Works on the stored bytes without consulting a palette, also at 8 bits. opacity is the texture's
// share in percent and has to lie within 0 to 100 for the weighted mean to stay in a byte.
int BlendTexture(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, const BITMAPINFOHEADER* texHeader, const BYTE* texBits,
                 const OverlaySettings& settings, IP_ProgressCallback progress, void* data)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || !texHeader || !texBits)
        return 0;
    int bits = srcHeader->biBitCount;
    if ((bits != 8 && bits != 24) || texHeader->biBitCount != bits || dstHeader->biBitCount != bits)
        return 0;
    int width = srcHeader->biWidth, height = kernels::Height(srcHeader);
    if (dstHeader->biWidth != width || kernels::Height(dstHeader) != height)
        return 0;
    int tw = texHeader->biWidth, th = kernels::Height(texHeader);
    if (tw <= 0 || th <= 0)
        return 0;
    int bpp = bits / 8;
    int stride = kernels::RowBytes(width, bits), texStride = kernels::RowBytes(tw, bits);
    // The key lies in memory order: blue, green, red. At 8 bits just its first byte is compared,
    // so keyBlue then holds the whole key.
    BYTE key[3] = {static_cast<BYTE>(settings.keyBlue), static_cast<BYTE>(settings.keyGreen),
                   static_cast<BYTE>(settings.keyRed)};
    if (settings.keyFromTexture)
        std::memcpy(key, kernels::Row(texBits, texStride, th - 1), bpp);
    int opacity = settings.opacity;
    for (int i = 0; i < height; ++i)
    {
        if (progress && !progress(data, i + 1, height))
            return 0;
        const BYTE* s = kernels::Row(srcBits, stride, i);
        BYTE* d = kernels::Row(dstBits, stride, i);
        for (int j = 0; j < width; ++j)
        {
            const BYTE* sp = s + bpp * j;
            BYTE* dp = d + bpp * j;
            const BYTE* tp = nullptr;
            // Tiling starts at row 0, column 0 and ignores the offsets: with th 4, row 5 reads
            // texture row 1. Otherwise the texture is placed once, and a negative offset cuts off
            // its start: offsetX -2 puts texture column 2 in column 0.
            if (settings.tile)
                tp = kernels::Row(texBits, texStride, i % th) + bpp * (j % tw);
            else if (j >= settings.offsetX && j < settings.offsetX + tw && i >= settings.offsetY &&
                     i < settings.offsetY + th)
                tp = kernels::Row(texBits, texStride, i - settings.offsetY) + bpp * (j - settings.offsetX);
            if (!tp || (settings.useKey && std::memcmp(tp, key, bpp) == 0))
            {
                std::memcpy(dp, sp, bpp);
                continue;
            }
            // With opacity 25, source 200 and texture 100 give (75 * 200 + 25 * 100) / 100 = 175;
            // any fraction is dropped.
            for (int c = 0; c < bpp; ++c)
                dp[c] = static_cast<BYTE>(((100 - opacity) * sp[c] + opacity * tp[c]) / 100);
        }
    }
    return 1;
}

int MapThroughGammaTable(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, float gamma, int high, int low, IP_ProgressCallback progress, void* data)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || srcHeader->biBitCount != 24)
        return 0;
    int width = srcHeader->biWidth, height = kernels::Height(srcHeader);
    // The destination may be larger than the source; the surplus is left untouched, and each
    // picture keeps its own stride.
    if (dstHeader->biWidth < width || kernels::Height(dstHeader) < height || dstHeader->biBitCount != 24)
        return 0;
    BYTE table[256];
    float d = static_cast<float>((high - low) * 0.00390625);
    // Adding 0.5 before the cast rounds to nearest. With low 0, high 128 and gamma 1, d is 0.5 and
    // entry 100 comes to 50.5, stored as 50. The clamp keeps entries in a byte when low or high
    // lies outside 0 to 255.
    for (int i = 0; i < 256; ++i)
    {
        double v = low + d * 255.0 * std::pow(i * 0.00392156862745098, 1.0 / gamma) + 0.5;
        long long t = static_cast<long long>(v);
        table[i] = static_cast<BYTE>(std::clamp<long long>(t, 0, 255));
    }
    int srcStride = kernels::RowBytes(srcHeader), dstStride = kernels::RowBytes(dstHeader);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = kernels::Row(srcBits, srcStride, y);
        BYTE* o = kernels::Row(dstBits, dstStride, y);
        for (int x = 0; x < 3 * width; ++x)
            o[x] = table[s[x]];
        if (progress)
            progress(data, y, height);
    }
    return 1;
}

// The result is the template, recoloured where the source disagrees: a white template pixel over a
// non-white source takes whiteReplacement, a black one over a non-black source takes
// blackReplacement, and the rest is copied from the template.
int ReplaceWhiteAndBlack(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, const BITMAPINFOHEADER* tplHeader, const BYTE* tplBits,
                         COLORREF whiteReplacement, COLORREF blackReplacement, IP_ProgressCallback progress,
                         void* data)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || !tplHeader || !tplBits || srcHeader->biBitCount != 24 ||
        tplHeader->biBitCount != 24 || dstHeader->biBitCount != 24)
        return 0;
    int width = srcHeader->biWidth, height = kernels::Height(srcHeader);
    if (tplHeader->biWidth != width || kernels::Height(tplHeader) != height || dstHeader->biWidth != width ||
        kernels::Height(dstHeader) != height)
        return 0;
    int stride = kernels::RowBytes(width, 24);
    BYTE white[3] = {GetBValue(whiteReplacement), GetGValue(whiteReplacement), GetRValue(whiteReplacement)};
    BYTE black[3] = {GetBValue(blackReplacement), GetGValue(blackReplacement), GetRValue(blackReplacement)};
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = kernels::Row(srcBits, stride, y);
        const BYTE* t = kernels::Row(tplBits, stride, y);
        BYTE* d = kernels::Row(dstBits, stride, y);
        for (int x = 0; x < width; ++x)
        {
            const BYTE* tp = t + 3 * x;
            const BYTE* sp = s + 3 * x;
            const BYTE* out;
            if (IsWhitePixel(tp) && !IsWhitePixel(sp))
                out = white;
            else if (!IsBlackPixel(tp) || IsBlackPixel(sp))
                out = tp;
            else
                out = black;
            std::memcpy(d + 3 * x, out, 3);
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    return 1;
}

// For each grey level of the first picture, averages the grey of the second at the same positions.
// curve may be null; otherwise it needs room for 255 ints, and it is filled before the file is
// opened, so it is set even if writing then fails.
int EstimateToneCurve(const BITMAPINFOHEADER* firstHeader, const BYTE* firstBits,
                      const BITMAPINFOHEADER* secondHeader, const BYTE* secondBits, IP_ProgressCallback progress,
                      void* data, const std::string& curvePath, int* curve)
{
    if (!firstHeader || !firstBits || !secondHeader || !secondBits || firstHeader->biBitCount != 24)
        return 0;
    int width = firstHeader->biWidth, height = kernels::Height(firstHeader);
    // The second picture is walked with the first one's layout: it must have it.
    if (secondHeader->biBitCount != 24 || secondHeader->biWidth != width || kernels::Height(secondHeader) != height)
        return 0;
    // 256 bins: a white pixel's weighted sum reaches 255 and gets a bin of its
    // own; the curve itself has 255 values, levels 0 to 254.
    long long sums[256] = {0}, counts[256] = {0};
    int stride = kernels::RowBytes(width, 24);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* a = kernels::Row(firstBits, stride, y);
        const BYTE* b = kernels::Row(secondBits, stride, y);
        for (int x = 0; x < width; ++x)
        {
            const BYTE* p = a + 3 * x;
            const BYTE* q = b + 3 * x;
            // The sum is cut to a whole level: blue 10, green 20, red 30 give 21.9 and land in bin
            // 21.
            int index = static_cast<int>(0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]);
            index = std::clamp(index, 0, 255);
            sums[index] += static_cast<int>(0.3 * q[2] + 0.59 * q[1] + 0.11 * q[0]);
            counts[index] += 1;
        }
        if (progress && !progress(data, y, height))
            return 0;
    }
    int values[255];
    // A level with no pixels repeats the one below it, or is 0 at the start. A sum of 51 over 2
    // pixels gives 25, and an empty level after it is 25 too.
    for (int i = 0; i < 255; ++i)
        values[i] = counts[i] ? static_cast<int>(sums[i] / counts[i]) : (i ? values[i - 1] : 0);
    if (curve)
        std::memcpy(curve, values, sizeof(values));
    if (curvePath.empty())
        return 1;
    FILE* file = std::fopen(curvePath.c_str(), "w");
    if (!file)
        return 0;
    bool ok = true;
    for (int v : values)
        ok = ok && std::fprintf(file, "%d\n", v) > 0;
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // as well, because buffered text may fail only when it is flushed.
    ok = (std::fclose(file) == 0) && ok;
    return ok ? 1 : 0;
}

int MinOfRGB8(const BYTE* p)
{
    return std::min({p[0], p[1], p[2]});
}
int MaxOfRGB8(const BYTE* p)
{
    return std::max({p[0], p[1], p[2]});
}
// Keeping the top byte brings 16-bit samples to the 8-bit scale: 0x1234 gives 0x12.
int MinOfRGB16(const WORD* p)
{
    return std::min({p[0], p[1], p[2]}) >> 8;
}
int MaxOfRGB16(const WORD* p)
{
    return std::max({p[0], p[1], p[2]}) >> 8;
}
int Luma8(const BYTE* p)
{
    return (114 * p[0] + 587 * p[1] + 299 * p[2] + 500) / 1000;
}
// Dividing by 256000 removes the weights' total of 1000 and a factor of 256, so three samples of
// 65535 give 255.
int Luma16(const WORD* p)
{
    return static_cast<int>((299LL * p[0] + 587LL * p[1] + 114LL * p[2]) / 256000);
}
// Sorts the caller's three bytes in place, so a pixel passed directly loses its channel order.
int MedianOfThree8(BYTE* p)
{
    std::sort(p, p + 3);
    return p[1];
}
