// The file behind a directory entry: its path, file facts and catalog values.
//
// This is the part of the asset that the item model calls today: path and
// names, the folder, existence and shortcut tests, the file-system facts
// (size, times, attributes), stored values of the catalog record, the sort
// and custom positions, the asset's lock and the first entry registered with
// it. Values of the catalog record are kept in memory (SetRecordValue) until
// the catalog is attached to the asset.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/RefCountPtr.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>

class CDataManager;
class CDirEntry;

// The catalog record of one file, as far as the entries use it.
struct CEntryAssetRec
{
    INT64 assetId = 0;
    INT64 folderId = 0;
    INT64 fileTypeId = 0;
    int sortOrder = -1;
    DWORD flags = 0;
    DWORD loadFlags = 0; // bit 0x10: filled by a batched read
};

class CAsset
{
public:
    // An asset for the item at fullPath; a root asset when it has no parent.
    CAsset(const WCHAR* fullPath, CDataManager* dataManager);
    ~CAsset();
    CAsset(const CAsset&) = delete;
    CAsset& operator=(const CAsset&) = delete;

    LONG GetUniqueID() const { return uniqueID; }
    CDataManager* GetDataManager() const { return dataManager; }

    CWideString GetPath() const;
    void SetPath(const WCHAR* path);
    // The last path component and the part before it.
    CWideString GetName() const;
    CWideString GetFolderPath() const;

    // Folder test, cached: a directory, or the root item "vor root"; with
    // includeArchives also files an archive plug-in lists (none yet).
    bool IsFolder(bool includeArchives);
    // Existence, cached unless recheck.
    bool Exists(bool recheck);
    // Takes what a folder listing found: the folder and existence tests
    // answer from it until the path changes.
    void SetFindData(const WIN32_FIND_DATAW& data);
    // ".lnk", ".url" or ".desktop" files and symbolic links, cached.
    bool IsShortcut();
    // The file's extension is "xmp" (no case); decided once, a later path
    // change does not change the answer.
    bool IsXmpFile();
    // The XMP companion of the file: a RAW file's path with its extension
    // replaced by ".xmp", an XMP file's own path, any other path with ".xmp"
    // appended (only "xmp" after a final ".").
    CWideString GetSidecarPath();
    // Whether the companion exists, cached unless force.
    bool SidecarExists(bool force);
    // A RAW format: the format's decoder flag 0x20, or for TIF and TIFF
    // files a decoder that names itself a RAW plug-in. Cached.
    bool IsRaw();
    // Not RAW and a decoder plug-in takes the extension. Cached.
    bool HasDecoderForExtension();
    // The develop-settings text of the file (its record's field 25).
    CWideString GetDevelopSettings(int access);
    // The file-system facts are read from the path itself.
    bool IsInFileSystem() const { return true; }

    // Reads field into value (load policy 0 to 3); true when present.
    bool GetMetadataValue(int field, MetadataValue& value, int loadPolicy);
    // Stores a value of the catalog record (held in memory).
    void SetRecordValue(int field, const MetadataValue& value);
    void ClearRecordValue(int field);
    // Stores a number or a time as a value of the field's own type; false
    // when the field's type takes no such value.
    bool SetRecordNumber(int field, double number);
    bool SetRecordTime(int field, const FILETIME& time);
    // A stored or file-system value of the field as a number (Integer,
    // Boolean, Double, Rational) or time; false when there is none.
    bool GetNumber(int field, double* out, int loadPolicy);
    // The file format (field 43): the image-type item of the format, or an
    // item of no list whose key is the format written as a decimal number.
    bool SetImageTypeCode(DWORD formatId);
    bool GetImageTypeCode(DWORD* out, int loadPolicy);

    int GetSortPosition(int loadPolicy);
    void SetSortPosition(int position);
    int GetCustomPosition() const;
    void SetCustomPosition(int position);

    // Catalog record: null until the asset is catalogued.
    CEntryAssetRec* GetRecord() { return record.get(); }
    void AttachRecord(std::unique_ptr<CEntryAssetRec> rec);
    INT64 GetAssetID() const { return record ? record->assetId : 0; }

    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }

    // Keeps the first entry that registers unless replace is set.
    void RegisterEntry(CDirEntry* entry, bool replace = false);
    CDirEntry* GetRegisteredEntry() const { return registeredEntry; }
    void SetParent(const DirEntryRefCountPtr& parent);
    DirEntryRefCountPtr GetParent() const;

private:
    bool ReadFileFacts(WIN32_FILE_ATTRIBUTE_DATA* data) const;
    // The metadata handler's field of a tag (null without a data manager).
    const MetadataField* FieldOf(int tag) const;

    mutable CRITICAL_SECTION lock;
    LONG uniqueID;
    CDataManager* dataManager;
    CWideString path;
    signed char folderState = 0;
    signed char existsState = 0;
    signed char shortcutState = 0;
    signed char xmpState = 0;
    signed char sidecarState = 0;
    signed char rawState = 0;
    signed char decoderState = 0;
    std::map<int, MetadataValue> recordValues;
    int customPosition = -1;
    std::unique_ptr<CEntryAssetRec> record;
    CDirEntry* registeredEntry = nullptr;
    DirEntryRefCountPtr parent;
};

using CAssetPtr = RefCountPtr<CAsset>;
