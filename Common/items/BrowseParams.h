// The parameter records of browse, scan and search requests.
//
// CBrowseParam says what to show (folders, a catalog query, a folder list)
// and how to present it; CScanParam what a scan must produce; a
// CSingleSearchParam is one search of a multi-search; CCalendarDateRange a
// date interval of a query. The thread variants (CBrowserThreadParam,
// CScanThreadParam) are deep copies that own everything they hold, so the
// caller's record may go as soon as the request has started.
//
// A caller's record does not own the elements of its tables (the caller
// keeps them), except its single searches; a thread variant owns all.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Common/metadata/ColumnInfo.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ScanControl.h"
#include "Platform/win32/Types.h"

#include <vector>

class CBrowseAndScanManager;
class CBrowseScanJob;
class CDataCache;
class CDataManager;
class CVisibleRangeArray;

using METADATA_TAG = int;

// ---- the records the requests carry (as far as they carry them) ----------------------
// A category of the catalog as a request names it: its id and name. The
// catalog's own category object (CCategory, Common/catalog/Category.h, a
// wrapper of its record) is another type; the view filter holds both.
struct CBrowseCategory
{
    INT64 id = 0;
    CWideString name;
};
// One condition of a catalog query.
struct CBrowsePhraseRec
{
    int field = 0;
    int comparison = 0;
    CWideString value;
    // A date condition's bounds (the second for a range); zero: none.
    FILETIME first{};
    FILETIME second{};
};
// An activity condition of a catalog query.
struct CBrowseActivityRec
{
    virtual ~CBrowseActivityRec() = default;
    int activity = 0;
    FILETIME from{};
    FILETIME to{};
};

class CCalendarDateRange
{
public:
    CCalendarDateRange() = default;
    CCalendarDateRange(const CCalendarDateRange&) = default;
    CCalendarDateRange& operator=(const CCalendarDateRange&) = default;
    virtual ~CCalendarDateRange() = default;
    void GetStart(FILETIME& out) const { out = start; }
    void GetEnd(FILETIME& out) const { out = end; }
    void SetStart(const FILETIME& t) { start = t; }
    void SetEnd(const FILETIME& t) { end = t; }

private:
    FILETIME start{};
    FILETIME end{};
};

using CompareCallback = int (*)(const void*, const void*);
using GroupCallback = int (*)(const void*, void*);

// The view description of a file list.
struct FileListViewInfo
{
    FileListViewInfo() = default;
    FileListViewInfo(const FileListViewInfo& other) { CopyFrom(other); }
    FileListViewInfo& operator=(const FileListViewInfo&) = delete;
    // The flags, then the column and line tables element by element, the
    // scalars, then the tag list.
    void CopyFrom(const FileListViewInfo& other);

    int fieldGroups[8] = {};
    ColumnInfoTable columns{true};
    CTilesInfoTable tiles[3]{CTilesInfoTable(true), CTilesInfoTable(true), CTilesInfoTable(true)};
    int propertyFields = 0;
    int stateFields = 0;
    METADATA_TAG sortTag = -1;
    CompareCallback compare1 = nullptr;
    CompareCallback compare2 = nullptr;
    int descending = 0;
    GroupCallback groupCallback = nullptr;
    METADATA_TAG groupTag = -1;
    int groupOption = 0;
    std::vector<METADATA_TAG> filterTags;
};

using VisibleRangeCallback = int (*)(void* context, void* context2, CVisibleRangeArray* ranges);

class CScanParam
{
public:
    // Reads "ExifRotate" of the standard plug-in's settings (1 unless a
    // stored value says 0).
    CScanParam();
    CScanParam(const CScanParam& other);
    CScanParam& operator=(const CScanParam&) = delete;
    virtual ~CScanParam() = default;

    VisibleRangeCallback visibleRangeCallback = nullptr;
    void* visibleRangeContext = nullptr;
    int useEmbeddedThumbnails = 0;
    int folderThumbnails = 0;
    int importExifMetadata = 0;
    int wantThumbnails = 0;
    int reserved = 0;
    int dateMode = 0;
    FILETIME fixedDate{};
    int thumbWidth = 0;
    int thumbHeight = 0;
    int thumbMaxSize = 0;
    CDataCache* thumbnailCache = nullptr;
    FileListViewInfo view;
    HWND requester = nullptr;
    int reserved2 = 0;
    int exifRotate = 1;
    int entryOption = 0;
};

class CScanThreadParam : public CScanParam
{
public:
    // Takes the job's cancel token and scan sink (none without a job).
    CScanThreadParam(const CScanParam& source, CBrowseScanJob* job);
    CBrowseScanJob* job = nullptr;
    CDataManager* owner = nullptr;
    ScanCancelToken cancel;
    IScanSink* sink = nullptr;
};

class CSingleSearchParam
{
public:
    CSingleSearchParam();
    CSingleSearchParam(const CSingleSearchParam& other);
    CSingleSearchParam& operator=(const CSingleSearchParam&) = delete;
    virtual ~CSingleSearchParam() = default;

    CWideString text;
    RecordTable<CWideString> keywords{true};
    RecordTable<INT64> assetIds{true};
    WORD flags = 0;
    INT64 value = 0;
    CDirRefTable scope;
    RecordTable<CBrowseCategory> categories{true};
    RecordTable<CBrowsePhraseRec> phrases{true};
    int required = 0;
};

// CBrowseParam::source: what a browse lists.
enum : int
{
    BROWSE_FOLDERS = 0,
    BROWSE_CATALOG_QUERY = 1,
    BROWSE_FOLDER_LIST = 2,
    BROWSE_STREAMED_QUERY = 3, // a catalog query that streams partial results
};

class CBrowseParam
{
public:
    CBrowseParam();
    CBrowseParam(const CBrowseParam&) = delete;
    CBrowseParam& operator=(const CBrowseParam&) = delete;
    virtual ~CBrowseParam() = default;

    CDirRefTable folders;
    int synchronous = 0;
    int source = BROWSE_FOLDERS;
    int searchMode = 0;
    CDirRefTable scope;
    RecordTable<CBrowseCategory> categories;
    RecordTable<CCalendarDateRange> dateRanges;
    INT64 queryValue = 0;
    RecordTable<CBrowsePhraseRec> phrases;
    RecordTable<CBrowseActivityRec> activities;
    WORD queryFlags = 0;
    int queryKind = 0;
    CWideString text;
    RecordTable<CWideString> keywords;
    RecordTable<INT64> assetIds;
    int queryArg1 = 0;
    int queryArg2 = 0;
    RecordTable<CSingleSearchParam> searches{true};
    CWideString fullText;
    int textOption = 0;
    int recurse = 0;
    int includeArchives = 0;
    int imagesOnly = 0;
    int foldersAndExtensionsOnly = 0;
    int refresh = 0;
    int keepAll = 0;
    int keepShortcutImages = 1;
    FileListViewInfo view;

protected:
    // Makes every table own its elements (the thread variant).
    void OwnAll();
};

class CBrowserThreadParam : public CBrowseParam
{
public:
    // A deep copy of the request; a copy of the scan parameters when given.
    CBrowserThreadParam(CBrowseAndScanManager* manager, const CBrowseParam& request, const CScanParam* scan);
    // An empty block with that source, every table owning.
    CBrowserThreadParam(CBrowseAndScanManager* manager, int source);
    ~CBrowserThreadParam() override;

    CBrowseAndScanManager* manager = nullptr;
    CBrowseScanJob* job = nullptr;
    CScanParam* scanCopy = nullptr;
};
