// The catalog-wide runs of the table manager: pack, memo compression,
// reindexing, thumbnail compaction, export copies and merges of another
// catalog. Each visits the tables in a fixed order and stops at the first
// table that does not answer 1013.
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
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Profile.h"
#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

namespace
{
// Language texts of the runs.
enum : UINT
{
    IDS_OPTIMIZED = 22512,
    IDS_COMPACTING_THUMBNAILS = 22749,
};

// The range of the runs that visit every table once: the tables besides the
// thumbnail tables.
constexpr int kTableSteps = 39;
// Base of the range in MergeCatalog, which adds the number of thumbnail tables to it.
constexpr int kMergeSteps = 31;

// Accepts a null progress, so the runs can call it without a test of their own.
void Begin(IProgress* progress, int start, int end)
{
    if (progress)
        progress->Begin(nullptr, start, end, 1, nullptr, TRUE);
}

// "<operation>,<text>" as the current line; false when the progress refused it.
bool SetLine(IProgress* progress, int operation, UINT textID)
{
    if (!progress)
        return true;
    CString line;
    // The loaded string is a temporary that lives until Format returns, so its pointer must not be
    // kept beyond this statement.
    line.Format(u"%d,%s", operation, LoadCatalogString(textID).GetString());
    return progress->SetMessage(line.GetString()) != FALSE;
}

// Every step of a run until the first that does not answer 1013.
int RunSteps(std::initializer_list<std::function<int()>> steps)
{
    // The steps are closures, so a table is not touched before the steps ahead of it have
    // succeeded. Their order in the list is the order of the run.
    for (const auto& step : steps)
        if (const int status = step(); status != DB_OK)
            return status;
    return DB_OK;
}

// The destination of a copy: the folder without its last "/", created with
// its parents.
int MakeDestination(CDBConnectionCore* core, const char* folder)
{
    // A null folder is treated like an empty one and ends in ENOENT below.
    std::string path = folder ? folder : "";
    // "/a/b//" becomes "/a/b", while the root "/" keeps its slash because the loop stops at one
    // character.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
    {
        errno = ENOENT;
        return core->SetSystemError();
    }
    // With an error code passed in, create_directories reports a failure there and does not throw.
    // A folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
    {
        // SetSystemError takes no argument, so the cause is left in errno for it, as for the empty
        // path above.
        errno = error.value();
        return core->SetSystemError();
    }
    return DB_OK;
}

// The engine's memo creation switch on for the copies of a run, then off.
class MemoSwitch
{
public:
    // Switches memo creation on for as long as the object lives. The destructor sets 0 and not the
    // value found here, so two of these must not be nested: the inner one would switch it off for
    // the outer.
    explicit MemoSwitch(CODE4* code) : code(code) { code->memoCreate = 1; }
    ~MemoSwitch() { code->memoCreate = 0; }
    // A copy would switch memo creation off when it is destroyed, while the original is still in
    // use.
    MemoSwitch(const MemoSwitch&) = delete;
    MemoSwitch& operator=(const MemoSwitch&) = delete;

private:
    // Borrowed, not owned; it has to outlive this object.
    CODE4* code;
};
} // namespace

// Closes a run whose tables have all succeeded. A progress that refuses the last line still turns
// the result into DB_CANCELLED, although the work is done, and Complete is then not called.
int CDBTableManager::FinishRun(int operation, IProgress* progress)
{
    if (!progress)
        return DB_OK;
    if (!SetLine(progress, operation, IDS_OPTIMIZED))
        return DB_CANCELLED;
    progress->Complete();
    return DB_OK;
}

// The thumbnail tables are left out, so the range needs no share for them; CompactThumbTables
// takes care of those.
int CDBTableManager::PackAllTables(int operation, IProgress* progress)
{
    Begin(progress, 0, kTableSteps);
    CDBTableBase* order[] = {asset.get(),          category.get(),          categoryRoot.get(),
                             folder.get(),         folderRoot.get(),        thumbDefn.get(),
                             dateInfo.get(),       activity.get(),          joinActivityAsset.get(),
                             joinCategoryAsset.get(), syncDevice.get(),     joinSyncDeviceAsset.get(),
                             fileType.get(),       assetType.get(),         joinAssetTypeFileType.get(),
                             lookupValueItem.get(), fieldSetField.get(),    lookupList.get(),
                             lookupListItem.get(), joinFieldDefn.get(),     fieldSetDefn.get(),
                             joinFieldSetFileType.get(), fieldSetTable.get(), backupRoot.get(),
                             backupUnit.get(),     joinBackupAsset.get(),   ftsWord.get(),
                             joinAssetFTSWord.get(), config.get()};
    for (CDBTableBase* table : order)
        if (const int status = table->Pack(operation, progress); status != DB_OK)
            return status;
    return FinishRun(operation, progress);
}

// Visits just the tables listed here, so a table that is given a memo field later has to be added
// to the list.
int CDBTableManager::CompressAllMemos(int operation, IProgress* progress)
{
    Begin(progress, 0, 19);
    CDBTableBase* order[] = {asset.get(),    backupRoot.get(),        backupUnit.get(),
                             joinBackupAsset.get(), syncDevice.get(), dateInfo.get(),
                             activity.get(), joinActivityAsset.get(), joinSyncDeviceAsset.get()};
    for (CDBTableBase* table : order)
        if (const int status = table->CompressMemo(operation, progress); status != DB_OK)
            return status;
    return FinishRun(operation, progress);
}

int CDBTableManager::ReindexAllTables(int operation, IProgress* progress)
{
    // Unlike packing, this run includes the thumbnail tables: with 3 of them the range goes from 0
    // to 42.
    Begin(progress, 0, int(GetThumbTables().GetCount()) + kTableSteps);
    // A vector and not an array, because the number of thumbnail tables is known only at run time.
    // They go in after the folder tables.
    std::vector<CDBTableBase*> order = {asset.get(), category.get(), categoryRoot.get(), folder.get(),
                                        folderRoot.get()};
    for (CDBThumbTable* table : GetThumbTables().Items())
        order.push_back(table);
    order.insert(order.end(),
                 {thumbDefn.get(), dateInfo.get(), activity.get(), joinActivityAsset.get(), joinCategoryAsset.get(),
                  syncDevice.get(), joinSyncDeviceAsset.get(), fileType.get(), assetType.get(),
                  joinAssetTypeFileType.get(), lookupValueItem.get(), fieldSetField.get(), lookupList.get(),
                  lookupListItem.get(), joinFieldDefn.get(), fieldSetDefn.get(), joinFieldSetFileType.get(),
                  fieldSetTable.get(), backupRoot.get(), backupUnit.get(), joinBackupAsset.get(), ftsWord.get(),
                  joinAssetFTSWord.get(), config.get()});
    for (CDBTableBase* table : order)
        if (const int status = table->Reindex(operation, progress); status != DB_OK)
            return status;
    return FinishRun(operation, progress);
}

int CDBTableManager::CompactThumbTables(int operation, IProgress* progress)
{
    // Each table's own steps: its rows and a dozen more.
    constexpr int kStepsPerTable = 12;
    // The range serves the display alone, so without a progress the rows are not counted.
    if (progress)
    {
        int range = 0;
        // A closed table adds only its fixed 12 steps. An open one with 500 rows and a closed one
        // make 512 + 12 = 524.
        for (CDBThumbTable* table : GetThumbTables().Items())
            range += (table->IsOpen() ? int(d4recCount(table->GetData())) : 0) + kStepsPerTable;
        Begin(progress, 0, range);
        // Asked before the first table is compacted, so a refusal here leaves the tables
        // untouched.
        if (!SetLine(progress, operation, IDS_COMPACTING_THUMBNAILS))
            return DB_CANCELLED;
    }
    for (CDBThumbTable* table : GetThumbTables().Items())
        if (const int status = table->Compact(progress); status != DB_OK)
            return status;
    return FinishRun(operation, progress);
}

// Copies the catalog to the target folder. With selective set, the folder, thumbnail, category
// link and lookup value steps are skipped, and the assets go through ExportAssets with the
// selection. Without it, mode, selection and count are not used.
int CDBTableManager::ExportCatalogCopy(int mode, const char* target, const INT64* selection, int count,
                                       int selective, const CString& myDocuments, const CString& desktop,
                                       IProgress* progress)
{
    // A null or empty target ends here, so the code below can rely on a path.
    if (const int made = MakeDestination(core, target); made != DB_OK)
        return made;
    Begin(progress, 0, int(GetThumbTables().GetCount()) + kTableSteps);
    int status = DB_OK;
    {
        // The enclosing block ends the switch before the ini file is written.
        MemoSwitch memo(core->GetCode4());
        const auto copy = [&](CDBTableBase* table) {
            // Captures by value because table is a parameter of the outer lambda and would be gone
            // by the time the step runs.
            return [=] { return table->CopyToFolder(target, nullptr, progress, 0); };
        };
        const auto structure = [&](CDBTableBase* table) {
            // Differs from copy only in the last argument, 1 and not 0. It is used for the device,
            // backup and word tables.
            return [=] { return table->CopyToFolder(target, nullptr, progress, 1); };
        };
        const auto unlessSelective = [&](std::function<int()> step) {
            // A skipped step answers DB_OK, so the run goes on with the next one.
            return [=] { return selective ? int(DB_OK) : step(); };
        };
        const auto thumbs = [&] {
            for (CDBThumbTable* table : GetThumbTables().Items())
                if (const int copied = table->CopyToFolder(target, nullptr, progress, 0); copied != DB_OK)
                    return copied;
            // The cast gives this return the same type as the one in the loop, which a lambda
            // without a declared result type needs.
            return int(DB_OK);
        };
        const auto assets = [&] {
            if (selective)
                return asset->ExportAssets(target, mode, selection, count, progress);
            return asset->CopyToFolderWithSideTables(target, nullptr, progress);
        };
        status = RunSteps({copy(config.get()), copy(categoryRoot.get()), copy(category.get()),
                           unlessSelective(copy(folderRoot.get())), unlessSelective(copy(this->folder.get())),
                           copy(thumbDefn.get()), unlessSelective(thumbs), copy(fileType.get()),
                           copy(assetType.get()), unlessSelective(copy(joinCategoryAsset.get())),
                           structure(joinSyncDeviceAsset.get()), structure(syncDevice.get()),
                           copy(joinAssetTypeFileType.get()), copy(fieldSetField.get()), copy(lookupList.get()),
                           copy(lookupListItem.get()), copy(joinFieldDefn.get()), copy(fieldSetDefn.get()),
                           copy(joinFieldSetFileType.get()), copy(dateInfo.get()), copy(activity.get()),
                           copy(joinActivityAsset.get()), unlessSelective(copy(lookupValueItem.get())),
                           copy(fieldSetTable.get()), structure(backupRoot.get()), structure(backupUnit.get()),
                           structure(joinBackupAsset.get()), structure(joinAssetFTSWord.get()),
                           structure(ftsWord.get()), assets});
    }
    // The paths the copy's documents and desktop folders were, for a later merge.
    std::string info = target;
    // Works on the target as it was passed in: "/x/y" and "/x/y/" both lead to
    // "/x/y/ExportInfo.ini".
    if (info.empty() || info.back() != '/')
        info += '/';
    const CString infoPath = Widen(info + "ExportInfo.ini");
    // Written even after a failed copy. The second entry is not tried when the first one fails.
    const BOOL written =
        ::WritePrivateProfileStringW(u"ExportInfo", u"MyDocuments", myDocuments.GetString(), infoPath.GetString()) &&
        ::WritePrivateProfileStringW(u"ExportInfo", u"Desktop", desktop.GetString(), infoPath.GetString());
    // A failure of the copies comes first; the ini file's error is reported only when they all
    // succeeded.
    if (status == DB_OK && !written)
        status = core->SetSystemError();
    return status;
}

// Category tables and assets go through methods of their own, which take excludedRoot. The folder,
// thumbnail, category link and lookup value tables are not among the steps, the same ones a
// selective export skips.
int CDBTableManager::BackupCatalogTables(const char* target, int mode, INT64 excludedRoot, IProgress* progress)
{
    if (const int made = MakeDestination(core, target); made != DB_OK)
        return made;
    Begin(progress, 0, int(GetThumbTables().GetCount()) + kTableSteps);
    // Lives until the method returns, so memo creation stays on while RunSteps works through the
    // list.
    MemoSwitch memo(core->GetCode4());
    const auto copy = [&](CDBTableBase* table) {
        // Hands mode to each table, which the plain copies of ExportCatalogCopy do not.
        return [=] { return table->BackupToFolder(target, mode, nullptr, progress, 0); };
    };
    const auto structure = [&](CDBTableBase* table) {
        return [=] { return table->BackupToFolder(target, mode, nullptr, progress, 1); };
    };
    // The steps that capture by reference can do so because RunSteps finishes them all before this
    // method returns.
    return RunSteps(
        {copy(config.get()),
         [&] { return categoryRoot->BackupToFolderWithoutRoot(target, mode, excludedRoot, nullptr, progress); },
         [&] { return category->BackupToFolderWithoutRoot(target, mode, excludedRoot, nullptr, progress); },
         copy(thumbDefn.get()), copy(dateInfo.get()), copy(activity.get()), copy(joinActivityAsset.get()),
         copy(fileType.get()), copy(assetType.get()), structure(joinSyncDeviceAsset.get()),
         structure(syncDevice.get()), copy(joinAssetTypeFileType.get()), copy(fieldSetField.get()),
         copy(lookupList.get()), copy(lookupListItem.get()), copy(joinFieldDefn.get()), copy(fieldSetDefn.get()),
         copy(joinFieldSetFileType.get()), copy(fieldSetTable.get()), structure(backupRoot.get()),
         structure(backupUnit.get()), structure(joinBackupAsset.get()), structure(ftsWord.get()),
         structure(joinAssetFTSWord.get()),
         [&] { return asset->ExportBackupAssets(target, mode, excludedRoot, nullptr, progress); }});
}

// Merges the tables of another open catalog into this one. The caller keeps the other connection
// and must leave it open until the merge returns.
int CDBTableManager::MergeCatalog(CDBConnectionCore* other, int mode, const CDBFolderRootRec* mergeRoot,
                                  int progressStart, const CString* myDocuments, const CString* desktop,
                                  TextIDMap* relocation, IProgress* progress)
{
    // A null connection and one without a table manager get the same answer, DB_NOT_CONNECTED.
    CDBTableManager* theirs = other ? other->GetTableManager() : nullptr;
    if (!theirs)
        return DB_NOT_CONNECTED;
    // progressStart lets the merge continue the range of earlier work: a start of 10 with 4
    // thumbnail tables gives 10 to 45.
    Begin(progress, progressStart, progressStart + int(GetThumbTables().GetCount()) + kMergeSteps);
    const auto merge = [&](CDBTableBase* mine, CDBTableBase* source) {
        return [=] { return mine->MergeFrom(source, mode, progress); };
    };
    const auto thumbs = [&] {
        for (CDBThumbTable* table : GetThumbTables().Items())
        {
            // Thumbnail tables are paired by definition id. One that the other catalog lacks or
            // has not opened is passed over without an error.
            CDBThumbTable* source = theirs->GetThumbTable(table->GetDefinitionID());
            if (!source || !source->IsOpen())
                continue;
            if (const int merged = table->MergeFrom(source, mode, progress); merged != DB_OK)
                return merged;
        }
        return int(DB_OK);
    };
    // The order matters, because rows translate the ids they refer to through tables merged
    // earlier. Lookup items need the lists' merge ids, so the lists come just before them, and the
    // lookup values follow the fields, items and assets they link.
    return RunSteps(
        {merge(config.get(), theirs->config.get()), merge(thumbDefn.get(), theirs->thumbDefn.get()),
         merge(activity.get(), theirs->activity.get()), merge(joinActivityAsset.get(), theirs->joinActivityAsset.get()),
         merge(assetType.get(), theirs->assetType.get()), merge(fileType.get(), theirs->fileType.get()),
         merge(joinAssetTypeFileType.get(), theirs->joinAssetTypeFileType.get()),
         merge(fieldSetDefn.get(), theirs->fieldSetDefn.get()),
         merge(joinFieldSetFileType.get(), theirs->joinFieldSetFileType.get()),
         merge(lookupList.get(), theirs->lookupList.get()), merge(lookupListItem.get(), theirs->lookupListItem.get()),
         merge(fieldSetField.get(), theirs->fieldSetField.get()), merge(fieldSetTable.get(), theirs->fieldSetTable.get()),
         merge(joinFieldDefn.get(), theirs->joinFieldDefn.get()), merge(categoryRoot.get(), theirs->categoryRoot.get()),
         merge(category.get(), theirs->category.get()),
         [&] { return folderRoot->MergeFromCatalog(theirs->folderRoot.get(), mode, mergeRoot, relocation, progress); },
         [&] { return folder->MergeFromCatalog(theirs->folder.get(), mode, myDocuments, desktop, progress); },
         merge(asset.get(), theirs->asset.get()), thumbs, merge(dateInfo.get(), theirs->dateInfo.get()),
         merge(syncDevice.get(), theirs->syncDevice.get()),
         merge(joinSyncDeviceAsset.get(), theirs->joinSyncDeviceAsset.get()),
         merge(joinCategoryAsset.get(), theirs->joinCategoryAsset.get()),
         merge(lookupValueItem.get(), theirs->lookupValueItem.get()), merge(backupRoot.get(), theirs->backupRoot.get()),
         merge(backupUnit.get(), theirs->backupUnit.get()),
         merge(joinBackupAsset.get(), theirs->joinBackupAsset.get())});
}

// Opens the catalog in sourceFolder on a connection of its own, merges it into this one and closes
// it again.
int CDBTableManager::ImportCatalogFromFolder(const CString& sourceFolder, int mode, const CDBFolderRootRec* mergeRoot,
                                             const CString* myDocuments, const CString* desktop,
                                             TextIDMap* relocation, IProgress* progress, int allowDiscCatalog)
{
    // Tested before the connection is made; a nonzero allowDiscCatalog skips the test.
    if (!allowDiscCatalog && IsDiscCatalog(Narrow(sourceFolder.GetString())))
        return DB_DISC_CATALOG;
    CDBConnectionCore other;
    // Exclusive access keeps others from changing the source while it is merged.
    if (const int connected = other.Connect(sourceFolder.GetString(), CDBConnectionCore::ACCESS_EXCLUSIVE, 0);
        connected != DB_OK)
        return connected;
    // The status is kept and not returned at once, so that the connection is closed after a failed
    // merge too.
    const int status = MergeCatalog(&other, mode, mergeRoot, 0, myDocuments, desktop, relocation, progress);
    other.Disconnect(0);
    return status;
}
