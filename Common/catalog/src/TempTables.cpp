#include "Common/catalog/TempTables.h"

#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "CatalogValues.h"

#include <cstdio>

namespace
{
constexpr int kCreateAttempts = 10;
} // namespace

// ---- IDs -------------------------------------------------------------------------

void CDBTempIDTable::Columns(CDBFieldList& fields) const { fields.Add("TEMPID", 'B', 8); }

// Removed IDs keep their rows until the table is cleared: the tag leaves
// them out, so that lookups, walks and relations see only the live set.
void CDBTempIDTable::Tags(CDBTagList& tags) const { tags.Add("TEMPID_TAG", "TEMPID", ".NOT. DELETED()"); }

int CDBTempIDTable::CreateTable(const char* fileName, DWORD flags)
{
    int status = CDBCatalogTable::CreateTable(fileName, flags);
    for (int attempt = 1; !fileName && status != DB_OK && attempt < kCreateAttempts; ++attempt)
        status = CDBCatalogTable::CreateTable(fileName, flags);
    return status;
}

int CDBTempIDTable::Contains(INT64 id, int& found, int position)
{
    found = 0;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("TEMPID_TAG");
    if (!tag)
        return DB_NO_TAG;
    const long before = d4recNo(data);
    const std::string key = std::to_string(id);
    const int rc = t4seekN(tag, key.c_str(), int(key.size()));
    if (rc == r4success)
        found = 1;
    if (!position && before > 0 && before <= d4recCount(data))
        d4go(data, before);
    return MapResult(rc);
}

int CDBTempIDTable::AddIDs(CDBIDVector& ids)
{
    INT64 id = 0;
    for (bool more = ids.GetFirst(id); more; more = ids.GetNext(id))
        if (const int status = AddIDArray(&id, 1); status != DB_OK)
            return status;
    return DB_OK;
}

int CDBTempIDTable::AddIDArray(const INT64* ids, int count)
{
    for (int i = 0; ids && i < count; ++i)
    {
        int found = 0;
        if (const int status = Contains(ids[i], found, 0); status != DB_OK)
            return status;
        if (found)
            continue;
        if (const int started = MapResult(d4appendStart(data, 0)); started != DB_OK)
            return started;
        d4blank(data);
        SetInt64("TEMPID", ids[i]);
        if (const int status = MapResult(d4append(data)); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBTempIDTable::RemoveID(INT64 id)
{
    int found = 0;
    if (const int status = Contains(id, found, 1); status != DB_OK)
        return status;
    if (!found)
        return DB_NOT_FOUND;
    d4delete(data);
    return WriteCurrentRecord();
}

int CDBTempIDTable::Clear()
{
    if (!data)
        return NotOpen();
    int rc = d4zap(data, 1, kAllRows);
    if (rc == r4success)
        rc = d4pack(data);
    RebuildFieldMaps();
    return MapResult(rc) == DB_OK && rc >= 0 ? DB_OK : MapResult(rc);
}

// ---- pairs -----------------------------------------------------------------------

void CDBTempLVITable::Columns(CDBFieldList& fields) const
{
    fields.Add("FLD_SET_ID", 'B', 8);
    fields.Add("LLITEM_ID", 'B', 8);
}

void CDBTempLVITable::Tags(CDBTagList& tags) const
{
    tags.Add("FSF_ID_TAG", "FLD_SET_ID");
    tags.Add("LLI_ID_TAG", "LLITEM_ID");
    tags.Add("FSFLLVITAG", "STRZERO(FLD_SET_ID,17)+STRZERO(LLITEM_ID,17)");
}

int CDBTempLVITable::Contains(INT64 fieldID, INT64 itemID, int& found)
{
    found = 0;
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("FSFLLVITAG");
    if (!tag)
        return DB_NO_TAG;
    const std::string key = PairKey17(fieldID, itemID);
    const int rc = t4seekN(tag, key.c_str(), int(key.size()));
    if (rc == r4success)
        found = 1;
    return MapResult(rc);
}

int CDBTempLVITable::AddPair(INT64 fieldID, INT64 itemID)
{
    int found = 0;
    if (const int status = Contains(fieldID, itemID, found); status != DB_OK)
        return status;
    if (found)
        return DB_OK;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("FLD_SET_ID", fieldID);
    SetInt64("LLITEM_ID", itemID);
    return MapResult(d4append(data));
}

int CDBTempLVITable::AddPairs(INT64 fieldID, CDBIDVector& itemIDs)
{
    INT64 id = 0;
    for (bool more = itemIDs.GetFirst(id); more; more = itemIDs.GetNext(id))
        if (const int status = AddPair(fieldID, id); status != DB_OK)
            return status;
    return DB_OK;
}

int CDBTempLVITable::AddPairArray(INT64 fieldID, const INT64* itemIDs, int count)
{
    for (int i = 0; itemIDs && i < count; ++i)
        if (const int status = AddPair(fieldID, itemIDs[i]); status != DB_OK)
            return status;
    return DB_OK;
}

void CDBTempLVITable::CountCurrentRow()
{
    if (!data || d4eof(data))
        return;
    const INT64 item = GetInt64("LLITEM_ID");
    if (item > 0)
        matched.insert(item);
}

long CDBTempLVITable::RowCount() { return data ? d4recCount(data) : 0; }

void CDBTempLVITableMap::ResetCounts()
{
    for (CDBTempLVITable* table : Items())
        table->ResetCount();
}

// Each item counts once per asset: a relation with several pair tables
// repeats the rows of one table for every row of another.
void CDBTempLVITableMap::CountMatches()
{
    for (CDBTempLVITable* table : Items())
        table->CountCurrentRow();
}

bool CDBTempLVITableMap::AllMatched()
{
    for (CDBTempLVITable* table : Items())
    {
        if (table->GetMatchMode() & CDBTempLVITable::MATCH_ALL)
        {
            if (table->GetMatchCount() < table->RowCount())
                return false;
        }
        else if (table->GetMatchCount() == 0)
            return false;
    }
    return true;
}

// ---- paths -----------------------------------------------------------------------

void CDBTempPathAssetIDTable::Columns(CDBFieldList& fields) const
{
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("PATH", 'C', 240);
}

void CDBTempPathAssetIDTable::Tags(CDBTagList& tags) const { tags.Add("PATH_TAG", "PATH"); }

int CDBTempPathAssetIDTable::AddPath(INT64 assetID, const CString& path)
{
    if (!data)
        return NotOpen();
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ASSET_ID", assetID);
    SetString("PATH", path);
    return MapResult(d4append(data));
}

int CDBTempPathAssetIDTable::FindPath(const CString& path, INT64& assetID)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("PATH_TAG"))
        return DB_NO_TAG;
    const std::string key = Narrow(path);
    const int rc = SeekKey(key);
    if (rc < 0)
        return MapResult(rc);
    if (rc != r4success || GetStringA("PATH") != key)
        return DB_NOT_FOUND;
    assetID = GetInt64("ASSET_ID");
    return DB_OK;
}
