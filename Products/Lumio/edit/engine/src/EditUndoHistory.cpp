/*
 * Undo and redo built on rectangular patches rather than whole pictures. Push cuts the given
 * rectangle out of the picture and drops the redo entries. Undo and Redo are the same Step with
 * the two stacks swapped, so an entry moves between them as its pixels are exchanged.
 */
#include "Products/Lumio/edit/engine/EditUndoHistory.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/Rotate.h"

namespace
{
std::unique_ptr<EditUndoHistory::UndoPatch> Cut(const CDIBPtr& picture, const RECT& r)
{
    auto entry = std::make_unique<EditUndoHistory::UndoPatch>();
    entry->rect = r;
    if (!picture.IsNull())
        entry->patch = IP_CropDIB(picture, r, nullptr, nullptr, 0.0, 1.0);
    return entry;
}
} // namespace

void EditUndoHistory::Push(const CDIBPtr& picture, const RECT* r)
{
    if (!r)
        return;
    undoStack.push_back(Cut(picture, *r));
    ClearRedo();
}

CDIBPtr EditUndoHistory::Step(std::vector<std::unique_ptr<UndoPatch>>& from,
                              std::vector<std::unique_ptr<UndoPatch>>& to, const CDIBPtr& current)
{
    if (from.empty() || current.IsNull())
        return CDIBPtr();
    std::unique_ptr<UndoPatch> e = std::move(from.back());
    from.pop_back();
    // The pixels about to be covered are cut from the same rectangle first, so the opposite step
    // can restore them.
    to.push_back(Cut(current, e->rect));
    CDIBFactoryLock factory;
    // The patch goes into a duplicate, which leaves the caller's picture unchanged.
    CDIBPtr result = factory->DuplicateDIB(current);
    if (!result.IsNull() && !e->patch.IsNull())
        IP_CopyDIBInto(result, e->patch, e->rect.left, e->rect.top);
    return result;
}

CDIBPtr EditUndoHistory::Undo(const CDIBPtr& current) { return Step(undoStack, redoStack, current); }

CDIBPtr EditUndoHistory::Redo(const CDIBPtr& current) { return Step(redoStack, undoStack, current); }
