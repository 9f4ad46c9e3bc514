// Windows and OS/2 bitmaps, read by our own code: 1, 4 and 8 bits with a
// palette (also run-length coded), 16 and 32 bits with or without bit masks,
// 24 bits, bottom-up and top-down. Every number read from the file is checked
// before it is used; a file cut short keeps the lines it holds.
#include "VorStd.h"

#include <algorithm>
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
    int32_t Depth() const { return bits <= 8 ? 8 : alpha.bits ? 32 : 24; }
    // Each line of the picture in the order the file holds them, handed to
    // put(row counted from the top, pixels) in the DIB layout of Depth(), or
    // as 24-bit colours when `colours` is asked; lines the file does not hold
    // come as zeros (index 0, black). 0 or kDamaged.
    template <class Put> int32_t ReadPlain(bool colours, Put&& put) const;
    template <class Put> int32_t ReadRle(bool colours, Put&& put) const;
    // Palette indices of a line to blue, green and red.
    void ToColours(const uint8_t* indices, uint8_t* out) const;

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
    // A palette file's own depth (1, 4 or 8); colours count 8 bits a sample.
    facts.bitsPerSample = bits <= 8 ? int32_t(bits) : 8;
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

// A box much smaller than the picture: the lines are averaged as they are
// read (palette pictures as colours), so a huge bitmap never sits in memory
// twice and its picture is never made whole.
int32_t BmpDecoder::Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib)
{
    if (page != 0)
        return kBadRequest;
    const bool rle = compression == kRle8 || compression == kRle4;
    // Lines of a plain file that holds not even one of them are not made.
    const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (!rle && bytes.size() - dataOffset < rowBytes)
        return kDamaged;
    const int32_t factor = LineReducer::FactorFor(width, height, ask.width, ask.height);
    try
    {
        if (factor > 1)
        {
            const bool colours = Depth() == 8;
            LineReducer reducer;
            const int32_t begun = reducer.Begin(width, height, colours ? 24 : Depth(), factor, dib,
                                                topDown ? LineReducer::Order::TopFirst
                                                        : LineReducer::Order::BottomFirst);
            if (begun != 0)
                return begun;
            auto put = [&](int32_t, const uint8_t* line) { reducer.Add(line); };
            const int32_t r = rle ? ReadRle(colours, put) : ReadPlain(colours, put);
            reducer.Finish();
            return r;
        }
        if (!dib.Create(width, height, Depth()))
            return kNoMemory;
        if (Depth() == 8)
            for (int32_t i = 0; i < 256; ++i)
                dib.SetColour(i, palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
        const size_t lineBytes = size_t(width) * size_t(Depth() / 8);
        auto put = [&](int32_t row, const uint8_t* line) { std::memcpy(dib.Line(row), line, lineBytes); };
        return rle ? ReadRle(false, put) : ReadPlain(false, put);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
}

void BmpDecoder::ToColours(const uint8_t* indices, uint8_t* out) const
{
    for (int32_t x = 0; x < width; ++x, out += 3)
        std::memcpy(out, palette.data() + 4 * size_t(indices[x]), 3);
}

template <class Put> int32_t BmpDecoder::ReadPlain(bool colours, Put&& put) const
{
    const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    const size_t available = bytes.size() - dataOffset;
    const uint64_t rowsHeld = available / rowBytes;
    const int32_t rows = rowsHeld < uint64_t(height) ? int32_t(rowsHeld) : height;
    std::vector<uint8_t> out(size_t(width) * size_t(Depth() / 8), 0);
    std::vector<uint8_t> colour(colours ? size_t(width) * 3 : 0, 0);
    auto hand = [&](int32_t r) {
        const int32_t row = topDown ? r : height - 1 - r;
        if (colours)
        {
            ToColours(out.data(), colour.data());
            put(row, colour.data());
        }
        else
            put(row, out.data());
    };
    for (int32_t r = 0; r < rows; ++r)
    {
        const uint8_t* in = bytes.data() + dataOffset + size_t(r) * rowBytes;
        switch (bits)
        {
        case 1:
        case 4:
        {
            const uint32_t perByte = 8 / bits;
            const uint32_t mask = (1u << bits) - 1;
            for (int32_t x = 0; x < width; ++x)
                out[size_t(x)] = uint8_t((in[x / perByte] >> (8 - bits * (1 + x % perByte))) & mask);
            break;
        }
        case 8:
            std::memcpy(out.data(), in, size_t(width));
            break;
        case 24:
            std::memcpy(out.data(), in, size_t(width) * 3);
            break;
        default: // 16 and 32 bits through the masks
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t p = bits == 16 ? U16(in + 2 * size_t(x)) : U32(in + 4 * size_t(x));
                uint8_t* q = out.data() + size_t(x) * (alpha.bits ? 4 : 3);
                q[0] = blue.Get(p);
                q[1] = green.Get(p);
                q[2] = red.Get(p);
                if (alpha.bits)
                    q[3] = alpha.Get(p);
            }
        }
        hand(r);
    }
    // The lines a cut file lacks.
    std::fill(out.begin(), out.end(), 0);
    for (int32_t r = rows; r < height; ++r)
        hand(r);
    return rows == height ? 0 : kDamaged;
}

// Run-length coded lines, bottom line first. Runs that would leave the
// picture are cut at its edge; pixels the file never sets stay index 0.
template <class Put> int32_t BmpDecoder::ReadRle(bool colours, Put&& put) const
{
    const uint8_t* p = bytes.data() + dataOffset;
    const uint8_t* end = bytes.data() + bytes.size();
    int32_t x = 0, row = 0; // row counted from the bottom
    const bool four = compression == kRle4;
    std::vector<uint8_t> line(size_t(width), 0);
    std::vector<uint8_t> colour(colours ? size_t(width) * 3 : 0, 0);
    // Hands on the current line and starts the next one empty.
    auto next = [&]() {
        if (row >= height)
            return;
        if (colours)
        {
            ToColours(line.data(), colour.data());
            put(height - 1 - row, colour.data());
        }
        else
            put(height - 1 - row, line.data());
        std::fill(line.begin(), line.end(), 0);
        ++row;
    };
    // The rest of the picture when the data end: empty lines.
    auto rest = [&](int32_t result) {
        while (row < height)
            next();
        return result;
    };
    auto set = [&](uint8_t index) {
        if (x < width) // a run past the edge is cut there
            line[size_t(x++)] = index;
    };
    while (row < height)
    {
        if (end - p < 2)
            return rest(kDamaged);
        const uint8_t count = p[0];
        const uint8_t value = p[1];
        p += 2;
        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
                set(four ? uint8_t(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        switch (value)
        {
        case 0: // end of line
            x = 0;
            next();
            break;
        case 1: // end of picture
            return rest(0);
        case 2: // move right and up
        {
            if (end - p < 2)
                return rest(kDamaged);
            x = std::min(width, x + p[0]);
            for (int up = 0; up < p[1] && row < height; ++up)
                next();
            p += 2;
            break;
        }
        default: // `value` literal pixels, padded to a 16-bit boundary
        {
            const size_t dataBytes = four ? (size_t(value) + 1) / 2 : value;
            const size_t padded = (dataBytes + 1) & ~size_t(1);
            if (size_t(end - p) < dataBytes)
                return rest(kDamaged);
            for (int i = 0; i < value; ++i)
                set(four ? uint8_t(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F) : p[i]);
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
