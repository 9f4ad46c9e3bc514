#include "Common/catalog/ThumbTables.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

#include <cstdio>
#include <filesystem>

namespace
{
constexpr int kDefaultQuality = 70;
} // namespace

// ---- ThumbDefn ---------------------------------------------------------------------

void CDBThumbDefnTable::Columns(CDBFieldList& fields) const
{
    fields.Add("WIDTH", 'I', 10);
    fields.Add("HEIGHT", 'I', 10);
    fields.Add("QUALITY", 'I', 10);
    fields.Add("DIB_TYPE", 'I', 10);
}

int CDBThumbDefnTable::ReadRecord(CDBThumbDefnRec& record)
{
    record.THM_DEF_ID = GetInt64("THM_DEF_ID");
    record.WIDTH = GetInt("WIDTH");
    record.HEIGHT = GetInt("HEIGHT");
    record.QUALITY = GetInt("QUALITY");
    record.DIB_TYPE = GetInt("DIB_TYPE");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBThumbDefnTable::AddRecord(CDBThumbDefnRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt("WIDTH", record.WIDTH);
    SetInt("HEIGHT", record.HEIGHT);
    SetInt("QUALITY", record.QUALITY);
    SetInt("DIB_TYPE", record.DIB_TYPE);
    return CommitAppend("THM_DEF_ID", &record.THM_DEF_ID, &record.TS);
}

int CDBThumbDefnTable::GetRecordList(CollectionClass<CDBThumbDefnRec>& list)
{
    return ListLiveRows(list, [&](CDBThumbDefnRec& r) { ReadRecord(r); }, &CDBThumbDefnRec::THM_DEF_ID);
}

int CDBThumbDefnTable::AddDefaultRecords()
{
    for (int size : {240, 120})
    {
        CDBThumbDefnRec record;
        record.WIDTH = record.HEIGHT = size;
        record.QUALITY = kDefaultQuality;
        record.DIB_TYPE = 0;
        if (const int status = AddRecord(record); status != DB_OK)
            return status;
    }
    return DB_OK;
}

// ---- Thumb<ID> -----------------------------------------------------------------------

std::string CDBThumbTable::StemFor(INT64 id) { return "Thumb" + std::to_string(id); }

void CDBThumbTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("THUMBNAIL", 'X', 0);
    fields.Add("CRC", 'I', 10);
    fields.Add("SIZE", 'I', 10);
    fields.Add("WIDTH", 'I', 10);
    fields.Add("HEIGHT", 'I', 10);
    fields.Add("QUALITY", 'I', 10);
    fields.Add("CLR_TRFM", 'I', 10);
    fields.Add("IS_EMBED", 'I', 4);
}

void CDBThumbTable::Tags(CDBTagList& tags) const
{
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("AID_ND_TAG", "ASSET_ID", ".NOT. DELETED()");
}

int CDBThumbTable::DeleteByAssetID(INT64 assetID)
{
    return DeleteRowsOfKey("AID_ND_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
}

int CDBThumbTable::OpenByName(const char* name, int flag)
{
    int status = FinishSwap(name);
    if (status == DB_OK)
        status = CDBTableBase::OpenByName(name, flag);
    definitionID = 0;
    return status;
}

int CDBThumbTable::CreateForDefinition(INT64 id)
{
    definitionID = id;
    return CreateTable(StemFor(id).c_str(), 0);
}

int CDBThumbTable::OpenForDefinition(INT64 id, int flag)
{
    const std::string stem = StemFor(id);
    int status = FinishSwap(stem);
    if (status == DB_OK)
        status = CDBTableBase::OpenByName(stem.c_str(), flag);
    definitionID = id;
    return status;
}

// ---- rows ------------------------------------------------------------------------------

namespace
{
void WriteThumbColumns(CDBTableBase& table, const CDBThumbnailRec& record)
{
    table.SetInt("CRC", record.CRC);
    table.SetInt("WIDTH", record.WIDTH);
    table.SetInt("HEIGHT", record.HEIGHT);
    table.SetInt("QUALITY", record.QUALITY);
    table.SetInt("CLR_TRFM", record.CLR_TRFM);
    table.SetInt("IS_EMBED", static_cast<signed char>(record.IS_EMBED));
    table.SetInt("SIZE", int(record.GetLength()));
    table.SetMemoBytes("THUMBNAIL", record.GetData(), record.GetLength());
}
} // namespace

int CDBThumbTable::ReadRecord(CDBThumbnailRec& record)
{
    record.THUMB_ID = GetInt64("THUMB_ID");
    record.definitionID = definitionID;
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.WIDTH = GetInt("WIDTH");
    record.HEIGHT = GetInt("HEIGHT");
    record.CRC = GetInt("CRC");
    record.QUALITY = GetInt("QUALITY");
    record.CLR_TRFM = GetInt("CLR_TRFM");
    record.IS_EMBED = BYTE(GetInt("IS_EMBED"));
    // The blob is read from the memo file straight into the record (the
    // column keeps no copy), at most SIZE bytes of it.
    FIELD4* blob = GetMemoField("THUMBNAIL");
    MemoBytes& bytes = record.DataBuffer();
    if (!blob || f4memoRead(blob, bytes) != r4success)
        bytes.clear();
    bytes.resize(std::min(bytes.size(), std::size_t(std::max(0, GetInt("SIZE")))));
    record.TS = RowStamp();
    return DB_OK;
}

int CDBThumbTable::AddRecord(CDBThumbnailRec& record)
{
    // One lock for every thumbnail table of the catalog, in every process.
    CDBCatalogLock lock("thumbnails", core ? core->GetCatalogFolderA() : std::string());
    CDBCatalogLock::Hold hold(lock);
    int exists = 0;
    if (const int status = DoesThumbnailExist(record.ASSET_ID, exists); status != DB_OK)
        return status;
    if (exists)
        return DB_EXISTS;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ASSET_ID", record.ASSET_ID);
    WriteThumbColumns(*this, record);
    return CommitAppend("THUMB_ID", &record.THUMB_ID, &record.TS);
}

int CDBThumbTable::AppendRecord(const CDBThumbnailRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ASSET_ID", record.ASSET_ID);
    WriteThumbColumns(*this, record);
    return CommitAppend();
}

int CDBThumbTable::EditRecord(CDBThumbnailRec& record)
{
    if (const int found = SeekLiveID(record.THUMB_ID); found != DB_OK)
        return found;
    if (const int status = GetManager()->GetAssetTable()->RecordExists(record.ASSET_ID); status != DB_OK)
        return status;
    if (const int status = LockUnchanged(record.THUMB_ID, record.TS); status != DB_OK)
        return status;
    WriteThumbColumns(*this, record);
    return WriteStamped(record.TS);
}

int CDBThumbTable::UpdateRecord(CDBThumbnailRec& record)
{
    int status = DB_OK;
    if (record.THUMB_ID)
        status = SeekLiveID(record.THUMB_ID);
    else if (!SelectTag("AID_ND_TAG"))
        status = DB_NO_TAG;
    else if (const int rc = SeekDouble(record.ASSET_ID); rc != r4success)
        status = rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    if (status != DB_OK)
        return status;
    const long row = d4recNo(data);
    if ((status = GetManager()->GetAssetTable()->RecordExists(record.ASSET_ID)) != DB_OK)
        return status;
    if ((status = MapResult(d4go(data, row))) != DB_OK || (status = LockRecord(row)) != DB_OK)
        return status;
    d4refreshRecord(data);
    WriteThumbColumns(*this, record);
    status = WriteCurrentRecord();
    if (status == DB_OK)
    {
        record.THUMB_ID = GetInt64("THUMB_ID");
        record.TS = RowStamp();
    }
    return UnlockTable(status);
}

int CDBThumbTable::DoesThumbnailExist(INT64 assetID, int& exists)
{
    exists = 0;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("AID_ND_TAG");
    if (!tag)
        return DB_NO_TAG;
    const std::string key = std::to_string(assetID);
    const int rc = t4seekN(tag, key.c_str(), int(key.size()));
    if (rc < 0)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

int CDBThumbTable::GetRecordByAssetID(INT64 assetID, CDBThumbnailRec& record)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("AID_ND_TAG"))
        return DB_NO_TAG;
    const int rc = SeekDouble(assetID);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    return ReadRecord(record);
}

int CDBThumbTable::IsThumbnailLargeEnough(INT64 assetID, UINT wantWidth, UINT wantHeight, UINT imageWidth,
                                          UINT imageHeight, int& exists, int& large, int& embedded)
{
    exists = 0;
    CDBThumbnailRec stored;
    const int status = GetRecordByAssetID(assetID, stored);
    if (status == DB_NOT_FOUND)
        return DB_OK;
    if (status != DB_OK)
        return status;
    exists = 1;
    embedded = stored.IS_EMBED == 1;
    const UINT w = UINT(stored.WIDTH), h = UINT(stored.HEIGHT);
    if (wantWidth == 0 || wantHeight == 0)
        large = 1;
    else
        large = (wantWidth > w && wantHeight > h && wantWidth < imageWidth && wantHeight < imageHeight) ? 0 : 1;
    return DB_OK;
}

int CDBThumbTable::IsThumbnailExactFit(INT64 assetID, UINT wantWidth, UINT wantHeight, UINT imageWidth,
                                       UINT imageHeight, int colourTransform, int& exists, int& fits, int& embedded)
{
    exists = 0;
    CDBThumbnailRec stored;
    const int status = GetRecordByAssetID(assetID, stored);
    if (status == DB_NOT_FOUND)
        return DB_OK;
    if (status != DB_OK)
        return status;
    exists = 1;
    embedded = stored.IS_EMBED == 1;
    const UINT w = UINT(stored.WIDTH), h = UINT(stored.HEIGHT);
    if (wantWidth == 0 || wantHeight == 0)
        fits = 1;
    else if (w == imageWidth && h == imageHeight && w <= wantWidth && h <= wantHeight)
        fits = 1;
    else
        fits = (w == wantWidth || h == wantHeight) ? 1 : 0;
    if (fits && stored.CLR_TRFM != colourTransform)
        fits = 0;
    return DB_OK;
}

int CDBThumbTable::GetRecordBatch(CDBThumbnailRec* records, int count)
{
    for (int i = 0; records && i < (count & 0xFFFF); ++i)
    {
        const int status = GetRecordByAssetID(records[i].ASSET_ID, records[i]);
        if (status == DB_NOT_FOUND)
            records[i].FreeData();
        else if (status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBThumbTable::IsEmpty()
{
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    const int rc = d4top(data);
    if (rc < 0)
        return MapResult(rc);
    return rc == r4success ? DB_IN_USE : DB_OK;
}

int CDBThumbTable::BackupForAssets(const char* folder, const CDBIDVector& assetIDs, IProgress* progress)
{
    if (!data)
        return NotOpen();
    if (!assetIDs.GetCount())
        return CopyToFolder(folder, Alias(), progress, 0);
    CDBIDSet chosen;
    for (INT64 id : assetIDs.Ids())
        chosen.Insert(id);
    return ExportAssetRows(folder, "ASSET_ID", chosen, nullptr, progress);
}

namespace
{
const char* const kThumbExtensions[] = {"dbf", "cdx", "fpt"};

// "Temp%s" of the stem, in the stem's own folder when it names one.
std::string TempStem(const std::string& stem)
{
    const std::size_t slash = stem.rfind('/');
    return slash == std::string::npos ? "Temp" + stem : stem.substr(0, slash + 1) + "Temp" + stem.substr(slash + 1);
}
} // namespace

std::string CDBThumbTable::SwapMarkerPath(const std::string& stem) const { return TablePath(stem.c_str(), "swap"); }

int CDBThumbTable::FinishSwap(const std::string& stem)
{
    // The marker is written only once the new files are complete, so a swap
    // cut short by a kill is finished, never undone: the new files that are
    // still under their temporary names take the old ones' places.
    const std::string marker = SwapMarkerPath(stem);
    std::error_code error;
    if (!std::filesystem::exists(marker, error))
        return DB_OK;
    const std::string tempStem = TempStem(stem);
    for (const char* e : kThumbExtensions)
    {
        const std::string from = TablePath(tempStem.c_str(), e);
        if (!std::filesystem::exists(from, error))
            continue;
        std::filesystem::rename(from, TablePath(stem.c_str(), e), error);
        if (error)
            return DB_SYSTEM_ERROR;
    }
    std::filesystem::remove(marker, error);
    return error ? DB_SYSTEM_ERROR : DB_OK;
}

int CDBThumbTable::Compact(IProgress* progress)
{
    if (!data)
        return NotOpen();
    if (!progress)
        return DB_BAD_ARGUMENT;
    CDBAssetTable* assets = GetManager()->GetAssetTable();
    const std::string stem = Alias();
    const std::string tempStem = TempStem(stem);
    auto removeTemp = [&] {
        for (const char* e : kThumbExtensions)
            std::remove(TablePath(tempStem.c_str(), e).c_str());
    };
    removeTemp();
    CDBThumbTable fresh(core);
    int status = fresh.CreateTable(tempStem.c_str(), 0);
    if (status == DB_OK)
    {
        fresh.Close();
        status = fresh.OpenByName(tempStem.c_str(), 0);
    }
    // The assets in their folder order, each with its thumbnail once.
    if (status == DB_OK)
    {
        std::vector<INT64> order;
        DATA4* table = assets->GetData();
        if (!table)
            status = assets->NotOpen();
        else if (!assets->SelectTag("F_ID_TAG"))
            status = DB_NO_TAG;
        int rc = status == DB_OK ? d4top(table) : r4eof;
        for (; rc == r4success; rc = d4skip(table, 1))
            if (!d4deleted(table))
                order.push_back(assets->GetInt64("ASSET_ID"));
        if (rc < 0)
            status = assets->MapResult(rc);
        for (auto it = order.begin(); status == DB_OK && it != order.end(); ++it)
        {
            CDBThumbnailRec record;
            const int found = GetRecordByAssetID(*it, record);
            if (found == DB_NOT_FOUND)
                continue;
            if (found != DB_OK)
                status = found;
            else if ((status = fresh.AppendRecord(record)) == DB_OK && !progress->Step(1))
                status = DB_CANCELLED;
        }
    }
    if (status == DB_OK)
        status = fresh.Flush();
    if (status == DB_OK)
    {
        progress->Step(1);
        status = fresh.Reindex(0, nullptr);
    }
    const int closed = fresh.Close();
    if (status == DB_OK)
        status = closed;
    if (status == DB_OK)
    {
        // The new files are complete: from here on the swap is finished
        // even when the process dies midway (FinishSwap at the next opening).
        std::FILE* marker = std::fopen(SwapMarkerPath(stem).c_str(), "wb");
        if (!marker || std::fclose(marker) != 0)
            status = DB_SYSTEM_ERROR;
    }
    if (status != DB_OK)
    {
        removeTemp();
        return status;
    }
    progress->Step(1);
    const INT64 definition = definitionID;
    status = Close();
    const int swapped = FinishSwap(stem);
    if (status == DB_OK)
        status = swapped;
    const int reopened = definition ? OpenForDefinition(definition, 0) : OpenByName(stem.c_str(), 0);
    progress->Step(1);
    return status != DB_OK ? status : reopened;
}

// ---- merging another catalog ---------------------------------------------------------

int CDBThumbTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("THUMB_ID");
    const INT64 asset = GetManager()->GetAssetTable()->LookupMergeID(source->GetInt64("ASSET_ID"));
    const int status =
        QueryFirst("(ASSET_ID = " + std::to_string(asset) + ") .AND. .NOT. DELETED()", found);
    if (status == DB_OK && found)
        targetID = GetInt64("THUMB_ID");
    return status;
}

int CDBThumbTable::MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int)
{
    if (const int found = SeekLiveID(targetID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    for (const char* column : {"CRC", "SIZE", "WIDTH", "HEIGHT"})
        SetInt(column, source->GetInt(column));
    const std::string bytes = source->GetMemoBytes("THUMBNAIL");
    SetMemoBytes("THUMBNAIL", bytes.data(), DWORD(bytes.size()));
    return UnlockTable(WriteCurrentRecord());
}

int CDBThumbTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    const INT64 asset = GetManager()->GetAssetTable()->LookupMergeID(source->GetInt64("ASSET_ID"));
    const int status =
        source->CopyCurrentRecordTo(this, [&](CDBTableBase& row) { row.SetInt64("ASSET_ID", asset); });
    if (status == DB_OK)
        newID = GetInt64("THUMB_ID");
    return status;
}
