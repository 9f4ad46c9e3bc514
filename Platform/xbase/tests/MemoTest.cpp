// Memo files: both block sizes, reuse of a memo's blocks, compression.
#include "TestSupport.h"

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace memo_test {

using namespace xbtest;

namespace
{

const FIELD4INFO kMemoFields[] = {
    {"NAME", 'C', 10, 0, 0}, {"NOTE", 'M', 4, 0, 0}, {"BLOB", 'X', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};

unsigned Be32(const std::string& bytes, std::size_t at)
{
    return unsigned(static_cast<unsigned char>(bytes[at])) << 24 | unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8 | unsigned(static_cast<unsigned char>(bytes[at + 3]));
}

std::string Memo(FIELD4* field) { return std::string(f4memoPtr(field), f4memoLen(field)); }

// The block size a memo file's header gives (bytes 6-7, big-endian).
unsigned BlockSizeOf(const std::string& fpt)
{
    return unsigned(static_cast<unsigned char>(fpt[6])) << 8 | static_cast<unsigned char>(fpt[7]);
}

// An empty table of the memo columns at path, closed again.
void CreateClosed(const std::string& path)
{
    Engine creating;
    DATA4* data = d4create(&creating.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    d4close(data);
}

// Appends a row for each note, in order; false when an append fails.
bool AppendNotes(DATA4* data, std::initializer_list<const char*> notes)
{
    for (const char* note : notes)
    {
        d4appendStart(data);
        d4blank(data);
        f4memoAssign(d4field(data, "NOTE"), note);
        if (d4append(data) != r4success)
            return false;
    }
    return true;
}

} // namespace

class AMemoFile : public ::testing::TestWithParam<int>
{
protected:
    // A new table of the memo columns with memo blocks of the test's size.
    DATA4* CreateTable(Engine& engine, std::string& path) const
    {
        engine.code.memSizeMemo = GetParam();
        path = ScratchDir() + "/m";
        return d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    }
};

TEST_P(AMemoFile, laysOutBlocksOfTheChosenSize)
{
    int blockSize = GetParam();
    Engine engine;
    engine.code.memSizeMemo = blockSize;
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    std::string text(1000, 'a');
    d4appendStart(data);
    d4blank(data);
    f4memoAssign(d4field(data, "NOTE"), text.c_str());
    f4memoAssignN(d4field(data, "BLOB"), "\0\1", 2);
    ASSERT_EQ(d4append(data), r4success);
    d4close(data);

    std::string fpt = ReadFile(path + ".fpt");
    unsigned firstBlock = (512 + blockSize - 1) / blockSize;
    unsigned noteBlocks = (8 + 1000 + blockSize - 1) / blockSize;
    unsigned blobBlocks = 1;
    EXPECT_EQ(fpt[6] * 256 + static_cast<unsigned char>(fpt[7]), blockSize);
    EXPECT_EQ(Be32(fpt, 0), firstBlock + noteBlocks + blobBlocks) << "next free block";
    EXPECT_EQ(fpt.size(), std::size_t(firstBlock + noteBlocks + blobBlocks) * blockSize);
    std::size_t note = std::size_t(firstBlock) * blockSize;
    EXPECT_EQ(Be32(fpt, note), 1u) << "a text memo";
    EXPECT_EQ(Be32(fpt, note + 4), 1000u);
    std::size_t blob = std::size_t(firstBlock + noteBlocks) * blockSize;
    EXPECT_EQ(Be32(fpt, blob), 0u) << "a binary memo";
    EXPECT_EQ(Be32(fpt, blob + 4), 2u);
}

TEST_P(AMemoFile, reusesAMemosBlocksWhenTheNewValueFits)
{
    Engine engine;
    engine.code.memSizeMemo = GetParam();
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    f4memoAssign(d4field(data, "NOTE"), std::string(600, 'x').c_str());
    ASSERT_EQ(d4append(data), r4success);
    auto size = std::filesystem::file_size(path + ".fpt");
    f4memoAssign(d4field(data, "NOTE"), "short");
    ASSERT_EQ(d4write(data), r4success);
    EXPECT_EQ(std::filesystem::file_size(path + ".fpt"), size);
    f4memoAssign(d4field(data, "NOTE"), std::string(5000, 'y').c_str());
    ASSERT_EQ(d4write(data), r4success);
    EXPECT_GT(std::filesystem::file_size(path + ".fpt"), size);
    d4go(data, 1);
    EXPECT_EQ(Memo(d4field(data, "NOTE")), std::string(5000, 'y'));
}

TEST_P(AMemoFile, compressesToTheLiveMemosAndKeepsEveryValue)
{
    Engine engine;
    engine.code.memSizeMemo = GetParam();
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    auto value = [](int row, int round) {
        return "row " + std::to_string(row) + " round " + std::to_string(round) + std::string(std::size_t(row * 37 % 700), 'z');
    };
    for (int row = 1; row <= 40; ++row)
    {
        d4appendStart(data);
        d4blank(data);
        f4memoAssign(d4field(data, "NOTE"), value(row, 0).c_str());
        if (row % 3 == 0)
            f4memoAssignN(d4field(data, "BLOB"), "\xff\x00\x01", 3);
        ASSERT_EQ(d4append(data), r4success);
    }
    // Growing every memo leaves the old blocks dead.
    for (int round = 1; round <= 3; ++round)
        for (int row = 1; row <= 40; ++row)
        {
            d4go(data, row);
            f4memoAssign(d4field(data, "NOTE"), (value(row, round) + std::string(std::size_t(round * 600), 'g')).c_str());
            if (row == 7)
                d4delete(data);
            ASSERT_EQ(d4write(data), r4success);
        }
    auto before = std::filesystem::file_size(path + ".fpt");
    ASSERT_EQ(d4memoCompress(data), r4success);
    auto after = std::filesystem::file_size(path + ".fpt");
    EXPECT_LT(after, before);
    std::uintmax_t live = (512 + GetParam() - 1) / GetParam() * GetParam();
    for (int row = 1; row <= 40; ++row)
    {
        ASSERT_EQ(d4go(data, row), r4success);
        std::string expected = value(row, 3) + std::string(1800, 'g');
        EXPECT_EQ(Memo(d4field(data, "NOTE")), expected) << row;
        EXPECT_EQ(Memo(d4field(data, "BLOB")), row % 3 == 0 ? std::string("\xff\x00\x01", 3) : std::string()) << row;
        EXPECT_EQ(d4deleted(data) != 0, row == 7);
        live += (8 + expected.size() + GetParam() - 1) / GetParam() * GetParam();
        if (row % 3 == 0)
            live += GetParam();
    }
    EXPECT_EQ(after, live) << "nothing but the live memos";
    EXPECT_EQ(error4code(&engine.code), 0) << error4text(&engine.code);
}

TEST_P(AMemoFile, readsEveryMemoBackWhateverTheLengthOfTheOneReadBefore)
{
    // A read asks for the bytes of the memo read before with the block
    // header: lengths around the least such read (504 bytes), longer and
    // shorter than the one before, beyond the most (64 KiB), and the last
    // memo of the file, read forwards, backwards and again.
    const std::size_t lengths[] = {1, 503, 504, 505, 5000, 4999, 5001, 3, 70000, 65536, 65537, 10, 200000, 9};
    Engine engine;
    std::string path;
    DATA4* data = CreateTable(engine, path);
    ASSERT_NE(data, nullptr);
    auto bytesOf = [](std::size_t length, std::size_t row) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = char((i * 7 + row * 13) & 0xFF);
        return bytes;
    };
    for (std::size_t row = 0; row < std::size(lengths); ++row)
    {
        d4appendStart(data);
        d4blank(data);
        const std::string bytes = bytesOf(lengths[row], row);
        f4memoAssignN(d4field(data, "BLOB"), bytes.data(), unsigned(bytes.size()));
        ASSERT_EQ(d4append(data), r4success);
    }
    d4close(data);
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    std::vector<std::size_t> order;
    for (std::size_t row = 0; row < std::size(lengths); ++row)
        order.push_back(row);
    for (std::size_t row = std::size(lengths); row-- > 0;)
        order.push_back(row);
    for (std::size_t row : {std::size_t(8), std::size_t(0), std::size_t(12), std::size_t(13), std::size_t(4)})
        order.push_back(row);
    for (std::size_t row : order)
    {
        ASSERT_EQ(d4go(data, long(row + 1)), r4success);
        EXPECT_EQ(Memo(d4field(data, "BLOB")), bytesOf(lengths[row], row)) << "row " << row;
        EXPECT_EQ(error4code(&engine.code), 0) << "row " << row;
    }
    // The same read into one buffer kept from row to row (its old bytes are
    // read over, never zeroed): each memo whole, nothing of the one before.
    MemoBytes kept;
    for (std::size_t row : order)
    {
        ASSERT_EQ(d4go(data, long(row + 1)), r4success);
        ASSERT_EQ(f4memoRead(d4field(data, "BLOB"), kept), r4success) << "row " << row;
        const std::string expected = bytesOf(lengths[row], row);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), expected) << "row " << row;
        EXPECT_EQ(error4code(&engine.code), 0) << "row " << row;
    }
    d4close(data);
}

TEST(AMemo, readIntoABufferIsTheColumnsMemoLoadedAssignedOrEmpty)
{
    Engine engine;
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(AppendNotes(data, {"a stored note", ""}));
    FIELD4* note = d4field(data, "NOTE");
    MemoBytes into(40, 'x');
    auto text = [&into] { return std::string(into.begin(), into.end()); };
    // Not yet loaded: from the file; already loaded: the column's bytes.
    ASSERT_EQ(d4go(data, 1), r4success);
    ASSERT_EQ(f4memoRead(note, into), r4success);
    EXPECT_EQ(text(), "a stored note");
    EXPECT_EQ(Memo(note), "a stored note");
    into.assign(3, 'y');
    ASSERT_EQ(f4memoRead(note, into), r4success);
    EXPECT_EQ(text(), "a stored note");
    // Assigned and not yet written: the assigned bytes, not the file's.
    f4memoAssign(note, "changed, unwritten");
    ASSERT_EQ(f4memoRead(note, into), r4success);
    EXPECT_EQ(text(), "changed, unwritten");
    ASSERT_EQ(d4write(data), r4success);
    // A row without a memo, and a column that is no memo, read as empty.
    ASSERT_EQ(d4go(data, 2), r4success);
    ASSERT_EQ(f4memoRead(note, into), r4success);
    EXPECT_TRUE(into.empty());
    into.assign(5, 'z');
    ASSERT_EQ(f4memoRead(d4field(data, "NAME"), into), r4success);
    EXPECT_TRUE(into.empty());
    ASSERT_EQ(d4go(data, 1), r4success);
    ASSERT_EQ(f4memoRead(note, into), r4success);
    EXPECT_EQ(text(), "changed, unwritten");
    EXPECT_EQ(error4code(&engine.code), 0) << error4text(&engine.code);
    d4close(data);
}

// A memo already loaded, empty or not, read into a buffer that has never
// held a byte (no memory of its own yet).
TEST(AMemo, loadedIsReadIntoABufferThatNeverHeldBytes)
{
    Engine engine;
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(AppendNotes(data, {"", "a stored note"}));
    FIELD4* note = d4field(data, "NOTE");
    for (const int row : {1, 2})
    {
        ASSERT_EQ(d4go(data, row), r4success);
        const std::string loaded = Memo(note);
        MemoBytes fresh;
        ASSERT_EQ(fresh.data(), nullptr);
        ASSERT_EQ(f4memoRead(note, fresh), r4success) << "row " << row;
        EXPECT_EQ(std::string(fresh.begin(), fresh.end()), loaded) << "row " << row;
    }
    EXPECT_EQ(error4code(&engine.code), 0) << error4text(&engine.code);
    d4close(data);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, AMemoFile, ::testing::Values(64, 512));

TEST(AMemo, givesAnEmptyMemoNoBlock)
{
    Engine engine;
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    f4memoAssign(d4field(data, "NOTE"), "");
    ASSERT_EQ(d4append(data), r4success);
    EXPECT_EQ(std::filesystem::file_size(path + ".fpt"), 512u);
    EXPECT_EQ(f4memoLen(d4field(data, "NOTE")), 0u);
}

TEST(AMemo, isCopiedNotSharedWhenARowIsAppendedFromAnother)
{
    Engine engine;
    std::string path = ScratchDir() + "/m";
    DATA4* data = d4create(&engine.code, path.c_str(), kMemoFields, nullptr);
    ASSERT_NE(data, nullptr);
    d4appendStart(data);
    d4blank(data);
    f4memoAssign(d4field(data, "NOTE"), "first");
    ASSERT_EQ(d4append(data), r4success);
    ASSERT_EQ(d4appendStart(data), r4success); // keeps the current values
    ASSERT_EQ(d4append(data), r4success);
    f4memoAssign(d4field(data, "NOTE"), "changed second");
    ASSERT_EQ(d4write(data), r4success);
    d4go(data, 1);
    EXPECT_EQ(Memo(d4field(data, "NOTE")), "first");
    d4go(data, 2);
    EXPECT_EQ(Memo(d4field(data, "NOTE")), "changed second");
}

// Memos written while the changes are held back (every row held, write
// buffering on) take their blocks from what the opening knows of the file;
// once it lets go, another connection's memos must never land on them, nor
// its own on the other's, and the header counts every block at the end.
TEST(AMemo, heldBackByOneConnectionNeverShareBlocksWithAnothers)
{
    std::string path = ScratchDir() + "/m";
    ASSERT_NO_FATAL_FAILURE(CreateClosed(path));
    Engine first, second;
    DATA4* a = d4open(&first.code, path.c_str());
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    d4optimizeWrite(a, 1);
    std::vector<std::string> expected;
    const auto add = [&](DATA4* data, std::size_t length) {
        const char fill = static_cast<char>('a' + expected.size() % 26);
        const std::string text = std::to_string(expected.size()) + std::string(length, fill);
        d4appendStart(data);
        d4blank(data);
        f4memoAssign(d4field(data, "NOTE"), text.c_str());
        ASSERT_EQ(d4append(data), r4success);
        expected.push_back(text);
    };
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(d4lockAll(a), r4success);
        for (std::size_t n : {10u, 700u, 1500u})
            add(a, n);
        // A rewrite while held names its memo's new block in the file at once.
        ASSERT_EQ(d4go(a, long(expected.size()) - 1), r4success);
        expected[expected.size() - 2] = "rewritten " + std::string(2000, 'r');
        f4memoAssign(d4field(a, "NOTE"), expected[expected.size() - 2].c_str());
        ASSERT_EQ(d4write(a, -1), r4success);
        ASSERT_EQ(d4unlock(a), r4success);
        for (std::size_t n : {20u, 900u})
            add(b, n);
    }
    for (DATA4* data : {a, b})
    {
        ASSERT_EQ(d4recCount(data), long(expected.size()));
        for (long row = 1; row <= long(expected.size()); ++row)
        {
            ASSERT_EQ(d4go(data, row), r4success);
            EXPECT_EQ(Memo(d4field(data, "NOTE")), expected[std::size_t(row - 1)]) << "row " << row;
        }
    }
    d4close(a);
    d4close(b);
    const std::string fpt = ReadFile(path + ".fpt");
    EXPECT_EQ(std::size_t(Be32(fpt, 0)) * BlockSizeOf(fpt), fpt.size()) << "the next free block is the end of the file";
}

// An exclusive opening holds its memo file's header to the flush: after it,
// the header counts every block, and the file reads back whole.
TEST(AMemo, heldBackByAnExclusiveOpeningAreCountedInTheHeaderAtTheFlush)
{
    std::string path = ScratchDir() + "/m";
    ASSERT_NO_FATAL_FAILURE(CreateClosed(path));
    Engine engine;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 40; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        f4memoAssign(d4field(data, "NOTE"), std::string(std::size_t(30 * i + 1), 'n').c_str());
        ASSERT_EQ(d4append(data), r4success);
    }
    ASSERT_EQ(d4flush(data), r4success);
    const std::string fpt = ReadFile(path + ".fpt");
    EXPECT_EQ(std::size_t(Be32(fpt, 0)) * BlockSizeOf(fpt), fpt.size());
    for (long row = 1; row <= 40; ++row)
    {
        ASSERT_EQ(d4go(data, row), r4success);
        EXPECT_EQ(f4memoLen(d4field(data, "NOTE")), unsigned(30 * (row - 1) + 1)) << row;
    }
    d4close(data);
}

// New memos of an opening whose changes are held back wait at the end of the
// memo file and go to it in large writes: they read back before and after
// they are written, a rewrite of one still waiting finds it, and after the
// close another connection reads every memo and the header counts the file.
TEST(AMemo, waitingAtTheEndOfTheFileReadsBackAndIsRewrittenAsOneWritten)
{
    std::string path = ScratchDir() + "/m";
    ASSERT_NO_FATAL_FAILURE(CreateClosed(path));
    std::vector<std::string> notes, blobs;
    {
        Engine engine;
        engine.code.accessMode = OPEN4DENY_RW;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr);
        const auto add = [&](std::size_t length) {
            const std::string note = std::to_string(notes.size()) + std::string(length, char('a' + notes.size() % 26));
            std::string blob = note;
            blob[blob.size() / 2] = '\0';
            d4appendStart(data);
            d4blank(data);
            f4memoAssign(d4field(data, "NOTE"), note.c_str());
            f4memoAssignN(d4field(data, "BLOB"), blob.data(), unsigned(blob.size()));
            ASSERT_EQ(d4append(data), r4success) << error4text(&engine.code);
            notes.push_back(note);
            blobs.push_back(blob);
        };
        // More than the blocks held at once (about 1 MiB), in sizes of one
        // block and of several.
        for (int i = 0; i < 3000; ++i)
            add(std::size_t(i % 7 == 0 ? 1900 : 40 + i % 300));
        // Read back while some still wait, the last ones first.
        for (long row : {3000L, 2999L, 1L, 1500L, 2998L})
        {
            ASSERT_EQ(d4go(data, row), r4success);
            EXPECT_EQ(Memo(d4field(data, "NOTE")), notes[std::size_t(row - 1)]) << row;
            EXPECT_EQ(Memo(d4field(data, "BLOB")), blobs[std::size_t(row - 1)]) << row;
        }
        for (int i = 0; i < 20; ++i)
            add(100);
        // Rewritten while waiting: in its own blocks (shorter) and in new ones (longer).
        const struct
        {
            long row;
            std::size_t length;
        } rewrites[] = {{3015, 10}, {3018, 5000}, {2, 3000}};
        for (const auto& r : rewrites)
        {
            ASSERT_EQ(d4go(data, r.row), r4success);
            notes[std::size_t(r.row - 1)] = "rewritten " + std::string(r.length, 'r');
            f4memoAssign(d4field(data, "NOTE"), notes[std::size_t(r.row - 1)].c_str());
            ASSERT_EQ(d4write(data, -1), r4success) << error4text(&engine.code);
        }
        for (int i = 0; i < 20; ++i)
            add(600);
        ASSERT_EQ(d4close(data), r4success);
    }
    Engine reading;
    DATA4* data = d4open(&reading.code, path.c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4recCount(data), long(notes.size()));
    for (long row = 1; row <= long(notes.size()); ++row)
    {
        ASSERT_EQ(d4go(data, row), r4success);
        ASSERT_EQ(Memo(d4field(data, "NOTE")), notes[std::size_t(row - 1)]) << row;
        ASSERT_EQ(Memo(d4field(data, "BLOB")), blobs[std::size_t(row - 1)]) << row;
    }
    d4close(data);
    const std::string fpt = ReadFile(path + ".fpt");
    EXPECT_EQ(std::size_t(Be32(fpt, 0)) * BlockSizeOf(fpt), fpt.size()) << "the next free block is the end of the file";
}

} // namespace memo_test
