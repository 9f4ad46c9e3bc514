// The private folders: folders whose contents live in zip archives
// enciphered with the user's password (AES-256, through the zip archive
// plug-in "AM_Zip.lpx") and are shown only once the password is given.
//
// On disc (the data folder "$XDG_DATA_HOME/Vor Systems/data/"):
//   <data>/1/, <data>/2/ ...   one store per password, numbered from 1 up
//     Restore.zip              "Restore.txt" (empty: opening it proves the
//                              password) and one restore record per archive,
//                              "<n>.zip.txt", the folder its items came from
//                              in UTF-8
//     0.zip, 1.zip ...         the private archives, each holding one top
//                              folder, numbered from 0, gaps filled first
//
// The password lives only in memory while the folders are unlocked: in the
// root (CSecretText, wiped when it goes), in the records handed to the
// plug-in for the length of one call (wiped after), and in the archive
// folders' password cache, which Lock empties. It is never written to disc,
// to the registry or to a log.
//
// Prompts are host services (the folder trees' dialogs); until they are
// installed every prompt answers "cancelled". The questions after a wrong
// password (17295/17296) and a password already in use (17290/17291) are
// message boxes.
//
// Threads: the root is unlocked, locked and given new stores on the windows'
// thread; browse threads list it. The password and the store path are
// guarded by the root's own lock, a leaf lock.
#pragma once

#include "Common/foundation/SecretText.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/DirEntry.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Sync.h"

#include <functional>
#include <string>

class AM_PlugIn;
class CFileOperation;

// What the folder trees' dialogs answer. An empty password means the user
// cancelled.
struct PrivateFolderPrompts
{
    // The password of the private folders; createNew when the user asked for
    // new private folders instead.
    std::function<void(CSecretText& password, bool& createNew, HWND owner)> askPassword;
    // The password of new private folders.
    std::function<void(CSecretText& password, HWND owner)> askNewPassword;
};
// Replaces the prompts; returns the previous ones. Empty members cancel.
PrivateFolderPrompts SetPrivateFolderPrompts(PrivateFolderPrompts prompts);

// Results of the private root's operations beside 0.
enum PrivateFolderResult : int
{
    PRIVATE_NOT_SUPPORTED = -5, // no zip plug-in, locked, or a kind it does not run
    PRIVATE_ARCHIVE_FAILED = -10,
    PRIVATE_BAD_NAME = -18,     // a name with one of *?"<>| (names go to the plug-in as UTF-8)
    PRIVATE_ARCHIVE_DELETED = 251,
};

class CPrivateFolderRoot : public CVirtualFolder
{
public:
    static constexpr DWORD kZipFormat = 0x50495A; // "ZIP"
    static constexpr const char16_t* kRestoreArchive = u"Restore.zip";
    static constexpr const char* kRestoreProof = "Restore.txt";

    explicit CPrivateFolderRoot(CDataManager* dataManager);
    ~CPrivateFolderRoot() override;

    // ---- the stores ----
    DirEntryRefCountPtr GetStorageEntry() override;
    CWideString GetPassword() override;
    // Asks for the password until a store opens with it, the user makes new
    // private folders, or cancels; nothing while unlocked.
    void Unlock(HWND owner) override;
    // Forgets the password and the store (wiped), and has every private
    // archive folder let go of its archive and its password.
    void Lock() override;
    // New private folders: asks for a new password (one a store opens with
    // already is refused) and makes a store for it.
    void CreateStore(HWND owner) override;
    BOOL IsUnlocked() override;
    // Deletes the unlocked store with everything in it, silently.
    void DeleteStore() override;
    // The store of a password: the folder whose "Restore.zip" yields
    // "Restore.txt" with it; empty when none does.
    std::u16string FindStore(const CSecretText& password);
    // Makes the next numbered store for the password; true when it was made.
    bool CreateNewStore(const CSecretText& password, std::u16string& storeFolder);
    // The data folder, made when missing, its entry excluded from the
    // catalog (once per object).
    void PrepareDataFolder();
    const std::u16string& GetDataFolder();
    std::u16string GetStoreFolder();
    // The restore record of an archive ("<archive>.txt" in the store's
    // "Restore.zip"): written (replacing one there), or with write false only
    // the store opened as a test; read ("" when absent).
    bool WriteRestoreRecord(const std::u16string& archiveName, const std::u16string& text, bool write);
    std::u16string ReadRestoreRecord(const std::u16string& archiveName);

    // ---- the contents ----
    // The folders of the unlocked store's archives; nothing while locked.
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                    DWORD flags, IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL FileExists(const WCHAR* path) override;
    // Copies and moves items in (each into the archive that holds a folder
    // of its name, else a new one); a delete of a private archive's last item
    // deletes the archive (PRIVATE_ARCHIVE_DELETED).
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, IShellFolder* parent) override;
    // A new private folder directly below the root: a new archive holding a
    // folder of that name; the path becomes the folder's path in the archive.
    BOOL CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists) override;
    BOOL CanWriteFiles() override { return TRUE; }
    BOOL CanCreateFiles(const WCHAR*, WCHAR*, int) override { return TRUE; }
    BOOL CanCreateFolders(const WCHAR*, WCHAR*, int) override { return TRUE; }
    BOOL SupportsFileOperations() override { return TRUE; }
    BOOL AcceptsDrops() override { return TRUE; }
    BOOL IsContainer() override { return TRUE; }
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return TRUE; }
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;
    CWideString GetRestorePath(DirEntryRefCountPtr entry) override;
    int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                     DirEntryRefCountPtr entry) override;
    HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                  DirEntryRefCountPtr entry) override;
    BOOL HasPassword() override { return IsUnlocked(); }
    void ClearPassword() override { Lock(); }
    void PromptPassword(HWND window) override { Unlock(window); }
    void PromptNewPassword(HWND window) override { CreateStore(window); }

    // The archive that holds a path (a display path below the root's name,
    // or a path in the store), or an empty handle.
    DirEntryRefCountPtr FindArchiveForPath(const std::u16string& path);
    // A new archive "<n>.zip" (the lowest free number, 0 first), its restore
    // record the moved entry's folder when one is given. 0, or a result above.
    int CreateArchive(const DirEntryRefCountPtr& movedIn, std::u16string& archivePath);
    // Moves one item (and its companions) in.
    int MoveIntoPrivate(const DirEntryRefCountPtr& item, CFileOperation& operation, int index);
    // The root's display name (text 17222).
    const std::u16string& GetRootName() const { return rootName; }

private:
    AM_PlugIn* ZipPlugIn() const;
    DirEntryRefCountPtr RootEntry() const;
    // The password as the plug-in takes it (UTF-8), into a record's buffer.
    void CopyPassword(char* buffer, std::size_t size);
    // Copies of the password and the store folder, taken under the lock.
    void TakeStoreAndPassword(CSecretText& key, std::u16string& store) const;
    bool UnlockWith(const CSecretText& password);
    // The private entry of an archive just made in the store.
    DirEntryRefCountPtr FindArchiveForNewFile(const std::u16string& archivePath);

    mutable CRITICAL_SECTION stateLock;
    bool initialised = false;
    int iconIndex = -1;
    HICON smallIcon = nullptr;
    HICON largeIcon = nullptr;
    std::u16string dataFolder;
    CSecretText password;
    std::u16string storeFolder;
    std::u16string rootName;
};

// An archive of the private folders (kind 8): every operation goes to the
// archive folder it reads through (0, FALSE or empty without one). Members
// it adds are enciphered (AES-256) with the private folders' password.
class CPrivateArchiveFolder : public CVirtualFolder
{
public:
    explicit CPrivateArchiveFolder(CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_PRIVATE_ARCHIVE) {}
    void SetArchive(const FolderRef& archive) { inner = archive; }
    const FolderRef& GetArchive() const { return inner; }

    void SetPath(const WCHAR* path) override;
    void Close() override;
    // Lets go of the archive and forgets its password (Lock).
    void ReleaseCache() override;
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing,
                    DWORD flags, IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL FileExists(const WCHAR* path) override;
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, IShellFolder* parent) override;
    BOOL CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists) override;
    int RenameItem(DirEntryRefCountPtr entry, const WCHAR* newName, const WCHAR* newPath, DWORD flags) override;
    int DeleteItems(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, void* window,
                    FileOperationHostRecord* host, void* progress) override;
    int AddItem(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, FileOperationHostRecord* host) override;
    void CommitItemChange(DirEntryRefCountPtr entry) override;
    void ReplaceItem(DirEntryRefCountPtr archiveEntry, DirEntryRefCountPtr changedEntry) override;
    BOOL CanCreateFiles(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanCreateFolders(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanRename(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL CanDelete(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL SupportsFileOperations() override;
    BOOL CanCopy(IShellFolder* parent, const ItemIDListHolder* list) override;
    BOOL CanMove(IShellFolder* parent, const ItemIDListHolder* list) override;
    BOOL IsExcludedFolder(DirEntryRefCountPtr, CAsset*, const ItemIDListHolder*, BOOL) override { return TRUE; }
    Image* OpenEntryImage(IShellFolder* parent, DirEntryRefCountPtr entry, DWORD flags) override;
    Image* OpenPathImage(const WCHAR* path, DWORD flags) override;
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;
    BOOL GetLocalPath(const WCHAR* path, CWideString& localPath, DWORD flags, int progressValue,
                      void* progress) override;
    CWideString GetArchiveItemPath() override;
    CWideString GetArchiveSourcePath() override;
    CWideString GetExtractionFolder() override;
    CWideString GetOuterExtractionFolder() override;
    CWideString GetArchiveKey() override;
    AM_PlugIn* GetArchivePlugIn() override;
    int ExtractItems(DirEntryRefCountPtr entry, const WCHAR* destination, DWORD flags, void* window,
                     void* progress) override;
    BOOL IsInArchiveOf(const WCHAR* path, const WCHAR* otherPath) override;
    CWideString GetPassword() override;
    CWideString GetItemPassword(DirEntryRefCountPtr entry) override;
    void SetPassword(const WCHAR* password) override;
    BOOL HasPassword() override;
    int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                     DirEntryRefCountPtr entry) override;
    HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                  DirEntryRefCountPtr entry) override;

private:
    CArchiveFolder* Archive() const { return static_cast<CArchiveFolder*>(inner.Get()); }
    // Gives the archive the private folders' password when it has none.
    void TakeRootPassword();
    FolderRef inner;
};

// The entry of a private archive in the store or of an item inside one.
class CPrivateFolderDirEntry : public CDirEntry
{
public:
    using CDirEntry::CDirEntry;
    // Called once after the factory cached it.
    void FinishSetup();
    BOOL IsPrivateEntry() const override { return TRUE; }
    // Binds the private-archive folder object (the factory's private
    // variant), which takes the private folders' password.
    BOOL EnsureFolder() override;
};
