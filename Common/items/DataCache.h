// The process-wide cache of thumbnail pictures for directory entries.
//
// File lists, the viewer and the scans ask it for an entry's thumbnail at a
// size; it answers from memory, from the thumbnails the catalog stores (through
// the entry's data manager), or by decoding the file, and keeps the most
// recently used pictures within a budget taken from the machine's physical
// memory. It also writes new thumbnails into the catalog and drops an entry's
// cached and stored thumbnails when the file changes.
//
// One item per entry unique ID (negative IDs are never cached): the picture,
// every entry that asked for it (held, so they stay alive while cached) and
// its place in the recency list, least recently used first. A shortcut entry
// works on its target.
//
// Threads: any thread. The cache lock guards the map, the recency list and
// every item; it is never held while decoding, while reading the catalog or
// while calling an entry other than its IsSameEntry test, and evicted items
// are destroyed after it is released (their entries' last references may
// run entry hooks). The decode lock makes thumbnail decoding one at a time in
// the process and is held only around the decode.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CBrowseScanJob;
class CDataManager;
class CDirRefTable;
class Image;
struct ImageLoadOptions;

struct DataCacheOptions
{
    CDataManager* dataManager = nullptr; // not owned; null: memory only
    // Physical memory the budget is taken from; 0: what the system reports.
    uint64_t physicalMemoryBytes = 0;
};

// What CheckCached finds.
enum DataCacheCheck : int
{
    CACHE_CHECK_NONE = 0,   // nothing cached (or no usable entry)
    CACHE_CHECK_GOOD = 1,   // the cached picture is good enough
    CACHE_CHECK_SMALLER = 2 // cached, but smaller than asked
};

// Where GetThumbnail may look.
enum DataCacheSource : int
{
    CACHE_SOURCE_MEMORY = 0,  // the cache only
    CACHE_SOURCE_CATALOG = 1, // the cache, else the catalog
    CACHE_SOURCE_CATALOG2 = 2 // the same
};

class CDataCache
{
public:
    // Hash-table sizes (and first capacities), chosen by the budget.
    static constexpr int kTableSizes[4] = {35933, 50821, 71861, 143719};

    // The share of physical memory the budget takes and the table size for
    // a machine: r = 2.4 / sqrt(MiB) within [0.07, 0.32], budget = r x bytes.
    struct Sizing
    {
        double ratio = 0;
        double budget = 0;
        int tableSize = 0;
    };
    static Sizing SizeFor(uint64_t physicalBytes);
    // The physical memory the system reports, in bytes (64-bit: no wrap above 4 GB).
    static uint64_t PhysicalMemory();

    CDataCache();
    explicit CDataCache(const DataCacheOptions& options);
    ~CDataCache();
    CDataCache(const CDataCache&) = delete;
    CDataCache& operator=(const CDataCache&) = delete;

    double GetMemoryBudget() const { return memoryBudget; }
    int GetTableSize() const { return tableSize; }
    int GetCapacity();
    int GetCount();

    // Capacity = budget / bytes of a 24-bit picture of that size; empties
    // the cache when clear is set.
    void SetThumbnailSize(SIZE size, BOOL clear);
    // Evicts least recently used items down to n when n is below the
    // capacity; the capacity becomes n.
    void SetCapacity(int n);
    void RemoveAll();
    // Drops the entry's item and its catalog thumbnails; true when an item
    // was removed.
    bool RemoveEntry(const DirEntryRefCountPtr& entry);

    // The main read of the file lists. Source mode 0 reads memory only, 1
    // and 2 may load from the catalog.
    bool GetThumbnail(const DirEntryRefCountPtr& entry, SIZE size, CDIBPtr& picture, int sourceMode,
                      BOOL allowFolders, BOOL resolve);
    // Makes sure the cache holds a good enough picture: 1 it did, 2 a new one
    // was stored, 0 none could be had.
    int PrepareThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int referenceSize, BOOL fit,
                         BOOL decodeWhenMissing, BOOL forcePreview);
    // A picture fitted exactly into the size.
    bool GetFittedThumbnail(const DirEntryRefCountPtr& entry, SIZE size, CDIBPtr& picture, BOOL keep);
    // Stores both catalog thumbnails made from a picture (reduced so that its
    // larger side is at most largestSide; the list thumbnail fitted into
    // thumbnailSize) and keeps the list thumbnail when asked.
    bool StoreThumbnails(const DirEntryRefCountPtr& entry, SIZE thumbnailSize, int largestSide, const CDIBPtr& source,
                         BOOL keep, BYTE flag, BOOL replace, BOOL evict);
    // Stores only the list thumbnail.
    bool StoreLargeThumbnail(const DirEntryRefCountPtr& entry, const CDIBPtr& picture, BOOL keep, BYTE flag,
                             BOOL replace, BOOL evict);
    // The same from a decoded image: its current page's picture, its page
    // decode flag (a preview the decoder found in the file) as the flag byte,
    // replacing what is kept.
    bool StoreThumbnailsFromImage(const DirEntryRefCountPtr& entry, SIZE thumbnailSize, int largestSide,
                                  Image& image, BOOL keep, BOOL evict);
    bool StoreLargeThumbnailFromImage(const DirEntryRefCountPtr& entry, Image& image, BOOL keep, BOOL evict);

    // ---- the scans' store and read (a later store replaces) -------------------------
    // A decoded picture fitted into a box (square: a square of squareSize).
    void StoreImage(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture, int boxWidth,
                    int boxHeight, int squareSize, bool square, int fastListing, int nearVisible);
    // A finished picture made for a box; kept as it is when it fits.
    void StorePicture(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture, int boxWidth,
                      int boxHeight, int squareSize, bool square, int fastListing, int nearVisible);
    // The cached picture of an entry ID, or an empty handle (the recency is
    // left as it is).
    CDIBPtr GetThumbnail(LONG entryId);
    void Clear() { RemoveAll(); }

    // ---- the steps the operations above are made of ---------------------------------
    int CheckCached(const DirEntryRefCountPtr& entry, SIZE& size);
    bool GetOrLoad(const DirEntryRefCountPtr& entry, SIZE size, CDIBPtr& picture, BOOL cacheOnly);
    bool Put(const DirEntryRefCountPtr& entry, const CDIBPtr& picture, BOOL replace, BOOL evict);
    bool LoadFromCatalog(const DirEntryRefCountPtr& entry, CDIBPtr& picture, int width, int height, BOOL fit);
    // Decodes the entry's file (its developed output, or with its develop
    // settings, unless it is its own rendition): fitted into the size with
    // fit, else whole (with exact, a camera file without settings from its
    // embedded preview); decoded again in full when the first result fits
    // the size neither way. Tells the entry whether the orientation was left
    // to the program.
    bool LoadFromFile(const DirEntryRefCountPtr& entry, CDIBPtr& picture, int width, int height, BOOL fit,
                      BOOL exact);
    // One decode of a thumbnail: a TIFF in bands of 100 rows, anything else
    // in one call. A decoder exception sets error and counts as decoded (the
    // part decoded is used); otherwise true when the decode succeeded.
    static bool DecodeForThumbnail(Image& image, const ImageLoadOptions& request, bool& error);
    // The entries an item holds (0 when nothing is cached for the ID).
    int GetItemEntryCount(LONG entryId);
    // The IDs from least to most recently used.
    std::vector<LONG> GetRecencyOrder();

private:
    // One cached picture: the picture, the entries that asked for it (the
    // first held in place: most items have one) and its links in the recency
    // list. Items live in the map's nodes, so an item is one allocation.
    struct CCacheItem
    {
        LONG key = 0;
        CDIBPtr image;
        DirEntryRefCountPtr firstEntry;
        std::vector<DirEntryRefCountPtr> moreEntries;
        CCacheItem* older = nullptr; // recency neighbours while linked
        CCacheItem* newer = nullptr;
        bool linked = false;
    };
    using ItemMap = std::unordered_map<LONG, CCacheItem>;
    // Items taken out under the cache lock, destroyed after it is released.
    using Removed = std::vector<ItemMap::node_type>;

    // Follows a shortcut to its target; false when it cannot.
    static bool Target(const DirEntryRefCountPtr& entry, DirEntryRefCountPtr& target, BOOL resolve = TRUE);
    static void AddEntryToItem(CCacheItem& item, const DirEntryRefCountPtr& entry);
    // Under the cache lock: takes the least recently used item out into out.
    void EvictOldest(Removed& out);
    // Under the cache lock: puts a new item for the key in, most recently
    // used (one per key: a displaced one goes to out, out of the recency list).
    void Insert(LONG key, const CDIBPtr& image, const DirEntryRefCountPtr& entry, Removed& out);
    // Under the cache lock: the recency list's links.
    void Link(CCacheItem& item);
    void Unlink(CCacheItem& item);
    void Touch(CCacheItem& item);

    CDataManager* dataManager = nullptr;
    double memoryBudget = 0;
    int tableSize = 0;
    int capacity = 0;
    CRITICAL_SECTION cacheLock;
    CRITICAL_SECTION decodeLock;
    ItemMap items;
    // The recency list, least recently used first, through the items' links.
    CCacheItem* oldest = nullptr;
    CCacheItem* newest = nullptr;
    int linkedCount = 0;
};
