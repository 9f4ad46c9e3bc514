/*
 * Lists a category tree in an owner-drawn combo box, one row per category, with subcategories
 * directly below their parent. Fill empties the box and walks the tree through FillLevel, which
 * makes one record per row and stores its address as the row's item data. The getters, the width
 * measurement and the drawing read the rows back through GetItem, so the records must live as long
 * as the rows.
 */
#include "Products/Lumio/browse/CategoryTreeCombo.h"

#include "Common/catalog/Category.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <vector>

CCategoryTreeCombo::~CCategoryTreeCombo()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CCategoryTreeCombo::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // With CBS_HASSTRINGS the box keeps the text itself, which leaves the item data free for the
    // record's pointer.
    if (!CComboBox::Create(style | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, rect, parent, id))
        return FALSE;
    SetItemHeight(0, kItemHeight);
    return TRUE;
}

void CCategoryTreeCombo::Fill(const CCategoryTree& tree)
{
    // The rows go before the records, since each row's item data points into them.
    ResetContent();
    records.clear();
    FillLevel(tree, 0, tree.GetRootNode(), 0);
}

// Inserts the children of one node from the given index on and returns the index after the last
// row used. For A with child A1, followed by B: A goes to 0, A1 to 1, the inner call returns 2 and
// B goes to 2.
int CCategoryTreeCombo::FillLevel(const CCategoryTree& tree, int depth, const CCategoryTree::CCategoryTreeNode* node,
                                  int index)
{
    std::vector<const CCategoryTree::CCategoryTreeNode*> children;
    for (auto* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->GetCategory())
            children.push_back(child);
    // Equal names keep the tree's order.
    std::stable_sort(children.begin(), children.end(), [](const auto* a, const auto* b) {
        return a->GetCategory()->GetName().CompareNoCase(b->GetCategory()->GetName()) < 0;
    });
    for (const CCategoryTree::CCategoryTreeNode* child : children)
    {
        auto owned = std::make_unique<Item>();
        Item* record = owned.get();
        record->id = child->GetCategory()->GetID();
        record->icon = tree.GetRootIcon(child->GetCategory()->GetRootID());
        // Icon 0 means the root has none; it is stored as -1, which the width measurement tests
        // for.
        if (record->icon == 0)
            record->icon = -1;
        record->depth = depth;
        record->name = child->GetCategory()->GetName();
        const int at = InsertString(index, record->name.GetString());
        // A row that cannot be inserted is left out together with its subcategories, and the index
        // stays where it was.
        if (at < 0)
            continue;
        SetItemDataPtr(at, record);
        records.push_back(std::move(owned));
        index = FillLevel(tree, depth + 1, child, at + 1);
    }
    return index;
}

const CCategoryTreeCombo::Item* CCategoryTreeCombo::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // CB_ERR is the box's failure value and must not be taken for a pointer.
    const DWORD_PTR data = GetItemData(index);
    return data == DWORD_PTR(CB_ERR) ? nullptr : reinterpret_cast<const Item*>(data);
}

INT64 CCategoryTreeCombo::GetSelectedId() const
{
    const Item* item = GetItem(GetCurSel());
    return item ? item->id : 0;
}

int CCategoryTreeCombo::GetSelectedIcon() const
{
    const Item* item = GetItem(GetCurSel());
    return item ? item->icon : -1;
}

int CCategoryTreeCombo::UpdateHorizontalExtent()
{
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ before = dc ? ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const Item* item = GetItem(i))
        {
            SIZE size{};
            if (dc)
                ::GetTextExtentPoint32W(dc, item->name.GetString(), item->name.GetLength(), &size);
            // The width is the text plus one indent per level, and one more for an icon: a name 80
            // wide at depth 2 with an icon needs 80 + 3 * kIndent.
            widest = std::max(widest, int(size.cx) + kIndent * item->depth + (item->icon >= 0 ? kIndent : 0));
        }
    if (dc)
    {
        ::SelectObject(dc, before);
        ::ReleaseDC(GetSafeHwnd(), dc);
    }
    return widest;
}

void CCategoryTreeCombo::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    if (measure)
        measure->itemHeight = kItemHeight;
}

void CCategoryTreeCombo::DrawItem(LPDRAWITEMSTRUCT draw)
{
    if (!draw || !draw->hDC)
        return;
    HDC dc = draw->hDC;
    // The colours are remembered here and put back at the end, because the device context belongs
    // to the caller.
    const COLORREF text = ::GetTextColor(dc), back = ::GetBkColor(dc);
    RECT r = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    if (selected)
    {
        ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    HBRUSH fill = ::CreateSolidBrush(::GetBkColor(dc));
    ::FillRect(dc, &r, fill);
    ::DeleteObject(fill);
    // An empty box is drawn with item ID -1; GetItem then returns null and the background alone is
    // painted.
    if (const Item* item = GetItem(int(draw->itemID)); item && int(draw->itemID) >= 0)
    {
        // In the open list each level stands further in; the closed box shows the name alone.
        if (!(draw->itemState & ODS_COMBOBOXEDIT))
            r.left += kIndent * item->depth;
        r.left += 2;
        HGDIOBJ before = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        const int mode = ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, item->name.GetString(), item->name.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        ::SetBkMode(dc, mode);
        ::SelectObject(dc, before);
    }
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
}
