// The two dialogs of putting originals back: the question before it
// (`COriginalsConfirmDlg`, template 21487) and the progress of the worker
// that puts them back (`CRestoreProgressDlg`, template 21560), and
// `RunWorkerBehindDialog`, which runs such a worker on a thread of its own
// while that dialog keeps the program alive.
//
//     struct Job : WorkerBlockHead { ... } job;
//     const int result = RunWorkerBehindDialog(&JobWorker, &job);
//
// The worker reports through job.progress (Begin, then Step before each
// file) and, when done, clears job.running, sets job.result and posts
// WM_CLOSE to job.progress->GetWindow(). It stops when it finds job.running
// cleared: the user cancelled.
#pragma once

#include "Common/items/DataManagerHost.h"
#include "Platform/mfc/Dialog.h"

#include <atomic>
#include <mutex>
#include <string>

class COriginalsConfirmDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 21487,
        kWarningIcon = 21481,
    };
    explicit COriginalsConfirmDlg(CWnd* parent) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
};

class CRestoreProgressDlg : public CDialog, public IOriginalsRestoreProgress
{
    DECLARE_MESSAGE_MAP()
public:
    enum : UINT
    {
        IDD = 21560,
        kText = 21564,
        kProgress = 21565,
    };
    enum State
    {
        kRunning = 0,
        kCancelled = 2,
    };
    CRestoreProgressDlg();
    ~CRestoreProgressDlg() override;

    // The worker's thread (started when the dialog opens) and its keep-running word.
    void SetWorker(HANDLE thread, std::atomic<std::intptr_t>* running);

    void Begin(int total, int position, int step) override;
    void Step(const WCHAR* text) override;
    HWND GetWindow() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    State GetState();
    int GetPosition();

protected:
    void OnClose();
    LRESULT OnShowProgress(WPARAM, LPARAM);
    void End(int result);

private:
    std::mutex lock; // the numbers, the text and the state
    int total = 0;
    int position = 0;
    int step = 0;
    std::u16string text;
    State state = kRunning;
    HANDLE thread = nullptr;
    std::atomic<std::intptr_t>* running = nullptr;
    bool ended = false;
    HWND shownWindow = nullptr; // the window while the dialog runs, under the lock
};

// Runs worker(block) behind `CRestoreProgressDlg`; `block` starts with a
// WorkerBlockHead whose progress it fills. The worker's result when it ended
// the dialog, 0 when the user cancelled, for missing arguments or when no
// thread could be made; returns once the worker's thread has ended.
int RunWorkerBehindDialog(unsigned (*worker)(void* block), void* block);
// The question before originals are put back; TRUE for OK.
BOOL ConfirmRestoreOriginal(HWND parent);
