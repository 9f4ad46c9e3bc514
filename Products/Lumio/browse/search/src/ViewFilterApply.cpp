/*
 * Decides which directory entries a view shows and puts the accepted ones into a group table or a
 * list. ApplyParallel and RegroupEntries describe their work in a ChunkJob; RunChunked splits the
 * index range between worker threads and the calling thread, and each range ends in FilterChunk or
 * RegroupChunk, which add to one shared group table. FilterByFileType is the single-threaded way
 * from list to list, and it also separates out the companion files. Options are read into a
 * ViewFilterSettings before ranges start, so the workers use copies. The folder layer enters
 * through the callback table that InstallViewFilterCallbacks hands over.
 */
#include "Products/Lumio/browse/search/ViewFilterApply.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/items/SelectionProperties.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/FileMapping.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/search/ViewFilter.h"

#include <algorithm>
#include <optional>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr int kReadWhenNeeded = 1;
constexpr int kFromRow = 0;
constexpr DWORD kAllColumns = 0xFFFFFFFFu;

std::mutex& HooksLock()
{
    static std::mutex lock;
    return lock;
}
ChunkRunHooks& Hooks()
{
    static ChunkRunHooks hooks;
    return hooks;
}
// Returns a copy, so the lock is free again before a hook is called; a hook run under it could not
// call SetChunkRunHooksForTests without blocking itself.
ChunkRunHooks CurrentHooks()
{
    std::lock_guard<std::mutex> hold(HooksLock());
    return Hooks();
}

// One entry under test and the entry its shortcut leads to (itself when it
// is none), resolved once: every copy of an entry's handle takes the
// entries' one shared lock, which the chunk workers would queue on.
struct Tested
{
    // Keeps a reference to the caller's handle, which must be non-null and outlive this object.
    // `followed` is a bare pointer, kept valid by `target` or by that handle.
    explicit Tested(const DirEntryRefCountPtr& entry) : entry(entry)
    {
        // ResolveShortcut gives back the same entry when no target is found; `target` then stays
        // empty and the tests look at the shortcut itself.
        if (entry->IsShortcut())
            if (DirEntryRefCountPtr resolved = ResolveShortcut(entry); resolved.Get() != entry.Get())
                target.emplace(std::move(resolved));
        followed = target ? target->Get() : entry.Get();
    }
    const DirEntryRefCountPtr& entry;
    std::optional<DirEntryRefCountPtr> target;
    CDirEntry* followed = nullptr;
};

// ---- the entry tests (each on the shortcut's target where the design says so) ----
bool Hidden(const Tested& t) { return t.followed->IsHidden(kReadWhenNeeded) != 0; }
bool IsFolderKind(const Tested& t)
{
    return t.entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/TRUE) != 0;
}
bool IsArchive(const Tested& t) { return t.followed->IsArchiveFile() != 0; }
bool IsMedia(const Tested& t) { return selectionproperties::IsMedia(*t.followed) != 0; }
bool IsPicture(const Tested& t) { return t.entry->IsImage() != 0; }
// A failed read counts as untagged, so such an entry stays under kQuickFilterUntagged and goes
// under kQuickFilterTagged.
bool IsTagged(const Tested& t)
{
    BOOL tagged = FALSE;
    return t.followed->GetFlagField24(&tagged, kFromRow) && tagged;
}
// An entry without an asset, or whose categories cannot be read, counts as uncategorized.
bool IsCategorized(const Tested& t)
{
    CAsset* asset = t.followed->GetAsset();
    MetadataValue value;
    std::vector<MetadataCategoryEntry> assigned;
    return asset && asset->GetCategories(value) && value.GetCategories(assigned) && !assigned.empty();
}
// Compares what follows the last dot, ignoring case, so `extension` is given without one: "A.THM"
// matches u"thm", "a.thm.jpg" does not, and a name without a dot matches nothing.
bool HasExtension(const DirEntryRefCountPtr& entry, const char16_t* extension)
{
    const CWideString name = entry->GetFileName();
    const std::u16string text = name.GetText() ? name.GetText() : u"";
    const size_t dot = text.find_last_of(u'.');
    return dot != std::u16string::npos && _wcsicmp(text.c_str() + dot + 1, extension) == 0;
}

// The calendar-only test: pictures that are no archives, hidden ones only
// when shown.
bool PassesCalendarOnly(const ViewFilterSettings& s, const Tested& entry)
{
    return IsPicture(entry) && !IsArchive(entry) && (s.showHiddenFiles || !Hidden(entry));
}

bool DroppedByQuickFilter(const ViewFilterSettings& s, const Tested& entry)
{
    switch (s.viewByRating)
    {
    case kQuickFilterTagged:
        return !IsTagged(entry);
    case kQuickFilterUntagged:
        return IsTagged(entry);
    case kQuickFilterUncategorized:
        return IsCategorized(entry);
    default:
        return false;
    }
}

// Whether one entry passes the chunk filter's type test.
bool PassesChunkTest(const ViewFilterSettings& s, const Tested& tested)
{
    const DirEntryRefCountPtr& entry = tested.entry;
    // The first three branches set `passed` and go on to the companion checks at the end; the last
    // branch returns its own answer. Calendar-only comes first and so overrides showAllFiles.
    bool passed = false;
    if (s.calendarOnly)
        passed = PassesCalendarOnly(s, tested);
    else if (s.showAllFiles && s.showHiddenFiles)
        passed = true;
    else if (s.showAllFiles)
        passed = !Hidden(tested);
    else
    {
        if (!s.showHiddenFiles && Hidden(tested))
            return false;
        // Accepted here before the extension is looked at: with showFolders on, a folder named
        // "x.thm" passes even if showThmFiles is off.
        if ((s.showFolders && IsFolderKind(tested)) || (s.showArchiveFiles && IsArchive(tested)) ||
            (s.showMediaFiles && IsMedia(tested)))
            return true;
        // Media and archives are excluded again because their own option may be off; without this,
        // an entry that is both picture and media would come in through showImageFiles.
        if (s.showImageFiles && IsPicture(tested) && !IsMedia(tested) && !IsArchive(tested))
            return s.showThmFiles || !HasExtension(entry, u"thm");
        return s.showXmpFiles && HasExtension(entry, u"xmp");
    }
    if (!passed)
        return false;
    // Reached by calendar-only and show-all entries, for which the two companion options still
    // count.
    if (!s.showThmFiles && HasExtension(entry, u"thm"))
        return false;
    return s.showXmpFiles || !HasExtension(entry, u"xmp");
}

// One worker's range and the semaphore it releases when done.
struct ChunkJob
{
    ViewFilterSettings settings;
    // Borrowed, like `entries`: RunChunked does not return before its started workers are done, so
    // the caller's tables outlive the job.
    CGroupTable* groups = nullptr;
    const CDirRefTable* entries = nullptr;
    // The range is half open: `first` belongs to it, `end` does not.
    int first = 0;
    int end = 0;
    BOOL loadCatalogInfo = FALSE;
    // Created and closed by RunChunked; the worker just releases it.
    HANDLE done = nullptr;
    bool regroup = false;
    CWhenZero<unsigned char>* workers = nullptr;
};

void RegroupChunk(CGroupTable* groups, const CDirRefTable& entries, int first, int end)
{
    // A negative field means there is no value to load ahead, and the entries are added straight
    // away.
    const int tag = groups->GetGroupField();
    for (int i = first; i < end; ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (tag >= 0)
        {
            // The grouping value in memory, so that the sort reads no file.
            MetadataValue scratch;
            entry->GetMetadataValue(tag, scratch, /*loadPolicy=*/0, /*followMode=*/1);
        }
        groups->AddEntry(entry);
    }
}

void RunRange(const ChunkJob& job, bool onWorker)
{
    if (const ChunkRunHooks hooks = CurrentHooks(); hooks.ranRange)
        hooks.ranRange(job.first, job.end, onWorker);
    if (job.regroup)
        RegroupChunk(job.groups, *job.entries, job.first, job.end);
    else
        FilterChunk(job.settings, job.groups, *job.entries, job.first, job.end, job.loadCatalogInfo);
}

// Owns the block from here on and frees it itself.
unsigned ChunkWorker(void* block)
{
    std::unique_ptr<ChunkJob> job(static_cast<ChunkJob*>(block));
    RunRange(*job, /*onWorker=*/true);
    // Both are copied out because the job is destroyed before they are used.
    HANDLE done = job->done;
    CWhenZero<unsigned char>* workers = job->workers;
    job.reset();
    // Counted out before the caller wakes; the release is always reached,
    // since the caller's wait has no time-out. Nothing of the caller's is
    // touched after it.
    if (workers)
        (*workers)--;
    // From this point the caller may return and close the handle.
    ReleaseSemaphore(done, 1, nullptr);
    return 0;
}

// True when the thread was both created and set running; on false, RunChunked does the range
// itself.
bool MakeWorkerThread(unsigned (*routine)(void*), void* block)
{
    const DWORD id = ThreadLib::CreateThread(routine, block);
    return id != 0 && ThreadLib::ResumeThread(id);
}

int Processors()
{
    if (const ChunkRunHooks hooks = CurrentHooks(); hooks.processors > 0)
        return hooks.processors;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// Splits [0, n) as described in the header and runs each range; `job` holds
// what every range shares.
void RunChunked(const ChunkJob& job, int n, CWhenZero<unsigned char>* workers)
{
    // Rounds up: kChunkSize + 1 entries make two chunks, and kChunkSize entries make one, which
    // runs on the calling thread without workers.
    const int chunks = n / kChunkSize + (n % kChunkSize ? 1 : 0);
    const int processors = Processors();
    if (processors < 2 || chunks <= 1)
    {
        ChunkJob all = job;
        all.first = 0;
        all.end = n;
        RunRange(all, /*onWorker=*/false);
        return;
    }
    // At least 2 here, and no more than there are chunks, so small tables do not start a thread
    // per processor.
    const int count = std::min(processors, chunks);
    // Rounded down; the last range takes the remainder. With n = 10 and count = 3, size is 3: the
    // workers get [0, 3) and [3, 6), the calling thread [6, 10).
    const int size = n / count;
    const ChunkRunHooks hooks = CurrentHooks();
    std::vector<HANDLE> started;
    for (int k = 0; k + 1 < count; ++k)
    {
        auto block = std::make_unique<ChunkJob>(job);
        block->first = k * size;
        block->end = (k + 1) * size;
        block->workers = workers;
        HANDLE done = CreateSemaphoreW(nullptr, 0, 1, nullptr);
        block->done = done;
        // Counted in before the thread exists, since the worker counts itself out and might finish
        // before a later increment.
        if (workers)
            (*workers)++;
        // The unique_ptr keeps the block until the thread is known to run, so that a failed start
        // still has a job to carry out below.
        ChunkJob* handed = block.get();
        const bool made = done && (hooks.makeThread ? hooks.makeThread(&ChunkWorker, handed)
                                                    : MakeWorkerThread(&ChunkWorker, handed));
        if (made)
        {
            // The worker may have freed the block by now; release() merely forgets the pointer and
            // does not touch it.
            block.release(); // the worker's now
            started.push_back(done);
            continue;
        }
        // No thread: its range runs here, and nothing waits for it.
        if (workers)
            (*workers)--;
        RunRange(*block, /*onWorker=*/false);
        if (done)
            CloseHandle(done);
    }
    // The calling thread works on the last range instead of idling, which is why one thread fewer
    // than `count` is started.
    ChunkJob last = job;
    last.first = (count - 1) * size;
    last.end = n;
    RunRange(last, /*onWorker=*/false);
    // Waits for every started worker, as they use the caller's tables and counter through
    // pointers. The list is empty if no thread could be made, and the wait accepts no empty list.
    if (!started.empty())
        WaitForMultipleObjects(static_cast<DWORD>(started.size()), started.data(), TRUE, INFINITE);
    for (HANDLE h : started)
        CloseHandle(h);
}
} // namespace

// The result is null only for a null input: an entry that is no shortcut, or whose target cannot
// be had, comes back itself.
DirEntryRefCountPtr ResolveShortcut(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsShortcut())
        return entry;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
    return target.IsNull() ? entry : target;
}

// Built once on first use, even with several threads arriving together, and not freed here, so it
// stays usable while static objects are destroyed.
CRITICAL_SECTION* ViewFilterResultLock()
{
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return lock;
}

ViewFilterSettings ReadViewFilterSettings(const CViewFilter& filter)
{
    // Without a browser or options the defaults of ViewFilterSettings stand.
    ViewFilterSettings s;
    IBrowser* browser = filter.GetBrowser();
    COptions* options = browser ? browser->GetOptions() : nullptr;
    int calendarFilters = 0;
    if (options)
    {
        {
            // The inner block ends this lock before the calendar options are locked, so the two
            // are not held together.
            auto held = options->GetFileListOptions().Lock();
            s.showAllFiles = held->showAllFiles;
            s.showImageFiles = held->showImageFiles;
            s.showMediaFiles = held->showMediaFiles;
            s.showArchiveFiles = held->showArchiveFiles;
            s.showFolders = held->showFolders;
            s.showHiddenFiles = held->showHiddenFiles;
            s.showThmFiles = held->showThmFiles;
            s.showXmpFiles = held->showXmpFiles;
            s.viewByRating = held->viewByRating;
        }
        calendarFilters = options->GetCalendarViewOptions().Lock()->useFileListFilters;
    }
    // A bit test, so a combined mode with the calendar bit qualifies too. With useFileListFilters
    // set, the normal type options apply instead.
    s.calendarOnly = (filter.GetMode() & CViewFilter::kModeCalendar) && filter.HasDateRanges() && !calendarFilters;
    return s;
}

void FilterByFileType(CViewFilter* filter, const CDirRefTable& source, CDirRefTable& target, BOOL clearTarget,
                      CDirRefTable& companions)
{
    // The quick filter in viewByRating is not applied on this path, unlike in FilterChunk.
    const ViewFilterSettings s = filter ? ReadViewFilterSettings(*filter) : ViewFilterSettings{};
    if (clearTarget)
        target = CDirRefTable();
    for (int i = 0; i < source.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = source.GetAt(i);
        if (entry.IsNull())
            continue;
        const Tested tested(entry);
        bool keep = false;
        if (s.calendarOnly)
            keep = PassesCalendarOnly(s, tested);
        else if (s.showAllFiles)
            keep = s.showHiddenFiles || !Hidden(tested);
        else if (!(!s.showHiddenFiles && Hidden(tested)))
            keep = (s.showFolders && IsFolderKind(tested)) || (s.showArchiveFiles && IsArchive(tested)) ||
                   (s.showMediaFiles && IsMedia(tested)) ||
                   (s.showImageFiles && IsPicture(tested) && !IsMedia(tested) && !IsArchive(tested));
        if (keep)
            target.Add(entry);
    }
    // Companions the options hide move out of the target, in order: the
    // ".thm" ones, then the ".xmp" ones (one pass, each name read once).
    const bool hideThm = !s.showThmFiles && (s.showAllFiles || s.showImageFiles);
    // With neither kind hidden, the target stays as the first pass left it.
    const bool hideXmp = !s.showXmpFiles;
    if (!hideThm && !hideXmp)
        return;
    // Goes over the whole target, so with clearTarget off, entries it held before the call can be
    // moved out as well.
    CDirRefTable kept, thm, xmp;
    for (int i = 0; i < target.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = target.GetAt(i);
        const CWideString name = entry->GetFileName();
        const WCHAR* text = name.GetText();
        const WCHAR* dot = text && *text ? wcsrchr(text, u'.') : nullptr;
        if (hideThm && dot && _wcsicmp(dot + 1, u"thm") == 0)
            thm.Add(entry);
        else if (hideXmp && dot && _wcsicmp(dot + 1, u"xmp") == 0)
            xmp.Add(entry);
        else
            kept.Add(entry);
    }
    if (thm.GetCount() == 0 && xmp.GetCount() == 0)
        return;
    // Added to what `companions` already holds. A target of a.xmp, b.thm, c.thm adds b.thm, c.thm,
    // a.xmp.
    for (int i = 0; i < thm.GetCount(); ++i)
        companions.Add(thm.GetAt(i));
    for (int i = 0; i < xmp.GetCount(); ++i)
        companions.Add(xmp.GetAt(i));
    target = kept;
}

// Runs on several threads at once over separate ranges of one table: `entries` must not change
// meanwhile, AddEntry must stand parallel calls, and the order of adding across ranges is not
// fixed.
void FilterChunk(const ViewFilterSettings& settings, CGroupTable* groups, const CDirRefTable& entries, int first,
                 int end, BOOL loadCatalogInfo)
{
    for (int i = first; i < end; ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        const Tested tested(entry);
        if (DroppedByQuickFilter(settings, tested) || !PassesChunkTest(settings, tested))
            continue;
        // Done before the entry is added and for accepted entries only, so dropped ones cost no
        // fetch.
        if (loadCatalogInfo)
            if (CAsset* asset = entry->GetAsset())
                asset->FetchColumns(kAllColumns, kAllColumns);
        groups->AddEntry(entry);
    }
}

// Returns when the whole table has been filtered, however many threads took part.
void ApplyParallel(CViewFilter* filter, CGroupTable* groups, const CDirRefTable& entries, BOOL loadCatalogInfo)
{
    if (!filter || !groups || entries.GetCount() == 0)
        return;
    ChunkJob job;
    job.settings = ReadViewFilterSettings(*filter);
    job.groups = groups;
    job.entries = &entries;
    job.loadCatalogInfo = loadCatalogInfo;
    RunChunked(job, entries.GetCount(), &filter->GetWorkers());
}

void RegroupEntries(CViewFilter* filter, CGroupTable* groups, const CDirRefTable& entries)
{
    if (!groups || entries.GetCount() == 0)
        return;
    ChunkJob job;
    // The settings keep their defaults, as RegroupChunk does not look at them: entries given here
    // are not filtered again.
    job.groups = groups;
    job.entries = &entries;
    job.regroup = true;
    RunChunked(job, entries.GetCount(), filter ? &filter->GetWorkers() : nullptr);
}

// The hooks are copied, so the caller's struct may go afterwards; null brings the defaults back.
void SetChunkRunHooksForTests(const ChunkRunHooks* hooks)
{
    std::lock_guard<std::mutex> hold(HooksLock());
    Hooks() = hooks ? *hooks : ChunkRunHooks{};
}

// ---- the folder layer's callbacks ------------------------------------------------------

namespace
{
void FilterIntoGroups(void* context, CGroupTable* groups, CDirRefTable* entries, int needsCatalog)
{
    if (entries)
        ApplyParallel(static_cast<CViewFilter*>(context), groups, *entries, needsCatalog);
}
void FilterTable(void* context, CDirRefTable* input, CDirRefTable* output, int)
{
    if (!input || !output)
        return;
    CDirRefTable companions; // thrown away
    // Appends, so what `output` already holds stays unless it is a companion the options hide.
    FilterByFileType(static_cast<CViewFilter*>(context), *input, *output, /*clearTarget=*/FALSE, companions);
}
void AddToView(void* context, CDirRefTable* entries)
{
    if (auto* filter = static_cast<CViewFilter*>(context); filter && entries)
        filter->FillGroupsFromTable(*entries);
}
void BrowseEnded(void* context)
{
    if (auto* filter = static_cast<CViewFilter*>(context))
        filter->OnRequestFinished();
}
void SetGroups(void* context, CGroupTable* groups)
{
    // Takes ownership first, so the table is freed rather than leaked when there is no filter to
    // receive it.
    std::unique_ptr<CGroupTable> owned(groups);
    if (auto* filter = static_cast<CViewFilter*>(context))
        filter->ReplaceGroupTable(std::move(owned));
}
} // namespace

void InstallViewFilterCallbacks()
{
    // Static because its address is handed on and must stay valid after this call. The order has
    // to match the members of ViewCallbacks.
    static const ViewCallbacks table = {&FilterIntoGroups, &FilterTable, &AddToView, &BrowseEnded, &SetGroups};
    SetViewCallbacks(&table);
}
