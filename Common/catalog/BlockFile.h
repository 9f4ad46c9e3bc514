// ImageDB::BlockFile: numbered variable-length blocks in one file, the
// container of the oldest catalog format's image store.
//
// Layout (all integers 32-bit little-endian, positions absolute):
//   header, 260 bytes: signature (2 words), slot count, first index page,
//     free-list head and tail (-1 empty), append offset, user-area length,
//     user-area offset (260), zeros; then the user area;
//   index pages, chained: capacity, first slot, last slot in use (-1 empty),
//     next page (0 last), then `capacity` entries of 20 bytes (block offset,
//     slot size, used length (0 = free), next and previous free slot);
//   blocks: a 32-byte header (type, FILETIME of the last write, zeros) and
//     the data.
//
// Only one index page is held in memory. Blocks read are cached (pinned
// while read and not released) within a byte budget; pinned blocks are
// written back at every flush and close.
//
// Every number read from the file is checked against the file before it is
// used: a page, slot or block outside the file, a page chain or free list
// that loops, or a slot size too small for its used length make the call
// fail instead of reading or writing elsewhere.
//
// Not synchronised: the owner serialises calls.
#pragma once

#include "Common/foundation/IntRingQueue.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ImageDB
{

class BlockFile
{
public:
    enum : int
    {
        BF_OK = 0,
        BF_IO_ERROR = -1,     // read or write failure, or a slot out of range
        BF_NOT_OPEN = -2,
        BF_CANNOT_OPEN = -3,
        BF_BAD_SIGNATURE = -4,
        BF_NO_BLOCK = -5,     // out of range or free
        BF_READ_ONLY = -6,
    };
    enum : int
    {
        MODE_READ_ONLY = 0x1,
        MODE_VERIFY_SIGNATURE = 0x2,
    };
    static constexpr int kHeaderSize = 260;
    static constexpr int kPageHeaderSize = 16;
    static constexpr int kSlotEntrySize = 20;
    static constexpr int kBlockHeaderSize = 32;
    static constexpr int kDefaultPageCapacity = 200;
    static constexpr std::size_t kDefaultCacheBudget = std::size_t(1) << 20;
    // The owner sets its own signature before opening.
    static constexpr DWORD kDefaultSignature1 = 0;
    static constexpr DWORD kDefaultSignature2 = 0;

    BlockFile();
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // On a file open without the verify bit (and writable), the header's
    // signature is rewritten too.
    void SetSignature(DWORD word1, DWORD word2);
    void SetPageCapacity(int capacity);
    void SetCacheBudget(std::size_t bytes) { budget = bytes; }

    // An existing file: BF_OK, BF_IO_ERROR (header or first page unreadable
    // or inconsistent), BF_CANNOT_OPEN or BF_BAD_SIGNATURE.
    int Open(const std::string& path, int mode);
    // A fresh file (truncated when it exists); header and first page reach
    // the disk at the next flush or close.
    int Create(const std::string& path, int userAreaLength);
    // Flushes, drops the cache and closes; BF_IO_ERROR (still open) when a
    // write failed.
    int Close();
    int Flush();
    bool IsOpen() const { return fd >= 0; }

    // The user area in the header record (the caller may change it in place:
    // the header is marked changed).
    int GetUserArea(BYTE** area, int* length);

    // The cached data of a block, pinned until released.
    int ReadBlock(int slot, const BYTE** data, int* type, int* length);
    int ReleaseBlock(int slot, bool writeBack);
    int WriteBack(int slot);
    // The new slot index, or a negative code.
    int WriteBlock(const void* data, int type, int length);
    int FreeBlock(int slot);
    // A copy of the block in a new slot (the old one is released).
    int CopyBlock(int slot);

    // Sum of used lengths * 100 / sum of slot sizes; -1 without slots.
    int FillPercentage();
    bool IsSlotInUse(int slot);
    int GetSlotInfo(int slot, int* size, int* used);
    void GetSignature(DWORD* word1, DWORD* word2) const;
    int GetSlotCount() const;
    std::int64_t GetFileSize() const;
    int Reopen();
    // The page at offset holds together: first index as expected, last not
    // below first unless empty, entries in use with an offset and a size of
    // at least used + 32, the rest zero; only the last page partly filled.
    bool CheckPage(std::int64_t offset, int expectedFirst, bool* last = nullptr);

    int GetPinCount(int slot) const;
    std::size_t GetCachedBytes() const { return cachedBytes; }

private:
    struct Entry
    {
        std::int32_t offset = 0, size = 0, used = 0, next = -1, prev = -1;
    };
    struct Cached
    {
        std::vector<BYTE> image; // block header and data
        std::int32_t offset = 0;
        std::uint16_t pins = 0;
    };

    std::int32_t HeaderWord(int at) const;
    void SetHeaderWord(int at, std::int32_t value);
    bool ReadAt(std::int64_t offset, void* bytes, std::size_t count) const;
    bool WriteAt(std::int64_t offset, const void* bytes, std::size_t count);
    bool Fits(std::int64_t offset, std::int64_t count) const;
    // Makes the page holding slot the current one; false when the chain
    // does not reach it.
    bool LoadPageFor(int slot);
    bool LoadPageAt(std::int64_t offset);
    int WriteHeaderAndPage();
    Entry GetEntry(int slot) const;
    void SetEntry(int slot, const Entry& entry);
    // A used entry whose block lies inside the file after the header.
    bool BlockInsideFile(const Entry& entry) const;
    // The entry of a slot in range (loading its page), checked against the
    // file; false otherwise.
    bool FindEntry(int slot, Entry& entry);
    bool PutEntry(int slot, const Entry& entry);
    // The slot for a block of length bytes and its offset.
    int Allocate(int length, std::int32_t& offset);
    int AppendSlot(int length, std::int32_t& offset);
    void Trim();
    bool Writable() const { return IsOpen() && !(mode & MODE_READ_ONLY); }

    std::string path;
    DWORD signature[2];
    int fd = -1;
    int mode = 0;
    int pageCapacity = kDefaultPageCapacity;
    std::size_t budget = kDefaultCacheBudget;
    std::size_t cachedBytes = 0;
    std::int64_t fileSize = 0;
    std::vector<BYTE> header; // header and user area
    std::vector<BYTE> page;   // the current index page
    std::int64_t pageOffset = 0;
    bool headerDirty = false;
    bool pageDirty = false;
    std::unordered_map<int, Cached> cache;
    IntRingQueue evictions;
};

} // namespace ImageDB
