// Compound index pages: the file's mapping, reading and writing whole
// pages, decoding and encoding nodes, the change number, and writing what
// changed.
#include "CompoundIndex.h"

#include <atomic>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace xbase;

namespace
{

// The bytes a leaf key shares with the key before it, up to limit (the
// bytes before its trailing fill bytes), of keys of keyLen bytes. Eight
// bytes at a time: the first differing byte of two little-endian words is
// their lowest set byte of the XOR. Fewer than eight left are compared in
// the word that ends at limit (its bytes before are equal), or in the
// first word, masked to limit, when keys are that long.
int Shared(const char* p, const char* k, int limit, int keyLen)
{
    const auto differ = [p, k](int at) {
        std::uint64_t x, y;
        std::memcpy(&x, p + at, 8);
        std::memcpy(&y, k + at, 8);
        return le64toh(x) ^ le64toh(y);
    };
    int dup = 0;
    while (dup + 8 <= limit)
    {
        if (const std::uint64_t d = differ(dup); d != 0)
            return dup + __builtin_ctzll(d) / 8;
        dup += 8;
    }
    if (dup == limit)
        return limit;
    if (limit >= 8)
    {
        const std::uint64_t d = differ(limit - 8);
        return d == 0 ? limit : limit - 8 + __builtin_ctzll(d) / 8;
    }
    if (keyLen >= 8)
    {
        const std::uint64_t d = differ(0) & ((std::uint64_t(1) << (8 * limit)) - 1);
        return d == 0 ? limit : __builtin_ctzll(d) / 8;
    }
    while (dup < limit && p[dup] == k[dup])
        ++dup;
    return dup;
}

// The trailing fill bytes a leaf key drops, and the bytes it shares with the
// key before it (counted after the trailing ones, so that equal keys keep
// their trailing count and read back trimmed).
void Counts(const char* prev, const char* k, int keyLen, char fill, int& dup, int& trail)
{
    if (keyLen >= 8)
    {
        // Eight bytes at a time from the end: the last differing byte of two
        // little-endian words is the highest set byte of their XOR. Fewer
        // than eight left are read in the first word, whose bytes after
        // them are fill bytes already counted.
        const std::uint64_t fills = 0x0101010101010101ull * static_cast<unsigned char>(fill);
        const auto notFill = [k, fills](int at) {
            std::uint64_t w;
            std::memcpy(&w, k + at, 8);
            return le64toh(w) ^ fills;
        };
        int at = keyLen - 8;
        std::uint64_t x = notFill(at);
        while (x == 0 && at > 0)
        {
            at = std::max(at - 8, 0);
            x = notFill(at);
        }
        trail = x == 0 ? keyLen : keyLen - at - 8 + __builtin_clzll(x) / 8;
    }
    else
    {
        trail = 0;
        while (trail < keyLen && k[keyLen - 1 - trail] == fill)
            ++trail;
    }
    dup = prev ? Shared(prev, k, keyLen - trail, keyLen) : 0;
}

// The mappings of index files closed lately, kept for their next opening in
// this process: making and tearing down a mapping as wide as an index may
// grow costs more than opening the files. A mapping is of the file itself
// (its device and inode, which it keeps from being reused), so a kept one
// shows what a new one would; it is kept only while the file is still at
// its path, and the oldest go back to the system beyond the bound.
class FileMaps
{
public:
    // Never destroyed: a table closed by another object's destructor at
    // the process's end still gives its mapping back here.
    static FileMaps& Instance()
    {
        static FileMaps* const maps = new FileMaps;
        return *maps;
    }

    unsigned char* Take(std::uint64_t dev, std::uint64_t ino, int protection)
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->dev == dev && it->ino == ino && it->protection == protection)
            {
                unsigned char* map = it->map;
                kept_.erase(it);
                return map;
            }
        return nullptr;
    }

    void Give(unsigned char* map, std::uint64_t dev, std::uint64_t ino, int protection)
    {
        unsigned char* dropped = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            kept_.push_back({map, dev, ino, protection});
            if (kept_.size() > kKept)
            {
                dropped = kept_.front().map;
                kept_.erase(kept_.begin());
            }
        }
        if (dropped)
            ::munmap(dropped, INDEX4::kFileMap);
    }

    FileMaps(const FileMaps&) = delete;
    FileMaps& operator=(const FileMaps&) = delete;

private:
    FileMaps() = default;

    struct Kept
    {
        unsigned char* map;
        std::uint64_t dev, ino;
        int protection;
    };
    static constexpr std::size_t kKept = 64; // a catalog's index files, and some
    std::mutex lock_;
    std::vector<Kept> kept_;
};

} // namespace

INDEX4::~INDEX4()
{
    if (fileMap)
    {
        std::uint64_t dev = 0, ino = 0;
        if (fileIno != 0 && PathIdentity(path, dev, ino) && dev == fileDev && ino == fileIno)
            FileMaps::Instance().Give(fileMap, fileDev, fileIno, mapProtection);
        else
            ::munmap(fileMap, kFileMap);
    }
    if (fd >= 0)
        ::close(fd);
}

void INDEX4::MapFile(std::uint64_t size)
{
    diskEnd = size;
    if (Private(data))
        return; // pages go through pread and pwrite
    mapProtection = data->readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    fileMap = fileIno != 0 ? FileMaps::Instance().Take(fileDev, fileIno, mapProtection) : nullptr;
    if (!fileMap)
    {
        void* p = ::mmap(nullptr, kFileMap, mapProtection, MAP_SHARED | MAP_NORESERVE, fd, 0);
        fileMap = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    headMap = fileMap;
}

bool INDEX4::ReadPage(std::uint32_t offset, unsigned char* page)
{
    if (fileMap && std::uint64_t(offset) + kPage <= diskEnd)
    {
        std::memcpy(page, fileMap + offset, kPage);
        return true;
    }
    return ReadAt(fd, offset, page, kPage);
}

bool INDEX4::GrowTo(std::uint64_t end)
{
    if (end <= diskEnd)
        return true;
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

bool INDEX4::WritePage(std::uint32_t offset, const unsigned char* page)
{
    if (!fileMap || data->readOnly)
        return WriteAt(fd, offset, page, kPage);
    if (!GrowTo(std::uint64_t(offset) + kPage))
        return false;
    std::memcpy(fileMap + offset, page, kPage);
    return true;
}

bool INDEX4::HeadBytes(std::uint32_t offset, unsigned char* out, std::size_t size) const
{
    if (headMap && offset + size <= kHeadMap)
    {
        std::memcpy(out, headMap + offset, size);
        return true;
    }
    return ReadAt(fd, offset, out, size);
}

bool INDEX4::HeadStore(std::uint32_t offset, const unsigned char* bytes, std::size_t size)
{
    if (!Writable())
        return WriteAt(fd, offset, bytes, size);
    std::memcpy(fileMap + offset, bytes, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return true;
}

bool INDEX4::StoreSeq(std::uint32_t value)
{
    if (!Writable())
    {
        unsigned char bytes[4];
        PutLe32(bytes, value);
        return WriteAt(fd, kFactsSeq, bytes, 4);
    }
    __atomic_store_n(reinterpret_cast<std::uint32_t*>(fileMap + kFactsSeq), htole32(value), __ATOMIC_RELEASE);
    FullFence();
    return true;
}

void INDEX4::BeginChange()
{
    if (changeOpen || Alone(data) || data->serialDepth == 0 || data->readOnly)
        return;
    openSeq = SeqNow() | 1;
    if (StoreSeq(openSeq))
        changeOpen = true;
}

std::uint32_t INDEX4::SeqNow() const
{
    if (!headMap || !ours)
        return 1; // odd: never quiet
    return le32toh(__atomic_load_n(reinterpret_cast<const std::uint32_t*>(headMap + kFactsSeq), __ATOMIC_ACQUIRE));
}

bool INDEX4::InPlace() const
{
    std::uint64_t dev = 0, ino = 0;
    if (!PathIdentity(path, dev, ino))
        return true; // nothing else there to follow
    return dev == fileDev && ino == fileIno;
}

void INDEX4::Retire()
{
    // Odd for good: quiet readers of this file go to the lock, and follow.
    if (Writable())
        StoreSeq(SeqNow() | 1);
    changeOpen = false;
}

void INDEX4::EndChange()
{
    if (!changeOpen)
        return;
    changeOpen = false;
    StoreSeq(openSeq + 1);
}

std::uint32_t INDEX4::VersionNow() const
{
    return be32toh(__atomic_load_n(reinterpret_cast<const std::uint32_t*>(headMap + kHeadVersion), __ATOMIC_ACQUIRE));
}

void INDEX4::NoteSeq()
{
    seenSeq = SeqNow();
    seenValid = (seenSeq & 1) == 0 && dirtyNodes.empty() && !data->headerDirty && VersionHolds();
}

bool INDEX4::QuietStart()
{
    if (!seenValid || Alone(data) || data->lockedAll || !dirtyNodes.empty() || SeqNow() != seenSeq ||
        !VersionHolds())
        return false;
    quiet = true;
    bailed = false;
    return true;
}

bool INDEX4::QuietEnd()
{
    quiet = false;
    LoadFence();
    if (!bailed && SeqNow() == seenSeq && VersionHolds())
        return true;
    seenValid = false;
    unsigned char v[4];
    if (bailed || !HeadBytes(kHeadVersion, v, 4) || GetBe32(v) != version)
    {
        cache.clear();
        epoch = xbase::NewIndexEpoch();
    }
    DropReadCache(data);
    return false;
}

int INDEX4::Corrupt(const std::string& what)
{
    if (quiet)
    {
        bailed = true; // perhaps a page in the middle of a change: retried under the lock
        return e4index;
    }
    ++damage;
    return Fail(data, e4index, "index " + path + ": " + what);
}

Node* INDEX4::LoadPage(TAG4* tree, std::uint32_t offset)
{
    if (offset % kPage != 0 || offset < kTreeHeader || std::uint64_t(offset) + kPage > fileEnd)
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
    auto node = std::make_unique<Node>(tree->keyLen);
    node->offset = offset;
    node->attr = GetLe16(page);
    node->left = GetLe32(page + 4);
    node->right = GetLe32(page + 8);
    node->tree = tree;
    if (node->attr & ~kNodeKnown)
    {
        Corrupt("a node has unknown attributes");
        return nullptr;
    }
    if (!(node->Leaf() ? DecodeLeaf(page, *node) : DecodeInterior(page, *node)))
        return nullptr;
    Node* raw = node.get();
    Keep(std::move(node));
    return raw;
}

// A leaf's entries: bit-packed row numbers and counts from the front, the
// stored key bytes from the end backwards.
bool INDEX4::DecodeLeaf(const unsigned char* page, Node& node)
{
    TAG4* tree = node.tree;
    int keyLen = tree->keyLen;
    std::uint16_t n = GetLe16(page + 2);
    int recBits = page[kLeafRecBits], dupBits = page[kLeafDupBits], trailBits = page[kLeafTrailBits];
    int holding = page[kLeafHolding];
    std::size_t infoEnd = kLeafEntries + std::size_t(n) * std::size_t(holding);
    if (holding < 1 || holding > 8 || recBits + dupBits + trailBits > holding * 8 || recBits > 32 || dupBits > 8 ||
        trailBits > 8 || infoEnd > kPage)
        return Corrupt("a leaf's key layout is impossible"), false;
    std::size_t pos = kPage;
    if (keyLen < 1 || keyLen > kMaxKey)
        return Corrupt("a leaf's key length is impossible"), false;
    node.Reserve(n);
    const unsigned char* info8 = page + kLeafEntries;
    const std::uint64_t recMask = (std::uint64_t(1) << recBits) - 1;
    const unsigned dupMask = (1u << dupBits) - 1, trailMask = (1u << trailBits) - 1;
    for (unsigned i = 0; i < n; ++i, info8 += holding)
    {
        std::uint64_t info = 0;
        for (int b = 0; b < holding; ++b)
            info |= std::uint64_t(info8[b]) << (8 * b);
        std::uint32_t recno = std::uint32_t(info & recMask);
        int dup = int((info >> recBits) & dupMask);
        int trail = int((info >> (recBits + dupBits)) & trailMask);
        if (dup + trail > keyLen || (i == 0 && dup != 0))
            return Corrupt("a leaf key's counts are impossible"), false;
        std::size_t get = std::size_t(keyLen - dup - trail);
        if (pos < infoEnd + get)
            return Corrupt("a leaf's keys overlap its entries"), false;
        pos -= get;
        // Each key is built in its place over the one before it, whose
        // first bytes it shares.
        char* key = node.AppendSlot(recno);
        if (i > 0)
            std::memcpy(key, key - keyLen, std::size_t(dup));
        std::memcpy(key + dup, page + pos, get);
        std::memset(key + dup + get, tree->fill, std::size_t(trail));
        if (i > 0)
        {
            int c = CompareBytes(key - keyLen, key, std::size_t(keyLen));
            if (c > 0 || (c == 0 && node.Recno(i - 1) >= recno))
                return Corrupt("a leaf's keys are out of order"), false;
        }
        node.SetCounts(i, dup, trail);
        node.keyBytes += get;
        node.maxRec = std::max(node.maxRec, recno);
    }
    node.sizeKnown = true;
    return true;
}

// An interior node's entries: whole keys with row number and child.
bool INDEX4::DecodeInterior(const unsigned char* page, Node& node)
{
    int keyLen = node.tree->keyLen;
    std::uint16_t n = GetLe16(page + 2);
    std::size_t step = std::size_t(keyLen) + 8;
    if (n == 0 || kInteriorEntries + n * step > kPage)
        return Corrupt("an interior node's key count is impossible"), false;
    node.Reserve(n);
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned char* p = page + kInteriorEntries + i * step;
        node.Append(reinterpret_cast<const char*>(p), GetBe32(p + keyLen), GetBe32(p + keyLen + 4));
    }
    return true;
}

int INDEX4::Stored(const char* prev, const char* key, int keyLen, char fill)
{
    int dup = 0, trail = 0;
    Counts(prev, key, keyLen, fill, dup, trail);
    return keyLen - dup - trail;
}

std::size_t INDEX4::CountKey(Node& node, std::size_t i)
{
    TAG4* tree = node.tree;
    int dup = 0, trail = 0;
    Counts(i > 0 ? node.KeyData(i - 1) : nullptr, node.KeyData(i), tree->keyLen, tree->fill, dup, trail);
    node.SetCounts(i, dup, trail);
    return std::size_t(tree->keyLen - dup - trail);
}

void INDEX4::Measure(Node& node)
{
    node.keyBytes = 0;
    node.maxRec = 0;
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        node.keyBytes += Count(node, i);
        node.maxRec = std::max(node.maxRec, node.Recno(i));
    }
    node.sizeKnown = true;
}

void INDEX4::MeasureFrom(Node& node, std::size_t from)
{
    node.keyBytes = 0;
    node.maxRec = 0;
    const std::size_t keyLen = std::size_t(node.keyLen);
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        node.keyBytes += i < from ? keyLen - node.Dup(i) - node.Trail(i) : Count(node, i);
        node.maxRec = std::max(node.maxRec, node.Recno(i));
    }
    node.sizeKnown = true;
}

void INDEX4::Tally(Node& node)
{
    node.keyBytes = 0;
    node.maxRec = 0;
    const std::size_t keyLen = std::size_t(node.keyLen);
    for (std::size_t i = 0; i < node.Size(); ++i)
    {
        node.keyBytes += keyLen - node.Dup(i) - node.Trail(i);
        node.maxRec = std::max(node.maxRec, node.Recno(i));
    }
    node.sizeKnown = true;
}

void INDEX4::Inserted(Node& node, std::size_t pos)
{
    if (!node.sizeKnown)
        return Measure(node);
    int keyLen = node.tree->keyLen;
    std::size_t added = Count(node, pos);
    if (pos + 1 < node.Size())
    {
        // The key after keeps its trailing count; what it shares is now
        // counted against the new key.
        const int trail = node.Trail(pos + 1);
        const int before = node.Dup(pos + 1);
        const int dup = Shared(node.KeyData(pos), node.KeyData(pos + 1), keyLen - trail, keyLen);
        node.SetCounts(pos + 1, dup, trail);
        node.keyBytes = node.keyBytes + std::size_t(before) - std::size_t(dup);
    }
    node.keyBytes += added;
    node.maxRec = std::max(node.maxRec, node.Recno(pos));
}

bool INDEX4::Fits(TAG4* tree, Node& node)
{
    if (!node.Leaf())
        return kInteriorEntries + node.Size() * (std::size_t(tree->keyLen) + 8) <= kPage;
    if (!node.sizeKnown)
        Measure(node);
    return LayoutOf(node.maxRec, tree->keyLen, node.Size(), node.keyBytes).size <= kPage;
}

void INDEX4::Encode(TAG4* tree, const Node& node, unsigned char* page)
{
    std::memset(page, 0, kPage);
    PutLe16(page, node.attr);
    PutLe16(page + 2, std::uint16_t(node.Size()));
    PutLe32(page + 4, node.left);
    PutLe32(page + 8, node.right);
    int keyLen = tree->keyLen;
    if (!node.Leaf())
    {
        std::size_t step = std::size_t(keyLen) + 8;
        for (std::size_t i = 0; i < node.Size(); ++i)
        {
            unsigned char* p = page + kInteriorEntries + i * step;
            std::memcpy(p, node.KeyData(i), std::size_t(keyLen));
            PutBe32(p + keyLen, node.Recno(i));
            PutBe32(p + keyLen + 4, node.Child(i));
        }
        return;
    }
    // The counts a leaf keeps, or else one pass for them, which also gives
    // the layout (the same as Measure does).
    const std::size_t n = std::min<std::size_t>(node.Size(), kPage);
    std::uint8_t dups[kPage], trails[kPage];
    std::uint32_t maxRec = node.maxRec;
    std::size_t keyBytes = node.keyBytes;
    if (!node.sizeKnown)
    {
        maxRec = 0;
        keyBytes = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            int trail = 0, dup = 0;
            Counts(i > 0 ? node.KeyData(i - 1) : nullptr, node.KeyData(i), keyLen, tree->fill, dup, trail);
            dups[i] = std::uint8_t(dup);
            trails[i] = std::uint8_t(trail);
            keyBytes += std::size_t(keyLen - dup - trail);
            maxRec = std::max(maxRec, node.Recno(i));
        }
    }
    const LeafLayout l = LayoutOf(maxRec, keyLen, n, keyBytes);
    PutLeafLayout(page, l);
    const auto put = [&](auto dupAt, auto trailAt) {
        PutLeafEntries(
            page, l, n, [&](std::size_t i) { return node.Recno(i); }, dupAt, trailAt);
        std::size_t pos = kPage;
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t dup = dupAt(i), get = std::size_t(keyLen) - dup - trailAt(i);
            pos -= get;
            std::memcpy(page + pos, node.KeyData(i) + dup, get);
        }
    };
    if (node.sizeKnown)
        put([&](std::size_t i) { return node.Dup(i); }, [&](std::size_t i) { return node.Trail(i); });
    else
        put([&](std::size_t i) { return dups[i]; }, [&](std::size_t i) { return trails[i]; });
}

Node* INDEX4::NewNode(TAG4* tree, std::uint16_t attr)
{
    auto node = std::make_unique<Node>(tree->keyLen);
    node->offset = fileEnd;
    node->attr = attr;
    fileEnd += kPage;
    Node* raw = node.get();
    raw->tree = tree;
    Keep(std::move(node));
    MarkDirty(raw);
    return raw;
}

// Puts this engine's signature into a file another writer made, so that
// its facts (row count, change number) are kept from now on.
bool INDEX4::Claim()
{
    if (ours)
        return true;
    unsigned char zero[4] = {};
    if (!HeadStore(kFactsSeq, zero, 4) || !HeadStore(kFacts, kFactsSignature, sizeof kFactsSignature))
        return false;
    ours = true;
    return true;
}

void INDEX4::RowsAhead()
{
    // Another program's index (no facts) is checked against the rows at
    // every opening anyway; a temporary table is never opened again.
    if (rowsAheadMarked || !ours || data->readOnly || data->temporary)
        return;
    unsigned char pending = 0;
    if (!HeadBytes(kFactsPending, &pending, 1))
        return;
    pending |= kPendingRowsAhead;
    rowsAheadMarked = HeadStore(kFactsPending, &pending, 1);
}

int INDEX4::WriteDirty()
{
    if (data->readOnly)
        return r4success; // a read-only opening writes nothing, ever
    if (int rc = MergePending(); rc != r4success)
        return rc;
    // The rows go to the file before the index that names them.
    if (int rc = WriteHeldRows(data); rc != r4success)
        return rc;
    bool any = !dirtyNodes.empty() || std::any_of(tags.begin(), tags.end(), [](const auto& t) { return t->headDirty; });
    if (!data->headerDirty && !Alone(data))
        RefreshCount(data); // another connection may have appended
    std::uint32_t rows = std::uint32_t(data->count) + 1;
    if (!any && covered == rows && ours && !rowsAheadMarked)
        return r4success;
    if (!Claim())
        return Fail(data, e4write, "cannot write the index header");
    // A mark of rows ahead that this opening did not set was left by a
    // holder of every row that was killed: the index stays marked, to be
    // built again by the next opening.
    unsigned char was = 0;
    HeadBytes(kFactsPending, &was, 1);
    const unsigned char left = (was & kPendingRowsAhead) && !rowsAheadMarked ? kPendingRowsAhead : 0;
    // A write of nodes not inside a bracket (BeginChange) brackets itself.
    std::uint32_t odd = changeOpen ? openSeq : (SeqNow() | 1);
    if (any)
    {
        const unsigned char pending = kPendingNodes;
        if (!HeadStore(kFactsPending, &pending, 1) || !StoreSeq(odd))
            return Fail(data, e4write, "cannot mark the index as changing");
    }
    if (int rc = WriteNodes(); rc != r4success)
        return rc;
    // The version (only when nodes were written), the row count and the
    // cleared mark, then the change number when this write opened it. A
    // write of the row count alone leaves the version as it is: this
    // opening's version may be older than the file's when it changed no
    // node, and writing it back would move the file's version backwards,
    // so that an opening still at that older version would take its older
    // idea of the file's length for current.
    unsigned char bytes[4];
    bool written = true;
    if (any)
    {
        ++version;
        PutBe32(bytes, version);
        written = HeadStore(kHeadVersion, bytes, 4);
    }
    PutLe32(bytes, rows);
    written = written && HeadStore(kFactsRows, bytes, 4) && HeadStore(kFactsPending, &left, 1);
    if (written && any && !changeOpen)
        written = StoreSeq(odd + 1);
    if (!written)
        return Fail(data, e4write, "cannot write the index version");
    covered = rows;
    rowsAheadMarked = false;
    return r4success;
}

// Writes the changed nodes and tag roots.
int INDEX4::WriteNodes()
{
    unsigned char page[kPage];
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
        PutLe32(head, tag->root);
        if (!HeadStore(tag->header + kHeadRoot, head, 4))
            return Fail(data, e4write, "cannot write an index header");
        tag->headDirty = false;
    }
    return r4success;
}

int INDEX4::Fit(DATA4*, std::string& why)
{
    Revalidate(true);
    unsigned char facts[kTreeHeader - kFacts];
    if (!HeadBytes(kFacts, facts, sizeof facts))
    {
        why = "cannot read the index header of " + path;
        return r4noOpen;
    }
    ours = std::memcmp(facts, kFactsSignature, sizeof kFactsSignature) == 0;
    covered = ours ? GetLe32(facts + (kFactsRows - kFacts)) : 0;
    // Nodes half written, or a row written and its keys not yet: a writer
    // marks the change number odd before either, and even once both are in
    // the files, so an odd one under the lock is a writer that was killed,
    // unless the lock is this connection's own change (a replacement
    // following its files again).
    const bool ownChange = data->serialDepth > 0 && data->serialType == F_WRLCK;
    const bool oddSeq = (GetLe32(facts + (kFactsSeq - kFacts)) & 1) != 0;
    const unsigned char pending = facts[kFactsPending - kFacts];
    if (ours && ((pending & ~kPendingRowsAhead) != 0 || (oddSeq && !ownChange)))
    {
        why = "the index " + path + " was left in the middle of a change";
        return r4noOpen;
    }
    // Rows a writer holding its index changes back put in the table, and it
    // was killed before the changes followed (unless it still holds every
    // row: it writes them at its unlock).
    if (ours && (pending & kPendingRowsAhead) && !Alone(data) && !data->lockedAll && !EveryRowHeldElsewhere(data->fd))
    {
        why = "the index " + path + " is older than its table (a writer holding back its changes was stopped)";
        return r4noOpen;
    }
    // Rows another program appended, or an index another program wrote:
    // the tags are checked against the rows.
    if (covered == 0 || covered - 1 != std::uint32_t(data->count))
        return kUnchecked;
    return r4success;
}

void INDEX4::Revalidate(bool force)
{
    if ((!force && (Alone(data) || data->lockedAll)) || !dirtyNodes.empty() || pendingCount > 0)
        return; // nobody else changes the file, or changes of ours wait
    unsigned char v[4];
    if (!HeadBytes(kHeadVersion, v, 4))
        return;
    // Every write of nodes moves the version on.
    std::uint32_t onDisk = GetBe32(v);
    if (onDisk == version)
        return;
    std::int64_t size = FileSize(fd);
    // Rows read at a change number that still holds may be older than
    // another program's change, which moved the version alone (rows read at
    // an older change number are not served anyway).
    ForgetRowsRead(data);
    version = onDisk;
    unsigned char signature[sizeof kFactsSignature];
    ours = HeadBytes(kFacts, signature, sizeof signature) && std::memcmp(signature, kFactsSignature, sizeof signature) == 0;
    fileEnd = std::uint32_t(size);
    diskEnd = std::uint64_t(std::max<std::int64_t>(size, 0));
    cache.clear();
    epoch = xbase::NewIndexEpoch();
    for (auto& tag : tags)
    {
        unsigned char head[4];
        if (ReadAt(fd, tag->header, head, 4))
            tag->root = GetLe32(head);
    }
}

