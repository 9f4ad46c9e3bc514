// Bitmaps: device bitmaps, DIB sections and conversions between DIB layouts.

#include "GdiObjects.h"

#include "Platform/windows/DibSectionForOverwrite.h"

#include <cstring>

namespace win
{
namespace
{
// Makes bitmaps and moves pixels between them and caller memory in DIB layouts. The creating
// functions build a Surface and end in NewBitmap, which wraps it in a Bitmap and registers the
// handle. Headers that describe caller pixels pass ValidHeader in NewDibSection or SurfaceFromDib
// before their palette or size is used. Changes of depth go through 32-bit images: Surface::Read
// produces one and Surface::Write stores it in the target's own layout. GetDIBits and SetDIBits
// also turn DIB scan line numbers, which count from the bottom in a bottom-up DIB, into picture
// rows.
bool ValidHeader(const BITMAPINFOHEADER& h)
{
    // A negative height is valid and marks a top-down DIB, so only 0 is refused; a width has no
    // such second meaning and must be positive.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
        return false;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32))
        return false;
    switch (h.biBitCount)
    {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32: break;
    default: return false;
    }
    // Refuse sizes whose memory would not fit in 2 GiB.
    unsigned long long rows = static_cast<unsigned long long>(h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight);
    // The product is formed in 64 bits so that it can't wrap. At 32 bits, 16384 pixels make 65536
    // bytes a row: 32768 rows reach 2 GiB exactly and are refused, 32767 pass.
    return static_cast<unsigned long long>(DibRowBytes(h.biWidth, h.biBitCount)) * rows < (1ull << 31);
}

// Needs a header that ValidHeader has accepted. The colours are looked for biSize bytes in, so a
// header longer than BITMAPINFOHEADER works too.
std::vector<RGBQUAD> PaletteOf(const BITMAPINFO* info)
{
    const auto& h = info->bmiHeader;
    if (h.biBitCount > 8)
        return {};
    // Zero means a full table: 16 entries at 4 bits. A larger count than the depth can index is
    // cut, so 300 at 8 bits reads 256.
    std::size_t n = h.biClrUsed ? std::min<std::size_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    return std::vector<RGBQUAD>(colors, colors + n);
}

HBITMAP NewBitmap(std::shared_ptr<Surface> s)
{
    auto bm = std::make_shared<Bitmap>();
    bm->surface = std::move(s);
    return static_cast<HBITMAP>(AddGdiObject(bm));
}

HBITMAP NewDibSection(const BITMAPINFO* info, void** bits, Surface::Fill fill)
{
    // Cleared before the checks, so a caller whose header is refused finds null and not a stale
    // pointer.
    if (bits)
        *bits = nullptr;
    if (!info || !ValidHeader(info->bmiHeader))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_shared<Surface>(info->bmiHeader, PaletteOf(info), fill);
    // The pointer leads into the surface's own memory, so it is good only as long as that surface
    // lives.
    if (bits)
        *bits = s->Memory();
    return NewBitmap(s);
}

// The negative height makes the rows top-down, which lets CreateBitmap find row y at y strides
// from the start. The monoDdb mark tells this surface from a 1-bit DIB section; blits look at it
// to decide whether to swap in text and background colours.
std::shared_ptr<Surface> MonoSurface(int width, int height)
{
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, -height, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    auto s = std::make_shared<Surface>(h, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
    s->monoDdb = true;
    return s;
}
} // namespace

// Copies the pixels, so the caller's memory may go away afterwards. `bits` must hold stride times
// height bytes in the row order the header states. Returns null without setting an error; callers
// that report one set it themselves.
std::shared_ptr<Surface> SurfaceFromDib(const BITMAPINFO* info, const void* bits)
{
    if (!info || !bits || !ValidHeader(info->bmiHeader))
        return nullptr;
    auto s = std::make_shared<Surface>(info->bmiHeader, PaletteOf(info));
    std::memcpy(s->Memory(), bits, static_cast<std::size_t>(s->Stride()) * static_cast<std::size_t>(s->Height()));
    return s;
}

} // namespace win

using namespace win;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32 && bitsPerPixel != 24))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bitsPerPixel == 1)
    {
        auto s = MonoSurface(width, height);
        if (bits)
        {
            // Device bitmap rows are padded to 2 bytes.
            int srcStride = ((width + 15) / 16) * 2;
            // Each copy is limited to the shorter of the two strides. A bitmap 8 pixels wide has
            // 2-byte rows in the caller's memory, while DIB rows are padded to 4, so copying a
            // full surface stride would read into the next row.
            for (int y = 0; y < height; ++y)
                std::memcpy(s->Memory() + y * s->Stride(), static_cast<const BYTE*>(bits) + y * srcStride,
                            static_cast<std::size_t>(std::min(srcStride, s->Stride())));
        }
        return NewBitmap(s);
    }
    auto s = std::make_shared<Surface>(width, height);
    if (bits)
    {
        // Rows round up to 16 bits: 3 pixels of 24 bits are 72 bits, which gives 5 words or 10
        // bytes.
        int srcStride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
        QImage px(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
        {
            const BYTE* in = static_cast<const BYTE*>(bits) + y * srcStride;
            auto* line = reinterpret_cast<DWORD*>(px.scanLine(y));
            // The input bytes run blue, green, red. A fourth byte in 32-bit input is dropped and
            // every pixel is made opaque.
            for (int x = 0; x < width; ++x)
                line[x] = bitsPerPixel == 32 ? (0xFF000000u | (DWORD(in[x * 4 + 2]) << 16) | (DWORD(in[x * 4 + 1]) << 8) | in[x * 4])
                                             : (0xFF000000u | (DWORD(in[x * 3 + 2]) << 16) | (DWORD(in[x * 3 + 1]) << 8) | in[x * 3]);
        }
        s->Write(QPoint(0, 0), px, QRegion(s->Bounds()));
    }
    return NewBitmap(s);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

namespace
{
// A zero width or height is raised to 1, so the caller still gets a bitmap; only negative sizes
// and an unknown DC fail.
HBITMAP CompatibleBitmap(HDC hdc, int width, int height, Surface::Fill fill)
{
    auto dc = FindDc(hdc);
    if (!dc || width < 0 || height < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Follows what is selected into the DC: a memory DC holding a monochrome device bitmap yields
    // another monochrome one. There the fill mode is not used.
    if (dc->type == Dc::Type::Memory && dc->surface && dc->surface->Bits() == 1 && dc->surface->monoDdb)
        return NewBitmap(MonoSurface(std::max(width, 1), std::max(height, 1)));
    return NewBitmap(std::make_shared<Surface>(std::max(width, 1), std::max(height, 1), fill));
}
} // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    return CompatibleBitmap(hdc, width, height, Surface::Fill::Zero);
}

HBITMAP win::CreateCompatibleBitmapForOverwrite(HDC hdc, int width, int height)
{
    return CompatibleBitmap(hdc, width, height, Surface::Fill::Overwrite);
}

// The DC, the usage value, the section handle and the offset are ignored; the pixels live in
// memory of the surface.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    return NewDibSection(info, bits, Surface::Fill::Zero);
}

HBITMAP win::CreateDIBSectionForOverwrite(const BITMAPINFO* info, void** bits)
{
    return NewDibSection(info, bits, Surface::Fill::Overwrite);
}

// `header` gives only the size of the new device bitmap, while `info` describes the layout of
// `bits`. Without CBM_INIT, or with either pointer null, the bitmap is returned with no pixels
// copied in.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    auto s = std::make_shared<Surface>(width, height);
    if ((init & CBM_INIT) && bits && info)
    {
        auto dib = SurfaceFromDib(info, bits);
        if (!dib)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        s->Write(QPoint(0, 0), dib->Read(dib->Bounds()), QRegion(s->Bounds()));
    }
    return NewBitmap(s);
}

// Works in three ways. A bit count of 0 asks for a description of the bitmap; a null `bits`
// completes the header and palette and returns the height; otherwise up to `lines` scan lines from
// `start` are converted to the layout the header asks for.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT)
{
    auto bm = FindGdi<Bitmap>(bitmap, GdiKind::Bitmap);
    if (!bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = *bm->surface;
    auto& h = info->bmiHeader;
    if (h.biBitCount == 0)
    {
        // Describe the bitmap.
        h.biWidth = s.Width();
        h.biHeight = s.Height();
        h.biPlanes = 1;
        // Anything deeper than 1 bit is described as 32-bit, so a 24-bit surface is offered in
        // that form too.
        h.biBitCount = static_cast<WORD>(s.Bits() == 1 ? 1 : 32);
        h.biCompression = BI_RGB;
        h.biSizeImage = DibRowBytes(h.biWidth, h.biBitCount) * static_cast<DWORD>(s.Height());
        return s.Height();
    }
    if (h.biWidth <= 0)
        h.biWidth = s.Width();
    if (h.biHeight == 0)
        h.biHeight = s.Height();
    bool topDown = h.biHeight < 0;
    LONG height = topDown ? -h.biHeight : h.biHeight;
    h.biSizeImage = DibRowBytes(h.biWidth, h.biBitCount) * static_cast<DWORD>(height);
    std::vector<RGBQUAD> palette;
    if (h.biBitCount <= 8)
    {
        // The bitmap's own colours are used only when the depths agree, since its palette indexes
        // mean nothing at another depth.
        if (s.Bits() == h.biBitCount && !s.Palette().empty())
            palette = s.Palette();
        else if (h.biBitCount == 1)
            palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        else
        {
            // A grey ramp stands in for the halftone palette.
            unsigned n = 1u << h.biBitCount;
            for (unsigned i = 0; i < n; ++i)
            {
                // Spreads the steps evenly from 0 to 255: 16 entries are 17 apart, and with 256
                // entries each value equals its index.
                BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
                palette.push_back(RGBQUAD{v, v, v, 0});
            }
        }
        h.biClrUsed = 0;
        // The table goes right behind the caller's header, so the caller must leave room for it,
        // up to 256 entries of 4 bytes at 8 bits.
        std::memcpy(reinterpret_cast<BYTE*>(info) + h.biSize, palette.data(), palette.size() * sizeof(RGBQUAD));
    }
    if (!bits)
        return static_cast<int>(height);
    if (start >= static_cast<UINT>(height))
        return 0;
    // `start` is below the height here, so the unsigned subtraction can't wrap.
    lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    // Describes just the requested band, so the temporary surface has exactly the rows, in the
    // order and stride, that the caller's buffer receives.
    BITMAPINFOHEADER outHeader = h;
    outHeader.biHeight = topDown ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    outHeader.biCompression = BI_RGB;
    Surface out(outHeader, palette);
    // Scan line `start` is the bottom row for a bottom-up DIB.
    int firstRow = topDown ? static_cast<int>(start) : static_cast<int>(height - start - lines);
    // In a bottom-up DIB 100 rows high, start 0 with 10 lines gives firstRow 90: the last ten
    // picture rows.
    QImage px = s.Read(QRect(0, firstRow, h.biWidth, static_cast<int>(lines)));
    if (s.Bits() != 32 || !s.IsDib())
        for (int y = 0; y < px.height(); ++y)
        {
            auto* line = reinterpret_cast<DWORD*>(px.scanLine(y));
            for (int x = 0; x < px.width(); ++x)
                line[x] &= 0x00FFFFFFu; // device bitmaps carry no alpha
        }
    out.Write(QPoint(0, 0), px, QRegion(out.Bounds()));
    std::memcpy(bits, out.Memory(), static_cast<std::size_t>(out.Stride()) * lines);
    return static_cast<int>(lines);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto bm = FindGdi<Bitmap>(bitmap, GdiKind::Bitmap);
    if (!bm || !info || !bits)
        return 0;
    BITMAPINFOHEADER h = info->bmiHeader;
    bool topDown = h.biHeight < 0;
    LONG height = topDown ? -h.biHeight : h.biHeight;
    if (start >= static_cast<UINT>(height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    // The header and its colours are copied because the height must change to the band's and the
    // caller's structure is const.
    std::size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
    std::memcpy(block.data(), info, block.size());
    auto* part = reinterpret_cast<BITMAPINFO*>(block.data());
    // With the height cut to the band, SurfaceFromDib reads only the rows that `bits` holds.
    part->bmiHeader.biHeight = topDown ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    auto src = SurfaceFromDib(part, bits);
    if (!src)
        return 0;
    // The same count from the bottom as in GetDIBits; Write is then limited to the surface, so a
    // source wider or taller than the bitmap is cut off.
    int firstRow = topDown ? static_cast<int>(start) : static_cast<int>(height - start - lines);
    bm->surface->Write(QPoint(0, firstRow), src->Read(src->Bounds()), QRegion(bm->surface->Bounds()));
    return static_cast<int>(lines);
}

// Rows are packed to 2 bytes as in a device bitmap, not to 4 as in a DIB. `count` is in bytes and
// may end in the middle of a row; the result is the number of bytes written.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits)
{
    auto bm = FindGdi<Bitmap>(bitmap, GdiKind::Bitmap);
    if (!bm || !bits)
        return 0;
    auto& s = *bm->surface;
    int stride = ((s.Width() * s.Bits() + 15) / 16) * 2;
    LONG total = std::min<LONG>(count, stride * s.Height());
    auto* out = static_cast<BYTE*>(bits);
    if (s.Bits() == 1)
    {
        for (LONG i = 0; i < total; ++i)
            out[i] = s.Memory()[(i / stride) * s.Stride() + (i % stride)];
        return total;
    }
    QImage px = s.Read(s.Bounds());
    for (LONG i = 0; i < total; ++i)
    {
        // At 32 bits and a width of 10 the stride is 40, so byte 45 is row 1, pixel 1, channel 1:
        // the green byte.
        int y = static_cast<int>(i / stride), x = static_cast<int>((i % stride) / 4), c = static_cast<int>(i % 4);
        DWORD v = x < s.Width() ? reinterpret_cast<const DWORD*>(px.constScanLine(y))[x] : 0;
        out[i] = static_cast<BYTE>(v >> (8 * c));
    }
    return total;
}

BOOL GdiFlush() { return TRUE; }
