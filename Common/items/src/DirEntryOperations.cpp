// The directory entry's hand-overs: catalog row values to its asset, the
// operations of a container to its folder object, the questions about a
// child to the child's parent's folder.
#include "Platform/win32/WideString.h"

#include "Common/items/DirEntry.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageWrapper.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ShellFolder.h"
#include "Platform/win32/Files.h"

namespace
{
// Field numbers of the metadata handler the entry answers through.
enum : int
{
    kFieldAudio = 15,
    kFieldAttributes = 40,
    kFieldText45 = 45,
    kFieldText46 = 46,
    kFieldText128 = 128,
};
constexpr int kSystemAttribute = 0x4;
constexpr int kLoadWhatIsThere = 3;

bool FollowTarget(CDirEntry* entry, BOOL follow, DirEntryRefCountPtr& target)
{
    if (!follow || !entry->IsShortcut())
        return false;
    entry->GetShortcutTarget(target, FALSE, FALSE);
    return !target.IsNull();
}
} // namespace

// ---- the catalog row ----------------------------------------------------------------------

BOOL CDirEntry::GetDatabaseDate(FILETIME* out, int p)
{
    FILETIME date{};
    if (asset.IsNull() || !asset->GetVorDate(date, p))
        return FALSE;
    if (out)
        *out = date;
    return TRUE;
}

BOOL CDirEntry::SetDatabaseDate(const FILETIME* date, int mode)
{
    return !asset.IsNull() && date && asset->SetVorDate(*date, mode, /*noMark=*/false);
}

BOOL CDirEntry::GetExifDate(FILETIME* out, int p)
{
    FILETIME date{};
    if (asset.IsNull() || !asset->GetExifDate(date, p))
        return FALSE;
    if (out)
        *out = date;
    return TRUE;
}

BOOL CDirEntry::SetExifDate(const FILETIME* date, int mode)
{
    return !asset.IsNull() && date && asset->SetExifDate(*date, mode);
}

BOOL CDirEntry::GetStoredDate(FILETIME* out)
{
    if (asset.IsNull())
        return FALSE;
    const FILETIME date = asset->GetLastScanDate();
    if (out)
        *out = date;
    return TRUE;
}

void CDirEntry::StoreModifiedTime()
{
    if (!asset.IsNull())
        asset->CopyModifiedToLastScan();
}

BOOL CDirEntry::ClearStoredDate() { return !asset.IsNull() && asset->ClearLastScanDate(); }

BOOL CDirEntry::GetFileAttributes(int* out, int p)
{
    int attributes = 0;
    if (asset.IsNull() || !asset->GetAttributes(attributes, p))
        return FALSE;
    if (out)
        *out = attributes;
    return TRUE;
}

BOOL CDirEntry::SetFileAttributes(int attributes, int mode)
{
    return !asset.IsNull() && asset->SetAttributes(attributes, mode);
}

BOOL CDirEntry::GetCaption(CWideString& out, int p) { return !asset.IsNull() && asset->GetCaption(out, p); }
BOOL CDirEntry::SetCaption(const WCHAR* text, int mode, int noMark)
{
    return !asset.IsNull() && asset->SetCaption(text, mode, noMark != 0);
}
BOOL CDirEntry::GetAuthor(CWideString& out, int p) { return !asset.IsNull() && asset->GetAuthor(out, p); }
BOOL CDirEntry::SetAuthor(const WCHAR* text, int mode, int noMark)
{
    return !asset.IsNull() && asset->SetAuthor(text, mode, noMark != 0);
}
BOOL CDirEntry::GetNotes(CWideString& out, int p) { return !asset.IsNull() && asset->GetNotes(out, p); }
BOOL CDirEntry::SetNotes(const WCHAR* text, int mode, int noMark)
{
    return !asset.IsNull() && asset->SetNotes(text, mode, noMark != 0);
}
BOOL CDirEntry::SetRating(int rating, int mode, int noMark)
{
    return !asset.IsNull() && asset->SetRating(rating, mode, noMark != 0);
}

BOOL CDirEntry::IsThumbnailRotated(int p)
{
    bool rotated = false;
    return !asset.IsNull() && asset->HasRotatedThumbnail(rotated, p) && rotated;
}

BOOL CDirEntry::SetThumbnailRotated(BOOL rotated, int mode)
{
    return !asset.IsNull() && asset->SetThumbnailRotated(rotated != FALSE, mode);
}

BOOL CDirEntry::GetFlagField24(BOOL* out, int p)
{
    if (asset.IsNull())
        return FALSE;
    const bool tagged = asset->IsTagged(p);
    if (out)
        *out = tagged ? TRUE : FALSE;
    return TRUE;
}

BOOL CDirEntry::SetFlagField24(BOOL tagged, int mode)
{
    return !asset.IsNull() && asset->SetTagged(tagged != FALSE, mode, /*noMark=*/false);
}

BOOL CDirEntry::GetIntField26(int* out, int p)
{
    bool newer = false;
    if (asset.IsNull() || !asset->GetCatalogNewer(newer, p))
        return FALSE;
    if (out)
        *out = newer ? 1 : 0;
    return TRUE;
}

BOOL CDirEntry::SetIntField26(int value, int mode)
{
    constexpr int kMarkOnly = 2;
    if (asset.IsNull())
        return FALSE;
    asset->SetCatalogNewer(value != 0, /*store=*/mode != kMarkOnly);
    return TRUE;
}

BOOL CDirEntry::GetIntField27(int* out, int p)
{
    bool edited = false;
    if (asset.IsNull() || !asset->IsImageEdited(edited, p))
        return FALSE;
    if (out)
        *out = edited ? 1 : 0;
    return TRUE;
}

BOOL CDirEntry::SetIntField27(int value, int mode) { return !asset.IsNull() && asset->SetImageEdited(value != 0, mode); }

BOOL CDirEntry::GetIntField28(int* out, int p)
{
    bool developed = false;
    if (asset.IsNull() || !asset->IsDeveloped(developed, p))
        return FALSE;
    if (out)
        *out = developed ? 1 : 0;
    return TRUE;
}

BOOL CDirEntry::GetRppUsed(BOOL* out, int p)
{
    bool used = false;
    if (asset.IsNull() || !asset->GetRppUsed(used, p))
        return FALSE;
    if (out)
        *out = used ? TRUE : FALSE;
    return TRUE;
}

BOOL CDirEntry::SetRppUsed(BOOL used, int mode) { return !asset.IsNull() && asset->SetRppUsed(used != FALSE, mode); }

BOOL CDirEntry::GetAssetRecordDate(FILETIME* out, int p)
{
    if (asset.IsNull())
        return TRUE;
    if (p != kLoadWhatIsThere)
    {
        CEntryAssetRec* row = LockAssetRecord();
        const bool known = row && row->IsKnown(0, AssetColumn2::RawDate);
        UnlockAssetRecord();
        if (!known)
            asset->FetchColumns(0, AssetColumn2::RawDate);
    }
    CEntryAssetRec* row = LockAssetRecord();
    if (row && out)
        *out = row->rawDate;
    UnlockAssetRecord();
    return TRUE;
}

void CDirEntry::SetAssetRecordDate(const FILETIME* date)
{
    CEntryAssetRec* row = LockAssetRecord();
    if (!row)
        return;
    row->rawDate = date ? *date : FILETIME{};
    row->MarkChanged(0, AssetColumn2::RawDate);
    UnlockAssetRecord();
}

BOOL CDirEntry::SetAssetRecordInt(DWORD column, int value)
{
    CEntryAssetRec* row = LockAssetRecord();
    if (!row)
        return FALSE;
    int* field = nullptr;
    switch (column)
    {
    case AssetColumn::Crc: field = &row->crc; break;
    case AssetColumn::SortOrder: field = &row->sortOrder; break;
    case AssetColumn::Attributes: field = &row->attributes; break;
    case AssetColumn::Width: field = &row->width; break;
    case AssetColumn::Height: field = &row->height; break;
    case AssetColumn::BitsPerPixel: field = &row->bitsPerPixel; break;
    case AssetColumn::PageCount: field = &row->pageCount; break;
    case AssetColumn::Rating: field = &row->rating; break;
    default: break;
    }
    if (field)
    {
        *field = value;
        row->MarkChanged(column);
    }
    UnlockAssetRecord();
    return field != nullptr;
}

BOOL CDirEntry::SetAssetRecordByte(DWORD column, BYTE value, BOOL high)
{
    CEntryAssetRec* row = LockAssetRecord();
    if (!row)
        return FALSE;
    BYTE* field = nullptr;
    if (!high)
        switch (column)
        {
        case AssetColumn::IsReadOnly: field = &row->isReadOnly; break;
        case AssetColumn::IsHidden: field = &row->isHidden; break;
        case AssetColumn::HasAudio: field = &row->hasAudio; break;
        case AssetColumn::HasEmbeddedProfile: field = &row->hasEmbeddedProfile; break;
        case AssetColumn::HasExifScan: field = &row->hasExifScan; break;
        default: break;
        }
    else
        switch (column)
        {
        case AssetColumn2::Tagged: field = &row->tagged; break;
        case AssetColumn2::RppUsed: field = &row->rppUsed; break;
        case AssetColumn2::ThumbnailRotated: field = &row->thumbnailRotated; break;
        case AssetColumn2::CatalogNewer: field = &row->catalogNewer; break;
        case AssetColumn2::CatalogInfoEmbedded: field = &row->catalogInfoEmbedded; break;
        case AssetColumn2::ImageEdited: field = &row->imageEdited; break;
        case AssetColumn2::Developed: field = &row->developed; break;
        default: break;
        }
    if (field)
    {
        *field = value;
        row->MarkChanged(high ? 0 : column, high ? column : 0);
    }
    UnlockAssetRecord();
    return field != nullptr;
}

void CDirEntry::SetAssetState(BYTE state)
{
    if (!asset.IsNull())
        asset->SetHasCatalogInfoEmbedded(state);
}

int CDirEntry::GetAssetCount()
{
    CEntryAssetRec* row = LockAssetRecord();
    const int count = row ? row->derived3 : 0;
    UnlockAssetRecord();
    return count;
}

void CDirEntry::RefreshAssetState(BOOL, BOOL)
{
    if (!asset.IsNull())
        asset->ResetCachedInfo();
}

void CDirEntry::RefreshHasAudio()
{
    if (!asset.IsNull())
        asset->HasAudio(/*skip=*/false, /*force=*/true);
}

void CDirEntry::RefreshMetadataKinds()
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, TRUE, target))
        target->RefreshMetadataKinds();
    if (!asset.IsNull())
        asset->RefreshImageTypeFlags();
}

BOOL CDirEntry::AssetRecordQuery(CEntryAssetRec* out, const CEntryAssetRec* other)
{
    if (asset.IsNull())
        return FALSE;
    if (other)
        asset->MergeRecord(*other);
    CEntryAssetRec* row = LockAssetRecord();
    if (row && out)
        *out = *row;
    UnlockAssetRecord();
    return row != nullptr;
}

void CDirEntry::SetFromCatalogRecord(const CEntryAssetRec& record)
{
    if (!asset.IsNull())
        asset->MergeRecord(record);
}

void CDirEntry::SetFileInfo(const WIN32_FIND_DATAW& findData)
{
    if (!asset.IsNull())
        asset->ApplyFindData(findData);
}

void CDirEntry::ClearCategoryCache() {}

void CDirEntry::LockAsset()
{
    if (!asset.IsNull())
        asset->Lock();
}

void CDirEntry::UnlockAsset()
{
    if (!asset.IsNull())
        asset->Unlock();
}

// ---- the scan's setters ---------------------------------------------------------------------

namespace
{
template <class Change> void ChangeRow(CDirEntry* entry, DWORD low, DWORD high, Change change)
{
    CEntryAssetRec* row = entry->LockAssetRecord();
    if (!row)
        return;
    change(*row);
    row->MarkChanged(low, high);
    entry->UnlockAssetRecord();
}
} // namespace

void CDirEntry::SetModifiedTime(const FILETIME* t)
{
    ChangeRow(this, AssetColumn::Modified, 0, [&](CEntryAssetRec& r) { r.modified = t ? *t : FILETIME{}; });
}
void CDirEntry::SetCreatedTime(const FILETIME* t)
{
    ChangeRow(this, AssetColumn::Created, 0, [&](CEntryAssetRec& r) { r.created = t ? *t : FILETIME{}; });
}
void CDirEntry::SetAccessedTime(const FILETIME* t)
{
    ChangeRow(this, AssetColumn::Accessed, 0, [&](CEntryAssetRec& r) { r.accessed = t ? *t : FILETIME{}; });
}
void CDirEntry::SetFileSize(double size)
{
    ChangeRow(this, AssetColumn::Size, 0, [&](CEntryAssetRec& r) { r.size = size; });
}
void CDirEntry::SetImageWidth(int width)
{
    ChangeRow(this, AssetColumn::Width, 0, [&](CEntryAssetRec& r) { r.width = width; });
}
void CDirEntry::SetImageHeight(int height)
{
    ChangeRow(this, AssetColumn::Height, 0, [&](CEntryAssetRec& r) { r.height = height; });
}
void CDirEntry::SetBitsPerPixel(int bits)
{
    ChangeRow(this, AssetColumn::BitsPerPixel, 0, [&](CEntryAssetRec& r) { r.bitsPerPixel = bits; });
}
void CDirEntry::SetPageCount(int pages)
{
    ChangeRow(this, AssetColumn::PageCount, 0, [&](CEntryAssetRec& r) { r.pageCount = pages; });
}
void CDirEntry::SetImageType(DWORD formatId)
{
    if (!asset.IsNull())
        asset->SetImageTypeCode(formatId);
}

// ---- file facts -------------------------------------------------------------------------------

BOOL CDirEntry::IsFileCached(BOOL recheck, BOOL followShortcut)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, followShortcut, target))
        return target->IsFileCached(recheck, FALSE);
    {
        win32::SectionLock lock(&nameLock);
        if (isFileState != 0 && !recheck)
            return isFileState == 1;
    }
    const bool file = !asset.IsNull() && !asset->IsFolder(false);
    win32::SectionLock lock(&nameLock);
    isFileState = file ? 1 : -1;
    return file;
}

BOOL CDirEntry::HasAudio(int p)
{
    MetadataValue v;
    double flag = 0;
    return GetMetadataValue(kFieldAudio, v, p, 1) && v.GetNumber(&flag) && flag != 0;
}

BOOL CDirEntry::IsSystemFile(int p)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, TRUE, target))
        return target->IsSystemFile(p);
    int attributes = 0;
    return HasImageInfo() && GetFileAttributes(&attributes, p) && (attributes & kSystemAttribute) != 0;
}

BOOL CDirEntry::HasColorProfile() { return !asset.IsNull() && asset->HasColorProfile(); }
BOOL CDirEntry::HasImageInfo() { return !asset.IsNull() && asset->IsImage(); }
BOOL CDirEntry::HasFormatFlag4() { return !asset.IsNull() && asset->IsDecoderFlag4(); }
BOOL CDirEntry::HasFormatFlag8() { return !asset.IsNull() && asset->IsDecoderFlag8(); }
BOOL CDirEntry::HasFormatFlag4or8() { return !asset.IsNull() && asset->IsDecoderFlag4Or8(); }

BOOL CDirEntry::GetFormatColor(COLORREF* out, BOOL resolve)
{
    DirEntryRefCountPtr target;
    if (IsShortcut())
    {
        GetShortcutTarget(target, FALSE, resolve ? FALSE : TRUE);
        if (!target.IsNull())
            return target->GetFormatColor(out, resolve);
    }
    COLORREF colour = 0;
    if (asset.IsNull() || !HasImageInfo() || !asset->GetTint(colour))
        return FALSE;
    if (out)
        *out = colour;
    return TRUE;
}

CWideString CDirEntry::GetImageText45(int p)
{
    MetadataValue v;
    CWideString text;
    if (GetMetadataValue(kFieldText45, v, p, 1))
        v.GetString(text);
    return text;
}

CWideString CDirEntry::GetImageText46(int p)
{
    MetadataValue v;
    CWideString text;
    if (GetMetadataValue(kFieldText46, v, p, 1))
        v.GetString(text);
    return text;
}

BOOL CDirEntry::IsOutsideShelfDisc()
{
    if (!HasNoFolder() || EnsureFolder())
        return IsUnderDesktop() || IsUnderDocuments() || GetFolderKind() != FOLDER_SHELFDISC;
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    return p.IsNull() ? TRUE : p->IsOutsideShelfDisc();
}

BOOL CDirEntry::IsArchiveItem()
{
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    if (p.IsNull())
        return FALSE;
    const int parentKind = p->GetFolderKind();
    return parentKind == FOLDER_ARCHIVE || parentKind == FOLDER_PRIVATE_ARCHIVE;
}

BOOL CDirEntry::IsUnmountedRoot()
{
    const CWideString text = GetDisplayName();
    return text.GetLength() > 0 && text.GetText()[0] == u'<';
}

BOOL CDirEntry::HasField128Text()
{
    MetadataValue v;
    CWideString text;
    return GetMetadataValue(kFieldText128, v, 1, 1) && v.GetString(text) && text.GetLength() > 0;
}

INT64 CDirEntry::GetFileTypeID(BOOL followShortcut)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, followShortcut, target))
        return target->GetFileTypeID(FALSE);
    return asset.IsNull() ? 0 : asset->GetFileTypeID();
}

namespace
{
BOOL Supports(bool (CAsset::*test)(bool&, int), CAsset* asset, BOOL* out, int p)
{
    bool yes = false;
    if (!asset || !(asset->*test)(yes, p))
        return FALSE;
    if (out)
        *out = yes ? TRUE : FALSE;
    return TRUE;
}
} // namespace

BOOL CDirEntry::SupportsTextMetadata(BOOL* out, int p) { return Supports(&CAsset::SupportsComment, asset.Get(), out, p); }
BOOL CDirEntry::SupportsExifMetadata(BOOL* out, int p) { return Supports(&CAsset::SupportsExif, asset.Get(), out, p); }
BOOL CDirEntry::SupportsIptcMetadata(BOOL* out, int p) { return Supports(&CAsset::SupportsIptc, asset.Get(), out, p); }
BOOL CDirEntry::SupportsColorProfileMetadata(BOOL* out, int p)
{
    return Supports(&CAsset::SupportsColorProfile, asset.Get(), out, p);
}
BOOL CDirEntry::SupportsAudioMetadata(BOOL* out, int p) { return Supports(&CAsset::SupportsAudio, asset.Get(), out, p); }
BOOL CDirEntry::SupportsMediaMetadata(BOOL* out, int p) { return Supports(&CAsset::SupportsMedia, asset.Get(), out, p); }

BOOL CDirEntry::WriteTagsToFile(const int* tags, int count)
{
    return !asset.IsNull() && tags && count > 0 && asset->EmbedFields(tags, count);
}

// ---- pictures ---------------------------------------------------------------------------------

IImage* CDirEntry::CreateImageWrapper()
{
    const CWideString path = GetPath(FALSE);
    return path.GetLength() > 0 ? new CImageWrapper(path.GetText()) : nullptr;
}

void CDirEntry::ReleaseObject(CRefCountBase* object)
{
    if (object)
        object->Release();
}

Image* CDirEntry::OpenImageObject()
{
    if (asset.IsNull())
        return nullptr;
    if (Image* image = asset->GetImage(/*fresh=*/true, /*applyDevelop=*/false))
        return image;
    // A file that is not there: its developed output, when it has one.
    return OpenDevelopedImage(FALSE);
}

BOOL CDirEntry::GetImageDimensions(int* width, int* height, BOOL* swapped)
{
    if (swapped)
        *swapped = FALSE;
    std::unique_ptr<Image> image(OpenImageObject());
    if (!image)
        return FALSE;
    int w = image->GetWidth(-1), h = image->GetHeight(-1);
    if (w <= 0 || h <= 0)
        return FALSE;
    if (IsRaw())
    {
        const int rotation = image->GetPageRotation();
        if (rotation != 0 && rotation != 180 && w < h)
        {
            std::swap(w, h);
            if (swapped)
                *swapped = TRUE;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return TRUE;
}

BOOL CDirEntry::GetCatalogThumbnail(const DirEntryRefCountPtr& entry, CDIBPtr& out)
{
    constexpr int kListThumbnail = 2;
    constexpr int kPreview = 1;
    CDataManager* dm = GetDataManager();
    if (entry.IsNull() || !dm)
        return FALSE;
    const int definition = UsesCatalogData() ? kListThumbnail : kPreview;
    DirEntryRefCountPtr target = entry;
    if (entry->IsShortcut())
    {
        entry->GetShortcutTarget(target, FALSE, FALSE);
        if (target.IsNull())
            return FALSE;
    }
    const INT64 assetId = target->GetAssetID(0);
    if (assetId != 0)
        return dm->GetCatalogThumbnail(assetId, 0, nullptr, definition, out);
    INT64 folderId = 0;
    if (!target->GetParentFolderID(&folderId, FALSE, FALSE) || folderId == 0)
        return FALSE;
    const CWideString name = target->GetFileName();
    return dm->GetCatalogThumbnail(0, folderId, name.GetText(), definition, out);
}

BOOL CDirEntry::DeleteFile()
{
    if (IsArchiveItem())
    {
        DirEntryRefCountPtr p;
        GetParent(p, FALSE);
        if (p.IsNull())
            return FALSE;
        const CWideString path = GetPath(FALSE);
        // No host record: nothing is asked.
        return p->DeleteItems(DirEntryRefCountPtr(), path.GetText(), /*flags=*/0, nullptr, nullptr) == 0;
    }
    const CWideString path = GetPath(FALSE);
    return path.GetLength() > 0 && path.GetLength() < MAX_PATH && DeleteFileW(path.GetText());
}

void CDirEntry::AssetHandleOperation(const DirEntryRefCountPtr& handle)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, TRUE, target))
    {
        target->AssetHandleOperation(handle);
        return;
    }
    if (!asset.IsNull())
        asset->SetParentEntry(handle);
}

// ---- the folder's operations ----------------------------------------------------------------

BOOL CDirEntry::GetEntries(CDirRefTable* table, DWORD flags, IListingCancel* cancel, BOOL firstFourPictures)
{
    if (IsLink())
    {
        // A folder link lists its target's children; one without a target
        // lists nothing.
        DirEntryRefCountPtr target = ResolveFolderLink(FALSE);
        return target.IsNull() ? FALSE : target->GetEntries(table, flags, cancel, firstFourPictures);
    }
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    DirEntryRefCountPtr self = SelfHandle();
    return f->GetEntries(self, table, 0, TRUE, flags, cancel, firstFourPictures);
}

int CDirEntry::Browse(CDirRefTable* table, void* filter, DWORD flags, void* arg)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, TRUE, target))
        return target->Browse(table, filter, flags, arg);
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return 0;
    DirEntryRefCountPtr self = SelfHandle();
    return f->Browse(self, table, filter, flags, arg);
}

IShellFolder* CDirEntry::GetShellFolder()
{
    const ItemIDListHolder* list = GetItemIDList(FALSE);
    if (!list || list->IsEmpty())
        return nullptr;
    return BindToShellFolder(reinterpret_cast<LPCITEMIDLIST>(list->data));
}

int CDirEntry::PerformFileOperation(CFileOperation* operation)
{
    if (IsLibrary())
        return CFileOperation::kNotSupported;
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return CFileOperation::kNotSupported;
    const CWideString path = GetPath(FALSE);
    DirEntryRefCountPtr self = SelfHandle();
    return f->PerformFileOperation(operation, path.GetText(), GetItemIDList(FALSE), self, nullptr);
}

BOOL CDirEntry::CreateFolder(const WCHAR* path, int* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = 0;
    if (IsLibrary())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CreateFolder(path, nullptr, alreadyExists);
}

BOOL CDirEntry::CanCreateFolders()
{
    if (IsLibrary())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanCreateFolders(GetPath(FALSE).GetText(), nullptr, 0);
}

BOOL CDirEntry::CanCreateFiles()
{
    if (kind == 14 || IsLibrary())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanCreateFiles(GetPath(FALSE).GetText(), nullptr, 0);
}

BOOL CDirEntry::CanExtractInto()
{
    if (IsLibrary())
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanExtractInto(nullptr, 0);
}

BOOL CDirEntry::IsFixedMedia()
{
    if (kind == 2 || kind == 3 || kind == 14)
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->IsFixedMedia(GetPath(FALSE).GetText());
}

BOOL CDirEntry::SetExcluded(BOOL exclude)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->SetExcluded(GetPath(FALSE).GetText(), exclude);
}

int CDirEntry::SetExcludedState(BOOL exclude)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? 0 : f->SetExcludedState(exclude);
}

BOOL CDirEntry::IsLink()
{
    {
        win32::SectionLock lock(&nameLock);
        if (isLinkState != 0)
            return isLinkState == 1;
    }
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    DirEntryRefCountPtr self = SelfHandle();
    const bool link = f->IsLink(GetItemIDList(FALSE), self) != FALSE;
    win32::SectionLock lock(&nameLock);
    isLinkState = link ? 1 : -1;
    return link;
}

DirEntryRefCountPtr CDirEntry::ResolveFolderLink(BOOL reResolve)
{
    bool lookUp = false;
    {
        win32::SectionLock lock(&nameLock);
        if (reResolve)
            cachedChild.Release();
        lookUp = linkTargetState == 1 || reResolve;
        if (lookUp && !reResolve && isLinkState == -1 && cachedChild.IsNull())
            lookUp = false;
    }
    if (lookUp)
    {
        CVirtualFolderPtr f = GetFolder();
        DirEntryRefCountPtr found;
        if (!f.IsNull())
        {
            DirEntryRefCountPtr self = SelfHandle();
            found = f->ResolveFolderLink(nullptr, GetItemIDList(FALSE), self);
        }
        win32::SectionLock lock(&nameLock);
        if (cachedChild.IsNull() && !found.IsNull())
            cachedChild = found;
        linkTargetState = -1;
    }
    win32::SectionLock lock(&nameLock);
    return cachedChild;
}

BOOL CDirEntry::SetFolderFlag(BOOL on)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->SetFolderFlag(on);
}

BOOL CDirEntry::GetFolderFlag()
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->GetFolderFlag();
}

INT64 CDirEntry::GetRootID(BOOL create)
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return 0;
    const CWideString base = GetAssetFolderPath(), name = GetAssetName();
    return f->GetRootID(base.GetText(), name.GetText(), GetItemIDList(FALSE), create);
}

DWORD CDirEntry::GetDropEffects()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? 0 : f->GetDropEffects();
}

UINT CDirEntry::GetDriveType()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? 0 : f->GetDriveType(GetPath(FALSE).GetText());
}

int CDirEntry::IsRootLevel()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? 0 : f->IsRootLevel();
}

BOOL CDirEntry::IsRealFolder()
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->IsRealFolder();
}

BOOL CDirEntry::IsInArchiveOf(const DirEntryRefCountPtr& other)
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull() || other.IsNull())
        return FALSE;
    return f->IsInArchiveOf(GetPath(FALSE).GetText(), other->GetPath(FALSE).GetText());
}

DirEntryRefCountPtr CDirEntry::GetStorageEntry()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? DirEntryRefCountPtr() : f->GetStorageEntry();
}

int CDirEntry::RenameItem(const DirEntryRefCountPtr& item, const WCHAR* newName, const WCHAR* newPath, DWORD flags)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? CFileOperation::kNotSupported : f->RenameItem(item, newName, newPath, flags);
}

int CDirEntry::DeleteItems(const DirEntryRefCountPtr& item, const WCHAR* path, DWORD flags, HWND window,
                           FileOperationHostRecord* host)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? CFileOperation::kNotSupported : f->DeleteItems(item, path, flags, window, host, nullptr);
}

int CDirEntry::AddItem(const DirEntryRefCountPtr& item, const WCHAR* path, DWORD flags, FileOperationHostRecord* host)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? CFileOperation::kNotSupported : f->AddItem(item, path, flags, host);
}

void CDirEntry::CommitItemChange(const DirEntryRefCountPtr& item)
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->CommitItemChange(item);
}

void CDirEntry::ReplaceItem(const DirEntryRefCountPtr& archiveEntry, const DirEntryRefCountPtr& changedEntry)
{
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->ReplaceItem(archiveEntry, changedEntry);
}

int CDirEntry::ExtractItems(const WCHAR* destination, DWORD flags, HWND window, void* progress)
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return 0;
    DirEntryRefCountPtr self = SelfHandle();
    return f->ExtractItems(self, destination, flags, window, progress);
}

BOOL CDirEntry::IsShellFolderItem()
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    IShellFolder* shell = GetShellFolder();
    const BOOL answer = f->IsShellFolderItem(shell, GetItemIDList(FALSE), GetPath(FALSE).GetText());
    if (shell)
        shell->Release();
    return answer;
}

void CDirEntry::GetItemCapabilities(BOOL* canDelete, BOOL* canRename, BOOL* canMove, BOOL* canCopy,
                                    BOOL* isFileSystem)
{
    for (BOOL* out : {canDelete, canRename, canMove, canCopy, isFileSystem})
        if (out)
            *out = FALSE;
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    CVirtualFolderPtr f = p.IsNull() ? CVirtualFolderPtr() : p->GetFolder();
    if (f.IsNull())
        return;
    BOOL d = FALSE, r = FALSE, m = FALSE, c = FALSE, fs = FALSE;
    f->GetItemCapabilities(nullptr, GetItemIDList(FALSE), GetPath(FALSE).GetText(), &d, &r, &m, &c, &fs);
    if (canDelete)
        *canDelete = d;
    if (canRename)
        *canRename = r;
    if (canMove)
        *canMove = m;
    if (canCopy)
        *canCopy = c;
    if (isFileSystem)
        *isFileSystem = fs;
}

// ---- a container's answers for its children --------------------------------------------------

namespace
{
// The kinds whose folders keep no sort order of their own: Computer,
// Network, the root of everything, the offline media, the private folders
// and Libraries.
bool KeepsNoSortOrder(int kind) { return (kind >= 2 && kind <= 5) || kind == 8 || kind == 14; }
} // namespace

BOOL CDirEntry::GetFolderSortOrder(int* key, int* reverse, BOOL followShortcut)
{
    if (key)
        *key = -1;
    if (reverse)
        *reverse = 0;
    DirEntryRefCountPtr target;
    if (FollowTarget(this, followShortcut, target))
        return target->GetFolderSortOrder(key, reverse, FALSE);
    if (KeepsNoSortOrder(kind) || IsLibrary() || IsExcludedFolder(FALSE))
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    INT64 folderId = 0;
    if (f.IsNull() || !GetCatalogFolderID(&folderId, FALSE))
        return FALSE;
    int k = -1, r = 0;
    if (!f->GetSortOrder(&k, &r))
        return FALSE;
    if (key)
        *key = k;
    if (reverse)
        *reverse = r;
    return TRUE;
}

BOOL CDirEntry::SetFolderSortOrder(int key, int reverse, BOOL followShortcut)
{
    DirEntryRefCountPtr target;
    if (FollowTarget(this, followShortcut, target))
        return target->SetFolderSortOrder(key, reverse, FALSE);
    if (KeepsNoSortOrder(kind) || IsLibrary() || IsExcludedFolder(FALSE))
        return FALSE;
    CVirtualFolderPtr f = GetFolder();
    INT64 folderId = 0;
    if (f.IsNull() || !GetCatalogFolderID(&folderId, TRUE))
        return FALSE;
    return f->SetSortOrder(key, reverse);
}

Image* CDirEntry::OpenChildImage(const DirEntryRefCountPtr& child, DWORD flags)
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return nullptr;
    IShellFolder* shell = GetShellFolder();
    Image* image = f->OpenEntryImage(shell, child, flags);
    if (shell)
        shell->Release();
    return image;
}

Image* CDirEntry::OpenChildPathImage(const WCHAR* path, DWORD flags)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? nullptr : f->OpenPathImage(path, flags);
}

BOOL CDirEntry::GetChildLocalPath(const WCHAR* path, CWideString& out, DWORD flags, int progressValue, void* progress)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->GetLocalPath(path, out, flags, progressValue, progress);
}

BOOL CDirEntry::IsFolderOfflineMedia()
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->IsOfflineMedia();
}

BOOL CDirEntry::IsFolderOnline()
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->IsOnline();
}

BOOL CDirEntry::IsChildFileSystemItem(const WCHAR* childPath)
{
    CVirtualFolderPtr f = GetFolder();
    if (f.IsNull())
        return FALSE;
    ItemIDListHolder list;
    MakeItemIDList(childPath, list);
    IShellFolder* shell = GetShellFolder();
    const BOOL answer = f->IsFileSystemItem(shell, &list);
    if (shell)
        shell->Release();
    list.Clear();
    return answer;
}

HICON CDirEntry::GetChildIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                              const DirEntryRefCountPtr& child)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? nullptr : f->GetIcon(large, isFolder, list, path, child);
}

int CDirEntry::GetChildIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                                 const DirEntryRefCountPtr& child)
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? -1 : f->GetIconIndex(open, isFolder, list, path, child);
}

BOOL CDirEntry::CanRenameChild(const WCHAR* childPath, const ItemIDListHolder* list)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanRename(nullptr, list, childPath);
}

BOOL CDirEntry::CanDeleteChild(const WCHAR* childPath, const ItemIDListHolder* list)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanDelete(nullptr, list, childPath);
}

BOOL CDirEntry::CanCopyChild(const WCHAR*, const ItemIDListHolder* list)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanCopy(nullptr, list);
}

BOOL CDirEntry::CanMoveChild(const WCHAR*, const ItemIDListHolder* list)
{
    CVirtualFolderPtr f = GetFolder();
    return !f.IsNull() && f->CanMove(nullptr, list);
}

void CDirEntry::GetChildCapabilities(const WCHAR* childPath, const ItemIDListHolder* list, BOOL* canDelete,
                                     BOOL* canRename, BOOL* canMove, BOOL* canCopy)
{
    BOOL d = FALSE, r = FALSE, m = FALSE, c = FALSE, fs = FALSE;
    if (CVirtualFolderPtr f = GetFolder(); !f.IsNull())
        f->GetItemCapabilities(nullptr, list, childPath, &d, &r, &m, &c, &fs);
    if (canDelete)
        *canDelete = d;
    if (canRename)
        *canRename = r;
    if (canMove)
        *canMove = m;
    if (canCopy)
        *canCopy = c;
}

#define LUMIO_FOLDER_TEXT(Name)                                                                                        \
    CWideString CDirEntry::Name()                                                                                      \
    {                                                                                                                  \
        CVirtualFolderPtr f = GetFolder();                                                                             \
        return f.IsNull() ? CWideString() : f->Name();                                                                 \
    }
LUMIO_FOLDER_TEXT(GetArchiveItemPath)
LUMIO_FOLDER_TEXT(GetArchiveSourcePath)
LUMIO_FOLDER_TEXT(GetExtractionFolder)
LUMIO_FOLDER_TEXT(GetOuterExtractionFolder)
LUMIO_FOLDER_TEXT(GetArchiveKey)
#undef LUMIO_FOLDER_TEXT

AM_PlugIn* CDirEntry::GetArchivePlugIn()
{
    CVirtualFolderPtr f = GetFolder();
    return f.IsNull() ? nullptr : f->GetArchivePlugIn();
}

DirEntryRefCountPtr CDirEntry::SelfHandle()
{
    CDataManager* dm = GetDataManager();
    if (!dm)
        return {};
    if (CFolderFactory* factory = dm->GetFolderFactory())
        if (DirEntryRefCountPtr handle = factory->HandleOf(this); !handle.IsNull())
            return handle;
    return dm->GetDirEntry(GetPath(FALSE).GetText());
}

BOOL CDirEntry::AdoptFolder(const CVirtualFolderPtr& made)
{
    if (made.IsNull())
        return FALSE;
    win32::SectionLock lock(&nameLock);
    if (folder.IsNull())
        folder = made;
    return TRUE;
}

// ---- holding resources ----------------------------------------------------------------------------

void CDirEntry::ReleaseResources()
{
    {
        win32::SectionLock icons(&iconLock);
        if (ownsIcons)
        {
            CDataManager::DestroyIconHandle(smallIcon);
            CDataManager::DestroyIconHandle(largeIcon);
        }
        smallIcon = largeIcon = nullptr;
    }
    DirEntryRefCountPtr target;
    {
        win32::SectionLock lock(&nameLock);
        target = std::move(shortcutTarget);
        shortcutState = 1;
    }
    target.Release();
    CVirtualFolderPtr f;
    {
        win32::SectionLock lock(&nameLock);
        f = folder;
    }
    if (!f.IsNull())
    {
        f->ReleaseCache();
        f->Close();
    }
}
