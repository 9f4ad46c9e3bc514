// Resizing a picture to a given size, as a copy or into a picture of that size.

#include "Common/imaging/Scale.h"

#include "Common/imaging/PixelFormatConversion.h"

#include <algorithm>
#include <cstring>

CDIBPtr IP_ResizeDIB(const CDIBPtr& source, int width, int height)
{
    return IP_ResampleDIB(source, width, height, /*mode=*/2, nullptr, nullptr);
}

// Fills the whole of destination: scales the source to its size, then copies rows when the depths
// agree or converts pixel by pixel.
BOOL IP_ResizeDIBInto(const CDIBPtr& source, const CDIBPtr& destination, BOOL highQuality)
{
    if (source.IsNull() || destination.IsNull() || !source->GetBits() || !destination->GetBits())
        return FALSE;
    const int w = destination->GetWidth(), h = destination->GetHeight();
    if (w <= 0 || h <= 0)
        return FALSE;
    // Mode 0 is used just when neither side grows and highQuality is off: 400 × 300 to 200 × 100
    // can take it, to 200 × 400 cannot.
    const bool shrinksBoth = source->GetWidth() >= w && source->GetHeight() >= h;
    CDIBPtr scaled = IP_ResampleDIB(source, w, h, highQuality || !shrinksBoth ? 2 : 0, nullptr, nullptr);
    if (scaled.IsNull() || scaled->GetWidth() != w || scaled->GetHeight() != h)
        return FALSE;
    const int from = scaled->GetBitCount(), to = destination->GetBitCount();
    if (from != to && to != 8 && to != 24 && to != 32)
        return FALSE;
    BYTE bgr[3];
    for (int y = 0; y < h; ++y)
    {
        // GetPixelColor counts y from the top, while scan lines are stored from the bottom, so y 0
        // goes to line h − 1.
        BYTE* d = destination->GetScanLine(h - 1 - y);
        if (from == to)
        {
            // The smaller stride keeps the copy within both rows.
            std::memcpy(d, scaled->GetScanLine(h - 1 - y), std::min(scaled->GetStride(), destination->GetStride()));
            continue;
        }
        for (int x = 0; x < w; ++x)
        {
            scaled->GetPixelColor(x, y, bgr);
            // The weights total 1000 and the 500 rounds: pure red gives (76245 + 500) / 1000 = 76.
            if (to == 8)
                d[x] = static_cast<BYTE>((bgr[0] * 114 + bgr[1] * 587 + bgr[2] * 299 + 500) / 1000);
            else if (to == 24)
                std::memcpy(d + 3 * x, bgr, 3);
            else
            {
                std::memcpy(d + 4 * x, bgr, 3);
                d[4 * x + 3] = 255;
            }
        }
    }
    return TRUE;
}

int IP_StretchToSize(const CDIBPtr& source, CDIBPtr& result, int width, int height)
{
    // Cleared first, so each failure leaves the caller with a null result.
    result = CDIBPtr();
    if (source.IsNull() || width < 1 || height < 1)
        return 0;
    CDIBPtr colour = source->GetPixelFormat() == PF_RGB24
                         ? source
                         : IP_ConvertDIB(source, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (colour.IsNull())
        return 0;
    CDIBPtr scaled = IP_ResampleDIB(colour, width, height, /*mode=*/2, nullptr, nullptr);
    if (scaled.IsNull() || scaled->GetWidth() != width || scaled->GetHeight() != height)
        return 0;
    // Gives the caller 24 bits even if the resampler answers in another format.
    if (scaled->GetPixelFormat() != PF_RGB24)
        scaled = IP_ConvertDIB(scaled, PF_RGB24, nullptr, nullptr, nullptr, 0);
    result = scaled;
    return result.IsNull() ? 0 : 1;
}
