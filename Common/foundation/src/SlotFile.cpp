#include "Common/foundation/SlotFile.h"

#include "Platform/win32/FileMapping.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Header fields.
constexpr LONGLONG kSig1 = 0, kSig2 = 4, kCount = 8, kFirstBlock = 12, kFreeFirst = 16, kFreeLast = 20, kUsed = 24,
                   kUserSize = 28, kUserOffset = 32;
// Index block fields and entries.
constexpr LONGLONG kBlockEntries = 0, kBlockFirst = 4, kBlockLast = 8, kBlockNext = 12, kBlockHeader = 16;
constexpr LONGLONG kEntrySize = 20, kEntryOffset = 0, kEntryCapacity = 4, kEntryLength = 8, kEntryNext = 12,
                   kEntryPrev = 16;

HANDLE OpenExclusive(const char* name, bool writable, DWORD disposition)
{
    const std::u16string wide = win32::Utf8ToUtf16(name);
    return CreateFileW(wide.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

CSlotFile::CSlotFile()
    : fileName{}, signature{kDefaultSignature1, kDefaultSignature2}, file(nullptr), mapping(nullptr), base(nullptr),
      openMode(0), entriesPerBlock(200), growthStep(1024), size(0)
{
}

CSlotFile::~CSlotFile() { Close(); }

BYTE* CSlotFile::At(LONGLONG offset, LONGLONG bytes) const
{
    if (!base || offset < 0 || bytes < 0 || static_cast<ULONGLONG>(offset) + static_cast<ULONGLONG>(bytes) > size)
        return nullptr;
    return base + offset;
}

LONG CSlotFile::Get(LONGLONG offset) const
{
    LONG v = 0;
    if (const BYTE* p = At(offset, 4))
        std::memcpy(&v, p, 4);
    return v;
}

void CSlotFile::Put(LONGLONG offset, LONG value)
{
    if (BYTE* p = At(offset, 4))
        std::memcpy(p, &value, 4);
}

void CSlotFile::SetSignature(DWORD word1, DWORD word2)
{
    signature[0] = word1;
    signature[1] = word2;
    if (IsOpen() && !(openMode & modeReadOnly) && !(openMode & modeCheckSignature))
    {
        Put(kSig1, static_cast<LONG>(word1));
        Put(kSig2, static_cast<LONG>(word2));
    }
}

int CSlotFile::MapFile(bool writable)
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length) || length.QuadPart <= 0)
        return errOpen;
    mapping = CreateFileMappingW(file, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
        return errOpen;
    base = static_cast<BYTE*>(MapViewOfFile(mapping, writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0));
    if (!base)
        return errOpen;
    size = static_cast<ULONGLONG>(length.QuadPart);
    return 0;
}

int CSlotFile::Open(const char* name, int mode)
{
    Close();
    if (!name || std::strlen(name) >= sizeof fileName)
        return errOpen;
    std::strcpy(fileName, name);
    const bool writable = !(mode & modeReadOnly);
    file = OpenExclusive(name, writable, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
    {
        file = nullptr;
        return errOpen;
    }
    if (MapFile(writable) != 0 || size < static_cast<ULONGLONG>(kHeaderSize))
    {
        Close();
        return errOpen;
    }
    if ((mode & modeCheckSignature) &&
        (static_cast<DWORD>(Get(kSig1)) != signature[0] || static_cast<DWORD>(Get(kSig2)) != signature[1]))
    {
        Close();
        return errOpen;
    }
    openMode = mode;
    return 0;
}

int CSlotFile::Create(const char* name, int userAreaSize)
{
    Close();
    if (!name || std::strlen(name) >= sizeof fileName || userAreaSize < 0 || entriesPerBlock < 1)
        return errCreate;
    std::strcpy(fileName, name);
    file = OpenExclusive(name, true, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
    {
        file = nullptr;
        return errCreate;
    }
    const LONGLONG blockBytes = kBlockHeader + kEntrySize * entriesPerBlock;
    const LONGLONG total = kHeaderSize + static_cast<LONGLONG>(userAreaSize) + blockBytes;
    LARGE_INTEGER at;
    at.QuadPart = total;
    if (total > 0x7FFFFFFF || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file) ||
        MapFile(true) != 0)
    {
        Close();
        return errCreate;
    }
    std::memset(base, 0, static_cast<std::size_t>(total));
    Put(kSig1, static_cast<LONG>(signature[0]));
    Put(kSig2, static_cast<LONG>(signature[1]));
    Put(kCount, 0);
    Put(kFirstBlock, kHeaderSize + userAreaSize);
    Put(kFreeFirst, -1);
    Put(kFreeLast, -1);
    Put(kUsed, static_cast<LONG>(total));
    Put(kUserSize, userAreaSize);
    Put(kUserOffset, kHeaderSize);
    const LONGLONG block = kHeaderSize + userAreaSize;
    Put(block + kBlockEntries, entriesPerBlock);
    Put(block + kBlockFirst, 0);
    Put(block + kBlockLast, -1);
    Put(block + kBlockNext, 0);
    return 0;
}

void CSlotFile::Close()
{
    if (base)
        UnmapViewOfFile(base);
    if (mapping)
        CloseHandle(mapping);
    if (file)
        CloseHandle(file);
    base = nullptr;
    mapping = nullptr;
    file = nullptr;
    size = 0;
}

int CSlotFile::Grow(LONGLONG missing)
{
    if (openMode & modeReadOnly)
        return errReadOnly;
    const ULONGLONG newSize = size + static_cast<ULONGLONG>(std::max<LONGLONG>(growthStep, missing));
    if (newSize > 0x7FFFFFFFu)
    {
        Close();
        return errOpen;
    }
    Close();
    file = OpenExclusive(fileName, true, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
    {
        file = nullptr;
        return errOpen;
    }
    mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, static_cast<DWORD>(newSize >> 32),
                                 static_cast<DWORD>(newSize), nullptr);
    base = mapping ? static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!base)
    {
        Close();
        return errOpen;
    }
    size = newSize;
    return 0;
}

LONGLONG CSlotFile::EntryOffset(int slot, LONGLONG* blockOut) const
{
    if (!IsOpen() || slot < 0 || slot >= Get(kCount))
        return -1;
    LONGLONG block = Get(kFirstBlock);
    // Each block takes at least 16 bytes, so a chain longer than that is a loop.
    for (ULONGLONG guard = size / kBlockHeader + 1; guard > 0; --guard)
    {
        if (!At(block, kBlockHeader))
            return -1;
        const LONG first = Get(block + kBlockFirst), last = Get(block + kBlockLast);
        if (last < slot)
        {
            const LONG next = Get(block + kBlockNext);
            if (next == 0)
                return -1;
            block = next;
            continue;
        }
        const LONGLONG index = static_cast<LONGLONG>(slot) - first;
        if (index < 0 || index >= Get(block + kBlockEntries))
            return -1;
        const LONGLONG entry = block + kBlockHeader + kEntrySize * index;
        if (!At(entry, kEntrySize))
            return -1;
        if (blockOut)
            *blockOut = block;
        return entry;
    }
    return -1;
}

LONGLONG CSlotFile::LastBlock() const
{
    LONGLONG block = Get(kFirstBlock);
    for (ULONGLONG guard = size / kBlockHeader + 1; guard > 0; --guard)
    {
        if (!At(block, kBlockHeader))
            return -1;
        const LONG next = Get(block + kBlockNext);
        if (next == 0)
            return block;
        block = next;
    }
    return -1;
}

int CSlotFile::Append(int length)
{
    const LONG slot = Get(kCount);
    LONGLONG block = LastBlock();
    if (block < 0 || slot == 0x7FFFFFFF)
        return errNoSlot;
    const LONG entries = Get(block + kBlockEntries);
    if (static_cast<LONGLONG>(Get(block + kBlockLast)) - Get(block + kBlockFirst) + 1 >= entries)
    {
        const LONGLONG blockBytes = kBlockHeader + kEntrySize * entriesPerBlock;
        const LONGLONG used = Get(kUsed);
        if (static_cast<ULONGLONG>(used + blockBytes) > size)
            if (int r = Grow(used + blockBytes - static_cast<LONGLONG>(size)); r != 0)
                return r;
        if (!At(used, blockBytes))
            return errNoSlot;
        std::memset(At(used, blockBytes), 0, static_cast<std::size_t>(blockBytes));
        Put(used + kBlockEntries, entriesPerBlock);
        Put(used + kBlockFirst, slot);
        Put(used + kBlockLast, slot - 1);
        Put(used + kBlockNext, 0);
        Put(block + kBlockNext, static_cast<LONG>(used));
        Put(kUsed, static_cast<LONG>(used + blockBytes));
        block = used;
    }
    const LONGLONG used = Get(kUsed);
    const LONGLONG need = static_cast<LONGLONG>(length) + kRecordHeaderSize;
    if (static_cast<ULONGLONG>(used + need) > size)
        if (int r = Grow(used + need - static_cast<LONGLONG>(size)); r != 0)
            return r;
    const LONGLONG entry = block + kBlockHeader + kEntrySize * (static_cast<LONGLONG>(slot) - Get(block + kBlockFirst));
    if (!At(entry, kEntrySize) || !At(used, need))
        return errNoSlot;
    Put(entry + kEntryOffset, static_cast<LONG>(used));
    Put(entry + kEntryCapacity, static_cast<LONG>(need));
    Put(entry + kEntryLength, length);
    Put(entry + kEntryNext, -1);
    Put(entry + kEntryPrev, -1);
    Put(block + kBlockLast, slot);
    Put(kCount, slot + 1);
    Put(kUsed, static_cast<LONG>(used + need));
    return slot;
}

int CSlotFile::Write(int length, const void* bytes, DWORD value)
{
    if (!IsOpen())
        return errNotOpen;
    if (openMode & modeReadOnly)
        return errReadOnly;
    if (length < 0 || length > 0x7FFFFFFF - kRecordHeaderSize || (length > 0 && !bytes))
        return errOpen;
    // Bytes from inside the mapping (another slot) move when the file grows.
    std::vector<BYTE> copy;
    const BYTE* source = static_cast<const BYTE*>(bytes);
    if (length > 0 && source >= base && source < base + size)
    {
        copy.assign(source, source + length);
        source = copy.data();
    }

    int slot = -1;
    LONG s = Get(kFreeFirst);
    for (LONG guard = Get(kCount); s != -1 && guard >= 0; --guard)
    {
        const LONGLONG e = EntryOffset(s);
        if (e < 0)
            break;
        if (Get(e + kEntryCapacity) - kRecordHeaderSize >= length)
        {
            const LONG next = Get(e + kEntryNext), prev = Get(e + kEntryPrev);
            const LONGLONG pe = prev == -1 ? -1 : EntryOffset(prev);
            const LONGLONG ne = next == -1 ? -1 : EntryOffset(next);
            if (pe >= 0)
                Put(pe + kEntryNext, next);
            else
                Put(kFreeFirst, next);
            if (ne >= 0)
                Put(ne + kEntryPrev, prev);
            else
                Put(kFreeLast, prev);
            Put(e + kEntryLength, length);
            Put(e + kEntryNext, -1);
            Put(e + kEntryPrev, -1);
            slot = s;
            break;
        }
        s = Get(e + kEntryNext);
    }
    if (slot < 0)
    {
        slot = Append(length);
        if (slot < 0)
            return slot;
    }
    const LONGLONG e = EntryOffset(slot);
    const LONGLONG record = e < 0 ? -1 : Get(e + kEntryOffset);
    BYTE* at = At(record, kRecordHeaderSize + static_cast<LONGLONG>(length));
    if (!at)
        return errNoSlot;
    std::memcpy(at, &value, 4);
    if (length > 0)
        std::memcpy(at + kRecordHeaderSize, source, static_cast<std::size_t>(length));
    return slot;
}

int CSlotFile::Read(int slot, const BYTE** data, DWORD* value, int* length)
{
    if (data)
        *data = nullptr;
    if (value)
        *value = 0;
    if (length)
        *length = 0;
    if (!IsOpen())
        return errNotOpen;
    const LONGLONG e = EntryOffset(slot);
    if (e < 0)
        return errNoSlot;
    const LONG len = Get(e + kEntryLength);
    const LONGLONG record = Get(e + kEntryOffset);
    BYTE* at = len < 0 ? nullptr : At(record, kRecordHeaderSize + static_cast<LONGLONG>(len));
    if (!at)
        return errNoSlot;
    if (data)
        *data = at + kRecordHeaderSize;
    if (value)
        std::memcpy(value, at, 4);
    if (length)
        *length = len;
    if (!(openMode & modeReadOnly))
    {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        std::memcpy(at + 4, &now, 8);
    }
    return 0;
}

bool CSlotFile::IsUsed(int slot) const
{
    // A record that lies outside the file (a damaged entry) is no record.
    const LONGLONG e = EntryOffset(slot);
    const LONG len = e < 0 ? 0 : Get(e + kEntryLength);
    return len > 0 && At(Get(e + kEntryOffset), kRecordHeaderSize + static_cast<LONGLONG>(len)) != nullptr;
}

int CSlotFile::Free(int slot)
{
    if (!IsOpen())
        return errNotOpen;
    if (openMode & modeReadOnly)
        return errReadOnly;
    LONGLONG block = -1;
    const LONGLONG e = EntryOffset(slot, &block);
    if (e < 0 || Get(e + kEntryLength) == 0)
        return errNoSlot;
    Put(e + kEntryLength, 0);
    if (slot == Get(kCount) - 1)
    {
        // The highest slot: its number is handed out again by the next
        // append, with new record space. Index blocks after the one holding
        // it are empty now and are let go, so that a block is followed by
        // another only when it is full.
        std::memset(At(e, kEntrySize), 0, kEntrySize);
        Put(block + kBlockLast, slot - 1);
        Put(block + kBlockNext, 0);
        Put(kCount, slot);
        return 0;
    }
    const LONG first = Get(kFreeFirst);
    const LONGLONG fe = first == -1 ? -1 : EntryOffset(first);
    Put(e + kEntryNext, first);
    Put(e + kEntryPrev, -1);
    if (fe >= 0)
        Put(fe + kEntryPrev, slot);
    Put(kFreeFirst, slot);
    if (Get(kFreeLast) == -1)
        Put(kFreeLast, slot);
    return 0;
}

int CSlotFile::Duplicate(int slot)
{
    const BYTE* data = nullptr;
    DWORD value = 0;
    int length = 0;
    if (int r = Read(slot, &data, &value, &length); r != 0)
        return r;
    return Write(length, data, value); // Write copies bytes that lie in the mapping
}

int CSlotFile::GetInfo(int slot, int* capacity, int* length) const
{
    if (!IsOpen())
        return errNotOpen;
    const LONGLONG e = EntryOffset(slot);
    if (e < 0)
        return errNoSlot;
    if (capacity)
        *capacity = Get(e + kEntryCapacity);
    if (length)
        *length = Get(e + kEntryLength);
    return 0;
}

void CSlotFile::GetUserArea(int* userSize, BYTE** pointer) const
{
    const LONG n = IsOpen() ? Get(kUserSize) : 0;
    BYTE* p = n > 0 ? At(Get(kUserOffset), n) : nullptr;
    if (userSize)
        *userSize = p ? n : 0;
    if (pointer)
        *pointer = p;
}

int CSlotFile::GetCount() const { return IsOpen() ? Get(kCount) : errNotOpen; }

void CSlotFile::GetSignature(DWORD* word1, DWORD* word2) const
{
    if (word1)
        *word1 = IsOpen() ? static_cast<DWORD>(Get(kSig1)) : 0;
    if (word2)
        *word2 = IsOpen() ? static_cast<DWORD>(Get(kSig2)) : 0;
}

void CSlotFile::SetEntriesPerBlock(int entries)
{
    if (entries > 0 && entries <= 0x1000000)
        entriesPerBlock = entries;
}

void CSlotFile::SetGrowthStep(int bytes)
{
    if (bytes > 0)
        growthStep = bytes;
}

int CSlotFile::FillPercent() const
{
    LONGLONG lengths = 0, capacities = 0;
    const LONG count = IsOpen() ? Get(kCount) : 0;
    for (LONG s = 0; s < count; ++s)
    {
        const LONGLONG e = EntryOffset(s);
        if (e < 0)
            continue;
        lengths += Get(e + kEntryLength);
        capacities += Get(e + kEntryCapacity);
    }
    if (capacities == 0)
        return -1;
    // Rounded to the nearest whole number, halves away from zero.
    return static_cast<int>((lengths * 100 + capacities / 2) / capacities);
}

bool CSlotFile::IsValid() const
{
    if (!IsOpen() || size < static_cast<ULONGLONG>(kHeaderSize))
        return false;
    const LONG userSize = Get(kUserSize);
    if (Get(kUserOffset) != kHeaderSize || userSize < 0 || Get(kFirstBlock) != kHeaderSize + userSize)
        return false;
    if (Get(kUsed) < 0 || static_cast<ULONGLONG>(Get(kUsed)) > size)
        return false;
    LONGLONG block = Get(kFirstBlock);
    LONG expectedFirst = 0;
    for (ULONGLONG guard = size / kBlockHeader + 1; guard > 0; --guard)
    {
        const LONG entries = Get(block + kBlockEntries);
        if (entries <= 0 || !At(block, kBlockHeader + kEntrySize * static_cast<LONGLONG>(entries)))
            return false;
        const LONG first = Get(block + kBlockFirst), last = Get(block + kBlockLast);
        const LONG next = Get(block + kBlockNext);
        const LONGLONG inUse = static_cast<LONGLONG>(last) - first + 1;
        if (first != expectedFirst || inUse < 0 || inUse > entries)
            return false;
        for (LONG i = 0; i < entries; ++i)
        {
            const LONGLONG e = block + kBlockHeader + kEntrySize * i;
            if (i < inUse)
            {
                const LONG off = Get(e + kEntryOffset), cap = Get(e + kEntryCapacity), len = Get(e + kEntryLength);
                if (off <= e || len < 0 || cap < static_cast<LONGLONG>(len) + kRecordHeaderSize || !At(off, cap))
                    return false;
            }
            else
            {
                static const BYTE zero[kEntrySize] = {};
                if (std::memcmp(At(e, kEntrySize), zero, kEntrySize) != 0)
                    return false;
            }
        }
        if (next == 0)
            return static_cast<LONGLONG>(last) + 1 == Get(kCount);
        if (inUse != entries)
            return false;
        expectedFirst = last + 1;
        block = next;
    }
    return false;
}

ULONGLONG CSlotFile::GetLastReadTime(int slot) const
{
    const LONGLONG e = EntryOffset(slot);
    const BYTE* at = e < 0 ? nullptr : At(Get(e + kEntryOffset), kRecordHeaderSize);
    ULONGLONG t = 0;
    if (at)
        std::memcpy(&t, at + 4, 8);
    return t;
}
