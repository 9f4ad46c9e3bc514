#include "Common/catalog/CatalogServices.h"

#include "Common/catalog/Connection.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"

namespace
{
constexpr int kConnectionLimit = 10;
}

int StartCatalogServices(CNotificationHandlers* handlers)
{
    CDatabaseRequestManager& requests = CDatabaseRequestManager::Instance();
    CDBConnectionPool& pool = CDBConnectionPool::Instance();
    requests.GetLocalProtocols()->SetOwner(handlers);
    if (requests.GetAsyncRequests()->StartRequests() != 1)
        return 0;
    // A notification held back by the 500 ms rule reaches the list with the
    // pool's next pass, not only with the next operation.
    pool.SetPassHook([&requests] { requests.GetLocalProtocols()->DeliverNotifications(); });
    if (pool.StartTimeoutThread(/*enable=*/1, /*ignored=*/0, kConnectionLimit) != CDBConnectionPool::POOL_OK)
        return 0;
    return requests.GetQueryManager()->Start(&ReleaseQueryConnection) ? 1 : 0;
}

int PauseCatalogServices()
{
    CDatabaseRequestManager::Instance().GetAsyncRequests()->Quiesce();
    return 1;
}

int StopCatalogServices()
{
    CDatabaseRequestManager& requests = CDatabaseRequestManager::Instance();
    CDBConnectionPool& pool = CDBConnectionPool::Instance();
    // The pause's suspended workers run again first: one may hold a lock
    // that the steps below take, and only a running worker can end.
    requests.GetAsyncRequests()->ResumeWorkers();
    requests.GetAsyncRequests()->RefusePosts();
    requests.GetQueryManager()->Shutdown();
    pool.Shutdown();
    pool.SetPassHook(nullptr);
    requests.GetAsyncRequests()->StopRequests();
    return 1;
}

int ReleaseQueryConnection(CDBConnection* connection, CDBConnection* held, int endHold)
{
    CDBConnectionPool& pool = CDBConnectionPool::Instance();
    // How the hold ends is read before the connection goes back.
    const bool keep = endHold && connection && connection->IsOptimizing() != 0;
    CString folder = connection ? connection->GetDBPath() : CString();
    pool.ReleaseConnection(connection);
    if (!endHold)
        return 1;
    if (keep)
        pool.CloseOptimized(folder, held);
    else
        pool.CloseExclusive(folder, held);
    return 1;
}
