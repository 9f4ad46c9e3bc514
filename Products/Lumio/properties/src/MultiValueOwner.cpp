#include "Products/Lumio/properties/MultiValueOwner.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Products/Lumio/app/Browser.h"

#include <algorithm>

namespace
{
std::u16string TextOf(const CMetaLookupItemRec& item)
{
    const CWideString text = MetadataItemList::TextOf(item);
    return text.GetText() ? text.GetText() : u"";
}

IMetadataCatalog* CatalogOf(CDataManager* dataManager)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    return handler ? handler->GetCatalog() : nullptr;
}

const MetadataField* FieldOf(CDataManager* dataManager, int tag)
{
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    return handler && tag >= 0 && tag < MetadataTagCount ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
}

bool HasSeparator(const std::u16string& text) { return text.find_first_of(u",;") != std::u16string::npos; }
} // namespace

std::u16string CMultiValueOwner::GetValueText(int i) const { return TextOf(values.at(size_t(i))); }

int CMultiValueOwner::FindValue(const std::u16string& text) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (TextOf(values[i]) == text)
            return int(i);
    return -1;
}

bool CMultiValueOwner::IsValueUnused(CDataManager* dataManager, INT64 valueId)
{
    if (valueId == 0)
        return true;
    IMetadataCatalog* catalog = CatalogOf(dataManager);
    const MetadataField* field = FieldOf(dataManager, tag);
    int count = 0;
    return catalog && field && catalog->CountAssetsWithLookupItem(field->GetQueryId(), valueId, count) && count == 0;
}

void CMultiValueOwner::Reload(CDataManager* dataManager)
{
    IMetadataCatalog* catalog = CatalogOf(dataManager);
    const MetadataField* field = FieldOf(dataManager, tag);
    if (!catalog || !field)
        return;
    values.clear();
    if (field->GetLookupId() != 0)
        catalog->GetLookupListItemList(field->GetLookupId(), values);
    std::stable_sort(values.begin(), values.end(), [](const CMetaLookupItemRec& a, const CMetaLookupItemRec& b) {
        return _wcsicmp(TextOf(a).c_str(), TextOf(b).c_str()) < 0;
    });
}

INT64 CMultiValueOwner::AddValue(const std::u16string& text, CDataManager* dataManager)
{
    IMetadataCatalog* catalog = CatalogOf(dataManager);
    const MetadataField* field = FieldOf(dataManager, tag);
    if (!catalog || !field || field->GetLookupId() == 0)
        return 0;
    CMetaLookupItemRec item;
    item.listId = field->GetLookupId();
    item.key = win32::Utf16ToUtf8(text);
    item.value = CWideString(text.c_str());
    if (!catalog->AddLookupListItem(item) || item.itemId == 0)
        return 0;
    if (MetadataField* own = const_cast<MetadataField*>(field))
        own->AddLookupItem(item);
    Reload(dataManager);
    return item.itemId;
}

int CMultiValueOwner::DeleteValue(INT64 valueId, CDataManager* dataManager)
{
    IMetadataCatalog* catalog = CatalogOf(dataManager);
    if (!catalog)
        return 0;
    const int result = catalog->DeleteLookupListItem(valueId) ? 1 : 0;
    Reload(dataManager);
    return result;
}

int CMultiValueOwner::RenameValue(INT64 valueId, const std::u16string& text, CDataManager* dataManager)
{
    // Typed text splits at these: a value holding one would come back as two.
    if (HasSeparator(text))
        return kRefusedSeparator;
    IMetadataCatalog* catalog = CatalogOf(dataManager);
    if (!catalog)
        return 0;
    CMetaLookupItemRec item;
    if (!catalog->GetLookupListItemInfo(valueId, item))
        return 0;
    item.value = CWideString(text.c_str());
    const int result = catalog->EditLookupListItem(item) ? 1 : 0;
    Reload(dataManager);
    return result;
}

void CMultiValueOwner::ParseText(const std::u16string& text, const std::vector<std::u16string>* partialNames,
                                 std::vector<AssignedMultiValue>& assignment, CDataManager* dataManager,
                                 const std::u16string& separators)
{
    std::vector<std::u16string> tokens;
    if (separators.empty())
        tokens.push_back(text);
    else
    {
        size_t at = 0;
        while (at < text.size())
        {
            const size_t start = text.find_first_not_of(separators, at);
            if (start == std::u16string::npos)
                break;
            const size_t end = text.find_first_of(separators, start);
            tokens.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
            at = end == std::u16string::npos ? text.size() : end;
        }
    }
    for (std::u16string token : tokens)
    {
        const size_t first = token.find_first_not_of(u' ');
        if (first == std::u16string::npos)
            continue;
        token = token.substr(first, token.find_last_not_of(u' ') - first + 1);
        const int found = FindValue(token);
        if (found < 0)
        {
            if (const INT64 id = AddValue(token, dataManager))
                assignment.push_back({id, 0, 0});
            continue;
        }
        const INT64 id = values[size_t(found)].itemId;
        if (std::any_of(assignment.begin(), assignment.end(), [&](const AssignedMultiValue& a) { return a.valueId == id; }))
            continue;
        const bool partial =
            partialNames && std::find(partialNames->begin(), partialNames->end(), token) != partialNames->end();
        assignment.push_back({id, 0, partial ? 1 : 0});
    }
}

CMetaLookupItemRec CMultiValueOwner::RecordFor(INT64 id) const
{
    for (const CMetaLookupItemRec& v : values)
        if (v.itemId == id)
            return v;
    return {};
}

std::vector<CMetaLookupItemRec> CMultiValueOwner::BuildRecordsFor(const std::vector<AssignedMultiValue>& assignment) const
{
    std::vector<CMetaLookupItemRec> records;
    for (const AssignedMultiValue& a : assignment)
        records.push_back(RecordFor(a.valueId));
    return records;
}

std::vector<CMetaLookupItemRec> CMultiValueOwner::BuildRecords(const CDirRefTable& entries, BOOL partialPresent,
                                                               const std::vector<AssignedMultiValue>& assignment) const
{
    if ((partialPresent && entries.GetCount() != 1) || assignment.empty())
        return {};
    return BuildRecordsFor(assignment);
}

int CMultiValueOwner::ApplyToEntries(BOOL partialPresent, const CDirRefTable& entries,
                                     const std::vector<AssignedMultiValue>& assignment, IBrowser* host,
                                     CDataManager* dataManager)
{
    const MetadataField* field = FieldOf(dataManager, tag);
    if (!field)
        return 0;
    const std::vector<CMetaLookupItemRec> records = BuildRecords(entries, partialPresent, assignment);
    auto write = [&](const DirEntryRefCountPtr& e, const std::vector<CMetaLookupItemRec>& list) {
        MetadataItemList items;
        items.items = list;
        MetadataValue value;
        return value.SetList(field, items) && e->GetAsset() &&
               e->GetAsset()->SetMetadataValue(tag, value, AccessDefault, /*noMark=*/false);
    };
    if (host)
        host->StopWatchingFolders();
    int written = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        if (!partialPresent || entries.GetCount() == 1)
        {
            written += write(e, records) ? 1 : 0;
            continue;
        }
        // Several entries with partial values: the full values for all, each
        // partial one where the entry holds it now.
        MetadataValue now;
        MetadataItemList held;
        if (!e->GetMetadataValue(tag, now, AccessDefault, /*followMode=*/1))
            continue;
        now.GetList(held);
        std::vector<AssignedMultiValue> own;
        for (const AssignedMultiValue& a : assignment)
            if (!a.partial || std::any_of(held.items.begin(), held.items.end(),
                                          [&](const CMetaLookupItemRec& h) { return h.itemId == a.valueId; }))
                own.push_back(a);
        written += write(e, BuildRecordsFor(own)) ? 1 : 0;
    }
    if (host)
        host->StartWatchingFolders();
    return written;
}
