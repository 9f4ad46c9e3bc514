// The folder table "Folder": the catalog's folder tree. Each root has one
// root folder (named "\", parent 0); every other folder names its parent.
// Paths are never stored: a folder's path is the chain of names from its
// root folder down, joined with "/" (a "\" in a name is an ordinary
// character). Names compare exactly, as the file systems here do.
//
// Creating folders by path holds the catalog's folder lock (every thread and
// process on the same catalog folder) from the first missing folder to the
// end of the walk, and looks again under it, so each folder is made once.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

#include <map>
#include <memory>

class CDBAssetTable;
class CDBCatalogLock;
class CDBFolderRootTable;
struct CDBAssetRec;

class CDBFolderTable : public CDBCatalogTable
{
public:
    explicit CDBFolderTable(CDBConnectionCore* core);
    ~CDBFolderTable() override;

    // Opens the table; FR_PR_TAG accepts duplicate keys.
    int Open(int flag) override;
    void EmptyHook() override {}
    virtual int MergeFromCatalog(CDBFolderTable* source, int mode, const CString* documentsPath,
                                 const CString* desktopPath, IProgress* progress);

    int GetRecord(CDBFolderRec& record);
    int ReadRecord(CDBFolderRec& record);
    // 1031 when the row changed since the record was read (compared under the row lock).
    int EditRecord(CDBFolderRec& record);
    // 1016 when the parent has a child of that name (compared exactly).
    int AddFolder(INT64 parentID, CDBFolderRec& record);
    int AddFolderWithAsset(CDBAssetTable* assets, INT64 parentID, CDBFolderRec& record);
    int AddRootFolder(INT64 rootID, INT64& folderID);
    int AddRecordDirect(const CDBFolderRec& record);
    // 1018 for a folder with children unless recursive.
    int DeleteFolder(INT64 folderID, int recursive);
    // 1030 for a move under the folder itself or one of its descendants.
    int MoveTree(INT64 folderID, INT64 newRootID, INT64 newParentID);
    int FindRootFolder(INT64 rootID, INT64& folderID);
    int FindChildByName(INT64 parentID, const CString& name, INT64& folderID);
    int HasChildren(INT64 folderID, int& has);
    int GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>& children);
    // The folder, then its subtree depth first; 1054 on a cycle of parents.
    int GetSubtreeIDs(INT64 folderID, CDBIDVector& ids);
    int GetFolderTree(INT64 folderID, int ignored, CDBFolderTree& tree);
    int GetParentFolder(INT64 folderID, CDBFolderRec& record);
    // Appends "A/B/C/" (nothing for a root folder); 1054 on a cycle of parents.
    int GetFolderPath(INT64 folderID, CString& path);
    int GetExclusionPaths(INT64 folderID, int ignored, std::vector<CString>& paths);
    bool IsExcluded(INT64 folderID);
    bool IsOnLocalRoot(INT64 folderID);
    int FindByName(const CString& name, CDBIDVector& ids);
    // Resolves a path below a root ("A/B/C"), creating the missing folders
    // when create is set (created below an excluded folder: excluded too).
    int GetFolderByPath(INT64 rootID, const CString& path, int create, int exclusion, int& created, INT64& folderID,
                        CDBAssetTable* assets);
    int GetChildFolder(INT64 rootID, INT64 parentID, const CString& name, int create, int exclusion, int& created,
                       INT64& folderID);
    // A "<descriptor>:/folders/" location; 1048 without ":/".
    int GetFolderByDrivePath(const CString& path, INT64 rootID, int exclusion, INT64& folderID, CDBFolderTable* work,
                             CDBAssetTable* assets);
    // A file-system path (its root: the longest mount point that begins it)
    // or "<root key>/folders/".
    int GetFolderBySystemPath(const CString& path, int create, int exclusion, int& created, INT64& folderID,
                              CDBAssetTable* assets);
    // "<name,disc ID,type,...>": a root and its root folder; 1048 for another text.
    int AddRootFromDescriptor(const CString& descriptor, INT64& rootID, CDBFolderTable* folders,
                              CDBFolderRootTable* roots);
    int ExportFolders(const char* targetFolder, const CDBIDVector& ids, IProgress* progress);
    int BuildBackupFolders(const char* targetFolder, int mode, CDBAssetTable* assets, IProgress* progress);

protected:
    void Columns(CDBFieldList& fields) const override;
    void Tags(CDBTagList& tags) const override;

private:
    void WriteColumns(const CDBFolderRec& record);
    int ChildIDs(INT64 parentID, std::vector<INT64>& children);
    CDBCatalogLock& FolderLock();
    std::unique_ptr<CDBCatalogLock> lock;
};

// Folder paths of one query's assets, each folder read once.
class CDBFolderPath
{
public:
    explicit CDBFolderPath(CDBConnectionCore* core) : core(core) {}
    virtual ~CDBFolderPath() = default;
    // Fills the record's folder path and folder-root ID.
    int FillAssetFolder(CDBAssetRec& record);

private:
    struct Item
    {
        INT64 rootID = 0;
        CString path;
    };
    CDBConnectionCore* core;
    std::map<INT64, Item> items;
};

// Whether a folder lies on a removable-medium root, each folder asked once.
class CDBIsFolderRemovable
{
public:
    explicit CDBIsFolderRemovable(CDBConnectionCore* core) : core(core) {}
    virtual ~CDBIsFolderRemovable() = default;
    int IsRemovable(INT64 folderID, int& removable);
    int FillAssetRemovable(CDBAssetRec& record);

private:
    CDBConnectionCore* core;
    std::map<INT64, int> answers;
};
