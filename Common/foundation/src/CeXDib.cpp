#include "Common/foundation/CeXDib.h"

#include "Platform/win32/Files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CCeXDib::CCeXDib()
    : dib(nullptr), header{}, lineWidth(0), paletteEntries(0), memoryDC(nullptr), section(nullptr),
      sectionBits(nullptr)
{
}

CCeXDib::~CCeXDib() { Free(); }

void CCeXDib::Free()
{
    if (memoryDC)
        DeleteDC(memoryDC);
    if (section)
        DeleteObject(section);
    memoryDC = nullptr;
    section = nullptr;
    sectionBits = nullptr;
    std::free(dib);
    dib = nullptr;
    header = BITMAPINFOHEADER{};
    lineWidth = 0;
    paletteEntries = 0;
}

HDIB CCeXDib::Create(DWORD width, DWORD height, WORD bitCount)
{
    Free();
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return nullptr;
    switch (bitCount)
    {
    case 1:
        paletteEntries = 2;
        break;
    case 4:
        paletteEntries = 16;
        break;
    case 8:
        paletteEntries = 256;
        break;
    default:
        paletteEntries = 0;
    }
    const std::uint64_t line = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    const std::uint64_t image = line * height;
    if (line > 0x7FFFFFFFu || image > 0x7FFFFFFFu)
    {
        paletteEntries = 0;
        return nullptr;
    }
    lineWidth = static_cast<LONG>(line);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(image);
    dib = std::calloc(1, GetSize());
    if (!dib)
    {
        header = BITMAPINFOHEADER{};
        lineWidth = 0;
        paletteEntries = 0;
        return nullptr;
    }
    std::memcpy(dib, &header, sizeof(header));
    return dib;
}

void CCeXDib::Clone(const CCeXDib* other)
{
    if (!other || !other->dib)
    {
        Free();
        return;
    }
    if (Create(other->GetWidth(), other->GetHeight(), other->header.biBitCount))
        std::memcpy(dib, other->dib, GetSize());
}

LPBYTE CCeXDib::GetBits() const
{
    if (!dib)
        return nullptr;
    return static_cast<LPBYTE>(dib) + header.biSize + GetPaletteSize();
}

DWORD CCeXDib::GetSize() const { return header.biSize + GetPaletteSize() + header.biSizeImage; }

RGBQUAD* CCeXDib::Palette() const
{
    if (!dib || paletteEntries == 0)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(static_cast<LPBYTE>(dib) + header.biSize);
}

void CCeXDib::Clear(BYTE value)
{
    if (dib)
        std::memset(GetBits(), value, header.biSizeImage);
}

void CCeXDib::SetPaletteIndex(BYTE index, BYTE red, BYTE green, BYTE blue)
{
    RGBQUAD* palette = Palette();
    if (!palette || index >= paletteEntries)
        return;
    palette[index] = RGBQUAD{blue, green, red, 0};
}

RGBQUAD CCeXDib::GetPaletteEntry(BYTE index) const
{
    if (!dib || index >= paletteEntries)
        return RGBQUAD{};
    return Palette()[index];
}

void CCeXDib::SetGrayPalette()
{
    RGBQUAD* palette = Palette();
    if (!palette)
        return;
    for (int i = 0; i < paletteEntries; ++i)
    {
        const BYTE v = static_cast<BYTE>(i);
        palette[i] = RGBQUAD{v, v, v, 0};
    }
}

void CCeXDib::BlendPalette(COLORREF color, DWORD percent)
{
    RGBQUAD* palette = Palette();
    if (!palette)
        return;
    const DWORD p = std::min<DWORD>(percent, 100);
    const RGBQUAD target = RGB2RGBQUAD(color);
    auto blend = [p](BYTE toward, BYTE channel) {
        return static_cast<BYTE>((toward * p + channel * (100 - p)) / 100);
    };
    for (int i = 0; i < paletteEntries; ++i)
    {
        palette[i].rgbBlue = blend(target.rgbBlue, palette[i].rgbBlue);
        palette[i].rgbGreen = blend(target.rgbGreen, palette[i].rgbGreen);
        palette[i].rgbRed = blend(target.rgbRed, palette[i].rgbRed);
    }
}

void CCeXDib::SetPixelIndex(DWORD x, DWORD y, BYTE index)
{
    if (!dib || paletteEntries == 0 || header.biBitCount != 8 || x >= GetWidth() || y >= GetHeight())
        return;
    GetBits()[(GetHeight() - y - 1) * static_cast<DWORD>(lineWidth) + x] = index;
}

void CCeXDib::Draw(HDC hdc, DWORD x, DWORD y)
{
    if (!dib || !hdc)
        return;
    if (!section)
    {
        section = CreateDIBSection(hdc, static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, &sectionBits,
                                   nullptr, 0);
        if (!section)
            return;
    }
    if (!memoryDC)
    {
        memoryDC = CreateCompatibleDC(hdc);
        if (!memoryDC)
            return;
    }
    if (sectionBits)
        std::memcpy(sectionBits, GetBits(), header.biSizeImage);
    HGDIOBJ old = SelectObject(memoryDC, section);
    BitBlt(hdc, static_cast<int>(x), static_cast<int>(y), header.biWidth, header.biHeight, memoryDC, 0, 0,
           SRCCOPY);
    SelectObject(memoryDC, old);
}

DWORD CCeXDib::WriteBMP(LPCWSTR fileName)
{
    if (!fileName || !fileName[0] || !dib)
        return 0;
    HANDLE file = CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42; // "BM"
    fileHeader.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER)) + GetSize();
    fileHeader.bfOffBits = static_cast<DWORD>(sizeof(BITMAPFILEHEADER)) + header.biSize + GetPaletteSize();
    DWORD written = 0;
    BOOL ok = WriteFile(file, &fileHeader, sizeof(fileHeader), &written, nullptr);
    ok = ok && WriteFile(file, dib, GetSize(), &written, nullptr);
    CloseHandle(file);
    return ok ? 1 : 0;
}

RGBQUAD CCeXDib::RGB2RGBQUAD(COLORREF color)
{
    return RGBQUAD{static_cast<BYTE>((color >> 16) & 0xFF), static_cast<BYTE>((color >> 8) & 0xFF),
                   static_cast<BYTE>(color & 0xFF), 0};
}
