// CCategoryTreeCombo: an owner-drawn drop-down list of the whole category
// tree for choosing a parent category: each level below its parent in name
// order (ignoring case; equal names keep the tree's order), indented 18
// pixels per level in the open list and drawn without indentation in the
// closed box. Each item carries a record of its category (ID, its root's
// icon or -1, depth, name), which the combo owns until it is filled again
// or goes.
//
//     CCategoryTreeCombo combo;
//     combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, rect, dialog, 1000);
//     combo.Fill(tree);              // holding the tree's lock
//     INT64 parent = combo.GetSelectedId();
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Products/Lumio/browse/CategoryTree.h"

#include <memory>
#include <vector>

class CCategoryTreeCombo : public CComboBox
{
public:
    static constexpr int kItemHeight = 18;
    static constexpr int kIndent = 18;
    // One item's record.
    struct Item
    {
        INT64 id = 0;
        int icon = -1;
        int depth = 0;
        CString name;
    };

    ~CCategoryTreeCombo() override;
    // Owner-drawn (CBS_OWNERDRAWFIXED and CBS_HASSTRINGS added to the style).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Empties the combo and fills it from the tree's root; the caller holds
    // the tree's lock.
    void Fill(const CCategoryTree& tree);
    // The record of an item, null for none.
    const Item* GetItem(int index) const;
    // The selected item's category ID (0 for none) and icon (-1 for none).
    INT64 GetSelectedId() const;
    int GetSelectedIcon() const;
    // The width the widest item needs (its name, its indentation and, with
    // an icon, 18 pixels more); set as the list's scroll extent.
    int UpdateHorizontalExtent();

    void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
    void DrawItem(LPDRAWITEMSTRUCT draw) override;

private:
    int FillLevel(const CCategoryTree& tree, int depth, const CCategoryTree::CCategoryTreeNode* node, int index);

    std::vector<std::unique_ptr<Item>> records;
};
