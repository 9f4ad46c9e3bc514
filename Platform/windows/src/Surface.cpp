// Surfaces: the pixel memory of windows, bitmaps and DIB sections.

#include "GdiObjects.h"
#include "PixelBlockPool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win
{
namespace
{
// DIB memory, zeroed with `zero`: pooled when small enough, else (or when
// the pool has none) from the heap; `bytes` tells the release which.
BYTE* TakePixelBlock(std::size_t& bytes, bool zero)
{
    if (PixelBlockPool::Pooled(bytes))
        if (BYTE* block = SharedPixelBlockPool().Take(bytes, zero, &bytes))
            return block;
    bytes = std::max<std::size_t>(bytes, PixelBlockPool::kPooledMostBytes + 1);
    BYTE* block = new BYTE[bytes];
    if (zero)
        std::memset(block, 0, bytes);
    return block;
}
} // namespace

void Surface::PixelBlockRelease::operator()(BYTE* block) const
{
    if (!block)
        return;
    if (PixelBlockPool::Pooled(bytes))
        SharedPixelBlockPool().Give(block, bytes);
    else
        delete[] block;
}

Surface::Surface(int w, int h, Fill fill) : width(std::max(w, 0)), height(std::max(h, 0))
{
    if (width && height)
    {
        image = QImage(width, height, QImage::Format_RGB32);
        if (fill == Fill::Zero)
            image.fill(0xFF000000u);
        memory = image.bits();
        stride = static_cast<int>(image.bytesPerLine());
    }
}

Surface::Surface(QImage pixels) : width(pixels.width()), height(pixels.height())
{
    if (!width || !height)
        return;
    const QImage::Format format = pixels.format();
    if (format == QImage::Format_ARGB32 || format == QImage::Format_RGB32)
    {
        // The same bytes, opaque as an image of our own is.
        image = std::move(pixels);
        image.reinterpretAsFormat(QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
        {
            auto* line = reinterpret_cast<DWORD*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        }
    }
    else
        image = pixels.convertToFormat(QImage::Format_RGB32);
    memory = image.bits();
    stride = static_cast<int>(image.bytesPerLine());
}

Surface::Surface(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& pal, Fill fill)
    : width(std::max<LONG>(h.biWidth, 0)), height(h.biHeight < 0 ? -h.biHeight : h.biHeight), bits(h.biBitCount),
      dib(true), topDown(h.biHeight < 0), palette(pal)
{
    stride = static_cast<int>(DibRowBytes(width, static_cast<WORD>(bits)));
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::size_t bytes = size ? size : 1;
    BYTE* block = TakePixelBlock(bytes, fill == Fill::Zero);
    owned = std::unique_ptr<BYTE, PixelBlockRelease>(block, PixelBlockRelease{bytes});
    memory = owned.get();
    if (!width || !height)
        return;
    // The other layouts get their shadow image when first painted: most DIBs
    // (decoded pictures, thumbnails) never are.
    if (Direct())
        image = QImage(memory, width, height, stride, bits == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

DWORD Surface::ReadPixel(int x, int y) const
{
    const BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    switch (bits)
    {
    case 32:
    {
        DWORD v;
        std::memcpy(&v, row + x * 4, 4);
        return dib ? v : (v | 0xFF000000u);
    }
    case 24:
    {
        const BYTE* p = row + x * 3;
        return 0xFF000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    }
    default:
    {
        unsigned index = 0;
        if (bits == 8)
            index = row[x];
        else if (bits == 4)
            index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else if (bits == 1)
            index = (row[x / 8] >> (7 - (x & 7))) & 1;
        if (index >= palette.size())
            return 0xFF000000u;
        const RGBQUAD& q = palette[index];
        return 0xFF000000u | (DWORD(q.rgbRed) << 16) | (DWORD(q.rgbGreen) << 8) | q.rgbBlue;
    }
    }
}

BYTE Surface::NearestIndex(DWORD argb) const
{
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const RGBQUAD& q = palette[i];
        long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                 long(q.rgbBlue - b) * (q.rgbBlue - b);
        if (bestDistance < 0 || d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return static_cast<BYTE>(best);
}

void Surface::WritePixel(int x, int y, DWORD argb)
{
    BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    switch (bits)
    {
    case 32:
    {
        DWORD v = dib ? argb : (argb | 0xFF000000u);
        std::memcpy(row + x * 4, &v, 4);
        return;
    }
    case 24:
    {
        BYTE* p = row + x * 3;
        p[0] = argb & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = (argb >> 16) & 0xFF;
        return;
    }
    default:
    {
        BYTE index = NearestIndex(argb);
        if (bits == 8)
            row[x] = index;
        else if (bits == 4)
        {
            BYTE& b = row[x / 2];
            b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (index & 0x0F)) : static_cast<BYTE>((b & 0x0F) | (index << 4));
        }
        else if (bits == 1)
        {
            BYTE& b = row[x / 8];
            BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
            b = index ? (b | mask) : (b & ~mask);
        }
    }
    }
}

QImage& Surface::Begin(const QRect& area)
{
    if (Direct())
        return image;
    if (shadow.isNull())
        shadow = QImage(width, height, QImage::Format_RGB32);
    QRect a = area.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<DWORD*>(shadow.scanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            line[x] = ReadPixel(x, y);
    }
    return shadow;
}

void Surface::End(const QRect& touched)
{
    if (Direct() || shadow.isNull())
        return;
    QRect a = touched.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<const DWORD*>(shadow.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            WritePixel(x, y, line[x]);
    }
}

QImage Surface::Read(const QRect& area) const
{
    QImage out(area.size(), QImage::Format_ARGB32);
    out.fill(0xFF000000u);
    QRect a = area.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<DWORD*>(out.scanLine(y - area.top())) - area.left();
        const BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
        // The true-colour layouts a row at a time; the others pixel by pixel.
        if (bits == 32)
        {
            std::memcpy(line + a.left(), row + a.left() * 4, static_cast<std::size_t>(a.width()) * 4);
            if (!dib)
                for (int x = a.left(); x <= a.right(); ++x)
                    line[x] |= 0xFF000000u;
        }
        else if (bits == 24)
            for (int x = a.left(); x <= a.right(); ++x)
            {
                const BYTE* p = row + x * 3;
                line[x] = 0xFF000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
            }
        else
            for (int x = a.left(); x <= a.right(); ++x)
                line[x] = ReadPixel(x, y);
    }
    return out;
}

void Surface::FillValue(const QRegion& clip, DWORD value)
{
    const QRegion r = clip.intersected(Bounds());
    for (const QRect& rc : r)
        for (int y = rc.top(); y <= rc.bottom(); ++y)
        {
            BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
            if (bits == 32)
            {
                auto* line = reinterpret_cast<DWORD*>(row) + rc.left();
                std::fill(line, line + rc.width(), dib ? value : (value | 0xFF000000u));
            }
            else if (bits == 24)
                for (int x = rc.left(); x <= rc.right(); ++x)
                {
                    BYTE* p = row + x * 3;
                    p[0] = value & 0xFF;
                    p[1] = (value >> 8) & 0xFF;
                    p[2] = (value >> 16) & 0xFF;
                }
            else
                for (int x = rc.left(); x <= rc.right(); ++x)
                    WritePixel(x, y, value);
        }
}

void Surface::Write(const QPoint& at, const QImage& pixels, const QRegion& clip)
{
    QRegion r = clip.intersected(QRect(at, pixels.size())).intersected(Bounds());
    for (const QRect& rc : r)
        for (int y = rc.top(); y <= rc.bottom(); ++y)
        {
            auto* line = reinterpret_cast<const DWORD*>(pixels.constScanLine(y - at.y())) - at.x();
            BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
            if (bits == 32)
            {
                if (dib)
                    std::memcpy(row + rc.left() * 4, line + rc.left(), static_cast<std::size_t>(rc.width()) * 4);
                else
                    for (int x = rc.left(); x <= rc.right(); ++x)
                    {
                        const DWORD v = line[x] | 0xFF000000u;
                        std::memcpy(row + x * 4, &v, 4);
                    }
            }
            else if (bits == 24)
                for (int x = rc.left(); x <= rc.right(); ++x)
                {
                    BYTE* p = row + x * 3;
                    const DWORD v = line[x];
                    p[0] = v & 0xFF;
                    p[1] = (v >> 8) & 0xFF;
                    p[2] = (v >> 16) & 0xFF;
                }
            else
                for (int x = rc.left(); x <= rc.right(); ++x)
                    WritePixel(x, y, line[x]);
        }
}

} // namespace win
