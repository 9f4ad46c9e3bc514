// The backup and restore side of the maintenance interface.
#include "Common/catalog/MaintenanceInterface.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderInterface.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/Progress.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/ThumbnailInterface.h"
#include "InterfaceSupport.h"
#include "QueueProgress.h"
#include "Platform/win32/Volumes.h"
#include "Platform/xbase/Data4.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The asset types whose file types a unit's option bits select.
struct KindOption
{
    DWORD bit;
    const char16_t* assetType;
};
constexpr KindOption kKindOptions[] = {
    {CDBMaintenanceInterface::BACKUP_IMAGES, u"Image"},
    {CDBMaintenanceInterface::BACKUP_MEDIA, u"Media"},
    {CDBMaintenanceInterface::BACKUP_ARCHIVES, u"Archive"},
};
constexpr int kMinUnitPath = 3;

bool HasCatalogExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "cdx" || ext == "dbf" || ext == "fpt" || ext == "bin";
}

// Thumbnail tables ("thumb..."), but not the definitions ("thumbdefn...").
bool IsThumbnailFile(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.rfind("thumb", 0) == 0 && lower.rfind("thumbdefn", 0) != 0;
}

struct CatalogFile
{
    std::string name;
    ULONGLONG size = 0;
    bool thumbnail = false;
};

std::vector<CatalogFile> ListCatalogFiles(const std::string& folder)
{
    std::vector<CatalogFile> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        std::error_code sizeError;
        if (!entry.is_regular_file(sizeError) || !HasCatalogExtension(name))
            continue;
        files.push_back({name, ULONGLONG(entry.file_size(sizeError)), IsThumbnailFile(name)});
    }
    std::sort(files.begin(), files.end(), [](const CatalogFile& a, const CatalogFile& b) { return a.name < b.name; });
    return files;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

CString JoinRootAndPath(const CString& rootName, const CString& below)
{
    if (rootName.IsEmpty())
        return CString();
    CString text = rootName;
    if (text[text.GetLength() - 1] != u'/')
        text += u"/";
    return text + below;
}
} // namespace

// ---- the work table ------------------------------------------------------------------------

int CDBMaintenanceInterface::BackupInit()
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBBackupAssetTable* work = m->GetBackupAssetTable();
    if (work->IsOpen())
        work->Close();
    return work->Create();
}

int CDBMaintenanceInterface::BackupAddAssetBackupRecs(const CDBBackupAssetRec* records, int count)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBBackupAssetTable* work = m->GetBackupAssetTable();
    if (!work->IsOpen())
        return DB_TABLE_NOT_OPEN;
    if (!records && count > 0)
        return DB_BAD_ARGUMENT;
    return work->AddRecords(records, count);
}

int CDBMaintenanceInterface::BackupAddRec(const CString& basePath, int backupID, int total, int& counter,
                                          CDBAssetTable* assets, CDBBackupAssetTable* work, int batches,
                                          std::unique_ptr<CDBBackupAssetBatch>& batch, CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    if (!assets || !assets->GetData() || d4eof(assets->GetData()) || (batches && !queue))
        return DB_BAD_ARGUMENT;
    if (!work || !work->IsOpen())
        return DB_TABLE_NOT_OPEN;
    auto record = std::make_unique<CDBBackupAssetRec>();
    record->ASSET_ID = assets->GetInt64("ASSET_ID");
    record->FOLDER_ID = assets->GetInt64("FOLDER_ID");
    CDBFolderTable* folders = m->GetFolderTable();
    CString folderPath;
    if (const int found = folders->GetFolderPath(record->FOLDER_ID, folderPath); found != DB_OK)
        return found;
    CDBFolderRec folder;
    folder.FOLDER_ID = record->FOLDER_ID;
    if (const int found = folders->GetRecord(folder); found != DB_OK)
        return found;
    record->FOLD_RT_ID = folder.FOLD_RT_ID;
    record->SOURCE_LOC = folderPath + assets->GetString("NAME");
    record->TARGET_LOC.Format(u"%sBKID_%06d/BKUP_%012d", basePath.GetString(), backupID, counter);
    ++counter;
    if (const int added = work->AddRecords(record.get(), 1); added != DB_OK)
        return added;
    if (!batch)
        batch = std::make_unique<CDBBackupAssetBatch>();
    batch->Add(record.release());
    if (!batches || batch->GetCount() < unsigned(BACKUP_BATCH))
        return DB_OK;
    const int percent = total > 0 ? int(std::min<long long>(100, 100LL * counter / total)) : 100;
    CDBBackupAssetBatch* full = batch.release();
    if (!queue->Push(static_cast<CQueryPayload*>(full), 0, percent))
    {
        delete full;
        return DB_CANCELLED;
    }
    batch = std::make_unique<CDBBackupAssetBatch>();
    return DB_OK;
}

int CDBMaintenanceInterface::BackupUninit()
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBBackupAssetTable* work = m->GetBackupAssetTable();
    return work->IsOpen() ? work->Close() : DB_OK;
}

int CDBMaintenanceInterface::BackupCatalog(int flags, const CString& target, CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    constexpr int kCatalogCopy = 0x1;
    if (!(flags & kCatalogCopy) || target.IsEmpty())
        return DB_BAD_ARGUMENT;
    if (IsReadOnly())
        return DB_READ_ONLY;
    CDBBackupAssetTable* work = m->GetBackupAssetTable();
    if (!work->IsOpen())
        return DB_TABLE_NOT_OPEN;
    if (d4recCount(work->GetData()) <= 0)
        return DB_NOTHING_TO_BACK_UP;
    QueueProgress progress(queue);
    const std::string folder = WithSlash(Narrow(target.GetString()));
    int status = m->BackupCatalogTables(folder.c_str(), 0, 0, progress.Sink());
    if (status == DB_OK)
        status = m->WriteVersionFile(folder.c_str());
    progress.Finish(status);
    return status;
}

// ---- the catalog files of a unit -----------------------------------------------------------

int CDBMaintenanceInterface::BackupCatalog(INT64 unitID, const CString& destination, int skipThumbnails,
                                          CQueryResultQueue* queue)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    CBackupInfo unit;
    if (m->GetBackupUnitTable()->GetUnitInfoByID(unitID, unit) != DB_OK)
        return DB_NOTHING_TO_BACK_UP;
    const bool withThumbnails = (unit.options & BACKUP_ALL_THUMBNAILS) && !skipThumbnails;
    const std::string source = WithSlash(core->GetCatalogFolderA());
    const std::string target = WithSlash(Narrow(destination.GetString()));
    std::vector<CatalogFile> copies;
    ULONGLONG catalogSize = 0, thumbnailSize = 0;
    for (const CatalogFile& file : ListCatalogFiles(source))
    {
        if (file.thumbnail)
        {
            thumbnailSize += file.size;
            if (withThumbnails)
                copies.push_back(file);
        }
        else
        {
            catalogSize += file.size;
            copies.push_back(file);
        }
    }
    if (copies.empty())
        return DB_NOTHING_TO_BACK_UP;
    const bool shelfDiscThumbnails = (unit.options & BACKUP_SHELFDISC_THUMBNAILS) && !skipThumbnails;
    CDBIDSet shelfDisc;
    if (shelfDiscThumbnails)
    {
        // Only the ShelfDisc assets' share of the thumbnails is copied.
        if (const int listed = GetShelfDiscAssetIDs(shelfDisc); listed != DB_OK)
            return listed;
        thumbnailSize = ScaledThumbnailSize(shelfDisc.GetCount(), thumbnailSize);
    }
    const bool countThumbnails = !(unit.options & BACKUP_NO_THUMBNAIL_PROGRESS) && !skipThumbnails;
    const ULONGLONG total = std::max<ULONGLONG>(1, catalogSize + (countThumbnails ? thumbnailSize : 0));

    // The files stay open under this exclusive connection while they are
    // copied, so no other connection can change them meanwhile; the
    // engine's buffers are written out first.
    if (const int flushed = core->FlushDB(); flushed != DB_OK)
        return flushed;
    std::error_code error;
    fs::create_directories(target, error);
    if (error)
    {
        errno = error.value();
        return FinalReport(queue, core->SetSystemError());
    }
    int status = DB_OK;
    ULONGLONG done = 0;
    int reported = -1;
    const auto report = [&] {
        const int percent = int(std::min<ULONGLONG>(100, done * 100 / total));
        if (queue && percent > reported)
        {
            reported = percent;
            if (!queue->Push(nullptr, 0, percent))
                return false;
        }
        return true;
    };
    // Every file this run made, removed again when it fails.
    std::vector<std::string> made;
    if (shelfDiscThumbnails)
    {
        const auto& tables = m->GetThumbTables().Items();
        const ULONGLONG share = countThumbnails ? thumbnailSize : 0;
        std::size_t copied = 0;
        for (CDBThumbTable* table : tables)
        {
            status = table->ExportAssetRows(target.c_str(), "ASSET_ID", shelfDisc, nullptr, nullptr);
            for (const char* extension : {".dbf", ".cdx", ".fpt"})
                made.push_back(std::string(table->Alias()) + extension);
            if (status != DB_OK)
                break;
            done = share * ++copied / tables.size();
            if (!report())
            {
                queue->Push(nullptr, QUERY_SUCCEEDED, 100);
                status = DB_CANCELLED;
                break;
            }
        }
    }
    std::vector<char> chunk(BACKUP_COPY_CHUNK);
    for (const CatalogFile& file : status == DB_OK ? copies : std::vector<CatalogFile>())
    {
        made.push_back(file.name);
        const int in = ::open((source + file.name).c_str(), O_RDONLY | O_CLOEXEC);
        const int out = in < 0 ? -1 : ::open((target + file.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0)
            status = core->SetSystemError();
        while (status == DB_OK)
        {
            const ssize_t n = ::read(in, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                status = core->SetSystemError();
                break;
            }
            if (n == 0)
                break;
            for (ssize_t written = 0; written < n && status == DB_OK;)
            {
                const ssize_t w = ::write(out, chunk.data() + written, std::size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    status = core->SetSystemError();
                else
                    written += w;
            }
            done += ULONGLONG(n);
            if (status == DB_OK && !report())
                status = DB_CANCELLED;
        }
        if (out >= 0 && ::close(out) != 0 && status == DB_OK)
            status = core->SetSystemError();
        if (in >= 0)
            ::close(in);
        if (status != DB_OK)
            break;
    }
    if (status != DB_OK)
        for (const std::string& name : made)
            fs::remove(target + name, error);
    if (status == DB_CANCELLED)
    {
        // Nobody takes reports any more.
        return status;
    }
    return FinalReport(queue, status);
}

int CDBMaintenanceInterface::GetBackupSize(CBackupInfo& unit, ULONGLONG* catalogSize, ULONGLONG* thumbnailSize,
                                          ULONGLONG* assetSize, int* assetCount)
{
    CATALOG_TABLES_OR_RETURN(m);
    ULONGLONG assets = 0;
    int count = 0;
    if (!(unit.options & BACKUP_CATALOG_ONLY))
    {
        FILETIME since{};
        if (unit.rootID > 0)
            if (const int previous = PreviousUnitTime(unit, since); previous != DB_OK)
                return previous;
        CDBIDVector ids, removed;
        const int selected = GetBackupAssetIDs(unit, since, ids, removed);
        if (selected != DB_OK && selected != DB_NOT_FOUND)
            return selected;
        const DWORD mask[2] = {ASSET_SIZE, 0};
        for (INT64 id : ids.Ids())
        {
            CDBAssetRec asset;
            if (m->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1) == DB_OK)
                assets += ULONGLONG(std::max(0.0, asset.SIZE));
        }
        count = ids.GetCount();
    }
    ULONGLONG catalog = 0, thumbnails = 0;
    for (const CatalogFile& file : ListCatalogFiles(core->GetCatalogFolderA()))
        (file.thumbnail ? thumbnails : catalog) += file.size;
    // The host tells the user; no message here.
    if (catalog == 0 || thumbnails == 0)
        return DB_NO_CATALOG;
    if (unit.options & BACKUP_ALL_THUMBNAILS)
        ;
    else if (unit.options & BACKUP_SHELFDISC_THUMBNAILS)
    {
        CDBIDSet shelfDisc;
        if (const int listed = GetShelfDiscAssetIDs(shelfDisc); listed != DB_OK)
            return listed;
        thumbnails = ScaledThumbnailSize(shelfDisc.GetCount(), thumbnails);
    }
    else
        thumbnails = 0;
    if (catalogSize)
        *catalogSize = catalog;
    if (thumbnailSize)
        *thumbnailSize = thumbnails;
    if (assetSize)
        *assetSize = assets;
    if (assetCount)
        *assetCount = count;
    return DB_OK;
}

ULONGLONG CDBMaintenanceInterface::ScaledThumbnailSize(std::size_t assetCount, ULONGLONG thumbnailSize)
{
    CDBTableManager* m = Tables();
    int thumbnailCount = 0;
    if (!m || core->GetThumbnailInterface()->GetThumbnailCount(thumbnailCount, 0) != DB_OK || thumbnailCount <= 0)
        return 0;
    const ULONGLONG definitions = m->GetThumbDefinitions().GetCount();
    return definitions * assetCount * thumbnailSize / ULONGLONG(thumbnailCount);
}

// ---- selecting the assets of a unit ----------------------------------------------------------

int CDBMaintenanceInterface::PreviousUnitTime(const CBackupInfo& unit, FILETIME& time)
{
    CATALOG_TABLES_OR_RETURN(m);
    time = FILETIME{};
    if (unit.rootID <= 0)
        return DB_NOT_FOUND;
    return m->GetBackupUnitTable()->GetLastBackupDate(time, &unit);
}

int CDBMaintenanceInterface::SelectBackupFolders(CBackupInfo& unit, CDBIDVector& folders)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBFolderInterface* folderInterface = core->GetFolderInterface();
    std::vector<INT64> tops;
    if (unit.options & (BACKUP_ALL_LOCAL | BACKUP_ALL_LOCAL_AND_REMOTE))
    {
        CDBFolderRootList roots;
        if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK)
            return listed;
        for (CDBFolderRootRec* root : roots.Items())
        {
            const bool local = root->ROOT_TYPE == u"Local";
            const bool remote = root->ROOT_TYPE == u"Remote";
            if (!local && !(remote && (unit.options & BACKUP_ALL_LOCAL_AND_REMOTE)))
                continue;
            INT64 top = 0;
            if (m->GetFolderTable()->FindRootFolder(root->FOLD_RT_ID, top) == DB_OK && top > 0)
                tops.push_back(top);
        }
    }
    else
    {
        if (unit.sourcePath.GetLength() < kMinUnitPath)
            return DB_NOTHING_TO_BACK_UP;
        CString rootText, rest;
        if (!SplitRootPath(unit.sourcePath, rootText, rest))
            return DB_OK;
        CDBFolderRootList roots;
        if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK)
            return listed;
        for (CDBFolderRootRec* root : roots.Items())
            if (root->NAME == rootText)
            {
                int created = 0;
                INT64 folder = 0;
                if (folderInterface->GetFolderID(root->FOLD_RT_ID, rest, 0, 0, created, folder) == DB_OK && folder > 0)
                {
                    unit.folderID = folder;
                    tops.push_back(folder);
                }
                break;
            }
    }
    for (INT64 top : tops)
    {
        CDBFolderTree tree;
        if (const int walked = m->GetFolderTable()->GetFolderTree(top, 0, tree); walked != DB_OK)
            return walked;
        for (CDBFolderRec* folder : tree.Items())
            folders.Add(folder->FOLDER_ID);
    }
    return DB_OK;
}

int CDBMaintenanceInterface::GetBackupAssetIDs(CBackupInfo& unit, const FILETIME& since, CDBIDVector& assetIDs,
                                              CDBIDVector& removedIDs)
{
    CATALOG_TABLES_OR_RETURN(m);
    assetIDs.RemoveAll();
    removedIDs.RemoveAll();
    CDBIDVector folders;
    if (const int selected = SelectBackupFolders(unit, folders); selected != DB_OK)
        return selected;
    if (folders.GetCount() == 0)
        return DB_OK;
    // The file types of the chosen asset kinds.
    std::set<INT64> fileTypes;
    CollectionClass<CDBAssetTypeRec> assetTypes;
    if (const int listed = m->GetAssetTypeTable()->GetRecordList(assetTypes); listed != DB_OK)
        return listed;
    for (const KindOption& kind : kKindOptions)
    {
        if (!(unit.options & kind.bit))
            continue;
        for (CDBAssetTypeRec* type : assetTypes.Items())
            if (type->NAME.CompareNoCase(kind.assetType) == 0)
            {
                CollectionClass<CDBFileTypeRec> joined;
                if (const int got = m->GetJoinAssetTypeFileTypeTable()->GetFileTypeListForAssetType(type->ASST_TP_ID, joined);
                    got != DB_OK)
                    return got;
                for (CDBFileTypeRec* fileType : joined.Items())
                    fileTypes.insert(fileType->FILE_TP_ID);
            }
    }
    if (fileTypes.empty())
        return DB_NOTHING_TO_BACK_UP;
    std::vector<INT64> selected;
    for (INT64 folder : folders.Ids())
    {
        CollectionClass<CDBAssetRec> assets;
        if (const int got = m->GetAssetTable()->GetAssetsByFolder(folder, 1, assets); got != DB_OK)
            return got;
        for (CDBAssetRec* asset : assets.Items())
            if (fileTypes.count(asset->FILE_TP_ID))
                selected.push_back(asset->ASSET_ID);
    }
    const CDBTimestamp sinceTime(since);
    if (selected.empty() || sinceTime.IsNull())
    {
        for (INT64 id : selected)
            assetIDs.Add(id);
        return DB_OK;
    }
    // Incremental: what earlier units of the root saved.
    CDBIDVector units;
    if (unit.rootID <= 0 || m->GetBackupUnitTable()->GetUnitIDs(unit.rootID, &units) != DB_OK || units.GetCount() == 0)
        return DB_SYSTEM_ERROR;
    std::map<INT64, INT64> saved;
    if (const int got = m->GetJoinBackupAssetTable()->GetBackupAssetIDs(units, saved); got != DB_OK)
        return got;
    const DWORD mask[2] = {ASSET_FTMODIFIED, 0};
    std::set<INT64> chosen(selected.begin(), selected.end());
    for (INT64 id : selected)
    {
        CDBAssetRec asset;
        if (const int read = m->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1); read != DB_OK)
            return read;
        if (asset.FTMODIFIED > sinceTime || !saved.count(id))
            assetIDs.Add(id);
    }
    for (const auto& [id, ignored] : saved)
        if (!chosen.count(id))
            removedIDs.Add(id);
    return DB_OK;
}

CString CDBMaintenanceInterface::AssetPath(const CDBAssetRec& asset, const std::map<INT64, CString>& rootNames,
                                          std::map<INT64, std::pair<INT64, CString>>& folders)
{
    CDBTableManager* m = Tables();
    auto known = folders.find(asset.FOLDER_ID);
    if (known == folders.end())
    {
        CDBFolderRec folder;
        folder.FOLDER_ID = asset.FOLDER_ID;
        CString path;
        if (m->GetFolderTable()->GetRecord(folder) == DB_OK)
            core->GetFolderInterface()->GetFolderPath(asset.FOLDER_ID, path);
        known = folders.emplace(asset.FOLDER_ID, std::make_pair(folder.FOLD_RT_ID, path)).first;
    }
    const auto root = rootNames.find(known->second.first);
    if (root == rootNames.end())
        return CString();
    return JoinRootAndPath(root->second, known->second.second + asset.NAME);
}

int CDBMaintenanceInterface::GetBackupAssets(INT64 unitID, std::vector<CBackupAsset>& assets)
{
    CATALOG_TABLES_OR_RETURN(m);
    CBackupInfo unit;
    if (const int read = m->GetBackupUnitTable()->GetUnitInfoByID(unitID, unit); read != DB_OK)
        return read;
    if (unit.options & BACKUP_CATALOG_ONLY)
        return DB_NOTHING_TO_BACK_UP;
    FILETIME since{};
    if (const int previous = PreviousUnitTime(unit, since); previous != DB_OK)
        return previous;
    CDBIDVector ids, removed;
    if (const int selected = GetBackupAssetIDs(unit, since, ids, removed); selected != DB_OK)
        return selected;
    std::map<INT64, CString> rootNames;
    CDBFolderRootList roots;
    if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK)
        return listed;
    for (CDBFolderRootRec* root : roots.Items())
        rootNames[root->FOLD_RT_ID] = root->NAME;
    std::map<INT64, std::pair<INT64, CString>> folders;
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID, 0};
    for (INT64 id : ids.Ids())
    {
        CDBAssetRec asset;
        if (const int read = m->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1); read != DB_OK)
            return read;
        CBackupAsset item;
        item.ID = id;
        item.firstPath = AssetPath(asset, rootNames, folders);
        assets.push_back(item);
    }
    for (INT64 id : removed.Ids())
    {
        CBackupAsset item;
        item.ID = id;
        assets.push_back(item);
    }
    return DB_OK;
}

int CDBMaintenanceInterface::GetShelfDiscAssetIDs(CDBIDSet& assetIDs)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBFolderRootList roots;
    if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK)
        return listed;
    for (CDBFolderRootRec* root : roots.Items())
    {
        if (root->ROOT_TYPE.CompareNoCase(u"ShelfDisc") != 0)
            continue;
        INT64 top = 0;
        if (m->GetFolderTable()->FindRootFolder(root->FOLD_RT_ID, top) != DB_OK || top == 0)
            continue;
        CDBFolderTree tree;
        if (const int walked = m->GetFolderTable()->GetFolderTree(top, 0, tree); walked != DB_OK)
            return walked;
        for (CDBFolderRec* folder : tree.Items())
        {
            CollectionClass<CDBAssetRec> assets;
            if (const int got = m->GetAssetTable()->GetAssetsByFolder(folder->FOLDER_ID, 1, assets); got != DB_OK)
                return got;
            for (CDBAssetRec* asset : assets.Items())
                assetIDs.Insert(asset->ASSET_ID);
        }
    }
    return DB_OK;
}

// ---- units ---------------------------------------------------------------------------------

int CDBMaintenanceInterface::GetBackupList(std::vector<CBackupInfo>& units)
{
    CATALOG_TABLES_OR_RETURN(m);
    CDBBackupUnitTable* table = m->GetBackupUnitTable();
    std::vector<INT64> ids;
    if (const int walked = table->ForEachLiveRow([&] {
            ids.push_back(table->GetInt64("BKU_ID"));
            return true;
        });
        walked != DB_OK)
        return walked;
    for (INT64 id : ids)
    {
        CBackupInfo info;
        if (const int read = table->GetUnitInfoByID(id, info); read != DB_OK)
            return read;
        units.push_back(info);
    }
    return DB_OK;
}

int CDBMaintenanceInterface::AddBackupUnit(INT64 previousUnitID, CBackupInfo& unit)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetBackupUnitTable()->AddUnit(previousUnitID, unit);
}

int CDBMaintenanceInterface::RemoveBackupUnit(INT64 unitID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    INT64 rootID = 0;
    if (const int deleted = m->GetBackupUnitTable()->DeleteUnit(unitID, rootID); deleted != DB_OK)
        return deleted;
    if (const int joins = m->GetJoinBackupAssetTable()->DeleteUnitRows(unitID); joins != DB_OK)
        return joins;
    if (rootID <= 0)
        return DB_OK;
    CDBIDVector others;
    if (const int listed = m->GetBackupUnitTable()->GetUnitIDs(rootID, &others); listed != DB_OK)
        return listed;
    return others.GetCount() == 0 ? m->GetBackupRootTable()->DeleteRecord(rootID) : DB_OK;
}

int CDBMaintenanceInterface::AddBackupAssetInfo(INT64 unitID, const CBackupAsset& saved)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    return m->GetJoinBackupAssetTable()->AddAssets(unitID, {saved});
}

int CDBMaintenanceInterface::AddBackupSpanDiscID(INT64 unitID, INT64 discID)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (IsReadOnly())
        return DB_READ_ONLY;
    const int status = m->GetBackupUnitTable()->SetSpanDiscID(unitID, discID);
    return status == DB_NOT_FOUND ? DB_NOTHING_TO_BACK_UP : status;
}

// ---- restore -------------------------------------------------------------------------------

int CDBMaintenanceInterface::GetRestoreAssets(const CDBIDVector& unitIDs, std::vector<CBackupAsset>& assets)
{
    CATALOG_TABLES_OR_RETURN(m);
    CollectionClass<CBackupAsset> saved;
    std::map<INT64, INT64> assetUnits;
    if (const int got = m->GetJoinBackupAssetTable()->GetRestoreAssets(unitIDs, saved, assetUnits); got != DB_OK)
        return got;
    // The volumes mounted now, by serial: where each local or removable
    // root is found today.
    std::map<CString, CString> mountBySerial;
    WCHAR drives[16384] = {};
    const DWORD length = GetLogicalDriveStringsW(16383, drives);
    for (const WCHAR* drive = drives; length > 0 && length < 16383 && *drive; drive += std::char_traits<char16_t>::length(drive) + 1)
    {
        const UINT type = GetDriveTypeW(drive);
        DWORD serial = 0;
        if ((type != DRIVE_FIXED && type != DRIVE_REMOVABLE) ||
            !GetVolumeInformationW(drive, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) || serial == 0)
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", unsigned(serial));
        CString mount(drive);
        if (mount.GetLength() > 1 && mount[mount.GetLength() - 1] == u'/')
            mount = mount.Left(mount.GetLength() - 1);
        mountBySerial.emplace(Widen(text), mount);
    }
    std::map<INT64, CString> rootNames;
    CDBFolderRootList roots;
    if (const int listed = m->GetFolderRootTable()->GetRootList(&roots, 0); listed != DB_OK)
        return listed;
    for (CDBFolderRootRec* root : roots.Items())
    {
        CString name = root->NAME;
        if (root->ROOT_TYPE == u"Local" || root->ROOT_TYPE == u"Removable")
        {
            name.Empty();
            for (const auto& [serial, mount] : mountBySerial)
                if (serial.CompareNoCase(root->DISC_ID) == 0 && root->DISC_ID != u"00000000")
                    name = mount;
        }
        rootNames[root->FOLD_RT_ID] = name;
    }
    std::map<INT64, std::pair<INT64, CString>> folders;
    const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_ISREADONLY | ASSET_ISHIDDEN, 0};
    for (CBackupAsset* item : saved.Items())
    {
        CBackupAsset restored = *item;
        CDBAssetRec asset;
        if (m->GetAssetTable()->GetRecordByID(item->ID, mask, CDBIDVector(), asset, 1) != DB_OK)
            restored.ID = 0;
        else
        {
            restored.ID = assetUnits[item->ID];
            restored.flags = 0;
            restored.secondPath = AssetPath(asset, rootNames, folders);
            if (asset.ISREADONLY == 1)
                restored.flags |= 1;
            if (asset.ISHIDDEN == 1)
                restored.flags |= 2;
        }
        assets.push_back(restored);
    }
    return DB_OK;
}

int CDBMaintenanceInterface::RestoreCatalog(const CString& restoredFolder)
{
    CATALOG_TABLES_OR_RETURN(m);
    if (const int mode = NeedsExclusive(); mode != DB_OK)
        return mode;
    std::string catalog = core->GetCatalogFolderA();
    while (catalog.size() > 1 && catalog.back() == '/')
        catalog.pop_back();
    std::string restored = Narrow(restoredFolder.GetString());
    while (restored.size() > 1 && restored.back() == '/')
        restored.pop_back();
    if (restored.empty())
        return DB_BAD_ARGUMENT;
    m->CloseAllTables();
    // The working folder: "Temp" beside the catalog, or "Temp1", "Temp2" ...
    const std::string parent = fs::path(catalog).parent_path().string();
    std::string working = parent + "/Temp";
    for (int n = 1; ::access(working.c_str(), F_OK) == 0; ++n)
        working = parent + "/Temp" + std::to_string(n);
    int status = DB_OK;
    if (::rename(catalog.c_str(), working.c_str()) != 0)
        status = core->SetSystemError();
    else if (::rename(restored.c_str(), catalog.c_str()) != 0)
    {
        status = core->SetSystemError();
        // The old catalog goes back under its name.
        ::rename(working.c_str(), catalog.c_str());
    }
    else
    {
        // The restored catalog is in place: the old one can go.
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(working, error))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove_all(working, error);
    }
    const int reopened = m->OpenAllTables(0);
    return status != DB_OK ? status : reopened;
}
