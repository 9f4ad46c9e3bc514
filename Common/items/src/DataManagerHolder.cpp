#include "Platform/win32/WideString.h"
#include "Common/items/DataManagerHolder.h"

#include "Common/items/DataManager.h"

#include <atomic>
#include <new>

namespace
{
PasswordCacheRemover g_remover = nullptr;
std::atomic<DataManagerFactory> g_factory{nullptr};
} // namespace

void SetPasswordCacheRemover(PasswordCacheRemover remover) { g_remover = remover; }

void SetDataManagerFactory(DataManagerFactory factory) { g_factory.store(factory); }

CDataManager* CDataManagerHolder::GetDataManager(const WCHAR* catalogPath, int option)
{
    if (!dataManager)
    {
        if (DataManagerFactory factory = g_factory.load())
            dataManager = factory(catalogPath, option);
        else
            dataManager = new (std::nothrow) CDataManager(catalogPath, option);
        if (dataManager)
            dataManager->Initialize();
    }
    return dataManager;
}

void CDataManagerHolder::ReleaseDataManager(CDataManager* manager)
{
    if (!manager || manager != dataManager)
        return;
    if (g_remover)
        g_remover(manager);
    delete dataManager;
    dataManager = nullptr;
}
