// Windows and OS/2 bitmaps, read by our own code: 1, 4 and 8 bits with a
// palette (also run-length coded), 16 and 32 bits with or without bit masks,
// 24 bits, bottom-up and top-down. Every number read from the file is checked
// before it is used; a file cut short keeps the lines it holds.
#include "VorStd.h"

#include <cstring>
#include <new>

namespace vorstd
{
namespace
{
uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One colour channel under a bit mask, widened to 8 bits by repeating its bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    void Set(uint32_t m)
    {
        mask = m;
        shift = bits = 0;
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint8_t Get(uint32_t pixel) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return uint8_t(v >> (bits - 8));
        uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out |= (v << (8 - bits)) >> filled;
        return uint8_t(out);
    }
};

class BmpDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;
    int32_t Open() override;
    int32_t Facts(int32_t page, PageFacts& facts) override;
    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override;

private:
    int32_t DecodeRle(PackedDib& dib) const;
    int32_t DecodePlain(PackedDib& dib) const;

    PageFacts facts;
    uint32_t dataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::vector<uint8_t> palette; // blue, green, red, 0 per entry; 256 entries for indexed pictures
};

int32_t BmpDecoder::Open()
{
    const size_t size = bytes.size();
    const uint8_t* b = bytes.data();
    if (size < 14 + 12)
        return kDamaged;
    dataOffset = U32(b + 10);
    const uint32_t headerSize = U32(b + 14);
    if (headerSize < 12 || headerSize > size - 14)
        return kDamaged;
    const uint8_t* h = b + 14;
    uint32_t coloursUsed = 0;
    size_t entryBytes = 4;
    if (headerSize == 12)
    {
        // OS/2 1.x: 16-bit sizes and three-byte palette entries.
        width = int32_t(U16(h + 4));
        height = int32_t(U16(h + 6));
        bits = U16(h + 10);
        entryBytes = 3;
    }
    else
    {
        if (headerSize < 40)
            return kDamaged;
        width = int32_t(U32(h + 4));
        height = int32_t(U32(h + 8));
        bits = U16(h + 14);
        compression = U32(h + 16);
        coloursUsed = U32(h + 32);
    }
    if (height < 0)
    {
        if (height == INT32_MIN)
            return kDamaged;
        height = -height;
        topDown = true;
    }
    if (width <= 0 || height <= 0)
        return kDamaged;
    if (topDown && (compression == kRle8 || compression == kRle4))
        return kDamaged;

    switch (compression)
    {
    case kRgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return kUnsupported;
        break;
    case kRle8:
        if (bits != 8)
            return kDamaged;
        break;
    case kRle4:
        if (bits != 4)
            return kDamaged;
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (bits != 16 && bits != 32)
            return kDamaged;
        break;
    default:
        return kUnsupported; // embedded JPEG or PNG, CMYK
    }

    if (bits == 16)
    {
        red.Set(0x7C00);
        green.Set(0x03E0);
        blue.Set(0x001F);
    }
    else if (bits == 32)
    {
        red.Set(0xFF0000);
        green.Set(0xFF00);
        blue.Set(0xFF);
    }
    if (compression == kBitFields || compression == kAlphaBitFields)
    {
        // The masks follow a 40-byte header, or are part of a longer one.
        const bool withAlpha = compression == kAlphaBitFields || headerSize >= 56;
        const size_t maskBytes = withAlpha ? 16 : 12;
        if (size < 14 + 40 + maskBytes)
            return kDamaged;
        const uint8_t* m = h + 40;
        if (U32(m) == 0 && U32(m + 4) == 0 && U32(m + 8) == 0)
            return kDamaged;
        red.Set(U32(m));
        green.Set(U32(m + 4));
        blue.Set(U32(m + 8));
        if (withAlpha)
            alpha.Set(U32(m + 12));
        if (headerSize == 40)
            entryBytes = 4; // masks sit where a palette would
    }

    if (bits <= 8)
    {
        const uint32_t most = 1u << bits;
        if (coloursUsed > most)
            return kDamaged;
        const uint32_t count = coloursUsed == 0 ? most : coloursUsed;
        size_t tableAt = 14 + headerSize;
        if (count * entryBytes > size - tableAt)
            return kDamaged;
        palette.assign(256 * 4, 0);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(palette.data() + 4 * i, b + tableAt + i * entryBytes, 3);
        facts.grey = true;
        for (uint32_t i = 0; i < count; ++i)
            if (palette[4 * i] != palette[4 * i + 1] || palette[4 * i] != palette[4 * i + 2])
                facts.grey = false;
    }
    if (dataOffset >= size)
        return kDamaged;
    // Run-length data cannot sensibly stand for more than a thousand pixels
    // a byte; a header that says so lies about the size.
    if ((compression == kRle8 || compression == kRle4) &&
        uint64_t(width) * uint64_t(height) > uint64_t(size - dataOffset) * 1000)
        return kDamaged;
    // A plain file cut short keeps the lines it has, but one that holds less
    // than a thousandth of its lines lies about its height: the picture would
    // be made at the claimed size (gigabytes from a few bytes).
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields)
    {
        const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
        if (uint64_t(height) > (uint64_t(size - dataOffset) / rowBytes + 1) * 1000)
            return kDamaged;
    }
    facts.width = width;
    facts.height = height;
    facts.bitsPerSample = 8;
    facts.samplesPerPixel = bits <= 8 ? 1 : alpha.bits ? 4 : 3;
    if (bits > 8)
        facts.grey = false;
    return 0;
}

int32_t BmpDecoder::Facts(int32_t page, PageFacts& out)
{
    if (page != 0)
        return kBadRequest;
    out = facts;
    return 0;
}

int32_t BmpDecoder::Decode(int32_t page, const DecodeAsk&, PackedDib& dib)
{
    if (page != 0)
        return kBadRequest;
    const int32_t depth = bits <= 8 ? 8 : alpha.bits ? 32 : 24;
    // Lines of a plain file that holds not even one of them are not made.
    const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    if ((compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) &&
        bytes.size() - dataOffset < rowBytes)
        return kDamaged;
    if (!dib.Create(width, height, depth))
        return kNoMemory;
    if (depth == 8)
        for (int32_t i = 0; i < 256; ++i)
            dib.SetColour(i, palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
    return compression == kRle8 || compression == kRle4 ? DecodeRle(dib) : DecodePlain(dib);
}

int32_t BmpDecoder::DecodePlain(PackedDib& dib) const
{
    const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    const size_t available = bytes.size() - dataOffset;
    const uint64_t rowsHeld = available / rowBytes;
    const int32_t rows = rowsHeld < uint64_t(height) ? int32_t(rowsHeld) : height;
    if (rows == 0)
    {
        dib.Clear();
        return kDamaged;
    }
    for (int32_t r = 0; r < rows; ++r)
    {
        const uint8_t* in = bytes.data() + dataOffset + size_t(r) * rowBytes;
        uint8_t* out = dib.Line(topDown ? r : height - 1 - r);
        switch (bits)
        {
        case 1:
        case 4:
        {
            const uint32_t perByte = 8 / bits;
            const uint32_t mask = (1u << bits) - 1;
            for (int32_t x = 0; x < width; ++x)
                out[x] = uint8_t((in[x / perByte] >> (8 - bits * (1 + x % perByte))) & mask);
            break;
        }
        case 8:
            std::memcpy(out, in, size_t(width));
            break;
        case 24:
            std::memcpy(out, in, size_t(width) * 3);
            break;
        default: // 16 and 32 bits through the masks
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t p = bits == 16 ? U16(in + 2 * size_t(x)) : U32(in + 4 * size_t(x));
                uint8_t* q = out + size_t(x) * (alpha.bits ? 4 : 3);
                q[0] = blue.Get(p);
                q[1] = green.Get(p);
                q[2] = red.Get(p);
                if (alpha.bits)
                    q[3] = alpha.Get(p);
            }
        }
    }
    return rows == height ? 0 : kDamaged;
}

// Run-length coded lines, bottom line first. Runs that would leave the
// picture are cut at its edge; pixels the file never sets stay index 0.
int32_t BmpDecoder::DecodeRle(PackedDib& dib) const
{
    const uint8_t* p = bytes.data() + dataOffset;
    const uint8_t* end = bytes.data() + bytes.size();
    int32_t x = 0, row = 0; // row counted from the bottom
    const bool four = compression == kRle4;
    auto put = [&](uint8_t index) {
        if (x < width && row < height)
            dib.Line(height - 1 - row)[x] = index;
        ++x;
    };
    while (row < height)
    {
        if (end - p < 2)
            return kDamaged;
        const uint8_t count = p[0];
        const uint8_t value = p[1];
        p += 2;
        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        switch (value)
        {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of picture
            return 0;
        case 2: // move right and up
            if (end - p < 2)
                return kDamaged;
            x += p[0];
            row += p[1];
            p += 2;
            break;
        default: // `value` literal pixels, padded to a 16-bit boundary
        {
            const size_t dataBytes = four ? (size_t(value) + 1) / 2 : value;
            const size_t padded = (dataBytes + 1) & ~size_t(1);
            if (size_t(end - p) < dataBytes)
                return kDamaged;
            for (int i = 0; i < value; ++i)
                put(four ? uint8_t(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F) : p[i]);
            p += size_t(end - p) < padded ? size_t(end - p) : padded;
        }
        }
    }
    return 0;
}
} // namespace

std::unique_ptr<FormatDecoder> MakeBmpDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) BmpDecoder(bytes));
}
} // namespace vorstd
