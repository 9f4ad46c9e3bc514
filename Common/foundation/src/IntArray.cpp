/*
 * Keeps a growable array of int in a malloc block that each object owns alone. ElementAt is the
 * way in for both reading and writing: it enlarges the block through SetCapacity when needed and
 * raises count to cover the index. Copies get a block of their own.
 */
#include "Common/foundation/IntArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr int InitialCapacity = 16;
// Largest element count whose byte size stays within a signed 32-bit value.
constexpr int MaxElements = 0x7fffffff / static_cast<int>(sizeof(int));

int* AllocateInts(int n)
{
    int* block = static_cast<int*>(std::malloc(static_cast<std::size_t>(n) * sizeof(int)));
    if (!block)
        throw std::bad_alloc();
    return block;
}
} // namespace

IntArray::IntArray() : count(0), capacity(InitialCapacity), data(AllocateInts(InitialCapacity)) {}

IntArray::IntArray(const IntArray& other)
    : count(other.count), capacity(other.capacity), data(AllocateInts(other.capacity))
{
    // SetCapacity does not adjust count, so count can exceed capacity after shrinking; only what
    // the block holds is copied.
    int copied = count < capacity ? count : capacity;
    std::memcpy(data, other.data, static_cast<std::size_t>(copied) * sizeof(int));
}

IntArray& IntArray::operator=(const IntArray& other)
{
    if (this != &other)
    {
        // Allocating before freeing keeps the old contents intact if memory runs out.
        int* fresh = AllocateInts(other.capacity);
        int copied = other.count < other.capacity ? other.count : other.capacity;
        std::memcpy(fresh, other.data, static_cast<std::size_t>(copied) * sizeof(int));
        std::free(data);
        data = fresh;
        count = other.count;
        capacity = other.capacity;
    }
    return *this;
}

IntArray::~IntArray()
{
    std::free(data);
}

void IntArray::SetCapacity(int n)
{
    if (n < 1)
        n = 1;
    if (n > MaxElements)
        throw std::bad_alloc();
    // On failure realloc leaves the old block valid, so data is replaced only after the test.
    int* grown = static_cast<int*>(std::realloc(data, static_cast<std::size_t>(n) * sizeof(int)));
    if (!grown)
        throw std::bad_alloc();
    data = grown;
    capacity = n;
}

void IntArray::Reset()
{
    int* fresh = AllocateInts(InitialCapacity);
    std::free(data);
    data = fresh;
    count = 0;
    capacity = InitialCapacity;
}

int* IntArray::ElementAt(int index)
{
    if (index < 0)
        return nullptr;
    if (index >= capacity)
    {
        // Grows by half, or straight to the index if that is further: from 16, index 16 gives 24
        // and index 100 gives 101. The sum is 64-bit so that it cannot overflow.
        long long grown = static_cast<long long>(capacity) + capacity / 2;
        if (grown < static_cast<long long>(index) + 1)
            grown = static_cast<long long>(index) + 1;
        if (grown > MaxElements)
            throw std::bad_alloc();
        SetCapacity(static_cast<int>(grown));
    }
    if (count < index + 1)
        count = index + 1;
    // The pointer holds only until the block is next reallocated or freed.
    return &data[index];
}
