// The catalog binding where no catalog is open: the field definitions a new
// catalog is created with (each field's number and data type, the lookup
// lists of the list fields), with the lookup items kept in memory. Items
// added through it get IDs counted from 1; the image-type list gets one item
// per format the handler's plug-ins list (the format ID as decimal text).
// There are no categories.
//
// Thread-safe: the lists take one lock.
#pragma once

#include "Common/metadata/MetadataCatalog.h"

#include <map>
#include <mutex>
#include <vector>

class CStandardFieldCatalog : public IMetadataCatalog
{
public:
    CStandardFieldCatalog();

    // The data type a new catalog gives the field of that number; -1 for a
    // number without a catalog field.
    static int StandardDataType(int tag);

    int GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>& out) override;
    int GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>& fields,
                                           std::vector<CatalogLookupBinding>& lookups) override;
    int GetFieldSetFieldList(INT64 fieldSetId, std::vector<CatalogFieldRecord>& out) override;
    int UpdateClientID(INT64 fieldId, int clientId) override;
    int GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out) override;
    int AddLookupListItem(CMetaLookupItemRec& item) override;
    int GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out) override;
    int EditLookupListItem(const CMetaLookupItemRec& item) override;
    int DeleteLookupListItem(INT64 itemId) override;
    int UpdateFileAndImageTypes(const CMetadataHandler& handler) override;
    int GetCategoryInfo(INT64 categoryId, CatalogCategoryRecord& out) override;

private:
    std::mutex lock;
    std::map<INT64, std::vector<CMetaLookupItemRec>> lists;
    INT64 nextItemId = 1;
};
