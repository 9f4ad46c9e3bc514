// CDBLookupListInterface: lookup lists (named lists of keyed values:
// keywords, ratings, the values of enumerated fields), their items and the
// items assets hold. Writers answer 1060 on a read-only connection.
//
//     CDBLookupListItemRec item;
//     item.LUL_ID = keywordListID;
//     item.KEY = "beach";
//     item.VALUE = u"Beach";
//     connection.GetLookupListInterface()->AddLookupListItem(&item);
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/InterfaceBase.h"
#include "Common/catalog/Records.h"

class CDBLookupListInterface : public CDBInterfaceBase
{
public:
    explicit CDBLookupListInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

    int GetLookupListList(CollectionClass<CDBLookupListRec>* lists);
    int AddLookupList(CDBLookupListRec* record);
    // 1031 when the row changed since the record was read.
    int EditLookupList(CDBLookupListRec* record);
    // 1018 while the list has an item or a field names it.
    int DeleteLookupList(INT64 listID);
    int GetLookupListItemList(INT64 listID, CollectionClass<CDBLookupListItemRec>* items);
    // The key compared whole; 1017 without such an item.
    int GetLookupListItemIDByKey(INT64 listID, const CString& key, INT64& itemID);
    int GetLookupListItemInfo(INT64 itemID, CDBLookupListItemRec* record);
    // Keys are trimmed and unique in their list (1016), or the item's own ID
    // where the list keys its items itself.
    int AddLookupListItem(CDBLookupListItemRec* record);
    int EditLookupListItem(CDBLookupListItemRec* record);
    // The item and every value naming it; when the item cannot go, its
    // values come back.
    int DeleteLookupListItem(INT64 itemID);

    // Services of the catalog conversions.
    // The caller's key (trimmed, unique), whatever the list's own keying.
    int AddLookupListItemRec(CDBLookupListItemRec* record);
    int DeleteAllLookupListItemsItems();
    // A value the asset already holds is success and adds nothing.
    int AddLookupValueItemRec(CDBLookupValueItemRec* record);
};
