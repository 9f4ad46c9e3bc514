#include "Common/imaging/Rotate.h"

#include "Platform/windows/Gdi.h"

#include <cstring>
#include <vector>

namespace
{
int Stride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}
} // namespace

HBITMAP IP_RotateBitmap(HBITMAP section, HPALETTE, int angle)
{
    if (angle == 270)
        angle = -90;
    if (angle != 90 && angle != -90 && angle != 180)
        return nullptr;
    DIBSECTION ds{};
    if (!section || GetObjectW(section, sizeof(ds), &ds) != static_cast<int>(sizeof(ds)) || !ds.dsBm.bmBits)
        return nullptr;
    const BITMAPINFOHEADER& h = ds.dsBmih;
    const int bits = h.biBitCount;
    const bool quarter = angle != 180;
    if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
        return nullptr;
    if (quarter ? (bits != 8 && bits != 16 && bits != 24) : (bits != 1 && bits != 8 && bits != 16 && bits != 24))
        return nullptr;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;

    // The header with the colour table of the section, turned.
    const int colours = bits <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << bits) : 0;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * std::max(colours, 1));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = h;
    HDC screen = GetDC(nullptr);
    if (colours)
    {
        std::vector<BYTE> probe(block.size() + 3 * sizeof(RGBQUAD) + sizeof(RGBQUAD) * 256);
        auto* asked = reinterpret_cast<BITMAPINFO*>(probe.data());
        asked->bmiHeader = h;
        if (GetDIBits(screen, section, 0, 0, nullptr, asked, DIB_RGB_COLORS) != 0)
            std::memcpy(info->bmiColors, asked->bmiColors, sizeof(RGBQUAD) * colours);
    }
    BITMAPINFOHEADER& nh = info->bmiHeader;
    nh.biSize = sizeof(BITMAPINFOHEADER);
    if (quarter)
    {
        nh.biWidth = height;
        nh.biHeight = h.biHeight < 0 ? -width : width;
    }
    nh.biCompression = BI_RGB;
    nh.biSizeImage = 0;
    void* target = nullptr;
    HBITMAP turned = CreateDIBSection(screen, info, DIB_RGB_COLORS, &target, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!turned || !target)
    {
        if (turned)
            DeleteObject(turned);
        return nullptr;
    }

    const BYTE* src = static_cast<const BYTE*>(ds.dsBm.bmBits);
    BYTE* dst = static_cast<BYTE*>(target);
    const int srcStride = Stride(width, bits);
    const int bytes = bits / 8;
    if (!quarter)
    {
        // Each stored row reversed into the mirrored row.
        const int dstStride = srcStride;
        for (int s = 0; s < height; ++s)
        {
            const BYTE* in = src + static_cast<ptrdiff_t>(srcStride) * s;
            BYTE* out = dst + static_cast<ptrdiff_t>(dstStride) * (height - 1 - s);
            if (bits == 1)
            {
                std::memset(out, 0, dstStride);
                for (int x = 0; x < width; ++x)
                    if (in[x >> 3] & (0x80 >> (x & 7)))
                    {
                        int t = width - 1 - x;
                        out[t >> 3] |= static_cast<BYTE>(0x80 >> (t & 7));
                    }
            }
            else
                for (int x = 0; x < width; ++x)
                    std::memcpy(out + bytes * (width - 1 - x), in + bytes * x, bytes);
        }
        return turned;
    }
    // Rows of the section are in storage order whichever way it runs, and a
    // turn maps storage rows the same way: a quarter turn clockwise sends
    // column x of stored row s to column s of stored row W − 1 − x; the other
    // way, to column H − 1 − s of stored row x. For a top-down section the
    // two directions swap.
    const bool clockwise = (angle == 90) == (h.biHeight > 0);
    const int dstStride = Stride(height, bits);
    for (int s = 0; s < height; ++s)
    {
        const BYTE* in = src + static_cast<ptrdiff_t>(srcStride) * s;
        for (int x = 0; x < width; ++x)
        {
            int row = clockwise ? width - 1 - x : x;
            int column = clockwise ? s : height - 1 - s;
            std::memcpy(dst + static_cast<ptrdiff_t>(dstStride) * row + bytes * column, in + bytes * x, bytes);
        }
    }
    return turned;
}
