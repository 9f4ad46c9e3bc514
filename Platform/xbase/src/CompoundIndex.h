// Compound indexes inside the engine: the file layout, the cached nodes and
// the tree operations shared by the files that page, change, build, walk
// and seek the trees (IndexPages.cpp, IndexTree.cpp, IndexBuild.cpp,
// IndexOrder.cpp, IndexSeek.cpp).
//
// A file holds a 1024-byte header per tree (root, version, key length,
// options, key and FOR expressions) and 512-byte nodes. Leaf nodes keep
// their keys compressed: each key drops the bytes it shares with the key
// before it and its trailing fill bytes (blanks for text, zero bytes
// otherwise); the rest is packed from the end of the node backwards, and a
// small bit-packed entry per key (row number, shared count, trailing count)
// grows from the front. Interior nodes hold, per child, the child's greatest
// key with its row number and the child's file offset. Entries order by key
// bytes, then row number.
#pragma once

#include "Internal.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <endian.h>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbase
{

constexpr std::uint32_t kPage = 512;       // a node
constexpr std::uint32_t kTreeHeader = 1024; // the header of a tree
constexpr std::uint32_t kNone = 0xFFFFFFFFu; // no sibling
constexpr int kMaxKey = 240;
constexpr int kDirectoryKey = 10; // tag names in the directory
constexpr int kMaxDepth = 64;     // deeper than any index can be
constexpr std::int64_t kMaxIndexFile = 0xFFFFFE00LL; // node offsets are 32-bit

// Node attributes (bytes 0-1 of a node). Other writers add kNodeMarked to
// the root leaf of a tag.
constexpr std::uint16_t kNodeInterior = 0x00;
constexpr std::uint16_t kNodeRoot = 0x01;
constexpr std::uint16_t kNodeLeaf = 0x02;
constexpr std::uint16_t kNodeMarked = 0x04;
constexpr std::uint16_t kNodeKnown = kNodeRoot | kNodeLeaf | kNodeMarked;

// Tree options (byte 14 of a tree header).
constexpr unsigned char kOptUnique = 0x01;
constexpr unsigned char kOptFor = 0x08;
constexpr unsigned char kOptCompact = 0x20;
constexpr unsigned char kOptCompound = 0x40;
constexpr unsigned char kOptDirectory = 0x80; // the file's tag directory
constexpr unsigned char kTagOptions = kOptCompact | kOptCompound;
constexpr unsigned char kDirectoryOptions = kOptCompact | kOptCompound | kOptDirectory;

// Bytes of a tree header (the directory's is the file's first 1024 bytes).
constexpr std::uint32_t kHeadRoot = 0;     // root node, little-endian
constexpr std::uint32_t kHeadFree = 4;     // free node list, little-endian (-1: none)
constexpr std::uint32_t kHeadVersion = 8;  // moves on with every write of nodes, big-endian
constexpr std::uint32_t kHeadKeyLen = 12;  // key length, little-endian
constexpr std::uint32_t kHeadOptions = 14;
constexpr std::uint32_t kHeadSignature = 15;
constexpr std::uint32_t kHeadOrder = 502;      // 0 ascending
constexpr std::uint32_t kHeadKeyPoolLen = 504; // the key expression's length plus one
constexpr std::uint32_t kHeadForLen = 506;     // FOR expression length plus one
constexpr std::uint32_t kHeadKeyExprLen = 510; // key expression length plus one
constexpr std::uint32_t kHeadPool = 512;       // the key expression, NUL, the FOR expression
constexpr unsigned char kSignature = 0x01;

// What this engine keeps about a file it writes, at the end of the tag
// directory's expression pool, which the directory does not use and other
// writers leave alone; a signature tells these bytes from anything another
// writer may have left there. Without it the file is another writer's: no
// change number (every move through a tag takes the lock) and no row count
// (the tags are checked against the rows when the table opens).
constexpr std::uint32_t kFacts = 1008;
constexpr std::uint32_t kFactsRows = kFacts + 4;    // rows covered plus one, little-endian
constexpr std::uint32_t kFactsPending = kFacts + 8; // kPendingNodes, kPendingRowsAhead
constexpr std::uint32_t kFactsSeq = kFacts + 12;    // the change number, little-endian
constexpr unsigned char kFactsSignature[4] = {0x4C, 0x78, 0x66, 0x31};
// Bits of the pending byte.
constexpr unsigned char kPendingNodes = 0x01;     // nodes are being written
constexpr unsigned char kPendingRowsAhead = 0x02; // rows or the count went to the table while this
                                                  // index's changes are held back in memory

// An entry outside a node: the builders' lists of children and of the tag
// directory's names.
struct Entry
{
    std::string key;
    std::uint32_t recno = 0;
    std::uint32_t child = 0; // interior nodes only
    // Leaves: the bytes shared with the key before and the trailing fill
    // bytes, valid while the node's sizeKnown is set.
    std::uint8_t dup = 0, trail = 0;
};

// Compares n bytes as unsigned bytes (as memcmp), eight at a time: keys
// are short and compared very often.
inline int CompareBytes(const char* a, const char* b, std::size_t n)
{
    while (n >= 8)
    {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
        {
            x = be64toh(x);
            y = be64toh(y);
            return x < y ? -1 : 1;
        }
        a += 8;
        b += 8;
        n -= 8;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
    return 0;
}

inline bool Less(const char* ak, std::size_t an, std::uint32_t ar, const char* bk, std::size_t bn, std::uint32_t br)
{
    int c = CompareBytes(ak, bk, std::min(an, bn));
    if (c != 0)
        return c < 0;
    if (an != bn)
        return an < bn;
    return ar < br;
}

inline bool Less(std::string_view ak, std::uint32_t ar, std::string_view bk, std::uint32_t br)
{
    return Less(ak.data(), ak.size(), ar, bk.data(), bk.size(), br);
}

inline bool EntryLess(const Entry& a, const Entry& b) { return Less(a.key, a.recno, b.key, b.recno); }

// An entry sought by key and row number, compared without copying the key.
struct Target
{
    std::string_view key;
    std::uint32_t recno;
};
inline bool EntryBefore(const Entry& e, const Target& t) { return Less(e.key, e.recno, t.key, t.recno); }

// The first of entries [0, n) not below the target, as std::lower_bound
// finds it; a target past all but the last of them (a key just appended,
// or one looked up right after) takes one or two compares. before(i) tells
// whether entry i is below the target.
template <class Before> std::size_t LowerIndexBy(std::size_t n, Before before)
{
    if (n >= 2 && before(n - 2))
        return before(n - 1) ? n : n - 1;
    std::size_t low = 0, count = n;
    while (count > 0)
    {
        const std::size_t half = count / 2;
        if (before(low + half))
        {
            low += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return low;
}
inline std::size_t LowerIndex(const std::vector<Entry>& entries, std::size_t n, const Target& t)
{
    return LowerIndexBy(n, [&](std::size_t i) { return EntryBefore(entries[i], t); });
}

// A node of a tree: its entries in order of key bytes, then row number.
// Every key of a tree has the tree's key length, so the entries are kept
// flat in one block: a small slot per entry (row number, child of an
// interior node, a leaf's shared and trailing counts), then the keys end to
// end, each array with room for the same number of entries. Inserting or
// removing shifts bytes within the node; a split copies ranges.
struct Node
{
    explicit Node(int keyLength) : keyLen(keyLength) {}
    Node(Node&&) noexcept = default;
    Node& operator=(Node&&) noexcept = default;

    std::uint32_t offset = 0;
    std::uint16_t attr = kNodeInterior;
    std::uint32_t left = kNone, right = kNone;
    bool dirty = false;
    TAG4* tree = nullptr;
    // Leaves: the stored key bytes and greatest row number (and each
    // entry's counts), kept up to date on single inserts so that a full
    // layout is rarely computed.
    bool sizeKnown = false;
    std::size_t keyBytes = 0;
    std::uint32_t maxRec = 0;
    int keyLen;
    bool Leaf() const { return attr & kNodeLeaf; }

    // ---- entries ----
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const char* KeyData(std::size_t i) const { return keys_ + i * std::size_t(keyLen); }
    std::string_view Key(std::size_t i) const { return {KeyData(i), std::size_t(keyLen)}; }
    std::uint32_t Recno(std::size_t i) const { return slots_[i].recno; }
    std::uint32_t Child(std::size_t i) const { return slots_[i].child; }
    // Where entry i's row number is kept (to fetch it ahead).
    const void* RecnoSlot(std::size_t i) const { return &slots_[i].recno; }
    // Leaves: the bytes entry i shares with the one before, and its
    // trailing fill bytes (valid while sizeKnown).
    std::uint8_t Dup(std::size_t i) const { return slots_[i].dup; }
    std::uint8_t Trail(std::size_t i) const { return slots_[i].trail; }
    void SetCounts(std::size_t i, int dup, int trail)
    {
        slots_[i].dup = std::uint8_t(dup);
        slots_[i].trail = std::uint8_t(trail);
    }
    // Gives entry i the key (keyLen bytes) and row number.
    void SetEntry(std::size_t i, const char* key, std::uint32_t recno)
    {
        CopyKey(keys_ + i * std::size_t(keyLen), key);
        slots_[i].recno = recno;
    }
    void Insert(std::size_t pos, const char* key, std::uint32_t recno, std::uint32_t child = 0)
    {
        if (size_ == room_)
            Grow(size_ + 1);
        const std::size_t after = size_ - pos, k = std::size_t(keyLen);
        std::memmove(slots_ + pos + 1, slots_ + pos, after * sizeof(Slot));
        std::memmove(keys_ + (pos + 1) * k, keys_ + pos * k, after * k);
        ++size_;
        CopyKey(keys_ + pos * k, key);
        slots_[pos] = Slot{recno, child, 0, 0};
    }
    void Append(const char* key, std::uint32_t recno, std::uint32_t child = 0)
    {
        CopyKey(AppendSlot(recno, child), key);
    }
    // Appends an entry and answers where its keyLen key bytes go.
    char* AppendSlot(std::uint32_t recno, std::uint32_t child = 0)
    {
        if (size_ == room_)
            Grow(size_ + 1);
        const std::size_t i = size_++;
        slots_[i] = Slot{recno, child, 0, 0};
        return keys_ + i * std::size_t(keyLen);
    }
    // Merges m entries in order (keyAt(j), recAt(j) for j below m) into the
    // entries, which are in order too: from the back, each entry moved once.
    // Answers where the first of them went (the entries before stay).
    template <class KeyAt, class RecAt> std::size_t MergeIn(std::size_t m, KeyAt keyAt, RecAt recAt)
    {
        Reserve(size_ + m);
        const std::size_t k = std::size_t(keyLen);
        std::size_t a = size_, b = m, out = size_ + m;
        while (b > 0)
        {
            --out;
            const char* key = keyAt(b - 1);
            const std::uint32_t recno = recAt(b - 1);
            if (a > 0 && Less(key, k, recno, KeyData(a - 1), k, slots_[a - 1].recno))
            {
                --a;
                slots_[out] = slots_[a];
                CopyKey(keys_ + out * k, keys_ + a * k);
            }
            else
            {
                --b;
                slots_[out] = Slot{recno, 0, 0, 0};
                CopyKey(keys_ + out * k, key);
            }
        }
        size_ += m;
        return m > 0 ? out : size_;
    }
    void Erase(std::size_t pos)
    {
        const std::size_t after = size_ - pos - 1, k = std::size_t(keyLen);
        std::memmove(slots_ + pos, slots_ + pos + 1, after * sizeof(Slot));
        std::memmove(keys_ + pos * k, keys_ + (pos + 1) * k, after * k);
        --size_;
    }
    void Reserve(std::size_t n)
    {
        if (n > room_)
            Grow(n);
    }
    // Gives back room beyond n entries when the node holds room for more
    // than twice n (a leaf that took a run of keys and was then cut).
    void ShrinkTo(std::size_t n)
    {
        if (room_ > 2 * n && n >= size_)
        {
            room_ = 0;
            Grow(n);
        }
    }
    // The entries from keep on move to the end of to; this node keeps the
    // first keep.
    void MoveTail(std::size_t keep, Node& to)
    {
        const std::size_t moved = size_ - keep, k = std::size_t(keyLen);
        if (moved == 0)
            return;
        to.Reserve(to.size_ + moved);
        std::memcpy(to.slots_ + to.size_, slots_ + keep, moved * sizeof(Slot));
        std::memcpy(to.keys_ + to.size_ * k, keys_ + keep * k, moved * k);
        to.size_ += moved;
        size_ = keep;
    }
    // Whether entry i is below the target.
    bool Before(std::size_t i, const Target& t) const
    {
        return Less(KeyData(i), std::size_t(keyLen), slots_[i].recno, t.key.data(), t.key.size(), t.recno);
    }
    // The first of entries [0, n) not below the target (LowerIndexBy).
    std::size_t LowerIndex(std::size_t n, const Target& t) const
    {
        return LowerIndexBy(n, [&](std::size_t i) { return Before(i, t); });
    }
    // The first of entries [low, high) not below the target, or high.
    std::size_t LowerBetween(std::size_t low, std::size_t high, const Target& t) const
    {
        std::size_t count = high - low;
        while (count > 0)
        {
            const std::size_t half = count / 2;
            if (Before(low + half, t))
            {
                low += half + 1;
                count -= half + 1;
            }
            else
                count = half;
        }
        return low;
    }
    // The first of entries [from, high) not below the target, or high, when
    // the entry before from is below it (and entry high, if any, is not):
    // probed 1, 2, 4 ... entries on, then searched between the last two
    // probes, so that a target near from takes few compares.
    std::size_t GallopFrom(std::size_t from, std::size_t high, const Target& t) const
    {
        std::size_t low = from;
        for (std::size_t step = 1; from + step - 1 < high; step *= 2)
        {
            const std::size_t probe = from + step - 1;
            if (!Before(probe, t))
            {
                high = probe;
                break;
            }
            low = probe + 1;
        }
        return LowerBetween(low, high, t);
    }

private:
    // Copies one key: those of number tags (8 and 4 bytes) in one move.
    void CopyKey(char* to, const char* from) const
    {
        if (keyLen == 8)
            std::memcpy(to, from, 8);
        else if (keyLen == 4)
            std::memcpy(to, from, 4);
        else
            std::memcpy(to, from, std::size_t(keyLen));
    }
    struct Slot
    {
        std::uint32_t recno, child;
        std::uint8_t dup, trail;
    };
    // Room for at least n entries, and half as many again as there was.
    void Grow(std::size_t n)
    {
        const std::size_t room = std::max({n, room_ + room_ / 2, std::size_t(8)}), k = std::size_t(keyLen);
        static_assert(alignof(Slot) <= alignof(std::max_align_t));
        std::unique_ptr<unsigned char[]> block(new unsigned char[room * (sizeof(Slot) + k)]);
        auto* slots = reinterpret_cast<Slot*>(block.get());
        char* keys = reinterpret_cast<char*>(slots + room);
        if (size_ > 0)
        {
            std::memcpy(slots, slots_, size_ * sizeof(Slot));
            std::memcpy(keys, keys_, size_ * k);
        }
        block_ = std::move(block);
        slots_ = slots;
        keys_ = keys;
        room_ = room;
    }

    std::unique_ptr<unsigned char[]> block_;
    std::size_t size_ = 0, room_ = 0;
    Slot* slots_ = nullptr;
    char* keys_ = nullptr;
};

// Bytes of a leaf node after attributes (0-1), key count (2-3) and
// siblings (4-11): its layout, then the entries from byte 24.
constexpr std::uint32_t kLeafFree = 12;      // free bytes, little-endian
constexpr std::uint32_t kLeafRecMask = 14;   // mask of the row number bits
constexpr std::uint32_t kLeafDupMask = 18;
constexpr std::uint32_t kLeafTrailMask = 19;
constexpr std::uint32_t kLeafRecBits = 20;   // bits of the row number
constexpr std::uint32_t kLeafDupBits = 21;   // bits of the shared count
constexpr std::uint32_t kLeafTrailBits = 22; // bits of the trailing count
constexpr std::uint32_t kLeafHolding = 23;   // bytes of each entry
constexpr std::uint32_t kLeafEntries = 24;
// Interior nodes: entries (key, row number and child, big-endian) from byte 12.
constexpr std::uint32_t kInteriorEntries = 12;

// The bits a value needs (at least one).
inline int BitsFor(std::uint64_t value) { return value ? 64 - __builtin_clzll(value) : 1; }

// The layout of a leaf: the bits of each entry's row number and counts,
// the bytes each entry takes, and the bytes the leaf takes encoded.
struct LeafLayout
{
    int dupBits, trailBits, recBits, holding;
    std::size_t size;
};
inline LeafLayout LayoutOf(std::uint32_t maxRec, int keyLen, std::size_t entries, std::size_t keyBytes)
{
    LeafLayout l{};
    l.dupBits = l.trailBits = BitsFor(std::uint64_t(keyLen));
    l.holding = (std::max(BitsFor(maxRec), 8) + l.dupBits + l.trailBits + 7) / 8;
    l.recBits = std::min(l.holding * 8 - l.dupBits - l.trailBits, 32);
    l.size = kLeafEntries + entries * std::size_t(l.holding) + keyBytes;
    return l;
}
// Writes a leaf's layout bytes (after the key count and siblings).
inline void PutLeafLayout(unsigned char* page, const LeafLayout& l)
{
    page[kLeafFree] = static_cast<unsigned char>((kPage - l.size) & 0xFF);
    page[kLeafFree + 1] = static_cast<unsigned char>((kPage - l.size) >> 8);
    std::uint32_t recMask = l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1;
    for (int b = 0; b < 4; ++b)
        page[kLeafRecMask + std::uint32_t(b)] = static_cast<unsigned char>(recMask >> (8 * b));
    page[kLeafDupMask] = static_cast<unsigned char>((1u << l.dupBits) - 1);
    page[kLeafTrailMask] = static_cast<unsigned char>((1u << l.trailBits) - 1);
    page[kLeafRecBits] = static_cast<unsigned char>(l.recBits);
    page[kLeafDupBits] = static_cast<unsigned char>(l.dupBits);
    page[kLeafTrailBits] = static_cast<unsigned char>(l.trailBits);
    page[kLeafHolding] = static_cast<unsigned char>(l.holding);
}
// Writes entry i of a leaf: its row number and counts, bit-packed.
inline void PutLeafEntry(unsigned char* page, const LeafLayout& l, std::size_t i, std::uint32_t recno, int dup, int trail)
{
    std::uint64_t info = std::uint64_t(recno) | std::uint64_t(dup) << l.recBits |
                         std::uint64_t(trail) << (l.recBits + l.dupBits);
    for (int b = 0; b < l.holding; ++b)
        page[kLeafEntries + i * std::size_t(l.holding) + std::size_t(b)] = static_cast<unsigned char>(info >> (8 * b));
}

// Writes entries [0, n) of a leaf (entry i: row number recAt(i), counts
// dupAt(i) and trailAt(i)), before its keys are written: each entry goes
// as one 8-byte little-endian store, whose bytes past the entry's own are
// zero (the next entry, or free space the keys may overwrite after), but
// for the last ones, whose store would reach past the page.
template <class RecAt, class DupAt, class TrailAt>
inline void PutLeafEntries(unsigned char* page, const LeafLayout& l, std::size_t n, RecAt recAt, DupAt dupAt,
                           TrailAt trailAt)
{
    const std::size_t holding = std::size_t(l.holding);
    const unsigned dupShift = unsigned(l.recBits), trailShift = unsigned(l.recBits + l.dupBits);
    const std::size_t stored = std::min(n, (kPage - kLeafEntries - 8) / holding + 1);
    unsigned char* at = page + kLeafEntries;
    std::size_t i = 0;
    for (; i < stored; ++i, at += holding)
    {
        const std::uint64_t info = htole64(std::uint64_t(recAt(i)) | std::uint64_t(dupAt(i)) << dupShift |
                                           std::uint64_t(trailAt(i)) << trailShift);
        std::memcpy(at, &info, 8);
    }
    for (; i < n; ++i)
        PutLeafEntry(page, l, i, recAt(i), int(dupAt(i)), int(trailAt(i)));
}

// A new value for an index's epoch, from one counter in the process (never
// 0): an index opened where a closed one was (at its address) never takes
// up an epoch the closed one had, so a hint kept from that one is not taken
// for its own.
inline std::uint64_t NewIndexEpoch()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace xbase

namespace xbase
{
struct SortedKeys;
}
using SortedKeysRef = xbase::SortedKeys;

struct TAG4
{
    INDEX4* index = nullptr;
    std::string name;
    std::uint32_t header = 0; // file offset of the tag's header
    std::uint32_t root = 0;
    int keyLen = 0;
    unsigned char options = 0;
    std::string expression, filter;
    xbase::ExprPtr keyExpr;
    xbase::ExprPtr forExpr;
    char keyType = 'C'; // C, N, I (4-byte integer), D, T, L
    char fill = ' ';
    int unique = 0;
    bool headDirty = false; // the root moved; written with the next commit
    // Where the tag was last found among its index's tags (checked there
    // before it is trusted).
    std::size_t place = 0;
    // Why the tag cannot be used (its key cannot be evaluated here), or
    // empty. Such a tag is kept as it is in the file: moves and seeks on it
    // fail, and the table's rows cannot be changed.
    std::string unusable;
    // The path of the last look-up through the tree (INDEX4::Lower): a
    // look-up near it, as the seeks of a relation or of rows by ascending
    // keys are, leaves it only where a descent from the root would part
    // from it. Valid while its index kept its cache (epoch) and made no
    // edit (edits), and while each node on it is still the cached one.
    struct Finger
    {
        const INDEX4* index = nullptr;
        std::uint64_t epoch = 0, edits = 0;
        std::vector<std::pair<xbase::Node*, std::size_t>> path; // interior nodes and the child taken
        xbase::Node* leaf = nullptr;
        std::size_t at = 0; // where the last look-up arrived in the leaf
    } finger;
};

struct INDEX4 : Index4Hooks
{
    using Node = xbase::Node;
    using Entry = xbase::Entry;

    DATA4* data = nullptr;
    std::string path;
    int fd = -1;
    std::uint64_t fileDev = 0, fileIno = 0; // the file fd has open
    TAG4 directory;
    std::vector<std::unique_ptr<TAG4>> tags;
    // Tags of an index this one replaced that it does not have: kept so
    // that pointers to them stay valid; every use of them fails (e4index).
    std::vector<std::unique_ptr<TAG4>> retiredTags;
    // Cached nodes by page number (file offset / 512).
    std::vector<std::unique_ptr<Node>> cache;
    Node* Cached(std::uint32_t offset) const
    {
        std::size_t slot = offset / xbase::kPage;
        return slot < cache.size() ? cache[slot].get() : nullptr;
    }
    void Keep(std::unique_ptr<Node> node)
    {
        std::size_t slot = node->offset / xbase::kPage;
        if (slot >= cache.size())
            cache.resize(std::max(slot + 1, cache.size() + cache.size() / 2));
        cache[slot] = std::move(node);
    }
    std::uint32_t fileEnd = 0;
    std::uint32_t version = 0;
    // The rows the index covers, plus one (0: not recorded, as in files
    // from elsewhere), kept in the directory header with a pending mark
    // that is set while nodes are being written.
    std::uint32_t covered = 0;
    bool ours = false; // the file carries this engine's facts (kFactsSignature)
    std::vector<Node*> dirtyNodes; // changed nodes in the cache, to be written

    // The change number (bytes 24-27 of the directory header, little-endian)
    // moves to an odd value before a change of the files and to the next
    // even value after it, so that a reader can move through a tag without
    // taking the serialising lock: it works from what it cached at change
    // number seenSeq and keeps the result only when the number is the same
    // afterwards. The number is read in the mapping below (headMap is its
    // start) without a system call.
    const unsigned char* headMap = nullptr;
    // The whole file is mapped (shared) as far as an index can reach; pages
    // below diskEnd (the size the file is known to have, never shrinking
    // while open) are read there, and nodes are written there when the
    // opening may write, without a system call per page.
    unsigned char* fileMap = nullptr;
    int mapProtection = 0; // fileMap's
    std::uint64_t diskEnd = 0;
    std::uint32_t seenSeq = 0;
    bool seenValid = false; // seenSeq describes the cache, the count and the roots
    bool changeOpen = false; // BeginChange wrote openSeq
    bool rowsAheadMarked = false; // RowsAhead set kPendingRowsAhead in the file
    std::uint32_t openSeq = 0;
    bool quiet = false;  // reading without the lock: damage means retry with it
    bool bailed = false; // a quiet read met something it must not report
    // Damage reported so far: a call met damage when this moved on during
    // it, whatever error an earlier call left in the context.
    std::uint64_t damage = 0;
    std::vector<char> rowScratch;

    static constexpr std::size_t kHeadMap = xbase::kTreeHeader;
    static constexpr std::size_t kFileMap = std::size_t(1) << 32;

    ~INDEX4() override;

    // ---- pages (IndexPages.cpp) -------------------------------------------------

    // Maps the file of an opening; size is the file's size now.
    void MapFile(std::uint64_t size);
    // Reads a whole page; false when it cannot be read.
    bool ReadPage(std::uint32_t offset, unsigned char* page);
    // Makes the file at least end bytes long (never shorter), so that the
    // mapping may be written up to there.
    bool GrowTo(std::uint64_t end);
    // Writes a whole page of a node.
    bool WritePage(std::uint32_t offset, const unsigned char* page);
    // The change number; odd (a change under way) in a file whose facts are
    // not this engine's.
    std::uint32_t SeqNow() const;
    // Reads header bytes, from the mapping when there is one.
    bool HeadBytes(std::uint32_t offset, unsigned char* out, std::size_t size) const;
    bool Writable() const { return fileMap && !data->readOnly; }
    // Writes header bytes, through the mapping when it may be written: a
    // store there is in the file at once, for other connections and after
    // this process is killed, as a pwrite is.
    bool HeadStore(std::uint32_t offset, const unsigned char* bytes, std::size_t size);
    // Writes the change number; an odd one is in place before any write
    // that follows, an even one after every write before it.
    bool StoreSeq(std::uint32_t value);
    void BeginChange() override;
    void EndChange() override;
    bool InPlace() const override;
    void Retire() override;
    std::uint32_t ChangeNumber() const override { return VersionHolds() ? SeqNow() : SeqNow() | 1; }
    // The version in the index header now, read in the mapping.
    std::uint32_t VersionNow() const;
    // True while the file's version is the one this opening last read under
    // the lock or wrote. Every writer moves the version on when it writes
    // nodes (this engine inside its change-number bracket, other programs
    // without one), so a version that moved while the change number did not
    // is another program's change: nothing cached at that change number
    // stands.
    bool VersionHolds() const { return !headMap || VersionNow() == version; }
    void RowsAhead() override;
    bool Holding() const override
    {
        return !dirtyNodes.empty() || pendingCount > 0 ||
               std::any_of(tags.begin(), tags.end(), [](const auto& t) { return t->headDirty; });
    }
    bool AllUsable(std::string& why) const override;
    // Under the serialising lock, after Revalidate: what is cached now
    // matches the files at the current change number.
    void NoteSeq();
    // Starts a read without the lock: true when nothing changed since the
    // cache was last checked under it.
    bool QuietStart();
    // Ends a read without the lock: true when its result stands. Otherwise
    // what it may have cached from a change under way is dropped.
    bool QuietEnd();
    // Drops every cached node.
    void DropCache()
    {
        cache.clear();
        epoch = xbase::NewIndexEpoch();
    }

    // A damaged page is reported and never cached; the nodes already cached
    // stay valid for the callers that hold them.
    int Corrupt(const std::string& what);
    // Loads a node of a tree; null (e4index raised) for a damaged page.
    Node* Load(TAG4* tree, std::uint32_t offset)
    {
        if (offset % xbase::kPage == 0)
            if (Node* node = Cached(offset))
                return node;
        return LoadPage(tree, offset);
    }
    Node* LoadPage(TAG4* tree, std::uint32_t offset);
    bool DecodeLeaf(const unsigned char* page, Node& node);
    bool DecodeInterior(const unsigned char* page, Node& node);
    // The bytes a key takes stored in a leaf after the key before it.
    static int Stored(const char* prev, const char* key, int keyLen, char fill);
    // Counts entry i of a leaf against the one before; answers its stored
    // bytes. A key of eight bytes (a number tag's) is counted in one word:
    // its trailing fill bytes are the highest bytes of its XOR with fill
    // bytes, and its shared ones the lowest equal bytes of its XOR with the
    // key before (little-endian), up to the bytes before the trailing ones.
    static std::size_t Count(Node& node, std::size_t i)
    {
        if (node.keyLen != 8)
            return CountKey(node, i);
        std::uint64_t key, prev = 0;
        std::memcpy(&key, node.KeyData(i), 8);
        key = le64toh(key);
        const std::uint64_t notFill = key ^ (0x0101010101010101ull * static_cast<unsigned char>(node.tree->fill));
        const int trail = notFill == 0 ? 8 : __builtin_clzll(notFill) / 8;
        int dup = 0;
        if (i > 0)
        {
            std::memcpy(&prev, node.KeyData(i - 1), 8);
            const std::uint64_t differ = le64toh(prev) ^ key;
            dup = differ == 0 ? 8 - trail : std::min(__builtin_ctzll(differ) / 8, 8 - trail);
        }
        node.SetCounts(i, dup, trail);
        return std::size_t(8 - dup - trail);
    }
    // The same for keys of any length.
    static std::size_t CountKey(Node& node, std::size_t i);
    static void Measure(Node& node);
    // The same, when the counts of the entries before from still hold.
    static void MeasureFrom(Node& node, std::size_t from);
    // A leaf's size bookkeeping from the counts its entries hold.
    static void Tally(Node& node);
    // Keeps a leaf's size bookkeeping after one entry was inserted at pos.
    static void Inserted(Node& node, std::size_t pos);
    bool Fits(TAG4* tree, Node& node);
    void Encode(TAG4* tree, const Node& node, unsigned char* page);
    Node* NewNode(TAG4* tree, std::uint16_t attr);
    void MarkDirty(Node* node)
    {
        if (!node->dirty)
            dirtyNodes.push_back(node);
        node->dirty = true;
    }
    void WriteTagHeader(TAG4* tree) { tree->headDirty = true; }
    // Writes the changed nodes and tag roots. The pending mark goes first
    // and is cleared with the new version and row count last, so that an
    // index left half-written by a killed writer is known at the next open.
    int WriteDirty();
    int WriteNodes();
    bool Claim();
    void Refresh(DATA4*) override { Revalidate(true); }
    int Fit(DATA4*, std::string& why) override;
    int Mend(DATA4*, std::string& why) override;
    // Drops cached nodes when another connection changed the file.
    void Revalidate(bool force = false);
    int Commit() { return xbase::Buffered(data) ? r4success : WriteDirty(); }

    // ---- tree operations (IndexTree.cpp) -------------------------------------------

    struct Step
    {
        Node* node;
        std::size_t index;
    };
    // The entry the table was last moved to through a tag, so that the
    // next skip starts there instead of descending from the root. Valid
    // while the cache was not dropped (epoch) and the entry still names
    // the current row. A new value at each drop (NewIndexEpoch).
    std::uint64_t epoch = xbase::NewIndexEpoch();
    TAG4* lastTag = nullptr;
    Step lastStep{nullptr, 0};
    std::uint64_t lastEpoch = 0;
    // Entries inserted or removed by this connection; while unchanged since
    // the last move, the entry still holds the key it was reached by.
    std::uint64_t edits = 0;
    std::uint64_t lastEdits = 0;
    std::vector<Step> insertPath; // reused by Insert

    // Keys of appended rows for tags that need no check (not unique), held
    // while the changes of this connection are held back (Buffered) and
    // put into a tree in key order before any use of it: a run of appends
    // then reaches each leaf once instead of once per row. A move or a
    // look-up through one tag puts only that tag's keys in, so that a
    // build that checks one tag after each append leaves the others'
    // keys held to the end.
    struct Pending
    {
        std::vector<char> keys;
        std::vector<std::uint32_t> recnos;
    };
    std::vector<Pending> pending; // by the position of the tag in tags
    // A unique tag holds a key only while it lies past every key the tag
    // has, in its tree and held: its held keys are in order, and a new key
    // past the last of them needs no look-up for its check.
    // The last held key of the unique tag at position t, or null.
    const char* LastHeld(std::size_t t) const;
    // Holds the key of a new row for the unique tag at position t when it
    // lies past every key the tag has (kHeld); else puts the tag's held keys
    // into its tree and answers r4success, or the failure.
    static constexpr int kHeld = 1;
    int HoldPastEnd(std::size_t t, TAG4* tag, std::string_view key, std::uint32_t recno);
    std::size_t pendingCount = 0;
    // Puts the held keys of one tag (of every tag when only is null) into
    // its tree. keepRoom: more keys are coming (a long run of appends), so
    // the held vectors keep their room for them instead of growing again.
    int MergePending(TAG4* only = nullptr, bool keepRoom = false);

    // Descends to the leaf where (key, recno) belongs.
    Node* Descend(TAG4* tree, std::string_view key, std::uint32_t recno, std::vector<Step>* path);
    // The same leaf, from the tag's finger where it still holds.
    Node* DescendNear(TAG4* tree, std::string_view key, std::uint32_t recno);
    Node* Split(TAG4* tree, Node* node, bool atEnd);
    // Moves the entries of node from keep on into a new right sibling.
    Node* SplitAt(TAG4* tree, Node* node, std::size_t keep);
    // Splits a node that does not fit into nodes that each do: the halves
    // of Split, each cut again while it overflows (a leaf key that lost what
    // it shared with the key before it stores all its bytes again). The new
    // right siblings, in order, go to extras.
    void SplitToFit(TAG4* tree, Node* node, bool atEnd, std::vector<Node*>& extras);
    // Where the last insert of a run landed: the next key of the run goes
    // into the same leaf without a descent when the path still leads from
    // the root to it and every level on the way would choose the same child
    // for the key. A split ends the hint, and so does a dropped cache.
    struct InsertHint
    {
        TAG4* tree = nullptr;
        Node* leaf = nullptr;
        std::vector<Step> path;
        std::uint64_t epoch = 0;
        std::size_t at = 0; // the entry the key took in the leaf
    };
    int Insert(TAG4* tree, std::string_view key, std::uint32_t recno, InsertHint* hint = nullptr);
    // Inserts past the greatest entry of the tree, through the hint's path
    // when it is the rightmost one (the key of a counter, joins of new
    // rows): the leaf takes entries (keyAt(j), recAt(j)) for j from 0 on at
    // its end while they are in order past its last one and it still
    // fits, then each level above names the last of them as its last.
    // Answers how many it took (of count); the rest take the general way.
    template <class KeyAt, class RecAt>
    std::size_t AppendAtEnd(TAG4* tree, InsertHint& hint, std::size_t count, KeyAt keyAt, RecAt recAt);
    // Whether (key, recno) of keyLen bytes lies above the root's last entry
    // (the greatest entry there is, or was), so past every entry.
    bool PastEnd(TAG4* tree, const char* key, std::uint32_t recno);
    // Puts sorted keys from next on into their leaves: as many as go into
    // the leaf the first one goes to (at most a bounded run) at once, merged
    // with its entries, the leaf then cut into nodes that fit; answers with
    // next past the keys put in. The same tree as inserting them one by one
    // would hold the same entries, in nodes cut in other places.
    int InsertRun(TAG4* tree, const SortedKeysRef& keys, std::size_t& next, InsertHint* hint);
    // After a leaf on path changed: the parents' entries for the changed
    // children, new siblings put into their parents, parents split while
    // they overflow, and a new root; answers whether any node was split.
    bool FixUp(TAG4* tree, const std::vector<Step>& path, Node* leaf, bool atEnd);
    // After an insert that split nothing: the hint holds the leaf and the
    // path down to it (down: the insert's own or the hint's, kept there).
    void KeepHint(InsertHint* hint, TAG4* tree, Node* leaf, const std::vector<Step>* down, std::size_t at);
    // Where the last merge or append into each tag (by position) ended: a
    // build that looks up one tag after each append merges a key or two
    // each time, mostly into the leaf the key before went to, and a unique
    // tag's key of a counter goes after the one before.
    std::vector<InsertHint> mergeHints;
    // The leaf and index of the first entry at or after (key, recno); the
    // leaf is null past the last entry.
    Step Lower(TAG4* tree, std::string_view key, std::uint32_t recno);
    int Remove(TAG4* tree, std::string_view key, std::uint32_t recno);
    bool Contains(TAG4* tree, std::string_view key, std::uint32_t except);
    // Sibling walks stop at damage: a chain longer than the file has pages,
    // or a sibling whose keys do not follow in order (a loop), is reported.
    Step Next(TAG4* tree, Step at)
    {
        if (at.index + 1 < at.node->Size())
            return {at.node, at.index + 1};
        return NextNode(tree, at);
    }
    Step NextNode(TAG4* tree, Step at);
    Step Prev(TAG4* tree, Step at)
    {
        if (at.index > 0)
            return {at.node, at.index - 1};
        return PrevNode(tree, at);
    }
    Step PrevNode(TAG4* tree, Step at);
    Step First(TAG4* tree);
    Step Last(TAG4* tree);

    // ---- keys of rows ---------------------------------------------------------------

    bool Accepts(TAG4* tag) { return !tag->forExpr || expr4true(tag->forExpr.get()) == 1; }
    std::string Key(TAG4* tag);
    // The key of the current row in a buffer of this index, valid until
    // the next call: the checks and inserts of every append make no
    // string of their own.
    const std::string& KeyNow(TAG4* tag)
    {
        keyNow.resize(std::size_t(tag->keyLen));
        KeyInto(tag, keyNow.data(), keyScratch);
        return keyNow;
    }
    std::string keyNow, keyScratch;
    // The key of the current row into out (keyLen bytes); scratch is reused.
    void KeyInto(TAG4* tag, char* out, std::string& scratch);
    static std::string NumberKey(TAG4* tag, double value);
    static void NumberKeyInto(TAG4* tag, double value, char* out);
    // Evaluates the tags on a record image other than the buffer.
    template <class F> void OnRecord(const std::vector<char>& record, F f)
    {
        std::swap(data->record, const_cast<std::vector<char>&>(record));
        f();
        std::swap(data->record, const_cast<std::vector<char>&>(record));
    }

    // ---- hooks ------------------------------------------------------------------------

    int CheckAppend(DATA4*) override;
    int Appended(DATA4*, long recNo) override;
    int CheckWrite(DATA4*, long recNo, const std::vector<char>&) override;
    int Written(DATA4*, long recNo, const std::vector<char>& oldRecord) override;
    int Flush(DATA4*) override { return WriteDirty(); }
    int Close(DATA4*) override { return WriteDirty(); }
};

namespace xbase
{

inline INDEX4* IndexOf(DATA4* data) { return data ? static_cast<INDEX4*>(data->index.get()) : nullptr; }
// The index, after dropping what the opening cached when another program
// changed the file since it last looked (i4changeNumber, i4changeEpoch).
INDEX4* SettledIndex(DATA4* data);

// e4index (raised) for a tag whose key cannot be evaluated here.
inline int RefuseUnusable(DATA4* data, const TAG4* tag)
{
    if (!tag || tag->unusable.empty())
        return r4success;
    return Fail(data, e4index, "tag " + tag->name + " cannot be used: " + tag->unusable);
}

// Builds a tree's pages from sorted entries, placed from file offset base,
// into out (whose first byte is at file offset outBase); answers the
// root's offset. For small trees (the tag directory).
std::uint32_t BuildTree(INDEX4& index, TAG4* tree, const std::vector<Entry>& sorted, std::uint32_t base,
                        std::vector<unsigned char>& out, std::uint32_t outBase);
// The interior levels over children (each a node's greatest entry and the
// node's offset), placed from base; answers the root's offset.
std::uint32_t BuildInterior(INDEX4& index, TAG4* tree, std::vector<Entry> children, std::uint32_t base,
                            std::vector<unsigned char>& out, std::uint32_t outBase);

// The keys a tag holds, flat: each key of keyLen bytes with its row number,
// in the order of the rows, and their order sorted by key and row.
struct SortedKeys
{
    int keyLen = 0;
    std::vector<char> keys;
    std::vector<std::uint32_t> recnos;
    std::vector<std::uint32_t> order;
    std::size_t Size() const { return order.size(); }
    const char* KeyAt(std::size_t i) const { return keys.data() + std::size_t(order[i]) * std::size_t(keyLen); }
    std::uint32_t RecnoAt(std::size_t i) const { return recnos[order[i]]; }
    void Sort();
};
// The keys every usable tag of an index should hold, from one pass over
// the rows in large reads, sorted; the table's position is kept.
int CollectSortedKeys(DATA4* data, INDEX4& index, std::vector<SortedKeys>& keys);
// r4unique (raised) when a unique tag's sorted keys hold one twice.
int RefuseDuplicates(DATA4* data, TAG4* tag, const SortedKeys& sorted);
// Writes a tree for sorted keys: the leaves packed in one pass from base
// on, then the levels above; answers the root's offset.
std::uint32_t WriteTree(INDEX4& index, TAG4* tree, const SortedKeys& keys, std::uint32_t base,
                        std::vector<unsigned char>& out, std::uint32_t outBase);

// A tag to build: its name, expressions and unique mode.
struct TagPlan
{
    std::string name, expression, filter;
    int unique;
};
// The plans of an index's tags (none without an index).
std::vector<TagPlan> PlansOf(INDEX4* index);
// Builds the table's index anew from plans and puts it in force.
int Rebuild(DATA4* data, const std::vector<TagPlan>& plans);
// Writes the index of a private table (its rows gone) anew for no rows
// over the start of its own file, its tag objects kept.
int EmptyPrivateIndex(DATA4* data);
// The new index takes over the tag objects of the one it replaces by name,
// so that pointers to them stay valid; the selected tag stays selected.
void AdoptTags(DATA4* data, INDEX4* fresh, INDEX4* old);

// ---- moves through a tag (IndexOrder.cpp) -------------------------------------------

// Where a move through a tag arrives: past the end (the beginning mark set
// or left as it is), or at an entry (the beginning mark cleared or set), and
// the answer of the move when it arrives at an entry.
struct Arrival
{
    enum Kind { end, endAtBof, entry, entryAtBof, failed } kind = end;
    INDEX4::Step at{nullptr, 0};
    int result = r4success;
    bool backward = false; // the way a walk goes on from here
};

// Where a look-up through a tag for key arrived (at: null past the last
// entry), valid while its index kept its cache (epoch), made no edit
// (edits) and still caches the node at its page (offset).
struct MatchHint
{
    const INDEX4* index = nullptr;
    std::uint64_t epoch = 0, edits = 0;
    std::uint32_t offset = 0;
    INDEX4::Step at{nullptr, 0};
    std::string key;
};

// Puts the table where a move arrived; answers the move's result.
int Arrive(DATA4* data, INDEX4* index, TAG4* tag, const Arrival& a);
// Keeps the row read aside by a move without the lock as the table's row.
int ArriveQuietly(DATA4* data, INDEX4* index, TAG4* tag, const Arrival& a);
// Reads the row a quiet move arrives at aside; false when it cannot.
bool ReadArrivalAside(DATA4* data, INDEX4* index, const Arrival& a);

// Under the serialising lock just taken: the table's index again (the lock
// may have opened a new index file), still the tag's, usable, with its
// held-back keys merged and its cached state checked; r4success or the failure.
inline int RefreshUnderSerial(DATA4* data, TAG4* tag, const SerialLock& serial, INDEX4*& index)
{
    index = IndexOf(data);
    if (!index || tag->index != index)
        return Fail(data, e4index, "tag " + tag->name + " is no longer in the table's index");
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    if (int rc = index->MergePending(tag); rc != r4success)
        return rc;
    index->Revalidate();
    RefreshCount(data);
    if (serial.Held())
        index->NoteSeq();
    return r4success;
}

// Moves through a tag: first without the serialising lock from what is
// cached when nothing changed since it was last checked (the row read
// aside and kept only when still nothing changed), else under the lock.
// Taking the lock may open a new index file in place of the old one
// (another connection replaced it): index is then the new one, and the
// plan, which reads it through the caller's variable, works on that.
template <class Plan> int MoveThrough(DATA4* data, INDEX4*& index, TAG4* tag, Plan plan)
{
    if (int rc = index->MergePending(tag); rc != r4success)
        return rc;
    if (index->QuietStart())
    {
        Arrival a = plan();
        if (a.kind == Arrival::failed || !ReadArrivalAside(data, index, a))
            index->bailed = true;
        if (index->QuietEnd())
            return ArriveQuietly(data, index, tag, a);
    }
    SerialLock serial(data, false);
    if (int rc = RefreshUnderSerial(data, tag, serial, index); rc != r4success)
        return rc;
    return Arrive(data, index, tag, plan());
}

} // namespace xbase
