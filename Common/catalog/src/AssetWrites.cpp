// Writing Asset rows: add, edit, update, move to a folder, the row readers,
// the list values and full-text words kept in step, and deletion.
#include "Common/catalog/AssetTable.h"
#include "FieldColumns.h"

#include "Common/catalog/ActivityTables.h"
#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateInfoTable.h"
#include "Common/catalog/FieldSetTables.h"
#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/FTSWordTables.h"
#include "Common/catalog/JoinCategoryAssetTable.h"
#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/SyncDeviceTables.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/ThumbTables.h"
#include "Common/catalog/UpdateNotif.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"
#include "CatalogValues.h"

#include <algorithm>

namespace
{
// Word sources of the Asset row's texts.
enum : INT64
{
    SOURCE_CAPTION = 15,
    SOURCE_AUTHOR = 17,
    SOURCE_NOTES = 18,
};
constexpr std::size_t kNameKeyWidth = 240;

// The masked columns, by what writes them.
enum MaskId : int
{
    M_FOLDER_ID,
    M_FILE_TP_ID,
    M_NAME,
    M_CRC,
    M_SORT_ORDER,
    M_ISREADONLY,
    M_ISHIDDEN,
    M_HASASAUDIO,
    M_HASEMCPROF,
    M_HASEXIFSCN,
    M_ATTRS,
    M_FTMODIFIED,
    M_FTCREATED,
    M_FTACCESSED,
    M_VORDATE,
    M_EXIFDATE,
    M_LMTSCNCMPL,
    M_SIZE,
    M_WIDTH,
    M_HEIGHT,
    M_BPP,
    M_NUM_PAGES,
    M_IMAGE_TYPE,
    M_CAPTION,
    M_AUTHOR,
    M_NOTES,
    M_RATING,
    M_TAGGED,
    M_RAWDATE,
    M_RPP,
    M_RPPUSED,
    M_ISTHMBROT,
    M_VORDBUPOFF,
    M_HASVORDBSC,
    M_IMGEDITED,
    M_DEVELOPED,
    M_VORONLINE,
    M_RSVDBOOL1,
    M_RSVDBOOL2,
    M_RSVDBOOL3,
    M_RSVDMEMO1,
    M_RSVDINT1,
    M_RSVDINT2,
    M_RSVDINT3,
};

// One column of the masks: its bit, its word, and what writes it.
struct MaskColumn
{
    MaskId id;
    const char* column;
    int word;
    DWORD bit;
    bool add, edit, update;
};

// In the order the writers write them.
const MaskColumn kMaskColumns[] = {
    {M_FOLDER_ID, "FOLDER_ID", 0, ASSET_FOLDER_ID, true, true, false},
    {M_FILE_TP_ID, "FILE_TP_ID", 0, ASSET_FILE_TP_ID, true, true, true},
    {M_NAME, "NAME", 0, ASSET_NAME, true, true, true},
    {M_CRC, "CRC", 0, ASSET_CRC, true, true, true},
    {M_SORT_ORDER, "SORT_ORDER", 0, ASSET_SORT_ORDER, true, true, true},
    {M_ISREADONLY, "ISREADONLY", 0, ASSET_ISREADONLY, true, true, true},
    {M_ISHIDDEN, "ISHIDDEN", 0, ASSET_ISHIDDEN, true, true, true},
    {M_HASASAUDIO, "HASASAUDIO", 0, ASSET_HASASAUDIO, true, true, true},
    {M_HASEMCPROF, "HASEMCPROF", 0, ASSET_HASEMCPROF, true, true, true},
    {M_HASEXIFSCN, "HASEXIFSCN", 0, ASSET_HASEXIFSCN, true, true, true},
    {M_ATTRS, "ATTRS", 0, ASSET_ATTRS, true, true, true},
    {M_FTMODIFIED, "FTMODIFIED", 0, ASSET_FTMODIFIED, true, true, true},
    {M_FTCREATED, "FTCREATED", 0, ASSET_FTCREATED, true, true, true},
    {M_FTACCESSED, "FTACCESSED", 0, ASSET_FTACCESSED, true, true, true},
    {M_VORDATE, "VORDATE", 0, ASSET_VORDATE, true, true, true},
    {M_EXIFDATE, "EXIFDATE", 0, ASSET_EXIFDATE, true, true, true},
    {M_LMTSCNCMPL, "LMTSCNCMPL", 0, ASSET_LMTSCNCMPL, true, true, true},
    {M_SIZE, "SIZE", 0, ASSET_SIZE, true, true, true},
    {M_WIDTH, "WIDTH", 0, ASSET_WIDTH, true, true, true},
    {M_HEIGHT, "HEIGHT", 0, ASSET_HEIGHT, true, true, true},
    {M_BPP, "BPP", 0, ASSET_BPP, true, true, true},
    {M_NUM_PAGES, "NUM_PAGES", 0, ASSET_NUM_PAGES, true, true, true},
    {M_IMAGE_TYPE, "IMAGE_TYPE", 0, ASSET_IMAGE_TYPE, true, true, true},
    {M_CAPTION, "CAPTION", 0, ASSET_CAPTION, true, true, true},
    {M_AUTHOR, "AUTHOR", 0, ASSET_AUTHOR, true, true, true},
    {M_NOTES, "NOTES", 0, ASSET_NOTES, true, true, true},
    {M_RATING, "RATING", 0, ASSET_RATING, true, true, true},
    {M_TAGGED, "TAGGED", 1, ASSET2_TAGGED, true, false, true},
    {M_RAWDATE, "RAWDATE", 1, ASSET2_RAWDATE, true, false, true},
    {M_RPP, "RPP", 1, ASSET2_RPP, true, false, true},
    {M_RPPUSED, "RPPUSED", 1, ASSET2_RPPUSED, true, false, true},
    {M_ISTHMBROT, "ISTHMBROT", 1, ASSET2_ISTHMBROT, true, false, true},
    {M_VORDBUPOFF, "VORDBUPOFF", 1, ASSET2_VORDBUPOFF, true, true, true},
    {M_HASVORDBSC, "HASVORDBSC", 1, ASSET2_HASVORDBSC, true, true, true},
    {M_IMGEDITED, "IMGEDITED", 1, ASSET2_IMGEDITED, true, true, true},
    {M_DEVELOPED, "DEVELOPED", 1, ASSET2_DEVELOPED, true, true, true},
    {M_VORONLINE, "VORONLINE", 1, ASSET2_VORONLINE, true, true, true},
    {M_RSVDBOOL1, "RSVDBOOL1", 1, ASSET2_RSVDBOOL1, true, false, true},
    {M_RSVDBOOL2, "RSVDBOOL2", 1, ASSET2_RSVDBOOL2, true, false, true},
    {M_RSVDBOOL3, "RSVDBOOL3", 1, ASSET2_RSVDBOOL3, true, false, true},
    {M_RSVDMEMO1, "RSVDMEMO1", 1, ASSET2_RSVDMEMO1, true, false, true},
    {M_RSVDINT1, "RSVDINT1", 1, ASSET2_RSVDINT1, true, false, true},
    {M_RSVDINT2, "RSVDINT2", 1, ASSET2_RSVDINT2, true, false, true},
    {M_RSVDINT3, "RSVDINT3", 1, ASSET2_RSVDINT3, true, false, true},
};

bool IsMemoColumn(MaskId column)
{
    return column == M_CAPTION || column == M_AUTHOR || column == M_NOTES || column == M_RPP || column == M_RSVDMEMO1;
}

DWORD DateFlag(MaskId column)
{
    switch (column)
    {
    case M_FTCREATED: return NOTIFY_CREATED_DATE;
    case M_FTMODIFIED: return NOTIFY_MODIFIED_DATE;
    case M_VORDATE: return NOTIFY_CATALOG_DATE;
    case M_EXIFDATE: return NOTIFY_EXIF_DATE;
    default: return 0;
    }
}

FILETIME NowUtc()
{
    CDBTimestamp now;
    now.SetNow();
    return now;
}
} // namespace

const std::vector<FIELD4*>& CDBAssetTable::MaskFields()
{
    if (maskFields.empty() || maskFieldsVersion != FieldMapsVersion())
    {
        maskFields.clear();
        for (const MaskColumn& m : kMaskColumns)
            maskFields.push_back(IsMemoColumn(m.id) ? GetMemoField(m.column) : GetField(m.column));
        maskFieldsVersion = FieldMapsVersion();
    }
    return maskFields;
}

// Writes the masked columns from the record into the buffer.
int CDBAssetTable::WriteMaskedColumns(const CDBAssetRec& r, Writer writer, Written& written)
{
    // A column the table lacks is left alone, as a write by its name leaves it.
    const auto setInt = [](FIELD4* f, int v) {
        if (f)
            f4assignInt(f, v);
    };
    const auto setInt64 = [](FIELD4* f, INT64 v) {
        if (f)
            f4assignDouble(f, double(v));
    };
    auto flag = [&](FIELD4* f, BYTE v) { setInt(f, static_cast<signed char>(v)); };
    const std::vector<FIELD4*>& fields = MaskFields();
    for (std::size_t at = 0; at < std::size(kMaskColumns); ++at)
    {
        const MaskColumn& m = kMaskColumns[at];
        if (!(r.writeMask[m.word] & m.bit))
            continue;
        if ((writer == WRITER_ADD && !m.add) || (writer == WRITER_EDIT && !m.edit) ||
            (writer == WRITER_UPDATE && !m.update))
            continue;
        FIELD4* const c = fields[at];
        int status = DB_OK;
        switch (m.id)
        {
        case M_FOLDER_ID: setInt64(c, r.FOLDER_ID); break;
        case M_FILE_TP_ID: setInt64(c, r.FILE_TP_ID); break;
        case M_IMAGE_TYPE: setInt64(c, r.IMAGE_TYPE); break;
        case M_NAME: SetStringOf(c, r.NAME); break;
        case M_CRC: setInt(c, r.CRC); break;
        case M_SORT_ORDER: setInt(c, r.SORT_ORDER); break;
        case M_ATTRS: setInt(c, r.ATTRS); break;
        case M_WIDTH: setInt(c, r.WIDTH); break;
        case M_HEIGHT: setInt(c, r.HEIGHT); break;
        case M_BPP: setInt(c, r.BPP); break;
        case M_NUM_PAGES: setInt(c, r.NUM_PAGES); break;
        case M_RATING: setInt(c, r.RATING); break;
        case M_RSVDINT1: setInt(c, r.RSVDINT1); break;
        case M_RSVDINT2: setInt(c, r.RSVDINT2); break;
        case M_RSVDINT3: setInt(c, r.RSVDINT3); break;
        case M_SIZE: f4assignDouble(c, r.SIZE); break;
        case M_CAPTION: SetMemoOf(c, r.CAPTION), written.textSources.Add(SOURCE_CAPTION); break;
        case M_AUTHOR: SetMemoOf(c, r.AUTHOR), written.textSources.Add(SOURCE_AUTHOR); break;
        case M_NOTES: SetMemoOf(c, r.NOTES), written.textSources.Add(SOURCE_NOTES); break;
        case M_RPP: SetMemoOf(c, r.RPP); break;
        case M_RSVDMEMO1: SetMemoOf(c, r.RSVDMEMO1); break;
        case M_TAGGED: setInt(c, r.TAGGED == 1 ? 1 : 0); break;
        case M_ISREADONLY: flag(c, r.ISREADONLY); break;
        case M_ISHIDDEN: flag(c, r.ISHIDDEN); break;
        case M_HASASAUDIO: flag(c, r.HASASAUDIO); break;
        case M_HASEMCPROF: flag(c, r.HASEMCPROF); break;
        case M_HASEXIFSCN: flag(c, r.HASEXIFSCN); break;
        case M_RPPUSED: flag(c, r.RPPUSED); break;
        case M_ISTHMBROT: flag(c, r.ISTHMBROT); break;
        case M_VORDBUPOFF: flag(c, r.VORDBUPOFF); break;
        case M_HASVORDBSC: flag(c, r.HASVORDBSC); break;
        case M_IMGEDITED: flag(c, r.IMGEDITED); break;
        case M_DEVELOPED: flag(c, r.DEVELOPED); break;
        case M_VORONLINE: flag(c, r.VORONLINE); break;
        case M_RSVDBOOL1: flag(c, r.RSVDBOOL1); break;
        case M_RSVDBOOL2: flag(c, r.RSVDBOOL2); break;
        case M_RSVDBOOL3: flag(c, r.RSVDBOOL3); break;
        case M_FTMODIFIED:
        case M_FTCREATED:
        case M_FTACCESSED:
        case M_VORDATE:
        case M_EXIFDATE:
        case M_LMTSCNCMPL:
        case M_RAWDATE: {
            const CDBTimestamp* when = m.id == M_FTMODIFIED   ? &r.FTMODIFIED
                                       : m.id == M_FTCREATED  ? &r.FTCREATED
                                       : m.id == M_FTACCESSED ? &r.FTACCESSED
                                       : m.id == M_VORDATE    ? &r.VORDATE
                                       : m.id == M_EXIFDATE   ? &r.EXIFDATE
                                       : m.id == M_LMTSCNCMPL ? &r.LMTSCNCMPL
                                                              : &r.RAWDATE;
            FILETIME t = *when;
            status = c ? SetDateTime(t, c, 0) : DB_BAD_ARGUMENT;
            written.dateFlags |= DateFlag(m.id);
            break;
        }
        }
        if (status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBAssetTable::ReplaceWords(const CDBAssetRec& record, const Written& written, bool removeFirst,
                                CDBJoinAssetFTSSearchWordTable::NewAssetJoins* known)
{
    if (written.textSources.GetCount() == 0)
        return DB_OK;
    CDBJoinAssetFTSSearchWordTable* joins = GetManager()->GetJoinAssetFTSWordTable();
    if (removeFirst)
        if (const int status = joins->RemoveJoinRecsByAssetID(record.ASSET_ID, written.textSources); status != DB_OK)
            return status;
    for (INT64 source : written.textSources.Ids())
    {
        const CString& text = source == SOURCE_CAPTION ? record.CAPTION
                              : source == SOURCE_AUTHOR ? record.AUTHOR
                                                        : record.NOTES;
        if (text.IsEmpty())
            continue;
        CStringList words(10);
        CreateFTSWordList(text, words);
        if (const int status = joins->AddJoinRecsByAssetID(record.ASSET_ID, words, source, known); status != DB_OK)
            return status;
    }
    return DB_OK;
}

int CDBAssetTable::AddRecord(CDBAssetRec& record)
{
    CDBTableManager* manager = GetManager();
    if (const int status = manager->GetFolderTable()->RecordExists(record.FOLDER_ID); status != DB_OK)
        return status;
    if (const int status = manager->GetFileTypeTable()->RecordExists(record.FILE_TP_ID); status != DB_OK)
        return status;
    // The name check and the append under one lock, held against every
    // thread and process on this catalog: a file is never added twice
    // (while no other connection can append to the table, the engine sees
    // to that).
    CDBCatalogLock::Hold hold(AddLock(), !HeldWhole());
    INT64 existing = 0;
    int status = FindAssetByFolderAndName(record.FOLDER_ID, record.NAME, existing);
    if (status == DB_OK)
        return DB_EXISTS;
    if (status != DB_NOT_FOUND)
        return status;
    if ((status = StartAppend()) != DB_OK)
        return status;
    const DWORD identity = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
    if ((record.writeMask[0] & identity) != identity && record.FOLDER_ID > 0 && record.FILE_TP_ID > 0 &&
        !record.NAME.IsEmpty())
    {
        record.writeMask[0] |= identity;
        record.ASSET_ID = 0;
    }
    if (IsAutoIncrementDisabled())
        SetInt64("ASSET_ID", record.ASSET_ID);
    record.RECCREDATE = NowUtc();
    SetDateTimeByName("RECCREDATE", record.RECCREDATE);
    Written written;
    if ((status = WriteMaskedColumns(record, WRITER_ADD, written)) != DB_OK)
    {
        d4blank(data);
        return UnlockTable(status);
    }
    const bool liveHold = LiveIDsHold();
    status = MapResult(d4append(data));
    if (status == DB_OK)
    {
        record.ASSET_ID = GetInt64("ASSET_ID");
        record.TS = RowStamp();
        if (liveHold)
            AppendedLive(record.ASSET_ID);
    }
    CDBIDVector listFields;
    if (status == DB_OK && record.fieldValues)
    {
        status = WriteFieldValues(*record.fieldValues, listFields, record.ASSET_ID);
        // Columns of the row written after the append: written now, so that
        // the record keeps the row's last stamp.
        if (status == DB_OK && d4changed(data))
        {
            status = WriteCurrentRecord();
            record.TS = RowStamp();
        }
    }
    status = UnlockTable(status);
    // The new row's word joins: from here to the end nothing else changes them.
    CDBJoinAssetFTSSearchWordTable::NewAssetJoins joins(record.ASSET_ID);
    if (status == DB_OK && listFields.GetCount())
        status = AddLookupValues(record.ASSET_ID, listFields, record.fieldValues.get(), &joins);
    if (status == DB_OK)
    {
        if (written.dateFlags)
            manager->NotifyChange(written.dateFlags, 1);
        record.writeMask[0] = record.writeMask[1] = 0;
        status = ReplaceWords(record, written, false, &joins);
    }
    else if (record.ASSET_ID)
    {
        DeleteAssetRecord(record.ASSET_ID, 1);
    }
    return status;
}

int CDBAssetTable::EditRecord(CDBAssetRec& record)
{
    if (const int found = SeekLiveID(record.ASSET_ID); found != DB_OK)
        return found;
    CDBTableManager* manager = GetManager();
    if (record.writeMask[0] & ASSET_FOLDER_ID)
        if (const int status = manager->GetFolderTable()->RecordExists(record.FOLDER_ID); status != DB_OK)
            return status;
    if (record.writeMask[0] & ASSET_FILE_TP_ID)
        if (const int status = manager->GetFileTypeTable()->RecordExists(record.FILE_TP_ID); status != DB_OK)
            return status;
    if (const int status = LockUnchanged(record.ASSET_ID, record.TS); status != DB_OK)
        return status;
    Written written;
    int status = WriteMaskedColumns(record, WRITER_EDIT, written);
    CDBIDVector listFields;
    if (status == DB_OK && record.fieldValues)
        status = WriteFieldValues(*record.fieldValues, listFields, record.ASSET_ID);
    if (status == DB_OK)
        record.FOLDER_ID = GetInt64("FOLDER_ID");
    // The row is written before its stamp is read back.
    if ((status = status == DB_OK ? WriteStamped(record.TS) : UnlockTable(status)) != DB_OK)
        return status;
    return FinishRowWrite(record, listFields, written);
}

int CDBAssetTable::FinishRowWrite(CDBAssetRec& record, const CDBIDVector& listFields, const Written& written)
{
    if (const int status = UpdateLookupValues(record.ASSET_ID, listFields, record.fieldValues.get()); status != DB_OK)
        return status;
    record.writeMask[0] = record.writeMask[1] = 0;
    const int status = ReplaceWords(record, written, true);
    if (status == DB_OK && written.dateFlags)
        GetManager()->NotifyChange(written.dateFlags, 1);
    return status;
}

int CDBAssetTable::UpdateRecord(CDBAssetRec& record, int replaceMetadata)
{
    int status = DB_OK;
    if (record.ASSET_ID)
        status = SeekLiveID(record.ASSET_ID);
    else if ((status = FindAssetByFolderAndName(record.FOLDER_ID, record.NAME, record.ASSET_ID)) == DB_OK)
        status = SeekLiveID(record.ASSET_ID);
    if (status != DB_OK)
        return status;
    CDBTableManager* manager = GetManager();
    // Checked and locked before anything is cleared: a refusal loses nothing.
    if (record.writeMask[0] & ASSET_FILE_TP_ID)
        if ((status = manager->GetFileTypeTable()->RecordExists(record.FILE_TP_ID)) != DB_OK)
            return status;
    if ((status = SeekLiveID(record.ASSET_ID)) != DB_OK)
        return status;
    const long row = d4recNo(data);
    if ((status = LockRecord(row)) != DB_OK)
        return status;
    if (replaceMetadata)
    {
        status = DeleteSideTableRecords(record.ASSET_ID);
        if (status == DB_OK)
            status = manager->GetLookupValueItemTable()->DeleteValuesOfAssetExceptField(record.ASSET_ID);
        if (status == DB_OK)
            status = MapResult(d4go(data, row));
        if (status != DB_OK)
            return UnlockTable(status);
        SetDateTimeByName("EXIFDATE", FILETIME{});
    }
    Written written;
    status = WriteMaskedColumns(record, WRITER_UPDATE, written);
    CDBIDVector listFields;
    if (status == DB_OK && record.fieldValues)
        status = WriteFieldValues(*record.fieldValues, listFields, record.ASSET_ID);
    if (status == DB_OK)
        status = WriteCurrentRecord();
    if ((status = UnlockTable(status)) != DB_OK)
        return status;
    return FinishRowWrite(record, listFields, written);
}

int CDBAssetTable::SetAssetFolder(INT64 assetID, INT64 folderID)
{
    if (const int found = SeekLiveID(assetID); found != DB_OK)
        return found;
    if (const int status = GetManager()->GetFolderTable()->RecordExists(folderID); status != DB_OK)
        return status;
    if (const int found = SeekLiveID(assetID); found != DB_OK)
        return found;
    if (const int locked = LockRecord(d4recNo(data)); locked != DB_OK)
        return locked;
    SetInt64("FOLDER_ID", folderID);
    return UnlockTable(WriteCurrentRecord());
}

int CDBAssetTable::AddRecordDirect(CDBAssetRec& record)
{
    if (const int started = StartAppend(); started != DB_OK)
        return started;
    SetInt64("ASSET_ID", record.ASSET_ID);
    record.RECCREDATE = NowUtc();
    SetDateTimeByName("RECCREDATE", record.RECCREDATE);
    CDBAssetRec all;
    const DWORD savedMask[2] = {record.writeMask[0], record.writeMask[1]};
    record.writeMask[0] = ~DWORD(ASSET_RECCREDATE);
    record.writeMask[1] = ~DWORD(ASSET2_VORONLINE | ASSET2_RSVDBOOL1 | ASSET2_RSVDBOOL2 | ASSET2_RSVDBOOL3 |
                                 ASSET2_RSVDMEMO1 | ASSET2_RSVDINT1 | ASSET2_RSVDINT2 | ASSET2_RSVDINT3);
    Written written;
    const int status = WriteMaskedColumns(record, WRITER_ADD, written);
    record.writeMask[0] = savedMask[0];
    record.writeMask[1] = savedMask[1];
    if (status != DB_OK)
    {
        d4blank(data);
        return status;
    }
    return CommitAppend();
}

// ---- reading rows ----------------------------------------------------------------------

int CDBAssetTable::ReadBasicFields(CDBAssetRec& record)
{
    record.ASSET_ID = GetInt64("ASSET_ID");
    record.FOLDER_ID = GetInt64("FOLDER_ID");
    record.FILE_TP_ID = GetInt64("FILE_TP_ID");
    record.NAME = GetString("NAME");
    record.SORT_ORDER = GetInt("SORT_ORDER");
    record.TS = RowStamp();
    return DB_OK;
}

const CDBAssetTable::RowColumns& CDBAssetTable::ReadColumns()
{
    if (!rowColumns.known || rowColumns.version != FieldMapsVersion())
        rowColumns = RowColumns{true,
                                FieldMapsVersion(),
                                GetField("ASSET_ID"),
                                GetField("TS"),
                                GetField("FILE_TP_ID"),
                                GetField("FOLDER_ID"),
                                GetField("NAME"),
                                GetField("SORT_ORDER")};
    return rowColumns;
}

INT64 CDBAssetTable::GetRowAssetID()
{
    FIELD4* id = ReadColumns().id;
    return id ? f4int64(id) : 0;
}

int CDBAssetTable::ReadRecord(CDBAssetRec& r, const DWORD mask[2])
{
    // The columns of every read go by their fields, the others by name.
    const RowColumns& columns = ReadColumns();
    const auto number = [](FIELD4* field) { return field ? f4int64(field) : INT64(0); };
    r.ASSET_ID = number(columns.id);
    FILETIME stamp{};
    GetDateTime(stamp, columns.stamp);
    r.TS = stamp;
    auto flag = [&](const char* c) { return BYTE(GetInt(c)); };
    auto date = [&](const char* c) { return CDBTimestamp(GetDateTimeByName(c)); };
    // The folder path is found through the folder: asking for it reads it.
    const DWORD a = (mask[0] & ASSET_FOLDER_PATH) ? mask[0] | ASSET_FOLDER_ID : mask[0], b = mask[1];
    if (a & ASSET_FILE_TP_ID)
        r.FILE_TP_ID = number(columns.fileType);
    if (a & ASSET_FOLDER_ID)
        r.FOLDER_ID = number(columns.folder);
    if (a & ASSET_NAME)
        r.NAME = StringOf(columns.name);
    if (a & ASSET_CRC)
        r.CRC = GetInt("CRC");
    if (a & ASSET_SORT_ORDER)
        r.SORT_ORDER = columns.sortOrder ? f4int(columns.sortOrder) : 0;
    if (a & ASSET_ISREADONLY)
        r.ISREADONLY = flag("ISREADONLY");
    if (a & ASSET_ISHIDDEN)
        r.ISHIDDEN = flag("ISHIDDEN");
    if (a & ASSET_HASASAUDIO)
        r.HASASAUDIO = flag("HASASAUDIO");
    if (a & ASSET_HASEMCPROF)
        r.HASEMCPROF = flag("HASEMCPROF");
    if (a & ASSET_ATTRS)
        r.ATTRS = GetInt("ATTRS");
    if (a & ASSET_FTMODIFIED)
        r.FTMODIFIED = date("FTMODIFIED");
    if (a & ASSET_FTCREATED)
        r.FTCREATED = date("FTCREATED");
    if (a & ASSET_FTACCESSED)
        r.FTACCESSED = date("FTACCESSED");
    if (a & ASSET_VORDATE)
        r.VORDATE = date("VORDATE");
    if (a & ASSET_EXIFDATE)
        r.EXIFDATE = date("EXIFDATE");
    if (a & ASSET_LMTSCNCMPL)
        r.LMTSCNCMPL = date("LMTSCNCMPL");
    if (a & ASSET_SIZE)
        r.SIZE = f4double(GetField("SIZE"));
    if (a & ASSET_WIDTH)
        r.WIDTH = GetInt("WIDTH");
    if (a & ASSET_HEIGHT)
        r.HEIGHT = GetInt("HEIGHT");
    if (a & ASSET_BPP)
        r.BPP = GetInt("BPP");
    if (a & ASSET_NUM_PAGES)
        r.NUM_PAGES = GetInt("NUM_PAGES");
    if (a & ASSET_IMAGE_TYPE)
        r.IMAGE_TYPE = GetInt64("IMAGE_TYPE");
    if (a & ASSET_CAPTION)
        r.CAPTION = GetMemo("CAPTION");
    if (a & ASSET_AUTHOR)
        r.AUTHOR = GetMemo("AUTHOR");
    if (a & ASSET_NOTES)
        r.NOTES = GetMemo("NOTES");
    if (a & ASSET_RATING)
        r.RATING = GetInt("RATING");
    if (a & ASSET_HASEXIFSCN)
        r.HASEXIFSCN = flag("HASEXIFSCN");
    if (a & ASSET_RECCREDATE)
        r.RECCREDATE = date("RECCREDATE");
    if (b & ASSET2_TAGGED)
        r.TAGGED = GetInt("TAGGED") == 1 ? 1 : 255;
    if (b & ASSET2_RAWDATE)
        r.RAWDATE = date("RAWDATE");
    if (b & ASSET2_RPP)
        r.RPP = GetMemo("RPP");
    if (b & ASSET2_RPPUSED)
        r.RPPUSED = flag("RPPUSED");
    if (b & ASSET2_ISTHMBROT)
        r.ISTHMBROT = flag("ISTHMBROT");
    if (b & ASSET2_VORDBUPOFF)
        r.VORDBUPOFF = flag("VORDBUPOFF");
    if (b & ASSET2_HASVORDBSC)
        r.HASVORDBSC = flag("HASVORDBSC");
    if (b & ASSET2_IMGEDITED)
        r.IMGEDITED = flag("IMGEDITED");
    if (b & ASSET2_DEVELOPED)
        r.DEVELOPED = flag("DEVELOPED");
    if (b & ASSET2_VORONLINE)
        r.VORONLINE = flag("VORONLINE");
    if (b & ASSET2_RSVDBOOL1)
        r.RSVDBOOL1 = flag("RSVDBOOL1");
    if (b & ASSET2_RSVDBOOL2)
        r.RSVDBOOL2 = flag("RSVDBOOL2");
    if (b & ASSET2_RSVDBOOL3)
        r.RSVDBOOL3 = flag("RSVDBOOL3");
    if (b & ASSET2_RSVDMEMO1)
        r.RSVDMEMO1 = GetMemo("RSVDMEMO1");
    if (b & ASSET2_RSVDINT1)
        r.RSVDINT1 = GetInt("RSVDINT1");
    if (b & ASSET2_RSVDINT2)
        r.RSVDINT2 = GetInt("RSVDINT2");
    if (b & ASSET2_RSVDINT3)
        r.RSVDINT3 = GetInt("RSVDINT3");
    CDBTableManager* manager = GetManager();
    if (a & ASSET_HAS_CATEGORIES)
    {
        int has = 0;
        if (const int status = manager->GetJoinCategoryAssetTable()->IsAssetCategorized(r.ASSET_ID, has);
            status != DB_OK)
            return status;
        r.hasCategories = has;
    }
    if (a & ASSET_HAS_ANNOTATION)
    {
        int has = !GetMemo("CAPTION").IsEmpty() || !GetMemo("AUTHOR").IsEmpty() || !GetMemo("NOTES").IsEmpty();
        if (!has)
        {
            INT64 keywordField = 0;
            if (const int status = manager->GetKeywordFieldID(keywordField); status != DB_OK)
                return status;
            if (const int status = manager->GetLookupValueItemTable()->ValueExists(r.ASSET_ID, keywordField, has);
                status != DB_OK)
                return status;
        }
        r.hasAnnotation = has;
    }
    r.loadedMask[0] |= a & ~DWORD(ASSET_FOLDER_PATH);
    r.loadedMask[1] |= b;
    return DB_OK;
}

int CDBAssetTable::GetRecordByID(INT64 assetID, const DWORD mask[2], const CDBIDVector& fieldIDs,
                                 CDBAssetRec& record, int seek, bool listsLater)
{
    if (seek)
        if (const int found = SeekLiveID(assetID); found != DB_OK)
            return found;
    if (const int status = ReadRecord(record, mask); status != DB_OK)
        return status;
    if (fieldIDs.GetCount() == 0)
        return DB_OK;
    if (!record.fieldValues)
    {
        record.fieldValues = std::make_unique<CDBFieldValueRecMap>();
        CDBFieldSetFieldTable* fields = GetManager()->GetFieldSetFieldTable();
        for (INT64 id : fieldIDs.Ids())
        {
            CDBFieldSetFieldRec field;
            if (fields->GetRecordByID(id, field) != DB_OK)
                continue;
            if (CDBFieldValueBase* value = CDBFieldValueBase::CreateOfKind(field.DATA_TYPE, id))
                if (!record.fieldValues->Add(id, value))
                    delete value;
        }
    }
    return ReadFieldValues(*record.fieldValues, fieldIDs, record.ASSET_ID, listsLater);
}

namespace
{
// A field whose values are rows of the lookup value table.
bool IsListValue(const CDBFieldValueBase& value, const CDBFieldSetFieldRec& field)
{
    return field.FS_TABL_ID == 0 &&
           (value.GetFieldType() == FV_MULTI_LOOKUP || value.GetFieldType() == FV_MULTI_STRING);
}
} // namespace

int CDBAssetTable::ReadListValues(const std::vector<CDBAssetRec*>& records, const CDBIDVector& fieldIDs)
{
    CDBTableManager* manager = GetManager();
    for (INT64 fieldID : fieldIDs.Ids())
    {
        std::vector<INT64> assets;
        std::vector<CDBFieldValueMultiListBase*> values;
        CDBFieldSetFieldRec field;
        bool known = false;
        for (CDBAssetRec* record : records)
        {
            CDBFieldValueBase* value = record && record->fieldValues ? record->fieldValues->Find(fieldID) : nullptr;
            if (!value)
                continue;
            if (!known)
            {
                if (const int status = manager->GetFieldSetFieldTable()->GetRecordByID(fieldID, field);
                    status != DB_OK)
                    return status;
                known = true;
            }
            if (!IsListValue(*value, field))
                break;
            assets.push_back(record->ASSET_ID);
            values.push_back(static_cast<CDBFieldValueMultiListBase*>(value));
        }
        if (assets.empty())
            continue;
        const auto found = [&](std::size_t i, const CDBIDVector& ids) {
            values[i]->SetIDs(ids);
            values[i]->ClearModified();
            values[i]->SetStored(FV_STORED);
        };
        if (const int status = manager->GetLookupValueItemTable()->GetItemIDsOfAssetsField(assets, fieldID, found);
            status != DB_OK)
            return status;
    }
    return DB_OK;
}

// ---- list values -------------------------------------------------------------------------

int CDBAssetTable::AddLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values,
                                   CDBJoinAssetFTSSearchWordTable::NewAssetJoins* known)
{
    if (!values)
        return DB_OK;
    CDBTableManager* manager = GetManager();
    CDBLookupValueItemTable* items = manager->GetLookupValueItemTable();
    int status = DB_OK;
    for (INT64 fieldID : fieldIDs.Ids())
    {
        auto* value = dynamic_cast<CDBFieldValueMultiListBase*>(values->Find(fieldID));
        CDBFieldSetFieldRec field;
        if (!value || (status = manager->GetFieldSetFieldTable()->GetRecordByID(fieldID, field)) != DB_OK)
            break;
        CDBIDVector ids;
        value->GetIDs(ids);
        for (INT64 item : ids.Ids())
        {
            if (!item)
                continue;
            CDBLookupValueItemRec record;
            record.ASSET_ID = assetID;
            record.FLD_SET_ID = fieldID;
            record.LLITEM_ID = item;
            // A new row of this writer, its table held whole: it exists.
            if ((status = items->AddRecord(record, known && known->assetID == assetID)) != DB_OK)
                break;
        }
        if (status == DB_OK && field.DATA_TYPE == FV_MULTI_STRING && field.IS_FULLTXT == kYes)
            for (INT64 item : ids.Ids())
            {
                CString text;
                if ((status = manager->GetLookupListItemTable()->GetItemValue(item, text)) != DB_OK)
                    break;
                CStringList words(10);
                CreateFTSWordList(text, words);
                if ((status = manager->GetJoinAssetFTSWordTable()->AddJoinRecsByAssetID(assetID, words, fieldID,
                                                                                         known)) != DB_OK)
                    break;
            }
        if (status != DB_OK)
            break;
    }
    if (status != DB_OK)
        items->DeleteValuesOfAsset(assetID);
    return status;
}

int CDBAssetTable::UpdateLookupValues(INT64 assetID, const CDBIDVector& fieldIDs, CDBFieldValueRecMap* values)
{
    if (!values)
        return DB_OK;
    CDBTableManager* manager = GetManager();
    CDBLookupValueItemTable* items = manager->GetLookupValueItemTable();
    for (INT64 fieldID : fieldIDs.Ids())
    {
        auto* value = dynamic_cast<CDBFieldValueMultiListBase*>(values->Find(fieldID));
        if (!value || !value->IsModified())
            continue;
        CDBFieldSetFieldRec field;
        if (const int status = manager->GetFieldSetFieldTable()->GetRecordByID(fieldID, field); status != DB_OK)
            return status;
        CDBIDVector ids;
        value->GetIDs(ids);
        int status = ids.GetCount() ? items->SetValuesOfAssetField(assetID, fieldID, ids)
                                    : items->DeleteValuesOfAssetField(assetID, fieldID);
        if (status == DB_OK && field.DATA_TYPE == FV_MULTI_STRING && field.IS_FULLTXT == kYes)
        {
            CDBIDVector source;
            source.Add(fieldID);
            CDBJoinAssetFTSSearchWordTable* joins = manager->GetJoinAssetFTSWordTable();
            status = joins->RemoveJoinRecsByAssetID(assetID, source);
            for (auto it = ids.Ids().begin(); status == DB_OK && it != ids.Ids().end(); ++it)
            {
                CString text;
                if ((status = manager->GetLookupListItemTable()->GetItemValue(*it, text)) != DB_OK)
                    break;
                CStringList words(10);
                CreateFTSWordList(text, words);
                status = joins->AddJoinRecsByAssetID(assetID, words, fieldID);
            }
        }
        if (status != DB_OK)
            return status;
        value->ClearModified();
    }
    return DB_OK;
}

// ---- field values ------------------------------------------------------------------------

int CDBAssetTable::WriteFieldValues(CDBFieldValueRecMap& values, CDBIDVector& deferred, INT64 assetID)
{
    CDBFieldSetFieldTable* fields = GetManager()->GetFieldSetFieldTable();
    for (CDBFieldValueBase* value : values.Items())
    {
        CDBFieldSetFieldRec field;
        if (const int status = fields->GetRecordByID(value->GetFieldID(), field); status != DB_OK)
            return status;
        if (!value->IsModified())
            continue;
        if (field.FS_TABL_ID != 0)
        {
            CDBSubTableBase* side = GetSideTable(field.FS_TABL_ID);
            if (!side)
                return DB_TABLE_NOT_OPEN;
            // The side table's answer is the answer.
            if (const int status = side->WriteFieldValue(assetID, *value, deferred, field); status != DB_OK)
                return status;
            continue;
        }
        if (const int status = WriteValueColumns(*this, *value, field, deferred); status != DB_OK)
            return status;
        value->SetStored(FV_STORED);
    }
    return DB_OK;
}

int CDBAssetTable::ReadFieldValues(CDBFieldValueRecMap& values, const CDBIDVector& fieldIDs, INT64 assetID,
                                   bool listsLater)
{
    CDBFieldSetFieldTable* fields = GetManager()->GetFieldSetFieldTable();
    int result = DB_OK;
    for (INT64 fieldID : fieldIDs.Ids())
    {
        CDBFieldValueBase* value = values.Find(fieldID);
        if (!value)
            continue;
        CDBFieldSetFieldRec field;
        if (const int status = fields->GetRecordByID(fieldID, field); status != DB_OK)
            return status;
        if (field.FS_TABL_ID != 0)
        {
            CDBSubTableBase* side = GetSideTable(field.FS_TABL_ID);
            if (!side)
                return DB_TABLE_NOT_OPEN;
            if (const int status = side->ReadFieldValue(assetID, *value, field); status != DB_OK)
                result = status;
            continue;
        }
        if (listsLater && IsListValue(*value, field))
            continue;
        if (const int status = ReadValueColumns(*this, *value, field, assetID); status != DB_OK)
            result = status;
    }
    return result;
}

// ---- deletion ------------------------------------------------------------------------------

int CDBAssetTable::DeleteSideTableRecords(INT64 assetID)
{
    for (auto& [id, side] : sideTables)
    {
        const int status = side->DeleteRecord(assetID);
        if (status != DB_OK && status != DB_NOT_FOUND)
            return status;
    }
    return DB_OK;
}

int CDBAssetTable::DeleteAssetRecord(INT64 assetID, int notifyValue)
{
    // The Asset row first: a refused lock or a missing row loses no metadata.
    int status = CDBTableBase::DeleteRecord(assetID);
    if (status == DB_OK)
        status = DeleteSideTableRecords(assetID);
    CDBTableManager* manager = GetManager();
    if (status == DB_OK)
        status = manager->GetJoinAssetFTSWordTable()->RemoveJoinRecsByAssetID(assetID, CDBIDVector());
    if (status == DB_OK)
    {
        status = manager->GetJoinActivityAssetTable()->DeleteRecordsForAsset(assetID);
        if (status == DB_NOT_FOUND)
            status = DB_OK;
    }
    if (status == DB_OK)
    {
        status = manager->GetDateInfoTable()->ClearAssetReferences(assetID);
        if (status == DB_OK)
            manager->NotifyChange(NOTIFY_EVERYTHING, notifyValue);
    }
    return status;
}

int CDBAssetTable::RemoveFolderContents(INT64 folderID, int keepFolderEntries, int fullCleanup)
{
    if (!data)
        return NotOpen();
    CDBTableManager* manager = GetManager();
    // The rows first: the removals below move the table.
    std::vector<std::pair<long, INT64>> rows;
    {
        CDBQuery query(data);
        if (const int rc = query.SetFilter("FOLDER_ID = " + std::to_string(folderID) + " .AND. .NOT. DELETED()");
            rc < 0)
            return MapResult(rc);
        int rc = query.Top();
        for (; rc == r4success; rc = query.Next())
            if (!(keepFolderEntries && GetInt64("FILE_TP_ID") == 1))
                rows.emplace_back(d4recNo(data), GetInt64("ASSET_ID"));
        if (rc < 0)
            return MapResult(rc);
    }
    int last = DB_OK;
    for (const auto& [row, assetID] : rows)
    {
        int status = DB_OK;
        if (fullCleanup)
        {
            for (CDBThumbTable* thumbs : manager->GetThumbTables().Items())
            {
                const int removed = thumbs->DeleteByAssetID(assetID);
                if (removed != DB_OK && removed != DB_NOT_FOUND)
                    break;
            }
            manager->GetLookupValueItemTable()->DeleteValuesOfAsset(assetID);
            manager->GetJoinCategoryAssetTable()->DeleteJoinsOfAsset(assetID);
            status = manager->GetJoinSyncDeviceAssetTable()->MarkDeletedForAsset(assetID);
            if (status == DB_NOT_FOUND)
                status = DB_OK;
        }
        if (status == DB_OK)
            DeleteSideTableRecords(assetID);
        int marked = MapResult(d4go(data, row));
        if (marked == DB_OK)
            marked = LockRecord(row);
        if (marked == DB_OK)
        {
            d4delete(data);
            marked = WriteCurrentRecord();
        }
        if (status == DB_OK)
            status = marked;
        if (status == DB_OK)
            status = manager->GetJoinAssetFTSWordTable()->RemoveJoinRecsByAssetID(assetID, CDBIDVector());
        if (status != DB_OK)
            last = status;
    }
    if (last != DB_OK)
    {
        UnlockTable(last);
        return last;
    }
    const int status = UnlockTable(DB_OK);
    if (status == DB_OK)
        manager->NotifyChange(NOTIFY_EVERYTHING, 1);
    return status;
}

// ---- lookups --------------------------------------------------------------------------------

int CDBAssetTable::FindAssetByFolderAndName(INT64 folderID, const CString& name, INT64& assetID)
{
    if (!data)
        return NotOpen();
    if (!SelectTag("NAME_TAG"))
        return DB_NO_TAG;
    // The tag's key: the first 240 bytes of the upper-cased name; rows of
    // that key are then compared by their whole name, exactly.
    std::string key = win32::Utf8Upper(Narrow(name));
    key.resize(kNameKeyWidth, ' ');
    int rc = SeekKey(key);
    for (; rc == r4success; rc = SeekNextKey(key))
        if (!d4deleted(data) && GetInt64("FOLDER_ID") == folderID && GetString("NAME") == name)
        {
            assetID = GetInt64("ASSET_ID");
            return DB_OK;
        }
    return rc < 0 ? MapResult(rc) : DB_NOT_FOUND;
}

int CDBAssetTable::FindRowsByFolderAndName(const std::vector<CDBAssetRec*>& records, std::vector<long>& rows)
{
    rows.assign(records.size(), 0);
    if (!data)
        return NotOpen();
    TAG4* tag = GetTag("NAME_TAG");
    if (!tag)
        return DB_NO_TAG;
    // The keys as the one-name find makes them, in ascending order, each
    // found from where the one before arrived.
    const std::size_t keyLen = std::size_t(t4keyLen(tag));
    ByName& b = byName;
    b.given.clear();
    b.order.clear();
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        std::string key = win32::Utf8Upper(Narrow(records[i]->NAME));
        key.resize(keyLen, ' ');
        b.given += key;
        b.order.push_back(i);
    }
    if (const int rc = SeekSortedKeys(tag, b.given, keyLen, b.order, b.keys, b.found, b.ends); rc < 0)
        return MapResult(rc);
    for (std::size_t k = 0, from = 0; k < b.order.size(); from = b.ends[k++])
    {
        const CDBAssetRec& record = *records[b.order[k]];
        for (std::size_t r = from; r < b.ends[k]; ++r)
        {
            if (const int rc = d4go(data, b.found[r]); rc != r4success)
                return MapResult(rc < 0 ? rc : e4read);
            if (!d4deleted(data) && GetInt64("FOLDER_ID") == record.FOLDER_ID && GetString("NAME") == record.NAME)
            {
                rows[b.order[k]] = b.found[r];
                break;
            }
        }
    }
    return DB_OK;
}

int CDBAssetTable::GoToFoundRow(long row, INT64 folderID)
{
    if (!data)
        return NotOpen();
    if (const int rc = d4go(data, row); rc != r4success)
        return MapResult(rc < 0 ? rc : e4read);
    return !d4deleted(data) && GetInt64("FOLDER_ID") == folderID ? DB_OK : DB_NOT_FOUND;
}

int CDBAssetTable::AssetExists(INT64 assetID) { return SeekLiveID(assetID); }
