/*
 * Owns the table objects of a catalog and creates, opens and closes their files as one set. The
 * constructor puts each table in a slot; CreateCatalog makes the files, opens them, adds the first
 * rows and writes the version file. OpenAllTables either opens everything at once or opens the
 * configuration table and marks the rest as pending, in which case OpenPending sends a slot to
 * OpenOnFirstUse later. Thumbnail tables are kept apart, one for each definition record, and open
 * together. The manager also gathers change notices while tables are being optimized and queues
 * them as one at the end.
 */
#include "Common/catalog/TableManager.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/ConfigTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/UpdateNotif.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Texts of the first rows of a new catalog.
enum : UINT
{
    IDS_FILE_TYPE_1_NAME = 22500,
    IDS_FILE_TYPE_1_EXTENSIONS = 22501,
    IDS_FILE_TYPE_2_NAME = 22502,
    IDS_FILE_TYPE_2_EXTENSIONS = 22503,
    IDS_ASSET_TYPE_NAME = 22621,
    IDS_ASSET_TYPE_DESCRIPTION = 22622,
};

// LogLost uses these texts as printf formats with the table's alias as the single argument, so
// each needs exactly one %s.
const char kThumbLost[] =
    "Thumbnail Table %s is missing; it has been recreated as an empty table. All thumbnails in this table have been "
    "lost.";
const char kThumbCorrupt[] =
    "Thumbnail Table %s is corrupted; it has been recreated as an empty table. All thumbnails in this table have been "
    "lost.";
const char kDateInfoLost[] =
    "DateInfo Table %s is missing; it has been recreated as an empty table. All data in this table has been lost.";
const char kActivityLost[] =
    "Activity Table %s is missing; it has been recreated as an empty table. All data in this table has been lost.";
const char kJoinActivityLost[] = "JoinActivityAsset Table %s is missing; it has been recreated as an empty table. All "
                                 "data in this table has been lost.";
const char kJoinActivityPurged[] = "JoinActivityAsset Table %s must be purged since Activity table was newly created.";
} // namespace

// Any result but DB_FILE_BUSY ends the waiting, failures included, so a damaged table is not
// opened again at each use. OpenOnFirstUse has stored such a failure in the table by then.
void CDBManagedTable::OpenPending() const
{
    // A table another connection holds exclusively is tried again at the
    // next use: that connection may have let it go by then.
    pending = owner->OpenOnFirstUse(base) == DB_FILE_BUSY;
}

// The slot keeps a plain pointer next to the owning one; moving the unique_ptr leaves the object
// where it is, so base stays valid. The owner pointer ties the slot to this manager's address.
template <class T>
void CDBTableManager::Own(CDBManagedTablePtr<T>& slot, std::unique_ptr<T> table)
{
    slot.owner = this;
    slot.base = table.get();
    slot.stem = table->Stem();
    slot.table = std::move(table);
}

// Each slot has to be filled here, since Slots hands them out and its users follow base without a
// test.
CDBTableManager::CDBTableManager(CDBConnectionCore* core) : core(core)
{
    Own(asset, std::make_unique<CDBAssetTable>(core));
    Own(category, std::make_unique<CDBCategoryTable>(core));
    Own(categoryRoot, std::make_unique<CDBCategoryRootTable>(core));
    Own(folder, std::make_unique<CDBFolderTable>(core));
    Own(folderRoot, std::make_unique<CDBFolderRootTable>(core));
    Own(thumbDefn, std::make_unique<CDBThumbDefnTable>(core));
    Own(joinCategoryAsset, std::make_unique<CDBJoinCategoryAssetTable>(core));
    Own(fileType, std::make_unique<CDBFileTypeTable>(core));
    Own(assetType, std::make_unique<CDBAssetTypeTable>(core));
    Own(joinAssetTypeFileType, std::make_unique<CDBJoinAssetTypeFileTypeTable>(core));
    Own(lookupValueItem, std::make_unique<CDBLookupValueItemTable>(core));
    Own(fieldSetField, std::make_unique<CDBFieldSetFieldTable>(core));
    Own(lookupList, std::make_unique<CDBLookupListTable>(core));
    Own(lookupListItem, std::make_unique<CDBLookupListItemTable>(core));
    Own(joinFieldDefn, std::make_unique<CDBJoinFieldDefnTable>(core));
    Own(fieldSetDefn, std::make_unique<CDBFieldSetDefnTable>(core));
    Own(joinFieldSetFileType, std::make_unique<CDBJoinFieldSetFileTypeTable>(core));
    Own(config, std::make_unique<CDBConfigTable>(core));
    Own(backupAsset, std::make_unique<CDBBackupAssetTable>(core));
    Own(fieldSetTable, std::make_unique<CDBFieldSetTableTable>(core));
    Own(syncDevice, std::make_unique<CDBSyncDeviceTable>(core));
    Own(joinSyncDeviceAsset, std::make_unique<CDBJoinSyncDeviceAssetTable>(core));
    Own(backupRoot, std::make_unique<CDBBackupRootTable>(core));
    Own(backupUnit, std::make_unique<CDBBackupUnitTable>(core));
    Own(joinBackupAsset, std::make_unique<CDBJoinBackupAssetTable>(core));
    Own(ftsWord, std::make_unique<CDBFTSSearchWordTable>(core));
    Own(joinAssetFTSWord, std::make_unique<CDBJoinAssetFTSSearchWordTable>(core));
    Own(dateInfo, std::make_unique<CDBDateInfoTable>(core));
    Own(activity, std::make_unique<CDBActivityTable>(core));
    Own(joinActivityAsset, std::make_unique<CDBJoinActivityAssetTable>(core));
}

CDBTableManager::~CDBTableManager()
{
    // Reset by hand, the tables go in this order and not in the reverse order of their
    // declaration. The thumbnail collections are emptied last.
    category.reset();
    categoryRoot.reset();
    asset.reset();
    folder.reset();
    folderRoot.reset();
    thumbDefn.reset();
    joinCategoryAsset.reset();
    fileType.reset();
    assetType.reset();
    joinAssetTypeFileType.reset();
    lookupValueItem.reset();
    fieldSetField.reset();
    lookupList.reset();
    lookupListItem.reset();
    fieldSetTable.reset();
    joinFieldDefn.reset();
    fieldSetDefn.reset();
    joinFieldSetFileType.reset();
    config.reset();
    backupAsset.reset();
    syncDevice.reset();
    joinSyncDeviceAsset.reset();
    backupRoot.reset();
    backupUnit.reset();
    joinBackupAsset.reset();
    ftsWord.reset();
    joinAssetFTSWord.reset();
    dateInfo.reset();
    joinActivityAsset.reset();
    activity.reset();
    thumbDefinitions.RemoveAll();
    thumbTables.RemoveAll();
}

// The answer is in exists; the status is DB_OK in every case. A file that stat cannot reach for
// whatever reason counts as absent.
int CDBTableManager::CheckConfigExists(int& exists)
{
    // The file is what counts (a table that is damaged or busy still
    // exists): opening it here would open it twice, since a connection
    // opens it next.
    struct stat st;
    exists = config->IsOpen() || ::stat(config->TablePath(config->Stem(), "dbf").c_str(), &st) == 0 ? 1 : 0;
    return DB_OK;
}

// Stops at the first table that cannot be created and leaves the files made before it in place.
// The backupAsset table is not part of the set.
int CDBTableManager::CreateAllTables()
{
    CDBTableBase* order[] = {category.get(),       categoryRoot.get(),      folder.get(),
                             folderRoot.get(),     thumbDefn.get(),         joinCategoryAsset.get(),
                             fileType.get(),       assetType.get(),         joinAssetTypeFileType.get(),
                             lookupValueItem.get(), fieldSetField.get(),    lookupList.get(),
                             lookupListItem.get(), fieldSetTable.get(),     joinFieldDefn.get(),
                             fieldSetDefn.get(),   joinFieldSetFileType.get(), syncDevice.get(),
                             joinSyncDeviceAsset.get(), dateInfo.get(),     activity.get(),
                             joinActivityAsset.get(), config.get(),         asset.get(),
                             backupRoot.get(),     backupUnit.get(),        joinBackupAsset.get(),
                             ftsWord.get(),        joinAssetFTSWord.get()};
    for (CDBTableBase* table : order)
        if (const int status = table->Create(); status != DB_OK)
            return status;
    return DB_OK;
}

// Gives a new catalog one asset type and two file types, and joins the first file type to the
// asset type.
int CDBTableManager::AddDefaultTypes()
{
    CDBAssetTypeRec assetTypeRecord;
    assetTypeRecord.NAME = LoadCatalogString(IDS_ASSET_TYPE_NAME);
    assetTypeRecord.DESCR = LoadCatalogString(IDS_ASSET_TYPE_DESCRIPTION);
    if (const int status = assetType->AddRecord(assetTypeRecord); status != DB_OK)
        return status;
    CDBFileTypeRec first;
    first.NAME = LoadCatalogString(IDS_FILE_TYPE_1_NAME);
    first.EXT_LIST = LoadCatalogString(IDS_FILE_TYPE_1_EXTENSIONS);
    if (const int status = fileType->AddRecord(first); status != DB_OK)
        return status;
    // The join takes its two IDs from the records above, so both have to be added before it.
    INT64 joinID = 0;
    if (const int status = joinAssetTypeFileType->AddRecord(first.FILE_TP_ID, assetTypeRecord.ASST_TP_ID, joinID);
        status != DB_OK)
        return status;
    // The second file type gets no join to the asset type.
    CDBFileTypeRec second;
    second.NAME = LoadCatalogString(IDS_FILE_TYPE_2_NAME);
    second.EXT_LIST = LoadCatalogString(IDS_FILE_TYPE_2_EXTENSIONS);
    return fileType->AddRecord(second);
}

// Each step runs only if those before it succeeded, and the first failure is returned without
// undoing anything. The tables must be open before rows can be added, and the version file comes
// last, so it is written only for a catalog that got its first rows.
int CDBTableManager::CreateCatalog()
{
    if (!core || !core->GetCode4())
        return DB_NOT_CONNECTED;
    int status = CreateAllTables();
    if (status == DB_OK)
        status = OpenAllTables(0);
    if (status == DB_OK)
        status = config->AddDefaultRecords();
    if (status == DB_OK)
        status = AddDefaultTypes();
    if (status == DB_OK)
        status = lookupListItem->AddDefaultRecords();
    // The null folder picks the overload that writes the present version into this catalog's own
    // folder.
    if (status == DB_OK)
        status = WriteVersionFile(nullptr);
    return status;
}

// The entry carries DB_FILE_MISSING as a warning for corrupted and purged tables too; only the
// text tells them apart. Text beyond 511 characters is cut off.
void CDBTableManager::LogLost(const char* message, const char* alias)
{
    char line[512];
    std::snprintf(line, sizeof line, message, alias);
    CDBConnectionCore::LogDBError(core->GetCode4(), DB_FILE_MISSING, CDBConnectionCore::SEVERITY_WARNING,
                                  Widen(line).GetString());
}

// Only a missing file leads to a new table. Any other failure, such as a busy file, goes back
// unchanged, so a table that still has its data is not replaced by an empty one.
int CDBTableManager::OpenOrRecreate(CDBTableBase* table, int flag, const char* message, bool& recreated)
{
    recreated = false;
    int status = table->Open(flag);
    if (status != DB_FILE_MISSING)
        return status;
    if ((status = table->Create()) != DB_OK)
        return status;
    // The table was made a moment ago, so it is opened with 0 and not with the caller's flag.
    if ((status = table->Open(0)) != DB_OK)
        return status;
    // Set only once the new table is open; callers rely on it to decide whether dependent rows
    // must go.
    recreated = true;
    LogLost(message, table->Alias());
    return DB_OK;
}

// Reads the thumbnail definitions and opens one table for each, adding the default definitions if
// there are none. It can be called again: the list is read anew, and table objects that exist
// already are closed and reopened.
int CDBTableManager::OpenThumbTables(int flag)
{
    thumbDefn->Open(flag);
    thumbDefinitions.RemoveAll();
    int status = thumbDefn->GetRecordList(thumbDefinitions);
    // A definition table that cannot be read is an error, not "no definitions".
    if (status != DB_OK)
        return status;
    // The tables of definitions added here are new, not lost: no warning.
    bool fresh = false;
    if (thumbDefinitions.GetCount() == 0)
    {
        fresh = true;
        if ((status = thumbDefn->AddDefaultRecords()) != DB_OK)
            return status;
        // Read again so that the list holds the default records just added; the loop below works
        // from the list alone.
        if ((status = thumbDefn->GetRecordList(thumbDefinitions)) != DB_OK)
            return status;
    }
    for (CDBThumbDefnRec* definition : thumbDefinitions.Items())
    {
        // The object is looked up by definition ID first, so a pointer handed out by GetThumbTable
        // still names the same table after a reopen.
        CDBThumbTable* table = thumbTables.Find(definition->THM_DEF_ID);
        if (!table)
        {
            table = new CDBThumbTable(core);
            thumbTables.Add(definition->THM_DEF_ID, table);
        }
        if (table->IsOpen())
            table->Close();
        status = table->OpenForDefinition(definition->THM_DEF_ID, flag);
        // Thumbnail tables are replaced even when the file is there but beyond repair, which
        // OpenOrRecreate does not do for the other tables.
        if (status == DB_FILE_MISSING || status == DB_CANNOT_REPAIR)
        {
            // Chosen now, because the next call overwrites the status it depends on.
            const char* message = status == DB_FILE_MISSING ? kThumbLost : kThumbCorrupt;
            if ((status = table->CreateForDefinition(definition->THM_DEF_ID)) != DB_OK)
                return status;
            if ((status = table->OpenForDefinition(definition->THM_DEF_ID, 0)) != DB_OK)
                return status;
            if (!fresh)
                LogLost(message, table->Alias());
        }
        else if (status != DB_OK)
            return status;
    }
    return DB_OK;
}

// The list that opening, closing and the file check walk through. It leaves out backupAsset, which
// OpenTables and CloseAllTables handle on their own. CreateAllTables and OpenEveryTable spell out
// their own lists, so a new table has to be entered there as well.
std::vector<CDBManagedTable*> CDBTableManager::Slots()
{
    return {&config,         &category,          &categoryRoot,      &folder,           &folderRoot,
            &thumbDefn,      &joinCategoryAsset, &syncDevice,        &joinSyncDeviceAsset, &fileType,
            &assetType,      &joinAssetTypeFileType, &lookupValueItem, &fieldSetField,    &lookupList,
            &lookupListItem, &fieldSetTable,     &joinFieldDefn,     &fieldSetDefn,     &joinFieldSetFileType,
            &dateInfo,       &activity,          &joinActivityAsset, &asset,            &backupRoot,
            &backupUnit,     &joinBackupAsset,   &joinAssetFTSWord,  &ftsWord};
}

// True only if the folder can be read and holds every expected file. A false answer makes
// OpenAllTables open everything at once, so that a lost table is found then and not at some later
// use.
bool CDBTableManager::EveryTableFileThere()
{
    // One look at the folder instead of one per file: the names it holds.
    DIR* dir = ::opendir(core->GetCatalogFolderA().c_str());
    if (!dir)
        return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    // The binary search below needs sorted names. It compares them exactly, so Config.DBF does not
    // stand for Config.dbf.
    std::sort(names.begin(), names.end());
    const auto there = [&](const char* stem) {
        return std::binary_search(names.begin(), names.end(), std::string(stem) + ".dbf");
    };
    for (CDBManagedTable* slot : Slots())
        if (!there(slot->stem))
            return false;
    // The side tables the Asset table opens with itself.
    for (const char* stem : kSideTableNames)
        if (!there(stem))
            return false;
    return true;
}

// Opening is put off only with flag 0, in shared or read-only mode and with all files present; any
// other case goes through OpenEveryTable. When it is put off, DB_OK speaks for the configuration
// table alone, and trouble with another table shows at its first use.
int CDBTableManager::OpenAllTables(int flag)
{
    const int mode = core->GetAccessMode();
    const bool shared = mode == CDBConnectionCore::ACCESS_SHARED || mode == CDBConnectionCore::ACCESS_READ_ONLY;
    if (flag != 0 || !shared || !EveryTableFileThere())
        return OpenEveryTable(flag);
    // The version check needs the configuration table; the rest open on
    // first use.
    if (const int status = config.raw()->Open(flag); status != DB_OK)
        return status;
    openFlag = flag;
    // A table that is open already, as the configuration table is by now, must not wait for
    // another open.
    for (CDBManagedTable* slot : Slots())
        slot->pending = !slot->base->IsOpen();
    thumbsPending = true;
    return DB_OK;
}

// Applies the same rules as OpenEveryTable, but to one table: DateInfo, Activity and
// JoinActivityAsset are made anew when missing, and others just report their failure. The
// definition table brings all thumbnail tables with it; its DB_OK says nothing about success,
// since OpenThumbsOnFirstUse keeps a failure in the table.
int CDBTableManager::OpenOnFirstUse(CDBTableBase* table)
{
    if (table == thumbDefn.raw())
    {
        OpenThumbsOnFirstUse();
        return DB_OK;
    }
    int status = DB_OK;
    bool recreated = false;
    if (table == dateInfo.raw())
        status = OpenOrRecreate(table, openFlag, kDateInfoLost, recreated);
    else if (table == activity.raw())
    {
        status = OpenOrRecreate(table, openFlag, kActivityLost, recreated);
        // The joins of a new activity table name activities that are gone.
        if (status == DB_OK && recreated)
            if (CDBTableBase* joins = joinActivityAsset.get(); joins->IsOpen() && !joinActivityRecreated)
            {
                // A purge that fails becomes the status of the Activity table, which is then
                // closed below, so that it is not used next to joins that belong to other
                // activities.
                if (const int purged = joins->DeleteAllRecords(); purged == DB_OK)
                    LogLost(kJoinActivityPurged, joins->Alias());
                else
                    status = purged;
            }
    }
    else if (table == joinActivityAsset.raw())
    {
        status = OpenOrRecreate(table, openFlag, kJoinActivityLost, recreated);
        joinActivityRecreated = recreated;
    }
    else
        status = table->Open(openFlag);
    if (status != DB_OK)
    {
        // A table a failed repair left open is not open to its callers.
        table->Close();
        // OpenPending looks at the returned status only for DB_FILE_BUSY, so the table itself has
        // to remember why it is not open.
        table->KeepOpenFailure(status);
    }
    return status;
}

// Both marks are cleared before the work starts. OpenThumbTables uses the thumbDefn slot, and a
// slot still pending leads back here through OpenPending and OpenOnFirstUse. It also means that a
// failed attempt is not repeated by the getters below.
void CDBTableManager::OpenThumbsOnFirstUse()
{
    thumbsPending = false;
    thumbDefn.pending = false;
    if (const int status = OpenThumbTables(openFlag); status != DB_OK)
        thumbDefn.raw()->KeepOpenFailure(status);
}

// Returns null when no table belongs to the ID. The first call to any of these thumbnail getters
// opens all thumbnail tables, so it can take much longer than later ones.
CDBThumbTable* CDBTableManager::GetThumbTable(INT64 definitionID)
{
    if (thumbsPending)
        OpenThumbsOnFirstUse();
    return thumbTables.Find(definitionID);
}

CollectionClass<CDBThumbTable>& CDBTableManager::GetThumbTables()
{
    if (thumbsPending)
        OpenThumbsOnFirstUse();
    return thumbTables;
}

CollectionClass<CDBThumbDefnRec>& CDBTableManager::GetThumbDefinitions()
{
    if (thumbsPending)
        OpenThumbsOnFirstUse();
    return thumbDefinitions;
}

// A failed open is not reported here; it is kept in the table that is returned.
CDBThumbDefnTable* CDBTableManager::GetThumbDefnTable()
{
    if (thumbsPending)
        OpenThumbsOnFirstUse();
    return thumbDefn.raw();
}

// Goes through base and raw(), so asking which tables are open does not open those still waiting.
std::vector<CDBTableBase*> CDBTableManager::OpenTables()
{
    std::vector<CDBTableBase*> open;
    for (CDBManagedTable* slot : Slots())
        if (slot->base->IsOpen())
            open.push_back(slot->base);
    if (backupAsset.raw()->IsOpen())
        open.push_back(backupAsset.raw());
    for (CDBThumbTable* table : thumbTables.Items())
        if (table->IsOpen())
            open.push_back(table);
    return open;
}

// Opens the whole set and stops at the first failure, leaving the tables before it open. The
// thumbnail tables can only follow their definitions, and Activity comes before its joins because
// a new Activity table decides what happens to them.
int CDBTableManager::OpenEveryTable(int flag)
{
    auto openAll = [flag](std::initializer_list<CDBTableBase*> tables) {
        for (CDBTableBase* table : tables)
            if (const int status = table->Open(flag); status != DB_OK)
                return status;
        // The lambda's return type is deduced, so the cast keeps this return an int like the one
        // above.
        return int(DB_OK);
    };
    int status = openAll({config.get(), category.get(), categoryRoot.get(), folder.get(), folderRoot.get()});
    if (status != DB_OK)
        return status;
    if ((status = OpenThumbTables(flag)) != DB_OK)
        return status;
    status = openAll({joinCategoryAsset.get(), syncDevice.get(), joinSyncDeviceAsset.get(), fileType.get(),
                      assetType.get(), joinAssetTypeFileType.get(), lookupValueItem.get(), fieldSetField.get(),
                      lookupList.get(), lookupListItem.get(), fieldSetTable.get(), joinFieldDefn.get(),
                      fieldSetDefn.get(), joinFieldSetFileType.get()});
    if (status != DB_OK)
        return status;
    bool recreated = false;
    if ((status = OpenOrRecreate(dateInfo.get(), flag, kDateInfoLost, recreated)) != DB_OK)
        return status;
    bool activityNew = false;
    if ((status = OpenOrRecreate(activity.get(), flag, kActivityLost, activityNew)) != DB_OK)
        return status;
    if ((status = OpenOrRecreate(joinActivityAsset.get(), flag, kJoinActivityLost, recreated)) != DB_OK)
        return status;
    // By now recreated speaks of the join table, since the last call overwrote the answer for
    // DateInfo. A join table that was just recreated has no rows to purge.
    if (activityNew && !recreated)
    {
        if ((status = joinActivityAsset->DeleteAllRecords()) != DB_OK)
            return status;
        LogLost(kJoinActivityPurged, joinActivityAsset->Alias());
    }
    return openAll({asset.get(), backupRoot.get(), backupUnit.get(), joinBackupAsset.get(), joinAssetFTSWord.get(),
                    ftsWord.get()});
}

// Closes the files but keeps the table objects, so the same objects can be opened again.
int CDBTableManager::CloseAllTables()
{
    if (!core || !core->GetCode4())
        return DB_NOT_CONNECTED;
    // Tables still waiting for their first use stay closed.
    thumbsPending = false;
    for (CDBManagedTable* slot : Slots())
    {
        // Left set, the mark would let the next use open a table that has just been closed.
        slot->pending = false;
        slot->base->Close();
    }
    backupAsset.raw()->Close();
    for (CDBThumbTable* table : thumbTables.Items())
        table->Close();
    // The definitions are read again by the next OpenThumbTables.
    thumbDefinitions.RemoveAll();
    return DB_OK;
}

// Writes three numbers of four bytes each, lowest byte first whatever the machine's own order.
// Version 1, 4, 0 becomes 01 00 00 00 04 00 00 00 00 00 00 00. An existing file is replaced.
int CDBTableManager::WriteVersionFile(int major, int minor, int patch)
{
    const std::string path = core->GetCatalogFolderA() + "ver.bin";
    const std::int32_t values[3] = {major, minor, patch};
    unsigned char bytes[12];
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(std::uint32_t(values[i]) >> (8 * b));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return core->SetSystemError();
    const bool written = ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    // The close below may change errno, so the reason for a failed write is put aside first.
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
    {
        // If the write went well, the failure came from close and errno already holds its reason.
        errno = written ? errno : saved;
        return core->SetSystemError();
    }
    return DB_OK;
}

// A null folder means the catalog's own; otherwise the file goes to the given folder, with a slash
// added where needed: "/cat" and "/cat/" both give "/cat/ver.bin".
int CDBTableManager::WriteVersionFile(const char* folder)
{
    if (!folder)
        return WriteVersionFile(CATALOG_VERSION_MAJOR, CATALOG_VERSION_MINOR, CATALOG_VERSION_PATCH);
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += "ver.bin";
    // The same twelve bytes as in the other overload, but each number fills just the lowest byte
    // of its group and so must lie between 0 and 255.
    const unsigned char bytes[12] = {CATALOG_VERSION_MAJOR, 0, 0, 0, CATALOG_VERSION_MINOR, 0, 0, 0,
                                     CATALOG_VERSION_PATCH, 0, 0, 0};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return core->SetSystemError();
    const bool written = ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    const bool closed = ::close(fd) == 0;
    return written && closed ? DB_OK : core->SetSystemError();
}

// Reads the version from the first Config record of any folder, with a CODE4 of its own that is
// separate from the manager's connection. The result is a code, not the version: 0 stands for an
// unknown version and also for a table that is missing or empty.
int CDBTableManager::ProbeCatalogVersion(const std::string& folder)
{
    CODE4 probe;
    code4init(&probe);
    // A folder without this table is an ordinary answer here, so a failed open should not raise an
    // error message. Read-only keeps the probe from changing the catalog it looks at.
    probe.errOpen = 0;
    probe.readOnly = 1;
    DATA4* table = d4open(&probe, (folder + "/Config.dbf").c_str());
    int answer = 0;
    if (table && d4top(table) == r4success)
    {
        const int major = f4int(d4field(table, "MAJOR_VER"));
        const int minor = f4int(d4field(table, "MINOR_VER"));
        if (major == 0)
            answer = 3;
        else if (major == 1)
            answer = minor == 0 ? 4 : minor == 2 ? 5 : minor == 3 ? 7 : minor == 4 ? 8 : 0;
    }
    // This closes the probe's table as well, so the values had to be read before it.
    code4initUndo(&probe);
    return answer;
}

int CDBTableManager::IsDiscCatalog(const std::string& folder)
{
    CODE4 probe;
    code4init(&probe);
    probe.errOpen = 0;
    probe.readOnly = 1;
    DATA4* table = d4open(&probe, (folder + "/FolderRoot.dbf").c_str());
    int answer = 0;
    // rfind with position 0 tests only the start of the text: "CD_1" answers 1, while "ACD" and
    // "cd" answer 0.
    if (table && d4top(table) == r4success)
        answer = f4strTrim(d4field(table, "NAME")).rfind("CD", 0) == 0 ? 1 : 0;
    // The probe's tables are closed in every case.
    code4initUndo(&probe);
    return answer;
}

// Turns the flags into tables; flags can be combined, and no table belongs to two groups.
// StartTableOptimization and EndTableOptimization each build the list from their own argument, so
// both calls need the same flags.
std::vector<CDBTableBase*> CDBTableManager::OptimizationGroups(int flags) const
{
    std::vector<CDBTableBase*> tables;
    if (flags & CDBConnectionCore::OPTIMIZE_ASSETS)
        tables.insert(tables.end(), {asset.get(), lookupValueItem.get(), ftsWord.get(), joinAssetFTSWord.get()});
    if (flags & CDBConnectionCore::OPTIMIZE_FOLDERS)
        tables.push_back(folder.get());
    if (flags & CDBConnectionCore::OPTIMIZE_CATEGORIES)
        tables.insert(tables.end(), {category.get(), joinCategoryAsset.get()});
    return tables;
}

int CDBTableManager::StartTableOptimization(int flags)
{
    // The flag asks to keep row locks, so its meaning is turned round: without it, lockAll is 1.
    const int lockAll = (flags & CDBConnectionCore::OPTIMIZE_KEEP_ROW_LOCKS) ? 0 : 1;
    std::vector<CDBTableBase*> started;
    for (CDBTableBase* table : OptimizationGroups(flags))
    {
        const int status = table->StartOptimization(lockAll);
        if (status != DB_OK)
        {
            // No table stays buffered or locked when one cannot start.
            for (CDBTableBase* done : started)
                done->AbandonOptimization();
            return status;
        }
        started.push_back(table);
    }
    // Created only after every table has started. From here on NotifyChange collects into this
    // object while the connection is optimizing. It is the manager's own member, unrelated to the
    // pending mark of a slot.
    pending = std::make_unique<CDBUpdateNotif>(core->GetCatalogFolder());
    return DB_OK;
}

// Goes on after a failure so that each table gets its EndOptimization call, and returns the first
// failure it met.
int CDBTableManager::EndTableOptimization(int flags)
{
    int first = DB_OK;
    for (CDBTableBase* table : OptimizationGroups(flags))
        if (const int status = table->EndOptimization(); status != DB_OK && first == DB_OK)
            first = status;
    if (first == DB_OK && pending)
    {
        // An empty mask means nothing was changed, so there is nothing to announce. Otherwise
        // release passes the object to the queue, and the reset below finds a null pointer.
        if (pending->GetMask())
            CDBUpdateNotifQueue::Instance().Add(pending.release());
        pending.reset();
    }
    return first;
}

// Drops the change when notices are suppressed, merges it into the collected one during an
// optimization, or queues it at once. The result is 1 in all three cases, so it does not tell
// which happened.
int CDBTableManager::NotifyChange(DWORD mask, int value)
{
    if (core->IsNotificationSuppressed())
        return 1;
    if (core->IsOptimizing() && pending)
    {
        pending->AddMask(mask);
        pending->SetValue(value);
        return 1;
    }
    // Outside an optimization a change with mask 0 names nothing that changed and is not queued,
    // even if it carries a value.
    if (mask)
    {
        auto* notification = new CDBUpdateNotif(core->GetCatalogFolder());
        notification->SetMask(mask);
        notification->SetValue(value);
        CDBUpdateNotifQueue::Instance().Add(notification);
    }
    return 1;
}

// Finds the keyword field by its display name once and answers from the kept ID afterwards. On
// failure fieldID is left as it was.
int CDBTableManager::GetKeywordFieldID(INT64& fieldID)
{
    enum : UINT { IDS_KEYWORDS = 22654 };
    // Zero means "not looked up yet". A failed search leaves it at zero, so the next call tries
    // again.
    if (!keywordFieldID)
    {
        CDBFieldSetFieldRec record;
        if (const int status = fieldSetField->GetRecordByDisplayName(LoadCatalogString(IDS_KEYWORDS), record);
            status != DB_OK)
            return status;
        keywordFieldID = record.FLD_SET_ID;
    }
    fieldID = keywordFieldID;
    return DB_OK;
}
