/*
 * Copies, pastes and places pictures held by handle. The functions taking handles turn away null
 * pictures and then work through header and bits pointers. Copying at an offset goes through one
 * clipped row copy, and placing on a backdrop uses it as its last step, after resampling, settling
 * a common depth, converting and filling. Functions that write into a given destination report an
 * int status, while those that build a new picture return a null handle on failure.
 */
#include "Common/imaging/Paste.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/Resample.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <cstring>

namespace
{
// A null handle becomes a null pointer, so an absent mask can be passed on without a test at each
// call.
const BITMAPINFOHEADER* HeaderOf(const CDIBPtr& p)
{
    return p.IsNull() ? nullptr : p->GetInfoHeader();
}
BYTE* BitsOf(const CDIBPtr& p)
{
    return p.IsNull() ? nullptr : p->GetBits();
}
} // namespace

int IP_PasteDIB(const CDIBPtr& destination, const CDIBPtr& destinationMask, const CDIBPtr& source,
                const CDIBPtr& sourceMask, const IP_PasteParams& paste)
{
    if (destination.IsNull() || source.IsNull())
        return 0;
    return IP_PasteKernel(HeaderOf(destination), BitsOf(destination), HeaderOf(destinationMask),
                          BitsOf(destinationMask), HeaderOf(source), BitsOf(source), HeaderOf(sourceMask),
                          BitsOf(sourceMask), paste);
}

// Pastes into a duplicate, so the destination passed in keeps its pixels. The progress callback is
// used only while masks are widened.
CDIBPtr IP_PasteDIBCopy(const CDIBPtr& destination, const CDIBPtr& destinationMask, const CDIBPtr& source,
                        const CDIBPtr& sourceMask, const IP_PasteParams& paste, IP_ProgressCallback progress,
                        void* data)
{
    if (destination.IsNull() || source.IsNull())
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr copy = factory->DuplicateDIB(destination);
    if (copy.IsNull())
        return copy;
    // Gives a 64-bit picture a 16-bit mask when the caller supplied an 8-bit one; other masks pass
    // through unchanged. It reads the picture's depth once a mask is present, so the null checks
    // above must come first.
    auto widen = [&](const CDIBPtr& picture, const CDIBPtr& mask) -> CDIBPtr {
        if (mask.IsNull() || picture->GetBitCount() != 64 || mask->GetBitCount() != 8)
            return mask;
        return IP_ConvertGrey8ToGrey16(mask, progress, data);
    };
    CDIBPtr dm = widen(destination, destinationMask);
    CDIBPtr sm = widen(source, sourceMask);
    // A null mask is normal when the caller gave none. Only a mask that was given and came back
    // null means that widening failed.
    if ((!destinationMask.IsNull() && dm.IsNull()) || (!sourceMask.IsNull() && sm.IsNull()))
        return CDIBPtr();
    if (!IP_PasteDIB(copy, dm, source, sm, paste))
        return CDIBPtr();
    return copy;
}

// Copies source pixels with the source's top left corner at `at`, counted from the destination's
// top left. Both pictures need the same depth. Pixel values are copied as they are, without
// looking at palettes.
int IP_CopyBitsAt(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                  const BYTE* srcBits, const POINT* at)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || !at)
        return 0;
    const int W = dstHeader->biWidth, H = kernels::Height(dstHeader);
    const int w = srcHeader->biWidth, h = kernels::Height(srcHeader);
    const int bits = dstHeader->biBitCount;
    const int x = at->x, y = at->y;
    if (srcHeader->biBitCount != bits)
        return 0;
    // Touching the left or top edge passes here and ends as an empty copy below. With w = 20, x =
    // -20 returns 1, while x = -21 returns 0.
    if (!(x < W && y < H && x + w >= 0 && y + h >= 0))
        return 0;
    // The source columns whose destination columns lie inside it.
    const int firstSource = std::max(0, -x), firstDest = std::max(0, x);
    // With W = 100 and w = 50, x = -10 skips 10 source columns and copies min(50, 110) - 10 = 40;
    // x = 80 skips none and copies 20.
    const int cols = std::min(w, W - x) - firstSource;
    const int firstRow = std::max(0, -y), endRow = std::min(h, H - y);
    if (cols <= 0 || endRow <= firstRow)
        return 1; // placed wholly beside the destination: nothing to copy
    const int dstStride = kernels::RowBytes(W, bits), srcStride = kernels::RowBytes(w, bits);
    const int rows = endRow - firstRow;
    // A thread count of 0 lets ThreadCountFor choose. Each source row writes a different
    // destination row, so the blocks share no bytes.
    kernels::ParallelFor(firstRow, endRow, rows * cols < 65536 ? 1 : 0, [&](int i, int) {
        // Source row i from the top goes to destination row y + i from the top.
        BYTE* d = kernels::Row(dstBits, dstStride, H - 1 - (y + i));
        // Stored rows run bottom up. With H = 10, h = 4 and y = 2, the top source row is stored
        // row 3 and lands in stored row 7.
        const BYTE* s = kernels::Row(srcBits, srcStride, h - 1 - i);
        if (bits >= 8)
        {
            const int bpp = bits / 8;
            std::memcpy(d + static_cast<ptrdiff_t>(firstDest) * bpp, s + static_cast<ptrdiff_t>(firstSource) * bpp,
                        static_cast<size_t>(cols) * bpp);
            return;
        }
        // 1- and 4-bit pixels one by one: their neighbours in a shared byte keep their bits.
        for (int j = 0; j < cols; ++j)
        {
            const int v = kernels::GetPackedPixel(s, bits, firstSource + j), X = firstDest + j;
            if (bits == 1)
            {
                // The leftmost pixel sits in the highest bit: X = 10 is byte 1, mask 0x20. For
                // 4-bit pixels, even columns take the high half of the byte.
                const BYTE bit = static_cast<BYTE>(0x80 >> (X & 7));
                d[X >> 3] = v ? (d[X >> 3] | bit) : (d[X >> 3] & ~bit);
            }
            else if (X & 1)
                d[X >> 1] = static_cast<BYTE>((d[X >> 1] & 0xF0) | v);
            else
                d[X >> 1] = static_cast<BYTE>((d[X >> 1] & 0x0F) | (v << 4));
        }
    });
    return 1;
}

int IP_CopyDIBInto(const CDIBPtr& destination, const CDIBPtr& source, int x, int y)
{
    if (destination.IsNull() || source.IsNull())
        return 0;
    const POINT at{x, y};
    return IP_CopyBitsAt(destination->GetInfoHeader(), destination->GetBits(), source->GetInfoHeader(),
                         source->GetBits(), &at);
}

// Resamples the source to fill the rectangle and lays it on a filled backdrop. All four edges are
// inclusive: left 10 and right 19 give a width of 10. Parts outside the backdrop are cut off.
CDIBPtr IP_PlaceOnBackdrop(const CDIBPtr& source, int backdropWidth, int backdropHeight, int left, int top, int right,
                           int bottom, COLORREF fill, int kernelKind, int allowVectorPath,
                           IP_ProgressCallback progress, void* data)
{
    if (source.IsNull() || backdropWidth <= 0 || backdropHeight <= 0 || right < left || bottom < top)
        return CDIBPtr();
    CResample resample;
    CResampleParams params;
    params.newWidth = right - left + 1;
    params.newHeight = bottom - top + 1;
    params.kernelKind = kernelKind;
    params.allowVectorPath = allowVectorPath;
    params.progress = progress;
    params.progressData = data;
    CDIBPtr picture = resample.Run(source, params);
    if (picture.IsNull())
        return picture;
    // A grey depth can hold the fill only if its three channels are equal.
    bool greyFill = GetRValue(fill) == GetGValue(fill) && GetGValue(fill) == GetBValue(fill);
    bool grey16 = picture->GetPixelFormat() == PF_GREY16;
    int bits;
    // Picks a depth that holds both picture and fill: an 8-bit picture on a red fill becomes
    // 24-bit, a 16-bit grey one 64-bit. A 16-bit picture that is not grey gives 0 and is refused.
    switch (picture->GetBitCount())
    {
    case 8: bits = greyFill ? 8 : 24; break;
    case 16: bits = grey16 ? (greyFill ? 16 : 64) : 0; break;
    case 24: bits = 24; break;
    case 64: bits = 64; break;
    default: bits = 0;
    }
    if (!bits)
        return CDIBPtr();
    // The placed picture takes the backdrop's depth.
    if (bits == 24 && picture->GetBitCount() != 24)
        picture = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
    else if (bits == 64 && picture->GetBitCount() != 64)
        picture = IP_ConvertGrey16ToRGB16(picture, nullptr, nullptr);
    else if (bits == 8 && picture->GetPixelFormat() != PF_GREY8)
        picture = IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (picture.IsNull())
        return picture;
    CDIBFactoryLock factory;
    // The backdrop is made at the depth the picture now has, because IP_CopyBitsAt refuses to copy
    // between depths.
    CDIBPtr backdrop = bits == 8 ? factory->GetGreyDIB(backdropWidth, backdropHeight, nullptr)
                                 : factory->GetDIB(backdropWidth, backdropHeight, bits, 0, nullptr, nullptr,
                                                   bits == 16 ? TRUE : FALSE);
    if (backdrop.IsNull() || !IP_FillDIB(backdrop, fill, 0))
        return CDIBPtr();
    if (!IP_CopyDIBInto(backdrop, picture, left, top))
        return CDIBPtr();
    return backdrop;
}

// The rectangle's right and bottom are passed on as inclusive edges, so {0, 0, 99, 49} yields a
// picture of 100 by 50.
CDIBPtr IP_ResizeOntoBackground(const CDIBPtr& input, int width, int height, const RECT& rect, COLORREF color,
                                int method, IP_ProgressCallback progress, void* data)
{
    return IP_PlaceOnBackdrop(input, width, height, rect.left, rect.top, rect.right, rect.bottom, color, method,
                              /*allowVectorPath=*/1, progress, data);
}
