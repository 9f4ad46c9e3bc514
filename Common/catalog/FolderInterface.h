// CDBFolderInterface: folder roots and the folder tree below each root.
// Paths are relative to their root's mount point, "/"-separated, and name
// folders exactly. Writers answer 1060 on a read-only connection; resolving
// a path is a writer only when it may create.
//
//     INT64 folder = 0;
//     int created = 0;
//     connection.GetFolderInterface()->GetFolderID(rootID, u"Photos/2009", 1, 0, created, folder);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

#include <vector>

class CDBFolderInterface : public CDBInterfaceBase
{
public:
    explicit CDBFolderInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    // ---- folders -------------------------------------------------------------
    int GetFolderInfo(INT64 folderID, CDBFolderRec* record);
    int GetFolderInfo(INT64 rootID, const CString& path, int create, int excluded, int& created,
                      CDBFolderRec* record);
    int GetFolderInfo(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded,
                      int& created, CDBFolderRec* record);
    // Resolves the path below the root's folder, creating what is missing
    // when asked (below an excluded folder: excluded). created is 1 when the
    // last folder was made, and left alone for a path without names.
    int GetFolderID(INT64 rootID, const CString& path, int create, int excluded, int& created,
                    INT64& folderID);
    // Parent 0 with the name "\" is the root's own folder (another name: 1030).
    int GetFolderID(INT64 rootID, INT64 parentID, const CString& name, int create, int excluded, int& created,
                    INT64& folderID);
    // Appends "A/B/" (nothing for a root folder); empties text on failure.
    int GetFolderPath(INT64 folderID, CString& text);
    // The folder (0: the root's folder) and everything below it, parents first.
    int GetFolderTree(INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree);
    int GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>* children);
    // 1016 for a sibling of the same name (exact); 1030 without a parent or root.
    int AddFolder(INT64 parentID, CDBFolderRec* record);
    int AddFolderDirect(CDBFolderRec* record);
    // 1031 when the folder changed since the record was read.
    int EditFolder(CDBFolderRec* record);
    // 1018 for a folder with assets or child folders unless forced; the
    // assets go first, then the folders; a root folder is emptied, not removed.
    int DeleteFolder(INT64 folderID, int force);
    int MoveFolderTree(INT64 folderID, INT64 newRootID, INT64 newParentID);
    // The folder takes the place of the folder at path (which goes, forced).
    int RebindFolder(INT64 folderID, INT64 rootID, const CString& path);
    // Excluding removes the folder's assets; the folder and its subtree
    // take the state.
    int SetFolderExclusionState(INT64 folderID, int excluded);
    // The outermost excluded folders of the root, as paths.
    int GetExclusionPaths(INT64 rootID, std::vector<CString>* paths);

    // ---- roots ----------------------------------------------------------------
    int GetFolderRootRec(CDBFolderRootRec* record);
    int GetFolderRootList(CDBFolderRootList* list);
    // The "Local" roots, as copies (target must own its records).
    int GetLocalFolderRootRecs(RecordVector<CDBFolderRootRec>* roots);
    // No match leaves the record as it is (1013).
    int GetFolderRootRecByKey(const CString& key, CDBFolderRootRec* record);
    int GetShelfDiscRootRec(const CString& name, CDBFolderRootRec* record);
    // The root and its root folder, whose ID comes back.
    int AddFolderRoot(CDBFolderRootRec* record, INT64* rootFolderID);
    int AddFolderRootDirect(CDBFolderRootRec* record);
    int EditFolderRoot(CDBFolderRootRec* record);
    // 1018 while its root folder holds assets or folders.
    int DeleteFolderRoot(INT64 rootID);

private:
    int CountAssets(INT64 folderID, long& count);
};
