#include "Common/metadata/MetadataCatalog.h"

#include <map>
#include <mutex>

namespace
{
std::mutex g_catalogsLock;
std::map<int, IMetadataCatalog*>& Catalogs()
{
    static std::map<int, IMetadataCatalog*> catalogs;
    return catalogs;
}
} // namespace

void RegisterMetadataCatalog(int handle, IMetadataCatalog* catalog)
{
    std::lock_guard<std::mutex> guard(g_catalogsLock);
    Catalogs()[handle] = catalog;
}

void UnregisterMetadataCatalog(int handle, IMetadataCatalog* catalog)
{
    std::lock_guard<std::mutex> guard(g_catalogsLock);
    auto it = Catalogs().find(handle);
    if (it != Catalogs().end() && it->second == catalog)
        Catalogs().erase(it);
}

IMetadataCatalog* FindMetadataCatalog(int handle)
{
    std::lock_guard<std::mutex> guard(g_catalogsLock);
    auto it = Catalogs().find(handle);
    return it == Catalogs().end() ? nullptr : it->second;
}

int IMetadataCatalog::GetLookupListItemInfo(INT64, CMetaLookupItemRec&) { return 0; }
int IMetadataCatalog::EditLookupListItem(const CMetaLookupItemRec&) { return 0; }
int IMetadataCatalog::DeleteLookupListItem(INT64) { return 0; }
bool IMetadataCatalog::CountAssetsWithLookupItem(INT64, INT64, int&) { return false; }

ClientID2DBFSFMap::~ClientID2DBFSFMap()
{
    for (auto& [clientId, record] : records)
    {
        delete record;
        record = nullptr;
    }
}

void ClientID2DBFSFMap::Set(int clientId, std::unique_ptr<CatalogFieldRecord> record)
{
    CatalogFieldRecord*& slot = records[clientId];
    delete slot;
    slot = record.release();
}

CatalogFieldRecord* ClientID2DBFSFMap::Find(int clientId) const
{
    auto found = records.find(clientId);
    return found == records.end() ? nullptr : found->second;
}
