#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/Asset.h"
#include "AssetLock.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/VirtualFolder.h"
#include "Common/items/FileTypes.h"
#include "Common/items/KestrelShim.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "FieldIds.h"
#include "ItemSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
LONG g_nextAssetID = 0;

bool EndsWithNoCase(const WCHAR* s, const WCHAR* suffix)
{
    const size_t length = wcslen(s), n = wcslen(suffix);
    return length >= n && _wcsicmp(s + length - n, suffix) == 0;
}

// A name of the shortcut kinds the item model follows: Windows links,
// internet shortcuts and the desktop's launchers.
bool IsShortcutName(const WCHAR* name)
{
    return EndsWithNoCase(name, u".lnk") || EndsWithNoCase(name, u".url") || EndsWithNoCase(name, u".desktop");
}

// The companion path is built in a buffer of 520 characters; a file name
// holds at most 255 bytes here.
constexpr size_t kMaxCompanionPath = 519;
constexpr size_t kMaxFileNameBytes = 255;

enum
{
    kFieldSizeInPixels = 45,    // width x height
    kFieldImageInfo = 46,       // pages, width, height and depth
    kFieldOrientationText = 47, // landscape or portrait
    kFieldMegapixels = 48,      // width x height / 1,000,000
};
} // namespace

namespace
{
// The first character of the placeholder a volume that is not present
// shows as its root text ("<Unmounted [n]>").
constexpr WCHAR kUnmountedMark = u'<';
// The longest relative path a listed item gets.
constexpr size_t kMaxRelativePath = MAX_PATH;

CAsset* AssetOf(const DirEntryRefCountPtr& entry) { return entry.IsNull() ? nullptr : entry->GetAsset(); }

// A root text joined with a relative path (the root alone for none).
CWideString JoinRoot(const CWideString& root, const CWideString& relative)
{
    if (relative.GetLength() == 0)
        return root;
    return CWideString(pathutil::JoinPath<char16_t>(root.GetText(), relative.GetText()).c_str());
}

// The part of full under root ("" when full is not below it, and then
// under is false).
std::u16string BelowRoot(const CWideString& root, const std::u16string& full, bool& under)
{
    const std::u16string prefix = pathutil::WithTrailingSlash<char16_t>(root.GetText() ? root.GetText() : u"");
    under = root.GetLength() > 0 && full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0;
    return under ? full.substr(prefix.size()) : std::u16string();
}
} // namespace

CAsset::CAsset(const WCHAR* itemPath, const DirEntryRefCountPtr& folderEntry, const DirEntryRefCountPtr& root,
               CDataManager* dataManager, bool isFolder, bool online)
    : uniqueID(InterlockedIncrement(&g_nextAssetID)), dataManager(dataManager), rootEntry(root),
      rootAsset(AssetOf(root)), pathOnly(false), path(itemPath), record(std::make_unique<CEntryAssetRec>()),
      parent(folderEntry)
{
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&pathLock);
    record->name = LastComponent(path);
    record->MarkChanged(AssetColumn::Name);
    if (isFolder)
        folderState = 1;
    if (online)
    {
        record->online = RowYes;
        record->MarkChanged(0, AssetColumn2::Online);
    }
}

CAsset::CAsset(const WCHAR* text, const DirEntryRefCountPtr& folderEntry, CDataManager* dataManager, bool online)
    : CAsset(text, folderEntry, DirEntryRefCountPtr(), dataManager, /*isFolder=*/true, online)
{
    pathOnly = true;
}

CAsset::CAsset(const WIN32_FIND_DATAW& found, const DirEntryRefCountPtr& folderEntry, const DirEntryRefCountPtr& root,
               CDataManager* dataManager, bool online)
    : CAsset(u"", folderEntry, root, dataManager, /*isFolder=*/false, online)
{
    // The folder entry's relative path and the found name, cut to what a
    // path may hold.
    std::u16string relative;
    if (const CAsset* folderAsset = AssetOf(folderEntry))
        relative = Text(folderAsset->GetRelativePath());
    if (!relative.empty())
        relative += u'/';
    relative += found.cFileName;
    if (relative.size() > kMaxRelativePath)
        relative.resize(kMaxRelativePath);
    path = CWideString(relative.c_str());
    record->name = CWideString(found.cFileName);
    record->MarkChanged(AssetColumn::Name);
    ApplyFindData(found);
    SetFindData(found);
}

CAsset::CAsset(std::unique_ptr<CEntryAssetRec> row, const DirEntryRefCountPtr& folderEntry,
               const DirEntryRefCountPtr& root, CDataManager* dataManager, bool online)
    : CAsset(u"", folderEntry, root, dataManager, /*isFolder=*/false, /*online=*/false)
{
    if (row)
        record = std::move(row);
    // The row's folder path and name, below the root's text.
    const std::u16string full =
        record->folderPath.GetLength() > 0
            ? pathutil::JoinPath<char16_t>(record->folderPath.GetText(), Text(record->name))
            : Text(record->name);
    bool under = false;
    const std::u16string relative = rootAsset ? BelowRoot(rootAsset->GetRootText(), full, under) : std::u16string();
    path = CWideString(under ? relative.c_str() : full.c_str());
    pathIsWhole = !under && rootAsset;
    // A known type answers the folder test: 1 is the folders' type.
    if (record->IsKnown(AssetColumn::FileTypeId) && record->fileTypeId != 0)
        folderState = record->fileTypeId == 1 ? 1 : -1;
    // A known image type gives the metadata kinds the format carries.
    if (record->IsKnown(AssetColumn::ImageType))
        LookUpImageTypeLocked(nullptr, /*setFlags=*/true);
    if (online)
    {
        record->online = RowYes;
        record->MarkChanged(0, AssetColumn2::Online);
    }
}

CAsset::~CAsset()
{
    DeleteCriticalSection(&pathLock);
    DeleteCriticalSection(&lock);
}

CWideString CAsset::PathLocked() const
{
    win32::SectionLock held(&pathLock);
    return path;
}

CWideString CAsset::GetPath() const
{
    bool whole = true;
    CWideString own;
    {
        win32::SectionLock held(&pathLock);
        own = path;
        whole = pathOnly || pathIsWhole || !rootAsset;
    }
    if (whole)
        return own;
    // The root's text is read after this asset's path lock is left: the
    // two path locks are never held together.
    const CWideString root = rootAsset->GetRootText();
    return root.GetLength() > 0 ? JoinRoot(root, own) : own;
}

CWideString CAsset::GetRelativePath() const { return pathOnly ? CWideString() : PathLocked(); }

CWideString CAsset::GetRootText() const
{
    if (rootAsset)
        return rootAsset->GetRootText();
    return pathOnly ? PathLocked() : CWideString();
}

bool CAsset::SharesRootTextWith(const CAsset& other) const
{
    const auto top = [](const CAsset* a) {
        while (a->rootAsset)
            a = a->rootAsset;
        return a;
    };
    return top(this) == top(&other) || GetRootText() == other.GetRootText();
}

bool CAsset::RelativePathIs(std::u16string_view text) const
{
    if (pathOnly)
        return text.empty();
    win32::SectionLock held(&pathLock);
    return std::u16string_view(path.GetText() ? path.GetText() : u"", size_t(path.GetLength())) == text;
}

bool CAsset::IsUnmounted() const
{
    const CWideString root = GetRootText();
    return root.GetLength() > 0 && root.GetText()[0] == kUnmountedMark;
}

// The folder layer renames entries inside DirEntryLock, so SetPath makes no
// catalog call: the new name and type stay dirty in the row until its next
// write (which finds the file-type id again when it is 0).
void CAsset::SetPath(const WCHAR* newPath)
{
    const std::u16string full = newPath ? newPath : u"";
    // The root's text is asked before any lock of this asset is taken.
    const CWideString root = !pathOnly && rootAsset ? rootAsset->GetRootText() : CWideString();
    bool under = false;
    const std::u16string relative = BelowRoot(root, full, under);
    Lock();
    const std::u16string oldExtension = ExtensionOf(GetPath());
    {
        win32::SectionLock held(&pathLock);
        path = CWideString((under ? relative : full).c_str());
        pathIsWhole = !pathOnly && rootAsset && !under;
    }
    if (pathOnly)
    {
        // A pseudo-item or root keeps its name and answers; only whether
        // its new text exists is asked again.
        existsState = 0;
        Unlock();
        return;
    }
    record->name = LastComponent(CWideString(full.c_str()));
    record->MarkChanged(AssetColumn::Name);
    // The XMP-file answer is kept: it is decided once for the asset.
    folderState = existsState = shortcutState = hiddenState = 0;
    sidecarState = rootPathState = folderCapabilityState = 0;
    fileTypeText = CWideString();
    std::unique_ptr<Image> dropped;
    if (ExtensionOf(CWideString(full.c_str())) != oldExtension)
    {
        // Another extension is another format: its picture, image type,
        // kind flags, decoder answers and file type are found again.
        rawState = decoderState = writableState = 0;
        archiveState = flag4State = flag8State = flag48State = imageState = 0;
        for (signed char& flag : kindFlags)
            flag = 0;
        tint = kNoTint;
        dropped = std::move(image);
        record->imageType = 0;
        record->MarkChanged(AssetColumn::ImageType);
        recordValues.erase(kFieldImageType);
        record->fileTypeId = 0;
        record->Forget(AssetColumn::FileTypeId);
    }
    Unlock();
    // The old picture goes after the lock is left.
    dropped.reset();
}

CWideString CAsset::LastComponent(const CWideString& p)
{
    const WCHAR* text = p.GetText();
    if (!text)
        return {};
    const WCHAR* slash = wcsrchr(text, u'/');
    if (slash && slash[1] == 0 && slash != text)
        return CWideString(text); // a trailing separator: no name part
    return CWideString(slash ? slash + 1 : text);
}

CWideString CAsset::GetName() const { return LastComponent(GetPath()); }

CWideString CAsset::GetFolderPath() const
{
    CWideString p = GetPath();
    const WCHAR* text = p.GetText();
    if (!text)
        return {};
    const WCHAR* slash = wcsrchr(text, u'/');
    if (!slash)
        return {};
    if (slash == text)
        return CWideString(u"/");
    return CWideString(text, static_cast<int>(slash - text));
}

CWideString CAsset::GetFolderText() const
{
    const DirEntryRefCountPtr folderEntry = GetParent();
    if (!folderEntry.IsNull())
        return folderEntry->GetPath(FALSE);
    const CWideString folder = GetFolderPath();
    return folder == u"/" ? GetPath() : folder;
}

DirEntryRefCountPtr CAsset::GetParentFolderEntry() const
{
    const CWideString folder = GetFolderPath();
    if (folder.GetLength() == 0 || !dataManager)
        return {};
    return dataManager->GetDirEntry(folder.GetText());
}

void CAsset::SetFindData(const WIN32_FIND_DATAW& data)
{
    // A library is known by its name's extension: the found name tells, and
    // the whole path is put together only for find data without one.
    bool library;
    if (data.cFileName[0])
        library = IsLibraryFile(data.cFileName);
    else
        library = IsLibraryFile(GetPath().GetText());
    // The listings of the disk mark links (as reparse points) and hidden
    // names: what the item is needs no stat of its own afterwards.
    const bool shortcut = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                          (data.cFileName[0] && IsShortcutName(data.cFileName));
    Lock();
    folderState = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || library ? 1 : -1;
    existsState = 1;
    if (data.cFileName[0])
        shortcutState = shortcut ? 1 : -1;
    hiddenState = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : -1;
    Unlock();
}

bool CAsset::ReadFileFacts(WIN32_FILE_ATTRIBUTE_DATA* data) const
{
    CWideString p = GetPath();
    return p.GetLength() > 0 && GetFileAttributesExW(p.GetText(), GetFileExInfoStandard, data);
}

bool CAsset::IsFolder(bool includeArchives)
{
    // A known answer that needs no archive test needs no copy of the path.
    Lock();
    const signed char known = folderState;
    Unlock();
    if (known == 1 || (known == -1 && !includeArchives))
        return known == 1;
    if (known == -1)
    {
        // A file: an archive by its extension, which is that of its own
        // path text (a root's text only goes before it), so the whole path
        // is not put together.
        std::u16string extension;
        bool named = false;
        {
            win32::SectionLock held(&pathLock);
            named = path.GetLength() > 0;
            if (named)
                pathutil::ExtensionOf<char16_t>(std::u16string_view(path.GetText(), size_t(path.GetLength())), extension);
        }
        if (named)
            return !extension.empty() && GetPlugInManager().IsArchiveExtension(extension.c_str());
    }
    const CWideString full = GetPath();
    Lock();
    if (folderState == 0)
    {
        // A library (".library-ms") is a container of folders.
        bool folder = full == u"vor root" || IsLibraryFile(full.GetText());
        if (!folder)
        {
            DWORD attributes = GetFileAttributesW(full.GetText() ? full.GetText() : u"");
            folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        folderState = folder ? 1 : -1;
    }
    bool result = folderState == 1;
    // An archive file an enabled archive plug-in lists browses as a folder.
    const bool archive = !result && includeArchives && full.GetText() && GetPlugInManager().IsArchiveFile(full.GetText());
    Unlock();
    return result || archive;
}

bool CAsset::Exists(bool recheck)
{
    const CWideString full = GetPath();
    Lock();
    const signed char known = existsState;
    Unlock();
    if (!recheck && known != 0)
        return known == 1;
    // Asked without the asset's lock: the folder objects take DirEntryLock
    // and their own locks.
    bool exists = false;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    const DirEntryRefCountPtr folderEntry = GetParent();
    const std::u16string own = full.GetText() ? full.GetText() : u"";
    if (!folderEntry.IsNull() && folderEntry->IsLibrariesEntry())
    {
        // A listing folder holds the item when one of its children has the
        // item's path (file names are case-sensitive here).
        CDirRefTable children;
        if (const CVirtualFolderPtr listing = folderEntry->GetFolder(); !listing.IsNull())
            listing->GetEntries(folderEntry, &children, 0, /*fullListing=*/FALSE, 0, nullptr, FALSE);
        for (int i = 0; i < children.GetCount() && !exists; ++i)
        {
            const DirEntryRefCountPtr child = children.GetAt(i);
            if (child.IsNull())
                continue;
            const CWideString childPath = child->GetPath(FALSE);
            exists = childPath.GetText() && own == childPath.GetText();
        }
    }
    else
    {
        // On disk the file-system folder's answer is the file system's; an
        // item the disk does not hold (a member of an archive) is asked of
        // its folder's object.
        attributes = own.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(own.c_str());
        exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (!exists && !own.empty() && !folderEntry.IsNull())
            exists = folderEntry->FileExists(own.c_str()) != FALSE;
    }
    Lock();
    // A path changed meanwhile keeps the state its change gave it.
    if (GetPath() == full)
    {
        existsState = exists ? 1 : -1;
        // The attributes read tell whether it is a folder as well (as
        // IsFolder would read them again).
        if (folderState == 0 && attributes != INVALID_FILE_ATTRIBUTES)
            folderState = (attributes & FILE_ATTRIBUTE_DIRECTORY) || full == u"vor root" || IsLibraryFile(full.GetText())
                              ? 1
                              : -1;
    }
    Unlock();
    return exists;
}

bool CAsset::IsShortcut()
{
    // A known answer needs no copy of the path.
    Lock();
    const signed char known = shortcutState;
    Unlock();
    if (known != 0)
        return known == 1;
    const CWideString full = GetPath();
    Lock();
    if (shortcutState == 0)
    {
        bool shortcut = full.GetText() && IsShortcutName(full.GetText());
        if (!shortcut && full.GetLength() > 0)
        {
            struct stat st{};
            shortcut = lstat(win32::Utf16ToUtf8(full.GetText()).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        }
        shortcutState = shortcut ? 1 : -1;
    }
    bool result = shortcutState == 1;
    Unlock();
    return result;
}

bool CAsset::GetMetadataValue(int field, MetadataValue& value, int loadPolicy)
{
    // Access 4 and 5 read the file's own facts (size, times, attributes)
    // afresh and keep what they read; nothing is loaded from a catalog yet.
    const bool fileFact = (field >= 8 && field <= 14 && field != 9) || field == 40;
    if (loadPolicy >= 4 && fileFact)
    {
        ClearRecordValue(field);
        if (!GetMetadataValue(field, value, 3))
            return false;
        SetRecordValue(field, value);
        return true;
    }
    if (TypedFieldOf(field))
        return GetFieldValue(field, value, loadPolicy);
    switch (field)
    {
    case kFieldCategories: return GetCategories(value);
    case kFieldDevelopSettings: {
        const CWideString text = GetDevelopSettings(loadPolicy);
        return value.SetString(FieldOf(field), text.GetText() ? text.GetText() : u"");
    }
    case kFieldRppUsed: {
        bool used = false;
        return GetRppUsed(used, loadPolicy) && value.SetInteger(FieldOf(field), used ? 1 : 0);
    }
    default: break;
    }
    if (AnswerCataloguingField(field, value, loadPolicy))
        return true;
    Lock();
    auto stored = recordValues.find(field);
    if (stored != recordValues.end())
    {
        value = stored->second;
        Unlock();
        return true;
    }
    Unlock();
    // The EXIF date has an operation of its own: the row's column, else the
    // file (a file not catalogued yet has its date taken too). The cached
    // policy is the one that operation itself asks with.
    if (field == kFieldExifDate && loadPolicy != AccessCached)
    {
        FILETIME date{};
        return GetExifDate(date, loadPolicy) && value.SetDateTime(FieldOf(field), date);
    }

    WIN32_FILE_ATTRIBUTE_DATA data{};
    CWideString text;
    switch (field)
    {
    // The texts made of the picture's facts: its size in pixels, its
    // dimensions (pages, size and depth), its orientation, its megapixels.
    case kFieldSizeInPixels:
        return GetSizeInPixelsText(text, loadPolicy) && text.GetLength() > 0 &&
               value.SetString(FieldOf(field), text.GetText());
    case kFieldImageInfo:
        return GetDimensionsText(text, loadPolicy) && text.GetLength() > 0 &&
               value.SetString(FieldOf(field), text.GetText());
    case kFieldOrientationText:
        return GetOrientationText(text, loadPolicy) && text.GetLength() > 0 &&
               value.SetString(FieldOf(field), text.GetText());
    case kFieldMegapixels: {
        int width = 0, height = 0;
        if (!GetKnownSize(width, height, loadPolicy) || width <= 0 || height <= 0)
            return false;
        WCHAR megapixels[32] = {};
        swprintf_s(megapixels, u"%.2f", double(width) * double(height) / 1.0e6);
        return value.SetString(FieldOf(field), megapixels);
    }
    case 5: {
        CWideString name = GetName();
        const WCHAR* dot = name.GetText() ? wcsrchr(name.GetText(), u'.') : nullptr;
        CWideString title = dot && dot != name.GetText() ? CWideString(name.GetText(), static_cast<int>(dot - name.GetText())) : name;
        return value.SetString(FieldOf(5), title.GetText());
    }
    case 6:
        return value.SetString(FieldOf(6), GetFolderPath().GetText());
    case 7: {
        CWideString type = IsFolder(false) ? CWideString(u"inode/directory") : GetMimeTypeForName(GetName().GetText());
        CWideString name = GetMimeTypeName(type.GetText());
        if (name.GetLength() == 0)
            return false;
        return value.SetString(FieldOf(7), name.GetText());
    }
    case 8:
    case 9:
        // The size text (9) sorts and groups by the size itself.
        if (!ReadFileFacts(&data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        return value.SetNumber(FieldOf(8),
                               static_cast<double>((static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow));
    case 10:
    case 11:
    case 12:
        if (!ReadFileFacts(&data))
            return false;
        return value.SetDateTime(FieldOf(field), field == 10   ? data.ftLastWriteTime
                                                 : field == 11 ? data.ftCreationTime
                                                               : data.ftLastAccessTime);
    case 13:
    case 14:
    case 40: {
        // Whether it is hidden, as the listing that made the item found it,
        // as the catalog row read with it holds it, or as the file's
        // attributes said when last read (the view filter asks it of every
        // entry of a list, more than once). Policy 3 and loading afresh
        // (4, 5) read the file.
        constexpr int kLastKeptPolicy = 2;
        if (field == 14 && loadPolicy <= kLastKeptPolicy)
        {
            Lock();
            signed char hidden = hiddenState;
            if (hidden == 0 && record && record->IsKnown(AssetColumn::IsHidden) && record->isHidden != 0)
                hidden = record->isHidden == RowYes ? 1 : -1;
            Unlock();
            if (hidden != 0)
                return value.SetNumber(FieldOf(14), hidden == 1 ? 1 : 0);
        }
        // The read-only mark likewise as the row read with the item holds
        // it (the catalog page asks it of every selected entry); a row that
        // holds no answer leaves it to the file.
        if (field == 13 && loadPolicy <= kLastKeptPolicy)
        {
            Lock();
            const BYTE readOnly =
                record && record->IsKnown(AssetColumn::IsReadOnly) ? record->isReadOnly : BYTE(0);
            Unlock();
            if (readOnly == RowYes || readOnly == RowNo)
                return value.SetNumber(FieldOf(13), readOnly == RowYes ? 1 : 0);
        }
        // The attributes alone: one stat, no times; the read-only mark needs
        // no look into the folder's hidden list.
        const CWideString p = GetPath();
        const DWORD attributes = p.GetLength() == 0 ? INVALID_FILE_ATTRIBUTES
                                 : field == 13      ? win32::GetOwnFileAttributes(p.GetText())
                                                    : GetFileAttributesW(p.GetText());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        if (field == 14)
        {
            Lock();
            if (GetPath() == p)
                hiddenState = (attributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : -1;
            Unlock();
        }
        if (field == 40)
            return value.SetNumber(FieldOf(40), static_cast<double>(attributes));
        return value.SetNumber(FieldOf(field),
                               (attributes & (field == 13 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_HIDDEN)) ? 1 : 0);
    }
    default:
        return false;
    }
}

const MetadataField* CAsset::FieldOf(int tag) const
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    // A number outside the handler's table names no field.
    return handler && tag >= 0 && tag < MetadataTagCount ? handler->GetTagField(tag) : nullptr;
}

void CAsset::SetRecordValue(int field, const MetadataValue& value)
{
    const MetadataField* typed = TypedFieldOf(field);
    CWideString text;
    double number = 0;
    Lock();
    if (typed)
        StoreFieldValueLocked(typed, value);
    else
        recordValues[field] = value;
    // The develop settings and the RPP-used flag read from a file are the
    // row's columns too.
    if (field == kFieldDevelopSettings && value.GetString(text))
    {
        record->rpp = text;
        record->MarkChanged(0, AssetColumn2::Rpp);
    }
    else if (field == kFieldRppUsed && value.GetNumber(&number))
    {
        record->rppUsed = number != 0 ? RowYes : RowNo;
        record->MarkChanged(0, AssetColumn2::RppUsed);
    }
    else if (field == kFieldImageEdited && value.GetNumber(&number))
    {
        record->imageEdited = number != 0 ? RowYes : RowNo;
        record->MarkChanged(0, AssetColumn2::ImageEdited);
    }
    Unlock();
}

bool CAsset::SetRecordNumber(int field, double number)
{
    MetadataValue v;
    if (!v.SetNumber(FieldOf(field), number))
        return false;
    SetRecordValue(field, v);
    return true;
}

bool CAsset::SetRecordTime(int field, const FILETIME& time)
{
    MetadataValue v;
    if (!v.SetDateTime(FieldOf(field), time))
        return false;
    SetRecordValue(field, v);
    return true;
}

bool CAsset::GetNumber(int field, double* out, int loadPolicy)
{
    MetadataValue v;
    return GetMetadataValue(field, v, loadPolicy) && v.GetNumber(out);
}

bool CAsset::SetImageTypeCode(DWORD formatId)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    const MetadataField* field = FieldOf(kFieldImageType);
    if (!handler || !field)
        return false;
    MetadataItemList list;
    CMetaLookupItemRec item;
    if (!handler->FindFormatEntry(formatId, &item))
        item.key = std::to_string(static_cast<int>(formatId));
    list.items.push_back(item);
    MetadataValue v;
    if (!v.SetList(field, list) && !v.SetNumber(field, static_cast<double>(formatId)))
        return false;
    SetRecordValue(kFieldImageType, v);
    // The row's IMAGE_TYPE is the item's id, and the kind flags follow it.
    AssetLock held(*this);
    record->imageType = item.itemId;
    record->MarkChanged(AssetColumn::ImageType);
    imageState = formatId != 0 && formatId != NO_FORMAT_ID ? 1 : -1;
    LookUpImageTypeLocked(nullptr, /*setFlags=*/true);
    return true;
}

bool CAsset::GetImageTypeCode(DWORD* out, int loadPolicy)
{
    // The image-type item by access; its key is the format's code.
    CMetaLookupItemRec item;
    if (ResolveImageType(loadPolicy, &item))
    {
        const CWideString text = MetadataItemList::TextOf(item);
        if (text.GetLength() > 0)
        {
            *out = static_cast<DWORD>(_wtoi(text.GetText()));
            return true;
        }
    }
    MetadataValue v;
    if (!GetMetadataValue(kFieldImageType, v, loadPolicy))
        return false;
    double number = 0;
    MetadataItemList list;
    if (v.GetList(list) && list.GetCount() > 0)
    {
        const CWideString text = MetadataItemList::TextOf(list.items[0]);
        if (text.GetLength() == 0)
            return false;
        *out = static_cast<DWORD>(_wtoi(text.GetText()));
        return true;
    }
    if (!v.GetNumber(&number))
        return false;
    *out = static_cast<DWORD>(static_cast<LONGLONG>(number));
    return true;
}

bool CAsset::HasRecordValue(int field)
{
    AssetLock held(*this);
    return recordValues.count(field) > 0;
}

void CAsset::ClearRecordValue(int field)
{
    const MetadataField* typed = TypedFieldOf(field);
    Lock();
    if (typed && record->fieldValues)
        record->fieldValues->erase(typed->GetQueryId());
    recordValues.erase(field);
    // The file's value is about to be read again: the columns a read fills
    // answer "none" until then (their known and dirty bits stay).
    if (field == kFieldDevelopSettings)
        record->rpp = CWideString();
    else if (field == kFieldRppUsed && record->rppUsed == RowYes)
        record->rppUsed = RowNo;
    Unlock();
}

int CAsset::GetSortPosition(int loadPolicy)
{
    MetadataValue v;
    int position = -1;
    if (!GetMetadataValue(2, v, loadPolicy) || !v.GetInteger(&position))
    {
        Lock();
        position = record ? record->sortOrder : -1;
        Unlock();
    }
    return position;
}

void CAsset::SetSortPosition(int position)
{
    MetadataValue v;
    if (v.SetInteger(FieldOf(2), position))
        SetRecordValue(2, v);
    Lock();
    if (record)
        record->sortOrder = position;
    Unlock();
}

int CAsset::GetCustomPosition() const
{
    EnterCriticalSection(&lock);
    int position = customPosition;
    LeaveCriticalSection(&lock);
    return position;
}

void CAsset::SetCustomPosition(int position)
{
    Lock();
    customPosition = position;
    Unlock();
}

void CAsset::AttachRecord(std::unique_ptr<CEntryAssetRec> rec)
{
    Lock();
    record = rec ? std::move(rec) : std::make_unique<CEntryAssetRec>();
    Unlock();
}

void CAsset::UnregisterEntry(CDirEntry* entry)
{
    EnterCriticalSection(&lock);
    if (registeredEntry == entry)
        registeredEntry = nullptr;
    LeaveCriticalSection(&lock);
}

void CAsset::ResetCachedInfo()
{
    Lock();
    folderState = existsState = shortcutState = hiddenState = 0;
    sidecarState = folderCapabilityState = 0;
    Unlock();
}

void CAsset::RegisterEntry(CDirEntry* entry, bool replace)
{
    Lock();
    if (!registeredEntry || replace)
        registeredEntry = entry;
    Unlock();
}

// The parent handle is guarded by DirEntryLock alone, which every handle
// operation takes: taking the asset's lock around it as well would order the
// two locks both ways (the last-reference hook reads the path under
// DirEntryLock).
void CAsset::SetParentEntry(DirEntryRefCountPtr newParent)
{
    parent.Assign(newParent);
}

int CAsset::GetLocalFile(CWideString& out, int flags, int progressValue, void* progress)
{
    const CWideString full = GetPath();
    const DirEntryRefCountPtr folderEntry = GetParent();
    if (folderEntry.IsNull())
    {
        out = full;
        return 1;
    }
    return folderEntry->GetChildLocalPath(full.GetText(), out, static_cast<DWORD>(flags), progressValue, progress)
               ? 1
               : 0;
}

DirEntryRefCountPtr CAsset::GetParent() const
{
    DirEntryLock lock;
    return parent;
}

bool CAsset::IsXmpFile()
{
    const CWideString full = GetPath();
    Lock();
    if (xmpState == 0)
        xmpState = SameNoCase(ExtensionOf(full), u"xmp") ? 1 : -1;
    const bool xmp = xmpState == 1;
    Unlock();
    return xmp;
}

CWideString CAsset::GetSidecarPath()
{
    const CWideString full = GetPath();
    const WCHAR* text = full.GetText();
    if (!text || !*text)
        return {};
    if (IsXmpFile())
        return full;
    std::u16string out(text);
    const std::u16string extension = ExtensionOf(full);
    const bool hasDot = out.find_last_of(u'.') != std::u16string::npos &&
                        (out.find_last_of(u'/') == std::u16string::npos ||
                         out.find_last_of(u'.') > out.find_last_of(u'/'));
    if (IsRaw() && hasDot)
        out.resize(out.size() - extension.size() - 1);
    if (!out.empty() && out.back() == u'.')
        out += u"xmp";
    else
        out += u".xmp";
    // A companion that no path or file name can hold is an error: never the
    // picture's own path, which a companion write would overwrite.
    const size_t slash = out.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? out : out.substr(slash + 1);
    if (out.size() > kMaxCompanionPath || win32::Utf16ToUtf8(name.c_str()).size() > kMaxFileNameBytes)
        return {};
    return CWideString(out.c_str());
}

bool CAsset::HasAudioFile(CWideString* out)
{
    if (out)
        *out = CWideString();
    const CWideString full = GetPath();
    const WCHAR* text = full.GetText();
    if (!text || full.GetLength() > MAX_PATH)
        return false;
    // The ".wav" name comes from the file-name part only: a dot in a folder
    // name ("v1.0/IMG") is no extension.
    const WCHAR* slash = wcsrchr(text, u'/');
    const WCHAR* name = slash ? slash + 1 : text;
    const WCHAR* dot = wcsrchr(name, u'.');
    if (!dot || !*name)
        return false;
    std::u16string wav(text, static_cast<size_t>(dot - text));
    wav += u".wav";
    if (wav.size() > MAX_PATH || wav == std::u16string(text))
        return false;
    if (out)
        *out = CWideString(wav.c_str());
    const DWORD attributes = GetFileAttributesW(wav.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CAsset::SidecarExists(bool force)
{
    Lock();
    const bool known = sidecarState != 0;
    Unlock();
    if (force || !known)
    {
        const CWideString sidecar = GetSidecarPath();
        const DWORD attributes = sidecar.GetText() ? GetFileAttributesW(sidecar.GetText()) : INVALID_FILE_ATTRIBUTES;
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        Lock();
        sidecarState = exists ? 1 : -1;
        Unlock();
        return exists;
    }
    Lock();
    const bool exists = sidecarState == 1;
    Unlock();
    return exists;
}

bool CAsset::IsRaw()
{
    Lock();
    const bool known = rawState != 0;
    Unlock();
    if (!known)
        ReadDecoderFormatFlags();
    AssetLock held(*this);
    return rawState == 1;
}

bool CAsset::HasDecoderForExtension()
{
    Lock();
    const signed char known = decoderState;
    Unlock();
    if (known != 0)
        return known == 1;
    const std::u16string extension = ExtensionOf(GetPath());
    const bool has = !IsRaw() && !extension.empty() && GetPlugInManager().CanDecodeExtension(extension.c_str());
    Lock();
    decoderState = has ? 1 : -1;
    Unlock();
    return has;
}

bool CAsset::IsWritableFormat()
{
    Lock();
    const signed char known = writableState;
    Unlock();
    if (known != 0)
        return known == 1;
    const std::u16string extension = ExtensionOf(GetPath());
    int formatIndex = -1;
    const bool writable = !extension.empty() && !IsRaw() &&
                          (GetPlugInManager().FindEncodersForExtension(extension.c_str(), &formatIndex) ||
                           (SameNoCase(extension, u"tiff") &&
                            GetPlugInManager().FindEncodersForExtension(u"tif", &formatIndex)));
    Lock();
    writableState = writable ? 1 : -1;
    Unlock();
    return writable;
}

CAssetRowBatch::CAssetRowBatch(const std::vector<CAsset*>& assets)
{
    for (CAsset* asset : assets)
        if (asset)
            locked.push_back(asset);
    std::sort(locked.begin(), locked.end(),
              [](const CAsset* a, const CAsset* b) { return a->GetUniqueID() < b->GetUniqueID(); });
    locked.erase(std::unique(locked.begin(), locked.end()), locked.end());
    for (CAsset* asset : locked)
        asset->Lock();
    rows.reserve(assets.size());
    for (CAsset* asset : assets)
        rows.push_back(asset ? asset->GetRecord() : nullptr);
}

CAssetRowBatch::~CAssetRowBatch()
{
    for (auto it = locked.rbegin(); it != locked.rend(); ++it)
        (*it)->Unlock();
}
