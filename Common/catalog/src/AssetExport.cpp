// The Asset table's part in moving rows between catalogs: copies with the
// side tables, exports of chosen assets, and the hooks of a table-by-table
// merge of another catalog.
#include "Common/catalog/AssetTable.h"

#include "Common/catalog/BackupTables.h"
#include "Common/catalog/CategoryTables.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/xbase/Data4.h"
#include "CatalogValues.h"

#include <vector>

namespace
{
// The list of image types (keys are the image-type numbers).
// Every column of the Asset row but ASSET_ID and TS.
constexpr DWORD kAllColumns1 = 0x87ffffff;
constexpr DWORD kAllColumns2 = 0xffffffff;
constexpr BYTE kRawSettingsNotUsed = 255;

bool IsListKind(int kind) { return kind == FV_MULTI_LOOKUP || kind == FV_MULTI_STRING; }
} // namespace

int CDBAssetTable::CopyToFolderWithSideTables(const char* folder, const char* fileName, IProgress* progress)
{
    int status = CopyToFolder(folder, fileName, progress, 0);
    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->CopyToFolder(folder, nullptr, progress, 0);
    return status;
}

int CDBAssetTable::ExportAssets(const char* folder, int kind, const INT64* selection, int count, IProgress* progress)
{
    if (!data)
        return NotOpen();
    CDBTableManager* manager = GetManager();
    CDBFolderTable* folders = manager->GetFolderTable();
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    if (!folders || !folders->IsOpen() || !values || !values->IsOpen() || !joins || !joins->IsOpen())
        return DB_TABLE_MISSING;
    std::vector<std::pair<INT64, INT64>> rows;
    if (const int status = CollectSelection(kind, selection, count, rows); status != DB_OK)
        return status;
    // The rows taken, in ID order, and their folders once each.
    CDBIDSet taken, folderSeen;
    CDBIDVector takenIDs, folderIDs;
    for (const auto& [asset, folderID] : rows)
    {
        taken.Insert(asset);
        takenIDs.Add(asset);
        if (!folderSeen.Contains(folderID))
        {
            folderSeen.Insert(folderID);
            folderIDs.Add(folderID);
        }
    }

    int status = ExportAssetRows(folder, "ASSET_ID", taken, nullptr, progress);
    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->ExportAssetRows(folder, "ASSET_ID", taken, nullptr, progress);
    if (status == DB_OK)
        status = values->ExportAssetRows(folder, "ASSET_ID", taken, nullptr, progress);
    if (status == DB_OK)
        status = joins->ExportAssetRows(folder, "ASSET_ID", taken, nullptr, progress);
    for (CDBThumbTable* thumbs : manager->GetThumbTables().Items())
    {
        if (status != DB_OK)
            break;
        // An empty list would copy every thumbnail: an empty table instead.
        status = takenIDs.GetCount() ? thumbs->BackupForAssets(folder, takenIDs, progress)
                                     : thumbs->CopyToFolder(folder, nullptr, progress, 1);
    }
    if (status == DB_OK)
        status = folders->ExportFolders(folder, folderIDs, progress);
    return status;
}

int CDBAssetTable::ExportBackupAssets(const char* folder, int mode, INT64 excludedRoot, const char* fileName,
                                      IProgress* progress)
{
    // The file type of a folder's entry in its parent folder.
    constexpr INT64 kFolderEntryType = 1;
    if (!data)
        return NotOpen();
    CDBTableManager* manager = GetManager();
    CDBBackupAssetTable* work = manager->GetBackupAssetTable();
    if (!work || !work->IsOpen())
        return DB_TABLE_NOT_OPEN;
    CDBLookupValueItemTable* values = manager->GetLookupValueItemTable();
    CDBJoinCategoryAssetTable* joins = manager->GetJoinCategoryAssetTable();
    CDBFolderTable* folders = manager->GetFolderTable();
    CDBCategoryTable* categories = manager->GetCategoryTable();
    for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{
             values, joins, manager->GetJoinSyncDeviceAssetTable(), folders, manager->GetFolderRootTable(), categories})
        if (!table || !table->IsOpen())
            return DB_TABLE_MISSING;

    // The backup's roots and folders; each work row learns its folder there.
    if (const int status = folders->BuildBackupFolders(folder, mode, nullptr, progress); status != DB_OK)
        return status;

    // The rows of the backed-up assets, numbered and stamped afresh.
    CDBTableBase copy(core);
    if (const int status = CreateTemporaryCopy(copy, true); status != DB_OK)
        return status;
    std::map<INT64, INT64> renumbered;
    CDBIDSet saved;
    int failed = DB_OK;
    int status = ForEachLiveRow([&] {
        const INT64 assetID = GetInt64("ASSET_ID");
        CDBBackupAssetRec target;
        if ((failed = work->GetRecord(assetID, target)) != DB_OK)
        {
            const bool notSaved = failed == DB_NOT_FOUND;
            failed = notSaved ? int(DB_OK) : failed;
            return notSaved;
        }
        const CString name = LocationLeaf(target.TARGET_LOC);
        failed = CopyCurrentRecordTo(&copy, [&](CDBTableBase& row) {
            row.SetInt64("FOLDER_ID", target.FOLDER_ID);
            row.SetString("NAME", name.GetString());
        });
        if (failed != DB_OK)
            return false;
        const INT64 newID = copy.GetInt64("ASSET_ID");
        renumbered.emplace(assetID, newID);
        saved.Insert(assetID);
        work->SetInt64("NWASSET_ID", newID);
        failed = work->WriteCurrentRecord();
        return failed == DB_OK;
    });
    if (status == DB_OK)
        status = failed;

    // Each folder of the backup is also an entry of its parent.
    if (status == DB_OK)
    {
        std::string stem = folder ? folder : "";
        if (!stem.empty() && stem.back() != '/')
            stem += '/';
        CDBTableBase written(core);
        status = written.OpenByName((stem + "Folder").c_str(), 0);
        if (status == DB_OK)
            status = written.ForEachLiveRow([&] {
                const INT64 parent = written.GetInt64("PRNT_ID");
                if (parent == 0)
                    return true;
                if ((failed = copy.StartAppend()) != DB_OK)
                    return false;
                copy.SetInt64("FILE_TP_ID", kFolderEntryType);
                copy.SetInt64("FOLDER_ID", parent);
                copy.SetStringA("NAME", written.GetStringA("NAME"));
                failed = copy.CommitAppend();
                return failed == DB_OK;
            });
        if (status == DB_OK)
            status = failed;
        written.Close();
    }
    if (status == DB_OK)
        status = copy.CopyToFolder(folder, fileName && *fileName ? fileName : "Asset", progress, 0);
    copy.Close();

    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->ExportAssetRows(folder, "ASSET_ID", saved, &renumbered, progress);
    if (status == DB_OK)
        status = values->ExportAssetRows(folder, "ASSET_ID", saved, &renumbered, progress);
    if (status == DB_OK)
    {
        // With mode bit 1 the category copy left the root out: its joins stay out too.
        std::map<INT64, INT64> rootOf;
        const bool filter = excludedRoot != 0 && (mode & 1);
        status = joins->ExportAssetRowsWhere(folder, "ASSET_ID", saved, &renumbered, progress, [&] {
            if (!filter)
                return true;
            const INT64 categoryID = joins->GetInt64("CAT_ID");
            auto it = rootOf.find(categoryID);
            if (it == rootOf.end())
            {
                CDBCategoryRec category;
                category.CAT_ID = categoryID;
                const INT64 root = categories->GetRecordByID(category) == DB_OK ? category.CAT_ROOTID : 0;
                it = rootOf.emplace(categoryID, root).first;
            }
            return it->second != excludedRoot;
        });
    }
    for (CDBThumbTable* thumbs : manager->GetThumbTables().Items())
        if (status == DB_OK)
            status = thumbs->ExportAssetRows(folder, "ASSET_ID", saved, &renumbered, progress);
    return status;
}

int CDBAssetTable::GetImageTypeItem(const CString& name, INT64& itemID)
{
    itemID = 0;
    const int point = name.ReverseFind(u'.');
    if (!imageTypeMap || point < 0 || point + 1 >= name.GetLength())
        return DB_OK;
    const auto it = imageTypeMap->find(name.Mid(point + 1).str());
    if (it == imageTypeMap->end() || it->second == 0)
        return DB_OK;
    CDBLookupListItemTable* items = GetManager()->GetLookupListItemTable();
    if (!items || !items->IsOpen())
        return DB_TABLE_MISSING;
    const int status = items->FindItemByKey(kImageTypeList, Widen(std::to_string(it->second)), itemID);
    return status == DB_NOT_FOUND ? DB_OK : status;
}

// ---- merge hooks ------------------------------------------------------------------------------

int CDBAssetTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("ASSET_ID");
    CDBFolderTable* folders = GetManager()->GetFolderTable();
    const INT64 folderID = folders->LookupMergeID(source->GetInt64("FOLDER_ID"));
    // A folder the merge left out takes its assets with it.
    if (folderID <= 0)
        return DB_MERGE_SKIP;
    const int status = FindAssetByFolderAndName(folderID, source->GetString("NAME"), targetID);
    if (status == DB_OK)
    {
        found = 1;
        return DB_OK;
    }
    if (status != DB_NOT_FOUND)
        return status;
    return folders->IsExcluded(folderID) ? DB_MERGE_SKIP : DB_OK;
}

int CDBAssetTable::ReadMergeRecord(CDBAssetTable* source, CDBAssetRec& record)
{
    const DWORD mask[2] = {kAllColumns1, kAllColumns2};
    if (const int status = source->ReadRecord(record, mask); status != DB_OK)
        return status;
    const INT64 sourceID = record.ASSET_ID;
    CDBTableManager* manager = GetManager();
    record.FOLDER_ID = manager->GetFolderTable()->LookupMergeID(record.FOLDER_ID);
    if (const INT64 type = manager->GetFileTypeTable()->LookupMergeID(record.FILE_TP_ID); type > 0)
        record.FILE_TP_ID = type;
    CDBLookupListItemTable* items = manager->GetLookupListItemTable();
    const auto item = [items](INT64 id) {
        if (id <= 0)
            return INT64(0);
        const INT64 mapped = items->LookupMergeID(id);
        return mapped > 0 ? mapped : INT64(0);
    };
    if (record.IMAGE_TYPE > 0)
        record.IMAGE_TYPE = item(record.IMAGE_TYPE);
    else if (const int status = GetImageTypeItem(record.NAME, record.IMAGE_TYPE); status != DB_OK)
        return status;

    // The values kept outside the row: side-table fields and lists. Fields
    // are the same in both catalogs when their IDs, kinds and columns agree.
    CollectionClass<CDBFieldSetFieldRec> theirFields;
    if (const int status = source->GetManager()->GetFieldSetFieldTable()->GetRecordList(theirFields);
        status != DB_OK)
        return status;
    CDBFieldSetFieldTable* ourFields = manager->GetFieldSetFieldTable();
    record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
    for (CDBFieldSetFieldRec* field : theirFields.Items())
    {
        if (field->FS_TABL_ID == 0 && !IsListKind(field->DATA_TYPE))
            continue;
        CDBFieldSetFieldRec ours;
        if (ourFields->GetRecordByID(field->FLD_SET_ID, ours) != DB_OK || ours.DATA_TYPE != field->DATA_TYPE ||
            ours.COL_NAME != field->COL_NAME)
            continue;
        CDBFieldValueBase* value = CDBFieldValueBase::CreateOfKind(field->DATA_TYPE, field->FLD_SET_ID);
        if (!value || !record.fieldValues->Add(field->FLD_SET_ID, value))
        {
            delete value;
            continue;
        }
        CDBIDVector ids;
        ids.Add(field->FLD_SET_ID);
        if (const int status = source->ReadFieldValues(*record.fieldValues, ids, sourceID); status != DB_OK)
            return status;
        // A value the source has no side row for is not written.
        if (value->GetStored() == FV_NO_ROW)
        {
            value->ClearModified();
            continue;
        }
        if (field->DATA_TYPE == FV_SINGLE_LOOKUP)
        {
            auto* single = static_cast<CDBFieldValueSingleLookupList*>(value);
            single->SetValue(item(single->GetValue()));
        }
        else if (IsListKind(field->DATA_TYPE))
        {
            auto* list = static_cast<CDBFieldValueMultiListBase*>(value);
            CDBIDVector theirs, mapped;
            list->GetIDs(theirs);
            for (INT64 id : theirs.Ids())
                if (const INT64 to = item(id); to > 0)
                    mapped.Add(to);
            list->SetIDs(mapped);
        }
        value->SetModified();
    }
    // The reads above may have moved the source: back to its row.
    return source->SeekLiveID(sourceID);
}

void CDBAssetTable::NoteForRescan(const CDBAssetRec& record, int mode)
{
    if (!(mode & MERGE_RESCAN) || record.IMAGE_TYPE <= 0 ||
        !GetManager()->GetFolderTable()->IsOnLocalRoot(record.FOLDER_ID))
        return;
    if (!reScanList)
        reScanList = std::make_unique<CDBIDVector>();
    reScanList->Add(record.ASSET_ID);
}

int CDBAssetTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int mode)
{
    auto* from = dynamic_cast<CDBAssetTable*>(source);
    if (!from)
        return DB_BAD_ARGUMENT;
    CDBAssetRec record;
    if (const int status = ReadMergeRecord(from, record); status != DB_OK)
        return status;
    record.RPPUSED = kRawSettingsNotUsed;
    record.RAWDATE = CDBTimestamp();
    record.ASSET_ID = 0;
    record.writeMask[0] = kAllColumns1;
    record.writeMask[1] = kAllColumns2;
    if (const int status = AddRecord(record); status != DB_OK)
        return status;
    newID = record.ASSET_ID;
    NoteForRescan(record, mode);
    return DB_OK;
}

int CDBAssetTable::MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int mode)
{
    auto* from = dynamic_cast<CDBAssetTable*>(source);
    if (!from)
        return DB_BAD_ARGUMENT;
    CDBAssetRec record;
    if (const int status = ReadMergeRecord(from, record); status != DB_OK)
        return status;
    const INT64 folderID = record.FOLDER_ID;
    CDBJoinCategoryAssetTable* joins = GetManager()->GetJoinCategoryAssetTable();
    if (const int status = joins->DeleteJoinsOfAsset(targetID); status != DB_OK && status != DB_NOT_FOUND)
        return status;
    if (const int found = SeekLiveID(targetID); found != DB_OK)
        return found;
    const CString targetRpp = GetMemo("RPP");
    DWORD second = kAllColumns2;
    if (targetRpp.CompareNoCase(record.RPP) != 0)
    {
        record.RPPUSED = kRawSettingsNotUsed;
        record.RAWDATE = CDBTimestamp();
    }
    else
        second &= ~DWORD(ASSET2_RAWDATE | ASSET2_RPP | ASSET2_RPPUSED);
    record.ASSET_ID = targetID;
    record.writeMask[0] = kAllColumns1 & ~DWORD(ASSET_FOLDER_ID | ASSET_NAME);
    record.writeMask[1] = second;
    if (const int status = UpdateRecord(record, 0); status != DB_OK)
        return status;
    if (const int moved = SetAssetFolder(targetID, folderID); moved != DB_OK)
        return moved;
    record.FOLDER_ID = folderID;
    NoteForRescan(record, mode);
    return DB_OK;
}
