// CDBSubTableBase: one metadata side table ("AssetExif", "ExifImage",
// "ExifGPS", "AssetMedia", the eight maker-note tables, "AssetIPTC"). Its
// columns are its catalog fields (FieldSetField rows whose FS_TABL_ID is the
// side table's), built when the catalog is created and never altered; one
// row per asset, keyed by the asset's ID. The Asset table owns the side
// tables and carries every table-wide operation to them.
#pragma once

#include "Common/catalog/FieldValues.h"
#include "Common/catalog/TableBase.h"

class CDBSubTableBase : public CDBTableBase
{
public:
    explicit CDBSubTableBase(CDBConnectionCore* core) : CDBTableBase(core) {}

    // Side tables are created only from a column list and opened by name.
    int Create() override { return DB_NOT_SUPPORTED; }
    int Open(int) override { return DB_NOT_SUPPORTED; }
    int GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD& flags, const char* alias) override;
    // The key is not numbered and the ID tags accept duplicates (0x42 added).
    virtual int CreateTable(const char* keyColumn, CDBFieldList* fields, CDBTagList* tags, const char* fileStem,
                            DWORD flags);
    using CDBTableBase::CreateTable;

    int AddAssetRow(INT64 assetID);
    // Into the asset's row (added when missing, looked for again under the
    // add lock); list kinds only go into listFields.
    int WriteFieldValue(INT64 assetID, CDBFieldValueBase& value, CDBIDVector& listFields,
                        const CDBFieldSetFieldRec& field);
    // From the asset's row; without one the value stays and is marked FV_NO_ROW.
    int ReadFieldValue(INT64 assetID, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field);
};

// The field definitions of the side tables (each adds its catalog fields to
// the column and tag lists being built). The group-ID array is indexed by
// group number (1-21).
class CDBFieldSetFieldTable;
class CDBJoinFieldDefnTable;
struct CDBSideTableContext
{
    CDBFieldSetFieldTable* fields;
    CDBFieldList* columns;
    CDBTagList* tags;
    const INT64* groupIDs;
    CDBJoinFieldDefnTable* joins;
};

int AddAssetExifFields(const CDBSideTableContext& context);
int AddExifImageFields(const CDBSideTableContext& context);
int AddExifGPSFields(const CDBSideTableContext& context);
int AddAssetMediaFields(const CDBSideTableContext& context);
void AddMakerCanonFields(const CDBSideTableContext& context);
void AddMakerCasioFields(const CDBSideTableContext& context);
void AddMakerOlympusFields(const CDBSideTableContext& context);
void AddMakerNikonFields(const CDBSideTableContext& context);
void AddMakerFujiFields(const CDBSideTableContext& context);
int AddMakerMinoltaFields(const CDBSideTableContext& context);
void AddMakerPentaxFields(const CDBSideTableContext& context);
void AddMakerEpsonFields(const CDBSideTableContext& context);
int AddAssetIPTCFields(const CDBSideTableContext& context);

// The side tables in registration order.
extern const char* const kSideTableNames[13];
