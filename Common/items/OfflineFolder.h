// The system's own containers that are no folders of the disk:
//  - CRootFolder (kind 5), the root above everything, listing the program's
//    data folder, the offline media, the private folders and the desktop;
//  - COfflineFolder (kind 3), the offline media: the discs catalogued while
//    inserted, kept in the catalog as folder roots of type "ShelfDisc", which
//    can be deleted from the catalog and renamed there;
//  - CShelfDisc (kind 4), one such disc: what the catalog holds of it;
//  - COnlineFolder (kind 9), the online storage: it lists nothing itself and
//    answers the capability and icon questions.
// The folder factory makes them by the kinds' rule (FolderFactory.h).
//
// Catalog calls go through the data manager (its root-record calls answer
// FALSE without a catalog); none is made while DirEntryLock is held.
#pragma once

#include "Common/items/VirtualFolder.h"

#include <vector>

class CRootFolder : public CVirtualFolder
{
public:
    explicit CRootFolder(CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_ROOT) {}
    // The fixed roots 2, 3, 4 and 5, in that order; TRUE.
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                    DWORD flags, IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL IsShellFolderItem(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL IsContainer() override { return TRUE; }
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return FALSE; }
    BOOL IsRealFolder() override { return FALSE; }
    BOOL AllowsUpNavigation() override { return FALSE; }
};

class COfflineFolder : public CVirtualFolder
{
public:
    // The file operations it runs (kinds of a request as folders read them).
    static constexpr int kDeleteDiscs = 3;
    static constexpr int kRenameDiscs = 4;
    // Results beside 0.
    static constexpr int kDeclined = -7;
    static constexpr int kRemoveFailed = -1;
    static constexpr int kRenameFailed = -11;
    static constexpr int kNotSupported = -5;
    // At most this many discs are listed when only sub-folders are asked.
    static constexpr int kSubFolderListLimit = 4;
    // GetEntries flag: sub-folders only (discs that browse as containers).
    static constexpr DWORD kSubFoldersOnly = 0x2;
    // The root's own display name, whose icon GetIcon gives.
    static constexpr const char16_t* kRootName = u"Offline Media";

    explicit COfflineFolder(CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_OFFLINE) {}
    ~COfflineFolder() override;

    // The entries of the catalog's "ShelfDisc" roots in catalog order; FALSE
    // when cancelled.
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                    DWORD flags, IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL IsShellFolderItem(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL IsContainer() override { return TRUE; }
    BOOL IsOfflineMedia() override { return TRUE; }
    BOOL CanDelete(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return FALSE; }
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;
    // Deletes discs from the catalog (after the question 17091, caption
    // 17051: no answers kDeclined) or renames them (the item's new name in
    // the request's target name); other kinds answer kNotSupported.
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, IShellFolder* parent) override;
    int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                     DirEntryRefCountPtr entry) override;
    // Only for the root itself (its display name kRootName); the icon stays
    // the folder's.
    HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                  DirEntryRefCountPtr entry) override;

private:
    int iconIndex = -1;
    HICON smallIcon = nullptr;
    HICON largeIcon = nullptr;
};

class CShelfDisc : public CVirtualFolder
{
public:
    CShelfDisc(int flag, CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_SHELFDISC), flag(flag) {}

    // What the catalog holds of the disc's folder: its sub-folders and its
    // catalogued files.
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                    DWORD flags, IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL IsShellFolderItem(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL IsOfflineMedia() override { return TRUE; }
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return FALSE; }
    BOOL CanCopy(IShellFolder*, const ItemIDListHolder*) override { return TRUE; }
    // The disc's files are not here: nothing opens but the catalog's
    // thumbnails, which the entries ask for themselves.
    Image* OpenEntryImage(IShellFolder*, DirEntryRefCountPtr, DWORD) override { return nullptr; }
    Image* OpenPathImage(const WCHAR*, DWORD) override { return nullptr; }
    BOOL FileExists(const WCHAR*) override { return FALSE; }
    BOOL GetLocalPath(const WCHAR*, CWideString&, DWORD, int, void*) override { return FALSE; }
    // The disc's catalog folder: the root's folder record of the disc's
    // ShelfDisc root (name "/") or the record below it, never created.
    BOOL GetFolderID(const WCHAR* basePath, const WCHAR* name, const ItemIDListHolder* list,
                     DirEntryRefCountPtr entry, INT64* folderId, BOOL create) override;
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;

private:
    int flag;
};

class COnlineFolder : public CVirtualFolder
{
public:
    COnlineFolder(int flag, CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_ONLINE), flag(flag) {}

    BOOL GetEntries(DirEntryRefCountPtr, CDirRefTable*, int, BOOL, DWORD, IListingCancel*, BOOL) override
    {
        return FALSE;
    }
    BOOL IsOnline() override { return TRUE; }
    BOOL CanWriteFiles() override { return TRUE; }
    BOOL CanExtractInto(WCHAR*, int) override { return FALSE; }
    BOOL CanCreateFiles(const WCHAR*, WCHAR*, int) override { return TRUE; }
    BOOL CanCreateFolders(const WCHAR*, WCHAR*, int) override { return TRUE; }
    BOOL CanRename(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL CanDelete(IShellFolder*, const ItemIDListHolder*, const WCHAR*) override { return TRUE; }
    BOOL SupportsFileOperations() override { return TRUE; }
    BOOL AcceptsDrops() override { return TRUE; }
    BOOL CanCopy(IShellFolder*, const ItemIDListHolder*) override { return TRUE; }
    BOOL CanMove(IShellFolder*, const ItemIDListHolder*) override { return TRUE; }
    // No byte stream for an online item.
    Image* OpenEntryImage(IShellFolder*, DirEntryRefCountPtr, DWORD) override { return nullptr; }
    BOOL HasSubfolders(DirEntryRefCountPtr, BOOL, BOOL, BOOL) override { return FALSE; }
    // Icons by the item's name (a folder's or a file's of its type).
    int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                     DirEntryRefCountPtr entry) override;
    HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                  DirEntryRefCountPtr entry) override;

private:
    int flag;
};
