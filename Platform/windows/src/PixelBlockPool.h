// The pool of pixel blocks that small DIBs take their memory from.
#pragma once

#include "Platform/win32/Types.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace win
{
struct PixelBlockPoolOptions
{
    // Free blocks kept ready beyond this many bytes are handed back to the
    // system to take when it needs the memory; 0: a sixteenth of physical
    // memory, at least 64 MB.
    std::size_t keptReadyBytes = 0;
    // From the second chunk on, a helper thread maps the next chunk ahead;
    // a pool that does must never be destroyed (the helper keeps it).
    bool mapAhead = false;
};

// Pixel blocks of small DIBs, reused by size: a file list's thousands of
// thumbnails come and go without going through the heap, where they would be
// interleaved with short-lived buffers and faulted in anew. A block is cut to
// its size in units of 64 bytes (a thumbnail of 160 x 120 pixels takes 57,600
// bytes, not 15 whole pages), and taken again by a request of the same page
// count that it holds. Blocks are never unmapped. Any thread; one lock, which
// the helper that makes chunks ahead holds only to take a request and hand
// its chunk over.
class PixelBlockPool
{
public:
    static constexpr std::size_t kPageBytes = 4096;
    // Blocks are cut and kept in multiples of this (and start on one).
    static constexpr std::size_t kUnitBytes = 64;
    // DIBs up to this size come from the pool; larger ones from the heap.
    static constexpr std::size_t kPooledMostBytes = 256 * 1024;

    explicit PixelBlockPool(PixelBlockPoolOptions options = {});
    // Unmaps the pool's chunks. Never called on the shared pool (surfaces
    // may be let go after static destruction); a pool of its own outlives
    // its blocks and maps no chunk ahead (the default).
    ~PixelBlockPool();
    PixelBlockPool(const PixelBlockPool&) = delete;
    PixelBlockPool& operator=(const PixelBlockPool&) = delete;

    static bool Pooled(std::size_t bytes) { return bytes > 0 && bytes <= kPooledMostBytes; }

    // A block of at least `bytes` (pooled sizes only), zeroed with `zero`;
    // null when the memory cannot be had. `capacity`, when asked, gets the
    // bytes the block holds, to be given back with it.
    BYTE* Take(std::size_t bytes, bool zero, std::size_t* capacity = nullptr);
    // Gives back a block of `bytes` (what it was taken for, or its capacity).
    void Give(BYTE* block, std::size_t bytes);

    // The bytes of free blocks kept ready (not handed back to the system).
    std::size_t ReadyBytes();

private:
    static std::size_t Pages(std::size_t bytes) { return (bytes + kPageBytes - 1) / kPageBytes; }
    static std::size_t Units(std::size_t bytes) { return (bytes + kUnitBytes - 1) / kUnitBytes; }
    static BYTE* MapChunk();
    BYTE* Cut(std::size_t units);
    // Under the lock: a kept block of `units` to `most` units from `lists`
    // (the smallest that holds them), with its units; null when none.
    static BYTE* Reuse(std::vector<std::vector<BYTE*>>& lists, std::size_t units, std::size_t most, std::size_t& found);
    void AskAhead();
    void MakeAhead();

    std::mutex lock;
    std::condition_variable aheadWake;
    BYTE* ready = nullptr;     // a chunk made ahead, not yet cut
    bool aheadWanted = false;  // the helper is to make one
    bool aheadStarted = false; // the helper runs
    int chunksCut = 0;
    // Free blocks by units: those kept ready, and those handed back to the
    // system (still mapped; their pages may come back zero).
    std::vector<std::vector<BYTE*>> free;
    std::vector<std::vector<BYTE*>> handedBack;
    std::size_t freeBytes = 0; // of the blocks kept ready
    const std::size_t keptReadyBytes;
    const bool mapAhead;
    BYTE* chunkNext = nullptr;
    std::size_t chunkLeft = 0;
    std::vector<BYTE*> chunks; // every chunk cut, for a pool of its own to unmap
};

// The process's pool, never destroyed.
PixelBlockPool& SharedPixelBlockPool();
} // namespace win
