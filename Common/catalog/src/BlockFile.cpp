/*
 * Stores numbered blocks of bytes in one file. A header and a user area come first, followed by
 * blocks and a chain of slot pages, whose entries give each block's offset and sizes. One page at
 * a time is held in memory, so a method that touches another slot may replace it. ReadBlock pins a
 * block in a cache and ReleaseBlock unpins it, after which Trim may evict it. WriteBlock takes a
 * slot from the free list or appends one and writes the data at once; header and page changes wait
 * in memory until Flush, Close or a page switch.
 */
#include "Common/catalog/BlockFile.h"

#include "Platform/win32/Time.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace ImageDB
{
namespace
{
// Header words.
constexpr int kSig1 = 0, kSig2 = 4, kCount = 8, kFirstPage = 12, kFreeHead = 16, kFreeTail = 20, kAppend = 24,
              kUserLength = 28, kUserOffset = 32;
// Page header words.
constexpr int kPageCapacity = 0, kPageFirst = 4, kPageLast = 8, kPageNext = 12;
// Ends the free list and marks a page without slots. The page chain ends with 0 instead, which
// cannot be a page's offset because the header lies there.
constexpr std::int32_t kNone = -1;
// Offsets are stored as 32-bit words, so the file may not grow beyond 2^31 - 1 bytes.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

std::int32_t Word(const BYTE* at)
{
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void PutWord(BYTE* at, std::int32_t v) { std::memcpy(at, &v, 4); }

// A block header holds the type in its first word and this time, in UTC, in the next two.
void StampNow(BYTE* blockHeader)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    std::memcpy(blockHeader + 4, &now.dwLowDateTime, 4);
    std::memcpy(blockHeader + 8, &now.dwHighDateTime, 4);
}
} // namespace

BlockFile::BlockFile() : signature{kDefaultSignature1, kDefaultSignature2} {}

BlockFile::~BlockFile()
{
    if (Close() != BF_OK && fd >= 0)
    {
        // A failed final write: the handle is let go all the same.
        ::close(fd);
        fd = -1;
    }
}

// Changes the words that Create writes and that Open expects in verify mode. An open writable file
// also gets them in its header, unless it is in verify mode itself.
void BlockFile::SetSignature(DWORD word1, DWORD word2)
{
    signature[0] = word1;
    signature[1] = word2;
    if (Writable() && !(mode & MODE_VERIFY_SIGNATURE))
    {
        SetHeaderWord(kSig1, std::int32_t(word1));
        SetHeaderWord(kSig2, std::int32_t(word2));
    }
}

// Applies to pages made from now on; existing ones carry their own capacity. Values outside 1 to
// 1048576 are ignored.
void BlockFile::SetPageCapacity(int capacity)
{
    if (capacity > 0 && capacity <= (1 << 20))
        pageCapacity = capacity;
}

std::int32_t BlockFile::HeaderWord(int at) const { return Word(header.data() + at); }

void BlockFile::SetHeaderWord(int at, std::int32_t value)
{
    PutWord(header.data() + at, value);
    headerDirty = true;
}

bool BlockFile::Fits(std::int64_t offset, std::int64_t count) const
{
    // Subtracting instead of adding keeps offset + count from overflowing. In a 100-byte file,
    // offset 90 fits count 10 but not 11.
    return offset >= 0 && count >= 0 && offset <= fileSize && count <= fileSize - offset;
}

bool BlockFile::ReadAt(std::int64_t offset, void* bytes, std::size_t count) const
{
    if (!Fits(offset, std::int64_t(count)))
        return false;
    auto* out = static_cast<BYTE*>(bytes);
    while (count > 0)
    {
        const ssize_t n = ::pread(fd, out, count, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n, offset += n, count -= std::size_t(n);
    }
    return true;
}

bool BlockFile::WriteAt(std::int64_t offset, const void* bytes, std::size_t count)
{
    // The end of the write must stay within kMaxOffset, or later offsets could not be stored in a
    // word.
    if (offset < 0 || std::int64_t(count) > kMaxOffset - offset)
        return false;
    const auto* in = static_cast<const BYTE*>(bytes);
    std::int64_t at = offset;
    std::size_t left = count;
    while (left > 0)
    {
        const ssize_t n = ::pwrite(fd, in, left, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in += n, at += n, left -= std::size_t(n);
    }
    fileSize = std::max(fileSize, offset + std::int64_t(count));
    return true;
}

int BlockFile::Open(const std::string& name, int openMode)
{
    if (IsOpen())
        Close();
    if (IsOpen()) // a failed close keeps the old file: let it go
    {
        ::close(fd);
        fd = -1;
    }
    mode = openMode;
    path = name;
    const bool writable = !(mode & MODE_READ_ONLY);
    fd = ::open(name.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return BF_CANNOT_OPEN;
    struct stat st{};
    // A writer needs an exclusive lock and gives up at once if another holds it; a read-only open
    // takes no lock.
    if ((writable && ::flock(fd, LOCK_EX | LOCK_NB) != 0) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        fd = -1;
        return BF_CANNOT_OPEN;
    }
    fileSize = st.st_size;
    auto fail = [this](int code) {
        ::close(fd);
        fd = -1;
        header.clear();
        page.clear();
        return code;
    };
    // The fixed part is read first, because it holds the user area's length that sizes the rest.
    header.assign(kHeaderSize, 0);
    if (!ReadAt(0, header.data(), kHeaderSize))
        return fail(BF_IO_ERROR);
    if ((mode & MODE_VERIFY_SIGNATURE) &&
        (DWORD(HeaderWord(kSig1)) != signature[0] || DWORD(HeaderWord(kSig2)) != signature[1]))
        return fail(BF_BAD_SIGNATURE);
    const std::int32_t userLength = HeaderWord(kUserLength);
    // The first page must start behind the user area, or page and header writes would overlap.
    if (userLength < 0 || !Fits(kHeaderSize, userLength) || HeaderWord(kCount) < 0 ||
        HeaderWord(kFirstPage) < kHeaderSize + userLength)
        return fail(BF_IO_ERROR);
    header.resize(std::size_t(kHeaderSize) + std::size_t(userLength));
    if (!ReadAt(kHeaderSize, header.data() + kHeaderSize, std::size_t(userLength)))
        return fail(BF_IO_ERROR);
    headerDirty = pageDirty = false;
    if (!LoadPageAt(HeaderWord(kFirstPage)))
        return fail(BF_IO_ERROR);
    evictions.Init();
    Entry first;
    // Loads block 0 into the cache ahead of use. ReadBlock pins it, so the pin is cleared by hand
    // and the slot queued for eviction; a failed read does not fail the open.
    if (FindEntry(0, first) && first.used > 0)
    {
        const BYTE* data = nullptr;
        int type = 0, length = 0;
        if (ReadBlock(0, &data, &type, &length) == BF_OK)
        {
            cache[0].pins = 0;
            evictions.Push(0);
        }
    }
    return BF_OK;
}

int BlockFile::Create(const std::string& name, int userAreaLength)
{
    if (IsOpen())
        Close();
    if (IsOpen())
    {
        ::close(fd);
        fd = -1;
    }
    if (userAreaLength < 0 || userAreaLength > (1 << 24))
        return BF_CANNOT_OPEN;
    // The mode is kept from an earlier Open, and a read-only one would keep the new file's
    // contents from being written.
    mode &= ~MODE_READ_ONLY;
    path = name;
    // No O_TRUNC here: the old contents are cut only after the lock is won, so a file locked by
    // another writer keeps its data.
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return BF_CANNOT_OPEN;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0)
    {
        ::close(fd);
        fd = -1;
        return BF_CANNOT_OPEN;
    }
    fileSize = 0;
    const std::int32_t firstPage = kHeaderSize + userAreaLength;
    header.assign(std::size_t(firstPage), 0);
    SetHeaderWord(kSig1, std::int32_t(signature[0]));
    SetHeaderWord(kSig2, std::int32_t(signature[1]));
    SetHeaderWord(kCount, 0);
    SetHeaderWord(kFirstPage, firstPage);
    SetHeaderWord(kFreeHead, kNone);
    SetHeaderWord(kFreeTail, kNone);
    SetHeaderWord(kAppend, firstPage + kPageHeaderSize + pageCapacity * kSlotEntrySize);
    SetHeaderWord(kUserLength, userAreaLength);
    SetHeaderWord(kUserOffset, kHeaderSize);
    page.assign(std::size_t(kPageHeaderSize + pageCapacity * kSlotEntrySize), 0);
    PutWord(page.data() + kPageCapacity, pageCapacity);
    PutWord(page.data() + kPageFirst, 0);
    PutWord(page.data() + kPageLast, kNone);
    PutWord(page.data() + kPageNext, 0);
    pageOffset = firstPage;
    pageDirty = true;
    evictions.Init();
    return BF_OK;
}

// Replaces the page in memory without saving it, so callers write a dirty page first. The new one
// is read into a local buffer, and a failed load leaves the current page as it was.
bool BlockFile::LoadPageAt(std::int64_t offset)
{
    BYTE head[kPageHeaderSize];
    if (!ReadAt(offset, head, sizeof head))
        return false;
    const std::int32_t capacity = Word(head + kPageCapacity);
    if (capacity <= 0 || !Fits(offset, kPageHeaderSize + std::int64_t(capacity) * kSlotEntrySize))
        return false;
    std::vector<BYTE> bytes(std::size_t(kPageHeaderSize) + std::size_t(capacity) * kSlotEntrySize);
    if (!ReadAt(offset, bytes.data(), bytes.size()))
        return false;
    page = std::move(bytes);
    pageOffset = offset;
    pageDirty = false;
    return true;
}

int BlockFile::WriteHeaderAndPage()
{
    if (!Writable())
        return BF_OK;
    // Each flag is cleared only after its write worked, so a later call tries again.
    if (headerDirty)
    {
        if (!WriteAt(0, header.data(), header.size()))
            return BF_IO_ERROR;
        headerDirty = false;
    }
    if (pageDirty && !page.empty())
    {
        if (!WriteAt(pageOffset, page.data(), page.size()))
            return BF_IO_ERROR;
        pageDirty = false;
    }
    return BF_OK;
}

// Brings the page holding slot into memory, which GetEntry and SetEntry need. False means a broken
// chain, a failed read or write, or a slot that lies in no page.
bool BlockFile::LoadPageFor(int slot)
{
    if (!page.empty())
    {
        const std::int64_t first = Word(page.data() + kPageFirst);
        const std::int64_t capacity = Word(page.data() + kPageCapacity);
        if (slot >= first && slot < first + capacity)
            return true;
    }
    // The walk reads page headers from the file and then replaces the page, so unsaved changes
    // must go out first.
    if (pageDirty && WriteHeaderAndPage() != BF_OK)
        return false;
    // Walk the chain from the first page; a page met twice is a loop.
    std::unordered_set<std::int64_t> seen;
    std::int64_t at = HeaderWord(kFirstPage);
    while (seen.insert(at).second)
    {
        BYTE head[kPageHeaderSize];
        if (!ReadAt(at, head, sizeof head))
            return false;
        const std::int64_t capacity = Word(head + kPageCapacity), first = Word(head + kPageFirst);
        const std::int32_t last = Word(head + kPageLast);
        // With 64 slots to a page, slot 70 passes the first page (last 63) and stops at the second
        // (first 64). An empty page stops the walk too, and the range check below then decides.
        if (last == kNone || last >= slot || (slot >= first && slot < first + capacity))
        {
            if (!LoadPageAt(at))
                return false;
            const std::int64_t loadedFirst = Word(page.data() + kPageFirst);
            return slot >= loadedFirst && slot < loadedFirst + Word(page.data() + kPageCapacity);
        }
        at = Word(head + kPageNext);
        if (at == 0)
            return false;
    }
    return false;
}

BlockFile::Entry BlockFile::GetEntry(int slot) const
{
    // The slot must lie in the loaded page. With first 64, slot 70 is entry 6; its five words are
    // offset, size, used, next and prev.
    const BYTE* at =
        page.data() + kPageHeaderSize + std::size_t(slot - Word(page.data() + kPageFirst)) * kSlotEntrySize;
    Entry e;
    e.offset = Word(at), e.size = Word(at + 4), e.used = Word(at + 8), e.next = Word(at + 12), e.prev = Word(at + 16);
    return e;
}

void BlockFile::SetEntry(int slot, const Entry& e)
{
    BYTE* at = page.data() + kPageHeaderSize + std::size_t(slot - Word(page.data() + kPageFirst)) * kSlotEntrySize;
    PutWord(at, e.offset), PutWord(at + 4, e.size), PutWord(at + 8, e.used), PutWord(at + 12, e.next),
        PutWord(at + 16, e.prev);
    pageDirty = true;
}

// size covers the block header and spare room, used just the data. A used slot is valid if its
// space starts behind the header area and ends inside the file.
bool BlockFile::BlockInsideFile(const Entry& entry) const
{
    const std::int64_t firstBlock = std::int64_t(header.size());
    return entry.used > 0 && entry.offset >= firstBlock && entry.used <= kMaxOffset - kBlockHeaderSize &&
           entry.size >= entry.used + kBlockHeaderSize && Fits(entry.offset, entry.size);
}

// True for a free slot as well, so callers test used; false for a closed file, a slot out of range
// or a used entry whose space is not valid.
bool BlockFile::FindEntry(int slot, Entry& entry)
{
    if (!IsOpen() || slot < 0 || slot >= HeaderWord(kCount) || !LoadPageFor(slot))
        return false;
    entry = GetEntry(slot);
    if (entry.used == 0)
        return true; // free: its links are checked where they are followed
    return BlockInsideFile(entry);
}

bool BlockFile::PutEntry(int slot, const Entry& entry)
{
    if (slot < 0 || slot >= HeaderWord(kCount) || !LoadPageFor(slot))
        return false;
    SetEntry(slot, entry);
    return true;
}

int BlockFile::GetUserArea(BYTE** area, int* length)
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    if (area)
        *area = header.size() > std::size_t(kHeaderSize) ? header.data() + kHeaderSize : nullptr;
    if (length)
        *length = int(header.size()) - kHeaderSize;
    // The caller may write through the pointer, so the header counts as changed. A flush clears
    // the flag, so call again before later edits; closing the file ends the pointer's validity.
    headerDirty = true;
    return BF_OK;
}

void BlockFile::Trim()
{
    // A queued slot may have been pinned again or freed since, so each is checked before it is
    // dropped. Pinned blocks stay, even if that leaves the cache over budget.
    while (cachedBytes > budget && evictions.GetSize() > 0)
    {
        const int slot = evictions.Pop();
        auto it = cache.find(slot);
        if (it != cache.end() && it->second.pins == 0)
        {
            cachedBytes -= it->second.image.size();
            cache.erase(it);
        }
    }
}

// Each success adds a pin that one ReleaseBlock call must take back. The data pointer holds while
// the block stays pinned and is not freed.
int BlockFile::ReadBlock(int slot, const BYTE** data, int* type, int* length)
{
    if (data)
        *data = nullptr;
    if (!IsOpen())
        return BF_NOT_OPEN;
    auto hit = cache.find(slot);
    if (hit == cache.end())
    {
        if (slot < 0 || slot >= HeaderWord(kCount))
            return BF_NO_BLOCK;
        Entry e;
        if (!FindEntry(slot, e))
            return BF_IO_ERROR;
        if (e.used == 0)
            return BF_NO_BLOCK;
        Trim();
        Cached block;
        block.image.resize(std::size_t(e.used) + kBlockHeaderSize);
        if (!ReadAt(e.offset, block.image.data(), block.image.size()))
            return BF_IO_ERROR;
        block.offset = e.offset;
        // The new time stands in the cached image and reaches the file only if the image is
        // written back.
        if (Writable())
            StampNow(block.image.data());
        cachedBytes += block.image.size();
        hit = cache.emplace(slot, std::move(block)).first;
    }
    Cached& block = hit->second;
    // The count stops at 65535 rather than wrapping to 0.
    if (block.pins < std::numeric_limits<std::uint16_t>::max())
        ++block.pins;
    if (data)
        *data = block.image.data() + kBlockHeaderSize;
    if (type)
        *type = Word(block.image.data());
    if (length)
        *length = int(block.image.size()) - kBlockHeaderSize;
    return BF_OK;
}

int BlockFile::WriteBack(int slot)
{
    auto it = cache.find(slot);
    if (!Writable() || it == cache.end())
        return BF_OK;
    return WriteAt(it->second.offset, it->second.image.data(), it->second.image.size()) ? BF_OK : BF_IO_ERROR;
}

int BlockFile::ReleaseBlock(int slot, bool writeBack)
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    int result = BF_OK;
    auto it = cache.find(slot);
    if (it != cache.end())
    {
        if (it->second.pins > 0 && --it->second.pins == 0)
            evictions.Push(slot);
        // Write before Trim, which may evict this very block.
        if (writeBack)
            result = WriteBack(slot);
    }
    Trim();
    return result;
}

int BlockFile::AppendSlot(int length, std::int32_t& offset)
{
    const std::int32_t count = HeaderWord(kCount);
    if (count == std::numeric_limits<std::int32_t>::max())
        return BF_IO_ERROR;
    // The last page of the chain.
    std::unordered_set<std::int64_t> seen;
    if (!LoadPageFor(std::max(count - 1, 0)))
        return BF_IO_ERROR;
    std::int64_t at = pageOffset;
    while (Word(page.data() + kPageNext) != 0)
    {
        if (!seen.insert(at).second)
            return BF_IO_ERROR;
        if (pageDirty && WriteHeaderAndPage() != BF_OK)
            return BF_IO_ERROR;
        if (!LoadPageAt(Word(page.data() + kPageNext)))
            return BF_IO_ERROR;
        at = pageOffset;
    }
    std::int64_t append = HeaderWord(kAppend);
    const std::int64_t first = Word(page.data() + kPageFirst), capacity = Word(page.data() + kPageCapacity);
    // The last page is full: with first 0 and capacity 64, slot 63 still fits, but count 64 needs
    // a new page. It goes at the append position, and the block follows it.
    if (first + capacity - 1 < count)
    {
        const std::int64_t pageBytes = kPageHeaderSize + std::int64_t(pageCapacity) * kSlotEntrySize;
        if (append < std::int64_t(header.size()) || append > kMaxOffset - pageBytes)
            return BF_IO_ERROR;
        PutWord(page.data() + kPageNext, std::int32_t(append));
        pageDirty = true;
        // The old page must be saved with its new link before the buffer is reused for the new
        // page.
        if (WriteHeaderAndPage() != BF_OK)
            return BF_IO_ERROR;
        page.assign(std::size_t(pageBytes), 0);
        PutWord(page.data() + kPageCapacity, pageCapacity);
        PutWord(page.data() + kPageFirst, count);
        PutWord(page.data() + kPageLast, kNone);
        PutWord(page.data() + kPageNext, 0);
        pageOffset = append;
        pageDirty = true;
        append += pageBytes;
    }
    else if (count < first)
        return BF_IO_ERROR;
    const std::int64_t need = std::int64_t(length) + kBlockHeaderSize;
    if (append < std::int64_t(header.size()) || append > kMaxOffset - need)
        return BF_IO_ERROR;
    Entry e;
    e.offset = std::int32_t(append), e.size = std::int32_t(need), e.used = length;
    SetEntry(count, e);
    offset = e.offset;
    PutWord(page.data() + kPageLast, count);
    SetHeaderWord(kCount, count + 1);
    SetHeaderWord(kAppend, std::int32_t(append + need));
    return count;
}

int BlockFile::Allocate(int length, std::int32_t& offset)
{
    // First fit along the free list; a link out of range, to a slot in use
    // or back to a slot already passed ends the walk.
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t s = HeaderWord(kFreeHead); s != kNone && seen.insert(s).second;)
    {
        Entry e;
        if (!FindEntry(s, e) || e.used != 0)
            break;
        if (std::int64_t(e.size) - kBlockHeaderSize >= length && e.offset >= std::int64_t(header.size()) &&
            Fits(e.offset, e.size))
        {
            Entry prev, next;
            // Unlink the slot. Each neighbour may be in another page, so it is fetched, changed
            // and put back before the next is loaded.
            if (e.prev != kNone)
            {
                if (!FindEntry(e.prev, prev))
                    return BF_IO_ERROR;
                prev.next = e.next;
                PutEntry(e.prev, prev);
            }
            if (e.next != kNone)
            {
                if (!FindEntry(e.next, next))
                    return BF_IO_ERROR;
                next.prev = e.prev;
                PutEntry(e.next, next);
            }
            if (HeaderWord(kFreeHead) == s)
                SetHeaderWord(kFreeHead, e.next);
            if (HeaderWord(kFreeTail) == s)
                SetHeaderWord(kFreeTail, e.prev);
            // size stays as it was: 100 bytes put into a slot of size 512 leave used 100 and size
            // 512. The spare room is not split off into another slot.
            e.used = length;
            e.next = e.prev = kNone;
            if (!PutEntry(s, e))
                return BF_IO_ERROR;
            headerDirty = true;
            offset = e.offset;
            return s;
        }
        s = e.next;
    }
    return AppendSlot(length, offset);
}

int BlockFile::WriteBlock(const void* data, int type, int length)
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    if (!Writable())
        return BF_READ_ONLY;
    if (length < 0 || length > kMaxOffset - kBlockHeaderSize || (length > 0 && !data))
        return BF_IO_ERROR;
    std::vector<BYTE> image(std::size_t(length) + kBlockHeaderSize, 0);
    PutWord(image.data(), type);
    StampNow(image.data());
    if (length > 0)
        std::memcpy(image.data() + kBlockHeaderSize, data, std::size_t(length));
    std::int32_t offset = 0;
    const int slot = Allocate(length, offset);
    if (slot < 0)
        return slot;
    if (!WriteAt(offset, image.data(), image.size()))
        return BF_IO_ERROR;
    return slot;
}

int BlockFile::FreeBlock(int slot)
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    if (!Writable())
        return BF_READ_ONLY;
    Entry e;
    if (!FindEntry(slot, e) || e.used == 0)
        return BF_NO_BLOCK;
    // The cached image goes even if pinned, so pointers from ReadBlock to this slot end here.
    if (auto it = cache.find(slot); it != cache.end())
    {
        cachedBytes -= it->second.image.size();
        cache.erase(it);
    }
    const std::int32_t count = HeaderWord(kCount);
    if (slot == count - 1)
    {
        // The highest slot: its number comes back with the next append,
        // with new space at the end.
        SetEntry(slot, Entry{0, 0, 0, 0, 0});
        PutWord(page.data() + kPageLast, Word(page.data() + kPageLast) - 1);
        SetHeaderWord(kCount, count - 1);
        return BF_OK;
    }
    const std::int32_t head = HeaderWord(kFreeHead);
    // offset and size stay, which lets Allocate reuse the space. The slot goes to the head of the
    // list, so the last one freed is tried first.
    e.used = 0;
    e.next = head;
    e.prev = kNone;
    // Must come before the old head is looked up, since that may load another page.
    SetEntry(slot, e);
    Entry old;
    if (head != kNone && FindEntry(head, old) && old.used == 0)
    {
        old.prev = slot;
        PutEntry(head, old);
    }
    SetHeaderWord(kFreeHead, slot);
    if (HeaderWord(kFreeTail) == kNone)
        SetHeaderWord(kFreeTail, slot);
    return BF_OK;
}

// Returns the new slot or an error code. The copy gets the current time in its block header, and
// the source's pin is given back even if the write fails.
int BlockFile::CopyBlock(int slot)
{
    const BYTE* data = nullptr;
    int type = 0, length = 0;
    if (const int r = ReadBlock(slot, &data, &type, &length); r != BF_OK)
        return r;
    const std::vector<BYTE> copy(data, data + length);
    const int made = WriteBlock(copy.data(), type, length);
    ReleaseBlock(slot, false);
    return made;
}

int BlockFile::Flush()
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    if (!Writable())
        return BF_OK;
    bool failed = false;
    // Just pinned blocks are written; changes to an unpinned one are saved by ReleaseBlock with
    // writeBack. One failure does not stop the others, but the header and page are then not
    // written.
    for (auto& [slot, block] : cache)
        if (block.pins != 0 && !WriteAt(block.offset, block.image.data(), block.image.size()))
            failed = true;
    if (failed)
        return BF_IO_ERROR;
    return WriteHeaderAndPage();
}

int BlockFile::Close()
{
    if (!IsOpen())
        return BF_OK;
    // After a failed flush the file stays open with its cache and dirty flags kept, so the caller
    // can try again.
    if (Flush() != BF_OK)
        return BF_IO_ERROR;
    cache.clear();
    cachedBytes = 0;
    evictions.Clear();
    header.clear();
    page.clear();
    headerDirty = pageDirty = false;
    ::close(fd);
    fd = -1;
    fileSize = 0;
    return BF_OK;
}

int BlockFile::Reopen()
{
    const std::string name = path;
    return Open(name, mode);
}

int BlockFile::FillPercentage()
{
    // One walk of the page chain, each page read once (a page met twice ends
    // it): a damaged file's slot count must not make every slot search the
    // whole chain again. Free slots count their size, used ones only when
    // their block lies inside the file.
    if (!IsOpen() || (pageDirty && WriteHeaderAndPage() != BF_OK))
        return -1;
    const std::int64_t count = HeaderWord(kCount);
    std::int64_t used = 0, sizes = 0;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t at = HeaderWord(kFirstPage); at != 0 && seen.insert(at).second && LoadPageAt(at);
         at = Word(page.data() + kPageNext))
    {
        const std::int64_t first = Word(page.data() + kPageFirst);
        const std::int64_t end = std::min(first + Word(page.data() + kPageCapacity), count);
        for (std::int64_t slot = std::max<std::int64_t>(first, 0); slot < end; ++slot)
        {
            const Entry e = GetEntry(int(slot));
            if (e.used == 0)
                sizes += e.size;
            else if (BlockInsideFile(e))
                used += e.used, sizes += e.size;
        }
    }
    // 300 used bytes in 400 bytes of space give 75; with no space to measure the result is -1.
    return sizes == 0 ? -1 : int(used * 100 / sizes);
}

bool BlockFile::IsSlotInUse(int slot)
{
    Entry e;
    return FindEntry(slot, e) && e.used != 0;
}

int BlockFile::GetSlotInfo(int slot, int* size, int* used)
{
    if (!IsOpen())
        return BF_NOT_OPEN;
    Entry e;
    if (slot < 0 || slot >= HeaderWord(kCount))
        return BF_NO_BLOCK;
    if (!FindEntry(slot, e))
        return BF_IO_ERROR;
    if (size)
        *size = e.size;
    if (used)
        *used = e.used;
    return BF_OK;
}

void BlockFile::GetSignature(DWORD* word1, DWORD* word2) const
{
    if (word1)
        *word1 = IsOpen() ? DWORD(HeaderWord(kSig1)) : 0;
    if (word2)
        *word2 = IsOpen() ? DWORD(HeaderWord(kSig2)) : 0;
}

int BlockFile::GetSlotCount() const { return IsOpen() ? HeaderWord(kCount) : BF_NOT_OPEN; }

std::int64_t BlockFile::GetFileSize() const { return IsOpen() ? fileSize : 0; }

int BlockFile::GetPinCount(int slot) const
{
    auto it = cache.find(slot);
    return it == cache.end() ? -1 : it->second.pins;
}

// Reads the page from the file, so changes not yet flushed are not seen. The caller passes the
// slot number the page should start with; last is set only if the page passes.
bool BlockFile::CheckPage(std::int64_t offset, int expectedFirst, bool* last)
{
    BYTE head[kPageHeaderSize];
    if (!IsOpen() || !ReadAt(offset, head, sizeof head))
        return false;
    const std::int32_t capacity = Word(head + kPageCapacity), first = Word(head + kPageFirst),
                       lastUsed = Word(head + kPageLast), next = Word(head + kPageNext);
    if (capacity <= 0 || first != expectedFirst || !Fits(offset, kPageHeaderSize + std::int64_t(capacity) * kSlotEntrySize))
        return false;
    // A page can empty again: with first 64, freeing slot 64 takes last from 64 to 63, which is
    // first - 1.
    const bool empty = lastUsed == kNone || lastUsed == first - 1;
    if (!empty && lastUsed < first)
        return false;
    // first 64 and last 70 make 7 slots in use. Only the last page of the chain may be partly
    // filled.
    const std::int64_t inUse = empty ? 0 : std::int64_t(lastUsed) - first + 1;
    if (inUse > capacity || (next != 0 && inUse != capacity))
        return false;
    std::vector<BYTE> entries(std::size_t(capacity) * kSlotEntrySize);
    if (!ReadAt(offset + kPageHeaderSize, entries.data(), entries.size()))
        return false;
    for (std::int64_t i = 0; i < capacity; ++i)
    {
        const BYTE* e = entries.data() + i * kSlotEntrySize;
        const std::int32_t at = Word(e), size = Word(e + 4), used = Word(e + 8);
        // Entries in use, free slots included, need an offset and room for data plus block header;
        // entries after them must have offset and size 0.
        if (i < inUse ? (at == 0 || used < 0 || std::int64_t(size) < std::int64_t(used) + kBlockHeaderSize)
                      : (at != 0 || size != 0))
            return false;
    }
    if (last)
        *last = next == 0;
    return true;
}

} // namespace ImageDB
