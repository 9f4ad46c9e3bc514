// The status words of a file's transfer blocks (blocks of 10240 bytes, the
// last one shorter): one 32-bit word per block, 1 for a finished block and 0
// before. Upload and download jobs copy these lists and keep them with the
// transfer queue as bytes (CopyOut, SetFromBytes).
#pragma once

#include "Platform/win32/Types.h"

#include <memory>

class CBlockStatusList
{
public:
    enum : LONG
    {
        BlockPending = 0,
        BlockFinished = 1,
    };
    static constexpr int kBlockBytes = 10240;

    CBlockStatusList() = default;
    explicit CBlockStatusList(int count) { Resize(count); }
    CBlockStatusList(const CBlockStatusList& other);
    CBlockStatusList& operator=(const CBlockStatusList& other);

    int GetID() const { return id; }
    void SetID(int newId) { id = newId; }

    // Frees the words; the identifier stays.
    void Clear();
    // count zeroed words in place of the old ones; false (and no words) for
    // a count of 0 or less.
    bool Resize(int count);
    int GetCount() const { return count; }
    // The word at an index below the count; null for any other index.
    LONG* GetItem(int index);
    int CountFinished() const;
    // A copy of the words the caller owns, and its size in bytes; null and 0
    // when the list is empty.
    std::unique_ptr<LONG[]> CopyOut(int* byteSize) const;
    // length / 4 words from the bytes (a trailing partial word is ignored);
    // false, with the list empty, for fewer than 4 bytes.
    bool SetFromBytes(const void* data, int length);

private:
    int id = -1;
    std::unique_ptr<LONG[]> words;
    int count = 0;
};
