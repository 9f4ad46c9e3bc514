// The browse-and-scan manager: lists folders for a window on a worker
// thread, hands the window the result as a job, then scans the job's entries
// on a second worker thread, announcing every finished entry.
//
// The manager never touches a window. It reports through the host callback
// table (FolderHostCallbacks) that the application installs once; each
// callback posts one private message to a window that still exists:
//
//   0x8002 (1, job)          a browse finished; the job's entries are ready
//   0x8006 (done, total)     progress
//   0x8005 (0, table|null)   a scan finished (heap CDirRefTable, receiver frees)
//   0x8008 / 0x8009          partial / final results of a streamed query
//   0x8010 (0, 0)            a browse with end-only notification finished
//   0x8003 (0, entry id)     one entry is finished
//   0x800A (0, handle*)      one entry is finished (heap DirEntryRefCountPtr)
//   0x8011 (0, count)        the thumbnail pass of a scan starts
//
// Job lifetime. A job made for a thread belongs to the manager's job list.
// It deletes itself when its last thread ends (scan end; browse end of a
// self-deleting job). A job delivered by 0x8002 waits for the window to
// start a scan on it (StartScanThreadForJob). A job that is cancelled while
// no thread works on it (a delivered job that a newer request superseded)
// is deleted by the cancel, and a cancelled browse deletes its job at its
// end, so no job outlives its use. The window must therefore reach a
// delivered job only through the manager (StartScanThreadForJob,
// CopyJobEntries), which refuse a job that is no longer listed.
//
// After Cancel returns, nothing more is posted for the job: every post
// tests the state under the job's lock, which Cancel takes.
//
// Locks: the job list's lock before a job's lock; the master-list lock is
// never held while a folder lists its entries.
#pragma once

#include "Common/items/AssetRecord.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ScanControl.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

class CDataManager;
class CGroupTable;
class CMetadataHandler;
class CBrowseScanJob;
class CBrowseAndScanManager;
class CDirEntryPathMap;
struct CSearchContext;
struct CatalogSearch;

// Lowercase extensions with their dot (".jpg"): the files a synchronous
// browse keeps besides what its flags keep.
using ExtensionSet = std::set<std::u16string>;

// The text shown when a folder to browse cannot be read (one placeholder,
// the path).
enum : UINT
{
    IDS_FOLDER_CANNOT_BE_READ = 17161,
};

// The private messages of the folder layer.
enum : UINT
{
    WM_LUMIO_BROWSE_DONE = 0x8002,
    WM_LUMIO_ENTRY_ID_DONE = 0x8003,
    WM_LUMIO_SCAN_DONE = 0x8005,
    WM_LUMIO_PROGRESS = 0x8006,
    WM_LUMIO_PARTIAL_RESULTS = 0x8008,
    WM_LUMIO_FINAL_RESULTS = 0x8009,
    WM_LUMIO_ENTRY_HANDLE_DONE = 0x800A,
    WM_LUMIO_BROWSE_END_ONLY = 0x8010,
    WM_LUMIO_THUMBNAIL_PASS = 0x8011,
};

// Posts one message to window when it still names a window: the result of
// the post, or FALSE (nothing posted) when the window is gone, in which case
// a heap object meant for the receiver stays the caller's.
using FolderHostCallback = BOOL (*)(HWND window, WPARAM wParam, LPARAM lParam);

// The nine host callbacks, in table order.
struct FolderHostCallbacks
{
    FolderHostCallback browseDone;     // 0x8002
    FolderHostCallback progress;       // 0x8006
    FolderHostCallback scanDone;       // 0x8005
    FolderHostCallback partialResults; // 0x8008
    FolderHostCallback finalResults;   // 0x8009
    FolderHostCallback endOnly;        // 0x8010
    FolderHostCallback entryIdDone;    // 0x8003
    FolderHostCallback entryHandleDone; // 0x800A
    FolderHostCallback thumbnailPass;  // 0x8011
};

// The five view callbacks; each gets the manager's matching context first.
struct ViewCallbacks
{
    void (*filterIntoGroups)(void* context, CGroupTable* groups, CDirRefTable* entries, int needsCatalog);
    void (*filterTable)(void* context, CDirRefTable* input, CDirRefTable* output, int unused);
    void (*addToView)(void* context, CDirRefTable* entries);
    void (*browseEnded)(void* context);
    // Takes ownership of the group table.
    void (*setGroups)(void* context, CGroupTable* groups);
};

// Copied as a block; a null table clears.
void SetFolderHostCallbacks(const FolderHostCallbacks* table);
void SetViewCallbacks(const ViewCallbacks* table);

// The live jobs of a manager.
class CBrowseScanJobList
{
public:
    CBrowseScanJobList();
    // Deletes every job still listed.
    ~CBrowseScanJobList();
    CBrowseScanJobList(const CBrowseScanJobList&) = delete;
    CBrowseScanJobList& operator=(const CBrowseScanJobList&) = delete;

    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }
    // Under the lock.
    void Add(CBrowseScanJob* job) { jobs.push_back(job); }
    void Remove(CBrowseScanJob* job);
    bool Contains(const CBrowseScanJob* job) const;
    int GetCount();
    const std::vector<CBrowseScanJob*>& Jobs() const { return jobs; }
    // Under the lock: a job taken off the list is being deleted by its
    // thread; Left (without the lock) once it is gone.
    void Leaving() { ++leaving; }
    void Left();
    // Without the lock: waits until the last job is removed and deleted, or
    // `limitMs`; true when the list is empty.
    bool WaitUntilEmpty(DWORD limitMs);

private:
    CRITICAL_SECTION lock;
    std::vector<CBrowseScanJob*> jobs;
    int leaving = 0;                     // taken off, their deletion still running
    std::condition_variable_any emptied; // notified under the lock when the last job is gone
};

// Job states.
enum : LONG
{
    JOB_CREATED = 0,
    JOB_BROWSING = 1,
    JOB_BROWSED = 2,
    JOB_SCANNING = 3,
    JOB_SCANNED = 4,
    JOB_CANCELLED = 101,
};

// What a job does (scanKind), how it reports (deliveryMode), and for whom.
enum : int
{
    SCAN_FOLDER_PASS = 0,         // the folder scan pass
    SCAN_CATALOG = 1,             // catalog scan: catalog-first scans, browse-and-scan jobs
    SCAN_CATALOG_QUERY = 2,       // catalog scan of query browses and synchronous folder scans
    SCAN_CATALOG_REPUBLISHED = 3, // catalog scan after the master list was published again
};

struct BrowseScanJobOptions
{
    CDataManager* owner = nullptr;
    CBrowseScanJobList* list = nullptr; // null: a job on the caller's stack
    int scanKind = SCAN_FOLDER_PASS;
    int deliveryMode = DELIVER_NOTHING;
    CQuitThreadPtr quitHandle;    // the caller's thread for a synchronous job
    const HWND* window = nullptr; // null: the job reports to nobody
    int deleteAfterBrowse = 0;    // the job deletes itself when its browse ends
    int endOnlyNotification = 0;  // the browse's end is 0x8010 instead of 0x8002
    int fastListing = 1;          // plain enumeration; the scan's end is announced (0x8005)
    int returnEntries = 0;        // the scan's end carries a copy of the entries
};

class CBrowseScanJob
{
public:
    // A listed job adds itself to its list under the list's lock.
    explicit CBrowseScanJob(const BrowseScanJobOptions& options);
    // Removes the job from its list.
    ~CBrowseScanJob();
    CBrowseScanJob(const CBrowseScanJob&) = delete;
    CBrowseScanJob& operator=(const CBrowseScanJob&) = delete;

    bool IsCancelled();
    void Cancel();
    void BrowseStarted();
    // Deletes a listed job whose work is over; the caller must not use it
    // afterwards.
    void BrowseFinished(bool notify);
    void ScanStarted();
    // Deletes a listed job whose work is over (see BrowseFinished).
    void ScanFinished();
    // Deletes a listed job on which no thread works; true when deleted.
    bool DeleteIfIdle();

    void SetEntries(const CDirRefTable& table);
    void CopyEntries(CDirRefTable& out);
    DirEntryRefCountPtr GetEntryAt(int index);
    void ReportEntryDone(const DirEntryRefCountPtr& entry);
    void ReportThumbnailDone(const DirEntryRefCountPtr& entry, int index, int count);
    void PostResult();
    void PostProgress(int percent);
    void PostPartialResults(CDirRefTable* heapTable);
    void PostFinalResults(CDirRefTable* heapTable);
    void PostThumbnailPassStart(int count);

    CDataManager* GetOwner() const { return owner; }
    CBrowseScanJobList* GetList() const { return jobList; }
    int GetDeliveryMode() const { return deliveryMode; }
    int GetScanKind() const { return scanKind; }
    int GetEndOnlyNotification() const { return endOnlyNotification; }
    int GetFastListing() const { return fastListing; }
    int GetTotal();
    int GetRemaining();
    int GetEntryCount();
    LONG GetState();
    DWORD GetBrowseThreadId();
    DWORD GetScanThreadId();
    bool HasHost() const { return hostWindow != nullptr; }
    // The token the job's work polls (set by Cancel and by the quit handle)
    // and the sink it reports to.
    const ScanCancelToken& GetCancelToken() const { return cancelToken; }
    IScanSink* GetScanSink() { return &scanSink; }

    // Used by the manager under the list lock.
    void SetBrowseThreadId(DWORD id);
    void SetScanThreadId(DWORD id);

    // Answers the folder listing's cancel question for this job.
    IListingCancel* GetListingCancel() { return &cancelToken; }

private:
    // The job as its scan pass sees it.
    class ScanSink final : public IScanSink
    {
    public:
        explicit ScanSink(CBrowseScanJob* job) : job(job) {}
        int GetEntryCount() override { return job->GetEntryCount(); }
        DirEntryRefCountPtr GetEntryAt(int index) override { return job->GetEntryAt(index); }
        CDataManager* GetOwner() const override { return job->GetOwner(); }
        int GetFastListing() const override { return job->GetFastListing(); }
        int GetDeliveryMode() const override { return job->GetDeliveryMode(); }
        void ReportEntryDone(const DirEntryRefCountPtr& entry) override { job->ReportEntryDone(entry); }
        void PostThumbnailPassStart(int count) override { job->PostThumbnailPassStart(count); }
        void ReportThumbnailDone(const DirEntryRefCountPtr& entry, int index, int count) override
        {
            job->ReportThumbnailDone(entry, index, count);
        }

    private:
        CBrowseScanJob* job;
    };

    // Under the job lock: the state is cancelled, or the quit handle asks
    // for it now (which cancels the job).
    bool CancelledLocked();

    // Posts through host callback `which` when the job is not cancelled;
    // under the job lock. False when nothing was posted.
    bool PostLocked(FolderHostCallback FolderHostCallbacks::*which, WPARAM wParam, LPARAM lParam);
    bool IsWorkOver();
    bool TakeOffListIfOver(bool allowLive);

    CDataManager* owner;
    CBrowseScanJobList* jobList;
    CBrowseScanJob* self;
    int deliveryMode;
    CRITICAL_SECTION jobLock;
    LONG state = JOB_CREATED;
    CQuitThreadPtr quitHandle;
    DWORD browseThreadId = 0;
    DWORD scanThreadId = 0;
    int deleteAfterBrowse;
    int endOnlyNotification;
    int scanKind;
    int fastListing;
    int returnEntries;
    CDirRefTable entries;
    LONG remaining = 0;
    LONG total = 0;
    std::unique_ptr<HWND> hostWindow;
    std::stop_source stopSource;
    ScanCancelToken cancelToken{stopSource.get_token(), quitHandle};
    ScanSink scanSink{this};
};

class CBrowseAndScanManager
{
public:
    // One listed source and its entries; the folder is empty for query results.
    struct MasterListItem
    {
        DirEntryRefCountPtr folder;
        CDirRefTable entries;
    };

    explicit CBrowseAndScanManager(CDataManager* owner);
    // Cancels every job, waits for the threads still working on one, and
    // deletes the jobs.
    ~CBrowseAndScanManager();
    CBrowseAndScanManager(const CBrowseAndScanManager&) = delete;
    CBrowseAndScanManager& operator=(const CBrowseAndScanManager&) = delete;

    void SetViewCallbackContexts(void* c1, void* c2, void* c3, void* c4, void* c5);

    void StartBrowseThread(const CBrowseParam& request, const HWND* window);
    void StartBrowseAndScanThread(const CBrowseParam& request, const CScanParam& scan, const HWND* window);
    void StartScan(const CScanParam* scan, const HWND* window, const CDirRefTable& entries);
    void StartScanThread(const CScanParam* scan, const HWND* window, const CDirRefTable& entries, int catalogFirst);
    // Starts a scan on a browsed job of this manager; null when either
    // argument is null, or when the job is no longer listed, was cancelled,
    // has not finished browsing, or is already being scanned.
    CBrowseScanJob* StartScanThreadForJob(const CScanParam* scan, CBrowseScanJob* job);
    // The entries of a job of this manager; false when it is no longer listed.
    bool CopyJobEntries(CBrowseScanJob* job, CDirRefTable& out);
    // The folder scan pass on the caller's thread.
    void ScanNow(const CScanParam* scan, const HWND* window, const CDirRefTable& entries, int sendHandles,
                 int sendIdentifiers, CQuitThreadPtr quit);
    // The entries of the catalogued files of one catalog folder (the master
    // list holds them afterwards) and, with scan parameters, a folder scan
    // pass over them, both on the caller's thread. False without a catalog.
    bool ListCatalogFolderNow(INT64 folderId, const CScanParam* scan, CQuitThreadPtr quit);

    // Synchronous browse of the request's folders on the caller's thread,
    // each scanned as it is listed; the window gets each finished entry as a
    // handle (0x800A).
    void BrowseFoldersNow(const CBrowseParam& list, const CScanParam* scan, const HWND* window, CQuitThreadPtr quit);
    // Groups, filters and publishes the master list again for the scan's
    // view description on the caller's thread, then starts a catalog scan of
    // the result on a new thread. Nothing happens without scan parameters.
    void RepublishAndScan(const CScanParam* scan, const HWND* window);
    // Runs the view filter and grouping again over the whole master list and
    // hands the new group table to the view.
    void Regroup(METADATA_TAG sortTag, CompareCallback compare1, CompareCallback compare2, int descending,
                 int catalogOrder, METADATA_TAG groupTag, GroupCallback groupCallback, int groupOption);

    void CancelAll();
    bool CancelAllAndWait();
    bool IsBusy();
    int GetJobCount() { return jobList.GetCount(); }

    bool FindByName(const WCHAR* path, CDirRefTable& out, bool& resultsItem);
    void AddEntry(const DirEntryRefCountPtr& entry);
    void RemoveEntry(const DirEntryRefCountPtr& entry);
    // After a file operation replaced files: every entry of the listed
    // folders that stands for a replaced file of the map (state 2) is swapped
    // for the data manager's entry of its path, in the same position.
    void ReplaceRenamedEntries(CDirEntryPathMap& map);

    CDataManager* GetOwner() const { return owner; }
    // Number of master-list items and how often folders were listed (the
    // reuse of listed folders shows here).
    int GetMasterItemCount();
    int GetListingCount() const { return listings.load(); }

    // ---- the steps the browser thread runs ----
    bool BrowseFolders(CBrowserThreadParam* param);
    void BrowseFolderList(CBrowserThreadParam* param);
    void GroupSortAndPublish(CBrowserThreadParam* param);
    // Fetches the catalog values the view's sort and group keys need for
    // every entry of the master list, in one request to the data manager.
    void FetchSortValues(const FileListViewInfo& view);
    void* GetViewContext(int index) const { return viewContexts[index]; }

    // ---- catalog queries (sources 1 and 3) ----
    // By the request's query kind: 0 a criteria search, 1 the files of the
    // first category, 2 the tagged files, 3 a multi-search; true unless the
    // job was cancelled.
    bool BrowseCatalogQuery(CBrowserThreadParam* param);
    bool BrowseCriteriaSearch(CBrowserThreadParam* param);
    bool BrowseCategory(CBrowserThreadParam* param);
    bool BrowseTaggedFiles(CBrowserThreadParam* param);
    bool BrowseMultiSearch(CBrowserThreadParam* param);
    // The batch callback of every search (its context a running query).
    static int SearchResultCallback(void* context, int status, int percent, CatalogAssetRows& rows, BOOL last);

private:
    // Starts the search and waits for its last batch.
    void StartSearchAndWait(CSearchContext& context, const CatalogSearch& search);
    void ClearMasterList();

    // Creates the thread for the job under the job-list lock; frees the
    // block when it cannot.
    bool LaunchBrowse(std::unique_ptr<CBrowserThreadParam> param);
    bool LaunchScan(std::unique_ptr<CScanThreadParam> param);

    CDataManager* owner;
    std::vector<std::unique_ptr<MasterListItem>> masterList;
    CRITICAL_SECTION masterLock;
    CBrowseScanJobList jobList;
    void* viewContexts[5] = {};
    std::atomic<int> listings{0};
};

// Synchronous worker behind every synchronous browse: lists one folder,
// keeps the entries the request allows, scans them at once when no result
// table is given, recurses when asked.
bool BrowseFolderSync(const DirEntryRefCountPtr& folder, const CBrowseParam& filter, const CScanParam* scan,
                      CBrowseScanJob* job, CDirRefTable* result, const WCHAR* skipPath,
                      const ExtensionSet* extensions = nullptr);
// Synchronous browse of one folder entry into out; true unless cancelled.
bool BrowseFolderNow(const DirEntryRefCountPtr& folder, CDirRefTable& out, CQuitThreadPtr quit,
                     int foldersAndExtensionsOnly, int recurse, int includeArchives, int quiet, int imagesOnly,
                     int keepAll, int keepShortcutImages);
// The same for a path resolved through the data manager; with
// foldersAndExtensionsOnly, files whose extension is in the set are kept
// besides the folders. A path that does not resolve shows text 17161 with
// the path unless quiet is set, and the call still answers true: the answer
// tells whether the browse ran to its end, not whether the folder was found.
bool BrowseFolderWithMessage(CDataManager* dataManager, const WCHAR* path, CDirRefTable& out, CQuitThreadPtr quit,
                             int foldersAndExtensionsOnly, int recurse, int includeArchives, int quiet, int imagesOnly,
                             int keepAll, int keepShortcutImages, const ExtensionSet* extensions);
// A catalog scan (kind 2) of the entries on the caller's thread; the owner is
// the data manager of the first entry. Each finished entry goes to the window
// as a handle (0x800A) when sendHandles is set. Nothing happens without scan
// parameters or entries.
void ScanFolderEntriesNow(const CScanParam* scan, const HWND* window, const CDirRefTable& entries, int sendHandles,
                          CQuitThreadPtr quit);

// Adds the catalog fields that hold a tag's values (a composite tag's
// members' fields) to a field request: a field's catalog columns to the
// mask, else its custom field's identifier to the list.
void AddTagFields(METADATA_TAG tag, const CMetadataHandler* handler, ULONGLONG& mask, std::vector<INT64>& ids);
// Whether sorting (sortKey) or grouping by the tag needs values of the
// catalog: not for -1, not for the tags the entries answer themselves
// (name, size, file times, attributes, type name, size text), and not for
// sorting by tag 2.
bool TagNeedsCatalogData(METADATA_TAG tag, bool sortKey);

// The view callbacks as installed now.
ViewCallbacks CurrentViewCallbacks();
// The catalog columns and custom fields a file list of the view shows,
// sorts, groups or filters by, added to the request.
void BuildCatalogFieldRequest(CMetadataHandler* handler, const FileListViewInfo& view, DWORD mask[2],
                              std::vector<INT64>& ids);
// Adds the columns of the view's eight field-group switches to the mask.
void AddFieldGroupFlags(const FileListViewInfo& view, DWORD mask[2]);
// Fills the table with the entries of the files of the catalog's
// offline-edit list (the columns and values of the caller's request, with
// the base columns), on the caller's thread; nothing without a data manager.
void ListOfflineEditFilesNow(CDataManager* dataManager, CDirRefTable& table, const DWORD mask[2],
                             const std::vector<INT64>& fieldIds);
// Removes from table every entry whose asset no entry of other has (an
// empty other empties it).
void KeepCommonEntries(CDirRefTable& table, const CDirRefTable& other);
// Removes from batch every entry delivered already and adds the rest to
// delivered.
void DropDelivered(CDirRefTable& delivered, CDirRefTable& batch);

// The catalog scan of kinds 1 to 3; returns 1.
int CatalogScan(CScanThreadParam* param, int kind);

// The thread routines; 1 when they ran, 0 for a null block.
unsigned BrowserThreadFunc(void* browserThreadParam);
unsigned ScannerThreadFunc(void* scanThreadParam);
