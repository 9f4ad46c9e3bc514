// A snapshot of what the category pane's tree shows: the items that are
// expanded, the caret item, the multiple selection (the marks) and the
// items carrying the selected state. Items are kept by the path of their
// texts from the top level down, not by handles, so the snapshot survives
// a tree built again; a metadata value whose field's values are fetched on
// demand is asked for again and selected when it arrives. Nothing of it is
// written anywhere.
//
//     CategoryTreeState state;
//     state.Capture(control, CategoryTreeState::kBoth);
//     ... the tree is built again ...
//     state.Restore(control);
//
// Paths are matched case-sensitively, each segment to the first sibling of
// that text; an item whose path no longer resolves is skipped. Restoring
// leaves the snapshot as it is, so one capture may be restored many times.
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/TreeCtrl.h"

#include <deque>
#include <memory>
#include <vector>

class CBaseCategoryTreeCtrl;

// An item remembered by its texts, top level first.
class PersistentCategoryTreeNode
{
public:
    virtual ~PersistentCategoryTreeNode() = default;
    virtual bool IsValid() const { return !path.empty(); }
    virtual void Invalidate() { path.clear(); }
    std::deque<CString>& GetPath() { return path; }
    const std::deque<CString>& GetPath() const { return path; }

private:
    std::deque<CString> path;
};

// An item whose data is a category node.
class PersistentCategoryNode : public PersistentCategoryTreeNode
{
};

// An item whose data is a special item or a metadata node; it keeps the
// item's kind (CategoryTreeItemKind).
class PersistentNonCategoryNode : public PersistentCategoryTreeNode
{
public:
    void Invalidate() override
    {
        PersistentCategoryTreeNode::Invalidate();
        kind = 0;
    }
    int GetKind() const { return kind; }
    void SetKind(int value) { kind = value; }

private:
    int kind = 0;
};

class CategoryTreeState
{
public:
    // The parts a capture takes.
    enum Parts : int
    {
        kSelection = 1, // the caret, the multiple selection and the selected states
        kExpansion = 2, // the expanded items
        kBoth = 3,
    };
    // What ResolvePath found: the item (null unless every segment matched),
    // the last item matched and the segments left unmatched.
    struct Resolved
    {
        HTREEITEM item = nullptr;
        HTREEITEM lastMatched = nullptr;
        std::deque<CString> unmatched;
    };

    CategoryTreeState() = default;
    CategoryTreeState(const CategoryTreeState&) = delete;
    CategoryTreeState& operator=(const CategoryTreeState&) = delete;

    void Capture(CBaseCategoryTreeCtrl& control, int parts);
    void Restore(CBaseCategoryTreeCtrl& control) const;
    void Clear();
    // A copy holding the same paths.
    std::unique_ptr<CategoryTreeState> Clone() const;

    bool IsValid() const { return valid != 0; }
    int GetParts() const { return parts; }
    const std::vector<std::unique_ptr<PersistentCategoryTreeNode>>& GetExpanded() const { return expanded; }
    const std::vector<std::unique_ptr<PersistentCategoryTreeNode>>& GetSelected() const { return selected; }
    const std::vector<std::unique_ptr<PersistentCategoryTreeNode>>& GetInSelection() const { return inSelection; }
    const PersistentCategoryTreeNode* GetCaret() const { return caret.get(); }

    // Null for no item or an item without data.
    static std::unique_ptr<PersistentCategoryTreeNode> MakePersistentNode(HTREEITEM item,
                                                                          CBaseCategoryTreeCtrl& control);
    static Resolved ResolvePath(const PersistentCategoryTreeNode* node, CBaseCategoryTreeCtrl& control);

private:
    int valid = 0;
    std::vector<std::unique_ptr<PersistentCategoryTreeNode>> expanded;
    std::vector<std::unique_ptr<PersistentCategoryTreeNode>> selected;
    std::vector<std::unique_ptr<PersistentCategoryTreeNode>> inSelection;
    std::unique_ptr<PersistentCategoryTreeNode> caret;
    int parts = 0;
};
