// The folder factory: the one place where directory entries are made and
// looked up.
//
// It turns paths, item-ID lists and find results into entry handles, gives
// every container entry its folder object, and keeps one record (CRootInfo)
// per root it has met: a volume (its mount point), a network server
// ("//server"), a fixed root. Every entry handed out below a root is cached in
// that record by its path relative to the root, so asking twice for one item
// gives the same entry. Volumes are bound to their catalog root records; a
// catalogued volume that goes away keeps its record and entry under the key
// "<Unmounted [id]>" until it comes back.
//
// Paths are native ('/' separates). The root part of a local path is the
// mount point of the drive holding it (the longest drive root that prefixes
// the path; "/" for the system volume), the relative part the rest without a
// leading '/'. Keys are case-sensitive, as file names are here; the names of
// the fixed roots are kept in lower case.
//
// Locks: every lookup, creation and cache change runs under DirEntryLock.
// Renames take renameLock first, DirEntryLock second. Catalog calls (root
// records) are never made while DirEntryLock is held: the volume record is
// filled and registered outside the lock and stored under it afterwards.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/RootInfo.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/win32/Sync.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CAsset;
class CDataManager;
class CDirEntry;
struct CEntryAssetRec;
struct ItemIDListHolder;

// Shell change-notification codes of drives and media.
#define SHCNE_MEDIAINSERTED 0x00000020L
#define SHCNE_MEDIAREMOVED 0x00000040L
#define SHCNE_DRIVEREMOVED 0x00000080L
#define SHCNE_DRIVEADD 0x00000100L

// Where the drives come from: the mount table by default, a test's list
// otherwise. Each root with its final '/'.
class IDriveSource
{
public:
    virtual ~IDriveSource() = default;
    virtual std::vector<std::u16string> GetDriveRoots() = 0;
};

// The drives of the mount table (GetLogicalDriveStringsW).
std::unique_ptr<IDriveSource> MakeMountTableDriveSource();

class CFolderFactory
{
public:
    enum FixedRoot
    {
        RootOfAll = 0,
        OnlineRoot = 1,
        DataFolder = 2,
        OfflineMedia = 3,
        PrivateFolders = 4,
        Desktop = 5,
        Computer = 6,
        Network = 7,
        Documents = 8,
        Profile = 9,
        Pictures = 10,
        PublicDesktop = 11,
        PublicDocuments = 12,
        Libraries = 13,
        FixedRootCount = 14
    };

    explicit CFolderFactory(CDataManager* dataManager);
    ~CFolderFactory();
    CFolderFactory(const CFolderFactory&) = delete;
    CFolderFactory& operator=(const CFolderFactory&) = delete;

    // The program's data folder (fixed root 2, the favourites folder), made
    // when missing; set before CreateFixedRoots. Without one the process's
    // default is asked; without that the root stays empty.
    void SetDataFolderPath(const WCHAR* path) { dataFolderPath = path ? path : u""; }
    // The process's default data folder: asked by each factory as it makes
    // its fixed roots (so that a text of the language library it names is
    // there by then); null for none.
    using DataFolderSource = std::u16string (*)();
    static void SetDefaultDataFolder(DataFolderSource source);
    void CreateFixedRoots();
    DirEntryRefCountPtr GetFixedRoot(int index) const;

    // Flag of GetEntry: replace special folder names in paths.
    static constexpr DWORD SpecialNames = 0x1;

    // The entry for a path (empty handle for an empty or over-long path, or
    // when the parent cannot be found).
    DirEntryRefCountPtr GetEntry(const WCHAR* path, const DirEntryRefCountPtr& parent, const ItemIDListHolder* list,
                                 const WIN32_FIND_DATAW* findData, DWORD flags);
    DirEntryRefCountPtr GetEntryForName(const WCHAR* path);
    // The entry of a path a catalog query found: an entry made now takes
    // the row into its asset; an existing one's asset merges it.
    DirEntryRefCountPtr GetEntryForRow(const WCHAR* path, std::unique_ptr<CEntryAssetRec> row);
    DirEntryRefCountPtr GetEntryForItemIDList(const ItemIDListHolder* list, const DirEntryRefCountPtr& parent);
    DirEntryRefCountPtr GetEntryFromFindData(const WIN32_FIND_DATAW& findData, const DirEntryRefCountPtr& parent);
    // The listing step for one found file: parent's relative path joined
    // with the file name, looked up in (or added to) the record's cache.
    // parentRelative, when given, is the parent's path relative to the
    // record (RelativePathIn), worked out once for a whole listing.
    DirEntryRefCountPtr MakeEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                              const DirEntryRefCountPtr& parent,
                                              const std::u16string* parentRelative = nullptr);
    // The same, making a private entry (a CPrivateFolderDirEntry, told to
    // finish its set-up); a cached entry of the path that is no private one
    // is passed over.
    DirEntryRefCountPtr MakePrivateEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                     const DirEntryRefCountPtr& parent);
    // The interface handle of a path's entry for plug-ins and components,
    // kept in its root's interface records until only the record holds it
    // (OnInterfaceEntryUnreferenced drops it then); empty for a path of
    // more than 260 characters or one that makes no entry.
    CIDirEntryRefCountPtr GetInterfaceEntry(const WCHAR* path, DWORD flags);
    void OnInterfaceEntryUnreferenced(const WCHAR* path, LONG uniqueId);
    // TRUE when the path's root has a record and, for a path below the root,
    // the path has live entries.
    BOOL IsKnownPath(const WCHAR* path);
    // The handle the factory keeps of an entry it made (empty for another).
    DirEntryRefCountPtr HandleOf(CDirEntry* entry);
    // The record of a root path that is known already (no entry is made).
    CRootInfo* FindRootRecord(const WCHAR* rootPath);
    // Every private archive folder lets go of its archive (Lock).
    void ResetPrivateFolders();
    // A full path relative to a record's root ("" for the root itself).
    static std::u16string RelativePathIn(const CRootInfo* record, const WCHAR* path);
    DirEntryRefCountPtr GetOnlineEntry(const WCHAR* path);
    DirEntryRefCountPtr GetEntryForCatalogRoot(INT64 rootId, const WCHAR* relativePath,
                                               const DirEntryRefCountPtr& parent);

    // The folder object of a container: its root's own for an empty relative
    // path, else the one the root's folder cache keeps for the path, made by
    // the kinds' rule: the root folder for the root of everything (kind 4);
    // a file-system folder without a parent; a private archive folder over
    // the path's archive folder when a private entry asks or the parent's
    // folder is a private archive; an archive folder for an archive file or
    // a container inside an archive; else by the parent's folder kind
    // (offline media and shelf discs: a shelf disc; the root: the offline
    // folder for the offline media (kind 5), the private folder root for the
    // private folders (kind 8), else a file-system folder; null: null;
    // online: online; any other: a file-system folder).
    CVirtualFolderPtr GetFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                                int entryKind, const DirEntryRefCountPtr& parent, BOOL isArchive,
                                BOOL isPrivate = FALSE);
    // The record of a root (the entry for the path is made first when there
    // is none). Valid while DirEntryLock is held or the record's root stays.
    CRootInfo* GetRootInfo(const WCHAR* rootPath);
    INT64 GetRootID(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list, int folderKind,
                    BOOL create, int* onNtfs);

    void OnEntryUnreferenced(CDirEntry* entry);
    void OnItemRenamed(const DirEntryRefCountPtr& entry, const WCHAR* oldPath, const WCHAR* newPath, DWORD flags);
    void OnItemDeleted(const WCHAR* path, CDirRefTable* table, BOOL dropFolders);
    void OnExclusionChanged(const WCHAR* rootPath, const WCHAR* relativePath, BOOL exclude);
    void CloseChildArchive(const WCHAR* rootPath, const WCHAR* relativePath);
    void CloseAllArchives();

    DirEntryRefCountPtr OnDriveChange(LONG event, const WCHAR* driveRoot);
    DirEntryRefCountPtr OnMediaChange(LONG event, const WCHAR* driveRoot, CDirRefTable* table);

    CRITICAL_SECTION* GetInterfaceEntryLock();
    // The same lock without a factory (installed with the first folder).
    static CRITICAL_SECTION* InterfaceEntryLock();

    // The drive roots as last read; re-read at each drive or media event.
    void SetDriveSource(std::unique_ptr<IDriveSource> source);
    void RefreshDrives();
    // The key of a root record ("/", "/media/card", "//server", "vor root").
    std::u16string RootKeyOf(const std::u16string& path) const;
    // The path of the root a path lies under ("/media/card" for
    // "/media/card/a.jpg").
    std::u16string RootPathOf(const std::u16string& path) const;
    // "<Unmounted [id]>".
    static std::u16string UnmountedName(INT64 rootId);

    // The volume's record filled from the file system (no catalog call);
    // FALSE for a drive without a medium.
    BOOL FillRootRecord(const WCHAR* rootPath, CEntryFolderRootRec& record);
    // "type\serial" or "type\remote name".
    static std::u16string VolumeKey(const WCHAR* driveRoot);

private:
    struct Split
    {
        std::u16string root;     // record key
        std::u16string relative; // below it, no leading '/'
    };
    Split SplitPath(const std::u16string& path) const;
    CRootInfo* FindRecord(const std::u16string& key) const;
    DirEntryRefCountPtr MakeRoot(const std::u16string& key, const std::u16string& rootPath,
                                 const DirEntryRefCountPtr& parent, int kind, const ItemIDListHolder* list);
    // A file folder just made takes the drive type of the folder holding it
    // (when known), for its first read to keep unless a mount point or a link
    // may lead to another volume.
    void InheritDriveType(CRootInfo& record, const std::u16string& relative, const FolderRef& folder);
    DirEntryRefCountPtr FixedRootEntry(const WCHAR* name, int kind, const DirEntryRefCountPtr& parent,
                                       const std::u16string& key, const ItemIDListHolder* list);
    // A row, when given, goes to the asset of an entry made now (and stays
    // with the caller otherwise).
    DirEntryRefCountPtr Lookup(const std::u16string& path, const DirEntryRefCountPtr& parent,
                               const ItemIDListHolder* list, const WIN32_FIND_DATAW* findData, DWORD flags, int kind,
                               std::unique_ptr<CEntryAssetRec>* row = nullptr);
    // The entry of a found item below parent (a private one with makePrivate);
    // a cached one takes the find data.
    DirEntryRefCountPtr MakeFoundEntry(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                       const DirEntryRefCountPtr& parent, const std::u16string* parentRelative,
                                       bool makePrivate);
    DirEntryRefCountPtr LookupRelative(CRootInfo* record, const std::u16string& relative,
                                       const DirEntryRefCountPtr& parent, const ItemIDListHolder* list,
                                       const WIN32_FIND_DATAW* findData, int kind, bool* found,
                                       std::unique_ptr<CEntryAssetRec>* row = nullptr, bool makePrivate = false);
    DirEntryRefCountPtr ParentByRule(const std::u16string& path);
    void DropRecord(CRootInfo* record, CDirRefTable* table);
    BOOL RegisterRootInCatalog(CEntryFolderRootRec& record, BOOL create);
    DirEntryRefCountPtr MountUnmountedRecord(const std::u16string& driveKey, const std::u16string& driveRoot);
    DirEntryRefCountPtr UnmountRecord(const std::u16string& driveKey);

    CDataManager* dataManager;
    DirEntryRefCountPtr fixedRoots[FixedRootCount];
    INT64 nextTempRootId = -1;
    std::unordered_map<std::u16string, CRootInfo*> pathMap;
    std::map<INT64, CRootInfo*> idMap;
    CRITICAL_SECTION renameLock;
    std::u16string librariesPath;
    std::u16string dataFolderPath;
    BOOL hasLibrariesPath = FALSE;
    std::unique_ptr<IDriveSource> driveSource;
    std::vector<std::u16string> driveRoots; // without final '/', "/" kept; longest first
};

// Follows the drives of a source and tells the factory of each drive that
// came or went, as the system's drive notifications do. The first Poll
// takes the list as it is; each later one reports the differences.
class CDriveWatcher
{
public:
    // Told of each change on the watching thread: the event and the entry
    // the factory answered.
    using Listener = std::function<void(LONG event, const DirEntryRefCountPtr& entry)>;

    CDriveWatcher(CFolderFactory* factory, std::unique_ptr<IDriveSource> source);
    ~CDriveWatcher();
    CDriveWatcher(const CDriveWatcher&) = delete;
    CDriveWatcher& operator=(const CDriveWatcher&) = delete;

    // Number of changes reported; the factory's answers go to answers.
    int Poll(CDirRefTable* answers);

    // Watches on a thread of its own (win32::MountWatch): it wakes when the
    // system's mount table changes (or after interval milliseconds at the
    // latest) and polls. Stop ends the thread; the destructor stops it too.
    void Start(Listener listener, DWORD interval);
    void Stop();

private:
    DirEntryRefCountPtr Answer(win32::MountEvent event, const std::u16string& root);

    CFolderFactory* factory;
    std::unique_ptr<IDriveSource> source;
    win32::MountWatch watch; // over source
};
