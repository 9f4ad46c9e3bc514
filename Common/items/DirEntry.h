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

class CDataManager;
class Image;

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
    virtual Image* OpenImage(DWORD flags);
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

protected:
    // For entries without an asset (URL entries).
    CDirEntry();

    void Initialise();
    BOOL ShortcutTargetFor(DirEntryRefCountPtr& target);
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

