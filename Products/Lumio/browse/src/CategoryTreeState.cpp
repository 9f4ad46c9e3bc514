#include "Products/Lumio/browse/CategoryTreeState.h"

#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/TreeTraversal.h"

namespace category_tree_state_impl
{
using NodeList = std::vector<std::unique_ptr<PersistentCategoryTreeNode>>;

class CaptureExpandedNodesConsumer : public INodeConsumer
{
public:
    CaptureExpandedNodesConsumer(CBaseCategoryTreeCtrl& control, NodeList& out) : control(control), out(out) {}
    void Consume(HTREEITEM item) override
    {
        if (control.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)
            if (auto node = CategoryTreeState::MakePersistentNode(item, control))
                out.push_back(std::move(node));
    }

private:
    CBaseCategoryTreeCtrl& control;
    NodeList& out;
};

class CaptureSelectedNodesConsumer : public INodeConsumer
{
public:
    CaptureSelectedNodesConsumer(CBaseCategoryTreeCtrl& control, NodeList& out) : control(control), out(out) {}
    void Consume(HTREEITEM item) override
    {
        if (control.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED)
            if (auto node = CategoryTreeState::MakePersistentNode(item, control))
                out.push_back(std::move(node));
    }

private:
    CBaseCategoryTreeCtrl& control;
    NodeList& out;
};

class CollapseAllNodesConsumer : public INodeConsumer
{
public:
    explicit CollapseAllNodesConsumer(CBaseCategoryTreeCtrl& control) : control(control) {}
    void Consume(HTREEITEM item) override { control.Expand(item, TVE_COLLAPSE); }

private:
    CBaseCategoryTreeCtrl& control;
};

class DeselectAllNodesConsumer : public INodeConsumer
{
public:
    explicit DeselectAllNodesConsumer(CBaseCategoryTreeCtrl& control) : control(control) {}
    void Consume(HTREEITEM item) override { control.SetItemState(item, 0, TVIS_SELECTED); }

private:
    CBaseCategoryTreeCtrl& control;
};

std::unique_ptr<PersistentCategoryTreeNode> CloneNode(const PersistentCategoryTreeNode* node)
{
    if (!node)
        return nullptr;
    std::unique_ptr<PersistentCategoryTreeNode> copy;
    if (const auto* other = dynamic_cast<const PersistentNonCategoryNode*>(node))
    {
        auto made = std::make_unique<PersistentNonCategoryNode>();
        made->SetKind(other->GetKind());
        copy = std::move(made);
    }
    else
        copy = std::make_unique<PersistentCategoryNode>();
    copy->GetPath() = node->GetPath();
    return copy;
}

NodeList CloneList(const NodeList& nodes)
{
    NodeList out;
    for (const auto& node : nodes)
        out.push_back(CloneNode(node.get()));
    return out;
}

// An item that did not resolve, but whose field was matched with its value's
// text the one segment left: the field's values are asked for.
bool AsksForValue(const CategoryTreeState::Resolved& found)
{
    return !found.item && found.lastMatched && found.unmatched.size() == 1;
}
} // namespace category_tree_state_impl

using namespace category_tree_state_impl;

std::unique_ptr<PersistentCategoryTreeNode> CategoryTreeState::MakePersistentNode(HTREEITEM item,
                                                                                  CBaseCategoryTreeCtrl& control)
{
    if (!item || !control.GetItemData(item))
        return nullptr;
    std::unique_ptr<PersistentCategoryTreeNode> node;
    if (CCategoryTreeBaseItem* special = control.GetSpecialItem(item))
    {
        auto made = std::make_unique<PersistentNonCategoryNode>();
        made->SetKind(special->GetKind());
        node = std::move(made);
    }
    else
        node = std::make_unique<PersistentCategoryNode>();
    for (HTREEITEM at = item; at; at = control.GetParentItem(at))
        node->GetPath().push_front(control.GetItemLabel(at));
    return node;
}

CategoryTreeState::Resolved CategoryTreeState::ResolvePath(const PersistentCategoryTreeNode* node,
                                                           CBaseCategoryTreeCtrl& control)
{
    Resolved out;
    if (!node || !node->IsValid())
        return out;
    out.unmatched = node->GetPath();
    HTREEITEM level = control.GetRootItem();
    while (!out.unmatched.empty())
    {
        HTREEITEM match = level;
        while (match && control.GetItemLabel(match) != out.unmatched.front())
            match = control.GetNextSiblingItem(match);
        if (!match)
            return out;
        out.unmatched.pop_front();
        out.lastMatched = match;
        level = control.GetChildItem(match);
    }
    out.item = out.lastMatched;
    return out;
}

void CategoryTreeState::Clear()
{
    expanded.clear();
    selected.clear();
    inSelection.clear();
    caret.reset();
    valid = 0;
    parts = 0;
}

std::unique_ptr<CategoryTreeState> CategoryTreeState::Clone() const
{
    auto copy = std::make_unique<CategoryTreeState>();
    copy->valid = valid;
    copy->parts = parts;
    copy->expanded = CloneList(expanded);
    copy->selected = CloneList(selected);
    copy->inSelection = CloneList(inSelection);
    copy->caret = CloneNode(caret.get());
    return copy;
}

void CategoryTreeState::Capture(CBaseCategoryTreeCtrl& control, int captured)
{
    Clear();
    valid = 1;
    parts = captured;
    if (parts & kExpansion)
    {
        CaptureExpandedNodesConsumer consumer(control, expanded);
        DepthFirstTreeTraversal(&control, &consumer).Run();
    }
    if (parts & kSelection)
    {
        caret = MakePersistentNode(control.GetSelectedItem(), control);
        std::vector<HTREEITEM> marked;
        control.GetSelectedItems(marked);
        for (HTREEITEM item : marked)
            if (auto node = MakePersistentNode(item, control))
                inSelection.push_back(std::move(node));
        CaptureSelectedNodesConsumer consumer(control, selected);
        DepthFirstTreeTraversal(&control, &consumer).Run();
    }
}

void CategoryTreeState::Restore(CBaseCategoryTreeCtrl& control) const
{
    if (parts & kExpansion)
    {
        // Collapsing moves a caret it hides up to the collapsed item: a
        // caret the snapshot does not set goes back when it shows again.
        const HTREEITEM caretBefore = control.GetSelectedItem();
        CollapseAllNodesConsumer collapse(control);
        DepthFirstTreeTraversal(&control, &collapse).Run();
        for (const auto& node : expanded)
            if (HTREEITEM item = ResolvePath(node.get(), control).item)
                control.Expand(item, TVE_EXPAND);
        bool shown = caretBefore != nullptr;
        for (HTREEITEM above = caretBefore ? control.GetParentItem(caretBefore) : nullptr; above && shown;
             above = control.GetParentItem(above))
            shown = (control.GetItemState(above, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        if (!(parts & kSelection) && shown)
            control.SelectItem(caretBefore);
    }
    if (!(parts & kSelection))
        return;
    control.ClearSelection();
    control.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    control.SelectItem(nullptr);
    control.SetCaretItem(nullptr);
    DeselectAllNodesConsumer deselect(control);
    DepthFirstTreeTraversal(&control, &deselect).Run();
    if (caret)
    {
        const Resolved found = ResolvePath(caret.get(), control);
        if (found.item)
        {
            control.SelectItem(found.item);
            control.SetCaretItem(found.item);
        }
        else if (AsksForValue(found))
            control.RequestValueSelect(found.lastMatched, found.unmatched.front());
    }
    for (const auto& node : inSelection)
    {
        const Resolved found = ResolvePath(node.get(), control);
        if (found.item)
            control.AddToSelection(found.item);
        else if (AsksForValue(found))
            control.RequestValueAddToSelection(found.lastMatched, found.unmatched.front());
    }
    for (const auto& node : selected)
    {
        const Resolved found = ResolvePath(node.get(), control);
        if (found.item)
            control.SetItemState(found.item, TVIS_SELECTED, TVIS_SELECTED);
        else if (AsksForValue(found))
            control.RequestValueCheck(found.lastMatched, found.unmatched.front());
    }
    control.Invalidate(FALSE);
    control.RedrawOwner();
}
