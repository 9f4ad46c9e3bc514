// The local asynchronous searches: the asset list and the full-text search
// run on a database thread of the query service and come back batch by
// batch through the caller's callback, on the thread that runs the
// operation (a worker of the asynchronous request manager).
#include "Common/catalog/Protocols.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/Search.h"
#include "OperationFrame.h"
#include "CatalogValues.h"

#include <vector>

namespace
{
constexpr int kAssetListKind = 0;  // result kind of the asset-list search
constexpr int kFullTextKind = 1;   // ... and of the full-text search

template <class T> const T* DataOrNull(const std::vector<T>& items) { return items.empty() ? nullptr : items.data(); }

void AssetListRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    std::unique_ptr<CDBAssetListQueryArgs> args(static_cast<CDBAssetListQueryArgs*>(static_cast<CDBAsyncArguments*>(data)));
    CDBQueryInterface* face = connection ? connection->GetQueryInterface() : nullptr;
    if (!face || !queue)
    {
        if (queue)
            queue->Push(nullptr, PROTOCOL_NOT_SUPPORTED, kFullPercent);
        return;
    }
    std::vector<const WCHAR*> words;
    words.reserve(args->words.size());
    for (const std::u16string& word : args->words)
        words.push_back(word.empty() ? nullptr : word.c_str());
    face->GetAssetList(args->mask.c_str(), DataOrNull(args->folderIDs), int(args->folderIDs.size()),
                       DataOrNull(args->categoryIDs), int(args->categoryIDs.size()), DataOrNull(args->ranges),
                       int(args->ranges.size()), args->dateFieldID, DataOrNull(args->phrases),
                       int(args->phrases.size()), DataOrNull(args->activities), int(args->activities.size()),
                       DataOrNull(words), int(words.size()), DataOrNull(args->textFieldIDs),
                       int(args->textFieldIDs.size()), args->lookupFieldID, args->searchFlags,
                       DataOrNull(args->fillFieldIDs), int(args->fillFieldIDs.size()),
                       args->hasFillMask ? &args->fillMask : nullptr, /*results=*/nullptr, queue);
}

void FullTextRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    std::unique_ptr<CDBFullTextQueryArgs> args(static_cast<CDBFullTextQueryArgs*>(static_cast<CDBAsyncArguments*>(data)));
    CDBQueryInterface* face = connection ? connection->GetQueryInterface() : nullptr;
    if (!face || !queue)
    {
        if (queue)
            queue->Push(nullptr, PROTOCOL_NOT_SUPPORTED, kFullPercent);
        return;
    }
    CDBIDVector fillFieldIDs;
    for (INT64 id : args->fillFieldIDs)
        fillFieldIDs.Add(id);
    face->FullTextSearch(args->text.c_str(), args->flags, fillFieldIDs, args->hasFillMask ? &args->fillMask : nullptr,
                         /*results=*/nullptr, queue);
}

// A batch as the callback receives it (a CDBAssetBatch it then owns).
void* BatchForCaller(void* payload)
{
    return payload ? static_cast<CDBAssetBatch*>(static_cast<CQueryPayload*>(payload)) : nullptr;
}
} // namespace

CAsyncQueryManager::CompletionRoutine CLocalProtocols::QueryCompletion(CDBConnectionPool* pool)
{
    return [pool](CDBConnection* connection, CDBConnection* value, int opened) {
        if (!opened)
        {
            pool->ReleaseConnection(connection);
            return;
        }
        const bool optimised = connection->IsOptimizing() != 0;
        CString folder = connection->GetDBPath();
        pool->ReleaseConnection(connection);
        if (optimised)
            pool->CloseOptimized(folder, value);
        else
            pool->CloseExclusive(folder, value);
    };
}

void CLocalProtocols::RunAsyncSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                     std::unique_ptr<CDBAsyncArguments> arguments, int resultKind,
                                     CAsyncQueryManager::QueryRoutine routine)
{
    CNotificationGuard guard(this);
    // One pass to the caller; 1 when it asks to stop.
    auto hand = [&](int status, int percent, void* payload, int last) {
        const CDBAsyncReport report{status, 0, 0, percent};
        if (callback)
            return callback(userValue, &report, BatchForCaller(payload), last);
        delete static_cast<CQueryPayload*>(payload);
        return 0;
    };
    if (!arguments)
    {
        hand(CAsyncQueryManager::QUERY_NO_MEMORY, 0, nullptr, 1);
        return;
    }
    if (!queries)
    {
        hand(CAsyncQueryManager::QUERY_REFUSED, 0, nullptr, 1);
        return;
    }
    CString folder = database->GetPath();
    CDBConnection* held = HeldConnection(database);
    CDBConnection* connection = nullptr;
    int status = pool->ObtainConnection(folder, &connection, held);
    if (connection && status != PROTOCOL_DONE && status != DB_OK)
    {
        pool->ReleaseConnection(connection);
        connection = nullptr;
    }
    if (!connection)
    {
        hand(MapOperationStatus(status), 0, nullptr, 1);
        return;
    }
    CAsyncQueryID query = 0;
    status = queries->StartQuery(&query, connection, held, resultKind, routine,
                                 static_cast<void*>(arguments.get()), /*opened=*/0);
    if (status != CAsyncQueryManager::QUERY_OK)
    {
        // Nothing stays lent or allocated: the pool keeps all its
        // connections and an exclusive opening is not blocked.
        pool->ReleaseConnection(connection);
        hand(status, 0, nullptr, 1);
        return;
    }
    arguments.release(); // the routine frees it
    for (;;)
    {
        int batchStatus = 0;
        int percent = 0;
        void* payload = nullptr;
        if (!queries->FetchResult(query, &batchStatus, &percent, &payload))
        {
            hand(CAsyncQueryManager::QUERY_REFUSED, 0, nullptr, 1);
            return;
        }
        const int passStatus = batchStatus == 0 ? int(PROTOCOL_DONE) : MapOperationStatus(batchStatus);
        const int last = batchStatus != 0;
        if (hand(passStatus, percent, payload, last) == 1)
        {
            queries->CancelQuery(query);
            return;
        }
        if (last)
        {
            queries->WaitForEnd(query); // the connection is back when the operation returns
            return;
        }
    }
}

void CLocalProtocols::AsyncGetAssetList(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                        CDBAsyncArguments* arguments)
{
    auto* args = dynamic_cast<CDBAssetListQueryArgs*>(arguments);
    RunAsyncSearch(database, callback, userValue, args ? args->Copy() : nullptr, kAssetListKind, &AssetListRoutine);
}

void CLocalProtocols::AsyncFullTextSearch(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                          CDBAsyncArguments* arguments)
{
    auto* args = dynamic_cast<CDBFullTextQueryArgs*>(arguments);
    RunAsyncSearch(database, callback, userValue, args ? args->Copy() : nullptr, kFullTextKind, &FullTextRoutine);
}
