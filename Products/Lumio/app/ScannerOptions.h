// CScannerOptions: the catalog scan wizard's folders (each with its
// include-subfolders and rescan switches) and five switches of the scan.
// Product key; the folders are the family "scanner-pidl-%d",
// "scanner-subfolders-%d", "scanner-rescan-%d", ended by the first missing
// or empty item-ID list.
#pragma once

#include "Common/foundation/Table.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

struct ITEMIDLIST;

struct ScanFolder
{
    std::vector<BYTE> itemIdList; // the complete list with its terminator
    int32_t rescan = 0;
    int32_t includeSubfolders = 1;
    const ITEMIDLIST* GetList() const { return reinterpret_cast<const ITEMIDLIST*>(itemIdList.data()); }
};

class CScannerOptions : public COptionsTemplate
{
public:
    explicit CScannerOptions(const CString& keyPath);
    ~CScannerOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    int GetFolderCount() const { return folders.GetCount(); }
    // Null outside 0 .. count - 1.
    const ScanFolder* GetFolder(int index) const;
    // Appends a copy of the caller's list. A list whose items do not end
    // inside a terminator is refused (false).
    bool AddFolder(const ITEMIDLIST* list, int32_t includeSubfolders, int32_t rescan);
    void RemoveAllFolders() { folders.RemoveAll(); }

    int32_t buildThumb = 1;
    int32_t includeArchives = 0;
    int32_t imagesOnly = 1;
    int32_t importOrgInfo = 1;
    int32_t createRip = 1;

private:
    class FolderTable : public Table<ScanFolder>
    {
    public:
        FolderTable() : Table(32, [](ScanFolder* f) { delete f; }) { SetOwnsItems(1); }
    };
    FolderTable folders;
};
