// The catalog-wide operations of the maintenance interface.
#include "Common/catalog/MaintenanceInterface.h"

#include "Common/catalog/AssetInterface.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/Progress.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "InterfaceSupport.h"
#include "QueueProgress.h"
#include "Platform/win32/Volumes.h"

#include <mutex>

namespace
{
// Guards the map returned by Converters(). Registration, removal and lookup each take it, because
// the map has no locking of its own.
std::mutex convertersLock;

// Returns the map without locking, so a caller has to hold convertersLock for as long as it uses
// the reference or an iterator into it.
std::map<int, CDBConverterFactory>& Converters()
{
    // A function-local static is built on first use, so a converter can register itself during
    // static initialisation of another source file without depending on the order in which the
    // files are initialised.
    static std::map<int, CDBConverterFactory> converters;
    return converters;
}

// The converter class serving a kind: 6 and 7, 9 and 10, 11 and 12, 13 and
// 14 share one; a folder-root listing also gives kind 2 to the converter of
// kind 1 and kind 4 to that of kind 3.
int ConverterClassKind(int kind, bool listing)
{
    // Example: kind 2 with listing set is looked up as 1, but for a conversion it stays 2. Kind 7
    // becomes 6 in both cases, so a factory registered under 7 is not reached through this
    // mapping.
    switch (kind)
    {
    case 2: return listing ? 1 : 2;
    case 4: return listing ? 3 : 4;
    case 7: return 6;
    case 10: return 9;
    case 12: return 11;
    case 14: return 13;
    default: return kind;
    }
}

// Looks up the factory for the mapped kind and lets it build the converter from the options. A
// null result means that nothing is registered for the kind; the callers turn that into
// DB_NOT_SUPPORTED.
std::unique_ptr<CDBConverterBase> MakeConverter(int kind, bool listing, const CDBConverterBase::Options& options)
{
    // The lock stays held while the factory runs, so the factory can't be unregistered in the
    // middle of a call. The mutex is not recursive: a factory must not register or unregister
    // converters itself, or it would deadlock.
    std::lock_guard<std::mutex> guard(convertersLock);
    auto it = Converters().find(ConverterClassKind(kind, listing));
    return it == Converters().end() ? nullptr : it->second(options);
}

// Change bits of the notifications sent after whole-catalog work.
constexpr DWORD kEverythingChanged = NOTIFY_EVERYTHING;
constexpr DWORD kAssetsAndFoldersChanged = 15;
constexpr int kNotifyValue = 1;
// Step texts of the word clean-up.
constexpr UINT kWordCleanupText = 22957;
constexpr int kWordsPerStep = 10;

// The root whose NAME is exactly name; 0 when there is none.
int FindRootExactly(CDBTableManager* m, const CString& name, INT64& rootID)
{
    // Zeroed first because "no such root" is reported as DB_OK with rootID 0. Callers have to test
    // both the status and the ID.
    rootID = 0;
    CDBFolderRootList roots;
    // An empty root table may answer DB_NOT_FOUND. That counts as an empty list here, not as a
    // failure.
    if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK && listed != DB_NOT_FOUND)
        return listed;
    for (CDBFolderRootRec* root : roots.Items())
        if (root->NAME == name)
        {
            rootID = root->FOLD_RT_ID;
            break;
        }
    return DB_OK;
}

// The folder a folder entry stands for: the child of the entry's folder
// with the entry's name (0 when there is none); 1017 for a missing entry.
int FolderOfEntry(CDBTableManager* m, INT64 entryID, INT64& child)
{
    child = 0;
    CDBAssetRec entry;
    // Only the name and the parent folder are requested, as these two are what the child lookup
    // needs; other fields of the entry should not be relied on.
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID, 0};
    if (const int read = m->GetAssetTable()->GetRecordByID(entryID, mask, CDBIDVector(), entry, 1); read != DB_OK)
        return read;
    return m->GetFolderTable()->FindChildByName(entry.FOLDER_ID, entry.NAME, child);
}

// Names that stand for the folder itself, not for something inside it. The comparison is exact, so
// trailing blanks have to be trimmed beforehand.
bool IsFolderEntryName(const CString& name) { return name == u"\\" || name == u"/"; }

// Gives the narrow form of a folder path with a slash at its end: "/a/b" becomes "/a/b/", while
// "/a/b/" stays as it is. An empty path becomes "/".
std::string FolderText(const CString& folder)
{
    std::string text = Narrow(folder.GetString());
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}
} // namespace

// A second registration for the same kind replaces the first. For kinds that share a converter,
// register under the kind ConverterClassKind() returns, for example 9 for both 9 and 10.
void RegisterCatalogConverter(int kind, CDBConverterFactory factory)
{
    std::lock_guard<std::mutex> guard(convertersLock);
    Converters()[kind] = std::move(factory);
}

// Removing a kind that was never registered does nothing. Converters already built are not
// touched, as the map holds only factories.
void UnregisterCatalogConverter(int kind)
{
    std::lock_guard<std::mutex> guard(convertersLock);
    Converters().erase(kind);
}

// Despite the yes/no name this returns a status: DB_OK when the connection is in exclusive mode,
// otherwise the error to hand back. A null core and the mode ACCESS_EXCLUSIVE_NO_TABLES both count
// as not exclusive.
int CDBMaintenanceInterface::NeedsExclusive() const
{
    return core && core->GetAccessMode() == CDBConnectionCore::ACCESS_EXCLUSIVE ? DB_OK : DB_NEEDS_EXCLUSIVE;
}

// Sends the closing message of a query, without payload and at 100 percent, and returns the status
// unchanged so that callers can write it in their return statement. DB_OK is sent as
// QUERY_SUCCEEDED to mark the end of the run, since batches pushed along the way carry 0.
int CDBMaintenanceInterface::FinalReport(CQueryResultQueue* queue, int status)
{
    if (queue)
        queue->Push(nullptr, status == DB_OK ? QUERY_SUCCEEDED : status, 100);
    return status;
}

// ---- export and import ---------------------------------------------------------------------

int CDBMaintenanceInterface::ExportCatalog(const ExportRequest& request)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    if ((request.kind != EXPORT_XML && request.kind != EXPORT_TABLE_COPY) || request.target.IsEmpty())
        return DB_BAD_ARGUMENT;
    // Created only after the argument checks, so a request refused above returns its error without
    // any progress being reported to the queue.
    QueueProgress progress(request.queue);
    IProgress* sink = progress.Sink();
    int status;
    if (request.kind == EXPORT_XML)
        status = m->ExportCatalogXML(request.value, request.flags, request.target, request.selection, request.count,
                                     request.myDocuments, request.desktop, sink);
    else
    {
        const std::string folder = FolderText(request.target);
        // The table copy takes only the lowest bit of the flags, whereas the XML export gets the
        // whole value.
        status = m->ExportCatalogCopy(request.value, folder.c_str(), request.selection, request.count,
                                      request.flags & 1, request.myDocuments, request.desktop, sink);
        // The version file comes last and only after a complete copy, so a failed export doesn't
        // get one from this run.
        if (status == DB_OK)
            status = m->WriteVersionFile(folder.c_str());
    }
    progress.Finish(status);
    return status;
}

int CDBMaintenanceInterface::ImportCatalog(const ImportRequest& request)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (request.kind != IMPORT_XML && request.kind != IMPORT_CATALOG_FOLDER)
        return DB_BAD_ARGUMENT;
    // The inner block ends the progress object before the type map is cleared and listeners are
    // notified, so the queue has its final status by then.
    int status;
    {
        QueueProgress progress(request.queue);
        IProgress* sink = progress.Sink();
        if (request.kind == IMPORT_XML)
            status = m->ImportCatalogXML(request.source, request.value, request.flag, request.myDocuments,
                                         request.desktop, request.rootMap, sink);
        else
            status = m->ImportCatalogFromFolder(request.source, request.value, nullptr, &request.myDocuments,
                                                &request.desktop, request.rootMap, sink, /*allowDiscCatalog=*/0);
        progress.Finish(status);
    }
    // Done whatever the status, because an import that stopped halfway may already have changed
    // what the cached map was built from. The change notification, in contrast, goes out only on
    // success.
    core->GetAssetInterface()->ClearImageTypeMap();
    if (status == DB_OK)
        m->NotifyChange(kEverythingChanged, kNotifyValue);
    return status;
}

// Lists the folder roots of an import source without importing anything. For XML the table manager
// reads them from the file; for a catalog folder a second connection is opened just for the
// listing and closed again.
int CDBMaintenanceInterface::GetImportLocalFolderRootList(int kind, const CString& source,
                                                         RecordVector<CDBFolderRootRec>* roots)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!roots)
        return DB_BAD_ARGUMENT;
    if (kind == IMPORT_XML)
    {
        std::vector<CDBFolderRootRec*> found;
        const int status = m->GetXMLImportFolderRoots(source, found);
        // The records are handed over before the status is returned, so the list also receives
        // whatever was found ahead of a failure.
        for (CDBFolderRootRec* root : found)
            roots->Add(root);
        return status;
    }
    if (kind != IMPORT_CATALOG_FOLDER)
        return DB_BAD_ARGUMENT;
    // Checked before connecting: a disc catalog is refused with its own code, so the caller can
    // tell it from a failed connection.
    if (m->IsDiscCatalog(FolderText(source)))
        return DB_DISC_CATALOG;
    CDBConnectionCore other;
    // The source catalog is opened in exclusive mode, so the listing fails with the connection's
    // error if that mode can't be had, for example while the catalog is in use elsewhere.
    if (const int connected = other.Connect(source.GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE); connected != DB_OK)
        return connected;
    // The status is kept in a variable so that the connection is closed on failure as well.
    const int status = other.GetFolderInterface()->GetLocalFolderRootRecs(roots);
    other.Disconnect(0);
    return status;
}

// Merges a catalog that the caller has already connected. The other connection is neither opened
// nor closed here and stays the caller's responsibility.
int CDBMaintenanceInterface::ImportCatalogFromConnection(CDBConnectionCore* other, int value, TextIDMap* rootMap,
                                                        CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!other)
        return DB_BAD_ARGUMENT;
    int status;
    {
        QueueProgress progress(queue);
        status = m->MergeCatalog(other, value, nullptr, 0, nullptr, nullptr, rootMap, progress.Sink());
        progress.Finish(status);
    }
    core->GetAssetInterface()->ClearImageTypeMap();
    if (status == DB_OK)
        m->NotifyChange(kEverythingChanged, kNotifyValue);
    return status;
}

int CDBMaintenanceInterface::ImportCatalogFromCD(const CString& discFolder, const CString& target, int value,
                                                CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (target.IsEmpty() || discFolder.IsEmpty())
        return DB_BAD_ARGUMENT;
    int status;
    {
        QueueProgress progress(queue);
        // Unlike the plain folder import this one admits disc catalogs, and it passes no root map
        // and no replacements for the documents and desktop folders.
        status = m->ImportCatalogFromFolder(discFolder, value, nullptr, nullptr, nullptr, nullptr,
                                            progress.Sink(), /*allowDiscCatalog=*/1);
        progress.Finish(status);
    }
    if (status == DB_OK)
        m->NotifyChange(kEverythingChanged, kNotifyValue);
    return status;
}

// ---- conversion and upgrade ----------------------------------------------------------------

int CDBMaintenanceInterface::ConvertDatabase(const ConvertRequest& request)
{
    CATALOG_TABLES_OR_RETURN(m);
    // What a request must carry depends on its kind: kind 1 a source path, kind 2 two paths, kinds
    // 3 to 8 at least one flag. Kinds above 8 are not checked here.
    if ((request.kind == 1 && request.sourcePath.IsEmpty()) ||
        (request.kind == 2 && (request.sourcePath.IsEmpty() || request.secondPath.IsEmpty())) ||
        (request.kind >= 3 && request.kind <= 8 && request.flags == 0))
        return DB_BAD_ARGUMENT;
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    if (request.kind < CONVERT_KIND_FIRST || request.kind > CONVERT_KIND_LAST)
        return DB_NO_CATALOG;
    const std::string source = Narrow(request.sourcePath.GetString());
    // Kinds 1 and 2 skip the disc test altogether; for the others the caller can switch it off
    // with skipDiscCheck.
    if (request.kind > 2 && !request.skipDiscCheck && m->IsDiscCatalog(FolderText(request.sourcePath)))
        return DB_DISC_CATALOG;
    // A run reporting to a queue carries its own ID record.
    std::unique_ptr<CDBConverterIDs> ownIDs;
    // Without a queue the caller's ID record is used and can be read after the run. With a queue
    // it is replaced by the local one, and request.ids is left alone. The local record is declared
    // before the converter and so outlives it.
    CDBConverterIDs* ids = request.ids;
    if (request.queue)
    {
        ownIDs = std::make_unique<CDBConverterIDs>();
        ids = ownIDs.get();
    }
    CDBConverterBase::Options options;
    options.core = core;
    options.sourcePath = source;
    if (request.kind == 2)
        options.secondPath = Narrow(request.secondPath.GetString());
    options.flags = request.flags;
    // Kind 7 is served by the converter registered for kind 6; this flag is what tells the two
    // apart once the converter is built.
    options.variant = request.kind == 7;
    options.ids = ids;
    options.queue = request.queue;
    options.messages = request.messages;
    std::unique_ptr<CDBConverterBase> converter = MakeConverter(request.kind, false, options);
    // A kind within the valid range can still have no registered converter, which ends in
    // DB_NOT_SUPPORTED and not in a crash on the null pointer.
    const int status = converter ? converter->Run() : DB_NOT_SUPPORTED;
    core->GetAssetInterface()->ClearImageTypeMap();
    if (status == DB_OK)
        m->NotifyChange(kEverythingChanged, kNotifyValue);
    return status;
}

// Uses the same converter registry as ConvertDatabase(), but calls ConvertDisc() in place of
// Run(). The ID record and the root map belong to the caller and are both required.
int CDBMaintenanceInterface::ConvertShelfDisc(const CString& discPath, const CString& target, TextIDMap* rootMap,
                                              const CString& sourcePath, CDBConverterIDs* data, int value)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (discPath.IsEmpty() || target.IsEmpty() || !rootMap || sourcePath.IsEmpty() || !data)
        return DB_BAD_ARGUMENT;
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    CDBConverterBase::Options options;
    options.core = core;
    options.sourcePath = Narrow(sourcePath.GetString());
    options.ids = data;
    options.value = value;
    std::unique_ptr<CDBConverterBase> converter = MakeConverter(CONVERT_SHELF_DISC, false, options);
    const int status = converter ? converter->ConvertDisc(discPath, target, rootMap) : DB_NOT_SUPPORTED;
    if (status == DB_OK)
        m->NotifyChange(kEverythingChanged, kNotifyValue);
    return status;
}

// Only lists the folder roots a converter finds in its source; nothing is converted and no
// notification is sent.
int CDBMaintenanceInterface::RunCatalogConverter(int kind, const CString& sourcePath,
                                                RecordVector<CDBFolderRootRec>* roots)
{
    CATALOG_TABLES_OR_RETURN(m);
    // Exclusive access is demanded only when a source path is given; a call with an empty path can
    // run in other modes too.
    if (!sourcePath.IsEmpty())
        if (const int mode = NeedsExclusive(); mode != DB_OK)
            return mode;
    if (kind < CONVERT_KIND_FIRST || kind > CONVERT_KIND_LAST || !roots)
        return DB_BAD_ARGUMENT;
    CDBConverterBase::Options options;
    options.core = core;
    options.sourcePath = Narrow(sourcePath.GetString());
    // The listing flag redirects kinds 2 and 4 to the converters of 1 and 3, which
    // ConvertDatabase() does not do.
    std::unique_ptr<CDBConverterBase> converter = MakeConverter(kind, true, options);
    return converter ? converter->GetFolderRoots(roots) : DB_NOT_SUPPORTED;
}

// Checks the version stored in the catalog's configuration and then writes the version file. It
// works on a connection opened without tables, so it has to open the configuration table by
// itself.
int CDBMaintenanceInterface::UpgradeDatabase()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!core || core->GetAccessMode() != CDBConnectionCore::ACCESS_EXCLUSIVE_NO_TABLES)
        return DB_NEEDS_NO_TABLES;
    CDBConfigTable* config = m->GetConfigTable();
    if (const int opened = config->Open(0); opened != DB_OK)
        return opened;
    CDBConfigRec record;
    const int read = config->GetConfigRecord(record);
    // Closed before the read result is examined, so the table doesn't stay open when reading
    // fails.
    config->Close();
    if (read != DB_OK)
        return read;
    // Newer means anything above 1.7.0. Thus 1.7.1, 1.8.0 and 2.0.0 are refused, while 1.7.0 and
    // 1.6.9 pass: for 1.6.9 the minor number is below 7, so the patch number is not considered.
    const bool newer = record.MAJOR_VER >= 2 || (record.MAJOR_VER == 1 && record.MINOR_VER > 7) ||
                       (record.MAJOR_VER == 1 && record.MINOR_VER == 7 && record.PATCH_VER > 0);
    if (newer)
        return DB_CATALOG_NEWER;
    if (record.PATCH_VER < 0)
        return DB_SYSTEM_ERROR;
    return m->WriteVersionFile();
}

// Runs the chosen work as numbered steps: 1 packs, 2 and 3 compress memos and thumbnail tables, 4
// reindexes or just closes the run. Each step starts only if the one before succeeded, and step 4
// also runs when no flag is set.
int CDBMaintenanceInterface::OptimizeDB(int flags, CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    // Compressing is allowed only together with packing; asking for it alone is an argument error,
    // found before any table is touched.
    if ((flags & OPTIMIZE_COMPRESS) && !(flags & OPTIMIZE_PACK))
        return DB_BAD_ARGUMENT;
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    QueueProgress progress(queue);
    IProgress* sink = progress.Sink();
    int status = DB_OK;
    if (flags & OPTIMIZE_PACK)
        status = m->PackAllTables(1, sink);
    if (status == DB_OK && (flags & OPTIMIZE_COMPRESS))
    {
        status = m->CompressAllMemos(2, sink);
        if (status == DB_OK)
            status = m->CompactThumbTables(3, sink);
    }
    // Packing rebuilds the indexes already: without a reindex the last step
    // only reports that the catalog is optimised.
    if (status == DB_OK)
        status = (flags & OPTIMIZE_REINDEX) && !(flags & OPTIMIZE_PACK) ? m->ReindexAllTables(4, sink)
                                                                      : m->FinishRun(4, sink);
    progress.Finish(status);
    return status;
}

// ---- orphans and folder contents -----------------------------------------------------------

int CDBMaintenanceInterface::GetOrphanAssetCheckRecMap(const INT64* rootIDs, int rootCount,
                                                      CollectionClass<CDBOrphanAssetCheckRec>* records,
                                                      CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (!rootIDs || rootCount <= 0 || (!records && !queue))
        return DB_BAD_ARGUMENT;
    CDBFolderInterface* folders = core->GetFolderInterface();
    // Every live asset under the roots, with its path below its root.
    std::vector<std::unique_ptr<CDBOrphanAssetCheckRec>> found;
    int status = DB_OK;
    // The first real failure ends the walk over the roots. With a queue nothing collected so far
    // is delivered then, only the final error.
    for (int r = 0; r < rootCount && status == DB_OK; ++r)
    {
        CDBFolderTree tree;
        status = folders->GetFolderTree(rootIDs[r], 0, 0, &tree);
        if (status == DB_NOT_FOUND)
        {
            status = DB_OK; // a root without folders holds nothing
            continue;
        }
        for (CDBFolderRec* folder : tree.Items())
        {
            if (status != DB_OK)
                break;
            CString path;
            status = folders->GetFolderPath(folder->FOLDER_ID, path);
            CollectionClass<CDBAssetRec> assets;
            if (status == DB_OK)
                status = m->GetAssetTable()->GetAssetsByFolder(folder->FOLDER_ID, 1, assets);
            for (CDBAssetRec* asset : assets.Items())
            {
                auto record = std::make_unique<CDBOrphanAssetCheckRec>();
                record->assetID = asset->ASSET_ID;
                // Blanks at the end are cut before the comparison, so a folder's own entry is
                // recognised even if its name is padded.
                CString name = asset->NAME;
                name.TrimRight();
                // A folder's own entry gets the folder path itself. Other names are appended
                // without adding a separator, so the path has to bring its own.
                record->fullPath = IsFolderEntryName(name) ? path : path + name;
                record->rootID = rootIDs[r];
                record->isFolder = asset->FILE_TP_ID == 1 ? 1 : 0;
                found.push_back(std::move(record));
            }
        }
    }
    if (!queue)
    {
        for (auto& record : found)
        {
            const INT64 id = record->assetID;
            // An asset may turn up twice, for instance when the same root is passed twice. The
            // first record wins. Ownership moves to the map only if Add() succeeds; otherwise the
            // record is freed together with the vector.
            if (records->Find(id) == nullptr && records->Add(id, record.get()))
                record.release();
        }
        return status;
    }
    if (status != DB_OK)
        return FinalReport(queue, status);
    const std::size_t total = found.size();
    auto batch = std::make_unique<CDBOrphanCheckBatch>();
    for (std::size_t i = 0; i < total; ++i)
    {
        const INT64 id = found[i]->assetID;
        if (batch->Find(id) == nullptr && batch->Add(id, found[i].get()))
            found[i].release();
        // The second condition keeps the last batch back for the final push, which carries
        // QUERY_SUCCEEDED. If the total is an exact multiple of the batch size, no empty batch
        // follows.
        if (batch->GetCount() >= ORPHAN_BATCH && i + 1 < total)
        {
            // Share of records handled so far: 500 of 2000 gives 50000 / 2000 = 25. Since i + 1 is
            // below the total here, 100 is left to the final push.
            const int percent = int((i + 1) * 100 / total);
            CDBOrphanCheckBatch* payload = batch.release();
            // When Push() returns false the batch still belongs to this method, so it is deleted
            // here, and the run ends as cancelled. Records not yet batched are freed by the
            // vector.
            if (!queue->Push(static_cast<CQueryPayload*>(payload), 0, percent))
            {
                delete payload;
                return DB_CANCELLED;
            }
            batch = std::make_unique<CDBOrphanCheckBatch>();
        }
    }
    CDBOrphanCheckBatch* payload = batch.release();
    // Also reached when nothing was found: the receiver then gets an empty batch with the success
    // status, so it can still tell that the run is over.
    if (!queue->Push(static_cast<CQueryPayload*>(payload), QUERY_SUCCEEDED, 100))
    {
        delete payload;
        return DB_CANCELLED;
    }
    return DB_OK;
}

// Deletes the single assets first, then the folders behind the given folder entries. There is no
// rollback: an error returns at once, leaving earlier deletions in place and sending no
// notification.
int CDBMaintenanceInterface::RemoveOrphans(const INT64* folderEntries, int entryCount, const INT64* assets,
                                          int assetCount)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    CDBAssetInterface* assetInterface = core->GetAssetInterface();
    for (int i = 0; assets && i < assetCount; ++i)
    {
        const int status = assetInterface->DeleteAsset(assets[i], kNotifyValue);
        // An asset that is already gone counts as removed, so repeating a call with the same IDs
        // does no harm.
        if (status != DB_OK && status != DB_NOT_FOUND)
            return status;
    }
    for (int i = 0; folderEntries && i < entryCount; ++i)
    {
        INT64 child = 0;
        int status = FolderOfEntry(m, folderEntries[i], child);
        if (status == DB_OK && child != 0)
        {
            // The folder goes before its entry, because FolderOfEntry() finds it through the
            // entry's name. If deleting the folder fails, the entry remains and the call can be
            // repeated.
            status = core->GetFolderInterface()->DeleteFolder(child, /*force=*/1);
            if (status == DB_OK)
                status = assetInterface->DeleteAsset(folderEntries[i], kNotifyValue);
        }
        if (status != DB_OK && status != DB_NOT_FOUND)
            return status;
    }
    m->NotifyChange(kAssetsAndFoldersChanged, kNotifyValue);
    return DB_OK;
}

// Empties the folders behind the given entries, including the subfolders found in their trees, but
// keeps the folders and their entries. Entries without a matching folder are skipped.
int CDBMaintenanceInterface::RemoveFolderContents(const INT64* folderEntries, int entryCount)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    CDBFolderTable* folders = m->GetFolderTable();
    for (int i = 0; folderEntries && i < entryCount; ++i)
    {
        INT64 child = 0;
        const int status = FolderOfEntry(m, folderEntries[i], child);
        if (status == DB_NOT_FOUND || (status == DB_OK && child == 0))
            continue;
        if (status != DB_OK)
            return status;
        CDBFolderTree tree;
        if (const int walked = folders->GetFolderTree(child, 0, tree); walked != DB_OK)
            return walked;
        for (CDBFolderRec* folder : tree.Items())
            if (const int removed =
                    m->GetAssetTable()->RemoveFolderContents(folder->FOLDER_ID, /*keepFolderEntries=*/1, /*fullCleanup=*/1);
                removed != DB_OK)
                return removed;
    }
    m->NotifyChange(kAssetsAndFoldersChanged, kNotifyValue);
    return DB_OK;
}

// ---- roots of paths ------------------------------------------------------------------------

bool CDBMaintenanceInterface::SplitRootPath(const CString& path, CString& rootText, CString& rest)
{
    rootText.Empty();
    rest.Empty();
    if (path.IsEmpty())
        return false;
    // A path on a network mount in its remote form: the root is "//server".
    std::u16string remote = win32::RemoteNameOf(path.GetString());
    if (!remote.empty())
    {
        // The search starts behind the two leading slashes. For "//server/share/dir" the cut is at
        // 8, giving the root "//server" and the rest "share/dir". Without a further slash the
        // whole text is the root.
        const std::size_t cut = remote.find(u'/', 2);
        rootText = CString(remote.substr(0, cut).c_str());
        std::u16string below = cut == std::u16string::npos ? std::u16string() : remote.substr(cut + 1);
        while (!below.empty() && below.back() == u'/')
            below.pop_back();
        rest = CString(below.c_str());
        // A root of only "//" has no server name and is refused.
        return rootText.GetLength() > 2;
    }
    WCHAR mount[4096] = {};
    if (!GetVolumePathNameW(path.GetString(), mount, 4096))
        return false;
    CString point(mount);
    const int mountLength = point.GetLength();
    // The slash at the end is dropped, except when the mount point is "/" itself, which would
    // otherwise become empty.
    if (mountLength > 1 && point[mountLength - 1] == u'/')
        point = point.Left(mountLength - 1);
    rootText = point;
    // Uses the untrimmed mount length. With the mount "/mnt/photos/" (12 characters) the path
    // "/mnt/photos/a/b/" leaves "a/b/", then "a/b". A path no longer than the mount point has an
    // empty rest.
    CString below = path.GetLength() > mountLength ? path.Mid(mountLength) : CString();
    while (!below.IsEmpty() && below[0] == u'/')
        below = below.Mid(1);
    while (!below.IsEmpty() && below[below.GetLength() - 1] == u'/')
        below = below.Left(below.GetLength() - 1);
    rest = below;
    return true;
}

// Registers the root that holds the path, not the path itself: the part below the root is dropped
// here.
int CDBMaintenanceInterface::AddFolderRoot(const CString& path, INT64* rootFolderID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!rootFolderID || path.IsEmpty())
        return DB_BAD_ARGUMENT;
    CDBFolderRootRec record;
    if (const int described = CDBFolderRootTable::DescribeVolume(path, record); described != DB_OK)
        return core->SetSystemError();
    CString rootText, rest;
    if (!SplitRootPath(path, rootText, rest))
        return DB_BAD_ARGUMENT;
    // Replaces whatever DescribeVolume() put in these fields with the text from SplitRootPath(),
    // so that a later FindRootExactly() with the same split matches the stored name.
    record.NAME = rootText;
    record.SYS_PATH = rootText;
    return core->GetFolderInterface()->AddFolderRoot(&record, rootFolderID);
}

// Answers false for every kind of failure, be it an unknown root, a missing folder or a database
// error. The ID is set to 0 up front, so it never keeps an old value.
bool CDBMaintenanceInterface::FindFolderIDByPath(const CString& path, INT64* folderID)
{
    if (folderID)
        *folderID = 0;
    CDBTableManager* m = Tables();
    CString rootText, rest;
    if (!m || !folderID || !SplitRootPath(path, rootText, rest))
        return false;
    INT64 rootID = 0;
    if (FindRootExactly(m, rootText, rootID) != DB_OK || rootID == 0)
        return false;
    int created = 0;
    INT64 found = 0;
    if (core->GetFolderInterface()->GetFolderID(rootID, rest, 0, 0, created, found) != DB_OK || found == 0)
        return false;
    *folderID = found;
    return true;
}

// Points the catalog folder of the old path to the new location, adding the root of the new path
// first if the catalog lacks it.
int CDBMaintenanceInterface::RebindSpecialFolder(const CString& newPath, const CString& oldPath)
{
    CATALOG_TABLES_OR_RETURN(m);
    INT64 oldFolder = 0;
    // A folder the catalog doesn't know needs no rebinding. This is tested before the read-only
    // check, so a read-only catalog reports an error only when there is something to change.
    if (!FindFolderIDByPath(oldPath, &oldFolder))
        return DB_OK;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CString rootText, rest;
    if (!SplitRootPath(newPath, rootText, rest))
        return DB_BAD_ARGUMENT;
    INT64 rootID = 0;
    if (const int looked = FindRootExactly(m, rootText, rootID); looked != DB_OK)
        return looked;
    if (rootID == 0)
    {
        INT64 rootFolder = 0;
        if (const int added = AddFolderRoot(newPath, &rootFolder); added != DB_OK)
            return added;
        // Looked up again because AddFolderRoot() returns the ID of the root's folder, whereas
        // RebindFolder() is given the ID of the root record.
        if (const int looked = FindRootExactly(m, rootText, rootID); looked != DB_OK)
            return looked;
        if (rootID == 0)
            return DB_NOT_FOUND;
    }
    return core->GetFolderInterface()->RebindFolder(oldFolder, rootID, rest);
}

// ---- words, develop marks, the rest --------------------------------------------------------

int CDBMaintenanceInterface::OptimizeWordTable(CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBFTSSearchWordTable* words = m->GetFTSWordTable();
    CDBJoinAssetFTSSearchWordTable* joins = m->GetJoinAssetFTSWordTable();
    QueueProgress progress(queue);
    CDBIDVector ids;
    int status = words->GetIDList(ids);
    const CString text = LoadCatalogString(kWordCleanupText);
    // One step per ten words, but at least one: 35 words give 3 steps, taken after words 10, 20
    // and 30, and 7 words give 1.
    const int steps = std::max(1, ids.GetCount() / kWordsPerStep);
    CDBProgress* report = progress.Sink();
    if (report)
        report->Begin(nullptr, 0, steps, 1, nullptr, TRUE);
    // Words no asset uses, then each deleted only if still unused under the
    // word table's lock, which writers hold from looking a word up to
    // joining an asset to it.
    std::vector<INT64> unused;
    for (int i = 0; status == DB_OK && i < ids.GetCount(); ++i)
    {
        int used = 0;
        status = joins->IsWordUsed(ids.Ids()[std::size_t(i)], used);
        if (status == DB_OK && !used)
            unused.push_back(ids.Ids()[std::size_t(i)]);
        // The sink is asked only at every tenth word; a false answer means the user cancelled and
        // ends both loops through the status.
        if (report && (i + 1) % kWordsPerStep == 0 && !report->SetMessageAndStep(text, 1))
            status = DB_CANCELLED;
    }
    if (status == DB_OK && report && !report->SetMessage(text))
        status = DB_CANCELLED;
    for (std::size_t i = 0; status == DB_OK && i < unused.size(); ++i)
    {
        // Taken anew for each word and released at the end of the pass, so writers can get in
        // between two deletions.
        CDBCatalogLock::Hold hold(words->WordLock());
        int used = 0;
        status = joins->IsWordUsed(unused[i], used);
        if (status == DB_OK && !used)
            status = words->DeleteRecord(unused[i]);
        // A word that vanished or came into use in the meantime is no error; the clean-up goes on
        // with the next one.
        if (status == DB_NOT_FOUND || status == DB_IN_USE)
            status = DB_OK;
    }
    progress.Finish(status);
    return status;
}

int CDBMaintenanceInterface::ResetRipInfo(int* count)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    int changed = 0;
    const int status = m->GetAssetTable()->ResetDevelopDates(changed);
    // Written even when the reset fails, so the caller gets the count reported up to then, or 0.
    if (count)
        *count = changed;
    return status;
}

// Passes the map on to the asset interface if there is one; without a connection the call has no
// effect, and the result is DB_OK either way.
int CDBMaintenanceInterface::SetImageTypeMap(const std::map<std::u16string, int>* map)
{
    if (core && core->GetAssetInterface())
        core->GetAssetInterface()->SetImageTypeMap(map);
    return DB_OK;
}

int CDBMaintenanceInterface::GetDBSize(INT64*) { return DB_OK; }
