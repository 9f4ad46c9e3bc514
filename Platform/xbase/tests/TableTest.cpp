// Tables: every column type round-trips, rows move, append numbers and
// stamps, delete marks, zap and pack, contexts and their settings.
#include "TestSupport.h"

#include "Platform/win32/UserFolders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace table_test {

using namespace xbtest;

namespace
{

const FIELD4INFO kAllTypes[] = {
    {"NAME", 'C', 20, 0, 0},   {"WIDE", 'C', 1040, 0, 0}, {"PRICE", 'B', 8, 2, 0}, {"QTY", 'I', 10, 0, 0},
    {"BORN", 'D', 8, 0, 0},    {"SEEN", '7', 8, 0, 0},    {"OLD", 'T', 8, 0, 0},   {"OK", 'L', 1, 0, 0},
    {"AMT", 'N', 10, 2, 0},    {"NOTE", 'M', 4, 0, 0},    {"BLOB", 'X', 4, 0, 0},  {"ID", 'B', 8, 0, r4autoIncrement},
    {"TS", '7', 8, 0, r4autoTimestamp}, {nullptr, 0, 0, 0, 0}};

DATA4* CreateAllTypes(CODE4& code, const std::string& path)
{
    DATA4* data = d4create(&code, path.c_str(), kAllTypes, nullptr);
    EXPECT_NE(data, nullptr) << error4text(&code);
    return data;
}

} // namespace

TEST(ATable, keepsEveryColumnTypeAcrossCloseAndOpen)
{
    Engine engine;
    std::string path = ScratchDir() + "/all";
    DATA4* data = CreateAllTypes(engine.code, path);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(f4len(d4field(data, "QTY")), 4) << "an integer column is 4 bytes whatever width is asked";
    std::string wide(1040, 'w');
    wide.replace(0, 4, "Zoë"); // four bytes of UTF-8
    std::string blob("\0\1\2\xff binary", 11);
    ASSERT_EQ(d4appendStart(data), r4success);
    d4blank(data);
    f4assign(d4field(data, "NAME"), "Zoë Ünal");
    f4assign(d4field(data, "WIDE"), wide.c_str());
    f4assignDouble(d4field(data, "PRICE"), -1234.5);
    f4assignInt(d4field(data, "QTY"), -7);
    f4assign(d4field(data, "BORN"), "20010203");
    f4assign(d4field(data, "SEEN"), "2009030510:11:12.345");
    f4assign(d4field(data, "OLD"), "19991231 23:59:59");
    f4assign(d4field(data, "OK"), "T");
    f4assignDouble(d4field(data, "AMT"), 12.25);
    f4memoAssign(d4field(data, "NOTE"), "memo text ü");
    f4memoAssignN(d4field(data, "BLOB"), blob.data(), unsigned(blob.size()));
    ASSERT_EQ(d4append(data), r4success);
    ASSERT_EQ(d4close(data), r4success);

    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ASSERT_EQ(d4recCount(data), 1);
    ASSERT_EQ(d4top(data), r4success);
    EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "Zoë Ünal");
    EXPECT_EQ(std::string(f4str(d4field(data, "WIDE"))), wide);
    EXPECT_EQ(f4double(d4field(data, "PRICE")), -1234.5);
    EXPECT_EQ(f4int(d4field(data, "QTY")), -7);
    EXPECT_EQ(std::string(f4str(d4field(data, "BORN"))), "20010203");
    EXPECT_EQ(std::string(f4str(d4field(data, "SEEN"))), "2009030510:11:12.345");
    EXPECT_EQ(std::string(f4str(d4field(data, "OLD"))), "1999123123:59:59.000");
    EXPECT_TRUE(f4true(d4field(data, "OK")));
    EXPECT_EQ(f4double(d4field(data, "AMT")), 12.25);
    EXPECT_EQ(std::string(f4memoStr(d4field(data, "NOTE"))), "memo text ü");
    EXPECT_EQ(std::string(f4memoPtr(d4field(data, "BLOB")), f4memoLen(d4field(data, "BLOB"))), blob);
    EXPECT_EQ(f4int64(d4field(data, "ID")), 1);
    long day = 0, ms = 0;
    f4dateTime(d4field(data, "SEEN"), &day, &ms);
    EXPECT_EQ(day, date4julian(2009, 3, 5));
    EXPECT_EQ(ms, ((10 * 60 + 11) * 60 + 12) * 1000 + 345);
}

TEST(ATable, findsEachColumnByItsNameInAnyCaseAndNoOtherName)
{
    Engine engine;
    DATA4* data = CreateAllTypes(engine.code, ScratchDir() + "/names");
    ASSERT_NE(data, nullptr);
    for (const FIELD4INFO* info = kAllTypes; info->name; ++info)
    {
        SCOPED_TRACE(info->name);
        std::string lower = info->name, mixed = info->name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        mixed[0] = char(std::tolower(static_cast<unsigned char>(mixed[0])));
        FIELD4* field = d4field(data, info->name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(f4name(field), std::string(info->name));
        EXPECT_EQ(d4field(data, lower.c_str()), field);
        EXPECT_EQ(d4field(data, mixed.c_str()), field);
        EXPECT_EQ(d4field(data, (lower + "X").c_str()), nullptr);
    }
    for (const char* none : {"", "_NAME", "AME", "\xC3\x84NAME", "NAMEX", "1D"})
        EXPECT_EQ(d4field(data, none), nullptr) << none;
}

TEST(ATable, cutsTextToTheColumnWidthAndTrimsOnRead)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 5, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    struct Case
    {
        const char* given;
        const char* stored;
    } cases[] = {{"abcdefgh", "abcde"}, {"ab", "ab   "}, {"", "     "}, {"äöü", "äö\xc3"}};
    for (const auto& c : cases)
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), c.given);
        ASSERT_EQ(d4append(data), r4success);
        EXPECT_EQ(std::string(f4str(d4field(data, "NAME"))), c.stored) << c.given;
    }
    d4go(data, 3);
    EXPECT_EQ(f4strTrim(d4field(data, "NAME")), "");
}

// Trimmed text is the stored text up to its first NUL, without the blanks
// after it; blanks before and inside stay; every type reads as f4str does.
TEST(ATable, trimsTextAsF4strReadsItWithoutItsTrailingBlanks)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 40, 0, 0}, {"NUM", 'N', 12, 2, 0}, {"DAY", 'D', 8, 0, 0},
                                 {"YES", 'L', 1, 0, 0},   {"ID", 'B', 8, 0, 0},   {"NOTE", 'M', 4, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/trim").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    struct Case
    {
        std::string stored; // the NAME column's bytes, blank-padded to 40
        std::string trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" ", ""},
        {std::string(40, ' '), ""},
        {"a", "a"},
        {"  lead", "  lead"},
        {"in side  ", "in side"},
        {"seven b", "seven b"},
        {"exactly8", "exactly8"},
        {"nine char", "nine char"},
        {std::string(32, 'x') + "       ", std::string(32, 'x')},
        {std::string(40, 'y'), std::string(40, 'y')},
        {std::string(39, 'z') + " ", std::string(39, 'z')},
        {std::string("cut\0after", 9), "cut"},
        {std::string("blank \0x", 8), "blank"},
        {std::string("\0all", 4), ""},
        {std::string("ab\0", 3) + std::string(30, ' ') + "x", "ab"},
        {std::string("ab  \0", 5) + std::string(35, ' '), "ab"},
        {"a" + std::string(33, ' ') + "b", "a" + std::string(33, ' ') + "b"},
        {"tab\t", "tab\t"},
        {"\xc3\xa4 ", "\xc3\xa4"},
    };
    for (const Case& c : cases)
    {
        d4appendStart(data);
        d4blank(data);
        f4assignN(d4field(data, "NAME"), c.stored.data(), unsigned(c.stored.size()));
        ASSERT_EQ(d4append(data), r4success);
        EXPECT_EQ(f4strTrim(d4field(data, "NAME")), c.trimmed) << c.stored;
        std::string_view view;
        ASSERT_TRUE(f4strTrimView(d4field(data, "NAME"), view));
        EXPECT_EQ(view, c.trimmed) << c.stored;
    }
    d4appendStart(data);
    d4blank(data);
    f4assignDouble(d4field(data, "NUM"), -12.5);
    f4assign(d4field(data, "DAY"), "20240517");
    f4assign(d4field(data, "YES"), "T");
    f4assignDouble(d4field(data, "ID"), 42);
    f4memoAssign(d4field(data, "NOTE"), "memo text   ");
    ASSERT_EQ(d4append(data), r4success);
    for (const char* name : {"NUM", "DAY", "YES", "ID", "NOTE"})
    {
        std::string whole = f4str(d4field(data, name));
        whole.erase(whole.find_last_not_of(' ') + 1);
        EXPECT_EQ(f4strTrim(d4field(data, name)), whole) << name;
    }
    EXPECT_EQ(f4strTrim(d4field(data, "NUM")), "      -12.50");
    EXPECT_EQ(f4strTrim(d4field(data, "NOTE")), "memo text");
    EXPECT_EQ(f4strTrim(nullptr), "");
    for (const char* name : {"NUM", "DAY", "YES"})
    {
        std::string_view view;
        ASSERT_TRUE(f4strTrimView(d4field(data, name), view)) << name;
        EXPECT_EQ(view, f4strTrim(d4field(data, name))) << name;
    }
    std::string_view none;
    EXPECT_FALSE(f4strTrimView(d4field(data, "ID"), none)) << "not stored as text";
    EXPECT_FALSE(f4strTrimView(d4field(data, "NOTE"), none)) << "a memo";
    EXPECT_FALSE(f4strTrimView(nullptr, none));
}

// A wide column holding text of every length, with a blank inside and a NUL
// after it in some, trims as a byte-by-byte trim would.
TEST(ATable, trimsAWideTextColumnAtEveryLength)
{
    Engine engine;
    constexpr int kWidth = 200;
    const FIELD4INFO fields[] = {{"WIDE", 'C', kWidth, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/wide").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    const auto byteByByte = [](std::string text) {
        text = text.substr(0, text.find('\0'));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    d4appendStart(data);
    d4blank(data);
    for (int length = 0; length <= kWidth; ++length)
        for (int variant = 0; variant < 3; ++variant)
        {
            std::string stored(std::size_t(length), 'x');
            if (variant >= 1 && length > 2)
                stored[std::size_t(length / 2)] = ' ';
            if (variant == 2 && length > 4)
                stored[std::size_t(length - 2)] = '\0';
            f4assignN(d4field(data, "WIDE"), stored.data(), unsigned(stored.size()));
            std::string_view view;
            ASSERT_TRUE(f4strTrimView(d4field(data, "WIDE"), view));
            const std::string expected = byteByByte(std::string(f4ptr(d4field(data, "WIDE")), kWidth));
            EXPECT_EQ(view, expected) << length << " " << variant;
            EXPECT_EQ(f4strTrim(d4field(data, "WIDE")), expected) << length << " " << variant;
        }
    ASSERT_EQ(d4append(data), r4success);
    ASSERT_EQ(d4close(data), r4success);
}

TEST(ATable, roundsIdsHalfAwayFromZero)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"V", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    struct Case
    {
        double stored;
        std::int64_t read;
    } cases[] = {{2.5, 3},
                 {-2.5, -3},
                 {2.4999, 2},
                 {9007199254740991.0, 9007199254740991LL},
                 {0, 0},
                 {-0.0, 0},
                 {0.5, 1},
                 {-0.5, -1},
                 {-1.5, -2},
                 {-7.0, -7},
                 {123456789012.0, 123456789012LL},
                 {1e18, 1000000000000000000LL},
                 {-4611686018427387904.0, -4611686018427387904LL}};
    for (const auto& c : cases)
    {
        d4appendStart(data);
        f4assignDouble(d4field(data, "V"), c.stored);
        ASSERT_EQ(d4append(data), r4success);
        EXPECT_EQ(f4int64(d4field(data, "V")), c.read) << c.stored;
    }
}

TEST(ATable, numbersAppendedRowsAndStampsThemInUtc)
{
    Engine engine;
    DATA4* data = CreateAllTypes(engine.code, ScratchDir() + "/ids");
    ASSERT_NE(data, nullptr);
    long before = 0, beforeMs = 0;
    date4timeNow(&before, &beforeMs);
    for (int i = 0; i < 5; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        ASSERT_EQ(d4append(data), r4success);
    }
    long after = 0, afterMs = 0;
    date4timeNow(&after, &afterMs);
    for (long rec = 1; rec <= 5; ++rec)
    {
        ASSERT_EQ(d4go(data, rec), r4success);
        EXPECT_EQ(f4int64(d4field(data, "ID")), rec);
        long day, ms;
        f4dateTime(d4field(data, "TS"), &day, &ms);
        double at = day * 86400000.0 + ms;
        EXPECT_GE(at, before * 86400000.0 + beforeMs);
        EXPECT_LE(at, after * 86400000.0 + afterMs);
    }
    EXPECT_EQ(d4autoIncrementNext(data), 6);
}

TEST(ATable, keepsTheCounterThroughZapAndPackAndTakesANewOne)
{
    Engine engine;
    std::string path = ScratchDir() + "/ids";
    DATA4* data = CreateAllTypes(engine.code, path);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        ASSERT_EQ(d4append(data), r4success);
    }
    d4go(data, 2);
    d4delete(data);
    ASSERT_EQ(d4pack(data), r4success);
    ASSERT_EQ(d4recCount(data), 3);
    std::vector<std::int64_t> ids;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        ids.push_back(f4int64(d4field(data, "ID")));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 4}));

    ASSERT_EQ(d4zap(data, 1, 1000000000), r4success);
    EXPECT_EQ(d4recCount(data), 0);
    d4appendStart(data);
    d4blank(data);
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_EQ(f4int64(d4field(data, "ID")), 5) << "zap keeps the counter";

    ASSERT_EQ(d4zap(data, 1, 1000000000), r4success);
    ASSERT_EQ(d4autoIncrementSet(data, 1), r4success);
    d4close(data);
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_EQ(f4int64(d4field(data, "ID")), 1) << "the counter set is kept with the file";
}

TEST(ATable, leavesTheKeyAloneWhenNumberingIsOff)
{
    Engine engine;
    DATA4* data = CreateAllTypes(engine.code, ScratchDir() + "/ids");
    ASSERT_NE(data, nullptr);
    d4autoIncrementOff(data);
    d4autoTimestampOff(data);
    d4appendStart(data);
    d4blank(data);
    f4assignDouble(d4field(data, "ID"), 77);
    f4assign(d4field(data, "TS"), "2001010203:04:05.006");
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_EQ(f4int64(d4field(data, "ID")), 77);
    EXPECT_EQ(std::string(f4str(d4field(data, "TS"))), "2001010203:04:05.006");
    EXPECT_EQ(d4autoIncrementNext(data), 1);
}

TEST(ATable, zapsARangeAndClosesTheGap)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/z").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    for (int i = 1; i <= 6; ++i)
    {
        d4appendStart(data);
        f4assignInt(d4field(data, "N"), i);
        ASSERT_EQ(d4append(data), r4success);
    }
    struct Case
    {
        long from, to;
        std::vector<int> left;
    } cases[] = {{2, 3, {1, 4, 5, 6}}, {4, 99, {1, 4, 5}}, {0, 1, {4, 5}}, {7, 9, {4, 5}}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(d4zap(data, c.from, c.to), r4success);
        std::vector<int> left;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            left.push_back(f4int(d4field(data, "N")));
        EXPECT_EQ(left, c.left) << c.from << ".." << c.to;
    }
}

TEST(ATable, marksDeletedRowsAndWritesTheMarkWhenItMoves)
{
    Engine engine;
    std::string path = ScratchDir() + "/d";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    for (int i = 1; i <= 3; ++i)
    {
        d4appendStart(data);
        f4assignInt(d4field(data, "N"), i);
        d4append(data);
    }
    d4go(data, 2);
    d4delete(data);
    EXPECT_TRUE(d4deleted(data));
    d4top(data); // the move writes the mark
    CODE4 other;
    code4init(&other);
    DATA4* second = d4open(&other, path.c_str());
    ASSERT_NE(second, nullptr);
    d4go(second, 2);
    EXPECT_TRUE(d4deleted(second));
    d4go(data, 2);
    d4recall(data);
    d4flush(data);
    d4go(second, 2);
    EXPECT_FALSE(d4deleted(second));
    code4initUndo(&other);
}

TEST(ATable, walksRowsToTheEndAndReportsBothEnds)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/w").c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4top(data), r4eof);
    EXPECT_TRUE(d4eof(data));
    for (int i = 1; i <= 3; ++i)
    {
        d4appendStart(data);
        f4assignInt(d4field(data, "N"), i);
        d4append(data);
    }
    EXPECT_EQ(d4bottom(data), r4success);
    EXPECT_EQ(f4int(d4field(data, "N")), 3);
    EXPECT_EQ(d4skip(data, 1), r4eof);
    EXPECT_EQ(d4recNo(data), 4);
    EXPECT_EQ(d4top(data), r4success);
    EXPECT_EQ(d4skip(data, -1), r4bof);
    EXPECT_TRUE(d4bof(data));
    EXPECT_EQ(d4go(data, 9), r4entry);
}

TEST(ATable, seesRowsThatAnotherConnectionAppended)
{
    Engine engine;
    std::string path = ScratchDir() + "/shared";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    Engine other;
    DATA4* second = d4open(&other.code, path.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d4recCount(second), 0);
    d4appendStart(data);
    f4assignInt(d4field(data, "N"), 5);
    d4append(data);
    d4appendStart(second);
    d4blank(second);
    ASSERT_EQ(d4append(second), r4success);
    EXPECT_EQ(d4recCount(data), 2);
    EXPECT_EQ(d4go(data, 2), r4success);
    EXPECT_EQ(f4int64(d4field(data, "ID")), 2) << "the counter is shared through the file";
}

TEST(AContext, refusesToCreateOverAFileWhileSafetyIsOn)
{
    Engine engine;
    std::string path = ScratchDir() + "/s";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4append(data);
    d4close(data);
    EXPECT_EQ(d4create(&engine.code, path.c_str(), fields, nullptr), nullptr);
    EXPECT_EQ(error4code(&engine.code), r4noCreate);
    engine.code.safety = 0;
    error4set(&engine.code, 0);
    data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4recCount(data), 0);
}

TEST(AContext, reportsAMissingFileQuietlyOrAsAnError)
{
    Engine engine;
    std::string path = ScratchDir() + "/missing";
    int hookCalls = 0;
    engine.code.errorHookUser = &hookCalls;
    engine.code.errorHook = [](CODE4*, int, const char*, const char*, void* user) { ++*static_cast<int*>(user); };
    EXPECT_EQ(d4open(&engine.code, path.c_str()), nullptr);
    EXPECT_EQ(error4code(&engine.code), r4noOpen);
    EXPECT_EQ(hookCalls, 0);
    engine.code.errOpen = 1;
    EXPECT_EQ(d4open(&engine.code, path.c_str()), nullptr);
    EXPECT_EQ(error4code(&engine.code), e4open);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_NE(std::string(error4text(&engine.code)), "");
}

TEST(AContext, keepsAnExclusiveTableFromOtherConnections)
{
    Engine engine;
    std::string path = ScratchDir() + "/x";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4close(d4create(&engine.code, path.c_str(), fields, nullptr)), r4success);
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    Engine other;
    EXPECT_EQ(d4open(&other.code, path.c_str()), nullptr);
    EXPECT_EQ(error4code(&other.code), r4noOpen);
    d4close(data);
    EXPECT_NE(d4open(&other.code, path.c_str()), nullptr);
}

// The header a table closed with is kept for its next opening in this
// process: an opening after the files were removed and made again with
// other columns and rows reads the new ones, and one of a table written
// meanwhile by another connection sees its rows.
TEST(AContext, opensATableMadeAgainAtThePathOfAClosedOneWithItsOwnHeader)
{
    Engine engine;
    std::string path = ScratchDir() + "/again";
    const FIELD4INFO first[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO second[] = {{"NAME", 'C', 30, 0, 0}, {"M", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), first, nullptr);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        f4assignInt(d4field(data, "N"), i);
        ASSERT_EQ(d4append(data), r4success);
    }
    ASSERT_EQ(d4close(data), r4success);
    ASSERT_NE(data = d4open(&engine.code, path.c_str()), nullptr);
    EXPECT_EQ(d4recCount(data), 3);
    ASSERT_EQ(d4close(data), r4success);
    std::filesystem::remove(path + ".dbf");
    ASSERT_NE(data = d4create(&engine.code, path.c_str(), second, nullptr), nullptr);
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), "new");
    ASSERT_EQ(d4append(data), r4success);
    ASSERT_EQ(d4close(data), r4success);
    ASSERT_NE(data = d4open(&engine.code, path.c_str()), nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4recCount(data), 1);
    EXPECT_EQ(d4field(data, "N"), nullptr);
    ASSERT_NE(d4field(data, "NAME"), nullptr);
    ASSERT_EQ(d4go(data, 1), r4success);
    EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "new");
    ASSERT_EQ(d4close(data), r4success);
    Engine other;
    DATA4* writer = d4open(&other.code, path.c_str());
    ASSERT_NE(writer, nullptr);
    d4appendStart(writer);
    d4blank(writer);
    f4assign(d4field(writer, "NAME"), "more");
    ASSERT_EQ(d4append(writer), r4success);
    ASSERT_NE(data = d4open(&engine.code, path.c_str()), nullptr);
    EXPECT_EQ(d4recCount(data), 2) << "the count the other connection wrote";
    d4close(data);
    d4close(writer);
}

TEST(AContext, refusesWritesToAReadOnlyTable)
{
    Engine engine;
    std::string path = ScratchDir() + "/r";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4close(d4create(&engine.code, path.c_str(), fields, nullptr)), r4success);
    engine.code.readOnly = 1;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4appendStart(data), e4write);
    EXPECT_EQ(d4pack(data), e4write);
    EXPECT_EQ(d4recCount(data), 0);
}

TEST(AContext, deletesATemporaryTableWhenItCloses)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {"M", 'M', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, nullptr, fields, nullptr);
    ASSERT_NE(data, nullptr);
    std::string path = d4fileName(data);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(path.find(win32::UserTempDir()), 0u);
    d4appendStart(data);
    f4memoAssign(d4field(data, "M"), "x");
    d4append(data);
    EXPECT_EQ(d4close(data), r4success);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.substr(0, path.size() - 4) + ".fpt"));
}

TEST(AContext, opensFilesWithOtherExtensionsAndNamesTheAliasByTheStem)
{
    Engine engine;
    std::string dir = ScratchDir();
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4close(d4create(&engine.code, (dir + "/TIMELINE.DBT").c_str(), fields, nullptr)), r4success);
    DATA4* data = d4open(&engine.code, (dir + "/TIMELINE.DBT").c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(d4alias(data), "TIMELINE");
    EXPECT_EQ(code4data(&engine.code, "timeline"), data);
}

TEST(AContext, refusesColumnListsThatCannotBeCreated)
{
    Engine engine;
    std::string dir = ScratchDir();
    const FIELD4INFO twice[] = {{"A", 'C', 4, 0, 0}, {"a", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO badType[] = {{"A", 'Z', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO badName[] = {{"TOOLONGNAME1", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO longHyphen[] = {{"COL000057-N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO leadingHyphen[] = {{"-A", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO badInc[] = {{"A", 'I', 4, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO badStamp[] = {{"A", 'D', 8, 0, r4autoTimestamp}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO empty[] = {{nullptr, 0, 0, 0, 0}};
    const FIELD4INFO zeroWidth[] = {{"A", 'C', 0, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO* lists[] = {twice,    badType, badName,   longHyphen, leadingHyphen,
                                 badInc,   badStamp, empty,    zeroWidth};
    int i = 0;
    for (const FIELD4INFO* list : lists)
    {
        std::string path = dir + "/bad" + std::to_string(i++);
        EXPECT_EQ(d4create(&engine.code, path.c_str(), list, nullptr), nullptr) << i;
        EXPECT_EQ(error4code(&engine.code), e4struct) << i;
        EXPECT_FALSE(std::filesystem::exists(path + ".dbf")) << i;
    }
}

TEST(AContext, createsColumnsWhoseNamesHoldAHyphenAndReadsThemBack)
{
    Engine engine;
    const std::string path = ScratchDir() + "/fraction";
    const FIELD4INFO fields[] = {{"COL00057", 'B', 8, 6, 0},
                                 {"COL00057-N", 'I', 4, 0, 0},
                                 {"COL00057-D", 'I', 4, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    f4assignDouble(d4field(data, "COL00057"), 1.5);
    f4assignInt(d4field(data, "COL00057-N"), 3);
    f4assignInt(d4field(data, "col00057-d"), 2);
    ASSERT_EQ(d4append(data), r4success);
    ASSERT_EQ(d4close(data), r4success);
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4top(data), r4success);
    EXPECT_STREQ(f4name(d4fieldJ(data, 2)), "COL00057-N");
    EXPECT_EQ(f4int(d4field(data, "COL00057-N")), 3);
    EXPECT_EQ(f4int(d4field(data, "COL00057-D")), 2);
    EXPECT_DOUBLE_EQ(f4double(d4field(data, "COL00057")), 1.5);
}

TEST(AContext, keepsTheTagListGivenAtCreate)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    auto list = d4tagInfo(data);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, nullptr);
    int seen = 0;
    for (const auto& tag : list)
        if (tag.name && std::string(tag.name) == "ID_ND_TAG")
        {
            ++seen;
            EXPECT_STREQ(tag.filter, ".NOT. DELETED()");
            EXPECT_EQ(tag.unique, r4unique);
            EXPECT_STREQ(tag.expression, "ID");
        }
    EXPECT_EQ(seen, 1);
}

TEST(ABufferedTable, countsHeldBackAppendsInTheFileWhenBufferingEnds)
{
    Engine engine;
    std::string path = ScratchDir() + "/b";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    Engine other;
    DATA4* second = d4open(&other.code, path.c_str());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    for (int i = 1; i <= 50; ++i)
    {
        d4appendStart(data);
        f4assignInt(d4field(data, "N"), i);
        ASSERT_EQ(d4append(data), r4success);
    }
    EXPECT_EQ(d4recCount(data), 50) << "this table counts its own appends";
    EXPECT_EQ(d4recCount(second), 0) << "the file's header has not counted them yet";
    ASSERT_EQ(d4optimizeWrite(data, -1), r4success);
    EXPECT_EQ(d4recCount(second), 50);
    ASSERT_EQ(d4go(second, 50), r4success);
    EXPECT_EQ(f4int(d4field(second, "N")), 50);
    EXPECT_EQ(f4int64(d4field(second, "ID")), 50);

    // A close also writes the held-back count.
    d4optimizeWrite(data, 1);
    d4appendStart(data);
    ASSERT_EQ(d4append(data), r4success);
    d4close(data);
    EXPECT_EQ(d4recCount(second), 51);
}

// The count in the file's header (bytes 4-7), as another program reads it.
long CountInFile(const std::string& path)
{
    unsigned char bytes[4] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    const bool read = std::fseek(f, 4, SEEK_SET) == 0 && std::fread(bytes, 1, 4, f) == 4;
    std::fclose(f);
    return read ? long(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24) : -1;
}

// Write buffering as a table opens: on for an exclusive opening (the count
// and index pages go to the files at its close, not at each unlock), off
// for a shared one; the modes 1, 0 and -1 (back to that default) apply to
// either. Whatever the
// mode, the closed files hold every row and every key.
TEST(ABufferedTable, startsBufferedOnlyWhenOpenedExclusively)
{
    struct Case
    {
        const char* name;
        int access;
        int mode; // given to d4optimizeWrite after opening; 2 gives none
        bool heldBack;
    };
    const Case cases[] = {
        {"exclusive", OPEN4DENY_RW, 2, true},      {"exclusive, off", OPEN4DENY_RW, 0, false},
        {"exclusive, default", OPEN4DENY_RW, -1, true}, {"shared", OPEN4DENY_NONE, 2, false},
        {"shared, on", OPEN4DENY_NONE, 1, false},  {"shared, default", OPEN4DENY_NONE, -1, false},
    };
    constexpr int kRows = 600; // enough keys for new index pages
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"N_TAG", "N", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    int k = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = ScratchDir() + "/open" + std::to_string(k++);
        {
            Engine maker;
            ASSERT_EQ(d4close(d4create(&maker.code, path.c_str(), fields, tags)), r4success);
        }
        Engine engine;
        engine.code.accessMode = c.access;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr);
        if (c.mode != 2)
        {
            ASSERT_EQ(d4optimizeWrite(data, c.mode), r4success);
        }
        const auto indexSize = std::filesystem::file_size(path + ".cdx");
        for (int i = 0; i < kRows; ++i)
        {
            d4appendStart(data);
            f4assignInt(d4field(data, "N"), (i * 37) % kRows);
            ASSERT_EQ(d4append(data), r4success);
            ASSERT_EQ(d4unlock(data), r4success); // as a writer ends each change
        }
        // A shared table with an index counts its rows at once even when
        // buffered: other connections must never meet keys of rows not counted.
        EXPECT_EQ(CountInFile(path + ".dbf"), c.heldBack ? 0 : kRows);
        EXPECT_EQ(std::filesystem::file_size(path + ".cdx") == indexSize, c.heldBack);
        ASSERT_EQ(d4close(data), r4success);
        EXPECT_EQ(CountInFile(path + ".dbf"), kRows);
        Engine reader;
        DATA4* back = d4open(&reader.code, path.c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(d4check(back), r4success);
        d4tagSelect(back, d4tag(back, "N_TAG"));
        for (int n = 0; n < kRows; ++n)
            ASSERT_EQ(d4seekDouble(back, n), r4success) << n;
        d4close(back);
    }
}

TEST(ABufferedTable, servesReadsFromItsBufferUntilItWrites)
{
    Engine engine;
    std::string path = ScratchDir() + "/b";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
    ASSERT_NE(data, nullptr);
    for (int i = 1; i <= 20; ++i)
    {
        d4appendStart(data);
        f4assignInt(d4field(data, "N"), i);
        d4append(data);
    }
    Engine other;
    DATA4* second = d4open(&other.code, path.c_str());
    ASSERT_EQ(d4optimize(second, 1), r4success);
    std::vector<int> seen;
    for (int rc = d4top(second); rc == r4success; rc = d4skip(second, 1))
        seen.push_back(f4int(d4field(second, "N")));
    EXPECT_EQ(seen.size(), 20u);
    d4go(data, 5);
    f4assignInt(d4field(data, "N"), 500);
    d4flush(data);
    d4go(second, 5);
    EXPECT_EQ(f4int(d4field(second, "N")), 5) << "the buffered row";
    d4optimize(second, 0);
    d4go(second, 5);
    EXPECT_EQ(f4int(d4field(second, "N")), 500) << "read again once buffering ends";
    // A write through the buffered table itself is never hidden from it.
    d4optimize(second, 1);
    d4go(second, 6);
    f4assignInt(d4field(second, "N"), 600);
    d4go(second, 7);
    d4go(second, 6);
    EXPECT_EQ(f4int(d4field(second, "N")), 600);
}

TEST(ADate, formatsAfterAPicture)
{
    long day = date4julian(2009, 3, 5);
    struct Case
    {
        const char* picture;
        const char* text;
    } cases[] = {{"CCYYMMDD", "20090305"}, {"DD.MM.CCYY", "05.03.2009"}, {"MM/DD/YY", "03/05/09"}};
    for (const auto& c : cases)
        EXPECT_EQ(date4format(c.picture, day), c.text);
    EXPECT_EQ(date4format("CCYYMMDD", 0), "        ");
    int y, m, d;
    EXPECT_TRUE(date4parts(1721426, &y, &m, &d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101) << "Julian day 1721426 is 1 January of year 1";
    EXPECT_EQ(date4julian(2000, 1, 1), 2451545);
    for (long j = 2299000; j < 2299400; ++j) // across the Gregorian reform: no gap
    {
        ASSERT_TRUE(date4parts(j, &y, &m, &d));
        ASSERT_EQ(date4julian(y, m, d), j);
    }
    EXPECT_FALSE(date4parts(0, &y, &m, &d));
    long jd, ms;
    const char* bad[] = {"2009", "20091305", "2009030525:00:00", "20090305 10:11", "2009030510:11:12.5", "x"};
    for (const char* text : bad)
        EXPECT_FALSE(date4timeParse(text, &jd, &ms)) << text;
    EXPECT_TRUE(date4timeParse("0000000000:00:00.000", &jd, &ms));
    EXPECT_EQ(jd, 0);
}

// A work table (temporary, opened exclusively) emptied whole is emptied in
// place: the same files and tag objects serve its next rows, a unique tag
// takes the old keys again, and nothing is left beside it.
TEST(AWorkTable, emptiedWholeTakesNewRowsThroughTheSameTags)
{
    Engine engine;
    engine.code.createTemp = 1;
    engine.code.accessMode = OPEN4DENY_RW;
    const FIELD4INFO fields[] = {{"TEMPID", 'B', 8, 0, 0}, {"NAME", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"TEMPID_TAG", "TEMPID", ".NOT. DELETED()", r4unique, 0},
                             {"NAME_TAG", "NAME", "", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, nullptr, fields, tags);
    ASSERT_NE(data, nullptr);
    const std::string path = d4fileName(data);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const auto neighbours = [&] {
        std::vector<std::string> names;
        const std::string stem = std::filesystem::path(path).stem().string();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(stem, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = neighbours();
    TAG4* ids = d4tag(data, "TEMPID_TAG");
    TAG4* names = d4tag(data, "NAME_TAG");
    ASSERT_NE(ids, nullptr);
    ASSERT_NE(names, nullptr);
    const auto fill = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
        {
            ASSERT_EQ(d4appendStart(data, 0), r4success);
            d4blank(data);
            f4assignDouble(d4field(data, "TEMPID"), i);
            f4assign(d4field(data, "NAME"), ("name " + std::to_string(i)).c_str());
            ASSERT_EQ(d4append(data), r4success) << i;
        }
    };
    const auto walk = [&](TAG4* tag) {
        std::vector<std::int64_t> seen;
        d4tagSelect(data, tag);
        for (int rc = d4top(data); rc == r4success && !d4eof(data); rc = d4skip(data, 1))
            seen.push_back(f4int64(d4field(data, "TEMPID")));
        return seen;
    };
    fill(1, 300);
    ASSERT_EQ(walk(ids).size(), 300u);
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(d4zap(data, 1, 1000000000), r4success);
        EXPECT_EQ(d4recCount(data), 0);
        EXPECT_TRUE(walk(ids).empty());
        EXPECT_TRUE(walk(names).empty());
        EXPECT_NE(t4seekN(ids, "5", 1), r4success);
        EXPECT_EQ(neighbours(), files) << "nothing is written beside the table";
        // The old keys again (the unique tag takes them) and new ones.
        fill(250 + round, 260 + round * 40);
        EXPECT_EQ(d4tag(data, "TEMPID_TAG"), ids);
        std::vector<std::int64_t> expected;
        for (int i = 250 + round; i <= 260 + round * 40; ++i)
            expected.push_back(i);
        EXPECT_EQ(walk(ids), expected);
        std::vector<std::int64_t> byName = walk(names);
        std::sort(byName.begin(), byName.end());
        EXPECT_EQ(byName, expected);
        d4tagSelect(data, ids);
        ASSERT_EQ(d4seekDouble(data, 255 + round), r4success);
        EXPECT_EQ(f4int64(d4field(data, "TEMPID")), 255 + round);
        EXPECT_EQ(d4check(data), r4success);
    }
    // A part of its rows goes as from any table.
    ASSERT_EQ(d4zap(data, 1, 5), r4success);
    EXPECT_EQ(d4recCount(data), long(260 + 2 * 40 - 252 + 1 - 5));
    EXPECT_EQ(neighbours(), files);
    ASSERT_EQ(d4close(data), r4success);
    EXPECT_TRUE(neighbours().empty()) << "a temporary table leaves nothing when it closes";
}

namespace
{
// Holds a table open from an object made before the engine's first table,
// then ends the process: 0 when the close at the end went well.
[[noreturn]] void EndWhileAnEarlierObjectHoldsATable(const std::string& path)
{
    struct Holder
    {
        std::unique_ptr<Engine> engine;
        DATA4* data = nullptr;
        ~Holder()
        {
            if (data)
                d4close(data);
        }
    };
    static Holder holder;
    holder.engine = std::make_unique<Engine>();
    const FIELD4INFO fields[] = {{"NAME", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&holder.engine->code, path.c_str(), fields, tags);
    if (!data)
        std::_Exit(2);
    for (const char* name : {"one", "two", "three"})
    {
        d4appendStart(data);
        f4assign(d4field(data, "NAME"), name);
        if (d4append(data) != r4success)
            std::_Exit(3);
    }
    // A first opening closed: its mappings are kept for the next.
    if (d4go(data, 2) != r4success || d4close(data) != r4success)
        std::_Exit(4);
    holder.data = d4open(&holder.engine->code, path.c_str());
    if (!holder.data || d4go(holder.data, 3) != r4success ||
        std::string(f4str(d4field(holder.data, "NAME"))).rfind("three", 0) != 0)
        std::_Exit(5);
    std::exit(0);
}
} // namespace

// An object made before the engine's first table, as a program's
// connection pool is, closes its table while the process ends, after the
// engine's own objects of that time have ended: the close must find what it
// gives its row, header and index mappings back to (freed memory written
// there shows as a crash, or under AddressSanitizer as a report).
TEST(AProcessEnd, closesATableHeldByAnObjectMadeBeforeTheEnginesFirstTable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = ScratchDir() + "/held";
    EXPECT_EXIT(EndWhileAnEarlierObjectHoldsATable(path), ::testing::ExitedWithCode(0), "");
}

} // namespace table_test
