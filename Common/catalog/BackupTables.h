// The backup tables: "BackupRoot" (a backup set and its destination),
// "BackupUnit" (one run into a set), "JoinBackupAsset" (an asset saved by a
// unit, with its location in the backup), and the BackupAsset work table that
// lists the assets of a backup being prepared.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

#include <map>
#include <vector>

// A location text of a backup ("/"-separated): the folder part up to and
// including its last "/" (empty without one), and the last component.
CString LocationFolder(const CString& location);
CString LocationLeaf(const CString& location);

class CDBBackupRootTable : public CDBCatalogTable
{
public:
    explicit CDBBackupRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "BackupRoot", "BKR_ID") {}
    // Backups of another catalog are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    // A new root from the info's name, kind, folder text and the folder part
    // of its full location; the info's root ID is set.
    int AddRoot(CBackupInfo& info);
    // The root part of the info (by its root ID); 1017 without a row.
    int GetRootInfo(CBackupInfo& info);

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBBackupUnitTable : public CDBCatalogTable
{
public:
    explicit CDBBackupUnitTable(CDBConnectionCore* core) : CDBCatalogTable(core, "BackupUnit", "BKU_ID") {}
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    // A new unit in the root of an existing unit (unitID > 0, 1017 when it
    // has no row) or in a new root (unitID 0). The unit keeps the last
    // component of the info's full location (1048 when it is shorter than
    // two characters) and is dated now (local time, also set in the info).
    // A new root stays when the unit row then fails.
    int AddUnit(INT64 unitID, CBackupInfo& info);
    // The info of the current row and its root; the full location is the
    // root's folder followed by the unit's component.
    int GetUnitInfo(CBackupInfo& info);
    // The unit of that ID (its row made current) into the info.
    int GetUnitInfoByID(INT64 unitID, CBackupInfo& info);
    // 1014 for a root ID below 1 or a null vector.
    int GetUnitIDs(INT64 rootID, CDBIDVector* ids);
    // Without an info: the date of the latest unit. With one: the latest of
    // its root other than its own unit (1017 for a root ID below 1). A zero
    // date when there is none.
    int GetLastBackupDate(FILETIME& date, const CBackupInfo* info);
    // Deletes the unit's row; rootID gets its backup root. 1017 without one.
    int DeleteUnit(INT64 unitID, INT64& rootID);
    // BKU_SPAN of the unit; 1017 without one.
    int SetSpanDiscID(INT64 unitID, INT64 discID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBJoinBackupAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinBackupAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinBackupAsset", "ID") {}
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

    // One row per element with a positive ID (its location: firstPath), in
    // order; the first failure is answered.
    int AddAssets(INT64 unitID, const std::vector<CBackupAsset>& assets);
    // For each asset the units mention, its newest mention (highest unit ID,
    // then the row written last): its unit goes into assetUnits, its
    // location (when not empty) into assets, keyed by the asset ID.
    int GetRestoreAssets(const CDBIDVector& unitIDs, CollectionClass<CBackupAsset>& assets,
                         std::map<INT64, INT64>& assetUnits);
    // The assets whose newest mention over the units has a location
    // (asset -> asset); assets already in the map are left as they are.
    int GetBackupAssetIDs(const CDBIDVector& unitIDs, std::map<INT64, INT64>& assetIDs);
    // Deletes every row of the unit (none: 1013).
    int DeleteUnitRows(INT64 unitID);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    struct Mention
    {
        INT64 unitID;
        long row;
        INT64 assetID;
        CString location;
    };
    // The live rows of the units, newest first.
    int NewestFirst(const CDBIDVector& unitIDs, std::vector<Mention>& mentions);
};

// A temporary work table: created open by Create, never a catalog file.
class CDBBackupAssetTable : public CDBCatalogTable
{
public:
    explicit CDBBackupAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, nullptr, "ID") {}
    int Create() override { return CreateTable(nullptr, CREATE_WORK_TABLE); }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int GetTagInfo(CDBTagList&, std::string&, DWORD&, const char*) override { return DB_NOT_SUPPORTED; }
    int CreateTable(const char* fileName, DWORD flags) override;

    // Appends the records whose asset is not in the table yet, in order.
    int AddRecords(const CDBBackupAssetRec* records, int count);
    int Contains(INT64 assetID, int& found);
    // The row of the asset (made current) into the record; 1017 without one.
    int GetRecord(INT64 assetID, CDBBackupAssetRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
