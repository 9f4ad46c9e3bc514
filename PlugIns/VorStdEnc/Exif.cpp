// EXIF entries: reading the directories of a TIFF block, writing them back.
#include "StdMetadata.h"

#include "PlugIns/VorStd/VorStd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

namespace vorstd
{
namespace
{
constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kGpsPointer = 0x8825;
// Types a directory pointer is written in: LONG, SLONG (some cameras) and IFD.
constexpr uint16_t kLong = 4;
constexpr uint16_t kSLong = 9;
constexpr uint16_t kIfd = 13;
constexpr uint16_t kInteropPointer = 0xA005;
constexpr uint16_t kMakerNote = 0x927C;
constexpr uint16_t kGpsBase = 0xB000;
constexpr uint32_t kMaxEntries = 4096;

// Tags that describe the layout of a TIFF file's pixels, and blocks carried
// as their own kinds: meaningless, or duplicated, in an entry list.
bool LeftOut(uint16_t tag)
{
    switch (tag)
    {
    case 273: case 279: case 288: case 289: case 324: case 325: // strips, free space, tiles
    case 330:                                                     // sub-directories
    case 513: case 514:                                           // JPEG interchange
    case 700:                                                     // XMP
    case 33723:                                                   // IPTC
    case 34377:                                                   // image resources
    case 34675:                                                   // colour profile
    case kExifPointer: case kGpsPointer: case kInteropPointer:
    case 0xEA1C: case 0xEA1D:                                     // padding
        return true;
    default:
        return false;
    }
}

// The tags that describe a file's own pixels and pages (their size, samples,
// compression, layout, colour table), never another file's metadata: a TIFF
// keeps its own when metadata are written into it, and no EXIF block takes
// them from the file the metadata came from (a 16-bit source's BitsPerSample
// over an 8-bit file's pixels breaks it).
bool DescribesPixels(uint16_t tag)
{
    switch (tag)
    {
    case 254: case 255:                     // sub-file types
    case 256: case 257: case 258: case 259: // size, bits per sample, compression
    case 262: case 263: case 264: case 265: // photometric, thresholding, cell size
    case 266: case 277: case 278: case 280: // fill order, samples per pixel, rows per strip, min sample
    case 281: case 284: case 290: case 291: // max sample, planar configuration, grey response
    case 292: case 293: case 297: case 317: // fax options, page number, predictor
    case 320: case 322: case 323: case 338: // colour map, tile size, extra samples
    case 339: case 340: case 341: case 347: // sample format, sample ranges, JPEG tables
    case 529: case 530: case 532:           // YCbCr coefficients, subsampling, reference levels
    case 273: case 279: case 288: case 289: // strips, free space
    case 324: case 325: case 330:           // tiles, sub-directories
    case 513: case 514:                     // JPEG interchange
        return true;
    default: return false;
    }
}

struct Reader
{
    const uint8_t* p;
    size_t n;
    bool big;
    uint16_t U16(size_t at) const { return big ? uint16_t(p[at] << 8 | p[at + 1]) : uint16_t(p[at] | p[at + 1] << 8); }
    uint32_t U32(size_t at) const
    {
        return big ? uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3]
                   : uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
    }
};

// The values in little-endian order: each unit of the type swapped when the
// block is big-endian (a rational is two 32-bit units).
void ToLittleEndian(std::vector<uint8_t>& bytes, uint16_t type, bool big)
{
    if (!big)
        return;
    size_t unit = 1;
    switch (type)
    {
    case 3: case 8: unit = 2; break;
    case 4: case 9: case 11: case 5: case 10: unit = 4; break;
    case 12: case 16: case 17: case 18: unit = 8; break;
    default: return;
    }
    for (size_t i = 0; i + unit <= bytes.size(); i += unit)
        std::reverse(bytes.begin() + long(i), bytes.begin() + long(i + unit));
}

// Where an entry goes when a block is written.
enum Directory
{
    Ifd0,
    ExifIfd,
    GpsIfd
};

Directory DirectoryOf(uint16_t tag)
{
    if (tag >= kGpsBase && tag <= kGpsBase + 0xFFF)
        return GpsIfd;
    if ((tag >= 0x829A && tag <= 0x829D) || (tag >= 0x8822 && tag <= 0x8835) || (tag >= 0x9000 && tag <= 0x92FF) ||
        (tag >= 0x9400 && tag <= 0x9405) || (tag >= 0xA000 && tag <= 0xA5FF))
        return ExifIfd;
    return Ifd0;
}

// An entry as read, with the directory it stands in.
struct Found
{
    ExifValue value;
    Directory where;
};

void ReadDirectory(const Reader& r, uint32_t ifd, Directory where, int depth, std::set<uint32_t>& seen,
                   std::vector<Found>& out, uint32_t* makerNote)
{
    const uint16_t tagBase = where == GpsIfd ? kGpsBase : 0;
    if (depth > 2 || ifd < 8 || size_t(ifd) + 2 > r.n || !seen.insert(ifd).second)
        return;
    const uint32_t count = r.U16(ifd);
    if (count > kMaxEntries)
        return;
    std::vector<uint32_t> pointers[2];
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t at = size_t(ifd) + 2 + size_t(i) * 12;
        if (at + 12 > r.n)
            break;
        const uint16_t tag = r.U16(at);
        const uint16_t type = r.U16(at + 2);
        const uint32_t n = r.U32(at + 4);
        const uint32_t size = ExifTypeSize(type);
        if (tagBase == 0 && (tag == kExifPointer || tag == kGpsPointer) && (type == kLong || type == kSLong || type == kIfd) &&
            n == 1)
        {
            pointers[tag == kGpsPointer].push_back(r.U32(at + 8));
            continue;
        }
        if (size == 0 || (tagBase == 0 && LeftOut(tag)) || (tagBase && tag > 0xFFF))
            continue;
        const uint64_t bytes = uint64_t(n) * size;
        size_t from = at + 8;
        if (bytes > 4)
        {
            from = r.U32(at + 8);
            if (bytes > r.n || from > r.n - bytes)
                continue; // a value outside the block
        }
        ExifValue v;
        v.tag = uint16_t(tag + tagBase);
        v.type = type;
        v.count = n;
        v.bytes.assign(r.p + from, r.p + from + bytes);
        ToLittleEndian(v.bytes, type, r.big);
        if (tag == kMakerNote && tagBase == 0 && makerNote && bytes > 4)
            *makerNote = uint32_t(from);
        out.push_back({std::move(v), where});
    }
    for (uint32_t p : pointers[0])
        ReadDirectory(r, p, ExifIfd, depth + 1, seen, out, makerNote);
    for (uint32_t p : pointers[1])
        ReadDirectory(r, p, GpsIfd, depth + 1, seen, out, makerNote);
}

// Each tag once, where it stands: of a tag found in more than one directory
// the entry in its own directory is kept (the one readers show), else the
// first one read. A list with a tag twice would write it twice into one
// directory.
std::vector<ExifValue> EachTagOnce(std::vector<Found>& found)
{
    std::map<uint16_t, size_t> chosen;
    for (size_t i = 0; i < found.size(); ++i)
    {
        const uint16_t tag = found[i].value.tag;
        auto [at, added] = chosen.try_emplace(tag, i);
        if (!added && found[at->second].where != DirectoryOf(tag) && found[i].where == DirectoryOf(tag))
            at->second = i;
    }
    std::vector<ExifValue> out;
    out.reserve(chosen.size());
    for (size_t i = 0; i < found.size(); ++i)
        if (chosen[found[i].value.tag] == i)
            out.push_back(std::move(found[i].value));
    return out;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Appends a directory of `entries` (sorted) plus `extra` pointer entries at
// the end of `b`; returns the directory's offset. Values longer than four
// bytes follow the directory, each at an even offset.
uint32_t AppendDirectory(std::vector<uint8_t>& b, std::vector<const ExifValue*> entries,
                         std::vector<std::pair<uint16_t, size_t>>& pointerSlots, const std::vector<uint16_t>& pointers)
{
    if (b.size() & 1)
        b.push_back(0);
    const uint32_t at = uint32_t(b.size());
    std::vector<std::pair<uint16_t, const ExifValue*>> all;
    for (const ExifValue* e : entries)
        all.push_back({uint16_t(DirectoryOf(e->tag) == GpsIfd ? e->tag - kGpsBase : e->tag), e});
    for (uint16_t p : pointers)
        all.push_back({p, nullptr});
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& c) { return a.first < c.first; });
    b.resize(size_t(at) + 2 + all.size() * 12 + 4, 0);
    Put16(b, at, uint32_t(all.size()));
    for (size_t i = 0; i < all.size(); ++i)
    {
        const size_t e = size_t(at) + 2 + i * 12;
        Put16(b, e, all[i].first);
        if (!all[i].second)
        {
            Put16(b, e + 2, 4);
            Put32(b, e + 4, 1);
            pointerSlots.push_back({all[i].first, e + 8});
            continue;
        }
        const ExifValue& v = *all[i].second;
        Put16(b, e + 2, v.type);
        Put32(b, e + 4, v.count);
        if (v.bytes.size() <= 4)
            std::copy(v.bytes.begin(), v.bytes.end(), b.begin() + long(e + 8));
        else
        {
            if (b.size() & 1)
                b.push_back(0);
            Put32(b, e + 8, uint32_t(b.size()));
            b.insert(b.end(), v.bytes.begin(), v.bytes.end());
        }
    }
    return at;
}
uint32_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
} // namespace

uint32_t ExifTypeSize(uint16_t type)
{
    // As the host's metadata list sizes them: TIFF's types 1-12, BigTIFF's
    // 8-byte 16-18, and a type no reader defines as bytes (0 and 13: none).
    static const uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0, 1, 1, 8, 8, 8};
    return type < sizeof sizes ? sizes[type] : 1;
}

std::vector<ExifValue> ParseExif(const uint8_t* tiff, size_t size, uint32_t ifd, uint32_t* makerNote)
{
    std::vector<ExifValue> out;
    if (makerNote)
        *makerNote = 0;
    if (!tiff || size < 8 || size > 0xFFFFFFFFu)
        return out;
    Reader r{tiff, size, tiff[0] == 'M'};
    if (!((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')) || r.U16(2) != 42)
        return out;
    std::set<uint32_t> seen;
    std::vector<Found> found;
    ReadDirectory(r, ifd, Ifd0, 0, seen, found, makerNote);
    return EachTagOnce(found);
}

std::vector<uint8_t> BuildExif(const std::vector<ExifValue>& entries, std::span<const uint8_t> thumbnail)
{
    std::vector<const ExifValue*> dirs[3];
    for (const ExifValue& e : entries)
    {
        const uint32_t size = ExifTypeSize(e.type);
        if (size == 0 || uint64_t(e.count) * size != e.bytes.size() || e.tag == kExifPointer || e.tag == kGpsPointer ||
            e.tag == kInteropPointer || (DirectoryOf(e.tag) == Ifd0 && DescribesPixels(e.tag)))
            continue;
        dirs[DirectoryOf(e.tag)].push_back(&e);
    }
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    std::vector<uint16_t> pointers;
    if (!dirs[ExifIfd].empty())
        pointers.push_back(kExifPointer);
    if (!dirs[GpsIfd].empty())
        pointers.push_back(kGpsPointer);
    std::vector<std::pair<uint16_t, size_t>> slots;
    const uint32_t first = AppendDirectory(b, dirs[Ifd0], slots, pointers);
    std::vector<std::pair<uint16_t, size_t>> none;
    for (auto& [tag, slot] : slots)
    {
        const uint32_t at = AppendDirectory(b, dirs[tag == kGpsPointer ? GpsIfd : ExifIfd], none, {});
        Put32(b, slot, at);
    }
    if (!thumbnail.empty())
    {
        // The second directory: JPEG compression, the stream's offset and length.
        constexpr uint16_t kCompression = 0x103, kThumbnailOffset = 0x201, kThumbnailLength = 0x202;
        constexpr uint16_t kShort = 3, kLong = 4, kJpegCompression = 6;
        const size_t link = size_t(first) + 2 + size_t(Le16(b, first)) * 12;
        if (b.size() & 1)
            b.push_back(0);
        const uint32_t second = uint32_t(b.size());
        b.resize(b.size() + 2 + 3 * 12 + 4, 0);
        Put16(b, second, 3);
        const uint16_t tags[3] = {kCompression, kThumbnailOffset, kThumbnailLength};
        for (size_t i = 0; i < 3; ++i)
        {
            const size_t e = second + 2 + i * 12;
            Put16(b, e, tags[i]);
            Put16(b, e + 2, i == 0 ? kShort : kLong);
            Put32(b, e + 4, 1);
        }
        Put16(b, second + 2 + 8, kJpegCompression);
        Put32(b, second + 2 + 12 + 8, uint32_t(b.size()));
        Put32(b, second + 2 + 24 + 8, uint32_t(thumbnail.size()));
        b.insert(b.end(), thumbnail.begin(), thumbnail.end());
        Put32(b, link, second);
    }
    return b;
}

// Writes the first directory of a little-endian TIFF file anew at its end:
// its records without the tags in `drop`, plus `add` (main-directory tags
// the file lacks; EXIF and GPS entries into directories of their own).
// Nothing already in the file moves.
bool RewriteFirstDirectory(std::vector<uint8_t>& file, const std::vector<ExifValue>& add,
                           const std::vector<uint16_t>& drop)
{
    if (file.size() < 16 || file[0] != 'I' || file[1] != 'I' || Le16(file, 2) != 42)
        return false;
    const uint32_t first = Le32(file, 4);
    if (first < 8 || size_t(first) + 2 > file.size())
        return false;
    const uint32_t count = Le16(file, first);
    const size_t end = size_t(first) + 2 + size_t(count) * 12;
    if (end + 4 > file.size())
        return false;
    std::vector<std::pair<uint16_t, std::array<uint8_t, 12>>> records;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::array<uint8_t, 12> r;
        std::copy(file.begin() + long(first + 2 + 12 * i), file.begin() + long(first + 2 + 12 * i + 12), r.begin());
        const uint16_t tag = uint16_t(r[0] | r[1] << 8);
        if (std::find(drop.begin(), drop.end(), tag) == drop.end())
            records.push_back({tag, r});
    }
    const uint32_t next = Le32(file, end);
    auto has = [&](uint16_t tag) {
        return std::any_of(records.begin(), records.end(), [&](auto& r) { return r.first == tag; });
    };
    std::vector<const ExifValue*> dirs[3];
    for (const ExifValue& e : add)
    {
        const uint32_t size = ExifTypeSize(e.type);
        if (size == 0 || uint64_t(e.count) * size != e.bytes.size() || (LeftOut(e.tag) && e.tag != 700 &&
                                                                       e.tag != 33723 && e.tag != 34675))
            continue;
        const Directory d = DirectoryOf(e.tag);
        // The file's pixels are described by its own tags alone.
        if (d == Ifd0 && DescribesPixels(e.tag))
            continue;
        if (d != Ifd0 || !has(e.tag))
            dirs[d].push_back(&e);
    }
    std::vector<std::pair<uint16_t, size_t>> none;
    std::vector<std::pair<uint16_t, uint32_t>> pointers;
    if (!dirs[ExifIfd].empty() && !has(kExifPointer))
        pointers.push_back({kExifPointer, AppendDirectory(file, dirs[ExifIfd], none, {})});
    if (!dirs[GpsIfd].empty() && !has(kGpsPointer))
        pointers.push_back({kGpsPointer, AppendDirectory(file, dirs[GpsIfd], none, {})});
    for (auto& [tag, at] : pointers)
    {
        std::array<uint8_t, 12> r{};
        r[0] = uint8_t(tag), r[1] = uint8_t(tag >> 8), r[2] = 4, r[4] = 1;
        for (int i = 0; i < 4; ++i)
            r[8 + size_t(i)] = uint8_t(at >> (8 * i));
        records.push_back({tag, r});
    }
    for (const ExifValue* e : dirs[Ifd0])
    {
        std::array<uint8_t, 12> r{};
        r[0] = uint8_t(e->tag), r[1] = uint8_t(e->tag >> 8), r[2] = uint8_t(e->type);
        for (int i = 0; i < 4; ++i)
            r[4 + size_t(i)] = uint8_t(e->count >> (8 * i));
        if (e->bytes.size() <= 4)
            std::copy(e->bytes.begin(), e->bytes.end(), r.begin() + 8);
        else
        {
            if (file.size() & 1)
                file.push_back(0);
            const uint32_t at = uint32_t(file.size());
            file.insert(file.end(), e->bytes.begin(), e->bytes.end());
            for (int i = 0; i < 4; ++i)
                r[8 + size_t(i)] = uint8_t(at >> (8 * i));
        }
        records.push_back({e->tag, r});
    }
    std::stable_sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (file.size() & 1)
        file.push_back(0);
    if (file.size() + 6 + records.size() * 12 > 0xFFFFFFFFu || records.size() > 0xFFFF)
        return false;
    const uint32_t at = uint32_t(file.size());
    file.push_back(uint8_t(records.size()));
    file.push_back(uint8_t(records.size() >> 8));
    for (auto& r : records)
        file.insert(file.end(), r.second.begin(), r.second.end());
    for (int i = 0; i < 4; ++i)
        file.push_back(uint8_t(next >> (8 * i)));
    Put32(file, 4, at);
    return true;
}

bool AddExifToTiff(std::vector<uint8_t>& file, const std::vector<ExifValue>& entries)
{
    return RewriteFirstDirectory(file, entries, {});
}

int32_t SetTiffMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m)
{
    if (file.size() >= 4 && file[0] == 'M' && file[1] == 'M')
        return kNotWritable; // big-endian files are not rewritten here
    std::vector<ExifValue> add;
    std::vector<uint16_t> drop;
    auto block = [&](bool has, uint16_t tag, uint16_t type, const std::vector<uint8_t>& bytes) {
        if (!has)
            return;
        drop.push_back(tag);
        if (!bytes.empty())
            add.push_back(ExifValue{tag, type, uint32_t(bytes.size()), bytes});
    };
    block(m.hasIcc, 34675, 7, m.icc);
    block(m.hasXmp, 700, 1, m.xmp);
    std::vector<uint8_t> iptc = m.hasIptc ? BuildIptc(m.iptc) : std::vector<uint8_t>();
    iptc.resize((iptc.size() + 3) & ~size_t(3));
    block(m.hasIptc, 33723, 7, iptc);
    std::vector<uint8_t> comment(m.comment.begin(), m.comment.end());
    if (!comment.empty())
        comment.push_back(0);
    block(m.hasComment, 270, 2, comment);
    if (m.hasExif)
    {
        // The old EXIF and GPS directories are left behind unreferenced.
        drop.push_back(kExifPointer);
        drop.push_back(kGpsPointer);
        for (const ExifValue& e : m.exif)
            if (DirectoryOf(e.tag) == Ifd0 && DescribesPixels(e.tag))
                continue; // the file's own stay
            else if (DirectoryOf(e.tag) == Ifd0 && !LeftOut(e.tag) && e.tag != 274)
            {
                drop.push_back(e.tag);
                add.push_back(e);
            }
            else if (DirectoryOf(e.tag) != Ifd0)
                add.push_back(e);
    }
    return RewriteFirstDirectory(file, add, drop) ? 0 : kBadFile;
}
} // namespace vorstd
