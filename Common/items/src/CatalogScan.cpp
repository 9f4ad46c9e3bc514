// The catalog scan: the scan kinds that let the catalog compare each file
// with its row before deciding how much work it needs. Files come in the
// order the list shows them (its visible ranges first, asked again after
// every entry) and folders after the files.
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/ScanControl.h"
#include "Common/items/VisibleRanges.h"
#include "Platform/win32/Volumes.h"

#include <set>
#include <vector>

namespace
{
// Entries this close after the first visible one are stored as near-visible.
constexpr int kNearVisibleSpan = 300;
// The catalog's list thumbnail (definition 2).
constexpr int kListThumbnail = 2;
// Drive types whose files are compared even outside a catalogued folder.
constexpr UINT kRemovableDrive = 2;

CDataManager* ScanOwner(const CScanThreadParam* p) { return p->owner ? p->owner : p->sink->GetOwner(); }

UINT DriveTypeOf(const CWideString& path)
{
    WCHAR volume[MAX_PATH * 2 + 1] = {};
    if (!path.GetText() || !GetVolumePathNameW(path.GetText(), volume, MAX_PATH * 2))
        return DRIVE_UNKNOWN;
    return GetDriveTypeW(volume);
}

// The walk over the job's entries: the visit position, what is done, and
// the list's visible ranges.
class CatalogWalk
{
public:
    CatalogWalk(CScanThreadParam* p, std::vector<DirEntryRefCountPtr> listed)
        : param(p), entries(std::move(listed)), n(int(entries.size())), folder(entries.size(), false)
    {
        std::set<LONG> unique, uniqueFolders;
        for (int i = 0; i < n; ++i)
        {
            if (entries[size_t(i)].IsNull())
                continue;
            const LONG id = entries[size_t(i)]->GetUniqueID();
            folder[size_t(i)] = entries[size_t(i)]->IsFolder(FALSE, FALSE, TRUE) != FALSE;
            unique.insert(id);
            if (folder[size_t(i)])
                uniqueFolders.insert(id);
        }
        total = int(unique.size());
        filesLeft = total - int(uniqueFolders.size());
        ranges.Add(Range_Tag{0, n - 1});
        for (int i = 0; i < n; ++i)
            if (!entries[size_t(i)].IsNull() && !folder[size_t(i)])
            {
                position = i;
                break;
            }
    }

    bool Over() const { return int(done.size()) >= total || param->cancel.Cancelled() || ended; }
    int Position() const { return position; }
    int FirstVisible() const { return ranges.GetSize() ? ranges.GetAt(0).first : 0; }
    const DirEntryRefCountPtr& At(int i) const { return entries[size_t(i)]; }
    bool IsDone(const DirEntryRefCountPtr& e) const { return e.IsNull() || done.count(e->GetUniqueID()) > 0; }
    void MarkDone(int i)
    {
        const DirEntryRefCountPtr& e = entries[size_t(i)];
        if (e.IsNull() || !done.insert(e->GetUniqueID()).second)
            return;
        if (!folder[size_t(i)])
            --filesLeft;
    }

    // Moves to the next entry to visit: the first visible one after the
    // list reported new ranges, else the next one within the ranges
    // (wrapping); while two or more files are left, past empty slots,
    // entries already done and folders. Every skip moves on, and at most n
    // of them are made.
    void Advance()
    {
        if (Over())
            return;
        const bool before = filesLeft >= 2;
        if (param->visibleRangeCallback)
        {
            CVisibleRangeArray reported;
            if (param->visibleRangeCallback(param->visibleRangeContext, param->requester, &reported) &&
                reported.GetSize() > 0)
            {
                ranges = reported;
                rangeIndex = 0;
                position = ranges.GetAt(0).first;
                if (position < 0 || position >= n)
                    ended = true;
                return;
            }
        }
        Step();
        if (!before)
            return;
        for (int skipped = 0; skipped < n; ++skipped)
        {
            const DirEntryRefCountPtr& e = entries[size_t(position)];
            if (!e.IsNull() && !folder[size_t(position)] && !IsDone(e))
                return;
            Step();
        }
    }

    // After a step that found nothing to do (an empty slot or an entry
    // already done): the next entry not done yet in list order, so that a
    // walk whose ranges keep pointing at done entries still ends.
    void SkipToUndone()
    {
        for (int k = 0; k < n; ++k)
        {
            const int i = (position + k) % n;
            if (!IsDone(entries[size_t(i)]))
            {
                position = i;
                return;
            }
        }
        ended = true;
    }

private:
    void Step()
    {
        ranges.Advance(position, rangeIndex);
        if (position >= n || position < 0)
            position = ((position % n) + n) % n;
    }

    CScanThreadParam* param;
    std::vector<DirEntryRefCountPtr> entries;
    int n;
    std::vector<bool> folder;
    std::set<LONG> done;
    int total = 0;
    int filesLeft = 0;
    CVisibleRangeArray ranges;
    int rangeIndex = 0;
    int position = 0;
    bool ended = false;
};

// What one catalog comparison decided.
struct StepResult
{
    bool needsUpdate = false;
    bool noRefine = false;      // the stored preview was too small: no refining of the quick one
    bool notCatalogued = false; // the entry state of a file the catalog does not know
    bool storedThumbnail = false;
    bool previewOnly = false;      // a camera file shown by its whole picture, not developed now
    bool developedPicture = false; // a camera file shown by its developed output
};

// What the walk knows of an entry when it compares it.
struct StepInput
{
    bool want = false;   // a thumbnail is wanted
    bool quick = false;  // the embedded thumbnail may do
    bool rotate = false; // rotation by the EXIF orientation
    bool developCandidate = false;
    int parentKind = 0; // the folder kind of the entry's folder
};

// Folder kinds the steps tell apart.
constexpr int kFileSystemFolderKind = 2;
constexpr int kNoMetadataFolderKind = 3; // its files' metadata are not imported

// Whether the row's last-scan date is the file's last-write time; true
// when the file could not be read.
bool FileUnchanged(CAsset* asset, bool readable)
{
    if (!readable)
        return true;
    asset->Lock();
    const CEntryAssetRec& row = *asset->GetRecord();
    const bool unchanged = row.IsKnown(AssetColumn::LastScan) && SameDate(row.modified, row.lastScan);
    asset->Unlock();
    return unchanged;
}

// The catalog's comparison of one file with its row, and what the scan-info
// bits it answers mean for the walk.
StepResult CatalogStep(const DirEntryRefCountPtr& e, CScanThreadParam* p, int kind, const StepInput& in,
                       DWORD* flagWord)
{
    StepResult r;
    CAsset* asset = e->GetAsset();
    CDataManager* owner = ScanOwner(p);
    if (!asset || !owner)
    {
        r.needsUpdate = true;
        return r;
    }
    // The row is filled outside its lock: the folder id and the file facts
    // ask the entries and the disk.
    asset->GetFileTypeID();
    asset->GetFolderID();
    const bool readable = asset->RefreshFromDisk();
    const bool query = kind == SCAN_CATALOG_QUERY;
    if (query && in.parentKind == kFileSystemFolderKind && readable)
    {
        // A catalog query's file on disk whose last-write time moved since
        // its row's last scan needs its pass without asking the catalog; a
        // row that holds no last-scan date is left to the catalog.
        asset->Lock();
        const CEntryAssetRec& row = *asset->GetRecord();
        const bool moved = row.IsKnown(AssetColumn::LastScan) && !SameDate(row.modified, row.lastScan);
        asset->Unlock();
        if (moved)
        {
            r.needsUpdate = true;
            return r;
        }
    }
    if (query && in.developCandidate && !e->HasDevelopedOutput(e->HasDecoderForExtension()))
    {
        // A query's camera file without developed output shows the
        // catalog's stored thumbnail.
        r.storedThumbnail = true;
        return r;
    }
    if (asset->IsCatalogVetoed())
    {
        // No catalog for this file: the scans of folders scan it unless its
        // date is the one its row already holds; a query's has nothing to do.
        if (!query)
            r.needsUpdate = !FileUnchanged(asset, readable);
        return r;
    }
    // Kinds 1 and 3 read the image type and the tag with the comparison;
    // a catalog query's entries have their columns already.
    DWORD mask[2] = {0, 0};
    if (!query)
    {
        mask[0] = AssetColumn::ImageType;
        mask[1] = AssetColumn2::Tagged;
        if (in.developCandidate)
            mask[1] |= AssetColumn2::RawDate | AssetColumn2::RppUsed;
    }
    // A query's files in a folder whose metadata is not imported are
    // compared without it.
    const bool noMetadata = query && in.parentKind == kNoMetadataFolderKind;
    CatalogScanCheck check;
    check.checkThumbnails = in.want ? 1 : 0;
    check.checkFirstThumbnail = in.quick ? 1 : 0;
    check.requireExifScanned = noMetadata ? 0 : p->importExifMetadata;
    check.requireEmbeddedData = noMetadata ? 0 : p->entryOption;
    check.thumbWidth = p->thumbWidth;
    check.thumbHeight = p->thumbHeight;
    check.rotationApplied = in.rotate ? 1 : 0;
    WORD bits = 0;
    asset->Lock();
    const BOOL answered = owner->GetScanInfo(*asset->GetRecord(), mask, {}, check, &bits);
    asset->Unlock();
    if (!answered)
    {
        r.needsUpdate = true; // a failed comparison: the file gets its full pass
        return r;
    }
    // A query's file is not scanned for being unknown to the catalog: its
    // row came from the catalog.
    const DWORD againBits = query ? CATALOG_SCAN_AGAIN : (CATALOG_SCAN_AGAIN | CATALOG_SCAN_NOT_CATALOGUED);
    const bool again = (bits & againBits) != 0;
    const bool tooSmall = (bits & CATALOG_SCAN_THUMB1_TOO_SMALL) != 0;
    if (in.developCandidate && in.want)
    {
        // A camera file is shown by its whole picture while it has to be
        // read again (or, scanning folders, has no developed output), else
        // by that output when the stored preview is too small.
        if (again || (!query && !e->HasDevelopedOutput(e->HasDecoderForExtension())))
            r.previewOnly = true;
        else
            r.developedPicture = tooSmall;
    }
    r.needsUpdate = again || (tooSmall && !in.developCandidate);
    r.noRefine = tooSmall;
    r.notCatalogued = !query && (bits & CATALOG_SCAN_NOT_CATALOGUED) != 0;
    r.storedThumbnail = (bits & CATALOG_SCAN_THUMB2_NOT_EXACT) != 0;
    if (!r.needsUpdate && ((bits & CATALOG_SCAN_THUMB2_EMBEDDED) ||
                           (e->UsesCatalogData() && (bits & CATALOG_SCAN_THUMB1_EMBEDDED))))
        *flagWord |= 1;
    return r;
}

// After a full pass: the file's date becomes its row's last-scan date and
// the row is written, added when the file is new to the catalog.
void RecordScanned(const DirEntryRefCountPtr& e)
{
    CAsset* asset = e->GetAsset();
    if (!asset || !asset->RefreshFromDisk())
        return;
    asset->CopyModifiedToLastScan();
    if (asset->GetAssetID(/*mode=*/2) != 0)
        asset->Sync(/*addIfMissing=*/true, /*replaceMetadata=*/false);
}

// A file that needs no work may still have a companion changed since its
// row's last scan: the companion is compared with its own row and, when it
// changed, scanned and recorded.
void CompanionStep(const DirEntryRefCountPtr& e, CScanThreadParam* p, bool rotate)
{
    if (!e->HasXmpSidecar(FALSE) || e->IsXmpFile())
        return;
    const DirEntryRefCountPtr sidecar = e->GetXmpSidecarEntry(FALSE);
    if (sidecar.IsNull())
        return;
    DWORD unused = 0;
    const StepResult step = CatalogStep(sidecar, p, SCAN_CATALOG, StepInput{.rotate = rotate}, &unused);
    if (!step.needsUpdate || p->cancel.Cancelled())
        return;
    if (ScanEntry(sidecar, p, /*entryState=*/0, /*nearVisible=*/1, /*noRefine=*/0, /*quickOpen=*/0,
                  /*decodeOnly=*/0, /*developedState=*/0, /*flagWord=*/nullptr))
        RecordScanned(sidecar);
}

// The catalog's stored list thumbnail into the cache; false without one.
bool StoreCatalogThumbnail(const DirEntryRefCountPtr& e, CScanThreadParam* p, int nearVisible)
{
    CAsset* asset = e->GetAsset();
    CDataManager* owner = ScanOwner(p);
    if (!asset || !owner || !p->thumbnailCache)
        return false;
    CDIBPtr stored;
    const INT64 assetId = asset->GetAssetID();
    const CWideString name = asset->GetName();
    if (!owner->GetCatalogThumbnail(assetId, assetId ? 0 : asset->GetFolderID(), name.GetText(), kListThumbnail,
                                    stored) ||
        stored.IsNull())
        return false;
    p->thumbnailCache->StorePicture(p->job, e, stored, p->thumbWidth, p->thumbHeight, p->thumbMaxSize,
                                    e->UsesCatalogData() != FALSE, p->sink->GetFastListing(), nearVisible);
    return true;
}
} // namespace

int CatalogScan(CScanThreadParam* param, int kind)
{
    IScanSink* sink = param->sink;
    CDataManager* owner = sink ? ScanOwner(param) : nullptr;
    // Without a catalog there is no row to compare a file with: every file
    // takes the full first pass of the folder scan.
    if (!owner || !owner->HasCatalog())
        return sink ? ScanPass(param) : 1;
    const int n = sink->GetEntryCount();
    std::vector<DirEntryRefCountPtr> listed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        listed[size_t(i)] = sink->GetEntryAt(i);
    CatalogWalk walk(param, listed);
    std::vector<DWORD> flags(size_t(n), 0);
    std::vector<DirEntryRefCountPtr> worked(static_cast<size_t>(n));
    int marked = 0;
    while (n > 0 && !walk.Over())
    {
        const int at = walk.Position();
        const DirEntryRefCountPtr& entry = walk.At(at);
        if (walk.IsDone(entry))
        {
            walk.SkipToUndone();
            continue;
        }
        DirEntryRefCountPtr e = entry;
        bool work = true;
        if (e->IsShortcut())
        {
            DirEntryRefCountPtr target;
            e->GetShortcutTarget(target, FALSE, FALSE);
            if (target.IsNull())
                work = false;
            else
                e = target;
        }
        DirEntryRefCountPtr parent;
        if (work)
        {
            e->GetParent(parent, FALSE);
            work = !parent.IsNull();
        }
        // A camera file in an archive (1) or a file-system folder (2) is a
        // develop candidate when the scan asks for them.
        const int parentKind = work ? parent->GetFolderKind() : 0;
        const bool developCandidate =
            work && param->reserved2 && (parentKind == 1 || parentKind == 2) && e->IsRaw();
        if (work)
        {
            INT64 folderId = 0;
            parent->GetCatalogFolderID(&folderId, TRUE);
            const UINT drive = DriveTypeOf(e->GetPath(FALSE));
            work = folderId != 0 || drive == kRemovableDrive || drive == DRIVE_CDROM;
        }
        if (work && !param->cancel.Cancelled())
        {
            const bool isFolder = e->IsFolder(TRUE, FALSE, TRUE) != FALSE;
            const bool want = param->wantThumbnails && (isFolder || e->HasDecoderForExtension() || e->IsRaw());
            const bool quick = param->useEmbeddedThumbnails && e->UsesCatalogData();
            const bool rotate = param->exifRotate || e->IsRaw();
            const int stepKind = e->IsOnOfflineMedia() ? SCAN_CATALOG_QUERY : kind;
            const int nearVisible = at < walk.FirstVisible() + kNearVisibleSpan ? 1 : 0;
            const StepResult step = CatalogStep(e, param, stepKind,
                                                StepInput{.want = want,
                                                          .quick = quick,
                                                          .rotate = rotate,
                                                          .developCandidate = developCandidate,
                                                          .parentKind = parentKind},
                                                &flags[size_t(at)]);
            if (!param->cancel.Cancelled())
            {
                if (!step.needsUpdate)
                    CompanionStep(e, param, rotate);
                if (step.needsUpdate)
                {
                    const int state = ComputeEntryState(e, e->HasDecoderForExtension(), owner);
                    const int quickOpen = sink->GetFastListing() && !e->IsOnOfflineMedia() ? 1 : 0;
                    if (ScanEntry(e, param, step.notCatalogued ? 1 : 0, nearVisible, step.noRefine ? 1 : 0, quickOpen,
                                  /*decodeOnly=*/step.previewOnly ? 1 : 0, state, &flags[size_t(at)]))
                        RecordScanned(e);
                    ScanXmpSidecar(e, param);
                }
                else if (step.previewOnly)
                    PreviewThumbnail(e, param, nearVisible);
                else if (step.developedPicture)
                    DevelopedThumbnail(e, param, nearVisible);
                else if (step.storedThumbnail && !StoreCatalogThumbnail(e, param, nearVisible))
                    ScanEntry(e, param, 0, nearVisible, 0, 0, 0, 0, &flags[size_t(at)]);
            }
        }
        sink->ReportEntryDone(entry);
        if (flags[size_t(at)])
        {
            worked[size_t(at)] = e;
            ++marked;
        }
        walk.MarkDone(at);
        walk.Advance();
    }
    // Second pass: the full thumbnails, visible entries first.
    const bool thumbnailsOn = owner->GetThumbnailOption() != FALSE;
    if (thumbnailsOn && marked > 0 && sink->GetDeliveryMode() == DELIVER_ENTRY_ID && !param->cancel.Cancelled())
    {
        sink->PostThumbnailPassStart(marked);
        int done = 0;
        const int first = walk.FirstVisible() >= 0 && walk.FirstVisible() < n ? walk.FirstVisible() : 0;
        for (int k = 0; k < n && done < marked && !param->cancel.Cancelled(); ++k)
        {
            const int i = (first + k) % n;
            if (!(flags[size_t(i)] & 1) || worked[size_t(i)].IsNull())
                continue;
            MakeThumbnail(worked[size_t(i)], param, i < first + kNearVisibleSpan ? 1 : 0, /*preferQuick=*/1);
            sink->ReportThumbnailDone(worked[size_t(i)], done, marked);
            flags[size_t(i)] = 0;
            ++done;
        }
    }
    return 1;
}
