// The change number another connection's row changes move, so that a cache
// of the rows can tell whether it is still current.
#include "TestSupport.h"

#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <functional>

namespace change_number_test {

using namespace xbtest;

namespace
{
const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0}, {"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// A change, and whether it moves the change number.
struct Case
{
    const char* what;
    std::function<void()> change;
    bool moves;
};

// Runs each change and checks the number of table against it.
template <std::size_t N> void ExpectMoves(DATA4* table, const Case (&cases)[N])
{
    for (const Case& c : cases)
    {
        const unsigned long before = i4changeNumber(table);
        c.change();
        if (c.moves)
            EXPECT_NE(i4changeNumber(table), before) << c.what;
        else
            EXPECT_EQ(i4changeNumber(table), before) << c.what;
    }
}
// A new table at path, opened by engine (null when it cannot be).
DATA4* CreateAndOpen(Engine& engine, const std::string& path)
{
    {
        Engine maker;
        if (d4close(d4create(&maker.code, path.c_str(), kFields, kTags)) != r4success)
            return nullptr;
    }
    return d4open(&engine.code, path.c_str());
}

// Appends rows named "row first" to "row last", each unlocked after when asked.
void AppendRows(DATA4* data, int first, int last, bool unlock)
{
    for (int i = first; i <= last; ++i)
    {
        ASSERT_EQ(d4appendStart(data), r4success);
        d4blank(data);
        f4assign(d4field(data, "NAME"), ("row " + std::to_string(i)).c_str());
        ASSERT_EQ(d4append(data), r4success);
        if (unlock)
        {
            ASSERT_EQ(d4unlock(data), r4success);
        }
    }
}
} // namespace

TEST(AChangeNumber, movesWithEveryRowChangeOfAnotherConnectionAndOnlyThen)
{
    const std::string path = ScratchDir() + "/t";
    Engine reader, writer;
    DATA4* mine = d4create(&reader.code, path.c_str(), kFields, kTags);
    ASSERT_NE(mine, nullptr) << error4text(&reader.code);
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_EQ(d4appendStart(mine), r4success);
        d4blank(mine);
        f4assign(d4field(mine, "NAME"), ("row " + std::to_string(i)).c_str());
        ASSERT_EQ(d4append(mine), r4success);
    }
    DATA4* theirs = d4open(&writer.code, path.c_str());
    ASSERT_NE(theirs, nullptr) << error4text(&writer.code);

    // Each change of the other connection, and whether it moves the number.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a read", [&] { ASSERT_EQ(d4go(theirs, 2), r4success); }, false},
        {"a column no tag holds",
         [&] {
             ASSERT_EQ(d4go(theirs, 2), r4success);
             f4assignInt(d4field(theirs, "N"), 7);
             ASSERT_EQ(d4write(theirs, 2), r4success);
         },
         true},
        {"a delete mark",
         [&] {
             ASSERT_EQ(d4go(theirs, 3), r4success);
             d4delete(theirs);
             ASSERT_EQ(d4write(theirs, 3), r4success);
         },
         true},
        {"a recall",
         [&] {
             ASSERT_EQ(d4go(theirs, 3), r4success);
             d4recall(theirs);
             ASSERT_EQ(d4write(theirs, 3), r4success);
         },
         true},
    };
    ExpectMoves(mine, cases);
    EXPECT_EQ(i4changeNumber(nullptr), 0ul);
}

// An exclusive opening holds its index pages back, so nothing moves in the
// file: its own row changes move its number all the same, reads do not.
TEST(AChangeNumber, movesWithEveryRowChangeOfAnExclusiveOpeningItself)
{
    Engine engine;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = CreateAndOpen(engine, ScratchDir() + "/x");
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    AppendRows(data, 1, 3, true);
    const auto rewrite = [&](long row, const std::function<void()>& change) {
        ASSERT_EQ(d4go(data, row), r4success);
        change();
        ASSERT_EQ(d4write(data, row), r4success);
        ASSERT_EQ(d4unlock(data), r4success);
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a read", [&] { ASSERT_EQ(d4go(data, 2), r4success); }, false},
        {"a seek", [&] {
             d4tagSelect(data, d4tag(data, "NAME_TAG"));
             ASSERT_EQ(d4seek(data, "row 2"), r4success);
             d4tagSelect(data, nullptr);
         }, false},
        {"a column no tag holds", [&] { rewrite(2, [&] { f4assignInt(d4field(data, "N"), 7); }); }, true},
        {"a tag's column", [&] { rewrite(1, [&] { f4assign(d4field(data, "NAME"), "first"); }); }, true},
        {"a delete mark", [&] { rewrite(3, [&] { d4delete(data); }); }, true},
        {"a recall", [&] { rewrite(3, [&] { d4recall(data); }); }, true},
    };
    ExpectMoves(data, cases);
    d4close(data);
}

// Another connection's rebuilt index starts its change number again, so
// that the number may come back to one a cache was stamped at while rows
// changed; the change epoch the opening reads it with never comes back. Its
// own appends and reads leave the epoch as it is, its removals move it.
TEST(AChangeEpoch, movesWhenAnIndexFileIsFollowedOrRowsAreRemovedAndNeverComesBack)
{
    const std::string path = ScratchDir() + "/e";
    Engine reader, writer;
    DATA4* mine = d4create(&reader.code, path.c_str(), kFields, kTags);
    ASSERT_NE(mine, nullptr) << error4text(&reader.code);
    const auto append = [&](DATA4* data, const char* name) {
        ASSERT_EQ(d4appendStart(data), r4success);
        d4blank(data);
        f4assign(d4field(data, "NAME"), name);
        ASSERT_EQ(d4append(data), r4success);
        ASSERT_EQ(d4unlock(data), r4success);
    };
    for (const char* name : {"a", "b", "c"})
        append(mine, name);
    DATA4* theirs = d4open(&writer.code, path.c_str());
    ASSERT_NE(theirs, nullptr) << error4text(&writer.code);
    const auto rewrite = [&](long row, int value) {
        ASSERT_EQ(d4go(theirs, row), r4success);
        f4assignInt(d4field(theirs, "N"), value);
        ASSERT_EQ(d4flush(theirs), r4success) << error4text(&writer.code);
    };
    const auto seek = [&](const char* name) {
        d4tagSelect(mine, d4tag(mine, "NAME_TAG"));
        EXPECT_EQ(d4seek(mine, name), r4success) << name;
        d4tagSelect(mine, nullptr);
    };
    rewrite(1, 1);
    seek("a");
    const unsigned long long first = i4changeEpoch(mine);
    EXPECT_NE(first, 0ull);
    append(mine, "d");
    seek("d");
    ASSERT_EQ(d4go(mine, 2), r4success);
    EXPECT_EQ(i4changeEpoch(mine), first) << "its own append and reads";

    const unsigned long seen = i4changeNumber(mine);
    ASSERT_EQ(d4reindex(theirs), r4success) << error4text(&writer.code);
    ASSERT_LT(i4changeNumber(theirs), seen);
    for (int value = 2; i4changeNumber(theirs) < seen; ++value)
        rewrite(2, value);
    ASSERT_EQ(i4changeNumber(theirs), seen);
    seek("b"); // follows the new index file
    ASSERT_EQ(i4changeNumber(mine), seen);
    ASSERT_EQ(d4recCount(mine), 4);
    const unsigned long long followed = i4changeEpoch(mine);
    EXPECT_GT(followed, first) << "the same number and count, after rows changed";

    d4close(theirs);
    ASSERT_EQ(d4go(mine, 3), r4success);
    d4delete(mine);
    ASSERT_EQ(d4flush(mine), r4success);
    ASSERT_EQ(d4pack(mine), r4success) << error4text(&reader.code);
    const unsigned long long packed = i4changeEpoch(mine);
    EXPECT_GT(packed, followed);
    ASSERT_EQ(d4zap(mine, 1, d4recCount(mine)), r4success) << error4text(&reader.code);
    EXPECT_GT(i4changeEpoch(mine), packed);
    EXPECT_EQ(i4changeEpoch(nullptr), 0ull);
    d4close(mine);
}

// A private table (temporary, exclusive) emptied in place keeps its files
// and its index objects: the epoch still moves.
TEST(AChangeEpoch, movesWhenAPrivateTableIsEmptiedInPlace)
{
    Engine engine;
    engine.code.createTemp = 1;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* work = d4create(&engine.code, nullptr, kFields, kTags);
    ASSERT_NE(work, nullptr) << error4text(&engine.code);
    for (const char* name : {"a", "b"})
    {
        ASSERT_EQ(d4appendStart(work), r4success);
        d4blank(work);
        f4assign(d4field(work, "NAME"), name);
        ASSERT_EQ(d4append(work), r4success);
    }
    const unsigned long long before = i4changeEpoch(work);
    EXPECT_NE(before, 0ull);
    ASSERT_EQ(d4zap(work, 1, 2), r4success) << error4text(&engine.code);
    EXPECT_EQ(d4recCount(work), 0);
    EXPECT_GT(i4changeEpoch(work), before);
    d4close(work);
}

// An opening holding every row with its writes held back (a bracket): its
// own row changes move its number, those of rows it appended inside too,
// since answers kept beside the rows are trusted while it holds.
TEST(AChangeNumber, movesWithEveryRowChangeOfAnOpeningHoldingEveryRowWithWritesHeldBack)
{
    Engine engine;
    DATA4* data = CreateAndOpen(engine, ScratchDir() + "/h");
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    AppendRows(data, 1, 3, true);
    ASSERT_EQ(d4optimize(data, 1), r4success);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    ASSERT_EQ(d4lockAll(data), r4success);
    AppendRows(data, 4, 5, false); // held back with their keys
    const auto rewrite = [&](long row, const std::function<void()>& change) {
        ASSERT_EQ(d4go(data, row), r4success);
        change();
        ASSERT_EQ(d4write(data, row), r4success);
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a read", [&] { ASSERT_EQ(d4go(data, 4), r4success); }, false},
        {"a column no tag holds", [&] { rewrite(2, [&] { f4assignInt(d4field(data, "N"), 7); }); }, true},
        {"a tag's column", [&] { rewrite(1, [&] { f4assign(d4field(data, "NAME"), "first"); }); }, true},
        {"a delete mark", [&] { rewrite(3, [&] { d4delete(data); }); }, true},
        {"a recall", [&] { rewrite(3, [&] { d4recall(data); }); }, true},
        {"a held row's column no tag holds", [&] { rewrite(5, [&] { f4assignInt(d4field(data, "N"), 9); }); }, true},
        {"a held row's tag column", [&] { rewrite(4, [&] { f4assign(d4field(data, "NAME"), "fourth"); }); }, true},
        {"a held row's delete mark", [&] { rewrite(5, [&] { d4delete(data); }); }, true},
    };
    ExpectMoves(data, cases);
    d4close(data);
}

} // namespace change_number_test
