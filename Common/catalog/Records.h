// The catalog's row records: one small heap object per row, one member per
// column (named after the column) plus the row's change stamp "TS". Tables
// fill them when reading and take their values when writing; collections
// (Collections.h) own them once added.
//
// Texts are wide (CString) unless a member is marked narrow; IDs are 64-bit
// signed, 0 meaning no row; flag bytes read from 4-wide integer columns hold
// 1 for yes and 255 for no (or unset).
#pragma once

#include "Common/catalog/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"
#include "Platform/xbase/MemoBytes.h"

#include <cstring>
#include <string>
#include <vector>

// ---- date and time values ---------------------------------------------------

// A point in time as a FILETIME count of 100 ns since 1601 (0 = not set);
// compared at whole milliseconds.
struct CDBTimestamp
{
    ULONGLONG value = 0;

    CDBTimestamp() = default;
    CDBTimestamp(const FILETIME& ft) : value((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) {}
    operator FILETIME() const { return FILETIME{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)}; }

    // A SYSTEMTIME of all-zero fields gives 0; an impossible one leaves the value.
    void FromSystemTime(const SYSTEMTIME& st);
    // 0 gives all-zero fields.
    void ToSystemTime(SYSTEMTIME& st) const;
    void SetNow();
    int Compare(const CDBTimestamp& other) const;
    bool IsNull() const { return value / 10000 == 0; }
    void AddDays(DWORD days) { value += ULONGLONG(days) * 864000000000ULL; }
    // "CCYYMMDD hh:mm:ss.mmm" and back.
    std::string ToText() const;
    void FromText(const WCHAR* text);

    bool operator==(const CDBTimestamp& o) const { return Compare(o) == 0; }
    bool operator!=(const CDBTimestamp& o) const { return Compare(o) != 0; }
    bool operator<(const CDBTimestamp& o) const { return Compare(o) < 0; }
    bool operator>(const CDBTimestamp& o) const { return Compare(o) > 0; }
    bool operator<=(const CDBTimestamp& o) const { return Compare(o) <= 0; }
    bool operator>=(const CDBTimestamp& o) const { return Compare(o) >= 0; }
};

// A calendar day: a CDBTimestamp always at 00:00:00.000 (or 0).
struct CDBDate : CDBTimestamp
{
    CDBDate() = default;
    CDBDate(const CDBTimestamp& t) : CDBTimestamp(t) { Normalize(); }
    CDBDate(const FILETIME& ft) : CDBTimestamp(ft) { Normalize(); }
    void FromSystemTime(const SYSTEMTIME& st)
    {
        CDBTimestamp::FromSystemTime(st);
        Normalize();
    }
    void Normalize();
    // "CCYYMMDD" (eight zeros for 0) and back.
    std::string ToText() const;
    void FromText(const WCHAR* text);
};

// A FILETIME as a SYSTEMTIME; the zero FILETIME gives all-zero fields.
void FileTimeToSystemTimeOrZero(const FILETIME& ft, SYSTEMTIME& st);

// ---- folders and roots --------------------------------------------------------

struct CDBFolderRootRec
{
    INT64 FOLD_RT_ID = 0;
    CString NAME;
    CString DISC_ID;
    CString ROOT_TYPE; // "Local", "Remote", "Removable", "ShelfDisc", "Unmarked", "CD/DVD"
    CString SYS_PATH;
    CString VOL_NAME;
    CString FS_TYPE;
    CDBTimestamp TS;

    CDBFolderRootRec() = default;
    CDBFolderRootRec(const CDBFolderRootRec& other) = default;
    CDBFolderRootRec& operator=(const CDBFolderRootRec& other) = default;
    virtual ~CDBFolderRootRec() = default;
    void Assign(const CDBFolderRootRec& other) { *this = other; }
    // "%s\%s" of the root type and the disc ID ("Remote": the name without
    // its first two characters); empty for an unknown kind.
    CString GetRootKey() const;
};

struct CDBFolderRec
{
    INT64 FOLDER_ID = 0;
    INT64 FOLD_RT_ID = 0;
    INT64 PRNT_ID = 0;
    CString NAME;
    int FOLDR_TYPE = 0;
    int SORT = 0;
    BYTE ISSORTREV = 0;
    BYTE IS_EXCLUDE = 0; // 1 = excluded
    int ATTRS = 0;
    CDBTimestamp LASTSCANDT;
    CDBTimestamp LAST_PLUS;
    int GROUPSET = 0;
    BYTE ISGROUPREV = 0;
    int GROUPRES = 0;
    CDBTimestamp TS;

    virtual ~CDBFolderRec() = default;
};

// Roots keyed by FOLD_RT_ID, with a lookup by root key (no case).
class CDBFolderRootList : public CollectionClass<CDBFolderRootRec>
{
public:
    explicit CDBFolderRootList(bool owns = true) : CollectionClass<CDBFolderRootRec>(owns) {}
    CDBFolderRootRec* FindByRootKey(const CString& key);
    // Adds count records laid out from first on; false at the first whose ID
    // is present (that one and the rest are not added).
    virtual bool AddRecords(const CDBFolderRootRec* first, unsigned count);
    // Empties target and appends the "Local" roots (any case) in insertion
    // order: copies when target owns its records, these records otherwise.
    void CopyLocalRoots(RecordVector<CDBFolderRootRec>& target);
};

class CDBFolderTree : public CollectionClass<CDBFolderRec>
{
public:
    CDBFolderTree() : CollectionClass<CDBFolderRec>(true) {}
};

// ---- categories --------------------------------------------------------------

struct CDBCategoryRec
{
    INT64 CAT_ID = 0;
    INT64 CAT_ROOTID = 0;
    INT64 PRNT_ID = 0;
    CString NAME;
    int ATTRIBS = 0;
    int CreateValue = 0; // not stored
    CDBTimestamp TS;

    virtual ~CDBCategoryRec() = default;
};

struct CDBCategoryRootRec
{
    INT64 CAT_ROOTID = 0;
    CString NAME;
    int ICON_ID = 0;
    CDBTimestamp TS;

    virtual ~CDBCategoryRootRec() = default;
};

class CDBCategoryTree : public CollectionClass<CDBCategoryRec>
{
public:
    CDBCategoryTree() : CollectionClass<CDBCategoryRec>(true) {}
};

struct CDBJoinCategoryAssetRec
{
    INT64 ID = 0;
    INT64 ASSET_ID = 0;
    INT64 CAT_ID = 0;
    int SORT_ORDER = 0;
    CDBTimestamp TS;

    virtual ~CDBJoinCategoryAssetRec() = default;
};

// ---- lookup lists --------------------------------------------------------------

struct CDBLookupListRec
{
    INT64 LUL_ID = 0;
    CDBTimestamp TS;
    CString NAME;
    CString KEY_NAME;
    CString VALUE_NAME;
    BYTE IS_KEY_HD = 255;
    BYTE IS_KEY_AT = 255; // 1: keys are the items' own IDs

    virtual ~CDBLookupListRec() = default;
};

struct CDBLookupListItemRec
{
    INT64 LLITEM_ID = 0;
    INT64 LUL_ID = 0;
    CDBTimestamp TS;
    std::string KEY; // narrow (UTF-8), trailing blanks removed on reading
    CString VALUE;

    virtual ~CDBLookupListItemRec() = default;
    static bool LessByValue(const CDBLookupListItemRec* a, const CDBLookupListItemRec* b);
};

struct CDBLookupValueItemRec
{
    INT64 LV_ITEM_ID = 0;
    INT64 FLD_SET_ID = 0;
    INT64 ASSET_ID = 0;
    INT64 LLITEM_ID = 0;
    CDBTimestamp TS;

    virtual ~CDBLookupValueItemRec() = default;
};

// ---- the field-set model ----------------------------------------------------

struct CDBFieldSetDefnRec
{
    INT64 FSD_ID = 0;
    CDBTimestamp TS;
    std::string NAME; // narrow
    int CLIENT_ID = 0;

    virtual ~CDBFieldSetDefnRec() = default;
};

struct CDBFieldSetFieldRec
{
    INT64 FLD_SET_ID = 0;
    INT64 LUL_ID = 0;
    INT64 REL_ID = 0;
    INT64 FS_TABL_ID = 0; // 0: a column of the Asset row
    std::string COL_NAME; // narrow
    CString DISP_NAME;
    CDBTimestamp TS;
    int DATA_TYPE = 0;
    int CLIENT_ID = 0;
    int SIZE = 0;
    int DECIMALS = 0;
    int ATTRS = 0;
    BYTE IS_INDEXED = 255;
    BYTE IS_FULLTXT = 255;

    CDBFieldSetFieldRec() = default;
    CDBFieldSetFieldRec(const CDBFieldSetFieldRec& other) = default;
    CDBFieldSetFieldRec& operator=(const CDBFieldSetFieldRec& other) = default;
    virtual ~CDBFieldSetFieldRec() = default;
};

struct CDBFieldSetTableRec
{
    INT64 FS_TABL_ID = 0;
    CDBTimestamp TS;
    std::string NAME; // narrow

    virtual ~CDBFieldSetTableRec() = default;
};

struct CDBJoinFieldDefnRec
{
    INT64 ID = 0;
    INT64 FLD_SET_ID = 0;
    INT64 FSD_ID = 0;

    virtual ~CDBJoinFieldDefnRec() = default;
};

// Field records found by display name (case counts, not owned) and by field
// ID (the owning index).
template <class T>
class FieldSetFieldCollectionClass : public CollectionClassBase<CString, T>
{
public:
    FieldSetFieldCollectionClass() : CollectionClassBase<CString, T>(false) {}
};

class CDBFieldSetFieldRecStrMap : public FieldSetFieldCollectionClass<CDBFieldSetFieldRec>
{
public:
    ~CDBFieldSetFieldRecStrMap() override { byID.RemoveAll(); }
    // Under the display name, then under the field ID; the first refusal ends it.
    bool Add(const CString& name, CDBFieldSetFieldRec* record) override;
    CDBFieldSetFieldRec* FindByID(INT64 id) const { return byID.Find(id); }
    void RemoveAll()
    {
        byID.RemoveAll();
        FieldSetFieldCollectionClass<CDBFieldSetFieldRec>::RemoveAll();
    }
    CollectionClass<CDBFieldSetFieldRec>& ByID() { return byID; }

private:
    CollectionClass<CDBFieldSetFieldRec> byID{true};
};

// ---- thumbnails, dates, types ---------------------------------------------------

struct CDBThumbDefnRec
{
    INT64 THM_DEF_ID = 0;
    CDBTimestamp TS;
    int WIDTH = 0;
    int HEIGHT = 0;
    int QUALITY = 0;
    int DIB_TYPE = 0;

    virtual ~CDBThumbDefnRec() = default;
};

struct CDBThumbnailRec
{
    INT64 THUMB_ID = 0;
    INT64 definitionID = 0; // the definition of the table the row comes from
    INT64 ASSET_ID = 0;
    CDBTimestamp TS;
    int WIDTH = 0;
    int HEIGHT = 0;
    int QUALITY = 0;
    int CRC = 0;
    int CLR_TRFM = 0;
    BYTE IS_EMBED = 0;

    virtual ~CDBThumbnailRec() = default;
    void SetData(const BYTE* bytes, DWORD length)
    {
        data.resize(bytes ? length : 0);
        if (!data.empty())
            std::memcpy(data.data(), bytes, data.size());
    }
    const BYTE* GetData() const { return data.empty() ? nullptr : data.data(); }
    DWORD GetLength() const { return static_cast<DWORD>(data.size()); }
    void FreeData() { MemoBytes().swap(data); }
    // The bytes for the table's row read to fill in place (emptying keeps
    // their room, and growing them zeroes nothing).
    MemoBytes& DataBuffer() { return data; }

private:
    MemoBytes data; // THUMBNAIL, SIZE bytes
};

struct CDBFileTypeRec
{
    INT64 FILE_TP_ID = 0;
    CString NAME;
    CString EXT_LIST;
    CDBTimestamp TS;

    virtual ~CDBFileTypeRec() = default;
};

struct CDBAssetTypeRec
{
    INT64 ASST_TP_ID = 0;
    CString NAME;
    CString DESCR;
    CDBTimestamp TS;

    virtual ~CDBAssetTypeRec() = default;
};

struct CDBUpdateFileAndImageTypeRec
{
    INT64 oldFileTypeID = 0; // the key
    INT64 newFileTypeID = 0;
    INT64 imageType = 0;

    virtual ~CDBUpdateFileAndImageTypeRec() = default;
};

// ---- configuration --------------------------------------------------------------

struct CDBConfigRec
{
    INT64 CONF_ID = 0;
    int MAJOR_VER = 0;
    int MINOR_VER = 0;
    int PATCH_VER = 0;
    int ATTRS = 0;
    CDBTimestamp BKUP_N_DT; // now at construction
    int BKUP_N_DYS = 120;
    int BKUP_I_CNT = 0;

    CDBConfigRec() { BKUP_N_DT.SetNow(); }
    virtual ~CDBConfigRec() = default;
};

// ---- full-text words -------------------------------------------------------------

struct CDBFTSSearchWordRec
{
    INT64 FTSWORD_ID = 0;
    CDBTimestamp TS;
    CString FTSWORD;

    virtual ~CDBFTSSearchWordRec() = default;
};

struct CDBJoinAssetFTSSearchWordRec
{
    INT64 JAFTS_ID = 0;
    INT64 FTSWORD_ID = 0;
    INT64 ASSET_ID = 0;
    INT64 FLD_SET_ID = 0;
    CDBTimestamp TS;

    virtual ~CDBJoinAssetFTSSearchWordRec() = default;
};

// ---- devices and activities -------------------------------------------------------

struct CDBSyncDeviceRec
{
    INT64 SYNCDEV_ID = 0;
    CString NAME;
    CString DEV_IDENT;
    BYTE IS_PUSH = 255;
    BYTE IS_PULL = 255;
    CString LSYNC_INFO;
    CDBTimestamp TS;

    virtual ~CDBSyncDeviceRec() = default;
    void SetSyncRules(const BYTE* data, DWORD length) { rules.assign(data, data + (data ? length : 0)); }
    const BYTE* GetSyncRules() const { return rules.empty() ? nullptr : rules.data(); }
    DWORD GetSyncRulesSize() const { return static_cast<DWORD>(rules.size()); }

private:
    std::vector<BYTE> rules; // SYNC_RULES, SYNC_RSIZE bytes
};

struct CDBJoinSyncDeviceAssetRec
{
    INT64 ID = 0;
    INT64 SYNCDEV_ID = 0;
    INT64 ASSET_ID = 0;
    BYTE IS_DELETED = 255;
    CString DEVFILEPTH;
    CDBTimestamp DEVFILEDTE;
    CDBTimestamp TS;

    virtual ~CDBJoinSyncDeviceAssetRec() = default;
};

struct CDBActivityRec
{
    INT64 ACT_ID = 0;
    int ACT_TYPE = 0;
    CString DESCR;
    CString ACT_PLUGIN;
    CString ACT_INFO;
    CDBTimestamp TS;

    virtual ~CDBActivityRec() = default;
};

struct CDBJoinActivityAssetRec
{
    INT64 ID = 0;
    INT64 ACT_ID = 0;
    INT64 ASSET_ID = 0;
    CDBTimestamp ACT_DATE;
    CString ACT_INFO;
    CDBTimestamp TS;

    virtual ~CDBJoinActivityAssetRec() = default;
};

// ---- calendar ------------------------------------------------------------------------

struct CDBDateInfoRec
{
    INT64 DATEINFOID = 0;
    CDBDate DATEINFDTE;
    CString DESC;
    INT64 ASSET_ID = 0;
    CDBTimestamp TS;
    DWORD NoThumbnail = 0;
    DWORD IsNew = 1;
    INT64 ThumbAssetID = 0;
    DWORD FromThumbDefn1 = 0;
    DWORD ThumbWidth = 0;
    DWORD ThumbHeight = 0;

    virtual ~CDBDateInfoRec() = default;
    void SetThumbnail(const BYTE* data, DWORD length) { thumbnail.assign(data, data + (data ? length : 0)); }
    void FreeThumbnail() { std::vector<BYTE>().swap(thumbnail); }
    const BYTE* GetThumbnail() const { return thumbnail.empty() ? nullptr : thumbnail.data(); }
    DWORD GetThumbnailSize() const { return static_cast<DWORD>(thumbnail.size()); }

private:
    std::vector<BYTE> thumbnail;
};

class CDBDateInfoRecMapByDate : public CollectionClassBase<CDBDate, CDBDateInfoRec>
{
public:
    CDBDateInfoRecMapByDate() : CollectionClassBase<CDBDate, CDBDateInfoRec>(true) {}
};

// One period of the calendar and the assets dated in it.
struct CDBDateCountRec
{
    CDBTimestamp Day;
    CDBIDVector AssetIDs;

    virtual ~CDBDateCountRec() = default;
};

class CDBDateCountMap : public CollectionClassBase<CDBTimestamp, CDBDateCountRec>
{
public:
    CDBDateCountMap() : CollectionClassBase<CDBTimestamp, CDBDateCountRec>(true) {}
};

// What a DateInfo read attaches: all zero means no thumbnail.
struct DateInfoFillOptions
{
    int wantImage = 0;
    int searchAssets = 0;
    INT64 dateFieldID = 0;
    const INT64* assetTypes = nullptr;
    int assetTypeFlag = 0;
    INT64 secondFieldID = 0;
    int value = 0;
};

// One interval of a date search.
struct CDBDateRangeRec
{
    CDBTimestamp Start;
    CDBTimestamp End;

    CDBDateRangeRec() = default;
    CDBDateRangeRec(const CDBDateRangeRec& other) = default;
    CDBDateRangeRec& operator=(const CDBDateRangeRec& other) = default;
    virtual ~CDBDateRangeRec() = default;
};

// The intervals of a search, keyed 1, 2, 3 ... in order of addition.
class CDBDateRangeArray : public CollectionClassBase<long, CDBDateRangeRec>
{
public:
    CDBDateRangeArray() : CollectionClassBase<long, CDBDateRangeRec>(true) {}
    // Copies of ranges[0 .. count-1] under the keys 1 .. count.
    void AddRanges(const CDBDateRangeRec* ranges, long count);
};

// The IDs a catalog conversion carries from its caller to the converters,
// which give each position its meaning.
struct CDBConverterIDs
{
    enum : int
    {
        COUNT = 20
    };
    INT64 ids[COUNT] = {};

    CDBConverterIDs() = default;
    CDBConverterIDs(const CDBConverterIDs& other) = default;
    CDBConverterIDs& operator=(const CDBConverterIDs& other) = default;
    virtual ~CDBConverterIDs() = default;
};

// ---- backups -------------------------------------------------------------------------

// One asset a restore puts back: its ID and two paths.
struct CDBRestoreAssetRec
{
    INT64 ASSET_ID = 0;
    CString SOURCE_LOC;
    CString TARGET_LOC;
};

struct CDBBackupAssetRec
{
    INT64 ASSET_ID = 0;
    CString SOURCE_LOC;
    CString TARGET_LOC;
    INT64 FOLD_RT_ID = 0;
    INT64 FOLDER_ID = 0;
    INT64 NWASSET_ID = 0;
};

struct CBackupAsset
{
    INT64 ID = 0;
    CString firstPath;
    CString secondPath;
    DWORD flags = 0; // 1 read-only, 2 hidden

    virtual ~CBackupAsset() = default;
};

struct CBackupInfo
{
    CString sourcePath;   // BKR_NAME
    FILETIME time{};      // BKU_DATE
    INT64 rootID = 0;     // BKR_ID
    INT64 unitID = 0;     // BKU_ID
    INT64 spanID = 0;     // BKU_SPAN
    INT64 folderID = 0;
    DWORD options = 0;    // BKR_TYPE
    CString rootFolder;   // BKR_FLDR
    CString backupPath;   // BKR_LOC followed by BKU_LOC
    DWORD isDefault = 0;
    DWORD serial = 0;     // BKU_SRL
    CString label;        // BKU_LBL
    CString documentsFolder;
    CString picturesFolder;
    CString videoFolder;
    CString musicFolder;
    CString desktopFolder;
    DWORD updateNumber = 1;
    DWORD master = 0;
    FILETIME setStart{};

    virtual ~CBackupInfo() = default;
};

// ---- maintenance ----------------------------------------------------------------------

struct CDBOrphanAssetCheckRec
{
    INT64 assetID = 0;
    CString fullPath;
    INT64 rootID = 0;
    int isFolder = 0;

    virtual ~CDBOrphanAssetCheckRec() = default;
};
