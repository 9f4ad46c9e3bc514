// CImportPrepareDlg (template 22018): the busy window shown while the import
// state of a newly chosen source is made on a worker thread (its file list
// and RAW+JPEG pairs). A snake runs on timer 1; Cancel (button 22023, Escape
// or the close command) asks the state to stop and waits for the worker.
//
// The worker posts 10001 (ready: IDOK) or 10002 (cancelled: IDCANCEL). A
// cancel that comes before the worker has made the state is remembered and
// given to the state as soon as it is made, so it is never lost. A worker
// that ends by an exception posts nothing: Cancel then ends the dialog with
// IDCANCEL itself.
//
//     CImportPrepareDlg prepare({.parent = frame, .make = [&](const ImportStateMade& made) {
//         auto state = std::make_unique<CImportInfo>(host, source);
//         made(*state);             // from here a cancel reaches it
//         state->BuildRawJpegPairs();
//         return state;
//     }});
//     if (prepare.DoModal() == IDOK) progress.Own(prepare.TakeImportState());
//
// Threads: the dialog on the user-interface thread; the worker only runs
// `make` and posts to the dialog window.
#pragma once

#include "Common/ui/SnakeCtrl.h"
#include "Platform/mfc/Dialog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CImportInfo;

// Called by `make` with the state it has just made, before the long walks.
using ImportStateMade = std::function<void(CImportInfo& state)>;

struct ImportPrepareOptions
{
    CWnd* parent = nullptr;
    // Makes the state on the worker thread; may throw.
    std::function<std::unique_ptr<CImportInfo>(const ImportStateMade& made)> make;
};

class CImportPrepareDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 22018;
    static constexpr int kSnake = 22018;
    static constexpr int kStatus = 22019;
    static constexpr int kCancelButton = 22023;
    static constexpr UINT kReadyMessage = 10001;
    static constexpr UINT kCancelledMessage = 10002;
    static constexpr UINT_PTR kSnakeTimer = 1;
    static constexpr UINT kSnakePeriodMs = 10;
    // The status texts: while the state is made, and after Cancel.
    static constexpr UINT IDS_PREPARE_READING = 220;
    static constexpr UINT IDS_PREPARE_CANCELLING = 283;

    explicit CImportPrepareDlg(ImportPrepareOptions options);
    ~CImportPrepareDlg() override;

    // After IDOK: the state made (null otherwise).
    std::unique_ptr<CImportInfo> TakeImportState();
    // Whether the worker ended by an exception.
    bool WorkerFailed() const { return failed; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static DWORD Worker(void* self);
    void Work();
    void WaitForWorker();

    ImportPrepareOptions options;
    CEZSnakeCtrl snake;
    HANDLE thread = nullptr;
    HWND window = nullptr; // the worker posts here
    std::mutex lock;       // guards the three below
    bool cancelRequested = false;
    CImportInfo* making = nullptr;
    std::unique_ptr<CImportInfo> made;
    std::atomic<bool> failed{false}; // also read by WorkerFailed on any thread
    bool posted = false;
};
