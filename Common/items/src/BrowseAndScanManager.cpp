#include "Common/items/BrowseAndScanManager.h"

#include "Common/items/Asset.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryPathMap.h"
#include "Common/items/FolderScanPass.h"
#include "Common/items/GroupTable.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/WideString.h"

#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Installed once at start-up; read by the worker threads.
FolderHostCallbacks g_host{};
ViewCallbacks g_view{};
CRITICAL_SECTION* CallbackLock()
{
    static CRITICAL_SECTION* lock = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return lock;
}
FolderHostCallbacks HostCallbacks()
{
    EnterCriticalSection(CallbackLock());
    FolderHostCallbacks copy = g_host;
    LeaveCriticalSection(CallbackLock());
    return copy;
}
ViewCallbacks ViewTable()
{
    EnterCriticalSection(CallbackLock());
    ViewCallbacks copy = g_view;
    LeaveCriticalSection(CallbackLock());
    return copy;
}

} // namespace

ViewCallbacks CurrentViewCallbacks() { return ViewTable(); }

namespace
{
bool SamePathNoCase(const CWideString& a, const CWideString& b)
{
    const WCHAR* x = a.GetText() ? a.GetText() : u"";
    const WCHAR* y = b.GetText() ? b.GetText() : u"";
    return _wcsicmp(x, y) == 0;
}

CWideString WithoutTrailingSeparator(CWideString path)
{
    std::u16string s = path.GetText() ? path.GetText() : u"";
    while (s.size() > 1 && (s.back() == u'/' || s.back() == u'\\'))
        s.pop_back();
    return CWideString(s.c_str());
}

CWideString ParentPath(const DirEntryRefCountPtr& entry)
{
    std::u16string s = entry->GetPath(FALSE).GetText() ? entry->GetPath(FALSE).GetText() : u"";
    const size_t cut = s.find_last_of(u"/\\");
    return CWideString(cut == std::u16string::npos ? u"" : s.substr(0, cut == 0 ? 1 : cut).c_str());
}
} // namespace

void SetFolderHostCallbacks(const FolderHostCallbacks* table)
{
    win32::SectionLock l(CallbackLock());
    g_host = table ? *table : FolderHostCallbacks{};
}

void SetViewCallbacks(const ViewCallbacks* table)
{
    win32::SectionLock l(CallbackLock());
    g_view = table ? *table : ViewCallbacks{};
}

// ---- the job list ------------------------------------------------------------------------

CBrowseScanJobList::CBrowseScanJobList() { InitializeCriticalSection(&lock); }

CBrowseScanJobList::~CBrowseScanJobList()
{
    Lock();
    std::vector<CBrowseScanJob*> left = jobs;
    Unlock();
    for (CBrowseScanJob* job : left)
        delete job; // removes itself
    // A thread still deleting its job tells this list when it is done.
    WaitUntilEmpty(INFINITE);
    DeleteCriticalSection(&lock);
}

void CBrowseScanJobList::Remove(CBrowseScanJob* job)
{
    for (auto it = jobs.begin(); it != jobs.end(); ++it)
        if (*it == job)
        {
            jobs.erase(it);
            if (jobs.empty() && leaving == 0)
                emptied.notify_all();
            return;
        }
}

void CBrowseScanJobList::Left()
{
    Lock();
    if (--leaving == 0 && jobs.empty())
        emptied.notify_all();
    Unlock();
}

bool CBrowseScanJobList::WaitUntilEmpty(DWORD limitMs)
{
    // The list's critical section as the lock the condition waits with.
    struct Section
    {
        CRITICAL_SECTION* section;
        void lock() { EnterCriticalSection(section); }
        void unlock() { LeaveCriticalSection(section); }
    } section{&lock};
    std::unique_lock held(section);
    const auto gone = [this] { return jobs.empty() && leaving == 0; };
    if (limitMs == INFINITE)
    {
        emptied.wait(held, gone);
        return true;
    }
    return emptied.wait_for(held, std::chrono::milliseconds(limitMs), gone);
}

bool CBrowseScanJobList::Contains(const CBrowseScanJob* job) const
{
    for (const CBrowseScanJob* j : jobs)
        if (j == job)
            return true;
    return false;
}

int CBrowseScanJobList::GetCount()
{
    Lock();
    const int n = int(jobs.size());
    Unlock();
    return n;
}

// ---- the job -------------------------------------------------------------------------------

CBrowseScanJob::CBrowseScanJob(const BrowseScanJobOptions& o)
    : owner(o.owner), jobList(o.list), self(this), deliveryMode(o.deliveryMode), quitHandle(o.quitHandle),
      deleteAfterBrowse(o.deleteAfterBrowse), endOnlyNotification(o.endOnlyNotification),
      scanKind(o.scanKind), fastListing(o.fastListing), returnEntries(o.returnEntries)
{
    InitializeCriticalSection(&jobLock);
    if (o.window)
        hostWindow = std::make_unique<HWND>(*o.window);
    if (jobList)
    {
        jobList->Lock();
        jobList->Add(this);
        jobList->Unlock();
    }
}

CBrowseScanJob::~CBrowseScanJob()
{
    if (jobList)
    {
        jobList->Lock();
        jobList->Remove(this);
        jobList->Unlock();
    }
    DeleteCriticalSection(&jobLock);
}

bool CBrowseScanJob::CancelledLocked()
{
    if (state == JOB_CANCELLED)
        return true;
    if (quitHandle && quitHandle->IsQuitRequested())
    {
        state = JOB_CANCELLED;
        stopSource.request_stop();
        return true;
    }
    return false;
}

bool CBrowseScanJob::IsCancelled()
{
    win32::SectionLock l(&jobLock);
    return CancelledLocked();
}

void CBrowseScanJob::Cancel()
{
    DWORD browse = 0, scan = 0;
    {
        win32::SectionLock l(&jobLock);
        state = JOB_CANCELLED;
        stopSource.request_stop();
        browse = browseThreadId;
        scan = scanThreadId;
    }
    // Raised so that the threads notice the cancel soon; never waited for.
    if (browse)
        ThreadLib::SetThreadPriority(browse, ThreadLib::PriorityAboveNormal);
    if (scan)
        ThreadLib::SetThreadPriority(scan, ThreadLib::PriorityAboveNormal);
}

bool CBrowseScanJob::PostLocked(FolderHostCallback FolderHostCallbacks::*which, WPARAM wParam, LPARAM lParam)
{
    if (!hostWindow || CancelledLocked())
        return false;
    FolderHostCallback post = HostCallbacks().*which;
    if (!post)
        return false;
    return post(*hostWindow, wParam, lParam) != FALSE;
}

void CBrowseScanJob::BrowseStarted()
{
    win32::SectionLock l(&jobLock);
    if (state != JOB_CANCELLED)
        state = JOB_BROWSING;
    browseThreadId = GetCurrentThreadId();
}

bool CBrowseScanJob::IsWorkOver() { return browseThreadId == 0 && scanThreadId == 0; }

// Under the list lock (and, for a listed job, that lock is what makes one
// deleter win: the cancel that finds the job idle or the thread that ends
// its work). The caller deletes the job when this answers true, then tells
// the list it Left.
bool CBrowseScanJob::TakeOffListIfOver(bool allowLive)
{
    if (!jobList || !IsWorkOver() || !(allowLive || state == JOB_CANCELLED))
        return false;
    // Waiters on the list wait for the deletion too: it releases entries
    // whose data manager goes once they stop waiting.
    jobList->Leaving();
    jobList->Remove(this);
    jobList = nullptr;
    return true;
}

void CBrowseScanJob::BrowseFinished(bool notify)
{
    CBrowseScanJobList* list = jobList;
    if (list)
        list->Lock();
    bool over = false;
    {
        win32::SectionLock l(&jobLock);
        if (state != JOB_CANCELLED)
        {
            state = JOB_BROWSED;
            if (notify)
            {
                if (endOnlyNotification)
                    PostLocked(&FolderHostCallbacks::endOnly, 0, 0);
                else
                    PostLocked(&FolderHostCallbacks::browseDone, 1, reinterpret_cast<LPARAM>(self));
            }
        }
        browseThreadId = 0;
        // A self-deleting job goes now; so does a cancelled one, which
        // nobody will scan.
        over = TakeOffListIfOver(deleteAfterBrowse != 0);
    }
    if (list)
        list->Unlock();
    if (over)
    {
        delete this;
        list->Left();
    }
}

void CBrowseScanJob::ScanStarted()
{
    if (jobList)
        jobList->Lock();
    {
        win32::SectionLock l(&jobLock);
        if (!CancelledLocked())
        {
            state = JOB_SCANNING;
            PostLocked(&FolderHostCallbacks::progress, 0, entries.GetCount());
        }
        scanThreadId = GetCurrentThreadId();
    }
    if (jobList)
        jobList->Unlock();
}

void CBrowseScanJob::ScanFinished()
{
    CBrowseScanJobList* list = jobList;
    bool otherScanning = false;
    if (list)
    {
        list->Lock();
        for (CBrowseScanJob* j : list->Jobs())
            if (j != this && j->GetState() == JOB_SCANNING)
                otherScanning = true;
    }
    bool over = false;
    {
        win32::SectionLock l(&jobLock);
        if (state != JOB_CANCELLED)
        {
            state = JOB_SCANNED;
            if (remaining == 0 && fastListing && !otherScanning)
                PostResult();
        }
        scanThreadId = 0;
        over = TakeOffListIfOver(true);
    }
    if (list)
        list->Unlock();
    if (over)
    {
        delete this;
        list->Left();
    }
}

bool CBrowseScanJob::DeleteIfIdle()
{
    CBrowseScanJobList* list = jobList;
    if (!list)
        return false;
    bool over = false;
    list->Lock();
    {
        win32::SectionLock l(&jobLock);
        over = TakeOffListIfOver(true);
    }
    list->Unlock();
    if (over)
    {
        delete this;
        list->Left();
    }
    return over;
}

void CBrowseScanJob::SetEntries(const CDirRefTable& table)
{
    std::set<LONG> ids;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = table.GetAt(i);
        if (!e.IsNull())
            ids.insert(e->GetUniqueID());
    }
    win32::SectionLock l(&jobLock);
    entries = table;
    total = LONG(ids.size());
    remaining = total;
}

void CBrowseScanJob::CopyEntries(CDirRefTable& out)
{
    win32::SectionLock l(&jobLock);
    out = entries;
}

DirEntryRefCountPtr CBrowseScanJob::GetEntryAt(int index)
{
    win32::SectionLock l(&jobLock);
    if (index < 0 || index >= entries.GetCount())
        return {};
    return entries.GetAt(index);
}

int CBrowseScanJob::GetEntryCount()
{
    win32::SectionLock l(&jobLock);
    return entries.GetCount();
}

int CBrowseScanJob::GetTotal()
{
    win32::SectionLock l(&jobLock);
    return total;
}

int CBrowseScanJob::GetRemaining()
{
    win32::SectionLock l(&jobLock);
    return remaining;
}

LONG CBrowseScanJob::GetState()
{
    win32::SectionLock l(&jobLock);
    return state;
}

DWORD CBrowseScanJob::GetBrowseThreadId()
{
    win32::SectionLock l(&jobLock);
    return browseThreadId;
}

DWORD CBrowseScanJob::GetScanThreadId()
{
    win32::SectionLock l(&jobLock);
    return scanThreadId;
}

void CBrowseScanJob::SetBrowseThreadId(DWORD id)
{
    win32::SectionLock l(&jobLock);
    browseThreadId = id;
}

void CBrowseScanJob::SetScanThreadId(DWORD id)
{
    win32::SectionLock l(&jobLock);
    scanThreadId = id;
}

void CBrowseScanJob::ReportEntryDone(const DirEntryRefCountPtr& entry)
{
    win32::SectionLock l(&jobLock);
    if (deliveryMode == DELIVER_ENTRY_ID && !entry.IsNull())
        PostLocked(&FolderHostCallbacks::entryIdDone, 0, LPARAM(entry->GetUniqueID()));
    else if (deliveryMode == DELIVER_ENTRY_HANDLE && hostWindow && !CancelledLocked())
    {
        auto* copy = new DirEntryRefCountPtr(entry);
        if (!PostLocked(&FolderHostCallbacks::entryHandleDone, 0, reinterpret_cast<LPARAM>(copy)))
            delete copy;
    }
    const LONG before = remaining;
    if (remaining > 0)
        --remaining;
    PostLocked(&FolderHostCallbacks::progress, WPARAM(total - before + 1), total);
}

void CBrowseScanJob::ReportThumbnailDone(const DirEntryRefCountPtr& entry, int index, int count)
{
    win32::SectionLock l(&jobLock);
    if (!entry.IsNull())
        PostLocked(&FolderHostCallbacks::entryIdDone, 0, LPARAM(entry->GetUniqueID()));
    PostLocked(&FolderHostCallbacks::progress, WPARAM(index + 1), count);
}

void CBrowseScanJob::PostResult()
{
    win32::SectionLock l(&jobLock);
    if (!hostWindow || state == JOB_CANCELLED)
        return;
    CDirRefTable* copy = returnEntries ? new CDirRefTable(entries) : nullptr;
    if (!PostLocked(&FolderHostCallbacks::scanDone, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

void CBrowseScanJob::PostProgress(int percent)
{
    win32::SectionLock l(&jobLock);
    PostLocked(&FolderHostCallbacks::progress, WPARAM(percent), 100);
}

void CBrowseScanJob::PostPartialResults(CDirRefTable* heapTable)
{
    win32::SectionLock l(&jobLock);
    if (!PostLocked(&FolderHostCallbacks::partialResults, 0, reinterpret_cast<LPARAM>(heapTable)))
        delete heapTable;
}

void CBrowseScanJob::PostFinalResults(CDirRefTable* heapTable)
{
    win32::SectionLock l(&jobLock);
    if (!PostLocked(&FolderHostCallbacks::finalResults, 0, reinterpret_cast<LPARAM>(heapTable)))
        delete heapTable;
}

void CBrowseScanJob::PostThumbnailPassStart(int count)
{
    win32::SectionLock l(&jobLock);
    PostLocked(&FolderHostCallbacks::thumbnailPass, 0, count);
}

// ---- the manager ---------------------------------------------------------------------------

CBrowseAndScanManager::CBrowseAndScanManager(CDataManager* owner) : owner(owner)
{
    InitializeCriticalSection(&masterLock);
}

CBrowseAndScanManager::~CBrowseAndScanManager()
{
    // The worker threads use this manager and their jobs: they are told to
    // stop and waited for before anything goes.
    CancelAll();
    while (jobList.GetCount() > 0)
    {
        bool anyWorking = false;
        jobList.Lock();
        for (CBrowseScanJob* job : jobList.Jobs())
            if (job->GetBrowseThreadId() || job->GetScanThreadId())
                anyWorking = true;
        jobList.Unlock();
        if (!anyWorking)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    DeleteCriticalSection(&masterLock);
    // The job list deletes the jobs left; the master list frees its items.
}

void CBrowseAndScanManager::SetViewCallbackContexts(void* c1, void* c2, void* c3, void* c4, void* c5)
{
    viewContexts[0] = c1;
    viewContexts[1] = c2;
    viewContexts[2] = c3;
    viewContexts[3] = c4;
    viewContexts[4] = c5;
}

void CBrowseAndScanManager::CancelAll()
{
    std::vector<CBrowseScanJob*> idle;
    jobList.Lock();
    for (CBrowseScanJob* job : jobList.Jobs())
    {
        job->Cancel();
        // A job no thread works on (delivered and never scanned) is over.
        if (!job->GetBrowseThreadId() && !job->GetScanThreadId())
            idle.push_back(job);
    }
    for (CBrowseScanJob* job : idle)
        jobList.Remove(job);
    jobList.Unlock();
    for (CBrowseScanJob* job : idle)
    {
        // Already off the list: the destructor finds nothing to remove.
        delete job;
    }
}

bool CBrowseAndScanManager::CancelAllAndWait()
{
    // Each thread removes its job as it ends; the bound only keeps a stuck
    // thread from hanging the caller.
    constexpr DWORD threadsEndWithin = 60000;
    CancelAll();
    return jobList.WaitUntilEmpty(threadsEndWithin);
}

bool CBrowseAndScanManager::IsBusy()
{
    jobList.Lock();
    bool busy = false;
    for (CBrowseScanJob* job : jobList.Jobs())
    {
        const LONG s = job->GetState();
        if (s >= JOB_CREATED && s <= JOB_SCANNING)
            busy = true;
    }
    jobList.Unlock();
    return busy;
}

bool CBrowseAndScanManager::LaunchBrowse(std::unique_ptr<CBrowserThreadParam> param)
{
    jobList.Lock();
    const DWORD id = ThreadLib::CreateThread(&BrowserThreadFunc, param.get());
    if (id)
    {
        param->job->SetBrowseThreadId(id);
        ThreadLib::SetThreadName(id, u"BrowserThreadFunc");
    }
    jobList.Unlock();
    if (!id)
    {
        delete param->job;
        return false;
    }
    param.release(); // the thread's now
    ThreadLib::ResumeThread(id);
    return true;
}

bool CBrowseAndScanManager::LaunchScan(std::unique_ptr<CScanThreadParam> param)
{
    jobList.Lock();
    const DWORD id = ThreadLib::CreateThread(&ScannerThreadFunc, param.get());
    if (id)
    {
        param->job->SetScanThreadId(id);
        ThreadLib::SetThreadName(id, u"ScannerThreadFunc");
    }
    jobList.Unlock();
    if (!id)
    {
        param->job->DeleteIfIdle();
        return false;
    }
    param.release(); // the thread's now
    ThreadLib::ResumeThread(id);
    return true;
}

void CBrowseAndScanManager::StartBrowseThread(const CBrowseParam& request, const HWND* window)
{
    auto param = std::make_unique<CBrowserThreadParam>(this, request, nullptr);
    CancelAll();
    if (request.source == BROWSE_FOLDER_LIST)
        return; // the folder list runs without a job of its own
    const int scanKind = request.source == BROWSE_FOLDERS ? SCAN_CATALOG : SCAN_CATALOG_QUERY;
    const int endOnly = request.source == BROWSE_STREAMED_QUERY ? 1 : 0;
    param->job = new CBrowseScanJob(BrowseScanJobOptions{.owner = owner,
                                                         .list = &jobList,
                                                         .scanKind = scanKind,
                                                         .deliveryMode = DELIVER_ENTRY_ID,
                                                         .window = window,
                                                         .endOnlyNotification = endOnly});
    LaunchBrowse(std::move(param));
}

void CBrowseAndScanManager::StartBrowseAndScanThread(const CBrowseParam& request, const CScanParam& scan,
                                                     const HWND* window)
{
    CancelAll();
    auto param = std::make_unique<CBrowserThreadParam>(this, request, &scan);
    param->job = new CBrowseScanJob(BrowseScanJobOptions{.owner = owner,
                                                         .list = &jobList,
                                                         .scanKind = SCAN_CATALOG,
                                                         .deliveryMode = DELIVER_ENTRY_HANDLE,
                                                         .window = window,
                                                         .deleteAfterBrowse = request.recurse,
                                                         .fastListing = 0});
    LaunchBrowse(std::move(param));
}

void CBrowseAndScanManager::StartScan(const CScanParam* scan, const HWND* window, const CDirRefTable& entries)
{
    if (!scan)
        return;
    CancelAll();
    auto* job = new CBrowseScanJob(BrowseScanJobOptions{.owner = owner,
                                                        .list = &jobList,
                                                        .scanKind = SCAN_FOLDER_PASS,
                                                        .deliveryMode = DELIVER_ENTRY_ID,
                                                        .window = window,
                                                        .returnEntries = 1});
    job->SetEntries(entries);
    auto param = std::make_unique<CScanThreadParam>(*scan, job);
    param->owner = owner;
    LaunchScan(std::move(param));
}

void CBrowseAndScanManager::StartScanThread(const CScanParam* scan, const HWND* window, const CDirRefTable& entries,
                                            int catalogFirst)
{
    if (!scan)
        return;
    CancelAll();
    auto* job =
        new CBrowseScanJob(BrowseScanJobOptions{.owner = owner,
                                                .list = &jobList,
                                                .scanKind = catalogFirst ? SCAN_CATALOG : SCAN_CATALOG_QUERY,
                                                .deliveryMode = DELIVER_ENTRY_ID,
                                                .window = window});
    job->SetEntries(entries);
    auto param = std::make_unique<CScanThreadParam>(*scan, job);
    param->owner = owner;
    LaunchScan(std::move(param));
}

CBrowseScanJob* CBrowseAndScanManager::StartScanThreadForJob(const CScanParam* scan, CBrowseScanJob* job)
{
    if (!scan || !job)
        return nullptr;
    // The job is checked and claimed under the list lock, so that no cancel
    // can delete it between the check and the thread's start.
    jobList.Lock();
    const bool usable = jobList.Contains(job) && job->GetState() == JOB_BROWSED && job->GetScanThreadId() == 0 &&
                        job->GetBrowseThreadId() == 0;
    std::unique_ptr<CScanThreadParam> param;
    DWORD id = 0;
    if (usable)
    {
        param = std::make_unique<CScanThreadParam>(*scan, job);
        param->owner = owner;
        id = ThreadLib::CreateThread(&ScannerThreadFunc, param.get());
        if (id)
        {
            job->SetScanThreadId(id);
            ThreadLib::SetThreadName(id, u"ScannerThreadFunc");
        }
    }
    jobList.Unlock();
    if (!usable || !id)
        return nullptr;
    param.release(); // the thread's now
    ThreadLib::ResumeThread(id);
    return job;
}

bool CBrowseAndScanManager::CopyJobEntries(CBrowseScanJob* job, CDirRefTable& out)
{
    jobList.Lock();
    const bool listed = job && jobList.Contains(job);
    if (listed)
        job->CopyEntries(out);
    jobList.Unlock();
    return listed;
}

void CBrowseAndScanManager::ScanNow(const CScanParam* scan, const HWND* window, const CDirRefTable& entries,
                                    int sendHandles, int sendIdentifiers, CQuitThreadPtr quit)
{
    if (!scan)
        return;
    const int mode = sendHandles       ? DELIVER_ENTRY_HANDLE
                     : sendIdentifiers ? DELIVER_ENTRY_ID
                                       : DELIVER_NOTHING;
    CBrowseScanJob job(BrowseScanJobOptions{.owner = owner,
                                            .scanKind = SCAN_FOLDER_PASS,
                                            .deliveryMode = mode,
                                            .quitHandle = std::move(quit),
                                            .window = window});
    job.SetEntries(entries);
    auto* param = new CScanThreadParam(*scan, &job);
    param->owner = owner;
    ScannerThreadFunc(param);
}

bool CBrowseAndScanManager::ListCatalogFolderNow(INT64 folderId, const CScanParam* scan, CQuitThreadPtr quit)
{
    if (!owner)
        return false;
    ClearMasterList();
    auto item = std::make_unique<MasterListItem>();
    if (!owner->ListCatalogFolderFiles(folderId, item->entries))
        return false;
    const CDirRefTable listed = item->entries;
    {
        win32::SectionLock l(&masterLock);
        masterList.push_back(std::move(item));
    }
    if (scan)
        ScanNow(scan, nullptr, listed, /*sendHandles=*/0, /*sendIdentifiers=*/0, std::move(quit));
    return true;
}

int CBrowseAndScanManager::GetMasterItemCount()
{
    win32::SectionLock l(&masterLock);
    return int(masterList.size());
}

bool TagNeedsCatalogData(METADATA_TAG tag, bool sortKey)
{
    if (tag == -1 || (sortKey && tag == 2))
        return false;
    return !CMetadataHandler::IsEntryAttributeTag(tag) && !CMetadataHandler::IsEntryTextTag(tag);
}

void AddTagFields(METADATA_TAG tag, const CMetadataHandler* handler, ULONGLONG& mask, std::vector<INT64>& ids)
{
    if (!handler || tag < 0 || tag >= MetadataTagCount)
        return;
    // A composite tag asks for the tags it is made of (tags 4 to 7 for none).
    std::vector<METADATA_TAG> members;
    if (CMetadataHandler::IsCompositeTag(tag))
        CMetadataHandler::GetSourceTags(tag, members);
    else
        members.push_back(tag);
    for (METADATA_TAG member : members)
    {
        if (member < 0 || member >= MetadataTagCount)
            continue;
        const CMetadataHandler::TagDescriptor& d = handler->GetTagDescriptor(member);
        if (!d.field)
            continue;
        if (d.field->GetColumnMask() != 0)
            mask |= d.field->GetColumnMask();
        else if (d.customFieldId > 0) // a non-negative high word, not zero
            ids.push_back(d.customFieldId);
    }
}

bool CBrowseAndScanManager::BrowseFolders(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    std::vector<DirEntryRefCountPtr> toList;
    {
        win32::SectionLock l(&masterLock);
        if (param->refresh)
            masterList.clear();
        if (masterList.empty() || masterList.front()->folder.IsNull())
        {
            masterList.clear();
            for (int i = 0; i < param->folders.GetCount(); ++i)
                toList.push_back(param->folders.GetAt(i));
        }
        else
        {
            std::vector<std::unique_ptr<MasterListItem>> detached;
            detached.swap(masterList);
            for (auto& item : detached)
            {
                if (item->folder.IsNull())
                    continue; // query results are never kept for a folder browse
                bool matched = false;
                bool inArchiveOfSome = false;
                for (int i = 0; i < param->folders.GetCount() && !matched; ++i)
                {
                    DirEntryRefCountPtr wanted = param->folders.GetAt(i);
                    if (wanted.IsNull())
                        continue;
                    if (item->folder->IsSameEntry(wanted))
                        matched = true;
                    else
                    {
                        CVirtualFolderPtr f = item->folder->GetFolder();
                        if (!f.IsNull() && f->IsInArchiveOf(item->folder->GetPath(FALSE).GetText(),
                                                            wanted->GetPath(FALSE).GetText()))
                            inArchiveOfSome = true;
                    }
                }
                if (matched)
                    masterList.push_back(std::move(item));
                else
                {
                    if (!inArchiveOfSome && item->folder->IsArchiveFolder(FALSE))
                        item->folder->CloseArchive();
                    item.reset();
                }
            }
            if (job->IsCancelled())
                return false;
            for (int i = 0; i < param->folders.GetCount(); ++i)
            {
                DirEntryRefCountPtr wanted = param->folders.GetAt(i);
                bool known = false;
                for (auto& item : masterList)
                    if (!wanted.IsNull() && item->folder->IsSameEntry(wanted))
                        known = true;
                if (!known)
                    toList.push_back(wanted);
            }
        }
    }

    for (DirEntryRefCountPtr folder : toList)
    {
        if (job->IsCancelled())
            break;
        if (!folder.IsNull() && folder->IsShortcut())
        {
            DirEntryRefCountPtr target;
            folder->GetShortcutTarget(target, FALSE, FALSE);
            folder = target;
        }
        if (folder.IsNull())
            continue;
        auto item = std::make_unique<MasterListItem>();
        item->folder = folder;
        CVirtualFolderPtr f = folder->GetFolder();
        if (!f.IsNull())
        {
            ++listings;
            f->GetEntries(folder, &item->entries, 0, job->GetFastListing() ? FALSE : TRUE, 0,
                          job->GetListingCancel(), FALSE);
        }
        if (job->IsCancelled())
            break;
        win32::SectionLock l(&masterLock);
        masterList.push_back(std::move(item));
    }
    if (!job->IsCancelled())
        FetchSortValues(param->view);
    GroupSortAndPublish(param);
    return !job->IsCancelled();
}

void CBrowseAndScanManager::FetchSortValues(const FileListViewInfo& view)
{
    // The catalog values the sort and group keys need, for every listed
    // entry in one request.
    ULONGLONG mask = 0;
    std::vector<INT64> ids;
    bool needed = false;
    CMetadataHandler* handler = owner ? owner->GetMetadataHandler() : nullptr;
    for (const auto& [tag, sortKey] : {std::pair{view.sortTag, true}, std::pair{view.groupTag, false}})
        if (TagNeedsCatalogData(tag, sortKey))
        {
            if (handler)
                AddTagFields(tag, handler, mask, ids);
            mask |= 0x200000;
            needed = true;
        }
    if (!needed || !owner)
        return;
    // An entry without a catalog record yet stands in the request as null.
    win32::SectionLock l(&masterLock);
    std::vector<CDirEntry*> entries;
    for (auto& item : masterList)
        for (int i = 0; i < item->entries.GetCount(); ++i)
        {
            DirEntryRefCountPtr e = item->entries.GetAt(i);
            if (!e.IsNull())
                entries.push_back(e.Get());
        }
    // Records are locked only once no handle is let go any more: releasing a
    // handle takes the entries' lock, which is never taken under an asset's.
    // The master list keeps the entries alive while their records are locked.
    std::vector<CAsset*> assets;
    for (CDirEntry* e : entries)
        assets.push_back(e->GetAsset());
    CAssetRowBatch batch(assets);
    if (!assets.empty())
        owner->GetAssetInfo(batch.Rows().data(), int(assets.size()), mask, ids);
}

void CBrowseAndScanManager::GroupSortAndPublish(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    const FileListViewInfo& view = param->view;
    auto groups = std::make_unique<CGroupTable>(view.groupTag, view.groupOption, view.descending);
    const ViewCallbacks callbacks = ViewTable();
    const int needsCatalog = param->source != BROWSE_FOLDERS && (TagNeedsCatalogData(view.sortTag, true) ||
                                                                 TagNeedsCatalogData(view.groupTag, false))
                                 ? 1
                                 : 0;
    bool cancelled = false;
    {
        win32::SectionLock l(&masterLock);
        for (auto& item : masterList)
        {
            if (job->IsCancelled())
            {
                cancelled = true;
                break;
            }
            if (callbacks.filterIntoGroups)
                callbacks.filterIntoGroups(viewContexts[0], groups.get(), &item->entries, needsCatalog);
            else
                for (int i = 0; i < item->entries.GetCount(); ++i)
                    groups->AddEntry(item->entries.GetAt(i));
        }
    }
    if (cancelled || job->IsCancelled())
        return;
    if (view.sortTag != -1)
        groups->SortGroupEntries(owner, view.sortTag, view.descending, /*folderTestArgument=*/1,
                                 /*foldersFirst=*/1,
                                 /*useSortOrder=*/param->queryKind == 1 && view.descending ? 1 : 0,
                                 /*useCustomPositions=*/0, /*loadPolicy=*/3);
    if (job->IsCancelled())
        return;
    CDirRefTable flat;
    groups->AppendAllEntries(flat);
    if (callbacks.setGroups)
        callbacks.setGroups(viewContexts[4], groups.release());
    if (!job->IsCancelled())
        job->SetEntries(flat);
}

void CBrowseAndScanManager::BrowseFolderList(CBrowserThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    for (int i = 0; i < param->folders.GetCount(); ++i)
    {
        if (job->IsCancelled())
            break;
        BrowseFolderSync(param->folders.GetAt(i), *param, param->scanCopy, job, nullptr, u"");
    }
    if (!job->IsCancelled() && !job->GetFastListing())
        job->PostResult();
}

bool CBrowseAndScanManager::FindByName(const WCHAR* path, CDirRefTable& out, bool& resultsItem)
{
    win32::SectionLock l(&masterLock);
    for (auto& item : masterList)
    {
        if (item->folder.IsNull())
        {
            out = item->entries;
            resultsItem = true;
            return true;
        }
        if (SamePathNoCase(item->folder->GetPath(FALSE), CWideString(path)))
        {
            out = item->entries;
            return true;
        }
    }
    return false;
}

void CBrowseAndScanManager::AddEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    win32::SectionLock l(&masterLock);
    if (masterList.size() == 1)
    {
        masterList.front()->entries.Add(entry);
        return;
    }
    const CWideString parent = ParentPath(entry);
    for (auto& item : masterList)
    {
        if (!item || item->folder.IsNull())
            break;
        if (SamePathNoCase(WithoutTrailingSeparator(item->folder->GetPath(FALSE)), parent))
            item->entries.Add(entry);
    }
}

void CBrowseAndScanManager::RemoveEntry(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    win32::SectionLock l(&masterLock);
    auto removeFrom = [&](CDirRefTable& table) {
        for (int i = 0; i < table.GetCount(); ++i)
            if (table.GetAt(i)->HasSameAsset(entry))
            {
                table.RemoveAt(i);
                return true;
            }
        return false;
    };
    if (masterList.size() == 1)
    {
        removeFrom(masterList.front()->entries);
        return;
    }
    const CWideString parent = ParentPath(entry);
    for (auto& item : masterList)
    {
        if (!item || item->folder.IsNull())
            break;
        if (SamePathNoCase(item->folder->GetPath(FALSE), parent) && removeFrom(item->entries))
            return;
    }
}

void CBrowseAndScanManager::ReplaceRenamedEntries(CDirEntryPathMap& map)
{
    win32::SectionLock l(&masterLock);
    for (DirEntryRefCountPtr marked = map.GetFirstMarked(); !marked.IsNull(); marked = map.GetNextMarked())
    {
        DirEntryRefCountPtr parent;
        marked->GetParent(parent, FALSE);
        if (parent.IsNull())
            continue;
        for (auto& item : masterList)
        {
            if (!item || item->folder.IsNull() || !item->folder->HasSameAsset(parent))
                continue;
            CDirRefTable& entries = item->entries;
            for (int i = 0; i < entries.GetCount(); ++i)
            {
                const DirEntryRefCountPtr old = entries.GetAt(i);
                if (old.IsNull() || !old->HasSameAsset(marked))
                    continue;
                DirEntryRefCountPtr oldParent;
                old->GetParent(oldParent, FALSE);
                CDataManager* manager = old->GetDataManager() ? old->GetDataManager() : owner;
                CWideString path = marked->GetPath(FALSE);
                DirEntryRefCountPtr fresh = manager ? manager->GetDirEntry(path.GetText(), oldParent)
                                                    : DirEntryRefCountPtr();
                if (!fresh.IsNull())
                    entries.SetAt(i, fresh);
                break;
            }
        }
    }
}

// ---- the synchronous browse ----------------------------------------------------------------------

namespace
{
bool HasImageInfo(const DirEntryRefCountPtr& entry)
{
    if (entry->IsFolder(FALSE, FALSE, FALSE))
        return false;
    CWideString path = entry->GetPath(TRUE);
    return path.GetText() && GetPlugInManager().CanDecodeExtensionOf(path.GetText());
}

bool HasListedExtension(const DirEntryRefCountPtr& e, const ExtensionSet* extensions)
{
    if (!extensions || extensions->empty())
        return false;
    CWideString path = e->GetPath(FALSE);
    std::u16string s = path.GetText() ? path.GetText() : u"";
    const size_t slash = s.find_last_of(u"/\\");
    const size_t dot = s.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return false;
    std::u16string ext = s.substr(dot);
    for (auto& ch : ext)
        if (ch >= u'A' && ch <= u'Z')
            ch = char16_t(ch - u'A' + u'a');
    return extensions->count(ext) != 0;
}

bool Kept(const DirEntryRefCountPtr& e, const CBrowseParam& f, CBrowseScanJob* job, const ExtensionSet* extensions)
{
    if (f.keepAll)
        return true;
    if (f.foldersAndExtensionsOnly)
        return e->IsFolder(f.includeArchives, FALSE, FALSE) != 0 || HasListedExtension(e, extensions);
    if (f.includeArchives && e->IsArchiveFile())
        return true;
    if (f.imagesOnly)
    {
        if (!job->GetFastListing())
            return HasImageInfo(e);
        if (f.keepShortcutImages)
            return HasImageInfo(e);
        return !e->IsShortcut() && HasImageInfo(e);
    }
    if (f.includeArchives)
        return true;
    return !e->IsArchiveFile();
}
} // namespace

bool BrowseFolderSync(const DirEntryRefCountPtr& folder, const CBrowseParam& filter, const CScanParam* scan,
                      CBrowseScanJob* job, CDirRefTable* result, const WCHAR* skipPath,
                      const ExtensionSet* extensions)
{
    if (folder.IsNull())
        return !job->IsCancelled();
    CWideString skip(skipPath ? skipPath : u"");
    if (skip.GetLength() > 0 && SamePathNoCase(skip, folder->GetPath(FALSE)))
        return true;
    if (folder->IsDesktopEntry())
        skip = folder->GetPath(FALSE);
    CDirRefTable listed;
    CVirtualFolderPtr f = folder->GetFolder();
    if (!f.IsNull())
        f->GetEntries(folder, &listed, 0, job->GetFastListing() ? FALSE : TRUE, 0, job->GetListingCancel(), FALSE);
    CDirRefTable local;
    CDirRefTable* target = result ? result : &local;
    for (int i = 0; i < listed.GetCount() && !job->IsCancelled(); ++i)
    {
        // The originals and developed-images folders are hidden and left out
        // of recursion once their keepers name them; until then no folder is
        // treated specially (and nothing on disk is changed by a browse).
        DirEntryRefCountPtr e = listed.GetAt(i);
        if (Kept(e, filter, job, extensions))
            target->Add(e);
    }
    if (!job->IsCancelled() && !result && local.GetCount() > 0 && scan && !folder->IsExcludedFolder(FALSE))
    {
        job->SetEntries(local);
        auto* p = new CScanThreadParam(*scan, job);
        p->owner = folder->GetDataManager();
        ScannerThreadFunc(p);
    }
    if (filter.recurse)
        for (int i = 0; i < listed.GetCount() && !job->IsCancelled(); ++i)
        {
            DirEntryRefCountPtr e = listed.GetAt(i);
            if (e->IsFolder(filter.includeArchives, FALSE, FALSE))
                BrowseFolderSync(e, filter, scan, job, result, skip.GetText(), extensions);
        }
    return !job->IsCancelled();
}

namespace
{
void ShowFolderCannotBeRead(const WCHAR* path)
{
    WCHAR text[1024];
    text[0] = 0;
    LoadAndFormatStringN(text, sizeof(text) / sizeof(text[0]), nullptr, IDS_FOLDER_CANNOT_BE_READ,
                         path ? path : u"");
    MessageBoxW(nullptr, text, nullptr, MB_OK);
}

bool BrowseWithStackJob(CDataManager* owner, const DirEntryRefCountPtr& folder, const WCHAR* shownPath,
                        CDirRefTable& out, CQuitThreadPtr quit, int foldersAndExtensionsOnly, int recurse,
                        int includeArchives, int quiet, int imagesOnly, int keepAll, int keepShortcutImages,
                        const ExtensionSet* extensions)
{
    CBrowseScanJob job(BrowseScanJobOptions{.owner = owner,
                                            .scanKind = SCAN_CATALOG,
                                            .deliveryMode = DELIVER_ENTRY_ID,
                                            .quitHandle = std::move(quit)});
    if (folder.IsNull())
    {
        if (!quiet)
            ShowFolderCannotBeRead(shownPath);
        return true;
    }
    CBrowseParam filter;
    filter.source = BROWSE_FOLDERS;
    filter.foldersAndExtensionsOnly = foldersAndExtensionsOnly;
    filter.recurse = recurse;
    filter.includeArchives = includeArchives;
    filter.imagesOnly = imagesOnly;
    filter.keepAll = keepAll;
    filter.keepShortcutImages = keepShortcutImages;
    return BrowseFolderSync(folder, filter, nullptr, &job, &out, u"", extensions);
}
} // namespace

bool BrowseFolderNow(const DirEntryRefCountPtr& folder, CDirRefTable& out, CQuitThreadPtr quit,
                     int foldersAndExtensionsOnly, int recurse, int includeArchives, int quiet, int imagesOnly,
                     int keepAll, int keepShortcutImages)
{
    return BrowseWithStackJob(folder.IsNull() ? nullptr : folder->GetDataManager(), folder, u"", out,
                              std::move(quit), foldersAndExtensionsOnly, recurse, includeArchives, quiet, imagesOnly,
                              keepAll, keepShortcutImages, nullptr);
}

bool BrowseFolderWithMessage(CDataManager* dataManager, const WCHAR* path, CDirRefTable& out, CQuitThreadPtr quit,
                             int foldersAndExtensionsOnly, int recurse, int includeArchives, int quiet, int imagesOnly,
                             int keepAll, int keepShortcutImages, const ExtensionSet* extensions)
{
    DirEntryRefCountPtr folder;
    // Only a folder that exists can be listed; anything else is reported.
    if (dataManager && path && *path)
    {
        folder = dataManager->GetDirEntry(path);
        if (!folder.IsNull() && !folder->IsFolder(includeArchives, FALSE, FALSE))
            folder = DirEntryRefCountPtr();
    }
    return BrowseWithStackJob(dataManager, folder, path, out, std::move(quit), foldersAndExtensionsOnly, recurse,
                              includeArchives, quiet, imagesOnly, keepAll, keepShortcutImages, extensions);
}

void ScanFolderEntriesNow(const CScanParam* scan, const HWND* window, const CDirRefTable& entries, int sendHandles,
                          CQuitThreadPtr quit)
{
    if (!scan || entries.GetCount() == 0)
        return;
    CDataManager* owner = entries.GetAt(0).IsNull() ? nullptr : entries.GetAt(0)->GetDataManager();
    CBrowseScanJob job(
        BrowseScanJobOptions{.owner = owner,
                             .scanKind = SCAN_CATALOG_QUERY,
                             .deliveryMode = sendHandles ? DELIVER_ENTRY_HANDLE : DELIVER_NOTHING,
                             .quitHandle = std::move(quit),
                             .window = window});
    job.SetEntries(entries);
    auto* param = new CScanThreadParam(*scan, &job);
    param->owner = owner;
    ScannerThreadFunc(param);
}

void CBrowseAndScanManager::BrowseFoldersNow(const CBrowseParam& list, const CScanParam* scan, const HWND* window,
                                             CQuitThreadPtr quit)
{
    CBrowseScanJob job(BrowseScanJobOptions{.owner = owner,
                                            .scanKind = SCAN_CATALOG,
                                            .deliveryMode = DELIVER_ENTRY_HANDLE,
                                            .quitHandle = std::move(quit),
                                            .window = window});
    // This thread counts as the job's browse thread, so the scans of the
    // folders leave the job to this routine.
    job.BrowseStarted();
    for (int i = 0; i < list.folders.GetCount() && !job.IsCancelled(); ++i)
        BrowseFolderSync(list.folders.GetAt(i), list, scan, &job, nullptr, u"");
    job.BrowseFinished(false);
}

void CBrowseAndScanManager::RepublishAndScan(const CScanParam* scan, const HWND* window)
{
    if (!scan)
        return;
    auto param = std::make_unique<CBrowserThreadParam>(this, BROWSE_FOLDERS);
    param->view.CopyFrom(scan->view);
    jobList.Lock();
    auto* job = new CBrowseScanJob(BrowseScanJobOptions{.owner = owner,
                                                        .list = &jobList,
                                                        .scanKind = SCAN_CATALOG_REPUBLISHED,
                                                        .deliveryMode = DELIVER_ENTRY_ID,
                                                        .window = window});
    // Claimed by this thread at once, so that a cancel meanwhile leaves it
    // alive until the publishing is over.
    job->BrowseStarted();
    jobList.Unlock();
    param->job = job;
    GroupSortAndPublish(param.get());
    job->BrowseFinished(false);
    if (StartScanThreadForJob(scan, job))
        return;
    // Not started (cancelled meanwhile, or no thread): drop the job unless a
    // cancel already did.
    jobList.Lock();
    const bool listed = jobList.Contains(job);
    jobList.Unlock();
    if (listed)
        job->DeleteIfIdle();
}

void CBrowseAndScanManager::Regroup(METADATA_TAG sortTag, CompareCallback compare1, CompareCallback compare2,
                                    int descending, int catalogOrder, METADATA_TAG groupTag,
                                    GroupCallback groupCallback, int groupOption)
{
    // The comparisons and the group callback belong to the view's own sort;
    // the table sorts by the tag.
    (void)compare1;
    (void)compare2;
    (void)groupCallback;
    auto groups = std::make_unique<CGroupTable>(groupTag, groupOption, descending);
    const ViewCallbacks callbacks = ViewTable();
    {
        win32::SectionLock l(&masterLock);
        for (auto& item : masterList)
        {
            if (callbacks.filterIntoGroups)
                callbacks.filterIntoGroups(viewContexts[0], groups.get(), &item->entries, 0);
            else
                for (int i = 0; i < item->entries.GetCount(); ++i)
                    groups->AddEntry(item->entries.GetAt(i));
        }
    }
    if (sortTag != -1)
        groups->SortGroupEntries(owner, sortTag, descending, /*folderTestArgument=*/1, /*foldersFirst=*/1,
                                 catalogOrder, /*useCustomPositions=*/0, /*loadPolicy=*/3);
    if (callbacks.setGroups)
        callbacks.setGroups(viewContexts[4], groups.release());
}

// ---- the thread routines -----------------------------------------------------------------------

unsigned BrowserThreadFunc(void* p)
{
    // The block is this thread's; it goes before the job hears that the browse ended.
    std::unique_ptr<CBrowserThreadParam> owned(static_cast<CBrowserThreadParam*>(p));
    CBrowserThreadParam* param = owned.get();
    if (!param || !param->job)
        return 0;
    CBrowseScanJob* job = param->job;
    job->BrowseStarted();
    if (!job->IsCancelled())
    {
        CBrowseAndScanManager* manager = param->manager;
        switch (param->source)
        {
        case BROWSE_FOLDERS:
            manager->BrowseFolders(param);
            break;
        case BROWSE_FOLDER_LIST:
            manager->BrowseFolderList(param);
            break;
        case BROWSE_CATALOG_QUERY:
        case BROWSE_STREAMED_QUERY:
            manager->BrowseCatalogQuery(param);
            break;
        default:
            break;
        }
        if (param->source != BROWSE_FOLDER_LIST)
        {
            const ViewCallbacks callbacks = ViewTable();
            if (callbacks.browseEnded)
                callbacks.browseEnded(manager->GetViewContext(3));
        }
    }
    // The block's entries go while the job still counts this thread as
    // working: once it has finished, the manager and its data manager may go.
    owned.reset();
    job->BrowseFinished(true); // may delete the job
    return 1;
}

unsigned ScannerThreadFunc(void* p)
{
    std::unique_ptr<CScanThreadParam> owned(static_cast<CScanThreadParam*>(p));
    CScanThreadParam* param = owned.get();
    if (!param)
        return 0;
    CBrowseScanJob* job = param->job;
    job->ScanStarted();
    unsigned result = 0;
    if (job->GetScanKind() == SCAN_FOLDER_PASS)
        result = unsigned(ScanPass(param));
    else if (job->GetScanKind() >= SCAN_CATALOG && job->GetScanKind() <= SCAN_CATALOG_REPUBLISHED)
        result = unsigned(CatalogScan(param, job->GetScanKind()));
    owned.reset(); // its entries go while this thread still counts as working
    job->ScanFinished(); // may delete the job
    return result;
}
