// TIFF over libtiff, one directory per page. The library's messages go to a
// handler of this file instead of the process's error stream.
#include "Encoders.h"

#include <cstdarg>
#include <cstring>

#include <tiffio.h>

namespace vorstd
{
namespace
{
// A non-zero return tells libtiff the message is dealt with, so the process-wide handlers are not
// called. Failures reach the code below through return values alone.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing printed
}
} // namespace

// Carried from OpenTiff through one WriteTiffPage call per page to CloseTiff, which frees it.
struct TiffWriter
{
    TIFF* tif = nullptr;
    // Set when a page fails or is stopped and not reset here, so one bad page makes CloseTiff
    // return false for the whole file.
    bool failed = false;
};

TiffWriter* OpenTiff(const std::string& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    // The handlers belong to this one handle. The options are needed only until TIFFOpenExt
    // returns, so they are freed before its result is checked.
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = TIFFOpenExt(path.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return nullptr;
    TiffWriter* w = new TiffWriter;
    w->tif = tif;
    return w;
}

int32_t WriteTiffPage(TiffWriter* w, const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m,
                      const Progress& progress)
{
    TIFF* t = w->tif;
    uint16_t samples = 3, bits = 8, photometric = PHOTOMETRIC_RGB;
    switch (r.format)
    {
    case kRgba32: samples = 4; break;
    case kGrey8: samples = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
    case kPal8: samples = 1; photometric = PHOTOMETRIC_PALETTE; break;
    case kGrey16: samples = 1; bits = 16; photometric = PHOTOMETRIC_MINISBLACK; break;
    case kRgb48: bits = 16; break;
    default: break;
    }
    // The strip size comes last because TIFFDefaultStripSize works from the width, sample layout
    // and compression already set. The && chain keeps that order and stops at the first refused
    // tag.
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(r.width)) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(r.height)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(p.compression)) &&
              TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (ok && samples == 4)
    {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint16_t> map(3 * 256, 0);
    if (ok && r.format == kPal8)
    {
        // Palette entries are blue first, while the map holds all reds, then greens, then blues,
        // in 16 bits. Multiplying by 257 takes 255 to 65535. Entry 1 as {10, 20, 30} gives map[1]
        // = 7710, map[257] = 5140 and map[513] = 2570.
        for (size_t i = 0; i < r.palette.size(); ++i)
            for (size_t c = 0; c < 3; ++c)
                map[c * 256 + i] = uint16_t(r.palette[i][2 - c] * 257);
        ok = TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (ok && m.hasIcc)
        ok = TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(m.icc.size()), m.icc.data());
    if (ok && m.hasXmp && !m.xmp.empty())
        ok = TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(m.xmp.size()), m.xmp.data());
    std::vector<uint8_t> iptc;
    if (ok && m.hasIptc && !m.iptc.empty())
    {
        // Padded to whole 32-bit words, as readers expect; libtiff counts the bytes.
        iptc = BuildIptc(m.iptc);
        // Rounds up to a multiple of four, filling with zeros: 13 bytes become 16, and 16 stay 16.
        iptc.resize((iptc.size() + 3) & ~size_t(3));
        ok = TIFFSetField(t, TIFFTAG_RICHTIFFIPTC, uint32_t(iptc.size()), iptc.data());
    }
    if (ok && m.hasComment && !m.comment.empty())
        ok = TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, m.comment.c_str());
    // Bytes of a written row, not of a source row: 100 pixels of kRgb48 take 600 here but 800 in
    // the raster.
    const size_t bytes = size_t(r.width) * samples * (bits / 8);
    std::vector<uint8_t> line(bytes);
    for (int32_t y = 0; ok && y < r.height; ++y)
    {
        const uint8_t* s = r.Row(y);
        switch (r.format)
        {
        case kRgb24:
            for (int32_t x = 0; x < r.width; ++x)
                line[3 * x] = s[3 * x + 2], line[3 * x + 1] = s[3 * x + 1], line[3 * x + 2] = s[3 * x];
            break;
        case kRgba32:
            for (int32_t x = 0; x < r.width; ++x)
                line[4 * x] = s[4 * x + 2], line[4 * x + 1] = s[4 * x + 1], line[4 * x + 2] = s[4 * x],
                         line[4 * x + 3] = s[4 * x + 3];
            break;
        case kRgb48: // the words as they are (host order is what libtiff writes), without the fourth
            for (int32_t x = 0; x < r.width; ++x)
                std::memcpy(&line[6 * size_t(x)], s + 8 * size_t(x), 6);
            break;
        default:
            std::memcpy(line.data(), s, bytes);
            break;
        }
        ok = TIFFWriteScanline(t, line.data(), uint32_t(y), 0) == 1;
        // Asks after rows 63, 127 and so on, so a page of fewer than 64 rows is never interrupted.
        if (ok && (y & 63) == 63 && !progress.Report(y, r.height))
        {
            w->failed = true;
            return kStopped;
        }
    }
    // Finishes this page and leaves the handle with a fresh directory, ready for the next call.
    ok = ok && TIFFWriteDirectory(t);
    if (!ok)
    {
        w->failed = true;
        return kEncoderFailed;
    }
    return 0;
}

// Frees the writer whatever happened before. The explicit flush is there because TIFFClose returns
// nothing, so a late write error would otherwise go unreported.
bool CloseTiff(TiffWriter* w)
{
    if (!w)
        return false;
    const bool flushed = !w->failed && TIFFFlush(w->tif) == 1;
    TIFFClose(w->tif);
    delete w;
    return flushed;
}
} // namespace vorstd
