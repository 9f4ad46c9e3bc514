// Pictures to and from the clipboard, DIB sections, packed DIBs and icons.

#include "Common/imaging/GdiInterchange.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr DWORD kMaskBytes = 12; // three 32-bit masks after a plain header with BI_BITFIELDS

DWORD RowBytes(LONG width, int bits)
{
    return static_cast<DWORD>((static_cast<unsigned long long>(width) * bits + 31) / 32 * 4);
}

// A DIB section's header and colour table as a caller reads them through a DC.
bool SectionTable(HBITMAP section, const BITMAPINFOHEADER& header, RGBQUAD table[256])
{
    struct
    {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    } info{};
    info.bmiHeader = header;
    HDC dc = CreateCompatibleDC(nullptr);
    const int read = dc ? GetDIBits(dc, section, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS)
                        : 0;
    if (dc)
        DeleteDC(dc);
    if (!read)
        return false;
    std::memcpy(table, info.bmiColors, sizeof info.bmiColors);
    return true;
}

// First set bit and number of bits of a mask.
void MaskShape(DWORD mask, int& shift, int& width)
{
    shift = 0;
    width = 0;
    if (!mask)
        return;
    while (!(mask & 1u))
    {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1u)
    {
        mask >>= 1;
        ++width;
    }
}

// One field of a 16-bit pixel widened to 8 bits, its top 5 bits kept.
unsigned Field5(unsigned pixel, DWORD mask, int shift, int width)
{
    if (!width)
        return 0;
    unsigned v = (pixel & mask) >> shift;
    v = width <= 8 ? v << (8 - width) : v >> (width - 8);
    return (v & 0xFF) >> 3;
}

// The shape of a clipboard block, checked against its size.
struct PackedShape
{
    BITMAPINFOHEADER header{};
    DWORD tableEntries = 0; // entries the block carries
    DWORD pixelStart = 0;
    DWORD masks[3] = {0, 0, 0};
    DWORD stride = 0;
    LONG rows = 0;
};

bool ReadShape(const BYTE* block, SIZE_T size, PackedShape& s)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    std::memcpy(&s.header, block, sizeof s.header);
    const BITMAPINFOHEADER& h = s.header;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == LONG(0x80000000) || h.biPlanes != 1)
        return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (!(h.biCompression == BI_RGB || (bitfields && (bits == 16 || bits == 32))))
        return false;
    // Another program's table has biClrUsed entries when it says so.
    const DWORD full = bits <= 8 ? (1u << bits) : 0;
    s.tableEntries = h.biClrUsed ? h.biClrUsed : full;
    if (bits <= 8 && s.tableEntries > full)
        return false;
    unsigned long long at = h.biSize;
    if (bitfields)
    {
        // A plain header has the masks after it, a longer one inside it.
        const unsigned long long maskAt = h.biSize == sizeof(BITMAPINFOHEADER) ? at : sizeof(BITMAPINFOHEADER);
        if (maskAt + kMaskBytes > size)
            return false;
        std::memcpy(s.masks, block + maskAt, kMaskBytes);
        if (h.biSize == sizeof(BITMAPINFOHEADER))
            at += kMaskBytes;
    }
    at += 4ull * s.tableEntries;
    s.rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    s.stride = RowBytes(h.biWidth, bits);
    const unsigned long long need = at + static_cast<unsigned long long>(s.stride) * static_cast<unsigned long long>(s.rows);
    if (need > size || need > CDIBFactory::kMaxImageSize)
        return false;
    s.pixelStart = static_cast<DWORD>(at);
    return true;
}

// The picture for a checked block; empty when memory runs out.
CDIBPtr PictureFromBlock(CDIBFactory* factory, const BYTE* block, const PackedShape& s)
{
    const BITMAPINFOHEADER& in = s.header;
    const int bits = in.biBitCount;
    const int outBits = bits == 32 ? 24 : bits;
    const DWORD tableBytes = bits <= 8 ? 4u << bits : 0;
    BITMAPINFOHEADER* header = nullptr;
    BYTE* pixels = nullptr;
    try
    {
        header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(DIB_HEADER_SIZE + tableBytes));
        std::memset(header, 0, DIB_HEADER_SIZE + tableBytes);
        *header = in;
        header->biSize = DIB_HEADER_SIZE;
        header->biHeight = s.rows;
        header->biBitCount = static_cast<WORD>(outBits);
        header->biCompression = BI_RGB;
        header->biSizeImage = 0;
        if (bits <= 8)
            std::memcpy(DIBColorTable(header), block + s.pixelStart - 4 * s.tableEntries, 4 * s.tableEntries);
        else
            header->biClrUsed = header->biClrImportant = 0;
        pixels = AllocDIBMemory(static_cast<SIZE_T>(RowBytes(in.biWidth, outBits)) * s.rows);
    }
    catch (const std::bad_alloc&)
    {
        FreeDIBMemory(header);
        return CDIBPtr();
    }
    CDIBPtr picture = factory->GetDIBFromHeader(header, pixels);
    if (picture.IsNull())
        return picture;
    const DWORD outStride = picture->GetStride();
    int shift[3] = {0, 0, 0}, width[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        MaskShape(s.masks[i], shift[i], width[i]);
    for (LONG r = 0; r < s.rows; ++r)
    {
        // Stored bottom-up whatever the block's order.
        const LONG from = in.biHeight < 0 ? s.rows - 1 - r : r;
        const BYTE* src = block + s.pixelStart + static_cast<size_t>(s.stride) * from;
        BYTE* dst = picture->GetBits() + static_cast<size_t>(outStride) * r;
        if (bits == 32)
            IP_Row32To24(src, dst, in.biWidth);
        else if (bits == 16 && in.biCompression == BI_BITFIELDS)
            for (LONG x = 0; x < in.biWidth; ++x)
            {
                const unsigned v = unsigned(src[2 * x]) | unsigned(src[2 * x + 1]) << 8;
                const unsigned out = Field5(v, s.masks[0], shift[0], width[0]) << 10 |
                                     Field5(v, s.masks[1], shift[1], width[1]) << 5 |
                                     Field5(v, s.masks[2], shift[2], width[2]);
                dst[2 * x] = static_cast<BYTE>(out);
                dst[2 * x + 1] = static_cast<BYTE>(out >> 8);
            }
        else
            std::memcpy(dst, src, std::min(s.stride, outStride));
    }
    return picture;
}

BYTE Darker(BYTE c)
{
    return static_cast<BYTE>(255.0 * std::pow(c / 255.0, 1.4));
}

BYTE LighterGrey(BYTE b, BYTE g, BYTE r)
{
    return static_cast<BYTE>(255.0 * std::pow((0.587 * g + 0.299 * r + 0.114 * b) / 255.0, 0.5));
}
} // namespace

// ---- the clipboard ------------------------------------------------------------------------------------

CDIBPtr IP_DrawOffscreen24(int width, int height, const std::function<void(HDC)>& draw)
{
    if (width < 1 || height < 1)
        return CDIBPtr();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return CDIBPtr();
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDIBPtr picture;
    if (section && bits)
    {
        HGDIOBJ before = SelectObject(dc, section);
        draw(dc);
        SelectObject(dc, before);
        CDIBFactoryLock factory;
        if (factory.IsValid())
            picture = factory->CreateFromBitmap(section);
        if (!picture.IsNull())
            section = nullptr; // the picture owns it now
    }
    if (section)
        DeleteObject(section);
    DeleteDC(dc);
    return picture;
}

bool IsClipboardImageAvailable()
{
    return IsClipboardFormatAvailable(CF_DIB) != FALSE;
}

CDIBPtr GetClipboardImage()
{
    CDIBFactoryLock factory;
    if (!factory.IsValid() || !IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(nullptr))
        return CDIBPtr();
    CDIBPtr picture;
    if (HANDLE block = GetClipboardData(CF_DIB))
    {
        const SIZE_T size = GlobalSize(block);
        if (const auto* bytes = static_cast<const BYTE*>(GlobalLock(block)))
        {
            PackedShape shape;
            if (ReadShape(bytes, size, shape))
                picture = PictureFromBlock(factory.GetFactory(), bytes, shape);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return picture;
}

// ---- sections and global blocks ---------------------------------------------------------------------------

HBITMAP CDIB::CreateHBITMAP(BOOL topDown) const
{
    if (!header_ || !bits_)
        return nullptr;
    struct
    {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    } info{};
    info.bmiHeader = *header_;
    const int colours = std::min(GetNumColors(), 256);
    if (colours > 0) // a picture of more than 8 bits has no palette at all
        std::memcpy(info.bmiColors, GetPalette(), 4 * static_cast<size_t>(colours));
    const bool sourceTopDown = header_->biHeight < 0;
    const LONG height = GetHeight();
    info.bmiHeader.biHeight = topDown ? -height : height;
    void* memory = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP section =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!section || !memory)
        return section;
    const DWORD stride = GetStride();
    if (sourceTopDown == static_cast<bool>(topDown))
        std::memcpy(memory, bits_, GetImageSize());
    else
        for (LONG r = 0; r < height; ++r)
            std::memcpy(static_cast<BYTE*>(memory) + static_cast<size_t>(stride) * r,
                        bits_ + static_cast<size_t>(stride) * (height - 1 - r), stride);
    return section;
}

HGLOBAL CDIB::CreateGlobalCopy() const
{
    if (!header_ || !bits_)
        return nullptr;
    const SIZE_T table = 4 * static_cast<SIZE_T>(GetNumColors());
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, DIB_HEADER_SIZE + table + GetImageSize());
    if (!block)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, header_, DIB_HEADER_SIZE);
    reinterpret_cast<BITMAPINFOHEADER*>(p)->biSize = DIB_HEADER_SIZE;
    if (table)
        std::memcpy(p + DIB_HEADER_SIZE, GetPalette(), table);
    std::memcpy(p + DIB_HEADER_SIZE + table, bits_, GetImageSize());
    GlobalUnlock(block);
    return block;
}

HGLOBAL DIBSectionToGlobal(HBITMAP section)
{
    DIBSECTION ds{};
    if (!section || GetObjectW(section, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits)
        return nullptr;
    BITMAPINFOHEADER header = ds.dsBmih;
    header.biSize = sizeof header;
    header.biCompression = BI_RGB;
    const DWORD entries = header.biClrUsed ? header.biClrUsed : (header.biBitCount <= 8 ? 1u << header.biBitCount : 0);
    RGBQUAD table[256] = {};
    if (entries && !SectionTable(section, ds.dsBmih, table))
        return nullptr;
    const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const SIZE_T image = static_cast<SIZE_T>(RowBytes(header.biWidth, header.biBitCount)) * rows;
    const SIZE_T tableBytes = 4 * static_cast<SIZE_T>(std::min<DWORD>(entries, 256));
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof header + tableBytes + image);
    if (!block)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, &header, sizeof header);
    std::memcpy(p + sizeof header, table, tableBytes);
    std::memcpy(p + sizeof header + tableBytes, ds.dsBm.bmBits, image);
    GlobalUnlock(block);
    return block;
}

// ---- icons and alpha --------------------------------------------------------------------------------------

HBITMAP LoadIconBitmap(HINSTANCE module, LPCWSTR name, int width, int height)
{
    // The window layer's icon lookup: the first picture of exactly that size and 32 bits.
    return win::LoadIconImage(module, name, width, height, nullptr);
}

BOOL DrawAlphaBitmap(HDC hdc, int sx, int sy, int width, int height, int dx, int dy, HBITMAP bitmap, int effect)
{
    DIBSECTION ds{};
    if (!hdc || !bitmap || GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBmih.biBitCount != 32)
        return FALSE;
    const int bmWidth = ds.dsBm.bmWidth, bmHeight = std::abs(ds.dsBm.bmHeight);
    if (width == 0)
        width = bmWidth;
    if (height == 0)
        height = bmHeight;
    if (sx < 0 || sy < 0 || width <= 0 || height <= 0 || sx > bmWidth - width || sy > bmHeight - height)
        return FALSE;
    BITMAPINFO info{};
    // The work rows keep the source's memory order, so the picture keeps its orientation.
    const LONG workHeight = ds.dsBmih.biHeight < 0 ? -height : height;
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, workHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP work = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!work || !memory)
        return FALSE;
    const auto* source = static_cast<const BYTE*>(ds.dsBm.bmBits);
    const size_t sourceStride = static_cast<size_t>(bmWidth) * 4;
    for (int r = 0; r < height; ++r)
    {
        const BYTE* in = source + sourceStride * (sy + r) + 4 * static_cast<size_t>(sx);
        BYTE* out = static_cast<BYTE*>(memory) + static_cast<size_t>(width) * 4 * r;
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            BYTE b = in[0], g = in[1], red = in[2];
            const BYTE a = in[3];
            if (effect == kAlphaEffectDarker)
            {
                b = Darker(b);
                g = Darker(g);
                red = Darker(red);
            }
            else if (effect == kAlphaEffectLightGrey)
                b = g = red = LighterGrey(b, g, red);
            out[0] = static_cast<BYTE>(MulDiv(b, a, 255));
            out[1] = static_cast<BYTE>(MulDiv(g, a, 255));
            out[2] = static_cast<BYTE>(MulDiv(red, a, 255));
            out[3] = a;
        }
    }
    HDC memoryDc = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memoryDc, work);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hdc, dx + kAlphaBitmapOffset, dy + kAlphaBitmapOffset, width, height, memoryDc, 0, 0,
                               width, height, blend);
    SelectObject(memoryDc, old);
    DeleteDC(memoryDc);
    DeleteObject(work);
    return ok;
}
