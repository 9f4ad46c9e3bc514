/*
 * Builds the parameter objects that browses and scans run on, mostly by copying a caller's
 * settings. A CBrowserThreadParam duplicates a CBrowseParam field by field, fills its view through
 * FileListViewInfo::CopyFrom and keeps its own CScanParam copy until it is destroyed. A
 * CScanThreadParam adds the job's cancel token and sink to such a scan copy. The copying is
 * written out by hand, so a field added to one of these types must be added here too, or copies
 * keep its default.
 */
#include "Common/items/BrowseParams.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Platform/win32/WideString.h"

#include "Platform/win32/Registry.h"

void FileListViewInfo::CopyFrom(const FileListViewInfo& other)
{
    for (int i = 0; i < 8; ++i)
        fieldGroups[i] = other.fieldGroups[i];
    columns.CopyElementsFrom(other.columns);
    for (int t = 0; t < 3; ++t)
        tiles[t].CopyElementsFrom(other.tiles[t]);
    propertyFields = other.propertyFields;
    stateFields = other.stateFields;
    sortTag = other.sortTag;
    compare1 = other.compare1;
    compare2 = other.compare2;
    descending = other.descending;
    groupCallback = other.groupCallback;
    groupTag = other.groupTag;
    groupOption = other.groupOption;
    // The filter tags are appended while the other plain fields are overwritten, so a target that
    // already has tags keeps them in front of the copied ones.
    filterTags.insert(filterTags.end(), other.filterTags.begin(), other.filterTags.end());
}

CScanParam::CScanParam()
{
    HKEY key = nullptr;
    // This call creates the key when it is absent. A new key holds no value, so the query below
    // fails and exifRotate keeps its initial setting.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", 0, nullptr, 0, KEY_READ,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExW(key, u"ExifRotate", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
            ERROR_SUCCESS)
            exifRotate = value != 0 ? 1 : 0;
        RegCloseKey(key);
    }
}

// A copy takes exifRotate from its source and does not read the registry again.
CScanParam::CScanParam(const CScanParam& o)
    : visibleRangeCallback(o.visibleRangeCallback), visibleRangeContext(o.visibleRangeContext),
      useEmbeddedThumbnails(o.useEmbeddedThumbnails), folderThumbnails(o.folderThumbnails),
      importExifMetadata(o.importExifMetadata), wantThumbnails(o.wantThumbnails), reserved(o.reserved),
      dateMode(o.dateMode), fixedDate(o.fixedDate), thumbWidth(o.thumbWidth), thumbHeight(o.thumbHeight),
      thumbMaxSize(o.thumbMaxSize), thumbnailCache(o.thumbnailCache), view(o.view), requester(o.requester),
      reserved2(o.reserved2), exifRotate(o.exifRotate), entryOption(o.entryOption)
{
}

CScanThreadParam::CScanThreadParam(const CScanParam& source, CBrowseScanJob* job)
    : CScanParam(source), job(job)
{
    // Without a job, cancel and sink keep their initial values.
    if (job)
    {
        cancel = job->GetCancelToken();
        sink = job->GetScanSink();
    }
}

CSingleSearchParam::CSingleSearchParam() = default;

CSingleSearchParam::CSingleSearchParam(const CSingleSearchParam& o)
    : text(o.text), flags(o.flags), value(o.value), scope(o.scope), required(o.required)
{
    keywords.CopyElementsFrom(o.keywords);
    assetIds.CopyElementsFrom(o.assetIds);
    categories.CopyElementsFrom(o.categories);
    phrases.CopyElementsFrom(o.phrases);
}

CBrowseParam::CBrowseParam() = default;

// folders and scope are not among the tables switched to owning their items.
void CBrowseParam::OwnAll()
{
    categories.SetOwnsItems(1);
    dateRanges.SetOwnsItems(1);
    phrases.SetOwnsItems(1);
    activities.SetOwnsItems(1);
    keywords.SetOwnsItems(1);
    assetIds.SetOwnsItems(1);
    searches.SetOwnsItems(1);
}

// The job is not set here, yet the catalog browse functions dereference it, so it must be assigned
// before the browse runs.
CBrowserThreadParam::CBrowserThreadParam(CBrowseAndScanManager* manager, const CBrowseParam& r, const CScanParam* scan)
    : manager(manager)
{
    OwnAll();
    for (int i = 0; i < r.folders.GetCount(); ++i)
        folders.Add(r.folders.GetAt(i));
    synchronous = r.synchronous;
    source = r.source;
    searchMode = r.searchMode;
    for (int i = 0; i < r.scope.GetCount(); ++i)
        scope.Add(r.scope.GetAt(i));
    categories.CopyElementsFrom(r.categories);
    dateRanges.CopyElementsFrom(r.dateRanges);
    queryValue = r.queryValue;
    phrases.CopyElementsFrom(r.phrases);
    // The records are allocated here and belong to this table, which OwnAll has already made an
    // owning one.
    for (int i = 0; i < r.activities.GetCount(); ++i)
        activities.Add(new CBrowseActivityRec(*r.activities.GetAt(i)));
    queryFlags = r.queryFlags;
    queryKind = r.queryKind;
    text = r.text;
    keywords.CopyElementsFrom(r.keywords);
    assetIds.CopyElementsFrom(r.assetIds);
    queryArg1 = r.queryArg1;
    queryArg2 = r.queryArg2;
    searches.CopyElementsFrom(r.searches);
    fullText = r.fullText;
    textOption = r.textOption;
    recurse = r.recurse;
    includeArchives = r.includeArchives;
    imagesOnly = r.imagesOnly;
    foldersAndExtensionsOnly = r.foldersAndExtensionsOnly;
    refresh = r.refresh;
    keepAll = r.keepAll;
    keepShortcutImages = r.keepShortcutImages;
    view.CopyFrom(r.view);
    if (scan)
        scanCopy = new CScanParam(*scan);
}

CBrowserThreadParam::CBrowserThreadParam(CBrowseAndScanManager* manager, int source) : manager(manager)
{
    OwnAll();
    this->source = source;
}

CBrowserThreadParam::~CBrowserThreadParam() { delete scanCopy; }
