#include "Common/imaging/DIBFactory.h"

#include "HandleLock.h"

#include <cstring>
#include <mutex>
#include <new>

// ---- the process-wide holder ---------------------------------------------------------

struct CDIBFactoryLock::Ref
{
    CDIBFactory* factory;
    LONG count;
};

// The factory's critical section for one scope.
struct CDIBFactory::Section
{
    explicit Section(CDIBFactory* f) : factory(f) { factory->Enter(); }
    ~Section() { factory->Leave(); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    CDIBFactory* factory;
};

namespace
{
std::mutex g_holderMutex;            // guards g_holder while it is copied or replaced
CDIBFactoryLock::Ref* g_holder = nullptr;
std::recursive_mutex g_fallbackLock; // handle counting while no factory exists

long long AbsValue64(LONG v)
{
    return v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v);
}

DWORD CompressionOf(int bitsPerPixel, BOOL grey16)
{
    if (bitsPerPixel == 48 || bitsPerPixel == 64)
        return BI_RGB16;
    return grey16 ? BI_GREY16 : BI_RGB;
}

bool SameShape(const BITMAPINFOHEADER* a, LONG width, LONG height, int bitsPerPixel, DWORD compression)
{
    return a && a->biWidth == width && a->biHeight == height && a->biBitCount == bitsPerPixel &&
           a->biCompression == compression;
}

} // namespace

struct CDIBFactoryHolderAccess
{
    static CDIBFactoryLock::Ref* NewRef(CDIBFactory* factory)
    {
        auto* ref = new CDIBFactoryLock::Ref;
        ref->factory = factory;
        ref->count = 1;
        return ref;
    }
    static void Drop(CDIBFactoryLock::Ref* ref)
    {
        if (ref && InterlockedDecrement(&ref->count) == 0)
        {
            delete ref->factory;
            delete ref;
        }
    }
};

CDIBFactoryLock::CDIBFactoryLock()
{
    std::lock_guard<std::mutex> guard(g_holderMutex);
    ref_ = g_holder;
    if (ref_)
        InterlockedIncrement(&ref_->count);
}

CDIBFactoryLock::~CDIBFactoryLock()
{
    CDIBFactoryHolderAccess::Drop(ref_);
}

CDIBFactory* CDIBFactoryLock::GetFactory() const
{
    return ref_ ? ref_->factory : nullptr;
}

BOOL CreateDIBFactory()
{
    std::lock_guard<std::mutex> guard(g_holderMutex);
    if (!g_holder)
        g_holder = CDIBFactoryHolderAccess::NewRef(new CDIBFactory);
    return TRUE;
}

BOOL DestroyDIBFactory()
{
    CDIBFactoryLock::Ref* ref;
    {
        std::lock_guard<std::mutex> guard(g_holderMutex);
        ref = g_holder;
        g_holder = nullptr;
    }
    CDIBFactoryHolderAccess::Drop(ref);
    return TRUE;
}

CDIBHandleScope::CDIBHandleScope()
{
    if (CDIBFactory* factory = lock_.GetFactory())
        factory->Enter();
    else
        g_fallbackLock.lock();
}

CDIBHandleScope::~CDIBHandleScope()
{
    if (CDIBFactory* factory = lock_.GetFactory())
        factory->Leave();
    else
        g_fallbackLock.unlock();
}

BOOL DIBImageSizeChecked(LONG width, LONG height, int bitsPerPixel, DWORD* imageSize)
{
    long long w = AbsValue64(width), h = AbsValue64(height);
    if (bitsPerPixel < 1 || bitsPerPixel > 64)
        return FALSE;
    unsigned long long stride = ((static_cast<unsigned long long>(w) * bitsPerPixel + 31) / 32) * 4;
    if (stride > CDIBFactory::kMaxImageSize)
        return FALSE;
    if (stride != 0 && static_cast<unsigned long long>(h) > CDIBFactory::kMaxImageSize / stride)
        return FALSE;
    if (imageSize)
        *imageSize = static_cast<DWORD>(stride * static_cast<unsigned long long>(h));
    return TRUE;
}

// ---- CDIBFactory --------------------------------------------------------------------------

CDIBFactory::CDIBFactory()
{
    InitializeCriticalSection(&lock_);
}

CDIBFactory::~CDIBFactory()
{
    // The factory is no longer reachable: the entries' handles count under the
    // fallback lock, and pictures that nobody else holds go with them.
    std::unordered_map<BYTE*, BufferList*> pool;
    {
        Section guard(this);
        pool.swap(pool_);
    }
    for (auto& [address, list] : pool)
    {
        if (!list)
            continue;
        for (CDIBPoolEntry* entry : *list)
            delete entry;
        delete list;
    }
    DeleteCriticalSection(&lock_);
}

CDIBPoolEntry* CDIBFactory::FindSameShape(BufferList* list, const BITMAPINFOHEADER* shape)
{
    for (CDIBPoolEntry* entry : *list)
    {
        const CDIB* picture = entry->picture.GetSafeDIB();
        if (picture && SameShape(picture->GetInfoHeader(), shape->biWidth, shape->biHeight, shape->biBitCount,
                                 shape->biCompression))
            return entry;
    }
    return nullptr;
}

CDIBPtr CDIBFactory::GetDIB(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table,
                            BYTE* buffer, BOOL grey16)
{
    Section guard(this);
    DWORD size = 0;
    auto known = buffer ? pool_.find(buffer) : pool_.end();
    if (colors < 0 || colors > 256 || !DIBImageSizeChecked(width, height, bitsPerPixel, &size))
    {
        // Refused before anything is allocated. A buffer handed over that the
        // pool does not know is ours to free.
        Fail();
        if (buffer && known == pool_.end())
            FreeDIBMemory(buffer);
        return {};
    }

    if (known != pool_.end())
    {
        BufferList* list = known->second;
        if (list && !list->empty())
        {
            BITMAPINFOHEADER shape{};
            shape.biWidth = width;
            shape.biHeight = height;
            shape.biBitCount = static_cast<WORD>(bitsPerPixel);
            shape.biCompression = CompressionOf(bitsPerPixel, grey16);
            if (CDIBPoolEntry* same = FindSameShape(list, &shape))
                return same->picture;
            // Another shape over the same buffer: a view that keeps the owner
            // alive, and only when it fits inside the owner's pixels.
            CDIBPoolEntry* owner = list->front();
            if (size > owner->imageSize)
            {
                Fail();
                return {};
            }
            CDIBPtr view;
            try
            {
                view = new CDIB(width, height, bitsPerPixel, colors, table, grey16, owner->picture, 0);
            }
            catch (...)
            {
                Fail();
                return {};
            }
            list->push_back(new CDIBPoolEntry{view, size});
            return view;
        }
        delete list;
        pool_.erase(known);
    }

    CDIBPtr picture;
    try
    {
        picture = new CDIB(width, height, bitsPerPixel, colors, table, buffer, grey16);
    }
    catch (...)
    {
        // The diagnostic of this failure goes to the debug trace only, which
        // shows nothing; the sticky flag is what callers read.
        Fail();
        if (buffer)
            FreeDIBMemory(buffer);
        return {};
    }
    pool_[picture->GetBits()] = new BufferList{new CDIBPoolEntry{picture, size}};
    return picture;
}

CDIBPtr CDIBFactory::GetGreyDIB(LONG width, LONG height, BYTE* buffer)
{
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return GetDIB(width, height, 8, 256, ramp, buffer, FALSE);
}

CDIBPtr CDIBFactory::GetDIBFromHeader(BITMAPINFOHEADER* header, BYTE* buffer)
{
    if (!buffer)
    {
        FreeDIBMemory(header); // handed over: ours to free
        return {};
    }
    Section guard(this);
    auto known = pool_.find(buffer);
    DWORD size = 0;
    if (!header || !DIBImageSizeChecked(header->biWidth, header->biHeight, header->biBitCount, &size))
    {
        Fail();
        FreeDIBMemory(header);
        if (known == pool_.end())
            FreeDIBMemory(buffer);
        return {};
    }

    if (known != pool_.end())
    {
        BufferList* list = known->second;
        if (list && !list->empty())
        {
            if (CDIBPoolEntry* same = FindSameShape(list, header))
            {
                FreeDIBMemory(header);
                return same->picture;
            }
            CDIBPoolEntry* owner = list->front();
            if (size > owner->imageSize)
            {
                Fail();
                FreeDIBMemory(header);
                return {};
            }
            CDIBPtr view;
            try
            {
                view = new CDIB(header, owner->picture);
            }
            catch (...)
            {
                Fail();
                FreeDIBMemory(header);
                return {};
            }
            list->push_back(new CDIBPoolEntry{view, size});
            return view;
        }
        delete list;
        pool_.erase(known);
    }

    CDIBPtr picture;
    try
    {
        picture = new CDIB(header, buffer);
    }
    catch (...)
    {
        Fail();
        FreeDIBMemory(header);
        FreeDIBMemory(buffer);
        return {};
    }
    pool_[buffer] = new BufferList{new CDIBPoolEntry{picture, size}};
    return picture;
}

CDIBPtr CDIBFactory::DuplicateDIB(const CDIBPtr& source)
{
    const CDIB* from = source.GetSafeDIB();
    if (!from || !from->GetInfoHeader())
        return {};
    DWORD size = from->GetImageSize();
    BYTE* copy;
    try
    {
        copy = AllocDIBMemory(size);
    }
    catch (...)
    {
        return {};
    }
    if (from->GetBits())
        std::memcpy(copy, from->GetBits(), size);
    const BITMAPINFOHEADER* h = from->GetInfoHeader();
    return GetDIB(from->GetWidth(), from->GetHeight(), h->biBitCount, from->GetNumColors(), from->GetPalette(), copy,
                  from->IsGreyscale() && from->IsHighBitDepth());
}

CDIBPtr CDIBFactory::CreateFromBitmap(HBITMAP section)
{
    CDIBPtr picture;
    {
        Section guard(this);
        try
        {
            picture = new CDIB(section);
        }
        catch (...)
        {
            Fail();
            return {};
        }
    }
    return Register(picture);
}

CDIBPtr CDIBFactory::CreateFromGlobal(HGLOBAL packed)
{
    CDIBPtr picture;
    {
        Section guard(this);
        try
        {
            picture = new CDIB(packed);
        }
        catch (...)
        {
            Fail();
            return {};
        }
    }
    return Register(picture);
}

CDIBPtr CDIBFactory::CreateBandView(LONG width, LONG height, int bitsPerPixel, int colors, const RGBQUAD* table,
                                    BOOL grey16, const CDIBPtr& parent, SIZE_T offset)
{
    DWORD size = 0;
    const CDIB* whole = parent.GetSafeDIB();
    if (!whole || !whole->GetBits() || colors < 0 || colors > 256 ||
        !DIBImageSizeChecked(width, height, bitsPerPixel, &size) || offset > whole->GetImageSize() ||
        size > whole->GetImageSize() - offset)
    {
        Section guard(this);
        Fail();
        return {};
    }
    CDIBPtr view;
    {
        Section guard(this);
        try
        {
            view = new CDIB(width, height, bitsPerPixel, colors, table, grey16, parent, offset);
        }
        catch (...)
        {
            Fail();
            return {};
        }
    }
    return Register(view);
}

CDIBPtr CDIBFactory::Register(const CDIBPtr& handle)
{
    CDIB* picture = const_cast<CDIBPtr&>(handle).GetSafeDIB();
    BYTE* bits = picture ? picture->GetBits() : nullptr;
    if (!bits)
        return {};
    Section guard(this);
    auto known = pool_.find(bits);
    if (known != pool_.end())
    {
        BufferList* list = known->second;
        if (list && !list->empty())
        {
            if (CDIBPoolEntry* same = FindSameShape(list, picture->GetInfoHeader()))
            {
                // Its memory belongs to the registered picture from now on.
                picture->ReleaseOwnership();
                return same->picture;
            }
            list->push_back(new CDIBPoolEntry{handle, picture->GetImageSize()});
            return handle;
        }
        delete list;
        pool_.erase(known);
    }
    pool_[bits] = new BufferList{new CDIBPoolEntry{handle, picture->GetImageSize()}};
    return handle;
}

void CDIBFactory::OnLastReference(BYTE* address, DWORD imageSize, const CDIB* picture)
{
    Section guard(this);
    auto known = pool_.find(address);
    if (known == pool_.end())
        return;
    BufferList* list = known->second;
    if (list)
    {
        auto it = list->begin();
        for (; it != list->end(); ++it)
            if (picture ? (*it)->picture == picture : (*it)->imageSize == imageSize)
                break;
        if (it == list->end())
            return;
        // Release first, unlink after: the release may re-enter for the
        // owner of this buffer, which then finds only the other entries.
        CDIBPoolEntry* entry = *it;
        entry->picture.Release();
        list->erase(it);
        delete entry;
        if (!list->empty())
            return;
        delete list;
    }
    pool_.erase(address);
}

void CDIBFactory::ClearFailure()
{
    Section guard(this);
    failed = 0;
}

BOOL CDIBFactory::HasFailed()
{
    Section guard(this);
    return failed;
}

int CDIBFactory::GetPoolBufferCount()
{
    Section guard(this);
    return static_cast<int>(pool_.size());
}

int CDIBFactory::GetPoolPictureCount(BYTE* address)
{
    Section guard(this);
    auto known = pool_.find(address);
    return known == pool_.end() || !known->second ? 0 : static_cast<int>(known->second->size());
}
