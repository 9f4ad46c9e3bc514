// CSlotFile: numbered records ("slots") of any length in one file mapped
// into memory as a whole, each with a 32-bit value and a last-read time
// beside its bytes.
//
// Layout (little-endian 32-bit fields): a 260-byte header (signature words,
// slot count, offset of the first index block, free list first and last,
// used size, user area size and offset 260, zeros), the user area, then
// index blocks and records appended as they are needed. An index block is 16
// bytes (entries, first slot, last slot in use, next block) plus 20 bytes per
// entry (record offset, capacity, length, next free, previous free); a
// record is a 32-byte header (value, last-read FILETIME, reserved) followed
// by its bytes. A new file with 200 entries per block and no user area is
// 260 + 16 + 4000 = 4276 bytes.
//
// Every offset read from the file is checked against the file's size before
// it is used: a damaged file gives -5 (no such slot) or fails IsValid, never
// a read outside the mapping.
//
//     CSlotFile cache;
//     if (cache.Open("thumbs.slt", CSlotFile::modeCheckSignature) != 0)
//         cache.Create("thumbs.slt", 0);
//     int slot = cache.Write(size, bytes, 0);
#pragma once

#include "Platform/win32/Types.h"

class CSlotFile
{
public:
    enum
    {
        modeReadOnly = 1,
        modeCheckSignature = 2,
    };
    enum
    {
        errOpen = -1,     // opening or mapping the file failed, or a bad argument
        errNotOpen = -2,
        errCreate = -3,
        errNoSlot = -5,
        errReadOnly = -6,
    };
    static constexpr int kHeaderSize = 260;
    static constexpr int kRecordHeaderSize = 32;
    static constexpr DWORD kDefaultSignature1 = 0x5E7A1B39u;
    static constexpr DWORD kDefaultSignature2 = 0x2C4F8E63u;

    CSlotFile();
    ~CSlotFile();
    CSlotFile(const CSlotFile&) = delete;
    CSlotFile& operator=(const CSlotFile&) = delete;

    // Stored for the next open; rewritten into an open writable file that
    // was opened without the signature check.
    void SetSignature(DWORD word1, DWORD word2);

    // 0 or -1. Opens an existing file exclusively (read-only with
    // modeReadOnly) and maps it; with modeCheckSignature the file's first
    // eight bytes must be the signature. Names of 260 bytes or more, and
    // files too small for the header, are refused.
    int Open(const char* name, int mode);
    // 0 or -3. A new (or overwritten) file with an empty index and a zeroed
    // user area of the given size. The open mode stays as it was.
    int Create(const char* name, int userAreaSize);
    void Close();
    bool IsOpen() const { return base != nullptr; }

    // The new slot number, or -1 (negative length, no bytes), -2, -6. A free
    // slot large enough is reused, else a slot is appended.
    int Write(int length, const void* bytes, DWORD value);
    // 0, -2 or -5. data points into the mapping until the next write that
    // grows the file or the close. Unless read-only, the record's last-read
    // time becomes now.
    int Read(int slot, const BYTE** data, DWORD* value, int* length);
    // The slot exists, its length is not 0 and its record lies in the file.
    bool IsUsed(int slot) const;
    // 0, -2, -5 (no such slot, or already free), -6.
    int Free(int slot);
    // A new slot with a copy of the slot's bytes and value, or an error.
    int Duplicate(int slot);
    // 0, -2 or -5.
    int GetInfo(int slot, int* capacity, int* length) const;
    // The user area; the pointer is null when its size is 0.
    void GetUserArea(int* size, BYTE** pointer) const;
    int GetCount() const;
    ULONGLONG GetSize() const { return IsOpen() ? size : 0; }
    void GetSignature(DWORD* word1, DWORD* word2) const;
    void SetEntriesPerBlock(int entries);
    void SetGrowthStep(int bytes);
    // Sum of lengths * 100 / sum of capacities, rounded; -1 without slots.
    int FillPercent() const;
    // The file holds together (see the layout above).
    bool IsValid() const;

    // The last-read time of a slot (0 when it has none or does not exist).
    ULONGLONG GetLastReadTime(int slot) const;

private:
    // The address of bytes at offset, or null when they lie outside the file.
    BYTE* At(LONGLONG offset, LONGLONG bytes) const;
    LONG Get(LONGLONG offset) const;
    void Put(LONGLONG offset, LONG value);
    // Offset of the entry of a slot (and of its index block), or -1.
    LONGLONG EntryOffset(int slot, LONGLONG* block = nullptr) const;
    // Offset of the last index block, or -1.
    LONGLONG LastBlock() const;
    int Grow(LONGLONG missing);
    int MapFile(bool writable);
    int Append(int length);

    char fileName[260];
    DWORD signature[2];
    HANDLE file;
    HANDLE mapping;
    BYTE* base;
    int openMode;
    int entriesPerBlock;
    int growthStep;
    ULONGLONG size;
};
