// Moves in the order of a tag: top, bottom and skips (first without the
// serialising lock when nothing changed), the rows of a tag for relations,
// and the tag calls.
#include "CompoundIndex.h"

#include <strings.h>

using namespace xbase;

namespace
{
int GoEntry(DATA4* data, INDEX4* index, TAG4* tag, INDEX4::Step at)
{
    if (!at.node)
        return GoEof(data);
    index->lastTag = tag;
    index->lastStep = at;
    index->lastEpoch = index->epoch;
    index->lastEdits = index->edits;
    return GoRow(data, long(at.node->Recno(at.index)));
}

// The tag position of the current row: the entry of its key and row, or
// the next one when the row is not in the tag.
INDEX4::Step CurrentPosition(INDEX4* index, TAG4* tag, DATA4* data)
{
    if (data->recNo < 1 || data->recNo > data->count)
        return {nullptr, 0};
    const INDEX4::Step& last = index->lastStep;
    if (index->lastTag == tag && index->lastEpoch == index->epoch && last.node &&
        last.index < last.node->Size() && last.node->Recno(last.index) == std::uint32_t(data->recNo) &&
        !data->changed && (index->lastEdits == index->edits || last.node->Key(last.index) == index->Key(tag)))
        return last;
    return index->Lower(tag, index->Key(tag), std::uint32_t(data->recNo));
}

} // namespace

namespace xbase
{

int Arrive(DATA4* data, INDEX4* index, TAG4* tag, const Arrival& a)
{
    switch (a.kind)
    {
    case Arrival::end: return GoEof(data);
    case Arrival::failed: return e4index;
    case Arrival::endAtBof: data->atBof = true; return GoEof(data);
    case Arrival::entry: {
        int rc = GoEntry(data, index, tag, a.at);
        return rc != r4success ? rc : a.result;
    }
    case Arrival::entryAtBof: {
        int rc = GoEntry(data, index, tag, a.at);
        data->atBof = true;
        return rc < 0 ? rc : r4bof;
    }
    }
    return r4success;
}

namespace
{
bool AtRow(const Arrival& a) { return a.kind == Arrival::entry || a.kind == Arrival::entryAtBof; }
} // namespace

namespace
{
// The sibling a walk meets next, decoded ahead so that the rows of its first
// entries are fetched in time too (a walk's first pass decodes every leaf).
// Only a hint: a page that cannot be read is left for the move that meets
// it, and the quiet move goes on.
const Node* LoadAhead(INDEX4* index, TAG4* tree, std::uint32_t offset)
{
    if (const Node* node = index->Cached(offset))
        return node;
    bool bailed = index->bailed;
    const Node* node = index->Load(tree, offset);
    index->bailed = bailed;
    return node;
}
} // namespace

bool ReadArrivalAside(DATA4* data, INDEX4* index, const Arrival& a)
{
    if (!AtRow(a))
        return true;
    if (!a.at.node)
        return false;
    long recNo = long(a.at.node->Recno(a.at.index));
    if (recNo < 1 || recNo > data->count)
        return false;
    // A walk in tag order meets rows in no order of the file: the rows some
    // entries on are fetched meanwhile.
    constexpr std::size_t kAhead = 20;
    const Node* node = a.at.node;
    const std::size_t size = node->Size();
    if (!a.backward)
    {
        if (a.at.index + 2 * kAhead < size)
            __builtin_prefetch(node->RecnoSlot(a.at.index + 2 * kAhead)); // the entry whose row is fetched next
        if (a.at.index + kAhead < size)
            PrefetchRow(data, long(node->Recno(a.at.index + kAhead)), index->seenSeq);
        else if (const Node* right = node->right != kNone ? LoadAhead(index, node->tree, node->right) : nullptr)
        {
            std::size_t at = a.at.index + kAhead - size;
            if (at < right->Size())
                PrefetchRow(data, long(right->Recno(at)), index->seenSeq);
        }
    }
    else if (a.at.index >= kAhead)
        PrefetchRow(data, long(node->Recno(a.at.index - kAhead)), index->seenSeq);
    else if (const Node* left = node->left != kNone ? LoadAhead(index, node->tree, node->left) : nullptr)
    {
        std::size_t back = kAhead - a.at.index;
        if (back <= left->Size())
            PrefetchRow(data, long(left->Recno(left->Size() - back)), index->seenSeq);
    }
    index->rowScratch.resize(data->recLen);
    return ReadRowAt(data, recNo, index->rowScratch.data(), index->seenSeq);
}

int ArriveQuietly(DATA4* data, INDEX4* index, TAG4* tag, const Arrival& a)
{
    if (!AtRow(a))
        return Arrive(data, index, tag, a);
    index->lastTag = tag;
    index->lastStep = a.at;
    index->lastEpoch = index->epoch;
    index->lastEdits = index->edits;
    ResetMemoState(data);
    std::memcpy(data->record.data(), index->rowScratch.data(), data->recLen);
    data->recNo = long(a.at.node->Recno(a.at.index));
    data->changed = false;
    data->appending = false;
    data->atEof = false;
    data->atBof = a.kind == Arrival::entryAtBof;
    return a.kind == Arrival::entryAtBof ? r4bof : a.result;
}

int TagTop(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    data->atBof = false;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        a.at = index->First(tag);
        a.kind = a.at.node ? Arrival::entry : Arrival::endAtBof;
        return a;
    });
}

int TagBottom(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    data->atBof = false;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        a.backward = true;
        a.at = index->Last(tag);
        a.kind = a.at.node ? Arrival::entry : Arrival::endAtBof;
        return a;
    });
}

int TagSkip(DATA4* data, long count)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        a.backward = count < 0;
        INDEX4::Step at{nullptr, 0};
        long steps = count;
        if (data->atEof || data->recNo < 1 || data->recNo > data->count)
        {
            if (count >= 0)
                return a;
            at = index->Last(tag);
            steps = count + 1;
        }
        else
        {
            at = CurrentPosition(index, tag, data);
            bool inTag = at.node && at.node->Recno(at.index) == std::uint32_t(data->recNo);
            if (!inTag && count > 0)
                steps = count - 1; // the next entry is already one step on
            if (!at.node)
            {
                if (count >= 0)
                    return a;
                at = index->Last(tag);
                steps = count + 1;
            }
        }
        while (steps > 0 && at.node)
        {
            at = index->Next(tag, at);
            --steps;
        }
        while (steps < 0 && at.node)
        {
            auto before = index->Prev(tag, at);
            if (!before.node)
            {
                a.kind = Arrival::entryAtBof;
                a.at = at;
                return a;
            }
            at = before;
            ++steps;
        }
        if (at.node)
        {
            a.kind = Arrival::entry;
            a.at = at;
        }
        return a;
    });
}

DATA4* TagData(TAG4* tag) { return tag ? tag->index->data : nullptr; }

namespace
{
// Runs a look-up of row numbers through a tag: first without the
// serialising lock from what is cached when nothing changed since it was
// last checked (its rows kept only when still nothing changed), else under
// the lock. A relation makes one look-up per master row, and a lock with
// the replaced-file check is then most of its cost. collect appends to out
// and answers r4success or an error; out is as it was on a retry. Damage
// met under the lock answers e4index when reportDamage.
template <class Collect> int LookUp(TAG4* tag, std::vector<long>& out, bool reportDamage, Collect collect)
{
    DATA4* data = tag->index->data;
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    INDEX4* index = tag->index;
    if (int rc = index->MergePending(tag); rc != r4success)
        return rc;
    const std::size_t before = out.size();
    if (index->QuietStart())
    {
        const std::uint64_t damage = index->damage;
        int rc = collect(index);
        if (rc != r4success || index->damage != damage)
            index->bailed = true;
        if (index->QuietEnd())
            return r4success;
        out.resize(before);
    }
    SerialLock serial(data, false);
    index = tag->index; // the lock may have opened a new index file
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    if (int rc = index->MergePending(tag); rc != r4success)
        return rc;
    index->Revalidate();
    RefreshCount(data);
    if (serial.Held())
        index->NoteSeq();
    const std::uint64_t damage = index->damage;
    if (int rc = collect(index); rc != r4success)
        return rc;
    return reportDamage && index->damage != damage ? e4index : r4success;
}
} // namespace

int TagRecords(TAG4* tag, std::vector<long>& out)
{
    return LookUp(tag, out, /*reportDamage=*/true, [&](INDEX4* index) {
        for (auto at = index->First(tag); at.node; at = index->Next(tag, at))
            out.push_back(long(at.node->Recno(at.index)));
        return r4success;
    });
}

int TagEntries(TAG4* tag, std::string& keys, std::vector<long>& rows)
{
    const std::size_t keysBefore = keys.size();
    return LookUp(tag, rows, /*reportDamage=*/true, [&](INDEX4* index) {
        keys.resize(keysBefore); // a retry under the lock starts again
        for (auto at = index->First(tag); at.node; at = index->Next(tag, at))
        {
            keys.append(at.node->Key(at.index));
            rows.push_back(long(at.node->Recno(at.index)));
        }
        return r4success;
    });
}

namespace
{
// The first of entries from `from` on not below the target, whose last
// entry is not below it: probed 1, 2, 4 ... entries on, then searched
// between the last two probes. A key near `from` is found among entries
// read lately, not across the whole leaf.
std::size_t GallopLower(const Node& node, std::size_t from, const Target& target)
{
    return node.GallopFrom(from, node.Size() - 1, target);
}

// The first entry at or after (key, 0): the hint's own for the key it was
// found for (the tree is the same), found in the hint's leaf or the next
// one when the hint's entry is below it and one of them ends at or past it
// (the look-ups of a relation whose master is walked in the order of the
// slave's key come so), else sought from the tree. A leaf's last entry
// tells at once whether the key lies in it, so a key further on costs two
// compares before the descent rather than a walk over the entries.
INDEX4::Step LowerFromHint(INDEX4* index, TAG4* tag, const std::string& key, const MatchHint* hint)
{
    const bool valid = hint && hint->index == index && hint->epoch == index->epoch && hint->edits == index->edits &&
                       (!hint->at.node || (index->Cached(hint->offset) == hint->at.node &&
                                           hint->at.index < hint->at.node->Size()));
    if (valid && hint->key == key)
        return hint->at;
    if (valid && hint->at.node)
    {
        const Target target{key, 0};
        INDEX4::Step at = hint->at;
        const Node& node = *at.node;
        if (node.Before(at.index, target))
        {
            if (!node.Before(node.Size() - 1, target))
                return {at.node, GallopLower(node, at.index + 1, target)};
            at = index->NextNode(tag, {at.node, node.Size() - 1});
            if (!at.node)
                return at;
            const Node& next = *at.node;
            if (!next.Before(next.Size() - 1, target))
                return {at.node, GallopLower(next, 0, target)};
        }
    }
    return index->Lower(tag, key, 0);
}
} // namespace

int TagMatches(TAG4* tag, EXPR4* expr, Match mode, std::vector<long>& out, MatchHint* hint)
{
    if (int rc = RefuseUnusable(tag->index->data, tag); rc != r4success)
        return rc;
    std::string key;
    std::size_t match = 0;
    switch (tag->keyType)
    {
    case 'C': {
        if (int rc = expr4vary(expr, key); rc < 0)
            return rc;
        match = std::min(key.size(), std::size_t(tag->keyLen));
        key.resize(std::size_t(tag->keyLen), '\0');
        break;
    }
    case 'L':
        key.assign(1, expr4true(expr) == 1 ? 'T' : 'F');
        match = 1;
        break;
    default:
        key = INDEX4::NumberKey(tag, expr4double(expr));
        match = key.size();
        break;
    }
    return TagKeyMatches(tag, key, match, mode, out, hint);
}

int TagKeyMatches(TAG4* tag, const std::string& key, std::size_t match, Match mode, std::vector<long>& out,
                  MatchHint* hint)
{
    return LookUp(tag, out, /*reportDamage=*/false, [&](INDEX4* index) {
        auto at = LowerFromHint(index, tag, key, hint);
        if (hint)
        {
            hint->index = index;
            hint->epoch = index->epoch;
            hint->edits = index->edits;
            hint->offset = at.node ? at.node->offset : 0;
            hint->at = at;
            hint->key = key;
        }
        if (!at.node)
            return r4success;
        if (mode == Match::approx)
        {
            out.push_back(long(at.node->Recno(at.index)));
            return r4success;
        }
        while (at.node && at.node->Key(at.index).compare(0, match, key, 0, match) == 0)
        {
            out.push_back(long(at.node->Recno(at.index)));
            if (mode == Match::exact)
                break;
            at = index->Next(tag, at);
        }
        return r4success;
    });
}

int TagFirstRows(TAG4* tag, const std::vector<std::string>& keys, std::size_t match, std::vector<long>& out)
{
    return LookUp(tag, out, /*reportDamage=*/false, [&](INDEX4* index) {
        MatchHint hint;
        for (const std::string& key : keys)
        {
            const INDEX4::Step at = LowerFromHint(index, tag, key, &hint);
            hint.index = index;
            hint.epoch = index->epoch;
            hint.edits = index->edits;
            hint.offset = at.node ? at.node->offset : 0;
            hint.at = at;
            hint.key = key;
            out.push_back(at.node && at.node->Key(at.index).compare(0, match, key, 0, match) == 0
                              ? long(at.node->Recno(at.index))
                              : 0);
        }
        return r4success;
    });
}

int TagAllRowsOfKeys(TAG4* tag, std::string_view keys, std::vector<long>& out, std::vector<std::size_t>& ends)
{
    const std::size_t keyLen = std::size_t(tag->keyLen);
    return LookUp(tag, out, /*reportDamage=*/false, [&](INDEX4* index) {
        ends.clear(); // a retry under the lock starts again
        MatchHint hint;
        std::string key;
        for (std::size_t from = 0; from + keyLen <= keys.size(); from += keyLen)
        {
            key.assign(keys.substr(from, keyLen));
            INDEX4::Step at = LowerFromHint(index, tag, key, &hint);
            hint.index = index;
            hint.epoch = index->epoch;
            hint.edits = index->edits;
            hint.offset = at.node ? at.node->offset : 0;
            hint.at = at;
            hint.key = key;
            for (; at.node && at.node->Key(at.index) == std::string_view(key); at = index->Next(tag, at))
                out.push_back(long(at.node->Recno(at.index)));
            ends.push_back(out.size());
        }
        return r4success;
    });
}

int TagRanges(TAG4* tag, const std::vector<ValueRange>& ranges, std::vector<long>& out, std::size_t limit)
{
    if (tag->keyType == 'C' || tag->keyType == 'L')
        return e4index;
    std::vector<std::pair<std::string, std::string>> keys;
    for (const ValueRange& range : ranges)
        if (range.low <= range.high)
            keys.emplace_back(INDEX4::NumberKey(tag, range.low), INDEX4::NumberKey(tag, range.high));
    // Overlapping ranges would list a row twice: merged in key order.
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<std::string, std::string>> merged;
    for (auto& key : keys)
        if (!merged.empty() && key.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, key.second);
        else
            merged.push_back(std::move(key));
    return LookUp(tag, out, /*reportDamage=*/true, [&](INDEX4* index) {
        for (const auto& [low, high] : merged)
            for (auto at = index->Lower(tag, low, 0);
                 at.node && at.node->Key(at.index).compare(0, high.size(), high) <= 0; at = index->Next(tag, at))
            {
                out.push_back(long(at.node->Recno(at.index)));
                if (out.size() > limit)
                    return r4success;
            }
        return r4success;
    });
}

} // namespace xbase

// ---- tags -------------------------------------------------------------------------------------

TAG4* d4tag(DATA4* data, const char* name)
{
    INDEX4* index = IndexOf(data);
    if (!index || !name)
        return nullptr;
    for (auto& tag : index->tags)
        if (strcasecmp(tag->name.c_str(), name) == 0)
            return tag.get();
    return nullptr;
}

TAG4* d4tagNext(DATA4* data, TAG4* tag)
{
    INDEX4* index = IndexOf(data);
    if (!index || index->tags.empty())
        return nullptr;
    if (!tag)
        return index->tags.front().get();
    for (std::size_t i = 0; i + 1 < index->tags.size(); ++i)
        if (index->tags[i].get() == tag)
            return index->tags[i + 1].get();
    return nullptr;
}

void d4tagSelect(DATA4* data, TAG4* tag)
{
    if (data)
        data->selected = tag;
}

TAG4* d4tagSelected(DATA4* data) { return data ? data->selected : nullptr; }
INDEX4* d4index(DATA4* data) { return IndexOf(data); }

namespace xbase
{
INDEX4* SettledIndex(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    if (!index || index->VersionHolds())
        return index;
    // Another program moved the version on since this opening last looked:
    // what it cached is dropped under the lock, before a caller's cache of
    // the rows is compared with the numbers.
    SerialLock serial(data, false);
    index = IndexOf(data); // the lock may have opened a new index file
    if (index && serial.Result() == r4success)
        index->Revalidate(true);
    return index;
}
} // namespace xbase

unsigned long i4changeNumber(DATA4* data)
{
    INDEX4* index = SettledIndex(data);
    if (!index || !index->ours)
        return 0;
    return Alone(data) ? index->SeqNow() + 2ul * data->rewrites : index->ChangeNumber();
}
const char* t4alias(const TAG4* tag) { return tag ? tag->name.c_str() : ""; }
const char* t4expr(const TAG4* tag) { return tag ? tag->expression.c_str() : ""; }
const char* t4filter(const TAG4* tag) { return tag ? tag->filter.c_str() : ""; }
int t4unique(const TAG4* tag) { return tag ? tag->unique : 0; }
int t4keyLen(const TAG4* tag) { return tag ? tag->keyLen : 0; }

std::string t4keyOfRow(TAG4* tag) { return tag ? tag->index->Key(tag) : std::string(); }
