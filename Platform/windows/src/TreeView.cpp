// The tree-view control ("SysTreeView32"). Items are nodes in a table by
// number; a handle is the number, taken from one counter for every tree, so
// a deleted item's handle never names another item. The rows shown are the
// items whose ancestors are all expanded, each as many row units high as its
// integral height, scrolled by rows. Callback texts, images and children
// flags are asked of the parent each time they are needed.

#include "Platform/windows/TreeView.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include "ControlSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace win::controls
{
namespace
{
using Id = ULONG_PTR; // 0 is the invisible root above the top-level items

struct Node
{
    Id parent = 0;
    std::vector<Id> children;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = 0; // cChildren as given: 1 or I_CHILDRENCALLBACK shows a button without children
    LPARAM param = 0;
    UINT state = 0;
    int integral = 1;
    bool textCallback = false;
    bool imageCallback = false;
    bool selectedImageCallback = false;
    // Where the item stood among its siblings when last looked up: right
    // unless items were inserted or removed before it since.
    mutable std::size_t position = 0;
    // Its row when the rows were last collected: right when that row still
    // holds it (the rows are collected afresh after any change).
    mutable std::size_t row = 0;
};

// The rows on show: each item whose ancestors are all expanded, depth first;
// `unit` is where the row starts in row units, `units` its height.
struct Row
{
    Id id;
    int depth;
    int unit;
    int units;
};

struct TreeState
{
    std::unordered_map<Id, Node> nodes{{0, Node{}}};
    Id caret = 0;
    Id drop = 0;
    int scroll = 0; // first visible row
    int indent = 19;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    HFONT font = nullptr;
    int itemHeight = 0; // TVM_SETITEMHEIGHT; 0: from the font and the images
    HWND edit = nullptr;   // the label editor while a label is edited
    Id editing = 0;
    bool ending = false;
    Id pressed = 0; // a press on an item that may become a drag
    POINT pressAt{0, 0};
    bool pressedRight = false; // the press is the right button's
    bool rightDragged = false; // its drag began: its release asks for no menu
    bool focused = false;
    bool barStale = true; // the vertical scroll bar is brought up to date before the next paint
    // The rows on show, kept until items, their order, expansion or heights
    // change: paints, hit tests and item rectangles read them many times
    // between two changes (a large folder's child checks ask an item's
    // rectangle once per child).
    mutable std::vector<Row> rows;
    mutable bool rowsStale = true;
    // The bold form of `font` that labels of items with TVIS_BOLD take,
    // made when first asked for that font.
    mutable HFONT boldFont = nullptr;
    mutable HFONT boldOf = nullptr;
    TreeState() = default;
    TreeState(const TreeState&) = delete;
    TreeState& operator=(const TreeState&) = delete;
    ~TreeState()
    {
        if (boldFont)
            DeleteObject(boldFont);
    }
};

// The font an item's label is drawn and measured with.
HFONT LabelFont(const TreeState& s, const Node& n)
{
    if (!(n.state & TVIS_BOLD))
        return s.font;
    if (!s.boldFont || s.boldOf != s.font)
    {
        if (s.boldFont)
            DeleteObject(s.boldFont);
        LOGFONTW face{};
        GetObjectW(FontOr(s.font), sizeof face, &face);
        face.lfWeight = FW_BOLD;
        s.boldFont = CreateFontIndirectW(&face);
        s.boldOf = s.font;
    }
    return s.boldFont ? s.boldFont : s.font;
}

// The item's place among its parent's children (the list's size when it is
// not there): its hint when that still holds, else a search that renews it.
std::size_t PositionOf(const TreeState& s, const std::vector<Id>& siblings, Id id)
{
    auto found = s.nodes.find(id);
    if (found == s.nodes.end())
        return siblings.size();
    const Node& n = found->second;
    if (n.position < siblings.size() && siblings[n.position] == id)
        return n.position;
    auto it = std::find(siblings.begin(), siblings.end(), id);
    n.position = static_cast<std::size_t>(it - siblings.begin());
    return n.position;
}

Id NewId()
{
    static std::atomic<Id> next{1};
    return next++;
}

Id IdOf(HTREEITEM item) { return reinterpret_cast<Id>(item); }
HTREEITEM HandleOf(Id id) { return reinterpret_cast<HTREEITEM>(id); }

// The node of a handle, or null for one this tree does not hold.
Node* Find(TreeState& s, HTREEITEM item)
{
    Id id = IdOf(item);
    if (id == 0)
        return nullptr;
    auto it = s.nodes.find(id);
    return it == s.nodes.end() ? nullptr : &it->second;
}

// What the parent answers for a callback item (TVN_GETDISPINFOW).
struct TreeDispInfo
{
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    int children = 0;
};
TreeDispInfo AskTreeParent(HWND hwnd, Id id, UINT mask)
{
    TreeDispInfo out;
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return out;
    const Node& n = s->nodes.at(id);
    constexpr int kTextRoom = 261;
    std::u16string buffer(kTextRoom, u'\0');
    NMTVDISPINFOW info{};
    info.hdr = NotifyHeader(hwnd, TVN_GETDISPINFOW);
    info.item.mask = mask;
    info.item.hItem = reinterpret_cast<HTREEITEM>(id);
    info.item.state = n.state;
    info.item.stateMask = 0xFFFF;
    info.item.lParam = n.param;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = kTextRoom;
    SendNotify(hwnd, info.hdr);
    if ((mask & TVIF_TEXT) && info.item.pszText)
        out.text = info.item.pszText;
    out.image = info.item.iImage;
    out.selectedImage = info.item.iSelectedImage;
    out.children = info.item.cChildren;
    return out;
}

std::u16string TreeTextOf(HWND hwnd, const TreeState& s, Id id)
{
    const Node& n = s.nodes.at(id);
    return n.textCallback ? AskTreeParent(hwnd, id, TVIF_TEXT).text : n.text;
}

int TreeImageOf(HWND hwnd, const TreeState& s, Id id, bool selected)
{
    const Node& n = s.nodes.at(id);
    if (selected ? n.selectedImageCallback : n.imageCallback)
    {
        TreeDispInfo d = AskTreeParent(hwnd, id, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
        return selected ? d.selectedImage : d.image;
    }
    return selected ? n.selectedImage : n.image;
}

bool HasButton(HWND hwnd, const TreeState& s, Id id)
{
    const Node& n = s.nodes.at(id);
    if (!n.children.empty())
        return true;
    if (n.childrenFlag == I_CHILDRENCALLBACK)
        return AskTreeParent(hwnd, id, TVIF_CHILDREN).children != 0;
    return n.childrenFlag != 0;
}

void CollectRows(const TreeState& s, Id id, int depth, std::vector<Row>& rows)
{
    const Node& n = s.nodes.at(id);
    for (Id child : n.children)
    {
        const int unit = rows.empty() ? 0 : rows.back().unit + rows.back().units;
        const Node& c = s.nodes.at(child);
        c.row = rows.size();
        rows.push_back(Row{child, depth, unit, std::max(1, c.integral)});
        if (c.state & TVIS_EXPANDED)
            CollectRows(s, child, depth + 1, rows);
    }
}

// The row unit of the first row on show.
int TreeScrollUnit(const std::vector<Row>& rows, int scroll)
{
    if (scroll < static_cast<int>(rows.size()))
        return rows[static_cast<std::size_t>(std::max(0, scroll))].unit;
    return rows.empty() ? 0 : rows.back().unit + rows.back().units;
}
const std::vector<Row>& Rows(const TreeState& s)
{
    if (s.rowsStale)
    {
        s.rows.clear();
        CollectRows(s, 0, 0, s.rows);
        s.rowsStale = false;
    }
    return s.rows;
}

// The row of an item on show from its note of it, -1 when it is not on show.
int KnownRowOf(const TreeState& s, Id id)
{
    const std::vector<Row>& rows = Rows(s);
    auto found = s.nodes.find(id);
    if (found == s.nodes.end())
        return -1;
    const std::size_t row = found->second.row;
    return row < rows.size() && rows[row].id == id ? static_cast<int>(row) : -1;
}

int RowOf(const std::vector<Row>& rows, Id id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int RowHeight(HWND hwnd, const TreeState& s)
{
    if (s.itemHeight > 0)
        return s.itemHeight;
    const int textH = FontLineHeight(hwnd, s.font);
    int cx = 0, cy = 0;
    if (s.images)
        ImageList_GetIconSize(s.images, &cx, &cy);
    return std::max(textH, cy) + 3;
}

int VisibleRows(HWND hwnd, const TreeState& s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    return std::max(0, static_cast<int>(c.bottom - c.top) / RowHeight(hwnd, s));
}

int TextWidth(HWND hwnd, const TreeState& s, const std::u16string& text)
{
    return FontTextWidth(hwnd, s.font, text);
}

int TreeStateIndexOf(const Node& n) { return static_cast<int>((n.state & TVIS_STATEIMAGEMASK) >> 12); }

// The parts of a row: where the button, the state image, the image and the
// label go.
struct RowParts
{
    RECT row, button, stateIcon, icon, label;
};
RowParts PartsOf(HWND hwnd, const TreeState& s, const std::vector<Row>& rows, int rowIndex,
                 const std::u16string& text)
{
    const Row& r = rows[static_cast<std::size_t>(rowIndex)];
    const Node& n = s.nodes.at(r.id);
    RECT c;
    GetClientRect(hwnd, &c);
    int h = RowHeight(hwnd, s);
    int top = (r.unit - TreeScrollUnit(rows, s.scroll)) * h;
    int bottom = top + r.units * h;
    int level = r.depth + ((StyleOf(hwnd) & (TVS_LINESATROOT)) ? 1 : 0);
    int x = level * s.indent;
    RowParts p;
    p.row = RECT{c.left, top, c.right, bottom};
    p.button = RECT{x - s.indent, top, x, top + h};
    int sx = 0, sy = 0;
    if (s.stateImages && TreeStateIndexOf(n) > 0)
        ImageList_GetIconSize(s.stateImages, &sx, &sy);
    p.stateIcon = RECT{x, top, x + sx, top + h};
    int cx = 0, cy = 0;
    if (s.images)
        ImageList_GetIconSize(s.images, &cx, &cy);
    p.icon = RECT{p.stateIcon.right, top, p.stateIcon.right + (s.images ? cx + 3 : 0), top + h};
    int w = FontTextWidth(hwnd, LabelFont(s, n), text) + 6;
    p.label = RECT{p.icon.right, top, p.icon.right + w, bottom};
    return p;
}
RowParts PartsOf(HWND hwnd, const TreeState& s, const std::vector<Row>& rows, int rowIndex)
{
    return PartsOf(hwnd, s, rows, rowIndex, TreeTextOf(hwnd, s, rows[static_cast<std::size_t>(rowIndex)].id));
}

void FillItem(const TreeState& s, Id id, TVITEMW& out)
{
    out = TVITEMW{};
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out.hItem = HandleOf(id);
    if (id == 0)
        return;
    const Node& n = s.nodes.at(id);
    out.lParam = n.param;
    out.state = n.state;
    out.stateMask = 0xFFFF;
}

LRESULT Notify(HWND hwnd, UINT code, UINT action, Id oldId, Id newId)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s)
        return 0;
    NMTREEVIEWW nm{};
    nm.hdr = NotifyHeader(hwnd, code);
    nm.action = action;
    FillItem(*s, oldId, nm.itemOld);
    FillItem(*s, newId, nm.itemNew);
    return SendNotify(hwnd, nm.hdr);
}

// Scrolls the least so that the row of the item is on show.
void ScrollTo(HWND hwnd, TreeState& s, Id id)
{
    auto rows = Rows(s);
    int row = RowOf(rows, id);
    if (row < 0)
        return;
    int visible = std::max(1, VisibleRows(hwnd, s));
    if (row < s.scroll)
        s.scroll = row;
    else if (row >= s.scroll + visible)
        s.scroll = row - visible + 1;
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool Expand(HWND hwnd, Id id, UINT code, UINT action);

// Opens every ancestor of the item and scrolls it into view.
void EnsureVisible(HWND hwnd, Id id)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return;
    std::vector<Id> ancestors;
    for (Id p = s->nodes.at(id).parent; p != 0; p = s->nodes.at(p).parent)
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        s = StatesOf<TreeState>().Find(hwnd);
        if (!s || !s->nodes.count(*it))
            return;
        if (!(s->nodes.at(*it).state & TVIS_EXPANDED))
            Expand(hwnd, *it, TVE_EXPAND, TVE_EXPAND);
    }
    if ((s = StatesOf<TreeState>().Find(hwnd)) && s->nodes.count(id))
        ScrollTo(hwnd, *s, id);
}

// Moves the caret to the item (0: none) unless the parent refuses.
bool Select(HWND hwnd, Id id, UINT action)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s)
        return false;
    Id old = s->caret;
    if (old == id)
    {
        if (id)
            EnsureVisible(hwnd, id);
        return true;
    }
    if (Notify(hwnd, TVN_SELCHANGINGW, action, old, id))
        return false;
    s = StatesOf<TreeState>().Find(hwnd);
    if (!s || (id && !s->nodes.count(id)))
        return false;
    if (s->caret && s->nodes.count(s->caret))
        s->nodes.at(s->caret).state &= ~TVIS_SELECTED;
    s->caret = id;
    if (id)
        s->nodes.at(id).state |= TVIS_SELECTED;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (id)
        EnsureVisible(hwnd, id);
    Notify(hwnd, TVN_SELCHANGEDW, action, old, id);
    return true;
}

bool Contains(const TreeState& s, Id ancestor, Id id)
{
    for (Id p = id; p != 0; p = s.nodes.at(p).parent)
        if (p == ancestor)
            return true;
    return false;
}

bool Expand(HWND hwnd, Id id, UINT code, UINT action)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id) || id == 0)
        return false;
    Node& n = s->nodes.at(id);
    bool open = (n.state & TVIS_EXPANDED) != 0;
    UINT what = code & TVE_TOGGLE;
    bool want = what == TVE_TOGGLE ? !open : what == TVE_EXPAND;
    if (what == 0)
        return false;
    if (want == open)
        return true;
    if (!HasButton(hwnd, *s, id))
        return false;
    s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return false;
    UINT verb = want ? TVE_EXPAND : TVE_COLLAPSE;
    if (Notify(hwnd, TVN_ITEMEXPANDINGW, verb, 0, id))
        return false;
    s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return false;
    Node& again = s->nodes.at(id);
    if (want)
        again.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        again.state &= ~TVIS_EXPANDED;
    s->rowsStale = true;
    // A caret hidden by the collapse moves up to the collapsed item.
    bool caretHidden = !want && s->caret && s->caret != id && Contains(*s, id, s->caret);
    auto rows = Rows(*s);
    s->scroll = std::clamp(s->scroll, 0, std::max(0, static_cast<int>(rows.size()) - 1));
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TVN_ITEMEXPANDEDW, verb, 0, id);
    if (caretHidden)
        Select(hwnd, id, action == TVE_EXPAND || action == TVE_COLLAPSE ? TVC_UNKNOWN : action);
    return true;
}

void TreeEndLabelEdit(HWND tree, bool keep);

void DeleteSubtree(HWND hwnd, Id id)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return;
    if (s->edit && s->editing == id)
    {
        TreeEndLabelEdit(hwnd, false);
        if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
            return;
    }
    std::vector<Id> children = s->nodes.at(id).children;
    for (Id child : children)
        DeleteSubtree(hwnd, child);
    s = StatesOf<TreeState>().Find(hwnd);
    if (!s || id == 0 || !s->nodes.count(id))
        return;
    Notify(hwnd, TVN_DELETEITEMW, 0, id, 0);
    s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return;
    Id parent = s->nodes.at(id).parent;
    auto& siblings = s->nodes.at(parent).children;
    const std::size_t at = PositionOf(*s, siblings, id);
    if (at < siblings.size())
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
    s->nodes.erase(id);
    s->rowsStale = true;
    if (s->caret == id)
        s->caret = 0;
    if (s->drop == id)
        s->drop = 0;
}

Id NextItem(HWND hwnd, TreeState& s, UINT code, Id id)
{
    auto sibling = [&](int step) -> Id {
        if (!s.nodes.count(id) || id == 0)
            return 0;
        const auto& list = s.nodes.at(s.nodes.at(id).parent).children;
        const std::size_t here = PositionOf(s, list, id);
        if (here >= list.size())
            return 0;
        const auto at = static_cast<std::ptrdiff_t>(here) + step;
        if (at < 0 || at >= static_cast<std::ptrdiff_t>(list.size()))
            return 0;
        const Id next = list[static_cast<std::size_t>(at)];
        s.nodes.at(next).position = static_cast<std::size_t>(at);
        return next;
    };
    switch (code)
    {
    case TVGN_ROOT: return s.nodes.at(0).children.empty() ? 0 : s.nodes.at(0).children.front();
    case TVGN_CARET: return s.caret;
    case TVGN_DROPHILITE: return s.drop;
    case TVGN_NEXT: return sibling(1);
    case TVGN_PREVIOUS: return sibling(-1);
    case TVGN_PARENT: return id && s.nodes.count(id) ? s.nodes.at(id).parent : 0;
    case TVGN_CHILD:
    {
        // A null item asks for the first top-level item.
        if (!s.nodes.count(id))
            return 0;
        const auto& list = s.nodes.at(id).children;
        return list.empty() ? 0 : list.front();
    }
    case TVGN_FIRSTVISIBLE:
    {
        auto rows = Rows(s);
        return s.scroll < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(s.scroll)].id : 0;
    }
    case TVGN_LASTVISIBLE:
    {
        auto rows = Rows(s);
        return rows.empty() ? 0 : rows.back().id;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
    {
        auto rows = Rows(s);
        int row = RowOf(rows, id);
        if (row < 0)
            return 0;
        row += code == TVGN_NEXTVISIBLE ? 1 : -1;
        (void)hwnd;
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].id : 0;
    }
    default: return 0;
    }
}

// NM_CUSTOMDRAW to the parent: the handler's answer; `cd` carries its colours back.
LRESULT TreeCustomDraw(HWND hwnd, HDC hdc, NMTVCUSTOMDRAW& cd, DWORD stage, RECT rc, Id id, UINT itemState,
                   LPARAM param, int level)
{
    const COLORREF text = cd.clrText, back = cd.clrTextBk;
    cd = NMTVCUSTOMDRAW{};
    cd.nmcd.hdr = NotifyHeader(hwnd, NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(id);
    cd.nmcd.uItemState = itemState;
    cd.nmcd.lItemlParam = param;
    cd.clrText = text;
    cd.clrTextBk = back;
    cd.iLevel = level;
    int saved = SaveDC(hdc);
    LRESULT answer = SendNotify(hwnd, cd.nmcd.hdr);
    // The parent's changes to the DC go, but for the font it chose for the item.
    const HGDIOBJ chosen = (answer & CDRF_NEWFONT) ? GetCurrentObject(hdc, OBJ_FONT) : nullptr;
    RestoreDC(hdc, saved);
    if (chosen)
        SelectObject(hdc, chosen);
    return answer;
}

void PaintTree(HWND hwnd, HDC hdc, TreeState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(hdc, &c, GetSysColorBrush(COLOR_WINDOW));
    NMTVCUSTOMDRAW cd{};
    const LRESULT pre = TreeCustomDraw(hwnd, hdc, cd, CDDS_PREPAINT, c, 0, 0, 0, 0);
    if (!(s = StatesOf<TreeState>().Find(hwnd)))
        return;
    const bool itemDraw = (pre & CDRF_NOTIFYITEMDRAW) != 0;
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    DWORD style = StyleOf(hwnd);
    auto rows = Rows(*s);
    HPEN dots = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
    HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN sign = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldPen = SelectObject(hdc, dots);
    bool rootLines = (style & TVS_LINESATROOT) != 0;
    for (int i = s->scroll; i < static_cast<int>(rows.size()); ++i)
    {
        const Row& row = rows[static_cast<std::size_t>(i)];
        if (!s->nodes.count(row.id))
            break;
        const std::u16string text = TreeTextOf(hwnd, *s, row.id);
        if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(row.id))
            break;
        const bool button = HasButton(hwnd, *s, row.id);
        const int image = s->images ? TreeImageOf(hwnd, *s, row.id, s->caret == row.id) : 0;
        if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(row.id))
            break;
        const Node& n = s->nodes.at(row.id);
        RowParts p = PartsOf(hwnd, *s, rows, i, text);
        if (p.row.top >= c.bottom)
            break;
        int midY = (p.row.top + p.button.bottom) / 2;
        int midX = (p.button.left + p.button.right) / 2;
        bool hasSlot = row.depth > 0 || rootLines;
        bool dropHere = s->drop == row.id;
        bool caretHere = s->caret == row.id && !s->drop;
        bool showCaret = caretHere && (s->focused || (style & TVS_SHOWSELALWAYS));
        bool strong = dropHere || (caretHere && s->focused);
        const COLORREF defaultBack =
            (dropHere || showCaret) ? GetSysColor(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE) : GetSysColor(COLOR_WINDOW);
        cd.clrText = GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        cd.clrTextBk = defaultBack;
        LRESULT itemAnswer = CDRF_DODEFAULT;
        const LPARAM param = n.param;
        const UINT state = n.state;
        if (itemDraw)
        {
            const UINT drawState = ((dropHere || showCaret) ? CDIS_SELECTED : 0u) | ((caretHere && s->focused) ? CDIS_FOCUS : 0u);
            itemAnswer = TreeCustomDraw(hwnd, hdc, cd, CDDS_ITEMPREPAINT, p.row, row.id, drawState, param, row.depth);
            if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(row.id))
                break;
            // CDRF_NEWFONT: the item is drawn with the font its handler selected.
            if (!(itemAnswer & CDRF_NEWFONT))
                SelectObject(hdc, FontOr(s->font));
            SetBkMode(hdc, TRANSPARENT);
        }
        if (!(itemAnswer & CDRF_SKIPDEFAULT))
        {
            if ((style & TVS_HASLINES) && hasSlot)
            {
                // The item's own joint, then the lines of ancestors that go on below.
                SelectObject(hdc, dots);
                bool last = s->nodes.at(n.parent).children.back() == row.id;
                MoveToEx(hdc, midX, p.row.top, nullptr);
                LineTo(hdc, midX, last ? midY : p.row.bottom);
                MoveToEx(hdc, midX, midY, nullptr);
                LineTo(hdc, p.button.right, midY);
                int x = midX;
                for (Id a = n.parent; a != 0; a = s->nodes.at(a).parent)
                {
                    x -= s->indent;
                    Id ap = s->nodes.at(a).parent;
                    if (s->nodes.at(ap).children.back() != a && (ap != 0 || rootLines))
                    {
                        MoveToEx(hdc, x, p.row.top, nullptr);
                        LineTo(hdc, x, p.row.bottom);
                    }
                }
            }
            if ((style & TVS_HASBUTTONS) && hasSlot && button)
            {
                RECT box{midX - 4, midY - 4, midX + 5, midY + 5};
                FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
                SelectObject(hdc, frame);
                SelectObject(hdc, GetStockObject(NULL_BRUSH));
                Rectangle(hdc, box.left, box.top, box.right, box.bottom);
                SelectObject(hdc, sign);
                MoveToEx(hdc, midX - 2, midY, nullptr);
                LineTo(hdc, midX + 3, midY);
                if (!(state & TVIS_EXPANDED))
                {
                    MoveToEx(hdc, midX, midY - 2, nullptr);
                    LineTo(hdc, midX, midY + 3);
                }
            }
            if (s->stateImages && TreeStateIndexOf(n) > 0)
                ImageList_Draw(s->stateImages, TreeStateIndexOf(n), hdc, p.stateIcon.left, p.row.top + 1, ILD_NORMAL);
            if (s->images)
                ImageList_Draw(s->images, image, hdc, p.icon.left, p.row.top + 1,
                               ILD_NORMAL | (state & TVIS_OVERLAYMASK) | ((state & TVIS_CUT) ? ILD_BLEND50 : 0u));
            RECT label = p.label;
            if ((style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES))
                label.right = c.right;
            if (dropHere || showCaret || cd.clrTextBk != defaultBack)
            {
                HBRUSH fill = CreateSolidBrush(cd.clrTextBk);
                FillRect(hdc, &label, fill);
                DeleteObject(fill);
            }
            SetTextColor(hdc, cd.clrText);
            RECT t{label.left + 3, label.top, label.right, label.bottom};
            // A font the item's prepaint chose stays; else a bold item's
            // label takes the bold form of the tree's font.
            const bool ownFont = itemDraw && (itemAnswer & CDRF_NEWFONT);
            if (!ownFont && (n.state & TVIS_BOLD))
                SelectObject(hdc, LabelFont(*s, n));
            DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &t,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (!ownFont && (n.state & TVIS_BOLD))
                SelectObject(hdc, FontOr(s->font));
            if (caretHere && s->focused)
                DrawFocusRect(hdc, &label);
        }
        if (itemDraw && (itemAnswer & CDRF_NOTIFYPOSTPAINT))
        {
            TreeCustomDraw(hwnd, hdc, cd, CDDS_ITEMPOSTPAINT, p.row, row.id, 0, param, row.depth);
            if (!(s = StatesOf<TreeState>().Find(hwnd)))
                break;
            SelectObject(hdc, FontOr(s->font));
            SetBkMode(hdc, TRANSPARENT);
        }
    }
    SelectObject(hdc, oldPen);
    DeleteObject(dots);
    DeleteObject(frame);
    DeleteObject(sign);
    SelectObject(hdc, oldFont);
    if (pre & CDRF_NOTIFYPOSTPAINT)
        TreeCustomDraw(hwnd, hdc, cd, CDDS_POSTPAINT, c, 0, 0, 0, 0);
}

// Callback parts are asked of the parent.
void CopyOut(HWND hwnd, Id id, TVITEMW& out)
{
    auto* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !s->nodes.count(id))
        return;
    if (out.mask & TVIF_TEXT)
    {
        std::u16string text = TreeTextOf(hwnd, *s, id);
        CopyTextOut(text, out.pszText, out.cchTextMax);
    }
    if (out.mask & TVIF_IMAGE)
        out.iImage = TreeImageOf(hwnd, *s, id, false);
    if (out.mask & TVIF_SELECTEDIMAGE)
        out.iSelectedImage = TreeImageOf(hwnd, *s, id, true);
    if (out.mask & TVIF_CHILDREN)
        out.cChildren = HasButton(hwnd, *s, id) ? 1 : 0;
    if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
        return;
    const Node& n = s->nodes.at(id);
    if (out.mask & TVIF_PARAM)
        out.lParam = n.param;
    if (out.mask & TVIF_STATE)
        out.state = n.state & out.stateMask;
    if (out.mask & TVIF_INTEGRAL)
        out.iIntegral = n.integral;
}

// Writes what the mask names; the caret and drop bits stay the control's own.
void CopyIn(Node& n, const TVITEMW& in)
{
    if ((in.mask & TVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACKW)
    {
        n.textCallback = true;
        n.text.clear();
    }
    else if ((in.mask & TVIF_TEXT) && in.pszText)
    {
        n.textCallback = false;
        n.text = in.pszText;
    }
    if (in.mask & TVIF_IMAGE)
    {
        n.imageCallback = in.iImage == I_IMAGECALLBACK;
        n.image = n.imageCallback ? 0 : in.iImage;
    }
    if (in.mask & TVIF_SELECTEDIMAGE)
    {
        n.selectedImageCallback = in.iSelectedImage == I_IMAGECALLBACK;
        n.selectedImage = n.selectedImageCallback ? 0 : in.iSelectedImage;
    }
    if (in.mask & TVIF_INTEGRAL)
        n.integral = std::max(1, in.iIntegral);
    if (in.mask & TVIF_PARAM)
        n.param = in.lParam;
    if (in.mask & TVIF_CHILDREN)
        n.childrenFlag = in.cChildren;
    if (in.mask & TVIF_STATE)
    {
        UINT mask = in.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
        n.state = (n.state & ~mask) | (in.state & mask);
    }
}

LRESULT Insert(HWND hwnd, TreeState& s, const TVINSERTSTRUCTW& in)
{
    Id parent = in.hParent == TVI_ROOT || in.hParent == nullptr ? 0 : IdOf(in.hParent);
    if (!s.nodes.count(parent))
        return 0;
    auto& siblings = s.nodes.at(parent).children;
    std::size_t at = siblings.size();
    Node n;
    n.parent = parent;
    CopyIn(n, in.item);
    if (in.hInsertAfter == TVI_FIRST)
        at = 0;
    else if (in.hInsertAfter == TVI_SORT)
    {
        at = 0;
        const std::u16string text = n.textCallback ? std::u16string() : n.text;
        while (at < siblings.size() && CompareNoCase(s.nodes.at(siblings[at]).text, text) <= 0)
            ++at;
    }
    else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter != nullptr)
    {
        const std::size_t after = PositionOf(s, siblings, IdOf(in.hInsertAfter));
        if (after >= siblings.size())
            return 0;
        at = after + 1;
    }
    Id id = NewId();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), id);
    n.position = at;
    s.nodes.emplace(id, std::move(n));
    s.rowsStale = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(HandleOf(id));
}

// What is under a point: the item and the part of its row.
void HitTest(HWND hwnd, TreeState& s, TVHITTESTINFO& info)
{
    info.hItem = nullptr;
    info.flags = TVHT_NOWHERE;
    auto rows = Rows(s);
    int h = RowHeight(hwnd, s);
    if (info.pt.y < 0 || h <= 0)
        return;
    const int unit = info.pt.y / h + TreeScrollUnit(rows, s.scroll);
    int row = -1;
    for (int i = std::max(0, s.scroll); i < static_cast<int>(rows.size()); ++i)
        if (unit >= rows[static_cast<std::size_t>(i)].unit &&
            unit < rows[static_cast<std::size_t>(i)].unit + rows[static_cast<std::size_t>(i)].units)
        {
            row = i;
            break;
        }
    if (row < 0)
        return;
    const Row& r = rows[static_cast<std::size_t>(row)];
    RowParts p = PartsOf(hwnd, s, rows, row);
    int x = info.pt.x;
    info.hItem = HandleOf(r.id);
    if (x >= p.button.left && x < p.button.right && (StyleOf(hwnd) & TVS_HASBUTTONS) &&
        (r.depth > 0 || (StyleOf(hwnd) & TVS_LINESATROOT)) && HasButton(hwnd, s, r.id))
        info.flags = TVHT_ONITEMBUTTON;
    else if (x < p.stateIcon.left)
        info.flags = TVHT_ONITEMINDENT;
    else if (x < p.stateIcon.right)
        info.flags = TVHT_ONITEMSTATEICON;
    else if (x < p.icon.left)
        info.flags = TVHT_ONITEMINDENT;
    else if (x < p.icon.right)
        info.flags = TVHT_ONITEMICON;
    else if (x < p.label.right)
        info.flags = TVHT_ONITEMLABEL;
    else
        info.flags = TVHT_ONITEMRIGHT;
}

// --- Mouse and keys ----------------------------------------------------------

// A click on a button expands or collapses; on the item it selects (and a
// double click expands or collapses too). The parent hears of every click.
LRESULT OnClick(HWND hwnd, UINT msg, LPARAM lParam)
{
    SetFocus(hwnd);
    TVHITTESTINFO hit{POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0, nullptr};
    // The focus change may have destroyed the window: look its state up again.
    if (auto* s = StatesOf<TreeState>().Find(hwnd))
        HitTest(hwnd, *s, hit);
    Id id = IdOf(hit.hItem);
    if ((msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) && id && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) &&
        !(StyleOf(hwnd) & TVS_DISABLEDRAGDROP))
        if (auto* s = StatesOf<TreeState>().Find(hwnd))
        {
            s->pressed = id;
            s->pressAt = hit.pt;
            s->pressedRight = msg == WM_RBUTTONDOWN;
            s->rightDragged = false;
        }
    if (msg == WM_RBUTTONDOWN)
    {
        NotifyCode(hwnd, NM_RCLICK);
        return 0;
    }
    if (id && (hit.flags & TVHT_ONITEMBUTTON))
        Expand(hwnd, id, TVE_TOGGLE, TVC_BYMOUSE);
    else if (id && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)))
    {
        Select(hwnd, id, TVC_BYMOUSE);
        if (msg == WM_LBUTTONDBLCLK && StatesOf<TreeState>().Find(hwnd))
            Expand(hwnd, id, TVE_TOGGLE, TVC_BYMOUSE);
    }
    if (StatesOf<TreeState>().Find(hwnd))
        NotifyCode(hwnd, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, TreeState& s, WPARAM key)
{
    Id caret = s.caret;
    Id first = NextItem(hwnd, s, TVGN_ROOT, 0);
    bool expanded = caret && (s.nodes.at(caret).state & TVIS_EXPANDED);
    Id to = 0;
    switch (key)
    {
    case VK_UP: to = caret ? NextItem(hwnd, s, TVGN_PREVIOUSVISIBLE, caret) : first; break;
    case VK_DOWN: to = caret ? NextItem(hwnd, s, TVGN_NEXTVISIBLE, caret) : first; break;
    case VK_HOME: to = first; break;
    case VK_END: to = NextItem(hwnd, s, TVGN_LASTVISIBLE, 0); break;
    case VK_LEFT: // collapses, or goes to the parent
        if (expanded)
            Expand(hwnd, caret, TVE_COLLAPSE, TVC_BYKEYBOARD);
        else if (caret)
            to = s.nodes.at(caret).parent;
        break;
    case VK_RIGHT: // expands, or goes to the first child
        if (caret && !expanded)
            Expand(hwnd, caret, TVE_EXPAND, TVC_BYKEYBOARD);
        else if (caret)
            to = NextItem(hwnd, s, TVGN_CHILD, caret);
        break;
    default: break;
    }
    if (to)
        Select(hwnd, to, TVC_BYKEYBOARD);
    return 0;
}

// The first row shown, kept so that the last rows fill the window.
void ScrollToRow(HWND hwnd, TreeState& s, int row)
{
    const int rows = static_cast<int>(Rows(s).size());
    const int top = std::clamp(row, 0, std::max(0, rows - VisibleRows(hwnd, s)));
    if (top == s.scroll)
        return;
    s.scroll = top;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The window's vertical scroll bar: one step a row, a page the rows on show.
void SyncScrollBar(HWND hwnd, TreeState& s)
{
    const int rows = static_cast<int>(Rows(s).size());
    const int visible = std::max(1, VisibleRows(hwnd, s));
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, rows - 1),
                    static_cast<UINT>(visible), s.scroll, 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

LRESULT OnVScroll(HWND hwnd, TreeState& s, WPARAM wParam)
{
    const int page = std::max(1, VisibleRows(hwnd, s));
    switch (LOWORD(wParam))
    {
    case SB_LINEUP: ScrollToRow(hwnd, s, s.scroll - 1); break;
    case SB_LINEDOWN: ScrollToRow(hwnd, s, s.scroll + 1); break;
    case SB_PAGEUP: ScrollToRow(hwnd, s, s.scroll - page); break;
    case SB_PAGEDOWN: ScrollToRow(hwnd, s, s.scroll + page); break;
    case SB_TOP: ScrollToRow(hwnd, s, 0); break;
    case SB_BOTTOM: ScrollToRow(hwnd, s, static_cast<int>(Rows(s).size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &info);
        ScrollToRow(hwnd, s, info.nTrackPos);
        break;
    }
    default: break;
    }
    return 0;
}

LRESULT OnMouseWheel(HWND hwnd, TreeState& s, WPARAM wParam)
{
    constexpr int kLinesPerNotch = 3;
    int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kLinesPerNotch;
    int rows = static_cast<int>(Rows(s).size());
    s.scroll = std::clamp(s.scroll + lines, 0, std::max(0, rows - VisibleRows(hwnd, s)));
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// --- Items -------------------------------------------------------------------

LRESULT OnDeleteItem(HWND hwnd, TreeState& s, HTREEITEM item)
{
    if (item == TVI_ROOT || item == nullptr)
    {
        DeleteSubtree(hwnd, 0);
        if (auto* again = StatesOf<TreeState>().Find(hwnd))
            again->scroll = 0;
    }
    else if (!Find(s, item))
        return FALSE;
    else
        DeleteSubtree(hwnd, IdOf(item));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// TVE_COLLAPSERESET with TVE_COLLAPSE also drops the children and forgets
// that the item was ever expanded.
LRESULT OnExpand(HWND hwnd, TreeState& s, UINT action, HTREEITEM item)
{
    if (!Find(s, item))
        return FALSE;
    const Id id = IdOf(item);
    const BOOL done = Expand(hwnd, id, action & ~TVE_COLLAPSERESET, TVC_UNKNOWN);
    if (!(action & TVE_COLLAPSERESET) || (action & TVE_TOGGLE) != TVE_COLLAPSE)
        return done;
    auto* again = StatesOf<TreeState>().Find(hwnd);
    if (!again || !again->nodes.count(id))
        return done;
    std::vector<Id> children = again->nodes.at(id).children;
    for (Id child : children)
        DeleteSubtree(hwnd, child);
    if ((again = StatesOf<TreeState>().Find(hwnd)) && again->nodes.count(id))
    {
        again->nodes.at(id).state &= ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        again->rowsStale = true;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetNextItem(HWND hwnd, TreeState& s, UINT relation, HTREEITEM item)
{
    Id id = IdOf(item);
    bool needsItem = relation == TVGN_NEXT || relation == TVGN_PREVIOUS || relation == TVGN_PARENT ||
                     relation == TVGN_NEXTVISIBLE || relation == TVGN_PREVIOUSVISIBLE;
    if (needsItem && !Find(s, item))
        return 0;
    if (relation == TVGN_CHILD && item == TVI_ROOT)
        id = 0;
    else if (relation == TVGN_CHILD && id != 0 && !Find(s, item))
        return 0;
    return reinterpret_cast<LRESULT>(HandleOf(NextItem(hwnd, s, relation, id)));
}

LRESULT SetDropHighlight(HWND hwnd, TreeState& s, Id id)
{
    if (s.drop && s.nodes.count(s.drop))
        s.nodes.at(s.drop).state &= ~TVIS_DROPHILITED;
    s.drop = id;
    if (id)
        s.nodes.at(id).state |= TVIS_DROPHILITED;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT ScrollToRowOf(HWND hwnd, TreeState& s, Id id)
{
    int row = RowOf(Rows(s), id);
    if (row < 0)
        return FALSE;
    s.scroll = row;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// TVM_SELECTITEM: the caret, the drop highlight or the first visible row.
LRESULT OnSelectItem(HWND hwnd, TreeState& s, WPARAM what, HTREEITEM item)
{
    if (item && !Find(s, item))
        return FALSE;
    Id id = IdOf(item);
    switch (what)
    {
    case TVGN_CARET: return Select(hwnd, id, TVC_UNKNOWN);
    case TVGN_DROPHILITE: return SetDropHighlight(hwnd, s, id);
    case TVGN_FIRSTVISIBLE: return ScrollToRowOf(hwnd, s, id);
    default: return FALSE;
    }
}

LRESULT OnEnsureVisible(HWND hwnd, TreeState& s, HTREEITEM item)
{
    if (!Find(s, item))
        return FALSE;
    EnsureVisible(hwnd, IdOf(item));
    return TRUE;
}

// In: the item's handle at the rectangle's start; `labelOnly` asks for the
// label's rectangle rather than the row's.
LRESULT OnGetItemRect(HWND hwnd, TreeState& s, bool labelOnly, RECT* r)
{
    if (!r)
        return FALSE;
    HTREEITEM item;
    std::memcpy(&item, r, sizeof item);
    if (!Find(s, item))
        return FALSE;
    // The whole row needs neither the label's text nor a copy of the rows
    // (a large folder's child checks ask once per child).
    const Id id = IdOf(item);
    if (KnownRowOf(s, id) < 0)
        return FALSE;
    const std::u16string text = labelOnly ? TreeTextOf(hwnd, s, id) : std::u16string();
    // Asking the parent for the text may have changed the rows.
    const int row = KnownRowOf(s, id);
    if (row < 0)
        return FALSE;
    RowParts p = PartsOf(hwnd, s, Rows(s), row, text);
    *r = labelOnly ? p.label : p.row;
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, TreeState& s, TVHITTESTINFO* info)
{
    if (!info)
        return 0;
    HitTest(hwnd, s, *info);
    return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT OnGetItemState(TreeState& s, HTREEITEM item, UINT mask)
{
    Node* n = Find(s, item);
    return n ? (n->state & mask) : 0;
}

LRESULT OnGetItem(HWND hwnd, TreeState& s, TVITEMW* item)
{
    if (!item || !Find(s, item->hItem))
        return FALSE;
    CopyOut(hwnd, IdOf(item->hItem), *item);
    return TRUE;
}

LRESULT OnSetItem(HWND hwnd, TreeState& s, const TVITEMW* item)
{
    Node* n = item ? Find(s, item->hItem) : nullptr;
    if (!n)
        return FALSE;
    CopyIn(*n, *item);
    // Expansion and heights are the rows' own.
    if (item->mask & (TVIF_STATE | TVIF_INTEGRAL))
        s.rowsStale = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// --- Looks -------------------------------------------------------------------

LRESULT OnSetIndent(HWND hwnd, TreeState& s, int indent)
{
    constexpr int kLeastIndent = 4;
    s.indent = std::max(kLeastIndent, indent);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSetImageList(HWND hwnd, TreeState& s, WPARAM which, HIMAGELIST images)
{
    if (which != TVSIL_NORMAL && which != TVSIL_STATE)
        return 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return Exchange(which == TVSIL_STATE ? s.stateImages : s.images, images);
}

// A drag of a pressed item beyond the drag distance: TVN_BEGINDRAGW with
// the left button, TVN_BEGINRDRAGW with the right.
LRESULT TreeMouseMove(HWND hwnd, TreeState& s, WPARAM keys, LPARAM lParam)
{
    if (!s.pressed || !(keys & (s.pressedRight ? MK_RBUTTON : MK_LBUTTON)))
    {
        s.pressed = 0;
        return 0;
    }
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (std::abs(at.x - s.pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(at.y - s.pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
        return 0;
    const Id id = s.pressed;
    s.pressed = 0;
    if (!s.nodes.count(id))
        return 0;
    NMTREEVIEWW nm{};
    nm.hdr = NotifyHeader(hwnd, s.pressedRight ? TVN_BEGINRDRAGW : TVN_BEGINDRAGW);
    s.rightDragged = s.pressedRight;
    nm.action = 0;
    FillItem(s, id, nm.itemNew);
    nm.ptDrag = s.pressAt;
    SendNotify(hwnd, nm.hdr);
    return 0;
}

// --- Label editing -----------------------------------------------------------

LRESULT TreeBeginLabelEdit(HWND hwnd, Id id)
{
    TreeState* s = StatesOf<TreeState>().Find(hwnd);
    if (!s || !id || !s->nodes.count(id))
        return 0;
    if (s->edit)
        TreeEndLabelEdit(hwnd, true);
    if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
        return 0;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
        return 0;
    std::u16string text = TreeTextOf(hwnd, *s, id);
    if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
        return 0;
    EnsureVisible(hwnd, id);
    if (!(s = StatesOf<TreeState>().Find(hwnd)) || !s->nodes.count(id))
        return 0;
    auto rows = Rows(*s);
    const int row = RowOf(rows, id);
    if (row < 0)
        return 0;
    RowParts p = PartsOf(hwnd, *s, rows, row, text);
    RECT c;
    GetClientRect(hwnd, &c);
    const int width = std::max<int>(p.label.right - p.label.left + 40, 80);
    // The editor exists (hidden) while the parent is asked, as the parent may
    // limit or subclass it then.
    HWND edit = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, p.label.left,
                                p.label.top, std::min<int>(width, c.right - p.label.left),
                                p.button.bottom - p.label.top, hwnd, nullptr, nullptr, nullptr);
    if (!edit || !(s = StatesOf<TreeState>().Find(hwnd)))
        return 0;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    s->edit = edit;
    s->editing = id;
    NMTVDISPINFOW info{};
    info.hdr = NotifyHeader(hwnd, TVN_BEGINLABELEDITW);
    info.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    info.item.hItem = HandleOf(id);
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    info.item.lParam = s->nodes.at(id).param;
    info.item.state = s->nodes.at(id).state;
    const bool refused = SendNotify(hwnd, info.hdr) != 0;
    s = StatesOf<TreeState>().Find(hwnd);
    if (refused || !s || !s->nodes.count(id))
    {
        if (s)
        {
            s->edit = nullptr;
            s->editing = 0;
        }
        DestroyWindow(edit);
        return 0;
    }
    SubclassLabelEdit(edit, &TreeEndLabelEdit);
    ShowWindow(edit, SW_SHOW);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return reinterpret_cast<LRESULT>(edit);
}

// TVN_ENDLABELEDITW with the text (null when cancelled); a non-zero answer
// keeps the text as the item's own (not for a callback text).
void TreeEndLabelEdit(HWND tree, bool keep)
{
    TreeState* s = StatesOf<TreeState>().Find(tree);
    if (!s || !s->edit || s->ending)
        return;
    s->ending = true;
    const HWND edit = s->edit;
    const Id id = s->editing;
    std::u16string text(static_cast<std::size_t>(std::max(0, GetWindowTextLengthW(edit))) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    NMTVDISPINFOW info{};
    info.hdr = NotifyHeader(tree, TVN_ENDLABELEDITW);
    info.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    info.item.hItem = HandleOf(id);
    info.item.pszText = keep ? text.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    if (s->nodes.count(id))
        info.item.lParam = s->nodes.at(id).param;
    const bool take = SendNotify(tree, info.hdr) != 0;
    if (!(s = StatesOf<TreeState>().Find(tree)))
        return;
    if (keep && take && s->nodes.count(id) && !s->nodes.at(id).textCallback)
        s->nodes.at(id).text = text;
    s->edit = nullptr;
    s->editing = 0;
    const bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    if ((s = StatesOf<TreeState>().Find(tree)))
        s->ending = false;
    if (hadFocus && IsWindow(tree))
        SetFocus(tree);
    InvalidateRect(tree, nullptr, TRUE);
}

// --- Sorting and resetting -----------------------------------------------------

LRESULT TreeSortChildrenCB(HWND hwnd, TreeState& s, const TVSORTCB* sort)
{
    if (!sort || !sort->lpfnCompare)
        return FALSE;
    Id parent = sort->hParent == TVI_ROOT || sort->hParent == nullptr ? 0 : IdOf(sort->hParent);
    if (!s.nodes.count(parent))
        return FALSE;
    std::vector<std::pair<Id, LPARAM>> order;
    for (Id c : s.nodes.at(parent).children)
        order.emplace_back(c, s.nodes.at(c).param);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return sort->lpfnCompare(a.second, b.second, sort->lParam) < 0;
    });
    auto* again = StatesOf<TreeState>().Find(hwnd);
    if (!again || !again->nodes.count(parent))
        return FALSE;
    auto& children = again->nodes.at(parent).children;
    const std::unordered_set<Id> still(children.begin(), children.end());
    std::vector<Id> sorted;
    for (const auto& [id, param] : order)
        if (still.count(id))
            sorted.push_back(id);
    if (sorted.size() == children.size())
        children = sorted;
    again->rowsStale = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT TreeMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TreeState* s)
{
    auto item = reinterpret_cast<HTREEITEM>(lParam); // the item most messages name
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return FocusChanged(hwnd, msg, s->focused);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: return OnClick(hwnd, msg, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, *s, wParam);
    case WM_MOUSEMOVE: return TreeMouseMove(hwnd, *s, wParam, lParam);
    case WM_LBUTTONUP: s->pressed = 0; return 0;
    case WM_RBUTTONUP:
        // The end of a right drag is no click: no context menu.
        s->pressed = 0;
        if (std::exchange(s->rightDragged, false))
            return 0;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, *s, wParam);
    case WM_VSCROLL: return OnVScroll(hwnd, *s, wParam);
    case TVM_INSERTITEMW:
        return lParam ? Insert(hwnd, *s, *reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)) : 0;
    case TVM_DELETEITEM: return OnDeleteItem(hwnd, *s, item);
    case TVM_EXPAND: return OnExpand(hwnd, *s, static_cast<UINT>(wParam), item);
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->nodes.size() - 1); // all but the root
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT: return OnSetIndent(hwnd, *s, static_cast<int>(wParam));
    case TVM_GETIMAGELIST:
        return wParam == TVSIL_NORMAL  ? reinterpret_cast<LRESULT>(s->images)
               : wParam == TVSIL_STATE ? reinterpret_cast<LRESULT>(s->stateImages)
                                       : 0;
    case TVM_EDITLABELW: return TreeBeginLabelEdit(hwnd, Find(*s, item) ? IdOf(item) : 0);
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case TVM_ENDEDITLABELNOW: TreeEndLabelEdit(hwnd, wParam == 0); return TRUE;
    case TVM_SORTCHILDRENCB: return TreeSortChildrenCB(hwnd, *s, reinterpret_cast<const TVSORTCB*>(lParam));
    case TVM_GETITEMHEIGHT: return RowHeight(hwnd, *s);
    case TVM_SETITEMHEIGHT:
    {
        const LRESULT previous = RowHeight(hwnd, *s);
        s->itemHeight = static_cast<int>(static_cast<short>(LOWORD(wParam))) > 0 ? static_cast<int>(LOWORD(wParam)) : 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TVM_SETIMAGELIST: return OnSetImageList(hwnd, *s, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM: return OnGetNextItem(hwnd, *s, static_cast<UINT>(wParam), item);
    case TVM_SELECTITEM: return OnSelectItem(hwnd, *s, wParam, item);
    case TVM_GETVISIBLECOUNT: return VisibleRows(hwnd, *s);
    case TVM_ENSUREVISIBLE: return OnEnsureVisible(hwnd, *s, item);
    case TVM_GETITEMRECT: return OnGetItemRect(hwnd, *s, wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TVM_HITTEST: return OnHitTest(hwnd, *s, reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_GETITEMSTATE:
        return OnGetItemState(*s, reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
    case TVM_GETITEMW: return OnGetItem(hwnd, *s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return OnSetItem(hwnd, *s, reinterpret_cast<const TVITEMW*>(lParam));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Items, expansion and scrolling change the rows; the scroll bar follows them
// once, before the paint they ask for.
LRESULT TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        if (TreeState* s = StatesOf<TreeState>().Find(hwnd); s && s->barStale)
        {
            s->barStale = false;
            SyncScrollBar(hwnd, *s);
        }
    const LRESULT r = ControlWindowProc<StatesOf<TreeState>, PaintTree, TreeMessage>(hwnd, msg, wParam, lParam);
    if (msg != WM_PAINT && msg != WM_NCPAINT && msg != WM_ERASEBKGND && msg != WM_PRINTCLIENT)
        if (TreeState* s = StatesOf<TreeState>().Find(hwnd))
            s->barStale = true;
    return r;
}
} // namespace

void RegisterTreeView()
{
    RegisterControlClass(WC_TREEVIEWW, TreeProc, CS_DBLCLKS);
}
} // namespace win::controls
