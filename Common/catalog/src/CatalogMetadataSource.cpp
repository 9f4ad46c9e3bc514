#include "Common/catalog/CatalogMetadataSource.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/win32/Utf.h"
#include "RequestSupport.h"

#include <memory>
#include <string>

int CCatalogMetadataSource::GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>& out)
{
    out.clear();
    return Requests().GetFieldSetDefnIDsOrderByClientID(access->GetHandle(), &out);
}

int CCatalogMetadataSource::GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>& fields,
                                                               std::vector<CatalogLookupBinding>& lookups)
{
    fields.clear();
    lookups.clear();
    std::map<int, CDBFieldIDAndType> map;
    std::vector<std::pair<int, INT64>> lists;
    const int status = Requests().GetFieldSetFieldIDsOrderByClientID(access->GetHandle(), &map, &lists);
    if (status != PROTOCOL_DONE)
        return status;
    for (const auto& [client, field] : map)
        fields[client] = CatalogFieldBinding{field.fieldID, field.dataType};
    for (const auto& [client, list] : lists)
        lookups.push_back(CatalogLookupBinding{client, list});
    return status;
}

int CCatalogMetadataSource::GetFieldSetFieldList(INT64 fieldSetId, std::vector<CatalogFieldRecord>& out)
{
    out.clear();
    CDBFieldSetFieldRec* records = nullptr;
    int count = 0;
    const int status = Requests().GetFieldSetFieldList(access->GetHandle(), fieldSetId, &records, &count);
    std::unique_ptr<CDBFieldSetFieldRec[]> owned(records);
    if (status != PROTOCOL_DONE)
        return status;
    for (int i = 0; i < count; ++i)
        out.push_back(CatalogFieldRecord{records[i].FLD_SET_ID, records[i].COL_NAME, records[i].DATA_TYPE,
                                         records[i].CLIENT_ID});
    return status;
}

int CCatalogMetadataSource::UpdateClientID(INT64 fieldId, int clientId)
{
    CDBFieldSetFieldRec record;
    const int status = Requests().GetFieldSetFieldInfo(access->GetHandle(), fieldId, &record);
    if (status != PROTOCOL_DONE)
        return status;
    return Requests().UpdateClientID(access->GetHandle(), &record, clientId);
}

int CCatalogMetadataSource::GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out)
{
    out.clear();
    CollectionClass<CDBLookupListItemRec> items;
    const int status = Requests().GetLookupListItemList(access->GetHandle(), listId, &items);
    if (status != PROTOCOL_DONE)
        return status;
    for (const CDBLookupListItemRec* item : items.Items())
    {
        CMetaLookupItemRec record;
        record.itemId = item->LLITEM_ID;
        record.listId = item->LUL_ID;
        record.timeStamp = item->TS;
        record.key = item->KEY;
        record.value = CWideString(item->VALUE.GetString());
        out.push_back(std::move(record));
    }
    return status;
}

int CCatalogMetadataSource::AddLookupListItem(CMetaLookupItemRec& item)
{
    CDBLookupListItemRec record;
    record.LUL_ID = item.listId;
    record.KEY = item.key;
    record.VALUE = item.value.GetText();
    const int status = Requests().AddLookupListItem(access->GetHandle(), &record);
    if (status == PROTOCOL_DONE)
        item.itemId = record.LLITEM_ID;
    return status;
}

int CCatalogMetadataSource::GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out)
{
    CDBLookupListItemRec record;
    const int status = Requests().GetLookupListItemInfo(access->GetHandle(), itemId, &record);
    if (status != PROTOCOL_DONE)
        return status;
    out.itemId = record.LLITEM_ID;
    out.listId = record.LUL_ID;
    out.timeStamp = record.TS;
    out.key = record.KEY;
    out.value = CWideString(record.VALUE.GetString());
    return status;
}

int CCatalogMetadataSource::EditLookupListItem(const CMetaLookupItemRec& item)
{
    CDBLookupListItemRec record;
    const int status = Requests().GetLookupListItemInfo(access->GetHandle(), item.itemId, &record);
    if (status != PROTOCOL_DONE)
        return status;
    record.KEY = item.key;
    record.VALUE = item.value.GetText();
    return Requests().EditLookupListItem(access->GetHandle(), &record);
}

int CCatalogMetadataSource::DeleteLookupListItem(INT64 itemId)
{
    return Requests().DeleteLookupListItem(access->GetHandle(), itemId);
}

bool CCatalogMetadataSource::CountAssetsWithLookupItem(INT64 fieldId, INT64 itemId, int& count)
{
    count = 0;
    if (!access || fieldId <= 0 || itemId <= 0)
        return false;
    CatalogAssetQuery query;
    const std::u16string column = win32::Utf8ToUtf16(std::to_string(fieldId));
    const std::u16string item = win32::Utf8ToUtf16(std::to_string(itemId));
    query.phrases.emplace_back(column.c_str(), QPO_ONE_OF, item.c_str(), nullptr, nullptr);
    return access->CountAssets(query, count) != FALSE;
}

int CCatalogMetadataSource::UpdateFileAndImageTypes(const CMetadataHandler& handler)
{
    CatalogFieldSetDefinitions definitions{};
    for (int group = 1; group < MetadataGroupCount && group < int(definitions.size()); ++group)
        handler.GetGroupId(group, &definitions[size_t(group)]);
    INT64 imageTypes = 0;
    handler.GetTagLookupListId(TagImageType, &imageTypes);
    std::vector<CatalogPlugInFormats> decoders, archives;
    CollectPlugInFormats(decoders, archives);
    return access->SyncFileTypesWithPlugIns(definitions, imageTypes, decoders, archives) ? PROTOCOL_DONE
                                                                                        : PROTOCOL_NOT_SUPPORTED;
}

int CCatalogMetadataSource::GetCategoryInfo(INT64 categoryId, CatalogCategoryRecord& out)
{
    CDBCategoryRec record;
    const int status = Requests().GetCategoryInfo(access->GetHandle(), categoryId, &record);
    if (status != PROTOCOL_DONE)
        return status;
    out.categoryId = record.CAT_ID;
    out.parentId = record.PRNT_ID;
    out.name = CWideString(record.NAME.GetString());
    return status;
}
