// The record buffer: moving, reading, appending, writing, deleting, zap, pack.
#include "Internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

using namespace xbase;

namespace
{

bool Writable(DATA4* data)
{
    if (data->readOnly)
    {
        Fail(data, e4write, "the table is open read-only");
        return false;
    }
    return true;
}

void StampRow(DATA4* data)
{
    if (data->autoStampField && data->autoStampOn)
    {
        long day = 0, ms = 0;
        date4timeNow(&day, &ms);
        f4assignDateTime(data->autoStampField, day, ms);
    }
}

int WriteRecordBytes(DATA4* data, long recNo, bool withMarker)
{
    // A new row leaves the rows read before as they were: the rows held in
    // blocks stay (the block the new row joins reads it when it is asked for).
    if (withMarker)
    {
        auto blocks = std::move(data->rowBlocks);
        DropReadCache(data);
        data->rowBlocks = std::move(blocks);
    }
    else
        DropReadCache(data);
    if (!withMarker)
        ++data->rewrites;
    // An existing row may be read meanwhile by a connection that does not
    // wait for the serialising lock; a new one is not named by any index yet.
    if (!withMarker && data->index)
        data->index->BeginChange();
    std::uint64_t offset = data->headerLen + std::uint64_t(recNo - 1) * data->recLen;
    // Nobody else appends or reads past the counted rows while the count is
    // held back: a run of new rows goes to the file in one write.
    if (withMarker && Buffered(data))
    {
        constexpr std::size_t kHeldRowBytes = std::size_t(1) << 20;
        if (!data->heldRows.empty() && recNo != data->heldFirst + long(data->heldRows.size() / data->recLen))
            if (int rc = WriteHeldRows(data); rc != r4success)
                return rc;
        if (data->heldRows.empty())
            data->heldFirst = recNo;
        data->heldRows.insert(data->heldRows.end(), data->record.begin(), data->record.end());
        return data->heldRows.size() >= kHeldRowBytes ? WriteHeldRows(data) : r4success;
    }
    // A row written now may name a memo whose block the memo file's header
    // does not count yet.
    if (!data->memo.WriteHeldHeader())
        return Fail(data, e4write, "cannot write the memo file's header");
    if (withMarker)
    {
        // The row and the end marker after it in one write.
        data->record.push_back(static_cast<char>(kEofMarker));
        bool written = WriteAt(data->fd, offset, data->record.data(), data->record.size());
        data->record.pop_back();
        if (!written)
            return Fail(data, e4write, "cannot write row " + std::to_string(recNo));
        return r4success;
    }
    std::size_t first = rowWriteHook ? data->record.size() / 2 : 0;
    if (first > 0)
    {
        if (!WriteAt(data->fd, offset, data->record.data(), first))
            return Fail(data, e4write, "cannot write row " + std::to_string(recNo));
        rowWriteHook(data, recNo);
    }
    if (!WriteAt(data->fd, offset + first, data->record.data() + first, data->record.size() - first))
        return Fail(data, e4write, "cannot write row " + std::to_string(recNo));
    return r4success;
}

int WriteMemos(DATA4* data)
{
    for (FIELD4* field : MemoColumns(data))
    {
        if (!field->memoChanged)
            continue;
        std::uint32_t block = 0;
        int rc = data->memo.Write(MemoBlock(field), field->memo, field->type == 'M', block,
                                  /*alone=*/Buffered(data));
        if (rc != r4success)
            return Fail(data, rc, "cannot write a memo of column " + field->name);
        SetMemoBlock(field, block);
        field->memoChanged = false;
    }
    return r4success;
}


} // namespace

namespace xbase
{

void PositionNowhere(DATA4* data)
{
    data->recNo = 0;
    data->changed = false;
    data->appending = false;
    data->atBof = false;
    data->atEof = false;
    BlankBuffer(data);
}

void (*rowWriteHook)(DATA4* data, long recNo) = nullptr;

std::uint32_t MemoBlock(const FIELD4* field)
{
    const auto* p = reinterpret_cast<const unsigned char*>(field->data->record.data() + field->offset);
    if (field->len == 4)
        return GetLe32(p);
    // An old layout keeps the block number as decimal text.
    std::uint32_t value = 0;
    for (int i = 0; i < field->len; ++i)
        if (p[i] >= '0' && p[i] <= '9')
            value = value * 10 + (p[i] - '0');
    return value;
}

void SetMemoBlock(FIELD4* field, std::uint32_t block)
{
    auto* p = reinterpret_cast<unsigned char*>(field->data->record.data() + field->offset);
    if (field->len == 4)
    {
        PutLe32(p, block);
        return;
    }
    std::string text = block ? std::to_string(block) : std::string();
    std::memset(p, ' ', std::size_t(field->len));
    if (text.size() <= std::size_t(field->len))
        std::memcpy(p + field->len - text.size(), text.data(), text.size());
}

void ResetMemoState(DATA4* data)
{
    if (!data->memoHeld)
        return;
    data->memoHeld = false;
    // Only memo columns ever hold memo state.
    for (FIELD4* field : MemoColumns(data))
    {
        field->memoLoaded = false;
        field->memoChanged = false;
        field->memo.clear();
    }
}

void BlankBuffer(DATA4* data)
{
    bool changed = data->changed;
    if (!data->record.empty() && data->blankRecord.size() == data->record.size())
    {
        // The bytes as the blanking of each column leaves them, and the memo
        // state it leaves (an empty memo, loaded and unchanged).
        std::memcpy(data->record.data(), data->blankRecord.data(), data->record.size());
        const std::vector<FIELD4*>& memos = MemoColumns(data);
        for (FIELD4* field : memos)
        {
            field->memo.clear();
            field->memoLoaded = true;
            field->memoChanged = false;
        }
        data->memoHeld = !memos.empty();
        data->record[0] = kLiveMark;
        data->changed = changed;
        return;
    }
    else
    {
        std::fill(data->record.begin(), data->record.end(), ' ');
        for (auto& field : data->systemFields)
            f4blank(field.get());
        for (auto& field : data->fields)
            f4blank(field.get());
        data->blankRecord = data->record;
    }
    ResetMemoState(data);
    for (FIELD4* field : MemoColumns(data))
    {
        field->memoLoaded = true;
        data->memoHeld = true;
    }
    data->record[0] = kLiveMark;
    data->changed = changed;
}

// Fills the read cache with the rows from recNo on; false when the rows
// cannot be read.
bool FillReadCache(DATA4* data, long recNo)
{
    // The context's cache size sets the bytes read at once (64 KiB unless set).
    long bytes = data->code->cacheSize > 0 ? std::min(data->code->cacheSize, long(1) << 28) : long(1) << 16;
    long rows = std::min(std::max(1L, bytes / long(data->recLen)), RowsInFile(data) - recNo + 1);
    if (rows < 1)
        return false;
    data->readCache.resize(std::size_t(rows) * data->recLen);
    if (!ReadAt(data->fd, data->headerLen + std::uint64_t(recNo - 1) * data->recLen, data->readCache.data(),
                data->readCache.size()))
    {
        DropReadCache(data);
        return false;
    }
    data->cacheFirst = recNo;
    data->cacheRows = rows;
    return true;
}

namespace
{

// Mappings of closed tables' rows kept for the next opening, within a
// bound: a fresh mapping costs a page fault, huge-page compaction and
// zeroing per page on its first walk, which took most of that walk's time.
// Their old bytes are never read: a block is read again before its rows are
// served.
class ArenaPool
{
public:
    // Never destroyed: a table closed by another object's destructor at
    // the process's end still gives its mapping back here.
    static ArenaPool& Instance()
    {
        static ArenaPool* const pool = new ArenaPool;
        return *pool;
    }

    // A mapping of at least size bytes (size a multiple of 2 MiB): a kept
    // one at most twice as large, else a new one; null when none can be had.
    char* Take(std::size_t& size)
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (auto it = kept_.begin(); it != kept_.end(); ++it)
                if (it->size >= size && it->size <= 2 * size)
                {
                    char* arena = it->arena;
                    size = it->size;
                    keptBytes_ -= it->size;
                    kept_.erase(it);
                    return arena;
                }
        }
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        ::madvise(p, size, MADV_HUGEPAGE);
        return static_cast<char*>(p);
    }

    // Keeps a mapping for the next Take, the oldest kept ones given back to
    // the system beyond the bound.
    void Give(char* arena, std::size_t size)
    {
        std::vector<Kept> dropped;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (size <= kKeptBytes)
            {
                kept_.push_back({arena, size});
                keptBytes_ += size;
                arena = nullptr;
            }
            while (keptBytes_ > kKeptBytes || kept_.size() > kKeptArenas)
            {
                dropped.push_back(kept_.front());
                keptBytes_ -= kept_.front().size;
                kept_.erase(kept_.begin());
            }
        }
        if (arena)
            ::munmap(arena, size);
        for (const Kept& k : dropped)
            ::munmap(k.arena, k.size);
    }

    ArenaPool(const ArenaPool&) = delete;
    ArenaPool& operator=(const ArenaPool&) = delete;

private:
    ArenaPool() = default;

    struct Kept
    {
        char* arena;
        std::size_t size;
    };
    static constexpr std::size_t kKeptBytes = std::size_t(128) << 20;
    static constexpr std::size_t kKeptArenas = 4;
    std::mutex lock_;
    std::vector<Kept> kept_; // oldest first
    std::size_t keptBytes_ = 0;
};

char* TakeArena(std::size_t& size) { return ArenaPool::Instance().Take(size); }
void GiveArena(char* arena, std::size_t size) { ArenaPool::Instance().Give(arena, size); }

} // namespace

// The rows held for moves through a tag: one anonymous mapping in the
// file's row order (huge pages asked for, so that rows met in no order of
// the file cost few address translations), filled in blocks of a power of
// two rows; per block the rows read and the change number they were read at.
class RowBlocks
{
public:
    RowBlocks(std::size_t recLen, std::size_t rows)
    {
        shift_ = 0;
        while ((std::size_t(2) << shift_) * recLen <= kBlockBytes)
            ++shift_;
        recLen_ = recLen;
        std::size_t blocks = (rows + (std::size_t(1) << shift_) - 1) >> shift_;
        size_ = ((blocks << shift_) * recLen + kHuge - 1) / kHuge * kHuge;
        arena_ = TakeArena(size_);
        if (!arena_)
            return;
        seq_.assign(blocks, 0);
        rows_.assign(blocks, 0);
    }
    ~RowBlocks()
    {
        if (arena_)
            GiveArena(arena_, size_);
    }
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;

    bool Usable() const { return arena_ != nullptr; }
    // True when row recNo (1-based) has a place here.
    bool Holds(long recNo) const { return std::size_t(recNo - 1) >> shift_ < seq_.size(); }
    // The row's bytes when its block was read at seq and reaches it.
    const char* Row(long recNo, std::uint32_t seq) const
    {
        std::size_t i = std::size_t(recNo - 1), b = i >> shift_;
        if (b >= seq_.size() || rows_[b] <= (i & ((std::size_t(1) << shift_) - 1)) || seq_[b] != seq)
            return nullptr;
        return arena_ + i * recLen_;
    }
    // Reads the block of row recNo (its rows up to count) at seq. While
    // nobody else changes the rows (kAnySeq), the rows of the block read
    // before stay and only the rows appended after them are read. A block
    // met right after the one before it was read whole (a walk in record
    // order) is read with the blocks after it that are not held, up to
    // kRunBytes at once.
    const char* Fill(int fd, std::uint64_t headerLen, long recNo, long count, std::uint32_t seq)
    {
        const std::size_t per = std::size_t(1) << shift_;
        std::size_t i = std::size_t(recNo - 1), b = i >> shift_;
        std::size_t first = b << shift_;
        std::size_t n = std::min(per, std::size_t(count) - first);
        std::size_t have = seq == DATA4::kAnySeq && seq_[b] == seq ? std::min<std::size_t>(rows_[b], n) : 0;
        rows_[b] = std::uint32_t(have);
        if (have == n)
            return i - first < have ? arena_ + i * recLen_ : nullptr;
        std::size_t last = b; // the last block read with this one
        if (have == 0 && n == per && b > 0 && Whole(b - 1, seq))
            while (last + 1 < seq_.size() && (last + 1 - b + 1) * per * recLen_ <= kRunBytes &&
                   ((last + 1) << shift_) < std::size_t(count) && !Whole(last + 1, seq))
                ++last;
        const std::size_t end = std::min((last + 1) << shift_, std::size_t(count)); // rows read: up to end
        if (!ReadAt(fd, headerLen + (first + have) * recLen_, arena_ + (first + have) * recLen_,
                    (end - first - have) * recLen_))
        {
            rows_[b] = 0;
            return nullptr;
        }
        for (std::size_t k = b; k <= last; ++k)
        {
            rows_[k] = std::uint32_t(std::min(per, end - (k << shift_)));
            seq_[k] = seq;
        }
        return arena_ + i * recLen_;
    }
    // Forgets what the block of row recNo holds (read while a change began).
    void Forget(long recNo)
    {
        std::size_t b = std::size_t(recNo - 1) >> shift_;
        if (b < rows_.size())
            rows_[b] = 0;
    }
    // Forgets every block; the memory stays for the next reads.
    void ForgetAll() { std::fill(rows_.begin(), rows_.end(), 0u); }

private:
    // Every row of block b, read at seq.
    bool Whole(std::size_t b, std::uint32_t seq) const { return seq_[b] == seq && rows_[b] == std::uint32_t(1) << shift_; }

    // A block costs about one system call when it is met alone (the rows a
    // search reads lie far apart); rows met in record order are read in runs.
    static constexpr std::size_t kBlockBytes = std::size_t(8) << 10;
    static constexpr std::size_t kRunBytes = std::size_t(64) << 10;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    char* arena_ = nullptr;
    std::size_t size_ = 0, recLen_ = 0, shift_ = 0;
    std::vector<std::uint32_t> seq_, rows_;
};

void RowBlocksFree::operator()(RowBlocks* blocks) const { delete blocks; }

namespace
{

constexpr std::size_t kRowBlocksHeld = std::size_t(256) << 20; // at most per table, unless the cache size is larger
constexpr std::size_t kAheadBytes = std::size_t(1) << 16;     // rows read at once by a walk in record order

// Serves row recNo from the rows read ahead at change number seq (even, or
// kAnySeq while nobody else changes the rows), reading them from recNo on
// when it ends a run of rows read in order; false when the row is left to a read
// of its own (rows met in no order are read one by one, not 64 KiB each).
bool ReadAhead(DATA4* data, long recNo, char* out, std::uint32_t seq)
{
    const long last = data->lastRead;
    data->lastRead = recNo;
    data->inOrder = recNo == last + 1 ? data->inOrder + 1 : 1;
    if ((seq & 1) && seq != DATA4::kAnySeq)
        return false;
    if (data->aheadRows > 0 && data->aheadSeq == seq && recNo >= data->aheadFirst &&
        recNo < data->aheadFirst + data->aheadRows)
    {
        std::memcpy(out, data->ahead.data() + std::size_t(recNo - data->aheadFirst) * data->recLen, data->recLen);
        return true;
    }
    if (recNo != last + 1 || data->inOrder < DATA4::kAheadAfter || recNo > RowsInFile(data))
        return false;
    const long rows = std::min(long(kAheadBytes / data->recLen), RowsInFile(data) - recNo + 1);
    if (rows < 2)
        return false;
    data->aheadRows = 0;
    data->ahead.resize(std::size_t(rows) * data->recLen);
    if (!ReadAt(data->fd, data->headerLen + std::uint64_t(recNo - 1) * data->recLen, data->ahead.data(),
                data->ahead.size()))
        return false;
    // Kept only when no change began meanwhile; the row itself is as good
    // as a read of its own at this moment either way.
    LoadFence();
    if (seq == DATA4::kAnySeq || (data->index && data->index->ChangeNumber() == seq))
    {
        data->aheadFirst = recNo;
        data->aheadRows = rows;
        data->aheadSeq = seq;
    }
    std::memcpy(out, data->ahead.data(), data->recLen);
    return true;
}

// A row on its own, or through the rows read ahead or lately.
bool ReadOneRow(DATA4* data, long recNo, char* out, std::uint32_t seq)
{
    if (ReadAhead(data, recNo, out, seq))
        return true;
    // Only an even change number says that nothing is being changed.
    const bool keep = (seq & 1) == 0 && data->index;
    if (keep && data->recentSeq == seq)
        if (const std::uint32_t* at = data->recentAt.Find(recNo))
        {
            std::memcpy(out, data->recent.data() + *at, data->recLen);
            return true;
        }
    if (!ReadAt(data->fd, data->headerLen + std::uint64_t(recNo - 1) * data->recLen, out, data->recLen))
        return false;
    // Kept only when no change began meanwhile, as the rows read ahead.
    LoadFence();
    if (!keep || data->index->ChangeNumber() != seq)
        return true;
    if (data->recentSeq != seq)
    {
        data->recent.clear();
        data->recentAt.Clear();
        data->recentSeq = seq;
    }
    if (data->recent.size() + data->recLen <= DATA4::kRecentBytes &&
        data->recentAt.Insert(recNo, std::uint32_t(data->recent.size())))
        data->recent.insert(data->recent.end(), out, out + data->recLen);
    return true;
}

// Serves a row from its block, reading the block when it is missing, was
// read at another change number, or ends before the row.
bool ReadThroughBlocks(DATA4* data, long recNo, char* out, std::uint32_t seq)
{
    RowBlocks* blocks = data->rowBlocks.get();
    if (!blocks || !blocks->Holds(recNo))
    {
        std::size_t limit = std::max<std::size_t>(kRowBlocksHeld, std::size_t(std::max(data->code->cacheSize, 0L)));
        std::size_t rows = std::size_t(data->count) + std::size_t(data->count) / 2 + 1;
        if (rows * data->recLen > limit || recNo > data->count)
            return ReadOneRow(data, recNo, out, seq);
        data->rowBlocks.reset(new RowBlocks(data->recLen, rows));
        blocks = data->rowBlocks.get();
        if (!blocks->Usable())
        {
            data->rowBlocks.reset();
            return ReadOneRow(data, recNo, out, seq);
        }
    }
    const char* row = blocks->Row(recNo, seq);
    if (!row)
    {
        row = recNo <= RowsInFile(data) ? blocks->Fill(data->fd, data->headerLen, recNo, RowsInFile(data), seq)
                                        : nullptr;
        if (!row)
            return false;
        std::memcpy(out, row, data->recLen);
        // Kept only when no change began meanwhile; the row itself is as
        // good as a read of its own at this moment either way.
        LoadFence();
        if (seq != DATA4::kAnySeq && (!data->index || data->index->ChangeNumber() != seq))
            blocks->Forget(recNo);
        return true;
    }
    std::memcpy(out, row, data->recLen);
    return true;
}

} // namespace

void ForgetRowsRead(DATA4* data)
{
    std::unique_ptr<RowBlocks, RowBlocksFree> blocks = std::move(data->rowBlocks);
    DropReadCache(data);
    if (blocks)
        blocks->ForgetAll();
    data->rowBlocks = std::move(blocks);
}

// Copies row recNo from the rows held back; false when it is not held.
bool ReadHeldRow(const DATA4* data, long recNo, char* out)
{
    if (data->heldRows.empty() || recNo < data->heldFirst)
        return false;
    const std::size_t at = std::size_t(recNo - data->heldFirst) * data->recLen;
    if (at + data->recLen > data->heldRows.size())
        return false;
    std::memcpy(out, data->heldRows.data() + at, data->recLen);
    return true;
}

int WriteHeldRows(DATA4* data)
{
    // The memo file's header counts every memo the rows name before they go.
    const bool memoHeader = data->memo.WriteHeldHeader();
    if (data->heldRows.empty())
        return memoHeader ? r4success : Fail(data, e4write, "cannot write the memo file's header");
    if (!memoHeader)
    {
        data->heldRows.clear();
        data->count = std::min(data->count, data->heldFirst - 1);
        return Fail(data, e4write, "cannot write the memo file's header before the rows from row " +
                                       std::to_string(data->heldFirst));
    }
    const std::uint64_t offset = data->headerLen + std::uint64_t(data->heldFirst - 1) * data->recLen;
    data->heldRows.push_back(static_cast<char>(kEofMarker));
    const bool written = WriteAt(data->fd, offset, data->heldRows.data(), data->heldRows.size());
    data->heldRows.clear();
    if (!written)
    {
        // The rows are not in the file: the count the header will get says so.
        data->count = std::min(data->count, data->heldFirst - 1);
        return Fail(data, e4write, "cannot write the rows from row " + std::to_string(data->heldFirst));
    }
    return r4success;
}

bool ReadRowBytes(DATA4* data, long recNo, char* out)
{
    if (ReadHeldRow(data, recNo, out))
        return true;
    bool cached = recNo >= data->cacheFirst && recNo < data->cacheFirst + data->cacheRows;
    if (data->readBuffering && (cached || FillReadCache(data, recNo)))
    {
        std::memcpy(out, data->readCache.data() + std::size_t(recNo - data->cacheFirst) * data->recLen, data->recLen);
        return true;
    }
    // Nobody else changes the rows: blocks serve until this table writes.
    if (Alone(data) || data->lockedAll)
        return ReadThroughBlocks(data, recNo, out, DATA4::kAnySeq);
    // Others may: blocks serve while the index's change number is the one
    // they were read at (only an even one says that nothing is changing).
    const std::uint32_t seq = data->index ? data->index->ChangeNumber() : 1;
    if (seq & 1)
        return ReadOneRow(data, recNo, out, seq);
    return ReadThroughBlocks(data, recNo, out, seq);
}

void PrefetchRow(const DATA4* data, long recNo, std::uint32_t seq)
{
    if (!data->rowBlocks)
        return;
    if (const char* row = data->rowBlocks->Row(recNo, seq))
    {
        __builtin_prefetch(row);
        __builtin_prefetch(row + data->recLen - 1);
    }
}

void PrefetchWholeRow(const DATA4* data, long recNo)
{
    if (!data->rowBlocks || data->readBuffering || recNo < 1)
        return;
    // The change number a read of the row would trust its block at.
    const std::uint32_t seq = Alone(data) || data->lockedAll ? DATA4::kAnySeq
                              : data->index                  ? data->index->ChangeNumber()
                                                             : 1;
    if (const char* row = data->rowBlocks->Row(recNo, seq))
    {
        constexpr std::size_t kLine = 64;
        for (std::size_t at = 0; at < data->recLen; at += kLine)
            __builtin_prefetch(row + at);
        __builtin_prefetch(row + data->recLen - 1);
    }
}

bool ReadRowAt(DATA4* data, long recNo, char* out, std::uint32_t seq)
{
    if (ReadHeldRow(data, recNo, out))
        return true;
    if (data->readBuffering || Alone(data) || data->lockedAll)
        return ReadRowBytes(data, recNo, out);
    return ReadThroughBlocks(data, recNo, out, seq);
}

int ReadRecord(DATA4* data, long recNo)
{
    ResetMemoState(data);
    if (!ReadRowBytes(data, recNo, data->record.data()))
    {
        BlankBuffer(data);
        return Fail(data, e4read, "cannot read row " + std::to_string(recNo));
    }
    data->recNo = recNo;
    data->changed = false;
    data->appending = false;
    return r4success;
}

int WriteRow(DATA4* data, long recNo)
{
    if (!Writable(data))
        return e4write;
    SerialLock serial(data, true);
    if (serial.Result() != r4success)
        return serial.Result();
    if (int rc = CheckRowFree(data, recNo); rc != r4success)
        return rc;
    if (recNo > RowsInFile(data))
        if (int rc = WriteHeldRows(data); rc != r4success)
            return rc;
    std::vector<char> old;
    if (data->index)
    {
        old.resize(data->recLen);
        if (!ReadAt(data->fd, data->headerLen + std::uint64_t(recNo - 1) * data->recLen, old.data(), old.size()))
            return Fail(data, e4read, "cannot read row " + std::to_string(recNo));
    }
    StampRow(data);
    if (data->index)
        if (int rc = data->index->CheckWrite(data, recNo, old); rc != r4success)
        {
            // The refused change is dropped, so that the table can still move.
            if (rc == r4unique && recNo == data->recNo)
                ReadRecord(data, recNo);
            return rc;
        }
    {
        // Other connections may be reading this row without the lock: even
        // a writer whose other changes are held back (holding every row)
        // overwrites it inside the lock and the change-number bracket.
        SerialLock bracket(data, true, /*flushing=*/Buffered(data));
        if (int rc = WriteMemos(data); rc != r4success)
            return rc;
        // The row goes to the file now, its keys with the held changes.
        if (Buffered(data) && data->index)
            data->index->RowsAhead();
        if (int rc = WriteRecordBytes(data, recNo, false); rc != r4success)
            return rc;
    }
    data->changed = false;
    if (data->index)
        return data->index->Written(data, recNo, old);
    return r4success;
}

int FlushRecord(DATA4* data)
{
    if (!data->changed)
        return r4success;
    if (data->appending)
    {
        // An append that was started but not finished is dropped.
        data->appending = false;
        data->changed = false;
        return r4success;
    }
    if (data->recNo < 1 || data->recNo > data->count)
    {
        data->changed = false;
        return r4success;
    }
    return WriteRow(data, data->recNo);
}

} // namespace xbase

long d4recCount(DATA4* data)
{
    if (!data)
        return -1;
    FollowIfRetired(data);
    return RefreshCount(data);
}

long d4recNo(DATA4* data) { return data ? data->recNo : -1; }

int d4eof(DATA4* data) { return data ? (data->atEof ? 1 : 0) : 1; }

int d4bof(DATA4* data) { return data ? (data->atBof ? 1 : 0) : 1; }

int d4changed(DATA4* data) { return data && data->changed ? 1 : 0; }

int d4go(DATA4* data, long recNo)
{
    if (!data)
        return e4parmNull;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    FollowIfRetired(data);
    if (recNo > data->count)
        RefreshCount(data);
    if (recNo < 1 || recNo > data->count)
        return r4entry;
    data->atEof = false;
    data->atBof = false;
    return ReadRecord(data, recNo);
}

void d4prefetch(DATA4* data, long recNo)
{
    if (data && recNo >= 1 && recNo <= data->count)
        PrefetchWholeRow(data, recNo);
}

int xbase::GoRow(DATA4* data, long recNo)
{
    if (recNo > data->count)
        RefreshCount(data);
    if (recNo < 1 || recNo > data->count)
        return Fail(data, e4index, "the index names row " + std::to_string(recNo) + " outside the table");
    data->atEof = false;
    data->atBof = false;
    return ReadRecord(data, recNo);
}

int xbase::GoEof(DATA4* data)
{
    data->recNo = data->count + 1;
    data->atEof = true;
    data->changed = false;
    data->appending = false;
    BlankBuffer(data);
    return r4eof;
}

int d4top(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    if (data->selected)
        return TagTop(data);
    FollowIfRetired(data);
    RefreshCount(data);
    data->atBof = false;
    if (data->count == 0)
    {
        data->atBof = true;
        return GoEof(data);
    }
    data->atEof = false;
    return ReadRecord(data, 1);
}

int d4bottom(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    if (data->selected)
        return TagBottom(data);
    FollowIfRetired(data);
    RefreshCount(data);
    data->atBof = false;
    if (data->count == 0)
    {
        data->atBof = true;
        return GoEof(data);
    }
    data->atEof = false;
    return ReadRecord(data, data->count);
}

int d4skip(DATA4* data, long count)
{
    if (!data)
        return e4parmNull;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    if (data->selected)
        return TagSkip(data, count);
    FollowIfRetired(data);
    RefreshCount(data);
    long from = data->recNo;
    if (from < 1 && count > 0)
        from = 0;
    long target = from + count;
    if (target > data->count)
        return GoEof(data);
    data->atEof = false;
    if (target < 1)
    {
        data->atBof = true;
        if (data->count == 0)
            return GoEof(data);
        int rc = ReadRecord(data, 1);
        return rc < 0 ? rc : r4bof;
    }
    data->atBof = false;
    return ReadRecord(data, target);
}

int d4deleted(DATA4* data) { return data && data->record[0] == kDeletedMark ? 1 : 0; }

void d4delete(DATA4* data)
{
    if (!data || data->record[0] == kDeletedMark)
        return;
    data->record[0] = kDeletedMark;
    data->changed = true;
}

void d4recall(DATA4* data)
{
    if (!data || data->record[0] != kDeletedMark)
        return;
    data->record[0] = kLiveMark;
    data->changed = true;
}

int d4appendStart(DATA4* data, int useMemoEntries)
{
    (void)useMemoEntries; // a new row never shares memo blocks with another
    if (!data)
        return e4parmNull;
    if (!Writable(data))
        return e4write;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    // The memos of the current row are carried over as new memos.
    for (FIELD4* field : MemoColumns(data))
    {
        if (!field->memoLoaded)
            f4memoPtr(field);
        SetMemoBlock(field, 0);
        field->memoChanged = !field->memo.empty();
    }
    data->appending = true;
    data->changed = true;
    data->atEof = false;
    data->atBof = false;
    return r4success;
}

void d4blank(DATA4* data)
{
    if (!data)
        return;
    bool appending = data->appending;
    BlankBuffer(data);
    data->appending = appending;
    data->changed = true;
}

int d4append(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (!data->appending)
        return Fail(data, e4info, "d4append without d4appendStart");
    if (!Writable(data))
        return e4write;
    SerialLock serial(data, true);
    if (serial.Result() != r4success)
        return serial.Result();
    if (!Buffered(data))
        if (int rc = WriteHeldRows(data); rc != r4success)
            return rc;
    RefreshCount(data);
    // Rows held back from the header by another connection's buffering are
    // in the file already: a new row goes after every row the file holds.
    if (!Alone(data) && !data->lockedAll)
    {
        std::int64_t size = FileSize(data->fd);
        if (size > std::int64_t(data->headerLen))
            data->count = std::max(data->count, long((size - data->headerLen) / data->recLen));
    }
    long recNo = data->count + 1;
    std::uint64_t nextId = 0;
    if (data->autoIncField && data->autoIncOn)
    {
        nextId = AutoIncCounter(data);
        if (nextId == 0)
            nextId = 1;
        f4assignDouble(data->autoIncField, static_cast<double>(nextId));
    }
    StampRow(data);
    if (data->index)
        if (int rc = data->index->CheckAppend(data); rc != r4success)
            return rc; // the row is not written
    // The counter moves on before the row is written, so that a writer
    // killed in between leaves a gap in the numbers, never a number twice.
    if (nextId != 0)
        if (int rc = AdvanceAutoIncCounter(data, nextId + 1); rc != r4success)
            return rc;
    if (int rc = WriteMemos(data); rc != r4success)
        return rc;
    if (int rc = WriteRecordBytes(data, recNo, true); rc != r4success)
        return rc;
    data->count = recNo;
    // With a shared index the count is written at once: other connections
    // must never meet keys of rows that the header does not count.
    if (data->writeBuffering && (!data->index || Buffered(data)))
        data->headerDirty = true; // counted in the file at the next flush
    else if (int rc = WriteHeader(data); rc != r4success)
        return rc;
    data->recNo = recNo;
    data->appending = false;
    data->changed = false;
    data->atEof = false;
    if (data->index)
        return data->index->Appended(data, recNo);
    return r4success;
}

int d4write(DATA4* data, long recNo)
{
    if (!data)
        return e4parmNull;
    if (recNo < 0)
        recNo = data->recNo;
    if (recNo > data->count)
        RefreshCount(data);
    if (recNo < 1 || recNo > data->count)
        return Fail(data, e4parm, "d4write of row " + std::to_string(recNo) + " outside the table");
    int rc = WriteRow(data, recNo);
    if (rc == r4success && recNo == data->recNo)
        data->changed = false;
    return rc;
}

int d4flush(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, true);
    if (int rc = FlushHeader(data); rc < 0)
        return rc;
    if (data->readOnly)
        return r4success;
    if (::fdatasync(data->fd) != 0)
        return Fail(data, e4write, "cannot flush the data file");
    if (data->memo.IsOpen() && data->memo.Flush() != r4success)
        return Fail(data, e4write, "cannot flush the memo file");
    if (data->index)
        return data->index->Flush(data);
    return r4success;
}

int d4refreshRecord(DATA4* data)
{
    if (!data)
        return e4parmNull;
    data->changed = false;
    data->appending = false;
    if (data->recNo >= 1 && data->recNo <= RefreshCount(data))
        return ReadRecord(data, data->recNo);
    return r4success;
}

int d4optimize(DATA4* data, int mode)
{
    if (!data)
        return e4parmNull;
    data->readBuffering = mode > 0;
    DropReadCache(data);
    return r4success;
}

int d4optimizeWrite(DATA4* data, int mode)
{
    if (!data)
        return e4parmNull;
    data->writeBuffering = mode > 0 || (mode < 0 && Alone(data));
    if (!data->writeBuffering)
    {
        if (int rc = FlushRecord(data); rc < 0)
            return rc;
        SerialLock serial(data, true, true);
        if (int rc = FlushHeader(data); rc < 0)
            return rc;
        if (data->index)
            return data->index->Flush(data);
    }
    return r4success;
}
