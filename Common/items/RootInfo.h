// The folder factory's record of one root (a volume, a network server, a
// fixed root) and its three stores, each keyed by a path relative to the
// root as it stands (names differing in case are two files here):
//  - the entry lists: the live entries of each path and the asset they
//    share (one file may be shown by several entries at once);
//  - the interface records: the interface handles given out to plug-ins and
//    components for the entries of each path;
//  - the folder cache: the folder object of each container below the root,
//    with a second, private-archive object where the path is a private
//    archive.
//
// A path "below" a folder is one that begins with the folder's path and a
// '/': "Photos/Trip" lies below "Photos", "Photos 2009" does not, nor does
// "Old/Photos/x".
//
// Locks: the entry lists, the interface records and the record itself are
// used under DirEntryLock (the interface records under the interface-entry
// lock too); the folder cache has a lock of its own, held while a folder is
// found or made (and by the factory around RenamePath). Handles taken out
// of a store go to the caller's table and are released outside the lock.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/VirtualFolder.h"
#include "Common/plugins/IDirRefTable.h"
#include "Platform/win32/Sync.h"

#include <map>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CAsset;
class CDataManager;
struct ItemIDListHolder;
using CAssetPtr = RefCountPtr<CAsset>;

// The live entries of one path and the asset they share.
struct CRootEntryList
{
    std::vector<DirEntryRefCountPtr> entries;
    CAssetPtr asset;
};

class CRootEntryListStore
{
public:
    // The list of a path; null for an empty path or none.
    CRootEntryList* Find(const std::u16string& path);
    // The list of a (non-empty) path, made empty when missing (`inserted`
    // says so): one look-up for a new item. A list left empty is taken back
    // by DropIfEmpty.
    CRootEntryList& Place(const std::u16string& path, bool* inserted);
    void DropIfEmpty(const std::u16string& path);
    // Stores a list of the entries and the asset under the path, in place of
    // any list there.
    void Add(const std::u16string& path, const std::vector<DirEntryRefCountPtr>& entries, const CAssetPtr& asset);
    // Appends one entry to the path's list (made when missing, its asset
    // the given one).
    void Append(const std::u16string& path, const DirEntryRefCountPtr& entry, const CAssetPtr& asset);
    // Takes the entry of that unique id out of the path's list (walking it
    // from its end). The shared asset is first given the first entry left
    // (the second when the first goes) as its entry. A list left empty is
    // removed. The handle goes into `removed` for the caller to release.
    bool RemoveEntry(const std::u16string& path, LONG uniqueId, DirEntryRefCountPtr& removed);
    // Removes the path's list, its first entry going to `out`; when that
    // entry is a folder, every list below the path goes the same way.
    void InvalidatePath(const std::u16string& path, CDirRefTable* out);
    // A rename of the path: see CRootInfo::RenamePath.
    struct RenameRequest
    {
        std::u16string oldPath;
        std::u16string newName;
        std::u16string newPath; // empty: only invalidate
        DirEntryRefCountPtr renamed;
        CDirRefTable* out = nullptr;
        class CRootFolderCache* folders = nullptr;
        std::u16string rootPath; // the root's own path, for the shell items' paths
    };
    void RenamePath(const RenameRequest& request);
    // Moves one list from its key to a new path; its entries are appended
    // to `out` and follow the new path.
    void MovePath(const std::u16string& oldKey, const std::u16string& newPath, const std::u16string& rootPath,
                  CDirRefTable* out);
    // Has the asset of the path's list, and of every list below it (every
    // list for an empty path), forget its cached file facts.
    void TouchUnder(const std::u16string& path);
    // Every entry releases what it holds and goes to `out` (when given);
    // the store is emptied.
    void ReleaseAll(CDirRefTable* out);
    // Every list's first entry and the entries of the lists below a path
    // ("" every list) into `out`, the lists removed.
    void TakeUnder(const std::u16string& path, CDirRefTable* out);
    // One line per list: count, path, unique id, asset unique id, asset id,
    // reference count (a debugging aid; nothing changes).
    std::u16string Dump() const;
    std::size_t GetCount() const { return lists.size(); }

private:
    std::unordered_map<std::u16string, CRootEntryList> lists;
};

// The interface handles given out for the entries of each path. Each record
// keeps the entry alive (its handle) besides the interface handle.
class CRootInterfaceStore
{
public:
    struct Record
    {
        DWORD value = 0;
        DirEntryRefCountPtr entry;
        CIDirEntryRefCountPtr handle;
    };
    Record* Find(const std::u16string& path);
    // Stores a record of the entry under the path, replacing one there.
    Record* Add(const std::u16string& path, DWORD value, const DirEntryRefCountPtr& entry);
    // Drops the record of the path: its handles go to `out` for the caller
    // to release outside the locks.
    void Remove(const std::u16string& path, CDirRefTable* out);
    void Clear(CDirRefTable* out);
    // As the entry lists' InvalidatePath, over the records.
    void Invalidate(const std::u16string& path, CDirRefTable* out);
    std::u16string Dump() const;
    std::size_t GetCount() const { return records.size(); }

private:
    std::map<std::u16string, Record> records;
};

// What the folder cache makes a folder for.
struct FolderRequest
{
    std::u16string path;            // relative to the root; empty: nothing is made
    DirEntryRefCountPtr entry;      // the container's parent entry: its folder kind decides
    const ItemIDListHolder* list = nullptr;
    BOOL archive = FALSE;           // the container is an archive file
    int rootKind = 0;               // the entry kind of the container
    BOOL isPrivate = FALSE;         // a private entry asks
    DirEntryRefCountPtr archiveEntry; // the archive's own parent (archive folders)
};

class CRootFolderCache
{
public:
    CRootFolderCache();
    ~CRootFolderCache();
    CRootFolderCache(const CRootFolderCache&) = delete;
    CRootFolderCache& operator=(const CRootFolderCache&) = delete;

    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

    // The folder object of the request's path, found or made by the kinds'
    // rule (see FolderFactory.h); empty for an empty path.
    FolderRef GetOrCreateFolder(const FolderRequest& request, CDataManager* dataManager);
    // The normal member of a path, or empty.
    FolderRef Find(const std::u16string& path);
    // The normal member of the path releases what it keeps open.
    void ResetFolder(const std::u16string& path);
    // The private member of every pair (to release what it keeps open).
    std::vector<FolderRef> PrivateFolders();
    // Both members of every pair at or below the path (every pair for an
    // empty path) get the exclusion state.
    void SetExcludedState(const std::u16string& path, BOOL exclude);
    // Moves the pair to the new key; an empty new path drops it.
    void RenameKey(const std::u16string& oldPath, const std::u16string& newPath);
    // Drops the pairs at or below the path.
    void RemoveUnder(const std::u16string& path);
    // Every folder made is told to close (archives let go of their files).
    void CloseAll();
    void Clear();
    std::u16string Dump();
    std::size_t GetCount();

private:
    struct Pair
    {
        FolderRef normal;
        FolderRef privateFolder;
    };
    // By path; every walk visits them all (a dump sorts them).
    std::unordered_map<std::u16string, Pair> pairs;
    CRITICAL_SECTION lock;
};

// The dump name of a folder kind ("FILE FOLDER" ...).
const char16_t* FolderKindName(int kind);

// Whether `path` is `folder` or lies below it.
bool IsAtOrBelow(const std::u16string& path, const std::u16string& folder);

class CRootInfo
{
public:
    CRootInfo();
    ~CRootInfo();
    CRootInfo(const CRootInfo&) = delete;
    CRootInfo& operator=(const CRootInfo&) = delete;

    // The root's own entries; the first is the root entry.
    CDirRefTable entries;
    CAssetPtr rootAsset;
    // The folder object that lists the root itself, and a second one.
    FolderRef rootFolder;
    FolderRef altFolder;
    CRootEntryListStore entryLists;
    CRootInterfaceStore interfaceRecords;
    CRootFolderCache folderCache;
    // The catalog's record of the root's volume.
    CEntryFolderRootRec folderRoot;
    // While the catalog holds no record of the volume: its facts as read
    // last, and the mount table's version then (0: none read). Every folder
    // of the volume asks for its root's record.
    CEntryFolderRootRec probedVolume;
    std::uint64_t probedVolumeMounts = 0;
    int valid = 1;
    int rootPending = 1;
    // The root's path as its entry has it ("/", "/media/card", "//server").
    std::u16string rootPath;
    // Relative paths marked excluded before their folder object was made:
    // the folder made for one starts excluded.
    std::set<std::u16string> excludedPaths;

    DirEntryRefCountPtr GetRootEntry() const { return entries.GetAt(0); }
    // Renames a path: the renamed entry takes its new name and path, the
    // list and its folder move to the new key, the other entries of the list
    // forget their shell item's path and display name, and for a folder
    // every list below the old path moves below the new one. An empty new
    // path only invalidates the old one. Taken under the folder cache's lock.
    void RenamePath(const CRootEntryListStore::RenameRequest& request);
    // Marks a relative path excluded from the catalog ("" the root itself):
    // the folder object kept for it answers excluded at once, so the items it
    // holds do too; one not made yet starts excluded when it is made.
    void MarkExcluded(const std::u16string& relative);
    // Gives a folder object just made for a relative path the mark that
    // waited for it.
    void TakeExclusionMark(const std::u16string& relative, CVirtualFolder& made);
    // Moves every cached entry into table (the caller drops them) and empties
    // the entry lists and interface records.
    void EmptyNameCache(CDirRefTable* table);
};
