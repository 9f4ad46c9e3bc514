// The "ListBox" class: single, multiple and extended selection, sorted
// lists, item data, owner-drawn fixed-height items and the LBN_*
// notifications of LBS_NOTIFY.

#include "ItemList.h"

#include "Platform/windows/SystemParameters.h"

#include <algorithm>

namespace win::controls
{
namespace
{
// What one list box remembers between messages. The handlers below change it, and painting and the
// scroll bars read it. Selection has two forms: current alone in a single-selection box, and the
// selected flag of each item in the other kinds.
struct ListBoxState
{
    ItemList items;
    int current = -1; // single selection, or the caret of a multiple-selection box
    // The first row shown. Row positions are counted from it, not from item 0.
    int top = 0;
    // The fixed end of a Shift range; -1 until a click or key sets it.
    int anchor = -1;
    // The height shared by the rows; 0 or less means it is still to be worked out from the font.
    int itemHeight = 0;
    HFONT font = nullptr;
    bool focused = false;
    int horizontalExtent = 0;
    int left = 0;         // pixels scrolled to the right (with a horizontal extent)
    DWORD bars = 0;       // WS_VSCROLL / WS_HSCROLL the box was made with
    bool barStale = true; // the scroll bars are brought up to date before the next paint
    int wheel = 0;        // wheel turns short of a notch, kept for the next
};

constexpr DWORD kScrollBars = WS_VSCROLL | WS_HSCROLL;
constexpr int kHorizontalLine = 8; // pixels a horizontal arrow scrolls

bool Multiple(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Decides for the whole box whether an lParam is text or item data: an owner-drawn box holds text
// only with LBS_HASSTRINGS.
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }

int FontHeight(HWND hwnd, HFONT font)
{
    // At least 1, because page sizes are found by dividing by this height.
    return std::max(1, FontLineHeight(hwnd, font));
}

int ItemHeight(HWND hwnd, ListBoxState& s)
{
    // Worked out on first use and then kept, so whatever changes the font must set it back to 0.
    if (s.itemHeight <= 0)
        s.itemHeight = FontHeight(hwnd, s.font);
    return s.itemHeight;
}

// An owner-drawn box whose items have heights of their own (LBS_OWNERDRAWVARIABLE).
bool VariableHeights(HWND hwnd) { return (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) != 0; }

int HeightOf(HWND hwnd, ListBoxState& s, int index)
{
    // An index past the end gets the shared height. ItemAtY relies on this when it steps beyond
    // the last item.
    if (VariableHeights(hwnd) && s.items.Valid(index) && s.items.At(index).height > 0)
        return s.items.At(index).height;
    return ItemHeight(hwnd, s);
}

RECT ItemRect(HWND hwnd, ListBoxState& s, int index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int top = 0;
    // Only one of the two loops runs. With rows of 16 and top 3, item 5 starts at 32 and item 1 at
    // -32, above the client area.
    for (int i = s.top; i < index; ++i)
        top += HeightOf(hwnd, s, i);
    for (int i = index; i < s.top; ++i)
        top -= HeightOf(hwnd, s, i);
    return RECT{0, top, client.right, top + HeightOf(hwnd, s, index)};
}

// The item at `y` of the client area (counted from the top item; may be past the last).
int ItemAtY(HWND hwnd, ListBoxState& s, int y)
{
    y = std::max(0, y);
    int index = s.top;
    for (int top = 0;; ++index)
    {
        const int h = HeightOf(hwnd, s, index);
        // The count ends the walk, so a point below the items gives Count() and callers must check
        // it. With three rows of 16 from the top, y 40 gives 2 and y 60 gives 3.
        if (y < top + h || index >= s.items.Count())
            return index;
        top += h;
    }
}

// How many items from `top` fit in the client area (at least 1).
int VisibleFrom(HWND hwnd, ListBoxState& s, int top)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // With one height for all rows the answer depends on the client area alone, even if fewer
    // items are left.
    if (!VariableHeights(hwnd))
        return std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
    // Only whole rows count: heights 20, 30 and 40 in an area of 60 give 2. The minimum of 1
    // covers a first row taller than the box.
    int count = 0;
    for (int y = 0, i = top; i < s.items.Count() && y + HeightOf(hwnd, s, i) <= client.bottom; ++i, ++count)
        y += HeightOf(hwnd, s, i);
    return std::max(1, count);
}

void PaintItem(HWND hwnd, ListBoxState& s, HDC hdc, int index, UINT action)
{
    DWORD style = StyleOf(hwnd);
    RECT r = ItemRect(hwnd, s, index);
    auto& item = s.items.At(index);
    // The two selection modes keep their state in different places, so the item's flag means
    // nothing in a single-selection box.
    bool selected = Multiple(style) ? item.selected : index == s.current;
    bool focus = s.focused && index == s.current;
    // Scrolled sideways, the row moves left and reaches to the extent.
    r.left -= s.left;
    r.right = std::max<LONG>(r.right, r.left + s.horizontalExtent);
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
        // The parent draws the whole row, focus mark included, from the state given here. The
        // message is sent, not posted, because dis lives on this stack frame.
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
    // Without this the text would be drawn on a background of its own colour over the highlight or
    // the brush.
    SetBkMode(hdc, TRANSPARENT);
    RECT t = r;
    t.left += 2;
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | ((style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focus)
        DrawFocusRect(hdc, &r);
}

void PaintListBox(HWND hwnd, HDC hdc, ListBoxState* s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // The parent may choose the brush through WM_CTLCOLORLISTBOX; the window colour stands in when
    // it gives none. The whole area is filled, so the space below the last item is covered too.
    HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORLISTBOX);
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    // A last row that fits only partly is painted as well. y must grow by the height of row i
    // before i moves on, or rows of different heights would be misplaced.
    for (int i = s->top, y = 0; i < s->items.Count() && y < client.bottom; y += HeightOf(hwnd, *s, i), ++i)
        PaintItem(hwnd, *s, hdc, i, ODA_DRAWENTIRE);
    SelectObject(hdc, old);
}

// Makes `index` the selection (single) or the caret (multiple), keeping it in view.
void SetCurrent(HWND hwnd, ListBoxState& s, int index)
{
    s.current = index;
    RECT client;
    GetClientRect(hwnd, &client);
    (void)client;
    // An index of -1 meets neither condition, so clearing the selection leaves the scroll position
    // alone.
    if (index >= 0 && index < s.top)
        s.top = index;
    else if (index >= s.top + VisibleFrom(hwnd, s, s.top))
    {
        s.top = index;
        // Starts with the item as the top row and moves up while it still fits whole. With four
        // rows in view and index 6 the top goes from 6 to 3, so the item ends as the last row.
        // Stepping row by row also suits items of different heights.
        while (s.top > 0 && VisibleFrom(hwnd, s, s.top - 1) > index - s.top + 1)
            --s.top;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// keys: MK_SHIFT extends an extended selection from its anchor, MK_CONTROL
// toggles one item in it.
void UserSelect(HWND hwnd, ListBoxState& s, int index, bool toggle, WPARAM keys = 0)
{
    DWORD style = StyleOf(hwnd);
    // Callers may pass any index, such as a click below the last item or the caret of an empty
    // box; it stops here without a notification.
    if (!s.items.Valid(index) || (style & LBS_NOSEL))
        return;
    if (style & LBS_MULTIPLESEL)
    {
        // A click or the space bar toggles; the other keys pass false and so move only the caret.
        if (toggle)
            s.items.At(index).selected = !s.items.At(index).selected;
    }
    else if (style & LBS_EXTENDEDSEL)
    {
        // The anchor stays put, so the range can grow and shrink: with anchor 2, Shift on 5
        // selects 2 to 5, and then Shift on 3 leaves 2 to 3. Items outside the range are cleared.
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
    // The state is complete before the parent hears of it, so a query from its LBN_SELCHANGE
    // handler sees the new selection. Selections set by message call SetCurrent directly and send
    // no LBN_SELCHANGE.
    SetCurrent(hwnd, s, index);
    if (style & LBS_NOTIFY)
        NotifyParent(hwnd, LBN_SELCHANGE);
}

// LB_SETITEMHEIGHT takes heights of 1 to 255.
constexpr int kMostItemHeight = 255;
// LB_SETSEL with this index selects or clears every item.
constexpr int kEveryItem = -1;

// --- Creation, focus, mouse and keys -----------------------------------------

// An owner-drawn box of fixed height asks its parent for the items' height.
LRESULT OnCreate(HWND hwnd, ListBoxState& s)
{
    if (!(StyleOf(hwnd) & LBS_OWNERDRAWFIXED))
        return 0;
    // The height is filled in beforehand with that of the default font, so it holds if the parent
    // doesn't answer.
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(ControlId(hwnd)),           0,
                          0,           static_cast<UINT>(FontHeight(hwnd, nullptr)), 0};
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // If the parent sets 0, ItemHeight later falls back to the font's height.
    s.itemHeight = static_cast<int>(mis.itemHeight);
    return 0;
}

// A new font gives new item heights, except where the parent measured them.
LRESULT OnSetFont(HWND hwnd, ListBoxState& s, WPARAM font, LPARAM redraw)
{
    s.font = reinterpret_cast<HFONT>(font);
    // 0 makes ItemHeight measure the new font at its next use.
    if (!(StyleOf(hwnd) & LBS_OWNERDRAWFIXED))
        s.itemHeight = 0;
    if (LOWORD(redraw))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnFocusChanged(HWND hwnd, ListBoxState& s, UINT msg)
{
    s.focused = msg == WM_SETFOCUS;
    // The focus rectangle is part of the painted row, so gaining or losing the focus needs a
    // repaint.
    InvalidateRect(hwnd, nullptr, TRUE);
    if (StyleOf(hwnd) & LBS_NOTIFY)
        NotifyParent(hwnd, s.focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonDown(HWND hwnd, ListBoxState& s, WPARAM keys, int y)
{
    // The focus moves first, so the parent gets LBN_SETFOCUS before the LBN_SELCHANGE of the same
    // click.
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    UserSelect(hwnd, s, ItemAtY(hwnd, s, y), true, keys);
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd)
{
    // The first press of the pair has already selected the item through OnButtonDown, so only the
    // notification is left to send.
    if (StyleOf(hwnd) & LBS_NOTIFY)
        NotifyParent(hwnd, LBN_DBLCLK);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ListBoxState& s, WPARAM key, LPARAM lParam)
{
    int n = s.items.Count();
    // With nothing selected current is -1, and both Up and Down lead to item 0. In an empty box
    // Down and End give -1, which the test on n below keeps out.
    int to = s.current;
    switch (key)
    {
    case VK_UP: to = std::max(0, s.current - 1); break;
    case VK_DOWN: to = std::min(n - 1, s.current + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR:
    case VK_NEXT:
    {
        // A page is the whole rows the box shows; the caret goes to the page's other end.
        RECT client;
        GetClientRect(hwnd, &client);
        const int page = std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
        // One row of overlap remains: with 4 rows to a page and the caret on 10, Page Down goes to
        // 13 and Page Up to 7.
        to = key == VK_PRIOR ? std::max(0, s.current - page + 1) : std::min(n - 1, std::max(0, s.current) + page - 1);
        break;
    }
    case VK_SPACE: // toggles the caret's item in a multiple-selection box
        if (StyleOf(hwnd) & LBS_MULTIPLESEL)
            UserSelect(hwnd, s, s.current, true);
        return 0;
    default: return DefWindowProcW(hwnd, WM_KEYDOWN, key, lParam);
    }
    // A key that leaves the caret where it is, such as Down on the last item, sends no
    // notification. Shift and Control are not passed on, so in an extended box a move selects just
    // the new item and sets the anchor there.
    if (n > 0 && to != s.current)
        UserSelect(hwnd, s, to, false);
    return 0;
}

// A typed character moves to the next item (after the caret, round to the
// top) whose text begins with it, whatever the case.
LRESULT OnChar(HWND hwnd, ListBoxState& s, WPARAM ch)
{
    const int n = s.items.Count();
    // Control characters and the space are no search letters, and a box without strings has no
    // texts to search.
    if (n == 0 || ch <= 0x20 || !HasStrings(StyleOf(hwnd)))
        return DefWindowProcW(hwnd, WM_CHAR, ch, 0);
    const char16_t typed = win32::ToUpper16(static_cast<char16_t>(ch));
    // The last step comes back to the item where the count began. With 3 items and the caret on 1
    // the order is 2, 0, 1, so repeating a letter goes round the matching items.
    for (int step = 1; step <= n; ++step)
    {
        const int index = (std::max(0, s.current) + step) % n;
        const std::u16string& text = s.items.At(index).text;
        if (!text.empty() && win32::ToUpper16(text[0]) == typed)
        {
            // When the caret's own item is the only match nothing changes, so the parent isn't
            // notified.
            if (index != s.current)
                UserSelect(hwnd, s, index, false);
            return 0;
        }
    }
    return 0;
}

// --- Items -------------------------------------------------------------------

LRESULT OnAddString(HWND hwnd, ListBoxState& s, UINT msg, int index, LPARAM lParam)
{
    DWORD style = StyleOf(hwnd);
    // For LB_ADDSTRING the index is ignored; the place comes from the sort order or is the end.
    int at = s.items.AddFromMessage(msg == LB_ADDSTRING, index, lParam, HasStrings(style), style & LBS_SORT);
    if (at < 0)
        return LB_ERR;
    if (style & LBS_OWNERDRAWVARIABLE)
    {
        // The parent measures each new item.
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(at), 0,
                              static_cast<UINT>(ItemHeight(hwnd, s)), HasStrings(style) ? 0 : ULONG_PTR(lParam)};
        // The shared height is offered as the default. The item is already in the list by now, so
        // its index is valid while the parent handles the message.
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        s.items.At(at).height = static_cast<int>(mis.itemHeight);
    }
    // An item put at or before the selection pushes it down by one: with item 2 selected, an
    // insertion at 1 makes it 3. Without this the selection would pass to another item.
    if (s.current >= at && !Multiple(style))
        ++s.current;
    return Redraw(hwnd, at);
}

// The parent of an owner-drawn box hears of each item that goes (WM_DELETEITEM).
LRESULT OnDeleteString(HWND hwnd, ListBoxState& s, int index)
{
    DWORD style = StyleOf(hwnd);
    if (!s.items.Valid(index))
        return LB_ERR;
    // Sent before the removal, while the index and the data still belong to the item, so the
    // parent can free what the data points to.
    if (OwnerDraw(style))
    {
        DELETEITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(index), hwnd,
                             s.items.At(index).data};
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    int left = s.items.Remove(index);
    // Deleting the selected item of a single-selection box leaves no selection. In the other kinds
    // the caret stays at its place or moves to the new last item: deleting item 4 of five gives 3,
    // and deleting the only item gives -1.
    if (s.current == index)
        s.current = Multiple(style) ? std::min(index, left - 1) : -1;
    else if (s.current > index)
        --s.current;
    // Keeps the top row on an existing item, or at 0 once the box is empty.
    s.top = std::min(s.top, std::max(0, left - 1));
    return Redraw(hwnd, left);
}

LRESULT OnResetContent(HWND hwnd, ListBoxState& s)
{
    // The font, row height and horizontal extent belong to the box, not to its items, so they
    // stay.
    s.items.Clear();
    s.current = -1;
    s.top = 0;
    return Redraw(hwnd, 0);
}

// --- Selection ---------------------------------------------------------------

LRESULT OnSelectString(HWND hwnd, ListBoxState& s, int start, LPARAM lParam)
{
    if (Multiple(StyleOf(hwnd)))
        return LB_ERR;
    // Looks for a text beginning with the given one, after start and round to the top. Without a
    // match the current selection stays.
    int found = s.items.Find(start, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"", false);
    if (found >= 0)
        SetCurrent(hwnd, s, found);
    return found;
}

LRESULT OnSetCurSel(HWND hwnd, ListBoxState& s, int index)
{
    if (Multiple(StyleOf(hwnd)))
        return LB_ERR;
    bool valid = s.items.Valid(index);
    // An index of -1 is the way to clear the selection, and it answers LB_ERR although it has
    // worked. Any other bad index clears it as well.
    SetCurrent(hwnd, s, valid ? index : -1);
    return valid ? index : LB_ERR;
}

LRESULT OnSetSel(HWND hwnd, ListBoxState& s, bool select, int index)
{
    if (!Multiple(StyleOf(hwnd)))
        return LB_ERR;
    // Selecting or clearing everything leaves the caret where it is; naming one item below moves
    // the caret to it without scrolling.
    if (index == kEveryItem)
    {
        for (int i = 0; i < s.items.Count(); ++i)
            s.items.At(i).selected = select;
    }
    else if (s.items.Valid(index))
    {
        s.items.At(index).selected = select;
        s.current = index;
    }
    else
        return LB_ERR;
    return Redraw(hwnd, LB_OKAY);
}

LRESULT OnGetSel(HWND hwnd, ListBoxState& s, int index)
{
    if (!s.items.Valid(index))
        return LB_ERR;
    bool selected = Multiple(StyleOf(hwnd)) ? s.items.At(index).selected : index == s.current;
    return selected ? 1 : 0;
}

// The range is from the low word to the high word of lParam, either way round.
LRESULT OnSelItemRange(HWND hwnd, ListBoxState& s, bool select, LPARAM range)
{
    if (!Multiple(StyleOf(hwnd)))
        return LB_ERR;
    // The smaller end is taken as the start, so 7 to 3 covers the same items as 3 to 7. The part
    // of a range past the last item is ignored.
    int a = LOWORD(range), b = HIWORD(range);
    for (int i = std::min(a, b); i <= std::max(a, b) && i < s.items.Count(); ++i)
        s.items.At(i).selected = select;
    return Redraw(hwnd, LB_OKAY);
}

LRESULT OnGetSelCount(HWND hwnd, ListBoxState& s)
{
    if (!Multiple(StyleOf(hwnd)))
        return LB_ERR;
    int n = 0;
    for (int i = 0; i < s.items.Count(); ++i)
        n += s.items.At(i).selected;
    return n;
}

LRESULT OnGetSelItems(HWND hwnd, ListBoxState& s, int room, int* out)
{
    if (!Multiple(StyleOf(hwnd)))
        return LB_ERR;
    int n = 0;
    // The indices come out in ascending order. Copying stops when the caller's array is full, so
    // the answer is the number written, which may be less than the number selected.
    for (int i = 0; i < s.items.Count() && n < room; ++i)
        if (s.items.At(i).selected)
            out[n++] = i;
    return n;
}

// --- Scrolling and geometry ----------------------------------------------------

LRESULT OnSetTopIndex(HWND hwnd, ListBoxState& s, int index)
{
    // Index 0 is accepted even in an empty box, where no index is valid.
    if (!s.items.Valid(index) && index != 0)
        return LB_ERR;
    s.top = index;
    return Redraw(hwnd, LB_OKAY);
}

// Scrolling by lines and pages: the top row stays where the last page is full.
LRESULT OnVScroll(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int page = std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
    // The highest top row that still fills the page: 10 items and a page of 4 give 6. When
    // everything fits it is 0 and no scrolling happens.
    const int last = std::max(0, s.items.Count() - page);
    int top = s.top;
    switch (LOWORD(wParam))
    {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBPOSITION:
    // The thumb position travels in the high word, so it has 16 bits.
    case SB_THUMBTRACK: top = static_cast<int>(HIWORD(wParam)); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    default: return 0;
    }
    // The steps above may overshoot either end; this one clamp brings them all back, and the
    // comparison after it saves a repaint when nothing moved.
    top = std::clamp(top, 0, last);
    if (top != s.top)
    {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// The wheel scrolls the system's lines a notch (at most a page), the top row
// staying where the last page is full.
LRESULT OnMouseWheel(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    // Small turns add up: three of 50 make 150, which is one notch of 120 with 30 kept. The
    // division rounds towards zero, so backward turns keep their remainder in the same way.
    s.wheel += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = s.wheel / WHEEL_DELTA;
    s.wheel -= notches * WHEEL_DELTA;
    if (!notches)
        return 0;
    UINT perNotch = 0;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    RECT client;
    GetClientRect(hwnd, &client);
    const int page = std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
    const int last = std::max(0, s.items.Count() - page);
    // Compared as unsigned because the setting for a page at a time, WHEEL_PAGESCROLL, is the
    // largest UINT; the minimum turns it into one page.
    const int lines = static_cast<int>(std::min<UINT>(perNotch, static_cast<UINT>(page)));
    // Turning the wheel forward gives a positive delta and must lower the top row, hence the
    // subtraction.
    const int top = std::clamp(s.top - notches * lines, 0, last);
    if (top != s.top)
    {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// Sideways by arrows (a few pixels) and pages (the width), within the extent.
LRESULT OnHScroll(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int page = std::max<int>(1, client.right);
    // The furthest offset that still fills the width: an extent of 500 in a box 200 wide gives
    // 300. Without an extent it is 0, and the box doesn't scroll sideways.
    const int last = std::max(0, s.horizontalExtent - page);
    int left = s.left;
    switch (LOWORD(wParam))
    {
    case SB_LINELEFT: left -= kHorizontalLine; break;
    case SB_LINERIGHT: left += kHorizontalLine; break;
    case SB_PAGELEFT: left -= page; break;
    case SB_PAGERIGHT: left += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: left = static_cast<int>(HIWORD(wParam)); break;
    case SB_LEFT: left = 0; break;
    case SB_RIGHT: left = last; break;
    default: return 0;
    }
    left = std::clamp(left, 0, last);
    if (left != s.left)
    {
        s.left = left;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// The bars the box was made with follow its items, rows and extent.
void SyncScrollBars(HWND hwnd, ListBoxState& s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // Normally a bar disappears when there is nothing to scroll; with LBS_DISABLENOSCROLL it stays
    // and is greyed.
    const UINT keep = (StyleOf(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    if (s.bars & WS_VSCROLL)
    {
        const int page = std::max(1, static_cast<int>(client.bottom) / ItemHeight(hwnd, s));
        // The range's upper end is inclusive. Ten items with a page of 4 give 0 to 9, and the page
        // size limits the thumb to 6, the same limit OnVScroll uses.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, s.items.Count() - 1),
                        static_cast<UINT>(page), s.top, 0};
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    }
    if (s.bars & WS_HSCROLL)
    {
        // Read again because showing or hiding the vertical bar changes the client width.
        GetClientRect(hwnd, &client);
        // A wider box or a smaller extent can leave the offset past its limit, so it is pulled
        // back before the bar is set.
        s.left = std::clamp(s.left, 0, std::max(0, s.horizontalExtent - static_cast<int>(client.right)));
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0,
                        std::max(0, s.horizontalExtent - 1), static_cast<UINT>(std::max<LONG>(1, client.right)),
                        s.left, 0};
        SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
    }
}

LRESULT OnSetCaretIndex(HWND hwnd, ListBoxState& s, int index)
{
    if (!s.items.Valid(index))
        return LB_ERR;
    // Scrolls the item into view but leaves the selected flags of the items alone.
    SetCurrent(hwnd, s, index);
    return LB_OKAY;
}

LRESULT OnSetItemHeight(HWND hwnd, ListBoxState& s, int index, int height)
{
    // The caller passes only the low word, so a negative height arrives as a large number and
    // fails here: -1 comes as 65535.
    if (height == 0 || height > kMostItemHeight)
        return LB_ERR;
    // The index matters only where rows have heights of their own; otherwise one height is set for
    // the whole box.
    if (VariableHeights(hwnd))
    {
        if (!s.items.Valid(index))
            return LB_ERR;
        s.items.At(index).height = height;
    }
    else
        s.itemHeight = height;
    return Redraw(hwnd, LB_OKAY);
}

LRESULT OnGetItemRect(HWND hwnd, ListBoxState& s, int index, RECT* out)
{
    // An item scrolled out of view still gets a rectangle, lying above or below the client area.
    if (!s.items.Valid(index) || !out)
        return LB_ERR;
    *out = ItemRect(hwnd, s, index);
    return 1;
}

// The nearest item in the low word; the high word is 1 when the point is
// outside the client area or past the last item.
LRESULT OnItemFromPoint(HWND hwnd, ListBoxState& s, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int index = ItemAtY(hwnd, s, y);
    // Tested before the clamp below, which would hide that the point was past the items. With
    // three rows of 16 in a taller box, y 60 gives index 3, so the answer is item 2 with the high
    // word 1.
    bool outside = y < 0 || y >= client.bottom || index >= s.items.Count();
    // In an empty box the index becomes 0, and the high word tells that no item is there.
    index = std::clamp(index, 0, std::max(0, s.items.Count() - 1));
    return MAKELONG(index, outside ? 1 : 0);
}

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ListBoxState* s)
{
    // Some messages carry something else in wParam: LB_SETSEL and LB_SELITEMRANGE a select flag,
    // and LB_GETSELITEMS the room in the caller's array. Messages without a case of their own go
    // to DefWindowProcW.
    int index = static_cast<int>(wParam); // the item most messages name
    bool strings = HasStrings(StyleOf(hwnd));
    switch (msg)
    {
    case WM_CREATE: return OnCreate(hwnd, *s);
    // Tells a dialog to pass arrow keys and characters to the box instead of using them for its
    // own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocusChanged(hwnd, *s, msg);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, *s, wParam, GET_Y_LPARAM(lParam));
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, *s, wParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, *s, wParam);
    case WM_HSCROLL: return OnHScroll(hwnd, *s, wParam);
    case LB_ADDSTRING:
    case LB_INSERTSTRING: return OnAddString(hwnd, *s, msg, index, lParam);
    case LB_DELETESTRING: return OnDeleteString(hwnd, *s, index);
    case LB_RESETCONTENT: return OnResetContent(hwnd, *s);
    case LB_GETCOUNT: return s->items.Count();
    case LB_GETTEXT: return s->items.CopyText(index, strings, lParam);
    case LB_GETTEXTLEN: return s->items.TextLength(index, strings);
    case LB_GETITEMDATA: return s->items.Data(index);
    case LB_SETITEMDATA: return s->items.SetData(index, lParam);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return s->items.FindFromMessage(index, lParam, strings, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: return OnSelectString(hwnd, *s, index, lParam);
    case LB_SETCURSEL: return OnSetCurSel(hwnd, *s, index);
    case LB_GETCURSEL: return s->current;
    case LB_SETSEL: return OnSetSel(hwnd, *s, wParam != 0, static_cast<int>(lParam));
    case LB_GETSEL: return OnGetSel(hwnd, *s, index);
    case LB_SELITEMRANGE: return OnSelItemRange(hwnd, *s, wParam != 0, lParam);
    case LB_GETSELCOUNT: return OnGetSelCount(hwnd, *s);
    case LB_GETSELITEMS: return OnGetSelItems(hwnd, *s, index, reinterpret_cast<int*>(lParam));
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return OnSetTopIndex(hwnd, *s, index);
    case LB_GETCARETINDEX: return s->current;
    case LB_SETCARETINDEX: return OnSetCaretIndex(hwnd, *s, index);
    case LB_GETITEMHEIGHT: return HeightOf(hwnd, *s, index);
    case LB_SETITEMHEIGHT: return OnSetItemHeight(hwnd, *s, index, LOWORD(lParam));
    case LB_GETITEMRECT: return OnGetItemRect(hwnd, *s, index, reinterpret_cast<RECT*>(lParam));
    case LB_ITEMFROMPOINT: return OnItemFromPoint(hwnd, *s, GET_Y_LPARAM(lParam));
    case LB_GETHORIZONTALEXTENT: return s->horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        // The sideways offset isn't touched here; with a horizontal bar SyncScrollBars limits it
        // before the next paint.
        s->horizontalExtent = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The box keeps the scroll-bar styles it was made with; its bars come and go
// with what there is to scroll, brought up to date before each paint.
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        if (ListBoxState* s = StatesOf<ListBoxState>().Find(hwnd); s && s->barStale && s->bars)
        {
            // Cleared before the update, so a message that reaches the box while its bars change
            // can mark them stale again without being overruled.
            s->barStale = false;
            SyncScrollBars(hwnd, *s);
        }
    // Taken before the message is handled, since handling may change the style, and stored only at
    // WM_NCCREATE. Later the live style can't tell which bars the box was made with, because
    // hiding a bar removes its style bit.
    const DWORD bars = StyleOf(hwnd) & kScrollBars;
    const LRESULT r = ControlWindowProc<StatesOf<ListBoxState>, PaintListBox, ListBoxMessage>(hwnd, msg, wParam, lParam);
    // Looked up after the call, as handling the message may have created or removed the state.
    if (ListBoxState* s = StatesOf<ListBoxState>().Find(hwnd))
    {
        if (msg == WM_NCCREATE)
            s->bars = bars;
        // Any message but the painting ones may have changed items, rows or size, so it marks the
        // bars stale. Many additions in a row thus cost one update at the next paint.
        if (msg != WM_PAINT && msg != WM_NCPAINT && msg != WM_ERASEBKGND && msg != WM_PRINTCLIENT)
            s->barStale = true;
    }
    return r;
}
} // namespace

void RegisterListBox()
{
    // Without CS_DBLCLKS the second press would arrive as another WM_LBUTTONDOWN and LBN_DBLCLK
    // would not be sent.
    RegisterControlClass(u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC);
}
} // namespace win::controls
