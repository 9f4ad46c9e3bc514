// PNG over libpng; its errors jump back here and become result codes.
#include "Encoders.h"

#include <csetjmp>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace vorstd
{
namespace
{
// libpng hands over the file piece by piece; the vector given to png_set_write_fn comes back
// through the io pointer and grows at its end.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Empty but needed: given a null flush function, libpng puts in its stdio one, which would take
// the vector for a FILE.
void Flush(png_structp) {}

// libpng does not expect its error function to return, so this jumps to the setjmp in EncodePng,
// which turns it into kEncoderFailed.
void Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

// One line in the order PNG stores it.
void PackLine(const Raster& r, int32_t y, std::vector<uint8_t>& line)
{
    const uint8_t* s = r.Row(y);
    const size_t w = size_t(r.width);
    // The line must already hold width times the bytes per pixel that EncodePng picks for the same
    // format; a new format has to be added in both switches.
    switch (r.format)
    {
    case kRgb24:
        for (size_t x = 0; x < w; ++x)
            line[3 * x] = s[3 * x + 2], line[3 * x + 1] = s[3 * x + 1], line[3 * x + 2] = s[3 * x];
        break;
    case kRgba32:
        for (size_t x = 0; x < w; ++x)
            line[4 * x] = s[4 * x + 2], line[4 * x + 1] = s[4 * x + 1], line[4 * x + 2] = s[4 * x],
                     line[4 * x + 3] = s[4 * x + 3];
        break;
    case kGrey16: // little-endian words to big-endian
        for (size_t x = 0; x < w; ++x)
            line[2 * x] = s[2 * x + 1], line[2 * x + 1] = s[2 * x];
        break;
    case kRgb48: // red, green, blue, unused little-endian words to big-endian RGB
        // Each pixel shrinks from 8 bytes to 6. For x = 1 and red, bytes 8 and 9 of the source
        // land swapped in bytes 7 and 6 of the line.
        for (size_t x = 0; x < w; ++x)
            for (size_t c = 0; c < 3; ++c)
                line[6 * x + 2 * c] = s[8 * x + 2 * c + 1], line[6 * x + 2 * c + 1] = s[8 * x + 2 * c];
        break;
    default:
        std::memcpy(line.data(), s, w);
        break;
    }
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Appends one chunk: big-endian length, four type letters, data and CRC. The length counts the
// data alone, so 300 bytes give 0, 0, 1, 44, while the CRC covers type and data but not the
// length.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    const uint32_t n = uint32_t(data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, out.data() + from, uInt(out.size() - from)));
    out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

// Builds the data of a tEXt or iTXt chunk. The + 1 keeps the keyword's closing zero, which is the
// separator the format wants.
std::vector<uint8_t> TextChunk(const char* keyword, const std::string& text, bool international)
{
    std::vector<uint8_t> d(keyword, keyword + std::strlen(keyword) + 1);
    if (international)
        d.insert(d.end(), {0, 0, 0, 0}); // not compressed, no language, no translated keyword
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

// Chooses the chunk for a comment: tEXt is defined as Latin-1 and iTXt as UTF-8, and ASCII reads
// the same in both, so only other text needs iTXt.
bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}
// The XMP packet and the comment as text chunks; the count.
int MakeTexts(const MetadataToWrite& m, std::string& xmp, png_text* texts)
{
    // At most two entries are filled, which is the size of the caller's array. They point into xmp
    // and the comment without copying, so both must live until png_set_text has run.
    int textCount = 0;
    if (m.hasXmp && !xmp.empty())
    {
        texts[textCount].compression = PNG_ITXT_COMPRESSION_NONE;
        texts[textCount].key = const_cast<char*>("XML:com.adobe.xmp");
        texts[textCount].text = xmp.data();
        texts[textCount++].itxt_length = xmp.size();
    }
    if (m.hasComment && !m.comment.empty())
    {
        const bool ascii = IsAscii(m.comment);
        texts[textCount].compression = ascii ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        texts[textCount].key = const_cast<char*>("Comment");
        texts[textCount].text = const_cast<char*>(m.comment.c_str());
        (ascii ? texts[textCount].text_length : texts[textCount].itxt_length) = m.comment.size();
        ++textCount;
    }
    return textCount;
}
} // namespace

// Encodes into memory: settings and metadata first, then the rows, once per interlace pass. After
// a failure or a stop the output is emptied, so the caller never gets part of a PNG.
int32_t EncodePng(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                  std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (!png)
        return kEncoderFailed;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> exif;
    if (m.hasExif && !m.exif.empty())
        exif = BuildExif(m.exif);
    std::string xmp(m.xmp.begin(), m.xmp.end());
    png_text texts[2];
    // Zeroed so that the fields MakeTexts leaves alone, such as the language pointers, are null.
    std::memset(texts, 0, sizeof texts);
    // Kept in memory across the library's jump back.
    const volatile int textsToWrite = MakeTexts(m, xmp, texts);
    // Declared before setjmp, like the vectors above: a jump runs no destructors, so a vector
    // created inside the branch would not be released.
    std::vector<uint8_t> line;
    volatile int32_t result = kEncoderFailed;
    // A null info skips setjmp and goes straight to the failure branch. Any later libpng error
    // comes back here with 1 and takes the same branch.
    if (info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &out, Append, Flush);
        int type = PNG_COLOR_TYPE_RGB, depth = 8;
        size_t bytes = 3;
        switch (r.format)
        {
        case kRgba32: type = PNG_COLOR_TYPE_RGB_ALPHA; bytes = 4; break;
        case kGrey8: type = PNG_COLOR_TYPE_GRAY; bytes = 1; break;
        case kPal8: type = PNG_COLOR_TYPE_PALETTE; bytes = 1; break;
        case kGrey16: type = PNG_COLOR_TYPE_GRAY; depth = 16; bytes = 2; break;
        case kRgb48: depth = 16; bytes = 6; break;
        default: break;
        }
        png_set_IHDR(png, info, png_uint_32(r.width), png_uint_32(r.height), depth, type,
                     (p.options & 1) ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, p.compression);
        if (r.format == kPal8)
        {
            // 256 entries are enough, because ReadRaster limits an 8-bit palette to that. The
            // stored order is blue, green, red, and the fourth byte is dropped.
            png_color colours[256];
            for (size_t i = 0; i < r.palette.size(); ++i)
                colours[i] = {r.palette[i][2], r.palette[i][1], r.palette[i][0]};
            png_set_PLTE(png, info, colours, int(r.palette.size()));
        }
        // Profile, EXIF and texts are set before png_write_info, which writes them ahead of the
        // pixels.
        if (m.hasIcc)
            png_set_iCCP(png, info, "ICC profile", 0, m.icc.data(), png_uint_32(m.icc.size()));
        if (!exif.empty())
            png_set_eXIf_1(png, info, png_uint_32(exif.size()), exif.data());
        if (textsToWrite)
            png_set_text(png, info, texts, textsToWrite);
        png_write_info(png, info);
        line.resize(size_t(r.width) * bytes);
        const int passes = png_set_interlace_handling(png);
        // Success is assumed before the rows are written. If libpng jumps out later, the else
        // branch overwrites this 0.
        result = 0;
        // With interlacing libpng wants all rows again in each pass and picks the pixels it needs
        // itself.
        for (int pass = 0; pass < passes && result == 0; ++pass)
            for (int32_t y = 0; y < r.height; ++y)
            {
                PackLine(r, y, line);
                png_write_row(png, line.data());
                // Reports on every 64th row, counted over all passes: row 63 of pass 2 in a
                // picture 100 high with 7 passes reports 263 of 700. Pictures lower than 64 rows
                // are never reported.
                if ((y & 63) == 63 && !progress.Report(pass * r.height + y, passes * r.height))
                {
                    result = kStopped;
                    break;
                }
            }
        if (result == 0)
            png_write_end(png, nullptr); // every chunk went before the pixels
    }
    else
        result = kEncoderFailed;
    png_destroy_write_struct(&png, &info);
    if (result != 0)
        out.clear();
    return result;
}

// Exchanges metadata chunks without decoding the picture; the others are copied byte for byte, CRC
// included. A kind flagged as present but empty (EXIF, XMP, comment) removes the old chunk and
// adds none. The file is swapped only at the end, so an error leaves it unchanged.
int32_t SetPngMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t* p = file.data();
    const size_t n = file.size();
    // The signature takes 8 bytes and a whole IHDR chunk 25: length 4, type 4, data 13, CRC 4. The
    // type therefore starts at byte 12.
    if (n < 8 + 25 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return kBadFile;
    std::vector<uint8_t> fresh;
    if (m.hasIcc)
    {
        uLongf size = compressBound(uLong(m.icc.size()));
        // The profile name, its closing zero, and a zero for the deflate method; the compressed
        // profile follows.
        std::vector<uint8_t> data = {'I', 'C', 'C', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
        const size_t head = data.size();
        data.resize(head + size);
        if (compress2(data.data() + head, &size, m.icc.data(), uLong(m.icc.size()), 9) != Z_OK)
            return kEncoderFailed;
        // compressBound gave only an upper limit; compress2 has put the true size in its place.
        data.resize(head + size);
        PutChunk(fresh, "iCCP", data);
    }
    if (m.hasExif && !m.exif.empty())
        PutChunk(fresh, "eXIf", BuildExif(m.exif));
    if (m.hasXmp && !m.xmp.empty())
        PutChunk(fresh, "iTXt", TextChunk("XML:com.adobe.xmp", std::string(m.xmp.begin(), m.xmp.end()), true));
    if (m.hasComment && !m.comment.empty())
        PutChunk(fresh, IsAscii(m.comment) ? "tEXt" : "iTXt", TextChunk("Comment", m.comment, !IsAscii(m.comment)));
    std::vector<uint8_t> out(p, p + 8);
    size_t at = 8;
    bool ended = false;
    // Every chunk has 12 bytes besides its data, so fewer remaining bytes cannot hold one.
    while (at + 12 <= n && !ended)
    {
        const uint32_t length = Be32(p + at);
        // The subtraction cannot wrap, as the loop has checked at + 12 <= n. With n = 100 and at =
        // 33, a length up to 55 is accepted.
        if (length > n - at - 12)
            return kBadFile;
        const char* type = reinterpret_cast<const char*>(p + at + 4);
        const uint8_t* d = p + at + 8;
        // The search for the closing zero stops at the chunk's length, so data without one cannot
        // lead past the chunk.
        const std::string keyword(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), length));
        const bool text = !std::memcmp(type, "tEXt", 4) || !std::memcmp(type, "iTXt", 4) || !std::memcmp(type, "zTXt", 4);
        // A new profile drops sRGB too, since the two would make competing statements about the
        // colours.
        const bool drop = (m.hasIcc && (!std::memcmp(type, "iCCP", 4) || !std::memcmp(type, "sRGB", 4))) ||
                          (m.hasExif && !std::memcmp(type, "eXIf", 4)) ||
                          (m.hasXmp && text && keyword == "XML:com.adobe.xmp") ||
                          (m.hasComment && text && keyword == "Comment");
        if (!drop)
            out.insert(out.end(), p + at, p + at + 12 + length);
        if (!std::memcmp(type, "IHDR", 4))
            out.insert(out.end(), fresh.begin(), fresh.end()); // before PLTE and IDAT, as iCCP must be
        ended = !std::memcmp(type, "IEND", 4);
        at += 12 + length;
    }
    // The end was never reached, so the file is cut short. Bytes after IEND, in contrast, are
    // simply not carried over.
    if (!ended)
        return kBadFile;
    file.swap(out);
    return 0;
}
} // namespace vorstd
