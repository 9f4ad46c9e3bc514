// Finding the metadata blocks in the containers of the standard formats.
// Every length and offset read from the file is checked against the bytes
// that are there; a block that does not fit is left out.
#include "StdMetadata.h"

#include "PlugIns/VorStd/VorStd.h"

#include <cstring>
#include <map>

#include <zlib.h>

namespace vorstd
{
namespace
{
// Reads four bytes without a bounds check, so callers must have checked the range. Each byte is
// widened to unsigned before the shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int.
uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The length is passed in because the prefixes hold zero bytes: "Exif\0\0" is compared over 6
// bytes, where strlen would stop at 4. Data shorter than the prefix gives false without being
// read.
bool StartsWith(const uint8_t* p, size_t n, const char* text, size_t length)
{
    return n >= length && std::memcmp(p, text, length) == 0;
}

// Photoshop image resources ("8BIM" blocks): the IPTC data of resource 0x0404.
void ReadImageResources(const uint8_t* p, size_t n, std::vector<uint8_t>& iptc)
{
    size_t at = 0;
    // The smallest block is 12 bytes: signature 4, id 2, empty name padded to 2, size 4.
    while (at + 12 <= n && std::memcmp(p + at, "8BIM", 4) == 0)
    {
        const uint16_t id = uint16_t(p[at + 4] << 8 | p[at + 5]);
        size_t name = at + 6;
        const size_t nameLength = p[name];
        // For example, a name of 3 letters gives (3 + 2) & ~1 = 4 bytes, and one of 4 letters
        // gives 6, its 5 bytes rounded up.
        name += (nameLength + 2) & ~size_t(1); // length byte and text, padded to even
        // The loop condition only covers an empty name, so the size field is checked again once
        // the real name length is known. This also keeps n - data below from wrapping.
        if (name + 4 > n)
            return;
        const uint32_t size = Be32(p + name);
        const size_t data = name + 4;
        if (size > n - data)
            return;
        if (id == 0x0404 && iptc.empty())
            iptc.assign(p + data, p + data + size);
        // Data is padded to even as well: a size of 5 moves on by 6.
        at = data + size + (size & 1);
    }
}

// Walks the marker segments from behind the two-byte start marker. For each kind of block the
// first one found wins, but ICC chunks and Photoshop segments are gathered and only put together
// after the loop, as they may be spread over several segments.
void ReadJpeg(const uint8_t* p, size_t n, FoundMetadata& found)
{
    // ICC chunks by sequence number (1-based), with the expected chunk count.
    std::map<int, std::vector<uint8_t>> icc;
    // Set by the count byte of the first ICC chunk; chunks that state another count are ignored.
    // The sequence numbers in the map are distinct and start at 1, so a map of this size whose
    // highest key is also this number has no gap. With a count of 3, chunks 1 and 3 alone give no
    // profile.
    int iccCount = 0;
    // Payloads of the 0xED segments, joined in file order so that a resource split between two
    // segments is parsed as one.
    std::vector<uint8_t> resources;
    size_t at = 2;
    while (at + 4 <= n)
    {
        if (p[at] != 0xFF)
            break;
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF)
        {
            ++at; // fill byte
            continue;
        }
        // These markers stand alone with no length field; reading one would take the next marker's
        // bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            break; // the metadata segments come before the scans
        const size_t length = size_t(p[at + 2]) << 8 | p[at + 3];
        // The length counts its own two bytes, so less than 2 is invalid. The loop condition
        // guarantees at + 4 <= n, so the subtraction cannot wrap.
        if (length < 2 || length > n - at - 2)
            break;
        const uint8_t* s = p + at + 4;
        const size_t sn = length - 2;
        if (marker == 0xE1 && StartsWith(s, sn, "Exif\0\0", 6) && !found.exif)
        {
            // This points into the caller's buffer and is not a copy, so the file bytes must
            // outlive the found metadata. The other blocks are copied.
            found.exif = s + 6;
            found.exifSize = sn - 6;
            // Offsets in the block count from the TIFF header behind the 6-byte prefix. The first
            // directory's offset is at byte 4 of that header, hence s + 10, and needs 6 + 8 = 14
            // bytes.
            found.exifIfd = sn >= 14 ? (s[6] == 'M' ? Be32(s + 10) : Le32(s + 10)) : 0;
        }
        else if (marker == 0xE1 && StartsWith(s, sn, "http://ns.adobe.com/xap/1.0/\0", 29) && found.xmp.empty())
            found.xmp.assign(s + 29, s + sn);
        else if (marker == 0xE2 && StartsWith(s, sn, "ICC_PROFILE\0", 12) && sn >= 14)
        {
            const int sequence = s[12];
            if (iccCount == 0)
                iccCount = s[13];
            // Of two chunks with the same number the first is kept.
            if (sequence >= 1 && s[13] == iccCount && !icc.count(sequence))
                icc[sequence].assign(s + 14, s + sn);
        }
        else if (marker == 0xED && StartsWith(s, sn, "Photoshop 3.0\0", 14))
            resources.insert(resources.end(), s + 14, s + sn);
        else if (marker == 0xFE && found.comment.empty())
            found.comment.assign(reinterpret_cast<const char*>(s), sn);
        at += 2 + length;
    }
    // A profile counts only when every chunk is there.
    if (iccCount > 0 && int(icc.size()) == iccCount && icc.rbegin()->first == iccCount)
        for (auto& [sequence, chunk] : icc)
            found.icc.insert(found.icc.end(), chunk.begin(), chunk.end());
    ReadImageResources(resources.data(), resources.size(), found.iptc);
    // A comment stops at its first zero, as a narrow text does.
    found.comment = found.comment.c_str();
}

// Appends the unpacked zlib stream to out. Only a stream that reaches its end counts: on damaged
// or cut-off input out is emptied and the result is false, so callers see either the whole data or
// none.
bool Inflate(const uint8_t* p, size_t n, std::vector<uint8_t>& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = uInt(n);
    uint8_t chunk[16384];
    int r = Z_OK;
    while (r == Z_OK)
    {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // The check runs after each piece of 16 KiB, so a small input that unpacks to a huge size
        // is stopped soon after 64 MiB. It overrides even a stream that has just ended.
        if (out.size() > (size_t(64) << 20))
            r = Z_MEM_ERROR; // a profile or text of this size is not believed
        if (r == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END)
        out.clear();
    return r == Z_STREAM_END;
}

void ReadPng(const uint8_t* p, size_t n, FoundMetadata& found)
{
    size_t at = 8;
    // A chunk takes 12 bytes besides its data: length 4, type 4, checksum 4. The checksum is
    // skipped and not verified.
    while (at + 12 <= n)
    {
        const uint32_t length = Be32(p + at);
        if (length > n - at - 12)
            break;
        const uint8_t* type = p + at + 4;
        const uint8_t* d = p + at + 8;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "iCCP", 4) == 0 && found.icc.empty())
        {
            const uint8_t* end = static_cast<const uint8_t*>(std::memchr(d, 0, length));
            // The profile name ends at a zero, followed by the compression method, which must be
            // 0, and then the stream. With a name of 3 letters the stream starts at d + 5 and has
            // length - 5 bytes. If unpacking fails, found.icc stays empty and a later chunk may
            // still fill it.
            if (end && size_t(end - d) + 2 <= length && end[1] == 0)
                Inflate(end + 2, length - size_t(end - d) - 2, found.icc);
        }
        else if (std::memcmp(type, "eXIf", 4) == 0 && !found.exif && length >= 8)
        {
            // Here the block starts directly with the TIFF header, with no "Exif" prefix to step
            // over.
            found.exif = d;
            found.exifSize = length;
            found.exifIfd = d[0] == 'M' ? Be32(d + 4) : Le32(d + 4);
        }
        else if (std::memcmp(type, "iTXt", 4) == 0 || std::memcmp(type, "tEXt", 4) == 0)
        {
            // keyword \0 [compressed, method, language \0, translated \0] text
            const uint8_t* end = static_cast<const uint8_t*>(std::memchr(d, 0, length));
            if (!end)
            {
                at += 12 + length;
                continue;
            }
            const std::string keyword(reinterpret_cast<const char*>(d), size_t(end - d));
            const uint8_t* text = end + 1;
            const uint8_t* stop = d + length;
            bool compressed = false;
            if (type[0] == 'i')
            {
                if (stop - text < 2)
                {
                    at += 12 + length;
                    continue;
                }
                compressed = text[0] != 0;
                text += 2;
                // Steps over the language and the translated keyword. If either has no closing
                // zero, text becomes null and the chunk is ignored.
                for (int skip = 0; skip < 2 && text; ++skip)
                {
                    const uint8_t* z = static_cast<const uint8_t*>(std::memchr(text, 0, size_t(stop - text)));
                    text = z ? z + 1 : nullptr;
                }
            }
            if (text)
            {
                // Stays empty when unpacking fails, which leaves the place open for a later chunk.
                std::vector<uint8_t> value;
                if (compressed)
                    Inflate(text, size_t(stop - text), value);
                else
                    value.assign(text, stop);
                if (keyword == "XML:com.adobe.xmp" && found.xmp.empty())
                    found.xmp = std::move(value);
                else if (keyword == "Comment" && found.comment.empty())
                    found.comment.assign(value.begin(), value.end());
            }
        }
        at += 12 + length;
    }
    found.comment = found.comment.c_str();
}

// The directory of page `page` and the blocks its tags point to.
int32_t ReadTiff(const uint8_t* p, size_t n, int32_t page, FoundMetadata& found)
{
    const bool big = p[0] == 'M';
    auto u16 = [&](size_t at) { return big ? uint32_t(p[at] << 8 | p[at + 1]) : uint32_t(p[at] | p[at + 1] << 8); };
    auto u32 = [&](size_t at) { return big ? Be32(p + at) : Le32(p + at); };
    // The caller has checked for 8 bytes, so the header can be read here.
    uint32_t ifd = u32(4);
    for (int32_t i = 0; i < page; ++i)
    {
        if (ifd < 8 || size_t(ifd) + 2 > n)
            return kBadRequest;
        // The link to the next directory follows the 12-byte entries. A directory at 8 with 10
        // entries has it at 8 + 2 + 120 = 130.
        const size_t next = size_t(ifd) + 2 + size_t(u16(ifd)) * 12;
        if (next + 4 > n)
            return kBadRequest;
        const uint32_t following = u32(next);
        // The last directory links to 0, which also fails this test, so a page past the end is a
        // bad request.
        if (following <= ifd)
            return kBadRequest; // directories that loop back end the chain
        ifd = following;
    }
    if (ifd < 8 || size_t(ifd) + 2 > n)
        return page == 0 ? kDamaged : kBadRequest;
    // Offsets in a TIFF count from the start of the file, so the whole file serves as the EXIF
    // block, with the requested page as its directory.
    found.exif = p;
    found.exifSize = n;
    found.exifIfd = ifd;
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t e = size_t(ifd) + 2 + size_t(i) * 12;
        if (e + 12 > n)
            break;
        const uint32_t tag = u16(e);
        if (tag != 700 && tag != 33723 && tag != 34675)
            continue;
        const uint32_t size = ExifTypeSize(uint16_t(u16(e + 2)));
        // Multiplied in 64 bits, as a 32-bit count times the type size could wrap to a small
        // number and pass the check.
        const uint64_t bytes = uint64_t(u32(e + 4)) * size;
        if (size == 0 || bytes > n)
            continue;
        // Values of up to 4 bytes sit in the entry itself; longer ones are reached through an
        // offset stored there. As bytes <= n holds by now, n - bytes cannot wrap.
        size_t from = e + 8;
        if (bytes > 4)
        {
            from = u32(e + 8);
            if (from > n - bytes)
                continue;
        }
        // Unlike in the other readers, a repeated tag replaces the earlier value.
        std::vector<uint8_t>& to = tag == 700 ? found.xmp : tag == 34675 ? found.icc : found.iptc;
        to.assign(p + from, p + from + bytes);
    }
    return 0;
}

void ReadWebp(const uint8_t* p, size_t n, FoundMetadata& found)
{
    size_t at = 12;
    while (at + 8 <= n)
    {
        const uint32_t length = Le32(p + at + 4);
        if (length > n - at - 8)
            break;
        const uint8_t* d = p + at + 8;
        if (std::memcmp(p + at, "ICCP", 4) == 0 && found.icc.empty())
            found.icc.assign(d, d + length);
        else if (std::memcmp(p + at, "XMP ", 4) == 0 && found.xmp.empty())
            found.xmp.assign(d, d + length);
        else if (std::memcmp(p + at, "EXIF", 4) == 0 && !found.exif)
        {
            // The prefix is optional here. It only matches when 6 bytes are present, so length -
            // skip cannot wrap.
            const size_t skip = StartsWith(d, length, "Exif\0\0", 6) ? 6 : 0;
            if (length - skip >= 8)
            {
                found.exif = d + skip;
                found.exifSize = length - skip;
                found.exifIfd = d[skip] == 'M' ? Be32(d + skip + 4) : Le32(d + skip + 4);
            }
        }
        // Chunks are padded to even: a length of 7 moves on by 8 + 7 + 1 = 16.
        at += 8 + length + (length & 1);
    }
}

// GIF: the first comment extension.
void ReadGif(const uint8_t* p, size_t n, FoundMetadata& found)
{
    if (n < 13)
        return;
    size_t at = 13;
    // The low three bits give the colour table size: 7 means 3 << 8 = 768 bytes, or 256 colours of
    // 3 bytes.
    if (p[10] & 0x80)
        at += size_t(3) << ((p[10] & 7) + 1);
    while (at < n)
    {
        if (p[at] == 0x3B)
            return;
        if (p[at] == 0x21 && at + 2 <= n)
        {
            const uint8_t label = p[at + 1];
            at += 2;
            std::string text;
            // Extension data comes in sub-blocks, each a length byte and its bytes, up to a zero
            // length. Other extensions are walked the same way to find where they end, but only
            // label 0xFE collects text.
            while (at < n && p[at] != 0)
            {
                const size_t length = p[at];
                if (length > n - at - 1)
                    return;
                if (label == 0xFE)
                    text.append(reinterpret_cast<const char*>(p + at + 1), length);
                at += 1 + length;
            }
            ++at;
            if (label == 0xFE && found.comment.empty())
                found.comment = text.c_str();
        }
        else if (p[at] == 0x2C)
        {
            // The image descriptor takes 10 bytes with its introducer, and its flags are the last
            // of them. The pixel data behind it is stepped over, not decoded, because comments may
            // follow an image.
            if (at + 10 > n)
                return;
            const uint8_t flags = p[at + 9];
            at += 10;
            if (flags & 0x80)
                at += size_t(3) << ((flags & 7) + 1);
            ++at; // LZW minimum code size
            while (at < n && p[at] != 0)
                at += 1 + size_t(p[at]);
            ++at;
        }
        else
            return;
    }
}
} // namespace

// Picks the reader by the file's first bytes. 0 means the format is known, not that a block was
// found: a BMP returns 0 with everything empty. The EXIF pointer in found refers to p.
int32_t ReadFileMetadata(const uint8_t* p, size_t n, int32_t page, FoundMetadata& found)
{
    found = FoundMetadata();
    if (!p || page < 0)
        return kBadRequest;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool tiff = n >= 8 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                                 (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42));
    // Handled before the page check because the TIFF reader resolves page numbers itself. GIF
    // accepts other pages too, but its comment is the same for each; the remaining formats have
    // only page 0.
    if (tiff)
        return ReadTiff(p, n, page, found);
    if (page != 0 && !(n >= 6 && std::memcmp(p, "GIF8", 4) == 0))
        return kBadRequest;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        ReadJpeg(p, n, found);
    else if (n >= 8 && std::memcmp(p, png, 8) == 0)
        ReadPng(p, n, found);
    else if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0)
        ReadWebp(p, n, found);
    else if (n >= 6 && std::memcmp(p, "GIF8", 4) == 0)
        ReadGif(p, n, found);
    else if (!(n >= 2 && p[0] == 'B' && p[1] == 'M'))
        return kNotAPicture;
    return 0;
}
} // namespace vorstd

namespace vorstd
{
namespace
{
// For big-endian data the bytes are taken from the end: 01 12 gives 0x12 first, then 0x01 << 8, so
// 0x0112. The caller checks the range.
uint32_t Get(const uint8_t* p, bool little, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[little ? i : bytes - 1 - i]) << (8 * i);
    return v;
}
} // namespace

// Follows the EXIF block from its first directory to the second and takes the thumbnail's offset
// and length from there. The span points into the file bytes and is valid only as long as they
// are; it is empty when the result is false.
bool FindExifThumbnail(const uint8_t* file, size_t size, std::span<const uint8_t>& thumbnail)
{
    thumbnail = {};
    FoundMetadata found;
    if (ReadFileMetadata(file, size, 0, found) != 0 || !found.exif || found.exifSize < 8)
        return false;
    const uint8_t* t = found.exif;
    // Kept in 64 bits so that sums of 32-bit offsets and lengths from the file cannot wrap before
    // they are compared.
    const uint64_t n = found.exifSize;
    const bool little = t[0] == 'I';
    // IFD1 follows the first directory's entries.
    const uint64_t ifd0 = found.exifIfd;
    if (ifd0 + 2 > n)
        return false;
    const uint64_t count0 = Get(t + ifd0, little, 2);
    const uint64_t link = ifd0 + 2 + 12 * count0;
    if (link + 4 > n)
        return false;
    const uint64_t ifd1 = Get(t + link, little, 4);
    // A link of 0 means there is no second directory, hence no thumbnail.
    if (ifd1 == 0 || ifd1 + 2 > n)
        return false;
    const uint64_t count1 = Get(t + ifd1, little, 2);
    uint64_t offset = 0, length = 0;
    // A directory without the compression tag is let through; the check of the stream's first two
    // bytes then decides.
    bool jpeg = true;
    for (uint64_t i = 0; i < count1; ++i)
    {
        const uint64_t at = ifd1 + 2 + 12 * i;
        if (at + 12 > n)
            return false;
        const uint32_t tag = Get(t + at, little, 2);
        // The type matters for big-endian data: a SHORT 6 is stored as 00 06 00 00, which read as
        // a LONG would give 0x60000.
        const uint32_t type = Get(t + at + 2, little, 2);
        // SHORT or LONG values, inline.
        const uint32_t value = type == 3 ? Get(t + at + 8, little, 2) : Get(t + at + 8, little, 4);
        if (tag == 0x103)
            jpeg = value == 6;
        else if (tag == 0x201)
            offset = value;
        else if (tag == 0x202)
            length = value;
    }
    // Within the EXIF block, in 64 bits, and a JPEG stream at its start.
    if (!jpeg || offset == 0 || length < 4 || offset + length > n || t[offset] != 0xFF || t[offset + 1] != 0xD8)
        return false;
    thumbnail = std::span<const uint8_t>(t + offset, size_t(length));
    return true;
}

// Falls back to the normal orientation whenever the file, its EXIF block or the tag cannot be
// read, so callers need no error path.
int32_t ReadExifOrientation(const uint8_t* file, size_t size, int32_t page)
{
    constexpr uint32_t kTagOrientation = 0x0112;
    constexpr uint32_t kTypeShort = 3;
    FoundMetadata found;
    if (ReadFileMetadata(file, size, page, found) != 0 || !found.exif || found.exifSize < 8)
        return kOrientationNormal;
    const uint8_t* t = found.exif;
    const uint64_t n = found.exifSize;
    const bool little = t[0] == 'I';
    const uint64_t ifd = found.exifIfd;
    if (ifd < 8 || ifd + 2 > n)
        return kOrientationNormal;
    const uint64_t count = Get(t + ifd, little, 2);
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint64_t at = ifd + 2 + 12 * i;
        if (at + 12 > n)
            break;
        if (Get(t + at, little, 2) != kTagOrientation)
            continue;
        // One SHORT, inline; any other shape or value says nothing.
        if (Get(t + at + 2, little, 2) != kTypeShort || Get(t + at + 4, little, 4) < 1)
            return kOrientationNormal;
        const uint32_t value = Get(t + at + 8, little, 2);
        // A number outside the known range is treated as normal and not passed on.
        return value >= kOrientationNormal && value <= kOrientationLast ? int32_t(value) : kOrientationNormal;
    }
    return kOrientationNormal;
}
} // namespace vorstd
