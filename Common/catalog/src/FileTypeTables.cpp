#include "Common/catalog/FileTypeTables.h"

#include "Common/catalog/TableManager.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"

namespace
{
// The text upper-cased and trailing blanks removed (extension lists).
CString UpperTrimmed(CString text)
{
    text.TrimRight();
    text.MakeUpper();
    return text;
}

// Every non-empty piece of a comma-separated list.
template <class Each>
void ForEachExtension(const CString& list, Each each)
{
    int start = 0;
    while (start <= list.GetLength())
    {
        int comma = list.Find(u',', start);
        if (comma < 0)
            comma = list.GetLength();
        if (comma > start)
            each(list.Mid(start, comma - start));
        start = comma + 1;
    }
}

// "UPPER(NAME) = UPPER(PADR("name", width))": the whole name, without case
// (both sides upper-cased by the engine).
std::string NameFilter(const CString& name, int width)
{
    return "(UPPER(NAME) = UPPER(PADR(" + QuoteLiteral(name) + "," + std::to_string(width) +
           "))) .AND. .NOT. DELETED()";
}

} // namespace

// ---- FileType --------------------------------------------------------------------

void CDBFileTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 40);
    fields.Add("EXT_LIST", 'C', 200);
}

int CDBFileTypeTable::ReadRecord(CDBFileTypeRec& record)
{
    record.FILE_TP_ID = GetInt64("FILE_TP_ID");
    record.NAME = GetString("NAME");
    record.EXT_LIST = GetString("EXT_LIST");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFileTypeTable::AddRecord(CDBFileTypeRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetString("EXT_LIST", record.EXT_LIST);
    if (IsAutoIncrementDisabled())
        SetInt64("FILE_TP_ID", record.FILE_TP_ID);
    return CommitAppend("FILE_TP_ID", &record.FILE_TP_ID, &record.TS);
}

int CDBFileTypeTable::GetRecordList(const WCHAR* pattern, CollectionClass<CDBFileTypeRec>& list)
{
    if (!data)
        return NotOpen();
    CString text;
    const bool filtered = pattern && *pattern;
    if (filtered)
    {
        text.Format(u"*%s*", pattern);
        if (text.Left(2) == u"**")
            text = text.Mid(1);
        if (text.Right(2) == u"**")
            text = text.Left(text.GetLength() - 1);
        text.MakeLower();
    }
    int status = DB_OK;
    const int walked = ForEachLiveRow([&] {
        if (filtered)
        {
            CString extensions = GetString("EXT_LIST");
            extensions.MakeLower();
            if (extensions.IsEmpty() || !MatchWildcardSet(extensions, text))
                return true;
        }
        auto* record = new CDBFileTypeRec;
        ReadRecord(*record);
        if (list.Add(record->FILE_TP_ID, record))
            return true;
        delete record;
        status = DB_DUPLICATE_KEY;
        return false;
    });
    return walked != DB_OK ? walked : status;
}

int CDBFileTypeTable::EditRecord(CDBFileTypeRec& record)
{
    if (const int status = LockUnchanged(record.FILE_TP_ID, record.TS); status != DB_OK)
        return status;
    SetString("NAME", record.NAME);
    SetString("EXT_LIST", record.EXT_LIST);
    return WriteStamped(record.TS);
}

int CDBFileTypeTable::GetRecordByName(const CString& name, CDBFileTypeRec& record)
{
    int found = 0;
    if (const int status = QueryFirst(NameFilter(name, 40), found); status != DB_OK)
        return status;
    return found ? ReadRecord(record) : DB_NOT_FOUND;
}

int CDBFileTypeTable::BuildExtensionMap()
{
    if (!data)
        return NotOpen();
    extensions.RemoveAll();
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
    {
        // A deleted type never receives the assets of a merge.
        if (d4deleted(data))
            continue;
        const INT64 id = GetInt64("FILE_TP_ID");
        ForEachExtension(UpperTrimmed(GetString("EXT_LIST")),
                         [&](const CString& extension) { extensions.Set(extension.GetString(), id); });
    }
    if (rc < 0)
        return MapResult(rc);
    extensionsBuilt = true;
    return DB_OK;
}

int CDBFileTypeTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    if (!extensionsBuilt)
        if (const int status = BuildExtensionMap(); status != DB_OK)
            return status;
    found = 0;
    sourceID = source->GetInt64("FILE_TP_ID");
    const CString list = UpperTrimmed(source->GetString("EXT_LIST"));
    if (list.IsEmpty())
    {
        const int status = QueryFirst(NameFilter(source->GetString("NAME"), 40), found);
        if (status == DB_OK && found)
            targetID = GetInt64("FILE_TP_ID");
        return status;
    }
    ForEachExtension(list, [&](const CString& extension) {
        if (found)
            return;
        if (const INT64 id = extensions.Find(extension.GetString()); id != 0)
        {
            found = 1;
            targetID = id;
        }
    });
    return DB_OK;
}

// ---- AssetType -------------------------------------------------------------------

void CDBAssetTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 20);
    fields.Add("DESCR", 'C', 80);
}

void CDBAssetTypeTable::Tags(CDBTagList& tags) const { tags.Add("NAME_TAG", "NAME"); }

int CDBAssetTypeTable::ReadRecord(CDBAssetTypeRec& record)
{
    record.ASST_TP_ID = GetInt64("ASST_TP_ID");
    record.NAME = GetString("NAME");
    record.DESCR = GetString("DESCR");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBAssetTypeTable::AddRecord(CDBAssetTypeRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetString("DESCR", record.DESCR);
    if (IsAutoIncrementDisabled())
        SetInt64("ASST_TP_ID", record.ASST_TP_ID);
    return CommitAppend("ASST_TP_ID", &record.ASST_TP_ID, &record.TS);
}

int CDBAssetTypeTable::GetRecordList(CollectionClass<CDBAssetTypeRec>& list)
{
    return ListLiveRows(list, [this](CDBAssetTypeRec& record) { ReadRecord(record); }, &CDBAssetTypeRec::ASST_TP_ID);
}

int CDBAssetTypeTable::EditRecord(CDBAssetTypeRec& record)
{
    if (const int status = LockUnchanged(record.ASST_TP_ID, record.TS); status != DB_OK)
        return status;
    SetString("NAME", record.NAME);
    SetString("DESCR", record.DESCR);
    return WriteStamped(record.TS);
}

int CDBAssetTypeTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    sourceID = source->GetInt64("ASST_TP_ID");
    const int status = QueryFirst(NameFilter(source->GetString("NAME"), 20), found);
    if (status == DB_OK && found)
        targetID = GetInt64("ASST_TP_ID");
    return status;
}

int CDBAssetTypeTable::MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int)
{
    if (const int found = SeekLiveID(targetID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetString("DESCR", source->GetString("DESCR"));
    return UnlockTable(WriteCurrentRecord());
}

// ---- JoinAssetTypeFileType ---------------------------------------------------------

void CDBJoinAssetTypeFileTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FILE_TP_ID", 'B', 8);
    fields.Add("ASST_TP_ID", 'B', 8);
}

void CDBJoinAssetTypeFileTypeTable::Tags(CDBTagList& tags) const
{
    tags.Add("ATYPID_TAG", "ASST_TP_ID");
    tags.Add("FTYPID_TAG", "FILE_TP_ID");
}

int CDBJoinAssetTypeFileTypeTable::DoesRecordExist(INT64 fileTypeID, INT64 assetTypeID, int& exists)
{
    return QueryFirst("FILE_TP_ID = " + std::to_string(fileTypeID) + " .AND. ASST_TP_ID = " +
                          std::to_string(assetTypeID) + " .AND. .NOT. DELETED()",
                      exists);
}

int CDBJoinAssetTypeFileTypeTable::AppendRecord(INT64 fileTypeID, INT64 assetTypeID)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FILE_TP_ID", fileTypeID);
    SetInt64("ASST_TP_ID", assetTypeID);
    return CommitAppend();
}

int CDBJoinAssetTypeFileTypeTable::AddRecord(INT64 fileTypeID, INT64 assetTypeID, INT64& joinID)
{
    int exists = 0;
    if (const int status = DoesRecordExist(fileTypeID, assetTypeID, exists); status != DB_OK)
        return status;
    if (exists)
        return DB_EXISTS;
    CDBTableManager* manager = GetManager();
    if (const int status = manager->GetAssetTypeTable()->RecordExists(assetTypeID); status != DB_OK)
        return status;
    if (const int status = manager->GetFileTypeTable()->RecordExists(fileTypeID); status != DB_OK)
        return status;
    const int status = AppendRecord(fileTypeID, assetTypeID);
    if (status == DB_OK)
        joinID = GetInt64("ID");
    return status;
}

int CDBJoinAssetTypeFileTypeTable::GetIDsForFileType(INT64 fileTypeID, CDBIDVector& ids)
{
    return CollectColumn("FILE_TP_ID = " + std::to_string(fileTypeID) + " .AND. .NOT. DELETED()", "ID", ids);
}

int CDBJoinAssetTypeFileTypeTable::GetIDsForAssetType(INT64 assetTypeID, CDBIDVector& ids)
{
    return CollectColumn("ASST_TP_ID = " + std::to_string(assetTypeID) + " .AND. .NOT. DELETED()", "ID", ids);
}

int CDBJoinAssetTypeFileTypeTable::GetFileTypeListForAssetType(INT64 assetTypeID,
                                                               CollectionClass<CDBFileTypeRec>& list)
{
    CDBIDVector fileTypes;
    if (const int status = CollectColumn("ASST_TP_ID = " + std::to_string(assetTypeID) + " .AND. .NOT. DELETED()",
                                         "FILE_TP_ID", fileTypes);
        status != DB_OK)
        return status;
    CDBFileTypeTable* types = GetManager()->GetFileTypeTable();
    for (INT64 id : fileTypes.Ids())
    {
        int found = 0;
        if (const int status = types->FindByID(id, found, 1); status != DB_OK)
            return status;
        if (!found)
            continue;
        auto* record = new CDBFileTypeRec;
        types->ReadRecord(*record);
        if (!list.Add(record->FILE_TP_ID, record))
            delete record;
    }
    return DB_OK;
}

int CDBJoinAssetTypeFileTypeTable::IsFileTypeInAssetTypes(INT64 fileTypeID, const INT64* assetTypeIDs, int count,
                                                          int& found)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("FTYPID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(fileTypeID);
    for (; rc == r4success; rc = SeekNextDouble(fileTypeID))
    {
        if (d4deleted(data))
            continue;
        const INT64 assetType = GetInt64("ASST_TP_ID");
        for (int i = 0; i < count; ++i)
            if (assetTypeIDs[i] == assetType)
            {
                found = 1;
                return DB_OK;
            }
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinAssetTypeFileTypeTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID,
                                                  INT64& targetID)
{
    sourceID = source->GetInt64("ID");
    CDBTableManager* manager = GetManager();
    const INT64 assetType = manager->GetAssetTypeTable()->LookupMergeID(source->GetInt64("ASST_TP_ID"));
    const INT64 fileType = manager->GetFileTypeTable()->LookupMergeID(source->GetInt64("FILE_TP_ID"));
    const int status = QueryFirst("(ASST_TP_ID = " + std::to_string(assetType) + ") .AND. (FILE_TP_ID = " +
                                      std::to_string(fileType) + ") .AND. .NOT. DELETED()",
                                  found);
    if (status == DB_OK && found)
        targetID = GetInt64("ID");
    return status;
}

int CDBJoinAssetTypeFileTypeTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBTableManager* manager = GetManager();
    const INT64 assetType = manager->GetAssetTypeTable()->LookupMergeID(source->GetInt64("ASST_TP_ID"));
    const INT64 fileType = manager->GetFileTypeTable()->LookupMergeID(source->GetInt64("FILE_TP_ID"));
    const int status = source->CopyCurrentRecordTo(this, [&](CDBTableBase& row) {
        row.SetInt64("ASST_TP_ID", assetType);
        row.SetInt64("FILE_TP_ID", fileType);
    });
    if (status == DB_OK)
        newID = GetInt64("ID");
    return status;
}
