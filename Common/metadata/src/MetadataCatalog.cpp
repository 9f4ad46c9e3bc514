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
