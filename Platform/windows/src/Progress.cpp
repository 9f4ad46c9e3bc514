// The progress bar ("msctls_progress32"): a range, a position clamped into
// it, a step that wraps to the start past the end, bar and background colours.

#include "Platform/windows/CommonControls.h"

#include "ControlSupport.h"

#include <algorithm>

namespace win::controls
{
namespace
{
struct ProgressState
{
    int low = 0, high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
    UINT state = PBST_NORMAL;
};

COLORREF BarColour(const ProgressState& s)
{
    if (s.state == PBST_ERROR)
        return RGB(0xD0, 0x20, 0x20);
    if (s.state == PBST_PAUSED)
        return RGB(0xD0, 0xB0, 0x20);
    return s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
}

void PaintProgress(HWND hwnd, HDC hdc, ProgressState* s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH back = CreateSolidBrush(s->back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : s->back);
    FillRect(hdc, &r, back);
    DeleteObject(back);
    RECT frame = r;
    DrawEdge(hdc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    int span = s->high - s->low;
    if (span > 0 && s->pos > s->low)
    {
        RECT bar = frame;
        long long done = static_cast<long long>(s->pos - s->low);
        if (StyleOf(hwnd) & PBS_VERTICAL)
            bar.top = bar.bottom - static_cast<int>((bar.bottom - bar.top) * done / span);
        else
            bar.right = bar.left + static_cast<int>((bar.right - bar.left) * done / span);
        HBRUSH brush = CreateSolidBrush(BarColour(*s));
        FillRect(hdc, &bar, brush);
        DeleteObject(brush);
    }
}

int SetPos(HWND hwnd, ProgressState& s, int pos)
{
    int old = s.pos;
    s.pos = std::clamp(pos, s.low, std::max(s.low, s.high));
    if (s.pos != old)
        InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

LRESULT ProgressMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ProgressState* s)
{
    switch (msg)
    {
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
    {
        LRESULT old = MAKELONG(std::clamp(s->low, 0, 0xFFFF), std::clamp(s->high, 0, 0xFFFF));
        if (msg == PBM_SETRANGE)
        {
            s->low = LOWORD(lParam);
            s->high = HIWORD(lParam);
        }
        else
        {
            s->low = static_cast<int>(wParam);
            s->high = static_cast<int>(lParam);
        }
        SetPos(hwnd, *s, s->pos);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case PBM_GETRANGE:
        if (lParam)
            *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s->low, s->high};
        return wParam ? s->low : s->high;
    case PBM_SETPOS: return SetPos(hwnd, *s, static_cast<int>(wParam));
    case PBM_DELTAPOS: return SetPos(hwnd, *s, s->pos + static_cast<int>(wParam));
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP:
    {
        int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETSTEP: return s->step;
    case PBM_STEPIT:
    {
        int old = s->pos;
        int next = s->pos + s->step;
        // Past the end the bar starts over from the beginning.
        if (next > s->high && s->high > s->low)
            next = s->low + (next - s->high) % (s->high - s->low);
        s->pos = std::clamp(next, s->low, std::max(s->low, s->high));
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case PBM_SETBARCOLOR:
    {
        COLORREF old = s->bar;
        s->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    case PBM_GETBARCOLOR: return static_cast<LRESULT>(s->bar);
    case PBM_SETBKCOLOR:
    {
        COLORREF old = s->back;
        s->back = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    case PBM_GETBKCOLOR: return static_cast<LRESULT>(s->back);
    case PBM_SETSTATE:
    {
        UINT old = s->state;
        if (wParam < PBST_NORMAL || wParam > PBST_PAUSED)
            return 0;
        s->state = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case PBM_GETSTATE: return s->state;
    case PBM_SETMARQUEE: return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterProgress()
{
    RegisterControlClass(PROGRESS_CLASSW, ControlWindowProc<StatesOf<ProgressState>, PaintProgress, ProgressMessage>,
                         CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
