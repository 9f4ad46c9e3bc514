#include "Common/catalog/FolderRootTable.h"

#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/TempTables.h"
#include "Common/catalog/XmlDocument.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Volumes.h"
#include "Platform/xbase/Field4.h"

#include <cstdio>

namespace
{
constexpr int kNameWidth = 1040;
constexpr int kKeyWidth = 600;
constexpr int kTypeWidth = 255;
// A shelf disc whose name another root uses is added as "Name (1)" ... "Name (999)".
constexpr int kMaxNameSuffix = 999;
} // namespace

void CDBFolderRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', kNameWidth);
    fields.Add("DISC_ID", 'C', 255);
    fields.Add("ROOT_TYPE", 'C', kTypeWidth);
    fields.Add("SYS_PATH", 'C', kNameWidth);
    fields.Add("DB_RT_PATH", 'C', kKeyWidth);
    fields.Add("VOL_NAME", 'C', 64);
    fields.Add("FS_TYPE", 'C', 32);
}

bool CDBFolderRootTable::IsRemovableKind(const CString& rootType)
{
    return rootType.CompareNoCase(u"Removable") == 0 || rootType.CompareNoCase(u"ShelfDisc") == 0 ||
           rootType.CompareNoCase(u"CD/DVD") == 0;
}

int CDBFolderRootTable::DescribeVolume(const CString& path, CDBFolderRootRec& record)
{
    WCHAR mount[kNameWidth + 1] = {};
    if (path.IsEmpty() || !GetVolumePathNameW(path, mount, kNameWidth + 1))
        return DB_SYSTEM_ERROR;
    WCHAR label[65] = {};
    WCHAR fileSystem[33] = {};
    DWORD serial = 0;
    if (!GetVolumeInformationW(mount, label, 65, &serial, nullptr, nullptr, fileSystem, 33))
        return DB_SYSTEM_ERROR;
    // The mount point without its final "/" ("/" itself stays).
    CString point(mount);
    if (point.GetLength() > 1 && point[point.GetLength() - 1] == u'/')
        point = point.Left(point.GetLength() - 1);
    record.SYS_PATH = point;
    record.NAME = point;
    record.VOL_NAME = label;
    record.FS_TYPE = fileSystem;
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(serial));
    record.DISC_ID = Widen(id);
    switch (GetDriveTypeW(mount))
    {
    case DRIVE_REMOVABLE: record.ROOT_TYPE = u"Removable"; break;
    case DRIVE_CDROM: record.ROOT_TYPE = u"CD/DVD"; break;
    case DRIVE_REMOTE: {
        record.ROOT_TYPE = u"Remote";
        // A share is named by its remote name "//server/share".
        const std::u16string remote = win32::RemoteNameOf(mount);
        if (!remote.empty())
        {
            CString name(remote.c_str());
            while (name.GetLength() > 2 && name[name.GetLength() - 1] == u'/')
                name = name.Left(name.GetLength() - 1);
            record.NAME = name;
        }
        break;
    }
    default: record.ROOT_TYPE = u"Local"; break;
    }
    return DB_OK;
}

void CDBFolderRootTable::WriteColumns(const CDBFolderRootRec& record)
{
    SetString("NAME", record.NAME);
    SetString("DISC_ID", record.DISC_ID);
    SetString("ROOT_TYPE", record.ROOT_TYPE);
    SetString("SYS_PATH", record.SYS_PATH);
    SetString("DB_RT_PATH", record.GetRootKey());
    SetString("VOL_NAME", record.VOL_NAME);
    SetString("FS_TYPE", record.FS_TYPE);
}

int CDBFolderRootTable::ReadRecord(CDBFolderRootRec& record)
{
    record.FOLD_RT_ID = GetInt64("FOLD_RT_ID");
    record.NAME = GetString("NAME");
    record.DISC_ID = GetString("DISC_ID");
    record.ROOT_TYPE = GetString("ROOT_TYPE");
    record.SYS_PATH = GetString("SYS_PATH");
    record.VOL_NAME = GetString("VOL_NAME");
    record.FS_TYPE = GetString("FS_TYPE");
    record.TS = RowStamp();
    return DB_OK;
}

int CDBFolderRootTable::AddRecord(CDBFolderRootRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    WriteColumns(record);
    if (IsAutoIncrementDisabled())
        SetInt64("FOLD_RT_ID", record.FOLD_RT_ID);
    return CommitAppend("FOLD_RT_ID", &record.FOLD_RT_ID, &record.TS);
}

int CDBFolderRootTable::AddRecordDirect(const CDBFolderRootRec& record)
{
    if (!data)
        return NotOpen();
    if (const int rc = d4appendStart(data, 0); rc != r4success)
        return MapResult(rc) == DB_OK ? DB_ENGINE_ERROR : MapResult(rc);
    WriteColumns(record);
    if (IsAutoIncrementDisabled())
        SetInt64("FOLD_RT_ID", record.FOLD_RT_ID);
    return CommitAppend();
}

int CDBFolderRootTable::AddRootWithFolder(CDBFolderTable* folders, CDBFolderRootRec* record, INT64* rootFolderID)
{
    if (!folders || !record || !rootFolderID)
        return DB_BAD_ARGUMENT;
    int status = AddRecord(*record);
    if (status != DB_OK)
        return status;
    INT64 folderID = 0;
    status = folders->AddRootFolder(record->FOLD_RT_ID, folderID);
    if (status == DB_OK)
        *rootFolderID = folderID;
    return status;
}

int CDBFolderRootTable::EditRecord(CDBFolderRootRec& record)
{
    if (const int status = LockUnchanged(record.FOLD_RT_ID, record.TS); status != DB_OK)
        return status;
    WriteColumns(record);
    return WriteStamped(record.TS);
}

int CDBFolderRootTable::GetRecord(CDBFolderRootRec& record)
{
    if (const int found = SeekLiveID(record.FOLD_RT_ID); found != DB_OK)
        return found;
    return ReadRecord(record);
}

int CDBFolderRootTable::GetRootList(CDBFolderRootList* list, int mode)
{
    if (!list)
        return DB_BAD_ARGUMENT;
    return ForEachLiveRow([&] {
        if (mode != 0 && !IsRemovableKind(GetString("ROOT_TYPE")))
            return true;
        auto* record = new CDBFolderRootRec;
        ReadRecord(*record);
        if (!list->Add(record->FOLD_RT_ID, record))
            delete record;
        return true;
    });
}

// Upper-cased on both sides by the engine's one case mapping, padded to the
// column so that "=" compares whole texts.
std::string CDBFolderRootTable::KeyFilter(const char* column, const CString& text, int width) const
{
    return std::string("(UPPER(") + column + ") = PADR(UPPER(" + QuoteLiteral(text) + ")," + std::to_string(width) +
           "))";
}

int CDBFolderRootTable::QueryRoot(const std::string& filter, INT64& id)
{
    id = 0;
    // A failing query is answered as such, never as "no such root".
    return QueryFirstID(filter + " .AND. .NOT. DELETED()", "FOLD_RT_ID", id);
}

int CDBFolderRootTable::FindByName(const CString& name, INT64& id)
{
    return QueryRoot(KeyFilter("NAME", name, kNameWidth), id);
}

int CDBFolderRootTable::FindByRootKey(const CString& key, INT64& id)
{
    return QueryRoot(KeyFilter("DB_RT_PATH", key, kKeyWidth), id);
}

int CDBFolderRootTable::GetShelfDiscRootByName(const CString& name, CDBFolderRootRec& record)
{
    record.FOLD_RT_ID = 0;
    INT64 id = 0;
    const std::string filter = KeyFilter("NAME", name, kNameWidth) + " .AND. (ROOT_TYPE = PADR(" +
                               QuoteLiteral(u"ShelfDisc") + "," + std::to_string(kTypeWidth) + "))";
    if (const int status = QueryRoot(filter, id); status != DB_OK)
        return status;
    return ReadRecord(record);
}

int CDBFolderRootTable::GetRecordByRootKey(const CString& key, CDBFolderRootRec* record)
{
    if (!record)
        return DB_BAD_ARGUMENT;
    return ForEachLiveRow([&] {
        if (GetString("DB_RT_PATH") != key)
            return true;
        ReadRecord(*record);
        return false;
    });
}

bool CDBFolderRootTable::IsLocalRoot(INT64 rootID)
{
    if (!data || !SelectTag("ID_TAG"))
        return false;
    return SeekDouble(rootID) == r4success && GetStringA("ROOT_TYPE") == "Local";
}

int CDBFolderRootTable::ExportRoots(const char* targetFolder, const CDBIDVector& ids, IProgress* progress)
{
    CDBFolderRootTable copy(core);
    int status = copy.CreateTable(nullptr, CREATE_KEY_NOT_NUMBERED | CREATE_TS_NOT_STAMPED | CREATE_MEMO_BLOCK_64 |
                                               CREATE_MEMO_SWITCH);
    CDBTempIDTable set(core);
    if (status == DB_OK)
        status = set.Create();
    if (status == DB_OK)
    {
        CDBIDVector list(ids);
        status = set.AddIDs(list);
    }
    if (status != DB_OK)
        return status;
    set.SelectTag(nullptr);
    int rc = d4top(set.GetData());
    for (; status == DB_OK && rc == r4success; rc = d4skip(set.GetData(), 1))
    {
        if (d4deleted(set.GetData()))
            continue;
        const int found = SeekLiveID(set.GetInt64("TEMPID"));
        if (found == DB_NOT_FOUND)
            continue; // an ID without a row is passed over
        status = found == DB_OK ? CopyCurrentRecordTo(&copy) : found;
    }
    if (status == DB_OK && rc < 0)
        status = MapResult(rc);
    if (status == DB_OK)
        status = copy.CopyToFolder(targetFolder, Stem(), progress, 0);
    return status;
}

int CDBFolderRootTable::FindImportMatch(const CString& key, const CString& name, const CString* discID,
                                        const CString& rootType, int& found, int& nameTaken, INT64& id)
{
    found = nameTaken = 0;
    if (!data)
        return DB_OK;
    const bool shelfDisc = rootType.CompareNoCase(u"ShelfDisc") == 0;
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        if (d4deleted(data))
            continue;
        bool match;
        if (shelfDisc)
        {
            match = discID && GetString("DISC_ID").CompareNoCase(*discID) == 0 &&
                    GetString("ROOT_TYPE").CompareNoCase(rootType) == 0;
            if (!match && GetString("NAME").CompareNoCase(name) == 0)
                nameTaken = 1;
        }
        else
            match = GetString("DB_RT_PATH").CompareNoCase(key) == 0;
        if (match)
        {
            found = 1;
            id = GetInt64("FOLD_RT_ID");
            break;
        }
    }
    return DB_OK;
}

int CDBFolderRootTable::ImportFromXML(IProgress* progress, CXMLVorDatabase* document, int, TextIDMap* keyMap)
{
    if (!document || !keyMap)
        return DB_BAD_ARGUMENT;
    CDBFolderTable* folders = GetManager()->GetFolderTable();
    for (int i = 0; i < document->GetFolderRootCount(); ++i)
    {
        const CXMLFolderRoot* element = document->GetFolderRoot(i);
        if (progress && !progress->Step(1))
            return DB_CANCELLED;
        if (keyMap->Find(element->DBRootPath.str()))
            continue;
        int found = 0, nameTaken = 0;
        INT64 id = 0;
        FindImportMatch(element->DBRootPath, element->Name, &element->DiscID, element->RootType, found, nameTaken,
                        id);
        if (found)
        {
            keyMap->Set(element->DBRootPath.str(), id);
            continue;
        }
        CDBFolderRootRec record;
        record.NAME = element->Name;
        record.DISC_ID = element->DiscID;
        record.ROOT_TYPE = element->RootType;
        record.SYS_PATH = element->SysPath;
        record.VOL_NAME = element->VolumeLabel;
        record.FS_TYPE = element->FileSystemType;
        if (nameTaken)
        {
            bool free = false;
            for (int n = 1; n <= kMaxNameSuffix && !free; ++n)
            {
                CString candidate;
                candidate.Format(u"%s (%d)", element->Name.GetString(), n);
                int taken = 0;
                FindImportMatch(element->DBRootPath, candidate, nullptr, element->RootType, found, taken, id);
                if (!taken)
                {
                    record.NAME = candidate;
                    free = true;
                }
            }
            if (!free)
                continue; // every candidate is taken: the element is left out
        }
        INT64 rootFolder = 0;
        if (const int status = AddRootWithFolder(folders, &record, &rootFolder); status != DB_OK)
            return status;
        keyMap->Set(record.GetRootKey().str(), record.FOLD_RT_ID);
    }
    return DB_OK;
}

int CDBFolderRootTable::GetImportLocalRoots(CXMLVorDatabase* document, std::vector<CDBFolderRootRec*>& roots)
{
    INT64 next = 1;
    for (int i = 0; document && i < document->GetFolderRootCount(); ++i)
    {
        const CXMLFolderRoot* element = document->GetFolderRoot(i);
        if (element->RootType.CompareNoCase(u"Local") != 0)
            continue;
        auto* record = new CDBFolderRootRec;
        record->FOLD_RT_ID = next++;
        record->NAME = element->Name;
        record->DISC_ID = element->DiscID;
        record->ROOT_TYPE = element->RootType;
        record->SYS_PATH = element->SysPath;
        record->VOL_NAME = element->VolumeLabel;
        record->FS_TYPE = element->FileSystemType;
        roots.push_back(record);
    }
    return DB_OK;
}

// ---- merging another catalog ---------------------------------------------------------

int CDBFolderRootTable::MergeFromCatalog(CDBFolderRootTable* source, int mode, const CDBFolderRootRec* root,
                                         TextIDMap* keyMap, IProgress* progress)
{
    GetManager()->GetFolderTable()->ClearMergeIDs();
    mergeRoot = root;
    mergeKeyMap = keyMap;
    const int status = MergeFrom(source, mode, progress);
    mergeRoot = nullptr;
    mergeKeyMap = nullptr;
    return status;
}

int CDBFolderRootTable::MergeFilter(CDBTableBase* source, int& include)
{
    include = 0;
    CDBTableManager* other = source->GetManager();
    INT64 folder = 0;
    if (other && other->GetFolderTable()->FindRootFolder(source->GetInt64("FOLD_RT_ID"), folder) == DB_OK)
        include = 1;
    return DB_OK;
}

int CDBFolderRootTable::FindMergeMatch(CDBTableBase* source, int& found, INT64& sourceID, INT64& targetID)
{
    found = 0;
    CString key = source->GetString("DB_RT_PATH");
    if (key.IsEmpty() && mergeRoot)
        key = mergeRoot->GetRootKey();
    sourceID = source->GetInt64("FOLD_RT_ID");
    if (mergeKeyMap)
        if (const INT64 mapped = mergeKeyMap->Find(key.str()))
        {
            targetID = mapped;
            found = 1;
            return DB_OK;
        }
    INT64 id = 0;
    const int status = FindByRootKey(key, id);
    if (status == DB_OK)
    {
        found = 1;
        targetID = id;
        return DB_OK;
    }
    return status == DB_NOT_FOUND ? DB_OK : status;
}

int CDBFolderRootTable::MergeAddRecord(CDBTableBase* source, INT64& newID, int)
{
    CDBFolderRootRec record;
    if (mergeRoot)
        record = *mergeRoot;
    else
        static_cast<CDBFolderRootTable*>(source)->ReadRecord(record);
    const int status = AddRecord(record);
    if (status == DB_OK)
        newID = record.FOLD_RT_ID;
    return status;
}
