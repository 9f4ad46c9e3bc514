// The folder object of a container entry: the base of every folder kind.
//
// A container entry (a folder, a drive, an archive opened as a folder, one of
// the fixed roots) holds a handle to its folder object and forwards to it
// every question whose answer depends on the kind of container: listing,
// icons, capability tests, file operations, and the folder's catalog record.
// The folder factory keeps one folder object per container and hands copies
// of its handle to every entry of that container; a folder object never
// points back to its entries.
//
// Folder kinds: 1 archive, 2 file system, 3 offline media, 4 shelf disc,
// 5 root, 6 null, 7 private-folder root, 8 private archive, 9 online.
//
// Result conventions callers test for: -5 "not supported by this kind of
// folder" (file and archive operations), -1 "no icon", otherwise 0/FALSE or
// an empty text or handle. No operation of the base shows a message.
//
// Entry arguments are handles taken by value and released before return.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/RefCountPtr.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/FolderRecords.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>

class CAsset;
class CDataManager;
class CDirRefTable;
class CFileOperation;
struct FileOperationHostRecord;
class Image;
class AM_PlugIn;
struct ItemIDListHolder;
struct IShellFolder;

// Asked between the items of a listing whether it should stop; the
// browse-and-scan manager's job answers it.
class IListingCancel
{
public:
    virtual ~IListingCancel() = default;
    virtual BOOL IsCancelled() = 0;
};

class CVirtualFolder
{
public:
    CVirtualFolder(CDataManager* dataManager, int kind);
    virtual ~CVirtualFolder();
    CVirtualFolder(const CVirtualFolder&) = delete;
    CVirtualFolder& operator=(const CVirtualFolder&) = delete;

    virtual int GetKind() const { return kind; }
    CDataManager* GetDataManager() const { return dataManager; }

    // ---- the operations, in slot order -----------------------------------------------
    virtual void SetPath(const WCHAR* path);
    virtual BOOL RenameInCatalog(const WCHAR* newName);
    virtual void Close();
    // Appends the container's items to table; FALSE when cancelled or when the
    // listing cannot run. The base lists nothing and answers FALSE.
    virtual BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                            DWORD flags, IListingCancel* cancel, BOOL firstFourPictures);
    virtual BOOL IsShellFolderItem(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path);
    virtual BOOL IsOfflineMedia();
    virtual BOOL IsOnline();
    virtual int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                             DirEntryRefCountPtr entry);
    virtual HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                          DirEntryRefCountPtr entry);
    virtual BOOL FileExists(const WCHAR* path);
    virtual int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath,
                                     const ItemIDListHolder* list, DirEntryRefCountPtr entry, IShellFolder* parent);
    virtual BOOL CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists);
    virtual int RenameItem(DirEntryRefCountPtr entry, const WCHAR* newName, const WCHAR* newPath, DWORD flags);
    // The host record (may be null) carries the caller's confirmation,
    // progress and the lists of added and replaced files.
    virtual int DeleteItems(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, void* window,
                            FileOperationHostRecord* host, void* progress);
    virtual int AddItem(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, FileOperationHostRecord* host);
    virtual void CommitItemChange(DirEntryRefCountPtr entry);
    virtual void ReplaceItem(DirEntryRefCountPtr archiveEntry, DirEntryRefCountPtr changedEntry);
    virtual BOOL CanCreateFiles(const WCHAR* folderPath, WCHAR* message, int messageLength);
    virtual BOOL CanExtractInto(WCHAR* message, int messageLength);
    virtual BOOL CanCreateFolders(const WCHAR* folderPath, WCHAR* message, int messageLength);
    virtual BOOL CanRename(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path);
    virtual BOOL CanDelete(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path);
    virtual BOOL SupportsFileOperations();
    virtual BOOL CanCopy(IShellFolder* parent, const ItemIDListHolder* list);
    virtual BOOL CanMove(IShellFolder* parent, const ItemIDListHolder* list);
    virtual BOOL IsFixedMedia(const WCHAR* path);
    virtual BOOL IsFileSystemItem(IShellFolder* parent, const ItemIDListHolder* list);
    virtual BOOL IsExcludedFolder(DirEntryRefCountPtr folderEntry, CAsset* asset, const ItemIDListHolder* list,
                                  BOOL known);
    virtual void GetItemCapabilities(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path,
                                     BOOL* canDelete, BOOL* canRename, BOOL* canMove, BOOL* canCopy,
                                     BOOL* isFileSystem);
    virtual DWORD GetDropEffects();
    virtual BOOL IsLink(const ItemIDListHolder* list, DirEntryRefCountPtr entry);
    virtual DirEntryRefCountPtr ResolveFolderLink(IShellFolder* parent, const ItemIDListHolder* list,
                                                  DirEntryRefCountPtr entry);
    virtual Image* OpenEntryImage(IShellFolder* parent, DirEntryRefCountPtr entry, DWORD flags);
    virtual Image* OpenPathImage(const WCHAR* path, DWORD flags);
    virtual BOOL GetFolderID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, INT64* folderId, BOOL create);
    // The catalog folder's id once GetFolderID has bound the folder to its
    // row, without the paths it needs for that; 0 before, or with no row.
    INT64 BoundFolderID();
    virtual INT64 GetRootID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder* list, BOOL create);
    virtual int Browse(DirEntryRefCountPtr entry, CDirRefTable* table, void* filter, DWORD flags, void* arg);
    virtual BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                               BOOL useCatalogCache);
    virtual BOOL IsRealFolder();
    virtual UINT GetDriveType(const WCHAR* path);
    virtual BOOL GetLocalPath(const WCHAR* path, CWideString& localPath, DWORD flags, int progressValue,
                              void* progress);
    virtual BOOL SetExcluded(const WCHAR* path, BOOL exclude);
    virtual int SetExcludedState(BOOL exclude);
    virtual BOOL SetFolderFlag(BOOL on);
    virtual BOOL GetFolderFlag();
    virtual BOOL GetSortOrder(int* sortKey, int* reverse);
    virtual BOOL SetSortOrder(int sortKey, int reverse);
    virtual int IsRootLevel();
    virtual CWideString GetArchiveItemPath();
    virtual CWideString GetArchiveSourcePath();
    virtual CWideString GetExtractionFolder();
    virtual CWideString GetOuterExtractionFolder();
    virtual CWideString GetArchiveKey();
    virtual AM_PlugIn* GetArchivePlugIn();
    virtual int ExtractItems(DirEntryRefCountPtr entry, const WCHAR* destination, DWORD flags, void* window,
                             void* progress);
    virtual BOOL IsInArchiveOf(const WCHAR* path, const WCHAR* otherPath);
    virtual DirEntryRefCountPtr GetStorageEntry();
    virtual CWideString GetPassword();
    virtual CWideString GetItemPassword(DirEntryRefCountPtr entry);
    virtual void SetPassword(const WCHAR* password);
    virtual void PromptNewPassword(HWND window);
    virtual void ClearPassword();
    virtual void PromptPassword(HWND window);
    virtual BOOL HasPassword();
    virtual void Relock();

    // ---- the system's own containers (offline media, online storage, the
    // private folders) ----------------------------------------------------
    // Whether the folder lists items of its own (root, offline, private: 1).
    virtual BOOL IsContainer();
    // Whether "Up" leads out of the folder's items (the root's do not).
    virtual BOOL AllowsUpNavigation();
    virtual BOOL CanWriteFiles();
    virtual BOOL AcceptsDrops();
    // Lets go of what the folder keeps open (the private archives' files).
    virtual void ReleaseCache();
    // The private folders: unlocking with the user's password, locking
    // (the password wiped), new private folders, and the whole store
    // deleted; whether it is unlocked.
    virtual void Unlock(HWND owner);
    virtual void Lock();
    virtual void CreateStore(HWND owner);
    virtual BOOL IsUnlocked();
    virtual void DeleteStore();
    // Where an item of the private folders came from ("" for others).
    virtual CWideString GetRestorePath(DirEntryRefCountPtr entry);

    // A copy of the record as last read or written (for the owner's tests and
    // the sub-folder cache of the file-system folder).
    CEntryFolderRec GetRecord() const;

protected:
    CDataManager* dataManager;
    CEntryFolderRec record;
    BOOL rootLookupPending = TRUE;
    BOOL catalogBindPending = TRUE;
    CRITICAL_SECTION bindLock;
    // Guards the record alone: the thumbnail fetcher and the window thread
    // read and write it at once. Nothing else is taken while it is held (it
    // nests inside bindLock and every other lock).
    mutable CRITICAL_SECTION recordLock;

private:
    BYTE ExclusionNow() const;
    INT64 FolderIdNow() const;
    // The mount point holding `full`, kept while the mount table stays (a
    // folder that cannot bind yet asks at every call). Under bindLock.
    std::u16string RootHolding(const std::u16string& full);
    std::u16string rootAskedFor, rootFound;
    std::uint64_t rootMounts = 0;

protected:
    int kind;
    int rootLevel = 0;
    int onNtfs = 0;
};

using CVirtualFolderPtr = RefCountPtr<CVirtualFolder>;
// The handle of a folder object (shared by the factory and its entries).
using FolderRef = CVirtualFolderPtr;

// The placeholder container of entries that have no container class of
// their own (kind 6; the shell-namespace roots Computer, Network and
// Libraries among them): it lists nothing, without failing, and is no real
// folder.
class CNullFolder : public CVirtualFolder
{
public:
    static constexpr int kKind = 6;
    explicit CNullFolder(CDataManager* dataManager) : CVirtualFolder(dataManager, kKind) {}
    BOOL GetEntries(DirEntryRefCountPtr, CDirRefTable*, int, BOOL, DWORD, IListingCancel*, BOOL) override
    {
        return TRUE;
    }
    BOOL IsRealFolder() override { return FALSE; }
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return FALSE; }
};

// The folder kinds (the kind code every folder object carries).
enum FolderKind : int
{
    FOLDER_INVALID = 0,
    FOLDER_ARCHIVE = 1,
    FOLDER_FILE = 2,
    FOLDER_OFFLINE = 3,
    FOLDER_SHELFDISC = 4,
    FOLDER_ROOT = 5,
    FOLDER_NULL = 6,
    FOLDER_PRIVATE_ROOT = 7,
    FOLDER_PRIVATE_ARCHIVE = 8,
    FOLDER_ONLINE = 9,
};
