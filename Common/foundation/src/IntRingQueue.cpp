#include "Common/foundation/IntRingQueue.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr int InitialCapacity = 100;
} // namespace

IntRingQueue::IntRingQueue() : items(nullptr), size(0), capacity(0), writeIndex(0), readIndex(0)
{
    Init();
}

IntRingQueue::~IntRingQueue()
{
    std::free(items);
}

void IntRingQueue::Init()
{
    int* fresh = static_cast<int*>(std::malloc(InitialCapacity * sizeof(int)));
    if (!fresh)
        throw std::bad_alloc();
    std::free(items);
    items = fresh;
    size = 0;
    writeIndex = 0;
    readIndex = 0;
    capacity = InitialCapacity;
}

void IntRingQueue::Push(int value)
{
    if (size == capacity)
    {
        // Double in place; when the values wrap past the end of the array, the
        // ones at its start move to just after the old end, so that the queue
        // is again contiguous from readIndex.
        if (capacity > std::numeric_limits<int>::max() / 2 / static_cast<int>(sizeof(int)))
            throw std::bad_alloc();
        int* grown = static_cast<int*>(std::realloc(items, 2 * static_cast<std::size_t>(capacity) * sizeof(int)));
        if (!grown)
            throw std::bad_alloc();
        items = grown;
        if (writeIndex <= readIndex)
        {
            std::memcpy(items + capacity, items, static_cast<std::size_t>(writeIndex) * sizeof(int));
            writeIndex += capacity;
        }
        capacity *= 2;
    }
    if (writeIndex == capacity)
        writeIndex = 0;
    items[writeIndex] = value;
    ++size;
    ++writeIndex;
    if (writeIndex == capacity && size < capacity)
        writeIndex = 0;
}

int IntRingQueue::Pop()
{
    if (size <= 0)
        return 0;
    if (writeIndex == capacity)
        writeIndex = 0;
    int value = items[readIndex];
    --size;
    if (++readIndex == capacity)
        readIndex = 0;
    return value;
}

void IntRingQueue::Clear()
{
    size = 0;
    writeIndex = 0;
    readIndex = 0;
}
