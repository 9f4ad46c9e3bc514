// CCatalogMetadataSource: what the metadata handler binds its fields to, read
// from the open catalog through its access object: the field-set
// definitions and fields by client ID, lookup lists and their items, and
// category records. Binding also brings the catalog's file types in line
// with the loaded plug-ins (CCatalogAccess::SyncFileTypesWithPlugIns).
//
// Threads: any thread; it keeps no state of its own besides the access
// object, which serialises nothing itself (the request manager does).
#pragma once

#include "Common/metadata/MetadataCatalog.h"
#include "Platform/win32/Types.h"

class CCatalogAccess;

class CCatalogMetadataSource : public IMetadataCatalog
{
public:
    explicit CCatalogMetadataSource(CCatalogAccess* access) : access(access) {}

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
    // An asset search with one phrase: the field holds one of the items.
    bool CountAssetsWithLookupItem(INT64 fieldId, INT64 itemId, int& count) override;

private:
    CCatalogAccess* access;
};
