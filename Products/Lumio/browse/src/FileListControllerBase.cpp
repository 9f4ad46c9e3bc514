/*
 * Keeps the entries of a file list and has their thumbnails fetched by a background thread while
 * the list stays usable. Visible rows are posted as requests; the thread takes a request, walks
 * the visible entries first and their neighbours next, has the thumbnail cache bring each one up
 * to date and triggers a repaint of that item. A newer request cuts a walk short between two
 * entries. The critical section lock guards the entry table, the id map and the remembered top
 * row, while fileGate keeps reading by the fetch thread apart from renames. The destructor must
 * outwait the thread before either of them is deleted.
 */
#include "Products/Lumio/browse/FileListControllerBase.h"

#include "Products/Lumio/fileops/FileOperationEngine.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// Picture sizes of the entry as the catalog knows them, without loading.
constexpr int kSizeFromStoredFacts = 3;
constexpr int kPriorityAboveNormal = 3;
// The least c of the plain walk: rows ahead counted twice, at least this.
constexpr int kLeastLookAheadRows = 5;
// The field the default layouts sort by.
constexpr int kDefaultSortField = 4;
// Usage bits of the default line layouts: tiles, thumbnail captions, tips.
} // namespace

// What the fetch thread shares with its controller: the controller, and the
// end of the thread, which the controller waits for before it frees anything
// the thread uses. Held by both, so the thread's last touch is its own copy.
struct CFileListControllerBase::FetcherLink
{
    // Not owned. It stays valid for the thread because the controller's destructor does not get
    // past its wait until MarkEnded has run.
    CFileListControllerBase* controller = nullptr;
    // Stays 0 when the thread could not be created; StopThumbnailFetcher then leaves the priority
    // alone.
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable endedSignal;
    // Guarded by mutex, except in the constructor's failure path, where no second thread exists.
    bool ended = false;

    // The flag changes under the mutex, so a waiter cannot miss the signal between testing the
    // flag and going to sleep.
    void MarkEnded()
    {
        std::lock_guard<std::mutex> hold(mutex);
        ended = true;
        endedSignal.notify_all();
    }
    // Returns false when the time runs out with the thread still at work. As the flag is tested
    // and not just the signal, a call made after the end returns true at once, and a spurious
    // wakeup does no harm.
    bool WaitEnded(DWORD timeoutMs)
    {
        std::unique_lock<std::mutex> hold(mutex);
        return endedSignal.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return ended; });
    }
    void WaitEnded()
    {
        std::unique_lock<std::mutex> hold(mutex);
        endedSignal.wait(hold, [this] { return ended; });
    }
};

// Missing options are filled in first: the data manager and the options store come from the host,
// then the list options from the store. The fetch thread is started last, because once resumed it
// may use the cache, the options and plainWalk straight away.
CFileListControllerBase::CFileListControllerBase(const FileListControllerOptions& options)
    : host(options.host), optionsStore(options.options), listOptions(options.fileListOptions),
      cache(options.thumbnailCache), listKind(options.listKind)
{
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&fileGate);
    dataManager = options.dataManager;
    if (!dataManager && host)
        dataManager = host->GetDatabase();
    if (!optionsStore && host)
        optionsStore = host->GetOptions();
    if (listOptions.IsNull() && optionsStore)
        listOptions = optionsStore->GetFileListOptions();
    BuildDefaultLayouts();
    if (!cache)
    {
        // A cache of its own exists only when none was handed in. RebuildThumbnails relies on this
        // to tell a private cache from a shared one.
        ownCache = std::make_unique<CFileThumbnailCache>();
        // Camera files show their embedded preview as the display options say.
        if (COptions* store = optionsStore)
            ownCache->SetEmbeddedPreviewSwitch(
                [store] { return store->GetDisplayOptions().Lock()->useRAWEmbeddedPreview != 0; });
        cache = ownCache.get();
    }
    // Nonzero selects the walk over the flat entry table with the small cell size, zero the walk
    // over groups with the normal one. RunFetcher reads it anew for each request.
    plainWalk.store(1);

    fetcher = std::make_shared<FetcherLink>();
    fetcher->controller = this;
    // A thread start takes one raw pointer, so a heap copy of the shared pointer carries the
    // reference across. The thread function frees it; when no thread was created, the constructor
    // has to.
    auto* handedOver = new std::shared_ptr<FetcherLink>(fetcher);
    const DWORD id = ThreadLib::CreateThread(&ThumbFetcherThreadFunc, handedOver);
    if (id == 0)
    {
        delete handedOver;
        // With no thread to call MarkEnded, the flag is set here; otherwise the destructor would
        // wait forever.
        fetcher->ended = true;
        return;
    }
    // Stored before the thread is resumed, so the id is in place by the time any walk runs.
    fetcher->threadId = id;
    ThreadLib::SetThreadName(id, u"ThumbFetcherThreadFunc");
    ThreadLib::ResumeThread(id);
}

CFileListControllerBase::~CFileListControllerBase()
{
    // Has to come first: a running walk enters both critical sections, through GetEntry and
    // FetchEntry.
    EndThumbnailFetcher();
    DeleteCriticalSection(&fileGate);
    DeleteCriticalSection(&lock);
}

unsigned CFileListControllerBase::ThumbFetcherThreadFunc(void* data)
{
    // Takes over the heap copy made by the constructor and releases it on return, after MarkEnded,
    // so the link outlives its own last use even if the controller is destroyed the moment the
    // flag is set.
    std::unique_ptr<std::shared_ptr<FetcherLink>> link(static_cast<std::shared_ptr<FetcherLink>*>(data));
    (*link)->controller->RunFetcher();
    (*link)->MarkEnded();
    return 1;
}

// Body of the fetch thread: one walk per request, until WaitForRequest returns false. The cell
// size is read again for each request, so a changed thumbnail size takes effect with the next
// walk.
void CFileListControllerBase::RunFetcher()
{
    ThumbnailRequest request;
    int direction = kDirectionNone;
    while (requests.WaitForRequest(request, direction))
    {
        int width = 0, height = 0;
        int result;
        if (plainWalk.load())
        {
            GetConfiguredCellSize(width, height, /*small=*/true);
            result = FetchVisible(request, direction, width, height);
        }
        else
        {
            GetConfiguredCellSize(width, height, /*small=*/false);
            result = FetchVisibleRanges(request, direction, width, height);
        }
        OnWalkEnded(result);
    }
}

// Ends the request queue and waits for the thread. The walks test IsStopped before each entry, so
// at most the entry in progress is still finished. Returns false when that takes longer than
// timeoutMs; the thread then goes on using the controller, which must not be freed yet.
bool CFileListControllerBase::StopThumbnailFetcher(DWORD timeoutMs)
{
    requests.Stop();
    if (fetcher->threadId)
        ThreadLib::SetThreadPriority(fetcher->threadId, kPriorityAboveNormal);
    return fetcher->WaitEnded(timeoutMs);
}

void CFileListControllerBase::EndThumbnailFetcher()
{
    if (!StopThumbnailFetcher(kStopTimeoutMs))
        fetcher->WaitEnded(); // still inside the cache: nothing it uses may go
}

void CFileListControllerBase::GetConfiguredCellSize(int& width, int& height, bool small)
{
    // These values stand when there is no options store or it has no thumbnail options, so callers
    // always get a usable size.
    width = 100;
    height = 75;
    if (!optionsStore)
        return;
    LockedRefCountPtr<CThumbnailOptions> thumbs = optionsStore->GetThumbnailOptions();
    if (thumbs.IsNull())
        return;
    int32_t w = 0, h = 0;
    thumbs.Lock()->GetThumbSize(w, h, small);
    width = w;
    height = h;
}

// ---- entries ------------------------------------------------------------------

void CFileListControllerBase::SetListWindow(IFileListWindow* window)
{
    listWindow = window;
    // The fetch thread posts its messages to this handle, so it is kept as an atomic copy beside
    // the window pointer. With no window it is null and nothing is posted.
    listHwnd.store(window ? window->GetListHwnd() : nullptr);
}

HWND CFileListControllerBase::GetListWindowHandle() const
{
    return listHwnd.load();
}

// Replaces the whole list. The id map is derived from the table, so it is rebuilt right after; a
// change to the entries without that step would leave FindItemById answering with old rows.
void CFileListControllerBase::SetEntries(const CDirRefTable& table)
{
    {
        win32::SectionLock hold(lock);
        entries = table;
    }
    RebuildIdMap();
}

void CFileListControllerBase::ResetEntries()
{
    SetEntries(CDirRefTable());
}

// A row out of range gives a null pointer, not an error. The fetch thread depends on that: the
// list may shrink during a walk, and a null entry ends the walk. The returned reference keeps the
// entry alive after the lock is released.
DirEntryRefCountPtr CFileListControllerBase::GetEntry(int index)
{
    win32::SectionLock hold(lock);
    if (index < 0 || index >= entries.GetCount())
        return DirEntryRefCountPtr();
    return entries.GetAt(index);
}

// Works on a copy of the table, so the lock is held for the two copies but not while the map is
// built, and the fetch thread is not kept waiting in GetEntry.
void CFileListControllerBase::RebuildIdMap()
{
    CDirRefTable copy;
    {
        win32::SectionLock hold(lock);
        copy = entries;
    }
    CAFLDirEntryMap rebuilt;
    rebuilt.Rebuild(copy);
    win32::SectionLock hold(lock);
    idToIndex = rebuilt;
}

// With all set, counts each row; otherwise leaves out folders, and archives count as folders here.
// A list of 3 folders, 1 archive and 10 pictures gives 14 or 10.
int CFileListControllerBase::GetItemCount(int all)
{
    win32::SectionLock hold(lock);
    if (all)
        return entries.GetCount();
    int files = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (!entries.GetAt(i)->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            ++files;
    return files;
}

// An id can map to several rows; the front one is reported. On FALSE, index is left as the caller
// set it.
BOOL CFileListControllerBase::FindItemById(LONG id, int& index)
{
    CSortedIntArray rows;
    win32::SectionLock hold(lock);
    if (!idToIndex.Lookup(id, rows) || rows.empty())
        return FALSE;
    index = rows.front();
    return TRUE;
}

// Without list options the thumbnail style is assumed.
int CFileListControllerBase::GetStyle()
{
    return listOptions.IsNull() ? kStyleThumbnails : listOptions.Lock()->flStyle;
}

BOOL CFileListControllerBase::IsThumbnailStyle()
{
    const int style = GetStyle();
    return style == kStyleThumbnails || style == kStyleTiles || style == kStyleDetailsWithThumbnails;
}

BOOL CFileListControllerBase::IsFilmstrip()
{
    return listOptions.IsNull() ? FALSE : listOptions.Lock()->filmstripMode != 0;
}

void CFileListControllerBase::GetThumbSpacing(int& x, int& y)
{
    x = y = 2;
    if (!optionsStore)
        return;
    auto thumbs = optionsStore->GetThumbnailOptions();
    auto held = thumbs.Lock();
    x = held->spacingX;
    y = held->spacingY;
}

void CFileListControllerBase::GetThumbSize(int& width, int& height)
{
    GetConfiguredCellSize(width, height, /*small=*/false);
}

int CFileListControllerBase::GetUseEmbeddedThumbnails()
{
    return listOptions.IsNull() ? 1 : listOptions.Lock()->useEmbeddedThumbnails;
}

// A gamma of 1.0 leaves values unchanged, so it serves both for a missing store and for gamma
// being switched off.
double CFileListControllerBase::GetDisplayGamma()
{
    if (!optionsStore)
        return 1.0;
    auto display = optionsStore->GetDisplayOptions();
    auto held = display.Lock();
    return held->useGamma ? held->gammaVal : 1.0;
}

CWideString CFileListControllerBase::GetItemLabel(int item)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    return entry.IsNull() ? CWideString() : entry->GetDisplayName();
}

CWideString CFileListControllerBase::GetItemPath(int item)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    return entry.IsNull() ? CWideString() : entry->GetPath(/*followShortcut=*/FALSE);
}

// Asks the disk on each call. A row out of range, an empty path, a file that no longer exists and
// a read-only file all give FALSE.
BOOL CFileListControllerBase::CanRenameItem(int item)
{
    const CWideString path = GetItemPath(item);
    if (!path.GetText() || !*path.GetText())
        return FALSE;
    const DWORD attributes = GetFileAttributesW(path.GetText());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

// Returns 0 or a Win32 error code. The argument checks come before folder watching is stopped, so
// an early return leaves the watchers running. The order after that matters: watchers off, file
// renamed and entry updated under fileGate, watchers on again, and the frames told last, on
// success only.
int CFileListControllerBase::RenameItem(int item, const WCHAR* newName)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    if (entry.IsNull() || !newName || !*newName)
        return ERROR_INVALID_PARAMETER;
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const std::u16string oldPath = path.GetText() ? path.GetText() : u"";
    // Only forward slashes are looked for, and a path without one is refused. For D:/pics/a.jpg
    // the last slash is at 7, so the first 8 characters, D:/pics/, are kept and the new name is
    // appended.
    const size_t slash = oldPath.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return ERROR_INVALID_PARAMETER;
    const std::u16string newPath = oldPath.substr(0, slash + 1) + newName;
    // A rename request of the engine, as typed by the user: never over
    // another file (names compare with case here); the side files follow.
    CFileOperation request;
    request.kind = CFileOperation::kRename;
    request.flags = FOP_INTERACTIVE_RENAME;
    request.newName = CWideString(newName);
    request.host.owner = GetListWindowHandle();
    request.AddEntry(entry);
    if (host)
        host->StopWatchingFolders();
    int result = 0;
    {
        // Waits until the fetch thread has finished the entry it is reading, and holds it off
        // until the entry carries its new path. Otherwise the cache could have the file open
        // during the rename or look for it under its old name.
        win32::SectionLock noReader(fileGate);
        switch (fileops::RunFileOperation(&request, entry->GetDataManager(), nullptr, {}))
        {
        case CFileOperation::kDone:
            // The caches hand the entry out by its new path (no second one for it).
            if (CDataManager* dm = entry->GetDataManager())
                dm->RenameEntry(entry, newName, newPath.c_str());
            else
                entry->Rename(newName, newPath.c_str(), nullptr);
            break;
        case CFileOperation::kTargetExists: result = ERROR_ALREADY_EXISTS; break;
        case CFileOperation::kPathTooLong: result = ERROR_FILENAME_EXCED_RANGE; break;
        case CFileOperation::kCancelled: result = ERROR_CANCELLED; break; // the user kept the extension
        // The remaining outcomes are told apart by asking the disk: if the old path is gone, the
        // file was not found, else access was denied.
        default: result = GetFileAttributesW(oldPath.c_str()) == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND
                                                                                          : ERROR_ACCESS_DENIED;
        }
    }
    // Reached after failures too, since no branch of the switch returns; the watchers would
    // otherwise stay off.
    if (host)
        host->StartWatchingFolders();
    if (result == 0)
    {
        CDirRefTable renamed;
        renamed.Add(entry);
        TellFramesRenamed(renamed);
    }
    return result;
}

// ---- requests -----------------------------------------------------------------

int CFileListControllerBase::GetFirstVisibleIndex()
{
    // The window is asked before the lock is taken, so the fetch thread does not wait on a window
    // call. The result is remembered for GetCachedFirstVisibleIndex.
    const int first = listWindow ? std::max(0, listWindow->GetTopIndex()) : 0;
    win32::SectionLock hold(lock);
    firstVisible = first;
    return first;
}

int CFileListControllerBase::GetCachedFirstVisibleIndex()
{
    win32::SectionLock hold(lock);
    return firstVisible;
}

// Adds one range that runs from the top row to the last entry, not to the last row on screen. With
// 50 entries and top row 12 it is 12 to 49. An empty list gives 0 to 0, the same as a list of one
// entry, so callers have to check the count.
int CFileListControllerBase::GetVisibleRanges(CVisibleRangeArray& ranges, int refresh)
{
    const int first = refresh ? GetFirstVisibleIndex() : GetCachedFirstVisibleIndex();
    const int count = GetItemCount(/*all=*/1);
    ranges.Add(Range_Tag{count ? first : 0, count ? count - 1 : 0});
    return 1;
}

void CFileListControllerBase::RebuildThumbnails(const CDirRefTable& entries)
{
    // Pictures are dropped only from the controller's private cache; a shared one is left as it
    // is. The parameter hides the member of the same name, so just the entries passed in are
    // forgotten.
    if (ownCache && cache == ownCache.get())
        for (int i = 0; i < entries.GetCount(); ++i)
            ownCache->Forget(entries.GetAt(i));
    ResetThumbnailRequests();
    RequestVisibleThumbnails();
}

void CFileListControllerBase::RequestVisibleThumbnails()
{
    if (!listWindow)
        return;
    const int itemsPerRow = listWindow->GetItemsPerRow();
    const int rows = listWindow->GetVisibleRows();
    const int first = GetFirstVisibleIndex();
    // The walk takes the last index as included, so this reaches one entry past the full rows:
    // from 20 with 5 per row and 4 rows, the cells are 20 to 39 and the request is 20 to 40.
    QueueThumbnailRequest(first, first + itemsPerRow * rows, itemsPerRow, rows);
    // One more than the last: never equal to the request taken last, so the
    // list is walked again even when it did not scroll.
    QueueThumbnailRequest(first, first + itemsPerRow * rows + 1, itemsPerRow, rows);
}

void CFileListControllerBase::QueueThumbnailRequest(int first, int last, int itemsPerRow, int rows)
{
    requests.PostRequest(first, last, itemsPerRow, rows);
}

void CFileListControllerBase::ResetThumbnailRequests()
{
    requests.Reset();
}

// Moves both ends into 0 to count - 1. A range wholly past the end shrinks to the last entry
// instead of becoming empty: 12 to 15 in a list of 10 turns into 9 to 9. A count of 0 gives 0 to
// 0, so an empty list has to be ruled out beforehand.
void CFileListControllerBase::ClampRange(int& first, int& last, int count)
{
    first = std::clamp(first, 0, std::max(0, count - 1));
    last = std::clamp(last, 0, std::max(0, count - 1));
}

// Brings one entry's picture up to date through the cache and triggers the repaints. The answer
// goes back to the caller, but the walks ignore it: an entry without a picture does not end them.
int CFileListControllerBase::FetchEntry(const DirEntryRefCountPtr& entry, int width, int height, bool postToWindow)
{
    const int useEmbedded = GetUseEmbeddedThumbnails();
    int cellWidth = 0, cellHeight = 0;
    GetConfiguredCellSize(cellWidth, cellHeight, /*small=*/false);
    int answer = IThumbnailCache::kNoImage;
    // Noted before the decode, because the decode can change what IsImage answers; the comparison
    // further down needs the earlier state.
    const bool listedAsPicture = leavesOutNoPictures.load() && entry->IsImage();
    {
        // Held for a single entry at a time, so a rename waits for one decode at most and not for
        // the whole walk.
        win32::SectionLock reading(fileGate);
        answer = cache->IsEntryImageCurrent(entry, width, height, cellWidth, cellHeight, useEmbedded,
                                            plainWalk.load(), /*flags=*/0);
    }
    // The cache's decode found that no decoder reads the file as a picture.
    if (answer == IThumbnailCache::kNoImage && listedAsPicture && !entry->IsImage())
    {
        const HWND window = listHwnd.load();
        // The id is sent and not the row, as rows can shift before the message is handled.
        if (window && IsWindow(window))
            PostMessageW(window, WM_ENTRY_NO_PICTURE, 0, static_cast<LPARAM>(entry->GetUniqueID()));
        return answer;
    }
    // The picture is shown first; the marks follow (a second repaint only
    // when the entry has any).
    if (answer == IThumbnailCache::kNewImage)
        RepaintFetched(entry->GetUniqueID(), postToWindow);
    // Runs whether or not the picture was new, so an entry with an unchanged picture still gets
    // its marks.
    if (LoadEntryMarks(entry))
        RepaintFetched(entry->GetUniqueID(), postToWindow);
    return answer;
}

// Searches the table by id and removes the first match; an id that has left the list in the
// meantime removes nothing. The count is read again on each pass and is that of the same table
// GetEntry indexes.
void CFileListControllerBase::OnEntryNoPicture(LONG id)
{
    CDirRefTable gone;
    for (int i = 0; i < CFileListControllerBase::GetItemCount(/*all=*/1) && gone.GetCount() == 0; ++i)
        if (DirEntryRefCountPtr e = GetEntry(i); !e.IsNull() && e->GetUniqueID() == id)
            gone.Add(e);
    if (gone.GetCount() > 0)
        RemoveEntries(gone);
}

// The flat walk posts a message, so the repaint happens on the window's thread. The group walk
// passes false and goes through RefreshItemById on the calling thread.
void CFileListControllerBase::RepaintFetched(LONG id, bool postToWindow)
{
    if (postToWindow)
    {
        const HWND window = listHwnd.load();
        if (window && IsWindow(window))
            PostMessageW(window, WM_THUMBNAIL_READY, 0, static_cast<LPARAM>(id));
    }
    else
    {
        RefreshItemById(id);
    }
}

// Fetches from first to last, both included, upwards or downwards; for a downward step, last is
// the smaller index. At least one entry is tried before a pending request can end the walk.
int CFileListControllerBase::FetchRange(int first, int last, int step, int width, int height)
{
    const int delta = step == kStepUp ? 1 : -1;
    for (int i = first;;)
    {
        if (requests.IsStopped())
            return kWalkStopped;
        DirEntryRefCountPtr entry = GetEntry(i);
        if (entry.IsNull())
            return kWalkStopped;
        FetchEntry(entry, width, height, /*postToWindow=*/true);
        i += delta;
        if (delta > 0 ? i > last : i < last)
            return kWalkCompleted;
        // Tested after the end check, so a range whose last entry is done counts as completed even
        // if a newer request waits. With 3 to 5 and a request arriving during 3, entries 4 and 5
        // are left out; arriving during 5, it changes nothing here.
        if (requests.HasPendingRequest())
            return kWalkAbandoned;
    }
}

// Walks the flat table in three parts: the visible entries, the side the user scrolls towards,
// then the other side. A part that does not complete ends the walk, so a new request never waits
// for the look-ahead.
int CFileListControllerBase::FetchVisible(ThumbnailRequest r, int direction, int width, int height)
{
    const int n = GetItemCount(/*all=*/1);
    if (n <= 0)
        return kWalkStopped;
    // 4 rows give 8, while 2 rows would give 4 and are raised to 5.
    const int c = std::max(2 * r.Rows, kLeastLookAheadRows);

    int lo = r.FirstIndex, hi = r.LastIndex;
    ClampRange(lo, hi, n);
    if (lo > hi)
        return kWalkStopped;
    int result = FetchRange(lo, hi, kStepUp, width, height);
    if (result != kWalkCompleted)
        return result;

    // The larger share goes ahead, in the direction the user scrolls.
    const int nearCount = (r.Rows + c) * r.ItemsPerRow;
    // With 4 rows of 5 and c at 8, the near side gets (4 + 8) * 5 = 60 entries and the far side
    // 40. For a visible range of 20 to 40 in a list of 200, scrolling down fetches 41 to 100, then
    // 19 down to 0.
    const int farCount = c * r.ItemsPerRow;
    auto after = [&](int count) {
        int start = r.LastIndex + 1, end = r.LastIndex + count;
        ClampRange(start, end, n);
        return start > end ? kWalkStopped : FetchRange(start, end, kStepUp, width, height);
    };
    // Counts down from the entry just before the visible ones. At the top of the list both ends
    // clamp to 0, so entry 0 is asked for again and the side completes, which lets the other side
    // run.
    auto before = [&](int count) {
        int start = r.FirstIndex - 1, end = r.FirstIndex - count;
        ClampRange(start, end, n);
        return start < end ? kWalkStopped : FetchRange(start, end, kStepDown, width, height);
    };
    const bool towardsStart = direction == kDirectionTowardsStart;
    result = towardsStart ? before(nearCount) : after(nearCount);
    if (result != kWalkCompleted)
        return result;
    return towardsStart ? after(farCount) : before(farCount);
}

// The same order as FetchVisible, but over groups: each visible run first, then look-ahead from
// the last run upwards and from the first run downwards, beginning with the scroll direction. The
// look-ahead amount comes with the request.
int CFileListControllerBase::FetchVisibleRanges(const ThumbnailRequest& r, int direction, int width, int height)
{
    if (GetItemCount(/*all=*/1) <= 0 && groups.GetTotalEntryCount(TRUE) <= 0)
        return kWalkStopped;
    // Also guards the front and back calls below, which need at least one run.
    if (r.Ranges.empty())
        return kWalkCompleted;
    for (const IntTriple_tag& run : r.Ranges)
    {
        const int result = FetchGroupRange(run.group, run.first, run.last, /*counted=*/0, kStepUp, width, height);
        if (result != kWalkCompleted)
            return result;
    }
    const int c = r.LookAhead;
    const IntTriple_tag& firstRun = r.Ranges.front();
    const IntTriple_tag& lastRun = r.Ranges.back();
    auto after = [&] {
        return FetchGroupRange(lastRun.group, lastRun.last + 1, c, /*counted=*/1, kStepUp, width, height);
    };
    auto before = [&] {
        return FetchGroupRange(firstRun.group, firstRun.first - 1, c, /*counted=*/1, kStepDown, width, height);
    };
    const bool towardsStart = direction == kDirectionTowardsStart;
    int result = towardsStart ? before() : after();
    if (result != kWalkCompleted)
        return result;
    return towardsStart ? after() : before();
}

// The meaning of endOrCount depends on counted. At 0 it is the last index to fetch within the one
// group, tested by equality, so a run needs start not above it when stepping up. At 1 it limits
// how far the walk goes, and group borders are crossed.
int CFileListControllerBase::FetchGroupRange(int group, int start, int endOrCount, int counted, int step, int width,
                                             int height)
{
    const int delta = step == kStepUp ? 1 : -1;
    int remaining = endOrCount;
    int g = group, i = start;
    for (;;)
    {
        if (requests.IsStopped())
            return kWalkStopped;
        if (counted)
        {
            // Look-ahead crosses into the neighbouring groups; running off
            // either end of the list completes the side.
            const int groupCount = groups.GetGroupCount();
            // Loops because several empty groups may follow each other. With groups of 3, 0 and 5
            // entries, index 3 in group 0 moves to group 1, which is empty, and on to index 0 of
            // group 2. Downwards, -1 in group 2 passes group 1 and lands on index 2 of group 0.
            while (g >= 0 && g < groupCount && (i < 0 || i >= groups.GetGroupEntryCount(g, TRUE)))
            {
                g += delta;
                if (g < 0 || g >= groupCount)
                    return kWalkCompleted;
                i = delta > 0 ? 0 : groups.GetGroupEntryCount(g, TRUE) - 1;
            }
            // Catches a group number that is out of range before any step is made, for which the
            // loop above does not run.
            if (g < 0 || g >= groupCount)
                return kWalkCompleted;
        }
        DirEntryRefCountPtr entry = groups.GetEntry(g, i);
        if (entry.IsNull())
            return kWalkStopped;
        FetchEntry(entry, width, height, /*postToWindow=*/false);
        if (counted)
        {
            // Tested after the fetch, so a look-ahead of 3 takes four entries before the side
            // completes.
            if (--remaining < 0)
                return kWalkCompleted;
        }
        else if (i == endOrCount)
        {
            return kWalkCompleted;
        }
        i += delta;
        if (requests.HasPendingRequest())
            return kWalkAbandoned;
    }
}

void CFileListControllerBase::RefreshItemById(LONG id)
{
    int index = -1;
    // Rows out of sight are not redrawn; they take their picture from the cache when they are next
    // drawn.
    if (!listWindow || !FindItemById(id, index) || !listWindow->IsItemVisible(index))
        return;
    const int style = GetStyle();
    listWindow->RedrawItem(index, style == kStyleThumbnails || style == kStyleTiles);
}

// ---- IThumbnailInterface --------------------------------------------------------

int CFileListControllerBase::AreOverlaysShown()
{
    return optionsStore ? optionsStore->GetThumbnailOptions().Lock()->IsAnyOverlayShown() : 0;
}

int CFileListControllerBase::GetThumbItemCount()
{
    // A negative count is reported as 0, so a caller can use the result directly as a loop limit.
    return listOptions.IsNull() ? 0 : std::max(0, static_cast<int>(listOptions.Lock()->GetThumbsItemCount()));
}

int CFileListControllerBase::GetThumbItemLines(int index)
{
    int32_t lines = 0;
    if (!listOptions.IsNull())
        listOptions.Lock()->GetThumbsLineCount(index, lines);
    return lines;
}

int CFileListControllerBase::GetTextLineTotal()
{
    return listOptions.IsNull() ? 0 : std::max(0, static_cast<int>(listOptions.Lock()->GetThumbsTotal()));
}

int CFileListControllerBase::GetTileItemCount()
{
    return listOptions.IsNull() ? 0 : std::max(0, static_cast<int>(listOptions.Lock()->GetTilesItemCount()));
}

int CFileListControllerBase::GetTileItemLines(int index)
{
    int32_t lines = 0;
    if (!listOptions.IsNull())
        listOptions.Lock()->GetTilesLineCount(index, lines);
    return lines;
}

int CFileListControllerBase::GetIconIndex(int item)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    return entry.IsNull() ? -1 : entry->GetIconIndex(/*openState=*/FALSE, /*skipShortcut=*/FALSE);
}

// Gives a null picture for a row out of range, and for a folder or archive when thumbnails on
// folders are switched off. Without an options store folders are treated like other entries.
CDIBPtr CFileListControllerBase::GetThumbnailPicture(int item)
{
    DirEntryRefCountPtr entry = GetEntry(item);
    if (entry.IsNull())
        return CDIBPtr();
    if (entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) && optionsStore &&
        !optionsStore->GetThumbnailOptions().Lock()->showThumbOnFolder)
        return CDIBPtr();
    return cache->GetEntryImage(entry);
}

CDIBPtr CFileListControllerBase::GetThumbnailInfo(int item)
{
    return GetThumbnailPicture(item);
}

namespace
{
// Reads one thumbnail option while the options are locked: the temporary from Lock lives until
// read has returned, so the value must be handed back as a copy. The fallback applies when there
// is no store; the callers below then have labels, drop shadow and background on, and both borders
// and high quality scaling off.
template <class F> int ThumbValue(COptions* store, F read, int fallback)
{
    if (!store)
        return fallback;
    auto thumbs = store->GetThumbnailOptions();
    return read(*thumbs.Lock().operator->());
}
} // namespace

int CFileListControllerBase::AreLabelsShown()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.showLabels; }, 1);
}

int CFileListControllerBase::IsDropShadowShown()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.showDropShadow; }, 1);
}

int CFileListControllerBase::IsThumbBorderShown()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.showThumbBorder; }, 0);
}

int CFileListControllerBase::IsThumbBackgroundShown()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.showThumbBackground; }, 1);
}

int CFileListControllerBase::IsOuterBorderShown()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.showOuterBorder; }, 0);
}

int CFileListControllerBase::GetHighQualityScaling()
{
    return ThumbValue(optionsStore, [](CThumbnailOptions& o) { return o.highQualityScaling; }, 0);
}

// The cache is asked first, then the facts stored with the entry. The size is reported only when
// both width and height are known; otherwise it stays 0 by 0, never one side alone.
void CFileListControllerBase::GetPictureSize(int item, int& width, int& height)
{
    width = height = 0;
    DirEntryRefCountPtr entry = GetEntry(item);
    if (entry.IsNull())
        return;
    int w = 0, h = 0;
    if (cache->GetImageSize(entry, w, h))
    {
        width = w;
        height = h;
        return;
    }
    if (entry->GetImageWidth(&w, kSizeFromStoredFacts) && entry->GetImageHeight(&h, kSizeFromStoredFacts))
    {
        width = w;
        height = h;
    }
}

// ---- default layouts ------------------------------------------------------------

CMetadataHandler* CFileListControllerBase::GetMetadataHandler()
{
    // Without a manager of its own, the controller borrows the one of the first entry, so the
    // result can be null while the list is empty.
    if (dataManager)
        return dataManager->GetMetadataHandler();
    DirEntryRefCountPtr first = GetEntry(0);
    CDataManager* owner = first.IsNull() ? nullptr : first->GetDataManager();
    return owner ? owner->GetMetadataHandler() : nullptr;
}

// Fills in only what the list options lack; columns, tiles and info tips are checked one by one,
// so a stored layout of one kind survives when another is missing. Needs the data manager and list
// options, which the constructor settles before calling it.
void CFileListControllerBase::BuildDefaultLayouts()
{
    if (listOptions.IsNull() || !dataManager)
        return;
    CMetadataHandler* handler = dataManager->GetMetadataHandler();
    if (!handler)
        return;
    auto held = listOptions.Lock();
    if (held->GetColumnCount() == 0)
    {
        // Each column whose field prefers position p stands at index p.
        ColumnInfoTable defaults;
        handler->FillDefaultColumns(defaults);
        std::vector<ColumnInfo*> made;
        for (int i = 0; i < defaults.GetCount(); ++i)
            made.push_back(defaults.GetAt(i));
        // For slot i, the first later column whose field order is i is pulled forward and those in
        // between move back one. Orders 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. Columns whose
        // order matches no slot keep their sequence among themselves. Of two columns with the same
        // order, the later one is pulled in front.
        for (size_t i = 0; i < made.size(); ++i)
            for (size_t j = i + 1; j < made.size(); ++j)
                if (made[j]->GetFieldOrder() == static_cast<int32_t>(i))
                {
                    ColumnInfo* moved = made[j];
                    made.erase(made.begin() + static_cast<std::ptrdiff_t>(j));
                    made.insert(made.begin() + static_cast<std::ptrdiff_t>(i), moved);
                    break;
                }
        ColumnInfoTable columns;
        for (ColumnInfo* c : made)
            columns.Add(c);
        held->SetColumns(columns);
        // Set together with the default columns only, so a stored column layout keeps its own sort
        // field.
        held->SetSortFieldTag(kDefaultSortField);
    }
    // Thumbnail captions stay as stored: lines under every picture are the
    // user's choice, and the cell keeps its size without them.
    if (held->GetTilesItemCount() == CFileListOptions::kNoLayout)
    {
        CTilesInfoTable table;
        handler->FillDefaultTileLines1(table);
        held->SetTilesLines(table);
    }
    if (held->GetInfoTipsItemCount() == CFileListOptions::kNoLayout)
    {
        CTilesInfoTable table;
        handler->FillDefaultTileLines3(table);
        held->SetInfoTipsLines(table);
    }
}
