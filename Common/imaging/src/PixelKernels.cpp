/*
 * Works directly on the row memory of pictures held as CDIB: filling, copying bands or rectangles
 * of rows, averaging, and building a mask from a key colour. Nothing is kept between calls.
 * Pictures that are null or have no pixels are turned away before a row is touched. Pixels of 24
 * bits are read and written as blue, green, red. Rows are addressed as GetScanLine numbers them,
 * except in IP_PasteDIB24At, which counts y from the opposite end. The output of IP_ColorKeyMask
 * can serve as the mask of IP_AverageGrey.
 */
#include "Common/imaging/PixelKernels.h"

#include "Common/imaging/DIBFactory.h"

#include <cstring>

// Builds row 0 once in the picture's own format, then copies it over the other rows. Only the
// 64-bit case uses alpha; the 8 and 16-bit cases take the red component as the grey value. Other
// depths return 0 with the picture unchanged.
int IP_FillDIB(CDIBPtr picture, COLORREF colour, WORD alpha)
{
    if (picture.IsNull() || !picture->GetBits() || !picture->GetInfoHeader())
        return 0;
    CDIB& dib = *picture;
    int width = dib.GetWidth();
    int height = dib.GetHeight();
    DWORD stride = dib.GetStride();
    BYTE* first = dib.GetBits();
    BYTE red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    switch (dib.GetBitCount())
    {
    case 8:
        std::memset(first, red, stride);
        break;
    case 16:
        for (int x = 0; x < width; ++x)
        {
            // The 8-bit component becomes the high byte of the 16-bit sample, so red 255 is stored
            // as 65280, not 65535.
            WORD v = static_cast<WORD>(red << 8);
            std::memcpy(first + 2 * x, &v, 2);
        }
        break;
    case 24:
        for (int x = 0; x < width; ++x)
        {
            first[3 * x] = blue;
            first[3 * x + 1] = green;
            first[3 * x + 2] = red;
        }
        break;
    case 64:
        for (int x = 0; x < width; ++x)
        {
            WORD s[4] = {static_cast<WORD>(red << 8), static_cast<WORD>(green << 8), static_cast<WORD>(blue << 8),
                         alpha};
            std::memcpy(first + 8 * x, s, 8);
        }
        break;
    default:
        return 0;
    }
    // Copies the full stride, so the padding at the end of row 0 is repeated too. The offset is
    // widened to size_t so that large pictures do not overflow int.
    for (int y = 1; y < height; ++y)
        std::memcpy(first + static_cast<size_t>(y) * stride, first, stride);
    return 1;
}

// The destination band is half-open: rows 10 to 14 with firstSourceRow 0 receive source rows 0 to
// 3. An empty band succeeds. Only the strides are compared, so matching pixel formats are up to
// the caller.
int IP_CopyRowBand(CDIBPtr source, CDIBPtr destination, int firstDestRow, int endDestRow, int firstSourceRow)
{
    if (source.IsNull() || destination.IsNull() || !source->GetBits() || !destination->GetBits())
        return 0;
    if (firstDestRow < 0 || endDestRow > destination->GetHeight() || firstSourceRow < 0)
        return 0;
    int count = endDestRow - firstDestRow;
    if (count <= 0)
        return 1;
    if (firstSourceRow + count > source->GetHeight())
        return 0;
    DWORD stride = source->GetStride();
    if (stride > destination->GetStride())
        return 0; // a source row would run past the destination's row
    for (int r = firstDestRow; r < endDestRow; ++r)
        std::memcpy(destination->GetScanLine(r), source->GetScanLine(firstSourceRow + r - firstDestRow), stride);
    return 1;
}

void IP_PasteDIB24At(CDIBPtr source, CDIBPtr destination, int x, int y)
{
    if (source.IsNull() || destination.IsNull() || !source->GetBits() || !destination->GetBits())
        return;
    int sw = source->GetWidth(), sh = source->GetHeight();
    int dw = destination->GetWidth(), dh = destination->GetHeight();
    if (destination->GetBitCount() != 24)
        return;
    // Clip to the destination (the callers centre a smaller picture; a
    // placement that sticks out is cut rather than written past the rows).
    int j0 = y < 0 ? -y : 0, j1 = sh < dh - y ? sh : dh - y;
    // The ranges are in source coordinates. With a source 100 wide, a destination 80 wide and x =
    // -10, i runs from 10 to 90 and lands in columns 0 to 79.
    int i0 = x < 0 ? -x : 0, i1 = sw < dw - x ? sw : dw - x;
    if (i0 >= i1 || j0 >= j1)
        return;
    if (source->GetBitCount() == 24)
    {
        for (int j = j0; j < j1; ++j)
        {
            const BYTE* s = source->GetScanLine(sh - 1 - j) + 3 * i0;
            BYTE* d = destination->GetScanLine(dh - 1 - (y + j)) + 3 * (x + i0);
            std::memcpy(d, s, 3 * static_cast<size_t>(i1 - i0));
        }
        return;
    }
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            // Sources of other depths go pixel by pixel through the colour lookup, with the first
            // byte returned packed lowest.
            BYTE bgr[3];
            source->GetPixelColor(i, j, bgr);
            destination->SetPixel24(x + i, y + j, bgr[0] | (bgr[1] << 8) | (bgr[2] << 16));
        }
}

namespace
{
bool Is24(const CDIBPtr& p)
{
    return !p.IsNull() && p->GetBits() && p->GetBitCount() == 24;
}
} // namespace

// Copies from the source's corner at row 0, column 0 into rect of the destination. Pixels outside
// either picture are skipped one by one, so with rect.left = -2 source column 2 is the first one
// copied. The result is 1 even when nothing was copied.
int IP_PasteRect24(CDIBPtr source, CDIBPtr destination, RECT rect)
{
    if (!Is24(source) || !Is24(destination))
        return 1;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int sw = source->GetWidth(), sh = source->GetHeight();
    int dw = destination->GetWidth(), dh = destination->GetHeight();
    for (int i = 0; i < h; ++i)
    {
        int dr = rect.top + i;
        if (i >= sh || dr < 0 || dr >= dh)
            continue;
        const BYTE* s = source->GetScanLine(i);
        BYTE* d = destination->GetScanLine(dr);
        for (int j = 0; j < w; ++j)
        {
            int dc = rect.left + j;
            if (j >= sw || dc < 0 || dc >= dw)
                continue;
            std::memcpy(d + 3 * dc, s + 3 * j, 3);
        }
    }
    return 1;
}

// The reverse of IP_PasteRect24: rect lies in the source and the cut lands at row 0, column 0.
// Destination pixels whose source would lie outside keep their old content.
void IP_CutRect24(CDIBPtr source, CDIBPtr destination, RECT rect)
{
    if (!Is24(source) || !Is24(destination))
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int sw = source->GetWidth(), sh = source->GetHeight();
    int dw = destination->GetWidth(), dh = destination->GetHeight();
    for (int i = 0; i < h; ++i)
    {
        int sr = rect.top + i;
        if (i >= dh || sr < 0 || sr >= sh)
            continue;
        const BYTE* s = source->GetScanLine(sr);
        BYTE* d = destination->GetScanLine(i);
        for (int j = 0; j < w; ++j)
        {
            int sc = rect.left + j;
            if (j >= dw || sc < 0 || sc >= sw)
                continue;
            std::memcpy(d + 3 * j, s + 3 * sc, 3);
        }
    }
}

// Takes the mean of each row, then the mean of those, truncating both times. Blue rows {1, 2} and
// {2, 3} give row means 1 and 2, hence 1, where a single division would give 8 / 4 = 2. An
// unusable picture returns 0, the same value as black.
COLORREF IP_AverageColor(CDIBPtr picture)
{
    if (picture.IsNull() || !picture->GetBits() || picture->GetPixelFormat() != PF_RGB24)
        return 0;
    int width = picture->GetWidth(), height = picture->GetHeight();
    if (width <= 0 || height <= 0)
        return 0;
    int64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = picture->GetScanLine(y);
        int64_t rowSum[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rowSum[c] += row[3 * x + c];
        for (int c = 0; c < 3; ++c)
            sums[c] += rowSum[c] / width;
    }
    BYTE blue = static_cast<BYTE>(sums[0] / height), green = static_cast<BYTE>(sums[1] / height),
         red = static_cast<BYTE>(sums[2] / height);
    return RGB(red, green, blue);
}

// Returns -1 for unusable input but 0 when the mask leaves no pixel to count. A mask that is null
// or has no pixels means the whole picture is averaged.
int IP_AverageGrey(CDIBPtr picture, CDIBPtr mask)
{
    if (!Is24(picture))
        return -1;
    int width = picture->GetWidth(), height = picture->GetHeight();
    bool useMask = !mask.IsNull() && mask->GetBits();
    if (useMask && (mask->GetWidth() != width || mask->GetHeight() != height || mask->GetBitCount() != 8))
        return -1; // a mask of another shape cannot be walked beside the picture
    int64_t sum = 0, count = 0;
    for (int y = 0; y < height; ++y)
    {
        const BYTE* row = picture->GetScanLine(y);
        const BYTE* m = useMask ? mask->GetScanLine(y) : nullptr;
        for (int x = 0; x < width; ++x)
        {
            if (m && !m[x])
                continue;
            sum += (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
            ++count;
        }
    }
    return count ? static_cast<int>(sum / count) : 0;
}

// Writes 0 where all three components equal the key and 255 elsewhere, with no tolerance. On
// failure the pointer returned is null, which IP_AverageGrey would take as no mask at all.
CDIBPtr IP_ColorKeyMask(CDIBPtr picture, COLORREF key)
{
    if (!Is24(picture))
        return CDIBPtr();
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    int width = picture->GetWidth(), height = picture->GetHeight();
    CDIBPtr mask = factory->GetDIB(width, height, 8, 256, nullptr, nullptr, FALSE);
    if (mask.IsNull())
        return mask;
    BYTE red = GetRValue(key), green = GetGValue(key), blue = GetBValue(key);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* s = picture->GetScanLine(y);
        BYTE* d = mask->GetScanLine(y);
        for (int x = 0; x < width; ++x)
            d[x] = (s[3 * x] == blue && s[3 * x + 1] == green && s[3 * x + 2] == red) ? 0 : 255;
    }
    return mask;
}
