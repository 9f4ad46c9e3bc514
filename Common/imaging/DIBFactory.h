// The process-wide maker of pictures and its pool of live pixel buffers.
//
// Every CDIB that image code creates comes from CDIBFactory, either freshly
// allocated or laid over a buffer the caller hands over. The pool maps each
// pixel-buffer address to the pictures laid over it, so that a second request
// over a known buffer gives the existing picture (same shape) or a view that
// keeps the buffer's owner alive (other shape), never a second owner of the
// same memory. The pool never keeps a picture alive by itself: when the last
// outside handle of a registered picture goes, the pool lets it go.
//
// Start-up calls CreateDIBFactory, exit DestroyDIBFactory. Callers reach the
// factory through a CDIBFactoryLock scope:
//
//     CDIBFactoryLock factory;
//     CDIBPtr picture = factory->GetDIB(640, 480, 24, 0, nullptr, nullptr, FALSE);
//     if (picture.IsNull()) ... // out of memory or a size beyond the limit
//
// Sizes are checked before anything is allocated: a width × height × depth
// that overflows, or whose image size exceeds GetMaxImageSize(), fails like an
// exhausted allocation (empty handle, sticky failure flag set).
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Sync.h"

#include <list>
#include <unordered_map>

// One picture laid over a registered buffer, with its image size.
struct CDIBPoolEntry
{
    CDIBPtr picture; // the pool's one reference to the picture
    DWORD imageSize;
};

class CDIBFactory
{
public:
    // Largest image size (stride × height) the factory makes or registers: the
    // pool and biSizeImage keep sizes in 32 bits.
    static constexpr SIZE_T kMaxImageSize = 0x7FFFFFFF;

    CDIBFactory();
    ~CDIBFactory();
    CDIBFactory(const CDIBFactory&) = delete;
    CDIBFactory& operator=(const CDIBFactory&) = delete;

    // A picture of that shape. With a buffer the pool is asked first; without
    // one a new, uncleared buffer is allocated. A buffer handed over belongs to
    // the factory afterwards, also when the request fails.
    CDIBPtr GetDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table, BYTE* buffer,
                   BOOL grey16);
    // 8 bits per pixel with a 256-entry grey ramp (pixel format PF_GREY8).
    CDIBPtr GetGreyDIB(LONG width, LONG height, BYTE* buffer);
    // A picture over the caller's header block and buffer, taking both over.
    CDIBPtr GetDIBFromHeader(BITMAPINFOHEADER* header, BYTE* buffer);
    // A deep copy with a buffer of its own.
    CDIBPtr DuplicateDIB(const CDIBPtr& source);
    // A picture over a GDI DIB section, owning it from then on. A handle that
    // is not a DIB section is refused (empty handle, failure set) and stays
    // the caller's.
    CDIBPtr CreateFromBitmap(HBITMAP section);
    // A picture over a packed DIB in a global block, which it keeps locked and
    // owns from then on. A bad handle, or a header or size the block cannot
    // hold as a picture, is refused (empty handle, failure set); the block
    // then stays the caller's, unlocked.
    CDIBPtr CreateFromGlobal(HGLOBAL packed);
    // A view of `parent`'s pixels starting `offset` bytes in; the view must lie
    // inside the parent's image.
    CDIBPtr CreateBandView(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table,
                           BOOL grey16, const CDIBPtr& parent, SIZE_T offset);
    // Enters a picture into the pool; answers the registered picture of the
    // same shape over the same buffer if there is one.
    CDIBPtr Register(const CDIBPtr& picture);

    // Called by CDIBPtr::Release when a count falls to 1: drops the pool's
    // reference to `picture` (registered under `address`) if it holds one.
    void OnLastReference(BYTE* address, DWORD imageSize, const CDIB* picture);

    void ClearFailure();
    BOOL HasFailed();

    // Number of buffers and of pictures in the pool (diagnostics and tests).
    int GetPoolBufferCount();
    int GetPoolPictureCount(BYTE* address);

    // The factory's re-entrant lock: guards the pool and every handle count.
    void Enter() { EnterCriticalSection(&lock_); }
    void Leave() { LeaveCriticalSection(&lock_); }

private:
    struct Section;
    using BufferList = std::list<CDIBPoolEntry*>;

    CDIBPoolEntry* FindSameShape(BufferList* list, const BITMAPINFOHEADER* shape);
    CDIBPtr Make(BITMAPINFOHEADER* header, BYTE* buffer, LONG width, LONG height, int bitsPerPixel, int colors,
                 const RGBQUAD* table, BOOL grey16);
    void Fail() { failed = 1; }

    CRITICAL_SECTION lock_;
    DWORD failed = 0;
    // By buffer address; a hash table, as a list of thousands of thumbnails
    // registers and drops pictures all the time.
    std::unordered_map<BYTE*, BufferList*> pool_;
};

// Scope object through which callers reach the factory: holds a counted
// reference to the process-wide factory (keeping it alive while the scope
// lasts). Empty when no factory exists.
class CDIBFactoryLock
{
public:
    CDIBFactoryLock();
    ~CDIBFactoryLock();
    CDIBFactoryLock(const CDIBFactoryLock&) = delete;
    CDIBFactoryLock& operator=(const CDIBFactoryLock&) = delete;

    CDIBFactory* GetFactory() const;
    CDIBFactory* operator->() const { return GetFactory(); }
    bool IsValid() const { return ref_ != nullptr; }

    struct Ref; // the shared holder block { factory, count }

private:
    Ref* ref_;
};

// At program start: creates the factory unless one exists; returns 1.
BOOL CreateDIBFactory();
// At program exit: drops the global reference; the factory dies with the last
// open CDIBFactoryLock, or at once; returns 1.
BOOL DestroyDIBFactory();

// Size of a picture of that shape (stride × |height|), FALSE when it overflows
// or exceeds CDIBFactory::kMaxImageSize.
BOOL DIBImageSizeChecked(LONG width, LONG height, int bitsPerPixel, DWORD* imageSize);
