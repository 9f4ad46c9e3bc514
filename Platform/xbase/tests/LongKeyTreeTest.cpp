// Tags of keys at the greatest length (two entries per interior node, a few
// per leaf) changed by two connections, with keys held back in a bracket,
// rewritten, deleted and sought between the changes: every node fits its
// page (a split leaf's half whose first key shared most of its bytes with
// the key before it stores them all again, and may overflow), every tag
// lists the rows a model of them gives, a unique tag refuses exactly the
// duplicates the model holds, and each seek arrives where the model says.
#include "TestSupport.h"

#include "CompoundIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace long_key_tree_test {

namespace
{

using namespace xbtest;

constexpr std::size_t kWide = 240;

struct ModelRow
{
    std::string name; // padded to kWide
    double n = 0;
    bool deleted = false;
};

// Names that share long beginnings, end in blanks or run the whole width,
// and differ in their last bytes.
std::string LongName(std::mt19937& random)
{
    const std::size_t used = random() % 3 == 0 ? kWide : std::size_t(200 + random() % 41);
    std::string name(used, 'k');
    const std::size_t changes = 1 + random() % 3;
    for (std::size_t i = 0; i < changes; ++i)
        name[used - 1 - random() % std::min<std::size_t>(used, 12)] = char('a' + random() % 4);
    if (random() % 5 == 0)
        name[random() % used] = char('a' + random() % 4);
    name.resize(kWide, ' ');
    return name;
}

std::vector<long> ModelWalk(const std::vector<ModelRow>& model, bool liveOnly)
{
    std::vector<long> rows;
    for (std::size_t i = 0; i < model.size(); ++i)
        if (!liveOnly || !model[i].deleted)
            rows.push_back(long(i + 1));
    std::stable_sort(rows.begin(), rows.end(),
                     [&](long a, long b) { return model[std::size_t(a - 1)].name < model[std::size_t(b - 1)].name; });
    return rows;
}

// Every node the index holds fits in its page as it would be written;
// answers how many were looked at.
int ExpectEveryNodeFits(DATA4* data, const char* who)
{
    INDEX4* index = xbase::IndexOf(data);
    int nodes = 0;
    if (!index)
    {
        ADD_FAILURE() << who << ": no index";
        return nodes;
    }
    for (auto& slot : index->cache)
        if (xbase::Node* node = slot.get(); node && node->tree && node->tree != &index->directory)
        {
            EXPECT_TRUE(index->Fits(node->tree, *node))
                << who << ": the " << (node->Leaf() ? "leaf" : "interior node") << " at " << node->offset << " of "
                << node->Size() << " entries overflows its page";
            ++nodes;
        }
    return nodes;
}

bool LiveDuplicate(const std::vector<ModelRow>& model, const std::string& name, long except)
{
    for (std::size_t i = 0; i < model.size(); ++i)
        if (long(i + 1) != except && !model[i].deleted && model[i].name == name)
            return true;
    return false;
}

class TagsOfKeysAtTheGreatestLength : public testing::TestWithParam<unsigned>
{
};

TEST_P(TagsOfKeysAtTheGreatestLength, fitTheirPagesAndListAndSeekAsAModelThroughChangesOfTwoConnections)
{
    const FIELD4INFO fields[] = {{"NAME", 'C', int(kWide), 0, 0}, {"N", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"LIVE_TAG", "NAME", ".NOT. DELETED()", r4unique, 0},
                             {"N_TAG", "N", nullptr, 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    Engine first, second;
    const std::string path = ScratchDir() + "/long";
    DATA4* a = d4create(&first.code, path.c_str(), fields, tags);
    ASSERT_NE(a, nullptr) << error4text(&first.code);
    DATA4* b = d4open(&second.code, path.c_str());
    ASSERT_NE(b, nullptr) << error4text(&second.code);
    std::mt19937 random(GetParam());
    std::vector<ModelRow> model;
    int checked = 0; // nodes checked to fit
    const auto append = [&](DATA4* data, Engine& engine) {
        ModelRow row{LongName(random), double(int(random() % 400) - 200) / 2, false};
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), row.name.c_str());
        f4assignDouble(d4field(data, "N"), row.n);
        const int rc = d4append(data);
        if (LiveDuplicate(model, row.name, 0))
            ASSERT_EQ(rc, r4unique) << "row " << model.size() + 1;
        else
        {
            ASSERT_EQ(rc, r4success) << error4text(&engine.code);
            model.push_back(row);
        }
    };
    const auto seekCheck = [&](DATA4* data, const std::string& prefix) {
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        const int rc = d4seekN(data, prefix.data(), int(prefix.size()));
        long want = 0;
        for (long row : ModelWalk(model, false))
            if (model[std::size_t(row - 1)].name.compare(0, prefix.size(), prefix) == 0)
            {
                want = row;
                break;
            }
        if (want)
        {
            EXPECT_EQ(rc, r4success) << prefix.size();
            EXPECT_EQ(d4recNo(data), want) << prefix.size();
        }
        else
            EXPECT_NE(rc, r4success) << prefix.size();
        d4tagSelect(data, nullptr);
    };
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // Appends held back in one connection's bracket.
        ASSERT_EQ(d4lockAll(a), r4success);
        ASSERT_EQ(d4optimizeWrite(a, 1), r4success);
        for (int i = 0; i < 150; ++i)
        {
            append(a, first);
            checked += ExpectEveryNodeFits(a, "after a held append");
            if (i % 37 == 0)
                seekCheck(a, model.back().name.substr(0, 200 + std::size_t(random() % 41)));
        }
        ASSERT_EQ(d4optimizeWrite(a, 0), r4success);
        checked += ExpectEveryNodeFits(a, "after the bracket's keys");
        ASSERT_EQ(d4unlock(a), r4success);
        // The other connection appends, rewrites and deletes one at a time.
        for (int i = 0; i < 120; ++i)
        {
            checked += ExpectEveryNodeFits(b, "after a single change");
            const unsigned what = random() % 4;
            if (what == 0 || model.empty())
            {
                append(b, second);
                continue;
            }
            const long row = long(1 + random() % model.size());
            ASSERT_EQ(d4go(b, row), r4success);
            if (what == 1)
            {
                if (model[std::size_t(row - 1)].deleted)
                    continue;
                d4delete(b);
                ASSERT_EQ(d4write(b, row), r4success) << error4text(&second.code);
                model[std::size_t(row - 1)].deleted = true;
            }
            else if (what == 2)
            {
                const std::string name = LongName(random);
                f4assign(d4field(b, "NAME"), name.c_str());
                const int rc = d4write(b, row);
                if (!model[std::size_t(row - 1)].deleted && LiveDuplicate(model, name, row))
                    EXPECT_EQ(rc, r4unique) << row;
                else
                {
                    ASSERT_EQ(rc, r4success) << error4text(&second.code);
                    model[std::size_t(row - 1)].name = name;
                }
            }
            else
            {
                const ModelRow& m = model[std::size_t(row - 1)];
                seekCheck(random() % 2 ? a : b, m.name.substr(0, 1 + random() % kWide));
            }
        }
        checked += ExpectEveryNodeFits(b, "after the single changes");
        for (DATA4* data : {a, b})
        {
            EXPECT_EQ(TagWalk(data, "NAME_TAG"), ModelWalk(model, false));
            EXPECT_EQ(TagWalk(data, "LIVE_TAG"), ModelWalk(model, true));
            EXPECT_EQ(d4check(data), r4success) << error4text(data == a ? &first.code : &second.code);
        }
        // Row look-ups by number.
        std::vector<double> values;
        for (double v = -101; v <= 101; v += 0.5)
            values.push_back(v);
        std::vector<long> rows(values.size(), -1);
        ASSERT_EQ(t4seekRowsDouble(d4tag(b, "N_TAG"), values.data(), long(values.size()), rows.data()), r4success);
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            long want = 0;
            for (std::size_t r = 0; r < model.size() && !want; ++r)
                if (model[r].n == values[i])
                    want = long(r + 1);
            EXPECT_EQ(rows[i], want) << values[i];
        }
    }
    EXPECT_GT(model.size(), 900u);
    EXPECT_GT(checked, 10000);
    d4close(b);
    d4close(a);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TagsOfKeysAtTheGreatestLength, testing::Values(11u, 12u, 9u, 31u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

} // namespace

} // namespace long_key_tree_test
