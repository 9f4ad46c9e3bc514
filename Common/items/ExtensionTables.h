// Two caches keyed by file extension.
//
// The file-type cache (one per data manager, 401 buckets) gives the catalog
// id of the file type of an extension, adding the type to the catalog the
// first time the catalog lacks it ("jpg Files"); it is never invalidated.
// The extension table (one per process, 199 buckets) answers whether a
// displayed file name hides its extension: never when the desktop shows
// every extension (as desktops here do), otherwise when the extension is a
// registered file type (a key "\.ext" of HKEY_CLASSES_ROOT); "exe" and "dll"
// are always shown. Both keep their bucket count for life.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/HashTable.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

class CDataManager;

struct HTStrExt
{
    HTStrExt* next = nullptr;
    WCHAR extension[261] = {};
    INT64 value = 0;
    // h = (h + 1) * upper-case character, unsigned 32-bit; case-blind.
    int Bucket(int bucketCount) const;
    bool Equals(const HTStrExt& probe) const;
};

class CFileTypeCache : public HashTable<HTStrExt>
{
public:
    explicit CFileTypeCache(CDataManager* dataManager);
    // The catalog id of the extension's file type (0 when the catalog can
    // give none; that answer is kept too).
    INT64 GetFileTypeID(const WCHAR* extension);
    INT64 GetFileTypeID(const CWideString& extension);

private:
    CDataManager* dataManager;
};

class CExtensionTable
{
public:
    struct Ext
    {
        WCHAR extension[256] = {};
        int hidden = 0;
        Ext* next = nullptr;
        // h = h * 256 + byte * 33 over the first n bytes of the UTF-16 text
        // (n = length in characters); case-sensitive, unlike Equals.
        int Bucket(int bucketCount) const;
        bool Equals(const Ext& probe) const;
    };

    // Asks the desktop whether it shows every extension.
    CExtensionTable();
    // With the setting given (tests).
    explicit CExtensionTable(bool showAllExtensions);
    ~CExtensionTable();
    CExtensionTable(const CExtensionTable&) = delete;
    CExtensionTable& operator=(const CExtensionTable&) = delete;

    bool IsExtensionHidden(const WCHAR* path);
    int GetCachedCount();

private:
    bool showAllExtensions;
    HashTable<Ext> table;
    CRITICAL_SECTION lock;
};
