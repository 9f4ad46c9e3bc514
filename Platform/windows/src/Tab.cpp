// The tab control ("SysTabControl32"): one row of tabs with texts and item
// data, a current tab chosen by click or arrow keys with TCN_SELCHANGING /
// TCN_SELCHANGE to the parent, and the display area below the tabs.

#include "Platform/windows/CommonControls.h"

#include "ControlSupport.h"

#include <algorithm>
#include <vector>

namespace win::controls
{
namespace
{
struct TabItem
{
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct TabState
{
    std::vector<TabItem> items;
    int current = -1;
    int focus = -1;
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    HWND tooltips = nullptr;
    SIZE fixed{0, 0}; // TCM_SETITEMSIZE
    SIZE padding{6, 3};
    int minWidth = -1;
    bool focused = false;
};

int TextWidth(HWND hwnd, const TabState& s, const std::u16string& text)
{
    return FontTextWidth(hwnd, s.font, text);
}

int TabHeight(HWND hwnd, const TabState& s)
{
    if (s.fixed.cy > 0)
        return s.fixed.cy;
    return FontLineHeight(hwnd, s.font) + 2 * s.padding.cy + 2;
}

bool Bottom(HWND hwnd) { return (StyleOf(hwnd) & TCS_BOTTOM) != 0; }

// The rectangle of each tab, unselected (the current tab is drawn 2 pixels larger).
std::vector<RECT> TabRects(HWND hwnd, const TabState& s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    int h = TabHeight(hwnd, s);
    int top = Bottom(hwnd) ? c.bottom - h - 2 : 2;
    std::vector<RECT> rects;
    int widest = 0;
    if (StyleOf(hwnd) & TCS_FIXEDWIDTH)
        for (const auto& item : s.items)
            widest = std::max(widest, TextWidth(hwnd, s, item.text) + 2 * s.padding.cx);
    int x = 2;
    for (const auto& item : s.items)
    {
        int w = s.fixed.cx > 0 && (StyleOf(hwnd) & TCS_FIXEDWIDTH) ? s.fixed.cx
                : widest > 0                                       ? widest
                                                                   : TextWidth(hwnd, s, item.text) + 2 * s.padding.cx;
        if (s.minWidth > 0)
            w = std::max(w, s.minWidth);
        rects.push_back(RECT{x, top, x + w, top + h});
        x += w;
    }
    return rects;
}

void Notify(HWND hwnd, UINT code, LRESULT* result = nullptr)
{
    LRESULT r = NotifyCode(hwnd, code);
    if (result)
        *result = r;
}

// Selection by the user: the parent may refuse it.
void Choose(HWND hwnd, TabState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.current)
        return;
    LRESULT refused = 0;
    Notify(hwnd, TCN_SELCHANGING, &refused);
    auto* again = StatesOf<TabState>().Find(hwnd);
    if (refused || !again)
        return;
    again->current = index;
    again->focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TCN_SELCHANGE);
}

void PaintTabs(HWND hwnd, HDC hdc, TabState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &c, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    auto rects = TabRects(hwnd, *s);
    int h = TabHeight(hwnd, *s);
    bool bottom = Bottom(hwnd);
    bool buttons = (StyleOf(hwnd) & TCS_BUTTONS) != 0;
    if (!buttons)
    {
        RECT page = c;
        if (bottom)
            page.bottom -= h + 2;
        else
            page.top += h + 2;
        DrawEdge(hdc, &page, EDGE_RAISED, BF_RECT);
    }
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        RECT r = rects[i];
        bool current = static_cast<int>(i) == s->current;
        if (current && !buttons)
        {
            // The current tab stands out and joins the page below it.
            InflateRect(&r, 2, 0);
            if (bottom)
                r.bottom += 2;
            else
            {
                r.top -= 2;
                r.bottom += 1;
            }
        }
        FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
        UINT sides = buttons ? BF_RECT : bottom ? (BF_LEFT | BF_RIGHT | BF_BOTTOM) : (BF_LEFT | BF_RIGHT | BF_TOP);
        RECT e = r;
        DrawEdge(hdc, &e, buttons && current ? EDGE_SUNKEN : EDGE_RAISED, sides);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT t = r;
        DrawTextW(hdc, s->items[i].text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (current && s->focused && static_cast<int>(i) == s->focus)
        {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(hdc, &f);
        }
    }
    SelectObject(hdc, oldFont);
}

void CopyOut(const TabItem& item, TCITEMW& out)
{
    if (out.mask & TCIF_TEXT)
        CopyTextOut(item.text, out.pszText, out.cchTextMax);
    if (out.mask & TCIF_IMAGE)
        out.iImage = item.image;
    if (out.mask & TCIF_PARAM)
        out.lParam = item.param;
    if (out.mask & TCIF_STATE)
        out.dwState = item.state & out.dwStateMask;
}

void CopyIn(const TCITEMW& in, TabItem& item)
{
    if ((in.mask & TCIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

int TabCount(const TabState& s) { return static_cast<int>(s.items.size()); }

TabItem* TabAtIndex(TabState& s, int index)
{
    return index >= 0 && index < TabCount(s) ? &s.items[static_cast<std::size_t>(index)] : nullptr;
}

// The tab under a point, -1 for none.
int TabAt(HWND hwnd, const TabState& s, POINT p)
{
    auto rects = TabRects(hwnd, s);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return static_cast<int>(i);
    return -1;
}

// --- Keys and mouse ----------------------------------------------------------

// The parent hears of every key first (TCN_KEYDOWN); the arrows, Home and
// End then choose a tab.
LRESULT OnKeyDown(HWND hwnd, TabState* s, WPARAM key, LPARAM lParam)
{
    NMTCKEYDOWN nm{NotifyHeader(hwnd, TCN_KEYDOWN), static_cast<WORD>(key),
                   static_cast<UINT>(HIWORD(lParam))};
    SendNotify(hwnd, nm.hdr);
    if (!(s = StatesOf<TabState>().Find(hwnd)))
        return 0;
    if (key == VK_LEFT || key == VK_UP)
        Choose(hwnd, *s, s->current - 1);
    else if (key == VK_RIGHT || key == VK_DOWN)
        Choose(hwnd, *s, s->current + 1);
    else if (key == VK_HOME)
        Choose(hwnd, *s, 0);
    else if (key == VK_END)
        Choose(hwnd, *s, TabCount(*s) - 1);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, const TabState& s, POINT p)
{
    int hit = TabAt(hwnd, s, p);
    if (hit < 0)
        return 0;
    if (!(StyleOf(hwnd) & TCS_FOCUSNEVER))
        SetFocus(hwnd);
    Notify(hwnd, NM_CLICK);
    if (auto* again = StatesOf<TabState>().Find(hwnd))
        Choose(hwnd, *again, hit);
    return 0;
}

// --- Tabs --------------------------------------------------------------------

LRESULT OnInsertItem(HWND hwnd, TabState& s, int at, const TCITEMW* in)
{
    if (!in)
        return -1;
    at = std::clamp(at, 0, TabCount(s));
    TabItem item;
    CopyIn(*in, item);
    s.items.insert(s.items.begin() + at, item);
    if (s.current >= at)
        ++s.current;
    if (s.focus >= at)
        ++s.focus;
    // The first tab becomes the current one.
    if (s.current < 0 && s.items.size() == 1)
        s.current = s.focus = 0;
    return Redraw(hwnd, at);
}

LRESULT OnDeleteItem(HWND hwnd, TabState& s, int at)
{
    if (!TabAtIndex(s, at))
        return FALSE;
    s.items.erase(s.items.begin() + at);
    IndexAfterErase(s.current, at);
    if (s.focus >= at)
        s.focus = s.current;
    return Redraw(hwnd, TRUE);
}

LRESULT OnDeleteAllItems(HWND hwnd, TabState& s)
{
    s.items.clear();
    s.current = s.focus = -1;
    return Redraw(hwnd, TRUE);
}

LRESULT OnGetItem(TabState& s, int at, TCITEMW* out)
{
    TabItem* item = TabAtIndex(s, at);
    if (!item || !out)
        return FALSE;
    CopyOut(*item, *out);
    return TRUE;
}

LRESULT OnSetItem(HWND hwnd, TabState& s, int at, const TCITEMW* in)
{
    TabItem* item = TabAtIndex(s, at);
    if (!item || !in)
        return FALSE;
    CopyIn(*in, *item);
    return Redraw(hwnd, TRUE);
}

LRESULT OnHighlightItem(HWND hwnd, TabState& s, int at, bool on)
{
    TabItem* item = TabAtIndex(s, at);
    if (!item)
        return FALSE;
    item->state = on ? (item->state | TCIS_HIGHLIGHTED) : (item->state & ~TCIS_HIGHLIGHTED);
    return Redraw(hwnd, TRUE);
}

LRESULT OnDeselectAll(HWND hwnd, TabState& s)
{
    for (auto& item : s.items)
        item.state &= ~TCIS_BUTTONPRESSED;
    return Redraw(hwnd, 0);
}

// --- Selection and focus -----------------------------------------------------

// Set by the program: no notifications; -1 leaves no tab current.
LRESULT OnSetCurSel(HWND hwnd, TabState& s, int at)
{
    int old = s.current;
    if (at < -1 || at >= TabCount(s))
        return -1;
    s.current = s.focus = at;
    return Redraw(hwnd, old);
}

// Buttons take the focus alone; tabs are chosen with it.
LRESULT OnSetCurFocus(HWND hwnd, TabState& s, int at)
{
    if (!TabAtIndex(s, at))
        return 0;
    if (StyleOf(hwnd) & TCS_BUTTONS)
        s.focus = at;
    else
        Choose(hwnd, s, at);
    return 0;
}

// --- Geometry ----------------------------------------------------------------

LRESULT OnGetItemRect(HWND hwnd, TabState& s, int at, RECT* out)
{
    if (!TabAtIndex(s, at) || !out)
        return FALSE;
    *out = TabRects(hwnd, s)[static_cast<std::size_t>(at)];
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, const TabState& s, TCHITTESTINFO* info)
{
    if (!info)
        return -1;
    int hit = TabAt(hwnd, s, info->pt);
    info->flags = hit >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
    return hit;
}

// The page area lies inside the raised frame, below (or above) the tabs.
// `larger` turns a page rectangle into the window's, else the window's into
// the page's.
LRESULT OnAdjustRect(HWND hwnd, const TabState& s, bool larger, RECT* r)
{
    if (!r)
        return 0;
    int h = TabHeight(hwnd, s) + 2;
    if (larger)
    {
        InflateRect(r, 2, 2);
        if (Bottom(hwnd))
            r->bottom += h;
        else
            r->top -= h;
    }
    else
    {
        if (Bottom(hwnd))
            r->bottom -= h;
        else
            r->top += h;
        InflateRect(r, -2, -2);
    }
    return 0;
}

LRESULT OnSetItemSize(HWND hwnd, TabState& s, LPARAM size)
{
    LRESULT old = MAKELONG(s.fixed.cx, s.fixed.cy);
    s.fixed = SIZE{LOWORD(size), HIWORD(size)};
    return Redraw(hwnd, old);
}

LRESULT TabMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TabState* s)
{
    int index = static_cast<int>(wParam); // the tab most messages name
    auto* item = reinterpret_cast<TCITEMW*>(lParam);
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return FocusChanged(hwnd, msg, s->focused);
    case WM_KEYDOWN: return OnKeyDown(hwnd, s, wParam, lParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_RBUTTONUP: Notify(hwnd, NM_RCLICK); return 0;
    case TCM_GETITEMCOUNT: return TabCount(*s);
    case TCM_INSERTITEMW: return OnInsertItem(hwnd, *s, index, item);
    case TCM_DELETEITEM: return OnDeleteItem(hwnd, *s, index);
    case TCM_DELETEALLITEMS: return OnDeleteAllItems(hwnd, *s);
    case TCM_GETITEMW: return OnGetItem(*s, index, item);
    case TCM_SETITEMW: return OnSetItem(hwnd, *s, index, item);
    case TCM_GETCURSEL: return s->current;
    case TCM_SETCURSEL: return OnSetCurSel(hwnd, *s, index);
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS: return OnSetCurFocus(hwnd, *s, index);
    case TCM_GETITEMRECT: return OnGetItemRect(hwnd, *s, index, reinterpret_cast<RECT*>(lParam));
    case TCM_HITTEST: return OnHitTest(hwnd, *s, reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_ADJUSTRECT: return OnAdjustRect(hwnd, *s, wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TCM_SETITEMSIZE: return OnSetItemSize(hwnd, *s, lParam);
    case TCM_SETPADDING: s->padding = SIZE{LOWORD(lParam), HIWORD(lParam)}; return 0;
    case TCM_SETMINTABWIDTH: return Exchange(s->minWidth, static_cast<int>(lParam));
    case TCM_GETROWCOUNT: return s->items.empty() ? 0 : 1; // one row of tabs
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: return Exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam));
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tooltips);
    case TCM_SETTOOLTIPS: s->tooltips = reinterpret_cast<HWND>(wParam); return 0;
    case TCM_HIGHLIGHTITEM: return OnHighlightItem(hwnd, *s, index, LOWORD(lParam) != 0);
    case TCM_DESELECTALL: return OnDeselectAll(hwnd, *s);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterTab()
{
    RegisterControlClass(WC_TABCONTROLW, ControlWindowProc<StatesOf<TabState>, PaintTabs, TabMessage>,
                         CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
} // namespace win::controls
