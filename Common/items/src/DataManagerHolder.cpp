#include "Platform/win32/WideString.h"
#include "Common/items/DataManagerHolder.h"

#include "Common/items/DataManager.h"

#include <new>

namespace
{
PasswordCacheRemover g_remover = nullptr;
}

void SetPasswordCacheRemover(PasswordCacheRemover remover) { g_remover = remover; }

CDataManager* CDataManagerHolder::GetDataManager(const WCHAR* catalogPath, int option)
{
    if (!dataManager)
    {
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
