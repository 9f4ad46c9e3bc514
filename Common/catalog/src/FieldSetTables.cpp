#include "Common/catalog/FieldSetTables.h"

#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "CatalogValues.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string IdFilter(const char* a, INT64 x, const char* b, INT64 y)
{
    return std::string(a) + " = " + std::to_string(x) + " .AND. " + b + " = " + std::to_string(y) +
           " .AND. .NOT. DELETED()";
}

// Reloads a row cache from the live rows in ID order when the table changed
// since it was stamped; a failed load stays stale, so that the next call
// loads again. read fills a new record, add files it (false: refused).
template <class Record, class Clear, class Read, class Add>
int LoadCache(CDBTableBase& table, CDBRowCacheStamp& stamp, Clear clear, Read read, Add add)
{
    DATA4* data = table.GetData();
    if (!data)
        return table.NotOpen();
    if (stamp.IsCurrent(data))
        return DB_OK;
    clear();
    int status = table.SelectTag("ID_ND_TAG") ? DB_OK : DB_NO_TAG;
    int rc = status == DB_OK ? d4top(data) : r4eof;
    for (; status == DB_OK && rc == r4success; rc = d4skip(data, 1))
    {
        auto* record = new Record;
        read(*record);
        if (!add(record))
        {
            delete record;
            status = DB_DUPLICATE_KEY;
        }
    }
    if (status == DB_OK && rc < 0)
        status = table.MapResult(rc);
    if (status == DB_OK)
        stamp.Stamp(data);
    else
        stamp.MarkStale();
    return status;
}
} // namespace

// ---- FieldSetTable ----------------------------------------------------------------

void CDBFieldSetTableTable::Columns(CDBFieldList& fields) const { fields.Add("NAME", 'C', 240); }

void CDBFieldSetTableTable::Tags(CDBTagList& tags) const { tags.Add("NAME_TAG", "NAME", ".NOT. DELETED()", r4unique); }

int CDBFieldSetTableTable::ReadRecord(CDBFieldSetTableRec& record)
{
    record.FS_TABL_ID = GetInt64("FS_TABL_ID");
    record.NAME = Trim(GetStringA("NAME"));
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFieldSetTableTable::GetIDByName(const std::string& name, INT64& id)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("NAME_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(name);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    // The seek matches keys that begin with the name: the whole name must be equal.
    if (Trim(GetStringA("NAME")) != Trim(name))
        return DB_NOT_FOUND;
    id = GetInt64("FS_TABL_ID");
    return DB_OK;
}

int CDBFieldSetTableTable::AddRecord(CDBFieldSetTableRec& record)
{
    if (!data)
        return NotOpen();
    const std::string name = Trim(record.NAME);
    int found = 0;
    // Compared exactly (no case, no surrounding blanks), the name quoted.
    const std::string filter = "PADR(UPPER(TRIM(LTRIM(NAME))), 240) = PADR(UPPER(" + QuoteLiteralUtf8(name) +
                               "), 240) .AND. .NOT. DELETED()";
    if (const int status = QueryFirst(filter, found); status != DB_OK)
        return status;
    if (found)
    {
        record.FS_TABL_ID = GetInt64("FS_TABL_ID");
        return DB_EXISTS;
    }
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetStringA("NAME", name);
    return CommitAppend("FS_TABL_ID", &record.FS_TABL_ID, &record.TS);
}

int CDBFieldSetTableTable::GetRecordList(CollectionClass<CDBFieldSetTableRec>& list)
{
    return ListLiveRows(list, [&](CDBFieldSetTableRec& r) { ReadRecord(r); }, &CDBFieldSetTableRec::FS_TABL_ID,
                        false);
}

// ---- FieldSetDefn -----------------------------------------------------------------

void CDBFieldSetDefnTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 255);
    fields.Add("CLIENT_ID", 'I', 10);
}

void CDBFieldSetDefnTable::Tags(CDBTagList& tags) const { tags.Add("FSC_ID_TAG", "CLIENT_ID", ".NOT. DELETED()"); }

int CDBFieldSetDefnTable::ReadRecord(CDBFieldSetDefnRec& record)
{
    record.FSD_ID = GetInt64("FSD_ID");
    record.NAME = GetStringA("NAME");
    record.CLIENT_ID = GetInt("CLIENT_ID");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFieldSetDefnTable::Refresh()
{
    return LoadCache<CDBFieldSetDefnRec>(
        *this, stamp, [&] { cache.RemoveAll(); }, [&](CDBFieldSetDefnRec& r) { ReadRecord(r); },
        [&](CDBFieldSetDefnRec* r) { return cache.Add(r->FSD_ID, r); });
}

int CDBFieldSetDefnTable::AddRecord(CDBFieldSetDefnRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetStringA("NAME", record.NAME);
    SetInt("CLIENT_ID", record.CLIENT_ID);
    int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.FSD_ID = GetInt64("FSD_ID");
        record.TS = RowStamp();
    }
    status = UnlockTable(status);
    stamp.MarkStale();
    return status;
}

int CDBFieldSetDefnTable::EditRecord(CDBFieldSetDefnRec& record)
{
    if (const int status = LockUnchanged(record.FSD_ID, record.TS); status != DB_OK)
        return status;
    SetStringA("NAME", record.NAME);
    const int status = WriteStamped(record.TS);
    stamp.MarkStale();
    return status;
}

int CDBFieldSetDefnTable::GetRecordList(CollectionClass<CDBFieldSetDefnRec>& list)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    for (CDBFieldSetDefnRec* cached : cache.Items())
    {
        auto* copy = new CDBFieldSetDefnRec(*cached);
        if (!list.Add(copy->FSD_ID, copy))
        {
            delete copy;
            return DB_DUPLICATE_KEY;
        }
    }
    return DB_OK;
}

int CDBFieldSetDefnTable::GetIDsOrderByClientID(std::map<int, INT64>& map)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("FSC_ID_TAG"))
        return DB_NO_TAG;
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
        map[GetInt("CLIENT_ID")] = GetInt64("FSD_ID");
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBFieldSetDefnTable::DeleteRecord(INT64 id)
{
    const int status = CDBTableBase::DeleteRecord(id);
    if (status == DB_OK)
        stamp.MarkStale();
    return status;
}

int CDBFieldSetDefnTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("FSD_ID");
    const std::string name = win32::Utf8Upper(source->GetStringA("NAME"));
    const std::string filter = "UPPER(NAME) = PADR(" + QuoteLiteralUtf8(name) + ", 255) .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    if (status == DB_OK && found)
        targetID = GetInt64("FSD_ID");
    return status;
}

int CDBFieldSetDefnTable::MergeUpdateRecord(CDBTableBase*, INT64, int)
{
    stamp.MarkStale();
    return DB_OK;
}

int CDBFieldSetDefnTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    return CopyRecordFrom(source, newID);
}

int CDBFieldSetDefnTable::CopyRecordFrom(CDBTableBase* source, INT64& newID)
{
    const int status = CDBCatalogTable::CopyRecordFrom(source, newID);
    stamp.MarkStale();
    return status;
}

// ---- FieldSetField ------------------------------------------------------------------

void CDBFieldSetFieldTable::Columns(CDBFieldList& fields) const
{
    fields.Add("COL_NAME", 'C', 10);
    fields.Add("DISP_NAME", 'C', 100);
    fields.Add("DATA_TYPE", 'I', 10);
    fields.Add("LUL_ID", 'B', 8);
    fields.Add("REL_ID", 'B', 8);
    fields.Add("FS_TABL_ID", 'B', 8);
    fields.Add("CLIENT_ID", 'I', 10);
    fields.Add("SIZE", 'I', 10);
    fields.Add("DECIMALS", 'I', 10);
    fields.Add("ATTRS", 'I', 10);
    fields.Add("IS_INDEXED", 'I', 4);
    fields.Add("IS_FULLTXT", 'I', 4);
}

void CDBFieldSetFieldTable::Tags(CDBTagList& tags) const
{
    tags.Add("D_NAME_TAG", "DISP_NAME", ".NOT. DELETED()", r4unique);
    tags.Add("LL_ID_TAG", "LUL_ID");
    tags.Add("REL_ID_TAG", "REL_ID");
    tags.Add("FSC_ID_TAG", "CLIENT_ID", ".NOT. DELETED()");
}

int CDBFieldSetFieldTable::ReadRecord(CDBFieldSetFieldRec& record)
{
    record.FLD_SET_ID = GetInt64("FLD_SET_ID");
    record.LUL_ID = GetInt64("LUL_ID");
    record.REL_ID = GetInt64("REL_ID");
    record.FS_TABL_ID = GetInt64("FS_TABL_ID");
    record.COL_NAME = GetStringA("COL_NAME");
    record.DISP_NAME = GetString("DISP_NAME");
    record.TS = RowStamp();
    record.DATA_TYPE = GetInt("DATA_TYPE");
    record.CLIENT_ID = GetInt("CLIENT_ID");
    record.SIZE = GetInt("SIZE");
    record.DECIMALS = GetInt("DECIMALS");
    record.ATTRS = GetInt("ATTRS");
    record.IS_INDEXED = BYTE(GetInt("IS_INDEXED"));
    record.IS_FULLTXT = BYTE(GetInt("IS_FULLTXT"));
    return DB_OK;
}

int CDBFieldSetFieldTable::Refresh()
{
    return LoadCache<CDBFieldSetFieldRec>(
        *this, stamp, [&] { cache.RemoveAll(); }, [&](CDBFieldSetFieldRec& r) { ReadRecord(r); },
        [&](CDBFieldSetFieldRec* r) { return cache.Add(r->DISP_NAME, r); });
}

int CDBFieldSetFieldTable::AddRecord(CDBFieldSetFieldRec& record, int nameColumn)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetStringA("COL_NAME", "");
    SetString("DISP_NAME", record.DISP_NAME);
    SetInt("CLIENT_ID", record.CLIENT_ID);
    SetInt("DATA_TYPE", record.DATA_TYPE);
    SetInt64("LUL_ID", record.LUL_ID);
    SetInt64("REL_ID", record.REL_ID);
    SetInt64("FS_TABL_ID", record.FS_TABL_ID);
    SetInt("SIZE", record.SIZE);
    SetInt("DECIMALS", record.DECIMALS);
    SetInt("ATTRS", record.ATTRS);
    SetInt("IS_INDEXED", static_cast<signed char>(record.IS_INDEXED));
    SetInt("IS_FULLTXT", static_cast<signed char>(record.IS_FULLTXT));
    int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.FLD_SET_ID = GetInt64("FLD_SET_ID");
        record.TS = RowStamp();
        if (nameColumn)
        {
            char name[32];
            std::snprintf(name, sizeof name, "COL%05lld", static_cast<long long>(record.FLD_SET_ID));
            record.COL_NAME = name;
        }
        SetStringA("COL_NAME", record.COL_NAME);
        status = WriteCurrentRecord();
    }
    status = UnlockTable(status);
    stamp.MarkStale();
    return status;
}

int CDBFieldSetFieldTable::CopyRecord(CDBFieldSetFieldRec& target, const CDBFieldSetFieldRec* cached)
{
    if (!cached)
        return DB_NOT_FOUND;
    target = *cached;
    target.COL_NAME = Trim(target.COL_NAME);
    return DB_OK;
}

int CDBFieldSetFieldTable::GetRecordByID(INT64 id, CDBFieldSetFieldRec& record)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    return CopyRecord(record, cache.FindByID(id));
}

int CDBFieldSetFieldTable::GetRecordByDisplayName(const CString& name, CDBFieldSetFieldRec& record)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    return CopyRecord(record, cache.Find(name));
}

int CDBFieldSetFieldTable::GetRecordList(CollectionClass<CDBFieldSetFieldRec>& list)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    for (CDBFieldSetFieldRec* cached : cache.ByID().Items())
    {
        auto* copy = new CDBFieldSetFieldRec;
        CopyRecord(*copy, cached);
        if (!list.Add(copy->FLD_SET_ID, copy))
        {
            delete copy;
            return DB_DUPLICATE_KEY;
        }
    }
    return DB_OK;
}

int CDBFieldSetFieldTable::GetIDsOrderByClientID(std::map<int, CDBFieldIDAndType>& map,
                                                std::vector<std::pair<int, INT64>>& lists)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("FSC_ID_TAG"))
        return DB_NO_TAG;
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
    {
        const int number = GetInt("CLIENT_ID");
        if (number == 0)
            continue;
        if (!map.count(number))
            map[number] = CDBFieldIDAndType{GetInt64("FLD_SET_ID"), GetInt("DATA_TYPE")};
        if (const INT64 list = GetInt64("LUL_ID"))
            lists.emplace_back(number, list);
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBFieldSetFieldTable::IsLookupListInUse(INT64 listID)
{
    if (!data)
        return NotOpen();
    int found = 0;
    const int status = QueryFirst("LUL_ID = " + std::to_string(listID) + " .AND. .NOT. DELETED()", found);
    return status != DB_OK ? status : (found ? DB_IN_USE : DB_OK);
}

int CDBFieldSetFieldTable::WriteColumn(INT64 id, const char* column, INT64 value)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    if (FIELD4* field = GetField(column); field && f4type(field) == 'I')
        SetInt(column, int(value));
    else
        SetInt64(column, value);
    const int status = UnlockTable(WriteCurrentRecord());
    stamp.MarkStale();
    return status;
}

int CDBFieldSetFieldTable::SetRelatedField(CDBFieldSetFieldRec& record, INT64 relatedID)
{
    const int status = WriteColumn(record.FLD_SET_ID, "REL_ID", relatedID);
    if (status == DB_OK)
        record.REL_ID = relatedID;
    return status;
}

int CDBFieldSetFieldTable::UpdateClientID(CDBFieldSetFieldRec& record, int clientID)
{
    const int status = WriteColumn(record.FLD_SET_ID, "CLIENT_ID", clientID);
    if (status == DB_OK)
        record.CLIENT_ID = clientID;
    return status;
}

int CDBFieldSetFieldTable::DeleteRecord(INT64 id)
{
    const int status = CDBTableBase::DeleteRecord(id);
    if (status == DB_OK)
        stamp.MarkStale();
    return status;
}

int CDBFieldSetFieldTable::CopyRecordFrom(CDBTableBase* source, INT64& newID)
{
    const int status = CDBCatalogTable::CopyRecordFrom(source, newID);
    stamp.MarkStale();
    return status;
}

// ---- JoinFieldDefn ------------------------------------------------------------------

void CDBJoinFieldDefnTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FLD_SET_ID", 'B', 8);
    fields.Add("FSD_ID", 'B', 8);
}

void CDBJoinFieldDefnTable::Tags(CDBTagList& tags) const
{
    tags.Add("FSF_ID_TAG", "FLD_SET_ID");
    tags.Add("FSD_ID_TAG", "FSD_ID");
}

int CDBJoinFieldDefnTable::Refresh()
{
    return LoadCache<CDBJoinFieldDefnRec>(
        *this, stamp, [&] { cache.RemoveAll(); },
        [&](CDBJoinFieldDefnRec& r) {
            r.ID = GetInt64("ID");
            r.FLD_SET_ID = GetInt64("FLD_SET_ID");
            r.FSD_ID = GetInt64("FSD_ID");
        },
        [&](CDBJoinFieldDefnRec* r) { return cache.Add(r->ID, r); });
}

int CDBJoinFieldDefnTable::FindRecord(INT64 fieldID, INT64 groupID, int& found, INT64& joinID)
{
    if (!data)
        return NotOpen();
    const int status = QueryFirst(IdFilter("FLD_SET_ID", fieldID, "FSD_ID", groupID), found);
    if (status == DB_OK && found)
        joinID = GetInt64("ID");
    return status;
}

int CDBJoinFieldDefnTable::AddRecord(INT64 fieldID, INT64 groupID, INT64& joinID)
{
    int found = 0;
    INT64 existing = 0;
    if (const int status = FindRecord(fieldID, groupID, found, existing); status != DB_OK)
        return status;
    if (found)
        return DB_EXISTS;
    CDBTableManager* manager = GetManager();
    if (!manager)
        return DB_TABLE_MISSING;
    if (const int status = manager->GetFieldSetDefnTable()->RecordExists(groupID); status != DB_OK)
        return status;
    if (const int status = manager->GetFieldSetFieldTable()->RecordExists(fieldID); status != DB_OK)
        return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FLD_SET_ID", fieldID);
    SetInt64("FSD_ID", groupID);
    const int status = MapResult(d4append(data));
    if (status == DB_OK)
        joinID = GetInt64("ID");
    stamp.MarkStale();
    return UnlockTable(status);
}

int CDBJoinFieldDefnTable::GetFieldList(INT64 groupID, CollectionClass<CDBFieldSetFieldRec>& fields)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    CDBFieldSetFieldTable* table = GetManager() ? GetManager()->GetFieldSetFieldTable() : nullptr;
    if (!table)
        return DB_TABLE_MISSING;
    int status = DB_OK;
    for (CDBJoinFieldDefnRec* join : cache.Items())
    {
        if (join->FSD_ID != groupID)
            continue;
        auto* record = new CDBFieldSetFieldRec;
        status = table->GetRecordByID(join->FLD_SET_ID, *record);
        if (status != DB_OK || !fields.Add(record->FLD_SET_ID, record))
        {
            const bool refused = status == DB_OK;
            delete record;
            if (refused)
                return DB_DUPLICATE_KEY;
            if (status == DB_NOT_FOUND)
                status = DB_OK; // a join whose field is gone is passed over
        }
    }
    return status;
}

int CDBJoinFieldDefnTable::GetIDsByDefn(INT64 groupID, CDBIDVector& ids)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    for (CDBJoinFieldDefnRec* join : cache.Items())
        if (join->FSD_ID == groupID)
            ids.Add(join->ID);
    return DB_OK;
}

int CDBJoinFieldDefnTable::GetIDsByField(INT64 fieldID, CDBIDVector& ids)
{
    if (const int status = Refresh(); status != DB_OK)
        return status;
    for (CDBJoinFieldDefnRec* join : cache.Items())
        if (join->FLD_SET_ID == fieldID)
            ids.Add(join->ID);
    return DB_OK;
}

int CDBJoinFieldDefnTable::DeleteRecord(INT64 id)
{
    const int status = CDBTableBase::DeleteRecord(id);
    if (status == DB_OK)
        stamp.MarkStale();
    return status;
}

int CDBJoinFieldDefnTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("ID");
    CDBTableManager* manager = GetManager();
    const INT64 group = manager->GetFieldSetDefnTable()->LookupMergeID(source->GetInt64("FSD_ID"));
    const INT64 field = manager->GetFieldSetFieldTable()->LookupMergeID(source->GetInt64("FLD_SET_ID"));
    const int status = QueryFirst(IdFilter("FLD_SET_ID", field, "FSD_ID", group), found);
    if (status == DB_OK && found)
        targetID = GetInt64("ID");
    return status;
}

int CDBJoinFieldDefnTable::MergeUpdateRecord(CDBTableBase*, INT64, int)
{
    stamp.MarkStale();
    return DB_OK;
}

int CDBJoinFieldDefnTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBTableManager* manager = GetManager();
    const INT64 group = manager->GetFieldSetDefnTable()->LookupMergeID(source->GetInt64("FSD_ID"));
    const INT64 field = manager->GetFieldSetFieldTable()->LookupMergeID(source->GetInt64("FLD_SET_ID"));
    const int status = source->CopyCurrentRecordTo(this, [&](CDBTableBase& row) {
        row.SetInt64("FSD_ID", group);
        row.SetInt64("FLD_SET_ID", field);
    });
    if (status == DB_OK)
        newID = GetInt64("ID");
    stamp.MarkStale();
    return status;
}

int CDBJoinFieldDefnTable::CopyRecordFrom(CDBTableBase* source, INT64& newID)
{
    const int status = CDBCatalogTable::CopyRecordFrom(source, newID);
    stamp.MarkStale();
    return status;
}

// ---- JoinFieldSetFileType -------------------------------------------------------------

void CDBJoinFieldSetFileTypeTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FSD_ID", 'B', 8);
    fields.Add("FILE_TP_ID", 'B', 8);
}

void CDBJoinFieldSetFileTypeTable::Tags(CDBTagList& tags) const
{
    tags.Add("FSD_ID_TAG", "FSD_ID");
    tags.Add("FTYPID_TAG", "FILE_TP_ID");
}

int CDBJoinFieldSetFileTypeTable::FindRecord(INT64 groupID, INT64 fileTypeID, int& found, INT64& joinID)
{
    if (!data)
        return NotOpen();
    const int status = QueryFirst(IdFilter("FSD_ID", groupID, "FILE_TP_ID", fileTypeID), found);
    if (status == DB_OK && found)
        joinID = GetInt64("ID");
    return status;
}

int CDBJoinFieldSetFileTypeTable::AddRecord(INT64 groupID, INT64 fileTypeID, INT64& joinID)
{
    int found = 0;
    INT64 existing = 0;
    if (const int status = FindRecord(groupID, fileTypeID, found, existing); status != DB_OK)
        return status;
    if (found)
        return DB_EXISTS;
    CDBTableManager* manager = GetManager();
    for (CDBTableBase* table : {static_cast<CDBTableBase*>(manager->GetFieldSetDefnTable()),
                                static_cast<CDBTableBase*>(manager->GetFileTypeTable())})
    {
        const INT64 id = table == manager->GetFileTypeTable() ? fileTypeID : groupID;
        const int status = table->RecordExists(id);
        if (status != DB_OK)
            return status == DB_REFERENCE_MISSING ? DB_JOIN_TARGET_MISSING : status;
    }
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FILE_TP_ID", fileTypeID);
    SetInt64("FSD_ID", groupID);
    const int status = MapResult(d4append(data));
    if (status == DB_OK)
        joinID = GetInt64("ID");
    return UnlockTable(status);
}

int CDBJoinFieldSetFileTypeTable::AddRecordDirect(INT64 groupID, INT64 fileTypeID)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FILE_TP_ID", fileTypeID);
    SetInt64("FSD_ID", groupID);
    return UnlockTable(MapResult(d4append(data)));
}

int CDBJoinFieldSetFileTypeTable::GetIDsByDefn(INT64 groupID, CDBIDVector& ids)
{
    return UnlockTable(CollectColumn("FSD_ID = " + std::to_string(groupID) + " .AND. .NOT. DELETED()", "ID", ids));
}

int CDBJoinFieldSetFileTypeTable::GetDefnIDsForFileType(INT64 fileTypeID, CDBIDVector& ids)
{
    return UnlockTable(
        CollectColumn("FILE_TP_ID = " + std::to_string(fileTypeID) + "  .AND. .NOT. DELETED()", "FSD_ID", ids));
}

int CDBJoinFieldSetFileTypeTable::GetIDsByFileType(INT64 fileTypeID, CDBIDVector& ids)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("FTYPID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(fileTypeID);
    for (; rc == r4success; rc = SeekNextDouble(fileTypeID))
        if (!d4deleted(data))
            ids.Add(GetInt64("ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBJoinFieldSetFileTypeTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    sourceID = source->GetInt64("ID");
    CDBTableManager* manager = GetManager();
    const INT64 group = manager->GetFieldSetDefnTable()->LookupMergeID(source->GetInt64("FSD_ID"));
    const INT64 type = manager->GetFileTypeTable()->LookupMergeID(source->GetInt64("FILE_TP_ID"));
    const int status = QueryFirst(IdFilter("FILE_TP_ID", type, "FSD_ID", group), found);
    if (status == DB_OK && found)
        targetID = GetInt64("ID");
    return status;
}

int CDBJoinFieldSetFileTypeTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBTableManager* manager = GetManager();
    const INT64 group = manager->GetFieldSetDefnTable()->LookupMergeID(source->GetInt64("FSD_ID"));
    const INT64 type = manager->GetFileTypeTable()->LookupMergeID(source->GetInt64("FILE_TP_ID"));
    const int status = source->CopyCurrentRecordTo(this, [&](CDBTableBase& row) {
        row.SetInt64("FSD_ID", group);
        row.SetInt64("FILE_TP_ID", type);
    });
    if (status == DB_OK)
        newID = GetInt64("ID");
    return status;
}
