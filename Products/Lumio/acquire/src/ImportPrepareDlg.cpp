/*
 * Shows a modal dialog with a moving bar while a worker thread builds the import state through the
 * caller's make function. The worker publishes its result under the lock and then posts a message,
 * and that message normally ends the dialog; the caller fetches the state with TakeImportState.
 * The lock guards what both threads touch: the state being made, the finished one, the cancel
 * request and the posted flag. The window thread must never hold it while waiting for the worker.
 */
#include "Products/Lumio/acquire/ImportPrepareDlg.h"

#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
constexpr int kSnakeLength = 40;
constexpr int kSnakeRange = 150;
constexpr int kSnakeStep = 1;

// Halfway from the colour towards white.
COLORREF Lightened(COLORREF c)
{
    return RGB((GetRValue(c) + 255) / 2, (GetGValue(c) + 255) / 2, (GetBValue(c) + 255) / 2);
}
} // namespace

// The base is initialised first, so o.parent is read before o is moved from.
CImportPrepareDlg::CImportPrepareDlg(ImportPrepareOptions o) : CDialog(kTemplate, o.parent), options(std::move(o)) {}

CImportPrepareDlg::~CImportPrepareDlg() { WaitForWorker(); }

// Hands over ownership, so a second call gives null. The state may be a cancelled one, since the
// worker stores it in that case too.
std::unique_ptr<CImportInfo> CImportPrepareDlg::TakeImportState()
{
    std::lock_guard<std::mutex> hold(lock);
    return std::move(made);
}

BOOL CImportPrepareDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    window = GetSafeHwnd();
    if (snake.SubclassDlgItem(kSnake, this))
    {
        snake.SetBackColor(GetSysColor(COLOR_BTNFACE));
        snake.SetGradientColors(Lightened(GetSysColor(COLOR_HIGHLIGHT)), GetSysColor(COLOR_HIGHLIGHT));
        snake.SetSize(kSnakeLength);
        snake.SetMax(kSnakeRange);
        snake.SetStep(kSnakeStep);
        snake.ShowWindow(SW_SHOW);
    }
    SetDlgItemText(kStatus, LoadAppString(IDS_PREPARE_READING).GetString());
    ::SetTimer(window, kSnakeTimer, kSnakePeriodMs, nullptr);
    DWORD id = 0;
    // Started last, because the worker posts to window and the status text and bar should be ready
    // by then.
    thread = ::CreateThread(nullptr, 0, &CImportPrepareDlg::Worker, this, 0, &id);
    if (!thread)
        EndDialog(IDCANCEL);
    return TRUE;
}

DWORD CImportPrepareDlg::Worker(void* self)
{
    static_cast<CImportPrepareDlg*>(self)->Work();
    return 0;
}

void CImportPrepareDlg::Work()
{
    std::unique_ptr<CImportInfo> state;
    try
    {
        // A cancel before this point was remembered; from here it reaches the state.
        state = options.make([this](CImportInfo& s) {
            // Publishing the state and testing the request under one lock leaves no gap: a cancel
            // either finds making set or is seen here.
            std::lock_guard<std::mutex> hold(lock);
            making = &s;
            if (cancelRequested)
                s.Cancel();
        });
    }
    catch (...)
    {
        std::lock_guard<std::mutex> hold(lock);
        making = nullptr;
        failed = true;
        return; // posts nothing
    }
    bool cancelled = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        // From here OnCancel can no longer reach the state through this pointer, so it can be
        // moved. A null state counts as cancelled.
        making = nullptr;
        cancelled = cancelRequested || !state || state->IsCancelled();
        if (state && cancelRequested)
            state->Cancel();
        made = std::move(state);
        // Set before the message goes out, so OnCancel can tell whether one is coming. The message
        // is posted, not sent, because the window thread may be blocked in WaitForWorker.
        posted = true;
    }
    ::PostMessageW(window, cancelled ? kCancelledMessage : kReadyMessage, 0, 0);
}

// Clearing the handle makes repeated calls harmless; OnCancel, WM_DESTROY and the destructor all
// come here.
void CImportPrepareDlg::WaitForWorker()
{
    if (!thread)
        return;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    thread = nullptr;
}

void CImportPrepareDlg::OnCancel()
{
    // (The window layer has no system menu whose close command could be greyed.)
    SetDlgItemText(kStatus, LoadAppString(IDS_PREPARE_CANCELLING).GetString());
    {
        std::lock_guard<std::mutex> hold(lock);
        cancelRequested = true;
        if (making)
            making->Cancel();
    }
    // Waits outside the locked block: the worker needs the lock to finish, and holding it here
    // would deadlock.
    WaitForWorker();
    bool ended = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        ended = !posted; // an exception ended the worker: no message comes
    }
    if (ended)
        EndDialog(IDCANCEL);
    // Otherwise the worker's message (10002, or 10001 when it was done) ends it.
}

LRESULT CImportPrepareDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kSnakeTimer && snake.GetSafeHwnd())
            snake.StepIt();
        return 0;
    case kReadyMessage:
    {
        // A cancel pressed after the worker finished still cancels.
        bool cancelled = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            cancelled = cancelRequested;
        }
        EndDialog(cancelled ? IDCANCEL : IDOK);
        return 0;
    }
    case kCancelledMessage:
        EndDialog(IDCANCEL);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCancelButton)
        {
            OnCancel();
            return 0;
        }
        break;
    case WM_DESTROY:
        ::KillTimer(GetSafeHwnd(), kSnakeTimer);
        WaitForWorker();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
