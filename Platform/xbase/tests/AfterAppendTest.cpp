// A row just appended is a row like any other: a query run at once walks
// it, and a change written to it moves its index keys.
#include "TestSupport.h"

#include "CompoundIndex.h"

#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace after_append_test {

using namespace xbtest;

namespace
{
const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0},
                              {"GROUP", 'B', 8, 0, 0},
                              {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                          {"NAME_TAG", "UPPER(NAME)", ".NOT. DELETED()", 0, 0},
                          {"GROUP_TAG", "GROUP", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

int Append(DATA4* data, const char* name, double group)
{
    if (int rc = d4appendStart(data); rc != r4success)
        return rc;
    d4blank(data);
    f4assign(d4field(data, "NAME"), name);
    f4assignDouble(d4field(data, "GROUP"), group);
    return d4append(data);
}

// The names a filtered query walks.
std::set<std::string> Query(DATA4* data, const char* filter)
{
    std::set<std::string> names;
    RELATE4* relation = relate4init(data);
    EXPECT_EQ(relate4querySet(relation, filter), r4success);
    int rc = relate4top(relation);
    for (; rc == r4success; rc = relate4skip(relation, 1))
        names.insert(Trim(f4str(d4field(data, "NAME"))));
    EXPECT_EQ(rc, r4eof);
    relate4free(relation, 0);
    return names;
}

struct Mode
{
    const char* what;
    bool buffered;  // write buffering with every row locked
    const char* tag; // selected before the appends
};
} // namespace

class AJustAppendedRow : public ::testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        dir = ScratchDir();
        std::filesystem::create_directories(dir);
        data = d4create(&engine.code, (dir + "/t").c_str(), kFields, kTags);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        ASSERT_EQ(Append(data, "old", 1), r4success);
        if (GetParam().buffered)
        {
            ASSERT_EQ(d4lockAll(data), r4success);
            ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
        }
        d4tagSelect(data, GetParam().tag ? d4tag(data, GetParam().tag) : nullptr);
    }
    void TearDown() override
    {
        if (data)
            d4close(data);
    }
    Engine engine;
    std::string dir;
    DATA4* data = nullptr;
};

TEST_P(AJustAppendedRow, isWalkedByAQueryRunAtOnce)
{
    ASSERT_EQ(Append(data, "fresh", 2), r4success);
    EXPECT_EQ(Query(data, "GROUP = 2"), std::set<std::string>{"fresh"});
    ASSERT_EQ(Append(data, "second", 2), r4success);
    ASSERT_EQ(Append(data, "third", 3), r4success);
    EXPECT_EQ(Query(data, "GROUP = 2"), (std::set<std::string>{"fresh", "second"}));
    EXPECT_EQ(Query(data, "UPPER(NAME) = \"THIRD\""), std::set<std::string>{"third"});
    EXPECT_EQ(Query(data, ".NOT. DELETED()").size(), 4u);
}

TEST_P(AJustAppendedRow, takesItsRewrittenKeysIntoTheIndex)
{
    ASSERT_EQ(Append(data, "before", 5), r4success);
    const long row = d4recNo(data);
    f4assign(d4field(data, "NAME"), "after");
    f4assignDouble(d4field(data, "GROUP"), 6);
    ASSERT_EQ(d4write(data, row), r4success);
    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    EXPECT_EQ(d4seek(data, "AFTER"), r4success);
    EXPECT_EQ(d4recNo(data), row);
    EXPECT_NE(d4seek(data, "BEFORE"), r4success);
    d4tagSelect(data, d4tag(data, "GROUP_TAG"));
    EXPECT_EQ(d4seekDouble(data, 6), r4success);
    EXPECT_NE(d4seekDouble(data, 5), r4success);
    // Marked deleted right after its append, it leaves the filtered tags.
    ASSERT_EQ(Append(data, "gone", 7), r4success);
    d4delete(data);
    ASSERT_EQ(d4write(data, -1), r4success);
    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    EXPECT_NE(d4seek(data, "GONE"), r4success);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

INSTANTIATE_TEST_SUITE_P(Modes, AJustAppendedRow,
                         ::testing::Values(Mode{"plain", false, nullptr}, Mode{"byName", false, "NAME_TAG"},
                                           Mode{"buffered", true, nullptr}, Mode{"bufferedByID", true, "ID_ND_TAG"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A relation walks its master through the selected tag: in that tag's order
// and only over the rows the tag holds (a filtered tag leaves rows out); with
// no tag selected it walks every row in record order.
TEST(ARelation, walksTheRowsOfTheMastersSelectedTag)
{
    Engine engine;
    const std::string dir = ScratchDir();
    std::filesystem::create_directories(dir);
    DATA4* data = d4create(&engine.code, (dir + "/t").c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    for (const char* name : {"b", "a", "c"})
        ASSERT_EQ(Append(data, name, 1), r4success);
    ASSERT_EQ(d4go(data, 3), r4success);
    d4delete(data);
    ASSERT_EQ(d4write(data, -1), r4success);
    const auto walk = [&] {
        std::string names;
        RELATE4* relation = relate4init(data);
        EXPECT_EQ(relate4querySet(relation, "GROUP = 1"), r4success);
        for (int rc = relate4top(relation); rc == r4success; rc = relate4skip(relation, 1))
            names += Trim(f4str(d4field(data, "NAME")));
        relate4free(relation, 0);
        return names;
    };
    d4tagSelect(data, nullptr);
    EXPECT_EQ(walk(), "bac");
    d4tagSelect(data, d4tag(data, "NAME_TAG")); // live rows only
    EXPECT_EQ(walk(), "ab");
    d4close(data);
}

// The rows a shared opening keeps after reading them are found by row
// number among many, in runs and spread out alike; a row kept twice keeps
// its first place, and a cleared list finds none.
TEST(TheRowsKeptAfterAReading, areFoundByRowNumberAndForgottenWhenCleared)
{
    struct Case
    {
        const char* name;
        long first, step, count;
    };
    const Case cases[] = {{"a run", 1, 1, 5000}, {"spread out", 7, 4096, 3000}, {"far rows", 1L << 40, 1L << 20, 500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        xbase::RowOffsets kept;
        for (long k = 0; k < c.count; ++k)
            ASSERT_TRUE(kept.Insert(c.first + k * c.step, std::uint32_t(k * 10)));
        EXPECT_EQ(kept.Size(), std::size_t(c.count));
        EXPECT_FALSE(kept.Insert(c.first, 99));
        for (long k = 0; k < c.count; ++k)
        {
            const std::uint32_t* at = kept.Find(c.first + k * c.step);
            ASSERT_NE(at, nullptr) << "row " << c.first + k * c.step;
            EXPECT_EQ(*at, std::uint32_t(k * 10));
        }
        EXPECT_EQ(kept.Find(c.first + c.count * c.step), nullptr);
        if (c.step > 1)
        {
            EXPECT_EQ(kept.Find(c.first + 1), nullptr);
        }
        kept.Clear();
        EXPECT_EQ(kept.Size(), 0u);
        EXPECT_EQ(kept.Find(c.first), nullptr);
    }
}

// The place a key goes among a node's entries is std::lower_bound's, for
// every count of entries and every target, equal keys told by row number.
TEST(TheLowerIndexOfANodesEntries, isTheOneABinarySearchFinds)
{
    std::vector<xbase::Entry> entries;
    for (int i = 0; i < 9; ++i)
        entries.push_back(xbase::Entry{std::string(1, char('b' + i / 2 * 2)), std::uint32_t(10 + i % 2 * 10)});
    for (std::size_t n = 0; n <= entries.size(); ++n)
        for (char c = 'a'; c <= 'l'; ++c)
            for (std::uint32_t recno : {0u, 10u, 15u, 20u, 99u})
            {
                const std::string key(1, c);
                const xbase::Target target{key, recno};
                const auto expected = std::size_t(
                    std::lower_bound(entries.begin(), entries.begin() + long(n), target, xbase::EntryBefore) -
                    entries.begin());
                EXPECT_EQ(xbase::LowerIndex(entries, n, target), expected) << n << " " << c << " " << recno;
            }
}

} // namespace after_append_test
