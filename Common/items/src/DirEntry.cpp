#include "Platform/win32/WideString.h"
#include "Common/items/DirEntry.h"
#include "Common/items/Asset.h"
#include "Common/items/ItemsTexts.h"
#include "Common/metadata/MetadataHandler.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntryURL.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/foundation/ShortcutFile.h"
#include "Platform/win32/Format.h"

#include <algorithm>

namespace
{
LONG g_nextUniqueID = 0;

} // namespace

// ---- construction ------------------------------------------------------------------

CDirEntry::CDirEntry() { Initialise(); }

CDirEntry::CDirEntry(const CAssetPtr& asset, ItemIDListHolder* list, const DirEntryRefCountPtr& parent,
                     CDataManager* dataManager, LONG rootTag, int kind, CRITICAL_SECTION* sharedLock)
{
    Initialise();
    this->asset = asset;
    this->dataManager = dataManager;
    this->rootTag = rootTag;
    this->kind = kind;
    this->sharedLock = sharedLock;
    if (list && !list->IsEmpty())
    {
        itemIDList = *list;
        *list = ItemIDListHolder{};
        itemIDListState = -1;
    }
    this->parent = parent;
    if (!this->asset.IsNull())
        this->asset->RegisterEntry(this);
}

CDirEntry::CDirEntry(const CAssetPtr& asset, ItemIDListHolder* list, const DirEntryRefCountPtr& parent,
                     CDataManager* dataManager, CRITICAL_SECTION* sharedLock)
    : CDirEntry(asset, list, parent, dataManager, parent.IsNull() ? 0 : parent->GetRootTag(), 0, sharedLock)
{
}

void CDirEntry::Initialise()
{
    uniqueID = InterlockedIncrement(&g_nextUniqueID);
    itemIDListState = 1;
    isLinkState = 0;
    linkTargetState = 1;
    iconIndex = -1;
    smallIcon = largeIcon = nullptr;
    iconFlags = 0;
    isFileState = 0;
    ownsIcons = 0;
    shortcutState = 1;
    InitializeCriticalSection(&nameLock);
    InitializeCriticalSection(&iconIndexLock);
    InitializeCriticalSection(&iconLock);
}

CDirEntry::~CDirEntry()
{
    if (ownsIcons)
    {
        CDataManager::DestroyIconHandle(smallIcon);
        CDataManager::DestroyIconHandle(largeIcon);
    }
    DeleteCriticalSection(&nameLock);
    DeleteCriticalSection(&iconIndexLock);
    DeleteCriticalSection(&iconLock);
    shortcutTarget.Release();
    displayName = CWideString();
    cachedChild.Release();
    itemIDList.Clear();
    folder.Release();
    parent.Release();
    // An asset another entry still holds must not keep pointing here.
    if (!asset.IsNull())
        asset->UnregisterEntry(this);
    asset.Release();
}

// ---- identity ------------------------------------------------------------------------

CDataManager* CDirEntry::GetDataManager() { return asset.IsNull() ? nullptr : asset->GetDataManager(); }

LONG CDirEntry::GetAssetUniqueID() { return asset.IsNull() ? 0 : asset->GetUniqueID(); }

INT64 CDirEntry::GetAssetID(int mode)
{
    if (IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->GetAssetID(mode);
    }
    if (asset.IsNull())
        return 0;
    // A container makes sure of its catalog folder record first (creating
    // it when the file is to be added); then the asset looks the file up
    // (and adds it with mode 2).
    if (mode != 0 && IsFolder(FALSE, FALSE, FALSE))
    {
        INT64 folderId = 0;
        GetCatalogFolderID(&folderId, mode == 2 ? TRUE : FALSE);
    }
    return asset->GetAssetID(mode);
}

BOOL CDirEntry::IsSameEntry(const DirEntryRefCountPtr& other)
{
    return !other.IsNull() && other->GetUniqueID() == uniqueID;
}

BOOL CDirEntry::HasSameAsset(const DirEntryRefCountPtr& other)
{
    return !other.IsNull() && other->GetAssetUniqueID() == GetAssetUniqueID();
}

CEntryAssetRec* CDirEntry::LockAssetRecord()
{
    if (asset.IsNull())
        return nullptr;
    asset->Lock();
    CEntryAssetRec* record = asset->GetRecord();
    if (!record)
        asset->Unlock();
    return record;
}

void CDirEntry::UnlockAssetRecord()
{
    if (!asset.IsNull() && asset->GetRecord())
        asset->Unlock();
}

CWideString CDirEntry::FormatDebugText()
{
    WCHAR line[600];
    CWideString path = GetPath(FALSE);
    swprintf_s(line, 600, u"%s  UniqueID = %d  AssetUniqueID = %d  AssetID = %d\r\n",
               path.GetText() ? path.GetText() : u"", static_cast<int>(uniqueID),
               static_cast<int>(GetAssetUniqueID()), static_cast<int>(GetAssetID(0)));
    return CWideString(line);
}

// ---- tree -------------------------------------------------------------------------------

void CDirEntry::GetParent(DirEntryRefCountPtr& out, BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
        {
            target->GetParent(out, FALSE);
            return;
        }
    }
    DirEntryLock lock;
    out = parent;
}

void CDirEntry::SetParent(const DirEntryRefCountPtr& newParent)
{
    {
        DirEntryLock lock;
        parent = newParent;
    }
    if (!asset.IsNull())
        asset->SetParentEntry(newParent);
}

void CDirEntry::GetRealParent(DirEntryRefCountPtr& realEntry, DirEntryRefCountPtr& realParent)
{
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    realEntry.Release();
    if (!p.IsNull() && p->IsLibrary() && dataManager)
    {
        realEntry = dataManager->GetDirEntry(GetPath(FALSE).GetText());
        if (!realEntry.IsNull())
            realEntry->GetParent(realParent, FALSE);
        else
            realParent.Release();
        return;
    }
    realParent = p;
}

CWideString CDirEntry::GetAssetFolderPath()
{
    // With a folder factory the root is the record the entry lives in.
    CDataManager* dm = GetDataManager();
    if (dm && dm->GetFolderFactory() && !asset.IsNull())
    {
        CWideString path = asset->GetPath();
        std::u16string root = dm->GetFolderFactory()->RootPathOf(path.GetText() ? path.GetText() : u"");
        return CWideString(root.c_str());
    }
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    if (!p.IsNull())
        return p->GetAssetFolderPath();
    return asset.IsNull() ? CWideString() : asset->GetPath();
}

CWideString CDirEntry::GetAssetName()
{
    CDataManager* dm = GetDataManager();
    if (dm && dm->GetFolderFactory() && !asset.IsNull())
    {
        CWideString path = asset->GetPath();
        std::u16string full = path.GetText() ? path.GetText() : u"";
        std::u16string root = dm->GetFolderFactory()->RootPathOf(full);
        if (full.size() > root.size() && full.compare(0, root.size(), root) == 0)
        {
            size_t skip = root.size() + (full[root.size()] == u'/' ? 1 : 0);
            return CWideString(full.c_str() + skip);
        }
        return {};
    }
    // A root asset is made from its full path: nothing below the root.
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    if (p.IsNull() || asset.IsNull())
        return {};
    CWideString root = GetAssetFolderPath();
    CWideString path = asset->GetPath();
    int n = root.GetLength();
    if (n > 0 && path.GetLength() > n && wcsncmp(path.GetText(), root.GetText(), static_cast<size_t>(n)) == 0)
        return CWideString(path.GetText() + n + (path.GetText()[n] == u'/' ? 1 : 0));
    return path;
}

// ---- kinds ---------------------------------------------------------------------------------

BOOL CDirEntry::IsContainerKind() const
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 7 || kind == 9 || kind == 11 || kind == 14;
}

BOOL CDirEntry::IsUnderDesktop()
{
    if (kind == 1)
        return TRUE;
    if (kind == 2 || kind == 3 || kind == 14)
        return FALSE;
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    return !p.IsNull() && p->IsUnderDesktop();
}

#define LUMIO_UNDER_KIND(Name, k)                                                                                      \
    BOOL CDirEntry::Name()                                                                                             \
    {                                                                                                                  \
        if (kind == k)                                                                                                 \
            return TRUE;                                                                                               \
        DirEntryRefCountPtr p;                                                                                         \
        GetParent(p, FALSE);                                                                                           \
        return !p.IsNull() && p->Name();                                                                               \
    }
LUMIO_UNDER_KIND(IsUnderDocuments, 7)
LUMIO_UNDER_KIND(IsUnderComputer, 2)
LUMIO_UNDER_KIND(IsUnderNetwork, 3)
#undef LUMIO_UNDER_KIND

BOOL CDirEntry::IsLibrary()
{
    CWideString path = GetPath(FALSE);
    return path.GetLength() > 11 && _wcsicmp(path.GetText() + path.GetLength() - 11, u".library-ms") == 0;
}

BOOL CDirEntry::IsOrdinaryLocation()
{
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    const ItemIDListHolder* list = GetItemIDList(FALSE);
    if (list && !list->IsEmpty())
    {
        if (kind == 1 || kind == 2 || kind == 3 || kind == 14)
            return FALSE;
        return p.IsNull() || p->GetKind() != 14;
    }
    // An item the shell cannot name lives inside an archive or on a
    // catalogued disc, or nowhere ordinary.
    return !p.IsNull() && (p->IsArchiveFolder(FALSE) || p->IsShelfDiscFolder(FALSE));
}

// ---- file facts -----------------------------------------------------------------------------

BOOL CDirEntry::IsFolder(BOOL includeArchives, BOOL followShortcut, BOOL resolve)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (resolve)
            GetShortcutTarget(target, FALSE, FALSE);
        else
            GetShortcutTarget(target, FALSE, TRUE);
        if (!target.IsNull())
            return target->IsFolder(includeArchives, FALSE, resolve);
    }
    return !asset.IsNull() && asset->IsFolder(includeArchives);
}

CWideString CDirEntry::GetPath(BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->GetPath(FALSE);
    }
    return asset.IsNull() ? CWideString() : asset->GetPath();
}

BOOL CDirEntry::GetPathBuffer(WCHAR* buffer)
{
    CWideString path = GetPath(FALSE);
    if (!buffer || path.GetLength() >= MAX_PATH)
        return FALSE;
    wcscpy_s(buffer, MAX_PATH, path.GetText() ? path.GetText() : u"");
    return TRUE;
}

CWideString CDirEntry::GetFileName() { return asset.IsNull() ? CWideString() : asset->GetName(); }
CWideString CDirEntry::GetFolderPath() { return asset.IsNull() ? CWideString() : asset->GetFolderPath(); }

BOOL CDirEntry::IsRootPath()
{
    // Drive roots are kept without their trailing slash ("/media/card"):
    // the asset asks with it, and keeps the answer.
    return !asset.IsNull() && asset->IsRootPathItem();
}

BOOL CDirEntry::IsFile() { return !asset.IsNull() && !asset->IsFolder(false); }

BOOL CDirEntry::IsShortcut() { return !asset.IsNull() && asset->IsShortcut(); }

BOOL CDirEntry::Exists(BOOL recheck, BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->Exists(recheck, FALSE);
    }
    return !asset.IsNull() && asset->Exists(recheck);
}

BOOL CDirEntry::ReadValue(int field, MetadataValue& value, int loadPolicy)
{
    return GetMetadataValue(field, value, loadPolicy, 1);
}

BOOL CDirEntry::GetMetadataValue(int field, MetadataValue& value, int loadPolicy, int followMode)
{
    if (field == 4)
    {
        CDataManager* dm = GetDataManager();
        CMetadataHandler* handler = dm ? dm->GetMetadataHandler() : nullptr;
        return handler && value.SetString(handler->GetTagField(4), GetDisplayName().GetText());
    }
    if ((field < 7 || field > 14) && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (followMode == 0)
            GetShortcutTarget(target, FALSE, TRUE);
        else
            ShortcutTargetFor(target);
        if (!target.IsNull())
            return target->GetMetadataValue(field, value, loadPolicy, 0);
    }
    return !asset.IsNull() && asset->GetMetadataValue(field, value, loadPolicy);
}

BOOL CDirEntry::NewMetadataValue(int field, MetadataValue** out, int loadPolicy, int followMode)
{
    auto* value = new MetadataValue;
    if (!GetMetadataValue(field, *value, loadPolicy, followMode))
    {
        delete value;
        return FALSE;
    }
    *out = value;
    return TRUE;
}

namespace
{
template <class T> BOOL ReadNumber(CDirEntry* e, int field, T* out, int loadPolicy)
{
    MetadataValue v;
    double number = 0;
    if (!e->GetMetadataValue(field, v, loadPolicy, 1) || !v.GetNumber(&number))
        return FALSE;
    if (out)
        *out = static_cast<T>(number);
    return TRUE;
}

BOOL ReadTime(CDirEntry* e, int field, FILETIME* out, int loadPolicy)
{
    MetadataValue v;
    FILETIME time{};
    if (!e->GetMetadataValue(field, v, loadPolicy, 1) || !v.GetDateTime(&time))
        return FALSE;
    if (out)
        *out = time;
    return TRUE;
}
} // namespace

int CDirEntry::GetSortPosition(int loadPolicy) { return asset.IsNull() ? -1 : asset->GetSortPosition(loadPolicy); }
int CDirEntry::GetCustomPosition() { return asset.IsNull() ? -1 : asset->GetCustomPosition(); }
void CDirEntry::SetSortPosition(int position)
{
    if (!asset.IsNull())
        asset->SetSortPosition(position);
}
void CDirEntry::SetCustomPosition(int position)
{
    if (!asset.IsNull())
        asset->SetCustomPosition(position);
}
void CDirEntry::ClearCustomPosition() { SetCustomPosition(-1); }

BOOL CDirEntry::GetModifiedTime(FILETIME* out, int p) { return ReadTime(this, 10, out, p); }
BOOL CDirEntry::GetCreatedTime(FILETIME* out, int p) { return ReadTime(this, 11, out, p); }
BOOL CDirEntry::GetAccessedTime(FILETIME* out, int p) { return ReadTime(this, 12, out, p); }
BOOL CDirEntry::GetFileSize(double* out, int p) { return ReadNumber(this, 8, out, p); }
BOOL CDirEntry::GetImageWidth(int* out, int p) { return ReadNumber(this, 44, out, p); }
BOOL CDirEntry::GetImageHeight(int* out, int p) { return ReadNumber(this, 41, out, p); }
BOOL CDirEntry::GetBitsPerPixel(int* out, int p) { return ReadNumber(this, 39, out, p); }
// The picture's own column first: metadata field 42 is only answered where
// a catalog row carries it.
BOOL CDirEntry::GetPageCount(int* out, int p)
{
    int pages = 0;
    if (!asset.IsNull() && asset->GetPageCount(pages, p) && pages > 0)
    {
        if (out)
            *out = pages;
        return TRUE;
    }
    return ReadNumber(this, 42, out, p);
}
BOOL CDirEntry::GetImageType(DWORD* out, int p)
{
    DWORD code = 0;
    if (asset.IsNull() || !asset->GetImageTypeCode(&code, p))
        return FALSE;
    if (out)
        *out = code;
    return TRUE;
}
BOOL CDirEntry::GetRating(int* out, int p) { return ReadNumber(this, 21, out, p); }
BOOL CDirEntry::HasRating(int p)
{
    int rating = 0;
    return GetRating(&rating, p) && rating > 0;
}

BOOL CDirEntry::IsHidden(int p)
{
    MetadataValue v;
    double flag = 0;
    return GetMetadataValue(14, v, p, 1) && v.GetNumber(&flag) && flag != 0;
}

BOOL CDirEntry::IsReadOnly(int p)
{
    MetadataValue v;
    double flag = 0;
    return GetMetadataValue(13, v, p, 1) && v.GetNumber(&flag) && flag != 0;
}

BOOL CDirEntry::UsesCatalogData()
{
    // Excluded folders and offline media are the folder layer's answers;
    // without them the option the data manager was made with decides.
    CDataManager* dm = GetDataManager();
    return dm && dm->GetCatalogFlag() != 0;
}

// The asset's width-by-height text (field 48); a shortcut shows its
// target's.
CWideString CDirEntry::GetDimensionsText(int loadPolicy)
{
    CAsset* holder = asset.Get();
    DirEntryRefCountPtr target;
    if (IsShortcut() && ShortcutTargetFor(target) && target->GetAsset())
        holder = target->GetAsset();
    CWideString text;
    if (!holder || !holder->GetSizeInPixelsText(text, loadPolicy))
        return {};
    return text;
}

CWideString CDirEntry::GetOrientationText(int loadPolicy)
{
    int w = 0, h = 0;
    if (!GetImageWidth(&w, loadPolicy) || !GetImageHeight(&h, loadPolicy))
        return {};
    return LoadItemsString(w > h ? 17092 : 17093);
}

CWideString CDirEntry::GetFileSizeText(int loadPolicy)
{
    double size = 0;
    if (!GetFileSize(&size, loadPolicy))
        return {};
    // Kilobytes rounded up, grouped as the user groups digits, then the unit.
    return CAsset::FormatKilobytes(size);
}

BOOL CDirEntry::CopyFileTo(const WCHAR* newPath)
{
    CWideString path = GetPath(FALSE);
    return path.GetLength() > 0 && newPath && CopyFileW(path.GetText(), newPath, FALSE);
}

// The file first, then the asset's row (mode 0).
BOOL CDirEntry::SetReadOnly(BOOL readOnly)
{
    return asset.IsNull() ? ChangeAttribute(FILE_ATTRIBUTE_READONLY, readOnly)
                          : asset->SetReadOnly(readOnly != FALSE, /*mode=*/0);
}
BOOL CDirEntry::SetHidden(BOOL hidden)
{
    return asset.IsNull() ? ChangeAttribute(FILE_ATTRIBUTE_HIDDEN, hidden) : asset->SetHidden(hidden != FALSE, /*mode=*/0);
}

BOOL CDirEntry::ChangeAttribute(DWORD bit, BOOL on)
{
    CWideString path = GetPath(FALSE);
    DWORD attributes = GetFileAttributesW(path.GetText() ? path.GetText() : u"");
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    DWORD wanted = on ? (attributes | bit) : (attributes & ~bit);
    if (wanted == attributes)
        return TRUE;
    return SetFileAttributesW(path.GetText(), wanted & ~FILE_ATTRIBUTE_DIRECTORY);
}

CWideString CDirEntry::GetTypeName()
{
    MetadataValue v;
    CWideString text;
    if (!asset.IsNull() && asset->GetMetadataValue(7, v, 3) && v.GetString(text))
        return text;
    return {};
}

BOOL CDirEntry::GetLocalPath(CWideString& out, DWORD flags)
{
    if ((flags & 2) && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->GetLocalPath(out, flags & ~2u);
    }
    // The asset asks the folder that holds the file: archives extract their
    // members, plain folders give the path back.
    return !asset.IsNull() && asset->GetLocalFile(out, static_cast<int>(flags), /*progressValue=*/0,
                                                  /*progress=*/nullptr) != 0;
}

// ---- folder binding ------------------------------------------------------------------------

BOOL CDirEntry::EnsureFolder()
{
    {
        win32::SectionLock lock(&nameLock);
        if (!folder.IsNull())
            return TRUE;
    }
    if (asset.IsNull() || !asset->IsFolder(true))
        return FALSE;
    CDataManager* dm = GetDataManager();
    if (!dm)
        return FALSE;
    DirEntryRefCountPtr p, owner;
    GetParent(p, FALSE);
    if (!p.IsNull() && p->GetFolderKind() == 8)
        owner = dm->GetDirEntry(p->GetPath(FALSE).GetText());
    CWideString root = GetAssetFolderPath(), relative = GetAssetName();
    CVirtualFolderPtr made =
        dm->GetFolderForEntry(root.GetText(), relative.GetText(), p, IsArchiveFile(), kind, owner);
    if (made.IsNull())
        return FALSE; // tried again at the next call
    win32::SectionLock lock(&nameLock);
    if (folder.IsNull())
        folder = made;
    return TRUE;
}

BOOL CDirEntry::HasNoFolder()
{
    win32::SectionLock lock(&nameLock);
    return folder.IsNull();
}

int CDirEntry::GetFolderKind()
{
    if (!EnsureFolder())
        return 0;
    win32::SectionLock lock(&nameLock);
    return folder->GetKind();
}

BOOL CDirEntry::IsArchiveFolder(BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->IsArchiveFolder(FALSE);
    }
    int k = GetFolderKind();
    return k == 1 || k == 8;
}

BOOL CDirEntry::IsArchiveFile()
{
    // A file (not a folder) whose extension an enabled archive plug-in lists.
    return !asset.IsNull() && !asset->IsFolder(false) && asset->IsFolder(true) ? TRUE : FALSE;
}

BOOL CDirEntry::HasSubfolders()
{
    if (kind >= 1 && kind <= 3)
        return TRUE;
    if (!EnsureFolder())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? FALSE : f->HasSubfolders(GetDataManager() ? GetDataManager()->GetDirEntry(GetPath(FALSE).GetText())
                                                                   : DirEntryRefCountPtr(),
                                                 FALSE, FALSE, FALSE);
}

CVirtualFolderPtr CDirEntry::GetFolder()
{
    if (!EnsureFolder())
        return {};
    win32::SectionLock lock(&nameLock);
    return folder;
}

BOOL CDirEntry::IsExcluded(BOOL known, BOOL useParent)
{
    (void)useParent;
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    return f->IsExcludedFolder({}, asset.Get(), &itemIDList, known);
}

BOOL CDirEntry::IsCatalogVetoed()
{
    if (IsComputerEntry() || IsNetworkEntry() || IsLibrariesEntry())
        return FALSE;
    return IsExcluded(FALSE, TRUE);
}

BOOL CDirEntry::GetCatalogFolderID(INT64* folderId, BOOL create)
{
    // The root of all roots (entry kind 4) holds the trees' roots, not
    // files: no folder of the catalog stands for it (asking by its name
    // would find itself again, without end).
    constexpr int kRootOfAllKind = 4;
    if (folderId)
        *folderId = 0;
    if (GetKind() == kRootOfAllKind)
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    // A folder bound to its row answers without the paths (the catalog page
    // asks this for every selected file of the folder).
    if (const INT64 bound = f->BoundFolderID(); bound != 0)
    {
        if (folderId)
            *folderId = bound;
        return TRUE;
    }
    CWideString base = GetAssetFolderPath(), name = GetAssetName();
    return f->GetFolderID(base.GetText(), name.GetText(), &itemIDList, {}, folderId, create);
}

// ---- hand-overs to the folders ------------------------------------------------------------

BOOL CDirEntry::IsShelfDiscFolder(BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->IsArchiveFolder(FALSE);
    }
    return GetFolderKind() == 4;
}

BOOL CDirEntry::GetParentFolderID(INT64* folderId, BOOL create, BOOL followShortcut)
{
    if (folderId)
        *folderId = 0;
    DirEntryRefCountPtr p;
    GetParent(p, followShortcut);
    return p.IsNull() ? FALSE : p->GetCatalogFolderID(folderId, create);
}

void CDirEntry::CloseArchive()
{
    CDataManager* dm = GetDataManager();
    if (!dm || !dm->GetFolderFactory())
        return;
    CWideString root = GetAssetFolderPath(), relative = GetAssetName();
    dm->GetFolderFactory()->CloseChildArchive(root.GetText(), relative.GetText());
}

BOOL CDirEntry::IsOnOfflineMedia()
{
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    if (p.IsNull())
        return FALSE;
    CVirtualFolderPtr f = p->GetFolder();
    return f.IsNull() ? FALSE : f->IsOfflineMedia();
}

namespace
{
// Items of the desktop, of the Libraries folder, libraries and their
// locations are managed by the shell, not renamed or moved here.
bool ManagedByShell(CDirEntry* entry, const DirEntryRefCountPtr& parent)
{
    int k = entry->GetKind();
    return k == 1 || k == 14 || entry->IsLibrary() || (!parent.IsNull() && parent->IsLibrary());
}
} // namespace

#define LUMIO_PARENT_CAPABILITY(Name, Call)                                                                            \
    BOOL CDirEntry::Name()                                                                                             \
    {                                                                                                                  \
        DirEntryRefCountPtr p;                                                                                         \
        GetParent(p, FALSE);                                                                                           \
        if (p.IsNull() || ManagedByShell(this, p))                                                                     \
            return FALSE;                                                                                              \
        CVirtualFolderPtr f = p->GetFolder();                                                                          \
        if (f.IsNull())                                                                                                \
            return FALSE;                                                                                              \
        const ItemIDListHolder* list = GetItemIDList(FALSE);                                                           \
        CWideString path = GetPath(FALSE);                                                                             \
        (void)path;                                                                                                    \
        return f->Call;                                                                                                \
    }
LUMIO_PARENT_CAPABILITY(CanRename, CanRename(nullptr, list, path.GetText()))
LUMIO_PARENT_CAPABILITY(CanDelete, CanDelete(nullptr, list, path.GetText()))
LUMIO_PARENT_CAPABILITY(CanCopy, CanCopy(nullptr, list))
LUMIO_PARENT_CAPABILITY(CanMove, CanMove(nullptr, list))
#undef LUMIO_PARENT_CAPABILITY

BOOL CDirEntry::SupportsFileOperations()
{
    if (kind == 2 || kind == 3 || kind == 4 || kind == 14 || IsLibrary())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? FALSE : f->SupportsFileOperations();
}

BOOL CDirEntry::FileExists(const WCHAR* path)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? FALSE : f->FileExists(path);
}

CWideString CDirEntry::GetPassword()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? CWideString() : f->GetPassword();
}

CWideString CDirEntry::GetItemPassword(const DirEntryRefCountPtr& item)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? CWideString() : f->GetItemPassword(item);
}

void CDirEntry::PromptNewPassword(HWND window)
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->PromptNewPassword(window);
}

void CDirEntry::ClearPassword()
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->ClearPassword();
}

void CDirEntry::PromptPassword(HWND window)
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->PromptPassword(window);
}

BOOL CDirEntry::HasPassword()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? FALSE : f->HasPassword();
}

void CDirEntry::Relock()
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->Relock();
}

const ItemIDListHolder* CDirEntry::GetItemIDList(BOOL followShortcut)
{
    if (followShortcut && IsShortcut())
    {
        DirEntryRefCountPtr target;
        if (ShortcutTargetFor(target))
            return target->GetItemIDList(FALSE);
    }
    win32::SectionLock lock(&nameLock);
    if (itemIDList.IsEmpty() && itemIDListState == 1 && !asset.IsNull())
    {
        CWideString path = asset->GetPath();
        MakeItemIDList(path.GetText(), itemIDList);
        itemIDListState = itemIDList.IsEmpty() ? 0 : -1;
    }
    return &itemIDList;
}

BOOL CDirEntry::CopyItemIDList(ItemIDListHolder& out)
{
    out.Clear();
    const ItemIDListHolder* mine = GetItemIDList(FALSE);
    win32::SectionLock lock(&nameLock);
    if (!mine || mine->IsEmpty())
        return FALSE;
    out.data = new BYTE[mine->size];
    std::copy(mine->data, mine->data + mine->size, out.data);
    out.size = mine->size;
    out.owned = TRUE;
    return TRUE;
}
