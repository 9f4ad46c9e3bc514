#include "Products/Lumio/browse/TreeTraversal.h"

std::vector<HTREEITEM> TreeTraversal::Siblings(HTREEITEM first) const
{
    std::vector<HTREEITEM> out;
    for (HTREEITEM item = first; item; item = control->GetNextSiblingItem(item))
        out.push_back(item);
    return out;
}

void TreeTraversal::Run()
{
    pending.clear();
    if (!control || !consumer)
        return;
    Enqueue(Siblings(control->GetRootItem()));
    while (!pending.empty())
    {
        HTREEITEM item = pending.front();
        pending.pop_front();
        consumer->Consume(item);
        Enqueue(Siblings(control->GetChildItem(item)));
    }
}
