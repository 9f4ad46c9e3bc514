#include "Platform/win32/WideString.h"

#include "Common/items/RootInfo.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileFolder.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/OfflineFolder.h"
#include "ItemSupport.h"
#include "Common/items/PrivateFolders.h"
#include "Platform/win32/Format.h"

#include <algorithm>

namespace
{
std::u16string Number(INT64 value) { return win32::Format(u"%I64d", value); }

// The path with `from` (at its start) replaced by `to`.
std::u16string Repath(const std::u16string& path, const std::u16string& from, const std::u16string& to)
{
    return to + path.substr(from.size());
}

std::u16string FullPath(const std::u16string& rootPath, const std::u16string& relative)
{
    return relative.empty() ? rootPath : pathutil::JoinPath<char16_t>(rootPath, relative);
}
} // namespace

bool IsAtOrBelow(const std::u16string& path, const std::u16string& folder)
{
    if (folder.empty())
        return true;
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == u'/');
}

const char16_t* FolderKindName(int kind)
{
    switch (kind)
    {
    case FOLDER_ARCHIVE:
        return u"ARCHIVE FOLDER";
    case FOLDER_FILE:
        return u"FILE FOLDER";
    case FOLDER_OFFLINE:
        return u"OFFLINE FOLDER";
    case FOLDER_SHELFDISC:
        return u"SHELFDISC";
    case FOLDER_ROOT:
        return u"ROOTFOLDER";
    case FOLDER_NULL:
        return u"NULLFOLDER";
    case FOLDER_PRIVATE_ROOT:
        return u"PRIVATE FOLDER ROOT";
    case FOLDER_PRIVATE_ARCHIVE:
        return u"PRIVATE ARCHIVE FOLDER";
    case FOLDER_ONLINE:
        return u"ONLINE FOLDER";
    default:
        return u"INVALID";
    }
}

// ---- entry lists ---------------------------------------------------------------------------

CRootEntryList* CRootEntryListStore::Find(const std::u16string& path)
{
    if (path.empty())
        return nullptr;
    auto it = lists.find(path);
    return it == lists.end() ? nullptr : &it->second;
}

CRootEntryList& CRootEntryListStore::Place(const std::u16string& path, bool* inserted)
{
    auto [it, made] = lists.try_emplace(path);
    *inserted = made;
    return it->second;
}

void CRootEntryListStore::DropIfEmpty(const std::u16string& path)
{
    auto it = lists.find(path);
    if (it != lists.end() && it->second.entries.empty() && it->second.asset.IsNull())
        lists.erase(it);
}

void CRootEntryListStore::Add(const std::u16string& path, const std::vector<DirEntryRefCountPtr>& entries,
                              const CAssetPtr& asset)
{
    if (path.empty())
        return;
    CRootEntryList& list = lists[path];
    list.entries.clear();
    for (const DirEntryRefCountPtr& e : entries)
        if (!e.IsNull())
            list.entries.push_back(e);
    list.asset = asset;
}

void CRootEntryListStore::Append(const std::u16string& path, const DirEntryRefCountPtr& entry, const CAssetPtr& asset)
{
    if (path.empty() || entry.IsNull())
        return;
    CRootEntryList& list = lists[path];
    if (list.asset.IsNull())
        list.asset = asset;
    list.entries.push_back(entry);
}

bool CRootEntryListStore::RemoveEntry(const std::u16string& path, LONG uniqueId, DirEntryRefCountPtr& removed)
{
    auto it = path.empty() ? lists.end() : lists.find(path);
    if (it == lists.end())
        return false;
    std::vector<DirEntryRefCountPtr>& entries = it->second.entries;
    for (std::size_t i = entries.size(); i-- > 0;)
    {
        if (entries[i].IsNull() || entries[i]->GetUniqueID() != uniqueId)
            continue;
        if (entries.size() > 1 && !it->second.asset.IsNull())
            it->second.asset->RegisterEntry(entries[i == 0 ? 1 : 0].Get(), /*replace=*/true);
        removed = std::move(entries[i]);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        if (entries.empty())
            lists.erase(it);
        return true;
    }
    return false;
}

void CRootEntryListStore::InvalidatePath(const std::u16string& path, CDirRefTable* out)
{
    CRootEntryList* list = Find(path);
    if (!list || list->entries.empty())
        return;
    const DirEntryRefCountPtr first = list->entries.front();
    const bool folder = !first.IsNull() && first->IsFolder(TRUE, FALSE, TRUE);
    if (out)
        out->Add(first);
    lists.erase(path);
    if (!folder)
        return;
    for (auto it = lists.begin(); it != lists.end();)
    {
        if (IsAtOrBelow(it->first, path) && !it->second.entries.empty())
        {
            if (out)
                out->Add(it->second.entries.front());
            it = lists.erase(it);
        }
        else
            ++it;
    }
}

void CRootEntryListStore::MovePath(const std::u16string& oldKey, const std::u16string& newPath,
                                   const std::u16string& rootPath, CDirRefTable* out)
{
    auto it = lists.find(oldKey);
    if (it == lists.end() || oldKey == newPath)
        return;
    CRootEntryList moved = std::move(it->second);
    lists.erase(it);
    const std::u16string full = FullPath(rootPath, newPath);
    for (const DirEntryRefCountPtr& e : moved.entries)
    {
        if (e.IsNull())
            continue;
        e->SetPath(full.c_str());
        e->SetDisplayName(nullptr);
        if (out)
            out->Add(e);
    }
    CRootEntryList& target = lists[newPath];
    if (target.asset.IsNull())
        target.asset = moved.asset;
    for (DirEntryRefCountPtr& e : moved.entries)
        target.entries.push_back(std::move(e));
}

void CRootEntryListStore::RenamePath(const RenameRequest& request)
{
    if (request.newPath.empty())
    {
        CDirRefTable scratch;
        InvalidatePath(request.oldPath, &scratch);
        return;
    }
    CRootEntryList* list = Find(request.oldPath);
    if (!list)
        return;
    const DirEntryRefCountPtr renamed = request.renamed;
    const std::u16string full = FullPath(request.rootPath, request.newPath);
    if (!renamed.IsNull())
    {
        renamed->SetPath(full.c_str());
        if (request.out)
            request.out->Add(renamed);
    }
    // The other entries of the path forget their name and shell item: they
    // are made again for the new path.
    for (const DirEntryRefCountPtr& e : list->entries)
        if (!e.IsNull() && (renamed.IsNull() || !e->IsSameEntry(renamed)))
            e->Rename(request.newName.c_str(), full.c_str(), nullptr);
    CRootEntryList moved = std::move(*list);
    lists.erase(request.oldPath);
    CRootEntryList& target = lists[request.newPath];
    if (target.asset.IsNull())
        target.asset = moved.asset;
    for (DirEntryRefCountPtr& e : moved.entries)
        target.entries.push_back(std::move(e));
    if (request.folders)
        request.folders->RenameKey(request.oldPath, request.newPath);
    // The entries below a folder follow it. Whether the renamed entry is a
    // folder is not asked: its old path is gone from the disc by now, and
    // only a folder has paths below it.
    std::vector<std::u16string> below;
    for (const auto& [key, l] : lists)
        if (key != request.newPath && IsAtOrBelow(key, request.oldPath))
            below.push_back(key);
    for (const std::u16string& key : below)
    {
        const std::u16string joined = Repath(key, request.oldPath, request.newPath);
        MovePath(key, joined, request.rootPath, request.out);
        if (request.folders)
            request.folders->RenameKey(key, joined);
    }
}

void CRootEntryListStore::TouchUnder(const std::u16string& path)
{
    for (auto& [key, list] : lists)
        if (IsAtOrBelow(key, path) && !list.asset.IsNull())
            list.asset->ResetCachedInfo();
}

void CRootEntryListStore::ReleaseAll(CDirRefTable* out)
{
    for (auto& [key, list] : lists)
        for (const DirEntryRefCountPtr& e : list.entries)
        {
            if (e.IsNull())
                continue;
            e->ReleaseResources();
            if (out)
                out->Add(e);
        }
    lists.clear();
}

void CRootEntryListStore::TakeUnder(const std::u16string& path, CDirRefTable* out)
{
    for (auto it = lists.begin(); it != lists.end();)
    {
        if (IsAtOrBelow(it->first, path))
        {
            if (out)
                for (const DirEntryRefCountPtr& e : it->second.entries)
                    out->Add(e);
            it = lists.erase(it);
        }
        else
            ++it;
    }
}

std::u16string CRootEntryListStore::Dump() const
{
    std::u16string text;
    for (const auto& [key, list] : lists)
    {
        if (list.entries.empty())
            continue;
        const DirEntryRefCountPtr& first = list.entries.front();
        text += u"count = " + Number(static_cast<INT64>(list.entries.size())) + u" name = " +
                Text(first->GetPath(FALSE)) + u"  UniqueID = " + Number(first->GetUniqueID()) +
                u"  AssetUniqueID = " + Number(first->GetAssetUniqueID()) + u"  AssetID = " +
                Number(first->GetAssetID(0)) + u" RefCount = " + Number(first.GetRefCount()) + u"\r\n";
    }
    return text;
}

// ---- interface records ---------------------------------------------------------------------

CRootInterfaceStore::Record* CRootInterfaceStore::Find(const std::u16string& path)
{
    auto it = records.find(path);
    return it == records.end() ? nullptr : &it->second;
}

CRootInterfaceStore::Record* CRootInterfaceStore::Add(const std::u16string& path, DWORD value,
                                                     const DirEntryRefCountPtr& entry)
{
    Record& record = records[path];
    record.value = value;
    record.entry = entry;
    record.handle = CIDirEntryRefCountPtr(entry.GetSafe());
    return &record;
}

void CRootInterfaceStore::Remove(const std::u16string& path, CDirRefTable* out)
{
    auto it = records.find(path);
    if (it == records.end())
        return;
    if (out)
        out->Add(it->second.entry);
    it->second.handle.Release();
    records.erase(it);
}

void CRootInterfaceStore::Clear(CDirRefTable* out)
{
    for (auto& [key, record] : records)
    {
        if (out)
            out->Add(record.entry);
        record.handle.Release();
    }
    records.clear();
}

void CRootInterfaceStore::Invalidate(const std::u16string& path, CDirRefTable* out)
{
    Record* record = Find(path);
    if (!record || record->handle.IsNull())
        return;
    const bool folder = record->entry.IsNull() ? false : record->entry->IsFolder(TRUE, FALSE, TRUE);
    Remove(path, out);
    if (!folder)
        return;
    for (auto it = records.begin(); it != records.end();)
    {
        if (!it->second.handle.IsNull() && IsAtOrBelow(it->first, path))
        {
            if (out)
                out->Add(it->second.entry);
            it->second.handle.Release();
            it = records.erase(it);
        }
        else
            ++it;
    }
}

std::u16string CRootInterfaceStore::Dump() const
{
    std::u16string text;
    for (const auto& [key, record] : records)
        text += u"1 " + key + u"\n";
    return text;
}

// ---- the folder cache ----------------------------------------------------------------------

CRootFolderCache::CRootFolderCache() { InitializeCriticalSection(&lock); }

CRootFolderCache::~CRootFolderCache()
{
    pairs.clear();
    DeleteCriticalSection(&lock);
}

FolderRef CRootFolderCache::GetOrCreateFolder(const FolderRequest& request, CDataManager* dataManager)
{
    if (request.path.empty())
        return {};
    win32::SectionLock held(&lock);
    Pair& pair = pairs[request.path];
    const int parentKind = request.entry.IsNull() ? FOLDER_INVALID : request.entry->GetFolderKind();
    const bool privateWanted = request.isPrivate || parentKind == FOLDER_PRIVATE_ARCHIVE;
    FolderRef& wanted = privateWanted ? pair.privateFolder : pair.normal;
    if (!wanted.IsNull())
        return wanted;
    const std::u16string& path = request.path;
    if (request.rootKind == 4)
        wanted.Reset(new CRootFolder(dataManager));
    else if (request.entry.IsNull())
        wanted.Reset(new CFileFolder(0, dataManager));
    else if (privateWanted)
    {
        // The private archive reads through the plain archive folder of the
        // same path, made once and shared.
        if (pair.normal.IsNull())
            pair.normal.Reset(new CArchiveFolder(request.archiveEntry.IsNull() ? request.entry : request.archiveEntry,
                                                 path.c_str(), dataManager));
        auto* made = new CPrivateArchiveFolder(dataManager);
        made->SetArchive(pair.normal);
        wanted.Reset(made);
    }
    else if (request.archive || parentKind == FOLDER_ARCHIVE)
        wanted.Reset(new CArchiveFolder(request.entry, path.c_str(), dataManager));
    else
        switch (parentKind)
        {
        case FOLDER_OFFLINE:
        case FOLDER_SHELFDISC:
            wanted.Reset(new CShelfDisc(0, dataManager));
            break;
        case FOLDER_ROOT:
            if (request.rootKind == 5)
                wanted.Reset(new COfflineFolder(dataManager));
            else if (request.rootKind == 8)
                wanted.Reset(new CPrivateFolderRoot(dataManager));
            else
                wanted.Reset(new CFileFolder(0, dataManager));
            break;
        case FOLDER_NULL:
            wanted.Reset(new CNullFolder(dataManager));
            break;
        case FOLDER_ONLINE:
            wanted.Reset(new COnlineFolder(0, dataManager));
            break;
        default:
            wanted.Reset(new CFileFolder(0, dataManager));
            break;
        }
    return wanted;
}

FolderRef CRootFolderCache::Find(const std::u16string& path)
{
    win32::SectionLock held(&lock);
    auto it = pairs.find(path);
    return it == pairs.end() ? FolderRef() : it->second.normal;
}

void CRootFolderCache::ResetFolder(const std::u16string& path)
{
    FolderRef folder;
    {
        win32::SectionLock held(&lock);
        auto it = pairs.find(path);
        if (it != pairs.end())
            folder = it->second.normal;
    }
    if (!folder.IsNull())
        folder->ReleaseCache();
}

std::vector<FolderRef> CRootFolderCache::PrivateFolders()
{
    std::vector<FolderRef> folders;
    win32::SectionLock held(&lock);
    for (auto& [key, pair] : pairs)
        if (!pair.privateFolder.IsNull())
            folders.push_back(pair.privateFolder);
    return folders;
}

void CRootFolderCache::SetExcludedState(const std::u16string& path, BOOL exclude)
{
    win32::SectionLock held(&lock);
    for (auto& [key, pair] : pairs)
        if (IsAtOrBelow(key, path))
        {
            if (!pair.normal.IsNull())
                pair.normal->SetExcludedState(exclude);
            if (!pair.privateFolder.IsNull())
                pair.privateFolder->SetExcludedState(exclude);
        }
}

void CRootFolderCache::RenameKey(const std::u16string& oldPath, const std::u16string& newPath)
{
    win32::SectionLock held(&lock);
    auto it = pairs.find(oldPath);
    if (it == pairs.end() || oldPath == newPath)
        return;
    Pair moved = std::move(it->second);
    pairs.erase(it);
    if (!newPath.empty())
        pairs[newPath] = std::move(moved);
}

void CRootFolderCache::RemoveUnder(const std::u16string& path)
{
    win32::SectionLock held(&lock);
    for (auto it = pairs.begin(); it != pairs.end();)
        it = IsAtOrBelow(it->first, path) ? pairs.erase(it) : std::next(it);
}

void CRootFolderCache::CloseAll()
{
    std::vector<FolderRef> folders;
    {
        win32::SectionLock held(&lock);
        for (auto& [key, pair] : pairs)
            for (FolderRef* f : {&pair.normal, &pair.privateFolder})
                if (!f->IsNull())
                    folders.push_back(*f);
    }
    for (FolderRef& folder : folders)
        folder->Close();
}

void CRootFolderCache::Clear()
{
    std::unordered_map<std::u16string, Pair> dropped;
    {
        win32::SectionLock held(&lock);
        dropped.swap(pairs);
    }
}

std::u16string CRootFolderCache::Dump()
{
    win32::SectionLock held(&lock);
    std::vector<const std::pair<const std::u16string, Pair>*> sorted;
    sorted.reserve(pairs.size());
    for (const auto& entry : pairs)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::u16string text;
    for (const auto* entry : sorted)
        for (const FolderRef* f : {&entry->second.normal, &entry->second.privateFolder})
            text += entry->first + u" : " +
                    (f->IsNull() ? std::u16string(u"NULL\n")
                                 : std::u16string(u"type = ") + FolderKindName(f->Get()->GetKind()) + u"\n");
    return text;
}

std::size_t CRootFolderCache::GetCount()
{
    win32::SectionLock held(&lock);
    return pairs.size();
}

// ---- the record ----------------------------------------------------------------------------

CRootInfo::CRootInfo() = default;

CRootInfo::~CRootInfo()
{
    folderCache.Clear();
    CDirRefTable dropped;
    interfaceRecords.Clear(&dropped);
    entryLists.TakeUnder(u"", &dropped);
}

void CRootInfo::RenamePath(const CRootEntryListStore::RenameRequest& request)
{
    folderCache.Lock();
    CRootEntryListStore::RenameRequest withFolders = request;
    withFolders.folders = &folderCache;
    withFolders.rootPath = rootPath;
    entryLists.RenamePath(withFolders);
    folderCache.Unlock();
}

void CRootInfo::EmptyNameCache(CDirRefTable* table)
{
    interfaceRecords.Clear(table);
    entryLists.TakeUnder(u"", table);
}

void CRootInfo::MarkExcluded(const std::u16string& relative)
{
    FolderRef kept = relative.empty() ? rootFolder : folderCache.Find(relative);
    if (kept.IsNull())
        excludedPaths.insert(relative);
    else
        kept->SetExcludedState(TRUE);
}

void CRootInfo::TakeExclusionMark(const std::u16string& relative, CVirtualFolder& made)
{
    if (excludedPaths.erase(relative) != 0)
        made.SetExcludedState(TRUE);
}
