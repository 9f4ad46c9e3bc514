// A small device-independent bitmap kept in one memory block (header,
// palette, pixel rows bottom-up) for the effects of owner-drawn controls:
// shading patterns in 8-bit paletted form, gradients and shadows. It draws by
// copying its pixels into a DIB section made on the first draw.
#pragma once

#include "Platform/windows/Gdi.h"

using HDIB = void*;

class CCeXDib
{
public:
    CCeXDib();
    virtual ~CCeXDib();
    CCeXDib(const CCeXDib&) = delete;
    CCeXDib& operator=(const CCeXDib&) = delete;

    // Frees the old contents; the new block (null when it cannot be allocated).
    HDIB Create(DWORD width, DWORD height, WORD bitCount);
    void Clone(const CCeXDib* other);
    void Free();

    LPBYTE GetBits() const;
    DWORD GetWidth() const { return static_cast<DWORD>(header.biWidth); }
    DWORD GetHeight() const { return static_cast<DWORD>(header.biHeight); }
    LONG GetLineWidth() const { return lineWidth; }
    WORD GetNumColors() const { return paletteEntries; }
    DWORD GetPaletteSize() const { return 4u * paletteEntries; }
    DWORD GetSize() const;

    // Every pixel byte becomes the low byte of value.
    void Clear(BYTE value = 0);
    void SetPaletteIndex(BYTE index, BYTE red, BYTE green, BYTE blue);
    // A palette entry ({0} beyond the palette).
    RGBQUAD GetPaletteEntry(BYTE index) const;
    void SetGrayPalette();
    // Every palette entry moves towards colour by percent (at most 100).
    void BlendPalette(COLORREF color, DWORD percent);
    // Row y counted from the top; 8-bit paletted bitmaps only.
    void SetPixelIndex(DWORD x, DWORD y, BYTE index);

    // Copies the pixels to (x, y) through a DIB section and memory DC made
    // on the first call and kept.
    void Draw(HDC hdc, DWORD x, DWORD y);
    // 1 when the BMP file was written; 0 for an empty name or bitmap or a
    // file that cannot be created.
    DWORD WriteBMP(LPCWSTR fileName);

    static RGBQUAD RGB2RGBQUAD(COLORREF color);

private:
    RGBQUAD* Palette() const;

    HDIB dib;
    BITMAPINFOHEADER header;
    LONG lineWidth;
    WORD paletteEntries;
    HDC memoryDC;
    HBITMAP section;
    void* sectionBits;
};
