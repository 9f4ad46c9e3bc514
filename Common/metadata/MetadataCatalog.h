// What the metadata code asks of the catalog: the field definitions it binds
// the metadata fields to, the lookup lists and their items, the image-type
// items, and category names. The catalog's access object implements it;
// CStandardFieldCatalog (StandardFieldCatalog.h) answers in memory where no
// catalog is open.
//
// Every request answers the catalog request manager's status: 513
// (CatalogRequestDone) when it succeeded, any other value when it failed.
// Requests run on the caller's thread; an implementation may be called from
// several threads at once.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/metadata/LookupList.h"
#include "Platform/win32/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMetadataHandler;

// A catalog field as the field-set model keeps it.
struct CatalogFieldRecord
{
    INT64 fieldId = 0;
    std::string name; // the column name, narrow
    int dataType = 0;
    int clientId = 0;
};

// The field-set field records by the client ID of their metadata field; the
// map owns its records and frees those still mapped when it goes.
class ClientID2DBFSFMap
{
public:
    ClientID2DBFSFMap() = default;
    virtual ~ClientID2DBFSFMap();
    ClientID2DBFSFMap(const ClientID2DBFSFMap&) = delete;
    ClientID2DBFSFMap& operator=(const ClientID2DBFSFMap&) = delete;

    // Takes the record; a record mapped before under the id is freed.
    void Set(int clientId, std::unique_ptr<CatalogFieldRecord> record);
    // The record of the id (still owned by the map), or null.
    CatalogFieldRecord* Find(int clientId) const;
    int GetCount() const { return static_cast<int>(records.size()); }

private:
    std::map<int, CatalogFieldRecord*> records;
};

// The field ID and data type of the field that carries a client ID.
struct CatalogFieldBinding
{
    INT64 fieldId = 0;
    int dataType = 0;
};

// A field's client ID with the ID of its lookup list.
struct CatalogLookupBinding
{
    int clientId = 0;
    INT64 lookupId = 0;
};

// A category: its name and the category it sits in (0 at the top).
struct CatalogCategoryRecord
{
    INT64 categoryId = 0;
    INT64 parentId = 0;
    CWideString name;
};

class IMetadataCatalog
{
public:
    virtual ~IMetadataCatalog() = default;

    // Field-set definitions by client ID (the group number).
    virtual int GetFieldSetDefnIDsOrderByClientID(std::map<int, INT64>& out) = 0;
    // Fields by client ID (the tag), and every field's lookup list.
    virtual int GetFieldSetFieldIDsOrderByClientID(std::map<int, CatalogFieldBinding>& fields,
                                                   std::vector<CatalogLookupBinding>& lookups) = 0;
    // The fields of one field set.
    virtual int GetFieldSetFieldList(INT64 fieldSetId, std::vector<CatalogFieldRecord>& out) = 0;
    // Gives a field a client ID.
    virtual int UpdateClientID(INT64 fieldId, int clientId) = 0;
    // The items of a lookup list, in the catalog's order.
    virtual int GetLookupListItemList(INT64 listId, std::vector<CMetaLookupItemRec>& out) = 0;
    // Adds an item to its list (the record's list ID); the new item ID is
    // written into the record.
    virtual int AddLookupListItem(CMetaLookupItemRec& item) = 0;
    // One item by its ID; a new value for an item (its record's item ID);
    // an item taken out of its list. A source that keeps no editable lists
    // answers each with a failure (0).
    virtual int GetLookupListItemInfo(INT64 itemId, CMetaLookupItemRec& out);
    virtual int EditLookupListItem(const CMetaLookupItemRec& item);
    virtual int DeleteLookupListItem(INT64 itemId);
    // Brings the catalog's file-type and image-type records up to date with
    // the handler's groups and tags.
    virtual int UpdateFileAndImageTypes(const CMetadataHandler& handler) = 0;
    // One category record.
    virtual int GetCategoryInfo(INT64 categoryId, CatalogCategoryRecord& out) = 0;
    // How many catalogued files carry a lookup item (by its whole id) in a
    // multi-value field (by the field's catalog id); false when the source
    // cannot tell, which callers take as "in use".
    virtual bool CountAssetsWithLookupItem(INT64 fieldId, INT64 itemId, int& count);
};

// The catalogs by the handle values carry (a categories value names its
// catalog by handle). The owner registers its catalog while it is open.
void RegisterMetadataCatalog(int handle, IMetadataCatalog* catalog);
void UnregisterMetadataCatalog(int handle, IMetadataCatalog* catalog);
// The catalog of that handle, or null.
IMetadataCatalog* FindMetadataCatalog(int handle);
