/*
 * Keeps a catalog's folder tree as rows of an xBase table: a row names its parent in PRNT_ID and
 * its root in FOLD_RT_ID, and a root's top folder has parent 0. Lookups select an index tag, seek,
 * then read fields from the current record, so they share one cursor and a later lookup moves it
 * away from an earlier result. Path methods go down from the top folder piece by piece and can
 * create what is missing under the folder lock. Export, backup and merge build on these lookups to
 * copy rows or map folder IDs between tables. Two caches at the end answer per-folder questions
 * for asset records.
 */
#include "Common/catalog/FolderTable.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/BackupTables.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderRootTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/TempTables.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Profile.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "CatalogValues.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace
{
// Root descriptors are short: name, disc ID, type and one more item.
constexpr int kDescriptorLimit = 2048;
// Passed as the buffer size to GetPrivateProfileStringW, which counts the closing zero, so a value
// is cut after 259 characters.
constexpr int kExportInfoValueLimit = 260;

enum : UINT
{
    IDS_MERGING = 22510,
};

// Builds the FR_PR_TAG key of a root's top folder: two zero-padded ten-digit numbers, the root and
// parent 0, in the form the tag's STRZERO expression gives. Root 7 becomes "0000000007" followed
// by "0000000000". Changing the width here without the tag would make the seek miss.
std::string RootFolderKey(INT64 rootID)
{
    char key[48];
    std::snprintf(key, sizeof key, "%010lld%010d", static_cast<long long>(rootID), 0);
    return key;
}

// "a/b//c" -> a, b, c.
std::vector<CString> SplitPath(const CString& path)
{
    std::vector<CString> pieces;
    CString piece;
    for (int i = 0; i < path.GetLength(); ++i)
    {
        if (path[i] == u'/')
        {
            // Empty pieces are dropped, so leading, doubled and closing slashes make no
            // difference. A path of "/" alone gives an empty list, which GetFolderByPath takes as
            // the root's top folder.
            if (!piece.IsEmpty())
                pieces.push_back(piece);
            piece.Empty();
        }
        else
            piece += path[i];
    }
    // The last piece has no slash after it to push it out of the loop.
    if (!piece.IsEmpty())
        pieces.push_back(piece);
    return pieces;
}

// Lets a prefix test end at a folder boundary: "C:/Pho" becomes "C:/Pho/", which does not begin
// "C:/Photos/". An empty path becomes "/", so callers that compare prefixes must skip empty ones
// first.
CString EnsureSlash(const CString& path)
{
    CString out = path;
    if (out.IsEmpty() || out[out.GetLength() - 1] != u'/')
        out += u"/";
    return out;
}
} // namespace

CDBFolderTable::CDBFolderTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Folder", "FOLDER_ID") {}

CDBFolderTable::~CDBFolderTable() = default;

// The lock object is made on first use and kept by the table, so later calls get the same one. Its
// scope comes from the catalog's folder, or an empty string when there is no core.
CDBCatalogLock& CDBFolderTable::FolderLock()
{
    if (!lock)
        lock = std::make_unique<CDBCatalogLock>("folders", core ? core->GetCatalogFolderA() : std::string());
    return *lock;
}

// FOLDER_ID is not listed although the rows are read and sought by it; its name goes to the base
// class through the constructor.
void CDBFolderTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 780);
    fields.Add("FOLD_RT_ID", 'B', 8);
    fields.Add("PRNT_ID", 'B', 8);
    fields.Add("FOLDR_TYPE", 'I', 10);
    fields.Add("IS_EXCLUDE", 'I', 4);
    fields.Add("LASTSCANDT", '7', 8);
    fields.Add("LAST_PLUS", '7', 8);
    fields.Add("ATTRS", 'I', 10);
    fields.Add("SORT", 'I', 10);
    fields.Add("ISSORTREV", 'I', 4);
    fields.Add("GROUPSET", 'I', 10);
    fields.Add("ISGROUPREV", 'I', 4);
    fields.Add("GROUPRES", 'I', 10);
}

// The filter on deleted rows keeps them out of the name, parent and root-with-parent lookups;
// FR_IT_TAG has no such filter. FR_PR_TAG joins two fixed-width numbers, so a text key such as the
// one from RootFolderKey can find a row by root and parent together. NAME_TAG covers the first 240
// characters of the upper-cased name, while the column holds 780.
void CDBFolderTable::Tags(CDBTagList& tags) const
{
    tags.Add("NAME_TAG", "LEFT(UPPER(NAME), 240)", ".NOT. DELETED()");
    tags.Add("FR_IT_TAG", "FOLD_RT_ID");
    tags.Add("PRID_TAG", "PRNT_ID", ".NOT. DELETED()");
    tags.Add("FR_PR_TAG", "STRZERO(FOLD_RT_ID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()");
}

// FR_PR_TAG must accept duplicates because all children of one parent share its key: folders 5 and
// 6 under parent 3 of root 1 both give "0000000001" followed by "0000000003".
int CDBFolderTable::Open(int flag)
{
    const int status = OpenByName(stem, flag);
    // Only a tag that refuses duplicates is changed: the engine rebuilds the
    // whole index for it, under every other connection of the catalog.
    if (status == DB_OK)
        if (TAG4* tag = GetTag("FR_PR_TAG"); tag && t4unique(tag))
            t4uniqueSet(tag, 0);
    return status;
}

// ---- rows ------------------------------------------------------------------------------

int CDBFolderTable::ReadRecord(CDBFolderRec& record)
{
    // Reads whatever record is current, so the caller must have positioned the table first, as
    // GetRecord does with SeekLiveID and the child loops do with SeekDouble.
    record.FOLDER_ID = GetInt64("FOLDER_ID");
    record.FOLD_RT_ID = GetInt64("FOLD_RT_ID");
    record.PRNT_ID = GetInt64("PRNT_ID");
    record.NAME = GetString("NAME");
    record.FOLDR_TYPE = GetInt("FOLDR_TYPE");
    record.SORT = GetInt("SORT");
    // The column holds the flag sign-extended; the cast turns a stored -1 back into 255.
    record.ISSORTREV = BYTE(GetInt("ISSORTREV"));
    record.IS_EXCLUDE = BYTE(GetInt("IS_EXCLUDE"));
    record.ATTRS = GetInt("ATTRS");
    record.LASTSCANDT = GetDateTimeByName("LASTSCANDT");
    record.LAST_PLUS = GetDateTimeByName("LAST_PLUS");
    record.GROUPSET = GetInt("GROUPSET");
    record.ISGROUPREV = BYTE(GetInt("ISGROUPREV"));
    record.GROUPRES = GetInt("GROUPRES");
    // EditRecord hands this stamp to LockUnchanged, so a record that is to be edited must keep the
    // TS it was read with.
    record.TS = RowStamp();
    return DB_OK;
}

// FOLDER_ID is the input and the other fields are filled from the row. On success the table stays
// positioned on that row, and on failure the record is left as it was.
int CDBFolderTable::GetRecord(CDBFolderRec& record)
{
    if (const int found = SeekLiveID(record.FOLDER_ID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

// Flag bytes are stored sign-extended: 255 becomes -1.
void CDBFolderTable::WriteColumns(const CDBFolderRec& record)
{
    // FOLDER_ID, FOLD_RT_ID and PRNT_ID are left to the callers, so an edit that goes through here
    // cannot move a folder to another parent or root.
    SetString("NAME", record.NAME);
    SetInt("FOLDR_TYPE", record.FOLDR_TYPE);
    SetInt("SORT", record.SORT);
    SetInt("IS_EXCLUDE", static_cast<signed char>(record.IS_EXCLUDE));
    SetInt("ISSORTREV", static_cast<signed char>(record.ISSORTREV));
    SetInt("GROUPSET", record.GROUPSET);
    SetInt("ISGROUPREV", static_cast<signed char>(record.ISGROUPREV));
    SetInt("GROUPRES", record.GROUPRES);
    SetInt("ATTRS", record.ATTRS);
    SetDateTimeByName("LAST_PLUS", record.LAST_PLUS);
}

// Adds a folder below an existing one, with names unique within the parent. A parent or root of 0
// is refused, since top folders are made by AddRootFolder. The name check and the append are
// separate steps, which is why GetFolderByPath and GetChildFolder hold the folder lock around this
// call.
int CDBFolderTable::AddFolder(INT64 parentID, CDBFolderRec& record)
{
    if (parentID <= 0 || record.FOLD_RT_ID <= 0)
        return DB_BAD_ARGUMENT;
    INT64 existing = 0;
    if (const int status = FindChildByName(parentID, record.NAME, existing); status != DB_OK)
        return status;
    if (existing)
        return DB_EXISTS;
    // The text itself is not used afterwards. Formatting the date here finds a value that cannot
    // be stored before StartAppend has begun a new record.
    std::string scanned;
    if (const int status = FormatDateTime(record.LASTSCANDT, scanned); status != DB_OK)
        return status;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteColumns(record);
    SetInt64("FOLD_RT_ID", record.FOLD_RT_ID);
    SetInt64("PRNT_ID", parentID);
    // With automatic numbering off, the caller's own ID is stored, so the record must already
    // carry it.
    if (IsAutoIncrementDisabled())
        SetInt64("FOLDER_ID", record.FOLDER_ID);
    SetDateTimeByName("LASTSCANDT", record.LASTSCANDT);
    INT64 id = 0;
    CDBTimestamp stamp;
    const int status = CommitAppend("FOLDER_ID", &id, &stamp);
    // The caller's record takes its parent, ID and stamp after a successful commit, so a failed
    // add leaves it unchanged.
    if (status == DB_OK)
    {
        record.PRNT_ID = parentID;
        record.FOLDER_ID = id;
        record.TS = stamp;
    }
    return status;
}

// Adds the asset entry first and the folder second, and takes the entry back if the folder fails.
// Without an asset table this is the same as AddFolder.
int CDBFolderTable::AddFolderWithAsset(CDBAssetTable* assets, INT64 parentID, CDBFolderRec& record)
{
    INT64 assetID = 0;
    if (assets)
    {
        // The folder is also an entry of its parent: an asset of file type 1.
        CDBAssetRec entry;
        entry.FILE_TP_ID = 1;
        entry.FOLDER_ID = parentID;
        entry.NAME = record.NAME;
        // Limits the new entry to the three fields set above; a field added to this entry needs
        // its bit here as well.
        entry.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
        entry.writeMask[1] = 0;
        // An entry already there (an import brought it before its folder)
        // stands for the new folder.
        const int status = assets->AddRecord(entry);
        if (status != DB_OK && status != DB_EXISTS)
            return status;
        // Remembers the entry's ID if this call made it. After DB_EXISTS it stays 0, so the
        // clean-up below leaves an entry alone that was there before.
        if (status == DB_OK)
            assetID = entry.ASSET_ID;
    }
    const int status = AddFolder(parentID, record);
    if (status != DB_OK && assetID)
        assets->DeleteAssetRecord(assetID, 1);
    return status;
}

// Makes the folder with parent 0 that FindRootFolder later finds for this root. It does not look
// for an existing one; MergeFromCatalog, for example, asks FindRootFolder first and comes here
// when there is none.
int CDBFolderTable::AddRootFolder(INT64 rootID, INT64& folderID)
{
    folderID = 0;
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", kRootFolderName);
    SetInt64("FOLD_RT_ID", rootID);
    SetInt64("PRNT_ID", 0);
    SetInt("FOLDR_TYPE", 0);
    // The stored form of flag byte 255, matching the sign extension in WriteColumns.
    SetInt("IS_EXCLUDE", -1);
    SetInt("ISSORTREV", 0);
    SetInt("ISGROUPREV", 0);
    SetInt("ATTRS", 0);
    SetDateTimeByName("LASTSCANDT", FILETIME{});
    SetDateTimeByName("LAST_PLUS", FILETIME{});
    return CommitAppend("FOLDER_ID", &folderID);
}

// Stores a row as given, with its own parent and root, and without AddFolder's checks for a valid
// parent or a name already taken. The new ID is not handed back to the caller.
int CDBFolderTable::AddRecordDirect(const CDBFolderRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteColumns(record);
    // Must follow WriteColumns, which has just stored the record's own ATTRS; this overrides it
    // with 0.
    SetInt("ATTRS", 0);
    SetInt64("FOLD_RT_ID", record.FOLD_RT_ID);
    SetInt64("PRNT_ID", record.PRNT_ID);
    if (IsAutoIncrementDisabled())
        SetInt64("FOLDER_ID", record.FOLDER_ID);
    SetDateTimeByName("LASTSCANDT", record.LASTSCANDT);
    return CommitAppend();
}

// The record must carry the ID and TS of an earlier read. If LockUnchanged gives anything but
// DB_OK, the edit ends before a column is set. Root and parent in the record are ignored; MoveTree
// changes those.
int CDBFolderTable::EditRecord(CDBFolderRec& record)
{
    if (const int status = LockUnchanged(record.FOLDER_ID, record.TS); status != DB_OK)
        return status;
    WriteColumns(record);
    SetDateTimeByName("LASTSCANDT", record.LASTSCANDT);
    return WriteStamped(record.TS);
}

// Deletes a folder and, when recursive is set, everything below it. A folder with children is
// refused with DB_IN_USE otherwise. Asset rows are not touched here.
int CDBFolderTable::DeleteFolder(INT64 folderID, int recursive)
{
    CDBFolderRec record;
    record.FOLDER_ID = folderID;
    if (const int status = GetRecord(record); status != DB_OK)
        return status;
    int has = 0;
    if (const int status = HasChildren(folderID, has); status != DB_OK)
        return status;
    if (has && !recursive)
        return DB_IN_USE;
    // The IDs are collected before the first deletion because deleted rows drop out of PRID_TAG,
    // and a walk done during the deletions could no longer find its way through them.
    CDBIDVector ids;
    if (const int status = GetSubtreeIDs(folderID, ids); status != DB_OK)
        return status;
    for (INT64 id : ids.Ids())
    {
        int status = SeekLiveID(id);
        if (status == DB_OK)
            status = LockRecord(d4recNo(data));
        if (status == DB_OK)
        {
            // This marks the current record as deleted; the write below puts the mark into the
            // table.
            d4delete(data);
            status = WriteCurrentRecord();
        }
        // Runs after a failed seek, lock or write too, so a row lock is not carried over into the
        // next round or out of the method.
        status = UnlockTable(status);
        if (status != DB_OK)
            return status;
    }
    return DB_OK;
}

// Hangs a folder below a new parent, possibly in another root. Children name their parent by ID,
// so they follow the moved folder without any change to their own PRNT_ID.
int CDBFolderTable::MoveTree(INT64 folderID, INT64 newRootID, INT64 newParentID)
{
    if (const int found = SeekLiveID(folderID); found != DB_OK)
        return found;
    // Read now, while the table is still on the moved folder; GetSubtreeIDs moves the cursor.
    const INT64 currentRoot = GetInt64("FOLD_RT_ID");
    CDBIDVector subtree;
    if (const int status = GetSubtreeIDs(folderID, subtree); status != DB_OK)
        return status;
    // A folder cannot hang below itself.
    if (std::find(subtree.Ids().begin(), subtree.Ids().end(), newParentID) != subtree.Ids().end())
        return DB_BAD_ARGUMENT;
    // Within one root a single row changes. For another root the whole subtree needs the new
    // FOLD_RT_ID: moving folder 5 with children 6 and 7 rewrites row 5 in the first case, and rows
    // 5, 6 and 7 in the second.
    std::vector<INT64> rows = {folderID};
    if (newRootID != currentRoot)
        rows = subtree.Ids();
    int status = DB_OK;
    for (INT64 id : rows)
    {
        status = SeekLiveID(id);
        if (status == DB_OK)
            status = LockRecord(d4recNo(data));
        if (status != DB_OK)
            break;
        SetInt64("FOLD_RT_ID", newRootID);
        // The folders below keep their parents; the moved folder alone gets a new one.
        if (id == folderID)
            SetInt64("PRNT_ID", newParentID);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
    }
    // The row locks are released on every path.
    return UnlockTable(status);
}

// ---- lookups ---------------------------------------------------------------------------

int CDBFolderTable::FindRootFolder(INT64 rootID, INT64& folderID)
{
    // Finds the folder of a root whose parent is 0. A negative seek result is an engine error and
    // is mapped, while any other miss means the root has no top folder and gives DB_NOT_FOUND.
    folderID = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("FR_PR_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(RootFolderKey(rootID));
    if (rc < 0)
        return MapResult(rc);
    if (rc != r4success)
        return DB_NOT_FOUND;
    folderID = GetInt64("FOLDER_ID");
    return DB_OK;
}

int CDBFolderTable::FindChildByName(INT64 parentID, const CString& name, INT64& folderID)
{
    // Goes through the children of one parent and compares full names exactly, so "Trip" and
    // "trip" are different folders. A missing child is no error: the result is DB_OK with folderID
    // 0, and callers must test the ID.
    folderID = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    // Stored names lose their trailing blanks (the column's padding).
    CString sought = name;
    sought.TrimRight(u' ');
    int rc = SeekDouble(parentID);
    for (; rc == r4success; rc = SeekNextDouble(parentID))
        if (GetString("NAME") == sought)
        {
            folderID = GetInt64("FOLDER_ID");
            return DB_OK;
        }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBFolderTable::HasChildren(INT64 folderID, int& has)
{
    // A single seek answers this, since one row with this parent is enough. It lets DeleteFolder
    // refuse before it collects a subtree.
    has = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    const int rc = SeekDouble(folderID);
    if (rc < 0)
        return MapResult(rc);
    has = rc == r4success ? 1 : 0;
    return DB_OK;
}

// Appends the children's IDs without clearing the list. It also skips the open-table test of the
// other lookups, as GetSubtreeIDs has already found a row in the table by then.
int CDBFolderTable::ChildIDs(INT64 parentID, std::vector<INT64>& children)
{
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(parentID);
    for (; rc == r4success; rc = SeekNextDouble(parentID))
        children.push_back(GetInt64("FOLDER_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBFolderTable::GetChildList(INT64 parentID, CollectionClass<CDBFolderRec>& children)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(parentID);
    for (; rc == r4success; rc = SeekNextDouble(parentID))
    {
        auto* record = new CDBFolderRec;
        ReadRecord(*record);
        // The collection takes over the record when Add accepts it; a refused one still belongs to
        // this loop and is freed.
        if (!children.Add(record->FOLDER_ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBFolderTable::GetSubtreeIDs(INT64 folderID, CDBIDVector& ids)
{
    // Gives the folder itself and everything below it, with a parent placed ahead of its children.
    // MoveTree depends on the folder being included, because that also refuses a move below
    // itself.
    if (const int found = SeekLiveID(folderID); found != DB_OK)
        return found;
    // Depth first without recursion; a folder met twice is a cycle of
    // parents in a damaged table.
    std::set<INT64> seen{folderID};
    // Works as a stack of sibling lists, the last being the level in hand. If 1 has children 2 and
    // 3, and 2 has child 4, the lists go from {1} to {2, 3}, then {4}, then back to {3}, and the
    // result is 1, 2, 4, 3.
    std::vector<std::vector<INT64>> pending{{folderID}};
    std::vector<INT64> out;
    while (!pending.empty())
    {
        if (pending.back().empty())
        {
            pending.pop_back();
            continue;
        }
        const INT64 id = pending.back().front();
        pending.back().erase(pending.back().begin());
        out.push_back(id);
        std::vector<INT64> children;
        if (const int status = ChildIDs(id, children); status != DB_OK)
        {
            // An error also empties what the caller had in the list, so a partial subtree cannot
            // be taken for a whole one.
            ids.RemoveAll();
            return status;
        }
        for (INT64 child : children)
            if (!seen.insert(child).second)
            {
                ids.RemoveAll();
                return DB_CANNOT_REPAIR;
            }
        pending.push_back(children);
    }
    // The IDs are handed over once the walk has ended well; they are added to whatever the list
    // already holds.
    for (INT64 id : out)
        ids.Add(id);
    return DB_OK;
}

// Loads the records for the IDs of GetSubtreeIDs, adding parents ahead of their children. The
// unnamed argument has no effect. A failure at any folder empties the tree, including records
// loaded before it.
int CDBFolderTable::GetFolderTree(INT64 folderID, int, CDBFolderTree& tree)
{
    CDBIDVector ids;
    if (const int status = GetSubtreeIDs(folderID, ids); status != DB_OK)
    {
        tree.RemoveAll();
        return status;
    }
    for (INT64 id : ids.Ids())
    {
        auto* record = new CDBFolderRec;
        record->FOLDER_ID = id;
        if (const int status = GetRecord(*record); status != DB_OK)
        {
            delete record;
            tree.RemoveAll();
            return status;
        }
        if (!tree.Add(id, record))
            delete record;
    }
    return DB_OK;
}

// For a top folder the result is DB_OK with record.FOLDER_ID 0 and the other fields untouched, so
// the caller must test the ID before using the rest.
int CDBFolderTable::GetParentFolder(INT64 folderID, CDBFolderRec& record)
{
    int found = 0;
    if (const int status = FindByID(folderID, found, 1); status != DB_OK)
        return status;
    if (!found)
        return DB_NOT_FOUND;
    const INT64 parent = GetInt64("PRNT_ID");
    record.FOLDER_ID = parent;
    return parent ? GetRecord(record) : DB_OK;
}

// Appends the path to text on success, so the caller may start with a prefix, but empties text on
// failure, prefix included. The path leaves out the top folder's fixed name and ends in a slash:
// folder "2001" below "Photos" starts as "2001/" and grows to "Photos/2001/". The top folder
// itself adds nothing.
int CDBFolderTable::GetFolderPath(INT64 folderID, CString& text)
{
    CDBFolderRec record;
    record.FOLDER_ID = folderID;
    if (const int status = GetRecord(record); status != DB_OK)
    {
        text.Empty();
        return status;
    }
    CString path = record.NAME == kRootFolderName ? CString() : record.NAME + u"/";
    std::set<INT64> seen{folderID};
    INT64 parent = record.PRNT_ID;
    while (parent != 0)
    {
        // A parent met twice is a cycle of a damaged table: the walk stops.
        if (!seen.insert(parent).second)
        {
            text.Empty();
            return DB_CANNOT_REPAIR;
        }
        if (const int status = SeekLiveID(parent); status != DB_OK)
        {
            text.Empty();
            return status;
        }
        ReadRecord(record);
        if (record.NAME != kRootFolderName)
            path = record.NAME + u"/" + path;
        parent = record.PRNT_ID;
    }
    text += path;
    return DB_OK;
}

// Collects the paths of the highest excluded folders at or below folderID. The search stops at an
// excluded folder, because its path already covers what lies below. The ignored argument is passed
// down without being used, and paths is added to, not cleared.
int CDBFolderTable::GetExclusionPaths(INT64 folderID, int ignored, std::vector<CString>& paths)
{
    CDBFolderRec record;
    record.FOLDER_ID = folderID;
    if (const int status = GetRecord(record); status != DB_OK)
        return status;
    if (record.IS_EXCLUDE == kExcluded)
    {
        CString path;
        if (const int status = GetFolderPath(folderID, path); status != DB_OK)
            return status;
        paths.push_back(path);
        return DB_OK;
    }
    // All children are read before the first recursive call, as those calls move the table's
    // cursor and would break a seek loop still under way.
    CollectionClass<CDBFolderRec> children;
    if (const int status = GetChildList(folderID, children); status != DB_OK)
        return status;
    for (CDBFolderRec* child : children.Items())
        if (const int status = GetExclusionPaths(child->FOLDER_ID, ignored, paths); status != DB_OK)
            return status;
    return DB_OK;
}

// Looks at the folder's own flag and not at its parents; GetFolderByPath carries exclusion
// downwards itself. A missing folder or an engine error also answers false.
bool CDBFolderTable::IsExcluded(INT64 folderID)
{
    if (!data || !SelectTag("ID_TAG"))
        return false;
    return SeekDouble(folderID) == r4success && BYTE(GetInt("IS_EXCLUDE")) == kExcluded;
}

// Finds the folder's root and lets the root table judge it. A folder that cannot be found counts
// as not local.
bool CDBFolderTable::IsOnLocalRoot(INT64 folderID)
{
    if (!data || !SelectTag("ID_TAG") || SeekDouble(folderID) != r4success)
        return false;
    return GetManager()->GetFolderRootTable()->IsLocalRoot(GetInt64("FOLD_RT_ID"));
}

// Searches the whole catalog without regard to case, unlike FindChildByName, which stays within
// one parent and compares exactly. Finding nothing is DB_OK with no ID added.
int CDBFolderTable::FindByName(const CString& name, CDBIDVector& ids)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("NAME_TAG"))
        return DB_NO_TAG;
    CString upper = name;
    upper.MakeUpper();
    const std::string key = Narrow(upper);
    int rc = SeekKey(key);
    for (; rc == r4success; rc = SeekNextKey(key))
        ids.Add(GetInt64("FOLDER_ID"));
    return rc < 0 ? MapResult(rc) : DB_OK;
}

// ---- paths -------------------------------------------------------------------------------

int CDBFolderTable::GetFolderByPath(INT64 rootID, const CString& path, int create, int exclusion, int& created,
                                    INT64& folderID, CDBAssetTable* assets)
{
    // Follows a path down from the root's top folder, making missing folders if create is set. In
    // the end created tells about the last piece: for "a/b" with "a" present and "b" new it is 1,
    // and with both present it is 0.
    created = 0;
    INT64 current = 0;
    if (const int status = FindRootFolder(rootID, current); status != DB_OK)
        return status;
    // The lock is not taken yet. A path that exists in full is resolved without waiting for other
    // users; the first missing piece takes the lock further down.
    CDBCatalogLock::Hold hold(FolderLock(), false);
    for (const CString& piece : SplitPath(path))
    {
        INT64 child = 0;
        if (const int status = FindChildByName(current, piece, child); status != DB_OK)
            return status;
        if (!child && create)
        {
            // Looked for again under the lock: another thread or process may
            // have made it in between.
            hold.Take();
            if (const int status = FindChildByName(current, piece, child); status != DB_OK)
                return status;
            if (!child)
            {
                CDBFolderRec record;
                record.FOLD_RT_ID = rootID;
                record.IS_EXCLUDE = exclusion ? kExcluded : kNotExcluded;
                record.NAME = piece;
                if (const int status = AddFolderWithAsset(assets, current, record); status != DB_OK)
                    return status;
                // The new folder becomes the parent for the next piece. Its exclusion flag was set
                // from the current value, so the check at the end of the loop can be skipped.
                current = record.FOLDER_ID;
                created = 1;
                continue;
            }
        }
        // Reached when create is off, since with create set a missing child was either found on
        // the second look or added.
        if (!child)
        {
            created = 0;
            folderID = 0;
            return DB_NOT_FOUND;
        }
        current = child;
        created = 0;
        // Exclusion is inherited by folders made further down. For "a/b/c" with an excluded "a"
        // already present, exclusion turns to 1 after "a", so new folders "b" and "c" are stored
        // as excluded even if the caller passed 0.
        if (!exclusion && IsExcluded(child))
            exclusion = 1;
    }
    folderID = current;
    return DB_OK;
}

int CDBFolderTable::GetChildFolder(INT64 rootID, INT64 parentID, const CString& name, int create, int exclusion,
                                   int& created, INT64& folderID)
{
    // Finds or makes one folder directly below parentID. Unlike GetFolderByPath it adds no asset
    // entry and does not look at the parent's exclusion flag; the caller's value is used as it is.
    created = 0;
    INT64 child = 0;
    if (const int status = FindChildByName(parentID, name, child); status != DB_OK)
        return status;
    if (child)
    {
        folderID = child;
        return DB_OK;
    }
    if (!create)
    {
        folderID = 0;
        return DB_NOT_FOUND;
    }
    // From here the steps of looking and adding belong together. The second look is needed because
    // the first was made without the lock.
    CDBCatalogLock::Hold hold(FolderLock());
    if (const int status = FindChildByName(parentID, name, child); status != DB_OK)
        return status;
    if (child)
    {
        folderID = child;
        return DB_OK;
    }
    CDBFolderRec record;
    record.FOLD_RT_ID = rootID;
    record.IS_EXCLUDE = exclusion ? kExcluded : kNotExcluded;
    record.NAME = name;
    const int status = AddFolder(parentID, record);
    if (status == DB_OK)
    {
        created = 1;
        folderID = record.FOLDER_ID;
    }
    return status;
}

int CDBFolderTable::GetFolderByDrivePath(const CString& path, INT64 rootID, int exclusion, INT64& folderID,
                                         CDBFolderTable* work, CDBAssetTable* assets)
{
    // Takes a location made of a root descriptor, ":/" and folders, and finds or creates the
    // folders below rootID. The descriptor is cut off without being read, so the caller must
    // already know which root it means.
    CString trimmed = path;
    trimmed.Trim();
    int at = -1;
    // The last ":/" counts, as the descriptor may contain one of its own. In "<C:/,1,2>:/Photos/"
    // the matches are at 2 and 9; cutting after 9 leaves "/Photos/", whose leading slash SplitPath
    // drops.
    for (int i = trimmed.Find(u":/"); i >= 0; i = trimmed.Find(u":/", i + 1))
        at = i;
    if (at < 0)
        return DB_BAD_LOCATION;
    int created = 0;
    return (work ? work : this)->GetFolderByPath(rootID, trimmed.Mid(at + 1), 1, exclusion, created, folderID, assets);
}

// Accepts a root key in angle brackets followed by folders, or a plain system path that is matched
// against the known roots. Both forms end in GetFolderByPath with a root ID and the remaining
// folders.
int CDBFolderTable::GetFolderBySystemPath(const CString& path, int create, int exclusion, int& created,
                                          INT64& folderID, CDBAssetTable* assets)
{
    if (path.IsEmpty())
        return DB_BAD_ARGUMENT;
    const CString full = EnsureSlash(path);
    CDBFolderRootTable* roots = GetManager()->GetFolderRootTable();
    INT64 rootID = 0;
    CString folders;
    // For "<K>/a/b" the marker is at 2, the key between the brackets is "K", and the folders are
    // "/a/b/".
    const int marker = full.Find(u">/");
    if (full[0] == u'<' && marker > 0)
    {
        if (const int status = roots->FindByRootKey(full.Mid(1, marker - 1), rootID); status != DB_OK)
            return status;
        folders = full.Mid(marker + 1);
    }
    else
    {
        // The root is the longest mount point that begins the path, compared
        // exactly and at a folder boundary: a root's name, or its system path
        // (a share named "//server/share" is mounted at a local folder).
        CDBFolderRootList list;
        if (const int status = roots->GetRootList(&list, 0); status != DB_OK)
            return status;
        // With roots "D:/" and "D:/Photos", the path "D:/Photos/2001/" matches mounts of length 3
        // and 10. The second wins and leaves "2001/" as the folders. Between equal lengths the
        // first one found stays.
        int best = -1;
        for (CDBFolderRootRec* root : list.Items())
            for (const CString* place : {&root->NAME, &root->SYS_PATH})
            {
                // EnsureSlash would turn an empty name into "/", which begins any path with a
                // leading slash.
                if (place->IsEmpty())
                    continue;
                const CString mount = EnsureSlash(*place);
                if (mount.GetLength() > best && full.Left(mount.GetLength()) == mount)
                {
                    best = mount.GetLength();
                    rootID = root->FOLD_RT_ID;
                }
            }
        if (best < 0)
            return DB_NOT_FOUND;
        folders = full.Mid(best);
    }
    return GetFolderByPath(rootID, folders, create, exclusion, created, folderID, assets);
}

int CDBFolderTable::AddRootFromDescriptor(const CString& descriptor, INT64& rootID, CDBFolderTable* folders,
                                          CDBFolderRootTable* roots)
{
    // Turns a descriptor such as "<C:/,1,2>" into a new root with its top folder: name and system
    // path "C:/", disc ID "1", type "2". Anything without both brackets, or longer than the limit,
    // is refused with DB_BAD_LOCATION.
    CString text = descriptor;
    text.Trim();
    if (text.GetLength() < 2 || text.GetLength() > kDescriptorLimit || text[0] != u'<' ||
        text[text.GetLength() - 1] != u'>')
        return DB_BAD_LOCATION;
    text = text.Mid(1, text.GetLength() - 2);
    std::vector<CString> items(4);
    int item = 0;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // Splits at the first three commas; later ones stay in the fourth item, which goes into no
        // field of the root. Items that are not given remain empty.
        if (text[i] == u',' && item < 3)
            ++item;
        else
            items[std::size_t(item)] += text[i];
    }
    CDBFolderRootRec record;
    record.NAME = items[0];
    record.SYS_PATH = items[0];
    record.DISC_ID = items[1];
    record.ROOT_TYPE = items[2];
    INT64 rootFolder = 0;
    const int status = roots->AddRootWithFolder(folders, &record, &rootFolder);
    // Set on success alone, so the caller's value survives a failure.
    if (status == DB_OK)
        rootID = record.FOLD_RT_ID;
    return status;
}

// ---- export and backup ---------------------------------------------------------------------

int CDBFolderTable::ExportFolders(const char* targetFolder, const CDBIDVector& ids, IProgress* progress)
{
    // Writes the chosen folders, their ancestors and the roots they use to the target folder. It
    // works in two passes: the needed IDs go into a temporary table first, then the rows are
    // copied in the order of that table's tag.
    CDBFolderRootTable* roots = GetManager()->GetFolderRootTable();
    if (!roots || !roots->IsOpen())
        return DB_TABLE_MISSING;
    CDBFolderTable copy(core);
    int status = copy.CreateTable(nullptr, CREATE_KEY_NOT_NUMBERED | CREATE_TS_NOT_STAMPED | CREATE_MEMO_BLOCK_64 |
                                               CREATE_MEMO_SWITCH);
    CDBTempIDTable set(core);
    if (status == DB_OK)
        status = set.Create();
    // Every chosen folder with its ancestors up to the root folder.
    for (auto it = ids.Ids().begin(); status == DB_OK && it != ids.Ids().end(); ++it)
    {
        // Starts afresh for each chosen folder, because two of them may rightly share ancestors.
        // Meeting an ID twice on one way up means the parents form a cycle.
        std::set<INT64> seen;
        for (INT64 id = *it; id != 0 && status == DB_OK;)
        {
            if (!seen.insert(id).second)
            {
                status = DB_CANNOT_REPAIR;
                break;
            }
            CDBFolderRec record;
            record.FOLDER_ID = id;
            if ((status = GetRecord(record)) != DB_OK)
                break;
            status = set.AddIDArray(&id, 1);
            // The step up to the parent; the top folder's parent is 0, which ends the loop after
            // the top folder itself has been added.
            id = record.PRNT_ID;
        }
    }
    CDBIDVector rootIDs;
    if (status == DB_OK)
    {
        set.SelectTag("TEMPID_TAG");
        int rc = d4top(set.GetData());
        for (; status == DB_OK && rc == r4success; rc = d4skip(set.GetData(), 1))
        {
            if ((status = SeekLiveID(set.GetInt64("TEMPID"))) != DB_OK)
                break;
            const INT64 root = GetInt64("FOLD_RT_ID");
            // Many folders share a root, and each root is to be exported once.
            if (!rootIDs.Contains(root))
                rootIDs.Add(root);
            status = CopyCurrentRecordTo(&copy);
        }
        if (status == DB_OK && rc < 0)
            status = MapResult(rc);
    }
    if (status == DB_OK)
        status = copy.CopyToFolder(targetFolder, Stem(), progress, 0);
    // Both work tables are closed whatever the status, and before the roots are exported.
    copy.Close();
    set.Close();
    if (status == DB_OK)
        status = roots->ExportRoots(targetFolder, rootIDs, progress);
    return status;
}

int CDBFolderTable::BuildBackupFolders(const char* targetFolder, int mode, CDBAssetTable* assets,
                                       IProgress* progress)
{
    // Derives fresh root and folder tables from the target locations in the backup asset table,
    // writes the new IDs back into its rows, and then backs up both tables. The rows must
    // therefore have their TARGET_LOC set before this is called.
    CDBFolderRootTable rootCopy(core);
    CDBFolderTable folderCopy(core);
    int status = rootCopy.CreateTable(nullptr, 0);
    if (status == DB_OK)
        status = folderCopy.CreateTable(nullptr, 0);
    CDBBackupAssetTable* work = GetManager()->GetBackupAssetTable();
    if (status == DB_OK && (!work || !work->IsOpen()))
        status = DB_TABLE_MISSING;
    if (status != DB_OK)
        return status;
    // Root descriptors compare without case, folder paths exactly.
    TextIDMap rootIDs;
    // Assets of one directory share a folder, so its path is resolved once and later rows take the
    // ID from here.
    std::map<std::u16string, INT64> folderIDs;
    work->SelectTag("ASS_ID_TAG");
    int rc = d4top(work->GetData());
    for (; status == DB_OK && rc == r4success; rc = d4skip(work->GetData(), 1))
    {
        if (d4deleted(work->GetData()))
            continue;
        const CString target = work->GetString("TARGET_LOC");
        // The same cut as in GetFolderByDrivePath: the last ":/" parts the descriptor from the
        // folders. The two must agree, or the root and the folders would come from different
        // splits.
        int cut = -1;
        for (int i = target.Find(u":/"); i >= 0; i = target.Find(u":/", i + 1))
            cut = i;
        if (cut < 0)
        {
            status = DB_BAD_LOCATION;
            break;
        }
        const CString descriptor = target.Left(cut);
        INT64 rootID = rootIDs.Find(descriptor.str());
        if (!rootID)
        {
            // A root that cannot be added ends the build: its folders would land under no root.
            if ((status = AddRootFromDescriptor(descriptor, rootID, &folderCopy, &rootCopy)) != DB_OK)
                break;
            rootIDs.Set(descriptor.str(), rootID);
        }
        work->SetInt64("FOLD_RT_ID", rootID);
        // Keeps everything up to the last slash. "<C:/,1,2>:/Photos/a.jpg" gives
        // "<C:/,1,2>:/Photos/", while a file directly below the root gives "<C:/,1,2>:/", which
        // resolves to the top folder. The descriptor stays in the key, so equal folders of
        // different roots are kept apart.
        const CString directory = target.Left(target.ReverseFind(u'/') + 1);
        const auto known = folderIDs.find(directory.str());
        INT64 folderID = known == folderIDs.end() ? 0 : known->second;
        if (!folderID)
        {
            if ((status = folderCopy.GetFolderByDrivePath(directory, rootID, 0, folderID, &folderCopy, assets)) !=
                DB_OK)
                break;
            folderIDs[directory.str()] = folderID;
            CDBFolderRec parent;
            // The parent's record is not used further; a parent that cannot be read ends the build
            // through status.
            status = folderCopy.GetParentFolder(folderID, parent);
        }
        work->SetInt64("FOLDER_ID", folderID);
        if (status == DB_OK)
            status = work->WriteCurrentRecord();
    }
    if (status == DB_OK && rc < 0)
        status = MapResult(rc);
    if (status == DB_OK)
        status = rootCopy.BackupToFolder(targetFolder, mode, "FolderRoot", progress, 0);
    if (status == DB_OK)
        status = folderCopy.BackupToFolder(targetFolder, mode, "Folder", progress, 0);
    return status;
}

// ---- merging another catalog ---------------------------------------------------------------

int CDBFolderTable::MergeFromCatalog(CDBFolderTable* source, int, const CString* documentsPath,
                                     const CString* desktopPath, IProgress* progress)
{
    // Brings the folders of another catalog into this one and records which source ID became which
    // target ID. The roots must have been merged before, because the loop below goes by the root
    // table's MergeIDs.
    if (progress)
    {
        CString line;
        line.Format(LoadCatalogString(IDS_MERGING).GetString(), Widen(Alias()).GetString());
        progress->SetMessageAndStep(line.GetString(), 1);
    }
    CDBAssetTable* assets = GetManager()->GetAssetTable();
    INT64 targetDocuments = 0, targetDesktop = 0;
    int created = 0;
    // The target's documents and desktop folders are created if missing, so the source's
    // counterparts have a place to go.
    if (documentsPath && !documentsPath->IsEmpty())
        if (const int status = GetFolderBySystemPath(*documentsPath, 1, 0, created, targetDocuments, assets);
            status != DB_OK)
            return status;
    if (desktopPath && !desktopPath->IsEmpty())
        if (const int status = GetFolderBySystemPath(*desktopPath, 1, 0, created, targetDesktop, assets);
            status != DB_OK)
            return status;
    // The source catalog names its own documents and desktop folders.
    INT64 sourceDocuments = 0, sourceDesktop = 0;
    const CString info = Widen(source->GetCore()->GetCatalogFolderA() + "ExportInfo.ini");
    for (auto [key, out] : {std::pair{u"MyDocuments", &sourceDocuments}, std::pair{u"Desktop", &sourceDesktop}})
    {
        WCHAR value[kExportInfoValueLimit + 1] = {};
        ::GetPrivateProfileStringW(u"ExportInfo", key, u"", value, kExportInfoValueLimit, info.GetString());
        if (value[0])
        {
            // Looked up without creating, so the source catalog gains no folders. A folder not
            // found leaves the ID at 0, and the comparisons in the loop then match no folder.
            const int status = source->GetFolderBySystemPath(value, 0, 0, created, *out, nullptr);
            if (status != DB_OK && status != DB_NOT_FOUND)
                return status;
        }
    }
    CDBFolderRootTable* roots = GetManager()->GetFolderRootTable();
    for (const auto& [sourceRoot, targetRoot] : roots->MergeIDs())
    {
        if (targetRoot <= 0)
            continue;
        INT64 sourceRootFolder = 0;
        if (const int status = source->FindRootFolder(sourceRoot, sourceRootFolder); status != DB_OK)
            return status;
        CDBFolderTree tree;
        if (const int status = source->GetFolderTree(sourceRootFolder, 0, tree); status != DB_OK)
            return status;
        for (CDBFolderRec* folder : tree.Items())
        {
            INT64 candidate = 0;
            // Relies on the parent having been handled earlier, so that its mapping exists. If
            // source folder 10 became 40, then folder 12 with parent 10 is looked for by name
            // below 40. A top folder has no parent to map and is matched with the target root's
            // own top folder.
            INT64 mappedParent = folder->PRNT_ID ? LookupMergeID(folder->PRNT_ID) : 0;
            if (folder->PRNT_ID && mappedParent > 0)
            {
                if (const int status = FindChildByName(mappedParent, folder->NAME, candidate); status != DB_OK)
                    return status;
            }
            else if (const int status = FindRootFolder(targetRoot, candidate); status != DB_OK && status != DB_NOT_FOUND)
                return status;
            // Overrides a match by name: the source's documents folder goes to the target's even
            // if the two have different names or places. Its subfolders then follow through the
            // mapping.
            if (folder->FOLDER_ID == sourceDocuments && targetDocuments)
                candidate = targetDocuments;
            if (folder->FOLDER_ID == sourceDesktop && targetDesktop)
                candidate = targetDesktop;
            if (!candidate)
            {
                // A copy, because the tree's record must keep its source ID for the mapping
                // recorded below.
                CDBFolderRec record = *folder;
                record.FOLD_RT_ID = targetRoot;
                record.FOLDER_ID = 0;
                const int status = mappedParent > 0 ? AddFolder(mappedParent, record)
                                                    : AddRootFolder(targetRoot, record.FOLDER_ID);
                if (status != DB_OK)
                    return status;
                candidate = record.FOLDER_ID;
            }
            // Recorded for found and new folders alike, since the children need their parent's
            // mapping in both cases.
            InsertMergeID(folder->FOLDER_ID, candidate);
        }
    }
    return DB_OK;
}

// ---- caches ----------------------------------------------------------------------------------

int CDBFolderPath::FillAssetFolder(CDBAssetRec& record)
{
    // Fills in an asset's root and folder path, and remembers the result for each folder met on
    // the way up.
    if (auto it = items.find(record.FOLDER_ID); it != items.end())
    {
        record.FOLD_RT_ID = it->second.rootID;
        record.folderPath = it->second.path;
        return DB_OK;
    }
    // The folder and its parents up to one whose path is known here (or the
    // top), each read as the folder table's GetFolderPath reads them; then
    // the paths from the top down, each kept: the folders of one parent
    // (the rolls of a year) read the parents once, not once each.
    CDBFolderTable* folders = core->GetTableManager()->GetFolderTable();
    std::vector<CDBFolderRec> chain;
    std::set<INT64> seen;
    CString path;
    for (INT64 at = record.FOLDER_ID; at != 0;)
    {
        // An ancestor known from an earlier asset supplies the beginning of the path, so nothing
        // above it is read again.
        if (auto known = items.find(at); known != items.end())
        {
            path = known->second.path;
            break;
        }
        // A parent met twice is a cycle of a damaged table: the walk stops.
        if (!seen.insert(at).second)
        {
            record.folderPath.Empty();
            return DB_CANNOT_REPAIR;
        }
        CDBFolderRec folder;
        folder.FOLDER_ID = at;
        if (const int status = folders->GetRecord(folder); status != DB_OK)
        {
            // The asset's own folder missing leaves the record as it was.
            if (!chain.empty())
                record.folderPath.Empty();
            return status;
        }
        at = folder.PRNT_ID;
        chain.push_back(std::move(folder));
    }
    // The chain runs from the asset's folder upwards, so it is read backwards. With "Photos/"
    // known, and "2001" and "Roll" in the chain, the path grows to "Photos/2001/" and then
    // "Photos/2001/Roll/", and each is stored under its own folder.
    for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder)
    {
        if (folder->NAME != kRootFolderName)
            path += folder->NAME + u"/";
        items[folder->FOLDER_ID] = Item{folder->FOLD_RT_ID, path};
    }
    // The first entry of the chain is the asset's own folder, the one read before its parents.
    record.FOLD_RT_ID = chain.front().FOLD_RT_ID;
    record.folderPath = path;
    return DB_OK;
}

int CDBIsFolderRemovable::IsRemovable(INT64 folderID, int& removable)
{
    // Goes from the folder to its root and judges the root's type. Answers of 0 and 1 are both
    // kept, but an error is not, so a later call tries again.
    if (auto it = answers.find(folderID); it != answers.end())
    {
        removable = it->second;
        return DB_OK;
    }
    CDBTableManager* manager = core->GetTableManager();
    CDBFolderRec folder;
    folder.FOLDER_ID = folderID;
    if (const int status = manager->GetFolderTable()->GetRecord(folder); status != DB_OK)
        return status;
    CDBFolderRootRec root;
    root.FOLD_RT_ID = folder.FOLD_RT_ID;
    if (const int status = manager->GetFolderRootTable()->GetRecord(root); status != DB_OK)
        return status;
    removable = CDBFolderRootTable::IsRemovableKind(root.ROOT_TYPE) ? 1 : 0;
    answers[folderID] = removable;
    return DB_OK;
}

int CDBIsFolderRemovable::FillAssetRemovable(CDBAssetRec& record)
{
    int removable = 0;
    const int status = IsRemovable(record.FOLDER_ID, removable);
    if (status == DB_OK)
    {
        record.isRemovable = removable;
        // Marks the field as loaded. On failure neither the value nor the mark changes.
        record.loadedMask[0] |= ASSET_REMOVABLE;
    }
    return status;
}
