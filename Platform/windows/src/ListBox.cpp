// The "ListBox" class: single, multiple and extended selection, sorted
// lists, item data, owner-drawn fixed-height items and the LBN_*
// notifications of LBS_NOTIFY.

#include "ItemList.h"

#include <algorithm>

namespace win::controls
{
namespace
{
struct ListBoxState
{
    ItemList items;
    int current = -1; // single selection, or the caret of a multiple-selection box
    int top = 0;
    int anchor = -1;
    int itemHeight = 0;
    HFONT font = nullptr;
    bool focused = false;
};

StateTable<ListBoxState>& States()
{
    static StateTable<ListBoxState> table;
    return table;
}

bool Multiple(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }

int FontHeight(HWND hwnd, HFONT font)
{
    return std::max(1, FontLineHeight(hwnd, font));
}

int ItemHeight(HWND hwnd, ListBoxState& s)
{
    if (s.itemHeight <= 0)
        s.itemHeight = FontHeight(hwnd, s.font);
    return s.itemHeight;
}

void PaintItem(HWND hwnd, ListBoxState& s, HDC hdc, int index, UINT action)
{
    DWORD style = StyleOf(hwnd);
    int h = ItemHeight(hwnd, s);
    RECT client;
    GetClientRect(hwnd, &client);
    RECT r{0, (index - s.top) * h, client.right, (index - s.top + 1) * h};
    auto& item = s.items.At(index);
    bool selected = Multiple(style) ? item.selected : index == s.current;
    bool focus = s.focused && index == s.current;
    if (OwnerDraw(style))
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(ControlId(hwnd));
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = action;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = r;
        dis.itemData = item.data;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (selected)
    {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT t = r;
    t.left += 2;
    DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | ((style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focus)
        DrawFocusRect(hdc, &r);
}

void Paint(HWND hwnd, HDC hdc, ListBoxState* s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORLISTBOX);
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    int h = ItemHeight(hwnd, *s);
    for (int i = s->top; i < s->items.Count() && (i - s->top) * h < client.bottom; ++i)
        PaintItem(hwnd, *s, hdc, i, ODA_DRAWENTIRE);
    SelectObject(hdc, old);
}

// Makes `index` the selection (single) or the caret (multiple), keeping it in view.
void SetCurrent(HWND hwnd, ListBoxState& s, int index)
{
    s.current = index;
    RECT client;
    GetClientRect(hwnd, &client);
    int visible = std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
    if (index >= 0 && index < s.top)
        s.top = index;
    else if (index >= s.top + visible)
        s.top = index - visible + 1;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// keys: MK_SHIFT extends an extended selection from its anchor, MK_CONTROL
// toggles one item in it.
void UserSelect(HWND hwnd, ListBoxState& s, int index, bool toggle, WPARAM keys = 0)
{
    DWORD style = StyleOf(hwnd);
    if (!s.items.Valid(index) || (style & LBS_NOSEL))
        return;
    if (style & LBS_MULTIPLESEL)
    {
        if (toggle)
            s.items.At(index).selected = !s.items.At(index).selected;
    }
    else if (style & LBS_EXTENDEDSEL)
    {
        if ((keys & MK_SHIFT) && s.items.Valid(s.anchor))
        {
            int from = std::min(s.anchor, index), to = std::max(s.anchor, index);
            for (int i = 0; i < s.items.Count(); ++i)
                s.items.At(i).selected = i >= from && i <= to;
        }
        else if (keys & MK_CONTROL)
        {
            s.items.At(index).selected = !s.items.At(index).selected;
            s.anchor = index;
        }
        else
        {
            for (int i = 0; i < s.items.Count(); ++i)
                s.items.At(i).selected = i == index;
            s.anchor = index;
        }
    }
    SetCurrent(hwnd, s, index);
    if (style & LBS_NOTIFY)
        NotifyParent(hwnd, LBN_SELCHANGE);
}

int AddOrInsert(HWND hwnd, ListBoxState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD style = StyleOf(hwnd);
    std::u16string text;
    if (HasStrings(style))
        text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    int at = msg == LB_ADDSTRING ? s.items.Add(text, (style & LBS_SORT) && HasStrings(style))
                                 : s.items.Insert(static_cast<int>(wParam), text);
    if (at < 0)
        return LB_ERR;
    if (!HasStrings(style))
        s.items.At(at).data = static_cast<ULONG_PTR>(lParam);
    if (s.current >= at && !Multiple(style))
        ++s.current;
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ListBoxState* s)
{
    DWORD style = StyleOf(hwnd);
    switch (msg)
    {
    case WM_CREATE:
        if (style & LBS_OWNERDRAWFIXED)
        {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(ControlId(hwnd)), 0, 0,
                                  static_cast<UINT>(FontHeight(hwnd, nullptr)), 0};
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            s->itemHeight = static_cast<int>(mis.itemHeight);
        }
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (!(style & LBS_OWNERDRAWFIXED))
            s->itemHeight = 0;
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        int index = s->top + GET_Y_LPARAM(lParam) / ItemHeight(hwnd, *s);
        UserSelect(hwnd, *s, index, true, wParam);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
    {
        int n = s->items.Count();
        int to = s->current;
        switch (wParam)
        {
        case VK_UP: to = std::max(0, s->current - 1); break;
        case VK_DOWN: to = std::min(n - 1, s->current + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_SPACE:
            if (style & LBS_MULTIPLESEL)
                UserSelect(hwnd, *s, s->current, true);
            return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        if (n > 0 && to != s->current)
            UserSelect(hwnd, *s, to, false);
        return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: return AddOrInsert(hwnd, *s, msg, wParam, lParam);
    case LB_DELETESTRING:
    {
        int index = static_cast<int>(wParam);
        if (!s->items.Valid(index))
            return LB_ERR;
        if (OwnerDraw(style))
        {
            DELETEITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(index), hwnd,
                                 s->items.At(index).data};
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        int left = s->items.Remove(index);
        if (s->current == index)
            s->current = Multiple(style) ? std::min(index, left - 1) : -1;
        else if (s->current > index)
            --s->current;
        s->top = std::min(s->top, std::max(0, left - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
        return left;
    }
    case LB_RESETCONTENT:
        s->items.Clear();
        s->current = -1;
        s->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT: return s->items.Count();
    case LB_GETTEXT: return s->items.CopyText(static_cast<int>(wParam), HasStrings(style), lParam);
    case LB_GETTEXTLEN: return s->items.TextLength(static_cast<int>(wParam), HasStrings(style));
    case LB_GETITEMDATA: return s->items.Data(static_cast<int>(wParam));
    case LB_SETITEMDATA: return s->items.SetData(static_cast<int>(wParam), lParam);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return s->items.FindFromMessage(static_cast<int>(wParam), lParam, HasStrings(style), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING:
    {
        if (Multiple(style))
            return LB_ERR;
        std::u16string text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        int found = s->items.Find(static_cast<int>(wParam), text, false);
        if (found >= 0)
            SetCurrent(hwnd, *s, found);
        return found;
    }
    case LB_SETCURSEL:
    {
        if (Multiple(style))
            return LB_ERR;
        int index = static_cast<int>(wParam);
        SetCurrent(hwnd, *s, s->items.Valid(index) ? index : -1);
        return s->items.Valid(index) ? index : LB_ERR;
    }
    case LB_GETCURSEL:
        if (Multiple(style))
            return s->current;
        return s->current;
    case LB_SETSEL:
    {
        if (!Multiple(style))
            return LB_ERR;
        int index = static_cast<int>(lParam);
        if (index == -1)
        {
            for (int i = 0; i < s->items.Count(); ++i)
                s->items.At(i).selected = wParam != 0;
        }
        else if (s->items.Valid(index))
        {
            s->items.At(index).selected = wParam != 0;
            s->current = index;
        }
        else
            return LB_ERR;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    }
    case LB_GETSEL:
    {
        int index = static_cast<int>(wParam);
        if (!s->items.Valid(index))
            return LB_ERR;
        return Multiple(style) ? (s->items.At(index).selected ? 1 : 0) : (index == s->current ? 1 : 0);
    }
    case LB_SELITEMRANGE:
    {
        if (!Multiple(style))
            return LB_ERR;
        int a = LOWORD(lParam), b = HIWORD(lParam);
        for (int i = std::min(a, b); i <= std::max(a, b) && i < s->items.Count(); ++i)
            s->items.At(i).selected = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    }
    case LB_GETSELCOUNT:
    {
        if (!Multiple(style))
            return LB_ERR;
        int n = 0;
        for (int i = 0; i < s->items.Count(); ++i)
            n += s->items.At(i).selected;
        return n;
    }
    case LB_GETSELITEMS:
    {
        if (!Multiple(style))
            return LB_ERR;
        int n = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        for (int i = 0; i < s->items.Count() && n < static_cast<int>(wParam); ++i)
            if (s->items.At(i).selected)
                out[n++] = i;
        return n;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
        if (!s->items.Valid(static_cast<int>(wParam)) && wParam != 0)
            return LB_ERR;
        s->top = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETCARETINDEX: return s->current;
    case LB_SETCARETINDEX:
        if (!s->items.Valid(static_cast<int>(wParam)))
            return LB_ERR;
        SetCurrent(hwnd, *s, static_cast<int>(wParam));
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd, *s);
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        s->itemHeight = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETITEMRECT:
    {
        int index = static_cast<int>(wParam);
        if (!s->items.Valid(index) || !lParam)
            return LB_ERR;
        RECT client;
        GetClientRect(hwnd, &client);
        int h = ItemHeight(hwnd, *s);
        *reinterpret_cast<RECT*>(lParam) = RECT{0, (index - s->top) * h, client.right, (index - s->top + 1) * h};
        return 1;
    }
    case LB_ITEMFROMPOINT:
    {
        int y = GET_Y_LPARAM(lParam);
        RECT client;
        GetClientRect(hwnd, &client);
        int index = s->top + std::max(0, y) / ItemHeight(hwnd, *s);
        bool outside = y < 0 || y >= client.bottom || index >= s->items.Count();
        index = std::clamp(index, 0, std::max(0, s->items.Count() - 1));
        return MAKELONG(index, outside ? 1 : 0);
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterListBox()
{
    RegisterControlClass(u"ListBox", ControlWindowProc<States, Paint, ListBoxMessage>,
                         CS_DBLCLKS | CS_PARENTDC);
}
} // namespace win::controls
