/*
 * Stores lookup lists, the key and value items of those lists, and the links that give a field of
 * an asset its items, as three xBase tables. Rows are found either by a filter expression or by
 * walking an index tag, and a walk over a tag that holds deleted rows has to skip them itself. An
 * item needs its list row first, and a new link needs its field, asset and item rows, so a catalog
 * is filled in that order. Merging follows the same direction, since items translate their list
 * through the ids the list table recorded. The tables reach each other through the table manager.
 */
#include "Common/catalog/LookupListTables.h"

#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"
#include "CatalogValues.h"

#include <cstdio>
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"

#include <algorithm>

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
    // Text as it goes into the KEY column. Most lists use numbers, but some use letters, so it
    // cannot be an integer.
    const char* key;
    // String resource id, turned into text when AddDefaultItem runs.
    UINT value;
};
struct DefaultList
{
    // AddDefaultRecords looks the list up by the text of this resource, so the text has to equal
    // the NAME stored in the list's row.
    UINT name;
    std::vector<DefaultItem> items;
};

// Gives the keys consecutive resource ids from firstValue on. The keys may have gaps but the
// resources may not: Run({"2", "3"}, 22797) pairs "2" with 22797 and "3" with 22798. A key
// inserted in the middle shifts the resource of those after it.
std::vector<DefaultItem> Run(std::initializer_list<const char*> keys, UINT firstValue)
{
    std::vector<DefaultItem> items;
    for (const char* key : keys)
        items.push_back({key, firstValue++});
    return items;
}

// Built at the first call and then shared by reference for the rest of the process. List 22557 is
// written out pair by pair because its 24089 breaks the consecutive numbering that Run needs.
const std::vector<DefaultList>& DefaultLists()
{
    static const std::vector<DefaultList> lists = {
        {22517, Run({"1", "2", "3", "4", "5", "6", "7", "8"}, 22789)},
        {22520, Run({"2", "3"}, 22797)},
        {22527, Run({"1", "2"}, 22799)},
        {22532, Run({"0", "1", "2", "3", "4", "5", "6", "7", "8"}, 22801)},
        {22547, [] {
             // Keys "0" to "6" take 22919 to 22925, so the 22926 given to "255" continues the same
             // sequence.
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

// Strips spaces at both ends and leaves other white space alone. For " 12 " the first other
// character is at 1 and the last at 2, so two characters are taken from 1: "12".
std::string TrimmedKey(const std::string& key)
{
    const auto first = key.find_first_not_of(' ');
    // A key of spaces alone, or an empty one, becomes the empty string. Without this test npos
    // would reach substr as the start and make it throw.
    if (first == std::string::npos)
        return std::string();
    return key.substr(first, key.find_last_not_of(' ') - first + 1);
}
} // namespace

namespace
{
// Sets the columns that adding and editing share, in the table's current record. The caller must
// have started an append or locked the row before, and has to write the record afterwards. LUL_ID
// is not among them, so an edit cannot change a list's id.
void WriteListColumns(CDBTableBase& table, const CDBLookupListRec& record)
{
    table.SetString("NAME", record.NAME);
    table.SetString("KEY_NAME", record.KEY_NAME);
    table.SetString("VALUE_NAME", record.VALUE_NAME);
    // The flag bytes are widened with their sign: 255 is stored as -1.
    table.SetInt("IS_KEY_HD", static_cast<signed char>(record.IS_KEY_HD));
    table.SetInt("IS_KEY_AT", static_cast<signed char>(record.IS_KEY_AT));
}
} // namespace

// ---- lists -------------------------------------------------------------------

void CDBLookupListTable::Columns(CDBFieldList& fields) const
{
    // The width of 255 is repeated in the PADR calls of the name filters below; a change here has
    // to be made there too.
    fields.Add("NAME", 'C', 255);
    fields.Add("KEY_NAME", 'C', 255);
    fields.Add("VALUE_NAME", 'C', 255);
    fields.Add("IS_KEY_HD", 'I', 4);
    fields.Add("IS_KEY_AT", 'I', 4);
}

// Reads the row the table currently stands on, so a seek or query must have found one first. The
// result is DB_OK in every case.
int CDBLookupListTable::ReadRecord(CDBLookupListRec& record)
{
    record.LUL_ID = GetInt64("LUL_ID");
    record.NAME = GetString("NAME");
    record.KEY_NAME = GetString("KEY_NAME");
    record.VALUE_NAME = GetString("VALUE_NAME");
    // The cast undoes the signed widening of WriteListColumns: a stored -1 comes back as 255.
    record.IS_KEY_HD = BYTE(GetInt("IS_KEY_HD"));
    record.IS_KEY_AT = BYTE(GetInt("IS_KEY_AT"));
    FILETIME ts{};
    GetDateTime(ts, nullptr);
    // EditRecord hands this stamp to LockUnchanged, so a record to be edited should come from a
    // read and keep its TS.
    record.TS = ts;
    return DB_OK;
}

// Passes pointers to the record's id and stamp to CommitAppend, so that the caller's record
// describes the new row; AddBuiltInList takes the new list id from there.
int CDBLookupListTable::AddRecord(CDBLookupListRec& record)
{
    if (!data)
        return NotOpen();
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteListColumns(*this, record);
    return CommitAppend("LUL_ID", &record.LUL_ID, &record.TS);
}

// The id and the stamp of the last read are checked before a column is set, so a row that
// LockUnchanged refuses stays as it is.
int CDBLookupListTable::EditRecord(CDBLookupListRec& record)
{
    if (const int status = LockUnchanged(record.LUL_ID, record.TS); status != DB_OK)
        return status;
    WriteListColumns(*this, record);
    return WriteStamped(record.TS);
}

// SeekLiveID leaves the table on the row, and ReadRecord then copies it from there. The record is
// untouched when the seek fails.
int CDBLookupListTable::GetRecordByID(INT64 listID, CDBLookupListRec& record)
{
    if (const int found = SeekLiveID(listID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

// The lambda may drop the result of ReadRecord because that is DB_OK in every case.
int CDBLookupListTable::GetLists(CollectionClass<CDBLookupListRec>& lists)
{
    return ListLiveRows(lists, [this](CDBLookupListRec& record) { ReadRecord(record); }, &CDBLookupListRec::LUL_ID);
}

// Two catalogs' lists count as the same when their names are equal, case included. The query runs
// on this table while the source stays on its current row. sourceID is set in any case, targetID
// only on a match, so found has to be tested before targetID is used.
int CDBLookupListTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    sourceID = source->GetInt64("LUL_ID");
    // Padded to the column, so that a list "Key" never matches "Keyword".
    const std::string filter =
        "NAME = PADR(" + QuoteLiteral(source->GetString("NAME")) + ", 255) .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    if (status == DB_OK && found)
        targetID = GetInt64("LUL_ID");
    return status;
}

// NAME is left out because it is what FindMergeMatch matched on. The flags go from column to
// column as integers, so a stored -1 stays -1 without a detour through BYTE.
int CDBLookupListTable::MergeUpdateRecord(CDBTableBase* source, INT64 targetID, int)
{
    if (const int found = SeekLiveID(targetID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetString("KEY_NAME", source->GetString("KEY_NAME"));
    SetString("VALUE_NAME", source->GetString("VALUE_NAME"));
    SetInt("IS_KEY_HD", source->GetInt("IS_KEY_HD"));
    SetInt("IS_KEY_AT", source->GetInt("IS_KEY_AT"));
    // The write happens while the row is still locked, and its status goes through UnlockTable, so
    // the lock is given back after a failed write too.
    return UnlockTable(WriteCurrentRecord());
}

// QueryFirst reports a missing row through found and not through its status; here that becomes
// DB_NOT_FOUND, so that a DB_OK means the record was filled.
int CDBLookupListTable::GetListByName(const CString& name, CDBLookupListRec& record)
{
    int found = 0;
    if (const int status = QueryFirst("NAME = PADR(" + QuoteLiteral(name) + ", 255) .AND. .NOT. DELETED()", found);
        status != DB_OK)
        return status;
    return found ? ReadRecord(record) : DB_NOT_FOUND;
}

// Opens the table if needed, unlike AddRecord, which refuses a closed one. The column titles are
// derived from the name: "Rating" gets "RatingKey" and "RatingValue". listID is set only when the
// row was added.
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
// Stored as -1 through the signed widening, so a "no" is not zero. A flag has to be compared with
// a value and not tested for truth; AddDefaultRecords compares with 1.
constexpr BYTE kNo = 255;
} // namespace

// Keys of this list are not automatic, so its items bring their own, and AddRecord checks those
// for duplicates.
int CDBLookupListTable::AddImageTypeList(INT64& listID) { return AddBuiltInList(u"ImageType", kNo, kNo, listID); }
int CDBLookupListTable::AddMediaTypeList(INT64& listID) { return AddBuiltInList(u"MediaType", kNo, kNo, listID); }
// Automatic keys fit the way ImportKeywords adds its items: it gives a value and no key.
int CDBLookupListTable::AddKeywordList(INT64& listID) { return AddBuiltInList(u"Keyword", kYes, kYes, listID); }

// Adds the list and then its six items. Rating 3 gets the key "3" and the resource 24016 + 3 =
// 24019. The first item that fails ends the loop, and the rows added before it are not taken back
// here.
int CDBLookupListTable::AddRatingList(INT64& listID)
{
    int status = AddBuiltInList(u"Rating", kYes, kNo, listID);
    CDBLookupListItemTable* items = GetManager() ? GetManager()->GetLookupListItemTable() : nullptr;
    if (status != DB_OK || !items)
        return status != DB_OK ? status : DB_TABLE_MISSING;
    // AddBuiltInList opened the list table, but the item table may still be closed, and its
    // AddRecord would then answer with NotOpen.
    if (!items->IsOpen())
        if (status = items->Open(0); status != DB_OK)
            return status;
    for (int rating = 0; rating <= 5 && status == DB_OK; ++rating)
        status = items->AddDefaultItem(listID, std::to_string(rating), 0, IDS_RATING_0 + UINT(rating));
    return status;
}

// Hides the keys of the list in each case. A nonzero keysAutomatic of whatever size becomes the
// yes flag, and 0 becomes 255 and not 0.
int CDBLookupListTable::AddFieldList(const CString& name, INT64& listID, int keysAutomatic)
{
    return AddBuiltInList(name, kYes, keysAutomatic ? kYes : kNo, listID);
}

// ---- items -------------------------------------------------------------------

void CDBLookupListItemTable::Columns(CDBFieldList& fields) const
{
    fields.Add("LUL_ID", 'B', 8);
    // KEY and VALUE share the width of 255 that the filters below pad to.
    fields.Add("KEY", 'C', 255);
    fields.Add("VALUE", 'C', 255);
}

// FindItemByValueLower walks a list's items through this tag. It has no filter, so deleted rows
// are in it as well.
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

// The same key may occur in several lists, so the filter names the list too. Read exists only
// after a DB_OK.
int CDBLookupListItemTable::KeyExists(INT64 listID, const std::string& key, int& exists)
{
    // The key is compared padded to the column: "1" is not a prefix match of "10".
    return QueryFirst("LUL_ID = " + std::to_string(listID) + " .AND. KEY = PADR(" + QuoteLiteralUtf8(key) +
                          ", 255) .AND. .NOT. DELETED()",
                      exists);
}

// Compares the key with its case, unlike the searches by value, which fold it.
int CDBLookupListItemTable::FindItemByKey(INT64 listID, const CString& key, INT64& itemID)
{
    return QueryFirstID("KEY = PADR(" + QuoteLiteral(key) + ", 255) .AND. LUL_ID = " + std::to_string(listID) +
                            " .AND. .NOT. DELETED()",
                        "LLITEM_ID", itemID);
}

// Both sides go through the engine's UPPER, so "Sport" finds "SPORT". The padding is applied after
// that, which makes the whole column count and not just its beginning.
int CDBLookupListItemTable::FindItemByValue(INT64 listID, const CString& value, INT64& itemID)
{
    return QueryFirstID("UPPER(VALUE) = PADR(UPPER(" + QuoteLiteral(value) + "), 255)  .AND. LUL_ID = " +
                            std::to_string(listID) + " .AND. .NOT. DELETED()",
                        "LLITEM_ID", itemID);
}

// Folds the case with CString and not in a filter, walking the list's rows one by one. A closed
// table or missing tag counts as nothing found and not as an error. itemID keeps its old value
// when there is no match, so callers go by found.
int CDBLookupListItemTable::FindItemByValueLower(INT64 listID, const CString& value, int& found, INT64& itemID)
{
    found = 0;
    if (!data || !SelectTag("LL_ID_TAG"))
        return DB_OK;
    CString lower = value;
    lower.MakeLower();
    // The list id is sought as a double, which is exact for whole numbers up to 2 to the power of
    // 53.
    for (int rc = SeekDouble(listID); rc == r4success; rc = SeekNextDouble(listID))
    {
        if (d4deleted(data))
            continue;
        CString candidate = GetString("VALUE");
        candidate.MakeLower();
        if (candidate == lower)
        {
            found = 1;
            itemID = GetInt64("LLITEM_ID");
            break;
        }
    }
    return DB_OK;
}

// Holds a lock on the row while it is read, unlike GetRecordByID of the lists. The result is that
// of the unlock, so the record can be filled even when the status is an error.
int CDBLookupListItemTable::GetItemByID(INT64 itemID, CDBLookupListItemRec& record)
{
    if (const int found = SeekLiveID(itemID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    ReadRecord(record);
    return UnlockTable(DB_OK);
}

int CDBLookupListItemTable::GetItemValue(INT64 itemID, CString& value)
{
    // An item read before answers again while nobody changed the table.
    if (const CString* known = knownValues.Find(data, Generation(), itemID))
    {
        value = *known;
        return DB_OK;
    }
    if (const int found = SeekLiveID(itemID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    value = GetString("VALUE");
    // Reached only after the row was found, locked and read, so a failed lookup leaves nothing
    // behind in the cache.
    knownValues.Keep(data, Generation(), itemID, value);
    return UnlockTable(DB_OK);
}

// Adds one record per live item to the collection, under the item's id. A failure part of the way
// leaves the records added so far in the collection.
int CDBLookupListItemTable::GetItems(INT64 listID, CollectionClass<CDBLookupListItemRec>& items)
{
    if (!data)
        return NotOpen();
    CDBQuery query(data);
    if (const int rc = query.SetFilter("LUL_ID = " + std::to_string(listID) + " .AND. .NOT. DELETED()"); rc < 0)
        return MapResult(rc);
    int rc = query.Top();
    for (; rc == r4success; rc = query.Next())
    {
        auto* record = new CDBLookupListItemRec;
        ReadRecord(*record);
        // The collection holds the record once Add accepts it. A refused one, whose id is already
        // there, still belongs to this method and has to be deleted here.
        if (!items.Add(record->LLITEM_ID, record))
        {
            delete record;
            return DB_DUPLICATE_KEY;
        }
    }
    // The loop ends on the first code that is not r4success. A negative one is an error, a
    // positive one merely the end of the rows.
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// LUL_ID is not written, so an edit cannot move an item to another list. KEY is written along with
// VALUE, so the record has to carry the right key even when only the value changes.
int CDBLookupListItemTable::EditRecord(CDBLookupListItemRec& record)
{
    if (const int status = LockUnchanged(record.LLITEM_ID, record.TS); status != DB_OK)
        return status;
    SetStringA("KEY", record.KEY);
    SetString("VALUE", record.VALUE);
    // Written first, so that the stamp read back is the row's new one.
    return WriteStamped(record.TS);
}

// Looks for one live item and answers DB_IN_USE if there is one, so DB_OK means that the list is
// empty.
int CDBLookupListItemTable::CheckNoItems(INT64 listID)
{
    int found = 0;
    const int status = QueryFirst("LUL_ID = " + std::to_string(listID) + " .AND. .NOT. DELETED()", found);
    return status != DB_OK ? status : (found ? DB_IN_USE : DB_OK);
}

// Items match by value, ignoring case, within the same list; the keys play no part. The source's
// list id is translated first: if its list 7 became list 3 here, the filter asks for LUL_ID = 3.
// The lists must therefore have been merged before the items.
int CDBLookupListItemTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    sourceID = source->GetInt64("LLITEM_ID");
    const INT64 list = GetManager()->GetLookupListTable()->LookupMergeID(source->GetInt64("LUL_ID"));
    const std::string filter = "UPPER(VALUE) = PADR(UPPER(" + QuoteLiteral(source->GetString("VALUE")) +
                               "), 255) .AND. (LUL_ID = " + std::to_string(list) + ") .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    if (status == DB_OK && found)
        targetID = GetInt64("LLITEM_ID");
    return status;
}

// Copies the source's current row and puts this catalog's list id in place of the source's, which
// would otherwise point to a different list or to none.
int CDBLookupListItemTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    const INT64 list = GetManager()->GetLookupListTable()->LookupMergeID(source->GetInt64("LUL_ID"));
    const int status = source->CopyCurrentRecordTo(this, [&](CDBTableBase& row) { row.SetInt64("LUL_ID", list); });
    if (status == DB_OK)
        newID = GetInt64("LLITEM_ID");
    return status;
}

// Adds the keywords the list lacks and renames existing ones to their NewName, unless bit 1 of
// mode is set, which leaves existing items alone. Without a document the loop does not run and the
// result is DB_OK. Keywords handled before a cancellation or failure stay in the list.
int CDBLookupListItemTable::ImportKeywords(IProgress* progress, CXMLVorDatabase* document, int mode, INT64 listID)
{
    for (int i = 0; document && i < document->GetKeywordCount(); ++i)
    {
        const CXMLKeyword* keyword = document->GetKeyword(i);
        if (progress && !progress->Step(1))
            return DB_CANCELLED;
        CString newName = keyword->NewName;
        int found = 0;
        INT64 id = 0;
        if (!newName.IsEmpty())
        {
            FindItemByValueLower(listID, newName, found, id);
            if (found)
                newName.Empty(); // the new name is taken: the keyword keeps its name
        }
        // This second search resets found before it starts, so a hit on the new name above cannot
        // be taken for a hit on the old one.
        FindItemByValueLower(listID, keyword->Name, found, id);
        int status = DB_OK;
        if (!found)
        {
            CDBLookupListItemRec record;
            record.LUL_ID = listID;
            record.VALUE = keyword->Name;
            // The 1 asks for an automatic key, so the record needs no KEY. The keyword goes in
            // under Name; NewName serves only to rename an item that is already there.
            status = AddRecord(1, record);
        }
        else if (!(mode & 1) && !newName.IsEmpty())
        {
            CDBLookupListItemRec record;
            if ((status = SeekLiveID(id)) == DB_OK)
            {
                // EditRecord writes KEY as well and passes TS to LockUnchanged, so the whole row
                // is read before VALUE is replaced.
                ReadRecord(record);
                record.VALUE = newName;
                status = EditRecord(record);
            }
        }
        if (status != DB_OK)
            return status;
    }
    return DB_OK;
}

// Hands over the values alone, without keys or ids; ImportKeywords likewise matches by text.
int CDBLookupListItemTable::ExportKeywords(CXMLVorDatabase* document, INT64 listID)
{
    CollectionClass<CDBLookupListItemRec> items;
    if (const int status = GetItems(listID, items); status != DB_OK)
        return status;
    for (CDBLookupListItemRec* item : items.Items())
    {
        auto* keyword = new CXMLKeyword;
        keyword->Name = item->VALUE;
        document->AddKeyword(keyword);
    }
    return DB_OK;
}

// With automatic keys the KEY passed in is ignored and replaced by the new row's id: item 57 gets
// the key "57". Otherwise the caller's key is trimmed and must be new within its list, or the
// result is DB_EXISTS.
int CDBLookupListItemTable::AddRecord(int keysAutomatic, CDBLookupListItemRec& record)
{
    if (!data)
        return NotOpen();
    if (!keysAutomatic)
    {
        // Trailing spaces vanish in the padded column anyway, but a leading one would make " 5"
        // and "5" two keys. The trimmed key stays in the record, so the caller sees what was
        // stored.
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
    // Checked before StartAppend, so an item for a list that does not exist is refused before an
    // append has begun.
    if (const int status = lists->RecordExists(record.LUL_ID); status != DB_OK)
        return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("LUL_ID", record.LUL_ID);
    if (!keysAutomatic)
        SetStringA("KEY", record.KEY);
    SetString("VALUE", record.VALUE);
    // While automatic numbering is off, the id comes from the caller's record and has to be set
    // before the append.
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
            // The id is known only after the append, so an automatic key takes a second write to
            // the same row. That is why the unlock waits until the end.
            record.KEY = std::to_string(record.LLITEM_ID);
            SetStringA("KEY", record.KEY);
            status = WriteCurrentRecord();
        }
    }
    return UnlockTable(status);
}

// The resource text becomes the item's VALUE. If keysAutomatic is set, AddRecord replaces the key
// given here.
int CDBLookupListItemTable::AddDefaultItem(INT64 listID, const std::string& key, int keysAutomatic,
                                           UINT valueResource)
{
    CDBLookupListItemRec record;
    record.LUL_ID = listID;
    record.KEY = key;
    record.VALUE = LoadCatalogString(valueResource);
    return AddRecord(keysAutomatic, record);
}

// The lists have to exist already under their resource names; the first one that is missing ends
// the run with DB_NOT_FOUND. For lists without automatic keys a second run stops with DB_EXISTS at
// an item that is still there.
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
    // Holds the field and item ids as one key, made by PairKey17. It repeats two other columns, so
    // code that changes LLITEM_ID must rewrite it too, as SetValuesOfAssetField does.
    fields.Add("FSF_LLI_CB", 'C', 38);
}

void CDBLookupValueItemTable::Tags(CDBTagList& tags) const
{
    tags.Add("FSF_ID_TAG", "FLD_SET_ID");
    tags.Add("ASS_ID_TAG", "ASSET_ID");
    tags.Add("LLI_ID_TAG", "LLITEM_ID");
    // Ten digits for each id, asset first: asset 42 with field 7 gives "00000000420000000007".
    // PairKey builds the same text, so both have to change together. Deleted rows are not in the
    // tag, which lets its readers skip the test for them.
    tags.Add("AFSFID_TAG", "STRZERO(ASSET_ID, 10) + STRZERO(FLD_SET_ID, 10)", ".NOT. DELETED()");
    // The filter keeps deleted rows out, unlike ASS_ID_TAG on the same column; the deletions by
    // asset below walk this tag.
    tags.Add("AID_ND_TAG", "ASSET_ID", ".NOT. DELETED()");
    tags.Add("LLIT_ND_TG", "LLITEM_ID", ".NOT. DELETED()");
    tags.Add("FSF_LLI_TG", "FSF_LLI_CB");
}

namespace
{
std::string PairKey(INT64 assetID, INT64 fieldID) { return ZeroPaddedKey({assetID, fieldID}, 10); }

} // namespace

// Checks field, asset and item before the append begins, so a link to a row that does not exist is
// refused with nothing written.
int CDBLookupValueItemTable::AddRecord(CDBLookupValueItemRec& record, bool assetWritten)
{
    CDBTableManager* manager = GetManager();
    if (const int status = manager->GetFieldSetFieldTable()->RecordExists(record.FLD_SET_ID); status != DB_OK)
        return status;
    // The asset check is skipped only if the caller says the asset was written and the asset table
    // is also held whole; either one alone is not enough.
    if (!assetWritten || !manager->GetAssetTable()->HeldWhole())
        if (const int status = manager->GetAssetTable()->RecordExists(record.ASSET_ID); status != DB_OK)
            return status;
    if (const int status = manager->GetLookupListItemTable()->RecordExists(record.LLITEM_ID); status != DB_OK)
        return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    // The order of these names gives the indexes into f below, so a name moved or inserted here
    // shifts them.
    static constexpr const char* kNames[] = {"FLD_SET_ID", "ASSET_ID", "LLITEM_ID", "FSF_LLI_CB", "LV_ITEM_ID"};
    FIELD4* const* f = FieldsOf(valueColumns, kNames);
    SetInt64Of(f[0], record.FLD_SET_ID);
    SetInt64Of(f[1], record.ASSET_ID);
    SetInt64Of(f[2], record.LLITEM_ID);
    SetStringAOf(f[3], PairKey17(record.FLD_SET_ID, record.LLITEM_ID));
    return CommitAppend(f[4], &record.LV_ITEM_ID, &record.TS);
}

// Reuses the pair's rows before adding or deleting. With rows for items 5, 6 and 7 and the new ids
// 8 and 9, two rows become 8 and 9 and the third is deleted. With a single row, that one becomes 8
// and a row for 9 is appended.
int CDBLookupValueItemTable::SetValuesOfAssetField(INT64 assetID, INT64 fieldID, CDBIDVector& itemIDs)
{
    if (!data)
        return NotOpen();
    // An empty vector leaves the existing values in place. To clear a field, use
    // DeleteValuesOfAssetField.
    if (itemIDs.GetCount() == 0)
        return DB_OK;
    if (!SelectTag("AFSFID_TAG"))
        return DB_NO_TAG;
    // The pair's existing rows first, collected before any of them changes.
    const std::string key = PairKey(assetID, fieldID);
    // A deleted row drops out of this filtered tag, so a walk that deleted on its way could lose
    // its place; record numbers stay valid.
    std::vector<long> rows;
    int rc = SeekKey(key);
    for (; rc == r4success; rc = SeekNextKey(key))
        rows.push_back(d4recNo(data));
    if (rc < 0)
        return MapResult(rc);
    std::size_t next = 0;
    int status = DB_OK;
    for (long row : rows)
    {
        if ((status = MapResult(d4go(data, row))) != DB_OK || (status = LockRecord(row)) != DB_OK)
            break;
        if (next < std::size_t(itemIDs.GetCount()))
        {
            const INT64 item = itemIDs.GetAt(int(next++));
            SetInt64("LLITEM_ID", item);
            SetStringA("FSF_LLI_CB", PairKey17(GetInt64("FLD_SET_ID"), item));
        }
        else
            d4delete(data);
        // Writes either the new item or the deletion mark, whichever the branch above set.
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
    }
    // Unlocks after a failure as well, and before AddRecord below starts appends of its own.
    if ((status = UnlockTable(status)) != DB_OK)
        return status;
    for (; next < std::size_t(itemIDs.GetCount()); ++next)
    {
        CDBLookupValueItemRec record;
        record.ASSET_ID = assetID;
        record.FLD_SET_ID = fieldID;
        record.LLITEM_ID = itemIDs.GetAt(int(next));
        if ((status = AddRecord(record)) != DB_OK)
            return status;
    }
    return DB_OK;
}

// Adds to itemIDs without emptying it, so the caller clears a vector it reuses. A pair without
// values gives DB_OK and adds nothing.
int CDBLookupValueItemTable::GetItemIDsOfAssetField(INT64 assetID, INT64 fieldID, CDBIDVector& itemIDs)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("AFSFID_TAG"))
        return DB_NO_TAG;
    const std::string key = PairKey(assetID, fieldID);
    int rc = SeekKey(key);
    for (; rc == r4success; rc = SeekNextKey(key))
        itemIDs.Add(GetInt64("LLITEM_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Answers for many assets in one pass. found gets the index into assets and not the asset's id,
// and the calls come in no promised order. An asset without values is reported with an empty
// vector. The vector is refilled for the next asset, so found has to copy what it wants to keep.
int CDBLookupValueItemTable::GetItemIDsOfAssetsField(const std::vector<INT64>& assets, INT64 fieldID,
                                                     const AssetItemsFound& found)
{
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("AFSFID_TAG");
    if (!tag)
        return DB_NO_TAG;
    // The keys in ascending order, each found from where the one before
    // arrived; an id wider than its part of the key is asked on its own.
    const std::size_t keyLen = std::size_t(t4keyLen(tag));
    // The working vectors outlive the call, so found must not call this method again on the same
    // table.
    many.order.clear();
    many.alone.clear();
    many.given.clear();
    for (std::size_t i = 0; i < assets.size(); ++i)
    {
        std::string key = PairKey(assets[i], fieldID);
        (key.size() == keyLen ? many.order : many.alone).push_back(i);
        key.resize(keyLen, ' '); // a key of another width only keeps its place
        // With keys of one width, the key of assets[i] starts at i * keyLen; for a width of 20,
        // index 3 starts at 60.
        many.given += key;
    }
    if (const int rc = SeekSortedKeys(tag, many.given, keyLen, many.order, many.keys, many.rows, many.ends); rc < 0)
        return MapResult(rc);
    // The rows of order[k] run from the end of the key before up to ends[k], exclusive. With ends
    // of 2, 2 and 5 the first key has rows 0 and 1, the second none, the third rows 2 to 4.
    for (std::size_t k = 0, from = 0; k < many.order.size(); from = many.ends[k++])
    {
        const std::size_t i = many.order[k];
        many.ids.RemoveAll();
        bool changed = false;
        for (std::size_t r = from; r < many.ends[k] && !changed; ++r)
        {
            // A listed row that d4go cannot reach counts as a read error, even where the engine's
            // code is not negative.
            if (const int rc = d4go(data, many.rows[r]); rc != r4success)
                return MapResult(rc < 0 ? rc : e4read);
            // The row as the tag listed it, unless another connection
            // changed it since: then the asset is asked again on its own.
            changed = d4deleted(data) || GetInt64("ASSET_ID") != assets[i] || GetInt64("FLD_SET_ID") != fieldID;
            if (!changed)
                many.ids.Add(GetInt64("LLITEM_ID"));
        }
        // The ids gathered so far are not reported; the asset joins those asked singly below, so
        // found sees it once.
        if (changed)
            many.alone.push_back(i);
        else
            found(i, many.ids);
    }
    for (std::size_t i : many.alone)
    {
        many.ids.RemoveAll();
        if (const int status = GetItemIDsOfAssetField(assets[i], fieldID, many.ids); status != DB_OK)
            return status;
        found(i, many.ids);
    }
    return DB_OK;
}

// One seek is enough, since the tag holds live rows only. exists is 0 on each failure, so it is
// defined even when the status is ignored.
int CDBLookupValueItemTable::ValueExists(INT64 assetID, INT64 fieldID, int& exists)
{
    exists = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("AFSFID_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(PairKey(assetID, fieldID));
    if (rc < 0)
        return MapResult(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_OK;
}

// Asks for one exact item, where ValueExists is content with any item of the field.
int CDBLookupValueItemTable::AssetHasValue(INT64 assetID, INT64 fieldID, INT64 itemID, int& has)
{
    return QueryFirst("ASSET_ID = " + std::to_string(assetID) + " .AND. FLD_SET_ID = " + std::to_string(fieldID) +
                          " .AND. LLITEM_ID = " + std::to_string(itemID) + " .AND. .NOT. DELETED()",
                      has);
}

// Passes DB_NOT_FOUND as the last argument where the three deletions below pass DB_OK, so look at
// the callers before making them alike.
int CDBLookupValueItemTable::DeleteValuesOfAsset(INT64 assetID)
{
    return DeleteRowsOfKey("AID_ND_TAG", assetID, [] { return true; }, DB_NOT_FOUND);
}

int CDBLookupValueItemTable::DeleteValuesOfItem(INT64 itemID)
{
    return DeleteRowsOfKey("LLIT_ND_TG", itemID, [] { return true; }, DB_OK);
}

// Walks all live rows of the asset and lets the condition, which reads the current row, pick those
// of the field.
int CDBLookupValueItemTable::DeleteValuesOfAssetField(INT64 assetID, INT64 fieldID)
{
    return DeleteRowsOfKey("AID_ND_TAG", assetID, [&] { return GetInt64("FLD_SET_ID") == fieldID; }, DB_OK);
}

int CDBLookupValueItemTable::DeleteValuesOfAssetExceptField(INT64 assetID)
{
    INT64 keywordField = 0;
    // Must succeed before anything is deleted: with keywordField still 0, the condition below
    // would not spare the keywords.
    if (const int status = GetManager()->GetKeywordFieldID(keywordField); status != DB_OK)
        return status;
    return DeleteRowsOfKey("AID_ND_TAG", assetID, [&] { return GetInt64("FLD_SET_ID") != keywordField; }, DB_OK);
}

// Collects the ids of the link rows, not those of the items they point to.
int CDBLookupValueItemTable::GetValueIDsOfField(INT64 fieldID, CDBIDVector& ids)
{
    return CollectColumn("FLD_SET_ID = " + std::to_string(fieldID) + " .AND. .NOT. DELETED()", "LV_ITEM_ID", ids);
}
