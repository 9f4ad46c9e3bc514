// The fuzz entry points in a short smoke run: every fixture, then a few
// thousand mutations of them, with the outcome of each checked.
#include "TestSupport.h"

#include "Fuzz.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace fuzz_test {

using namespace xbtest;

namespace
{

std::string Le32(std::size_t n)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
}

// Fuzz inputs from the fixtures: the data and memo files' lengths, the data
// file, the memo file, the compound index.
std::vector<std::string> TableSeeds()
{
    std::vector<std::string> seeds;
    for (const char* stem : {"vfp_python", "ours64", "ours512", "ours_indexed"})
    {
        std::string base = std::string(LUMIO_TEST_DATA) + "/" + stem;
        std::string dbf = ReadFile(base + ".dbf");
        std::string fpt = ReadFile(base + ".fpt");
        std::string cdx = ReadFile(base + ".cdx");
        EXPECT_FALSE(dbf.empty()) << stem;
        seeds.push_back(Le32(dbf.size()) + Le32(fpt.size()) + dbf + fpt + cdx);
    }
    return seeds;
}

std::vector<std::string> ExpressionSeeds()
{
    std::vector<std::string> seeds;
    std::string all = ReadFile(std::string(LUMIO_TEST_DATA) + "/expressions.txt");
    std::size_t start = 0;
    while (start < all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            seeds.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return seeds;
}

xbase::FuzzOutcome RunTable(const std::string& input)
{
    return xbase::FuzzTableOnce(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

bool KnownOpenResult(int rc)
{
    return rc == 0 || rc == e4data || rc == e4field || rc == e4memo || rc == e4open || rc == e4read ||
           rc == r4noOpen;
}

} // namespace

TEST(TheFuzzEntry, readsEveryFixtureWhole)
{
    auto seeds = TableSeeds();
    long expectedRows[] = {3, 3, 3, 40};
    int expectedTags[] = {0, 0, 0, 3};
    for (std::size_t i = 0; i < seeds.size(); ++i)
    {
        auto outcome = RunTable(seeds[i]);
        EXPECT_EQ(outcome.openResult, 0) << i;
        EXPECT_EQ(outcome.rows, expectedRows[i]);
        EXPECT_EQ(outcome.rowsWalked, outcome.rows);
        EXPECT_EQ(outcome.tags, expectedTags[i]);
        EXPECT_EQ(outcome.tagEntries, expectedTags[i] ? 3 * 40 - 10 : 0) << "two full tags and one of live rows";
        if (i < 3)
        {
            EXPECT_GT(outcome.memoBytes, 0u);
        }
    }
    for (const auto& text : ExpressionSeeds())
    {
        auto outcome = xbase::FuzzExpressionOnce(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_EQ(outcome.expressionResult, 0) << text;
        EXPECT_EQ(outcome.rowsWalked, 3) << text;
    }
}

TEST(TheFuzzEntry, survivesMutatedTablesWithAnErrorOrAWholeWalk)
{
    auto seeds = TableSeeds();
    std::mt19937 random(20261216);
    const std::uint8_t interesting[] = {0x00, 0xFF, 0x7F, 0x80, 0x0D, 0x1A, ' ', '*', 'M', 'X', 'C', 'B'};
    int opened = 0, refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string input = seeds[random() % seeds.size()];
        int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && input.size() > 8; ++e)
        {
            // Half of the edits land in the headers, where the numbers are.
            std::size_t limit = random() % 2 ? std::min<std::size_t>(input.size(), 420) : input.size();
            if (random() % 3 == 0) // the index part of an indexed seed
                limit = input.size();
            std::size_t at = random() % limit;
            switch (random() % 5)
            {
            case 0: input[at] = static_cast<char>(random() & 0xFF); break;
            case 1: input[at] = static_cast<char>(interesting[random() % sizeof interesting]); break;
            case 2: input.resize(std::max<std::size_t>(at, 8)); break;
            case 3: input.insert(at, input.substr(at, random() % 64)); break;
            default: input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8))); break;
            }
        }
        auto outcome = RunTable(input);
        ASSERT_TRUE(KnownOpenResult(outcome.openResult)) << "round " << round << ": " << outcome.openResult;
        if (outcome.openResult == 0)
        {
            ++opened;
            ASSERT_EQ(outcome.rowsWalked, outcome.rows) << "round " << round;
            ASSERT_LE(outcome.longestMemo, outcome.memoFileSize) << "round " << round;
        }
        else
            ++refused;
    }
    // Both paths were taken: the run is not all refusals nor all passes.
    EXPECT_GT(opened, 100);
    EXPECT_GT(refused, 100);
}

TEST(TheFuzzEntry, survivesMutatedExpressionsWithAResultOrAnError)
{
    auto seeds = ExpressionSeeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(4711);
    const char pieces[] = "()\"'.,+-$<>=#!ANDORTUPLEFS0123456789 ->\x04";
    int parsed = 0, refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = seeds[random() % seeds.size()];
        int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            std::size_t at = random() % text.size();
            switch (random() % 3)
            {
            case 0: text.erase(at, 1 + random() % 3); break;
            case 1: text.insert(text.begin() + long(at), pieces[random() % (sizeof pieces - 1)]); break;
            default: text.insert(at, text.substr(at, random() % 12)); break;
            }
        }
        auto outcome = xbase::FuzzExpressionOnce(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        ASSERT_TRUE(outcome.expressionResult == 0 || outcome.expressionResult == e4expr ||
                    outcome.expressionResult == e4exprType)
            << text << ": " << outcome.expressionResult;
        if (outcome.expressionResult == 0)
        {
            ++parsed;
            ASSERT_EQ(outcome.rowsWalked, 3) << text;
        }
        else
            ++refused;
    }
    EXPECT_GT(parsed, 100);
    EXPECT_GT(refused, 100);
}

// Rounds of random changes by two connections (held-back brackets,
// exclusive phases, packs and reopenings among them) at the edge key widths
// and a few between: every answer agrees with the model.
TEST(TheFuzzEntry, writesAsItsModelSaysThroughRandomChangesOfTwoConnections)
{
    const unsigned widths[] = {1, 240, 2, 8, 9, 100, 239};
    long operations = 0;
    for (std::size_t round = 0; round < 3 * std::size(widths); ++round)
    {
        std::mt19937 random(unsigned(7000 + round));
        std::string input(4000, '\0');
        for (char& byte : input)
            byte = static_cast<char>(random() & 0xFF);
        input[0] = static_cast<char>(widths[round % std::size(widths)] - 1);
        input[1] = static_cast<char>(round % 3);
        const auto outcome =
            xbase::FuzzWritesOnce(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        EXPECT_EQ(outcome.mismatches, 0) << "round " << round << ": " << outcome.firstMismatch;
        operations += outcome.operations;
    }
    EXPECT_GT(operations, 10000);
}

// The corpus the long fuzz runs keep in the tree (Platform/xbase/fuzz/corpus):
// each input goes to the entry its first byte names, as in the fuzz target;
// the readers answer, and the writer agrees with its model.
TEST(TheFuzzEntry, answersEveryInputOfTheKeptCorpus)
{
    int runs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LUMIO_SOURCE_DIR) + "/Platform/xbase/fuzz/corpus"))
    {
        const std::string input = ReadFile(entry.path().string());
        if (input.empty())
            continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data()) + 1;
        const std::size_t size = input.size() - 1;
        switch (static_cast<unsigned char>(input[0]) % 3)
        {
        case 1: xbase::FuzzExpressionOnce(bytes, size); break;
        case 2:
        {
            const xbase::FuzzOutcome outcome = xbase::FuzzWritesOnce(bytes, size);
            EXPECT_EQ(outcome.mismatches, 0) << entry.path() << ": " << outcome.firstMismatch;
            break;
        }
        default: EXPECT_TRUE(KnownOpenResult(xbase::FuzzTableOnce(bytes, size).openResult)) << entry.path(); break;
        }
        ++runs;
    }
    EXPECT_GT(runs, 0);
}

} // namespace fuzz_test
