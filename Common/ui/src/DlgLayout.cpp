// The pane layout and the item resizer of resizable dialogs.

#include "Common/ui/DlgLayout.h"

#include "Platform/mfc/Object.h"

#include <algorithm>

namespace
{
constexpr int kMille = 1000;

// Integer division drops the remainder: an offset of 50 in an extent of 200 gives 250, and 1 in 3
// gives 333.
int MilleOf(int offset, int extent) { return extent != 0 ? offset * kMille / extent : 0; }

// A control's rectangle in its parent's client coordinates.
CRect RectInParent(HWND control)
{
    CRect rect;
    ::GetWindowRect(control, &rect);
    HWND parent = ::GetParent(control);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (parent)
    {
        ::ScreenToClient(parent, &corners[0]);
        ::ScreenToClient(parent, &corners[1]);
    }
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}
} // namespace

CDlgPaneLayout::CDlgPaneLayout() = default;
CDlgPaneLayout::~CDlgPaneLayout() = default;

void CDlgPaneLayout::Init(CWnd* dialog, int width, int height)
{
    m_dialog = dialog;
    m_root.rect = CRect(0, 0, width, height);
}

CDlgPaneLayout::Pane* CDlgPaneLayout::Find(int id) const
{
    // A pane has at most one child, so the panes form a chain and one walk from the root reaches
    // all of them.
    for (const Pane* pane = &m_root; pane; pane = pane->child.get())
        if (pane->id == id)
            return const_cast<Pane*>(pane);
    return nullptr;
}

// Splits a pane in two and returns the new pane's id, or 0 if the parent is unknown or has been
// split already. With kPerMille and a dock side, size comes in as pixels and is stored as a share:
// 100 in a parent 400 wide becomes 250, which is 150 pixels once the parent is 600 wide.
int CDlgPaneLayout::AddPane(int parentId, int size, int flags)
{
    Pane* parent = Find(parentId);
    if (!parent || parent->child)
        return 0;
    auto pane = std::make_unique<Pane>();
    pane->parent = parent;
    pane->id = m_nextId++;
    pane->flags = flags;
    if ((flags & kPerMille) && (flags & (kDockLeft | kDockRight)))
        size = MilleOf(size, parent->rect.Width());
    else if ((flags & kPerMille) && (flags & (kDockTop | kDockBottom)))
        size = MilleOf(size, parent->rect.Height());
    pane->size = size;
    const int id = pane->id;
    parent->child = std::move(pane);
    // Laying out now gives both panes their rectangles, which AddControl needs as its base; the
    // controls stay where they are.
    Layout(*parent, parent->rect, /*moveControls=*/false);
    return id;
}

// Records where the control stands in its pane at this moment, so the pane rectangle must match
// the control's present place. In a pane from 0 to 200, a control from 50 to 150 gets left 50,
// right -50, shares 250 and 750, and width 100.
bool CDlgPaneLayout::AddControl(int controlId, int paneId, int flags)
{
    Pane* pane = Find(paneId);
    HWND window = m_dialog && m_dialog->m_hWnd ? ::GetDlgItem(m_dialog->m_hWnd, controlId) : nullptr;
    if (!pane || !window)
        return false;
    const CRect r = RectInParent(window);
    const CRect& p = pane->rect;
    Control c{};
    c.id = controlId;
    c.window = window;
    c.flags = flags;
    c.left = r.left - p.left;
    c.top = r.top - p.top;
    c.right = r.right - p.right;
    c.bottom = r.bottom - p.bottom;
    // A pane without width or height gives per mille 0, not a division by zero.
    c.leftMille = MilleOf(r.left - p.left, p.Width());
    c.rightMille = MilleOf(r.right - p.left, p.Width());
    c.topMille = MilleOf(r.top - p.top, p.Height());
    c.bottomMille = MilleOf(r.bottom - p.top, p.Height());
    c.width = r.Width();
    c.height = r.Height();
    pane->controls.push_back(c);
    return true;
}

void CDlgPaneLayout::OnSize(int width, int height) { Layout(m_root, CRect(0, 0, width, height), true); }

CRect CDlgPaneLayout::GetPaneRect(int paneId) const
{
    const Pane* pane = Find(paneId);
    return pane ? pane->rect : CRect();
}

// Divides rect between the pane and its child, then goes down the chain. A child without a dock
// flag shares the whole rectangle with its parent.
void CDlgPaneLayout::Layout(Pane& pane, const CRect& rect, bool moveControls)
{
    pane.rect = rect;
    if (Pane* child = pane.child.get())
    {
        const int flags = child->flags;
        const bool vertical = (flags & (kDockTop | kDockBottom)) != 0;
        int c = child->size;
        if ((flags & kPerMille) && (flags & (kDockTop | kDockBottom | kDockLeft | kDockRight)))
            c = child->size * (vertical ? rect.Height() : rect.Width()) / kMille;
        CRect mine = rect, theirs = rect;
        // With kParentKeeps the size belongs to the parent and the child takes the rest: for a
        // left dock in 0 to 400 with c = 100, the split lies at 300 instead of 100.
        const bool keeps = (flags & kParentKeeps) != 0;
        if (flags & kDockTop)
        {
            // The child takes the top c rows; with kParentKeeps the parent keeps the bottom c.
            const int split = keeps ? rect.bottom - c : rect.top + c;
            theirs = CRect(rect.left, rect.top, rect.right, split);
            mine = CRect(rect.left, split, rect.right, rect.bottom);
        }
        else if (flags & kDockBottom)
        {
            const int split = keeps ? rect.top + c : rect.bottom - c;
            theirs = CRect(rect.left, split, rect.right, rect.bottom);
            mine = CRect(rect.left, rect.top, rect.right, split);
        }
        else if (flags & kDockLeft)
        {
            const int split = keeps ? rect.right - c : rect.left + c;
            theirs = CRect(rect.left, rect.top, split, rect.bottom);
            mine = CRect(split, rect.top, rect.right, rect.bottom);
        }
        else if (flags & kDockRight)
        {
            const int split = keeps ? rect.left + c : rect.right - c;
            theirs = CRect(split, rect.top, rect.right, rect.bottom);
            mine = CRect(rect.left, rect.top, split, rect.bottom);
        }
        // AddPane passes pane.rect itself as rect, so the new value is stored only after both
        // parts have been worked out from the old one.
        pane.rect = mine;
        Layout(*child, theirs, moveControls);
    }
    if (moveControls)
        for (const Control& control : pane.controls)
            Place(pane, control);
}

// Both edges are worked out from the pane's present rectangle and the recorded values, not from
// the control's last place, so rounding does not add up over many size changes.
void CDlgPaneLayout::Place(const Pane& pane, const Control& c)
{
    const CRect& p = pane.rect;
    CRect r = RectInParent(c.window);
    int x1 = r.left, x2 = r.right, y1 = r.top, y2 = r.bottom;
    // An anchored edge keeps its pixel distance to that pane side, a free edge its share of the
    // pane, and a fixed size derives one edge from the other. With both anchors and a fixed size
    // the high side wins. A control recorded from 50 to 150 in a pane of 200 goes to 100 and 300
    // in a pane of 400 without flags, and to 150 and 250 with a fixed size.
    const auto axis = [](int paneStart, int paneEnd, int extent, int flags, int anchorLow, int anchorHigh,
                         int fixed, int lowDistance, int highDistance, int lowMille, int highMille, int size, int& a,
                         int& b) {
        if (flags & anchorLow)
        {
            a = paneStart + lowDistance;
            if (flags & fixed)
                b = a + size;
        }
        else if (!(flags & fixed))
            a = paneStart + extent * lowMille / kMille;
        if (flags & anchorHigh)
        {
            b = paneEnd + highDistance;
            if (flags & fixed)
                a = b - size;
        }
        else if (!(flags & fixed))
            b = paneStart + extent * highMille / kMille;
        if (!(flags & (anchorLow | anchorHigh)) && (flags & fixed))
        {
            // Fixed size, centred on the proportional centre.
            a = paneStart + extent * ((lowMille + highMille) / 2) / kMille - size / 2;
            b = a + size;
        }
    };
    axis(p.left, p.right, p.Width(), c.flags, kAnchorLeft, kAnchorRight, kFixedWidth, c.left, c.right, c.leftMille,
         c.rightMille, c.width, x1, x2);
    axis(p.top, p.bottom, p.Height(), c.flags, kAnchorTop, kAnchorBottom, kFixedHeight, c.top, c.bottom, c.topMille,
         c.bottomMille, c.height, y1, y2);
    // The control is cut off at the pane's borders, so even one of fixed size can end up smaller
    // than recorded.
    x1 = std::max(x1, static_cast<int>(p.left));
    y1 = std::max(y1, static_cast<int>(p.top));
    x2 = std::min(x2, static_cast<int>(p.right));
    y2 = std::min(y2, static_cast<int>(p.bottom));
    ::MoveWindow(c.window, x1, y1, x2 - x1, y2 - y1, TRUE);
}

// ---- the item resizer -----------------------------------------------------------

void CDlgItemResizer::Add(CWnd* control, int flags)
{
    if (!flags || !control || !control->m_hWnd)
        return;
    HWND window = control->m_hWnd;
    m_items.push_back(Item{flags, window, RectInParent(window)});
    // The first control added sets the reference size for all items, so the controls should share
    // one parent and be added before it is resized.
    if (!m_sizeKnown)
        if (HWND parent = ::GetParent(window))
        {
            CRect client;
            ::GetClientRect(parent, &client);
            m_size = CSize(client.Width(), client.Height());
            m_sizeKnown = true;
        }
}

void CDlgItemResizer::AddById(CWnd* dialog, int id, int flags)
{
    if (dialog && dialog->m_hWnd)
        Add(dialog->GetDlgItem(id), flags);
}

CRect CDlgItemResizer::GetItemRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        AfxThrowInvalidArgException();
    return m_items[static_cast<std::size_t>(index)].rect;
}

// Starts from the recorded rectangles and the total growth since then, so repeated resizing does
// not drift. A minimised parent is skipped, as its client area says nothing about the layout.
void CDlgItemResizer::Resize(CWnd* parent)
{
    if (!parent || !parent->m_hWnd || ::IsIconic(parent->m_hWnd) || !m_sizeKnown)
        return;
    CRect client;
    parent->GetClientRect(&client);
    const int dx = client.Width() - m_size.cx, dy = client.Height() - m_size.cy;
    for (const Item& item : m_items)
    {
        if (!::IsWindow(item.window))
            continue;
        // The present extent serves items tied to one side, so a size changed since Add is kept.
        const CRect now = RectInParent(item.window);
        parent->InvalidateRect(&now, TRUE);
        CRect next = now;
        // With a delta of 60, an item recorded from 200 to 280 goes to 260 and 340 with the high
        // flag alone, and to 200 and 340 with both. Without a flag on this axis it stays where it
        // is.
        const auto axis = [](int flags, int low, int high, int recordedLow, int recordedHigh, int delta, int extent,
                             LONG& a, LONG& b) {
            if ((flags & low) && (flags & high))
            {
                a = recordedLow;
                b = recordedHigh + delta;
            }
            else if (flags & high)
            {
                b = recordedHigh + delta;
                a = b - extent;
            }
            else if (flags & low)
            {
                a = recordedLow;
                b = a + extent;
            }
        };
        axis(item.flags, kLeft, kRight, item.rect.left, item.rect.right, dx, now.Width(), next.left, next.right);
        axis(item.flags, kTop, kBottom, item.rect.top, item.rect.bottom, dy, now.Height(), next.top, next.bottom);
        // An item that no longer fits entirely is hidden and left unmoved; once its computed place
        // fits again it is shown and moved.
        if (item.flags & kHideOutside)
        {
            const bool inside = next.left >= client.left && next.top >= client.top && next.right <= client.right &&
                                next.bottom <= client.bottom;
            if (!inside)
            {
                ::ShowWindow(item.window, SW_HIDE);
                continue;
            }
            if (!::IsWindowVisible(item.window))
                ::ShowWindow(item.window, SW_SHOW);
        }
        ::MoveWindow(item.window, next.left, next.top, next.Width(), next.Height(), TRUE);
    }
}
