// TIFF over libtiff. Each full-resolution directory is a page; reduced-
// resolution images (following directories or sub-directories marked as
// such) serve smaller requests of their page. Grey, palette and RGB pictures
// of 1 to 16 bits a sample are read sample by sample: palettes stay 8-bit
// palette pages, 16-bit pages give 16 bits a sample when asked, alpha gives
// 32-bit pages. Every other kind (YCbCr, CMYK, Lab ...) goes through
// libtiff's RGBA reader. Pictures are read a strip or a row of tiles at a
// time (a strip of more than a few megabytes line by line), so that a box
// much smaller than the picture is filled by averaging the lines as they
// come, in memory that grows with the box. Library messages are silenced per
// handle; a failed strip or tile leaves its part black (of a strip, the lines
// after the last one decoded) and the page damaged.
#include "VorStd.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

#include <tiffio.h>

namespace vorstd
{
namespace
{
struct Source
{
    const uint8_t* data;
    uint64_t size;
    uint64_t at;
};

tmsize_t ReadBytes(thandle_t h, void* out, tmsize_t count)
{
    Source* s = static_cast<Source*>(h);
    if (count <= 0 || s->at >= s->size)
        return 0;
    const uint64_t n = std::min(uint64_t(count), s->size - s->at);
    std::memcpy(out, s->data + s->at, size_t(n));
    s->at += n;
    return tmsize_t(n);
}

tmsize_t WriteBytes(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekTo(thandle_t h, toff_t offset, int whence)
{
    Source* s = static_cast<Source*>(h);
    uint64_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
    s->at = base + offset;
    return s->at;
}

int CloseSource(thandle_t)
{
    return 0;
}

toff_t SizeOf(thandle_t h)
{
    return static_cast<Source*>(h)->size;
}

int MapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The sample reader reads pixels of at most this many samples.
constexpr uint16_t kMostSamples = 16;

// Where an image's directory is: in the main chain by number, or a
// sub-directory by offset.
struct Place
{
    tdir_t directory = 0;
    uint64_t subOffset = 0; // non-zero for a sub-directory
    int32_t width = 0;
    int32_t height = 0;
};

struct Page
{
    Place full;
    std::vector<Place> reduced;
    PageFacts facts;
};

// 1 to 16 bits of a sample at bit position `bit` of a line, first bit highest.
uint32_t BitsAt(const uint8_t* line, uint64_t bit, uint32_t bits)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bits; ++i, ++bit)
        v = (v << 1) | ((line[bit >> 3] >> (7 - (bit & 7))) & 1u);
    return v;
}

class TiffDecoder : public FormatDecoder
{
public:
    using FormatDecoder::FormatDecoder;
    ~TiffDecoder() override
    {
        if (tif)
            TIFFClose(tif);
    }
    int32_t Open() override;
    int32_t PageCount() const override { return int32_t(pages.size()); }
    int32_t Facts(int32_t page, PageFacts& facts) override;
    int32_t Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib) override;

private:
    bool Go(const Place& place);
    bool Describe(Place& place, PageFacts* facts);
    int32_t DecodeSamples(bool keepDeep, int32_t factor, PackedDib& dib);
    int32_t DecodeRgba(int32_t factor, PackedDib& dib);

    Source source{};
    TIFF* tif = nullptr;
    std::vector<Page> pages;
};

bool TiffDecoder::Go(const Place& place)
{
    if (place.subOffset)
        return TIFFSetSubDirectory(tif, place.subOffset) == 1;
    return TIFFSetDirectory(tif, place.directory) == 1;
}

// The size of the current directory, and what its page says when asked.
bool TiffDecoder::Describe(Place& place, PageFacts* facts)
{
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        return false;
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    place.width = int32_t(w);
    place.height = int32_t(h);
    if (facts)
    {
        uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        facts->width = place.width;
        facts->height = place.height;
        // The file's own depth a sample: a bilevel page is 1 bit.
        facts->bitsPerSample = bps;
        facts->samplesPerPixel = spp;
        facts->grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    }
    return true;
}

int32_t TiffDecoder::Open()
{
    source = Source{bytes.data(), bytes.size(), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return kNoMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    // No single allocation of the library may exceed what a picture of 4 GB needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(0xFFFFFFFFu));
    tif = TIFFClientOpenExt("picture", "rm", &source, ReadBytes, WriteBytes, SeekTo, CloseSource, SizeOf, MapNothing,
                            UnmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return kDamaged;
    try
    {
        for (tdir_t d = 0;; ++d)
        {
            if (d > 0 && !TIFFReadDirectory(tif))
                break;
            Place place;
            place.directory = d;
            PageFacts facts;
            if (!Describe(place, &facts))
                continue;
            uint32_t kind = 0;
            TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &kind);
            if ((kind & FILETYPE_REDUCEDIMAGE) && !pages.empty())
                pages.back().reduced.push_back(place);
            else
                pages.push_back(Page{place, {}, facts});
            // Reduced images in sub-directories of this one.
            uint16_t count = 0;
            uint64_t* offsets = nullptr;
            if (!(kind & FILETYPE_REDUCEDIMAGE) && TIFFGetField(tif, TIFFTAG_SUBIFD, &count, &offsets) && count > 0)
            {
                const std::vector<uint64_t> subs(offsets, offsets + count);
                for (uint64_t offset : subs)
                {
                    Place sub;
                    sub.subOffset = offset;
                    uint32_t subKind = 0;
                    if (offset && TIFFSetSubDirectory(tif, offset) && Describe(sub, nullptr) &&
                        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subKind) && (subKind & FILETYPE_REDUCEDIMAGE))
                        pages.back().reduced.push_back(sub);
                }
                if (!TIFFSetDirectory(tif, d))
                    break;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        return kNoMemory;
    }
    return pages.empty() ? kDamaged : 0;
}

int32_t TiffDecoder::Facts(int32_t page, PageFacts& out)
{
    if (page < 0 || page >= PageCount())
        return kBadRequest;
    out = pages[size_t(page)].facts;
    return 0;
}

int32_t TiffDecoder::Decode(int32_t page, const DecodeAsk& ask, PackedDib& dib)
{
    if (page < 0 || page >= PageCount())
        return kBadRequest;
    const Page& p = pages[size_t(page)];
    // A box asked for: the smallest image of the page that still covers it.
    const Place* chosen = &p.full;
    if (ask.width > 0 && ask.height > 0)
        for (const Place& r : p.reduced)
            if (r.width >= ask.width && r.height >= ask.height &&
                uint64_t(r.width) * uint64_t(r.height) < uint64_t(chosen->width) * uint64_t(chosen->height))
                chosen = &r;
    if (!Go(*chosen))
        return kDamaged;
    // A page without a smaller image for the box is averaged into it as its
    // lines are read; a pyramid's level is read as it is.
    const int32_t factor =
        chosen == &p.full ? LineReducer::FactorFor(chosen->width, chosen->height, ask.width, ask.height) : 1;
    uint16_t bps = 1, spp = 1, photometric = 0xFFFF, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool samplewise =
        format == SAMPLEFORMAT_UINT && bps >= 1 && bps <= 16 && spp <= kMostSamples &&
        compression != COMPRESSION_OJPEG &&
        (planar == PLANARCONFIG_CONTIG || planar == PLANARCONFIG_SEPARATE) &&
        (((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && spp >= 1) ||
         (photometric == PHOTOMETRIC_RGB && spp >= 3) || (photometric == PHOTOMETRIC_PALETTE && spp == 1 && bps <= 8));
    try
    {
        return samplewise ? DecodeSamples(ask.keepDeep, factor, dib) : DecodeRgba(factor, dib);
    }
    catch (const std::bad_alloc&)
    {
        dib.Clear();
        return kNoMemory;
    }
}

// Strips of more bytes than this are read line by line (contiguous samples).
constexpr uint64_t kMostBandBytes = uint64_t(16) << 20;
// A band of more bytes than this is not read (a row of a picture that claims
// thousands of samples a pixel, say).
constexpr uint64_t kMostBandMemory = uint64_t(256) << 20;
// After this many bands in a row of which nothing could be read, the rest of
// the page is not tried: a few bytes that claim a huge picture cost little.
constexpr int kMostFailedBands = 64;

// False for a strip or tile the directory gives no bytes (a count of 0, or
// an offset of 0, where the file's header lies): libtiff would read the
// file from its start as that strip's data, so a few hundred bytes claiming
// a huge picture of such strips gave a line of garbage to every band.
bool HasData(TIFF* tif, uint32_t strile)
{
    return TIFFGetStrileByteCount(tif, strile) != 0 && TIFFGetStrileOffset(tif, strile) != 0;
}

// The end of the data in a zeroed buffer: one past its last byte that is not
// zero (words at a time).
size_t DataEnd(const uint8_t* data, size_t size)
{
    size_t end = size;
    while (end % 8 != 0 && data[end - 1] == 0)
        --end;
    if (end % 8 != 0)
        return end;
    for (uint64_t word = 0; end >= 8; end -= 8)
    {
        std::memcpy(&word, data + end - 8, 8);
        if (word != 0)
            break;
    }
    while (end > 0 && data[end - 1] == 0)
        --end;
    return end;
}

// The stored lines of the current directory a band at a time, every plane:
// the lines of a strip, single lines of a large strip, or a row of tiles.
class BandReader
{
public:
    // 0, or kDamaged for a layout that cannot be read; throws bad_alloc.
    int32_t Begin(TIFF* t, uint64_t bytesPerRow, uint16_t planes)
    {
        tif = t;
        rowBytes = bytesPerRow;
        planeCount = planes;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        tiled = TIFFIsTiled(tif) != 0;
        if (tiled)
        {
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
            tileBytes = TIFFTileSize(tif);
            tileRow = TIFFTileRowSize(tif);
            if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || tileRow <= 0)
                return kDamaged;
            bandLines = std::min(tileHeight, height);
            tile.resize(size_t(tileBytes));
        }
        else
        {
            rowsPerStrip = height;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            if (rowsPerStrip == 0 || rowsPerStrip > height)
                rowsPerStrip = height;
            stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
            if (uint64_t(stripsPerPlane) * planeCount > TIFFNumberOfStrips(tif))
                return kDamaged;
            scanlines = planeCount == 1 && rowsPerStrip > 1 && uint64_t(rowsPerStrip) * rowBytes > kMostBandBytes;
            bandLines = scanlines ? 1 : rowsPerStrip;
        }
        if (rowBytes * bandLines * planeCount > kMostBandMemory)
            throw std::bad_alloc();
        lines.assign(planeCount, std::vector<uint8_t>(size_t(rowBytes * bandLines), 0));
        return 0;
    }

    // Reads the band whose first line is `top`; the number of its lines.
    // `failed` tells that some part could not be read, `good` how many of
    // its lines from the top hold what was decoded (the rest are zeros).
    // `nothing` that no part of it could be read.
    uint32_t Read(uint32_t top, bool& failed, uint32_t& good, bool& nothing)
    {
        const uint32_t count = std::min(bandLines, height - top);
        const size_t bytes = size_t(rowBytes * count);
        for (std::vector<uint8_t>& plane : lines)
            std::fill(plane.begin(), plane.begin() + ptrdiff_t(bytes), 0);
        failed = false;
        good = count;
        nothing = false;
        if (tiled)
            nothing = !ReadTiles(top, count, failed);
        else if (scanlines)
        {
            // After a failed line the rest of its strip is not tried again.
            if (top < skipUntil || !HasData(tif, top / rowsPerStrip) || TIFFReadScanline(tif, lines[0].data(), top, 0) < 0)
            {
                if (top >= skipUntil)
                    skipUntil = (top / rowsPerStrip + 1) * rowsPerStrip;
                failed = true;
                good = 0;
            }
        }
        else
            for (uint16_t plane = 0; plane < planeCount; ++plane)
                if (const uint32_t strip = plane * stripsPerPlane + top / rowsPerStrip;
                    !HasData(tif, strip) || TIFFReadEncodedStrip(tif, strip, lines[plane].data(), tmsize_t(bytes)) < 0)
                {
                    // A strip cut or damaged: its lines up to the last one
                    // holding decoded data count, the rest stay black.
                    failed = true;
                    good = std::min(good, uint32_t((DataEnd(lines[plane].data(), bytes) + rowBytes - 1) / rowBytes));
                }
        if (!tiled)
            nothing = failed && good == 0;
        return count;
    }

    const uint8_t* Line(uint16_t plane, uint32_t lineInBand) const
    {
        return lines[plane].data() + size_t(lineInBand) * size_t(rowBytes);
    }

private:
    // True when some tile could be read.
    bool ReadTiles(uint32_t top, uint32_t count, bool& failed)
    {
        bool any = false;
        for (uint16_t plane = 0; plane < planeCount; ++plane)
            for (uint32_t x = 0; x < width; x += tileWidth)
            {
                const uint32_t index = TIFFComputeTile(tif, x, top, 0, plane);
                if (!HasData(tif, index) || TIFFReadEncodedTile(tif, index, tile.data(), tileBytes) < 0)
                {
                    failed = true;
                    continue;
                }
                any = true;
                const uint64_t startByte = uint64_t(tileRow) * (x / tileWidth);
                if (startByte >= rowBytes)
                    continue;
                const size_t copy = size_t(std::min<uint64_t>(uint64_t(tileRow), rowBytes - startByte));
                for (uint32_t row = 0; row < count; ++row)
                    std::memcpy(lines[plane].data() + row * rowBytes + startByte,
                                tile.data() + size_t(row) * size_t(tileRow), copy);
            }
        return any;
    }

    TIFF* tif = nullptr;
    uint32_t width = 0, height = 0;
    uint64_t rowBytes = 0;
    uint16_t planeCount = 1;
    bool tiled = false, scanlines = false;
    uint32_t bandLines = 1;
    uint32_t rowsPerStrip = 1, stripsPerPlane = 1, skipUntil = 0;
    uint32_t tileWidth = 0, tileHeight = 0;
    tmsize_t tileBytes = 0, tileRow = 0;
    std::vector<std::vector<uint8_t>> lines;
    std::vector<uint8_t> tile;
};

namespace
{
// Turns one stored line (its planes) into a line of the picture: grey, BGR,
// BGRA, 16-bit deep samples or palette indices (colours when reducing).
struct LineConverter
{
    uint32_t width;
    uint16_t bps, spp, colourSamples;
    uint32_t top;     // the largest stored value
    uint32_t entries; // the palette's entries
    bool separate, rgb, palette, alpha, premultiplied, deep, reduce, invert;
    const uint16_t *reds, *greens, *blues;
    const uint8_t* planeLines[16] = {};
    bool greyTable = false;
    uint8_t greyOf[256] = {};

    // One grey sample of at most 8 bits a pixel goes through a table of its values.
    void Prepare()
    {
        greyTable = !palette && !rgb && !alpha && spp == 1 && bps <= 8;
        if (greyTable)
            for (uint32_t v = 0; v <= top; ++v)
                greyOf[v] = To8Rounded(invert ? top - v : v);
    }
    // Sample c of pixel x on the current line, as stored.
    uint32_t Sample(uint32_t x, uint16_t c) const
    {
        const uint8_t* line = planeLines[separate ? c : 0];
        const uint64_t index = separate ? x : uint64_t(x) * spp + c;
        if (bps == 8)
            return line[index];
        if (bps == 16)
        {
            uint16_t v;
            std::memcpy(&v, line + 2 * index, 2);
            return v;
        }
        return BitsAt(line, index * bps, bps);
    }
    // A stored value widened to 16 bits and narrowed to 8, both rounded.
    uint32_t To16(uint32_t v) const { return bps == 16 ? v : bps == 8 ? v * 257u : (v * 65535u + top / 2) / top; }
    uint8_t To8Rounded(uint32_t v) const
    {
        return bps == 8 ? uint8_t(v) : bps < 8 ? uint8_t((v * 255u + top / 2) / top) : To8(To16(v));
    }
    void Convert(uint8_t* out) const
    {
        if (greyTable)
        {
            const uint8_t* line = planeLines[0];
            if (bps == 8)
                for (uint32_t x = 0; x < width; ++x)
                    out[x] = greyOf[line[x]];
            else
                for (uint32_t x = 0; x < width; ++x)
                    out[x] = greyOf[BitsAt(line, uint64_t(x) * bps, bps)];
            return;
        }
        for (uint32_t x = 0; x < width; ++x)
        {
            if (palette)
                ConvertIndex(x, out);
            else
                ConvertPixel(x, out);
        }
    }
    void ConvertIndex(uint32_t x, uint8_t* out) const
    {
        const uint32_t i = Sample(x, 0);
        if (!reduce)
            out[x] = uint8_t(i);
        else if (i < entries)
            out[3 * x] = To8(blues[i]), out[3 * x + 1] = To8(greens[i]), out[3 * x + 2] = To8(reds[i]);
        else
            std::memset(out + 3 * x, 0, 3);
    }
    void ConvertPixel(uint32_t x, uint8_t* out) const
    {
        uint32_t v[4];
        for (uint16_t c = 0; c < colourSamples; ++c)
            v[c] = invert ? top - Sample(x, c) : Sample(x, c);
        if (!rgb)
            v[1] = v[2] = v[0];
        if (deep)
        {
            if (rgb)
                for (int c = 0; c < 3; ++c)
                {
                    const uint32_t w = To16(v[c]);
                    out[8 * x + 2 * c] = uint8_t(w);
                    out[8 * x + 2 * c + 1] = uint8_t(w >> 8);
                }
            else
            {
                const uint32_t w = To16(v[0]);
                out[2 * x] = uint8_t(w);
                out[2 * x + 1] = uint8_t(w >> 8);
            }
            return;
        }
        if (!alpha && !rgb)
        {
            out[x] = To8Rounded(v[0]);
            return;
        }
        uint8_t* q = out + size_t(x) * (alpha ? 4 : 3);
        q[0] = To8Rounded(v[2]);
        q[1] = To8Rounded(v[1]);
        q[2] = To8Rounded(v[0]);
        if (alpha)
        {
            const uint8_t a = To8Rounded(Sample(x, colourSamples));
            q[3] = a;
            if (premultiplied)
                for (int c = 0; c < 3; ++c)
                    q[c] = a == 0 ? 0 : uint8_t(std::min(255u, (q[c] * 255u + a / 2u) / a));
        }
    }
};
} // namespace

int32_t TiffDecoder::DecodeSamples(bool keepDeep, int32_t factor, PackedDib& dib)
{
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const uint16_t colourSamples = rgb ? 3 : 1;

    // An alpha sample is the first extra sample, when it says it is alpha.
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool alpha = !palette && spp > colourSamples && extraCount > 0 && extra &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    const bool premultiplied = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;

    uint16_t* reds = nullptr;
    uint16_t* greens = nullptr;
    uint16_t* blues = nullptr;
    if (palette && !TIFFGetField(tif, TIFFTAG_COLORMAP, &reds, &greens, &blues))
        return kDamaged;

    const bool separate = planar == PLANARCONFIG_SEPARATE && spp > 1;
    const uint16_t planeCount = separate ? spp : 1;
    const uint64_t rowBytes = (uint64_t(width) * bps * (separate ? 1 : spp) + 7) / 8;
    BandReader bands;
    if (const int32_t begun = bands.Begin(tif, rowBytes, planeCount); begun != 0)
        return begun;

    const bool deep = keepDeep && bps > 8 && !alpha;
    const int32_t bits = palette ? 8 : alpha ? 32 : rgb ? (deep ? 64 : 24) : (deep ? 16 : 8);
    // Averaged, a palette picture's lines are colours.
    const bool reduce = factor > 1;
    const int32_t lineBits = reduce && palette ? 24 : bits;
    LineReducer reducer;
    std::vector<uint8_t> reduced;
    if (reduce)
    {
        if (const int32_t begun = reducer.Begin(int32_t(width), int32_t(height), lineBits, factor, dib); begun != 0)
            return begun;
        reduced.assign(size_t(width) * size_t(lineBits / 8), 0);
    }
    else if (!dib.Create(int32_t(width), int32_t(height), bits))
        return kNoMemory;
    const uint32_t entries = 1u << std::min<uint16_t>(bps, 8);
    if (palette && !reduce)
    {
        for (uint32_t i = 0; i < 256; ++i)
            if (i < entries)
                dib.SetColour(int32_t(i), To8(reds[i]), To8(greens[i]), To8(blues[i]));
            else
                dib.SetColour(int32_t(i), 0, 0, 0);
    }

    LineConverter line{.width = width,
                       .bps = bps,
                       .spp = spp,
                       .colourSamples = colourSamples,
                       .top = (1u << bps) - 1,
                       .entries = entries,
                       .separate = separate,
                       .rgb = rgb,
                       .palette = palette,
                       .alpha = alpha,
                       .premultiplied = premultiplied,
                       .deep = deep,
                       .reduce = reduce,
                       .invert = photometric == PHOTOMETRIC_MINISWHITE,
                       .reds = reds,
                       .greens = greens,
                       .blues = blues};
    line.Prepare();
    const uint8_t** planeLines = line.planeLines;

    if (planeCount > std::size(line.planeLines))
        return kUnsupported;
    bool failed = false;
    int failedInARow = 0;
    uint32_t first = 0;
    while (first < height)
    {
        bool bandFailed = false, nothing = false;
        uint32_t good = 0;
        const uint32_t count = bands.Read(first, bandFailed, good, nothing);
        failed = failed || bandFailed;
        failedInARow = nothing ? failedInARow + 1 : 0;
        if (failedInARow >= kMostFailedBands)
            break; // the rest stays black
        for (uint32_t i = 0; i < count; ++i)
        {
            if (i >= good)
            {
                // Lines after a strip's damage stay black.
                if (reduce)
                    reducer.AddBlank(int32_t(count - i));
                break;
            }
            for (uint16_t plane = 0; plane < planeCount; ++plane)
                planeLines[plane] = bands.Line(plane, i);
            uint8_t* out = reduce ? reduced.data() : dib.Line(int32_t(first + i));
            line.Convert(out);
            if (reduce)
                reducer.Add(out);
        }
        first += count;
    }
    if (reduce)
        reducer.Finish();
    return failed || first < height ? kDamaged : 0;
}

// Kinds the sample reader does not know, through libtiff's RGBA reader a
// strip or a row of tiles at a time: 8 bits a sample, alpha premultiplied,
// which is undone here.
int32_t TiffDecoder::DecodeRgba(int32_t factor, PackedDib& dib)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        return kUnsupported;
    TIFFRGBAImage image{};
    // Stopping at an error, so that a band that cannot be read is known.
    if (!TIFFRGBAImageBegin(&image, tif, /*stop=*/1, message))
        return kDamaged;
    struct End
    {
        TIFFRGBAImage& image;
        ~End() { TIFFRGBAImageEnd(&image); }
    } end{image};
    // The stored line order, whatever the orientation tag says.
    image.req_orientation = image.orientation;
    const uint32_t width = image.width, height = image.height;
    const bool alpha = image.alpha != 0;
    // Bands that follow the strips or tiles, so that each is read once.
    uint32_t band = height;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    band = band == 0 ? height : std::min(band, height);
    const uint32_t stripRows = band;
    // A band of a huge strip or tile is read in parts of at most this many
    // pixels (libtiff reads the part's lines of the strip); a line longer
    // than that is more than this reader takes.
    constexpr uint64_t kMostRasterPixels = uint64_t(1) << 24;
    if (width > kMostRasterPixels)
        return kNoMemory;
    if (uint64_t(width) * band > kMostRasterPixels)
        band = uint32_t(kMostRasterPixels / width);
    // Left uncleared: a band read writes every pixel of it and one that fails
    // is not used, so a huge raster whose bands cannot be read is never
    // touched (clearing it once cost seconds for a file of a few hundred
    // bytes).
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t(width) * band]);
    if (!raster)
        return kNoMemory;
    const int32_t bits = alpha ? 32 : 24;
    const bool reduce = factor > 1;
    LineReducer reducer;
    std::vector<uint8_t> reduced;
    if (reduce)
    {
        if (const int32_t begun = reducer.Begin(int32_t(width), int32_t(height), bits, factor, dib); begun != 0)
            return begun;
        reduced.assign(size_t(width) * size_t(bits / 8), 0);
    }
    else if (!dib.Create(int32_t(width), int32_t(height), bits))
        return kNoMemory;
    // Data of a coding libtiff does not know cannot be read at all (trying
    // made libtiff fill a buffer of a whole strip first).
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
    {
        if (reduce)
            reducer.Finish();
        return kDamaged;
    }
    bool ok = true;
    int failedInARow = 0;
    for (uint32_t first = 0; first < height; first += band)
    {
        const uint32_t count = std::min(band, height - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        // The strip or first tile of the band's first line: without bytes of
        // its own, the band is not read at all.
        const uint32_t strile =
            TIFFIsTiled(tif) ? TIFFComputeTile(tif, 0, first, 0, 0) : TIFFComputeStrip(tif, first, 0);
        if (!HasData(tif, strile) || !TIFFRGBAImageGet(&image, raster.get(), width, count))
        {
            // A band that cannot be read stays black, and so does the rest
            // of its strip or row of tiles, which is not tried part by part.
            ok = false;
            if (++failedInARow >= kMostFailedBands)
                break;
            const uint32_t next = uint32_t(std::min<uint64_t>(height, (uint64_t(first) / stripRows + 1) * stripRows));
            if (reduce)
                reducer.AddBlank(int32_t(next - first));
            first = next - band; // the loop adds the band
            continue;
        }
        failedInARow = 0;
        for (uint32_t y = 0; y < count; ++y)
        {
            uint8_t* out = reduce ? reduced.data() : dib.Line(int32_t(first + y));
            const uint32_t* in = raster.get() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint32_t p = in[x];
                uint8_t* q = out + size_t(x) * (alpha ? 4 : 3);
                const uint32_t a = TIFFGetA(p);
                const uint32_t c[3] = {TIFFGetB(p), TIFFGetG(p), TIFFGetR(p)};
                for (int i = 0; i < 3; ++i)
                    q[i] = !alpha ? uint8_t(c[i]) : a == 0 ? 0 : uint8_t(std::min(255u, (c[i] * 255u + a / 2u) / a));
                if (alpha)
                    q[3] = uint8_t(a);
            }
            if (reduce)
                reducer.Add(out);
        }
    }
    if (reduce)
        reducer.Finish();
    return ok ? 0 : kDamaged;
}
} // namespace

std::unique_ptr<FormatDecoder> MakeTiffDecoder(Bytes bytes)
{
    return std::unique_ptr<FormatDecoder>(new (std::nothrow) TiffDecoder(bytes));
}
} // namespace vorstd
