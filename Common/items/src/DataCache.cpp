#include "Common/items/DataCache.h"

#include "Common/imaging/ImageLoader.h"
#include "Common/items/DirEntry.h"

CDataCache::CDataCache() { InitializeCriticalSection(&lock); }

CDataCache::~CDataCache()
{
    thumbnails.clear();
    DeleteCriticalSection(&lock);
}

void CDataCache::StoreImage(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture,
                            int boxWidth, int boxHeight, int squareSize, bool square, int fastListing,
                            int nearVisible)
{
    (void)job, (void)fastListing, (void)nearVisible;
    if (entry.IsNull() || picture.IsNull())
        return;
    // The picture is kept fitted into the box it was made for.
    CDIBPtr fitted = picture;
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
    EnterCriticalSection(&lock);
    thumbnails[entry->GetUniqueID()] = fitted;
    LeaveCriticalSection(&lock);
}

void CDataCache::StorePicture(CBrowseScanJob* job, const DirEntryRefCountPtr& entry, const CDIBPtr& picture,
                              int boxWidth, int boxHeight, int squareSize, bool square, int fastListing,
                              int nearVisible)
{
    StoreImage(job, entry, picture, boxWidth, boxHeight, squareSize, square, fastListing, nearVisible);
}

CDIBPtr CDataCache::GetThumbnail(LONG entryId)
{
    EnterCriticalSection(&lock);
    auto it = thumbnails.find(entryId);
    CDIBPtr found = it == thumbnails.end() ? CDIBPtr() : it->second;
    LeaveCriticalSection(&lock);
    return found;
}

int CDataCache::GetCount()
{
    EnterCriticalSection(&lock);
    const int n = int(thumbnails.size());
    LeaveCriticalSection(&lock);
    return n;
}

void CDataCache::Clear()
{
    EnterCriticalSection(&lock);
    thumbnails.clear();
    LeaveCriticalSection(&lock);
}
