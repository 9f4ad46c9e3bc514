// Compound indexes: tag order for every key type, filters, unique tags,
// seeks, damage and repair, and many appends.
#include "TestSupport.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace index_test {

using namespace xbtest;

namespace
{

// The table most tests here share, with one column for each kind of key. NAME is 240 bytes wide,
// the longest key a tag takes, and ID is numbered by the engine, so in a freshly filled table the
// ID of a row equals its record number. The entry with a null name ends the list.
const FIELD4INFO kFields[] = {{"NAME", 'C', 240, 0, 0}, {"PRICE", 'B', 8, 0, 0}, {"QTY", 'I', 4, 0, 0},
                              {"BORN", 'D', 8, 0, 0},   {"SEEN", '7', 8, 0, 0},  {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};
// One plain tag per column, plus ID twice: ID_TAG keeps deleted rows and ID_ND_TAG drops them
// through its filter. Comparing the two shows whether a missing row was filtered out or lost. The
// null entry ends the list here too.
const TAG4INFO kTags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                          {"PRICE_TAG", "PRICE", nullptr, 0, 0},
                          {"QTY_TAG", "QTY", nullptr, 0, 0},
                          {"BORN_TAG", "BORN", nullptr, 0, 0},
                          {"SEEN_TAG", "SEEN", nullptr, 0, 0},
                          {"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// The in-memory copy of one record. The expected orders are computed from these values and not
// read back from the engine, so a test that rewrites a row must change its copy as well.
struct Row
{
    std::string name;
    double price;
    int qty;
    long born; // Julian day, 0 blank
    // The day is a Julian day as in born, and seenMs counts milliseconds from midnight, 0 to
    // 86399999. Both are 0 for a blank date.
    long seenDay, seenMs;
};

// Rows with negative and equal values, and names near the 240-byte limit.
std::vector<Row> MakeRows(int n, unsigned seed)
{
    // A fixed seed makes the generator give the same number sequence on each run, so a failure can
    // be repeated.
    std::mt19937 random(seed);
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i)
    {
        Row r;
        // Four kinds of row: 0 has a name that fills the field, 1 has the same name, price and
        // quantity as the others of its kind, 2 has blank dates, and 3 is ordinary.
        int kind = int(random() % 4);
        // 239 letters z and one of a, b or c make exactly 240 bytes, so these keys differ only in
        // their last byte and a comparison that stops early puts them in the wrong order.
        r.name = kind == 0 ? std::string(239, 'z') + char('a' + random() % 3)
                 : kind == 1 ? "same name"
                             : "name " + std::to_string(random() % 1000);
        // Prices run from -1250 to 1250 in steps of an eighth, which a double holds exactly: a
        // draw of 10001 gives 1 / 8 = 0.125. No rounding can then disturb the comparison with the
        // expected order.
        r.price = kind == 1 ? -2.5 : (double(int(random() % 20001)) - 10000) / 8;
        r.qty = kind == 1 ? -7 : int(random() % 200001) - 100000;
        // Days stop at 28 so that the date exists in any month. The order in which the three draws
        // are made is up to the compiler, so dates may differ between builds; the tests don't
        // mind, since they take their expectations from the row itself.
        r.born = kind == 2 ? 0 : date4julian(1990 + int(random() % 40), 1 + int(random() % 12), 1 + int(random() % 28));
        r.seenDay = kind == 2 ? 0 : r.born;
        r.seenMs = kind == 2 ? 0 : long(random() % 86400000);
        rows.push_back(r);
    }
    return rows;
}

// Writes one Row to a table made with kFields. A failed assertion in here ends only this function:
// the failure is recorded, but the calling test goes on with its next row.
void Append(DATA4* data, const Row& r)
{
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), r.name.c_str());
    f4assignDouble(d4field(data, "PRICE"), r.price);
    f4assignInt(d4field(data, "QTY"), r.qty);
    // A zero born is not assigned at all, so the field keeps the blank that d4blank put there.
    // SEEN is assigned in both cases, with 0 and 0 standing for blank.
    if (r.born)
        f4assignDouble(d4field(data, "BORN"), double(r.born));
    f4assignDateTime(d4field(data, "SEEN"), r.seenDay, r.seenMs);
    ASSERT_EQ(d4append(data), r4success);
}

// The expected order: a stable sort of the rows by a value.
template <class Value> std::vector<long> SortedBy(const std::vector<Row>& rows, Value value)
{
    // Filled with record numbers, which start at 1, while the rows are indexed from 0. That is why
    // the comparison subtracts 1.
    std::vector<long> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order[i] = long(i + 1);
    // The sort has to be stable: rows with equal keys are expected in record order, and the tests
    // compare the whole list. Prices 3, -2.5, -2.5 give the order 2, 3, 1, and 3, 2, 1 would count
    // as wrong.
    std::stable_sort(order.begin(), order.end(),
                     [&](long a, long b) { return value(rows[std::size_t(a - 1)]) < value(rows[std::size_t(b - 1)]); });
    return order;
}

// Brings a name to the full key width, so that names compare as the stored keys do. After "name 1"
// comes a blank, which sorts before the 0 of "name 10". A string longer than n would be cut.
std::string Padded(const std::string& s, std::size_t n)
{
    std::string p = s;
    p.resize(n, ' ');
    return p;
}

} // namespace

// Each walk must give the exact list of record numbers that SortedBy computes, so a missing row, a
// doubled row and equal keys in the wrong order all show up as a difference.
TEST(ATag, ordersRowsByEveryKeyType)
{
    Engine engine;
    std::string path = ScratchDir() + "/t";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    auto rows = MakeRows(600, 7);
    for (const Row& r : rows)
        Append(data, r);
    EXPECT_EQ(TagWalk(data, "NAME_TAG"), SortedBy(rows, [](const Row& r) { return Padded(r.name, 240); }));
    EXPECT_EQ(TagWalk(data, "PRICE_TAG"), SortedBy(rows, [](const Row& r) { return r.price; }));
    EXPECT_EQ(TagWalk(data, "QTY_TAG"), SortedBy(rows, [](const Row& r) { return r.qty; }));
    EXPECT_EQ(TagWalk(data, "BORN_TAG"), SortedBy(rows, [](const Row& r) { return r.born; }));
    // Day and time are joined into one number of milliseconds. The product is taken in double
    // because a 32-bit long would overflow; at about 2.1e14 it is far below 2^53, so the sum is
    // still exact to the millisecond.
    EXPECT_EQ(TagWalk(data, "SEEN_TAG"),
              SortedBy(rows, [](const Row& r) { return double(r.seenDay) * 86400000.0 + double(r.seenMs); }));
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    // The same order after closing and opening, and backwards.
    d4close(data);
    // The open index has to come from the file now, so this walk tests what was written and not
    // what was still in memory.
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    auto byPrice = SortedBy(rows, [](const Row& r) { return r.price; });
    EXPECT_EQ(TagWalk(data, "PRICE_TAG"), byPrice);
    d4tagSelect(data, d4tag(data, "PRICE_TAG"));
    std::vector<long> backwards;
    // Walks from the last key to the first; d4skip stops giving r4success once it moves past the
    // first entry. Reversed, the list must equal the forward order, equal keys included.
    for (int rc = d4bottom(data); rc == r4success; rc = d4skip(data, -1))
        backwards.push_back(d4recNo(data));
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, byPrice);
}

// Changes rows that are already indexed: some lose their place in the filtered tag, some get a new
// price key, and some get both, such as row 15. The expected lists are kept up alongside.
TEST(ATag, followsWritesDeletesAndRecallsThroughItsFilter)
{
    Engine engine;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr);
    auto rows = MakeRows(300, 11);
    for (const Row& r : rows)
        Append(data, r);
    std::vector<long> live;
    for (long rec = 1; rec <= 300; ++rec)
    {
        d4go(data, rec);
        // Of 300 rows, 100 are deleted and 200 go into live. The loop has no write call: a change
        // is left for the next d4go to write out when it moves to another row.
        if (rec % 3 == 0)
            d4delete(data);
        else
            live.push_back(rec);
        if (rec % 5 == 0)
        {
            // The copy in rows changes with the record, or the expected price order would be that
            // of the old values. A price of -2.5 becomes 1.5, which moves the key to a distant
            // place in the tag.
            rows[std::size_t(rec - 1)].price = -rows[std::size_t(rec - 1)].price - 1;
            f4assignDouble(d4field(data, "PRICE"), rows[std::size_t(rec - 1)].price);
        }
    }
    // Row 300 is both deleted and repriced, and no d4go follows it in the loop, so the flush is
    // what writes its changes before the walks.
    d4flush(data);
    EXPECT_EQ(TagWalk(data, "ID_ND_TAG"), live);
    // ID_TAG has no filter, so the deleted rows keep their entries and the count is still 300. The
    // same goes for PRICE_TAG below, whose expected order covers deleted rows too.
    EXPECT_EQ(TagWalk(data, "ID_TAG").size(), 300u);
    EXPECT_EQ(TagWalk(data, "PRICE_TAG"), SortedBy(rows, [](const Row& r) { return r.price; }));
    // Recalls the same 100 rows, 3, 6 and so on to 300, which must bring their keys back into
    // ID_ND_TAG.
    for (long rec = 3; rec <= 300; rec += 3)
    {
        d4go(data, rec);
        d4recall(data);
    }
    // Moves off row 300, whose recall has had no d4go after it, before the filtered tag is
    // counted.
    d4top(data);
    EXPECT_EQ(TagWalk(data, "ID_ND_TAG").size(), 300u);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// Both calls remove records and so renumber the ones behind them, which makes the record numbers
// stored in the tags out of date. d4check after each call shows whether the index followed.
TEST(ATag, staysInStepThroughZapAndPack)
{
    Engine engine;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/t").c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr);
    for (const Row& r : MakeRows(200, 3))
        Append(data, r);
    for (long rec = 2; rec <= 200; rec += 2)
    {
        d4go(data, rec);
        d4delete(data);
    }
    // The mark on row 200 has had neither a move nor a flush after it. The count of 100 below
    // therefore also shows that d4pack takes a pending delete into account.
    ASSERT_EQ(d4pack(data), r4success);
    EXPECT_EQ(d4recCount(data), 100);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    // The range includes both its ends: records 10 to 19 are ten rows, which leaves 90 of the 100.
    ASSERT_EQ(d4zap(data, 10, 19), r4success);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    EXPECT_EQ(TagWalk(data, "ID_TAG").size(), 90u);
}

TEST(AUniqueTag, refusesADuplicateKeyAndLeavesTheRowUnwritten)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"CODE", 'C', 8, 0, 0}, {"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    // The filter limits the uniqueness to rows that are not deleted, and the reuse of a key
    // further down depends on that.
    const TAG4INFO tags[] = {{"CODE_TAG", "CODE", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    std::string path = ScratchDir() + "/u";
    DATA4* data = d4create(&engine.code, path.c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    for (const char* code : {"a", "b"})
    {
        d4appendStart(data);
        f4assign(d4field(data, "CODE"), code);
        ASSERT_EQ(d4append(data), r4success);
    }
    d4appendStart(data);
    f4assign(d4field(data, "CODE"), "a");
    // A refusal is reported as the return value r4unique, and the count of 2 shows that no record
    // was added to the table for it.
    EXPECT_EQ(d4append(data), r4unique);
    EXPECT_EQ(d4recCount(data), 2);
    // A write that would duplicate a key is refused and the row keeps its value.
    d4go(data, 2);
    f4assign(d4field(data, "CODE"), "a");
    EXPECT_EQ(d4write(data), r4unique);
    EXPECT_EQ(f4strTrim(d4field(data, "CODE")), "b") << "the refused change is dropped";
    // Moving away writes a pending change. If the refused value were still pending, the move would
    // try it again and fail, and the table would be stuck on this row.
    EXPECT_EQ(d4skip(data, -1), r4success) << "and the table still moves";
    d4go(data, 2);
    EXPECT_EQ(f4strTrim(d4field(data, "CODE")), "b");
    // A deleted row leaves the filtered tag, so its key may be used again.
    d4go(data, 1);
    d4delete(data);
    // Writes the delete mark, which takes the key "a" of row 1 out of the tag before row 3 is
    // appended with the same key.
    d4flush(data);
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "CODE"), "a");
    EXPECT_EQ(d4append(data), r4success);
    // The unique mode can be switched off and on; on fails over duplicates.
    TAG4* tag = d4tag(data, "CODE_TAG");
    // With the mode off, row 2 may take the key that row 3 already has. The tag then holds "a"
    // twice, for rows 2 and 3; row 1 is deleted and has no entry.
    EXPECT_EQ(t4uniqueSet(tag, 0), r4success);
    d4go(data, 2);
    f4assign(d4field(data, "CODE"), "a");
    EXPECT_EQ(d4write(data), r4success);
    // Switching on has to examine the keys the tag holds. It finds the pair, answers r4unique, and
    // the tag stays in the mode it had, which the next line reads as 0.
    EXPECT_EQ(t4uniqueSet(d4tag(data, "CODE_TAG"), r4unique), r4unique);
    EXPECT_EQ(t4unique(d4tag(data, "CODE_TAG")), 0);
}

// Checks the four answers a seek can give: found, on the next key (r4after), past the last key
// (r4eof) and bad input (e4parm). Each is checked with the record it leaves the table on, since
// callers read the row from there.
TEST(ASeek, findsExactPartialAndNextKeysAndReportsAfterAndEnd)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"A", 'B', 8, 0, 0}, {"B", 'B', 8, 0, 0}, {"NAME", 'C', 20, 0, 0},
                                 {"BORN", 'D', 8, 0, 0}, {"SEEN", '7', 8, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                                 {nullptr, 0, 0, 0, 0}};
    // STRZERO pads with zeros to ten digits, so these numbers sort as text in the same order as by
    // value, and the two columns make one 20-byte key.
    const TAG4INFO tags[] = {{"PAIR_TAG", "STRZERO(A, 10) + STRZERO(B, 10)", ".NOT. DELETED()", 0, 0},
                             {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                             {"BORN_TAG", "BORN", nullptr, 0, 0},
                             {"SEEN_TAG", "SEEN", nullptr, 0, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/s").c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    // By PAIR_TAG the rows come in the order 1, 2, 4, 3, with rows 2 and 4 sharing the key for 1
    // and 7. By SEEN_TAG rows 1 and 4 share a key, and row 2 is one millisecond later. The SEEN
    // text is an eight-digit date followed directly by the time.
    struct R
    {
        double a, b;
        const char* name;
        const char* born;
        const char* seen;
    } rows[] = {{1, 5, "Zoë", "20010203", "2009030510:00:00.000"},
                {1, 7, "zoe", "20010203", "2009030510:00:00.001"},
                {2, 0, "Bert", "19991231", "2010050100:00:00.000"},
                {1, 7, "ZOEY", "20200101", "2009030510:00:00.000"}};
    for (const R& r : rows)
    {
        d4appendStart(data);
        d4blank(data);
        f4assignDouble(d4field(data, "A"), r.a);
        f4assignDouble(d4field(data, "B"), r.b);
        f4assign(d4field(data, "NAME"), r.name);
        f4assign(d4field(data, "BORN"), r.born);
        f4assign(d4field(data, "SEEN"), r.seen);
        ASSERT_EQ(d4append(data), r4success);
    }
    char key[64];
    d4tagSelect(data, d4tag(data, "PAIR_TAG"));
    // Builds the key in the same form as the tag expression, 0000000001 followed by 0000000007.
    // The casts to long long in the literals match the %lld of the format.
    std::snprintf(key, sizeof key, "%010lld%010lld", 1LL, 7LL);
    EXPECT_EQ(d4seekN(data, key, 20), r4success);
    EXPECT_EQ(d4recNo(data), 2);
    EXPECT_EQ(d4seekNextN(data, key, 20), r4success) << "the second row with that key";
    EXPECT_EQ(d4recNo(data), 4);
    // From row 4, the last with this key, the next entry is the one for 2 and 0. The answer is
    // r4after and the table has moved there, so a loop over equal keys must stop on anything but
    // r4success.
    EXPECT_EQ(d4seekNextN(data, key, 20), r4after) << "no third: on the next key";
    EXPECT_EQ(d4recNo(data), 3);
    std::snprintf(key, sizeof key, "%010lld%010lld", 1LL, 6LL);
    // There is no 1 and 6, and the smallest key above it is 1 and 7, so the table lands on row 2,
    // the first of the two rows with that key.
    EXPECT_EQ(d4seekN(data, key, 20), r4after);
    EXPECT_EQ(d4recNo(data), 2);
    std::snprintf(key, sizeof key, "%010lld%010lld", 3LL, 0LL);
    // 3 and 0 sorts behind all four keys, so there is no row to land on and the table is at its
    // end.
    EXPECT_EQ(d4seekN(data, key, 20), r4eof);
    EXPECT_TRUE(d4eof(data));
    // Ten digits are only the first half of a key. The comparison covers the length given, so any
    // row with A equal to 2 matches.
    std::snprintf(key, sizeof key, "%010lld", 2LL);
    EXPECT_EQ(d4seek(data, key), r4success) << "a shorter key matches partially";
    EXPECT_EQ(d4recNo(data), 3);

    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    // The keys are built with UPPER(NAME), so the text sought is in upper case. The accented
    // letter has to be converted in the key as well, or "Zoë" would not be found here.
    EXPECT_EQ(d4seek(data, "ZOË"), r4success);
    EXPECT_EQ(d4recNo(data), 1);
    EXPECT_EQ(d4seek(data, "ZOE"), r4success);
    EXPECT_EQ(d4recNo(data), 2);
    EXPECT_EQ(d4seekNext(data, "ZOE"), r4success) << "ZOEY begins with ZOE";
    EXPECT_EQ(d4recNo(data), 4);
    // C falls between BERT and ZOE.
    EXPECT_EQ(d4seek(data, "C"), r4after);
    EXPECT_EQ(d4recNo(data), 2) << "on ZOE, the next key";

    d4tagSelect(data, d4tag(data, "BORN_TAG"));
    // A date tag takes its key either as eight digits of text or as a Julian day number, as the
    // next seek does.
    EXPECT_EQ(d4seek(data, "20200101"), r4success);
    EXPECT_EQ(d4recNo(data), 4);
    EXPECT_EQ(d4seekDouble(data, double(date4julian(1999, 12, 31))), r4success);
    EXPECT_EQ(d4recNo(data), 3);
    d4tagSelect(data, d4tag(data, "SEEN_TAG"));
    // The times of rows 1 and 2 differ by one millisecond, so the key must keep that much
    // precision for the right row to be found.
    EXPECT_EQ(d4seek(data, "2009030510:00:00.001"), r4success);
    EXPECT_EQ(d4recNo(data), 2);
    EXPECT_EQ(d4seek(data, "2009030510:00:00.000"), r4success);
    EXPECT_EQ(d4recNo(data), 1);
    EXPECT_EQ(d4seekNext(data, "2009030510:00:00.000"), r4success);
    EXPECT_EQ(d4recNo(data), 4);
    EXPECT_EQ(d4seek(data, "not a date"), e4parm);

    // Seeks on a tag that is not selected leave the selection alone.
    d4tagSelect(data, nullptr);
    // The t4 calls name their tag and work without a selected one. They still move the table to
    // the row found, but d4tagSelected stays null, and so d4seek afterwards answers r4noTag.
    EXPECT_EQ(t4seekDouble(d4tag(data, "ID_ND_TAG"), 3), r4success);
    EXPECT_EQ(d4recNo(data), 3);
    EXPECT_EQ(t4seekN(d4tag(data, "ID_ND_TAG"), "4", 1), r4success) << "text converted for a number tag";
    EXPECT_EQ(d4recNo(data), 4);
    EXPECT_EQ(d4tagSelected(data), nullptr);
    EXPECT_EQ(d4seek(data, "x"), r4noTag);
    // A deleted row leaves the filtered tag.
    d4go(data, 3);
    d4delete(data);
    // The delete has been neither written nor flushed, so this answer also shows that the seek
    // counts the pending mark. With ID 3 gone from the tag, the next key is 4.
    EXPECT_EQ(t4seekDouble(d4tag(data, "ID_ND_TAG"), 3), r4after);
    EXPECT_EQ(d4recNo(data), 4);
}

// A look-up answers what the seek for the same key answers, on every key
// type and filter, and leaves the table on the row it was on.
TEST(ALookUp, answersAsTheSeekWithoutMovingTheTable)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"A", 'B', 8, 0, 0}, {"NAME", 'C', 20, 0, 0}, {"BORN", 'D', 8, 0, 0},
                                 {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    // The key is ten digits and a 20-byte name, so the cases below can give the whole number part
    // alone, or the number with the start of a name.
    const TAG4INFO tags[] = {{"PAIR_TAG", "STRZERO(A, 10) + UPPER(NAME)", ".NOT. DELETED()", 0, 0},
                             {"BORN_TAG", "BORN", nullptr, 0, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/l").c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    const struct
    {
        double a;
        const char* name;
        const char* born;
    } rows[] = {{1, "Zoë", "20010203"}, {1, "zoe", "19991231"}, {2, "Bert", "20200101"}, {3, "gone", "20300101"}};
    for (const auto& r : rows)
    {
        d4appendStart(data);
        d4blank(data);
        f4assignDouble(d4field(data, "A"), r.a);
        f4assign(d4field(data, "NAME"), r.name);
        f4assign(d4field(data, "BORN"), r.born);
        ASSERT_EQ(d4append(data), r4success);
    }
    // Row 4 leaves the two filtered tags but stays in BORN_TAG. That gives look-ups for a key
    // whose row exists in the table and yet must not be found.
    ASSERT_EQ(d4go(data, 4), r4success);
    d4delete(data);
    ASSERT_EQ(d4write(data, -1), r4success);
    // Three answers need a closer look. "0000000001ZOEY" sorts behind ZOE followed by blanks, and
    // later keys exist, so it is r4after. "0000000003GONE" and ID 4 belong to the deleted row and
    // had the highest keys, so they are r4eof. BORN 20000101 lies between 19991231 and 20010203.
    struct Case
    {
        const char* tag;
        std::string key;
        int answer;
    } cases[] = {
        {"PAIR_TAG", "0000000001ZOE", r4success},   {"PAIR_TAG", "0000000001", r4success},
        {"PAIR_TAG", "0000000001ZOEY", r4after},    {"PAIR_TAG", "0000000003GONE", r4eof},
        {"PAIR_TAG", "0000000002BERT", r4success},  {"BORN_TAG", "19991231", r4success},
        {"BORN_TAG", "20000101", r4after},          {"BORN_TAG", "20400101", r4eof},
        {"ID_ND_TAG", "2", r4success},              {"ID_ND_TAG", "4", r4eof},
        {"ID_ND_TAG", "0", r4after},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tag) + " " + c.key);
        TAG4* tag = d4tag(data, c.tag);
        // The seek at the end of the previous round has moved the table, so each round goes back
        // to row 3 first. Within a round the look-up must come before the seek, or its effect on
        // the position could not be told.
        ASSERT_EQ(d4go(data, 3), r4success);
        EXPECT_EQ(t4lookN(tag, c.key.data(), int(c.key.size())), c.answer);
        EXPECT_EQ(d4recNo(data), 3) << "the table stays on its row";
        // Checks the field contents besides the record number, as a look-up could leave the number
        // alone and still load another row into the record buffer.
        EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "Bert");
        EXPECT_EQ(t4seekN(tag, c.key.data(), int(c.key.size())), c.answer) << "the seek's own answer";
    }
    // Bad input is answered by a code: e4parmNull for no tag and e4parm for text that is no date
    // in the expected form.
    EXPECT_EQ(t4lookN(nullptr, "1", 1), e4parmNull);
    const std::string notADate = "31.12.1999";
    EXPECT_EQ(t4lookN(d4tag(data, "BORN_TAG"), notADate.data(), int(notADate.size())), e4parm);
}

// A look-up by text on a text tag builds its key in a buffer of its own:
// every length of text, from none to past the key, no text at all and a
// length taken from the text's end answer as the seek for the same text.
TEST(ALookUpByText, answersAsTheSeekForEveryLengthOfText)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 24, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/lt").c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    // The first name fills the 24-byte key exactly; the others are padded with blanks. The shared
    // beginnings give partial matches at many lengths, and the tab in the last name is a byte that
    // sorts below the blank.
    const char* const names[] = {"abcdefghijklmnopqrstuvwx", "abcdefghij", "abcdefghijklmnopqrst", "abd", "b", "x\tq"};
    for (const char* name : names)
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), name);
        ASSERT_EQ(d4append(data), r4success);
    }
    TAG4* tag = d4tag(data, "NAME_TAG");
    d4tagSelect(data, tag);
    // The texts include one longer than the key, one with trailing blanks, one ending in a zero
    // byte, and some that fall between or behind the names. The string with the zero byte needs
    // its length given, or it would end at "ab".
    const std::string texts[] = {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstu",
                                 "abcdefghijklmnopqrst   ", "abcdefghijk", "abcdefghij", "abc", "abd ", "abe",
                                 "c", "a", "x", "x\t", std::string("ab\0", 3)};
    for (const std::string& text : texts)
        for (std::size_t n = 0; n <= text.size(); ++n)
        {
            SCOPED_TRACE(text.substr(0, n) + " " + std::to_string(n));
            // The look-up runs first and its answer is kept, so the seek, which moves the table,
            // cannot have prepared anything for it.
            const int look = t4lookN(tag, text.data(), int(n));
            EXPECT_EQ(look, t4seekN(tag, text.data(), int(n)));
            // d4seek gets no length and reads up to the first zero byte. It can only be compared
            // when n covers the whole text and the text has no zero byte inside it.
            if (n == text.size() && text.find('\0') == std::string::npos)
            {
                EXPECT_EQ(look, d4seek(data, text.c_str())) << "a length from the text's end";
            }
        }
    EXPECT_EQ(t4lookN(tag, "abd", 3), r4success);
    // These 21 letters run past the 20-letter name, so only the 24-letter one matches, by its
    // first 21 bytes.
    EXPECT_EQ(t4lookN(tag, "abcdefghijklmnopqrstu", 21), r4success);
    EXPECT_EQ(t4lookN(tag, "abcdefghijklmnopqrstuvwxy", 25), r4success) << "a text past the key is cut to it";
    EXPECT_EQ(t4lookN(tag, "c", 1), r4after);
    // The row is "x", tab, "q". If the text were padded with blanks and placed by that, it would
    // sort behind this key, as a tab (9) is less than a blank (32), and the match would be missed.
    EXPECT_EQ(t4lookN(tag, "x", 1), r4success) << "a key below the blank after the text";
    EXPECT_EQ(t4lookN(tag, nullptr, 0), t4seekN(tag, nullptr, 0));
    // A negative length means that the text ends at its zero byte, so this must answer as the
    // length 3 did.
    EXPECT_EQ(t4lookN(tag, "abd", -1), t4seekN(tag, "abd", -1)) << "a length from the text's end";
    EXPECT_EQ(t4lookN(tag, "abd", -1), r4success);
}

// Rows appended in a bracket keep their keys back from every tag until a
// use of that tag: a look-up or seek through one tag finds its rows, and
// the other tags still find all of theirs afterwards.
TEST(AHeldBackAppend, isFoundThroughEachTagAfterAnotherWasUsed)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 12, 0, 0}, {"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                             {"N_TAG", "N", nullptr, 0, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/h").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    // Holding the lock on all rows is what lets the engine keep changes back, so it comes before
    // d4optimizeWrite. Without both, the keys would go in at each append and the test would not
    // reach the case it is for.
    ASSERT_EQ(d4lockAll(data), r4success);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    constexpr int kRows = 500;
    for (int i = 0; i < kRows; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        // Names fall from "name 499" to "name 0" as the record numbers rise, so the keys for
        // NAME_TAG arrive in the reverse of their append order, apart from the way text sorts
        // numbers.
        f4assign(d4field(data, "NAME"), ("name " + std::to_string(kRows - 1 - i)).c_str());
        f4assignInt(d4field(data, "N"), i % 11);
        ASSERT_EQ(d4append(data), r4success);
        // After each append, as a build that checks its rows does.
        const std::string id = std::to_string(i + 1);
        // Uses only ID_ND_TAG, so that tag takes in its keys one at a time while those of NAME_TAG
        // and N_TAG go on waiting. IDs start at 1, so row i has the ID i + 1.
        ASSERT_EQ(t4lookN(d4tag(data, "ID_ND_TAG"), id.data(), int(id.size())), r4success);
    }
    EXPECT_EQ(t4seekN(d4tag(data, "NAME_TAG"), "NAME 7", 6), r4success);
    // Name 7 was given at i = 492, which is record 493, or 500 - 7. The six bytes also begin "NAME
    // 70" and others, but the blank after the 7 puts the short name first.
    EXPECT_EQ(d4recNo(data), kRows - 7);
    d4tagSelect(data, d4tag(data, "N_TAG"));
    long walked = 0;
    int last = -1;
    bool ordered = true;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1), ++walked)
    {
        // N takes the values 0 to 10 over and over, so neighbours in the walk may be equal; only a
        // step down is an error.
        ordered = ordered && f4int(d4field(data, "N")) >= last;
        last = f4int(d4field(data, "N"));
    }
    EXPECT_EQ(walked, kRows);
    EXPECT_TRUE(ordered);
    // Ends the bracket, and the check after it looks at the index with nothing held back any more.
    ASSERT_EQ(d4unlock(data), r4success);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// Held-back keys go into a tree that already holds many leaves, in runs
// that fall between its keys, before its first key and after its last:
// every tag then walks in order with every row and passes the check.
TEST(AHeldBackAppend, goesIntoAFullTreeBetweenItsKeys)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 30, 0, 0}, {"N", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"N_TAG", "N", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/f").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    auto append = [&](int n) {
        char name[31];
        // 4 + 9 + 17 characters make 30, the full width of NAME, and the array has one more byte
        // for the terminating zero. The long common tail makes the keys large, so that the tree
        // gets many leaves.
        std::snprintf(name, sizeof name, "key %09d with a long tail", n);
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), name);
        f4assignInt(d4field(data, "N"), n);
        return d4append(data);
    };
    constexpr int kRows = 4000;
    // Fills the tree with 5, 15, 25 and so on to 39995 before the bracket is opened, so these keys
    // are in place when the held-back ones arrive.
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(append(10 * i + 5), r4success);
    ASSERT_EQ(d4lockAll(data), r4success);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    std::mt19937 random(7);
    std::vector<int> added;
    // Two of three values are 10 * i + 7, which falls between the old keys 10 * i + 5 and 10 * i +
    // 15. The third is drawn from -10 to 40009, which reaches below the first old key and above
    // the last and may repeat a value.
    for (int i = 0; i < kRows; ++i)
        added.push_back(i % 3 == 0 ? int(random() % (10 * kRows + 20)) - 10 : 10 * i + 7);
    for (int n : added)
        ASSERT_EQ(append(n), r4success);
    // The expected list is the old and new values sorted together. Repeated values stay in it as
    // often as they were appended, since neither tag is unique.
    std::vector<int> all = added;
    for (int i = 0; i < kRows; ++i)
        all.push_back(10 * i + 5);
    std::sort(all.begin(), all.end());
    for (const char* tag : {"NAME_TAG", "N_TAG"})
    {
        SCOPED_TRACE(tag);
        d4tagSelect(data, d4tag(data, tag));
        std::vector<int> walked;
        // Collects the values of N and not the record numbers, so the order among rows with an
        // equal key plays no part in this comparison.
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            walked.push_back(f4int(d4field(data, "N")));
        EXPECT_EQ(walked, all);
    }
    ASSERT_EQ(d4unlock(data), r4success);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// Damage may be noticed at two points: d4open refuses the table, or it opens and d4check reports
// e4index. Either is accepted, and each has its own way to repair; after both, the index must pass
// the check with all 400 rows.
TEST(ADamagedIndex, isReportedAndRebuiltByReindex)
{
    Engine engine;
    std::string path = ScratchDir() + "/d";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr);
    for (const Row& r : MakeRows(400, 5))
        Append(data, r);
    d4close(data);
    // Spoil one byte in every node of the file (not the headers).
    std::string cdx = ReadFile(path + ".cdx");
    struct Case
    {
        const char* what;
        std::size_t offset;
        char value;
    } cases[] = {{"key count of a node", 2, '\x7f'}, {"attributes of a node", 0, '\x09'}, {"key layout", 23, '\x0f'}};
    for (const auto& c : cases)
    {
        std::string spoiled = cdx;
        // Steps through the file in nodes of 512 bytes. The first 1024 bytes are left alone, and
        // the condition skips a last piece shorter than a node, so the writes below stay inside
        // the string.
        for (std::size_t page = 1024; page + 512 <= spoiled.size(); page += 512)
        {
            unsigned attr = static_cast<unsigned char>(spoiled[page]);
            // leaves: attributes 2 or 3 (tag headers begin with a root offset,
            // a multiple of 512, whose low byte is 0)
            if ((attr == 2 || attr == 3) && spoiled[page + 1] == 0)
                spoiled[page + c.offset] = c.value;
        }
        WriteFile(path + ".cdx", spoiled);
        // Clears the code that an earlier round may have left, so that the code read after a
        // failed open comes from this round.
        error4set(&engine.code, 0);
        data = d4open(&engine.code, path.c_str());
        if (!data)
        {
            EXPECT_EQ(error4code(&engine.code), r4noOpen) << c.what;
            // With autoOpen off the table opens without touching its index file, which is the way
            // to reach the rows when the index is refused. It goes back on at once, so later
            // rounds open the index again.
            engine.code.autoOpen = 0;
            data = d4open(&engine.code, path.c_str());
            engine.code.autoOpen = 1;
            ASSERT_NE(data, nullptr) << c.what;
            engine.code.safety = 0; // the repair replaces the damaged file
            ASSERT_EQ(i4create(data, kTags), r4success) << c.what;
            engine.code.safety = 1;
        }
        else
        {
            EXPECT_EQ(d4check(data), e4index) << c.what;
            // Here the tags could still be read from the file, so the index is rebuilt from them
            // and no tag list has to be given, unlike i4create above.
            ASSERT_EQ(d4reindex(data), r4success) << c.what;
        }
        EXPECT_EQ(d4check(data), r4success) << c.what << ": " << error4text(&engine.code);
        EXPECT_EQ(TagWalk(data, "ID_TAG").size(), 400u) << c.what;
        // The table must be closed before the next round overwrites its index file.
        d4close(data);
    }
}

// A table that was made with an index must not open quietly without it, as rows written then would
// be missing from the tags. The second half shows the way back: open with autoOpen off, create the
// index, close, and open as usual.
TEST(AnIndexedTable, doesNotOpenWithoutItsIndexFile)
{
    Engine engine;
    std::string path = ScratchDir() + "/m";
    ASSERT_EQ(d4close(d4create(&engine.code, path.c_str(), kFields, kTags)), r4success);
    std::filesystem::remove(path + ".cdx");
    EXPECT_EQ(d4open(&engine.code, path.c_str()), nullptr);
    EXPECT_EQ(error4code(&engine.code), r4noOpen);
    engine.code.autoOpen = 0;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr);
    // No change of the safety setting is needed here, unlike in the repair of a damaged index,
    // because the old file is gone and nothing gets replaced.
    ASSERT_EQ(i4create(data, kTags), r4success);
    d4close(data);
    engine.code.autoOpen = 1;
    data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_NE(d4tag(data, "ID_ND_TAG"), nullptr);
}

// Another program may name the index in the other case than the table's
// extension: the table opens with it either way.
TEST(AnIndexedTable, opensWithItsIndexNamedInEitherCase)
{
    struct Case
    {
        // The table name as created, the index name the engine is expected to give it, and the
        // same index name with its extension in the other case.
        const char *table, *index, *renamed;
    };
    for (const Case& c : {Case{"lower.dbf", "lower.cdx", "lower.CDX"}, Case{"UPPER.DBF", "UPPER.CDX", "UPPER.cdx"}})
    {
        SCOPED_TRACE(c.table);
        Engine engine;
        const std::string dir = ScratchDir() + "/";
        DATA4* made = d4create(&engine.code, (dir + c.table).c_str(), kFields, kTags);
        ASSERT_NE(made, nullptr);
        d4appendStart(made);
        d4blank(made);
        f4assign(d4field(made, "NAME"), "kept");
        ASSERT_EQ(d4append(made), r4success);
        ASSERT_EQ(d4close(made), r4success);
        // Shows that the index extension follows the case of the table's extension. If it didn't,
        // the rename would fail with a less clear message.
        ASSERT_TRUE(std::filesystem::exists(dir + c.index));
        std::filesystem::rename(dir + c.index, dir + c.renamed);
        DATA4* data = d4open(&engine.code, (dir + c.table).c_str());
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        TAG4* tag = d4tag(data, "NAME_TAG");
        ASSERT_NE(tag, nullptr);
        d4tagSelect(data, tag);
        // Finding a tag by name only shows that the tag list was read; the seek shows that the
        // keys behind it can be used too.
        EXPECT_EQ(d4seek(data, "kept"), r4success);
        d4close(data);
    }
}

// Adds a tag to a table that already has rows, so its keys must be built from them, and then tries
// three additions that must fail. After a failure the tags that were there must still be there.
TEST(AnIndexedTable, takesNewTagsWhileOpen)
{
    Engine engine;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/n").c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr);
    auto rows = MakeRows(100, 9);
    for (const Row& r : rows)
        Append(data, r);
    const TAG4INFO more[] = {{"NEG_TAG", "QTY", "QTY < 0", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_EQ(i4tagAdd(data, more), r4success) << error4text(&engine.code);
    std::vector<long> negatives;
    // Sorts first and filters afterwards, which keeps equal quantities in record order, as the
    // walk of the tag is expected to give them.
    for (long rec : SortedBy(rows, [](const Row& r) { return r.qty; }))
        if (rows[std::size_t(rec - 1)].qty < 0)
            negatives.push_back(rec);
    EXPECT_EQ(TagWalk(data, "NEG_TAG"), negatives);
    const TAG4INFO bad[] = {{"BAD_TAG", "NOPE", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    // The expression names a field the table doesn't have. Only a negative result is asked for,
    // not a particular code.
    EXPECT_LT(i4tagAdd(data, bad), 0);
    EXPECT_EQ(d4tag(data, "BAD_TAG"), nullptr);
    EXPECT_NE(d4tag(data, "NEG_TAG"), nullptr) << "a failed addition keeps the index as it was";
    // Two names of 240 bytes each would make a key of 480.
    const TAG4INFO tooLong[] = {{"LONG_TAG", "NAME + NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    EXPECT_EQ(i4tagAdd(data, tooLong), e4index) << "keys are at most 240 bytes";
    // The last member of the entry asks for descending order.
    const TAG4INFO descending[] = {{"DESC_TAG", "QTY", nullptr, 0, 1}, {nullptr, nullptr, nullptr, 0, 0}};
    EXPECT_EQ(i4tagAdd(data, descending), e4index) << "refused rather than built ascending";
    EXPECT_EQ(d4tag(data, "DESC_TAG"), nullptr);
}

// A hundred thousand rows split the leaves and branches of every tag many
// times over; the million-row appends run in bench/xbase.cpp.
TEST(AnIndexedTable, keepsFiveTagsConsistentThroughAHundredThousandAppends)
{
    Engine engine;
    const FIELD4INFO fields[] = {{"NAME", 'C', 12, 0, 0}, {"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                             {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                             {"N_TAG", "N", nullptr, 0, 0},
                             {"PAIR_TAG", "STRZERO(N,10)+STRZERO(ID,10)", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/big").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4lockAll(data), r4success) << "index pages are held back only while nobody else can write";
    d4optimizeWrite(data, 1);
    std::mt19937 random(99);
    const long rows = 100000;
    for (long i = 0; i < rows; ++i)
    {
        d4appendStart(data);
        f4assign(d4field(data, "NAME"), ("n" + std::to_string(random() % 50000)).c_str());
        // About half of the values are negative, so PAIR_TAG's STRZERO(N,10) has to deal with a
        // sign as well as with leading zeros.
        f4assignInt(d4field(data, "N"), int(random() % 2000001) - 1000000);
        ASSERT_EQ(d4append(data), r4success);
    }
    // Turning the holding back off and flushing puts the changes out before the check reads
    // through the tags.
    ASSERT_EQ(d4optimizeWrite(data, 0), r4success);
    ASSERT_EQ(d4flush(data), r4success);
    EXPECT_EQ(d4recCount(data), rows);
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
}

// An error an earlier call left in the context is not this call's error:
// a seek answers by what it finds, an open by the files.
TEST(ASeek, answersByWhatItFindsWhateverErrorAnEarlierCallLeft)
{
    Engine engine;
    std::string path = ScratchDir() + "/e";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    auto rows = MakeRows(50, 9);
    for (const Row& r : rows)
        Append(data, r);
    d4tagSelect(data, d4tag(data, "ID_TAG"));
    // The codes are put into the context by hand. A seek that returned the context's code in place
    // of its own result would give one of these.
    const int earlier[] = {e4index, e4read, e4memo, r4locked};
    for (int code : earlier)
    {
        SCOPED_TRACE(code);
        error4set(&engine.code, code);
        EXPECT_EQ(d4seekDouble(data, 17), r4success);
        EXPECT_EQ(d4recNo(data), 17);
        // IDs are whole numbers from 1 to 50, so 17.5 lands on 18 and 99 lies past the end.
        EXPECT_EQ(d4seekDouble(data, 17.5), r4after);
        EXPECT_EQ(d4recNo(data), 18);
        EXPECT_EQ(d4seekDouble(data, 99), r4eof);
        EXPECT_EQ(d4seek(data, "3"), r4success);
        EXPECT_EQ(d4seekNextDouble(data, 3), r4after) << "one row per ID";
        // A second context with the same code set opens the same files, so the open and the seek
        // after it are tested with an error present from the very start.
        Engine other;
        error4set(&other.code, code);
        DATA4* second = d4open(&other.code, path.c_str());
        ASSERT_NE(second, nullptr) << error4text(&other.code);
        // 50 is the highest ID, so finding it also shows that the second connection sees the last
        // row the first one appended.
        EXPECT_EQ(t4seekDouble(d4tag(second, "ID_TAG"), 50), r4success);
    }
}

// While its changes are held back, a connection's appends reach the trees
// of tags without a unique key only when the index is next used: moves,
// seeks, rewrites and checks within the bracket find them as if they were
// there, in every kind of opening that holds changes back.
TEST(AHeldBackAppend, isFoundByEveryUseOfTheIndexInTheBracket)
{
    const FIELD4INFO fields[] = {{"NAME", 'C', 12, 0, 0}, {"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                             {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                             {"N_ND_TAG", "N", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    struct Case
    {
        const char* what;
        // The two modes are the two ways of keeping other writers out: the open itself denies
        // them, or the lock on all rows does.
        int accessMode;
    } cases[] = {{"exclusive", OPEN4DENY_RW}, {"shared, every row held", OPEN4DENY_NONE}};
    std::string dir = ScratchDir();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Engine engine;
        engine.code.accessMode = c.accessMode;
        // The access mode becomes the file name, so the two cases work on separate tables in one
        // directory.
        DATA4* data = d4create(&engine.code, (dir + "/" + std::to_string(c.accessMode)).c_str(), fields, tags);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(d4lockAll(data), r4success);
        ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
        auto append = [&](const char* name, int n) {
            d4appendStart(data);
            d4blank(data);
            f4assign(d4field(data, "NAME"), name);
            f4assignInt(d4field(data, "N"), n);
            return d4append(data);
        };
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(append(("name " + std::to_string(299 - i)).c_str(), i % 7), r4success);
        d4tagSelect(data, d4tag(data, "NAME_TAG"));
        EXPECT_EQ(d4seek(data, "NAME 123"), r4success) << "a seek";
        // "name 123" was appended at i = 299 - 123 = 176, and 176 % 7 is 1. This shows that the
        // seek loaded the right row.
        EXPECT_EQ(f4int(d4field(data, "N")), 176 % 7);
        EXPECT_EQ(d4top(data), r4success) << "a move";
        EXPECT_EQ(Trim(f4str(d4field(data, "NAME"))), "name 0");
        // A rewrite moves a held-back key; a deleted mark leaves the filtered tag.
        f4assign(d4field(data, "NAME"), "aaa first");
        // Row 300 now has a new name and a delete mark, both pending, and the write below carries
        // them out together. NAME_TAG has no filter, so the row is still found there under its new
        // name.
        d4delete(data);
        ASSERT_EQ(d4write(data, -1), r4success);
        EXPECT_EQ(append("zzz last", 3), r4success);
        EXPECT_EQ(d4seek(data, "AAA FIRST"), r4success);
        EXPECT_EQ(d4recNo(data), 300);
        // With the old key gone, the next one is "NAME 1", hence r4after and not r4eof.
        EXPECT_EQ(d4seek(data, "NAME 0"), r4after) << "its old key went";
        d4tagSelect(data, d4tag(data, "N_ND_TAG"));
        long walked = 0;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            ++walked;
        EXPECT_EQ(walked, 300) << "301 rows, one deleted";
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        // Appends again after the check, so that keys are held back once more when ID_TAG is used
        // and when the bracket ends.
        EXPECT_EQ(append("dup", 1), r4success);
        d4tagSelect(data, d4tag(data, "ID_TAG"));
        EXPECT_EQ(d4seekDouble(data, 302), r4success);
        ASSERT_EQ(d4unlock(data), r4success);
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    }
}

// Keys merged a few at a time (a look-up through the tag after each append,
// with rewrites between, which split leaves the last merge went into) leave
// every tag as the one merge at the end of the bracket does.
TEST(AHeldBackKey, mergedALookUpAtATimeLeavesEachTagAsOneMergeDoes)
{
    const FIELD4INFO fields[] = {{"NAME", 'C', 40, 0, 0}, {"N", 'I', 4, 0, 0}, {"ID", 'B', 8, 0, r4autoIncrement},
                                 {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"N_ND_TAG", "N", ".NOT. DELETED()", 0, 0},
                             {"PAIR_TAG", "STRZERO(N, 10) + STRZERO(ID, 10)", nullptr, 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    const int rows = 3000;
    // For i = 4 the number is 4 * 7919 % 3000 = 1676, and row i = 1676 gets the same name in its
    // turn. So the out-of-order names land far ahead or behind, and some keys occur twice.
    const auto nameOf = [](int i) {
        // Mostly rising, every fifth key anywhere.
        const int at = i % 5 == 4 ? (i * 7919) % rows : i;
        char text[16];
        std::snprintf(text, sizeof text, "key %06d", at);
        return std::string(text);
    };
    std::string dir = ScratchDir();
    // Indexed by run, then tag, then place in the walk; the values are record numbers. The two
    // runs append and rewrite the same rows, so the lists can be compared directly.
    std::vector<std::vector<std::vector<long>>> walks;
    for (bool lookUps : {true, false})
    {
        SCOPED_TRACE(lookUps ? "a look-up after each append" : "one merge");
        Engine engine;
        // The table is opened for this connection alone, so changes can be held back without a
        // call to d4lockAll.
        engine.code.accessMode = OPEN4DENY_RW;
        DATA4* data = d4create(&engine.code, (dir + "/" + (lookUps ? "each" : "once")).c_str(), fields, tags);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
        for (int i = 0; i < rows; ++i)
        {
            d4appendStart(data);
            d4blank(data);
            const std::string name = nameOf(i);
            f4assign(d4field(data, "NAME"), name.c_str());
            f4assignInt(d4field(data, "N"), i % 13);
            ASSERT_EQ(d4append(data), r4success);
            if (lookUps)
            {
                // Filled up to the field width, so the look-up has to match a whole key and not
                // just the beginning of one.
                std::string key = name;
                key.resize(40, ' ');
                ASSERT_EQ(t4lookN(d4tag(data, "NAME_TAG"), key.data(), int(key.size())), r4success) << name;
                // Ten zeros are the first half of a PAIR_TAG key with N equal to 0. Row 1 has such
                // a key and is not among the rows rewritten below, so the look-up has an entry to
                // find each time.
                ASSERT_EQ(t4lookN(d4tag(data, "PAIR_TAG"), "0000000000", 10), r4success);
                if (i % 10 == 9)
                {
                    // Ten keys held, out of order.
                    ASSERT_EQ(t4seekDouble(d4tag(data, "N_ND_TAG"), 0), r4success);
                }
            }
            if (i % 97 == 96)
            {
                // A rewrite of an earlier row: its keys move, outside any merge.
                ASSERT_EQ(d4go(data, i / 2 + 1), r4success);
                f4assign(d4field(data, "NAME"), ("moved " + std::to_string(i)).c_str());
                f4assignInt(d4field(data, "N"), 12 - i % 13);
                if (i % 2)
                    d4delete(data);
                ASSERT_EQ(d4write(data, -1), r4success);
            }
        }
        std::vector<std::vector<long>> orders;
        for (const char* tag : {"NAME_TAG", "N_ND_TAG", "PAIR_TAG"})
        {
            d4tagSelect(data, d4tag(data, tag));
            std::vector<long> order;
            // Lists record numbers, so rows with equal keys must also come in the same order in
            // both runs.
            for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
                order.push_back(d4recNo(data));
            orders.push_back(order);
        }
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        ASSERT_EQ(d4close(data), r4success);
        walks.push_back(orders);
    }
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(walks[0], walks[1]);
    // Two empty walks would be equal too, so the length is checked. NAME_TAG has no filter and
    // must hold all 3000 rows, the deleted ones included.
    EXPECT_EQ(walks[0][0].size(), std::size_t(rows));
}

// A long run of held-back appends merges its keys into the trees whenever
// enough are held, and goes on holding the next ones: every key is in its
// tag at the end, in order, once.
TEST(AHeldBackKey, heldPastAMergeOfEveryTagIsInItsTreeOnce)
{
    const FIELD4INFO fields[] = {{"A", 'I', 4, 0, 0}, {"B", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"A_TAG", "A", nullptr, 0, 0}, {"B_TAG", "B", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    const int rows = 150000; // two tags: more keys than are held at once
    Engine engine;
    engine.code.accessMode = OPEN4DENY_RW;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/long").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(d4optimizeWrite(data, 1), r4success);
    for (int i = 0; i < rows; ++i)
    {
        d4appendStart(data);
        // 7919 shares no factor with 150000, so A takes each value from 0 to 149999 once, in a
        // scattered order. The largest product is about 1.19e9, which fits in an int. B simply
        // falls from 150000 to 1.
        f4assignInt(d4field(data, "A"), (i * 7919) % rows);
        f4assignInt(d4field(data, "B"), rows - i);
        ASSERT_EQ(d4append(data), r4success);
    }
    for (const char* name : {"A_TAG", "B_TAG"})
    {
        SCOPED_TRACE(name);
        d4tagSelect(data, d4tag(data, name));
        FIELD4* column = d4field(data, name[0] == 'A' ? "A" : "B");
        int seen = 0, last = -1;
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        {
            // The values of a column are all different, so the walk must rise strictly: an entry
            // merged twice would show as an equal value here, and a lost one in the count below.
            ASSERT_GT(f4int(column), last);
            last = f4int(column);
            ++seen;
        }
        EXPECT_EQ(seen, rows);
    }
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    ASSERT_EQ(d4close(data), r4success);
}

// A number given as text to a seek or look-up on a numeric tag is read as
// strtod reads it, whole numbers (IDs) and every other form alike.
TEST(ANumberSeekText, findsWhatASeekOfItsNumberFinds)
{
    const FIELD4INFO fields[] = {{"V", 'B', 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"V_TAG", "V", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    Engine engine;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/n").c_str(), fields, tags);
    ASSERT_NE(data, nullptr);
    // The last two have 15 and 16 digits and are below 2^53, so a double holds them exactly and
    // the text must be read without losing a digit.
    for (double v : {-7.0, 0.0, 4.5, 5.0, 7.0, 42.0, 1000.0, 123456789012345.0, 1234567890123456.0})
    {
        d4appendStart(data);
        f4assignDouble(d4field(data, "V"), v);
        ASSERT_EQ(d4append(data), r4success);
    }
    TAG4* tag = d4tag(data, "V_TAG");
    d4tagSelect(data, tag);
    // strtod reads the longest number at the start of a text and gives 0 if there is none. So
    // "42x" is 42, "4 2" is 4, "0x10" is 16, and "", "-" and "--7" are 0, which is among the rows.
    const char* texts[] = {"42",  "-7",  "007", " 42", "+5",  "1e3", "4.5",  "123456789012345", "1234567890123456",
                           "-0",  "0",   "",    "42x", "--7", "-",   "4 2",  "0x10",           "99"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const double value = std::strtod(text, nullptr);
        // The seek by number sets the expected answer, also for values no row has: 4 lands on 4.5
        // with r4after, and 99 on 1000. The row is noted because the seek by text must arrive at
        // the same one.
        const int byNumber = d4seekDouble(data, value);
        const long row = d4recNo(data);
        EXPECT_EQ(t4lookN(tag, text, int(std::strlen(text))), byNumber);
        EXPECT_EQ(d4seekN(data, text, int(std::strlen(text))), byNumber);
        EXPECT_EQ(d4recNo(data), row);
    }
    d4close(data);
}

// The rows of many values at once, looked up each from where the one
// before arrived, and every row of one value: the rows the seek of each
// finds (and its seeks of the next entry), the table unmoved, for
// values near and far apart, repeated, lacking, before the first and past
// the last, in ascending and other orders, through a filtered tag, and
// after rows change between two calls; every row of many text keys; and
// every entry of a tag at once.
TEST(ARowLookUp, findsForEachValueTheRowItsSeekArrivesAt)
{
    const FIELD4INFO fields[] = {{"V", 'B', 8, 0, 0}, {"Q", 'I', 4, 0, 0},
                                 {"ID", 'B', 8, 0, r4autoIncrement}, {nullptr, 0, 0, 0, 0}};
    // Three tags have number keys, with and without a filter, and two have text keys. The row
    // look-ups by number take only the first kind and those by text only the second.
    const TAG4INFO tags[] = {{"V_TAG", "V", nullptr, 0, 0},
                             {"Q_TAG", "Q", nullptr, 0, 0},
                             {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                             {"ID_TEXT", "STR(ID, 10)", nullptr, 0, 0},
                             {"V_TEXT", "STR(V, 8, 1)", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    Engine engine;
    DATA4* data = d4create(&engine.code, (ScratchDir() + "/rows").c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    std::mt19937 random(5);
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            d4appendStart(data);
            f4assignDouble(d4field(data, "V"), double(random() % 3000) / 2); // repeats, halves
            f4assignInt(d4field(data, "Q"), int(random() % 20001) - 10000);
            ASSERT_EQ(d4append(data), r4success);
        }
    };
    append(6000); // many leaves per tag
    // Deletes rows 7, 20, 33 and so on, 462 in all, so ID_ND_TAG has gaps spread over its leaves
    // and still holds 5538 entries.
    for (long row = 7; row <= 6000; row += 13)
    {
        ASSERT_EQ(d4go(data, row), r4success);
        d4delete(data);
        ASSERT_EQ(d4write(data, -1), r4success);
    }
    std::vector<double> values;
    for (double v = -3; v < 6100; v += v < 300 ? 1 : v < 2000 ? 7 : 61)
        values.push_back(v); // ascending: every one, a few entries on, far on
    for (double v : {5.0, 5.0, 5.5, 1499.5, 1500.0, 3.0, -10000.0, 10000.0, 2.0, 6001.0, 7.0, 0.0, 1e12})
        values.push_back(v); // repeated, lacking, back again, before and past the ends
    // Every entry of a tag at once: the keys and rows a walk in its order
    // meets, appended to what the caller holds, the table unmoved.
    const auto entriesAsWalked = [&](TAG4* tag) {
        SCOPED_TRACE(t4alias(tag));
        ASSERT_EQ(d4go(data, 5), r4success);
        // The string and the list start with something in them, which must still be at the front
        // afterwards, since t4entries appends to both.
        std::string keys = "held";
        std::vector<long> rows = {-1};
        ASSERT_EQ(t4entries(tag, keys, rows), r4success);
        EXPECT_EQ(d4recNo(data), 5) << "the table stays on its row";
        std::string walkedKeys = "held";
        std::vector<long> walkedRows = {-1};
        d4tagSelect(data, tag);
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        {
            // Takes the key of the row the walk is on, so the expected bytes come from the row
            // itself and not from the tag's stored entries.
            walkedKeys += t4keyOfRow(tag);
            walkedRows.push_back(d4recNo(data));
        }
        d4tagSelect(data, nullptr);
        EXPECT_GT(walkedRows.size(), 5000u);
        EXPECT_EQ(rows, walkedRows);
        // The keys stand end to end at their full length with no separator, so entry i can be
        // found by its offset. The 4 is the length of "held", and the 1 taken off is the -1 the
        // list started with.
        EXPECT_EQ(keys.size(), (walkedRows.size() - 1) * std::size_t(t4keyLen(tag)) + 4);
        EXPECT_TRUE(keys == walkedKeys) << "the keys differ";
    };
    const auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        TAG4* tag = d4tag(data, name);
        ASSERT_EQ(d4go(data, 3), r4success);
        const std::string before = Trim(f4str(d4field(data, "V")));
        // Filled with -1, which is no answer the call gives: a value is answered by its record
        // number, or by 0 if no row has it. A place the call forgot would thus be seen.
        std::vector<long> rows(values.size(), -1);
        ASSERT_EQ(t4seekRowsDouble(tag, values.data(), long(values.size()), rows.data()), r4success);
        EXPECT_EQ(d4recNo(data), 3) << "the table stays on its row";
        EXPECT_EQ(Trim(f4str(d4field(data, "V"))), before);
        std::vector<long> sought;
        // Only an exact match counts. A seek that ends on the next key moves the table too, but
        // its row is not the value's, so 0 is expected.
        for (double v : values)
            sought.push_back(t4seekDouble(tag, v) == r4success ? d4recNo(data) : 0);
        EXPECT_EQ(rows, sought);
        // Makes sure that the values contain both plenty of hits and plenty of misses for this
        // tag; otherwise the comparison above could pass with little tested.
        EXPECT_GT(std::count_if(sought.begin(), sought.end(), [](long r) { return r > 0; }), 100);
        EXPECT_GT(std::count(sought.begin(), sought.end(), 0L), 10);
        // Every row of each value: those the seek and its seeks of the next
        // entry meet, in their order.
        std::size_t repeated = 0;
        d4tagSelect(data, tag);
        for (double v : values)
        {
            // The -1 must be gone afterwards, as the list is compared with the walk alone: this
            // call replaces what the list held, whereas t4entries adds to it.
            std::vector<long> all = {-1};
            ASSERT_EQ(t4seekAllRowsDouble(tag, v, all), r4success);
            std::vector<long> walked;
            for (int rc = d4seekDouble(data, v); rc == r4success; rc = d4seekNextDouble(data, v))
                walked.push_back(d4recNo(data));
            EXPECT_EQ(all, walked) << v;
            repeated += walked.size() > 1 ? 1 : 0;
        }
        d4tagSelect(data, nullptr);
        // An ID belongs to one row, so that tag has no value with several rows to count.
        if (std::string(name) != "ID_ND_TAG")
        {
            EXPECT_GT(repeated, 10u) << "values with several rows";
        }
        entriesAsWalked(tag);
    };
    // Every row of many text keys at once: those a seek of each and its
    // seeks of the next entry meet, whatever the order of the keys.
    const auto rowsOfTextKeys = [&] {
        TAG4* tag = d4tag(data, "V_TEXT");
        std::vector<std::string> keys;
        for (double v : values)
        {
            char text[32];
            // Gives the text in the form of STR(V, 8, 1), right-aligned with one decimal, so 5.5
            // becomes five blanks and "5.5". Values that need more than eight characters, such as
            // 1e12, have no such key and are left out.
            std::snprintf(text, sizeof text, "%8.1f", v);
            if (std::strlen(text) == 8)
                keys.push_back(text);
        }
        ASSERT_EQ(d4go(data, 3), r4success);
        // The call takes its keys as one string without separators and divides it by the tag's key
        // length, so each key must have exactly eight bytes.
        std::string joined;
        for (const std::string& key : keys)
            joined += key;
        std::vector<long> found = {-1};
        // Starts with a value that doesn't belong there. The sizes checked below show that both
        // lists were replaced and not extended.
        std::vector<std::size_t> ends = {7};
        ASSERT_EQ(t4seekAllRowsOfKeys(tag, joined, found, ends), r4success);
        EXPECT_EQ(d4recNo(data), 3) << "the table stays on its row";
        ASSERT_EQ(ends.size(), keys.size());
        ASSERT_EQ(ends.back(), found.size());
        d4tagSelect(data, tag);
        std::size_t repeated = 0, lacking = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            std::vector<long> walked;
            for (int rc = d4seekN(data, keys[i].c_str(), 8); rc == r4success;
                 rc = d4seekNextN(data, keys[i].c_str(), 8))
                walked.push_back(d4recNo(data));
            // ends[i] is the place just behind the last row of key i, and the rows of key i begin
            // where those of the key before it end. Keys with 2, 0 and 3 rows give the ends 2, 2
            // and 5, and the middle range is empty.
            const std::vector<long> rows(found.begin() + std::ptrdiff_t(i ? ends[i - 1] : 0),
                                         found.begin() + std::ptrdiff_t(ends[i]));
            EXPECT_EQ(rows, walked) << "\"" << keys[i] << "\"";
            repeated += walked.size() > 1 ? 1 : 0;
            lacking += walked.empty() ? 1 : 0;
        }
        d4tagSelect(data, nullptr);
        EXPECT_GT(repeated, 10u);
        EXPECT_GT(lacking, 10u);
    };
    for (const char* name : {"V_TAG", "Q_TAG", "ID_ND_TAG"})
        check(name);
    // ID_TEXT has text keys, which the look-ups by number refuse, so it is checked only through
    // its entries.
    entriesAsWalked(d4tag(data, "ID_TEXT"));
    rowsOfTextKeys();
    // Changed between two calls: appended rows, a deleted and a recalled one.
    append(500);
    ASSERT_EQ(d4go(data, 20), r4success);
    d4delete(data);
    ASSERT_EQ(d4write(data, -1), r4success);
    ASSERT_EQ(d4go(data, 7), r4success);
    d4recall(data);
    ASSERT_EQ(d4write(data, -1), r4success);
    // The answers have to follow the changes: ID 7 was deleted in the first pass and is back, and
    // 6001 was past the end and now belongs to the first appended row.
    for (const char* name : {"V_TAG", "ID_ND_TAG"})
        check(name);
    rowsOfTextKeys();
    long row = 0;
    EXPECT_EQ(t4seekRowsDouble(d4tag(data, "ID_TEXT"), values.data(), 1, &row), e4parm) << "text keys";
    EXPECT_EQ(t4seekRowsDouble(nullptr, values.data(), 1, &row), e4parmNull);
    // With a count of 0 neither pointer is needed, so null for both is accepted.
    EXPECT_EQ(t4seekRowsDouble(d4tag(data, "V_TAG"), nullptr, 0, nullptr), r4success) << "no values";
    std::vector<long> all;
    EXPECT_EQ(t4seekAllRowsDouble(d4tag(data, "ID_TEXT"), 1, all), e4parm) << "text keys";
    EXPECT_EQ(t4seekAllRowsDouble(nullptr, 1, all), e4parmNull);
    std::string keys;
    EXPECT_EQ(t4entries(nullptr, keys, all), e4parmNull);
    std::vector<std::size_t> ends;
    // The text is 15 bytes long, one whole key of eight and one of seven, and is refused since it
    // doesn't divide into whole keys.
    EXPECT_EQ(t4seekAllRowsOfKeys(d4tag(data, "V_TEXT"), "     1.5     2.", all, ends), e4parm) << "a short key";
    EXPECT_EQ(t4seekAllRowsOfKeys(d4tag(data, "V_TAG"), "1", all, ends), e4parm) << "number keys";
    EXPECT_EQ(t4seekAllRowsOfKeys(nullptr, "", all, ends), e4parmNull);
    // An empty string is a valid list of no keys and succeeds, unlike the broken lengths above.
    ASSERT_EQ(t4seekAllRowsOfKeys(d4tag(data, "V_TEXT"), "", all, ends), r4success);
    EXPECT_TRUE(all.empty() && ends.empty()) << "no keys, no rows";
    d4close(data);
}

// The rows a walk reads come from memory the engine keeps for the next
// opening after a table closes: a table opened next, of the same size but
// other values, walks with its own values only, both ways and in two
// connections at once.
TEST(AWalkAfterAnotherTableClosed, readsOnlyItsOwnRows)
{
    const FIELD4INFO fields[] = {{"V", 'B', 8, 0, 0}, {"W", 'I', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"V_TAG", "V", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    const int rows = 20000; // several blocks of rows and many leaves
    std::string dir = ScratchDir();
    // Both tables get the same V in each record and differ only in W, which is -1 throughout the
    // first and i in the second. A row left over from the other table would fit into the order by
    // V and be given away by W.
    for (int table = 0; table < 2; ++table)
    {
        Engine engine;
        DATA4* data = d4create(&engine.code, (dir + "/t" + std::to_string(table)).c_str(), fields, tags);
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        for (int i = 0; i < rows; ++i)
        {
            d4appendStart(data);
            // 7919 shares no factor with 20000, so V takes each value from 0 to 19999 once and the
            // walk by V jumps about among the records.
            f4assignDouble(d4field(data, "V"), double((i * 7919) % rows));
            f4assignInt(d4field(data, "W"), table == 0 ? -1 : i);
            ASSERT_EQ(d4append(data), r4success);
        }
        ASSERT_EQ(d4close(data), r4success);
    }
    struct Case
    {
        int table;
        // The step for d4skip: 1 walks up from the first key and -1 down from the last. The cases
        // switch between the tables, so most walks come right after the other table was closed.
        int skip;
    } cases[] = {{0, 1}, {1, 1}, {0, -1}, {1, -1}, {1, 1}};
    for (const auto& c : cases)
    {
        Engine engine;
        std::string path = dir + "/t" + std::to_string(c.table);
        DATA4* data = d4open(&engine.code, path.c_str());
        DATA4* other = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        ASSERT_NE(other, nullptr) << error4text(&engine.code);
        for (DATA4* walker : {data, other})
        {
            d4tagSelect(walker, d4tag(walker, "V_TAG"));
            int seen = 0;
            // Starts just outside the values, at -1 or at 20000, so the first row passes the
            // strict comparison in either direction.
            double last = c.skip > 0 ? -1 : rows;
            for (int rc = c.skip > 0 ? d4top(walker) : d4bottom(walker); rc == r4success; rc = d4skip(walker, c.skip))
            {
                double v = f4double(d4field(walker, "V"));
                ASSERT_TRUE(c.skip > 0 ? v > last : v < last) << "table " << c.table << " row " << d4recNo(walker);
                last = v;
                long recNo = d4recNo(walker);
                // Works out from the record number what the row must hold: record 2 has V = 7919
                // and, in the second table, W = 1. This ties the contents to the record and not
                // just to the order.
                ASSERT_EQ(v, double(((recNo - 1) * 7919) % rows)) << "table " << c.table;
                ASSERT_EQ(f4int(d4field(walker, "W")), c.table == 0 ? -1 : int(recNo - 1)) << "table " << c.table;
                ++seen;
            }
            EXPECT_EQ(seen, rows) << "table " << c.table << " skip " << c.skip;
        }
        // Both connections are closed before the next round opens a table, which is what frees
        // their memory for it.
        d4close(other);
        d4close(data);
    }
}

} // namespace index_test
