// The pool of whole-page pixel blocks that small DIBs take their memory from.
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

// Whole-page pixel blocks of small DIBs, reused by size: a file list's
// thousands of thumbnails come and go without going through the heap, where
// they would be interleaved with short-lived buffers and faulted in anew.
// Blocks are never unmapped. Any thread; one lock, which the helper that
// makes chunks ahead holds only to take a request and hand its chunk over.
class PixelBlockPool
{
public:
    static constexpr std::size_t kPageBytes = 4096;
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
    // null when the memory cannot be had.
    BYTE* Take(std::size_t bytes, bool zero);
    void Give(BYTE* block, std::size_t bytes);

    // The bytes of free blocks kept ready (not handed back to the system).
    std::size_t ReadyBytes();

private:
    static std::size_t Pages(std::size_t bytes) { return (bytes + kPageBytes - 1) / kPageBytes; }
    static BYTE* MapChunk();
    BYTE* Cut(std::size_t pages);
    void AskAhead();
    void MakeAhead();

    std::mutex lock;
    std::condition_variable aheadWake;
    BYTE* ready = nullptr;     // a chunk made ahead, not yet cut
    bool aheadWanted = false;  // the helper is to make one
    bool aheadStarted = false; // the helper runs
    int chunksCut = 0;
    // Free blocks by page count: those kept ready, and those handed back to
    // the system (still mapped; their pages may come back zero).
    std::vector<BYTE*> free[kPooledMostBytes / kPageBytes + 1];
    std::vector<BYTE*> handedBack[kPooledMostBytes / kPageBytes + 1];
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
