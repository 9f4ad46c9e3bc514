// Engine-private structures behind CODE4, DATA4 and FIELD4.
#pragma once

#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Field4.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <unistd.h>

struct EXPR4;
struct TAG4;
class Index4Hooks;
namespace xbase
{
class RowBlocks;

// Row numbers to offsets (DATA4::recentAt): open addressing with linear
// probing in one array, so that a look-up or an insert allocates nothing
// and touches about one cache line. Cleared, it gives its memory back.
class RowOffsets
{
public:
    // The offset kept for the row, or null.
    const std::uint32_t* Find(long recNo) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = Home(recNo);; i = (i + 1) & (slots_.size() - 1))
        {
            if (slots_[i].recNo == recNo)
                return &slots_[i].offset;
            if (slots_[i].recNo == 0)
                return nullptr;
        }
    }
    // False when the row is kept already (its offset stays). recNo > 0.
    bool Insert(long recNo, std::uint32_t offset)
    {
        if ((size_ + 1) * 2 > slots_.size())
            Grow();
        for (std::size_t i = Home(recNo);; i = (i + 1) & (slots_.size() - 1))
        {
            if (slots_[i].recNo == recNo)
                return false;
            if (slots_[i].recNo == 0)
            {
                slots_[i] = {recNo, offset};
                ++size_;
                return true;
            }
        }
    }
    void Clear()
    {
        slots_ = {};
        size_ = 0;
    }
    std::size_t Size() const { return size_; }

private:
    struct Slot
    {
        long recNo; // 0: empty
        std::uint32_t offset;
    };
    std::size_t Home(long recNo) const
    {
        return std::size_t((std::uint64_t(recNo) * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.recNo != 0)
                Insert(slot.recNo, slot.offset);
    }
    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::size_t size_ = 0;
};

struct RowBlocksFree
{
    void operator()(RowBlocks* blocks) const;
};
} // namespace xbase

// The open tables and registered calculations of a context; it owns every
// open table until d4close.
struct Code4Tables
{
    std::vector<std::unique_ptr<DATA4>> open;
    std::map<std::string, std::shared_ptr<EXPR4>> calcs; // by upper-case name
    std::uint64_t nextSerial = 1; // numbers each opening, never reused
};

namespace xbase
{

// ---- the table file ---------------------------------------------------------
// Header bytes: 0 the version, 1-3 the date of the last change, 4-7 the row
// count, 8-9 the header length, 10-11 the record length, 28 the flags, 29
// the code page; column descriptors of 32 bytes from byte 32, ended by
// kHeaderEnd; rows after the header, each its deleted mark and columns;
// the end marker after the last row.
constexpr unsigned char kVersionVisualFoxPro = 0x30;
// The version byte of a data file another file has replaced at its path,
// written for connections that still have it open.
constexpr unsigned char kVersionReplaced = 0x00;
constexpr std::size_t kHeaderDate = 1;
constexpr std::size_t kHeaderCount = 4;
constexpr std::size_t kHeaderLength = 8;
constexpr std::size_t kHeaderRecLen = 10;
constexpr std::size_t kHeaderFlags = 28;
constexpr unsigned char kTableHasIndex = 0x01; // a compound index of the same stem
constexpr unsigned char kTableHasMemo = 0x02;
constexpr unsigned char kTableIsDatabase = 0x04; // a database container (".dbc")
constexpr unsigned char kHeaderEnd = 0x0D;
constexpr unsigned char kEofMarker = 0x1A;
constexpr char kDeletedMark = '*';
constexpr char kLiveMark = ' ';
constexpr unsigned kDescriptorSize = 32;
// Column flags (descriptor byte 18).
constexpr unsigned char kFieldSystem = 0x01;
constexpr unsigned char kFieldNullable = 0x02;
constexpr unsigned char kFieldBinary = 0x04;
constexpr unsigned char kFieldAutoIncrement = 0x0C;

// An expression owned by the engine.
struct ExprFree
{
    void operator()(EXPR4* expr) const { expr4free(expr); }
};
using ExprPtr = std::unique_ptr<EXPR4, ExprFree>;

// An open file descriptor, closed when it goes out of scope.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    int Release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Upper and lower case in a table's code page (the header's code page
// mark); null for UTF-8, our own tables' text.
constexpr std::size_t kHeaderCodePage = 29;
struct TextCase;
TextCase* TextCaseOf(unsigned char codePageMark);
std::string CaseText(TextCase* textCase, const std::string& text, bool toUpper);

// Little- and big-endian helpers over bytes.
inline std::uint32_t GetLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t GetLe16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline void PutLe32(unsigned char* p, std::uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
inline void PutLe16(unsigned char* p, std::uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
inline std::uint32_t GetBe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
inline void PutBe32(unsigned char* p, std::uint32_t v)
{
    p[0] = (v >> 24) & 0xFF;
    p[1] = (v >> 16) & 0xFF;
    p[2] = (v >> 8) & 0xFF;
    p[3] = v & 0xFF;
}

// Reads and writes at an offset; false on a short transfer.
bool ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t size);
// Reads up to `size` bytes, fewer only at the end of the file: how many, or
// -1 on an error.
std::int64_t ReadUpTo(int fd, std::uint64_t offset, void* buffer, std::size_t size);
bool WriteAt(int fd, std::uint64_t offset, const void* buffer, std::size_t size);
std::int64_t FileSize(int fd);

// The memo file (".fpt"): a 512-byte header (next free block and block size,
// big-endian) and memos that each start on a block boundary with an 8-byte
// block header (type 1 text / 0 binary, length; big-endian).
class MemoFile
{
public:
    ~MemoFile();
    bool IsOpen() const { return fd_ >= 0; }
    // Creates an empty memo file; false with errno set on failure.
    bool Create(const std::string& path, unsigned blockSize);
    // Opens and checks the header: 0, or e4open / e4memo.
    int Open(const std::string& path, bool readOnly);
    void Close();
    // Reads the memo at a block: 0, or e4memo when the block or its length
    // lies outside the file. Block 0 is the empty memo. The bytes out holds
    // already are room for the read (written over, never zeroed first); on
    // a failure out is emptied.
    int Read(std::uint32_t block, std::string& out);
    int Read(std::uint32_t block, MemoBytes& out);
    // The same through the file's bytes read lately in chunks, for a caller
    // whose rows are trusted at seq (an even change number of the index at
    // rest, or kAnySeq while nobody else writes; any other number reads the
    // file): a chunk is kept with the number it was read at and serves while
    // that number holds. A chunk is read only for a small memo met near the
    // one read before it (a walk through rows whose memos were written one
    // after another, as the catalog's texts are), so memos read here and
    // there cost no more than before. index: asked again after a chunk's
    // read, which is kept only when no change began meanwhile (null with
    // kAnySeq).
    int ReadNear(std::uint32_t block, std::string& out, std::uint32_t seq, const Index4Hooks* index);
    int ReadNear(std::uint32_t block, MemoBytes& out, std::uint32_t seq, const Index4Hooks* index);
    // Forgets the chunks read (a change of this opening's, a file or an
    // index read afresh).
    void ForgetReads();
    // Stores a memo, reusing the old block when it is large enough; the new
    // block number (0 for an empty memo) goes to block. 0 or e4write.
    // alone: nobody else writes the file until this opening says otherwise
    // (its changes are held back), so the file's size and next free block
    // are taken from this opening's last write, and the header's next free
    // block is held until WriteHeldHeader.
    int Write(std::uint32_t oldBlock, const std::string& bytes, bool text, std::uint32_t& block,
              bool alone = false);
    // Writes the next free block held back by writes while alone; false
    // when it cannot be written. Before any row naming a new memo goes to
    // the data file, and before the opening stops being alone.
    bool WriteHeldHeader();
    // Forgets the file's size and next free block as this opening left
    // them: from now on others may have written it. Blocks still held are
    // this opening's own, and so is the file until they are written.
    void Forget()
    {
        if (held_.empty())
            knownSize_ = -1;
    }
    unsigned BlockSize() const { return blockSize_; }
    int Flush();
    const std::string& Path() const { return path_; }
    void Swap(MemoFile& other)
    {
        ForgetReads();
        other.ForgetReads();
        std::swap(fd_, other.fd_);
        std::swap(blockSize_, other.blockSize_);
        std::swap(path_, other.path_);
        std::swap(lastLength_, other.lastLength_);
        std::swap(knownSize_, other.knownSize_);
        std::swap(knownFree_, other.knownFree_);
        std::swap(freeHeld_, other.freeHeld_);
        std::swap(held_, other.held_);
        std::swap(heldAt_, other.heldAt_);
    }

private:
    template <class Bytes> int ReadInto(std::uint32_t block, Bytes& out);
    template <class Bytes>
    int ReadNearInto(std::uint32_t block, Bytes& out, std::uint32_t seq, const Index4Hooks* index);
    // A chunk of the file's bytes (fewer at its end) and the change number
    // they were read at; chunk k lies at k * kChunkBytes, kept in place
    // k % kChunksKept.
    struct Chunk
    {
        std::uint64_t number = kNoChunk;
        std::uint32_t seq = 0;
        std::vector<unsigned char> bytes;
    };
    static constexpr std::uint64_t kNoChunk = ~std::uint64_t(0);
    static constexpr std::size_t kChunkBytes = std::size_t(64) << 10;
    static constexpr std::size_t kChunksKept = 16;
    // A memo larger than this is read on its own.
    static constexpr std::size_t kNearMemoMost = std::size_t(4) << 10;
    std::vector<Chunk> chunks_;
    // The chunk of the memo read last (kNoChunk: none).
    std::uint64_t lastChunk_ = kNoChunk;

    int fd_ = -1;
    unsigned blockSize_ = 512;
    std::string path_;
    // The length of the memo read last: how much the next read asks for
    // with its block header (an opening is used by one thread at a time).
    std::uint32_t lastLength_ = 0;
    // While alone: the file's size and its next free block as this opening
    // left them (knownSize_ -1: not known), and whether that block is not
    // yet in the header.
    std::int64_t knownSize_ = -1;
    std::uint32_t knownFree_ = 0;
    bool freeHeld_ = false;
    // While alone: new memos' blocks at the end of the file, from offset
    // heldAt_ on, not yet written (up to about 1 MiB, then in one write);
    // they go to the file before the header's next free block, and before
    // a read or rewrite that reaches them.
    std::vector<unsigned char> held_;
    std::uint64_t heldAt_ = 0;
    bool WriteHeldBlocks();
};

} // namespace xbase

// A column of an open table.
struct FIELD4
{
    DATA4* data = nullptr;
    std::string name;
    char type = 'C';
    int len = 0;
    int dec = 0;
    int offset = 0; // in the record, after the deleted mark
    int nulls = 0;  // r4autoIncrement, r4autoTimestamp or 0
    unsigned char flags = 0;
    int index = 0; // 0-based column number

    // Memo state of the current row (M and X).
    bool memoLoaded = false;
    bool memoChanged = false;
    std::string memo;

    std::string text; // result buffer of f4str
    // The column's long name in the database container the table belongs
    // to (expressions may use it), or empty.
    std::string longName;
    // V and Q columns: the bit of the system column _NullFlags that says
    // the value is shorter than the width (its length then in the last
    // byte); -1 for other columns.
    int varBit = -1;
};

struct TagSpec
{
    std::string name, expression, filter;
    int unique = 0;
    int descending = 0;
};

// Index maintenance, called on every change of rows; the compound index
// implements it. Each answers r4success, r4unique to refuse the change, or an
// error.
class Index4Hooks
{
public:
    virtual ~Index4Hooks() = default;
    // Before a new row is written (the buffer holds it); may refuse.
    virtual int CheckAppend(DATA4* data) = 0;
    virtual int Appended(DATA4* data, long recNo) = 0;
    // Before row recNo changes from oldRecord to the buffer; may refuse.
    virtual int CheckWrite(DATA4* data, long recNo, const std::vector<char>& oldRecord) = 0;
    virtual int Written(DATA4* data, long recNo, const std::vector<char>& oldRecord) = 0;
    virtual int Flush(DATA4* data) = 0;
    virtual int Close(DATA4* data) = 0;
    // Another connection may have changed the file: drop what is cached.
    virtual void Refresh(DATA4* data) = 0;
    // Whether the index serves the rows as they are (under the serialising
    // lock): r4success; kUnchecked when it covers another number of rows or
    // does not say (another program wrote or changed it); r4noOpen, with
    // the reason, when it was left in the middle of a change.
    static constexpr int kUnchecked = 1;
    virtual int Fit(DATA4* data, std::string& why) = 0;
    // Checks the tags against the rows and builds those that disagree
    // again (when the table may be written): r4success, or r4noOpen with
    // the reason. Takes the serialising lock itself.
    virtual int Mend(DATA4* data, std::string& why) = 0;
    // Bracket a change of rows that other connections may be reading
    // (rows overwritten, moved or cut) while the serialising lock is held
    // for writing; EndChange is called when that lock is released.
    virtual void BeginChange() {}
    virtual void EndChange() {}
    // Before rows or the row count go to the table file while changes of
    // the index are held back in memory (write buffering): marks the index
    // as behind the table until they are written, so that an opening after
    // a kill meanwhile builds it again instead of using it.
    virtual void RowsAhead() {}
    // True while changes of the index wait in memory.
    virtual bool Holding() const { return false; }
    // False when another file has replaced this one at its path (another
    // connection rebuilt the index).
    virtual bool InPlace() const = 0;
    // Marks the file as replaced for connections still reading it without
    // the lock (this connection has put a new file in its place).
    virtual void Retire() = 0;
    // False, with the reason, when a tag cannot be kept up to date (its key
    // cannot be evaluated here): the rows must not change.
    virtual bool AllUsable(std::string& why) const = 0;
    // The change number (even at rest, odd during a change, in an index
    // another program wrote, or while the index header's version is not the
    // one this opening last read under the lock: another program changed
    // the index): rows read while it was even stay as read while it holds,
    // since a writer makes it odd before it overwrites one.
    virtual std::uint32_t ChangeNumber() const { return 1; }
};

struct DATA4
{
    CODE4* code = nullptr;
    std::uint64_t serial = 0; // this opening's number in its context
    std::string path;     // data file
    std::string memoPath; // memo file (when memo columns exist)
    std::string alias;
    int fd = -1;
    std::uint64_t fileDev = 0, fileIno = 0; // the file fd has open, to notice a replacement
    bool temporary = false;
    bool readOnly = false;

    // Header.
    std::vector<unsigned char> header; // the whole header as read/written
    // A read-only shared mapping of the header bytes in the file (the file
    // is never cut shorter than its header while open), so that the row
    // count and counters are read without a system call.
    const unsigned char* headMap = nullptr;
    std::size_t headMapLen = 0;
    unsigned char* headWrite = nullptr; // the same mapping, when writable
    unsigned char version = xbase::kVersionVisualFoxPro;
    unsigned headerLen = 0;
    unsigned recLen = 0;
    long count = 0; // rows as last read or written

    std::vector<std::unique_ptr<FIELD4>> fields;
    // Columns another connection's column change removed, kept so that
    // pointers to them stay valid; they read as empty.
    std::vector<std::unique_ptr<FIELD4>> retiredFields;
    // System columns (flag kFieldSystem, such as _NullFlags): in the record,
    // not among the columns callers see.
    std::vector<std::unique_ptr<FIELD4>> systemFields;
    FIELD4* nullFlags = nullptr;
    std::vector<TagSpec> tags;
    xbase::MemoFile memo;
    FIELD4* autoIncField = nullptr;
    FIELD4* autoStampField = nullptr;
    bool autoIncOn = true;
    bool autoStampOn = true;
    // An exclusive opening that buffers writes moves the counter in the
    // file on in steps (autoIncReserved) and keeps the next value here until
    // the next flush writes it; a writer killed meanwhile leaves a gap in
    // the numbers, never a number twice.
    bool autoIncHeld = false;
    std::uint64_t autoIncNext = 0;
    std::uint64_t autoIncReserved = 0;

    // Record buffer.
    std::vector<char> record;
    // The buffer's bytes after BlankBuffer for the columns as they are
    // (empty until the first blank, and again whenever the columns change).
    std::vector<char> blankRecord;
    // The memo columns among fields (known until the columns change): the
    // only ones that hold memo state, blanked and written with every row.
    std::vector<FIELD4*> memoColumns;
    bool memoColumnsKnown = false;
    // Some column may hold memo state (loaded, assigned or blanked) that
    // ResetMemoState clears; without any, a row read skips the columns.
    bool memoHeld = false;
    long recNo = 0;
    bool changed = false;
    bool appending = false;
    bool atEof = false;
    bool atBof = false;

    // Rows this opening rewrote (a change, a delete mark, a recall): while
    // it is exclusive, its change number moves with them, since its index
    // pages, held back, move nothing in the file.
    std::uint32_t rewrites = 0;
    // Removals of rows by this opening (zap, pack), for i4changeEpoch.
    std::uint64_t removals = 0;

    // Buffering (d4optimize, d4optimizeWrite).
    bool readBuffering = false;
    bool writeBuffering = false;
    bool headerDirty = false; // appended rows not yet counted in the file
    // Rows appended while the count is held back and nobody else can
    // append (Buffered), kept to go to the file in one write with the end
    // marker: rows heldFirst on, the last rows of the table. Nobody else
    // reads past the counted rows, and this opening reads them from here.
    std::vector<char> heldRows;
    long heldFirst = 0;
    std::vector<char> readCache;
    long cacheFirst = 0;
    long cacheRows = 0;
    // Rows read in blocks for moves through a tag and rows placed one by
    // one, so that a walk or a search placing the same rows again costs no
    // system call per row. A block is trusted while nobody else can change
    // the rows (an exclusive opening, or every row held: seq kAnySeq) or,
    // otherwise, while the index's change number is the one it was read at;
    // any change of ours drops them.
    static constexpr std::uint32_t kAnySeq = 0xFFFFFFFFu; // odd: never a change number at rest
    std::unique_ptr<xbase::RowBlocks, xbase::RowBlocksFree> rowBlocks;
    // Tables too large for row blocks:
    // Rows read ahead by a walk in record order over a shared opening
    // (a read of row lastRead + 1 that ends a run of kAheadAfter rows read
    // in order fills it from there), trusted while the index's change
    // number is aheadSeq, the one they were read at. Shorter runs (the two
    // or three rows a relation's slave holds per master) are read row by
    // row: reading 64 KiB for each of them costs far more than it saves.
    static constexpr long kAheadAfter = 4;
    std::vector<char> ahead;
    long aheadFirst = 0;
    long aheadRows = 0;
    std::uint32_t aheadSeq = 0;
    long lastRead = 0;
    long inOrder = 0; // rows read in record order up to lastRead
    // Rows read one by one over a shared opening, kept while the index's
    // change number is recentSeq, the one they were read at: a relation
    // places its rows when it builds its result, again as it is walked, and
    // a caller reads them once more; each read after the first is served
    // here. At most kRecentBytes are kept.
    static constexpr std::size_t kRecentBytes = std::size_t(4) << 20;
    std::vector<char> recent;
    xbase::RowOffsets recentAt; // row -> offset in recent
    std::uint32_t recentSeq = 0;

    std::unique_ptr<Index4Hooks> index; // the compound index (an INDEX4)
    TAG4* selected = nullptr;           // tag order, or record order when null

    // Sharing and locks (Lock.cpp).
    int accessMode = OPEN4DENY_NONE; // the share mode the files were opened with
    bool lockedAll = false;          // d4lockAll held
    std::vector<long> lockedRows;    // d4lock held, ascending
    bool wantAll = false;            // lock group requests (d4lockAddAll, d4lockAdd)
    std::vector<long> wantRows;
    int serialDepth = 0;             // nesting of the serialising lock
    short serialType = 0;            // its kind while held (F_RDLCK / F_WRLCK)
};

namespace xbase
{
// A hook for tests: called in the middle of the write of an existing row
// (its first half written, the second not yet), so that a test can pause a
// writer there. Null normally.
extern void (*rowWriteHook)(DATA4* data, long recNo);
// A hook for tests: called at each step of a replacement of a table's files
// ("aside": the new files written; "listed": the list of moves written;
// "data moved": the data file moved; "moved": every file moved, the list
// not yet removed). Null normally.
extern void (*replaceHook)(const char* step);

// Errors met while an open checks or reads what it may then repair are
// reasons, not errors of the caller: the context's error state and hook
// are put back when this ends.
class QuietErrors
{
public:
    explicit QuietErrors(CODE4* code)
        : code_(code), error_(code->errorCode), text_(code->errorText), hook_(code->errorHook)
    {
        code->errorHook = nullptr;
    }
    ~QuietErrors()
    {
        code_->errorHook = hook_;
        code_->errorCode = error_;
        code_->errorText = text_;
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    CODE4* code_;
    int error_;
    std::string text_;
    ERROR4HOOK hook_;
};

// Raises an error on the table's context and answers the code.
int Fail(DATA4* data, int code, const std::string& text);
// True while the table opened as `serial` is still open in its context.
bool IsTableOpen(CODE4* code, const DATA4* data, std::uint64_t serial);
// Writes a changed buffer (memos, stamp, row); r4success when unchanged.
int FlushRecord(DATA4* data);
// Reads row recNo into the buffer (memos are read on demand).
int ReadRecord(DATA4* data, long recNo);
// Reads the bytes of row recNo into out (recLen bytes) without touching the
// buffer or raising errors; false when the row cannot be read.
bool ReadRowBytes(DATA4* data, long recNo, char* out);
// The same through the row blocks for a move without the lock at change
// number seq (even).
bool ReadRowAt(DATA4* data, long recNo, char* out, std::uint32_t seq);
// Asks the processor to fetch a row held in a block (a move will need it).
void PrefetchRow(const DATA4* data, long recNo, std::uint32_t seq);
// The same for every line of a row that a placing of it will read soon.
void PrefetchWholeRow(const DATA4* data, long recNo);
void BlankBuffer(DATA4* data);
void ResetMemoState(DATA4* data);
// Re-reads the row count from the file.
long RefreshCount(DATA4* data);
// Writes the header bytes (count, date) to the file.
int WriteHeader(DATA4* data);
// Writes a header whose count was held back by write buffering (the rows
// held back first).
int FlushHeader(DATA4* data);
// Writes the appended rows held back, and the end marker after them.
int WriteHeldRows(DATA4* data);
// The last row the file holds: the rows after it are held back.
inline long RowsInFile(const DATA4* data) { return data->heldRows.empty() ? data->count : data->heldFirst - 1; }
void DropReadCache(DATA4* data);
// Forgets every row read (as DropReadCache) but keeps the memory of the row
// blocks for the next reads: another program changed the files.
void ForgetRowsRead(DATA4* data);
std::uint64_t AutoIncCounter(DATA4* data);
// The upper-case form of a calculation's name.
std::string CalcKey(const char* name);
// The text of a key expression for the current row at out, cut or padded
// with blanks to length bytes, as the text expr4vary gives (into scratch)
// would be: the join of zero-padded number columns and a bare text column,
// the commonest keys, are written in place.
void KeyTextInto(EXPR4* expr, char* out, std::size_t length, std::string& scratch);
// Hands an open table to its context, which owns it until d4close.
DATA4* RegisterTable(std::unique_ptr<DATA4> data);
// Takes a table back from its context (null when it was not registered).
std::unique_ptr<DATA4> UnregisterTable(DATA4* data);
// Closes the files without writing (used after a failed open).
void CloseFiles(DATA4* data);
// A memo column's pointer in the buffer.
std::uint32_t MemoBlock(const FIELD4* field);
void SetMemoBlock(FIELD4* field, std::uint32_t block);
inline bool IsMemoType(char type) { return type == 'M' || type == 'X' || type == 'G' || type == 'W'; }
// The memo columns of the table's columns as they are now.
const std::vector<FIELD4*>& MemoColumns(DATA4* data);
int SetAutoIncCounter(DATA4* data, std::uint64_t next);
// Moves the counter on past a number just given to a new row.
int AdvanceAutoIncCounter(DATA4* data, std::uint64_t next);
// Header of a new table from a column list; e4struct with the reason in why.
int BuildHeader(const FIELD4INFO* fields, std::vector<unsigned char>& header, std::string& why);
// Opens a table's files into data (share lock, header checks, memo file):
// r4success, kReplacedWhileOpening (open again), or an error with why.
constexpr int kReplacedWhileOpening = 1;
int OpenFiles(DATA4* data, const std::string& path, bool readOnly, int accessMode, std::string& why);
// Writes the row buffer to row recNo with its changed memos.
int WriteRow(DATA4* data, long recNo);
// Moves in the order of the selected tag (Index.cpp).
int TagTop(DATA4* data);
int TagBottom(DATA4* data);
int TagSkip(DATA4* data, long count);
// The rows of a tag in its order (Index.cpp): r4success or e4index.
int TagRecords(TAG4* tag, std::vector<long>& out);
// Every entry's key (appended to keys, keyLen bytes each) and row.
int TagEntries(TAG4* tag, std::string& keys, std::vector<long>& rows);
// The rows whose key on a tag matches the value expr has now: the first
// (exact), every one (scan), or the first at or after it (approximate).
enum class Match { exact, scan, approx };
// Where the last of a run of look-ups through one tag arrived
// (CompoundIndex.h): the next one, for a key at or after that one, steps on
// from there when its entry is a few on.
struct MatchHint;
int TagMatches(TAG4* tag, EXPR4* expr, Match mode, std::vector<long>& out, MatchHint* hint = nullptr);
// The same for key bytes (keyLen of them), match bytes of them compared.
int TagKeyMatches(TAG4* tag, const std::string& key, std::size_t match, Match mode, std::vector<long>& out,
                  MatchHint* hint = nullptr);
// The row of the first entry of each key (match bytes of it compared), 0
// where the tag holds none; keys in ascending order are found each from
// where the one before arrived.
int TagFirstRows(TAG4* tag, const std::vector<std::string>& keys, std::size_t match, std::vector<long>& out);
// The rows of every entry of each key (keys: keyLen bytes each, one after
// another) in the tag's order, one after another in out, with where each
// key's rows end in ends; keys in ascending order are found each from where
// the one before arrived.
int TagAllRowsOfKeys(TAG4* tag, std::string_view keys, std::vector<long>& out, std::vector<std::size_t>& ends);
// Values of a numeric, date or date-time column, both ends included (the
// units an expression reads the column in: days, milliseconds).
struct ValueRange
{
    double low, high;
};
// The rows whose key on a numeric tag lies in one of ranges, in tag order
// (the keys of the range ends included); stops once out holds more than
// limit rows.
int TagRanges(TAG4* tag, const std::vector<ValueRange>& ranges, std::vector<long>& out, std::size_t limit);
// The ranges of column outside which a logical expression is false on
// every row: true with them (none when it is false on every row), false
// when it does not confine the column. Read through comparisons of the
// column with values that depend on no row, .AND., .OR. and calculations.
bool ColumnRanges(EXPR4* expr, const FIELD4* column, std::vector<ValueRange>& out);
DATA4* TagData(TAG4* tag);
// Opens the compound index of an opened table when its header says it has
// one: r4success, or r4noOpen when it is missing or damaged (why says which).
int OpenIndex(DATA4* data, std::string& why);
// ---- files replaced by another connection --------------------------------
// A reindex, pack or zap puts a new index file in place by rename; a column
// change or memo compression new data, memo and index files. Connections
// that have the table open notice it under the serialising lock and open
// the new files in place, keeping their column and tag objects.
//
// Called when the serialising lock was just placed: follows replaced files.
// r4success, or an error when the new files cannot be opened.
int FollowReplacedFiles(DATA4* data);
// Opens the data and memo files at the table's path in place of the ones
// it has open (their columns mapped by name; a changed buffer kept); moves
// the locks this connection holds to the new file first.
int ReopenTable(DATA4* data);
// Opens the index file at its path in place of the one the table has open,
// keeping the tag objects of the same names.
int ReopenIndex(DATA4* data);
// Marks the table's data file as replaced (kVersionReplaced) for
// connections that still read it without the lock.
void RetireTableFile(DATA4* data);
// True when this connection's data file was replaced and marked so.
inline bool TableFileRetired(const DATA4* data)
{
    return data->headMap && __atomic_load_n(data->headMap, __ATOMIC_ACQUIRE) == kVersionReplaced;
}
// Moves in record order take no lock: they follow a data file marked as
// replaced here.
void FollowIfRetired(DATA4* data);
// Places the serialising lock this connection holds, and its row locks,
// on another file descriptor of the table (the new file); rows it cannot
// lock there are given up.
void PlaceHeldLocks(DATA4* data, int fd);
// The file identity of a descriptor or a path (false when it cannot be read).
bool FileIdentity(int fd, std::uint64_t& dev, std::uint64_t& ino);
bool PathIdentity(const std::string& path, std::uint64_t& dev, std::uint64_t& ino);

// Builds the index of a table written aside (dataPath, its memos in
// memoPath) at indexPath from a tag list: r4success, or the error raised
// on the context.
int BuildIndexFor(CODE4* code, const std::string& dataPath, const std::string& memoPath,
                  const std::vector<TagSpec>& tags, const std::string& indexPath);
// The path of a table's compound index (".cdx", in the case of the data
// file's extension, or the one that exists).
std::string IndexPathOf(const std::string& dataPath);

// ---- replacing a table's files (Replace.cpp) --------------------------------
// A pack, zap, column change or memo compression writes the table's new
// files beside it ("<stem>~new.dbf", ".fpt", ".cdx"), then moves them into
// place: the list of moves is written first ("<stem>.~replace"), the data
// file is moved first (the change is made then), the others after it, and
// the list is removed last. A connection that takes the serialising lock
// and finds a list left by a writer killed meanwhile completes the moves
// when the data file was moved, and removes the new files otherwise; so a
// table is always the old files or the new ones, never a mix.
struct FileMove
{
    std::string from, to;
};
// Moves the files (the data file first) under the list; r4success or
// e4rename with nothing moved.
int ReplaceFiles(DATA4* data, const std::vector<FileMove>& moves);
// Completes or undoes the moves a killed writer left for the table at
// path; call with the serialising lock held. True when files moved.
bool RecoverReplacement(const std::string& path);
// A path without its extension (the stem every file of a table shares).
std::string StemOf(const std::string& path);
// The new files' names beside a table.
std::string AsideOf(const std::string& path, const char* extension);

// Reads the long names of the columns from the database container the
// header's back link names, when the table belongs to one.
void ReadLongNames(DATA4* data);

// Puts the table on no row with a blank buffer (after a pack or zap).
void PositionNowhere(DATA4* data);
// Positions the table at the end (no row) as a move past the last row does.
int GoEof(DATA4* data);
// Positions the table on a row without flushing first.
int GoRow(DATA4* data, long recNo);

// ---- sharing and locks (Lock.cpp) ------------------------------------------
// Every lock is an open-file-description lock on a byte far beyond the data,
// so that each opening (each DATA4, FILE4) holds its own locks, also against
// other openings in the same process, and a killed process holds none.
//
// Takes the share-mode locks of an opening: 0, or -1 when another opening's
// mode forbids this one.
int LockShare(int fd, int accessMode, bool writable);
// True when no other connection can have the file open (exclusive opening).
inline bool Alone(const DATA4* data) { return data->accessMode == OPEN4DENY_RW; }
// The fences of reads without the lock (a change number read again after
// the bytes it guards) and of a change number stored before the writes it
// announces. What they order lies in the files' shared mappings and in
// pread/pwrite, which ThreadSanitizer does not follow (the other side is
// another mapping or another process), and it cannot model a fence on its
// own either (g++ warns that it does not support one): its builds take the
// processor's own ordering on x86-64, where loads keep their order and
// mfence is the full fence, so that they run the same instructions.
inline void LoadFence()
{
#if defined(__SANITIZE_THREAD__) && defined(__x86_64__)
    asm volatile("" ::: "memory");
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
}
inline void FullFence()
{
#if defined(__SANITIZE_THREAD__) && defined(__x86_64__)
    asm volatile("mfence" ::: "memory");
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}
// True for a temporary table opened exclusively: no other connection ever
// reads its files, so nothing of them is mapped (a mapping's teardown costs
// far more than the few reads and writes of a work table).
inline bool Private(const DATA4* data) { return data->temporary && Alone(data); }
// True when changes may stay in memory until flushed: nobody else can
// write the file meanwhile.
inline bool Buffered(const DATA4* data)
{
    return data->writeBuffering && (Alone(data) || data->lockedAll);
}
// True when this connection holds row recNo (or every row).
bool HoldsRow(const DATA4* data, long recNo);
// Releases every lock of a table (at close).
void ReleaseLocks(DATA4* data);
// True when another opening of the file open at fd holds every row
// (d4lockAll): rows it appended may be in the file before its count is.
bool EveryRowHeldElsewhere(int fd);

// The serialising lock: a change of the files (rows, header, index, memo)
// holds it for writing, a walk of the index for reading, so that no
// connection reads half a change. A change is refused (r4locked) while
// another connection holds every row. Nested uses share the outer lock.
class SerialLock
{
public:
    // flushing: the write of changes held back while Buffered(data), which
    // takes the lock even though the changes themselves did not.
    SerialLock(DATA4* data, bool write, bool flushing = false);
    ~SerialLock();
    SerialLock(const SerialLock&) = delete;
    SerialLock& operator=(const SerialLock&) = delete;
    // r4success, or r4locked when another connection holds every row.
    int Result() const { return result_; }
    // True when this lock (or an outer one) is placed on the file.
    bool Held() const { return taken_; }

private:
    DATA4* data_;
    bool taken_ = false;
    int result_ = r4success;
};
// r4success, or r4locked when another connection holds row recNo.
int CheckRowFree(DATA4* data, long recNo);
} // namespace xbase
