// The requester's cache of finished thumbnails, one per entry identifier.
//
// The scan passes store a thumbnail here as soon as it is made; the window
// that asked for the scan reads it when the entry's message arrives. The
// cache locks itself, so a scan thread may store while the window reads.
// This is the least the scans need; the catalog's data cache takes it over.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <map>

class CBrowseScanJob;

class CDataCache
{
public:
    CDataCache();
    ~CDataCache();
    CDataCache(const CDataCache&) = delete;
    CDataCache& operator=(const CDataCache&) = delete;

    // A decoded picture fitted into a box (square: a square of squareSize).
    // An empty picture or entry stores nothing; a later store replaces.
    void StoreImage(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture, int boxWidth,
                    int boxHeight, int squareSize, bool square, int fastListing, int nearVisible);

    // A finished picture made for a box (a composed folder thumbnail); kept
    // as it is when it fits, else fitted like a decoded one.
    void StorePicture(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture, int boxWidth,
                      int boxHeight, int squareSize, bool square, int fastListing, int nearVisible);

    // The stored thumbnail of an entry, or an empty handle.
    CDIBPtr GetThumbnail(LONG entryId);
    int GetCount();
    void Clear();

private:
    CRITICAL_SECTION lock;
    std::map<LONG, CDIBPtr> thumbnails;
};
