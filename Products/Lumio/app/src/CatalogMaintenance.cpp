#include "Products/Lumio/app/CatalogMaintenance.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/MaintenanceInterface.h"

CDBMaintenance::CDBMaintenance(const std::u16string& catalogFolder, const std::u16string& dataFolder)
    : catalogFolder(catalogFolder), dataFolder(dataFolder)
{
}

BOOL CDBMaintenance::Optimize(HWND /*owner*/, CDataManager* dataManager)
{
    restartNeeded = FALSE;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(dataManager);
    CCatalogAccess* access = catalog && catalog->IsCatalogOpen() ? catalog->GetCatalogAccess() : nullptr;
    if (!access || !access->GetHandle())
    {
        lastStatus = 0;
        return FALSE;
    }
    lastStatus = CDatabaseRequestManager::Instance().OptimizeDB(access->GetHandle(),
                                                                CDBMaintenanceInterface::OPTIMIZE_PACK);
    if (lastStatus != PROTOCOL_DONE)
        return FALSE;
    restartNeeded = TRUE;
    return TRUE;
}
