/*
 * Fades the top-level window of a floating pane according to whether the pointer is over it, and
 * insets the client area of a docked one. SetFading stores the limits and starts a timer, whose
 * ticks WindowProc passes to OnFadeTick while fading is on and the pane floats. Each tick moves
 * currentAlpha towards its target and chooses a fast or slow timer. The root window needs the
 * layered style from MakeRootLayered before ApplyAlpha can have an effect.
 */
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include "Platform/dock/TabWnd.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
constexpr int kPercent = 100;
// Half of kPercent, so that the integer division in the blend rounds to the nearest value.
constexpr int kRounding = 50;
constexpr int kNudge = 5; // added (fading in) or taken (fading out) on each tick
constexpr int kOpaque = 255;
constexpr SIZE kMinSize{100, 100};
constexpr int kDockedInset = 1; // left, right and bottom of a docked pane's client area
} // namespace

IMPLEMENT_DYNCREATE(CLumioDockingControlBar, CBCGPDockingControlBar)

CLumioDockingControlBar::CLumioDockingControlBar()
{
    SetMinSize(kMinSize);
}

BOOL CLumioDockingControlBar::CanAcceptBar(const CBCGPDockingControlBar* bar) const
{
    // A pane floating on its own takes no other pane; it has to be docked or already part of a tab
    // group.
    return bar && bar->IsKindOf(RUNTIME_CLASS(CBCGPDockingControlBar)) && (!IsFloating() || IsTabbed());
}

void CLumioDockingControlBar::MakeRootLayered(bool on)
{
    HWND root = GetRootWindow();
    if (!root)
        return;
    // Changes just the layered bit and keeps the other extended styles.
    const LONG_PTR ex = GetWindowLongPtrW(root, GWL_EXSTYLE);
    SetWindowLongPtrW(root, GWL_EXSTYLE, on ? (ex | WS_EX_LAYERED) : (ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED)));
}

// The alpha is cast to a byte without a check, so the start, minimum and maximum given to
// SetFading must lie within 0 to 255; 256 would turn into 0.
void CLumioDockingControlBar::ApplyAlpha()
{
    if (HWND root = GetRootWindow())
        SetLayeredWindowAttributes(root, 0, static_cast<BYTE>(currentAlpha), LWA_ALPHA);
}

// Setting a timer with the same id replaces the running one, so this changes the pace and never
// adds a second timer.
void CLumioDockingControlBar::StartTimer(UINT interval)
{
    tickInterval = interval;
    ::SetTimer(m_hWnd, kFadeTimer, interval, nullptr);
}

// Tests the full window rectangle, which a window region does not shrink: a pointer over the
// hidden caption still counts as inside and brings it back.
bool CLumioDockingControlBar::CursorInsideRoot() const
{
    HWND root = GetRootWindow();
    RECT r{};
    POINT cursor{};
    return root && ::GetWindowRect(root, &r) && GetCursorPos(&cursor) && PtInRect(&r, cursor);
}

// The timer is started for a docked pane too; WindowProc ignores its ticks until the pane floats.
// The result is 1 in both cases.
int CLumioDockingControlBar::SetFading(BOOL enabled, int start, int minimum, int maximum, int nearPercent,
                                       int farPercent)
{
    const int wasFading = fading;
    fading = enabled ? 1 : 0;
    startAlpha = start;
    minAlpha = minimum;
    maxAlpha = maximum;
    nearStep = nearPercent;
    farStep = farPercent;
    currentAlpha = start;
    if (!enabled)
    {
        // Undoes what fading did to the window: the clipped region goes, and without the layered
        // style it is opaque again.
        if (HWND root = GetRootWindow(); root && IsFloating())
        {
            ::SetWindowRgn(root, nullptr, TRUE);
            MakeRootLayered(false);
        }
        ::KillTimer(m_hWnd, kFadeTimer);
        tickInterval = 0;
        return 1;
    }
    StartTimer(kSlowTick);
    if (IsFloating() && GetRootWindow())
    {
        MakeRootLayered(true);
        // A pane that is hidden when fading is first switched on starts opaque. Otherwise the
        // alpha jumps straight to the limit that fits the pointer, without a gradual fade.
        if (!::IsWindowVisible(m_hWnd) && !wasFading)
            currentAlpha = kOpaque;
        else
            currentAlpha = CursorInsideRoot() ? maxAlpha : minAlpha;
        ApplyAlpha();
    }
    return 1;
}

void CLumioDockingControlBar::OnAfterFloat()
{
    if (!fading)
        return;
    // Starts opaque, so the user sees the pane where it was dropped before the ticks fade it.
    currentAlpha = kOpaque;
    MakeRootLayered(true);
    ApplyAlpha();
    StartTimer(kFastTick);
}

void CLumioDockingControlBar::OnFadeTick()
{
    HWND root = GetRootWindow();
    const int visible = ::IsWindowVisible(m_hWnd) ? 1 : 0;
    // When the pane gets hidden, the start alpha is put back for its next appearance; when it gets
    // shown, fading goes on from that value within this same tick.
    if (visible != lastVisible)
    {
        lastVisible = visible;
        currentAlpha = startAlpha;
        if (!visible)
        {
            ApplyAlpha();
            return;
        }
    }
    else if (!visible)
        return;

    const bool inside = CursorInsideRoot();
    bool fadingOut = false;
    int step = farStep;
    // Outside the window the alpha still rises if it is below the minimum, for instance after a
    // low start value; otherwise it falls.
    if (inside || currentAlpha < minAlpha)
        step = inside ? nearStep : farStep;
    else
        fadingOut = true;
    int target = inside ? maxAlpha : minAlpha;
    if (inside)
        ::SetWindowRgn(root, nullptr, TRUE);
    // A pane on another monitor than its owner frame is brought to full opacity wherever the
    // pointer is.
    const bool otherMonitor =
        MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST) != MonitorFromWindow(GetOwnerFrame(), MONITOR_DEFAULTTONEAREST);
    if (otherMonitor)
    {
        target = kOpaque;
        fadingOut = false;
    }
    // With step 20, alpha 255 and target 100, fading out gives (80 * 255 + 100 * 20 + 50) / 100 =
    // 224, less the nudge 219. Without the nudge the rounding would stall short of the target: 101
    // would stay 101.
    const int raw = ((kPercent - step) * currentAlpha + target * step + kRounding) / kPercent +
                    (fadingOut ? -kNudge : kNudge);
    const int next = std::clamp(raw, 0, kOpaque);

    const int before = currentAlpha;
    if (!otherMonitor)
    {
        // Compared before the clamp: a maximum of 255 settles too, instead of
        // ticking fast at 255 for as long as the pointer stays in.
        if (raw > maxAlpha)
        {
            currentAlpha = maxAlpha;
            StartTimer(kSlowTick);
        }
        else if (fadingOut && next < minAlpha)
        {
            // Caption and frame go: the region keeps only the client area.
            RECT window{}, client{};
            ::GetWindowRect(root, &window);
            ::GetClientRect(root, &client);
            POINT origin{0, 0};
            ::ClientToScreen(root, &origin);
            // A window region is measured from the window's top left corner and not the screen's,
            // hence the subtraction. The system owns the region after SetWindowRgn, so it must not
            // be deleted here.
            const int x = origin.x - window.left, y = origin.y - window.top;
            ::SetWindowRgn(root, CreateRectRgn(x, y, x + client.right, y + client.bottom), TRUE);
            currentAlpha = minAlpha;
            StartTimer(kSlowTick);
        }
        else if (next != currentAlpha)
        {
            currentAlpha = next;
            StartTimer(kFastTick);
        }
    }
    else
    {
        currentAlpha = next;
        StartTimer(raw >= kOpaque ? kSlowTick : kFastTick);
    }
    if (currentAlpha != before)
        ApplyAlpha();
}

LRESULT CLumioDockingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SHOWWINDOW:
        if (!firstShown && wParam)
        {
            // Set before SetWindowPos, because the WM_NCCALCSIZE which that call triggers already
            // tests it.
            firstShown = 1;
            OnFirstShow();
            // The client area takes the docked pane's inset from now on.
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        if (fading && IsFloating())
        {
            if (wParam)
            {
                currentAlpha = startAlpha;
                MakeRootLayered(true);
                ApplyAlpha();
                StartTimer(kFastTick);
            }
            else
            {
                ::KillTimer(m_hWnd, kFadeTimer);
                // 0 marks that no timer is running.
                tickInterval = 0;
            }
        }
        break;
    case WM_NCCALCSIZE:
    {
        const LRESULT result = CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
        const CBCGPTabWnd* tabs = GetParentTabWnd();
        // A pane that shares its tab window with others gets no inset.
        if (firstShown && !IsFloating() && !(tabs && tabs->GetTabsNum() > 1))
        {
            // lParam points to a RECT or to an NCCALCSIZE_PARAMS, which begins with the same
            // rectangle, so one cast serves both forms.
            RECT* client = reinterpret_cast<RECT*>(lParam);
            client->left += kDockedInset;
            client->right -= kDockedInset;
            client->bottom -= kDockedInset;
        }
        return result;
    }
    case WM_TIMER:
        // Fade ticks of a docked pane and all other timers go on to the base class.
        if (wParam == kFadeTimer && fading && IsFloating() && GetRootWindow())
        {
            OnFadeTick();
            return 0;
        }
        break;
    default:
        break;
    }
    return CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
}
