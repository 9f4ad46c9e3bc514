// The trackbar ("msctls_trackbar32"): a range, a position always inside it,
// line and page sizes, a selection range, and WM_HSCROLL / WM_VSCROLL to the
// parent for every move by key or mouse.

#include "Platform/windows/CommonControls.h"

#include "ControlSupport.h"

#include <algorithm>

namespace win::controls
{
namespace
{
struct TrackbarState
{
    int low = 0, high = 100;
    int pos = 0;
    int line = 1;
    int page = 20;
    int selStart = 0, selEnd = 0;
    int ticFrequency = 1;
    bool dragging = false;
    bool focused = false;
};

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & TBS_VERT) != 0; }

constexpr int kThumbLength = 10;
constexpr int kThumbThickness = 18;

RECT Channel(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    if (Vertical(hwnd))
    {
        int x = c.right / 2;
        return RECT{x - 2, 8, x + 2, c.bottom - 8};
    }
    int y = c.bottom / 2;
    return RECT{8, y - 2, c.right - 8, y + 2};
}

RECT Thumb(HWND hwnd, const TrackbarState& s)
{
    RECT ch = Channel(hwnd);
    int span = std::max(1, s.high - s.low);
    if (Vertical(hwnd))
    {
        int y = ch.top + static_cast<int>(static_cast<long long>(ch.bottom - ch.top) * (s.pos - s.low) / span);
        int x = (ch.left + ch.right) / 2;
        return RECT{x - kThumbThickness / 2, y - kThumbLength / 2, x + kThumbThickness / 2,
                    y + kThumbLength / 2};
    }
    int x = ch.left + static_cast<int>(static_cast<long long>(ch.right - ch.left) * (s.pos - s.low) / span);
    int y = (ch.top + ch.bottom) / 2;
    return RECT{x - kThumbLength / 2, y - kThumbThickness / 2, x + kThumbLength / 2, y + kThumbThickness / 2};
}

int PosFromPoint(HWND hwnd, const TrackbarState& s, POINT p)
{
    RECT ch = Channel(hwnd);
    int from = Vertical(hwnd) ? ch.top : ch.left, to = Vertical(hwnd) ? ch.bottom : ch.right;
    int at = Vertical(hwnd) ? p.y : p.x;
    if (to <= from)
        return s.low;
    long long v = s.low + static_cast<long long>(at - from) * (s.high - s.low) / (to - from);
    return static_cast<int>(std::clamp<long long>(v, s.low, s.high));
}

void PaintTrackbar(HWND hwnd, HDC hdc, TrackbarState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &c, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    RECT ch = Channel(hwnd);
    DrawEdge(hdc, &ch, EDGE_SUNKEN, BF_RECT);
    if ((StyleOf(hwnd) & TBS_AUTOTICKS) && !(StyleOf(hwnd) & TBS_NOTICKS) && s->high > s->low)
    {
        int freq = std::max(1, s->ticFrequency);
        for (int v = s->low; v <= s->high; v += freq)
        {
            TrackbarState at = *s;
            at.pos = v;
            RECT t = Thumb(hwnd, at);
            RECT tick = Vertical(hwnd) ? RECT{t.right + 2, (t.top + t.bottom) / 2, t.right + 5, (t.top + t.bottom) / 2 + 1}
                                       : RECT{(t.left + t.right) / 2, t.bottom + 2, (t.left + t.right) / 2 + 1, t.bottom + 5};
            FillRect(hdc, &tick, GetSysColorBrush(COLOR_BTNTEXT));
        }
    }
    if (!(StyleOf(hwnd) & TBS_NOTHUMB))
    {
        RECT t = Thumb(hwnd, *s);
        FillRect(hdc, &t, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT);
    }
    if (s->focused)
    {
        RECT f = c;
        DrawFocusRect(hdc, &f);
    }
}

void SetPos(HWND hwnd, TrackbarState& s, int pos)
{
    int clamped = std::clamp(pos, s.low, std::max(s.low, s.high));
    if (clamped == s.pos)
        return;
    s.pos = clamped;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Notify(HWND hwnd, TrackbarState& s, int code)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    WPARAM w = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? MAKEWPARAM(code, static_cast<WORD>(s.pos))
                                                                     : static_cast<WPARAM>(code);
    SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, w, reinterpret_cast<LPARAM>(hwnd));
}

void Move(HWND hwnd, TrackbarState& s, int to, int code)
{
    SetPos(hwnd, s, to);
    Notify(hwnd, s, code);
}

LRESULT TrackbarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TrackbarState* s)
{
    bool redraw = wParam != 0;
    switch (msg)
    {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
    {
        bool reversed = (StyleOf(hwnd) & TBS_REVERSED) != 0;
        int sign = reversed ? -1 : 1;
        switch (wParam)
        {
        case VK_RIGHT:
        case VK_DOWN: Move(hwnd, *s, s->pos + sign * s->line, TB_LINEDOWN); return 0;
        case VK_LEFT:
        case VK_UP: Move(hwnd, *s, s->pos - sign * s->line, TB_LINEUP); return 0;
        case VK_NEXT: Move(hwnd, *s, s->pos + sign * s->page, TB_PAGEDOWN); return 0;
        case VK_PRIOR: Move(hwnd, *s, s->pos - sign * s->page, TB_PAGEUP); return 0;
        case VK_HOME: Move(hwnd, *s, s->low, TB_TOP); return 0;
        case VK_END: Move(hwnd, *s, s->high, TB_BOTTOM); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }
    case WM_KEYUP:
        switch (wParam)
        {
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
        case VK_NEXT:
        case VK_PRIOR:
        case VK_HOME:
        case VK_END: Notify(hwnd, *s, TB_ENDTRACK); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    case WM_LBUTTONDOWN:
    {
        SetFocus(hwnd);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT t = Thumb(hwnd, *s);
        if (PtInRect(&t, p))
        {
            s->dragging = true;
            SetCapture(hwnd);
            return 0;
        }
        // A click beside the thumb moves a page towards the point.
        int at = PosFromPoint(hwnd, *s, p);
        if (at > s->pos)
            Move(hwnd, *s, std::min(at, s->pos + s->page), TB_PAGEDOWN);
        else if (at < s->pos)
            Move(hwnd, *s, std::max(at, s->pos - s->page), TB_PAGEUP);
        Notify(hwnd, *s, TB_ENDTRACK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->dragging)
            Move(hwnd, *s, PosFromPoint(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), TB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP:
        if (s->dragging)
        {
            s->dragging = false;
            ReleaseCapture();
            Notify(hwnd, *s, TB_THUMBPOSITION);
            Notify(hwnd, *s, TB_ENDTRACK);
        }
        return 0;
    case WM_CAPTURECHANGED: s->dragging = false; return 0;
    case TBM_GETPOS: return s->pos;
    case TBM_SETPOS:
        SetPos(hwnd, *s, static_cast<int>(lParam));
        return 0;
    case TBM_GETRANGEMIN: return s->low;
    case TBM_GETRANGEMAX: return s->high;
    case TBM_SETRANGE:
        s->low = static_cast<short>(LOWORD(lParam));
        s->high = static_cast<short>(HIWORD(lParam));
        SetPos(hwnd, *s, s->pos);
        if (redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
        s->low = static_cast<int>(lParam);
        SetPos(hwnd, *s, s->pos);
        return 0;
    case TBM_SETRANGEMAX:
        s->high = static_cast<int>(lParam);
        SetPos(hwnd, *s, s->pos);
        return 0;
    case TBM_SETLINESIZE:
    {
        int old = s->line;
        s->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETPAGESIZE:
    {
        int old = s->page;
        s->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETTICFREQ:
        s->ticFrequency = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS:
        if (StyleOf(hwnd) & TBS_NOTICKS)
            return 0;
        return (s->high - s->low) / std::max(1, s->ticFrequency) + 1;
    case TBM_SETSEL:
        s->selStart = std::clamp<int>(static_cast<short>(LOWORD(lParam)), s->low, s->high);
        s->selEnd = std::clamp<int>(static_cast<short>(HIWORD(lParam)), s->low, s->high);
        return 0;
    case TBM_SETSELSTART: s->selStart = std::clamp(static_cast<int>(lParam), s->low, s->high); return 0;
    case TBM_SETSELEND: s->selEnd = std::clamp(static_cast<int>(lParam), s->low, s->high); return 0;
    case TBM_GETSELSTART: return s->selStart;
    case TBM_GETSELEND: return s->selEnd;
    case TBM_CLEARSEL: s->selStart = s->selEnd = 0; return 0;
    case TBM_GETTHUMBRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = Thumb(hwnd, *s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = Channel(hwnd);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterTrackbar()
{
    RegisterControlClass(TRACKBAR_CLASSW, ControlWindowProc<StatesOf<TrackbarState>, PaintTrackbar, TrackbarMessage>,
                         CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
