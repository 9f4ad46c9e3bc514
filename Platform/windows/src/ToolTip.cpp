// Tooltips ("tooltips_class32"): tools by window or rectangle, texts given,
// from string resources or asked for by TTN_GETDISPINFO, shown after the
// initial delay while the pointer rests on a tool and hidden after the
// auto-pop delay, on a click or when the pointer leaves; tracking tips shown
// where the code puts them.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Resource.h"

#include "ControlSupport.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

namespace win::controls
{
namespace
{
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;

struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    std::u16string text;
    UINT resourceId = 0; // text from a string resource of hinst
    LPARAM param = 0;
};

struct TipState
{
    std::vector<Tool> tools;
    int current = -1;       // tool under the pointer
    bool shown = false;
    bool suppressed = false; // popped; not again until the pointer moves to another tool
    bool active = true;
    bool tracking = false;
    POINT trackPos{0, 0};
    POINT pointer{0, 0};     // last relayed pointer position, screen
    int delays[4] = {0, 0, 0, 0}; // by TTDT_*; 0: from the automatic delay
    int automatic = 0;
    int maxWidth = -1;
    COLORREF back = CLR_DEFAULT, textColour = CLR_DEFAULT;
    HFONT font = nullptr;
    std::u16string shownText;
};

int Delay(const TipState& s, int which)
{
    if (s.delays[which] > 0)
        return s.delays[which];
    int automatic = s.automatic > 0 ? s.automatic : static_cast<int>(GetDoubleClickTime());
    switch (which)
    {
    case TTDT_RESHOW: return std::max(1, automatic / 5);
    case TTDT_AUTOPOP: return automatic * 10;
    default: return automatic;
    }
}

bool Same(const Tool& t, HWND hwnd, UINT_PTR id) { return t.hwnd == hwnd && t.id == id; }

int FindTool(const TipState& s, const TTTOOLINFOW* info)
{
    if (!info)
        return -1;
    for (std::size_t i = 0; i < s.tools.size(); ++i)
        if (Same(s.tools[i], info->hwnd, info->uId))
            return static_cast<int>(i);
    return -1;
}

// The tool at a client point of a window.
int ToolAt(const TipState& s, HWND hwnd, POINT client)
{
    for (std::size_t i = 0; i < s.tools.size(); ++i)
    {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK)
            continue;
        if ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == hwnd : (t.hwnd == hwnd && PtInRect(&t.rect, client)))
            return static_cast<int>(i);
    }
    return -1;
}

void SetText(Tool& t, LPWSTR text, HINSTANCE hinst)
{
    t.callback = text == LPSTR_TEXTCALLBACKW;
    t.resourceId = 0;
    t.text.clear();
    if (t.callback || !text)
        return;
    if (IS_INTRESOURCE(text))
        t.resourceId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text));
    else
        t.text = text;
    t.hinst = hinst ? hinst : t.hinst;
}

std::u16string ResourceText(HINSTANCE hinst, UINT id)
{
    const WCHAR* text = nullptr;
    int n = LoadStringW(hinst, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::u16string(text, static_cast<std::size_t>(n)) : std::u16string();
}

void ToInfo(const Tool& t, TTTOOLINFOW& info, bool withText)
{
    info.uFlags = t.flags;
    info.hwnd = t.hwnd;
    info.uId = t.id;
    info.rect = t.rect;
    info.hinst = t.hinst;
    info.lParam = t.param;
    if (!withText)
        return;
    if (t.callback)
        info.lpszText = LPSTR_TEXTCALLBACKW;
    else if (t.resourceId)
        info.lpszText = MAKEINTRESOURCEW(t.resourceId);
}

// The text to show: the tool's own, its resource string, or the answer to TTN_GETDISPINFO.
std::u16string ToolTextOf(HWND tip, const Tool& t)
{
    if (t.resourceId)
        return ResourceText(t.hinst, t.resourceId);
    if (!t.callback)
        return t.text;
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{tip, t.id, TTN_GETDISPINFOW};
    info.uFlags = t.flags;
    info.lParam = t.param;
    if (t.hwnd)
        SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW)
    {
        if (IS_INTRESOURCE(info.lpszText))
            return info.hinst ? ResourceText(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)))
                              : std::u16string();
        return info.lpszText;
    }
    info.szText[79] = 0;
    return info.szText;
}

void Notify(HWND tip, const Tool& t, UINT code)
{
    NMHDR hdr{tip, t.id, code};
    if (t.hwnd)
        SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
}

UINT TextFormat(HWND tip, const TipState& s)
{
    UINT f = DT_EXPANDTABS | (s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
    if (StyleOf(tip) & TTS_NOPREFIX)
        f |= DT_NOPREFIX;
    return f;
}

SIZE TipSize(HWND tip, const TipState& s, const std::u16string& text)
{
    HDC hdc = GetDC(tip);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    RECT r{0, 0, s.maxWidth >= 0 ? std::max(1, s.maxWidth) : 4000, 0};
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(tip, s) | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(tip, hdc);
    return SIZE{r.right - r.left + 8, r.bottom - r.top + 6};
}

void Pop(HWND tip, TipState& s)
{
    KillTimer(tip, kAutoPopTimer);
    KillTimer(tip, kInitialTimer);
    if (!s.shown)
        return;
    s.shown = false;
    s.suppressed = true;
    ShowWindow(tip, SW_HIDE);
    if (s.current >= 0 && s.current < static_cast<int>(s.tools.size()))
        Notify(tip, s.tools[static_cast<std::size_t>(s.current)], TTN_POP);
}

void Show(HWND tip, int index)
{
    auto* s = StatesOf<TipState>().Find(tip);
    if (!s || index < 0 || index >= static_cast<int>(s->tools.size()) || !s->active)
        return;
    Tool tool = s->tools[static_cast<std::size_t>(index)];
    std::u16string text = ToolTextOf(tip, tool);
    if (!(s = StatesOf<TipState>().Find(tip)) || text.empty())
        return;
    s->current = index;
    s->shownText = text;
    SetWindowTextW(tip, text.c_str());
    SIZE size = TipSize(tip, *s, text);
    POINT at{s->pointer.x, s->pointer.y + 20};
    if (tool.flags & TTF_TRACK)
        at = s->trackPos;
    else if (tool.flags & TTF_CENTERTIP)
    {
        RECT r = tool.rect;
        if (tool.flags & TTF_IDISHWND)
            GetWindowRect(reinterpret_cast<HWND>(tool.id), &r);
        else
            MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        at = POINT{(r.left + r.right - size.cx) / 2, r.bottom + 2};
    }
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    s->shown = true;
    s->suppressed = false;
    // TTN_SHOW: a nonzero answer means the owner has placed the tip itself.
    Notify(tip, tool, TTN_SHOW);
    if (!(s = StatesOf<TipState>().Find(tip)))
        return;
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    InvalidateRect(tip, nullptr, TRUE);
    if (!(tool.flags & TTF_TRACK))
        SetTimer(tip, kAutoPopTimer, static_cast<UINT>(Delay(*s, TTDT_AUTOPOP)), nullptr);
}

void PointerAt(HWND tip, TipState& s, HWND over, POINT client)
{
    POINT screen = client;
    ClientToScreen(over, &screen);
    s.pointer = screen;
    if (s.tracking)
        return;
    int tool = ToolAt(s, over, client);
    if (tool == s.current)
        return;
    bool wasShown = s.shown;
    if (wasShown)
        Pop(tip, s);
    s.current = tool;
    s.suppressed = false;
    KillTimer(tip, kInitialTimer);
    if (tool >= 0 && s.active)
        SetTimer(tip, kInitialTimer, static_cast<UINT>(Delay(s, wasShown ? TTDT_RESHOW : TTDT_INITIAL)),
                 nullptr);
}

void Relay(HWND tip, const MSG& m)
{
    auto* s = StatesOf<TipState>().Find(tip);
    if (!s || !m.hwnd)
        return;
    switch (m.message)
    {
    case WM_MOUSEMOVE: PointerAt(tip, *s, m.hwnd, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)}); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // A click ends the tip; it comes back only on another tool.
        KillTimer(tip, kInitialTimer);
        Pop(tip, *s);
        s->suppressed = true;
        break;
    case WM_MOUSELEAVE:
        if (s->current >= 0)
        {
            Pop(tip, *s);
            s->current = -1;
        }
        break;
    default: break;
    }
}

// Tools added with TTF_SUBCLASS: their window's messages reach the tips that hold them.
struct Subclass
{
    WNDPROC old = nullptr;
    std::set<HWND> tips;
};
std::map<HWND, Subclass>& Subclassed()
{
    static std::map<HWND, Subclass> map;
    return map;
}

LRESULT ToolWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = Subclassed().find(hwnd);
    if (it == Subclassed().end())
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    WNDPROC old = it->second.old;
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE)
    {
        MSG m{hwnd, msg, wParam, lParam, 0, {}};
        std::set<HWND> tips = it->second.tips;
        for (HWND tip : tips)
            Relay(tip, m);
    }
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        Subclassed().erase(hwnd);
    }
    return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

void Hook(HWND tip, HWND tool)
{
    if (!tool || !IsWindow(tool))
        return;
    auto& entry = Subclassed()[tool];
    if (!entry.old)
        entry.old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolWindowProc)));
    entry.tips.insert(tip);
}

void Unhook(HWND tip, HWND tool)
{
    auto it = Subclassed().find(tool);
    if (it == Subclassed().end())
        return;
    it->second.tips.erase(tip);
    // Put the old procedure back only when nobody has subclassed the window since.
    if (it->second.tips.empty() &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tool, GWLP_WNDPROC)) == &ToolWindowProc)
    {
        SetWindowLongPtrW(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
        Subclassed().erase(it);
    }
}

HWND SubclassTarget(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

void PaintTip(HWND tip, HDC hdc, TipState* s)
{
    RECT c;
    GetClientRect(tip, &c);
    HBRUSH back = CreateSolidBrush(s->back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s->back);
    FillRect(hdc, &c, back);
    DeleteObject(back);
    FrameRect(hdc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, s->textColour == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s->textColour);
    RECT t = c;
    InflateRect(&t, -4, -3);
    DrawTextW(hdc, s->shownText.c_str(), static_cast<int>(s->shownText.size()), &t, TextFormat(tip, *s));
    SelectObject(hdc, old);
}

// TTM_GETTEXTW without a buffer size: the size callers have always passed.
constexpr std::size_t kDefaultTextRoom = 80;

Tool* ToolAtIndex(TipState& s, int index)
{
    return index >= 0 && index < static_cast<int>(s.tools.size()) ? &s.tools[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

// --- Timers ------------------------------------------------------------------

// The initial delay ends: the tip shows for the tool under the pointer. The
// auto-pop delay ends: it goes.
LRESULT OnTimer(HWND hwnd, TipState& s, UINT_PTR timer)
{
    if (timer == kInitialTimer)
    {
        KillTimer(hwnd, kInitialTimer);
        if (s.current >= 0 && !s.suppressed && !s.shown)
            Show(hwnd, s.current);
    }
    else if (timer == kAutoPopTimer)
        Pop(hwnd, s);
    return 0;
}

// --- Tools -------------------------------------------------------------------

LRESULT OnAddTool(HWND hwnd, TipState& s, const TTTOOLINFOW* info)
{
    if (!info || FindTool(s, info) >= 0)
        return FALSE;
    Tool t;
    t.flags = info->uFlags;
    t.hwnd = info->hwnd;
    t.id = info->uId;
    t.rect = info->rect;
    t.hinst = info->hinst;
    t.param = info->lParam;
    SetText(t, info->lpszText, info->hinst);
    s.tools.push_back(t);
    if (t.flags & TTF_SUBCLASS)
        Hook(hwnd, SubclassTarget(t));
    return TRUE;
}

// A tool's window is let go when no other subclassing tool of the tip names it.
LRESULT OnDelTool(HWND hwnd, TipState& s, const TTTOOLINFOW* info)
{
    int at = FindTool(s, info);
    if (at < 0)
        return 0;
    if (at == s.current)
    {
        Pop(hwnd, s);
        s.current = -1;
    }
    else if (s.current > at)
        --s.current;
    Tool gone = s.tools[static_cast<std::size_t>(at)];
    s.tools.erase(s.tools.begin() + at);
    if (gone.flags & TTF_SUBCLASS)
    {
        HWND target = SubclassTarget(gone);
        bool stillUsed = std::any_of(s.tools.begin(), s.tools.end(),
                                     [&](const Tool& t)
                                     { return (t.flags & TTF_SUBCLASS) && SubclassTarget(t) == target; });
        if (!stillUsed)
            Unhook(hwnd, target);
    }
    return 0;
}

LRESULT OnNewToolRect(TipState& s, const TTTOOLINFOW* info)
{
    if (Tool* t = ToolAtIndex(s, FindTool(s, info)))
        t->rect = info->rect;
    return 0;
}

// TTM_GETTOOLINFOW (the tool named), TTM_ENUMTOOLSW (by index) and
// TTM_GETCURRENTTOOLW (the one shown).
LRESULT OnGetToolInfo(TipState& s, UINT msg, WPARAM index, TTTOOLINFOW* info)
{
    int at = -1;
    if (msg == TTM_GETTOOLINFOW)
        at = FindTool(s, info);
    else if (msg == TTM_ENUMTOOLSW)
        at = static_cast<int>(index);
    else if (s.shown)
        at = s.current;
    Tool* t = ToolAtIndex(s, at);
    if (!t)
        return FALSE;
    if (info)
        ToInfo(*t, *info, true);
    return TRUE;
}

LRESULT OnSetToolInfo(TipState& s, const TTTOOLINFOW* info)
{
    Tool* t = ToolAtIndex(s, FindTool(s, info));
    if (!t)
        return 0;
    t->flags = info->uFlags;
    t->rect = info->rect;
    t->param = info->lParam;
    SetText(*t, info->lpszText, info->hinst);
    return 0;
}

// A new text for the tool shown shows at once.
LRESULT OnUpdateTipText(HWND hwnd, TipState& s, const TTTOOLINFOW* info)
{
    int at = FindTool(s, info);
    Tool* t = ToolAtIndex(s, at);
    if (!t)
        return 0;
    SetText(*t, info->lpszText, info->hinst);
    if (s.shown && at == s.current)
        Show(hwnd, at);
    return 0;
}

// The tool's own text (a resource string or the text given; a callback
// text is not asked for), cut to the buffer's size in wParam.
LRESULT OnGetText(TipState& s, WPARAM room, TTTOOLINFOW* info)
{
    Tool* t = ToolAtIndex(s, FindTool(s, info));
    if (!t || !info->lpszText)
        return 0;
    std::u16string text = t->resourceId ? ResourceText(t->hinst, t->resourceId) : t->text;
    std::size_t size = room ? std::min<std::size_t>(room, INT_MAX) : kDefaultTextRoom;
    return static_cast<LRESULT>(CopyTextOut(text, info->lpszText, static_cast<int>(size)));
}

LRESULT OnHitTest(TipState& s, TTHITTESTINFOW* hit)
{
    Tool* t = hit ? ToolAtIndex(s, ToolAt(s, hit->hwnd, hit->pt)) : nullptr;
    if (!t)
        return FALSE;
    ToInfo(*t, hit->ti, true);
    return TRUE;
}

// --- Showing -----------------------------------------------------------------

LRESULT OnActivate(HWND hwnd, TipState& s, bool active)
{
    s.active = active;
    if (!active)
        Pop(hwnd, s);
    return 0;
}

// Shows the tip now: for the tool under the pointer where none is current.
LRESULT OnPopup(HWND hwnd, TipState& s)
{
    int at = s.current;
    if (at < 0)
    {
        POINT p;
        GetCursorPos(&p);
        HWND over = WindowFromPoint(p);
        s.pointer = p;
        ScreenToClient(over, &p);
        at = ToolAt(s, over, p);
    }
    if (at >= 0)
        Show(hwnd, at);
    return 0;
}

LRESULT OnUpdate(HWND hwnd, TipState& s)
{
    if (s.shown && s.current >= 0)
        Show(hwnd, s.current);
    return 0;
}

// Tracking tips show for TTF_TRACK tools only, where TTM_TRACKPOSITION puts them.
LRESULT OnTrackActivate(HWND hwnd, TipState& s, bool on, const TTTOOLINFOW* info)
{
    int at = FindTool(s, info);
    if (!on)
    {
        s.tracking = false;
        Pop(hwnd, s);
        return 0;
    }
    Tool* t = ToolAtIndex(s, at);
    if (!t || !(t->flags & TTF_TRACK))
        return 0;
    s.tracking = true;
    Show(hwnd, at);
    return 0;
}

LRESULT OnTrackPosition(HWND hwnd, TipState& s, POINT at)
{
    s.trackPos = at;
    if (s.tracking && s.shown)
        SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// --- Delays, width, colours --------------------------------------------------

// TTDT_AUTOMATIC sets the base the others follow; a negative time restores
// the default.
LRESULT OnSetDelayTime(TipState& s, WPARAM which, LPARAM lParam)
{
    int ms = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
    if (which == TTDT_AUTOMATIC)
    {
        s.automatic = ms;
        s.delays[TTDT_RESHOW] = s.delays[TTDT_AUTOPOP] = s.delays[TTDT_INITIAL] = 0;
    }
    else if (which <= TTDT_INITIAL)
        s.delays[which] = ms;
    return 0;
}

COLORREF ColourOr(COLORREF colour, int fallback)
{
    return colour == CLR_DEFAULT ? GetSysColor(fallback) : colour;
}

LRESULT ToolTipMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TipState* s)
{
    auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam); // the tool most messages name
    switch (msg)
    {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, false);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER: return OnTimer(hwnd, *s, wParam);
    case TTM_ADDTOOLW: return OnAddTool(hwnd, *s, info);
    case TTM_DELTOOLW: return OnDelTool(hwnd, *s, info);
    case TTM_NEWTOOLRECTW: return OnNewToolRect(*s, info);
    case TTM_GETTOOLINFOW:
    case TTM_ENUMTOOLSW:
    case TTM_GETCURRENTTOOLW: return OnGetToolInfo(*s, msg, wParam, info);
    case TTM_SETTOOLINFOW: return OnSetToolInfo(*s, info);
    case TTM_UPDATETIPTEXTW: return OnUpdateTipText(hwnd, *s, info);
    case TTM_GETTEXTW: return OnGetText(*s, wParam, info);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_HITTESTW: return OnHitTest(*s, reinterpret_cast<TTHITTESTINFOW*>(lParam));
    case TTM_RELAYEVENT:
        if (lParam)
            Relay(hwnd, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ACTIVATE: return OnActivate(hwnd, *s, wParam != 0);
    case TTM_POP: Pop(hwnd, *s); return 0;
    case TTM_POPUP: return OnPopup(hwnd, *s);
    case TTM_UPDATE: return OnUpdate(hwnd, *s);
    case TTM_TRACKACTIVATE: return OnTrackActivate(hwnd, *s, wParam != 0, info);
    case TTM_TRACKPOSITION:
        return OnTrackPosition(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case TTM_SETDELAYTIME: return OnSetDelayTime(*s, wParam, lParam);
    case TTM_GETDELAYTIME: return wParam <= TTDT_INITIAL ? Delay(*s, static_cast<int>(wParam)) : 0;
    case TTM_SETMAXTIPWIDTH: return Exchange(s->maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETTIPBKCOLOR: s->back = static_cast<COLORREF>(wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: s->textColour = static_cast<COLORREF>(wParam); return 0;
    case TTM_GETTIPBKCOLOR: return static_cast<LRESULT>(ColourOr(s->back, COLOR_INFOBK));
    case TTM_GETTIPTEXTCOLOR: return static_cast<LRESULT>(ColourOr(s->textColour, COLOR_INFOTEXT));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The subclassed tool windows let go of the tip before its state is dropped.
    if (msg == WM_NCDESTROY)
        if (TipState* s = StatesOf<TipState>().Find(hwnd))
            for (const Tool& t : s->tools)
                if (t.flags & TTF_SUBCLASS)
                    Unhook(hwnd, SubclassTarget(t));
    return ControlProc(StatesOf<TipState>(), hwnd, msg, wParam, lParam, PaintTip, ToolTipMessage);
}
} // namespace

void RegisterToolTip() { RegisterControlClass(TOOLTIPS_CLASSW, ToolTipProc, CS_SAVEBITS); }
} // namespace win::controls
