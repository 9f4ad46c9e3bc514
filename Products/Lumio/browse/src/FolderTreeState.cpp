#include "Products/Lumio/browse/FolderTreeState.h"

#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/browse/TreeTraversal.h"

namespace folder_tree_state_impl
{
// Appends the entry of every item whose state has `bit`.
class CaptureNodesConsumer : public INodeConsumer
{
public:
    CaptureNodesConsumer(CBaseFolderTreeCtrl& control, CDirRefTable& table, UINT bit)
        : control(control), table(table), bit(bit)
    {
    }
    void Consume(HTREEITEM item) override
    {
        if (control.GetItemState(item, bit) & bit)
        {
            DirEntryRefCountPtr entry = control.GetItemEntry(item);
            if (!entry.IsNull())
                table.Add(entry);
        }
    }

private:
    CBaseFolderTreeCtrl& control;
    CDirRefTable& table;
    UINT bit;
};

class CaptureExpandedNodesConsumer : public CaptureNodesConsumer
{
public:
    CaptureExpandedNodesConsumer(CBaseFolderTreeCtrl& control, CDirRefTable& table)
        : CaptureNodesConsumer(control, table, TVIS_EXPANDED)
    {
    }
};

class CaptureSelectedNodesConsumer : public CaptureNodesConsumer
{
public:
    CaptureSelectedNodesConsumer(CBaseFolderTreeCtrl& control, CDirRefTable& table)
        : CaptureNodesConsumer(control, table, TVIS_SELECTED)
    {
    }
};

class CollapseAllNodesConsumer : public INodeConsumer
{
public:
    explicit CollapseAllNodesConsumer(CBaseFolderTreeCtrl& control) : control(control) {}
    void Consume(HTREEITEM item) override { control.Expand(item, TVE_COLLAPSE); }

private:
    CBaseFolderTreeCtrl& control;
};

class DeselectAllNodesConsumer : public INodeConsumer
{
public:
    explicit DeselectAllNodesConsumer(CBaseFolderTreeCtrl& control) : control(control) {}
    void Consume(HTREEITEM item) override { control.SetItemState(item, 0, TVIS_SELECTED); }

private:
    CBaseFolderTreeCtrl& control;
};
} // namespace folder_tree_state_impl

using namespace folder_tree_state_impl;

void FolderTreeStateBase::CopyFrom(const FolderTreeStateBase& other)
{
    valid = other.valid;
    expanded = other.expanded;
    marked = other.marked;
    selected = other.selected;
    caret = other.caret;
    parts = other.parts;
}

void FolderTreeStateBase::Capture(CBaseFolderTreeCtrl& control, CFolderTree& tree, int which)
{
    Clear();
    valid = true;
    parts = which;
    if (which & kExpansion)
        CaptureExpansion(control, tree);
    if (which & kSelection)
        CaptureSelection(control, tree);
}

void FolderTreeStateBase::SetExpandedEntries(const CDirRefTable& table)
{
    expanded = table;
    parts |= kExpansion;
    valid = true;
}

void FolderTreeStateBase::SetSelection(const CDirRefTable* selectedTable, const DirEntryRefCountPtr* caretEntry,
                                       const CDirRefTable* markedTable)
{
    if (selectedTable)
        selected = *selectedTable;
    if (caretEntry)
        caret = *caretEntry;
    if (markedTable)
        marked = *markedTable;
    if (selectedTable || caretEntry || markedTable)
    {
        parts |= kSelection;
        valid = true;
    }
}

void FolderTreeStateBase::Clear()
{
    valid = false;
    expanded.RemoveAll();
    marked.RemoveAll();
    selected.RemoveAll();
    caret = DirEntryRefCountPtr();
    parts = 0;
}

bool FolderTreeStateBase::Forget(int which)
{
    if (which & kSelection)
    {
        marked.RemoveAll();
        selected.RemoveAll();
        caret = DirEntryRefCountPtr();
        parts &= ~kSelection;
    }
    if (which & kExpansion)
    {
        expanded.RemoveAll();
        parts &= ~kExpansion;
    }
    valid = parts != 0;
    return valid;
}

void FolderTreeStateBase::Reset()
{
    Clear();
    valid = true;
}

void FolderTreeStateBase::CaptureExpansion(CBaseFolderTreeCtrl& control, CFolderTree&)
{
    CaptureExpandedNodesConsumer consumer(control, expanded);
    DepthFirstTreeTraversal(&control, &consumer).Run();
}

void FolderTreeStateBase::CaptureSelection(CBaseFolderTreeCtrl& control, CFolderTree&)
{
    caret = control.GetItemEntry(control.GetCaretItem() ? control.GetCaretItem() : control.GetSelectedItem());
    std::vector<HTREEITEM> items;
    control.GetSelectedItems(items);
    for (HTREEITEM item : items)
    {
        DirEntryRefCountPtr entry = control.GetItemEntry(item);
        if (!entry.IsNull())
            selected.Add(entry);
    }
    CaptureSelectedNodesConsumer consumer(control, marked);
    DepthFirstTreeTraversal(&control, &consumer).Run();
}

void FolderTreeStateBase::RestoreExpansion(CBaseFolderTreeCtrl& control, CFolderTree& tree)
{
    CollapseAllNodesConsumer consumer(control);
    DepthFirstTreeTraversal(&control, &consumer).Run();
    tree.ExpandEntries(expanded);
}

void FolderTreeStateBase::RestoreSelection(CBaseFolderTreeCtrl& control, CFolderTree& tree)
{
    control.ClearSelection();
    control.SelectDropTarget(nullptr);
    DeselectAllNodesConsumer consumer(control);
    DepthFirstTreeTraversal(&control, &consumer).Run();
    control.SelectItem(nullptr);
    control.SetCaretItem(nullptr);
    if (!caret.IsNull())
        tree.SelectSavedEntry(caret);
    if (selected.GetCount() > 0)
        tree.SelectEntries(selected, /*keepSelection=*/1, /*clearFirst=*/0, /*makeCaret=*/0);
    if (marked.GetCount() > 0)
        tree.MarkEntriesSelected(marked);
}

void FolderTreeStateBase::Restore(CBaseFolderTreeCtrl& control, CFolderTree& tree, CDataManager*)
{
    control.BrowseCurrentFolderOnce(FALSE);
    if (parts & kExpansion)
        RestoreExpansion(control, tree);
    if (parts & kSelection)
        RestoreSelection(control, tree);
}

std::unique_ptr<FolderTreeStateBase> FolderTreeState::Clone() const
{
    auto copy = std::make_unique<FolderTreeState>();
    copy->CopyFrom(*this);
    return copy;
}

std::unique_ptr<FolderTreeStateBase> FavoritesTreeState::Clone() const
{
    auto copy = std::make_unique<FavoritesTreeState>();
    copy->CopyFrom(*this);
    return copy;
}

std::unique_ptr<FolderTreeStateBase> PrivateFolderTreeState::Clone() const
{
    auto copy = std::make_unique<PrivateFolderTreeState>();
    copy->CopyFrom(*this);
    return copy;
}

void PrivateFolderTreeState::Restore(CBaseFolderTreeCtrl& control, CFolderTree& tree, CDataManager* dataManager)
{
    if (!(parts & kBoth))
        return;
    control.BrowseCurrentFolderOnce(FALSE);
    tree.RelistPrivateRoot(dataManager);
    if (parts & kExpansion)
        RestoreExpansion(control, tree);
    if (parts & kSelection)
        RestoreSelection(control, tree);
}
