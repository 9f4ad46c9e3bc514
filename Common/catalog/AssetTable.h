// CDBAssetTable: the table "Asset", one row per catalogued file, the centre
// of the catalog. Every column but NAME, ASSET_ID and TS is also a catalog
// field (a FieldSetField row), and the asset's further metadata lives in the
// thirteen side tables, which this table creates, opens, owns and carries
// every table-wide operation to.
//
// All Asset table objects of the process share one lock for adding rows
// (held across processes too: a named mutex per catalog folder).
#pragma once

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"

#include <map>
#include <memory>

class CDBFieldSetFieldTable;
class CDBJoinFieldDefnTable;
class CDBSubTableBase;

// The catalog-field description AddCatalogField writes.
struct CDBCatalogFieldSpec
{
    INT64 groupID = 0;
    int fieldNumber = 0;
    int dataType = 0;
    UINT displayString = 0;
    const WCHAR* displayText = nullptr;  // null: the display string's text
    const char* columnName = nullptr;    // null: "COL%05I64d" after the new ID
    INT64 sideTableID = 0;
    INT64 lookupListID = 0;
    int size = 0;
    int decimals = 0;
    int attributes = 0;
    int indexed = 0;
    int fullText = 0;
};

class CDBAssetTable : public CDBCatalogTable
{
public:
    // Creation flags of Asset.dbf: memo blocks of 64 bytes, memo switch on.
    enum : DWORD
    {
        ASSET_CREATE_FLAGS = CREATE_MEMO_BLOCK_64 | CREATE_MEMO_SWITCH,
    };

    explicit CDBAssetTable(CDBConnectionCore* core);
    ~CDBAssetTable() override;

    int Create() override { return CreateAssetTable("Asset", ASSET_CREATE_FLAGS); }
    // Opens Asset.dbf, then the side tables.
    int Open(int flag) override;
    void EmptyHook() override {}
    int GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD& flags, const char* alias) override;
    int CreateTable(const char* fileName, DWORD flags) override;
    // Carried to every side table (in map order) and to this table.
    int StartOptimization(int lockAll) override;
    int EndOptimization() override;
    void AbandonOptimization() override;
    int Pack(int operation, IProgress* progress) override;
    int CompressMemo(int operation, IProgress* progress) override;
    int Reindex(int operation, IProgress* progress) override;

    virtual int CreateAssetTable(const char* fileStem, DWORD flags);
    // A new empty table at path with this table's columns and tags; the key
    // stays numbered and TS stamped.
    virtual int CreateEmptyCopyKeepingAutoColumns(const char* path, int closeAfter);

    // Writes one catalog field (its FieldSetField row, its column(s) into
    // the list, its tag when indexed, its group join).
    static int AddCatalogField(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                               CDBJoinFieldDefnTable* joins, const CDBCatalogFieldSpec& spec);
    int AddAssetColumns(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                        const INT64* groupIDs, CDBJoinFieldDefnTable* joins);
    int AddAssetStateColumns(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                             const INT64* groupIDs, CDBJoinFieldDefnTable* joins);
    int CreateFieldGroups(INT64* groupIDs);
    int RegisterSideTables();
    int CreateSideTables(CDBFieldSetFieldTable* fieldTable, const INT64* groupIDs, CDBJoinFieldDefnTable* joins);
    // Opens every side table registered in FieldSetTable; 1061 when one
    // cannot be opened (it is left out of the map).
    int OpenSideTables();
    // Columns (and tags) of catalog fields added later, on the open table.
    int AddFieldColumns(CollectionClass<CDBFieldSetFieldRec>* fields);
    int RemoveFieldColumns(CollectionClass<CDBFieldSetFieldRec>* fields);

    // ---- writing rows -------------------------------------------------------
    // A new row from the columns the record's write mask names; 1016 when
    // the folder holds an asset of that exact name, 1057 for a missing folder
    // or file type. The name check and the append hold the catalog's add
    // lock, against every thread and process.
    int AddRecord(CDBAssetRec& record);
    // 1031 when the row changed since the record was read (compared under the row lock).
    int EditRecord(CDBAssetRec& record);
    // By ID, or by folder and name when the ID is 0; replaceMetadata first
    // clears the side rows, the non-keyword list values and EXIFDATE.
    int UpdateRecord(CDBAssetRec& record, int replaceMetadata);
    int SetAssetFolder(INT64 assetID, INT64 folderID);
    int AddRecordDirect(CDBAssetRec& record);
    int ReadBasicFields(CDBAssetRec& record);
    int ReadRecord(CDBAssetRec& record, const DWORD mask[2]);
    int GetRecordByID(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs, CDBAssetRec& record,
                      int seek);
    int AddLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values);
    int UpdateLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values);

    // ---- deleting rows and field values -------------------------------------
    // The Asset row first, then its side rows, words, activity joins and day
    // references: a refused lock leaves everything in place.
    virtual int DeleteAssetRecord(INT64 assetID, int notifyValue);
    int DeleteSideTableRecords(INT64 assetID);
    int WriteFieldValues(CDBFieldValueRecMap& values, CDBIDVector& deferred, INT64 assetID);
    int ReadFieldValues(CDBFieldValueRecMap& values, const CDBIDVector& fieldIDs, INT64 assetID);
    int SetImageTypeMap(const std::map<std::u16string, int>* map)
    {
        imageTypeMap = map;
        return DB_OK;
    }

    // ---- lookups ------------------------------------------------------------
    // The asset of that folder whose NAME equals name exactly; the table is
    // left on its row.
    int FindAssetByFolderAndName(INT64 folderID, const CString& name, INT64& assetID);
    int AssetExists(INT64 assetID);

    // The side table registered under a FieldSetTable ID, or null.
    CDBSubTableBase* GetSideTable(INT64 sideTableID) const;
    const std::map<INT64, std::unique_ptr<CDBSubTableBase>>& GetSideTables() const { return sideTables; }

protected:
    void Columns(CDBFieldList&) const override {}

private:
    enum Writer : int
    {
        WRITER_ADD,
        WRITER_EDIT,
        WRITER_UPDATE,
    };
    struct Written
    {
        DWORD dateFlags = 0;
        CDBIDVector textSources; // 15 caption, 17 author, 18 notes
    };
    int WriteMaskedColumns(const CDBAssetRec& record, Writer writer, Written& written);
    int ReplaceWords(const CDBAssetRec& record, const Written& written, bool removeFirst);
    // After an edit or update released the row: the list values, the words
    // and the date notification.
    int FinishRowWrite(CDBAssetRec& record, const CDBIDVector& listFields, const Written& written);

    std::map<INT64, std::unique_ptr<CDBSubTableBase>> sideTables;
    int reserved = 0;
    std::unique_ptr<CDBIDVector> reScanList;
    const std::map<std::u16string, int>* imageTypeMap = nullptr;
};
