#include "Common/items/BlockStatusList.h"

#include <algorithm>
#include <cstring>

CBlockStatusList::CBlockStatusList(const CBlockStatusList& other) { *this = other; }

CBlockStatusList& CBlockStatusList::operator=(const CBlockStatusList& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    Clear();
    if (other.count > 0)
    {
        words = std::make_unique<LONG[]>(static_cast<size_t>(other.count));
        std::copy_n(other.words.get(), other.count, words.get());
        count = other.count;
    }
    return *this;
}

void CBlockStatusList::Clear()
{
    words.reset();
    count = 0;
}

bool CBlockStatusList::Resize(int newCount)
{
    Clear();
    if (newCount <= 0)
        return false;
    words = std::make_unique<LONG[]>(static_cast<size_t>(newCount)); // zeroed
    count = newCount;
    return true;
}

LONG* CBlockStatusList::GetItem(int index) { return index >= 0 && index < count ? &words[size_t(index)] : nullptr; }

int CBlockStatusList::CountFinished() const
{
    return count > 0 ? static_cast<int>(std::count(words.get(), words.get() + count, LONG(BlockFinished))) : 0;
}

std::unique_ptr<LONG[]> CBlockStatusList::CopyOut(int* byteSize) const
{
    if (byteSize)
        *byteSize = 0;
    if (count <= 0)
        return nullptr;
    auto copy = std::make_unique<LONG[]>(static_cast<size_t>(count));
    std::copy_n(words.get(), count, copy.get());
    if (byteSize)
        *byteSize = count * static_cast<int>(sizeof(LONG));
    return copy;
}

bool CBlockStatusList::SetFromBytes(const void* data, int length)
{
    Clear();
    if (!data || length < static_cast<int>(sizeof(LONG)))
        return false;
    const int n = length / static_cast<int>(sizeof(LONG));
    Resize(n);
    std::memcpy(words.get(), data, static_cast<size_t>(n) * sizeof(LONG));
    return true;
}
