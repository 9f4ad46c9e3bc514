// CImportSmallDlg (template 21632): the small modeless window that follows
// a running import: a progress bar (CVorProgress, id 65000, in place of
// 21637), "n of m" (21634, text 21653), the preview of the file being
// imported (21639; a camera item's thumbnail from the device). It collapses
// into the button that started the import with a 15-step shrinking
// animation in a layered window, asks before cancelling (21547), shows the
// errors at the end (CImportErrorDlg), then its result (21640, 21641) with
// "show imported files" (21631, text 227) and Close (2, text 228).
//
// It owns the import state from the moment the import is handed to it.
// The state's finished notice ("IMPORT_IMPORT_COMPLETE") comes while the
// import thread still detaches from the state and reports its status, so
// the state is deleted only after the task's thread has ended (the task
// tells it, ThreadEndedNotice); until then an ended window only hides.
//
//     auto* window = CImportSmallDlg::Create({.import = std::move(state), .frame = frame, ...});
//     auto* task = new CImportBackgroundTask(engine, window->GetImportInfo(), window->GetSafeHwnd());
//     task->SetOnThreadEnded(window->ThreadEndedNotice());
//
// Threads: the window on the user-interface thread; the state's notices
// come on the import thread: the finished one is posted, an item started
// decodes its preview there (under the preview lock) and posts the rest.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/imaging/DIB.h"
#include "Platform/mfc/Dialog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CImportInfo;
class CVorProgress;

struct ImportSmallDlgOptions
{
    std::unique_ptr<CImportInfo> import;
    HWND frame = nullptr; // the main frame: the owner
    // The toolbar and button the window collapses into (none: the parent's corner).
    HWND toolbar = nullptr;
    int button = -1;
    // "Show imported files": the folders to show (the destination alone
    // with subfolder mode 4, else the target folders), view filter on.
    std::function<void(const std::vector<std::u16string>& folders, bool viewFilter)> showFolders;
    // The host stops watching its folders while the import runs, and
    // watches them again (and refreshes its view) at the end.
    std::function<void(bool watch)> watchFolders;
};

class CImportSmallDlg : public CDialog, public Observer
{
public:
    static constexpr UINT kTemplate = 21632;
    enum : int
    {
        kCollapseOrShow = 21631,
        kProgressText = 21634,
        kBarPlace = 21637,
        kPreview = 21639,
        kFinishTitle = 21640,
        kFinishText = 21641,
        kBar = 65000,
    };
    enum : UINT
    {
        IDS_PROGRESS_COUNT = 21653, // "%d of %d"
        IDS_PROGRESS_ASK_CANCEL = 21547,
        IDS_PROGRESS_CAPTION = 2,
        IDS_PROGRESS_SHOW_FILES = 227,
        IDS_PROGRESS_CLOSE = 228,
    };
    static constexpr const WCHAR* kAnimationClass = u"LumioImportDialogLayeredWindow";
    static constexpr UINT_PTR kAnimationTimer = 1;
    static constexpr UINT kAnimationPeriodMs = 15;
    static constexpr int kAnimationSteps = 15;
    static constexpr DWORD kAnimationLockWaitMs = 2000;
    static constexpr int kBarHeight = 10;
    static constexpr COLORREF kFrameColour = RGB(0x40, 0x40, 0x40);

    // Made hidden; null when the window cannot be made (the state is then deleted).
    static CImportSmallDlg* Create(ImportSmallDlgOptions options);

    CImportInfo* GetImportInfo() const { return import.get(); }
    // What the task calls on its thread once it has ended.
    std::function<void()> ThreadEndedNotice();
    void Collapse();
    void Restore();
    // A window asks to close during the import (the browser): false when
    // it must not close now (asked, answered No, or it waits for the end).
    bool AskToClose(HWND asking);

    // For tests: what the window is doing.
    bool IsFinished() const { return finished; }
    bool IsAnimating() const { return animating.load(); }
    int GetProgressCount() const { return progressCount.load(); }
    HWND GetAnimationWindow() const { return animation; }
    SIZE GetLastPreviewSize() const { return SIZE{previewWidth, previewHeight}; }
    // The windows alive now (each deletes itself with its state).
    static int LiveCount();

    int Update(Observable* from, UpdateType* what) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    explicit CImportSmallDlg(ImportSmallDlgOptions options);
    ~CImportSmallDlg() override;
    void UpdateProgress();
    void LoadPreview();
    void DrawPreview(HDC dc, const RECT& area);
    void OnComplete();
    void ShowResult();
    void ShowImportedFiles();
    void DestroyWhenThreadEnded();
    bool StartAnimation(bool collapsing);
    void ShowFrame();
    void OnAnimationTimer();
    RECT PreviewRect() const;

    ImportSmallDlgOptions options;
    std::unique_ptr<CVorProgress> bar;
    HFONT boldFont = nullptr;
    std::mutex previewLock;
    CDIBPtr preview;
    std::unique_ptr<CImportInfo> import;
    HDC snapshotDc = nullptr;
    HBITMAP snapshot = nullptr;
    HGDIOBJ snapshotOld = nullptr;
    HDC frameDc = nullptr;
    HBITMAP frameBitmap = nullptr;
    HGDIOBJ frameOld = nullptr;
    HWND animation = nullptr;
    int step = 0;
    bool collapsing = true;
    POINT target{};
    POINT start{};
    SIZE client{};
    std::timed_mutex animationLock;
    std::atomic<bool> animating{false};
    HWND askedToClose = nullptr;
    int previewWidth = 0;
    int previewHeight = 0;
    bool finished = false;
    std::atomic<int> progressCount{0};
    bool hidden = false;
    bool threadEnded = false;
    bool destroyPending = false;
    bool expectThreadEnd = false; // a task will tell when its thread ended
    bool completeSeen = false;
    struct ThreadEndHandoff;
    std::shared_ptr<ThreadEndHandoff> handoff;
};
