// The picture half of the catalog access object's thumbnail calls: rows of
// both definitions made from pictures and read back into pictures.
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/ThumbnailBlob.h"
#include "RequestSupport.h"

namespace
{
// The resampler's filter mode for a fitted preview.
constexpr int kFitResampleMode = 2;

// Blob memory a thread keeps between reads, at most.
constexpr size_t kKeptBlobBytes = 1 << 20;

// The record a thread reads stored thumbnails into to decode them: a file
// list reads thousands in a row, and the blob's memory is kept from one to
// the next instead of being taken and given back each time. A read inside
// another on the same thread gets a record of its own.
class ThreadReadRecord
{
public:
    ThreadReadRecord()
    {
        Kept& kept = ThreadKept();
        if (!kept.busy)
        {
            kept.busy = true;
            used = &kept.record;
        }
        used->SetData(nullptr, 0);
    }
    ~ThreadReadRecord()
    {
        Kept& kept = ThreadKept();
        if (used != &kept.record)
            return;
        if (used->GetLength() > kKeptBlobBytes)
            used->FreeData();
        else
            used->SetData(nullptr, 0);
        kept.busy = false;
    }
    ThreadReadRecord(const ThreadReadRecord&) = delete;
    ThreadReadRecord& operator=(const ThreadReadRecord&) = delete;

    CDBThumbnailRec& Record() { return *used; }

private:
    struct Kept
    {
        CDBThumbnailRec record;
        bool busy = false;
    };
    static Kept& ThreadKept()
    {
        thread_local Kept kept;
        return kept;
    }

    CDBThumbnailRec own;
    CDBThumbnailRec* used = &own;
};
} // namespace

bool CCatalogAccess::FillThumbnailRecord(CDBThumbnailRec& record, INT64 assetID, int definition,
                                         const CDIBPtr& picture, BYTE flag)
{
    std::vector<BYTE> blob;
    if (!EncodeThumbnailBlob(picture, blob, thumbnailQuality))
        return false;
    record.ASSET_ID = assetID;
    record.definitionID = definition;
    record.WIDTH = picture->GetWidth();
    record.HEIGHT = picture->GetHeight();
    record.QUALITY = thumbnailQuality;
    record.CRC = 0;
    // The colour-settings stamp of list thumbnails; this program has none.
    record.CLR_TRFM = 0;
    record.IS_EMBED = flag;
    record.SetData(blob.data(), DWORD(blob.size()));
    return true;
}

BOOL CCatalogAccess::StoreAssetThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag,
                                          const CDIBPtr& listThumbnail)
{
    if (assetID == 0 || preview.IsNull() || listThumbnail.IsNull())
        return FALSE;
    CDBThumbnailRec first, second;
    if (!FillThumbnailRecord(first, assetID, THUMB_DEFN_PREVIEW, preview, flag) ||
        !FillThumbnailRecord(second, assetID, THUMB_DEFN_LIST, listThumbnail, flag))
        return FALSE;
    const int secondStatus = Requests().SetThumbnailInfo(handle.get(), &second);
    const int firstStatus = Requests().SetThumbnailInfo(handle.get(), &first);
    return secondStatus == PROTOCOL_DONE && firstStatus == PROTOCOL_DONE;
}

BOOL CCatalogAccess::StoreLargeThumbnail(INT64 assetID, const CDIBPtr& picture, BYTE flag)
{
    if (assetID == 0 || picture.IsNull())
        return FALSE;
    CDBThumbnailRec record;
    if (!FillThumbnailRecord(record, assetID, THUMB_DEFN_LIST, picture, flag))
        return FALSE;
    return Requests().SetThumbnailInfo(handle.get(), &record) == PROTOCOL_DONE;
}

BOOL CCatalogAccess::GetThumbnailData(INT64 assetID, CDIBPtr& picture, int definition)
{
    if (assetID == 0)
        return FALSE;
    ThreadReadRecord read;
    CDBThumbnailRec& record = read.Record();
    if (Requests().GetThumbnailInfo(handle.get(), definition, assetID, &record) != PROTOCOL_DONE ||
        record.GetLength() == 0)
        return FALSE;
    return DecodeThumbnailBlob(record.GetData(), record.GetLength(), picture, thumbnailQuality);
}

BOOL CCatalogAccess::GetThumbnailDataByName(INT64 folderID, const CString& fileName, CDIBPtr& picture,
                                            int definition)
{
    if (folderID == 0 || fileName.IsEmpty())
        return FALSE;
    ThreadReadRecord read;
    CDBThumbnailRec& record = read.Record();
    if (Requests().GetThumbnailInfo(handle.get(), definition, folderID, fileName, &record) != PROTOCOL_DONE ||
        record.GetLength() == 0)
        return FALSE;
    return DecodeThumbnailBlob(record.GetData(), record.GetLength(), picture, thumbnailQuality);
}

BOOL CCatalogAccess::GetFittedThumbnail(INT64 assetID, int width, int height, CDIBPtr& picture)
{
    CDIBPtr stored;
    if (!GetThumbnailData(assetID, stored, THUMB_DEFN_PREVIEW) || stored.IsNull())
        return FALSE;
    CDIBPtr fitted = ShrinkThumbnailToFit(stored, width, height, kFitResampleMode);
    if (fitted.IsNull())
        return FALSE;
    picture = fitted;
    return TRUE;
}

BOOL CCatalogAccess::DeleteAssetThumbnails(INT64 assetID)
{
    if (assetID == 0)
        return FALSE;
    for (int definition : {THUMB_DEFN_LIST, THUMB_DEFN_PREVIEW})
    {
        CDBThumbnailRec record;
        if (Requests().GetThumbnailInfo(handle.get(), definition, assetID, &record) != PROTOCOL_DONE)
            continue; // none of this definition
        if (Requests().DeleteThumbnail(handle.get(), definition, record.THUMB_ID) != PROTOCOL_DONE)
            return FALSE;
    }
    return TRUE;
}
