// Dialogs shown while the user waits:
//   - CGenericProgressDlg runs a job on a worker thread behind a modal dialog
//     with a snake (amount of work unknown, range 0) or a bar (range > 0).
//     The worker posts WM_PROGRESS_STEP / _STEPBY as work gets done and ends
//     with exactly one WM_PROGRESS_DONE (DoModal answers IDOK) or
//     WM_PROGRESS_CANCELLED (IDCANCEL), checking IsWindow first; Cancel only
//     raises the context's quit flag, which the worker polls.
//   - CGenericStatusDlg is a please-wait dialog with a snake and a text whose
//     owner ends it when its own operation reports the end.
//   - CIndefiniteProgressDialog shares one quit flag with its worker: the
//     worker raises it when it has finished (the dialog closes on its next
//     tick, result 0), the dialog raises it when it goes (the worker stops).
#pragma once

#include "Common/ui/SnakeCtrl.h"
#include "Common/ui/ThreadStore.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Dialog.h"

// Templates and controls.
inline constexpr UINT IDD_GENERIC_PROGRESS = 274;
inline constexpr UINT IDD_GENERIC_STATUS = 11142;
inline constexpr UINT IDD_INDEFINITE_PROGRESS = 4222;
inline constexpr int IDC_PROGRESS_SNAKE = 4039;
inline constexpr int IDC_PROGRESS_MESSAGE = 4040;
inline constexpr int IDC_PROGRESS_BAR = 4041;
inline constexpr int IDC_STATUS_MESSAGE = 11143;
inline constexpr int IDC_INDEFINITE_SNAKE = 4250;
inline constexpr int IDC_INDEFINITE_MESSAGE = 4251;

// The worker protocol (posted to ProgressWorkerContext::dialog).
inline constexpr UINT WM_PROGRESS_DONE = 10143;
inline constexpr UINT WM_PROGRESS_STEP = 10144;
inline constexpr UINT WM_PROGRESS_STEPBY = 10145; // wParam: amount (0 counts as 1)
inline constexpr UINT WM_PROGRESS_CANCELLED = 10146;

// What the worker receives; callers derive their own context from it.
struct ProgressWorkerContext
{
    HWND dialog = nullptr; // set by the dialog just before the worker starts
    ThreadRecord quit;     // raised on Cancel (may be empty)
};
using ProgressWorkerRoutine = unsigned (*)(void* context);

class CGenericProgressDlg : public CDialog
{
public:
    CGenericProgressDlg(CWnd* parent, UINT messageId, UINT captionId, ProgressWorkerRoutine worker,
                        ProgressWorkerContext* context, UINT range);
    ~CGenericProgressDlg() override = default;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    // Creates the worker thread suspended (through ThreadLib) and answers its
    // id, 0 when it cannot be made.
    virtual DWORD CreateWorkerThread();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnProgressDone(WPARAM, LPARAM);
    LRESULT OnProgressStep(WPARAM, LPARAM);
    LRESULT OnProgressStepBy(WPARAM, LPARAM);
    LRESULT OnProgressCancelled(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    UINT m_messageId;
    UINT m_captionId;
    CEZSnakeCtrl m_snake;
    CProgressCtrl m_bar;
    UINT_PTR m_timer = 0;
    UINT m_range;
    int m_barMode;
    ProgressWorkerRoutine m_worker;
    ProgressWorkerContext* m_context;
};

class CGenericStatusDlg : public CDialog
{
public:
    CGenericStatusDlg(CWnd* parent, UINT messageId, UINT captionId);
    ~CGenericStatusDlg() override = default;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    UINT m_messageId;
    UINT m_captionId;
    CEZSnakeCtrl m_snake;
    UINT_PTR m_timer = 0;
};

class CIndefiniteProgressDialog : public CDialog
{
public:
    CIndefiniteProgressDialog(const CString& caption, const CString& message, CWnd* parent, BOOL hideCancel);
    ~CIndefiniteProgressDialog() override = default;
    // A new reference to the shared quit record, for the worker.
    ThreadRecord GetQuitRecord() const { return m_quit; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Ends the dialog, unless Cancel is hidden: then only the worker can.
    void OnCancel() override;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CEZSnakeCtrl m_snake;
    CString m_caption;
    CString m_message;
    UINT_PTR m_timer = 0;
    ThreadRecord m_quit;
    BOOL m_hideCancel;
};
