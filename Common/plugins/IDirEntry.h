// The directory entry as components and plug-ins see it: the folder layer's
// entries (CDirEntry, Common/items) implement it; the plug-in side hands it
// out through CIDirEntryRefCountPtr and IDirRefTable (IDirRefTable.h)
// without knowing the folder layer.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

class Image;

class IDirEntry
{
public:
    virtual LONG GetUniqueID() const = 0;
    virtual BOOL IsFolder(BOOL includeArchives, BOOL followShortcut, BOOL resolve) = 0;
    virtual CWideString GetPath(BOOL followShortcut) = 0;
    virtual CWideString GetAssetName() = 0;
    virtual void SetPath(const WCHAR* path) = 0;
    virtual LONG GetRootTag() const = 0;
    virtual CWideString GetDisplayName() = 0;
    virtual int GetSortPosition(int loadPolicy) = 0;
    virtual int GetCustomPosition() = 0;
    virtual BOOL GetModifiedTime(FILETIME* out, int loadPolicy) = 0;
    virtual BOOL GetCreatedTime(FILETIME* out, int loadPolicy) = 0;
    virtual BOOL GetAccessedTime(FILETIME* out, int loadPolicy) = 0;
    virtual BOOL GetFileSize(double* out, int loadPolicy) = 0;
    virtual BOOL GetImageWidth(int* out, int loadPolicy) = 0;
    virtual BOOL GetImageHeight(int* out, int loadPolicy) = 0;
    virtual BOOL GetBitsPerPixel(int* out, int loadPolicy) = 0;
    virtual BOOL GetPageCount(int* out, int loadPolicy) = 0;
    virtual BOOL GetImageType(DWORD* out, int loadPolicy) = 0;
    virtual BOOL GetRating(int* out, int loadPolicy) = 0;
    virtual BOOL HasRating(int loadPolicy) = 0;
    virtual BOOL UsesCatalogData() = 0;
    virtual CWideString GetFileName() = 0;
    virtual CWideString GetFolderPath() = 0;
    virtual CWideString GetDimensionsText(int loadPolicy) = 0;
    virtual CWideString GetTypeName() = 0;
    virtual BOOL GetLocalPath(CWideString& out, DWORD flags) = 0;
    virtual HICON GetIcon(BOOL large, BOOL skipShortcut) = 0;
    virtual int GetIconIndex(BOOL openState, BOOL skipShortcut) = 0;
    virtual BOOL GetPathBuffer(WCHAR* buffer) = 0;
    virtual BOOL IsRootPath() = 0;
    virtual BOOL IsFile() = 0;
    virtual BOOL IsShortcut() = 0;
    virtual BOOL IsHidden(int loadPolicy) = 0;
    virtual BOOL IsReadOnly(int loadPolicy) = 0;
    virtual BOOL IsContainerKind() const = 0;
    virtual BOOL IsUnderDesktop() = 0;
    virtual BOOL IsUnderDocuments() = 0;
    virtual BOOL IsUnderComputer() = 0;
    virtual BOOL IsUnderNetwork() = 0;
    virtual CWideString GetDisplayPath() = 0;
    // A new picture object of the entry's file (an archive member's through
    // its archive), owned by the caller; null when there is none.
    virtual Image* OpenImage(DWORD flags) = 0;
    virtual ~IDirEntry() = default;
};
