// A catalog of folders and asset rows in memory that records every row
// call, for the tests of an asset's row and field values.
#pragma once

#include "Common/items/AssetRecord.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderRecords.h"
#include "Common/metadata/LookupList.h"
#include "FolderIds.h"
#include "Platform/win32/Utf.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Row names compared as UTF-8, without the test programs' helpers (the
// item and metadata tests each have their own).
inline std::string RowText(const CWideString& s) { return s.GetText() ? win32::Utf16ToUtf8(s.GetText()) : std::string(); }

class RowCatalog : public CDataManager
{
public:
    RowCatalog() : CDataManager(u"", 0) {}

    struct Call
    {
        std::string kind; // "fetch", "update", "lookup", "item", "categories"
        DWORD mask[2] = {0, 0};
        bool add = false;
        std::vector<INT64> values; // the field values an update carried
        std::string name;          // the row's name, for an update
    };

    INT64 GetRootIDForFolder(const WCHAR*, const WCHAR*, const ItemIDListHolder*, int, BOOL, int*) override
    {
        return kRoot;
    }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE, CEntryFolderRec& out) override
    {
        return folderIds.Get(rootId, parentId, name, create, out);
    }
    INT64 FindFileTypeID(const WCHAR* extension) override
    {
        std::lock_guard<std::mutex> g(lock);
        typeAsked.push_back(RowText(CWideString(extension)));
        // A type per extension; none for "XYZ".
        const std::map<std::string, INT64> types = {{"JPG", 11}, {"PNG", 12}, {"XMP", 13}};
        auto found = types.find(RowText(CWideString(extension)));
        return found == types.end() ? 0 : found->second;
    }
    BOOL FetchAssetRow(CEntryAssetRec& row, const DWORD mask[2], const std::vector<INT64>& ids) override
    {
        std::lock_guard<std::mutex> g(lock);
        Call call{"fetch", {mask[0], mask[1]}};
        calls.push_back(call);
        CEntryAssetRec* stored = Find(row);
        if (!stored)
            return FALSE;
        row.assetId = stored->assetId;
        for (int word = 0; word < 2; ++word)
            for (int b = 0; b < 32; ++b)
            {
                const DWORD bit = DWORD(1) << b;
                if ((mask[word] & bit) && row.CopyColumn(word, bit, *stored))
                    row.known[word] |= bit;
            }
        if (!ids.empty())
        {
            if (!row.fieldValues)
                row.fieldValues = std::make_unique<CEntryFieldValueMap>();
            // A value the catalog does not hold comes back asked and empty.
            for (INT64 id : ids)
                if (stored->fieldValues && stored->fieldValues->count(id))
                    (*row.fieldValues)[id] = stored->fieldValues->at(id);
                else
                    (*row.fieldValues)[id].status = 0;
        }
        return TRUE;
    }
    BOOL UpdateAssetRow(CEntryAssetRec& row, BOOL addIfMissing, BOOL) override
    {
        std::lock_guard<std::mutex> g(lock);
        Call call{"update", {row.dirty[0], row.dirty[1]}, addIfMissing != FALSE};
        call.name = RowText(row.name);
        if (row.fieldValues)
            for (const auto& [id, value] : *row.fieldValues)
                if (value.modified)
                    call.values.push_back(id);
        calls.push_back(call);
        if (failWrites)
            return FALSE;
        CEntryAssetRec* stored = Find(row);
        if (!stored)
        {
            if (!addIfMissing || row.folderId == 0 || row.fileTypeId == 0 || row.name.GetLength() == 0)
                return FALSE;
            row.assetId = nextId++;
            stored = &rows[row.assetId];
            stored->assetId = row.assetId;
            stored->folderId = row.folderId;
            stored->name = row.name;
        }
        for (int word = 0; word < 2; ++word)
            for (int b = 0; b < 32; ++b)
            {
                const DWORD bit = DWORD(1) << b;
                if (row.dirty[word] & bit)
                    stored->CopyColumn(word, bit, row);
            }
        // The changed field values are stored as the catalog holds them.
        if (row.fieldValues)
            for (const auto& [id, value] : *row.fieldValues)
                if (value.modified)
                {
                    if (!stored->fieldValues)
                        stored->fieldValues = std::make_unique<CEntryFieldValueMap>();
                    CEntryFieldValue kept = value;
                    kept.modified = false;
                    kept.status = CEntryFieldValue::StatusRead;
                    (*stored->fieldValues)[id] = kept;
                }
        return TRUE;
    }
    BOOL LookUpAssetID(INT64 folderId, const WCHAR* name, INT64* assetId, BOOL* found) override
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(Call{"lookup"});
        *assetId = 0;
        *found = FALSE;
        for (auto& [id, r] : rows)
            if (r.folderId == folderId && RowText(r.name) == RowText(CWideString(name)))
            {
                *assetId = id;
                *found = TRUE;
            }
        return TRUE;
    }

    BOOL GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out) override
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(Call{"item"});
        auto found = items.find(itemId);
        if (found == items.end())
            return FALSE;
        out = found->second;
        return TRUE;
    }

    BOOL GetCategoryStatusList(const INT64* assetIds, int count, std::vector<CategoryStatus>& out) override
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(Call{"categories"});
        out.clear();
        // A category holding every listed asset has status 2, some of them 1.
        std::map<INT64, int> held;
        for (int i = 0; i < count; ++i)
            if (auto found = categories.find(assetIds[i]); found != categories.end())
                for (INT64 category : found->second)
                    ++held[category];
        for (const auto& [category, n] : held)
            out.push_back({category, n == count ? 2 : 1});
        return TRUE;
    }

    // A row the catalog holds already for a file of a folder.
    INT64 AddRow(INT64 folderId, const std::string& name)
    {
        std::lock_guard<std::mutex> g(lock);
        CEntryAssetRec& r = rows[nextId];
        r.assetId = nextId;
        r.folderId = folderId;
        r.name = CWideString(win32::Utf8ToUtf16(name).c_str());
        return nextId++;
    }
    CEntryAssetRec& Row(INT64 id) { return rows[id]; }
    // The caption of every row that has one, by the row's name.
    std::map<std::string, std::string> Captions()
    {
        std::lock_guard<std::mutex> g(lock);
        std::map<std::string, std::string> out;
        for (const auto& [id, r] : rows)
            if (r.caption.GetLength() > 0)
                out[RowText(r.name)] = RowText(r.caption);
        return out;
    }
    INT64 FolderIdOf(const std::string& path)
    {
        INT64 id = 0;
        const DirEntryRefCountPtr e = GetDirEntry(win32::Utf8ToUtf16(path).c_str());
        if (!e.IsNull())
            e->GetCatalogFolderID(&id, TRUE);
        return id;
    }
    int Count(const std::string& kind)
    {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind;
        return n;
    }
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> g(lock);
        calls.clear();
    }

    static constexpr INT64 kRoot = 7;
    std::map<INT64, CMetaLookupItemRec> items; // the lookup-list items the catalog knows
    std::map<INT64, std::vector<INT64>> categories; // the categories of each asset id
    FolderIds folderIds;
    bool failWrites = false;
    std::vector<std::string> typeAsked;

private:
    CEntryAssetRec* Find(const CEntryAssetRec& row)
    {
        if (row.assetId != 0)
        {
            auto it = rows.find(row.assetId);
            return it == rows.end() ? nullptr : &it->second;
        }
        for (auto& [id, r] : rows)
            if (r.folderId == row.folderId && RowText(r.name) == RowText(row.name))
                return &r;
        return nullptr;
    }

    std::mutex lock;
    std::map<INT64, CEntryAssetRec> rows;
    std::vector<Call> calls;
    INT64 nextId = 500;
};

