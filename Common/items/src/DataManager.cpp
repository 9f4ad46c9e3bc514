/*
 * Hands out directory entries and folders for paths, find data and catalog rows, and owns the
 * helpers behind them: folder factory, online services, metadata handler and icon caches. Once
 * Initialize has made the folder factory, entry and folder requests go to it; without one, entries
 * come from a plain map keyed by path, and folder requests come back empty. The catalog operations
 * have no catalog behind them here and mostly answer FALSE or zero. DirEntryLock guards the entry
 * map and the set of live managers, managerLock the helpers made on first use, and iconCacheLock
 * the icon maps.
 */
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/OnlineServices.h"
#include "Common/foundation/PathUtil.h"

#include "Common/items/Asset.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/StandardFieldCatalog.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"

#include <cstring>
#include <unordered_set>

namespace
{
// Both hooks are shared by all managers in the process. While they are null, MakeIcon yields no
// icon and DestroyIconHandle does nothing.
IconMaker g_iconMaker = nullptr;
IconDestroyer g_iconDestroyer = nullptr;

// Null and empty text give the same key, because building a string from a null pointer is
// undefined. The text is not normalised, so two spellings of one path that differ in case are two
// keys.
std::u16string Key(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }
} // namespace

namespace
{
// The data managers alive, read and changed under DirEntryLock: an entry
// whose handles outlive its manager must not call it as they go.
std::unordered_set<const CDataManager*>& LiveManagers()
{
    // Built on the first call, so the set exists by the time any manager registers, even one
    // constructed during static initialisation.
    static std::unordered_set<const CDataManager*> live;
    return live;
}
} // namespace

CDataManager::CDataManager(const WCHAR* catalogPath, int option) : catalogPath(catalogPath), catalogFlag(option)
{
    // Both critical sections must exist before the manager joins the live set, since from then on
    // IsLive answers true for it.
    InitializeCriticalSection(&managerLock);
    InitializeCriticalSection(&iconCacheLock);
    DirEntryLock lock;
    LiveManagers().insert(this);
}

// Compares the address only and never dereferences it, so a pointer to a destroyed manager may be
// passed. The answer holds only as long as the caller keeps DirEntryLock; once that is released,
// the manager may go.
bool CDataManager::IsLive(const CDataManager* manager)
{
    DirEntryLock lock;
    return manager && LiveManagers().count(manager) != 0;
}

CDataManager::~CDataManager()
{
    // The online service's managers stop first.
    onlineServices.reset();
    // The archive passwords of this manager's archives go with it, and its developed-output manager.
    CArchiveFolder::CPasswordCache::Get().RemoveForDataManager(this);
    ForgetDevelopedOutputManager(this);
    {
        // The factory goes first; the hooks its releases trigger find no
        // factory any more and fall through to the plain cache below.
        std::unique_ptr<CFolderFactory> factory = std::move(folderFactory);
        // The member is already null at this point, which is what sends hooks raised by this
        // release to the entry map instead of a factory that is half destroyed.
        factory.reset();
    }
    {
        // Entries still cached lose their cache reference here; handles held
        // elsewhere keep their entries alive (and no longer reach this
        // manager's hook, which finds nothing).
        std::map<std::u16string, DirEntryRefCountPtr> dropped;
        {
            DirEntryLock lock;
            // Only the swap needs the lock. The map is declared outside the locked block, so its
            // handles are released after the lock is dropped, and hooks running meanwhile see an
            // empty member map rather than one being torn down.
            dropped.swap(entryCache);
        }
    }
    // The two handle caches own their icons, so each is destroyed here. The cached icon indexes
    // are plain numbers and need no such step.
    for (auto* cache : {&largeIcons, &smallIcons})
        for (auto& [ext, icon] : *cache)
            DestroyIconHandle(icon);
    DeleteCriticalSection(&iconCacheLock);
    DeleteCriticalSection(&managerLock);
    DirEntryLock lock;
    // Leaving the live set comes last, so IsLive still answers true for this manager while the
    // entries above are being released.
    LiveManagers().erase(this);
}

// Each helper is made only if it is absent, so a repeated call keeps the existing factory and its
// entries. The result is FALSE only when newly made online services fail to start; the folder
// factory stays in place even then.
BOOL CDataManager::Initialize()
{
    if (!folderFactory)
    {
        auto factory = std::make_unique<CFolderFactory>(this);
        CFolderFactory* made = factory.get();
        // The factory is installed before its fixed roots are created, so any call that comes back
        // through this manager meanwhile already finds it. The raw pointer stays valid because
        // moving a unique_ptr does not move the object.
        folderFactory = std::move(factory);
        made->CreateFixedRoots();
    }
    if (!onlineServices)
    {
        onlineServices = std::make_unique<COnlineServices>();
        if (!onlineServices->Start())
            return FALSE;
    }
    return TRUE;
}

namespace
{
// The metadata kinds each usable decoder names per format, as the handler's
// supported-kinds table takes them.
struct DecoderKinds
{
    // The three tables form a chain: an element of plugIns points into an inner vector of rows,
    // whose elements point into inner vectors of kinds. The object must therefore outlive every
    // use of plugIns, and an inner vector must not be resized once something points at it.
    std::vector<std::vector<PlugInMetadataFormat>> rows;
    std::vector<std::vector<MetadataKindId>> kinds;
    std::vector<PlugInMetadataInfo> plugIns;
};

// Appends one plugIns element for each decoder that has an info block, usable or not. A decoder
// with two formats, naming three kinds and none, gives two rows: one with a pointer to three ids
// and a count of 3, the other with a null pointer and a count of 0.
void CollectDecoderKinds(DecoderKinds& out)
{
    DecoderTable decoders;
    GetPlugInManager().CopyDecoderPlugIns(decoders);
    for (int i = 0; i < decoders.GetCount(); ++i)
    {
        ID_PlugIn* decoder = decoders.GetAt(i);
        const IDP_PlugInInfoHost* info = decoder ? decoder->Info() : nullptr;
        if (!info)
            continue;
        std::vector<PlugInMetadataFormat> rows;
        for (const IDP_FormatInfoHost& format : info->formatList)
        {
            // A negative count is clamped to zero, since converting it to size_t would ask for an
            // enormous vector. If the count is positive but the source pointer is null, the ids
            // stay zero-initialised.
            std::vector<MetadataKindId> kinds(static_cast<size_t>(std::max(0, format.metadataKindCount)));
            if (!kinds.empty() && format.metadataKinds)
                std::memcpy(kinds.data(), format.metadataKinds, kinds.size() * sizeof(MetadataKindId));
            // The vector is moved in before its address is taken below. Later growth of the outer
            // vector moves the inner vectors without moving their buffers, so the pointers already
            // handed out stay valid.
            out.kinds.push_back(std::move(kinds));
            rows.push_back({format.format.formatId, out.kinds.back().empty() ? nullptr : out.kinds.back().data(),
                            format.metadataKindCount});
        }
        out.rows.push_back(std::move(rows));
        // An unusable decoder is still listed, with its flag false, so the handler receives it
        // marked rather than missing.
        const bool usable = (decoder->flags.load() & PIF_USABLE) != 0;
        out.plugIns.push_back({usable, out.rows.back().data(), static_cast<int>(out.rows.back().size())});
    }
}
} // namespace

// Made on the first call and owned by the manager, so the returned pointer is good until the
// manager is destroyed. The check and the creation share one lock, which keeps two threads from
// each making a catalog.
IMetadataCatalog* CDataManager::GetMetadataCatalog()
{
    EnterCriticalSection(&managerLock);
    if (!standardCatalog)
        standardCatalog = std::make_unique<CStandardFieldCatalog>();
    IMetadataCatalog* catalog = standardCatalog.get();
    LeaveCriticalSection(&managerLock);
    return catalog;
}

// While no maker is registered the result is null and nothing is remembered, so a later call tries
// again. The maker runs with managerLock held, so it must not wait for another thread that needs
// this lock.
COriginalsController* CDataManager::GetOriginalsController()
{
    EnterCriticalSection(&managerLock);
    if (!originalsController)
        if (OriginalsControllerMaker maker = GetOriginalsControllerMaker())
            originalsController = maker(this);
    COriginalsController* controller = originalsController.get();
    LeaveCriticalSection(&managerLock);
    return controller;
}

// The decoder kinds are collected once, on the first call; later calls return the same handler
// without asking the plug-in manager again.
CMetadataHandler* CDataManager::GetMetadataHandler()
{
    EnterCriticalSection(&managerLock);
    if (!metadataHandler)
    {
        DecoderKinds decoders;
        CollectDecoderKinds(decoders);
        auto handler = std::make_unique<CMetadataHandler>();
        // GetMetadataCatalog enters managerLock a second time on this thread, which a critical
        // section allows. A lock that is not recursive would deadlock here.
        handler->Load(GetMetadataCatalog(), decoders.plugIns.data(), static_cast<int>(decoders.plugIns.size()));
        metadataHandler = std::move(handler);
    }
    CMetadataHandler* handler = metadataHandler.get();
    LeaveCriticalSection(&managerLock);
    return handler;
}

// A null or empty path gives an empty handle. The factory, if there is one, answers alone; the map
// below is neither searched nor filled.
DirEntryRefCountPtr CDataManager::GetDirEntry(const WCHAR* path, const DirEntryRefCountPtr& parent)
{
    if (!path || !*path)
        return {};
    if (folderFactory)
        return folderFactory->GetEntry(path, parent, nullptr, nullptr, 0);
    // Held from the search to the insertion, so two threads asking for the same new path cannot
    // each make an entry.
    DirEntryLock lock;
    auto it = entryCache.find(Key(path));
    if (it != entryCache.end())
        return it->second;
    CAssetPtr asset(new CAsset(path, this));
    if (!parent.IsNull())
        asset->SetParentEntry(parent);
    DirEntryRefCountPtr entry(new CDirEntry(asset, nullptr, parent, this, GetDirEntryLock()));
    entryCache.emplace(Key(path), entry);
    return entry;
}

// Gives up the cache's own handle on the entry, so that it can be deleted. With a factory present
// the decision is the factory's.
void CDataManager::OnEntryUnreferenced(CDirEntry* entry)
{
    DirEntryLock lock;
    if (folderFactory)
    {
        folderFactory->OnEntryUnreferenced(entry);
        return;
    }
    CWideString path = entry->GetPath(FALSE);
    auto it = entryCache.find(Key(path.GetText()));
    // Being found under the same path is not enough: another entry may have taken that key. Both
    // the address and the unique id must match, otherwise the cached entry stays.
    if (it == entryCache.end() || it->second.GetSafe() != entry ||
        it->second->GetUniqueID() != entry->GetUniqueID())
        return;
    // Take the handle out of the map before releasing it: the release
    // deletes the entry, whose own handles may reach this hook again.
    DirEntryRefCountPtr cached = std::move(it->second);
    entryCache.erase(it);
    cached.Release();
}

void CDataManager::RenameEntry(const DirEntryRefCountPtr& entry, const WCHAR* newName, const WCHAR* newPath)
{
    if (entry.IsNull() || !newPath || !*newPath)
        return;
    // Copied before anything changes, because the cached handle can only be found under the old
    // path and the rename at the end replaces it.
    const CWideString oldPath = entry->GetPath(FALSE);
    if (folderFactory && oldPath.GetText())
        folderFactory->OnItemRenamed(entry, oldPath.GetText(), newPath, 0);
    else if (oldPath.GetText())
    {
        DirEntryLock lock;
        auto it = entryCache.find(Key(oldPath.GetText()));
        if (it != entryCache.end() && it->second.GetSafe() == entry.GetSafe())
        {
            DirEntryRefCountPtr cached = std::move(it->second);
            entryCache.erase(it);
            // Moves the cache's handle to the new key without releasing it, so the entry stays
            // cached throughout. If another entry already sits under the new path, its handle is
            // replaced and that entry is no longer cached.
            entryCache.insert_or_assign(Key(newPath), std::move(cached));
        }
    }
    // The name and the shell item follow, whether a cache held the entry or not.
    entry->Rename(newName, newPath, nullptr);
}

// Counts the plain map only; entries kept by the folder factory are not included.
int CDataManager::GetCachedEntryCount() const
{
    DirEntryLock lock;
    return static_cast<int>(entryCache.size());
}

CVirtualFolderPtr CDataManager::GetFolderForEntry(const WCHAR* rootPath, const WCHAR* relativePath,
                                                 const DirEntryRefCountPtr& parent, BOOL isArchive, int kind,
                                                 const DirEntryRefCountPtr&)
{
    if (!folderFactory)
        return {};
    return folderFactory->GetFolder(rootPath, relativePath, nullptr, kind, parent, isArchive);
}

// With no catalog attached, these operations report failure or an id of 0 and leave their output
// arguments as they were, so callers must check the result before reading them.
BOOL CDataManager::GetCatalogFolder(INT64, INT64, const WCHAR*, BOOL, BYTE, CEntryFolderRec&) { return FALSE; }
BOOL CDataManager::ReadCatalogFolder(INT64, CEntryFolderRec&) { return FALSE; }
BOOL CDataManager::WriteCatalogFolder(const CEntryFolderRec&) { return FALSE; }
BOOL CDataManager::SetCatalogFolderExclusion(INT64, BYTE) { return FALSE; }
BOOL CDataManager::FindCatalogRoot(CEntryFolderRootRec&) { return FALSE; }
BOOL CDataManager::AddCatalogRoot(CEntryFolderRootRec&) { return FALSE; }
BOOL CDataManager::EditCatalogRoot(const CEntryFolderRootRec&) { return FALSE; }
BOOL CDataManager::GetCatalogRootByID(INT64, CEntryFolderRootRec&) { return FALSE; }
INT64 CDataManager::FindFileTypeID(const WCHAR*) { return 0; }
INT64 CDataManager::AddFileType(const WCHAR*, const WCHAR*) { return 0; }

BOOL CDataManager::RemoveFromCatalog(const DirEntryRefCountPtr&, const CatalogRemoval&) { return FALSE; }
INT64 CDataManager::CopyCatalogAsset(INT64, INT64, const WCHAR*) { return 0; }
BOOL CDataManager::DeleteCatalogThumbnails(INT64) { return FALSE; }
// Takes the id from the entry itself instead of searching a catalog, and gives 0 for an empty
// handle.
INT64 CDataManager::FindCatalogAssetID(const DirEntryRefCountPtr& entry, int)
{
    return entry.IsNull() ? 0 : entry->GetAssetID(0);
}
BOOL CDataManager::GetCatalogThumbnail(INT64, INT64, const WCHAR*, int, CDIBPtr&) { return FALSE; }
BOOL CDataManager::StoreCatalogThumbnails(INT64, const CDIBPtr&, BYTE, const CDIBPtr&) { return FALSE; }

void CDataManager::GetMediaExclusion(BOOL& removable, BOOL& cdrom)
{
    removable = TRUE;
    cdrom = TRUE;
}

BOOL CDataManager::GetCatalogRootsOfType(const WCHAR*, std::vector<CEntryFolderRootRec>&) { return FALSE; }
BOOL CDataManager::RemoveOfflineDisc(const WCHAR*) { return FALSE; }
BOOL CDataManager::RenameOfflineDisc(const WCHAR*, const WCHAR*) { return FALSE; }
BOOL CDataManager::GetCatalogChildFolders(INT64, std::vector<CEntryFolderRec>&) { return FALSE; }
BOOL CDataManager::GetCatalogFolderAssetRows(INT64, const DWORD[2], const std::vector<INT64>&, CatalogAssetRows&)
{
    return FALSE;
}
BOOL CDataManager::GetOfflineEditRows(const DWORD[2], const std::vector<INT64>&, CatalogAssetRows&) { return FALSE; }

// A disc matches by its name or its system path, ignoring case. With GetCatalogRootsOfType as
// defined above, which answers FALSE, the comparison is not reached.
BOOL CDataManager::IsShelfDiscName(const WCHAR* name)
{
    if (!name || !*name)
        return FALSE;
    std::vector<CEntryFolderRootRec> discs;
    if (!GetCatalogRootsOfType(u"ShelfDisc", discs))
        return FALSE;
    for (const CEntryFolderRootRec& disc : discs)
        if ((disc.name.GetText() && _wcsicmp(disc.name.GetText(), name) == 0) ||
            (disc.systemPath.GetText() && _wcsicmp(disc.systemPath.GetText(), name) == 0))
            return TRUE;
    return FALSE;
}

BOOL CDataManager::ListCatalogFolderFiles(INT64 folderId, CDirRefTable& table)
{
    // The columns every catalog browse asks for (its folder's full path
    // among them).
    const DWORD mask[2] = {kCatalogBrowseColumns, kCatalogBrowseColumns2};
    CatalogAssetRows rows;
    // Folder id 0 stands for no folder and is refused before any query. A failed query leaves the
    // table untouched.
    if (folderId == 0 || !GetCatalogFolderAssetRows(folderId, mask, {}, rows))
        return FALSE;
    for (std::unique_ptr<CEntryAssetRec>& row : rows)
    {
        if (!row)
            continue;
        DirEntryRefCountPtr entry = GetDirEntryForAssetRow(*row);
        // A row whose name or folder path cannot form a file path yields no entry and is skipped
        // without failing the listing, so TRUE can come with fewer entries than rows, or none.
        if (entry.IsNull())
            continue;
        entry->RefreshMetadataKinds();
        table.Add(entry);
    }
    return TRUE;
}

DirEntryRefCountPtr CDataManager::GetDirEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                          const DirEntryRefCountPtr& parent)
{
    if (!folderFactory)
        return {};
    // Without a root record the factory works from the find data and the parent alone; with one,
    // the record is passed along too.
    if (!record)
        return folderFactory->GetEntryFromFindData(findData, parent);
    return folderFactory->MakeEntryFromFindData(record, findData, parent);
}

DirEntryRefCountPtr CDataManager::GetPrivateDirEntryFromFindData(CRootInfo* record, const WIN32_FIND_DATAW& findData,
                                                                 const DirEntryRefCountPtr& parent)
{
    return folderFactory ? folderFactory->MakePrivateEntryFromFindData(record, findData, parent)
                         : DirEntryRefCountPtr();
}

CRootInfo* CDataManager::FindRootRecord(const WCHAR* rootPath)
{
    return folderFactory ? folderFactory->FindRootRecord(rootPath) : nullptr;
}

BOOL CDataManager::IsKnownFolderPath(const WCHAR* path) { return folderFactory ? folderFactory->IsKnownPath(path) : FALSE; }

CIDirEntryRefCountPtr CDataManager::GetInterfaceEntry(const WCHAR* path, DWORD flags)
{
    return folderFactory ? folderFactory->GetInterfaceEntry(path, flags) : CIDirEntryRefCountPtr();
}

DirEntryRefCountPtr CDataManager::GetFixedRoot(int index)
{
    return folderFactory ? folderFactory->GetFixedRoot(index) : DirEntryRefCountPtr();
}

void CDataManager::ResetPrivateFolders()
{
    if (folderFactory)
        folderFactory->ResetPrivateFolders();
}

INT64 CDataManager::GetRootIDForFolder(const WCHAR* rootPath, const WCHAR* relativePath, const ItemIDListHolder* list,
                                       int folderKind, BOOL create, int* onNtfs)
{
    return folderFactory ? folderFactory->GetRootID(rootPath, relativePath, list, folderKind, create, onNtfs) : 0;
}

void CDataManager::OnExclusionChanged(const WCHAR* rootPath, const WCHAR* relativePath, BOOL exclude)
{
    if (folderFactory)
        folderFactory->OnExclusionChanged(rootPath, relativePath, exclude);
}

int CDataManager::BrowseFolder(DirEntryRefCountPtr, CDirRefTable*, void*, DWORD) { return 0; }

BOOL CDataManager::GetAssetInfo(CEntryAssetRec** records, int count, DWORD flags)
{
    (void)records;
    (void)count;
    (void)flags;
    return FALSE; // no catalog is attached
}

BOOL CDataManager::GetAssetInfo(CEntryAssetRec** records, int count, ULONGLONG fieldMask,
                                const std::vector<INT64>& fieldIds)
{
    (void)records, (void)count, (void)fieldMask, (void)fieldIds;
    return FALSE; // no catalog is attached
}

// Without a catalog there is no row to read, write or find.
BOOL CDataManager::FetchAssetRow(CEntryAssetRec&, const DWORD[2], const std::vector<INT64>&) { return FALSE; }
BOOL CDataManager::UpdateAssetRow(CEntryAssetRec&, BOOL, BOOL) { return FALSE; }
BOOL CDataManager::GetLookupListItemInfo(INT64, CMetaLookupItemRec&) { return FALSE; }
// Clears whichever outputs the caller supplied, so a caller that ignores the result still reads id
// 0 and not found.
BOOL CDataManager::LookUpAssetID(INT64, const WCHAR*, INT64* assetId, BOOL* found)
{
    if (assetId)
        *assetId = 0;
    if (found)
        *found = FALSE;
    return FALSE;
}
BOOL CDataManager::SetCategorySortOrder(INT64, INT64, int) { return FALSE; }
BOOL CDataManager::GetCategoryStatusList(const INT64*, int, std::vector<CategoryStatus>&) { return FALSE; }
BOOL CDataManager::SetEntryCategory(const DirEntryRefCountPtr&, INT64, BOOL) { return FALSE; }
BOOL CDataManager::HasCatalog() { return FALSE; }
BOOL CDataManager::StartCatalogSearch(const CatalogSearch&, CatalogBatchCallback, void*) { return FALSE; }
BOOL CDataManager::GetTaggedAssetRows(const DWORD[2], const std::vector<INT64>&, CatalogAssetRows&) { return FALSE; }
BOOL CDataManager::GetCategoryAssetRows(INT64, const DWORD[2], const std::vector<INT64>&, CatalogAssetRows&,
                                        std::vector<int>&)
{
    return FALSE;
}

DirEntryRefCountPtr CDataManager::GetDirEntryForAssetRow(const CEntryAssetRec& row)
{
    const std::u16string name = row.name.GetText() ? row.name.GetText() : u"";
    // The name must be a single path component, since it is joined to the folder below. Names such
    // as "..", or "a/b.jpg" with its separator, would lead to a different folder, so they give an
    // empty handle.
    if (name.empty() || name == u"." || name == u".." || name.find(u'/') != std::u16string::npos)
        return {};
    std::u16string path = row.folderPath.GetText() ? row.folderPath.GetText() : u"";
    if (path.empty())
        return {};
    path = pathutil::JoinPath<char16_t>(std::move(path), name);
    // A new entry's asset takes a copy of the row as it was read; a known
    // one merges what it lacks.
    if (folderFactory)
        return folderFactory->GetEntryForRow(path.c_str(), std::make_unique<CEntryAssetRec>(row));
    DirEntryRefCountPtr entry;
    // Records whether this call made the entry. A new asset already holds a copy of the row, so
    // only an entry found in the map needs the merge below.
    bool made = false;
    {
        DirEntryLock lock;
        if (auto it = entryCache.find(Key(path.c_str())); it != entryCache.end())
            entry = it->second;
        else
        {
            CAssetPtr asset(new CAsset(std::make_unique<CEntryAssetRec>(row), {}, {}, this, /*online=*/false));
            entry = DirEntryRefCountPtr(new CDirEntry(asset, nullptr, {}, this, GetDirEntryLock()));
            entryCache.emplace(Key(path.c_str()), entry);
            made = true;
        }
    }
    // The merge runs after DirEntryLock is released; the local handle keeps the entry alive even
    // if the cache drops it in between.
    if (!made && !entry.IsNull())
        if (CAsset* asset = entry->GetAsset())
            asset->MergeRecord(row);
    return entry;
}
BOOL CDataManager::GetScanInfo(CEntryAssetRec&, const DWORD[2], const std::vector<INT64>&, const CatalogScanCheck&,
                               WORD* result)
{
    if (result)
        *result = 0;
    return FALSE;
}

// Says whether the extension should be left out of a displayed name. The last dot decides, so
// "photo.tar.gz" is tested as ".gz"; .exe and .dll stay visible whatever the setting, as does a
// name without a dot.
bool CDataManager::IsExtensionHidden(const WCHAR* path)
{
    if (!hideKnownExtensions || !path)
        return false;
    const WCHAR* dot = wcsrchr(path, u'.');
    if (!dot || _wcsicmp(dot, u".exe") == 0 || _wcsicmp(dot, u".dll") == 0)
        return false;
    // A known type is one the type database names.
    return GetMimeTypeForName(path).GetLength() > 0;
}

// Returns null when nothing is cached. The cache keeps ownership of a returned icon, so the caller
// must not destroy it.
HICON CDataManager::LookupIcon(const WCHAR* extension, bool large)
{
    EnterCriticalSection(&iconCacheLock);
    auto& cache = large ? largeIcons : smallIcons;
    auto it = cache.find(Key(extension));
    HICON icon = it == cache.end() ? nullptr : it->second;
    LeaveCriticalSection(&iconCacheLock);
    return icon;
}

// Takes ownership of the icon, and the caller must go on with the returned handle, not the one
// passed in. If two threads make icons A and B for ".jpg" and A is stored first, the call with B
// destroys B and returns A.
HICON CDataManager::StoreIcon(const WCHAR* extension, bool large, HICON icon)
{
    EnterCriticalSection(&iconCacheLock);
    auto& cache = large ? largeIcons : smallIcons;
    // Does not overwrite an existing element, so a handle given out earlier by LookupIcon stays
    // valid.
    auto [it, added] = cache.emplace(Key(extension), icon);
    HICON stored = it->second;
    LeaveCriticalSection(&iconCacheLock);
    if (stored != icon)
        DestroyIconHandle(icon); // another entry stored one first
    return stored;
}

// Gives -1 when no index is stored, which leaves 0 usable as a real index.
int CDataManager::LookupIconIndex(const WCHAR* extension)
{
    EnterCriticalSection(&iconCacheLock);
    auto it = iconIndexes.find(Key(extension));
    int index = it == iconIndexes.end() ? -1 : it->second;
    LeaveCriticalSection(&iconCacheLock);
    return index;
}

void CDataManager::StoreIconIndex(const WCHAR* extension, int index)
{
    EnterCriticalSection(&iconCacheLock);
    // Unlike StoreIcon, the latest value wins: an index owns nothing, so replacing it leaves no
    // handle to destroy.
    iconIndexes[Key(extension)] = index;
    LeaveCriticalSection(&iconCacheLock);
}

// The two belong together, since icons made by one hook are released through the other. Setting a
// new pair affects every manager, including icons already cached, which will go to the new
// destroyer.
void CDataManager::SetIconMaker(IconMaker maker, IconDestroyer destroyer)
{
    g_iconMaker = maker;
    g_iconDestroyer = destroyer;
}

HICON CDataManager::MakeIcon(const WCHAR* iconFile, int size) { return g_iconMaker ? g_iconMaker(iconFile, size) : nullptr; }

void CDataManager::DestroyIconHandle(HICON icon)
{
    if (icon && g_iconDestroyer)
        g_iconDestroyer(icon);
}
