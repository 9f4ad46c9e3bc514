// The "ComboBox" class: simple and drop-down boxes with an "Edit" child
// (IDC_COMBOEDIT), drop-down lists that show the selected item, sorted items
// with data, searches, owner-drawn fixed items and the CBN_* notifications.
// The list of a drop-down box opens (the arrow clicked, F4, Alt+Down) as a
// popup window of class "ComboLBox" below the box (above it when the work
// area has no room below), holding the pointer while it is open: a click on
// an item picks it, a click elsewhere closes the list.

#include "ItemList.h"

#include "Platform/windows/Monitor.h"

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
    // The open list, and the selection when it opened (Escape goes back to it).
    HWND list = nullptr;
    int beforeDrop = -1;
    DWORD listBars = 0; // WS_VSCROLL / WS_HSCROLL asked of the box: its list's
    int minVisible = 30;
    int droppedWidth = 0;
    bool closing = false;
};

constexpr DWORD kScrollBars = WS_VSCROLL | WS_HSCROLL;
constexpr int kDefaultMinVisible = 30;
constexpr int kListBorder = 1;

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

void PaintCombo(HWND hwnd, HDC hdc, ComboState* s)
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

// --- The drop-down list ("ComboLBox") ----------------------------------------

struct DropListState
{
    HWND combo = nullptr;
    int top = 0;  // the first item shown
    int rows = 1; // items shown at once
    int hot = -1; // the highlighted item
};

// Keeps the list's scroll bar on its first item and range.
void SyncListBar(HWND list, const DropListState& l, int count)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1),
                    static_cast<UINT>(l.rows), l.top, 0};
    SetScrollInfo(list, SB_VERT, &info, TRUE);
}

void ScrollListTo(HWND list, DropListState& l, int top, int count)
{
    top = std::clamp(top, 0, std::max(0, count - l.rows));
    if (top == l.top)
        return;
    l.top = top;
    SyncListBar(list, l, count);
    InvalidateRect(list, nullptr, TRUE);
}

// Shows item `index` highlighted and in view.
void HighlightInList(HWND list, int index)
{
    DropListState* l = StatesOf<DropListState>().Find(list);
    ComboState* s = l ? StatesOf<ComboState>().Find(l->combo) : nullptr;
    if (!l || !s)
        return;
    l->hot = index;
    if (index >= 0 && index < l->top)
        ScrollListTo(list, *l, index, s->items.Count());
    else if (index >= l->top + l->rows)
        ScrollListTo(list, *l, index - l->rows + 1, s->items.Count());
    InvalidateRect(list, nullptr, TRUE);
}

void PaintDropList(HWND list, HDC hdc, DropListState* l)
{
    RECT client;
    GetClientRect(list, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    ComboState* s = StatesOf<ComboState>().Find(l->combo);
    if (!s)
        return;
    const bool ownerDraw = OwnerDraw(StyleOf(l->combo));
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    for (int i = l->top; i < s->items.Count() && i < l->top + l->rows; ++i)
    {
        RECT row{0, (i - l->top) * s->itemHeight, client.right, (i - l->top + 1) * s->itemHeight};
        const bool hot = i == l->hot;
        if (ownerDraw)
        {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = static_cast<UINT>(ControlId(l->combo));
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = hot ? ODS_SELECTED | ODS_FOCUS : 0;
            dis.hwndItem = l->combo;
            dis.hDC = hdc;
            dis.rcItem = row;
            dis.itemData = s->items.At(i).data;
            if (HWND parent = GetParent(l->combo))
                SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (hot)
            FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = row;
        text.left += 2;
        const auto& t = s->items.At(i).text;
        DrawTextW(hdc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(hdc, old);
}

// The item under a client point of the list, or -1.
int ItemAt(HWND list, const DropListState& l, const ComboState& s, POINT p)
{
    RECT client;
    GetClientRect(list, &client);
    if (!PtInRect(&client, p) || s.itemHeight <= 0)
        return -1;
    const int index = l.top + p.y / s.itemHeight;
    return index < s.items.Count() ? index : -1;
}

// How the list closes: by the program (CB_SHOWDROPDOWN: only CBN_CLOSEUP),
// by the user picking or keeping the selection (CBN_SELENDOK), or giving up
// (CBN_SELENDCANCEL; Escape also takes the selection back to what it was).
enum class Close
{
    ByProgram,
    Accept,
    Cancel,
    CancelAndRestore,
};

void CloseDropDown(HWND combo, ComboState& s, Close how);
void UserSelect(HWND hwnd, ComboState& s, int index);

// A press outside the open list closes it (on the box itself it keeps the
// selection, elsewhere it cancels); the press is not passed on.
LRESULT OnListButtonDown(HWND list, DropListState& l, ComboState& s, POINT p)
{
    RECT window;
    GetWindowRect(list, &window);
    POINT screen = p;
    ClientToScreen(list, &screen);
    if (ItemAt(list, l, s, p) >= 0)
    {
        HighlightInList(list, ItemAt(list, l, s, p));
        return 0;
    }
    if (PtInRect(&window, screen))
    {
        // The list's own scroll bar: its frame follows the press.
        SendMessageW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
        return 0;
    }
    RECT box;
    GetWindowRect(l.combo, &box);
    CloseDropDown(l.combo, s, PtInRect(&box, screen) ? Close::Accept : Close::Cancel);
    return 0;
}

// A release on an item picks it; elsewhere (the press that opened the list
// is let go over the box) the list stays open.
LRESULT OnListButtonUp(HWND list, DropListState& l, ComboState& s, POINT p)
{
    const int index = ItemAt(list, l, s, p);
    if (index < 0)
        return 0;
    const HWND combo = l.combo;
    UserSelect(combo, s, index);
    if (ComboState* still = StatesOf<ComboState>().Find(combo))
        CloseDropDown(combo, *still, Close::Accept);
    return 0;
}

LRESULT OnListScroll(HWND list, DropListState& l, const ComboState& s, WPARAM wParam)
{
    const int count = s.items.Count();
    switch (LOWORD(wParam))
    {
    case SB_LINEUP: ScrollListTo(list, l, l.top - 1, count); break;
    case SB_LINEDOWN: ScrollListTo(list, l, l.top + 1, count); break;
    case SB_PAGEUP: ScrollListTo(list, l, l.top - l.rows, count); break;
    case SB_PAGEDOWN: ScrollListTo(list, l, l.top + l.rows, count); break;
    case SB_TOP: ScrollListTo(list, l, 0, count); break;
    case SB_BOTTOM: ScrollListTo(list, l, count, count); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollListTo(list, l, static_cast<short>(HIWORD(wParam)), count); break;
    default: break;
    }
    return 0;
}

LRESULT DropListMessage(HWND list, UINT msg, WPARAM wParam, LPARAM lParam, DropListState* l)
{
    ComboState* s = StatesOf<ComboState>().Find(l->combo);
    if (!s)
        return DefWindowProcW(list, msg, wParam, lParam);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg)
    {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
        if (int index = ItemAt(list, *l, *s, p); index >= 0 && index != l->hot)
            HighlightInList(list, index);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: return OnListButtonDown(list, *l, *s, p);
    case WM_LBUTTONUP: return OnListButtonUp(list, *l, *s, p);
    case WM_VSCROLL: return OnListScroll(list, *l, *s, wParam);
    case WM_CAPTURECHANGED:
        // Another window took the pointer (a menu, another program's window): the list goes.
        if (s->dropped && !s->closing && reinterpret_cast<HWND>(lParam) != list)
            CloseDropDown(l->combo, *s, Close::Cancel);
        return 0;
    default: return DefWindowProcW(list, msg, wParam, lParam);
    }
}

// Where the list opens: below the box, as wide as it (or its dropped width),
// as many items as there are up to the larger of the box's dropped height and
// the fewest visible; above the box when the work area has more room there.
RECT ListRect(HWND combo, const ComboState& s, int& rows, bool& scrolls)
{
    RECT box;
    GetWindowRect(combo, &box);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(combo, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT work = mi.rcWork;
    const int item = std::max(1, s.itemHeight);
    const int count = std::max(1, s.items.Count());
    const int fromHeight = (s.droppedHeight - s.fieldHeight - 2 * kListBorder) / item;
    rows = std::min(count, std::max({1, s.minVisible, fromHeight}));
    const int below = work.bottom - box.bottom - 2 * kListBorder;
    const int above = box.top - work.top - 2 * kListBorder;
    const bool up = rows * item > below && above > below;
    rows = std::max(1, std::min(rows, std::max(item, up ? above : below) / item));
    scrolls = rows < s.items.Count();
    const int width = std::max<int>(box.right - box.left, s.droppedWidth);
    const int height = rows * item + 2 * kListBorder;
    int left = std::clamp<int>(box.left, work.left, std::max<int>(work.left, work.right - width));
    int top = up ? box.top - height : box.bottom;
    return RECT{left, top, left + width, top + height};
}

void OpenDropDown(HWND hwnd, ComboState& s)
{
    NotifyParent(hwnd, CBN_DROPDOWN);
    ComboState* still = StatesOf<ComboState>().Find(hwnd);
    if (!still || still->dropped)
        return;
    int rows = 1;
    bool scrolls = false;
    const RECT r = ListRect(hwnd, *still, rows, scrolls);
    still->dropped = true;
    still->beforeDrop = still->current;
    const DWORD style = WS_POPUP | WS_BORDER | (scrolls ? WS_VSCROLL : 0);
    HWND list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, GetAncestor(hwnd, GA_ROOT), nullptr, nullptr,
                                nullptr);
    still = StatesOf<ComboState>().Find(hwnd);
    DropListState* l = list ? StatesOf<DropListState>().Find(list) : nullptr;
    if (!still || !l)
    {
        if (list)
            DestroyWindow(list);
        return;
    }
    still->list = list;
    l->combo = hwnd;
    l->rows = rows;
    SyncListBar(list, *l, still->items.Count());
    HighlightInList(list, still->current);
    if (still->current < 0)
        ScrollListTo(list, *l, 0, still->items.Count());
    ShowWindow(list, SW_SHOWNOACTIVATE);
    SetCapture(list);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CloseDropDown(HWND combo, ComboState& s, Close how)
{
    if (!s.dropped || s.closing)
        return;
    s.closing = true;
    if (how == Close::CancelAndRestore && s.beforeDrop != s.current && s.items.Valid(s.beforeDrop))
        UserSelect(combo, s, s.beforeDrop);
    ComboState* still = StatesOf<ComboState>().Find(combo);
    if (!still)
        return;
    if (how != Close::ByProgram)
        NotifyParent(combo, how == Close::Accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    still = StatesOf<ComboState>().Find(combo);
    if (!still)
        return;
    const HWND list = still->list;
    still->list = nullptr;
    still->dropped = false;
    if (list && GetCapture() == list)
        ReleaseCapture();
    if (list)
        DestroyWindow(list);
    InvalidateRect(combo, nullptr, TRUE);
    still->closing = false;
    NotifyParent(combo, CBN_CLOSEUP);
}

void ShowDropDown(HWND hwnd, ComboState& s, bool show, Close how = Close::Accept)
{
    if (KindOf(StyleOf(hwnd)) == CBS_SIMPLE || s.dropped == show)
        return;
    if (show)
        OpenDropDown(hwnd, s);
    else
        CloseDropDown(hwnd, s, how);
}

// A selection made by the user: shown, then CBN_SELCHANGE.
void UserSelect(HWND hwnd, ComboState& s, int index)
{
    if (!s.items.Valid(index) || index == s.current)
        return;
    s.current = index;
    ShowCurrent(hwnd, s);
    if (s.list)
        HighlightInList(s.list, index);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

// A letter typed picks the next item that starts with it.
void SelectByLetter(HWND hwnd, ComboState& s, WCHAR c)
{
    const int count = s.items.Count();
    for (int step = 1; step <= count; ++step)
    {
        const int i = (std::max(s.current, -1) + step) % count;
        const auto& text = s.items.At(i).text;
        if (!text.empty() && win32::ToUpper16(text[0]) == win32::ToUpper16(c))
        {
            UserSelect(hwnd, s, i);
            return;
        }
    }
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

// The box's edit child hands the box the keys that work its list: the
// arrows and page keys, F4, Alt+Up and Alt+Down, and Enter and Escape while
// the list is open.
const char16_t* kEditProc = u"LumioComboEditProc";

LRESULT OnGetDlgCode(const ComboState& s, const MSG* m);

bool ListKey(const ComboState& s, UINT msg, WPARAM key)
{
    if (msg == WM_SYSKEYDOWN)
        return key == VK_UP || key == VK_DOWN;
    if (msg != WM_KEYDOWN)
        return false;
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_F4 ||
           (s.dropped && (key == VK_RETURN || key == VK_ESCAPE));
}

LRESULT ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditProc));
    const HWND combo = GetParent(edit);
    ComboState* s = combo ? StatesOf<ComboState>().Find(combo) : nullptr;
    if (!old)
        return DefWindowProcW(edit, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(edit, kEditProc);
        return CallWindowProcW(old, edit, msg, wParam, lParam);
    }
    if (s && ListKey(*s, msg, wParam))
        return SendMessageW(combo, msg, wParam, lParam);
    if (s && s->dropped && msg == WM_CHAR && (wParam == u'\r' || wParam == 0x1B))
        return 0;
    LRESULT r = CallWindowProcW(old, edit, msg, wParam, lParam);
    if (s && msg == WM_GETDLGCODE)
        r |= OnGetDlgCode(*s, reinterpret_cast<const MSG*>(lParam)) & DLGC_WANTMESSAGE;
    return r;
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
    if (s.edit && KindOf(style) == CBS_DROPDOWN)
        if (LONG_PTR old = SetWindowLongPtrW(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)))
            SetPropW(s.edit, kEditProc, reinterpret_cast<HANDLE>(old));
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
        ShowDropDown(hwnd, s, false, Close::Cancel);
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
    ShowDropDown(hwnd, s, false, Close::Cancel);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, CBN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, ComboState& s)
{
    if (GetFocus() != hwnd && GetFocus() != s.edit)
        SetFocus(hwnd);
    if (ComboState* still = StatesOf<ComboState>().Find(hwnd))
        ShowDropDown(hwnd, *still, !still->dropped);
    return 0;
}

// The items a page key moves by: the open list's rows.
int PageOf(const ComboState& s)
{
    const DropListState* l = s.list ? StatesOf<DropListState>().Find(s.list) : nullptr;
    return l ? std::max(1, l->rows - 1) : 1;
}

LRESULT OnKeyDown(HWND hwnd, ComboState& s, WPARAM key, LPARAM lParam)
{
    const int last = s.items.Count() - 1;
    switch (key)
    {
    case VK_UP: UserSelect(hwnd, s, std::max(0, s.current - 1)); return 0;
    case VK_DOWN: UserSelect(hwnd, s, std::min(last, s.current + 1)); return 0;
    case VK_PRIOR: UserSelect(hwnd, s, std::max(0, s.current - PageOf(s))); return 0;
    case VK_NEXT: UserSelect(hwnd, s, std::min(last, std::max(0, s.current) + PageOf(s))); return 0;
    case VK_HOME:
        if (!s.edit)
            UserSelect(hwnd, s, 0);
        return 0;
    case VK_END:
        if (!s.edit)
            UserSelect(hwnd, s, last);
        return 0;
    case VK_F4: ShowDropDown(hwnd, s, !s.dropped); return 0;
    case VK_RETURN: CloseDropDown(hwnd, s, Close::Accept); return 0;
    case VK_ESCAPE: CloseDropDown(hwnd, s, Close::CancelAndRestore); return 0;
    default: return DefWindowProcW(hwnd, WM_KEYDOWN, key, lParam);
    }
}

// Alt+Down and Alt+Up open and close the list.
LRESULT OnSysKeyDown(HWND hwnd, ComboState& s, WPARAM key, LPARAM lParam)
{
    LRESULT r = DefWindowProcW(hwnd, WM_SYSKEYDOWN, key, lParam);
    if (key == VK_DOWN || key == VK_UP)
        if (ComboState* still = StatesOf<ComboState>().Find(hwnd))
            ShowDropDown(hwnd, *still, !still->dropped);
    return r;
}

// While the list is open the box takes Enter and Escape from the dialog manager.
LRESULT OnGetDlgCode(const ComboState& s, const MSG* m)
{
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (s.dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT OnChar(HWND hwnd, ComboState& s, WCHAR c)
{
    if (s.edit || c < u' ')
        return 0;
    SelectByLetter(hwnd, s, c);
    return 0;
}

// The wheel scrolls the open list, else steps the selection.
LRESULT OnWheel(HWND hwnd, ComboState& s, WPARAM wParam)
{
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    if (!notches)
        return 0;
    if (s.list)
    {
        if (DropListState* l = StatesOf<DropListState>().Find(s.list))
            ScrollListTo(s.list, *l, l->top - notches, s.items.Count());
        return 0;
    }
    UserSelect(hwnd, s, std::clamp(s.current - notches, 0, s.items.Count() - 1));
    return 0;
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
        if (s->list)
        {
            const HWND list = s->list;
            s->list = nullptr;
            s->dropped = false;
            DestroyWindow(list);
        }
        TellAllDeleted(hwnd, *s);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return OnGetDlgCode(*s, reinterpret_cast<const MSG*>(lParam));
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return OnSetText(hwnd, *s, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return TextFromEdit(hwnd, *s, msg, wParam, lParam);
    case WM_COMMAND: return OnCommand(hwnd, *s, wParam, reinterpret_cast<HWND>(lParam));
    case WM_SETFOCUS: return OnSetFocus(hwnd, *s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, *s);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, *s);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, *s, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, *s, static_cast<WCHAR>(wParam));
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *s, wParam);
    case WM_CANCELMODE: CloseDropDown(hwnd, *s, Close::Cancel); return 0;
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
    case CB_SHOWDROPDOWN: ShowDropDown(hwnd, *s, wParam != 0, Close::ByProgram); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return OnGetDroppedControlRect(hwnd, *s, reinterpret_cast<RECT*>(lParam));
    case CB_GETITEMHEIGHT: return OnGetItemHeight(*s, index);
    case CB_SETITEMHEIGHT: return OnSetItemHeight(hwnd, *s, index, LOWORD(lParam));
    case CB_LIMITTEXT: return OnLimitText(*s, wParam);
    case CB_GETEDITSEL: return OnGetEditSel(*s, wParam, lParam);
    case CB_SETEDITSEL: return OnSetEditSel(*s, lParam);
    case CB_SETMINVISIBLE:
        if (static_cast<int>(wParam) <= 0)
            return FALSE;
        s->minVisible = static_cast<int>(wParam);
        return TRUE;
    case CB_GETMINVISIBLE: return s->minVisible;
    case CB_SETDROPPEDWIDTH: s->droppedWidth = static_cast<int>(wParam); return s->droppedWidth;
    case CB_GETDROPPEDWIDTH:
    {
        RECT r;
        GetWindowRect(hwnd, &r);
        return std::max<int>(s->droppedWidth, r.right - r.left);
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The scroll-bar styles asked of a box belong to its list: the box's own
// frame has none.
LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD bars = 0;
    if (msg == WM_NCCREATE)
    {
        bars = StyleOf(hwnd) & kScrollBars;
        if (bars)
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(StyleOf(hwnd) & ~kScrollBars));
    }
    LRESULT r = ControlProc(StatesOf<ComboState>(), hwnd, msg, wParam, lParam, PaintCombo, ComboMessage);
    if (msg == WM_NCCREATE)
        if (ComboState* s = StatesOf<ComboState>().Find(hwnd))
            s->listBars = bars;
    return r;
}
} // namespace

void RegisterComboBox()
{
    RegisterControlClass(u"ComboBox", ComboProc, CS_DBLCLKS | CS_PARENTDC);
    RegisterControlClass(u"ComboLBox", ControlWindowProc<StatesOf<DropListState>, PaintDropList, DropListMessage>, CS_DBLCLKS);
}
} // namespace win::controls
