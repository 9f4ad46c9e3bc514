// Compound indexes: the file layout (a tag directory and one B+tree per tag,
// leaf keys compressed), maintenance on row changes, tag order and seeks.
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
#include "Platform/xbase/Index4.h"

#include "Internal.h"

#include "Platform/xbase/Expr4.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <endian.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace xbase;

namespace
{

constexpr std::uint32_t kPage = 512;
// Means no sibling in a node's left and right offsets, and no excepted row when CheckAppend calls
// Contains. As a sibling value it cannot clash with a page, because page offsets are multiples of
// 512.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// At this limit an interior entry takes 248 bytes, so a node holds two children: 12 + 2 * 248 =
// 508 of 512 bytes. A longer key would soon leave one child per node, and a split could no longer
// share children out. The shared and trailing counts also fit in one byte.
constexpr int kMaxKey = 240;
constexpr int kDirectoryKey = 10;
constexpr unsigned char kOptUnique = 0x01;
constexpr unsigned char kOptFor = 0x08;
constexpr unsigned char kOptCompact = 0x20;
constexpr unsigned char kOptCompound = 0x40;

std::uint32_t GetBe32At(const unsigned char* p) { return GetBe32(p); }

// One key of a node. What recno means depends on the tree: a row number in a tag's leaf, the file
// offset of a tag's header in the directory's leaf, and in an interior node the recno of the
// child's greatest entry.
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
        // The words are copied out because key data need not be aligned. Equality does not depend
        // on byte order, so the conversion waits until the words differ; big-endian order then
        // makes the first byte in memory weigh most, as memcmp would.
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
    // Handles the last zero to seven bytes. The casts matter where char is signed: byte 0x80 has
    // to sort above 0x7F, or this tail would disagree with the word loop.
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
    return 0;
}

inline bool Less(const std::string& ak, std::uint32_t ar, const std::string& bk, std::uint32_t br)
{
    // Compares the common length first, so "AB" sorts before "ABC" when one key is the beginning
    // of the other. With equal keys the row number decides, which gives duplicates a fixed order
    // and lets Remove find the exact entry of one row.
    int c = CompareBytes(ak.data(), bk.data(), std::min(ak.size(), bk.size()));
    if (c != 0)
        return c < 0;
    if (ak.size() != bk.size())
        return ak.size() < bk.size();
    return ar < br;
}

// An entry sought by key and row number, compared without copying the key.
struct Target
{
    const std::string& key;
    std::uint32_t recno;
};
inline bool EntryBefore(const Entry& e, const Target& t) { return Less(e.key, e.recno, t.key, t.recno); }

// One page held in memory. The cache of INDEX4 owns it, while dirtyNodes, insertPath and lastStep
// hold plain pointers to it, so a node may go away only together with them or with a step of
// epoch. The entries stay sorted by Less.
struct Node
{
    std::uint32_t offset = 0;
    std::uint16_t attr = 0; // 1 root, 2 leaf
    std::uint32_t left = kNone, right = kNone;
    std::vector<Entry> entries;
    bool dirty = false;
    TAG4* tree = nullptr;
    // Leaves: the stored key bytes and greatest row number (and each
    // entry's counts), kept up to date on single inserts so that a full
    // layout is rarely computed.
    bool sizeKnown = false;
    std::size_t keyBytes = 0;
    std::uint32_t maxRec = 0;
    bool Leaf() const { return attr & 2; }
};

// Answers how many bits hold the value: 10 needs 4, 240 needs 8, and 0 still gets 1. Called with
// the key length, it leaves room for a count equal to the whole length, as an all-blank key has.
int BitsFor(std::uint64_t value)
{
    int bits = 0;
    while (value)
    {
        ++bits;
        value >>= 1;
    }
    return std::max(bits, 1);
}

// The size a leaf takes encoded, and its layout.
struct LeafLayout
{
    // The three bit widths share one little integer of holding bytes per key: the row number
    // lowest, then the shared count, then the trailing count.
    int dupBits, trailBits, recBits, holding;
    std::size_t size;
};

// The trailing fill bytes a leaf key drops, and the bytes it shares with the
// key before it (counted after the trailing ones, so that equal keys keep
// their trailing count and read back trimmed).
void Counts(const std::string* prev, const std::string& key, int keyLen, char fill, int& dup, int& trail)
{
    // Eight bytes at a time: the first differing byte of two little-endian
    // words is their lowest set byte of the XOR, the last one its highest.
    const char* k = key.data();
    // The fill byte repeated eight times, so that XOR with a word of the key leaves zero bytes
    // exactly where the key holds fill.
    const std::uint64_t fills = 0x0101010101010101ull * static_cast<unsigned char>(fill);
    trail = 0;
    while (trail + 8 <= keyLen)
    {
        std::uint64_t w;
        std::memcpy(&w, k + keyLen - trail - 8, 8);
        std::uint64_t x = le64toh(w) ^ fills;
        if (x != 0)
        {
            // The key's last byte is the word's highest, so leading zero bytes of the XOR are
            // trailing fill. For the eight bytes "AB" and six blanks, 'B' against a blank leaves
            // 49 leading zero bits, and 49 / 8 gives 6.
            trail += __builtin_clzll(x) / 8;
            break;
        }
        trail += 8;
    }
    // Fewer than eight bytes are left to look at. After the break above this loop stops at once,
    // since the next byte is already known not to be fill.
    if (trail + 8 > keyLen)
        while (trail < keyLen && k[keyLen - 1 - trail] == fill)
            ++trail;
    dup = 0;
    if (prev)
    {
        const char* p = prev->data();
        // Sharing stops where the trailing fill starts, so the two counts never add up to more
        // than the key length. Two equal keys "AB" in a 10-byte tag give trail 8 and dup 2, and
        // the second one stores no bytes at all.
        int limit = keyLen - trail;
        while (dup + 8 <= limit)
        {
            std::uint64_t x, y;
            std::memcpy(&x, p + dup, 8);
            std::memcpy(&y, k + dup, 8);
            std::uint64_t d = le64toh(x) ^ le64toh(y);
            if (d != 0)
            {
                dup += __builtin_ctzll(d) / 8;
                return;
            }
            dup += 8;
        }
        while (dup < limit && p[dup] == k[dup])
            ++dup;
    }
}

} // namespace

struct INDEX4;

// One tree of the file: its place, key format and compiled expressions. The directory is a TAG4
// too, without expressions, so the same node code serves it. Compile derives keyType, fill, keyLen
// and options; nodes point back here, so a tag has to outlive the nodes loaded for it.
struct TAG4
{
    INDEX4* index = nullptr;
    std::string name;
    std::uint32_t header = 0; // file offset of the tag's header
    // File offset of the root node. It changes when Insert splits the root, and Revalidate reads
    // it again after another connection changed the file.
    std::uint32_t root = 0;
    int keyLen = 0;
    unsigned char options = 0;
    std::string expression, filter;
    EXPR4* keyExpr = nullptr;
    EXPR4* forExpr = nullptr;
    char keyType = 'C'; // C, N, I (4-byte integer), D, T, L
    char fill = ' ';
    int unique = 0;
    bool headDirty = false; // the root moved; written with the next commit
    ~TAG4()
    {
        expr4free(keyExpr);
        expr4free(forExpr);
    }
};

// One opening of an index file; it owns the descriptor, the mapping, the tags and the cached
// nodes. Row changes pass through Insert and Remove into dirtyNodes and reach the file in
// WriteDirty. Moves use First, Last, Next, Prev and Lower, which fetch pages through Load. The
// Check hooks test unique tags without changing anything.
struct INDEX4 : Index4Hooks
{
    DATA4* data = nullptr;
    std::string path;
    int fd = -1;
    TAG4 directory;
    std::vector<std::unique_ptr<TAG4>> tags;
    // Cached nodes by page number (file offset / 512).
    std::vector<std::unique_ptr<Node>> cache;
    Node* Cached(std::uint32_t offset) const
    {
        std::size_t slot = offset / kPage;
        return slot < cache.size() ? cache[slot].get() : nullptr;
    }
    void Keep(std::unique_ptr<Node> node)
    {
        std::size_t slot = node->offset / kPage;
        // Grows by half at least, so that appending page after page does not resize each time. A
        // resize moves the owning pointers but not the nodes, so Node pointers held elsewhere stay
        // good.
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
    // WriteDirty encodes from these pointers, so the cache must not be cleared while the list
    // holds nodes. Revalidate returns early for that reason, and d4check writes first.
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
    std::uint64_t diskEnd = 0;
    std::uint32_t seenSeq = 0;
    bool seenValid = false; // seenSeq describes the cache, the count and the roots
    bool changeOpen = false; // BeginChange wrote openSeq
    std::uint32_t openSeq = 0;
    bool quiet = false;  // reading without the lock: damage means retry with it
    bool bailed = false; // a quiet read met something it must not report
    std::vector<char> rowScratch;

    ~INDEX4() override
    {
        if (fileMap)
            ::munmap(fileMap, kFileMap);
        if (fd >= 0)
            ::close(fd);
    }

    static constexpr std::size_t kHeadMap = 1024;
    // 4 GiB, the reach of a 32-bit file offset, so the mapping need not move when the file grows.
    static constexpr std::size_t kFileMap = std::size_t(1) << 32;

    // Maps the file of an opening; size is the file's size now.
    void MapFile(std::uint64_t size)
    {
        // A descriptor opened for reading cannot back a writable shared mapping. When mapping
        // fails, both pointers stay null: pages go through ReadAt and WriteAt, and SeqNow answers
        // an odd number, which keeps moves under the lock.
        int protection = data->readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
        void* p = ::mmap(nullptr, kFileMap, protection, MAP_SHARED | MAP_NORESERVE, fd, 0);
        fileMap = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
        headMap = fileMap;
        diskEnd = size;
    }

    // Reads a whole page; false when it cannot be read.
    bool ReadPage(std::uint32_t offset, unsigned char* page)
    {
        // Touching a mapped page beyond the end of the file raises a signal instead of an error,
        // hence the test against diskEnd. A page that another connection added past it is read
        // through the descriptor until Revalidate moves diskEnd on.
        if (fileMap && std::uint64_t(offset) + kPage <= diskEnd)
        {
            std::memcpy(page, fileMap + offset, kPage);
            return true;
        }
        return ReadAt(fd, offset, page, kPage);
    }

    // Makes the file at least end bytes long (never shorter), so that the
    // mapping may be written up to there.
    bool GrowTo(std::uint64_t end)
    {
        if (end <= diskEnd)
            return true;
        // Asks for the real size before ftruncate, because another connection may have made the
        // file longer than diskEnd says; setting the size from the old value could cut its pages
        // off.
        std::int64_t size = FileSize(fd);
        if (size < 0)
            return false;
        diskEnd = std::uint64_t(size);
        if (end > diskEnd)
        {
            if (::ftruncate(fd, off_t(end)) != 0)
                return false;
            diskEnd = end;
        }
        return true;
    }

    // Writes a whole page of a node.
    bool WritePage(std::uint32_t offset, const unsigned char* page)
    {
        if (!fileMap || data->readOnly)
            return WriteAt(fd, offset, page, kPage);
        if (!GrowTo(std::uint64_t(offset) + kPage))
            return false;
        std::memcpy(fileMap + offset, page, kPage);
        return true;
    }

    std::uint32_t SeqNow() const
    {
        if (!headMap)
            return 1; // odd: never quiet
        return le32toh(__atomic_load_n(reinterpret_cast<const std::uint32_t*>(headMap + 24), __ATOMIC_ACQUIRE));
    }

    // Reads header bytes, from the mapping when there is one.
    bool HeadBytes(std::uint32_t offset, unsigned char* out, std::size_t size) const
    {
        if (headMap && offset + size <= kHeadMap)
        {
            std::memcpy(out, headMap + offset, size);
            return true;
        }
        return ReadAt(fd, offset, out, size);
    }

    bool Writable() const { return fileMap && !data->readOnly; }

    // Writes header bytes, through the mapping when it may be written: a
    // store there is in the file at once, for other connections and after
    // this process is killed, as a pwrite is.
    bool HeadStore(std::uint32_t offset, const unsigned char* bytes, std::size_t size)
    {
        if (!Writable())
            return WriteAt(fd, offset, bytes, size);
        std::memcpy(fileMap + offset, bytes, size);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return true;
    }

    // Writes the change number; an odd one is in place before any write
    // that follows, an even one after every write before it.
    bool StoreSeq(std::uint32_t value)
    {
        if (!Writable())
        {
            unsigned char bytes[4];
            PutLe32(bytes, value);
            return WriteAt(fd, 24, bytes, 4);
        }
        __atomic_store_n(reinterpret_cast<std::uint32_t*>(fileMap + 24), htole32(value), __ATOMIC_RELEASE);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return true;
    }

    void BeginChange() override
    {
        // Without the serialising lock two writers could move the number at once, so no bracket
        // opens at depth 0. Alone on the table there is no reader to warn, and a bracket already
        // open is kept, so a nested call does nothing.
        if (changeOpen || Alone(data) || data->serialDepth == 0 || data->readOnly)
            return;
        // An even 6 becomes 7 here and 8 in EndChange. A number left odd by a writer that was
        // killed stays as it is, 7, and also ends at 8, so the parity comes right with the next
        // finished change.
        openSeq = SeqNow() | 1;
        if (StoreSeq(openSeq))
            changeOpen = true;
    }

    void EndChange() override
    {
        if (!changeOpen)
            return;
        // openSeq is odd, so one more makes the number even and different from what readers noted
        // before the change.
        changeOpen = false;
        StoreSeq(openSeq + 1);
    }

    // Under the serialising lock, after Revalidate: what is cached now
    // matches the files at the current change number.
    void NoteSeq()
    {
        seenSeq = SeqNow();
        // An odd number means a change was begun and not ended. Waiting nodes or a table header
        // not yet written mean that memory is ahead of the files, so in those cases too a move
        // without the lock has nothing firm to start from.
        seenValid = (seenSeq & 1) == 0 && dirtyNodes.empty() && !data->headerDirty;
    }

    // Starts a read without the lock: true when nothing changed since the
    // cache was last checked under it.
    bool QuietStart()
    {
        // The last test is the one that sees other connections; the ones before it look at this
        // opening's own state. A false answer costs only the locked path in MoveThrough.
        if (!seenValid || Alone(data) || data->lockedAll || !dirtyNodes.empty() || SeqNow() != seenSeq)
            return false;
        quiet = true;
        bailed = false;
        return true;
    }

    // Ends a read without the lock: true when its result stands. Otherwise
    // what it may have cached from a change under way is dropped.
    bool QuietEnd()
    {
        quiet = false;
        // Keeps the reads of pages and of the row from being ordered after the second look at the
        // change number; otherwise the number could be found unchanged although the bytes were
        // read later, in the middle of a change.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!bailed && SeqNow() == seenSeq)
            return true;
        seenValid = false;
        unsigned char v[4];
        // The version moves on with each write of nodes. While it is still the known one the
        // cached nodes are kept, and Revalidate compares it again under the lock. When the cache
        // does go, epoch moves on because lastStep points into it.
        if (bailed || !HeadBytes(8, v, 4) || GetBe32(v) != version)
        {
            cache.clear();
            ++epoch;
        }
        DropReadCache(data);
        return false;
    }

    // ---- pages ------------------------------------------------------------------

    // A damaged page is reported and never cached; the nodes already cached
    // stay valid for the callers that hold them.
    int Corrupt(const std::string& what)
    {
        if (quiet)
        {
            bailed = true; // perhaps a page in the middle of a change: retried under the lock
            return e4index;
        }
        return Fail(data, e4index, "index " + path + ": " + what);
    }

    // Loads a node of a tree; null (e4index raised) for a damaged page.
    Node* Load(TAG4* tree, std::uint32_t offset)
    {
        // Looks into the cache for aligned offsets only: the slot is offset / 512, so 2049 would
        // find the node of page 2048 instead of being refused below.
        if (offset % kPage == 0)
            if (Node* node = Cached(offset))
                return node;
        // The first 1024 bytes are the directory's header and hold no nodes. The sum is taken in
        // 64 bits, so an offset near 4 GiB does not wrap round and pass.
        if (offset % kPage != 0 || offset < 1024 || std::uint64_t(offset) + kPage > fileEnd)
        {
            Corrupt("a node pointer lies outside the file");
            return nullptr;
        }
        unsigned char page[kPage];
        if (!ReadPage(offset, page))
        {
            Corrupt("cannot read a node");
            return nullptr;
        }
        auto node = std::make_unique<Node>();
        node->offset = offset;
        node->attr = GetLe16(page);
        std::uint16_t n = GetLe16(page + 2);
        node->left = GetLe32(page + 4);
        node->right = GetLe32(page + 8);
        int keyLen = tree->keyLen;
        if (node->attr > 3)
        {
            Corrupt("a node has unknown attributes");
            return nullptr;
        }
        if (node->Leaf())
        {
            std::uint32_t recMask = GetLe32(page + 14);
            unsigned dupMask = page[18], trailMask = page[19];
            int recBits = page[20], dupBits = page[21], trailBits = page[22], holding = page[23];
            // These limits protect the decoding below: one entry is gathered in a 64-bit integer,
            // the row number has to fit 32 bits, the counts 8, and the entries themselves have to
            // end within the page.
            if (holding < 1 || holding > 8 || recBits + dupBits + trailBits > holding * 8 || recBits > 32 ||
                dupBits > 8 || trailBits > 8 || 24 + std::size_t(n) * std::size_t(holding) > kPage)
            {
                Corrupt("a leaf's key layout is impossible");
                return nullptr;
            }
            (void)recMask;
            (void)dupMask;
            (void)trailMask;
            std::size_t pos = kPage;
            std::size_t infoEnd = 24 + std::size_t(n) * std::size_t(holding);
            node->entries.reserve(n);
            for (unsigned i = 0; i < n; ++i)
            {
                std::uint64_t info = 0;
                // Puts the entry's bytes together, lowest first. With 8 row bits and 4 bits for
                // each count, the bytes 05 72 make 0x7205: row 5, 2 bytes shared, 7 trailing.
                for (int b = 0; b < holding; ++b)
                    info |= std::uint64_t(page[24 + i * unsigned(holding) + unsigned(b)]) << (8 * b);
                Entry e;
                e.recno = std::uint32_t(info & ((std::uint64_t(1) << recBits) - 1));
                int dup = int((info >> recBits) & ((1u << dupBits) - 1));
                int trail = int((info >> (recBits + dupBits)) & ((1u << trailBits) - 1));
                const std::string* prev = i > 0 ? &node->entries.back().key : nullptr;
                // The first key of a leaf has no key before it to share with, so a shared count
                // there can only come from a damaged page.
                if (dup + trail > keyLen || (i == 0 && dup != 0))
                {
                    Corrupt("a leaf key's counts are impossible");
                    return nullptr;
                }
                std::size_t get = std::size_t(keyLen - dup - trail);
                // Keys are taken from the end of the page backwards. Tested before the
                // subtraction, because pos is unsigned and would wrap round instead of becoming
                // negative.
                if (pos < infoEnd + get)
                {
                    Corrupt("a leaf's keys overlap its entries");
                    return nullptr;
                }
                pos -= get;
                e.key.reserve(std::size_t(keyLen));
                // Rebuilds the full key from three parts: the beginning of the previous key, the
                // stored bytes, and the fill. Entries in memory therefore have the whole key
                // length, which the comparisons and the interior layout rely on.
                if (prev)
                    e.key.assign(*prev, 0, std::size_t(dup));
                e.key.append(reinterpret_cast<char*>(page) + pos, get);
                e.key.append(std::size_t(trail), tree->fill);
                // The order is strict, so the same key with the same row twice is damage as well.
                // Binary searches in the leaf depend on it.
                if (prev && !Less(*prev, node->entries.back().recno, e.key, e.recno))
                {
                    Corrupt("a leaf's keys are out of order");
                    return nullptr;
                }
                // Keeps the counts found on the page, so that a later insert into this leaf has to
                // count just the new entry and the one after it.
                e.dup = std::uint8_t(dup);
                e.trail = std::uint8_t(trail);
                node->keyBytes += get;
                node->maxRec = std::max(node->maxRec, e.recno);
                node->entries.push_back(std::move(e));
            }
            node->sizeKnown = true;
        }
        else
        {
            std::size_t step = std::size_t(keyLen) + 8;
            // Interior keys are stored whole, each followed by row number and child offset. An
            // interior node without children would leave Descend nowhere to go, whereas an empty
            // leaf is accepted, since Remove can produce one.
            if (n == 0 || 12 + n * step > kPage)
            {
                Corrupt("an interior node's key count is impossible");
                return nullptr;
            }
            node->entries.reserve(n);
            for (unsigned i = 0; i < n; ++i)
            {
                const unsigned char* p = page + 12 + i * step;
                Entry e;
                e.key.assign(reinterpret_cast<const char*>(p), std::size_t(keyLen));
                e.recno = GetBe32At(p + keyLen);
                e.child = GetBe32At(p + keyLen + 4);
                node->entries.push_back(std::move(e));
            }
        }
        Node* raw = node.get();
        raw->tree = tree;
        // Cached only now, after the checks, so the error returns above free the half-read node
        // and leave the cache as it was.
        Keep(std::move(node));
        return raw;
    }

    static int Shared(const std::string& a, const std::string& b, int keyLen)
    {
        int dup = 0;
        while (dup < keyLen && a[std::size_t(dup)] == b[std::size_t(dup)])
            ++dup;
        return dup;
    }

    // The bytes a key takes in a leaf after prev. BuildTree uses it to size leaves before they are
    // encoded.
    static int Stored(const std::string* prev, const std::string& key, int keyLen, char fill)
    {
        int dup = 0, trail = 0;
        Counts(prev, key, keyLen, fill, dup, trail);
        return keyLen - dup - trail;
    }

    // Counts entry i of a leaf against the one before; answers its stored bytes.
    static std::size_t Count(Node& node, std::size_t i)
    {
        TAG4* tree = node.tree;
        Entry& e = node.entries[i];
        int dup = 0, trail = 0;
        Counts(i > 0 ? &node.entries[i - 1].key : nullptr, e.key, tree->keyLen, tree->fill, dup, trail);
        e.dup = std::uint8_t(dup);
        e.trail = std::uint8_t(trail);
        return std::size_t(tree->keyLen - dup - trail);
    }

    // Counts a leaf from the beginning. It is needed after Split and Remove, where an entry has
    // lost the neighbour its shared count was taken against.
    static void Measure(Node& node)
    {
        node.keyBytes = 0;
        node.maxRec = 0;
        for (std::size_t i = 0; i < node.entries.size(); ++i)
        {
            node.keyBytes += Count(node, i);
            node.maxRec = std::max(node.maxRec, node.entries[i].recno);
        }
        node.sizeKnown = true;
    }

    // Keeps a leaf's size bookkeeping after one entry was inserted at pos.
    static void Inserted(Node& node, std::size_t pos)
    {
        if (!node.sizeKnown)
            return Measure(node);
        int keyLen = node.tree->keyLen;
        auto& e = node.entries;
        std::size_t added = Count(node, pos);
        if (pos + 1 < e.size())
        {
            // The entry after the new one was counted against a key that is no longer its
            // neighbour. Its old share has to be read from the counts before Count overwrites
            // them, and the difference goes into keyBytes.
            std::size_t before = std::size_t(keyLen - e[pos + 1].dup - e[pos + 1].trail);
            std::size_t after = Count(node, pos + 1);
            node.keyBytes = node.keyBytes - before + after;
        }
        node.keyBytes += added;
        node.maxRec = std::max(node.maxRec, e[pos].recno);
    }

    bool Fits(TAG4* tree, Node& node)
    {
        // With 10-byte keys an interior entry takes 18 bytes, so 27 children fit (498 bytes) and
        // 28 do not (516).
        if (!node.Leaf())
            return 12 + node.entries.size() * (std::size_t(tree->keyLen) + 8) <= kPage;
        if (!node.sizeKnown)
            Measure(node);
        // Works out the entry width just as Encode does; the two have to agree, or a node accepted
        // here would not fit its page. The greatest row number sets the width for the whole leaf.
        int dbits = BitsFor(std::uint64_t(tree->keyLen));
        int holding = (std::max(BitsFor(node.maxRec), 8) + 2 * dbits + 7) / 8;
        return 24 + node.entries.size() * std::size_t(holding) + node.keyBytes <= kPage;
    }

    void Encode(TAG4* tree, const Node& node, unsigned char* page)
    {
        // Clears the page first, so the gap between entries and keys holds zeros and not bytes of
        // the node encoded before. The node has to fit the page; that is not tested here.
        std::memset(page, 0, kPage);
        PutLe16(page, node.attr);
        PutLe16(page + 2, std::uint16_t(node.entries.size()));
        PutLe32(page + 4, node.left);
        PutLe32(page + 8, node.right);
        int keyLen = tree->keyLen;
        if (!node.Leaf())
        {
            std::size_t step = std::size_t(keyLen) + 8;
            for (std::size_t i = 0; i < node.entries.size(); ++i)
            {
                unsigned char* p = page + 12 + i * step;
                std::memcpy(p, node.entries[i].key.data(), std::size_t(keyLen));
                PutBe32(p + keyLen, node.entries[i].recno);
                PutBe32(p + keyLen + 4, node.entries[i].child);
            }
            return;
        }
        // One pass for the shared and trailing counts, which also give the
        // layout (the same as Layout computes).
        std::size_t n = node.entries.size();
        std::uint8_t dups[kPage], trails[kPage];
        std::uint32_t maxRec = 0;
        std::size_t keyBytes = 0;
        if (node.sizeKnown)
        {
            for (std::size_t i = 0; i < n && i < kPage; ++i)
            {
                dups[i] = node.entries[i].dup;
                trails[i] = node.entries[i].trail;
            }
            maxRec = node.maxRec;
            keyBytes = node.keyBytes;
        }
        else
        for (std::size_t i = 0; i < n && i < kPage; ++i)
        {
            int trail = 0, dup = 0;
            Counts(i > 0 ? &node.entries[i - 1].key : nullptr, node.entries[i].key, keyLen, tree->fill, dup, trail);
            dups[i] = std::uint8_t(dup);
            trails[i] = std::uint8_t(trail);
            keyBytes += std::size_t(keyLen - dup - trail);
            maxRec = std::max(maxRec, node.entries[i].recno);
        }
        LeafLayout l{};
        l.dupBits = l.trailBits = BitsFor(std::uint64_t(keyLen));
        // For 10-byte keys both counts take 4 bits. With row numbers up to 255 an entry needs 8 +
        // 8 bits, 2 bytes; row 300 needs 9 bits, and 17 bits round up to 3 bytes.
        l.holding = (std::max(BitsFor(maxRec), 8) + l.dupBits + l.trailBits + 7) / 8;
        // Bits left over from rounding up go to the row number: 24 - 8 = 16 in the case of row
        // 300. The cap keeps the field within the 32 bits that Load accepts.
        l.recBits = std::min(l.holding * 8 - l.dupBits - l.trailBits, 32);
        l.size = 24 + n * std::size_t(l.holding) + keyBytes;
        // The free bytes between the last entry and the lowest key.
        PutLe16(page + 12, std::uint16_t(kPage - l.size));
        PutLe32(page + 14, l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1);
        page[18] = static_cast<unsigned char>((1u << l.dupBits) - 1);
        page[19] = static_cast<unsigned char>((1u << l.trailBits) - 1);
        page[20] = static_cast<unsigned char>(l.recBits);
        page[21] = static_cast<unsigned char>(l.dupBits);
        page[22] = static_cast<unsigned char>(l.trailBits);
        page[23] = static_cast<unsigned char>(l.holding);
        std::size_t pos = kPage;
        for (std::size_t i = 0; i < n && i < kPage; ++i)
        {
            const Entry& e = node.entries[i];
            int trail = trails[i], dup = dups[i];
            std::uint64_t info = std::uint64_t(e.recno) | std::uint64_t(dup) << l.recBits |
                                 std::uint64_t(trail) << (l.recBits + l.dupBits);
            for (int b = 0; b < l.holding; ++b)
                page[24 + i * std::size_t(l.holding) + std::size_t(b)] = static_cast<unsigned char>(info >> (8 * b));
            std::size_t get = std::size_t(keyLen - dup - trail);
            // In a 10-byte tag "ABC" stores its three bytes at 509 to 511 with trail 7. "ABD"
            // after it shares two bytes and puts just the D at 508.
            pos -= get;
            std::memcpy(page + pos, e.key.data() + dup, get);
        }
    }

    // New nodes go to the end of the file as this opening knows it. The file itself grows later,
    // in WriteDirty, so until then fileEnd may lie beyond the real size. Being dirty from birth,
    // the page is sure to be written.
    Node* NewNode(TAG4* tree, std::uint16_t attr)
    {
        auto node = std::make_unique<Node>();
        node->offset = fileEnd;
        node->attr = attr;
        fileEnd += kPage;
        Node* raw = node.get();
        raw->tree = tree;
        Keep(std::move(node));
        MarkDirty(raw);
        return raw;
    }

    void MarkDirty(Node* node)
    {
        // The flag keeps a node from entering the list twice while several inserts touch it
        // between two writes.
        if (!node->dirty)
            dirtyNodes.push_back(node);
        node->dirty = true;
    }

    void WriteTagHeader(TAG4* tree) { tree->headDirty = true; }

    // Writes the changed nodes and tag roots. The pending mark goes first
    // and is cleared with the new version and row count last, so that an
    // index left half-written by a killed writer is known at the next open.
    int WriteDirty()
    {
        bool any = !dirtyNodes.empty() || std::any_of(tags.begin(), tags.end(), [](const auto& t) { return t->headDirty; });
        if (!data->headerDirty && !Alone(data))
            RefreshCount(data); // another connection may have appended
        // Stored as rows plus one because 0 is taken for files that do not record a count; a table
        // of 100 rows is stamped 101.
        std::uint32_t rows = std::uint32_t(data->count) + 1;
        // A row refused by the filters of the tags leaves no node changed but still moves the
        // count, so the stamp alone is then written, without the pending mark and without a new
        // version.
        if (!any && covered == rows)
            return r4success;
        // A write of nodes not inside a bracket (BeginChange) brackets itself.
        std::uint32_t odd = changeOpen ? openSeq : (SeqNow() | 1);
        if (any)
        {
            const unsigned char pending = 1;
            if (!HeadStore(20, &pending, 1) || !StoreSeq(odd))
                return Fail(data, e4write, "cannot mark the index as changing");
        }
        unsigned char page[kPage];
        // Puts the node with the highest offset last, which gives GrowTo the final size in one
        // step, and writes the pages in file order.
        std::sort(dirtyNodes.begin(), dirtyNodes.end(), [](Node* a, Node* b) { return a->offset < b->offset; });
        // New pages at the end: the file grows once for all of them.
        if (fileMap && !dirtyNodes.empty() && !GrowTo(std::uint64_t(dirtyNodes.back()->offset) + kPage))
            return Fail(data, e4write, "cannot grow the index file");
        for (Node* node : dirtyNodes)
        {
            Encode(node->tree, *node, page);
            if (!WritePage(node->offset, page))
                return Fail(data, e4write, "cannot write an index node");
            node->dirty = false;
        }
        dirtyNodes.clear();
        for (auto& tag : tags)
        {
            if (!tag->headDirty)
                continue;
            unsigned char head[4];
            // Tag roots follow the nodes, so a root written here points to pages that are already
            // in the file.
            PutLe32(head, tag->root);
            if (!HeadStore(tag->header, head, 4))
                return Fail(data, e4write, "cannot write an index header");
            tag->headDirty = false;
        }
        // Version (8-11), the row count (16-19) and the cleared mark (20),
        // then the change number (24-27) when this write opened it.
        if (any)
            ++version;
        unsigned char bytes[4];
        PutBe32(bytes, version);
        const unsigned char cleared = 0;
        bool written = HeadStore(8, bytes, 4);
        PutLe32(bytes, rows);
        written = written && HeadStore(16, bytes, 4) && HeadStore(20, &cleared, 1);
        // The last store of all: a reader that sees the even number finds nodes, roots and version
        // complete.
        if (written && any && !changeOpen)
            written = StoreSeq(odd + 1);
        if (!written)
            return Fail(data, e4write, "cannot write the index version");
        covered = rows;
        return r4success;
    }

    void Refresh(DATA4*) override { Revalidate(true); }

    bool Covers(DATA4*, std::string& why) override
    {
        Revalidate(true);
        unsigned char head[21];
        if (!ReadAt(fd, 0, head, sizeof head))
        {
            why = "cannot read the index header of " + path;
            return false;
        }
        std::uint32_t rows = GetLe32(head + 16);
        covered = rows;
        // With no recorded count there is nothing to compare, so the index is accepted before the
        // pending mark is looked at.
        if (rows == 0)
            return true;
        if (head[20] != 0)
        {
            why = "the index " + path + " was left in the middle of a change";
            return false;
        }
        // The stamp is one more than the rows covered: 101 in the header fits a table of 100 rows,
        // and anything else means that rows were added or removed without this index.
        if (rows - 1 != std::uint32_t(data->count))
        {
            why = "the index " + path + " covers " + std::to_string(rows - 1) + " rows, the table holds " +
                  std::to_string(data->count);
            return false;
        }
        return true;
    }

    // Drops cached nodes when another connection changed the file.
    void Revalidate(bool force = false)
    {
        // Waiting nodes stop even a forced check: they are changes the file does not have yet, and
        // clearing the cache would lose them and leave dirtyNodes pointing at freed nodes.
        if ((!force && (Alone(data) || data->lockedAll)) || !dirtyNodes.empty())
            return; // nobody else changes the file, or changes of ours wait
        unsigned char v[4];
        if (!HeadBytes(8, v, 4))
            return;
        // Every write of nodes moves the version on.
        std::uint32_t onDisk = GetBe32(v);
        if (onDisk == version)
            return;
        std::int64_t size = FileSize(fd);
        version = onDisk;
        fileEnd = std::uint32_t(size);
        diskEnd = std::uint64_t(std::max<std::int64_t>(size, 0));
        // Frees all nodes, so pointers taken before this call are dead. epoch tells
        // CurrentPosition not to use lastStep, and the roots are read again because the other
        // connection may have split one.
        cache.clear();
        ++epoch;
        for (auto& tag : tags)
        {
            unsigned char head[4];
            if (ReadAt(fd, tag->header, head, 4))
                tag->root = GetLe32(head);
        }
    }

    // While Buffered holds, changed nodes gather in dirtyNodes and go out together through Flush
    // or Close.
    int Commit() { return Buffered(data) ? r4success : WriteDirty(); }

    // ---- tree operations -----------------------------------------------------------

    struct Step
    {
        // A place in a tree: a node and an index into its entries. A null node means there is no
        // such entry. It stays usable until the cache is cleared or the node's entries shift.
        Node* node;
        std::size_t index;
    };
    // The entry the table was last moved to through a tag, so that the
    // next skip starts there instead of descending from the root. Valid
    // while the cache was not dropped (epoch) and the entry still names
    // the current row.
    std::uint64_t epoch = 1;
    TAG4* lastTag = nullptr;
    Step lastStep{nullptr, 0};
    std::uint64_t lastEpoch = 0;
    // Entries inserted or removed by this connection; while unchanged since
    // the last move, the entry still holds the key it was reached by.
    std::uint64_t edits = 0;
    std::uint64_t lastEdits = 0;
    std::vector<Step> insertPath; // reused by Insert

    // Descends to the leaf where (key, recno) belongs.
    Node* Descend(TAG4* tree, const std::string& key, std::uint32_t recno, std::vector<Step>* path)
    {
        Node* node = Load(tree, tree->root);
        int guard = 0;
        while (node && !node->Leaf())
        {
            // A damaged child pointer can lead back up the tree; the limit turns such a loop into
            // an error. Real trees come nowhere near 64 levels.
            if (++guard > 64)
            {
                Corrupt("the tree is deeper than any index can be");
                return nullptr;
            }
            // The first child whose greatest entry is not below the target.
            auto it = std::lower_bound(node->entries.begin(), node->entries.end() - 1, Target{key, recno}, EntryBefore);
            // The search leaves the last child out, so a target above all keys ends there instead
            // of past the end. That is how a new greatest key finds its leaf. Insert uses the
            // recorded path to go back up.
            std::size_t i = std::size_t(it - node->entries.begin());
            if (path)
                path->push_back({node, i});
            node = Load(tree, node->entries[i].child);
        }
        return node;
    }

    Node* Split(TAG4* tree, Node* node, bool atEnd)
    {
        // Neither half is a root any more, so bit 1 is cleared in both; when the root was split,
        // Insert makes the new one above them. The leaf bit is kept.
        Node* right = NewNode(tree, std::uint16_t(node->attr & ~1));
        node->attr &= std::uint16_t(~1);
        // When keys arrive in rising order, the full node stays full and the new one starts with a
        // single entry: 41 entries become 40 and 1. Elsewhere they are halved, 20 and 21, to leave
        // room in both.
        std::size_t keep = atEnd ? node->entries.size() - 1 : node->entries.size() / 2;
        right->entries.assign(std::make_move_iterator(node->entries.begin() + long(keep)),
                              std::make_move_iterator(node->entries.end()));
        node->entries.resize(keep);
        // The first entry on the right was counted against a key that is now in another node, so
        // the old counts no longer hold.
        node->sizeKnown = right->sizeKnown = false;
        right->right = node->right;
        right->left = node->offset;
        // The old right neighbour still points back at node. Without this Prev would jump over the
        // new page.
        if (node->right != kNone)
            if (Node* after = Load(tree, node->right))
            {
                after->left = right->offset;
                MarkDirty(after);
            }
        node->right = right->offset;
        MarkDirty(node);
        // A leaf split unevenly may still overflow: keep halving.
        return right;
    }

    int Insert(TAG4* tree, const std::string& key, std::uint32_t recno)
    {
        std::vector<Step>& path = insertPath;
        path.clear();
        Node* leaf = Descend(tree, key, recno, &path);
        if (!leaf)
            return e4index;
        ++edits;
        auto pos = std::lower_bound(leaf->entries.begin(), leaf->entries.end(), Target{key, recno}, EntryBefore);
        // True when the new entry becomes the greatest of the whole tag, because no leaf follows;
        // Split then leaves the left node full.
        bool atEnd = pos == leaf->entries.end() && leaf->right == kNone;
        std::size_t at = std::size_t(pos - leaf->entries.begin());
        leaf->entries.insert(pos, Entry{key, recno, 0});
        MarkDirty(leaf);
        Inserted(*leaf, at);
        Node* child = leaf;
        Node* extra = Fits(tree, *leaf) ? nullptr : Split(tree, leaf, atEnd);
        // Goes up the recorded path from the leaf's parent. At each level child is the node that
        // may have changed, and extra is its new right half, or null when it was not split.
        for (std::size_t level = path.size(); level-- > 0;)
        {
            Node* parent = path[level].node;
            std::size_t i = path[level].index;
            // A parent changes only when its child's greatest entry did or
            // the child was split; above an unchanged parent nothing changes.
            bool changed = extra != nullptr;
            // After a split the child's greatest entry is a lower one than before. The parent's
            // entry for it is corrected first, and the new half, which holds the greater keys, is
            // then inserted right after it.
            if (!child->entries.empty() && (parent->entries[i].recno != child->entries.back().recno ||
                                            parent->entries[i].key != child->entries.back().key))
            {
                parent->entries[i].key = child->entries.back().key;
                parent->entries[i].recno = child->entries.back().recno;
                changed = true;
            }
            if (!changed)
                break;
            bool parentAtEnd = i + 1 == parent->entries.size() && parent->right == kNone;
            if (extra)
                parent->entries.insert(parent->entries.begin() + long(i) + 1,
                                       Entry{extra->entries.back().key, extra->entries.back().recno, extra->offset});
            MarkDirty(parent);
            // The end-of-tree split is used for a parent only when this level gained a child, not
            // when merely its greatest key was rewritten.
            extra = Fits(tree, *parent) ? nullptr : Split(tree, parent, parentAtEnd && extra);
            child = parent;
        }
        if (extra)
        {
            // The split has reached the top. The tree grows by one level: the new root gets the
            // two halves as its children, and its offset is marked to be written to the tag's
            // header.
            Node* root = NewNode(tree, 1);
            root->entries.push_back(Entry{child->entries.back().key, child->entries.back().recno, child->offset});
            root->entries.push_back(Entry{extra->entries.back().key, extra->entries.back().recno, extra->offset});
            tree->root = root->offset;
            WriteTagHeader(tree);
        }
        return r4success;
    }

    // The leaf and index of the first entry at or after (key, recno); the
    // leaf is null past the last entry.
    Step Lower(TAG4* tree, const std::string& key, std::uint32_t recno)
    {
        Node* node = Descend(tree, key, recno, nullptr);
        int guard = 0;
        while (node)
        {
            auto pos = std::lower_bound(node->entries.begin(), node->entries.end(), Target{key, recno}, EntryBefore);
            if (pos != node->entries.end())
                return {node, std::size_t(pos - node->entries.begin())};
            // The leaf reached can have nothing at or after the target, for example when its last
            // keys were removed while the parent still names them; the answer is then in a leaf to
            // the right. A chain with more steps than the file has pages is given up.
            if (node->right == kNone || std::uint32_t(++guard) > fileEnd / kPage)
                return {nullptr, 0};
            node = Load(tree, node->right);
        }
        return {nullptr, 0};
    }

    int Remove(TAG4* tree, const std::string& key, std::uint32_t recno)
    {
        Step at = Lower(tree, key, recno);
        // Lower answers the next entry when the exact one is missing, so both key and row are
        // compared before something is erased.
        if (!at.node || at.node->entries[at.index].key != key || at.node->entries[at.index].recno != recno)
            return r4success; // not in the tag (filtered out before)
        // Nodes are not merged and parents are not touched: an emptied leaf stays in the chain,
        // and the parent's key remains a valid upper bound. Lower, Next, Prev, First and Last step
        // over empty leaves.
        at.node->entries.erase(at.node->entries.begin() + long(at.index));
        ++edits;
        MarkDirty(at.node);
        // The entry that followed was counted against the erased key.
        at.node->sizeKnown = false;
        return r4success;
    }

    bool Contains(TAG4* tree, const std::string& key, std::uint32_t except)
    {
        // Row numbers start at 1, so row 0 asks for the first entry with this key. The row named
        // by except may hold the key itself, which is what lets a row be rewritten without meeting
        // its own entry.
        Step at = Lower(tree, key, 0);
        while (at.node && at.node->entries[at.index].key == key)
        {
            if (at.node->entries[at.index].recno != except)
                return true;
            at = Next(tree, at);
        }
        return false;
    }

    // Sibling walks stop at damage: a chain longer than the file has pages,
    // or a sibling whose keys do not follow in order (a loop), is reported.
    Step Next(TAG4* tree, Step at)
    {
        if (at.index + 1 < at.node->entries.size())
            return {at.node, at.index + 1};
        Node* node = at.node;
        // Taken from the starting node and kept across empty leaves, so the order is checked
        // against the last key really seen.
        const Entry* last = at.node->entries.empty() ? nullptr : &at.node->entries.back();
        std::uint32_t hops = 0;
        while (node->right != kNone)
        {
            node = Load(tree, node->right);
            // Load has already reported a bad page, so just the loop is reported here. Callers see
            // the same null step as at the end of the tag and have to look at the error code to
            // tell the two apart.
            if (!node || ++hops > fileEnd / kPage)
            {
                if (node)
                    Corrupt("the sibling chain of a tag loops");
                return {nullptr, 0};
            }
            if (!node->entries.empty())
            {
                const Entry& first = node->entries.front();
                if (last && !Less(last->key, last->recno, first.key, first.recno))
                {
                    Corrupt("a node's right sibling does not follow it in order");
                    return {nullptr, 0};
                }
                return {node, 0};
            }
        }
        return {nullptr, 0};
    }

    // The mirror of Next: follows left pointers, skips empty leaves, and requires the neighbour's
    // last entry to sort below the first one here.
    Step Prev(TAG4* tree, Step at)
    {
        if (at.index > 0)
            return {at.node, at.index - 1};
        Node* node = at.node;
        const Entry* first = at.node->entries.empty() ? nullptr : &at.node->entries.front();
        std::uint32_t hops = 0;
        while (node->left != kNone)
        {
            node = Load(tree, node->left);
            if (!node || ++hops > fileEnd / kPage)
            {
                if (node)
                    Corrupt("the sibling chain of a tag loops");
                return {nullptr, 0};
            }
            if (!node->entries.empty())
            {
                const Entry& last = node->entries.back();
                if (first && !Less(last.key, last.recno, first->key, first->recno))
                {
                    Corrupt("a node's left sibling does not precede it in order");
                    return {nullptr, 0};
                }
                return {node, node->entries.size() - 1};
            }
        }
        return {nullptr, 0};
    }

    Step First(TAG4* tree)
    {
        Node* node = Load(tree, tree->root);
        for (int depth = 0; node && !node->Leaf(); ++depth)
            node = depth > 64 ? nullptr : Load(tree, node->entries.front().child);
        if (!node)
            return {nullptr, 0};
        if (!node->entries.empty())
            return {node, 0};
        // The leftmost leaf has been emptied. Next looks at siblings then, because index 0 + 1 is
        // not below an entry count of 0.
        return Next(tree, {node, 0});
    }

    Step Last(TAG4* tree)
    {
        Node* node = Load(tree, tree->root);
        for (int depth = 0; node && !node->Leaf(); ++depth)
            node = depth > 64 ? nullptr : Load(tree, node->entries.back().child);
        if (!node)
            return {nullptr, 0};
        if (!node->entries.empty())
            return {node, node->entries.size() - 1};
        return Prev(tree, {node, 0});
    }

    // ---- keys of rows -------------------------------------------------------------------

    bool Accepts(TAG4* tag) { return !tag->forExpr || expr4true(tag->forExpr) == 1; }

    // Builds the key from the row in the table's buffer, cut or padded to keyLen. Callers that
    // need another row's key load it first or go through OnRecord.
    std::string Key(TAG4* tag)
    {
        std::string out;
        switch (tag->keyType)
        {
        case 'C': {
            expr4vary(tag->keyExpr, out);
            out.resize(std::size_t(tag->keyLen), ' ');
            return out;
        }
        case 'L': {
            int t = expr4true(tag->keyExpr);
            return t == 1 ? "T" : "F";
        }
        default: return NumberKey(tag, expr4double(tag->keyExpr));
        }
    }

    // Turns a number into bytes whose unsigned order is the numeric order, so CompareBytes serves
    // these tags too. Seeks use it as well, which makes their keys match the stored ones.
    static std::string NumberKey(TAG4* tag, double value)
    {
        unsigned char bytes[8];
        if (tag->keyType == 'I')
        {
            double r = std::nearbyint(value);
            std::int32_t v = r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? std::int32_t(-2147483647 - 1)
                                                                                 : std::int32_t(r);
            // Flipping the sign bit moves the range up: -1 becomes 7FFFFFFF, 0 becomes 80000000
            // and 1 becomes 80000001, in rising order. Values beyond the range were clamped to its
            // ends before.
            PutBe32(bytes, std::uint32_t(v) ^ 0x80000000u);
            return std::string(reinterpret_cast<char*>(bytes), 4);
        }
        if (tag->keyType == 'T')
            value = value / 86400000.0; // days and their fraction
        // Negative zero equals zero but has another bit pattern; without this the two would be
        // different keys.
        if (value == 0)
            value = 0; // one zero
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        // Positive values get the sign bit set and negative ones are inverted whole, so a larger
        // magnitude sorts lower. 1.0 gives BFF0000000000000 and -1.0 gives 400FFFFFFFFFFFFF, which
        // sorts below it.
        bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        return std::string(reinterpret_cast<char*>(bytes), 8);
    }

    // Evaluates the tags on a record image other than the buffer.
    template <class F> void OnRecord(const std::vector<char>& record, F f)
    {
        // Expressions read the table's own buffer, so the other image is swapped in for the call
        // and out again afterwards. That saves two copies, and the const image is back unchanged
        // when the call returns.
        std::swap(data->record, const_cast<std::vector<char>&>(record));
        f();
        std::swap(data->record, const_cast<std::vector<char>&>(record));
    }

    // ---- hooks ------------------------------------------------------------------------

    int CheckAppend(DATA4*) override
    {
        Revalidate();
        for (auto& tag : tags)
            if (tag->unique && Accepts(tag.get()) && Contains(tag.get(), Key(tag.get()), kNone))
                return Fail(data, r4unique, "tag " + tag->name + " refused a duplicate key");
        return r4success;
    }

    int Appended(DATA4*, long recNo) override
    {
        for (auto& tag : tags)
            if (Accepts(tag.get()))
                if (int rc = Insert(tag.get(), Key(tag.get()), std::uint32_t(recNo)); rc != r4success)
                    return rc;
        return Commit();
    }

    int CheckWrite(DATA4*, long recNo, const std::vector<char>&) override
    {
        Revalidate();
        for (auto& tag : tags)
            if (tag->unique && Accepts(tag.get()) && Contains(tag.get(), Key(tag.get()), std::uint32_t(recNo)))
                return Fail(data, r4unique, "tag " + tag->name + " refused a duplicate key");
        return r4success;
    }

    int Written(DATA4*, long recNo, const std::vector<char>& oldRecord) override
    {
        for (auto& tag : tags)
        {
            std::string oldKey;
            bool oldIn = false;
            // The old image gives the key that is in the tree now, the buffer the one that should
            // be. A filter can let a row in or out without a key change, so both facts are
            // compared.
            OnRecord(oldRecord, [&] {
                oldIn = Accepts(tag.get());
                if (oldIn)
                    oldKey = Key(tag.get());
            });
            bool newIn = Accepts(tag.get());
            std::string newKey = newIn ? Key(tag.get()) : std::string();
            if (oldIn == newIn && oldKey == newKey)
                continue;
            // A row that moves from key A to key B loses the entry for A and gains one for B. A
            // row the filter now refuses is only removed, a newly accepted one only inserted.
            if (oldIn)
                Remove(tag.get(), oldKey, std::uint32_t(recNo));
            if (newIn)
                if (int rc = Insert(tag.get(), newKey, std::uint32_t(recNo)); rc != r4success)
                    return rc;
        }
        return Commit();
    }

    int RowsRenumbered(DATA4*) override;
    int Flush(DATA4*) override { return WriteDirty(); }
    int Close(DATA4*) override { return WriteDirty(); }
};

namespace
{

// ---- building whole files ------------------------------------------------------------

struct TreeImage
{
    std::vector<std::vector<unsigned char>> pages; // in file order from base
};

// Builds a tree's pages from sorted entries, placed from file offset base;
// answers the root's offset.
std::uint32_t BuildTree(INDEX4& index, TAG4* tree, const std::vector<Entry>& sorted, std::uint32_t base,
                        std::vector<unsigned char>& out)
{
    std::vector<Node> level;
    std::uint32_t next = base;
    auto place = [&](Node& node) {
        node.offset = next;
        next += kPage;
    };
    // Leaves, filled greedily; the encoded size is kept as entries are
    // added (the sizes Layout gives).
    Node current;
    current.attr = 2;
    int dbits = BitsFor(std::uint64_t(tree->keyLen));
    std::size_t keyBytes = 0;
    std::uint32_t maxRec = 0;
    // The same arithmetic as in Fits. A row number passing 255 in a tag with 10-byte keys widens
    // each entry of the leaf from 2 to 3 bytes, so 100 entries cost 100 bytes more.
    auto sizeWith = [&](std::size_t count, std::size_t bytes, std::uint32_t rec) {
        int holding = (std::max(BitsFor(rec), 8) + 2 * dbits + 7) / 8;
        return 24 + count * std::size_t(holding) + bytes;
    };
    for (const Entry& e : sorted)
    {
        const std::string* prev = current.entries.empty() ? nullptr : &current.entries.back().key;
        std::size_t stored = std::size_t(INDEX4::Stored(prev, e.key, tree->keyLen, tree->fill));
        std::uint32_t rec = std::max(maxRec, e.recno);
        if (!current.entries.empty() && sizeWith(current.entries.size() + 1, keyBytes + stored, rec) > kPage)
        {
            level.push_back(std::move(current));
            current = Node{};
            current.attr = 2;
            // As the first of a new leaf the key has nothing to share, so its stored size is
            // counted again, and the greatest row number starts over with it.
            stored = std::size_t(INDEX4::Stored(nullptr, e.key, tree->keyLen, tree->fill));
            keyBytes = 0;
            rec = e.recno;
        }
        current.entries.push_back(e);
        keyBytes += stored;
        maxRec = rec;
    }
    // Also runs when there were no entries: an empty tag gets one empty leaf, which becomes its
    // root, so Load finds a node in it.
    level.push_back(std::move(current));
    std::vector<std::vector<Node>> levels;
    while (true)
    {
        // Offsets are given out level by level, leaves first, before siblings and parents refer to
        // them. With 10-byte keys 60 leaves get 3 parents and one root, 64 pages; from base 2048
        // the root then lies at 34304.
        for (Node& n : level)
            place(n);
        for (std::size_t i = 0; i < level.size(); ++i)
        {
            level[i].left = i > 0 ? level[i - 1].offset : kNone;
            level[i].right = i + 1 < level.size() ? level[i + 1].offset : kNone;
        }
        levels.push_back(level);
        if (level.size() == 1)
            break;
        // The number of children that Fits would accept for an interior node: 500 / 18 = 27 with
        // 10-byte keys, 500 / 248 = 2 with the longest.
        std::size_t capacity = (kPage - 12) / (std::size_t(tree->keyLen) + 8);
        std::vector<Node> up;
        for (std::size_t i = 0; i < level.size(); i += capacity)
        {
            Node parent;
            parent.attr = 0;
            for (std::size_t j = i; j < std::min(level.size(), i + capacity); ++j)
            {
                const Entry& last = level[j].entries.back();
                parent.entries.push_back(Entry{last.key, last.recno, level[j].offset});
            }
            up.push_back(std::move(parent));
        }
        level = std::move(up);
    }
    // A tree of a single leaf ends up with attributes 3, root and leaf at once.
    levels.back().front().attr |= 1;
    unsigned char page[kPage];
    for (auto& lv : levels)
        for (Node& n : lv)
        {
            index.Encode(tree, n, page);
            std::size_t at = std::size_t(n.offset);
            if (out.size() < at + kPage)
                out.resize(at + kPage, 0);
            std::memcpy(out.data() + at, page, kPage);
        }
    return levels.back().front().offset;
}

void PutTreeHeader(std::vector<unsigned char>& out, std::uint32_t at, std::uint32_t root, int keyLen,
                   unsigned char options, const std::string& key, const std::string& filter)
{
    if (out.size() < std::size_t(at) + 1024)
        out.resize(std::size_t(at) + 1024, 0);
    unsigned char* h = out.data() + at;
    std::memset(h, 0, 1024);
    PutLe32(h, root);
    PutLe32(h + 4, 0);
    PutBe32(h + 8, 1);
    PutLe16(h + 12, std::uint16_t(keyLen));
    h[14] = options;
    h[15] = 1;
    PutLe16(h + 502, 0); // ascending
    // The lengths count a closing zero byte for each text. Key "NAME" and filter "AGE > 5" give 13
    // here, then 8 for the filter and 5 for the key; the filter starts at byte 512 + 5, where
    // OpenIndex looks for it.
    PutLe16(h + 504, std::uint16_t(key.size() + filter.size() + 2));
    PutLe16(h + 506, std::uint16_t(filter.size() + 1));
    PutLe16(h + 510, std::uint16_t(key.size() + 1));
    std::memcpy(h + 512, key.data(), std::min<std::size_t>(key.size(), 510));
    std::memcpy(h + 512 + std::min<std::size_t>(key.size(), 510) + 1, filter.data(),
                std::min<std::size_t>(filter.size(), 510 - std::min<std::size_t>(key.size(), 510)));
}

// Compiles a tag's expressions and key type; e4index with the reason.
int Compile(DATA4* data, TAG4* tag, std::string& why)
{
    // Frees what an earlier call compiled and clears both pointers at once, so that a failing
    // parse does not leave them for the destructor to free again.
    expr4free(tag->keyExpr);
    expr4free(tag->forExpr);
    tag->keyExpr = tag->forExpr = nullptr;
    tag->keyExpr = expr4parse(data, tag->expression.c_str());
    if (!tag->keyExpr)
    {
        why = "the key expression of tag " + tag->name + " does not parse";
        return e4expr;
    }
    if (!tag->filter.empty())
    {
        tag->forExpr = expr4parse(data, tag->filter.c_str());
        if (!tag->forExpr || expr4type(tag->forExpr) != 'L')
        {
            why = "the filter of tag " + tag->name + " is not a logical expression";
            return e4expr;
        }
    }
    switch (expr4type(tag->keyExpr))
    {
    case 'C':
        tag->keyType = 'C';
        tag->fill = ' ';
        // Character keys need a length known before rows are read, because the nodes are laid out
        // for one fixed key size.
        tag->keyLen = expr4len(tag->keyExpr);
        if (tag->keyLen < 1 || tag->keyLen > kMaxKey)
        {
            why = "the key of tag " + tag->name + " is not of a fixed length of 1 to 240 bytes";
            return e4index;
        }
        break;
    case 'L':
        tag->keyType = 'L';
        tag->fill = ' ';
        tag->keyLen = 1;
        break;
    default: {
        tag->keyType = static_cast<char>(expr4type(tag->keyExpr));
        if (tag->keyType == 'N')
        {
            std::string source = tag->expression;
            source.erase(0, source.find_first_not_of(' '));
            source.erase(source.find_last_not_of(' ') + 1);
            FIELD4* field = d4field(data, source.c_str());
            if (field && f4type(field) == 'I')
                tag->keyType = 'I';
        }
        tag->fill = '\0';
        tag->keyLen = tag->keyType == 'I' ? 4 : 8;
        break;
    }
    }
    tag->options = static_cast<unsigned char>(kOptCompact | (tag->unique ? kOptUnique : 0) |
                                              (tag->filter.empty() ? 0 : kOptFor));
    return r4success;
}

// What is needed to build a tag again, copied out of it. Plans outlive the index they came from,
// which Rebuild depends on.
struct TagPlan
{
    std::string name, expression, filter;
    int unique;
};

// Writes a complete new index file for the table from tag plans, reading
// every row once per tag; then opens it into data->index.
int WriteIndexFile(DATA4* data, const std::vector<TagPlan>& plans, const std::string& path)
{
    auto index = std::make_unique<INDEX4>();
    index->data = data;
    index->path = path;
    index->directory.name = "";
    index->directory.keyLen = kDirectoryKey;
    index->directory.fill = ' ';
    index->directory.keyType = 'C';
    std::string why;
    for (const TagPlan& plan : plans)
    {
        auto tag = std::make_unique<TAG4>();
        tag->index = index.get();
        tag->name = plan.name;
        for (char& c : tag->name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tag->name.empty() || tag->name.size() > 10)
            return Fail(data, e4index, "tag name \"" + plan.name + "\" must have 1 to 10 characters");
        for (auto& other : index->tags)
            if (other->name == tag->name)
                return Fail(data, e4index, "tag " + tag->name + " given twice");
        tag->expression = plan.expression;
        tag->filter = plan.filter;
        tag->unique = plan.unique ? r4unique : 0;
        if (int rc = Compile(data, tag.get(), why); rc != r4success)
            return Fail(data, rc, why);
        index->tags.push_back(std::move(tag));
    }
    // Tags are kept in name order, the order in which the directory lists them, so d4tagNext gives
    // the same order now and after the file is opened again.
    std::sort(index->tags.begin(), index->tags.end(), [](const auto& a, const auto& b) { return a->name < b->name; });

    // Keys of every row per tag.
    long count = RefreshCount(data);
    std::vector<std::vector<Entry>> keys(index->tags.size());
    // The loop below reads the rows into the table's own buffer, so the position is remembered and
    // read again afterwards. With no valid row to return to the buffer is blanked.
    long saved = data->recNo;
    for (long rec = 1; rec <= count; ++rec)
    {
        if (int rc = ReadRecord(data, rec); rc != r4success)
            return rc;
        for (std::size_t t = 0; t < index->tags.size(); ++t)
        {
            TAG4* tag = index->tags[t].get();
            if (index->Accepts(tag))
                keys[t].push_back(Entry{index->Key(tag), std::uint32_t(rec), 0});
        }
    }
    if (saved >= 1 && saved <= count)
        ReadRecord(data, saved);
    else
        BlankBuffer(data);
    std::vector<unsigned char> out(1024, 0);
    std::vector<Entry> directory;
    for (std::size_t t = 0; t < index->tags.size(); ++t)
    {
        TAG4* tag = index->tags[t].get();
        auto& list = keys[t];
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return Less(a.key, a.recno, b.key, b.recno); });
        if (tag->unique)
            for (std::size_t i = 1; i < list.size(); ++i)
                if (list[i].key == list[i - 1].key)
                {
                    Fail(data, r4unique, "tag " + tag->name + " meets a duplicate key in rows " +
                                             std::to_string(list[i - 1].recno) + " and " + std::to_string(list[i].recno));
                    return r4unique;
                }
        // Each tag takes a 1024-byte header followed by its nodes. The first header lies at 1024,
        // behind the directory's, and its tree starts at 2048.
        tag->header = std::uint32_t(out.size());
        out.resize(out.size() + 1024, 0);
        tag->root = BuildTree(*index, tag, list, std::uint32_t(out.size()), out);
        PutTreeHeader(out, tag->header, tag->root, tag->keyLen, tag->options, tag->expression, tag->filter);
        std::string name = tag->name;
        name.resize(kDirectoryKey, ' ');
        // In the directory the key is the blank-padded name, and the place of the row number holds
        // the offset of the tag's header.
        directory.push_back(Entry{name, tag->header, 0});
    }
    std::uint32_t dirRoot = BuildTree(*index, &index->directory, directory, std::uint32_t(out.size()), out);
    PutTreeHeader(out, 0, dirRoot, kDirectoryKey, kOptCompact | kOptCompound, "", "");
    PutLe32(out.data() + 16, std::uint32_t(count) + 1); // the rows covered
    index->directory.root = dirRoot;

    // A new file in place of the old one.
    std::string temp = path + "~new";
    ::unlink(temp.c_str());
    // The whole image goes to a file beside the index and is then renamed over it, so the old file
    // stays complete if writing fails. O_EXCL makes sure that the file is a new one, and the
    // descriptor stays valid through the rename.
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteAt(fd, 0, out.data(), out.size()))
    {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return Fail(data, e4write, "cannot write the index file " + temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
    {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(data, e4rename, "cannot move the index file into place");
    }
    index->fd = fd;
    index->MapFile(out.size());
    index->fileEnd = std::uint32_t(out.size());
    index->version = 1;
    index->covered = std::uint32_t(count) + 1;
    TAG4* selected = nullptr;
    // Looked up by name before data->index is replaced, since the selected tag may belong to the
    // index that goes away there.
    if (data->selected)
        for (auto& tag : index->tags)
            if (tag->name == data->selected->name)
                selected = tag.get();
    data->index = std::move(index);
    data->selected = selected;
    // The header says that a compound index belongs to the table.
    if (!(data->header[28] & 0x01))
    {
        data->header[28] |= 0x01;
        if (!WriteAt(data->fd, 28, &data->header[28], 1))
            return Fail(data, e4write, "cannot mark the table as indexed");
    }
    return r4success;
}

std::string IndexPathOf(DATA4* data)
{
    std::string path = data->path;
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash, so "data.d/people"
    // keeps its name whole and becomes "data.d/people.cdx".
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    std::string ext = path.substr(stem.size());
    bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
    std::string lower = stem + ".cdx", upperName = stem + ".CDX";
    // The case of the table's extension chooses the name: PEOPLE.DBF asks for PEOPLE.CDX. The
    // other spelling is taken only when that file exists and the preferred one does not.
    if (::access((upper ? upperName : lower).c_str(), F_OK) != 0 && ::access((upper ? lower : upperName).c_str(), F_OK) == 0)
        return upper ? lower : upperName;
    return upper ? upperName : lower;
}

std::vector<TagPlan> PlansOf(INDEX4* index)
{
    std::vector<TagPlan> plans;
    if (index)
        for (auto& tag : index->tags)
            plans.push_back({tag->name, tag->expression, tag->filter, tag->unique});
    return plans;
}

// Builds the index file anew from plans and swaps it in under the serialising lock. On success the
// old INDEX4 and its tags are destroyed, so TAG4 pointers held by callers are dead and have to be
// fetched again with d4tag.
int Rebuild(DATA4* data, const std::vector<TagPlan>& plans)
{
    if (data->readOnly)
        return Fail(data, e4write, "the table is open read-only");
    // The rows are read from the table below, so a change still waiting in the buffer is written
    // first. This comes before the current index is set aside, while its hooks can still record
    // the change.
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, true);
    if (serial.Result() != r4success)
        return serial.Result();
    std::string selected = data->selected ? data->selected->name : "";
    INDEX4* old = static_cast<INDEX4*>(data->index.get());
    if (old)
        old->WriteDirty();
    std::string path = old ? old->path : IndexPathOf(data);
    // The old index stays in force until the new file replaces it.
    std::unique_ptr<Index4Hooks> keep = std::move(data->index);
    data->selected = nullptr;
    int rc = WriteIndexFile(data, plans, path);
    if (rc != r4success)
    {
        // The build failed: the old index goes back into force and the selection is found again by
        // name, so the table works as before the call.
        data->index = std::move(keep);
        if (data->index)
            for (auto& tag : static_cast<INDEX4*>(data->index.get())->tags)
                if (tag->name == selected)
                    data->selected = tag.get();
        return rc;
    }
    for (auto& tag : static_cast<INDEX4*>(data->index.get())->tags)
        if (tag->name == selected)
            data->selected = tag.get();
    return r4success;
}

INDEX4* IndexOf(DATA4* data) { return data ? static_cast<INDEX4*>(data->index.get()) : nullptr; }

} // namespace

// The plans are copied before Rebuild runs. When it succeeds this object is destroyed before the
// call returns, so nothing here may touch a member afterwards, and a caller has to take the index
// from data again.
int INDEX4::RowsRenumbered(DATA4*) { return Rebuild(data, PlansOf(this)); }

// ---- opening ---------------------------------------------------------------------------

namespace xbase
{

int OpenIndex(DATA4* data, std::string& why)
{
    std::string path = IndexPathOf(data);
    int fd = ::open(path.c_str(), (data->readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
    {
        why = "the compound index " + path + " is missing";
        return r4noOpen;
    }
    auto index = std::make_unique<INDEX4>();
    index->data = data;
    index->path = path;
    // From here the index owns the descriptor, so the early returns below close it and undo the
    // mapping through the destructor.
    index->fd = fd;
    std::int64_t size = FileSize(fd);
    index->fileEnd = std::uint32_t(size);
    index->directory.keyLen = kDirectoryKey;
    index->directory.fill = ' ';
    unsigned char head[1024];
    // The least a file needs is the directory's header and two more pages, 2048 bytes. The upper
    // bound keeps page offsets within 32 bits.
    if (size < 2048 || size > 0xFFFFFE00LL || size % kPage != 0 || !ReadAt(fd, 0, head, sizeof head))
    {
        why = "the compound index " + path + " is too short or not whole pages";
        return r4noOpen;
    }
    index->directory.root = GetLe32(head);
    index->version = GetBe32(head + 8);
    index->MapFile(std::uint64_t(size));
    if (GetLe16(head + 12) != kDirectoryKey)
    {
        why = "the compound index " + path + " has no tag directory";
        return r4noOpen;
    }
    // Errors met while reading the directory are reasons to repair, not
    // errors of the caller.
    int savedError = data->code->errorCode;
    std::string savedText = data->code->errorText;
    ERROR4HOOK hook = data->code->errorHook;
    data->code->errorHook = nullptr;
    std::vector<std::pair<std::string, std::uint32_t>> found;
    auto at = index->First(&index->directory);
    int guard = 0;
    // Collects names and header offsets first and opens the tags afterwards, when errors met in
    // the walk have been told apart from a normal end.
    while (at.node && ++guard < 100000)
    {
        std::string name = at.node->entries[at.index].key;
        // Strips blanks and zero bytes. The explicit length 2 is needed because the zero byte
        // would otherwise end the set of characters after the blank.
        name.erase(name.find_last_not_of(" \0", std::string::npos, 2) + 1);
        found.emplace_back(name, at.node->entries[at.index].recno);
        at = index->Next(&index->directory, at);
    }
    bool damaged = data->code->errorCode == e4index;
    data->code->errorHook = hook;
    data->code->errorCode = savedError;
    data->code->errorText = savedText;
    if (damaged)
    {
        why = "the tag directory of " + path + " is damaged";
        return r4noOpen;
    }
    for (auto& [name, offset] : found)
    {
        unsigned char th[1024];
        if (offset % kPage != 0 || std::int64_t(offset) + 1024 > size || !ReadAt(fd, offset, th, sizeof th))
        {
            why = "tag " + name + " of " + path + " lies outside the file";
            return r4noOpen;
        }
        auto tag = std::make_unique<TAG4>();
        tag->index = index.get();
        tag->name = name;
        tag->header = offset;
        tag->root = GetLe32(th);
        tag->options = th[14];
        tag->unique = (th[14] & kOptUnique) ? r4unique : 0;
        const char* pool = reinterpret_cast<const char*>(th + 512);
        // The texts are read up to their zero bytes and not by the stored lengths, within the 512
        // bytes of the pool. The filter begins right after the key's zero byte.
        tag->expression.assign(pool, strnlen(pool, 511));
        std::size_t after = tag->expression.size() + 1;
        if (after < 512)
            tag->filter.assign(pool + after, strnlen(pool + after, 512 - after));
        std::string reason;
        // The key length worked out from today's table must equal the one in the header. When a
        // field has changed its width since, the nodes would be cut into keys at the wrong places.
        if (Compile(data, tag.get(), reason) != r4success || tag->keyLen != GetLe16(th + 12))
        {
            why = "tag " + name + " of " + path + " cannot be used: " + (reason.empty() ? "its key length differs" : reason);
            error4set(data->code, savedError);
            return r4noOpen;
        }
        index->tags.push_back(std::move(tag));
    }
    data->index = std::move(index);
    return r4success;
}

// ---- tag order ---------------------------------------------------------------------------

namespace
{
int GoEntry(DATA4* data, INDEX4* index, TAG4* tag, INDEX4::Step at)
{
    if (!at.node)
        return GoEof(data);
    // Remembers the entry before the row is read, so that a following TagSkip can go on from it.
    index->lastTag = tag;
    index->lastStep = at;
    index->lastEpoch = index->epoch;
    index->lastEdits = index->edits;
    return GoRow(data, long(at.node->entries[at.index].recno));
}

// The tag position of the current row: the entry of its key and row, or
// the next one when the row is not in the tag.
INDEX4::Step CurrentPosition(INDEX4* index, TAG4* tag, DATA4* data)
{
    if (data->recNo < 1 || data->recNo > data->count)
        return {nullptr, 0};
    const INDEX4::Step& last = index->lastStep;
    // The tests run in this order because the pointer may be followed only while epoch is
    // unchanged. Edits can shift entries within a node, so after some the key is compared as well
    // as the row number.
    if (index->lastTag == tag && index->lastEpoch == index->epoch && last.node &&
        last.index < last.node->entries.size() && last.node->entries[last.index].recno == std::uint32_t(data->recNo) &&
        !data->changed && (index->lastEdits == index->edits || last.node->entries[last.index].key == index->Key(tag)))
        return last;
    return index->Lower(tag, index->Key(tag), std::uint32_t(data->recNo));
}

// Where a move through a tag arrives: past the end (the beginning mark set
// or left as it is), or at an entry (the beginning mark cleared or set), and
// the answer of the move when it arrives at an entry.
struct Arrival
{
    enum Kind { end, endAtBof, entry, entryAtBof, failed } kind = end;
    INDEX4::Step at{nullptr, 0};
    int result = r4success;
};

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

// Moves through a tag: first without the serialising lock from what is
// cached when nothing changed since it was last checked (the row read
// aside and kept only when still nothing changed), else under the lock.
template <class Plan> int MoveThrough(DATA4* data, INDEX4* index, TAG4* tag, Plan plan)
{
    // The plan may run twice, once here and again under the lock, so it has to describe the move
    // without carrying it out; the table changes only after QuietEnd or in Arrive.
    if (index->QuietStart())
    {
        Arrival a = plan();
        bool atRow = a.kind == Arrival::entry || a.kind == Arrival::entryAtBof;
        if (a.kind == Arrival::failed)
            index->bailed = true;
        long recNo = atRow && a.at.node ? long(a.at.node->entries[a.at.index].recno) : 0;
        // The row goes into a scratch buffer, because the one in use must stay intact if the
        // result is thrown away. A row number beyond the known count sends the move to the locked
        // path.
        bool read = !atRow || (a.at.node && recNo >= 1 && recNo <= data->count &&
                               (index->rowScratch.resize(data->recLen), ReadRowBytes(data, recNo, index->rowScratch.data())));
        if (!read)
            index->bailed = true;
        if (index->QuietEnd())
        {
            if (!atRow)
                return Arrive(data, index, tag, a);
            // Does for a quiet move what GoEntry does under the lock, using the row already read.
            // A waiting change in the buffer is overwritten and its mark cleared, so it has to be
            // flushed beforehand, as SeekOn does.
            index->lastTag = tag;
            index->lastStep = a.at;
            index->lastEpoch = index->epoch;
            index->lastEdits = index->edits;
            ResetMemoState(data);
            std::memcpy(data->record.data(), index->rowScratch.data(), data->recLen);
            data->recNo = recNo;
            data->changed = false;
            data->appending = false;
            data->atEof = false;
            data->atBof = a.kind == Arrival::entryAtBof;
            return a.kind == Arrival::entryAtBof ? r4bof : a.result;
        }
    }
    SerialLock serial(data, false);
    // The cache and the row count are brought up to date before the change number is noted, so
    // that seenSeq describes both, and the plan then works on them.
    index->Revalidate();
    RefreshCount(data);
    if (serial.Held())
        index->NoteSeq();
    return Arrive(data, index, tag, plan());
}
} // namespace

int TagTop(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    data->atBof = false;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        a.at = index->First(tag);
        // With no entry in the tag, the table stands at its beginning and its end at once.
        a.kind = a.at.node ? Arrival::entry : Arrival::endAtBof;
        return a;
    });
}

int TagBottom(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    data->atBof = false;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        a.at = index->Last(tag);
        a.kind = a.at.node ? Arrival::entry : Arrival::endAtBof;
        return a;
    });
}

int TagSkip(DATA4* data, long count)
{
    INDEX4* index = IndexOf(data);
    TAG4* tag = data->selected;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        INDEX4::Step at{nullptr, 0};
        long steps = count;
        // Past the end counts as one step after the last entry: -1 lands on the last entry itself,
        // and -3 goes back two more from there.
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
            bool inTag = at.node && at.node->entries[at.index].recno == std::uint32_t(data->recNo);
            // A row outside the tag stands between entries, and at is the one after it. Skipping 1
            // arrives there without a further step, while skipping -1 takes the one before it.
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
                // Going back beyond the first entry stops on it and sets the beginning mark; the
                // steps that are left are dropped.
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

} // namespace xbase

namespace xbase
{

DATA4* TagData(TAG4* tag) { return tag ? tag->index->data : nullptr; }

int TagRecords(TAG4* tag, std::vector<long>& out)
{
    INDEX4* index = tag->index;
    DATA4* data = index->data;
    SerialLock serial(data, false);
    index->Revalidate();
    RefreshCount(data);
    // Next answers the same null step at the end and at damage, so the error code is compared
    // before and after the walk. The rows found up to the damage stay in out.
    int before = data->code->errorCode;
    for (auto at = index->First(tag); at.node; at = index->Next(tag, at))
        out.push_back(long(at.node->entries[at.index].recno));
    return data->code->errorCode == e4index && before != e4index ? e4index : r4success;
}

int TagMatches(TAG4* tag, EXPR4* expr, Match mode, std::vector<long>& out)
{
    INDEX4* index = tag->index;
    DATA4* data = index->data;
    std::string key;
    std::size_t match = 0;
    switch (tag->keyType)
    {
    case 'C': {
        if (int rc = expr4vary(expr, key); rc < 0)
            return rc;
        // A key shorter than the tag matches by its beginning: "Sm" in a 10-byte tag compares two
        // bytes and finds Smith and Smythe. The zero bytes added next make it sort before both.
        match = std::min(key.size(), std::size_t(tag->keyLen));
        key.resize(std::size_t(tag->keyLen), '\0');
        break;
    }
    case 'L': key = expr4true(expr) == 1 ? "T" : "F", match = 1; break;
    default:
        key = INDEX4::NumberKey(tag, expr4double(expr));
        match = key.size();
        break;
    }
    SerialLock serial(data, false);
    index->Revalidate();
    RefreshCount(data);
    auto at = index->Lower(tag, key, 0);
    if (!at.node)
        return r4success;
    // The first entry at or after the key is taken, whether it matches or not.
    if (mode == Match::approx)
    {
        out.push_back(long(at.node->entries[at.index].recno));
        return r4success;
    }
    // Matching keys lie side by side, so the walk ends at the first that differs. Exact mode takes
    // just the first of them, the one with the lowest row among equal keys.
    while (at.node && at.node->entries[at.index].key.compare(0, match, key, 0, match) == 0)
    {
        out.push_back(long(at.node->entries[at.index].recno));
        if (mode == Match::exact)
            break;
        at = index->Next(tag, at);
    }
    return r4success;
}

} // namespace xbase

// ---- seeks --------------------------------------------------------------------------------

namespace
{

// The key bytes for a seek text on a tag, and how many of them must match.
bool SeekKey(TAG4* tag, const char* text, int length, std::string& key, std::size_t& match)
{
    if (tag->keyType == 'C' || tag->keyType == 'L')
    {
        // A negative length means text that ends with a zero byte. Text longer than the key is
        // cut, and the number of given bytes becomes the part that has to match.
        std::size_t given = text ? (length >= 0 ? std::size_t(length) : std::strlen(text)) : 0;
        std::size_t n = std::min(given, std::size_t(tag->keyLen));
        key.assign(text ? text : "", n);
        match = n;
        key.resize(std::size_t(tag->keyLen), '\0'); // the lowest key with that beginning
        return true;
    }
    // Copied so that it ends with a zero byte, which the date and number parsers need and a text
    // given by length may lack.
    std::string t(text ? text : "", text ? std::size_t(std::max(length, 0)) : 0);
    double value = 0;
    if (tag->keyType == 'D' || tag->keyType == 'T')
    {
        long day = 0, ms = 0;
        std::string trimmed = t;
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        if (!date4timeParse(trimmed.c_str(), &day, &ms))
            return false;
        // Day and time join into milliseconds, the unit that NumberKey divides back into days for
        // these tags.
        value = tag->keyType == 'D' ? double(day) : double(day) * 86400000.0 + double(ms);
    }
    else
    {
        char* end = nullptr;
        value = std::strtod(t.c_str(), &end);
    }
    key = INDEX4::NumberKey(tag, value);
    match = key.size();
    return true;
}

int SeekOn(DATA4* data, TAG4* tag, const std::string& key, std::size_t match, bool next)
{
    INDEX4* index = IndexOf(data);
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        auto arriveAt = [&](const INDEX4::Step& s) {
            if (s.node)
            {
                a.kind = Arrival::entry;
                a.at = s;
                // Landing on a greater key is no error: the table moves there and the answer is
                // r4after. With no entry at all the arrival stays at its first value, end.
                a.result = s.node->entries[s.index].key.compare(0, match, key, 0, match) == 0 ? r4success : r4after;
            }
            return a;
        };
        if (next && data->recNo >= 1 && data->recNo <= data->count && !data->atEof)
        {
            std::string current = index->Key(tag);
            // When the current row matches, the search goes on behind it. With Smith in rows 3 and
            // 8 and the table on row 3, looking for Smith from row 4 on finds row 8. When it does
            // not match, the first match is sought as usual.
            if (current.compare(0, match, key, 0, match) == 0)
                return arriveAt(index->Lower(tag, current, std::uint32_t(data->recNo) + 1));
        }
        auto at = index->Lower(tag, key, 0);
        // Lower gives the same null step for damage and for no entry. Under the lock this turns
        // damage into an error instead of a move to the end.
        if (data->code->errorCode == e4index)
        {
            a.kind = Arrival::failed;
            return a;
        }
        return arriveAt(at);
    });
}

int SeekText(DATA4* data, TAG4* tag, const char* text, int length, bool next)
{
    if (!data)
        return e4parmNull;
    if (!tag)
        return Fail(data, r4noTag, "no tag is selected");
    std::string key;
    std::size_t match = 0;
    if (!SeekKey(tag, text, length, key, match))
        return Fail(data, e4parm, std::string("\"") + (text ? text : "") + "\" is not a date for tag " + tag->name);
    return SeekOn(data, tag, key, match, next);
}

int SeekNumber(DATA4* data, TAG4* tag, double value, bool next)
{
    if (!data)
        return e4parmNull;
    if (!tag)
        return Fail(data, r4noTag, "no tag is selected");
    if (tag->keyType == 'C' || tag->keyType == 'L')
        return Fail(data, e4parm, "tag " + tag->name + " has text keys");
    std::string key = INDEX4::NumberKey(tag, value);
    return SeekOn(data, tag, key, key.size(), next);
}

} // namespace

int d4seek(DATA4* data, const char* key) { return SeekText(data, data ? data->selected : nullptr, key, key ? int(std::strlen(key)) : 0, false); }
int d4seekN(DATA4* data, const char* key, int length) { return SeekText(data, data ? data->selected : nullptr, key, length, false); }
int d4seekDouble(DATA4* data, double value) { return SeekNumber(data, data ? data->selected : nullptr, value, false); }
int d4seekNext(DATA4* data, const char* key) { return SeekText(data, data ? data->selected : nullptr, key, key ? int(std::strlen(key)) : 0, true); }
int d4seekNextN(DATA4* data, const char* key, int length) { return SeekText(data, data ? data->selected : nullptr, key, length, true); }
int d4seekNextDouble(DATA4* data, double value) { return SeekNumber(data, data ? data->selected : nullptr, value, true); }
int t4seekN(TAG4* tag, const char* key, int length) { return tag ? SeekText(tag->index->data, tag, key, length, false) : e4parmNull; }
int t4seekDouble(TAG4* tag, double value) { return tag ? SeekNumber(tag->index->data, tag, value, false) : e4parmNull; }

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
    // Stops one short of the last tag, which has no successor; a tag that is not in this index
    // also falls through to null.
    for (std::size_t i = 0; i + 1 < index->tags.size(); ++i)
        if (index->tags[i].get() == tag)
            return index->tags[i + 1].get();
    return nullptr;
}

void d4tagSelect(DATA4* data, TAG4* tag)
{
    // A null tag leaves the table without a tag order. The tag has to belong to this table, which
    // is not tested: moves would combine its root with the nodes of this table's index.
    if (data)
        data->selected = tag;
}

TAG4* d4tagSelected(DATA4* data) { return data ? data->selected : nullptr; }
INDEX4* d4index(DATA4* data) { return IndexOf(data); }
const char* t4alias(const TAG4* tag) { return tag ? tag->name.c_str() : ""; }
const char* t4expr(const TAG4* tag) { return tag ? tag->expression.c_str() : ""; }
const char* t4filter(const TAG4* tag) { return tag ? tag->filter.c_str() : ""; }
int t4unique(const TAG4* tag) { return tag ? tag->unique : 0; }
int t4keyLen(const TAG4* tag) { return tag ? tag->keyLen : 0; }

// The key of the row now in the buffer. The tag's filter is not asked, so a key comes back for a
// refused row too.
std::string t4keyOfRow(TAG4* tag) { return tag ? tag->index->Key(tag) : std::string(); }

int t4uniqueSet(TAG4* tag, int unique)
{
    if (!tag)
        return e4parmNull;
    DATA4* data = tag->index->data;
    // Works on copies because Rebuild destroys the index on success, and the tag passed in goes
    // with it; the caller has to look it up again by name. Setting the mark fails with r4unique
    // when rows already share a key.
    auto plans = PlansOf(tag->index);
    for (auto& plan : plans)
        if (plan.name == tag->name)
            plan.unique = unique ? r4unique : 0;
    return Rebuild(data, plans);
}

int i4create(DATA4* data, const TAG4INFO* tags)
{
    if (!data || !tags)
        return e4parmNull;
    // Starts from an empty list, so tags of an index already open are replaced; i4tagAdd starts
    // from the existing ones.
    std::vector<TagPlan> plans;
    for (const TAG4INFO* t = tags; t->name; ++t)
    {
        if (t->descending)
            return Fail(data, e4index, std::string("tag ") + t->name + ": descending tags are not supported");
        plans.push_back({t->name, t->expression ? t->expression : "", t->filter ? t->filter : "",
                         t->unique == r4unique || t->unique == e4unique || t->unique > 0 ? r4unique : 0});
    }
    if (data->code->safety && !data->index && ::access(IndexPathOf(data).c_str(), F_OK) == 0)
        return Fail(data, r4noCreate, "the index file exists and safety is on");
    if (plans.empty())
        return Fail(data, e4index, "an index needs at least one tag");
    int rc = Rebuild(data, plans);
    if (rc == r4success)
    {
        // Taken from the index just built and not from the caller's list, so names are in upper
        // case and in the order of the index.
        data->tags.clear();
        for (auto& plan : PlansOf(IndexOf(data)))
            data->tags.push_back(TagSpec{plan.name, plan.expression, plan.filter, plan.unique, 0});
    }
    return rc;
}

int i4tagAdd(DATA4* data, const TAG4INFO* tags)
{
    if (!data || !tags)
        return e4parmNull;
    auto plans = PlansOf(IndexOf(data));
    for (const TAG4INFO* t = tags; t->name; ++t)
    {
        if (t->descending)
            return Fail(data, e4index, std::string("tag ") + t->name + ": descending tags are not supported");
        // A name that the index already holds is not noticed here; WriteIndexFile refuses the
        // whole build and Rebuild keeps the old index.
        plans.push_back({t->name, t->expression ? t->expression : "", t->filter ? t->filter : "",
                         t->unique ? r4unique : 0});
    }
    int rc = Rebuild(data, plans);
    if (rc == r4success)
    {
        data->tags.clear();
        for (auto& plan : PlansOf(IndexOf(data)))
            data->tags.push_back(TagSpec{plan.name, plan.expression, plan.filter, plan.unique, 0});
    }
    return rc;
}

int d4reindex(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (!IndexOf(data))
        return r4success;
    return Rebuild(data, PlansOf(IndexOf(data)));
}

int d4check(DATA4* data)
{
    INDEX4* index = IndexOf(data);
    if (!index)
        return r4success;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, true);
    // Waiting nodes go to the file before the cache is dropped. The walks below then read the
    // pages from the file, so the check covers what is stored and not what memory remembers.
    if (int rc = index->WriteDirty(); rc != r4success)
        return rc;
    index->cache.clear();
    ++index->epoch;
    index->Revalidate(true);
    long count = RefreshCount(data);
    long saved = data->recNo;
    // The keys every tag should hold, from one pass over the rows.
    std::vector<std::vector<Entry>> want(index->tags.size());
    for (long rec = 1; rec <= count; ++rec)
    {
        if (ReadRecord(data, rec) != r4success)
            return e4read;
        for (std::size_t t = 0; t < index->tags.size(); ++t)
            if (index->Accepts(index->tags[t].get()))
                want[t].push_back(Entry{index->Key(index->tags[t].get()), std::uint32_t(rec), 0});
    }
    for (std::size_t t = 0; t < index->tags.size(); ++t)
    {
        TAG4* tag = index->tags[t].get();
        auto& list = want[t];
        // Sorted by the order the tree should have, so entry i of the walk has to equal entry i of
        // this list, both in key and in row.
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return Less(a.key, a.recno, b.key, b.recno); });
        std::size_t i = 0;
        int before = data->code->errorCode;
        for (auto at = index->First(tag); at.node; at = index->Next(tag, at), ++i)
        {
            const Entry& e = at.node->entries[at.index];
            // Finds a wrong key, a wrong order and a surplus entry alike; the number reported
            // counts from 1.
            if (i >= list.size() || e.key != list[i].key || e.recno != list[i].recno)
                return Fail(data, e4index, "tag " + tag->name + " disagrees with the rows at entry " + std::to_string(i + 1));
        }
        if (data->code->errorCode == e4index && before != e4index)
            return e4index;
        // The walk ended early without a mismatch, so keys at the end of the tag are missing.
        if (i != list.size())
            return Fail(data, e4index, "tag " + tag->name + " holds " + std::to_string(i) + " keys for " +
                                           std::to_string(list.size()) + " rows");
    }
    // The pass over the rows has used the table's buffer, so the row that was current is read
    // again.
    if (saved >= 1 && saved <= count)
        ReadRecord(data, saved);
    return r4success;
}
