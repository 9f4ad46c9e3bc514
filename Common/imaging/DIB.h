// Pictures in memory: CDIB, the reference-counted handle CDIBPtr and the
// pixel-format codes by which every image routine names a picture's layout.
//
// A CDIB keeps the Windows DIB layout: a 40-byte BITMAPINFOHEADER followed by
// its RGBQUAD colour table, and pixel rows stored bottom-up (stored row 0 is
// the bottom row), blue-green-red(-alpha) within a pixel, every row padded to
// a multiple of 4 bytes. The window layer draws such a picture without
// copying it.
//
// Ownership: pixel buffers and header blocks that a CDIB owns come from
// AllocDIBMemory and go back through FreeDIBMemory; a buffer handed to a
// picture (or to the factory) to own must come from AllocDIBMemory too.
#pragma once

#include "Platform/win32/Types.h"

#include <string>
#include <utility>

// ---- pixel formats ----------------------------------------------------------

// A pixel-format code is a kind flag plus the bits per sample.
enum PixelFormat : int
{
    PF_NONE = 0,       // empty picture or a layout without a code
    PF_KIND_RGB = 0x20,
    PF_KIND_GREY = 0x40,
    PF_KIND_PALETTE = 0x80,
    PF_KIND_ALPHA = 0x100,

    PF_GREY1 = 65,    // 1 bit per pixel, neutral colour table
    PF_GREY4 = 68,    // 4 bits per pixel, neutral colour table
    PF_GREY8 = 72,    // 8 bits per pixel, neutral colour table
    PF_GREY16 = 80,   // one little-endian 16-bit grey value per pixel, biCompression 1000
    PF_PAL1 = 129,    // 1 bit per pixel with a colour table
    PF_PAL4 = 132,    // 4 bits per pixel with a colour table
    PF_PAL8 = 136,    // 8 bits per pixel with a colour table
    PF_RGB555 = 37,   // 16 bits: blue bits 0-4, green 5-9, red 10-14
    PF_RGB24 = 40,    // bytes blue, green, red
    PF_RGBA32 = 296,  // bytes blue, green, red, alpha
    PF_RGB48 = 48,    // 64 bits: little-endian words red, green, blue, unused; biCompression 1001
};

// Private biCompression values of the 16-bit-per-sample layouts.
constexpr DWORD BI_GREY16 = 1000u;
constexpr DWORD BI_RGB16 = 1001u;

// Bytes from a header's start to its colour table: every accessor takes the
// table to follow a plain 40-byte header.
constexpr DWORD DIB_HEADER_SIZE = 40u;

// Colour-table length of a header: biClrUsed capped at 256 when non-zero,
// else 2^biBitCount for depths up to 8 bits, else 0.
int DIBNumColors(const BITMAPINFOHEADER* header);

// The colour table that follows a header (DIB_HEADER_SIZE bytes after its start).
inline RGBQUAD* DIBColorTable(const BITMAPINFOHEADER* header)
{
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(header)) +
                                      DIB_HEADER_SIZE);
}

// The pixel-format code of a header: biCompression 1000 gives PF_GREY16;
// depths 1, 4, 8 give grey or palette codes by whether every table entry is
// neutral; 16, 24, 32, 64 give 37, 40, 296, 48; anything else 0.
int PixelFormatFromHeader(const BITMAPINFOHEADER* header);

// Program-wide allocator of pixel buffers and header blocks. AllocDIBMemory
// throws std::bad_alloc when memory is exhausted.
BYTE* AllocDIBMemory(SIZE_T bytes);
void FreeDIBMemory(void* block);

class CDIB;
class CDIBPtr;

// ---- CDIBRefBlock -------------------------------------------------------------

// The shared reference record behind handles.
struct CDIBRefBlock
{
    CDIB* picture;
    LONG count;
};

// ---- CDIBPtr ----------------------------------------------------------------------

// Reference-counted handle to a CDIB, one pointer wide, passed by value.
// Counts change under the DIB factory's lock (DIBFactory.h) when they reach or leave 1 or 0, else atomically
// without it (DIB.cpp); reading operations take no lock. The last release destroys the picture.
class CDIBPtr
{
public:
    CDIBPtr() = default;
    CDIBPtr(const CDIBPtr& other);
    CDIBPtr(CDIBPtr&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    explicit CDIBPtr(CDIB* picture); // takes the picture over
    ~CDIBPtr();

    CDIBPtr& operator=(const CDIBPtr& other);
    CDIBPtr& operator=(CDIBPtr&& other) noexcept;
    CDIBPtr& operator=(CDIB* picture); // Attach

    // Releases the current picture, then takes `picture` over (null leaves the handle empty).
    void Attach(CDIB* picture);
    void AddRef();
    // Drops this handle's reference; the handle is empty afterwards.
    void Release();

    bool IsNull() const { return block_ == nullptr; }

    bool operator==(const CDIBPtr& other) const { return block_ == other.block_; }
    bool operator!=(const CDIBPtr& other) const { return block_ != other.block_; }
    bool operator==(const CDIB* picture) const { return GetSafeDIB() == picture; }
    bool operator!=(const CDIB* picture) const { return GetSafeDIB() != picture; }

    // The picture; the handle must not be empty.
    CDIB* GetDIB() const { return block_->picture; }
    CDIB& operator*() const { return *block_->picture; }
    CDIB* operator->() const { return block_->picture; }
    // The picture, or null for an empty handle.
    CDIB* GetSafeDIB() { return block_ ? block_->picture : nullptr; }
    const CDIB* GetSafeDIB() const { return block_ ? block_->picture : nullptr; }

    // The reference count of the shared block (0 for an empty handle): for
    // diagnostics and tests; it may change at any time on other threads.
    LONG GetRefCount() const;

private:
    void ReleaseLocked();

    CDIBRefBlock* block_ = nullptr;
};

// ---- CDIB ---------------------------------------------------------------------------

// A Windows device-independent bitmap in memory. No lock of its own: several
// threads may read one picture; one that writes pixels must be its only user.
class CDIB
{
public:
    // Empty picture.
    CDIB();
    // Allocates a header (and, without `buffer`, a pixel buffer that is not
    // cleared). With depth <= 8 and no table the colour count becomes
    // 2^depth and the table a grey ramp. Throws std::bad_alloc.
    CDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table, BYTE* buffer,
         BOOL grey16);
    // Band view: own header as above, pixels inside `parent` at `offset` bytes.
    CDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table, BOOL grey16,
         const CDIBPtr& parent, SIZE_T offset);
    // Takes over a header block (header followed by its table) and a pixel buffer.
    CDIB(BITMAPINFOHEADER* header, BYTE* buffer);
    // Takes over a header block; the pixels are the parent's.
    CDIB(BITMAPINFOHEADER* header, const CDIBPtr& parent);
    // Over a GDI DIB section: a copy of its header and colour table, the
    // section's own pixel memory; the picture owns the section. Throws
    // std::invalid_argument (the section untouched) for a handle that is not
    // a DIB section, std::bad_alloc when the header block cannot be had.
    explicit CDIB(HBITMAP section);
    // Over a packed DIB in a global block (header, colour table, pixels),
    // locked for the picture's lifetime; the picture owns the block. Throws
    // std::invalid_argument (the block untouched and unlocked) for a bad
    // handle, or a header or size the block cannot hold as a picture.
    explicit CDIB(HGLOBAL packed);
    ~CDIB();

    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    BITMAPINFOHEADER* GetInfoHeader() const { return header_; }
    BYTE* GetBits() const { return bits_; }
    HBITMAP GetBitmapHandle() const { return bitmap_; }
    const CDIBPtr& GetParent() const { return parent_; }

    int GetBitCount() const { return header_ ? header_->biBitCount : 0; }
    int GetWidth() const;
    int GetHeight() const;
    SIZE GetSize() const { return SIZE{GetWidth(), GetHeight()}; }
    RECT GetRect() const { return RECT{0, 0, GetWidth(), GetHeight()}; }
    void GetRect(RECT* rect) const;
    int GetNumColors() const { return header_ ? DIBNumColors(header_) : 0; }
    RGBQUAD* GetPalette() const;
    DWORD GetStride() const;
    DWORD GetImageSize() const;
    int GetPixelFormat() const { return header_ ? PixelFormatFromHeader(header_) : PF_NONE; }
    bool IsGreyscale() const;
    bool IsHighBitDepth() const;
    bool IsInside(int x, int y) const { return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight(); }

    // Stored row n (row 0 at the bottom), or null outside the picture.
    BYTE* GetScanLine(int n) const;
    // The colour at column x, row y from the top, as blue, green, red bytes
    // (black outside the picture; unchanged for depths without a rule).
    void GetPixelColor(int x, int y, BYTE bgr[3]) const;
    // Writes the low three bytes of colour (blue first) at column x, row y
    // from the top of a 24-bit picture; the position must lie inside.
    void SetPixel24(int x, int y, DWORD colour);

    // A new GDI DIB section with this picture's header, table and a copy of
    // its pixels (rows turned over when `topDown` asks for the other order);
    // null when the section cannot be made. The caller deletes it.
    HBITMAP CreateHBITMAP(BOOL topDown = FALSE) const;
    // A new GMEM_FIXED block: the 40-byte header, GetNumColors() table
    // entries and the pixels; null when memory runs out. The caller frees it.
    HGLOBAL CreateGlobalCopy() const;

    // The memory then outlives the picture.
    void ReleaseOwnership() { ownsMemory = 0; }
    BOOL OwnsMemory() const { return ownsMemory; }

    std::u16string& Label() { return label; }

private:
    int StoredRowOf(int y) const;
    static BITMAPINFOHEADER* MakeHeader(LONG width, LONG height, int bitsPerPixel, int& colors,
                                        const RGBQUAD* table, BOOL grey16);

    HGLOBAL global_ = nullptr;
    BITMAPINFOHEADER* header_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    BYTE* bits_ = nullptr;
    CDIBPtr parent_;
    DWORD ownsMemory = 1;
    std::u16string label;
};
