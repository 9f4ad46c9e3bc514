#include "Common/catalog/AssetInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "Common/foundation/Timing.h"
#include "InterfaceSupport.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/xbase/Data4.h"

#include <memory>

namespace
{
// A step whose "none there" is no failure.
int Tolerated(int status)
{
    return status == DB_NOT_FOUND ? DB_OK : status;
}

// The change kinds of a notification that names every kind.
constexpr DWORD kNotifyAllKinds = 255;

// Holds the connection's notifications back while it lives; the earlier
// setting comes back on every path out.
class SuppressedNotifications
{
public:
    explicit SuppressedNotifications(CDBConnectionCore* core) : core(core), saved(core->IsNotificationSuppressed())
    {
        core->SuppressNotifications(1);
    }
    SuppressedNotifications(const SuppressedNotifications&) = delete;
    SuppressedNotifications& operator=(const SuppressedNotifications&) = delete;
    ~SuppressedNotifications() { core->SuppressNotifications(saved); }

private:
    CDBConnectionCore* core;
    int saved;
};

// A field whose values live outside the Asset row: in a field-set table,
// or as a multi-value list.
bool IsStoredApart(const CDBFieldSetFieldRec& field)
{
    return field.FS_TABL_ID != 0 || field.DATA_TYPE == FV_MULTI_LOOKUP || field.DATA_TYPE == FV_MULTI_STRING;
}

CDBIDVector IDVector(const INT64* ids, int count)
{
    CDBIDVector vector;
    if (ids && count > 0)
        vector.AddArray(ids, count);
    return vector;
}
} // namespace

// ---- trace names ------------------------------------------------------------------------------

std::u16string CDBAssetInterface::CountedTraceName(const WCHAR* method, TraceForm form, int count)
{
    struct Bucket
    {
        int bound;
        const WCHAR* text;
    };
    static const Bucket kBuckets[] = {{10, u"<=10"},     {100, u"<=100"},   {500, u"<=500"},
                                      {750, u"<=750"},   {1000, u"<=1000"}, {2000, u"<=2000"},
                                      {3000, u"<=3000"}, {4000, u"<=4000"}};
    const WCHAR* bucket = count == 1 ? u"==1" : nullptr;
    for (const Bucket& b : kBuckets)
        if (!bucket && count <= b.bound)
            bucket = b.text;
    switch (form)
    {
    case TRACE_BASIC:
        return bucket ? win32::Format(u"%s(%s)", method, bucket) : win32::Format(u"%s(%d)", method, count);
    case TRACE_DEFINITION:
        return bucket ? win32::Format(u"%s(1,%s)", method, bucket) : win32::Format(u"%s(1,%d)", method, count);
    case TRACE_ID_LIST:
    default:
        if (!bucket)
            return win32::Format(u"%s(3,%d)", method, count);
        // The ID-list reads have always closed these two buckets twice;
        // kept so that traces of older runs compare.
        if (bucket == kBuckets[3].text || bucket == kBuckets[5].text)
            return win32::Format(u"%s(3,%s))", method, bucket);
        return win32::Format(u"%s(3,%s)", method, bucket);
    }
}

// ---- adding, changing, reading ----------------------------------------------------------------

int CDBAssetInterface::AddAsset(CDBAssetRec* record)
{
    TraceScope scope(u"CDBAssetInterface::AddAsset", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || record->NAME.IsEmpty())
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    record->writeMask[0] = ALL_COLUMNS_1;
    record->writeMask[1] = ALL_COLUMNS_2;
    return m->GetAssetTable()->AddRecord(*record);
}

int CDBAssetInterface::AddAssetDirect(CDBAssetRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetAssetTable()->AddRecordDirect(*record);
}

int CDBAssetInterface::EditAsset(CDBAssetRec* record)
{
    TraceScope scope(u"CDBAssetInterface::EditAsset", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || record->NAME.IsEmpty())
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (m->GetFileTypeTable()->RecordExists(record->FILE_TP_ID) != DB_OK)
        return DB_MOVE_TARGET_MISSING;
    return m->GetAssetTable()->EditRecord(*record);
}

int CDBAssetInterface::SetAssetFolder(INT64 assetID, INT64 folderID)
{
    TraceScope scope(u"CDBAssetInterface::SetAssetFolder", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (assetID == 0 || folderID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (m->GetFolderTable()->RecordExists(folderID) != DB_OK)
        return DB_MOVE_TARGET_MISSING;
    return m->GetAssetTable()->SetAssetFolder(assetID, folderID);
}

int CDBAssetInterface::GetAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                                    CDBAssetRec* record)
{
    CDBFolderPath paths(core);
    return ReadAssetInfo(assetID, mask, fieldIDs, record, paths);
}

int CDBAssetInterface::ReadAssetInfo(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                                     CDBAssetRec* record, CDBFolderPath& paths)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || !mask)
        return DB_BAD_ARGUMENT;
    if (fieldIDs.GetCount())
    {
        if (!record->fieldValues)
            record->fieldValues = std::make_unique<CDBFieldValueRecMap>();
        if (const int status = InitFields(record->fieldValues.get(), fieldIDs); status != DB_OK)
            return status;
    }
    record->ASSET_ID = assetID;
    const int status = m->GetAssetTable()->GetRecordByID(assetID, mask, fieldIDs, *record, /*seek=*/1);
    // The path is a convenience here: failing to fill it fails no read.
    if (status == DB_OK && (mask[0] & ASSET_FOLDER_PATH))
        paths.FillAssetFolder(*record);
    return status;
}

int CDBAssetInterface::GetAssetInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2],
                                    const CDBIDVector& fieldIDs)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!records || !mask)
        return DB_BAD_ARGUMENT;
    CDBAssetTable* assets = m->GetAssetTable();
    CDBFolderPath paths(core);
    int status = DB_OK;
    // The rows first, then the list values of all of them at once. The rows
    // asked for by folder and name are looked up together first, each then
    // read where its name led.
    std::vector<CDBAssetRec*> rowsRead, byName;
    for (CDBAssetRec* record = records->GetFirst(); record; record = records->GetNext())
    {
        record->statusFlags = 0;
        if (!record->ASSET_ID)
            byName.push_back(record);
    }
    std::vector<long> found;
    if (!byName.empty())
        status = assets->FindRowsByFolderAndName(byName, found);
    std::size_t nextByName = 0;
    for (CDBAssetRec* record = records->GetFirst(); record && status == DB_OK; record = records->GetNext())
    {
        int read = DB_OK, seek = 1;
        if (nextByName < byName.size() && byName[nextByName] == record)
        {
            const long row = found[nextByName++];
            read = row == 0 ? DB_NOT_FOUND : assets->GoToFoundRow(row, record->FOLDER_ID);
            if (read == DB_OK)
                seek = 0;
            else if (row != 0 && read == DB_NOT_FOUND)
            {
                // Changed since it was found: looked up again on its own.
                INT64 id = 0;
                if ((read = assets->FindAssetByFolderAndName(record->FOLDER_ID, record->NAME, id)) == DB_OK)
                    seek = 0;
            }
        }
        if (read == DB_OK)
            read = assets->GetRecordByID(record->ASSET_ID, mask, fieldIDs, *record, seek, /*listsLater=*/true);
        if (read == DB_NOT_FOUND)
        {
            record->statusFlags |= UPDATE_NOT_FOUND;
            continue;
        }
        status = read;
        if (status == DB_OK)
            rowsRead.push_back(record);
        if (status == DB_OK && (mask[0] & ASSET_FOLDER_PATH))
            status = paths.FillAssetFolder(*record);
    }
    if (status == DB_OK && !rowsRead.empty() && fieldIDs.GetCount())
        status = assets->ReadListValues(rowsRead, fieldIDs);
    return status;
}

int CDBAssetInterface::GetAssetInfo(const INT64* assetIDs, int count, const DWORD mask[2],
                                    const CDBIDVector& fieldIDs, CollectionClass<CDBAssetRec>* list)
{
    if (!list || !mask || (!assetIDs && count > 0))
        return DB_BAD_ARGUMENT;
    CDBFolderPath paths(core);
    for (int i = 0; i < count; ++i)
    {
        auto record = std::make_unique<CDBAssetRec>();
        if (const int status = ReadAssetInfo(assetIDs[i], mask, fieldIDs, record.get(), paths); status != DB_OK)
            return status;
        if (list->Add(assetIDs[i], record.get()))
            record.release();
    }
    return DB_OK;
}

int CDBAssetInterface::GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                                    const DWORD mask[2], CollectionClass<CDBAssetRec>* list)
{
    const std::u16string name = CountedTraceName(u"CDBAssetInterface::GetAssetInfo", TRACE_ID_LIST, count);
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    return GetAssetInfo(assetIDs, count, mask, IDVector(fieldIDs, fieldCount), list);
}

int CDBAssetInterface::GetAssetInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                                    CollectionClass<CDBAssetRec>* list, int)
{
    const DWORD mask[2] = {ALL_COLUMNS_1, LIST_COLUMNS_2};
    return GetAssetInfo(assetIDs, count, fieldIDs, fieldCount, mask, list);
}

int CDBAssetInterface::GetAssetInfo(const INT64* assetIDs, int count, INT64 definitionID, int allowMemo,
                                    CollectionClass<CDBAssetRec>* list, int)
{
    // A row another connection is writing, or one not yet visible here, is
    // asked for again a few times before the read gives up.
    enum : int
    {
        BUSY_RETRIES = 5,
        BUSY_WAIT_MS = 200,
        MISSING_RETRIES = 5,
        MISSING_WAIT_MS = 300,
    };
    const std::u16string name = CountedTraceName(u"CDBAssetInterface::GetAssetInfo", TRACE_DEFINITION, count);
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!list || definitionID == 0 || (!assetIDs && count > 0))
        return DB_BAD_ARGUMENT;
    const DWORD mask[2] = {ALL_COLUMNS_1, LIST_COLUMNS_2};
    CDBAssetTable* assets = m->GetAssetTable();
    for (int i = 0; i < count; ++i)
    {
        auto record = std::make_unique<CDBAssetRec>();
        record->fieldValues = std::make_unique<CDBFieldValueRecMap>();
        // The definition's fields, listed afresh for each asset (one copy
        // of each ID, not one per asset read so far).
        CDBIDVector fieldIDs;
        if (const int status = InitFields(record->fieldValues.get(), &fieldIDs, definitionID, allowMemo);
            status != DB_OK)
            return status;
        int status = DB_OK;
        for (int busy = 0, missing = 0;;)
        {
            status = assets->GetRecordByID(assetIDs[i], mask, fieldIDs, *record, /*seek=*/1);
            if (status == DB_ENGINE_ERROR && busy < BUSY_RETRIES)
                ++busy, ::Sleep(BUSY_WAIT_MS);
            else if (status == DB_NOT_FOUND && missing < MISSING_RETRIES)
                ++missing, ::Sleep(MISSING_WAIT_MS);
            else
                break;
        }
        if (status != DB_OK)
            return status;
        if (list->Add(assetIDs[i], record.get()))
            record.release();
    }
    return DB_OK;
}

int CDBAssetInterface::GetAssetBasicInfo(const INT64* assetIDs, int count, const INT64* fieldIDs, int fieldCount,
                                         VectorClassBase<CDBAssetBasicRec>* list)
{
    const std::u16string name = CountedTraceName(u"CDBAssetInterface::GetAssetBasicInfo", TRACE_BASIC, count);
    TraceScope scope(name.c_str(), /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!list || (!assetIDs && count > 0) || (!fieldIDs && fieldCount > 0))
        return DB_BAD_ARGUMENT;
    std::vector<std::string> columns;
    for (int i = 0; i < fieldCount; ++i)
    {
        if (fieldIDs[i] == 0)
        {
            columns.emplace_back();
            continue;
        }
        CDBFieldSetFieldRec field;
        if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(fieldIDs[i], &field);
            status != DB_OK)
            return status;
        // Only single values of the Asset row itself have a basic place.
        switch (field.DATA_TYPE)
        {
        case FV_BINARY_MEMO:
        case FV_SINGLE_LOOKUP:
        case FV_MULTI_LOOKUP:
        case FV_RATIONAL:
        case FV_MULTI_STRING: return DB_BAD_ARGUMENT;
        default: break;
        }
        if (field.FS_TABL_ID != 0)
            return DB_BAD_ARGUMENT;
        columns.push_back(field.COL_NAME);
    }
    CDBAssetTable* assets = m->GetAssetTable();
    for (int i = 0; i < count; ++i)
    {
        auto record = std::make_unique<CDBAssetBasicRec>();
        if (const int status = assets->GetAssetBasicInfo(assetIDs[i], columns, /*hasCategories=*/0, *record);
            status != DB_OK)
            return status;
        list->Add(record.release());
    }
    return DB_OK;
}

bool CDBAssetInterface::AssetExists(INT64 folderID, const CString& name)
{
    CDBTableManager* m = Tables();
    INT64 assetID = 0;
    return m && m->GetAssetTable()->FindAssetByFolderAndName(folderID, name, assetID) == DB_OK;
}

// ---- deleting -------------------------------------------------------------------------------

int CDBAssetInterface::DeleteAsset(INT64 assetID, int notifyValue)
{
    TraceScope scope(u"CDBAssetInterface::DeleteAsset", /*timed=*/TRUE);
    if (assetID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return DeleteAssetNoFolderCheck(assetID, 0, notifyValue);
}

int CDBAssetInterface::DeleteAssetNoFolderCheck(INT64 assetID, int, int notifyValue)
{
    TraceScope scope(u"CDBAssetInterface::DeleteAssetNoFolderCheck", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (assetID == 0)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBAssetTable* assets = m->GetAssetTable();
    // The row is locked before anything of it goes: a row held by another
    // connection leaves the asset whole.
    const int seek = assets->SeekLiveID(assetID);
    if (seek != DB_OK && seek != DB_NOT_FOUND)
        return seek;
    const bool hasRow = seek == DB_OK;
    if (hasRow)
        if (const int locked = assets->LockRecord(d4recNo(assets->GetData())); locked != DB_OK)
            return assets->UnlockTable(locked);
    int status = DB_OK;
    for (CDBThumbTable* thumbs : m->GetThumbTables().Items())
        if ((status = Tolerated(thumbs->DeleteByAssetID(assetID))) != DB_OK)
            break;
    if (status == DB_OK)
        status = Tolerated(m->GetLookupValueItemTable()->DeleteValuesOfAsset(assetID));
    if (status == DB_OK)
        status = Tolerated(m->GetJoinCategoryAssetTable()->DeleteJoinsOfAsset(assetID));
    if (status == DB_OK && !hasRow)
        return DB_NOT_FOUND;
    if (status == DB_OK)
        status = Tolerated(m->GetJoinSyncDeviceAssetTable()->MarkDeletedForAsset(assetID));
    if (status == DB_OK)
        status = assets->DeleteSideTableRecords(assetID);
    if (status == DB_OK)
        status = assets->DeleteAssetRecord(assetID, notifyValue);
    return assets->UnlockTable(status);
}

int CDBAssetInterface::DeleteAssetsByFolderID(INT64 folderID)
{
    TraceScope scope(u"CDBAssetInterface::DeleteAssetsByFolderID", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CollectionClass<CDBAssetRec> list;
    if (const int status = m->GetAssetTable()->GetAssetsByFolder(folderID, 1, list); status != DB_OK)
        return status;
    for (CDBAssetRec* asset : list.Items())
        if (const int status = DeleteAssetNoFolderCheck(asset->ASSET_ID, 0, 1); status != DB_OK)
            return status;
    return DB_OK;
}

// ---- copies and batches -------------------------------------------------------------------------

int CDBAssetInterface::CopyAsset(INT64 sourceID, INT64 folderID, const WCHAR* newName, CDBAssetRec* record)
{
    TraceScope scope(u"CDBAssetInterface::CopyAsset", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || sourceID == 0 || folderID == 0 || !newName)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    SuppressedNotifications quiet(core);
    CDBAssetTable* assets = m->GetAssetTable();

    // The values worth copying: every multi-value list, and the field-set
    // tables that hold a row of the source.
    CollectionClass<CDBFieldSetFieldRec> fields;
    if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldList(0, &fields); status != DB_OK)
        return status;
    CDBIDVector chosen;
    for (const CDBFieldSetFieldRec* field : fields.Items())
        if (field->DATA_TYPE == FV_MULTI_LOOKUP || field->DATA_TYPE == FV_MULTI_STRING ||
            (field->FS_TABL_ID != 0 && assets->HasSubTableRecord(sourceID, field->FS_TABL_ID)))
            chosen.Add(field->FLD_SET_ID);

    const DWORD every[2] = {ALL_COLUMNS_1, ALL_COLUMNS_2};
    if (const int status = GetAssetInfo(sourceID, every, chosen, record); status != DB_OK)
        return status;
    record->ASSET_ID = 0;
    record->SORT_ORDER = 0;
    record->FOLDER_ID = folderID;
    record->NAME = newName;
    if (record->fieldValues)
        for (CDBFieldValueBase* value : record->fieldValues->Items())
            value->SetModified();
    if (const int status = AddAsset(record); status != DB_OK)
        return status;

    CollectionClass<CDBJoinCategoryAssetRec> joins;
    CDBJoinCategoryAssetTable* joinTable = m->GetJoinCategoryAssetTable();
    if (const int status = Tolerated(joinTable->GetJoinsByAsset(sourceID, joins)); status != DB_OK)
        return status;
    for (const CDBJoinCategoryAssetRec* join : joins.Items())
    {
        CDBJoinCategoryAssetRec copy;
        copy.CAT_ID = join->CAT_ID;
        copy.ASSET_ID = record->ASSET_ID;
        copy.SORT_ORDER = 0;
        if (const int status = joinTable->AddRecord(copy, /*notify=*/1); status != DB_OK)
            return status;
    }

    CDBThumbnailInterface* thumbnails = core->GetThumbnailInterface();
    CollectionClass<CDBThumbDefnRec> definitions;
    if (const int status = thumbnails->GetThumbDefnList(&definitions); status != DB_OK)
        return status;
    for (const CDBThumbDefnRec* definition : definitions.Items())
    {
        CDBThumbnailRec thumb;
        const int read = thumbnails->GetThumbnailInfo(definition->THM_DEF_ID, sourceID, &thumb);
        if (read == DB_NOT_FOUND)
            continue;
        if (read != DB_OK)
            return read;
        thumb.THUMB_ID = 0;
        thumb.ASSET_ID = record->ASSET_ID;
        thumb.definitionID = definition->THM_DEF_ID;
        if (const int status = thumbnails->AddThumbnail(&thumb); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBAssetInterface::UpdateAssets(CDBAssetRec** records, int count, int* notFound, int, int addMissing, int reset)
{
    TraceScope scope(u"CDBAssetInterface::UpdateAssets", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!records)
        return DB_BAD_ARGUMENT;
    int missing = 0;
    if (!notFound)
        notFound = &missing;
    *notFound = 0;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBAssetTable* assets = m->GetAssetTable();
    int status = DB_OK;
    for (int i = 0; i < count && status == DB_OK; ++i)
    {
        CDBAssetRec* record = records[i];
        if (!record)
            return DB_BAD_ARGUMENT;
        record->statusFlags = 0;
        status = assets->UpdateRecord(*record, reset);
        if (status != DB_NOT_FOUND)
            continue;
        ++*notFound;
        record->writeMask[0] |= ASSET_FOLDER_ID;
        if (!addMissing)
        {
            record->statusFlags |= UPDATE_NOT_FOUND;
            status = DB_OK;
        }
        else if (record->FOLDER_ID && record->FILE_TP_ID && !record->NAME.IsEmpty())
        {
            if ((status = assets->AddRecord(*record)) == DB_OK)
                record->statusFlags |= UPDATE_ADDED;
        }
        else
        {
            record->statusFlags |= UPDATE_NOT_ADDABLE;
        }
    }
    return status;
}

// ---- checks and summaries -------------------------------------------------------------------------

int CDBAssetInterface::GetScanInfo(CollectionClass<CDBAssetRec>* records, const DWORD mask[2],
                                   const CDBIDVector& fieldIDs, int checkThumbnails, int checkFirstThumbnail,
                                   int requireExifScanned, int requireEmbeddedData, int thumbWidth, int thumbHeight,
                                   int thumbnailKind, int rotationApplied)
{
    TraceScope scope(u"CDBAssetInterface::GetScanInfo", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!records || !mask)
        return DB_BAD_ARGUMENT;
    CDBAssetTable::ScanCheck check;
    check.checkThumbnails = checkThumbnails;
    check.checkFirstThumbnail = checkFirstThumbnail;
    check.requireExifScanned = requireExifScanned;
    check.requireEmbeddedData = requireEmbeddedData;
    check.thumbWidth = UINT(thumbWidth);
    check.thumbHeight = UINT(thumbHeight);
    check.thumbnailKind = thumbnailKind;
    check.rotationApplied = rotationApplied;
    return m->GetAssetTable()->GetScanInfo(*records, mask, fieldIDs, check);
}

int CDBAssetInterface::GetRatingStatusList(const INT64* assetIDs, int count, std::map<int, int>* status)
{
    TraceScope scope(u"CDBAssetInterface::GetRatingStatusList", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!status || (!assetIDs && count > 0))
        return DB_BAD_ARGUMENT;
    return m->GetAssetTable()->GetRatingStatusList(assetIDs, count, *status);
}

int CDBAssetInterface::GetOfflineEditList(CollectionClass<CDBAssetRec>* list, int marked, const DWORD mask[2],
                                          const CDBIDVector& fieldIDs)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list || !mask)
        return DB_BAD_ARGUMENT;
    return m->GetAssetTable()->GetOfflineEditList(*list, marked, mask, fieldIDs);
}

int CDBAssetInterface::UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!changes)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetAssetTable()->UpdateFileAndImageTypes(*changes);
}

int CDBAssetInterface::SetImageTypeMap(const std::map<std::u16string, int>* map)
{
    CATALOG_TABLES_OR_RETURN(m);
    return m->GetAssetTable()->SetImageTypeMap(map);
}

void CDBAssetInterface::ClearImageTypeMap()
{
    if (CDBTableManager* m = Tables())
        m->GetAssetTable()->SetImageTypeMap(nullptr);
}

int CDBAssetInterface::FireUpdateAssetsNotification()
{
    TraceScope scope(u"CDBAssetInterface::FireUpdateAssetsNotification", /*timed=*/TRUE);
    CATALOG_TABLES_OR_RETURN(m);
    m->NotifyChange(kNotifyAllKinds, 1);
    return DB_OK;
}

// ---- empty field values -----------------------------------------------------------------------------

int CDBAssetInterface::InitFields(CDBFieldValueRecMap* values, const INT64* fieldIDs, int count)
{
    TraceScope scope(u"CDBAssetInterface::InitFields(FSFArray)", /*timed=*/FALSE);
    if (!values || count == 0 || (!fieldIDs && count > 0))
        return DB_BAD_ARGUMENT;
    return InitFields(values, IDVector(fieldIDs, count));
}

int CDBAssetInterface::InitFields(CDBFieldValueRecMap* values, const CDBIDVector& fieldIDs)
{
    TraceScope scope(u"CDBAssetInterface::InitFields(CDBIDVector)", /*timed=*/FALSE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!values)
        return DB_BAD_ARGUMENT;
    CDBFieldSetInterface* fieldSets = core->GetFieldSetInterface();
    for (INT64 id : fieldIDs.Ids())
    {
        CDBFieldSetFieldRec field;
        if (const int status = fieldSets->GetFieldSetFieldInfo(id, &field); status != DB_OK)
            return status;
        if (!values->Find(id))
            CreateFieldValue(field.DATA_TYPE, id, values, /*allowMemo=*/1);
    }
    return DB_OK;
}

int CDBAssetInterface::InitFields(CDBFieldValueRecMap* values, CDBIDVector* fieldIDs, INT64 definitionID,
                                  int allowMemo)
{
    const std::u16string name =
        win32::Format(definitionID ? u"%s(FieldSetDefn)" : u"%s(AllFields)", u"CDBAssetInterface::InitFields");
    TraceScope scope(name.c_str(), /*timed=*/FALSE);
    CATALOG_TABLES_OR_RETURN(m);
    if (!values || !fieldIDs)
        return DB_BAD_ARGUMENT;
    CollectionClass<CDBFieldSetFieldRec> fields;
    if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldList(definitionID, &fields); status != DB_OK)
        return status;
    for (const CDBFieldSetFieldRec* field : fields.Items())
    {
        if (!IsStoredApart(*field))
            continue;
        fieldIDs->Add(field->FLD_SET_ID);
        if (!values->Find(field->FLD_SET_ID))
            CreateFieldValue(field->DATA_TYPE, field->FLD_SET_ID, values, allowMemo);
    }
    return DB_OK;
}

void CDBAssetInterface::CreateFieldValue(int dataType, INT64 fieldID, CDBFieldValueRecMap* values, int allowMemo)
{
    if (!values || ((dataType == FV_MEMO || dataType == FV_BINARY_MEMO) && !allowMemo))
        return;
    if (CDBFieldValueBase* value = CDBFieldValueBase::CreateOfKind(dataType, fieldID))
        if (!values->Add(fieldID, value))
            delete value;
}
