/*
 * Resizes DIBs, either with a filter picked by number or by nearest-pixel copying, area averaging
 * or CResample. IP_ScaleDIB reports SDR_ codes and fills the caller's CDIBPtr, while
 * IP_ResampleDIB returns the picture itself, empty on failure. The IP_ScaleRow functions rescale a
 * single row at a fixed pixel depth; IP_NearestScaleDIB picks a source row for each target row and
 * hands it to them. IP_ScaleDIBTo24 chains conversion, AreaAverage and IP_NearestScaleDIB to reach
 * a 24-bit picture of an exact size. In IP_NearestScaleDIB and AreaAverage, a progress callback
 * that returns false ends the work and the partial picture is dropped.
 */
#include "Common/imaging/Scale.h"

#include "Common/imaging/DetailScaler.h"

#include "Common/imaging/AreaReducer.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Resample.h"
#include "KernelSupport.h"

#include <algorithm>
#include <cstring>
#include <new>

// Tests only that blue, green and red match in each entry. The greys may come in any order, so a
// reversed or two-entry black and white table passes too.
bool IP_IsGreyPalette(const BITMAPINFOHEADER* header)
{
    if (!header || header->biBitCount > 8)
        return false;
    // A biClrUsed of zero means a full table, so 4 bits give 1 << 4 = 16 entries. Larger counts
    // are capped at 256, the most that 8-bit pixels can index.
    int entries = header->biClrUsed ? static_cast<int>(std::min<DWORD>(header->biClrUsed, 256))
                                    : 1 << header->biBitCount;
    const RGBQUAD* table = DIBColorTable(header);
    for (int i = 0; i < entries; ++i)
        if (table[i].rgbBlue != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbRed)
            return false;
    return true;
}

// ---- IP_ScaleDIB ----------------------------------------------------------------------------

int IP_ScaleDIB(const CDIBPtr& source, CDIBPtr& target, int width, int height, int method,
                IP_ProgressCallback progress, void* data)
{
    if (source.IsNull() || !source->GetBits() || width <= 0 || height <= 0)
        return SDR_FAILED;
    const BITMAPINFOHEADER* header = source->GetInfoHeader();
    // The target depth follows the source: 64-bit and 16-bit grey keep their depth, grey palettes
    // of up to 8 bits become 8-bit, and everything else, colour palettes included, becomes 24-bit
    // because blended colours need not exist in a palette.
    int bits;
    BOOL grey16 = FALSE;
    if (source->GetBitCount() == 64)
        bits = 64;
    else if (header->biCompression == BI_GREY16)
    {
        bits = 16;
        grey16 = TRUE;
    }
    else if (IP_IsGreyPalette(header))
        bits = 8;
    else
        bits = 24;
    // This branch comes before the size test and the allocation because IP_ScaleDetail does both
    // itself.
    if (method == kDetailScaleMethod)
        return source->GetBitCount() == 24 ? IP_ScaleDetail(source, target, width, height, progress, data)
                                           : SDR_FAILED;
    // The product is widened before multiplying, since int would overflow on the very sizes being
    // rejected. At 24 bits, 26754 x 26754 is 2147329548 bytes and passes, while 26755 x 26755 is
    // 2147490075 and does not. Row padding is not counted.
    if (static_cast<long long>(width) * height * (bits / 8) >= (1LL << 31))
        return SDR_TOO_LARGE;
    CDIBFactoryLock factory;
    // The caller's target is replaced before the filter runs, so it can hold an incomplete picture
    // when SDR_FAILED comes back. Source and target must be separate variables, because the
    // source's bits are read after this assignment.
    target = factory->GetDIB(width, height, bits, bits == 8 ? 256 : 0, nullptr, nullptr, grey16);
    if (target.IsNull())
        return SDR_TOO_LARGE;
    int result = ScaleWithFilter(header, source->GetBits(), target->GetInfoHeader(), target->GetBits(), method,
                                 progress, data);
    return result == SWF_DONE ? SDR_DONE : SDR_FAILED;
}

// Keeps the target local until the result is known, so a failed or cancelled run gives an empty
// pointer and not a half-filled picture.
CDIBPtr IP_ScaleDIBCopy(const CDIBPtr& source, int width, int height, int method, IP_ProgressCallback progress,
                        void* data)
{
    CDIBPtr target;
    if (IP_ScaleDIB(source, target, width, height, method, progress, data) != SDR_DONE)
        return CDIBPtr();
    return target;
}

// ---- row scalers ------------------------------------------------------------------------------

namespace
{
// Steps through the source with an integer accumulator instead of a division per pixel. Each
// target pixel adds sourceWidth, and each excess over targetWidth moves s on by one. Going from 3
// to 5 pixels reads source indices 0, 0, 1, 1, 2.
template <int Bytes>
void ScaleBytes(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth)
{
    int acc = 0, s = 0;
    for (int t = 0; t < targetWidth; ++t)
    {
        std::memcpy(target + static_cast<ptrdiff_t>(t) * Bytes, source + static_cast<ptrdiff_t>(s) * Bytes, Bytes);
        acc += sourceWidth;
        // The comparison is strict, so acc stays within 1 to targetWidth after the loop and an
        // exact tie keeps the current source pixel for one more step. When shrinking, the loop can
        // run several times and skip pixels.
        while (acc > targetWidth)
        {
            ++s;
            acc -= targetWidth;
        }
        if (s >= sourceWidth)
            s = sourceWidth - 1;
    }
}
} // namespace

int IP_ScaleRow1(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth)
{
    // Pixels are merged into packed bytes with OrPackedPixel, so old bits have to be cleared
    // first.
    std::memset(target, 0, (targetWidth + 7) / 8);
    int acc = 0, t = 0;
    for (int s = 0; s < sourceWidth && t < targetWidth; ++s)
    {
        // Here the source drives the loop, the reverse of ScaleBytes. Going from 8 to 4 pixels,
        // acc reaches 8 at every second source pixel, so indices 1, 3, 5 and 7 are kept.
        acc += targetWidth;
        if (acc >= sourceWidth)
        {
            kernels::OrPackedPixel(target, 1, t++, kernels::GetPackedPixel(source, 1, s));
            acc -= sourceWidth;
        }
    }
    return 1;
}

// Uses the stepping of ScaleBytes on two pixels per byte. Unlike IP_ScaleRow1 it does not clear
// the target, so the caller must pass a zeroed row, as IP_NearestScaleDIB does.
int IP_ScaleRow4(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth)
{
    int acc = 0, s = 0;
    for (int t = 0; t < targetWidth; ++t)
    {
        kernels::OrPackedPixel(target, 4, t, kernels::GetPackedPixel(source, 4, s));
        acc += sourceWidth;
        while (acc > targetWidth)
        {
            ++s;
            acc -= targetWidth;
        }
        if (s >= sourceWidth)
            s = sourceWidth - 1;
    }
    return 1;
}

int IP_ScaleRow8(const BYTE* s, int sw, BYTE* t, int tw)
{
    ScaleBytes<1>(s, sw, t, tw);
    return 1;
}
int IP_ScaleRow16(const BYTE* s, int sw, BYTE* t, int tw)
{
    ScaleBytes<2>(s, sw, t, tw);
    return 1;
}
int IP_ScaleRow24(const BYTE* s, int sw, BYTE* t, int tw)
{
    ScaleBytes<3>(s, sw, t, tw);
    return 1;
}
int IP_ScaleRow32(const BYTE* s, int sw, BYTE* t, int tw)
{
    ScaleBytes<4>(s, sw, t, tw);
    return 1;
}
int IP_ScaleRow64(const BYTE* s, int sw, BYTE* t, int tw)
{
    ScaleBytes<8>(s, sw, t, tw);
    return 1;
}

int IP_ScaleRow555To24(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth)
{
    int acc = 0, s = 0;
    for (int t = 0; t < targetWidth; ++t)
    {
        // The pixel is assembled low byte first, with blue in the lowest five bits. Shifting left
        // by 3 leaves the low bits zero, so a full channel of 31 becomes 248, not 255.
        int v = source[2 * s] | (source[2 * s + 1] << 8);
        target[3 * t] = static_cast<BYTE>((v & 0x1F) << 3);
        target[3 * t + 1] = static_cast<BYTE>(((v >> 5) & 0x1F) << 3);
        target[3 * t + 2] = static_cast<BYTE>(((v >> 10) & 0x1F) << 3);
        acc += sourceWidth;
        while (acc > targetWidth)
        {
            ++s;
            acc -= targetWidth;
        }
        if (s >= sourceWidth)
            s = sourceWidth - 1;
    }
    return 1;
}

int IP_ScaleRowByDepth(const BYTE* source, int sourceWidth, BYTE* target, int targetWidth, int bitsPerPixel)
{
    switch (bitsPerPixel)
    {
    case 1: return IP_ScaleRow1(source, sourceWidth, target, targetWidth);
    case 4: return IP_ScaleRow4(source, sourceWidth, target, targetWidth);
    case 8: return IP_ScaleRow8(source, sourceWidth, target, targetWidth);
    case 16: return IP_ScaleRow16(source, sourceWidth, target, targetWidth);
    case 24: return IP_ScaleRow24(source, sourceWidth, target, targetWidth);
    case 32: return IP_ScaleRow32(source, sourceWidth, target, targetWidth);
    // Zero marks an unsupported depth. 64 bits also ends here, which is why IP_NearestScaleDIB
    // calls IP_ScaleRow64 directly.
    default: return 0;
    }
}

// ---- IP_ResampleDIB ----------------------------------------------------------------------------

CDIBPtr IP_NearestScaleDIB(const CDIBPtr& source, int width, int height, IP_ProgressCallback progress, void* data)
{
    if (source.IsNull() || !source->GetBits() || width <= 0 || height <= 0)
        return CDIBPtr();
    int bits = source->GetBitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr target = factory->GetDIB(width, height, bits, source->GetNumColors(), source->GetPalette(), nullptr,
                                     source->GetPixelFormat() == PF_GREY16);
    if (target.IsNull())
        return target;
    int sh = source->GetHeight(), sw = source->GetWidth();
    for (int y = 0; y < height; ++y)
    {
        // A rounded row number can reach sh, one past the end: with 2 source rows and 8 target
        // rows, y = 7 gives 1.75, which rounds to 2 and is clamped to 1.
        int sy = std::min(sh - 1, kernels::MulDivRound(y, sh, height));
        BYTE* row = target->GetScanLine(y);
        // Needed for the 4-bit scaler, which merges into existing bits; it also zeroes the padding
        // at the end of the row.
        std::memset(row, 0, target->GetStride());
        if (bits == 64)
            IP_ScaleRow64(source->GetScanLine(sy), sw, row, width);
        else
            IP_ScaleRowByDepth(source->GetScanLine(sy), sw, row, width, bits);
        if (progress && !progress(data, y, height))
            return CDIBPtr();
    }
    return target;
}

namespace
{
CDIBPtr AreaAverage(const CDIBPtr& original, int width, int height, bool sharpen, IP_ProgressCallback progress,
                    void* data)
{
    CDIBPtr source = original;
    int bits = source->GetBitCount();
    // Deep, 32-bit and 16-bit grey pictures are averaged from their 8-bit form.
    if (bits == 64 || bits == 32 || source->GetPixelFormat() == PF_GREY16)
    {
        source = IP_ConvertDIB(original, source->GetPixelFormat() == PF_GREY16 ? PF_GREY8 : PF_RGB24, nullptr,
                               nullptr, nullptr, 0);
        if (source.IsNull())
            return source;
        // The depth must be read again, since the reducer is set up for the converted rows and not
        // the original ones.
        bits = source->GetBitCount();
    }
    bool grey = IP_IsGreyPalette(source->GetInfoHeader());
    CDIBFactoryLock factory;
    CDIBPtr target = factory->GetDIB(width, height, grey ? 8 : 24, grey ? 256 : 0, nullptr, nullptr, FALSE);
    if (target.IsNull())
        return target;
    AreaReducer reducer;
    try
    {
        // Running out of memory during setup is turned into an empty result, like any other setup
        // failure. Only indexed sources pass a palette.
        if (reducer.Setup(source->GetWidth(), source->GetHeight(), width, height, bits, grey ? 1 : 0,
                          bits <= 8 ? source->GetPalette() : nullptr, sharpen ? 1 : 0) != 0)
            return CDIBPtr();
    }
    catch (const std::bad_alloc&)
    {
        return CDIBPtr();
    }
    int sh = source->GetHeight();
    int written = 0, fed = 0;
    // Rows beyond the source repeat its last row; the sharpener needs one call more.
    int limit = sh + height + 2;
    // Input and output advance separately: each source row is fed in, and written moves on only
    // when ProcessRow reports a finished target row. The limit on fed guarantees that the loop
    // ends even if rows stop coming out.
    while (written < height && fed < limit)
    {
        const BYTE* row = source->GetScanLine(std::min(fed, sh - 1));
        if (reducer.ProcessRow(row, target->GetScanLine(written)))
            ++written;
        ++fed;
        // Progress counts real source rows only, so the repeated rows at the end never push it
        // beyond sh of sh.
        if (progress && fed <= sh && !progress(data, fed, sh))
            return CDIBPtr();
    }
    return written == height ? target : CDIBPtr();
}
} // namespace

CDIBPtr IP_ResampleDIB(const CDIBPtr& source, int width, int height, int mode, IP_ProgressCallback progress,
                       void* data, int kernelKind, int allowVectorPath)
{
    if (source.IsNull() || !source->GetBits() || width <= 0 || height <= 0)
        return CDIBPtr();
    // Growth in either direction overrides the requested mode, even nearest or an unknown one.
    // Resizing 100 x 100 to 50 x 200 therefore goes through CResample, and kernelKind and
    // allowVectorPath then matter.
    if (source->GetWidth() < width || source->GetHeight() < height)
        mode = 2;
    switch (mode)
    {
    case 3:
        return IP_NearestScaleDIB(source, width, height, progress, data);
    case 2:
    {
        CResample filter;
        CResampleParams params;
        params.newWidth = width;
        params.newHeight = height;
        params.progress = progress;
        params.progressData = data;
        params.kernelKind = kernelKind;
        params.allowVectorPath = allowVectorPath;
        return filter.Run(source, params);
    }
    case 0:
    case 1:
        return AreaAverage(source, width, height, mode == 1, progress, data);
    default:
        return CDIBPtr();
    }
}

int IP_ScaleDetail(const CDIBPtr& source, CDIBPtr& target, int width, int height, IP_ProgressCallback progress,
                   void* data)
{
    if (source.IsNull() || !source->GetBits() || source->GetBitCount() != 24)
        return SDR_FAILED;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height * 3 >= (1LL << 31))
        return SDR_TOO_LARGE;
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return SDR_TOO_LARGE;
    target = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    if (target.IsNull())
        return SDR_TOO_LARGE;
    // Wraps the caller's callback so that a cancellation is remembered after the scaler returns;
    // the return value alone is not relied on.
    DetailScaleProgress watch{progress, data};
    int done = IP_DetailScaler(source->GetInfoHeader(), source->GetBits(), target->GetInfoHeader(), target->GetBits(),
                               0.5, 1, DetailScaleProgress::Forward, &watch);
    // A cancelled run is a failure, not a finished picture.
    return done && !watch.cancelled ? SDR_DONE : SDR_FAILED;
}

// Writes *out only on success, so the caller's old picture survives a failure.
BOOL IP_ScaleDIBTo24(const CDIBPtr& source, int width, int height, CDIBPtr* out)
{
    if (!out || source.IsNull() || !source->GetBits() || width < 1 || height < 1)
        return FALSE;
    CDIBPtr picture = source;
    if (picture->GetPixelFormat() != PF_RGB24)
    {
        picture = IP_ConvertDIB(source, PF_RGB24, nullptr, nullptr, nullptr, 0);
        if (picture.IsNull())
            return FALSE;
    }
    const int sw = picture->GetWidth(), sh = picture->GetHeight();
    // Reduce first (area averaging), then enlarge what still has to grow.
    const int reducedWidth = std::min(width, sw), reducedHeight = std::min(height, sh);
    // Each direction is limited to the smaller of the source and requested size. For 400 x 100 to
    // 200 x 300, averaging gives 200 x 100, and the nearest-pixel step below then stretches only
    // the height to 300.
    if (reducedWidth != sw || reducedHeight != sh)
    {
        picture = AreaAverage(picture, reducedWidth, reducedHeight, /*sharpen=*/false, nullptr, nullptr);
        if (picture.IsNull())
            return FALSE;
    }
    if (reducedWidth != width || reducedHeight != height)
    {
        picture = IP_NearestScaleDIB(picture, width, height, nullptr, nullptr);
        if (picture.IsNull())
            return FALSE;
    }
    // Nothing was converted or resized, so picture still shares the source's DIB. Duplicating it
    // lets the caller change the result without altering the source.
    if (picture == source)
    {
        CDIBFactoryLock factory;
        picture = factory->DuplicateDIB(source);
        if (picture.IsNull())
            return FALSE;
    }
    *out = picture;
    return TRUE;
}
