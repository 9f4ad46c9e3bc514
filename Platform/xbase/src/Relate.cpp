// Relations: the joined rows are computed once per relate4top /
// relate4bottom (or count) into a list of record numbers per table, sorted
// when a sort is set; moves then position every table from that list.
#include "Platform/xbase/Relate4.h"

#include "CompoundIndex.h"
#include "Internal.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

using namespace xbase;

struct Relation;

struct RELATE4
{
    Relation* relation = nullptr;
    RELATE4* master = nullptr;
    DATA4* data = nullptr;
    ExprPtr masterExpr; // over master->data
    std::string masterText; // as given
    TAG4* slaveTag = nullptr;
    int type = relate4exact;
    int errorAction = relate4blank;
    std::vector<std::unique_ptr<RELATE4>> slaves;
};

struct Relation
{
    RELATE4 top;
    ExprPtr query;
    ExprPtr sort;
    // The result: per row, one record number per table in the order of
    // `tables` (0: blank).
    std::vector<RELATE4*> tables;
    std::vector<long> rows;
    bool built = false;
    long position = 0; // 0-based row of the result
    bool eof = false, bof = false;
    long Count() const { return tables.empty() ? 0 : long(rows.size() / tables.size()); }
};

namespace
{

CODE4* CodeOf(RELATE4* r) { return r->relation->top.data->code; }

int Fault(RELATE4* r, int rc, const std::string& text)
{
    return error4(CodeOf(r), rc, text.c_str(), d4fileName(r->relation->top.data));
}

void Preorder(RELATE4* node, std::vector<RELATE4*>& out)
{
    out.push_back(node);
    for (auto& slave : node->slaves)
        Preorder(slave.get(), out);
}

// Puts a table on a row, or at its end with a blank buffer; a changed
// buffer is written first.
int Place(DATA4* data, long recNo)
{
    if (recNo > 0)
        return d4go(data, recNo);
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    GoEof(data);
    return r4success;
}

// Sortable bytes of an expression's value: text as it is, numbers, dates
// and date-times as big-endian doubles with the sign folded, logicals T/F.
bool NumberSort(EXPR4* expr) { return expr4type(expr) != 'C' && expr4type(expr) != 'L'; }

// A number's, date's or date-time's sort value: the double's bits with the
// sign folded, so that they compare as unsigned values as the numbers do.
std::uint64_t NumberSortBits(EXPR4* expr)
{
    double value = expr4double(expr);
    if (value == 0)
        value = 0;
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Sortable bytes of a text (as it is) or a logical (T/F) value.
std::string SortKey(EXPR4* expr)
{
    std::string key;
    if (expr4type(expr) == 'C')
    {
        expr4vary(expr, key);
        return key;
    }
    return expr4true(expr) == 1 ? "T" : "F";
}

// Row numbers of a table, sorted and each once, with a mark per row up to
// the highest for the question whether one is among them: the narrowing
// keeps thousands of rows and asks about each row it meets.
class RowSet
{
public:
    // Takes rows in any order, repeats allowed.
    void Assign(std::vector<long> rows)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        rows_ = std::move(rows);
        // A few rows are looked for among themselves: marks up to the
        // highest of them would cost more to clear than the searches.
        marks_.clear();
        if (rows_.size() <= kSearchedRows)
            return;
        marks_.assign(rows_.back() < 0 ? 0 : std::size_t(rows_.back()) + 1, false);
        for (long row : rows_)
            if (row >= 0)
                marks_[std::size_t(row)] = true;
    }
    bool Contains(long row) const
    {
        if (rows_.size() <= kSearchedRows)
            return std::binary_search(rows_.begin(), rows_.end(), row);
        return row >= 0 && std::size_t(row) < marks_.size() && marks_[std::size_t(row)];
    }
    const std::vector<long>& Rows() const { return rows_; }
    std::size_t Size() const { return rows_.size(); }

private:
    static constexpr std::size_t kSearchedRows = 256;
    std::vector<long> rows_;
    std::vector<bool> marks_;
};

class Builder
{
public:
    // Rows placed from a list are fetched this many on while the build works.
    static constexpr std::size_t kRowsAhead = 8;

    explicit Builder(Relation& relation) : r_(relation), current_(relation.tables.size(), 0)
    {
        // A table is put on its rows while the result is built only when
        // something reads it then: its slaves' keys, the query or the sort,
        // or another node of the same table. The others are placed from the
        // result by the moves, as every table is.
        const std::size_t n = r_.tables.size();
        hints_.resize(n);
        numberSort_ = r_.sort && NumberSort(r_.sort.get());
        placed_.assign(n, r_.query || r_.sort);
        for (std::size_t k = 0; k < n; ++k)
        {
            if (!r_.tables[k]->slaves.empty())
                placed_[k] = true;
            for (std::size_t j = 0; j < n; ++j)
                if (j != k && r_.tables[j]->data == r_.tables[k]->data)
                    placed_[k] = true;
        }
    }

    int Run()
    {
        RELATE4* top = &r_.top;
        std::vector<long> masters;
        RowSet possible;
        bool narrowed = false;
        if (int rc = Narrow(possible, narrowed); rc < 0)
            return rc;
        if (int rc = NarrowByQuery(possible, narrowed); rc < 0)
            return rc;
        TAG4* tag = d4tagSelected(top->data);
        if (tag && narrowed && FewInTagOrder(tag, possible.Size()))
        {
            if (int rc = InTagOrder(tag, possible, masters); rc < 0)
                return rc;
        }
        else if (tag)
        {
            if (int rc = TagRecords(tag, masters); rc < 0)
                return rc;
            if (narrowed)
                masters.erase(std::remove_if(masters.begin(), masters.end(),
                                             [&](long recNo) { return recNo <= 0 || !possible.Contains(recNo); }),
                              masters.end());
        }
        else if (narrowed)
            masters = possible.Rows();
        else
        {
            masters.resize(std::size_t(std::max(0L, d4recCount(top->data))));
            std::iota(masters.begin(), masters.end(), 1L);
        }
        if (numberSort_)
            numberKeys_.reserve(masters.size());
        else if (r_.sort)
            keys_.reserve(masters.size());
        for (std::size_t i = 0; i < masters.size(); ++i)
        {
            const long recNo = masters[i];
            if (placed_[0])
            {
                // Rows met in no order of the file are fetched some on.
                if (i + kRowsAhead < masters.size())
                    PrefetchWholeRow(top->data, masters[i + kRowsAhead]);
                if (int rc = Place(top->data, recNo); rc < 0)
                    return rc;
            }
            current_[0] = recNo;
            if (int rc = Expand(1); rc < 0)
                return rc;
        }
        // Rows met in the sort's order already (an ID sort of rows appended
        // in ID order) keep it: a stable sort would not move them.
        const bool inOrder = numberSort_ ? std::is_sorted(numberKeys_.begin(), numberKeys_.end())
                                        : std::is_sorted(keys_.begin(), keys_.end());
        if (r_.sort && !inOrder)
        {
            std::vector<std::size_t> order(numberSort_ ? numberKeys_.size() : keys_.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            if (numberSort_)
                std::stable_sort(order.begin(), order.end(),
                                 [&](std::size_t a, std::size_t b) { return numberKeys_[a] < numberKeys_[b]; });
            else
                std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
            std::size_t width = r_.tables.size();
            std::vector<long> sorted;
            sorted.reserve(r_.rows.size());
            for (std::size_t i : order)
                sorted.insert(sorted.end(), r_.rows.begin() + long(i * width), r_.rows.begin() + long((i + 1) * width));
            r_.rows.swap(sorted);
        }
        return r4success;
    }

private:
    // The possible rows of a walk through a tag, when they are few beside
    // the table's, are put in the tag's order from their own keys rather
    // than picked out of a listing of the whole tag: each row costs a read
    // and a key, each listed entry very little. A unique tag lists only the
    // first row of each key, so its order is always read from the tag.
    static constexpr long kSortedShare = 32; // the possible rows are at most 1/32 of the table's

    bool FewInTagOrder(TAG4* tag, std::size_t possibleRows) const
    {
        return !tag->unique && long(possibleRows) * kSortedShare <= d4recCount(r_.top.data);
    }

    // The rows of possible the tag lists, in its order (by key, then row),
    // as its walk would meet them.
    int InTagOrder(TAG4* tag, const RowSet& possible, std::vector<long>& out)
    {
        DATA4* data = r_.top.data;
        if (int rc = RefuseUnusable(data, tag); rc != r4success)
            return rc;
        INDEX4* index = IndexOf(data);
        if (!index || tag->index != index)
            return Fault(&r_.top, e4index, "tag " + tag->name + " is not in the table's index");
        SortedKeys sorted;
        sorted.keyLen = tag->keyLen;
        std::string scratch;
        const std::vector<long>& rows = possible.Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const long recNo = rows[i];
            if (recNo <= 0)
                continue;
            if (i + kRowsAhead < rows.size())
                PrefetchWholeRow(data, rows[i + kRowsAhead]);
            int rc = Place(data, recNo);
            if (rc < 0)
                return rc;
            // A row past the end (cut by another connection) is in no tag.
            if (rc != r4success || !index->Accepts(tag))
                continue;
            sorted.keys.resize(sorted.keys.size() + std::size_t(tag->keyLen));
            index->KeyInto(tag, sorted.keys.data() + sorted.keys.size() - std::size_t(tag->keyLen), scratch);
            sorted.recnos.push_back(std::uint32_t(recNo));
        }
        sorted.Sort();
        out.reserve(sorted.Size());
        for (std::size_t i = 0; i < sorted.Size(); ++i)
            out.push_back(long(sorted.RecnoAt(i)));
        return r4success;
    }

    // A slave that every row of the result must match (its master rows
    // without one are left out) and that holds far fewer rows than its
    // master, joined through what a tag of the master is keyed on (unfiltered,
    // or with the filter of the tag the master is walked or sought through),
    // lists the only master rows that can have a match: those whose key on
    // that tag is one of the slave's keys. A slave's own rows are narrowed so
    // first, so a small table two levels down narrows the top through a large
    // one between. With several such slaves a row must be listed by each.
    // Whatever the query and the other slaves then decide, the result is the
    // one a walk of every row gives.
    static constexpr long kNarrowingShare = 8; // the slave holds at most 1/8 of the master's rows
    static constexpr int kNarrowingDepth = 4;  // levels of slaves looked through

    static std::string Plain(const char* text)
    {
        std::string out;
        for (const char* c = text ? text : ""; *c; ++c)
            if (!std::isspace(static_cast<unsigned char>(*c)))
                out += char(std::toupper(static_cast<unsigned char>(*c)));
        return out;
    }

    static bool Numeric(const TAG4* tag) { return tag->keyType != 'C' && tag->keyType != 'L'; }

    // Keys the slave's rows and the master's tag compare alike both ways:
    // numbers of one kind, or texts each as wide as its own tag's keys (a
    // seek compares the shorter width then, either way round).
    static bool Comparable(const TAG4* keyed, RELATE4* slave, EXPR4* slaveKey)
    {
        const TAG4* own = slave->slaveTag;
        if (keyed->keyType != own->keyType || keyed->keyType == 'L')
            return false;
        if (Numeric(keyed))
            return true;
        return expr4type(slaveKey) == 'C' && expr4len(slaveKey) == own->keyLen &&
               expr4type(slave->masterExpr.get()) == 'C' && expr4len(slave->masterExpr.get()) == keyed->keyLen;
    }

    int Narrow(RowSet& possible, bool& narrowed)
    {
        TAG4* selected = d4tagSelected(r_.top.data);
        const std::string walked = selected ? Plain(t4filter(selected)) : std::string();
        return Possible(&r_.top, selected ? &walked : nullptr, possible, narrowed, 0);
    }

    // The rows of node's table its restricting slaves leave possible; walked
    // is the filter of the tag its rows are reached through (null: every
    // row in record order).
    int Possible(RELATE4* node, const std::string* walked, RowSet& possible, bool& narrowed, int depth)
    {
        const long rows = d4recCount(node->data);
        for (auto& slave : node->slaves)
        {
            RELATE4* s = slave.get();
            if (s->errorAction != relate4skipRec || s->type == relate4approx || !s->slaveTag)
                continue;
            RowSet slavePossible;
            bool slaveNarrowed = false;
            if (depth + 1 < kNarrowingDepth)
            {
                const std::string reached = Plain(t4filter(s->slaveTag));
                if (int rc = Possible(s, &reached, slavePossible, slaveNarrowed, depth + 1); rc < 0)
                    return rc;
            }
            const long slaveRows = slaveNarrowed ? long(slavePossible.Size()) : d4recCount(s->data);
            if (slaveNarrowed)
                KeepNarrowed(s, slavePossible);
            if (slaveRows * kNarrowingShare > rows)
                continue;
            TAG4* keyed = nullptr;
            for (TAG4* tag = d4tagNext(node->data, nullptr); tag; tag = d4tagNext(node->data, tag))
                if ((Plain(t4filter(tag)).empty() || (walked && Plain(t4filter(tag)) == *walked)) &&
                    tag->unusable.empty() && Plain(t4expr(tag)) == Plain(s->masterText.c_str()))
                {
                    keyed = tag;
                    break;
                }
            if (!keyed)
                continue;
            ExprPtr slaveKey(expr4parse(s->data, t4expr(s->slaveTag)));
            if (!slaveKey || !Comparable(keyed, s, slaveKey.get()))
                continue;
            std::vector<long> slaveList, found;
            if (slaveNarrowed)
                slaveList = slavePossible.Rows();
            else if (int rc = TagRecords(s->slaveTag, slaveList); rc < 0)
                return rc;
            std::vector<long> listed;
            bool keepPairs = PairsAnswer(s, keyed, slaveNarrowed);
            // Narrowed rows are those the slave's tag holds when its filter
            // accepts them (every row of a tag's own listing is held).
            const bool filtered = slaveNarrowed && !Plain(t4filter(s->slaveTag)).empty();
            std::vector<std::pair<long, long>> pairs; // (master row, slave row)
            // The slave's rows come in row order, which often follows its
            // key: each look-up starts from where the one before arrived.
            MatchHint hint;
            for (std::size_t i = 0; i < slaveList.size(); ++i)
            {
                const long recNo = slaveList[i];
                if (i + kRowsAhead < slaveList.size())
                    PrefetchWholeRow(s->data, slaveList[i + kRowsAhead]);
                int rc = Place(s->data, recNo);
                if (rc < 0)
                    return rc;
                keepPairs = keepPairs && rc == r4success;
                const bool held = !keepPairs || !filtered || s->slaveTag->index->Accepts(s->slaveTag);
                found.clear();
                if (rc = TagMatches(keyed, slaveKey.get(), Match::scan, found, &hint); rc < 0)
                    return rc;
                for (long row : found)
                {
                    if (!narrowed || possible.Contains(row))
                        listed.push_back(row);
                    if (keepPairs && held)
                        pairs.emplace_back(row, recNo);
                }
            }
            possible.Assign(std::move(listed));
            narrowed = true;
            if (auto* slot = keepPairs ? SlotOf(met_, s) : nullptr)
            {
                // By master row, each one's slave rows in row order, as its
                // look-up through the slave's tag lists rows of one key.
                std::sort(pairs.begin(), pairs.end());
                *slot = std::make_unique<std::vector<std::pair<long, long>>>(std::move(pairs));
            }
        }
        return r4success;
    }

    // A query that holds only where a column of the top lies in some ranges
    // (compared with fixed values, through .AND., .OR. and calculations),
    // with a numeric tag keyed on just that column (unfiltered, or with the
    // filter of the tag the walk goes through): the rows the tag lists in
    // those ranges are the only ones the query can accept. A share of the
    // rows too large to gain from is left to the walk.
    static constexpr long kRangeShare = 2; // the ranges list at most 1/2 of the top's rows

    int NarrowByQuery(RowSet& possible, bool& narrowed)
    {
        RELATE4* top = &r_.top;
        if (!r_.query)
            return r4success;
        const long topRows = d4recCount(top->data);
        TAG4* selected = d4tagSelected(top->data);
        const std::string walked = selected ? Plain(t4filter(selected)) : std::string();
        std::vector<ValueRange> ranges;
        for (TAG4* tag = d4tagNext(top->data, nullptr); tag; tag = d4tagNext(top->data, tag))
        {
            if (!tag->unusable.empty() || !Numeric(tag) ||
                !(Plain(t4filter(tag)).empty() || (selected && Plain(t4filter(tag)) == walked)))
                continue;
            const std::string keyed = Plain(t4expr(tag));
            FIELD4* column = d4field(top->data, keyed.c_str());
            if (!column || !ColumnRanges(r_.query.get(), column, ranges))
                continue;
            // Listing more rows than the walk would visit gains nothing: the
            // listing stops there.
            std::size_t limit = std::size_t(std::max(0L, topRows / kRangeShare));
            if (narrowed)
                limit = std::min(limit, possible.Size() * std::size_t(kNarrowingShare));
            std::vector<long> found;
            if (int rc = TagRanges(tag, ranges, found, limit); rc < 0)
                return rc;
            if (found.size() > limit)
                continue;
            std::vector<long> listed;
            for (long row : found)
                if (!narrowed || possible.Contains(row))
                    listed.push_back(row);
            possible.Assign(std::move(listed));
            narrowed = true;
            return r4success;
        }
        return r4success;
    }

    // The rows of a slave's table that can have a match in each of its
    // restricting slaves (Possible): a match outside them is skipped before
    // it is placed, as its walk would skip it at the slave it lacks. Only
    // while no table ends the walk on a missing match (relate4terminate),
    // which that walk could meet first.
    void KeepNarrowed(RELATE4* slave, const RowSet& rows)
    {
        if (!NoneTerminates())
            return;
        if (auto* slot = SlotOf(narrowed_, slave))
            *slot = std::make_unique<RowSet>(rows);
    }

    bool NoneTerminates() const
    {
        for (RELATE4* table : r_.tables)
            if (table->errorAction == relate4terminate)
                return false;
        return true;
    }

    // A slave's entry in a list kept by the position in r_.tables (null for
    // a node not in them).
    template <class T> std::unique_ptr<T>* SlotOf(std::vector<std::unique_ptr<T>>& list, RELATE4* node)
    {
        const std::size_t at = std::size_t(std::find(r_.tables.begin(), r_.tables.end(), node) - r_.tables.begin());
        if (at >= r_.tables.size())
            return nullptr;
        if (list.size() < r_.tables.size())
            list.resize(r_.tables.size());
        return &list[at];
    }

    // The pairs of rows a narrowing through slave meets (each slave row it
    // lists with the master rows keyed tag finds for it) are the matches the
    // walk's look-up of each master row through the slave's tag would keep,
    // so that the walk takes them instead of looking up again, when:
    //  - the look-up keeps every match (a scan) and matches the same keys
    //    both ways (numbers of one kind, whose key bytes are equal just when
    //    their values are);
    //  - the master rows the walk meets are among those the narrowing
    //    leaves (no table ends the walk on a missing match, so that the
    //    narrowed rows are kept);
    //  - the slave rows listed are those the look-up could keep: every row
    //    of the slave's tag, or the slave's narrowed rows that its tag holds
    //    (one it does not leave out as a repeated key: not unique; those its
    //    filter accepts) when they are kept narrowed.
    bool PairsAnswer(RELATE4* slave, TAG4* keyed, bool slaveNarrowed)
    {
        if (slave->type != relate4scan || !Numeric(keyed) || !NoneTerminates())
            return false;
        if (!slaveNarrowed)
            return true;
        auto* kept = SlotOf(narrowed_, slave);
        return kept && *kept && !slave->slaveTag->unique && slave->slaveTag->index == IndexOf(slave->data);
    }

    // Positions tables[k] (its master is placed) and those after it.
    int Expand(std::size_t k)
    {
        if (k == r_.tables.size())
            return Emit();
        RELATE4* node = r_.tables[k];
        std::size_t masterAt = std::size_t(std::find(r_.tables.begin(), r_.tables.end(), node->master) - r_.tables.begin());
        matches_.clear();
        if (current_[masterAt] != 0 && k < met_.size() && met_[k])
        {
            const std::vector<std::pair<long, long>>& pairs = *met_[k];
            const long master = current_[masterAt];
            auto at = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(master, std::numeric_limits<long>::min()));
            for (; at != pairs.end() && at->first == master; ++at)
                matches_.push_back(at->second);
        }
        else if (current_[masterAt] != 0)
        {
            Match mode = node->type == relate4scan ? Match::scan : node->type == relate4approx ? Match::approx : Match::exact;
            if (int rc = TagMatches(node->slaveTag, node->masterExpr.get(), mode, matches_, &hints_[k]); rc < 0)
                return rc;
            if (k < narrowed_.size() && narrowed_[k])
            {
                const RowSet& rows = *narrowed_[k];
                matches_.erase(std::remove_if(matches_.begin(), matches_.end(), [&](long recNo) { return !rows.Contains(recNo); }),
                               matches_.end());
            }
        }
        if (matches_.empty())
        {
            if (node->errorAction == relate4skipRec)
                return r4success;
            if (node->errorAction == relate4terminate)
                return Fault(node, e4relate, "a master row has no match in " + std::string(d4alias(node->data)));
            current_[k] = 0;
            if (placed_[k])
                if (int rc = Place(node->data, 0); rc < 0)
                    return rc;
            return Expand(k + 1);
        }
        std::vector<long> mine;
        mine.swap(matches_);
        for (long recNo : mine)
        {
            if (placed_[k])
                if (int rc = Place(node->data, recNo); rc < 0)
                    return rc;
            current_[k] = recNo;
            if (int rc = Expand(k + 1); rc < 0)
                return rc;
            // A later slave moved tables after this one; this one is still
            // placed, and the masters of the next match are unchanged.
        }
        return r4success;
    }

    int Emit()
    {
        if (r_.query)
        {
            int accepted = expr4true(r_.query.get());
            if (accepted < 0)
                return accepted;
            if (accepted == 0)
                return r4success;
        }
        r_.rows.insert(r_.rows.end(), current_.begin(), current_.end());
        if (numberSort_)
            numberKeys_.push_back(NumberSortBits(r_.sort.get()));
        else if (r_.sort)
            keys_.push_back(SortKey(r_.sort.get()));
        return r4success;
    }

    Relation& r_;
    std::vector<std::unique_ptr<RowSet>> narrowed_; // by the position in r_.tables
    // Per slave (by the position in r_.tables): its matches as (master row,
    // slave row) in order, when the narrowing met them all (PairsAnswer).
    std::vector<std::unique_ptr<std::vector<std::pair<long, long>>>> met_;
    std::vector<long> current_;
    std::vector<bool> placed_; // per table: put on its rows while building
    std::vector<MatchHint> hints_; // per table: where its last look-up arrived
    std::vector<long> matches_;
    std::vector<std::string> keys_;
    bool numberSort_ = false; // the sort is by a number, date or date-time
    std::vector<std::uint64_t> numberKeys_;
};

int Build(Relation& r)
{
    r.tables.clear();
    Preorder(&r.top, r.tables);
    r.rows.clear();
    r.built = false;
    // A changed buffer is written before the rows are looked for, so that
    // they are found as the caller left them, whether or not the build
    // places that table.
    for (RELATE4* node : r.tables)
        if (int rc = FlushRecord(node->data); rc < 0)
            return rc;
    Builder builder(r);
    int rc = builder.Run();
    if (rc < 0)
    {
        r.rows.clear();
        return rc;
    }
    r.built = true;
    return r4success;
}

// A walk meets the rows of its tables in no order of their files: those of
// the result row some steps on the way it goes are fetched meanwhile.
constexpr long kAhead = 8;

// A table on the same row as in the result row before (a small slave's
// one row, or a master's row with several matches) was fetched then.
void PrefetchResultRow(Relation& r, long at, long step)
{
    if (at < 0 || at >= r.Count())
        return;
    std::size_t width = r.tables.size();
    const long before = at - step;
    const bool hasBefore = before >= 0 && before < r.Count();
    for (std::size_t k = 0; k < width; ++k)
    {
        const long recNo = r.rows[std::size_t(at) * width + k];
        if (!hasBefore || r.rows[std::size_t(before) * width + k] != recNo)
            PrefetchWholeRow(r.tables[k]->data, recNo);
    }
}

// Moves every table to result row `at`, on a walk by step rows.
int PlaceRow(Relation& r, long at, long step)
{
    std::size_t width = r.tables.size();
    PrefetchResultRow(r, at + step * kAhead, step);
    for (std::size_t k = 0; k < width; ++k)
        if (int rc = Place(r.tables[k]->data, r.rows[std::size_t(at) * width + k]); rc < 0)
            return rc;
    return r4success;
}

// Puts every table at its end, as after a walk past the last row.
void PlaceEnd(Relation& r)
{
    for (RELATE4* node : r.tables)
        Place(node->data, 0);
}

int ParseInto(RELATE4* relation, const char* expression, ExprPtr& slot)
{
    Relation& r = *relation->relation;
    ExprPtr parsed;
    if (expression && *expression)
    {
        parsed.reset(expr4parse(r.top.data, expression));
        if (!parsed)
            return error4code(CodeOf(relation)) < 0 ? error4code(CodeOf(relation)) : e4expr;
    }
    slot = std::move(parsed);
    r.built = false;
    return r4success;
}

} // namespace

RELATE4* relate4init(DATA4* master)
{
    if (!master)
        return nullptr;
    // The relation is the caller's until relate4free.
    auto relation = std::make_unique<Relation>();
    relation->top.relation = relation.get();
    relation->top.data = master;
    return &relation.release()->top;
}

RELATE4* relate4createSlave(RELATE4* master, DATA4* slave, const char* masterExpr, TAG4* slaveTag)
{
    if (!master)
        return nullptr;
    if (!slave || !masterExpr || !slaveTag)
    {
        Fault(master, e4parmNull, "relate4createSlave needs a slave, an expression and a tag");
        return nullptr;
    }
    if (TagData(slaveTag) != slave)
    {
        Fault(master, e4parm, "the tag does not belong to the slave table");
        return nullptr;
    }
    ExprPtr expr(expr4parse(master->data, masterExpr));
    if (!expr)
        return nullptr;
    auto node = std::make_unique<RELATE4>();
    node->relation = master->relation;
    node->master = master;
    node->data = slave;
    node->masterExpr = std::move(expr);
    node->masterText = masterExpr;
    node->slaveTag = slaveTag;
    RELATE4* raw = node.get();
    master->slaves.push_back(std::move(node));
    master->relation->built = false;
    return raw;
}

int relate4type(RELATE4* relation, int type)
{
    if (!relation)
        return e4parmNull;
    if (type == relate4blank || type == relate4skipRec || type == relate4terminate)
        return relate4errorAction(relation, type);
    if (type != relate4exact && type != relate4scan && type != relate4approx)
        return Fault(relation, e4parm, "unknown relation type " + std::to_string(type));
    relation->type = type;
    relation->relation->built = false;
    return r4success;
}

int relate4errorAction(RELATE4* relation, int action)
{
    if (!relation)
        return e4parmNull;
    if (action != relate4blank && action != relate4skipRec && action != relate4terminate)
        return Fault(relation, e4parm, "unknown relation error action " + std::to_string(action));
    relation->errorAction = action;
    relation->relation->built = false;
    return r4success;
}

int relate4querySet(RELATE4* relation, const char* expression)
{
    if (!relation)
        return e4parmNull;
    return ParseInto(relation, expression, relation->relation->query);
}

int relate4sortSet(RELATE4* relation, const char* expression)
{
    if (!relation)
        return e4parmNull;
    return ParseInto(relation, expression, relation->relation->sort);
}

int relate4skipEnable(RELATE4* relation, int) { return relation ? r4success : e4parmNull; }

int relate4top(RELATE4* relation)
{
    if (!relation)
        return e4parmNull;
    Relation& r = *relation->relation;
    if (int rc = Build(r); rc < 0)
        return rc;
    r.bof = false;
    r.position = 0;
    if (r.Count() == 0)
    {
        r.eof = r.bof = true;
        PlaceEnd(r);
        return r4eof;
    }
    r.eof = false;
    for (long at = 1; at < kAhead; ++at)
        PrefetchResultRow(r, at, 1);
    return PlaceRow(r, 0, 1);
}

int relate4bottom(RELATE4* relation)
{
    if (!relation)
        return e4parmNull;
    Relation& r = *relation->relation;
    if (int rc = Build(r); rc < 0)
        return rc;
    r.bof = false;
    r.position = r.Count() - 1;
    if (r.Count() == 0)
    {
        r.position = 0;
        r.eof = r.bof = true;
        PlaceEnd(r);
        return r4eof;
    }
    r.eof = false;
    for (long at = 1; at < kAhead; ++at)
        PrefetchResultRow(r, r.position - at, -1);
    return PlaceRow(r, r.position, -1);
}

int relate4skip(RELATE4* relation, long count)
{
    if (!relation)
        return e4parmNull;
    Relation& r = *relation->relation;
    if (!r.built)
        return Fault(relation, e4info, "relate4skip before relate4top or relate4bottom");
    long n = r.Count();
    long from = r.eof ? n : r.position;
    long target = from + count;
    if (target >= n)
    {
        r.position = n;
        r.eof = true;
        r.bof = false;
        PlaceEnd(r);
        return r4eof;
    }
    r.eof = false;
    if (target < 0)
    {
        r.position = 0;
        r.bof = true;
        int rc = n > 0 ? PlaceRow(r, 0, 1) : r4success;
        return rc < 0 ? rc : r4bof;
    }
    r.bof = false;
    r.position = target;
    return PlaceRow(r, target, count);
}

int relate4eof(RELATE4* relation) { return relation && relation->relation->eof ? 1 : 0; }
int relate4bof(RELATE4* relation) { return relation && relation->relation->bof ? 1 : 0; }

long relate4count(RELATE4* relation)
{
    if (!relation)
        return -1;
    Relation& r = *relation->relation;
    if (!r.built)
    {
        if (Build(r) < 0)
            return -1;
        // Counting leaves the tables where a walk would start.
        r.position = 0;
        r.eof = r.Count() == 0;
        if (r.Count() > 0)
            PlaceRow(r, 0, 1);
        else
            PlaceEnd(r);
    }
    return r.Count();
}

DATA4* relate4data(RELATE4* relation) { return relation ? relation->data : nullptr; }
RELATE4* relate4master(RELATE4* relation) { return relation ? relation->master : nullptr; }

int relate4free(RELATE4* relation, int closeFiles)
{
    if (!relation)
        return e4parmNull;
    std::unique_ptr<Relation> r(relation->relation);
    std::vector<RELATE4*> nodes;
    Preorder(&r->top, nodes);
    std::vector<DATA4*> tables;
    for (RELATE4* node : nodes)
        tables.push_back(node->data);
    r.reset(); // its expressions go before the tables they read
    int result = r4success;
    if (closeFiles)
        for (DATA4* data : tables)
            if (int rc = d4close(data); rc < 0 && result == r4success)
                result = rc;
    return result;
}
