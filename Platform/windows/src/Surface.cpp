// Surfaces: the pixel memory of windows, bitmaps and DIB sections.

#include "GdiObjects.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace win
{
namespace
{
constexpr std::size_t kPageBytes = 4096;
// DIBs up to this size come from the pool; larger ones from the heap.
constexpr std::size_t kPooledMostBytes = 256 * 1024;
// Fresh blocks are cut from chunks mapped with their pages faulted in at
// once: one call instead of a fault per page of every new picture.
constexpr std::size_t kChunkBytes = 4 * 1024 * 1024;
// From the second chunk on (a fill of many pictures, such as a file list's
// thumbnails) the next chunk is mapped and faulted in ahead on a helper
// thread while the current one is cut, so the filling thread does not wait
// for the system to make the new pages.
constexpr int kChunksBeforeAhead = 2;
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

// Whole-page pixel blocks of small DIBs, reused by size: a file list's
// thousands of thumbnails come and go without going through the heap, where
// they would be interleaved with short-lived buffers and faulted in anew.
// Blocks are never unmapped. Any thread; one lock, which the helper that
// makes chunks ahead holds only to take a request and hand its chunk over.
class PixelBlockPool
{
public:
    static PixelBlockPool& Get()
    {
        // Never destroyed: surfaces may be let go after static destruction.
        static PixelBlockPool* pool = new PixelBlockPool;
        return *pool;
    }
    static bool Pooled(std::size_t bytes) { return bytes > 0 && bytes <= kPooledMostBytes; }
    static std::size_t Pages(std::size_t bytes) { return (bytes + kPageBytes - 1) / kPageBytes; }

    // A block of at least `bytes` (pooled sizes only), zeroed with `zero`;
    // null when the memory cannot be had.
    BYTE* Take(std::size_t bytes, bool zero)
    {
        const std::size_t pages = Pages(bytes);
        BYTE* reused = nullptr;
        {
            std::lock_guard<std::mutex> held(lock);
            if (std::vector<BYTE*>& list = free[pages]; !list.empty())
            {
                reused = list.back();
                list.pop_back();
                freeBytes -= pages * kPageBytes;
            }
            else
                return Cut(pages); // fresh mapped pages are zero
        }
        if (zero)
            std::memset(reused, 0, bytes);
        return reused;
    }
    void Give(BYTE* block, std::size_t bytes)
    {
        const std::size_t pages = Pages(bytes);
        std::lock_guard<std::mutex> held(lock);
        if (freeBytes >= keptReadyBytes)
            ::madvise(block, pages * kPageBytes, MADV_FREE);
        else
            freeBytes += pages * kPageBytes;
        free[pages].push_back(block);
    }

private:
    static BYTE* MapChunk()
    {
        void* chunk =
            ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return chunk == MAP_FAILED ? nullptr : static_cast<BYTE*>(chunk);
    }

    // Under the lock: a block from the current chunk, or a new chunk (the one
    // made ahead when it is ready, else one mapped here).
    BYTE* Cut(std::size_t pages)
    {
        const std::size_t bytes = pages * kPageBytes;
        if (chunkLeft < bytes)
        {
            // What is left of the old chunk becomes a free block of its own.
            if (chunkLeft >= kPageBytes)
            {
                free[chunkLeft / kPageBytes].push_back(chunkNext);
                freeBytes += chunkLeft;
            }
            chunkNext = nullptr;
            chunkLeft = 0;
            BYTE* chunk = std::exchange(ready, nullptr);
            if (!chunk)
                chunk = MapChunk();
            if (!chunk)
                return nullptr;
            chunkNext = chunk;
            chunkLeft = kChunkBytes;
            if (++chunksCut >= kChunksBeforeAhead)
                AskAhead();
        }
        BYTE* block = chunkNext;
        chunkNext += bytes;
        chunkLeft -= bytes;
        return block;
    }

    // Under the lock: has the helper map the next chunk, starting it the
    // first time. The filling thread never waits for it: a chunk not ready
    // in time is mapped by the filling thread itself (so also in a child
    // process, which has no helper).
    void AskAhead()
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
    void MakeAhead()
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

    std::mutex lock;
    std::condition_variable aheadWake;
    BYTE* ready = nullptr;     // a chunk made ahead, not yet cut
    bool aheadWanted = false;  // the helper is to make one
    bool aheadStarted = false; // the helper runs
    int chunksCut = 0;
    std::vector<BYTE*> free[kPooledMostBytes / kPageBytes + 1]; // by page count
    std::size_t freeBytes = 0; // of blocks not handed back to the system
    const std::size_t keptReadyBytes = KeptReadyBytes();
    BYTE* chunkNext = nullptr;
    std::size_t chunkLeft = 0;
};

// DIB memory, zeroed with `zero`: pooled when small enough, else (or when
// the pool has none) from the heap; `bytes` tells the release which.
BYTE* TakePixelBlock(std::size_t& bytes, bool zero)
{
    if (PixelBlockPool::Pooled(bytes))
        if (BYTE* block = PixelBlockPool::Get().Take(bytes, zero))
            return block;
    bytes = std::max<std::size_t>(bytes, kPooledMostBytes + 1);
    BYTE* block = new BYTE[bytes];
    if (zero)
        std::memset(block, 0, bytes);
    return block;
}
} // namespace

void Surface::PixelBlockRelease::operator()(BYTE* block) const
{
    if (!block)
        return;
    if (PixelBlockPool::Pooled(bytes))
        PixelBlockPool::Get().Give(block, bytes);
    else
        delete[] block;
}

Surface::Surface(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0))
{
    if (width && height)
    {
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(0xFF000000u);
        memory = image.bits();
        stride = static_cast<int>(image.bytesPerLine());
    }
}

Surface::Surface(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& pal, Fill fill)
    : width(std::max<LONG>(h.biWidth, 0)), height(h.biHeight < 0 ? -h.biHeight : h.biHeight), bits(h.biBitCount),
      dib(true), topDown(h.biHeight < 0), palette(pal)
{
    stride = static_cast<int>(DibRowBytes(width, static_cast<WORD>(bits)));
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::size_t bytes = size ? size : 1;
    BYTE* block = TakePixelBlock(bytes, fill == Fill::Zero);
    owned = std::unique_ptr<BYTE, PixelBlockRelease>(block, PixelBlockRelease{bytes});
    memory = owned.get();
    if (!width || !height)
        return;
    // The other layouts get their shadow image when first painted: most DIBs
    // (decoded pictures, thumbnails) never are.
    if (Direct())
        image = QImage(memory, width, height, stride, bits == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

DWORD Surface::ReadPixel(int x, int y) const
{
    const BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    switch (bits)
    {
    case 32:
    {
        DWORD v;
        std::memcpy(&v, row + x * 4, 4);
        return dib ? v : (v | 0xFF000000u);
    }
    case 24:
    {
        const BYTE* p = row + x * 3;
        return 0xFF000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    }
    default:
    {
        unsigned index = 0;
        if (bits == 8)
            index = row[x];
        else if (bits == 4)
            index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else if (bits == 1)
            index = (row[x / 8] >> (7 - (x & 7))) & 1;
        if (index >= palette.size())
            return 0xFF000000u;
        const RGBQUAD& q = palette[index];
        return 0xFF000000u | (DWORD(q.rgbRed) << 16) | (DWORD(q.rgbGreen) << 8) | q.rgbBlue;
    }
    }
}

BYTE Surface::NearestIndex(DWORD argb) const
{
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const RGBQUAD& q = palette[i];
        long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                 long(q.rgbBlue - b) * (q.rgbBlue - b);
        if (bestDistance < 0 || d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return static_cast<BYTE>(best);
}

void Surface::WritePixel(int x, int y, DWORD argb)
{
    BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    switch (bits)
    {
    case 32:
    {
        DWORD v = dib ? argb : (argb | 0xFF000000u);
        std::memcpy(row + x * 4, &v, 4);
        return;
    }
    case 24:
    {
        BYTE* p = row + x * 3;
        p[0] = argb & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = (argb >> 16) & 0xFF;
        return;
    }
    default:
    {
        BYTE index = NearestIndex(argb);
        if (bits == 8)
            row[x] = index;
        else if (bits == 4)
        {
            BYTE& b = row[x / 2];
            b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (index & 0x0F)) : static_cast<BYTE>((b & 0x0F) | (index << 4));
        }
        else if (bits == 1)
        {
            BYTE& b = row[x / 8];
            BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
            b = index ? (b | mask) : (b & ~mask);
        }
    }
    }
}

QImage& Surface::Begin(const QRect& area)
{
    if (Direct())
        return image;
    if (shadow.isNull())
        shadow = QImage(width, height, QImage::Format_RGB32);
    QRect a = area.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<DWORD*>(shadow.scanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            line[x] = ReadPixel(x, y);
    }
    return shadow;
}

void Surface::End(const QRect& touched)
{
    if (Direct() || shadow.isNull())
        return;
    QRect a = touched.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<const DWORD*>(shadow.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x)
            WritePixel(x, y, line[x]);
    }
}

QImage Surface::Read(const QRect& area) const
{
    QImage out(area.size(), QImage::Format_ARGB32);
    out.fill(0xFF000000u);
    QRect a = area.intersected(Bounds());
    for (int y = a.top(); y <= a.bottom(); ++y)
    {
        auto* line = reinterpret_cast<DWORD*>(out.scanLine(y - area.top())) - area.left();
        const BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
        // The true-colour layouts a row at a time; the others pixel by pixel.
        if (bits == 32)
        {
            std::memcpy(line + a.left(), row + a.left() * 4, static_cast<std::size_t>(a.width()) * 4);
            if (!dib)
                for (int x = a.left(); x <= a.right(); ++x)
                    line[x] |= 0xFF000000u;
        }
        else if (bits == 24)
            for (int x = a.left(); x <= a.right(); ++x)
            {
                const BYTE* p = row + x * 3;
                line[x] = 0xFF000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
            }
        else
            for (int x = a.left(); x <= a.right(); ++x)
                line[x] = ReadPixel(x, y);
    }
    return out;
}

void Surface::Write(const QPoint& at, const QImage& pixels, const QRegion& clip)
{
    QRegion r = clip.intersected(QRect(at, pixels.size())).intersected(Bounds());
    for (const QRect& rc : r)
        for (int y = rc.top(); y <= rc.bottom(); ++y)
        {
            auto* line = reinterpret_cast<const DWORD*>(pixels.constScanLine(y - at.y())) - at.x();
            BYTE* row = memory + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
            if (bits == 32)
            {
                if (dib)
                    std::memcpy(row + rc.left() * 4, line + rc.left(), static_cast<std::size_t>(rc.width()) * 4);
                else
                    for (int x = rc.left(); x <= rc.right(); ++x)
                    {
                        const DWORD v = line[x] | 0xFF000000u;
                        std::memcpy(row + x * 4, &v, 4);
                    }
            }
            else if (bits == 24)
                for (int x = rc.left(); x <= rc.right(); ++x)
                {
                    BYTE* p = row + x * 3;
                    const DWORD v = line[x];
                    p[0] = v & 0xFF;
                    p[1] = (v >> 8) & 0xFF;
                    p[2] = (v >> 16) & 0xFF;
                }
            else
                for (int x = rc.left(); x <= rc.right(); ++x)
                    WritePixel(x, y, line[x]);
        }
}

} // namespace win
