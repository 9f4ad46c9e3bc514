// The header control ("SysHeader32"): column headings with widths, texts,
// formats, item data and a display order; dividers dragged with the mouse;
// every change offered to the parent first (HDN_ITEMCHANGING) and reported
// after (HDN_ITEMCHANGED); an item's picture from the header's image list
// before or after its text.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/HeaderFormats.h"
#include "Platform/windows/ImageList.h"

#include "ControlSupport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace win::controls
{
namespace
{
struct HeaderItem
{
    int width = 50;
    std::u16string text;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = -1;
    HBITMAP bitmap = nullptr;
};

struct HeaderState
{
    std::vector<HeaderItem> items;
    std::vector<int> order; // display position -> item index
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    int tracking = -1;      // item whose divider is dragged
    int trackOffset = 0;    // pointer minus the divider while dragging
    int trackWidth = 0;
    int pressed = -1;       // item pressed as a button, or held for a column drag
    POINT pressedAt{0, 0};
    bool dragging = false;  // the held item is being dragged to another place
};

constexpr int kDividerSlop = 4;

// Item rectangles by item index, laid out in display order.
std::vector<RECT> ItemRects(HWND hwnd, const HeaderState& s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    std::vector<RECT> rects(s.items.size());
    int x = 0;
    for (int index : s.order)
    {
        int w = std::max(0, s.items[static_cast<std::size_t>(index)].width);
        rects[static_cast<std::size_t>(index)] = RECT{x, 0, x + w, c.bottom};
        x += w;
    }
    return rects;
}

// Item under a point and what part of it.
int HitTest(HWND hwnd, const HeaderState& s, POINT p, UINT& flags)
{
    RECT c;
    GetClientRect(hwnd, &c);
    flags = 0;
    if (p.y < 0)
        flags |= HHT_ABOVE;
    if (p.y >= c.bottom)
        flags |= HHT_BELOW;
    if (p.x < 0)
        flags |= HHT_TOLEFT;
    if (p.x >= c.right)
        flags |= HHT_TORIGHT;
    if (flags)
        return -1;
    auto rects = ItemRects(hwnd, s);
    // Dividers first, from the right, so a zero-width column can still be widened.
    for (auto it = s.order.rbegin(); it != s.order.rend(); ++it)
    {
        const RECT& r = rects[static_cast<std::size_t>(*it)];
        if (p.x >= r.right - kDividerSlop && p.x < r.right + kDividerSlop)
        {
            flags = HHT_ONDIVIDER;
            return *it;
        }
    }
    for (int index : s.order)
        if (PtInRect(&rects[static_cast<std::size_t>(index)], p))
        {
            flags = HHT_ONHEADER;
            return index;
        }
    flags = HHT_NOWHERE;
    return -1;
}

LRESULT Notify(HWND hwnd, UINT code, int item, HDITEMW* pitem, int button = 0)
{
    NMHEADERW nm{NotifyHeader(hwnd, code), item, button, pitem};
    return SendNotify(hwnd, nm.hdr);
}

void Fill(const HeaderItem& item, HDITEMW& out, int order)
{
    if (out.mask & HDI_WIDTH)
        out.cxy = item.width;
    if (out.mask & HDI_TEXT)
        CopyTextOut(item.text, out.pszText, out.cchTextMax);
    if (out.mask & HDI_FORMAT)
        out.fmt = item.fmt;
    if (out.mask & HDI_LPARAM)
        out.lParam = item.param;
    if (out.mask & HDI_IMAGE)
        out.iImage = item.image;
    if (out.mask & HDI_BITMAP)
        out.hbm = item.bitmap;
    if (out.mask & HDI_ORDER)
        out.iOrder = order;
}

void Apply(const HDITEMW& in, HeaderItem& item)
{
    if (in.mask & HDI_WIDTH)
        item.width = std::max(0, in.cxy);
    if ((in.mask & HDI_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText;
    if (in.mask & HDI_FORMAT)
        item.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        item.param = in.lParam;
    if (in.mask & HDI_IMAGE)
        item.image = in.iImage;
    if (in.mask & HDI_BITMAP)
        item.bitmap = in.hbm;
}

int OrderOf(const HeaderState& s, int index)
{
    auto it = std::find(s.order.begin(), s.order.end(), index);
    return it == s.order.end() ? -1 : static_cast<int>(it - s.order.begin());
}

void MoveToOrder(HeaderState& s, int index, int position)
{
    auto it = std::find(s.order.begin(), s.order.end(), index);
    if (it == s.order.end())
        return;
    s.order.erase(it);
    position = std::clamp(position, 0, static_cast<int>(s.order.size()));
    s.order.insert(s.order.begin() + position, index);
}

// A change asked for by a message or by the mouse: the parent may refuse it.
bool Change(HWND hwnd, HeaderState& s, int index, const HDITEMW& change)
{
    HDITEMW offered = change;
    if (Notify(hwnd, HDN_ITEMCHANGINGW, index, &offered))
        return false;
    auto* again = StatesOf<HeaderState>().Find(hwnd);
    if (!again || index >= static_cast<int>(again->items.size()))
        return false;
    Apply(change, again->items[static_cast<std::size_t>(index)]);
    if (change.mask & HDI_ORDER)
        MoveToOrder(*again, index, change.iOrder);
    InvalidateRect(hwnd, nullptr, TRUE);
    HDITEMW done = change;
    Notify(hwnd, HDN_ITEMCHANGEDW, index, &done);
    return true;
}

constexpr int kImageGap = 4; // between a heading's picture and its text

// An item's picture of the header's image list, centred in the height, at
// the text's left end or, with HDF_BITMAP_ON_RIGHT, its right end; the text
// keeps the rest of `text`.
void DrawItemImage(HDC hdc, const HeaderState& s, const HeaderItem& item, RECT& text)
{
    int cx = 0, cy = 0;
    if (!(item.fmt & HDF_IMAGE) || item.image < 0 || !s.images || !ImageList_GetIconSize(s.images, &cx, &cy) ||
        item.image >= ImageList_GetImageCount(s.images) || text.right - text.left < cx)
        return;
    const int y = (text.top + text.bottom - cy) / 2;
    if (item.fmt & HDF_BITMAP_ON_RIGHT)
    {
        ImageList_Draw(s.images, item.image, hdc, text.right - cx, y, ILD_TRANSPARENT);
        text.right -= cx + kImageGap;
    }
    else
    {
        ImageList_Draw(s.images, item.image, hdc, text.left, y, ILD_TRANSPARENT);
        text.left += cx + kImageGap;
    }
}

void PaintHeader(HWND hwnd, HDC hdc, HeaderState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(hdc, &c, GetSysColorBrush(COLOR_3DFACE));
    auto rects = ItemRects(hwnd, *s);
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    for (int index : s->order)
    {
        const HeaderItem& item = s->items[static_cast<std::size_t>(index)];
        RECT r = rects[static_cast<std::size_t>(index)];
        if (r.right <= r.left)
            continue;
        RECT e = r;
        DrawEdge(hdc, &e, index == s->pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        RECT t = r;
        InflateRect(&t, -6, 0);
        UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                     : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                  : DT_LEFT;
        if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN))
        {
            // A small arrow at the right end shows the sort direction.
            int cx = t.right - 4, cy = (r.top + r.bottom) / 2;
            POINT tri[3];
            int d = (item.fmt & HDF_SORTUP) ? 2 : -2;
            tri[0] = {cx, cy - d};
            tri[1] = {cx - 4, cy + d};
            tri[2] = {cx + 4, cy + d};
            HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(COLOR_BTNSHADOW));
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
            Polygon(hdc, tri, 3);
            SelectObject(hdc, oldPen);
            SelectObject(hdc, oldBrush);
            t.right -= 12;
        }
        DrawItemImage(hdc, *s, item, t);
        if (item.fmt & HDF_OWNERDRAW)
        {
            DRAWITEMSTRUCT dis{ODT_HEADER, static_cast<UINT>(ControlId(hwnd)), static_cast<UINT>(index),
                               ODA_DRAWENTIRE, index == s->pressed ? static_cast<UINT>(ODS_SELECTED) : 0u, hwnd,
                               hdc, r, static_cast<ULONG_PTR>(item.param)};
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(ControlId(hwnd)), reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        DrawTextW(hdc, item.text.c_str(), -1, &t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(hdc, oldFont);
}

int ItemCount(const HeaderState& s) { return static_cast<int>(s.items.size()); }

bool ValidItem(const HeaderState& s, int index) { return index >= 0 && index < ItemCount(s); }

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

HDITEMW WidthChange(int width)
{
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return item;
}

// --- The mouse ---------------------------------------------------------------

LRESULT OnSetCursor(HWND hwnd, HeaderState& s, WPARAM wParam, LPARAM lParam)
{
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    UINT flags = 0;
    if (HitTest(hwnd, s, p, flags) >= 0 && (flags & HHT_ONDIVIDER))
    {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    return DefWindowProcW(hwnd, WM_SETCURSOR, wParam, lParam);
}

// A press on a divider starts tracking it (the parent may refuse); a press on
// an item of a header with buttons or column dragging holds the item.
LRESULT OnButtonDown(HWND hwnd, HeaderState* s, POINT p)
{
    UINT flags = 0;
    int index = HitTest(hwnd, *s, p, flags);
    if (index < 0)
        return 0;
    if (flags & HHT_ONDIVIDER)
    {
        HDITEMW item = WidthChange(s->items[static_cast<std::size_t>(index)].width);
        if (Notify(hwnd, HDN_BEGINTRACKW, index, &item))
            return 0;
        if (!(s = StatesOf<HeaderState>().Find(hwnd)) || !ValidItem(*s, index))
            return 0;
        s->tracking = index;
        s->trackWidth = item.cxy;
        s->trackOffset = p.x - ItemRects(hwnd, *s)[static_cast<std::size_t>(index)].right;
        SetCapture(hwnd);
    }
    else if (StyleOf(hwnd) & (HDS_BUTTONS | HDS_DRAGDROP))
    {
        s->pressed = index;
        s->pressedAt = p;
        s->dragging = false;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// Held on an item and moved far enough: a column drag, which the parent may
// refuse. Returns the state, none where the drag was refused or the window went.
HeaderState* StartDragIfMoved(HWND hwnd, HeaderState* s, int x)
{
    if (s->pressed < 0 || s->dragging || !(StyleOf(hwnd) & HDS_DRAGDROP) ||
        std::abs(x - s->pressedAt.x) <= GetSystemMetrics(SM_CXDRAG))
        return s;
    if (Notify(hwnd, HDN_BEGINDRAG, s->pressed, nullptr))
    {
        if ((s = StatesOf<HeaderState>().Find(hwnd)))
            s->pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        return nullptr;
    }
    if ((s = StatesOf<HeaderState>().Find(hwnd)))
        s->dragging = true;
    return s;
}

LRESULT OnMouseMove(HWND hwnd, HeaderState* s, int x)
{
    if (!(s = StartDragIfMoved(hwnd, s, x)))
        return 0;
    if (!ValidItem(*s, s->tracking))
        return 0;
    // Tracking a divider: the parent hears of each width and may refuse it;
    // with HDS_FULLDRAG the column follows at once.
    RECT r = ItemRects(hwnd, *s)[static_cast<std::size_t>(s->tracking)];
    HDITEMW item = WidthChange(std::max(0, x - s->trackOffset - r.left));
    if (Notify(hwnd, HDN_TRACKW, s->tracking, &item))
        return 0;
    if (!(s = StatesOf<HeaderState>().Find(hwnd)))
        return 0;
    s->trackWidth = item.cxy;
    if (StyleOf(hwnd) & HDS_FULLDRAG)
        Change(hwnd, *s, s->tracking, item);
    return 0;
}

void EndTrack(HWND hwnd, HeaderState* s, int index)
{
    HDITEMW item = WidthChange(s->trackWidth);
    Notify(hwnd, HDN_ENDTRACKW, index, &item);
    if ((s = StatesOf<HeaderState>().Find(hwnd)) && ValidItem(*s, index) &&
        s->items[static_cast<std::size_t>(index)].width != item.cxy)
        Change(hwnd, *s, index, item);
}

// The held item dropped at `x`: its new place is the display position of the
// item under the pointer (the last one past the end, the first before the
// start). HDN_ENDDRAG: zero lets the header move the column, nonzero keeps it.
void EndDrag(HWND hwnd, HeaderState* s, int index, int x)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    auto rects = ItemRects(hwnd, *s);
    int position = static_cast<int>(s->order.size()) - 1;
    for (std::size_t i = 0; i < s->order.size(); ++i)
        if (x < rects[static_cast<std::size_t>(s->order[i])].right)
        {
            position = static_cast<int>(i);
            break;
        }
    HDITEMW item{};
    item.mask = HDI_ORDER;
    item.iOrder = position;
    if (!Notify(hwnd, HDN_ENDDRAG, index, &item) && (s = StatesOf<HeaderState>().Find(hwnd)))
    {
        MoveToOrder(*s, index, item.iOrder);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

LRESULT OnButtonUp(HWND hwnd, HeaderState* s, POINT p)
{
    // Taken before the capture goes, which clears them.
    int tracking = s->tracking, pressed = s->pressed;
    bool dragged = s->dragging;
    s->tracking = s->pressed = -1;
    s->dragging = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (!(s = StatesOf<HeaderState>().Find(hwnd)))
        return 0;
    if (ValidItem(*s, tracking))
        EndTrack(hwnd, s, tracking);
    else if (pressed >= 0 && dragged)
        EndDrag(hwnd, s, pressed, p.x);
    else if (pressed >= 0)
    {
        InvalidateRect(hwnd, nullptr, TRUE);
        UINT flags = 0;
        if ((StyleOf(hwnd) & HDS_BUTTONS) && HitTest(hwnd, *s, p, flags) == pressed)
            Notify(hwnd, HDN_ITEMCLICKW, pressed, nullptr);
    }
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, HeaderState& s, POINT p)
{
    UINT flags = 0;
    int index = HitTest(hwnd, s, p, flags);
    if (index >= 0)
        Notify(hwnd, (flags & HHT_ONDIVIDER) ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW, index, nullptr);
    return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, HeaderState& s, HWND gainer)
{
    if (gainer != hwnd)
    {
        s.tracking = -1;
        if (s.pressed >= 0)
            InvalidateRect(hwnd, nullptr, TRUE);
        s.pressed = -1;
    }
    return 0;
}

// --- Items -------------------------------------------------------------------

LRESULT OnInsertItem(HWND hwnd, HeaderState& s, int at, const HDITEMW* in)
{
    if (!in)
        return -1;
    int count = ItemCount(s);
    at = std::clamp(at, 0, count);
    HeaderItem item;
    Apply(*in, item);
    s.items.insert(s.items.begin() + at, item);
    for (int& o : s.order)
        if (o >= at)
            ++o;
    int position = (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, count) : at;
    s.order.insert(s.order.begin() + std::min(position, static_cast<int>(s.order.size())), at);
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT OnDeleteItem(HWND hwnd, HeaderState& s, int at)
{
    if (!ValidItem(s, at))
        return FALSE;
    s.items.erase(s.items.begin() + at);
    s.order.erase(std::find(s.order.begin(), s.order.end(), at));
    for (int& o : s.order)
        if (o > at)
            --o;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetItem(HeaderState& s, int at, HDITEMW* out)
{
    if (!ValidItem(s, at) || !out)
        return FALSE;
    Fill(s.items[static_cast<std::size_t>(at)], *out, OrderOf(s, at));
    return TRUE;
}

LRESULT OnSetItem(HWND hwnd, HeaderState& s, int at, const HDITEMW* in)
{
    if (!ValidItem(s, at) || !in)
        return FALSE;
    return Change(hwnd, s, at, *in);
}

LRESULT OnGetItemRect(HWND hwnd, HeaderState& s, int at, RECT* out)
{
    if (!ValidItem(s, at) || !out)
        return FALSE;
    *out = ItemRects(hwnd, s)[static_cast<std::size_t>(at)];
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, HeaderState& s, HDHITTESTINFO* info)
{
    if (!info)
        return -1;
    info->iItem = HitTest(hwnd, s, info->pt, info->flags);
    return info->iItem;
}

// HDM_LAYOUT: the header takes a line of text at the top of the rectangle
// (nothing when hidden) and says where it goes.
LRESULT OnLayout(HWND hwnd, HeaderState& s, HDLAYOUT* layout)
{
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    RECT& r = *layout->prc;
    int h = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : FontLineHeight(hwnd, s.font) + 8;
    *layout->pwpos = WINDOWPOS{hwnd, nullptr, r.left, r.top, r.right - r.left, h, SWP_NOZORDER};
    r.top += h;
    return TRUE;
}

// --- Display order -------------------------------------------------------------

LRESULT OnOrderToIndex(const HeaderState& s, int at)
{
    return at >= 0 && at < static_cast<int>(s.order.size()) ? s.order[static_cast<std::size_t>(at)] : at;
}

LRESULT OnGetOrderArray(const HeaderState& s, int size, int* out)
{
    if (size != ItemCount(s) || !out)
        return FALSE;
    std::copy(s.order.begin(), s.order.end(), out);
    return TRUE;
}

LRESULT OnSetOrderArray(HWND hwnd, HeaderState& s, int size, const int* in)
{
    int count = ItemCount(s);
    if (size != count || !in)
        return FALSE;
    std::vector<int> order(in, in + count);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[static_cast<std::size_t>(i)] != i)
            return FALSE; // not a permutation of the items
    s.order = order;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// A right click is the parent's first (NM_RCLICK); unanswered, it asks for
// the context menu at the pointer.
LRESULT OnRightButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (NotifyCode(hwnd, NM_RCLICK) || !IsWindow(hwnd))
        return 0;
    return DefWindowProcW(hwnd, WM_RBUTTONUP, wParam, lParam);
}

LRESULT HeaderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HeaderState* s)
{
    int index = static_cast<int>(wParam); // the item, position or size most messages name
    auto* item = reinterpret_cast<HDITEMW*>(lParam);
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETCURSOR: return OnSetCursor(hwnd, *s, wParam, lParam);
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, s, PointOf(lParam));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, GET_X_LPARAM(lParam));
    case WM_LBUTTONUP: return OnButtonUp(hwnd, s, PointOf(lParam));
    case WM_LBUTTONDBLCLK: return OnDoubleClick(hwnd, *s, PointOf(lParam));
    case WM_CAPTURECHANGED: return OnCaptureChanged(hwnd, *s, reinterpret_cast<HWND>(lParam));
    case WM_RBUTTONUP: return OnRightButtonUp(hwnd, wParam, lParam);
    case HDM_GETITEMCOUNT: return ItemCount(*s);
    case HDM_INSERTITEMW: return OnInsertItem(hwnd, *s, index, item);
    case HDM_DELETEITEM: return OnDeleteItem(hwnd, *s, index);
    case HDM_GETITEMW: return OnGetItem(*s, index, item);
    case HDM_SETITEMW: return OnSetItem(hwnd, *s, index, item);
    case HDM_GETITEMRECT: return OnGetItemRect(hwnd, *s, index, reinterpret_cast<RECT*>(lParam));
    case HDM_HITTEST: return OnHitTest(hwnd, *s, reinterpret_cast<HDHITTESTINFO*>(lParam));
    case HDM_LAYOUT: return OnLayout(hwnd, *s, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_ORDERTOINDEX: return OnOrderToIndex(*s, index);
    case HDM_GETORDERARRAY: return OnGetOrderArray(*s, index, reinterpret_cast<int*>(lParam));
    case HDM_SETORDERARRAY: return OnSetOrderArray(hwnd, *s, index, reinterpret_cast<const int*>(lParam));
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case HDM_SETIMAGELIST: return Exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterHeader()
{
    RegisterControlClass(WC_HEADERW, ControlWindowProc<StatesOf<HeaderState>, PaintHeader, HeaderMessage>,
                         CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
} // namespace win::controls
