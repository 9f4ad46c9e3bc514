// The light background engine, its status window (dialog 4674) and its
// error-log window (dialog 4675).
#include "Products/Lumio/batch/tools/BackgroundEngineLite.h"

#include "Products/Lumio/batch/tools/BatchOperation.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/FileDialog.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/EncoderCheck.h"

#include <fstream>

namespace
{
// Dialog 4674: the running tasks.
constexpr UINT kStatusTemplate = 4674;
constexpr int kStatusList = 4707;
// Dialog 4675: the failed tasks, Close and Save.
constexpr UINT kErrorLogTemplate = 4675;
constexpr int kErrorList = 4708;
constexpr int kCloseButton = 4709;
constexpr int kSaveButton = 4710;

constexpr UINT kTextDescriptionColumn = 4800;
constexpr UINT kTextStatusColumn = 4801;
constexpr UINT kTextProgressColumn = 4802;
constexpr UINT kTextErrorColumn = 4819;
constexpr UINT kTextSaveExtension = 4821;
constexpr UINT kTextSaveName = 4822;
constexpr UINT kTextSaveFilter = 4823;
constexpr UINT kTextStatusBase = 4694; // plus the status value

constexpr int kStatusWidth = 60, kProgressWidth = 60, kDescriptionWidthLess = 120;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT kShowAfterMs = 1000;

std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }

void AddColumn(HWND list, int at, const std::u16string& title, int width)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(title.c_str());
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

void SetCell(HWND list, int row, int column, const std::u16string& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Reads a cell back so that the window can compare before it writes. The buffer takes 1023
// characters and the ending zero, so a longer text comes back cut.
std::u16string Cell(HWND list, int row, int column)
{
    WCHAR text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Puts the row behind the last one by using the present count as its index. In the status window
// the item data carries the task id, by which RowOf finds the row again; the error log passes 0.
int AppendRow(HWND list, const std::u16string& text, LPARAM data)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = data;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// The row whose item data is the task id; -1 when none.
int RowOf(HWND list, int id)
{
    // The row is searched for at each call and not remembered: rows go away as tasks end, and
    // those below move up.
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
    {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam == id)
            return row;
    }
    return -1;
}

// The three columns of both windows: the description takes the list's width
// but a vertical scroll bar's and 120.
void SetUpColumns(HWND list, UINT thirdTitle, int thirdWidth)
{
    // The two fixed columns of 60 fill the 120 held back here. With a client width of 400 and a
    // scroll bar of 17 the description gets 400 - 17 - 120 = 263.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    AddColumn(list, 0, Text(kTextDescriptionColumn),
              client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - kDescriptionWidthLess);
    AddColumn(list, 1, Text(kTextStatusColumn), kStatusWidth);
    AddColumn(list, 2, Text(thirdTitle), thirdWidth);
}

// The entry's picture cannot be written back in its own format.
int WriteBackFlag(const DirEntryRefCountPtr& entry)
{
    // Without an entry there is no path to ask about, and the answer is 0, as for a picture that
    // can be written back.
    if (entry.IsNull())
        return 0;
    return HasEncoderForPath(entry->GetPath(/*followShortcut=*/FALSE).GetText()) ? 0 : 1;
}
} // namespace

// ---- the status window ------------------------------------------------------------------------------------

class CBackgroundEngineLiteDlg
{
public:
    explicit CBackgroundEngineLiteDlg(CBackgroundEngineLite* e) : engine(e) {}
    // Blocks until the WM_BGEL_ALLDONE case ends the dialog. The object must live that long, as
    // the window keeps a bare pointer to it in DWLP_USER.
    INT_PTR RunModal(HWND parent)
    {
        return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kStatusTemplate), parent, Proc,
                               reinterpret_cast<LPARAM>(this));
    }

private:
    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Stored before it is read below, so WM_INITDIALOG itself already reaches Handle. Messages
        // sent earlier, while the window is being made, find no object and get FALSE.
        if (message == WM_INITDIALOG)
            SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CBackgroundEngineLiteDlg*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!self)
        {
            // A record that finds no window is freed all the same.
            if (message == WM_BGEL_ADDTASK)
                delete reinterpret_cast<LiteTaskRecord*>(wParam);
            return FALSE;
        }
        return self->Handle(window, message, wParam, lParam);
    }
    INT_PTR Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        HWND list = GetDlgItem(window, kStatusList);
        switch (message)
        {
        case WM_INITDIALOG:
            if (list)
                SetUpColumns(list, kTextProgressColumn, kProgressWidth);
            SetTimer(window, kShowTimer, kShowAfterMs, nullptr);
            // The worker is started from here because it needs the window's handle to post to.
            // What it posts waits in the queue until the dialog's message loop takes it.
            engine->StartWorker(window);
            return TRUE;
        case WM_WINDOWPOSCHANGING:
            // Hidden until the first second has passed: runs that end
            // within it never show.
            if (!shown)
                if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam))
                    pos->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
            return FALSE;
        case WM_TIMER:
            if (wParam != kShowTimer)
                return FALSE;
            KillTimer(window, kShowTimer);
            // Set before ShowWindow: that call sends WM_WINDOWPOSCHANGING, and with shown still
            // false the case above would take the show flag away again.
            shown = true;
            ShowWindow(window, SW_SHOW);
            return TRUE;
        case WM_COMMAND:
            // OK, Cancel and Escape do nothing: the run cannot be stopped.
            return TRUE;
        case WM_CLOSE:
            return TRUE;
        case WM_BGEL_ADDTASK:
        {
            // The message hands over the record's ownership. Taking it first frees the record also
            // when the list is missing.
            std::unique_ptr<LiteTaskRecord> record(reinterpret_cast<LiteTaskRecord*>(wParam));
            if (!list)
                return TRUE;
            // lParam is the task id. It becomes the item data that later progress, status and end
            // messages are matched with.
            const int row = AppendRow(list, record ? record->description : std::u16string(), lParam);
            SetCell(list, row, 1, Text(kTextStatusBase));
            SetCell(list, row, 2, u"0%");
            return TRUE;
        }
        case WM_BGEL_PROGRESS:
            // An id without a row changes nothing.
            if (const int row = list ? RowOf(list, static_cast<int>(wParam)) : -1; row >= 0)
            {
                const std::u16string percent = win32::Format(u"%d%%", static_cast<int>(lParam));
                // Many reports can carry the same percentage; writing an unchanged text would just
                // make the list repaint.
                if (Cell(list, row, 2) != percent)
                    SetCell(list, row, 2, percent);
            }
            return TRUE;
        case WM_BGEL_STATUS:
            if (const int row = list ? RowOf(list, static_cast<int>(wParam)) : -1; row >= 0)
            {
                // The texts lie in the order of the status values: value 2 reads text 4694 + 2 =
                // 4696.
                const std::u16string status = Text(kTextStatusBase + static_cast<UINT>(lParam));
                if (Cell(list, row, 1) != status)
                    SetCell(list, row, 1, status);
            }
            return TRUE;
        case WM_BGEL_ENDTASK:
            if (const int row = list ? RowOf(list, static_cast<int>(wParam)) : -1; row >= 0)
                SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
            return TRUE;
        // Posted after the last WM_BGEL_ENDTASK. Ending the dialog lets RunModal return, and Run
        // goes on to the error log.
        case WM_BGEL_ALLDONE:
            KillTimer(window, kShowTimer);
            EndDialog(window, IDOK);
            return TRUE;
        default:
            return FALSE;
        }
    }

    CBackgroundEngineLite* engine;
    // Turns true once, when the timer fires.
    bool shown = false;
};

// ---- the error-log window ---------------------------------------------------------------------------------

namespace
{
// Lists the failed tasks and can save them to a file. It keeps a reference to the caller's
// records, so they must live until RunModal returns; Run passes a local copy taken after the
// status window has closed.
class CBackgroundEngineLiteErrorLogDlg
{
public:
    explicit CBackgroundEngineLiteErrorLogDlg(const std::vector<CBackgroundEngineLite::EventLog>& records)
        : log(records)
    {
    }
    INT_PTR RunModal(HWND parent)
    {
        return DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kErrorLogTemplate), parent, Proc,
                               reinterpret_cast<LPARAM>(this));
    }

private:
    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG)
            SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CBackgroundEngineLiteErrorLogDlg*>(GetWindowLongPtrW(window, DWLP_USER));
        return self ? self->Handle(window, message, wParam) : FALSE;
    }
    INT_PTR Handle(HWND window, UINT message, WPARAM wParam)
    {
        switch (message)
        {
        case WM_INITDIALOG:
            if (HWND list = GetDlgItem(window, kErrorList))
            {
                SetUpColumns(list, kTextErrorColumn, kProgressWidth);
                for (const auto& record : log)
                {
                    const int row = AppendRow(list, record.description, 0);
                    SetCell(list, row, 1, record.status);
                    SetCell(list, row, 2, record.error);
                }
                // Autosizing measures the texts in a column, so it comes after the rows. The
                // status column keeps its 60.
                SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
                SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE);
            }
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam))
            {
            case kCloseButton:
            case IDCANCEL:
                EndDialog(window, IDOK);
                return TRUE;
            case kSaveButton:
                Save(window);
                return TRUE;
            default:
                return FALSE;
            }
        default:
            return FALSE;
        }
    }
    // Leaving the file dialog without OK writes nothing, and the log window stays open either way.
    void Save(HWND window)
    {
        const std::u16string extension = Text(kTextSaveExtension), name = Text(kTextSaveName),
                             filter = Text(kTextSaveFilter);
        CFileDialog dialog(/*bOpenFileDialog=*/FALSE, extension.c_str(), name.c_str(),
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), CWnd::FromHandle(window));
        if (dialog.DoModal() != IDOK)
            return;
        // The same texts and order as the window's columns, which is also the order in which
        // FormatErrorLog writes the fields.
        const std::u16string titles[3] = {Text(kTextDescriptionColumn), Text(kTextStatusColumn),
                                          Text(kTextErrorColumn)};
        // A file that cannot be written is passed over.
        CBackgroundEngineLite::SaveErrorLog(log, titles, dialog.GetPathName().GetString());
    }

    const std::vector<CBackgroundEngineLite::EventLog>& log;
};
} // namespace

// ---- the engine -------------------------------------------------------------------------------------------

CBackgroundEngineLite::CBackgroundEngineLite(HWND owner)
    : parent(owner), statusWindow(std::make_unique<CBackgroundEngineLiteDlg>(this))
{
}

// Defined here, where CBackgroundEngineLiteDlg is a complete type: the unique_ptr that holds the
// status window needs that to delete it.
CBackgroundEngineLite::~CBackgroundEngineLite() = default;

// True says that the task is queued, not that it ran; Run starts it. A null entry queues nothing.
bool CBackgroundEngineLite::QueueRIPGeneration(const DirEntryRefCountPtr& entry, const std::array<DWORD, 4>& parameters)
{
    if (entry.IsNull())
        return false;
    QueueTask(std::make_unique<CRIPGenerationTask>(this, entry, parameters));
    return true;
}

// Takes the task over; a null one is dropped. The lock guards the queue, from which StartNext
// takes tasks on other threads.
void CBackgroundEngineLite::QueueTask(std::unique_ptr<CBackgroundTask> task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> hold(lock);
    queue.push_back(std::move(task));
}

// Runs the queued tasks and then shows the failures, if there are any. The caller is held in the
// status window's modal loop while the tasks run one after another on their own threads.
void CBackgroundEngineLite::Run()
{
    {
        // Held for the test alone: StartWorker locks the same mutex from inside RunModal on this
        // thread, and a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> hold(lock);
        if (queue.empty())
            return;
    }
    statusWindow->RunModal(parent);
    const std::vector<EventLog> failed = GetErrorLog();
    if (!failed.empty())
        CBackgroundEngineLiteErrorLogDlg(failed).RunModal(parent);
}

void CBackgroundEngineLite::StartWorker(HWND window)
{
    {
        // The inner block frees the lock before Worker may be called directly below, as Worker
        // takes it itself.
        std::lock_guard<std::mutex> hold(lock);
        statusHwnd = window;
    }
    const DWORD worker = ThreadLib::CreateThread(Worker, this);
    if (!worker)
    {
        // No worker: the tasks are announced and started from here.
        Worker(this);
        return;
    }
    // The thread gets its name before ResumeThread sets it going.
    ThreadLib::SetThreadName(worker, u"CBackgroundEngineLite - WorkerThread");
    ThreadLib::ResumeThread(worker);
}

// Announces the queued tasks to the window and starts the first that can run. The lock is held
// throughout, so a task's first report has to wait until the announcing is over and finds its row
// in place.
unsigned CBackgroundEngineLite::Worker(void* self)
{
    auto* engine = static_cast<CBackgroundEngineLite*>(self);
    std::unique_lock<std::mutex> hold(engine->lock);
    for (const auto& task : engine->queue)
    {
        auto record = std::make_unique<LiteTaskRecord>();
        record->description = task->GetName().GetString();
        record->writeBack = WriteBackFlag(task->GetEntry());
        // A posted record belongs to the window, which frees it. When posting fails, it stays with
        // the unique_ptr and is freed here.
        if (PostMessageW(engine->statusHwnd, WM_BGEL_ADDTASK, reinterpret_cast<WPARAM>(record.get()), task->GetId()))
            record.release();
    }
    const bool runs = engine->StartNext();
    // Copied under the lock, as the engine must not be touched after the unlock: a short run may
    // have ended by then.
    const HWND window = engine->statusHwnd;
    hold.unlock();
    // Every task failed to start: nothing is left (the engine may go at once).
    if (!runs)
        PostMessageW(window, WM_BGEL_ALLDONE, 0, 0);
    return 0;
}

// The caller holds the lock. Tasks are taken from the front until one starts; that one stays in
// running until OnTaskStatus ends it. False means that the queue is empty and the caller has to
// post WM_BGEL_ALLDONE.
bool CBackgroundEngineLite::StartNext()
{
    while (!queue.empty())
    {
        running = std::move(queue.front());
        queue.pop_front();
        const int thread = running->Start();
        if (thread)
        {
            ThreadLib::ResumeThread(static_cast<DWORD>(thread));
            return true;
        }
        // Its thread cannot start: it never reports, so it is ended here as
        // failed, and the next one goes.
        const int id = running->GetId();
        // The id is read beforehand because the order in which arguments are evaluated is not
        // fixed, and running could already have been moved from.
        EndTask(id, kStatusFailed, std::move(running));
    }
    return false;
}

// The caller holds the lock, which covers log and statusHwnd. The status goes out before the
// message that removes the row. The task's object ends with this call.
void CBackgroundEngineLite::EndTask(int id, int status, std::unique_ptr<CBackgroundTask> task)
{
    Post(WM_BGEL_STATUS, static_cast<WPARAM>(id), status);
    Post(WM_BGEL_ENDTASK, static_cast<WPARAM>(id), 0);
    if (task && status == kStatusFailed)
        log.push_back(EventLog{task->GetName().GetString(), Text(kTextFailed), task->GetTitle().GetString()});
}

// Posts and does not send: the callers hold the lock, and a sent message would make them wait for
// the window's thread. Without a window the message is dropped.
void CBackgroundEngineLite::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (statusHwnd)
        PostMessageW(statusHwnd, message, wParam, lParam);
}

void CBackgroundEngineLite::OnTaskProgress(int id, int percentage)
{
    std::lock_guard<std::mutex> hold(lock);
    Post(WM_BGEL_PROGRESS, static_cast<WPARAM>(id), percentage);
}

// Drives the run: a task's final report ends that task and starts the next one, until StartNext
// finds the queue empty. Other statuses are just passed on to the window.
void CBackgroundEngineLite::OnTaskStatus(int id, int status)
{
    std::unique_lock<std::mutex> hold(lock);
    Post(WM_BGEL_STATUS, static_cast<WPARAM>(id), status);
    // Only done and failed end a task.
    if (status != kStatusCompleted && status != kStatusFailed)
        return;
    // Moved out of running so that StartNext can put the next task there.
    std::unique_ptr<CBackgroundTask> ended;
    if (running && running->GetId() == id)
        ended = std::move(running);
    Post(WM_BGEL_ENDTASK, static_cast<WPARAM>(id), 0);
    // Logged before the next task starts, so the log is complete when WM_BGEL_ALLDONE lets Run
    // read it.
    if (ended && status == kStatusFailed)
        log.push_back(EventLog{ended->GetName().GetString(), Text(kTextFailed), ended->GetTitle().GetString()});
    // The reporting task's object goes now; its thread keeps its own
    // reference to its quit record.
    ended.reset();
    const bool runs = StartNext();
    const HWND window = statusHwnd;
    hold.unlock();
    if (!runs)
        PostMessageW(window, WM_BGEL_ALLDONE, 0, 0);
}

// A copy, so the caller can go through it without holding the lock.
std::vector<CBackgroundEngineLite::EventLog> CBackgroundEngineLite::GetErrorLog() const
{
    std::lock_guard<std::mutex> hold(lock);
    return log;
}

// Writes the titles and then a line for each record: two records give three lines, none gives the
// titles alone. The fields go through CsvField; commas and line ends are added here.
std::string CBackgroundEngineLite::FormatErrorLog(const std::vector<EventLog>& records,
                                                  const std::u16string (&titles)[3])
{
    using batchtools::CsvField;
    std::string text = CsvField(titles[0]) + "," + CsvField(titles[1]) + "," + CsvField(titles[2]) + "\n";
    for (const EventLog& record : records)
        text += CsvField(record.description) + "," + CsvField(record.status) + "," + CsvField(record.error) + "\n";
    return text;
}

bool CBackgroundEngineLite::SaveErrorLog(const std::vector<EventLog>& records, const std::u16string (&titles)[3],
                                         const std::u16string& path)
{
    // An existing file is emptied first. Binary mode keeps the line ends as the single characters
    // FormatErrorLog wrote.
    std::ofstream out(win32::Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << FormatErrorLog(records, titles);
    // Flushed before the state is read, so that a write failing when the buffer goes out, as on a
    // full disk, also answers false.
    return static_cast<bool>(out.flush());
}
