// An index node keeps its entries flat (keys end to end, row numbers,
// children and counts side by side): every change and every search on it
// answers as a plain list of entries does.
#include "TestSupport.h"

#include "CompoundIndex.h"
#include "TreeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace index_node_test {

namespace
{

using xbase::Entry;
using xbase::Node;
using xbtest::TagEntries;

// The node holds exactly the model's entries, in order.
void ExpectSame(const Node& node, const std::vector<Entry>& model, int keyLen, const std::string& where)
{
    ASSERT_EQ(node.Size(), model.size()) << where;
    EXPECT_EQ(node.Empty(), model.empty()) << where;
    for (std::size_t i = 0; i < model.size(); ++i)
    {
        ASSERT_EQ(node.Key(i), model[i].key) << where << " entry " << i;
        ASSERT_EQ(std::string(node.KeyData(i), std::size_t(keyLen)), model[i].key) << where << " entry " << i;
        ASSERT_EQ(node.Recno(i), model[i].recno) << where << " entry " << i;
        ASSERT_EQ(node.Child(i), model[i].child) << where << " entry " << i;
        ASSERT_EQ(node.Dup(i), model[i].dup) << where << " entry " << i;
        ASSERT_EQ(node.Trail(i), model[i].trail) << where << " entry " << i;
    }
}

// Keys from a few letters, so that many are equal and row numbers decide.
std::string RandomKey(std::mt19937& random, int keyLen)
{
    std::string key(std::size_t(keyLen), ' ');
    const int used = std::uniform_int_distribution<int>(0, keyLen)(random);
    for (int i = 0; i < used; ++i)
        key[std::size_t(i)] = char('a' + random() % 3);
    return key;
}

struct NodeCase
{
    int keyLen;
    unsigned seed;
};

class AFlatIndexNode : public testing::TestWithParam<NodeCase>
{
};

TEST_P(AFlatIndexNode, changesAndSearchesAsAListOfEntries)
{
    const int keyLen = GetParam().keyLen;
    std::mt19937 random(GetParam().seed);
    std::vector<Node> nodes;
    nodes.emplace_back(keyLen); // moved as the list grows: entries go with it
    std::vector<Entry> model;
    std::size_t current = 0;
    for (int step = 0; step < 3000; ++step)
    {
        Node& node = nodes[current];
        const std::string key = RandomKey(random, keyLen);
        const std::uint32_t recno = std::uint32_t(random() % 50);
        const xbase::Target target{key, recno};
        const std::size_t expected = std::size_t(
            std::lower_bound(model.begin(), model.end(), target, xbase::EntryBefore) - model.begin());
        ASSERT_EQ(node.LowerIndex(node.Size(), target), expected) << "step " << step;
        if (!model.empty())
        {
            const std::size_t low = random() % model.size(), high = low + random() % (model.size() - low + 1);
            const std::size_t between = std::size_t(
                std::lower_bound(model.begin() + long(low), model.begin() + long(high), target, xbase::EntryBefore) -
                model.begin());
            ASSERT_EQ(node.LowerBetween(low, high, target), between) << "step " << step;
            const std::size_t i = random() % model.size();
            ASSERT_EQ(node.Before(i, target), xbase::EntryBefore(model[i], target)) << "step " << step;
        }
        if (expected > 0)
        {
            // From any entry after one below the target (as an insert goes
            // on from the one before), to the end or to an entry not below.
            const std::size_t from = 1 + random() % expected;
            ASSERT_EQ(node.GallopFrom(from, node.Size(), target), expected) << "step " << step;
            if (expected < model.size())
            {
                const std::size_t high = expected + random() % (model.size() - expected);
                ASSERT_EQ(node.GallopFrom(from, high, target), expected) << "step " << step;
            }
        }
        const unsigned what = random() % 16;
        std::string where = "step " + std::to_string(step) + " op " + std::to_string(what);
        if (what < 8 || model.empty())
        {
            // An insert where the key belongs (or, with equal keys, anywhere
            // among them as the row number says).
            const std::uint32_t child = std::uint32_t(random());
            node.Insert(expected, key.data(), recno, child);
            model.insert(model.begin() + long(expected), Entry{key, recno, child});
        }
        else if (what < 10)
        {
            // An append past the last entry (the list stays in order).
            const std::uint32_t child = std::uint32_t(random());
            Entry e{key, recno, child};
            if (xbase::EntryLess(e, model.back()))
                e = Entry{model.back().key, model.back().recno + 1, child};
            node.Append(e.key.data(), e.recno, child);
            model.push_back(e);
        }
        else if (what < 12)
        {
            const std::size_t pos = random() % model.size();
            node.Erase(pos);
            model.erase(model.begin() + long(pos));
        }
        else if (what == 12)
        {
            const std::size_t i = random() % model.size();
            const int dup = int(random() % std::uint32_t(keyLen + 1)), trail = int(random() % std::uint32_t(keyLen + 1));
            node.SetCounts(i, dup, trail);
            model[i].dup = std::uint8_t(dup);
            model[i].trail = std::uint8_t(trail);
        }
        else if (what == 13)
        {
            // An entry takes its neighbour's key and row number (the list
            // stays in order), as a parent takes its child's last entry.
            const std::size_t i = random() % model.size();
            const Entry from = i > 0 ? model[i - 1] : model.size() > 1 ? model[1] : Entry{key, recno, 0};
            node.SetEntry(i, from.key.data(), from.recno);
            model[i].key = from.key;
            model[i].recno = from.recno;
        }
        else
        {
            // A split: the tail moves to a new node (reserved or not), and the
            // walk goes on in one of the halves.
            const std::size_t keep = random() % (model.size() + 1);
            Node right(keyLen);
            if (what == 14)
                right.Reserve(model.size());
            node.MoveTail(keep, right);
            std::vector<Entry> tail(model.begin() + long(keep), model.end());
            model.resize(keep);
            if (what == 14)
                node.ShrinkTo(keep); // the room beyond what it keeps goes back
            ExpectSame(node, model, keyLen, where + " kept");
            ExpectSame(right, tail, keyLen, where + " moved");
            if (random() % 2)
            {
                nodes.push_back(std::move(right));
                current = nodes.size() - 1;
                model = std::move(tail);
            }
        }
        if (step % 100 == 99)
        {
            // A run of entries in order merged in at once, each after the
            // equal ones already there.
            std::vector<Entry> run;
            for (std::uint32_t n = random() % 40; n > 0; --n)
                run.push_back(Entry{RandomKey(random, keyLen), std::uint32_t(random() % 50), 0});
            std::sort(run.begin(), run.end(), xbase::EntryLess);
            nodes[current].MergeIn(
                run.size(), [&](std::size_t j) { return run[j].key.data(); }, [&](std::size_t j) { return run[j].recno; });
            for (const Entry& e : run)
                model.insert(std::upper_bound(model.begin(), model.end(), e, xbase::EntryLess), e);
            where += " merged";
        }
        ExpectSame(nodes[current], model, keyLen, where);
        if (HasFatalFailure())
            return;
    }
    // Entries appended to a node that had room reserved and to one that
    // grew step by step read back alike.
    Node reserved(keyLen), grown(keyLen);
    reserved.Reserve(model.size());
    for (const Entry& e : model)
    {
        reserved.Append(e.key.data(), e.recno, e.child);
        grown.Append(e.key.data(), e.recno, e.child);
    }
    std::vector<Entry> plain = model;
    for (Entry& e : plain)
        e.dup = e.trail = 0;
    ExpectSame(reserved, plain, keyLen, "reserved");
    ExpectSame(grown, plain, keyLen, "grown");
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, AFlatIndexNode,
                         testing::Values(NodeCase{1, 1}, NodeCase{4, 2}, NodeCase{8, 3}, NodeCase{10, 4}, NodeCase{23, 5},
                                         NodeCase{240, 6}),
                         [](const testing::TestParamInfo<NodeCase>& info) {
                             return "key" + std::to_string(info.param.keyLen);
                         });

} // namespace

namespace
{

const FIELD4INFO kRowFields[] = {{"NAME", 'C', 30, 0, 0}, {"SIZE", 'N', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kRowTags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"UNAME_TAG", "UPPER(NAME)", ".NOT. DELETED()", 0, 0},
                             {"SIZE_TAG", "SIZE", nullptr, 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};

// A name sharing its start with many others, of varying length (so that
// keys share leading bytes and drop trailing blanks).
std::string RowName(std::mt19937& random)
{
    static const char* const kStarts[] = {"holiday", "holiday 2019", "beach", "b", "mountain river"};
    std::string name = kStarts[random() % 5];
    if (random() % 3)
        name += " " + std::to_string(random() % 2000);
    return name;
}

int AppendRow(DATA4* data, std::mt19937& random)
{
    if (int rc = d4appendStart(data); rc != r4success)
        return rc;
    d4blank(data);
    f4assign(d4field(data, "NAME"), RowName(random).c_str());
    f4assignDouble(d4field(data, "SIZE"), double(random() % 500));
    return d4append(data);
}

// Every cached leaf whose sizes are kept holds the stored bytes, greatest
// row number and per-key counts that measuring it afresh gives; answers
// how many leaves were compared.
int ExpectLeavesMeasureAsKept(DATA4* data)
{
    INDEX4* index = xbase::IndexOf(data);
    int compared = 0;
    for (auto& slot : index->cache)
    {
        Node* node = slot.get();
        if (!node || !node->Leaf() || !node->sizeKnown || node->tree == &index->directory)
            continue;
        const std::size_t keyBytes = node->keyBytes;
        const std::uint32_t maxRec = node->maxRec;
        std::vector<std::pair<int, int>> counts;
        for (std::size_t i = 0; i < node->Size(); ++i)
            counts.emplace_back(node->Dup(i), node->Trail(i));
        INDEX4::Measure(*node);
        EXPECT_EQ(keyBytes, node->keyBytes) << "leaf at " << node->offset;
        EXPECT_EQ(maxRec, node->maxRec) << "leaf at " << node->offset;
        for (std::size_t i = 0; i < node->Size(); ++i)
            EXPECT_EQ(counts[i], std::make_pair(int(node->Dup(i)), int(node->Trail(i))))
                << "leaf at " << node->offset << " entry " << i;
        ++compared;
    }
    return compared;
}

} // namespace

// Leaves filled by held keys merged in order, by single inserts and by
// rewritten keys, and split as they fill, keep the sizes a fresh measure
// gives; the table checks against its rows.
TEST(TheLeavesOfATagChangedByInserts, keepTheSizesAndCountsAFreshMeasureGives)
{
    xbtest::Engine engine;
    const std::string dir = xbtest::ScratchDir();
    std::filesystem::create_directories(dir);
    DATA4* data = d4create(&engine.code, (dir + "/t").c_str(), kRowFields, kRowTags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    std::mt19937 random(7);
    ASSERT_EQ(d4lockAll(data), r4success);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(AppendRow(data, random), r4success);
    ASSERT_EQ(d4flush(data), r4success);
    EXPECT_GT(ExpectLeavesMeasureAsKept(data), 20);
    ASSERT_EQ(d4optimizeWrite(data, 0), r4success);
    ASSERT_EQ(d4unlock(data), r4success);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(AppendRow(data, random), r4success);
    for (int i = 0; i < 600; ++i)
    {
        ASSERT_EQ(d4go(data, long(1 + random() % 4500)), r4success);
        f4assign(d4field(data, "NAME"), RowName(random).c_str());
        if (i % 5 == 0)
            d4delete(data);
        ASSERT_EQ(d4write(data, -1), r4success);
    }
    EXPECT_GT(ExpectLeavesMeasureAsKept(data), 20);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4close(data);
}

namespace
{

// Appends the rows of a seed: names from RowName, and sizes drawn from a
// few values, so that long runs of equal keys are told apart by row number.
int AppendRows(DATA4* data, std::mt19937& random, int rows, int sizes, bool lookEach)
{
    for (int i = 0; i < rows; ++i)
    {
        if (int rc = d4appendStart(data); rc != r4success)
            return rc;
        d4blank(data);
        f4assign(d4field(data, "NAME"), RowName(random).c_str());
        f4assignDouble(d4field(data, "SIZE"), double(random() % unsigned(sizes)));
        if (int rc = d4append(data); rc != r4success)
            return rc;
        // A look-up through every tag puts each held key in by itself.
        if (lookEach)
            for (const char* tag : {"NAME_TAG", "UNAME_TAG", "SIZE_TAG"})
                if (t4lookN(d4tag(data, tag), "m", 1) < 0)
                    return -1;
    }
    return r4success;
}

} // namespace

// Held keys merged in order into the leaves of a tree, a run of them into
// one leaf at once, leave each tag holding the entries that putting them in
// one by one leaves: in the middle, past the end, before the start, many
// equal keys in one leaf, and after the file is opened again.
TEST(HeldKeysMergedInRuns, leaveEachTagAsInsertingThemOneByOne)
{
    xbtest::Engine engine;
    const std::string dir = xbtest::ScratchDir();
    std::filesystem::create_directories(dir);
    struct Phase
    {
        int rows, sizes;
    } phases[] = {{2500, 400}, {4000, 3}, {300, 1000}, {1200, 1}};
    DATA4* tables[2] = {};
    for (int t = 0; t < 2; ++t)
    {
        tables[t] = d4create(&engine.code, (dir + "/r" + std::to_string(t)).c_str(), kRowFields, kRowTags);
        ASSERT_NE(tables[t], nullptr) << error4text(&engine.code);
        std::mt19937 random(11);
        for (const Phase& phase : phases)
        {
            ASSERT_EQ(d4lockAll(tables[t]), r4success);
            ASSERT_EQ(d4optimizeWrite(tables[t], 1), r4success);
            ASSERT_EQ(AppendRows(tables[t], random, phase.rows, phase.sizes, /*lookEach=*/t == 1), r4success);
            ASSERT_EQ(d4optimizeWrite(tables[t], 0), r4success);
            ASSERT_EQ(d4unlock(tables[t]), r4success);
            EXPECT_EQ(d4check(tables[t]), r4success) << error4text(&engine.code);
        }
    }
    for (const char* tag : {"NAME_TAG", "UNAME_TAG", "SIZE_TAG"})
    {
        SCOPED_TRACE(tag);
        const auto merged = TagEntries(tables[0], tag), single = TagEntries(tables[1], tag);
        EXPECT_EQ(merged.size(), std::size_t(2500 + 4000 + 300 + 1200));
        EXPECT_TRUE(merged == single);
        EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end()));
    }
    EXPECT_GT(ExpectLeavesMeasureAsKept(tables[0]), 20);
    const auto before = TagEntries(tables[0], "SIZE_TAG");
    d4close(tables[0]);
    d4close(tables[1]);
    DATA4* again = d4open(&engine.code, (dir + "/r0").c_str());
    ASSERT_NE(again, nullptr) << error4text(&engine.code);
    EXPECT_TRUE(TagEntries(again, "SIZE_TAG") == before);
    EXPECT_EQ(d4check(again), r4success) << error4text(&engine.code);
    d4close(again);
}

// A 4-byte integer key of a whole number takes it as it is; any other value
// is rounded to the nearest (halves to even) and held to the range. Each
// key reads as the one the rounded value gives.
TEST(AnIntegerKey, isTheRoundedValueHeldToTheRange)
{
    TAG4 tag;
    tag.keyType = 'I';
    const double values[] = {0.0, -0.0, 1.0, -1.0, 7.0, 123456789.0, -123456789.0, 2147483647.0, -2147483648.0,
                             2147483646.5, 2147483647.4, 2147483648.0, -2147483648.5, -2147483649.0, 1e300, -1e300,
                             0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, 3.7, -3.7, 1e-300};
    for (double value : values)
    {
        SCOPED_TRACE(value);
        char key[4];
        INDEX4::NumberKeyInto(&tag, value, key);
        const double r = std::nearbyint(value);
        const std::int32_t held = r >= 2147483647.0    ? 2147483647
                                  : r <= -2147483648.0 ? std::int32_t(-2147483647 - 1)
                                                       : std::int32_t(r);
        const std::uint32_t biased = std::uint32_t(held) ^ 0x80000000u;
        const unsigned char expected[4] = {static_cast<unsigned char>(biased >> 24),
                                           static_cast<unsigned char>(biased >> 16),
                                           static_cast<unsigned char>(biased >> 8), static_cast<unsigned char>(biased)};
        EXPECT_EQ(std::memcmp(key, expected, 4), 0);
        EXPECT_EQ(INDEX4::NumberKey(&tag, value), std::string(key, 4));
    }
}

} // namespace index_node_test
