// Damaged files give error results, never reads past the end; a header
// whose count disagrees with the file can be repaired to whole rows.
#include "TestSupport.h"

#include "Platform/xbase/File4.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace damage_test {

using namespace xbtest;

namespace
{

// A table of three rows with a memo each; answers the .dbf path.
std::string GoodTable(const std::string& dir, const std::string& stem = "good")
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0, 0}, {"NOTE", 'M', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    std::string path = dir + "/" + stem;
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    EXPECT_NE(data, nullptr);
    for (const char* name : {"one", "two", "three"})
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), name);
        f4memoAssign(d4field(data, "NOTE"), (std::string("memo of ") + name).c_str());
        d4append(data);
    }
    d4close(data);
    return path + ".dbf";
}

void Patch(const std::string& path, std::size_t offset, const std::string& bytes)
{
    std::string all = ReadFile(path);
    if (offset + bytes.size() > all.size())
        all.resize(offset + bytes.size(), '\0');
    all.replace(offset, bytes.size(), bytes);
    WriteFile(path, all);
}

std::string Le32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

// Offset of the first row.
constexpr std::size_t kHeaderLen = 32 + 2 * 32 + 1 + 263;
constexpr std::size_t kRecLen = 1 + 10 + 4;

} // namespace

TEST(ADamagedTable, givesAnErrorResultForEachKindOfDamage)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> damage;
        int expected;
    } cases[] = {
        {"count larger than the rows", [](const std::string& p) { Patch(p, 4, Le32(5)); }, e4data},
        {"count smaller than the rows", [](const std::string& p) { Patch(p, 4, Le32(1)); }, e4data},
        {"count near 2^32", [](const std::string& p) { Patch(p, 4, Le32(0xFFFFFFFFu)); }, e4data},
        {"file shorter than a header", [](const std::string& p) { std::filesystem::resize_file(p, 20); }, e4data},
        {"header longer than the file", [](const std::string& p) { Patch(p, 8, std::string("\xff\xff", 2)); }, e4data},
        {"record length zero", [](const std::string& p) { Patch(p, 10, std::string("\0\0", 2)); }, e4field},
        {"column beyond the record", [](const std::string& p) { Patch(p, 32 + 12, Le32(200)); }, e4field},
        {"unknown column type", [](const std::string& p) { Patch(p, 32 + 11, "Z"); }, e4field},
        {"memo column of width 7", [](const std::string& p) { Patch(p, 64 + 16, "\x07"); }, e4field},
        {"no end of the column list", [](const std::string& p) { Patch(p, 96, "A"); }, e4field},
        {"memo file missing", [](const std::string& p) { std::filesystem::remove(p.substr(0, p.size() - 4) + ".fpt"); }, e4open},
        {"memo file header cut", [](const std::string& p) { std::filesystem::resize_file(p.substr(0, p.size() - 4) + ".fpt", 100); }, e4memo},
        {"memo block size zero", [](const std::string& p) { Patch(p.substr(0, p.size() - 4) + ".fpt", 6, std::string("\0\0", 2)); }, e4memo},
    };
    std::string dir = ScratchDir();
    int i = 0;
    for (const auto& c : cases)
    {
        std::string path = GoodTable(dir, "t" + std::to_string(i++));
        c.damage(path);
        Engine engine;
        EXPECT_EQ(d4open(&engine.code, path.c_str()), nullptr) << c.what;
        EXPECT_EQ(error4code(&engine.code), c.expected) << c.what;
    }
}

TEST(ADamagedTable, opensWithAPartialRowOrTheEndMarkerAfterTheLastRow)
{
    std::string dir = ScratchDir();
    std::string path = GoodTable(dir);
    Patch(path, kHeaderLen + 3 * kRecLen, std::string(kRecLen - 1, 'x'));
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4recCount(data), 3);
}

TEST(ADamagedTable, readsAMemoPointerOutsideTheMemoFileAsAnError)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& dbf, const std::string& fpt)> damage;
    } cases[] = {
        {"block past the end", [](const std::string& dbf, const std::string&) { Patch(dbf, kHeaderLen + 11, Le32(100000)); }},
        {"length past the end", [](const std::string&, const std::string& fpt) { Patch(fpt, 512 + 4, std::string("\x7f\xff\xff\xff", 4)); }},
        {"block header cut", [](const std::string&, const std::string& fpt) { std::filesystem::resize_file(fpt, 512 + 5); }},
        // The file is 2048 bytes: its header and three one-block memos.
        {"length one byte past the end", [](const std::string&, const std::string& fpt) { Patch(fpt, 512 + 4, std::string("\0\0\x05\xf9", 4)); }},
        {"bytes cut", [](const std::string&, const std::string& fpt) { std::filesystem::resize_file(fpt, 512 + 8 + 5); }},
    };
    std::string dir = ScratchDir();
    int i = 0;
    for (const auto& c : cases)
    {
        std::string path = GoodTable(dir, "m" + std::to_string(i++));
        c.damage(path, path.substr(0, path.size() - 4) + ".fpt");
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr) << c.what << ": " << error4text(&engine.code);
        ASSERT_EQ(d4top(data), r4success);
        // Read into a buffer of its own (which held other bytes), and as
        // the column's memo: empty, with the same error.
        MemoBytes into(700, 'x');
        EXPECT_EQ(f4memoRead(d4field(data, "NOTE"), into), e4memo) << c.what;
        EXPECT_TRUE(into.empty()) << c.what;
        EXPECT_EQ(error4code(&engine.code), e4memo) << c.what;
        error4set(&engine.code, 0);
        EXPECT_EQ(f4memoLen(d4field(data, "NOTE")), 0u) << c.what;
        EXPECT_EQ(error4code(&engine.code), e4memo) << c.what;
        // The row's other columns stay readable.
        EXPECT_EQ(f4strTrim(d4field(data, "NAME")), "one") << c.what;
    }
}

// The repair a caller makes through raw file access: the count becomes the
// number of whole rows and a partial last row is cut off.
TEST(ADamagedTable, opensAfterItsCountIsRepairedToWholeRows)
{
    std::string dir = ScratchDir();
    std::string path = GoodTable(dir);
    Patch(path, 4, Le32(9));
    std::filesystem::resize_file(path, kHeaderLen + 2 * kRecLen + 5);
    Engine engine;
    ASSERT_EQ(d4open(&engine.code, path.c_str()), nullptr);
    ASSERT_EQ(error4code(&engine.code), e4data);

    FILE4 file;
    ASSERT_EQ(file4open(&file, &engine.code, path.c_str()), r4success);
    unsigned char header[32];
    ASSERT_EQ(file4read(&file, 0, header, 32), 32u);
    std::int64_t length = file4len(&file);
    unsigned headerLen = header[8] | header[9] << 8;
    unsigned recLen = header[10] | header[11] << 8;
    std::uint32_t rows = std::uint32_t((length - headerLen) / recLen);
    EXPECT_EQ(rows, 2u);
    std::string count = Le32(rows);
    std::memcpy(header + 4, count.data(), 4);
    ASSERT_EQ(file4write(&file, 0, header, 32), r4success);
    ASSERT_EQ(file4lenSet(&file, std::int64_t(recLen) * rows + headerLen), r4success);
    ASSERT_EQ(file4close(&file), r4success);

    error4set(&engine.code, 0);
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4recCount(data), 2);
    d4go(data, 2);
    EXPECT_EQ(f4strTrim(d4field(data, "NAME")), "two");
    EXPECT_EQ(std::string(f4memoStr(d4field(data, "NOTE"))), "memo of two");
}

TEST(ARawFile, refusesAFileHeldExclusivelyByAnotherConnection)
{
    std::string dir = ScratchDir();
    std::string path = GoodTable(dir);
    Engine holder;
    holder.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4open(&holder.code, path.c_str());
    ASSERT_NE(data, nullptr);
    Engine engine;
    FILE4 file;
    EXPECT_EQ(file4open(&file, &engine.code, path.c_str()), r4noOpen);
    EXPECT_EQ(file4open(&file, &engine.code, (dir + "/none.dbf").c_str()), e4open);
    d4close(data);
    EXPECT_EQ(file4open(&file, &engine.code, path.c_str()), r4success);
    file4close(&file);
}

} // namespace damage_test
