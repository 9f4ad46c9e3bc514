// Building every tag of an index from all rows at once (create, reindex,
// pack): the keys of every row from one pass over the table in large
// reads, sorted in memory (many of them by a radix sort of their first
// bytes), and the leaves packed in one sequential pass into the file image.
#include "CompoundIndex.h"

#include <utility>

namespace xbase
{

namespace
{

constexpr std::size_t kScanBytes = std::size_t(1) << 20; // rows read at once
constexpr std::size_t kRadixLeast = 2048; // fewer keys are sorted by comparing them

// A record to sort: the key's first eight bytes as a number (the order of
// the bytes), then its place among the keys (the row order, which breaks
// ties as the row number does).
struct SortItem
{
    std::uint64_t prefix;
    std::uint32_t index;
};

// The eight bytes of a key of len bytes from skip on, as a big-endian
// number (zero bytes past the key's end). A key of eight bytes or more is
// read in one word: the one from skip, or the last one, whose first bytes
// (before skip) are shifted out.
std::uint64_t Prefix(const char* key, std::size_t len, std::size_t skip)
{
    const std::size_t rest = len - skip;
    std::uint64_t v;
    if (rest >= 8)
    {
        std::memcpy(&v, key + skip, 8);
        return be64toh(v);
    }
    if (rest == 0)
        return 0;
    if (len >= 8)
    {
        std::memcpy(&v, key + len - 8, 8);
        return be64toh(v) << (8 * (8 - rest));
    }
    unsigned char bytes[8] = {};
    std::memcpy(bytes, key + skip, rest);
    std::memcpy(&v, bytes, 8);
    return be64toh(v);
}

// The bytes keys a and b (of len bytes) share at their start, of the first
// n. Fewer than eight left are compared in the word ending at n, or in the
// first word masked to n, when the keys are that long.
std::size_t SharedStart(const char* a, const char* b, std::size_t n, std::size_t len)
{
    const auto differ = [a, b](std::size_t at) {
        std::uint64_t x, y;
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        return le64toh(x) ^ le64toh(y);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (const std::uint64_t d = differ(i); d != 0)
            return i + std::size_t(__builtin_ctzll(d)) / 8;
    if (i == n)
        return n;
    if (n >= 8)
    {
        const std::uint64_t d = differ(n - 8);
        return d == 0 ? n : n - 8 + std::size_t(__builtin_ctzll(d)) / 8;
    }
    if (len >= 8)
    {
        const std::uint64_t d = differ(0) & ((std::uint64_t(1) << (8 * n)) - 1);
        return d == 0 ? n : std::size_t(__builtin_ctzll(d)) / 8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Orders items by prefix, those with equal prefixes in the order they came:
// a radix sort, least significant byte first, of the bytes in which some
// prefixes differ (differs: the OR of each prefix XOR the first).
void SortByPrefix(std::vector<SortItem>& items, std::uint64_t differs)
{
    std::vector<SortItem> other(items.size());
    for (unsigned shift = 0; shift < 64; shift += 8)
    {
        if (((differs >> shift) & 0xFF) == 0)
            continue;
        std::size_t place[256] = {};
        for (const SortItem& item : items)
            ++place[(item.prefix >> shift) & 0xFF];
        std::size_t at = 0;
        for (std::size_t& p : place)
            at += std::exchange(p, at);
        for (const SortItem& item : items)
            other[place[(item.prefix >> shift) & 0xFF]++] = item;
        items.swap(other);
    }
}

} // namespace

void SortedKeys::Sort()
{
    std::size_t n = recnos.size();
    const char* base = keys.data();
    const std::size_t len = std::size_t(keyLen);
    // Keys that came in order (a counter's, rows appended one after another)
    // need no sort: told by comparing each with the one before.
    bool inOrder = true;
    for (std::size_t i = 1; i < n && inOrder; ++i)
        inOrder = CompareBytes(base + (i - 1) * len, base + i * len, len) <= 0;
    if (inOrder)
    {
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = std::uint32_t(i);
        return;
    }
    // The bytes every key starts with order nothing (the zeros that pad the
    // numbers of joined keys): the number each key is first compared by
    // starts after them.
    std::size_t skip = len;
    for (std::size_t i = 1; i < n && skip > 0; ++i)
        skip = SharedStart(base, base + i * len, skip, len);
    const std::size_t rest = len - skip > 8 ? len - skip - 8 : 0;
    std::vector<SortItem> items(n);
    std::uint64_t differs = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        items[i] = {Prefix(base + i * len, len, skip), std::uint32_t(i)};
        differs |= items[i].prefix ^ items[0].prefix;
    }
    auto less = [base, len, skip, rest](const SortItem& a, const SortItem& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (rest)
            if (int c = CompareBytes(base + a.index * len + skip + 8, base + b.index * len + skip + 8, rest); c != 0)
                return c < 0;
        return a.index < b.index;
    };
    if (n < kRadixLeast)
        std::sort(items.begin(), items.end(), less);
    else
    {
        // Many keys: by their prefixes in a few passes, then each run of
        // equal prefixes (in row order already) by the bytes after them.
        SortByPrefix(items, differs);
        if (rest)
            for (std::size_t at = 0; at < n;)
            {
                std::size_t end = at + 1;
                while (end < n && items[end].prefix == items[at].prefix)
                    ++end;
                if (end - at > 1)
                    std::sort(items.begin() + long(at), items.begin() + long(end), less);
                at = end;
            }
    }
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].index;
}

int CollectSortedKeys(DATA4* data, INDEX4& index, std::vector<SortedKeys>& out)
{
    if (int rc = WriteHeldRows(data); rc != r4success)
        return rc;
    long count = RefreshCount(data);
    out.assign(index.tags.size(), SortedKeys{});
    for (std::size_t t = 0; t < index.tags.size(); ++t)
    {
        out[t].keyLen = index.tags[t]->keyLen;
        out[t].keys.reserve(std::size_t(count) * std::size_t(out[t].keyLen));
        out[t].recnos.reserve(std::size_t(count));
    }
    long saved = data->recNo;
    std::string scratch;
    std::vector<char> chunk;
    const long chunkRows = std::max(1L, long(kScanBytes / data->recLen));
    for (long first = 1; first <= count; first += chunkRows)
    {
        long n = std::min(chunkRows, count - first + 1);
        chunk.resize(std::size_t(n) * data->recLen);
        if (!ReadAt(data->fd, data->headerLen + std::uint64_t(first - 1) * data->recLen, chunk.data(), chunk.size()))
            return Fail(data, e4read, "cannot read the rows of " + data->path);
        for (long i = 0; i < n; ++i)
        {
            std::memcpy(data->record.data(), chunk.data() + std::size_t(i) * data->recLen, data->recLen);
            ResetMemoState(data);
            data->recNo = first + i;
            for (std::size_t t = 0; t < index.tags.size(); ++t)
            {
                TAG4* tag = index.tags[t].get();
                if (!tag->unusable.empty() || !index.Accepts(tag))
                    continue;
                SortedKeys& k = out[t];
                k.keys.resize(k.keys.size() + std::size_t(k.keyLen));
                index.KeyInto(tag, k.keys.data() + k.keys.size() - std::size_t(k.keyLen), scratch);
                k.recnos.push_back(std::uint32_t(first + i));
            }
        }
    }
    if (saved >= 1 && saved <= count)
        ReadRecord(data, saved);
    else
        BlankBuffer(data);
    for (SortedKeys& k : out)
        k.Sort();
    return r4success;
}

int RefuseDuplicates(DATA4* data, TAG4* tag, const SortedKeys& sorted)
{
    if (!tag->unique)
        return r4success;
    for (std::size_t i = 1; i < sorted.Size(); ++i)
        if (std::memcmp(sorted.KeyAt(i - 1), sorted.KeyAt(i), std::size_t(sorted.keyLen)) == 0)
        {
            Fail(data, r4unique, "tag " + tag->name + " meets a duplicate key in rows " +
                                     std::to_string(sorted.RecnoAt(i - 1)) + " and " + std::to_string(sorted.RecnoAt(i)));
            return r4unique;
        }
    return r4success;
}

namespace
{

// The trailing fill bytes of a key and the bytes it shares with the key
// before it in its leaf (counted after the trailing ones).
void LeafCounts(const char* prev, const char* key, int keyLen, char fill, int& dup, int& trail)
{
    trail = 0;
    while (trail < keyLen && key[keyLen - 1 - trail] == fill)
        ++trail;
    dup = 0;
    if (prev)
        while (dup < keyLen - trail && prev[dup] == key[dup])
            ++dup;
}

// One leaf being packed: its entries' counts, and the size they take.
struct LeafPlan
{
    std::size_t first = 0, count = 0, keyBytes = 0;
    std::uint32_t maxRec = 0;
    std::vector<std::uint8_t> dups, trails;
};

void EncodeLeaf(const SortedKeys& keys, const LeafPlan& leaf, int keyLen, unsigned char* page)
{
    std::memset(page, 0, kPage);
    LeafLayout l = LayoutOf(leaf.maxRec, keyLen, leaf.count, leaf.keyBytes);
    PutLe16(page + 2, std::uint16_t(leaf.count));
    PutLeafLayout(page, l);
    PutLeafEntries(
        page, l, leaf.count, [&](std::size_t i) { return keys.RecnoAt(leaf.first + i); },
        [&](std::size_t i) { return leaf.dups[i]; }, [&](std::size_t i) { return leaf.trails[i]; });
    std::size_t pos = kPage;
    for (std::size_t i = 0; i < leaf.count; ++i)
    {
        const std::size_t get = std::size_t(keyLen - leaf.dups[i] - leaf.trails[i]);
        pos -= get;
        std::memcpy(page + pos, keys.KeyAt(leaf.first + i) + leaf.dups[i], get);
    }
}

} // namespace

std::uint32_t WriteTree(INDEX4& index, TAG4* tree, const SortedKeys& keys, std::uint32_t base,
                        std::vector<unsigned char>& out, std::uint32_t outBase)
{
    int keyLen = tree->keyLen;
    std::vector<Entry> level; // the leaves' greatest entries and places, for the level above
    LeafPlan leaf;
    std::uint32_t next = base;
    auto flush = [&](bool last) {
        std::size_t at = std::size_t(next - outBase);
        if (out.size() < at + kPage)
            out.resize(at + kPage, 0);
        unsigned char* page = out.data() + at;
        EncodeLeaf(keys, leaf, keyLen, page);
        std::uint16_t attr = kNodeLeaf | (last && level.empty() ? kNodeRoot : 0);
        PutLe16(page, attr);
        PutLe32(page + 4, level.empty() ? kNone : next - kPage);
        PutLe32(page + 8, last ? kNone : next + kPage);
        // An empty leaf (no keys at all) is the root alone.
        if (leaf.count > 0)
            level.push_back(Entry{std::string(keys.KeyAt(leaf.first + leaf.count - 1), std::size_t(keyLen)),
                                  keys.RecnoAt(leaf.first + leaf.count - 1), next});
        else
            level.push_back(Entry{std::string(), 0, next});
        next += kPage;
        leaf = LeafPlan{};
    };
    std::size_t n = keys.Size();
    for (std::size_t i = 0; i < n; ++i)
    {
        int dup = 0, trail = 0;
        const char* key = keys.KeyAt(i);
        LeafCounts(leaf.count ? keys.KeyAt(i - 1) : nullptr, key, keyLen, tree->fill, dup, trail);
        std::size_t stored = std::size_t(keyLen - dup - trail);
        std::uint32_t rec = std::max(leaf.maxRec, keys.RecnoAt(i));
        if (leaf.count > 0 && LayoutOf(rec, keyLen, leaf.count + 1, leaf.keyBytes + stored).size > kPage)
        {
            flush(false);
            leaf.first = i;
            LeafCounts(nullptr, key, keyLen, tree->fill, dup, trail);
            stored = std::size_t(keyLen - dup - trail);
            rec = keys.RecnoAt(i);
        }
        leaf.dups.push_back(std::uint8_t(dup));
        leaf.trails.push_back(std::uint8_t(trail));
        leaf.keyBytes += stored;
        leaf.maxRec = rec;
        ++leaf.count;
    }
    flush(true);
    if (level.size() == 1)
        return level.front().child;
    // The levels above: one entry per node below (its greatest entry).
    return BuildInterior(index, tree, std::move(level), next, out, outBase);
}

} // namespace xbase
