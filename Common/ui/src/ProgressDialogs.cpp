// The generic progress dialog, the status dialog and the indefinite
// progress dialog.

#include "Common/ui/ProgressDialogs.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/ThreadLib.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include "ResourceText.h"

namespace
{
constexpr UINT_PTR kSnakeTimer = 1;
constexpr UINT kSnakeTickMs = 30;
constexpr UINT_PTR kIndefiniteTimer = 0;
constexpr UINT kIndefiniteTickMs = 10;
constexpr int kIndefiniteSnakeMax = 150;

using uitext::ResourceText;

// The look of a snake in a dialog: the button face behind, the tail half-way
// from the highlight colour to white, the head in it.
void DialogSnakeColours(CEZSnakeCtrl& snake)
{
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    snake.SetBackColor(GetSysColor(COLOR_BTNFACE));
    snake.SetGradientColors(BlendTowardsWhite(highlight, 0.5), highlight);
}
} // namespace

// ---- CGenericProgressDlg ------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CGenericProgressDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_PROGRESS_DONE, OnProgressDone)
ON_MESSAGE(WM_PROGRESS_STEP, OnProgressStep)
ON_MESSAGE(WM_PROGRESS_STEPBY, OnProgressStepBy)
ON_MESSAGE(WM_PROGRESS_CANCELLED, OnProgressCancelled)
END_MESSAGE_MAP()

CGenericProgressDlg::CGenericProgressDlg(CWnd* parent, UINT messageId, UINT captionId, ProgressWorkerRoutine worker,
                                         ProgressWorkerContext* context, UINT range)
    : CDialog(IDD_GENERIC_PROGRESS, parent), m_messageId(messageId), m_captionId(captionId), m_range(range),
      m_barMode(range != 0 ? 1 : 0), m_worker(worker), m_context(context)
{
}

// The snake is attached only when the range is zero. In bar mode m_snake never gets a window, so
// the other methods test m_barMode before they use it.
void CGenericProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (!m_barMode)
        DDX_Control(pDX, IDC_PROGRESS_SNAKE, m_snake);
}

// The thread does not count as started yet: OnInitDialog resumes it through the returned id, and
// takes an id of zero as failure.
DWORD CGenericProgressDlg::CreateWorkerThread()
{
    return ThreadLib::CreateThread(m_worker, m_context, /*catchExceptions=*/FALSE);
}

// Prepares the texts and the indicator before starting the worker, so that its first progress
// message finds a finished dialog.
BOOL CGenericProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_messageId)
        SetDlgItemText(IDC_PROGRESS_MESSAGE, ResourceText(m_messageId).GetString());
    // The temporary text lives until the end of the whole statement, so its pointer stays valid
    // during the call. A caption id of zero gives an empty title.
    SetWindowText(m_captionId ? ResourceText(m_captionId).GetString() : u"");
    if (m_barMode)
    {
        // The bar takes the place of the snake's placeholder.
        CWnd* placeholder = GetDlgItem(IDC_PROGRESS_SNAKE);
        CRect rect;
        // GetWindowRect answers in screen coordinates, but a child window is created in its
        // parent's client coordinates, hence the conversion before Create.
        placeholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        placeholder->ShowWindow(SW_HIDE);
        m_bar.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_PROGRESS_BAR);
        // The range is the total number of steps: with 200, the bar is full after 200 single
        // steps, or after 40 messages that advance it by 5.
        m_bar.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(m_range));
        m_bar.SendMessage(PBM_SETSTEP, 1);
        m_bar.SendMessage(PBM_SETPOS, 0);
    }
    else
    {
        DialogSnakeColours(m_snake);
        m_snake.UpdateWindow();
        // Only snake mode runs a timer; the bar moves when the worker's messages arrive.
        m_timer = SetTimer(kSnakeTimer, kSnakeTickMs, nullptr);
    }
    if (m_worker && m_context)
    {
        // The window handle goes into the context before the thread exists, so the worker can't
        // run without it.
        m_context->dialog = m_hWnd;
        const DWORD id = CreateWorkerThread();
        // With an id of zero the resume is skipped and there is nothing to terminate. With a valid
        // id that fails to resume, the thread is removed before the dialog ends.
        if (!id || !ThreadLib::ResumeThread(id))
        {
            // No worker will ever post its final message.
            if (id)
                ThreadLib::TerminateThread(id);
            EndDialog(IDCANCEL);
        }
    }
    return TRUE;
}

// Left empty so that Enter, which the dialog manager turns into IDOK, can't close the dialog while
// the worker runs. OnProgressDone calls EndDialog directly and doesn't pass through here.
void CGenericProgressDlg::OnOK() {}

// Only raises the quit flag; the dialog stays open until OnProgressDone or OnProgressCancelled
// runs. Without a context or a quit object, Cancel has no effect.
void CGenericProgressDlg::OnCancel()
{
    // Only the worker's final message closes the dialog.
    if (m_context && m_context->quit.Get())
        m_context->quit->SetQuitRequested(true);
}

void CGenericProgressDlg::OnTimer(UINT_PTR id)
{
    if (id == m_timer && !m_barMode)
        m_snake.StepIt();
}

// Stops the timer while the window still exists, and clears the id so that it can't match a later
// tick.
void CGenericProgressDlg::OnDestroy()
{
    if (!m_barMode && m_timer)
        KillTimer(m_timer);
    m_timer = 0;
    CDialog::OnDestroy();
}

// Makes DoModal return IDOK, which tells the caller that the work ran to its end.
LRESULT CGenericProgressDlg::OnProgressDone(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 1;
}

LRESULT CGenericProgressDlg::OnProgressStep(WPARAM, LPARAM)
{
    // The bar has a window only in bar mode, so in snake mode a step message is accepted and
    // changes nothing.
    if (m_bar.m_hWnd)
        m_bar.SendMessage(PBM_DELTAPOS, 1);
    return 1;
}

// Advances the bar by the given amount, with zero counting as one step: 5 moves it by 5, and 0
// moves it by 1.
LRESULT CGenericProgressDlg::OnProgressStepBy(WPARAM amount, LPARAM)
{
    if (m_bar.m_hWnd)
        m_bar.SendMessage(PBM_DELTAPOS, amount ? amount : 1);
    return 1;
}

// Ends with IDCANCEL, the same result as a worker that could not be started, so DoModal's result
// alone doesn't tell the two apart.
LRESULT CGenericProgressDlg::OnProgressCancelled(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 1;
}

// ---- CGenericStatusDlg -----------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CGenericStatusDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGenericStatusDlg::CGenericStatusDlg(CWnd* parent, UINT messageId, UINT captionId)
    : CDialog(IDD_GENERIC_STATUS, parent), m_messageId(messageId), m_captionId(captionId)
{
}

// There is no bar mode here, so the snake is attached unconditionally. That happens inside
// CDialog::OnInitDialog, which must therefore run before the snake is used.
void CGenericStatusDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_SNAKE, m_snake);
}

// Sets up the same snake look and tick as the generic dialog's snake mode, but starts no thread.
BOOL CGenericStatusDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_messageId)
        SetDlgItemText(IDC_STATUS_MESSAGE, ResourceText(m_messageId).GetString());
    SetWindowText(m_captionId ? ResourceText(m_captionId).GetString() : u"");
    DialogSnakeColours(m_snake);
    m_snake.UpdateWindow();
    m_timer = SetTimer(kSnakeTimer, kSnakeTickMs, nullptr);
    return TRUE;
}

void CGenericStatusDlg::OnTimer(UINT_PTR id)
{
    if (id == m_timer)
        m_snake.StepIt();
}

// The id is cleared after the timer is stopped, so OnTimer no longer matches it.
void CGenericStatusDlg::OnDestroy()
{
    if (m_timer)
        KillTimer(m_timer);
    m_timer = 0;
    CDialog::OnDestroy();
}

// ---- CIndefiniteProgressDialog -------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CIndefiniteProgressDialog, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CIndefiniteProgressDialog::CIndefiniteProgressDialog(const CString& caption, const CString& message, CWnd* parent,
                                                     BOOL hideCancel)
    : CDialog(IDD_INDEFINITE_PROGRESS, parent), m_caption(caption), m_message(message),
      m_quit(new CThreadStore::CQuitThread), m_hideCancel(hideCancel)
{
}

void CIndefiniteProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INDEFINITE_SNAKE, m_snake);
}

// Starts no worker of its own. The link to one is the quit object made in the constructor, which
// OnTimer polls and OnDestroy sets.
BOOL CIndefiniteProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_INDEFINITE_MESSAGE, m_message.GetString());
    SetWindowText(m_caption.GetString());
    if (m_hideCancel)
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    m_snake.SetBackColor(RGB(192, 192, 192));
    m_snake.SetGradientColors(RGB(0, 0, 0), RGB(10, 10, 10));
    m_snake.SetSize(40);
    m_snake.SetMax(kIndefiniteSnakeMax);
    m_snake.SetStep(1);
    m_timer = SetTimer(kIndefiniteTimer, kIndefiniteTickMs, nullptr);
    m_snake.UpdateWindow();
    return TRUE;
}

// Hiding the button isn't enough, since Escape also arrives here as a cancel; with m_hideCancel
// set, it is ignored as well.
void CIndefiniteProgressDialog::OnCancel()
{
    if (!m_hideCancel)
        CDialog::OnCancel();
}

// The quit flag works in both directions. When it is set elsewhere, the next tick closes the
// dialog with result 0, which differs from the IDCANCEL that CDialog::OnCancel gives. Until then
// each tick moves the snake.
void CIndefiniteProgressDialog::OnTimer(UINT_PTR)
{
    if (m_quit->IsQuitRequested())
        EndDialog(0);
    else
        m_snake.StepIt();
}

// Runs however the dialog was closed, so the flag ends up set after a cancel as well as after a
// close from OnTimer, where it was set already.
void CIndefiniteProgressDialog::OnDestroy()
{
    m_quit->SetQuitRequested(true); // the worker is told to stop
    KillTimer(m_timer);
    CDialog::OnDestroy();
}
