#include "Common/catalog/ThumbTables.h"

#include "Platform/xbase/Field4.h"

namespace
{
constexpr int kDefaultQuality = 70;

FILETIME RowStamp(const CDBTableBase& table)
{
    FILETIME ts{};
    table.GetDateTime(ts, nullptr);
    return ts;
}
} // namespace

// ---- ThumbDefn ---------------------------------------------------------------------

void CDBThumbDefnTable::Columns(CDBFieldList& fields) const
{
    fields.Add("WIDTH", 'I', 10);
    fields.Add("HEIGHT", 'I', 10);
    fields.Add("QUALITY", 'I', 10);
    fields.Add("DIB_TYPE", 'I', 10);
}

int CDBThumbDefnTable::ReadRecord(CDBThumbDefnRec& record)
{
    record.THM_DEF_ID = GetInt64("THM_DEF_ID");
    record.WIDTH = GetInt("WIDTH");
    record.HEIGHT = GetInt("HEIGHT");
    record.QUALITY = GetInt("QUALITY");
    record.DIB_TYPE = GetInt("DIB_TYPE");
    record.TS = RowStamp(*this);
    return DB_OK;
}

int CDBThumbDefnTable::AddRecord(CDBThumbDefnRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (const int started = MapResult(d4appendStart(data, 0)); started != DB_OK)
        return started;
    d4blank(data);
    SetInt("WIDTH", record.WIDTH);
    SetInt("HEIGHT", record.HEIGHT);
    SetInt("QUALITY", record.QUALITY);
    SetInt("DIB_TYPE", record.DIB_TYPE);
    const int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.THM_DEF_ID = GetInt64("THM_DEF_ID");
        record.TS = RowStamp(*this);
    }
    return UnlockTable(status);
}

int CDBThumbDefnTable::GetRecordList(CollectionClass<CDBThumbDefnRec>& list)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (!SelectTag("ID_ND_TAG"))
        return DB_NO_TAG;
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
    {
        auto* record = new CDBThumbDefnRec;
        ReadRecord(*record);
        if (!list.Add(record->THM_DEF_ID, record))
        {
            delete record;
            return DB_DUPLICATE_KEY;
        }
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBThumbDefnTable::AddDefaultRecords()
{
    for (int size : {240, 120})
    {
        CDBThumbDefnRec record;
        record.WIDTH = record.HEIGHT = size;
        record.QUALITY = kDefaultQuality;
        record.DIB_TYPE = 0;
        if (const int status = AddRecord(record); status != DB_OK)
            return status;
    }
    return DB_OK;
}

// ---- Thumb<ID> -----------------------------------------------------------------------

std::string CDBThumbTable::StemFor(INT64 id) { return "Thumb" + std::to_string(id); }

void CDBThumbTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("THUMBNAIL", 'X', 0);
    fields.Add("CRC", 'I', 10);
    fields.Add("SIZE", 'I', 10);
    fields.Add("WIDTH", 'I', 10);
    fields.Add("HEIGHT", 'I', 10);
    fields.Add("QUALITY", 'I', 10);
    fields.Add("CLR_TRFM", 'I', 10);
    fields.Add("IS_EMBED", 'I', 4);
}

void CDBThumbTable::Tags(CDBTagList& tags) const
{
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("AID_ND_TAG", "ASSET_ID", ".NOT. DELETED()");
}

int CDBThumbTable::OpenByName(const char* name, int flag)
{
    const int status = CDBTableBase::OpenByName(name, flag);
    definitionID = 0;
    return status;
}

int CDBThumbTable::CreateForDefinition(INT64 id)
{
    definitionID = id;
    return CreateTable(StemFor(id).c_str(), 0);
}

int CDBThumbTable::OpenForDefinition(INT64 id, int flag)
{
    const int status = CDBTableBase::OpenByName(StemFor(id).c_str(), flag);
    definitionID = id;
    return status;
}
