// EditUndoHistory: the undo history of the painting and selection groups.
// Each change keeps the rectangle it touched and a copy of that rectangle as
// it was before; undoing pastes the copy back and keeps what it covered for
// redoing, redoing does the reverse. The pictures handed in are never
// changed: Undo and Redo answer new pictures.
//
//     history.Push(picture, &stroke);          // before the stroke paints
//     CDIBPtr before = history.Undo(painted);  // equals `picture`
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class EditUndoHistory
{
public:
    struct UndoPatch
    {
        CDIBPtr patch; // the rectangle's pixels, in the picture's format and palette
        RECT rect{};   // image pixels, rows from the top, right and bottom excluded
    };

    EditUndoHistory() = default;
    ~EditUndoHistory() { ClearAll(); }
    EditUndoHistory(const EditUndoHistory&) = delete;
    EditUndoHistory& operator=(const EditUndoHistory&) = delete;

    // The picture is about to change inside `r`: its rectangle is kept and
    // the redo steps dropped.
    void Push(const CDIBPtr& picture, const RECT* r);
    // `current` with the top undo patch pasted back (its covered pixels go to
    // the redo stack); empty when there is nothing to undo or the copy fails.
    CDIBPtr Undo(const CDIBPtr& current);
    CDIBPtr Redo(const CDIBPtr& current);
    int GetUndoCount() const { return static_cast<int>(undoStack.size()); }
    int GetRedoCount() const { return static_cast<int>(redoStack.size()); }
    void ClearUndo() { undoStack.clear(); }
    void ClearRedo() { redoStack.clear(); }
    void ClearAll()
    {
        ClearUndo();
        ClearRedo();
    }

private:
    static CDIBPtr Step(std::vector<std::unique_ptr<UndoPatch>>& from, std::vector<std::unique_ptr<UndoPatch>>& to,
                        const CDIBPtr& current);

    std::vector<std::unique_ptr<UndoPatch>> undoStack, redoStack; // the last is the top
};
