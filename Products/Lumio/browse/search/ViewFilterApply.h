// Matching the entries a browse or search delivers against the file-list
// options, and putting what passes into the view filter's grouped list, on
// several threads at once.
//
// What a list hides: hidden entries (without "ShowHiddenFiles"), and with
// "ShowAllFiles" off every kind not ticked (folders, archives, media,
// pictures); companions with the extensions "thm" and "xmp" unless their
// switches show them. "ViewByRating" 7 keeps tagged entries only, 8 untagged
// ones, 9 drops categorised ones. Calendar-only runs (mode bit 0x04, date
// ranges in scope, "CalendarUseFileListFilters" off) show pictures only.
//
// Chunks: a list is cut into chunks of 250 entries; with fewer than two
// processors, or one chunk, the calling thread does it all. Otherwise
// workers = min(processors, chunks), each worker but the last takes
// n / workers entries on a thread of its own and the calling thread does the
// rest, then waits for every worker's semaphore. A worker whose thread cannot
// be made has its range run on the calling thread instead, so the wait never
// waits for a thread that does not exist.
//
// The result lock (`ViewFilterResultLock`, one for the process) is held by
// whoever changes or reads the group table in a batch; the chunk workers do
// not take it (the job that calls them owns the target table), and the
// table's own lock serialises their inserts.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Sync.h"

#include <functional>

class CGroupTable;
class CViewFilter;

// The file-list and calendar settings one run reads, copied under each
// group's lock before the loops.
struct ViewFilterSettings
{
    int showAllFiles = 1;
    int showImageFiles = 1;
    int showMediaFiles = 1;
    int showArchiveFiles = 1;
    int showFolders = 1;
    int showHiddenFiles = 0;
    int showThmFiles = 0;
    int showXmpFiles = 0;
    int viewByRating = -1;
    bool calendarOnly = false;
};

// "ViewByRating" values applied here.
enum : int
{
    kQuickFilterTagged = 7,
    kQuickFilterUntagged = 8,
    kQuickFilterUncategorized = 9,
};

constexpr int kChunkSize = 250;

ViewFilterSettings ReadViewFilterSettings(const CViewFilter& filter);

// The sequential file-type filter: source's kept entries appended to target
// (emptied first with clearTarget); hidden companions moved to companions.
void FilterByFileType(CViewFilter* filter, const CDirRefTable& source, CDirRefTable& target, BOOL clearTarget,
                      CDirRefTable& companions);
// Filters entries[first, end) and adds what passes to groups.
void FilterChunk(const ViewFilterSettings& settings, CGroupTable* groups, const CDirRefTable& entries, int first,
                 int end, BOOL loadCatalogInfo);
// FilterChunk over the whole table on several threads; returns when every
// range is done. Nothing for a null filter or an empty table.
void ApplyParallel(CViewFilter* filter, CGroupTable* groups, const CDirRefTable& entries, BOOL loadCatalogInfo);

// The groups' entries added again over the chunk split (each range on its
// worker: the grouping value loaded, then the entry added).
void RegroupEntries(CViewFilter* filter, CGroupTable* groups, const CDirRefTable& entries);
// The shortcut's target (the entry itself when it is none or has none).
DirEntryRefCountPtr ResolveShortcut(const DirEntryRefCountPtr& entry);

// The process-wide result lock.
CRITICAL_SECTION* ViewFilterResultLock();

// The five routines handed to the folder layer at start-up (SetViewCallbacks):
// parallel filtering, the file-type filter, filling the groups, the end of a
// request and the replacement of the group table; each takes the filter as
// its context.
void InstallViewFilterCallbacks();

// ---- for tests ----
// How ApplyParallel splits and runs a table: the number of processors it
// assumes (0: the system's), and a maker of worker threads that may refuse
// (its answer false; the default makes a registered thread). Each range run
// is reported with whether it ran on a worker thread.
struct ChunkRunHooks
{
    int processors = 0;
    std::function<bool(unsigned (*routine)(void*), void* block)> makeThread;
    std::function<void(int first, int end, bool onWorker)> ranRange;
};
// Null restores the defaults.
void SetChunkRunHooksForTests(const ChunkRunHooks* hooks);
