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

StateTable<TabState>& States()
{
    static StateTable<TabState> table;
    return table;
}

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
    auto* again = States().Find(hwnd);
    if (refused || !again)
        return;
    again->current = index;
    again->focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TCN_SELCHANGE);
}

void Paint(HWND hwnd, HDC hdc, TabState* s)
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

LRESULT TabMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TabState* s)
{
    int count = static_cast<int>(s->items.size());
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return FocusChanged(hwnd, msg, s->focused);
    case WM_KEYDOWN:
    {
        NMTCKEYDOWN key{NotifyHeader(hwnd, TCN_KEYDOWN), static_cast<WORD>(wParam),
                        static_cast<UINT>(HIWORD(lParam))};
        SendNotify(hwnd, key.hdr);
        if (!States().Find(hwnd))
            return 0;
        if (wParam == VK_LEFT || wParam == VK_UP)
            Choose(hwnd, *s, s->current - 1);
        else if (wParam == VK_RIGHT || wParam == VK_DOWN)
            Choose(hwnd, *s, s->current + 1);
        else if (wParam == VK_HOME)
            Choose(hwnd, *s, 0);
        else if (wParam == VK_END)
            Choose(hwnd, *s, count - 1);
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        auto rects = TabRects(hwnd, *s);
        for (int i = 0; i < count; ++i)
            if (PtInRect(&rects[static_cast<std::size_t>(i)], p))
            {
                if (!(StyleOf(hwnd) & TCS_FOCUSNEVER))
                    SetFocus(hwnd);
                Notify(hwnd, NM_CLICK);
                if (auto* again = States().Find(hwnd))
                    Choose(hwnd, *again, i);
                break;
            }
        return 0;
    }
    case WM_RBUTTONUP: Notify(hwnd, NM_RCLICK); return 0;
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW:
    {
        if (!lParam)
            return -1;
        int at = std::clamp(static_cast<int>(wParam), 0, count);
        TabItem item;
        CopyIn(*reinterpret_cast<const TCITEMW*>(lParam), item);
        s->items.insert(s->items.begin() + at, item);
        if (s->current >= at)
            ++s->current;
        if (s->focus >= at)
            ++s->focus;
        // The first tab becomes the current one.
        if (s->current < 0 && s->items.size() == 1)
            s->current = s->focus = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM:
    {
        int at = static_cast<int>(wParam);
        if (at < 0 || at >= count)
            return FALSE;
        s->items.erase(s->items.begin() + at);
        IndexAfterErase(s->current, at);
        if (s->focus >= at)
            s->focus = s->current;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->current = s->focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMW:
    case TCM_SETITEMW:
    {
        int at = static_cast<int>(wParam);
        if (at < 0 || at >= count || !lParam)
            return FALSE;
        if (msg == TCM_GETITEMW)
            CopyOut(s->items[static_cast<std::size_t>(at)], *reinterpret_cast<TCITEMW*>(lParam));
        else
        {
            CopyIn(*reinterpret_cast<const TCITEMW*>(lParam), s->items[static_cast<std::size_t>(at)]);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    }
    case TCM_GETCURSEL: return s->current;
    case TCM_SETCURSEL:
    {
        int old = s->current;
        int at = static_cast<int>(wParam);
        if (at < -1 || at >= count)
            return -1;
        s->current = s->focus = at;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
    {
        int at = static_cast<int>(wParam);
        if (at >= 0 && at < count)
        {
            if (StyleOf(hwnd) & TCS_BUTTONS)
                s->focus = at;
            else
                Choose(hwnd, *s, at);
        }
        return 0;
    }
    case TCM_GETITEMRECT:
    {
        int at = static_cast<int>(wParam);
        if (at < 0 || at >= count || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRects(hwnd, *s)[static_cast<std::size_t>(at)];
        return TRUE;
    }
    case TCM_HITTEST:
    {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        auto rects = TabRects(hwnd, *s);
        for (int i = 0; i < count; ++i)
            if (PtInRect(&rects[static_cast<std::size_t>(i)], info->pt))
            {
                info->flags = TCHT_ONITEMLABEL;
                return i;
            }
        info->flags = TCHT_NOWHERE;
        return -1;
    }
    case TCM_ADJUSTRECT:
    {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        int h = TabHeight(hwnd, *s) + 2;
        // The page area: inside the raised frame, below (or above) the tabs.
        if (wParam)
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
    case TCM_SETITEMSIZE:
    {
        LRESULT old = MAKELONG(s->fixed.cx, s->fixed.cy);
        s->fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_SETPADDING: s->padding = SIZE{LOWORD(lParam), HIWORD(lParam)}; return 0;
    case TCM_SETMINTABWIDTH:
    {
        int old = s->minWidth;
        s->minWidth = static_cast<int>(lParam);
        return old;
    }
    case TCM_GETROWCOUNT: return count ? 1 : 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST:
    {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tooltips);
    case TCM_SETTOOLTIPS: s->tooltips = reinterpret_cast<HWND>(wParam); return 0;
    case TCM_HIGHLIGHTITEM:
    {
        int at = static_cast<int>(wParam);
        if (at < 0 || at >= count)
            return FALSE;
        auto& st = s->items[static_cast<std::size_t>(at)].state;
        st = LOWORD(lParam) ? (st | TCIS_HIGHLIGHTED) : (st & ~TCIS_HIGHLIGHTED);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DESELECTALL:
        for (auto& item : s->items)
            item.state &= ~TCIS_BUTTONPRESSED;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterTab()
{
    RegisterControlClass(WC_TABCONTROLW, ControlWindowProc<States, Paint, TabMessage>,
                         CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
} // namespace win::controls
