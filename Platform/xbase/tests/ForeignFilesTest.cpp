// Tables and indexes as other programs write them, built byte by byte from
// the format in Fixtures.h: each opens, reads, walks its tags in key order
// and passes d4check; and what we write keeps the format's bytes.
#include "TestSupport.h"

#include "Fixtures.h"

#include "Platform/xbase/Index4.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace foreign_files_test {

using namespace xbtest;
using namespace fixture;

namespace
{

// Five rows, one deleted, and three tags: on NAME, on N with a filter, and
// on UPPER(NAME) over rows without the deleted mark.
struct People
{
    std::vector<Column> columns = {{"NAME", 'C', 10}, {"N", 'I', 4, 0, kBinary}};
    std::vector<std::string> rows = {Row(false, {Text("Zed", 10), Int(3)}), Row(false, {Text("Amy", 10), Int(1)}),
                                     Row(false, {Text("Bob", 10), Int(5)}), Row(true, {Text("Cat", 10), Int(2)}),
                                     Row(false, {Text("Dan", 10), Int(4)})};
    std::vector<Tag> tags = {
        {"NAME_TAG", "NAME", "", 10, 0x60,
         {{Text("Amy", 10), 2}, {Text("Bob", 10), 3}, {Text("Cat", 10), 4}, {Text("Dan", 10), 5}, {Text("Zed", 10), 1}}},
        {"N_TAG", "N", "N > 1", 4, 0x68, {{IntKey(2), 4}, {IntKey(3), 1}, {IntKey(4), 5}, {IntKey(5), 3}}, '\0'},
        {"UP_ND", "UPPER(NAME)", ".NOT. DELETED()", 10, 0x68,
         {{Text("AMY", 10), 2}, {Text("BOB", 10), 3}, {Text("DAN", 10), 5}, {Text("ZED", 10), 1}}},
    };
    // The rows each tag walks, in its order.
    std::vector<std::pair<const char*, std::vector<long>>> walks = {
        {"NAME_TAG", {2, 3, 4, 5, 1}}, {"N_TAG", {4, 1, 5, 3}}, {"UP_ND", {2, 3, 5, 1}}};

    // Root leaves marked as the format's writers mark them (7), or with
    // the root and leaf bits alone (3).
    explicit People(unsigned rootAttributes = 3)
    {
        for (Tag& t : tags)
            t.rootAttributes = rootAttributes;
    }

    std::string Write(const std::string& dir, const std::string& headerBytes = std::string(12, '\0')) const
    {
        WriteFile(dir + "/people.dbf", Table(columns, rows, kHasIndex, kCp1252));
        WriteFile(dir + "/people.cdx", Index(tags, headerBytes));
        return dir + "/people";
    }
};

void ExpectWalks(DATA4* data, const People& people)
{
    for (auto& [tag, rows] : people.walks)
        EXPECT_EQ(TagWalk(data, tag), rows) << tag;
}

std::string NewDir(const std::string& name)
{
    std::string dir = ScratchDir() + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

// A root leaf marked with attribute 7, tags with FOR filters, options 0xE0
// and 0x60, and the directory header's bytes 16-27 as other writers leave
// them: the table opens, every value reads and every tag walks in order.
TEST(AnIndexAnotherProgramWrote, opensAndWalksEveryTagWhateverItsHeaderBytes)
{
    People people(7);
    struct Case
    {
        const char* what;
        std::string bytes16to27;
    } cases[] = {{"zeros", std::string(12, '\0')},
                 {"a page size and a signature", Le16(512) + std::string("\x01\x02XB!", 5) + std::string(5, '\x7f')},
                 {"all set", std::string(12, '\xff')}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string path = people.Write(NewDir(c.what), c.bytes16to27);
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        ASSERT_EQ(d4recCount(data), 5);
        ASSERT_EQ(d4go(data, 4), r4success);
        EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "Cat");
        EXPECT_EQ(f4int(d4field(data, "N")), 2);
        EXPECT_EQ(d4deleted(data), 1);
        ExpectWalks(data, people);
        EXPECT_EQ(std::string(t4filter(d4tag(data, "N_TAG"))), "N > 1");
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        EXPECT_EQ(d4seek(data, "Dan"), r4success);
        EXPECT_EQ(d4recNo(data), 5);
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        // Our changes keep the filters: a row the filter refuses stays out.
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), "Eve");
        f4assignInt(d4field(data, "N"), 0);
        ASSERT_EQ(d4append(data), r4success) << error4text(&engine.code);
        EXPECT_EQ(TagWalk(data, "N_TAG").size(), 4u);
        EXPECT_EQ(TagWalk(data, "NAME_TAG").size(), 6u);
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        d4close(data);
        std::string cdx = ReadFile(path + ".cdx");
        EXPECT_EQ(cdx.substr(16, 12), c.bytes16to27) << "another writer's bytes stay as they were";
    }
}

// Another program appended rows to the table without updating the index:
// an opening that may write builds the tags that disagree again; a
// read-only one opens with them unusable and writes nothing.
TEST(ATableAnotherProgramAppendedTo, opensWithItsTagsMended)
{
    People people;
    std::string dir = NewDir("appended");
    People appended = people;
    appended.rows.push_back(Row(false, {Text("Abe", 10), Int(9)}));
    std::string path = people.Write(dir);
    WriteFile(path + ".dbf", Table(appended.columns, appended.rows, kHasIndex, kCp1252));
    std::string dbf = ReadFile(path + ".dbf"), cdx = ReadFile(path + ".cdx");
    {
        Engine reader;
        reader.code.readOnly = 1;
        DATA4* data = d4open(&reader.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&reader.code);
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        EXPECT_EQ(d4top(data), e4index) << "a tag that disagrees with the rows is not walked";
        EXPECT_NE(std::string(error4text(&reader.code)).find("read-only"), std::string::npos) << error4text(&reader.code);
        EXPECT_EQ(d4close(data), r4success);
        EXPECT_EQ(ReadFile(path + ".dbf"), dbf);
        EXPECT_EQ(ReadFile(path + ".cdx"), cdx) << "a read-only opening writes nothing";
    }
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(TagWalk(data, "NAME_TAG"), (std::vector<long>{6, 2, 3, 4, 5, 1}));
    EXPECT_EQ(TagWalk(data, "N_TAG"), (std::vector<long>{4, 1, 5, 3, 6}));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// A table opened read-only whose index carries no facts of ours closes
// without writing anything.
TEST(AReadOnlyOpening, closesWithoutWritingAnIndexItDidNotWrite)
{
    People people;
    std::string path = people.Write(NewDir("readonly"));
    std::string dbf = ReadFile(path + ".dbf"), cdx = ReadFile(path + ".cdx");
    Engine engine;
    engine.code.readOnly = 1;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ExpectWalks(data, people);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    EXPECT_EQ(d4close(data), r4success) << error4text(&engine.code);
    EXPECT_EQ(ReadFile(path + ".dbf"), dbf);
    EXPECT_EQ(ReadFile(path + ".cdx"), cdx);
}

// V and Q columns: with the varlength bit of _NullFlags set, the value is
// as many bytes as the last byte says; a tag over one walks in order.
TEST(AVarcharColumn, readsAsLongAsItsLengthByteSaysWhenItsBitIsSet)
{
    std::string dir = NewDir("varchar");
    std::vector<Column> columns = {{"NAME", 'V', 10}, {"NOTE", 'V', 8, 0, kNullable}, {"BIN", 'Q', 4},
                                   {"_NullFlags", '0', 1, 0, kSystem | kBinary}};
    // Bits: NAME 0, NOTE 1 (and its null bit 2), BIN 3.
    auto flags = [](int bits) { return std::string(1, char(bits)); };
    std::vector<std::string> rows = {
        Row(false, {std::string("abc") + std::string(6, '\0') + "\x03", "12345678", std::string("\x01\x02", 2) + std::string("\0\x02", 2), flags(0x09)}),
        Row(false, {"0123456789", std::string("x") + std::string(6, '\0') + "\x01", "wxyz", flags(0x02)}),
        Row(false, {std::string(10, '\0'), std::string(7, '\0') + "\x00", std::string(4, '\0'), flags(0x0B)}),
    };
    Tag byName{"NAME_TAG", "NAME", "", 10, 0x60,
               {{Text("", 10), 3}, {"0123456789", 2}, {Text("abc", 10), 1}}, ' ', 3};
    WriteFile(dir + "/v.dbf", Table(columns, rows, kHasIndex, kCp1252));
    WriteFile(dir + "/v.cdx", Index({byName}));
    Engine engine;
    DATA4* data = d4open(&engine.code, (dir + "/v").c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4numFields(data), 3) << "_NullFlags is the engine's";
    struct Want
    {
        const char* name;
        const char* note;
        std::string bin;
    } want[] = {{"abc", "12345678", std::string("\x01\x02", 2)}, {"0123456789", "x", "wxyz"}, {"", "", ""}};
    for (long rec = 1; rec <= 3; ++rec)
    {
        ASSERT_EQ(d4go(data, rec), r4success);
        const Want& w = want[rec - 1];
        EXPECT_EQ(std::string(f4str(d4field(data, "NAME"))), w.name) << rec;
        EXPECT_EQ(std::string(f4str(d4field(data, "NOTE"))), w.note) << rec;
        EXPECT_EQ(std::string(f4str(d4field(data, "BIN"))), w.bin) << rec;
    }
    EXPECT_EQ(TagWalk(data, "NAME_TAG"), (std::vector<long>{3, 2, 1}));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    // A value written shorter than the width sets the bit and the length.
    ASSERT_EQ(d4go(data, 2), r4success);
    f4assign(d4field(data, "NAME"), "de");
    ASSERT_EQ(d4write(data, 2), r4success);
    ASSERT_EQ(d4go(data, 2), r4success);
    EXPECT_EQ(std::string(f4str(d4field(data, "NAME"))), "de");
    EXPECT_EQ(std::string(f4ptr(d4field(data, "NAME")) + 9, 1), "\x02");
    EXPECT_EQ(TagWalk(data, "NAME_TAG"), (std::vector<long>{3, 1, 2}));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// A table of a database container: the container keeps the columns' long
// names, and a tag's key uses them with STR() and LOWER().
TEST(ATableOfADatabaseContainer, usesTheLongNamesItsTagsAreWrittenWith)
{
    std::string dir = NewDir("container");
    std::filesystem::create_directories(dir + "/Data");
    std::vector<Column> dbcColumns = {{"OBJECTID", 'I', 4, 0, kBinary},   {"PARENTID", 'I', 4, 0, kBinary},
                                      {"OBJECTTYPE", 'C', 10},              {"OBJECTNAME", 'C', 128},
                                      {"PROPERTY", 'M', 4, 0, kBinary},     {"CODE", 'M', 4, 0, kBinary},
                                      {"RIINFO", 'C', 6},                   {"USER", 'M', 4}};
    auto object = [](int id, int parent, const char* type, const char* name) {
        return Row(false, {Int(id), Int(parent), Text(type, 10), Text(name, 128), Int(0), Int(0), Text("", 6), Int(0)});
    };
    std::vector<std::string> objects = {object(1, 1, "Database", "Database"), object(2, 1, "Table", "people"),
                                        object(3, 2, "Field", "contact_type_id"), object(4, 2, "Field", "name")};
    WriteFile(dir + "/Data/company.dbc", Table(dbcColumns, objects, kHasMemo | kIsContainer, kCp1252));
    WriteFile(dir + "/Data/company.dct", Memo());
    std::vector<Column> columns = {{"CONTACT_TY", 'I', 4, 0, kBinary}, {"NAME", 'C', 10}};
    std::vector<std::string> rows = {Row(false, {Int(12), Text("Bea", 10)}), Row(false, {Int(3), Text("Ann", 10)}),
                                     Row(false, {Int(12), Text("Abe", 10)})};
    auto key = [](const char* number, const char* name) { return Text(number, 10) + Text(name, 10); };
    Tag byType{"TYPE_NAME", "STR(contact_type_id)+LOWER(name)", "", 20, 0x60,
               {{key("         3", "ann"), 2}, {key("        12", "abe"), 3}, {key("        12", "bea"), 1}}, ' ', 3};
    std::string path = dir + "/people";
    WriteFile(path + ".dbf", Table(columns, rows, kHasIndex, kCp1252, "DATA\\COMPANY.DBC"));
    WriteFile(path + ".cdx", Index({byType}));
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4field(data, "contact_type_id"), d4field(data, "CONTACT_TY"));
    EXPECT_EQ(TagWalk(data, "TYPE_NAME"), (std::vector<long>{2, 3, 1}));
    d4tagSelect(data, d4tag(data, "TYPE_NAME"));
    EXPECT_EQ(d4seek(data, "        12bea"), r4success);
    EXPECT_EQ(d4recNo(data), 1);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4appendStart(data);
    d4blank(data);
    f4assignInt(d4field(data, "contact_type_id"), 7);
    f4assign(d4field(data, "NAME"), "Cy");
    ASSERT_EQ(d4append(data), r4success) << error4text(&engine.code);
    EXPECT_EQ(TagWalk(data, "TYPE_NAME"), (std::vector<long>{2, 4, 3, 1}));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// A tag whose key uses a function or a name the engine does not know: the
// table opens, the other tags work, that tag says why it cannot be used,
// and the rows are not changed behind its back.
TEST(ATagThatCannotBeEvaluated, isUnusableAloneAndKeepsTheRowsFromChanging)
{
    std::string dir = NewDir("unknown");
    People people;
    people.tags.push_back({"ODD_TAG", "SOUNDEXX(NAME)", "", 4, 0x60, {}, ' ', 3});
    people.tags.push_back({"LONG_TAG", "unknown_column", "", 10, 0x60, {}, ' ', 3});
    std::string path = people.Write(dir);
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ExpectWalks(data, people);
    for (const char* name : {"ODD_TAG", "LONG_TAG"})
    {
        SCOPED_TRACE(name);
        d4tagSelect(data, d4tag(data, name));
        ASSERT_NE(d4tagSelected(data), nullptr);
        EXPECT_EQ(d4top(data), e4index);
        EXPECT_NE(std::string(error4text(&engine.code)).find(std::string("tag ") + name), std::string::npos);
        EXPECT_EQ(d4seek(data, "A"), e4index);
    }
    EXPECT_NE(std::string(error4text(&engine.code)).find("unknown_column"), std::string::npos) << error4text(&engine.code);
    d4tagSelect(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    EXPECT_EQ(d4append(data), e4index);
    ASSERT_EQ(d4go(data, 1), r4success);
    f4assign(d4field(data, "NAME"), "Zoe");
    EXPECT_EQ(d4write(data, 1), e4index);
    EXPECT_EQ(d4pack(data), e4index);
    EXPECT_EQ(d4recCount(data), 5);
    EXPECT_EQ(d4check(data), e4index) << "a tag that cannot be evaluated cannot be checked";
}

// A table in code page 1252 whose UPPER(NAME) keys another program wrote
// with that code page's case: its keys are found, and removed when the
// row changes.
TEST(AnUpperKeyOfACodePageTable, isFoundAndRemovedByTheCodePagesCase)
{
    std::string dir = NewDir("cp1252");
    std::vector<Column> columns = {{"NAME", 'C', 10}};
    std::string muller = "M\xFCller", upperMuller = "M\xDCLLER", zoe = "Zo\xEB", upperZoe = "ZO\xCB";
    std::vector<std::string> rows = {Row(false, {Text(muller, 10)}), Row(false, {Text(zoe, 10)}),
                                     Row(false, {Text("\xE9t\xE9", 10)})};
    Tag upper{"UP_TAG", "UPPER(NAME)", "", 10, 0x60,
              {{Text(upperMuller, 10), 1}, {Text(upperZoe, 10), 2}, {Text("\xC9T\xC9", 10), 3}}, ' ', 3};
    WriteFile(dir + "/t.dbf", Table(columns, rows, kHasIndex, kCp1252));
    WriteFile(dir + "/t.cdx", Index({upper}));
    Engine engine;
    DATA4* data = d4open(&engine.code, (dir + "/t").c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4tagSelect(data, d4tag(data, "UP_TAG"));
    EXPECT_EQ(d4seek(data, upperMuller.c_str()), r4success);
    EXPECT_EQ(d4recNo(data), 1);
    f4assign(d4field(data, "NAME"), "Meier");
    ASSERT_EQ(d4write(data, 1), r4success);
    EXPECT_EQ(d4seek(data, upperMuller.c_str()), r4after) << "the old key went with the change";
    EXPECT_EQ(d4seek(data, "MEIER"), r4success);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// What we write follows the format's bytes: the directory's options 0xE0,
// a tag's 0x60 with the unique and filter bits, bytes 504-505 the key's
// length plus one; the table's year within its century and the binary
// flag of I, B and T columns; currency columns.
TEST(OurFiles, carryTheFormatsHeaderBytes)
{
    Engine engine;
    std::string path = NewDir("ours") + "/t";
    const FIELD4INFO fields[] = {{"NAME", 'C', 12, 0, 0}, {"N", 'I', 4, 0, 0}, {"B", 'B', 8, 0, 0},
                                 {"T", 'T', 8, 0, 0},     {"D", 'D', 8, 0, 0}, {"PRICE", 'Y', 8, 4, 0},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"N_TAG", "N", "N > 1 .AND. .NOT. DELETED()", r4unique, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    // The year before and after the writes: a run across the new year
    // stamps either.
    const auto yearNow = [] {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        return tm.tm_year % 100;
    };
    const int yearBefore = yearNow();
    DATA4* data = d4create(&engine.code, path.c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    d4appendStart(data);
    d4blank(data);
    f4assignDouble(d4field(data, "PRICE"), 1234.5678);
    f4assignInt(d4field(data, "N"), 2);
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_DOUBLE_EQ(f4double(d4field(data, "PRICE")), 1234.5678);
    EXPECT_STREQ(f4str(d4field(data, "PRICE")), "1234.5678");
    ASSERT_EQ(d4close(data), r4success);

    std::string dbf = ReadFile(path + ".dbf");
    const int yearAfter = yearNow();
    const int stamped = int(static_cast<unsigned char>(dbf[1]));
    EXPECT_TRUE(stamped == yearBefore || stamped == yearAfter) << stamped << ", now " << yearAfter;
    struct Flag
    {
        int column;
        char type;
        int flags;
        int decimals;
    } flags[] = {{0, 'C', 0, 0}, {1, 'I', 4, 0}, {2, 'B', 4, 0}, {3, 'T', 4, 0}, {4, 'D', 0, 0}, {5, 'Y', 0, 4}};
    for (const Flag& f : flags)
    {
        SCOPED_TRACE(f.type);
        std::size_t d = 32 + 32 * std::size_t(f.column);
        EXPECT_EQ(dbf[d + 11], f.type);
        EXPECT_EQ(int(dbf[d + 18]), f.flags);
        EXPECT_EQ(int(dbf[d + 17]), f.decimals);
    }
    std::string cdx = ReadFile(path + ".cdx");
    EXPECT_EQ(static_cast<unsigned char>(cdx[14]), 0xE0);
    Engine again;
    data = d4open(&again.code, path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(f4double(d4field(data, "PRICE")), 0) << "the first row is not read yet";
    ASSERT_EQ(d4go(data, 1), r4success);
    EXPECT_DOUBLE_EQ(f4double(d4field(data, "PRICE")), 1234.5678);
    d4close(data);
    // The tag headers follow the directory; find them by their key text.
    for (auto [key, filter, options] : {std::tuple<std::string, std::string, int>{"NAME", "", 0x60},
                                        {"N", "N > 1 .AND. .NOT. DELETED()", 0x69}})
    {
        SCOPED_TRACE(key);
        std::size_t pool = cdx.find(key + std::string(1, '\0') + filter + std::string(1, '\0'));
        ASSERT_NE(pool, std::string::npos);
        ASSERT_EQ(pool % 512, 0u);
        std::size_t header = pool - 512;
        EXPECT_EQ(static_cast<unsigned char>(cdx[header + 14]), options);
        EXPECT_EQ(static_cast<unsigned char>(cdx[header + 504]) | static_cast<unsigned char>(cdx[header + 505]) << 8,
                  int(key.size()) + 1);
        EXPECT_EQ(static_cast<unsigned char>(cdx[header + 506]) | static_cast<unsigned char>(cdx[header + 507]) << 8,
                  int(filter.size()) + 1);
    }
}

// Another program's index, opened without writing (an opening that may
// write takes it over), counts no changes: no change epoch, so that no
// cache of the rows is kept over it.
TEST(AnIndexAnotherProgramWrote, givesNoChangeEpoch)
{
    People people(7);
    const std::string path = people.Write(NewDir("epoch"), std::string(12, '\0'));
    Engine reading;
    reading.code.readOnly = 1;
    DATA4* data = d4open(&reading.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&reading.code);
    EXPECT_EQ(i4changeEpoch(data), 0ull);
    EXPECT_EQ(i4changeNumber(data), 0ul);
    d4close(data);
    Engine engine;
    // The same rows in a table of ours.
    const std::string ours = NewDir("ours") + "/people";
    const FIELD4INFO fields[] = {{"NAME", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* mine = d4create(&engine.code, ours.c_str(), fields, tags);
    ASSERT_NE(mine, nullptr) << error4text(&engine.code);
    EXPECT_NE(i4changeEpoch(mine), 0ull);
    d4close(mine);
}

// Another program changes an index that an opening of ours took over when it
// wrote (it renames a row and rewrites the tags in place, leaving the bytes
// it does not use as they were and moving the header's version on, as the
// format's writers do). The opening had walked and sought the tags and read
// the rows before; its next reads find the program's rows and keys, and a
// cache of the rows kept by the change numbers is told that they changed.
TEST(AnIndexAnotherProgramChanges, isReadAsThatProgramLeftItByAnOpeningThatHadCachedItBefore)
{
    People people(7);
    const std::string path = people.Write(NewDir("changed-elsewhere"));
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    // A rewrite that changes no key: the index gets this engine's facts.
    ASSERT_EQ(d4go(data, 1), r4success);
    f4assignInt(d4field(data, "N"), 3);
    ASSERT_EQ(d4write(data, 1), r4success) << error4text(&engine.code);
    ASSERT_EQ(d4flush(data), r4success);
    ASSERT_NE(i4changeEpoch(data), 0ull) << "the index was not taken over";
    for (int round = 0; round < 2; ++round) // the second round works from what the first cached
    {
        ExpectWalks(data, people);
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        ASSERT_EQ(d4seek(data, "Bob"), r4success);
        ASSERT_EQ(d4recNo(data), 3);
        EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "Bob");
    }
    const unsigned long long epoch = i4changeEpoch(data);
    const unsigned long number = i4changeNumber(data);

    // The other program: Bob becomes Ann, in the row and in both name tags.
    People renamed = people;
    renamed.rows[2] = Row(false, {Text("Ann", 10), Int(5)});
    renamed.tags[0].entries = {{Text("Amy", 10), 2}, {Text("Ann", 10), 3}, {Text("Cat", 10), 4}, {Text("Dan", 10), 5},
                               {Text("Zed", 10), 1}};
    renamed.tags[2].entries = {{Text("AMY", 10), 2}, {Text("ANN", 10), 3}, {Text("DAN", 10), 5}, {Text("ZED", 10), 1}};
    const std::string cdxNow = ReadFile(path + ".cdx");
    std::string cdx = Index(renamed.tags);
    ASSERT_GE(cdxNow.size(), cdx.size());
    Put(cdx, 1008, cdxNow.substr(1008, 16)); // bytes it does not use stay
    const std::uint32_t version = std::uint32_t(static_cast<unsigned char>(cdxNow[8])) << 24 |
                                  std::uint32_t(static_cast<unsigned char>(cdxNow[9])) << 16 |
                                  std::uint32_t(static_cast<unsigned char>(cdxNow[10])) << 8 |
                                  std::uint32_t(static_cast<unsigned char>(cdxNow[11]));
    Put(cdx, 8, Be32(version + 1));
    const std::string dbf = Table(renamed.columns, renamed.rows, kHasIndex, kCp1252);
    ASSERT_EQ(dbf.size(), ReadFile(path + ".dbf").size());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // In place, as a program sharing the files writes them.
        for (const auto& [file, bytes] : {std::pair{path + ".dbf", dbf}, std::pair{path + ".cdx", cdx}})
        {
            const int fd = ::open(file.c_str(), O_WRONLY);
            if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()) || ::close(fd) != 0)
                ::_exit(10);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_TRUE(i4changeEpoch(data) != epoch || i4changeNumber(data) != number)
        << "a cache of the rows would take itself for current";
    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    EXPECT_EQ(d4seek(data, "Ann"), r4success);
    EXPECT_EQ(d4recNo(data), 3);
    EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "Ann");
    EXPECT_NE(d4seek(data, "Bob"), r4success);
    EXPECT_EQ(TagWalk(data, "NAME_TAG"), (std::vector<long>{2, 3, 4, 5, 1}));
    EXPECT_EQ(TagWalk(data, "UP_ND"), (std::vector<long>{2, 3, 5, 1}));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4close(data);
}

} // namespace foreign_files_test
