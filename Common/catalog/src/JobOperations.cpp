// The local maintenance jobs: each runs one long method of the maintenance
// interface on a database thread of the query service, under the catalog's
// exclusive hold, and hands its reports to the caller's callback on the
// thread that runs the operation (a worker of the asynchronous request
// manager). The operation returns once the last report came, a pass failed
// or the callback cancelled; a cancelled method stops at its next report
// (1059) and the job's end gives the connection and the hold back.
#include "Common/catalog/Protocols.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/ResultArray.h"
#include "OperationFrame.h"
#include "CatalogValues.h"

namespace
{
constexpr int kExclusiveMode = CDBConnectionCore::ACCESS_EXCLUSIVE;
constexpr int kNoResult = 613; // a poll that found no report

// Payload kinds (how the queue frees a report nobody took).
constexpr int kOrphansKind = 2;
constexpr int kRestoreRecsKind = 3;
constexpr int kOptimizeKind = 4;
constexpr int kExportKind = 5;
constexpr int kImportKind = 6;
constexpr int kBackupKind = 7;
constexpr int kRestoreKind = 8;
constexpr int kImportConnectionKind = 10;
constexpr int kRecordsKind = 11;  // backup records and the ShelfDisc root map
constexpr int kConversionKind = 13; // the converters report progress texts

template <class Args> std::unique_ptr<Args> Take(void* data)
{
    return std::unique_ptr<Args>(static_cast<Args*>(static_cast<CDBAsyncArguments*>(data)));
}

// Calls the method on the connection's maintenance interface; a method that
// ended without its last report gets one with its status.
template <class Call> void RunMethod(CDBConnection* connection, CQueryResultQueue* queue, Call call)
{
    CDBMaintenanceInterface* face = connection ? connection->GetMaintenanceInterface() : nullptr;
    const int status = face ? call(face) : int(PROTOCOL_NOT_SUPPORTED);
    if (queue && !queue->HasFinalReport())
        queue->Push(nullptr, MapOperationStatus(status), kFullPercent);
}

void OrphanRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBOrphanCheckArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        return face->GetOrphanAssetCheckRecMap(args->rootIDs.empty() ? nullptr : args->rootIDs.data(),
                                               int(args->rootIDs.size()), /*records=*/nullptr, queue);
    });
}

void RestoreRecsRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBPathArgs>(data);
    RunMethod(connection, queue, [](CDBMaintenanceInterface* face) { return face->RestoreGenerateRestoreRecs(); });
}

void OptimizeRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBOptimizeArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) { return face->OptimizeDB(args->flags, queue); });
}

void ExportRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBExportArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        CDBMaintenanceInterface::ExportRequest request;
        request.kind = args->kind;
        request.value = args->value;
        request.flags = args->flags;
        request.target = args->target;
        request.selection = args->selection.empty() ? nullptr : args->selection.data();
        request.count = int(args->selection.size());
        request.myDocuments = args->myDocuments;
        request.desktop = args->desktop;
        request.queue = queue;
        return face->ExportCatalog(request);
    });
}

void ImportRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBImportArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        CDBMaintenanceInterface::ImportRequest request;
        request.kind = args->kind;
        request.source = args->source;
        request.value = args->value;
        request.flag = args->flag;
        request.myDocuments = args->myDocuments;
        request.desktop = args->desktop;
        request.rootMap = args->rootMap;
        request.queue = queue;
        return face->ImportCatalog(request);
    });
}

void BackupRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBBackupArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        return face->BackupCatalog(args->unitID, args->destination, args->skipThumbnails, queue);
    });
}

void RestoreRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBPathArgs>(data);
    RunMethod(connection, queue,
              [&](CDBMaintenanceInterface* face) { return face->RestoreCatalog(args->path, args->value, queue); });
}

void ConvertRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBConvertArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        CDBMaintenanceInterface::ConvertRequest request;
        request.kind = args->kind;
        request.sourcePath = args->source;
        request.secondPath = args->second;
        request.ids = &args->ids;
        request.queue = queue;
        return face->ConvertDatabase(request);
    });
}

void ImportConnectionRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBImportFromConnectionArgs>(data);
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) {
        if (!args->sourceConnection)
            return int(CDBConnectionPool::POOL_STALE);
        CString folder = args->source;
        CDBConnection* source = nullptr;
        int status = args->pool->ObtainConnection(folder, &source, args->sourceConnection);
        if (!source)
            return status;
        if (status == PROTOCOL_DONE || status == DB_OK)
            status = face->ImportCatalogFromConnection(source->GetCore(), args->kind, args->rootMap, queue);
        if (status == DB_ENGINE_ERROR)
            source->Disconnect();
        args->pool->ReleaseConnection(source);
        return status;
    });
}

void BackupRecsRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBPathArgs>(data);
    RunMethod(connection, queue, [](CDBMaintenanceInterface* face) { return face->BackupGenerateBackupRecs(); });
}

void ShelfDiscRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    auto args = Take<CDBConvertShelfDiscArgs>(data);
    CDBMaintenanceInterface* face = connection ? connection->GetMaintenanceInterface() : nullptr;
    if (!face)
    {
        queue->Push(nullptr, PROTOCOL_NOT_SUPPORTED, kFullPercent);
        return;
    }
    // The roots the conversion makes go to the caller with the last report.
    auto roots = std::make_unique<CDBRootMapPayload>();
    const int status =
        MapOperationStatus(face->ConvertShelfDisc(args->disc, args->target, &roots->map, args->source, &args->ids, 0));
    if (queue->Push(static_cast<CQueryPayload*>(roots.get()), status, kFullPercent))
        roots.release();
}

void OptimizeWordsRoutine(CDBConnection* connection, CQueryResultQueue* queue, void* data)
{
    std::unique_ptr<CDBAsyncArguments> args(static_cast<CDBAsyncArguments*>(data));
    RunMethod(connection, queue, [&](CDBMaintenanceInterface* face) { return face->OptimizeWordTable(queue); });
}

// Arguments of a job that takes none beyond the callback.
struct NoArgs : CDBAsyncArgumentsOf<NoArgs>
{
};

template <class Args> std::unique_ptr<CDBAsyncArguments> CopyOf(CDBAsyncArguments* arguments)
{
    auto* args = dynamic_cast<Args*>(arguments);
    return args ? args->Copy() : nullptr;
}

// The records of an orphan batch as an array for the caller.
int OrphanArray(void* payload, CDBAsyncRecords<CDBOrphanAssetCheckRec>& out)
{
    std::unique_ptr<CDBOrphanCheckBatch> batch(
        static_cast<CDBOrphanCheckBatch*>(static_cast<CQueryPayload*>(payload)));
    out = {};
    if (!batch || batch->GetCount() == 0)
        return PROTOCOL_DONE;
    auto* array = AllocateResultArray<CDBOrphanAssetCheckRec>(batch->GetCount());
    if (!array)
        return PROTOCOL_NO_MEMORY;
    int i = 0;
    for (const CDBOrphanAssetCheckRec* record : batch->Items())
    {
        array[i].assetID = record->assetID;
        array[i].fullPath = record->fullPath;
        array[i].rootID = record->rootID;
        array[i].isFolder = record->isFolder;
        ++i;
    }
    out.records = array;
    out.count = i;
    return PROTOCOL_DONE;
}
// What one pass of a job hands over; freed here when nobody takes it.
struct JobPayloads
{
    CDBAsyncRecords<CDBOrphanAssetCheckRec> orphans;
    CDBAsyncRecords<CDBRestoreAssetRec> restores;
    CDBAsyncRecords<CDBBackupAssetRec> backups;
    CDBAsyncConversion conversion;
    CDBRootMapPayload* roots = nullptr;

    JobPayloads() = default;
    JobPayloads(const JobPayloads&) = delete;
    JobPayloads& operator=(const JobPayloads&) = delete;
    ~JobPayloads() { Free(); }

    // The callback took them over.
    void TakenOver()
    {
        orphans = {};
        restores = {};
        backups = {};
        conversion = {};
        roots = nullptr;
    }
    void Free()
    {
        delete[] orphans.records;
        delete[] restores.records;
        delete[] backups.records;
        delete[] conversion.messages;
        delete roots;
        TakenOver();
    }
};
} // namespace

void CLocalProtocols::RunJob(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                             std::unique_ptr<CDBAsyncArguments> arguments, const JobKind& job,
                             CAsyncQueryManager::QueryRoutine routine)
{
    CNotificationGuard guard(this);
    CString text; // the latest progress text
    JobPayloads payloads;
    CDBRootMapPayload*& roots = payloads.roots;
    auto payloadFor = [&]() -> void* {
        switch (job.form)
        {
        case JobForm::Text:
        case JobForm::KeepText: return &text;
        case JobForm::Orphans: return &payloads.orphans;
        case JobForm::Restores: return &payloads.restores;
        case JobForm::Backups: return &payloads.backups;
        case JobForm::Conversion: payloads.conversion.text = &text; return &payloads.conversion;
        case JobForm::Map: return roots;
        }
        return nullptr;
    };
    // One pass to the caller; 1 when it cancels.
    auto hand = [&](int status, int percent, int done) {
        const CDBAsyncReport report{status, 0, 0, percent};
        int answer = 0;
        if (callback)
        {
            answer = callback(userValue, &report, payloadFor(), done);
            payloads.TakenOver();
        }
        else
            payloads.Free();
        return answer;
    };
    if (!arguments || !queries)
    {
        hand(!arguments ? CAsyncQueryManager::QUERY_NO_MEMORY : CAsyncQueryManager::QUERY_REFUSED, 0, 1);
        return;
    }
    CString folder = database->GetPath();
    CDBConnection* held = HeldConnection(database);
    CDBConnection* opened = nullptr;
    if (!held)
    {
        const int rc = pool->OpenExclusive(folder, &opened, kExclusiveMode);
        if (rc != CDBConnectionPool::POOL_OK)
        {
            hand(rc, 0, 1);
            return;
        }
    }
    CDBConnection* value = held ? held : opened;
    CDBConnection* connection = nullptr;
    int status = pool->ObtainConnection(folder, &connection, value);
    if (connection && (status == PROTOCOL_DONE || status == DB_OK))
    {
        status = PROTOCOL_DONE;
        if (job.needsExclusive && connection->GetAccessMode() != kExclusiveMode)
            status = DB_NEEDS_EXCLUSIVE;
    }
    CAsyncQueryID query = 0;
    if (status == PROTOCOL_DONE)
        status = queries->StartQuery(&query, connection, value, job.payloadKind, routine,
                                     static_cast<void*>(arguments.get()), opened ? 1 : 0);
    if (status != CAsyncQueryManager::QUERY_OK)
    {
        // Nothing of the job stays: the connection, the hold it took and
        // its arguments go back.
        if (connection)
        {
            if (status == DB_ENGINE_ERROR)
                connection->Disconnect();
            pool->ReleaseConnection(connection);
        }
        if (opened)
            pool->CloseExclusive(folder, opened);
        hand(MapOperationStatus(status), 0, 1);
        return;
    }
    arguments.release(); // the job's routine frees it
    for (;;)
    {
        int reportStatus = 0;
        int percent = 0;
        void* payload = nullptr;
        if (!queries->FetchResult(query, &reportStatus, &percent, &payload))
        {
            hand(kNoResult, 0, 1);
            return;
        }
        int passStatus = PROTOCOL_DONE;
        int done = reportStatus != 0;
        if (reportStatus != 0 && reportStatus != PROTOCOL_DONE)
        {
            passStatus = reportStatus;
            if (job.form == JobForm::Map)
                roots = static_cast<CDBRootMapPayload*>(static_cast<CQueryPayload*>(payload));
            else
                CQueryResultQueue::FreePayloadOfKind(job.payloadKind, payload);
            payload = nullptr;
        }
        switch (job.form)
        {
        case JobForm::Text:
        case JobForm::KeepText:
        case JobForm::Conversion:
            if (payload)
            {
                std::unique_ptr<CString> line(static_cast<CString*>(payload));
                text = *line;
            }
            else if (job.form == JobForm::Text && passStatus == PROTOCOL_DONE)
                text.Empty();
            break;
        case JobForm::Orphans:
            if (const int rc = OrphanArray(payload, payloads.orphans); rc != PROTOCOL_DONE)
            {
                passStatus = rc;
                done = 1;
            }
            break;
        case JobForm::Restores:
        case JobForm::Backups:
            // The record generators report no records here.
            CQueryResultQueue::FreePayloadOfKind(job.payloadKind, payload);
            break;
        case JobForm::Map:
            if (payload)
                roots = static_cast<CDBRootMapPayload*>(static_cast<CQueryPayload*>(payload));
            break;
        }
        if (hand(passStatus, percent, done) == 1)
        {
            queries->CancelQuery(query);
            return;
        }
        if (done)
        {
            // The job's end has given the connection and the hold back when
            // the operation returns: the caller's next operation finds the
            // catalog free.
            queries->WaitForEnd(query);
            return;
        }
    }
}

// ---- the twelve jobs

void CLocalProtocols::AsyncGetOrphanAssetCheckRecMap(CAssetDatabase* database, CDBAsyncCallback callback,
                                                     void* userValue, CDBAsyncArguments* arguments)
{
    // Reads only: any access mode serves.
    RunJob(database, callback, userValue, CopyOf<CDBOrphanCheckArgs>(arguments),
           {kOrphansKind, JobForm::Orphans, /*needsExclusive=*/false}, &OrphanRoutine);
}

void CLocalProtocols::AsyncRestoreGenerateRestoreRecs(CAssetDatabase* database, CDBAsyncCallback callback,
                                                      void* userValue, CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBPathArgs>(arguments),
           {kRestoreRecsKind, JobForm::Restores, /*needsExclusive=*/true}, &RestoreRecsRoutine);
}

void CLocalProtocols::AsyncOptimizeDB(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                      CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBOptimizeArgs>(arguments),
           {kOptimizeKind, JobForm::KeepText, /*needsExclusive=*/true}, &OptimizeRoutine);
}

void CLocalProtocols::AsyncExportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                         CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBExportArgs>(arguments),
           {kExportKind, JobForm::Text, /*needsExclusive=*/true}, &ExportRoutine);
}

void CLocalProtocols::AsyncImportCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                         CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBImportArgs>(arguments),
           {kImportKind, JobForm::Text, /*needsExclusive=*/true}, &ImportRoutine);
}

void CLocalProtocols::AsyncBackupCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                         CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBBackupArgs>(arguments),
           {kBackupKind, JobForm::KeepText, /*needsExclusive=*/true}, &BackupRoutine);
}

void CLocalProtocols::AsyncRestoreCatalog(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                          CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBPathArgs>(arguments),
           {kRestoreKind, JobForm::KeepText, /*needsExclusive=*/true}, &RestoreRoutine);
}

void CLocalProtocols::AsyncConvertDatabase(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                           CDBAsyncArguments* arguments)
{
    auto* args = dynamic_cast<CDBConvertArgs*>(arguments);
    if (args && !args->hasIDs)
    {
        // Refused before anything runs: one pass, done.
        CNotificationGuard guard(this);
        if (callback)
        {
            const CDBAsyncReport report{PROTOCOL_BAD_CONVERSION, 0, 0, kFullPercent};
            const CString none;
            CDBAsyncConversion nothing{nullptr, 0, &none};
            callback(userValue, &report, &nothing, 1);
        }
        return;
    }
    RunJob(database, callback, userValue, CopyOf<CDBConvertArgs>(arguments),
           {kConversionKind, JobForm::Conversion, /*needsExclusive=*/true}, &ConvertRoutine);
}

void CLocalProtocols::AsyncImportCatalogFromConnection(CAssetDatabase* database, CDBAsyncCallback callback,
                                                       void* userValue, CDBAsyncArguments* arguments)
{
    std::unique_ptr<CDBAsyncArguments> copy = CopyOf<CDBImportFromConnectionArgs>(arguments);
    if (copy)
        static_cast<CDBImportFromConnectionArgs*>(copy.get())->pool = pool;
    RunJob(database, callback, userValue, std::move(copy),
           {kImportConnectionKind, JobForm::KeepText, /*needsExclusive=*/true}, &ImportConnectionRoutine);
}

void CLocalProtocols::AsyncBackupGenerateBackupRecs(CAssetDatabase* database, CDBAsyncCallback callback,
                                                    void* userValue, CDBAsyncArguments* arguments)
{
    RunJob(database, callback, userValue, CopyOf<CDBPathArgs>(arguments),
           {kRecordsKind, JobForm::Backups, /*needsExclusive=*/true}, &BackupRecsRoutine);
}

void CLocalProtocols::AsyncConvertShelfDisc(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                            CDBAsyncArguments* arguments)
{
    auto* args = dynamic_cast<CDBConvertShelfDiscArgs*>(arguments);
    if (args && !args->hasIDs)
    {
        CNotificationGuard guard(this);
        if (callback)
        {
            const CDBAsyncReport report{PROTOCOL_BAD_CONVERSION, 0, 0, kFullPercent};
            callback(userValue, &report, nullptr, 1);
        }
        return;
    }
    RunJob(database, callback, userValue, CopyOf<CDBConvertShelfDiscArgs>(arguments),
           {kRecordsKind, JobForm::Map, /*needsExclusive=*/true}, &ShelfDiscRoutine);
}

void CLocalProtocols::AsyncOptimizeWordTable(CAssetDatabase* database, CDBAsyncCallback callback, void* userValue,
                                             CDBAsyncArguments* arguments)
{
    // Takes nothing beyond the callback: any arguments object will do.
    (void)arguments;
    RunJob(database, callback, userValue, NoArgs().Copy(), {kImportKind, JobForm::Text, /*needsExclusive=*/true},
           &OptimizeWordsRoutine);
}
