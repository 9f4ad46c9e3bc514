// Changing the columns of a filled table, and copies of tables.
#include "TestSupport.h"

#include <filesystem>

namespace structure_test {

using namespace xbtest;

namespace
{

constexpr long kRows = 10000;

const FIELD4INFO kFields[] = {{"NAME", 'C', 30, 0, 0},  {"NUM", 'I', 4, 0, 0},   {"VAL", 'B', 8, 0, 0},
                              {"WHEN", '7', 8, 0, 0},   {"NOTE", 'M', 4, 0, 0},  {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};

std::string NameOf(long i) { return "name " + std::to_string(i * 7919 % 100003); }
std::string NoteOf(long i) { return i % 5 == 0 ? std::string() : "note " + std::to_string(i) + std::string(std::size_t(i % 90), '.'); }

DATA4* FilledTable(CODE4& code, const std::string& path)
{
    DATA4* data = d4create(&code, path.c_str(), kFields, nullptr);
    EXPECT_NE(data, nullptr);
    for (long i = 1; i <= kRows; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), NameOf(i).c_str());
        f4assignLong(d4field(data, "NUM"), i * 3 - 5000);
        f4assignDouble(d4field(data, "VAL"), double(i) / 8);
        f4assignDateTime(d4field(data, "WHEN"), 2450000 + i, i * 1000 + 7);
        f4memoAssign(d4field(data, "NOTE"), NoteOf(i).c_str());
        if (i % 97 == 0)
            d4delete(data);
        EXPECT_EQ(d4append(data), r4success);
    }
    return data;
}

// Checks every kept value of every row; columns absent from the table are
// passed over.
void ExpectValues(DATA4* data)
{
    ASSERT_EQ(d4recCount(data), kRows);
    for (long i = 1; i <= kRows; ++i)
    {
        ASSERT_EQ(d4go(data, i), r4success);
        ASSERT_EQ(d4deleted(data) != 0, i % 97 == 0) << i;
        if (FIELD4* f = d4field(data, "NAME"))
        {
            ASSERT_EQ(f4strTrim(f), NameOf(i)) << i;
        }
        if (FIELD4* f = d4field(data, "NUM"))
        {
            ASSERT_EQ(f4long(f), i * 3 - 5000) << i;
        }
        if (FIELD4* f = d4field(data, "VAL"))
        {
            ASSERT_EQ(f4double(f), double(i) / 8) << i;
        }
        if (FIELD4* f = d4field(data, "WHEN"))
        {
            long day, ms;
            f4dateTime(f, &day, &ms);
            ASSERT_EQ(day, 2450000 + i);
            ASSERT_EQ(ms, i * 1000 + 7);
        }
        if (FIELD4* f = d4field(data, "NOTE"))
        {
            ASSERT_EQ(std::string(f4memoPtr(f), f4memoLen(f)), NoteOf(i)) << i;
        }
        ASSERT_EQ(f4int64(d4field(data, "ID")), i);
    }
}

} // namespace

TEST(AFilledTable, keepsEveryValueWhenColumnsAreAddedAndRemoved)
{
    Engine engine;
    std::string path = ScratchDir() + "/big";
    DATA4* data = FilledTable(engine.code, path);
    ASSERT_NE(data, nullptr);

    const FIELD4INFO added[] = {{"EXTRA", 'C', 12, 0, 0}, {"MORE", 'X', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4addFields(data, added), r4success) << error4text(&engine.code);
    EXPECT_EQ(d4numFields(data), 8);
    ExpectValues(data);
    d4go(data, 10);
    EXPECT_EQ(f4strTrim(d4field(data, "EXTRA")), "");
    EXPECT_EQ(f4memoLen(d4field(data, "MORE")), 0u);

    const char* removed[] = {"NUM", "NOTE", nullptr};
    ASSERT_EQ(d4removeFields(data, removed), r4success) << error4text(&engine.code);
    EXPECT_EQ(d4field(data, "NUM"), nullptr);
    EXPECT_EQ(d4field(data, "NOTE"), nullptr);
    ExpectValues(data);

    // The counter survives the rebuild: the next row continues the numbering.
    d4appendStart(data);
    d4blank(data);
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_EQ(f4int64(d4field(data, "ID")), kRows + 1);
    d4close(data);
    EXPECT_FALSE(std::filesystem::exists(path + "~new.dbf"));

    // A reopened table reads the same.
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4recCount(data), kRows + 1);
}

TEST(AFilledTable, refusesColumnChangesThatCannotBeMade)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"A", 'C', 4, 0, 0}, {"B", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    f4assign(d4field(data, "A"), "keep");
    d4append(data);
    const FIELD4INFO twice[] = {{"a", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    EXPECT_EQ(d4addFields(data, twice), e4struct);
    const char* missing[] = {"NOPE", nullptr};
    EXPECT_EQ(d4removeFields(data, missing), e4fieldName);
    const char* all[] = {"A", "B", nullptr};
    EXPECT_EQ(d4removeFields(data, all), e4struct);
    d4go(data, 1);
    EXPECT_EQ(f4strTrim(d4field(data, "A")), "keep");
}

TEST(AFilledTable, copiesToANewFileWithItsRowsMarksAndCounter)
{
    Engine engine;
    std::string dir = ScratchDir();
    DATA4* data = FilledTable(engine.code, dir + "/big");
    ASSERT_NE(data, nullptr);
    DATA4* copy = d4copy(data, (dir + "/copy").c_str());
    ASSERT_NE(copy, nullptr) << error4text(&engine.code);
    ExpectValues(copy);
    EXPECT_EQ(d4autoIncrementNext(copy), kRows + 1);
    EXPECT_EQ(d4copy(data, (dir + "/copy").c_str()), nullptr) << "safety keeps the existing copy";
    EXPECT_EQ(error4code(&engine.code), r4noCreate);
}

TEST(ATable, makesAnEmptyCopyWithoutItsRolesFromItsColumnList)
{
    Engine engine;
    std::string dir = ScratchDir();
    const FIELD4INFO fields[] = {{"ID", 'B', 8, 0, r4autoIncrement}, {"TS", '7', 8, 0, r4autoTimestamp},
                                 {"NOTE", 'M', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (dir + "/src").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    std::vector<FIELD4INFO> list = d4fieldInfo(data);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].nulls, r4autoIncrement);
    EXPECT_EQ(list[1].nulls, r4autoTimestamp);
    for (auto& f : list)
        if (f.nulls == r4autoIncrement || f.nulls == r4autoTimestamp)
            f.nulls = 0;
    engine.code.memSizeMemo = 64;
    DATA4* copy = d4create(&engine.code, (dir + "/empty").c_str(), list.data(), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(f4nulls(d4field(copy, "ID")), 0);
    EXPECT_EQ(f4nulls(d4field(copy, "TS")), 0);
    d4appendStart(copy);
    d4blank(copy);
    ASSERT_EQ(d4append(copy), r4success);
    EXPECT_EQ(f4double(d4field(copy, "ID")), 0) << "no numbering in the copy";
    EXPECT_STREQ(f4str(d4field(copy, "TS")), "") << "no stamping in the copy";
}

// Rows appended while changes are held back (an exclusive opening, or every
// row locked with write buffering on) are still in memory when the columns
// change or the memos are compressed: the rebuilt table keeps them as
// copied, with their memos, and nothing older is written over it later.
TEST(AFilledTable, keepsRowsHeldBackThroughColumnChangesAndMemoCompression)
{
    struct Case
    {
        const char* name;
        bool exclusive;
        int change; // 0 memo compression, 1 a column added, 2 a column removed
    };
    const Case cases[] = {{"exclusive, memos compressed", true, 0},   {"exclusive, a column added", true, 1},
                          {"exclusive, a column removed", true, 2},   {"locked, memos compressed", false, 0},
                          {"locked, a column added", false, 1},       {"locked, a column removed", false, 2}};
    const std::string dir = ScratchDir();
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine engine;
        const std::string path = dir + "/held" + std::to_string(n++);
        const FIELD4INFO fields[] = {{"NAME", 'C', 20, 0, 0}, {"NUM", 'I', 4, 0, 0}, {"NOTE", 'M', 4, 0, 0},
                                     {nullptr, 0, 0, 0, 0}};
        DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
        ASSERT_NE(data, nullptr);
        const auto append = [&](long i) {
            d4appendStart(data);
            d4blank(data);
            f4assign(d4field(data, "NAME"), NameOf(i).c_str());
            f4assignLong(d4field(data, "NUM"), i);
            f4memoAssign(d4field(data, "NOTE"), ("memo of row " + std::to_string(i)).c_str());
            ASSERT_EQ(d4append(data), r4success) << error4text(&engine.code);
        };
        for (long i = 1; i <= 3; ++i)
            append(i);
        // Row 2's first memo leaves blocks that a compression takes back,
        // so the memos after it move.
        ASSERT_EQ(d4go(data, 2), r4success);
        f4memoAssign(d4field(data, "NOTE"), (std::string(3000, '+') + "memo of row 2").c_str());
        ASSERT_EQ(d4write(data, 2), r4success);
        if (c.exclusive)
        {
            ASSERT_EQ(d4close(data), r4success);
            engine.code.accessMode = OPEN4DENY_RW;
            data = d4open(&engine.code, path.c_str());
            engine.code.accessMode = OPEN4DENY_NONE;
            ASSERT_NE(data, nullptr) << error4text(&engine.code);
        }
        else
        {
            ASSERT_EQ(d4lockAll(data), r4success);
            ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
        }
        for (long i = 4; i <= 6; ++i)
            append(i);
        const FIELD4INFO added[] = {{"EXTRA", 'C', 9, 0, 0}, {nullptr, 0, 0, 0, 0}};
        const char* removed[] = {"NUM", nullptr};
        const int rc = c.change == 0   ? d4memoCompress(data)
                       : c.change == 1 ? d4addFields(data, added)
                                       : d4removeFields(data, removed);
        ASSERT_EQ(rc, r4success) << error4text(&engine.code);
        if (!c.exclusive)
        {
            ASSERT_EQ(d4unlock(data), r4success);
        }
        ASSERT_EQ(d4close(data), r4success) << error4text(&engine.code);
        data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        ASSERT_EQ(d4recCount(data), 6);
        for (long i = 1; i <= 6; ++i)
        {
            ASSERT_EQ(d4go(data, i), r4success);
            EXPECT_EQ(f4strTrim(d4field(data, "NAME")), NameOf(i)) << i;
            if (FIELD4* num = d4field(data, "NUM"))
            {
                EXPECT_EQ(f4long(num), i) << i;
            }
            FIELD4* note = d4field(data, "NOTE");
            EXPECT_EQ(std::string(f4memoPtr(note), f4memoLen(note)),
                      (i == 2 ? std::string(3000, '+') : std::string()) + "memo of row " + std::to_string(i))
                << i;
            error4set(&engine.code, 0);
        }
        EXPECT_EQ(d4close(data), r4success);
    }
}

} // namespace structure_test
