#include "Common/catalog/ConfigTable.h"

#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

void CDBConfigTable::Columns(CDBFieldList& fields) const
{
    fields.Add("MAJOR_VER", 'I', 10);
    fields.Add("MINOR_VER", 'I', 10);
    fields.Add("PATCH_VER", 'I', 10);
    fields.Add("ATTRS", 'I', 10);
    fields.Add("BKUP_N_DT", '7', 8);
    fields.Add("BKUP_N_DYS", 'I', 10);
    fields.Add("BKUP_I_CNT", 'I', 10);
}

int CDBConfigTable::AddDefaultRecords()
{
    CDBConfigRec record;
    record.MAJOR_VER = CATALOG_VERSION_MAJOR;
    record.MINOR_VER = CATALOG_VERSION_MINOR;
    record.PATCH_VER = CATALOG_VERSION_PATCH;
    record.ATTRS = 0;
    record.BKUP_N_DT.SetNow();
    record.BKUP_N_DYS = 120;
    record.BKUP_I_CNT = 0;
    return AddConfigRecord(record);
}

int CDBConfigTable::MergeFrom(CDBTableBase*, int, IProgress* progress) { return ReportTableProgress(progress); }

int CDBConfigTable::AddConfigRecord(CDBConfigRec& record)
{
    if (!data)
        return NotOpen();
    int status = MapResult(d4appendStart(data, 0));
    if (status != DB_OK)
        return status;
    d4blank(data);
    SetInt("MAJOR_VER", record.MAJOR_VER);
    SetInt("MINOR_VER", record.MINOR_VER);
    SetInt("PATCH_VER", record.PATCH_VER);
    SetInt("ATTRS", record.ATTRS);
    FILETIME next = record.BKUP_N_DT;
    if (status = SetDateTime(next, GetField("BKUP_N_DT"), 0); status != DB_OK)
        return status;
    SetInt("BKUP_N_DYS", record.BKUP_N_DYS);
    SetInt("BKUP_I_CNT", record.BKUP_I_CNT);
    status = UnlockTable(MapResult(d4append(data)));
    if (status == DB_OK)
        record.CONF_ID = GetInt64("CONF_ID");
    return status;
}

int CDBConfigTable::GetConfigRecord(CDBConfigRec& record)
{
    if (!data)
        return NotOpen();
    d4tagSelect(data, nullptr);
    const int rc = d4bottom(data);
    if (rc < 0)
        return MapResult(rc);
    if (rc != r4success || d4recCount(data) == 0)
        return DB_NOT_FOUND;
    record.CONF_ID = GetInt64("CONF_ID");
    record.MAJOR_VER = GetInt("MAJOR_VER");
    record.MINOR_VER = GetInt("MINOR_VER");
    record.PATCH_VER = GetInt("PATCH_VER");
    record.ATTRS = GetInt("ATTRS");
    FILETIME next{};
    GetDateTime(next, GetField("BKUP_N_DT"));
    record.BKUP_N_DT = next;
    record.BKUP_N_DYS = GetInt("BKUP_N_DYS");
    record.BKUP_I_CNT = GetInt("BKUP_I_CNT");
    return DB_OK;
}

int CDBConfigTable::CheckVersion()
{
    CDBConfigRec record;
    if (GetConfigRecord(record) != DB_OK)
        return VERSION_UNREADABLE;
    if (record.MAJOR_VER == CATALOG_VERSION_MAJOR && record.MINOR_VER == CATALOG_VERSION_MINOR)
        return VERSION_CURRENT;
    if (record.MAJOR_VER < CATALOG_VERSION_MAJOR)
        return VERSION_OLDER;
    // A later major version is newer whatever its minor number.
    if (record.MAJOR_VER > CATALOG_VERSION_MAJOR)
        return VERSION_NEWER;
    return record.MINOR_VER < CATALOG_VERSION_MINOR ? VERSION_OLDER : VERSION_NEWER;
}

int CDBConfigTable::GetVersionString(CString& text)
{
    CDBConfigRec record;
    const int status = GetConfigRecord(record);
    if (status == DB_OK)
        text.Format(u"%d.%d.%d", record.MAJOR_VER, record.MINOR_VER, record.PATCH_VER);
    return status;
}
