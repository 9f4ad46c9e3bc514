/*
 * Runs background tasks on worker threads and lists them in one status window. A queued task
 * starts at once or waits in pending until MayStart lets it through; its progress and status come
 * back through OnTaskProgress and OnTaskStatus, and a final status deletes the task and may start
 * a waiting one. One critical section guards the task tables, and the engine tells the window of
 * changes by posted messages. Operations that stop a thread leave the lock meanwhile, so they must
 * look things up again afterwards. Persistent tasks are saved in the registry on destruction, and
 * RestoreSavedTasks queues saved previews again.
 */
#include "Products/Lumio/app/BackgroundEngine.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Threads.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/AppServices.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "WindowClass.h"
#include "Products/Lumio/app/EncoderCheck.h"
#include "TaskQuit.h"

#include <algorithm>

namespace
{
constexpr DWORD kCancelAllWaitMs = 100; // a waiting operation looks again after a cancel-all
constexpr WCHAR kTaskTypeValue[] = u"tasktype";
constexpr int kTaskNameDigits = 5;      // "Task%05d"
} // namespace

// ---- the status window -------------------------------------------------------------------------------------

namespace
{
CBackgroundEngineDlg* statusWindows = nullptr; // the one status window; user-interface thread only
constexpr WCHAR kStatusClass[] = u"LumioBackgroundTasks12";

// Dialog 4669: the task list and its buttons.
constexpr UINT kStatusDialog = 4669;
constexpr int kTaskList = 4670;
constexpr int kCancelAllButton = 4671;
constexpr int kCancelTaskButton = 4672;
// The columns' titles; a status's text is 4694 plus its code.
constexpr UINT kTextNameColumn = 4800;
constexpr UINT kTextStatusColumn = 4801;
constexpr UINT kTextProgressColumn = 4802;
constexpr UINT kTextStatusBase = 4694;
constexpr int kNameColumn = 0, kStatusColumn = 1, kProgressColumn = 2;
// The status and progress columns are 60 wide; the name takes the rest of
// the client width but a vertical scroll bar's and 120.
constexpr int kStatusWidth = 60, kProgressWidth = 60, kNameWidthLess = 120;

std::u16string Percent(int progress) { return win32::Utf8ToUtf16(std::to_string(progress)) + u"%"; }

// A record that finds no window is freed all the same.
void FreeRecord(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only these two messages carry memory: the record is in wParam for an added task, the text in
    // lParam for a renamed one. A new message that carries a pointer needs a case here too.
    if (message == WM_BGE_ADDTASK)
        delete reinterpret_cast<BackgroundTaskRecord*>(wParam);
    if (message == WM_BGE_RENAMETASK)
        delete[] reinterpret_cast<WCHAR*>(lParam);
}
} // namespace

CBackgroundEngineDlg::CBackgroundEngineDlg(CBackgroundEngine* e) : engine(e) {}

CBackgroundEngineDlg::~CBackgroundEngineDlg()
{
    if (hwnd && IsWindow(hwnd))
    {
        // Records still on their way are freed here.
        MSG waiting{};
        // PeekMessageW filters by an inclusive range of message numbers, so both messages that
        // carry memory must lie between these two constants. DestroyWindow would discard what is
        // still queued without freeing it, so this comes first.
        while (PeekMessageW(&waiting, hwnd, WM_BGE_ADDTASK, WM_BGE_RENAMETASK, PM_REMOVE))
            FreeRecord(waiting.message, waiting.wParam, waiting.lParam);
        DestroyWindow(hwnd);
    }
    if (statusWindows == this)
        statusWindows = nullptr;
}

bool CBackgroundEngineDlg::Create()
{
    // Set before the window exists, because the window procedures take no object pointer and find
    // this object through the global while CreateDialogParamW is still sending WM_INITDIALOG.
    statusWindows = this;
    // Dialog 4669 of the language library; without one, a plain window keeps the list.
    hwnd = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kStatusDialog), nullptr, DialogProc, 0);
    if (hwnd)
        return true;
    if (!EnsureWindowClass(kStatusClass, Proc))
        return false;
    // This window has no list or buttons, so GetTaskList returns null and the cell updates do
    // nothing, but rows and kept are still maintained by the same Handle.
    hwnd = CreateWindowExW(0, kStatusClass, u"Background Tasks", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr,
                           nullptr, nullptr, nullptr);
    return hwnd != nullptr;
}

LRESULT CBackgroundEngineDlg::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (statusWindows && (statusWindows->hwnd == window || !statusWindows->hwnd))
    {
        // The first message arrives before the create call returns, so the handle is adopted here;
        // otherwise Handle would run with a null hwnd.
        statusWindows->hwnd = window;
        LRESULT result = 0;
        if (statusWindows->Handle(message, wParam, lParam, result))
            return result;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    FreeRecord(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CBackgroundEngineDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (statusWindows && (statusWindows->hwnd == window || !statusWindows->hwnd))
    {
        // Adopted as in Proc, and needed for WM_INITDIALOG, where InitList looks up the list
        // through hwnd.
        statusWindows->hwnd = window;
        LRESULT result = 0;
        return statusWindows->Handle(message, wParam, lParam, result) ? TRUE : FALSE;
    }
    FreeRecord(message, wParam, lParam);
    return FALSE;
}

CBackgroundEngineDlg::Row* CBackgroundEngineDlg::Find(int id)
{
    for (Row& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Serves as the row number in the list view too: new rows go to the end of both and removals use
// the same index in both. Sorting the list view alone would break this and cancel the wrong tasks.
int CBackgroundEngineDlg::IndexOf(int id) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

HWND CBackgroundEngineDlg::GetTaskList() const { return hwnd ? GetDlgItem(hwnd, kTaskList) : nullptr; }

void CBackgroundEngineDlg::SetCell(int index, int column, const std::u16string& text)
{
    HWND list = GetTaskList();
    if (!list || index < 0)
        return;
    // LVM_SETITEMTEXTW reads only the column and the text here, so no mask is set. The control
    // copies the text, which is why temporaries may be passed in.
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::u16string CBackgroundEngineDlg::StatusText(int status)
{
    return LoadAppString(kTextStatusBase + static_cast<UINT>(status)).GetString();
}

void CBackgroundEngineDlg::InitList()
{
    HWND list = GetTaskList();
    if (!list)
        return;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    // With a client width of 400 and a scroll bar of 17, the name gets 400 - 17 - 120 = 263.
    // Adding 60 + 60 for the other columns gives 383, which leaves just the scroll bar's room, so
    // no horizontal scrolling is needed.
    const int nameWidth = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - kNameWidthLess;
    const struct
    {
        UINT title;
        int width;
    } columns[] = {{kTextNameColumn, nameWidth}, {kTextStatusColumn, kStatusWidth},
                   {kTextProgressColumn, kProgressWidth}};
    int at = 0;
    for (const auto& column : columns)
    {
        const CString title = LoadAppString(column.title);
        LVCOLUMNW heading{};
        heading.mask = LVCF_TEXT | LVCF_WIDTH;
        heading.cx = column.width;
        heading.pszText = const_cast<LPWSTR>(title.GetString());
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&heading));
    }
}

bool CBackgroundEngineDlg::IsKept(int id) const
{
    std::lock_guard<std::mutex> hold(keptLock);
    return kept.count(id) != 0;
}

// One kept task anywhere in the list disables the cancel-all button, while the cancel button
// depends only on whether a kept task is among the selected ones. Both are disabled for an empty
// list.
void CBackgroundEngineDlg::UpdateButtons()
{
    if (!hwnd)
        return;
    bool anyKept = false;
    {
        // The guard must end before the loop below, since IsKept locks the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> hold(keptLock);
        anyKept = !kept.empty();
    }
    const std::vector<int> selected = SelectedIds();
    bool selectedKept = false;
    for (int id : selected)
        selectedKept = selectedKept || IsKept(id);
    const bool any = !rows.empty();
    EnableWindow(GetDlgItem(hwnd, kCancelAllButton), any && !anyKept);
    EnableWindow(GetDlgItem(hwnd, kCancelTaskButton), any && !selected.empty() && !selectedKept);
}

// The ids of the selected rows, in list order.
std::vector<int> CBackgroundEngineDlg::SelectedIds() const
{
    std::vector<int> ids;
    HWND list = GetTaskList();
    if (!list)
        return ids;
    // Starting from -1 makes the search include the first row; after that each call continues
    // behind the last hit, and -1 from the control ends the loop.
    for (int at = -1;;)
    {
        at = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED));
        // The list and rows can briefly differ in length: on a removal the row is erased first,
        // and the control then sends LVN_DELETEITEM, which leads back here while it still has the
        // extra item. The upper bound keeps the index inside rows.
        if (at < 0 || at >= static_cast<int>(rows.size()))
            break;
        ids.push_back(rows[static_cast<size_t>(at)].id);
    }
    return ids;
}

bool CBackgroundEngineDlg::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_INITDIALOG:
        InitList();
        UpdateButtons();
        result = TRUE;
        return true;
    case WM_NOTIFY:
    {
        // The list's items or selection changed.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kTaskList) &&
            (header->code == LVN_ITEMCHANGED || header->code == LVN_DELETEITEM))
            UpdateButtons();
        // Not reported as handled, so the default processing of the notification still takes
        // place.
        return false;
    }
    case WM_BGE_ADDTASK:
    {
        // The engine gave up the record when the post succeeded, so this message owns it and frees
        // it on every path. The task's id travels in lParam.
        std::unique_ptr<BackgroundTaskRecord> record(reinterpret_cast<BackgroundTaskRecord*>(wParam));
        if (!record)
            return true;
        rows.push_back(Row{static_cast<int>(lParam), record->name, record->hasEncoder, 0, 0});
        if (record->keep)
        {
            std::lock_guard<std::mutex> hold(keptLock);
            kept.insert(static_cast<int>(lParam));
        }
        if (HWND list = GetTaskList())
        {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            // The row was already appended, so size minus one is its index: the first task gets
            // item 0. This keeps the list view in step with rows.
            item.iItem = static_cast<int>(rows.size()) - 1;
            item.pszText = const_cast<LPWSTR>(rows.back().name.c_str());
            item.lParam = lParam;
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            SetCell(item.iItem, kStatusColumn, StatusText(0));
            SetCell(item.iItem, kProgressColumn, Percent(0));
        }
        UpdateButtons();
        return true;
    }
    case WM_BGE_DLGPROGRESS:
        // A late update for a removed row, or for an import, which never gets a row, finds nothing
        // and is dropped.
        if (Row* row = Find(static_cast<int>(wParam)))
        {
            row->progress = static_cast<int>(lParam);
            SetCell(IndexOf(row->id), kProgressColumn, Percent(row->progress));
        }
        return true;
    case WM_BGE_DLGSTATUS:
        if (Row* row = Find(static_cast<int>(wParam)))
        {
            row->status = static_cast<int>(lParam);
            SetCell(IndexOf(row->id), kStatusColumn, StatusText(row->status));
        }
        return true;
    case WM_BGE_REMOVETASK:
        if (const int index = IndexOf(static_cast<int>(wParam)); index >= 0)
        {
            // Removal may be posted twice for one task, by CancelById and again when its final
            // status arrives. The second finds no index and erases no id, so it changes nothing.
            rows.erase(rows.begin() + index);
            if (HWND list = GetTaskList())
                SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
        }
        {
            std::lock_guard<std::mutex> hold(keptLock);
            kept.erase(static_cast<int>(wParam));
        }
        UpdateButtons();
        return true;
    case WM_BGE_RENAMETASK:
    {
        // The array form matches the delete[] used for texts that could not be posted.
        std::unique_ptr<WCHAR[]> text(reinterpret_cast<WCHAR*>(lParam));
        if (Row* row = Find(static_cast<int>(wParam)); row && text)
        {
            row->name = text.get();
            SetCell(IndexOf(row->id), kNameColumn, row->name);
        }
        return true;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case kCancelTaskButton:
            // The ids are collected before the first cancel, so changes to the selection or the
            // rows do not disturb the loop.
            for (int id : SelectedIds())
                engine->CancelTask(id);
            if (HWND list = GetTaskList())
                SetFocus(list);
            return true;
        case kCancelAllButton:
            engine->CancelAll();
            return true;
        case IDCANCEL:
            // Closing only hides the window, since the engine keeps posting to its handle and
            // ShowStatusWindow must be able to bring it back. It is destroyed with this object.
            ShowWindow(hwnd, SW_HIDE);
            return true;
        default:
            return false;
        }
    case WM_CLOSE:
        ShowWindow(hwnd, SW_HIDE);
        return true;
    case WM_NCDESTROY:
        // The handle is no longer valid after this message, and clearing it stops the destructor
        // and the button updates from using it.
        hwnd = nullptr;
        return false;
    default:
        return false;
    }
}

// ---- the engine -------------------------------------------------------------------------------------------

CBackgroundEngine::CBackgroundEngine() : threads(std::make_unique<CThreadStore>())
{
    InitializeCriticalSection(&lock);
    statusWindow = std::make_unique<CBackgroundEngineDlg>(this);
    if (statusWindow->Create())
        statusHwnd = statusWindow->GetSafeHwnd();
}

// Enters the lock like EnterCriticalSection, but not while a cancel-all is in progress. Each call
// needs one matching Leave. Code that is itself part of a cancel must enter the lock directly, or
// it would wait for itself.
void CBackgroundEngine::EnterWaiting()
{
    EnterCriticalSection(&lock);
    while (cancellingAll.load() && !shuttingDown.load())
    {
        // The lock is given up while sleeping, because the cancel-all must take it again after
        // each thread it stops before it can clear the flag. Shutting down also ends the wait.
        LeaveCriticalSection(&lock);
        Sleep(kCancelAllWaitMs);
        EnterCriticalSection(&lock);
    }
}

std::u16string CBackgroundEngine::PathOf(const DirEntryRefCountPtr& entry)
{
    return entry.IsNull() ? std::u16string() : std::u16string(entry->GetPath(FALSE).GetText());
}

void CBackgroundEngine::PostToListeners(UINT message, WPARAM wParam, LPARAM lParam)
{
    EnterCriticalSection(&lock);
    // The copy lets windows be posted to outside the lock, unaffected by listeners being added or
    // removed meanwhile.
    const std::vector<HWND> windows = listeners;
    LeaveCriticalSection(&lock);
    for (HWND window : windows)
        PostMessageW(window, message, wParam, lParam);
}

void CBackgroundEngine::PostToStatus(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (statusHwnd)
        PostMessageW(statusHwnd, message, wParam, lParam);
}

// Decides by the task's mode and by what is in runningByType, where a held preview generation
// counts as well. Call it with the lock held. Tasks in runningFree never block another, and an
// unknown mode never starts.
bool CBackgroundEngine::MayStart(CBackgroundTask* task)
{
    switch (task->GetMode())
    {
    case kModeOnePerType:
        // A running type blocks the task when all its bits are contained in the task's type. With
        // 0x2 running, a task of type 0x6 waits, as 0x2 & 0x6 is 0x2; with 0x6 running, a task of
        // type 0x2 passes, as 0x6 & 0x2 is not 0x6.
        for (const auto& [type, running] : runningByType)
            if ((type & task->GetType()) == type)
                return false;
        return true;
    case kModeOneOfMode1:
        for (const auto& [type, running] : runningByType)
            if (running->GetMode() == kModeOneOfMode1)
                return false;
        return true;
    case kModeFree:
        return true;
    default:
        return false;
    }
}

// Takes over the task and expects the lock to be held. True means it is running or held; false
// means it was deleted, so the caller must not use the pointer again.
bool CBackgroundEngine::StartTask(CBackgroundTask* task)
{
    if (task->GetMode() == kModeFree)
        runningFree.push_back(task);
    else
    {
        // The table has one slot per type, so MayStart must have approved the task first; a second
        // task of the same type would overwrite the first.
        runningByType[task->GetType()] = task;
        // Held without a thread until Resume.
        if (task->GetType() == kTaskRIPGeneration && state.load() == kPaused)
            return true;
    }
    const int thread = task->Start();
    if (thread)
    {
        // Recorded before it is resumed, so that a cancel can find the thread in the store, and
        // its lower priority applies from the moment it is resumed.
        threads->Add(task->GetQuit()->record, thread);
        ThreadLib::SetThreadPriority(static_cast<DWORD>(thread), ThreadLib::PriorityBelowNormal);
        ThreadLib::ResumeThread(static_cast<DWORD>(thread));
        return true;
    }
    // It cannot run: dropped.
    RemoveRunning(task);
    if (task->GetType() == kTaskRIPGeneration)
        tasksByPath.erase(PathOf(task->GetEntry()));
    PostToStatus(WM_BGE_REMOVETASK, task->GetId(), 0);
    delete task;
    return false;
}

// Only takes the task out of the running tables; deleting it and clearing its path entry are left
// to the caller. A task in neither table is ignored.
void CBackgroundEngine::RemoveRunning(CBackgroundTask* task)
{
    runningFree.remove(task);
    for (auto it = runningByType.begin(); it != runningByType.end(); ++it)
        if (it->second == task)
        {
            runningByType.erase(it);
            break;
        }
}

// Takes ownership of the task, which may already be deleted on return if it could not start. The
// result is 0 only for a null task; 1 means it was accepted, not that it is running.
int CBackgroundEngine::QueueTask(CBackgroundTask* task)
{
    if (!task)
        return 0;
    EnterWaiting();
    if (task->GetType() == kTaskRIPGeneration)
    {
        // One preview generation per file: the earlier one goes.
        for (;;)
        {
            CBackgroundTask* earlier = FindTaskFor(kTaskRIPGeneration, task->GetEntry());
            if (!earlier)
            {
                // A waiting one is not found by FindTaskFor when it has no path.
                break;
            }
            // True means the lock was left while a thread was stopped, so the search has to start
            // over. False means a held or waiting task was removed without leaving the lock.
            const bool left = CancelById(earlier->GetId());
            if (left)
            {
                Leave();
                EnterWaiting();
                continue;
            }
            break;
        }
    }
    // Announced before it can start: posted messages keep their order, so the row exists before
    // any progress or removal for it arrives. The task must also be read now, as StartTask may
    // delete it.
    if (task->GetType() != kTaskImport)
    {
        auto record = std::make_unique<BackgroundTaskRecord>();
        record->name = task->GetName().GetString();
        if (!task->GetEntry().IsNull())
        {
            record->hasEncoder = HasEncoderForPath(PathOf(task->GetEntry())) ? 1 : 0;
            // A file without an encoder marks its task as kept, which disables the window's cancel
            // buttons for it. CancelTask and the other engine calls do not check this mark.
            record->keep = record->hasEncoder ? 0 : 1;
        }
        // Posted, never sent: a worker may queue while the window thread waits for the lock.
        if (statusHwnd && PostMessageW(statusHwnd, WM_BGE_ADDTASK, reinterpret_cast<WPARAM>(record.get()), task->GetId()))
            record.release();
    }
    // Entered for waiting previews as well as running ones, which is why FindTaskFor can find a
    // preview that has not started.
    if (task->GetType() == kTaskRIPGeneration && !task->GetEntry().IsNull())
        tasksByPath[PathOf(task->GetEntry())] = task;
    if (MayStart(task))
    {
        // While paused, a preview counts as started but is only held, and other types really run;
        // in both cases the state stays paused.
        if (StartTask(task) && state.load() != kPaused)
            state = kBusy;
    }
    else
        pending.push_back(task);
    Leave();
    PostToListeners(WM_BGE_TASKSTATUS, 0, 0);
    return 1;
}

int CBackgroundEngine::QueueRIPGeneration(const DirEntryRefCountPtr& entry, const std::array<DWORD, 4>& parameters)
{
    if (entry.IsNull())
        return 0;
    CDataManager* catalog = entry->GetDataManager();
    return QueueTask(new CRIPGenerationTask(this, entry, parameters, catalog));
}

void CBackgroundEngine::CopyRIPGeneration(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& copy)
{
    if (source.IsNull() || copy.IsNull())
        return;
    std::array<DWORD, 4> parameters{};
    bool found = false;
    EnterWaiting();
    // The parameters are copied out under the lock because the source task may finish and be
    // deleted as soon as it is left. A waiting source counts too.
    if (auto* task = dynamic_cast<CRIPGenerationTask*>(FindTaskFor(kTaskRIPGeneration, source)))
    {
        parameters = task->GetParameters();
        found = true;
    }
    Leave();
    if (found)
        QueueRIPGeneration(copy, parameters);
}

void CBackgroundEngine::DuplicateRIPTasks(const DirEntryRefCountPtr& sourceFolder, const DirEntryRefCountPtr& copyFolder)
{
    if (sourceFolder.IsNull() || copyFolder.IsNull())
        return;
    struct DuplicateRIPTaskInfo
    {
        DirEntryRefCountPtr destination;
        std::array<DWORD, 4> parameters;
    };
    // Collected first and queued after leaving the lock, since QueueTask changes tasksByPath,
    // which would upset the loop over it.
    std::vector<DuplicateRIPTaskInfo> copies;
    EnterWaiting();
    std::u16string source = PathOf(sourceFolder);
    // The closing slash makes the prefix match whole folder names: "/p/A/" does not match
    // "/p/AB/1.jpg".
    if (!source.empty() && source.back() != u'/')
        source.push_back(u'/');
    const std::u16string destination = PathOf(copyFolder);
    CDataManager* catalog = sourceFolder->GetDataManager();
    for (const auto& [path, task] : tasksByPath)
    {
        if (path.compare(0, source.size(), source) != 0 || task->GetEntry().IsNull() || !catalog)
            continue;
        // For a copy of "/p/A" to "/p/B", the path "/p/A/x/1.jpg" loses its first 5 characters and
        // becomes "/p/B/x/1.jpg". It is skipped when the catalog has no such entry.
        const std::u16string target = destination + u"/" + path.substr(source.size());
        DirEntryRefCountPtr entry = catalog->GetDirEntry(target.c_str());
        if (entry.IsNull())
            continue;
        if (auto* rip = dynamic_cast<CRIPGenerationTask*>(task))
            copies.push_back({entry, rip->GetParameters()});
    }
    Leave();
    for (const DuplicateRIPTaskInfo& info : copies)
        QueueRIPGeneration(info.destination, info.parameters);
}

CBackgroundTask* CBackgroundEngine::FindRunningOrHeld(int id)
{
    for (CBackgroundTask* task : runningFree)
        if (task && task->GetId() == id)
            return task;
    for (const auto& [type, task] : runningByType)
        if (task->GetId() == id)
            return task;
    return nullptr;
}

// Previews with an entry are looked up by path, whether running, held or waiting. For other types
// only running tasks are searched, so a waiting one is not found.
CBackgroundTask* CBackgroundEngine::FindTaskFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry)
{
    if (type == kTaskRIPGeneration && !entry.IsNull())
    {
        const auto it = tasksByPath.find(PathOf(entry));
        return it == tasksByPath.end() ? nullptr : it->second;
    }
    for (CBackgroundTask* task : runningFree)
        if (task && task->IsFor(type, entry))
            return task;
    for (const auto& [t, task] : runningByType)
        if (task->IsFor(type, entry))
            return task;
    return nullptr;
}

// Call with the lock held exactly once, as a single Leave must really release it. Returns true
// when the lock was left to stop a thread; pointers and iterators into the tables are then stale.
// An unknown id only posts a removal that finds no row.
bool CBackgroundEngine::CancelById(int id)
{
    PostToStatus(WM_BGE_REMOVETASK, id, 0);
    if (CBackgroundTask* task = FindRunningOrHeld(id))
    {
        const int thread = task->GetThread();
        if (thread)
        {
            // The stopping thread reports its end through OnTaskStatus, which needs this lock, so
            // waiting for it with the lock held could block both. OnTaskStatus also deletes the
            // task, so only the saved thread id is used from here.
            Leave();
            threads->QuitThread(thread, true);
            // Entered directly, not through EnterWaiting: when CancelAll is the caller, its own
            // flag is set and the wait would never end.
            EnterCriticalSection(&lock);
            return true;
        }
        // A held preview generation has no thread to report for it.
        OnTaskStatus(id, kStatusCancelled);
        return false;
    }
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if ((*it)->GetId() == id)
        {
            CBackgroundTask* task = *it;
            pending.erase(it);
            if (task->GetType() == kTaskRIPGeneration)
                tasksByPath.erase(PathOf(task->GetEntry()));
            delete task;
            break;
        }
    return false;
}

void CBackgroundEngine::CancelTask(int id)
{
    EnterCriticalSection(&lock);
    CancelById(id);
    Leave();
}

void CBackgroundEngine::CancelTaskFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry)
{
    EnterCriticalSection(&lock);
    if (CBackgroundTask* task = FindTaskFor(type, entry))
        CancelById(task->GetId());
    Leave();
}

// Each entry is cancelled under its own hold of the lock, so tasks may finish or start between two
// entries.
void CBackgroundEngine::CancelRIPGenerationFor(const CDirRefTable& entries)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        CancelTaskFor(kTaskRIPGeneration, entries.GetAt(i));
}

void CBackgroundEngine::CancelTasksUnder(BackgroundTaskType type, const DirEntryRefCountPtr& folder)
{
    if (folder.IsNull())
        return;
    std::u16string under = PathOf(folder);
    if (!under.empty() && under.back() != u'/')
        under.push_back(u'/');
    EnterCriticalSection(&lock);
    // The matching ids first: a cancel may leave the lock and change the tables.
    std::vector<int> ids;
    auto below = [&](CBackgroundTask* task) {
        return task && task->GetType() == type && !task->GetEntry().IsNull() &&
               PathOf(task->GetEntry()).compare(0, under.size(), under) == 0;
    };
    for (CBackgroundTask* task : runningFree)
        if (below(task))
            ids.push_back(task->GetId());
    for (const auto& [t, task] : runningByType)
        if (below(task))
            ids.push_back(task->GetId());
    for (CBackgroundTask* task : pending)
        if (below(task))
            ids.push_back(task->GetId());
    for (int id : ids)
        CancelById(id);
    Leave();
}

void CBackgroundEngine::CancelAll()
{
    EnterCriticalSection(&lock);
    // Holds back callers of EnterWaiting and keeps OnTaskStatus from starting waiting tasks,
    // although the lock is left again and again below.
    cancellingAll = 1;
    // Every waiting task but the imports, which keep their order.
    for (auto it = pending.begin(); it != pending.end();)
    {
        CBackgroundTask* task = *it;
        if (task->GetType() == kTaskImport)
        {
            ++it;
            continue;
        }
        it = pending.erase(it);
        PostToStatus(WM_BGE_REMOVETASK, task->GetId(), 0);
        delete task;
    }
    // Waiting previews were just deleted and running ones are about to be stopped, so no path may
    // go on pointing at a task. OnTaskStatus copes with a missing path entry.
    tasksByPath.clear();
    for (bool again = true; again;)
    {
        again = false;
        for (CBackgroundTask* task : runningFree)
            if (task->GetType() != kTaskImport)
            {
                // After true the lock has been left and runningFree may have changed, so the loop
                // is abandoned and both tables are searched from the start.
                again = CancelById(task->GetId());
                if (again)
                    break;
            }
        if (again)
            continue;
        for (const auto& [type, task] : runningByType)
            if (type != kTaskImport)
            {
                again = CancelById(task->GetId());
                break;
            }
    }
    cancellingAll = 0;
    Leave();
}

// Only a preview generation is stopped; other running tasks carry on. While paused, OnTaskStatus
// starts no waiting tasks, and a newly queued preview is at most held.
void CBackgroundEngine::Pause()
{
    EnterWaiting();
    if (state.load() == kPaused)
    {
        Leave();
        return;
    }
    // Set before the thread is stopped, so that its last report does not let the next waiting task
    // start.
    state = kPaused;
    const auto it = runningByType.find(kTaskRIPGeneration);
    CBackgroundTask* task = it == runningByType.end() ? nullptr : it->second;
    if (task && task->GetThread())
    {
        // Its thread ends with status 2; the task stays held.
        task->Pause();
        // The id is read before leaving the lock; the stopping thread needs the lock to report its
        // status.
        const int thread = task->GetThread();
        Leave();
        threads->QuitThread(thread, true);
        return;
    }
    Leave();
}

void CBackgroundEngine::Resume()
{
    EnterWaiting();
    if (state.load() != kPaused)
    {
        Leave();
        return;
    }
    // Must come before StartTask, which would otherwise see the paused state and hold the preview
    // again without a thread.
    state = kIdle;
    const auto it = runningByType.find(kTaskRIPGeneration);
    if (it != runningByType.end() && !it->second->GetThread())
    {
        CBackgroundTask* task = it->second;
        task->Resume();
        // Taken out first because StartTask enters it again. If the thread cannot be created,
        // StartTask deletes the task, so it is not used afterwards.
        runningByType.erase(it);
        StartTask(task);
    }
    else
        StartWaiting(/*firstOnly=*/false);
    state = AnythingRunningOrHeld() ? kBusy : kIdle;
    Leave();
}

// Stops the running preview if its file is among the entries and starts the same task again with
// the entry given here. Nothing happens while paused, since a held task starts afresh on Resume.
void CBackgroundEngine::RestartRIPGenerationFor(const CDirRefTable& entries)
{
    EnterWaiting();
    const auto it = runningByType.find(kTaskRIPGeneration);
    if (state.load() == kPaused || it == runningByType.end())
    {
        Leave();
        return;
    }
    CBackgroundTask* task = it->second;
    const std::u16string running = PathOf(task->GetEntry());
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (_wcsicmp(PathOf(entry).c_str(), running.c_str()) != 0)
            continue;
        // Called before the thread is stopped, so that it ends as paused; a cancelled status would
        // make OnTaskStatus delete the task.
        task->Pause();
        const int thread = task->GetThread();
        Leave();
        if (thread)
            threads->QuitThread(thread, true);
        EnterCriticalSection(&lock);
        const auto again = runningByType.find(kTaskRIPGeneration);
        // While the lock was left, the task may have ended and been deleted, or another may have
        // taken its slot. Only if the same task is still there and has no thread may it be
        // touched.
        if (again != runningByType.end() && again->second == task && !task->GetThread())
        {
            task->SetEntry(entry);
            task->Resume();
            runningByType.erase(again);
            StartTask(task);
        }
        break;
    }
    Leave();
}

void CBackgroundEngine::OnEntryRenamed(const CString& oldPath, const DirEntryRefCountPtr& newEntry)
{
    if (newEntry.IsNull())
        return;
    EnterWaiting();
    const auto it = tasksByPath.find(oldPath.GetString());
    if (it != tasksByPath.end())
    {
        CBackgroundTask* task = it->second;
        // The table is keyed by path, so the task moves to its new key. Under the old one, later
        // lookups and cancels for the renamed file would miss it.
        tasksByPath.erase(it);
        tasksByPath[PathOf(newEntry)] = task;
        task->SetEntry(newEntry);
    }
    if (CBackgroundTask* task = FindTaskFor(kTaskRIPGeneration, newEntry))
    {
        task->OnEntryChanged();
        // The window takes over the copy only if the post succeeds; otherwise it is freed here.
        if (!task->GetName().IsEmpty())
            if (WCHAR* copy = DupStringW(task->GetName().GetString()))
                if (!statusHwnd ||
                    !PostMessageW(statusHwnd, WM_BGE_RENAMETASK, task->GetId(), reinterpret_cast<LPARAM>(copy)))
                    delete[] copy;
    }
    Leave();
}

bool CBackgroundEngine::AnythingRunningOrHeld() { return !runningFree.empty() || !runningByType.empty(); }

// Goes through the queue from the front but passes over blocked tasks, so a later task may
// overtake one whose type is still busy. With firstOnly it stops after one successful start; a
// task that fails to start is gone and does not count. Call with the lock held.
void CBackgroundEngine::StartWaiting(bool firstOnly)
{
    for (auto it = pending.begin(); it != pending.end();)
    {
        CBackgroundTask* task = *it;
        if (!MayStart(task))
        {
            ++it;
            continue;
        }
        it = pending.erase(it);
        if (StartTask(task) && firstOnly)
            return;
        // Starting may have changed the queue; begin again.
        it = pending.begin();
    }
}

// Needs no table lookup, so progress for a task that is already gone is still passed on to the
// listeners.
void CBackgroundEngine::OnTaskProgress(int id, int percentage)
{
    PostToListeners(WM_BGE_TASKPROGRESS, id, percentage);
    PostToStatus(WM_BGE_DLGPROGRESS, id, percentage);
}

// Handles the end of a task: a completed, cancelled or failed one is removed and deleted here, so
// nobody may use the task after this call. A paused one stays in runningByType, keeping its slot.
// The lock may already be held by this thread, as when CancelById ends a held preview.
void CBackgroundEngine::OnTaskStatus(int id, int status)
{
    PostToStatus(WM_BGE_DLGSTATUS, id, status);
    if (status == kStatusCompleted || status == kStatusCancelled || status == kStatusFailed)
        PostToStatus(WM_BGE_REMOVETASK, id, 0);
    EnterCriticalSection(&lock);
    // During shutdown the tasks stay in the tables, because the destructor still has to save and
    // delete them.
    if (!shuttingDown.load())
    {
        CBackgroundTask* task = FindRunningOrHeld(id);
        if (task && status == kStatusPaused)
        {
            // Held until Resume.
        }
        else if (task && (status == kStatusCompleted || status == kStatusCancelled || status == kStatusFailed))
        {
            RemoveRunning(task);
            if (task->GetType() == kTaskRIPGeneration)
            {
                const auto it = tasksByPath.find(PathOf(task->GetEntry()));
                // A newer task may have been queued for the same path meanwhile; its entry must
                // survive the end of this one.
                if (it != tasksByPath.end() && it->second == task)
                    tasksByPath.erase(it);
            }
            delete task;
            // One task ended, so at most one waiting task is started in its place. None starts
            // during a pause or a cancel-all.
            if (state.load() != kPaused && !cancellingAll.load())
                StartWaiting(/*firstOnly=*/true);
            if (!AnythingRunningOrHeld() && state.load() != kPaused && !cancellingAll.load())
                state = kIdle;
        }
    }
    Leave();
    // Sent after the tables are up to date, so a listener that asks the engine about this id finds
    // the result of the change.
    PostToListeners(WM_BGE_TASKSTATUS, id, status);
}

// A task matches when all bits of its type are in the mask: type 0x2 matches mask 0x6, but type
// 0x6 does not match mask 0x2. Waiting tasks are not counted, held ones are.
BOOL CBackgroundEngine::HasTasks(int mask)
{
    if (shuttingDown.load())
        return FALSE;
    EnterWaiting();
    BOOL found = FALSE;
    for (CBackgroundTask* task : runningFree)
        found = found || (task && (task->GetType() & mask) == task->GetType());
    for (const auto& [type, task] : runningByType)
        found = found || (type & mask) == type;
    Leave();
    return found;
}

// Returns -1 when there is no such task. As the lookup goes through FindTaskFor, a waiting preview
// yields its id too.
int CBackgroundEngine::GetTaskIdFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry)
{
    EnterWaiting();
    CBackgroundTask* task = FindTaskFor(type, entry);
    const int id = task ? task->GetId() : -1;
    Leave();
    return id;
}

void CBackgroundEngine::GetRunningTaskInfo(int mask, DirEntryRefCountPtr& entry, CString& name)
{
    // Cleared first, so a caller never sees values from an earlier call when no task matches.
    entry = DirEntryRefCountPtr();
    name = CString();
    EnterWaiting();
    // Free tasks come first, so they win over the others when several match; only the first match
    // is reported.
    std::vector<CBackgroundTask*> running(runningFree.begin(), runningFree.end());
    for (const auto& [type, task] : runningByType)
        running.push_back(task);
    for (CBackgroundTask* task : running)
        if (task && (task->GetType() & mask) == task->GetType())
        {
            name = task->GetName();
            if (task->HasEntry())
                entry = task->GetEntry();
            break;
        }
    Leave();
}

void CBackgroundEngine::GetRunningTaskIds(int mask, std::vector<int>& ids)
{
    ids.clear();
    if (shuttingDown.load())
        return;
    EnterWaiting();
    for (CBackgroundTask* task : runningFree)
        if (task && (task->GetType() & mask) == task->GetType())
            ids.push_back(task->GetId());
    for (const auto& [type, task] : runningByType)
        if ((type & mask) == type)
            ids.push_back(task->GetId());
    Leave();
}

BOOL CBackgroundEngine::IsTaskRunning(int id) { return GetRunningTask(id) != nullptr; }

CBackgroundTask* CBackgroundEngine::GetRunningTask(int id)
{
    if (shuttingDown.load())
        return nullptr;
    EnterWaiting();
    CBackgroundTask* task = FindRunningOrHeld(id);
    Leave();
    return task;
}

// TRUE means a matching task exists, even if none has a window. The window returned is the first
// non-null one, so a task without a window does not hide a later one that has it. The window
// pointer may be null.
BOOL CBackgroundEngine::GetRunningTaskWindow(int mask, HWND* window)
{
    if (window)
        *window = nullptr;
    if (shuttingDown.load())
        return FALSE;
    BOOL running = FALSE;
    EnterWaiting();
    const auto look = [&](CBackgroundTask* task) {
        if (!task || (task->GetType() & mask) != task->GetType())
            return;
        running = TRUE;
        if (window && !*window)
            *window = task->GetTaskWindow();
    };
    for (CBackgroundTask* task : runningFree)
        look(task);
    for (const auto& [type, task] : runningByType)
        look(task);
    Leave();
    return running;
}

int CBackgroundEngine::ActivateTask(int id)
{
    EnterWaiting();
    CBackgroundTask* task = FindRunningOrHeld(id);
    // Runs under the lock, so the task cannot be deleted by OnTaskStatus on another thread in the
    // meantime. The result is 0 for an unknown id.
    const int result = task ? task->Activate() : 0;
    Leave();
    return result;
}

int CBackgroundEngine::GetPendingCount()
{
    EnterWaiting();
    const int count = static_cast<int>(pending.size());
    Leave();
    return count;
}

void CBackgroundEngine::AddListener(HWND window)
{
    if (!window)
        return;
    EnterCriticalSection(&lock);
    // A window added twice gets each message twice and has to be removed twice, since
    // RemoveListener takes out one registration at a time.
    listeners.push_back(window);
    Leave();
}

void CBackgroundEngine::RemoveListener(HWND window)
{
    EnterCriticalSection(&lock);
    const auto it = std::find(listeners.begin(), listeners.end(), window);
    if (it != listeners.end())
        listeners.erase(it);
    Leave();
}

void CBackgroundEngine::ShowStatusWindow()
{
    if (!statusHwnd)
        return;
    ShowWindow(statusHwnd, SW_SHOW);
    SetForegroundWindow(statusHwnd);
    SetWindowPos(statusHwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

void CBackgroundEngine::KeepStatusWindowOnTop()
{
    // Raises the window above the others without taking the focus, and does nothing while it is
    // hidden, so a window the user closed does not reappear.
    if (statusHwnd && IsWindowVisible(statusHwnd))
        SetWindowPos(statusHwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// Queues the saved previews again and then deletes the whole saved tree, so that they are not
// restored a second time. Saved tasks of other types are skipped and go with the tree.
void CBackgroundEngine::RestoreSavedTasks(CDataManager* catalog)
{
    StringTable names;
    {
        CSettingsKey key(HKEY_CURRENT_USER, LUMIO_BGE_TASKS_KEY);
        key.EnumSubKeys(names);
        for (int i = 0; i < names.GetCount(); ++i)
        {
            CSettingsKey saved(key, names.GetAt(i));
            if (saved.GetDWORD(kTaskTypeValue, 0) != kTaskRIPGeneration)
                continue;
            auto task = std::make_unique<CRIPGenerationTask>(this, DirEntryRefCountPtr(), std::array<DWORD, 4>{}, catalog);
            // QueueTask takes ownership, hence the release; a task that fails to load is freed by
            // its unique_ptr.
            if (task->Load(saved))
                QueueTask(task.release());
        }
    }
    // Outside the inner scope, so the key objects above are already gone when the tree is deleted.
    DeleteRegistryTree(HKEY_CURRENT_USER, LUMIO_BGE_TASKS_KEY);
}

CBackgroundEngine::~CBackgroundEngine()
{
    // Set before the threads are stopped: it makes OnTaskStatus leave the tasks in the tables and
    // releases callers that wait in EnterWaiting.
    shuttingDown = 1;
    // Called without the lock, as the ending threads still need it to report. Only afterwards are
    // the tasks saved and deleted.
    threads->QuitAll(true);
    EnterCriticalSection(&lock);
    {
        CSettingsKey key(HKEY_CURRENT_USER, LUMIO_BGE_TASKS_KEY);
        int counter = 0;
        auto keep = [&](CBackgroundTask* task) {
            if (!task || !task->IsPersistent())
                return;
            WCHAR name[16];
            // The counter is padded to 5 digits, so 12 gives "Task00012". Even the largest int,
            // with 10 digits, needs 14 characters and the terminator, which fits in 16.
            swprintf_s(name, 16, u"Task%0*d", kTaskNameDigits, counter++);
            CSettingsKey saved(key, name);
            saved.SetDWORD(kTaskTypeValue, static_cast<DWORD>(task->GetType()));
            task->Save(saved);
        };
        // Running and held tasks are saved before the waiting ones, so they get the lower numbers.
        // The waiting tasks join this list only after saving, so each is saved once and deleted
        // once.
        std::vector<CBackgroundTask*> all(runningFree.begin(), runningFree.end());
        for (const auto& [type, task] : runningByType)
            all.push_back(task);
        for (CBackgroundTask* task : all)
            keep(task);
        for (CBackgroundTask* task : pending)
        {
            keep(task);
            PostToStatus(WM_BGE_REMOVETASK, task->GetId(), 0);
        }
        for (CBackgroundTask* task : pending)
            all.push_back(task);
        for (CBackgroundTask* task : all)
            delete task;
    }
    runningFree.clear();
    runningByType.clear();
    pending.clear();
    tasksByPath.clear();
    Leave();
    // Destroyed after the lock is left and before it is deleted. The window's destructor frees
    // records still in the queue, and DestroyWindow works only on the thread that created the
    // window, so the engine must be destroyed there.
    statusWindow.reset();
    DeleteCriticalSection(&lock);
}
