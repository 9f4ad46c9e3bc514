// The directory entry: one item of any kind behind a DirEntryRefCountPtr.
//
// A file, folder, drive or root item, device item, URL or disc item. The
// entry is a thin cached front: file and catalog facts live in its asset
// (CAsset), the children of a container in its folder object
// (CVirtualFolder, bound on first use by EnsureFolder). The entry adds its
// unique id, its kind, its parent, the cached display name and icons, and the
// shortcut target, to which shortcuts forward when asked to follow.
//
// Kinds: 0 ordinary items; the fixed roots 1 Desktop, 2 Computer, 3 Network,
// 4 the root of everything, 5 offline media, 6 data folder, 7 Documents,
// 8 private folders, 9 profile, 10 Pictures, 11 public desktop, 12 public
// documents, 13 online storage, 14 Libraries.
//
// Entries are made with new and wrapped at once in a DirEntryRefCountPtr,
// whose last release deletes them; never delete one directly.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/ItemIDList.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/items/VirtualFolder.h"
#include "Common/plugins/IDirEntry.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <string>

class AM_PlugIn;
class CDIBPtr;
class CDataManager;
class CDirRefTable;
class CFileOperation;
class CRefCountBase;
class IImage;
class Image;
struct FileOperationHostRecord;
struct IShellFolder;

class CDirEntry : public IDirEntry
{
public:
    // Kind and root tag given.
    CDirEntry(const CAssetPtr& asset, ItemIDListHolder* itemIDList, const DirEntryRefCountPtr& parent,
              CDataManager* dataManager, LONG rootTag, int kind, CRITICAL_SECTION* sharedLock);
    // Kind 0, root tag from the parent.
    CDirEntry(const CAssetPtr& asset, ItemIDListHolder* itemIDList, const DirEntryRefCountPtr& parent,
              CDataManager* dataManager, CRITICAL_SECTION* sharedLock);
    ~CDirEntry() override;
    CDirEntry(const CDirEntry&) = delete;
    CDirEntry& operator=(const CDirEntry&) = delete;

    // ---- IDirEntry ---------------------------------------------------------
    LONG GetUniqueID() const override { return uniqueID; }
    BOOL IsFolder(BOOL includeArchives, BOOL followShortcut, BOOL resolve) override;
    CWideString GetPath(BOOL followShortcut) override;
    CWideString GetAssetName() override;
    void SetPath(const WCHAR* path) override;
    LONG GetRootTag() const override { return rootTag; }
    CWideString GetDisplayName() override;
    int GetSortPosition(int loadPolicy) override;
    int GetCustomPosition() override;
    BOOL GetModifiedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetCreatedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetAccessedTime(FILETIME* out, int loadPolicy) override;
    BOOL GetFileSize(double* out, int loadPolicy) override;
    BOOL GetImageWidth(int* out, int loadPolicy) override;
    BOOL GetImageHeight(int* out, int loadPolicy) override;
    BOOL GetBitsPerPixel(int* out, int loadPolicy) override;
    BOOL GetPageCount(int* out, int loadPolicy) override;
    BOOL GetImageType(DWORD* out, int loadPolicy) override;
    BOOL GetRating(int* out, int loadPolicy) override;
    BOOL HasRating(int loadPolicy) override;
    BOOL UsesCatalogData() override;
    CWideString GetFileName() override;
    CWideString GetFolderPath() override;
    CWideString GetDimensionsText(int loadPolicy) override;
    CWideString GetTypeName() override;
    BOOL GetLocalPath(CWideString& out, DWORD flags) override;
    HICON GetIcon(BOOL large, BOOL skipShortcut) override;
    int GetIconIndex(BOOL openState, BOOL skipShortcut) override;
    BOOL GetPathBuffer(WCHAR* buffer) override;
    BOOL IsRootPath() override;
    BOOL IsFile() override;
    BOOL IsShortcut() override;
    BOOL IsHidden(int loadPolicy) override;
    BOOL IsReadOnly(int loadPolicy) override;
    BOOL IsContainerKind() const override;
    BOOL IsUnderDesktop() override;
    BOOL IsUnderDocuments() override;
    BOOL IsUnderComputer() override;
    BOOL IsUnderNetwork() override;
    CWideString GetDisplayPath() override;

    // ---- kind tests ----------------------------------------------------------
    int GetKind() const { return kind; }
    BOOL IsDesktopEntry() const { return kind == 1; }
    BOOL IsComputerEntry() const { return kind == 2; }
    BOOL IsNetworkEntry() const { return kind == 3; }
    BOOL IsRootOfAllEntry() const { return kind == 4; }
    BOOL IsOfflineMediaEntry() const { return kind == 5; }
    BOOL IsDataFolderEntry() const { return kind == 6; }
    BOOL IsDocumentsEntry() const { return kind == 7; }
    BOOL IsPrivateFoldersEntry() const { return kind == 8; }
    BOOL IsProfileEntry() const { return kind == 9; }
    BOOL IsPicturesEntry() const { return kind == 10; }
    BOOL IsOnlineRootEntry() const { return kind == 13; }
    BOOL IsLibrariesEntry() const { return kind == 14; }
    virtual BOOL IsLibrary();
    virtual BOOL IsOrdinaryLocation();

    // Text 17092 when wider than high, else 17093; empty without dimensions.
    virtual CWideString GetOrientationText(int loadPolicy);
    // The size in kilobytes, rounded up, placed into text 17232 at its "%s"
    // (the bare number when the text has none).
    virtual CWideString GetFileSizeText(int loadPolicy);
    // The system file copy; an existing target is replaced.
    virtual BOOL CopyFileTo(const WCHAR* newPath);
    virtual BOOL SetReadOnly(BOOL readOnly);
    virtual BOOL SetHidden(BOOL hidden);

    // ---- identity and catalog -------------------------------------------------
    virtual LONG GetAssetUniqueID();
    virtual INT64 GetAssetID(int mode);
    virtual BOOL IsSameEntry(const DirEntryRefCountPtr& other);
    virtual BOOL HasSameAsset(const DirEntryRefCountPtr& other);
    virtual CDataManager* GetDataManager();
    CDataManager* GetAssetDataManager() { return GetDataManager(); }
    virtual CEntryAssetRec* LockAssetRecord();
    virtual void UnlockAssetRecord();
    CAsset* GetAsset() const { return asset.Get(); }

    // ---- tree ------------------------------------------------------------------
    virtual void GetParent(DirEntryRefCountPtr& out, BOOL followShortcut);
    virtual void SetParent(const DirEntryRefCountPtr& parent);
    virtual void GetRealParent(DirEntryRefCountPtr& realEntry, DirEntryRefCountPtr& realParent);
    virtual CWideString GetAssetFolderPath();

    // ---- names and positions -----------------------------------------------------
    virtual void SetDisplayName(const WCHAR* name);
    virtual void SetSortPosition(int position);
    virtual void SetCustomPosition(int position);
    virtual void ClearCustomPosition();
    virtual void Rename(const WCHAR* newName, const WCHAR* newPath, ItemIDListHolder* newItemIDList);

    // ---- values ---------------------------------------------------------------------
    // Field 4 is the display name; a shortcut answers fields below 7 and
    // above 14 with its target's value.
    virtual BOOL GetMetadataValue(int field, MetadataValue& value, int loadPolicy, int followMode);
    virtual BOOL NewMetadataValue(int field, MetadataValue** out, int loadPolicy, int followMode);
    // Stores a value in the record (a shortcut's target's for fields below
    // 7 and above 14). writeFlags 2: the value came from the file and is not
    // to be written back; ownKind: it is of the system's own kind.
    virtual void SetMetadataValue(int field, const MetadataValue& value, int writeFlags, int ownKind);
    // Forgets a stored value, so that the field reads as unknown again.
    virtual void ClearMetadataValue(int field);
    static void FreeMetadataValue(MetadataValue* value) { delete value; }

    // ---- shortcuts ---------------------------------------------------------------------
    virtual void GetShortcutTarget(DirEntryRefCountPtr& out, BOOL reResolve, BOOL cachedOnly);
    virtual BOOL Exists(BOOL recheck, BOOL followShortcut);
    // Name of the item's icon in the icon theme (a shortcut: its target's).
    virtual CWideString GetIconName();

    // ---- companion file and develop settings (a shortcut asks its target) ----
    // Whether the XMP companion exists (looked for afresh with recheck).
    virtual BOOL HasXmpSidecar(BOOL recheck);
    // The companion's path: a RAW file's path with ".xmp" for its extension,
    // an XMP file's own path, any other path with ".xmp" appended.
    virtual CWideString GetXmpSidecarPath(BOOL followShortcut);
    // The data manager's entry for the companion path (empty without one).
    virtual DirEntryRefCountPtr GetXmpSidecarEntry(BOOL followShortcut);
    // The file's extension is "xmp".
    virtual BOOL IsXmpFile();
    virtual BOOL IsRaw();
    // Not RAW and a decoder plug-in takes the extension.
    virtual BOOL HasDecoderForExtension();
    // The develop text of a file its own decoder opens, and the stored
    // develop settings of one that needs developing (both the file's
    // develop-settings text; empty when it has none).
    virtual CWideString GetDevelopText(int access);
    virtual CWideString GetAssetPolicyText(int access);
    // The developed output: a file of the entry's name in the developed
    // sub-folder of its folder (".jpg" appended unless canOpen says the file
    // opens with a decoder of its own). It counts only while the developed
    // feature (switch 3) is on and the file's RPP-used flag (field 30) is
    // set.
    virtual BOOL HasDevelopedOutput(BOOL canOpen);
    // Its path when it exists, else empty.
    virtual CWideString GetDevelopedOutputPath(BOOL canOpen);
    // An image over it, owned by the caller; null when there is none.
    virtual Image* OpenDevelopedImage(BOOL canOpen);

    // ---- what the thumbnail cache asks (a shortcut asks its target) -----------------
    // Excluded from the catalog: a container by its own folder, any other
    // item by its parent's; the computer, network and libraries entries never.
    virtual BOOL IsExcludedFromCatalog(BOOL known, BOOL useParent);
    // Whether the catalog may keep the item's thumbnail: never for an item
    // excluded from it; with a data manager made with option 0 also not for a
    // folder, nor for an item whose folder keeps no catalog records.
    virtual BOOL CanCatalogThumbnail();
    // The one test of whether an entry is a picture, asked by every list:
    // not a folder, and the catalog record marks an image (when it knows the
    // file's type, which a scan that found no picture also records) or else
    // a decoder plug-in takes the extension, the camera-raw decoder's
    // included.
    virtual BOOL IsImage();
    // A new image of the item's file for a thumbnail decode, owned by the
    // caller: through the parent's folder (an archive member) or else the
    // file on disk; null when there is none. flags: the folder's open flags.
    Image* OpenImage(DWORD flags) override;
    // A file its own decoder opens is its own rendition: no develop settings
    // or developed output stand in for it in a thumbnail.
    virtual BOOL HasOwnRendition();
    // The developed output standing in for the file, and an image over it
    // (owned by the caller; null when there is none).
    virtual BOOL HasDevelopedImage();
    virtual Image* GetDevelopedImage();
    // The file's develop-settings text (empty when it has none).
    virtual CWideString GetDevelopSettings();
    // Whether the decoder of the last thumbnail left the orientation to the
    // program (FALSE until a decode tells).
    virtual void SetNeedsRotation(BOOL value);
    BOOL GetNeedsRotation() const { return needsRotation; }

    // ---- folder binding ----------------------------------------------------------------------
    virtual BOOL EnsureFolder();
    virtual BOOL HasNoFolder();
    virtual int GetFolderKind();
    virtual BOOL IsArchiveFolder(BOOL followShortcut);
    virtual BOOL IsArchiveFile();
    virtual BOOL HasSubfolders();
    // The folder's exclusion from the catalog (its folder object decides).
    virtual BOOL IsExcluded(BOOL known, BOOL useParent);
    // Whether the entry's location refuses catalog reads and writes for the
    // items it holds: an excluded folder; never for the entries that show
    // computer, the network and the libraries.
    virtual BOOL IsCatalogVetoed();
    // The catalog folder id of a container entry (0 when it has no catalog
    // record); FALSE when the binding failed.
    virtual BOOL GetCatalogFolderID(INT64* folderId, BOOL create);
    // The folder object; an empty handle for an entry that is no container.
    CVirtualFolderPtr GetFolder();
    BOOL IsExcludedFolder(BOOL known) { return IsExcluded(known, TRUE); }
    virtual BOOL IsShelfDiscFolder(BOOL followShortcut);
    // The parent's catalog folder id.
    virtual BOOL GetParentFolderID(INT64* folderId, BOOL create, BOOL followShortcut);
    // Has the folder factory close the cached folder object of this item.
    virtual void CloseArchive();

    // ---- capabilities (the parent's folder decides for its items) ----------------------
    virtual BOOL IsOnOfflineMedia();
    virtual BOOL CanRename();
    virtual BOOL CanDelete();
    virtual BOOL CanCopy();
    virtual BOOL CanMove();
    virtual BOOL SupportsFileOperations();
    // The entry's own folder's existence test for a path.
    virtual BOOL FileExists(const WCHAR* path);

    // ---- passwords (the folder's) ---------------------------------------------------------
    virtual CWideString GetPassword();
    virtual CWideString GetItemPassword(const DirEntryRefCountPtr& item);
    virtual void PromptNewPassword(HWND window);
    virtual void ClearPassword();
    virtual void PromptPassword(HWND window);
    virtual BOOL HasPassword();
    virtual void Relock();

    // ---- item-ID list -----------------------------------------------------------------------
    // The entry's list, made from its path on first use (a shortcut asked to
    // follow gives its target's).
    virtual const ItemIDListHolder* GetItemIDList(BOOL followShortcut);
    // The caller's own copy; FALSE when the entry has none.
    virtual BOOL CopyItemIDList(ItemIDListHolder& out);

    // Discarded debug line; the text it would have written.
    CWideString FormatDebugText();

    // ---- the catalog row (the asset's, by load policy; setters: mode 0 and
    // 1 write now, 2 only mark the row) ----------------------------------------
    virtual BOOL GetDatabaseDate(FILETIME* out, int loadPolicy); // field 18
    virtual BOOL SetDatabaseDate(const FILETIME* date, int mode);
    virtual BOOL GetExifDate(FILETIME* out, int loadPolicy); // field 76
    virtual BOOL SetExifDate(const FILETIME* date, int mode);
    // The row's last-scan date, read without loading; StoreModifiedTime
    // copies the last-write time into it, ClearStoredDate clears it.
    virtual BOOL GetStoredDate(FILETIME* out);
    virtual void StoreModifiedTime();
    virtual BOOL ClearStoredDate();
    virtual BOOL GetFileAttributes(int* out, int loadPolicy); // field 40
    virtual BOOL SetFileAttributes(int attributes, int mode);
    virtual BOOL GetCaption(CWideString& out, int loadPolicy); // field 19
    virtual BOOL SetCaption(const WCHAR* text, int mode, int noMark);
    virtual BOOL GetAuthor(CWideString& out, int loadPolicy); // field 17
    virtual BOOL SetAuthor(const WCHAR* text, int mode, int noMark);
    virtual BOOL GetNotes(CWideString& out, int loadPolicy); // field 20
    virtual BOOL SetNotes(const WCHAR* text, int mode, int noMark);
    virtual BOOL SetRating(int rating, int mode, int noMark);
    virtual BOOL IsThumbnailRotated(int loadPolicy); // field 31
    virtual BOOL SetThumbnailRotated(BOOL rotated, int mode);
    virtual BOOL GetFlagField24(BOOL* out, int loadPolicy); // tagged
    virtual BOOL SetFlagField24(BOOL tagged, int mode);
    virtual BOOL GetIntField26(int* out, int loadPolicy); // the catalog newer than the file
    virtual BOOL SetIntField26(int value, int mode);
    virtual BOOL GetIntField27(int* out, int loadPolicy); // edited in place
    virtual BOOL SetIntField27(int value, int mode);
    virtual BOOL GetIntField28(int* out, int loadPolicy); // developed
    virtual BOOL GetRppUsed(BOOL* out, int loadPolicy); // field 30
    virtual BOOL SetRppUsed(BOOL used, int mode);
    // The raw date of the row (its high-word column RawDate), fetched first
    // unless the load policy is 3; always TRUE.
    virtual BOOL GetAssetRecordDate(FILETIME* out, int loadPolicy);
    virtual void SetAssetRecordDate(const FILETIME* date);
    // An integer or byte column of the row (its AssetColumn bit of the low
    // word, or with `high` of the high word) set and marked changed; FALSE
    // for a column of another kind.
    virtual BOOL SetAssetRecordInt(DWORD column, int value);
    virtual BOOL SetAssetRecordByte(DWORD column, BYTE value, BOOL high);
    // What the row says of the file's catalog information embedded in it.
    virtual void SetAssetState(BYTE state);
    // The catalog's count kept with the row (its third derived value).
    virtual int GetAssetCount();
    // Has the asset ask the disk again (its cached answers dropped), and the
    // sound file, and which kinds of metadata the format carries.
    virtual void RefreshAssetState(BOOL first, BOOL second);
    virtual void RefreshHasAudio();
    virtual void RefreshMetadataKinds();
    // A copy of the row into `out`; `other`'s known values the row lacks
    // come in first when given.
    virtual BOOL AssetRecordQuery(CEntryAssetRec* out, const CEntryAssetRec* other);
    virtual void SetFromCatalogRecord(const CEntryAssetRec& record);
    // A listing's facts (times in local time, size, attributes).
    virtual void SetFileInfo(const WIN32_FIND_DATAW& findData);
    // The categories are read from the catalog each time: there is no cache
    // to drop, and this does nothing.
    virtual void ClearCategoryCache();
    virtual void LockAsset();
    virtual void UnlockAsset();

    // ---- the scan's setters (columns set and marked, written with the row)
    virtual void SetModifiedTime(const FILETIME* time);
    virtual void SetCreatedTime(const FILETIME* time);
    virtual void SetAccessedTime(const FILETIME* time);
    virtual void SetFileSize(double size);
    virtual void SetImageWidth(int width);
    virtual void SetImageHeight(int height);
    virtual void SetBitsPerPixel(int bits);
    virtual void SetPageCount(int pages);
    virtual void SetImageType(DWORD formatId);

    // ---- file facts ----------------------------------------------------------
    // Not a folder; cached (recheck finds it again; a shortcut asked to
    // follow answers for its target).
    virtual BOOL IsFileCached(BOOL recheck, BOOL followShortcut);
    virtual BOOL HasAudio(int loadPolicy); // field 15
    // The system attribute (0x4) of the attribute bits; a picture only.
    virtual BOOL IsSystemFile(int loadPolicy);
    virtual BOOL HasColorProfile();
    // A known image type (other than 0 and 1), else a decoder for the name,
    // else (when the plug-ins probe) a file that opens as a picture; cached.
    virtual BOOL HasImageInfo();
    virtual BOOL HasFormatFlag4();
    virtual BOOL HasFormatFlag8();
    virtual BOOL HasFormatFlag4or8();
    // The format's colour averaged with the window colour; FALSE when none
    // is known.
    virtual BOOL GetFormatColor(COLORREF* out, BOOL resolve);
    virtual CWideString GetImageText45(int loadPolicy);
    virtual CWideString GetImageText46(int loadPolicy);
    virtual BOOL IsOutsideShelfDisc();
    virtual BOOL IsUnmountedRoot();
    // The entry lies inside an archive or a private archive.
    virtual BOOL IsArchiveItem();
    virtual BOOL HasField128Text();
    virtual int ReturnsZero() { return 0; }
    // The file-type id of the row (found from the extension when unknown).
    virtual INT64 GetFileTypeID(BOOL followShortcut);
    // Whether the format can carry metadata of each kind (the supported-kinds
    // table for the file's image type); out the answer.
    virtual BOOL SupportsTextMetadata(BOOL* out, int loadPolicy);
    virtual BOOL SupportsExifMetadata(BOOL* out, int loadPolicy);
    virtual BOOL SupportsIptcMetadata(BOOL* out, int loadPolicy);
    virtual BOOL SupportsColorProfileMetadata(BOOL* out, int loadPolicy);
    virtual BOOL SupportsAudioMetadata(BOOL* out, int loadPolicy);
    virtual BOOL SupportsMediaMetadata(BOOL* out, int loadPolicy);
    // Writes the current values of the tags into the file (tags 157 to 180
    // are not written); FALSE when a write fails.
    virtual BOOL WriteTagsToFile(const int* tags, int count);

    // ---- pictures --------------------------------------------------------------
    // The picture interface of the file for components (the caller releases
    // it), and the release of such a counted object.
    virtual IImage* CreateImageWrapper();
    static void ReleaseObject(CRefCountBase* object);
    // An image of the file (the caller owns it); null when it does not open.
    virtual Image* OpenImageObject();
    // The decoder's width and height of the file; a RAW file whose
    // orientation is not 0 or 180 degrees (or unknown) has them swapped when
    // the width is the smaller.
    virtual BOOL GetImageDimensions(int* width, int* height, BOOL* swapped);
    // The thumbnail the catalog stores for an entry (its asset id, else its
    // folder's id and its name): the list thumbnail where this entry uses
    // the catalog, else the preview.
    virtual BOOL GetCatalogThumbnail(const DirEntryRefCountPtr& entry, CDIBPtr& out);
    // Deletes the file: through its folder inside an archive, else from the
    // disk.
    virtual BOOL DeleteFile();
    // An asset operation with a handle: the asset takes it as its parent.
    virtual void AssetHandleOperation(const DirEntryRefCountPtr& handle);

    // ---- the folder's operations (FALSE, -5 or nothing without a folder) ----
    virtual BOOL GetEntries(CDirRefTable* table, DWORD flags, IListingCancel* cancel, BOOL firstFourPictures);
    virtual int Browse(CDirRefTable* table, void* filter, DWORD flags, void* arg);
    virtual IShellFolder* GetShellFolder();
    virtual int PerformFileOperation(CFileOperation* operation);
    virtual BOOL CreateFolder(const WCHAR* path, int* alreadyExists);
    virtual BOOL CanCreateFolders();
    virtual BOOL CanCreateFiles();
    virtual BOOL CanExtractInto();
    virtual BOOL IsFixedMedia();
    virtual BOOL SetExcluded(BOOL exclude);
    virtual int SetExcludedState(BOOL exclude);
    virtual BOOL IsLink();
    virtual DirEntryRefCountPtr ResolveFolderLink(BOOL reResolve);
    virtual BOOL SetFolderFlag(BOOL on);
    virtual BOOL GetFolderFlag();
    virtual BOOL GetFolderID(INT64* folderId, BOOL create) { return GetCatalogFolderID(folderId, create); }
    virtual INT64 GetRootID(BOOL create);
    virtual DWORD GetDropEffects();
    virtual UINT GetDriveType();
    virtual int IsRootLevel();
    virtual BOOL IsRealFolder();
    virtual BOOL IsInArchiveOf(const DirEntryRefCountPtr& other);
    virtual DirEntryRefCountPtr GetStorageEntry();
    virtual int RenameItem(const DirEntryRefCountPtr& item, const WCHAR* newName, const WCHAR* newPath, DWORD flags);
    virtual int DeleteItems(const DirEntryRefCountPtr& item, const WCHAR* path, DWORD flags, HWND window,
                            FileOperationHostRecord* host);
    virtual int AddItem(const DirEntryRefCountPtr& item, const WCHAR* path, DWORD flags,
                        FileOperationHostRecord* host);
    virtual void CommitItemChange(const DirEntryRefCountPtr& item);
    virtual void ReplaceItem(const DirEntryRefCountPtr& archiveEntry, const DirEntryRefCountPtr& changedEntry);
    virtual int ExtractItems(const WCHAR* destination, DWORD flags, HWND window, void* progress);
    virtual BOOL IsShellFolderItem();
    // The parent's folder's answers for this item.
    virtual void GetItemCapabilities(BOOL* canDelete, BOOL* canRename, BOOL* canMove, BOOL* canCopy,
                                     BOOL* isFileSystem);

    // ---- a container's answers for its children (its folder's, with its
    // shell folder; 0, FALSE, null or empty without one) ----------------------
    virtual BOOL GetFolderSortOrder(int* key, int* reverse, BOOL followShortcut);
    virtual BOOL SetFolderSortOrder(int key, int reverse, BOOL followShortcut);
    virtual Image* OpenChildImage(const DirEntryRefCountPtr& child, DWORD flags);
    virtual Image* OpenChildPathImage(const WCHAR* path, DWORD flags);
    virtual BOOL GetChildLocalPath(const WCHAR* path, CWideString& out, DWORD flags, int progressValue,
                                   void* progress);
    virtual BOOL IsFolderOfflineMedia();
    virtual BOOL IsFolderOnline();
    virtual BOOL IsChildFileSystemItem(const WCHAR* childPath);
    virtual HICON GetChildIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                               const DirEntryRefCountPtr& child);
    virtual int GetChildIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                                  const DirEntryRefCountPtr& child);
    virtual BOOL CanRenameChild(const WCHAR* childPath, const ItemIDListHolder* list);
    virtual BOOL CanDeleteChild(const WCHAR* childPath, const ItemIDListHolder* list);
    virtual BOOL CanCopyChild(const WCHAR* childPath, const ItemIDListHolder* list);
    virtual BOOL CanMoveChild(const WCHAR* childPath, const ItemIDListHolder* list);
    virtual void GetChildCapabilities(const WCHAR* childPath, const ItemIDListHolder* list, BOOL* canDelete,
                                      BOOL* canRename, BOOL* canMove, BOOL* canCopy);
    virtual CWideString GetArchiveItemPath();
    virtual CWideString GetArchiveSourcePath();
    virtual CWideString GetExtractionFolder();
    virtual CWideString GetOuterExtractionFolder();
    virtual CWideString GetArchiveKey();
    virtual AM_PlugIn* GetArchivePlugIn();

    // ---- the private folders -------------------------------------------------------
    // An entry the private folders made (a private archive in the store).
    virtual BOOL IsPrivateEntry() const { return FALSE; }
    // Lets go of what the entry holds open: its icons, its shortcut target
    // and, for a container, what its folder keeps open (an archive's file).
    virtual void ReleaseResources();
    // A handle of this entry (the one its folder factory keeps, else the
    // data manager's for its path).
    DirEntryRefCountPtr SelfHandle();

protected:
    // For entries without an asset (URL entries).
    CDirEntry();

    void Initialise();
    // Keeps a folder object made for the entry unless it has one; FALSE
    // for none.
    BOOL AdoptFolder(const CVirtualFolderPtr& made);
    BOOL ShortcutTargetFor(DirEntryRefCountPtr& target);
    // A plain folder or archive in a file folder, no folder made for it yet:
    // it is named without making one.
    bool IsPlainChildOfFileFolder();
    BOOL ReadValue(int field, MetadataValue& value, int loadPolicy);
    BOOL ChangeAttribute(DWORD bit, BOOL on);

    CDataManager* dataManager = nullptr;
    LONG uniqueID = 0;
    LONG rootTag = 0;
    int kind = 0;
    CAssetPtr asset;
    DirEntryRefCountPtr parent;
    CVirtualFolderPtr folder;
    ItemIDListHolder itemIDList;
    signed char itemIDListState = 0;
    signed char linkTargetState = 0;
    signed char isLinkState = 0;
    DirEntryRefCountPtr cachedChild;
    CWideString displayName;
    int iconIndex = -1;
    HICON smallIcon = nullptr;
    HICON largeIcon = nullptr;
    DWORD iconFlags = 0;
    signed char isFileState = 0;
    BOOL ownsIcons = 0;
    DirEntryRefCountPtr shortcutTarget;
    signed char shortcutState = 0;
    std::atomic<BOOL> needsRotation{FALSE};
    CRITICAL_SECTION nameLock;
    CRITICAL_SECTION iconIndexLock;
    CRITICAL_SECTION iconLock;
    CRITICAL_SECTION* sharedLock = nullptr;
};

// An entry's path as text, empty for none (or no entry), a shortcut's target
// when asked.
inline std::u16string EntryPathText(const DirEntryRefCountPtr& entry, BOOL followShortcut = FALSE)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(followShortcut);
    return path.GetText() ? std::u16string(path.GetText()) : std::u16string();
}
