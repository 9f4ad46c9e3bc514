// The folder-root table "FolderRoot": one row per place the catalogued
// folders hang from (a mounted volume, a network share, a removable medium,
// a disc, an offline shelf disc). DB_RT_PATH holds the root key of the row's
// own values ("%s\%s" of the root type and the disc ID; "Remote": the type
// and the share name); names and keys compare without case.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

class CDBFolderTable;
class CXMLVorDatabase;
class IProgress;

class CDBFolderRootTable : public CDBCatalogTable
{
public:
    explicit CDBFolderRootTable(CDBConnectionCore* core) : CDBCatalogTable(core, "FolderRoot", "FOLD_RT_ID") {}

    // Merge hooks: roots match by root key; an existing root never changes.
    int FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID) override;
    int MergeUpdateRecord(CDBTableBase*, INT64, int) override { return DB_OK; }
    int MergeAddRecord(CDBTableBase* source, INT64& newID, int mode) override;
    // Only roots that hold a root folder in the source catalog are merged.
    int MergeFilter(CDBTableBase* source, int& include) override;
    virtual int MergeFromCatalog(CDBFolderRootTable* source, int mode, const CDBFolderRootRec* mergeRoot,
                                 TextIDMap* keyMap, IProgress* progress);

    int AddRecord(CDBFolderRootRec& record);
    int AddRecordDirect(const CDBFolderRootRec& record);
    int AddRootWithFolder(CDBFolderTable* folders, CDBFolderRootRec* record, INT64* rootFolderID);
    // 1031 when the row changed since the record was read (compared under the row lock).
    int EditRecord(CDBFolderRootRec& record);
    int GetRecord(CDBFolderRootRec& record);
    int ReadRecord(CDBFolderRootRec& record);
    // mode 0: every root; otherwise the removable-medium roots only.
    int GetRootList(CDBFolderRootList* list, int mode);
    int FindByName(const CString& name, INT64& id);
    int FindByRootKey(const CString& key, INT64& id);
    int GetRecordByRootKey(const CString& key, CDBFolderRootRec* record);
    int GetShelfDiscRootByName(const CString& name, CDBFolderRootRec& record);
    // Its type is exactly "Local" (case counts).
    bool IsLocalRoot(INT64 rootID);
    int ExportRoots(const char* targetFolder, const CDBIDVector& ids, IProgress* progress);
    int FindImportMatch(const CString& key, const CString& name, const CString* discID, const CString& rootType,
                        int& found, int& nameTaken, INT64& id);
    int ImportFromXML(IProgress* progress, CXMLVorDatabase* document, int ignored, TextIDMap* keyMap);
    // The document's "Local" roots as new records with IDs 1, 2, 3 ...; the caller owns them.
    int GetImportLocalRoots(CXMLVorDatabase* document, std::vector<CDBFolderRootRec*>& roots);

    static bool IsRemovableKind(const CString& rootType);
    // A root record for the mounted volume holding path: NAME and SYS_PATH
    // its mount point (a network share: NAME its remote name
    // "//server/share"), DISC_ID its serial ("%08X"), VOL_NAME its label,
    // FS_TYPE its file system, ROOT_TYPE by its kind. 1014 when the volume
    // layer cannot describe it.
    static int DescribeVolume(const CString& path, CDBFolderRootRec& record);

protected:
    void Columns(CDBFieldList& fields) const override;

private:
    void WriteColumns(const CDBFolderRootRec& record);
    int QueryRoot(const std::string& filter, INT64& id);
    std::string KeyFilter(const char* column, const CString& text, int width) const;

    const CDBFolderRootRec* mergeRoot = nullptr;
    TextIDMap* mergeKeyMap = nullptr;
};
