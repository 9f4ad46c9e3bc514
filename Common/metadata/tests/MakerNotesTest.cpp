// Camera maker notes: directories against exiv2's maker-note groups, the
// decoded pairs against exiftool, and notes laid out byte by byte for the
// makers no sample here carries.
#include "Common/metadata/MakerNotes.h"
#include "Common/plugins/MetadataList.h"
#include "MetadataFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace maker_notes_test {

namespace
{
// ---- building notes byte by byte ------------------------------------------------------------

struct Bytes
{
    bool le = true;
    std::vector<uint8_t> b;
    Bytes& Raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        if (le)
            b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
        else
            b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& U32(uint32_t v)
    {
        if (le)
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        else
            for (int i = 3; i >= 0; --i)
                b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // One 12-byte directory entry.
    Bytes& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset)
    {
        return U16(tag).U16(type).U32(count).U32(valueOrOffset);
    }
    // An inline SHORT entry (value in the first two of its four bytes).
    Bytes& Short(uint16_t tag, uint16_t v) { return U16(tag).U16(ExifShort).U32(1).U16(v).U16(0); }
    size_t Size() const { return b.size(); }
};

// A table with a Make and a maker note.
std::unique_ptr<ExifMetadata> NoteTable(const std::string& make, const std::vector<uint8_t>& note)
{
    auto table = std::make_unique<ExifMetadata>();
    table->Add(new ExifMetadataItem(ExifTagMake, ExifAscii, make.c_str(), int(make.size())));
    auto* maker = new ExifMetadataItem(ExifTagMakerNote, ExifUndefined);
    maker->SetUndefined(note.data(), uint32_t(note.size()));
    table->Add(maker);
    table->Sort();
    return table;
}

std::map<std::string, std::string> Pairs(const ExifMetadata& table, uint32_t offset, bool le,
                                         int* code = nullptr, bool* decoded = nullptr)
{
    StringTable names, values;
    int made = 0;
    const bool ok = DecodeMakerNote(&table, offset, names, values, nullptr, &made, le, true);
    if (code)
        *code = made;
    if (decoded)
        *decoded = ok;
    EXPECT_EQ(names.GetCount(), values.GetCount());
    std::map<std::string, std::string> out;
    for (int i = 0; i < names.GetCount(); ++i)
        out[N(CWideString(names.GetAt(i)))] = N(CWideString(values.GetAt(i)));
    return out;
}

std::string T(UINT id)
{
    return MetadataTexts::Text(id);
}

std::string At(const std::map<std::string, std::string>& pairs, const std::string& name)
{
    const auto it = pairs.find(name);
    return it == pairs.end() ? "<no pair " + name + ">" : it->second;
}

class MakerNotes : public ::testing::Test
{
protected:
    MetadataTexts texts;
};
} // namespace

TEST_F(MakerNotes, readADirectoryInTheOtherByteOrderWhenItsCountMakesNoSense)
{
    // 14 entries written big-endian, read first as little-endian (0x0E00).
    Bytes note{false};
    note.U16(14);
    for (uint16_t tag = 1; tag <= 14; ++tag)
        note.Short(tag, uint16_t(tag * 10));
    ExifMetadata table;
    ASSERT_TRUE(ReadMakerNoteIfd(note.b.data(), 0, 0, uint32_t(note.Size()), table, true, true));
    ASSERT_EQ(table.GetCount(), 14);
    int v = 0;
    ASSERT_TRUE(table.GetAt(3)->GetInteger(&v));
    EXPECT_EQ(v, 40);
    EXPECT_EQ(table.GetAt(3)->count, 2u) << "a single SHORT becomes four bytes";

    // A count past 100 in both orders, or a directory beyond the note, fails.
    Bytes bad;
    bad.U16(0x6565);
    ExifMetadata none;
    EXPECT_FALSE(ReadMakerNoteIfd(bad.b.data(), 0, 0, uint32_t(bad.Size()), none, true, false));
    EXPECT_FALSE(ReadMakerNoteIfd(note.b.data(), 0, uint32_t(note.Size()) - 1, uint32_t(note.Size()), none,
                                  true, false));
}

TEST_F(MakerNotes, neverReadAValueOutsideTheNote)
{
    // Entry 1 points inside, entry 2 past the end, entry 3 at a negative
    // position, entry 4 has a count whose size wraps 32 bits.
    Bytes note;
    note.U16(4);
    note.Entry(1, ExifAscii, 6, 0x1000 + 2 + 4 * 12 + 4);
    note.Entry(2, ExifLong, 8, 0x1000 + 200);
    note.Entry(3, ExifLong, 4, 0x0FF0);
    note.Entry(4, ExifDouble, 0x20000001u, 0x1000);
    note.U32(0).Raw(std::string("hello", 6));
    ExifMetadata lenient;
    ASSERT_TRUE(ReadMakerNoteIfd(note.b.data(), 0x1000, 0, uint32_t(note.Size()), lenient, true, false));
    ASSERT_EQ(lenient.GetCount(), 1) << "the others are skipped";
    std::string text;
    ASSERT_TRUE(lenient.GetAt(0)->GetText(text));
    EXPECT_EQ(text, "hello");
    ExifMetadata strict;
    EXPECT_FALSE(ReadMakerNoteIfd(note.b.data(), 0x1000, 0, uint32_t(note.Size()), strict, true, true));
}

TEST_F(MakerNotes, decodeCanonArraysInEitherByteOrderAndWithinTheirBytes)
{
    ASSERT_TRUE(texts.Loaded());
    // Camera settings: 46 values whose length word 92 (0x5C) reads as 0x5C00
    // little-endian, too long for the entry: the array is big-endian.
    const uint32_t offset = 0x2000;
    Bytes array{false};
    array.U16(92);
    std::vector<uint16_t> settings(45, 0);
    settings[0] = 1;      // 1: macro
    settings[3] = 3;      // 4: flash red-eye
    settings[9] = 1;      // 10: medium
    settings[12] = 65535; // 13: contrast -1
    for (uint16_t v : settings)
        array.U16(v);
    Bytes note;
    note.U16(3);
    const uint32_t arrayAt = 2 + 3 * 12 + 4;
    note.Entry(1, ExifShort, 46, offset + arrayAt);
    note.Entry(8, ExifLong, 1, 1001234);
    note.Entry(4, ExifByte, 8, offset + arrayAt + 92); // shot information as bytes: 8 bytes, not 8 values
    note.U32(0);
    note.b.insert(note.b.end(), array.b.begin(), array.b.end());
    Bytes shot;
    shot.U16(16).U16(0).U16(0).U16(0); // claims 8 values in 8 bytes
    note.b.insert(note.b.end(), shot.b.begin(), shot.b.end());
    auto table = NoteTable("Canon", note.b);
    int code = 0;
    const auto pairs = Pairs(*table, offset, true, &code);
    EXPECT_EQ(code, MakerCanon);
    EXPECT_EQ(At(pairs, T(35421)), T(35420));
    EXPECT_EQ(At(pairs, T(35388)), T(35455));
    EXPECT_EQ(At(pairs, T(35404)), T(35426));
    EXPECT_EQ(At(pairs, T(35366)), "-1");
    EXPECT_EQ(At(pairs, T(35402)), "100-1234");
    EXPECT_EQ(pairs.count(T(35490)), 0u) << "shot index 7 lies past the entry's eight bytes";
}

TEST_F(MakerNotes, decodeNikonNotesOfBothTypes)
{
    ASSERT_TRUE(texts.Loaded());
    // Type 3 with its own TIFF header at position 10: the directory at 18,
    // offsets counted from position 10.
    Bytes note{false};
    note.Raw(std::string("Nikon\0\2\0\0\0", 10)).Raw("MM").U16(42).U32(8);
    note.U16(4);
    note.Entry(0x12, ExifUndefined, 4, 0x00000000 | uint32_t(uint8_t(-4)));
    note.Entry(0x18, ExifUndefined, 4, 1);
    note.Entry(0x84, ExifRational, 4, 8 + 2 + 4 * 12 + 4);
    note.Entry(0x05, ExifAscii, 6, 8 + 2 + 4 * 12 + 4 + 32);
    note.U32(0);
    for (uint32_t v : {18u, 1u, 55u, 1u, 35u, 10u, 56u, 10u})
        note.U32(v);
    note.Raw(std::string("AUTO \0", 6));
    auto table = NoteTable("NIKON CORPORATION", note.b);
    int code = 0;
    auto pairs = Pairs(*table, 0x3000, true, &code);
    EXPECT_EQ(code, MakerNikon);
    EXPECT_EQ(At(pairs, T(35386)), "-0.7 eV");
    EXPECT_EQ(pairs.count(T(35562)), 0u) << "a compensation of 1/6 has no text";
    EXPECT_EQ(At(pairs, T(35711)), "18-55 mm");
    EXPECT_EQ(At(pairs, T(35490)), "Auto ") << "the camera's text with its first letter kept";

    // Type 1: "Nikon", a zero byte and 1; the directory at 8.
    Bytes old;
    old.Raw(std::string("Nikon\0\1\0", 8));
    old.U16(2).Short(3, 5).Short(7, 3);
    auto first = NoteTable("NIKON", old.b);
    pairs = Pairs(*first, 0, true);
    EXPECT_EQ(At(pairs, T(35453)), T(35480));
    EXPECT_EQ(At(pairs, T(35490)), T(35406));
}

TEST_F(MakerNotes, decodeTheMakersNoSampleHereCarries)
{
    ASSERT_TRUE(texts.Loaded());
    {
        // Old-style Olympus: "OLYMP" and a zero byte, the directory at 8.
        Bytes note;
        note.Raw(std::string("OLYMP\0\1\0", 8)).U16(2).Short(513, 3).Short(514, 1);
        auto table = NoteTable("OLYMPUS OPTICAL CO.,LTD", note.b);
        int code = 0;
        const auto pairs = Pairs(*table, 0, true, &code);
        EXPECT_EQ(code, MakerOlympus);
        EXPECT_EQ(At(pairs, T(35415)), T(35477));
        EXPECT_EQ(At(pairs, T(35420)), T(35420));
    }
    {
        // Casio type 1: a big-endian directory at 0.
        Bytes note{false};
        note.U16(3).Short(1, 4).Short(3, 5).Entry(10, ExifLong, 1, 0x10001);
        auto table = NoteTable("CASIO", note.b);
        int code = 0;
        const auto pairs = Pairs(*table, 0, true, &code);
        EXPECT_EQ(code, MakerCasio);
        EXPECT_EQ(At(pairs, T(35454)), T(35448));
        EXPECT_EQ(At(pairs, T(35397)), T(35407));
        EXPECT_EQ(At(pairs, T(35372)), T(35335));
    }
    {
        // Minolta: camera settings as big-endian 32-bit numbers.
        const uint32_t offset = 0x100;
        Bytes note{false};
        note.U16(1).Entry(1, ExifUndefined, 38 * 4, offset + 2 + 12 + 4).U32(0);
        std::vector<uint32_t> settings(38, 0);
        settings[1] = 0;  // exposure mode P
        settings[4] = 0;  // image size 0: depends on the model
        settings[13] = 7; // exposure compensation (7/3 - 2)
        settings[37] = 1; // DiMAGE 5
        for (uint32_t v : settings)
            note.U32(v);
        auto table = NoteTable("Minolta Co., Ltd.", note.b);
        int code = 0;
        const auto pairs = Pairs(*table, offset, true, &code);
        EXPECT_EQ(code, MakerMinolta);
        EXPECT_EQ(At(pairs, T(35378)), "P " + T(35560));
        EXPECT_EQ(At(pairs, T(35007)), "DiMAGE 5");
        EXPECT_EQ(At(pairs, T(35404)), "2048 x 1536");
        EXPECT_EQ(At(pairs, T(35035)), "0.33 eV");
    }
    {
        // Epson: the directory at 8; arrays in the order of the note's mark.
        const uint32_t offset = 0x400;
        Bytes note;
        // Position 10 holds the note's byte-order mark: here the tag of a
        // first entry no rule reads.
        note.Raw(std::string("EPSON\0\1\0", 8)).U16(3);
        note.Entry(0x4949, ExifShort, 1, 0);
        note.Entry(1152, ExifShort, 6, offset + 8 + 2 + 3 * 12 + 4);
        note.Entry(518, ExifShort, 2, uint32_t(3));
        note.U32(0);
        for (uint16_t v : {1, 131, 129, 133, 132, 128})
            note.U16(v);
        auto table = NoteTable("SEIKO EPSON CORP.", note.b);
        int code = 0;
        const auto pairs = Pairs(*table, offset, true, &code);
        EXPECT_EQ(code, MakerEpson);
        EXPECT_EQ(At(pairs, T(35593)), T(35613));
        EXPECT_EQ(At(pairs, T(35594)), T(35613));
        EXPECT_EQ(At(pairs, T(35595)), T(35615));
        EXPECT_EQ(At(pairs, T(35596)), T(35621));
        EXPECT_EQ(At(pairs, T(35597)), T(35626));
        EXPECT_EQ(At(pairs, T(35598)), T(35604)) << "128 in the sixth value";
        EXPECT_EQ(At(pairs, T(35573)), T(35611));
    }
    {
        // Pentax: "AOC" and a zero byte, the directory at 6.
        Bytes note;
        note.Raw(std::string("AOC\0II", 6)).U16(2).Short(22, 53).Short(20, 12);
        auto table = NoteTable("PENTAX Corporation", note.b);
        const auto pairs = Pairs(*table, 0, true);
        EXPECT_EQ(At(pairs, T(35035)), "0.30 eV");
        EXPECT_EQ(At(pairs, T(35408)), "400");
    }
}

TEST_F(MakerNotes, refuseLayoutsTheyDoNotRead)
{
    struct Case
    {
        const char* make;
        std::string note;
    } cases[] = {
        {"OLYMPUS IMAGING CORP.", std::string("OLYMPUS\0II\3\0\1\0", 14)},
        {"CASIO COMPUTER CO.,LTD.", std::string("QVC\0\0\0\0\x1e", 8)},
        {"PENTAX Corporation", std::string("XYZ\0\1\0", 6)},
        {"Vor Optics", std::string("\1\0\1\0\3\0\1\0\0\0\1\0\0\0", 14)},
    };
    for (const Case& c : cases)
    {
        auto table = NoteTable(c.make, std::vector<uint8_t>(c.note.begin(), c.note.end()));
        bool decoded = true;
        const auto pairs = Pairs(*table, 0, true, nullptr, &decoded);
        EXPECT_FALSE(decoded) << c.make;
        EXPECT_TRUE(pairs.empty()) << c.make;
    }
    ExifMetadata noMake;
    StringTable names, values;
    EXPECT_FALSE(DecodeMakerNote(&noMake, 0, names, values, nullptr, nullptr, true, true));
    EXPECT_FALSE(DecodeMakerNote(nullptr, 0, names, values, nullptr, nullptr, true, true));
}

// ---- the camera files ------------------------------------------------------------------------

namespace
{
// The note's directory as each maker lays it out: position, base, order.
struct Layout
{
    uint32_t directory;
    int64_t base;
    bool le;
    const char* exivGroup;
};

bool LayoutOf(const std::string& make, const ExifMetadataItem& note, uint32_t offset, Layout& out)
{
    const uint8_t* b = note.GetValuePtr();
    const uint32_t size = note.count;
    const bool mark = size > 12 && b[10] == 'I' && b[11] == 'I';
    if (make.rfind("Canon", 0) == 0)
        out = {0, offset, true, "Canon"};
    else if (make.rfind("NIKON", 0) == 0 && size > 18 && std::memcmp(b, "Nikon\0\2", 7) == 0)
        out = {18, -10, mark, "Nikon3"};
    else if (make.rfind("PENTAX", 0) == 0 && size > 6 && std::memcmp(b, "AOC\0", 4) == 0)
        out = {6, 0, b[4] == 'I', "Pentax"};
    else if (make.rfind("FUJIFILM", 0) == 0 && size > 12)
        out = {uint32_t(b[8] | b[9] << 8), 0, true, "Fujifilm"};
    else
        return false;
    return true;
}

// One directory of exiv2 -PExgycv by tag.
std::map<uint16_t, Exiv2Entry> Exiv2Group(const std::string& file, const std::string& wanted)
{
    std::map<uint16_t, Exiv2Entry> out;
    for (const Exiv2Entry& e : Exiv2Entries(file))
        if (e.group == wanted)
            out[e.tag] = e;
    return out;
}

uint32_t OffsetOf(Image& image)
{
    MD_MetadataList* list = image.GetMetadata(0, &MDKIND_MAKERNOTE_OFFSET);
    const auto* word =
        list ? static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET)) : nullptr;
    const uint32_t offset = word ? *word : 0;
    if (list)
        list->vtbl->Release(list);
    return offset;
}

// One decoded field: our name, exiftool's key and what we show for its number.
struct Check
{
    UINT name;
    const char* key;
    std::function<std::string(const std::string&)> expected;
};

std::function<std::string(const std::string&)> Named(std::map<int, UINT> texts)
{
    return [texts](const std::string& v)
    {
        const auto it = texts.find(std::stoi(v));
        return it == texts.end() ? std::string("<unlisted>") : T(it->second);
    };
}
} // namespace

TEST_F(MakerNotes, readTheCameraFilesDirectoriesAsExiv2Does)
{
    ScratchFolder folder;
    int notes = 0;
    std::map<std::string, int> makers;
    for (const std::string& file : SplicedSamples(folder))
    {
        auto image = OpenImage(file);
        ExifMetadata* table = image ? image->GetExifMetadata(0) : nullptr;
        const ExifMetadataItem* note = table ? table->Find(ExifTagMakerNote) : nullptr;
        const ExifMetadataItem* make = table ? table->Find(ExifTagMake) : nullptr;
        std::string maker;
        if (!note || !make || !make->GetText(maker))
            continue;
        Layout layout{};
        if (!LayoutOf(maker, *note, OffsetOf(*image), layout))
            continue;
        const auto peer = Exiv2Group(file, layout.exivGroup);
        ExifMetadata entries;
        ASSERT_TRUE(ReadMakerNoteIfd(note->GetValuePtr(), layout.base, layout.directory, note->count, entries,
                                     layout.le, false))
            << file;
        ++notes;
        ++makers[layout.exivGroup];
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const ExifMetadataItem& e = *entries.GetAt(i);
            const auto it = peer.find(e.tag);
            if (it == peer.end())
                continue; // exiv2 keeps some entries in sub-groups of its own
            EXPECT_EQ(Exiv2TypeName(e.type), it->second.type) << file << " " << e.tag;
            std::string text;
            if (e.type == ExifAscii)
            {
                // A text's count is its length up to the first zero here.
                e.GetText(text);
                const std::string peerText = it->second.value;
                text = text.substr(0, text.find_last_not_of(' ') + 1);
                EXPECT_EQ(text, peerText.substr(0, peerText.find_last_not_of(' ') + 1))
                    << file << " " << e.tag;
                continue;
            }
            // A single SHORT or BYTE fills its four bytes here.
            const bool padded = e.ValueSize() == 4 && it->second.count * ExifTypeSize(e.type) < 4;
            EXPECT_EQ(padded ? 1u : e.count, padded ? 1u : it->second.count) << file << " " << e.tag;
            if (e.ValueSize() <= 4 && e.type != ExifAscii && e.type != ExifUndefined && e.type != ExifByte)
            {
                char first[64];
                ASSERT_TRUE(e.FormatValueAt(first, sizeof first, 0));
                EXPECT_EQ(it->second.value.substr(0, it->second.value.find(' ')), first)
                    << file << " " << e.tag;
            }
        }
        EXPECT_TRUE(peer.empty() || entries.GetCount() > 0) << file;
    }
    EXPECT_GE(notes, 21) << "Canon 9, Nikon 7, Pentax 3, Fujifilm 2";
    EXPECT_EQ(makers["Canon"], 9);
    EXPECT_EQ(makers["Pentax"], 3);
    EXPECT_EQ(makers["Fujifilm"], 2);
}

TEST_F(MakerNotes, decodeTheCameraFilesPairsAsExiftoolReadsThem)
{
    ASSERT_TRUE(texts.Loaded());
    const std::map<std::string, std::vector<Check>> checks = {
        {"Canon",
         {{35421, "Canon:MacroMode", Named({{1, 35420}, {2, 35434}})},
          {35395, "Canon:FocusMode",
           Named({{0, 35439}, {1, 35341}, {2, 35340}, {3, 35428}, {4, 35463}, {5, 35364}, {6, 35428}})},
          {35427, "Canon:MeteringMode", Named({{3, 35377}, {4, 35445}, {5, 35360}})},
          {35378, "Canon:CanonExposureMode",
           Named({{0, 35374}, {1, 35451}, {2, 35484}, {3, 35350}, {4, 35422}, {5, 35337}})}}},
        {"PENTAX",
         {{35506, "Pentax:Date",
           [](const std::string& v) { return std::regex_replace(v, std::regex(":"), "/"); }},
          {35453, "Pentax:Quality", Named({{0, 35376}, {1, 35382}, {2, 35530}, {4, 35529}})},
          {35022, "Pentax:FNumber", [](const std::string& v) { return "f/" + v; }},
          {35427, "Pentax:MeteringMode", Named({{0, 35534}, {1, 35360}, {2, 35177}})}}},
        {"FUJIFILM",
         {{35461, "FujiFilm:Sharpness", Named({{1, 35469}, {2, 35469}, {3, 35434}, {4, 35399}, {5, 35399}})},
          {35395, "FujiFilm:FocusMode", Named({{0, 35347}, {1, 35424}})},
          {35388, "FujiFilm:FujiFlashMode", Named({{0, 35343}, {1, 35437}, {2, 35436}, {3, 35455}})}}},
    };
    ScratchFolder folder;
    const std::vector<std::string> files = SplicedSamples(folder);
    // exiftool reads all the files in one run for each question.
    const auto warnings = ExiftoolEach("exiftool -s3 -Warning", files);
    const auto values = ExiftoolValuesEach("-G1", files);
    std::map<std::string, int> compared;
    for (const std::string& file : files)
    {
        auto image = OpenImage(file);
        ExifMetadata* table = image ? image->GetExifMetadata(0) : nullptr;
        std::string maker;
        if (!table || !table->Find(ExifTagMakerNote) || !table->Find(ExifTagMake) ||
            !table->Find(ExifTagMake)->GetText(maker))
            continue;
        const auto found = std::find_if(checks.begin(), checks.end(),
                                        [&](const auto& c) { return maker.rfind(c.first, 0) == 0; });
        if (found == checks.end())
            continue;
        // exiftool moves the base of notes some cameras write at the wrong
        // place; the design reads them where they say they are.
        const auto warning = warnings.find(file);
        if (warning != warnings.end() && warning->second.find("Adjusted MakerNotes base") != std::string::npos)
            continue;
        const auto pairs = Pairs(*table, OffsetOf(*image), image->IsLittleEndian());
        const auto read = values.find(file);
        ASSERT_NE(read, values.end()) << "exiftool read " << file;
        const auto& peer = read->second;
        for (const Check& c : found->second)
        {
            const auto value = peer.find(c.key);
            if (value == peer.end())
                continue;
            ASSERT_TRUE(pairs.count(T(c.name))) << file << " " << c.key;
            EXPECT_EQ(At(pairs, T(c.name)), c.expected(value->second)) << file << " " << c.key;
            ++compared[found->first];
        }
    }
    EXPECT_GE(compared["Canon"], 30);
    EXPECT_GE(compared["PENTAX"], 10);
    EXPECT_GE(compared["FUJIFILM"], 4);
}

} // namespace maker_notes_test
