// The list-view control ("SysListView32"). Items sit in a grid of equal
// cells: one column of rows in the report view, rows of cells in the icon
// views, columns of rows in the list view. Scrolling moves whole rows
// (columns in the list view); the report view draws its column band above
// the rows.

#include "Platform/windows/ListView.h"

#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"

#include "ControlSupport.h"

#include <algorithm>
#include <vector>

namespace win::controls
{
namespace
{
// Implements the list-view control: it keeps the items, columns and scroll of each window in one
// ListState, paints them and answers the window's messages. ListMessage is the entry point and
// hands each message to a handler. The handlers, the painter and the hit test take their geometry
// from LayoutOf, which is worked out afresh on each call, so nothing cached needs refreshing when
// a style, font or size changes. Notifications run the parent's code in the middle of a handler,
// and that code may change or destroy the list. State is therefore looked up again by window
// handle after such calls, before it is used further.
struct ListItem
{
    // Holds at least one string, since several places read texts[0] without checking. Sub-item
    // strings are added on demand by WriteItem, so the vector may be shorter than the number of
    // columns, and readers treat a missing entry as empty.
    std::vector<std::u16string> texts{std::u16string()}; // the item's, then each sub-item's
    // An index into the image list of the current view; a negative value draws no picture and
    // reserves no room for one.
    int image = -1;
    LPARAM param = 0;
    // LVIS_ bits. Besides selection and focus they hold the state image number in bits 12 to 15,
    // which is where the tick of a check box lives.
    UINT state = 0;
    int indent = 0;
    bool placed = false; // the owner set its place (LVM_SETITEMPOSITION32)
    POINT pos{};         // that place, view coordinates
};

// One column of the report view. The header child keeps its own copy of the headings under the
// same indexes, so a change made here has to be sent there as well.
struct ListColumn
{
    std::u16string text;
    int width = 100;
    int fmt = LVCFMT_LEFT;
};

// Everything one list-view window remembers. A reference to it dies with the window, so a handler
// must not touch it after a notification without first finding it again by handle.
struct ListState
{
    // An item's position in this vector is the item index that messages and notifications use, so
    // inserting, erasing and sorting renumber the items.
    std::vector<ListItem> items;
    std::vector<ListColumn> columns;
    DWORD exStyle = 0;
    // The icon view draws from this list; the other views draw from the small one.
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    HIMAGELIST stateImages = nullptr; // LVSIL_STATE
    HFONT font = nullptr;
    COLORREF bk = CLR_DEFAULT;
    COLORREF textBk = CLR_DEFAULT;
    // Counted in whole lines, not pixels. It has no effect in a free layout, which scrolls by
    // originX and originY instead.
    int scroll = 0; // first visible row (icon and report views) or column (list view)
    bool focused = false;
    HWND header = nullptr; // the report view's column headings
    int spacingX = -1, spacingY = -1; // the icon view's cell; -1: the default
    HWND edit = nullptr;   // the open label edit
    int editing = -1;      // its item
    // Set while EndLabelEdit runs, so that a second call arriving from the parent's handler or
    // from the destruction of the edit returns at once instead of ending the same edit twice.
    bool ending = false;
    int clickedFocus = -1; // a press on the focused item, which a quick release may turn into an edit
    bool placedItems = false;    // the owner has placed items: the icon views lay out freely
    int originX = 0, originY = 0; // the free layout's scroll, in pixels
};

// Identifies the timer among those of this window; WM_TIMER passes other ids on to the default
// procedure.
constexpr UINT_PTR kEditTimer = 0x4C564544; // the slow second click's wait

// What WM_STYLECHANGED points at: the old and the new style.
struct StyleChange
{
    // The order of the two fields matters, because the message's lParam is read straight through
    // this type, old style first.
    DWORD styleOld, styleNew;
};

// The view is kept in the window style and not in ListState, so whoever changes the style changes
// the view.
DWORD View(HWND hwnd) { return StyleOf(hwnd) & LVS_TYPEMASK; }

constexpr int kCheckBoxSize = 13;
// Painting, the click test, the label rectangle and the automatic column width all use this one
// figure. If one of them departed from it, clicks and labels would no longer line up with the
// drawn box.
constexpr int kCheckBoxRoom = 18; // the box and its margins, left of the icon and label
// A tick is state image 2 and an empty box state image 1, held in bits 12 to 15: 0x2000 and
// 0x1000. The value 0 means that no state image has been set.
constexpr UINT kUnticked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);

// Whether the items carry tick boxes (never in the icon view).
bool HasCheckBoxes(HWND hwnd, const ListState& s)
{
    // The extended style alone is not enough: the icon view shows no boxes even while the style is
    // on, and the items keep their tick bits for the next view.
    return (s.exStyle & LVS_EX_CHECKBOXES) && View(hwnd) != LVS_ICON;
}

// Where the cells are and how many fit.
struct Layout
{
    // The size of one cell. In the report view the width is the sum of the column widths and may
    // be 0 when there are no columns.
    int cellW = 0, cellH = 0;
    int top = 0;            // below the report view's column band
    bool byColumns = false; // the list view fills columns first
    // Always at least 1, so index / perLine and index % perLine are valid even in a window too
    // small for a single cell.
    int perLine = 1;        // cells in a row (by rows) or in a column (by columns)
    // May be 0 in the report view when the client area is shorter than the header band plus one
    // row; the other views keep it at 1 or more.
    int visibleLines = 1;   // fully visible rows (by rows) or columns (by columns)
    int headerH = 0;
    bool free = false;      // an icon view with items placed by the owner: pixels, not lines
    int width = 0, height = 0; // the client area
};

int TextHeight(HWND hwnd, const ListState& s)
{
    return FontLineHeight(hwnd, s.font);
}

// Measures the label of each item with the list's font. LayoutOf calls this in the list and
// small-icon views, so each layout there costs time in proportion to the number of items.
int WidestText(HWND hwnd, const ListState& s)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    int widest = 0;
    for (const auto& item : s.items)
    {
        SIZE size{};
        GetTextExtentPoint32W(hdc, item.texts[0].c_str(), static_cast<int>(item.texts[0].size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    // The old font goes back before the DC is released, so the list's font is not left selected in
    // it.
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return widest;
}

// The fallback applies to both sides when there is no list or its size can't be read. LayoutOf
// passes 16 or 32 to keep cells a sensible size, while painting passes 0 so that no room is left
// for a missing picture.
SIZE IconSize(HIMAGELIST list, int fallback)
{
    int cx = 0, cy = 0;
    if (!list || !ImageList_GetIconSize(list, &cx, &cy))
        cx = cy = fallback;
    return SIZE{cx, cy};
}

// Turns the window's style, client size, font and image lists into cell geometry. It changes
// nothing in the state, so it can be called before and after a change to compare the two, as
// OnSetIconSpacing does.
Layout LayoutOf(HWND hwnd, const ListState& s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    int width = c.right - c.left, height = c.bottom - c.top;
    int textH = TextHeight(hwnd, s);
    SIZE small = IconSize(s.small, 16);
    Layout l;
    l.width = width;
    l.height = height;
    const DWORD view = View(hwnd);
    // One placed item is enough to switch an icon view to the free layout, where items without a
    // place still take their grid cell. The auto-arrange style overrides this and puts the items
    // back on the grid.
    l.free = (view == LVS_ICON || view == LVS_SMALLICON) && s.placedItems && !(StyleOf(hwnd) & LVS_AUTOARRANGE);
    switch (view)
    {
    case LVS_REPORT:
    {
        // With a text height of 16 the band is 24 high and, with small icons of 16, a row is 20. A
        // client height of 224 then shows (224 - 24) / 20 = 10 full rows. Without headings the
        // band is 0 and the rows start at the top.
        l.headerH = (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : textH + 8;
        l.top = l.headerH;
        l.cellH = std::max(textH, static_cast<int>(small.cy)) + 4;
        l.cellW = 0;
        for (const auto& col : s.columns)
            l.cellW += col.width;
        l.visibleLines = std::max(0, (height - l.top) / l.cellH);
        break;
    }
    case LVS_LIST:
        l.byColumns = true;
        l.cellH = std::max(textH, static_cast<int>(small.cy)) + 4;
        // The widest label plus the small icon plus 12 pixels: a label of 60 with an icon of 16
        // gives 88. The upper bound is at least 40 because std::clamp needs its low limit not to
        // exceed its high one, even in a window narrower than that.
        l.cellW = std::clamp(WidestText(hwnd, s) + static_cast<int>(small.cx) + 12, 40, std::max(40, width));
        l.perLine = std::max(1, height / l.cellH);
        l.visibleLines = std::max(1, width / l.cellW);
        break;
    case LVS_SMALLICON:
        l.cellH = std::max(textH, static_cast<int>(small.cy)) + 4;
        l.cellW = std::clamp(WidestText(hwnd, s) + static_cast<int>(small.cx) + 12, 40, std::max(40, width));
        l.perLine = std::max(1, width / l.cellW);
        l.visibleLines = std::max(1, height / l.cellH);
        break;
    default:
    {
        SIZE big = IconSize(s.normal, 32);
        // A spacing set by the owner wins on each axis separately. The default leaves room for two
        // lines of text: with an icon of 32 and a text height of 16 the cell is 76 wide and 32 + 6
        // + 32 + 6 = 76 high.
        l.cellW = s.spacingX > 0 ? s.spacingX : std::max(76, static_cast<int>(big.cx) + 12);
        l.cellH = s.spacingY > 0 ? s.spacingY : static_cast<int>(big.cy) + 6 + 2 * textH + 6;
        if (View(hwnd) == LVS_ICON && (StyleOf(hwnd) & LVS_ALIGNMASK) == LVS_ALIGNLEFT)
        {
            // Down the columns first: a view one cell high is a single row.
            l.byColumns = true;
            l.perLine = std::max(1, height / l.cellH);
            l.visibleLines = std::max(1, width / l.cellW);
        }
        else
        {
            l.perLine = std::max(1, width / l.cellW);
            l.visibleLines = std::max(1, height / l.cellH);
        }
        break;
    }
    }
    return l;
}

// --- The header child ----------------------------------------------------------

bool ShowsHeader(HWND hwnd)
{
    return View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
}

// The header lies along the top of a report view, as high as its band; hidden otherwise.
void PlaceHeader(HWND hwnd, ListState& s)
{
    if (!s.header)
        return;
    // The header child exists in all views and is merely hidden in those without headings, so
    // switching views does not create or destroy it.
    if (!ShowsHeader(hwnd))
    {
        ShowWindow(s.header, SW_HIDE);
        return;
    }
    RECT c;
    GetClientRect(hwnd, &c);
    // The height comes from LayoutOf, the same value that sets where the rows start, so the header
    // and the first row meet exactly.
    SetWindowPos(s.header, nullptr, 0, 0, c.right - c.left, LayoutOf(hwnd, s).headerH,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The header is made without WS_VISIBLE and with no size; PlaceHeader gives it both when the
// report view needs them.
void MakeHeader(HWND hwnd, ListState& s)
{
    DWORD style = WS_CHILD | HDS_HORZ | ((StyleOf(hwnd) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
    s.header = CreateWindowExW(0, WC_HEADERW, u"", style, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    // Creating a child can send messages to the parent, so the state is looked up again before it
    // is used.
    if (auto* again = StatesOf<ListState>().Find(hwnd))
        PlaceHeader(hwnd, *again);
}

// The returned structure points into the column's own string and does not copy it. The column must
// therefore stay alive and unchanged until the message that carries the structure has been sent.
HDITEMW HeadingOf(const ListColumn& col)
{
    HDITEMW hi{};
    hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    hi.cxy = col.width;
    hi.pszText = const_cast<LPWSTR>(col.text.c_str());
    hi.fmt = HDF_STRING | (col.fmt & HDF_JUSTIFYMASK); // the alignments share their values
    return hi;
}

// Rounds up, so a partly filled last line counts: 10 items at 3 per line make (10 + 2) / 3 = 4
// lines.
int LineCount(const Layout& l, int items) { return (items + l.perLine - 1) / l.perLine; }

// The scroll at which the last line is the last fully visible one: with 4 lines and 2 visible it
// is 2. When all lines fit it is 0.
int MaxScroll(const Layout& l, int items) { return std::max(0, LineCount(l, items) - l.visibleLines); }

// The cell of item `index` in the rows (or columns), `firstLine` scrolled off.
RECT GridRect(const Layout& l, int index, int firstLine)
{
    int line = index / l.perLine, cell = index % l.perLine;
    int x, y;
    if (l.byColumns)
    {
        x = (line - firstLine) * l.cellW;
        y = l.top + cell * l.cellH;
    }
    else
    {
        x = cell * l.cellW;
        y = l.top + (line - firstLine) * l.cellH;
    }
    return RECT{x, y, x + l.cellW, y + l.cellH};
}

// An item's cell in view coordinates: its place when the owner set one (in
// a free layout), otherwise its cell of the rows.
RECT ViewRect(const Layout& l, const ListState& s, int index)
{
    // An index out of range falls through to the grid computation instead of reading past the
    // items.
    if (l.free && index >= 0 && index < static_cast<int>(s.items.size()))
        if (const ListItem& item = s.items[static_cast<std::size_t>(index)]; item.placed)
            return RECT{item.pos.x, item.pos.y, item.pos.x + l.cellW, item.pos.y + l.cellH};
    // The scroll is left out here on purpose: view coordinates don't move when the list scrolls,
    // and ItemRect applies the scroll.
    return GridRect(l, index, 0);
}

// Gives the cell in client coordinates, with the scroll taken off: whole lines on the grid, pixels
// in a free layout. Painting, hit testing and the rectangle messages all go through here, so what
// is drawn and what is clicked agree.
RECT ItemRect(const Layout& l, const ListState& s, int index)
{
    if (!l.free)
        return GridRect(l, index, s.scroll);
    RECT r = ViewRect(l, s, index);
    OffsetRect(&r, -s.originX, -s.originY);
    return r;
}

// The free layout's scroll stays within the extent of all items (and the view's corner).
void ClampOrigin(const Layout& l, ListState& s)
{
    // Starting from an empty rectangle at 0,0 keeps the view's corner inside the extent. Items
    // placed at negative coordinates widen it to the left or top, and the origin may then become
    // negative too.
    RECT extent{0, 0, 0, 0};
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
    {
        const RECT r = ViewRect(l, s, i);
        extent = RECT{std::min(extent.left, r.left), std::min(extent.top, r.top), std::max(extent.right, r.right),
                      std::max(extent.bottom, r.bottom)};
    }
    // With an extent from 0 to 500 and a view 300 wide, the origin may run from 0 to 200. When
    // everything fits, the inner max makes both limits equal, which pins the origin to the
    // extent's left edge and keeps std::clamp's limits in order.
    s.originX = std::clamp(s.originX, static_cast<int>(extent.left),
                           std::max(static_cast<int>(extent.left), static_cast<int>(extent.right) - l.width));
    s.originY = std::clamp(s.originY, static_cast<int>(extent.top),
                           std::max(static_cast<int>(extent.top), static_cast<int>(extent.bottom) - l.height));
}

// Finds the item whose cell holds a client point, or -1. On the grid it is GridRect run backwards,
// with no search. The whole cell counts, not just the icon or the text.
int HitTest(HWND hwnd, const ListState& s, POINT p)
{
    Layout l = LayoutOf(hwnd, s);
    // A point in the header band hits no item. A report without columns has a cell width of 0,
    // which must not reach the divisions below.
    if (p.y < l.top || l.cellW <= 0)
        return -1;
    int count = static_cast<int>(s.items.size());
    if (l.free)
    {
        // The last item drawn at the point is the one on top.
        for (int i = count - 1; i >= 0; --i)
            if (const RECT r = ItemRect(l, s, i); PtInRect(&r, p))
                return i;
        return -1;
    }
    int line, cell;
    if (l.byColumns)
    {
        line = p.x / l.cellW + s.scroll;
        cell = (p.y - l.top) / l.cellH;
    }
    else
    {
        line = (p.y - l.top) / l.cellH + s.scroll;
        cell = p.x / l.cellW;
    }
    // The space beyond the last cell of a line belongs to no item; without this test it would wrap
    // to the first items of the next line. The sign of x is tested because division rounds towards
    // zero, so -5 / 100 would pass for cell 0.
    if (p.x < 0 || cell >= l.perLine)
        return -1;
    int index = line * l.perLine + cell;
    return index >= 0 && index < count ? index : -1;
}

// Sends an NMLISTVIEW to the parent and waits for it to be handled. The caller must treat its
// ListState pointers and references as stale afterwards.
void Notify(HWND hwnd, UINT code, int item, UINT newState, UINT oldState, UINT changed, LPARAM param)
{
    NMLISTVIEW nm{};
    nm.hdr = NotifyHeader(hwnd, code);
    nm.iItem = item;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = param;
    SendNotify(hwnd, nm.hdr);
}

// Sets one item's state bits within the mask; a new focus takes the focus
// from the others, a new selection in a single-selection list takes theirs.
// The parent hears of each change. False when the window went away meanwhile.
bool SetState(HWND hwnd, int index, UINT state, UINT mask)
{
    auto* s = StatesOf<ListState>().Find(hwnd);
    // An index out of range is not a failure: the result only tells whether the window still
    // lives, so callers that loop over items can carry on after the parent has removed some.
    if (!s || index < 0 || index >= static_cast<int>(s->items.size()))
        return s != nullptr;
    UINT old = s->items[static_cast<std::size_t>(index)].state;
    UINT now = (old & ~mask) | (state & mask);
    // Setting bits that are already set sends no notification and causes no repaint.
    if (now == old)
        return true;
    // The recursive call only clears a bit, so it can't enter these loops again and the recursion
    // goes one level deep. The previous holder is told about its loss before this item gains the
    // focus.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (int i = 0; s && i < static_cast<int>(s->items.size()); ++i)
            if (i != index && (s->items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED))
            {
                if (!SetState(hwnd, i, 0, LVIS_FOCUSED))
                    return false;
                s = StatesOf<ListState>().Find(hwnd);
            }
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
        for (int i = 0; s && i < static_cast<int>(s->items.size()); ++i)
            if (i != index && (s->items[static_cast<std::size_t>(i)].state & LVIS_SELECTED))
            {
                if (!SetState(hwnd, i, 0, LVIS_SELECTED))
                    return false;
                s = StatesOf<ListState>().Find(hwnd);
            }
    if (!s || index >= static_cast<int>(s->items.size()))
        return s != nullptr;
    auto& item = s->items[static_cast<std::size_t>(index)];
    // The state is read a second time because the notifications sent above may have changed this
    // very item. The bits are then merged into what it holds now.
    old = item.state;
    item.state = (old & ~mask) | (state & mask);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The new state is stored before the parent hears of it, so a handler that asks for the state
    // gets the new one.
    Notify(hwnd, LVN_ITEMCHANGED, index, item.state, old, LVIF_STATE, item.param);
    return StatesOf<ListState>().Find(hwnd) != nullptr;
}

void EnsureVisible(HWND hwnd, ListState& s, int index)
{
    int count = static_cast<int>(s.items.size());
    if (index < 0 || index >= count)
        return;
    Layout l = LayoutOf(hwnd, s);
    if (l.free)
    {
        // The least scroll that shows the whole cell (its top-left corner when it is larger than the view).
        const RECT r = ItemRect(l, s, index);
        // The scroll moves by the overhang, but not past the cell's left edge. In a view 300 wide
        // a cell from 280 to 360 scrolls by 60. In a view 100 wide a cell from 20 to 150 scrolls
        // by 20 and not 50, which keeps its left edge in view.
        if (r.right > l.width)
            s.originX += std::min<int>(r.right - l.width, r.left);
        else if (r.left < 0)
            s.originX += r.left;
        if (r.bottom > l.height)
            s.originY += std::min<int>(r.bottom - l.height, r.top);
        else if (r.top < 0)
            s.originY += r.top;
        ClampOrigin(l, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    int line = index / l.perLine;
    // At least one line is assumed visible, since the report view can report 0 and the scroll
    // would otherwise land one line past the item.
    int visible = std::max(1, l.visibleLines);
    if (line < s.scroll)
        s.scroll = line;
    else if (line >= s.scroll + visible)
        s.scroll = line - visible + 1;
    s.scroll = std::clamp(s.scroll, 0, std::max(0, LineCount(l, count) - 1));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The user picks an item: it alone is selected (Ctrl toggles it instead in a
// multiple-selection list), it takes the focus and comes into view.
void Pick(HWND hwnd, int index, bool toggle)
{
    auto* s = StatesOf<ListState>().Find(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size()))
        return;
    if (toggle && !(StyleOf(hwnd) & LVS_SINGLESEL))
    {
        UINT sel = s->items[static_cast<std::size_t>(index)].state & LVIS_SELECTED;
        // The XOR turns the selection bit round, and both bits go in one call, so the parent gets
        // a single notification for this item. The selection of the other items is left alone.
        SetState(hwnd, index, LVIS_FOCUSED | (sel ^ LVIS_SELECTED), LVIS_FOCUSED | LVIS_SELECTED);
    }
    else
    {
        // The others are deselected before the picked item is selected, and the parent is told
        // about each. The item count is read again on each pass, because a handler may remove
        // items.
        for (int i = 0; s && i < static_cast<int>(s->items.size()); ++i)
            if (i != index && (s->items[static_cast<std::size_t>(i)].state & LVIS_SELECTED))
            {
                if (!SetState(hwnd, i, 0, LVIS_SELECTED))
                    return;
                s = StatesOf<ListState>().Find(hwnd);
            }
        SetState(hwnd, index, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }
    // The last notification may have destroyed the window, so the state is found again before
    // scrolling. EnsureVisible checks the index itself in case the item is gone.
    if (auto* again = StatesOf<ListState>().Find(hwnd))
        EnsureVisible(hwnd, *again, index);
}

// Searches after `start`, not at it, so -1 begins with the first item and passing back the last
// result continues the search. When both flags are given an item must match both; with neither,
// the next item is returned.
int NextItem(const ListState& s, int start, UINT flags)
{
    int count = static_cast<int>(s.items.size());
    for (int i = std::max(0, start + 1); i < count; ++i)
    {
        UINT st = s.items[static_cast<std::size_t>(i)].state;
        if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED))
            continue;
        if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED))
            continue;
        return i;
    }
    return -1;
}

void DrawLabel(HDC hdc, const std::u16string& text, RECT r, UINT format)
{
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter. Text that
    // does not fit ends in an ellipsis.
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// NM_CUSTOMDRAW to the parent: the handler's answer; `cd` carries its colours back.
LRESULT CustomDraw(HWND hwnd, HDC hdc, NMLVCUSTOMDRAW& cd, DWORD stage, RECT rc, int item, int sub, UINT itemState,
                   LPARAM param)
{
    // The structure is reset for each stage, so colours a handler set for one item don't carry
    // over to the next.
    cd = NMLVCUSTOMDRAW{};
    cd.nmcd.hdr = NotifyHeader(hwnd, NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.uItemState = ((itemState & LVIS_SELECTED) ? CDIS_SELECTED : 0u) | ((itemState & LVIS_FOCUSED) ? CDIS_FOCUS : 0u);
    cd.nmcd.lItemlParam = param;
    cd.clrText = GetSysColor(COLOR_WINDOWTEXT);
    cd.clrTextBk = CLR_DEFAULT;
    cd.iSubItem = sub;
    // The DC is saved and restored around the handler, so a pen, colour or clip region it leaves
    // behind can't affect the rest of the paint.
    int saved = SaveDC(hdc);
    LRESULT answer = SendNotify(hwnd, cd.nmcd.hdr);
    // A font the handler selected with CDRF_NEWFONT outlives the restore.
    HGDIOBJ chosen = (answer & CDRF_NEWFONT) ? GetCurrentObject(hdc, OBJ_FONT) : nullptr;
    RestoreDC(hdc, saved);
    if (chosen)
        SelectObject(hdc, chosen);
    return answer;
}

// What every item of one paint shares.
struct PaintContext
{
    HWND hwnd;
    HDC hdc;
    RECT client;
    Layout l;
    DWORD view;
    bool report;
    HIMAGELIST images;
    SIZE icon;
    HPEN grid;
    NMLVCUSTOMDRAW& cd;
    bool borderSelect; // LVS_EX_BORDERSELECT in the icon view
};

// How a selected item is drawn.
struct SelectionLook
{
    bool selected;
    HBRUSH brush;
    COLORREF text;
};

constexpr int kBorderSelectWidth = 2; // the frame round a selected picture with LVS_EX_BORDERSELECT

// An item of the icon view: its picture over its label; the focus rectangle.
// With border select a selected item keeps its picture and label as they
// are and gets a frame in the selection colour round the picture.
RECT PaintIconItem(const PaintContext& p, const ListItem& item, RECT r, const SelectionLook& look)
{
    const int iconX = r.left + (p.l.cellW - p.icon.cx) / 2, iconY = r.top + 4;
    const bool highlight = look.selected && !p.borderSelect;
    if (p.images && item.image >= 0)
        ImageList_Draw(p.images, item.image, p.hdc, iconX, iconY, highlight ? ILD_SELECTED : ILD_NORMAL);
    if (look.selected && p.borderSelect)
    {
        const int w = kBorderSelectWidth;
        // Four strips that don't overlap, laid just outside the picture. A picture of 32 by 32
        // gets a frame of 36 by 36 outside.
        const RECT sides[] = {
            {iconX - w, iconY - w, iconX + p.icon.cx + w, iconY},                       // above
            {iconX - w, iconY + p.icon.cy, iconX + p.icon.cx + w, iconY + p.icon.cy + w}, // below
            {iconX - w, iconY, iconX, iconY + p.icon.cy},                               // left
            {iconX + p.icon.cx, iconY, iconX + p.icon.cx + w, iconY + p.icon.cy},       // right
        };
        for (const RECT& side : sides)
            FillRect(p.hdc, &side, look.brush);
    }
    // The label starts at the same offset that OnGetItemRect uses to split icon from label: 4,
    // then the icon height but at least 32, then 2. The two have to stay equal, because the label
    // edit is placed with that rectangle.
    RECT label{r.left + 2, r.top + 4 + std::max<int>(p.icon.cy, 32) + 2, r.right - 2, r.bottom - 2};
    if (highlight)
        FillRect(p.hdc, &label, look.brush);
    SetTextColor(p.hdc, highlight ? look.text : GetSysColor(COLOR_WINDOWTEXT));
    DrawLabel(p.hdc, item.texts[0], label, DT_CENTER | DT_WORDBREAK);
    // The caller uses the label as the focus rectangle, so the focus goes round the text and not
    // the whole cell.
    return label;
}

// An item of the list, small-icon or report view, cell by cell (the report
// view's cells each offered to custom draw when the item asked for that).
// False when the list went away during a custom-draw call.
bool PaintItemCells(const PaintContext& p, ListState*& s, int i, ListItem& item, RECT r, LRESULT itemAnswer,
                    const SelectionLook& look, RECT& focus)
{
    HDC hdc = p.hdc;
    int x = r.left;
    // The other views have a single cell per item, holding text 0.
    std::size_t columns = p.report ? std::max<std::size_t>(1, s->columns.size()) : 1;
    // The text colour the item stage of custom draw left (the default when not asked).
    const COLORREF itemText = p.cd.clrText;
    for (std::size_t col = 0; col < columns; ++col)
    {
        int w = p.report ? (col < s->columns.size() ? s->columns[col].width : 0) : p.l.cellW;
        RECT cell{x, r.top, x + w, r.bottom};
        COLORREF cellText = itemText;
        if (p.report && (itemAnswer & CDRF_NOTIFYSUBITEMDRAW))
        {
            // Each cell starts from the list's font unless the item stage chose one, so a font
            // picked for one column does not spread to the next.
            if (!(itemAnswer & CDRF_NEWFONT))
                SelectObject(hdc, FontOr(s->font));
            LRESULT answer = CustomDraw(p.hwnd, hdc, p.cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, cell, i,
                                        static_cast<int>(col), item.state, item.param);
            // The pointer is a reference to the caller's, so after this line the caller also sees
            // the fresh state, or null when the list is gone.
            if (!(s = StatesOf<ListState>().Find(p.hwnd)))
                return false;
            if (!(answer & CDRF_NEWFONT) && !(itemAnswer & CDRF_NEWFONT))
                SelectObject(hdc, FontOr(s->font));
            SetBkMode(hdc, TRANSPARENT);
            // The handler may have removed items. The cells stop here, but the row's grid line
            // below is still drawn.
            if (i >= static_cast<int>(s->items.size()))
                break;
            item = s->items[static_cast<std::size_t>(i)];
            if (answer & CDRF_SKIPDEFAULT)
            {
                // The position moves on even for a skipped cell; otherwise the columns after it
                // would be drawn too far left.
                x += w;
                continue;
            }
            cellText = p.cd.clrText;
            if (p.cd.clrTextBk != CLR_DEFAULT)
            {
                HBRUSH back = CreateSolidBrush(p.cd.clrTextBk);
                FillRect(hdc, &cell, back);
                DeleteObject(back);
            }
        }
        RECT text = cell;
        text.left += 4;
        text.right -= 4;
        // A full-row selection is filled first: the tick box and the icon
        // are drawn over it.
        const bool fullRow = p.report && (s->exStyle & LVS_EX_FULLROWSELECT);
        if (look.selected && fullRow && cell.right > cell.left)
        {
            // Each cell fills its own part of the row. The focus rectangle is set once, at the
            // first column, to cover the row.
            FillRect(hdc, &cell, look.brush);
            if (col == 0)
                focus = RECT{r.left, r.top, r.right, r.bottom};
        }
        if (col == 0)
        {
            if (HasCheckBoxes(p.hwnd, *s))
            {
                RECT box{text.left, r.top + (p.l.cellH - kCheckBoxSize) / 2, text.left + kCheckBoxSize,
                         r.top + (p.l.cellH - kCheckBoxSize) / 2 + kCheckBoxSize};
                // Bits 12 to 15 hold the state image number, so 0x2000 gives 2. When that number
                // has no picture in the state list, the system's check box is drawn instead,
                // ticked only for state 2.
                const int stateImage = static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12);
                if (s->stateImages && stateImage > 0 && stateImage < ImageList_GetImageCount(s->stateImages))
                    ImageList_Draw(s->stateImages, stateImage, hdc, box.left, box.top, ILD_TRANSPARENT);
                else
                    DrawFrameControl(hdc, &box, DFC_BUTTON,
                                     DFCS_BUTTONCHECK |
                                         ((item.state & LVIS_STATEIMAGEMASK) == kTicked ? DFCS_CHECKED : 0));
                text.left += kCheckBoxRoom;
            }
            // Each indent step is one icon wide and at least 16, so an item of indent 2 with icons
            // of 16 starts 32 pixels further in. The text edge moves on past the box, the indent
            // and the icon in turn.
            text.left += item.indent * std::max<int>(p.icon.cx, 16);
            if (p.images && item.image >= 0)
            {
                ImageList_Draw(p.images, item.image, hdc, text.left, r.top + (p.l.cellH - p.icon.cy) / 2,
                               look.selected ? ILD_SELECTED : ILD_NORMAL);
                text.left += p.icon.cx + 2;
            }
        }
        // Without full-row select only the first column is highlighted, from just before the text
        // to the cell's right edge, leaving the box and the icon outside the fill. That is also
        // why it is drawn after them.
        if (look.selected && col == 0 && !fullRow)
        {
            RECT hi{text.left - 2, r.top, cell.right, r.bottom};
            if (hi.right > hi.left)
                FillRect(hdc, &hi, look.brush);
            focus = hi;
        }
        // On a highlighted cell the selection's text colour wins over one chosen by custom draw;
        // other cells keep the handler's colour.
        SetTextColor(hdc, look.selected && (col == 0 || fullRow) ? look.text : cellText);
        // An item may have fewer strings than there are columns; the remaining cells stay empty.
        if (col < item.texts.size())
        {
            UINT align = p.report && !s->columns.empty() && s->columns[col].fmt == LVCFMT_RIGHT    ? DT_RIGHT
                         : p.report && !s->columns.empty() && s->columns[col].fmt == LVCFMT_CENTER ? DT_CENTER
                                                                                                   : DT_LEFT;
            DrawLabel(hdc, item.texts[col], text, align | DT_VCENTER | DT_SINGLELINE);
        }
        x += w;
    }
    if (p.report && (s->exStyle & LVS_EX_GRIDLINES))
    {
        HGDIOBJ oldPen = SelectObject(hdc, p.grid);
        MoveToEx(hdc, p.client.left, r.bottom - 1, nullptr);
        LineTo(hdc, p.client.right, r.bottom - 1);
        SelectObject(hdc, oldPen);
    }
    return true;
}

// The report view's column lines and, without a header child, its column band.
void PaintReportFrame(const PaintContext& p, const ListState& s)
{
    HDC hdc = p.hdc;
    const RECT& c = p.client;
    if (s.exStyle & LVS_EX_GRIDLINES)
    {
        HGDIOBJ oldPen = SelectObject(hdc, p.grid);
        int x = 0;
        for (const auto& col : s.columns)
        {
            // The line is drawn on the last pixel of each column: widths of 100 and 50 put lines
            // at 99 and 149. They run down to the bottom of the view, past the last row.
            x += col.width;
            MoveToEx(hdc, x - 1, p.l.top, nullptr);
            LineTo(hdc, x - 1, c.bottom);
        }
        SelectObject(hdc, oldPen);
    }
    // The band is painted here only when the header child could not be made; otherwise the child
    // covers that strip itself.
    if (p.l.headerH > 0 && !s.header)
    {
        // The column band: raised cells with the columns' titles.
        RECT band{c.left, 0, c.right, p.l.headerH};
        FillRect(hdc, &band, GetSysColorBrush(COLOR_3DFACE));
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        int x = 0;
        for (const auto& col : s.columns)
        {
            RECT cell{x, 0, x + col.width, p.l.headerH};
            RECT e = cell;
            DrawEdge(hdc, &e, EDGE_ETCHED, BF_RIGHT | BF_BOTTOM);
            RECT t{cell.left + 6, 0, cell.right - 6, p.l.headerH};
            DrawLabel(hdc, col.text, t,
                      (col.fmt == LVCFMT_RIGHT    ? DT_RIGHT
                       : col.fmt == LVCFMT_CENTER ? DT_CENTER
                                                  : DT_LEFT) |
                          DT_VCENTER | DT_SINGLELINE);
            x += col.width;
        }
        RECT rest{x, 0, c.right, p.l.headerH};
        DrawEdge(hdc, &rest, EDGE_ETCHED, BF_BOTTOM);
    }
}

void PaintListView(HWND hwnd, HDC hdc, ListState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    NMLVCUSTOMDRAW cd{};
    const LRESULT pre = CustomDraw(hwnd, hdc, cd, CDDS_PREPAINT, c, 0, 0, 0, 0);
    // The handler of the pre-paint stage may have destroyed the list, so the pointer passed in is
    // replaced before its first use.
    if (!(s = StatesOf<ListState>().Find(hwnd)))
        return;
    // The parent has drawn everything itself, so not even the background is filled.
    if (pre & CDRF_SKIPDEFAULT)
        return;
    COLORREF bk = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    HBRUSH bkBrush = CreateSolidBrush(bk);
    FillRect(hdc, &c, bkBrush);
    DeleteObject(bkBrush);
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    const DWORD view = View(hwnd);
    const HIMAGELIST images = view == LVS_ICON ? s->normal : s->small;
    const PaintContext p{hwnd,
                         hdc,
                         c,
                         LayoutOf(hwnd, *s),
                         view,
                         view == LVS_REPORT,
                         images,
                         IconSize(images, 0),
                         CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT)),
                         cd,
                         view == LVS_ICON && (s->exStyle & LVS_EX_BORDERSELECT) != 0};
    // A list without the focus shows its selection only when the style asks for it.
    const bool showSel = s->focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
    for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
    {
        RECT r = ItemRect(p.l, *s, i);
        // Cells wholly outside the view, or scrolled up behind the header band, are skipped before
        // any notification, so custom draw hears only of items that are at least partly visible.
        if (r.bottom <= p.l.top || r.top >= c.bottom || r.right <= 0 || r.left >= c.right)
            continue;
        // A copy: the custom-draw handlers may change the items meanwhile.
        ListItem item = s->items[static_cast<std::size_t>(i)];
        LRESULT itemAnswer = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW)
        {
            // Each item starts from the list's font; CDRF_NEWFONT keeps the handler's.
            SelectObject(hdc, FontOr(s->font));
            itemAnswer = CustomDraw(hwnd, hdc, cd, CDDS_ITEMPREPAINT, r, i, 0, item.state, item.param);
            if (!(s = StatesOf<ListState>().Find(hwnd)) || i >= static_cast<int>(s->items.size()))
                break;
            // Copied again, so that changes the handler made to this item appear in the same
            // paint.
            item = s->items[static_cast<std::size_t>(i)];
            if (itemAnswer & CDRF_SKIPDEFAULT)
                continue;
        }
        // A focused list, or an item that is a drop target, uses the highlight colours; a
        // selection shown without the focus uses the quieter button-face grey.
        const bool strong = s->focused || (item.state & LVIS_DROPHILITED);
        const SelectionLook look{(item.state & (LVIS_SELECTED | LVIS_DROPHILITED)) && showSel,
                                 GetSysColorBrush(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE),
                                 GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)};
        RECT focus = r;
        if (view == LVS_ICON)
            focus = PaintIconItem(p, item, r, look);
        else if (!PaintItemCells(p, s, i, item, r, itemAnswer, look, focus))
        {
            DeleteObject(p.grid);
            return;
        }
        if (s->focused && (item.state & LVIS_FOCUSED))
            DrawFocusRect(hdc, &focus);
    }
    if (p.report && s)
        PaintReportFrame(p, *s);
    DeleteObject(p.grid);
    SelectObject(hdc, oldFont);
    if (pre & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(hwnd, hdc, cd, CDDS_POSTPAINT, c, 0, 0, 0, 0);
}

bool ReadItem(const ListState& s, LVITEMW& out)
{
    if (out.iItem < 0 || out.iItem >= static_cast<int>(s.items.size()) || out.iSubItem < 0)
        return false;
    // Fills only the fields named in the mask and leaves the others as the caller had them.
    // Sub-items have nothing but text, so the function stops after the text for them and still
    // reports success.
    const auto& item = s.items[static_cast<std::size_t>(out.iItem)];
    if (out.mask & LVIF_TEXT)
        CopyTextOut(static_cast<std::size_t>(out.iSubItem) < item.texts.size()
                        ? item.texts[static_cast<std::size_t>(out.iSubItem)]
                        : std::u16string(),
                    out.pszText, out.cchTextMax);
    if (out.iSubItem != 0)
        return true;
    if (out.mask & LVIF_IMAGE)
        out.iImage = item.image;
    if (out.mask & LVIF_PARAM)
        out.lParam = item.param;
    if (out.mask & LVIF_STATE)
        out.state = item.state & out.stateMask;
    if (out.mask & LVIF_INDENT)
        out.iIndent = item.indent;
    return true;
}

// Writes all but the state, which goes through SetState for its notifications.
void WriteItem(ListItem& item, const LVITEMW& in)
{
    // A request for callback text is ignored and leaves the stored string as it was. Callers must
    // have rejected a negative sub-item first, since it would become a huge index here.
    if ((in.mask & LVIF_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW)
    {
        auto sub = static_cast<std::size_t>(in.iSubItem);
        // Setting sub-item 3 on an item with only its own text grows the vector to 4 entries, with
        // empty strings between.
        if (item.texts.size() <= sub)
            item.texts.resize(sub + 1);
        item.texts[sub] = in.pszText;
    }
    if (in.iSubItem != 0)
        return;
    if (in.mask & LVIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & LVIF_PARAM)
        item.param = in.lParam;
    if (in.mask & LVIF_INDENT)
        item.indent = in.iIndent;
}

void SetViewStyle(HWND hwnd, DWORD view)
{
    // Changing the style makes the system send WM_STYLECHANGED, and OnStyleChanged then resets the
    // scroll and places the header. Nothing more is needed here.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~LVS_TYPEMASK) | (view & LVS_TYPEMASK)));
}

// The item at `index`, none where it is out of range.
ListItem* ItemAt(ListState& s, int index)
{
    // The pointer goes stale as soon as an item is inserted or erased, so it must not be kept
    // across a notification.
    return index >= 0 && index < static_cast<int>(s.items.size()) ? &s.items[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

ListColumn* ColumnAt(ListState& s, int index)
{
    return index >= 0 && index < static_cast<int>(s.columns.size())
               ? &s.columns[static_cast<std::size_t>(index)]
               : nullptr;
}

int ItemCount(const ListState& s) { return static_cast<int>(s.items.size()); }

// The report and list views count in whole rows or columns; the icon views do not.
bool ScrollsByLines(HWND hwnd)
{
    DWORD view = View(hwnd);
    return view == LVS_REPORT || view == LVS_LIST;
}

void ScrollLines(HWND hwnd, ListState& s, const Layout& l, int lines)
{
    // The scroll stays between 0 and the last full page, so asking for more lines than there are
    // is harmless.
    s.scroll = std::clamp(s.scroll + lines, 0, MaxScroll(l, ItemCount(s)));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// --- Input -------------------------------------------------------------------

LRESULT OnStyleChanged(HWND hwnd, ListState& s, int which, const StyleChange* change)
{
    // A new view lays the items out afresh from the top.
    if (which == GWL_STYLE && change && ((change->styleOld ^ change->styleNew) & (LVS_TYPEMASK | LVS_ALIGNMASK)))
        s.scroll = s.originX = s.originY = 0;
    // A style change can turn the headings on or off, so the header is placed even when the view
    // itself stays the same.
    PlaceHeader(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSize(HWND hwnd, ListState& s)
{
    // A larger window shows more lines, which lowers the greatest scroll; without this the list
    // would keep an empty stretch below its last item.
    s.scroll = std::min(s.scroll, MaxScroll(LayoutOf(hwnd, s), ItemCount(s)));
    ClampOrigin(LayoutOf(hwnd, s), s);
    PlaceHeader(hwnd, s);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, ListState& s, WPARAM font, LPARAM redraw)
{
    SetControlFont(hwnd, s.font, font, redraw != 0);
    if (s.header)
        SendMessageW(s.header, WM_SETFONT, font, redraw);
    // The band's height follows the text height, so the header is placed again after the new font
    // is stored.
    if (auto* again = StatesOf<ListState>().Find(hwnd))
        PlaceHeader(hwnd, *again);
    return 0;
}

// The header's news: a width dragged there is the column's; a click on a heading
// is a column click for the parent.
LRESULT OnHeaderNotify(HWND hwnd, ListState& s, const NMHDR* hdr)
{
    // The sender is checked first, because only the header's own messages may be read as NMHEADERW
    // below.
    if (!hdr || !s.header || hdr->hwndFrom != s.header)
        return 0;
    const auto* nm = reinterpret_cast<const NMHEADERW*>(hdr);
    if (hdr->code == HDN_ITEMCHANGEDW && nm->pitem && (nm->pitem->mask & HDI_WIDTH))
    {
        // A width equal to the stored one is ignored. A width that OnSetColumnWidth has just sent
        // to the header thus causes no second repaint if the header reports it back.
        if (ListColumn* col = ColumnAt(s, nm->iItem); col && col->width != nm->pitem->cxy)
        {
            col->width = std::max(0, nm->pitem->cxy);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }
    else if (hdr->code == HDN_ITEMCLICKW)
    {
        NMLISTVIEW click{};
        click.hdr = NotifyHeader(hwnd, LVN_COLUMNCLICK);
        // A column click names no item, so the item is -1 and the column goes into the sub-item
        // field.
        click.iItem = -1;
        click.iSubItem = nm->iItem;
        SendNotify(hwnd, click.hdr);
    }
    return 0;
}

// Flips an item's tick through its state, so the parent hears of it.
void ToggleCheck(HWND hwnd, int index)
{
    ListState* s = StatesOf<ListState>().Find(hwnd);
    if (!s || index < 0 || index >= ItemCount(*s))
        return;
    const UINT state = s->items[static_cast<std::size_t>(index)].state & LVIS_STATEIMAGEMASK;
    // An item without any state image counts as unticked, so its first toggle ticks it.
    UINT next = state == kTicked ? kUnticked : kTicked;
    // With pictures of the states: the next one, after the last the first.
    if (s->stateImages && ImageList_GetImageCount(s->stateImages) > 3)
    {
        // The number runs from 1 to the picture count minus 1. With 4 pictures the states go 1, 2,
        // 3 and then back to 1, since 4 is no longer below the count.
        const UINT after = (state >> 12) + 1;
        next = INDEXTOSTATEIMAGEMASK(after < UINT(ImageList_GetImageCount(s->stateImages)) ? after : 1);
    }
    SetState(hwnd, index, next, LVIS_STATEIMAGEMASK);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// --- Label editing ---------------------------------------------------------------

LRESULT OnGetItemRect(HWND hwnd, ListState& s, int at, RECT* r);

void EndLabelEdit(HWND list, bool keep);

// Opens an edit control over an item's label and returns its handle, or 0 when the style forbids
// editing, the index is out of range, the parent refuses or the control can't be made.
LRESULT BeginLabelEdit(HWND hwnd, int index)
{
    ListState* s = StatesOf<ListState>().Find(hwnd);
    if (!s || !(StyleOf(hwnd) & LVS_EDITLABELS) || index < 0 || index >= ItemCount(*s))
        return 0;
    // One edit at a time: an edit still open is ended first and its text offered to the parent.
    // That notifies the parent, hence the new lookup after it.
    if (s->edit)
        EndLabelEdit(hwnd, true);
    if (!(s = StatesOf<ListState>().Find(hwnd)))
        return 0;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    NMLVDISPINFOW info{};
    info.hdr = NotifyHeader(hwnd, LVN_BEGINLABELEDITW);
    info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    info.item.iItem = index;
    // The parent gets a copy of the text, so writing to that buffer does not alter the stored
    // item.
    std::u16string text = s->items[static_cast<std::size_t>(index)].texts[0];
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    info.item.lParam = s->items[static_cast<std::size_t>(index)].param;
    info.item.state = s->items[static_cast<std::size_t>(index)].state;
    // A nonzero answer from the parent refuses the edit. The index is checked again because the
    // handler may have removed items.
    if (SendNotify(hwnd, info.hdr) || !(s = StatesOf<ListState>().Find(hwnd)) || index >= ItemCount(*s))
        return 0;
    // OnGetItemRect reads the wanted part from the rectangle's left field and then overwrites the
    // whole rectangle with the label's place.
    RECT label{LVIR_LABEL, 0, 0, 0};
    OnGetItemRect(hwnd, *s, index, &label);
    // The edit is at least one line of text plus 6 high and 60 wide, so a short label in a narrow
    // cell can still be edited.
    const int height = std::max<int>(label.bottom - label.top, TextHeight(hwnd, *s) + 6);
    HWND edit = CreateWindowExW(0, u"Edit", s->items[static_cast<std::size_t>(index)].texts[0].c_str(),
                                WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label.left, label.top,
                                std::max<int>(label.right - label.left, 60), height, hwnd, nullptr, nullptr, nullptr);
    if (!edit || !(s = StatesOf<ListState>().Find(hwnd)))
        return 0;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    SubclassLabelEdit(edit, &EndLabelEdit);
    // The handle and the index are stored before the focus moves to the edit, so messages that the
    // move causes already find the edit registered.
    s->edit = edit;
    s->editing = index;
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return reinterpret_cast<LRESULT>(edit);
}

void EndLabelEdit(HWND list, bool keep)
{
    ListState* s = StatesOf<ListState>().Find(list);
    if (!s || !s->edit || s->ending)
        return;
    s->ending = true;
    const HWND edit = s->edit;
    const int index = s->editing;
    // One character more is reserved for the terminator that GetWindowTextW writes, then the
    // string is cut to what was really copied: "abc" uses a buffer of 4 and ends with a size of 3.
    std::u16string text(static_cast<std::size_t>(std::max(0, GetWindowTextLengthW(edit))) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    NMLVDISPINFOW info{};
    info.hdr = NotifyHeader(list, LVN_ENDLABELEDITW);
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    // A null text tells the parent that the edit was cancelled.
    info.item.pszText = keep ? text.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    const bool take = SendNotify(list, info.hdr) != 0;
    if (!(s = StatesOf<ListState>().Find(list)))
        return;
    // The new text is stored only when the edit was not cancelled and the parent answered nonzero.
    // The index is checked again, as the handler may have removed items.
    if (keep && take && index >= 0 && index < ItemCount(*s))
        s->items[static_cast<std::size_t>(index)].texts[0] = text;
    s->edit = nullptr;
    s->editing = -1;
    // This must be asked before the edit is destroyed, because destroying a window takes the focus
    // from it. The list takes the focus back only if the edit had it, so a click into another
    // window is not undone.
    const bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    if ((s = StatesOf<ListState>().Find(list)))
        s->ending = false;
    if (hadFocus && IsWindow(list))
        SetFocus(list);
    InvalidateRect(list, nullptr, TRUE);
}

LRESULT OnButtonDown(HWND hwnd, UINT msg, WPARAM keys, LPARAM at)
{
    // A press on the focused, selected item of an editable list may start an edit on its release.
    int focusBefore = -1;
    // Read before SetFocus below: only when the list already had the keyboard focus can the press
    // count as the second click. The click that brings the focus to the list therefore starts no
    // edit.
    if (ListState* s = StatesOf<ListState>().Find(hwnd); s && msg == WM_LBUTTONDOWN && GetFocus() == hwnd)
        focusBefore = NextItem(*s, -1, LVNI_FOCUSED);
    SetFocus(hwnd);
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    // The focus change may have destroyed the window: look its state up again.
    int hit = StatesOf<ListState>().Find(hwnd) ? HitTest(hwnd, *StatesOf<ListState>().Find(hwnd), p) : -1;
    if (ListState* s = StatesOf<ListState>().Find(hwnd))
        s->clickedFocus = hit >= 0 && hit == focusBefore && !(keys & (MK_SHIFT | MK_CONTROL)) ? hit : -1;
    // The right button also picks the item, but only the left one toggles with Ctrl.
    if (hit >= 0)
        Pick(hwnd, hit, msg == WM_LBUTTONDOWN && (keys & MK_CONTROL));
    if (hit >= 0 && msg == WM_LBUTTONDOWN)
        if (ListState* s = StatesOf<ListState>().Find(hwnd); s && HasCheckBoxes(hwnd, *s) && hit < ItemCount(*s))
        {
            // The rectangle is worked out after Pick, which may have scrolled the list. The box's
            // strip runs from 4 to 22 pixels from the cell's left edge, the same offsets at which
            // the box is painted.
            const RECT cell = ItemRect(LayoutOf(hwnd, *s), *s, hit);
            if (p.x >= cell.left + 4 && p.x < cell.left + 4 + kCheckBoxRoom)
                ToggleCheck(hwnd, hit);
        }
    if (StatesOf<ListState>().Find(hwnd))
        NotifyCode(hwnd, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_RCLICK);
    return 0;
}

// In a free layout: the item whose cell lies nearest to the focused one's in
// the arrow's direction (its corner beyond the focused one's on that axis,
// the distance across counting double); -1 when there is none.
int NearestInDirection(const Layout& l, const ListState& s, int from, WPARAM key)
{
    // View coordinates are enough, since both items shift equally when the list scrolls.
    const RECT a = ViewRect(l, s, from);
    int best = -1;
    long long bestScore = 0;
    for (int i = 0; i < ItemCount(s); ++i)
    {
        if (i == from)
            continue;
        const RECT b = ViewRect(l, s, i);
        const long long dx = b.left - a.left, dy = b.top - a.top;
        long long along = 0, across = 0;
        switch (key)
        {
        case VK_UP: along = -dy, across = dx; break;
        case VK_DOWN: along = dy, across = dx; break;
        case VK_LEFT: along = -dx, across = dy; break;
        default: along = dx, across = dy; break;
        }
        // An item level with the focused one or behind it is no candidate, so an arrow key can't
        // move the wrong way.
        if (along <= 0)
            continue;
        // Squared distances avoid a root, and doubling the across part gives the factor 4. An item
        // 10 along and 5 across scores 100 + 100 = 200 and beats one straight ahead at 15, which
        // scores 225. On a tie the lower index stays.
        const long long score = along * along + 4 * across * across;
        if (best < 0 || score < bestScore)
            best = i, bestScore = score;
    }
    return best;
}

LRESULT OnKeyDown(HWND hwnd, ListState& s, WPARAM key)
{
    NMLVKEYDOWN told{};
    told.hdr = NotifyHeader(hwnd, LVN_KEYDOWN);
    told.wVKey = static_cast<WORD>(key);
    SendNotify(hwnd, told.hdr);
    // The parent may have closed or destroyed the list meanwhile.
    if (StatesOf<ListState>().Find(hwnd) != &s)
        return 0;
    if (key == VK_SPACE && HasCheckBoxes(hwnd, s))
    {
        // When no item has the focus, NextItem gives -1, which ToggleCheck and BeginLabelEdit both
        // turn down.
        ToggleCheck(hwnd, NextItem(s, -1, LVNI_FOCUSED));
        return 0;
    }
    if (key == VK_F2)
    {
        BeginLabelEdit(hwnd, NextItem(s, -1, LVNI_FOCUSED));
        return 0;
    }
    int count = ItemCount(s);
    int focus = NextItem(s, -1, LVNI_FOCUSED);
    Layout l = LayoutOf(hwnd, s);
    // In a free layout the arrows follow what is seen and not the index order. Home and End still
    // go by index, through the code below.
    if (l.free && focus >= 0 && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT))
    {
        if (const int to = NearestInDirection(l, s, focus, key); to >= 0)
            Pick(hwnd, to, false);
        return 0;
    }
    // With 4 cells per row and the focus on item 5, down goes to 9, up to 1 and right to 6. When
    // the layout fills columns first the two steps swap. Without a focused item an arrow key goes
    // to the first item.
    int down = l.byColumns ? 1 : l.perLine; // up and down move by a row of cells
    int across = l.byColumns ? l.perLine : 1;
    int to = -1;
    switch (key)
    {
    case VK_UP: to = focus < 0 ? 0 : focus - down; break;
    case VK_DOWN: to = focus < 0 ? 0 : focus + down; break;
    case VK_LEFT: to = focus < 0 ? 0 : focus - across; break;
    case VK_RIGHT: to = focus < 0 ? 0 : focus + across; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: break;
    }
    // A step past either end is dropped instead of being cut to the last item, so the focus stays
    // where it is.
    if (to >= 0 && to < count)
        Pick(hwnd, to, false);
    return 0;
}

LRESULT OnMouseWheel(HWND hwnd, ListState& s, WPARAM wParam)
{
    constexpr int kLinesPerNotch = 3;
    // The sign is turned because a positive delta means the wheel went forward, which scrolls up.
    // One notch of 120 gives -3 lines.
    const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kLinesPerNotch;
    const Layout l = LayoutOf(hwnd, s);
    if (l.free)
    {
        // A free layout scrolls by lines of text.
        s.originY += lines * TextHeight(hwnd, s);
        ClampOrigin(l, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    ScrollLines(hwnd, s, l, lines);
    return 0;
}

// --- Items -------------------------------------------------------------------

LRESULT OnInsertItem(HWND hwnd, ListState& s, const LVITEMW* in)
{
    if (!in || in->iSubItem != 0 || in->iItem < 0)
        return -1;
    // An index past the end appends, and the return value tells the caller where the item really
    // went.
    int at = std::min(in->iItem, ItemCount(s));
    ListItem item;
    WriteItem(item, *in);
    // The focus bit is held back here; setting it directly could leave two items focused.
    if (in->mask & LVIF_STATE)
        item.state = in->state & in->stateMask & ~LVIS_FOCUSED;
    if ((s.exStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= kUnticked;
    s.items.insert(s.items.begin() + at, std::move(item));
    InvalidateRect(hwnd, nullptr, TRUE);
    // The focus goes through SetState, which takes it from the others.
    if ((in->mask & LVIF_STATE) && (in->state & in->stateMask & LVIS_FOCUSED))
        SetState(hwnd, at, LVIS_FOCUSED, LVIS_FOCUSED);
    return at;
}

LRESULT OnDeleteItem(HWND hwnd, ListState& s, int at)
{
    ListItem* item = ItemAt(s, at);
    if (!item)
        return FALSE;
    // Saved before the erase, because the notification goes out when the item is already gone and
    // still has to carry its value.
    LPARAM param = item->param;
    s.items.erase(s.items.begin() + at);
    // Fewer items may need fewer rows: no scrolling past the end.
    s.scroll = std::min(s.scroll, MaxScroll(LayoutOf(hwnd, s), ItemCount(s)));
    ClampOrigin(LayoutOf(hwnd, s), s);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, LVN_DELETEITEM, at, 0, 0, 0, param);
    return TRUE;
}

LRESULT OnDeleteAllItems(HWND hwnd, ListState& s)
{
    // The values are collected first and the list emptied before the parent hears anything, so a
    // handler that asks for the count gets 0. The indexes reported are those the items had before.
    std::vector<LPARAM> params;
    for (const auto& item : s.items)
        params.push_back(item.param);
    s.items.clear();
    s.scroll = s.originX = s.originY = 0;
    s.placedItems = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    // The parent may destroy the list while it hears of the deletions.
    for (std::size_t i = 0; i < params.size() && StatesOf<ListState>().Find(hwnd); ++i)
        Notify(hwnd, LVN_DELETEITEM, static_cast<int>(i), 0, 0, 0, params[i]);
    return TRUE;
}

LRESULT OnSetItem(HWND hwnd, ListState& s, const LVITEMW* in)
{
    ListItem* item = in && in->iSubItem >= 0 ? ItemAt(s, in->iItem) : nullptr;
    if (!item)
        return FALSE;
    WriteItem(*item, *in);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Only the item itself has a state; a state given along with a sub-item is ignored.
    if ((in->mask & LVIF_STATE) && in->iSubItem == 0)
        SetState(hwnd, in->iItem, in->state, in->stateMask);
    return TRUE;
}

LRESULT OnGetItemText(ListState& s, int at, LVITEMW* io)
{
    ListItem* item = io && io->iSubItem >= 0 ? ItemAt(s, at) : nullptr;
    if (!item)
        return 0;
    auto sub = static_cast<std::size_t>(io->iSubItem);
    std::u16string text = sub < item->texts.size() ? item->texts[sub] : std::u16string();
    return static_cast<LRESULT>(CopyTextOut(text, io->pszText, io->cchTextMax));
}

LRESULT OnSetItemText(HWND hwnd, ListState& s, int at, const LVITEMW* in)
{
    ListItem* item = in && in->iSubItem >= 0 ? ItemAt(s, at) : nullptr;
    if (!item)
        return FALSE;
    // A copy with only the text bit set, so that whatever the caller left in the mask can't change
    // the image or other fields.
    LVITEMW copy = *in;
    copy.mask = LVIF_TEXT;
    WriteItem(*item, copy);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetItemState(HWND hwnd, ListState& s, int at, const LVITEMW* in)
{
    if (!in)
        return FALSE;
    constexpr int kEveryItem = -1;
    // An index of -1 addresses all items. If the state asks for the focus, that bit is dropped
    // from the mask and the focus stays as it is. If the mask names the focus but the state lacks
    // it, it is cleared everywhere.
    if (at == kEveryItem)
    {
        // The focus can go to one item only, so here it is only taken away.
        UINT mask = (in->state & LVIS_FOCUSED) ? (in->stateMask & ~LVIS_FOCUSED) : in->stateMask;
        for (int i = 0, count = ItemCount(s); i < count; ++i)
            if (!SetState(hwnd, i, in->state, mask))
                return FALSE;
        return TRUE;
    }
    if (!ItemAt(s, at))
        return FALSE;
    SetState(hwnd, at, in->state, in->stateMask);
    return TRUE;
}

LRESULT OnGetItemState(ListState& s, int at, UINT mask)
{
    ListItem* item = ItemAt(s, at);
    return item ? item->state & mask : 0;
}

LRESULT OnGetSelectedCount(const ListState& s)
{
    return std::count_if(s.items.begin(), s.items.end(),
                         [](const ListItem& i) { return (i.state & LVIS_SELECTED) != 0; });
}

// --- Geometry and scrolling --------------------------------------------------

LRESULT OnEnsureVisible(HWND hwnd, ListState& s, int at)
{
    if (!ItemAt(s, at))
        return FALSE;
    EnsureVisible(hwnd, s, at);
    return TRUE;
}

// Scrolls by pixels, rounded away from zero to whole rows (columns in the list view).
LRESULT OnScroll(HWND hwnd, ListState& s, int dx, int dy)
{
    Layout l = LayoutOf(hwnd, s);
    if (l.free)
    {
        // A free layout scrolls by the pixels asked for.
        s.originX += dx;
        s.originY += dy;
        ClampOrigin(l, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    int pixels = l.byColumns ? dx : dy;
    int size = l.byColumns ? l.cellW : l.cellH;
    // With rows of 20 pixels, 21 pixels give 2 rows and -1 gives -1, so any request other than 0
    // moves the list by at least one row until an end is reached.
    int lines = size > 0 ? (pixels >= 0 ? (pixels + size - 1) / size : -((-pixels + size - 1) / size)) : 0;
    ScrollLines(hwnd, s, l, lines);
    return TRUE;
}

LRESULT OnGetTopIndex(HWND hwnd, ListState& s)
{
    if (!ScrollsByLines(hwnd))
        return 0;
    Layout l = LayoutOf(hwnd, s);
    // The first item of the first visible line: a scroll of 2 with 5 per column gives 10. It never
    // exceeds the last item, and an empty list gives 0.
    return std::min(s.scroll * l.perLine, std::max(0, ItemCount(s) - 1));
}

LRESULT OnGetCountPerPage(HWND hwnd, ListState& s)
{
    if (!ScrollsByLines(hwnd))
        return ItemCount(s); // the icon views count every item as on the page
    Layout l = LayoutOf(hwnd, s);
    return l.perLine * l.visibleLines;
}

// The owner places an item of the icon views; from then on they lay out freely.
LRESULT OnSetItemPosition(HWND hwnd, ListState& s, int at, POINT to)
{
    ListItem* item = ItemAt(s, at);
    if (!item)
        return FALSE;
    item->placed = true;
    item->pos = to;
    s.placedItems = true;
    // A new place can enlarge or shrink the extent that limits the scroll, so the origin is
    // checked right away.
    ClampOrigin(LayoutOf(hwnd, s), s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetItemPosition(HWND hwnd, ListState& s, int at, POINT* out)
{
    if (!out || !ItemAt(s, at))
        return FALSE;
    // The answer is in view coordinates and ignores the scroll, the same system in which
    // OnSetItemPosition takes a place. OnGetItemRect, by contrast, answers in client coordinates.
    const RECT r = ViewRect(LayoutOf(hwnd, s), s, at);
    *out = POINT{r.left, r.top};
    return TRUE;
}

LRESULT OnGetItemRect(HWND hwnd, ListState& s, int at, RECT* r)
{
    if (!r || !ItemAt(s, at))
        return FALSE;
    // The rectangle serves both ways: its left field names the wanted part and must be read before
    // the result overwrites it. Parts other than icon and label get the whole cell.
    int part = r->left;
    RECT cell = ItemRect(LayoutOf(hwnd, s), s, at);
    if (part == LVIR_ICON || part == LVIR_LABEL)
    {
        DWORD view = View(hwnd);
        SIZE icon = IconSize(view == LVS_ICON ? s.normal : s.small, 0);
        if (view == LVS_ICON)
        {
            // The icon above, the label below.
            int split = cell.top + 4 + std::max<int>(icon.cy, 32) + 2;
            cell = part == LVIR_ICON ? RECT{cell.left, cell.top, cell.right, split}
                                     : RECT{cell.left, split, cell.right, cell.bottom};
        }
        else
        {
            // The icon on the left, the label beside it (within the first column).
            int split = cell.left + 4 + (HasCheckBoxes(hwnd, s) ? kCheckBoxRoom : 0) + static_cast<int>(icon.cx) +
                        (icon.cx ? 2 : 0);
            if (view == LVS_REPORT && !s.columns.empty())
                cell.right = cell.left + s.columns[0].width;
            cell = part == LVIR_ICON ? RECT{cell.left, cell.top, split, cell.bottom}
                                     : RECT{split, cell.top, cell.right, cell.bottom};
        }
    }
    *r = cell;
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, ListState& s, LVHITTESTINFO* info)
{
    if (!info)
        return -1;
    info->iItem = HitTest(hwnd, s, info->pt);
    info->iSubItem = 0;
    info->flags = info->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
    return info->iItem;
}

// The left edge of each report column and, last, the right edge of the last.
std::vector<int> ColumnEdges(const ListState& s)
{
    // Widths of 100 and 50 give 0, 100, 150. There is one entry more than there are columns, so
    // the edge after any valid column can be read without a check.
    std::vector<int> edges{0};
    for (const auto& col : s.columns)
        edges.push_back(edges.back() + col.width);
    return edges;
}

// LVM_GETSUBITEMRECT: rc.top names the column, rc.left the part. Column 0's
// bounds are the whole row's; every other column's part is its cell.
LRESULT OnGetSubItemRect(HWND hwnd, ListState& s, int at, RECT* r)
{
    if (!r || !ItemAt(s, at) || View(hwnd) != LVS_REPORT)
        return FALSE;
    const int sub = r->top, part = r->left;
    // A report without columns still accepts sub-item 0, the item itself. Any higher number is
    // refused before it is used as an index into the edges.
    if (sub < 0 || sub >= std::max(1, static_cast<int>(s.columns.size())))
        return FALSE;
    if (sub == 0)
    {
        RECT whole{part == LVIR_BOUNDS ? LVIR_BOUNDS : part, 0, 0, 0};
        if (!OnGetItemRect(hwnd, s, at, &whole))
            return FALSE;
        *r = whole;
        return TRUE;
    }
    RECT row = ItemRect(LayoutOf(hwnd, s), s, at);
    std::vector<int> edges = ColumnEdges(s);
    *r = RECT{row.left + edges[static_cast<std::size_t>(sub)], row.top, row.left + edges[static_cast<std::size_t>(sub) + 1],
              row.bottom};
    if (part == LVIR_ICON)
        r->right = r->left; // sub-items show no icon
    return TRUE;
}

// LVM_SUBITEMHITTEST: the row and the column under the point.
LRESULT OnSubItemHitTest(HWND hwnd, ListState& s, LVHITTESTINFO* info)
{
    if (!info)
        return -1;
    info->iItem = -1;
    info->iSubItem = 0;
    info->flags = LVHT_NOWHERE;
    const int row = HitTest(hwnd, s, info->pt);
    if (row < 0 || View(hwnd) != LVS_REPORT)
    {
        if (row >= 0)
        {
            info->iItem = row;
            info->flags = LVHT_ONITEM;
        }
        return info->iItem;
    }
    // Column edges count from the row's left side, so the point is brought to the same origin
    // first.
    const int x = info->pt.x - ItemRect(LayoutOf(hwnd, s), s, row).left;
    std::vector<int> edges = ColumnEdges(s);
    for (std::size_t col = 0; col + 1 < edges.size(); ++col)
        if (x >= edges[col] && x < edges[col + 1])
        {
            info->iItem = row;
            info->iSubItem = static_cast<int>(col);
            info->flags = LVHT_ONITEMLABEL;
            if (col == 0)
            {
                RECT icon{LVIR_ICON, 0, 0, 0};
                // Even without pictures the icon part is a few pixels wide, being the cell's
                // margin, so the small image list must exist before the icon is reported.
                if (OnGetItemRect(hwnd, s, row, &icon) && PtInRect(&icon, info->pt) && s.small)
                    info->flags = LVHT_ONITEMICON;
            }
            return row;
        }
    return -1;
}

// --- Columns -----------------------------------------------------------------

LRESULT OnInsertColumn(HWND hwnd, ListState& s, int at, const LVCOLUMNW* in)
{
    if (!in || at < 0)
        return -1;
    at = std::min(at, static_cast<int>(s.columns.size()));
    ListColumn col;
    if ((in->mask & LVCF_TEXT) && in->pszText)
        col.text = in->pszText;
    if (in->mask & LVCF_WIDTH)
        col.width = std::max(0, in->cx);
    // Only the alignment bits are kept, which lets painting compare the format directly with
    // LVCFMT_RIGHT and LVCFMT_CENTER.
    if (in->mask & LVCF_FMT)
        col.fmt = in->fmt & LVCFMT_JUSTIFYMASK;
    s.columns.insert(s.columns.begin() + at, col);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (s.header)
    {
        HDITEMW heading = HeadingOf(col);
        // The header gets the column at the same index as the vector, since later clicks and width
        // changes refer to columns by that index.
        SendMessageW(s.header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&heading));
    }
    return at;
}

LRESULT OnDeleteColumn(HWND hwnd, ListState& s, int at)
{
    if (!ColumnAt(s, at))
        return FALSE;
    s.columns.erase(s.columns.begin() + at);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (s.header)
        SendMessageW(s.header, HDM_DELETEITEM, static_cast<WPARAM>(at), 0);
    return TRUE;
}

// A stable sort by the caller's comparison of the items' values; states
// (focus, selection, ticks) move with their items.
LRESULT OnSortItems(HWND hwnd, ListState& s, WPARAM sortData, PFNLVCOMPARE compare)
{
    if (!compare)
        return FALSE;
    // The comparison sees the owner's values and not indexes, and items that compare equal keep
    // their order. It runs in the middle of the sort, so it must be consistent and must not add or
    // remove items.
    std::stable_sort(s.items.begin(), s.items.end(), [&](const ListItem& a, const ListItem& b) {
        return compare(a.param, b.param, static_cast<LPARAM>(sortData)) < 0;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetColumnWidth(ListState& s, int at)
{
    ListColumn* col = ColumnAt(s, at);
    return col ? col->width : 0;
}

// The width a column's texts need (its heading too with LVSCW_AUTOSIZE_USEHEADER):
// the cell's margins, and in the first column the tick box, indent and icon.
int ContentWidth(HWND hwnd, const ListState& s, int at, bool withHeading)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, FontOr(s.font));
    auto extent = [&](const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const auto col = static_cast<std::size_t>(at);
    // The heading's 12 are the two margins of 6 round a title in PaintReportFrame; the 8 below are
    // the two margins of 4 round a cell's text in PaintItemCells.
    int widest = withHeading ? extent(s.columns[col].text) + 12 : 0;
    const HIMAGELIST images = s.small ? s.small : s.normal;
    const SIZE icon = IconSize(images, 16);
    for (const auto& item : s.items)
    {
        // In the first column a text of 50 with a tick box and an icon of 16 needs 8 + 50 + 18 +
        // 18 = 94 pixels. An item without text in this column still asks for the margins.
        int w = 8 + (col < item.texts.size() ? extent(item.texts[col]) : 0);
        if (col == 0)
        {
            if (HasCheckBoxes(hwnd, s))
                w += kCheckBoxRoom;
            w += item.indent * std::max<int>(icon.cx, 16);
            if (images && item.image >= 0)
                w += icon.cx + 2;
        }
        widest = std::max(widest, w);
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return widest;
}

LRESULT OnSetColumnWidth(HWND hwnd, ListState& s, int at, int width)
{
    ListColumn* col = ColumnAt(s, at);
    if (!col)
        return FALSE;
    // The two special widths are negative, so they must be replaced by a measured width before the
    // negative values are cut to 0 below.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = ContentWidth(hwnd, s, at, width == LVSCW_AUTOSIZE_USEHEADER);
    col->width = std::max(0, width);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (s.header)
    {
        HDITEMW heading{};
        heading.mask = HDI_WIDTH;
        heading.cxy = col->width;
        SendMessageW(s.header, HDM_SETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&heading));
    }
    return TRUE;
}

// --- Styles, image lists, colours --------------------------------------------

LRESULT OnSetExtendedStyle(HWND hwnd, ListState& s, DWORD mask, DWORD style)
{
    // A mask of 0 changes every bit.
    DWORD old = s.exStyle;
    if (!mask)
        mask = ~DWORD{0};
    s.exStyle = (old & ~mask) | (style & mask);
    // When the boxes are switched on, items without a state image get the empty box; those that
    // already have one keep it, so ticks survive turning the style off and on. The parent is not
    // notified of this.
    if ((s.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (auto& item : s.items)
            if (!(item.state & LVIS_STATEIMAGEMASK))
                item.state |= kUnticked;
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

HIMAGELIST* ImageListSlot(ListState& s, WPARAM which)
{
    // A kind of list that is not kept has no slot: the getter then answers null and the setter
    // changes nothing.
    return which == LVSIL_NORMAL  ? &s.normal
           : which == LVSIL_SMALL ? &s.small
           : which == LVSIL_STATE ? &s.stateImages
                                  : nullptr;
}

LRESULT OnGetImageList(ListState& s, WPARAM which)
{
    HIMAGELIST* slot = ImageListSlot(s, which);
    return reinterpret_cast<LRESULT>(slot ? *slot : nullptr);
}

LRESULT OnSetImageList(HWND hwnd, ListState& s, WPARAM which, HIMAGELIST list)
{
    HIMAGELIST* slot = ImageListSlot(s, which);
    if (!slot)
        return 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return Exchange(*slot, list);
}

LRESULT OnSetBkColor(HWND hwnd, ListState& s, COLORREF colour)
{
    s.bk = colour;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetView(HWND hwnd, WPARAM view)
{
    constexpr LRESULT kRefused = -1, kDone = 1;
    // The view numbers up to LV_VIEW_LIST equal the LVS_ style values, so the number can be
    // written into the style directly. The views above it have no such style and are refused.
    if (view > LV_VIEW_LIST)
        return kRefused;
    SetViewStyle(hwnd, static_cast<DWORD>(view));
    return kDone;
}

// The default icon cell is the one LayoutOf makes without a spacing.
LRESULT OnSetIconSpacing(HWND hwnd, ListState& s, LPARAM cell)
{
    // The layout is taken before the change, because the message answers with the previous cell
    // size.
    const Layout old = LayoutOf(hwnd, s);
    // The halves are read as signed numbers, so -1 on an axis arrives as -1 and brings back the
    // default there. Each axis is handled by itself.
    const int cx = static_cast<short>(LOWORD(cell)), cy = static_cast<short>(HIWORD(cell));
    s.spacingX = cx > 0 ? cx : -1;
    s.spacingY = cy > 0 ? cy : -1;
    // Larger cells mean fewer per row and smaller ones fewer rows, so the greatest scroll may have
    // dropped.
    s.scroll = std::min(s.scroll, MaxScroll(LayoutOf(hwnd, s), ItemCount(s)));
    InvalidateRect(hwnd, nullptr, TRUE);
    return MAKELONG(old.cellW, old.cellH);
}

LRESULT OnGetItemSpacing(HWND hwnd, const ListState& s)
{
    const Layout l = LayoutOf(hwnd, s);
    return MAKELONG(l.cellW, l.cellH);
}

LRESULT Redraw(HWND hwnd)
{
    // The whole view is repainted, whatever range of items the message named.
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT ListMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ListState* s)
{
    // wParam and lParam are cast once here for the many messages that carry an index and an item.
    // For other messages the two values mean nothing and must not be used.
    int index = static_cast<int>(wParam); // the item or column most messages name
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    switch (msg)
    {
    case WM_CREATE: MakeHeader(hwnd, *s); return 0;
    case WM_NOTIFY: return OnHeaderNotify(hwnd, *s, reinterpret_cast<const NMHDR*>(lParam));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETSUBITEMRECT: return OnGetSubItemRect(hwnd, *s, index, reinterpret_cast<RECT*>(lParam));
    case LVM_SUBITEMHITTEST: return OnSubItemHitTest(hwnd, *s, reinterpret_cast<LVHITTESTINFO*>(lParam));
    case WM_SETFONT: return OnSetFont(hwnd, *s, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // Tells a dialog to leave the arrow keys and characters to the list instead of using them to
    // move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_STYLECHANGED:
        return OnStyleChanged(hwnd, *s, static_cast<int>(wParam),
                              reinterpret_cast<const StyleChange*>(lParam));
    case WM_SIZE: return OnSize(hwnd, *s);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return FocusChanged(hwnd, msg, s->focused);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return OnButtonDown(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // A double click stops the pending edit. clickedFocus is cleared as well, so the button
        // release that follows the double click does not start the timer again.
        KillTimer(hwnd, kEditTimer);
        s->clickedFocus = -1;
        NotifyCode(hwnd, NM_DBLCLK);
        return 0;
    case WM_LBUTTONUP:
        // The second click on the focused item edits its label once no double click follows.
        if (s->clickedFocus >= 0 && (StyleOf(hwnd) & LVS_EDITLABELS))
            SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
        return 0;
    case WM_TIMER:
        if (wParam != kEditTimer)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        // A window timer repeats until it is killed, so it is stopped at its first tick.
        KillTimer(hwnd, kEditTimer);
        // The remembered item is taken and cleared in one step, before the edit opens, so messages
        // sent during the opening can't use it again.
        if (const int item = std::exchange(s->clickedFocus, -1); item >= 0)
            BeginLabelEdit(hwnd, item);
        return 0;
    case LVM_EDITLABELW: return BeginLabelEdit(hwnd, static_cast<int>(wParam));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case LVM_CANCELEDITLABEL: EndLabelEdit(hwnd, false); return 0;
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, *s, wParam);
    case LVM_GETITEMCOUNT: return ItemCount(*s);
    case LVM_INSERTITEMW: return OnInsertItem(hwnd, *s, item);
    case LVM_DELETEITEM: return OnDeleteItem(hwnd, *s, index);
    case LVM_DELETEALLITEMS: return OnDeleteAllItems(hwnd, *s);
    case LVM_GETITEMW: return item && ReadItem(*s, *item) ? TRUE : FALSE;
    case LVM_SETITEMW: return OnSetItem(hwnd, *s, item);
    case LVM_GETITEMTEXTW: return OnGetItemText(*s, index, item);
    case LVM_SETITEMTEXTW: return OnSetItemText(hwnd, *s, index, item);
    case LVM_SETITEMSTATE: return OnSetItemState(hwnd, *s, index, item);
    case LVM_GETITEMSTATE: return OnGetItemState(*s, index, static_cast<UINT>(lParam));
    // The start index may be -1 to search from the first item; the search flags are in the low
    // word.
    case LVM_GETNEXTITEM: return NextItem(*s, index, LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT: return OnGetSelectedCount(*s);
    case LVM_ENSUREVISIBLE: return OnEnsureVisible(hwnd, *s, index);
    case LVM_SCROLL: return OnScroll(hwnd, *s, static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_GETTOPINDEX: return OnGetTopIndex(hwnd, *s);
    case LVM_GETCOUNTPERPAGE: return OnGetCountPerPage(hwnd, *s);
    case LVM_GETITEMRECT: return OnGetItemRect(hwnd, *s, index, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST: return OnHitTest(hwnd, *s, reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_SETITEMPOSITION:
        // The coordinates are packed into two signed 16-bit halves; the casts keep places left of
        // or above the corner negative. The next message passes a full POINT for larger values.
        return OnSetItemPosition(hwnd, *s, index, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    case LVM_SETITEMPOSITION32:
        return lParam ? OnSetItemPosition(hwnd, *s, index, *reinterpret_cast<const POINT*>(lParam)) : FALSE;
    case LVM_GETITEMPOSITION: return OnGetItemPosition(hwnd, *s, index, reinterpret_cast<POINT*>(lParam));
    case LVM_INSERTCOLUMNW:
        return OnInsertColumn(hwnd, *s, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return OnDeleteColumn(hwnd, *s, index);
    case LVM_GETCOLUMNWIDTH: return OnGetColumnWidth(*s, index);
    // The low word is widened as a signed number, so 0xFFFF becomes -1, LVSCW_AUTOSIZE, and not a
    // width of 65535.
    case LVM_SETCOLUMNWIDTH: return OnSetColumnWidth(hwnd, *s, index, static_cast<short>(LOWORD(lParam)));
    case LVM_SORTITEMS: return OnSortItems(hwnd, *s, wParam, reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnSetExtendedStyle(hwnd, *s, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETIMAGELIST: return OnGetImageList(*s, wParam);
    case LVM_SETIMAGELIST: return OnSetImageList(hwnd, *s, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    // The default is resolved to the system's window colour when asked for, so a caller gets a
    // real colour and a change of the system colours is followed.
    case LVM_GETBKCOLOR: return s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    case LVM_GETTEXTBKCOLOR: return s->textBk;
    case LVM_SETTEXTBKCOLOR: s->textBk = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_SETBKCOLOR: return OnSetBkColor(hwnd, *s, static_cast<COLORREF>(lParam));
    case LVM_GETVIEW: return View(hwnd);
    case LVM_SETVIEW: return OnSetView(hwnd, wParam);
    case LVM_REDRAWITEMS: return Redraw(hwnd);
    case LVM_SETICONSPACING: return OnSetIconSpacing(hwnd, *s, lParam);
    case LVM_GETITEMSPACING: return OnGetItemSpacing(hwnd, *s);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterListView()
{
    // CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK at all; without it NM_DBLCLK
    // would not be sent and a double click could not cancel the waiting label edit.
    RegisterControlClass(WC_LISTVIEWW, ControlWindowProc<StatesOf<ListState>, PaintListView, ListMessage>, CS_DBLCLKS);
}
} // namespace win::controls
