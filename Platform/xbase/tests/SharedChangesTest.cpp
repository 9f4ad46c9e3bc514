// Changes one connection makes while another has the table open: files
// replaced by rename (reindex, pack, zap, column changes, memo compression)
// and rows rewritten by a writer holding every row with buffered writes.
#include "TestSupport.h"

#include "CompoundIndex.h"

#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <mutex>
#include <random>
#include <thread>

namespace shared_changes_test {

using namespace xbtest;

namespace
{

const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0},
                              {"N", 'I', 4, 0, 0},
                              {"V", 'I', 4, 0, 0},
                              {"NOTE", 'M', 4, 0, 0},
                              {"SPARE", 'N', 6, 0, 0},
                              {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                          {"N_TAG", "STRZERO(N,10)", ".NOT. DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

int Append(DATA4* data, const std::string& name, int n)
{
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), name.c_str());
    f4assignInt(d4field(data, "N"), n);
    f4assignInt(d4field(data, "V"), n);
    f4memoAssign(d4field(data, "NOTE"), ("note of " + name).c_str());
    return d4append(data);
}

std::string NewTable(const std::string& dir, int rows, const char* stem = "t")
{
    Engine engine;
    std::string path = dir + "/" + stem;
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    for (int i = 1; i <= rows; ++i)
        EXPECT_EQ(Append(data, "row " + std::to_string(i), i), r4success);
    return path;
}

// The table at path opened by two connections.
void OpenTwice(const std::string& path, Engine& first, Engine& second, DATA4*& a, DATA4*& b)
{
    a = d4open(&first.code, path.c_str());
    b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
}

// One pause of a writer inside a row write, seen from another thread.
struct Pause
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool resume = false;
};
Pause* activePause = nullptr;

void PauseInsideRowWrite(DATA4*, long)
{
    Pause& p = *activePause;
    std::unique_lock lock(p.mutex);
    p.inside = true;
    p.changed.notify_all();
    p.changed.wait(lock, [&] { return p.resume; });
}

// True when a move through the tag could start without the serialising
// lock now, from what the connection cached.
bool WouldReadQuietly(DATA4* data)
{
    INDEX4* index = xbase::IndexOf(data);
    bool quiet = index->QuietStart();
    if (quiet)
        index->QuietEnd();
    return quiet;
}

} // namespace

// A writer holding every row with buffered writes rewrites a row; while it
// is in the middle of the write, a reader must not take the row without the
// lock (it would meet half of the change).
TEST(ABufferedWriterHoldingEveryRow, bracketsEachRowItRewrites)
{
    std::string path = NewTable(ScratchDir(), 20);
    Engine readerEngine;
    DATA4* reader = d4open(&readerEngine.code, path.c_str());
    ASSERT_NE(reader, nullptr);
    d4tagSelect(reader, d4tag(reader, "ID_TAG"));
    ASSERT_EQ(d4seekDouble(reader, 5), r4success);
    ASSERT_TRUE(WouldReadQuietly(reader)) << "nothing changed: the reader reads quietly";

    Pause pause;
    activePause = &pause;
    xbase::rowWriteHook = PauseInsideRowWrite;
    int written = -1;
    std::thread writer([&] {
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        d4optimizeWrite(data, 1);
        d4lockAll(data);
        d4go(data, 5);
        f4assign(d4field(data, "NAME"), "rewritten");
        f4assignInt(d4field(data, "N"), 5000);
        f4assignInt(d4field(data, "V"), 5000);
        written = d4write(data, 5);
        d4unlock(data);
    });
    {
        std::unique_lock lock(pause.mutex);
        pause.changed.wait(lock, [&] { return pause.inside; });
    }
    bool quiet = WouldReadQuietly(reader);
    EXPECT_FALSE(quiet) << "a row write under way leaves the change number as it was";
    if (quiet)
    {
        // What a reader meets then: half of the row.
        ASSERT_EQ(d4seekDouble(reader, 5), r4success);
        std::string name = Trim(f4str(d4field(reader, "NAME")));
        int n = f4int(d4field(reader, "N"));
        EXPECT_TRUE((name == "row 5" && n == 5) || (name == "rewritten" && n == 5000)) << name << " with " << n;
    }
    {
        std::lock_guard lock(pause.mutex);
        pause.resume = true;
    }
    pause.changed.notify_all();
    writer.join();
    xbase::rowWriteHook = nullptr;
    activePause = nullptr;
    ASSERT_EQ(written, r4success);
    ASSERT_EQ(d4seekDouble(reader, 5), r4success);
    EXPECT_EQ(f4int(d4field(reader, "N")), 5000);
    EXPECT_EQ(f4int(d4field(reader, "V")), 5000);
    EXPECT_EQ(Trim(f4str(d4field(reader, "NAME"))), "rewritten");
}

namespace
{

// A change of another connection that replaces files by rename.
struct Replacement
{
    const char* what;
    int (*run)(DATA4* data);
    long rowsLeft; // of the 20, with rows 3 and 7 marked deleted
};

int Reindex(DATA4* data) { return d4reindex(data); }
int Pack(DATA4* data)
{
    if (int rc = d4lockAll(data); rc != r4success)
        return rc;
    int rc = d4pack(data);
    int unlocked = d4unlock(data);
    return rc != r4success ? rc : unlocked;
}
int Zap(DATA4* data) { return d4zap(data, 1, 5); }
int AddColumn(DATA4* data)
{
    const FIELD4INFO added[] = {{"EXTRA", 'C', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    return d4addFields(data, added);
}
int RemoveColumn(DATA4* data)
{
    const char* removed[] = {"SPARE", nullptr};
    return d4removeFields(data, removed);
}
int CompressMemos(DATA4* data)
{
    if (int rc = d4lockAll(data); rc != r4success)
        return rc;
    int rc = d4memoCompress(data);
    int unlocked = d4unlock(data);
    return rc != r4success ? rc : unlocked;
}

// The N values of the rows in the order of N_TAG.
std::vector<int> WalkN(DATA4* data)
{
    TAG4* saved = d4tagSelected(data);
    d4tagSelect(data, d4tag(data, "N_TAG"));
    std::vector<int> values;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        values.push_back(f4int(d4field(data, "N")));
    d4tagSelect(data, saved);
    return values;
}

} // namespace

// Another connection reindexes, packs, zaps or changes the columns while
// this one has the table open with a tag selected: this one notices the
// replaced files before its next move or write, and both then find each
// other's new rows; column objects and tags taken before stay usable.
TEST(AnOpenTable, followsFilesAnotherConnectionReplaced)
{
    const Replacement cases[] = {{"reindex", Reindex, 20},           {"pack", Pack, 18},
                                 {"zap", Zap, 15},                   {"add a column", AddColumn, 20},
                                 {"remove a column", RemoveColumn, 20}, {"compress memos", CompressMemos, 20}};
    std::string dir = ScratchDir();
    for (const Replacement& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string folder = dir + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(folder);
        std::string path = NewTable(folder, 20);
        Engine first, second;
        DATA4* a = d4open(&first.code, path.c_str());
        DATA4* b = d4open(&second.code, path.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (long row : {3L, 7L})
        {
            d4go(a, row);
            d4delete(a);
        }
        ASSERT_EQ(d4flush(a), r4success);
        FIELD4* name = d4field(b, "NAME");
        FIELD4* note = d4field(b, "NOTE");
        TAG4* byName = d4tag(b, "NAME_TAG");
        d4tagSelect(b, byName);
        ASSERT_EQ(WalkN(b).size(), 18u);
        ASSERT_EQ(d4seek(b, "ROW 12"), r4success);
        // Where rows keep their numbers, a change this connection has not
        // written yet is written to the new files.
        bool renumbered = c.rowsLeft != 20;
        if (!renumbered)
        {
            ASSERT_EQ(d4go(b, 14), r4success);
            f4assign(name, "pending 14");
            f4memoAssign(note, "pending note");
        }

        ASSERT_EQ(c.run(a), r4success) << error4text(&first.code);
        ASSERT_EQ(d4recCount(a), c.rowsLeft);
        if (!renumbered)
        {
            ASSERT_EQ(d4flush(b), r4success) << error4text(&second.code);
            ASSERT_EQ(d4go(a, 14), r4success);
            EXPECT_EQ(Trim(f4str(d4field(a, "NAME"))), "pending 14");
            EXPECT_EQ(std::string(f4memoPtr(d4field(a, "NOTE"))), "pending note");
            EXPECT_EQ(f4int(d4field(a, "N")), 14);
        }

        ASSERT_EQ(Append(b, "b row", 1000), r4success) << error4text(&second.code);
        ASSERT_EQ(Append(a, "a row", 2000), r4success) << error4text(&first.code);
        EXPECT_EQ(d4recCount(b), c.rowsLeft + 2);
        for (DATA4* data : {a, b})
        {
            SCOPED_TRACE(data == a ? "the connection that changed the table" : "the other connection");
            d4tagSelect(data, d4tag(data, "N_TAG"));
            EXPECT_EQ(d4seek(data, "0000001000"), r4success);
            EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "b row");
            EXPECT_EQ(d4seek(data, "0000002000"), r4success);
            EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "a row");
            EXPECT_EQ(d4check(data), r4success) << error4text(d4code(data));
        }
        EXPECT_EQ(WalkN(a), WalkN(b));
        d4tagSelect(b, byName);
        ASSERT_EQ(d4seek(b, "ROW 12"), r4success) << "a tag taken before the change";
        EXPECT_EQ(Trim(f4str(name)), "row 12") << "a column taken before the change";
        EXPECT_EQ(std::string(f4memoPtr(note), f4memoLen(note)), "note of row 12");
        EXPECT_EQ(d4seek(b, "ROW 7"), std::string(c.what) == "pack" ? r4after : r4success) << "packed away";
        EXPECT_EQ(d4field(b, "EXTRA") != nullptr, std::string(c.what) == "add a column");
        EXPECT_EQ(d4field(b, "SPARE") == nullptr, std::string(c.what) == "remove a column");
    }
}

// Moves in record order take no lock; after another connection changed
// the columns they read the new file too.
TEST(AWalkInRecordOrder, readsTheNewFileAfterAnotherConnectionChangedTheColumns)
{
    std::string path = NewTable(ScratchDir(), 10);
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    FIELD4* n = d4field(b, "N");
    ASSERT_EQ(d4top(b), r4success);
    ASSERT_EQ(RemoveColumn(a), r4success) << error4text(&first.code);
    ASSERT_EQ(AddColumn(a), r4success) << error4text(&first.code);
    d4go(a, 4);
    f4assign(d4field(a, "EXTRA"), "extra 4");
    ASSERT_EQ(d4flush(a), r4success);
    long walked = 0;
    for (int rc = d4top(b); rc == r4success; rc = d4skip(b, 1))
        EXPECT_EQ(f4int(n), ++walked);
    EXPECT_EQ(walked, 10);
    EXPECT_EQ(d4field(b, "SPARE"), nullptr);
    ASSERT_NE(d4field(b, "EXTRA"), nullptr);
    ASSERT_EQ(d4go(b, 4), r4success);
    EXPECT_EQ(Trim(f4str(d4field(b, "EXTRA"))), "extra 4");
}

// A walk in record order reads the rows after the one it is on ahead, in
// one read; rows met in no order are kept as they are read. Rows another
// connection or this one rewrites afterwards must be read as they are now,
// also when the index was rebuilt meanwhile and its new file's change number
// has come round to the one the rows were read at.
TEST(AWalkInRecordOrder, readsRowsRewrittenAfterTheyWereReadAhead)
{
    for (const bool backwards : {false, true})
    {
        SCOPED_TRACE(backwards ? "rows read one by one, last first" : "rows read ahead");
        std::string path = NewTable(ScratchDir(), 100);
        Engine reading, writing;
        DATA4* reader = d4open(&reading.code, path.c_str());
        DATA4* writer = d4open(&writing.code, path.c_str());
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(writer, nullptr);
        FIELD4* v = d4field(reader, "V");
        const auto rewrite = [&](long row, int value) {
            ASSERT_EQ(d4go(writer, row), r4success);
            f4assignInt(d4field(writer, "V"), value);
            ASSERT_EQ(d4flush(writer), r4success) << error4text(&writing.code);
        };
        const auto walk = [&](long from) {
            std::vector<int> values(std::size_t(101 - from));
            for (long k = from; k <= 100; ++k)
            {
                const long row = backwards ? 100 + from - k : k;
                EXPECT_EQ(d4go(reader, row), r4success) << "row " << row;
                values[std::size_t(row - from)] = d4deleted(reader) ? 0 : f4int(v);
            }
            return values;
        };
        std::vector<int> expected(101);
        for (int row = 1; row <= 100; ++row)
            expected[std::size_t(row)] = row;
        const auto from = [&](long row) { return std::vector<int>(expected.begin() + row, expected.end()); };

        ASSERT_EQ(walk(1), from(1)); // the rows after the first are read ahead
        ASSERT_EQ(d4go(reader, 2), r4success);
        rewrite(50, -50);
        expected[50] = -50;
        ASSERT_EQ(d4go(writer, 60), r4success);
        d4delete(writer);
        ASSERT_EQ(d4flush(writer), r4success);
        expected[60] = 0;
        EXPECT_EQ(walk(3), from(3)) << "rows another connection rewrote";

        ASSERT_EQ(d4go(reader, 10), r4success);
        f4assignInt(v, -10);
        expected[10] = -10;
        EXPECT_EQ(walk(11), from(11));
        EXPECT_EQ(walk(1), from(1)) << "a row this connection rewrote";

        // The reader reads ahead at change number `seen`; the writer rebuilds
        // the index and rewrites row 70 until the new file's number is `seen`.
        ASSERT_EQ(walk(1), from(1));
        const unsigned long seen = i4changeNumber(reader);
        ASSERT_EQ(d4reindex(writer), r4success) << error4text(&writing.code);
        ASSERT_LT(i4changeNumber(writer), seen);
        for (int value = 1; i4changeNumber(writer) < seen; ++value)
        {
            rewrite(70, -value);
            expected[70] = -value;
        }
        ASSERT_EQ(i4changeNumber(writer), seen);
        d4tagSelect(reader, d4tag(reader, "ID_TAG"));
        ASSERT_EQ(d4seek(reader, "1"), r4success) << "follows the new index file";
        d4tagSelect(reader, nullptr);
        ASSERT_EQ(i4changeNumber(reader), seen);
        EXPECT_EQ(walk(1), from(1)) << "rows read ahead before the index was rebuilt";
    }
}

// A connection holding every row reads the rows it meets through a tag in
// blocks; the rows it appends afterwards join the blocks already read, and
// a row it rewrites is read as it is now.
TEST(ARowBlock, servesTheRowsAppendedAfterItWasReadAndARewrittenRowAsItIsNow)
{
    std::string path = NewTable(ScratchDir(), 10);
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4lockAll(data), r4success);
    TAG4* byN = d4tag(data, "N_TAG");
    d4tagSelect(data, byN);
    const auto valueAt = [&](int n) {
        const std::string key = std::to_string(n);
        const std::string padded = std::string(10 - key.size(), '0') + key;
        EXPECT_EQ(d4seek(data, padded.c_str()), r4success) << "row " << n;
        return f4int(d4field(data, "V"));
    };
    for (int n = 1; n <= 10; ++n)
        ASSERT_EQ(valueAt(n), n); // the block of the first rows is read
    for (int n = 11; n <= 20; ++n)
    {
        ASSERT_EQ(Append(data, "row " + std::to_string(n), n), r4success);
        EXPECT_EQ(valueAt(n), n) << "a row appended after its block was read";
        EXPECT_EQ(valueAt(n - 5), n - 5);
    }
    ASSERT_EQ(d4seek(data, "0000000003"), r4success);
    f4assignInt(d4field(data, "V"), -3);
    ASSERT_EQ(d4flush(data), r4success);
    EXPECT_EQ(valueAt(3), -3) << "a row rewritten after its block was read";
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(valueAt(n), n == 3 ? -3 : n);
    ASSERT_EQ(d4unlock(data), r4success);
}

// Rows a shared opening places one by one far apart (as a search does) are
// kept in blocks while the index's change number holds: the rows another
// connection appends into a block read before, rewrites or marks deleted
// afterwards are read as they are now, and so is a row this one rewrites.
TEST(ARowBlockOfASharedOpening, servesRowsAnotherConnectionAppendedOrRewroteAsTheyAreNow)
{
    std::string path = NewTable(ScratchDir(), 1000);
    Engine reading, writing;
    DATA4* reader = d4open(&reading.code, path.c_str());
    DATA4* writer = d4open(&writing.code, path.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    std::vector<int> expected(1011);
    for (int row = 1; row <= 1000; ++row)
        expected[std::size_t(row)] = row;
    const auto valueAt = [&](long row) {
        EXPECT_EQ(d4go(reader, row), r4success) << "row " << row;
        return d4deleted(reader) ? 0 : f4int(d4field(reader, "V"));
    };
    const auto check = [&](const std::vector<long>& rows, const char* what) {
        for (long row : rows)
            EXPECT_EQ(valueAt(row), expected[std::size_t(row)]) << what << ", row " << row;
    };
    const auto rewrite = [&](long row, int value) {
        ASSERT_EQ(d4go(writer, row), r4success);
        f4assignInt(d4field(writer, "V"), value);
        ASSERT_EQ(d4flush(writer), r4success) << error4text(&writing.code);
        expected[std::size_t(row)] = value;
    };
    const std::vector<long> sparse = {7, 130, 131, 512, 999, 1000, 3, 640};
    check(sparse, "read first");
    check(sparse, "read again");
    for (int n = 1001; n <= 1010; ++n)
    {
        ASSERT_EQ(Append(writer, "row " + std::to_string(n), n), r4success);
        expected[std::size_t(n)] = n;
    }
    check({1000, 1001, 1005, 1010, 999}, "rows the other connection appended");
    rewrite(131, -131);
    rewrite(1001, -1001);
    ASSERT_EQ(d4go(writer, 512), r4success);
    d4delete(writer);
    ASSERT_EQ(d4flush(writer), r4success);
    expected[512] = 0;
    check(sparse, "rows the other connection rewrote");
    check({1001, 1002}, "an appended row rewritten");
    ASSERT_EQ(d4go(reader, 640), r4success);
    f4assignInt(d4field(reader, "V"), -640);
    ASSERT_EQ(d4flush(reader), r4success);
    expected[640] = -640;
    check(sparse, "a row this connection rewrote");
    ASSERT_EQ(d4go(writer, 640), r4success);
    EXPECT_EQ(f4int(d4field(writer, "V")), -640);
}

// The memos of a walk are read in chunks kept while the index's change
// number holds: memos another connection rewrote in place, moved to the end
// of the file or appended, and one this connection rewrote, read as they
// are now, through a walk in record order and through rows placed one by one.
TEST(AMemoReadInAChunk, isReadAsItIsNowAfterEitherConnectionChangedIt)
{
    std::string path = NewTable(ScratchDir(), 1000);
    Engine reading, writing;
    DATA4* reader = d4open(&reading.code, path.c_str());
    DATA4* writer = d4open(&writing.code, path.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    std::vector<std::string> expected(1011);
    for (int row = 1; row <= 1000; ++row)
        expected[std::size_t(row)] = "note of row " + std::to_string(row);
    const auto noteAt = [&](long row) {
        EXPECT_EQ(d4go(reader, row), r4success) << "row " << row;
        FIELD4* note = d4field(reader, "NOTE");
        return std::string(f4memoPtr(note), f4memoLen(note));
    };
    const auto walk = [&](const char* what) {
        for (long row = 1; row <= d4recCount(reader); ++row)
            ASSERT_EQ(noteAt(row), expected[std::size_t(row)]) << what << ", row " << row;
    };
    const auto rewrite = [&](DATA4* data, long row, const std::string& text) {
        ASSERT_EQ(d4go(data, row), r4success);
        f4memoAssign(d4field(data, "NOTE"), text.c_str());
        ASSERT_EQ(d4flush(data), r4success);
        expected[std::size_t(row)] = text;
    };
    walk("read first");
    walk("read again");
    // Changes of memos alone leave the index as it was: the change number
    // moves on, the index's version stays.
    rewrite(writer, 10, "in place");
    rewrite(writer, 11, std::string(3000, 'x') + " moved to the end");
    rewrite(writer, 12, "");
    walk("memos the other connection rewrote");
    rewrite(writer, 10, "in place again");
    for (int n = 1001; n <= 1010; ++n)
    {
        ASSERT_EQ(Append(writer, "row " + std::to_string(n), n), r4success);
        expected[std::size_t(n)] = "note of row " + std::to_string(n);
    }
    walk("memos the other connection changed");
    for (long row : {1010L, 11L, 9L, 10L, 1009L, 12L})
        EXPECT_EQ(noteAt(row), expected[std::size_t(row)]) << "placed one by one, row " << row;
    rewrite(reader, 9, "this connection's own");
    rewrite(reader, 13, std::string(2000, 'y'));
    walk("memos this connection changed");
    ASSERT_EQ(d4go(writer, 13), r4success);
    EXPECT_EQ(std::string(f4memoPtr(d4field(writer, "NOTE"))), expected[13]);
}

// An exclusive opening trusts its chunks until it writes a memo itself.
TEST(AMemoReadInAChunk, ofAnExclusiveOpeningIsReadAgainAfterItsOwnWrites)
{
    std::string path = NewTable(ScratchDir(), 300);
    Engine engine;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    const auto noteAt = [&](long row) {
        EXPECT_EQ(d4go(data, row), r4success) << "row " << row;
        FIELD4* note = d4field(data, "NOTE");
        return std::string(f4memoPtr(note), f4memoLen(note));
    };
    for (long row = 1; row <= 300; ++row)
        ASSERT_EQ(noteAt(row), "note of row " + std::to_string(row));
    ASSERT_EQ(d4go(data, 5), r4success);
    f4memoAssign(d4field(data, "NOTE"), "fits");
    ASSERT_EQ(d4go(data, 6), r4success);
    f4memoAssign(d4field(data, "NOTE"), std::string(1500, 'z').c_str());
    ASSERT_EQ(d4flush(data), r4success);
    for (long row = 1; row <= 300; ++row)
        ASSERT_EQ(noteAt(row), row == 5   ? std::string("fits")
                               : row == 6 ? std::string(1500, 'z')
                                          : "note of row " + std::to_string(row))
            << "row " << row;
}

// A relation looks up each master row's slaves without the serialising
// lock while nothing changed since its last look-up under the lock: the
// slave rows another connection changed in between must be found as they
// are now.
TEST(ARelation, findsTheSlaveRowsAnotherConnectionChangedSinceItsLastWalk)
{
    const std::string dir = ScratchDir();
    const std::string masterPath = NewTable(dir, 10, "m"), slavePath = NewTable(dir, 10, "s");
    Engine walking, writing;
    DATA4* master = d4open(&walking.code, masterPath.c_str());
    DATA4* slave = d4open(&walking.code, slavePath.c_str());
    DATA4* writer = d4open(&writing.code, slavePath.c_str());
    ASSERT_NE(master, nullptr);
    ASSERT_NE(slave, nullptr);
    ASSERT_NE(writer, nullptr);
    RELATE4* top = relate4init(master);
    RELATE4* join = relate4createSlave(top, slave, "STRZERO(N,10)", d4tag(slave, "N_TAG"));
    ASSERT_NE(join, nullptr);
    relate4type(join, relate4scan);
    relate4errorAction(join, relate4skipRec);
    const auto walk = [&] {
        std::vector<std::pair<int, int>> pairs; // master N, slave V
        for (int rc = relate4top(top); rc == r4success; rc = relate4skip(top, 1))
            pairs.emplace_back(f4int(d4field(master, "N")), f4int(d4field(slave, "V")));
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    };
    std::vector<std::pair<int, int>> expected;
    for (int n = 1; n <= 10; ++n)
        expected.emplace_back(n, n);
    ASSERT_EQ(walk(), expected);
    ASSERT_EQ(walk(), expected) << "the second walk looks up without the lock";

    ASSERT_EQ(d4go(writer, 3), r4success);
    f4assignInt(d4field(writer, "N"), 99); // master 3 has no slave now
    ASSERT_EQ(d4flush(writer), r4success) << error4text(&writing.code);
    ASSERT_EQ(Append(writer, "second five", 5), r4success) << error4text(&writing.code);
    f4assignInt(d4field(writer, "V"), 55);
    ASSERT_EQ(d4flush(writer), r4success) << error4text(&writing.code);
    ASSERT_EQ(d4go(writer, 8), r4success);
    d4delete(writer); // leaves the tag (.NOT. DELETED())
    ASSERT_EQ(d4flush(writer), r4success) << error4text(&writing.code);
    expected = {{1, 1}, {2, 2}, {4, 4}, {5, 5}, {5, 55}, {6, 6}, {7, 7}, {9, 9}, {10, 10}};
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(walk(), expected);
    relate4free(top, 0);
}

// A connection that changed no key still writes the row count when it
// closes after others appended. It must leave the index version where the
// last writer put it: moved back, a reader still at that older version
// would take its cached nodes and its older idea of the file's length for
// current, miss the new rows and, writing, put nodes over the writer's.
TEST(AConnectionThatChangedNoKey, leavesTheIndexVersionWhereTheLastWriterPutIt)
{
    std::string path = NewTable(ScratchDir(), 20);
    const std::string indexPath = xbase::IndexPathOf(path);
    auto version = [&] {
        unsigned char bytes[4] = {};
        std::FILE* file = std::fopen(indexPath.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (file)
        {
            std::fseek(file, 8, SEEK_SET); // big-endian, moved on by every write of nodes
            EXPECT_EQ(std::fread(bytes, 1, 4, file), 4u);
            std::fclose(file);
        }
        return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    };
    Engine idle, reader, writer;
    DATA4* still = d4open(&idle.code, path.c_str());
    DATA4* looking = d4open(&reader.code, path.c_str());
    ASSERT_NE(still, nullptr);
    ASSERT_NE(looking, nullptr);
    d4tagSelect(looking, d4tag(looking, "NAME_TAG"));
    ASSERT_EQ(d4seek(looking, "ROW 12"), r4success); // caches the tree as it is now
    const std::uint32_t before = version();

    DATA4* adding = d4open(&writer.code, path.c_str());
    ASSERT_NE(adding, nullptr);
    for (int i = 1; i <= 200; ++i) // enough keys to add pages to every tag
        ASSERT_EQ(Append(adding, "new row " + std::to_string(i), 100 + i), r4success) << error4text(&writer.code);
    ASSERT_EQ(d4close(adding), r4success);
    const std::uint32_t written = version();
    ASSERT_GT(written, before);

    ASSERT_EQ(d4close(still), r4success) << error4text(&idle.code);
    EXPECT_EQ(version(), written);
    EXPECT_EQ(d4seek(looking, "NEW ROW 150"), r4success) << error4text(&reader.code);
    EXPECT_EQ(f4int(d4field(looking, "N")), 250);
    EXPECT_EQ(WalkN(looking).size(), 220u);
    ASSERT_EQ(Append(looking, "reader row", 5000), r4success) << error4text(&reader.code);
    EXPECT_EQ(WalkN(looking).size(), 221u);
    EXPECT_EQ(d4check(looking), r4success) << error4text(&reader.code);
}

// Two processes on one table take turns: one appends, deletes some of its
// rows and every few turns packs or reindexes; the other appends. In each
// turn a process finds by key every row either of them added and kept so
// far. At the end every live row is there exactly once and the index
// agrees with the rows.
TEST(TwoProcesses, findEachOthersRowsWhileOneOfThemPacksAndReindexes)
{
    const int rounds = 12, perRound = 30;
    std::string path = NewTable(ScratchDir(), 0);
    auto value = [&](int who, int round, int i) { return who * 1000000 + round * perRound + i; };
    auto kept = [](int who, int i) { return who != 1 || i % 4 != 0; };
    int toSecond[2], toFirst[2];
    ASSERT_EQ(::pipe(toSecond), 0);
    ASSERT_EQ(::pipe(toFirst), 0);
    auto child = [&](int who) {
        int in = who == 1 ? toFirst[0] : toSecond[0], out = who == 1 ? toSecond[1] : toFirst[1];
        for (int fd : {toSecond[0], toSecond[1], toFirst[0], toFirst[1]})
            if (fd != in && fd != out)
                ::close(fd); // a turn that never comes then reads the end of the pipe
        CODE4 code;
        code4init(&code);
        DATA4* data = d4open(&code, path.c_str());
        if (!data)
            ::_exit(10);
        d4tagSelect(data, d4tag(data, "N_TAG"));
        char key[16], token = 't';
        for (int round = 0; round < rounds; ++round)
        {
            if (who == 2 && ::read(in, &token, 1) != 1)
                ::_exit(15);
            for (int i = 0; i < perRound; ++i)
            {
                if (Append(data, "who " + std::to_string(who), value(who, round, i)) != r4success)
                    ::_exit(11);
                if (!kept(who, i))
                {
                    d4delete(data);
                    if (d4write(data, -1) != r4success)
                        ::_exit(12);
                }
            }
            if (who == 1 && round % 3 == 1 && (round % 2 ? Pack(data) : Reindex(data)) != r4success)
                ::_exit(14);
            // Every row either process added and kept so far, by its key.
            for (int other = 1; other <= 2; ++other)
                for (int r = 0; r <= round - (other > who ? 1 : 0); ++r)
                    for (int i = 0; i < perRound; ++i)
                    {
                        std::snprintf(key, sizeof key, "%010d", value(other, r, i));
                        int rc = d4seek(data, key);
                        if ((rc == r4success) != kept(other, i) || (rc == r4success && f4int(d4field(data, "N")) != value(other, r, i)))
                            ::_exit(13);
                    }
            bool last = round + 1 == rounds;
            if ((who == 1 || !last) && ::write(out, &token, 1) != 1)
                ::_exit(15);
            if (who == 1 && !last && ::read(in, &token, 1) != 1)
                ::_exit(15);
        }
        code4initUndo(&code);
        ::_exit(0);
    };
    pid_t pids[2];
    for (int who = 1; who <= 2; ++who)
    {
        pids[who - 1] = ::fork();
        ASSERT_GE(pids[who - 1], 0);
        if (pids[who - 1] == 0)
            child(who);
    }
    for (int fd : {toSecond[0], toSecond[1], toFirst[0], toFirst[1]})
        ::close(fd);
    for (pid_t pid : pids)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 append, 12 delete, 13 seek, 14 pack or reindex, 15 turn";
    }
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    std::vector<int> want;
    for (int who = 1; who <= 2; ++who)
        for (int round = 0; round < rounds; ++round)
            for (int i = 0; i < perRound; ++i)
                if (kept(who, i))
                    want.push_back(value(who, round, i));
    EXPECT_EQ(WalkN(data), want);
}

// A table closed here and opened again after another connection changed it
// (rows appended past the index's old end, the index rebuilt in a new file,
// the rows packed, the files removed and made anew) reads what the files
// hold now: every live row is found through each tag, and the tags agree
// with the rows.
TEST(AReopenedTable, readsTheIndexAsAnotherConnectionLeftItAfterItWasClosed)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> change;
        int rows; // live rows afterwards
    };
    const Case cases[] = {
        {"rows appended",
         [](const std::string& path) {
             Engine other;
             DATA4* data = d4open(&other.code, path.c_str());
             ASSERT_NE(data, nullptr);
             for (int i = 301; i <= 1500; ++i)
                 ASSERT_EQ(Append(data, "row " + std::to_string(i), i), r4success);
             d4close(data);
         },
         1500},
        {"index rebuilt",
         [](const std::string& path) {
             Engine other;
             DATA4* data = d4open(&other.code, path.c_str());
             ASSERT_NE(data, nullptr);
             ASSERT_EQ(Append(data, "row 301", 301), r4success);
             ASSERT_EQ(d4reindex(data), r4success);
             d4close(data);
         },
         301},
        {"rows packed",
         [](const std::string& path) {
             Engine other;
             DATA4* data = d4open(&other.code, path.c_str());
             ASSERT_NE(data, nullptr);
             for (long r = 1; r <= 100; ++r)
             {
                 ASSERT_EQ(d4go(data, r), r4success);
                 d4delete(data);
                 ASSERT_EQ(d4write(data, r), r4success);
             }
             ASSERT_EQ(d4pack(data), r4success);
             d4close(data);
         },
         200},
        {"made anew",
         [](const std::string& path) {
             for (const char* extension : {".dbf", ".cdx", ".fpt"})
                 std::filesystem::remove(path + extension);
             Engine other;
             DATA4* data = d4create(&other.code, path.c_str(), kFields, kTags);
             ASSERT_NE(data, nullptr);
             for (int i = 1; i <= 40; ++i)
                 ASSERT_EQ(Append(data, "row " + std::to_string(i), i), r4success);
             d4close(data);
         },
         40},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = NewTable(ScratchDir(), 300, ("r" + std::to_string(k++)).c_str());
        Engine mine;
        for (int round = 0; round < 2; ++round)
        {
            // Read through every tag, then closed: its files stay as they are.
            DATA4* data = d4open(&mine.code, path.c_str());
            ASSERT_NE(data, nullptr) << error4text(&mine.code);
            d4tagSelect(data, d4tag(data, "N_TAG"));
            long walked = 0;
            for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
                ++walked;
            EXPECT_EQ(walked, round == 0 ? 300 : c.rows);
            d4close(data);
            if (round == 0)
                c.change(path);
        }
        DATA4* data = d4open(&mine.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&mine.code);
        EXPECT_EQ(d4check(data), r4success);
        const int first = c.rows == 200 ? 101 : 1, last = c.rows == 200 ? 300 : c.rows;
        d4tagSelect(data, d4tag(data, "N_TAG"));
        for (int n = first; n <= last; ++n)
        {
            char key[16];
            std::snprintf(key, sizeof key, "%010d", n);
            ASSERT_EQ(d4seek(data, key), r4success) << n;
            ASSERT_EQ(f4int(d4field(data, "N")), n);
        }
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        ASSERT_EQ(d4seek(data, ("ROW " + std::to_string(last)).c_str()), r4success);
        d4close(data);
    }
}

// Seeks that land near the one before start from the path it took; each
// must still find what a seek from the root finds, in both tag kinds
// (every row, live rows only), through this connection's appends, deletes
// and rewrites (leaves split) and another connection's.
TEST(ASeekNearTheOneBefore, findsWhatASeekFromTheRootFindsThroughEveryChange)
{
    const std::string path = ScratchDir() + "/near";
    const FIELD4INFO fields[] = {{"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"N_TAG", "N", nullptr, 0, 0},
                             {"N_LIVE", "N", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    Engine seeking, writing;
    DATA4* data = d4create(&seeking.code, path.c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&seeking.code);
    struct Row
    {
        int n;
        bool deleted;
    };
    std::vector<Row> rows; // by record number - 1
    std::mt19937 random(5);
    constexpr int kKeys = 4000;
    const auto append = [&](DATA4* to, int n) {
        d4appendStart(to);
        d4blank(to);
        f4assignInt(d4field(to, "N"), n);
        ASSERT_EQ(d4append(to), r4success);
        rows.push_back({n, false});
    };
    for (int i = 0; i < 12000; ++i)
        append(data, int(random() % kKeys));
    DATA4* other = d4open(&writing.code, path.c_str());
    ASSERT_NE(other, nullptr) << error4text(&writing.code);

    // The first entry at or after (n, after + 1) in (key, row) order, or 0.
    const auto expected = [&](bool live, int n, long after) {
        long best = 0;
        for (long r = 1; r <= long(rows.size()); ++r)
        {
            const Row& row = rows[std::size_t(r - 1)];
            if ((live && row.deleted) || row.n < n || (row.n == n && r <= after))
                continue;
            if (!best || row.n < rows[std::size_t(best - 1)].n || (row.n == rows[std::size_t(best - 1)].n && r < best))
                best = r;
        }
        return best;
    };
    int key = 0, seeks = 0;
    for (int step = 0; step < 2000; ++step)
    {
        const unsigned what = random() % 20;
        if (what < 14)
        {
            // Mostly a little above the last key, as a relation's seeks go.
            key = what < 11 ? (key + int(random() % 6)) % kKeys : int(random() % (kKeys + 10));
            const bool live = random() % 2 == 0;
            d4tagSelect(data, d4tag(data, live ? "N_LIVE" : "N_TAG"));
            const long want = expected(live, key, 0);
            const int rc = d4seekDouble(data, key);
            ++seeks;
            if (!want)
            {
                ASSERT_EQ(rc, r4eof) << "key " << key;
                continue;
            }
            ASSERT_EQ(rc, rows[std::size_t(want - 1)].n == key ? r4success : r4after) << "key " << key;
            ASSERT_EQ(d4recNo(data), want) << "key " << key << (live ? " through the live tag" : "");
            // The rows after it with the same key, one seek each.
            for (long at = want; rc == r4success && random() % 3 != 0;)
            {
                const long next = expected(live, key, at);
                const bool same = next && rows[std::size_t(next - 1)].n == key;
                const int again = d4seekNextDouble(data, key);
                ASSERT_EQ(again, !next ? r4eof : same ? r4success : r4after) << "after row " << at;
                if (!next)
                    break;
                ASSERT_EQ(d4recNo(data), next) << "after row " << at;
                if (!same)
                    break;
                at = next;
            }
        }
        else if (what < 16)
            append(random() % 2 ? data : other, int(random() % kKeys));
        else
        {
            // A delete, a recall or a new key for a row, by either connection.
            DATA4* by = random() % 2 ? data : other;
            const long r = 1 + long(random() % rows.size());
            Row& row = rows[std::size_t(r - 1)];
            ASSERT_EQ(d4go(by, r), r4success);
            if (what == 16)
            {
                row.n = int(random() % kKeys);
                f4assignInt(d4field(by, "N"), row.n);
            }
            else if (row.deleted)
                d4recall(by);
            else
                d4delete(by);
            if (what != 16)
                row.deleted = !row.deleted;
            ASSERT_EQ(d4flush(by), r4success) << error4text(d4code(by));
        }
    }
    EXPECT_GT(seeks, 1000);
    EXPECT_EQ(d4check(data), r4success) << error4text(&seeking.code);
}

// Expressions read in their short forms (a bare number column, joined
// zero-padded number columns) answer as their longer forms do, also once
// another connection removed a column they read.
TEST(AShortFormOfAnExpression, answersAsItsLongFormAlsoAfterAnotherConnectionRemovedItsColumn)
{
    std::string path = NewTable(ScratchDir(), 6);
    Engine first, second;
    DATA4 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwice(path, first, second, a, b));
    for (long row = 1; row <= 6; ++row)
    {
        ASSERT_EQ(d4go(b, row), r4success);
        f4assignDouble(d4field(b, "SPARE"), row == 4 ? -30.0 : double(row * 111));
        ASSERT_EQ(d4write(b, row), r4success);
    }
    const char* shortTexts[] = {"STRZERO(N, 4) + STRZERO(SPARE, 3)", "STRZERO(SPARE, 2) + STRZERO(N, 3) + STRZERO(ID, 2)"};
    const char* longTexts[] = {"STRZERO(N, 4) + '' + STRZERO(SPARE, 3)", "STRZERO(SPARE, 2) + '' + STRZERO(N, 3) + STRZERO(ID, 2)"};
    EXPR4* shortNumber = expr4parse(b, "SPARE");
    EXPR4* longNumber = expr4parse(b, "SPARE + 0");
    std::vector<EXPR4*> shortText, longText;
    for (std::size_t i = 0; i < 2; ++i)
    {
        shortText.push_back(expr4parse(b, shortTexts[i]));
        longText.push_back(expr4parse(b, longTexts[i]));
        ASSERT_NE(shortText.back(), nullptr);
        ASSERT_NE(longText.back(), nullptr);
    }
    ASSERT_NE(shortNumber, nullptr);
    ASSERT_NE(longNumber, nullptr);
    const auto compare = [&](const char* when, bool spareThere) {
        for (long row = 1; row <= 6; ++row)
        {
            ASSERT_EQ(d4go(b, row), r4success);
            EXPECT_EQ(expr4double(shortNumber), expr4double(longNumber)) << when << " row " << row;
            for (std::size_t i = 0; i < 2; ++i)
            {
                std::string left, right;
                expr4vary(shortText[i], left);
                expr4vary(longText[i], right);
                EXPECT_EQ(left, right) << when << " row " << row << ": " << shortTexts[i];
                EXPECT_EQ(left.size(), std::size_t(expr4len(shortText[i]))) << when;
            }
            if (!spareThere)
            {
                // The removed column reads as empty: zero.
                EXPECT_EQ(expr4double(shortNumber), 0.0) << row;
                std::string text;
                expr4vary(shortText[0], text);
                EXPECT_EQ(text, "000" + std::to_string(row) + "000");
            }
            if (spareThere && row == 4)
            {
                std::string text;
                expr4vary(shortText[0], text);
                EXPECT_EQ(text, "0004-30");
                expr4vary(shortText[1], text);
                EXPECT_EQ(text, "**00404");
            }
        }
    };
    compare("before", true);
    const char* removed[] = {"SPARE", nullptr};
    ASSERT_EQ(d4removeFields(a, removed), r4success) << error4text(&first.code);
    ASSERT_EQ(d4go(b, 1), r4success); // follows the new files
    EXPECT_EQ(d4field(b, "SPARE"), nullptr);
    compare("after", false);
    for (EXPR4* expr : {shortNumber, longNumber})
        expr4free(expr);
    for (std::size_t i = 0; i < 2; ++i)
    {
        expr4free(shortText[i]);
        expr4free(longText[i]);
    }
    d4close(a);
    d4close(b);
}

// Memo columns another connection added or removed take part in the rows
// blanked, appended and read afterwards as the columns the table had from
// the start do: each new row's memos are its own, and a blank row has none.
TEST(AMemoColumn, addedOrRemovedByAnotherConnectionIsBlankedWrittenAndReadWithTheRows)
{
    std::string path = NewTable(ScratchDir(), 2);
    Engine first, second;
    DATA4 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwice(path, first, second, a, b));
    ASSERT_EQ(Append(b, "before", 3), r4success); // b's columns known, with their memo
    const FIELD4INFO added[] = {{"EXTRA", 'M', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4addFields(a, added), r4success) << error4text(&first.code);
    ASSERT_EQ(Append(b, "after", 4), r4success) << error4text(&second.code);
    ASSERT_NE(d4field(b, "EXTRA"), nullptr);
    f4memoAssign(d4field(b, "EXTRA"), "extra of after");
    ASSERT_EQ(d4write(b, 4), r4success) << error4text(&second.code);
    // A new row started from row 4 carries its memos over as its own.
    ASSERT_EQ(d4go(b, 4), r4success);
    ASSERT_EQ(d4appendStart(b), r4success);
    f4assign(d4field(b, "NAME"), "copy");
    ASSERT_EQ(d4append(b), r4success) << error4text(&second.code);
    f4memoAssign(d4field(b, "EXTRA"), "extra of the copy");
    ASSERT_EQ(d4write(b, 5), r4success) << error4text(&second.code);
    ASSERT_EQ(d4appendStart(b), r4success);
    d4blank(b);
    EXPECT_EQ(std::string(f4memoPtr(d4field(b, "EXTRA"))), "");
    EXPECT_EQ(std::string(f4memoPtr(d4field(b, "NOTE"))), "");
    f4assign(d4field(b, "NAME"), "blank");
    ASSERT_EQ(d4append(b), r4success) << error4text(&second.code);
    const char* removed[] = {"NOTE", nullptr};
    ASSERT_EQ(d4removeFields(a, removed), r4success) << error4text(&first.code);
    ASSERT_EQ(Append(b, "last", 7), r4success) << error4text(&second.code); // its NOTE is gone
    ASSERT_EQ(d4go(b, 7), r4success);
    EXPECT_EQ(d4field(b, "NOTE"), nullptr);
    f4memoAssign(d4field(b, "EXTRA"), "extra of last");
    ASSERT_EQ(d4write(b, 7), r4success) << error4text(&second.code);
    const struct
    {
        long row;
        const char* extra;
    } rows[] = {{3, ""}, {4, "extra of after"}, {5, "extra of the copy"}, {6, ""}, {7, "extra of last"}};
    Engine third;
    DATA4* c = d4open(&third.code, path.c_str());
    ASSERT_NE(c, nullptr);
    for (DATA4* data : {a, b, c})
        for (const auto& r : rows)
        {
            ASSERT_EQ(d4go(data, r.row), r4success);
            EXPECT_EQ(std::string(f4memoPtr(d4field(data, "EXTRA"))), r.extra) << r.row;
        }
    // The row copied from row 4 has a memo block of its own.
    ASSERT_EQ(d4go(c, 4), r4success);
    EXPECT_EQ(std::string(f4memoPtr(d4field(c, "EXTRA"))), "extra of after");
    d4close(c);
    d4close(a);
    d4close(b);
}

// A text column another connection changed to a number type keeps its
// object, which reads the row's value of the new type: read as text, it is
// that value's text, not the text of the row read before.
TEST(ATextColumn, changedToANumberTypeByAnotherConnectionReadsEachRowsNewValueAsText)
{
    const std::string path = ScratchDir() + "/retyped";
    const FIELD4INFO fields[] = {{"NAME", 'C', 20, 0, 0}, {"LABEL", 'C', 8, 0, 0}, {"N", 'I', 4, 0, 0},
                                 {nullptr, 0, 0, 0, 0}};
    {
        Engine engine;
        DATA4* data = d4create(&engine.code, path.c_str(), fields, nullptr);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        for (int i = 1; i <= 3; ++i)
        {
            d4appendStart(data);
            d4blank(data);
            f4assign(d4field(data, "NAME"), ("row " + std::to_string(i)).c_str());
            f4assign(d4field(data, "LABEL"), ("label " + std::to_string(i)).c_str());
            ASSERT_EQ(d4append(data), r4success);
        }
        d4close(data);
    }
    Engine first, second;
    DATA4 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwice(path, first, second, a, b));
    EXPR4* name = expr4parse(b, "NAME");
    EXPR4* label = expr4parse(b, "LABEL");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(label, nullptr);
    std::string text;
    for (long row = 1; row <= 3; ++row)
    {
        ASSERT_EQ(d4go(b, row), r4success);
        expr4vary(name, text);
        EXPECT_EQ(Trim(text.c_str()), "row " + std::to_string(row));
    }
    // NAME becomes a number column, LABEL a binary integer, each row given
    // its own value.
    const char* removed[] = {"NAME", "LABEL", nullptr};
    ASSERT_EQ(d4removeFields(a, removed), r4success) << error4text(&first.code);
    const FIELD4INFO retyped[] = {{"NAME", 'N', 6, 0, 0}, {"LABEL", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4addFields(a, retyped), r4success) << error4text(&first.code);
    for (long row = 1; row <= 3; ++row)
    {
        ASSERT_EQ(d4go(a, row), r4success);
        f4assignDouble(d4field(a, "NAME"), double(row * 111));
        f4assignInt(d4field(a, "LABEL"), int(-row));
        ASSERT_EQ(d4write(a, row), r4success);
    }
    for (long row = 1; row <= 3; ++row)
    {
        ASSERT_EQ(d4go(b, row), r4success);
        ASSERT_EQ(f4type(d4field(b, "NAME")), 'N');
        ASSERT_EQ(f4type(d4field(b, "LABEL")), 'I');
        expr4vary(name, text);
        EXPECT_EQ(text, std::string(f4str(d4field(b, "NAME")))) << row;
        EXPECT_EQ(text, "   " + std::to_string(row * 111)) << row; // right-aligned in six bytes
        expr4vary(label, text);
        EXPECT_EQ(text, std::to_string(-row)) << row;
    }
    expr4free(name);
    expr4free(label);
    d4close(a);
    d4close(b);
}

// A row blanked after another connection changed the columns has the new
// columns' blank values, also when the rows stay as long as they were.
TEST(ABlankRow, hasTheBlankValuesOfTheColumnsAnotherConnectionChangedTo)
{
    std::string path = NewTable(ScratchDir(), 3);
    Engine first, second;
    DATA4 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwice(path, first, second, a, b));
    ASSERT_EQ(Append(b, "before", 4), r4success); // blanked with the columns as they were
    const char* removed[] = {"SPARE", nullptr}; // six bytes of blanks
    ASSERT_EQ(d4removeFields(a, removed), r4success) << error4text(&first.code);
    const FIELD4INFO added[] = {{"EXTRA", 'I', 4, 0, 0}, {"PAD", 'C', 2, 0, 0}, {nullptr, 0, 0, 0, 0}};
    ASSERT_EQ(d4addFields(a, added), r4success) << error4text(&first.code);
    ASSERT_EQ(Append(b, "after", 5), r4success) << error4text(&second.code);
    ASSERT_EQ(Append(b, "later", 6), r4success) << error4text(&second.code);
    // Blank as a connection that opened the table as it is now blanks.
    Engine third;
    DATA4* c = d4open(&third.code, path.c_str());
    ASSERT_NE(c, nullptr);
    for (DATA4* data : {b, c})
    {
        ASSERT_EQ(d4appendStart(data), r4success);
        d4blank(data);
    }
    EXPECT_EQ(b->record, c->record);
    d4close(c);
    for (DATA4* data : {a, b})
        for (long row : {5L, 6L})
        {
            ASSERT_EQ(d4go(data, row), r4success);
            ASSERT_NE(d4field(data, "EXTRA"), nullptr);
            EXPECT_EQ(f4int(d4field(data, "EXTRA")), 0) << row;
            EXPECT_EQ(Trim(f4str(d4field(data, "PAD"))), "") << row;
        }
    d4close(a);
    d4close(b);
}

// A look-up hint names its index by the index's identity: an index closed
// and another opened in its place (perhaps at the same address, from the
// same allocations) never takes it for its own, so a look-up with a hint
// kept from before answers as a look-up without one.
TEST(ALookUpHintKeptFromAClosedIndex, isNotTakenByAnIndexOpenedAfterIt)
{
    const std::string dir = ScratchDir();
    const std::string first = NewTable(dir, 200, "first");
    const std::string second = NewTable(dir, 0, "second");
    {
        // The same shape with other keys: N is twice the row number.
        Engine engine;
        DATA4* data = d4open(&engine.code, second.c_str());
        ASSERT_NE(data, nullptr);
        for (int i = 1; i <= 200; ++i)
            ASSERT_EQ(Append(data, "row " + std::to_string(i), 2 * i), r4success);
        d4close(data);
    }
    const auto key = [](int n) {
        std::string k = std::to_string(n);
        return std::string(10 - k.size(), '0') + k;
    };
    Engine engine;
    DATA4* data = d4open(&engine.code, first.c_str());
    ASSERT_NE(data, nullptr);
    xbase::MatchHint hint;
    std::vector<long> found;
    ASSERT_EQ(xbase::TagKeyMatches(d4tag(data, "N_TAG"), key(150), 10, xbase::Match::exact, found, &hint),
              r4success);
    ASSERT_EQ(found, std::vector<long>{150});
    std::vector<std::uint64_t> seen{xbase::IndexOf(data)->epoch};
    const INDEX4* closedAt = xbase::IndexOf(data);
    d4close(data);
    for (const std::string& path : {second, first, second})
    {
        data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr);
        const INDEX4* index = xbase::IndexOf(data);
        const bool sameAddress = index == closedAt;
        for (std::uint64_t epoch : seen)
            EXPECT_NE(index->epoch, epoch) << path << (sameAddress ? " (at the closed one's address)" : "");
        TAG4* tag = d4tag(data, "N_TAG");
        for (int n : {150, 152, 300})
        {
            std::vector<long> fresh, hinted;
            ASSERT_EQ(xbase::TagKeyMatches(tag, key(n), 10, xbase::Match::exact, fresh), r4success);
            xbase::MatchHint kept = hint;
            ASSERT_EQ(xbase::TagKeyMatches(tag, key(n), 10, xbase::Match::exact, hinted, &kept), r4success);
            EXPECT_EQ(hinted, fresh) << path << " " << n;
            EXPECT_EQ(fresh.size(), path == first && n > 200 ? 0u : 1u) << path << " " << n;
        }
        seen.push_back(index->epoch);
        closedAt = index;
        d4close(data);
    }
}

// A connection that rebuilds its index (reindex, a new index, added tags)
// gets a new file whose change number starts again: row blocks it read
// under the old file's numbers must not be trusted when the new one comes
// to the same number after other connections' rewrites.
TEST(ARowBlockReadBeforeItsConnectionRebuiltTheIndex, isNotTrustedWhenTheNewIndexReachesTheSameChangeNumber)
{
    struct Case
    {
        const char* name;
        std::function<int(DATA4*)> rebuild;
    };
    const TAG4INFO extra[] = {{"V_TAG", "V", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    const Case cases[] = {{"a reindex", [](DATA4* data) { return d4reindex(data); }},
                          {"a new index", [](DATA4* data) { return i4create(data, kTags); }},
                          {"a tag added", [&](DATA4* data) { return i4tagAdd(data, extra); }}};
    const std::string dir = ScratchDir();
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = NewTable(dir, 50, ("t" + std::to_string(n++)).c_str());
        Engine first, second;
        DATA4 *reader = nullptr, *writer = nullptr;
        OpenTwice(path, first, second, reader, writer);
        first.code.safety = 0;
        // Many shared rewrites move the old index's change number on.
        for (int i = 0; i < 40; ++i)
        {
            ASSERT_EQ(d4go(writer, 2), r4success);
            f4assignInt(d4field(writer, "V"), 1000 + i);
            ASSERT_EQ(d4write(writer, 2), r4success) << error4text(&second.code);
        }
        // Every row is read into the reader's blocks at that number.
        for (long row = 1; row <= 50; ++row)
            ASSERT_EQ(d4go(reader, row), r4success);
        const std::uint32_t readAt = xbase::IndexOf(reader)->SeqNow();
        ASSERT_EQ(c.rebuild(reader), r4success) << error4text(&first.code);
        // The other connection rewrites row 7 until the new index's number
        // is back where the blocks were read; row 7 is not read meanwhile.
        int value = 0, writes = 0;
        while (xbase::IndexOf(reader)->SeqNow() < readAt && writes < 10000)
        {
            ASSERT_EQ(d4go(writer, 7), r4success);
            f4assignInt(d4field(writer, "V"), value = -(++writes));
            ASSERT_EQ(d4write(writer, 7), r4success) << error4text(&second.code);
        }
        ASSERT_GT(writes, 0) << "the new index starts below the old number";
        ASSERT_EQ(xbase::IndexOf(reader)->SeqNow(), readAt);
        ASSERT_EQ(d4go(reader, 7), r4success);
        EXPECT_EQ(f4int(d4field(reader, "V")), value) << "after " << writes << " rewrites";
        d4close(writer);
        d4close(reader);
    }
}

} // namespace shared_changes_test
