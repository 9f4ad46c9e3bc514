// Canvases for the drawing tests: DIB sections in memory DCs whose pixels the
// tests read straight from the bits.
#pragma once

#include "Support.h"

#include <cstring>
#include <vector>

namespace support
{
// A 32-bit top-down DIB section selected into a memory DC, filled with a colour.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF c)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, c);
    }
    // Raw 32-bit value (0xAARRGGBB as the bytes B, G, R, A).
    DWORD Raw(int x, int y) const { return static_cast<const DWORD*>(bits)[y * w + x]; }
    void SetRaw(int x, int y, DWORD v) { static_cast<DWORD*>(bits)[y * w + x] = v; }
    COLORREF At(int x, int y) const
    {
        DWORD v = Raw(x, y);
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void Set(int x, int y, COLORREF c) { SetRaw(x, y, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); }
    // Bounding box of the pixels that differ from `background` (empty when none).
    RECT Ink(COLORREF background) const
    {
        RECT r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != background)
                {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    int CountOf(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += At(x, y) == c;
        return n;
    }

    int w, h;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

class GdiTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        objectsBefore = win::LiveGdiObjectCount();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        EXPECT_EQ(win::LiveGdiObjectCount(), objectsBefore) << "GDI objects leaked";
    }
    std::size_t objectsBefore = 0;
};
} // namespace support
