// The folder object of an ordinary file-system folder (kind 2).
//
// It lists a folder's items as entries (hidden and system files included,
// "." and ".." left out), tells whether the folder has sub-folders (removable,
// network and optical drives are never enumerated for that), answers the
// capability questions (may files or folders be created here, may an item be
// renamed, deleted, copied, moved) and keeps the drive type of its volume.
// The two creation probes touch the disk once per folder object and keep
// their answer and message.
#pragma once

#include "Common/items/VirtualFolder.h"

#include <string>

class CFileFolder : public CVirtualFolder
{
public:
    // rootLevel: 1 for the top-level folders of the root folder.
    CFileFolder(int rootLevel, CDataManager* dataManager);
    ~CFileFolder() override;

    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing, DWORD flags,
                    IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL IsShellFolderItem(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL CanCreateFiles(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanExtractInto(WCHAR* message, int messageLength) override;
    BOOL CanCreateFolders(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanRename(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL CanDelete(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL SupportsFileOperations() override;
    BOOL CanCopy(IShellFolder* parent, const ItemIDListHolder* list) override;
    BOOL CanMove(IShellFolder* parent, const ItemIDListHolder* list) override;
    BOOL IsFixedMedia(const WCHAR* path) override;
    BOOL IsFileSystemItem(IShellFolder* parent, const ItemIDListHolder* list) override;
    BOOL IsExcludedFolder(DirEntryRefCountPtr folderEntry, CAsset* asset, const ItemIDListHolder* list,
                          BOOL known) override;
    void GetItemCapabilities(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path, BOOL* canDelete,
                             BOOL* canRename, BOOL* canMove, BOOL* canCopy, BOOL* isFileSystem) override;
    DWORD GetDropEffects() override;
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;
    UINT GetDriveType(const WCHAR* path) override;
    // The same, for a path already known to be no link (the item's listing
    // said so): only a mount point there leaves its holder's volume.
    UINT GetDriveType(const WCHAR* path, bool knownNotLink);
    // The drive type once read (0 before), and the type of the folder that
    // holds this one: the first read takes it, with no lookup, unless this
    // folder is a mount point or a link (which may lead to another volume).
    UINT GetKnownDriveType() const { return driveType.load(std::memory_order_acquire); }
    void TakeHoldersDriveType(UINT type);
    // Copy and move into the target path (or a folder shortcut's target),
    // the disk's files copied or renamed, archive members extracted; delete;
    // other kinds answer -5.
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, IShellFolder* parent) override;

private:
    // The shell attributes of the item a list names, as far as a file
    // system has them: copy, move, rename, delete, file system.
    DWORD ItemAttributes(const ItemIDListHolder* list);
    BOOL ListLibrary(DirEntryRefCountPtr folderEntry, CDirRefTable* table, IListingCancel* cancel);

    // The volume's drive type, read once (0 until then). The thumbnail fetcher
    // and the window thread ask at once; two first reads find the same type.
    static constexpr UINT kDriveTypeNotRead = 0;
    std::atomic<UINT> driveType{kDriveTypeNotRead};
    std::atomic<UINT> holdersDriveType{kDriveTypeNotRead};
    BOOL canCreateFiles = TRUE;
    BOOL fileProbePending = TRUE;
    BOOL canCreateFolders = TRUE;
    BOOL folderProbePending = TRUE;
    std::u16string folderProbeError;
    std::u16string fileProbeError;
    CRITICAL_SECTION enumLock;
};
