#include "Platform/win32/WideString.h"
#include "Common/items/ExtensionTables.h"

#include "Common/items/DataManager.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/win32/Registry.h"

#include <cwctype>

int HTStrExt::Bucket(int bucketCount) const
{
    std::uint32_t h = 0;
    for (const WCHAR* c = extension; *c; ++c)
        h = (h + 1) * static_cast<std::uint32_t>(towupper(*c));
    return static_cast<int>(h % static_cast<std::uint32_t>(bucketCount));
}

bool HTStrExt::Equals(const HTStrExt& probe) const { return _wcsicmp(extension, probe.extension) == 0; }

CFileTypeCache::CFileTypeCache(CDataManager* dataManager) : HashTable<HTStrExt>(401), dataManager(dataManager)
{
    SetOwnsItems(1);
}

INT64 CFileTypeCache::GetFileTypeID(const WCHAR* extension)
{
    HTStrExt probe;
    if (extension)
    {
        size_t n = wcslen(extension);
        if (n > 260)
            n = 260;
        for (size_t i = 0; i < n; ++i)
            probe.extension[i] = extension[i];
    }
    if (HTStrExt* hit = Find(&probe))
        return hit->value;
    INT64 id = dataManager ? dataManager->FindFileTypeID(probe.extension) : 0;
    if (id == 0 && dataManager)
    {
        std::u16string name = std::u16string(probe.extension) + u" Files";
        id = dataManager->AddFileType(name.c_str(), probe.extension);
    }
    auto* element = new HTStrExt(probe);
    element->value = id;
    Add(element);
    return id;
}

INT64 CFileTypeCache::GetFileTypeID(const CWideString& extension) { return GetFileTypeID(extension.GetText()); }

int CExtensionTable::Ext::Bucket(int bucketCount) const
{
    size_t n = wcslen(extension);
    const auto* bytes = reinterpret_cast<const unsigned char*>(extension);
    std::uint32_t h = 0;
    for (size_t i = 0; i < n; ++i)
        h = h * 256 + static_cast<std::uint32_t>(bytes[i]) * 33;
    return static_cast<int>(h % static_cast<std::uint32_t>(bucketCount));
}

bool CExtensionTable::Ext::Equals(const Ext& probe) const { return _wcsicmp(extension, probe.extension) == 0; }

CExtensionTable::CExtensionTable() : CExtensionTable(ShellShowsFileExtensions()) {}

CExtensionTable::CExtensionTable(bool showAll) : showAllExtensions(showAll), table(199)
{
    table.SetOwnsItems(1);
    InitializeCriticalSection(&lock);
}

CExtensionTable::~CExtensionTable() { DeleteCriticalSection(&lock); }

int CExtensionTable::GetCachedCount()
{
    EnterCriticalSection(&lock);
    int n = table.GetCount();
    LeaveCriticalSection(&lock);
    return n;
}

bool CExtensionTable::IsExtensionHidden(const WCHAR* path)
{
    if (showAllExtensions || !path)
        return false;
    const WCHAR* slash = wcsrchr(path, u'/');
    const WCHAR* dot = wcsrchr(path, u'.');
    if (!dot || (slash && dot < slash) || !dot[1])
        return false;
    if (_wcsicmp(dot, u".exe") == 0 || _wcsicmp(dot, u".dll") == 0)
        return false;
    Ext probe;
    size_t n = wcslen(dot + 1);
    if (n > 255)
        return false;
    for (size_t i = 0; i < n; ++i)
        probe.extension[i] = dot[1 + i];
    EnterCriticalSection(&lock);
    bool hidden;
    if (Ext* hit = table.Find(&probe))
    {
        hidden = hit->hidden != 0;
    }
    else
    {
        HKEY key = nullptr;
        hidden = RegOpenKeyExW(HKEY_CLASSES_ROOT, dot, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (hidden)
            RegCloseKey(key);
        auto* element = new Ext(probe);
        element->hidden = hidden ? 1 : 0;
        table.Add(element);
    }
    LeaveCriticalSection(&lock);
    return hidden;
}
