#include "Common/catalog/LookupListInterface.h"

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"
#include "InterfaceSupport.h"
#include "Platform/xbase/Code4.h"
#include "CatalogValues.h"

int CDBLookupListInterface::GetLookupListList(CollectionClass<CDBLookupListRec>* lists)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!lists)
        return DB_BAD_ARGUMENT;
    return m->GetLookupListTable()->GetLists(*lists);
}

int CDBLookupListInterface::AddLookupList(CDBLookupListRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetLookupListTable()->AddRecord(*record);
}

int CDBLookupListInterface::EditLookupList(CDBLookupListRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetLookupListTable()->EditRecord(*record);
}

int CDBLookupListInterface::DeleteLookupList(INT64 listID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    // Nothing cascades: items and fields go before their list.
    if (const int status = m->GetLookupListItemTable()->CheckNoItems(listID); status != DB_OK)
        return status;
    if (const int status = m->GetFieldSetFieldTable()->IsLookupListInUse(listID); status != DB_OK)
        return status;
    return m->GetLookupListTable()->DeleteRecord(listID);
}

int CDBLookupListInterface::GetLookupListItemList(INT64 listID, CollectionClass<CDBLookupListItemRec>* items)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!items)
        return DB_BAD_ARGUMENT;
    return m->GetLookupListItemTable()->GetItems(listID, *items);
}

int CDBLookupListInterface::GetLookupListItemIDByKey(INT64 listID, const CString& key, INT64& itemID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (listID == 0)
        return DB_BAD_ARGUMENT;
    return m->GetLookupListItemTable()->FindItemByKey(listID, key, itemID);
}

int CDBLookupListInterface::GetLookupListItemInfo(INT64 itemID, CDBLookupListItemRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    return m->GetLookupListItemTable()->GetItemByID(itemID, *record);
}

int CDBLookupListInterface::AddLookupListItem(CDBLookupListItemRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBLookupListRec list;
    if (const int status = m->GetLookupListTable()->GetRecordByID(record->LUL_ID, list); status != DB_OK)
        return status;
    return m->GetLookupListItemTable()->AddRecord(list.IS_KEY_AT == kYes ? 1 : 0, *record);
}

int CDBLookupListInterface::EditLookupListItem(CDBLookupListItemRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetLookupListItemTable()->EditRecord(*record);
}

int CDBLookupListInterface::DeleteLookupListItem(INT64 itemID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBLookupValueItemTable* values = m->GetLookupValueItemTable();
    CDBLookupListItemTable* items = m->GetLookupListItemTable();
    // The item's row is looked at first, and the values it names are noted,
    // so that a failed delete of the item can bring them back.
    if (const int status = items->SeekLiveID(itemID); status != DB_OK)
        return status;
    std::vector<INT64> valueIDs;
    if (!values->SelectTag("LLIT_ND_TG"))
        return DB_NO_TAG;
    int rc = values->SeekDouble(itemID);
    for (; rc == r4success; rc = values->SeekNextDouble(itemID))
        valueIDs.push_back(values->GetInt64("LV_ITEM_ID"));
    if (rc < 0)
        return values->MapResult(rc);
    if (const int status = values->DeleteValuesOfItem(itemID); status != DB_OK)
        return status;
    const int status = items->DeleteRecord(itemID);
    if (status != DB_OK)
        for (INT64 id : valueIDs)
            values->UndeleteRecord(id);
    return status;
}

int CDBLookupListInterface::AddLookupListItemRec(CDBLookupListItemRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetLookupListItemTable()->AddRecord(/*keysAutomatic=*/0, *record);
}

int CDBLookupListInterface::DeleteAllLookupListItemsItems()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBLookupListItemTable* items = m->GetLookupListItemTable();
    int status = items->DeleteAllRecords();
    if (status == DB_OK)
        status = items->Flush();
    if (status == DB_OK)
        status = items->Pack(/*operation=*/0, /*progress=*/nullptr);
    return status;
}

int CDBLookupListInterface::AddLookupValueItemRec(CDBLookupValueItemRec* record)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!record)
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBLookupValueItemTable* values = m->GetLookupValueItemTable();
    int has = 0;
    if (const int status =
            values->AssetHasValue(record->ASSET_ID, record->FLD_SET_ID, record->LLITEM_ID, has);
        status != DB_OK)
        return status;
    return has ? DB_OK : values->AddRecord(*record);
}
