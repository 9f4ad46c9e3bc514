// The picture and the parameter block an encoder is handed.
#include "Encoders.h"

#include <cstring>

namespace vorstd
{
namespace
{
// Put together byte by byte, so the header needs no alignment and the machine's byte order does
// not matter.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bits a pixel takes in memory, which is why kRgb48 gives 64: three colour words and an unused
// one. The result must equal the header's bit count in ReadRaster.
int32_t BitsOf(int32_t format)
{
    switch (format)
    {
    case kGrey1: case kPal1: return 1;
    case kGrey4: case kPal4: return 4;
    case kGrey8: case kPal8: return 8;
    case kGrey16: return 16;
    case kRgb24: return 24;
    case kRgba32: return 32;
    case kRgb48: return 64;
    default: return 0;
    }
}

// The largest picture taken: 2^28 pixels, each side below 2^20.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
} // namespace

// ReadRaster accepts exactly the formats listed here, so adding one also requires its encoder to
// handle it.
bool ValidPixelFormats(uint32_t formatId, std::vector<int32_t>& formats)
{
    switch (formatId)
    {
    case kFormatJpeg: formats = {kRgb24, kGrey8}; return true;
    case kFormatPng:
    case kFormatTiff: formats = {kRgb24, kRgba32, kGrey8, kPal8, kGrey16, kRgb48}; return true;
    case kFormatGif: formats = {kPal8, kGrey8}; return true;
    case kFormatWebp: formats = {kRgb24, kRgba32}; return true;
    case kFormatBmp: formats = {kRgb24, kRgba32, kPal8, kGrey8, kPal4, kPal1}; return true;
    case kFormatDng: formats = {kRgb48, kRgb24}; return true;
    default: return false;
    }
}

// The block is filled before the format is looked at, so even a false result, as for GIF, leaves a
// usable block of zeros. ParamsFor relies on that.
bool DefaultParams(uint32_t formatId, StdEncodeParams& p)
{
    p = StdEncodeParams{sizeof(StdEncodeParams), 0, 0, 0, 0};
    switch (formatId)
    {
    case kFormatJpeg: p.quality = 90; return true;
    case kFormatPng: p.compression = 6; return true;
    case kFormatTiff: p.compression = 5; return true;
    case kFormatWebp: p.quality = 90; return true;
    default: return false;
    }
}

// Starts from the defaults and takes over the host's values one by one. A value out of range is
// ignored, not clamped: a JPEG quality of 0 or 101 stays at 90.
StdEncodeParams ParamsFor(uint32_t formatId, const void* block)
{
    StdEncodeParams p;
    DefaultParams(formatId, p);
    StdEncodeParams given;
    if (block)
    {
        // Only the size field is read at first, because a block of another size may be shorter
        // than the structure. Such a block is ignored as a whole.
        std::memcpy(&given.size, block, 4);
        if (given.size == sizeof(StdEncodeParams))
        {
            std::memcpy(&given, block, sizeof given);
            if (given.quality >= 1 && given.quality <= 100)
                p.quality = given.quality;
            if (formatId == kFormatPng && given.compression >= 0 && given.compression <= 9)
                p.compression = given.compression;
            if (formatId == kFormatTiff && (given.compression == 1 || given.compression == 5 ||
                                            given.compression == 8 || given.compression == 32773))
                p.compression = given.compression;
            p.options = given.options;
            p.flags = given.flags;
        }
    }
    return p;
}

// Checks the host's bitmap header and describes the picture in r. The pixels are not copied, so
// the host's memory must outlive r, whereas the palette is copied.
int32_t ReadRaster(uint32_t formatId, const IEP_ImageRecord* image, Raster& r)
{
    if (!image || !image->header || !image->bits)
        return kBadRequest;
    std::vector<int32_t> valid;
    if (!ValidPixelFormats(formatId, valid))
        return kBadRequest;
    bool accepted = false;
    for (int32_t f : valid)
        accepted = accepted || f == image->pixelFormat;
    const uint8_t* h = static_cast<const uint8_t*>(image->header);
    const uint32_t headerSize = Le32(h);
    const int32_t width = int32_t(Le32(h + 4));
    const int32_t height = int32_t(Le32(h + 8));
    const uint32_t bits = uint32_t(h[14] | h[15] << 8);
    const int32_t expected = BitsOf(image->pixelFormat);
    // The header size is bounded because the palette is found right behind it. INT32_MIN is
    // refused because its positive counterpart does not fit in 32 bits.
    if (!accepted || headerSize < 40 || headerSize > 124 || width <= 0 || height == 0 || height == INT32_MIN ||
        int32_t(bits) != expected)
        return kBadPixels;
    const int64_t absHeight = height < 0 ? -int64_t(height) : height;
    // The product is taken in 64 bits. A picture of 2^19 by 512 is just accepted with 2^28 pixels;
    // one of 2^19 by 513 is not.
    if (width >= (1 << 20) || absHeight >= (1 << 20) || int64_t(width) * absHeight > kMaxPixels)
        return kBadPixels;
    r.width = width;
    r.height = int32_t(absHeight);
    // A positive height means that the bottom row is stored first, a negative one the top row;
    // r.height itself is positive either way.
    r.bottomUp = height > 0;
    r.format = image->pixelFormat;
    r.bitsPerPixel = expected;
    r.bits = static_cast<const uint8_t*>(image->bits);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 words, so 16 bytes.
    r.stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    if (bits <= 8)
    {
        uint32_t used = Le32(h + 32);
        const uint32_t most = 1u << bits;
        // A count of 0 stands for the full palette, and a larger one is cut to it: at 8 bits both
        // 0 and 300 become 256. This keeps the colour array in EncodePng large enough.
        if (used == 0 || used > most)
            used = most;
        r.palette.resize(used);
        for (uint32_t i = 0; i < used; ++i)
            std::memcpy(r.palette[i].data(), h + headerSize + 4 * i, 4);
    }
    return 0;
}
} // namespace vorstd
