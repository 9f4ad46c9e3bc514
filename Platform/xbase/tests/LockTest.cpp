// Sharing: share modes between openings, row locks, lock groups, pending
// changes written on unlock, several processes appending at once, and
// writers killed in the middle of a change.
#include "TestSupport.h"

#include "Internal.h"

#include "Platform/xbase/File4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace lock_test {

using namespace xbtest;

namespace
{

const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0}, {"WHO", 'I', 4, 0, 0},       {"N", 'I', 4, 0, 0},
                              {"V", 'I', 4, 0, 0},     {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                          {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                          {"PAIR_TAG", "STRZERO(WHO,3)+STRZERO(N,10)", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

std::string NewTable(const std::string& dir, int rows = 0)
{
    Engine engine;
    std::string path = dir + "/t";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    for (int i = 1; i <= rows; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), ("row " + std::to_string(i)).c_str());
        f4assignInt(d4field(data, "N"), i);
        EXPECT_EQ(d4append(data), r4success);
    }
    d4close(data);
    return path;
}

int Append(DATA4* data, int who, int n)
{
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), ("row " + std::to_string(n)).c_str());
    f4assignInt(d4field(data, "WHO"), who);
    f4assignInt(d4field(data, "N"), n);
    return d4append(data);
}

// Every tag walks exactly the rows of the table; answers the rows walked
// on ID_TAG.
long WalkTags(DATA4* data)
{
    long rows = d4recCount(data);
    long walked = -1;
    for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag))
    {
        d4tagSelect(data, tag);
        long n = 0;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            ++n;
        EXPECT_EQ(n, rows) << "tag " << t4alias(tag);
        if (std::string(t4alias(tag)) == "ID_TAG")
            walked = n;
    }
    d4tagSelect(data, nullptr);
    return walked;
}

} // namespace

TEST(AShareMode, refusesOpeningsThatConflictWithResult70)
{
    struct Case
    {
        int firstMode;
        int firstReadOnly;
        int secondMode;
        int secondReadOnly;
        bool opens;
    };
    const Case cases[] = {
        {OPEN4DENY_NONE, 0, OPEN4DENY_NONE, 0, true},  {OPEN4DENY_NONE, 0, OPEN4DENY_NONE, 1, true},
        {OPEN4DENY_NONE, 0, OPEN4DENY_RW, 0, false},   {OPEN4DENY_RW, 0, OPEN4DENY_NONE, 0, false},
        {OPEN4DENY_RW, 0, OPEN4DENY_NONE, 1, false},   {OPEN4DENY_RW, 0, OPEN4DENY_RW, 0, false},
        {OPEN4DENY_WRITE, 0, OPEN4DENY_NONE, 1, true}, {OPEN4DENY_WRITE, 0, OPEN4DENY_NONE, 0, false},
        {OPEN4DENY_NONE, 0, OPEN4DENY_WRITE, 0, false}, {OPEN4DENY_NONE, 1, OPEN4DENY_WRITE, 0, true},
    };
    std::string path = NewTable(ScratchDir(), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.firstMode) + "/" + std::to_string(c.firstReadOnly) + " then " +
                     std::to_string(c.secondMode) + "/" + std::to_string(c.secondReadOnly));
        Engine first, second;
        first.code.accessMode = c.firstMode;
        first.code.readOnly = c.firstReadOnly;
        second.code.accessMode = c.secondMode;
        second.code.readOnly = c.secondReadOnly;
        DATA4* a = d4open(&first.code, path.c_str());
        ASSERT_NE(a, nullptr);
        DATA4* b = d4open(&second.code, path.c_str());
        EXPECT_EQ(b != nullptr, c.opens);
        if (!c.opens)
        {
            EXPECT_EQ(error4code(&second.code), r4noOpen);
            FILE4 raw;
            EXPECT_EQ(file4open(&raw, &second.code, (path + ".dbf").c_str()), r4noOpen) << "raw access too";
            d4close(a);
            error4set(&second.code, 0);
            EXPECT_NE(d4open(&second.code, path.c_str()), nullptr) << "free again once the holder closes";
        }
    }
}

TEST(ARowLock, isRefusedWith50WhileAnotherConnectionHoldsIt)
{
    std::string path = NewTable(ScratchDir(), 5);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(d4lock(a, 3), r4success);
    EXPECT_EQ(d4lockTest(a, 3), 1);
    EXPECT_EQ(d4lock(b, 3), r4locked);
    EXPECT_EQ(d4lockTest(b, 3), 0);
    EXPECT_EQ(d4lock(b, 4), r4success) << "other rows stay free";
    EXPECT_EQ(d4lockAll(b), r4locked) << "one row held elsewhere keeps every row from being locked";
    EXPECT_EQ(d4lock(b, 99), r4entry);

    // A write of a row held elsewhere is refused and the row keeps its value.
    d4go(b, 3);
    f4assignInt(d4field(b, "V"), 33);
    EXPECT_EQ(d4write(b, 3), r4locked);
    d4go(a, 3);
    EXPECT_EQ(f4int(d4field(a, "V")), 0);

    ASSERT_EQ(d4unlock(a), r4success);
    ASSERT_EQ(d4unlock(b), r4success);
    ASSERT_EQ(d4lockAll(b), r4success);
    EXPECT_EQ(d4lock(a, 1), r4locked);
    EXPECT_EQ(Append(a, 1, 6), r4locked) << "no appends while another connection holds every row";
    d4go(a, 2);
    f4assignInt(d4field(a, "V"), 22);
    EXPECT_EQ(d4write(a, 2), r4locked);
    EXPECT_EQ(d4recCount(a), 5);
    ASSERT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(Append(a, 1, 6), r4success);
    EXPECT_EQ(d4recCount(b), 6);
}

TEST(ARowLock, isReleasedWhenItsHolderCloses)
{
    std::string path = NewTable(ScratchDir(), 2);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_EQ(d4lockAll(a), r4success);
    EXPECT_EQ(d4lock(b, 1), r4locked);
    d4close(a);
    EXPECT_EQ(d4lock(b, 1), r4success);
}

TEST(AReadOnlyOpening, closesWithoutTheWritersLock)
{
    std::string path = NewTable(ScratchDir(), 2);
    Engine reader;
    reader.code.readOnly = 1;
    reader.code.lockAttempts = WAIT4EVER; // a write lock would be retried for ever
    DATA4* data = d4open(&reader.code, path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4top(data), r4success);
    EXPECT_EQ(d4close(data), r4success);
    EXPECT_EQ(error4code(&reader.code), 0);
}

TEST(ALockGroup, isPlacedAllOrNone)
{
    std::string dir = ScratchDir();
    std::string path = NewTable(dir, 4);
    Engine holder, group, probe;
    DATA4* held = d4open(&holder.code, path.c_str());
    ASSERT_EQ(d4lock(held, 2), r4success);

    DATA4* first = d4open(&group.code, path.c_str());
    ASSERT_NE(first, nullptr);
    Engine other;
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    std::string path2 = dir + "/u";
    DATA4* made = d4create(&other.code, path2.c_str(), fields, nullptr);
    d4appendStart(made);
    d4append(made);
    d4close(made);
    DATA4* second = d4open(&group.code, path2.c_str());
    ASSERT_NE(second, nullptr);

    d4lockAddAll(second);
    d4lockAdd(first, 1);
    d4lockAdd(first, 2); // held elsewhere
    EXPECT_EQ(code4lock(&group.code), r4locked);
    EXPECT_EQ(d4lockTest(first, 1), 0);
    EXPECT_EQ(d4lockTest(second, 1), 0);
    // None of them was left placed: a third connection gets every one.
    DATA4* probeFirst = d4open(&probe.code, path.c_str());
    DATA4* probeSecond = d4open(&probe.code, path2.c_str());
    EXPECT_EQ(d4lock(probeFirst, 1), r4success);
    EXPECT_EQ(d4lockAll(probeSecond), r4success);
    code4unlock(&probe.code);

    EXPECT_EQ(code4lock(&group.code), r4success) << "the requests were cleared: nothing to place";
    EXPECT_EQ(d4lockTest(first, 1), 0);

    d4unlock(held);
    d4lockAddAll(second);
    d4lockAdd(first, 1);
    d4lockAdd(first, 2);
    ASSERT_EQ(code4lock(&group.code), r4success);
    EXPECT_EQ(d4lockTest(first, 2), 1);
    EXPECT_EQ(d4lockTest(second, 1), 1);
    EXPECT_EQ(d4lock(held, 1), r4locked);
    ASSERT_EQ(code4unlock(&group.code), r4success);
    EXPECT_EQ(d4lock(held, 1), r4success);

    d4lockAdd(first, 3);
    code4lockClear(&group.code);
    EXPECT_EQ(code4lock(&group.code), r4success);
    EXPECT_EQ(d4lockTest(first, 3), 0) << "cleared requests are not placed";
}

TEST(AnOptimisationBracket, holdsChangesUntilUnlockWritesThem)
{
    std::string path = NewTable(ScratchDir(), 3);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_EQ(d4optimize(a, 1), r4success);
    ASSERT_EQ(d4optimizeWrite(a, 1), r4success);
    ASSERT_EQ(d4lockAll(a), r4success);
    for (int i = 4; i <= 10; ++i)
        ASSERT_EQ(Append(a, 2, i), r4success);
    d4go(a, 1);
    f4assign(d4field(a, "NAME"), "changed");
    EXPECT_EQ(d4recCount(b), 3) << "held back while the bracket lasts";
    ASSERT_EQ(d4unlock(a), r4success);
    EXPECT_EQ(d4recCount(b), 10);
    d4tagSelect(b, d4tag(b, "NAME_TAG"));
    EXPECT_EQ(d4seek(b, "CHANGED"), r4success) << "the changed buffer and the index pages were written";
    EXPECT_EQ(d4recNo(b), 1);
    EXPECT_EQ(d4seek(b, "ROW 9"), r4success);
    EXPECT_EQ(f4int(d4field(b, "N")), 9);
    EXPECT_EQ(d4check(b), r4success) << error4text(&second.code);
    d4optimizeWrite(a, -1);
    d4optimize(a, -1);
}

// Rows appended in a bracket reach the file together at the unlock, after
// the rows counted before and with the end marker after them: meanwhile the
// appending connection reads and rewrites them, a rewrite of an older row
// goes to the file at once, and another connection reads the counted rows.
TEST(AnOptimisationBracket, writesItsNewRowsTogetherAndReadsThemMeanwhile)
{
    std::string path = NewTable(ScratchDir(), 50);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::uintmax_t before = std::filesystem::file_size(path + ".dbf");
    ASSERT_EQ(d4optimizeWrite(a, 1), r4success);
    ASSERT_EQ(d4lockAll(a), r4success);
    constexpr int kAdded = 5000; // more than one write's worth of rows
    for (int n = 51; n <= 50 + kAdded; ++n)
        ASSERT_EQ(Append(a, 2, n), r4success);
    struct Change
    {
        long row;
        int value;
    } changes[] = {{20, 1020}, {60, 1060}, {50 + kAdded, 2000}, {2000, 3000}};
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(d4go(a, c.row), r4success);
        EXPECT_EQ(f4int(d4field(a, "N")), c.row) << "read back before the unlock";
        f4assignInt(d4field(a, "V"), c.value);
        ASSERT_EQ(d4write(a, c.row), r4success);
    }
    for (long row : {1L, 51L, 777L, 50L + kAdded})
    {
        ASSERT_EQ(d4go(a, row), r4success);
        EXPECT_EQ(f4int(d4field(a, "N")), row);
    }
    EXPECT_EQ(d4recCount(b), 50) << "held back while the bracket lasts";
    ASSERT_EQ(d4go(b, 20), r4success);
    EXPECT_EQ(f4int(d4field(b, "V")), 1020) << "an older row's rewrite is in the file at once";
    EXPECT_EQ(d4go(b, 50), r4success);
    ASSERT_EQ(d4unlock(a), r4success);

    const long recLen = long(a->recLen);
    EXPECT_EQ(std::filesystem::file_size(path + ".dbf"), before + std::uintmax_t(kAdded) * std::uintmax_t(recLen));
    const std::string bytes = ReadFile(path + ".dbf");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\x1A') << "the end marker after the last row";
    EXPECT_EQ(d4recCount(b), 50 + kAdded);
    std::map<long, int> expected;
    for (const Change& c : changes)
        expected[c.row] = c.value;
    bool all = true;
    for (long row = 1; row <= 50 + kAdded; ++row)
    {
        if (d4go(b, row) != r4success || f4int(d4field(b, "N")) != row)
            all = false;
        const auto it = expected.find(row);
        if (f4int(d4field(b, "V")) != (it == expected.end() ? 0 : it->second))
            all = false;
    }
    EXPECT_TRUE(all) << "every row as written, seen by the other connection";
    EXPECT_EQ(WalkTags(b), 50 + kAdded);
    EXPECT_EQ(d4check(b), r4success) << error4text(&second.code);
    d4optimizeWrite(a, -1);
}

namespace
{
// The table of 50 rows opened twice; the first connection deletes the last
// row and packs (the files are replaced: 49 rows, and the second follows
// them at its next look), then holds every row with write buffering on.
void PackedAndHeldWhole(const std::string& path, Engine& first, Engine& second, DATA4*& a, DATA4*& b)
{
    a = d4open(&first.code, path.c_str());
    b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(d4go(a, 50), r4success);
    d4delete(a);
    ASSERT_EQ(d4write(a, 50), r4success);
    ASSERT_EQ(d4pack(a), r4success) << error4text(&first.code);
    ASSERT_EQ(d4optimizeWrite(a, 1), r4success);
    ASSERT_EQ(d4lockAll(a), r4success);
}
} // namespace

// Rows a bracket appended go to the file before its count does (here at a
// rewrite of one of them), so the file holds more rows than it counts: a connection that opens the
// table meanwhile, or follows files replaced before, reads the counted rows
// and sees the others after the unlock, as one open all along does.
TEST(AnOptimisationBracket, letsOthersOpenAndFollowTheTableWhileItsRowsRunPastTheCount)
{
    std::string path = NewTable(ScratchDir(), 50);
    Engine first, second, third;
    DATA4 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(PackedAndHeldWhole(path, first, second, a, b));
    constexpr int kAdded = 3000;
    for (int n = 50; n < 50 + kAdded; ++n)
        ASSERT_EQ(Append(a, 2, n), r4success);
    // A rewrite of a held row writes them, the count still held back.
    ASSERT_EQ(d4go(a, 60), r4success);
    f4assignInt(d4field(a, "V"), 60);
    ASSERT_EQ(d4write(a, 60), r4success);
    const long recLen = long(a->recLen);
    ASSERT_GT(std::filesystem::file_size(path + ".dbf"), std::uintmax_t(49 + kAdded) * std::uintmax_t(recLen))
        << "rows beyond the count are in the file";
    DATA4* c = d4open(&third.code, path.c_str());
    ASSERT_NE(c, nullptr) << error4text(&third.code);
    EXPECT_EQ(d4recCount(c), 49);
    EXPECT_EQ(d4go(b, 20), r4success) << error4text(&second.code);
    EXPECT_EQ(f4int(d4field(b, "N")), 20);
    EXPECT_EQ(d4recCount(b), 49);
    ASSERT_EQ(d4go(b, 1), r4success);
    f4assignInt(d4field(b, "V"), 7);
    EXPECT_EQ(d4write(b, 1), r4locked) << error4text(&second.code);
    d4refreshRecord(b);
    error4set(&second.code, 0);
    ASSERT_EQ(d4unlock(a), r4success);
    for (DATA4* other : {b, c})
    {
        EXPECT_EQ(d4recCount(other), 49 + kAdded);
        ASSERT_EQ(d4go(other, 49 + kAdded), r4success);
        EXPECT_EQ(f4int(d4field(other, "N")), 49 + kAdded);
        EXPECT_EQ(WalkTags(other), 49 + kAdded);
        EXPECT_EQ(d4check(other), r4success);
    }
    d4optimizeWrite(a, -1);
}

// A connection that follows replaced files while another holds every row
// may find an index whose rows covered run ahead of the counted rows (the
// holder wrote its pages, its count is held back): it must not build the
// index's tags again under the holder, whose held pages go to the same file
// at its unlock.
TEST(AnOptimisationBracket, isNotUndoneByAnotherConnectionFollowingReplacedFilesMeanwhile)
{
    for (const bool written : {false, true})
    {
        SCOPED_TRACE(written ? "appended rows written past the count" : "appended rows held in memory");
        std::string path = NewTable(ScratchDir(), 50);
        Engine first, second;
        DATA4 *a = nullptr, *b = nullptr;
        ASSERT_NO_FATAL_FAILURE(PackedAndHeldWhole(path, first, second, a, b));
        for (int n = 50; n < 60; ++n)
            ASSERT_EQ(Append(a, 2, n), r4success);
        // An older row's key changes, and (when asked) a held row is
        // rewritten, which writes the held rows.
        ASSERT_EQ(d4go(a, 5), r4success);
        f4assign(d4field(a, "NAME"), "renamed");
        ASSERT_EQ(d4write(a, 5), r4success);
        if (written)
        {
            ASSERT_EQ(d4go(a, 55), r4success);
            f4assignInt(d4field(a, "V"), 55);
            ASSERT_EQ(d4write(a, 55), r4success);
        }
        // The holder's check writes its index pages, and with them the rows
        // they cover, ahead of the count it still holds back.
        ASSERT_EQ(d4check(a), r4success) << error4text(&first.code);
        // b's first look at the new files is an append, refused; a fresh
        // opening reads the counted rows.
        EXPECT_EQ(Append(b, 3, 99), r4locked) << error4text(&second.code);
        d4refreshRecord(b);
        error4set(&second.code, 0);
        {
            Engine fourth;
            DATA4* d = d4open(&fourth.code, path.c_str());
            ASSERT_NE(d, nullptr) << error4text(&fourth.code);
            EXPECT_EQ(d4recCount(d), 49);
            ASSERT_EQ(d4go(d, 49), r4success);
            EXPECT_EQ(f4int(d4field(d, "N")), 49);
            d4close(d);
        }
        ASSERT_EQ(d4unlock(a), r4success);
        Engine third;
        DATA4* c = d4open(&third.code, path.c_str());
        ASSERT_NE(c, nullptr) << error4text(&third.code);
        EXPECT_EQ(d4check(c), r4success) << error4text(&third.code);
        EXPECT_EQ(WalkTags(c), 59);
        d4tagSelect(c, d4tag(c, "NAME_TAG"));
        EXPECT_EQ(d4seek(c, "RENAMED"), r4success);
        EXPECT_EQ(d4recNo(c), 5);
        d4close(c);
        d4optimizeWrite(a, -1);
        d4close(b);
        d4close(a);
    }
}

// d4lockTestAll says when no other connection can change the rows: every
// row held, or an exclusive opening; a row lock or a lock given back does not.
TEST(ALockTestOfEveryRow, answersOneOnlyWhileNoOtherConnectionCanChangeTheRows)
{
    std::string path = NewTable(ScratchDir(), 5);
    {
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(d4lockTestAll(data), 0) << "shared, nothing held";
        ASSERT_EQ(d4lock(data, 2), r4success);
        EXPECT_EQ(d4lockTestAll(data), 0) << "one row held";
        ASSERT_EQ(d4lockAll(data), r4success);
        EXPECT_EQ(d4lockTestAll(data), 1) << "every row held";
        Engine other;
        DATA4* second = d4open(&other.code, path.c_str());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Append(second, 3, 1), r4locked) << "the other connection is refused meanwhile";
        ASSERT_EQ(d4unlock(data), r4success);
        EXPECT_EQ(d4lockTestAll(data), 0) << "given back";
        EXPECT_EQ(Append(second, 3, 1), r4success);
    }
    Engine engine;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4lockTestAll(data), 1) << "an exclusive opening";
    EXPECT_EQ(d4lockTestAll(nullptr), 0);
}

TEST(AnIndex, followsAnotherConnectionsAppendsAndChanges)
{
    std::string path = NewTable(ScratchDir(), 3);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    d4tagSelect(b, d4tag(b, "NAME_TAG"));
    EXPECT_EQ(d4seek(b, "ROW 7"), r4eof);
    for (int i = 4; i <= 8; ++i)
        ASSERT_EQ(Append(a, 1, i), r4success);
    EXPECT_EQ(d4seek(b, "ROW 7"), r4success);
    EXPECT_EQ(d4recCount(b), 8);
    d4go(a, 2);
    f4assign(d4field(a, "NAME"), "renamed");
    d4skip(a, 1); // moving away writes the changed buffer
    EXPECT_EQ(d4seek(b, "RENAMED"), r4success);
    EXPECT_EQ(d4recNo(b), 2);
    EXPECT_EQ(d4seek(b, "ROW 2"), r4after);
    ASSERT_EQ(Append(b, 2, 9), r4success);
    d4tagSelect(a, d4tag(a, "ID_TAG"));
    EXPECT_EQ(d4seekDouble(a, 9), r4success);
    EXPECT_EQ(f4int(d4field(a, "WHO")), 2);
}

TEST(TwoProcesses, appendingAtOnceGetUniqueIdsAndBothSeeEveryRow)
{
    const int perProcess = 10000;
    std::string path = NewTable(ScratchDir());
    // Each process says on its own pipe that its appends have all returned,
    // and waits to hear the same from the other before it looks (an end of
    // file instead: the other died).
    int done[2][2];
    for (auto& pipeEnds : done)
        ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t children[2];
    for (int who = 1; who <= 2; ++who)
    {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            const int mine = who - 1, other = 2 - who;
            ::close(done[mine][0]);
            ::close(done[other][1]);
            CODE4 code;
            code4init(&code);
            DATA4* data = d4open(&code, path.c_str());
            if (!data)
                ::_exit(10);
            for (int n = 1; n <= perProcess; ++n)
                if (Append(data, who, n) != r4success)
                    ::_exit(11);
            const char finished = 1;
            char heard = 0;
            if (::write(done[mine][1], &finished, 1) != 1 || ::read(done[other][0], &heard, 1) != 1)
                ::_exit(12);
            if (d4recCount(data) != 2 * perProcess)
                ::_exit(12);
            d4tagSelect(data, d4tag(data, "ID_TAG"));
            long walked = 0;
            for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
                ++walked;
            if (walked != 2 * perProcess)
                ::_exit(13);
            code4initUndo(&code);
            ::_exit(0);
        }
        children[who - 1] = pid;
    }
    for (auto& pipeEnds : done)
    {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 append, 12 count, 13 tag walk";
    }
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ASSERT_EQ(d4recCount(data), 2 * perProcess);
    std::set<std::int64_t> ids;
    std::map<int, std::set<int>> byWho;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        ids.insert(f4int64(d4field(data, "ID")));
        byWho[f4int(d4field(data, "WHO"))].insert(f4int(d4field(data, "N")));
    }
    EXPECT_EQ(ids.size(), std::size_t(2 * perProcess));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 2 * perProcess);
    EXPECT_EQ(byWho[1].size(), std::size_t(perProcess));
    EXPECT_EQ(byWho[2].size(), std::size_t(perProcess));
    EXPECT_EQ(WalkTags(data), 2 * perProcess);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// A writer appends rows and rewrites earlier ones, and reports each change
// after the engine call returned (in a bracket: after the unlock); it is
// killed at a random point. The table must open (repaired if needed) with
// every reported change.
TEST(AKilledWriter, leavesTablesThatOpenWithEveryCommittedRow)
{
    std::mt19937 random(20261217);
    std::string dir = ScratchDir();
    int repairedHeaders = 0, repairedIndexes = 0;
    for (int trial = 0; trial < 20; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::create_directories(dir + "/" + std::to_string(trial));
        std::string path = NewTable(dir + "/" + std::to_string(trial));
        bool bracket = trial % 2 == 1;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(fds[0]);
            CODE4 code;
            code4init(&code);
            DATA4* data = d4open(&code, path.c_str());
            if (!data)
                ::_exit(10);
            std::mt19937 childRandom{static_cast<unsigned>(trial)};
            int pending[2 * 64];
            int held = 0;
            if (bracket)
            {
                d4optimize(data, 1);
                d4optimizeWrite(data, 1);
            }
            for (int n = 1;; ++n)
            {
                if (bracket && held == 0)
                    d4lockAll(data);
                if (Append(data, 1, n) != r4success)
                    ::_exit(11);
                int report[2] = {n, 0};
                int more[2] = {0, 0};
                if (n > 3 && n % 3 == 0)
                {
                    int row = int(childRandom() % unsigned(n - 1)) + 1;
                    d4go(data, row);
                    f4assignInt(d4field(data, "V"), n);
                    if (d4write(data, row) != r4success)
                        ::_exit(12);
                    more[0] = -row;
                    more[1] = n;
                }
                if (!bracket)
                {
                    if (::write(fds[1], report, sizeof report) != sizeof report ||
                        (more[0] && ::write(fds[1], more, sizeof more) != sizeof more))
                        ::_exit(13);
                    continue;
                }
                pending[held++] = report[0];
                pending[held++] = report[1];
                if (more[0])
                {
                    pending[held++] = more[0];
                    pending[held++] = more[1];
                }
                if (held >= 2 * 60)
                {
                    if (d4unlock(data) != r4success)
                        ::_exit(14);
                    if (::write(fds[1], pending, sizeof(int) * std::size_t(held)) != ssize_t(sizeof(int) * held))
                        ::_exit(13);
                    held = 0;
                }
            }
        }
        ::close(fds[1]);
        // Lets the writer run for a random number of reported changes.
        int wanted = int(random() % 400) + 1;
        long appended = 0;
        std::map<int, int> values; // row -> last reported V
        auto readReports = [&](bool all) {
            int pair[2];
            while (::read(fds[0], pair, sizeof pair) == sizeof pair)
            {
                if (pair[0] > 0)
                    appended = std::max<long>(appended, pair[0]);
                else
                    values[-pair[0]] = pair[1];
                if (!all && --wanted <= 0)
                    return;
            }
        };
        readReports(false);
        int status = KillAndWait(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
        readReports(true);
        ::close(fds[0]);

        Engine engine;
        std::string repairs;
        DATA4* data = OpenRepairing(&engine.code, path, kTags, repairs);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        repairedHeaders += repairs.find("header") != std::string::npos;
        repairedIndexes += repairs.find("index") != std::string::npos;
        ASSERT_GE(d4recCount(data), appended);
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        d4tagSelect(data, d4tag(data, "ID_TAG"));
        for (long n = 1; n <= appended; ++n)
        {
            ASSERT_EQ(d4go(data, n), r4success);
            ASSERT_EQ(f4int(d4field(data, "N")), n);
            ASSERT_EQ(f4int64(d4field(data, "ID")), n);
            ASSERT_EQ(d4seekDouble(data, double(n)), r4success) << "row " << n;
            ASSERT_EQ(d4recNo(data), n);
        }
        for (auto [row, value] : values)
        {
            d4go(data, row);
            EXPECT_GE(f4int(d4field(data, "V")), value) << "row " << row << ": a reported change was lost";
        }
    }
    RecordProperty("repairedHeaders", repairedHeaders);
    RecordProperty("repairedIndexes", repairedIndexes);
}

// A writer killed once the first half of a row change is in the file and
// before its keys are: the delete mark (a filtered tag) or the name (a key)
// has changed under an index that does not know it yet. The next opening
// finds the index left in the middle of a change, so it is built again and
// agrees with the rows.
TEST(AWriterKilledInsideARowChange, leavesAnIndexThatIsBuiltAgainWhenTheTableOpens)
{
    using Change = void (*)(DATA4*);
    const struct
    {
        const char* what;
        Change change;
    } cases[] = {{"delete mark", [](DATA4* data) { d4delete(data); }},
                 {"name", [](DATA4* data) { f4assign(d4field(data, "NAME"), "renamed"); }}};
    std::string dir = ScratchDir();
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string sub = dir + "/" + std::to_string(n++);
        std::filesystem::create_directories(sub);
        std::string path = NewTable(sub, 10);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            xbase::rowWriteHook = [](DATA4*, long) { ::raise(SIGKILL); };
            CODE4 code;
            code4init(&code);
            DATA4* data = d4open(&code, path.c_str());
            if (!data || d4go(data, 5) != r4success)
                ::_exit(10);
            c.change(data);
            d4write(data, 5);
            ::_exit(11);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        Engine engine;
        std::string repairs;
        DATA4* data = OpenRepairing(&engine.code, path, kTags, repairs);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        EXPECT_EQ(repairs, "index ");
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        EXPECT_EQ(d4recCount(data), 10);
    }
}

// A writer that holds its index changes back (an exclusive opening, or a
// shared one holding every row, both buffering writes) puts a changed row
// in the file at once and its keys only at its flush. Killed in between, it
// leaves an index older than its table: the next opening refuses it as it is
// (70, with the reason), so that it is built again, and the rebuilt index
// agrees with the rows.
TEST(AWriterHoldingBackItsIndexChanges, killedAfterARowChangeLeavesAnIndexThatIsBuiltAgain)
{
    const struct
    {
        const char* what;
        int accessMode;
        bool lockAll;
    } cases[] = {{"exclusive", OPEN4DENY_RW, false}, {"holding every row", OPEN4DENY_NONE, true}};
    std::string dir = ScratchDir();
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string sub = dir + "/held-" + std::to_string(n++);
        std::filesystem::create_directories(sub);
        std::string path = NewTable(sub, 10);
        int written[2];
        ASSERT_EQ(::pipe(written), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(written[0]);
            CODE4 code;
            code4init(&code);
            code.accessMode = c.accessMode;
            DATA4* data = d4open(&code, path.c_str());
            if (!data || d4optimizeWrite(data, 1) != r4success || (c.lockAll && d4lockAll(data) != r4success))
                ::_exit(10);
            if (d4go(data, 5) != r4success)
                ::_exit(11);
            f4assign(d4field(data, "NAME"), "renamed");
            if (d4write(data, 5) != r4success || ::write(written[1], "w", 1) != 1)
                ::_exit(12);
            for (;;)
                ::pause(); // killed here, its index changes still in memory
        }
        ::close(written[1]);
        char byte = 0;
        const bool wrote = ::read(written[0], &byte, 1) == 1;
        ::close(written[0]);
        const int status = KillAndWait(pid);
        ASSERT_TRUE(wrote) << "the writer ended before its change: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                           << " (10 open, 11 move, 12 write)";

        Engine engine;
        EXPECT_EQ(d4open(&engine.code, path.c_str()), nullptr) << "a stale index was taken for current";
        EXPECT_EQ(error4code(&engine.code), r4noOpen);
        EXPECT_NE(std::string(error4text(&engine.code)).find("older than its table"), std::string::npos)
            << error4text(&engine.code);
        std::string repairs;
        DATA4* data = OpenRepairing(&engine.code, path, kTags, repairs);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        EXPECT_EQ(repairs, "index ");
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        EXPECT_EQ(d4seek(data, "RENAMED"), r4success);
        EXPECT_EQ(d4recNo(data), 5);
        EXPECT_EQ(d4recCount(data), 10);
    }
}

// The same writer, alive and still holding every row: another process
// opens the table as it is (nothing to build while the holder's changes
// wait), and after the holder's unlock the index agrees with the rows.
TEST(AWriterHoldingBackItsIndexChanges, stillHoldingEveryRowLetsAnotherProcessOpenTheTableAsItIs)
{
    std::string path = NewTable(ScratchDir(), 10);
    int written[2], release[2];
    ASSERT_EQ(::pipe(written), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::close(written[0]);
        ::close(release[1]);
        CODE4 code;
        code4init(&code);
        DATA4* data = d4open(&code, path.c_str());
        if (!data || d4optimizeWrite(data, 1) != r4success || d4lockAll(data) != r4success || d4go(data, 5) != r4success)
            ::_exit(10);
        f4assign(d4field(data, "NAME"), "renamed");
        if (d4write(data, 5) != r4success || ::write(written[1], "w", 1) != 1)
            ::_exit(11);
        char byte = 0;
        if (::read(release[0], &byte, 1) != 1 || d4unlock(data) != r4success)
            ::_exit(12);
        code4initUndo(&code);
        ::_exit(0);
    }
    ::close(written[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1);
    ::close(written[0]);
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(::write(release[1], "u", 1), 1);
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " (10 open, 11 write, 12 unlock)";
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    EXPECT_EQ(d4seek(data, "RENAMED"), r4success);
    EXPECT_EQ(d4recNo(data), 5);
}

// One process rewrites rows (their keys on NAME_TAG and PAIR_TAG change with
// them, N and V always equal in a whole change) while this process walks and
// seeks the tags of its own opening. Every row it arrives at must be whole,
// agree with the key it was found by, and follow the row before it in the
// tag's order.
TEST(AReader, neverMeetsHalfAChangeOfAnotherProcess)
{
    const int rows = 200, rounds = 25;
    std::string path = NewTable(ScratchDir());
    {
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr);
        for (int i = 1; i <= rows; ++i)
        {
            ASSERT_EQ(Append(data, 0, i), r4success);
            f4assignInt(d4field(data, "V"), i);
            ASSERT_EQ(d4write(data, -1), r4success);
        }
    }
    auto nameOf = [](int n) {
        char name[21];
        std::snprintf(name, sizeof name, "K%08d", n);
        return std::string(name);
    };
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        CODE4 code;
        code4init(&code);
        DATA4* data = d4open(&code, path.c_str());
        if (!data)
            ::_exit(10);
        for (int round = 1; round <= rounds; ++round)
            for (int row = 1; row <= rows; ++row)
            {
                int n = (row * 7919 + round * 104729) % 100000;
                if (d4go(data, row) != r4success)
                    ::_exit(11);
                f4assign(d4field(data, "NAME"), nameOf(n).c_str());
                f4assignInt(d4field(data, "N"), n);
                f4assignInt(d4field(data, "V"), n);
                if (d4write(data, row) != r4success)
                    ::_exit(12);
            }
        code4initUndo(&code);
        ::_exit(0);
    }
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    FIELD4* name = d4field(data, "NAME");
    FIELD4* n = d4field(data, "N");
    FIELD4* v = d4field(data, "V");
    std::mt19937 random(7);
    int status = 0;
    bool done = false;
    long arrivals = 0;
    for (int pass = 0; pass < 100000 && !done; ++pass)
    {
        done = ::waitpid(pid, &status, WNOHANG) == pid; // one more pass after the writer ended
        const char* tagName = pass % 2 ? "PAIR_TAG" : "NAME_TAG";
        d4tagSelect(data, d4tag(data, tagName));
        long walked = 0;
        std::string previous;
        bool backward = pass % 4 >= 2;
        for (int rc = backward ? d4bottom(data) : d4top(data); rc == r4success; rc = d4skip(data, backward ? -1 : 1))
        {
            ++walked;
            int value = f4int(n);
            ASSERT_EQ(value, f4int(v)) << "half a row in pass " << pass;
            std::string rowName = Trim(f4str(name));
            if (rowName[0] == 'K')
            {
                ASSERT_EQ(rowName, nameOf(value)) << "half a row in pass " << pass;
            }
            char pair[16];
            std::snprintf(pair, sizeof pair, "%010d", value);
            std::string key = pass % 2 ? std::string(pair) : rowName;
            if (pass % 2 == 0)
                for (char& c : key)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
            if (walked > 1)
            {
                ASSERT_TRUE(backward ? key <= previous : key >= previous)
                    << key << " after " << previous << " in the order of " << tagName << " in pass " << pass;
            }
            previous = key;
        }
        arrivals += walked;
        // Rows whose keys move past the walk meanwhile are met twice or not
        // at all; once the writer has ended, each is met once.
        if (done)
        {
            ASSERT_EQ(walked, rows) << tagName << " in pass " << pass;
        }
        d4tagSelect(data, d4tag(data, "PAIR_TAG"));
        for (int i = 0; i < 20; ++i)
        {
            int sought = int(random() % 100000);
            char key[16];
            std::snprintf(key, sizeof key, "000%010d", sought);
            int rc = d4seek(data, key);
            ASSERT_TRUE(rc == r4success || rc == r4after || rc == r4eof) << rc;
            if (rc == r4eof)
                continue;
            ASSERT_EQ(f4int(n), f4int(v)) << "half a row after a seek";
            ASSERT_EQ(rc == r4success, f4int(n) == sought);
            ASSERT_GE(f4int(n), sought) << "a seek arrived before its key";
        }
    }
    ASSERT_TRUE(done) << "the writer did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 move, 12 write";
    EXPECT_GT(arrivals, 0);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// An exclusive opening that buffers its writes keeps the counter of IDs in
// memory: a normal close leaves the next number exactly, a writer killed
// meanwhile a counter beyond every number it gave.
TEST(AnExclusiveBufferedWriter, neverLeavesACounterBehindItsRows)
{
    std::string dir = ScratchDir();
    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::create_directories(dir + "/" + std::to_string(trial));
        std::string path = NewTable(dir + "/" + std::to_string(trial));
        bool killed = trial > 0;
        // A killed writer says when it has given a hundred numbers (the
        // first trial: its rows are all still held back) or when its rows
        // have begun to reach the file (the second), and goes on appending
        // until the kill.
        const bool untilRowsInFile = trial == 2;
        int given[2];
        ASSERT_EQ(::pipe(given), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(given[0]);
            CODE4 code;
            code4init(&code);
            code.accessMode = OPEN4DENY_RW;
            DATA4* data = d4open(&code, path.c_str());
            if (!data)
                ::_exit(10);
            d4optimizeWrite(data, 1);
            const std::string file = d4fileName(data);
            const auto emptySize = std::filesystem::file_size(file);
            bool told = false;
            for (int n = 1; killed || n <= 1000; ++n)
            {
                if (Append(data, 1, n) != r4success)
                    ::_exit(11);
                if (killed && !told &&
                    (untilRowsInFile ? std::filesystem::file_size(file) > emptySize : n == 100))
                {
                    if (::write(given[1], "n", 1) != 1)
                        ::_exit(12);
                    told = true;
                }
            }
            code4initUndo(&code);
            ::_exit(0);
        }
        ::close(given[1]);
        bool gave = false;
        if (killed)
        {
            char byte = 0;
            gave = ::read(given[0], &byte, 1) == 1; // none when it ended on a failure
            ::kill(pid, SIGKILL);
        }
        ::close(given[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (killed)
        {
            ASSERT_TRUE(gave) << "it ended before the kill: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                              << " (10 open, 11 append, 12 pipe)";
        }
        if (!killed)
        {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 append";
        }
        Engine engine;
        std::string repairs;
        DATA4* data = OpenRepairing(&engine.code, path, kTags, repairs);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        std::int64_t greatest = 0;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            greatest = std::max(greatest, f4int64(d4field(data, "ID")));
        if (killed)
        {
            EXPECT_GT(d4autoIncrementNext(data), double(greatest));
            if (untilRowsInFile)
            {
                EXPECT_GT(greatest, 0) << "the rows that reached the file stay";
            }
        }
        else
        {
            EXPECT_EQ(greatest, 1000);
            EXPECT_EQ(d4autoIncrementNext(data), 1001.0);
        }
        ASSERT_EQ(Append(data, 2, 1), r4success);
        EXPECT_GT(f4int64(d4field(data, "ID")), greatest);
    }
}

} // namespace lock_test
