/*
 * Turns packed DIBs and existing pictures into new pictures, in plain memory or in GDI DIB
 * sections. ReadPackedShape checks a packed header, and SectionFromPacked uses it before copying
 * the pixels straight into a picture from MakeSection; PictureFromPacked makes its own checks and
 * builds a bottom-up picture in plain memory. MakeSectionCopy starts from a finished picture and
 * also goes through MakeSection. Failure is reported as an empty CDIBPtr, so callers test IsNull.
 * The two section copiers ask for memory that is not cleared, and must therefore fill whole rows,
 * padding included.
 */
#include "ImagingSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Platform/windows/DibSectionForOverwrite.h"
#include "Platform/windows/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace imagingsupport
{
// Fills shape only after all checks have passed, so on false it keeps its old values. No length is
// passed in: the caller must supply at least a whole BITMAPINFOHEADER.
bool ReadPackedShape(const void* packed, PackedShape& shape)
{
    if (!packed)
        return false;
    BITMAPINFOHEADER h;
    // Copied out rather than read through a cast pointer, because the packed block need not be
    // aligned for the structure.
    std::memcpy(&h, packed, sizeof h);
    const int bits = h.biBitCount;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
    if (h.biSize < DIB_HEADER_SIZE || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 || !knownDepth)
        return false;
    shape.width = h.biWidth;
    // The sign of biHeight carries the row order, so it is split in two: -480 gives height 480
    // with topDown true, and 480 gives height 480 with topDown false.
    shape.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    shape.bits = bits;
    shape.colours = DIBNumColors(&h);
    shape.compression = h.biCompression;
    shape.topDown = h.biHeight < 0;
    return true;
}

CDIBPtr SectionFromPacked(const void* packed, bool topDown)
{
    PackedShape shape;
    if (!ReadPackedShape(packed, shape) || shape.compression != BI_RGB)
        return CDIBPtr();
    const int bits = shape.bits;
    // 16 and 64 bits pass ReadPackedShape but are turned away here, since MakeSection has no
    // section for them. PictureFromPacked still takes them.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return CDIBPtr();
    DWORD imageSize = 0;
    if (!DIBImageSizeChecked(shape.width, shape.height, bits, &imageSize))
        return CDIBPtr();
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    const BYTE* from = static_cast<const BYTE*>(packed);
    // The table starts after biSize bytes, not after a fixed 40, so longer headers are skipped
    // whole. With biSize 40 and 256 colours the pixels begin at 40 + 4 * 256 = 1064.
    const auto* table = reinterpret_cast<const RGBQUAD*>(from + h.biSize);
    // Every row is written below, so the section is not zeroed first.
    CDIBPtr copy = MakeSection(shape.width, shape.height, bits, shape.colours, shape.colours ? table : nullptr,
                               topDown, SectionFill::Overwrite);
    if (copy.IsNull())
        return copy;
    const BYTE* pixels = from + h.biSize + 4 * SIZE_T(shape.colours);
    const SIZE_T stride = imageSize / DWORD(shape.height);
    const SIZE_T outStride = copy->GetStride();
    BYTE* const bitsOut = copy->GetBits();
    const int rows = shape.height;
    // Rows of one length in one order: the pixels are copied in one piece.
    if (stride == outStride && shape.topDown == topDown)
    {
        std::memcpy(bitsOut, pixels, stride * SIZE_T(rows));
        return copy;
    }
    // The strides may differ, so only the bytes both rows have are copied.
    const SIZE_T rowBytes = stride < outStride ? stride : outStride;
    for (int row = 0; row < rows; ++row)
    {
        // Row `row` counted from the top in each picture's own memory order.
        const BYTE* in = pixels + SIZE_T(shape.topDown ? row : rows - 1 - row) * stride;
        // When the two orders differ this flips the picture: with 3 rows, a top-down source and a
        // bottom-up copy, row 0 is read from offset 0 and written at 2 * outStride.
        BYTE* out = bitsOut + SIZE_T(topDown ? row : rows - 1 - row) * outStride;
        std::memcpy(out, in, rowBytes);
        // Clears what the source row did not cover, because the memory was requested with
        // SectionFill::Overwrite. With strides 12 and 16, 12 bytes are copied and 4 zeroed.
        std::memset(out + rowBytes, 0, outStride - rowBytes);
    }
    return copy;
}

// Takes the same headers as ReadPackedShape but does not look at biCompression, which is carried
// over into the new header.
CDIBPtr PictureFromPacked(const void* packed)
{
    if (!packed)
        return CDIBPtr();
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    const int bits = h.biBitCount;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
    if (h.biSize < DIB_HEADER_SIZE || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 || !knownDepth)
        return CDIBPtr();
    DWORD imageSize = 0;
    if (!DIBImageSizeChecked(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, bits, &imageSize))
        return CDIBPtr();
    const int colours = DIBNumColors(&h);
    // Taken before the two allocations, so a factory that is not valid leaves nothing to free.
    CDIBFactoryLock factory;
    if (!factory.IsValid())
        return CDIBPtr();
    BITMAPINFOHEADER* header = nullptr;
    BYTE* buffer = nullptr;
    try
    {
        header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(DIB_HEADER_SIZE + 4 * SIZE_T(colours)));
        buffer = AllocDIBMemory(imageSize);
    }
    catch (const std::bad_alloc&)
    {
        // If the second allocation threw, header holds the first block; if the first threw, header
        // is still null. The pixel buffer never needs freeing here, as its allocation is the last
        // step that can land in this handler.
        FreeDIBMemory(header);
        return CDIBPtr();
    }
    const BYTE* from = static_cast<const BYTE*>(packed);
    std::memcpy(header, &h, sizeof h);
    // Only the basic header is kept, so biSize must be cut to match; otherwise the colour table
    // would be looked for behind fields that were not copied.
    header->biSize = DIB_HEADER_SIZE;
    header->biSizeImage = imageSize;
    std::memcpy(DIBColorTable(header), from + h.biSize, 4 * SIZE_T(colours));
    // Kept bottom-up, as every routine here expects.
    const BYTE* pixels = from + h.biSize + 4 * SIZE_T(colours);
    if (h.biHeight < 0)
    {
        const LONG rows = -h.biHeight;
        const SIZE_T stride = imageSize / DWORD(rows);
        for (LONG r = 0; r < rows; ++r)
            std::memcpy(buffer + SIZE_T(rows - 1 - r) * stride, pixels + SIZE_T(r) * stride, stride);
        // The rows were just reversed, so the height must turn positive or the picture would be
        // read upside down.
        header->biHeight = rows;
    }
    else
        std::memcpy(buffer, pixels, imageSize);
    return factory->GetDIBFromHeader(header, buffer);
}

// Makes a real DIB section only for a bottom-up request at 1, 4, 8, 24 or 32 bits; a top-down
// request gets plain memory even at those depths. With SectionFill::Overwrite the pixels are
// undefined until the caller writes them.
CDIBPtr MakeSection(int width, int height, int bitsPerPixel, int colours, const RGBQUAD* table, bool topDown,
                    SectionFill fill)
{
    CDIBFactoryLock factory;
    if (!factory.IsValid() || width <= 0 || height <= 0)
        return CDIBPtr();
    const bool sectionDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ||
                              bitsPerPixel == 32;
    if (!sectionDepth || topDown)
    {
        // Plain memory; a top-down request is kept in the header's sign.
        CDIBPtr picture = factory->GetDIB(width, height, bitsPerPixel, colours, table, nullptr, FALSE);
        if (!picture.IsNull() && topDown)
            picture->GetInfoHeader()->biHeight = -height;
        if (!picture.IsNull() && fill == SectionFill::Zero)
            std::memset(picture->GetBits(), 0, picture->GetImageSize());
        return picture;
    }
    // The header and colour table on the stack: one of these is made for
    // every picture decoded.
    alignas(BITMAPINFOHEADER) BYTE info[DIB_HEADER_SIZE + 4 * 256] = {};
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info);
    h->biSize = DIB_HEADER_SIZE;
    h->biWidth = width;
    h->biHeight = topDown ? -height : height;
    h->biPlanes = 1;
    h->biBitCount = WORD(bitsPerPixel);
    h->biCompression = BI_RGB;
    h->biClrUsed = bitsPerPixel <= 8 ? DWORD(colours) : 0;
    // The stack block has room for 256 entries, so a larger count is cut to that. Without a table
    // the entries stay zero.
    if (table && colours > 0 && bitsPerPixel <= 8)
        std::memcpy(info + DIB_HEADER_SIZE, table, 4 * SIZE_T(colours > 256 ? 256 : colours));
    void* bits = nullptr;
    const auto* sectionInfo = reinterpret_cast<BITMAPINFO*>(info);
    // DIB_RGB_COLORS means the table holds colour values, not palette indices, so no device
    // context is needed.
    HBITMAP section = fill == SectionFill::Zero
                          ? CreateDIBSection(nullptr, sectionInfo, DIB_RGB_COLORS, &bits, nullptr, 0)
                          : win::CreateDIBSectionForOverwrite(sectionInfo, &bits);
    if (!section)
        return CDIBPtr();
    CDIBPtr picture = factory->CreateFromBitmap(section);
    if (picture.IsNull())
    {
        // Without a picture nothing else holds the bitmap, so it is deleted here. Once a picture
        // exists the handle is left alone.
        DeleteObject(section);
        return CDIBPtr();
    }
    // A new section's bits are zero unless asked otherwise.
    return picture;
}

CDIBPtr MakeSectionCopy(const CDIBPtr& source, bool topDown)
{
    if (source.IsNull())
        return CDIBPtr();
    const CDIB& s = *source;
    // Every row is written below, so the section is not zeroed first.
    CDIBPtr copy = MakeSection(s.GetWidth(), s.GetHeight(), s.GetBitCount(), s.GetNumColors(), s.GetPalette(),
                               topDown, SectionFill::Overwrite);
    if (copy.IsNull())
        return copy;
    // The order is read from the header's sign, as GetHeight is used below as a plain row count.
    const bool sourceTopDown = s.GetInfoHeader()->biHeight < 0;
    const DWORD stride = s.GetStride();
    const int h = s.GetHeight();
    for (int row = 0; row < h; ++row)
    {
        // Row `row` counted from the top in each picture's own memory order.
        const BYTE* from = s.GetBits() + SIZE_T(sourceTopDown ? row : h - 1 - row) * stride;
        BYTE* to = copy->GetBits() + SIZE_T(topDown ? row : h - 1 - row) * copy->GetStride();
        const DWORD rowBytes = stride < copy->GetStride() ? stride : copy->GetStride();
        std::memcpy(to, from, rowBytes);
        std::memset(to + rowBytes, 0, copy->GetStride() - rowBytes);
    }
    // MakeSection is not told the compression, so these two tags are carried over afterwards;
    // without them the copy's header would no longer describe its pixels as the source's does.
    if (s.GetInfoHeader()->biCompression == BI_GREY16 || s.GetInfoHeader()->biCompression == BI_RGB16)
        copy->GetInfoHeader()->biCompression = s.GetInfoHeader()->biCompression;
    return copy;
}
} // namespace imagingsupport
