// The "ComboBox" class: simple and drop-down boxes with an "Edit" child
// (IDC_COMBOEDIT), drop-down lists that show the selected item, sorted items
// with data, searches, owner-drawn fixed items and the CBN_* notifications.

#include "ItemList.h"

#include <algorithm>

namespace win::controls
{
namespace
{
struct ComboState
{
    ItemList items;
    int current = -1;
    HWND edit = nullptr;
    HFONT font = nullptr;
    bool focused = false;
    bool dropped = false;
    int itemHeight = 0;  // of the list's items
    int fieldHeight = 0; // of the selection field
    int droppedHeight = 0;
};

StateTable<ComboState>& States()
{
    static StateTable<ComboState> table;
    return table;
}

UINT KindOf(DWORD style) { return style & 3; }
bool OwnerDraw(DWORD style) { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & CBS_HASSTRINGS); }

constexpr int ArrowWidth = 17;

int FontHeight(HWND hwnd, HFONT font)
{
    return std::max(1, FontLineHeight(hwnd, font));
}

// Shows the selected item's text in the field (the edit box or the window text).
void ShowCurrent(HWND hwnd, ComboState& s)
{
    std::u16string text = s.items.Valid(s.current) ? s.items.At(s.current).text : u"";
    if (s.edit)
    {
        SetWindowTextW(s.edit, text.c_str());
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
    }
    else
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, HDC hdc, ComboState* s)
{
    DWORD style = StyleOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = ParentBrush(hwnd, hdc, KindOf(style) == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    RECT frame = client;
    if (KindOf(style) != CBS_SIMPLE)
        frame.bottom = s->fieldHeight;
    DrawEdge(hdc, &frame, EDGE_SUNKEN, BF_RECT);
    if (KindOf(style) == CBS_SIMPLE)
        return;
    RECT arrow{frame.right - 2 - ArrowWidth, 2, frame.right - 2, frame.bottom - 2};
    DrawFrameControl(hdc, &arrow, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED : 0) |
                         (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
    if (KindOf(style) != CBS_DROPDOWNLIST)
        return;
    RECT field{3, 3, arrow.left - 1, frame.bottom - 3};
    if (OwnerDraw(style))
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(ControlId(hwnd));
        dis.itemID = static_cast<UINT>(s->current);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (s->focused ? ODS_SELECTED | ODS_FOCUS : 0) |
                        (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = field;
        dis.itemData = s->items.Valid(s->current) ? s->items.At(s->current).data : 0;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    if (s->focused)
    {
        FillRect(hdc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    if (s->items.Valid(s->current))
    {
        RECT t = field;
        t.left += 2;
        const auto& text = s->items.At(s->current).text;
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &t,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (s->focused)
        DrawFocusRect(hdc, &field);
    SelectObject(hdc, old);
}

void ShowDropDown(HWND hwnd, ComboState& s, bool show)
{
    if (KindOf(StyleOf(hwnd)) == CBS_SIMPLE || s.dropped == show)
        return;
    if (show)
        NotifyParent(hwnd, CBN_DROPDOWN);
    s.dropped = show;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (!show)
        NotifyParent(hwnd, CBN_CLOSEUP);
}

// A selection made by the user: shown, then CBN_SELCHANGE.
void UserSelect(HWND hwnd, ComboState& s, int index)
{
    if (!s.items.Valid(index) || index == s.current)
        return;
    s.current = index;
    ShowCurrent(hwnd, s);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

LRESULT ComboMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ComboState* s)
{
    DWORD style = StyleOf(hwnd);
    switch (msg)
    {
    case WM_CREATE:
    {
        int h = FontHeight(hwnd, nullptr);
        s->itemHeight = h;
        int fieldItem = h;
        if (OwnerDraw(style))
        {
            HWND parent = GetParent(hwnd);
            MEASUREITEMSTRUCT field{ODT_COMBOBOX, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(-1), 0,
                                    static_cast<UINT>(h), 0};
            MEASUREITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(ControlId(hwnd)), 0, 0, static_cast<UINT>(h), 0};
            if (parent)
            {
                SendMessageW(parent, WM_MEASUREITEM, field.CtlID, reinterpret_cast<LPARAM>(&field));
                SendMessageW(parent, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            }
            fieldItem = static_cast<int>(field.itemHeight);
            s->itemHeight = static_cast<int>(item.itemHeight);
        }
        s->fieldHeight = fieldItem + 8;
        RECT r;
        GetClientRect(hwnd, &r);
        s->droppedHeight = r.bottom;
        if (KindOf(style) != CBS_SIMPLE)
            SetWindowPos(hwnd, nullptr, 0, 0, r.right, s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (KindOf(style) != CBS_DROPDOWNLIST)
        {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
            if (style & CBS_UPPERCASE)
                editStyle |= ES_UPPERCASE;
            if (style & CBS_LOWERCASE)
                editStyle |= ES_LOWERCASE;
            int right = r.right - 3 - (KindOf(style) == CBS_SIMPLE ? 0 : ArrowWidth + 1);
            s->edit = CreateWindowExW(0, u"Edit", TextOf(hwnd).c_str(), editStyle, 3, 3, right - 3,
                                      s->fieldHeight - 6, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_COMBOEDIT)), nullptr,
                                      nullptr);
        }
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (s->edit)
            SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        if (s->edit)
            return SendMessageW(s->edit, WM_SETTEXT, wParam, lParam);
        else
        {
            int found = s->items.Find(-1, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", true);
            if (found < 0)
                return CB_ERR;
            s->current = found;
            ShowCurrent(hwnd, *s);
            return TRUE;
        }
    case WM_GETTEXT:
        if (s->edit)
            return SendMessageW(s->edit, WM_GETTEXT, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETTEXTLENGTH:
        if (s->edit)
            return SendMessageW(s->edit, WM_GETTEXTLENGTH, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit)
        {
            switch (HIWORD(wParam))
            {
            case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
            case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
            case EN_SETFOCUS:
                s->focused = true;
                NotifyParent(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                s->focused = false;
                ShowDropDown(hwnd, *s, false);
                NotifyParent(hwnd, CBN_KILLFOCUS);
                break;
            default: break;
            }
        }
        return 0;
    case WM_SETFOCUS:
        if (s->edit)
        {
            SetFocus(s->edit);
            return 0;
        }
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s->edit)
            return 0;
        s->focused = false;
        ShowDropDown(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd && GetFocus() != s->edit)
            SetFocus(hwnd);
        ShowDropDown(hwnd, *s, !s->dropped);
        return 0;
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_UP: UserSelect(hwnd, *s, std::max(0, s->current - 1)); return 0;
        case VK_DOWN: UserSelect(hwnd, *s, std::min(s->items.Count() - 1, s->current + 1)); return 0;
        case VK_HOME: UserSelect(hwnd, *s, 0); return 0;
        case VK_END: UserSelect(hwnd, *s, s->items.Count() - 1); return 0;
        case VK_F4: ShowDropDown(hwnd, *s, !s->dropped); return 0;
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    {
        std::u16string text;
        if (HasStrings(style))
            text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        int at = msg == CB_ADDSTRING ? s->items.Add(text, (style & CBS_SORT) && HasStrings(style))
                                     : s->items.Insert(static_cast<int>(wParam), text);
        if (at < 0)
            return CB_ERR;
        if (!HasStrings(style))
            s->items.At(at).data = static_cast<ULONG_PTR>(lParam);
        if (s->current >= at)
            ++s->current;
        return at;
    }
    case CB_DELETESTRING:
    {
        int index = static_cast<int>(wParam);
        if (!s->items.Valid(index))
            return CB_ERR;
        int left = s->items.Remove(index);
        if (s->current == index)
        {
            s->current = -1;
            ShowCurrent(hwnd, *s);
        }
        else if (s->current > index)
            --s->current;
        return left;
    }
    case CB_RESETCONTENT:
        s->items.Clear();
        s->current = -1;
        if (!s->edit)
            ShowCurrent(hwnd, *s);
        return CB_OKAY;
    case CB_GETCOUNT: return s->items.Count();
    case CB_GETCURSEL: return s->current;
    case CB_SETCURSEL:
    {
        int index = static_cast<int>(wParam);
        s->current = s->items.Valid(index) ? index : -1;
        ShowCurrent(hwnd, *s);
        return s->current >= 0 ? s->current : CB_ERR;
    }
    case CB_GETLBTEXT: return s->items.CopyText(static_cast<int>(wParam), HasStrings(style), lParam);
    case CB_GETLBTEXTLEN: return s->items.TextLength(static_cast<int>(wParam), HasStrings(style));
    case CB_GETITEMDATA: return s->items.Data(static_cast<int>(wParam));
    case CB_SETITEMDATA: return s->items.SetData(static_cast<int>(wParam), lParam);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return s->items.FindFromMessage(static_cast<int>(wParam), lParam, HasStrings(style), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING:
    {
        std::u16string text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        int found = s->items.Find(static_cast<int>(wParam), text, false);
        if (found >= 0)
        {
            s->current = found;
            ShowCurrent(hwnd, *s);
        }
        return found;
    }
    case CB_SHOWDROPDOWN: ShowDropDown(hwnd, *s, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam)
        {
            RECT r;
            GetWindowRect(hwnd, &r);
            r.bottom = r.top + std::max(s->droppedHeight, s->fieldHeight);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return TRUE;
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return s->fieldHeight - 8;
        return s->itemHeight;
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
        {
            s->fieldHeight = LOWORD(lParam) + 8;
            RECT r;
            GetClientRect(hwnd, &r);
            if (KindOf(style) != CBS_SIMPLE)
                SetWindowPos(hwnd, nullptr, 0, 0, r.right, s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        else
            s->itemHeight = LOWORD(lParam);
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (!s->edit)
            return FALSE;
        SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        return SendMessageW(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int>(static_cast<short>(LOWORD(lParam)))),
                     static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
        return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterComboBox()
{
    RegisterControlClass(u"ComboBox", ControlWindowProc<States, Paint, ComboMessage>,
                         CS_DBLCLKS | CS_PARENTDC);
}
} // namespace win::controls
