// The Asset table's lookups and lists: by folder, file type, category, path
// and name; the expansion of folder entries; the date queries of the
// calendar; ratings, tagged and offline rows, basic information, distinct
// values and the bulk change of file types.
#include "Common/catalog/AssetTable.h"

#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/TempTables.h"
#include "Common/catalog/ThumbTables.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Relate4.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// A row whose FILE_TP_ID has this value stands for a folder, not a file. The date queries pass
// over such rows, GetAssetsByFolder leaves them out on request, and ExpandAssetIDs follows them
// down into their folder.
constexpr INT64 kFolderEntryType = 1;
// A FILETIME counts steps of 100 nanoseconds, so 10,000 of them make one millisecond.
constexpr ULONGLONG kTicksPerMs = 10000;
// 24 * 60 * 60 seconds of 10,000,000 ticks each.
constexpr ULONGLONG kTicksPerDay = 864000000000ULL;
// Ratings run from 0 to 5, so this is both the size of the counter array and the first value out
// of range.
constexpr int kRatings = 6;

// The high half is widened before the shift, because shifting a 32-bit value by 32 places is
// undefined.
ULONGLONG Ticks(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
// The inverse of Ticks. FILETIME declares its low half first, so the order of the two initialisers
// matters.
FILETIME FromTicks(ULONGLONG ticks) { return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)}; }
// Dates are compared in whole milliseconds, with the rest cut off: 20,001 and 29,999 ticks both
// give 2 and count as the same moment.
ULONGLONG Ms(const FILETIME& time) { return Ticks(time) / kTicksPerMs; }
// A zero FILETIME means "no date" throughout these queries, both in a row and as an open bound
// passed by a caller.
bool IsEmptyDate(const FILETIME& time) { return Ticks(time) == 0; }
} // namespace

// ---- one asset and simple lists ------------------------------------------------------------

int CDBAssetTable::GetAssetsByFolder(INT64 folderID, int includeFolderEntries, CollectionClass<CDBAssetRec>& list)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("F_ID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(folderID);
    for (; rc == r4success; rc = SeekNextDouble(folderID))
    {
        // The walk over the tag can meet rows that are marked deleted but not yet removed from the
        // table.
        if (d4deleted(data))
            continue;
        auto* record = new CDBAssetRec;
        ReadBasicFields(*record);
        // The list owns a record once Add accepts it. A folder entry that is not wanted, or a
        // record Add refuses, still belongs to this function and must be deleted here.
        if ((!includeFolderEntries && record->FILE_TP_ID == kFolderEntryType) || !list.Add(record->ASSET_ID, record))
            delete record;
    }
    // The engine's errors are negative. A positive code such as r4eof, or a key that no longer
    // matches, is the normal end of the walk. The other loops in these queries end by the same
    // rule.
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Uses a filter expression instead of a tag walk. The filter itself drops deleted rows, so the
// loop needs no check of its own.
int CDBAssetTable::GetAssetsByFileType(INT64 fileTypeID, CollectionClass<CDBAssetRec>& list)
{
    if (!data)
        return NotOpen();
    CDBQuery query(data);
    if (const int rc = query.SetFilter("FILE_TP_ID = " + std::to_string(fileTypeID) + " .AND. .NOT. DELETED()"); rc < 0)
        return MapResult(rc);
    int rc = query.Top();
    for (; rc == r4success; rc = query.Next())
    {
        auto* record = new CDBAssetRec;
        ReadBasicFields(*record);
        if (!list.Add(record->ASSET_ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// The query runs over the join table, with the asset table attached as its slave. Each step of the
// query therefore also moves this table to the matching asset, which is why ReadBasicFields can
// read it directly. The result follows the join rows' SORT_ORDER.
int CDBAssetTable::GetAssetsByCategory(INT64 categoryID, CollectionClass<CDBAssetRec>& list)
{
    if (!data)
        return NotOpen();
    CDBJoinCategoryAssetTable* joins = GetManager()->GetJoinCategoryAssetTable();
    if (!joins || !joins->GetData())
        return joins ? joins->NotOpen() : DB_TABLE_NOT_OPEN;
    CDBQuery query(joins->GetData());
    // For each join row the engine evaluates ASSET_ID and looks that value up in the asset table's
    // ID_TAG.
    RELATE4* asset = relate4createSlave(query.Relation(), data, "ASSET_ID", GetTag("ID_TAG"));
    if (!asset)
        return DB_ENGINE_ERROR;
    relate4type(asset, relate4exact);
    // A join row whose asset cannot be found is left out of the result instead of stopping the
    // query with an error.
    relate4errorAction(asset, relate4skipRec);
    if (const int rc = query.SetFilter("CAT_ID = " + std::to_string(categoryID) + " .AND. .NOT. DELETED()"); rc < 0)
        return MapResult(rc);
    if (const int rc = query.SetSort("SORT_ORDER"); rc < 0)
        return MapResult(rc);
    int rc = query.Top();
    for (; rc == r4success; rc = query.Next())
    {
        auto* record = new CDBAssetRec;
        ReadBasicFields(*record);
        if (!list.Add(record->ASSET_ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Counts by stepping through the filtered rows. Folder entries and online assets are included,
// since the filter looks at nothing but the folder and the deletion mark. After an error, count
// holds the rows passed so far.
int CDBAssetTable::CountAssetsInFolder(INT64 folderID, long& count)
{
    count = 0;
    if (!data)
        return NotOpen();
    CDBQuery query(data);
    if (const int rc = query.SetFilter("FOLDER_ID = " + std::to_string(folderID) + " .AND. .NOT. DELETED()"); rc < 0)
        return MapResult(rc);
    int rc = query.Top();
    for (; rc == r4success; rc = query.Next())
        ++count;
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Resolves the path to a folder, takes the IDs of its subtree and then walks the folder tag once
// for each of them. Rows with VORONLINE set to 1 are left out, folder entries are not.
int CDBAssetTable::GetAssetIDsUnderPath(const CString& path, CDBIDVector& ids)
{
    ids.RemoveAll();
    if (!data)
        return NotOpen();
    CDBFolderTable* folders = GetManager()->GetFolderTable();
    int created = 0;
    INT64 folder = 0;
    if (const int status = folders->GetFolderBySystemPath(path, 0, 0, created, folder, nullptr); status != DB_OK)
        return status;
    CDBIDVector below;
    if (const int status = folders->GetSubtreeIDs(folder, below); status != DB_OK)
        return status;
    if (!SelectTag("F_ID_TAG"))
        return DB_NO_TAG;
    for (INT64 id : below.Ids())
    {
        // The first ID that is not positive ends the whole walk, not just this turn, and the
        // result so far is returned with DB_OK.
        if (id <= 0)
            break;
        int rc = SeekDouble(id);
        for (; rc == r4success; rc = SeekNextDouble(id))
            if (!d4deleted(data) && GetInt("VORONLINE") != 1)
                ids.Add(GetInt64("ASSET_ID"));
        if (rc < 0)
            return MapResult(rc);
    }
    return DB_OK;
}

// The name is upper-cased and turned into UTF-8 before the search, so the caller's spelling does
// not matter: "img" and "IMG" search for the same key. Online assets are left out.
int CDBAssetTable::GetAssetIDsByName(const CString& name, CDBIDVector& ids)
{
    ids.RemoveAll();
    if (!data)
        return NotOpen();
    if (!SelectTag("NAME_TAG"))
        return DB_NO_TAG;
    // Without padding: every name key that begins with it.
    const std::string key = win32::Utf8Upper(Narrow(name));
    int rc = SeekKey(key);
    for (; rc == r4success; rc = SeekNextKey(key))
        if (!d4deleted(data) && GetInt("VORONLINE") != 1)
            ids.Add(GetInt64("ASSET_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// Works in two passes over the same table. The first looks up the given IDs and collects folders,
// the second reads those folders' assets. They stay apart because each moves the table's current
// row. Example: for IDs 5, 5 and 9, where 9 is the entry of a folder holding assets 5 and 12, out
// becomes 5, 9, 12.
int CDBAssetTable::ExpandAssetIDs(const CDBIDVector& ids, CDBIDVector& out)
{
    out.RemoveAll();
    if (!data)
        return NotOpen();
    CDBFolderTable* folders = GetManager()->GetFolderTable();
    if (!folders || !folders->IsOpen())
        return DB_TABLE_MISSING;
    // Each asset once; the folders of folder entries with everything below.
    std::set<INT64> seen;
    std::vector<INT64> folderIDs;
    std::set<INT64> folderSeen;
    for (INT64 id : ids.Ids())
    {
        if (!seen.insert(id).second)
            continue;
        const int found = SeekLiveID(id);
        // An ID without a live row is dropped silently. Other failures end the expansion, and out
        // then holds a partial result.
        if (found == DB_NOT_FOUND)
            continue;
        if (found != DB_OK)
            return found;
        out.Add(id);
        if (GetInt64("FILE_TP_ID") != kFolderEntryType)
            continue;
        INT64 folder = 0;
        // A folder entry keeps the ID of its parent folder and its own name, so the folder it
        // stands for is found as the child with that name.
        if (const int status = folders->FindChildByName(GetInt64("FOLDER_ID"), GetString("NAME"), folder);
            status != DB_OK)
            return status;
        if (!folder)
            continue;
        CDBIDVector below;
        if (const int status = folders->GetSubtreeIDs(folder, below); status != DB_OK)
            return status;
        // Two entries may lead to overlapping subtrees. The set keeps a folder from being read
        // twice, and the vector keeps the order in which folders were found.
        for (INT64 f : below.Ids())
            if (folderSeen.insert(f).second)
                folderIDs.push_back(f);
    }
    // The tag is selected after the first pass, because the lookups by ID in that pass work on the
    // same table.
    if (!SelectTag("F_ID_TAG"))
        return DB_NO_TAG;
    for (INT64 folder : folderIDs)
    {
        int rc = SeekDouble(folder);
        // The set from the first pass is used again here, so an asset that was given directly and
        // also lies in an expanded folder is listed once.
        for (; rc == r4success; rc = SeekNextDouble(folder))
            if (!d4deleted(data) && seen.insert(GetInt64("ASSET_ID")).second)
                out.Add(GetInt64("ASSET_ID"));
        if (rc < 0)
            return MapResult(rc);
    }
    return DB_OK;
}

// A null array or a count of zero or less gives an empty list. ExpandAssetIDs still runs then, so
// out is emptied and a closed table is still reported.
int CDBAssetTable::ExpandAssetIDArray(const INT64* ids, int count, CDBIDVector& out)
{
    CDBIDVector list;
    for (int i = 0; ids && i < count; ++i)
        list.Add(ids[i]);
    return ExpandAssetIDs(list, out);
}

// Notes the record numbers first and changes the rows afterwards, so that locking and writing do
// not interfere with the walk. A changed row no longer meets the condition, so a second run passes
// over it.
int CDBAssetTable::ResetDevelopDates(int& count)
{
    count = 0;
    std::vector<long> rows;
    const int walked = ForEachLiveRow([&] {
        // Either sign is enough: the flag set to 1, or a date that is still present.
        if (GetInt("RPPUSED") == 1 || !IsEmptyDate(GetDateTimeByName("RAWDATE")))
            rows.push_back(d4recNo(data));
        return true;
    });
    if (walked != DB_OK)
        return walked;
    for (long row : rows)
    {
        int status = MapResult(d4go(data, row));
        if (status == DB_OK)
            status = LockRecord(row);
        if (status == DB_OK)
        {
            SetDateTimeByName("RAWDATE", FILETIME{});
            SetInt("RPPUSED", -1);
            status = WriteCurrentRecord();
        }
        // UnlockTable also runs when moving, locking or writing failed. It receives the status so
        // far, and what it returns decides whether the loop goes on.
        if ((status = UnlockTable(status)) != DB_OK)
            return status;
        // Counted after the unlock succeeded, so on an early return count tells how many rows were
        // finished.
        ++count;
    }
    return DB_OK;
}

// Hands ownership to the caller and leaves the member null, so a second call returns null unless a
// new list has been set in between.
std::unique_ptr<CDBIDVector> CDBAssetTable::TakeReScanList() { return std::move(reScanList); }

// ---- dates ---------------------------------------------------------------------------------

bool CDBAssetTable::IsExcludedByFlagColumn(const char* column, int excludeWhenSet)
{
    if (!column || !*column)
        return false;
    const int value = GetInt(column);
    return excludeWhenSet ? value == 1 : value != 1;
}

// Judges the row the table currently stands on and does not move this table itself. Callers
// position it first with SeekDate, d4skip or d4bottom.
bool CDBAssetTable::IsEligibleDateRow(const DateFilter& filter, bool checkOnline)
{
    if (d4deleted(data) || GetInt64("FILE_TP_ID") == kFolderEntryType)
        return false;
    if (IsEmptyDate(GetDateTimeByName(filter.column)))
        return false;
    if (IsExcludedByFlagColumn(filter.flagColumn, filter.excludeWhenSet))
        return false;
    if (checkOnline && GetInt("VORONLINE") == 1)
        return false;
    // A null or empty list of asset types means no restriction. The join table is asked last,
    // after the tests that read nothing but this row.
    if (filter.assetTypes && filter.assetTypeCount > 0)
    {
        int found = 0;
        GetManager()->GetJoinAssetTypeFileTypeTable()->IsFileTypeInAssetTypes(
            GetInt64("FILE_TP_ID"), filter.assetTypes, filter.assetTypeCount, found);
        if (!found)
            return false;
    }
    return true;
}

// Puts the table in date order and on the first row at or after the given date; the column's name
// is also the name of its tag. Callers then step from there with d4skip, so the selected tag must
// stay in place until they have finished.
int CDBAssetTable::SeekDate(const char* column, const FILETIME& date)
{
    if (!data)
        return NotOpen();
    if (!SelectTag(column))
        return DB_NO_TAG;
    // An empty date is an open lower bound and starts at the first row of the tag.
    if (IsEmptyDate(date))
    {
        const int rc = d4top(data);
        return rc < 0 ? MapResult(rc) : rc == r4success ? DB_OK : DB_NOT_FOUND;
    }
    std::string key;
    if (const int status = FormatDateTime(date, key); status != DB_OK)
        return status;
    const int rc = SeekKey(key);
    if (rc < 0)
        return MapResult(rc);
    // A seek that finds no equal key stops on the next greater one, which is good enough here.
    // Just r4eof, where every key is smaller, counts as not found.
    return rc == r4eof ? DB_NOT_FOUND : DB_OK;
}

// Moves on from the current row, which may itself qualify, in the direction given. The result is
// DB_OK even when no row qualifies, so callers must test d4eof or d4bof before they read anything.
int CDBAssetTable::SkipToEligibleRow(const DateFilter& filter, int direction)
{
    const long step = direction >= 1 ? 1 : -1;
    while (!d4eof(data) && !d4bof(data))
    {
        if (IsEligibleDateRow(filter, true))
            break;
        const int rc = d4skip(data, step);
        if (rc != r4success)
            break;
    }
    return DB_OK;
}

// Groups the eligible rows from one date to another by the given level. The rows arrive in date
// order, so the rows of a group lie together and one open record is enough. Example: by day, rows
// of 3 March 09:00, 3 March 17:00 and 4 March 08:00 give two records, with two IDs and one.
int CDBAssetTable::GetDateCount(const DateFilter& filter, const FILETIME& from, const FILETIME& to, int level,
                                CDBDateCountMap& counts)
{
    // The text is not used. Formatting the bounds here rejects a date that cannot be formatted
    // before the table is moved.
    std::string unused;
    if (!IsEmptyDate(from))
        if (const int status = FormatDateTime(from, unused); status != DB_OK)
            return status;
    if (!IsEmptyDate(to))
        if (const int status = FormatDateTime(to, unused); status != DB_OK)
            return status;
    const int sought = SeekDate(filter.column, from);
    // No row at or after the start is an empty result, not an error.
    if (sought == DB_NOT_FOUND)
        return DB_OK;
    if (sought != DB_OK)
        return sought;
    std::unique_ptr<CDBDateCountRec> open;
    auto handOver = [&] {
        CDBTimestamp key = open->Day;
        if (!counts.Add(key, open.get()))
            return;
        // The map has accepted the record and owns it now, so the pointer lets go without
        // deleting. That also leaves open null, which makes the loop begin a new group.
        open.release();
    };
    int rc = r4success;
    while (rc == r4success && !d4eof(data))
    {
        const FILETIME when = GetDateTimeByName(filter.column);
        // The upper bound is inclusive: a row in the same millisecond as to is still counted.
        // Because of the date order, no later row can qualify.
        if (!IsEmptyDate(to) && Ms(when) > Ms(to))
            break;
        if (IsEligibleDateRow(filter, true))
        {
            if (open && CompareFileTimes(when, open->Day, level) != 0)
                handOver();
            if (!open)
            {
                open = std::make_unique<CDBDateCountRec>();
                // A group is keyed by the full time of its first eligible row, not by the start of
                // the day, month or year.
                open->Day = when;
            }
            open->AssetIDs.Add(GetInt64("ASSET_ID"));
        }
        rc = d4skip(data, 1);
    }
    if (rc < 0)
        return MapResult(rc);
    // The loop hands a group over when the next one begins, so the last group has to be handed
    // over here.
    if (open && open->AssetIDs.GetCount() > 0)
        handOver();
    return DB_OK;
}

// Finds the first eligible date from the front and the last one from the back. The bounds are not
// symmetrical: first must lie before to, and last must lie after from. With bounds of 100 and 200
// ms, a first date of 200 is refused while a last date of 200 is accepted.
int CDBAssetTable::GetDateRange(const DateFilter& filter, const FILETIME& from, const FILETIME& to, FILETIME& first,
                                FILETIME& last)
{
    std::string unused;
    if (!IsEmptyDate(from))
        if (const int status = FormatDateTime(from, unused); status != DB_OK)
            return status;
    if (!IsEmptyDate(to))
        if (const int status = FormatDateTime(to, unused); status != DB_OK)
            return status;
    if (const int sought = SeekDate(filter.column, from); sought != DB_OK)
        return sought;
    SkipToEligibleRow(filter, 1);
    if (d4eof(data))
        return DB_NOT_FOUND;
    const FILETIME start = GetDateTimeByName(filter.column);
    if (!IsEmptyDate(to) && Ms(start) >= Ms(to))
        return DB_NOT_FOUND;
    // Written before the last date is known, so first may already have changed when the function
    // goes on to return DB_NOT_FOUND.
    first = start;
    int rc = d4bottom(data);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    // Steps back from the newest row over those later than the upper bound, and gives up when it
    // runs off the front of the table.
    if (!IsEmptyDate(to))
        while (Ms(GetDateTimeByName(filter.column)) > Ms(to))
            if ((rc = d4skip(data, -1)) != r4success)
                return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    SkipToEligibleRow(filter, -1);
    if (d4bof(data) || d4eof(data))
        return DB_NOT_FOUND;
    const FILETIME end = GetDateTimeByName(filter.column);
    if (!IsEmptyDate(from) && Ms(end) <= Ms(from))
        return DB_NOT_FOUND;
    last = end;
    return DB_OK;
}

int CDBAssetTable::GetNextDate(const DateFilter& filter, const FILETIME& date, FILETIME& next)
{
    if (!data)
        return NotOpen();
    if (!SelectTag(filter.column))
        return DB_NO_TAG;
    int rc = d4bottom(data);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    // The newest row is tested first: if even that one is not later than the date, there is
    // nothing to find.
    if (Ms(GetDateTimeByName(filter.column)) <= Ms(date))
        return DB_NOT_FOUND;
    const int sought = SeekDate(filter.column, date);
    if (sought == DB_NOT_FOUND)
        rc = d4top(data);
    else if (sought != DB_OK)
        return sought;
    // Past every row of the given date.
    if (!IsEmptyDate(date))
        while (Ms(GetDateTimeByName(filter.column)) == Ms(date))
            if ((rc = d4skip(data, 1)) != r4success)
                return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    SkipToEligibleRow(filter, 1);
    if (d4eof(data))
        return DB_NOT_FOUND;
    next = GetDateTimeByName(filter.column);
    return DB_OK;
}

// The mirror of GetNextDate. An empty date counts as 0 ms, which no row can precede, so the test
// against the oldest row then gives DB_NOT_FOUND.
int CDBAssetTable::GetPreviousDate(const DateFilter& filter, const FILETIME& date, FILETIME& previous)
{
    if (!data)
        return NotOpen();
    if (!SelectTag(filter.column))
        return DB_NO_TAG;
    int rc = d4top(data);
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    if (Ms(GetDateTimeByName(filter.column)) >= Ms(date))
        return DB_NOT_FOUND;
    const int sought = SeekDate(filter.column, date);
    // Every row is earlier than the date, so the search backwards begins at the newest.
    if (sought == DB_NOT_FOUND)
        rc = d4bottom(data);
    else if (sought != DB_OK)
        return sought;
    // The seek stopped at or after the date, so at least that row has to be stepped over before an
    // earlier one is reached.
    while (Ms(GetDateTimeByName(filter.column)) >= Ms(date))
        if ((rc = d4skip(data, -1)) != r4success)
            return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    SkipToEligibleRow(filter, -1);
    if (d4bof(data) || d4eof(data))
        return DB_NOT_FOUND;
    previous = GetDateTimeByName(filter.column);
    return DB_OK;
}

// Starts at the given time and reads at most 24 hours on. If day is 15:00, the window reaches
// 15:00 of the next day, and the comparison by day then drops the rows after midnight.
int CDBAssetTable::GetAssetsOnDate(const DateFilter& filter, const FILETIME& day, CDBIDVector& ids)
{
    const FILETIME to = FromTicks(Ticks(day) + kTicksPerDay);
    std::string unused;
    if (const int status = FormatDateTime(day, unused); status != DB_OK)
        return status;
    if (const int status = FormatDateTime(to, unused); status != DB_OK)
        return status;
    const int sought = SeekDate(filter.column, day);
    if (sought == DB_NOT_FOUND)
        return DB_OK;
    if (sought != DB_OK)
        return sought;
    int rc = r4success;
    while (rc == r4success && !d4eof(data))
    {
        const FILETIME when = GetDateTimeByName(filter.column);
        if (Ms(when) >= Ms(to))
            break;
        // The day's online assets are listed too.
        if (IsEligibleDateRow(filter, false) && CompareFileTimes(when, day, COMPARE_DAY) == 0)
            ids.Add(GetInt64("ASSET_ID"));
        rc = d4skip(data, 1);
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// ---- many assets at once -------------------------------------------------------------------

int CDBAssetTable::GetRatingStatusList(const INT64* ids, int count, std::map<int, int>& status)
{
    if (!data)
        return NotOpen();
    int counters[kRatings] = {};
    for (int i = 0; ids && i < count; ++i)
    {
        // One ID without a live row ends the call before anything is written to the map.
        if (const int found = SeekLiveID(ids[i]); found != DB_OK)
            return found;
        // A rating outside 0-5 (a damaged or foreign row) counts nowhere.
        const int rating = GetInt("RATING");
        if (rating >= 0 && rating < kRatings)
            ++counters[rating];
    }
    for (int rating = 0; rating < kRatings; ++rating)
    {
        if (counters[rating] == 0)
            continue;
        if (counters[rating] == count)
        {
            status[rating] = 2;
            // When one rating covers the whole selection, the remaining counters must be zero.
            break;
        }
        status[rating] = 1;
    }
    return DB_OK;
}

// The common part of GetTaggedAssets and GetOfflineEditList: collects the asset IDs found under
// one key of a tag, then reads each record with the fields and mask asked for.
int CDBAssetTable::ListRowsOfKey(const char* tag, INT64 key, const CDBIDVector& fieldIDs, const DWORD mask[2],
                                 CollectionClass<CDBAssetRec>& list)
{
    if (!data)
        return NotOpen();
    if (!SelectTag(tag))
        return DB_NO_TAG;
    // One path helper serves the whole list and fills in the folder part of each record when the
    // mask asks for it.
    CDBFolderPath paths(core);
    // The rows first: reading a record's field values moves the table.
    std::vector<INT64> assets;
    int rc = SeekDouble(key);
    for (; rc == r4success; rc = SeekNextDouble(key))
        assets.push_back(GetInt64("ASSET_ID"));
    if (rc < 0)
        return MapResult(rc);
    int status = DB_OK;
    for (INT64 id : assets)
    {
        auto* record = new CDBAssetRec;
        GetRecordByID(id, mask, fieldIDs, *record, 1);
        if (mask[0] & ASSET_FOLDER_PATH)
            status = paths.FillAssetFolder(*record);
        if (!list.Add(record->ASSET_ID, record))
            delete record;
    }
    return status;
}

int CDBAssetTable::GetTaggedAssets(const CDBIDVector& fieldIDs, const DWORD mask[2], CollectionClass<CDBAssetRec>& list)
{
    return ListRowsOfKey("TAGGEDTAG", 1, fieldIDs, mask, list);
}

int CDBAssetTable::GetOfflineEditList(CollectionClass<CDBAssetRec>& list, int flag, const DWORD mask[2],
                                      const CDBIDVector& fieldIDs)
{
    // The tag is searched for 1 or -1. A flag of zero therefore asks for the rows that hold -1,
    // not for rows that hold 0.
    return ListRowsOfKey("DBUPOFFTAG", flag ? 1 : -1, fieldIDs, mask, list);
}

// Reads the row the table stands on, so the caller must have found the asset first. The column
// names go by position: 0 is a number, 1 and 2 are dates, 3 is a memo, and 4 to 10 are integers. A
// missing or empty name leaves its member as it was.
int CDBAssetTable::ReadBasicRecord(CDBAssetBasicRec& record, const std::vector<std::string>& columns,
                                   CollectionClass<CDBFieldSetFieldRec>& fields, int hasCategories)
{
    ReadBasicFields(record);
    if (!columns.empty())
    {
        auto named = [&](std::size_t i) { return i < columns.size() && !columns[i].empty() ? columns[i].c_str() : nullptr; };
        // Adding one half before the cut rounds to the nearest whole number, so a stored 41.9999
        // becomes 42 and not 41.
        if (const char* c = named(0))
            record.firstNumber = INT64(f4double(GetField(c)) + 0.5);
        if (const char* c = named(1))
            record.firstDate = GetDateTimeByName(c);
        if (const char* c = named(2))
            record.secondDate = GetDateTimeByName(c);
        if (const char* c = named(3))
            record.text = GetMemo(c);
        for (std::size_t i = 0; i < 7; ++i)
            if (const char* c = named(4 + i))
                record.integers[i] = GetInt(c);
    }
    if (hasCategories)
    {
        int flag = 0;
        if (const int status = GetManager()->GetJoinCategoryAssetTable()->IsAssetCategorized(record.ASSET_ID, flag);
            status != DB_OK)
            return status;
        record.basicHasCategories = flag;
    }
    // Tells whether at least one of the given fields holds something. With an empty field list it
    // stays 0.
    record.hasValues = 0;
    for (CDBFieldSetFieldRec* field : fields.Items())
    {
        FIELD4* column = field->COL_NAME.empty() ? nullptr : GetField(field->COL_NAME.c_str());
        bool holds = false;
        switch (field->DATA_TYPE)
        {
        case FV_INTEGER:
        case FV_ID:
        case FV_DOUBLE:
        // Numbers are read as doubles, so zero is tested with a small tolerance: 0.000001 still
        // counts as no value.
        case FV_SINGLE_LOOKUP: holds = column && std::fabs(f4double(column)) > 0.000005; break;
        case FV_DATETIME: holds = column && !IsEmptyDate(GetDateTimeByName(field->COL_NAME.c_str())); break;
        case FV_STRING: holds = column && !GetStringA(field->COL_NAME.c_str()).empty(); break;
        case FV_MEMO: holds = GetMemoField(field->COL_NAME.c_str()) && !GetMemo(field->COL_NAME.c_str()).IsEmpty(); break;
        case FV_MULTI_LOOKUP:
        // These two kinds are looked up in a table of their own, by asset and field, not in a
        // column of the asset row.
        case FV_MULTI_STRING: {
            int exists = 0;
            GetManager()->GetLookupValueItemTable()->ValueExists(record.ASSET_ID, field->FLD_SET_ID, exists);
            holds = exists != 0;
            break;
        }
        default: break;
        }
        if (holds)
        {
            record.hasValues = 1;
            // One value is enough. This break stands outside the switch, so it leaves the loop
            // over the fields.
            break;
        }
    }
    return DB_OK;
}

int CDBAssetTable::GetAssetBasicInfo(INT64 assetID, const std::vector<std::string>& columns, int hasCategories,
                                     CDBAssetBasicRec& record)
{
    if (const int found = SeekLiveID(assetID); found != DB_OK)
        return found;
    // No fields are passed, so hasValues is 0 in the record whatever the asset holds.
    CollectionClass<CDBFieldSetFieldRec> none;
    return ReadBasicRecord(record, columns, none, hasCategories);
}

// Lists the different texts of one column, ignoring case, and appends them to values. The column
// may belong to a side table, so table and not this object is used for reading and for mapping
// errors.
int CDBAssetTable::GetAutoCategoryItems(const CDBFieldSetFieldRec& field, std::vector<CString>& values)
{
    CDBTableBase* table = this;
    if (field.FS_TABL_ID != 0)
    {
        table = GetSideTable(field.FS_TABL_ID);
        if (!table)
            return DB_NOT_FOUND;
    }
    if (!table->GetData())
        return table->NotOpen();
    if (field.DATA_TYPE != FV_STRING && field.DATA_TYPE != FV_MEMO)
        return DB_BAD_ARGUMENT;
    const std::string& column = field.COL_NAME;
    CDBQuery query(table->GetData());
    // Keeps rows whose text has a character other than a space. PADR makes the trimmed text
    // exactly one character long, so an empty text becomes a single space and is dropped.
    if (const int rc = query.SetFilter("(PADR(LTRIM(" + column + "),1) <> ' ') .AND. .NOT. DELETED()"); rc < 0)
        return table->MapResult(rc);
    // Sorting by the upper-cased text puts equal values next to each other, so comparing with the
    // previous one is enough to find repeats.
    if (const int rc = query.SetSort("UPPER(" + column + ")"); rc < 0)
        return table->MapResult(rc);
    CString previous;
    int rc = query.Top();
    for (; rc == r4success; rc = query.Next())
    {
        CString text = field.DATA_TYPE == FV_MEMO ? table->GetMemo(column.c_str()) : table->GetString(column.c_str());
        CString upper = text;
        upper.MakeUpper();
        // Of "Paris", "PARIS" and "Rome" two values remain, and the spelling that comes first in
        // the query is the one kept.
        if (upper != previous)
        {
            previous = upper;
            values.push_back(text);
        }
    }
    return rc < 0 ? table->MapResult(rc) : DB_OK;
}

// Returns a flag and not a status: an unknown side table gives 0, just like an asset without a
// record there.
int CDBAssetTable::HasSubTableRecord(INT64 assetID, INT64 sideTableID)
{
    CDBSubTableBase* side = GetSideTable(sideTableID);
    if (!side)
        return 0;
    int found = 0;
    side->FindByID(assetID, found, 0);
    return found;
}

// Example: with the changes 5 to 7 and 7 to 9, a row of type 5 ends as 7. Walking and writing in
// one pass could find it again under 7 and move it on to 9. The pairs point into changes, which
// must keep its records until the end.
int CDBAssetTable::UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>& changes)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("FTYPID_TAG"))
        return DB_NO_TAG;
    // Every row of every old type first, so that a row given a new type is
    // changed once.
    std::vector<std::pair<long, CDBUpdateFileAndImageTypeRec*>> rows;
    for (CDBUpdateFileAndImageTypeRec* change : changes.Items())
    {
        int rc = SeekDouble(change->oldFileTypeID);
        for (; rc == r4success; rc = SeekNextDouble(change->oldFileTypeID))
            if (!d4deleted(data))
                rows.emplace_back(d4recNo(data), change);
        if (rc < 0)
            return MapResult(rc);
    }
    for (const auto& [row, change] : rows)
    {
        int status = MapResult(d4go(data, row));
        if (status == DB_OK)
            status = LockRecord(row);
        if (status == DB_OK)
        {
            SetInt64("IMAGE_TYPE", change->imageType);
            // The image type is written for each row, but the file type just when it differs. A
            // change with equal old and new types thus updates the image type alone.
            if (change->newFileTypeID != change->oldFileTypeID)
                SetInt64("FILE_TP_ID", change->newFileTypeID);
            status = WriteCurrentRecord();
        }
        if ((status = UnlockTable(status)) != DB_OK)
            return status;
    }
    return DB_OK;
}

// ---- the scan check ---------------------------------------------------------------------------

int CDBAssetTable::GetScanInfo(CollectionClass<CDBAssetRec>& records, const DWORD mask[2], const CDBIDVector& fieldIDs,
                               const ScanCheck& check)
{
    enum : UINT
    {
        IDS_ORIENTATION = 22517,
    };
    constexpr BYTE kYes = 1;
    CDBTableManager* manager = GetManager();
    CDBThumbTable* first = manager->GetThumbTable(1);
    CDBThumbTable* second = manager->GetThumbTable(2);
    CDBLookupListItemTable* items = manager->GetLookupListItemTable();
    // The orientation field, looked up once (0: the catalog has none).
    INT64 orientationField = -1;
    // Adds to the caller's mask what the checks below read from the record, whether or not the
    // caller asked for it.
    const DWORD read[2] = {mask[0] | ASSET_LMTSCNCMPL | ASSET_HASEXIFSCN | ASSET_WIDTH | ASSET_HEIGHT,
                           mask[1] | ASSET2_HASVORDBSC | ASSET2_ISTHMBROT};
    for (CDBAssetRec* record : records.Items())
    {
        if (record->FOLDER_ID == 0 || record->NAME.IsEmpty())
        {
            record->statusFlags |= SCAN_NO_PLACE;
            continue;
        }
        INT64 assetID = 0;
        const int found = FindAssetByFolderAndName(record->FOLDER_ID, record->NAME, assetID);
        if (found == DB_NOT_FOUND)
        {
            record->statusFlags |= SCAN_NOT_CATALOGUED;
            continue;
        }
        if (found != DB_OK)
            return found;
        // The record arrives with the file's own time, and reading the catalog row into the same
        // record may replace it. The time is saved here and put back after the read.
        const CDBTimestamp fileTime = record->FTMODIFIED;
        if (const int status = GetRecordByID(assetID, read, fieldIDs, *record, 0); status != DB_OK)
            return status;
        const CDBTimestamp scanned = record->LMTSCNCMPL;
        record->FTMODIFIED = fileTime;
        // Compared in whole milliseconds, so a difference below that does not cause a new scan.
        // The two times must be equal: a file older than its last scan is scanned again too.
        if (fileTime.value / 10000 != scanned.value / 10000 ||
            (check.requireExifScanned && record->HASEXIFSCN != kYes) ||
            (check.requireEmbeddedData && record->HASVORDBSC != kYes))
        {
            record->statusFlags |= SCAN_AGAIN;
            continue;
        }
        // Without the thumbnail checks the file is done here, and the orientation is not tested
        // either.
        if (!check.checkThumbnails)
        {
            record->statusFlags = 0;
            continue;
        }
        // A negative size is treated as 0, because the cast to unsigned would turn it into a huge
        // number.
        const UINT width = UINT(std::max(record->WIDTH, 0));
        const UINT height = UINT(std::max(record->HEIGHT, 0));
        bool askSecond = true;
        if (check.checkFirstThumbnail)
        {
            int exists = 0, large = 0, embedded = 0;
            if (!first)
                return DB_TABLE_MISSING;
            // DB_NOT_FOUND is no failure here: exists remains 0 and the file is marked for a new
            // scan.
            if (const int status = first->IsThumbnailLargeEnough(assetID, check.thumbWidth, check.thumbHeight, width,
                                                                 height, exists, large, embedded);
                status != DB_OK && status != DB_NOT_FOUND)
                return status;
            if (!exists)
                record->statusFlags |= SCAN_AGAIN;
            else if (!large)
                record->statusFlags |= SCAN_THUMB1_TOO_SMALL;
            if (exists && embedded)
                record->statusFlags |= SCAN_THUMB1_EMBEDDED;
            // The second thumbnail is tested when the first was not to be checked, or when it
            // exists and is large enough. Otherwise the flags already say what is wrong.
            askSecond = exists && large;
        }
        if (askSecond)
        {
            int exists = 0, fits = 0, embedded = 0;
            if (!second)
                return DB_TABLE_MISSING;
            if (const int status = second->IsThumbnailExactFit(assetID, check.thumbWidth, check.thumbHeight, width,
                                                               height, check.thumbnailKind, exists, fits, embedded);
                status != DB_OK && status != DB_NOT_FOUND)
                return status;
            if (!exists)
                record->statusFlags |= SCAN_AGAIN;
            else if (fits)
                record->statusFlags = 0;
            else
                record->statusFlags |= SCAN_THUMB2_NOT_EXACT;
            if (exists && embedded)
                record->statusFlags |= SCAN_THUMB2_EMBEDDED;
        }

        // A thumbnail turned for a picture that is upright, or not turned
        // for one that is not, is made again.
        if (orientationField < 0)
        {
            CDBFieldSetFieldRec field;
            const int status =
                manager->GetFieldSetFieldTable()->GetRecordByDisplayName(LoadCatalogString(IDS_ORIENTATION), field);
            if (status != DB_OK && status != DB_NOT_FOUND)
                return status;
            // Storing 0 for a missing field keeps the search by display name from being repeated
            // for each record.
            orientationField = status == DB_OK ? field.FLD_SET_ID : 0;
        }
        // Upright is the assumption when the catalog has no orientation field, the asset has no
        // value for it, or the value's list item cannot be read.
        bool upright = true;
        if (orientationField > 0)
        {
            CDBFieldValueRecMap values;
            auto* value = new CDBFieldValueSingleLookupList(orientationField);
            if (!values.Add(orientationField, value))
                delete value;
            CDBIDVector ids;
            ids.Add(orientationField);
            if (const int status = ReadFieldValues(values, ids, assetID); status != DB_OK)
                return status;
            CDBLookupListItemRec item;
            // The list item's KEY decides, not its display text: an empty key or "1" means
            // upright.
            if (value->GetValue() > 0 && items && items->GetItemByID(value->GetValue(), item) == DB_OK)
                upright = item.KEY.empty() || item.KEY == "1";
        }
        const bool turned = record->ISTHMBROT == kYes;
        // With rotationApplied, a file is marked when its picture is not upright and its thumbnail
        // was not turned. Without it, each turned thumbnail is marked, whatever the orientation
        // says.
        if (check.rotationApplied ? (!upright && !turned) : turned)
            record->statusFlags |= SCAN_AGAIN;
    }
    return DB_OK;
}
