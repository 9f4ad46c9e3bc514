// A growable byte buffer to serialise records into one block, and a bounded
// reader to take such a block apart again.
//
// Integers and blocks are written raw, texts with their terminators, lists of
// texts as double-terminated lists (each text terminated, the list ended by
// an empty text). The reader never reads past the end of its block: an
// operation that would reports 0 or null and leaves the cursor where it was.
//
//   CByteWriter writer(64);
//   DWORD version = 3;
//   writer.Append(&version, sizeof version);
//   writer.AppendStringW(u"IDE_VorStd.lpx");
//   ...
//   CByteReader reader;
//   reader.size = writer.GetSize();
//   reader.base = reader.cursor = writer.buffer;
//   reader.Read(&version, sizeof version);
#pragma once

#include "Platform/win32/Types.h"

class CByteWriter
{
public:
    // A capacity of 0 counts as 1.
    explicit CByteWriter(DWORD initialCapacity);
    ~CByteWriter();
    CByteWriter(const CByteWriter&) = delete;
    CByteWriter& operator=(const CByteWriter&) = delete;

    // 1, or 0 when enlarging the buffer failed (the buffer is then as it was).
    // When fewer than count bytes are free the buffer grows to the larger of
    // twice its capacity and capacity + count.
    int Append(const void* bytes, DWORD count);

    // Texts with their terminators; 0 for a null text.
    int AppendStringA(const char* text);
    int AppendStringW(const WCHAR* text);
    // Double-terminated lists, written whole with the final terminator.
    int AppendMultiStringA(const char* list);
    int AppendMultiStringW(const WCHAR* list);

    // The number of bytes written so far.
    DWORD GetSize() const { return static_cast<DWORD>(writePosition - buffer); }

    BYTE* buffer;        // owned
    BYTE* writePosition; // the first byte not yet written
    DWORD capacity;      // in bytes
};

class CByteReader
{
public:
    CByteReader() = default;
    CByteReader(const void* block, DWORD blockSize);

    // 1 when at least count bytes remain; the cursor advances.
    int Skip(DWORD count);
    // 1 when at least count bytes remain; they are copied to destination.
    int Read(void* destination, DWORD count);

    // New copies (new[], owned by the caller) of what lies at the cursor,
    // or null when it does not end within the block.
    char* ReadStringA();
    char* ReadMultiStringA();
    WCHAR* ReadMultiStringW(); // 2-byte units, read at any alignment

    // Bytes left between the cursor and the end of the block; 0 when the
    // cursor lies outside the block.
    DWORD Remaining() const;

    DWORD size = 0;                // of the block
    const BYTE* base = nullptr;    // the block's first byte, not owned
    const BYTE* cursor = nullptr;  // the next byte to read
};
