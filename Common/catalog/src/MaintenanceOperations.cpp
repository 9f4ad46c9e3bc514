// The local maintenance and backup operations. Each names how it gets its
// connection: plain (a pooled one), held only (the handle's, else 617),
// exclusive unless held (the handle's, or an exclusive one for the call) or
// exclusive always (an exclusive one for the call: 618 while the catalog is
// held exclusively, also by this handle); several need access mode 2
// (1033 otherwise, the interface not called).
#include "Common/catalog/Protocols.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/ResultArray.h"
#include "OperationFrame.h"

namespace
{
// Runs the call only on a connection in the access mode it needs.
template <class Call> auto InMode(int mode, Call call)
{
    // The two-parameter form makes RunFrame pass the connection too, since RunFrame tests whether
    // the call accepts one. The mode and the call are captured by copy because both are parameters
    // of InMode and are gone when RunFrame runs the lambda. What the inner call captured by
    // reference belongs to the operation itself and lives until RunFrame returns.
    return [mode, call](CDBMaintenanceInterface* face, CDBConnection* connection) {
        // The mode is tested for equality, not as a minimum, so a connection in a different
        // exclusive mode is refused as well.
        if (connection->GetAccessMode() != mode)
            return int(DB_NEEDS_EXCLUSIVE);
        return call(face);
    };
}

constexpr int kExclusiveMode = CDBConnectionCore::ACCESS_EXCLUSIVE;
constexpr int kNoTablesMode = CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES;
// RunFrame deduces its interface type from this member pointer and calls it on the borrowed
// connection. If it yields null, the operation answers PROTOCOL_NOT_SUPPORTED and its lambda is
// not run.
const auto kMaintenance = &CDBConnection::GetMaintenanceInterface;
} // namespace

// Starts a backup run. It does by hand what RunFrame does for the others, because an exclusive
// connection opened here must outlive a successful call. The caller has to put that connection in
// its handle, where the held-only steps look for it: BackupAddAssetBackupRecs, the BackupCatalog
// that takes a target, and BackupUninit. If the handle already holds a connection, nothing is
// opened and the output stays null, so null does not by itself mean failure.
int CLocalProtocols::BackupInit(CAssetDatabase* database, CDBConnection** connection)
{
    // Cleared before anything can fail, so that an early return cannot leave an old pointer for
    // the caller to store.
    if (connection)
        *connection = nullptr;
    // Declared ahead of the connection work, so its destructor runs after the connection has been
    // released and a failed hold closed, on the early returns too. Notifications are thus
    // delivered when this call no longer uses the connection.
    CNotificationGuard guard(this);
    // A handle that is not a CLocalDatabase counts as one that holds nothing, and the call then
    // opens its own exclusive connection.
    auto* local = dynamic_cast<CLocalDatabase*>(database);
    CString folder = database->GetPath();
    CDBConnection* held = local ? local->GetConnection() : nullptr;
    CDBConnection* opened = nullptr;
    if (!held)
    {
        // From here on, a non-null opened marks a hold that this call took and must undo on
        // failure. The handle's own hold is never closed here.
        const int rc = pool->OpenExclusive(folder, &opened, kExclusiveMode);
        if (rc != CDBConnectionPool::POOL_OK)
            return rc;
        held = opened;
    }
    CDBConnection* lent = nullptr;
    // Passing the held connection lets the pool lend within the hold, whether it came from the
    // handle or was opened just above.
    int status = pool->ObtainConnection(folder, &lent, held);
    if (!lent)
    {
        // Without a lent connection there is nothing to release, only the hold taken above to give
        // up.
        if (opened)
            pool->CloseExclusive(folder, opened);
        return status;
    }
    CDBMaintenanceInterface* face = lent->GetMaintenanceInterface();
    if (!face)
        status = PROTOCOL_NOT_SUPPORTED;
    else if (lent->GetAccessMode() != kExclusiveMode)
        status = DB_NEEDS_EXCLUSIVE;
    else
    {
        // The run keeps the hold it took: the caller stores it in its handle.
        if (opened && connection)
            *connection = opened;
        status = face->BackupInit();
    }
    // An engine error drops the connection before it goes back to the pool, while it is still lent
    // to this call.
    if (status == DB_ENGINE_ERROR)
        lent->Disconnect();
    // The loan ends before the hold does, so CloseExclusive below never meets a connection that
    // this call still has on loan.
    pool->ReleaseConnection(lent);
    // A failed start must not leave the catalog held. The output was already set before the
    // interface ran, so it is cleared again; otherwise the caller would store a connection that
    // has just been closed.
    if (status != DB_OK && opened)
    {
        pool->CloseExclusive(folder, opened);
        if (connection)
            *connection = nullptr;
    }
    return MapOperationStatus(status);
}

// Finishes the run on the connection that BackupInit left in the handle and, if endHold is set,
// gives up the hold as well. With endHold zero the catalog stays held and further held-only
// operations remain possible.
int CLocalProtocols::BackupUninit(CAssetDatabase* database, int endHold)
{
    CDBConnection* held = dynamic_cast<CLocalDatabase*>(database) ? static_cast<CLocalDatabase*>(database)->GetConnection()
                                                                   : nullptr;
    // The frame borrows and gives back within the hold, so it has to finish before the hold is
    // closed below.
    const int status = RunFrame(database, Frame::HeldOnly, kMaintenance,
                                InMode(kExclusiveMode, [](CDBMaintenanceInterface* face) { return face->BackupUninit(); }));
    // The hold is closed whatever the status, so a failing BackupUninit does not keep the catalog
    // locked. The caller still gets that failure, not the result of the closing.
    if (endHold)
    {
        CString folder = database->GetPath();
        pool->CloseExclusive(folder, held);
    }
    return status;
}

// This form records under a backup unit and takes its own exclusive connection, so it cannot run
// between BackupInit and the end of the hold: it would answer 618. The overload with a target path
// is the one for use inside a run.
int CLocalProtocols::BackupCatalog(CAssetDatabase* database, INT64 unitID, const CString& destination,
                                   int skipThumbnails)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance, [&](CDBMaintenanceInterface* face) {
        return face->BackupCatalog(unitID, destination, skipThumbnails, /*queue=*/nullptr);
    });
}

int CLocalProtocols::BackupCatalog(CAssetDatabase* database, const CString& target, int flags, const CString&, int)
{
    return RunFrame(database, Frame::HeldOnly, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->BackupCatalog(flags, target, /*queue=*/nullptr);
                    }));
}

int CLocalProtocols::BackupAddAssetBackupRecs(CAssetDatabase* database, const CDBBackupAssetRec* records, int count)
{
    return RunFrame(database, Frame::HeldOnly, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        // A null array or a count below one becomes a count of 0, so the interface
                        // never gets a positive count without records: null with 5 gives 0, and an
                        // array with -3 gives 0.
                        return face->BackupAddAssetBackupRecs(records, records && count > 0 ? count : 0);
                    }));
}

int CLocalProtocols::GetLastFullBackupInfo(CAssetDatabase* database, CBackupInfo* info, int)
{
    // The interface's answer as it is, 1013 included.
    int answer = DB_OK;
    // RunFrame turns the interface's 1013 into 513, so the raw answer is kept aside in the lambda.
    // A 513 from the frame is replaced by that answer; a failure to get a connection or interface
    // never sets it and is returned from the frame's status.
    const int status = RunFrame(database, Frame::Full, kMaintenance, [&](CDBMaintenanceInterface* face) {
        answer = face->GetLastFullBackupInfo(info);
        return answer;
    });
    return status == PROTOCOL_DONE ? answer : status;
}

int CLocalProtocols::GetLastIncrementalBackupInfo(CAssetDatabase* database, CBackupInfo* info, int)
{
    int answer = DB_OK;
    const int status = RunFrame(database, Frame::Full, kMaintenance, [&](CDBMaintenanceInterface* face) {
        answer = face->GetLastIncrementalBackupInfo(info);
        return answer;
    });
    return status == PROTOCOL_DONE ? answer : status;
}

int CLocalProtocols::OptimizeDB(CAssetDatabase* database, int flags)
{
    // The null queue means that this form reports no progress.
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->OptimizeDB(flags, /*queue=*/nullptr);
                    }));
}

int CLocalProtocols::RemoveOrphans(CAssetDatabase* database, const INT64* folderEntries, int entryCount,
                                   const INT64* assets, int assetCount)
{
    // Both arrays are passed with their counts as given and must stay valid for the call only as
    // far as RunFrame is concerned, since it runs the lambda before it returns.
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->RemoveOrphans(folderEntries, entryCount, assets, assetCount);
                    }));
}

int CLocalProtocols::RestoreCatalog(CAssetDatabase* database, const CString& source)
{
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->RestoreCatalog(source);
                    }));
}

int CLocalProtocols::GetImportLocalFolderRootList(CAssetDatabase* database, int kind, const CString& source,
                                                  RecordVector<CDBFolderRootRec>* roots)
{
    // There is no InMode here, so a connection the handle already holds is used in whatever access
    // mode it has.
    return RunFrame(database, Frame::Exclusive, kMaintenance, [&](CDBMaintenanceInterface* face) {
        return face->GetImportLocalFolderRootList(kind, source, roots);
    });
}

int CLocalProtocols::RemoveFolderContents(CAssetDatabase* database, const INT64* folderEntries, int entryCount)
{
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->RemoveFolderContents(folderEntries, entryCount);
                    }));
}

int CLocalProtocols::UpgradeDatabase(CAssetDatabase* database)
{
    // The one operation here that asks for the mode without tables. A handle holding the catalog
    // in the ordinary exclusive mode gets 1033 and has to give up that hold first.
    return RunFrame(database, Frame::Exclusive, kMaintenance,
                    InMode(kNoTablesMode, [](CDBMaintenanceInterface* face) { return face->UpgradeDatabase(); }));
}

int CLocalProtocols::GetBackupSize(CAssetDatabase* database, CBackupInfo& unit, ULONGLONG* catalogSize,
                                   ULONGLONG* thumbnailSize, ULONGLONG* assetSize, int* assetCount)
{
    // Although it only asks for sizes, this needs an exclusive connection of its own, so it has to
    // come before BackupInit or after the hold has ended.
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance, [&](CDBMaintenanceInterface* face) {
        return face->GetBackupSize(unit, catalogSize, thumbnailSize, assetSize, assetCount);
    });
}

int CLocalProtocols::GetBackupList(CAssetDatabase* database, std::vector<CBackupInfo>& units)
{
    return RunFrame(database, Frame::Full, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->GetBackupList(units); });
}

int CLocalProtocols::AddBackupUnit(CAssetDatabase* database, INT64 previousUnitID, CBackupInfo& unit)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->AddBackupUnit(previousUnitID, unit); });
}

int CLocalProtocols::RemoveBackupUnit(CAssetDatabase* database, INT64 unitID)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->RemoveBackupUnit(unitID); });
}

int CLocalProtocols::GetBackupAssets(CAssetDatabase* database, INT64 unitID, std::vector<CBackupAsset>& assets)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->GetBackupAssets(unitID, assets); });
}

int CLocalProtocols::AddBackupAssetInfo(CAssetDatabase* database, INT64 unitID, const CBackupAsset& saved)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->AddBackupAssetInfo(unitID, saved); });
}

int CLocalProtocols::GetRestoreAssets(CAssetDatabase* database, const CDBIDVector& unitIDs,
                                      std::vector<CBackupAsset>& assets)
{
    return RunFrame(database, Frame::Full, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->GetRestoreAssets(unitIDs, assets); });
}

int CLocalProtocols::AddBackupSpanDiscID(CAssetDatabase* database, INT64 unitID, INT64 discID)
{
    return RunFrame(database, Frame::ExclusiveAlways, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->AddBackupSpanDiscID(unitID, discID); });
}

int CLocalProtocols::ResetRipInfo(CAssetDatabase* database, int* count)
{
    return RunFrame(database, Frame::Full, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->ResetRipInfo(count); });
}

// ---- export, import, conversion, rebinding

int CLocalProtocols::ExportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ExportRequest& request)
{
    // The request is const and belongs to the caller, so the queue is removed in a copy; the
    // caller's request keeps its own.
    CDBMaintenanceInterface::ExportRequest withoutProgress = request;
    withoutProgress.queue = nullptr;
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->ExportCatalog(withoutProgress);
                    }));
}

int CLocalProtocols::ImportCatalog(CAssetDatabase* database, const CDBMaintenanceInterface::ImportRequest& request)
{
    CDBMaintenanceInterface::ImportRequest withoutProgress = request;
    withoutProgress.queue = nullptr;
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->ImportCatalog(withoutProgress);
                    }));
}

int CLocalProtocols::ConvertDatabase(CAssetDatabase* database, const CDBMaintenanceInterface::ConvertRequest& request)
{
    // The early conversion: plain, no hold, the disc check skipped.
    CDBMaintenanceInterface::ConvertRequest plain = request;
    plain.queue = nullptr;
    plain.skipDiscCheck = 1;
    // No InMode wraps this call, so the access mode is not checked, unlike in the overload below.
    return RunFrame(database, Frame::Full, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->ConvertDatabase(plain); });
}

int CLocalProtocols::ConvertDatabase(CAssetDatabase* database, int kind, const CString& source, const CString& second,
                                     const CDBConverterIDs& ids, CString** messages, int* messageCount)
{
    // Both outputs are cleared first, so a refusal by the frame or a conversion without texts
    // leaves null and 0.
    if (messages)
        *messages = nullptr;
    if (messageCount)
        *messageCount = 0;
    // The request holds plain pointers to the ids and the list. Both are locals of this method and
    // so outlive the call, and the converter works on a copy of the caller's ids.
    CDBConverterIDs copy = ids;
    std::vector<CString> list;
    CDBMaintenanceInterface::ConvertRequest request;
    request.kind = kind;
    request.sourcePath = source;
    request.secondPath = second;
    request.ids = &copy;
    request.messages = &list;
    const int status =
        RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                     return face->ConvertDatabase(request);
                 }));
    // The converter's texts go back whatever the status, a failure's above all.
    if (list.empty() || !messages || !messageCount)
        return status;
    CString* array = AllocateResultArray<CString>(list.size());
    // Running out of memory here replaces the status of a conversion that has already run, so
    // PROTOCOL_NO_MEMORY does not tell whether the catalog was converted.
    if (!array)
        return PROTOCOL_NO_MEMORY;
    std::copy(list.begin(), list.end(), array);
    *messages = array;
    *messageCount = int(list.size());
    return status;
}

int CLocalProtocols::BackupGenerateBackupRecs(CAssetDatabase* database, const CString&, int, int, int,
                                              CDBBackupAssetRec** records, int* recordCount)
{
    // Cleared before the frame runs, so a 617 or 1033 leaves null and 0 instead of stale values.
    if (records)
        *records = nullptr;
    if (recordCount)
        *recordCount = 0;
    return RunFrame(database, Frame::HeldOnly, kMaintenance, InMode(kExclusiveMode, [](CDBMaintenanceInterface* face) {
                        return face->BackupGenerateBackupRecs();
                    }));
}

int CLocalProtocols::RestoreCatalog(CAssetDatabase* database, const CString& source, int value)
{
    return RunFrame(database, Frame::Exclusive, kMaintenance, InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->RestoreCatalog(source, value, /*queue=*/nullptr);
                    }));
}

int CLocalProtocols::ImportCatalogFromCD(CAssetDatabase* database, const CString& discFolder, const CString& target,
                                         int value)
{
    // The hold is the operation's own, never the handle's.
    return RunFrame(database, Frame::Exclusive, kMaintenance,
                    InMode(kExclusiveMode, [&](CDBMaintenanceInterface* face) {
                        return face->ImportCatalogFromCD(discFolder, target, value, /*queue=*/nullptr);
                    }));
}

int CLocalProtocols::RunCatalogConverter(CAssetDatabase* database, int kind, const CString& source,
                                         RecordVector<CDBFolderRootRec>* roots)
{
    return RunFrame(database, Frame::Exclusive, kMaintenance, [&](CDBMaintenanceInterface* face) {
        return face->RunCatalogConverter(kind, source, roots);
    });
}

int CLocalProtocols::RebindSpecialFolder(CAssetDatabase* database, const CString& oldPath, const CString& newPath)
{
    // The copies fix both paths for the length of the call, whatever happens to the strings behind
    // the caller's references.
    const CString oldCopy = oldPath;
    const CString newCopy = newPath;
    return RunFrame(database, Frame::Full, kMaintenance,
                    [&](CDBMaintenanceInterface* face) { return face->RebindSpecialFolder(newCopy, oldCopy); });
}
