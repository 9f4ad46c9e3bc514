// The pixels of bitmaps as 32-bit values the controls can change and turn
// back into bitmaps: reading any bitmap, 32-bit sections, one-bit masks.
#pragma once

#include "Platform/windows/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace uipixels
{
// The pixels of a bitmap as 0x00RRGGBB (alpha kept in the top byte), rows from the top.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<DWORD> values;
};

inline bool ReadPixels(HBITMAP bitmap, Pixels& out)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return false;
    out.width = bm.bmWidth;
    out.height = std::abs(bm.bmHeight);
    out.values.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), out.width, -out.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(out.height), out.values.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return lines == out.height;
}

inline HBITMAP SectionOf(const Pixels& p)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp)
        std::memcpy(bits, p.values.data(), p.values.size() * 4);
    return bmp;
}

inline COLORREF ToColorRef(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
inline DWORD ToValue(COLORREF c, DWORD alpha) { return alpha | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The grey of a colour: 0.299 R + 0.587 G + 0.114 B, truncated.
inline COLORREF GreyOf(COLORREF c)
{
    const auto g = static_cast<BYTE>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    return RGB(g, g, g);
}

// A one-bit mask of the pixels: white where a pixel has the colour, black elsewhere.
inline HBITMAP MaskOf(const Pixels& p, COLORREF colour)
{
    const int stride = ((p.width + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * p.height, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ToColorRef(p.values[static_cast<std::size_t>(y) * p.width + x]) == colour)
                bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(p.width, p.height, 1, 1, bits.data());
}
} // namespace uipixels
