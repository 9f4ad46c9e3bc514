#include "Common/catalog/ThumbTables.h"

#include "Platform/xbase/Field4.h"

namespace
{
constexpr int kDefaultQuality = 70;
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
    record.TS = RowStamp();
    return DB_OK;
}

int CDBThumbDefnTable::AddRecord(CDBThumbDefnRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt("WIDTH", record.WIDTH);
    SetInt("HEIGHT", record.HEIGHT);
    SetInt("QUALITY", record.QUALITY);
    SetInt("DIB_TYPE", record.DIB_TYPE);
    return CommitAppend("THM_DEF_ID", &record.THM_DEF_ID, &record.TS);
}

int CDBThumbDefnTable::GetRecordList(CollectionClass<CDBThumbDefnRec>& list)
{
    return ListLiveRows(list, [&](CDBThumbDefnRec& r) { ReadRecord(r); }, &CDBThumbDefnRec::THM_DEF_ID);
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

int CDBThumbTable::DeleteByAssetID(INT64 assetID)
{
    return DeleteRowsOfKey("AID_ND_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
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
