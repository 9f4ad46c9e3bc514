// CBackgroundEngine: runs the program's long jobs (previews of camera files,
// imports) on worker threads while the user keeps working. It decides which
// tasks may run together (by their modes), keeps the waiting ones in arrival
// order, starts the next when one ends, holds preview generation while the
// user's foreground work competes with it (Pause/Resume), cancels tasks on
// request or when their files go, follows renames and copies, keeps the
// status window up to date and saves unfinished preview generations across
// runs under HKCU "SOFTWARE\Vor Systems\Lumio\120\BGE\Tasks\Task%05d".
//
// Messages: 0x8190 (id, status) and 0x8191 (id, percentage) posted to every
// listener; to the status window 0x8193 (a new task record, posted; the
// window frees it), 0x8194 (progress), 0x8195 (status), 0x8196 (removed),
// 0x8197 (a new name, the window frees it).
//
// Threads: the user-interface thread calls the public operations; task
// threads report through OnTaskProgress and OnTaskStatus. One re-entrant
// lock guards the tables, the state, the flags and the listeners; no
// operation holds it while it waits for a task thread.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BackgroundTask.h"

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CDataManager;
class CBackgroundEngineDlg;
class CThreadStore;

constexpr UINT WM_BGE_TASKSTATUS = 0x8190;
constexpr UINT WM_BGE_TASKPROGRESS = 0x8191;
constexpr UINT WM_BGE_ADDTASK = 0x8193;
constexpr UINT WM_BGE_DLGPROGRESS = 0x8194;
constexpr UINT WM_BGE_DLGSTATUS = 0x8195;
constexpr UINT WM_BGE_REMOVETASK = 0x8196;
constexpr UINT WM_BGE_RENAMETASK = 0x8197;

#define LUMIO_BGE_TASKS_KEY u"SOFTWARE\\Vor Systems\\Lumio\\120\\BGE\\Tasks"

// The record of 0x8193; the status window frees it.
struct BackgroundTaskRecord
{
    std::u16string name;
    int hasEncoder = 0; // the entry's format has an encoder plug-in
    // The entry's picture cannot be written back in its own format (no
    // encoder writes it); such a task cannot be cancelled from the window.
    // 0 without an entry.
    int keep = 0;
};

class CBackgroundEngine : public CBackgroundEngineBase
{
public:
    enum State : int
    {
        kBusy = 0,
        kPaused = 1,
        kIdle = 2,
    };

    CBackgroundEngine();
    // Quits every task thread, saves the unfinished preview generations and
    // destroys every task.
    ~CBackgroundEngine() override;
    CBackgroundEngine(const CBackgroundEngine&) = delete;
    CBackgroundEngine& operator=(const CBackgroundEngine&) = delete;

    // Queues the preview generations the previous run saved, then deletes them.
    void RestoreSavedTasks(CDataManager* catalog);

    int QueueTask(CBackgroundTask* task);
    int QueueRIPGeneration(const DirEntryRefCountPtr& entry, const std::array<DWORD, 4>& parameters);
    void CopyRIPGeneration(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& copy);
    void DuplicateRIPTasks(const DirEntryRefCountPtr& sourceFolder, const DirEntryRefCountPtr& copyFolder);

    void CancelTask(int id);
    void CancelTaskFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry);
    void CancelRIPGenerationFor(const CDirRefTable& entries);
    void CancelTasksUnder(BackgroundTaskType type, const DirEntryRefCountPtr& folder);
    // Every task but the imports.
    void CancelAll();

    void Pause();
    void Resume();
    void RestartRIPGenerationFor(const CDirRefTable& entries);
    void OnEntryRenamed(const CString& oldPath, const DirEntryRefCountPtr& newEntry);

    int GetState() const { return state.load(); }
    BOOL HasTasks(int mask);
    int GetTaskIdFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry);
    void GetRunningTaskInfo(int mask, DirEntryRefCountPtr& entry, CString& name);
    void GetRunningTaskIds(int mask, std::vector<int>& ids);
    BOOL IsTaskRunning(int id);
    CBackgroundTask* GetRunningTask(int id);
    int ActivateTask(int id);
    // Whether a task of the mask runs; `window` gets the first such task's
    // own window (GetTaskWindow), or null.
    BOOL GetRunningTaskWindow(int mask, HWND* window);
    // Waiting tasks (tests and the status window).
    int GetPendingCount();

    void AddListener(HWND window);
    void RemoveListener(HWND window);
    HWND GetStatusWindow() const { return statusHwnd; }
    void ShowStatusWindow();
    void KeepStatusWindowOnTop();

    // CBackgroundEngineBase: task threads report here.
    void OnTaskProgress(int id, int percentage) override;
    void OnTaskStatus(int id, int status) override;

private:
    class LockGuard;
    void EnterWaiting();
    void Leave() { LeaveCriticalSection(&lock); }
    bool MayStart(CBackgroundTask* task);
    bool StartTask(CBackgroundTask* task);
    // Cancels one task by id (lock held); true when the lock was left meanwhile.
    bool CancelById(int id);
    CBackgroundTask* FindTaskFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry);
    CBackgroundTask* FindRunningOrHeld(int id);
    void RemoveRunning(CBackgroundTask* task);
    // Starts the waiting tasks that may start (only the first that starts, when asked).
    void StartWaiting(bool firstOnly);
    bool AnythingRunningOrHeld();
    void PostToListeners(UINT message, WPARAM wParam, LPARAM lParam);
    void PostToStatus(UINT message, WPARAM wParam, LPARAM lParam);
    static std::u16string PathOf(const DirEntryRefCountPtr& entry);

    std::deque<CBackgroundTask*> pending;
    std::vector<HWND> listeners;
    std::map<int, CBackgroundTask*> runningByType;
    std::list<CBackgroundTask*> runningFree;
    std::map<std::u16string, CBackgroundTask*> tasksByPath;
    CRITICAL_SECTION lock;
    std::unique_ptr<CThreadStore> threads;
    std::atomic<int> state{kIdle};
    std::atomic<int> shuttingDown{0};
    std::atomic<int> cancellingAll{0};
    std::unique_ptr<CBackgroundEngineDlg> statusWindow;
    HWND statusHwnd = nullptr;
};

// The status window: the tasks with their progress and state. It frees the
// records the engine hands it. Tasks the engine marks kept (their picture
// cannot be written back) cannot be cancelled here: while one is listed,
// Cancel All is disabled, and Cancel Task while one is selected. The kept
// set has its own lock.
class CBackgroundEngineDlg
{
public:
    struct Row
    {
        int id = 0;
        std::u16string name;
        int hasEncoder = 0;
        int progress = 0;
        int status = 0;
    };
    explicit CBackgroundEngineDlg(CBackgroundEngine* engine);
    ~CBackgroundEngineDlg();
    CBackgroundEngineDlg(const CBackgroundEngineDlg&) = delete;
    CBackgroundEngineDlg& operator=(const CBackgroundEngineDlg&) = delete;
    // Dialog 4669 (hidden) from the language library; a plain window when
    // there is none.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }
    const std::vector<Row>& GetRows() const { return rows; }
    // The dialog's list of tasks (name, status, progress); null without the dialog.
    HWND GetTaskList() const;
    bool IsKept(int id) const;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void InitList();
    void SetCell(int index, int column, const std::u16string& text);
    static std::u16string StatusText(int status);
    std::vector<int> SelectedIds() const;
    Row* Find(int id);
    int IndexOf(int id) const;
    // Cancel All and Cancel Task as the list and the kept set allow.
    void UpdateButtons();

    CBackgroundEngine* engine;
    HWND hwnd = nullptr;
    std::vector<Row> rows;
    std::set<int> kept;
    mutable std::mutex keptLock;
};
