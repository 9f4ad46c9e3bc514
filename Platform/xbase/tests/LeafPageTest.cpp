// Leaf pages and the ends of trees: a leaf is encoded as writing each entry
// and key byte by byte gives, and decodes back to its entries; keys put in
// past the last entry of a tree (a counter's, the joins of a new row) leave
// the tree a descent from the root finds them in, as the general insert
// does; a look-up past every key answers as the entries say.
#include "TestSupport.h"

#include "CompoundIndex.h"
#include "TreeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace leaf_page_test {

namespace
{

using xbase::kPage;
using xbase::Node;
using xbtest::TagEntries;

// The trailing fill bytes of a key and the bytes it shares with the key
// before it (counted after the trailing ones), one byte at a time.
std::pair<int, int> PlainCounts(const char* prev, const char* key, int keyLen, char fill)
{
    int trail = 0;
    while (trail < keyLen && key[keyLen - 1 - trail] == fill)
        ++trail;
    int dup = 0;
    if (prev)
        while (dup < keyLen - trail && prev[dup] == key[dup])
            ++dup;
    return {dup, trail};
}

// A leaf page as the layout defines it, written one byte at a time: the
// header, each entry's row number and counts in its bytes, little-endian,
// and the keys' stored bytes from the end of the page backwards.
std::vector<unsigned char> PlainLeafPage(const Node& node, int keyLen, char fill)
{
    std::vector<unsigned char> page(kPage, 0);
    std::vector<std::pair<int, int>> counts;
    std::size_t keyBytes = 0;
    std::uint32_t maxRec = 0;
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        counts.push_back(PlainCounts(i > 0 ? node.KeyData(i - 1) : nullptr, node.KeyData(i), keyLen, fill));
        keyBytes += std::size_t(keyLen - counts[i].first - counts[i].second);
        maxRec = std::max(maxRec, node.Recno(i));
    }
    const xbase::LeafLayout l = xbase::LayoutOf(maxRec, keyLen, node.Size(), keyBytes);
    page[0] = static_cast<unsigned char>(node.attr);
    page[1] = static_cast<unsigned char>(node.attr >> 8);
    page[2] = static_cast<unsigned char>(node.Size());
    page[3] = static_cast<unsigned char>(node.Size() >> 8);
    for (int b = 0; b < 4; ++b)
    {
        page[4 + std::size_t(b)] = static_cast<unsigned char>(node.left >> (8 * b));
        page[8 + std::size_t(b)] = static_cast<unsigned char>(node.right >> (8 * b));
    }
    xbase::PutLeafLayout(page.data(), l);
    std::size_t pos = kPage;
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        const auto [dup, trail] = counts[i];
        const std::uint64_t info = std::uint64_t(node.Recno(i)) | std::uint64_t(dup) << l.recBits |
                                   std::uint64_t(trail) << (l.recBits + l.dupBits);
        for (int b = 0; b < l.holding; ++b)
            page[xbase::kLeafEntries + i * std::size_t(l.holding) + std::size_t(b)] =
                static_cast<unsigned char>(info >> (8 * b));
        const std::size_t get = std::size_t(keyLen - dup - trail);
        pos -= get;
        for (std::size_t b = 0; b < get; ++b)
            page[pos + b] = static_cast<unsigned char>(node.KeyData(i)[std::size_t(dup) + b]);
    }
    return page;
}

// Keys of a few letters then fill bytes, so that neighbours share starts
// and drop ends of every length.
std::string RandomKey(std::mt19937& random, int keyLen, char fill)
{
    std::string key(std::size_t(keyLen), fill);
    const int used = std::uniform_int_distribution<int>(0, keyLen)(random);
    for (int i = 0; i < used; ++i)
        key[std::size_t(i)] = "ab \x00\xff"[random() % 5];
    return key;
}

struct LeafCase
{
    int keyLen;
    char fill;
    std::uint32_t mostRecno; // the row numbers' range sets the entries' width
};

} // namespace

// Leaves of every key length, with row numbers of one to four bytes, full
// or nearly so, their counts kept or not: the page is the one written byte
// by byte, and decodes back to the same entries.
TEST(ALeafPage, isEncodedAsWritingEachEntryAndKeyByteByByteGives)
{
    std::vector<LeafCase> cases;
    for (int keyLen : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 31, 40, 51, 64, 100, 180, 240})
        for (std::uint32_t most : {200u, 60000u, 16000000u, 0xFFFFFFF0u})
            cases.push_back({keyLen, keyLen % 2 ? ' ' : '\0', most});
    std::mt19937 random(5);
    INDEX4 index;
    int compared = 0;
    for (const LeafCase& c : cases)
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE("key length " + std::to_string(c.keyLen) + ", row numbers to " + std::to_string(c.mostRecno) +
                         ", round " + std::to_string(round));
            TAG4 tree;
            tree.keyLen = c.keyLen;
            tree.fill = c.fill;
            std::vector<std::pair<std::string, std::uint32_t>> entries;
            const std::size_t most = 1 + random() % 400;
            for (std::size_t i = 0; i < most; ++i)
                entries.emplace_back(RandomKey(random, c.keyLen, c.fill), 1 + random() % c.mostRecno);
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return xbase::Less(a.first, a.second, b.first, b.second);
            });
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
            // As many as fit a page.
            Node node(c.keyLen);
            node.tree = &tree;
            node.attr = xbase::kNodeLeaf | (round % 2 ? xbase::kNodeRoot : 0);
            node.left = round % 3 ? kPage * 7 : xbase::kNone;
            node.right = round % 3 == 1 ? xbase::kNone : kPage * 9;
            for (const auto& [key, recno] : entries)
            {
                node.Append(key.data(), recno);
                node.sizeKnown = false;
                if (!index.Fits(&tree, node))
                {
                    node.Erase(node.Size() - 1);
                    break;
                }
            }
            if (round % 2)
                INDEX4::Measure(node);
            else
                node.sizeKnown = false;
            unsigned char page[kPage];
            std::memset(page, 0x5A, kPage);
            index.Encode(&tree, node, page);
            const std::vector<unsigned char> plain = PlainLeafPage(node, c.keyLen, c.fill);
            ASSERT_EQ(std::vector<unsigned char>(page, page + kPage), plain) << node.Size() << " entries";
            Node back(c.keyLen);
            back.tree = &tree;
            ASSERT_TRUE(index.DecodeLeaf(page, back));
            ASSERT_EQ(back.Size(), node.Size());
            for (std::size_t i = 0; i < node.Size(); ++i)
            {
                ASSERT_EQ(back.Key(i), node.Key(i)) << "entry " << i;
                ASSERT_EQ(back.Recno(i), node.Recno(i)) << "entry " << i;
            }
            ++compared;
        }
    EXPECT_EQ(compared, int(cases.size()) * 6);
}

// The counts a leaf keeps for each entry (shared and trailing bytes) are
// those one byte at a time gives, for every key length and both fills.
TEST(ALeafEntry, countsTheBytesItSharesAndDropsAsOneByteAtATimeDoes)
{
    std::mt19937 random(9);
    for (int keyLen = 1; keyLen <= xbase::kMaxKey; ++keyLen)
        for (char fill : {' ', '\0'})
        {
            SCOPED_TRACE("key length " + std::to_string(keyLen) + (fill ? ", blank" : ", zero") + " fill");
            TAG4 tree;
            tree.keyLen = keyLen;
            tree.fill = fill;
            Node node(keyLen);
            node.tree = &tree;
            // Each key a copy of the one before with a tail changed, so that
            // every shared length from 0 to the whole key comes up.
            std::string key = RandomKey(random, keyLen, fill);
            for (int i = 0; i < 60; ++i)
            {
                node.Append(key.data(), std::uint32_t(i + 1));
                const std::size_t from = random() % (std::size_t(keyLen) + 1);
                for (std::size_t b = from; b < std::size_t(keyLen); ++b)
                    key[b] = random() % 3 ? fill : "ab \x00\xff"[random() % 5];
            }
            INDEX4::Measure(node);
            std::size_t keyBytes = 0;
            for (std::size_t i = 0; i < node.Size(); ++i)
            {
                const auto [dup, trail] =
                    PlainCounts(i > 0 ? node.KeyData(i - 1) : nullptr, node.KeyData(i), keyLen, fill);
                ASSERT_EQ(int(node.Dup(i)), dup) << "entry " << i;
                ASSERT_EQ(int(node.Trail(i)), trail) << "entry " << i;
                ASSERT_EQ(INDEX4::Stored(i > 0 ? node.KeyData(i - 1) : nullptr, node.KeyData(i), keyLen, fill),
                          keyLen - dup - trail)
                    << "entry " << i;
                keyBytes += std::size_t(keyLen - dup - trail);
            }
            EXPECT_EQ(node.keyBytes, keyBytes);
        }
}

namespace
{

const FIELD4INFO kJoinFields[] = {{"ID", 'N', 10, 0, 0}, {"WORD", 'N', 10, 0, 0}, {"NAME", 'C', 40, 0, 0},
                                  {nullptr, 0, 0, 0, 0}};
// A unique counter, a join of the counter with a word, and names; every key
// of the first two goes past the last one before.
const TAG4INFO kJoinTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                              {"JOIN_TAG", "STRZERO(ID, 17) + STRZERO(WORD, 17)", ".NOT. DELETED()", 0, 0},
                              {"NAME_TAG", "NAME", nullptr, 0, 0},
                              {nullptr, nullptr, nullptr, 0, 0}};

std::string JoinKey(long id, long word)
{
    char text[40];
    std::snprintf(text, sizeof text, "%017ld%017ld", id, word);
    return text;
}

// Walks a tree from a node down: each interior entry is its child's
// greatest entry and every leaf lies at the same depth; answers the depth
// (0 for a damaged tree, with a failure).
int ExpectLevels(INDEX4* index, TAG4* tag, std::uint32_t offset, int depth, int& leafDepth)
{
    Node* node = index->Load(tag, offset);
    if (!node)
    {
        ADD_FAILURE() << "no node at " << offset;
        return 0;
    }
    if (node->Leaf())
    {
        if (leafDepth == 0)
            leafDepth = depth;
        EXPECT_EQ(depth, leafDepth) << "leaf at " << offset;
        return depth;
    }
    for (std::size_t i = 0; i < node->Size(); ++i)
    {
        ExpectLevels(index, tag, node->Child(i), depth + 1, leafDepth);
        Node* child = index->Load(tag, node->Child(i));
        if (!child || child->Empty())
            continue;
        const std::size_t last = child->Size() - 1;
        EXPECT_EQ(node->Key(i), child->Key(last)) << "interior " << offset << " entry " << i;
        EXPECT_EQ(node->Recno(i), child->Recno(last)) << "interior " << offset << " entry " << i;
    }
    return depth;
}

int TreeDepth(DATA4* data, const char* name)
{
    INDEX4* index = xbase::IndexOf(data);
    TAG4* tag = d4tag(data, name);
    int leafDepth = 0;
    ExpectLevels(index, tag, tag->root, 1, leafDepth);
    return leafDepth;
}

// Appends rows whose counter and joins go past every key before, in a
// bracket; lookEach looks the join tag up after each row (so its held keys
// go in a few at a time). A second way writes the keys into rows appended
// blank, one rewrite each (the general insert, with no hint).
int AppendJoins(DATA4* data, int rows, bool lookEach, bool rewrite)
{
    if (int rc = d4lockAll(data); rc != r4success)
        return rc;
    if (int rc = d4optimizeWrite(data, 1); rc != r4success)
        return rc;
    const long first = d4recCount(data) + 1;
    for (long id = first; id < first + rows; ++id)
    {
        if (int rc = d4appendStart(data); rc != r4success)
            return rc;
        d4blank(data);
        // Rewritten rows start with a counter of their own below every one
        // the rewrites give.
        f4assignDouble(d4field(data, "ID"), rewrite ? double(-id) : double(id));
        f4assignDouble(d4field(data, "WORD"), rewrite ? 0.0 : double(id % 7));
        f4assign(d4field(data, "NAME"), ("name " + std::to_string(id % 13)).c_str());
        if (int rc = d4append(data); rc != r4success)
            return rc;
        if (lookEach)
        {
            const std::string next = JoinKey(id + 1, 0);
            if (int rc = t4lookN(d4tag(data, "JOIN_TAG"), next.data(), int(next.size())); rc != r4eof)
                return rc < 0 ? rc : -1;
        }
    }
    if (rewrite)
        for (long id = first; id < first + rows; ++id)
        {
            if (int rc = d4go(data, id); rc != r4success)
                return rc;
            f4assignDouble(d4field(data, "ID"), double(id));
            f4assignDouble(d4field(data, "WORD"), double(id % 7));
            if (int rc = d4write(data, id); rc != r4success)
                return rc;
        }
    if (int rc = d4optimizeWrite(data, 0); rc != r4success)
        return rc;
    return d4unlock(data);
}

} // namespace

// Keys past the end of a tree, put in through the path the one before took
// and by the general insert, leave the same entries; each tree's interior
// entries name their children's greatest entries, its leaves keep the
// counts a fresh measure gives, and it reads the same after a reopen.
TEST(KeysPutInPastTheEndOfATree, leaveTheTreeTheGeneralInsertLeaves)
{
    xbtest::Engine engine;
    const std::string dir = xbtest::ScratchDir();
    std::filesystem::create_directories(dir);
    constexpr int kRows = 6000;
    struct Way
    {
        const char* name;
        bool lookEach, rewrite;
    } ways[] = {{"appended", false, false}, {"looked up after each", true, false}, {"rewritten", false, true}};
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> joins, ids;
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        const std::string path = dir + "/" + std::to_string(joins.size());
        DATA4* data = d4create(&engine.code, path.c_str(), kJoinFields, kJoinTags);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        // Two brackets: the second goes on from the tree the first left.
        ASSERT_EQ(AppendJoins(data, kRows / 2, way.lookEach, way.rewrite), r4success) << error4text(&engine.code);
        ASSERT_EQ(AppendJoins(data, kRows / 2, way.lookEach, way.rewrite), r4success) << error4text(&engine.code);
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        EXPECT_GE(TreeDepth(data, "JOIN_TAG"), 3);
        EXPECT_GE(TreeDepth(data, "ID_TAG"), 2);
        joins.push_back(TagEntries(data, "JOIN_TAG"));
        ids.push_back(TagEntries(data, "ID_TAG"));
        // Every join key is found where it is, and a key past them all is
        // past the end.
        for (long id = 1; id <= kRows; id += 97)
        {
            const std::string key = JoinKey(id, id % 7);
            ASSERT_EQ(t4seekN(d4tag(data, "JOIN_TAG"), key.data(), int(key.size())), r4success) << id;
            EXPECT_EQ(d4recNo(data), id);
        }
        const std::string past = JoinKey(kRows + 1, 0);
        EXPECT_EQ(t4lookN(d4tag(data, "JOIN_TAG"), past.data(), int(past.size())), r4eof);
        d4close(data);
        DATA4* again = d4open(&engine.code, path.c_str());
        ASSERT_NE(again, nullptr) << error4text(&engine.code);
        EXPECT_TRUE(TagEntries(again, "JOIN_TAG") == joins.back());
        EXPECT_GE(TreeDepth(again, "JOIN_TAG"), 3);
        EXPECT_EQ(d4check(again), r4success) << error4text(&engine.code);
        d4close(again);
    }
    std::vector<std::pair<std::string, std::uint32_t>> model;
    for (long id = 1; id <= kRows; ++id)
        model.emplace_back(JoinKey(id, id % 7), std::uint32_t(id));
    for (std::size_t w = 0; w < joins.size(); ++w)
    {
        SCOPED_TRACE(ways[w].name);
        EXPECT_TRUE(joins[w] == model);
        EXPECT_TRUE(ids[w] == ids.back());
        EXPECT_EQ(ids[w].size(), std::size_t(kRows));
    }
}

// A look-up or seek past the last key, or at it, or between the last key
// and one removed after it (the tree's upper levels still name the removed
// one), answers as the entries say.
TEST(ALookUpNearTheEndOfATree, answersAsTheEntriesSay)
{
    xbtest::Engine engine;
    const std::string dir = xbtest::ScratchDir();
    std::filesystem::create_directories(dir);
    DATA4* data = d4create(&engine.code, (dir + "/t").c_str(), kJoinFields, kJoinTags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    constexpr int kRows = 3000;
    ASSERT_EQ(AppendJoins(data, kRows, /*lookEach=*/false, /*rewrite=*/false), r4success) << error4text(&engine.code);
    // The last rows leave the join tag (its filter) one by one: the tree's
    // upper entries keep naming the greatest key there was.
    for (long id = kRows; id > kRows - 150; --id)
    {
        ASSERT_EQ(d4go(data, id), r4success);
        d4delete(data);
        ASSERT_EQ(d4write(data, id), r4success);
    }
    TAG4* tag = d4tag(data, "JOIN_TAG");
    const long last = kRows - 150;
    struct Probe
    {
        std::string text;
        int look; // the answer of t4lookN and of a seek
        long row; // where a seek that found an entry stands
    } probes[] = {
        {JoinKey(last, last % 7), r4success, last},
        {JoinKey(last, 0).substr(0, 17), r4success, last},
        {JoinKey(last - 1, 9), r4after, last},
        {JoinKey(last, 8), r4eof, 0},
        {JoinKey(last + 1, 0), r4eof, 0},
        {JoinKey(kRows, kRows % 7), r4eof, 0},
        {JoinKey(kRows, 9), r4eof, 0},
        {JoinKey(kRows + 1, 0), r4eof, 0},
        {"9", r4eof, 0},
        {JoinKey(1, 1), r4success, 1},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(t4lookN(tag, p.text.data(), int(p.text.size())), p.look);
        EXPECT_EQ(t4seekN(tag, p.text.data(), int(p.text.size())), p.look);
        if (p.row)
        {
            EXPECT_EQ(d4recNo(data), p.row);
        }
    }
    // The same after a reopen, which reads the upper levels from the file.
    d4close(data);
    data = d4open(&engine.code, (dir + "/t").c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    tag = d4tag(data, "JOIN_TAG");
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.text + " (reopened)");
        EXPECT_EQ(t4lookN(tag, p.text.data(), int(p.text.size())), p.look);
    }
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    d4close(data);
}

namespace
{

const FIELD4INFO kCounterFields[] = {{"ID", 'N', 10, 0, 0}, {"CODE", 'C', 8, 0, 0}, {"GROUP", 'N', 4, 0, 0},
                                     {nullptr, 0, 0, 0, 0}};
const TAG4INFO kCounterTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                                 {"CODE_TAG", "CODE", ".NOT. DELETED()", r4unique, 0},
                                 {"GROUP_TAG", "GROUP", nullptr, 0, 0},
                                 {nullptr, nullptr, nullptr, 0, 0}};

struct CounterRow
{
    long id;
    std::string code;
    bool seekAfter = false; // a seek through ID_TAG after the append
};

// Appends the rows one by one and answers each append's result (and each
// seek's); inBracket holds the changes back, so that the unique tags' keys
// past their ends are held.
std::vector<int> AppendCounters(DATA4* data, const std::vector<CounterRow>& rows, bool inBracket)
{
    std::vector<int> answers;
    if (inBracket)
    {
        EXPECT_EQ(d4lockAll(data), r4success);
        EXPECT_EQ(d4optimizeWrite(data, 1), r4success);
    }
    for (const CounterRow& row : rows)
    {
        answers.push_back(d4appendStart(data));
        d4blank(data);
        f4assignDouble(d4field(data, "ID"), double(row.id));
        f4assign(d4field(data, "CODE"), row.code.c_str());
        f4assignDouble(d4field(data, "GROUP"), double(row.id % 5));
        answers.push_back(d4append(data));
        if (row.seekAfter)
        {
            answers.push_back(t4seekDouble(d4tag(data, "ID_TAG"), double(row.id)));
            answers.push_back(int(d4recNo(data)));
        }
    }
    if (inBracket)
    {
        EXPECT_EQ(d4optimizeWrite(data, 0), r4success);
        EXPECT_EQ(d4unlock(data), r4success);
    }
    return answers;
}

} // namespace

// Keys of unique tags past their ends are held in a bracket as other tags'
// keys are: each append is refused or taken as without the bracket (a
// duplicate of a held key, of a key in the tree, a new key below the held
// ones, seeks between), and the tags end with the same entries.
TEST(AUniqueTagsKeysPastItsEnd, areHeldAndCheckedAsKeysPutInOneByOne)
{
    xbtest::Engine engine;
    const std::string dir = xbtest::ScratchDir();
    std::filesystem::create_directories(dir);
    std::vector<CounterRow> rows;
    const auto code = [](long n) {
        char text[16];
        std::snprintf(text, sizeof text, "C%06ld", n);
        return std::string(text);
    };
    for (long id = 1; id <= 3000; ++id)
        rows.push_back({id, code(id), id % 700 == 0});
    rows.push_back({2500, code(9000)});       // a duplicate ID among the held keys
    rows.push_back({9000, code(2999)});       // a duplicate code among them
    rows.push_back({3001, code(3001)});       // past them again
    rows.push_back({-7, code(9001)});         // below every ID, new
    rows.push_back({1500, code(9002)});       // a duplicate between
    rows.push_back({3002, code(3002), true}); // past again, then a seek
    rows.push_back({-9, code(9003)});         // below every ID, with none held
    rows.push_back({2000, code(9004)});       // a duplicate between
    rows.push_back({3003, code(3003)});
    rows.push_back({3003, code(9005)});       // a duplicate of the last held key
    rows.push_back({3004, code(5)});          // a duplicate code in the tree
    for (long id = 3005; id <= 3400; ++id)
        rows.push_back({id, code(id), id == 3100});
    rows.push_back({-7, code(9500)});     // a duplicate of a key put in since
    rows.push_back({3401, "C"});          // a code below every other
    std::vector<std::vector<int>> answers;
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> ids, codes;
    for (bool inBracket : {true, false})
    {
        SCOPED_TRACE(inBracket ? "held back" : "one by one");
        const std::string path = dir + (inBracket ? "/held" : "/single");
        DATA4* data = d4create(&engine.code, path.c_str(), kCounterFields, kCounterTags);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        // A first part through the same way, so the held keys go past a tree.
        const std::vector<CounterRow> first(rows.begin(), rows.begin() + 1000), rest(rows.begin() + 1000, rows.end());
        answers.push_back(AppendCounters(data, first, inBracket));
        std::vector<int> more = AppendCounters(data, rest, inBracket);
        answers.back().insert(answers.back().end(), more.begin(), more.end());
        ids.push_back(TagEntries(data, "ID_TAG"));
        codes.push_back(TagEntries(data, "CODE_TAG"));
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        d4close(data);
        DATA4* again = d4open(&engine.code, path.c_str());
        ASSERT_NE(again, nullptr) << error4text(&engine.code);
        EXPECT_TRUE(TagEntries(again, "ID_TAG") == ids.back());
        EXPECT_EQ(d4check(again), r4success) << error4text(&engine.code);
        d4close(again);
    }
    EXPECT_TRUE(answers[0] == answers[1]);
    EXPECT_EQ(std::count(answers[1].begin(), answers[1].end(), r4unique), 7);
    EXPECT_TRUE(ids[0] == ids[1]);
    EXPECT_TRUE(codes[0] == codes[1]);
    EXPECT_EQ(ids[0].size(), std::size_t(3000 + 5 + 396 + 1));
}

} // namespace leaf_page_test
