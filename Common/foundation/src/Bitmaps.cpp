#include "Common/foundation/Bitmaps.h"

#include "Platform/win32/GlobalMemory.h"

#include <cstring>
#include <vector>

namespace
{
// The pixels of a 32-bit section with bits, as blue, green, red, alpha.
BYTE* SectionPixels(HBITMAP bitmap, std::size_t& count)
{
    DIBSECTION ds{};
    if (!bitmap || GetObjectW(bitmap, sizeof(ds), &ds) != static_cast<int>(sizeof(ds)))
        return nullptr;
    if (ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
        return nullptr;
    const LONG height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    count = static_cast<std::size_t>(ds.dsBm.bmWidthBytes / 4) * static_cast<std::size_t>(height);
    return static_cast<BYTE*>(ds.dsBm.bmBits);
}

constexpr DWORD kCoreHeaderSize = 12;

WORD BitCountOf(const void* header, DWORD size)
{
    WORD bits = 0;
    // The core header keeps its bit count at byte 10, the full one at byte 14.
    std::memcpy(&bits, static_cast<const BYTE*>(header) + (size == kCoreHeaderSize ? 10 : 14), sizeof(bits));
    return bits;
}

DWORD CountForBits(WORD bits)
{
    switch (bits)
    {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}
} // namespace

bool SetAlphaChannel(HBITMAP bitmap, BYTE alpha)
{
    std::size_t count = 0;
    BYTE* p = SectionPixels(bitmap, count);
    if (!p)
        return false;
    GdiFlush();
    for (std::size_t i = 0; i < count; ++i)
        p[4 * i + 3] = alpha;
    return true;
}

bool HasAlphaChannel(HBITMAP bitmap)
{
    std::size_t count = 0;
    const BYTE* p = SectionPixels(bitmap, count);
    if (!p)
        return false;
    GdiFlush();
    for (std::size_t i = 0; i < count; ++i)
        if (p[4 * i + 3] != 0)
            return true;
    return false;
}

bool PremultiplyAlpha(HBITMAP bitmap, bool keyColor)
{
    std::size_t count = 0;
    BYTE* p = SectionPixels(bitmap, count);
    if (!p)
        return false;
    GdiFlush();
    for (std::size_t i = 0; i < count; ++i)
    {
        BYTE* px = p + 4 * i;
        if (keyColor)
            px[3] = 255;
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<BYTE>(px[c] * px[3] / 255);
        // The first pixel, already processed, names the transparent colour.
        if (keyColor && i > 0 && px[0] == p[0] && px[1] == p[1] && px[2] == p[2])
            px[3] = 0;
    }
    if (keyColor && count > 0)
        p[3] = 0;
    return true;
}

COLORREF BlendTowardsWhite(COLORREF color, double factor)
{
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    auto lighten = [factor](DWORD c) {
        const int v = static_cast<int>(c + factor * (255 - c) + 0.5);
        return static_cast<DWORD>(v > 255 ? 255 : v);
    };
    return lighten(color & 0xFF) | (lighten((color >> 8) & 0xFF) << 8) | (lighten((color >> 16) & 0xFF) << 16);
}

HBITMAP CopyBitmapRect(HBITMAP bitmap, int x, int y, int width, int height)
{
    if (!bitmap || width <= 0 || height <= 0)
        return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    HDC source = CreateCompatibleDC(screen);
    HDC target = CreateCompatibleDC(screen);
    if (copy && source && target)
    {
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldTarget = SelectObject(target, copy);
        BitBlt(target, 0, 0, width, height, source, x, y, SRCCOPY);
        SelectObject(target, oldTarget);
        SelectObject(source, oldSource);
    }
    if (target)
        DeleteDC(target);
    if (source)
        DeleteDC(source);
    ReleaseDC(nullptr, screen);
    return copy;
}

HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm))
        return nullptr;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = bm.bmBitsPixel == 15 || bm.bmBitsPixel == 16 ? 24 : bm.bmBitsPixel;
    header.biCompression = BI_RGB;
    const DWORD table = GetDibColorTableSize(&header);
    HDC screen = GetDC(nullptr);
    // Let the system describe the picture first, as the caller's block will hold it.
    std::vector<BYTE> probe(sizeof header + table);
    std::memcpy(probe.data(), &header, sizeof header);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(probe.data()),
              DIB_RGB_COLORS);
    std::memcpy(&header, probe.data(), sizeof header);
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<DWORD>(((static_cast<std::uint64_t>(header.biWidth) * header.biBitCount + 31) / 32) *
                                                4 * static_cast<std::uint64_t>(bm.bmHeight));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof header + table + header.biSizeImage);
    BYTE* memory = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    bool ok = memory != nullptr;
    if (ok)
    {
        std::memcpy(memory, &header, sizeof header);
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), memory + sizeof header + table,
                       reinterpret_cast<BITMAPINFO*>(memory), DIB_RGB_COLORS) != 0;
        GlobalUnlock(block);
    }
    ReleaseDC(nullptr, screen);
    if (!ok && block)
    {
        GlobalFree(block);
        block = nullptr;
    }
    return block;
}

DWORD GetDibColorCount(const void* header)
{
    if (!header)
        return 0;
    DWORD size = 0;
    std::memcpy(&size, header, sizeof(size));
    if (size != kCoreHeaderSize)
    {
        const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
        if (info->biClrUsed != 0)
            return info->biClrUsed;
    }
    return CountForBits(BitCountOf(header, size));
}

DWORD GetDibColorTableSize(const void* header)
{
    if (!header)
        return 0;
    DWORD size = 0;
    std::memcpy(&size, header, sizeof(size));
    return GetDibColorCount(header) * (size == kCoreHeaderSize ? 3 : 4);
}

int GetScreenBitDepth()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (bits == 15)
        bits = 16;
    else if (bits > 24)
        bits = 24;
    return bits;
}

HICON ExtractIconFromFile(const WCHAR* file, int index, BOOL large)
{
    HICON icon = nullptr;
    if (ExtractIconExW(file, index, large ? &icon : nullptr, large ? nullptr : &icon, 1) != 1)
        return nullptr;
    return icon;
}

HIMAGELIST GetSystemImageList(BOOL small) { return win::SystemImageList(small != FALSE); }

int GetGenericFileIconIndex()
{
    static const int index = win::SystemIconIndex(u"application-x-generic");
    return index;
}
