/*
 * Runs a job on the worker of a modal progress dialog. The worker and the dialog share a
 * ProgressJob on the caller's stack, and the job learns of Cancel by polling the quit record.
 */
#include "Products/Lumio/browse/src/ProgressRunner.h"

#include "Common/ui/ProgressDialogs.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

namespace
{
struct ProgressJob : ProgressWorkerContext
{
    const ProgressWork* work = nullptr;
};

unsigned RunProgressJob(void* data)
{
    auto* job = static_cast<ProgressJob*>(data);
    CThreadStore::ThreadRecord quit = job->quit;
    (*job->work)([quit] { return !quit.IsNull() && quit->IsQuitRequested(); });
    // The worker is done (after a Cancel too: what was done stays).
    if (job->dialog && ::IsWindow(job->dialog))
        ::PostMessageW(job->dialog, WM_PROGRESS_DONE, 0, 0);
    return 0;
}
} // namespace

void RunWithProgressDialog(HWND owner, UINT text, UINT caption, const ProgressWork& work)
{
    ProgressJob context;
    context.quit.Reset(new CThreadStore::CQuitThread);
    context.work = &work;
    CGenericProgressDlg dialog(CWnd::FromHandle(owner), text, caption, RunProgressJob, &context, /*range=*/0);
    // DoModal answers -1 when the dialog could not be created; the job then runs to its end on the
    // calling thread.
    if (dialog.DoModal() == -1)
        work([] { return false; });
}
