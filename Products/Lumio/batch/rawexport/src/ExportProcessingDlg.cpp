/*
 * Runs one export job on a worker thread while a modal dialog shows its progress. The job gets the
 * dialog as its progress receiver: the setters store the latest values under shownLock and post a
 * message, and the dialog's own thread copies those values and draws them. When the job returns, a
 * second message makes the dialog join the thread, count the log and offer OK. Until then closing
 * the dialog only raises the cancel flag. The log is read here only after that join, so it needs
 * no lock.
 */
#include "Products/Lumio/batch/rawexport/ExportProcessingDlg.h"

#include "Platform/mfc/WinApp.h"
#include "DialogSupport.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"

using namespace rawexport;
using rawexport::detail::Show;
using rawexport::detail::Text;

namespace
{


// The range goes first because a progress bar clamps its position to the range it has. With the
// default 0 to 100 still set, position 150 of 200 would stop at 100.
void SetBar(HWND dialog, int id, int position, int range)
{
    HWND bar = ::GetDlgItem(dialog, id);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, range);
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// The two groups trade places: these show while the job works, the counts below once it has ended.
constexpr int kRunningControls[] = {kStepLine, kOverallBar, kStatusLine, kPictureBar};
constexpr int kCountControls[] = {kLogLabel,  kLogCount,  kWrittenLabel, kWrittenCount, kFailedLabel,
                                  kFailedCount, kKeptLabel, kKeptCount,    kShowLog};
} // namespace

BEGIN_MESSAGE_MAP(CExportProcessingDlg, CDialog)
ON_MESSAGE(CExportProcessingDlg::kMsgJobChanged, OnJobChanged)
ON_MESSAGE(CExportProcessingDlg::kMsgJobEnded, OnJobEnded)
ON_BN_CLICKED(kShowLog, OnShowLog)
END_MESSAGE_MAP()

CExportProcessingDlg::CExportProcessingDlg(ExportJob& job, CWnd* owner)
    : CDialog(kExportDialogTemplate, owner), job(job), owner(owner ? owner->GetSafeHwnd() : nullptr)
{
}

CExportProcessingDlg::~CExportProcessingDlg()
{
    // Never left running: the dialog does not close while it works.
    cancel.store(1);
    // A std::thread destroyed while joinable ends the program. After OnJobEnded, or if the dialog
    // never opened, there is nothing to join.
    if (worker.joinable())
        worker.join();
}

BOOL CExportProcessingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(owner ? CWnd::FromHandle(owner) : nullptr);
    cancel.store(0);
    finished = false;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kEmptiedText), u"");
    for (int id : kRunningControls)
        Show(m_hWnd, id, true);
    for (int id : kCountControls)
        Show(m_hWnd, id, false);
    Show(m_hWnd, IDOK, false);
    const HWND window = m_hWnd;
    // Started last, so the resets of cancel and finished above cannot overwrite anything that
    // happens once the job runs.
    worker = std::thread([this, window] {
        RunExportWork(job, log, this, cancel);
        ::PostMessageW(window, kMsgJobEnded, 0, 0);
    });
    return TRUE;
}

void CExportProcessingDlg::Changed()
{
    std::lock_guard<std::mutex> held(shownLock);
    // SetOverall(3, 10) and then SetPicture(40, 100) before the dialog gets to its messages post
    // one message, and its handler draws both.
    if (shown.pending)
        return; // one message carries every change since
    shown.pending = true;
    ::PostMessageW(m_hWnd, kMsgJobChanged, 0, 0);
}

void CExportProcessingDlg::SetStep(const CString& text)
{
    {
        std::lock_guard<std::mutex> held(shownLock);
        shown.step = text;
    }
    // Called after the block has released shownLock: Changed takes the same mutex, which is not
    // recursive, and would deadlock.
    Changed();
}

void CExportProcessingDlg::SetStatus(const CString& text)
{
    {
        std::lock_guard<std::mutex> held(shownLock);
        shown.status = text;
    }
    Changed();
}

void CExportProcessingDlg::SetOverall(int position, int range)
{
    {
        std::lock_guard<std::mutex> held(shownLock);
        // Stored under one lock, so the dialog cannot pair a new position with an old range.
        shown.overall = position, shown.overallRange = range;
    }
    Changed();
}

void CExportProcessingDlg::SetPicture(int position, int range)
{
    {
        std::lock_guard<std::mutex> held(shownLock);
        shown.picture = position, shown.pictureRange = range;
    }
    Changed();
}

LRESULT CExportProcessingDlg::OnJobChanged(WPARAM, LPARAM)
{
    Shown now;
    {
        std::lock_guard<std::mutex> held(shownLock);
        now = shown;
        // Cleared under the lock that covers the copy, so a later change posts a message of its
        // own. Drawing happens after the release and does not hold up the worker.
        shown.pending = false;
    }
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kStepLine), now.step);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kStatusLine), now.status);
    SetBar(m_hWnd, kOverallBar, now.overall, now.overallRange);
    SetBar(m_hWnd, kPictureBar, now.picture, now.pictureRange);
    return 0;
}

// Counts by comparing the status text in column 1 with the resource text, so the job must write
// its lines from the same resources. Statuses written, failed, written give 2 for kExportWritten.
int CExportProcessingDlg::CountOf(UINT status) const
{
    const CString text = Text(status);
    int n = 0;
    for (const auto& item : log)
        n += item->texts[1] == text ? 1 : 0;
    return n;
}

LRESULT CExportProcessingDlg::OnJobEnded(WPARAM, LPARAM)
{
    if (worker.joinable())
        worker.join();
    finished = true;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kEmptiedText), u"");
    const auto number = [&](int id, int value) {
        CString text;
        text.Format(u"%d", value);
        ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text);
    };
    // The total of all lines, including any whose status is none of the three counted below.
    number(kLogCount, static_cast<int>(log.size()));
    number(kWrittenCount, CountOf(kExportWritten));
    number(kFailedCount, CountOf(kExportFailed));
    number(kKeptCount, CountOf(kExportMetExisting));
    SetWindowText(Text(kTextExportDone));
    Show(m_hWnd, IDCANCEL, false);
    for (int id : kRunningControls)
        Show(m_hWnd, id, false);
    for (int id : kCountControls)
        Show(m_hWnd, id, true);
    Show(m_hWnd, IDOK, true);
    ::EnableWindow(::GetDlgItem(m_hWnd, kShowLog), log.empty() ? FALSE : TRUE);
    return 0;
}

void CExportProcessingDlg::OnCancel()
{
    if (!finished)
    {
        cancel.store(1); // the job stops at its next test, then the dialog shows its end
        return;
    }
    CDialog::OnCancel();
}

void CExportProcessingDlg::OnOK()
{
    // IDOK can arrive while its button is hidden, from the Enter key for instance, and must not
    // end the dialog under a running job.
    if (finished)
        CDialog::OnOK();
}

void CExportProcessingDlg::OnShowLog()
{
    CBatchProcessFinishLog view(this);
    // The view gets the address of the log, which stays valid because DoModal returns before this
    // dialog can go.
    view.SetLog(&log);
    view.DoModal();
}

INT_PTR RunExportJob(ExportJob& job, ExportLog* kept)
{
    CExportProcessingDlg dialog(job, job.owner ? CWnd::FromHandle(job.owner) : nullptr);
    const INT_PTR result = dialog.DoModal();
    // The log has to leave the dialog before the dialog is destroyed on return. It replaces
    // whatever kept held.
    if (kept)
        *kept = dialog.TakeLog();
    return result;
}
