// Walks over the items of a tree-view control (not a model's nodes), handing
// each to a consumer: the tree snapshots collect expanded or selected items,
// collapse every item or clear every mark this way.
//
//     CollapseConsumer consumer(tree);
//     DepthFirstTreeTraversal(tree, &consumer).Run();
//
// An item's children are read after Consume returns, so a consumer may
// collapse or change the item; items the control does not hold (children
// of a folder never opened) are not visited. User-interface thread only.
#pragma once

#include "Platform/mfc/TreeCtrl.h"

#include <deque>
#include <vector>

class INodeConsumer
{
public:
    virtual ~INodeConsumer() = default;
    virtual void Consume(HTREEITEM item) = 0;
};

class TreeTraversal
{
public:
    TreeTraversal(CTreeCtrl* control, INodeConsumer* consumer) : control(control), consumer(consumer) {}
    virtual ~TreeTraversal() = default;
    // Visits every item once.
    void Run();

protected:
    // Adds a list of siblings to the pending items.
    virtual void Enqueue(const std::vector<HTREEITEM>& items) = 0;
    std::deque<HTREEITEM> pending;

private:
    std::vector<HTREEITEM> Siblings(HTREEITEM first) const;
    CTreeCtrl* control;
    INodeConsumer* consumer;
};

// Pre-order: an item, its descendants in order, then its next sibling.
class DepthFirstTreeTraversal : public TreeTraversal
{
public:
    using TreeTraversal::TreeTraversal;

protected:
    void Enqueue(const std::vector<HTREEITEM>& items) override
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            pending.push_front(*it);
    }
};

// Every item of one depth before any of the next.
class BreadthFirstTreeTraversal : public TreeTraversal
{
public:
    using TreeTraversal::TreeTraversal;

protected:
    void Enqueue(const std::vector<HTREEITEM>& items) override
    {
        pending.insert(pending.end(), items.begin(), items.end());
    }
};
