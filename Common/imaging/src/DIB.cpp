#include "Common/imaging/DIB.h"

#include "HandleLock.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace
{

LONG AbsLong(LONG v)
{
    // |INT_MIN| does not fit: such a size is refused before any picture is made.
    return v < 0 ? -v : v;
}

// MulDiv for non-negative operands: a × b / c rounded to nearest, half up.
int MulDivRound(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + c / 2) / c);
}

bool AllNeutral(const RGBQUAD* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i].rgbBlue != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbRed)
            return false;
    return true;
}

// Room for table entries that a header of this depth may be read with.
int TableRoom(int bitsPerPixel, int colors)
{
    int room = colors;
    if (bitsPerPixel <= 8 && (1 << bitsPerPixel) > room)
        room = 1 << bitsPerPixel;
    return room > 256 ? 256 : room;
}

} // namespace

// ---- free functions ---------------------------------------------------------------

BYTE* AllocDIBMemory(SIZE_T bytes)
{
    // Large pixel buffers are aligned to huge pages and offered to the kernel
    // as such: a fresh 64 MB picture then costs 32 page faults, not 16384.
    constexpr SIZE_T kHugePage = SIZE_T(2) << 20;
    void* block = nullptr;
    if (bytes >= 4 * kHugePage)
    {
        const SIZE_T rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (rounded < bytes || posix_memalign(&block, kHugePage, rounded) != 0)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(block, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<BYTE*>(block);
    }
    block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block)
        throw std::bad_alloc();
    return static_cast<BYTE*>(block);
}

void FreeDIBMemory(void* block)
{
    std::free(block);
}

int DIBNumColors(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    if (header->biClrUsed != 0)
        return header->biClrUsed > 256 ? 256 : static_cast<int>(header->biClrUsed);
    if (header->biBitCount <= 8)
        return 1 << header->biBitCount;
    return 0;
}

int PixelFormatFromHeader(const BITMAPINFOHEADER* header)
{
    if (!header)
        return PF_NONE;
    if (header->biCompression == BI_GREY16)
        return PF_GREY16;
    switch (header->biBitCount)
    {
    case 1:
    case 4:
    case 8:
        return (AllNeutral(DIBColorTable(header), DIBNumColors(header)) ? PF_KIND_GREY : PF_KIND_PALETTE) +
               header->biBitCount;
    case 16:
        return PF_RGB555;
    case 24:
        return PF_RGB24;
    case 32:
        return PF_RGBA32;
    case 64:
        return PF_RGB48;
    default:
        return PF_NONE;
    }
}

// ---- CDIBPtr -------------------------------------------------------------------------

namespace
{
LONG AtomicAdd(LONG& count, LONG delta)
{
    return delta > 0 ? InterlockedIncrement(&count) : InterlockedDecrement(&count);
}

// Changes a count by delta without the handle lock while it stays at least
// `least` before the change; answers false (nothing changed) otherwise. Only
// a fall to 1 (the pool may be the last holder) or to 0 needs the lock, and
// only a count of 1 can be the pool's alone: counts of 2 or more that do not
// come near 1 are changed lock-free, and every change to or from 1 and 0
// still runs under the lock.
bool AdjustAtLeast(LONG& count, LONG delta, LONG least)
{
    LONG seen = InterlockedCompareExchange(&count, 0, 0);
    while (seen >= least)
    {
        const LONG was = InterlockedCompareExchange(&count, seen + delta, seen);
        if (was == seen)
            return true;
        seen = was;
    }
    return false;
}
} // namespace

CDIBPtr::CDIBPtr(const CDIBPtr& other)
{
    // A new handle to a picture someone else also holds: no lock.
    if (other.block_ && AdjustAtLeast(other.block_->count, 1, 2))
    {
        block_ = other.block_;
        return;
    }
    *this = other;
}

CDIBPtr::CDIBPtr(CDIB* picture)
{
    Attach(picture);
}

CDIBPtr::~CDIBPtr()
{
    if (block_)
        Release();
}

CDIBPtr& CDIBPtr::operator=(const CDIBPtr& other)
{
    // The same block (both empty, say) changes no count.
    if (block_ == other.block_)
        return *this;
    // A picture someone else also holds is counted without the lock, before
    // the old one goes (which takes the lock only when it must).
    if (CDIBRefBlock* incoming = other.block_; incoming && AdjustAtLeast(incoming->count, 1, 2))
    {
        Release();
        block_ = incoming;
        return *this;
    }
    CDIBHandleScope scope;
    if (block_ != other.block_)
    {
        // Count the new block before letting the old one go: the old picture
        // may hold the only other reference to the new one (its parent).
        CDIBRefBlock* incoming = other.block_;
        if (incoming)
            AtomicAdd(incoming->count, 1);
        ReleaseLocked();
        block_ = incoming;
    }
    return *this;
}

CDIBPtr& CDIBPtr::operator=(CDIBPtr&& other) noexcept
{
    if (this != &other)
    {
        if (block_ != other.block_)
        {
            CDIBRefBlock* incoming = std::exchange(other.block_, nullptr);
            Release();
            block_ = incoming;
        }
        else
        {
            other.Release();
        }
    }
    return *this;
}

CDIBPtr& CDIBPtr::operator=(CDIB* picture)
{
    Attach(picture);
    return *this;
}

void CDIBPtr::Attach(CDIB* picture)
{
    CDIBHandleScope scope;
    ReleaseLocked();
    if (picture)
    {
        block_ = new CDIBRefBlock{picture, 0};
        AtomicAdd(block_->count, 1);
    }
}

void CDIBPtr::AddRef()
{
    CDIBHandleScope scope;
    if (block_)
        AtomicAdd(block_->count, 1);
}

void CDIBPtr::Release()
{
    // An empty handle counts nothing, and a count that stays at 2 or more
    // destroys nothing: no lock to take.
    if (!block_)
        return;
    if (AdjustAtLeast(block_->count, -1, 3))
    {
        block_ = nullptr;
        return;
    }
    CDIBHandleScope scope;
    ReleaseLocked();
}

// Caller holds the handle lock.
void CDIBPtr::ReleaseLocked()
{
    CDIBRefBlock* block = std::exchange(block_, nullptr);
    if (!block)
        return;
    LONG left = AtomicAdd(block->count, -1);
    if (left == 1)
    {
        // Perhaps only the pool still refers to the picture: let it drop it.
        CDIBFactoryLock factory;
        CDIB* picture = block->picture;
        if (factory.IsValid() && picture)
            factory->OnLastReference(picture->GetBits(), picture->GetImageSize(), picture);
    }
    else if (left == 0)
    {
        delete block->picture;
        delete block;
    }
}

LONG CDIBPtr::GetRefCount() const
{
    return block_ ? InterlockedCompareExchange(&block_->count, 0, 0) : 0;
}

// ---- CDIB --------------------------------------------------------------------------------

CDIB::CDIB() = default;

BITMAPINFOHEADER* CDIB::MakeHeader(LONG width, LONG height, int bitsPerPixel, int& colors, const RGBQUAD* table,
                                   BOOL grey16)
{
    if (colors < 0)
        colors = 0;
    if (colors > 256)
        colors = 256;
    if (bitsPerPixel <= 8 && !table)
        colors = 1 << bitsPerPixel;
    int room = TableRoom(bitsPerPixel, colors);
    SIZE_T bytes = DIB_HEADER_SIZE + sizeof(RGBQUAD) * static_cast<SIZE_T>(room);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(bytes));
    std::memset(header, 0, bytes);
    header->biSize = DIB_HEADER_SIZE;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bitsPerPixel);
    header->biCompression = BI_RGB;
    if (grey16)
        header->biCompression = BI_GREY16;
    if (bitsPerPixel == 48 || bitsPerPixel == 64)
        header->biCompression = BI_RGB16;
    header->biClrUsed = header->biClrImportant = static_cast<DWORD>(colors);
    RGBQUAD* entries = DIBColorTable(header);
    if (table)
        std::memcpy(entries, table, sizeof(RGBQUAD) * static_cast<SIZE_T>(colors));
    else if (colors > 1)
        for (int i = 0; i < colors; ++i)
        {
            BYTE v = static_cast<BYTE>(MulDivRound(i, 255, colors - 1));
            entries[i] = RGBQUAD{v, v, v, 0};
        }
    return header;
}

CDIB::CDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table, BYTE* buffer, BOOL grey16)
{
    header_ = MakeHeader(width, height, bitsPerPixel, colors, table, grey16);
    if (buffer)
    {
        bits_ = buffer;
        return;
    }
    try
    {
        bits_ = AllocDIBMemory(GetImageSize());
    }
    catch (...)
    {
        FreeDIBMemory(header_);
        header_ = nullptr;
        throw;
    }
}

CDIB::CDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table, BOOL grey16,
           const CDIBPtr& parent, SIZE_T offset)
    : parent_(parent)
{
    header_ = MakeHeader(width, height, bitsPerPixel, colors, table, grey16);
    bits_ = parent.IsNull() || !parent->GetBits() ? nullptr : parent->GetBits() + offset;
}

CDIB::CDIB(BITMAPINFOHEADER* header, BYTE* buffer) : header_(header), bits_(buffer) {}

CDIB::CDIB(BITMAPINFOHEADER* header, const CDIBPtr& parent) : header_(header), parent_(parent)
{
    bits_ = parent.IsNull() ? nullptr : parent->GetBits();
}

namespace
{
// Colour-table bytes of a header for the depths a DIB section has: 2^depth
// entries up to 8 bits, none above.
DWORD SectionTableBytes(WORD bitCount)
{
    return bitCount <= 8 ? (DWORD{1} << bitCount) * sizeof(RGBQUAD) : 0;
}

// Bytes between the end of a packed DIB's header and its pixels: 4 bytes
// per colour-table entry (biClrUsed capped at 256, else 2^depth up to 8
// bits), 8 for the 48- and 64-bit layouts.
DWORD PackedTableBytes(const BITMAPINFOHEADER& header)
{
    DWORD entries = header.biClrUsed ? std::min<DWORD>(header.biClrUsed, 256)
                    : header.biBitCount <= 8 ? (DWORD{1} << header.biBitCount)
                                             : 0;
    DWORD entrySize = (header.biBitCount == 48 || header.biBitCount == 64) ? 8 : sizeof(RGBQUAD);
    return entries * entrySize;
}

bool IsKnownDepth(WORD bitCount)
{
    switch (bitCount)
    {
    case 1: case 4: case 8: case 16: case 24: case 32: case 48: case 64: return true;
    default: return false;
    }
}
} // namespace

CDIB::CDIB(HBITMAP section)
{
    DIBSECTION ds{};
    if (!section || GetObjectW(section, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits)
        throw std::invalid_argument("not a DIB section");
    const DWORD tableBytes = SectionTableBytes(ds.dsBmih.biBitCount);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(44 + tableBytes));
    std::memset(header, 0, 44 + tableBytes);
    *header = ds.dsBmih;
    if (tableBytes)
    {
        // The section's table, read the way any caller reads it: through a DC.
        struct
        {
            BITMAPINFOHEADER bmiHeader;
            RGBQUAD bmiColors[256];
        } info{};
        info.bmiHeader = ds.dsBmih;
        HDC dc = CreateCompatibleDC(nullptr);
        const int read = dc ? GetDIBits(dc, section, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                        DIB_RGB_COLORS)
                            : 0;
        if (dc)
            DeleteDC(dc);
        if (!read)
        {
            FreeDIBMemory(header);
            throw std::invalid_argument("DIB section without a readable colour table");
        }
        std::memcpy(DIBColorTable(header), info.bmiColors, tableBytes);
    }
    header_ = header;
    bitmap_ = section;
    bits_ = static_cast<BYTE*>(ds.dsBm.bmBits);
}

CDIB::CDIB(HGLOBAL packed)
{
    const SIZE_T blockSize = GlobalSize(packed);
    if (!packed || blockSize < sizeof(BITMAPINFOHEADER))
        throw std::invalid_argument("not a packed DIB");
    auto* start = static_cast<BYTE*>(GlobalLock(packed));
    if (!start)
        throw std::invalid_argument("not a packed DIB");
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(start);
    // Refused: headers whose pixels would be read from the wrong place or
    // past the block. Every accessor takes the colour table 40 bytes after
    // the header, so a longer header is only taken without a table; bit-field
    // masks (or any other compression) would shift the pixels.
    const DWORD tableBytes = PackedTableBytes(*header);
    DWORD imageSize = 0;
    const bool compressionKnown = header->biCompression == BI_RGB || header->biCompression == BI_GREY16 ||
                                  header->biCompression == BI_RGB16;
    const bool sound = header->biSize >= DIB_HEADER_SIZE && header->biSize <= blockSize &&
                       (header->biSize == DIB_HEADER_SIZE || tableBytes == 0) && header->biPlanes == 1 &&
                       IsKnownDepth(header->biBitCount) && compressionKnown && header->biWidth != 0 &&
                       header->biHeight != 0 && header->biWidth != std::numeric_limits<LONG>::min() && header->biHeight != std::numeric_limits<LONG>::min();
    if (sound)
    {
        const unsigned long long stride =
            (static_cast<unsigned long long>(AbsLong(header->biWidth)) * header->biBitCount + 31) / 32 * 4;
        const unsigned long long bytes = stride * static_cast<unsigned long long>(AbsLong(header->biHeight));
        const unsigned long long needed = static_cast<unsigned long long>(header->biSize) + tableBytes + bytes;
        if (bytes <= 0x7FFFFFFFull && needed <= blockSize)
            imageSize = static_cast<DWORD>(bytes);
    }
    if (!imageSize)
    {
        GlobalUnlock(packed);
        throw std::invalid_argument("packed DIB with a bad header");
    }
    global_ = packed;
    header_ = header;
    bits_ = start + header->biSize + tableBytes;
}

CDIB::~CDIB()
{
    if (global_)
    {
        // Header and pixels live in the block: nothing of it is heap memory.
        GlobalUnlock(global_);
        if (ownsMemory)
            GlobalFree(global_);
        global_ = nullptr;
        header_ = nullptr;
        bits_ = nullptr;
        parent_.Release();
        return;
    }
    if (parent_.IsNull())
    {
        if (bitmap_ && ownsMemory)
            DeleteObject(bitmap_);
        else if (bits_ && ownsMemory)
            FreeDIBMemory(bits_);
    }
    FreeDIBMemory(header_);
    header_ = nullptr;
    bits_ = nullptr;
    parent_.Release();
}

int CDIB::GetWidth() const
{
    return header_ ? AbsLong(header_->biWidth) : 0;
}

int CDIB::GetHeight() const
{
    return header_ ? AbsLong(header_->biHeight) : 0;
}

void CDIB::GetRect(RECT* rect) const
{
    if (rect)
        *rect = GetRect();
}

RGBQUAD* CDIB::GetPalette() const
{
    if (!header_ || (header_->biClrUsed == 0 && header_->biBitCount > 8))
        return nullptr;
    return DIBColorTable(header_);
}

DWORD CDIB::GetStride() const
{
    if (!header_)
        return 0;
    return DibRowBytes(GetWidth(), header_->biBitCount);
}

DWORD CDIB::GetImageSize() const
{
    return GetStride() * static_cast<DWORD>(GetHeight());
}

bool CDIB::IsGreyscale() const
{
    if (!header_)
        return false;
    if (header_->biCompression == BI_GREY16)
        return true;
    return header_->biBitCount <= 8 && AllNeutral(DIBColorTable(header_), GetNumColors());
}

bool CDIB::IsHighBitDepth() const
{
    int code = GetPixelFormat();
    return code == PF_RGB48 || code == PF_GREY16;
}

// The stored row of picture row y (counted from the top): bottom-up pictures
// store the bottom row first, top-down ones (negative height) the top row.
int CDIB::StoredRowOf(int y) const
{
    return header_ && header_->biHeight < 0 ? y : GetHeight() - 1 - y;
}

BYTE* CDIB::GetScanLine(int n) const
{
    if (!bits_ || n < 0 || n >= GetHeight())
        return nullptr;
    return bits_ + static_cast<SIZE_T>(n) * GetStride();
}

void CDIB::GetPixelColor(int x, int y, BYTE bgr[3]) const
{
    if (!IsInside(x, y) || !bits_)
    {
        bgr[0] = bgr[1] = bgr[2] = 0;
        return;
    }
    const BYTE* row = GetScanLine(StoredRowOf(y));
    const RGBQUAD* table = DIBColorTable(header_);
    int entries = GetNumColors();
    auto lookup = [&](int index) {
        if (index < entries)
        {
            bgr[0] = table[index].rgbBlue;
            bgr[1] = table[index].rgbGreen;
            bgr[2] = table[index].rgbRed;
        }
        else
        {
            bgr[0] = bgr[1] = bgr[2] = 0;
        }
    };
    switch (header_->biBitCount)
    {
    case 1:
        lookup((row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        lookup((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        break;
    case 8:
        lookup(row[x]);
        break;
    case 15:
    case 16: {
        unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
        bgr[0] = static_cast<BYTE>((w & 31) << 3);
        bgr[1] = static_cast<BYTE>(((w >> 5) & 31) << 3);
        bgr[2] = static_cast<BYTE>(((w >> 10) & 31) << 3);
        break;
    }
    case 24:
        bgr[0] = row[3 * x];
        bgr[1] = row[3 * x + 1];
        bgr[2] = row[3 * x + 2];
        break;
    case 64: {
        const BYTE* p = row + 8 * static_cast<SIZE_T>(x);
        bgr[0] = p[5]; // high byte of the third word (blue)
        bgr[1] = p[3];
        bgr[2] = p[1];
        break;
    }
    default:
        break;
    }
}

void CDIB::SetPixel24(int x, int y, DWORD colour)
{
    BYTE* p = GetScanLine(StoredRowOf(y)) + 3 * static_cast<SIZE_T>(x);
    p[0] = static_cast<BYTE>(colour & 0xFF);
    p[1] = static_cast<BYTE>((colour >> 8) & 0xFF);
    p[2] = static_cast<BYTE>((colour >> 16) & 0xFF);
}
