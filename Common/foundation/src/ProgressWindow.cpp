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
    LoadedText(HINSTANCE instance, UINT id)
    {
        text[0] = 0;
        if (LoadStringW(instance, id, text, maxLoadedText + 1) <= 0)
            text[0] = 0;
    }
    WCHAR text[maxLoadedText + 1];
};

LPCWSTR OrEmpty(LPCWSTR text) { return text ? text : u""; }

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
    std::unique_ptr<CProgressWindow> window(new CProgressWindow);
    window->m_instance = instance;
    window->m_owner = owner;
    window->m_showDelay = showDelay;
    window->m_reserved = reserved;
    window->m_cancelled = 0;
    window->m_lastPos = 0;
    window->m_lastRange = 100;
    window->ClearSubRange();
    window->m_barUpdates = 1;
    window->m_isVistaOrLater = IsWindowsVersionAtLeast(8) ? 1 : 0;
    // The dialog procedure stores the dialog and bar handles while it initialises.
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(TemplateFor(detail, large, minimizeBox)), owner,
                                     DialogProc, reinterpret_cast<LPARAM>(window.get()));
    window->m_dialog = dialog;
    if (!dialog)
        window->m_bar = nullptr;
    return window;
}

CProgressWindow::~CProgressWindow() { Close(); }

void CProgressWindow::SetTitle(LPCWSTR text) { SetWindowTextW(m_dialog, OrEmpty(text)); }

void CProgressWindow::SetTitleId(UINT id) { SetTitle(LoadedText(m_instance, id).text); }

void CProgressWindow::SetText(LPCWSTR text) { SetDlgItemTextW(m_dialog, IDC_PROGRESS_TEXT, OrEmpty(text)); }

void CProgressWindow::SetTextId(UINT id) { SetText(LoadedText(m_instance, id).text); }

void CProgressWindow::SetDetailText(LPCWSTR text)
{
    if (GetDlgItem(m_dialog, IDC_PROGRESS_DETAIL))
        SetDlgItemTextW(m_dialog, IDC_PROGRESS_DETAIL, OrEmpty(text));
}

void CProgressWindow::SetDetailTextId(UINT id) { SetDetailText(LoadedText(m_instance, id).text); }

void CProgressWindow::SetCancelText(LPCWSTR text)
{
    if (HWND cancel = GetDlgItem(m_dialog, IDCANCEL))
        SetWindowTextW(cancel, OrEmpty(text));
}

void CProgressWindow::EnableCancel(BOOL enable)
{
    if (HWND cancel = GetDlgItem(m_dialog, IDCANCEL))
    {
        EnableWindow(cancel, enable ? TRUE : FALSE);
        ShowWindow(cancel, enable ? SW_SHOW : SW_HIDE);
    }
}

void CProgressWindow::ShowBar(BOOL show)
{
    if (HWND bar = GetDlgItem(m_dialog, IDC_PROGRESS_BAR))
    {
        EnableWindow(bar, show ? TRUE : FALSE);
        ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    }
}

void CProgressWindow::SetSmooth(BOOL smooth)
{
    if (m_bar)
    {
        SetWindowStyleBits(m_bar, PBS_SMOOTH, smooth ? PBS_SMOOTH : 0);
        InvalidateRect(m_bar, nullptr, TRUE);
    }
}

void CProgressWindow::SetSubRange(int from, int to, int total)
{
    m_subFrom = from;
    m_subTo = to;
    m_subTotal = total;
}

void CProgressWindow::ClearSubRange() { SetSubRange(0, 0, 0); }

void CProgressWindow::SetPos(int position, int range)
{
    if (m_subTotal != 0)
    {
        position = m_subFrom + MulDiv(m_subTo - m_subFrom, position, range);
        range = m_subTotal;
    }
    if (range != m_lastRange)
    {
        if (range <= 0x7FFF)
            SendMessageW(m_bar, PBM_SETRANGE, 0, MAKELPARAM(0, range));
        else
            SendMessageW(m_bar, PBM_SETRANGE32, 0, range);
        m_lastRange = range;
    }
    if (position == m_lastPos)
        return;
    if (m_isVistaOrLater)
    {
        // The bar animates towards a higher position but jumps to a lower
        // one, so it is taken past the position and back to show it at once;
        // the end itself is reached from one below.
        if (position < range)
        {
            SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(range), 0);
            SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        }
        else
        {
            SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(range), 0);
            SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(range - 1), 0);
            SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(range), 0);
        }
    }
    else
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    if (m_dialog)
        RedrawWindow(m_dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_lastPos = position;
}

void CProgressWindow::GetPos(int* position) const
{
    if (position)
        *position = static_cast<int>(SendMessageW(m_bar, PBM_GETPOS, 0, 0));
}

void CProgressWindow::Cancel() { m_cancelled = 1; }

void CProgressWindow::StopShowTimer()
{
    if (m_dialog)
        KillTimer(m_dialog, showTimer);
}

// Shows the dialog and disables the owner; nothing when there is no dialog,
// so that an owner is never left disabled behind nothing.
void CProgressWindow::ShowNow()
{
    if (!m_dialog || !IsWindow(m_dialog))
        return;
    ShowWindow(m_dialog, SW_SHOW);
    if (m_owner)
        EnableWindow(m_owner, FALSE);
}

void CProgressWindow::Show()
{
    StopShowTimer();
    ShowNow();
}

void CProgressWindow::Hide()
{
    StopShowTimer();
    if (m_owner)
        EnableWindow(m_owner, TRUE);
    if (m_dialog)
        ShowWindow(m_dialog, SW_HIDE);
}

BOOL CProgressWindow::PumpMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // The quit request belongs to the program's own message loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!m_dialog || !IsDialogMessageW(m_dialog, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return m_cancelled ? FALSE : TRUE;
}

int CProgressWindow::ProgressCallback(void* window, int position, int range)
{
    auto* self = static_cast<CProgressWindow*>(window);
    if (!self)
        return 1;
    if (self->m_barUpdates)
        self->SetPos(position, range);
    return self->PumpMessages();
}

void CProgressWindow::Close()
{
    if (m_owner)
        EnableWindow(m_owner, TRUE);
    if (m_dialog && IsWindow(m_dialog))
    {
        // The dialog no longer reports to this record.
        SetWindowLongPtrW(m_dialog, DWLP_USER, 0);
        KillTimer(m_dialog, showTimer);
        DestroyWindow(m_dialog);
    }
    m_dialog = nullptr;
    m_bar = nullptr;
}

INT_PTR CProgressWindow::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        auto* self = reinterpret_cast<CProgressWindow*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        HWND parent = GetParent(dialog);
        CenterWindowOver(dialog, parent ? parent : self->m_owner);
        self->m_dialog = dialog;
        self->m_bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
        if (self->m_showDelay)
        {
            ShowWindow(dialog, SW_HIDE);
            if (self->m_owner)
            {
                EnableWindow(self->m_owner, TRUE);
                UpdateWindow(self->m_owner);
            }
            SetTimer(dialog, showTimer, self->m_showDelay, nullptr);
        }
        else
            self->Show();
        return TRUE;
    }
    auto* self = reinterpret_cast<CProgressWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    switch (msg)
    {
    case WM_COMMAND:
        // Escape reaches here too, as IDCANCEL through the dialog's keyboard handling.
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED)
        {
            self->m_cancelled = 1;
            KillTimer(dialog, showTimer);
            EndDialog(dialog, 0);
        }
        return TRUE;
    case WM_TIMER:
        if (wParam != showTimer)
            return FALSE;
        KillTimer(dialog, showTimer);
        self->ShowNow();
        self->PumpMessages();
        return TRUE;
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
    : m_owner(owner), m_instance(instance),
      m_window(CProgressWindow::Create(instance, owner, 0, 0, FALSE, FALSE, FALSE))
{
}

CBasicProgress::~CBasicProgress()
{
    m_window->Hide();
    m_window->PumpMessages();
    m_window->Close();
}

void CBasicProgress::Begin(LPCWSTR title, int start, int end, int step, LPCWSTR message, BOOL canCancel)
{
    m_window->SetTitle(title);
    SetMessage(message);
    m_start = start;
    m_end = end;
    m_step = step;
    m_position = start;
    m_window->SetSubRange(start, end, end + 1);
    m_window->EnableCancel(canCancel);
}

BOOL CBasicProgress::SetMessage(LPCWSTR text)
{
    m_window->SetText(text);
    return !IsCancelled();
}

BOOL CBasicProgress::SetMessageAndStep(LPCWSTR text, int count)
{
    SetMessage(text);
    return Step(count);
}

// Position minus start of end minus start, which the sub-range that Begin
// set maps back onto start ... end of a bar whose range is end + 1.
void CBasicProgress::MoveBar() { m_window->SetPos(m_position - m_start, m_end - m_start); }

BOOL CBasicProgress::Step(int count)
{
    m_position += count * m_step;
    MoveBar();
    return !IsCancelled();
}

BOOL CBasicProgress::SetPosition(int value)
{
    m_position = value;
    MoveBar();
    return !IsCancelled();
}

double CBasicProgress::GetFraction()
{
    if (m_end == 0)
        return 0.0;
    return static_cast<double>(m_position / m_end);
}

BOOL CBasicProgress::IsCancelled()
{
    m_window->PumpMessages();
    return m_window->m_cancelled ? TRUE : FALSE;
}

void CBasicProgress::Show()
{
    m_window->Show();
    m_window->PumpMessages();
}

void CBasicProgress::Hide()
{
    m_window->Hide();
    m_window->PumpMessages();
}

BOOL CBasicProgress::Complete() { return SetPosition(m_end); }
