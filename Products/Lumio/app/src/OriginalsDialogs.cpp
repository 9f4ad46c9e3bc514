/*
 * Shows a warning question that comes back as TRUE or FALSE, and runs a worker function on a
 * second thread behind a modal progress dialog. RunWorkerBehindDialog creates the thread
 * suspended, and the dialog resumes it once its window exists. The worker reports through Begin
 * and Step, which store values under the lock and post a message; OnShowProgress then copies those
 * values to the controls on the dialog's thread. Cancelling clears the shared running word, and
 * the caller waits for the thread to finish in every case where one was created.
 */
#include "Products/Lumio/app/OriginalsDialogs.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>

namespace
{
// The worker's progress reaches the controls on the dialog's own thread.
constexpr UINT kShowProgressMessage = WM_APP + 0x160;
} // namespace

// ---- the question ----------------------------------------------------------------------------------------------

BOOL COriginalsConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // With a null instance this is a shared system icon, so nobody has to destroy it.
    if (HICON icon = LoadIconW(nullptr, IDI_WARNING))
        SendDlgItemMessage(kWarningIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return TRUE;
}

// A missing parent gives a dialog without an owner. Every outcome other than IDOK, including a
// dialog that could not be made, counts as a no.
BOOL ConfirmRestoreOriginal(HWND parent)
{
    COriginalsConfirmDlg dialog(parent ? CWnd::FromHandle(parent) : nullptr);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

// ---- the progress ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRestoreProgressDlg, CDialog)
ON_WM_CLOSE()
ON_MESSAGE(kShowProgressMessage, OnShowProgress)
END_MESSAGE_MAP()

CRestoreProgressDlg::CRestoreProgressDlg() : CDialog(IDD, nullptr) {}

CRestoreProgressDlg::~CRestoreProgressDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void CRestoreProgressDlg::SetWorker(HANDLE workerThread, std::atomic<std::intptr_t>* keepRunning)
{
    thread = workerThread;
    running = keepRunning;
}

BOOL CRestoreProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        // The window handle has to be in place before the thread is resumed, or the worker's first
        // Begin would find no window and post nothing.
        std::lock_guard guard(lock);
        state = kRunning;
        shownWindow = m_hWnd;
    }
    if (thread)
        ResumeThread(thread);
    return TRUE;
}

HWND CRestoreProgressDlg::GetWindow()
{
    std::lock_guard guard(lock);
    return shownWindow;
}

void CRestoreProgressDlg::Begin(int newTotal, int newPosition, int newStep)
{
    std::lock_guard guard(lock);
    // The total is fixed first because it is the upper bound of the clamp: a total of -5 becomes 0
    // and forces the position to 0 as well.
    total = std::max(0, newTotal);
    position = std::clamp(newPosition, 0, total);
    step = newStep;
    if (shownWindow)
        ::PostMessageW(shownWindow, kShowProgressMessage, 0, 0);
}

void CRestoreProgressDlg::Step(const WCHAR* line)
{
    std::lock_guard guard(lock);
    // After a cancel the worker may still report for a while; those steps change nothing.
    if (state != kRunning)
        return;
    // The last step may overshoot: at 8 of 10 with a step of 5 the position becomes 10, not 13.
    position = std::min(position + step, total);
    text = line ? line : u"";
    // Posted, never sent: the worker never waits for the dialog's thread,
    // which may itself be waiting for the lock or for the worker.
    if (shownWindow)
        ::PostMessageW(shownWindow, kShowProgressMessage, 0, 0);
}

LRESULT CRestoreProgressDlg::OnShowProgress(WPARAM, LPARAM)
{
    // The values are copied out so that the lock is free while the controls are updated. Several
    // posted messages may find the same, latest values, which does no harm.
    int shownTotal = 0, shownPosition = 0;
    std::u16string shownText;
    {
        std::lock_guard guard(lock);
        shownTotal = total;
        shownPosition = position;
        shownText = text;
    }
    // The range goes first, because the bar limits a new position to the range it has at that
    // moment.
    SendDlgItemMessage(kProgress, PBM_SETRANGE32, 0, shownTotal);
    SendDlgItemMessage(kProgress, PBM_SETPOS, static_cast<WPARAM>(shownPosition), 0);
    SetDlgItemText(kText, shownText.c_str());
    return 0;
}

CRestoreProgressDlg::State CRestoreProgressDlg::GetState()
{
    std::lock_guard guard(lock);
    return state;
}

int CRestoreProgressDlg::GetPosition()
{
    std::lock_guard guard(lock);
    return position;
}

void CRestoreProgressDlg::End(int result)
{
    if (ended)
        return;
    ended = true;
    {
        // Once this is cleared under the lock, Begin and Step post nothing more to a window that
        // is about to go.
        std::lock_guard guard(lock);
        shownWindow = nullptr;
    }
    EndDialog(result);
}

void CRestoreProgressDlg::OnCancel()
{
    // The worker sees the stop request in this word; the dialog closes at once without waiting for
    // it.
    if (running)
        running->store(0);
    {
        std::lock_guard guard(lock);
        state = kCancelled;
    }
    End(IDCANCEL);
}

void CRestoreProgressDlg::OnClose()
{
    // The worker's own close comes after it cleared the word: done.
    if (running && running->load() != 0)
        OnCancel();
    else
        End(IDOK);
}

namespace
{
struct WorkerStart
{
    unsigned (*worker)(void* block);
    void* block;
};

// Adapts the worker's signature to the one CreateThread expects. The parameter lives on the stack
// of RunWorkerBehindDialog, which outlasts the thread because it waits for it.
DWORD RunWorker(LPVOID parameter)
{
    const WorkerStart* start = static_cast<const WorkerStart*>(parameter);
    return start->worker(start->block);
}
} // namespace

int RunWorkerBehindDialog(unsigned (*worker)(void* block), void* block)
{
    if (!worker || !block)
        return 0;
    auto* head = static_cast<WorkerBlockHead*>(block);
    CRestoreProgressDlg dialog;
    head->progress = &dialog;
    WorkerStart start{worker, block};
    // Suspended, so that the worker cannot run before SetWorker has handed over the thread and
    // OnInitDialog has stored the window.
    HANDLE thread = CreateThread(nullptr, 0, &RunWorker, &start, CREATE_SUSPENDED, nullptr);
    if (!thread)
        return 0;
    dialog.SetWorker(thread, &head->running);
    const INT_PTR ended = dialog.DoModal();
    int result = 0;
    if (ended == IDOK)
        result = static_cast<int>(head->result);
    else if (ended == -1)
    {
        // The dialog could not be made: the worker runs without it, told to stop.
        head->running.store(0);
        // The thread is still suspended here, and without this call the endless wait below would
        // never return.
        ResumeThread(thread);
    }
    // Needed after a cancel too: the worker may still be using the dialog and the start block,
    // both of which are locals here.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return result;
}
