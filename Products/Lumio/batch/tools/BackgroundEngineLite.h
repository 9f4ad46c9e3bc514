// CBackgroundEngineLite: a short, fixed list of background tasks (the
// developed previews of several pictures the viewer asks for at once) run
// one after the other behind a small modal status window, which shows only
// when the run lasts more than a second; afterwards the tasks that failed
// are listed in an error-log window that saves them as comma-separated
// text. No pause, no cancel, nothing kept across runs.
//
//     CBackgroundEngineLite engine(viewerWindow);
//     for (entry : entries) engine.QueueRIPGeneration(entry, {w, h, largest, largest});
//     engine.Run(); // returns when every task has ended and the log was seen
//
// Messages to the status window (posted): 0x81F5 (a LiteTaskRecord the
// window frees, task id), 0x81F6 (id, percent), 0x81F7 (id, status), 0x81F8
// (id: the task ended), 0x81F9 (nothing is left to run: the window ends).
//
// Threads: Run and the windows on the user-interface thread; the worker
// thread announces the tasks and starts the first; afterwards each task's
// thread, in its final status report, deletes its own task and starts the
// next. One lock guards the queue, the running task and the log; nothing
// of the engine is touched after the last 0x81F9 is posted.
#pragma once

#include "Products/Lumio/app/BackgroundTask.h"
#include "Platform/windows/Window.h"

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBackgroundEngineLiteDlg;

constexpr UINT WM_BGEL_ADDTASK = 0x81F5;
constexpr UINT WM_BGEL_PROGRESS = 0x81F6;
constexpr UINT WM_BGEL_STATUS = 0x81F7;
constexpr UINT WM_BGEL_ENDTASK = 0x81F8;
constexpr UINT WM_BGEL_ALLDONE = 0x81F9;

// The record of 0x81F5; the status window frees it.
struct LiteTaskRecord
{
    std::u16string description;
    int writeBack = 0; // the entry's picture cannot be written back in its format; 0 without an entry
};

class CBackgroundEngineLite : public CBackgroundEngineBase
{
public:
    // One failed task.
    struct EventLog
    {
        std::u16string description;
        std::u16string status; // text 4820
        std::u16string error;  // the task's error text: its file, else its description
    };
    static constexpr UINT kTextFailed = 4820;

    // Both windows are owned by `parent`.
    explicit CBackgroundEngineLite(HWND parent);
    ~CBackgroundEngineLite() override;
    CBackgroundEngineLite(const CBackgroundEngineLite&) = delete;
    CBackgroundEngineLite& operator=(const CBackgroundEngineLite&) = delete;

    // A preview generation for the entry (its catalog the entry's data
    // manager); false for an empty entry.
    bool QueueRIPGeneration(const DirEntryRefCountPtr& entry, const std::array<DWORD, 4>& parameters);
    // Any task, appended to the queue (the engine owns it).
    void QueueTask(std::unique_ptr<CBackgroundTask> task);
    // With tasks queued: the status window runs modally until every task
    // ended; then, when some failed, the error-log window runs over the log.
    void Run();
    // The status window opened: it takes the engine's messages; the worker
    // starts.
    void StartWorker(HWND statusWindow);

    // CBackgroundEngineBase: task threads report here.
    void OnTaskProgress(int id, int percentage) override;
    void OnTaskStatus(int id, int status) override;

    std::vector<EventLog> GetErrorLog() const;
    // The log as comma-separated text: a header line of the three column
    // titles, then one line per record; a field holding a comma, a quote or
    // a line break is quoted, its quotes doubled. UTF-8.
    static std::string FormatErrorLog(const std::vector<EventLog>& log, const std::u16string (&titles)[3]);
    // Writes that text to `path`; false when the file cannot be written.
    static bool SaveErrorLog(const std::vector<EventLog>& log, const std::u16string (&titles)[3],
                             const std::u16string& path);

private:
    static unsigned Worker(void* engine);
    // Starts queued tasks until one runs (lock held); a task whose thread
    // cannot start is logged failed and ended. True when one runs.
    bool StartNext();
    void EndTask(int id, int status, std::unique_ptr<CBackgroundTask> task);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    HWND parent;
    std::unique_ptr<CBackgroundEngineLiteDlg> statusWindow;
    HWND statusHwnd = nullptr;
    mutable std::mutex lock;
    std::deque<std::unique_ptr<CBackgroundTask>> queue;
    std::unique_ptr<CBackgroundTask> running;
    std::vector<EventLog> log;
};
