// An index node keeps its entries flat (keys end to end, row numbers,
// children and counts side by side): every change and every search on it
// answers as a plain list of entries does.
#include "CompoundIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using xbase::Entry;
using xbase::Node;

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
            ExpectSame(node, model, keyLen, where + " kept");
            ExpectSame(right, tail, keyLen, where + " moved");
            if (random() % 2)
            {
                nodes.push_back(std::move(right));
                current = nodes.size() - 1;
                model = std::move(tail);
            }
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
