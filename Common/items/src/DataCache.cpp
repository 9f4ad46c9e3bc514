/*
 * Keeps thumbnails in memory under each entry's unique ID and fills gaps from the catalog or by
 * decoding the file. A hash table owns the items, and a linked list threaded through them from
 * oldest to newest decides what is evicted when the count reaches the capacity, which follows from
 * physical memory and the thumbnail size. Requests resolve a shortcut to its target, look in
 * memory, then load and insert the result; the store functions go the other way and write to the
 * catalog, to memory or to both. Table and list change together under cacheLock, while catalog
 * reads and decodes run outside it, decodes one at a time under decodeLock. Removed items are
 * collected in locals that outlive the lock, so pictures are released after it is left.
 */
#include "Common/items/DataCache.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Scale.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/ScanControl.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <utility>

namespace
{
constexpr double kBytesPerMiB = 1048576.0;
constexpr double kRatioFactor = 2.4;
constexpr double kLeastRatio = 0.07;
constexpr double kMostRatio = 0.32;
// Upper bounds, in bytes, of the budgets that get the first, second and third table size; a larger
// budget gets the fourth.
constexpr double kBudgetSteps[3] = {50000000.0, 65000000.0, 90000000.0};

// Thumbnail definitions of the catalog.
constexpr int kPreviewDefinition = 1;
constexpr int kListDefinition = 2;
// Asset-ID look-ups: the held ID, looked up, looked up and added.
constexpr int kAssetIDHeld = 0;
constexpr int kAssetIDLookUp = 1;
constexpr int kAssetIDAdd = 2;
// Resampler quality modes.
constexpr int kResampleSharpened = 1;
constexpr int kResampleFilter = 2;
// Decode modes handed to the decoder.
constexpr int kDecodeWhole = 1;
constexpr int kDecodeFitted = 3;
constexpr int kDecodeEmbeddedPreview = 4;
// The current page of an image.
constexpr int kCurrentPage = -1;
// Image opening for a worker: no password prompts.
constexpr DWORD kOpenWithoutPrompts = 0x2;

// A picture scaled down by the smaller ratio (sides rounded, at least 1);
// the picture itself when it already fits.
CDIBPtr FitDown(const CDIBPtr& picture, int width, int height, int mode)
{
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    // An unusable side gives an empty handle, which callers have to tell apart from a picture that
    // needed no scaling.
    if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0)
        return {};
    const double scale = std::min(double(width) / pw, double(height) / ph);
    if (scale >= 1.0)
        return picture;
    // The lower bound of 1 matters for extreme shapes: 4000x10 fitted into 100x100 has scale
    // 0.025, so its height of 0.25 rounds to 0 and is raised to 1.
    const int w = std::max(1, int(std::lround(pw * scale)));
    const int h = std::max(1, int(std::lround(ph * scale)));
    return IP_ResampleDIB(picture, w, h, mode, nullptr, nullptr);
}

} // namespace

// Derives the share of memory, the byte budget and the table size from the amount of memory. With
// 256 MiB the ratio is 2.4 / 16 = 0.15 and the budget about 40.3 million bytes, below the first
// step, so kTableSizes[0] is taken. With 4 GiB, 2.4 / 64 = 0.0375 is raised to 0.07, giving about
// 300 million bytes and kTableSizes[3].
CDataCache::Sizing CDataCache::SizeFor(uint64_t physicalBytes)
{
    Sizing s;
    const double total = double(physicalBytes);
    const double mib = total / kBytesPerMiB;
    // The share falls with the square root of the memory, so the budget grows more slowly than the
    // machine until the lower limit is reached. Zero memory skips the division and yields a budget
    // of 0.
    s.ratio = mib > 0 ? std::clamp(kRatioFactor / std::sqrt(mib), kLeastRatio, kMostRatio) : kMostRatio;
    s.budget = std::floor(s.ratio * total);
    s.tableSize = kTableSizes[3];
    for (int i = 0; i < 3; ++i)
        if (s.budget < kBudgetSteps[i])
        {
            s.tableSize = kTableSizes[i];
            break;
        }
    return s;
}

// Returns 0 when the system cannot tell either figure; SizeFor accepts that.
uint64_t CDataCache::PhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

CDataCache::CDataCache() : CDataCache(DataCacheOptions{}) {}

CDataCache::CDataCache(const DataCacheOptions& options) : dataManager(options.dataManager)
{
    // A size given in the options overrides the machine's own; 0 means ask the system.
    const Sizing s = SizeFor(options.physicalMemoryBytes ? options.physicalMemoryBytes : PhysicalMemory());
    memoryBudget = s.budget;
    tableSize = s.tableSize;
    // Until SetThumbnailSize relates the budget to a picture size, the capacity is simply the
    // table size.
    capacity = s.tableSize;
    items.reserve(size_t(tableSize));
    InitializeCriticalSection(&cacheLock);
    InitializeCriticalSection(&decodeLock);
}

CDataCache::~CDataCache()
{
    // The items have to go while both locks still exist, since RemoveAll enters cacheLock.
    RemoveAll();
    DeleteCriticalSection(&decodeLock);
    DeleteCriticalSection(&cacheLock);
}

int CDataCache::GetCapacity()
{
    win32::SectionLock lock(cacheLock);
    return capacity;
}

int CDataCache::GetCount()
{
    win32::SectionLock lock(cacheLock);
    return linkedCount;
}

// Turns the byte budget into a number of pictures of this size. A size with no area leaves the
// capacity as it was, which also avoids a division by zero.
void CDataCache::SetThumbnailSize(SIZE size, BOOL clear)
{
    // Bytes of one 24-bit DIB row, padded to a multiple of four: a width of 101 needs 303 bytes
    // and takes 304. At 100x75 a picture takes 300 * 75 = 22500 bytes, so a budget of 40265318
    // allows 1789 of them.
    const double rowBytes = double(((LONGLONG(size.cx) * 24 + 31) / 8) & ~LONGLONG(3));
    const double pictureBytes = rowBytes * double(size.cy);
    if (pictureBytes > 0)
        SetCapacity(int(std::min(memoryBudget / pictureBytes, double(INT32_MAX))));
    if (clear)
        RemoveAll();
}

// Lowering the capacity evicts down to it at once, oldest first; raising it only leaves more room.
// A negative n evicts everything, as 0 does.
void CDataCache::SetCapacity(int n)
{
    Removed evicted;
    {
        win32::SectionLock lock(cacheLock);
        if (n < capacity)
            while (linkedCount > std::max(n, 0))
                EvictOldest(evicted);
        capacity = n;
    }
}

void CDataCache::RemoveAll()
{
    ItemMap gone;
    {
        win32::SectionLock lock(cacheLock);
        // Every item goes: the list and the table are emptied whole, and
        // the pictures are let go after the lock is left.
        gone.swap(items);
        // The swap left the table without its reserved buckets, so they are reserved again.
        items.reserve(size_t(tableSize));
        // The list pointers refer to nodes that have just moved to the local table, so they must
        // be cleared under the same lock as the swap.
        oldest = newest = nullptr;
        linkedCount = 0;
    }
}

// Appends an item at the newest end. The item must not be linked already and the caller holds
// cacheLock. In an empty list the item becomes the oldest as well; after A and B, linking C sets
// B's newer to C and C's older to B.
void CDataCache::Link(CCacheItem& item)
{
    item.older = newest;
    item.newer = nullptr;
    (newest ? newest->newer : oldest) = &item;
    newest = &item;
    item.linked = true;
    ++linkedCount;
}

// Joins the two neighbours, or moves the list's end pointer where there is none. It has to run
// before the item's node leaves the table, or the list would point to an item that is gone. An
// item that is not linked is left alone, so the count cannot drop twice.
void CDataCache::Unlink(CCacheItem& item)
{
    if (!item.linked)
        return;
    (item.older ? item.older->newer : oldest) = item.newer;
    (item.newer ? item.newer->older : newest) = item.older;
    item.older = item.newer = nullptr;
    item.linked = false;
    --linkedCount;
}

// Takes the oldest item out of list and table and hands its node to the caller, who lets it go
// after leaving the lock. With an empty list nothing happens.
void CDataCache::EvictOldest(Removed& out)
{
    CCacheItem* item = oldest;
    if (!item)
        return;
    Unlink(*item);
    // The address is compared too, so that a different item stored under the same key is not
    // thrown out in its place.
    auto it = items.find(item->key);
    if (it != items.end() && &it->second == item)
        out.push_back(items.extract(it));
}

// Stores a picture as the newest item. It does not look at the capacity: callers make room before
// or trim afterwards, and they hold cacheLock.
void CDataCache::Insert(LONG key, const CDIBPtr& image, const DirEntryRefCountPtr& entry, Removed& out)
{
    auto it = items.find(key);
    if (it != items.end())
    {
        // Another thread stored this key meanwhile: the newer item takes the
        // slot and the displaced one leaves the recency list with it.
        Unlink(it->second);
        out.push_back(items.extract(it));
    }
    // The key is free at this point, so this creates a new item. Items are linked by address,
    // which stays valid because growing the hash table does not move its nodes.
    CCacheItem& item = items.try_emplace(key).first->second;
    item.key = key;
    item.image = image;
    item.firstEntry = entry;
    Link(item);
}

// Makes an item the newest, so that it is evicted last. Repeated use of the newest item costs
// nothing, and an unlinked item is not brought into the list.
void CDataCache::Touch(CCacheItem& item)
{
    if (!item.linked || newest == &item)
        return;
    Unlink(item);
    Link(item);
}

// Gives the entry whose ID keys the cache: the entry itself, or a shortcut's target. False means
// there is nothing to work on, either a null entry or a shortcut without a target.
bool CDataCache::Target(const DirEntryRefCountPtr& entry, DirEntryRefCountPtr& target, BOOL resolve)
{
    if (entry.IsNull())
        return false;
    if (!entry->IsShortcut())
    {
        target = entry;
        return true;
    }
    entry->GetShortcutTarget(target, /*reResolve=*/!resolve, /*cachedOnly=*/FALSE);
    return !target.IsNull();
}

// Several entry objects can share one item because they have the same unique ID. The first goes
// into firstEntry and the others into moreEntries, each once by IsSameEntry, so repeated requests
// do not lengthen the list.
void CDataCache::AddEntryToItem(CCacheItem& item, const DirEntryRefCountPtr& entry)
{
    if (item.firstEntry.IsNull())
    {
        item.firstEntry = entry;
        return;
    }
    if (item.firstEntry->IsSameEntry(entry))
        return;
    for (const DirEntryRefCountPtr& held : item.moreEntries)
        if (held->IsSameEntry(entry))
            return;
    item.moreEntries.push_back(entry);
}

// Tells whether the cached picture will do for the size asked for. As a side effect it registers
// the entry with the item, and on CACHE_CHECK_SMALLER it may change size; the recency order stays
// as it is.
int CDataCache::CheckCached(const DirEntryRefCountPtr& given, SIZE& size)
{
    DirEntryRefCountPtr entry;
    if (!Target(given, entry) || entry->GetUniqueID() < 0)
        return CACHE_CHECK_NONE;
    int cw = 0, ch = 0;
    {
        win32::SectionLock lock(cacheLock);
        auto it = items.find(entry->GetUniqueID());
        if (it == items.end())
            return CACHE_CHECK_NONE;
        AddEntryToItem(it->second, entry);
        if (!it->second.image.IsNull())
        {
            cw = it->second.image->GetWidth();
            ch = it->second.image->GetHeight();
        }
    }
    // The entry is asked about its kind and dimensions only after the lock is left, so that this
    // does not hold up other users of the cache.
    if (entry->IsFolder(TRUE, TRUE, TRUE))
        return CACHE_CHECK_GOOD;
    int iw = 0, ih = 0;
    entry->GetImageWidth(&iw, 0);
    entry->GetImageHeight(&ih, 0);
    // Reaching one side is enough, because a picture fitted into a box touches only one pair of
    // its edges: a cached 100x75 is good for a 100x100 box. A picture at the image's full
    // dimensions is good for any size, as there is no more detail to get.
    if ((cw == iw && ch == ih) || size.cx <= cw || size.cy <= ch)
        return CACHE_CHECK_GOOD;
    // Asking for more than the image has is pointless: for a 4000x3000 image, a request of
    // 5000x200 becomes 4000x3000.
    if (size.cx >= iw || size.cy >= ih)
        size = SIZE{iw, ih};
    return CACHE_CHECK_SMALLER;
}

// Serves a hit from memory and makes it the newest item. On a miss it reads the catalog's list
// thumbnail, unless cacheOnly is set, and stores it. On failure the picture handed back is empty.
bool CDataCache::GetOrLoad(const DirEntryRefCountPtr& entry, SIZE size, CDIBPtr& picture, BOOL cacheOnly)
{
    const LONG key = entry->GetUniqueID();
    if (key < 0)
    {
        picture = CDIBPtr();
        return false;
    }
    Removed evicted;
    {
        win32::SectionLock lock(cacheLock);
        auto it = items.find(key);
        if (it != items.end())
        {
            AddEntryToItem(it->second, entry);
            picture = it->second.image;
            Touch(it->second);
            return true;
        }
        if (cacheOnly)
        {
            picture = CDIBPtr();
            return false;
        }
        // Room is made before the load, so the old picture's memory is free while the new one is
        // read. The evicted item stays gone even if the load then fails.
        if (linkedCount >= capacity && linkedCount > 0)
            EvictOldest(evicted);
    }
    // Released here, outside the lock and ahead of the load, rather than at the end of the
    // function.
    evicted.clear();
    CDIBPtr loaded;
    // Without fit the width and height have no effect; the stored list thumbnail comes back at its
    // own size.
    if (!LoadFromCatalog(entry, loaded, size.cx, size.cy, /*fit=*/FALSE) || loaded.IsNull())
    {
        picture = CDIBPtr();
        return false;
    }
    {
        win32::SectionLock lock(cacheLock);
        // The key is looked up again inside Insert, because the lock was open during the load. The
        // trimming that follows keeps at least one item, so the picture just loaded stays even at
        // capacity 0.
        Insert(key, loaded, entry, evicted);
        // Loads of other keys may have filled the room made before this one.
        while (linkedCount > std::max(capacity, 1))
            EvictOldest(evicted);
    }
    picture = std::move(loaded);
    return true;
}

// Stores a finished picture and returns whether it went into the cache. An existing item changes
// only with replace set, and a full cache accepts a new key only with evict set. With capacity 0
// and nothing linked a new key is refused, whereas GetOrLoad would keep one item.
bool CDataCache::Put(const DirEntryRefCountPtr& entry, const CDIBPtr& picture, BOOL replace, BOOL evict)
{
    const LONG key = entry->GetUniqueID();
    if (key < 0)
        return false;
    // Both locals are declared before the lock, so they are destroyed after it and the old
    // pictures are released outside it.
    Removed evicted;
    CDIBPtr replaced;
    win32::SectionLock lock(cacheLock);
    auto it = items.find(key);
    if (it != items.end())
    {
        if (!replace || picture.IsNull())
            return false;
        AddEntryToItem(it->second, entry);
        replaced = std::exchange(it->second.image, picture);
        Touch(it->second);
        return true;
    }
    if (picture.IsNull())
        return false;
    if (linkedCount >= capacity)
    {
        if (!evict || linkedCount == 0)
            return false;
        EvictOldest(evicted);
    }
    Insert(key, picture, entry, evicted);
    return true;
}

// Drops the entry's thumbnails from the catalog and from memory. The result speaks only of the
// memory item: false can be returned although the catalog's thumbnails were deleted.
bool CDataCache::RemoveEntry(const DirEntryRefCountPtr& given)
{
    DirEntryRefCountPtr entry;
    if (!Target(given, entry))
        return false;
    if (dataManager && !entry->IsExcludedFromCatalog(FALSE, TRUE))
    {
        // The ID is looked up but not added, as a removal should not create a catalog row.
        const INT64 assetID = dataManager->FindCatalogAssetID(entry, kAssetIDLookUp);
        if (assetID > 0)
            dataManager->DeleteCatalogThumbnails(assetID);
    }
    if (entry->GetUniqueID() < 0)
        return false;
    // Declared ahead of the lock so that the picture is released after the lock is left.
    ItemMap::node_type removed;
    win32::SectionLock lock(cacheLock);
    auto it = items.find(entry->GetUniqueID());
    if (it == items.end())
        return false;
    Unlink(it->second);
    removed = items.extract(it);
    return true;
}

bool CDataCache::GetThumbnail(const DirEntryRefCountPtr& given, SIZE size, CDIBPtr& picture, int sourceMode,
                              BOOL allowFolders, BOOL resolve)
{
    // A shortcut works on its target; any other entry on itself, through the
    // caller's handle (a file list asks for thousands).
    if (given.IsNull())
        return false;
    DirEntryRefCountPtr resolved;
    if (given->IsShortcut() && !Target(given, resolved, resolve))
        return false;
    const DirEntryRefCountPtr& entry = resolved.IsNull() ? given : resolved;
    if (!allowFolders && entry->IsFolder(TRUE, TRUE, TRUE))
        return false;
    // An excluded entry is answered from memory whatever source was asked for, as the catalog is
    // not to be read for it.
    if (sourceMode == CACHE_SOURCE_MEMORY || entry->IsExcludedFromCatalog(FALSE, TRUE))
        return GetOrLoad(entry, size, picture, /*cacheOnly=*/TRUE);
    if (sourceMode == CACHE_SOURCE_CATALOG || sourceMode == CACHE_SOURCE_CATALOG2)
        return GetOrLoad(entry, size, picture, /*cacheOnly=*/FALSE);
    return false;
}

// Makes sure a good enough picture is cached: 1 means it was there already, 2 that one was stored
// now, 0 that none was stored. For an entry not cached yet, both sides must exceed referenceSize
// for the preview to be read: with 256, a request of 300x300 qualifies but 300x200 takes the list
// thumbnail.
int CDataCache::PrepareThumbnail(const DirEntryRefCountPtr& given, int width, int height, int referenceSize,
                                 BOOL fit, BOOL decodeWhenMissing, BOOL forcePreview)
{
    DirEntryRefCountPtr entry;
    if (!Target(given, entry))
        return 0;
    SIZE size{width, height};
    // This may reduce size to the image's own dimensions, which is why the loads below use size
    // and not width and height.
    const int found = CheckCached(entry, size);
    if (found == CACHE_CHECK_GOOD)
        return 1;
    // With preview set the stored preview is read, fitted, and replaces a
    // cached picture; without it the list thumbnail is read and a cached
    // picture is kept.
    BOOL preview = found == CACHE_CHECK_NONE ? (width > referenceSize && height > referenceSize &&
                                                entry->CanCatalogThumbnail())
                                             : (forcePreview || entry->CanCatalogThumbnail());
    const BOOL exact = dataManager ? dataManager->GetEmbeddedPreviewOption() : TRUE;
    CDIBPtr picture;
    if (entry->IsExcludedFromCatalog(FALSE, TRUE))
    {
        if (!LoadFromFile(entry, picture, size.cx, size.cy, fit, exact))
            return 0;
        // A decoded picture was made for the size asked for, so it may replace a smaller one in
        // the cache.
        preview = TRUE;
    }
    else if (!LoadFromCatalog(entry, picture, size.cx, size.cy, preview))
    {
        if (!decodeWhenMissing || !LoadFromFile(entry, picture, size.cx, size.cy, fit, exact))
            return 0;
        preview = TRUE;
    }
    // Without replace, Put refuses when the key already has a picture, including one another
    // thread stored meanwhile, and the result is then 0.
    return Put(entry, picture, /*replace=*/preview, /*evict=*/TRUE) ? 2 : 0;
}

// Gives a picture scaled to the box in either direction, from memory when that is good enough,
// else from the stored preview. With keep, the scaled picture replaces the cached one.
bool CDataCache::GetFittedThumbnail(const DirEntryRefCountPtr& given, SIZE size, CDIBPtr& picture, BOOL keep)
{
    DirEntryRefCountPtr entry;
    if (!Target(given, entry))
        return false;
    // CheckCached may change the size it is given, so it gets a copy; the scaling below needs the
    // size the caller asked for.
    SIZE asked = size;
    CDIBPtr got;
    if (CheckCached(entry, asked) != CACHE_CHECK_GOOD)
    {
        if (!LoadFromCatalog(entry, got, size.cx, size.cy, /*fit=*/TRUE))
            return false;
        if (keep)
            Put(entry, got, TRUE, TRUE);
    }
    else if (!GetOrLoad(entry, size, got, /*cacheOnly=*/TRUE))
        return false;
    const int pw = got->GetWidth(), ph = got->GetHeight();
    CDIBPtr fitted = got;
    if (pw > size.cx || ph > size.cy)
        fitted = FitDown(got, size.cx, size.cy, kResampleFilter);
    else if (pw < size.cx && ph < size.cy)
    {
        // Enlarging happens only when both sides are short: 50x40 in a 100x100 box has scale 2 and
        // becomes 100x80. A picture that already reaches one side is used as it is.
        const double scale = std::min(double(size.cx) / pw, double(size.cy) / ph);
        if (scale > 1.0)
            fitted = IP_ScaleDIBCopy(got, std::max(1, int(std::lround(pw * scale))),
                                     std::max(1, int(std::lround(ph * scale))), /*method=*/5, nullptr, nullptr);
    }
    if (fitted.IsNull())
        return false;
    // If nothing was scaled, the cache already holds this picture, so a second Put is not needed.
    if (fitted != got && keep)
        Put(entry, fitted, TRUE, TRUE);
    picture = fitted;
    return true;
}

// Reads a stored thumbnail: with fit the preview, scaled down into width and height, otherwise the
// list thumbnail unscaled. The caller's picture is set only on success.
bool CDataCache::LoadFromCatalog(const DirEntryRefCountPtr& entry, CDIBPtr& picture, int width, int height, BOOL fit)
{
    if (!dataManager)
        return false;
    const int definition = fit ? kPreviewDefinition : kListDefinition;
    CDIBPtr read;
    // Only an ID already held is used here. Without one, the row is found by the parent's catalog
    // folder ID and the file name, so the entry needs a parent that has such an ID.
    const INT64 assetID = dataManager->FindCatalogAssetID(entry, kAssetIDHeld);
    if (assetID != 0)
        dataManager->GetCatalogThumbnail(assetID, 0, nullptr, definition, read);
    else
    {
        DirEntryRefCountPtr parent;
        entry->GetParent(parent, FALSE);
        if (parent.IsNull())
            return false;
        INT64 folderID = 0;
        if (!parent->GetCatalogFolderID(&folderID, FALSE) || folderID == 0)
            return false;
        dataManager->GetCatalogThumbnail(0, folderID, entry->GetFileName().GetText(), definition, read);
    }
    if (read.IsNull())
        return false;
    if (fit)
    {
        CDIBPtr fitted = FitDown(read, width, height, kResampleFilter);
        if (fitted.IsNull())
            return false;
        read = std::move(fitted);
    }
    picture = std::move(read);
    return true;
}

// Decodes with a token that is not cancelled and turns a throw into error. The result is then
// still true, so callers have to check error as well: LoadFromFile makes no further attempt after
// a throw and uses whatever page the image holds.
bool CDataCache::DecodeForThumbnail(Image& image, const ImageLoadOptions& request, bool& error)
{
    // Nothing cancels a cache decode.
    static const ScanCancelToken never;
    ImageLoadOptions options = request;
    bool thrown = false;
    const bool decoded = DecodeWithToken(image, options, never, thrown);
    if (thrown)
    {
        error = true;
        return true;
    }
    return decoded;
}

// Decodes the file itself, or the developed output standing in for it. Folders and entries that
// are not images are refused before anything is opened.
bool CDataCache::LoadFromFile(const DirEntryRefCountPtr& entry, CDIBPtr& picture, int width, int height, BOOL fit,
                              BOOL exact)
{
    if (entry->IsFolder(TRUE, TRUE, TRUE) || !entry->IsImage())
        return false;
    std::unique_ptr<Image> image(entry->OpenImage(kOpenWithoutPrompts));
    if (!image)
        return false;
    ImageLoadOptions request;
    request.maxWidth = width;
    request.maxHeight = height;
    request.mode = fit ? kDecodeFitted : kDecodeWhole;
    bool noSettings = true;
    if (!entry->HasOwnRendition())
    {
        // The developed output stands in for the file; else the file is
        // developed with its settings, or, without any, a whole decode takes
        // its embedded preview when exact (the embedded-preview option) says so.
        std::unique_ptr<Image> developed(entry->HasDevelopedImage() ? entry->GetDevelopedImage() : nullptr);
        if (developed)
            image = std::move(developed);
        else
        {
            const CWideString settings = entry->GetDevelopSettings();
            noSettings = settings.GetLength() == 0;
            if (!noSettings)
            {
                image->SetDevelopSettings(settings.GetText());
                // Develop settings apply to a whole decode, so they override the fitted mode
                // chosen above.
                request.mode = kDecodeWhole;
            }
            else if (!fit && exact)
                request.mode = kDecodeEmbeddedPreview;
        }
    }
    bool error = false;
    bool decoded = false;
    {
        // Decodes of this cache run one after another. The lock is separate from cacheLock, so
        // look-ups go on meanwhile.
        win32::SectionLock lock(decodeLock);
        decoded = DecodeForThumbnail(*image, request, error);
        // A quick result that fits the size neither way (an embedded preview
        // of another size) is decoded again: from the file's own preview when
        // the first was one and nothing is to be developed, else in full; a
        // preview still smaller than the size both ways once more in full.
        if (decoded && !error && (fit || request.mode == kDecodeEmbeddedPreview) &&
            image->GetWidth(kCurrentPage) != width && image->GetHeight(kCurrentPage) != height)
        {
            // Matching on one side counts as fitting: for 200x150, a result of 200x133 is kept but
            // one of 160x120 gets here.
            const bool fromPreview = image->GetPageDecodeFlag(kCurrentPage) && noSettings && exact;
            image->Unload(true);
            ImageLoadOptions again = request;
            again.mode = fromPreview ? kDecodeEmbeddedPreview : kDecodeWhole;
            decoded = DecodeForThumbnail(*image, again, error);
            // Only a preview short on both sides leads to the whole decode: for 200x150, one of
            // 160x120 does, while one of 320x240 is kept.
            if (decoded && !error && fromPreview && image->GetWidth(kCurrentPage) < width &&
                image->GetHeight(kCurrentPage) < height)
            {
                image->Unload(true);
                again.mode = kDecodeWhole;
                decoded = DecodeForThumbnail(*image, again, error);
            }
        }
    }
    if (!decoded)
    {
        // A file no decoder reads as a picture (a text file named .jpg) is
        // no picture for the lists.
        if (!error && !image->ReadInfo() && entry->GetAsset())
            entry->GetAsset()->MarkNoPicture();
        return false;
    }
    // The picture is not turned here; the entry records whether it still needs rotation.
    entry->SetNeedsRotation(image->NeedsRotation(kCurrentPage) ? TRUE : FALSE);
    CDIBPtr decodedPicture = image->GetPageDIB(kCurrentPage);
    if (decodedPicture.IsNull())
        return false;
    picture = decodedPicture;
    return true;
}

// Makes two pictures from one source: a reduced one within largestSide and a thumbnail within
// thumbnailSize. Both go to the catalog, and the thumbnail also goes into memory when keep is set.
// The result tells only whether memory took it, so it is false without keep even after the catalog
// was written.
bool CDataCache::StoreThumbnails(const DirEntryRefCountPtr& given, SIZE thumbnailSize, int largestSide,
                                 const CDIBPtr& source, BOOL keep, BYTE flag, BOOL replace, BOOL evict)
{
    DirEntryRefCountPtr entry;
    if (source.IsNull() || !Target(given, entry))
        return false;
    CDIBPtr reduced = source;
    if (source->GetWidth() > largestSide || source->GetHeight() > largestSide)
    {
        CDIBPtr scaled;
        if (!ScaleImageToFit(source, largestSide, largestSide, 0, false, scaled))
            return false;
        reduced = scaled;
    }
    // An excluded entry gets no thumbnail.
    if (entry->IsExcludedFromCatalog(FALSE, TRUE))
        return false;
    // The thumbnail is scaled from the reduced picture, not from the source: 1000x750 for a
    // 200x200 box has scale 0.2 and gives 200x150.
    CDIBPtr thumbnail = FitDown(reduced, thumbnailSize.cx, thumbnailSize.cy, kResampleSharpened);
    if (thumbnail.IsNull())
        return false;
    if (dataManager)
    {
        // Here the ID may be added, so a file new to the catalog gets a row to hold its
        // thumbnails. Without a usable ID the memory copy is still made.
        const INT64 assetID = dataManager->FindCatalogAssetID(entry, kAssetIDAdd);
        if (assetID > 0)
            dataManager->StoreCatalogThumbnails(assetID, reduced, flag, thumbnail);
    }
    return keep ? Put(entry, thumbnail, replace, evict) : false;
}

// Stores from the image's current page, passing its decode flag on as 1 or 0. An image without a
// page picture fails the null check in StoreThumbnails.
bool CDataCache::StoreThumbnailsFromImage(const DirEntryRefCountPtr& entry, SIZE thumbnailSize, int largestSide,
                                          Image& image, BOOL keep, BOOL evict)
{
    return StoreThumbnails(entry, thumbnailSize, largestSide, image.GetPageDIB(kCurrentPage), keep,
                           BYTE(image.GetPageDecodeFlag(kCurrentPage) ? 1 : 0), /*replace=*/TRUE, evict);
}

bool CDataCache::StoreLargeThumbnailFromImage(const DirEntryRefCountPtr& entry, Image& image, BOOL keep, BOOL evict)
{
    return StoreLargeThumbnail(entry, image.GetPageDIB(kCurrentPage), keep,
                               BYTE(image.GetPageDecodeFlag(kCurrentPage) ? 1 : 0), /*replace=*/TRUE, evict);
}

// Stores the picture unscaled as the thumbnail and hands the catalog an empty handle in place of
// the reduced picture. Unlike in StoreThumbnails, an excluded entry skips only the catalog and can
// still be kept in memory.
bool CDataCache::StoreLargeThumbnail(const DirEntryRefCountPtr& given, const CDIBPtr& picture, BOOL keep, BYTE flag,
                                     BOOL replace, BOOL evict)
{
    DirEntryRefCountPtr entry;
    if (picture.IsNull() || !Target(given, entry))
        return false;
    if (dataManager && !entry->IsExcludedFromCatalog(FALSE, TRUE))
    {
        const INT64 assetID = dataManager->FindCatalogAssetID(entry, kAssetIDAdd);
        if (assetID > 0)
            dataManager->StoreCatalogThumbnails(assetID, CDIBPtr(), flag, picture);
    }
    return keep ? Put(entry, picture, replace, evict) : false;
}

// Puts a scan's picture into memory only, without touching the catalog. The entry is not resolved,
// so the picture is stored under the ID of exactly the entry passed in.
void CDataCache::StoreImage(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture,
                            int boxWidth, int boxHeight, int squareSize, bool square, int fastListing,
                            int nearVisible)
{
    (void)job, (void)fastListing, (void)nearVisible;
    if (entry.IsNull() || picture.IsNull())
        return;
    // The picture is kept fitted into the box it was made for.
    CDIBPtr fitted = picture;
    // A box side of 0 sets no limit: with a box of 0x200, a 500x150 picture is kept as it is. In
    // square mode both sides are held to squareSize instead.
    const bool tooLarge = square ? (picture->GetWidth() > squareSize || picture->GetHeight() > squareSize)
                                 : ((boxWidth > 0 && picture->GetWidth() > boxWidth) ||
                                    (boxHeight > 0 && picture->GetHeight() > boxHeight));
    if (tooLarge)
    {
        CDIBPtr scaled;
        if (!ScaleImageToFit(picture, boxWidth, boxHeight, squareSize, square, scaled))
            return;
        fitted = scaled;
    }
    Put(entry, fitted, /*replace=*/TRUE, /*evict=*/TRUE);
}

void CDataCache::StorePicture(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture,
                              int boxWidth, int boxHeight, int squareSize, bool square, int fastListing,
                              int nearVisible)
{
    StoreImage(job, entry, picture, boxWidth, boxHeight, squareSize, square, fastListing, nearVisible);
}

// A plain look-up by ID that loads nothing and, unlike GetOrLoad, does not make the item newer. An
// unknown ID gives an empty handle.
CDIBPtr CDataCache::GetThumbnail(LONG entryId)
{
    win32::SectionLock lock(cacheLock);
    auto it = items.find(entryId);
    return it == items.end() ? CDIBPtr() : it->second.image;
}

int CDataCache::GetItemEntryCount(LONG entryId)
{
    win32::SectionLock lock(cacheLock);
    auto it = items.find(entryId);
    return it == items.end() ? 0
                             : int(it->second.moreEntries.size()) + (it->second.firstEntry.IsNull() ? 0 : 1);
}

// Lists the keys from oldest to newest, so the first one is the next to be evicted. It is a copy
// taken under the lock and may be out of date once returned.
std::vector<LONG> CDataCache::GetRecencyOrder()
{
    win32::SectionLock lock(cacheLock);
    std::vector<LONG> order;
    order.reserve(size_t(linkedCount));
    for (const CCacheItem* item = oldest; item; item = item->newer)
        order.push_back(item->key);
    return order;
}
