#include "Platform/win32/WideString.h"
#include "Common/items/Asset.h"

#include "Common/items/DirEntry.h"
#include "Common/items/FileTypes.h"
#include "Common/items/KestrelShim.h"
#include "Platform/win32/Utf.h"

#include <sys/stat.h>

namespace
{
LONG g_nextAssetID = 0;

bool EndsWithNoCase(const CWideString& s, const WCHAR* suffix)
{
    int n = static_cast<int>(wcslen(suffix));
    return s.GetLength() >= n && _wcsicmp(s.GetText() + s.GetLength() - n, suffix) == 0;
}
} // namespace

CAsset::CAsset(const WCHAR* fullPath, CDataManager* dataManager)
    : uniqueID(InterlockedIncrement(&g_nextAssetID)), dataManager(dataManager), path(fullPath)
{
    InitializeCriticalSection(&lock);
}

CAsset::~CAsset() { DeleteCriticalSection(&lock); }

CWideString CAsset::GetPath() const
{
    EnterCriticalSection(&lock);
    CWideString copy = path;
    LeaveCriticalSection(&lock);
    return copy;
}

void CAsset::SetPath(const WCHAR* newPath)
{
    Lock();
    path = newPath;
    folderState = existsState = shortcutState = 0;
    Unlock();
}

CWideString CAsset::GetName() const
{
    CWideString p = GetPath();
    const WCHAR* text = p.GetText();
    if (!text)
        return {};
    const WCHAR* slash = wcsrchr(text, u'/');
    if (slash && slash[1] == 0 && slash != text)
        return CWideString(text); // a trailing separator: no name part
    return CWideString(slash ? slash + 1 : text);
}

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

void CAsset::SetFindData(const WIN32_FIND_DATAW& data)
{
    Lock();
    folderState = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsLibraryFile(path.GetText()) ? 1 : -1;
    existsState = 1;
    Unlock();
}

bool CAsset::ReadFileFacts(WIN32_FILE_ATTRIBUTE_DATA* data) const
{
    CWideString p = GetPath();
    return p.GetLength() > 0 && GetFileAttributesExW(p.GetText(), GetFileExInfoStandard, data);
}

bool CAsset::IsFolder(bool includeArchives)
{
    (void)includeArchives; // no archive plug-in lists an extension yet
    Lock();
    if (folderState == 0)
    {
        // A library (".library-ms") is a container of folders.
        bool folder = path == u"vor root" || IsLibraryFile(path.GetText());
        if (!folder)
        {
            DWORD attributes = GetFileAttributesW(path.GetText() ? path.GetText() : u"");
            folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        folderState = folder ? 1 : -1;
    }
    bool result = folderState == 1;
    Unlock();
    return result;
}

bool CAsset::Exists(bool recheck)
{
    Lock();
    if (recheck || existsState == 0)
    {
        DWORD attributes = GetFileAttributesW(path.GetText() ? path.GetText() : u"");
        existsState = attributes != INVALID_FILE_ATTRIBUTES ? 1 : -1;
    }
    bool result = existsState == 1;
    Unlock();
    return result;
}

bool CAsset::IsShortcut()
{
    Lock();
    if (shortcutState == 0)
    {
        bool shortcut = EndsWithNoCase(path, u".lnk") || EndsWithNoCase(path, u".url") ||
                        EndsWithNoCase(path, u".desktop");
        if (!shortcut && path.GetLength() > 0)
        {
            struct stat st{};
            shortcut = lstat(win32::Utf16ToUtf8(path.GetText()).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        }
        shortcutState = shortcut ? 1 : -1;
    }
    bool result = shortcutState == 1;
    Unlock();
    return result;
}

bool CAsset::GetMetadataValue(int field, MetadataValue& value, int loadPolicy)
{
    (void)loadPolicy; // nothing is loaded from a catalog yet
    Lock();
    auto stored = recordValues.find(field);
    if (stored != recordValues.end())
    {
        value = stored->second;
        Unlock();
        return true;
    }
    Unlock();

    WIN32_FILE_ATTRIBUTE_DATA data{};
    switch (field)
    {
    case 5: {
        CWideString name = GetName();
        const WCHAR* dot = name.GetText() ? wcsrchr(name.GetText(), u'.') : nullptr;
        CWideString title = dot && dot != name.GetText() ? CWideString(name.GetText(), static_cast<int>(dot - name.GetText())) : name;
        value.SetText(title.GetText());
        return true;
    }
    case 6:
        value.SetText(GetFolderPath().GetText());
        return true;
    case 7: {
        CWideString type = IsFolder(false) ? CWideString(u"inode/directory") : GetMimeTypeForName(GetName().GetText());
        CWideString name = GetMimeTypeName(type.GetText());
        if (name.GetLength() == 0)
            return false;
        value.SetText(name.GetText());
        return true;
    }
    case 8:
    case 9:
        if (!ReadFileFacts(&data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        value.SetReal(static_cast<double>((static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow));
        return true;
    case 10:
    case 11:
    case 12:
        if (!ReadFileFacts(&data))
            return false;
        value.SetDateTime(field == 10 ? data.ftLastWriteTime : field == 11 ? data.ftCreationTime : data.ftLastAccessTime);
        return true;
    case 13:
    case 14:
    case 40:
        if (!ReadFileFacts(&data))
            return false;
        if (field == 40)
            value.SetInteger(data.dwFileAttributes);
        else
            value.SetYesNo(data.dwFileAttributes & (field == 13 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_HIDDEN));
        return true;
    default:
        return false;
    }
}

void CAsset::SetRecordValue(int field, const MetadataValue& value)
{
    Lock();
    recordValues[field] = value;
    Unlock();
}

void CAsset::ClearRecordValue(int field)
{
    Lock();
    recordValues.erase(field);
    Unlock();
}

int CAsset::GetSortPosition(int loadPolicy)
{
    MetadataValue v;
    if (!GetMetadataValue(2, v, loadPolicy))
    {
        Lock();
        int position = record ? record->sortOrder : -1;
        Unlock();
        return position;
    }
    return static_cast<int>(v.GetInteger());
}

void CAsset::SetSortPosition(int position)
{
    MetadataValue v;
    v.SetInteger(position);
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

void CAsset::AttachRecord(std::unique_ptr<CDBAssetRec> rec)
{
    Lock();
    record = std::move(rec);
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
void CAsset::SetParent(const DirEntryRefCountPtr& newParent)
{
    DirEntryLock lock;
    parent = newParent;
}

DirEntryRefCountPtr CAsset::GetParent() const
{
    DirEntryLock lock;
    return parent;
}
