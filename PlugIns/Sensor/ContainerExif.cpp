// The EXIF of raws whose first bytes are no TIFF header. Fujifilm's RAF and
// Sigma's later X3F keep theirs in a JPEG preview, Minolta's MRW in a TIFF
// block among its own; Canon's CRW (CIFF records) and Sigma's early X3F
// (text properties) keep the camera's facts in records of their own, which
// become the EXIF entries they stand for. Every offset is checked against
// the file: these readers see damaged and hostile files too.
#include "Sensor.h"

#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <map>

namespace sensor
{
namespace
{
// EXIF tags and types the containers' records become.
constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagExposureTime = 0x829A;
constexpr uint16_t kTagFNumber = 0x829D;
constexpr uint16_t kTagIso = 0x8827;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagFocalLength = 0x920A;
constexpr uint16_t kTagPixelXDimension = 0xA002;
constexpr uint16_t kTagPixelYDimension = 0xA003;
constexpr uint16_t kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5;

// Bounds-checked reads; out-of-range reads give 0.
struct Reader
{
    // Multi-byte reads follow `little`, so a container with its own byte order needs its own
    // Reader.
    Bytes b;
    bool little = true;
    // The position is compared first so that the subtraction cannot wrap. Testing at + n against
    // the size instead could overflow for huge values and let a bad range through.
    bool Has(uint64_t at, uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
    uint16_t U16(uint64_t at) const
    {
        if (!Has(at, 2))
            return 0;
        const uint8_t* p = b.data() + at;
        return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[1] | p[0] << 8);
    }
    uint32_t U32(uint64_t at) const
    {
        if (!Has(at, 4))
            return 0;
        const uint8_t* p = b.data() + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    }
    // The length comes from strlen, so a signature that begins with a zero byte cannot be given as
    // text. MRW callers test that byte themselves and compare the rest from the next position.
    bool Is(uint64_t at, const char* text) const
    {
        const size_t n = std::strlen(text);
        return Has(at, n) && std::memcmp(b.data() + at, text, n) == 0;
    }
};

// Writes the low byte first whatever the order of the source file, so 0x0112 in two bytes becomes
// 12 01. Values taken from big-endian files therefore end up in the same form as the others.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

vorstd::ExifValue Ascii(uint16_t tag, const std::string& text)
{
    vorstd::ExifValue v;
    v.tag = tag;
    v.type = kTypeAscii;
    v.bytes.assign(text.begin(), text.end());
    // The closing zero is part of an EXIF text and of its count: "Canon" is stored as six bytes
    // with count 6.
    v.bytes.push_back(0);
    v.count = uint32_t(v.bytes.size());
    return v;
}

vorstd::ExifValue Number(uint16_t tag, uint16_t type, uint32_t value)
{
    vorstd::ExifValue v;
    v.tag = tag;
    v.type = type;
    v.count = 1;
    // A SHORT keeps just the low 16 bits of the value, so callers limit larger numbers before they
    // come here.
    PutLe(v.bytes, value, type == kTypeShort ? 2 : 4);
    return v;
}

// A positive value as a rational: an exact 1/n or n/1 where it is one,
// else six decimal places.
vorstd::ExifValue Rational(uint16_t tag, double value)
{
    // Zero, negative, NaN and too large values keep this 0/1. The limit of 4e9 lies just below
    // what the 32-bit numerator can hold.
    uint32_t num = 0, den = 1;
    if (value > 0 && value < 4e9)
    {
        // The reciprocal is tried first so that shutter times stay exact: 0.004 has the inverse
        // 250 and becomes 1/250. For 0.3 the inverse rounds to 3, which misses the tolerance, so
        // it ends as 300000/1000000. The decimal form stops at 4000 because value times a million
        // must still fit 32 bits.
        const double inverse = std::round(1.0 / value);
        if (value < 1 && inverse >= 1 && std::fabs(1.0 / inverse - value) <= value * 1e-9)
            num = 1, den = uint32_t(inverse);
        else if (std::fabs(value - std::round(value)) <= 1e-9)
            num = uint32_t(std::round(value));
        else if (value < 4000)
            num = uint32_t(std::round(value * 1e6)), den = 1000000;
        else
            num = uint32_t(std::round(value));
    }
    vorstd::ExifValue v;
    v.tag = tag;
    v.type = kTypeRational;
    v.count = 1;
    PutLe(v.bytes, num, 4);
    PutLe(v.bytes, den, 4);
    return v;
}

// "YYYY:MM:DD HH:MM:SS" of seconds since 1970 (the cameras' clock time
// stored as if it were UTC).
std::string ExifTime(int64_t seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm parts{};
    // A time that cannot be split into calendar fields gives an empty text, and callers then write
    // no date. Using UTC keeps the zone of the machine out of it: 0 is "1970:01:01 00:00:00"
    // everywhere.
    if (!gmtime_r(&t, &parts))
        return {};
    char text[80]; // room for any field the compiler thinks of
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The EXIF orientation of a picture turned clockwise by the degrees a
// camera records.
uint16_t OrientationOfRotation(int64_t degrees)
{
    // The remainder of a negative number is negative in C++, so 360 is added and the remainder
    // taken again: -90 becomes 270 and gives 8. Angles that are no quarter turn count as upright.
    switch (((degrees % 360) + 360) % 360)
    {
    case 90: return 6;
    case 180: return 3;
    case 270: return 8;
    default: return 1;
    }
}

// ---- Canon CRW: CIFF heaps -------------------------------------------------------------------

// The records of a CIFF file this reader uses, by their tag's number.
struct CiffRecords
{
    // Keyed by the tag without its two storage bits, so a record is found the same way whether its
    // value sat in the entry or elsewhere in the heap.
    std::map<uint16_t, Bytes> data;
};

// CIFF tags (the low 14 bits), and the types in bits 11-13.
constexpr uint16_t kCiffMakeModel = 0x080A;
constexpr uint16_t kCiffBaseIso = 0x101C;
constexpr uint16_t kCiffFocalLength = 0x1029;
constexpr uint16_t kCiffShotInfo = 0x102A;
constexpr uint16_t kCiffCameraSettings = 0x102D;
constexpr uint16_t kCiffTimeStamp = 0x180E;
constexpr uint16_t kCiffImageInfo = 0x1810;
constexpr uint16_t kCiffTypeMask = 0x3800;
constexpr uint16_t kCiffHeap1 = 0x2800, kCiffHeap2 = 0x3000;
constexpr uint16_t kCiffInRecord = 0x4000;
constexpr int kCiffMaxDepth = 8;
constexpr uint32_t kCiffMaxEntries = 4096;

// Reads the heap that fills start to end and adds its plain records to `out`. Heaps nested in it
// are read by recursion into the same map, so the nesting is lost and lookups need no path.
void ReadHeap(const Reader& r, uint64_t start, uint64_t end, int depth, CiffRecords& out)
{
    // Six bytes are the least a heap needs: a two-byte entry count and the four-byte directory
    // offset at its end. The size test must come before end - start, which would otherwise wrap.
    if (depth > kCiffMaxDepth || end < start + 6 || !r.Has(start, end - start))
        return;
    // Offsets in a heap count from the heap's own start, not from the file's: a heap at 26 whose
    // last four bytes say 1000 has its directory at 1026.
    const uint64_t dir = start + r.U32(end - 4);
    if (dir + 2 > end)
        return;
    const uint32_t count = r.U16(dir);
    // An entry is ten bytes: a two-byte tag, then eight bytes that are either a size and an offset
    // or the value itself. Three entries with the count thus take 32 bytes, which must end within
    // the heap.
    if (count > kCiffMaxEntries || dir + 2 + uint64_t(count) * 10 > end)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t entry = dir + 2 + uint64_t(i) * 10;
        const uint16_t tag = r.U16(entry);
        Bytes value;
        // The top two bits say where the value is. Tag 0x5029 has 0x4000 set, so its eight bytes
        // after the tag are the value, and it is filed as 0x1029. With both bits clear the value
        // lies elsewhere in the heap; other combinations are skipped.
        if ((tag & 0xC000) == kCiffInRecord)
            value = r.b.subspan(entry + 2, 8);
        else if ((tag & 0xC000) == 0)
        {
            const uint64_t size = r.U32(entry + 2), at = start + r.U32(entry + 6);
            // One record that reaches past the heap is dropped and the remaining entries are still
            // read.
            if (at > end || size > end - at)
                continue;
            value = r.b.subspan(at, size);
            const uint16_t type = tag & kCiffTypeMask;
            if (type == kCiffHeap1 || type == kCiffHeap2)
            {
                ReadHeap(r, at, at + size, depth + 1, out);
                continue;
            }
        }
        else
            continue;
        // emplace keeps the record met first when a tag occurs again, in this heap or in another
        // one.
        out.data.emplace(uint16_t(tag & 0x3FFF), value);
    }
}

// Canon's exposure codes: 32 steps per EV, with 1/3 and 2/3 written as 12
// and 20.
double CanonEv(int32_t code)
{
    // The sign is taken off first because the fraction is coded in the low five bits of the
    // magnitude. Code 44 is 32 plus 12; the 12 stands for a third, so the result is (32 + 10.667)
    // / 32, or 1.333 EV.
    const int sign = code < 0 ? -1 : 1;
    int32_t v = code < 0 ? -code : code;
    double fraction = v & 0x1F;
    v -= v & 0x1F;
    if (fraction == 0x0C)
        fraction = 32.0 / 3;
    else if (fraction == 0x14)
        fraction = 64.0 / 3;
    return sign * (v + fraction) / 32.0;
}

void CiffExif(Bytes file, std::vector<vorstd::ExifValue>& entries)
{
    // Needs a file that is not empty, which the caller's size check ensures. The byte order found
    // here holds for the heaps and for each record taken from them.
    Reader r{file, file[0] == 'I'};
    CiffRecords records;
    // The four bytes at offset 2 give the start of the outermost heap, which runs to the end of
    // the file.
    ReadHeap(r, r.U32(2), file.size(), 0, records);
    // A missing record comes back as an empty Reader, whose Has fails for any length above zero
    // and whose reads give 0. The code below can thus test sizes without a separate check for
    // absence.
    const auto record = [&](uint16_t tag) -> Reader {
        const auto at = records.data.find(tag);
        return Reader{at == records.data.end() ? Bytes() : at->second, r.little};
    };
    // Make and model: two texts one after the other.
    std::string model;
    const Reader names = record(kCiffMakeModel);
    if (!names.b.empty())
    {
        const char* p = reinterpret_cast<const char*>(names.b.data());
        // strnlen stops at the record's end when the closing zero is missing. In "Canon", zero,
        // "Canon EOS 20D" the make has length 5 and the model starts at 6.
        const size_t make = strnlen(p, names.b.size());
        if (make > 0)
            entries.push_back(Ascii(kTagMake, std::string(p, make)));
        if (make + 1 < names.b.size())
        {
            model.assign(p + make + 1, strnlen(p + make + 1, names.b.size() - make - 1));
            if (!model.empty())
                entries.push_back(Ascii(kTagModel, model));
        }
    }
    const Reader time = record(kCiffTimeStamp);
    if (time.Has(0, 4))
    {
        const std::string text = ExifTime(time.U32(0));
        if (!text.empty())
            entries.push_back(Ascii(kTagDateTimeOriginal, text));
    }
    const Reader image = record(kCiffImageInfo);
    if (image.Has(0, 16))
    {
        // The rotation is read as signed, so a turn recorded as -90 reaches the function as such
        // and not as a huge positive number.
        entries.push_back(Number(kTagOrientation, kTypeShort, OrientationOfRotation(int32_t(image.U32(12)))));
        entries.push_back(Number(kTagPixelXDimension, kTypeLong, image.U32(0)));
        entries.push_back(Number(kTagPixelYDimension, kTypeLong, image.U32(4)));
    }
    // The shot record: 1 automatic ISO, 2 base ISO, 21 aperture, 22 shutter
    // time, in Canon's codes.
    const Reader shot = record(kCiffShotInfo);
    // The codes are signed 16-bit numbers: 0xFFE0 must be read as -32, which is -1 EV.
    const auto shotValue = [&](int index) { return int16_t(shot.U16(uint64_t(index) * 2)); };
    if (shot.Has(0, 23 * 2))
    {
        // These models use another scale for the shutter code. `model` was filled from the make
        // and model record above, so that step has to come first.
        const bool otherShutter = model.find("20D") != std::string::npos ||
                                  model.find("350D") != std::string::npos ||
                                  model.find("REBEL XT") != std::string::npos ||
                                  model.find("Kiss Digital N") != std::string::npos;
        // The time is 2 to the power of minus the EV: code 160 is 5 EV and gives 1/32 second,
        // which Rational then stores exactly.
        double exposure = std::exp(-CanonEv(shotValue(22)) * std::log(2.0));
        if (otherShutter)
            exposure = exposure * 1000 / 32;
        entries.push_back(Rational(kTagExposureTime, exposure));
        // The f-number is 2 to half the EV, as each stop multiplies it by the square root of two:
        // code 128 is 4 EV and gives f/4. A code of 0 writes no aperture.
        if (shotValue(21) != 0)
            entries.push_back(Rational(kTagFNumber, std::exp(CanonEv(shotValue(21)) * std::log(2.0) / 2)));
    }
    // ISO: the camera setting when it names a number, else base times the
    // automatic factor.
    const Reader settings = record(kCiffCameraSettings);
    double iso = 0;
    if (settings.Has(0, 17 * 2))
    {
        const uint16_t code = settings.U16(16 * 2);
        static const std::map<uint16_t, int> kIsoCodes = {{16, 50}, {17, 100}, {18, 200}, {19, 400}, {20, 800}};
        // With bit 0x4000 set the low 14 bits are the ISO itself: 0x4190 gives 0x190, which is
        // 400. 0x7FFF has that bit too and must be kept out, or it would read as ISO 16383. Codes
        // that fit neither form leave 0 and lead to the shot record.
        if (code != 0x7FFF && (code & 0x4000))
            iso = code & 0x3FFF;
        else if (kIsoCodes.count(code))
            iso = kIsoCodes.at(code);
    }
    // Both codes count 32 steps per doubling. A base code of 160 gives 32 * 100 / 32 = 100; an
    // automatic code of 0 leaves that as it is, and 32 doubles it to 200.
    if (iso == 0 && shot.Has(0, 3 * 2) && shotValue(2) != 0)
        iso = std::exp(shotValue(2) / 32.0 * std::log(2.0)) * 100 / 32 *
              (std::exp(shotValue(1) / 32.0 * std::log(2.0)) * 100) / 100;
    if (iso > 0 && iso < 65536)
        entries.push_back(Number(kTagIso, kTypeShort, uint32_t(std::lround(iso))));
    // Focal length in the camera's units per millimetre (settings index 25).
    const Reader focal = record(kCiffFocalLength);
    if (focal.Has(0, 4) && focal.U16(2) != 0)
    {
        // A missing or zero unit count becomes 1, which also avoids dividing by zero. A stored
        // 1600 with 32 units per millimetre gives 50 mm.
        const uint16_t units = settings.Has(0, 26 * 2) && settings.U16(25 * 2) ? settings.U16(25 * 2) : 1;
        entries.push_back(Rational(kTagFocalLength, double(focal.U16(2)) / units));
    }
}

// ---- Sigma X3F: header, sections, properties --------------------------------------------------

constexpr uint32_t kX3fMaxSections = 1024;
constexpr uint32_t kX3fPreviewJpeg = 18;   // an image section's format: JPEG
constexpr uint32_t kX3fImageHeader = 28;   // "SECi", version, type, format, columns, rows, row bytes
constexpr uint32_t kX3fMaxProperties = 4096;

// The JPEG preview that carries the file's EXIF, and the property section.
void X3fSections(const Reader& r, Bytes& jpeg, Bytes& properties)
{
    // Without this, size - 4 below could wrap for a tiny file.
    if (r.b.size() < 8)
        return;
    // The last four bytes of the file hold the position of the section directory. It starts with
    // 12 bytes, the count at byte 8, followed by 12-byte entries of offset, size and type name.
    const uint64_t dir = r.U32(r.b.size() - 4);
    if (!r.Is(dir, "SECd"))
        return;
    const uint32_t count = r.U32(dir + 8);
    if (count > kX3fMaxSections || !r.Has(dir + 12, uint64_t(count) * 12))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t entry = dir + 12 + uint64_t(i) * 12;
        const uint64_t at = r.U32(entry), size = r.U32(entry + 4);
        if (!r.Has(at, size))
            continue;
        // A later property section replaces an earlier one, whereas the first suitable JPEG is
        // kept.
        if (r.Is(entry + 8, "PROP"))
            properties = r.b.subspan(at, size);
        else if ((r.Is(entry + 8, "IMA2") || r.Is(entry + 8, "IMAG")) && size > kX3fImageHeader &&
                 r.Is(at, "SECi") && r.U32(at + 12) == kX3fPreviewJpeg && jpeg.empty())
        {
            const Bytes data = r.b.subspan(at + kX3fImageHeader, size - kX3fImageHeader);
            // The preview must be a JPEG whose first segment is APP1, the one that carries EXIF.
            // Another preview is passed over, so that a later section can still supply it.
            if (data.size() > 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF && data[3] == 0xE1)
                jpeg = data;
        }
    }
}

// The properties' name/value texts (UTF-16 characters, ASCII kept).
std::map<std::string, std::string> X3fProperties(Bytes section)
{
    std::map<std::string, std::string> out;
    const Reader r{section, true};
    // A file without a property section arrives here as empty bytes, fails this test and gives an
    // empty map.
    if (!r.Is(0, "SECp") || !r.Has(0, 24))
        return out;
    const uint32_t count = r.U32(8), format = r.U32(12), chars = r.U32(20);
    // Each property takes eight bytes of offsets and each character two: 2 properties and 20
    // characters need 16 + 40 = 56 bytes after the header. The sum is made in 64 bits so that a
    // huge character count cannot wrap.
    if (format != 0 || count > kX3fMaxProperties || !r.Has(24, uint64_t(count) * 8 + uint64_t(chars) * 2))
        return out;
    const uint64_t text = 24 + uint64_t(count) * 8;
    const auto string = [&](uint32_t from) {
        std::string s;
        // A text ends at its zero or at the end of the character area, whichever comes first.
        for (uint64_t c = from; c < chars; ++c)
        {
            const uint16_t ch = r.U16(text + c * 2);
            if (ch == 0)
                break;
            s += ch < 0x80 ? char(ch) : '?';
        }
        return s;
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        // These offsets count characters, not bytes, from the start of the text area: 5 means byte
        // 10 there. A pair with either offset outside the area is left out, and the first of two
        // equal names wins.
        const uint32_t name = r.U32(24 + uint64_t(i) * 8), value = r.U32(24 + uint64_t(i) * 8 + 4);
        if (name < chars && value < chars)
            out.emplace(string(name), string(value));
    }
    return out;
}

bool Decimal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // The whole text has to be a number, so "100 mm" is refused, as are infinities and NaN.
    // `value` may be overwritten even when the result is false; callers must test the result
    // before using it.
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

void X3fExif(Bytes file, Bytes& tiffJpeg, std::vector<vorstd::ExifValue>& entries)
{
    const Reader r{file, true};
    X3fHeader header;
    Bytes properties;
    X3fSections(r, tiffJpeg, properties);
    const std::map<std::string, std::string> p = X3fProperties(properties);
    // A property that is absent and one that is blank both give an empty text, and neither
    // produces an entry.
    const auto text = [&](const char* name) {
        const auto at = p.find(name);
        return at == p.end() ? std::string() : at->second;
    };
    if (!text("CAMMANUF").empty())
        entries.push_back(Ascii(kTagMake, text("CAMMANUF")));
    if (!text("CAMMODEL").empty())
        entries.push_back(Ascii(kTagModel, text("CAMMODEL")));
    double v = 0;
    // The upper limit keeps the year at four digits, as the date format needs: 1e11 seconds end in
    // the 52nd century.
    if (Decimal(text("TIME"), v) && v >= 0 && v < 1e11)
    {
        const std::string when = ExifTime(int64_t(v));
        if (!when.empty())
            entries.push_back(Ascii(kTagDateTimeOriginal, when));
    }
    if (Decimal(text("SHUTTER"), v) && v > 0)
        entries.push_back(Rational(kTagExposureTime, v));
    if (Decimal(text("APERTURE"), v) && v > 0)
        entries.push_back(Rational(kTagFNumber, v));
    if (Decimal(text("ISO"), v) && v > 0 && v < 65536)
        entries.push_back(Number(kTagIso, kTypeShort, uint32_t(std::lround(v))));
    if (Decimal(text("FLENGTH"), v) && v > 0)
        entries.push_back(Rational(kTagFocalLength, v));
    // Size and rotation come from the fixed header, so they are given even when the property
    // section is missing or unreadable.
    if (ReadX3fHeader(file, header))
    {
        entries.push_back(Number(kTagOrientation, kTypeShort, OrientationOfRotation(header.rotation)));
        entries.push_back(Number(kTagPixelXDimension, kTypeLong, uint32_t(header.columns)));
        entries.push_back(Number(kTagPixelYDimension, kTypeLong, uint32_t(header.rows)));
    }
}

// ---- Fujifilm RAF, Minolta MRW ----------------------------------------------------------------

constexpr uint64_t kRafJpegOffset = 84; // big-endian offset and length of the JPEG preview

Bytes RafJpeg(Bytes file)
{
    const Reader r{file, false};
    // In a file too short for these fields both reads give 0, and the size test below then returns
    // empty bytes.
    const uint64_t at = r.U32(kRafJpegOffset), size = r.U32(kRafJpegOffset + 4);
    return r.Has(at, size) && size > 4 ? file.subspan(at, size) : Bytes();
}

// MRW: "\0MRM", the length of the blocks, then blocks of a name and a
// big-endian length: "\0TTW" holds a TIFF block, "\0PRD" the picture's size.
void MrwBlocks(Bytes file, Bytes& tiff, std::vector<vorstd::ExifValue>& entries)
{
    const Reader r{file, false};
    // A stated length beyond the file is cut to the file's size, so the walk below needs to
    // compare with `end` alone.
    const uint64_t end = std::min<uint64_t>(8 + uint64_t(r.U32(4)), file.size());
    for (uint64_t at = 8; at + 8 <= end;)
    {
        const uint64_t size = r.U32(at + 4), data = at + 8;
        // The walk stops here instead of skipping, because the next block is found through this
        // size.
        if (size > end - data)
            break;
        if (file[at] == 0 && r.Is(at + 1, "TTW"))
            tiff = file.subspan(data, size);
        else if (file[at] == 0 && r.Is(at + 1, "PRD") && size >= 16)
        {
            // version (8), sensor height and width, picture height and width
            entries.push_back(Number(kTagPixelXDimension, kTypeLong, r.U16(data + 14)));
            entries.push_back(Number(kTagPixelYDimension, kTypeLong, r.U16(data + 12)));
        }
        // Each round moves on by at least the eight bytes of the block's header, so even blocks of
        // size 0 cannot stall the loop.
        at = data + size;
    }
}
} // namespace

// Needs just the first 40 bytes of the file, so a caller may pass only its start. `header` is
// filled before the final test, so its values count only when the result is true.
bool ReadX3fHeader(Bytes file, X3fHeader& header)
{
    const Reader r{file, true};
    if (!r.Is(0, "FOVb") || !r.Has(0, 40))
        return false;
    // The limit is applied while the number is still unsigned; 0xFFFFFFFF becomes 65536 rather
    // than a negative width.
    header.columns = int32_t(std::min<uint32_t>(r.U32(28), 1u << 16));
    header.rows = int32_t(std::min<uint32_t>(r.U32(32), 1u << 16));
    header.rotation = int32_t(r.U32(36) % 360);
    return header.columns > 0 && header.rows > 0;
}

// Returns 1 when the container is recognised, even if no EXIF was found in it, and 0 otherwise.
// The facts may come as a TIFF block through `tiff`, as ready entries, or as both, so a caller has
// to look at both.
int ContainerExif(Bytes file, const uint8_t*& tiff, size_t& tiffSize, uint32_t& ifd,
                  std::vector<vorstd::ExifValue>& entries)
{
    tiff = nullptr;
    tiffSize = 0;
    ifd = 0;
    entries.clear();
    // Sixteen bytes cover the longest signature compared below and make the direct read of file[0]
    // valid.
    if (file.size() < 16)
        return 0;
    const Reader r{file, true};
    Bytes jpeg, block;
    if (r.Is(6, "HEAPCCDR") && (r.Is(0, "II") || r.Is(0, "MM")))
        CiffExif(file, entries);
    else if (r.Is(0, "FUJIFILMCCD-RAW"))
        jpeg = RafJpeg(file);
    else if (r.Is(0, "FOVb"))
        X3fExif(file, jpeg, entries);
    else if (file[0] == 0 && r.Is(1, "MRM"))
        MrwBlocks(file, block, entries);
    else
        return 0;
    if (!jpeg.empty())
    {
        vorstd::FoundMetadata found;
        // When the preview yields no EXIF, `tiff` stays null and any entries already gathered
        // still reach the caller.
        if (vorstd::ReadFileMetadata(jpeg.data(), jpeg.size(), 0, found) == 0 && found.exif)
        {
            tiff = found.exif;
            tiffSize = found.exifSize;
            ifd = found.exifIfd;
        }
    }
    else if (block.size() >= 8 && (block[0] == 'I' || block[0] == 'M') && block[1] == block[0])
    {
        tiff = block.data();
        tiffSize = block.size();
        // The block's own first letter sets the byte order here, although the MRW blocks around it
        // are big-endian. Bytes 4 to 7 of a TIFF header give the offset of its first directory.
        ifd = Reader{block, block[0] == 'I'}.U32(4);
    }
    return 1;
}
} // namespace sensor
