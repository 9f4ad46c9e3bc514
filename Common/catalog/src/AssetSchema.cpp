// The Asset table's schema: its columns and catalog fields, the field
// groups, the side tables, opening, and columns of fields added later.
#include "Common/catalog/AssetTable.h"

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/FieldValues.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Index4.h"
#include "CatalogValues.h"

namespace
{
constexpr int kGroupCount = 21;
constexpr BYTE kNo = 255;

const char* const kGroupNames[kGroupCount + 1] = {
    nullptr,
    "File Properties",
    "VOR Database Info",
    "Image Attributes",
    "General Exif Data",
    "Multimedia Attributes",
    "Exif File Info",
    "Exif Camera Info",
    "Exif Image Info",
    "Exif GPS Info",
    "Exif Thumbnail Info",
    "Exif Maker Notes",
    "Exif Unknown",
    "Exif Canon Maker Notes",
    "Exif Casio Maker Notes",
    "Exif Olympus Maker Notes",
    "Exif Nikon Maker Notes",
    "Exif Fuji Maker Notes",
    "Exif Minolta Maker Notes",
    "Exif Pentax Maker Notes",
    "Exif Epson Maker Notes",
    "IPTC",
};

// The Asset row's own catalog fields.
enum AssetList : int
{
    LIST_NONE,
    LIST_IMAGE_TYPE,
    LIST_RATING,
    LIST_KEYWORD,
};

struct AssetField
{
    const char* column;
    int number;
    int type;
    UINT display;
    int group;
    AssetList list;
    int indexed;
    int fullText;
    int size;
};

// FOLDER_ID ... RSVDINT3 in creation order; TAGGED is written by itself.
const AssetField kAssetFields[] = {
    {"FOLDER_ID", 0, FV_ID, 22628, 0, LIST_NONE, 0, 0, 8},
    {"FILE_TP_ID", 1, FV_ID, 22629, 0, LIST_NONE, 0, 0, 8},
    {"SIZE", 8, FV_DOUBLE, 22636, 1, LIST_NONE, 0, 0, 0},
    {"WIDTH", 44, FV_INTEGER, 22638, 3, LIST_NONE, 0, 0, 0},
    {"HEIGHT", 41, FV_INTEGER, 22637, 3, LIST_NONE, 0, 0, 0},
    {"BPP", 39, FV_INTEGER, 22639, 3, LIST_NONE, 0, 0, 0},
    {"IMAGE_TYPE", 43, FV_SINGLE_LOOKUP, 22655, 3, LIST_IMAGE_TYPE, 1, 0, 0},
    {"NUM_PAGES", 42, FV_INTEGER, 22640, 3, LIST_NONE, 0, 0, 0},
    {"ISREADONLY", 13, FV_BOOLEAN, 22641, 1, LIST_NONE, 0, 0, 0},
    {"ISHIDDEN", 14, FV_BOOLEAN, 22642, 1, LIST_NONE, 0, 0, 0},
    {"HASASAUDIO", 15, FV_BOOLEAN, 22653, 1, LIST_NONE, 0, 0, 0},
    {"HASEMCPROF", 16, FV_BOOLEAN, 22660, 1, LIST_NONE, 0, 0, 0},
    {"HASEXIFSCN", 0, FV_BOOLEAN, 22750, 0, LIST_NONE, 0, 0, 0},
    {"SORT_ORDER", 2, FV_INTEGER, 22631, 2, LIST_NONE, 1, 0, 0},
    {"CAPTION", 19, FV_MEMO, 22643, 2, LIST_NONE, 0, 1, 0},
    {"RATING", 21, FV_INTEGER, 22646, 2, LIST_RATING, 1, 0, 0},
    {"NOTES", 20, FV_MEMO, 22644, 2, LIST_NONE, 0, 1, 0},
    {"AUTHOR", 17, FV_MEMO, 22645, 2, LIST_NONE, 0, 1, 0},
    {"FTMODIFIED", 10, FV_DATETIME, 22647, 1, LIST_NONE, 1, 0, 0},
    {"FTCREATED", 11, FV_DATETIME, 22650, 1, LIST_NONE, 1, 0, 0},
    {"FTACCESSED", 12, FV_DATETIME, 22651, 1, LIST_NONE, 1, 0, 0},
    {"VORDATE", 18, FV_DATETIME, 22648, 2, LIST_NONE, 1, 0, 0},
    {"EXIFDATE", 76, FV_DATETIME, 22649, 8, LIST_NONE, 1, 0, 0},
    {"LMTSCNCMPL", 0, FV_DATETIME, 22747, 0, LIST_NONE, 0, 0, 0},
    {"RECCREDATE", 0, FV_DATETIME, 22753, 0, LIST_NONE, 1, 0, 0},
    {"CRC", 3, FV_INTEGER, 22630, 2, LIST_NONE, 0, 0, 0},
    {"ATTRS", 40, FV_INTEGER, 22652, 3, LIST_NONE, 0, 0, 0},
    {"KEYWORDS", 22, FV_MULTI_STRING, 22654, 2, LIST_KEYWORD, 0, 1, 0},
    {"RPP", 25, FV_MEMO, 22958, 0, LIST_NONE, 0, 0, 0},
    {"RAWDATE", 29, FV_DATETIME, 22959, 0, LIST_NONE, 0, 0, 0},
    {"RPPUSED", 30, FV_BOOLEAN, 22960, 0, LIST_NONE, 0, 0, 0},
    {"ISTHMBROT", 31, FV_BOOLEAN, 24039, 0, LIST_NONE, 0, 0, 0},
    {"TAGGED", 24, FV_BOOLEAN, 24015, 2, LIST_NONE, 0, 0, 0},
    {"RSVDBOOL1", 32, FV_BOOLEAN, 24040, 0, LIST_NONE, 0, 0, 0},
    {"RSVDBOOL2", 33, FV_BOOLEAN, 24041, 0, LIST_NONE, 0, 0, 0},
    {"RSVDBOOL3", 34, FV_BOOLEAN, 24042, 0, LIST_NONE, 0, 0, 0},
    {"RSVDMEMO1", 35, FV_MEMO, 24043, 0, LIST_NONE, 0, 0, 0},
    {"RSVDINT1", 36, FV_INTEGER, 24044, 0, LIST_NONE, 0, 0, 0},
    {"RSVDINT2", 37, FV_INTEGER, 24045, 0, LIST_NONE, 0, 0, 0},
    {"RSVDINT3", 38, FV_INTEGER, 24046, 0, LIST_NONE, 0, 0, 0},
};

const AssetField kAssetStateFields[] = {
    {"VORDBUPOFF", 26, FV_BOOLEAN, 24090, 0, LIST_NONE, 0, 0, 0},
    {"HASVORDBSC", 0, FV_BOOLEAN, 24091, 0, LIST_NONE, 0, 0, 0},
    {"IMGEDITED", 27, FV_BOOLEAN, 24047, 0, LIST_NONE, 0, 0, 0},
    {"DEVELOPED", 28, FV_BOOLEAN, 24048, 0, LIST_NONE, 0, 0, 0},
    {"VORONLINE", 0, FV_BOOLEAN, 24092, 0, LIST_NONE, 0, 0, 0},
};

const char kTaggedFilter[] = "TAGGED>0 .AND. .NOT. DELETED()";
const char kOnlineFilter[] = "VORONLINE = 0";
const char kNotDeleted[] = ".NOT. DELETED()";

// The columns of a catalog field by its data type: at creation (the table is
// new) or later (the columns are added to a filled table).
void AddColumnsFor(CDBFieldList& fields, const std::string& name, int type, int size, int decimals, bool later)
{
    switch (type)
    {
    case FV_INTEGER: fields.Add(name, 'I', later ? size : 10); break;
    case FV_ID:
    case FV_SINGLE_LOOKUP: fields.Add(name, 'B', 8); break;
    case FV_DOUBLE: fields.Add(name, 'B', later ? size : 8, decimals); break;
    case FV_BOOLEAN: fields.Add(name, 'I', 4); break;
    case FV_DATETIME: fields.Add(name, '7', 8); break;
    case FV_STRING: fields.Add(name, 'C', 2 * size); break;
    case FV_MEMO: fields.Add(name, 'M', 0); break;
    case FV_BINARY_MEMO: fields.Add(name, 'X', 0); break;
    case FV_RATIONAL:
        fields.Add(name, 'B', later ? 0 : 8, later ? 0 : 6);
        fields.Add(name + "-N", 'I', 10);
        fields.Add(name + "-D", 'I', 10);
        break;
    default: break; // list kinds and unknown kinds have no column
    }
}
} // namespace

CDBAssetTable::CDBAssetTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Asset", "ASSET_ID") {}

CDBAssetTable::~CDBAssetTable()
{
    sideTables.clear();
    reScanList.reset();
}

int CDBAssetTable::CreateTable(const char* fileName, DWORD flags)
{
    // The Asset table's columns come from its catalog fields (CreateAssetTable).
    return CreateAssetTable(fileName, flags);
}

int CDBAssetTable::AddCatalogField(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                                   CDBJoinFieldDefnTable* joins, const CDBCatalogFieldSpec& spec)
{
    if (!fieldTable)
        return DB_TABLE_MISSING;
    CDBFieldSetFieldRec record;
    record.DISP_NAME = spec.displayText ? CString(spec.displayText) : LoadCatalogString(spec.displayString);
    record.CLIENT_ID = spec.fieldNumber;
    record.DATA_TYPE = spec.dataType;
    record.LUL_ID = spec.lookupListID;
    record.FS_TABL_ID = spec.sideTableID;
    record.REL_ID = 0;
    record.SIZE = spec.size;
    record.DECIMALS = spec.decimals;
    record.ATTRS = spec.attributes;
    record.IS_INDEXED = spec.indexed ? kYes : kNo;
    record.IS_FULLTXT = spec.fullText ? kYes : kNo;
    if (spec.columnName)
        record.COL_NAME = spec.columnName;
    if (const int status = fieldTable->AddRecord(record, spec.columnName ? 0 : 1); status != DB_OK)
        return status;
    AddColumnsFor(fields, record.COL_NAME, spec.dataType, spec.size, spec.decimals, false);
    if (spec.indexed)
        tags.Add(record.COL_NAME, record.COL_NAME);
    if (spec.groupID && joins)
    {
        INT64 joinID = 0;
        joins->AddRecord(record.FLD_SET_ID, spec.groupID, joinID); // a failed join does not undo the field
    }
    return DB_OK;
}

namespace
{
int AddAssetField(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                  CDBJoinFieldDefnTable* joins, const INT64* groupIDs, const AssetField& f, INT64 listID)
{
    CDBCatalogFieldSpec spec;
    spec.groupID = f.group ? groupIDs[f.group] : 0;
    spec.fieldNumber = f.number;
    spec.dataType = f.type;
    spec.displayString = f.display;
    spec.columnName = f.column;
    spec.lookupListID = listID;
    spec.size = f.size;
    spec.indexed = f.indexed;
    spec.fullText = f.fullText;
    return CDBAssetTable::AddCatalogField(fieldTable, fields, tags, joins, spec);
}
} // namespace

int CDBAssetTable::AddAssetColumns(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                                   const INT64* groupIDs, CDBJoinFieldDefnTable* joins)
{
    CDBLookupListTable* lists = GetManager()->GetLookupListTable();
    fields.Add("NAME", 'C', 781);
    tags.Add("NAME_TAG", "LEFT(UPPER(NAME), 240)");
    int status = DB_OK;
    for (const AssetField& f : kAssetFields)
    {
        if (status != DB_OK)
            break;
        const std::string column = f.column;
        INT64 listID = 0;
        if (f.list == LIST_IMAGE_TYPE)
            status = lists->AddImageTypeList(listID);
        else if (f.list == LIST_RATING)
            status = lists->AddRatingList(listID);
        else if (f.list == LIST_KEYWORD)
            status = lists->AddKeywordList(listID);
        if (status != DB_OK)
            break;
        if (column == "TAGGED")
        {
            // Described as a flag, stored as a number with its own filtered tag.
            fields.Add("TAGGED", 'I', 10);
            tags.Add("TAGGEDTAG", "TAGGED", kTaggedFilter);
            CDBFieldSetFieldRec record;
            record.DISP_NAME = LoadCatalogString(f.display);
            record.CLIENT_ID = f.number;
            record.DATA_TYPE = f.type;
            record.COL_NAME = "TAGGED";
            record.IS_INDEXED = kNo;
            record.IS_FULLTXT = kNo;
            status = fieldTable->AddRecord(record, 0);
            if (status == DB_OK)
            {
                INT64 joinID = 0;
                joins->AddRecord(record.FLD_SET_ID, groupIDs[2], joinID);
            }
            continue;
        }
        status = AddAssetField(fieldTable, fields, tags, joins, groupIDs, f, listID);
        if (status == DB_OK && column == "FOLDER_ID")
            tags.Add("F_ID_TAG", "FOLDER_ID");
        else if (status == DB_OK && column == "FILE_TP_ID")
            tags.Add("FTYPID_TAG", "FILE_TP_ID");
    }
    return status;
}

int CDBAssetTable::AddAssetStateColumns(CDBFieldSetFieldTable* fieldTable, CDBFieldList& fields, CDBTagList& tags,
                                        const INT64* groupIDs, CDBJoinFieldDefnTable* joins)
{
    for (const AssetField& f : kAssetStateFields)
    {
        if (const int status = AddAssetField(fieldTable, fields, tags, joins, groupIDs, f, 0); status != DB_OK)
            return status;
        const std::string column = f.column;
        if (column == "VORDBUPOFF")
            tags.Add("DBUPOFFTAG", "VORDBUPOFF", kNotDeleted);
        else if (column == "HASVORDBSC")
            tags.Add("HASDBSCTAG", "HASVORDBSC", kNotDeleted);
        else if (column == "VORONLINE")
            tags.Add("ONLINE_TAG", "VORONLINE", kOnlineFilter);
    }
    return DB_OK;
}

int CDBAssetTable::CreateFieldGroups(INT64* groupIDs)
{
    CDBFieldSetDefnTable* groups = GetManager()->GetFieldSetDefnTable();
    if (!groups->IsOpen())
        if (const int status = groups->Open(0); status != DB_OK)
            return status;
    for (int group = 1; group <= kGroupCount; ++group)
    {
        CDBFieldSetDefnRec record;
        record.NAME = kGroupNames[group];
        record.CLIENT_ID = group;
        if (const int status = groups->AddRecord(record); status != DB_OK)
            return status;
        groupIDs[group] = record.FSD_ID;
    }
    return DB_OK;
}

int CDBAssetTable::RegisterSideTables()
{
    CDBFieldSetTableTable* registry = GetManager()->GetFieldSetTableTable();
    if (!registry->IsOpen())
        if (const int status = registry->Open(0); status != DB_OK)
            return status;
    for (const char* name : kSideTableNames)
    {
        CDBFieldSetTableRec record;
        record.NAME = name;
        if (const int status = registry->AddRecord(record); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBAssetTable::CreateSideTables(CDBFieldSetFieldTable* fieldTable, const INT64* groupIDs,
                                    CDBJoinFieldDefnTable* joins)
{
    using Definition = int (*)(const CDBSideTableContext&);
    static const Definition definitions[13] = {
        &AddAssetExifFields,
        &AddExifImageFields,
        &AddExifGPSFields,
        &AddAssetMediaFields,
        [](const CDBSideTableContext& c) { return AddMakerCanonFields(c), int(DB_OK); },
        [](const CDBSideTableContext& c) { return AddMakerCasioFields(c), int(DB_OK); },
        [](const CDBSideTableContext& c) { return AddMakerOlympusFields(c), int(DB_OK); },
        [](const CDBSideTableContext& c) { return AddMakerNikonFields(c), int(DB_OK); },
        [](const CDBSideTableContext& c) { return AddMakerFujiFields(c), int(DB_OK); },
        &AddMakerMinoltaFields,
        [](const CDBSideTableContext& c) { return AddMakerPentaxFields(c), int(DB_OK); },
        [](const CDBSideTableContext& c) { return AddMakerEpsonFields(c), int(DB_OK); },
        &AddAssetIPTCFields,
    };
    for (int i = 0; i < 13; ++i)
    {
        CDBFieldList fields;
        CDBTagList tags;
        const CDBSideTableContext context{fieldTable, &fields, &tags, groupIDs, joins};
        // A side table whose fields could not all be written is not created:
        // the catalog would lack columns its field rows promise.
        if (const int status = definitions[i](context); status != DB_OK)
            return status;
        CDBSubTableBase side(core);
        if (const int status = side.CreateTable("ASSET_ID", &fields, &tags, kSideTableNames[i],
                                                CREATE_KEY_NOT_NUMBERED | CREATE_MEMO_BLOCK_64 | CREATE_MEMO_SWITCH);
            status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBAssetTable::CreateAssetTable(const char* fileStem, DWORD flags)
{
    CDBTableManager* manager = GetManager();
    if (!manager)
        return DB_NOT_CONNECTED;
    CDBFieldList fields;
    CDBTagList tags;
    int status = RegisterSideTables();
    CDBFieldSetFieldTable* fieldTable = manager->GetFieldSetFieldTable();
    CDBJoinFieldDefnTable* joins = manager->GetJoinFieldDefnTable();
    if (status == DB_OK && !fieldTable->IsOpen())
        status = fieldTable->Open(0);
    if (status == DB_OK && !joins->IsOpen())
        status = joins->Open(0);
    INT64 groupIDs[kGroupCount + 1] = {};
    if (status == DB_OK)
        status = CreateFieldGroups(groupIDs);
    if (status == DB_OK)
        status = AddAssetColumns(fieldTable, fields, tags, groupIDs, joins);
    if (status == DB_OK)
        status = CreateSideTables(fieldTable, groupIDs, joins);
    if (status == DB_OK)
        status = AddAssetStateColumns(fieldTable, fields, tags, groupIDs, joins);
    if (status == DB_OK)
        status = CreateTableFile("ASSET_ID", &fields, &tags, fileStem, flags);
    return status;
}

int CDBAssetTable::Open(int flag)
{
    const int status = OpenByName("Asset", flag);
    if (status != DB_OK)
        return status;
    return OpenSideTables();
}

int CDBAssetTable::OpenSideTables()
{
    if (!sideTables.empty())
    {
        int status = DB_OK;
        for (auto& [id, side] : sideTables)
            if (!side->IsOpen() && side->Open(0) != DB_OK && status == DB_OK)
                status = DB_OPEN_FAILED;
        return status;
    }
    CDBFieldSetTableTable* registry = GetManager()->GetFieldSetTableTable();
    int status = registry->IsOpen() ? DB_OK : registry->Open(0);
    CollectionClass<CDBFieldSetTableRec> names;
    if (status == DB_OK)
        status = registry->GetRecordList(names);
    if (status != DB_OK)
        return status;
    for (CDBFieldSetTableRec* name : names.Items())
    {
        auto side = std::make_unique<CDBSubTableBase>(core);
        const int opened = side->OpenByName(name->NAME.c_str(), 0);
        if (opened != DB_OK)
        {
            // Never write through a table that is not open: it stays out of the map.
            CString line;
            line.Format(u"Side table %s cannot be opened (status %d).", Widen(name->NAME).GetString(), opened);
            CDBConnectionCore::LogDBError(core->GetCode4(), opened, CDBConnectionCore::SEVERITY_ERROR,
                                          line.GetString());
            status = DB_OPEN_FAILED;
            continue;
        }
        sideTables[name->FS_TABL_ID] = std::move(side);
    }
    return status;
}

CDBSubTableBase* CDBAssetTable::GetSideTable(INT64 id) const
{
    auto it = sideTables.find(id);
    return it == sideTables.end() ? nullptr : it->second.get();
}

int CDBAssetTable::GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD&, const char*)
{
    tags.Add("NAME_TAG", "LEFT(UPPER(NAME), 240)");
    tags.Add("F_ID_TAG", "FOLDER_ID");
    tags.Add("FTYPID_TAG", "FILE_TP_ID");
    tags.Add("TAGGEDTAG", "TAGGED", kTaggedFilter);
    tags.Add("ONLINE_TAG", "VORONLINE", kOnlineFilter);
    CollectionClass<CDBFieldSetFieldRec> rows;
    CDBFieldSetFieldTable* fieldTable = GetManager() ? GetManager()->GetFieldSetFieldTable() : nullptr;
    const int status = fieldTable ? fieldTable->GetRecordList(rows) : DB_TABLE_MISSING;
    for (CDBFieldSetFieldRec* row : rows.Items())
        if (row->IS_INDEXED == kYes && row->FS_TABL_ID == 0)
            tags.Add(row->COL_NAME, row->COL_NAME);
    tags.Add("DBUPOFFTAG", "VORDBUPOFF", kNotDeleted);
    tags.Add("HASDBSCTAG", "HASVORDBSC", kNotDeleted);
    keyName = "ASSET_ID";
    return status;
}

int CDBAssetTable::CreateEmptyCopyKeepingAutoColumns(const char* path, int closeAfter)
{
    return CreateCopyOfSchema(path, true, closeAfter);
}

int CDBAssetTable::AddFieldColumns(CollectionClass<CDBFieldSetFieldRec>* rows)
{
    if (!rows)
        return DB_BAD_ARGUMENT;
    CDBFieldList fields;
    CDBTagList tags;
    for (CDBFieldSetFieldRec* row : rows->Items())
    {
        AddColumnsFor(fields, row->COL_NAME, row->DATA_TYPE, row->SIZE, row->DECIMALS, true);
        if (row->IS_INDEXED == kYes)
            tags.Add(row->COL_NAME, row->COL_NAME);
    }
    if (!data || fields.Count() == 0)
        return DB_OK;
    const int rc = d4addFields(data, fields.Terminated());
    int status = rc == r4success ? DB_OK : (MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc));
    if (status == DB_OK && tags.Count())
    {
        const int added = i4tagAdd(data, tags.Terminated());
        status = added == r4success ? DB_OK : (MapResult(added) == DB_OK ? DB_ENGINE_ERROR : MapResult(added));
    }
    const int rebuilt = RebuildFieldMaps();
    return status != DB_OK ? status : rebuilt;
}

int CDBAssetTable::RemoveFieldColumns(CollectionClass<CDBFieldSetFieldRec>* rows)
{
    if (!rows)
        return DB_BAD_ARGUMENT;
    if (!data)
        return NotOpen();
    std::vector<std::string> names;
    for (CDBFieldSetFieldRec* row : rows->Items())
    {
        if (row->DATA_TYPE == FV_MULTI_LOOKUP || row->DATA_TYPE == FV_MULTI_STRING)
            continue; // no column
        names.push_back(row->COL_NAME);
        if (row->DATA_TYPE == FV_RATIONAL)
        {
            names.push_back(row->COL_NAME + "-N");
            names.push_back(row->COL_NAME + "-D");
        }
    }
    if (names.empty())
        return DB_OK;
    std::vector<const char*> list;
    for (const std::string& n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    const int rc = d4removeFields(data, list.data());
    const int rebuilt = RebuildFieldMaps();
    // The engine's answer is reported: a column that could not be removed is an error.
    if (rc != r4success)
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    return rebuilt;
}

// ---- table-wide operations, carried to the side tables ---------------------------

int CDBAssetTable::StartOptimization(int lockAll)
{
    std::vector<CDBSubTableBase*> started;
    for (auto& [id, side] : sideTables)
    {
        const int status = side->StartOptimization(lockAll);
        if (status != DB_OK)
        {
            // The side tables already started do not stay buffered and locked.
            for (CDBSubTableBase* done : started)
                done->AbandonOptimization();
            return status;
        }
        started.push_back(side.get());
    }
    const int status = CDBTableBase::StartOptimization(lockAll);
    if (status != DB_OK)
        for (CDBSubTableBase* done : started)
            done->AbandonOptimization();
    return status;
}

int CDBAssetTable::EndOptimization()
{
    for (auto& [id, side] : sideTables)
        side->EndOptimization();
    return CDBTableBase::EndOptimization();
}

void CDBAssetTable::AbandonOptimization()
{
    for (auto& [id, side] : sideTables)
        side->AbandonOptimization();
    CDBTableBase::AbandonOptimization();
}

int CDBAssetTable::Pack(int operation, IProgress* progress)
{
    int status = CDBTableBase::Pack(operation, progress);
    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->Pack(operation, progress);
    return status;
}

int CDBAssetTable::CompressMemo(int operation, IProgress* progress)
{
    int status = CDBTableBase::CompressMemo(operation, progress);
    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->CompressMemo(operation, progress);
    return status;
}

int CDBAssetTable::Reindex(int operation, IProgress* progress)
{
    int status = CDBTableBase::Reindex(operation, progress);
    for (auto it = sideTables.begin(); status == DB_OK && it != sideTables.end(); ++it)
        status = it->second->Reindex(operation, progress);
    return status;
}
