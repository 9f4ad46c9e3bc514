// The scroll bar control ("ScrollBar"), a window's own scroll bars in its
// frame, and the scroll-information calls.
//
// The bar keeps range, page, position and the thumb's tracking position;
// arrows, the track and the thumb send WM_HSCROLL / WM_VSCROLL to the parent
// (which moves the position), and so do the keys when the bar has the focus.
// A window's own bars (WS_VSCROLL, WS_HSCROLL) are drawn in its frame from
// the same values and send the window itself WM_VSCROLL / WM_HSCROLL (lParam
// 0); SetScrollInfo shows such a bar when its range can scroll and hides it
// when it cannot (SIF_DISABLENOSCROLL keeps it, disabled), as the design's
// platform does. A press on a window's bar is followed by the input router
// until the button goes up (arrows and the track repeat on a layer timer).

#include "ControlSupport.h"
#include "WindowSystem.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace win::controls
{
namespace
{
enum class Part
{
    None,
    ArrowUp,
    PageUp,
    Thumb,
    PageDown,
    ArrowDown
};

struct ScrollState
{
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = 0; // ESB_DISABLE_*
    Part pressed = Part::None;
    int dragOffset = 0; // pointer minus thumb start while dragging
    bool focused = false;
};

int MaxPos(const ScrollState& s)
{
    int top = s.max - std::max(static_cast<int>(s.page) - 1, 0);
    return std::max(s.min, top);
}

int Clamp(const ScrollState& s, int pos) { return std::clamp(pos, s.min, MaxPos(s)); }

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

// Geometry along the bar: arrow length, track from..to, thumb start and length.
struct Layout
{
    int length = 0, thickness = 0;
    int arrow = 0;
    int trackFrom = 0, trackTo = 0;
    int thumbFrom = 0, thumbLength = 0;
};

// The parts of a bar whose rectangle is `bar` (along it from its top or left).
Layout LayoutIn(const RECT& bar, bool v, const ScrollState& s, int pos)
{
    Layout l;
    l.length = v ? bar.bottom - bar.top : bar.right - bar.left;
    l.thickness = v ? bar.right - bar.left : bar.bottom - bar.top;
    l.arrow = std::min(l.thickness, l.length / 2);
    l.trackFrom = l.arrow;
    l.trackTo = l.length - l.arrow;
    int track = std::max(0, l.trackTo - l.trackFrom);
    int range = s.max - s.min + 1;
    if (range <= 0 || track <= 0)
        return l;
    l.thumbLength = s.page ? static_cast<int>(static_cast<long long>(track) * s.page / range) : l.thickness;
    l.thumbLength = std::clamp(l.thumbLength, std::min(8, track), track);
    int span = MaxPos(s) - s.min;
    int room = track - l.thumbLength;
    l.thumbFrom = l.trackFrom + (span > 0 ? static_cast<int>(static_cast<long long>(room) * (pos - s.min) / span) : 0);
    return l;
}

RECT ClientOf(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    return c;
}

Layout LayoutOf(HWND hwnd, const ScrollState& s, int pos) { return LayoutIn(ClientOf(hwnd), Vertical(hwnd), s, pos); }

// The part at a point given from the bar's top left.
Part PartAt(const RECT& bar, bool v, const ScrollState& s, POINT p)
{
    Layout l = LayoutIn(bar, v, s, s.pos);
    int at = v ? p.y : p.x;
    if (at < l.arrow)
        return Part::ArrowUp;
    if (at >= l.length - l.arrow)
        return Part::ArrowDown;
    if (l.thumbLength == 0)
        return Part::None;
    if (at < l.thumbFrom)
        return Part::PageUp;
    if (at < l.thumbFrom + l.thumbLength)
        return Part::Thumb;
    return Part::PageDown;
}

Part HitTest(HWND hwnd, const ScrollState& s, POINT p) { return PartAt(ClientOf(hwnd), Vertical(hwnd), s, p); }

int PosFromThumbStartIn(const RECT& bar, bool vertical, const ScrollState& s, int thumbFrom)
{
    Layout l = LayoutIn(bar, vertical, s, s.pos);
    int room = (l.trackTo - l.trackFrom) - l.thumbLength;
    if (room <= 0)
        return s.min;
    int span = MaxPos(s) - s.min;
    long long v = s.min + static_cast<long long>(thumbFrom - l.trackFrom) * span / room;
    return Clamp(s, static_cast<int>(std::clamp<long long>(v, s.min, MaxPos(s))));
}

int PosFromThumbStart(HWND hwnd, const ScrollState& s, int thumbFrom)
{
    return PosFromThumbStartIn(ClientOf(hwnd), Vertical(hwnd), s, thumbFrom);
}

void Notify(HWND hwnd, int code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

enum class Pointing
{
    Up,
    Down,
    Left,
    Right,
};

void DrawArrow(HDC hdc, const RECT& r, Pointing direction, bool enabled)
{
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e = r;
    DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int n = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT tri[3];
    switch (direction)
    {
    case Pointing::Up: tri[0] = {cx, cy - n / 2}; tri[1] = {cx - n, cy + n / 2}; tri[2] = {cx + n, cy + n / 2}; break;
    case Pointing::Down: tri[0] = {cx, cy + n / 2}; tri[1] = {cx - n, cy - n / 2}; tri[2] = {cx + n, cy - n / 2}; break;
    case Pointing::Left: tri[0] = {cx - n / 2, cy}; tri[1] = {cx + n / 2, cy - n}; tri[2] = {cx + n / 2, cy + n}; break;
    case Pointing::Right: tri[0] = {cx + n / 2, cy}; tri[1] = {cx - n / 2, cy - n}; tri[2] = {cx - n / 2, cy + n}; break;
    }
    int colour = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(colour));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    Polygon(hdc, tri, 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
}

// Draws a bar into its rectangle `c` of the DC: the track, both arrows, and
// the thumb. `stillGrey`: a bar whose range cannot scroll shows grey arrows
// and no thumb (a window's own bar kept by SIF_DISABLENOSCROLL).
void DrawBar(HDC hdc, const RECT& c, bool v, const ScrollState& s, bool enabled, bool stillGrey)
{
    int shown = s.pressed == Part::Thumb ? s.trackPos : s.pos;
    Layout l = LayoutIn(c, v, s, shown);
    HBRUSH track = CreateSolidBrush(RGB(0xE8, 0xE8, 0xE8));
    FillRect(hdc, &c, track);
    DeleteObject(track);
    auto along = [&](int from, int to) {
        return v ? RECT{c.left, c.top + from, c.right, c.top + to} : RECT{c.left + from, c.top, c.left + to, c.bottom};
    };
    const bool scrolls = !stillGrey || MaxPos(s) > s.min;
    DrawArrow(hdc, along(0, l.arrow), v ? Pointing::Up : Pointing::Left,
              enabled && scrolls && !(s.disabledArrows & ESB_DISABLE_UP));
    DrawArrow(hdc, along(l.length - l.arrow, l.length), v ? Pointing::Down : Pointing::Right,
              enabled && scrolls && !(s.disabledArrows & ESB_DISABLE_DOWN));
    if (l.thumbLength > 0 && enabled && s.max > s.min && scrolls)
    {
        RECT t = along(l.thumbFrom, l.thumbFrom + l.thumbLength);
        FillRect(hdc, &t, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT);
    }
}

void PaintScrollBar(HWND hwnd, HDC hdc, ScrollState* s)
{
    RECT c = ClientOf(hwnd);
    DrawBar(hdc, c, Vertical(hwnd), *s, IsWindowEnabled(hwnd), /*stillGrey=*/false);
    if (s->focused)
    {
        RECT f = c;
        InflateRect(&f, -1, -1);
        DrawFocusRect(hdc, &f);
    }
}

int SetInfo(HWND hwnd, ScrollState& s, const SCROLLINFO& info, BOOL redraw)
{
    if (info.fMask & SIF_RANGE)
    {
        s.min = info.nMin;
        s.max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        s.page = std::min<UINT>(info.nPage, static_cast<UINT>(s.max - s.min + 1));
    if (info.fMask & SIF_POS)
        s.pos = info.nPos;
    s.pos = Clamp(s, s.pos);
    if (redraw && hwnd)
        InvalidateRect(hwnd, nullptr, TRUE);
    return s.pos;
}

void GetInfo(const ScrollState& s, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE)
    {
        info.nMin = s.min;
        info.nMax = s.max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = s.page;
    if (info.fMask & SIF_POS)
        info.nPos = s.pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = s.pressed == Part::Thumb ? s.trackPos : s.pos;
}

LRESULT ScrollBarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ScrollState* s)
{
    switch (msg)
    {
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
    {
        bool v = Vertical(hwnd);
        int code = -1;
        switch (wParam)
        {
        case VK_UP: code = v ? SB_LINEUP : -1; break;
        case VK_LEFT: code = v ? -1 : SB_LINELEFT; break;
        case VK_DOWN: code = v ? SB_LINEDOWN : -1; break;
        case VK_RIGHT: code = v ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code >= 0)
            Notify(hwnd, code);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            Notify(hwnd, SB_ENDSCROLL);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        if (!IsWindowEnabled(hwnd))
            return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Part part = HitTest(hwnd, *s, p);
        if (part == Part::None || s->max <= s->min)
            return 0;
        if ((part == Part::ArrowUp && (s->disabledArrows & ESB_DISABLE_UP)) ||
            (part == Part::ArrowDown && (s->disabledArrows & ESB_DISABLE_DOWN)))
            return 0;
        if (StyleOf(hwnd) & WS_TABSTOP)
            SetFocus(hwnd);
        s->pressed = part;
        SetCapture(hwnd);
        switch (part)
        {
        case Part::ArrowUp: Notify(hwnd, SB_LINEUP); break;
        case Part::ArrowDown: Notify(hwnd, SB_LINEDOWN); break;
        case Part::PageUp: Notify(hwnd, SB_PAGEUP); break;
        case Part::PageDown: Notify(hwnd, SB_PAGEDOWN); break;
        case Part::Thumb:
        {
            Layout l = LayoutOf(hwnd, *s, s->pos);
            s->dragOffset = (Vertical(hwnd) ? p.y : p.x) - l.thumbFrom;
            s->trackPos = s->pos;
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->pressed == Part::Thumb && GetCapture() == hwnd)
        {
            int at = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int pos = PosFromThumbStart(hwnd, *s, at - s->dragOffset);
            if (pos != s->trackPos)
            {
                s->trackPos = pos;
                InvalidateRect(hwnd, nullptr, TRUE);
                Notify(hwnd, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    {
        if (s->pressed == Part::None)
            return 0;
        Part was = s->pressed;
        int track = s->trackPos;
        s->pressed = Part::None;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (was == Part::Thumb)
            Notify(hwnd, SB_THUMBPOSITION, track);
        Notify(hwnd, SB_ENDSCROLL);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s->pressed != Part::None && reinterpret_cast<HWND>(lParam) != hwnd)
        {
            s->pressed = Part::None;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case SBM_SETPOS:
    {
        int old = s->pos;
        s->pos = Clamp(*s, static_cast<int>(wParam));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
    {
        int old = s->pos;
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(hwnd, *s, info, msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->max;
        return 0;
    case SBM_SETSCROLLINFO:
        if (!lParam)
            return s->pos;
        return SetInfo(hwnd, *s, *reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        if (!lParam)
            return FALSE;
        GetInfo(*s, *reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
    case SBM_ENABLE_ARROWS:
        s->disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}


// The values of windows' own scroll bars (SB_HORZ / SB_VERT).
std::mutex windowBarsMutex;
std::map<std::pair<HWND, int>, ScrollState>& WindowBars()
{
    static std::map<std::pair<HWND, int>, ScrollState> bars;
    return bars;
}

bool IsScrollBarControl(HWND hwnd)
{
    WCHAR cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return std::u16string(cls) == u"ScrollBar" && StatesOf<ScrollState>().Find(hwnd);
}
} // namespace

void RegisterScrollBar()
{
    RegisterControlClass(u"ScrollBar", ControlWindowProc<StatesOf<ScrollState>, PaintScrollBar, ScrollBarMessage>,
                         CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}

// One path for both kinds: the control by its messages, a window's own bars in the table.
namespace
{
constexpr DWORD BarStyle(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// A window's bar: made on first use, with the range of a bar the window was
// made with (0 to 100) or of none (empty).
template <class F> auto WithWindowBar(HWND hwnd, int bar, F f)
{
    const bool styled = (StyleOf(hwnd) & BarStyle(bar)) != 0;
    std::lock_guard lock(windowBarsMutex);
    auto [it, made] = WindowBars().try_emplace({hwnd, bar});
    if (made && !styled)
        it->second.max = 0;
    return f(it->second);
}

ScrollState BarOf(HWND hwnd, int bar)
{
    return WithWindowBar(hwnd, bar, [](ScrollState& s) { return s; });
}

constexpr int kBarThickness = 17;

// The rectangles of a window's bars in window coordinates, beside its client area.
struct BarRects
{
    RECT vertical{}, horizontal{}, corner{};
};

BarRects BarRectsOf(HWND hwnd)
{
    BarRects r;
    auto w = FindWindowPtr(hwnd);
    if (!w)
        return r;
    const RECT c = w->client;
    if (w->style & WS_VSCROLL)
        r.vertical = RECT{c.right, c.top, c.right + kBarThickness, c.bottom};
    if (w->style & WS_HSCROLL)
        r.horizontal = RECT{c.left, c.bottom, c.right, c.bottom + kBarThickness};
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
        r.corner = RECT{c.right, c.bottom, c.right + kBarThickness, c.bottom + kBarThickness};
    return r;
}

const RECT& RectOfBar(const BarRects& r, int bar) { return bar == SB_VERT ? r.vertical : r.horizontal; }

// Draws the bars now (as the design's platform redraws a bar at once).
void RedrawBars(HWND hwnd)
{
    if (!IsWindowVisible(hwnd))
        return;
    HDC dc = GetWindowDC(hwnd);
    PaintWindowScrollBars(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// ---- following a press on a window's bar ----

struct Track
{
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    Part part = Part::None;
    int dragOffset = 0; // the pointer less the thumb's start
    bool over = true;   // the pointer is over the pressed part (arrows and the track repeat only then)
};
Track track; // on the GUI thread only

constexpr UINT_PTR kRepeatTimer = 0x53435242; // a layer timer, not seen as WM_TIMER
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

int CodeOf(Part part)
{
    switch (part)
    {
    case Part::ArrowUp: return SB_LINEUP;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    case Part::ArrowDown: return SB_LINEDOWN;
    default: return -1;
    }
}

void SendToWindow(HWND hwnd, int bar, int code, int pos = 0)
{
    SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// A screen point from the top left of the tracked bar.
POINT InBar(HWND hwnd, int bar, POINT screen)
{
    RECT window{};
    GetWindowRect(hwnd, &window);
    const RECT r = RectOfBar(BarRectsOf(hwnd), bar);
    return POINT{screen.x - window.left - r.left, screen.y - window.top - r.top};
}

void StopRepeat() { SetInternalTimer(nullptr, kRepeatTimer, 0, nullptr); }

void Repeat()
{
    if (!track.hwnd || !IsWindow(track.hwnd) || track.part == Part::Thumb)
    {
        StopRepeat();
        return;
    }
    if (track.over)
        SendToWindow(track.hwnd, track.bar, CodeOf(track.part));
    SetInternalTimer(nullptr, kRepeatTimer, kRepeatMs, [] { Repeat(); });
}

void EndTrack()
{
    const Track ended = track;
    track = Track{};
    StopRepeat();
    if (!IsWindow(ended.hwnd))
        return;
    // The tracking position still answers GetScrollInfo while SB_THUMBPOSITION is handled.
    const int trackPos = BarOf(ended.hwnd, ended.bar).trackPos;
    if (ended.part == Part::Thumb)
        SendToWindow(ended.hwnd, ended.bar, SB_THUMBPOSITION, trackPos);
    if (IsWindow(ended.hwnd))
        WithWindowBar(ended.hwnd, ended.bar, [](ScrollState& s) {
            s.pressed = Part::None;
            return 0;
        });
    if (IsWindow(ended.hwnd))
        SendToWindow(ended.hwnd, ended.bar, SB_ENDSCROLL);
    if (IsWindow(ended.hwnd))
        RedrawBars(ended.hwnd);
}
} // namespace

void PaintWindowScrollBars(HWND hwnd, HDC windowDc)
{
    const BarRects r = BarRectsOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    for (int bar : {SB_VERT, SB_HORZ})
        if (!IsRectEmpty(&RectOfBar(r, bar)))
            DrawBar(windowDc, RectOfBar(r, bar), bar == SB_VERT, BarOf(hwnd, bar), enabled, /*stillGrey=*/true);
    if (!IsRectEmpty(&r.corner))
        FillRect(windowDc, &r.corner, GetSysColorBrush(COLOR_3DFACE));
}

bool FollowWindowScrollTrack(POINT screen, MouseAction action, MouseButton button);

void StartWindowScrollTrack(HWND hwnd, int hit, POINT screen)
{
    const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    const RECT r = RectOfBar(BarRectsOf(hwnd), bar);
    ScrollState s = BarOf(hwnd, bar);
    if (IsRectEmpty(&r) || !IsWindowEnabled(hwnd) || MaxPos(s) <= s.min || track.hwnd)
        return;
    const POINT p = InBar(hwnd, bar, screen);
    const Part part = PartAt(r, bar == SB_VERT, s, p);
    if (part == Part::None)
        return;
    track = Track{hwnd, bar, part, 0, true};
    WithWindowBar(hwnd, bar, [&](ScrollState& b) {
        b.pressed = part;
        b.trackPos = b.pos;
        return 0;
    });
    if (part == Part::Thumb)
    {
        const Layout l = LayoutIn(r, bar == SB_VERT, s, s.pos);
        track.dragOffset = (bar == SB_VERT ? p.y : p.x) - l.thumbFrom;
        SendToWindow(hwnd, bar, SB_THUMBTRACK, s.pos);
    }
    else
    {
        SendToWindow(hwnd, bar, CodeOf(part));
        if (track.hwnd)
            SetInternalTimer(nullptr, kRepeatTimer, kFirstRepeatMs, [] { Repeat(); });
    }
    if (IsWindow(hwnd))
        RedrawBars(hwnd);
    // The button may already be up again, the pointer's moves and its
    // release queued behind the press: they are the track's.
    if (track.hwnd && GetAsyncKeyState(VK_LBUTTON) >= 0)
    {
        TakeQueuedPointerInput([](const MSG& m) {
            const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
            const bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
            if (move)
                controls::FollowWindowScrollTrack(m.pt, MouseAction::Move, MouseButton::None);
            if (up)
                controls::FollowWindowScrollTrack(m.pt, MouseAction::Release, MouseButton::Left);
            return !up && track.hwnd;
        });
        if (track.hwnd)
            EndTrack();
    }
}

bool FollowWindowScrollTrack(POINT screen, MouseAction action, MouseButton button)
{
    if (!track.hwnd)
        return false;
    if (!IsWindow(track.hwnd))
    {
        track = Track{};
        StopRepeat();
        return false;
    }
    if (action == MouseAction::Release && button == MouseButton::Left)
    {
        EndTrack();
        return true;
    }
    if (action != MouseAction::Move)
        return true;
    const HWND hwnd = track.hwnd;
    const int bar = track.bar;
    const RECT r = RectOfBar(BarRectsOf(hwnd), bar);
    const ScrollState s = BarOf(hwnd, bar);
    const POINT p = InBar(hwnd, bar, screen);
    if (track.part != Part::Thumb)
    {
        track.over = PartAt(r, bar == SB_VERT, s, p) == track.part;
        return true;
    }
    const int pos = PosFromThumbStartIn(r, bar == SB_VERT, s, (bar == SB_VERT ? p.y : p.x) - track.dragOffset);
    if (pos == s.trackPos)
        return true;
    WithWindowBar(hwnd, bar, [&](ScrollState& b) {
        b.trackPos = pos;
        return 0;
    });
    SendToWindow(hwnd, bar, SB_THUMBTRACK, pos);
    if (IsWindow(hwnd))
        RedrawBars(hwnd);
    return true;
}

void ForgetWindowScrollBars(HWND hwnd)
{
    if (track.hwnd == hwnd)
    {
        track = Track{};
        StopRepeat();
    }
    std::lock_guard lock(windowBarsMutex);
    WindowBars().erase({hwnd, SB_HORZ});
    WindowBars().erase({hwnd, SB_VERT});
}
} // namespace win::controls

namespace win
{
void PaintWindowScrollBars(HWND hwnd, HDC windowDc) { controls::PaintWindowScrollBars(hwnd, windowDc); }
void StartWindowScrollTrack(HWND hwnd, int hit, POINT screen) { controls::StartWindowScrollTrack(hwnd, hit, screen); }
bool FollowWindowScrollTrack(POINT screen, MouseAction action, MouseButton button)
{
    return controls::FollowWindowScrollTrack(screen, action, button);
}
void ForgetWindowScrollBars(HWND hwnd) { controls::ForgetWindowScrollBars(hwnd); }
} // namespace win

using namespace win::controls;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !IsWindow(hwnd))
        return 0;
    if (bar == SB_CTL)
        return IsScrollBarControl(hwnd) ? static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw,
                                                                         reinterpret_cast<LPARAM>(info)))
                                        : 0;
    if (bar != SB_HORZ && bar != SB_VERT)
        return 0;
    bool scrolls = false;
    const int pos = WithWindowBar(hwnd, bar, [&](ScrollState& s) {
        const int p = SetInfo(nullptr, s, *info, FALSE);
        scrolls = MaxPos(s) > s.min;
        return p;
    });
    const bool shown = (StyleOf(hwnd) & BarStyle(bar)) != 0;
    const bool keep = scrolls || (shown && (info->fMask & SIF_DISABLENOSCROLL));
    if (keep != shown)
        ShowScrollBar(hwnd, bar, keep);
    else if (redraw && shown)
        RedrawBars(hwnd);
    return pos;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH))
        return FALSE;
    const DWORD bits = bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : BarStyle(bar);
    const DWORD style = StyleOf(hwnd);
    const DWORD wanted = show ? style | bits : style & ~bits;
    if (wanted == style)
        return TRUE;
    RECT before{};
    GetClientRect(hwnd, &before);
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area changed with the frame: the window lays itself out again.
    RECT after{};
    if (IsWindow(hwnd) && GetClientRect(hwnd, &after) && (after.right != before.right || after.bottom != before.bottom))
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom));
    return TRUE;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return IsScrollBarControl(hwnd) &&
               SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info));
    if (bar != SB_HORZ && bar != SB_VERT)
        return FALSE;
    WithWindowBar(hwnd, bar, [&](ScrollState& s) {
        GetInfo(s, *info);
        return 0;
    });
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &old))
        return 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    if (!IsWindow(hwnd) || (bar == SB_CTL && !IsScrollBarControl(hwnd)))
        return FALSE;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &info))
        return FALSE;
    if (minPos)
        *minPos = info.nMin;
    if (maxPos)
        *maxPos = info.nMax;
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (bar != SB_CTL || !IsScrollBarControl(hwnd))
        return FALSE;
    return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
}
