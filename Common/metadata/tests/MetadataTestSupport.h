// What the metadata tests share: the language texts as the program loads
// them, the user's regional settings pinned to a locale, and a catalog in
// memory whose answers each test chooses.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/src/RegionalSettings.h"
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "FileHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The field names and value words of Metadata.lrs for the test's life.
class MetadataTexts
{
public:
    MetadataTexts()
    {
        module = win::LoadResourceModule(LUMIO_METADATA_RESOURCES);
        previous = win::GetDefaultResourceModule();
        win::SetDefaultResourceModule(module);
        SetStringResourceLoader(&LoadStringW);
    }
    ~MetadataTexts()
    {
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previous);
        if (module)
            win::FreeResourceModule(module);
    }
    bool Loaded() const { return module != nullptr; }
    static std::string Text(UINT id) { return N(LoadResourceString(nullptr, id)); }

private:
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
};

// The user's regional settings read from a named locale until destroyed.
class PinnedLocale
{
public:
    explicit PinnedLocale(const char* name)
    {
        found = ReadRegionalSettings(name, settings);
        SetRegionalSettingsForTests(&settings);
    }
    ~PinnedLocale() { SetRegionalSettingsForTests(nullptr); }
    bool Found() const { return found; }

private:
    RegionalSettings settings;
    bool found = false;
};

// A catalog in memory: fields, groups, lookup lists and categories as the
// test sets them; `fail` makes every request fail.
class FakeCatalog : public IMetadataCatalog
{
public:
    bool fail = false;
    std::map<int, INT64> groupIds;
    std::map<int, CatalogFieldBinding> fields;
    std::vector<CatalogLookupBinding> lookups;
    std::vector<CatalogFieldRecord> fieldSetZero;
    std::map<INT64, std::vector<CMetaLookupItemRec>> lists;
    std::map<INT64, CatalogCategoryRecord> categories;
    std::vector<std::pair<INT64, int>> clientIdUpdates;
    int imageTypeUpdates = 0;
    int edits = 0;
    INT64 nextItemId = 5000;
    std::mutex lock;

    static constexpr int kFailed = 1513;

    int Status() const { return fail ? kFailed : CatalogRequestDone; }
    int GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>& out) override
    {
        if (!fail)
            out = groupIds;
        return Status();
    }
    int GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>& f,
                                           std::vector<CatalogLookupBinding>& l) override
    {
        if (!fail)
            f = fields, l = lookups;
        return Status();
    }
    int GetFieldSetFieldList(INT64 fieldSetId, std::vector<CatalogFieldRecord>& out) override
    {
        if (!fail && fieldSetId == 0)
            out = fieldSetZero;
        return Status();
    }
    int UpdateClientID(INT64 fieldId, int clientId) override
    {
        clientIdUpdates.emplace_back(fieldId, clientId);
        return Status();
    }
    int GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (!fail)
            out = lists[listId];
        return Status();
    }
    int AddLookupListItem(CMetaLookupItemRec& item) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (fail)
            return kFailed;
        item.itemId = nextItemId++;
        lists[item.listId].push_back(item);
        return CatalogRequestDone;
    }
    int GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out) override
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto& [listId, items] : lists)
            for (const CMetaLookupItemRec& item : items)
                if (!fail && item.itemId == itemId)
                {
                    out = item;
                    return CatalogRequestDone;
                }
        return kFailed;
    }
    int EditLookupListItem(const CMetaLookupItemRec& edited) override
    {
        std::lock_guard<std::mutex> g(lock);
        ++edits;
        for (auto& [listId, items] : lists)
            for (CMetaLookupItemRec& item : items)
                if (!fail && item.itemId == edited.itemId)
                {
                    item = edited;
                    return CatalogRequestDone;
                }
        return kFailed;
    }
    int DeleteLookupListItem(INT64 itemId) override
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto& [listId, items] : lists)
            for (auto it = items.begin(); it != items.end(); ++it)
                if (!fail && it->itemId == itemId)
                {
                    items.erase(it);
                    return CatalogRequestDone;
                }
        return kFailed;
    }
    int UpdateFileAndImageTypes(const CMetadataHandler&) override
    {
        ++imageTypeUpdates;
        return Status();
    }
    int GetCategoryInfo(INT64 id, CatalogCategoryRecord& out) override
    {
        auto it = categories.find(id);
        if (fail || it == categories.end())
            return kFailed;
        out = it->second;
        return CatalogRequestDone;
    }
};

inline CMetaLookupItemRec Item(INT64 id, INT64 listId, const std::string& key, const char16_t* value)
{
    CMetaLookupItemRec r;
    r.itemId = id;
    r.listId = listId;
    r.key = key;
    r.value = CWideString(value);
    return r;
}
