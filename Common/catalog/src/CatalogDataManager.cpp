#include "Common/catalog/CatalogDataManager.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogMetadataSource.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/TableBase.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/FolderRecords.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"
#include "CatalogValues.h"

#include <algorithm>
#include <new>
#include <string>

namespace
{
std::atomic<CatalogFailureReporter> g_failureReporter{nullptr};
std::atomic<FileOperationNotice> g_fileOperationNotice{nullptr};

// File-operation kinds with the host's begin and end hooks around them.
constexpr int kHookedOperation = CFileOperation::kMove;
// The catalog's file type of folders.
constexpr INT64 kFolderFileType = 1;

// Asset-ID look-ups: the held ID, looked up (kAssetIDLookUp), looked up and added.
constexpr int kAssetIDAdd = 2;
// Thumbnail definitions.
constexpr int kListDefinition = 2;
// Field selection of an asset read that also fills the folder path.
constexpr DWORD kAssetFieldsLow = 0xC7FFFFFF;
constexpr DWORD kAssetFieldsHigh = 0x1EF;

void ToEntry(const CDBFolderRec& from, CEntryFolderRec& to)
{
    to.folderId = from.FOLDER_ID;
    to.rootId = from.FOLD_RT_ID;
    to.parentId = from.PRNT_ID;
    to.name = CWideString(from.NAME.GetString());
    to.flags = DWORD(from.FOLDR_TYPE);
    to.sortKey = DWORD(from.SORT);
    to.sortReverse = static_cast<signed char>(from.ISSORTREV);
    to.exclusion = from.IS_EXCLUDE;
    to.lastPlus = from.LAST_PLUS;
}

void ToCatalog(const CEntryFolderRec& from, CDBFolderRec& to)
{
    to.FOLDER_ID = from.folderId;
    to.FOLD_RT_ID = from.rootId;
    to.PRNT_ID = from.parentId;
    to.NAME = from.name.GetText();
    to.FOLDR_TYPE = int(from.flags);
    to.SORT = int(from.sortKey);
    to.ISSORTREV = BYTE(from.sortReverse);
    to.IS_EXCLUDE = from.exclusion;
    to.LAST_PLUS = from.lastPlus;
}

void ToEntry(const CDBFolderRootRec& from, CEntryFolderRootRec& to)
{
    to.rootId = from.FOLD_RT_ID;
    to.name = CWideString(from.NAME.GetString());
    to.discId = CWideString(from.DISC_ID.GetString());
    to.rootType = CWideString(from.ROOT_TYPE.GetString());
    to.systemPath = CWideString(from.SYS_PATH.GetString());
    to.volumeName = CWideString(from.VOL_NAME.GetString());
    to.fileSystem = CWideString(from.FS_TYPE.GetString());
    to.timeStamp = from.TS;
}

void ToCatalog(const CEntryFolderRootRec& from, CDBFolderRootRec& to)
{
    to.FOLD_RT_ID = from.rootId;
    to.NAME = from.name.GetText();
    to.DISC_ID = from.discId.GetText();
    to.ROOT_TYPE = from.rootType.GetText();
    to.SYS_PATH = from.systemPath.GetText();
    to.VOL_NAME = from.volumeName.GetText();
    to.FS_TYPE = from.fileSystem.GetText();
    to.TS = from.timeStamp;
}

// The text of a string resource formatted with one text; the number and the
// text when the resource is missing.
CString FormatResource(int id, const WCHAR* text)
{
    const CString format = LoadCatalogString(UINT(id));
    CString out;
    if (!format.IsEmpty())
        out.Format(format.GetString(), text);
    else
        out.Format(u"%d: %s", id, text);
    return out;
}
} // namespace

CCatalogDataManager::CCatalogDataManager(const CatalogDataManagerOptions& given)
    : CDataManager(given.catalogPath ? given.catalogPath : u"", given.mode), options(given)
{
    InitializeCriticalSection(&lock);
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    int value = 0;
    if (host.getHighQualityThumbnails)
    {
        value = GetThumbnailOption();
        host.getHighQualityThumbnails(&value);
        SetThumbnailOption(value);
    }
    if (host.getUseSmartCompare)
    {
        value = UseLogicalNameOrder();
        host.getUseSmartCompare(&value);
        SetUseLogicalNameOrder(value);
    }
}

CCatalogDataManager::~CCatalogDataManager()
{
    metadataSource.reset();
    access.reset();
    DeleteCriticalSection(&lock);
}

void CCatalogDataManager::SetCatalogFailureReporter(CatalogFailureReporter reporter)
{
    g_failureReporter.store(reporter);
}

void CCatalogDataManager::SetFileOperationNotice(FileOperationNotice notice) { g_fileOperationNotice.store(notice); }

CDataManager* MakeCatalogDataManager(const WCHAR* catalogPath, int option)
{
    return new (std::nothrow) CCatalogDataManager(CatalogDataManagerOptions{.catalogPath = catalogPath, .mode = option});
}

void NormalisePathRoot(const WCHAR* source, WCHAR* out)
{
    if (!out)
        return;
    std::u16string path = source ? source : u"";
    if (path.size() >= MAX_PATH)
        path.resize(MAX_PATH - 1);
    path = pathutil::WithoutTrailingSlash(std::move(path));
    std::copy(path.begin(), path.end(), out);
    out[path.size()] = 0;
}

CCatalogAccess* CCatalogDataManager::Access()
{
    win32::SectionLock held(lock);
    if (!access)
        access = std::make_unique<CCatalogAccess>(CatalogAccessOptions{
            .owner = this, .catalogPath = CString(GetCatalogPath().GetText()), .operationSet = options.operationSet});
    return access.get();
}

int CCatalogDataManager::OpenCatalog()
{
    if (catalogOpened.load(std::memory_order_acquire))
        return 1;
    win32::SectionLock held(lock);
    if (catalogOpened.load(std::memory_order_relaxed))
        return 1;
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    if (!host.connectNotifications || host.connectNotifications() == 0)
    {
        if (host.closeMainWindow)
            host.closeMainWindow();
        return 0;
    }
    const CString path(GetCatalogPath().GetText());
    // A handle of its own: the access object is made only once the catalog is new.
    std::unique_ptr<CLocalDatabase> database = options.operationSet
                                                   ? std::make_unique<CLocalDatabase>(path, options.operationSet)
                                                   : std::make_unique<CLocalDatabase>(path);
    const int status = CDatabaseRequestManager::Instance().ConnectCatalog(database.get());
    if (status == PROTOCOL_DONE)
    {
        Access();
        catalogOpened.store(1, std::memory_order_release);
        if (host.applyExcludedFolders)
            host.applyExcludedFolders(this);
        return 1;
    }
    if (status == PROTOCOL_CATALOG_EXISTS)
    {
        catalogOpened.store(1, std::memory_order_release);
        return 1;
    }
    // The program goes on without a catalog; the user is told.
    const CString message = FormatResource(IDS_CATALOG_OPEN_FAILED, path.GetString());
    if (CatalogFailureReporter reporter = g_failureReporter.load())
        reporter(message.GetString());
    return 0;
}

CCatalogAccess* CCatalogDataManager::OpenAccess()
{
    CCatalogAccess* made = GetCatalogAccess();
    return IsCatalogOpen() ? made : nullptr;
}

CCatalogAccess* CCatalogDataManager::GetCatalogAccess()
{
    win32::SectionLock held(lock);
    CCatalogAccess* made = Access();
    OpenCatalog();
    return made;
}

IMetadataCatalog* CCatalogDataManager::GetMetadataCatalog()
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return CDataManager::GetMetadataCatalog();
    win32::SectionLock held(lock);
    if (!metadataSource)
        metadataSource = std::make_unique<CCatalogMetadataSource>(catalog);
    return metadataSource.get();
}

DirEntryRefCountPtr CCatalogDataManager::GetDirEntryForAssetID(INT64 assetID)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog || assetID <= 0)
        return {};
    CDBAssetRec record;
    const DWORD mask[2] = {kAssetFieldsLow, kAssetFieldsHigh};
    if (!catalog->GetAssetInfo(assetID, nullptr, 0, &record, mask))
        return {};
    CDBFolderRec folder;
    if (!catalog->GetFolderInfo(record.FOLDER_ID, &folder))
        return {};
    CDBFolderRootRec root;
    root.FOLD_RT_ID = folder.FOLD_RT_ID;
    CString folderPath;
    if (!catalog->GetFolderRootRec(&root) || !catalog->GetFolderPath(record.FOLDER_ID, folderPath))
        return {};
    return GetDirEntryForFileInFolder(JoinCatalogPath(root.SYS_PATH, folderPath, record.NAME).c_str(),
                                      folder.FOLD_RT_ID);
}

BOOL CCatalogDataManager::GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create,
                                           BYTE exclusion, CEntryFolderRec& out)
{
    CCatalogAccess* catalog = OpenAccess();
    CDBFolderRec found;
    if (!catalog || !name ||
        !catalog->GetFolderInfo(rootId, parentId, CString(name), create ? 1 : 0, exclusion == kExcluded ? 1 : 0,
                                &found))
        return FALSE;
    ToEntry(found, out);
    return TRUE;
}

BOOL CCatalogDataManager::ReadCatalogFolder(INT64 folderId, CEntryFolderRec& out)
{
    CCatalogAccess* catalog = OpenAccess();
    CDBFolderRec found;
    if (!catalog || !catalog->GetFolderInfo(folderId, &found))
        return FALSE;
    ToEntry(found, out);
    return TRUE;
}

BOOL CCatalogDataManager::WriteCatalogFolder(const CEntryFolderRec& record)
{
    CCatalogAccess* catalog = OpenAccess();
    CDBFolderRec stored;
    if (!catalog || !catalog->GetFolderInfo(record.folderId, &stored))
        return FALSE;
    ToCatalog(record, stored);
    return catalog->EditFolder(&stored);
}

BOOL CCatalogDataManager::SetCatalogFolderExclusion(INT64 folderId, BYTE state)
{
    CCatalogAccess* catalog = OpenAccess();
    return catalog && catalog->SetFolderExclusionState(folderId, state == kExcluded ? 1 : 0);
}

BOOL CCatalogDataManager::FindCatalogRoot(CEntryFolderRootRec& record)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return FALSE;
    CDBFolderRootRec probe;
    ToCatalog(record, probe);
    // The look-up answers done also when no root has the key and leaves the
    // record as it was: a root is found only when the record came back with
    // its id. Otherwise the volume's root would never be added.
    CDBFolderRootRec found;
    if (CDatabaseRequestManager::Instance().GetFolderRootRecByKey(catalog->GetHandle(), probe.GetRootKey(), &found) !=
            PROTOCOL_DONE ||
        found.FOLD_RT_ID == 0)
        return FALSE;
    ToEntry(found, record);
    return TRUE;
}

BOOL CCatalogDataManager::AddCatalogRoot(CEntryFolderRootRec& record)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return FALSE;
    CDBFolderRootRec added;
    ToCatalog(record, added);
    INT64 rootFolder = 0;
    if (catalog->AddFolderRoot(&added, &rootFolder) != PROTOCOL_DONE)
        return FALSE;
    record.rootId = added.FOLD_RT_ID;
    return TRUE;
}

BOOL CCatalogDataManager::EditCatalogRoot(const CEntryFolderRootRec& record)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return FALSE;
    CDBFolderRootRec stored;
    stored.FOLD_RT_ID = record.rootId;
    if (!catalog->GetFolderRootRec(&stored))
        return FALSE;
    ToCatalog(record, stored);
    return catalog->EditFolderRoot(&stored) == PROTOCOL_DONE;
}

BOOL CCatalogDataManager::GetCatalogRootByID(INT64 rootId, CEntryFolderRootRec& out)
{
    CCatalogAccess* catalog = OpenAccess();
    CDBFolderRootRec found;
    found.FOLD_RT_ID = rootId;
    if (!catalog || !catalog->GetFolderRootRec(&found))
        return FALSE;
    ToEntry(found, out);
    return TRUE;
}

BOOL CCatalogDataManager::GetCatalogRootsOfType(const WCHAR* rootType, std::vector<CEntryFolderRootRec>& out)
{
    out.clear();
    CCatalogAccess* catalog = OpenAccess();
    std::vector<CDBFolderRootRec> roots;
    if (!catalog || !rootType || !catalog->GetFolderRootsOfType(rootType, roots))
        return FALSE;
    for (const CDBFolderRootRec& root : roots)
    {
        CEntryFolderRootRec entry;
        ToEntry(root, entry);
        out.push_back(std::move(entry));
    }
    return TRUE;
}

BOOL CCatalogDataManager::RemoveOfflineDisc(const WCHAR* path)
{
    CCatalogAccess* catalog = OpenAccess();
    INT64 rootID = 0;
    // A disc's entry path is its system path, which is its name.
    if (!catalog || !path || !*path || !catalog->FindShelfDiscRootID(path, rootID) || rootID == 0)
        return FALSE;
    return catalog->DeleteFolderRoot(rootID);
}

BOOL CCatalogDataManager::GetCatalogChildFolders(INT64 folderId, std::vector<CEntryFolderRec>& out)
{
    out.clear();
    CCatalogAccess* catalog = OpenAccess();
    CollectionClass<CDBFolderRec> children;
    if (!catalog || folderId == 0 || !catalog->GetChildList(folderId, &children))
        return FALSE;
    for (const CDBFolderRec* child : children.Items())
        if (child)
        {
            CEntryFolderRec entry;
            ToEntry(*child, entry);
            out.push_back(std::move(entry));
        }
    return TRUE;
}

BOOL CCatalogDataManager::RenameOfflineDisc(const WCHAR* oldName, const WCHAR* newName)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog || !oldName || !newName || !*newName)
        return FALSE;
    return catalog->RenameShelfDiscRoot(oldName, newName);
}

namespace
{
std::u16string BareExtension(const WCHAR* text)
{
    std::u16string e = text ? text : u"";
    while (!e.empty() && e.front() == u'.')
        e.erase(e.begin());
    for (auto& c : e)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return e;
}
} // namespace

INT64 CCatalogDataManager::FindFileTypeID(const WCHAR* extension)
{
    CCatalogAccess* catalog = OpenAccess();
    const std::u16string wanted = BareExtension(extension);
    CDBFileTypeRec* types = nullptr;
    unsigned count = 0;
    if (!catalog || wanted.empty() || !catalog->GetFileTypeList(&types, &count))
        return 0;
    std::unique_ptr<CDBFileTypeRec[]> owned(types);
    for (unsigned i = 0; i < count; ++i)
    {
        const std::u16string list = types[i].EXT_LIST.GetString();
        size_t from = 0;
        while (from <= list.size())
        {
            const size_t comma = std::min(list.find(u',', from), list.size());
            if (BareExtension(list.substr(from, comma - from).c_str()) == wanted)
                return types[i].FILE_TP_ID;
            from = comma + 1;
        }
    }
    return 0;
}

INT64 CCatalogDataManager::AddFileType(const WCHAR* name, const WCHAR* extension)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog || !name || !extension)
        return 0;
    CDBFileTypeRec record;
    record.NAME = name;
    record.EXT_LIST = BareExtension(extension).c_str();
    if (catalog->AddFileType(&record) != PROTOCOL_DONE || record.FILE_TP_ID == 0)
        return 0;
    INT64* definitions = nullptr;
    int definitionCount = 0;
    if (catalog->GetFieldSetDefnListForFileType(kOtherFileType, &definitions, &definitionCount) == PROTOCOL_DONE)
        for (int i = 0; i < definitionCount; ++i)
            catalog->AddFieldSetDefnToFileType(definitions[i], record.FILE_TP_ID);
    delete[] definitions;
    return record.FILE_TP_ID;
}

INT64 CCatalogDataManager::CopyCatalogAsset(INT64 sourceAssetId, INT64 folderId, const WCHAR* name)
{
    CCatalogAccess* catalog = OpenAccess();
    INT64 id = sourceAssetId;
    if (!catalog || !name || !catalog->CopyAsset(id, folderId, CString(name)))
        return 0;
    return id;
}

BOOL CCatalogDataManager::DeleteCatalogThumbnails(INT64 assetId)
{
    CCatalogAccess* catalog = OpenAccess();
    return catalog && catalog->DeleteAssetThumbnails(assetId);
}

INT64 CCatalogDataManager::EntryFolderID(const DirEntryRefCountPtr& entry, BOOL create)
{
    INT64 folderID = 0;
    if (entry.IsNull() || !entry->GetParentFolderID(&folderID, create, /*followShortcut=*/FALSE))
        return 0;
    return folderID;
}

INT64 CCatalogDataManager::FindCatalogAssetID(const DirEntryRefCountPtr& entry, int mode)
{
    if (entry.IsNull())
        return 0;
    const INT64 held = entry->GetAssetID(0);
    if (held != 0 || (mode != kAssetIDLookUp && mode != kAssetIDAdd))
        return held;
    CCatalogAccess* catalog = OpenAccess();
    const INT64 folderID = catalog ? EntryFolderID(entry, mode == kAssetIDAdd) : 0;
    if (folderID <= 0)
        return 0;
    CDBAssetKeyItem item;
    item.folderID = folderID;
    item.name = entry->GetFileName().GetText();
    item.fileTypeID = 0;
    if (catalog->GetAssetIDList(&item, 1, mode == kAssetIDAdd ? 1 : 0) != PROTOCOL_DONE)
        return 0;
    return item.assetID;
}

BOOL CCatalogDataManager::GetCatalogThumbnail(INT64 assetID, INT64 folderID, const WCHAR* name, int definition,
                                              CDIBPtr& out)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return FALSE;
    if (assetID != 0)
        return catalog->GetThumbnailData(assetID, out, definition);
    return name && catalog->GetThumbnailDataByName(folderID, CString(name), out, definition);
}

BOOL CCatalogDataManager::StoreCatalogThumbnails(INT64 assetID, const CDIBPtr& preview, BYTE flag,
                                                 const CDIBPtr& listThumbnail)
{
    CCatalogAccess* catalog = OpenAccess();
    if (!catalog)
        return FALSE;
    if (preview.IsNull())
        return catalog->StoreLargeThumbnail(assetID, listThumbnail, flag);
    return catalog->StoreAssetThumbnails(assetID, preview, flag, listThumbnail);
}

DirEntryRefCountPtr CCatalogDataManager::GetDirEntryForFileInFolder(const WCHAR* path, INT64 rootID)
{
    if (!path || !*path)
        return {};
    const std::u16string full = pathutil::WithoutTrailingSlash(std::u16string(path));
    CFolderFactory* factory = GetFolderFactory();
    CEntryFolderRootRec root;
    if (factory && rootID > 0 && GetCatalogRootByID(rootID, root))
    {
        // Below the root's recorded mount point: the factory finds the root
        // by its ID, mounted or not.
        const std::u16string mount = pathutil::WithoutTrailingSlash(std::u16string(root.systemPath.GetText()));
        const bool underRoot = mount == u"/" ? !full.empty() && full.front() == u'/'
                                             : full.compare(0, mount.size(), mount) == 0 &&
                                                   (full.size() == mount.size() || full[mount.size()] == u'/');
        if (!mount.empty() && underRoot)
        {
            std::u16string relative = full.substr(mount == u"/" ? 0 : mount.size());
            while (!relative.empty() && relative.front() == u'/')
                relative.erase(relative.begin());
            DirEntryRefCountPtr entry = factory->GetEntryForCatalogRoot(rootID, relative.c_str(), {});
            if (!entry.IsNull())
                return entry;
        }
    }
    return GetDirEntry(full.c_str());
}

int CCatalogDataManager::NotifyItemMoved(const DirEntryRefCountPtr& entry, const WCHAR* oldPath, const WCHAR* newPath,
                                         DWORD value, BOOL notifyHost)
{
    CDirRefTable changed;
    if (CFolderFactory* factory = GetFolderFactory(); factory && oldPath && newPath)
        factory->OnItemRenamed(entry, oldPath, newPath, value);
    if (!entry.IsNull())
        changed.Add(entry);
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    if (notifyHost && host.postEntriesChanged)
        host.postEntriesChanged(changed, /*noBackgroundWork=*/1);
    return 1;
}

int CCatalogDataManager::RemoveEntry(const DirEntryRefCountPtr& entry, BOOL updateCatalog, BOOL notifyHost,
                                     int deleteMode, CDirRefTable* table)
{
    if (entry.IsNull())
        return 1;
    const CWideString path = entry->GetPath(FALSE);
    const BOOL isFolder = entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
    if (updateCatalog && !entry->IsShortcut())
        if (CCatalogAccess* catalog = OpenAccess())
        {
            const INT64 parentFolderID = EntryFolderID(entry, /*create=*/FALSE);
            const INT64 assetID = FindCatalogAssetID(entry, kAssetIDLookUp);
            bool folderType = isFolder != FALSE;
            if (!folderType && assetID > 0)
            {
                CDBAssetRec record;
                const DWORD mask[2] = {kAssetFieldsLow, kAssetFieldsHigh};
                folderType = catalog->GetAssetInfo(assetID, nullptr, 0, &record, mask) &&
                             record.FILE_TP_ID == kFolderFileType;
            }
            CDBFolderRec parent;
            if (folderType && parentFolderID > 0 && catalog->GetFolderInfo(parentFolderID, &parent))
            {
                INT64 folderID = 0;
                if (catalog->GetFolderID(parent.FOLD_RT_ID, parentFolderID, CString(entry->GetFileName().GetText()),
                                         /*create=*/0, /*excluded=*/0, folderID) &&
                    folderID > 0)
                    catalog->DeleteFolder(folderID, /*force=*/1);
            }
            if (assetID > 0)
                catalog->DeleteAsset(assetID, deleteMode);
        }
    CDirRefTable own;
    CDirRefTable* removed = table ? table : &own;
    if (CFolderFactory* factory = GetFolderFactory())
        factory->OnItemDeleted(path.GetText(), removed, /*dropFolders=*/isFolder);
    else
        removed->Add(entry);
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    if (notifyHost && host.broadcastEntriesDeleted)
        host.broadcastEntriesDeleted(*removed);
    return 1;
}

BOOL CCatalogDataManager::RemoveFromCatalog(const DirEntryRefCountPtr& entry, const CatalogRemoval& how)
{
    if (entry.IsNull() || (how.deleteRecord && !OpenAccess()))
        return FALSE;
    return RemoveEntry(entry, how.deleteRecord, how.tellFrames, /*deleteMode=*/0, nullptr);
}

int CCatalogDataManager::RunFileOperation(CFileOperation& job, const FileOperationSteps& steps, int* result)
{
    if (result)
        *result = FILE_OPERATION_NOT_RUN;
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    const bool hooked = job.kind == kHookedOperation;
    if (hooked && host.suspendFolderListing)
        host.suspendFolderListing();
    if (steps.prepare)
        steps.prepare(job, this);
    int code = FILE_OPERATION_NOT_RUN;
    const bool hasTarget = !job.targetEntry.IsNull();
    if (hasTarget)
    {
        CVirtualFolderPtr folder = job.targetEntry->GetFolder();
        code = folder.IsNull() ? CFileOperation::kNoTarget
                               : folder->PerformFileOperation(&job, job.targetEntry->GetPath(FALSE).GetText(),
                                                              /*list=*/nullptr, job.targetEntry, /*parent=*/nullptr);
        if (result)
            *result = code;
    }
    if (steps.complete)
        steps.complete();
    if (hooked && host.resumeFolderListing)
        host.resumeFolderListing();
    if (!hasTarget)
        return 0;
    switch (code)
    {
    case FILE_OPERATION_DONE:
        return 1;
    case FILE_OPERATION_UNICODE_NAME:
        if (host.showUnicodeError)
            host.showUnicodeError(job.host.owner);
        return 0;
    case FILE_OPERATION_REFUSED_NAME:
    case FILE_OPERATION_REFUSED_TARGET:
    case FILE_OPERATION_REFUSED_MEDIUM:
        if (FileOperationNotice notice = g_fileOperationNotice.load())
        {
            CString text = LoadCatalogString(UINT(IDS_FILE_OPERATION_REFUSED));
            if (text.IsEmpty())
                text = u"17094";
            notice(job.host.owner, text.GetString());
        }
        return 0;
    default: // cancelled (-7) and every other code: nothing more to say
        return 0;
    }
}
