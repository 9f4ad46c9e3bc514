/*
 * Supplies the shared behaviour of folder objects: fixed default answers for most folder
 * operations, and the tie between a folder and its record in the catalog. GetFolderID makes that
 * tie on demand: it gets the root id, splits the path at its mount point, asks the parent folder
 * for its id and stores the found record. The settings methods then work on the bound folder id,
 * write to the catalog first and update the record in memory only when that succeeded. recordLock
 * guards that record, bindLock the state of the binding; where both are needed, bindLock is taken
 * first, and no data manager call is made under recordLock.
 */
#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/VirtualFolder.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/IDirRefTable.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Volumes.h"
#include "ItemSupport.h"

#include <string>

namespace
{
// The root of a full path: "//server/" for a network path (the path itself
// when it has no third separator), else the mount point holding it, with its
// final '/'.
std::u16string RootOf(const std::u16string& path)
{
    if (path.size() > 2 && path[0] == u'/' && path[1] == u'/')
    {
        auto third = path.find(u'/', 2);
        return third == std::u16string::npos ? path : path.substr(0, third + 1);
    }
    // The zeroed buffer is one character longer than the size passed on, so the text returned
    // below is terminated.
    WCHAR root[MAX_PATH + 1] = {};
    // A path whose mount point can't be found counts as lying under "/", so callers get a root in
    // either case.
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH))
        return u"/";
    return root;
}
} // namespace

CVirtualFolder::CVirtualFolder(CDataManager* dataManager, int kind) : dataManager(dataManager), kind(kind)
{
    InitializeCriticalSection(&bindLock);
    InitializeCriticalSection(&recordLock);
    // The first folder installs the one lock the interface entry handles
    // release under; until then a released handle keeps its record.
    static CRITICAL_SECTION* const interfaceHandleLock = [] {
        auto* lock = new CRITICAL_SECTION; // lives as long as the process: handles are released up to its end
        InitializeCriticalSection(lock);
        CIDirEntryRefCountPtr::SetLock(lock);
        return lock;
    }();
    (void)interfaceHandleLock;
}

CVirtualFolder::~CVirtualFolder()
{
    // Both sections must be free by now: no other thread may still be inside a method of this
    // folder.
    DeleteCriticalSection(&recordLock);
    DeleteCriticalSection(&bindLock);
}

// Returns a copy, so the caller can read the fields together without holding the lock.
CEntryFolderRec CVirtualFolder::GetRecord() const
{
    win32::SectionLock lock(&recordLock);
    return record;
}

BYTE CVirtualFolder::ExclusionNow() const
{
    win32::SectionLock lock(&recordLock);
    return record.exclusion;
}

INT64 CVirtualFolder::FolderIdNow() const
{
    win32::SectionLock lock(&recordLock);
    return record.folderId;
}

void CVirtualFolder::SetPath(const WCHAR*) {}

// Changes the name in the catalog alone; the record in memory is not touched. A root-level folder
// is not renamed: its nonzero level is returned before the catalog is read.
BOOL CVirtualFolder::RenameInCatalog(const WCHAR* newName)
{
    if (int level = IsRootLevel())
        return level;
    if (!dataManager)
        return FALSE;
    // The stored record is read afresh and written back whole, so the fields other than the name
    // keep their catalog values.
    CEntryFolderRec stored;
    if (!dataManager->ReadCatalogFolder(FolderIdNow(), stored))
        return FALSE;
    stored.name = newName;
    return dataManager->WriteCatalogFolder(stored) ? TRUE : FALSE;
}

void CVirtualFolder::Close() {}

BOOL CVirtualFolder::GetEntries(DirEntryRefCountPtr, CDirRefTable*, int, BOOL, DWORD, IListingCancel*, BOOL)
{
    return FALSE;
}

BOOL CVirtualFolder::IsShellFolderItem(IShellFolder*, const ItemIDListHolder*, const WCHAR*) { return FALSE; }
BOOL CVirtualFolder::IsOfflineMedia() { return FALSE; }
BOOL CVirtualFolder::IsOnline() { return FALSE; }

int CVirtualFolder::GetIconIndex(BOOL, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr)
{
    return -1;
}

HICON CVirtualFolder::GetIcon(BOOL, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr)
{
    return nullptr;
}

// Folders count as well as files, since having attributes is enough; a null path gives FALSE.
BOOL CVirtualFolder::FileExists(const WCHAR* path)
{
    return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int CVirtualFolder::PerformFileOperation(CFileOperation*, const WCHAR*, const ItemIDListHolder*, DirEntryRefCountPtr,
                                         IShellFolder*)
{
    return -5;
}

BOOL CVirtualFolder::CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists)
{
    // Cleared first, so after a FALSE result the flag tells a taken name (1) from other failures
    // (0).
    if (alreadyExists)
        *alreadyExists = 0;
    if (CreateDirectoryW(path, security))
        return TRUE;
    if (alreadyExists && GetLastError() == ERROR_ALREADY_EXISTS)
        *alreadyExists = 1;
    return FALSE;
}

int CVirtualFolder::RenameItem(DirEntryRefCountPtr, const WCHAR*, const WCHAR*, DWORD) { return -5; }
int CVirtualFolder::DeleteItems(DirEntryRefCountPtr, const WCHAR*, DWORD, void*, FileOperationHostRecord*, void*)
{
    return -5;
}
int CVirtualFolder::AddItem(DirEntryRefCountPtr, const WCHAR*, DWORD, FileOperationHostRecord*) { return -5; }
void CVirtualFolder::CommitItemChange(DirEntryRefCountPtr) {}
void CVirtualFolder::ReplaceItem(DirEntryRefCountPtr, DirEntryRefCountPtr) {}
BOOL CVirtualFolder::CanCreateFiles(const WCHAR*, WCHAR*, int) { return FALSE; }
BOOL CVirtualFolder::CanExtractInto(WCHAR*, int) { return FALSE; }
BOOL CVirtualFolder::CanCreateFolders(const WCHAR*, WCHAR*, int) { return FALSE; }
BOOL CVirtualFolder::CanRename(IShellFolder*, const ItemIDListHolder*, const WCHAR*) { return FALSE; }
BOOL CVirtualFolder::CanDelete(IShellFolder*, const ItemIDListHolder*, const WCHAR*) { return FALSE; }
BOOL CVirtualFolder::SupportsFileOperations() { return FALSE; }
BOOL CVirtualFolder::CanCopy(IShellFolder*, const ItemIDListHolder*) { return FALSE; }
BOOL CVirtualFolder::CanMove(IShellFolder*, const ItemIDListHolder*) { return FALSE; }
BOOL CVirtualFolder::IsFixedMedia(const WCHAR*) { return FALSE; }
BOOL CVirtualFolder::IsFileSystemItem(IShellFolder*, const ItemIDListHolder*) { return FALSE; }

// Exclusion has three states: 0 is undecided, 1 excluded, 255 not excluded. An undecided folder
// first tries its catalog record, then takes over its parent's answer. With known set, neither is
// tried, and an undecided folder answers FALSE.
BOOL CVirtualFolder::IsExcludedFolder(DirEntryRefCountPtr folderEntry, CAsset* asset, const ItemIDListHolder* list,
                                      BOOL known)
{
    if (!known && ExclusionNow() == 0)
    {
        INT64 id = 0;
        if (asset)
        {
            CWideString base, name;
            if (!folderEntry.IsNull())
            {
                // With an entry, folder path and name are passed separately; without one, the
                // asset's whole path is the base and the name stays empty. GetFolderID joins them
                // to the same kind of full path.
                base = folderEntry->GetAssetFolderPath();
                name = folderEntry->GetAssetName();
            }
            else
            {
                base = asset->GetPath();
            }
            // Create is FALSE, so asking about exclusion doesn't request a new catalog record. The
            // result is ignored: what matters is whether binding filled in the exclusion.
            GetFolderID(base.GetText(), name.GetText(), list, folderEntry, &id, FALSE);
        }
        if (ExclusionNow() == 0)
        {
            // The parent is asked before recordLock is taken, so this folder's record isn't held
            // during calls into other objects. No parent, or one whose EnsureFolder fails, counts
            // as not excluded.
            DirEntryRefCountPtr parentEntry;
            if (asset)
                parentEntry = asset->GetParent();
            BOOL parentExcluded = FALSE;
            if (!parentEntry.IsNull() && parentEntry->EnsureFolder())
                parentExcluded = parentEntry->IsExcluded(FALSE, TRUE);
            // The other thread may have bound the record meanwhile: its answer stays.
            win32::SectionLock lock(&recordLock);
            if (record.exclusion == 0)
                record.exclusion = parentExcluded ? 1 : 255;
        }
    }
    return ExclusionNow() == 1;
}

// Fills in just the answers whose pointers are given, each through its own method, so both ways of
// asking agree.
void CVirtualFolder::GetItemCapabilities(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path,
                                         BOOL* canDelete, BOOL* canRename, BOOL* canMove, BOOL* canCopy,
                                         BOOL* isFileSystem)
{
    if (canDelete)
        *canDelete = CanDelete(parent, list, path);
    if (canRename)
        *canRename = CanRename(parent, list, path);
    if (canMove)
        *canMove = CanMove(parent, list);
    if (canCopy)
        *canCopy = CanCopy(parent, list);
    if (isFileSystem)
        *isFileSystem = IsFileSystemItem(parent, list);
}

DWORD CVirtualFolder::GetDropEffects() { return 0; }
BOOL CVirtualFolder::IsLink(const ItemIDListHolder*, DirEntryRefCountPtr) { return FALSE; }

DirEntryRefCountPtr CVirtualFolder::ResolveFolderLink(IShellFolder*, const ItemIDListHolder*, DirEntryRefCountPtr)
{
    return {};
}

Image* CVirtualFolder::OpenEntryImage(IShellFolder*, DirEntryRefCountPtr, DWORD) { return nullptr; }

// Pictures are opened by the imaging layer from the path; a folder kind that
// has its own sources overrides this.
Image* CVirtualFolder::OpenPathImage(const WCHAR*, DWORD) { return nullptr; }

// Binds the folder on the first successful call; later calls return the id held in the record. A
// failed parent or folder lookup returns FALSE, leaves folderId untouched and the binding pending,
// so the next call tries again. A root id of 0 is no failure: the result is TRUE with the id as it
// stands, and with create set the binding is not attempted again.
BOOL CVirtualFolder::GetFolderID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder* list,
                                 DirEntryRefCountPtr entry, INT64* folderId, BOOL create)
{
    // Held through the whole binding, so a second thread waits and then finds it done instead of
    // looking up the same folder twice.
    win32::SectionLock lock(&bindLock);
    if (catalogBindPending)
    {
        INT64 rootId = GetRootID(basePath, name, list, create);
        if (rootId != 0)
        {
            // The full path: base path, a separator, the name.
            std::u16string full = Text(basePath);
            if (name && *name)
                full = pathutil::JoinPath<char16_t>(std::move(full), name);
            // Network drives are mounted under their own mount points here;
            // a path is catalogued as it is named.
            std::u16string root = RootHolding(full);
            // Both sides lose their trailing slash before the comparison, so "/media/disk" and
            // "/media/disk/" are both recognised as the mount point itself.
            const std::u16string trimmed = pathutil::WithoutTrailingSlash(full);
            const std::u16string rootTrimmed = pathutil::WithoutTrailingSlash(root);
            std::u16string parentPath, ownName;
            if (trimmed != rootTrimmed)
            {
                // With "/media/disk/a/b" the parent is "/media/disk/a" and the name "b". For
                // "/pics" the slash is at 0, and an empty parent would be taken for a root below,
                // so "/" is used.
                auto slash = trimmed.find_last_of(u'/');
                parentPath = slash == 0 ? std::u16string(u"/") : trimmed.substr(0, slash);
                ownName = trimmed.substr(slash + 1);
            }
            else
            {
                ownName = kRootFolderRecordName;
            }
            // A record to be created gets a decided state, never 0: the one already known here,
            // else 1 if the entry says it is excluded, else 255.
            BYTE exclusion = 255;
            if (create)
            {
                const BYTE known = ExclusionNow();
                if (known == 1 || known == 255)
                    exclusion = known;
                else if (!entry.IsNull() && entry->IsExcluded(FALSE, TRUE))
                    exclusion = 1;
            }
            // Parent id 0 is reserved for the mount point's own record; any other folder needs a
            // parent with a nonzero id. Passing create on lets missing parents be created too.
            INT64 parentId = 0;
            if (!parentPath.empty())
            {
                DirEntryRefCountPtr parentEntry =
                    dataManager ? dataManager->GetDirEntry(parentPath.c_str()) : DirEntryRefCountPtr();
                if (parentEntry.IsNull() || !parentEntry->GetCatalogFolderID(&parentId, create) || parentId == 0)
                    return FALSE;
            }
            CEntryFolderRec found;
            if (!dataManager ||
                !dataManager->GetCatalogFolder(rootId, parentId, ownName.c_str(), create, exclusion, found))
                return FALSE;
            {
                // The lookup is finished before recordLock is taken, so readers of the record wait
                // only for this assignment.
                win32::SectionLock held(&recordLock);
                record = found;
            }
            catalogBindPending = FALSE;
        }
        else if (create)
        {
            catalogBindPending = FALSE;
        }
    }
    // Read while bindLock is still held; the caller's variable is written after its release.
    INT64 id = FolderIdNow();
    lock.Leave();
    if (folderId)
        *folderId = id;
    return TRUE;
}

// Never starts a binding: it gives 0 while one is pending, and waits if another thread is just
// making it.
INT64 CVirtualFolder::BoundFolderID()
{
    win32::SectionLock lock(&bindLock);
    return catalogBindPending ? 0 : FolderIdNow();
}

std::u16string CVirtualFolder::RootHolding(const std::u16string& full)
{
    // Network paths are answered from the text alone.
    if (full.size() > 2 && full[0] == u'/' && full[1] == u'/')
        return RootOf(full);
    // The version is read before the lookup. If a mount changes in between, the older version is
    // stored with the answer and the next call looks again.
    const std::uint64_t mounts = win32::MountTableVersion();
    if (rootMounts != mounts || rootAskedFor != full)
    {
        rootFound = RootOf(full);
        rootAskedFor = full;
        rootMounts = mounts;
    }
    return rootFound;
}

// Takes no bindLock itself; GetFolderID calls it with that lock held, which protects
// rootLookupPending and onNtfs.
INT64 CVirtualFolder::GetRootID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder* list, BOOL create)
{
    if (rootLookupPending && dataManager)
    {
        INT64 id = dataManager->GetRootIDForFolder(basePath, name, list, kind, create, &onNtfs);
        {
            win32::SectionLock held(&recordLock);
            record.rootId = id;
        }
        // A miss without create stays pending and is asked again; a miss with create is final, and
        // later calls return the stored 0.
        if (id != 0 || create)
            rootLookupPending = FALSE;
    }
    win32::SectionLock held(&recordLock);
    return record.rootId;
}

int CVirtualFolder::Browse(DirEntryRefCountPtr entry, CDirRefTable* table, void* filter, DWORD flags, void*)
{
    return dataManager ? dataManager->BrowseFolder(entry, table, filter, flags) : 0;
}

BOOL CVirtualFolder::HasSubfolders(DirEntryRefCountPtr, BOOL, BOOL, BOOL) { return FALSE; }
BOOL CVirtualFolder::IsRealFolder() { return TRUE; }
UINT CVirtualFolder::GetDriveType(const WCHAR*) { return 0; }

// An empty or null path leaves localPath as the caller set it, and the result is still TRUE.
BOOL CVirtualFolder::GetLocalPath(const WCHAR* path, CWideString& localPath, DWORD, int, void*)
{
    if (path && *path)
        localPath = path;
    return TRUE;
}

BOOL CVirtualFolder::SetExcluded(const WCHAR* path, BOOL exclude)
{
    // The catalog comes first: if it refuses, the state in memory stays and no change is
    // announced.
    if (!dataManager || !dataManager->SetCatalogFolderExclusion(FolderIdNow(), exclude ? 1 : 255))
        return FALSE;
    SetExcludedState(exclude);
    std::u16string full = Text(path);
    std::u16string root = RootOf(full);
    // Cut while the root still ends in '/', so the relative part has no leading slash:
    // "/media/disk/a/b" gives "a/b" and, after trimming, the root "/media/disk". For the root
    // itself it is empty.
    std::u16string relative = full.size() > root.size() ? full.substr(root.size()) : std::u16string();
    root = pathutil::WithoutTrailingSlash(std::move(root));
    // The exclusion is already stored at this point, so an overlong part skips only the
    // announcement.
    if (root.size() > MAX_PATH || relative.size() > MAX_PATH)
        return TRUE;
    dataManager->OnExclusionChanged(root.c_str(), relative.c_str(), exclude);
    return TRUE;
}

// Changes the record in memory alone and returns the stored state, 1 or 255, not a BOOL.
int CVirtualFolder::SetExcludedState(BOOL exclude)
{
    win32::SectionLock lock(&recordLock);
    record.exclusion = exclude ? 1 : 255;
    return record.exclusion;
}

// Needs a folder that is already bound; with id 0 it fails and doesn't try to bind.
BOOL CVirtualFolder::SetFolderFlag(BOOL on)
{
    const INT64 folderId = FolderIdNow();
    if (folderId == 0 || !dataManager)
        return FALSE;
    CEntryFolderRec stored;
    if (!dataManager->ReadCatalogFolder(folderId, stored))
        return FALSE;
    // Only the lowest bit changes: flags of 6 become 7 when switched on and 6 again when switched
    // off.
    stored.flags = on ? (stored.flags | 1u) : (stored.flags & ~1u);
    if (!dataManager->WriteCatalogFolder(stored))
        return FALSE;
    win32::SectionLock lock(&recordLock);
    record = stored;
    return TRUE;
}

BOOL CVirtualFolder::GetFolderFlag()
{
    win32::SectionLock lock(&recordLock);
    return (record.flags & 1u) ? TRUE : FALSE;
}

// The arguments go both ways: an unbound folder hands the caller's values back with FALSE,
// provided the key is at least 2. A null pointer is allowed for either.
BOOL CVirtualFolder::GetSortOrder(int* sortKey, int* reverse)
{
    BOOL result = FALSE;
    int key = sortKey ? *sortKey : -1;
    int rev = reverse ? *reverse : 0;
    {
        win32::SectionLock lock(&recordLock);
        if (record.folderId != 0)
        {
            key = static_cast<int>(record.sortKey);
            rev = record.sortReverse;
            result = TRUE;
        }
    }
    // Keys below 2 mean no order of its own, whether stored or passed in: they come back as -1,
    // not reversed, with FALSE.
    if (key < 2)
    {
        key = -1;
        rev = 0;
        result = FALSE;
    }
    if (sortKey)
        *sortKey = key;
    if (reverse)
        *reverse = rev;
    return result;
}

BOOL CVirtualFolder::SetSortOrder(int sortKey, int reverse)
{
    const INT64 folderId = FolderIdNow();
    if (folderId == 0 || !dataManager)
        return FALSE;
    CEntryFolderRec stored;
    if (!dataManager->ReadCatalogFolder(folderId, stored))
        return FALSE;
    // "No order", -1, is stored as 0, which GetSortOrder turns back into -1.
    stored.sortKey = static_cast<DWORD>(sortKey == -1 ? 0 : sortKey);
    // Just the low byte is kept, as a signed value: 1 stays 1, 255 is stored as -1 and 256 as 0.
    stored.sortReverse = static_cast<signed char>(reverse & 0xFF);
    if (!dataManager->WriteCatalogFolder(stored))
        return FALSE;
    win32::SectionLock lock(&recordLock);
    record = stored;
    return TRUE;
}

int CVirtualFolder::IsRootLevel() { return rootLevel; }
CWideString CVirtualFolder::GetArchiveItemPath() { return {}; }
CWideString CVirtualFolder::GetArchiveSourcePath() { return {}; }
CWideString CVirtualFolder::GetExtractionFolder() { return {}; }
CWideString CVirtualFolder::GetOuterExtractionFolder() { return {}; }
CWideString CVirtualFolder::GetArchiveKey() { return {}; }
AM_PlugIn* CVirtualFolder::GetArchivePlugIn() { return nullptr; }
int CVirtualFolder::ExtractItems(DirEntryRefCountPtr, const WCHAR*, DWORD, void*, void*) { return 0; }
BOOL CVirtualFolder::IsInArchiveOf(const WCHAR*, const WCHAR*) { return FALSE; }
DirEntryRefCountPtr CVirtualFolder::GetStorageEntry() { return {}; }
CWideString CVirtualFolder::GetPassword() { return {}; }
CWideString CVirtualFolder::GetItemPassword(DirEntryRefCountPtr) { return {}; }
void CVirtualFolder::SetPassword(const WCHAR*) {}
void CVirtualFolder::PromptNewPassword(HWND) {}
void CVirtualFolder::ClearPassword() {}
void CVirtualFolder::PromptPassword(HWND) {}
BOOL CVirtualFolder::HasPassword() { return FALSE; }
void CVirtualFolder::Relock() {}

BOOL CVirtualFolder::IsContainer() { return FALSE; }
BOOL CVirtualFolder::AllowsUpNavigation() { return TRUE; }
BOOL CVirtualFolder::CanWriteFiles() { return FALSE; }
BOOL CVirtualFolder::AcceptsDrops() { return FALSE; }
void CVirtualFolder::ReleaseCache() {}
void CVirtualFolder::Unlock(HWND) {}
void CVirtualFolder::Lock() {}
void CVirtualFolder::CreateStore(HWND) {}
BOOL CVirtualFolder::IsUnlocked() { return FALSE; }
void CVirtualFolder::DeleteStore() {}
CWideString CVirtualFolder::GetRestorePath(DirEntryRefCountPtr) { return {}; }
