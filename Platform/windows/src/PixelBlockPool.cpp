#include "PixelBlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace win
{
namespace
{
// Fresh blocks are cut from chunks mapped with their pages faulted in at
// once: one call instead of a fault per page of every new picture. The
// chunk being cut and the one made ahead are resident before they hold a
// picture, so a chunk is kept small (two of the largest blocks).
constexpr std::size_t kChunkBytes = 512 * 1024;
// From the second chunk on (a fill of many pictures, such as a file list's
// thumbnails) the next chunk is mapped and faulted in ahead on a helper
// thread while the current one is cut, so the filling thread does not wait
// for the system to make the new pages: once the current one has less than
// a quarter left, not as it is begun (its pages would stay resident unused
// while all of it is cut, and after the last picture of a fill).
constexpr int kChunksBeforeAhead = 2;
constexpr std::size_t kAheadWhenLeft = kChunkBytes / 4;
// Free blocks kept ready beyond a sixteenth of physical memory are handed
// to the system to take back when it needs the memory (they stay mapped
// until it does). A list's pictures let go at once are mostly followed by as
// many new ones.
constexpr std::size_t kKeptReadyShare = 16;
constexpr std::size_t kKeptReadyLeast = 64 * 1024 * 1024;

std::size_t KeptReadyBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0)
        return kKeptReadyLeast;
    return std::max(kKeptReadyLeast, std::size_t(pages) * std::size_t(pageBytes) / kKeptReadyShare);
}
} // namespace

PixelBlockPool::PixelBlockPool(PixelBlockPoolOptions options)
    : free(kPooledMostBytes / kUnitBytes + 1), handedBack(kPooledMostBytes / kUnitBytes + 1),
      keptReadyBytes(options.keptReadyBytes ? options.keptReadyBytes : KeptReadyBytes()), mapAhead(options.mapAhead)
{
}

PixelBlockPool::~PixelBlockPool()
{
    for (BYTE* chunk : chunks)
        ::munmap(chunk, kChunkBytes);
    if (ready)
        ::munmap(ready, kChunkBytes);
}

PixelBlockPool& SharedPixelBlockPool()
{
    // Never destroyed: surfaces may be let go after static destruction.
    static PixelBlockPool* pool = new PixelBlockPool(PixelBlockPoolOptions{.mapAhead = true});
    return *pool;
}

BYTE* PixelBlockPool::Reuse(std::vector<std::vector<BYTE*>>& lists, std::size_t units, std::size_t most,
                            std::size_t& found)
{
    for (std::size_t u = units; u <= most; ++u)
        if (std::vector<BYTE*>& list = lists[u]; !list.empty())
        {
            BYTE* block = list.back();
            list.pop_back();
            found = u;
            return block;
        }
    return nullptr;
}

BYTE* PixelBlockPool::Take(std::size_t bytes, bool zero, std::size_t* capacity)
{
    const std::size_t units = Units(bytes);
    // A kept block of the same page count serves: cut to its size, it is
    // no larger than whole pages would have been.
    const std::size_t most = Pages(bytes) * kPageBytes / kUnitBytes;
    std::size_t found = 0;
    BYTE* reused = nullptr;
    {
        std::lock_guard<std::mutex> held(lock);
        if ((reused = Reuse(free, units, most, found)))
            freeBytes -= found * kUnitBytes;
        // One handed back is not counted as ready: taking it changes no count.
        else if (!(reused = Reuse(handedBack, units, most, found)))
        {
            BYTE* cut = Cut(units); // fresh mapped pages are zero
            if (cut && capacity)
                *capacity = units * kUnitBytes;
            return cut;
        }
    }
    if (zero)
        std::memset(reused, 0, bytes);
    if (capacity)
        *capacity = found * kUnitBytes;
    return reused;
}

void PixelBlockPool::Give(BYTE* block, std::size_t bytes)
{
    const std::size_t units = Units(bytes);
    const std::size_t held = units * kUnitBytes;
    std::lock_guard<std::mutex> guard(lock);
    if (freeBytes + held > keptReadyBytes)
    {
        // Only the pages wholly inside the block: the others hold a
        // neighbour's pixels too.
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t first = (start + kPageBytes - 1) / kPageBytes * kPageBytes;
        const std::uintptr_t end = (start + held) / kPageBytes * kPageBytes;
        if (end > first)
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_FREE);
        handedBack[units].push_back(block);
        return;
    }
    freeBytes += held;
    free[units].push_back(block);
}

std::size_t PixelBlockPool::ReadyBytes()
{
    std::lock_guard<std::mutex> held(lock);
    return freeBytes;
}

BYTE* PixelBlockPool::MapChunk()
{
    void* chunk = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return chunk == MAP_FAILED ? nullptr : static_cast<BYTE*>(chunk);
}

// Under the lock: a block from the current chunk, or a new chunk (the one
// made ahead when it is ready, else one mapped here).
BYTE* PixelBlockPool::Cut(std::size_t units)
{
    const std::size_t bytes = units * kUnitBytes;
    if (chunkLeft < bytes)
    {
        // What is left of the old chunk becomes a free block of its own.
        if (chunkLeft >= kUnitBytes)
        {
            free[chunkLeft / kUnitBytes].push_back(chunkNext);
            freeBytes += chunkLeft / kUnitBytes * kUnitBytes;
        }
        chunkNext = nullptr;
        chunkLeft = 0;
        BYTE* chunk = std::exchange(ready, nullptr);
        if (!chunk)
            chunk = MapChunk();
        if (!chunk)
            return nullptr;
        chunks.push_back(chunk);
        chunkNext = chunk;
        chunkLeft = kChunkBytes;
        ++chunksCut;
    }
    BYTE* block = chunkNext;
    chunkNext += bytes;
    chunkLeft -= bytes;
    if (mapAhead && chunksCut >= kChunksBeforeAhead && chunkLeft < kAheadWhenLeft)
        AskAhead();
    return block;
}

// Under the lock: has the helper map the next chunk, starting it the
// first time. The filling thread never waits for it: a chunk not ready
// in time is mapped by the filling thread itself (so also in a child
// process, which has no helper).
void PixelBlockPool::AskAhead()
{
    if (ready || aheadWanted)
        return;
    aheadWanted = true;
    if (!aheadStarted)
    {
        aheadStarted = true;
        try
        {
            std::thread([this] { MakeAhead(); }).detach();
        }
        catch (const std::system_error&)
        {
            aheadWanted = false; // no thread: chunks are mapped when cut
            return;
        }
    }
    aheadWake.notify_one();
}

// The helper: maps and faults in one chunk each time one is wanted.
void PixelBlockPool::MakeAhead()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;)
    {
        aheadWake.wait(held, [this] { return aheadWanted; });
        held.unlock();
        BYTE* chunk = MapChunk();
        held.lock();
        aheadWanted = false;
        // One is asked for only while none is ready.
        if (chunk && !ready)
            ready = chunk;
        else if (chunk)
            ::munmap(chunk, kChunkBytes);
    }
}
} // namespace win
