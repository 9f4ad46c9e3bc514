#include "Common/catalog/FolderInterface.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "InterfaceSupport.h"
#include "CatalogValues.h"

#include <algorithm>

namespace
{
// Whether a "/"-separated path names at least one folder.
bool HasNames(const CString& path)
{
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] != u'/')
            return true;
    return false;
}
} // namespace

// ---- folders ----------------------------------------------------------------------------

int CDBFolderInterface::GetFolderInfo(INT64 folderID, CDBFolderRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    record->FOLDER_ID = folderID;
    return m->GetFolderTable()->GetRecord(*record);
}

int CDBFolderInterface::GetFolderInfo(INT64 rootID, const CString& path, int create, int excluded,
                                      int& created, CDBFolderRec* record)
{
    if (!record)
        return DB_BAD_ARGUMENT;
    INT64 folderID = 0;
    if (const int status = GetFolderID(rootID, path, create, excluded, created, folderID); status != DB_OK)
        return status;
    return GetFolderInfo(folderID, record);
}

int CDBFolderInterface::GetFolderInfo(INT64 rootID, INT64 parentID, const CString& name, int create,
                                      int excluded, int& created, CDBFolderRec* record)
{
    if (!record)
        return DB_BAD_ARGUMENT;
    INT64 folderID = 0;
    if (const int status = GetFolderID(rootID, parentID, name, create, excluded, created, folderID);
        status != DB_OK)
        return status;
    return GetFolderInfo(folderID, record);
}

int CDBFolderInterface::GetFolderID(INT64 rootID, const CString& path, int create, int excluded, int& created,
                                    INT64& folderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (create && IsReadOnly())
        return DB_READ_ONLY;
    int made = created;
    const int status = m->GetFolderTable()->GetFolderByPath(rootID, path, create, excluded, made, folderID,
                                                            m->GetAssetTable());
    // A path without names reaches the root's folder and says nothing of creation.
    if (HasNames(path) || status != DB_OK)
        created = made;
    return status;
}

int CDBFolderInterface::GetFolderID(INT64 rootID, INT64 parentID, const CString& name, int create,
                                    int excluded, int& created, INT64& folderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (parentID == 0)
    {
        if (name != kRootFolderName)
            return DB_BAD_ARGUMENT;
        return m->GetFolderTable()->FindRootFolder(rootID, folderID);
    }
    if (create && IsReadOnly())
        return DB_READ_ONLY;
    return m->GetFolderTable()->GetChildFolder(rootID, parentID, name, create, excluded, created, folderID);
}

int CDBFolderInterface::GetFolderPath(INT64 folderID, CString& text)
{
    CATALOG_TABLES_OR_RETURN(m);
    return m->GetFolderTable()->GetFolderPath(folderID, text);
}

int CDBFolderInterface::GetFolderTree(INT64 rootID, INT64 folderID, int ignored, CDBFolderTree* tree)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!tree)
        return DB_BAD_ARGUMENT;
    CDBFolderTable* folders = m->GetFolderTable();
    if (folderID <= 0)
        if (const int status = folders->FindRootFolder(rootID, folderID); status != DB_OK)
        {
            tree->RemoveAll();
            return status;
        }
    return folders->GetFolderTree(folderID, ignored, *tree);
}

int CDBFolderInterface::GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>* children)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!children)
        return DB_BAD_ARGUMENT;
    return m->GetFolderTable()->GetChildList(parentID, *children);
}

int CDBFolderInterface::AddFolder(INT64 parentID, CDBFolderRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFolderTable()->AddFolder(parentID, *record);
}

int CDBFolderInterface::AddFolderDirect(CDBFolderRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFolderTable()->AddRecordDirect(*record);
}

int CDBFolderInterface::EditFolder(CDBFolderRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    CDBFolderTable* folders = m->GetFolderTable();
    if (const int status = folders->EditRecord(*record); status != DB_OK)
        return status;
    return folders->GetRecord(*record);
}

int CDBFolderInterface::CountAssets(INT64 folderID, long& count)
{
    return Tables()->GetAssetTable()->CountAssetsInFolder(folderID, count);
}

int CDBFolderInterface::DeleteFolder(INT64 folderID, int force)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFolderTable* folders = m->GetFolderTable();
    long count = 0;
    if (const int status = CountAssets(folderID, count); status != DB_OK)
        return status;
    if (count > 0 && !force)
        return DB_IN_USE;
    CDBFolderRec record;
    record.FOLDER_ID = folderID;
    if (const int status = folders->GetRecord(record); status != DB_OK)
        return status;
    int hasChildren = 0;
    if (const int status = folders->HasChildren(folderID, hasChildren); status != DB_OK)
        return status;
    if (hasChildren && !force)
        return DB_IN_USE;
    CDBIDVector subtree;
    if (const int status = folders->GetSubtreeIDs(folderID, subtree); status != DB_OK)
        return status;
    // The assets first: a folder whose assets could not all go stays, and
    // the failure is answered.
    CDBAssetInterface* assets = core->GetAssetInterface();
    for (INT64 id : subtree.Ids())
        if (const int status = assets->DeleteAssetsByFolderID(id); status != DB_OK)
            return status;
    if (const int status = folders->DeleteFolder(folderID, force); status != DB_OK)
        return status;
    // A root folder is emptied, never removed.
    if (record.PRNT_ID == 0)
        return folders->UndeleteRecord(folderID);
    return DB_OK;
}

int CDBFolderInterface::MoveFolderTree(INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFolderTable* folders = m->GetFolderTable();
    if (const int status = folders->MoveTree(folderID, newRootID, newParentID); status != DB_OK)
        return status;
    if (const int status = folders->Flush(); status != DB_OK)
        return status;
    CDBFolderRec moved;
    moved.FOLDER_ID = folderID;
    return folders->GetRecord(moved);
}

int CDBFolderInterface::RebindFolder(INT64 folderID, INT64 rootID, const CString& path)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFolderTable* folders = m->GetFolderTable();
    int created = 0;
    INT64 targetID = 0;
    if (const int status = GetFolderID(rootID, path, 1, 0, created, targetID); status != DB_OK)
        return status;
    CDBFolderRec target, given;
    target.FOLDER_ID = targetID;
    given.FOLDER_ID = folderID;
    if (const int status = folders->GetRecord(target); status != DB_OK)
        return status;
    if (const int status = folders->GetRecord(given); status != DB_OK)
        return status;
    // The place taken must be an ordinary folder outside the folder itself:
    // removing it must not remove the folder that takes its place.
    if (target.PRNT_ID == 0 || targetID == folderID)
        return DB_BAD_ARGUMENT;
    CDBIDVector targetTree;
    if (const int status = folders->GetSubtreeIDs(targetID, targetTree); status != DB_OK)
        return status;
    const auto& ids = targetTree.Ids();
    if (std::find(ids.begin(), ids.end(), folderID) != ids.end())
        return DB_BAD_ARGUMENT;
    if (const int status = DeleteFolder(targetID, 1); status != DB_OK)
        return status;
    given.NAME = target.NAME;
    if (const int status = EditFolder(&given); status != DB_OK)
        return status;
    return MoveFolderTree(folderID, rootID, target.PRNT_ID);
}

int CDBFolderInterface::SetFolderExclusionState(INT64 folderID, int excluded)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFolderTable* folders = m->GetFolderTable();
    CDBAssetTable* assetTable = m->GetAssetTable();
    CDBFolderRec record;
    record.FOLDER_ID = folderID;
    if (const int status = folders->GetRecord(record); status != DB_OK)
        return status;
    if (excluded && record.PRNT_ID != 0)
    {
        // The folder's entry in its parent is left out of backups.
        INT64 entryID = 0;
        const int found = assetTable->FindAssetByFolderAndName(record.PRNT_ID, record.NAME, entryID);
        if (found != DB_OK && found != DB_NOT_FOUND)
            return found;
        if (found == DB_OK)
        {
            CDBAssetRec entry;
            entry.ASSET_ID = entryID;
            entry.VORDBUPOFF = kNotExcluded;
            entry.writeMask[1] = ASSET2_VORDBUPOFF;
            if (const int status = assetTable->UpdateRecord(entry, 0); status != DB_OK)
                return status;
        }
    }
    if (excluded)
    {
        CollectionClass<CDBAssetRec> list;
        if (const int status = assetTable->GetAssetsByFolder(folderID, 0, list); status != DB_OK)
            return status;
        CDBAssetInterface* assets = core->GetAssetInterface();
        for (CDBAssetRec* asset : list.Items())
            if (const int status = assets->DeleteAssetNoFolderCheck(asset->ASSET_ID, 0, 1); status != DB_OK)
                return status;
    }
    CDBIDVector subtree;
    if (const int status = folders->GetSubtreeIDs(folderID, subtree); status != DB_OK)
        return status;
    for (INT64 id : subtree.Ids())
    {
        CDBFolderRec folder;
        folder.FOLDER_ID = id;
        int status = folders->GetRecord(folder);
        if (status == DB_OK)
        {
            folder.IS_EXCLUDE = excluded ? kExcluded : kNotExcluded;
            status = folders->EditRecord(folder);
        }
        if (status != DB_OK)
            return status;
    }
    m->NotifyChange(NOTIFY_EVERYTHING, 1);
    return DB_OK;
}

int CDBFolderInterface::GetExclusionPaths(INT64 rootID, std::vector<CString>* paths)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!paths)
        return DB_BAD_ARGUMENT;
    CDBFolderRootRec root;
    root.FOLD_RT_ID = rootID;
    if (const int status = m->GetFolderRootTable()->GetRecord(root); status != DB_OK)
        return status;
    INT64 rootFolder = 0;
    if (const int status = m->GetFolderTable()->FindRootFolder(rootID, rootFolder); status != DB_OK)
        return status;
    return m->GetFolderTable()->GetExclusionPaths(rootFolder, 0, *paths);
}

// ---- roots ------------------------------------------------------------------------------

int CDBFolderInterface::GetFolderRootRec(CDBFolderRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record || record->FOLD_RT_ID <= 0)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->GetRecord(*record);
}

int CDBFolderInterface::GetFolderRootList(CDBFolderRootList* list)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!list)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->GetRootList(list, 0);
}

int CDBFolderInterface::GetLocalFolderRootRecs(RecordVector<CDBFolderRootRec>* roots)
{
    CATALOG_TABLES_OR_RETURN(m);
    // The list read here goes when the call ends: only copies may leave it.
    if (!roots || !roots->IsOwning())
        return DB_BAD_ARGUMENT;
    CDBFolderRootList all;
    if (const int status = m->GetFolderRootTable()->GetRootList(&all, 0); status != DB_OK)
        return status;
    all.CopyLocalRoots(*roots);
    return DB_OK;
}

int CDBFolderInterface::GetFolderRootRecByKey(const CString& key, CDBFolderRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    INT64 id = 0;
    const int found = m->GetFolderRootTable()->FindByRootKey(key, id);
    if (found == DB_NOT_FOUND)
        return DB_OK;
    if (found != DB_OK)
        return found;
    CDBFolderRootRec root;
    root.FOLD_RT_ID = id;
    if (const int status = m->GetFolderRootTable()->GetRecord(root); status != DB_OK)
        return status;
    *record = root;
    return DB_OK;
}

int CDBFolderInterface::GetShelfDiscRootRec(const CString& name, CDBFolderRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->GetShelfDiscRootByName(name, *record);
}

int CDBFolderInterface::AddFolderRoot(CDBFolderRootRec* record, INT64* rootFolderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record || !rootFolderID)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->AddRootWithFolder(m->GetFolderTable(), record, rootFolderID);
}

int CDBFolderInterface::AddFolderRootDirect(CDBFolderRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->AddRecordDirect(*record);
}

int CDBFolderInterface::EditFolderRoot(CDBFolderRootRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetFolderRootTable()->EditRecord(*record);
}

int CDBFolderInterface::DeleteFolderRoot(INT64 rootID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFolderTable* folders = m->GetFolderTable();
    INT64 rootFolder = 0;
    if (const int status = folders->FindRootFolder(rootID, rootFolder); status != DB_OK)
        return status;
    long count = 0;
    if (const int status = CountAssets(rootFolder, count); status != DB_OK)
        return status;
    if (count > 0)
        return DB_IN_USE;
    if (const int status = folders->DeleteFolder(rootFolder, 0); status != DB_OK)
        return status;
    return m->GetFolderRootTable()->DeleteRecord(rootID);
}
