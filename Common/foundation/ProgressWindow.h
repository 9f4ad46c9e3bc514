// Progress windows for long operations on the user-interface thread: a small
// modeless dialog with a message line, an optional detail line, a progress
// bar and a Cancel button, kept responsive by pumping the thread's messages
// between steps.
//
// Cancelling goes one way: the Cancel button (or Escape, or Cancel()) sets
// the cancelled flag; from then on every message pump answers 0, and so do
// the progress operations and the callback, and the running operation stops
// at its next step. The window never stops an operation by itself, and a
// cancelled window stays cancelled until it is closed.
//
//     auto window = CProgressWindow::Create(language, mainWindow, 0, 0, FALSE, FALSE, FALSE);
//     window->SetTextId(IDS_ROTATING);
//     IP_RotateDIB(picture, 90, CProgressWindow::ProgressCallback, window.get());
//     window->Close();
//
// IProgress is the same service for code that must not know about windows;
// CBasicProgress implements it over a CProgressWindow.
//
// Every operation runs on the thread that created the dialog. No operation
// reports errors: when the dialog could not be made (the resource instance
// lacks the template) they act on a null window and have no visible effect.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>

// Dialog templates in the language resources, by number, and their controls.
#define IDD_PROGRESS 3003                // message line, bar, Cancel
#define IDD_PROGRESS_DETAIL 3007         // with a detail line
#define IDD_PROGRESS_LARGE 3008          // the large layout
#define IDD_PROGRESS_MINIMIZE 3013       // 3003 with a title-bar menu and a minimise box
#define IDD_PROGRESS_LARGE_MINIMIZE 3014 // 3008 likewise
#define IDD_PROGRESS_DETAIL_MINIMIZE 3016 // 3007 likewise
#define IDC_PROGRESS_TEXT 3004
#define IDC_PROGRESS_BAR 3005
#define IDC_PROGRESS_DETAIL 3006
// The Cancel button is IDCANCEL (2).

class CProgressWindow
{
public:
    // Makes the record and the modeless dialog, owned by `owner` (may be
    // null). The template: `large` gives 3014 with `minimizeBox`, else 3008;
    // else `detail` gives 3016 with `minimizeBox`, else 3007; else 3013 with
    // `minimizeBox`, else 3003. Without a show delay the dialog shows at once
    // and the owner is disabled; with one it stays hidden until the delay
    // (milliseconds) has passed while messages are pumped, or until Show().
    static std::unique_ptr<CProgressWindow> Create(HINSTANCE instance, HWND owner, DWORD showDelay,
                                                   int reserved, BOOL detail, BOOL large, BOOL minimizeBox);
    // Closes the dialog when it is still open, so that it never outlives
    // the record it reports to.
    ~CProgressWindow();
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    void SetTitle(LPCWSTR text);
    // Texts by string number from the resource instance, at most 80
    // characters; a number the instance lacks gives an empty text.
    void SetTitleId(UINT id);
    void SetText(LPCWSTR text);
    void SetTextId(UINT id);
    // The detail line, when the template has one; else nothing.
    void SetDetailText(LPCWSTR text);
    void SetDetailTextId(UINT id);
    void SetCancelText(LPCWSTR text);
    // Enable and show (non-zero) or disable and hide the Cancel button / the bar.
    void EnableCancel(BOOL enable);
    void ShowBar(BOOL show);
    // Sets or clears the bar's PBS_SMOOTH style bit.
    void SetSmooth(BOOL smooth);

    // With a sub-range, SetPos maps `position` of `range` onto from ... to of
    // a bar whose range is `total`: item i of a batch of n runs as 0 ... 1 on
    // from = 100 i, to = 100 i + 100, total = 100 n. A total of 0 (the
    // default, and after ClearSubRange) maps nothing.
    void SetSubRange(int from, int to, int total);
    void ClearSubRange();
    // Moves the bar to `position` of 0 ... `range` (after the sub-range's
    // mapping) and repaints the dialog at once. The bar's range is sent only
    // when it changes (the 16-bit message up to 32767, else the 32-bit one),
    // its position only when it changes.
    void SetPos(int position, int range);
    void GetPos(int* position) const;

    void Cancel();
    // Shows the dialog at once (ending any show delay) and disables the owner.
    void Show();
    // Enables the owner and hides the dialog.
    void Hide();
    // Handles every message waiting in the thread's queue (the dialog's
    // keyboard handling first) without waiting for more: 1 while not
    // cancelled, 0 once cancelled.
    BOOL PumpMessages();
    // The callback that image operations take with the window as `data`:
    // moves the bar (while the bar updates flag is set), pumps messages and
    // answers 0 once the user has cancelled.
    static int ProgressCallback(void* window, int position, int range);
    // Enables the owner and destroys the dialog when it still exists.
    void Close();

    // The record. The bar updates flag is for callers that move the bar
    // themselves and want the callback only to pump messages.
    int cancelled_ = 0;
    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    HWND dialog_ = nullptr;
    HWND bar_ = nullptr;
    DWORD showDelay_ = 0;
    int reserved_ = 0;
    int lastPos = 0;
    int lastRange = 100;
    int subFrom = 0;
    int subTo = 0;
    int subTotal = 0;
    int isVistaOrLater = 0;
    int barUpdates = 1;

private:
    CProgressWindow() = default;
    static INT_PTR DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    void ShowNow();
    void StopShowTimer();
};

// Progress reporting with a cancel answer. Every operation that returns a
// continue flag answers 1 to go on and 0 once the user has cancelled.
//
//     progress.Begin(title, 0, 3, 1, message, TRUE);
//     progress.Show();
//     for (auto& part : parts)
//         if (!Do(part) || !progress.Step(1))
//             break;
//     progress.Hide();
class IProgress
{
public:
    // A run of positions from `start` to `end`, moved by `step` per counted step.
    virtual void Begin(LPCWSTR title, int start, int end, int step, LPCWSTR message, BOOL canCancel) = 0;
    virtual BOOL SetMessage(LPCWSTR text) = 0;
    // SetMessage, then Step(count).
    virtual BOOL SetMessageAndStep(LPCWSTR text, int count) = 0;
    // Advances the position by count × step.
    virtual BOOL Step(int count) = 0;
    virtual BOOL SetPosition(int value) = 0;
    virtual double GetFraction() = 0;
    virtual BOOL IsCancelled() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // SetPosition(end).
    virtual BOOL Complete() = 0;
    virtual ~IProgress() = default;
};

// IProgress over a progress window of template 3003 that shows at once, with
// its owner disabled, from construction until destruction.
class CBasicProgress : public IProgress
{
public:
    CBasicProgress(HINSTANCE instance, HWND owner);
    // Hides the dialog, enables the owner, pumps what is pending and closes the window.
    ~CBasicProgress() override;
    CBasicProgress(const CBasicProgress&) = delete;
    CBasicProgress& operator=(const CBasicProgress&) = delete;

    // Title and message, the run, and the Cancel button enabled and shown
    // only when `canCancel`; the bar shows start ... end on a range of end + 1.
    void Begin(LPCWSTR title, int start, int end, int step, LPCWSTR message, BOOL canCancel) override;
    BOOL SetMessage(LPCWSTR text) override;
    BOOL SetMessageAndStep(LPCWSTR text, int count) override;
    BOOL Step(int count) override;
    BOOL SetPosition(int value) override;
    // The position divided by the end in whole numbers: 0 until the end is
    // reached (and for an end of 0).
    double GetFraction() override;
    // Pumps pending messages, then answers the cancelled flag.
    BOOL IsCancelled() override;
    void Show() override;
    void Hide() override;
    BOOL Complete() override;

    // The window, for callers that want its other operations.
    CProgressWindow* Window() const { return window_.get(); }

private:
    void MoveBar();

    HWND owner_ = nullptr;
    HINSTANCE instance_ = nullptr;
    std::unique_ptr<CProgressWindow> window_;
    int start_ = 0;
    int end_ = 1;
    int step_ = 1;
    int position_ = 0;
};
