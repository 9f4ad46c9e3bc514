/*
 * Reads and writes the catalog tables that record backups. Root rows hold the source and the
 * backup folder, unit rows point to a root through BKR_ID, and join rows tie a unit to its assets
 * through BKU_ID. AddUnit settles the root first, because the unit row stores its ID; GetUnitInfo
 * goes the other way and joins the root's folder with the unit's leaf. The restore and backup
 * queries share NewestFirst. A separate work table is filled and looked up by asset ID. Field
 * reads depend on the row that the last seek left current.
 */
#include "Common/catalog/BackupTables.h"

#include "Common/catalog/TableManager.h"
#include "Platform/win32/Time.h"
#include "Platform/xbase/Data4.h"

#include <algorithm>
#include <memory>
#include <set>

void CDBBackupRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKR_NAME", 'M', 0);
    fields.Add("BKR_LOC", 'M', 0);
    fields.Add("BKR_TYPE", 'I', 4);
    fields.Add("BKR_FLDR", 'M', 0);
}

void CDBBackupUnitTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKR_ID", 'B', 8);
    fields.Add("BKU_LOC", 'M', 0);
    fields.Add("BKU_DATE", '7', 8);
    fields.Add("BKU_TYPE", 'I', 4);
    fields.Add("BKU_LBL", 'M', 0);
    fields.Add("BKU_SRL", 'I', 4);
    fields.Add("BKU_SPAN", 'B', 8);
}

void CDBBackupUnitTable::Tags(CDBTagList& tags) const
{
    // The filter keeps deleted rows out of the tag, so walks over it meet live rows. ROOT_TAG
    // serves GetUnitIDs and DATE_TAG serves GetLastBackupDate.
    tags.Add("ROOT_TAG", "BKR_ID", ".NOT. DELETED()");
    tags.Add("DATE_TAG", "BKU_DATE", ".NOT. DELETED()");
}

void CDBJoinBackupAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("BKU_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("BKJ_LOC", 'M', 0);
}

void CDBJoinBackupAssetTable::Tags(CDBTagList& tags) const
{
    tags.Add("BK_ID_TAG", "BKU_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
}

void CDBBackupAssetTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("TARGET_LOC", 'C', 1040);
    fields.Add("SOURCE_LOC", 'C', 1040);
    fields.Add("FOLDER_ID", 'B', 8);
    fields.Add("FOLD_RT_ID", 'B', 8);
    fields.Add("NWASSET_ID", 'B', 8);
}

void CDBBackupAssetTable::Tags(CDBTagList& tags) const { tags.Add("ASS_ID_TAG", "ASSET_ID"); }

int CDBBackupAssetTable::CreateTable(const char* fileName, DWORD flags)
{
    if (const int closed = Close(); closed != DB_OK)
        return closed;
    return CDBCatalogTable::CreateTable(fileName, flags);
}

// ---- locations ---------------------------------------------------------------------------

CString LocationFolder(const CString& location) { return location.Left(location.ReverseFind(u'/') + 1); }

// The folder and leaf joined again give the location back: "/bk/set1" splits into "/bk/" and
// "set1". Without a "/" the folder is empty and the leaf is the whole string.
CString LocationLeaf(const CString& location) { return location.Mid(location.ReverseFind(u'/') + 1); }

namespace
{
// The shortest last component a unit location may have.
constexpr int kMinUnitLeaf = 2;

// Local wall-clock time in a FILETIME, not UTC, so it must not be compared with system times
// directly. A failed conversion gives the zero time.
FILETIME LocalNow()
{
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    FILETIME now{};
    if (!::SystemTimeToFileTime(&st, &now))
        now = FILETIME{};
    return now;
}
} // namespace

// ---- roots -------------------------------------------------------------------------------

int CDBBackupRootTable::AddRoot(CBackupInfo& info)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetMemo("BKR_NAME", info.sourcePath);
    SetInt("BKR_TYPE", int(info.options));
    SetMemo("BKR_FLDR", info.rootFolder);
    SetMemo("BKR_LOC", LocationFolder(info.backupPath));
    INT64 id = 0;
    if (const int appended = CommitAppend("BKR_ID", &id); appended != DB_OK)
        return appended;
    info.rootID = id;
    return Flush();
}

int CDBBackupRootTable::GetRootInfo(CBackupInfo& info)
{
    if (const int found = SeekLiveID(info.rootID); found != DB_OK)
        return found;
    info.sourcePath = GetMemo("BKR_NAME");
    info.options = DWORD(GetInt("BKR_TYPE"));
    info.rootFolder = GetMemo("BKR_FLDR");
    // This is just the folder part, with its closing "/"; GetUnitInfo appends the unit's leaf.
    info.backupPath = GetMemo("BKR_LOC");
    return DB_OK;
}

// ---- units -------------------------------------------------------------------------------

int CDBBackupUnitTable::AddUnit(INT64 unitID, CBackupInfo& info)
{
    if (!data)
        return NotOpen();
    // A positive unitID names an existing unit whose root the new unit joins; zero or less starts
    // a new root. Either way info.rootID is set before the unit row is written.
    if (unitID > 0)
    {
        if (const int found = SeekLiveID(unitID); found != DB_OK)
            return found;
        info.rootID = GetInt64("BKR_ID");
    }
    else
    {
        CDBBackupRootTable* roots = GetManager()->GetBackupRootTable();
        if (!roots || !roots->IsOpen())
            return DB_TABLE_MISSING;
        if (const int added = roots->AddRoot(info); added != DB_OK)
            return added;
    }
    const CString leaf = LocationLeaf(info.backupPath);
    // A one-character leaf such as "a" in "/bk/a" is refused, as is a location ending in "/",
    // whose leaf is empty.
    if (leaf.GetLength() < kMinUnitLeaf)
        return DB_BAD_LOCATION;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    info.time = LocalNow();
    SetInt64("BKR_ID", info.rootID);
    SetInt64("BKU_SPAN", info.spanID);
    SetInt("BKU_SRL", int(info.serial));
    SetMemo("BKU_LBL", info.label);
    SetMemo("BKU_LOC", leaf);
    SetDateTimeByName("BKU_DATE", info.time);
    INT64 id = 0;
    if (const int appended = CommitAppend("BKU_ID", &id); appended != DB_OK)
        return appended;
    info.unitID = id;
    return Flush();
}

// Describes the row the table stands on, so the caller must have positioned it; GetUnitInfoByID
// does so by a seek.
int CDBBackupUnitTable::GetUnitInfo(CBackupInfo& info)
{
    if (!data)
        return NotOpen();
    info.unitID = GetInt64("BKU_ID");
    info.rootID = GetInt64("BKR_ID");
    info.spanID = GetInt64("BKU_SPAN");
    info.serial = DWORD(GetInt("BKU_SRL"));
    info.label = GetMemo("BKU_LBL");
    info.time = GetDateTimeByName("BKU_DATE");
    const CString leaf = GetMemo("BKU_LOC");
    CDBBackupRootTable* roots = GetManager()->GetBackupRootTable();
    if (!roots || !roots->IsOpen())
        return DB_TABLE_MISSING;
    const int status = roots->GetRootInfo(info);
    info.backupPath += leaf;
    return status;
}

int CDBBackupUnitTable::GetUnitInfoByID(INT64 unitID, CBackupInfo& info)
{
    if (const int found = SeekLiveID(unitID); found != DB_OK)
        return found;
    return GetUnitInfo(info);
}

int CDBBackupUnitTable::DeleteUnit(INT64 unitID, INT64& rootID)
{
    rootID = 0;
    if (const int found = SeekLiveID(unitID); found != DB_OK)
        return found;
    // Read while the seek's row is still current, before the delete. The caller learns which root
    // lost a unit; rootID stays 0 if the unit is not found.
    rootID = GetInt64("BKR_ID");
    return DeleteRecord(unitID);
}

int CDBBackupUnitTable::SetSpanDiscID(INT64 unitID, INT64 discID)
{
    if (const int found = SeekLiveID(unitID); found != DB_OK)
        return found;
    // The stamp is taken before the lock, so that LockUnchanged can tell whether the row changed
    // in between. The field is set only once the lock is held.
    CDBTimestamp stamp = RowStamp();
    if (const int locked = LockUnchanged(unitID, stamp); locked != DB_OK)
        return locked;
    SetInt64("BKU_SPAN", discID);
    return WriteStamped(stamp);
}

int CDBBackupUnitTable::GetUnitIDs(INT64 rootID, CDBIDVector* ids)
{
    if (rootID <= 0 || !ids)
        return DB_SYSTEM_ERROR;
    if (!data)
        return NotOpen();
    if (!SelectTag("ROOT_TAG"))
        return DB_NO_TAG;
    // IDs are appended to whatever ids already holds. A root without units is no error: nothing is
    // added, and only negative results are mapped to error codes.
    int rc = SeekDouble(rootID);
    for (; rc == r4success; rc = SeekNextDouble(rootID))
        ids->Add(GetInt64("BKU_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Walks DATE_TAG from its latest entry backwards and stops at the first match. With info, a match
// is another unit of the same root; without it, the latest row wins. No match gives DB_OK with the
// zero date, so callers must test the date and not just the code.
int CDBBackupUnitTable::GetLastBackupDate(FILETIME& date, const CBackupInfo* info)
{
    date = FILETIME{};
    if (!data)
        return NotOpen();
    if (d4recCount(data) <= 0)
        return DB_OK;
    if (info && info->rootID <= 0)
        return DB_NOT_FOUND;
    if (!SelectTag("DATE_TAG"))
        return DB_NO_TAG;
    int rc = d4bottom(data);
    for (; rc == r4success; rc = d4skip(data, -1))
    {
        if (!info || (GetInt64("BKR_ID") == info->rootID && GetInt64("BKU_ID") != info->unitID))
        {
            date = GetDateTimeByName("BKU_DATE");
            return DB_OK;
        }
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// ---- assets of units ---------------------------------------------------------------------

int CDBJoinBackupAssetTable::AddAssets(INT64 unitID, const std::vector<CBackupAsset>& assets)
{
    for (const CBackupAsset& asset : assets)
    {
        // Assets without a positive ID are skipped. If a later row fails, the rows already added
        // stay.
        if (asset.ID <= 0)
            continue;
        if (const int started = StartAppend(); started != DB_OK)
            return started;
        SetInt64("BKU_ID", unitID);
        SetInt64("ASSET_ID", asset.ID);
        SetMemo("BKJ_LOC", asset.firstPath);
        if (const int appended = CommitAppend(); appended != DB_OK)
            return appended;
    }
    return DB_OK;
}

int CDBJoinBackupAssetTable::NewestFirst(const CDBIDVector& unitIDs, std::vector<Mention>& mentions)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("BK_ID_TAG"))
        return DB_NO_TAG;
    std::vector<INT64> units = unitIDs.Ids();
    // Sorting first lets unique drop repeated unit IDs, which would otherwise list their rows
    // twice.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    for (const INT64 unit : units)
    {
        int rc = SeekDouble(unit);
        for (; rc == r4success; rc = SeekNextDouble(unit))
            if (!d4deleted(data))
                mentions.push_back({unit, d4recNo(data), GetInt64("ASSET_ID"), GetMemo("BKJ_LOC")});
        if (rc < 0)
            return MapResult(rc);
    }
    // Higher unit IDs count as newer, and within a unit the higher row number. Unit 9 with rows 3
    // and 5 and unit 7 with row 8 come out as 9/5, 9/3, 7/8.
    std::sort(mentions.begin(), mentions.end(), [](const Mention& a, const Mention& b) {
        return a.unitID != b.unitID ? a.unitID > b.unitID : a.row > b.row;
    });
    return DB_OK;
}

int CDBJoinBackupAssetTable::GetRestoreAssets(const CDBIDVector& unitIDs, CollectionClass<CBackupAsset>& assets,
                                              std::map<INT64, INT64>& assetUnits)
{
    std::vector<Mention> mentions;
    if (const int status = NewestFirst(unitIDs, mentions); status != DB_OK)
        return status;
    for (const Mention& mention : mentions)
    {
        // emplace succeeds for the first, and so the newest, mention of an asset; older ones are
        // passed over. If unit 9 mentions asset 5 with no location and unit 7 has a path for it,
        // assetUnits maps 5 to 9 and no asset is added: the older copy is not used.
        if (!assetUnits.emplace(mention.assetID, mention.unitID).second || mention.location.IsEmpty())
            continue;
        auto asset = std::make_unique<CBackupAsset>();
        asset->ID = mention.assetID;
        asset->firstPath = mention.location;
        // A true result means the collection now holds the pointer; otherwise the unique_ptr frees
        // the asset.
        if (assets.Add(mention.assetID, asset.get()))
            asset.release();
    }
    return DB_OK;
}

int CDBJoinBackupAssetTable::GetBackupAssetIDs(const CDBIDVector& unitIDs, std::map<INT64, INT64>& assetIDs)
{
    std::vector<Mention> mentions;
    if (const int status = NewestFirst(unitIDs, mentions); status != DB_OK)
        return status;
    // Remembers assets whose newest mention has no location, so that an older mention with one
    // does not bring them in. The result maps each ID to itself.
    std::set<INT64> withoutCopy;
    for (const Mention& mention : mentions)
    {
        if (assetIDs.count(mention.assetID))
            continue;
        if (mention.location.IsEmpty())
            withoutCopy.insert(mention.assetID);
        else if (!withoutCopy.count(mention.assetID))
            assetIDs.emplace(mention.assetID, mention.assetID);
    }
    return DB_OK;
}

// ---- the work table of a backup being prepared ----------------------------------------

int CDBBackupAssetTable::Contains(INT64 assetID, int& found)
{
    found = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("ASS_ID_TAG"))
        return DB_NO_TAG;
    // On success the table is left on the found row, and GetRecord reads its fields from there.
    const int rc = SeekDouble(assetID);
    if (rc == r4success)
        found = 1;
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBBackupAssetTable::AddRecords(const CDBBackupAssetRec* records, int count)
{
    for (int i = 0; records && i < count; ++i)
    {
        const CDBBackupAssetRec& record = records[i];
        int found = 0;
        // Checked for each record after the ones before it were appended, so the first record for
        // an asset is kept and later ones are dropped.
        if (const int status = Contains(record.ASSET_ID, found); status != DB_OK)
            return status;
        if (found)
            continue;
        if (const int started = StartAppend(); started != DB_OK)
            return started;
        SetInt64("ASSET_ID", record.ASSET_ID);
        SetString("TARGET_LOC", record.TARGET_LOC);
        SetString("SOURCE_LOC", record.SOURCE_LOC);
        SetInt64("FOLDER_ID", record.FOLDER_ID);
        SetInt64("FOLD_RT_ID", record.FOLD_RT_ID);
        SetInt64("NWASSET_ID", record.NWASSET_ID);
        if (const int appended = CommitAppend(); appended != DB_OK)
            return appended;
    }
    return DB_OK;
}

int CDBBackupAssetTable::GetRecord(INT64 assetID, CDBBackupAssetRec& record)
{
    int found = 0;
    if (const int status = Contains(assetID, found); status != DB_OK)
        return status;
    if (!found)
        return DB_NOT_FOUND;
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.TARGET_LOC = GetString("TARGET_LOC");
    record.SOURCE_LOC = GetString("SOURCE_LOC");
    record.FOLDER_ID = GetInt64("FOLDER_ID");
    record.FOLD_RT_ID = GetInt64("FOLD_RT_ID");
    record.NWASSET_ID = GetInt64("NWASSET_ID");
    return DB_OK;
}

int CDBJoinBackupAssetTable::DeleteUnitRows(INT64 unitID)
{
    return DeleteRowsOfKey("BK_ID_TAG", unitID, [] { return true; }, DB_OK);
}
