// The backup tables: "BackupRoot" (a backup set and its destination),
// "BackupUnit" (one run into a set), "JoinBackupAsset" (an asset saved by a
// unit, with its location in the backup), and the BackupAsset work table that
// lists the assets of a backup being prepared.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBBackupRootTable : public CDBCatalogTable
{
public:
    explicit CDBBackupRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "BackupRoot", "BKR_ID") {}
    // Backups of another catalog are never merged.
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

protected:
    void Columns(CDBFieldList& fields) const override;
};

class CDBBackupUnitTable : public CDBCatalogTable
{
public:
    explicit CDBBackupUnitTable(CDBConnectionCore* core) : CDBCatalogTable(core, "BackupUnit", "BKU_ID") {}
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};

class CDBJoinBackupAssetTable : public CDBCatalogTable
{
public:
    explicit CDBJoinBackupAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "JoinBackupAsset", "ID") {}
    int MergeFrom(CDBTableBase*, int, IProgress* progress) override { return ReportTableProgress(progress); }

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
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

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;
};
