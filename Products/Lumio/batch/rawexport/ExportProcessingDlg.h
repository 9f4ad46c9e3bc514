// The export's progress dialog (CExportProcessingDlg, template 21273) and
// RunExportJob, which runs it modally over an ExportJob: the job works on a
// worker thread of the dialog's own; what it tells (the step, what it does
// to which file, the two bars) is kept under a lock and the dialog shown it
// through a posted message, so every window is touched on its own thread.
// When the job ends the dialog shows the counts of its log (written,
// failed, kept) and a button that lists it; Cancel asks the job to stop at
// its next test, and closes once it has.
//
//     ExportJob job{.files = &files, .outputs = &outputs, .owner = frame};
//     RunExportJob(job);
//
// User-interface thread (the dialog); the job on the worker.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/batch/raw/ExportJob.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace rawexport
{
enum ExportDialogControl : int
{
    kStepLine = 21283,
    kStatusLine = 21284,
    kOverallBar = 21286,
    kPictureBar = 21285,
    kEmptiedText = 21274,
    kLogLabel = 21275,
    kLogCount = 21276,
    kWrittenLabel = 21277,
    kWrittenCount = 21278,
    kFailedLabel = 21279,
    kFailedCount = 21280,
    kKeptLabel = 21281,
    kKeptCount = 21282,
    kShowLog = 21245,
};
inline constexpr UINT kExportDialogTemplate = 21273;
inline constexpr UINT kTextExportDone = 21287; // the title once the job ended
} // namespace rawexport

class CExportProcessingDlg : public CDialog, private IExportJobView
{
    DECLARE_MESSAGE_MAP()
public:
    // Posted by the worker: the view's state changed, and the job ended.
    static constexpr UINT kMsgJobChanged = WM_APP + 0x21;
    static constexpr UINT kMsgJobEnded = WM_APP + 0x22;

    CExportProcessingDlg(ExportJob& job, CWnd* owner);
    ~CExportProcessingDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;

    const ExportLog& GetLog() const { return log; }
    ExportLog TakeLog() { return std::move(log); }
    bool IsFinished() const { return finished; }
    // The counts shown: log items, written, failed, kept.
    int CountOf(UINT status) const;

private:
    void SetStep(const CString& text) override;
    void SetStatus(const CString& text) override;
    void SetOverall(int position, int range) override;
    void SetPicture(int position, int range) override;
    void Changed();
    LRESULT OnJobChanged(WPARAM, LPARAM);
    LRESULT OnJobEnded(WPARAM, LPARAM);
    void OnShowLog();

    ExportLog log;
    ExportJob& job;
    std::thread worker;
    std::atomic<int> cancel{0};
    bool finished = false;
    HWND owner = nullptr;
    // What the worker told, shown by the window thread.
    struct Shown
    {
        CString step, status;
        int overall = 0, overallRange = 0, picture = 0, pictureRange = 0;
        bool pending = false;
    };
    std::mutex shownLock;
    Shown shown;
};

// Runs the progress dialog modally, owned by the job's owner window; its
// result. The written entries are in the job's added-entries table; with
// `kept` the job's log is handed over there.
INT_PTR RunExportJob(ExportJob& job, ExportLog* kept = nullptr);
