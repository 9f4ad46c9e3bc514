/*
 * Converts pictures and raw bitmap data between pixel formats. IP_ConvertBits works on a header
 * and bits through CBitsConverter, which covers targets up to 24 bits plus widening to 64;
 * IP_ConvertDIB works on pictures and sends 16-bit-sample and 32-bit sources through ConvertRows
 * with a row kernel, often with a 24-bit picture as a middle step. When nothing needs converting,
 * both hand back the source itself and not a copy. A failed or cancelled conversion yields 0 or a
 * null picture. The remaining functions rank formats by distance and separate, join or flatten
 * alpha.
 */
#include "Common/imaging/PixelFormatConversion.h"

#include "Common/imaging/ColorCubeQuantizer.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/MedianCutQuantizer.h"

#include "PixelRows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// ---- the distance table ---------------------------------------------------------------

const int kTableCodes[10] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136};

// Distance from the row's format to the column's; a negative entry is lossy.
const int kDistance[10][10] = {
    /* 37  */ {0, 1, 2, -9, -7, -5, -6, -8, -4, -3},
    /* 40  */ {-2, 0, 1, -9, -7, -5, -6, -8, -4, -3},
    /* 48  */ {-2, -1, 0, -9, -7, -6, -5, -8, -4, -3},
    /* 65  */ {7, 8, 9, 0, 2, 4, 6, 1, 3, 5},
    /* 68  */ {5, 6, 7, -9, 0, 2, 4, -8, 1, 3},
    /* 72  */ {-5, 3, 4, -9, -7, 0, 2, -8, -6, 1},
    /* 80  */ {-5, -4, 1, -9, -7, -2, 0, -8, -6, -3},
    /* 129 */ {-5, 3, 4, -9, -8, -6, -7, 0, 1, 2},
    /* 132 */ {-4, 2, 3, -9, -7, -5, -6, -8, 0, 1},
    /* 136 */ {-3, 1, 2, -9, -7, -4, -5, -8, -6, 0},
};

// The position found serves as both row and column of kDistance, so the order of kTableCodes must
// match the table in both directions. Codes outside the list give -1.
int TableIndex(int code)
{
    for (int i = 0; i < 10; ++i)
        if (kTableCodes[i] == code)
            return i;
    return -1;
}

// ---- formats ----------------------------------------------------------------------------

int BitCountOf(int code)
{
    // Depth alone does not identify a format: PF_RGB555 and PF_GREY16 both have 16 bits, so
    // callers have to pass the code along as well.
    switch (code)
    {
    case PF_GREY1:
    case PF_PAL1:
        return 1;
    case PF_GREY4:
    case PF_PAL4:
        return 4;
    case PF_GREY8:
    case PF_PAL8:
        return 8;
    case PF_RGB555:
    case PF_GREY16:
        return 16;
    case PF_RGB24:
        return 24;
    case PF_RGBA32:
        return 32;
    // PF_RGB48 is stored as four 16-bit words per pixel, hence 64.
    case PF_RGB48:
        return 64;
    // Callers read 0 as an unknown format.
    default:
        return 0;
    }
}

bool IsIndexed(int code)
{
    // Grey formats up to 8 bits count as indexed too, since their pixels are looked up in the
    // colour table like those of the palette formats.
    return code == PF_GREY1 || code == PF_GREY4 || code == PF_GREY8 || code == PF_PAL1 || code == PF_PAL4 ||
           code == PF_PAL8;
}

// Formats whose rows expand to 24 bits.
bool IsExpandable(int code)
{
    // The 32-bit format and those with 16-bit samples are left out, so CBitsConverter::Run refuses
    // them as sources.
    return code == PF_RGB555 || code == PF_RGB24 || IsIndexed(code);
}

// Blocks that a failed or cancelled conversion frees.
struct OutBlocks
{
    // A successful conversion takes both pointers out and leaves null behind, so the destructor
    // releases only what was not handed over.
    BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;
    ~OutBlocks()
    {
        FreeDIBMemory(header);
        FreeDIBMemory(bits);
    }
};

// One conversion on raw data: the source as read, the target being written.
class CBitsConverter
{
public:
    CBitsConverter(int from, const BITMAPINFOHEADER* header, const BYTE* bits, int to, IP_ProgressCallback progress,
                   void* data)
        : from_(from), to_(to), header_(header), bits_(bits), progress_(progress), data_(data)
    {
        // Widened before the negation, because the most negative LONG has no positive counterpart
        // in that type. Rows are walked in storage order, and the sign of the height matters only
        // in the header that is written.
        width_ = header->biWidth < 0 ? -static_cast<long long>(header->biWidth) : header->biWidth;
        height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
        sourceStride = DibRowBytes(static_cast<LONG>(width_), header->biBitCount);
        // A full 256-entry copy of the source table, zero past its length, so
        // that any index byte reads a defined colour.
        const int entries = DIBNumColors(header);
        const RGBQUAD* table = DIBColorTable(header);
        // Zero for sources without indices, which leaves both lookup tables all zero.
        sourceColors = IsIndexed(from) ? entries : 0;
        for (int i = 0; i < 256; ++i)
        {
            RGBQUAD q = i < sourceColors ? table[i] : RGBQUAD{0, 0, 0, 0};
            // The same colours are kept twice: table_ as blue, green, red bytes for expanding
            // pixels, and palette_ as entries that can be written to the target.
            table_[i][0] = q.rgbBlue;
            table_[i][1] = q.rgbGreen;
            table_[i][2] = q.rgbRed;
            palette_[i] = q;
        }
    }

    bool Run(const RGBQUAD* palette, int paletteCount);

    // Public so that IP_ConvertBits can take the finished blocks.
    OutBlocks out;

private:
    bool Allocate(int paletteRoom);
    BYTE* OutRow(int y) { return out.bits + static_cast<size_t>(y) * targetStride; }
    const BYTE* InRow(int y) const { return bits_ + static_cast<size_t>(y) * sourceStride; }
    // Without a callback the work goes on. A callback that returns 0 cancels, and each row loop
    // then returns false.
    bool Report(int done, int total) { return !progress_ || progress_(data_, done, total) != 0; }
    void SetPalette(const RGBQUAD* entries, int count);
    void ExpandRow(int y, BYTE* row24);
    void ZeroTail(BYTE* row, size_t used);

    bool CopyRows();
    bool ExpandTo24();
    bool ExpandTo48();
    bool To555();
    bool ToGrey8();
    bool MapToFixed(const RGBQUAD* map, int count, int bits);
    bool TwoPass(int colors, int bits);
    bool Unpack(int bits);
    bool FourBitFromOneBit();

    int from_, to_;
    // The header and bits are borrowed from the caller and must stay valid for the whole run.
    const BITMAPINFOHEADER* header_;
    const BYTE* bits_;
    IP_ProgressCallback progress_;
    void* data_;
    long long width_ = 0, height = 0;
    DWORD sourceStride = 0, targetStride = 0;
    int sourceColors = 0;
    BYTE table_[256][3];
    RGBQUAD palette_[256];
};

// Reserves the target header with room for paletteRoom colours in one block and the pixels in a
// second one. A header already obtained when the pixel block fails stays in out and is freed with
// the converter.
bool CBitsConverter::Allocate(int paletteRoom)
{
    const int bits = BitCountOf(to_);
    DWORD size = 0;
    if (!DIBImageSizeChecked(static_cast<LONG>(width_), static_cast<LONG>(height), bits, &size))
        return false;
    try
    {
        const size_t headerBytes = DIB_HEADER_SIZE + sizeof(RGBQUAD) * static_cast<size_t>(paletteRoom);
        out.header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(headerBytes));
        std::memset(out.header, 0, headerBytes);
        out.bits = AllocDIBMemory(size);
    }
    catch (...)
    {
        return false;
    }
    BITMAPINFOHEADER* h = out.header;
    h->biSize = DIB_HEADER_SIZE;
    // Width and height keep their signs, so a top-down source gives a top-down target without any
    // row being moved.
    h->biWidth = header_->biWidth;
    h->biHeight = header_->biHeight;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    // The 64-bit layout carries its own compression mark; the others are plain BI_RGB.
    h->biCompression = to_ == PF_RGB48 ? BI_RGB16 : BI_RGB;
    targetStride = DibRowBytes(static_cast<LONG>(width_), static_cast<WORD>(bits));
    return true;
}

// The count is not checked against the room reserved by Allocate, so callers have to keep it
// within the paletteRoom they asked for.
void CBitsConverter::SetPalette(const RGBQUAD* entries, int count)
{
    std::memcpy(DIBColorTable(out.header), entries, sizeof(RGBQUAD) * static_cast<size_t>(count));
    out.header->biClrUsed = out.header->biClrImportant = static_cast<DWORD>(count);
}

void CBitsConverter::ZeroTail(BYTE* row, size_t used)
{
    // Clears the padding at the end of a row. A 24-bit row of 5 pixels uses 15 bytes of a 16-byte
    // stride, so one byte is cleared.
    if (used < targetStride)
        std::memset(row + used, 0, targetStride - used);
}

// The common first step of most conversions: whatever the source, the row leaves as width * 3
// bytes in blue, green, red order. The default branch assumes an indexed source, which Run ensures
// through IsExpandable.
void CBitsConverter::ExpandRow(int y, BYTE* row24)
{
    const int w = static_cast<int>(width_);
    switch (from_)
    {
    case PF_RGB555:
        pixelrows::Row555To24(InRow(y), row24, w);
        break;
    case PF_RGB24:
        std::memcpy(row24, InRow(y), static_cast<size_t>(w) * 3);
        break;
    default:
        pixelrows::IndicesTo24(InRow(y), BitCountOf(from_), table_, row24, w);
        break;
    }
}

// For sources whose pixels already have the target layout. The colour table is not touched, so Run
// calls SetPalette beforehand for indexed targets.
bool CBitsConverter::CopyRows()
{
    const size_t rowBytes = std::min(sourceStride, targetStride);
    for (int y = 0; y < height; ++y)
    {
        std::memcpy(OutRow(y), InRow(y), rowBytes);
        ZeroTail(OutRow(y), rowBytes);
        // Progress counts from 0, so the last call reports height - 1 and the total itself is not
        // reached.
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

bool CBitsConverter::ExpandTo24()
{
    const size_t used = static_cast<size_t>(width_) * 3;
    for (int y = 0; y < height; ++y)
    {
        // Expands straight into the target row, with no buffer in between.
        ExpandRow(y, OutRow(y));
        ZeroTail(OutRow(y), used);
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

bool CBitsConverter::ExpandTo48()
{
    std::vector<BYTE> row24(static_cast<size_t>(width_) * 3);
    for (int y = 0; y < height; ++y)
    {
        ExpandRow(y, row24.data());
        // No tail to clear here: at 8 bytes per pixel a row ends on a DWORD boundary by itself.
        pixelrows::Row24To48(row24.data(), OutRow(y), static_cast<int>(width_));
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

bool CBitsConverter::To555()
{
    const int w = static_cast<int>(width_);
    // Indexed and 24-bit sources alike pass through this one row buffer before they are reduced.
    std::vector<BYTE> row24(static_cast<size_t>(w) * 3);
    CColorCubeQuantizer cube(32768, 3, w, 24, nullptr); // 32 levels per channel, ordered dither
    for (int y = 0; y < height; ++y)
    {
        ExpandRow(y, row24.data());
        cube.MapRow(row24.data(), OutRow(y), y, 0, -1);
        ZeroTail(OutRow(y), static_cast<size_t>(w) * 2);
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

// Writes a palette in which entry i is grey level i, so a stored index is the grey value itself.
// For indexed sources the grey of each of the 256 possible entries is worked out once in
// greyOfIndex, and the pixels then need a lookup only.
bool CBitsConverter::ToGrey8()
{
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    SetPalette(ramp, 256);
    BYTE greyOfIndex[256];
    for (int i = 0; i < 256; ++i)
        greyOfIndex[i] = static_cast<BYTE>(pixelrows::GreyOf(table_[i][0], table_[i][1], table_[i][2]));
    const int w = static_cast<int>(width_);
    const int h = static_cast<int>(height);
    const size_t used = static_cast<size_t>(w);
    // Only the 555 source needs the detour through 24 bits; for the others the buffer stays empty.
    std::vector<BYTE> row24(from_ == PF_RGB555 ? static_cast<size_t>(w) * 3 : 0);
    auto rowKernel = [&](int y) {
        BYTE* o = OutRow(y);
        if (from_ == PF_RGB24)
            pixelrows::BGRToGrey(InRow(y), o, w);
        else if (from_ == PF_RGB555)
        {
            pixelrows::Row555To24(InRow(y), row24.data(), w);
            pixelrows::BGRToGrey(row24.data(), o, w);
        }
        else
            pixelrows::IndicesToGrey(InRow(y), BitCountOf(from_), greyOfIndex, o, w);
        ZeroTail(o, used);
    };
    for (int y = 0; y < h; ++y)
    {
        rowKernel(y);
        if (!Report(y, h))
            return false;
    }
    return true;
}

// Maps every row to a fixed palette with error diffusion and packs it.
bool CBitsConverter::MapToFixed(const RGBQUAD* map, int count, int bits)
{
    const int w = static_cast<int>(width_);
    const int h = static_cast<int>(height);
    std::vector<BYTE> colours(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i)
    {
        // The quantizer takes the fixed colours as packed blue, green, red triples.
        colours[3 * i] = map[i].rgbBlue;
        colours[3 * i + 1] = map[i].rgbGreen;
        colours[3 * i + 2] = map[i].rgbRed;
    }
    CMedianCutQuantizer q(count, TRUE, w, colours.data());
    RGBQUAD written[256];
    // The argument is evaluated before SetPalette starts, so written is filled by then, and its
    // return value is the number of entries. Taking the palette back from q keeps it in step with
    // the indices that MapRow produces.
    SetPalette(written, q.GetColorMap(written));
    std::vector<BYTE> row24(static_cast<size_t>(w) * 3), indices(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
    {
        ExpandRow(y, row24.data());
        // MapRow gets no row number, so the rows have to be handed over in order.
        q.MapRow(row24.data(), indices.data());
        if (bits == 8)
        {
            std::memcpy(OutRow(y), indices.data(), static_cast<size_t>(w));
            ZeroTail(OutRow(y), static_cast<size_t>(w));
        }
        else
        {
            pixelrows::PackIndices(indices.data(), bits, OutRow(y), w, static_cast<int>(targetStride));
        }
        // The scale is the one of TwoPass, whose first half has no counterpart here: with 100 rows
        // the reports run from 100 to 199 out of 200.
        if (!Report(h + y, 2 * h))
            return false;
    }
    return true;
}

// Histogram of every row, median cut to at most `colors`, then mapping.
bool CBitsConverter::TwoPass(int colors, int bits)
{
    const int w = static_cast<int>(width_);
    const int h = static_cast<int>(height);
    CMedianCutQuantizer q(colors, TRUE, w, nullptr);
    std::vector<BYTE> row24(static_cast<size_t>(w) * 3), indices(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
    {
        ExpandRow(y, row24.data());
        // First pass: every row enters the histogram before a colour is chosen, so the source is
        // expanded twice in all.
        q.AddRow(row24.data());
        if (!Report(y, 2 * h))
            return false;
    }
    // Belongs between the last AddRow and the first MapRow, since the palette depends on the
    // complete histogram.
    q.SelectColors();
    RGBQUAD written[256];
    SetPalette(written, q.GetColorMap(written));
    for (int y = 0; y < h; ++y)
    {
        ExpandRow(y, row24.data());
        q.MapRow(row24.data(), indices.data());
        if (bits == 8)
        {
            std::memcpy(OutRow(y), indices.data(), static_cast<size_t>(w));
            ZeroTail(OutRow(y), static_cast<size_t>(w));
        }
        else
        {
            pixelrows::PackIndices(indices.data(), bits, OutRow(y), w, static_cast<int>(targetStride));
        }
        if (!Report(h + y, 2 * h))
            return false;
    }
    return true;
}

// 1- or 4-bit indices to one byte each, with the source's palette.
bool CBitsConverter::Unpack(int bits)
{
    // Indices keep their values, so the source entries can be copied as they are. The target has
    // room for 256, but biClrUsed shows just the entries the source had.
    SetPalette(palette_, std::min(sourceColors, 256));
    const int w = static_cast<int>(width_);
    for (int y = 0; y < height; ++y)
    {
        pixelrows::UnpackIndices(InRow(y), bits, OutRow(y), w);
        ZeroTail(OutRow(y), static_cast<size_t>(w));
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

// Each bit becomes a 4-bit index 0 or 1; the palette is the source's two entries.
bool CBitsConverter::FourBitFromOneBit()
{
    // The source table was padded with zeros on reading, so a table with one entry still gives a
    // defined second colour, black.
    SetPalette(palette_, 2);
    const int w = static_cast<int>(width_);
    std::vector<BYTE> indices(static_cast<size_t>(w));
    for (int y = 0; y < height; ++y)
    {
        pixelrows::UnpackIndices(InRow(y), 1, indices.data(), w);
        pixelrows::PackIndices(indices.data(), 4, OutRow(y), w, static_cast<int>(targetStride));
        if (!Report(y, static_cast<int>(height)))
            return false;
    }
    return true;
}

// Chooses the route by target format. Each case first checks the source, then allocates with the
// palette room its own route can fill at most; on false the caller discards the converter, and
// that frees whatever was allocated.
bool CBitsConverter::Run(const RGBQUAD* palette, int paletteCount)
{
    const int from = from_;
    switch (to_)
    {
    case PF_RGB555:
        if (!IsExpandable(from) || !Allocate(0))
            return false;
        return from == PF_RGB555 ? CopyRows() : To555();

    case PF_RGB24:
        if (!IsExpandable(from) || !Allocate(0))
            return false;
        return from == PF_RGB24 ? CopyRows() : ExpandTo24();

    case PF_RGB48:
        if (!IsExpandable(from) || !Allocate(0))
            return false;
        return ExpandTo48();

    case PF_GREY1:
    case PF_PAL1: {
        if (!IsExpandable(from) || !Allocate(2))
            return false;
        // Reached only when the caller passed a palette, as IP_ConvertBits returns equal formats
        // early otherwise. The source palette is kept here and the passed one is not used.
        if (to_ == PF_PAL1 && from == PF_PAL1)
        {
            SetPalette(palette_, 2);
            return CopyRows();
        }
        const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        return MapToFixed(blackWhite, 2, 1);
    }

    case PF_GREY4: {
        if (!IsExpandable(from) || !Allocate(16))
            return false;
        // The two source colours are carried over unchanged. PF_PAL1 takes the longer way below,
        // because its colours need not be grey.
        if (from == PF_GREY1)
            return FourBitFromOneBit();
        if (from == PF_GREY4)
        {
            SetPalette(palette_, std::min(sourceColors, 16));
            return CopyRows();
        }
        RGBQUAD greys[16];
        // Sixteen even steps over the whole range: 17 * 15 = 255.
        for (int i = 0; i < 16; ++i)
            greys[i] = RGBQUAD{static_cast<BYTE>(17 * i), static_cast<BYTE>(17 * i), static_cast<BYTE>(17 * i), 0};
        return MapToFixed(greys, 16, 4);
    }

    case PF_GREY8:
        if (!IsExpandable(from) || !Allocate(256))
            return false;
        return ToGrey8();

    case PF_PAL4:
    case PF_PAL8: {
        const int bits = to_ == PF_PAL4 ? 4 : 8;
        const int most = to_ == PF_PAL4 ? 16 : 256;
        if (!IsExpandable(from) || !Allocate(most))
            return false;
        if (palette)
        {
            // A count of 0 or less means a full palette, so the array must then hold 16 or 256
            // entries. Larger counts are cut: 300 becomes 256 for PF_PAL8.
            const int count = paletteCount > 0 ? std::min(paletteCount, most) : most;
            return MapToFixed(palette, count, bits);
        }
        const int wanted = paletteCount > 0 ? std::min(paletteCount, most) : most;
        // For true colour sources the requested count limits PF_PAL8 only; PF_PAL4 gets up to 16
        // colours regardless.
        if (from == PF_RGB555 || from == PF_RGB24)
            return TwoPass(to_ == PF_PAL4 ? 16 : wanted, bits);
        if (to_ == PF_PAL4)
        {
            // Up to 256 colours have to fit into 16 or fewer, so these need a new palette.
            if (from == PF_GREY8 || from == PF_PAL8)
                return TwoPass(wanted, 4);
            if (from == PF_GREY1 || from == PF_PAL1)
                return FourBitFromOneBit();
            SetPalette(palette_, std::min(sourceColors, 16)); // 68 and 132
            return CopyRows();
        }
        if (from == PF_GREY8 || from == PF_PAL8)
        {
            // The same layout under another code: indices and colours stay as they were.
            SetPalette(palette_, sourceColors);
            return CopyRows();
        }
        return Unpack(BitCountOf(from)); // 65, 68, 129, 132
    }

    default:
        return false;
    }
}

} // namespace

// Splits a table entry into a size and a lossy flag: from 37 to 65 the entry is -9, giving
// distance 9 with *lossy set to 1. A result of -1 means there is no distance, not a loss of 1. The
// 32-bit format is outside the table and has a distance to itself only.
int IP_FormatDistance(int from, int to, int* lossy)
{
    if (lossy)
        *lossy = 0;
    if (from == PF_RGBA32 || to == PF_RGBA32)
        return from == to ? 0 : -1;
    const int row = TableIndex(from), column = TableIndex(to);
    if (row < 0 || column < 0)
        return -1;
    const int entry = kDistance[row][column];
    if (entry < 0 && lossy)
        *lossy = 1;
    return entry < 0 ? -entry : entry;
}

// Within each table row the lossless entries are smaller in size than the lossy ones, so the
// smallest distance prefers a lossless format if the list has one. For wanted 72 and the list 80,
// 40, 37 the distances are 2, 3 and 5, and 80 wins. Formats without a distance are passed over; if
// none is left, the result is -1.
int IP_PickBestFormat(int wanted, const int* list, int count)
{
    int best = -1;
    int bestDistance = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        const int d = IP_FormatDistance(wanted, list[i], nullptr);
        if (d != -1 && (best == -1 || d < bestDistance))
        {
            best = list[i];
            bestDistance = d;
        }
    }
    return best;
}

// On success there are two kinds of result. Equal formats return the source pointers themselves,
// so a caller must compare them before freeing anything; otherwise the caller receives two newly
// allocated blocks.
int IP_ConvertBits(int fromCode, const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, int toCode,
                   BITMAPINFOHEADER** outHeader, BYTE** outBits, IP_ProgressCallback progress, void* progressData,
                   const RGBQUAD* palette, int paletteCount)
{
    if (!outHeader || !outBits)
        return 0;
    *outHeader = nullptr;
    *outBits = nullptr;
    // Both outputs are null from here on, so each failure below leaves them that way.
    if (!sourceHeader || !sourceBits)
        return 0;
    // An indexed picture with a palette given is not returned as it is, because its colours may
    // have to be mapped to that palette.
    if (fromCode == toCode && (sourceHeader->biBitCount > 8 || !palette))
    {
        *outHeader = const_cast<BITMAPINFOHEADER*>(sourceHeader);
        *outBits = const_cast<BYTE*>(sourceBits);
        return 1;
    }
    // The rows are read as the code says: a header of another depth would be
    // read past its end.
    if (BitCountOf(fromCode) == 0 || sourceHeader->biBitCount != BitCountOf(fromCode))
        return 0;
    if (!DIBImageSizeChecked(sourceHeader->biWidth, sourceHeader->biHeight, sourceHeader->biBitCount, nullptr))
        return 0;
    CBitsConverter converter(fromCode, sourceHeader, sourceBits, toCode, progress, progressData);
    // On failure the converter's destructor frees any blocks already allocated.
    if (!converter.Run(palette, paletteCount))
        return 0;
    *outHeader = std::exchange(converter.out.header, nullptr);
    *outBits = std::exchange(converter.out.bits, nullptr);
    return 1;
}

namespace
{

// IP_ConvertBits on a picture, the result made into a picture by the factory.
CDIBPtr ConvertBitsToDIB(CDIBFactoryLock& factory, const CDIBPtr& source, int from, int to,
                         IP_ProgressCallback progress, void* data, const RGBQUAD* palette, int paletteCount)
{
    const CDIB* picture = source.GetSafeDIB();
    BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;
    if (!IP_ConvertBits(from, picture->GetInfoHeader(), picture->GetBits(), to, &header, &bits, progress, data,
                        palette, paletteCount))
        return {};
    // Equal pointers mean that nothing was converted and the blocks still belong to the picture,
    // so they must not be wrapped a second time.
    if (header == picture->GetInfoHeader())
        return source;
    return factory->GetDIBFromHeader(header, bits);
}

using RowKernel = void (*)(const BYTE*, BYTE*, int);

// Selects both the depth and the factory call in ConvertRows, which grey and colour targets do not
// share.
enum class Target
{
    Rgb24,
    Rgb48,
    Grey16,
    Grey8,
};

// Walks the rows of `source` into a new picture of the target's layout.
CDIBPtr ConvertRows(const CDIBPtr& source, bool (*accepts)(const CDIB*), Target target, RowKernel kernel,
                    IP_ProgressCallback progress, void* data)
{
    CDIBFactoryLock factory;
    const CDIB* from = source.GetSafeDIB();
    // The predicate is checked before anything is created. It guards the kernel, which reads rows
    // at a fixed pixel size and sees no header.
    if (!factory.IsValid() || !from || !from->GetBits() || !accepts(from))
        return {};
    const int w = from->GetWidth(), h = from->GetHeight();
    CDIBPtr result;
    int bits = 24;
    switch (target)
    {
    case Target::Rgb24:
        result = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
        break;
    case Target::Rgb48:
        bits = 64;
        result = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
        break;
    case Target::Grey16:
        bits = 16;
        result = factory->GetDIB(w, h, 16, 0, nullptr, nullptr, TRUE);
        break;
    case Target::Grey8:
        bits = 8;
        result = factory->GetGreyDIB(w, h, nullptr);
        break;
    }
    if (result.IsNull())
        return {};
    const CDIB* to = result.GetSafeDIB();
    // Bytes that the kernel fills: 5 pixels at 24 bits make 15. The rest of the stride is cleared
    // after each row.
    const size_t used = (static_cast<size_t>(w) * bits + 7) / 8;
    const size_t stride = to->GetStride();
    auto row = [&](int y) {
        BYTE* out = to->GetScanLine(y);
        // Source and target rows are matched by scan line index, and their strides may differ.
        kernel(from->GetScanLine(y), out, w);
        if (used < stride)
            std::memset(out + used, 0, stride - used);
    };
    for (int y = 0; y < h; ++y)
    {
        row(y);
        // On cancel the unfinished picture is dropped and the caller gets a null one.
        if (progress && !progress(data, y, h))
            return {};
    }
    return result;
}

bool IsRGB48(const CDIB* p)
{
    return p->GetPixelFormat() == PF_RGB48;
}
bool IsRGB24(const CDIB* p)
{
    return p->GetPixelFormat() == PF_RGB24;
}
bool IsGrey16(const CDIB* p)
{
    return p->GetPixelFormat() == PF_GREY16;
}
bool IsRGBA32(const CDIB* p)
{
    return p->GetPixelFormat() == PF_RGBA32;
}
bool IsEightBit(const CDIB* p)
{
    // Tests the depth and not the code, so palette pictures pass as well. The kernel receives no
    // colour table, which means each index is taken as the grey level.
    return p->GetBitCount() == 8 && p->GetInfoHeader()->biCompression == BI_RGB;
}

} // namespace

// Picks a route of one or two passes. Pairs with a kernel of their own go directly; other sources
// reach 16-bit samples by way of 24 bits, and sources with 16-bit samples are narrowed to 24 bits
// before they become indexed, grey or 555. With two passes the callback sees the progress start
// again from 0. A 32-bit source converts to itself or to PF_RGB24; other targets give null, as
// CBitsConverter does not accept it.
CDIBPtr IP_ConvertDIB(const CDIBPtr& source, int toCode, IP_ProgressCallback progress, void* progressData,
                      const RGBQUAD* palette, int paletteCount)
{
    CDIBFactoryLock factory;
    const CDIB* picture = source.GetSafeDIB();
    if (!factory.IsValid() || !picture || !picture->GetInfoHeader() || !picture->GetBits())
        return {};
    const int from = picture->GetPixelFormat();
    if (from == toCode && (picture->GetBitCount() > 8 || !palette))
        return source;
    // A 32-bit picture as colour alone: the samples as stored, the alpha dropped.
    if (from == PF_RGBA32 && toCode == PF_RGB24)
        return ConvertRows(source, IsRGBA32, Target::Rgb24, pixelrows::Row32To24, progress, progressData);
    // These two pairs skip the 24-bit step, which would cut their samples to 8 bits.
    if (from == PF_RGB48 && toCode == PF_GREY16)
        return IP_ConvertRGB16ToGrey16(source, progress, progressData);
    if (from == PF_GREY16 && toCode == PF_RGB48)
        return IP_ConvertGrey16ToRGB16(source, progress, progressData);
    if (toCode == PF_RGB48 || toCode == PF_GREY16)
    {
        // Both functions take 24-bit input only, so one pointer serves the direct and the two-step
        // route.
        auto widen = toCode == PF_RGB48 ? IP_ConvertRGB24ToRGB16 : IP_ConvertRGB24ToGrey16;
        if (from == PF_RGB24)
            return widen(source, progress, progressData);
        CDIBPtr rgb = ConvertBitsToDIB(factory, source, from, PF_RGB24, progress, progressData, nullptr, 0);
        return rgb.IsNull() ? CDIBPtr() : widen(rgb, progress, progressData);
    }
    if (from == PF_RGB48 || from == PF_GREY16)
    {
        CDIBPtr rgb = from == PF_RGB48 ? IP_ConvertRGB16To24(source, progress, progressData)
                                       : IP_ConvertGrey16To24(source, progress, progressData);
        // Stops here if the first pass failed or was cancelled, or if 24 bits were the goal.
        if (rgb.IsNull() || toCode == PF_RGB24)
            return rgb;
        return ConvertBitsToDIB(factory, rgb, PF_RGB24, toCode, progress, progressData, palette, paletteCount);
    }
    return ConvertBitsToDIB(factory, source, from, toCode, progress, progressData, palette, paletteCount);
}

// Like the wrappers below, this fixes the accepted source, the target layout and the row kernel
// for ConvertRows. A source in another format gives a null picture.
CDIBPtr IP_ConvertRGB16To24(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsRGB48, Target::Rgb24, pixelrows::Row48To24, progress, progressData);
}

CDIBPtr IP_ConvertRGB24ToRGB16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsRGB24, Target::Rgb48, pixelrows::Row24To48, progress, progressData);
}

CDIBPtr IP_ConvertGrey8ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsEightBit, Target::Grey16, pixelrows::Grey8To16, progress, progressData);
}

CDIBPtr IP_ConvertRGB24ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsRGB24, Target::Grey16, pixelrows::RGB24ToGrey16, progress, progressData);
}

CDIBPtr IP_ConvertGrey16To24(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsGrey16, Target::Rgb24, pixelrows::Grey16To24, progress, progressData);
}

CDIBPtr IP_ConvertGrey16ToGrey8(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsGrey16, Target::Grey8, pixelrows::Grey16To8, progress, progressData);
}

CDIBPtr IP_ConvertGrey16ToRGB16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsGrey16, Target::Rgb48, pixelrows::Grey16ToRGB16, progress, progressData);
}

CDIBPtr IP_ConvertRGB16ToGrey16(const CDIBPtr& source, IP_ProgressCallback progress, void* progressData)
{
    return ConvertRows(source, IsRGB48, Target::Grey16, pixelrows::RGB16ToGrey16, progress, progressData);
}

// Brings 16-bit samples down to 24-bit colour and leaves other formats alone, reporting TRUE for
// them. The caller's picture is replaced only after the conversion succeeded, so on FALSE it is
// unchanged.
BOOL IP_MakeDisplayable(CDIBPtr& picture, IP_ProgressCallback progress, void* progressData)
{
    if (picture.IsNull())
        return FALSE;
    CDIBPtr converted;
    if (picture->GetPixelFormat() == PF_RGB48)
        converted = IP_ConvertRGB16To24(picture, progress, progressData);
    else if (picture->GetPixelFormat() == PF_GREY16)
        converted = IP_ConvertGrey16To24(picture, progress, progressData);
    else
        return TRUE;
    if (converted.IsNull())
        return FALSE;
    picture = converted;
    return TRUE;
}

// Differs from IP_MakeDisplayable in the grey case: PF_GREY16 becomes 8-bit grey here and 24-bit
// colour there. Pictures without high depth count as done and return 1. On 0 the picture keeps its
// old content.
int IP_ReduceSampleDepth(CDIBPtr& picture, IP_ProgressCallback progress, void* progressData)
{
    if (picture.IsNull())
        return 0;
    if (!picture->IsHighBitDepth())
        return 1;
    CDIBPtr reduced;
    switch (picture->GetPixelFormat())
    {
    case PF_RGB48:
        reduced = IP_ConvertRGB16To24(picture, progress, progressData);
        break;
    case PF_GREY16:
        reduced = IP_ConvertGrey16ToGrey8(picture, progress, progressData);
        break;
    default:
        return 1;
    }
    if (reduced.IsNull())
        return 0;
    picture = reduced;
    return 1;
}

void IP_Row32To24(const BYTE* in, BYTE* out, int count)
{
    pixelrows::Row32To24(in, out, count);
}

void IP_Row32OverColour(const BYTE* in, BYTE* out, int count, COLORREF matte)
{
    // The matte is taken apart once, before the loop; the pixels follow in blue, green, red, alpha
    // order.
    const BYTE mb = GetBValue(matte), mg = GetGValue(matte), mr = GetRValue(matte);
    for (int x = 0; x < count; ++x, in += 4, out += 3)
    {
        const BYTE a = in[3];
        out[0] = IP_SampleOverColour(in[0], a, mb);
        out[1] = IP_SampleOverColour(in[1], a, mg);
        out[2] = IP_SampleOverColour(in[2], a, mr);
    }
}

// The conversion to 24 bits supplies a picture of the right size holding the samples as stored;
// for a 32-bit source every row is then rewritten with the blend over the matte. Other sources are
// returned as converted, and a 24-bit one comes back as the same picture.
CDIBPtr IP_FlattenOverColour(const CDIBPtr& source, COLORREF matte)
{
    CDIBPtr flat = IP_ConvertDIB(source, PF_RGB24, nullptr, nullptr, nullptr, 0);
    // A null source gives a null flat, so the first test also keeps the second from being
    // evaluated on it.
    if (flat.IsNull() || source->GetBitCount() != 32)
        return flat;
    for (int y = 0; y < source->GetHeight(); ++y)
        IP_Row32OverColour(source->GetScanLine(y), flat->GetScanLine(y), source->GetWidth(), matte);
    return flat;
}

// Separates a 32-bit picture into 24-bit colour and an 8-bit mask of equal size and resolution.
// The colour keeps its stored samples even where alpha is 0, so IP_JoinAlphaDIB can restore the
// pixels exactly. The outputs are assigned only when both parts exist.
BOOL IP_SplitAlphaDIB(const CDIBPtr& rgba, CDIBPtr* colour, CDIBPtr* alpha)
{
    if (rgba.IsNull() || rgba->GetPixelFormat() != PF_RGBA32 || !colour || !alpha)
        return FALSE;
    const int w = rgba->GetWidth(), h = rgba->GetHeight();
    CDIBPtr c = IP_ConvertDIB(rgba, PF_RGB24, nullptr, nullptr, nullptr, 0);
    CDIBPtr a = CDIBFactoryLock()->GetGreyDIB(w, h, nullptr);
    if (c.IsNull() || a.IsNull())
        return FALSE;
    for (const CDIBPtr& part : {c, a})
    {
        part->GetInfoHeader()->biXPelsPerMeter = rgba->GetInfoHeader()->biXPelsPerMeter;
        part->GetInfoHeader()->biYPelsPerMeter = rgba->GetInfoHeader()->biYPelsPerMeter;
    }
    for (int y = 0; y < h; ++y)
    {
        const BYTE* s = rgba->GetScanLine(y);
        BYTE* m = a->GetScanLine(y);
        // Alpha is the fourth byte of each pixel: x = 2 reads byte 11.
        for (int x = 0; x < w; ++x)
            m[x] = s[4 * x + 3];
    }
    *colour = c;
    *alpha = a;
    return TRUE;
}

// The reverse of IP_SplitAlphaDIB. The sizes must agree exactly, and the mask has to be PF_GREY8,
// because its bytes are copied as alpha without a look at its colour table. The resolution comes
// from the colour picture.
CDIBPtr IP_JoinAlphaDIB(const CDIBPtr& colour, const CDIBPtr& alpha)
{
    if (colour.IsNull() || alpha.IsNull() || colour->GetPixelFormat() != PF_RGB24 ||
        alpha->GetPixelFormat() != PF_GREY8 || colour->GetWidth() != alpha->GetWidth() ||
        colour->GetHeight() != alpha->GetHeight())
        return CDIBPtr();
    const int w = colour->GetWidth(), h = colour->GetHeight();
    CDIBPtr out = CDIBFactoryLock()->GetDIB(w, h, 32, 0, nullptr, nullptr, FALSE);
    if (out.IsNull())
        return CDIBPtr();
    out->GetInfoHeader()->biXPelsPerMeter = colour->GetInfoHeader()->biXPelsPerMeter;
    out->GetInfoHeader()->biYPelsPerMeter = colour->GetInfoHeader()->biYPelsPerMeter;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* c = colour->GetScanLine(y);
        const BYTE* m = alpha->GetScanLine(y);
        BYTE* d = out->GetScanLine(y);
        for (int x = 0; x < w; ++x)
        {
            d[4 * x] = c[3 * x];
            d[4 * x + 1] = c[3 * x + 1];
            d[4 * x + 2] = c[3 * x + 2];
            d[4 * x + 3] = m[x];
        }
    }
    return out;
}

// Stops at the first value other than 255. A null mask or one of another depth gives FALSE, so
// FALSE does not prove that transparency exists.
BOOL IP_IsOpaqueAlpha(const CDIBPtr& alpha)
{
    if (alpha.IsNull() || alpha->GetBitCount() != 8)
        return FALSE;
    for (int y = 0; y < alpha->GetHeight(); ++y)
    {
        const BYTE* m = alpha->GetScanLine(y);
        for (int x = 0; x < alpha->GetWidth(); ++x)
            if (m[x] != 255)
                return FALSE;
    }
    return TRUE;
}

// Recovers straight colours after a picture flattened over a matte was edited. The matte and alpha
// have to be those used for flattening; with others, untouched pixels would look edited.
CDIBPtr IP_StraightAfterMatteEdit(const CDIBPtr& edited, const CDIBPtr& straight, const CDIBPtr& alpha,
                                  COLORREF matte)
{
    if (edited.IsNull() || straight.IsNull() || alpha.IsNull() || edited->GetPixelFormat() != PF_RGB24 ||
        straight->GetPixelFormat() != PF_RGB24 || alpha->GetBitCount() != 8 || edited->GetSize().cx != straight->GetSize().cx ||
        edited->GetSize().cy != straight->GetSize().cy || edited->GetSize().cx != alpha->GetSize().cx ||
        edited->GetSize().cy != alpha->GetSize().cy)
        return CDIBPtr();
    const int w = edited->GetWidth(), h = edited->GetHeight();
    CDIBPtr out = CDIBFactoryLock()->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    if (out.IsNull())
        return CDIBPtr();
    out->GetInfoHeader()->biXPelsPerMeter = edited->GetInfoHeader()->biXPelsPerMeter;
    out->GetInfoHeader()->biYPelsPerMeter = edited->GetInfoHeader()->biYPelsPerMeter;
    const BYTE m[3] = {GetBValue(matte), GetGValue(matte), GetRValue(matte)};
    for (int y = 0; y < h; ++y)
    {
        const BYTE* e = edited->GetScanLine(y);
        const BYTE* s = straight->GetScanLine(y);
        const BYTE* a = alpha->GetScanLine(y);
        BYTE* d = out->GetScanLine(y);
        for (int x = 0; x < w; ++x, e += 3, s += 3, d += 3)
        {
            const unsigned alphaValue = a[x];
            // A pixel that still equals its blend was not edited and keeps its exact old colour,
            // as solving back from rounded values could shift it. Alpha 0 is kept too, since the
            // matte hides the colour and the division below needs a divisor. One changed channel
            // is enough to have all three solved.
            const bool kept = alphaValue == 0 || (IP_SampleOverColour(s[0], BYTE(alphaValue), m[0]) == e[0] &&
                                                  IP_SampleOverColour(s[1], BYTE(alphaValue), m[1]) == e[1] &&
                                                  IP_SampleOverColour(s[2], BYTE(alphaValue), m[2]) == e[2]);
            for (int c = 0; c < 3; ++c)
            {
                if (kept)
                {
                    d[c] = s[c];
                    continue;
                }
                // e = (v * a + m * (255 - a)) / 255, solved for v.
                const int v = (int(e[c]) * 255 - int(m[c]) * int(255 - alphaValue) + int(alphaValue / 2)) / int(alphaValue);
                // With alpha 128 over matte 255, an edited 200 gives (51000 - 32385 + 64) / 128 =
                // 145. An edited 100 would give -53: no colour at that alpha is so dark over
                // white, so it is clamped to 0.
                d[c] = BYTE(std::clamp(v, 0, 255));
            }
        }
    }
    return out;
}
