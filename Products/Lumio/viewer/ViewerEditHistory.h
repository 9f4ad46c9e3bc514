// ViewerEditHistory: the pictures the viewer's quick changes produced (a
// turn, a one-step filter), kept so that undo and redo can step back and
// forth: a fixed table of 100 entries, each a picture and the description of
// its change, and a count. Entry count - 1 is the picture on show after the
// last change not undone; entries from the count on are what redo brings
// back, until the next push clears them.
//
//     ViewerEditHistory history;
//     history.Push(turned, u"Rotate Right");
//     CDIBPtr before = history.Undo();   // empty: show the file again
//
// A push never fails: when memory is short the oldest change is forgotten
// first. Memory counts as short when a probe allocation of twice the new
// picture fails, or, since a probe of memory promised but not yet touched
// succeeds on this system whatever is left, while the pictures kept pass the
// budget (a quarter of the physical memory unless the options give one).
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <array>
#include <functional>
#include <string>

class ViewerEditHistory
{
public:
    static constexpr int kEntries = 100;
    // The count never passes this: the hundredth push forgets the oldest.
    static constexpr int kMostKept = 99;
    static constexpr int kDescriptionChars = 300;

    struct Options
    {
        // The bytes of pixels the kept pictures may take; 0: a quarter of
        // the physical memory.
        SIZE_T memoryBudget = 0;
        // Whether `bytes` can be had now; unset: an allocation tried and freed.
        std::function<bool(SIZE_T bytes)> probe;
    };

    ViewerEditHistory();
    explicit ViewerEditHistory(Options options);
    ~ViewerEditHistory();
    ViewerEditHistory(const ViewerEditHistory&) = delete;
    ViewerEditHistory& operator=(const ViewerEditHistory&) = delete;

    // Every picture released, every description emptied; count 0.
    void Reset();
    int GetCount() const { return count; }
    // The entry at the count holds a picture.
    bool CanRedo() const;
    // The description of entry count - 1; null when the count is 0.
    const WCHAR* GetUndoDescription() const;
    // The description of the entry at the count (empty past the table).
    const WCHAR* GetRedoDescription() const;
    // The picture of entry count - 1; empty when the count is 0.
    CDIBPtr GetCurrent() const;
    // The picture (which takes the current one's resolution) and the
    // description of its change (at most kDescriptionChars - 1 units kept)
    // become the top; the redo tail goes. Always 1.
    int Push(CDIBPtr picture, const WCHAR* description);
    // One step back: the picture below the top and the count lowered; an
    // empty handle at a count of 1 (which becomes 0) or 0: the file's own
    // picture is to show again.
    CDIBPtr Undo();
    // One step forward again: the picture at the count, the count raised
    // (ask CanRedo first; empty otherwise).
    CDIBPtr Redo();
    // Back to the first change: count 0 and entry 0's picture (empty when
    // there was none).
    CDIBPtr RewindToFirst();
    // The pixel bytes of the pictures below the count.
    SIZE_T GetHeldBytes() const;
    SIZE_T GetMemoryBudget() const { return budget; }

private:
    struct Entry
    {
        CDIBPtr picture;
        std::u16string description;
    };
    // Entry 0 goes, the others move down one.
    void DropOldest();

    std::array<Entry, kEntries> entries;
    int count = 0;
    SIZE_T budget = 0;
    std::function<bool(SIZE_T)> probe;
};
