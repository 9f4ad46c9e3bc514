/*
 * Keeps the values of side tables, one row per asset ID, and defines the catalog fields those
 * tables hold. CDBSubTableBase writes or reads one field of one asset at a time; a write adds the
 * row if the asset has none, then changes it under a record lock. The field definitions are
 * SideField lists, built per table and turned into catalog fields and lookup lists by
 * AddSideFields. Both AddSideFields and GetTagInfo look the table up by name in the field set
 * table, so it must be registered there before either is called.
 */
#include "Common/catalog/SubTable.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableManager.h"
#include "FieldColumns.h"

#include "Platform/xbase/Data4.h"

// Each name is repeated as a literal in one of the Add...Fields functions at the end, so a rename
// has to be made in both places.
const char* const kSideTableNames[13] = {"AssetExif",   "ExifImage",    "ExifGPS",    "AssetMedia", "MakerCanon",
                                         "MakerCasio",  "MakerOlympus", "MakerNikon", "MakerFuji",  "MakerMinolta",
                                         "MakerPentax", "MakerEpson",   "AssetIPTC"};

// ---- the table -------------------------------------------------------------------

int CDBSubTableBase::CreateTable(const char* keyColumn, CDBFieldList* fields, CDBTagList* tags, const char* fileStem,
                                 DWORD flags)
{
    // The two flags are added whatever the caller passes. GetTagInfo adds the same pair, and the
    // two must stay in step so that a table is described the way it was created.
    return CreateTableFile(keyColumn, fields, tags, fileStem,
                           flags | CREATE_KEY_NOT_NUMBERED | CREATE_ID_TAGS_NOT_UNIQUE);
}

// Rebuilds the key name, flags and tags from the catalog's own field records instead of a fixed
// list. Flags and tags are added to what the caller already has, while keyName is overwritten.
int CDBSubTableBase::GetTagInfo(CDBTagList& tags, std::string& keyName, DWORD& flags, const char* alias)
{
    // Must match the column that AddAssetRow fills.
    keyName = "ASSET_ID";
    flags |= CREATE_KEY_NOT_NUMBERED | CREATE_ID_TAGS_NOT_UNIQUE;
    CDBTableManager* manager = GetManager();
    if (!manager)
        return DB_TABLE_MISSING;
    CollectionClass<CDBFieldSetFieldRec> rows;
    const int listed = manager->GetFieldSetFieldTable()->GetRecordList(rows);
    INT64 tableID = 0;
    // A null alias means this table's own alias. The ID found here picks this table's rows out of
    // the list, which covers the fields of all tables.
    const int named = manager->GetFieldSetTableTable()->GetIDByName(alias ? alias : Alias(), tableID);
    if (listed != DB_OK)
        return listed;
    if (named != DB_OK)
        return named;
    // Each indexed column gets a tag with the column's own name as both tag name and expression.
    for (CDBFieldSetFieldRec* row : rows.Items())
        if (row->IS_INDEXED == 1 && row->FS_TABL_ID == tableID)
            tags.Add(row->COL_NAME, row->COL_NAME);
    return DB_OK;
}

// ---- values of one asset ----------------------------------------------------------

int CDBSubTableBase::AddAssetRow(INT64 assetID)
{
    // The new row carries only its asset ID; WriteFieldValue fills the value column afterwards,
    // under the record lock.
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ASSET_ID", assetID);
    return CommitAppend();
}

int CDBSubTableBase::WriteFieldValue(INT64 assetID, CDBFieldValueBase& value, CDBIDVector& listFields,
                                     const CDBFieldSetFieldRec& field)
{
    if (!data)
        return NotOpen();
    // Whichever branch is taken, the asset's row must be the current record afterwards, because
    // the record lock below is taken on d4recNo. The add lock is held only inside the not-found
    // branch, so it is released before the record lock is requested.
    if (const int found = SeekLiveID(assetID); found == DB_NOT_FOUND)
    {
        // Looked for again under the add lock: two writers of a new asset's
        // first value add one row between them.
        CDBCatalogLock::Hold hold(AddLock());
        const int again = SeekLiveID(assetID);
        if (again == DB_NOT_FOUND)
        {
            if (const int added = AddAssetRow(assetID); added != DB_OK)
                return added;
        }
        else if (again != DB_OK)
            return again;
    }
    else if (found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    // Rereads the record now that it is locked. Another writer may have changed other columns
    // since the seek, and writing back the older buffer would undo those changes.
    d4refreshRecord(data);
    // List kinds only go into listFields (kept as LookupValueItem rows by
    // the caller).
    int status = WriteValueColumns(*this, value, field, listFields);
    // From the record lock onwards failures are carried in status rather than returned, so that
    // every path reaches UnlockTable at the end.
    if (status == DB_OK)
        status = WriteCurrentRecord();
    if (status == DB_OK && value.GetFieldType() == FV_MEMO && field.IS_FULLTXT == 1)
    {
        // The memo's words are indexed for the full-text search.
        CDBJoinAssetFTSSearchWordTable* joins = GetManager()->GetJoinAssetFTSWordTable();
        CDBIDVector fieldIDs;
        // Limits the removal to this field, so the words of the asset's other memo fields stay
        // indexed. Old words go before new ones are added, and an emptied memo ends up with none.
        fieldIDs.Add(field.FLD_SET_ID);
        status = joins->RemoveJoinRecsByAssetID(assetID, fieldIDs);
        const CString text(static_cast<CDBFieldValueMemo&>(value).GetValue().c_str());
        if (status == DB_OK && !text.IsEmpty())
        {
            // The 10 is the list's allocation block size, not a limit on the number of words.
            CStringList words(10);
            CreateFTSWordList(text, words);
            status = joins->AddJoinRecsByAssetID(assetID, words, field.FLD_SET_ID);
        }
    }
    value.SetStored(FV_STORED);
    return UnlockTable(status);
}

// An asset without a row is not an error: the result is DB_OK and the value is marked FV_NO_ROW,
// so callers have to check the stored state and not just the status.
int CDBSubTableBase::ReadFieldValue(INT64 assetID, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field)
{
    if (!data)
        return NotOpen();
    const int found = SeekLiveID(assetID);
    if (found == DB_NOT_FOUND)
    {
        value.SetStored(FV_NO_ROW);
        return DB_OK;
    }
    if (found != DB_OK)
        return found;
    return ReadValueColumns(*this, value, field, assetID);
}

// ---- field definitions -------------------------------------------------------------

namespace
{
// Tells AddSideFields where a field's lookup list comes from: none, one named after the field's
// display string, or the media type list.
enum SideList : int
{
    NO_LIST,
    OWN_LIST,
    MEDIA_TYPE_LIST,
};

// The lists below fill this by position, so members must keep their order. For example {358, K,
// 22769, G, OWN_LIST, 0, 0, 1} means size 0, not indexed, full text on.
struct SideField
{
    int number;
    int type;
    UINT display;
    // An index into the context's groupIDs, not a group ID itself. The lists use values up to 21,
    // so a non-null groupIDs needs at least 22 entries.
    int group;
    SideList list = NO_LIST;
    int size = 0;
    int indexed = 0;
    int fullText = 0;
    // Set only for two Nikon fields; null elsewhere.
    const char* column = nullptr;
};

// Adds the fields in list order and stops at the first failure, leaving the fields already added
// in place. An unknown table name fails before any field is added.
int AddSideFields(const CDBSideTableContext& c, const char* table, const std::vector<SideField>& list)
{
    CDBTableManager* manager = c.fields->GetManager();
    INT64 tableID = 0;
    if (const int status = manager->GetFieldSetTableTable()->GetIDByName(table, tableID); status != DB_OK)
        return status;
    CDBLookupListTable* lists = manager->GetLookupListTable();
    for (const SideField& f : list)
    {
        CDBCatalogFieldSpec spec;
        spec.groupID = c.groupIDs ? c.groupIDs[f.group] : 0;
        spec.fieldNumber = f.number;
        spec.dataType = f.type;
        spec.displayString = f.display;
        spec.columnName = f.column;
        spec.sideTableID = tableID;
        spec.size = f.size;
        spec.indexed = f.indexed;
        spec.fullText = f.fullText;
        if (f.list == OWN_LIST)
        {
            // The list is named with the loaded display string, and the last argument is true only
            // for multi-string fields.
            if (const int status =
                    lists->AddFieldList(LoadCatalogString(f.display), spec.lookupListID, f.type == FV_MULTI_STRING);
                status != DB_OK)
                return status;
        }
        else if (f.list == MEDIA_TYPE_LIST)
            lists->AddMediaTypeList(spec.lookupListID);
        if (const int status = CDBAssetTable::AddCatalogField(c.fields, *c.columns, *c.tags, c.joins, spec);
            status != DB_OK)
            return status;
    }
    return DB_OK;
}

// Most EXIF and GPS fields have the display string 22461 + their number.
constexpr UINT kExifDisplayBase = 22461;

// The display string follows from the number: field 54 gets 22461 + 54 = 22515. Fields that break
// this pattern have to be written out in full.
SideField Exif(int number, int type, int group, SideList list = NO_LIST, int indexed = 0)
{
    return SideField{number, type, kExifDisplayBase + UINT(number), group, list, 0, indexed};
}

// A run of memo fields whose numbers and display strings rise together.
void AddMemoRun(std::vector<SideField>& list, int firstNumber, int lastNumber, UINT firstDisplay, int group)
{
    // Both ends are included. With 181, 201 and 22685, field 181 gets string 22685 and field 201
    // gets 22705.
    for (int n = firstNumber; n <= lastNumber; ++n)
        list.push_back(SideField{n, FV_MEMO, firstDisplay + UINT(n - firstNumber), group});
}

std::vector<SideField> AssetExifList()
{
    // Fields 49 to 52 are spelled out because their strings don't follow the Exif() sum, which
    // would give 22510 for 49. Numbers missing from this range are mostly in ExifImageList; no
    // number is in both.
    return {
        {49, FV_MEMO, 22657, 6},
        {50, FV_MEMO, 22658, 6},
        {51, FV_MEMO, 22659, 6},
        {52, FV_MEMO, 22661, 6},
        Exif(54, FV_MEMO, 7),
        Exif(55, FV_MEMO, 7),
        Exif(56, FV_SINGLE_LOOKUP, 7, OWN_LIST),
        Exif(57, FV_RATIONAL, 7),
        Exif(58, FV_RATIONAL, 7),
        Exif(59, FV_SINGLE_LOOKUP, 7, OWN_LIST),
        Exif(60, FV_MEMO, 7),
        Exif(64, FV_MEMO, 7),
        Exif(65, FV_MEMO, 7),
        Exif(66, FV_SINGLE_LOOKUP, 7, OWN_LIST),
        Exif(67, FV_MEMO, 7),
        Exif(75, FV_MEMO, 12),
        Exif(90, FV_MEMO, 12),
        Exif(95, FV_MEMO, 12),
        Exif(109, FV_SINGLE_LOOKUP, 12, OWN_LIST),
    };
}

std::vector<SideField> ExifImageList()
{
    constexpr int M = FV_MEMO, R = FV_RATIONAL, L = FV_SINGLE_LOOKUP, I = FV_INTEGER;
    // Order here is the order in which the fields are added, not strictly by number. The two date
    // fields, 61 and 77, are the only indexed ones.
    std::vector<SideField> list = {
        Exif(53, M, 8), Exif(62, M, 8), Exif(63, M, 8), Exif(68, M, 8), Exif(69, R, 8), Exif(70, R, 8),
        Exif(71, L, 8, OWN_LIST), Exif(72, M, 8), Exif(73, I, 8), Exif(74, M, 8),
        Exif(61, FV_DATETIME, 8, NO_LIST, 1), Exif(77, FV_DATETIME, 8, NO_LIST, 1),
    };
    // Exif() has no size parameter and leaves it 0, so the length of this string field is set
    // afterwards.
    SideField text = Exif(78, FV_STRING, 8);
    text.size = 5;
    list.push_back(text);
    for (int n : {79, 80, 81, 82, 83, 84, 85})
        list.push_back(Exif(n, R, 8));
    for (int n : {86, 87, 88})
        list.push_back(Exif(n, L, 8, OWN_LIST));
    list.push_back(Exif(89, R, 8));
    for (int n : {91, 92, 93, 94})
        list.push_back(Exif(n, M, 8));
    list.push_back(Exif(96, L, 8, OWN_LIST));
    list.push_back(Exif(97, I, 8));
    list.push_back(Exif(98, I, 8));
    list.push_back(Exif(99, M, 8));
    list.push_back(Exif(100, I, 8));
    list.push_back(Exif(101, R, 8));
    list.push_back(Exif(102, M, 8));
    list.push_back(Exif(103, R, 8));
    list.push_back(Exif(104, R, 8));
    list.push_back(Exif(105, L, 8, OWN_LIST));
    list.push_back(Exif(106, M, 8));
    list.push_back(Exif(107, R, 8));
    list.push_back(Exif(108, L, 8, OWN_LIST));
    list.push_back(Exif(110, L, 8, OWN_LIST));
    list.push_back(Exif(111, M, 8));
    list.push_back(Exif(112, M, 8));
    for (int n : {113, 114, 115})
        list.push_back(Exif(n, L, 8, OWN_LIST));
    list.push_back(Exif(116, R, 8));
    list.push_back(Exif(117, I, 8));
    for (int n : {118, 119, 120, 121, 122})
        list.push_back(Exif(n, L, 8, OWN_LIST));
    list.push_back(Exif(123, M, 8));
    list.push_back(Exif(124, L, 8, OWN_LIST));
    list.push_back(Exif(125, M, 8));
    return list;
}

std::vector<SideField> ExifGPSList()
{
    constexpr int M = FV_MEMO, R = FV_RATIONAL, L = FV_SINGLE_LOOKUP;
    // Position i describes field 126 + i, so the entries run from 126 to 156 and inserting one
    // would shift the type of all that follow. For example, i = 6 is field 132, a rational with
    // string 22593.
    const int types[31] = {M, L, M, L, M, L, R, M, M, L, L, R, L, R, L, R, L, R, M, L, M, L, M, L, R, L, R, M, M, M, M};
    std::vector<SideField> list;
    for (int i = 0; i < 31; ++i)
        list.push_back(Exif(126 + i, types[i], 9, types[i] == L ? OWN_LIST : NO_LIST));
    return list;
}

std::vector<SideField> AssetMediaList()
{
    std::vector<SideField> list = {{157, FV_SINGLE_LOOKUP, 22656, 5, MEDIA_TYPE_LIST}};
    for (int n = 158; n <= 180; ++n)
    {
        // Integers are 168, 169 and 171 to 180; 158 to 167 and 170 are memos. Strings run from
        // 22662 for 158 to 22684 for 180.
        const bool integer = (n >= 168 && n <= 169) || n >= 171;
        list.push_back(SideField{n, integer ? FV_INTEGER : FV_MEMO, UINT(22504 + n), 5});
    }
    return list;
}

std::vector<SideField> AssetIPTCList()
{
    constexpr int M = FV_MEMO, S = FV_STRING, L = FV_SINGLE_LOOKUP, K = FV_MULTI_STRING, D = FV_DATETIME;
    constexpr int G = 21;
    // Written out because the strings don't rise evenly to the end: 376 has 22788 and 377 has
    // 22787. Each string field has an explicit size, and each lookup or multi-string field has its
    // own list.
    return {
        {352, M, 22763, G},
        {353, S, 22764, G, NO_LIST, 32},
        {354, L, 22765, G, OWN_LIST},
        {355, L, 22766, G, OWN_LIST},
        {356, K, 22767, G, OWN_LIST},
        {357, S, 22768, G, NO_LIST, 16},
        {358, K, 22769, G, OWN_LIST, 0, 0, 1},
        {359, D, 22770, G},
        {360, M, 22771, G, NO_LIST, 0, 0, 1},
        {361, D, 22772, G},
        {362, S, 22773, G, NO_LIST, 16},
        {363, L, 22774, G, OWN_LIST},
        {364, K, 22775, G, OWN_LIST, 0, 0, 1},
        {365, K, 22776, G, OWN_LIST},
        {366, M, 22777, G},
        {367, S, 22778, G, NO_LIST, 16},
        {368, M, 22779, G},
        {369, S, 22780, G, NO_LIST, 2},
        {370, M, 22781, G},
        {371, M, 22782, G},
        {372, M, 22783, G, NO_LIST, 0, 0, 1},
        {373, M, 22784, G},
        {374, M, 22785, G},
        {375, M, 22786, G},
        {376, M, 22788, G, NO_LIST, 0, 0, 1},
        {377, K, 22787, G, OWN_LIST},
    };
}

// A maker-note table's memo fields in their maker's group.
struct MakerRun
{
    // The run includes both ends, so {181, 201, 22685} stands for 21 fields.
    int firstNumber;
    int lastNumber;
    UINT firstDisplay;
};

std::vector<SideField> MakerList(int group, std::initializer_list<MakerRun> runs)
{
    std::vector<SideField> list;
    for (const MakerRun& run : runs)
        AddMemoRun(list, run.firstNumber, run.lastNumber, run.firstDisplay, group);
    return list;
}

// The context of AddMakerNoteField: one memo field of a maker's table.
struct MakerNoteContext
{
    // Borrowed pointers: the side context and the table name must outlive this object, which they
    // do within AddMakerNoteRuns.
    const CDBSideTableContext* side;
    const char* table;
    int group;
};

int AddMakerNoteField(const MakerNoteContext& context, int fieldNumber, UINT displayString)
{
    return AddSideFields(*context.side, context.table,
                         {SideField{fieldNumber, FV_MEMO, displayString, context.group}});
}

// Numbers fields and strings as MakerList does, but adds them one by one, so the table's ID is
// looked up again for each field. The first failure ends all remaining runs.
int AddMakerNoteRuns(const CDBSideTableContext& c, const char* table, int group, std::initializer_list<MakerRun> runs)
{
    const MakerNoteContext context{&c, table, group};
    for (const MakerRun& run : runs)
        for (int n = run.firstNumber; n <= run.lastNumber; ++n)
            if (const int status = AddMakerNoteField(context, n, run.firstDisplay + UINT(n - run.firstNumber));
                status != DB_OK)
                return status;
    return DB_OK;
}
} // namespace

int AddAssetExifFields(const CDBSideTableContext& c) { return AddSideFields(c, "AssetExif", AssetExifList()); }
int AddExifImageFields(const CDBSideTableContext& c) { return AddSideFields(c, "ExifImage", ExifImageList()); }
int AddExifGPSFields(const CDBSideTableContext& c) { return AddSideFields(c, "ExifGPS", ExifGPSList()); }
int AddAssetMediaFields(const CDBSideTableContext& c) { return AddSideFields(c, "AssetMedia", AssetMediaList()); }
int AddAssetIPTCFields(const CDBSideTableContext& c) { return AddSideFields(c, "AssetIPTC", AssetIPTCList()); }

void AddMakerCanonFields(const CDBSideTableContext& c)
{
    AddSideFields(c, "MakerCanon", MakerList(13, {{181, 201, 22685}}));
}

void AddMakerCasioFields(const CDBSideTableContext& c)
{
    AddSideFields(c, "MakerCasio", MakerList(14, {{202, 213, 22706}}));
}

void AddMakerOlympusFields(const CDBSideTableContext& c)
{
    AddSideFields(c, "MakerOlympus", MakerList(15, {{214, 219, 22718}}));
}

void AddMakerNikonFields(const CDBSideTableContext& c)
{
    // The field numbers are continuous from 220 to 242, but the strings jump twice, hence three
    // runs: 227 has 22731, 228 has 22754, and 236 has 24008.
    std::vector<SideField> list = MakerList(16, {{220, 227, 22724}, {228, 235, 22754}, {236, 242, 24008}});
    // These two name their column explicitly, which a run cannot do, so they are appended
    // separately.
    list.push_back(SideField{243, FV_MEMO, 24075, 16, NO_LIST, 0, 0, 0, "NMCOLORSPC"});
    list.push_back(SideField{244, FV_MEMO, 24076, 16, NO_LIST, 0, 0, 0, "NMLENSTYPE"});
    AddSideFields(c, "MakerNikon", list);
}

void AddMakerFujiFields(const CDBSideTableContext& c)
{
    AddSideFields(c, "MakerFuji", MakerList(17, {{245, 259, 22732}}));
}

int AddMakerMinoltaFields(const CDBSideTableContext& c)
{
    // Split where the strings jump: field 298 gets 22961 + 38 = 22999, and field 299 starts again
    // at 24000.
    return AddMakerNoteRuns(c, "MakerMinolta", 18, {{260, 298, 22961}, {299, 306, 24000}});
}

void AddMakerPentaxFields(const CDBSideTableContext& c) { AddMakerNoteRuns(c, "MakerPentax", 19, {{307, 323, 24022}}); }

// Ends at field 349 with string 24074, just below the 24075 used by Nikon's field 243, so
// extending this run would collide with that string.
void AddMakerEpsonFields(const CDBSideTableContext& c) { AddMakerNoteRuns(c, "MakerEpson", 20, {{324, 349, 24049}}); }
