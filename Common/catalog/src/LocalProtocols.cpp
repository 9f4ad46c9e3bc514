// The local operations that do more than the common frame: the catalog's
// own operations, the lists copied into arrays for the caller, the batch
// and template updates, the exclusive frame and the diagnostics.
#include "Common/catalog/Protocols.h"

#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/NotificationHandlers.h"
#include "Common/catalog/ResultArray.h"
#include "OperationFrame.h"
#include "Platform/win32/Utf.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kHoldMilliseconds = 10000;  // HoldPooledConnection
constexpr int kCreateMilliseconds = 100;  // CreatePooledConnection

// Copies `items` into a new array for the caller. The count is written at
// once; with none, the caller's pointer is left alone.
template <class Rec, class Source, class Count, class Copy>
int ToResultArray(const std::vector<Source*>& items, Rec** out, Count* count, Copy copy)
{
    *count = Count(items.size());
    if (items.empty())
        return PROTOCOL_DONE;
    Rec* array = AllocateResultArray<Rec>(items.size());
    if (!array)
    {
        *count = 0;
        return PROTOCOL_NO_MEMORY;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        copy(array[i], *items[i]);
    *out = array;
    return PROTOCOL_DONE;
}

// A new map holding the values of `source`, through its flat form.
std::unique_ptr<CDBFieldValueRecMap> CopyValues(const CDBFieldValueRecMap& source)
{
    auto copy = std::make_unique<CDBFieldValueRecMap>();
    const int size = source.GetSerializedSize();
    std::vector<BYTE> buffer(std::size_t(size > 0 ? size : 0));
    if (size > 0 && source.Serialize(buffer.data(), size) > 0)
        copy->Deserialize(buffer.data(), size);
    return copy;
}

void CopyAssetRecord(CDBAssetRec& to, const CDBAssetRec& from)
{
    to.ASSET_ID = from.ASSET_ID;
    to.FILE_TP_ID = from.FILE_TP_ID;
    to.FOLDER_ID = from.FOLDER_ID;
    to.NAME = from.NAME;
    to.CRC = from.CRC;
    to.SORT_ORDER = from.SORT_ORDER;
    to.TS = from.TS;
    if (from.fieldValues)
        to.fieldValues = CopyValues(*from.fieldValues);
}

// True when the folder holds a file of a catalog (a table, its index or
// memo file, or the version file): such a folder is never made a new
// catalog over what is left of an old one.
bool HoldsCatalogFiles(const CString& folder)
{
    std::error_code error;
    const std::filesystem::path path(win32::Utf16ToUtf8(folder.str()));
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
    {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const auto dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
        if (name == "ver.bin" || extension == ".dbf" || extension == ".cdx" || extension == ".fpt")
            return true;
    }
    return false;
}
} // namespace

CLocalProtocols::CLocalProtocols() : pool(&CDBConnectionPool::Instance()) {}

void CLocalProtocols::SetOwner(CNotificationHandlers* newOwner) { owner = newOwner; }

void CLocalProtocols::DeliverNotifications()
{
    if (!owner)
        return;
    CDBUpdateNotifQueue& queue = CDBUpdateNotifQueue::Instance();
    while (CNotification* notification = queue.TakeNext())
    {
        std::unique_ptr<CNotification> held(notification);
        owner->Notify(held.get());
    }
}

int CLocalProtocols::Borrow(CAssetDatabase* database, Frame frame, CDBConnection** connection, CDBConnection** opened)
{
    CString folder = database->GetPath();
    CDBConnection* held = HeldConnection(database);
    if (frame == Frame::HeldOnly && !held)
        return CDBConnectionPool::POOL_STALE;
    if ((frame == Frame::Exclusive && !held) || frame == Frame::ExclusiveAlways)
    {
        const int rc = pool->OpenExclusive(folder, opened, CDBConnectionPool::ACCESS_EXCLUSIVE);
        if (rc != CDBConnectionPool::POOL_OK)
        {
            *opened = nullptr;
            return rc;
        }
        held = *opened;
    }
    const int rc = pool->ObtainConnection(folder, connection, held);
    if (!*connection && *opened)
    {
        pool->CloseExclusive(folder, *opened);
        *opened = nullptr;
    }
    return rc;
}

void CLocalProtocols::GiveBack(CAssetDatabase* database, CDBConnection* connection, CDBConnection* opened, int status)
{
    if (status == DB_ENGINE_ERROR)
        connection->Disconnect();
    pool->ReleaseConnection(connection);
    if (opened)
    {
        CString folder = database->GetPath();
        pool->CloseExclusive(folder, opened);
    }
}

// ---- the catalog itself

int CLocalProtocols::ConnectCatalog(CAssetDatabase* database)
{
    CNotificationGuard guard(this);
    CString folder = database->GetPath();
    CDBConnection* connection = nullptr;
    const int rc = pool->ObtainConnection(folder, &connection, HeldConnection(database));
    if (!connection)
        return rc;
    int status = rc;
    if (rc == PROTOCOL_DONE || rc == DB_OK)
        status = PROTOCOL_CATALOG_EXISTS;
    else if (rc == DB_NO_CATALOG && !HoldsCatalogFiles(folder))
        status = MapOperationStatus(connection->CreateCatalog(folder, /*stayConnected=*/0, /*overwrite=*/1));
    // A folder that lost a file of its catalog keeps what is left: 1019.
    connection->Disconnect();
    pool->ReleaseConnection(connection);
    return status;
}

int CLocalProtocols::OpenCatalog(CAssetDatabase* database, CDBConnection** connection)
{
    CString folder = database->GetPath();
    return pool->OpenExclusive(folder, connection, CDBConnectionPool::ACCESS_EXCLUSIVE);
}

int CLocalProtocols::OpenCatalogEx(CAssetDatabase* database, int optimizationFlags, CDBConnection** connection)
{
    CString folder = database->GetPath();
    return pool->OpenOptimized(folder, optimizationFlags, connection);
}

int CLocalProtocols::CloseCatalog(CAssetDatabase* database)
{
    CString folder = database->GetPath();
    return pool->CloseExclusive(folder, HeldConnection(database));
}

int CLocalProtocols::CloseCatalogByName(CAssetDatabase* database)
{
    auto* local = dynamic_cast<CLocalDatabase*>(database);
    CString folder = local ? local->GetConstructionPath() : database->GetPath();
    return pool->CloseOptimized(folder, HeldConnection(database));
}

int CLocalProtocols::DeleteCatalog(CAssetDatabase* database)
{
    CNotificationGuard guard(this);
    CString folder = database->GetPath();
    CDBConnection* connection = nullptr;
    int status = pool->ObtainConnection(folder, &connection, HeldConnection(database));
    if (!connection)
        return status;
    if (status == PROTOCOL_DONE || status == DB_OK)
        status = connection->DeleteCatalog(folder);
    if (status == DB_ENGINE_ERROR)
        connection->Disconnect();
    pool->ReleaseConnection(connection);
    return MapOperationStatus(status);
}

int CLocalProtocols::RemoveCatalogConnections(const CString& folder)
{
    CString text = folder;
    return pool->RemoveCatalogConnections(text);
}

// ---- assets

int CLocalProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, INT64 definitionID,
                                  int allowMemo, int unused, CDBAssetRec** records, int* recordCount)
{
    CollectionClass<CDBAssetRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        return face->GetAssetInfo(assetIDs, count, definitionID, allowMemo, &list, unused);
    });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount, CopyAssetRecord);
}

int CLocalProtocols::GetAssetInfo(CAssetDatabase* database, const INT64* assetIDs, int count, const INT64* fieldIDs,
                                  int fieldCount, int unused, CDBAssetRec** records, int* recordCount)
{
    CollectionClass<CDBAssetRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        return face->GetAssetInfo(assetIDs, count, fieldIDs, fieldCount, &list, unused);
    });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount, CopyAssetRecord);
}

int CLocalProtocols::GetAssetInfo(CAssetDatabase* database, INT64 assetID, const INT64* fieldIDs, int fieldCount,
                                  CDBAssetRec* record, const DWORD mask[2])
{
    CDBIDVector ids;
    if (fieldIDs && fieldCount > 0)
        ids.AddArray(fieldIDs, fieldCount);
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface,
                    [&](CDBAssetInterface* face) { return face->GetAssetInfo(assetID, mask, ids, record); });
}

int CLocalProtocols::GetAssetBasicInfo(CAssetDatabase* database, const INT64* assetIDs, int count,
                                       const INT64* fieldIDs, int fieldCount, CDBAssetBasicRec** records,
                                       int* recordCount)
{
    if (records)
        *records = nullptr;
    VectorClassBase<CDBAssetBasicRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        return face->GetAssetBasicInfo(assetIDs, count, fieldIDs, fieldCount, &list);
    });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount, [](CDBAssetBasicRec& to, const CDBAssetBasicRec& from) {
        CopyAssetRecord(to, from);
        to.folderPath = from.folderPath;
        to.firstNumber = from.firstNumber;
        to.firstDate = from.firstDate;
        to.secondDate = from.secondDate;
        to.basicHasCategories = from.basicHasCategories;
        to.hasValues = from.hasValues;
        to.text = from.text;
        for (int i = 0; i < 7; ++i)
            to.integers[i] = from.integers[i];
    });
}

int CLocalProtocols::IgnoredAssetRequest(CAssetDatabase*, int, int)
{
    CNotificationGuard guard(this);
    return PROTOCOL_DONE;
}

int CLocalProtocols::UpdateAssets(CAssetDatabase* database, int, int, const INT64* assetIDs, const int* sortOrders,
                                  int count)
{
    std::unique_ptr<CDBAssetRec[]> records;
    std::vector<CDBAssetRec*> pointers;
    if (count > 0)
    {
        records.reset(AllocateResultArray<CDBAssetRec>(std::size_t(count)));
        if (!records)
            return CDBConnectionPool::POOL_NO_ENTRY;
        for (int i = 0; i < count; ++i)
        {
            records[i].ASSET_ID = assetIDs ? assetIDs[i] : 0;
            records[i].SORT_ORDER = sortOrders ? sortOrders[i] : 0;
            records[i].writeMask[0] = ASSET_SORT_ORDER;
            pointers.push_back(&records[i]);
        }
    }
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        int notFound = 0;
        return face->UpdateAssets(pointers.empty() ? nullptr : pointers.data(), count, &notFound, /*reserved=*/0,
                                  /*addMissing=*/0, /*reset=*/0);
    });
}

int CLocalProtocols::InitFields(CAssetDatabase* database, INT64 definitionID, int allowMemo,
                                CDBFieldValueRecMap* values)
{
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        CDBIDVector fieldIDs;
        return face->InitFields(values, &fieldIDs, definitionID, allowMemo);
    });
}

int CLocalProtocols::UpdateAssets(CAssetDatabase* database, const INT64* assetIDs, int count,
                                  CDBAssetRec* templateRecord)
{
    // Nothing to change is done at once, answered as every other success.
    if (count <= 0 || !assetIDs)
        return PROTOCOL_DONE;
    return RunFrame(database, Frame::Full, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface* face) {
        if (!templateRecord)
            return int(DB_BAD_ARGUMENT);
        const DWORD loaded[2] = {templateRecord->loadedMask[0], templateRecord->loadedMask[1]};
        const DWORD written[2] = {templateRecord->writeMask[0], templateRecord->writeMask[1]};
        int status = DB_OK;
        for (int i = 0; i < count && status == DB_OK; ++i)
        {
            templateRecord->loadedMask[0] = loaded[0];
            templateRecord->loadedMask[1] = loaded[1];
            templateRecord->writeMask[0] = written[0];
            templateRecord->writeMask[1] = written[1];
            templateRecord->ASSET_ID = assetIDs[i];
            CDBAssetRec* one = templateRecord;
            int notFound = 0;
            status = face->UpdateAssets(&one, 1, &notFound, /*reserved=*/0, /*addMissing=*/0, /*reset=*/0);
            // The next asset receives the same values.
            if (templateRecord->fieldValues)
                for (CDBFieldValueBase* value : templateRecord->fieldValues->Items())
                    value->SetModified();
        }
        // The caller gets its template back with the masks it gave.
        templateRecord->loadedMask[0] = loaded[0];
        templateRecord->loadedMask[1] = loaded[1];
        templateRecord->writeMask[0] = written[0];
        templateRecord->writeMask[1] = written[1];
        face->FireUpdateAssetsNotification();
        return status;
    });
}

// ---- field sets

int CLocalProtocols::GetFieldSetDefnList(CAssetDatabase* database, CDBFieldSetDefnRec** records, int* recordCount)
{
    if (records)
        *records = nullptr;
    CollectionClass<CDBFieldSetDefnRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                                [&](CDBFieldSetInterface* face) { return face->GetFieldSetDefnList(&list); });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBFieldSetDefnRec& to, const CDBFieldSetDefnRec& from) { to = from; });
}

int CLocalProtocols::GetFieldSetDefnListForFileType(CAssetDatabase* database, INT64 fileTypeID,
                                                    INT64** definitionIDs, int* idCount)
{
    CDBIDVector ids;
    const int status =
        RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                 [&](CDBFieldSetInterface* face) { return face->GetFieldSetDefnListForFileType(fileTypeID, &ids); });
    if (status != PROTOCOL_DONE)
        return status;
    std::vector<const INT64*> items;
    for (const INT64& id : ids.Ids())
        items.push_back(&id);
    return ToResultArray(items, definitionIDs, idCount, [](INT64& to, const INT64& from) { to = from; });
}

int CLocalProtocols::GetFieldSetFieldList(CAssetDatabase* database, INT64 definitionID, CDBFieldSetFieldRec** records,
                                          int* recordCount)
{
    CollectionClass<CDBFieldSetFieldRec> list;
    const int status =
        RunFrame(database, Frame::Full, &CDBConnection::GetFieldSetInterface,
                 [&](CDBFieldSetInterface* face) { return face->GetFieldSetFieldList(definitionID, &list); });
    if (status != PROTOCOL_DONE)
        return status;
    // Every member, so that a field of a side table keeps its table and
    // full-text flag.
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBFieldSetFieldRec& to, const CDBFieldSetFieldRec& from) { to = from; });
}

int CLocalProtocols::AddFieldSetFields(CAssetDatabase* database, CDBFieldSetFieldRec* fields, int fieldCount,
                                       CDBFieldSetFieldPair* pairs, int pairCount)
{
    return RunFrame(database, Frame::Exclusive, &CDBConnection::GetFieldSetInterface,
                    [&](CDBFieldSetInterface* face, CDBConnection* connection) {
                        // The field structure does not change inside an optimisation bracket.
                        if (connection->IsOptimizing())
                            return int(CDBConnectionPool::POOL_NEEDS_MODE);
                        return face->AddFieldSetFields(fields, fieldCount, pairs, pairCount);
                    });
}

// ---- thumbnails

int CLocalProtocols::GetThumbDefnList(CAssetDatabase* database, CDBThumbDefnRec** records, unsigned* recordCount)
{
    CollectionClass<CDBThumbDefnRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                                [&](CDBThumbnailInterface* face) { return face->GetThumbDefnList(&list); });
    if (status != PROTOCOL_DONE)
        return status;
    const int copied = ToResultArray(list.Items(), records, recordCount,
                                     [](CDBThumbDefnRec& to, const CDBThumbDefnRec& from) { to = from; });
    if (copied == PROTOCOL_NO_MEMORY && records)
        *records = nullptr;
    return copied;
}

int CLocalProtocols::GetThumbnailBatch(CAssetDatabase* database, INT64 definitionID, CDBThumbnailRec* records,
                                       WORD count)
{
    if (count == 0)
        return PROTOCOL_NOT_SUPPORTED;
    return RunFrame(database, Frame::Full, &CDBConnection::GetThumbnailInterface,
                    [&](CDBThumbnailInterface* face) { return face->GetThumbnailBatch(definitionID, records, count); });
}

// ---- folders

int CLocalProtocols::GetFolderRootList(CAssetDatabase* database, CDBFolderRootRec** records, int* recordCount)
{
    CDBFolderRootList list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetFolderInterface,
                                [&](CDBFolderInterface* face) { return face->GetFolderRootList(&list); });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBFolderRootRec& to, const CDBFolderRootRec& from) { to = from; });
}

// ---- file types

int CLocalProtocols::GetFileTypeList(CAssetDatabase* database, const WCHAR* filter, CDBFileTypeRec** records,
                                     unsigned* recordCount)
{
    CollectionClass<CDBFileTypeRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                                [&](CDBFileTypeInterface* face) { return face->GetFileTypeList(&list, filter); });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBFileTypeRec& to, const CDBFileTypeRec& from) { to = from; });
}

int CLocalProtocols::GetAssetTypeList(CAssetDatabase* database, CDBAssetTypeRec** records, unsigned* recordCount)
{
    CollectionClass<CDBAssetTypeRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetFileTypeInterface,
                                [&](CDBFileTypeInterface* face) { return face->GetAssetTypeList(&list); });
    if (status != PROTOCOL_DONE)
        return status;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBAssetTypeRec& to, const CDBAssetTypeRec& from) { to = from; });
}

int CLocalProtocols::GetFileTypeListForAssetType(CAssetDatabase* database, INT64 assetTypeID,
                                                 CDBFileTypeRec** records, unsigned* recordCount)
{
    if (records)
        *records = nullptr;
    if (recordCount)
        *recordCount = 0;
    CollectionClass<CDBFileTypeRec> list;
    const int status = RunFrame(
        database, Frame::Full, &CDBConnection::GetFileTypeInterface,
        [&](CDBFileTypeInterface* face) { return face->GetFileTypeListForAssetType(assetTypeID, &list); });
    if (status != PROTOCOL_DONE)
        return status;
    // With its time stamp, so that an edit made from a copy is not refused
    // as a change made meanwhile.
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBFileTypeRec& to, const CDBFileTypeRec& from) { to = from; });
}

// ---- categories

int CLocalProtocols::GetCategoryRootList(CAssetDatabase* database, CDBCategoryRootRec** records, int* recordCount)
{
    CollectionClass<CDBCategoryRootRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                                [&](CDBCategoryInterface* face) { return face->GetCategoryRootList(&list); });
    if (status != PROTOCOL_DONE)
    {
        if (records)
            *records = nullptr;
        if (recordCount)
            *recordCount = 0;
        return status;
    }
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBCategoryRootRec& to, const CDBCategoryRootRec& from) { to = from; });
}

int CLocalProtocols::GetCategoryStatusList(CAssetDatabase* database, int ignored, int ignoredToo,
                                           const INT64* assets, int count, CDBCategoryStatusEntry** entries,
                                           int* entryCount)
{
    std::map<INT64, int> status;
    const int rc = RunFrame(database, Frame::Full, &CDBConnection::GetCategoryInterface,
                            [&](CDBCategoryInterface* face) {
                                return face->GetCategoryStatusList(ignored, ignoredToo, count, assets, &status);
                            });
    if (rc != PROTOCOL_DONE)
        return rc;
    std::vector<CDBCategoryStatusEntry> found;
    for (const auto& [category, state] : status)
        found.push_back({category, state});
    std::vector<const CDBCategoryStatusEntry*> items;
    for (const auto& entry : found)
        items.push_back(&entry);
    return ToResultArray(items, entries, entryCount,
                         [](CDBCategoryStatusEntry& to, const CDBCategoryStatusEntry& from) { to = from; });
}

// ---- lookup lists

int CLocalProtocols::GetLookupListList(CAssetDatabase* database, CDBLookupListRec** records, int* recordCount)
{
    CollectionClass<CDBLookupListRec> list;
    const int status = RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                                [&](CDBLookupListInterface* face) { return face->GetLookupListList(&list); });
    if (status != PROTOCOL_DONE)
        return status;
    if (!list.Items().empty() && records)
        *records = nullptr;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBLookupListRec& to, const CDBLookupListRec& from) { to = from; });
}

int CLocalProtocols::GetLookupListItemList(CAssetDatabase* database, INT64 listID, CDBLookupListItemRec** records,
                                           int* recordCount)
{
    CollectionClass<CDBLookupListItemRec> list;
    const int status =
        RunFrame(database, Frame::Full, &CDBConnection::GetLookupListInterface,
                 [&](CDBLookupListInterface* face) { return face->GetLookupListItemList(listID, &list); });
    if (status != PROTOCOL_DONE)
        return status;
    if (!list.Items().empty() && records)
        *records = nullptr;
    return ToResultArray(list.Items(), records, recordCount,
                         [](CDBLookupListItemRec& to, const CDBLookupListItemRec& from) { to = from; });
}

// ---- diagnostics

namespace
{
int Cycle(CDBConnectionPool* pool, CAssetDatabase* database, int pauseMilliseconds)
{
    CString folder = database->GetPath();
    CDBConnection* connection = nullptr;
    const int rc = pool->ObtainConnection(folder, &connection, HeldConnection(database));
    if (rc != CDBConnectionPool::POOL_OK)
    {
        if (connection)
            pool->ReleaseConnection(connection);
        return rc;
    }
    if (pauseMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    pool->ReleaseConnection(connection);
    return PROTOCOL_DONE;
}
} // namespace

int CLocalProtocols::HoldPooledConnection(CAssetDatabase* database)
{
    return Cycle(pool, database, kHoldMilliseconds);
}

int CLocalProtocols::CyclePooledConnection(CAssetDatabase* database) { return Cycle(pool, database, 0); }

int CLocalProtocols::CreatePooledConnection(CAssetDatabase* database)
{
    return Cycle(pool, database, kCreateMilliseconds);
}

int CLocalProtocols::PingOperationSet(CAssetDatabase*)
{
    CNotificationGuard guard(this);
    return PROTOCOL_DONE;
}

int CLocalProtocols::PingOperationSetEx(CAssetDatabase*, int, int)
{
    CNotificationGuard guard(this);
    return PROTOCOL_DONE;
}
