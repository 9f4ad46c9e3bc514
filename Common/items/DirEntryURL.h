// The entry of a web address a shortcut points to.
//
// It has no file, folder, asset, metadata or catalog record: its name,
// display name and path are the address; queries answer 0, false or empty;
// actions do nothing; file operations answer -5 (not supported).
#pragma once

#include "Common/items/DirEntry.h"

class CDirEntryURL : public CDirEntry
{
public:
    explicit CDirEntryURL(const WCHAR* url);

    const CWideString& GetURL() const { return url; }

    BOOL IsFolder(BOOL, BOOL, BOOL) override { return FALSE; }
    CWideString GetPath(BOOL) override { return url; }
    CWideString GetDisplayName() override { return url; }
    CWideString GetFileName() override { return url; }
    CWideString GetDisplayPath() override { return url; }
    // Copies the address; 1.
    int GetLabelText(CWideString& out) const
    {
        out = url;
        return 1;
    }
    void SetPath(const WCHAR*) override {}
    BOOL IsShortcut() override { return FALSE; }
    BOOL IsFile() override { return FALSE; }
    BOOL Exists(BOOL, BOOL) override { return FALSE; }
    BOOL GetMetadataValue(int, MetadataValue&, int, int) override { return FALSE; }
    BOOL GetLocalPath(CWideString& out, DWORD) override
    {
        out = CWideString();
        return FALSE;
    }
    // The generic folder icon of the theme, fetched once per size; with
    // skipShortcut (cached only) nothing is fetched.
    HICON GetIcon(BOOL large, BOOL cachedOnly) override;
    int GetIconIndex(BOOL, BOOL) override;
    CWideString GetIconName() override { return CWideString(u"folder"); }
    int GetFolderKind() override { return 2; }
    BOOL HasNoFolder() override { return TRUE; }
    BOOL EnsureFolder() override { return FALSE; }
    void SetDisplayName(const WCHAR*) override {}
    void SetSortPosition(int) override {}
    void SetCustomPosition(int) override {}
    void ClearCustomPosition() override {}
    void Rename(const WCHAR*, const WCHAR*, ItemIDListHolder*) override {}
    // Renaming, deleting, copying or moving through the file operations.
    int PerformFileOperation() { return -5; }
    int RunFileOperation() { return -1; }

private:
    CWideString url;
};
