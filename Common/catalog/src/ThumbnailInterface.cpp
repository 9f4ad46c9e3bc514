/*
 * Serves the catalog's thumbnail and calendar-day calls by checking the request and passing it to
 * the table that holds the rows. The usual order is to obtain the table manager, refuse null
 * arguments, refuse writes to a read-only catalog and only then touch a table; failures come back
 * as DB_ status codes. Thumbnails are spread over tables chosen by definition ID, so calls on a
 * single thumbnail pick one table, while the folder, count and size calls walk the whole set.
 * Folder calls first turn folders into asset IDs, because thumbnail rows are looked up by asset.
 */
#include "Common/catalog/ThumbnailInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "InterfaceSupport.h"
#include "Platform/xbase/Data4.h"

#include <unordered_set>

namespace
{
// The lock CDBThumbTable::AddRecord holds around its test and append.
const char kThumbnailLock[] = "thumbnails";
// The FILE_TP_ID by which AssetsOfFolders tells folder entries from other assets.
constexpr INT64 kFolderEntryType = 1;

const CDBDateInfoOptions& OrDefault(const CDBDateInfoOptions* options)
{
    // The defaults live in a constant static, so the returned reference stays valid after the call
    // and can be shared by all callers that pass null.
    static const CDBDateInfoOptions none;
    return options ? *options : none;
}

// The SIZE of the asset's live thumbnail in the table (0 without one).
int LiveThumbnailSize(CDBThumbTable* table, INT64 assetID, double& size)
{
    size = 0;
    if (!table->SelectTag("AID_ND_TAG"))
        return DB_NO_TAG;
    // A negative result is an error to be mapped. Any other result but r4success means no matching
    // row: the loop below does not run and the size stays 0 with DB_OK.
    const int rc = table->SeekDouble(assetID);
    if (rc < 0)
        return table->MapResult(rc);
    // Adds up each row found for the asset, so two rows of 3000 and 4500 give 7500.
    for (int at = rc; at == r4success; at = table->SeekNextDouble(assetID))
        size += table->GetInt("SIZE");
    return DB_OK;
}
} // namespace

// Finds the table for a definition and sets status either way, so callers can write "table ? call
// : status". A missing table manager and an unknown definition give the same DB_TABLE_MISSING.
CDBThumbTable* CDBThumbnailInterface::Table(INT64 definitionID, int& status) const
{
    CDBThumbTable* table = Tables() ? Tables()->GetThumbTable(definitionID) : nullptr;
    status = table ? DB_OK : DB_TABLE_MISSING;
    return table;
}

// ---- definitions ----------------------------------------------------------------------

int CDBThumbnailInterface::GetThumbDefnList(CollectionClass<CDBThumbDefnRec>* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetThumbDefnTable()->GetRecordList(*list);
}

// Definitions can only be listed through this class. Adding, editing and deleting them is refused
// outright, before the tables or the read-only state are looked at.
int CDBThumbnailInterface::AddThumbDefn(CDBThumbDefnRec*)
{
    return DB_NOT_SUPPORTED;
}
int CDBThumbnailInterface::EditThumbDefn(CDBThumbDefnRec*)
{
    return DB_NOT_SUPPORTED;
}
int CDBThumbnailInterface::DeleteThumbDefn(INT64)
{
    return DB_NOT_SUPPORTED;
}

// ---- thumbnails -------------------------------------------------------------------------

int CDBThumbnailInterface::GetThumbnailInfo(INT64 definitionID, INT64 assetID, CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    int status = DB_OK;
    CDBThumbTable* table = Table(definitionID, status);
    return table ? table->GetRecordByAssetID(assetID, *record) : status;
}

int CDBThumbnailInterface::GetThumbnailInfo(INT64 definitionID, INT64 folderID, const CString& name,
                                            CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    // Resolves folder and name to an asset ID, then hands over to the overload above. A failed
    // asset lookup returns its own status and leaves the record untouched.
    INT64 assetID = 0;
    if (const int status = m->GetAssetTable()->FindAssetByFolderAndName(folderID, name, assetID);
        status != DB_OK)
        return status;
    return GetThumbnailInfo(definitionID, assetID, record);
}

// Refused without touching the record; the overloads that take a definition ID do the lookup.
int CDBThumbnailInterface::GetThumbnailInfo(INT64, CDBThumbnailRec*)
{
    return DB_NOT_SUPPORTED;
}

int CDBThumbnailInterface::GetThumbnailBatch(INT64 definitionID, CDBThumbnailRec* records, WORD count)
{
    CATALOG_TABLES_OR_RETURN(m);
    // A null array is refused even when count is 0.
    if (!records)
        return DB_BAD_ARGUMENT;
    int status = DB_OK;
    CDBThumbTable* table = Table(definitionID, status);
    return table ? table->GetRecordBatch(records, count) : status;
}

int CDBThumbnailInterface::AddThumbnail(CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    // The test stands before the table lookup, so a read-only catalog answers DB_READ_ONLY even
    // for a definition without a table.
    if (IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    CDBThumbTable* table = Table(record->definitionID, status);
    return table ? table->AddRecord(*record) : status;
}

// Differs from AddThumbnail in calling AppendRecord, not AddRecord: no test for an existing row is
// made here and the thumbnails lock is not taken.
int CDBThumbnailInterface::AddThumbnailDirect(CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    CDBThumbTable* table = Table(record->definitionID, status);
    return table ? table->AppendRecord(*record) : status;
}

int CDBThumbnailInterface::EditThumbnail(CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    CDBThumbTable* table = Table(record->definitionID, status);
    return table ? table->EditRecord(*record) : status;
}

// The thumbnail ID is looked up only in the table of the given definition, so both IDs must belong
// together.
int CDBThumbnailInterface::DeleteThumbnail(INT64 definitionID, INT64 thumbnailID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    CDBThumbTable* table = Table(definitionID, status);
    return table ? table->DeleteRecord(thumbnailID) : status;
}

int CDBThumbnailInterface::DoesThumbnailExist(INT64 definitionID, INT64 assetID, int& exists)
{
    CATALOG_TABLES_OR_RETURN(m);
    // Cleared before the lookup, so a missing table reports 0 along with its status.
    exists = 0;
    int status = DB_OK;
    CDBThumbTable* table = Table(definitionID, status);
    return table ? table->DoesThumbnailExist(assetID, exists) : status;
}

// Updates the asset's row if there is one and appends it otherwise.
int CDBThumbnailInterface::SetThumbnailInfo(CDBThumbnailRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    int status = DB_OK;
    CDBThumbTable* table = Table(record->definitionID, status);
    if (!table)
        return status;
    // The test and the write are one step for every writer of thumbnails:
    // another writer's add in between would otherwise leave two rows or a
    // refused add.
    CDBCatalogLock lock(kThumbnailLock, core->GetCatalogFolderA());
    // The lock has the name that AddRecord uses and is tied to the catalog's folder, so the two
    // exclude each other within one catalog. It is held until the method returns, which covers the
    // test, the write and the reading back of the new row.
    CDBCatalogLock::Hold hold(lock);
    int exists = 0;
    if ((status = table->DoesThumbnailExist(record->ASSET_ID, exists)) != DB_OK)
        return status;
    if (exists)
        return table->UpdateRecord(*record);
    // AppendRecord is used because AddRecord would take the same lock again and repeat the test
    // made above.
    if ((status = table->AppendRecord(*record)) != DB_OK)
        return status;
    // The appended row is the table's current row.
    record->THUMB_ID = table->GetInt64("THUMB_ID");
    record->TS = table->RowStamp();
    return DB_OK;
}

// Collects the asset IDs of one folder or of its subtree, adding to assetIDs without clearing it.
// Tables() is used without a null test, so callers must have gone through CATALOG_TABLES_OR_RETURN
// first. On failure the IDs gathered so far remain in the vector.
int CDBThumbnailInterface::AssetsOfFolders(INT64 folderID, int includeSubFolders, int includeFolderEntries,
                                           CDBIDVector& assetIDs)
{
    CDBTableManager* m = Tables();
    CDBIDVector folders;
    if (includeSubFolders)
    {
        if (const int status = m->GetFolderTable()->GetSubtreeIDs(folderID, folders); status != DB_OK)
            return status;
    }
    else
        folders.Add(folderID);
    for (INT64 id : folders.Ids())
    {
        CollectionClass<CDBAssetRec> assets;
        if (const int status = m->GetAssetTable()->GetAssetsByFolder(id, includeFolderEntries, assets);
            status != DB_OK)
            return status;
        // The flag is applied a second time here, so folder entries stay out even if the query
        // returns them.
        for (CDBAssetRec* asset : assets.Items())
            if (includeFolderEntries || asset->FILE_TP_ID != kFolderEntryType)
                assetIDs.Add(asset->ASSET_ID);
    }
    return DB_OK;
}

int CDBThumbnailInterface::DoAnyThumbnailsExistInFolder(INT64 folderID, int& exists, int includeSubFolders)
{
    CATALOG_TABLES_OR_RETURN(m);
    exists = 0;
    CDBIDVector assetIDs;
    // Folder entries are left out (0), so a thumbnail that belongs only to a folder entry does not
    // count.
    if (const int status = AssetsOfFolders(folderID, includeSubFolders, 0, assetIDs); status != DB_OK)
        return status;
    for (INT64 assetID : assetIDs.Ids())
        for (CDBThumbTable* table : m->GetThumbTables().Items())
        {
            if (const int status = table->DoesThumbnailExist(assetID, exists); status != DB_OK)
                return status;
            // The next test would overwrite exists, so the first hit has to return at once.
            // Without a hit each asset is tried in each table: 200 assets and 3 tables make 600
            // lookups.
            if (exists)
                return DB_OK;
        }
    return DB_OK;
}

int CDBThumbnailInterface::DeleteThumbnailsInFolder(INT64 folderID, int includeSubFolders)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBIDVector assetIDs;
    // Folder entries are included here (1), unlike in the existence test, so their thumbnails go
    // too. The full list is gathered before the first deletion.
    if (const int status = AssetsOfFolders(folderID, includeSubFolders, 1, assetIDs); status != DB_OK)
        return status;
    // An asset need not have a thumbnail in each table, so DB_NOT_FOUND is passed over. Any other
    // failure stops the loop, and rows deleted before it stay deleted.
    for (INT64 assetID : assetIDs.Ids())
        for (CDBThumbTable* table : m->GetThumbTables().Items())
            if (const int status = table->DeleteByAssetID(assetID); status != DB_OK && status != DB_NOT_FOUND)
                return status;
    return DB_OK;
}

int CDBThumbnailInterface::GetThumbnailCount(int& count, int allRows)
{
    CATALOG_TABLES_OR_RETURN(m);
    count = 0;
    for (CDBThumbTable* table : m->GetThumbTables().Items())
    {
        if (!table->GetData())
            return table->NotOpen();
        if (allRows)
        {
            // d4recCount also counts rows that are marked deleted but not yet packed away. Of 120
            // rows with 20 deleted, this adds 120 and the live walk below adds 100.
            count += int(d4recCount(table->GetData()));
            continue;
        }
        if (const int status = table->ForEachLiveRow(
                [&]
                {
                    ++count;
                    return true;
                });
            status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBThumbnailInterface::GetTotalThumbnailSize(const INT64* assetIDs, int count, double& total)
{
    CATALOG_TABLES_OR_RETURN(m);
    total = 0;
    // A null array is accepted when count is 0 or less; the total is then 0.
    if (!assetIDs && count > 0)
        return DB_BAD_ARGUMENT;
    std::unordered_set<INT64> seen;
    std::vector<INT64> unique;
    // Repeated IDs are counted once: 7, 7, 9 becomes 7, 9. The set answers whether an ID is new,
    // and the vector keeps the order of first appearance.
    for (int i = 0; i < count; ++i)
        if (seen.insert(assetIDs[i]).second)
            unique.push_back(assetIDs[i]);
    for (CDBThumbTable* table : m->GetThumbTables().Items())
        for (INT64 assetID : unique)
        {
            double size = 0;
            if (const int status = LiveThumbnailSize(table, assetID, size); status != DB_OK)
                return status;
            total += size;
        }
    return DB_OK;
}

int CDBThumbnailInterface::GetThumbnailSizes(CDBAssetThumbSizeRec** sizes)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!sizes)
        return DB_BAD_ARGUMENT;
    // Walks an array of pointers that must end with a null pointer. Sizes are added to what the
    // element already holds, so the caller has to set them to 0 first: tables with 3000 and 12000
    // bytes then give 15000. Unlike in GetTotalThumbnailSize, an asset listed twice gets its full
    // size in both elements.
    for (CDBThumbTable* table : m->GetThumbTables().Items())
        for (CDBAssetThumbSizeRec** element = sizes; *element; ++element)
        {
            double size = 0;
            if (const int status = LiveThumbnailSize(table, (*element)->assetID, size); status != DB_OK)
                return status;
            (*element)->size += size;
        }
    return DB_OK;
}

// ---- calendar days ------------------------------------------------------------------------

int CDBThumbnailInterface::GetDateInfoList(CollectionClass<CDBDateInfoRec>* list,
                                           const CDBDateInfoOptions* options)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    // Null options are allowed throughout the calendar calls; OrDefault replaces them with the
    // shared defaults.
    return m->GetDateInfoTable()->GetRecordList(*list, OrDefault(options));
}

int CDBThumbnailInterface::GetDateInfoListByDate(CDBDateInfoRecMapByDate* list,
                                                 const CDBDateInfoOptions* options)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetDateInfoTable()->GetRecordListByDate(*list, OrDefault(options));
}

int CDBThumbnailInterface::AddDateInfo(CDBDateInfoRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetDateInfoTable()->AddRecord(*record);
}

int CDBThumbnailInterface::EditDateInfo(CDBDateInfoRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetDateInfoTable()->EditRecord(*record);
}

int CDBThumbnailInterface::DeleteDateInfo(INT64 dateInfoID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetDateInfoTable()->DeleteRecord(dateInfoID);
}

int CDBThumbnailInterface::UpdateDateInfoByDate(CDBDateInfoRec* record, int addIfMissing)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    // addIfMissing is passed on unchanged; whether a day without a row is added is decided in the
    // table's method.
    return m->GetDateInfoTable()->UpdateRecordByDate(*record, addIfMissing);
}

int CDBThumbnailInterface::DeleteDateInfoByDate(const CDBDate& day)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetDateInfoTable()->DeleteRecordByDate(day);
}

int CDBThumbnailInterface::GetDateInfoByID(INT64 dateInfoID, CDBDateInfoRec* record,
                                           const CDBDateInfoOptions* options)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetDateInfoTable()->GetRecordByID(dateInfoID, *record, OrDefault(options));
}

int CDBThumbnailInterface::GetDateInfoByDate(const CDBDate& day, CDBDateInfoRec* record,
                                             const CDBDateInfoOptions* options)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetDateInfoTable()->GetRecordByDate(day, *record, OrDefault(options));
}

// Has no read-only test, so like the lookups above it can be used on a read-only catalog.
int CDBThumbnailInterface::FillCalendarThumbnail(CDBDateInfoRec* record, const CDBDateInfoOptions* options)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetDateInfoTable()->FillThumbnail(*record, OrDefault(options));
}

int CDBThumbnailInterface::UpdateDateInfoRecs(CollectionClass<CDBDateInfoRec>* records, int addIfMissing)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!records)
        return DB_BAD_ARGUMENT;
    // UpdateDateInfoByDate makes this test too, but here it also gives an empty collection the
    // DB_READ_ONLY answer.
    if (IsReadOnly())
        return DB_READ_ONLY;
    // Stops at the first failure. If the third of five records fails, the first two stay written
    // and the last two are not tried.
    for (CDBDateInfoRec* record : records->Items())
        if (const int status = UpdateDateInfoByDate(record, addIfMissing); status != DB_OK)
            return status;
    return DB_OK;
}
