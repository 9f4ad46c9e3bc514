// JPEG over libjpeg-turbo; the library's error exit jumps back here, so a
// refused picture is a result code, never the end of the process.
#include "Encoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include <jpeglib.h>

namespace vorstd
{
namespace
{
// Makes JPEG files and replaces the metadata of existing ones. EncodeJpeg compresses a raster
// through libjpeg, with the metadata segments written ahead of the first row; SetJpegMetadata
// leaves the compressed picture as it is and rebuilds the segments in front of it. Both get their
// payloads from MetadataSegments, except that SetJpegMetadata adds IPTC itself through MergeIptc.
// Library errors reach EncodeJpeg through the jump buffer kept here.
struct Trap
{
    // Must stay first: libjpeg hands back a pointer to this member, and ErrorExit casts it to
    // Trap.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->back, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
void Quiet(j_common_ptr) {}

const char kExifHeader[] = "Exif\0";                         // with the second zero: 6 bytes
const char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";    // with its zero: 29 bytes
const char kPhotoshop[] = "Photoshop 3.0";                   // with its zero: 14 bytes
constexpr size_t kSegmentMost = 65533;                       // bytes after the length word

// The Photoshop block that carries IPTC data: one 8BIM resource 0x0404.
std::vector<uint8_t> IptcResource(const std::vector<uint8_t>& iim)
{
    // The two zeros after the id are an empty name. The big-endian length leaves out the padding
    // byte: 5 bytes of data give the length 5 and 18 bytes in all.
    std::vector<uint8_t> r = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};
    const uint32_t n = uint32_t(iim.size());
    r.insert(r.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    r.insert(r.end(), iim.begin(), iim.end());
    if (n & 1)
        r.push_back(0);
    return r;
}

// The segments (marker, payload) of the metadata to write, ICC in chunks.
// A thumbnail given (the file's own, when only its metadata is written) goes
// with the EXIF block while the segment has room for it.
int32_t MetadataSegments(const MetadataToWrite& m, std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& out,
                         std::span<const uint8_t> thumbnail = {})
{
    auto add = [&](uint8_t marker, const char* header, size_t headerSize, const std::vector<uint8_t>& bytes) {
        // A refused payload adds nothing to out, so the caller can try again with a smaller one.
        // XMP, for example, has 65533 - 29 = 65504 bytes of room.
        if (bytes.size() + headerSize > kSegmentMost)
            return false;
        std::vector<uint8_t> s(header, header + headerSize);
        s.insert(s.end(), bytes.begin(), bytes.end());
        out.push_back({marker, std::move(s)});
        return true;
    };
    // Up to three tries, stopping at the first that fits: with the thumbnail if there is one,
    // without it, and without the maker note.
    if (m.hasExif && !m.exif.empty() && !(!thumbnail.empty() && add(0xE1, kExifHeader, 6, BuildExif(m.exif, thumbnail))) &&
        !add(0xE1, kExifHeader, 6, BuildExif(m.exif)))
    {
        // A camera's maker note may be larger than one segment carries: the
        // rest of the block goes without it rather than nothing at all.
        constexpr uint16_t kMakerNoteTag = 0x927C;
        std::vector<ExifValue> withoutNote;
        for (const ExifValue& e : m.exif)
            if (e.tag != kMakerNoteTag)
                withoutNote.push_back(e);
        // Equal sizes mean there was no maker note to drop, so another try would fail the same
        // way.
        if (withoutNote.size() == m.exif.size() || !add(0xE1, kExifHeader, 6, BuildExif(withoutNote)))
            return kMetadataTooBig;
    }
    if (m.hasXmp && !m.xmp.empty() && !add(0xE1, kXmpHeader, 29, m.xmp))
        return kMetadataTooBig;
    if (m.hasIcc)
    {
        // The 14 bytes are the name with its zero, the chunk number and the count. A profile of
        // 100000 bytes gives two chunks, of 65519 and 34481; number and count are single bytes,
        // hence the limit of 255.
        constexpr size_t chunk = kSegmentMost - 14;
        const size_t count = (m.icc.size() + chunk - 1) / chunk;
        if (count > 255)
            return kMetadataTooBig;
        for (size_t i = 0; i < count; ++i)
        {
            std::vector<uint8_t> s = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(i + 1),
                                      uint8_t(count)};
            const size_t from = i * chunk;
            const size_t to = std::min(m.icc.size(), from + chunk);
            s.insert(s.end(), m.icc.begin() + long(from), m.icc.begin() + long(to));
            out.push_back({0xE2, std::move(s)});
        }
    }
    if (m.hasIptc && !m.iptc.empty() && !add(0xED, kPhotoshop, 14, IptcResource(BuildIptc(m.iptc))))
        return kMetadataTooBig;
    if (m.hasComment && !m.comment.empty() &&
        !add(0xFE, "", 0, std::vector<uint8_t>(m.comment.begin(), m.comment.end())))
        return kMetadataTooBig;
    return 0;
}

// Which metadata kind a segment carries, or -1 for none of ours.
enum SegmentKind
{
    // The five kinds before SegOther index the replace array in SetJpegMetadata, so the two orders
    // must agree.
    SegExif,
    SegXmp,
    SegIcc,
    SegIptc,
    SegComment,
    SegOther
};

// Takes the payload after the length word; the size is tested before each comparison so that a
// short segment is not read past its end.
SegmentKind KindOf(uint8_t marker, const uint8_t* s, size_t n)
{
    if (marker == 0xE1 && n >= 6 && std::memcmp(s, kExifHeader, 6) == 0)
        return SegExif;
    if (marker == 0xE1 && n >= 29 && std::memcmp(s, kXmpHeader, 29) == 0)
        return SegXmp;
    if (marker == 0xE2 && n >= 12 && std::memcmp(s, "ICC_PROFILE\0", 12) == 0)
        return SegIcc;
    if (marker == 0xED && n >= 14 && std::memcmp(s, kPhotoshop, 14) == 0)
        return SegIptc;
    if (marker == 0xFE)
        return SegComment;
    return SegOther;
}

// The Photoshop resources with 0x0404 replaced by the new IPTC data (or
// added), the other resources kept as they were.
std::vector<uint8_t> MergeIptc(const uint8_t* p, size_t n, const std::vector<uint8_t>& iim)
{
    // The input must hold at least the 14-byte header: KindOf has checked that, and the bare
    // header SetJpegMetadata passes has just that size.
    std::vector<uint8_t> out(p, p + 14);
    size_t at = 14;
    while (at + 12 <= n && std::memcmp(p + at, "8BIM", 4) == 0)
    {
        const uint16_t id = uint16_t(p[at + 4] << 8 | p[at + 5]);
        // The name is a length byte and its text, padded to an even size: an empty name takes 2
        // bytes, one of 3 letters takes 4.
        size_t data = at + 6 + ((size_t(p[at + 6]) + 2) & ~size_t(1));
        if (data + 4 > n)
            break;
        const uint32_t size = uint32_t(p[data]) << 24 | uint32_t(p[data + 1]) << 16 | uint32_t(p[data + 2]) << 8 |
                              p[data + 3];
        const size_t end = data + 4 + size + (size & 1);
        if (size > n - data - 4 || end > n + 1)
            break;
        if (id != 0x0404)
            out.insert(out.end(), p + at, p + std::min(end, n));
        at = end;
    }
    std::vector<uint8_t> r = IptcResource(iim);
    out.insert(out.end(), r.begin(), r.end());
    return out;
}
} // namespace

int32_t EncodeJpeg(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                   std::vector<uint8_t>& out)
{
    // Done before the library starts, so metadata that is too big costs no compression.
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> segments;
    if (const int32_t bad = MetadataSegments(m, segments))
        return bad;
    jpeg_compress_struct cinfo{};
    Trap trap;
    cinfo.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = ErrorExit;
    trap.base.output_message = Quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> line;
    int32_t result = kEncoderFailed;
    if (setjmp(trap.back) == 0)
    {
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = JDIMENSION(r.width);
        cinfo.image_height = JDIMENSION(r.height);
        const bool grey = r.format == kGrey8;
        cinfo.input_components = grey ? 1 : 3;
        cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        // The defaults depend on the input colour space, so that is set first; quality, sampling
        // and scan choices come after, or the defaults would overwrite them.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, p.quality, TRUE);
        // From quality 90 the colour planes keep full resolution; below that, libjpeg's default
        // halves them both ways.
        if (p.quality >= 90 && !grey)
            for (int c = 0; c < cinfo.num_components; ++c)
                cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1; // full colour detail
        if (p.options & kOptionProgressive)
            jpeg_simple_progression(&cinfo);
        cinfo.optimize_coding = (p.options & kOptionStandardHuffman) ? FALSE : TRUE;
        jpeg_start_compress(&cinfo, TRUE);
        // libjpeg takes extra markers only here, after the start and before the first row.
        for (auto& [marker, bytes] : segments)
            jpeg_write_marker(&cinfo, marker, bytes.data(), unsigned(bytes.size()));
        result = 0;
        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW>(r.Row(int32_t(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
            // Asks after each 64 rows; a stop skips jpeg_finish_compress, which would fail with
            // rows missing.
            if ((cinfo.next_scanline & 63) == 0 && !progress.Report(int32_t(cinfo.next_scanline), r.height))
            {
                result = kStopped;
                break;
            }
        }
        if (result == 0)
            jpeg_finish_compress(&cinfo);
    }
    else
        result = kEncoderFailed;
    if (result == 0 && buffer)
        out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return result;
}

int32_t SetJpegMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m)
{
    // This pointer looks into file, so file must not change until the swap at the end; an error
    // return thus leaves it as it was.
    const uint8_t* p = file.data();
    const size_t n = file.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return kBadFile;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> fresh;
    // IPTC shares its segment with other Photoshop resources, so it is held back and merged when
    // that segment turns up.
    MetadataToWrite noIptc = m;
    noIptc.hasIptc = false;
    // Only the metadata changes: the picture's own EXIF thumbnail stays.
    std::span<const uint8_t> thumbnail;
    if (m.hasExif)
        FindExifThumbnail(p, n, thumbnail);
    if (const int32_t bad = MetadataSegments(noIptc, fresh, thumbnail))
        return bad;
    const bool replace[5] = {m.hasExif, m.hasXmp, m.hasIcc, m.hasIptc, m.hasComment};
    // APP0 goes into head, because the JFIF segment has to follow the start marker directly; new
    // segments come next, then the kept ones.
    std::vector<uint8_t> head = {0xFF, 0xD8}, kept;
    bool iptcDone = false;
    size_t at = 2;
    while (true)
    {
        if (at + 4 > n || p[at] != 0xFF)
            return kBadFile;
        const uint8_t marker = p[at + 1];
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
            break; // tables, frame and scans follow unchanged
        // The length counts its own two bytes but not the marker, so the payload has length - 2
        // bytes and the whole segment length + 2.
        const size_t length = size_t(p[at + 2]) << 8 | p[at + 3];
        if (length < 2 || length > n - at - 2)
            return kBadFile;
        const uint8_t* s = p + at + 4;
        const SegmentKind kind = KindOf(marker, s, length - 2);
        std::vector<uint8_t>& to = marker == 0xE0 ? head : kept;
        if (kind == SegIptc && m.hasIptc)
        {
            if (!iptcDone && !m.iptc.empty())
            {
                std::vector<uint8_t> merged = MergeIptc(s, length - 2, BuildIptc(m.iptc));
                if (merged.size() > kSegmentMost)
                    return kMetadataTooBig;
                fresh.push_back({0xED, std::move(merged)});
            }
            iptcDone = true;
        }
        else if (kind == SegOther || !replace[kind])
            to.insert(to.end(), p + at, p + at + 2 + length);
        at += 2 + length;
    }
    // Without a Photoshop segment in the file, the data are merged into a bare header.
    if (m.hasIptc && !iptcDone && !m.iptc.empty())
    {
        const uint8_t none[14] = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
        std::vector<uint8_t> merged = MergeIptc(none, 14, BuildIptc(m.iptc));
        if (merged.size() > kSegmentMost)
            return kMetadataTooBig;
        fresh.push_back({0xED, std::move(merged)});
    }
    std::vector<uint8_t> out = std::move(head);
    for (auto& [marker, bytes] : fresh)
    {
        // kSegmentMost keeps this at 65535 or less, the most two bytes hold.
        const size_t length = bytes.size() + 2;
        out.insert(out.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    out.insert(out.end(), kept.begin(), kept.end());
    out.insert(out.end(), p + at, p + n);
    file.swap(out);
    return 0;
}
} // namespace vorstd
