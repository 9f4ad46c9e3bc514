// Progress windows: the modeless progress dialog, and IProgress over it.

#include "Common/foundation/ProgressWindow.h"

#include "Common/foundation/SysVersion.h"
#include "Common/foundation/WindowRoutines.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"

namespace
{
// The timer that ends a show delay.
constexpr UINT_PTR showTimer = 0;
// Texts taken by string number keep at most this many characters.
constexpr int maxLoadedText = 80;

// The string `id` of `instance`, or an empty text when it has none.
struct LoadedText
{
    // LoadStringW counts the terminator in its buffer size, so the 81 places hold up to 80
    // characters and a longer string is cut there.
    LoadedText(HINSTANCE instance, UINT id)
    {
        text[0] = 0;
        if (LoadStringW(instance, id, text, maxLoadedText + 1) <= 0)
            text[0] = 0;
    }
    WCHAR text[maxLoadedText + 1];
};

LPCWSTR OrEmpty(LPCWSTR text) { return text ? text : u""; }

// `large` is tested first, so `detail` makes no difference when both are set.
UINT TemplateFor(BOOL detail, BOOL large, BOOL minimizeBox)
{
    if (large)
        return minimizeBox ? IDD_PROGRESS_LARGE_MINIMIZE : IDD_PROGRESS_LARGE;
    if (detail)
        return minimizeBox ? IDD_PROGRESS_DETAIL_MINIMIZE : IDD_PROGRESS_DETAIL;
    return minimizeBox ? IDD_PROGRESS_MINIMIZE : IDD_PROGRESS;
}
} // namespace

// ---- CProgressWindow ---------------------------------------------------------------------

std::unique_ptr<CProgressWindow> CProgressWindow::Create(HINSTANCE instance, HWND owner, DWORD showDelay,
                                                         int reserved, BOOL detail, BOOL large, BOOL minimizeBox)
{
    // The fields that DialogProc reads are set before the dialog is made, because WM_INITDIALOG
    // runs inside CreateDialogParamW. If no dialog can be created, the record is still returned
    // with null dialog_ and bar_, so the caller gets a non-null pointer either way.
    std::unique_ptr<CProgressWindow> window(new CProgressWindow);
    window->instance_ = instance;
    window->owner_ = owner;
    window->showDelay_ = showDelay;
    window->reserved_ = reserved;
    window->cancelled_ = 0;
    // A new progress bar stands at 0 of 100, so SetPos need not send a range until it differs from
    // that.
    window->lastPos = 0;
    window->lastRange = 100;
    window->ClearSubRange();
    window->barUpdates = 1;
    window->isVistaOrLater = IsWindowsVersionAtLeast(8) ? 1 : 0;
    // The dialog procedure stores the dialog and bar handles while it initialises.
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(TemplateFor(detail, large, minimizeBox)), owner,
                                     DialogProc, reinterpret_cast<LPARAM>(window.get()));
    window->dialog_ = dialog;
    if (!dialog)
        window->bar_ = nullptr;
    return window;
}

CProgressWindow::~CProgressWindow() { Close(); }

void CProgressWindow::SetTitle(LPCWSTR text) { SetWindowTextW(dialog_, OrEmpty(text)); }

void CProgressWindow::SetTitleId(UINT id) { SetTitle(LoadedText(instance_, id).text); }

void CProgressWindow::SetText(LPCWSTR text) { SetDlgItemTextW(dialog_, IDC_PROGRESS_TEXT, OrEmpty(text)); }

void CProgressWindow::SetTextId(UINT id) { SetText(LoadedText(instance_, id).text); }

void CProgressWindow::SetDetailText(LPCWSTR text)
{
    if (GetDlgItem(dialog_, IDC_PROGRESS_DETAIL))
        SetDlgItemTextW(dialog_, IDC_PROGRESS_DETAIL, OrEmpty(text));
}

void CProgressWindow::SetDetailTextId(UINT id) { SetDetailText(LoadedText(instance_, id).text); }

void CProgressWindow::SetCancelText(LPCWSTR text)
{
    if (HWND cancel = GetDlgItem(dialog_, IDCANCEL))
        SetWindowTextW(cancel, OrEmpty(text));
}

void CProgressWindow::EnableCancel(BOOL enable)
{
    if (HWND cancel = GetDlgItem(dialog_, IDCANCEL))
    {
        EnableWindow(cancel, enable ? TRUE : FALSE);
        ShowWindow(cancel, enable ? SW_SHOW : SW_HIDE);
    }
}

void CProgressWindow::ShowBar(BOOL show)
{
    if (HWND bar = GetDlgItem(dialog_, IDC_PROGRESS_BAR))
    {
        EnableWindow(bar, show ? TRUE : FALSE);
        ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    }
}

void CProgressWindow::SetSmooth(BOOL smooth)
{
    if (bar_)
    {
        SetWindowStyleBits(bar_, PBS_SMOOTH, smooth ? PBS_SMOOTH : 0);
        // Changing the style bit repaints nothing by itself.
        InvalidateRect(bar_, nullptr, TRUE);
    }
}

// Makes later SetPos calls fill just the part between `from` and `to` of a bar of `total` units,
// so a subtask can report its own progress from nothing to done. A `total` of zero turns the
// mapping off.
void CProgressWindow::SetSubRange(int from, int to, int total)
{
    subFrom = from;
    subTo = to;
    subTotal = total;
}

void CProgressWindow::ClearSubRange() { SetSubRange(0, 0, 0); }

// Maps the position through the sub-range if one is set, then sends the bar what differs from
// lastRange and lastPos. With a sub-range of 20 to 40 in 41, position 5 of 20 becomes 20 + 20 * 5
// / 20 = 25 of 41.
void CProgressWindow::SetPos(int position, int range)
{
    if (subTotal != 0)
    {
        // MulDiv keeps a 64-bit product, so large counts do not overflow before the division.
        position = subFrom + MulDiv(subTo - subFrom, position, range);
        range = subTotal;
    }
    if (range != lastRange)
    {
        // PBM_SETRANGE packs both limits into 16-bit halves, so a higher range needs the 32-bit
        // message.
        if (range <= 0x7FFF)
            SendMessageW(bar_, PBM_SETRANGE, 0, MAKELPARAM(0, range));
        else
            SendMessageW(bar_, PBM_SETRANGE32, 0, range);
        lastRange = range;
    }
    if (position == lastPos)
        return;
    if (isVistaOrLater)
    {
        // The bar animates towards a higher position but jumps to a lower
        // one, so it is taken past the position and back to show it at once;
        // the end itself is reached from one below.
        if (position < range)
        {
            SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(range), 0);
            SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        }
        else
        {
            SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(range), 0);
            SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(range - 1), 0);
            SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(range), 0);
        }
    }
    else
        SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    // Paints now, as a caller busy with its work may not return to a message loop for some time.
    if (dialog_)
        RedrawWindow(dialog_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    lastPos = position;
}

void CProgressWindow::GetPos(int* position) const
{
    if (position)
        *position = static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0));
}

// Sets the flag and leaves the dialog up; the work learns of it from the next PumpMessages or
// ProgressCallback result.
void CProgressWindow::Cancel() { cancelled_ = 1; }

void CProgressWindow::StopShowTimer()
{
    if (dialog_)
        KillTimer(dialog_, showTimer);
}

// Shows the dialog and disables the owner; nothing when there is no dialog,
// so that an owner is never left disabled behind nothing.
void CProgressWindow::ShowNow()
{
    if (!dialog_ || !IsWindow(dialog_))
        return;
    ShowWindow(dialog_, SW_SHOW);
    if (owner_)
        EnableWindow(owner_, FALSE);
}

void CProgressWindow::Show()
{
    StopShowTimer();
    ShowNow();
}

void CProgressWindow::Hide()
{
    // A timer left running would bring the dialog back and disable the owner again after this
    // hide.
    StopShowTimer();
    // The owner is enabled while the dialog is still visible: Windows does not activate a disabled
    // window, so activation could otherwise pass to some other program.
    if (owner_)
        EnableWindow(owner_, TRUE);
    if (dialog_)
        ShowWindow(dialog_, SW_HIDE);
}

// Empties the queue of the whole thread, not just the dialog's, so handlers of other windows can
// run inside this call and callers must be ready for that. Returns FALSE once the progress is
// cancelled.
BOOL CProgressWindow::PumpMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // The quit request belongs to the program's own message loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Another pass would fetch the reposted request again, without end.
            break;
        }
        // IsDialogMessageW deals with keys such as Tab and Escape; a message it has handled must
        // not be dispatched a second time.
        if (!dialog_ || !IsDialogMessageW(dialog_, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return cancelled_ ? FALSE : TRUE;
}

// For work that knows the window as a plain pointer. A null window answers 1, to carry on.
// Messages are pumped even when barUpdates is off, so the Cancel button still works; 0 tells the
// work to stop.
int CProgressWindow::ProgressCallback(void* window, int position, int range)
{
    auto* self = static_cast<CProgressWindow*>(window);
    if (!self)
        return 1;
    if (self->barUpdates)
        self->SetPos(position, range);
    return self->PumpMessages();
}

// May be called again: the handles are null afterwards, so a second call just enables the owner.
// This happens when CBasicProgress closes the window and CProgressWindow's destructor follows.
void CProgressWindow::Close()
{
    if (owner_)
        EnableWindow(owner_, TRUE);
    // The handle can outlive its window, which Windows destroys along with the owner.
    if (dialog_ && IsWindow(dialog_))
    {
        // The dialog no longer reports to this record.
        SetWindowLongPtrW(dialog_, DWLP_USER, 0);
        KillTimer(dialog_, showTimer);
        DestroyWindow(dialog_);
    }
    dialog_ = nullptr;
    bar_ = nullptr;
}

INT_PTR CProgressWindow::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        auto* self = reinterpret_cast<CProgressWindow*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        HWND parent = GetParent(dialog);
        CenterWindowOver(dialog, parent ? parent : self->owner_);
        // Stored here because Show, called below, needs dialog_ before CreateDialogParamW has
        // returned it to Create.
        self->dialog_ = dialog;
        self->bar_ = GetDlgItem(dialog, IDC_PROGRESS_BAR);
        // With a delay the dialog starts hidden and the owner stays usable until the timer fires,
        // so work that ends sooner need not show a dialog.
        if (self->showDelay_)
        {
            ShowWindow(dialog, SW_HIDE);
            if (self->owner_)
            {
                EnableWindow(self->owner_, TRUE);
                UpdateWindow(self->owner_);
            }
            SetTimer(dialog, showTimer, self->showDelay_, nullptr);
        }
        else
            self->Show();
        return TRUE;
    }
    // Null before WM_INITDIALOG and after Close has cleared it; such messages get the default
    // handling.
    auto* self = reinterpret_cast<CProgressWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    switch (msg)
    {
    case WM_COMMAND:
        // Escape reaches here too, as IDCANCEL through the dialog's keyboard handling.
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED)
        {
            self->cancelled_ = 1;
            KillTimer(dialog, showTimer);
            EndDialog(dialog, 0);
        }
        return TRUE;
    case WM_TIMER:
        if (wParam != showTimer)
            return FALSE;
        // A Windows timer repeats until it is killed, and this one is meant to fire once.
        KillTimer(dialog, showTimer);
        self->ShowNow();
        self->PumpMessages();
        return TRUE;
    // A child window created later in the dialog brings it up without waiting for the delay. The
    // template's own controls do not count, as they are made before WM_INITDIALOG, while `self` is
    // null.
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) != WM_CREATE)
            return FALSE;
        self->Show();
        self->PumpMessages();
        KillTimer(dialog, showTimer);
        return TRUE;
    default: return FALSE;
    }
}

// ---- CBasicProgress ----------------------------------------------------------------------

CBasicProgress::CBasicProgress(HINSTANCE instance, HWND owner)
    : owner_(owner), instance_(instance),
      window_(CProgressWindow::Create(instance, owner, 0, 0, FALSE, FALSE, FALSE))
{
}

// Hide enables the owner, and the pump handles messages already waiting while the dialog still
// exists; then Close destroys it.
CBasicProgress::~CBasicProgress()
{
    window_->Hide();
    window_->PumpMessages();
    window_->Close();
}

void CBasicProgress::Begin(LPCWSTR title, int start, int end, int step, LPCWSTR message, BOOL canCancel)
{
    window_->SetTitle(title);
    SetMessage(message);
    start_ = start;
    end_ = end;
    step_ = step;
    position_ = start;
    // The bar's range becomes end + 1: from 0 to 10, position 6 shows as 6 of 11 and the end as 10
    // of 11. The bar keeps its old place until the next Step or SetPosition.
    window_->SetSubRange(start, end, end + 1);
    window_->EnableCancel(canCancel);
}

BOOL CBasicProgress::SetMessage(LPCWSTR text)
{
    window_->SetText(text);
    return !IsCancelled();
}

BOOL CBasicProgress::SetMessageAndStep(LPCWSTR text, int count)
{
    SetMessage(text);
    return Step(count);
}

// Position minus start of end minus start, which the sub-range that Begin
// set maps back onto start ... end of a bar whose range is end + 1.
void CBasicProgress::MoveBar() { window_->SetPos(position_ - start_, end_ - start_); }

// Advances by `count` steps of the size given to Begin: from 0 with step 2, Step(3) goes to 6. The
// position is not held to end_.
BOOL CBasicProgress::Step(int count)
{
    position_ += count * step_;
    MoveBar();
    return !IsCancelled();
}

BOOL CBasicProgress::SetPosition(int value)
{
    position_ = value;
    MoveBar();
    return !IsCancelled();
}

double CBasicProgress::GetFraction()
{
    if (end_ == 0)
        return 0.0;
    return static_cast<double>(position_ / end_);
}

// Pumps before reading the flag, so a click still in the queue counts. SetMessage, Step and
// SetPosition finish here, which keeps the dialog responsive during the work.
BOOL CBasicProgress::IsCancelled()
{
    window_->PumpMessages();
    return window_->cancelled_ ? TRUE : FALSE;
}

void CBasicProgress::Show()
{
    window_->Show();
    window_->PumpMessages();
}

void CBasicProgress::Hide()
{
    window_->Hide();
    window_->PumpMessages();
}

BOOL CBasicProgress::Complete() { return SetPosition(end_); }
