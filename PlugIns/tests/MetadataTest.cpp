// The metadata lists and colour profiles of the standard plug-in against the
// peers: exiftool's raw blocks (-b) and exiv2's typed EXIF and IPTC listings.
#include "CodecPeers.h"
#include "ExifPeers.h"

#include <map>
#include <sstream>

namespace metadata_test {

using namespace codectest;

namespace
{
const char* const kGoexif = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";
const char* const kPixbuf = "/usr/libexec/installed-tests/gdk-pixbuf";
const char* const kIcc = "/usr/share/color/icc";

std::vector<uint8_t> Blob(MD_MetadataList* list, const MD_GUID& kind, bool* present = nullptr)
{
    uint32_t n = 0;
    const BYTE* p = GetMetadataBlob(list, kind, &n);
    if (present)
        *present = p != nullptr;
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// exiv2's IPTC data sets: key (data set << 16 | record) to values in order.
std::map<uint32_t, std::vector<std::string>> Exiv2Iptc(const std::string& file)
{
    std::map<uint32_t, std::vector<std::string>> sets;
    std::istringstream lines(Output("exiv2 -PIxkv " + Quote(file)));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        std::string dataSet, key;
        if (!(in >> dataSet >> key))
            continue;
        std::string value;
        std::getline(in, value);
        const uint32_t record = key.rfind("Iptc.Envelope.", 0) == 0 ? 1 : 2;
        const uint32_t ds = uint32_t(std::stoul(dataSet, nullptr, 16));
        if (record == 1 && ds == 90)
            continue; // exiv2 names the character set instead of printing its bytes
        sets[ds << 16 | record].push_back(Trim(value));
    }
    return sets;
}

std::map<uint32_t, std::vector<std::string>> OurIptc(MD_MetadataList* list)
{
    std::map<uint32_t, std::vector<std::string>> sets;
    for (auto* e = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_IPTC)); e; e = e->next)
    {
        if (e->key == (90u << 16 | 1))
            continue;
        std::vector<std::string>& values = sets[e->key];
        if (e->count == 1)
            values.push_back(Trim(static_cast<const char*>(e->value)));
        else
            for (int32_t i = 0; i < e->count; ++i)
                values.push_back(Trim(static_cast<char* const*>(e->value)[i]));
    }
    return sets;
}

class AStandardDecodersMetadata : public AStandardPlugIn
{
protected:
    // A small picture in `extension`'s format, with what exiftool writes.
    std::string Tagged(const std::string& name, const std::string& exiftoolArguments)
    {
        const std::string file = File(name);
        EXPECT_EQ(Shell("/usr/bin/convert -seed 3 -size 64x48 plasma:fractal " + Quote(file)), 0) << name;
        if (!exiftoolArguments.empty())
        {
            EXPECT_EQ(Shell("exiftool -q -overwrite_original " + exiftoolArguments + " " + Quote(file)), 0) << name;
        }
        return file;
    }

    // Whether the plug-in lists the file's extension among its decoded
    // formats: the metadata of a format is read once its decoder opens it.
    bool Decodes(const std::string& file)
    {
        std::string extension = file.substr(file.rfind('.') + 1);
        for (const IDP_FormatInfoHost& f : decoder.Info()->formatList)
            for (const char* e = f.format.extensions; e && *e; e += std::strlen(e) + 1)
                if (strcasecmp(e, extension.c_str()) == 0)
                    return true;
        return false;
    }

    int32_t Profile(const std::string& file, const std::string& to)
    {
        int32_t r = 0;
        LPX_HANDLE h = Open(file, &r);
        if (!h)
            return r;
        std::u16string path = win32::Utf8ToUtf16(to);
        IDP_ColorProfileRecord record{0, path.c_str(), 0};
        r = decoder.GetColorProfile(h, &record);
        decoder.CloseImage(h);
        return r;
    }
};
} // namespace

TEST_F(AStandardDecodersMetadata, writesTheEmbeddedProfileAsExiftoolExtractsIt)
{
    const std::string big = std::string(kIcc) + "/ITULab.icc"; // 431 kB: many JPEG segments
    const std::string srgb = std::string(kIcc) + "/sRGB.icc";
    const std::vector<std::string> files = {
        std::string(kPixbuf) + "/icc-profile.jpeg",
        std::string(kPixbuf) + "/icc-profile.png",
        Tagged("big.jpg", "'-icc_profile<=" + big + "'"),
        Tagged("big.png", "'-icc_profile<=" + big + "'"),
        Tagged("srgb.webp", "'-icc_profile<=" + srgb + "'"),
        Tagged("srgb.tif", "'-icc_profile<=" + srgb + "'"),
    };
    for (const std::string& file : files)
    {
        if (!Decodes(file))
            continue;
        const std::vector<uint8_t> want = Bytes(Output("exiftool -icc_profile -b " + Quote(file)));
        ASSERT_GT(want.size(), 128u) << file;
        const std::string out = File("profile.icc");
        std::remove(out.c_str());
        EXPECT_EQ(Profile(file, out), 0) << file;
        EXPECT_TRUE(ReadAll(out) == want) << file;
        CMetadataList* list = ListOf(file);
        ASSERT_NE(list, nullptr) << file;
        EXPECT_TRUE(Blob(list, MDKIND_ICC) == want) << file;
        list->Release();
    }
}

TEST_F(AStandardDecodersMetadata, answersThatAPictureHasNoProfileAndWritesNoFile)
{
    const std::string file = Tagged("plain.jpg", "");
    const std::string out = File("none.icc");
    EXPECT_EQ(Profile(file, out), -1100);
    EXPECT_FALSE(Exists(out));
    char text[120] = {};
    EXPECT_EQ(decoder.GetError(-1100, text, sizeof text), 0);
    EXPECT_STRNE(text, "");
}

TEST_F(AStandardDecodersMetadata, refusesAProfileWithAMissingSegmentAndAProfileItCannotWrite)
{
    const std::string file = Tagged("cut.jpg", "'-icc_profile<=" + std::string(kIcc) + "/ITULab.icc'");
    std::vector<uint8_t> b = ReadAll(file);
    // Drop the second ICC segment: what is left is no profile.
    int seen = 0;
    for (size_t at = 2; at + 4 < b.size() && b[at] == 0xFF;)
    {
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (b[at + 1] == 0xE2 && std::memcmp(&b[at + 4], "ICC_PROFILE", 11) == 0 && ++seen == 2)
        {
            b.erase(b.begin() + long(at), b.begin() + long(at + 2 + length));
            break;
        }
        at += 2 + length;
    }
    ASSERT_EQ(seen, 2);
    const std::string damaged = File("damaged.jpg");
    WriteAll(damaged, b);
    EXPECT_EQ(Profile(damaged, File("x.icc")), -1100);
    EXPECT_FALSE(Exists(File("x.icc")));
    // The whole file still has it; a folder that does not exist takes nothing.
    EXPECT_EQ(Profile(file, work + "/missing/folder/p.icc"), -1101);
}

TEST_F(AStandardDecodersMetadata, listsTheExifEntriesAsExiv2ReadsThem)
{
    std::vector<std::string> files;
    for (const char* name : {"has-lens-info.jpg", "f1-exif.jpg", "f3-exif.jpg", "f6-exif.jpg", "f8-exif.jpg"})
        files.push_back(std::string(kGoexif) + "/" + name);
    files.push_back(std::string(kPixbuf) + "/bug725582-testrotate.jpg");
    // A camera's full EXIF block with its maker note, from the Canon raw file.
    files.push_back(Tagged("camera.jpg", "-tagsfromfile /usr/share/doc/rawtran/IMG_5952.CR2 -exif:all"));
    files.push_back(Tagged("tags.png", "-EXIF:Artist=Someone -EXIF:ISO=200 -EXIF:ExposureTime=1/250 "
                                       "-GPSLatitude=48.5 -GPSLatitudeRef=N"));
    files.push_back(Tagged("tags.tif", "-EXIF:Artist=Someone -EXIF:ISO=200 -EXIF:FNumber=2.8"));
    files.push_back(Tagged("tags.webp", "-EXIF:Make=Vor -EXIF:ExposureCompensation=-1"));
    int compared = 0;
    for (const std::string& file : files)
    {
        if (!Decodes(file))
            continue;
        std::map<uint32_t, std::string> want = Exiv2Entries(file);
        if (want.empty())
            continue; // exiv2 does not read every cut-short camera file
        ++compared;
        CMetadataList* list = ListOf(file);
        ASSERT_NE(list, nullptr) << file;
        std::map<uint32_t, std::string> got = OurEntries(list);
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".tif") == 0)
            for (uint32_t layout : {0x100u, 0x101u, 0x102u, 0x103u, 0x106u, 0x115u, 0x116u, 0x11Cu, 0x152u, 0x153u})
                want.count(layout) ? void() : void(got.erase(layout)); // exiv2 keeps these; so do we
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".tif") == 0)
            for (uint32_t pointer : {273u, 279u, 324u, 325u})
                want.erase(pointer); // strip and tile pointers: left out of our lists on purpose
        ExpectSameEntries(got, want, file);
        list->Release();
    }
    EXPECT_GE(compared, 8);
}

// Directory pointers typed SLONG (as some cameras write them) are followed
// like LONG ones: the GPS entries of such a file are listed as exiv2 lists them.
TEST_F(AStandardDecodersMetadata, followsAGpsPointerTypedSignedLong)
{
    const std::string file = Tagged("gps.jpg", "-EXIF:Artist=Someone -GPSLatitude=48.5 -GPSLatitudeRef=N");
    std::vector<uint8_t> b = ReadAll(file);
    // The pointer's directory entry, little-endian (exiftool writes the
    // byte order of the file it is given; ours is "II"): tag 0x8825, type LONG.
    const uint8_t entry[] = {0x25, 0x88, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00};
    auto at = std::search(b.begin(), b.end(), std::begin(entry), std::end(entry));
    if (at == b.end())
    {
        const uint8_t big[] = {0x88, 0x25, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01};
        at = std::search(b.begin(), b.end(), std::begin(big), std::end(big));
        ASSERT_NE(at, b.end());
        at[3] = 9;
    }
    else
        at[2] = 9;
    WriteAll(file, b);
    const std::map<uint32_t, std::string> want = Exiv2Entries(file);
    ASSERT_TRUE(std::any_of(want.begin(), want.end(), [](const auto& e) { return e.first >= 0xB000; }))
        << "exiv2 lists the GPS entries";
    CMetadataList* list = ListOf(file);
    ASSERT_NE(list, nullptr);
    ExpectSameEntries(OurEntries(list), want, "gps pointer typed SLONG");
    list->Release();
}

namespace
{
// One directory entry of a little-endian TIFF block under construction.
struct RawEntry
{
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> value;
};

// Appends a directory of `entries` at the block's end, values over four
// bytes after it; `pointerAt` gets the offset of the value slot of the
// entry tagged `pointerTag` (0: none).
uint32_t AppendTiffDirectory(std::vector<uint8_t>& b, const std::vector<RawEntry>& entries, uint16_t pointerTag = 0,
                             size_t* pointerAt = nullptr)
{
    auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    const uint32_t at = uint32_t(b.size());
    b.resize(b.size() + 2 + 12 * entries.size() + 4, 0);
    put16(at, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const RawEntry& e = entries[i];
        const size_t slot = at + 2 + 12 * i;
        put16(slot, e.tag), put16(slot + 2, e.type), put32(slot + 4, e.count);
        if (e.tag == pointerTag && pointerAt)
            *pointerAt = slot + 8;
        if (e.value.size() <= 4)
            std::copy(e.value.begin(), e.value.end(), b.begin() + long(slot + 8));
        else
        {
            put32(slot + 8, uint32_t(b.size()));
            b.insert(b.end(), e.value.begin(), e.value.end());
            if (b.size() & 1)
                b.push_back(0);
        }
    }
    return at;
}

std::vector<uint8_t> Le(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

std::vector<uint8_t> Text(const std::string& s, bool terminated = true)
{
    std::vector<uint8_t> out(s.begin(), s.end());
    if (terminated)
        out.push_back(0);
    return out;
}
} // namespace

// Entries as cameras and editors sometimes leave them: a FocalLength without
// values, a UserComment of a type no reader defines (14), an EXIF tag standing
// only in the first directory (DateTimeOriginal) and one standing in both
// (ExifVersion, "0230" in the first, "0221" in its own). The odd entries stay
// as they stand, and each tag is listed once: the one in its own directory
// where it stands twice, which is the one exiv2 lists (exiftool shows both
// with -a, and the first directory's without).
TEST_F(AStandardDecodersMetadata, keepsOddEntriesAsTheyStandAndListsEachTagOnce)
{
    constexpr uint16_t kMake = 0x010F, kExifPointer = 0x8769, kFNumber = 0x829D, kExifVersion = 0x9000,
                       kDateTimeOriginal = 0x9003, kFocalLength = 0x920A, kUserComment = 0x9286, kPixelX = 0xA002;
    constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kUndefinedByAll = 14;
    const std::vector<uint8_t> comment = Text(std::string("ASCII\0\0\0", 8) + "a comment", false);
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    size_t pointer = 0;
    AppendTiffDirectory(tiff,
                        {{kMake, kAscii, 6, Text("Canon")},
                         {kExifPointer, kLong, 1, Le({0})},
                         {kExifVersion, kUndefined, 4, Text("0230", false)},
                         {kDateTimeOriginal, kAscii, 20, Text("2020:01:02 03:04:05")}},
                        kExifPointer, &pointer);
    const uint32_t exif = AppendTiffDirectory(tiff, {{kFNumber, kRational, 1, Le({28, 10})},
                                                     {kExifVersion, kUndefined, 4, Text("0221", false)},
                                                     {kFocalLength, kRational, 0, {}},
                                                     {kUserComment, kUndefinedByAll, uint32_t(comment.size()), comment},
                                                     {kPixelX, kShort, 1, {64, 0}}});
    for (int i = 0; i < 4; ++i)
        tiff[pointer + size_t(i)] = uint8_t(exif >> (8 * i));
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    app1[2] = uint8_t((app1.size() - 2) >> 8), app1[3] = uint8_t(app1.size() - 2);
    const std::string file = Tagged("odd.jpg", "");
    std::vector<uint8_t> jpeg = ReadAll(file);
    ASSERT_GE(jpeg.size(), 2u);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    WriteAll(file, jpeg);

    const std::map<uint32_t, std::string> want = Exiv2Entries(file);
    ASSERT_EQ(want.count(kUserComment), 1u) << "exiv2 keeps the comment of type 14";
    ASSERT_EQ(want.count(kFocalLength), 1u) << "exiv2 keeps the focal length without values";
    ASSERT_EQ(want.count(kDateTimeOriginal), 1u);
    ASSERT_EQ(want.at(kExifVersion), "Undefined 4 48 50 50 49") << "exiv2 shows the version of the EXIF directory";
    CMetadataList* list = ListOf(file);
    ASSERT_NE(list, nullptr);
    ExpectSameEntries(OurEntries(list), want, "odd entries");
    std::map<uint32_t, int> times;
    const MD_ExifEntry* userComment = nullptr;
    for (auto* e = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)); e; e = e->next)
    {
        ++times[e->tag];
        if (e->tag == kUserComment)
            userComment = e;
    }
    for (const auto& [tag, n] : times)
        EXPECT_EQ(n, 1) << "tag " << std::hex << tag;
    ASSERT_NE(userComment, nullptr);
    EXPECT_EQ(userComment->type, kUndefinedByAll);
    ASSERT_EQ(userComment->count, comment.size());
    EXPECT_TRUE(std::equal(comment.begin(), comment.end(), static_cast<const uint8_t*>(userComment->value.block)))
        << "the comment's bytes as they stand";
    list->Release();
}

// Camera files without their picture: only the segments before the frame
// (the EXIF block with its thumbnail) and the end marker, or cut where the
// frame begins. The EXIF entries come back as exiv2 reads them.
TEST_F(AStandardDecodersMetadata, listsTheExifEntriesOfJpegsWithoutAPictureAsExiv2ReadsThem)
{
    int compared = 0;
    for (const char* name : {"has-lens-info.jpg", "f1-exif.jpg", "f3-exif.jpg", "f6-exif.jpg", "f8-exif.jpg"})
    {
        const std::vector<uint8_t> b = ReadAll(std::string(kGoexif) + "/" + name);
        std::vector<uint8_t> segments(b.begin(), b.begin() + 2);
        size_t at = 2;
        while (at + 4 <= b.size() && b[at] == 0xFF && !(b[at + 1] >= 0xC0 && b[at + 1] <= 0xDF))
        {
            const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
            segments.insert(segments.end(), b.begin() + long(at), b.begin() + long(at + 2 + length));
            at += 2 + length;
        }
        std::vector<uint8_t> pictureless = segments;
        pictureless.insert(pictureless.end(), {0xFF, 0xD9});
        for (const auto& [kind, bytes] : {std::pair{"without a frame", pictureless}, std::pair{"cut at its frame", segments}})
        {
            const std::string file = File(std::string(kind) + ".jpg");
            WriteAll(file, bytes);
            const std::string what = std::string(name) + " " + kind;
            const std::map<uint32_t, std::string> want = Exiv2Entries(file);
            ASSERT_FALSE(want.empty()) << what;
            ++compared;
            CMetadataList* list = ListOf(file);
            ASSERT_NE(list, nullptr) << what;
            ExpectSameEntries(OurEntries(list), want, what);
            list->Release();
        }
    }
    EXPECT_EQ(compared, 10);
}

TEST_F(AStandardDecodersMetadata, handsOverXmpIptcAndCommentsAsThePeersExtractThem)
{
    struct Case
    {
        const char* name;
        bool iptc, xmp, comment;
    };
    const Case cases[] = {
        {"all.jpg", true, true, true}, {"all.tif", true, true, false}, {"all.png", false, true, true},
        {"all.webp", false, true, false}, {"all.gif", false, false, true},
    };
    for (const Case& c : cases)
    {
        std::string arguments;
        if (c.iptc)
            arguments += "-IPTC:Keywords=one -IPTC:Keywords='two words' -IPTC:City=Berlin -IPTC:ObjectName=Title ";
        if (c.xmp)
            arguments += "-XMP:Title='A title' -XMP:Subject=alpha -XMP:Subject=beta ";
        if (c.comment)
            arguments += "-Comment='A comment on the picture' ";
        const std::string file = Tagged(c.name, arguments);
        if (!Decodes(file))
            continue;
        CMetadataList* list = ListOf(file);
        ASSERT_NE(list, nullptr) << c.name;
        bool present = false;
        const std::vector<uint8_t> xmp = Blob(list, MDKIND_XMP, &present);
        EXPECT_EQ(present, c.xmp) << c.name;
        if (c.xmp)
        {
            EXPECT_TRUE(xmp == Bytes(Output("exiftool -xmp -b " + Quote(file)))) << c.name;
        }
        const std::vector<uint8_t> comment = Blob(list, MDKIND_COMMENT, &present);
        EXPECT_EQ(present, c.comment) << c.name;
        if (c.comment)
        {
            std::vector<uint8_t> want = Bytes(Output("exiftool -comment -b " + Quote(file)));
            want.push_back(0);
            EXPECT_TRUE(comment == want) << c.name;
        }
        EXPECT_EQ(HasMetadataKind(list, MDKIND_IPTC), c.iptc) << c.name;
        if (c.iptc)
        {
            const auto want = Exiv2Iptc(file);
            EXPECT_EQ(want.at(25u << 16 | 2), (std::vector<std::string>{"one", "two words"})) << c.name;
            EXPECT_EQ(OurIptc(list), want) << c.name;
        }
        list->Release();
    }
}

// Another program's rating in a JPEG's XMP (xmp:Rating, as exiftool writes
// it) is the own kind's rating entry when the own property is missing: whole
// stars 1 to 5 only (0 unrated, -1 rejected, a fraction: no entry).
TEST_F(AStandardDecodersMetadata, takesTheStarsAnotherProgramKeptInXmpAsTheOwnRating)
{
    struct Case
    {
        const char* name;
        const char* rating; // exiftool's value of XMP-xmp:Rating
        const char* own;    // the own kind's entry 5; nullptr: none
    };
    const Case cases[] = {
        {"four.jpg", "4", "4"}, {"one.jpg", "1", "1"},       {"five.jpg", "5", "5"},
        {"zero.jpg", "0", nullptr}, {"rejected.jpg", "-1", nullptr}, {"half.jpg", "2.5", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string file = Tagged(c.name, std::string("-XMP-xmp:Rating=") + c.rating);
        ASSERT_EQ(Output("exiftool -s3 -XMP-xmp:Rating " + Quote(file)), std::string(c.rating) + "\n") << c.name;
        CMetadataList* list = ListOf(file);
        ASSERT_NE(list, nullptr) << c.name;
        const char* got = nullptr;
        for (auto* e = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_VOR)); e; e = e->next)
            if (e->key == 5 && e->count == 1)
                got = static_cast<const char*>(e->value);
        if (c.own)
        {
            ASSERT_NE(got, nullptr) << c.name;
            EXPECT_STREQ(got, c.own) << c.name;
        }
        else
            EXPECT_EQ(got, nullptr) << c.name;
        list->Release();
    }
}

TEST_F(AStandardDecodersMetadata, givesTheMakerNotePositionFromTheTiffHeader)
{
    const std::string file = std::string(kGoexif) + "/has-lens-info.jpg";
    CMetadataList* list = ListOf(file);
    ASSERT_NE(list, nullptr);
    // The payload's first word is the offset.
    const auto* offset = static_cast<const BYTE*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET));
    ASSERT_NE(offset, nullptr);
    const MD_ExifEntry* note = nullptr;
    for (auto* e = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)); e; e = e->next)
        if (e->tag == 0x927C)
            note = e;
    ASSERT_NE(note, nullptr);
    // The TIFF header follows "Exif\0\0" in the first APP1 segment.
    const std::vector<uint8_t> b = ReadAll(file);
    const std::string text(b.begin(), b.end());
    const size_t header = text.find(std::string("Exif\0\0", 6)) + 6;
    uint32_t at = 0;
    std::memcpy(&at, offset, 4);
    ASSERT_LE(header + at + note->count, b.size());
    EXPECT_EQ(std::memcmp(&b[header + at], note->value.block, note->count), 0);
    list->Release();
}

TEST_F(AStandardDecodersMetadata, reportsTheKindsItsFormatsCarry)
{
    const IDP_PlugInInfoHost* info = decoder.Info();
    ASSERT_NE(info, nullptr);
    for (const IDP_FormatInfoHost& f : info->formatList)
    {
        std::vector<MD_GUID> kinds(f.metadataKinds, f.metadataKinds + f.metadataKindCount);
        auto has = [&](const MD_GUID& k) {
            return std::any_of(kinds.begin(), kinds.end(), [&](const MD_GUID& g) { return SameKind(g, k); });
        };
        if (f.format.formatId == kJpegId)
        {
            EXPECT_TRUE(has(MDKIND_EXIF) && has(MDKIND_IPTC) && has(MDKIND_XMP) && has(MDKIND_ICC) &&
                        has(MDKIND_COMMENT));
        }
        if (f.format.formatId == kPngId)
        {
            EXPECT_TRUE(has(MDKIND_EXIF) && has(MDKIND_XMP) && has(MDKIND_ICC) && !has(MDKIND_IPTC));
        }
    }
}

TEST_F(AStandardDecodersMetadata, readsDamagedMetadataBlocksWithoutReadingPastThem)
{
    // A small JPEG whose EXIF block is then spoilt in several ways.
    const std::string base = Tagged("base.jpg", "-EXIF:Artist=Someone -EXIF:ISO=200 -Comment=note");
    const std::vector<uint8_t> good = ReadAll(base);
    const std::string text(good.begin(), good.end());
    const size_t tiff = text.find(std::string("Exif\0\0", 6)) + 6;
    ASSERT_LT(tiff, good.size());
    struct Case
    {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"the first directory past the block", tiff + 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a directory that points to itself", tiff + 4, {8, 0, 0, 0}},
        {"a directory of 65535 entries", tiff + 8, {0xFF, 0xFF}},
        {"a byte order that does not exist", tiff, {'X', 'X'}},
        {"a segment longer than the file", tiff - 8, {0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> b = good;
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + long(c.at));
        const std::string file = File("spoilt.jpg");
        WriteAll(file, b);
        int32_t r = -1;
        CMetadataList* list = ListOf(file, 0, &r);
        if (!list)
            continue; // the decoder refused the file itself
        EXPECT_EQ(r, 0) << c.what;
        for (auto* e = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)); e; e = e->next)
            EXPECT_LE(e->count, good.size()) << c.what;
        list->Release();
    }
    // A page that does not exist.
    int32_t r = 0;
    CMetadataList* list = ListOf(base, 3, &r);
    EXPECT_NE(r, 0);
    if (list)
        list->Release();
}

} // namespace metadata_test
