// The ".search" file: the writer's bytes against fixtures written out by
// hand; the reader over a table of files made byte by byte (what it keeps,
// where it stops, when it fails); a file save that replaces the old one as a
// whole; and the fuzzer's entry over mutations of the fixtures.
#include "Products/Lumio/browse/search/SavedSearch.h"
#include "Products/Lumio/browse/search/fuzz/SavedSearchFuzzEntry.h"

#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace saved_search_file_test
{
using Bytes = std::vector<BYTE>;

// "0C 00 ..." as bytes (blanks ignored).
Bytes Hex(const std::string& text)
{
    // The digits are joined first and then taken two at a time, so blanks may stand anywhere:
    // "53524348" and "4900 4D00" both work, and "0C 00" gives the bytes 12 and 0. A single digit
    // left over at the end is dropped, and std::stoi throws on a pair such as "ZZ".
    Bytes bytes;
    std::string digits;
    for (const char c : text)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(BYTE(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}
std::string HexOf(const Bytes& bytes)
{
    std::string text;
    // Room for the longest piece: a blank, two digits and the closing zero. The first byte goes
    // without the blank.
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", bytes[i]);
        text += buffer;
    }
    return text;
}
void U32(Bytes& b, uint32_t v)
{
    // Low byte first, whatever the byte order of the host: 44 becomes 2C 00 00 00. Signed values
    // arrive cast to unsigned, so -8 becomes F8 FF FF FF.
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}
void Text(Bytes& b, const std::u16string& s)
{
    // Each UTF-16 unit goes low byte first and a zero unit closes the string, so u"a" takes four
    // bytes: 61 00 00 00.
    for (char16_t c : s)
    {
        b.push_back(BYTE(c));
        b.push_back(BYTE(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}
Bytes Header(int32_t count, uint32_t version = SavedSearch::kVersion)
{
    // The count is written as given and not worked out from the records that follow, which lets a
    // case announce more records than it holds.
    Bytes b;
    U32(b, SavedSearch::kMagic);
    U32(b, version);
    U32(b, uint32_t(count));
    return b;
}
void Record(Bytes& b, int32_t type, const Bytes& payload, int32_t size = -1)
{
    U32(b, uint32_t(type));
    // A size of -1 stands for the payload's real length. Any other value is written unchanged,
    // even when it does not match the payload, which is how the cases below make negative sizes
    // and sizes past the end of the file.
    U32(b, uint32_t(size == -1 ? int32_t(payload.size()) : size));
    b.insert(b.end(), payload.begin(), payload.end());
}
Bytes Options(uint32_t quick, uint32_t scope, uint32_t basic)
{
    Bytes b;
    U32(b, quick);
    U32(b, scope);
    U32(b, basic);
    return b;
}
Bytes List(const std::vector<std::u16string>& strings)
{
    Bytes b;
    for (const auto& s : strings)
        Text(b, s);
    // One more zero unit after the last string's own ends the list. {u"a"} is therefore 2 + 2 + 2
    // = 6 bytes, and an empty vector gives the two closing bytes alone.
    b.push_back(0);
    b.push_back(0);
    return b;
}
Bytes CriterionHead(int32_t field, int32_t op, int32_t type)
{
    // These 12 bytes open the payload of each criterion record; the values, if the type has some,
    // come straight after them.
    Bytes b;
    U32(b, uint32_t(field));
    U32(b, uint32_t(op));
    U32(b, uint32_t(type));
    return b;
}
Bytes operator+(Bytes a, const Bytes& b)
{
    // The left side is taken by value, so the caller's bytes stay as they were and the same record
    // can be joined into several files. Bytes is a std::vector, so argument-dependent lookup would
    // not find this operator; it is found because its callers are in this namespace.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour = 0)
{
    // Weekday, minutes, seconds and milliseconds stay zero, which is why the date fixtures show
    // zeros in those places.
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    return t;
}

// A search with something in every record: the fixture of the write and
// the round trip, and the seed of the fuzzer's short run.
SavedSearch Full()
{
    // The fixture text in the first test spells out these values in this order, so a change here
    // needs the same change there. One options record, four lists and six criteria make 11
    // records, the 0B in that fixture's header.
    SavedSearch s;
    s.fileName = u"IMG_*";
    s.words = {u"harbour", u"dawn"};
    s.categories = {u"Places\\Coast"};
    s.folders = {u"/photos/2008"};
    s.quickFlags = 0x5D;
    s.scope = 1;
    s.basicOptions = SavedSearch::kBasicSubCategories | SavedSearch::kBasicFastSearch;
    s.criteria.push_back(MakeSavedCriterion(3, 1, kSavedNoValue));
    // A criterion with values is built through its concrete type, because the values can only be
    // filled in while that type is still known; after the move the search holds it among criteria
    // of other types.
    auto text = std::make_unique<SavedTextCriterion>(5, 8, kSavedText);
    text->values = {u"red", u"light blue"};
    s.criteria.push_back(std::move(text));
    auto dates = std::make_unique<SavedDateCriterion>(76, 7, kSavedDateTime);
    dates->values = {Day(2008, 2, 25), Day(2008, 3, 3, 23)};
    s.criteria.push_back(std::move(dates));
    auto fraction = std::make_unique<SavedRationalCriterion>(30, 3, kSavedRational);
    fraction->values = {{-3, 1}};
    s.criteria.push_back(std::move(fraction));
    auto rating = std::make_unique<SavedUnsignedCriterion>(21, 1, kSavedUnsigned);
    rating->values = {0};
    s.criteria.push_back(std::move(rating));
    auto real = std::make_unique<SavedRealCriterion>(40, 7, kSavedReal);
    real->values = {1.5, 2.25};
    s.criteria.push_back(std::move(real));
    return s;
}

// Each case is checked in both directions: the writer must give exactly the fixture's bytes, and
// the reader must turn those bytes back into an equal search. The fixtures are typed out, not
// built with the helpers above, so an error in a helper cannot hide one in the writer.
TEST(SavedSearchFile, isWrittenByteForByteAsTheFixturesSay)
{
    struct Case
    {
        const char* name;
        SavedSearch search;
        std::string bytes;
    };
    std::vector<Case> cases;
    // The options record is written even when its three words are zero: 12 bytes of header, 8 of
    // record head and 12 of options make the 32. The cases are pushed one by one because elements
    // of an initializer list can only be copied, not moved.
    cases.push_back({"the empty search: the header and the options, 32 bytes", SavedSearch(),
                     "53524348 00000100 01000000 01000000 0C000000 00000000 00000000 00000000"});
    {
        SavedSearch one;
        one.fileName = u"a";
        cases.push_back({"a one-character file name: a record of size 6", std::move(one),
                         "53524348 00000100 02000000 01000000 0C000000 000000000000000000000000 "
                         "02000000 06000000 6100 0000 0000"});
    }
    {
        // A value with both its lowest and its highest bits set shows the byte order: 0x80000003
        // must come out as 03000080.
        SavedSearch options;
        options.quickFlags = 0x7D;
        options.scope = 1;
        options.basicOptions = 0x80000003u;
        cases.push_back({"the option words", std::move(options),
                         "53524348 00000100 01000000 01000000 0C000000 7D000000 01000000 03000080"});
    }
    // Each size counts the payload without the 8-byte record head. The text criterion has 12 bytes
    // of head, 8 for "red", 22 for "light blue" and 2 to end the list: 44, or 2C. The two dates
    // give 12 + 2 * 16, also 44. The numerator -3 is FDFFFFFF, and 1.5 is the double
    // 000000000000F83F.
    cases.push_back(
        {"every record and one criterion of each value type", Full(),
         "53524348 00000100 0B000000 "
         "01000000 0C000000 5D000000 01000000 01000080 "
         "02000000 0E000000 4900 4D00 4700 5F00 2A00 0000 0000 "
         "03000000 1C000000 6800 6100 7200 6200 6F00 7500 7200 0000 6400 6100 7700 6E00 0000 0000 "
         "04000000 1C000000 5000 6C00 6100 6300 6500 7300 5C00 4300 6F00 6100 7300 7400 0000 0000 "
         "05000000 1C000000 2F00 7000 6800 6F00 7400 6F00 7300 2F00 3200 3000 3000 3800 0000 0000 "
         "06000000 0C000000 03000000 01000000 00000000 "
         "06000000 2C000000 05000000 08000000 01000000 7200 6500 6400 0000 6C00 6900 6700 6800 7400 2000 "
         "6200 6C00 7500 6500 0000 0000 "
         "06000000 2C000000 4C000000 07000000 02000000 "
         "D807 0200 0000 1900 0000 0000 0000 0000 D807 0300 0000 0300 1700 0000 0000 0000 "
         "06000000 14000000 1E000000 03000000 03000000 FDFFFFFF 01000000 "
         "06000000 10000000 15000000 01000000 04000000 00000000 "
         "06000000 1C000000 28000000 07000000 05000000 000000000000F83F 0000000000000240"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes written;
        ASSERT_TRUE(WriteSavedSearchBytes(c.search, written));
        // Both sides pass through HexOf, so the fixtures' uneven blanks do not matter and a
        // failure prints readable bytes instead of two vectors.
        EXPECT_EQ(HexOf(written), HexOf(Hex(c.bytes)));
        SavedSearch back;
        ASSERT_TRUE(ReadSavedSearchBytes(written.data(), written.size(), back));
        EXPECT_TRUE(savedsearchfuzz::Same(back, c.search)) << "read back as written";
    }
    // A text criterion without texts has no list to write: the save fails.
    SavedSearch empty;
    empty.criteria.push_back(MakeSavedCriterion(5, 10, kSavedText));
    Bytes written;
    EXPECT_FALSE(WriteSavedSearchBytes(empty, written));
}

// Three outcomes are kept apart: a file that is refused, a record that is skipped with reading
// going on, and a record that ends the reading while what came before it is kept. The word list is
// placed after the odd record in most rows, so its presence or absence tells skipping from
// stopping.
TEST(SavedSearchFile, isReadUpToWhereItsRecordsEndAndRefusedOnlyForABadHeaderOrACutHead)
{
    const Bytes options = Options(0x41, 1, 2);
    Bytes words;
    Record(words, SavedSearch::kRecordWords, List({u"sea", u"boat"}));
    Bytes optionsRecord;
    Record(optionsRecord, SavedSearch::kRecordOptions, options);
    struct Case
    {
        const char* name;
        Bytes file;
        bool read;
        std::vector<std::u16string> words;
        uint32_t quickFlags;
        size_t criteria;
        size_t dates; // values of the last criterion (a date one)
    };
    Bytes cut = Header(2) + optionsRecord + words;
    // The word list has 8 + 10 + 2 = 20 bytes, so 15 are left while its record head still says 20.
    cut.resize(cut.size() - 5); // inside the word list
    Bytes headCut = Header(2) + optionsRecord;
    // Two bytes where a record head needs eight. Unlike a payload cut short, this makes the whole
    // read fail.
    headCut.push_back(3);
    headCut.push_back(0);
    const auto with = [&](int32_t count, std::initializer_list<Bytes> records) {
        // The count is separate from the records passed in, so a row can state one that does not
        // match them.
        Bytes file = Header(count);
        for (const Bytes& r : records)
            file = file + r;
        return file;
    };
    const auto record = [](int32_t type, const Bytes& payload, int32_t size = -1) {
        Bytes r;
        Record(r, type, payload, size);
        return r;
    };
    Bytes versionTwo = Header(2, 0x20000) + optionsRecord + words;
    Bytes badMagic = with(2, {optionsRecord, words});
    badMagic[0] = 'X';
    const Bytes twoDates = CriterionHead(76, 7, kSavedDateTime) + Bytes(40, 0);
    Bytes datesPayload = CriterionHead(76, 7, kSavedDateTime);
    // The dates are written field by field in the order of SYSTEMTIME, eight 16-bit words or 16
    // bytes each, so the file does not depend on how the struct lies in memory.
    for (const SYSTEMTIME& t : {Day(2008, 2, 25), Day(2008, 3, 3)})
        for (WORD w : {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds})
        {
            datesPayload.push_back(BYTE(w));
            datesPayload.push_back(BYTE(w >> 8));
        }
    // 40 / 16 gives two whole dates; the 8 zero bytes left over must neither become a third date
    // nor make the criterion fail.
    datesPayload.resize(12 + 40, 0); // 8 bytes more than two dates
    // A row that expects true with empty words is one where reading stopped before the list. The
    // short options record is filled with 0x11 so that taking its bytes after all would show in
    // quickFlags, which must stay 0.
    const Case cases[] = {
        {"a count of 0", with(0, {optionsRecord, words}), false, {}, 0, 0, 0},
        {"a wrong magic", badMagic, false, {}, 0, 0, 0},
        {"fewer than 12 bytes", Bytes{'S', 'R', 'C', 'H', 0, 0, 1, 0}, false, {}, 0, 0, 0},
        {"version 0x20000 with good records", versionTwo, true, {u"sea", u"boat"}, 0x41, 0, 0},
        {"a record of type 9 is skipped and counted",
         with(3, {optionsRecord, record(9, Bytes(20, 0xEE)), words}), true, {u"sea", u"boat"}, 0x41, 0, 0},
        {"a record of size 0 is skipped", with(3, {record(SavedSearch::kRecordWords, {}), optionsRecord, words}), true,
         {u"sea", u"boat"}, 0x41, 0, 0},
        {"a criterion without values", with(3, {optionsRecord, record(6, CriterionHead(3, 1, kSavedNoValue)), words}),
         true, {u"sea", u"boat"}, 0x41, 1, 0},
        {"value type 2 of size 12 ends the reading without it",
         with(3, {optionsRecord, record(6, CriterionHead(76, 4, kSavedDateTime)), words}), true, {}, 0x41, 0, 0},
        {"12 + 40 bytes: two dates", with(2, {optionsRecord, record(6, datesPayload)}), true, {}, 0x41, 1, 2},
        {"a value type of no kind is skipped",
         with(3, {optionsRecord, record(6, CriterionHead(3, 1, 9) + Bytes(4, 0)), words}), true, {u"sea", u"boat"},
         0x41, 0, 0},
        {"a word list cut short", cut, true, {}, 0x41, 0, 0},
        {"a record head cut short", headCut, false, {}, 0, 0, 0},
        {"a negative size ends the reading", with(3, {optionsRecord, record(9, {}, -8), words}), true, {}, 0x41, 0, 0},
        {"a size past the end ends the reading", with(2, {optionsRecord, record(3, List({u"sea"}), 0x7FFFFFF0)}), true,
         {}, 0x41, 0, 0},
        {"options under 12 bytes end the reading", with(2, {record(1, Bytes(8, 0x11)), words}), true, {}, 0, 0, 0},
        {"a criterion under 12 bytes ends the reading", with(3, {optionsRecord, record(6, Bytes(8, 0x01)), words}),
         true, {}, 0x41, 0, 0},
        {"more records counted than there are", with(3, {optionsRecord, words}), false, {u"sea", u"boat"}, 0x41, 0, 0},
    };
    (void)twoDates;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SavedSearch read;
        EXPECT_EQ(ReadSavedSearchBytes(c.file.data(), c.file.size(), read), c.read);
        // After a refusal the search's contents are not compared, so the words and flags in such a
        // row have no effect.
        if (!c.read)
            continue;
        EXPECT_EQ(read.words, c.words);
        EXPECT_EQ(read.quickFlags, c.quickFlags);
        ASSERT_EQ(read.criteria.size(), c.criteria);
        if (c.dates)
        {
            // The cast shows that the reader built the date class from the value type in the file,
            // not just some criterion with the right count.
            const auto* dates = dynamic_cast<const SavedDateCriterion*>(read.criteria.back().get());
            ASSERT_NE(dates, nullptr);
            ASSERT_EQ(dates->values.size(), c.dates);
            EXPECT_EQ(dates->values[0].wDay, 25);
            EXPECT_EQ(dates->values[1].wMonth, 3);
        }
    }
}

// The second save goes over an existing file, and the directory is then listed whole, so a helper
// file left behind by either save would show up as an extra name.
TEST(SavedSearchFile, isReplacedAsAWholeOnDiskAndReadBackFromIt)
{
    lumiotest::TempFolder folder("saved-search-file");
    const std::u16string path = win32::Utf8ToUtf16(folder.Path("Holidays.search"));
    ASSERT_TRUE(WriteSavedSearchFile(path, Full()));
    SavedSearch one;
    one.words = {u"only"};
    ASSERT_TRUE(WriteSavedSearchFile(path, one)) << "written over the first";
    SavedSearch back;
    ASSERT_TRUE(ReadSavedSearchFile(path, back));
    EXPECT_TRUE(savedsearchfuzz::Same(back, one));
    // Nothing but the saved search is left in the folder.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.path))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Holidays.search"});
    EXPECT_FALSE(ReadSavedSearchFile(win32::Utf8ToUtf16(folder.Path("missing.search")), back));
    // A folder that is not there: nothing is written.
    EXPECT_FALSE(WriteSavedSearchFile(win32::Utf8ToUtf16(folder.Path("gone/x.search")), one));
}

// The fuzzer's entry over mutations of the fixtures (bytes changed, cut,
// doubled): every file read is written and read back the same.
TEST(SavedSearchFile, comesBackTheSameThroughTheFuzzersEntryForMutatedFiles)
{
    Bytes seed;
    ASSERT_TRUE(WriteSavedSearchBytes(Full(), seed));
    // The seed is fixed so that a failing round can be reached again by running the same build.
    std::mt19937 random(20081225);
    int read = 0;
    for (int round = 0; round < 20000; ++round)
    {
        Bytes file = seed;
        // One to six changes are made on top of each other, so a later one may meet a file that an
        // earlier one has already emptied; the checks for empty keep the remainder from dividing
        // by zero.
        const int changes = 1 + int(random() % 6);
        for (int i = 0; i < changes; ++i)
            switch (random() % 4)
            {
            case 0:
                if (!file.empty())
                    file[random() % file.size()] = BYTE(random());
                break;
            // The + 1 allows each length from 0 up to the present one, and keeps the divisor above
            // zero for an empty file.
            case 1: file.resize(random() % (file.size() + 1)); break;
            case 2:
                // Flipping the top bit turns small numbers into extreme ones: the size 0C000000
                // with its last byte flipped reads as a negative number.
                if (!file.empty())
                    file[random() % file.size()] ^= BYTE(0x80);
                break;
            default: file.insert(file.begin() + std::ptrdiff_t(random() % (file.size() + 1)), BYTE(random())); break;
            }
        // The entry is given at least one byte, since data() of an empty vector may be null.
        if (file.empty())
            file.push_back(0);
        read += savedsearchfuzz::ReadWriteRead(file.data(), file.size());
    }
    // Without this bound the test would also pass if nearly all files were refused at once and
    // hardly one was written and read back.
    EXPECT_GT(read, 1000) << "the mutations reach past the header";
}
} // namespace saved_search_file_test
