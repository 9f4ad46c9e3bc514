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
#include "Common/catalog/FTSWordTables.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDBFieldSetFieldTable;
class CDBJoinFieldDefnTable;
class CDBSubTableBase;
class CXMLVorDatabase;
class TextIDMap;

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
    // The current row's ASSET_ID, read as ReadRecord reads it.
    INT64 GetRowAssetID();
    // seek 0: the table's current row is the asset's. listsLater: the values
    // of list fields (the lookup value table's) are left for ReadListValues.
    int GetRecordByID(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs, CDBAssetRec& record,
                      int seek, bool listsLater = false);
    // The list-field values of records read with listsLater, all at once.
    int ReadListValues(const std::vector<CDBAssetRec*>& records, const CDBIDVector& fieldIDs);
    // known: the word joins made so far when the asset's row is new.
    int AddLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values,
                        CDBJoinAssetFTSSearchWordTable::NewAssetJoins* known = nullptr);
    int UpdateLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values);

    // ---- deleting rows and field values -------------------------------------
    // The Asset row first, then its side rows, words, activity joins and day
    // references: a refused lock leaves everything in place.
    virtual int DeleteAssetRecord(INT64 assetID, int notifyValue);
    int DeleteSideTableRecords(INT64 assetID);
    // Removes the folder's assets (keepFolderEntries: not its sub-folder
    // entries); fullCleanup also removes thumbnails, list values, category
    // and device joins. A failure does not end the walk: the last one is
    // answered and no notification raised.
    int RemoveFolderContents(INT64 folderID, int keepFolderEntries, int fullCleanup);
    int WriteFieldValues(CDBFieldValueRecMap& values, CDBIDVector& deferred, INT64 assetID);
    int ReadFieldValues(CDBFieldValueRecMap& values, const CDBIDVector& fieldIDs, INT64 assetID,
                        bool listsLater = false);
    int SetImageTypeMap(const std::map<std::u16string, int>* map)
    {
        imageTypeMap = map;
        return DB_OK;
    }

    // ---- copies, exports and merges ------------------------------------------
    // Merge flags of the Asset table.
    enum : int
    {
        MERGE_RESCAN = 0x4, // list merged assets of local roots with an image type for a new scan
    };
    // This table into folder (under fileName, null: its own), then every
    // side table under its own name; the first failure is answered.
    int CopyToFolderWithSideTables(const char* folder, const char* fileName, IProgress* progress);
    // The chosen assets as the tables of a catalog in folder: their Asset,
    // side, list-value, category-join and thumbnail rows and their folders
    // with ancestors and roots. kind 1 (or 0): asset IDs (folder entries
    // stand for what is in and below them); 2: folder IDs; 3: root IDs.
    // A count of 0 exports every asset. 1024 when a table is missing.
    int ExportAssets(const char* folder, int kind, const INT64* selection, int count, IProgress* progress);
    // Kinds of a selection of assets.
    enum : int
    {
        SELECT_BY_ASSET = 1, // 0 counts as 1
        SELECT_BY_FOLDER = 2,
        SELECT_BY_ROOT = 3,
    };
    // The live rows (asset, folder) a selection takes, in ID order; a count
    // of 0 takes every asset.
    int CollectSelection(int kind, const INT64* selection, int count, std::vector<std::pair<INT64, INT64>>& rows);
    // The chosen assets as Asset elements of the document (name, folder as
    // "<root key>/" and the path, with a leading documents or desktop folder
    // written "%MyDocuments%" or "%Desktop%", types, dates, texts, rating,
    // keywords, category paths), then one FolderRoot element per root used.
    int ExportToXML(int kind, const INT64* selection, int count, CXMLVorDatabase* document,
                    const CString& myDocuments, const CString& desktop);
    // The document's Asset elements added or (same folder and name) edited,
    // their folders created; a folder piece "", "." or ".." is 1048, a root
    // neither in keyMap nor in the catalog 1052; the first failure ends it.
    // The paths stand for the placeholders ("<root key>/path"; 1030 without ">/").
    int ImportFromXML(IProgress* progress, CXMLVorDatabase* document, int mode, int categoryFlag,
                      const CString& myDocuments, const CString& desktop, TextIDMap* keyMap);
    // The Asset table of a backup catalog in folder (under fileName, null or
    // empty: "Asset"): the assets of the BackupAsset work table (1046 when
    // it is not open; 1024 when a table the backup needs is missing),
    // numbered afresh (the work table's NWASSET_ID gets the new ID), in the
    // backup's folders under the name their target location ends with;
    // then their side rows, list values, category joins (with mode bit 1,
    // not those to categories of the category root excludedRoot) and
    // thumbnails, renumbered. The backup's roots and folders (with their
    // folder entries) come from the target locations.
    int ExportBackupAssets(const char* folder, int mode, INT64 excludedRoot, const char* fileName,
                           IProgress* progress);
    // The image-type item of a file name by its extension (0 when none).
    int GetImageTypeItem(const CString& name, INT64& itemID);
    // Merge hooks: the same name in the (translated) folder is the match;
    // the row is read with its field values and translated through the ID
    // maps of the tables merged before it.
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode) override;
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;

    // ---- lookups ------------------------------------------------------------
    // The asset of that folder whose NAME equals name exactly; the table is
    // left on its row.
    int FindAssetByFolderAndName(INT64 folderID, const CString& name, INT64& assetID);
    // The same for many records at once (their FOLDER_ID and NAME): the row
    // of each in rows, 0 where its folder holds no such name, the names
    // looked up in one pass over the name tag.
    int FindRowsByFolderAndName(const std::vector<CDBAssetRec*>& records, std::vector<long>& rows);
    // Makes a row found so the current row again; 1017 when it is no longer
    // a live row of the folder.
    int GoToFoundRow(long row, INT64 folderID);
    int AssetExists(INT64 assetID);
    // The folder's assets (its sub-folder entries only when asked).
    int GetAssetsByFolder(INT64 folderID, int includeFolderEntries, CollectionClass<CDBAssetRec>& list);
    int GetAssetsByFileType(INT64 fileTypeID, CollectionClass<CDBAssetRec>& list);
    // In the category's own order.
    int GetAssetsByCategory(INT64 categoryID, CollectionClass<CDBAssetRec>& list);
    int CountAssetsInFolder(INT64 folderID, long& count);
    // The assets (not online) in the folders under a file-system path.
    int GetAssetIDsUnderPath(const CString& path, CDBIDVector& ids);
    // The assets (not online) whose name key begins with name, without case.
    int GetAssetIDsByName(const CString& name, CDBIDVector& ids);
    // The assets and everything in and below the folders their folder
    // entries stand for, each once.
    int ExpandAssetIDs(const CDBIDVector& ids, CDBIDVector& out);
    int ExpandAssetIDArray(const INT64* ids, int count, CDBIDVector& out);
    int ResetDevelopDates(int& count);
    // Bits a scan check adds to a record's statusFlags.
    enum : WORD
    {
        SCAN_AGAIN = 0x1,            // the file must be scanned again
        SCAN_NOT_CATALOGUED = 0x2,   // no asset of that folder and name
        SCAN_NO_PLACE = 0x4,         // the record has no folder or no name
        SCAN_THUMB2_NOT_EXACT = 0x10,
        SCAN_THUMB1_TOO_SMALL = 0x20,
        SCAN_THUMB1_EMBEDDED = 0x40,
        SCAN_THUMB2_EMBEDDED = 0x80,
    };
    // What to check beside the file's modification time.
    struct ScanCheck
    {
        int checkThumbnails = 0;      // the stored thumbnails of definitions 1 and 2
        int checkFirstThumbnail = 0;  // definition 1 first (else definition 2 alone)
        int requireExifScanned = 0;   // HASEXIFSCN must be 1
        int requireEmbeddedData = 0;  // HASVORDBSC must be 1
        UINT thumbWidth = 0;          // the thumbnail sizes asked for
        UINT thumbHeight = 0;
        int thumbnailKind = 0;        // the colour transform a fitting thumbnail has
        int rotationApplied = 0;      // thumbnails are turned upright when the picture is not
    };
    // For each record (folder, name and the file's current FTMODIFIED set
    // by the caller): the asset's row read into it with the mask and field
    // values, and the SCAN_* bits of what must be done added to statusFlags.
    int GetScanInfo(CollectionClass<CDBAssetRec>& records, const DWORD mask[2], const CDBIDVector& fieldIDs,
                    const ScanCheck& check);
    // The pending re-scan list; the caller owns it (null when none).
    std::unique_ptr<CDBIDVector> TakeReScanList();

    // ---- dates ----------------------------------------------------------------
    // Which rows the date queries take: a date column (with its tag), a flag
    // column excluding rows (when set, or when not set), asset types.
    struct DateFilter
    {
        const char* column = "FTMODIFIED";
        const char* flagColumn = "";
        int excludeWhenSet = 1;
        const INT64* assetTypes = nullptr;
        int assetTypeCount = 0;
    };
    int SeekDate(const char* column, const FILETIME& date);
    int SkipToEligibleRow(const DateFilter& filter, int direction);
    // One record per period (level 0 year ... 3 hour) with its assets.
    int GetDateCount(const DateFilter& filter, const FILETIME& from, const FILETIME& to, int level,
                     CDBDateCountMap& counts);
    int GetDateRange(const DateFilter& filter, const FILETIME& from, const FILETIME& to, FILETIME& first,
                     FILETIME& last);
    int GetNextDate(const DateFilter& filter, const FILETIME& date, FILETIME& next);
    int GetPreviousDate(const DateFilter& filter, const FILETIME& date, FILETIME& previous);
    int GetAssetsOnDate(const DateFilter& filter, const FILETIME& day, CDBIDVector& ids);

    // ---- many assets at once -----------------------------------------------
    // rating -> 2 when every asset has it (then the only entry), else 1.
    int GetRatingStatusList(const INT64* ids, int count, std::map<int, int>& status);
    int GetTaggedAssets(const CDBIDVector& fieldIDs, const DWORD mask[2], CollectionClass<CDBAssetRec>& list);
    int GetOfflineEditList(CollectionClass<CDBAssetRec>& list, int flag, const DWORD mask[2],
                           const CDBIDVector& fieldIDs);
    // The current row into the basic record; columns names up to eleven
    // extra columns (a number, two dates, a memo, seven integers).
    int ReadBasicRecord(CDBAssetBasicRec& record, const std::vector<std::string>& columns,
                        CollectionClass<CDBFieldSetFieldRec>& fields, int hasCategories);
    int GetAssetBasicInfo(INT64 assetID, const std::vector<std::string>& columns, int hasCategories,
                          CDBAssetBasicRec& record);
    // The distinct non-blank values of a text or memo field, without case.
    int GetAutoCategoryItems(const CDBFieldSetFieldRec& field, std::vector<CString>& values);
    // Nonzero when the side table has a row for the asset (0 for an
    // unregistered side table).
    int HasSubTableRecord(INT64 assetID, INT64 sideTableID);
    int UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>& changes);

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
    int ReplaceWords(const CDBAssetRec& record, const Written& written, bool removeFirst,
                     CDBJoinAssetFTSSearchWordTable::NewAssetJoins* known = nullptr);
    // After an edit or update released the row: the list values, the words
    // and the date notification.
    bool IsExcludedByFlagColumn(const char* column, int excludeWhenSet);
    bool IsEligibleDateRow(const DateFilter& filter, bool checkOnline);
    int ListRowsOfKey(const char* tag, INT64 key, const CDBIDVector& fieldIDs, const DWORD mask[2],
                      CollectionClass<CDBAssetRec>& list);
    int FinishRowWrite(CDBAssetRec& record, const CDBIDVector& listFields, const Written& written);
    // The source's current row as a record of this catalog (IDs translated).
    int ReadMergeRecord(CDBAssetTable* source, CDBAssetRec& record);
    void NoteForRescan(const CDBAssetRec& record, int mode);

    // The columns every row read takes, looked up once per version of the field maps.
    struct RowColumns
    {
        bool known = false;
        unsigned version = 0;
        FIELD4 *id = nullptr, *stamp = nullptr, *fileType = nullptr, *folder = nullptr, *name = nullptr,
               *sortOrder = nullptr;
    };
    const RowColumns& ReadColumns();
    // The fields of the masked columns in their writing order (memo columns
    // as memos), looked up once per version of the field maps.
    const std::vector<FIELD4*>& MaskFields();

    RowColumns rowColumns;
    // Kept from one many-names find to the next (a selection reads its rows
    // in many batches): each name's key, the keys in order, their rows.
    struct ByName
    {
        std::string given, keys;
        std::vector<std::size_t> order, ends;
        std::vector<long> found;
    } byName;
    std::vector<FIELD4*> maskFields;
    unsigned maskFieldsVersion = 0;
    std::map<INT64, std::unique_ptr<CDBSubTableBase>> sideTables;
    int reserved = 0;
    std::unique_ptr<CDBIDVector> reScanList;
    const std::map<std::u16string, int>* imageTypeMap = nullptr;
};
