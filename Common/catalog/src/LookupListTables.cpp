#include "Common/catalog/LookupListTables.h"

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Field4.h"

namespace
{
enum : UINT
{
    IDS_RATING_0 = 24016, // "0" to "5": 24016-24021
};

// The default items of the metadata fields' lists: the list by the text of
// its name resource, then each key with the resource of its value.
struct DefaultItem
{
    const char* key;
    UINT value;
};
struct DefaultList
{
    UINT name;
    std::vector<DefaultItem> items;
};

std::vector<DefaultItem> Run(std::initializer_list<const char*> keys, UINT firstValue)
{
    std::vector<DefaultItem> items;
    for (const char* key : keys)
        items.push_back({key, firstValue++});
    return items;
}

const std::vector<DefaultList>& DefaultLists()
{
    static const std::vector<DefaultList> lists = {
        {22517, Run({"1", "2", "3", "4", "5", "6", "7", "8"}, 22789)},
        {22520, Run({"2", "3"}, 22797)},
        {22527, Run({"1", "2"}, 22799)},
        {22532, Run({"0", "1", "2", "3", "4", "5", "6", "7", "8"}, 22801)},
        {22547, [] {
             auto items = Run({"0", "1", "2", "3", "4", "5", "6"}, 22919);
             items.push_back({"255", 22926});
             return items;
         }()},
        {22548, Run({"0", "1", "2", "3", "4", "9", "10", "11", "12", "13", "14", "15", "17", "18", "19", "20", "21",
                     "22", "23", "24", "255"},
                    22810)},
        {22549, Run({"0", "1", "5", "7", "13", "15", "16", "24", "25", "29", "31", "32", "65", "69", "71", "73", "77",
                     "79", "89", "93", "95"},
                    22831)},
        {22557, {{"1", 22852}, {"2", 24089}, {"65535", 22853}}},
        {22566, Run({"2"}, 22854)},
        {22569, Run({"1", "2", "3", "4", "5", "7", "8"}, 22855)},
        {22570, Run({"3"}, 22862)},
        {22571, Run({"1"}, 22863)},
        {22574, Run({"0", "1"}, 22864)},
        {22575, Run({"0", "1", "2"}, 22866)},
        {22576, Run({"0", "1"}, 22869)},
        {22579, Run({"0", "1", "2", "3"}, 22871)},
        {22580, Run({"0", "1", "2", "3", "4"}, 22875)},
        {22581, Run({"0", "1", "2"}, 22880)},
        {22582, Run({"0", "1", "2"}, 22883)},
        {22583, Run({"0", "1", "2"}, 22886)},
        {22585, Run({"0", "1", "2", "3"}, 22889)},
        {22588, Run({"N", "S"}, 22893)},
        {22590, Run({"E", "W"}, 22895)},
        {22592, Run({"0", "1"}, 22897)},
        {22596, Run({"A", "V"}, 22899)},
        {22597, Run({"2", "3"}, 22901)},
        {22599, Run({"K", "M", "N"}, 22903)},
        {22601, Run({"T", "M"}, 22906)},
        {22603, Run({"T", "M"}, 22908)},
        {22606, Run({"N", "S"}, 22910)},
        {22608, Run({"E", "W"}, 22912)},
        {22610, Run({"T", "M"}, 22914)},
        {22612, Run({"K", "M", "N"}, 22916)},
        {22765, Run({"1", "2", "3", "4", "5", "6", "7", "8"}, 22928)},
        {22766, Run({"ACE", "CLJ", "DIS", "FIN", "EDU", "ENV", "HTH", "HUM", "LAB", "LIF", "POL", "REL", "SCI", "SOI",
                     "SPO", "WAR", "WEA"},
                    22936)},
        {22774, Run({"a", "p", "b"}, 22953)},
    };
    return lists;
}

std::string TrimmedKey(const std::string& key)
{
    const auto first = key.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return key.substr(first, key.find_last_not_of(' ') - first + 1);
}
} // namespace

// ---- lists -------------------------------------------------------------------

void CDBLookupListTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 255);
    fields.Add("KEY_NAME", 'C', 255);
    fields.Add("VALUE_NAME", 'C', 255);
    fields.Add("IS_KEY_HD", 'I', 4);
    fields.Add("IS_KEY_AT", 'I', 4);
}

int CDBLookupListTable::ReadRecord(CDBLookupListRec& record)
{
    record.LUL_ID = GetInt64("LUL_ID");
    record.NAME = GetString("NAME");
    record.KEY_NAME = GetString("KEY_NAME");
    record.VALUE_NAME = GetString("VALUE_NAME");
    record.IS_KEY_HD = BYTE(GetInt("IS_KEY_HD"));
    record.IS_KEY_AT = BYTE(GetInt("IS_KEY_AT"));
    FILETIME ts{};
    GetDateTime(ts, nullptr);
    record.TS = ts;
    return DB_OK;
}

int CDBLookupListTable::AddRecord(CDBLookupListRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetString("KEY_NAME", record.KEY_NAME);
    SetString("VALUE_NAME", record.VALUE_NAME);
    SetInt("IS_KEY_HD", static_cast<signed char>(record.IS_KEY_HD));
    SetInt("IS_KEY_AT", static_cast<signed char>(record.IS_KEY_AT));
    const int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.LUL_ID = GetInt64("LUL_ID");
        FILETIME ts{};
        GetDateTime(ts, nullptr);
        record.TS = ts;
    }
    return UnlockTable(status);
}

int CDBLookupListTable::GetListByName(const CString& name, CDBLookupListRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    CDBQuery query(data);
    const std::string filter = "NAME = PADR(" + QuoteLiteral(name) + ", 255) .AND. .NOT. DELETED()";
    if (const int rc = query.SetFilter(filter); rc < 0)
        return MapResult(rc);
    const int rc = query.Top();
    if (rc == r4success)
        return ReadRecord(record);
    return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
}

int CDBLookupListTable::AddBuiltInList(const WCHAR* name, BYTE keyHidden, BYTE keysAutomatic, INT64& listID)
{
    if (!data)
        if (const int opened = Open(0); opened != DB_OK)
            return opened;
    CDBLookupListRec record;
    record.NAME = name;
    record.KEY_NAME.Format(u"%sKey", name);
    record.VALUE_NAME.Format(u"%sValue", name);
    record.IS_KEY_HD = keyHidden;
    record.IS_KEY_AT = keysAutomatic;
    const int status = AddRecord(record);
    if (status == DB_OK)
        listID = record.LUL_ID;
    return status;
}

namespace
{
constexpr BYTE kYes = 1;
constexpr BYTE kNo = 255;
} // namespace

int CDBLookupListTable::AddImageTypeList(INT64& listID) { return AddBuiltInList(u"ImageType", kNo, kNo, listID); }
int CDBLookupListTable::AddMediaTypeList(INT64& listID) { return AddBuiltInList(u"MediaType", kNo, kNo, listID); }
int CDBLookupListTable::AddKeywordList(INT64& listID) { return AddBuiltInList(u"Keyword", kYes, kYes, listID); }

int CDBLookupListTable::AddRatingList(INT64& listID)
{
    int status = AddBuiltInList(u"Rating", kYes, kNo, listID);
    CDBLookupListItemTable* items = GetManager() ? GetManager()->GetLookupListItemTable() : nullptr;
    if (status != DB_OK || !items)
        return status != DB_OK ? status : DB_TABLE_MISSING;
    if (!items->IsOpen())
        if (status = items->Open(0); status != DB_OK)
            return status;
    for (int rating = 0; rating <= 5 && status == DB_OK; ++rating)
        status = items->AddDefaultItem(listID, std::to_string(rating), 0, IDS_RATING_0 + UINT(rating));
    return status;
}

int CDBLookupListTable::AddFieldList(const CString& name, INT64& listID, int keysAutomatic)
{
    return AddBuiltInList(name, kYes, keysAutomatic ? kYes : kNo, listID);
}

// ---- items -------------------------------------------------------------------

void CDBLookupListItemTable::Columns(CDBFieldList& fields) const
{
    fields.Add("LUL_ID", 'B', 8);
    fields.Add("KEY", 'C', 255);
    fields.Add("VALUE", 'C', 255);
}

void CDBLookupListItemTable::Tags(CDBTagList& tags) const { tags.Add("LL_ID_TAG", "LUL_ID"); }

int CDBLookupListItemTable::ReadRecord(CDBLookupListItemRec& record)
{
    record.LLITEM_ID = GetInt64("LLITEM_ID");
    record.LUL_ID = GetInt64("LUL_ID");
    record.KEY = GetStringA("KEY");
    record.VALUE = GetString("VALUE");
    FILETIME ts{};
    GetDateTime(ts, nullptr);
    record.TS = ts;
    return DB_OK;
}

int CDBLookupListItemTable::KeyExists(INT64 listID, const std::string& key, int& exists)
{
    exists = 0;
    if (!data)
        return DB_TABLE_NOT_OPEN;
    // The key is compared padded to the column: "1" is not a prefix match of "10".
    CDBQuery query(data);
    const std::string filter = "LUL_ID = " + std::to_string(listID) + " .AND. KEY = PADR(" + QuoteLiteralUtf8(key) +
                               ", 255) .AND. .NOT. DELETED()";
    if (const int rc = query.SetFilter(filter); rc < 0)
        return MapResult(rc);
    const int rc = query.Top();
    if (rc < 0)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

int CDBLookupListItemTable::AddRecord(int keysAutomatic, CDBLookupListItemRec& record)
{
    if (!data)
        return DB_TABLE_NOT_OPEN;
    if (!keysAutomatic)
    {
        record.KEY = TrimmedKey(record.KEY);
        int exists = 0;
        if (const int status = KeyExists(record.LUL_ID, record.KEY, exists); status != DB_OK)
            return status;
        if (exists)
            return DB_EXISTS;
    }
    CDBLookupListTable* lists = GetManager() ? GetManager()->GetLookupListTable() : nullptr;
    if (!lists)
        return DB_TABLE_MISSING;
    if (const int status = lists->RecordExists(record.LUL_ID); status != DB_OK)
        return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("LUL_ID", record.LUL_ID);
    if (!keysAutomatic)
        SetStringA("KEY", record.KEY);
    SetString("VALUE", record.VALUE);
    if (IsAutoIncrementDisabled())
        SetInt64("LLITEM_ID", record.LLITEM_ID);
    int status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.LLITEM_ID = GetInt64("LLITEM_ID");
        FILETIME ts{};
        GetDateTime(ts, nullptr);
        record.TS = ts;
        if (keysAutomatic)
        {
            record.KEY = std::to_string(record.LLITEM_ID);
            SetStringA("KEY", record.KEY);
            status = WriteCurrentRecord();
        }
    }
    return UnlockTable(status);
}

int CDBLookupListItemTable::AddDefaultItem(INT64 listID, const std::string& key, int keysAutomatic,
                                           UINT valueResource)
{
    CDBLookupListItemRec record;
    record.LUL_ID = listID;
    record.KEY = key;
    record.VALUE = LoadCatalogString(valueResource);
    return AddRecord(keysAutomatic, record);
}

int CDBLookupListItemTable::AddDefaultRecords()
{
    CDBLookupListTable* lists = GetManager() ? GetManager()->GetLookupListTable() : nullptr;
    if (!lists)
        return DB_TABLE_MISSING;
    for (const DefaultList& list : DefaultLists())
    {
        CDBLookupListRec record;
        if (const int status = lists->GetListByName(LoadCatalogString(list.name), record); status != DB_OK)
            return status;
        for (const DefaultItem& item : list.items)
            if (const int status = AddDefaultItem(record.LUL_ID, item.key, record.IS_KEY_AT == 1, item.value);
                status != DB_OK)
                return status;
    }
    return DB_OK;
}

// ---- values --------------------------------------------------------------------

void CDBLookupValueItemTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FLD_SET_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("LLITEM_ID", 'B', 8);
    fields.Add("FSF_LLI_CB", 'C', 38);
}

void CDBLookupValueItemTable::Tags(CDBTagList& tags) const
{
    tags.Add("FSF_ID_TAG", "FLD_SET_ID");
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("LLI_ID_TAG", "LLITEM_ID");
    tags.Add("AFSFID_TAG", "STRZERO(ASSET_ID, 10) + STRZERO(FLD_SET_ID, 10)", ".NOT. DELETED()");
    tags.Add("AID_ND_TAG", "ASSET_ID", ".NOT. DELETED()");
    tags.Add("LLIT_ND_TG", "LLITEM_ID", ".NOT. DELETED()");
    tags.Add("FSF_LLI_TG", "FSF_LLI_CB");
}
