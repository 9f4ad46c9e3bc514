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

// CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
UINT KindOf(DWORD style) { return style & CBS_DROPDOWNLIST; }
bool OwnerDraw(DWORD style) { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & CBS_HASSTRINGS); }

constexpr int kArrowWidth = 17;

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
    RECT arrow{frame.right - 2 - kArrowWidth, 2, frame.right - 2, frame.bottom - 2};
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

// The selection field's height beyond its item: the sunken frame and margins.
constexpr int kFieldMargin = 8;
// CB_GETITEMHEIGHT / CB_SETITEMHEIGHT with this index mean the selection field.
constexpr int kSelectionField = -1;

LPCWSTR TextArg(LPARAM lParam) { return lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""; }

// Keeps a drop-down box as high as its selection field.
void FitToField(HWND hwnd, const ComboState& s)
{
    if (KindOf(StyleOf(hwnd)) == CBS_SIMPLE)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    SetWindowPos(hwnd, nullptr, 0, 0, r.right, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Creation, text, focus and keys ------------------------------------------

// An owner-drawn box asks its parent for the heights of the field and the items.
void MeasureOwnerDrawn(HWND hwnd, ComboState& s, int& fieldItem)
{
    UINT id = static_cast<UINT>(ControlId(hwnd));
    auto fallback = static_cast<UINT>(s.itemHeight);
    MEASUREITEMSTRUCT field{ODT_COMBOBOX, id, static_cast<UINT>(kSelectionField), 0, fallback, 0};
    MEASUREITEMSTRUCT item{ODT_COMBOBOX, id, 0, 0, fallback, 0};
    if (HWND parent = GetParent(hwnd))
    {
        SendMessageW(parent, WM_MEASUREITEM, field.CtlID, reinterpret_cast<LPARAM>(&field));
        SendMessageW(parent, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    fieldItem = static_cast<int>(field.itemHeight);
    s.itemHeight = static_cast<int>(item.itemHeight);
}

// The edit child of simple and drop-down boxes, left of the arrow.
HWND CreateEditChild(HWND hwnd, const ComboState& s, DWORD style, int width)
{
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE)
        editStyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE)
        editStyle |= ES_LOWERCASE;
    int right = width - 3 - (KindOf(style) == CBS_SIMPLE ? 0 : kArrowWidth + 1);
    return CreateWindowExW(0, u"Edit", TextOf(hwnd).c_str(), editStyle, 3, 3, right - 3, s.fieldHeight - 6,
                           hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_COMBOEDIT)), nullptr,
                           nullptr);
}

LRESULT OnCreate(HWND hwnd, ComboState& s)
{
    DWORD style = StyleOf(hwnd);
    s.itemHeight = FontHeight(hwnd, nullptr);
    int fieldItem = s.itemHeight;
    if (OwnerDraw(style))
        MeasureOwnerDrawn(hwnd, s, fieldItem);
    s.fieldHeight = fieldItem + kFieldMargin;
    RECT r;
    GetClientRect(hwnd, &r);
    s.droppedHeight = r.bottom;
    FitToField(hwnd, s);
    if (KindOf(style) != CBS_DROPDOWNLIST)
        s.edit = CreateEditChild(hwnd, s, style, r.right);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, ComboState& s, WPARAM font, LPARAM redraw)
{
    s.font = reinterpret_cast<HFONT>(font);
    if (s.edit)
        SendMessageW(s.edit, WM_SETFONT, font, redraw);
    if (LOWORD(redraw))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Without an edit box the text can only be one of the items'.
LRESULT OnSetText(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (s.edit)
        return SendMessageW(s.edit, WM_SETTEXT, wParam, lParam);
    int found = s.items.Find(-1, TextArg(lParam), true);
    if (found < 0)
        return CB_ERR;
    s.current = found;
    ShowCurrent(hwnd, s);
    return TRUE;
}

// The text messages go to the edit box where there is one.
LRESULT TextFromEdit(HWND hwnd, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return s.edit ? SendMessageW(s.edit, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The edit box's notifications become the box's own.
LRESULT OnCommand(HWND hwnd, ComboState& s, WPARAM wParam, HWND from)
{
    if (!s.edit || from != s.edit)
        return 0;
    switch (HIWORD(wParam))
    {
    case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
    case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
    case EN_SETFOCUS:
        s.focused = true;
        NotifyParent(hwnd, CBN_SETFOCUS);
        break;
    case EN_KILLFOCUS:
        s.focused = false;
        ShowDropDown(hwnd, s, false);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        break;
    default: break;
    }
    return 0;
}

// The edit box takes the focus where there is one (and reports through WM_COMMAND).
LRESULT OnSetFocus(HWND hwnd, ComboState& s)
{
    if (s.edit)
    {
        SetFocus(s.edit);
        return 0;
    }
    s.focused = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, CBN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd, ComboState& s)
{
    if (s.edit)
        return 0;
    s.focused = false;
    ShowDropDown(hwnd, s, false);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, CBN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, ComboState& s)
{
    if (GetFocus() != hwnd && GetFocus() != s.edit)
        SetFocus(hwnd);
    ShowDropDown(hwnd, s, !s.dropped);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ComboState& s, WPARAM key, LPARAM lParam)
{
    switch (key)
    {
    case VK_UP: UserSelect(hwnd, s, std::max(0, s.current - 1)); return 0;
    case VK_DOWN: UserSelect(hwnd, s, std::min(s.items.Count() - 1, s.current + 1)); return 0;
    case VK_HOME: UserSelect(hwnd, s, 0); return 0;
    case VK_END: UserSelect(hwnd, s, s.items.Count() - 1); return 0;
    case VK_F4: ShowDropDown(hwnd, s, !s.dropped); return 0;
    default: return DefWindowProcW(hwnd, WM_KEYDOWN, key, lParam);
    }
}

// --- Items -------------------------------------------------------------------

LRESULT OnAddString(ComboState& s, UINT msg, int index, LPARAM lParam, DWORD style)
{
    int at = s.items.AddFromMessage(msg == CB_ADDSTRING, index, lParam, HasStrings(style), style & CBS_SORT);
    if (at < 0)
        return CB_ERR;
    if (s.current >= at)
        ++s.current;
    return at;
}

// An owner-drawn item's data goes back to the parent (WM_DELETEITEM) as the
// item goes.
void TellDeleted(HWND hwnd, ComboState& s, int index)
{
    if (!OwnerDraw(StyleOf(hwnd)))
        return;
    DELETEITEMSTRUCT del{ODT_COMBOBOX, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(index), hwnd,
                         static_cast<ULONG_PTR>(s.items.Data(index))};
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_DELETEITEM, del.CtlID, reinterpret_cast<LPARAM>(&del));
}

void TellAllDeleted(HWND hwnd, ComboState& s)
{
    for (int i = s.items.Count() - 1; i >= 0; --i)
        TellDeleted(hwnd, s, i);
}

LRESULT OnDeleteString(HWND hwnd, ComboState& s, int index)
{
    if (!s.items.Valid(index))
        return CB_ERR;
    TellDeleted(hwnd, s, index);
    int left = s.items.Remove(index);
    if (s.current == index)
    {
        s.current = -1;
        ShowCurrent(hwnd, s);
    }
    else if (s.current > index)
        --s.current;
    return left;
}

LRESULT OnResetContent(HWND hwnd, ComboState& s)
{
    TellAllDeleted(hwnd, s);
    s.items.Clear();
    s.current = -1;
    if (!s.edit)
        ShowCurrent(hwnd, s);
    return CB_OKAY;
}

LRESULT OnSetCurSel(HWND hwnd, ComboState& s, int index)
{
    s.current = s.items.Valid(index) ? index : -1;
    ShowCurrent(hwnd, s);
    return s.current >= 0 ? s.current : CB_ERR;
}

LRESULT OnSelectString(HWND hwnd, ComboState& s, int start, LPARAM lParam)
{
    int found = s.items.Find(start, TextArg(lParam), false);
    if (found >= 0)
    {
        s.current = found;
        ShowCurrent(hwnd, s);
    }
    return found;
}

// --- The drop-down, heights and the edit box ---------------------------------

LRESULT OnGetDroppedControlRect(HWND hwnd, const ComboState& s, RECT* out)
{
    if (out)
    {
        RECT r;
        GetWindowRect(hwnd, &r);
        r.bottom = r.top + std::max(s.droppedHeight, s.fieldHeight);
        *out = r;
    }
    return TRUE;
}

LRESULT OnGetItemHeight(const ComboState& s, int index)
{
    return index == kSelectionField ? s.fieldHeight - kFieldMargin : s.itemHeight;
}

LRESULT OnSetItemHeight(HWND hwnd, ComboState& s, int index, int height)
{
    if (index == kSelectionField)
    {
        s.fieldHeight = height + kFieldMargin;
        FitToField(hwnd, s);
    }
    else
        s.itemHeight = height;
    return CB_OKAY;
}

LRESULT OnLimitText(ComboState& s, WPARAM limit)
{
    if (!s.edit)
        return FALSE;
    SendMessageW(s.edit, EM_LIMITTEXT, limit, 0);
    return TRUE;
}

LRESULT OnGetEditSel(ComboState& s, WPARAM wParam, LPARAM lParam)
{
    return s.edit ? SendMessageW(s.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
}

// The start and end come as signed words (-1 removes the selection).
LRESULT OnSetEditSel(ComboState& s, LPARAM range)
{
    if (!s.edit)
        return CB_ERR;
    SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int>(static_cast<short>(LOWORD(range)))),
                 static_cast<LPARAM>(static_cast<short>(HIWORD(range))));
    return TRUE;
}

LRESULT ComboMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ComboState* s)
{
    int index = static_cast<int>(wParam); // the item most messages name
    DWORD style = StyleOf(hwnd);
    bool strings = HasStrings(style);
    switch (msg)
    {
    case WM_CREATE: return OnCreate(hwnd, *s);
    case WM_DESTROY:
        TellAllDeleted(hwnd, *s);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return OnSetText(hwnd, *s, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return TextFromEdit(hwnd, *s, msg, wParam, lParam);
    case WM_COMMAND: return OnCommand(hwnd, *s, wParam, reinterpret_cast<HWND>(lParam));
    case WM_SETFOCUS: return OnSetFocus(hwnd, *s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, *s);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: return OnAddString(*s, msg, index, lParam, style);
    case CB_DELETESTRING: return OnDeleteString(hwnd, *s, index);
    case CB_RESETCONTENT: return OnResetContent(hwnd, *s);
    case CB_GETCOUNT: return s->items.Count();
    case CB_GETCURSEL: return s->current;
    case CB_SETCURSEL: return OnSetCurSel(hwnd, *s, index);
    case CB_GETLBTEXT: return s->items.CopyText(index, strings, lParam);
    case CB_GETLBTEXTLEN: return s->items.TextLength(index, strings);
    case CB_GETITEMDATA: return s->items.Data(index);
    case CB_SETITEMDATA: return s->items.SetData(index, lParam);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return s->items.FindFromMessage(index, lParam, strings, msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: return OnSelectString(hwnd, *s, index, lParam);
    case CB_SHOWDROPDOWN: ShowDropDown(hwnd, *s, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return OnGetDroppedControlRect(hwnd, *s, reinterpret_cast<RECT*>(lParam));
    case CB_GETITEMHEIGHT: return OnGetItemHeight(*s, index);
    case CB_SETITEMHEIGHT: return OnSetItemHeight(hwnd, *s, index, LOWORD(lParam));
    case CB_LIMITTEXT: return OnLimitText(*s, wParam);
    case CB_GETEDITSEL: return OnGetEditSel(*s, wParam, lParam);
    case CB_SETEDITSEL: return OnSetEditSel(*s, lParam);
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
