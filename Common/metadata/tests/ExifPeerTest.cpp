// The EXIF tables of real camera files against exiv2 and exiftool, value for
// value: goexif's samples (most are the EXIF segment alone, spliced here into
// a small ImageMagick JPEG) and files exiftool writes in both byte orders.
#include "Common/metadata/ExifMetadata.h"
#include "MetadataFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace exif_peer_test {

namespace
{
std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// How often exiftool finds each tag in the main, EXIF and GPS directories
// (a tag some cameras write into two of them counts twice), from what
// `exiftool -a -G1 -s -H -u` wrote for the file.
std::map<uint16_t, int> ExiftoolTags(const std::string& listing)
{
    std::map<uint16_t, int> out;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string group, tag;
        if (!(fields >> group >> tag) || tag.rfind("0x", 0) != 0)
            continue;
        uint16_t number = static_cast<uint16_t>(std::stoul(tag, nullptr, 16));
        if (group == "[GPS]")
            number = static_cast<uint16_t>(0xB000 + number);
        else if (group != "[IFD0]" && group != "[ExifIFD]")
            continue;
        ++out[number];
    }
    return out;
}

// exiv2 -PExgycv, the main, EXIF and GPS directories only (maker notes and
// the thumbnail directory are read elsewhere; the standard plug-in does not
// hand over the interoperability directory), keyed by our tag numbering.
std::map<uint16_t, Exiv2Entry> Exiv2Directories(const std::string& file)
{
    std::map<uint16_t, Exiv2Entry> out;
    for (Exiv2Entry e : Exiv2Entries(file))
    {
        if (e.group != "Image" && e.group != "Photo" && e.group != "GPSInfo")
            continue;
        const uint16_t number = e.group == "GPSInfo" ? static_cast<uint16_t>(0xB000 + e.tag) : e.tag;
        e.value = Trim(e.value);
        out[number] = e;
    }
    return out;
}

// Our values as exiv2 writes them: the text of an ASCII entry, else every
// value through FormatValueAt (exiv2 writes undefined bytes as numbers).
std::string OurValue(const ExifMetadataItem& e)
{
    std::string text;
    if (e.GetText(text))
        return Trim(text);
    std::string out;
    const uint8_t* p = e.GetValuePtr();
    for (uint32_t i = 0; p && i < e.count; ++i)
    {
        char one[64];
        if (e.type == ExifUndefined)
            std::snprintf(one, sizeof one, "%u", unsigned(p[i]));
        else if (!e.FormatValueAt(one, sizeof one, i))
            return "<unformatted>";
        out += (i ? " " : "") + std::string(one);
    }
    return out;
}

// Tags the standard plug-in hands over elsewhere or leaves out: directory
// pointers, the picture layout, the thumbnail's, the separately carried
// profile, XMP and IPTC blocks.
bool CarriedElsewhere(uint16_t tag)
{
    switch (tag)
    {
    case 0x8769:
    case 0x8825:
    case 0xA005:
    case 0x0111:
    case 0x0117:
    case 0x0201:
    case 0x0202:
    case 0x0100:
    case 0x0101:
    case 0x0102:
    case 0x0103:
    case 0x0106:
    case 0x0115:
    case 0x011C:
    case 0x0116:
    case 0x02BC:
    case 0x83BB:
    case 0x8773:
    case 0x014A:
        return true;
    default:
        return false;
    }
}

struct Compared
{
    int files = 0;
    int entries = 0;
    int makerNotes = 0;
};

// exiftool's answers for a file: its tag listing and its dump of the directories.
struct ExiftoolReads
{
    std::string listing; // exiftool -a -G1 -s -H -u
    std::string dump;    // exiftool -v3
};

void CompareWithExiv2(const std::string& file, const ExiftoolReads& exiftool, Compared& totals)
{
    auto image = OpenImage(file);
    ASSERT_NE(image, nullptr) << file;
    const std::map<uint16_t, Exiv2Entry> peer = Exiv2Directories(file);
    const std::map<uint16_t, int> listed = ExiftoolTags(exiftool.listing);
    ExifMetadata* table = image->GetExifMetadata(0);
    if (peer.empty())
    {
        EXPECT_TRUE(!table || table->GetCount() == 0) << file;
        return;
    }
    ASSERT_NE(table, nullptr) << file;
    ++totals.files;
    for (int i = 0; i + 1 < table->GetCount(); ++i)
        EXPECT_LE(table->GetAt(i)->tag, table->GetAt(i + 1)->tag) << "sorted by tag: " << file;
    for (const auto& [tag, want] : peer)
    {
        if (CarriedElsewhere(tag))
            continue;
        const ExifMetadataItem* e = table->Find(tag);
        if (!e)
        {
            ADD_FAILURE() << file << ": tag 0x" << std::hex << tag << " missing";
            continue;
        }
        ++totals.entries;
        if (tag == ExifTagMakerNote)
            ++totals.makerNotes;
        EXPECT_EQ(Exiv2TypeName(e->type), want.type) << file << " 0x" << std::hex << tag;
        EXPECT_EQ(e->count, want.count) << file << " 0x" << std::hex << tag;
        // exiv2 writes a comment as text; a tag in two directories has two values.
        const auto times = listed.find(tag);
        const bool text = tag == ExifTagUserComment || tag == 0xB01B || tag == 0xB01C;
        if (want.count <= 64 && !text && (times == listed.end() || times->second == 1))
        {
            EXPECT_EQ(OurValue(*e), want.value) << file << " 0x" << std::hex << tag;
        }
    }
    // Entries exiv2 leaves out (tags of one directory written into another,
    // empty texts) are entries of the file all the same: exiftool's dump of
    // the directories names them.
    const std::string& dump = exiftool.dump;
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const uint16_t tag = table->GetAt(i)->tag;
        char name[16];
        const bool gps = tag >= 0xB000 && tag <= 0xB0FF;
        std::snprintf(name, sizeof name, "Tag 0x%04x", gps ? tag - 0xB000 : tag);
        EXPECT_TRUE(peer.count(tag) || listed.count(tag) || dump.find(name) != std::string::npos)
            << file << ": 0x" << std::hex << tag << " is in no peer's list";
    }
}
} // namespace

TEST(AnExifTable, holdsWhatExiv2ReadsFromTheGoexifCameraFiles)
{
    ScratchFolder folder;
    const std::vector<std::string> files = SplicedSamples(folder);
    ASSERT_GE(files.size(), 51u) << "golang-github-rwcarlsen-goexif-dev";
    // exiftool reads all the files in one run for each question.
    const auto listings = ExiftoolEach("exiftool -a -G1 -s -H -u", files);
    const auto dumps = ExiftoolEach("exiftool -v3", files);
    Compared totals;
    for (const std::string& file : files)
    {
        const auto listing = listings.find(file);
        const auto dump = dumps.find(file);
        ASSERT_TRUE(listing != listings.end() && dump != dumps.end()) << "exiftool read " << file;
        CompareWithExiv2(file, {listing->second, dump->second}, totals);
    }
    EXPECT_GE(totals.files, 51);
    EXPECT_GE(totals.makerNotes, 23) << "Canon 9, Nikon 7, Pentax 3, Fujifilm 2, Olympus 1, Casio 1";
    RecordProperty("entries", totals.entries);
}

} // namespace exif_peer_test
