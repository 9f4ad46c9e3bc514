#include "Common/catalog/CategoryTables.h"

#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/xbase/Data4.h"

#include <cstdio>
#include <set>

namespace
{
constexpr int kNameWidth = 255;
constexpr int kHiddenFromExport = 4; // ATTRIBS bit: left out of the XML export and import
constexpr UINT IDS_MERGING = 22510;
const WCHAR kPathSeparator = u'\\';

std::string TopKey(INT64 rootID)
{
    char key[48];
    std::snprintf(key, sizeof key, "%010lld%010d", static_cast<long long>(rootID), 0);
    return key;
}

void ReportMerging(IProgress* progress, const char* alias)
{
    if (!progress)
        return;
    CString line;
    line.Format(LoadCatalogString(IDS_MERGING).GetString(), Widen(alias).GetString());
    progress->SetMessage(line.GetString());
}
} // namespace

int CopyTableWithoutRoot(CDBTableBase& table, CDBTableBase& copy, const char* folder, INT64 rootID,
                         const char* fileName, IProgress* progress)
{
    int status = copy.CreateTable(nullptr, CREATE_KEY_NOT_NUMBERED);
    if (status == DB_OK)
    {
        int copied = DB_OK;
        status = table.ForEachLiveRow([&] {
            if (table.GetInt64("CAT_ROOTID") != rootID)
                copied = table.CopyCurrentRecordTo(&copy);
            return copied == DB_OK;
        });
        if (status == DB_OK)
            status = copied;
    }
    if (status == DB_OK)
        status = copy.CopyToFolder(folder, fileName && *fileName ? fileName : table.Alias(), progress, 0);
    copy.Close();
    return status;
}

// ---- roots -------------------------------------------------------------------------

void CDBCategoryRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', kNameWidth);
    fields.Add("ICON_ID", 'I', 10);
}

int CDBCategoryRootTable::ReadRecord(CDBCategoryRootRec& record)
{
    record.CAT_ROOTID = GetInt64("CAT_ROOTID");
    record.NAME = GetString("NAME");
    record.ICON_ID = GetInt("ICON_ID");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBCategoryRootTable::GetRootList(CollectionClass<CDBCategoryRootRec>* list)
{
    if (!list)
        return DB_BAD_ARGUMENT;
    return ListLiveRows(*list, [this](CDBCategoryRootRec& r) { ReadRecord(r); }, &CDBCategoryRootRec::CAT_ROOTID,
                        false);
}

int CDBCategoryRootTable::AddRecord(CDBCategoryRootRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetInt("ICON_ID", record.ICON_ID);
    if (IsAutoIncrementDisabled())
        SetInt64("CAT_ROOTID", record.CAT_ROOTID);
    return CommitAppend("CAT_ROOTID", &record.CAT_ROOTID, &record.TS);
}

int CDBCategoryRootTable::EditRecord(CDBCategoryRootRec& record)
{
    if (const int status = LockUnchanged(record.CAT_ROOTID, record.TS); status != DB_OK)
        return status;
    SetString("NAME", record.NAME);
    SetInt("ICON_ID", record.ICON_ID);
    return WriteStamped(record.TS);
}

int CDBCategoryRootTable::GetRecordByID(CDBCategoryRootRec& record)
{
    if (const int found = SeekLiveID(record.CAT_ROOTID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

int CDBCategoryRootTable::GetRootByName(const CString& name, CDBCategoryRootRec& record)
{
    int found = 0;
    const std::string filter = "NAME = PADR(" + QuoteLiteral(name) + ", 255) .AND. .NOT. DELETED()";
    if (const int status = QueryFirst(filter, found); status != DB_OK)
        return status;
    return found ? ReadRecord(record) : DB_NOT_FOUND;
}

int CDBCategoryRootTable::MergeFrom(CDBTableBase* source, int mode, IProgress* progress)
{
    ReportMerging(progress, Alias());
    mergeMode = mode;
    // The base's walk with a progress line of its own: the line above is
    // this merge's only report, it cannot be cancelled.
    const int status = CDBTableBase::MergeFrom(source, mode, nullptr);
    mergeMode = 0;
    return status;
}

int CDBCategoryRootTable::MergeFilter(CDBTableBase* source, int& include)
{
    include = 1;
    if (mergeMode & 2)
        return DB_OK;
    CDBCategoryTable* categories = source->GetManager()->GetCategoryTable();
    CDBCategoryRec top;
    include = 0;
    if (categories->GetRootCategory(source->GetInt64("CAT_ROOTID"), top) != DB_OK)
        return DB_OK;
    int has = 0;
    if (categories->SubtreeHasAssets(top.CAT_ID, has) == DB_OK)
        include = has;
    return DB_OK;
}

int CDBCategoryRootTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    sourceID = source->GetInt64("CAT_ROOTID");
    const std::string filter =
        "UPPER(NAME) = PADR(UPPER(" + QuoteLiteral(source->GetString("NAME")) + "), 255) .AND. .NOT. DELETED()";
    const int status = QueryFirst(filter, found);
    if (status == DB_OK && found)
        targetID = GetInt64("CAT_ROOTID");
    return status;
}

int CDBCategoryRootTable::BackupToFolderWithoutRoot(const char* folder, int mode, INT64 rootID, const char* fileName,
                                                    IProgress* progress)
{
    if (rootID == 0 || !(mode & 1))
        return BackupToFolder(folder, mode, fileName, progress, 0);
    CDBCategoryRootTable copy(core);
    // The root rows carry their own ID as CAT_ROOTID.
    return CopyTableWithoutRoot(*this, copy, folder, rootID, fileName, progress);
}

// ---- categories ------------------------------------------------------------------------

void CDBCategoryTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', kNameWidth);
    fields.Add("CAT_ROOTID", 'B', 8);
    fields.Add("PRNT_ID", 'B', 8);
    fields.Add("ATTRIBS", 'I', 10);
    fields.Add("IS_EXCLUDE", 'I', 4);
}

void CDBCategoryTable::Tags(CDBTagList& tags) const
{
    tags.Add("CR_ID_TAG", "CAT_ROOTID");
    tags.Add("PRID_TAG", "PRNT_ID", ".NOT. DELETED()");
    tags.Add("CR_PR_TAG", "STRZERO(CAT_ROOTID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()");
}

int CDBCategoryTable::ReadRecord(CDBCategoryRec& record)
{
    record.CAT_ID = GetInt64("CAT_ID");
    record.NAME = GetString("NAME");
    record.CAT_ROOTID = GetInt64("CAT_ROOTID");
    record.PRNT_ID = GetInt64("PRNT_ID");
    record.ATTRIBS = GetInt("ATTRIBS");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBCategoryTable::AddRecord(INT64 parentID, CDBCategoryRec& record, int notify)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetString("NAME", record.NAME);
    SetInt("ATTRIBS", record.ATTRIBS);
    SetInt64("CAT_ROOTID", record.CAT_ROOTID);
    SetInt64("PRNT_ID", parentID);
    if (IsAutoIncrementDisabled())
        SetInt64("CAT_ID", record.CAT_ID);
    const int status = CommitAppend("CAT_ID", &record.CAT_ID, &record.TS);
    if (status == DB_OK)
    {
        record.PRNT_ID = parentID;
        if (notify)
            GetManager()->NotifyChange(NOTIFY_CATEGORIES, 1);
    }
    return status;
}

int CDBCategoryTable::EditRecord(CDBCategoryRec& record)
{
    if (const int status = LockUnchanged(record.CAT_ID, record.TS); status != DB_OK)
        return status;
    SetString("NAME", record.NAME);
    SetInt("ATTRIBS", record.ATTRIBS);
    const int status = WriteStamped(record.TS);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORIES, 1);
    return status;
}

int CDBCategoryTable::GetRecordByID(CDBCategoryRec& record)
{
    if (const int found = SeekLiveID(record.CAT_ID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

int CDBCategoryTable::GetRootCategory(INT64 rootID, CDBCategoryRec& record)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("CR_PR_TAG"))
        return DB_NO_TAG;
    const int rc = SeekKey(TopKey(rootID));
    if (rc != r4success)
        return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
    ReadRecord(record);
    record.PRNT_ID = 0;
    return DB_OK;
}

int CDBCategoryTable::GetChildren(INT64 parentID, CollectionClass<CDBCategoryRec>& children)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(parentID);
    for (; rc == r4success; rc = SeekNextDouble(parentID))
    {
        auto* record = new CDBCategoryRec;
        ReadRecord(*record);
        if (!children.Add(record->CAT_ID, record))
            delete record;
    }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBCategoryTable::HasChildren(INT64 id, int& has)
{
    has = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    const int rc = SeekDouble(id);
    if (rc < 0)
        return MapResult(rc);
    has = rc == r4success ? 1 : 0;
    return DB_OK;
}

// Pre-order over the subtree without recursion; a category met twice is a
// cycle of parents in a damaged table.
int CDBCategoryTable::Walk(INT64 id, const std::function<int(INT64)>& visit)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    std::set<INT64> seen{id};
    std::vector<std::vector<INT64>> pending{{id}};
    while (!pending.empty())
    {
        if (pending.back().empty())
        {
            pending.pop_back();
            continue;
        }
        const INT64 current = pending.back().front();
        pending.back().erase(pending.back().begin());
        if (const int status = visit(current); status != DB_OK)
            return status;
        if (!SelectTag("PRID_TAG"))
            return DB_NO_TAG;
        std::vector<INT64> children;
        int rc = SeekDouble(current);
        for (; rc == r4success; rc = SeekNextDouble(current))
            children.push_back(GetInt64("CAT_ID"));
        if (rc < 0)
            return MapResult(rc);
        for (INT64 child : children)
            if (!seen.insert(child).second)
                return DB_CANNOT_REPAIR;
        pending.push_back(std::move(children));
    }
    return DB_OK;
}

int CDBCategoryTable::GetSubtreeIDs(INT64 id, CDBIDVector& ids)
{
    std::vector<INT64> found;
    const int status = Walk(id, [&](INT64 current) {
        found.push_back(current);
        return int(DB_OK);
    });
    if (status != DB_OK)
    {
        ids.RemoveAll();
        return status;
    }
    for (INT64 current : found)
        ids.Add(current);
    return DB_OK;
}

int CDBCategoryTable::GetSubtree(INT64 id, CollectionClass<CDBCategoryRec>& tree)
{
    const int status = Walk(id, [&](INT64 current) {
        auto* record = new CDBCategoryRec;
        record->CAT_ID = current;
        const int read = GetRecordByID(*record);
        if (read != DB_OK || !tree.Add(current, record))
            delete record;
        return read;
    });
    if (status != DB_OK)
        tree.RemoveAll();
    return status;
}

int CDBCategoryTable::SubtreeHasAssets(INT64 id, int& has)
{
    has = 0;
    CDBIDVector ids;
    if (const int status = GetSubtreeIDs(id, ids); status != DB_OK)
        return status;
    CDBJoinCategoryAssetTable* joins = GetManager()->GetJoinCategoryAssetTable();
    for (INT64 category : ids.Ids())
    {
        joins->CategoryHasAssets(category, has);
        if (has)
            break;
    }
    return DB_OK;
}

int CDBCategoryTable::FindChildByName(INT64 parentID, const CString& name, INT64& id)
{
    id = 0;
    if (!data)
        return NotOpen();
    if (!SelectTag("PRID_TAG"))
        return DB_NO_TAG;
    int rc = SeekDouble(parentID);
    for (; rc == r4success; rc = SeekNextDouble(parentID))
        if (GetString("NAME").CompareNoCase(name) == 0)
        {
            id = GetInt64("CAT_ID");
            return DB_OK;
        }
    return rc < 0 ? MapResult(rc) : DB_OK;
}

int CDBCategoryTable::FindChildCategory(INT64 parentID, const CString& name, int& found, INT64& id)
{
    found = 0;
    if (!data || !SelectTag("PRID_TAG"))
        return DB_OK;
    CString lower = name;
    lower.MakeLower();
    for (int rc = SeekDouble(parentID); rc == r4success; rc = SeekNextDouble(parentID))
    {
        if (d4deleted(data))
            continue;
        CString candidate = GetString("NAME");
        candidate.MakeLower();
        if (candidate == lower)
        {
            found = 1;
            id = GetInt64("CAT_ID");
            break;
        }
    }
    return DB_OK;
}

int CDBCategoryTable::DeleteRecord(INT64 id)
{
    CDBIDVector ids;
    if (const int status = GetSubtreeIDs(id, ids); status != DB_OK)
        return status;
    CDBJoinCategoryAssetTable* joins = GetManager()->GetJoinCategoryAssetTable();
    int status = DB_OK;
    for (INT64 category : ids.Ids())
    {
        if ((status = SeekLiveID(category)) != DB_OK || (status = LockRecord(d4recNo(data))) != DB_OK)
            break;
        d4delete(data);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
        joins->DeleteJoinsOfCategory(category);
    }
    status = UnlockTable(status);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORIES, 1);
    return status;
}

int CDBCategoryTable::MoveTree(INT64 id, INT64 newRootID, INT64 newParentID)
{
    if (const int found = SeekLiveID(id); found != DB_OK)
        return found;
    const INT64 currentRoot = GetInt64("CAT_ROOTID");
    CDBIDVector subtree;
    if (const int status = GetSubtreeIDs(id, subtree); status != DB_OK)
        return status;
    // A category cannot hang below itself.
    for (INT64 below : subtree.Ids())
        if (below == newParentID)
            return DB_BAD_ARGUMENT;
    std::vector<INT64> rows = {id};
    if (newRootID != currentRoot)
        rows = subtree.Ids();
    int status = DB_OK;
    for (INT64 row : rows)
    {
        if ((status = SeekLiveID(row)) != DB_OK || (status = LockRecord(d4recNo(data))) != DB_OK)
            break;
        SetInt64("CAT_ROOTID", newRootID);
        if (row == id)
            SetInt64("PRNT_ID", newParentID);
        if ((status = WriteCurrentRecord()) != DB_OK)
            break;
    }
    status = UnlockTable(status);
    if (status == DB_OK)
        GetManager()->NotifyChange(NOTIFY_CATEGORIES, 1);
    return status;
}

int CDBCategoryTable::GetCategoryPath(INT64 id, CString& text)
{
    CDBCategoryRec record;
    record.CAT_ID = id;
    if (const int status = GetRecordByID(record); status != DB_OK)
    {
        text.Empty();
        return status;
    }
    CString path = record.NAME;
    std::set<INT64> seen{id};
    while (record.PRNT_ID != 0)
    {
        if (!seen.insert(record.PRNT_ID).second)
        {
            text.Empty();
            return DB_CANNOT_REPAIR;
        }
        record.CAT_ID = record.PRNT_ID;
        if (const int status = GetRecordByID(record); status != DB_OK)
        {
            text.Empty();
            return status;
        }
        if (record.NAME != u"\\")
            path = record.NAME + kPathSeparator + path;
    }
    text += path;
    return DB_OK;
}

int CDBCategoryTable::FindOrCreateByPath(const CString& path, int icon, int& created, INT64& id)
{
    created = 0;
    std::vector<CString> parts;
    int start = 0;
    for (;;)
    {
        const int at = path.Find(kPathSeparator, start);
        if (at < 0)
        {
            parts.push_back(path.Mid(start));
            break;
        }
        parts.push_back(path.Mid(start, at - start));
        start = at + 1;
    }
    CDBCategoryRootTable* roots = GetManager()->GetCategoryRootTable();
    CDBCategoryRootRec root;
    CDBCategoryRec current;
    int status = roots->GetRootByName(parts[0], root);
    if (status == DB_OK)
        status = GetRootCategory(root.CAT_ROOTID, current);
    else if (status == DB_NOT_FOUND)
    {
        root.NAME = parts[0];
        root.ICON_ID = icon;
        if ((status = roots->AddRecord(root)) != DB_OK)
            return status;
        current.NAME = parts[0];
        current.CAT_ROOTID = root.CAT_ROOTID;
        if ((status = AddRecord(0, current, 0)) != DB_OK)
            return status;
        created = 1;
    }
    if (status != DB_OK)
        return status;
    for (std::size_t i = 1; i < parts.size(); ++i)
    {
        int found = 0;
        INT64 child = 0;
        FindChildCategory(current.CAT_ID, parts[i], found, child);
        if (found)
        {
            current.CAT_ID = child;
            if ((status = GetRecordByID(current)) != DB_OK)
                return status;
            continue;
        }
        CDBCategoryRec next;
        next.NAME = parts[i];
        next.CAT_ROOTID = root.CAT_ROOTID;
        if ((status = AddRecord(current.CAT_ID, next, 0)) != DB_OK)
            return status;
        current = next;
        created = 1;
    }
    id = current.CAT_ID;
    return DB_OK;
}

int CDBCategoryTable::MergeFrom(CDBTableBase* source, int mode, IProgress* progress)
{
    ReportMerging(progress, Alias());
    ClearMergeIDs();
    auto* theirs = static_cast<CDBCategoryTable*>(source);
    for (const auto& [sourceRoot, targetRoot] : GetManager()->GetCategoryRootTable()->MergeIDs())
    {
        if (targetRoot <= 0)
            continue;
        CDBCategoryRec top;
        if (const int status = theirs->GetRootCategory(sourceRoot, top); status != DB_OK)
            return status;
        CDBCategoryTree tree;
        if (const int status = theirs->GetSubtree(top.CAT_ID, tree); status != DB_OK)
            return status;
        for (CDBCategoryRec* category : tree.Items())
        {
            if (!(mode & 2))
            {
                int has = 0;
                if (const int status = theirs->SubtreeHasAssets(category->CAT_ID, has); status != DB_OK)
                    return status;
                if (!has)
                    continue;
            }
            const INT64 parent = category->PRNT_ID ? LookupMergeID(category->PRNT_ID) : 0;
            INT64 target = 0;
            if (const int status = FindChildByName(parent, category->NAME, target); status != DB_OK)
                return status;
            if (!target)
            {
                CDBCategoryRec copy;
                copy.NAME = category->NAME;
                copy.ATTRIBS = category->ATTRIBS;
                copy.CAT_ROOTID = targetRoot;
                if (const int status = AddRecord(parent, copy, 0); status != DB_OK)
                    return status;
                target = copy.CAT_ID;
            }
            InsertMergeID(category->CAT_ID, target);
        }
    }
    return DB_OK;
}

int CDBCategoryTable::BackupToFolderWithoutRoot(const char* folder, int mode, INT64 rootID, const char* fileName,
                                                IProgress* progress)
{
    if (rootID == 0 || !(mode & 1))
        return BackupToFolder(folder, mode, fileName, progress, 0);
    CDBCategoryTable copy(core);
    return CopyTableWithoutRoot(*this, copy, folder, rootID, fileName, progress);
}

// ---- the catalog XML ---------------------------------------------------------------------

int CDBCategoryTable::ExportXML(CXMLVorDatabase* document)
{
    CollectionClass<CDBCategoryRec> tops;
    if (const int status = GetChildren(0, tops); status != DB_OK)
        return status;
    CollectionClass<CDBCategoryRootRec> roots;
    if (const int status = GetManager()->GetCategoryRootTable()->GetRootList(&roots); status != DB_OK)
        return status;
    for (CDBCategoryRec* top : tops.Items())
    {
        if (top->ATTRIBS & kHiddenFromExport)
            continue;
        auto element = std::make_unique<CXMLCategory>();
        element->Name = top->NAME;
        element->Attributes = top->ATTRIBS;
        if (CDBCategoryRootRec* root = roots.Find(top->CAT_ROOTID))
            element->IconID = root->ICON_ID;
        if (const int status = ExportXMLChildren(element.get(), top->CAT_ID); status != DB_OK)
            return status;
        document->AddCategory(element.release());
    }
    return DB_OK;
}

int CDBCategoryTable::ExportXMLChildren(CXMLCategory* element, INT64 id)
{
    CollectionClass<CDBCategoryRec> children;
    if (const int status = GetChildren(id, children); status != DB_OK)
        return status;
    for (CDBCategoryRec* child : children.Items())
    {
        auto sub = std::make_unique<CXMLCategory>();
        sub->Name = child->NAME;
        if (const int status = ExportXMLChildren(sub.get(), child->CAT_ID); status != DB_OK)
            return status;
        element->AddChild(sub.release());
    }
    return DB_OK;
}

int CDBCategoryTable::ImportXML(IProgress* progress, CXMLVorDatabase* document, int mode)
{
    CDBCategoryRootTable* roots = GetManager()->GetCategoryRootTable();
    for (int i = 0; document && i < document->GetCategoryCount(); ++i)
    {
        const CXMLCategory* element = document->GetCategory(i);
        if (progress && !progress->Step(1))
            return DB_CANCELLED;
        CString newName = element->NewName;
        int found = 0;
        INT64 id = 0;
        if (!newName.IsEmpty())
        {
            FindChildCategory(0, newName, found, id);
            if (found)
                newName.Empty();
        }
        FindChildCategory(0, element->Name, found, id);
        CDBCategoryRec top;
        INT64 rootID = 0;
        if (found)
        {
            top.CAT_ID = id;
            if (const int status = GetRecordByID(top); status != DB_OK)
                return status;
            rootID = top.CAT_ROOTID;
            if (!(mode & 1))
            {
                top.ATTRIBS = element->Attributes;
                if (!newName.IsEmpty())
                    top.NAME = newName;
                if (const int status = EditRecord(top); status != DB_OK)
                    return status;
                // The root's name and icon in one edit of a fresh read.
                CDBCategoryRootRec root;
                root.CAT_ROOTID = rootID;
                if (roots->GetRecordByID(root) == DB_OK && (!newName.IsEmpty() || element->IconID > 0))
                {
                    if (!newName.IsEmpty())
                        root.NAME = newName;
                    if (element->IconID > 0)
                        root.ICON_ID = element->IconID;
                    if (const int status = roots->EditRecord(root); status != DB_OK)
                        return status;
                }
            }
        }
        else
        {
            CDBCategoryRootRec root;
            root.NAME = newName.IsEmpty() ? element->Name : newName;
            root.ICON_ID = element->IconID;
            if (const int status = roots->AddRecord(root); status != DB_OK)
                return status;
            rootID = root.CAT_ROOTID;
            top.NAME = element->Name;
            top.ATTRIBS = element->Attributes;
            top.CAT_ROOTID = rootID;
            if (const int status = AddRecord(0, top, 0); status != DB_OK)
                return status;
        }
        if (const int status = ImportXMLChildren(element, mode, top.CAT_ID, rootID); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBCategoryTable::ImportXMLChildren(const CXMLCategory* element, int mode, INT64 parentID, INT64 rootID)
{
    for (int i = 0; i < element->GetChildCount(); ++i)
    {
        const CXMLCategory* child = element->GetChild(i);
        if (child->Attributes & kHiddenFromExport)
            continue;
        CString newName = child->NewName;
        int found = 0;
        INT64 id = 0;
        if (!newName.IsEmpty())
        {
            FindChildCategory(parentID, newName, found, id);
            if (found)
                newName.Empty();
        }
        FindChildCategory(parentID, child->Name, found, id);
        CDBCategoryRec record;
        if (found)
        {
            record.CAT_ID = id;
            if (const int status = GetRecordByID(record); status != DB_OK)
                return status;
            if (!(mode & 1))
            {
                if (!newName.IsEmpty())
                    record.NAME = newName;
                record.ATTRIBS = child->Attributes;
                if (const int status = EditRecord(record); status != DB_OK)
                    return status;
            }
        }
        else
        {
            record.NAME = child->Name;
            record.ATTRIBS = child->Attributes;
            record.CAT_ROOTID = rootID;
            if (const int status = AddRecord(parentID, record, 0); status != DB_OK)
                return status;
        }
        if (const int status = ImportXMLChildren(child, mode, record.CAT_ID, rootID); status != DB_OK)
            return status;
    }
    return DB_OK;
}
